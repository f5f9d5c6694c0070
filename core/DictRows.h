#pragma once
// Rows as the dictionary loaders read them: any result with rowCount() and text(row, column).
// DictTable is a hand-built table for tests and in-memory sources.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <initializer_list>
#include <memory>

class DictRowSource {
public:
    virtual ~DictRowSource() = default;
    virtual int rowCount() const = 0;
    // Column names are case-insensitive; a null or missing value reads as "".
    virtual QString text(int row, const QString &column) const = 0;
};

// Adapts a result type of the data module (DbResult) without copying it.
template <class R>
class DictRowsOf : public DictRowSource {
public:
    explicit DictRowsOf(R result) : r(std::move(result)) {}
    int rowCount() const override { return r.rowCount(); }
    QString text(int row, const QString &column) const override { return r.text(row, column); }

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
    QString text(int row, const QString &column) const override;

    QStringList columns;
    QVector<QStringList> rows;

private:
    QHash<QString, int> colIndex;
};
