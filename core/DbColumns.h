#pragma once
// Reads the cells of one result (or one stream of rows) by column name, so a column added to a SELECT
// cannot shift the fields read after it. Each name is looked up once per reader, ignoring case as
// PostgreSQL folds unquoted names; after that a read costs a pointer compare, which keeps loops over
// large results as fast as reads by number. A name the result lacks is a fault in our own SQL: it is
// reported through qCritical (the test run makes that fatal) and reads as "" / 0 / invalid.
#include "DbResult.h"
#include "DbRow.h"

#include <QString>
#include <QVariant>
#include <vector>

// A column name written in the code. Only literals are accepted, since the reader keeps their address.
struct DbCol {
    consteval DbCol(const char *n) : name(n) {}
    const char *name;
};

class DbColumns {
public:
    // For a stream (TDMServer::...Each): names are looked up on the first row handed over; one reader
    // per stream.
    DbColumns() = default;
    // For a result; the result must outlive the reader.
    explicit DbColumns(const DbResult &result) : m_result(&result) {}

    // -1 (reported) when the result has no such column.
    int index(DbCol c) const;

    QVariant value(int row, DbCol c) const { return m_result ? m_result->value(row, index(c)) : QVariant(); }
    QString text(int row, DbCol c) const { return m_result ? m_result->text(row, index(c)) : QString(); }
    int toInt(int row, DbCol c) const { return m_result ? m_result->toInt(row, index(c)) : 0; }
    double toDouble(int row, DbCol c) const { return m_result ? m_result->toDouble(row, index(c)) : 0; }

    QVariant value(const DbRow &row, DbCol c) const { return row.value(index(row, c)); }
    QString text(const DbRow &row, DbCol c) const { return row.text(index(row, c)); }

private:
    int index(const DbRow &row, DbCol c) const;
    int cached(const char *name) const;
    int resolve(const char *name, const QStringList &columns) const;

    const DbResult *m_result = nullptr;
    // Names in the order first read, with their column; a loop reads them in that order again.
    mutable std::vector<const char *> m_names;
    mutable std::vector<int> m_indexes;
    mutable size_t m_next = 0;
};
