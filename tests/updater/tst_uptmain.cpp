// The updater's window from show to restart, against a server on 127.0.0.1 and an installation in a
// temporary folder: refusals, a good install that closes the window once the new workstation started,
// and every failure leaving the old installation as it was.
#include "UptTestSupport.h"

#include "updater/UptMain.h"
#include "updater/UptProcess.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace upttest;
using Kind = HttpServer::Kind;

namespace {

// The digest and signature paths are the package path plus a suffix, the same suffixes the tests
// look for beside inst->package(). goodPackageInstalls compares the server's request log with
// these strings, so a changed path has to change here and in the settings the installation is
// given.
const QString kPackagePath = QStringLiteral("/upt/VORN_upt.zip");
const QString kDigestPath = QStringLiteral("/upt/VORN_upt.zip.sha256");
const QString kSignaturePath = QStringLiteral("/upt/VORN_upt.zip.sig");

// Builds the archive in a temporary folder that is deleted on return, so only the bytes survive.
// An archive that could not be written comes back as an empty array, which failureInstallsNothing
// checks for before it publishes anything.
QByteArray zipBytes(const QList<Entry> &entries)
{
    QTemporaryDir tmp;
    const QString p = tmp.filePath("p.zip");
    return writeZip(p, entries) ? readAll(p) : QByteArray();
}

// A copy of sleep under the workstation's file name, so the process list shows it as the workstation.
bool startFakeWorkstation(QProcess &p, const QString &program, const QString &seconds)
{
    // QFile::copy refuses to overwrite, so a program file already there has to go first. In a
    // folder without one the removal fails, and that result is deliberately not looked at.
    QFile::remove(program);
    if (!QFile::copy(QStringLiteral("/bin/sleep"), program))
        return false;
    // The number of seconds is how long the process lives unless it is killed: "30" outlasts the
    // tests that kill it themselves, "1" ends while the window is still waiting.
    p.start(program, {seconds});
    return p.waitForStarted();
}

}

// Each test gets its own installation and server from init(), publishes what the site should
// serve, takes a snapshot of the installation, opens the window and clicks. It then waits on
// messages, which is how the asynchronous work reports its end, and compares a second snapshot
// with the first. Snapshots map a path starting with "安装/" to the SHA-256 of the file, so a test
// removes the entries it expects to differ and requires the rest to be equal.
class TestUptMain : public QObject {
    Q_OBJECT

    std::unique_ptr<Install> inst;
    std::unique_ptr<HttpServer> server;
    // The texts the window reports, in order, collected through the showMessage hook instead of
    // modal boxes that would block the test. Most checks compare the whole list, so an extra or
    // repeated message fails them too.
    QStringList messages;

    // Returns a visible window whose check for a running workstation has finished, so callers can
    // look at messages and the buttons at once. The hook and the short grace time are set before
    // show(), because the check that follows showing already uses both.
    std::unique_ptr<TForm1> openForm()
    {
        auto f = std::make_unique<TForm1>(inst->dir());
        f->showMessage = [this](const QString &text) { messages << text; };
        f->logic().setGraceMs(200);
        f->show();
        // One pass of the event loop lets a check queued by show() begin. Without it the condition
        // below could be true before the check had started, and the wait would end too early.
        QCoreApplication::processEvents();
        // QVERIFY cannot be used here, since it returns without a value. qFail only records the
        // failure, so the caller still receives a window and goes on.
        if (!QTest::qWaitFor([&] { return !f->logic().showChecking(); }, 5000))
            QTest::qFail("the version check is still showing", __FILE__, __LINE__);
        return f;
    }

    // The package, its digest (null: its own) and a signature of that digest (null: the publisher's;
    // empty: none on the site).
    void publish(const QByteArray &package, Kind kind = Kind::Full, qint64 announced = -1, const QString &digest = QString(),
                 const QByteArray &signature = QByteArray())
    {
        // Null and empty mean different things in these parameters: QString() or QByteArray() asks
        // for the default, while QByteArray("") is empty but not null and leaves the signature
        // route out.
        const QString d = digest.isNull() ? sha256(package) : digest;
        // The digest is followed by two spaces and the file name, as sha256sum prints it. The
        // tests with a slow download serve the bare digest instead, so both forms have to be
        // understood.
        server->route(kDigestPath, {Kind::Full, d.toLatin1() + "  VORN_upt.zip\n"});
        // The default signature covers the digest being served, not the package's real one. In the
        // "digest mismatch" row the signature therefore holds, and only the comparison with the
        // downloaded bytes can fail.
        if (signature.isNull())
            server->route(kSignaturePath, {Kind::Full, signatureFile(d)});
        else if (!signature.isEmpty())
            server->route(kSignaturePath, {Kind::Full, signature});
        server->route(kPackagePath, {kind, package, announced});
    }

