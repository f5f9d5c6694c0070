// The data module on the local files: statement lists, trees, missing, unusable and damaged files, owned
// results, messages. The start on files this user may not read or write runs in a process of its own as
// a user who is not root ("--start <folder> [write]"): root reads and writes whatever the mode says.
#include "common/TestInstall.h"
#include "core/DbColumns.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace {
const QString kNetFail = QStringLiteral("网络异常，获取数据失败");

// The start of the program on the installation at dir: what the data module told, whether the program
// ends there, and with write, a read and a save after it.
int runStart(const QString &dir, bool write)
{
    RecordingInteraction rec;
    Interaction::install(&rec);
    QTextStream out(stdout);
    out << "uid " << ::geteuid() << Qt::endl;
    {
        TDMServer dm(dir);
        TDMServer::setCurrent(&dm);
        out << "refused " << int(dm.startRefused()) << Qt::endl;
        if (write && !dm.startRefused()) {
            const auto rows = dm.GetDBSqlLite_Self(QStringLiteral("SELECT COUNT(*) FROM bk_db"));
            out << "rows " << (rows ? rows->toInt(0, 0) : -1) << Qt::endl;
            out << "saved "
                << int(dm.ExecSqlTCM(QStringLiteral("INSERT INTO bk_db (bkdate, userName, path, fname) VALUES (?, ?, ?, ?)"),
                                     {QStringLiteral("2026-03-10 00:00:00"), QStringLiteral("乙"), QStringLiteral("p"),
                                      QStringLiteral("f")}))
                << Qt::endl;
        }
        TDMServer::setCurrent(nullptr);
    }
    for (const QString &m : rec.messages())
        out << "message " << m << Qt::endl;
    Interaction::install(nullptr);
    return 0;
}

struct Started {
    QString failed;  // why the start did not run
    int uid = -1;    // who ran it
    bool refused = false;
    QStringList messages;
    int rows = -1;
    bool saved = false;
};

bool asRoot()
{
    return ::geteuid() == 0;
}

// Root hands the installation to nobody, whose start runs it; any other user keeps it.
bool handOver(const QString &dir)
{
    if (!asRoot())
        return true;
    const passwd *pw = ::getpwnam("nobody");
    const group *gr = ::getgrnam("nogroup");
    if (!pw || !gr)
        return false;
    bool ok = ::chown(QFile::encodeName(dir).constData(), pw->pw_uid, gr->gr_gid) == 0;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), pw->pw_uid, gr->gr_gid) == 0 && ok;
    return ok;
}

// The start in a process of its own, as nobody under root (setpriv), else as the user running the tests.
Started startAsUser(const QString &dir, bool write = false)
{
    Started r;
    QStringList args{QStringLiteral("--start"), dir};
    if (write)
        args << QStringLiteral("write");
    QString program = QCoreApplication::applicationFilePath();
    if (asRoot()) {
        args = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                           QStringLiteral("--clear-groups"), QStringLiteral("--"), program}
               + args;
        program = QStringLiteral("setpriv");
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished();
        r.failed = QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(p.readAllStandardError()).right(400));
        return r;
    }
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString value = line.section(QLatin1Char(' '), 1);
        if (line.startsWith(QLatin1String("uid ")))
            r.uid = value.toInt();
        else if (line.startsWith(QLatin1String("refused ")))
            r.refused = value == QLatin1String("1");
        else if (line.startsWith(QLatin1String("message ")))
            r.messages << value;
        else if (line.startsWith(QLatin1String("rows ")))
            r.rows = value.toInt();
        else if (line.startsWith(QLatin1String("saved ")))
            r.saved = value == QLatin1String("1");
    }
    return r;
}

// What lies in the data folder: each file's bytes by name (a folder as "<folder>").
QMap<QString, QByteArray> folderState(const QString &dataDir)
{
    QMap<QString, QByteArray> out;
    for (const QFileInfo &fi : QDir(dataDir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (fi.isDir()) {
            out[fi.fileName()] = "<folder>";
            continue;
        }
        QFile f(fi.filePath());
        out[fi.fileName()] = f.open(QIODevice::ReadOnly)
                                 ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                 : QByteArray("<unreadable>");
    }
    return out;
}

// A log holding one committed row beside the clinic file, with its shared memory, as a run that ended
// without copying it into the file leaves them.
bool leaveLog(const QString &path)
{
    sqlite3 *h = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
              && sqlite3_exec(h,
                              "PRAGMA journal_mode=WAL; INSERT INTO bk_db (bkdate, userName, path, fname) "
                              "VALUES ('2026-03-09 00:00:00', '甲', 'p', 'f')",
                              nullptr, nullptr, nullptr)
                     == SQLITE_OK
              && sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK;
    sqlite3_close(h);
    return ok && QFileInfo(path + QStringLiteral("-wal")).size() > 0 && QFileInfo::exists(path + QStringLiteral("-shm"));
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}
}

