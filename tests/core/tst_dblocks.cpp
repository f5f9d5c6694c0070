// The workstation keeps its locks on the clinic file: whatever else opens and closes the file (the
// sqlite3 shell, a report tool, a second workstation), a row shown as saved survives a crash. Real
// processes: this program runs itself as the workstation ("--workstation <folder> <role>").
#include "admin/BkdbLogic.h"
#include "common/TestInstall.h"
#include "core/DataWorker.h"
#include "core/Roles.h"
#include "frontdesk/RegAddLogic.h"

#include <QDir>
#include <QProcess>
#include <QTextStream>
#include <QtTest>
#include <csignal>
#include <sqlite3.h>

namespace {

const QString kName = QStringLiteral("乙二");

// The reads of a sign-in: the account catalog, the clinic file, the knowledge file.
bool signInReads(TDMServer &dm)
{
    return dm.GetDB(QStringLiteral("SELECT COUNT(*) FROM \"user\"")) && dm.GetDBSqlLite_Self(QStringLiteral("SELECT COUNT(*) FROM pat"))
           && dm.GetDB_Loc(QStringLiteral("SELECT COUNT(*) FROM aliases"), true);
}

// role "first": signs in with the start-up workers and a backup, says "ready", saves a registration when
// told to ("saved <number>") and waits to be killed. role "second": signs in and ends.
int runWorkstation(const QString &dir, const QString &role)
{
    RecordingInteraction rec;
    Interaction::install(&rec);
    QTextStream out(stdout);
    const auto fail = [&](const QString &what) {
        out << "failed " << what << ' ' << rec.messages().join(QLatin1Char('|')) << Qt::endl;
        return 2;
    };
    TDMServer dm(dir);
    TDMServer::setCurrent(&dm);
    if (!signInReads(dm))
        return fail(QStringLiteral("sign-in"));
    if (role == QLatin1String("second"))
        return 0;
    // The start-up workers: data modules of their own on worker threads, next to the open ones.
    QObject context;
    QList<QFuture<std::optional<bool>>> jobs;
    for (int i = 0; i < 2; ++i)
        jobs << DataWorker::run<bool>(&context, dir, signInReads, [](std::optional<bool>) {});
    for (auto &job : jobs) {
        job.waitForFinished();
        if (!job.result().value_or(false))
            return fail(QStringLiteral("worker"));
    }
    const QString backups = QDir(dir).filePath(QStringLiteral("备份"));
    QDir().mkpath(backups);
    if (BkdbLogic::backup(dm, backups, Roles::kManager, QStringLiteral("管理员")) != BkdbLogic::kMsgDone)
        return fail(QStringLiteral("backup"));
    out << "ready" << Qt::endl;

    QTextStream in(stdin);
    in.readLine();
    RegAdd::PatientData p;
    const QString refused = RegAdd::checkPatient({kName, false, QStringLiteral("30"), QStringLiteral("13800138000"),
                                                       QStringLiteral("城南路1号")},
                                                      dm.cipher(), &p);
    if (!refused.isEmpty())
        return fail(refused);
    const RegAdd::Result r = RegAdd::addCustomer(dm, {QStringLiteral("1"), QStringLiteral("1")}, p,
                                                 VisitKind::Consultation, QStringLiteral("初诊"), 0);
    if (!r.ok)
        return fail(r.message);
    out << "saved " << r.outpatNum << Qt::endl;
    in.readLine();
    return 0;
}

// The next line the process writes, empty when none came in time or it ended.
QString nextLine(QProcess &p)
{
    while (!p.canReadLine()) {
        if (!p.waitForReadyRead(30000))
            return QString();
    }
    return QString::fromUtf8(p.readLine()).trimmed();
}

QStringList workstationArgs(const QString &dir, const QString &role)
{
    return {QStringLiteral("--workstation"), dir, role};
}

} // namespace

class TstDbLocks : public QObject {
    Q_OBJECT

private slots:
    void savedRowSurvivesCrash_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("plain SQLite opens and closes the file") << "sqlite";
        QTest::newRow("second workstation signs in and ends") << "workstation";
    }

    void savedRowSurvivesCrash()
    {
        QFETCH(QString, other);
        TestInstall::Options o;
        o.startServer = false;
        TestInstall inst(o);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        const QString program = QCoreApplication::applicationFilePath();

        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(program, workstationArgs(inst.dir(), QStringLiteral("first")));
        QVERIFY(first.waitForStarted());
        QCOMPARE(nextLine(first), QStringLiteral("ready"));

        if (other == QLatin1String("sqlite")) {
            // As the sqlite3 shell does: open, read, close. The last user to close takes the log away.
            sqlite3 *h = nullptr;
            const QByteArray path = QFile::encodeName(inst.dataDir() + QStringLiteral("/tcm.mdb"));
            QCOMPARE(sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_exec(h, "SELECT COUNT(*) FROM pat", nullptr, nullptr, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_close(h), SQLITE_OK);
        } else {
            QProcess second;
            second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            second.start(program, workstationArgs(inst.dir(), QStringLiteral("second")));
            QVERIFY(second.waitForFinished(60000));
            QCOMPARE(second.exitCode(), 0);
        }

        first.write("save\n");
        const QString saved = nextLine(first);
        QVERIFY2(saved.startsWith(QLatin1String("saved ")), qPrintable(saved));
        const QString number = saved.mid(6);
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(30000));

        QCOMPARE(inst.count(QStringLiteral("SELECT COUNT(*) FROM his_reg WHERE outpatNum = ?"), {number}), 1);
        QCOMPARE(inst.count(QStringLiteral("SELECT COUNT(*) FROM pat WHERE name = ?"), {kName}), 1);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--workstation") == 0) {
        QCoreApplication app(argc, argv);
        return runWorkstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TstDbLocks t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dblocks.moc"
