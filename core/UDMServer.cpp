#include "UDMServer.h"

#include "DbColumns.h"
#include "DbFiles.h"
#include "Gbk.h"
#include "Interaction.h"
#include "SqliteRead.h"
#include "core/Texts.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <atomic>
#include <sqlite3.h>

namespace {
TDMServer *g_current = nullptr;
std::atomic<int> g_instances = 0;  // start-up workers make data modules of their own

const QString kNetFail = QStringLiteral("网络异常，获取数据失败");

// How long a read waits for a file another program holds locked before it says so; a write waits for
// another workstation's write, which takes milliseconds, but longer.
constexpr int kReadWaitMs = 2000;
constexpr int kWriteWaitMs = 10000;

QString damagedText(const QString &name)
{
    return QStringLiteral("%1 已损坏，请与服务商联系").arg(name);
}

QString busyText(const QString &name)
{
    return QStringLiteral("%1 正被其他程序使用，请关闭该程序后重试").arg(name);
}

// Why this user cannot use a database file, naming what is at fault (the file, a file beside it, or the
// folder), relative to the program folder.
QString accessText(const QString &programDir, const DbFiles::AccessFault &fault)
{
    const QString name = QDir(programDir).relativeFilePath(fault.file);
    switch (fault.what) {
    case DbFiles::Access::Usable:
        break;
    case DbFiles::Access::Missing:
        return QStringLiteral("找不到数据库文件%1，请与服务商联系").arg(name);
    case DbFiles::Access::Folder:
        return QStringLiteral("%1 是文件夹，不是数据库文件，请与服务商联系").arg(name);
    case DbFiles::Access::NotAFile:
        return QStringLiteral("%1 不是数据库文件，请与服务商联系").arg(name);
    case DbFiles::Access::Unreadable:
        return QStringLiteral("%1 无法读取，请检查文件权限").arg(name);
    case DbFiles::Access::ReadOnly:
        return QStringLiteral("%1 无法写入，请检查文件权限").arg(name);
    case DbFiles::Access::FolderClosed:
        return QStringLiteral("%1 文件夹无法打开，请检查文件夹权限").arg(name);
    case DbFiles::Access::FolderReadOnly:
        return QStringLiteral("%1 文件夹无法写入，请检查文件夹权限").arg(name);
    case DbFiles::Access::ReadOnlyDisk:
        return QStringLiteral("%1 所在的磁盘是只读的，无法写入").arg(name);
    }
    return QString();
}

// What SQLite's failure says about the file: damaged, held by another program, or neither.
enum class FileFault { None, Damaged, Busy };

FileFault faultOf(sqlite3 *h, const QString &error)
{
    const int code = h ? sqlite3_errcode(h) & 0xFF : SQLITE_OK;
    // SQLite's own words for these codes, where the code is gone (the Qt driver's reads); not any
    // "malformed", which a function's error (malformed JSON) says too.
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB || error.contains(QLatin1String("database disk image is malformed"))
        || error.contains(QLatin1String("malformed database schema"))
        || error.contains(QLatin1String("file is not a database")))
        return FileFault::Damaged;
    if (code == SQLITE_BUSY || error.contains(QLatin1String("database is locked")))
        return FileFault::Busy;
    return FileFault::None;
}

QString sqliteUri(const QString &path)
{
    // mode=rw opens an existing file read-write and never creates one.
    return QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"))
           + QStringLiteral("?mode=rw");
}

QVariant bindable(const QVariant &v)
{
    // Dates go in as the same ISO text they come back as.
    if (!v.isNull() && v.isValid() && v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return DbResult::normalised(v);
}

QString errorText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}
}

struct TDMServer::Conn {
    TDMServer::Db db;
    QString name;
    bool sqlite = true;
    QString path;  // SQLite file
};

