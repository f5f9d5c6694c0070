// The download of a package, its digest and its signature against canned answers of a server on
// 127.0.0.1: what is kept, what is refused, and that an earlier package stays until a good one comes.
#include "UptTestSupport.h"

#include "updater/UptDownload.h"

#include <QSignalSpy>
#include <QtTest>

using namespace upttest;
using Kind = HttpServer::Kind;

// Lets a Kind travel through QTest's data columns: addColumn<Kind> and QFETCH need it known as a
// metatype. The macro has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(HttpServer::Kind)

namespace {
// The same strings are the URL suffix in job() and the key in HttpServer::route(), which compares
// the decoded request path, so both sides stay in step.
const QString kPackage = QStringLiteral("/upt/p.zip");
const QString kDigest = QStringLiteral("/upt/p.zip.sha256");
const QString kSignature = QStringLiteral("/upt/p.zip.sig");
const QByteArray kOlder = "older package";

// The fields go by position: three URLs, the three files they are saved to in the same order, then
// the key. The key is the publisher's in each test, so a signature made with stranger() has to
// fail against it.
Upt::DownloadJob job(const QString &site, const QTemporaryDir &tmp)
{
    return {QUrl(site + kPackage),       QUrl(site + kDigest),          QUrl(site + kSignature),
            tmp.filePath("p.zip"),       tmp.filePath("p.zip.sha256"), tmp.filePath("p.zip.sig"),
            publisher().publicPem};
}

// Only the package from before is in the folder: nothing new, no temporary file.
bool onlyTheOlderPackage(const QTemporaryDir &tmp)
{
    // The whole listing is compared, hidden names included, so a leftover digest, signature or
    // partial file fails the check just as a changed p.zip does.
    return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) == QStringList{"p.zip"}
           && readAll(tmp.filePath("p.zip")) == kOlder;
}
}

// Each test builds its own server, folder and TUptDownload, so rows share nothing but the key
// pairs. The package body is 1003 bytes, 1000 times 'p' and then "end", which the sizes in the
// rows below rely on.
class TestUptDownload : public QObject {
    Q_OBJECT

