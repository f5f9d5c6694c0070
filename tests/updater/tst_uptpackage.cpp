// The updater's settings, package check and signature, unpacking, and the publishing side's package
// writer and tool.
#include "UptTestSupport.h"

#include "updater/UptDownload.h"
#include "updater/UptInstall.h"
#include "updater/UptSettings.h"

#include <QProcess>
#include <QtTest>

using namespace upttest;

// Pins down what the updater accepts, as settings and as a package, and what the publishing side
// must produce for it. QtTest calls each _data slot to fill the rows its namesake then runs. A
// package test writes a zip into a temporary folder, has it described by an Expected (digest,
// signature, key, offered and installed version) and hands both to checkPackage() or
// extractPackage(). Refusals are compared by their exact message, an empty one meaning accepted,
// so a row also fixes which rule refuses. The last steps turn round: writePackage() and the
// vorn-package tool write the files, and checkPackage() has to take them.
class TestUptPackage : public QObject {
    Q_OBJECT

private slots:
    // Each refused row spoils one value, so a changed result points at the rule for that value.
    void settingsProblems_data()
    {
        QTest::addColumn<QString>("fExe");
        QTest::addColumn<QString>("fdb");
        QTest::addColumn<QString>("furl");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("offered");
        QTest::newRow("complete") << "VORN_Acc" << "数据/loc.mdb" << "VORN_upt.zip" << "http://127.0.0.1:8080" << true << publisher().publicPem << kOffered;
        // The literal holds a single backslash. Such a path is accepted here just as the slash
        // form is, and https passes as well as plain http.
        QTest::newRow("windows separator in fdb") << "VORN_Acc" << "数据\\loc.mdb" << "a.zip" << "https://upt.example" << true << publisher().publicPem << kOffered;
        QTest::newRow("no furl") << "VORN_Acc" << "数据/loc.mdb" << "" << "http://h" << false << publisher().publicPem << kOffered;
        QTest::newRow("no site") << "VORN_Acc" << "数据/loc.mdb" << "a.zip" << "" << false << publisher().publicPem << kOffered;
        QTest::newRow("no fExe") << "" << "数据/loc.mdb" << "a.zip" << "http://h" << false << publisher().publicPem << kOffered;
        QTest::newRow("no fdb") << "VORN_Acc" << "" << "a.zip" << "http://h" << false << publisher().publicPem << kOffered;
        QTest::newRow("site not http") << "VORN_Acc" << "数据/loc.mdb" << "a.zip" << "ftp://h" << false << publisher().publicPem << kOffered;
        QTest::newRow("furl with a path") << "VORN_Acc" << "数据/loc.mdb" << "../a.zip" << "http://h" << false << publisher().publicPem << kOffered;
        QTest::newRow("fExe with a path") << "../bin/VORN_Acc" << "数据/loc.mdb" << "a.zip" << "http://h" << false << publisher().publicPem << kOffered;
        QTest::newRow("fdb outside") << "VORN_Acc" << "../loc.mdb" << "a.zip" << "http://h" << false << publisher().publicPem << kOffered;
        QTest::newRow("fdb absolute") << "VORN_Acc" << "/etc/loc.mdb" << "a.zip" << "http://h" << false << publisher().publicPem << kOffered;
        QTest::newRow("no public key") << "VORN_Acc" << "数据/loc.mdb" << "a.zip" << "http://h" << false << QByteArray() << kOffered;
        // A private key is well-formed PEM too, so usable() must tell the two kinds apart and not
        // just look for key text.
        QTest::newRow("private key for public") << "VORN_Acc" << "数据/loc.mdb" << "a.zip" << "http://h" << false
                                                << publisher().privatePem << kOffered;
        QTest::newRow("no version to install") << "VORN_Acc" << "数据/loc.mdb" << "a.zip" << "http://h" << false
                                               << publisher().publicPem << QString();
        // The text is not empty, so a bare test for emptiness would let it pass; the offered value
        // has to look like a version.
        QTest::newRow("no version, a sentence") << "VORN_Acc" << "数据/loc.mdb" << "a.zip" << "http://h" << false
                                                << publisher().publicPem << "新 版";
        // The PEM marker lines are right but the body is no key, so the key has to be parsed and
        // not merely recognised by its first line.
        QTest::newRow("no key text") << "VORN_Acc" << "数据/loc.mdb" << "a.zip" << "http://h" << false
                                     << QByteArray("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n") << kOffered;
    }

