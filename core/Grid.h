#pragma once
// The string grids of the forms: built with their titled columns (hidden key columns beyond them), no
// row numbers and one empty row; their cells read and written by text; their column widths from set.ini;
// their visible columns exported to a spreadsheet.
#include <QAbstractItemView>
#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace Grid {

// Typing into a cell: never (rows are chosen whole), at a double click or a key, or also at entering it.
inline constexpr QAbstractItemView::EditTriggers kReadOnly = QAbstractItemView::NoEditTriggers;
inline constexpr QAbstractItemView::EditTriggers kTyped =
    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
inline constexpr QAbstractItemView::EditTriggers kAlways = QAbstractItemView::AllEditTriggers;

// A grid of `columns` columns: the first ones take the widths, the rest are hidden; the titles name
// them from the first on.
QTableWidget *make(QWidget *parent, const char *name, const QStringList &titles, const QList<int> &widths,
                   int columns, QAbstractItemView::EditTriggers edit = kReadOnly);
QString cell(const QTableWidget *sg, int row, int col);
// Sets a cell's text, creating the cell when missing (read-only unless editable).
void setCell(QTableWidget *sg, int row, int col, const QString &text, bool editable = true);
// Writes the texts into the row from column `from` on.
void setRow(QTableWidget *sg, int row, const QStringList &texts, int from = 0);
// Empties the grid to one empty row.
void clear(QTableWidget *sg);
// Empties the grid and writes the rows from the first one (columns in order, hidden ones included),
// followed by `extra` empty rows; at least one row stays.
void fill(QTableWidget *sg, const QList<QStringList> &rows, int extra = 0);
// The grid's data rows as they are; count rows, extra empty rows allowed.
void setRows(QTableWidget *sg, int rows);
// The row of the grid's current cell, -1 when none.
int currentRow(const QTableWidget *sg);
// Takes the text of a cell being typed into the grid (a click on a panel button leaves its editor open).
void commitEditor(QTableWidget *sg);
// Column widths of a COLW key of set.ini, when it has them.
void applyWidths(QTableWidget *sg, const QString &key);

// The title row and every data row of the visible columns, as the spreadsheet export takes them.
QList<QStringList> visibleRows(const QTableWidget *sg);
// Spreadsheet export of the grid's visible columns, with a proposed name of today's date and `what`.
void exportGrid(const QTableWidget *sg, const QString &what);

} // namespace Grid