    static QByteArray body() { return QByteArray(1000, 'p') + "end"; }

private slots:
    void download_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<QByteArray>("published");  // the digest's bytes; null: those of sent
        QTest::addColumn<qint64>("maxSize");        // -1: the updater's own bound
        QTest::addColumn<QString>("message");       // empty: complete
        const QByteArray b = body();
        // Default-constructed, so null and not merely empty: download() asks isNull() to decide
        // whether the digest is taken from the bytes sent.
        const QByteArray own;
        QTest::newRow("full") << Kind::Full << b << qint64(-1) << own << qint64(-1) << QString();
        QTest::newRow("slow") << Kind::Slow << b << qint64(-1) << own << qint64(-1) << QString();
        // The bound is inclusive: 1003 bytes pass with a limit of 1003, while the row further down
        // announces 1003 against 1002 and is refused.
        QTest::newRow("exactly the largest size") << Kind::Full << b << qint64(-1) << own << qint64(b.size()) << QString();
        QTest::newRow("404") << Kind::NotFound << b << qint64(-1) << own << qint64(-1)
                             << Upt::kMsgHttpStatus.arg(404).arg("Not Found");
        QTest::newRow("short body, then closed") << Kind::ShortClose << QByteArray(600, 'p') << qint64(1000) << own
                                                 << qint64(-1) << Upt::kMsgShort.arg(600).arg(1000);
        QTest::newRow("no length") << Kind::NoLength << b << qint64(-1) << own << qint64(-1) << Upt::kMsgNoLength;
        QTest::newRow("chunked") << Kind::Chunked << b << qint64(-1) << own << qint64(-1) << Upt::kMsgNoLength;
        // The body has no end, so the refusal must come from the missing length in the headers.
        // Waiting for the transfer to finish would run into the test's time limit.
        QTest::newRow("no length, data without end") << Kind::Endless << b << qint64(-1) << own << qint64(-1)
                                                     << Upt::kMsgNoLength;
        QTest::newRow("announced beyond the largest size")
            << Kind::Full << b << qint64(-1) << own << qint64(b.size() - 1) << Upt::kMsgTooLarge.arg(b.size()).arg(b.size() - 1);
        // The server announces 600 but writes 1003 bytes. An HTTP client takes the first 600 as
        // the whole body, so the length agrees and only the digest shows that the package is cut.
        QTest::newRow("more than announced") << Kind::ShortClose << b << qint64(600) << own << qint64(-1) << Upt::kMsgDigest;
        // 999 times 'p', an X and "end" is again 1003 bytes, so the length cannot give the
        // difference away. The signature is made over this published digest and holds; the refusal
        // comes from comparing the package with it.
        QTest::newRow("corrupt body") << Kind::Full << b << qint64(-1) << (b.left(999) + "Xend") << qint64(-1)
                                      << Upt::kMsgDigest;
    }

    void download()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, sent);
        QFETCH(qint64, announced);
        QFETCH(QByteArray, published);
        QFETCH(qint64, maxSize);
        QFETCH(QString, message);
        HttpServer server;
        QVERIFY(server.listen());
        // Digest file and signature both derive from this one value, so the signature is good in
        // each row and only the package's delivery or content decides the result.
        const QString digest = sha256(published.isNull() ? sent : published);
        server.route(kDigest, {Kind::Full, digest.toLatin1() + "  p.zip\n"});
        server.route(kSignature, {Kind::Full, signatureFile(digest)});
        // holdAfter keeps its default of -1, so a Slow answer runs through without release(): 1003
        // bytes go out as three pieces of 256 and one of 235.
        server.route(kPackage, {kind, sent, announced});

        QTemporaryDir tmp;
        const QString target = tmp.filePath("p.zip");
        // A package from before stays until a complete and intact one replaces it.
        writeFile(target, kOlder);
        Upt::TUptDownload d;
        if (maxSize >= 0)
            d.setMaxPackageSize(maxSize);
        QSignalSpy done(&d, &Upt::TUptDownload::finished);
        QList<QPair<qint64, qint64>> progress;
        connect(&d, &Upt::TUptDownload::progress, this, [&](qint64 r, qint64 t) { progress.append({r, t}); });
        d.start(job(server.site(), tmp));
        // wait() counts only a signal that arrives after it is called, so finished has to come
        // from the event loop and not from inside start().
        QVERIFY(done.wait(20000));
        QCOMPARE(done.at(0).at(1).toString(), message);
        QCOMPARE(done.at(0).at(0).toBool(), message.isEmpty());
        // The full list fixes the order, digest, then signature, then package, and also that
        // nothing is requested twice, in failing rows too.
        QCOMPARE(server.requests, (QStringList{kDigest, kSignature, kPackage}));
        QVERIFY(!d.running());
        if (message.isEmpty()) {
            QCOMPARE(readAll(target), sent);
            // The site's file also carries two spaces and the file name; what is kept beside the
            // package is the bare digest and a newline.
            QCOMPARE(readAll(target + ".sha256"), digest.toLatin1() + "\n");
            // The expected signature is made anew here, so this holds only while signing the same
            // digest with the same key gives the same result each time.
            QCOMPARE(Upt::parseSignature(readAll(target + ".sig")), Upt::parseSignature(signatureFile(digest)));
            QCOMPARE(progress.last(), qMakePair(qint64(sent.size()), qint64(sent.size())));
            // The bar moves while the body arrives.
            if (kind == Kind::Slow)
                QVERIFY(std::any_of(progress.cbegin(), progress.cend(),
                                    [&](const auto &p) { return p.first > 0 && p.first < sent.size() && p.second == sent.size(); }));
            QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"p.zip", "p.zip.sha256", "p.zip.sig"}));
        } else {
            QVERIFY(onlyTheOlderPackage(tmp));
        }
    }

    // Nothing the publisher did not sign is fetched or kept.
    void signatureRefused_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QString>("digestOf");       // "sent" or "signed": whose digest the site publishes
        QTest::addColumn<int>("signature");          // 0 publisher's, 1 another key's, 2 none (404), 3 no signature text,
                                                     // 4 far too long, sent slowly
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("packageFetched");
        const QByteArray b = body();
        // Byte 10 is replaced and the length stays the same, so only digest or signature can tell
        // the two packages apart.
        const QByteArray changed = b.left(10) + "X" + b.mid(11);
        QTest::newRow("another key") << b << "sent" << 1 << Upt::kMsgSignature << false;
        QTest::newRow("signature stripped") << b << "sent" << 2 << Upt::kMsgNoSignature << false;
        QTest::newRow("no signature in the file") << b << "sent" << 3 << Upt::kMsgNoSignature << false;
        QTest::newRow("signature file too long, slowly") << b << "sent" << 4 << Upt::kMsgNoSignature << false;
        // The published digest fits the changed package, but the signature was made over the
        // original's digest. That shows before the package is requested.
        QTest::newRow("changed after signing, digest republished") << changed << "sent" << 0 << Upt::kMsgSignature << false;
        // Digest and signature belong together here and pass, so the change can only be found once
        // the package has arrived. This is the one row that expects it to be fetched.
        QTest::newRow("changed after signing, digest kept") << changed << "signed" << 0 << Upt::kMsgDigest << true;
    }

    void signatureRefused()
    {
        QFETCH(QByteArray, package);
        QFETCH(QString, digestOf);
        QFETCH(int, signature);
        QFETCH(QString, message);
        QFETCH(bool, packageFetched);
        HttpServer server;
        QVERIFY(server.listen());
        const QString signedDigest = sha256(body());
        const QString published = digestOf == "sent" ? sha256(package) : signedDigest;
        server.route(kDigest, {Kind::Full, published.toLatin1() + "\n"});
        // Value 2 has no branch: without a route the server answers 404, which stands for a
        // stripped signature.
        if (signature == 0)
            server.route(kSignature, {Kind::Full, signatureFile(signedDigest)});
        else if (signature == 1)
            server.route(kSignature, {Kind::Full, signatureFile(published, stranger())});
        else if (signature == 3)
            server.route(kSignature, {Kind::Full, "<html>signed, honestly</html>"});
        else if (signature == 4)
            server.route(kSignature, {Kind::Slow, QByteArray(8000, 's')});
        server.route(kPackage, {Kind::Full, package});
        QTemporaryDir tmp;
        writeFile(tmp.filePath("p.zip"), kOlder);
        Upt::TUptDownload d;
        QSignalSpy done(&d, &Upt::TUptDownload::finished);
        d.start(job(server.site(), tmp));
        QVERIFY(done.wait(20000));
        QCOMPARE(done.at(0).at(1).toString(), message);
        QVERIFY(!done.at(0).at(0).toBool());
        QCOMPARE(server.requests.contains(kPackage), packageFetched);
        QVERIFY(onlyTheOlderPackage(tmp));
    }

    void digestMissingOrInvalid_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("404") << Kind::NotFound << QByteArray();
        QTest::newRow("not a digest") << Kind::Full << QByteArray("<html>hello</html>");
        // 'a' is a valid hex digit, so it is the length that rules this text out, not its
        // characters.
        QTest::newRow("too long") << Kind::Full << QByteArray(100000, 'a');
        // Arriving in pieces, it is cut off while it comes: still the site's missing digest.
        QTest::newRow("too long, slowly") << Kind::Slow << QByteArray(8000, 'a');
    }

    void digestMissingOrInvalid()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, text);
        HttpServer server;
        QVERIFY(server.listen());
        server.route(kDigest, {kind, text});
        // Signature and package are on offer and good, so their absence from the request list
        // means they were not asked for.
        server.route(kSignature, {Kind::Full, signatureFile(sha256(body()))});
        server.route(kPackage, {Kind::Full, body()});
        QTemporaryDir tmp;
        Upt::TUptDownload d;
        QSignalSpy done(&d, &Upt::TUptDownload::finished);
        d.start(job(server.site(), tmp));
        QVERIFY(done.wait(20000));
        QCOMPARE(done.at(0).at(1).toString(), Upt::kMsgNoDigest);
        // Neither the signature nor the package is fetched.
        QCOMPARE(server.requests, QStringList{kDigest});
        QVERIFY(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void unreachableServer()
    {
        // A port that was free a moment ago and is closed now.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        // The port has to be read before close(), since a closed QTcpServer reports 0.
        const QString site = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        QTemporaryDir tmp;
        Upt::TUptDownload d;
        QSignalSpy done(&d, &Upt::TUptDownload::finished);
        d.start(job(site, tmp));
        QVERIFY(done.wait(20000));
        QVERIFY(!done.at(0).at(0).toBool());
        // Only the prefix is compared because the rest of the message may vary; the actual text is
        // printed on failure.
        QVERIFY2(done.at(0).at(1).toString().startsWith("下载失败："), qPrintable(done.at(0).at(1).toString()));
    }

    // A download that stalls, takes too long or is given up keeps nothing new; the bounds are the
    // updater's own in use and short ones here.
    void endedDownloadKeepsNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        // The limit is set to 300 in the test while the message must say 1, so the number is not
        // put into the text as it stands.
        QTest::newRow("no data for a while") << "stall" << Upt::kMsgStalled.arg(1);
        QTest::newRow("server never answers") << "silent" << Upt::kMsgStalled.arg(1);
        QTest::newRow("total deadline passed") << "deadline" << Upt::kMsgDeadline.arg(1);
        QTest::newRow("window closed") << "abort" << QString();
    }

    void endedDownloadKeepsNothing()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        HttpServer server;
        QVERIFY(server.listen());
        // Data keeps coming for the deadline (about two seconds in all), stops half-way for the others.
        const QByteArray b = how == "deadline" ? QByteArray(50000, 'p') : body();
        server.route(kDigest, {Kind::Full, sha256(b).toLatin1()});
        server.route(kSignature, {Kind::Full, signatureFile(sha256(b))});
        // With 256 bytes each 10 ms, 50000 bytes take 196 pieces, far beyond the deadline of 300.
        // In the other cases holdAfter 300 stops the body after the second piece, at 512 of 1003
        // bytes, and release() is not called.
        server.route(kPackage, {Kind::Slow, b, -1, how == "deadline" ? -1 : 300});
        // A server that takes the connection and says nothing.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        const QString site = how == "silent" ? QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()) : server.site();
        QTemporaryDir tmp;
        writeFile(tmp.filePath("p.zip"), kOlder);
        Upt::TUptDownload d;
        // In the silent case not even the digest is answered, so the stall limit must cover the
        // wait for a first reply as well as a pause within a body.
        if (how == "stall" || how == "silent")
            d.setStallTimeout(300);
        if (how == "deadline")
            d.setDeadline(300);
        QSignalSpy done(&d, &Upt::TUptDownload::finished);
        QSignalSpy progress(&d, &Upt::TUptDownload::progress);
        d.start(job(site, tmp));
        if (how == "abort") {
            // Waits until part of the package is reported, so that abort() hits a running transfer
            // and not one still to begin. The isEmpty() test guards last().
            QTRY_VERIFY(!progress.isEmpty() && progress.last().at(0).toLongLong() > 0);
            d.abort();
            QVERIFY(!d.running());
            // Gives the event loop time to deliver a late finished signal; without it the next
            // check would pass even if one were queued.
            QTest::qWait(50);
            QVERIFY(done.isEmpty());
        } else {
            QVERIFY(done.wait(20000));
            QVERIFY(!done.at(0).at(0).toBool());
            QCOMPARE(done.at(0).at(1).toString(), message);
        }
        QVERIFY(onlyTheOlderPackage(tmp));
    }
};

// Sockets, timers and signals need an event loop, which this main supplies through a
// QCoreApplication, without a display.
QTEST_GUILESS_MAIN(TestUptDownload)
#include "tst_uptdownload.moc"