class TstDmServer : public QObject {
    Q_OBJECT

private slots:
    void execLstSql_data();
    void execLstSql();
    void listWaitsForOtherWriter();
    void treeRoundTrip();
    void treeBytes();
    void treeFailures();
    void missingLocalFile_data();
    void missingLocalFile();
    void unusableLocalFile_data();
    void unusableLocalFile();
    void readOnlyInstallation_data();
    void readOnlyInstallation();
    void unusableAtStart_data();
    void unusableAtStart();
    void staleLogMended();
    void damagedWhileOpenIsNotWritten();
    void resultsAreOwned();
    void readFailureMessages();
    void serverIniTooOpen();
    void programFolder();
};

void TstDmServer::execLstSql_data()
{
    QTest::addColumn<QList<SqlStatement>>("list");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("names");

    const SqlStatement a{QStringLiteral("INSERT INTO probe(name) VALUES (?)"), {QStringLiteral("a")}};
    const SqlStatement b{QStringLiteral("INSERT INTO probe(name) VALUES (?)"), {QStringLiteral("b")}};
    const SqlStatement empty{QString(), {}};
    const SqlStatement missing{QStringLiteral("INSERT INTO no_such_table(name) VALUES (?)"), {QStringLiteral("x")}};
    const SqlStatement noneExact{QStringLiteral("UPDATE probe SET name = 'z' WHERE name = ?"), {QStringLiteral("nobody")},
                                 SqlStatement::ExactlyOne};
    const SqlStatement noneAtLeast{QStringLiteral("DELETE FROM probe WHERE name = ?"), {QStringLiteral("nobody")},
                                   SqlStatement::AtLeastOne};
    const SqlStatement oneExact{QStringLiteral("UPDATE probe SET name = 'c' WHERE name = ?"), {QStringLiteral("b")},
                                SqlStatement::ExactlyOne};

    QTest::newRow("failing statement rolls back") << QList<SqlStatement>{a, empty, missing} << false << QStringList();
    QTest::newRow("empty lines skipped") << QList<SqlStatement>{a, empty, b} << true << QStringList{"a", "b"};
    QTest::newRow("exactly-one guard missed") << QList<SqlStatement>{a, noneExact} << false << QStringList();
    QTest::newRow("at-least-one guard missed") << QList<SqlStatement>{a, b, noneAtLeast} << false << QStringList();
    QTest::newRow("guard met") << QList<SqlStatement>{a, b, oneExact} << true << QStringList{"a", "c"};
    QTest::newRow("only empty lines") << QList<SqlStatement>{empty, {QStringLiteral("  "), {}}} << true << QStringList();
}

void TstDmServer::execLstSql()
{
    QFETCH(QList<SqlStatement>, list);
    QFETCH(bool, result);
    QFETCH(QStringList, names);
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.exec("tcm", "CREATE TABLE probe(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)"));

    QCOMPARE(inst.dm().ExecLstSql(list), result);
    const auto rows = inst.query("tcm", "SELECT name FROM probe ORDER BY id");
    QVERIFY(rows);
    QStringList got;
    for (int i = 0; i < rows->rowCount(); ++i)
        got << rows->text(i, 0);
    QCOMPARE(got, names);
    QVERIFY(inst.recorder().log.isEmpty());  // the caller reports in its own words
}