    QString today() const { return QDate::currentDate().toString("yyyyMMdd"); }

private slots:
    void initTestCase()
    {
        // Runs once before the tests and before a window exists, so the sizes in layout() and the
        // widths of the message boxes are measured with this look applied.
        Upt::installAppLook(*qApp);
    }

    void init()
    {
        inst = std::make_unique<Install>();
        server = std::make_unique<HttpServer>();
        QVERIFY(server->listen());
        // The default settings point at this test's server. Tests that need other settings call
        // settings() again before openForm().
        inst->settings(server->site());
        messages.clear();
    }

    void cleanup()
    {
        // Runs after a failed test as well. The window is a local of the test function and is
        // already destroyed here, so it does not outlive its server or its folder.
        server.reset();
        inst.reset();
    }

    void layout()
    {
        // With usable settings and no workstation running, opening the window reports nothing,
        // keeps "更新" hidden and leaves the timer for the installation step stopped.
        auto f = openForm();
        QCOMPARE(f->windowTitle(), QStringLiteral("岚禾中医馆系统UptVORN"));
        QCOMPARE(f->size(), QSize(484, 231));
        QCOMPARE(f->lbl1->text(), QStringLiteral("升级过程中不能关闭UptVORN(可能出现卡顿状态)"));
        QCOMPARE(f->btn1->text(), QStringLiteral("获取新版本"));
        QCOMPARE(f->btnUpt->text(), QStringLiteral("更新"));
        QCOMPARE(f->pb->geometry(), QRect(56, 69, 346, 25));
        QVERIFY(f->btnUpt->isHidden());
        QVERIFY(!f->tmr1->isActive());
        QCOMPARE(f->tmr1->interval(), 100);
        QVERIFY(messages.isEmpty());
    }