TDMServer::TDMServer(const QString &programDir, Role role) : m_role(role), m_programDir(QDir(programDir).absolutePath())
{
    const int instance = ++g_instances;
    m_settings = ServerSettings::load(QDir(dataDir()).filePath(QStringLiteral("server.ini")));
    if (m_settings.ok())
        m_cipher.setKey(m_settings.key);

    const QDir data(dataDir());
    const QDir remote(data.filePath(QStringLiteral("remote")));
    const struct {
        Db db;
        const char *tag;
        QString file;
    } layout[] = {
        {Db::Loc, "loc", data.filePath(QStringLiteral("loc.mdb"))},
        {Db::Tcm, "tcm", data.filePath(QStringLiteral("tcm.mdb"))},
        {Db::RemoteTcm, "rtcm", remote.filePath(QStringLiteral("tcm.db"))},
        {Db::RemoteAi, "rai", remote.filePath(QStringLiteral("ai_tcm.db"))},
        {Db::RemoteImg, "rimg", remote.filePath(QStringLiteral("img.db"))},
    };
    for (const auto &l : layout) {
        auto *c = new Conn{l.db, QStringLiteral("vorn_dm%1_%2").arg(instance).arg(QLatin1String(l.tag)), true, l.file};
        const bool remoteDb = l.db != Db::Loc && l.db != Db::Tcm;
        if (remoteDb && m_settings.driver == ServerSettings::Driver::Postgres)
            c->sqlite = false;
        QSqlDatabase::addDatabase(c->sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), c->name);
        m_conns.append(c);
    }

    // The local files are checked once at start; a missing one is reported and never created. A
    // worker's data module would only repeat what the window's one said.
    if (m_role == Role::Worker)
        return;
    // Before any connection: a file this user cannot read and write, or a damaged one, is told once and
    // never opened, so nothing is written into it or made beside it; the program then ends.
    QStringList told;
    for (Db db : {Db::Loc, Db::Tcm}) {
        const QString path = conn(db).path;
        DbFiles::mendSideFiles(path);
        const DbFiles::AccessFault fault = DbFiles::access(path);
        const DbFiles::State state =
            fault.what == DbFiles::Access::Usable ? DbFiles::inspect(path) : DbFiles::State::Missing;
        DbFiles::setDamaged(path, state == DbFiles::State::Damaged);
        QString text;
        if (fault.what == DbFiles::Access::Missing) {
            text = db == Db::Loc ? QStringLiteral("缺少loc.mdb文件，请与服务商联系") : QStringLiteral("tcm.mdb文件，请与服务商联系");
        } else if (fault.what != DbFiles::Access::Usable) {
            m_refused << path;
            text = accessText(m_programDir, fault);
        } else if (state == DbFiles::State::Damaged) {
            text = damagedText(QDir(m_programDir).relativeFilePath(path));
        }
        if (text.isEmpty())
            continue;
        // Both files in one read-only folder: the folder is named once.
        if (told.contains(text))
            m_told << path;
        else
            showProblem(path, text, true);
        told << text;
    }
    if (!m_settings.ok())
        showProblem(QDir(dataDir()).filePath(QStringLiteral("server.ini")), m_settings.error(), true);
}

void TDMServer::showProblem(const QString &path, const QString &text, bool ownBox)
{
    if (!m_told.contains(path))
        m_told << path;
    if (ownBox)
        Interaction::current().showMessage(text);
    else
        Interaction::current().standardMessage(text);
}

void TDMServer::reportInstallationProblem(const QString &path, const QString &text, bool ownBox)
{
    if (!m_told.contains(path))
        showProblem(path, text, ownBox);
}

void TDMServer::reportFailure(const QString &text, bool ownBox)
{
    if (!m_fileProblem) {
        if (ownBox)
            Interaction::current().showMessage(text);
        else
            Interaction::current().standardMessage(text);
        return;
    }
    if (m_role == Role::Window) {
        // A damaged file, or one refused at start, is told once: nothing can be done with it here.
        if (DbFiles::isDamaged(m_problemPath) || m_refused.contains(m_problemPath))
            reportInstallationProblem(m_problemPath, text, ownBox);
        else
            showProblem(m_problemPath, text, ownBox);
        return;
    }
    // Several workers meet the same file: the window's data module says it once.
    const QString path = m_problemPath;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        Interaction::current().standardMessage(text);
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [path, text, ownBox] {
            if (TDMServer *dm = TDMServer::current())
                dm->reportInstallationProblem(path, text, ownBox);
            else if (ownBox)
                Interaction::current().showMessage(text);
            else
                Interaction::current().standardMessage(text);
        },
        Qt::QueuedConnection);
}

TDMServer::~TDMServer()
{
    if (g_current == this)
        g_current = nullptr;
    for (Conn *c : m_conns) {
        closeConn(*c);
        QSqlDatabase::removeDatabase(c->name);
        delete c;
    }
}

TDMServer *TDMServer::current()
{
    return g_current;
}

void TDMServer::setCurrent(TDMServer *dm)
{
    g_current = dm;
}