// Two workstations on one clinic file: a list waits for the other writer instead of failing halfway.
void TstDmServer::listWaitsForOtherWriter()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.exec("tcm", "CREATE TABLE probe(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)"));
    QSemaphore locked;
    std::thread other([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other_workstation");
            db.setDatabaseName(inst.dataDir() + "/tcm.mdb");
            db.open();
            QSqlQuery q(db);
            q.exec("BEGIN IMMEDIATE");
            q.exec("INSERT INTO probe(name) VALUES ('other')");
            locked.release();
            QThread::msleep(300);
            q.exec("COMMIT");
        }
        QSqlDatabase::removeDatabase("other_workstation");
    });
    locked.acquire();
    // The list reads first: a transaction that started as a reader could not write after the other's commit.
    const bool ok = inst.dm().ExecLstSql({{"SELECT COUNT(*) FROM probe", {}},
                                          {"INSERT INTO probe(name) VALUES (?)", {"mine"}},
                                          {"UPDATE probe SET name = name || '!' WHERE name = ?", {"other"}, SqlStatement::ExactlyOne}});
    other.join();
    QVERIFY2(ok, qPrintable(inst.dm().lastError()));
    const auto rows = inst.query("tcm", "SELECT name FROM probe ORDER BY id");
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->text(0, 0), QString("other!"));
    QCOMPARE(rows->text(1, 0), QString("mine"));
}

namespace {
bool prepareTree(TestInstall &inst)
{
    return inst.exec("tcm", "CREATE TABLE IF NOT EXISTS tbltree(tblname TEXT, tree BLOB)")
           && inst.exec("tcm", "DELETE FROM tbltree")
           && inst.exec("tcm", "INSERT INTO tbltree(tblname) VALUES ('acu'), ('her'), ('ope')");
}
}

void TstDmServer::treeRoundTrip()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(prepareTree(inst));
    const QList<OutlineNode> nodes{{"穴位", 0}, {"肺经", 1}, {"中府", 2}, {"云门", 2}, {"大肠经", 1},
                                   {"经外奇穴", 0}, {"印堂; 'x'", 1}};
    QVERIFY(inst.dm().UptTree(nodes, "her"));
    QCOMPARE(inst.dm().getTree("her").value(), nodes);
    // Other keys stay untouched; an empty value is an empty tree.
    QCOMPARE(inst.dm().getTree("acu").value(), QList<OutlineNode>());
    QCOMPARE(inst.dm().getTree("nokey").value(), QList<OutlineNode>());
    // A node without a caption would vanish on reload and lift its children: refused, the stored tree
    // stays as it was.
    inst.recorder().clear();
    QVERIFY(!inst.dm().UptTree({{"穴位", 0}, {"", 0}, {"中府", 1}}, "her"));
    QCOMPARE(inst.recorder().messages(), QStringList{"节点名称不能为空"});
    QCOMPARE(inst.dm().getTree("her").value(), nodes);
}

void TstDmServer::treeBytes()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(prepareTree(inst));
    QVERIFY(inst.dm().UptTree({{"穴位", 0}, {"肺经", 1}, {"中府", 2}}, "acu"));
    const auto r = inst.query("tcm", "SELECT tree FROM tbltree WHERE tblname = 'acu'");
    QVERIFY(r && r->rowCount() == 1);
    QCOMPARE(r->value(0, 0).toByteArray().toHex().toUpper(), QByteArray("D1A8CEBB0D0A09B7CEBEAD0D0A0909D6D0B8AE0D0A"));
}

void TstDmServer::treeFailures()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.exec("tcm", "DROP TABLE IF EXISTS tbltree"));
    QVERIFY(!inst.dm().getTree("acu").has_value());
    QVERIFY(!inst.dm().UptTree({{"穴位", 0}}, "acu"));
    QCOMPARE(inst.recorder().log.size(), 2);
    for (const auto &e : inst.recorder().log) {
        QCOMPARE(e.kind, RecordingInteraction::Kind::Standard);
        QVERIFY2(e.text.contains("tbltree"), qPrintable(e.text));  // the database's own text
    }
}

void TstDmServer::missingLocalFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("tcm.mdb") << "tcm.mdb" << "tcm.mdb文件，请与服务商联系";
    QTest::newRow("loc.mdb") << "loc.mdb" << "缺少loc.mdb文件，请与服务商联系";
}

