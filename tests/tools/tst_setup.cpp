// vorn-setup: the installation it lays out, its refusals, and the SQL handling behind it.
#include "Installer.h"
#include "core/Clock.h"
#include "core/DbColumns.h"
#include "core/LoginLogic.h"
#include "core/PasswordHash.h"
#include "core/Settings.h"
#include "common/DemoDb.h"
#include "common/SourceTree.h"
#include "common/TestInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
QString setupProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath("../vorn-setup");
}

struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run runSetup(const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess p;
    p.start(setupProgram(), args);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

unsigned modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0xFFFF;
    return st.st_mode & 0777;
}

bool writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// Bytes as they are, in whatever encoding.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The first account of a real installation, its password in a file.
const QString kClinic = QStringLiteral("青禾中医诊所");
const QString kManager = QStringLiteral("李青禾");
const QString kPhone = QStringLiteral("13912345678");
const QString kPassword = QStringLiteral("Secret-Mgr-01");

QStringList accountArgs(const QString &passwordFile)
{
    return {"--clinic", kClinic, "--manager", kManager, "--phone", kPhone, "--password-file", passwordFile};
}

// An Ed25519 public key as "openssl pkey -pubout" writes it (its private key was never kept).
const QByteArray kPublicKey = "-----BEGIN PUBLIC KEY-----\n"
                              "MCowBQYDK2VwAyEAx6x7yc1FxtSonM5h/LoDWRvE/CbBjrPx2T541Gz2FIU=\n"
                              "-----END PUBLIC KEY-----\n";

// A data folder of our own: one remote table with every rewritten type and demo rows with enc().
bool writeOwnData(const QString &dir, bool brokenImg = false)
{
    return writeFile(dir + "/schema/remote_tcm.sql",
                     "-- accounts; a comment with 'quotes' and a ; semicolon\n"
                     "CREATE TABLE \"user\" (\n  id INTEGER PRIMARY KEY AUTOINCREMENT,\n  name TEXT,\n"
                     "  pwd TEXT,\n  wrDate DATETIME,\n  pic BLOB,\n  fee REAL DEFAULT 0\n);\n"
                     "CREATE TABLE shop (ID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT DEFAULT 'a;b');\n")
           && writeFile(dir + "/schema/remote_ai_tcm.sql", "CREATE TABLE syn (ID INTEGER PRIMARY KEY, Name TEXT);\n")
           && writeFile(dir + "/schema/remote_img.sql",
                        brokenImg ? "CREATE TABLE img_bs (shopid INTEGER, img BLOB);\nCREATE TABLEX broken;\n"
                                  : "CREATE TABLE img_bs (shopid INTEGER, img BLOB);\n")
           && writeFile(dir + "/demo/remote_tcm.sql",
                        "INSERT INTO \"user\" (id, name, pwd, wrDate, fee) VALUES "
                        "(7, 'enc(''not me'')', enc('it''s; secret'), '{{TODAY}} 08:00:00', 12345.67);\n"
                        "INSERT INTO shop (ID, name) VALUES (3, 'x');\n");
}
}

class TstSetup : public QObject {
    Q_OBJECT

private slots:
    void layout();
    void firstAccount_data() { ownData_data(); }
    void firstAccount();
    void refusals_data();
    void refusals();
    void ownData_data();
    void ownData();
    void demoInstallation_data() { ownData_data(); }
    void demoInstallation();
    void demoTablesClassified();
    void realInstallationHoldsKnowledge();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void generatedKey();
    void keyFromFileOrStdin_data();
    void keyFromFileOrStdin();
    void demoSettings();
    void versionCheckOnInstallation_data();
    void versionCheckOnInstallation();
    void realInstallationIsOfferedUpdates_data() { ownData_data(); }
    void realInstallationIsOfferedUpdates();
    void splitSql_data();
    void splitSql();
    void replaceEnc();
    void rewriteForPostgres_data();
    void rewriteForPostgres();
};

