#pragma once
// One demo catalog in an in-memory SQLite database: data/schema/<base>.sql, then data/demo/<base>.sql
// prepared as the setup tool does (enc('…') enciphered with the given cipher, {{TODAY}} as today).
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

class FieldCipher;

namespace testsupport {

// Statements end with ";" at the end of a line; comment lines are dropped.
QStringList splitSqlStatements(const QString &text);

// enc('…') literals become quoted cipher texts, {{TODAY}} the date yyyy-MM-dd; error set when a
// value cannot be enciphered.
QString prepareDemoSql(QString sql, const FieldCipher &cipher, const QString &today, QString *error);

class DemoDb
{
public:
    DemoDb(const QString &base, const FieldCipher &cipher);
    ~DemoDb();
    DemoDb(const DemoDb &) = delete;
    DemoDb &operator=(const DemoDb &) = delete;

    QString error() const { return m_error; }
    QList<QSqlRecord> rows(const QString &sql) const;

private:
    QString m_name;
    QString m_error;
};

} // namespace testsupport
