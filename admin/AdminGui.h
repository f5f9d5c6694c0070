#pragma once
// The pieces the manager's dialogs are built from: captions, edits, choices, blue buttons, string grids
// whose title row is the header, and the busy cursor.
#include "core/Grid.h"
#include "core/GuiParts.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;
class TPanel;

namespace AdminGui {

QLabel *caption(QWidget *parent, const QString &text, const QRect &geo, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter);
QLineEdit *edit(QWidget *parent, const char *name, const QRect &geo);
using Gui::choice;
TPanel *button(QWidget *parent, const char *name, const QString &text, const QRect &geo);

// A grid of the titled columns with their widths, one empty row; editable: typed into at a double click
// or a key.
QTableWidget *grid(QWidget *parent, const char *name, const QStringList &titles, const QList<int> &widths,
                   bool editable);
using Grid::cell;
using Grid::commitEditor;
using Grid::applyWidths;
using Gui::Busy;

} // namespace AdminGui