void TstSetup::layout()
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath("安装");
    QVERIFY(writeFile(tmp.filePath("update.pub"), QString::fromLatin1(kPublicKey)));
    QVERIFY(QDir().mkpath(dir));  // an existing empty folder is taken
    // The manager's password comes on standard input here.
    const Run r = runSetup(accountArgs("-") + QStringList{"--update-key", tmp.filePath("update.pub"), dir},
                           kPassword.toUtf8() + "\n");
    QVERIFY2(r.code == 0, qPrintable(r.err));
    for (const char *sub : {"数据", "数据/remote", "舌脉图片", "数据备份"})
        QVERIFY2(QFileInfo(dir + "/" + sub).isDir(), sub);
    for (const char *db : {"数据/loc.mdb", "数据/tcm.mdb", "数据/remote/tcm.db", "数据/remote/ai_tcm.db", "数据/remote/img.db"})
        QVERIFY2(QFileInfo(dir + "/" + db).size() > 0, db);
    const Settings set(dir);
    QCOMPARE(set.version(), Setup::kInstalledVersion);  // the version installed, which the new server offers
    QCOMPARE(set.file().readString("Version", "installed"), Setup::kInstalledVersion);  // no update goes below it
    QCOMPARE(set.file().readString("Version", "date"), QDate::currentDate().toString("yyyyMMdd"));
    QCOMPARE(set.upted(), QString("1"));
    QCOMPARE(set.fdb(), QString("数据/loc.mdb"));
    QCOMPARE(set.furl(), QString("VORN_upt.zip"));

    // Owner only: the data folder, the pictures, the backups and every database file (server.ini as before).
    for (const char *d : {"数据", "数据/remote", "舌脉图片", "舌脉图片/tongue", "舌脉图片/tongue_add", "数据备份"})
        QVERIFY2(modeOf(dir + "/" + d) == 0700u, d);
    for (const char *db : {"数据/loc.mdb", "数据/tcm.mdb", "数据/remote/tcm.db", "数据/remote/ai_tcm.db",
                           "数据/remote/img.db", "数据/server.ini", "数据/update.pub"})
        QVERIFY2(modeOf(dir + "/" + db) == 0600u, db);
    // The updater's key, as given.
    QFile key(dir + "/数据/update.pub");
    QVERIFY(key.open(QIODevice::ReadOnly));
    QCOMPARE(key.readAll(), kPublicKey);
    const QString ini = dir + "/数据/server.ini";
    const ServerSettings s = ServerSettings::load(ini);
    QVERIFY2(s.ok(), qPrintable(s.error()));
    QVERIFY(s.driver == ServerSettings::Driver::Sqlite);
    QCOMPARE(s.key.size(), 23);
    QCOMPARE(s.knowledgeSite, QString());
    QCOMPARE(s.updateSite, QString());
    QVERIFY(!r.out.contains(s.key) && !r.err.contains(s.key));
    QVERIFY(!r.out.contains(kPassword) && !r.err.contains(kPassword));

    // The installation opens without a complaint and reaches every database; its manager signs in.
    ScopedRecorder rec;
    TDMServer dm(dir);
    QVERIFY(dm.GetDB_Loc("SELECT COUNT(*) FROM tbltree", false));
    QVERIFY(dm.GetDB("SELECT COUNT(*) FROM \"user\""));
    QVERIFY(dm.LoadData());
    QVERIFY(dm.GetDBImg("SELECT COUNT(*) FROM img_bs"));
    TDMServer::setCurrent(&dm);
    SignedInUser user;
    QCOMPARE(SignIn::authenticate(kPhone, kPassword, &user), SignIn::Outcome::Ok);
    TDMServer::setCurrent(nullptr);
    QCOMPARE(user.role, QString("管理"));
    QVERIFY2(rec->log.isEmpty(), qPrintable(rec->messages().join('|')));
}

// A real installation's clinic and first manager, on either engine: the manager signs in with the
// password given, which is stored only as a hash, and holds every right.
void TstSetup::firstAccount()
{
    QFETCH(QString, engine);
    QTemporaryDir tmp;
    Setup::Options o;
    o.dir = tmp.filePath("inst");
    o.key = QString::fromLatin1(TestInstall::Key);
    o.durable = false;
    o.account = Setup::FirstAccount{kClinic, kManager, kPhone, kPassword};
    const QString prefix = QStringLiteral("vtacct%1_").arg(QCoreApplication::applicationPid());
    if (engine == "postgres") {
        o.pgConnInfo = TestInstall::pgConnInfo();
        o.pgPrefix = prefix;
    }
    QString error;
    QVERIFY2(Setup::createInstallation(o, &error), qPrintable(error));
    {
        ScopedRecorder rec;
        TDMServer dm(o.dir);
        TDMServer::setCurrent(&dm);
        SignedInUser user;
        const auto outcome = SignIn::authenticate(kPhone, kPassword, &user);
        const auto wrong = SignIn::authenticate(kPhone, kPassword + "x", nullptr);
        TDMServer::setCurrent(nullptr);
        QCOMPARE(outcome, SignIn::Outcome::Ok);
        QCOMPARE(wrong, SignIn::Outcome::WrongCredentials);
        QCOMPARE(user.name, kManager);
        QCOMPARE(user.role, QString("管理"));
        QCOMPARE(user.shopName, kClinic);
        QCOMPARE(user.power, Setup::managerRights());
        QVERIFY(!user.power.contains(":0"));
        QCOMPARE(SignIn::landingFor(user.role), SignIn::Landing::Home);

        const auto shop = dm.GetDB("SELECT name, tel, contactName FROM shop WHERE id = ?", {user.shopId.toLongLong()});
        QVERIFY(shop && shop->rowCount() == 1);
        const DbColumns shopCols(*shop);
        QCOMPARE(shopCols.text(0, "name"), kClinic);
        QCOMPARE(shopCols.text(0, "tel"), kPhone);
        QCOMPARE(shopCols.text(0, "contactName"), kManager);
        const auto pwd = dm.GetDB("SELECT pwd FROM \"user\" WHERE userid = ?", {kPhone});
        QVERIFY(pwd && pwd->rowCount() == 1);
        const DbColumns pwdCols(*pwd);
        QVERIFY(PasswordHash::isHash(pwdCols.text(0, "pwd")));
        QVERIFY(!PasswordHash::needsRehash(pwdCols.text(0, "pwd")));
        QVERIFY(!pwdCols.text(0, "pwd").contains(kPassword));
        QVERIFY2(rec->log.isEmpty(), qPrintable(rec->messages().join('|')));
    }
    if (engine == "postgres")
        QVERIFY(Setup::dropPostgresCatalogs(o.pgConnInfo, prefix, &error));
}