    // Every message box of the updater keeps its title whole: the shortest text still leaves the title
    // room in a bold title font beside the bar's buttons.
    void messageBoxKeepsItsTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("done") << Upt::kMsgDone;
        QTest::newRow("close") << Upt::kMsgClose;
        QTest::newRow("config") << Upt::kMsgConfig;
    }
    void messageBoxKeepsItsTitle()
    {
        QFETCH(QString, text);
        auto f = openForm();
        const auto box = Upt::messageBox(QMessageBox::Warning, text, f.get());
        box->show();
        // The box takes its final size only when it is shown and its events are handled, so the
        // width must not be read earlier.
        QCoreApplication::processEvents();
        QCOMPARE(box->windowTitle(), TForm1::kCaption);
        QCOMPARE(box->text(), text);
        // The title is drawn by the window system, whose font the box does not tell. The box's own
        // font in bold stands in for it, and kTitleBarButtons adds the room the buttons take.
        QFont bold = box->font();
        bold.setBold(true);
        QVERIFY2(box->width() >= QFontMetrics(bold).horizontalAdvance(TForm1::kCaption) + Upt::kTitleBarButtons,
                 qPrintable(QString::number(box->width())));
        box->hide();
    }

    void configErrorFetchesNothing_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("furl");
        QTest::addColumn<QString>("fExe");
        QTest::addColumn<bool>("key");
        // "site" is a placeholder that the test replaces with the server's address. The data
        // function runs before init(), when there is no server to ask yet. For fExe, QString()
        // keeps the installation's own program name while "" writes an empty one.
        QTest::newRow("no package name") << "site" << "" << QString() << true;
        QTest::newRow("no update site") << "" << "VORN_upt.zip" << QString() << true;
        QTest::newRow("no program name") << "site" << "VORN_upt.zip" << "" << true;
        QTest::newRow("no publisher's key") << "site" << "VORN_upt.zip" << QString() << false;
    }

    void configErrorFetchesNothing()
    {
        QFETCH(QString, site);
        QFETCH(QString, furl);
        QFETCH(QString, fExe);
        QFETCH(bool, key);
        inst->settings(site == "site" ? server->site() : site, furl, QStringLiteral("数据/loc.mdb"), fExe);
        if (!key)
            QVERIFY(QFile::remove(inst->publicKey()));
        // A good package is on offer, so a fetch that should not happen would really reach the
        // server and show up in its request log.
        publish(zipBytes(goodEntries()));
        const auto before = inst->snapshot();
        auto f = openForm();
        // The error is reported once on opening and once more for the click, so the message list
        // grows by one each time.
        QCOMPARE(messages, QStringList{"配置文件错误，不能更新"});
        testsupportClick(f->btn1);
        QCOMPARE(messages, (QStringList{"配置文件错误，不能更新", "配置文件错误，不能更新"}));
        // A request would be sent from the event loop, so the log is read only after the loop has
        // run for a while. An immediate look would pass even if a fetch had been started.
        QTest::qWait(50);
        QVERIFY(server->requests.isEmpty());
        QVERIFY(f->btnUpt->isHidden());
        QCOMPARE(inst->snapshot(), before);
    }

    void runningWorkstationIsRefused()
    {
        publish(zipBytes(goodEntries()));
        QProcess ws;
        QVERIFY(startFakeWorkstation(ws, inst->program(), "30"));
        QVERIFY(Upt::ProgramRunning(inst->program()));
        // The process is matched by the file it runs: another spelling of the same path still
        // matches, while a longer path and the bare name without its folder do not.
        QVERIFY(Upt::ProgramRunning(inst->dir() + "/./" + inst->fExe));
        QVERIFY(!Upt::ProgramRunning(inst->program() + "x"));
        QVERIFY(!Upt::ProgramRunning(inst->fExe));
        // Taken after the copy of sleep has replaced the program file, so the later comparison
        // sees only what the updater does.
        const auto before = inst->snapshot();

        auto f = openForm();
        QCOMPARE(messages, QStringList{"请先关闭" + inst->fExe});
        // A running workstation makes "更新" visible, which layout() shows to be hidden otherwise.
        // The next clicks need it on screen.
        QVERIFY(f->btnUpt->isVisible());
        QVERIFY(f->grab().save(QStringLiteral("uptvorn_running.png")));
        testsupportClick(f->btn1);
        QCOMPARE(messages.last(), "请先关闭" + inst->fExe);  // exTit: the same name, no extension on Linux
        QCOMPARE(messages.size(), 2);
        // "更新" does not replace the files of a running workstation either.
        testsupportClick(f->btnUpt);
        // The refusal after "更新" arrives from a later step and has to be waited for, unlike the
        // one after the first button, which is there when the click returns.
        QTRY_COMPARE(messages.size(), 3);
        QTest::qWait(50);
        QVERIFY(server->requests.isEmpty());
        QCOMPARE(inst->snapshot(), before);
        ws.kill();
        ws.waitForFinished();
    }

    // A workstation of the same name from another folder (another installation, another user's copy) is
    // none of this installation's business.
    void otherInstallationsWorkstationIsIgnored()
    {
        publish(zipBytes(goodEntries()));
        QTemporaryDir other;
        QProcess ws;
        QVERIFY(startFakeWorkstation(ws, other.filePath(inst->fExe), "30"));
        // The first check proves that the foreign process is visible in the process list at all;
        // only then does the second one mean that it was told apart by its folder.
        QVERIFY(Upt::ProgramRunning(other.filePath(inst->fExe)));
        QVERIFY(!Upt::ProgramRunning(inst->program()));
        auto f = openForm();
        QVERIFY(messages.isEmpty());
        QVERIFY(f->btnUpt->isHidden());
        ws.kill();
        ws.waitForFinished();
    }

    void workstationEndingAfterTheStartIsWaitedFor()
    {
        QProcess ws;
        QVERIFY(startFakeWorkstation(ws, inst->program(), "1"));
        // openForm() is not used because it would return only after the check, with a grace time
        // of 200 ms. Here the process sleeps for 1 second and the grace time is 5000 ms, so the
        // workstation ends within it and no message may appear.
        auto f = std::make_unique<TForm1>(inst->dir());
        f->showMessage = [this](const QString &text) { messages << text; };
        f->logic().setGraceMs(5000);
        f->show();
        // Seeing the check in progress first proves that the window really waited. Without this
        // line a window that skipped the check would pass as well.
        QTRY_VERIFY(f->logic().showChecking());
        QTRY_VERIFY_WITH_TIMEOUT(!f->logic().showChecking(), 6000);
        QVERIFY(messages.isEmpty());
        QVERIFY(f->btnUpt->isHidden());
        ws.waitForFinished();
    }

    // Any process with files of the data folder open stops the update and is named, whatever program
    // it runs: a workstation started from a program file outside the installation (VORN_HOME pointing
    // here), a database tool. The knowledge file is never replaced under it.
    void dataFilesHeld_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("outside"); // the workstation's file name from another folder, else sleep
        QTest::newRow("knowledge file, workstation outside") << "数据/loc.mdb" << true;
        QTest::newRow("knowledge file, a tool") << "数据/loc.mdb" << false;
        QTest::newRow("clinic file's journal") << "数据/tcm.mdb-wal" << true;
    }

    void dataFilesHeld()
    {
        QFETCH(QString, file);
        QFETCH(bool, outside);
        publish(zipBytes(goodEntries()));
        const QString path = inst->dir() + "/" + file;
        // The shell below opens the file for reading and would fail on a missing one, so a row's
        // file that the installation lacks is created first.
        if (!QFile::exists(path))
            QVERIFY(writeFile(path, "journal"));
        QTemporaryDir other;
        const QString program = outside ? other.filePath(inst->fExe) : QStringLiteral("/bin/sleep");
        if (outside)
            QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
        QProcess holder;
        // After -c the shell takes the path as $0 and the program as $1. The first exec opens the
        // file as descriptor 3, the second replaces the shell by the program, which inherits the
        // descriptor. The process id stays the same, so holder.processId() is the one the message
        // must name.
        holder.start("/bin/sh", {"-c", "exec 3<\"$0\"; exec \"$1\" 30", path, program});
        QVERIFY(holder.waitForStarted());
        // Both conditions are needed: between the two execs the file is already open but the
        // process is still the shell, and the message would name sh instead of the program.
        QTRY_VERIFY(Upt::FileInUse(path) && Upt::ProgramRunning(program));
        // Rules out the other reason for a refusal: the installation's own program is not running,
        // so only the open data file can stop the update.
        QVERIFY(!Upt::ProgramRunning(inst->program()));
        // The expected text names the holder by file name, process id and the held file relative
        // to the installation, for example "sleep（进程 4711：数据/loc.mdb）".
        const QString says = Upt::kMsgCloseHolders.arg(
            QStringLiteral("%1（进程 %2：%3）").arg(QFileInfo(program).fileName()).arg(holder.processId()).arg(file));
        const auto before = inst->snapshot();

        auto f = openForm();
        QCOMPARE(messages, QStringList{says});
        testsupportClick(f->btn1);
        QCOMPARE(messages, (QStringList{says, says}));
        // The installation step refuses as well, a package at hand or not.
        QVERIFY(!f->logic().install());
        QCOMPARE(messages.last(), says);
        QTest::qWait(50);
        QVERIFY(server->requests.isEmpty());
        QCOMPARE(inst->snapshot(), before);
        holder.kill();
        holder.waitForFinished();
        // The file counts as in use only while a process has it open; nothing has to be reset
        // after the holder ends.
        QVERIFY(!Upt::FileInUse(path));
    }

    // A program that opens the knowledge file while the package downloads: the installation step
    // after the download stops, and nothing is replaced.
    void dataFileHeldWhileDownloading()
    {
        const QByteArray package = zipBytes(goodEntries() + QList<Entry>{{"大文件.bin", QByteArray(40000, 'z'), true}});
        // The routes are set by hand because publish() has no parameter for the point where a slow
        // answer pauses. The server sends half of the package and holds the rest until release().
        server->route(kDigestPath, {Kind::Full, sha256(package).toLatin1()});
        server->route(kSignaturePath, {Kind::Full, signatureFile(sha256(package))});
        server->route(kPackagePath, {Kind::Slow, package, -1, package.size() / 2});
        auto f = openForm();
        testsupportClick(f->btn1);
        QTRY_VERIFY_WITH_TIMEOUT(f->pb->value() >= package.size() / 2, 10000);
        // The holder starts only now, with half of the package received, so the checks at opening
        // and at the click have already passed. Only the check before the installation step can
        // still catch it.
        QProcess holder;
        holder.start("/bin/sh", {"-c", "exec 3<\"$0\"; exec sleep 30", inst->knowledge()});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY(Upt::FileInUse(inst->knowledge()));
        const QByteArray knowledge = readAll(inst->knowledge()), programBytes = readAll(inst->program());
        server->release();
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 20000);
        // Filling the placeholder with an empty string leaves the fixed beginning of the message.
        // This works as long as the placeholder is the last part of the text.
        QVERIFY2(messages.first().startsWith(Upt::kMsgCloseHolders.arg(QString())), qPrintable(messages.first()));
        QVERIFY(messages.first().contains(QStringLiteral("数据/loc.mdb")));
        QCOMPARE(readAll(inst->knowledge()), knowledge);
        QCOMPARE(readAll(inst->program()), programBytes);
        QVERIFY(!QFile::exists(inst->dir() + "/started.txt"));
        QVERIFY(f->isVisible());
        holder.kill();
        holder.waitForFinished();
    }

    void goodPackageInstalls()
    {
        const QByteArray package = zipBytes(goodEntries());
        publish(package);
        // Journal files of the old knowledge file must not meet the new one.
        writeFile(inst->dir() + "/数据/loc.mdb-wal", "old wal");
        writeFile(inst->dir() + "/数据/loc.mdb-shm", "old shm");
        auto before = inst->snapshot();
        // The day is read before and after the installation and either one is accepted, so a run
        // across midnight does not fail.
        const QString dayBefore = today();

        auto f = openForm();
        QVERIFY(messages.isEmpty());
        testsupportClick(f->btn1);
        QTRY_COMPARE_WITH_TIMEOUT(messages, QStringList{"软件更新完成！"}, 20000);
        // The exact order matters: digest and signature are fetched before the package, and
        // nothing is requested twice.
        QCOMPARE(server->requests, (QStringList{kDigestPath, kSignaturePath, kPackagePath}));

        QCOMPARE(readAll(inst->program()), newProgram());
        QVERIFY(QFileInfo(inst->program()).isExecutable());
        QCOMPARE(readAll(inst->knowledge()), newKnowledge());
        QVERIFY(!QFile::exists(inst->dir() + "/数据/loc.mdb-wal"));
        QVERIFY(!QFile::exists(inst->dir() + "/数据/loc.mdb-shm"));
        const Upt::IniText set(inst->setIni());
        QCOMPARE(set.readString("Version", "upted"), QStringLiteral("1"));
        QVERIFY(QStringList({dayBefore, today()}).contains(set.readString("Version", "date")));
        QCOMPARE(set.readString("Version", "version"), kOffered);
        QCOMPARE(set.readString("Version", "installed"), kOffered);
        QCOMPARE(set.readString("SET", "MDTAG"), QStringLiteral("0"));
        QCOMPARE(set.readString("LOGIN", "USER"), QStringLiteral("13800000001"));
        QCOMPARE(set.readString("SET", "AUTOAI"), QStringLiteral("1"));
        // The new workstation was started and the window closed; the package is gone.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(inst->dir() + "/started.txt"), 10000);
        QVERIFY(!f->isVisible());
        QVERIFY(!QFile::exists(inst->package()));
        QVERIFY(!QFile::exists(inst->package() + ".sha256"));
        QVERIFY(!QFile::exists(inst->package() + ".sig"));
        QCOMPARE(f->pb->value(), f->pb->maximum());

        // Everything else, the clinic file first, is as it was; nothing unpacked stays behind.
        QVERIFY(!QFileInfo::exists(inst->dir() + "/upt"));
        // The comparison works by elimination: expected differences are taken out of both maps,
        // then the remainders must be equal. The journal files exist only before, started.txt only
        // afterwards, and a stray or missing file fails the last line.
        auto after = inst->snapshot();
        const QString i = QStringLiteral("安装/");
        QCOMPARE(after.take(i + "数据/tcm.mdb"), before.take(i + "数据/tcm.mdb"));
        for (const QString &changed : {i + inst->fExe, i + "数据/loc.mdb", i + "数据/set.ini"})
            QVERIFY(after.take(changed) != before.take(changed));
        before.remove(i + "数据/loc.mdb-wal");
        before.remove(i + "数据/loc.mdb-shm");
        QVERIFY(after.remove(i + "started.txt"));
        QCOMPARE(after, before);
    }

    void failureInstallsNothing_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<QString>("digest");   // null: the package's own
        QTest::addColumn<QByteArray>("signature"); // null: the publisher's of that digest; empty: none
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("keepsPackage");
        const QByteArray good = zipBytes(goodEntries());
        const auto with = [](const Entry &e) { return zipBytes(goodEntries() + QList<Entry>{e}); };
        // Both stay null on purpose, so that publish() fills in the package's own digest and the
        // publisher's signature.
        const QString own;
        const QByteArray signedByPublisher;
        // The body is cut to 600 bytes while the server announces 1000, which gives the message
        // its two numbers. The padding guarantees 600 bytes even if the archive itself is shorter.
        QTest::newRow("interrupted download") << (good + QByteArray(1000, 'z')).left(600) << int(Kind::ShortClose) << qint64(1000)
                                              << own << signedByPublisher << Upt::kMsgShort.arg(600).arg(1000) << false;
        QTest::newRow("404") << good << int(Kind::NotFound) << qint64(-1) << own << signedByPublisher
                             << Upt::kMsgHttpStatus.arg(404).arg("Not Found") << false;
        QTest::newRow("no length") << good << int(Kind::NoLength) << qint64(-1) << own << signedByPublisher << Upt::kMsgNoLength
                                   << false;
        QTest::newRow("chunked") << good << int(Kind::Chunked) << qint64(-1) << own << signedByPublisher << Upt::kMsgNoLength
                                 << false;
        QTest::newRow("digest mismatch") << good << int(Kind::Full) << qint64(-1) << sha256("another package")
                                         << signedByPublisher << Upt::kMsgDigest << false;
        QTest::newRow("signed with another key") << good << int(Kind::Full) << qint64(-1) << own
                                                 << signatureFile(sha256(good), stranger()) << Upt::kMsgSignature << false;
        QTest::newRow("signature stripped") << good << int(Kind::Full) << qint64(-1) << own << QByteArray("")
                                            << Upt::kMsgNoSignature << false;
        // The digest file matches the changed package, but the signature was made for the digest
        // of the good one. The refusal must come from the signature, and the package is not kept.
        QTest::newRow("changed after signing") << with({"evil.sh", "x"}) << int(Kind::Full) << qint64(-1) << own
                                               << signatureFile(sha256(good)) << Upt::kMsgSignature << false;
        // Digest and signature are right in this row and the ones after it, so the download is
        // accepted and kept, and the refusal has to come from looking into the archive.
        QTest::newRow("../ entry") << with({"../../evil.sh", "x"}) << int(Kind::Full) << qint64(-1) << own << signedByPublisher
                                   << Upt::kMsgUnsafe.arg("../../evil.sh") << true;
        QTest::newRow("backslash ..") << with({"..\\..\\evil.sh", "x"}) << int(Kind::Full) << qint64(-1) << own
                                      << signedByPublisher << Upt::kMsgUnsafe.arg("..\\..\\evil.sh") << true;
        // The process id keeps a file left by another run from being taken for this one's. The
        // test builds the same name again to check that the file was not created.
        const QString abs = QDir::temp().filePath(QStringLiteral("uptvorn-evil-%1.sh").arg(QCoreApplication::applicationPid()));
        QTest::newRow("absolute") << with({abs, "x"}) << int(Kind::Full) << qint64(-1) << own << signedByPublisher
                                  << Upt::kMsgUnsafe.arg(abs) << true;
        // Picks entries by position and so leaves out the knowledge file; a new order in
        // goodEntries() changes what this row tests.
        QTest::newRow("no loc.mdb") << zipBytes({goodEntries()[0], goodEntries()[3]}) << int(Kind::Full) << qint64(-1)
                                    << own << signedByPublisher << Upt::kMsgMissingEntry.arg("数据/loc.mdb") << true;
        QTemporaryDir tmp;
        // The digest is taken from the already damaged bytes, so the download passes and the
        // damage shows only when the entry is unpacked.
        QTest::newRow("corrupt entry, matching digest") << corruptPackage(tmp.filePath("c.zip")) << int(Kind::Full)
                                                        << qint64(-1) << own << signedByPublisher
                                                        << Upt::kMsgCorrupt.arg("数据/loc.mdb") << true;
    }

    void failureInstallsNothing()
    {
        QFETCH(QByteArray, package);
        QFETCH(int, kind);
        QFETCH(qint64, announced);
        QFETCH(QString, digest);
        QFETCH(QByteArray, signature);
        QFETCH(QString, message);
        QFETCH(bool, keepsPackage);
        QVERIFY(!package.isEmpty());
        publish(package, Kind(kind), announced, digest, signature);
        auto before = inst->snapshot();

        auto f = openForm();
        testsupportClick(f->btn1);
        QTRY_COMPARE_WITH_TIMEOUT(messages, QStringList{message}, 20000);
        // An installation step that wrongly followed the failure would run from the 100 ms timer.
        // Waiting 300 ms and comparing again catches a late second message.
        QTest::qWait(300);  // the installation step would have run by now
        QCOMPARE(messages, QStringList{message});
        QVERIFY(!f->tmr1->isActive());
        QVERIFY(f->btn1->isEnabled());
        QVERIFY(f->isVisible());

        // Old program, knowledge file, clinic file and settings as they were; nothing beside the
        // installation; only a complete, intact and signed package (with its digest and signature) is
        // kept for another try.
        auto after = inst->snapshot();
        if (keepsPackage) {
            // The snapshot value is the file's SHA-256, so this also proves that the package was
            // kept complete.
            QCOMPARE(after.take("安装/VORN_upt.zip"), sha256(package));
            QVERIFY(after.remove("安装/VORN_upt.zip.sha256"));
            QVERIFY(after.remove("安装/VORN_upt.zip.sig"));
        } else {
            QCOMPARE(f->pb->value(), 0);  // a failed download leaves no busy bar behind
            QCOMPARE(f->pb->maximum(), 100);
        }
        QCOMPARE(after, before);
        QVERIFY(QFileInfo(inst->program()).isExecutable());
        QVERIFY(!QFileInfo::exists(inst->dir() + "/upt"));
        QVERIFY(!QFileInfo::exists(QDir::temp().filePath(QStringLiteral("uptvorn-evil-%1.sh").arg(QCoreApplication::applicationPid()))));
        QVERIFY(!QFile::exists(inst->dir() + "/started.txt"));
    }

    // The site serves a package the publisher really signed: only the version the user accepted, and
    // none older than the installed one, is installed, and set.ini records the version the package
    // carries. Anything else leaves the installation byte for byte as it was.
    void signedVersionFromTheSite_data()
    {
        QTest::addColumn<QString>("packaged");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("message");
        // The packaged version equals the installed one here, so the refusal can come only from
        // its difference to the offered version.
        QTest::newRow("older build than offered") << "1.0.0" << "1.2.0" << "1.0.0"
                                                  << Upt::kMsgOtherVersion.arg("1.0.0", "1.2.0");
        QTest::newRow("another build than offered") << "1.3.0" << "1.2.0" << "1.0.0"
                                                    << Upt::kMsgOtherVersion.arg("1.3.0", "1.2.0");
        // Package and offer agree, so the first comparison passes and the second refuses: 1.0.0 is
        // older than the installed 1.2.0.
        QTest::newRow("offered, older than installed") << "1.0.0" << "1.0.0" << "1.2.0"
                                                       << Upt::kMsgOlderVersion.arg("1.0.0", "1.2.0");
        QTest::newRow("package without version") << "" << "1.2.0" << "1.0.0" << Upt::kMsgNoVersion;
        QTest::newRow("equal to the installed one") << "1.2.0" << "1.2.0" << "1.2.0" << QString();
        // The comparison with the offer ignores case, but set.ini must afterwards hold the
        // package's own spelling, "1.3-rc1".
        QTest::newRow("offered in other case") << "1.3-rc1" << "1.3-RC1" << "1.2.0" << QString();
        // Without a recorded installed version there is nothing to be older than, so the package
        // is accepted.
        QTest::newRow("installed not recorded") << "1.2.0" << "1.2.0" << "" << QString();
    }

    void signedVersionFromTheSite()
    {
        QFETCH(QString, packaged);
        QFETCH(QString, offered);
        QFETCH(QString, installed);
        QFETCH(QString, message);
        inst->settings(server->site(), QStringLiteral("VORN_upt.zip"), QStringLiteral("数据/loc.mdb"), QString(), offered,
                       installed);
        QList<Entry> entries = goodEntries(packaged);
        // The version is the last entry of goodEntries(). An empty packaged version removes the
        // entry itself instead of leaving one with no text.
        if (packaged.isEmpty())
            entries.removeLast();
        const QByteArray package = zipBytes(entries);
        publish(package);
        const QByteArray setBefore = readAll(inst->setIni());
        auto before = inst->snapshot();

        auto f = openForm();
        testsupportClick(f->btn1);
        QTRY_COMPARE_WITH_TIMEOUT(messages, QStringList{message.isEmpty() ? Upt::kMsgDone : message}, 20000);
        const Upt::IniText set(inst->setIni());
        // An empty message column stands for a successful installation. That branch returns early,
        // because the checks below expect the package to be kept and the window to stay open.
        if (message.isEmpty()) {
            QCOMPARE(readAll(inst->program()), newProgram());
            QCOMPARE(set.readString("Version", "version"), packaged);
            QCOMPARE(set.readString("Version", "installed"), packaged);
            QCOMPARE(set.readString("Version", "upted"), QStringLiteral("1"));
            QTRY_VERIFY(QFile::exists(inst->dir() + "/started.txt"));
            return;
        }
        // Only the signed package, kept as downloaded with its digest and signature, lies beside.
        QTest::qWait(100);
        QCOMPARE(messages, QStringList{message});
        auto after = inst->snapshot();
        QCOMPARE(after.take("安装/VORN_upt.zip"), sha256(package));
        QVERIFY(after.remove("安装/VORN_upt.zip.sha256"));
        QVERIFY(after.remove("安装/VORN_upt.zip.sig"));
        QCOMPARE(after, before);
        QCOMPARE(readAll(inst->setIni()), setBefore);
        QVERIFY(!QFileInfo::exists(inst->dir() + "/upt"));
        QVERIFY(!QFile::exists(inst->dir() + "/started.txt"));
        QVERIFY(f->isVisible());
        // "更新" on the package at hand refuses it again.
        f->btnUptClick();
        QTRY_COMPARE(messages, (QStringList{message, message}));
        QCOMPARE(readAll(inst->setIni()), setBefore);
    }

    void failedReplacementRestoresTheOldFiles()
    {
        publish(zipBytes(goodEntries()));
        // Something in the way of moving the old knowledge file aside.
        writeFile(inst->dir() + "/数据/loc.mdb.upt-old/keep", "in the way");
        const auto before = inst->snapshot();
        auto f = openForm();
        testsupportClick(f->btn1);
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 20000);
        // Only the fixed beginning is compared, since the text after it gives the reason of the
        // particular failure.
        QVERIFY2(messages.first().startsWith("更新失败："), qPrintable(messages.first()));
        auto after = inst->snapshot();
        // The results of these removals are ignored: whether the download is kept is not what this
        // test decides, only that the rest is unchanged.
        after.remove("安装/VORN_upt.zip");
        after.remove("安装/VORN_upt.zip.sha256");
        after.remove("安装/VORN_upt.zip.sig");
        QCOMPARE(after, before);
        QVERIFY(f->isVisible());
        QVERIFY(QFileInfo(inst->program()).isExecutable());
        QVERIFY(!QFile::exists(inst->dir() + "/started.txt"));
    }

    void updateWithoutPackageReplacesNothing()
    {
        const auto before = inst->snapshot();
        auto f = openForm();
        // Called directly, because the button is hidden while no workstation is running.
        f->btnUptClick();
        QTRY_COMPARE(messages, QStringList{Upt::kMsgNoPackage});
        QCOMPARE(inst->snapshot(), before);
        QVERIFY(server->requests.isEmpty());
    }

    // A complete download from before, installed with "更新" once the workstation was closed: only
    // when the publisher signed it.
    void packageAtHand_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("signed") << "signed" << "软件更新完成！";
        QTest::newRow("signed with another key") << "stranger" << Upt::kMsgSignature;
        QTest::newRow("no signature") << "stripped" << Upt::kMsgSignature;
        QTest::newRow("changed after signing") << "changed" << Upt::kMsgSignature;
    }

    void packageAtHand()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        const QByteArray package = zipBytes(goodEntries());
        const QByteArray changed = zipBytes(goodEntries() + QList<Entry>{{"evil.sh", "x"}});
        const QByteArray atHand = how == "changed" ? changed : package;
        writeFile(inst->package(), atHand);
        // The digest file matches the package at hand in each row, so the outcome depends on the
        // signature alone.
        writeFile(inst->package() + ".sha256", sha256(atHand).toLatin1() + "\n");
        // "changed" also gets the publisher's signature, but for the digest of the unchanged
        // package. "stripped" writes no signature file, which here gives the same message as a
        // wrong one.
        if (how != "stripped")
            writeFile(inst->package() + ".sig", signatureFile(sha256(package), how == "stranger" ? stranger() : publisher()));
        auto before = inst->snapshot();
        auto f = openForm();
        f->btnUptClick();
        QTRY_COMPARE(messages, QStringList{message});
        QVERIFY(server->requests.isEmpty());
        if (how == "signed") {
            QCOMPARE(readAll(inst->knowledge()), newKnowledge());
            QTRY_VERIFY(QFile::exists(inst->dir() + "/started.txt"));
            QVERIFY(!f->isVisible());
        } else {
            QCOMPARE(inst->snapshot(), before);
            QVERIFY(f->isVisible());
        }
    }

    // A workstation that cannot be started leaves the window open with the reason.
    void windowStaysWhenTheWorkstationDoesNotStart()
    {
        publish(zipBytes(goodEntries()));
        auto f = openForm();
        QStringList started;
        // Replaces the real start and reports failure. The recorded path shows that the start was
        // tried once, with the installation's own program.
        f->logic().startProgram = [&](const QString &program) {
            started << program;
            return false;
        };
        testsupportClick(f->btn1);
        QTRY_COMPARE_WITH_TIMEOUT(messages, (QStringList{"软件更新完成！", Upt::kMsgStartFailed.arg(inst->fExe)}), 20000);
        QCOMPARE(started, QStringList{inst->program()});
        QVERIFY(f->isVisible());
        // A failed start does not undo the installation: the new program stays in place.
        QCOMPARE(readAll(inst->program()), newProgram());
    }

    void windowDuringDownload()
    {
        const QByteArray package = zipBytes(goodEntries() + QList<Entry>{{"大文件.bin", QByteArray(40000, 'z'), true}});
        server->route(kDigestPath, {Kind::Full, sha256(package).toLatin1()});
        server->route(kSignaturePath, {Kind::Full, signatureFile(sha256(package))});
        server->route(kPackagePath, {Kind::Slow, package, -1, package.size() / 2});
        auto f = openForm();
        testsupportClick(f->btn1);
        // The bar counts bytes, with the package size as its maximum. Checking the maximum too
        // matters, since an idle bar has a maximum of 100.
        QTRY_VERIFY_WITH_TIMEOUT(f->pb->value() >= package.size() / 2 && f->pb->maximum() == package.size(), 10000);
        QVERIFY(f->pb->value() < f->pb->maximum());
        QVERIFY(!f->btn1->isEnabled());
        const QImage shot = f->grab().toImage();
        QVERIFY(!shot.isNull());
        shot.save(QStringLiteral("uptvorn_download.png"));
        // The server holds the second half until this call; the download cannot finish without it.
        server->release();
        QTRY_COMPARE_WITH_TIMEOUT(messages, QStringList{"软件更新完成！"}, 20000);
        QTRY_VERIFY(QFile::exists(inst->dir() + "/started.txt"));
        QVERIFY(!f->isVisible());
    }

private:
    // The click passes through the button's own event handling, so a disabled button does not
    // react to it, unlike a direct call of btnUptClick().
    static void testsupportClick(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
};

// Creates the application object that initTestCase() uses and runs the private slots. The moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestUptMain)
#include "tst_uptmain.moc"
