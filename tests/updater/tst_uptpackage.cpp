// The updater's settings, package check, unpacking and the publishing side's package writer.
#include "UptTestSupport.h"

#include "updater/UptInstall.h"
#include "updater/UptSettings.h"

#include <QtTest>

using namespace upttest;

class TestUptPackage : public QObject {
    Q_OBJECT

private slots:
    void settingsProblems_data()
    {
        QTest::addColumn<QString>("fExe");
        QTest::addColumn<QString>("fdb");
        QTest::addColumn<QString>("furl");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("usable");
        QTest::newRow("complete") << "VORN_Acc" << "数据/loc.mdb" << "VORN_upt.zip" << "http://127.0.0.1:8080" << true;
        QTest::newRow("windows separator in fdb") << "VORN_Acc" << "数据\\loc.mdb" << "a.zip" << "https://upt.example" << true;
        QTest::newRow("no furl") << "VORN_Acc" << "数据/loc.mdb" << "" << "http://h" << false;
        QTest::newRow("no site") << "VORN_Acc" << "数据/loc.mdb" << "a.zip" << "" << false;
        QTest::newRow("no fExe") << "" << "数据/loc.mdb" << "a.zip" << "http://h" << false;
        QTest::newRow("no fdb") << "VORN_Acc" << "" << "a.zip" << "http://h" << false;
        QTest::newRow("site not http") << "VORN_Acc" << "数据/loc.mdb" << "a.zip" << "ftp://h" << false;
        QTest::newRow("furl with a path") << "VORN_Acc" << "数据/loc.mdb" << "../a.zip" << "http://h" << false;
        QTest::newRow("fExe with a path") << "../bin/VORN_Acc" << "数据/loc.mdb" << "a.zip" << "http://h" << false;
        QTest::newRow("fdb outside") << "VORN_Acc" << "../loc.mdb" << "a.zip" << "http://h" << false;
        QTest::newRow("fdb absolute") << "VORN_Acc" << "/etc/loc.mdb" << "a.zip" << "http://h" << false;
    }

    void settingsProblems()
    {
        QFETCH(QString, fExe);
        QFETCH(QString, fdb);
        QFETCH(QString, furl);
        QFETCH(QString, site);
        QFETCH(bool, usable);
        Upt::Settings s{fExe, fExe.section(QLatin1Char('.'), 0, 0), fdb, furl, site};
        QCOMPARE(s.usable(), usable);
    }

    void addresses()
    {
        Upt::Settings s{"VORN_Acc", "VORN_Acc", "数据/loc.mdb", "新版 1.zip", "http://127.0.0.1:8080/vorn/"};
        QCOMPARE(s.packageUrl().toString(QUrl::FullyEncoded),
                 QStringLiteral("http://127.0.0.1:8080/vorn/upt/%E6%96%B0%E7%89%88%201.zip"));
        QCOMPARE(s.digestUrl().path(), QStringLiteral("/vorn/upt/新版 1.zip.sha256"));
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

        QVERIFY(Upt::writeInstalled(inst.dir(), QDate(2024, 3, 9)));
        const QString text = QString::fromUtf8(readAll(inst.setIni()));
        QVERIFY2(text.contains("[Version]\nversion=2.1\ndate=20240309\nupted=1\n"), qPrintable(text));
        QVERIFY2(text.contains("[SET]\nMDTAG=0\nAUTOAI=1\n"), qPrintable(text));
        QVERIFY(text.startsWith("[LOGIN]\nUSER=13800000001\n"));

        // A file written in the old code page is still read.
        QStringEncoder gb("GB18030");
        writeFile(inst.setIni(), gb.encode(QStringLiteral("[update]\nFEXE=VORN_Acc\nexTit=VORN_Acc\nfdb=数据\\loc.mdb\nfurl=a.zip\n")));
        const Upt::Settings g = Upt::Settings::read(inst.dir());
        QCOMPARE(g.fExe, QStringLiteral("VORN_Acc"));
        QCOMPARE(g.fdb, QStringLiteral("数据\\loc.mdb"));
        QVERIFY(g.usable());
    }