void TstSetup::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");

    QTest::newRow("no folder") << QStringList() << 2 << "请指定安装文件夹";
    QTest::newRow("version offered without folder") << QStringList{"--offer-version", "1.1.0"} << 2 << "--offer-version";
    QTest::newRow("version offered with other options")
        << QStringList{"--offer-version", "1.1.0", "--demo", "@DIR"} << 2 << "--offer-version";
    QTest::newRow("version offered to no installation") << QStringList{"--offer-version", "1.1.0", "@DIR/none"} << 1
                                                         << "无法打开安装";
    QTest::newRow("key on the command line") << QStringList{"--key", "Secret-Key-0000000000001", "@DIR"} << 2 << "--key-file";
    QTest::newRow("key file without path") << QStringList{"--key-file"} << 2 << "--key-file";
    QTest::newRow("key file missing") << QStringList{"@ACCOUNT", "--key-file", "@DIR/none.txt", "@DIR"} << 2 << "无法读取密钥";
    QTest::newRow("key from empty stdin") << QStringList{"@ACCOUNT", "--key-file", "-", "@DIR"} << 2 << "标准输入的第一行是空的";
    QTest::newRow("password in conninfo") << QStringList{"--postgres", "host=127.0.0.1 user=u password=Secret-Pw-1", "@DIR"}
                                          << 2 << "--postgres-password-file";
    QTest::newRow("both on stdin") << QStringList{"@ACCOUNT", "--key-file", "-", "--postgres", "host=127.0.0.1",
                                                  "--postgres-password-file", "-", "@DIR"} << 2 << "标准输入只能提供一项";
    QTest::newRow("password file without postgres") << QStringList{"--postgres-password-file", "-", "@DIR"} << 2 << "只能与 --postgres";
    QTest::newRow("bad update site") << QStringList{"@ACCOUNT", "--update-site", "ftp://x.example", "@DIR"} << 1 << "网站地址";
    QTest::newRow("key with blanks") << QStringList{"@ACCOUNT", "--key-file", "@KEYFILE", "@DIR"} << 1 << "首尾不能有空白";
    QTest::newRow("unknown option") << QStringList{"--colour", "@DIR"} << 2 << "未知选项";
    QTest::newRow("two folders") << QStringList{"@DIR", "@DIR2"} << 2 << "只能指定一个";
    QTest::newRow("folder not empty") << QStringList{"@ACCOUNT", "@FULL"} << 1 << "不是空的";
    QTest::newRow("missing data folder") << QStringList{"@ACCOUNT", "--data", "@DIR/none", "@DIR"} << 1 << "找不到数据文件夹";
    QTest::newRow("bad prefix") << QStringList{"@ACCOUNT", "--postgres", "host=127.0.0.1 port=1", "--pg-prefix", "X;", "@DIR"}
                                << 1 << "前缀";
    QTest::newRow("server unreachable") << QStringList{"@ACCOUNT", "--postgres", "host=127.0.0.1 port=1 user=nobody", "@DIR"}
                                        << 1 << "无法连接数据库服务器";
    // A real installation needs its first account, whole and sound; a demo brings its own.
    QTest::newRow("no account") << QStringList{"@DIR"} << 2 << "第一个管理账号";
    QTest::newRow("account without phone") << QStringList{"--clinic", "诊所", "--manager", "李青禾", "--password-file",
                                                          "@PWFILE", "@DIR"} << 2 << "--phone";
    QTest::newRow("account in a demo") << QStringList{"--demo", "@ACCOUNT", "@DIR"} << 2 << "不能与 --clinic";
    QTest::newRow("password on the command line") << QStringList{"--password", "Secret-Mgr-02", "@DIR"} << 2
                                                  << "--password-file";
    QTest::newRow("password from empty stdin") << QStringList{"--clinic", "诊所", "--manager", "李青禾", "--phone",
                                                              "13912345678", "--password-file", "-", "@DIR"}
                                               << 2 << "无法读取密码";
    QTest::newRow("password and key on stdin") << QStringList{"--clinic", "诊所", "--manager", "李青禾", "--phone",
                                                              "13912345678", "--password-file", "-", "--key-file", "-",
                                                              "@DIR"} << 2 << "标准输入只能提供一项";
    QTest::newRow("short password") << QStringList{"--clinic", "诊所", "--manager", "李青禾", "--phone", "13912345678",
                                                   "--password-file", "@SHORTPW", "@DIR"} << 1 << "密码长度不能小于6位";
    // Blank once trimmed, as the sign-in trims it: nobody could sign in with it.
    QTest::newRow("blank password") << QStringList{"--clinic", "诊所", "--manager", "李青禾", "--phone", "13912345678",
                                                   "--password-file", "@BLANKPW", "@DIR"} << 1 << "密码没有填写";
    QTest::newRow("short once trimmed") << QStringList{"--clinic", "诊所", "--manager", "李青禾", "--phone", "13912345678",
                                                       "--password-file", "@PADDEDPW", "@DIR"} << 1 << "密码长度不能小于6位";
    // The phone is the sign-in name: a mobile number.
    for (const char *phone : {"139-1234-5678", "1391234567", "139123456789", "23912345678", "1391234567a", "12912345678",
                              "10912345678"})
        QTest::addRow("phone %s", phone) << QStringList{"--clinic", "诊所", "--manager", "李青禾", "--phone", phone,
                                                        "--password-file", "@PWFILE", "@DIR"}
                                         << 1 << "手机号码应为以13～19开头的11位数字";
    QTest::newRow("blank clinic") << QStringList{"--clinic", " ", "--manager", "李青禾", "--phone", "13912345678",
                                                 "--password-file", "@PWFILE", "@DIR"} << 2 << "--clinic";
    QTest::newRow("update key missing") << QStringList{"@ACCOUNT", "--update-key", "@DIR/none.pub", "@DIR"} << 2
                                        << "无法读取公钥文件";
    // Secrets that would lock the clinic out: text in another encoding, a key too short to keep anything.
    QTest::newRow("password file in GBK") << QStringList{"--clinic", "诊所", "--manager", "李青禾", "--phone", "13912345678",
                                                        "--password-file", "@GBKPW", "@DIR"} << 2 << "不是有效的UTF-8";
    QTest::newRow("key file in GBK") << QStringList{"@ACCOUNT", "--key-file", "@GBKKEY", "@DIR"} << 2 << "不是有效的UTF-8";
    QTest::newRow("one-byte key") << QStringList{"@ACCOUNT", "--key-file", "@ONEKEY", "@DIR"} << 1 << "密钥太短";
    QTest::newRow("15-byte key") << QStringList{"@ACCOUNT", "--key-file", "@KEY15", "@DIR"} << 1 << "至少需要16个字节";
    // The system's reasons are told in Chinese.
    QTest::newRow("key file is a folder") << QStringList{"@ACCOUNT", "--key-file", "@FULL", "@DIR"} << 2 << "这是文件夹";
    QTest::newRow("key file not there") << QStringList{"@ACCOUNT", "--key-file", "@DIR/none.txt", "@DIR"} << 2 << "文件不存在";
    QTest::newRow("update key not there") << QStringList{"@ACCOUNT", "--update-key", "@DIR/none.pub", "@DIR"} << 2
                                          << "文件不存在";
    QTest::newRow("update key no public key") << QStringList{"@ACCOUNT", "--update-key", "@KEYFILE", "@DIR"} << 1
                                              << "不是 Ed25519 公钥";
}

