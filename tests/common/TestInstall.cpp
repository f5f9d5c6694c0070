/*
 * Builds a throwaway installation, runs a TDMServer on it and takes both down again, with direct
 * SQL access beside the server. A constructor that fails returns early with m_error set and no
 * server, so check ok() before using dm(). The message recorder, VORN_HOME and the current server
 * are process-wide, so the lifetimes of two fixtures should not overlap.
 */
#include "TestInstall.h"

#include "Installer.h"
#include "SourceTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace {
// Numbers both the PostgreSQL prefixes and the connection names of query(), so gaps in either
// series are normal.
int g_fixtures = 0;
}

TestInstall::TestInstall() : TestInstall(Options()) {}

TestInstall::TestInstall(const Options &options) : m_options(options)
{
    Interaction::install(&m_recorder);
    // Kept apart from the value because qgetenv() returns an empty array for an unset variable as
    // well as an empty one; the destructor must know whether to restore or unset.
    m_hadHome = qEnvironmentVariableIsSet("VORN_HOME");
    m_oldHome = qgetenv("VORN_HOME");
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    Setup::Options o;
    o.dir = m_dir.path();
    o.dataDir = options.dataDir.isEmpty() ? QDir(testsupport::sourceDir()).filePath(QStringLiteral("data"))
                                          : options.dataDir;
    o.demo = options.demo;
    o.knowledge = options.knowledge;
    o.key = QString::fromLatin1(Key);
    o.requireSchema = false;
    o.durable = false;  // a test's folder never outlives a crash
    if (options.engine == QLatin1String("postgres")) {
        o.pgConnInfo = pgConnInfo();
        if (o.pgConnInfo.isEmpty()) {
            m_error = QStringLiteral("VORN_TEST_PG is not set");
            return;
        }
        // The process id keeps test programs running side by side on one PostgreSQL server apart:
        // the first number in process 4711 gives "vt4711_1_".
        m_pgPrefix = QStringLiteral("vt%1_%2_").arg(QCoreApplication::applicationPid()).arg(++g_fixtures);
        o.pgPrefix = m_pgPrefix;
    }
    // The folder exists (QTemporaryDir); the tool accepts an empty one.
    QString error;
    if (!Setup::createInstallation(o, &error)) {
        m_error = error;
        // An empty prefix tells the destructor that there are no catalogs to drop.
        m_pgPrefix.clear();
        return;
    }
    // Set only once the installation exists, and before the server starts, so a failed build
    // leaves the variable alone.
    qputenv("VORN_HOME", QFile::encodeName(m_dir.path()));
    if (options.startServer)
        restart();
}

TestInstall::~TestInstall()
{
    // The server goes first, since PostgreSQL refuses to drop a database that still has
    // connections.
    stopServer();
    if (!m_pgPrefix.isEmpty()) {
        QString error;
        if (!Setup::dropPostgresCatalogs(pgConnInfo(), m_pgPrefix, &error))
            qWarning() << "dropping test catalogs:" << error;
    }
    if (m_hadHome)
        qputenv("VORN_HOME", m_oldHome);
    else
        qunsetenv("VORN_HOME");
    Interaction::install(nullptr);
}

QString TestInstall::dataDir() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("数据"));
}

TDMServer &TestInstall::restart()
{
    // The old server is gone before the new one opens the folder; references taken from dm()
    // earlier are invalid afterwards.
    stopServer();
    m_dm = std::make_unique<TDMServer>(m_dir.path());
    TDMServer::setCurrent(m_dm.get());
    return *m_dm;
}

void TestInstall::stopServer()
{
    // Another server may have been made current meanwhile, and that one is left in place.
    if (m_dm && TDMServer::current() == m_dm.get())
        TDMServer::setCurrent(nullptr);
    m_dm.reset();
}

bool TestInstall::setKey(const QString &key)
{
    QFile f(QDir(dataDir()).filePath(QStringLiteral("server.ini")));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    // With (?m) the anchors match at each line, so just the text after "key=" changes and other
    // settings stay. A file without such a line is written back unchanged.
    text.replace(QRegularExpression(QStringLiteral("(?m)^key=.*$")), QStringLiteral("key=") + key);
    // Rewritten in place: the file keeps its owner-only mode.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0)
        return false;
    f.close();
    restart();
    // The new server has the last word: false can also follow a successful rewrite, when it does
    // not accept its settings.
    return m_dm->serverSettingsOk();
}

std::optional<DbResult> TestInstall::query(const QString &which, const QString &sql, const QVariantList &values)
{
    const QString name = QStringLiteral("testinstall_%1").arg(++g_fixtures);
    std::optional<DbResult> result;
    {
        QString error;
        auto db = Setup::openDatabase(m_dir.path(), which, name, &error);
        if (!db) {
            qWarning() << "TestInstall:" << error;
        } else {
            {
            QSqlQuery q(*db);
            if (db->driverName() == QLatin1String("QSQLITE"))
                q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
            bool ok = false;
            if (values.isEmpty()) {
                ok = q.exec(sql);  // PostgreSQL cannot prepare DDL
            } else {
                // Values bind by position, the first to the first placeholder.
                q.prepare(sql);
                for (const QVariant &v : values)
                    q.addBindValue(v);
                ok = q.exec();
            }
            if (ok)
                result = DbResult::fromQuery(q);
            else
                qWarning() << "TestInstall:" << q.lastError().text() << sql;
            }
            db->close();
        }
    }
    // Qt wants no query or handle left on a connection being removed, hence the inner scopes; the
    // rows live on in result.
    QSqlDatabase::removeDatabase(name);
    return result;
}

bool TestInstall::exec(const QString &which, const QString &sql, const QVariantList &values)
{
    return query(which, sql, values).has_value();
}

int TestInstall::count(const QString &sql, const QVariantList &values)
{
    const auto r = query(QStringLiteral("tcm"), sql, values);
    return r ? r->toInt(0, 0) : -1;
}

QVariant TestInstall::scalar(const QString &sql, const QVariantList &values)
{
    const auto r = query(QStringLiteral("tcm"), sql, values);
    // A query that ran but found nothing still has a result, so emptiness is checked before the
    // first cell is read.
    return r && !r->isEmpty() ? r->value(0, 0) : QVariant();
}

QString TestInstall::text(const QString &sql, const QVariantList &values)
{
    const auto r = query(QStringLiteral("tcm"), sql, values);
    return r && !r->isEmpty() ? r->text(0, 0) : QString();
}

QString TestInstall::pgConnInfo()
{
    return QString::fromLocal8Bit(qgetenv("VORN_TEST_PG"));
}

QStringList TestInstall::engines()
{
    QStringList e{QStringLiteral("sqlite")};
    // The constructor makes the same check, so an engine listed here does not fail there for want
    // of connection settings.
    if (!pgConnInfo().isEmpty())
        e << QStringLiteral("postgres");
    return e;
}
