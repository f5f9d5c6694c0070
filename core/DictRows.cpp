#include "DictRows.h"

DictTable::DictTable(const QStringList &cols)
{
    setColumns(cols);
}

void DictTable::setColumns(const QStringList &cols)
{
    columns = cols;
    colIndex.clear();
    for (int i = 0; i < cols.size(); ++i)
        colIndex.insert(cols[i].toLower(), i);
}

void DictTable::addRow(const QStringList &values)
{
    rows.push_back(values);
}

QString DictTable::text(int row, const QString &column) const
{
    if (row < 0 || row >= rows.size())
        return QString();
    const int c = colIndex.value(column.toLower(), -1);
    const QStringList &r = rows[row];
    return (c >= 0 && c < r.size()) ? r[c] : QString();
}