void TstSetup::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, says);
    QTemporaryDir tmp;
    const QString full = tmp.filePath("full");
    QVERIFY(writeFile(full + "/keep.txt", "mine"));
    const QString keyFile = tmp.filePath("key.txt");
    QVERIFY(writeFile(keyFile, " Padded-Key-000000000001 \n"));
    QVERIFY(writeFile(tmp.filePath("pw.txt"), kPassword + "\n"));
    QVERIFY(writeFile(tmp.filePath("short.txt"), "Se-12\n"));
    QVERIFY(writeFile(tmp.filePath("blank.txt"), "      \n"));
    QVERIFY(writeFile(tmp.filePath("padded.txt"), "  Se-12   \n"));
    QVERIFY(writeBytes(tmp.filePath("gbkpw.txt"), QByteArray("\xC3\xDC\xC2\xEB" "abc123\n")));
    QVERIFY(writeBytes(tmp.filePath("gbkkey.txt"), QByteArray("\xC3\xDC\xD4\xBF" "-Secret-Key-000001\n")));
    QVERIFY(writeFile(tmp.filePath("onekey.txt"), "k\n"));
    QVERIFY(writeFile(tmp.filePath("key15.txt"), "Secret-Key-0001\n"));
    QStringList expanded;
    for (const QString &a : args)
        expanded += a == "@ACCOUNT" ? accountArgs("@PWFILE") : QStringList{a};
    args = expanded;
    for (QString &a : args)
        a.replace("@DIR2", tmp.filePath("second")).replace("@DIR", tmp.filePath("inst")).replace("@FULL", full)
            .replace("@KEYFILE", keyFile).replace("@PWFILE", tmp.filePath("pw.txt"))
            .replace("@SHORTPW", tmp.filePath("short.txt")).replace("@BLANKPW", tmp.filePath("blank.txt"))
            .replace("@PADDEDPW", tmp.filePath("padded.txt")).replace("@GBKPW", tmp.filePath("gbkpw.txt"))
            .replace("@GBKKEY", tmp.filePath("gbkkey.txt")).replace("@ONEKEY", tmp.filePath("onekey.txt"))
            .replace("@KEY15", tmp.filePath("key15.txt"));

    const Run r = runSetup(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    // The reason is the program's own Chinese, never the system's English ("No such file or directory").
    static const QRegularExpression english(QStringLiteral("[A-Za-z]+ [a-z]+ [a-z]+"));
    QVERIFY2(!english.match(r.err.section(QLatin1Char('\n'), 0, 0)).hasMatch(), qPrintable(r.err));
    // A secret given is never repeated back.
    for (const char *secret : {"Secret-Key", "Secret-Pw", "Padded-Key", "Secret-Mgr", "Se-12"})
        QVERIFY(!r.err.contains(secret) && !r.out.contains(secret));
    QVERIFY(!QFileInfo::exists(tmp.filePath("inst")));
    QCOMPARE(QDir(full).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"keep.txt"});
}

