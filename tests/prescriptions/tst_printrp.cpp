// Prescription printing: the blocks the pages hand over, the layout arithmetic on a recording canvas with
// fixed text sizes, paper to PDF read back with pdftotext, the acupuncture groups, no printer, a failing
// print job, the saved picture and grabs of the preview of each kind (VORN_GRAB_DIR).
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "consultation/AIMain.h"
#include "consultation/PrescriptionEditor.h"
#include "core/AppSetup.h"
#include "core/Clock.h"
#include "core/Dictionary.h"
#include "core/Icons.h"
#include "core/Settings.h"
#include "prescriptions/CF.h"
#include "prescriptions/CFLogic.h"
#include "prescriptions/Pages.h"
#include "prescriptions/PrintFonts.h"
#include "prescriptions/PrintRPUnit.h"
#include "prescriptions/pre_m.h"
#include "prescriptions/pre_mLogic.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QtTest>

using namespace PrintRP;

namespace {

// Stands in for the consultation window behind the preview and the pages. The visit and the
// diagnosis carry data; the remaining answers are empty and the notifications do nothing, so a
// test controls what gets printed through v and tcm alone.
class Host : public PrescriptionHost {
public:
    VisitContext v;
    // Reaches the print sheet as the diagnosis: herbalToPdf expects this very text after "诊断：",
    // and nothing in v holds it.
    QString tcm = QStringLiteral("感冒（风寒束表证）");
    const VisitContext &visit() const override { return v; }
    void markChanged() override {}
    void setTabCount(EditorSlot, int) override {}
    QString tabHint(EditorSlot) const override { return {}; }
    void addSecondHerbalPage() override {}
    QString GetTCM() const override { return tcm; }
    QString GetMed_1() const override { return {}; }
    QString GetSymIds() const override { return {}; }
    QString primaryId() const override { return {}; }
    QString symIdsPre() const override { return {}; }
};

// The herbal block format: entries parted by "|", each of them name, dose and unit parted by
// commas. Five entries at three a row give one full row and a second row of two, which the
// position tests rely on.
TPerFood herbal()
{
    TPerFood b;
    b.PreName = QStringLiteral("桂枝汤");
    b.FoodHer = QStringLiteral("桂枝,9,g|白芍,9,g|生姜,9,g|大枣,12,g|炙甘草,6,g");
    b.Useway = QStringLiteral("3剂，口服，一日两次，餐后，不代煎");
    return b;
}

// The patent block format: medicines are parted by "&", and inside one medicine "|" parts the name
// line from the usage line. Two medicines make sure that both separators are exercised.
TPerFood patent()
{
    TPerFood b;
    b.FoodHer = QStringLiteral("逍遥丸（200丸）×2盒|用法：8丸，口服，一日三次，饭后&"
                               "板蓝根颗粒（10g*20袋）×1盒|用法：1袋，冲服，一日三次");
    return b;
}

// Goes through acupunctureBlock instead of filling the fields by hand, so the drawing tests also
// cover the joined points, the "× 1次" ending and the "共5天" wording. The groups differ in method,
// frequency and days, so a mix-up between them shows.
QList<TPerFood> acupuncture()
{
    return {acupunctureBlock(QStringLiteral("第一组：疏风解表"),
                             {QStringLiteral("风池"), QStringLiteral("大椎"), QStringLiteral("合谷")},
                             QStringLiteral("针刺"), QStringLiteral("一日一次"), QStringLiteral("5")),
            acupunctureBlock(QStringLiteral("第二组：宣肺止咳"), {QStringLiteral("肺俞"), QStringLiteral("列缺")},
                             QStringLiteral("艾灸"), QStringLiteral("隔日一次"), QStringLiteral("7"))};
}

// Builds the page that the drawing functions take, without a form or a host, so the layout tests
// depend on nothing but these values. The fee is ready text here; turning a number into text is
// the work of feeText. The time is fixed because it is printed in the header and the footer, there
// without leading zeros: 2024/3/15 9:30:05.
Page page(Kind kind, const QList<TPerFood> &blocks, const QString &fee = QStringLiteral("23"))
{
    Page p;
    p.kind = kind;
    p.sheet.shopName = QStringLiteral("维恩示范中医诊所");
    p.sheet.outpatNum = QStringLiteral("240315_00012143025");
    p.sheet.patName = QStringLiteral("张三");
    p.sheet.gender = QStringLiteral("男");
    p.sheet.age = QStringLiteral("35");
    p.sheet.telNo = QStringLiteral("13800001111");
    p.sheet.diagnosis = QStringLiteral("感冒（风寒束表证）");
    p.sheet.userName = QStringLiteral("王明中");
    p.blocks = blocks;
    p.fee = fee;
    p.now = QDateTime(QDate(2024, 3, 15), QTime(9, 30, 5));
    return p;
}

// "text=x,y;text=x,y" -> expected top left corners of texts.
QList<QPair<QString, QPoint>> points(const QString &spec)
{
    QList<QPair<QString, QPoint>> out;
    for (const QString &item : spec.split(QLatin1Char(';'))) {
        // The last equals sign is the separator, so a text may contain one itself.
        const int eq = item.lastIndexOf(QLatin1Char('='));
        const QStringList xy = item.mid(eq + 1).split(QLatin1Char(','));
        out << qMakePair(item.left(eq), QPoint(xy[0].toInt(), xy[1].toInt()));
    }
    return out;
}

// Reads a PDF back as text, with "-" sending the result to standard output and -layout keeping the
// columns side by side. The columns are padded with blanks, which is why callers strip white space
// before they search. If pdftotext is not installed or takes over 30 seconds the result is empty,
// and the caller's search then fails.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// QObject has to be the first base, as moc requires. InstallFixture supplies inst, the
// installation folder of the run, and rec(), the recorder of messages that would otherwise be
// shown to the user. The form under test is one shared object that stays alive between test
// functions, so tests that need a fresh one destroy it first.
class TestPrintRP : public QObject, public InstallFixture {
    Q_OBJECT

    Host host;

