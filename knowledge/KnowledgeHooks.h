#pragma once
// Windows of other subsystems that the knowledge editors open; set by those subsystems at start.
#include "core/Hook.h"

#include <QString>
#include <functional>

class QWidget;

namespace KnowledgeHooks {
// Opens the formula composition window with herbs handed in ("id,name,dosage,unit" joined by "|")
// under the formula's name.
using FormulaOpener = std::function<void(const QString &herbIds, const QString &preName)>;
extern Hook<FormulaOpener> formulaOpener;
// Opens the acupoint viewer on an item id (double click on an acupoint of the plan editor).
using AcuViewer = std::function<void(const QString &itemId)>;
extern Hook<AcuViewer> acuViewer;
// Shows a picture file at its natural size (the acupoint picture's double click); set by this folder.
using PictureViewer = std::function<void(QWidget *parent, const QString &path)>;
extern Hook<PictureViewer> pictureViewer;
}