void TstSetup::ownData_data()
{
    QTest::addColumn<QString>("engine");
    for (const QString &e : TestInstall::engines())
        QTest::newRow(qPrintable(e)) << e;
}

void TstSetup::ownData()
{
    QFETCH(QString, engine);
    QTemporaryDir data;
    QVERIFY(writeOwnData(data.path()));
    TestInstall::Options o;
    o.demo = true;
    o.engine = engine;
    o.dataDir = data.path();
    Clock::setFixed(QDateTime(QDate(2024, 2, 29), QTime(7, 0)));
    TestInstall inst(o);
    Clock::reset();
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    TDMServer &dm = inst.dm();

    const auto u = dm.GetDB("SELECT id, name, pwd, wrDate, fee FROM \"user\"");
    QVERIFY(u && u->rowCount() == 1);
    const DbColumns uCols(*u);
    QCOMPARE(uCols.text(0, "name"), QString("enc('not me')"));  // a literal that only looks like enc() stays
    QCOMPARE(uCols.text(0, "pwd"), dm.cipher().EnCrypt("it's; secret"));
    QCOMPARE(dm.cipher().DeCrypt(uCols.text(0, "pwd")), QString("it's; secret"));
    QCOMPARE(uCols.text(0, "wrDate"), QString("2024-02-29 08:00:00"));
    QCOMPARE(uCols.toDouble(0, "fee"), 12345.67);

    // Keys continue after the demo's explicit ids; a default with a semicolon survived the split.
    QVERIFY(dm.ExecMSSql("INSERT INTO \"user\" (name, pic) VALUES (?, ?)", {"新", QByteArray("\x00\xff\x01", 3)}));
    QVERIFY(dm.ExecMSSql("INSERT INTO shop DEFAULT VALUES"));
    const auto n = dm.GetDB("SELECT id, pic FROM \"user\" WHERE name = ?", {"新"});
    QVERIFY(n && n->rowCount() == 1);
    const DbColumns nCols(*n);
    QCOMPARE(nCols.toInt(0, "id"), 8);
    QCOMPARE(nCols.value(0, "pic").toByteArray(), QByteArray("\x00\xff\x01", 3));
    const auto shop = dm.GetDB("SELECT ID, name FROM shop ORDER BY ID DESC");
    const DbColumns shopCols(*shop);
    QCOMPARE(shopCols.toInt(0, "id"), 4);
    QCOMPARE(shopCols.text(0, "name"), QString("a;b"));
}

void TstSetup::demoInstallation()
{
    QFETCH(QString, engine);
    TestInstall::Options o;
    o.demo = true;
    o.engine = engine;
    TestInstall inst(o);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    TDMServer &dm = inst.dm();

    // A demo account signs in with its enciphered password under the installation key.
    const auto user = dm.GetDB("SELECT id, name, role FROM \"user\" WHERE userid = ? AND pwd = ?",
                               {"13800000002", dm.cipher().EnCrypt("ys123456")});
    QVERIFY(user);
    QCOMPARE(user->rowCount(), 1);
    QCOMPARE(DbColumns(*user).text(0, "role"), QString("中医师"));

    QVERIFY(dm.LoadData());
    QVERIFY(dm.MaxId > 0);
    for (int i = 1; i < dm.MaxId; ++i)
        QVERIFY(dm.DiseaseStuc.at(i - 1).Id < dm.DiseaseStuc.at(i).Id);

    const QString today = Clock::today().toString("yyyy-MM-dd");
    const auto regs = dm.GetDBSqlLite_Self("SELECT COUNT(*) FROM his_reg WHERE wrdate >= ? AND wrdate < ?",
                                           {today + " 00:00:00", Clock::today().addDays(1).toString("yyyy-MM-dd") + " 00:00:00"});
    QVERIFY(regs && regs->toInt(0, 0) > 0);
    QVERIFY2(inst.recorder().log.isEmpty(), qPrintable(inst.recorder().messages().join('|')));
}

// Every table the demo files write is either shipped knowledge or a record of the demo clinic.
void TstSetup::demoTablesClassified()
{
    const QStringList &knowledge = Setup::knowledgeTables();
    const QStringList &records = Setup::demoRecordTables();
    for (const QString &t : knowledge)
        QVERIFY2(!records.contains(t), qPrintable(t));
    const FieldCipher cipher(QString::fromLatin1(TestInstall::Key));
    int tables = 0;
    for (const char *base : {"loc", "tcm", "remote_tcm", "remote_ai_tcm", "remote_img"}) {
        const QString script = testsupport::sourceText(QStringLiteral("data/demo/%1.sql").arg(QLatin1String(base)));
        QString error;
        const auto statements = Setup::demoStatements(script, cipher, &error);
        QVERIFY2(statements, qPrintable(error));
        for (const QString &st : *statements) {
            const QString table = Setup::writtenTable(st);
            QVERIFY2(!table.isEmpty(), qPrintable(st.left(80)));
            QVERIFY2(knowledge.contains(table) != records.contains(table), qPrintable(base + QString(": ") + table));
            ++tables;
        }
    }
    QVERIFY(tables > 1000);
    QCOMPARE(Setup::writtenTable("INSERT INTO \"user\" (id) VALUES (1)"), QString("user"));
    QCOMPARE(Setup::writtenTable("update ChsFormulae SET a = 1"), QString("chsformulae"));
    QCOMPARE(Setup::writtenTable("CREATE TABLE herb (id INTEGER)"), QString());
}

