#pragma once
// Rows as the dictionary loaders read them: any result with rowCount(), columnIndex(name) and
// text(row, column index). Columns are looked up once per read, not once per row.
// DictTable is a hand-built table for tests and in-memory sources.
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <initializer_list>
#include <memory>

class DictRowSource {
public:
    virtual ~DictRowSource() = default;
    virtual int rowCount() const = 0;
    // -1 when there is no such column; names are case-insensitive.
    virtual int columnIndex(const QString &column) const = 0;
    // A null value or a column of -1 reads as "".
    virtual QString text(int row, int col) const = 0;
};

// One row of a streamed read, valid during the call that hands it over; column indexes stay the same
// for every row of one read.
class DictRow {
public:
    virtual ~DictRow() = default;
    // -1 when there is no such column; names are case-insensitive.
    virtual int columnIndex(const QString &column) const = 0;
    // A null value or a column of -1 reads as "".
    virtual QString text(int col) const = 0;
    // The stored form, where the source has it at hand: a text cell's UTF-8 bytes (valid during the
    // call) or an integer cell's value. False otherwise; the reader then goes by text().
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

// The index of a column the reader's own SQL selects. A name the rows lack is a fault in that SQL: it
// is reported through qCritical (fatal in the test run) and the column reads as "".
int requiredColumn(const DictRowSource &rows, const char *name);
int requiredColumn(const DictRow &row, const char *name);

using DictRowFn = std::function<void(const DictRow &)>;
// A row with its place in the read's order: rows may come in any order, places ascend in that order.
// worker says which of the read's threads hands it on (0 unless the read uses more than one).
using DictPlacedRowFn = std::function<void(const DictRow &, int place, int worker)>;

// Row `row` of a row source as a DictRow.
class DictRowAt : public DictRow {
public:
    DictRowAt(const DictRowSource &rows, int row) : rows(rows), row(row) {}
    int columnIndex(const QString &column) const override { return rows.columnIndex(column); }
    QString text(int col) const override { return rows.text(row, col); }

private:
    const DictRowSource &rows;
    int row;
};

// Adapts a result type of the data module (DbResult) without copying its rows.
template <class R>
class DictRowsOf : public DictRowSource {
public:
    explicit DictRowsOf(R result) : r(std::move(result)) {}
    int rowCount() const override { return r.rowCount(); }
    int columnIndex(const QString &column) const override { return r.columnIndex(column); }
    QString text(int row, int col) const override { return col < 0 ? QString() : r.text(row, col); }

private:
    R r;
};

class DictTable : public DictRowSource {
public:
    DictTable() = default;
    explicit DictTable(const QStringList &columns);

    void setColumns(const QStringList &columns);
    void addRow(const QStringList &values);
    void addRow(std::initializer_list<QString> values) { addRow(QStringList(values)); }

    int rowCount() const override { return int(rows.size()); }
    int columnIndex(const QString &column) const override;
    QString text(int row, int col) const override;

    QStringList columns;
    QVector<QStringList> rows;

private:
    QHash<QString, int> colIndex;
};
