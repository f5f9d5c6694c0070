/*
 * Finds columns by name and implements the in-memory DictTable. A missing required column is
 * reported but still returned as -1, which text() reads as "", so loading goes on.
 */
#include "DictRows.h"

#include <QtDebug>

namespace {
int reported(int at, const char *name)
{
    if (at < 0)
        qCritical("DictRows: no column \"%s\"", name);
    return at;
}
} // namespace

int requiredColumn(const DictRowSource &rows, const char *name)
{
    return reported(rows.columnIndex(QLatin1String(name)), name);
}

int requiredColumn(const DictRow &row, const char *name)
{
    return reported(row.columnIndex(QLatin1String(name)), name);
}

DictTable::DictTable(const QStringList &cols)
{
    setColumns(cols);
}

void DictTable::setColumns(const QStringList &cols)
{
    columns = cols;
    // Rebuilt from scratch, so columns should be changed only through this method. Of names
    // differing only in case, the last one wins.
    colIndex.clear();
    for (int i = 0; i < cols.size(); ++i)
        colIndex.insert(cols[i].toLower(), i);
}

void DictTable::addRow(const QStringList &values)
{
    rows.push_back(values);
}

int DictTable::columnIndex(const QString &column) const
{
    return colIndex.value(column.toLower(), -1);
}

QString DictTable::text(int row, int col) const
{
    if (row < 0 || row >= rows.size() || col < 0)
        return QString();
    const QStringList &r = rows[row];
    // A row may be shorter than the column list.
    return col < r.size() ? r[col] : QString();
}
