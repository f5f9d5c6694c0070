#include "DemoDb.h"

#include "TestSupport.h"
#include "core/FieldCipher.h"

#include <QAtomicInt>
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtGlobal>

namespace testsupport {

namespace {
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
} // namespace

QStringList splitSqlStatements(const QString &text)
{
    QStringList out;
    QString cur;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1String("--")))
            continue;
        cur += line + QLatin1Char('\n');
        if (t.endsWith(QLatin1Char(';'))) {
            out << cur.trimmed();
            cur.clear();
        }
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

QString prepareDemoSql(QString sql, const FieldCipher &cipher, const QString &today, QString *error)
{
    sql.replace(QStringLiteral("{{TODAY}}"), today);
    static const QRegularExpression re(QStringLiteral("enc\\('([^']*)'\\)"));
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(sql);
    while (it.hasNext()) {
        const auto m = it.next();
        bool ok = false;
        const QString c = cipher.EnCrypt(m.captured(1), &ok);
        if (!ok && error)
            *error = QStringLiteral("cannot encipher ") + m.captured(1);
        out += sql.mid(last, m.capturedStart() - last) + QLatin1Char('\'') + c + QLatin1Char('\'');
        last = m.capturedEnd();
    }
    out += sql.mid(last);
    return out;
}

DemoDb::DemoDb(const QString &base, const FieldCipher &cipher)
{
    static QAtomicInt serial;
    m_name = QStringLiteral("demo_%1_%2").arg(base).arg(serial.fetchAndAddRelaxed(1));
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open()) {
        m_error = db.lastError().text();
        return;
    }
    const QString root = sourceDir();
    const QString schema = readText(root + QStringLiteral("/data/schema/") + base + QStringLiteral(".sql"));
    const QString demo = readText(root + QStringLiteral("/data/demo/") + base + QStringLiteral(".sql"));
    if (schema.isEmpty() || demo.isEmpty()) {
        m_error = QStringLiteral("missing schema or demo file for ") + base;
        return;
    }
    QString prepError;
    const QString prepared =
        prepareDemoSql(demo, cipher, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), &prepError);
    if (!prepError.isEmpty()) {
        m_error = prepError;
        return;
    }
    for (const QString &stmt : splitSqlStatements(schema) + splitSqlStatements(prepared)) {
        QSqlQuery q(db);
        if (!q.exec(stmt)) {
            m_error = base + QStringLiteral(": ") + stmt.left(120) + QStringLiteral(" -> ") + q.lastError().text();
            return;
        }
    }
}

DemoDb::~DemoDb()
{
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QList<QSqlRecord> DemoDb::rows(const QString &sql) const
{
    QList<QSqlRecord> out;
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (!q.exec(sql))
        qWarning("%s -> %s", qPrintable(sql), qPrintable(q.lastError().text()));
    while (q.next())
        out << q.record();
    return out;
}

} // namespace testsupport
