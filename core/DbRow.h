#pragma once
// One row of a streamed read (TDMServer::...Each): valid only during the call that hands it over.
// value() and text() give what DbResult::value() and DbResult::text() give for the same cell.
#include <QString>
#include <QVariant>
#include <functional>

class DbRow {
public:
    virtual ~DbRow() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int col) const = 0;
    // -1 when there is no such column; names are case-insensitive, as in DbResult.
    int columnIndex(const QString &column) const
    {
        for (int i = 0; i < columnCount(); ++i)
            if (columnName(i).compare(column, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // Invalid QVariant / "" for a column outside the row.
    virtual QVariant value(int col) const = 0;
    virtual QString text(int col) const = 0;
};

using DbRowFn = std::function<void(const DbRow &)>;