    void settingsProblems()
    {
        QFETCH(QString, fExe);
        QFETCH(QString, fdb);
        QFETCH(QString, furl);
        QFETCH(QString, site);
        QFETCH(bool, usable);
        QFETCH(QByteArray, key);
        QFETCH(QString, offered);
        // The values go in by member order, and most are strings, so reordering Settings can still
        // compile and mix them up. The second is fExe up to its first dot: "VORN_Acc" stays whole,
        // while "../bin/VORN_Acc" gives an empty string. The last, the installed version, is left
        // empty, and the complete row must be usable all the same.
        Upt::Settings s{fExe, fExe.section(QLatin1Char('.'), 0, 0), fdb, furl, site, key, offered, {}};
        QCOMPARE(s.usable(), usable);
    }

    void addresses()
    {
        // The site has a path of its own and a trailing slash, so joining must neither drop
        // "/vorn" nor double the slash. Key and versions are empty because building addresses does
        // not depend on them.
        Upt::Settings s{"VORN_Acc", "VORN_Acc", "数据/loc.mdb", "新版 1.zip", "http://127.0.0.1:8080/vorn/", {}, {}, {}};
        // The fully encoded form is what goes over the wire: each Chinese character becomes three
        // UTF-8 bytes, the space %20.
        QCOMPARE(s.packageUrl().toString(QUrl::FullyEncoded),
                 QStringLiteral("http://127.0.0.1:8080/vorn/upt/%E6%96%B0%E7%89%88%201.zip"));
        // path() gives the decoded form. The suffix follows the whole file name, ".zip" included,
        // which is how writePackage() names the files beside the package.
        QCOMPARE(s.digestUrl().path(), QStringLiteral("/vorn/upt/新版 1.zip.sha256"));
        QCOMPARE(s.signatureUrl().path(), QStringLiteral("/vorn/upt/新版 1.zip.sig"));
    }

    void readsAndWritesTheSettingsFile()
    {
        Install inst;
        inst.settings(QStringLiteral("http://127.0.0.1:1"));
        const Upt::Settings s = Upt::Settings::read(inst.dir());
        QCOMPARE(s.fExe, inst.fExe);
        QCOMPARE(s.fdb, QStringLiteral("数据/loc.mdb"));
        QCOMPARE(s.furl, QStringLiteral("VORN_upt.zip"));
        QCOMPARE(s.site, QStringLiteral("http://127.0.0.1:1"));
        QCOMPARE(s.publicKey, publisher().publicPem);
        QCOMPARE(s.offered, kOffered);
        QCOMPARE(s.installed, kInstalled);
        QVERIFY(s.usable());

        // Recording an installation sets both version and installed to the new version, and writes
        // the date as yyyyMMdd, so 9 March 2024 becomes 20240309.
        QVERIFY(Upt::writeInstalled(inst.dir(), QDate(2024, 3, 9), QStringLiteral("2.1-b")));
        const QString text = QString::fromUtf8(readAll(inst.setIni()));
        QVERIFY2(text.contains("[Version]\nversion=2.1-b\ninstalled=2.1-b\ndate=20240309\nupted=1\n"), qPrintable(text));
        // Sections the updater does not own must come through the rewrite with their keys, values
        // and order intact.
        QVERIFY2(text.contains("[SET]\nMDTAG=0\nAUTOAI=1\n"), qPrintable(text));
        QVERIFY(text.startsWith("[LOGIN]\nUSER=13800000001\n"));

        // A file written in the old code page is still read.
        QStringEncoder gb("GB18030");
        // The Chinese bytes of this encoding are not valid UTF-8, so read() needs its fallback to
        // get them right. Section and key names come in another case than usual and must still
        // match. The text has neither site nor key, yet the result is usable, so read() takes
        // those two from somewhere other than this file.
        writeFile(inst.setIni(), gb.encode(QStringLiteral("[update]\nFEXE=VORN_Acc\nexTit=VORN_Acc\nfdb=数据\\loc.mdb\nfurl=a.zip\n"
                                                            "[VERSION]\nVersion=1.0\n")));
        const Upt::Settings g = Upt::Settings::read(inst.dir());
        QCOMPARE(g.fExe, QStringLiteral("VORN_Acc"));
        QCOMPARE(g.fdb, QStringLiteral("数据\\loc.mdb"));
        // The version line feeds offered, while installed has a line of its own; without that line
        // it stays empty instead of copying the offered version.
        QCOMPARE(g.offered, QStringLiteral("1.0"));
        QVERIFY(g.installed.isEmpty());
        QVERIFY(g.usable());
    }