    // Opens the preview the way a page does and hands back the shared form. The reference holds
    // until destroyForm is called; a later show refills the same form.
    TPrintRPFrm &show(Kind kind, const QList<TPerFood> &blocks, double fee, const QString &pageId)
    {
        PrintRP::preview(host, kind, blocks, fee, pageId);
        TPrintRPFrm *f = PrintRP::form();
        Q_ASSERT(f);
        return *f;
    }
    // Prints through the button, with VORN_PRINT_PDF naming the output file. The variable is set
    // just around the click, because it is seen by the whole process and would otherwise turn the
    // no-printer test into a PDF job. The returned path is no proof of success: callers check
    // whether the file exists, and some expect that it does not.
    QString printToPdf(TPrintRPFrm &f, const QString &name)
    {
        const QString file = inst->dir() + QLatin1Char('/') + name;
        qputenv("VORN_PRINT_PDF", file.toUtf8());
        testsupport::click(f.btnAdd);
        qunsetenv("VORN_PRINT_PDF");
        // Kept for a look by eye, as the grabs are.
        const QString keep = qEnvironmentVariable("VORN_GRAB_DIR");
        if (!keep.isEmpty() && QFile::exists(file)) {
            // QFile::copy refuses to overwrite, so a file kept from an earlier run has to go
            // first.
            QFile::remove(keep + QLatin1Char('/') + name);
            QFile::copy(file, keep + QLatin1Char('/') + name);
        }
        return file;
    }

private slots:
    void initTestCase()
    {
        // Fonts and icons are set up before any form exists, since forms and font measuring use
        // them from their creation on.
        AppSetup::installFonts();
        Gui::initIcons();
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        host.v.shopName = QStringLiteral("维恩示范中医诊所");
        host.v.outpatNum = QStringLiteral("240315_00012143025");
        host.v.patName = QStringLiteral("张三");
        host.v.gender = QStringLiteral("男");
        host.v.age = QStringLiteral("35");
        host.v.telNo = QStringLiteral("13800001111");
        host.v.drName = QStringLiteral("王明中");
        // Freezes the application clock so that dates and print times do not depend on the moment
        // of the run.
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 5)));
    }

    // The form is a widget kept outside this object, and widgets must be gone before the
    // application object is. The printer lookup and the clock are global too and go back to their
    // defaults.
    void cleanupTestCase()
    {
        PrintRP::destroyForm();
        PrintRP::setDefaultPrinterLookup({});
        Clock::reset();
    }

    // ---- blocks -------------------------------------------------------------------------------------

    void blocksOfThePages()
    {
        TDictionary dict;
        PreM::HerbPrescription h(dict);
        h.Clear();
        // Fills one cell of the herb grid. No unit and no price are given: the expected block
        // still shows "g" as the unit and "0" as the fee.
        auto fill = [&](int i, const char *name, const char *dosage) {
            h.cells[size_t(i)].id = QString::number(5000 + i);
            h.cells[size_t(i)].name = QString::fromUtf8(name);
            h.cells[size_t(i)].dosage = QString::fromUtf8(dosage);
        };
        fill(0, "桂枝", "9");
        fill(1, "白芍", "9");
        // Cell 2 stays empty on purpose. The block must close the gap, so three entries come out
        // and not four with a blank one between them.
        fill(3, "生 姜", "9"); // a blank inside stays inside the entry
        h.preName = QStringLiteral("桂枝汤");
        h.day = QStringLiteral("3");
        h.fq = QStringLiteral("一日两次");
        const TPerFood b = herbalBlock(h, &dict);
        QCOMPARE(b.PreName, QStringLiteral("桂枝汤"));
        QCOMPARE(b.FoodHer, QStringLiteral("桂枝,9,g|白芍,9,g|生 姜,9,g"));
        // Only the days and the frequency were set above; taking by mouth, after meals and not
        // decocted are what the model holds after Clear.
        QCOMPARE(b.Useway, QStringLiteral("3剂，口服，一日两次，餐后，不代煎"));
        QCOMPARE(b.fee, QStringLiteral("0"));
        QCOMPARE(splitItems(b.FoodHer, QLatin1Char('|')).size(), 3);

        CF::PatentPrescription p;
        // Filling starts at row 1 and row 0 stays untouched. The name of this row already contains
        // its pack size, so the block must not add it again: "逍遥丸（200丸）×2盒".
        p.rows[1].name = QStringLiteral("逍遥丸（200丸）");
        p.rows[1].spec = QStringLiteral("200丸");
        p.rows[1].num = QStringLiteral("2");
        p.rows[1].bigUnit = QStringLiteral("盒");
        p.rows[1].dosage = QStringLiteral("8");
        p.rows[1].unit = QStringLiteral("丸");
        p.rows[1].useway = QStringLiteral("口服");
        p.rows[1].fq = QStringLiteral("一日三次");
        p.rows[1].remark = QStringLiteral("饭后");
        // This name lacks the pack size, so the block appends it in plain brackets:
        // "板蓝根颗粒(10g*20袋)×1盒". The row has no remark either, and its usage must end after the
        // frequency without a trailing comma.
        p.rows[2].name = QStringLiteral("板蓝根颗粒");
        p.rows[2].spec = QStringLiteral("10g*20袋");
        p.rows[2].num = QStringLiteral("1");
        p.rows[2].bigUnit = QStringLiteral("盒");
        p.rows[2].dosage = QStringLiteral("1");
        p.rows[2].unit = QStringLiteral("袋");
        p.rows[2].useway = QStringLiteral("冲服");
        p.rows[2].fq = QStringLiteral("一日三次");
        QCOMPARE(patentBlock(p).FoodHer,
                 QStringLiteral("逍遥丸（200丸）×2盒|用法：8丸，口服，一日三次，饭后&"
                                "板蓝根颗粒(10g*20袋)×1盒|用法：1袋，冲服，一日三次"));

        const QList<TPerFood> acu = acupuncture();
        QCOMPARE(acu[0].PreName, QStringLiteral("第一组：疏风解表"));
        QCOMPARE(acu[0].FoodHer, QStringLiteral("风池、大椎、合谷 × 1次"));
        QCOMPARE(acu[0].Useway, QStringLiteral("针刺，一日一次，共5天"));
        // The fee page's figures: cents are shown, never rounded away.
        QCOMPARE(feeText(22.5), QStringLiteral("22.50"));
        QCOMPARE(feeText(76), QStringLiteral("76"));
        QCOMPARE(feeText(31.604), QStringLiteral("31.60"));
    }

    // ---- layout arithmetic --------------------------------------------------------------------------

    void previewPositions_data()
    {
        QTest::addColumn<int>("H");
        QTest::addColumn<int>("W");
        QTest::addColumn<QString>("texts");
        QTest::addColumn<QString>("rules"); // y of the three rules
        // Columns are multiples of W: 30 is 2W, 180 is 12W, 270 is 18W, 375 is 25W, and herbs
        // stand at 4W, 14W and 24W. Lines step by H + H/2 in whole numbers, 15 + 7 = 22: the
        // header goes 30, 52, then 52 + 22 + 2 = 76 for the first rule, 83 for the diagnosis and
        // 105 for the second rule.
        QTest::newRow("H15 W15") << 15 << 15
                                 << "ID：=30,30;日期：=375,30;姓名：=30,52;性别：=180,52;年龄：=270,52;电话：=375,52;"
                                    "诊断：=30,83;PR=30,110;桂枝汤=60,117;桂枝  9g=60,139;白芍  9g=210,139;"
                                    "生姜  9g=360,139;大枣  12g=60,161;炙甘草  6g=210,161;3剂=60,183;"
                                    "（以下为空白）=264,205;金额：￥23=30,487;医生：王明中=30,516;审核：=150,516;"
                                    "打印时间：2024/3/15 9:30:05=240,516"
                                 << "76,105,509";
        // Tells apart steps that coincide at H 15. Herb rows move by 20 + 10 = 30 (186 to 216),
        // while the usage and the end mark move by 28 (216, 244, 272), which fits 20 + 6 + 2; at H
        // 15 both come to 22. The end mark is placed as if it were four characters wide: (588 - 4
        // × 16) / 2 = 262.
        QTest::newRow("H20 W16") << 20 << 16
                                 << "ID：=32,40;日期：=400,40;姓名：=32,70;性别：=192,70;年龄：=288,70;电话：=400,70;"
                                    "诊断：=32,112;PR=32,148;桂枝汤=64,158;桂枝  9g=64,186;白芍  9g=224,186;"
                                    "生姜  9g=384,186;大枣  12g=64,216;炙甘草  6g=224,216;3剂=64,244;"
                                    "（以下为空白）=262,272;金额：￥23=32,469;医生：王明中=32,509;审核：=160,509;"
                                    "打印时间：=256,509"
                                 << "102,142,499";
    }

    // Draws one herbal page on the recording canvas and compares the recorded operations with the
    // expected corners. No pixels or real fonts take part, so the figures are the same on each
    // machine.
    void previewPositions()
    {
        QFETCH(int, H);
        QFETCH(int, W);
        QFETCH(QString, texts);
        QFETCH(QString, rules);
        FixedMetrics m(H, W);
        // Sizes 12 and 13 measure larger than the base size, so a line measured with the wrong
        // font would move and be noticed.
        m.set(12, H + 2, W + 1);
        m.set(13, H + 3, W + 2);
        RecordingCanvas c(588, 539, m);
        drawPreview(c, page(Kind::Herbal, {herbal()}));
        for (const auto &[text, at] : points(texts)) {
            const Op *op = c.findText(text);
            QVERIFY2(op, qPrintable(text));
            QCOMPARE(op->from(), at);
        }
        const QList<Op> lines = c.lines();
        QCOMPARE(lines.size(), 3);
        const QStringList ys = rules.split(QLatin1Char(','));
        for (int i = 0; i < 3; ++i) {
            // The rules leave two characters free at both sides, the same margin that the wrapping
            // test demands of long lines.
            QCOMPARE(lines[i].from(), QPoint(2 * W, ys[i].toInt()));
            QCOMPARE(lines[i].to(), QPoint(588 - 2 * W, ys[i].toInt()));
        }
        // The background must be painted first, or it would cover what was drawn before it.
        QCOMPARE(c.ops.first().type, Op::Fill);
        QCOMPARE(c.findText(QStringLiteral("PR"))->font.bold, true);
        QCOMPARE(c.findText(QStringLiteral("桂枝汤"))->font.size, 12);
    }

    // Entries that are not three fields, "--" rows, and the fourth entry starting a row.
    void previewEntries()
    {
        FixedMetrics m(15, 15);
        RecordingCanvas c(588, 539, m);
        TPerFood b;
        // Six entries in order: whole, without a unit, name alone, four fields, a dash row and
        // whole again. A missing unit is tolerated and prints "乙  2"; one field or four fields
        // print nothing but still use up their place in the row.
        b.FoodHer = QStringLiteral("甲,1,g|乙,2|丙|丁,4,g,x|---,|戊,5,g");
        drawPreview(c, page(Kind::Herbal, {b}));
        QVERIFY(c.findText(QStringLiteral("乙  2")));
        QVERIFY(!c.findText(QStringLiteral("丙")));
        QVERIFY(!c.findText(QStringLiteral("丁")));
        // 丁 (entry 3) starts the second row though it draws nothing; "---" begins a third and prints as
        // blanks; 戊 (entry 5) follows it on that line.
        const Op *dash = c.findText(QStringLiteral("            "));
        QVERIFY(dash);
        // Rows are 22 apart from 139 on, so the third one stands at 139 + 22 + 22 = 183. Its first
        // column is 4W = 60 and the next is 14W = 210.
        QCOMPARE(dash->from(), QPoint(60, 183));
        QCOMPARE(c.findText(QStringLiteral("戊"))->from(), QPoint(210, 183));
    }

    // Follows the printed herbal page from the clinic name down to the footer. Each font size has
    // its own measures, so each expected figure also shows which font the layout used for that
    // step.
    void paperHerbal()
    {
        FixedMetrics m(15, 15);
        m.set(14, 20, 18);  // herb font
        m.set(16, 22, 20);  // dosage font
        m.set(20, 30, 30);
        m.set(13, 18, 17);
        RecordingCanvas c(1000, 1400, m);
        // The order matters, as these are filled by position: the first two are for the clinic
        // name and the title, the third is for the herbs and the fourth for the doses.
        PaperFonts fonts{{QStringLiteral("隶书"), 20}, {QStringLiteral("隶书"), 20},
                         {QStringLiteral("楷体"), 14}, {QStringLiteral("黑体"), 16}};
        QImage qr(40, 40, QImage::Format_RGB32);
        qr.fill(Qt::black);
        drawPaper(c, page(Kind::Herbal, {herbal()}), fonts, qr, QSize(80, 80));
        // y: 2H of the herb font = 40; name 30 high + 20 -> 90; title at 90, then 30 + 20 -> 140.
        const Op *shop = c.findText(QStringLiteral("维恩示范中医诊所"));
        QCOMPARE(shop->from(), QPoint((1000 - 8 * 30) / 2, 40));
        QVERIFY(shop->font.bold);
        QCOMPARE(c.findText(kTitleHerbal)->from(), QPoint((1000 - 5 * 30) / 2, 90));
        const auto pic = std::find_if(c.ops.begin(), c.ops.end(), [](const Op &o) { return o.type == Op::Picture; });
        QVERIFY(pic != c.ops.end());
        // The picture sits flush with the right edge, 1000 - 80 = 920, and starts level with the
        // title.
        QCOMPARE(pic->rect, QRect(920, 90, 80, 80));
        // A larger picture ends above the first rule (at 140 + 22 + 22 + 2).
        RecordingCanvas big(1000, 1400, m);
        drawPaper(big, page(Kind::Herbal, {herbal()}), fonts, qr, QSize(150, 150));
        const auto bigPic =
            std::find_if(big.ops.begin(), big.ops.end(), [](const Op &o) { return o.type == Op::Picture; });
        // From the title at 90 to the rule at 186 there are 96 units. The picture shrinks to 91,
        // keeping 5 clear of the rule, and stays square and flush with the right edge.
        QCOMPARE(bigPic->rect, QRect(1000 - 91, 90, 91, 91));
        QCOMPARE(big.lines().first().from().y(), 186);
        // Header in "宋体" 11 (15/15) from y 140, date at 24W.
        QCOMPARE(c.findText(QStringLiteral("ID："))->from(), QPoint(30, 140));
        QCOMPARE(c.findText(QStringLiteral("日期："))->from(), QPoint(360, 140));
        // PR： at 140 + 22 + 22 + 2 + 7 + 22 + 7 = 222; then 18 + 5.
        QCOMPARE(c.findText(QStringLiteral("PR："))->from(), QPoint(30, 222));
        // Body in herb measures H 20, W 18: x 3W = 54; dosage 5W later, unit W + W/8 later and H/5 lower.
        const Op *herb = &*std::find_if(c.ops.begin(), c.ops.end(),
                                        [](const Op &o) { return o.type == Op::Text && o.text == "桂枝"; });
        QCOMPARE(herb->from(), QPoint(54, 245));
        QCOMPARE(herb->font.family, QStringLiteral("楷体"));
        const Op *dose = &*std::find_if(c.ops.begin(), c.ops.end(),
                                        [](const Op &o) { return o.type == Op::Text && o.text == "9"; });
        QCOMPARE(dose->from(), QPoint(144, 245));
        QCOMPARE(dose->font.family, QStringLiteral("黑体"));
        // The fourth herb opens the second row, 20 + 10 = 30 below the first. The usage follows 40
        // below that row, at 315, and the end mark another 30 below, at 345.
        QCOMPARE(c.findText(QStringLiteral("大枣"))->from(), QPoint(54, 275));
        QCOMPARE(c.findText(QStringLiteral("3剂"))->from(), QPoint(54, 315));
        // No formula name on paper, neither after the mark nor above the herbs; the footer in the herb
        // measures.
        QVERIFY(!c.findText(QStringLiteral("桂枝汤")));
        QCOMPARE(c.findText(QStringLiteral("（以下为空白）"))->from(), QPoint((1000 - 72) / 2, 345));
        // The footer is counted from the bottom edge, so the number of herbs does not move it: the
        // fee at 1400 - 70 = 1330 and the doctor at 1400 - 30 = 1370, both at 2W = 36.
        QCOMPARE(c.findText(QStringLiteral("金额：￥23"))->from(), QPoint(36, 1400 - 40 - 30));
        QCOMPARE(c.findText(QStringLiteral("医生："))->from(), QPoint(36, 1370));
    }

    // Every printed name, dose and unit stands apart and whole, in the preview and on paper, by fixed sizes
    // and by the real fonts of a PDF page: a dose with decimals keeps its unit off its last digit, a long
    // name or dose pushes what follows, and no entry runs into the next one or off the page.
    void dosesAndUnitsStandApart_data()
    {
        QTest::addColumn<bool>("paper");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("paper, fixed sizes") << true << true;
        QTest::newRow("paper, printer fonts") << true << false;
        QTest::newRow("preview, fixed sizes") << false << true;
        QTest::newRow("preview, screen fonts") << false << false;
    }
    // Runs one prescription through four combinations of paper or preview and fixed or real font
    // sizes. The fixed sizes give repeatable arithmetic, while the real fonts bring uneven
    // character widths, such as narrow digits and points.
    void dosesAndUnitsStandApart()
    {
        QFETCH(bool, paper);
        QFETCH(bool, fixed);
        TPerFood b = herbal();
        // Chosen to strain the columns: doses with decimals, a dose of three digits, names of up
        // to five characters and a unit that is an ideograph. Ten entries also leave the last row
        // with a single herb.
        const QList<QStringList> entries{{"当归", "7.5", "g"},       {"北柴胡", "12.5", "g"}, {"制何首乌藤", "100", "g"},
                                         {"炙甘草", "0.5", "g"},     {"生石膏", "30", "g"},   {"川贝母粉", "1.5", "g"},
                                         {"鸡血藤", "15", "g"},      {"蜈蚣", "2", "条"},     {"醋北五味子", "7.5", "g"},
                                         {"生龙骨先煎", "30", "g"}};
        QStringList joined;
        for (const QStringList &e : entries)
            joined << e.join(QLatin1Char(','));
        b.FoodHer = joined.join(QLatin1Char('|'));
        const Page pg = page(Kind::Herbal, {b});
        const PaperFonts fonts{{QStringLiteral("隶书"), 20}, {QStringLiteral("隶书"), 20},
                               {QStringLiteral("楷体"), 14}, {QStringLiteral("黑体"), 16}};

        FixedMetrics fixedSizes(15, 15);
        fixedSizes.set(14, 20, 18);
        fixedSizes.set(16, 22, 20);
        fixedSizes.set(20, 30, 30);
        fixedSizes.set(12, 17, 16);
        fixedSizes.set(13, 18, 17);
        // The variable makes makePrinter return a PDF printer, so no real printer is needed. The
        // printer only lends its measures and page size here; drawing goes to the recording
        // canvas.
        qputenv("VORN_PRINT_PDF", (inst->dir() + QStringLiteral("/measure.pdf")).toUtf8());
        std::unique_ptr<QPrinter> printer = PrintRP::makePrinter();
        qunsetenv("VORN_PRINT_PDF");
        QVERIFY(printer);
        QImage img(588, 539, QImage::Format_RGB32);
        // 3780 dots per metre is about 96 dots per inch. Set explicitly, it keeps point sizes from
        // depending on the screen of the machine.
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        // Holds a pointer to the printer or the image, so both are declared before it and outlive
        // it.
        std::unique_ptr<Metrics> device;
        if (paper)
            device = std::make_unique<DeviceMetrics>(printer.get());
        else
            device = std::make_unique<DeviceMetrics>(&img);
        // A reference to whichever source of sizes the row asks for; the page size below has to
        // come from the same source, or texts and page would be in different units.
        const Metrics &m = fixed ? static_cast<const Metrics &>(fixedSizes) : *device;
        const int w = paper ? (fixed ? 1000 : printer->width()) : 588;
        const int h = paper ? (fixed ? 1400 : printer->height()) : 539;
        RecordingCanvas c(w, h, m);
        if (paper)
            drawPaper(c, pg, fonts);
        else
            drawPreview(c, pg);

        // The texts of the body, in drawing order: name, dose, unit (paper) or one text an entry (preview).
        QList<Op> body;
        // The body starts after the "PR" mark and ends at the usage line. The formula name is
        // skipped because the preview draws it between the mark and the first herb, and it would
        // shift the indexes below.
        bool inBody = false;
        for (const Op &op : c.ops) {
            if (op.type != Op::Text)
                continue;
            if (op.text.startsWith(QStringLiteral("PR")))
                inBody = true;
            else if (op.text.startsWith(QStringLiteral("7剂")) || op.text.startsWith(QStringLiteral("3剂")))
                break;
            else if (inBody && op.text != pg.blocks.first().PreName)
                body << op;
        }
        // QRect::right() is one less than left plus width. The sum gives the first free position
        // after the text, so the strict comparisons below demand a visible gap and not mere
        // touching.
        auto right = [](const Op &op) { return op.rect.left() + op.rect.width(); };
        const int perEntry = paper ? 3 : 1;
        // Must hold before the loop, which picks names, doses and units purely by position. A
        // skipped or additional text would put the later ones out of step.
        QCOMPARE(body.size(), entries.size() * perEntry);
        for (int i = 0; i < entries.size(); ++i) {
            const QStringList &e = entries[i];
            if (paper) {
                const Op &name = body[i * 3], &dose = body[i * 3 + 1], &unit = body[i * 3 + 2];
                QCOMPARE(name.text, e[0]);
                QCOMPARE(dose.text, e[1]);
                QCOMPARE(unit.text, e[2]);
                QVERIFY2(right(name) < dose.rect.left(), qPrintable(e.join(' ')));
                QVERIFY2(right(dose) < unit.rect.left(), qPrintable(e.join(' ')));
            } else {
                QCOMPARE(body[i].text, e[0] + QStringLiteral("  ") + e[1] + e[2]);
            }
            // On the page, and clear of the entry before it on its line.
            const Op &first = body[i * perEntry], &last = body[i * perEntry + perEntry - 1];
            QVERIFY2(right(last) <= w, qPrintable(e.join(' ')));
            // Two entries share a line when their names have the same top. The names are compared
            // and not the units, because on paper the unit is set lower than its name. body[i *
            // perEntry - 1] is the last text of the entry before.
            if (i > 0 && body[(i - 1) * perEntry].rect.top() == first.rect.top())
                QVERIFY2(right(body[i * perEntry - 1]) < first.rect.left(), qPrintable(e.join(' ')));
        }
    }

    // A page of 32 herbs keeps clear of the footer in the preview picture, measured by the real fonts.
    void fullPrescriptionFitsPreview()
    {
        TPerFood b = herbal();
        QStringList entries;
        for (int i = 0; i < 32; ++i)
            entries << QStringLiteral("炙甘草%1,12,g").arg(i);
        b.FoodHer = entries.join(QLatin1Char('|'));
        QImage img(588, 539, QImage::Format_RGB32);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        DeviceMetrics m(&img);
        RecordingCanvas c(588, 539, m);
        drawPreview(c, page(Kind::Herbal, {b}));
        const Op *use = c.findText(QStringLiteral("3剂"));
        const Op *end = c.findText(kEndMark);
        const Op *fee = c.findText(QStringLiteral("金额："));
        QVERIFY(use && end && fee);
        QVERIFY(use->rect.bottom() < end->rect.top());
        QVERIFY2(end->rect.bottom() < fee->rect.top(), qPrintable(QStringLiteral("%1 %2").arg(end->rect.bottom()).arg(fee->rect.top())));
        // Three herbs a row fit the picture's width.
        for (const Op &op : c.ops)
            if (op.type == Op::Text)
                QVERIFY(op.rect.right() < 588);
    }

    // ---- acupuncture ----------------------------------------------------------------------------------

    void acupunctureGroups()
    {
        FixedMetrics m(15, 15);
        m.set(16, 21, 21);
        m.set(20, 28, 28);
        RecordingCanvas c(1000, 1400, m);
        drawPaper(c, page(Kind::Acupuncture, acupuncture()), PaperFonts{});
        const QStringList t = c.texts();
        // The list is searched for whole texts, so this proves that the label is drawn by itself,
        // once for each group, and not as part of the usage line.
        QCOMPARE(t.count(QStringLiteral("用法：")), 2);
        const Op *g1 = c.findText(QStringLiteral("第一组：疏风解表"));
        const Op *g2 = c.findText(QStringLiteral("第二组：宣肺止咳"));
        QVERIFY(g1 && g2 && g1->font.bold);
        QCOMPARE(g1->from().x(), 45);
        QCOMPARE(c.findText(QStringLiteral("风池、大椎、合谷 × 1次"))->from(), QPoint(45, g1->from().y() + 20));
        // The label starts at 3W = 45 and is three characters wide, so the usage follows it at 45
        // + 3 × 15 = 90. In the preview the same sum starts at 4W: 60 + 45 = 105.
        QCOMPARE(c.findText(QStringLiteral("针刺，一日一次，共5天"))->from(), QPoint(90, g1->from().y() + 40));
        // One group takes 62: 20 down to the points, 20 more to the usage and 22 to the name of
        // the next group.
        QCOMPARE(g2->from().y(), g1->from().y() + 40 + 22);
        QCOMPARE(c.findText(kTitleAcu)->font.family, QStringLiteral("隶书"));
        QVERIFY(c.findText(QStringLiteral("肺俞、列缺 × 1次")));

        RecordingCanvas p(588, 539, m);
        drawPreview(p, page(Kind::Acupuncture, acupuncture()));
        const Op *v1 = p.findText(QStringLiteral("第一组"));
        QCOMPARE(v1->from().x(), 60);
        QCOMPARE(p.findText(QStringLiteral("针刺，"))->from(), QPoint(105, v1->from().y() + 40));
    }

    // Lines wider than the page wrap at their separators inside the right margin and lose nothing.
    void longLinesWrapAtSeparators_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("paper");
        for (bool paper : {true, false}) {
            const char *where = paper ? "paper" : "preview";
            QTest::addRow("acupuncture, %s", where) << int(Kind::Acupuncture) << paper;
            QTest::addRow("patent, %s", where) << int(Kind::Patent) << paper;
            QTest::addRow("herbal, %s", where) << int(Kind::Herbal) << paper;
        }
    }
    // Wrapping may break a line after a separator, but not inside a piece, and may not drop
    // anything. The test checks this in three steps: texts stay within the margin, certain pieces
    // appear unbroken in one text, and the texts joined together still hold the complete lines.
    void longLinesWrapAtSeparators()
    {
        QFETCH(int, kind);
        QFETCH(bool, paper);
        const QString usage = QStringLiteral("平补平泻，留针三十分钟，每十分钟行针一次，出针后按压针孔，避风寒，忌生冷");
        QStringList points;
        for (int i = 1; i <= 16; ++i)
            points << QStringLiteral("穴位%1").arg(i);
        points << QStringLiteral("印堂") << QStringLiteral("四神聪");
        QList<TPerFood> blocks;
        QStringList whole; // pieces that must appear unbroken
        if (Kind(kind) == Kind::Acupuncture) {
            // Twelve groups of 18 points each make a very long page. The counts of 12 further down
            // show that none of the groups is dropped, not even in the small preview.
            for (int g = 1; g <= 12; ++g)
                blocks << acupunctureBlock(QStringLiteral("第%1组").arg(g), points, usage, QStringLiteral("一日一次"),
                                           QStringLiteral("5"));
            whole = points;
            // The number of times belongs to the last point and must not be pushed to a line of
            // its own.
            whole << QStringLiteral("四神聪 × 1次");
        } else if (Kind(kind) == Kind::Patent) {
            TPerFood b;
            b.FoodHer = QStringLiteral("逍遥丸（200丸）×2盒|用法：8丸，口服，一日三次，饭后，") + usage;
            blocks << b;
            whole << QStringLiteral("逍遥丸（200丸）×2盒") << QStringLiteral("用法：8丸，") << QStringLiteral("忌生冷");
        } else {
            TPerFood b = herbal();
            b.Useway += QStringLiteral("，") + usage;
            blocks << b;
            whole << QStringLiteral("3剂，") << QStringLiteral("不代煎，") << QStringLiteral("忌生冷");
        }
        // Sizes 16 and 20 differ from the base of 15 so that wrapping has to measure with the font
        // it draws in.
        FixedMetrics m(15, 15);
        m.set(16, 21, 21);
        m.set(20, 28, 28);
        RecordingCanvas c(paper ? 1000 : 588, paper ? 1400 : 539, m);
        if (paper)
            drawPaper(c, page(Kind(kind), blocks), PaperFonts{});
        else
            drawPreview(c, page(Kind(kind), blocks));
        const QStringList texts = c.texts();
        for (const Op &op : c.ops)
            if (op.type == Op::Text)
                QVERIFY2(op.rect.left() + op.rect.width() <= c.width(), qPrintable(op.text));
        // Every wrapped line ends inside the margin of the rules (2 characters).
        int wrapped = 0;
        for (const Op &op : c.ops)
            if (op.type == Op::Text && (op.text.contains(QStringLiteral("穴位")) || op.text.contains(QStringLiteral("针孔"))
                                        || op.text.contains(QStringLiteral("忌生冷")))) {
                ++wrapped;
                QVERIFY2(op.rect.left() + op.rect.width() <= c.width() - 30, qPrintable(op.text));
            }
        QVERIFY(wrapped > 0);
        for (const QString &piece : whole)
            QVERIFY2(std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(piece); }),
                     qPrintable(piece + QStringLiteral(" not whole in:\n") + texts.join(u'\n')));
        // Nothing lost: the drawn texts hold the usage and every point, in order.
        QString all = texts.join(QString());
        QVERIFY2(all.contains(usage), qPrintable(all));
        if (Kind(kind) == Kind::Acupuncture) {
            QCOMPARE(all.count(usage + QStringLiteral("，一日一次，共5天")), 12);
            QCOMPARE(all.count(QStringLiteral("× 1次")), 12);
            QCOMPARE(all.count(points.join(QStringLiteral("、"))), 12);
        }
    }

    // What the acupuncture page hands over: its blocks and fee; the visit comes from the consultation.
    void acupuncturePageHandsOverBlocks()
    {
        TDictionary dict;
        TAiMainFrm consultation(dict);
        consultation.setUser(1, QStringLiteral("维恩示范中医诊所"), 2, QStringLiteral("王明中"), QStringLiteral("中医师"));
        VisitContext v;
        // The name, sex and age are passed to OpenVisit separately and are not set in v. The visit
        // number has 18 characters, and prNo takes the first 17 of them.
        v.outpatNum = v.outpatNumP = QStringLiteral("240315_00012143025");
        v.prNo = v.outpatNum.left(17);
        v.telNo = QStringLiteral("13800001111");
        consultation.OpenVisit(v, QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("42"));
        PrintRP::previewAcupuncture(acupuncture(), 40);
        TPrintRPFrm *f = PrintRP::form();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->PrType, 3);
        QCOMPARE(f->lblCFTitle->text(), kTitleAcu);
        QCOMPARE(f->sheet().patName, QStringLiteral("李四"));
        QCOMPARE(f->sheet().outpatNum, QStringLiteral("240315_00012143025"));
        // Pages are numbered apart from print types: acupuncture is type 3 but page 4, since
        // herbal prescriptions have two pages, 1 and 2, and patent medicine is page 3.
        QCOMPARE(f->ID, QStringLiteral("4"));
        QCOMPARE(f->LstObj.size(), 2);
        QCOMPARE(f->LstObj[1].PreName, QStringLiteral("第二组：宣肺止咳"));
        QCOMPARE(f->Fee, QStringLiteral("40"));
        // The form outlives the consultation of this test, so it is put away before that window is
        // destroyed.
        f->hide();
    }

    void emptyPrescriptionFrameOnly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("herbal") << int(Kind::Herbal);
        QTest::newRow("patent") << int(Kind::Patent);
        QTest::newRow("acupuncture") << int(Kind::Acupuncture);
    }

    // With no blocks the page still prints its frame. The complete list of texts is compared,
    // which fixes the drawing order as well and fails on any additional text, such as an empty
    // herb or a usage label.
    void emptyPrescriptionFrameOnly()
    {
        QFETCH(int, kind);
        FixedMetrics m(15, 15);
        RecordingCanvas c(1000, 1400, m);
        drawPaper(c, page(Kind(kind), {}, QStringLiteral("0")), PaperFonts{});
        QStringList texts = c.texts();
        const QStringList frame{QStringLiteral("维恩示范中医诊所"), title(Kind(kind)), "ID：240315_00012143025",
                                "日期：2024/3/15", "姓名：张三", "性别：男", "年龄：35", "电话：13800001111",
                                "诊断：感冒（风寒束表证）", "PR：", kEndMark, "金额：￥0", "医生：王明中", "审核：",
                                "打印时间：2024/3/15 9:30:05"};
        QCOMPARE(texts, frame);
        QCOMPARE(c.lines().size(), 3);
    }

    // ---- the form -----------------------------------------------------------------------------------

    void herbalToPdf()
    {
        TPrintRPFrm &f = show(Kind::Herbal, {herbal()}, 22.6, QStringLiteral("1"));
        QVERIFY(f.isVisible());
        QCOMPARE(f.PrType, 1);
        QCOMPARE(f.lblCFTitle->text(), kTitleHerbal);
        QCOMPARE(f.lblShopName->text(), QStringLiteral("维恩示范中医诊所"));
        QCOMPARE(f.Fee, QStringLiteral("22.60"));
        QCOMPARE(f.LstObj.size(), 1);
        rec().clear();
        const QString file = printToPdf(f, QStringLiteral("herbal.pdf"));
        QVERIFY(rec().messages().isEmpty());
        QVERIFY(!f.isVisible());
        QVERIFY(QFile::exists(file));
        const QString text = pdfText(file);
        QString flat = text;
        // Blanks are removed because the columns are spread over the line; name, dose and unit are
        // separate texts on paper and then read as "桂枝9g".
        flat.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString &want : {kTitleHerbal, QStringLiteral("维恩示范中医诊所"), QStringLiteral("姓名：张三"),
                                    QStringLiteral("诊断：感冒（风寒束表证）"), QStringLiteral("PR："),
                                    QStringLiteral("桂枝9g"), QStringLiteral("白芍9g"), QStringLiteral("生姜9g"),
                                    QStringLiteral("大枣12g"), QStringLiteral("炙甘草6g"), kEndMark,
                                    QStringLiteral("金额：￥22.60"), QStringLiteral("医生：王明中"),
                                    QStringLiteral("审核："), QStringLiteral("打印时间：")})
            QVERIFY2(flat.contains(want), qPrintable(want + QStringLiteral(" not in:\n") + text));
        // The paper page names no formula.
        QVERIFY2(!flat.contains(QStringLiteral("桂枝汤")), qPrintable(text));
        // The text layer holds the ideographs printed, never the radicals that share their glyphs.
        for (const QChar ch : flat)
            QVERIFY2(ch.unicode() < 0x2E80 || ch.unicode() > 0x2FDF, qPrintable(text));
    }

    // The print faces keep every ideograph and drop the radicals that would stand for them in a PDF.
    void printFacesWithoutRadicals_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("family");
        QTest::newRow("serif") << "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc" << "Noto Serif CJK SC";
        QTest::newRow("sans, bold") << "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc" << "Noto Sans CJK SC";
    }
    // Builds a reduced copy of a system font and asks Qt what it still contains. The font files
    // must be installed at the listed paths, or the test stops at opening the file.
    void printFacesWithoutRadicals()
    {
        QFETCH(QString, file);
        QFETCH(QString, family);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        // A .ttc file holds several faces, so the wanted one is looked up by its family name; a
        // negative result means that there is none.
        const int face = PrintFonts::faceNamed(data, family);
        QVERIFY(face >= 0);
        QVERIFY(QRawFont(data, 12).isValid());
        const QByteArray copy = PrintFonts::withoutRadicals(data, face, QStringLiteral("VORN Test"), QStringLiteral("Regular"));
        const QRawFont raw(copy, 12);
        QVERIFY(raw.isValid());
        // The copy carries its own family name, which keeps it distinct from the installed font it
        // was made from.
        QCOMPARE(raw.familyName(), QStringLiteral("VORN Test"));
        for (const char32_t ch : {U'白', U'芍', U'甘', U'草', U'方', U'风', U'A', U'7', U'，'})
            QVERIFY2(raw.supportsCharacter(ch), qPrintable(QString::number(uint(ch), 16)));
        // These are the radical twins of 白, 甘, 方 and 风. The ideographs themselves are in the list
        // above and must survive, so removing one code must not take away the shared glyph.
        for (const char32_t ch : {U'\u2F69', U'\u2F62', U'\u2F45', U'\u2EDB'})
            QVERIFY2(!raw.supportsCharacter(ch), qPrintable(QString::number(uint(ch), 16)));
        // Data that is no font gives an empty result, which callers can test for.
        QVERIFY(PrintFonts::withoutRadicals(QByteArray("no font"), 0, QStringLiteral("x"), QStringLiteral("y")).isEmpty());
    }

    void otherKindsToPdf_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("wanted");
        QTest::newRow("patent") << int(Kind::Patent)
                                << QStringList{kTitlePatent, "逍遥丸（200丸）×2盒", "用法：8丸，口服，一日三次，饭后",
                                               "板蓝根颗粒（10g*20袋）×1盒", "金额：￥23"};
        QTest::newRow("acupuncture") << int(Kind::Acupuncture)
                                     << QStringList{kTitleAcu, "第一组：疏风解表", "风池、大椎、合谷×1次",
                                                    "用法：针刺，一日一次，共5天", "第二组：宣肺止咳",
                                                    "用法：艾灸，隔日一次，共7天"};
    }

    // The same way through the form for the kinds that draw lines of text and not herb columns.
    // The expected texts are written without blanks, as "合谷×1次", because blanks are stripped from
    // the PDF text first.
    void otherKindsToPdf()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, wanted);
        const QList<TPerFood> blocks = Kind(kind) == Kind::Patent ? QList<TPerFood>{patent()} : acupuncture();
        TPrintRPFrm &f = show(Kind(kind), blocks, 23, QString::number(kind + 1));
        QCOMPARE(f.lblCFTitle->text(), title(Kind(kind)));
        rec().clear();
        const QString file = printToPdf(f, QStringLiteral("kind%1.pdf").arg(kind));
        QVERIFY(rec().messages().isEmpty());
        QString flat = pdfText(file);
        flat.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString &want : wanted)
            QVERIFY2(flat.contains(want), qPrintable(want + QStringLiteral(" not in: ") + flat));
    }

    // "打印" of the herbal and patent-medicine pages, as Pages.cpp wires them.
    void pagesPrintThroughTheForm()
    {
        registerPrescriptionPages();
        TDictionary dict;
        // The second herbal page is used, so the page number 2 checked below comes from the page
        // and is not a fixed value for its kind.
        TPre_mfrm herbalPage(host, 2, dict);
        auto &cells = herbalPage.model.cells;
        cells[0].id = QStringLiteral("5001");
        cells[0].name = QStringLiteral("桂枝");
        cells[0].dosage = QStringLiteral("9");
        cells[0].price = 0.5;
        cells[1].id = QStringLiteral("5002");
        cells[1].name = QStringLiteral("白芍");
        cells[1].dosage = QStringLiteral("9");
        cells[1].price = 0.8;
        herbalPage.model.day = QStringLiteral("2");
        herbalPage.model.preName = QStringLiteral("桂枝汤");
        herbalPage.pnlPRTClick();
        TPrintRPFrm *f = PrintRP::form();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->PrType, 1);
        QCOMPARE(f->LstObj.size(), 1);
        QCOMPARE(f->LstObj[0].FoodHer, QStringLiteral("桂枝,9,g|白芍,9,g"));
        QCOMPARE(f->LstObj[0].PreName, QStringLiteral("桂枝汤"));
        QCOMPARE(f->Fee, QStringLiteral("23.40")); // 2 × (9 × 0.5 + 9 × 0.8): the cents are kept
        QCOMPARE(f->ID, QStringLiteral("2"));

        TCFFrm patentPage(host, dict);
        patentPage.model.rows[1].name = QStringLiteral("逍遥丸");
        patentPage.model.rows[1].num = QStringLiteral("2");
        patentPage.model.rows[1].bigUnit = QStringLiteral("盒");
        patentPage.model.rows[1].itemId = QStringLiteral("7001");
        patentPage.model.rows[1].price = 18;
        patentPage.pnlPRTClick();
        // f is still the pointer taken after the herbal click: the second preview refills the open
        // form. Type, title and fee must all change, and the formula name of the herbal page must
        // be gone.
        QCOMPARE(f->PrType, 2);
        QCOMPARE(f->lblCFTitle->text(), kTitlePatent);
        QVERIFY(f->LstObj[0].FoodHer.startsWith(QStringLiteral("逍遥丸×2盒|用法：")));
        QVERIFY(f->LstObj[0].PreName.isEmpty());
        // Two boxes at 18 each make 36, shown without decimals because the amount is whole.
        QCOMPARE(f->Fee, QStringLiteral("36"));
        QCOMPARE(f->ID, QStringLiteral("3"));
        f->hide();
        // The hooks are static and would stay set for later tests, so they are cleared again.
        TPre_mfrm::printHook.set({});
        TCFFrm::printHook.set({});
    }

    // Without VORN_PRINT_PDF the printer comes from the default printer lookup, which the test
    // replaces so that the printers of the machine play no part. An empty name stands for no
    // default printer: the user gets one message and the form closes.
    void noPrinterGivesMessage()
    {
        TPrintRPFrm &f = show(Kind::Herbal, {herbal()}, 23, QStringLiteral("1"));
        qunsetenv("VORN_PRINT_PDF");
        PrintRP::setDefaultPrinterLookup([] { return QString(); });
        rec().clear();
        testsupport::click(f.btnAdd);
        QCOMPARE(rec().messages(), QStringList{kMsgNoPrinter});
        QVERIFY(!f.isVisible());
        // A named printer that CUPS does not know is no printer either.
        PrintRP::setDefaultPrinterLookup([] { return QStringLiteral("没有这台打印机"); });
        QVERIFY(!PrintRP::makePrinter());
        // An empty function takes the replacement away again, so later tests do not run into the
        // unknown printer.
        PrintRP::setDefaultPrinterLookup({});
    }

    // The keyboard prints and closes: Ctrl+P and Enter as "打印" does, Esc closes without printing.
    void keyboardPrintsAndCloses_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("prints");
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier) << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
    }
    void keyboardPrintsAndCloses()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, prints);
        TPrintRPFrm &f = show(Kind::Herbal, {herbal()}, 23, QStringLiteral("1"));
        QVERIFY(f.isVisible());
        f.activateWindow();
        // Key shortcuts need an active window, and a test run without a window manager may not
        // activate one by itself.
        QApplication::setActiveWindow(&f);
        const QString file = inst->dir() + QStringLiteral("/keyboard.pdf");
        // The three rows share one file name. Without this, the file from the Ctrl+P row would
        // make the Esc row look as if it had printed.
        QFile::remove(file);
        qputenv("VORN_PRINT_PDF", file.toUtf8());
        rec().clear();
        QTest::keyClick(&f, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        qunsetenv("VORN_PRINT_PDF");
        QVERIFY(!f.isVisible());
        QCOMPARE(QFile::exists(file), prints);
        QCOMPARE(rec().messages(), QStringList());
    }

    // A job that cannot start says why and leaves nothing behind.
    void failedJobPrintsNothing()
    {
        TPrintRPFrm &f = show(Kind::Herbal, {herbal()}, 23, QStringLiteral("1"));
        rec().clear();
        // The folders in this path do not exist, so the PDF cannot be opened. The message starts
        // with the fixed text, and the reason may follow it.
        const QString file = printToPdf(f, QStringLiteral("missing/folder/x.pdf"));
        QCOMPARE(rec().messages().size(), 1);
        QVERIFY(rec().messages().first().startsWith(kMsgPrintError));
        QVERIFY(!QFile::exists(file));
    }

    void printTypeZeroPrintsNothing()
    {
        TPrintRPFrm &f = show(Kind::Herbal, {herbal()}, 23, QStringLiteral("1"));
        // Changed after the preview opened, which had set the type to 1. With type 0 the click
        // closes the form without a file and without a message.
        f.PrType = 0;
        rec().clear();
        const QString file = printToPdf(f, QStringLiteral("none.pdf"));
        QVERIFY(!QFile::exists(file));
        QVERIFY(rec().messages().isEmpty());
        QVERIFY(!f.isVisible());
    }

    // The form is destroyed first so that the fonts cannot be left over from an earlier preview.
    // The title font is not set here and shows the default, 宋体 at 12.
    void fontsFromSettingsAtShow()
    {
        PrintRP::destroyForm();
        Settings s(inst->dir());
        QVERIFY(s.setPrintFont(Settings::PrintFont::Herb, {QStringLiteral("楷体"), 16}));
        QVERIFY(s.setPrintFont(Settings::PrintFont::Clinic, {QStringLiteral("黑体"), 18}));
        TPrintRPFrm &f = show(Kind::Herbal, {herbal()}, 23, QStringLiteral("1"));
        const PaperFonts fonts = f.paperFonts();
        QCOMPARE(fonts.herb, (CanvasFont{QStringLiteral("楷体"), 16, false}));
        QCOMPARE(fonts.clinic, (CanvasFont{QStringLiteral("黑体"), 18, false}));
        QCOMPARE(fonts.title, (CanvasFont{QStringLiteral("宋体"), 12, false}));
        f.hide();
        // The settings live in the installation that the whole run shares, so both fonts go back
        // to 宋体 12 for the tests that follow.
        QVERIFY(s.setPrintFont(Settings::PrintFont::Herb, {QStringLiteral("宋体"), 12}));
        QVERIFY(s.setPrintFont(Settings::PrintFont::Clinic, {QStringLiteral("宋体"), 12}));
    }

    // The QR picture named in IMAGE/WX shows on the form (taken at creation) and is saved with the picture.
    void previewsAndSavedPicture_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("herbal") << int(Kind::Herbal);
        QTest::newRow("patent") << int(Kind::Patent);
        QTest::newRow("acupuncture") << int(Kind::Acupuncture);
    }

    // Covers what the user sees and keeps: the form with the picture in it, the saved PNG and the
    // PDF, once for each kind.
    void previewsAndSavedPicture()
    {
        QFETCH(int, kind);
        // The picture is read when the form is created, so an existing form would still lack the
        // one set below.
        PrintRP::destroyForm();
        QImage qr(120, 120, QImage::Format_RGB32);
        qr.fill(Qt::white);
        QPainter p(&qr);
        // Draws a pattern of 10-pixel squares that resembles a code but holds no data. A square is
        // black when (7i + 3j) mod 5 is below 2: (0, 0) gives 0 and is black, (1, 0) gives 2 and
        // stays white.
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j)
                if ((i * 7 + j * 3) % 5 < 2)
                    p.fillRect(i * 10, j * 10, 10, 10, Qt::black);
        // The painter has to let go of the image before it is saved.
        p.end();
        const QString qrFile = inst->dir() + QStringLiteral("/舌脉图片/wx.png");
        QVERIFY(QDir().mkpath(inst->dir() + QStringLiteral("/舌脉图片")));
        QVERIFY(qr.save(qrFile));
        QVERIFY(Settings(inst->dir()).setWxPicture(qrFile));

        const QList<TPerFood> blocks = Kind(kind) == Kind::Herbal   ? QList<TPerFood>{herbal()}
                                       : Kind(kind) == Kind::Patent ? QList<TPerFood>{patent()}
                                                                    : acupuncture();
        // Kind 1 keeps its number and the others move up by one, because page 2 is the second
        // herbal page. The number is also part of the name of the saved file.
        const QString pageId = QString::number(kind == 1 ? 1 : kind + 1);
        TPrintRPFrm &f = show(Kind(kind), blocks, 23, pageId);
        QVERIFY(!f.imgWX->isHidden());
        QVERIFY(testsupport::layoutProblems(&f).isEmpty());
        testsupport::grabIfAsked(&f, QStringLiteral("printrp_%1").arg(kind));
        QVERIFY(testsupport::drawnPixels(f.Img->pixmap(), 2000));

        rec().clear();
        testsupport::click(f.RzButton1);
        QVERIFY(rec().messages().isEmpty());
        // The file is named after the visit number and the page, so each page of a visit has a
        // picture of its own.
        const QString saved = inst->dir() + QStringLiteral("/PR/240315_00012143025_") + pageId + QStringLiteral(".png");
        QImage back(saved);
        QVERIFY(!back.isNull());
        // The saved picture is as wide as the preview but 110 taller, 649 against 539.
        QCOMPARE(back.size(), QSize(588, 649));
        // On paper the herbal page carries the picture too.
        QVERIFY(QFile::exists(printToPdf(f, QStringLiteral("withqr%1.pdf").arg(kind))));
        QVERIFY(rec().messages().isEmpty());
        // Clears the setting again, so a form created later starts without the picture.
        QVERIFY(Settings(inst->dir()).setWxPicture(QString()));
    }
};

QTEST_MAIN(TestPrintRP)
#include "tst_printrp.moc"
