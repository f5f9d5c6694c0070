#pragma once
// Windows of other subsystems that the knowledge editors open; set by those subsystems at start.
#include <QString>
#include <functional>

namespace KnowledgeHooks {
// Opens the formula composition window with herbs handed in ("id,name,dosage,unit" joined by "|")
// under the formula's name.
using FormulaOpener = std::function<void(const QString &herbIds, const QString &preName)>;
void setFormulaOpener(FormulaOpener opener);
FormulaOpener formulaOpener();
// Opens the acupoint viewer on an item id (double click on an acupoint of the plan editor).
using AcuViewer = std::function<void(const QString &itemId)>;
void setAcuViewer(AcuViewer viewer);
AcuViewer acuViewer();
}
