#pragma once
// The pieces every pharmacy form builds its screens from: string grids with hidden key columns beyond
// the visible ones, their cells, blue buttons, date pickers, the busy cursor and the export of a grid's
// visible columns.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;
class QWidget;
class TPanel;

namespace PharmacyGrid {

// A read-only (or editable) grid of `columns` columns: the titled ones first with their widths, the
// rest hidden; no row numbers; one empty row.
QTableWidget *make(QWidget *parent, const char *name, const QStringList &titles, const QList<int> &widths,
                   int columns, bool editable = false);
QString cell(const QTableWidget *sg, int row, int col);
void setCell(QTableWidget *sg, int row, int col, const QString &text);
// Writes the texts into the row from column `from` on.
void setRow(QTableWidget *sg, int row, const QStringList &texts, int from = 0);
// Empties the grid to one empty row (ClearSg to two rows).
void clear(QTableWidget *sg);
// Empties the grid and writes the rows from the first one (columns in order, hidden ones included),
// followed by `extra` empty rows; at least one row stays.
void fill(QTableWidget *sg, const QList<QStringList> &rows, int extra = 0);
// The grid's data rows as they are; count rows, extra empty rows allowed.
void setRows(QTableWidget *sg, int rows);
// The row of the grid's current cell, -1 when none.
int currentRow(const QTableWidget *sg);
// Column widths of a COLW key, when set.ini has them.
void applyWidths(QTableWidget *sg, const QString &key);

TPanel *button(QWidget *parent, const char *name, const QString &caption, int width = 90);
QDateEdit *dateEdit(QWidget *parent, const char *name, const QDate &date);
QLabel *caption(QWidget *parent, const QString &text);
// A choice of the given entries (editable: the user may type), none chosen when `current` is -1.
QComboBox *choice(QWidget *parent, const char *name, const QStringList &entries, int current, bool editable = false);
// Fills a staff choice anew with the clinic's staff, none chosen.
void fillStaff(QComboBox *cbb);

// Busy cursor for the lifetime of the object.
class Busy {
public:
    Busy();
    ~Busy();
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;
};

// The title row and every data row of the visible columns, as the spreadsheet export takes them.
QList<QStringList> visibleRows(const QTableWidget *sg);
// Spreadsheet export of the grid's visible columns, with a proposed name of today's date and `what`.
void exportGrid(const QTableWidget *sg, const QString &what);

} // namespace PharmacyGrid
