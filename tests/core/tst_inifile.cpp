#include "core/Clock.h"
#include "core/IniFile.h"
#include "core/ServerSettings.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

class TestIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString path() const { return tmp.filePath(QStringLiteral("set.ini")); }

private slots:
    void init() { QFile::remove(path()); }

    void read_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "<none>" for missing
        const QByteArray base = "[LOGIN]\nUSER=13800138000\n\n[COLW]\nfeeItem = 50,60 \n";
        QTest::newRow("plain") << base << "LOGIN" << "USER" << "13800138000";
        QTest::newRow("case of section and key") << base << "login" << "user" << "13800138000";
        QTest::newRow("blanks around") << base << "COLW" << "FEEITEM" << "50,60";
        QTest::newRow("comma list is one text") << QByteArray("[C]\nk=a,b,\"c\"\n") << "C" << "k" << "a,b,\"c\"";
        QTest::newRow("key of other section") << base << "COLW" << "USER" << "<none>";
        QTest::newRow("missing section") << base << "SET" << "AUTOAI" << "<none>";
        QTest::newRow("empty value") << QByteArray("[S]\nk=\n") << "S" << "k" << "";
        QTest::newRow("CRLF") << QByteArray("[S]\r\nk=v\r\n") << "S" << "k" << "v";
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF[S]\nk=v\n") << "S" << "k" << "v";
        QTest::newRow("UTF-8") << QByteArray("[PRTFONTSIZE]\nMFont_Name=黑体\n") << "PRTFONTSIZE" << "MFont_Name" << "黑体";
        QTest::newRow("GBK file") << QByteArray("[PRTFONTSIZE]\nMFont_Name=\xBA\xDA\xCC\xE5\n") << "PRTFONTSIZE" << "MFont_Name" << "黑体";
        QTest::newRow("first section wins") << QByteArray("[S]\nk=1\n[T]\n[s]\nk=2\n") << "S" << "k" << "1";
        QTest::newRow("first key wins") << QByteArray("[S]\nk=1\nK=2\n") << "S" << "k" << "1";
        QTest::newRow("comment") << QByteArray("[S]\n;k=1\nk=2\n") << "S" << "k" << "2";
        QTest::newRow("equals in value") << QByteArray("[S]\nk=a=b\n") << "S" << "k" << "a=b";
    }
    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeAll(path(), file);
        IniFile ini(path());
        const auto v = ini.value(section, key);
        QCOMPARE(v.value_or(QStringLiteral("<none>")), expected);
        QCOMPARE(readAll(path()), file); // reading changes nothing
    }

    void readNeverCreates()
    {
        IniFile ini(path());
        QCOMPARE(ini.readString(QStringLiteral("LOGIN"), QStringLiteral("USER"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("n"), 7), 7);
        QVERIFY(ini.sections().isEmpty());
        QVERIFY(!QFile::exists(path()));
    }

    void readInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << "14" << 14;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("letters") << "abc" << 12;
        QTest::newRow("decimal") << "10.5" << 12;
        QTest::newRow("empty") << "" << 12;
    }
    void readInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        writeAll(path(), "[S]\nn=" + text.toUtf8() + "\n");
        QCOMPARE(IniFile(path()).readInteger(QStringLiteral("S"), QStringLiteral("n"), 12), expected);
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new file") << QByteArray() << "LOGIN" << "USER" << "138"
                                  << QByteArray("[LOGIN]\nUSER=138\n");
        QTest::newRow("replace keeps every other line")
            << QByteArray("; note\n[A]\nx=1\nk=old\ny=2\n\n[B]\nk=b\n") << "a" << "K" << "new"
            << QByteArray("; note\n[A]\nx=1\nk=new\ny=2\n\n[B]\nk=b\n");
        QTest::newRow("new key goes to its section")
            << QByteArray("[A]\nx=1\n\n[B]\nk=b\n") << "A" << "z" << "9"
            << QByteArray("[A]\nx=1\nz=9\n\n[B]\nk=b\n");
        QTest::newRow("new section appended")
            << QByteArray("[A]\nx=1\n") << "SET" << "AUTOAI" << "1"
            << QByteArray("[A]\nx=1\n\n[SET]\nAUTOAI=1\n");
        QTest::newRow("CRLF kept") << QByteArray("[A]\r\nx=1\r\n") << "A" << "x" << "2"
                                   << QByteArray("[A]\r\nx=2\r\n");
        QTest::newRow("GBK file becomes UTF-8")
            << QByteArray("[F]\nn=\xBA\xDA\xCC\xE5\n") << "F" << "s" << "14"
            << QByteArray("[F]\nn=黑体\ns=14\n");
        QTest::newRow("BOM dropped") << QByteArray("\xEF\xBB\xBF[A]\nx=1\n") << "A" << "x" << "中"
                                     << QByteArray("[A]\nx=中\n");
    }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        if (!before.isEmpty())
            writeAll(path(), before);
        IniFile ini(path());
        QVERIFY(ini.writeString(section, key, value));
        QCOMPARE(readAll(path()), after);
        QCOMPARE(ini.readString(section, key), value);
    }

    void badWritesChangeNothing()
    {
        const QByteArray before("[A]\nx=1\n");
        writeAll(path(), before);
        IniFile ini(path());
        QVERIFY(!ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1\n[B]")));
        QVERIFY(!ini.writeString(QStringLiteral("A"), QStringLiteral("a=b"), QStringLiteral("1")));
        QVERIFY(!ini.writeString(QString(), QStringLiteral("x"), QStringLiteral("1")));
        QCOMPARE(readAll(path()), before);

        IniFile nowhere(tmp.filePath(QStringLiteral("missing/set.ini")));
        QVERIFY(!nowhere.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
    }

    void createPermissionsAndKeptPermissions()
    {
        IniFile ini(path());
        ini.setCreatePermissions(QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(ini.writeString(QStringLiteral("server"), QStringLiteral("key"), QStringLiteral("k")));
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QVERIFY(!(QFile::permissions(path()) & others));
        QVERIFY(QFile::permissions(path()) & QFile::ReadOwner);
        IniFile again(path());
        QVERIFY(again.writeString(QStringLiteral("server"), QStringLiteral("key"), QStringLiteral("k2")));
        QVERIFY(!(QFile::permissions(path()) & (QFile::ReadGroup | QFile::ReadOther)));
    }

    void writeSeesEditsMadeMeanwhile()
    {
        // Nothing is cached: another program's edit between two writes survives.
        IniFile ini(path());
        QVERIFY(ini.writeString(QStringLiteral("Version"), QStringLiteral("version"), QStringLiteral("1.0")));
        IniFile updater(path());
        QVERIFY(updater.writeString(QStringLiteral("Version"), QStringLiteral("upted"), QStringLiteral("1")));
        QVERIFY(ini.writeString(QStringLiteral("Version"), QStringLiteral("version"), QStringLiteral("1.1")));
        QCOMPARE(ini.readString(QStringLiteral("Version"), QStringLiteral("upted")), QStringLiteral("1"));
        QCOMPARE(ini.keys(QStringLiteral("VERSION")), QStringList({QStringLiteral("version"), QStringLiteral("upted")}));
    }

    // --- Settings -------------------------------------------------------------------------

    void settingsDefaults()
    {
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(14, 30, 25)));
        QTemporaryDir prog;
        Settings s(prog.path());
        QCOMPARE(s.file().path(), prog.filePath(QStringLiteral("数据/set.ini")));
        QCOMPARE(s.versionDate(), QStringLiteral("20240315"));
        QCOMPARE(s.upted(), QStringLiteral("0"));
        QCOMPARE(s.version(), QString());
        QCOMPARE(s.mdTag(), QStringLiteral("0"));
        QVERIFY(!s.autoAi());
        QCOMPARE(s.loginUser(), QString());
        QCOMPARE(s.backupPath(), prog.filePath(QStringLiteral("数据备份")) + QLatin1Char('/'));
        const auto f = s.printFont(Settings::PrintFont::Herb);
        QCOMPARE(f.name, QStringLiteral("宋体"));
        QCOMPARE(f.size, 12);
        QVERIFY(!s.setProgramFile(QStringLiteral("VORN_Acc")));
        QVERIFY(!s.exists());
        Clock::reset();
    }

    void settingsValues()
    {
        QTemporaryDir prog;
        QVERIFY(QDir(prog.path()).mkpath(QStringLiteral("数据")));
        writeAll(Settings::filePath(prog.path()),
                 "[PRTFONTSIZE]\nMFont_Name=黑体\nMFont_Size=18\nCFont_Size=大\nDosgeFont_Size=\n"
                 "[set]\nautoai=1\n");
        Settings s(prog.path());
        QCOMPARE(s.printFont(Settings::PrintFont::Clinic).name, QStringLiteral("黑体"));
        QCOMPARE(s.printFont(Settings::PrintFont::Clinic).size, 18);
        QCOMPARE(s.printFont(Settings::PrintFont::Title).size, 12);
        QCOMPARE(s.printFont(Settings::PrintFont::Dosage).size, 12);
        QVERIFY(s.autoAi());

        QVERIFY(s.setProgramFile(QStringLiteral("VORN_Acc")));
        QCOMPARE(s.fExe(), QStringLiteral("VORN_Acc"));
        QCOMPARE(s.exTit(), QStringLiteral("VORN_Acc"));
        QVERIFY(s.setPrintFont(Settings::PrintFont::Herb, {QStringLiteral("楷体"), 16}));
        QCOMPARE(s.printFont(Settings::PrintFont::Herb).size, 16);
        QCOMPARE(s.printFont(Settings::PrintFont::Clinic).size, 18);
    }

    void allColumnKeysWritten()
    {
        QTemporaryDir prog;
        QVERIFY(QDir(prog.path()).mkpath(QStringLiteral("数据")));
        Settings s(prog.path());
        QVERIFY(s.setColWidths(QStringLiteral("feeItem"), QStringLiteral("80,90")));
        QCOMPARE(Settings::colwKeys().size(), 26);
        // The fee page was never opened: its keys are written empty.
        QVERIFY(s.writeAllColWidths({{QStringLiteral("fmuCol"), QStringLiteral("40,50")}}));
        QStringList written = s.file().keys(QStringLiteral("COLW")), keys = Settings::colwKeys();
        written.sort();
        keys.sort();
        QCOMPARE(written, keys);
        QCOMPARE(s.colWidths(QStringLiteral("fmuCol")), QStringLiteral("40,50"));
        QCOMPARE(s.colWidths(QStringLiteral("feeItem")), QString());
    }

    void colWidthList_data()
    {
        QTest::addColumn<QString>("col");
        QTest::addColumn<QList<int>>("expected");
        const QList<int> designed{10, 20, 30, 40};
        QTest::newRow("empty keeps designed") << "" << designed;
        QTest::newRow("fewer set the first, wide one 100") << "50,400" << QList<int>{50, 100, 30, 40};
        QTest::newRow("extra ignored") << "1,2,3,4,5,6" << QList<int>{1, 2, 3, 4};
        QTest::newRow("hidden column") << "-1,300,301" << QList<int>{100, 300, 100, 40};
        QTest::newRow("bad entry keeps its column") << "50,x,,70" << QList<int>{50, 20, 30, 70};
        QTest::newRow("blanks") << " 50 , 60" << QList<int>{50, 60, 30, 40};
    }
    void colWidthList()
    {
        QFETCH(QString, col);
        QFETCH(QList<int>, expected);
        QCOMPARE(ColWidthList::apply({10, 20, 30, 40}, col), expected);
    }

    void colWidthListFormat()
    {
        QCOMPARE(ColWidthList::format({64, 120, 5}), QStringLiteral("64,120,5"));
        QCOMPARE(ColWidthList::format({}), QString());
        QCOMPARE(ColWidthList::apply({1, 2, 3}, ColWidthList::format({64, 120, 5})), QList<int>({64, 120, 5}));
    }

    // server.ini keeps what the setup tool writes; a value the reader would change is refused.
    void serverSettingsRoundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("written");
        QTest::newRow("INI characters inside") << QStringLiteral("a;b#c=d[e]") << true;
        QTest::newRow("blank inside") << QStringLiteral("pass word") << true;
        QTest::newRow("blank at the end") << QStringLiteral("password ") << false;
        QTest::newRow("blank at the start") << QStringLiteral(" password") << false;
        QTest::newRow("line break") << QStringLiteral("pass\nword") << false;
    }
    void serverSettingsRoundTrip()
    {
        QFETCH(QString, password);
        QFETCH(bool, written);
        const QString ini = tmp.filePath(QStringLiteral("server.ini"));
        QFile::remove(ini);
        ServerSettings s;
        s.driver = ServerSettings::Driver::Postgres;
        s.host = QStringLiteral("10.0.0.5");
        s.port = 6543;
        s.user = QStringLiteral("clinic");
        s.password = password;
        s.dbPrefix = QStringLiteral("vorn_");
        s.key = QStringLiteral("a-key;with#INI=chars");
        QString error;
        QCOMPARE(s.writeNew(ini, &error), written);
        QCOMPARE(QFile::exists(ini), written);
        if (!written) {
            QVERIFY(!error.isEmpty());
            QVERIFY(!error.contains(password.trimmed()));
            return;
        }
        const ServerSettings r = ServerSettings::load(ini);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QVERIFY(r.driver == ServerSettings::Driver::Postgres);
        QCOMPARE(r.host, s.host);
        QCOMPARE(r.port, s.port);
        QCOMPARE(r.user, s.user);
        QCOMPARE(r.password, password);
        QCOMPARE(r.dbPrefix, s.dbPrefix);
        QCOMPARE(r.key, s.key);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