    void check_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("message");
        const QList<Entry> good = goodEntries();
        QTest::newRow("good") << good << QString();
        QTest::newRow("../ entry") << (good + QList<Entry>{{"../evil.sh", "x"}}) << Upt::kMsgUnsafe.arg("../evil.sh");
        QTest::newRow("nested ../") << (good + QList<Entry>{{"数据/../../evil.sh", "x"}})
                                    << Upt::kMsgUnsafe.arg("数据/../../evil.sh");
        QTest::newRow("backslash ..") << (good + QList<Entry>{{"..\\evil.sh", "x"}}) << Upt::kMsgUnsafe.arg("..\\evil.sh");
        QTest::newRow("absolute") << (good + QList<Entry>{{"/tmp/evil.sh", "x"}}) << Upt::kMsgUnsafe.arg("/tmp/evil.sh");
        QTest::newRow("backslash absolute") << (good + QList<Entry>{{"\\evil.sh", "x"}}) << Upt::kMsgUnsafe.arg("\\evil.sh");
        QTest::newRow("drive") << (good + QList<Entry>{{"C:/evil.sh", "x"}}) << Upt::kMsgUnsafe.arg("C:/evil.sh");
        QTest::newRow("symbolic link") << (good + QList<Entry>{{"link", "/etc/passwd", false, true}})
                                       << Upt::kMsgUnsafe.arg("link");
        QTest::newRow("no loc.mdb") << QList<Entry>{good[0], good[3]} << Upt::kMsgMissingEntry.arg("数据/loc.mdb");
        QTest::newRow("no program") << QList<Entry>{good[2]} << Upt::kMsgMissingEntry.arg("VORN_Acc");
        QTest::newRow("backslash names") << QList<Entry>{good[0], {"数据\\loc.mdb", "k"}} << QString();
    }

    void check()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        const QString zip = tmp.filePath("p.zip");
        QVERIFY(writeZip(zip, entries));
        const Upt::PackageCheck c = Upt::checkPackage(zip, Upt::sha256Hex(zip));
        QCOMPARE(c.message, message);
        if (message.isEmpty())
            QVERIFY(c.entries.contains(Upt::kKnowledgeEntry));
    }

    void checkRefusesWhatIsNoPackage()
    {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath("p.zip");
        QCOMPARE(Upt::checkPackage(zip, QString(64, 'a')).message, Upt::kMsgNoPackage);
        QVERIFY(writeZip(zip, goodEntries()));
        QCOMPARE(Upt::checkPackage(zip, QString(64, 'a')).message, Upt::kMsgDigest);
        QCOMPARE(Upt::checkPackage(zip, QString()).message, Upt::kMsgDigest);
        QCOMPARE(Upt::checkPackage(zip, Upt::sha256Hex(zip).toUpper()).message, QString());
        writeFile(zip, "this is no zip archive");
        QCOMPARE(Upt::checkPackage(zip, Upt::sha256Hex(zip)).message, Upt::kMsgNotZip);
    }

    void extractsIntoAFreshFolder()
    {
        QTemporaryDir tmp;
        const QString zip = tmp.filePath("p.zip");
        QVERIFY(writeZip(zip, goodEntries()));
        const QString staging = tmp.filePath("upt");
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
        QCOMPARE(Upt::checkPackage(zip, sha256(bytes)).message, QString());
        const QString staging = tmp.filePath("upt");
        QCOMPARE(Upt::extractPackage(zip, staging), Upt::kMsgCorrupt.arg("数据/loc.mdb"));
        QVERIFY(!QFileInfo::exists(staging));
    }

    void writtenPackageReadsBack()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("build/VORN_Acc"), newProgram());
        QFile::setPermissions(tmp.filePath("build/VORN_Acc"), QFile::permissions(tmp.filePath("build/VORN_Acc")) | QFileDevice::ExeOwner);
        writeFile(tmp.filePath("build/loc.mdb"), newKnowledge());
        const QString zip = tmp.filePath("site/upt/VORN_upt.zip");
        QDir().mkpath(tmp.filePath("site/upt"));
        QCOMPARE(Upt::writePackage(tmp.filePath("build/VORN_Acc"), tmp.filePath("build/loc.mdb"), zip), QString());
        const QByteArray digestLine = readAll(zip + ".sha256");
        QCOMPARE(digestLine, Upt::sha256Hex(zip).toLatin1() + "  VORN_upt.zip\n");

        const Upt::PackageCheck c = Upt::checkPackage(zip, QString::fromLatin1(digestLine.left(64)));
        QVERIFY2(c.ok(), qPrintable(c.message));
        QCOMPARE(c.entries, (QStringList{"VORN_Acc", "数据/loc.mdb"}));
        QuaZip z(zip);
        QVERIFY(z.open(QuaZip::mdUnzip));
        QVERIFY(z.goToFirstFile());
        QuaZipFileInfo64 info;
        QVERIFY(z.getCurrentFileInfo(&info));
        QVERIFY(info.flags & 0x800);  // names stored as UTF-8, flagged so
        QVERIFY(info.getPermissions() & QFileDevice::ExeOwner);
        QVERIFY(!Upt::writePackage(tmp.filePath("build/missing"), tmp.filePath("build/loc.mdb"), zip).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUptPackage)
#include "tst_uptpackage.moc"
