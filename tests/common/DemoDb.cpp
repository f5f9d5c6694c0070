/*
 * Fills a private in-memory SQLite database with one schema and its demo rows, then answers
 * queries on it. The constructor stops at the first failure and keeps the reason in m_error, so
 * check error() before relying on rows(). The object stores just the connection's name, and the
 * other methods look the connection up in Qt's registry by it.
 */
#include "DemoDb.h"

#include "SourceTree.h"
#include "core/FieldCipher.h"
#include "Installer.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtGlobal>

namespace testsupport {

DemoDb::DemoDb(const QString &base, const FieldCipher &cipher)
{
    static QAtomicInt serial;
    // The number keeps names apart, as in demo_x_0 and then demo_x_1: addDatabase() replaces a
    // connection that already has the name.
    m_name = QStringLiteral("demo_%1_%2").arg(base).arg(serial.fetchAndAddRelaxed(1));
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open()) {
        m_error = db.lastError().text();
        return;
    }
    const QString schema = sourceText(QStringLiteral("data/schema/%1.sql").arg(base));
    const QString demo = sourceText(QStringLiteral("data/demo/%1.sql").arg(base));
    if (schema.isEmpty() || demo.isEmpty()) {
        m_error = QStringLiteral("missing schema or demo file for ") + base;
        return;
    }
    // Prepared as the setup tool prepares it.
    QString error;
    const auto prepared = Setup::demoStatements(demo, cipher, &error);
    if (!prepared) {
        m_error = base + QStringLiteral(": ") + error;
        return;
    }
    // The schema runs first, so the demo statements find their tables.
    for (const QString &stmt : Setup::splitSql(schema) + *prepared) {
        QSqlQuery q(db);
        if (!q.exec(stmt)) {
            m_error = base + QStringLiteral(": ") + stmt.left(120) + QStringLiteral(" -> ") + q.lastError().text();
            return;
        }
    }
}

DemoDb::~DemoDb()
{
    // The handle is a temporary that is gone before removeDatabase() runs, which wants no handle
    // left.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QList<QSqlRecord> DemoDb::rows(const QString &sql) const
{
    QList<QSqlRecord> out;
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (!q.exec(sql))
        qWarning("%s -> %s", qPrintable(sql), qPrintable(q.lastError().text()));
    // After a failed exec() next() returns false, so the list stays empty.
    while (q.next())
        out << q.record();
    return out;
}

} // namespace testsupport