QString TDMServer::defaultProgramDir()
{
    // VORN_HOME replaces the program folder: scripts/demo points it at a demo installation and tests
    // at their temporary one.
    const QByteArray home = qgetenv("VORN_HOME");
    if (!home.isEmpty())
        return QDir(QFile::decodeName(home)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString TDMServer::dataDir() const
{
    return QDir(m_programDir).filePath(QStringLiteral("数据"));
}

bool TDMServer::localBound(Db db) const
{
    for (const Conn *c : m_conns)
        if (c->db == db)
            return !c->sqlite
                   || (QFileInfo(c->path).isFile() && !DbFiles::isDamaged(c->path) && !DbFiles::notADatabase(c->path));
    return false;
}

bool TDMServer::localDamaged() const
{
    return DbFiles::isDamaged(m_conns.at(0)->path) || DbFiles::isDamaged(m_conns.at(1)->path);
}

bool TDMServer::startRefused() const
{
    return localDamaged() || !m_refused.isEmpty();
}

bool TDMServer::localFilesReady()
{
    if (startRefused())
        return false;
    for (Db db : {Db::Tcm, Db::Loc}) {
        if (!QFileInfo(conn(db).path).isFile())
            continue;  // told at start; the sign-in goes on without it
        // Other problems are the start-up loads' to tell; the sign-in goes on.
        QString error;
        if (!read(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), {}, &error) && (m_fileBusy || localDamaged())) {
            reportFailure(error, false);
            return false;
        }
    }
    return true;
}

QString TDMServer::fileProblem(const QString &path) const
{
    const QString name = QDir(m_programDir).relativeFilePath(path);
    if (DbFiles::isDamaged(path))
        return damagedText(name);
    if (const DbFiles::AccessFault fault = DbFiles::access(path); fault.what != DbFiles::Access::Usable)
        return accessText(m_programDir, fault);
    // Read without a lock: a file another program holds is told by the first statement, not waited for here.
    if (DbFiles::notADatabase(path))
        return QStringLiteral("%1不是有效的数据库文件，请与服务商联系").arg(name);
    return QString();
}

TDMServer::Conn &TDMServer::conn(Db db)
{
    for (Conn *c : m_conns)
        if (c->db == db)
            return *c;
    Q_UNREACHABLE();
}

bool TDMServer::isLocal(const Conn &c)
{
    return c.db == Db::Loc || c.db == Db::Tcm;
}

void TDMServer::closeConn(Conn &c)
{
    QSqlDatabase db = QSqlDatabase::database(c.name, false);
    if (!db.isOpen())
        return;
    // The last connection to close would copy the log's pages into the file: a damaged file keeps them
    // in its log, as they were written, and is not written again.
    if (c.sqlite && isLocal(c) && DbFiles::isDamaged(c.path))
        if (sqlite3 *h = SqliteRead::handleOf(c.name))
            sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db.close();
}

bool TDMServer::ensureOpen(Conn &c, QString *error)
{
    m_fileProblem = false;
    m_fileBusy = false;
    QSqlDatabase db = QSqlDatabase::database(c.name, false);
    if (db.isOpen()) {
        // Found damaged by another data module of the process (a worker, the backup): nothing reads or
        // writes it further.
        if (!isLocal(c) || !DbFiles::isDamaged(c.path))
            return true;
        closeConn(c);
    }
    const bool remoteDb = !isLocal(c);
    if (remoteDb && !m_settings.ok()) {
        // Without a usable server.ini the remote side is unknown: no guess at a driver. That is the
        // configuration's fault, not the network's.
        *error = m_settings.error();
        m_fileProblem = true;
        m_problemPath = QDir(dataDir()).filePath(QStringLiteral("server.ini"));
        return false;
    }
    if (c.sqlite) {
        // Checked here too: the file may have gone since start, and it must never be created or turned
        // into an empty database. A read-only file or folder is named, not left to the database's text.
        const QString problem = fileProblem(c.path);
        if (!problem.isEmpty()) {
            *error = problem;
            // An embedded remote catalog that is gone stands for a server out of reach, and is reported
            // as one; a local file is always named.
            m_fileProblem = !remoteDb || QFileInfo(c.path).isFile();
            m_problemPath = c.path;
            return false;
        }
        db.setDatabaseName(sqliteUri(c.path));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kReadWaitMs));
        if (!db.open()) {
            *error = errorText(db.lastError());
            return false;
        }
        QSqlQuery q(db);
        // The first statement reads the file: one held by another program is told now, not after a
        // series of waits.
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
            const QString text = errorText(q.lastError());
            const FileFault fault = faultOf(SqliteRead::handleOf(c.name), text);
            if (fault != FileFault::None) {
                q = QSqlQuery();
                const QString name = QDir(m_programDir).relativeFilePath(c.path);
                if (fault == FileFault::Damaged && !remoteDb)
                    DbFiles::setDamaged(c.path, true);
                closeConn(c);
                *error = fault == FileFault::Damaged ? damagedText(name) : busyText(name);
                m_fileProblem = true;
                m_fileBusy = fault == FileFault::Busy;
                m_problemPath = c.path;
                return false;
            }
        }
        // A problem told about before is told again should the file fail anew.
        m_told.removeAll(c.path);
        if (c.db == Db::Tcm)
            q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        // 16 MiB of page cache instead of 2: the dictionary load walks the knowledge file in index
        // order and would otherwise read most pages from the file again.
        q.exec(QStringLiteral("PRAGMA cache_size=-16384"));
        return true;
    }
    const QString catalog = c.db == Db::RemoteTcm ? QStringLiteral("tcm")
                            : c.db == Db::RemoteAi ? QStringLiteral("ai_tcm")
                                                   : QStringLiteral("img");
    db.setHostName(m_settings.host);
    db.setPort(m_settings.port);
    db.setUserName(m_settings.user);
    db.setPassword(m_settings.password);
    db.setDatabaseName(m_settings.databaseOf(catalog));
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    if (!db.open()) {
        *error = errorText(db.lastError());
        return false;
    }
    return true;
}