// A real installation holds the knowledge the demo ships, every row of it, and of the demo clinic only
// its own clinic and manager: no patients, visits, fees, appointments, packages, suppliers or stock.
void TstSetup::realInstallationHoldsKnowledge()
{
    QTemporaryDir tmp;
    Setup::Options o;
    o.dir = tmp.filePath("inst");
    o.key = QString::fromLatin1(TestInstall::Key);
    o.durable = false;
    o.account = Setup::FirstAccount{kClinic, kManager, kPhone, kPassword};
    QString error;
    QVERIFY2(Setup::createInstallation(o, &error), qPrintable(error));

    const FieldCipher cipher(o.key);
    int knowledgeRows = 0;
    for (const char *base : {"loc", "tcm", "remote_tcm", "remote_ai_tcm", "remote_img"}) {
        const QString which = QLatin1String(base);
        const testsupport::DemoDb demo(which, cipher);
        QVERIFY2(demo.error().isEmpty(), qPrintable(demo.error()));
        const QString conn = QStringLiteral("real_") + which;
        {
            auto db = Setup::openDatabase(o.dir, which, conn, &error);
            QVERIFY2(db, qPrintable(error));
            const auto count = [&](const QString &table) {
                QSqlQuery q(*db);
                return q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) && q.next() ? q.value(0).toInt() : -1;
            };
            for (const QSqlRecord &t : demo.rows("SELECT name FROM sqlite_master WHERE type = 'table'")) {
                const QString table = t.value(0).toString();
                const QString lower = table.toLower();
                const int demoRows = demo.rows(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).value(0).value(0).toInt();
                if (Setup::knowledgeTables().contains(lower)) {
                    QVERIFY2(count(table) == demoRows, qPrintable(which + ": " + table));
                    knowledgeRows += demoRows;
                } else if (Setup::demoRecordTables().contains(lower)) {
                    // The clinic, its manager and the version installed are the installation's own; nothing
                    // else of the demo clinic.
                    const int own =
                        which == "remote_tcm" && (lower == "shop" || lower == "user" || lower == "version") ? 1 : 0;
                    QVERIFY2(count(table) == own, qPrintable(which + ": " + table + " " + QString::number(count(table))));
                }
            }
            if (which == "tcm") {
                QSqlQuery q(*db);
                QVERIFY(q.exec("SELECT name, stock, price FROM herb WHERE name IN ('黄芪', '甘草') AND classId = 1 ORDER BY name"));
                QStringList herbs;
                while (q.next()) {
                    herbs << q.value(0).toString();
                    QCOMPARE(q.value(1).toDouble(), 0.0);  // nothing received yet
                    QVERIFY(q.value(2).toDouble() > 0);
                }
                QCOMPARE(herbs, (QStringList{"甘草", "黄芪"}));
                QVERIFY(q.exec("SELECT COUNT(*) FROM herb WHERE stock <> 0") && q.next());
                QCOMPARE(q.value(0).toInt(), 0);
                // The demo clinic's special offer is not a new clinic's.
                QVERIFY(q.exec("SELECT COUNT(*) FROM ope WHERE disPrice <> 0 OR disDt1 IS NOT NULL") && q.next());
                QCOMPARE(q.value(0).toInt(), 0);
            }
            if (which == "remote_ai_tcm")
                QVERIFY(count("syn") > 0 && count("pre") > 0);
            db->close();
        }
        QSqlDatabase::removeDatabase(conn);
    }
    QVERIFY(knowledgeRows > 1000);
    // The pictures of the knowledge: tongue references and acupoints.
    for (const char *folder : {"舌脉图片/tongue", "舌脉图片/acu"})
        QVERIFY2(!QDir(QDir(o.dir).filePath(QString::fromUtf8(folder))).entryList(QDir::Files).isEmpty(), folder);
    // The version installed, as the new server offers it.
    QCOMPARE(Settings(o.dir).version(), Setup::kInstalledVersion);
}

void TstSetup::failureLeavesNothing_data()
{
    ownData_data();
}