void TstDmServer::missingLocalFile()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    TestInstall::Options o;
    o.startServer = false;
    TestInstall inst(o);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const QString path = inst.dataDir() + "/" + file;
    QVERIFY(QFile::remove(path));
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");

    TDMServer &dm = inst.restart();
    QCOMPARE(inst.recorder().messages(), QStringList{message});
    QCOMPARE(inst.recorder().log.first().kind, RecordingInteraction::Kind::Message);
    inst.recorder().clear();

    const bool tcm = file == "tcm.mdb";
    QVERIFY(!(tcm ? dm.ExecSqlTCM("CREATE TABLE t(a)") : dm.ExecSql_Loc("CREATE TABLE t(a)")));
    QVERIFY(!(tcm ? dm.GetDBSqlLite_Self("SELECT 1") : dm.GetDB_Loc("SELECT 1", true)));
    QVERIFY(!dm.ExecLstSql({{"CREATE TABLE t(a)", {}}}, false) || !tcm);
    QCOMPARE(inst.recorder().log.size(), 1);
    QCOMPARE(inst.recorder().log.first().kind, RecordingInteraction::Kind::Standard);
    QVERIFY(!QFileInfo::exists(path));
}

// An empty or foreign file in place of a local database is damaged: told once at start, naming it, and
// never read further, nor turned into an empty database.
void TstDmServer::unusableLocalFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const QString tcm = "数据/tcm.mdb 已损坏，请与服务商联系", loc = "数据/loc.mdb 已损坏，请与服务商联系";
    QTest::newRow("tcm.mdb empty") << "tcm.mdb" << QByteArray() << tcm;
    QTest::newRow("tcm.mdb text") << "tcm.mdb" << QByteArray("not a database at all, just text\n") << tcm;
    QTest::newRow("loc.mdb empty") << "loc.mdb" << QByteArray() << loc;
    QTest::newRow("loc.mdb Access file") << "loc.mdb" << QByteArray("\0\x01\0\0Standard Jet DB\0", 19) << loc;
}

void TstDmServer::unusableLocalFile()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    TestInstall::Options o;
    o.startServer = false;
    TestInstall inst(o);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const QString path = inst.dataDir() + "/" + file;
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    TDMServer &dm = inst.restart();
    QCOMPARE(inst.recorder().messages(), QStringList{message});
    inst.recorder().clear();

    const bool tcm = file == "tcm.mdb";
    QVERIFY(!(tcm ? dm.ExecSqlTCM("CREATE TABLE t(a)") : dm.ExecSql_Loc("CREATE TABLE t(a)")));
    QVERIFY(!(tcm ? dm.GetDBSqlLite_Self("SELECT 1") : dm.GetDB_Loc("SELECT 1", true)));
    QVERIFY(inst.recorder().messages().isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
    QVERIFY(!QFileInfo::exists(path + "-wal"));
}

// A database file, or the folder holding it, that may not be written: a Chinese message naming it. A
// local file is told once as the data module starts, which refuses the start; nothing read later tells it
// again. An embedded remote catalog is told by the read that meets it (in the own box for the account
// catalog, the standard dialog for the rules).
void TstDmServer::readOnlyInstallation_data()
{
    QTest::addColumn<QString>("target");  // what is made read-only, relative to 数据
    QTest::addColumn<QString>("read");    // which read is tried
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<int>("kind");
    const int message = int(RecordingInteraction::Kind::Message), standard = int(RecordingInteraction::Kind::Standard);
    QTest::newRow("tcm.mdb") << "tcm.mdb" << "tcm" << "数据/tcm.mdb 无法写入，请检查文件权限" << true << message;
    QTest::newRow("loc.mdb") << "loc.mdb" << "loc" << "数据/loc.mdb 无法写入，请检查文件权限" << true << message;
    QTest::newRow("loc.mdb through GetDB") << "loc.mdb" << "locGetDB" << "数据/loc.mdb 无法写入，请检查文件权限" << true
                                           << message;
    QTest::newRow("data folder") << "." << "tcm" << "数据 文件夹无法写入，请检查文件夹权限" << true << message;
    QTest::newRow("remote catalog") << "remote/tcm.db" << "remote" << "数据/remote/tcm.db 无法写入，请检查文件权限"
                                    << false << message;
    QTest::newRow("rules catalog") << "remote/ai_tcm.db" << "ai" << "数据/remote/ai_tcm.db 无法写入，请检查文件权限"
                                   << false << standard;
}

