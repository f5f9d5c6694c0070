// The download of a package and its digest against canned answers of a server on 127.0.0.1.
#include "UptTestSupport.h"

#include "updater/UptDownload.h"

#include <QSignalSpy>
#include <QtTest>

using namespace upttest;
using Kind = HttpServer::Kind;

Q_DECLARE_METATYPE(HttpServer::Kind)

class TestUptDownload : public QObject {
    Q_OBJECT

    static QByteArray body() { return QByteArray(1000, 'p') + "end"; }

private slots:
    void download_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<QString>("message");  // empty: complete
        const QByteArray b = body();
        QTest::newRow("full") << Kind::Full << b << qint64(-1) << QString();
        QTest::newRow("slow") << Kind::Slow << b << qint64(-1) << QString();
        QTest::newRow("404") << Kind::NotFound << b << qint64(-1) << Upt::kMsgHttpStatus.arg(404).arg("Not Found");
        QTest::newRow("short body, then closed") << Kind::ShortClose << QByteArray(600, 'p') << qint64(1000)
                                                 << Upt::kMsgShort.arg(600).arg(1000);
        QTest::newRow("no length") << Kind::NoLength << b << qint64(-1) << Upt::kMsgNoLength;
        QTest::newRow("chunked") << Kind::Chunked << b << qint64(-1) << Upt::kMsgNoLength;
    }

    void download()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, sent);
        QFETCH(qint64, announced);
        QFETCH(QString, message);
        HttpServer server;
        QVERIFY(server.listen());
        const QString digest = sha256(sent);
        server.route("/upt/p.zip.sha256", {Kind::Full, digest.toLatin1() + "  p.zip\n"});
        server.route("/upt/p.zip", {kind, sent, announced});

        QTemporaryDir tmp;
        const QString target = tmp.filePath("p.zip");
        // A package from before stays until a complete one replaces it.
        writeFile(target, "older package");
        Upt::TUptDownload d;
        QSignalSpy done(&d, &Upt::TUptDownload::finished);
        QList<QPair<qint64, qint64>> progress;
        connect(&d, &Upt::TUptDownload::progress, this, [&](qint64 r, qint64 t) { progress.append({r, t}); });
        d.start(QUrl(server.site() + "/upt/p.zip"), QUrl(server.site() + "/upt/p.zip.sha256"), target, target + ".sha256");
        QVERIFY(done.wait(20000));
        QCOMPARE(done.at(0).at(1).toString(), message);
        QCOMPARE(done.at(0).at(0).toBool(), message.isEmpty());
        QCOMPARE(server.requests, (QStringList{"/upt/p.zip.sha256", "/upt/p.zip"}));
        QVERIFY(!d.running());
        if (message.isEmpty()) {
            QCOMPARE(readAll(target), sent);
            QCOMPARE(readAll(target + ".sha256"), digest.toLatin1() + "\n");
            QCOMPARE(progress.last(), qMakePair(qint64(sent.size()), qint64(sent.size())));
            // The bar moves while the body arrives.
            if (kind == Kind::Slow)
                QVERIFY(std::any_of(progress.cbegin(), progress.cend(),
                                    [&](const auto &p) { return p.first > 0 && p.first < sent.size() && p.second == sent.size(); }));
        } else {
            QCOMPARE(readAll(target), QByteArray("older package"));
            QVERIFY(!QFile::exists(target + ".sha256"));
        }
        // No temporary file is left behind.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.zip"} + QStringList(message.isEmpty() ? QStringList{"p.zip.sha256"} : QStringList{}));
    }

    void digestMissingOrInvalid_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("404") << Kind::NotFound << QByteArray();
        QTest::newRow("not a digest") << Kind::Full << QByteArray("<html>hello</html>");
        QTest::newRow("too long") << Kind::Full << QByteArray(100000, 'a');
    }

    void digestMissingOrInvalid()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, text);
        HttpServer server;
        QVERIFY(server.listen());
        server.route("/upt/p.zip.sha256", {kind, text});
        server.route("/upt/p.zip", {Kind::Full, body()});
        QTemporaryDir tmp;
        Upt::TUptDownload d;
        QSignalSpy done(&d, &Upt::TUptDownload::finished);
        get(d, server.site(), tmp);
        QVERIFY(done.wait(20000));
        QCOMPARE(done.at(0).at(1).toString(), Upt::kMsgNoDigest);
        // The package itself is not fetched.
        QCOMPARE(server.requests, QStringList{"/upt/p.zip.sha256"});
        QVERIFY(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void unreachableServer()
    {
        // A port that was free a moment ago and is closed now.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const QString site = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        QTemporaryDir tmp;
        Upt::TUptDownload d;
        QSignalSpy done(&d, &Upt::TUptDownload::finished);
        get(d, site, tmp);
        QVERIFY(done.wait(20000));
        QVERIFY(!done.at(0).at(0).toBool());
        QVERIFY2(done.at(0).at(1).toString().startsWith("下载失败："), qPrintable(done.at(0).at(1).toString()));
    }

    void stalledDownloadKeepsNothing_data()
    {
        QTest::addColumn<bool>("userCloses");
        QTest::newRow("no data for a while") << false;
        QTest::newRow("window closed") << true;
    }

    void stalledDownloadKeepsNothing()
    {
        QFETCH(bool, userCloses);
        HttpServer server;
        QVERIFY(server.listen());
        const QByteArray b = body();
        server.route("/upt/p.zip.sha256", {Kind::Full, sha256(b).toLatin1()});
        server.route("/upt/p.zip", {Kind::Slow, b, -1, 300});
        QTemporaryDir tmp;
        Upt::TUptDownload d;
        if (!userCloses)
            d.setTransferTimeout(300);
        QSignalSpy done(&d, &Upt::TUptDownload::finished);
        QSignalSpy progress(&d, &Upt::TUptDownload::progress);
        get(d, server.site(), tmp);
        if (userCloses) {
            QTRY_VERIFY(!progress.isEmpty() && progress.last().at(0).toLongLong() > 0);
            d.abort();
            QVERIFY(!d.running());
            QTest::qWait(50);
            QVERIFY(done.isEmpty());
        } else {
            QVERIFY(done.wait(20000));
            QVERIFY(!done.at(0).at(0).toBool());
        }
        QVERIFY(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

private:
    static void get(Upt::TUptDownload &d, const QString &site, const QTemporaryDir &tmp)
    {
        d.start(QUrl(site + "/upt/p.zip"), QUrl(site + "/upt/p.zip.sha256"), tmp.filePath("p.zip"),
                tmp.filePath("p.zip.sha256"));
    }
};

QTEST_GUILESS_MAIN(TestUptDownload)
#include "tst_uptdownload.moc"