void TstSetup::failureLeavesNothing()
{
    QFETCH(QString, engine);
    QTemporaryDir data, tmp;
    QVERIFY(writeOwnData(data.path(), true));
    Setup::Options o;
    o.dir = tmp.filePath("inst");
    o.dataDir = data.path();
    o.requireSchema = false;
    const QString prefix = QStringLiteral("vtfail%1_").arg(QCoreApplication::applicationPid());
    if (engine == "postgres") {
        o.pgConnInfo = TestInstall::pgConnInfo();
        o.pgPrefix = prefix;
    }
    QString error;
    QVERIFY(!Setup::createInstallation(o, &error));
    QVERIFY2(error.contains("img") && error.contains("TABLEX"), qPrintable(error));
    QVERIFY(!QFileInfo::exists(o.dir));
    if (engine == "postgres") {
        // The catalogs made before the failure are gone again: a second run can create them.
        o.dataDir.clear();
        o.requireSchema = true;
        QVERIFY2(Setup::createInstallation(o, &error), qPrintable(error));
        QVERIFY(Setup::dropPostgresCatalogs(o.pgConnInfo, prefix, &error));
        QVERIFY(QDir(o.dir).removeRecursively());
    }
}

void TstSetup::keyFromFileOrStdin_data()
{
    QTest::addColumn<bool>("stdinput");
    QTest::newRow("file") << false;
    QTest::newRow("standard input") << true;
}

void TstSetup::keyFromFileOrStdin()
{
    QFETCH(bool, stdinput);
    QTemporaryDir tmp;
    const QString key = QStringLiteral("Given-Key-VORN-2024-zzz");
    const QString keyFile = tmp.filePath("key.txt");
    QVERIFY(writeFile(keyFile, key + "\r\nsecond line\n"));
    const QString dir = tmp.filePath("inst");
    QVERIFY(writeFile(tmp.filePath("pw.txt"), kPassword + "\n"));
    const QStringList account = accountArgs(tmp.filePath("pw.txt"));
    const Run r = stdinput ? runSetup(account + QStringList{"--key-file", "-", "--update-site", "https://u.example/", dir},
                                      key.toUtf8() + "\n")
                           : runSetup(account + QStringList{"--key-file", keyFile, "--update-site", "https://u.example/", dir});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const ServerSettings s = ServerSettings::load(dir + "/数据/server.ini");
    QVERIFY2(s.ok(), qPrintable(s.error()));
    QCOMPARE(s.key, key);
    QCOMPARE(s.updateSite, QString("https://u.example"));
    QVERIFY(!r.out.contains(key) && !r.err.contains(key));
}

void TstSetup::demoSettings()
{
    TestInstall::Options demo;
    demo.demo = true;
    TestInstall inst(demo);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const Settings set(inst.dir());
    QCOMPARE(set.version(), QString("1.0.0"));  // the demo server's current version
    QCOMPARE(set.fdb(), QString("数据/loc.mdb"));
    QCOMPARE(set.furl(), QString("VORN_upt.zip"));
    QCOMPARE(inst.dm().knowledgeSite(), Setup::kDemoKnowledgeSite);
    QCOMPARE(inst.dm().updateSite(), Setup::kDemoUpdateSite);
}

// An installation made by the tool: nothing asked on its first days, the question once the server
// offers a newer version on a later day.
void TstSetup::versionCheckOnInstallation_data()
{
    QTest::addColumn<int>("daysLater");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("asked");
    QTest::newRow("same day, same version") << 0 << "1.0.0" << false;
    QTest::newRow("same day, newer version") << 0 << "1.1.0" << false;
    QTest::newRow("later day, same version") << 1 << "1.0.0" << false;
    QTest::newRow("later day, same version, other case") << 3 << "1.0.0" << false;
    QTest::newRow("later day, newer version") << 1 << "1.1.0" << true;
}

void TstSetup::versionCheckOnInstallation()
{
    QFETCH(int, daysLater);
    QFETCH(QString, server);
    QFETCH(bool, asked);
    const QDateTime installed(QDate(2026, 3, 10), QTime(9, 0));
    Clock::setFixed(installed);
    TestInstall::Options demo;
    demo.demo = true;
    TestInstall inst(demo);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.exec("remote_tcm", "UPDATE version SET version = ? WHERE flag = 1", {server}));
    Clock::setFixed(installed.addDays(daysLater));
    Settings set(inst.dir());
    int questions = 0;
    VersionCheck::Io io;
    io.serverVersion = [] { return VersionCheck::queryServerVersion(); };
    io.ask = [&] {
        ++questions;
        return false;
    };
    const auto result = VersionCheck::run(set, io);
    Clock::reset();
    QCOMPARE(questions, asked ? 1 : 0);
    QCOMPARE(result, asked ? VersionCheck::Result::Declined : VersionCheck::Result::Nothing);
    QVERIFY(inst.recorder().log.isEmpty());
}

