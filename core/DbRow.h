#pragma once
// One row of a streamed read (TDMServer::...Each): valid only during the call that hands it over.
// value() and text() give what DbResult::value() and DbResult::text() give for the same cell.
#include <QByteArrayView>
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
    // Typed reads for bulk loaders: the stored UTF-8 bytes of a text cell (valid during the call), or
    // the value of an integer cell. False for a cell of another kind, and from rows that do not keep
    // the stored form; the caller then reads text().
    virtual bool utf8(int col, QByteArrayView *out) const
    {
        Q_UNUSED(col);
        Q_UNUSED(out);
        return false;
    }
    virtual bool integer(int col, qint64 *out) const
    {
        Q_UNUSED(col);
        Q_UNUSED(out);
        return false;
    }
};

using DbRowFn = std::function<void(const DbRow &)>;
// A row with its place in the order of the read (places ascend in that order, each is given once), and
// which of the reader's threads hands it on (0 unless the read says it uses more than one).
using DbPlacedRowFn = std::function<void(const DbRow &, int place, int worker)>;