    void check_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("message");
        // Rows pick from this list by position: 0 is the program, 4 the version entry, so mid(0,
        // 4) is a package without a version. Reordering goodEntries() would change what these rows
        // test.
        const QList<Entry> good = goodEntries();
        QTest::newRow("good") << good << QString();
        // The bad entry is added to an otherwise complete package and stands last, so the scan may
        // not stop once the required files are found. The message repeats the name as the archive
        // spells it.
        QTest::newRow("../ entry") << (good + QList<Entry>{{"../evil.sh", "x"}}) << Upt::kMsgUnsafe.arg("../evil.sh");
        // One folder down and two up ends above the target folder, which a test of the name's
        // beginning alone would miss.
        QTest::newRow("nested ../") << (good + QList<Entry>{{"数据/../../evil.sh", "x"}})
                                    << Upt::kMsgUnsafe.arg("数据/../../evil.sh");
        // On Unix a backslash is an ordinary character in a file name, yet it must count as a
        // separator here.
        QTest::newRow("backslash ..") << (good + QList<Entry>{{"..\\evil.sh", "x"}}) << Upt::kMsgUnsafe.arg("..\\evil.sh");
        QTest::newRow("absolute") << (good + QList<Entry>{{"/tmp/evil.sh", "x"}}) << Upt::kMsgUnsafe.arg("/tmp/evil.sh");
        QTest::newRow("backslash absolute") << (good + QList<Entry>{{"\\evil.sh", "x"}}) << Upt::kMsgUnsafe.arg("\\evil.sh");
        QTest::newRow("drive") << (good + QList<Entry>{{"C:/evil.sh", "x"}}) << Upt::kMsgUnsafe.arg("C:/evil.sh");
        // The name is harmless; the refusal has to come from the entry being a link. Unpacked as
        // one, it would point outside the target folder.
        QTest::newRow("symbolic link") << (good + QList<Entry>{{"link", "/etc/passwd", false, true}})
                                       << Upt::kMsgUnsafe.arg("link");
        // This package and the next also lack a version entry, so the rows fix the order of the
        // checks: a missing file is reported before a missing version.
        QTest::newRow("no loc.mdb") << QList<Entry>{good[0], good[3]} << Upt::kMsgMissingEntry.arg("数据/loc.mdb");
        QTest::newRow("no program") << QList<Entry>{good[2]} << Upt::kMsgMissingEntry.arg("VORN_Acc");
        // check() finds the knowledge file in the returned entries for this row as for the slash
        // form, so both spellings must come out of checkPackage() the same.
        QTest::newRow("backslash names") << QList<Entry>{good[0], {"数据\\loc.mdb", "k"}, good[4]} << QString();
        // The version the package carries is part of what the publisher signed; without one it is no
        // package of a known version.
        QTest::newRow("no version") << good.mid(0, 4) << Upt::kMsgNoVersion;
        QTest::newRow("version not a version") << (good.mid(0, 4) + QList<Entry>{versionEntry("2.1 最新")})
                                               << Upt::kMsgNoVersion;
        // Eighty digits contain no forbidden character, so it is the length that refuses them.
        QTest::newRow("version entry too long") << (good.mid(0, 4) + QList<Entry>{versionEntry(QString(80, '2'))})
                                                << Upt::kMsgNoVersion;
        // Both entries are valid versions by themselves. Two of them refuse the package, as
        // neither the first nor the last may quietly win.
        QTest::newRow("two versions") << (good + QList<Entry>{versionEntry("2.2")}) << Upt::kMsgNoVersion;
        QTest::newRow("version in a folder only") << (good.mid(0, 4) + QList<Entry>{{"数据/VERSION", "2.1\n"}})
                                                  << Upt::kMsgNoVersion;
    }

    void check()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath("p.zip");
        QVERIFY(writeZip(zip, entries));
        // The signature is made after the zip is written and over its final bytes, so digest and
        // signature fit in each row and only the entries decide the verdict.
        const Upt::PackageCheck c = Upt::checkPackage(zip, signedBy(zip));
        QCOMPARE(c.message, message);
        if (message.isEmpty())
            QVERIFY(c.entries.contains(Upt::kKnowledgeEntry));
    }

    // Only the version offered is installed, never one older than the installed one; the package's own
    // spelling of it is what is recorded.
    void signedVersion_data()
    {
        QTest::addColumn<QString>("packaged");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("message");
        QTest::newRow("the offered one") << "1.2.0" << "1.2.0" << "1.0.0" << QString();
        QTest::newRow("older build than offered") << "1.0.0" << "1.2.0" << "1.0.0"
                                                  << Upt::kMsgOtherVersion.arg("1.0.0", "1.2.0");
        // The offered version is no minimum: a newer package is refused just like an older one.
        QTest::newRow("newer build than offered") << "1.3.0" << "1.2.0" << "1.0.0"
                                                  << Upt::kMsgOtherVersion.arg("1.3.0", "1.2.0");
        // An empty offer matches no version; it does not mean that any will do.
        QTest::newRow("nothing offered") << "1.2.0" << "" << "1.0.0" << Upt::kMsgOtherVersion.arg("1.2.0", "");
        QTest::newRow("equal to the installed one") << "1.2.0" << "1.2.0" << "1.2.0" << QString();
        // Package and offer agree here, so only the comparison with the installed version can
        // refuse it.
        QTest::newRow("offered, older than installed") << "1.0.0" << "1.0.0" << "1.2.0"
                                                       << Upt::kMsgOlderVersion.arg("1.0.0", "1.2.0");
        // Compared part by part as numbers, 9 is less than 10, so 1.9 is older. Compared as text,
        // "1.9" would sort after "1.10" and the downgrade would pass.
        QTest::newRow("numbers, not text") << "1.9" << "1.9" << "1.10" << Upt::kMsgOlderVersion.arg("1.9", "1.10");
        QTest::newRow("newer by numbers") << "1.10" << "1.10" << "1.9" << QString();
        // A missing part counts as zero, so 1.2 equals 1.2.0 and is not older.
        QTest::newRow("trailing zero") << "1.2" << "1.2" << "1.2.0" << QString();
        QTest::newRow("offered in other case") << "1.3-RC1" << "1.3-rc1" << "1.2" << QString();
        // With no installed version, or one without numbers as in the next row, there is nothing
        // to compare, and the offered package is taken.
        QTest::newRow("installed not recorded") << "0.9" << "0.9" << "" << QString();
        QTest::newRow("installed without numbers") << "1.0" << "1.0" << "beta" << QString();
    }

    void signedVersion()
    {
        QFETCH(QString, packaged);
        QFETCH(QString, offered);
        QFETCH(QString, installed);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath("p.zip");
        QVERIFY(writeZip(zip, goodEntries(packaged)));
        // Changing the two versions afterwards leaves the signature valid, because it covers the
        // digest of the zip and not these fields.
        Upt::Expected e = signedBy(zip);
        e.offered = offered;
        e.installed = installed;
        const Upt::PackageCheck c = Upt::checkPackage(zip, e);
        QCOMPARE(c.message, message);
        // Version and entries are filled in only on acceptance, so a refused package gives its
        // caller nothing to install or record. On success the package's spelling is returned,
        // "1.3-RC1" where "1.3-rc1" was offered.
        QCOMPARE(c.version, message.isEmpty() ? packaged : QString());
        QCOMPARE(c.entries.isEmpty(), !message.isEmpty());
    }

    void checkRefusesWhatIsNoPackage()
    {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath("p.zip");
        // The file does not exist yet, and that must be reported ahead of the wrong digest and the
        // empty signature and key.
        QCOMPARE(Upt::checkPackage(zip, {QString(64, 'a'), {}, {}, kOffered, {}}).message, Upt::kMsgNoPackage);
        QVERIFY(writeZip(zip, goodEntries()));
        Upt::Expected e = signedBy(zip);
        e.digest = QString(64, 'a');
        QCOMPARE(Upt::checkPackage(zip, e).message, Upt::kMsgDigest);
        // An empty digest counts as a mismatch, not as leave to skip the comparison.
        e.digest.clear();
        QCOMPARE(Upt::checkPackage(zip, e).message, Upt::kMsgDigest);
        // Hex digits in upper case are the same digest, so the comparison ignores case.
        e.digest = Upt::sha256Hex(zip).toUpper();
        QCOMPARE(Upt::checkPackage(zip, e).message, QString());
        // The text is signed like a real package, so digest and signature pass and the refusal
        // comes from opening the archive.
        writeFile(zip, "this is no zip archive");
        QCOMPARE(Upt::checkPackage(zip, signedBy(zip)).message, Upt::kMsgNotZip);
    }

    void extractsIntoAFreshFolder()
    {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath("p.zip");
        QVERIFY(writeZip(zip, goodEntries()));
        const QString staging = tmp.filePath("upt");
        // A leftover from an earlier run must be gone after unpacking, or it would mix with the
        // files of the new package.
        writeFile(staging + "/stale.txt", "from before");
        QCOMPARE(Upt::extractPackage(zip, staging), QString());
        QCOMPARE(readAll(staging + "/VORN_Acc"), newProgram());
        QCOMPARE(readAll(staging + "/数据/loc.mdb"), newKnowledge());
        QCOMPARE(readAll(staging + "/说明.txt"), QByteArray("新版本"));
        QVERIFY(!QFile::exists(staging + "/stale.txt"));
    }

    void corruptEntryUnderAMatchingDigest()
    {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath("p.zip");
        const QByteArray bytes = corruptPackage(tmp.filePath("scratch.zip"));
        QVERIFY(!bytes.isEmpty());
        writeFile(zip, bytes);
        // Digest and signature are made over the damaged bytes, so they fit and the check passes.
        // The damage shows only when the entry is unpacked, which is why extractPackage() needs
        // its own error path and must remove the staging folder.
        QCOMPARE(Upt::checkPackage(zip, signedBy(zip)).message, QString());
        const QString staging = tmp.filePath("upt");
        QCOMPARE(Upt::extractPackage(zip, staging), Upt::kMsgCorrupt.arg("数据/loc.mdb"));
        QVERIFY(!QFileInfo::exists(staging));
    }

    void writtenPackageReadsBack()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("build/VORN_Acc"), newProgram());
        // The execute bit is set on the source so that the test can see further down that it
        // travels through the zip.
        QFile::setPermissions(tmp.filePath("build/VORN_Acc"), QFile::permissions(tmp.filePath("build/VORN_Acc")) | QFileDevice::ExeOwner);
        writeFile(tmp.filePath("build/loc.mdb"), newKnowledge());
        const QString zip = tmp.filePath("site/upt/VORN_upt.zip");
        QDir().mkpath(tmp.filePath("site/upt"));
        QCOMPARE(Upt::writePackage(tmp.filePath("build/VORN_Acc"), tmp.filePath("build/loc.mdb"), "1.4.0", zip,
                                   publisher().privatePem),
                 QString());
        const QByteArray digestLine = readAll(zip + ".sha256");
        // The line is the hex digest, two spaces and the bare file name, the format sha256sum
        // reads. The digest is its first 64 characters, 32 bytes of two digits each.
        QCOMPARE(digestLine, Upt::sha256Hex(zip).toLatin1() + "  VORN_upt.zip\n");
        const QByteArray signature = Upt::parseSignature(readAll(zip + ".sig"));
        QVERIFY(Upt::verifyDigest(Upt::sha256Hex(zip), signature, publisher().publicPem));

        const Upt::PackageCheck c = Upt::checkPackage(zip, {QString::fromLatin1(digestLine.left(64)), signature,
                                                             publisher().publicPem, "1.4.0", "1.3"});
        QVERIFY2(c.ok(), qPrintable(c.message));
        QCOMPARE(c.entries, (QStringList{"VORN_Acc", "数据/loc.mdb", "VERSION"}));
        QCOMPARE(c.version, QStringLiteral("1.4.0"));
        QuaZip z(zip);
        QVERIFY(z.open(QuaZip::mdUnzip));
        // The program is the first entry, so the execute bit read here is its own. Its name is
        // plain ASCII, and the UTF-8 flag has to be set even so.
        QVERIFY(z.goToFirstFile());
        QuaZipFileInfo64 info;
        QVERIFY(z.getCurrentFileInfo(&info));
        QVERIFY(info.flags & 0x800);  // names stored as UTF-8, flagged so
        QVERIFY(info.getPermissions() & QFileDevice::ExeOwner);
        // A missing source file or, below, an unusable version fails and leaves the earlier
        // package in place. Only the failed signing at the end clears it away.
        QVERIFY(!Upt::writePackage(tmp.filePath("build/missing"), tmp.filePath("build/loc.mdb"), "1.4.0", zip,
                                   publisher().privatePem)
                     .isEmpty());
        QVERIFY(QFileInfo::exists(zip));
        QVERIFY(!Upt::writePackage(tmp.filePath("build/VORN_Acc"), tmp.filePath("build/loc.mdb"), "1.4 最终版",
                                   zip, publisher().privatePem)
                     .isEmpty());
        QVERIFY(QFileInfo::exists(zip));
        // Without a usable private key nothing is published, and what was there is gone.
        QVERIFY(!Upt::writePackage(tmp.filePath("build/VORN_Acc"), tmp.filePath("build/loc.mdb"), "1.4.0", zip,
                                   publisher().publicPem)
                     .isEmpty());
        // Hidden files count too, so neither the zip, its digest and signature nor a temporary
        // file may remain.
        QVERIFY(QDir(tmp.filePath("site/upt")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // Only the publisher's signature of the package's own digest, under the installation's key, lets
    // a package through.
    void signature_data()
    {
        // The first column is no input of the updater but tells signature() how to tamper with the
        // package or its Expected.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("publisher's signature") << "signed" << QString();
        QTest::newRow("another key's signature") << "stranger" << Upt::kMsgSignature;
        QTest::newRow("signature stripped") << "stripped" << Upt::kMsgSignature;
        QTest::newRow("changed after signing") << "changed" << Upt::kMsgSignature;
        QTest::newRow("signature of another package") << "other" << Upt::kMsgSignature;
        QTest::newRow("installation without key") << "no key" << Upt::kMsgSignature;
        QTest::newRow("signature one bit off") << "flipped" << Upt::kMsgSignature;
    }

    void signature()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath("p.zip");
        QVERIFY(writeZip(zip, goodEntries()));
        Upt::Expected e = signedBy(zip, how == "stranger" ? stranger() : publisher());
        if (how == "stripped")
            e.signature.clear();
        // Without a key nothing can be verified, and that must refuse the package instead of
        // skipping the check.
        if (how == "no key")
            e.publicKey.clear();
        // The length stays the same, so only the cryptographic verification can notice the change.
        if (how == "flipped")
            e.signature[10] = char(e.signature.at(10) ^ 1);
        if (how == "changed" || how == "other") {
            // A package with another entry, its own digest published beside the old signature.
            QVERIFY(writeZip(zip, goodEntries() + QList<Entry>{{"evil.sh", "x"}}));
            // With the digest brought up to date the digest check passes, and the refusal must
            // come from the signature: the old one for "changed", a genuine one over another
            // digest for "other".
            e.digest = Upt::sha256Hex(zip);
            if (how == "other") {
                QString error;
                e.signature = Upt::signDigest(sha256("another package"), publisher().privatePem, &error);
            }
        }
        QCOMPARE(Upt::checkPackage(zip, e).message, message);
    }

    // A package that unpacks to far more than a program and a knowledge file is refused before and
    // while unpacking.
    void unpackedSizeIsBounded()
    {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath("p.zip");
        QVERIFY(writeZip(zip, goodEntries() + QList<Entry>{{"zeros.bin", QByteArray(3 << 20, '\0')}}));
        // Three MiB of zeros shrink to less than a tenth of a MiB (104857 bytes), so a limit on
        // the size of the zip would not notice them.
        QVERIFY(QFileInfo(zip).size() < (1 << 20) / 10);
        const qint64 bound = qint64(2) << 20;
        // The bound is in bytes, 2097152 here, while the message gives it in MiB, hence the 2.
        QCOMPARE(Upt::checkPackage(zip, signedBy(zip), bound).message, Upt::kMsgUnpackedTooLarge.arg(2));
        const QString staging = tmp.filePath("upt");
        // Called with the same bound, extractPackage() has to stop by itself, without relying on
        // an earlier check, and leave no partly filled folder behind.
        QCOMPARE(Upt::extractPackage(zip, staging, bound), Upt::kMsgUnpackedTooLarge.arg(2));
        QVERIFY(!QFileInfo::exists(staging));
        // Within the updater's own bound it is a package like any other.
        QCOMPARE(Upt::checkPackage(zip, signedBy(zip)).message, QString());
        QCOMPARE(Upt::extractPackage(zip, staging), QString());
        QCOMPARE(QFileInfo(staging + "/zeros.bin").size(), qint64(3 << 20));
    }

    // The publishing tool: a key pair, a signed package the updater takes, no unsigned package.
    void publishingTool()
    {
        QTemporaryDir tmp;
        // The tool is expected one folder above the test program, so it must be built and lie
        // there before this test runs.
        const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath("../vorn-package");
        const auto run = [&](const QStringList &args) {
            QProcess p;
            p.start(tool, args);
            p.waitForFinished(60000);
            // A crash becomes -1, which is none of the exit codes expected below: 0 for success, 1
            // for a refused key, 2 for a call without --key.
            return std::make_pair(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                                  QString::fromUtf8(p.readAllStandardError()));
        };
        const QString priv = tmp.filePath("keys/publisher.key"), pub = tmp.filePath("keys/publisher.pub");
        QDir().mkpath(tmp.filePath("keys"));
        QCOMPARE(run({"--new-key", priv, pub}).first, 0);
        // Neither group nor others may read the private key; the mask leaves the owner's bits out
        // of the comparison.
        QCOMPARE(QFile::permissions(priv) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QVERIFY(Upt::isPublicKey(readAll(pub)));
        // An existing key is never overwritten.
        const QByteArray first = readAll(priv);
        // The public path is a new one, so it is the existing private key that stops the run.
        // Overwriting it would leave installations holding a public key that no longer fits.
        const auto again = run({"--new-key", priv, tmp.filePath("keys/other.pub")});
        QCOMPARE(again.first, 1);
        QVERIFY2(again.second.contains("已存在"), qPrintable(again.second));
        QCOMPARE(readAll(priv), first);

        writeFile(tmp.filePath("build/VORN_Acc"), newProgram());
        writeFile(tmp.filePath("build/loc.mdb"), newKnowledge());
        const QString site = tmp.filePath("site/upt");
        const auto unsignedRun = run({tmp.filePath("build/VORN_Acc"), tmp.filePath("build/loc.mdb"), site});
        QCOMPARE(unsignedRun.first, 2);
        QVERIFY2(unsignedRun.second.contains("--key"), qPrintable(unsignedRun.second));
        QVERIFY(!QFileInfo::exists(site + "/VORN_upt.zip"));
        // The test never creates the site folder, so the tool has to.
        QCOMPARE(run({"--key", priv, tmp.filePath("build/VORN_Acc"), tmp.filePath("build/loc.mdb"), site}).first, 0);
        const QString zip = site + "/VORN_upt.zip";
        // The package carries the version of the build the tool belongs to.
        const Upt::Expected e{Upt::TUptDownload::parseDigest(readAll(zip + ".sha256")),
                              Upt::parseSignature(readAll(zip + ".sig")), readAll(pub), VORN_VERSION, VORN_VERSION};
        const Upt::PackageCheck c = Upt::checkPackage(zip, e);
        QCOMPARE(c.message, QString());
        QCOMPARE(c.version, QStringLiteral(VORN_VERSION));
        // The same package under another publisher's key is refused, which shows that the tool
        // signed with the key it was given.
        QCOMPARE(Upt::checkPackage(zip, {e.digest, e.signature, publisher().publicPem, e.offered, e.installed}).message,
                 Upt::kMsgSignature);
    }
};

// No display is needed, but the application object is: publishingTool() asks it for the folder of
// the test program.
QTEST_GUILESS_MAIN(TestUptPackage)
#include "tst_uptpackage.moc"
