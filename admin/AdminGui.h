#pragma once
// The pieces the manager's dialogs are built from: captions, edits, choices, blue buttons, string grids
// whose title row is the header, and the busy cursor.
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
QComboBox *choice(QWidget *parent, const char *name, const QStringList &items, const QString &current, bool editable,
                  const QRect &geo);
TPanel *button(QWidget *parent, const char *name, const QString &text, const QRect &geo);

// A grid of the titled columns with their widths, one empty row, no row header.
QTableWidget *grid(QWidget *parent, const char *name, const QStringList &titles, const QList<int> &widths,
                   bool editable);
QString cell(const QTableWidget *sg, int row, int col);
// Sets a cell's text, creating it (read-only unless editable) when missing.
void setCell(QTableWidget *sg, int row, int col, const QString &text, bool editable = false);
// Takes the text of a cell being typed into the grid (a click on a panel button leaves its editor open).
void commitEditor(QTableWidget *sg);
// Column widths of a COLW key of set.ini, when it has them.
void applyWidths(QTableWidget *sg, const QString &key);

// Busy cursor for the lifetime of the object.
class Busy {
public:
    Busy();
    ~Busy();
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;
};

} // namespace AdminGui
