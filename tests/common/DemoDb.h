#pragma once
// One demo catalog in an in-memory SQLite database: data/schema/<base>.sql, then data/demo/<base>.sql
// prepared by the setup tool's own functions (enc('…') enciphered with the given cipher, {{TODAY}} as today).
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

class FieldCipher;

namespace testsupport {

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