void TstDmServer::readOnlyInstallation()
{
    QFETCH(QString, target);
    QFETCH(QString, read);
    QFETCH(QString, told);
    QFETCH(bool, atStart);
    QFETCH(int, kind);
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const QString path = QDir(inst.dataDir()).filePath(target);
    const auto before = QFile::permissions(path);
    QVERIFY(QFile::setPermissions(path, before & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser
                                                   | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
    inst.recorder().clear();
    TDMServer &dm = inst.restart();
    QCOMPARE(dm.startRefused(), atStart);
    QCOMPARE(inst.recorder().messages(), atStart ? QStringList{told} : QStringList());
    bool ok = true;
    if (read == "tcm")
        ok = dm.GetDBSqlLite_Self("SELECT COUNT(*) FROM tbltree").has_value();
    else if (read == "loc")
        ok = dm.GetDB_Loc("SELECT COUNT(*) FROM aliases", true).has_value();
    else if (read == "locGetDB")
        ok = dm.GetDB("SELECT COUNT(*) FROM aliases", false).has_value();
    else if (read == "remote")
        ok = dm.GetDB("SELECT COUNT(*) FROM \"user\"").has_value();
    else
        ok = dm.GetDBAPI("SELECT COUNT(*) FROM syn").has_value();
    QFile::setPermissions(path, before);
    QVERIFY(!ok);
    QCOMPARE(inst.recorder().messages(), QStringList{told});
    QCOMPARE(int(inst.recorder().log.first().kind), kind);
    QVERIFY(dm.lastFailureWasFile());
}

// A local file the user running the program may not read or write, or a folder in its place, is told
// once as the program starts, naming it and what is wrong; the program ends there, and nothing is
// written into the files or made beside them.
void TstDmServer::unusableAtStart_data()
{
    QTest::addColumn<QString>("arrange");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("tcm.mdb unreadable") << "tcm.mdb 000" << QStringList{"数据/tcm.mdb 无法读取，请检查文件权限"};
    QTest::newRow("tcm.mdb read-only") << "tcm.mdb 400" << QStringList{"数据/tcm.mdb 无法写入，请检查文件权限"};
    QTest::newRow("loc.mdb unreadable") << "loc.mdb 000" << QStringList{"数据/loc.mdb 无法读取，请检查文件权限"};
    QTest::newRow("loc.mdb read-only") << "loc.mdb 444" << QStringList{"数据/loc.mdb 无法写入，请检查文件权限"};
    QTest::newRow("both read-only") << "both 400"
                                    << QStringList{"数据/loc.mdb 无法写入，请检查文件权限", "数据/tcm.mdb 无法写入，请检查文件权限"};
    QTest::newRow("tcm.mdb a folder") << "tcm.mdb folder"
                                      << QStringList{"数据/tcm.mdb 是文件夹，不是数据库文件，请与服务商联系"};
    QTest::newRow("data folder read-only") << "data 555" << QStringList{"数据 文件夹无法写入，请检查文件夹权限"};
    QTest::newRow("log of another user") << "log root" << QStringList{"数据/tcm.mdb-wal 无法写入，请检查文件权限"};
}

void TstDmServer::unusableAtStart()
{
    QFETCH(QString, arrange);
    QFETCH(QStringList, told);
    if (arrange == "log root" && !asRoot())
        QSKIP("a log of another user needs root to arrange");
    TestInstall::Options o;
    o.startServer = false;
    TestInstall inst(o);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const QString data = inst.dataDir();
    const QString tcm = data + "/tcm.mdb", loc = data + "/loc.mdb";
    if (arrange == "log root")
        QVERIFY(leaveLog(tcm));
    QVERIFY(handOver(inst.dir()));
    if (arrange == "tcm.mdb folder") {
        QVERIFY(QFile::remove(tcm));
        QVERIFY(QDir().mkdir(tcm));
    } else if (arrange == "data 555") {
        QVERIFY(setMode(data, 0555));
    } else if (arrange == "log root") {
        for (const char *side : {"-wal", "-shm"}) {
            QVERIFY(::chown(QFile::encodeName(tcm + side).constData(), 0, 0) == 0);
            QVERIFY(setMode(tcm + side, 0644));
        }
    } else {
        const mode_t mode = arrange.section(' ', 1).toUInt(nullptr, 8);
        const QString file = arrange.section(' ', 0, 0);
        if (file != "loc.mdb")
            QVERIFY(setMode(tcm, mode));
        if (file != "tcm.mdb")
            QVERIFY(setMode(loc, mode));
    }
    const auto before = folderState(data);

    const Started started = startAsUser(inst.dir());
    setMode(data, 0755);
    QVERIFY2(started.failed.isEmpty(), qPrintable(started.failed));
    QVERIFY(started.uid > 0);
    QCOMPARE(started.messages, told);
    QVERIFY(started.refused);
    QCOMPARE(folderState(data), before);
}

// Files beside the clinic file that an older run left with a mode its user cannot write (as a run on a
// read-only file did) get the file's mode back at the start: what the log held is read, saves work, and
// a normal end takes the log away.
void TstDmServer::staleLogMended()
{
    TestInstall::Options o;
    o.startServer = false;
    TestInstall inst(o);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const QString tcm = inst.dataDir() + "/tcm.mdb";
    QVERIFY(leaveLog(tcm));
    QVERIFY(handOver(inst.dir()));
    for (const char *side : {"-wal", "-shm"})
        QVERIFY(setMode(tcm + side, 0400));

    const Started started = startAsUser(inst.dir(), true);
    QVERIFY2(started.failed.isEmpty(), qPrintable(started.failed));
    QVERIFY(started.uid > 0);
    QCOMPARE(started.messages, QStringList());
    QVERIFY(!started.refused);
    QCOMPARE(started.rows, 1);
    QVERIFY(started.saved);
    for (const char *side : {"-wal", "-shm", "-journal"})
        QVERIFY2(!QFileInfo::exists(tcm + side), side);
    QCOMPARE(inst.count("SELECT COUNT(*) FROM bk_db"), 2);
}

// A clinic file found damaged while the data module has it open is not written again: closing the data
// module leaves what its log holds in the log instead of copying it into the file.
void TstDmServer::damagedWhileOpenIsNotWritten()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const QString tcm = inst.dataDir() + "/tcm.mdb";
    const auto root = inst.query("tcm", "SELECT rootpage FROM sqlite_master WHERE name = 'pat'");
    const auto pageSize = inst.query("tcm", "PRAGMA page_size");
    QVERIFY(root && pageSize && root->rowCount() == 1);
    TDMServer &dm = inst.dm();
    QVERIFY(dm.GetDBSqlLite_Self("SELECT COUNT(*) FROM tbltree"));
    QVERIFY(dm.ExecSqlTCM("INSERT INTO bk_db (bkdate, userName, path, fname) VALUES ('2026-03-10 00:00:00', 'a', 'b', 'c')"));
    QVERIFY(QFileInfo(tcm + "-wal").size() > 0);

    // Written and read by programs of their own: a descriptor of this process on the file, once closed,
    // would drop the data module's locks.
    const auto run = [](const QString &program, const QStringList &args) -> std::optional<QByteArray> {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return p.readAllStandardOutput();
    };
    const auto digest = [&] { return run("sha256sum", {tcm}).value_or(QByteArray()).left(64); };
    QVERIFY(run("dd", {"if=/dev/zero", "of=" + tcm, "bs=" + pageSize->text(0, 0),
                       "seek=" + QString::number(root->toInt(0, 0) - 1), "count=1", "conv=notrunc"}));
    const QByteArray damaged = digest();
    QCOMPARE(damaged.size(), 64);

    inst.recorder().clear();
    QVERIFY(!dm.GetDBSqlLite_Self("SELECT * FROM pat"));
    QCOMPARE(inst.recorder().messages(), QStringList{"数据/tcm.mdb 已损坏，请与服务商联系"});
    QVERIFY(!dm.ExecSqlTCM("INSERT INTO bk_db (bkdate, userName, path, fname) VALUES ('2026-03-11 00:00:00', 'a', 'b', 'c')"));
    QVERIFY(dm.localDamaged());
    inst.stopServer();
    QCOMPARE(digest(), damaged);
    QVERIFY(QFileInfo(tcm + "-wal").size() > 0);
}

void TstDmServer::resultsAreOwned()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.exec("tcm", "CREATE TABLE probe(id INTEGER PRIMARY KEY, name TEXT, wr TEXT, amount REAL)"));
    TDMServer &dm = inst.dm();
    QVERIFY(dm.ExecSqlTCM("INSERT INTO probe VALUES (?, ?, ?, ?)",
                          {1, "它's; DROP TABLE probe;--", QDateTime(QDate(2024, 2, 29), QTime(8, 5)), 12.5}));
    QCOMPARE(dm.lastRowsAffected(), 1);
    QVERIFY(dm.ExecSqlTCM("INSERT INTO probe(id, name) VALUES (2, NULL)"));
    QCOMPARE(dm.lastInsertId().toInt(), 2);

    const auto outer = dm.GetDB_Loc("SELECT id, name, wr, amount FROM probe ORDER BY id", false);
    const auto inner = dm.GetDBSqlLite_Self("SELECT name FROM probe WHERE name = ?", {"它's; DROP TABLE probe;--"});
    QVERIFY(outer && inner);
    QCOMPARE(outer->rowCount(), 2);
    QCOMPARE(inner->rowCount(), 1);
    const DbColumns outerCols(*outer);
    QCOMPARE(outerCols.text(0, "NAME"), QString("它's; DROP TABLE probe;--"));
    QCOMPARE(outerCols.text(0, "wr"), QString("2024-02-29 08:05:00"));
    QCOMPARE(outerCols.toDouble(0, "Amount"), 12.5);
    QCOMPARE(outerCols.text(1, "name"), QString());
    QCOMPARE(outerCols.toInt(1, "amount"), 0);
    QVERIFY(!outer->value(5, 0).isValid());
    QVERIFY(!outer->value(0, outer->columnIndex("nosuch")).isValid());
}

