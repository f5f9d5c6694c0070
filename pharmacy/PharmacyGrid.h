#pragma once
// The pieces every pharmacy form builds its screens from beside its grids (core/Grid.h): blue buttons,
// date pickers, captions, choices and the busy cursor.
#include "core/GuiParts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QLabel;
class QWidget;
class TPanel;

namespace PharmacyGrid {

TPanel *button(QWidget *parent, const char *name, const QString &caption, int width = 90);
QDateEdit *dateEdit(QWidget *parent, const char *name, const QDate &date);
QLabel *caption(QWidget *parent, const QString &text);
// A choice of the given entries (editable: the user may type), none chosen when `current` is -1.
QComboBox *choice(QWidget *parent, const char *name, const QStringList &entries, int current, bool editable = false);
// Fills a staff choice anew with the clinic's staff, none chosen.
void fillStaff(QComboBox *cbb);

using Gui::Busy;

} // namespace PharmacyGrid