// A real installation records the version it installs, and the sign-in offers an update on a later day
// once the server offers a newer version, not before.
void TstSetup::realInstallationIsOfferedUpdates()
{
    QFETCH(QString, engine);
    const QDateTime installed(QDate(2026, 3, 10), QTime(9, 0));
    Clock::setFixed(installed);
    QTemporaryDir tmp;
    Setup::Options o;
    o.dir = tmp.filePath("inst");
    o.key = QString::fromLatin1(TestInstall::Key);
    o.durable = false;
    o.account = Setup::FirstAccount{kClinic, kManager, kPhone, kPassword};
    const QString prefix = QStringLiteral("vtoffer%1_").arg(QCoreApplication::applicationPid());
    if (engine == "postgres") {
        o.pgConnInfo = TestInstall::pgConnInfo();
        o.pgPrefix = prefix;
    }
    QString error;
    QVERIFY2(Setup::createInstallation(o, &error), qPrintable(error));
    Settings set(o.dir);
    QCOMPARE(set.version(), Setup::kInstalledVersion);
    int questions = 0;
    const auto checkOn = [&](int daysLater) {
        Clock::setFixed(installed.addDays(daysLater));
        ScopedRecorder rec;
        TDMServer dm(o.dir);
        TDMServer::setCurrent(&dm);
        VersionCheck::Io io;
        io.serverVersion = [] { return VersionCheck::queryServerVersion(); };
        io.ask = [&] {
            ++questions;
            return false;
        };
        const auto result = VersionCheck::run(set, io);
        TDMServer::setCurrent(nullptr);
        return result;
    };
    QCOMPARE(checkOn(1), VersionCheck::Result::Nothing);
    QCOMPARE(questions, 0);

    QVERIFY(!Setup::offerVersion(o.dir, QStringLiteral("1.1 beta"), &error));
    QVERIFY2(error.contains(QStringLiteral("版本号")), qPrintable(error));
    QVERIFY2(Setup::offerVersion(o.dir, QStringLiteral("1.1.0"), &error), qPrintable(error));
    QCOMPARE(checkOn(2), VersionCheck::Result::Declined);
    QCOMPARE(questions, 1);
    {
        TDMServer dm(o.dir);
        const auto offered = dm.GetDB(QStringLiteral("SELECT version FROM version WHERE flag = 1"), {}, true);
        QVERIFY(offered);
        QCOMPARE(offered->rowCount(), 1);
        QCOMPARE(offered->text(0, 0), QStringLiteral("1.1.0"));
    }
    Clock::reset();
    if (engine == "postgres")
        QVERIFY(Setup::dropPostgresCatalogs(o.pgConnInfo, prefix, &error));
}

void TstSetup::generatedKey()
{
    const QString a = Setup::generateKey();
    const QString b = Setup::generateKey();
    QCOMPARE(a.size(), 23);
    QVERIFY(a != b);
    for (QChar c : a + b)
        QVERIFY(c.unicode() > 0x20 && c.unicode() < 0x7f && !QString("\"'\\;#=[]`").contains(c));
}

void TstSetup::splitSql_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("plain") << "A;B;\n\n" << QStringList{"A", "B"};
    QTest::newRow("quotes") << "INSERT INTO t VALUES ('a;b', \"c;d\", 'it''s;');X" << QStringList{"INSERT INTO t VALUES ('a;b', \"c;d\", 'it''s;')", "X"};
    QTest::newRow("comments") << "-- one; two\nA; /* x; y */ B" << QStringList{"A", "B"};
    QTest::newRow("trigger") << "CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE b SET c = 1; DELETE FROM d; END; X"
                             << QStringList{"CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE b SET c = 1; DELETE FROM d; END", "X"};
}

void TstSetup::splitSql()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(Setup::splitSql(script), statements);
}

void TstSetup::replaceEnc()
{
    const FieldCipher c(TestInstall::Key);
    QString error;
    QCOMPARE(Setup::replaceEnc("VALUES (enc('O''Neil; 张'), ENC ( '' ), 'enc(''x'')', xenc('y'))", c, &error).value(),
             QString("VALUES ('%1', '', 'enc(''x'')', xenc('y'))").arg(c.EnCrypt("O'Neil; 张")));
    QVERIFY(!Setup::replaceEnc("VALUES (enc(name))", c, &error));
    QVERIFY(!Setup::replaceEnc("VALUES (enc('😀'))", c, &error));
    // Days around the installation day.
    Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    QCOMPARE(Setup::demoStatements("VALUES ('{{TODAY}}', '{{TODAY-1}} 08:00', '{{TODAY+31}}', '{{TODAYX}}');", c, &error)
                 .value(),
             QStringList{"VALUES ('2026-03-01', '2026-02-28 08:00', '2026-04-01', '{{TODAYX}}')"});
    Clock::reset();
}

void TstSetup::rewriteForPostgres_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("identities");
    QTest::newRow("types") << "CREATE TABLE IF NOT EXISTS \"user\" (id INTEGER PRIMARY KEY AUTOINCREMENT, d DATETIME, b blob, r REAL, realName TEXT DEFAULT 'REAL BLOB')"
                           << "CREATE TABLE IF NOT EXISTS \"user\" (id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, d timestamp, b bytea, r double precision, realName TEXT DEFAULT 'REAL BLOB')"
                           << "\"user\".id";
    QTest::newRow("not a table") << "INSERT INTO t VALUES ('DATETIME')" << "INSERT INTO t VALUES ('DATETIME')" << "";
    QTest::newRow("index") << "CREATE INDEX ix ON t (a)" << "CREATE INDEX ix ON t (a)" << "";
}

void TstSetup::rewriteForPostgres()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, identities);
    Setup::IdentityList ids;
    QCOMPARE(Setup::rewriteForPostgres(in, &ids), out);
    QStringList got;
    for (const auto &[t, c] : ids)
        got << t + "." + c;
    QCOMPARE(got.join(','), identities);
}

QTEST_GUILESS_MAIN(TstSetup)
#include "tst_setup.moc"