void TstDmServer::readFailureMessages()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    TDMServer &dm = inst.dm();
    auto &rec = inst.recorder();

    QVERIFY(!dm.GetDB_Loc_1("SELECT * FROM no_such_table", true));
    QCOMPARE(rec.log.last().kind, RecordingInteraction::Kind::Standard);
    QVERIFY2(rec.log.last().text.contains("no_such_table"), qPrintable(rec.log.last().text));

    QVERIFY(!dm.GetDB("SELECT * FROM no_such_table", false));
    QCOMPARE(rec.log.last().kind, RecordingInteraction::Kind::Message);
    QCOMPARE(rec.log.last().text, kNetFail);

    QVERIFY(!dm.GetDBAPI("SELECT * FROM no_such_table"));
    QCOMPARE(rec.log.last().kind, RecordingInteraction::Kind::Standard);
    QCOMPARE(rec.log.last().text, kNetFail);

    // Writes report nothing themselves.
    rec.clear();
    QVERIFY(!dm.ExecSqlTCM("INSERT INTO no_such_table VALUES (1)"));
    QVERIFY(!dm.ExecSql("INSERT INTO no_such_table VALUES (1)", true));
    QVERIFY(!dm.ExecMSSql("INSERT INTO no_such_table VALUES (1)"));
    QVERIFY(rec.log.isEmpty());
}