namespace {
bool runQuery(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error)
{
    // Without values the statement runs as it is: PostgreSQL cannot prepare DDL.
    if (values.isEmpty()) {
        if (!q.exec(sql)) {
            *error = errorText(q.lastError());
            return false;
        }
        return true;
    }
    if (!q.prepare(sql)) {
        *error = errorText(q.lastError());
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(bindable(v));
    if (!q.exec()) {
        *error = errorText(q.lastError());
        return false;
    }
    return true;
}
}

void TDMServer::noteFault(Conn &c, QString *error)
{
    if (!c.sqlite || m_fileProblem)
        return;
    const FileFault fault = faultOf(SqliteRead::handleOf(c.name), *error);
    if (fault == FileFault::None)
        return;
    const QString name = QDir(m_programDir).relativeFilePath(c.path);
    if (fault == FileFault::Damaged) {
        // Found while running: nothing reads it further until the program starts anew.
        if (isLocal(c))
            DbFiles::setDamaged(c.path, true);
        closeConn(c);
        *error = damagedText(name);
    } else {
        *error = busyText(name);
        m_fileBusy = true;
    }
    m_fileProblem = true;
    m_problemPath = c.path;
    m_lastError = *error;
}

void TDMServer::setWait(Conn &c, int ms)
{
    if (c.sqlite)
        if (sqlite3 *h = SqliteRead::handleOf(c.name))
            sqlite3_busy_timeout(h, ms);
}

std::optional<DbResult> TDMServer::read(Db db, const QString &sql, const QVariantList &values, QString *error)
{
    auto r = readRaw(db, sql, values, error);
    if (!r)
        noteFault(conn(db), error);
    return r;
}

std::optional<DbResult> TDMServer::readRaw(Db db, const QString &sql, const QVariantList &values, QString *error)
{
    Conn &c = conn(db);
    m_lastError.clear();
    if (!ensureOpen(c, error)) {
        m_lastError = *error;
        return std::nullopt;
    }
    if (c.sqlite) {
        if (sqlite3 *h = SqliteRead::handleOf(c.name)) {
            QVariantList bound;
            bound.reserve(values.size());
            for (const QVariant &v : values)
                bound.append(bindable(v));
            std::optional<DbResult> r;
            switch (SqliteRead::run(h, sql, bound, &r, error)) {
            case SqliteRead::Outcome::Done:
                return r;
            case SqliteRead::Outcome::Failed:
                m_lastError = *error;
                return std::nullopt;
            case SqliteRead::Outcome::NotHandled:
                break;  // the Qt driver runs it and gives its own error
            }
        }
    }
    QSqlQuery q(QSqlDatabase::database(c.name, false));
    q.setForwardOnly(true);
    if (!runQuery(q, sql, values, error)) {
        m_lastError = *error;
        return std::nullopt;
    }
    DbResult r = DbResult::fromQuery(q);
    // A row that cannot be read ends next() quietly: without this a shortened result passed as complete.
    if (q.lastError().isValid()) {
        *error = errorText(q.lastError());
        m_lastError = *error;
        return std::nullopt;
    }
    return r;
}

namespace {
// The current row of a forward-only query, values as DbResult::fromQuery keeps them.
class QueryRow : public DbRow {
public:
    explicit QueryRow(QSqlQuery &q) : q(q)
    {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            columns.append(rec.fieldName(i));
    }
    int columnCount() const override { return int(columns.size()); }
    QString columnName(int col) const override { return col < 0 || col >= columns.size() ? QString() : columns.at(col); }
    QVariant value(int col) const override
    {
        return col < 0 || col >= columns.size() ? QVariant() : DbResult::normalised(q.value(col));
    }
    QString text(int col) const override { return DbResult::textOf(value(col)); }

private:
    QSqlQuery &q;
    QStringList columns;
};
}

namespace {
// One row of a result, as a streamed read hands it on.
class DbResultRow : public DbRow {
public:
    DbResultRow(const DbResult &r, int row) : r(r), row(row) {}
    int columnCount() const override { return r.columnCount(); }
    QString columnName(int col) const override
    {
        return col < 0 || col >= r.columnCount() ? QString() : r.columnNames().at(col);
    }
    QVariant value(int col) const override { return r.value(row, col); }
    QString text(int col) const override { return r.text(row, col); }

private:
    const DbResult &r;
    int row;
};
}

bool TDMServer::readEach(Db db, const QString &sql, const QVariantList &values, const DbRowFn &onRow, QString *error)
{
    if (readEachRaw(db, sql, values, onRow, error))
        return true;
    noteFault(conn(db), error);
    return false;
}

bool TDMServer::readEachRaw(Db db, const QString &sql, const QVariantList &values, const DbRowFn &onRow, QString *error)
{
    Conn &c = conn(db);
    m_lastError.clear();
    if (!ensureOpen(c, error)) {
        m_lastError = *error;
        return false;
    }
    if (c.sqlite) {
        if (sqlite3 *h = SqliteRead::handleOf(c.name)) {
            QVariantList bound;
            bound.reserve(values.size());
            for (const QVariant &v : values)
                bound.append(bindable(v));
            switch (SqliteRead::each(h, sql, bound, onRow, error)) {
            case SqliteRead::Outcome::Done:
                return true;
            case SqliteRead::Outcome::Failed:
                m_lastError = *error;
                return false;
            case SqliteRead::Outcome::NotHandled:
                break;  // the Qt driver runs it and gives its own error
            }
        }
    }
    QSqlQuery q(QSqlDatabase::database(c.name, false));
    q.setForwardOnly(true);
    if (!runQuery(q, sql, values, error)) {
        m_lastError = *error;
        return false;
    }
    const QueryRow row(q);
    while (q.next())
        onRow(row);
    // next() also ends on an error: that is a failure, not the last row.
    if (q.lastError().isValid()) {
        *error = errorText(q.lastError());
        m_lastError = *error;
        return false;
    }
    return true;
}

bool TDMServer::readOrdered(Db db, const QString &fallbackSql,
                            const std::function<SqliteRead::Outcome(sqlite3 *, QString *)> &fast,
                            const DbPlacedRowFn &onFallbackRow, QString *error)
{
    if (readOrderedRaw(db, fallbackSql, fast, onFallbackRow, error))
        return true;
    noteFault(conn(db), error);
    return false;
}

bool TDMServer::readOrderedRaw(Db db, const QString &fallbackSql,
                               const std::function<SqliteRead::Outcome(sqlite3 *, QString *)> &fast,
                               const DbPlacedRowFn &onFallbackRow, QString *error)
{
    Conn &c = conn(db);
    m_lastError.clear();
    if (!ensureOpen(c, error)) {
        m_lastError = *error;
        return false;
    }
    if (c.sqlite) {
        if (sqlite3 *h = SqliteRead::handleOf(c.name)) {
            switch (fast(h, error)) {
            case SqliteRead::Outcome::Done:
                return true;
            case SqliteRead::Outcome::Failed:
                m_lastError = *error;
                return false;
            case SqliteRead::Outcome::NotHandled:
                break;
            }
        }
    }
    // The one statement, collected first so that a failure halfway hands on nothing either.
    auto all = read(db, fallbackSql, {}, error);
    if (!all)
        return false;
    for (int r = 0; r < all->rowCount(); ++r)
        onFallbackRow(DbResultRow(*all, r), r, 0);
    return true;
}

bool TDMServer::readEachInOrder(Db db, const QString &orderSql, const QString &rowsSql, const QString &fallbackSql,
                                const DbRowFn &onRow, QString *error)
{
    return readOrdered(
        db, fallbackSql,
        [&](sqlite3 *h, QString *e) { return SqliteRead::eachInOrder(h, orderSql, rowsSql, onRow, e); },
        [&](const DbRow &row, int, int) { onRow(row); }, error);
}

bool TDMServer::readEachPlaced(Db db, const QString &orderSql, const QString &rowsSql, const QString &fallbackSql,
                               int workers, const DbPlacedRowFn &onRow, QString *error)
{
    return readOrdered(
        db, fallbackSql,
        [&](sqlite3 *h, QString *e) { return SqliteRead::eachPlaced(h, orderSql, rowsSql, workers, onRow, e); },
        onRow, error);
}

bool TDMServer::write(Db db, const QString &sql, const QVariantList &values, QString *error)
{
    m_lastRows = 0;
    m_lastInsertId = QVariant();
    Conn &c = conn(db);
    QString ignored;
    if (!error)
        error = &ignored;
    m_lastError.clear();
    if (!ensureOpen(c, error)) {
        m_lastError = *error;
        noteFault(c, error);
        return false;
    }
    bool ok = false;
    setWait(c, kWriteWaitMs);
    {
        QSqlQuery q(QSqlDatabase::database(c.name, false));
        ok = runQuery(q, sql, values, error);
        if (ok) {
            m_lastRows = q.numRowsAffected();
            if (c.sqlite)
                m_lastInsertId = q.lastInsertId();
        }
    }
    setWait(c, kReadWaitMs);
    if (!ok) {
        m_lastError = *error;
        noteFault(c, error);
    }
    return ok;
}

std::optional<DbResult> TDMServer::readRemoteOwnBox(Db db, const QString &sql, const QVariantList &values, bool reconnect)
{
    if (reconnect)
        closeConn(conn(db));
    QString error;
    auto r = read(db, sql, values, &error);
    if (!r) {
        // A file of the installation that cannot be used is no network failure: say which one.
        reportFailure(m_fileProblem ? error : kNetFail, true);
    }
    return r;
}

std::optional<DbResult> TDMServer::readAi(const QString &sql, const QVariantList &values)
{
    QString error;
    auto r = read(Db::RemoteAi, sql, values, &error);
    if (!r) {
        // The next read connects anew.
        closeConn(conn(Db::RemoteAi));
        reportFailure(m_fileProblem ? error : kNetFail, false);
    }
    return r;
}

std::optional<DbResult> TDMServer::readLocal(Db db, const QString &sql, const QVariantList &values)
{
    QString error;
    auto r = read(db, sql, values, &error);
    if (!r)
        reportFailure(error, false);
    return r;
}

std::optional<DbResult> TDMServer::GetDB(const QString &sql, const QVariantList &values, bool webSql)
{
    // The remote catalog is reached anew on every call, so a dropped link heals by itself.
    return readRemoteOwnBox(webSql ? Db::RemoteTcm : Db::Loc, sql, values, webSql);
}

std::optional<DbResult> TDMServer::GetDBAPI(const QString &sql, const QVariantList &values)
{
    return readAi(sql, values);
}

std::optional<DbResult> TDMServer::getDBAPIPreHerbGrp(const QString &sql, const QVariantList &values, int primaryId)
{
    if (m_preHerbGrp && primaryId != 0 && primaryId == m_preHerbGrpTag && sql == m_preHerbGrpSql
        && values == m_preHerbGrpValues)
        return m_preHerbGrp;
    auto r = readAi(sql, values);
    if (!r) {
        m_preHerbGrp.reset();
        m_preHerbGrpTag = 0;
        m_preHerbGrpSql.clear();
        m_preHerbGrpValues.clear();
        return std::nullopt;
    }
    m_preHerbGrp = r;
    m_preHerbGrpTag = primaryId;
    m_preHerbGrpSql = sql;
    m_preHerbGrpValues = values;
    return r;
}

std::optional<DbResult> TDMServer::GetDB_Loc(const QString &sql, const QVariantList &values, bool webSql)
{
    return readLocal(webSql ? Db::Loc : Db::Tcm, sql, values);
}

std::optional<DbResult> TDMServer::GetDB_Loc_1(const QString &sql, const QVariantList &values, bool webSql)
{
    return readLocal(webSql ? Db::Loc : Db::Tcm, sql, values);
}

std::optional<DbResult> TDMServer::GetDBSqlLite_Self(const QString &sql, const QVariantList &values)
{
    return readLocal(Db::Tcm, sql, values);
}

std::optional<DbResult> TDMServer::GetDBSqlLite_Self1(const QString &sql, const QVariantList &values)
{
    return readLocal(Db::Tcm, sql, values);
}

std::optional<DbResult> TDMServer::GetDBImg(const QString &sql, const QVariantList &values)
{
    return readRemoteOwnBox(Db::RemoteImg, sql, values, false);
}

bool TDMServer::GetDBEach(const QString &sql, const QVariantList &values, bool webSql, const DbRowFn &onRow)
{
    const Db db = webSql ? Db::RemoteTcm : Db::Loc;
    if (webSql)
        closeConn(conn(db));
    QString error;
    if (readEach(db, sql, values, onRow, &error))
        return true;
    reportFailure(m_fileProblem ? error : kNetFail, true);
    return false;
}

bool TDMServer::GetDB_LocEach(const QString &sql, const QVariantList &values, bool webSql, const DbRowFn &onRow)
{
    QString error;
    if (readEach(webSql ? Db::Loc : Db::Tcm, sql, values, onRow, &error))
        return true;
    reportFailure(error, false);
    return false;
}

bool TDMServer::GetDB_LocEachInOrder(const QString &orderSql, const QString &rowsSql, const QString &fallbackSql,
                                     bool webSql, const DbRowFn &onRow)
{
    QString error;
    if (readEachInOrder(webSql ? Db::Loc : Db::Tcm, orderSql, rowsSql, fallbackSql, onRow, &error))
        return true;
    reportFailure(error, false);
    return false;
}

bool TDMServer::GetDB_LocEachPlaced(const QString &orderSql, const QString &rowsSql, const QString &fallbackSql,
                                    bool webSql, int workers, const DbPlacedRowFn &onRow)
{
    QString error;
    if (readEachPlaced(webSql ? Db::Loc : Db::Tcm, orderSql, rowsSql, fallbackSql, workers, onRow, &error))
        return true;
    reportFailure(error, false);
    return false;
}

bool TDMServer::GetDBSqlLite_SelfEach(const QString &sql, const QVariantList &values, const DbRowFn &onRow)
{
    return GetDB_LocEach(sql, values, false, onRow);
}

bool TDMServer::ExecSql(const QString &sql, const QVariantList &values, bool webSql)
{
    return write(webSql ? Db::RemoteTcm : Db::Loc, sql, values);
}

bool TDMServer::ExecSqlTCM(const QString &sql, const QVariantList &values)
{
    return write(Db::Tcm, sql, values);
}

bool TDMServer::ExecSql_Loc(const QString &sql, const QVariantList &values)
{
    return write(Db::Loc, sql, values);
}

bool TDMServer::ExecMSSql(const QString &sql, const QVariantList &values)
{
    return write(Db::RemoteTcm, sql, values);
}

bool TDMServer::ExecLstSql(const QList<SqlStatement> &list, bool webSql)
{
    m_lastRows = 0;
    m_lastInsertId = QVariant();
    m_lastError.clear();
    Conn &c = conn(webSql ? Db::RemoteTcm : Db::Tcm);
    if (!c.sqlite)
        closeConn(c);
    QString error;
    if (!ensureOpen(c, &error)) {
        m_lastError = error;
        return false;
    }
    setWait(c, kWriteWaitMs);
    QSqlDatabase db = QSqlDatabase::database(c.name, false);
    // SQLite: take the write lock at once, so two workstations on one file wait for each other
    // instead of failing halfway.
    const auto control = [&](const QString &stmt) {
        QSqlQuery q(db);
        if (q.exec(stmt))
            return true;
        error = errorText(q.lastError());
        return false;
    };
    if (c.sqlite ? !control(QStringLiteral("BEGIN IMMEDIATE")) : !db.transaction()) {
        m_lastError = c.sqlite ? error : errorText(db.lastError());
        setWait(c, kReadWaitMs);
        noteFault(c, &m_lastError);
        return false;
    }
    bool ok = true;
    bool rolledBack = false;
    const auto rollback = [&] {
        if (c.sqlite)
            control(QStringLiteral("ROLLBACK"));
        else
            db.rollback();
        rolledBack = true;
    };
    for (const SqlStatement &s : list) {
        if (s.sql.trimmed().isEmpty())
            continue;
        QSqlQuery q(db);
        // Rolled back while the failed query still lives: PostgreSQL frees its prepared statement on
        // destruction, which an aborted transaction would refuse (and Qt warn about).
        if (!runQuery(q, s.sql, s.values, &error)) {
            ok = false;
            rollback();
            break;
        }
        if (s.guard == SqlStatement::NoRow) {
            if (!q.isSelect() || q.next()) {
                error = QStringLiteral("a row found, against the guard: %1").arg(s.sql.left(200));
                ok = false;
                rollback();
                break;
            }
            continue;
        }
        const int rows = q.numRowsAffected();
        if ((s.guard == SqlStatement::ExactlyOne && rows != 1) || (s.guard == SqlStatement::AtLeastOne && rows < 1)) {
            error = QStringLiteral("%1 rows touched, against the guard: %2").arg(rows).arg(s.sql.left(200));
            ok = false;
            rollback();
            break;
        }
        m_lastRows = rows;
        if (c.sqlite)
            m_lastInsertId = q.lastInsertId();
    }
    if (ok) {
        ok = c.sqlite ? control(QStringLiteral("COMMIT")) : db.commit();
        if (!ok && !c.sqlite)
            error = errorText(db.lastError());
    }
    setWait(c, kReadWaitMs);
    if (!ok) {
        m_lastError = error;
        if (!rolledBack)
            rollback();
        m_lastRows = 0;
        m_lastInsertId = QVariant();
        noteFault(c, &m_lastError);
    }
    return ok;
}

// ---- editor trees ---------------------------------------------------------------------------

std::optional<QList<OutlineNode>> TDMServer::getTree(const QString &tbl)
{
    auto r = GetDB_Loc(QStringLiteral("SELECT tree FROM tbltree WHERE tblname = ?"), {tbl}, false);
    if (!r)
        return std::nullopt;
    if (r->rowCount() == 0)
        return QList<OutlineNode>();
    const QVariant v = DbColumns(*r).value(0, "tree");
    if (v.isNull())
        return QList<OutlineNode>();
    return TreeOutline::read(v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                                                                 : Gbk::encode(v.toString()).value_or(QByteArray()));
}

bool TDMServer::UptTree(const QList<OutlineNode> &nodes, const QString &tbl)
{
    QString problem;
    const auto bytes = TreeOutline::write(nodes, &problem);
    if (!bytes) {
        Interaction::current().standardMessage(problem);
        return false;
    }
    QString error;
    if (!write(Db::Tcm, QStringLiteral("UPDATE tbltree SET tree = ? WHERE tblname = ?"), {*bytes, tbl}, &error)) {
        Interaction::current().standardMessage(error.isEmpty() ? Texts::kSaveFailed : error);
        return false;
    }
    return true;
}

// ---- syndrome rules ---------------------------------------------------------------------------

QString TDMServer::synStatement()
{
    return QStringLiteral(
        "SELECT ID,Name,\"OR\",Weight,SymIdStr,DifferentialDiagnosisIdStr,CardinalSymptomIdStr,SymModIdStr,"
        "Dep1,Dep2,HintContent,NegativeSymIdStr,DecWeightSymIdStr,MatchModFlag,ModPreIdStr,Tre,Pre,AcuId,"
        "reference FROM syn WHERE IsOpen = 1 ORDER BY ID ASC");
}

void TDMServer::LoadDisease(const DbResult &ds, int from, TDisease *PIll)
{
    const DbColumns c(ds);
    for (int row = from; row < ds.rowCount(); ++row, ++PIll) {
        TDisease &d = *PIll;
        d.Id = c.toInt(row, "ID");
        d.Name = c.text(row, "Name");
        d.ORValue = c.text(row, "OR");
        d.Weight = c.text(row, "Weight");
        d.SymIdStr = c.text(row, "SymIdStr");
        d.DifferentialDiagnosis = c.text(row, "DifferentialDiagnosisIdStr");
        d.CardinalSymptom = c.text(row, "CardinalSymptomIdStr");
        d.SymModIdStr = c.text(row, "SymModIdStr");
        d.Dep1 = c.text(row, "Dep1");
        d.Dep2 = c.text(row, "Dep2");
        d.HintContent = c.text(row, "HintContent");
        d.NegativeSymIdStr = c.text(row, "NegativeSymIdStr");
        d.DecWeightSymIdStr = c.text(row, "DecWeightSymIdStr");
        d.MatchModFlagStr = c.text(row, "MatchModFlag");
        d.ModPreIdStr = c.text(row, "ModPreIdStr");
        d.Tre = c.text(row, "Tre");
        d.Pre = c.text(row, "Pre");
        d.AcuId = c.toInt(row, "AcuId");
        d.reference = c.text(row, "reference");
    }
}

std::optional<QVector<TDisease>> TDMServer::queryRules()
{
    const auto ds = GetDBAPI(synStatement());
    if (!ds)
        return std::nullopt;
    QVector<TDisease> rules(ds->rowCount());
    if (!rules.isEmpty())
        LoadDisease(*ds, 0, rules.data());
    return rules;
}

bool TDMServer::LoadData()
{
    if (MaxId != 0)
        return true;
    auto rules = queryRules();
    if (!rules)
        return false;
    DiseaseStuc = std::move(*rules);
    MaxId = int(DiseaseStuc.size());
    return true;
}

bool TDMServer::ReloadData()
{
    auto rules = queryRules();
    if (!rules) {
        Interaction::current().showMessage(QStringLiteral("AI数据更新失败，继续使用原有数据"));
        return false;
    }
    DiseaseStuc = std::move(*rules);
    MaxId = int(DiseaseStuc.size());
    return true;
}
