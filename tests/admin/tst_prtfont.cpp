// Print font settings: defaults without a PRTFONTSIZE section, choosing and saving the four fonts, and
// the QR picture copied into 舌脉图片 without silently keeping an older file of its name.
#include "admin/SetPrtFontSize.h"
#include "admin/SetPrtFontSizeLogic.h"
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "core/Panel.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QtTest>

using namespace SetPrtFontSizeLogic;

namespace {
// Returns the path it was given, so the call can stand where the path is needed. Two colours give
// two files with different bytes, which is how qrPicture tells which picture lies in the folder.
QString picture(const QString &path, const QColor &color)
{
    QImage img(500, 500, QImage::Format_RGB32);
    img.fill(color);
    img.save(path, "PNG");
    return path;
}
// A file that cannot be opened reads as empty, so a target that was never written differs from a
// chosen picture that has content.
QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestPrtFont : public QObject, public InstallFixture {
    Q_OBJECT

private:
    // Lives as long as the test object and lies outside the installation, so the chosen pictures
    // have to be copied to end up in its folder.
    QTemporaryDir pics;
    // Builds a new object on every call, so a check made after a click does not lean on one
    // created before the form saved.
    Settings settings() { return Settings(inst->dir()); }

private slots:
    // A new installation before every test: defaultsAndSave needs one without a PRTFONTSIZE
    // section, and the other two tests save settings.
    void init()
    {
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
    }
    void cleanup() { inst.reset(); }

    void defaultsAndSave()
    {
        QVERIFY(!settings().file().hasSection(QStringLiteral("PRTFONTSIZE")));
        TSetPrtFontSizeFrm f;
        f.show();
        for (QLabel *name : {f.lblMFontName, f.lblCFontName, f.lblHerbName, f.lblDosageName})
            QCOMPARE(name->text(), QStringLiteral("宋体"));
        for (QLabel *size : {f.lblMFontSize, f.lblCFontSize, f.lblHerbSize, f.lblDosageSize})
            QCOMPARE(size->text(), QStringLiteral("12"));
        QVERIFY(f.imgWX->isHidden());
        testsupport::grabIfAsked(&f, QStringLiteral("print-fonts"));

        testsupport::click(f.btnAdd);
        QCOMPARE(rec().messages(), QStringList{kMsgSaved});
        const Settings saved = settings();
        const IniFile &ini = saved.file();
        // Four prefixes times _Name and _Size make 8 keys; the count would also notice an extra
        // key that the loop below does not ask for.
        QCOMPARE(ini.keys(QStringLiteral("PRTFONTSIZE")).size(), 8);
        // The third and fourth prefixes do not follow the label names: lblHerbName goes with
        // HerbFont, lblDosageName with DosgeFont. The keys have to be spelled as the form writes
        // them.
        for (const char *p : {"MFont", "CFont", "HerbFont", "DosgeFont"}) {
            QCOMPARE(ini.readString("PRTFONTSIZE", QLatin1String(p) + QStringLiteral("_Name")), QStringLiteral("宋体"));
            QCOMPARE(ini.readString("PRTFONTSIZE", QLatin1String(p) + QStringLiteral("_Size")), QStringLiteral("12"));
        }
    }

    void chooseFonts()
    {
        TSetPrtFontSizeFrm f;
        f.show();
        QFont kai(QStringLiteral("楷体"));
        kai.setPointSize(18);
        QFont hei(QStringLiteral("黑体"));
        hei.setPointSize(14);
        // One answer for each of the next three clicks, in order: 楷体 for the first row, nothing (a
        // cancelled dialog) for the herb row, 黑体 for the last.
        rec().fonts = {kai, std::nullopt, hei};
        testsupport::click(f.lblCFontSet);
        QCOMPARE(f.lblCFontName->text(), QStringLiteral("楷体"));
        QCOMPARE(f.lblCFontSize->text(), QStringLiteral("18"));
        QCOMPARE(f.lblCFont->font().pointSize(), 18);
        // Cancelled: the row keeps its font; the dialog starts from the font chosen last.
        testsupport::click(f.lblHerbSet);
        QCOMPARE(f.lblHerbName->text(), QStringLiteral("宋体"));
        testsupport::click(f.lblDosgeSet);
        QCOMPARE(f.lblDosageName->text(), QStringLiteral("黑体"));
        QCOMPARE(rec().fontsOffered.size(), 3);
        // Index 1 belongs to the cancelled click and index 2 to the click after it. Both show 楷体,
        // so cancelling does not put the starting font back to 宋体.
        QCOMPARE(rec().fontsOffered.at(1).family(), QStringLiteral("楷体"));
        QCOMPARE(rec().fontsOffered.at(2).family(), QStringLiteral("楷体"));

        // Closing without "保存" keeps the settings; the next showing reads them again.
        f.hide();
        f.show();
        QCOMPARE(f.lblCFontName->text(), QStringLiteral("宋体"));

        rec().fonts = {kai};
        testsupport::click(f.lblCFontSet);
        testsupport::click(f.btnAdd);
        // The row set through lblCFontSet is read back as PrintFont::Title. The herb row was not
        // chosen since the form was shown again, so saving writes its 宋体.
        const Settings::Font title = settings().printFont(Settings::PrintFont::Title);
        QCOMPARE(title.name, QStringLiteral("楷体"));
        QCOMPARE(title.size, 18);
        QCOMPARE(settings().printFont(Settings::PrintFont::Herb).name, QStringLiteral("宋体"));
    }

    void qrPicture()
    {
        const QString chosen = picture(pics.filePath(QStringLiteral("wx.png")), Qt::darkGreen);
        TSetPrtFontSizeFrm f;
        f.show();
        rec().fileNames = {chosen};
        testsupport::click(f.lblSetQRD);
        const QString target = QDir(inst->dir()).filePath(QStringLiteral("舌脉图片/wx.png"));
        // Equal bytes mean the picture is copied as it is, not scaled or encoded again.
        QCOMPARE(bytes(target), bytes(chosen));
        QCOMPARE(settings().wxPicture(), target);
        // The picture folder made here is owner only, as the setup makes it.
        const QFileDevice::Permissions folder = QFileInfo(QFileInfo(target).absolutePath()).permissions();
        // testFlags asks for all three owner bits together, while the negated mask on the next
        // line fails as soon as one of its four bits is set.
        QVERIFY(folder.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(!(folder & (QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther)));
        QVERIFY(f.imgWX->isVisible());
        QCOMPARE(rec().questions(), QStringList());
        testsupport::grabIfAsked(&f, QStringLiteral("print-fonts-qr"));

        // A new form finds the picture at its creation.
        TSetPrtFontSizeFrm again;
        // This form is never shown, so isVisible would be false whatever it found. isHidden is
        // false as long as the form has not hidden the label itself.
        QVERIFY(!again.imgWX->isHidden());

        // Another picture of the same name: asked; "否" keeps the older one and the setting.
        QVERIFY(QDir(pics.path()).mkpath(QStringLiteral("b")));
        // The subfolder allows a second source file called wx.png; the two names meet only in
        // 舌脉图片.
        const QString second = picture(pics.filePath(QStringLiteral("b/wx.png")), Qt::red);
        rec().fileNames = {second};
        rec().answers = {false};
        testsupport::click(f.lblSetQRD);
        QCOMPARE(rec().questions(), QStringList{kMsgReplace});
        QCOMPARE(bytes(target), bytes(chosen));
        // "是" replaces it.
        rec().fileNames = {second};
        rec().answers = {true};
        testsupport::click(f.lblSetQRD);
        QCOMPARE(bytes(target), bytes(second));
        QCOMPARE(settings().wxPicture(), target);

        // A file that is no picture is refused.
        QFile text(pics.filePath(QStringLiteral("note.png")));
        // The name ends in .png but the content is text, so the refusal has to come from reading
        // the file and not from its suffix.
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        rec().clear();
        rec().fileNames = {text.fileName()};
        testsupport::click(f.lblSetQRD);
        QCOMPARE(rec().messages(), QStringList{kMsgNoPicture});
        QVERIFY(!QFileInfo::exists(QDir(inst->dir()).filePath(QStringLiteral("舌脉图片/note.png"))));
    }
};

QTEST_MAIN(TestPrtFont)
#include "tst_prtfont.moc"
