#pragma once
// A read's result, copied out of the database: the caller owns it and may keep it while it reads
// another (no later call closes it). Column lookup by name ignores case, since PostgreSQL folds
// unquoted names to lower case.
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

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_columns.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    QStringList columnNames() const { return m_columns; }
    // -1 when the result has no such column.
    int columnIndex(const QString &column) const;

    // Invalid QVariant for a row or column outside the result.
    QVariant value(int row, int col) const;
    QVariant value(int row, const QString &column) const;
    // Null and missing read as "" and 0.
    QString text(int row, int col) const;
    QString text(int row, const QString &column) const;
    int toInt(int row, int col) const;
    int toInt(int row, const QString &column) const;
    double toDouble(int row, int col) const;
    double toDouble(int row, const QString &column) const;

private:
    QStringList m_columns;
    QList<QList<QVariant>> m_rows;
};
