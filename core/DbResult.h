#pragma once
// A read's result, copied out of the database: the caller owns it and may keep it while it reads
// another (no later call closes it). Cells are read by number here; DbColumns reads them by name.
// Column lookup by name ignores case, since PostgreSQL folds unquoted names to lower case.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

class DbResult {
public:
    DbResult() = default;
    // Walks the rest of an executed query. Dates and times become ISO text "yyyy-MM-dd HH:mm:ss"
    // on every engine, so callers read the same value from SQLite and PostgreSQL.
    static DbResult fromQuery(QSqlQuery &query);
    // For a reader that walks a statement itself: the columns first, then one addRow per row,
    // whose columnCount() values the caller fills in order.
    explicit DbResult(QStringList columns) : m_columns(std::move(columns)) {}
    QVariant *addRow();

    int rowCount() const { return m_rowCount; }
    int columnCount() const { return int(m_columns.size()); }
    bool isEmpty() const { return m_rowCount == 0; }
    QStringList columnNames() const { return m_columns; }
    // -1 when the result has no such column.
    int columnIndex(const QString &column) const;

    // Invalid QVariant for a row or column outside the result.
    QVariant value(int row, int col) const;
    // Null and missing read as "" and 0.
    QString text(int row, int col) const;
    int toInt(int row, int col) const;
    double toDouble(int row, int col) const;

    // The value as a result holds it (dates and times as ISO text), and its text as text() reads it;
    // for readers that hand out rows without building a result.
    static QVariant normalised(const QVariant &v);
    static QString textOf(const QVariant &v);
    // The text of an integer cell; small ones (types, flags, counts) share one copy.
    static QString numberText(qlonglong n);

private:
    const QVariant *cell(int row, int col) const;

    QStringList m_columns;
    // Row by row in one block: a list per row cost an allocation per row.
    QList<QVariant> m_cells;
    int m_rowCount = 0;
};