void TstDmServer::serverIniTooOpen()
{
    TestInstall::Options o;
    o.startServer = false;
    TestInstall inst(o);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const QString ini = inst.dataDir() + "/server.ini";
    QCOMPARE(QFileInfo(ini).permissions() & 0x0077, QFileDevice::Permissions());
    QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));

    TDMServer &dm = inst.restart();
    QCOMPARE(inst.recorder().messages().size(), 1);
    const QString msg = inst.recorder().lastMessage();
    QVERIFY2(msg.contains("server.ini") && msg.contains("chmod 600"), qPrintable(msg));
    QVERIFY(!msg.contains(TestInstall::Key));
    QVERIFY(!dm.cipher().hasKey());
    // A read of the remote side names the configuration again: no talk of the network.
    QVERIFY(!dm.GetDB("SELECT 1"));
    QCOMPARE(inst.recorder().lastMessage(), msg);
    QVERIFY(!dm.GetDBAPI("SELECT 1"));
    QCOMPARE(inst.recorder().lastMessage(), msg);
    QVERIFY(dm.lastFailureWasFile());
}

void TstDmServer::programFolder()
{
    {
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QCOMPARE(TDMServer::defaultProgramDir(), QDir(inst.dir()).absolutePath());
        QCOMPARE(TDMServer::current(), &inst.dm());
        QCOMPARE(inst.dm().dataDir(), QDir(inst.dir()).absolutePath() + "/数据");
    }
    QVERIFY(!TDMServer::current());
    QCOMPARE(TDMServer::defaultProgramDir(), QCoreApplication::applicationDirPath());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--start") == 0)
        return runStart(QString::fromLocal8Bit(argv[2]), argc >= 4 && qstrcmp(argv[3], "write") == 0);
    TstDmServer t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_dmserver.moc"
