// The fee page's reports: the commission of the tiers, the day rows of a month, the daily report with
// its chart and commission, the yearly report by staff member, the refund list and the exports.
#include "FeeData.h"
#include "admin/PriceLogic.h"
#include "billing/Fee.h"
#include "billing/BackFeeLogic.h"
#include "billing/BuyVipLogic.h"
#include "billing/FeeLogic.h"
#include "billing/FeeReportLogic.h"
#include "billing/PayLogic.h"
#include "common/InstallFixture.h"
#include "core/Clock.h"
#include "core/Dictionary.h"
#include "core/Icons.h"
#include "core/Panel.h"
#include "prescriptions/CFLogic.h"
#include "prescriptions/Ope_MLogic.h"
#include "prescriptions/pre_mLogic.h"

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "common/TestSupport.h"

using namespace feedata;
using testsupport::click;

using testsupport::cellText;

namespace {
// The whole run stands at 10:00 on 20 March 2024, and many expected values follow from it: 三月 as
// the preset month, 32 grid rows (31 days and the totals row), a this-year period that ends on 21
// March. Moving the date means working those figures out again.
const QDateTime kNow(QDate(2024, 3, 20), QTime(10, 0));
// Tiers are parted by a bar, each as from, to and percent. On 8000 these give (5000 − 1000) × 5 %
// = 200 and (8000 − 5000) × 8 % = 240, together 440, the commission several tests expect.
const QString kTiers = QStringLiteral("1000,5000,5|5000,10000,8");

// A paid (or refunded) item of the clinic straight in the clinic file.
void addItem(TestInstall &inst, const QString &at, const QString &grp, double sum, int drId = 2, int feeState = 1,
             int shop = 1)
{
    // The quantity is 1, so price, received price and sum are one figure, and the group name
    // doubles as the item name. No his_reg or his_fee row goes with the item, so the tests that
    // use it expect report figures from his_item alone. On failure QVERIFY returns from this
    // helper only; the calling test runs on, already marked as failed.
    QVERIFY(inst.exec(QStringLiteral("tcm"),
                      QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemName, itemNum, itemPrice, "
                                     "itemRecPrice, itemSum, feeState, drId, wrDate) VALUES (?, 'V', 'P', ?, ?, 1, ?, ?, ?, ?, ?, ?)"),
                      {shop, grp, grp, sum, sum, sum, feeState, drId, at}));
}

// The cells of sheet 1 of a workbook, read back with Python's zip and XML readers.
QStringList sheetTexts(const QString &file, bool *available)
{
    // findExecutable gives an empty string when python3 is not on the path. The flag is set before
    // the early return, so a caller can tell a missing interpreter from a workbook without texts.
    const QString py = QStandardPaths::findExecutable(QStringLiteral("python3"));
    *available = !py.isEmpty();
    if (py.isEmpty())
        return {};
    // The script prints the workbook's shared strings, one to a line, with the runs of a rich text
    // joined. A cell stored as a plain number is not in that table, so a figure is found this way
    // only if the export wrote it as text, and a text used by several cells can be listed once.
    const char *script = R"(
import sys, zipfile, xml.etree.ElementTree as ET
ns = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
for si in ET.fromstring(z.read('xl/sharedStrings.xml')).iter(ns + 'si'):
    print(''.join(t.text or '' for t in si.iter(ns + 't')))
)";
    // Passing the script with -c and the file as its argument avoids a script file on disk.
    // waitForFinished blocks for at most 30 seconds, and a script that breaks off leaves a short
    // or empty list, which the callers' contains() checks then report.
    QProcess p;
    p.start(py, {QStringLiteral("-c"), QString::fromUtf8(script), file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

// QtTest runs init() and cleanup() around each test function and around each of its data rows, so
// each row starts with a fresh installation and nothing stored by one is seen by the next. The
// installation in inst comes from InstallFixture. QObject has to stay the first base class,
// because moc requires it.
class TestFeeReport : public QObject, public InstallFixture {
    Q_OBJECT

private:
    // Builds the fee page as user 1 of clinic 1 with a fixed staff list. The order of the list is
    // the order of the yearly grid: 王明中 in row 0, 赵立伟 in row 1, 刘思远 in row 2, and the totals in
    // row 3. The tests address those rows by number.
    std::unique_ptr<TFeeFrm> page(const QString &power = QStringLiteral("收费:1,日报表:1,年报表:1"))
    {
        auto f = std::make_unique<TFeeFrm>();
        f->ShopId = QStringLiteral("1");
        f->UserId = QStringLiteral("1");
        f->Power = power;
        // Each entry is id, name and tiers, and the id is what the drId of an item is matched
        // with. The three tier texts differ on purpose: a regular one, one whose first tier starts
        // at 0, and one with a part that is no number.
        f->staff = {{QStringLiteral("2"), QStringLiteral("王明中"), kTiers},
                    {QStringLiteral("3"), QStringLiteral("赵立伟"), QStringLiteral("0,5000,5|5000,10000,8")},
                    {QStringLiteral("6"), QStringLiteral("刘思远"), QStringLiteral("1000,abc,5|5000,10000,8")}};
        f->resize(1300, 720);
        // The report tabs, month choices and staff rows are expected to be filled once the page is
        // shown, so clinic, rights and staff have to be set before this call.
        f->show();
        return f;
    }
    // The row of a day in a day grid.
    static int dayRow(const QTableWidget *sg, const QString &day)
    {
        // Column 0 holds the day in the day grids and the name in the yearly grid, so the same
        // search also finds a staff member. The text has to match exactly, and a missing row gives
        // -1, which some callers check before they read a cell.
        for (int r = 0; r < sg->rowCount(); ++r)
            if (cellText(sg, r, 0) == day)
                return r;
        return -1;
    }
    // "查询" of a report: the figures are read in the background and shown when they are in.
    static void query(TFeeFrm *f, TPanel *button)
    {
        // The click only starts the read. QTRY_VERIFY keeps the event loop turning until the page
        // is no longer loading, for up to 20 seconds; a test that read the cells straight after
        // the click would see the grid as it was before the query.
        click(button);
        QTRY_VERIFY_WITH_TIMEOUT(!f->reportLoading(), 20000);
    }
    // Columns are looked up by title, so a test does not depend on the column order. The title has
    // to match in full, and one that is not in the list gives -1.
    static int col(const QStringList &titles, const char *title) { return int(titles.indexOf(QString::fromUtf8(title))); }

    // The visit as the fee page opens it, with its items of one state.
    FeeLogic::Open openVisit(const QString &visit, FeeState state, const QDate &day = kNow.date())
    {
        // The visit is searched for in the list of a single day, so a visit registered on another
        // day needs that day passed in. If it is not listed, or the read fails, o.visit stays at
        // its defaults and the item list may be empty.
        TDMServer &dm = inst->dm();
        FeeLogic::Open o;
        for (const FeeLogic::Visit &v : FeeLogic::readVisits(dm, QStringLiteral("1"), day).value_or(QList<FeeLogic::Visit>()))
            if (v.outpatNum == visit)
                o.visit = v;
        // The state picks which items come along: the unpaid ones for a settlement, the paid ones
        // for a refund.
        o.items = FeeLogic::readItems(dm, visit, state).value_or(QList<FeeLogic::Item>());
        o.shopId = QStringLiteral("1");
        o.userId = QStringLiteral("1");
        return o;
    }
    // "结算" of the visit's unpaid items as loaded, with the means given.
    void settle(const QString &visit, const QString &yhk, const QString &wx, const QString &xj, const QDateTime &at = kNow)
    {
        // Fills in what the desk would hold when nothing is taken off: the received amount as text
        // equals the amount loaded. Member balance and zfb stay at 0, so yhk, wx and xj together
        // have to make up the received sum, as 50 and 45.8 do for items of 95.80.
        FeeLogic::SettleInput in;
        in.open = openVisit(visit, FeeState::Unpaid, at.date());
        const FeeLogic::Totals t = FeeLogic::totals(in.open.items);
        in.fee = t.fee;
        in.recLoaded = t.rec;
        in.recText = FeeLogic::moneyText(t.rec);
        in.vip = in.zfb = QStringLiteral("0");
        in.yhk = yhk;
        in.wx = wx;
        in.xj = xj;
        in.now = at;
        // An empty text means the check has no objection. It runs first, so that a wrong split in
        // a test shows its message here and not merely as a failed settlement.
        QCOMPARE(FeeLogic::checkSettle(in), QString());
        QCOMPARE(FeeLogic::settle(inst->dm(), in), FeeLogic::Outcome::Ok);
    }
    void settleInCash(const QString &visit)
    {
        // The amount is taken from the unpaid items stored at this moment, so all rows of a visit
        // have to be written before this is called.
        const FeeLogic::Totals t = FeeLogic::totals(FeeLogic::readItems(inst->dm(), visit, FeeState::Unpaid).value_or(QList<FeeLogic::Item>()));
        settle(visit, QStringLiteral("0"), QStringLiteral("0"), FeeLogic::moneyText(t.rec));
    }
    // "退费" of a paid visit, all of it in the means it was paid with.
    void refundAll(const QString &visit)
    {
        // The paid items are read anew and their whole sum is given as the amount to return, with
        // nothing to the member balance. The visit is looked for on the day of kNow, so this
        // serves visits of that day only.
        FeeLogic::RefundInput out;
        out.open = openVisit(visit, FeeState::Paid);
        out.recText = FeeLogic::moneyText(FeeLogic::totals(out.open.items).rec);
        out.vip = QStringLiteral("0");
        out.now = kNow;
        QCOMPARE(FeeLogic::refund(inst->dm(), out), FeeLogic::Outcome::Ok);
    }
    // A registration of the day for a member of staff.
    VisitContext registerVisit(int patId, int drId)
    {
        // The counter runs on through the whole process, so each call gives a new visit number and
        // prescription number (D1 and R1, then D2 and R2), also when the same customer comes a
        // second time.
        static int n = 0;
        VisitContext vc;
        vc.outpatNum = QStringLiteral("D%1").arg(++n);
        vc.prNo = QStringLiteral("R%1").arg(n);
        vc.patId = patId;
        vc.shopId = 1;
        vc.drId = drId;
        vc.patName = QStringLiteral("客户%1").arg(n);
        // The row is dated ten minutes before kNow and has fee state 0, so the desk's list of the
        // day holds the visit as not yet paid when openVisit() looks for it.
        inst->exec(QStringLiteral("tcm"),
                   QStringLiteral("INSERT INTO his_reg (outpatNum, PrNo, shopId, patId, drId, Tag, wrdate, feeState) "
                                  "VALUES (?, ?, 1, ?, ?, 1, ?, 0)"),
                   {vc.outpatNum, vc.prNo, patId, drId, FeeLogic::isoTime(kNow.addSecs(-600))});
        return vc;
    }
    // An unpaid row of the visit as no page of this program writes it (a registration fee, a class of an
    // older installation).
    void storedRow(const VisitContext &vc, const QString &grp, double amount)
    {
        // The row belongs to group 4 of the visit, and its prescription number ends in the same 4.
        // With fee state 0 the next settlement picks it up together with the items the other pages
        // wrote, so it has to be stored before the visit is settled.
        QVERIFY(inst->exec(QStringLiteral("tcm"),
                           QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemName, itemNum, itemPrice, "
                                          "itemRecPrice, itemSum, feeState, prType, grpNo, drId, wrDate) "
                                          "VALUES (1, ?, ?, ?, ?, 1, ?, ?, ?, 0, 2, 4, ?, ?)"),
                           {vc.outpatNum, vc.prNo + QStringLiteral("4"), grp, grp, amount, amount, amount, vc.drId,
                            FeeLogic::isoTime(kNow.addSecs(-300))}));
    }
    // A therapy item of the shipped price list by class and name, as the item tree offers it.
    static OpeM::TherapyPlan::TreeItem treeItem(TDMServer &dm, const QString &cls, const QString &name)
    {
        // The id and prices come from the price list, so the tests do not repeat them. A name not
        // in the class, or a failed read, gives an empty item, which a caller can tell by its
        // empty opeId.
        for (const OpeM::ClassItem &it : OpeM::ReadClassItems(dm, cls).value_or(QList<OpeM::ClassItem>()))
            if (it.name == name)
                return {it.name, cls, it.opeId, it.price, it.disPrice, it.disDt2};
        return {};
    }

private slots:
    void init()
    {
        // The clock is fixed before the installation is made, so whatever is written while it is
        // set up already carries the test's date. Tests that need another date or other options
        // set the clock again and replace inst.
        Clock::setFixed(kNow);
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
    }
    void cleanup()
    {
        // Runs after a failed test too. The installation goes while the clock is still fixed, and
        // after that the real time is back for the next test.
        inst.reset();
        Clock::reset();
    }

    // Opened by its tile, the page makes its report tabs in later turns: a tab switched to first is made
    // at once and shown whole, a report operation called first makes the rest, and the page ends as one
    // made whole.
    void reportTabsInLaterTurns()
    {
        // The page made in one go is the yardstick: the page made in steps has to end with the
        // same row counts and choices, so no figures are written down here.
        const auto whole = page();
        const auto inSteps = [&whole] {
            auto f = std::make_unique<TFeeFrm>(TFeeFrm::Parts::InSteps);
            f->ShopId = whole->ShopId;
            f->UserId = whole->UserId;
            f->Power = whole->Power;
            f->staff = whole->staff;
            f->resize(1300, 720);
            f->show();
            return f;
        };
        // Nothing has let the event loop turn since show(), so the refund grid must still be a
        // null pointer. A wait placed before these checks would give the page time to make its
        // tabs and hide what is tested.
        auto f = inSteps();
        QVERIFY(f->partsLeft());
        QVERIFY(!f->sgBakPayItem);
        // The switch has to make the refund tab within this very call, because the grid is read on
        // the next line without a turn of the event loop.
        f->pg->setCurrentWidget(f->tsBack);
        QVERIFY(f->sgBakPayItem && f->sgBakPayItem->isVisible() && f->pnlTF->isVisible());
        QCOMPARE(f->sgBakPayItem->rowCount(), whole->sgBakPayItem->rowCount());
        QCOMPARE(f->cbbMn2->currentText(), whole->cbbMn2->currentText());
        QCOMPARE(f->cbbYear2->currentText(), whole->cbbYear2->currentText());
        // The list of problems is joined and compared with an empty text, so that a failure prints
        // what is wrong with the layout and not just a count.
        QCOMPARE(testsupport::layoutProblems(f->tsBack).join(u'\n'), QString());
        // From here on the event loop turns and the page makes its remaining tabs by itself. The
        // comparisons below would read grids that are not there yet if they came before this wait.
        QTRY_VERIFY_WITH_TIMEOUT(!f->partsLeft(), 60000);
        QCOMPARE(f->cbbDR->count(), whole->cbbDR->count());
        QCOMPARE(f->cbb1->currentText(), whole->cbb1->currentText());
        QCOMPARE(f->sgItemDr->rowCount(), whole->sgItemDr->rowCount());
        QCOMPARE(f->sgFeeYear->rowCount(), whole->sgFeeYear->rowCount());
        QCOMPARE(cellText(f->sgFeeYear, 1, 0), cellText(whole->sgFeeYear, 1, 0));

        auto g = inSteps();
        // Asking a fresh page for the chart's values has to make the missing parts first,
        // otherwise there would be no bars to count. The next line checks that nothing is left,
        // again without a turn of the event loop.
        QCOMPARE(g->chartValues().size(), whole->chartValues().size());
        QVERIFY(!g->partsLeft());
        g->pnlDRpClick();
        QTRY_VERIFY_WITH_TIMEOUT(!g->reportLoading(), 60000);
    }

    // ---- logic ------------------------------------------------------------------------------

    void commission_data()
    {
        QTest::addColumn<QString>("tiers");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("commission");
        // The first tier ends at 5000: (5000 − 1000) × 5 % = 200. The rest falls in the second:
        // (8000 − 5000) × 8 % = 240. Together 440.
        QTest::newRow("two tiers, 8000") << kTiers << 8000.0 << 440.0;
        QTest::newRow("below every tier") << kTiers << 800.0 << 0.0;
        // Only the part above the tier's start counts: (3000 − 1000) × 5 % = 100, not 150.
        QTest::newRow("inside the first tier") << kTiers << 3000.0 << 100.0;
        // The end of the last tier is no limit. The first tier gives 200 and the second (12000 −
        // 5000) × 8 % = 560, together 760; cut off at 10000 it would be 600.
        QTest::newRow("above the last tier's end") << kTiers << 12000.0 << 760.0;
        // At exactly 5000 the first tier is full, (5000 − 1000) × 5 % = 200, and the second has
        // nothing above its start yet.
        QTest::newRow("at a tier's start") << kTiers << 5000.0 << 200.0;
        // The first tier is passed over and adds nothing, not 5000 × 5 % = 250, so only (8000 −
        // 5000) × 8 % = 240 of the second is left.
        QTest::newRow("a tier from 0 pays nothing") << "0,5000,5|5000,10000,8" << 8000.0 << 240.0;
        QTest::newRow("empty") << "" << 8000.0 << 0.0;
        // The end of the first tier reads 0, so that tier pays nothing, and the second still gives
        // 240. A bad part spoils its own tier and not the whole text.
        QTest::newRow("a part that is no number reads 0") << "1000,abc,5|5000,10000,8" << 8000.0 << 240.0;
        // The start reads 0, and a tier from 0 pays nothing, so the result is 0 and not a
        // commission on the full amount.
        QTest::newRow("a from that is no number") << "x,5000,5" << 8000.0 << 0.0;
        QTest::newRow("a tier cut short") << "1000" << 8000.0 << 0.0;
        // Ten tiers at 0 % come first and pay nothing. The eleventh would pay on 1000 if it were
        // read, so a result of 0 shows that reading ends after ten.
        QTest::newRow("eleventh tier not read")
            << "1,2,0|1,2,0|1,2,0|1,2,0|1,2,0|1,2,0|1,2,0|1,2,0|1,2,0|1,2,0|100,200,50" << 1000.0 << 0.0;
    }
    void commission()
    {
        QFETCH(QString, tiers);
        QFETCH(double, amount);
        QFETCH(double, commission);
        // QCOMPARE compares doubles with a small relative tolerance, which forgives rounding in
        // the percentages. Against 0 there is no such tolerance, so the rows that expect 0.0 need
        // an exact zero.
        QCOMPARE(FeeReport::GetPer(tiers, amount), commission);
    }

    void dayRows_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("last");
        // The years are chosen for the length of February: 2024 is a leap year and has 29 days,
        // 2023 has 28.
        QTest::newRow("February of a leap year") << "2024" << "二月" << 29 << "2024-02-29";
        QTest::newRow("February") << "2023" << "二月" << 28 << "2023-02-28";
        QTest::newRow("April") << "今年" << "四月" << 30 << "2024-04-30";
        // The month's name carries its own year: although the year choice says 今年, which is 2024
        // here, the rows are those of December 2023.
        QTest::newRow("December of last year") << "今年" << "去年十二月" << 31 << "2023-12-31";
    }
    void dayRows()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(int, days);
        QFETCH(QString, last);
        // monthOf() turns the two choices into plain numbers with the help of today's date, and
        // SetDay() lists the days of that month. The page has to reach the same rows by
        // MonthSales(), which is checked below.
        const FeeReport::Month m = FeeReport::monthOf(year, month, kNow.date());
        const QStringList rows = FeeReport::SetDay(m.year, m.month);
        QCOMPARE(rows.size(), days);
        QCOMPARE(rows.last(), last);
        auto f = page();
        f->MonthSales(year, month, f->sgItemDr);
        // There is one row more than there are days, because row 0 holds the totals. So the row
        // number of a day is its day of the month, which other tests rely on.
        QCOMPARE(f->sgItemDr->rowCount(), days + 1);
        QCOMPARE(cellText(f->sgItemDr, 0, 0), FeeReport::kTotalRow);
        QCOMPARE(cellText(f->sgItemDr, days, 0), last);
    }

    void columnsOfGroups()
    {
        // The stored group name and the column title are not always the same. 疾病针灸 goes into 针灸,
        // and 套餐 goes into 购买套餐 in the daily report but has a column 套餐 of its own in the refund
        // list. A group without a column gives -1, since 0 is the column of the days.
        const QStringList &day = FeeReport::dailyTitles();
        QCOMPARE(FeeReport::GetRow(day, QStringLiteral("疾病针灸")), col(day, "针灸"));
        QCOMPARE(FeeReport::GetRow(day, QStringLiteral("套餐")), col(day, "购买套餐"));
        QCOMPARE(FeeReport::GetRow(day, QStringLiteral("会员退费")), -1);
        const QStringList &back = FeeReport::refundTitles();
        QCOMPARE(FeeReport::GetRow(back, QStringLiteral("套餐")), col(back, "套餐"));
        QCOMPARE(FeeReport::GetRow(back, QStringLiteral("会员充值")), -1);
        QCOMPARE(FeeReport::GetRow(FeeReport::yearlyTitles(), QStringLiteral("会员充值")), -1);
    }

    // Amounts with cents: each cell shows its figure, so the cells add up to the totals shown.
    void centsShownAsSummed_data()
    {
        QTest::addColumn<double>("herbal");
        QTest::addColumn<double>("acupuncture");
        QTest::addColumn<QStringList>("shown"); // 中药, 针灸, the day's 合计, the month's 合计
        // An amount without cents is shown without decimals, and one with cents gets two of them,
        // so 523.3 reads 523.30. The totals follow the same rule: 1000.25 + 523.3 = 1523.55.
        QTest::newRow("whole") << 100.0 << 50.0 << QStringList{"100", "50", "150", "150"};
        QTest::newRow("cents") << 1000.25 << 523.3 << QStringList{"1000.25", "523.30", "1523.55", "1523.55"};
        QTest::newRow("tenths") << 1000.2 << 523.3 << QStringList{"1000.20", "523.30", "1523.50", "1523.50"};
    }
    void centsShownAsSummed()
    {
        QFETCH(double, herbal);
        QFETCH(double, acupuncture);
        QFETCH(QStringList, shown);
        // The sums are handed over ready made, so this checks the building of the table by itself,
        // without stored items or a page.
        const QList<FeeReport::Sum> sums{{QStringLiteral("2024-03-05"), QStringLiteral("中药"), herbal},
                                         {QStringLiteral("2024-03-05"), QStringLiteral("疾病针灸"), acupuncture}};
        const FeeReport::Daily d = FeeReport::buildDaily(2024, 3, sums, QString(), false);
        const QStringList &t = FeeReport::dailyTitles();
        const int day = 5; // row 0 is the totals row
        QCOMPARE(d.table.text(day, col(t, "中药")), shown.at(0));
        QCOMPARE(d.table.text(day, col(t, "针灸")), shown.at(1));
        QCOMPARE(d.table.text(day, col(t, "合计")), shown.at(2));
        // Only one day has figures, so the month's total in row 0 has to show the same text as the
        // total of that day.
        QCOMPARE(d.table.text(0, col(t, "合计")), shown.at(3));
    }

    void periods()
    {
        // A period takes in its first day and leaves out its last: February runs from 1 February
        // to 1 March. That way an item of 23:59:59 on the last day is in, and one of 00:00:00 on
        // the next month's first is out.
        const FeeReport::Period feb = FeeReport::monthPeriod(2024, 2);
        QCOMPARE(feb.from, QDate(2024, 2, 1));
        QCOMPARE(feb.to, QDate(2024, 3, 1));
        const FeeReport::Period thisYear = FeeReport::yearPeriod(FeeReport::kThisYear, kNow.date());
        QCOMPARE(thisYear.from, QDate(2024, 1, 1));
        // The current year ends on the day after today, 21 March, so items written today are
        // counted whatever their time of day.
        QCOMPARE(thisYear.to, QDate(2024, 3, 21));
        const FeeReport::Period lastYear = FeeReport::yearPeriod(FeeReport::kLastYear, kNow.date());
        QCOMPARE(lastYear.from, QDate(2023, 1, 1));
        QCOMPARE(lastYear.to, QDate(2024, 1, 1));
        // The list begins with 今年 and then names the years from 2024 up to last year. On kNow, in
        // 2024 itself, only 今年 is left, which is why the tests below add 2023 to the choice by
        // hand.
        QCOMPARE(FeeReport::yearChoices(QDate(2026, 5, 1)),
                 (QStringList{FeeReport::kThisYear, QStringLiteral("2024"), QStringLiteral("2025")}));
        QCOMPARE(FeeReport::yearChoices(kNow.date()), QStringList{FeeReport::kThisYear});
    }

    void exportNames()
    {
        // The names are built from the choices: staff, year and month for the daily report, month
        // and year for the refund list. For the yearly report 去年 is turned into its number, 2023
        // seen from kNow, so the file name still makes sense a year later.
        QCOMPARE(FeeReport::dailyExportName(FeeReport::kAllStaff, 2025, QStringLiteral("一月")),
                 QStringLiteral("全部人员_2025一月_日报表.xlsx"));
        QCOMPARE(FeeReport::yearlyExportName(FeeReport::kLastYear, kNow.date()), QStringLiteral("2023年_年报表.xlsx"));
        QCOMPARE(FeeReport::refundExportName(2024, QStringLiteral("三月")), QStringLiteral("2024三月退费明细表.xlsx"));
    }

    // ---- the page ---------------------------------------------------------------------------

    void setUpOnFirstShow()
    {
        auto f = page();
        QCOMPARE(f->cbbDR->currentText(), FeeReport::kAllStaff);
        // The four entries are 全部人员 and the three members that page() sets. In the same way the
        // yearly grid below has four rows, one for each member and one for the totals, and the day
        // grids have 32 for the 31 days of March.
        QCOMPARE(f->cbbDR->count(), 4);
        QCOMPARE(f->cbb1->currentText(), QStringLiteral("三月"));
        QCOMPARE(f->cbbMn2->currentText(), QStringLiteral("三月"));
        QCOMPARE(f->cbbYear1->currentText(), FeeReport::kThisYear);
        QCOMPARE(f->sgItemDr->rowCount(), 32);
        QCOMPARE(f->sgBakPayItem->rowCount(), 32);
        QCOMPARE(f->sgFeeYear->rowCount(), 4);
        QCOMPARE(cellText(f->sgFeeYear, 2, 0), QStringLiteral("刘思远"));
        // The chart may not have been made yet when the page opens, so a null pointer counts as
        // not shown.
        QVERIFY(!f->Chart1 || !f->Chart1->isVisible());
        QVERIFY(Gui::hasIcon(QStringLiteral("office-chart-bar")));
        QVERIFY(Gui::hasIcon(QStringLiteral("table")));
        // The month choice lays out the day rows at once.
        f->cbb1->setCurrentText(QStringLiteral("二月"));
        // 2024 is a leap year: 29 days and the totals row make 30. The rows change with the choice
        // alone, before any query, and in the same way April gives 31 in the refund grid.
        QCOMPARE(f->sgItemDr->rowCount(), 30);
        f->cbbMn2->setCurrentText(QStringLiteral("四月"));
        QCOMPARE(f->sgBakPayItem->rowCount(), 31);
    }

    void dailyReportAndChart()
    {
        // The rows that must count add up to 150 on the 5th, 30 on the 7th, 1780 on the 8th and 30
        // on the 31st, 1990 in all. The others each break one condition (month, fee state or
        // clinic), so if one were let in, a total checked below would be too high.
        addItem(*inst, QStringLiteral("2024-03-05 09:10:00"), QStringLiteral("中药"), 100);
        addItem(*inst, QStringLiteral("2024-03-05 11:00:00"), QStringLiteral("疾病针灸"), 50, 3);
        addItem(*inst, QStringLiteral("2024-03-31 23:59:59"), QStringLiteral("成药"), 30);
        addItem(*inst, QStringLiteral("2024-04-01 00:00:00"), QStringLiteral("中药"), 1000); // the next month's 1st
        addItem(*inst, QStringLiteral("2024-02-29 23:59:59"), QStringLiteral("中药"), 1000);
        addItem(*inst, QStringLiteral("2024-03-06 10:00:00"), QStringLiteral("中药"), 500, 2, 0);  // unpaid
        addItem(*inst, QStringLiteral("2024-03-06 10:00:00"), QStringLiteral("中药"), 500, 2, -1); // refunded
        addItem(*inst, QStringLiteral("2024-03-06 10:00:00"), QStringLiteral("中药"), 500, 2, 1, 2); // another clinic
        addItem(*inst, QStringLiteral("2024-03-07 10:00:00"), QStringLiteral("针灸"), 20, 3);
        addItem(*inst, QStringLiteral("2024-03-07 10:30:00"), QStringLiteral("疾病针灸"), 10, 3);
        addItem(*inst, QStringLiteral("2024-03-08 10:00:00"), QStringLiteral("套餐"), 700, 1);
        addItem(*inst, QStringLiteral("2024-03-08 10:00:00"), QStringLiteral("会员充值"), 1000, 1);
        addItem(*inst, QStringLiteral("2024-03-08 10:00:00"), QStringLiteral("推拿"), 80, 3); // a class of no column
        auto f = page();
        f->pg->setCurrentWidget(f->tsDay);
        query(f.get(), f->pnlDRp);
        const QStringList &t = FeeReport::dailyTitles();
        QTableWidget *sg = f->sgItemDr;
        // Rows are found by their date and not by a fixed number, so the checks also show that the
        // figures stand beside the right day.
        const int d5 = dayRow(sg, QStringLiteral("2024-03-05"));
        QCOMPARE(cellText(sg, d5, col(t, "中药")), QStringLiteral("100"));
        QCOMPARE(cellText(sg, d5, col(t, "针灸")), QStringLiteral("50"));
        QCOMPARE(cellText(sg, d5, col(t, "合计")), QStringLiteral("150"));
        // A day without items of a kind leaves its cell empty, while the totals row shows 0 for a
        // kind without items, as 护理 does further down.
        QCOMPARE(cellText(sg, d5, col(t, "成药")), QString());
        // 针灸 and 疾病针灸 of one day add up in one cell.
        const int d7 = dayRow(sg, QStringLiteral("2024-03-07"));
        QCOMPARE(cellText(sg, d7, col(t, "针灸")), QStringLiteral("30"));
        const int d8 = dayRow(sg, QStringLiteral("2024-03-08"));
        QCOMPARE(cellText(sg, d8, col(t, "购买套餐")), QStringLiteral("700"));
        QCOMPARE(cellText(sg, d8, col(t, "会员充值")), QStringLiteral("1000"));
        QCOMPARE(cellText(sg, d8, col(t, "合计")), QStringLiteral("1780")); // 推拿 counts in the day's total
        QCOMPARE(cellText(sg, dayRow(sg, QStringLiteral("2024-03-06")), col(t, "合计")), QString());
        // The last day counts; the next month's 1st and the month before do not.
        QCOMPARE(cellText(sg, dayRow(sg, QStringLiteral("2024-03-31")), col(t, "成药")), QStringLiteral("30"));
        QCOMPARE(cellText(sg, 0, col(t, "中药")), QStringLiteral("100"));
        QCOMPARE(cellText(sg, 0, col(t, "针灸")), QStringLiteral("80"));
        QCOMPARE(cellText(sg, 0, col(t, "护理")), QStringLiteral("0"));
        // 150 + 30 + 1780 + 30 = 1990. The 80 of 推拿 is part of it although no column shows it, so
        // the columns alone add up to 1910.
        QCOMPARE(cellText(sg, 0, col(t, "合计")), QStringLiteral("1990"));
        QCOMPARE(cellText(sg, 0, col(t, "提成")), QString()); // all staff: no commission

        const auto bars = f->chartValues();
        // There is one bar for each kind of income, in the order of the columns, and its value is
        // the month's figure from the totals row. Bar 4 is 针灸 with 50 + 20 + 10 = 80.
        QCOMPARE(bars.size(), 8);
        QCOMPARE(bars.at(0), qMakePair(QStringLiteral("中药"), 100.0));
        QCOMPARE(bars.at(4), qMakePair(QStringLiteral("针灸"), 80.0));
        QCOMPARE(bars.at(6), qMakePair(QStringLiteral("购买套餐"), 700.0));
        QCOMPARE(bars.at(7), qMakePair(QStringLiteral("会员充值"), 1000.0));
        testsupport::grabIfAsked(f.get(), QStringLiteral("fee_daily"));
        // Image1 puts the chart in the place of the grid and Image2 brings the grid back. The
        // chart is filled by the query before, so that one has to come first.
        click(f->Image1);
        QVERIFY(f->Chart1->isVisible());
        QVERIFY(!sg->isVisible());
        QCOMPARE(f->Chart1->size(), QSize(1022, 442));
        // The chart has a fixed width and is centred on the tab. One pixel of difference is
        // allowed, because halving an odd remainder loses half a pixel.
        QVERIFY(qAbs(f->Chart1->x() - (f->tsDay->width() - 1022) / 2) <= 1);
        // The bar stays on top and in sight above the chart.
        for (QWidget *w : {static_cast<QWidget *>(f->cbbDR), static_cast<QWidget *>(f->cbbYear1),
                           static_cast<QWidget *>(f->cbb1), static_cast<QWidget *>(f->pnlDRp)}) {
            QVERIFY(w->isVisible());
            QVERIFY(w->y() < 60);
            QVERIFY(w->geometry().bottom() < f->Chart1->y());
        }
        QCOMPARE(testsupport::layoutProblems(f->tsDay).join(u'\n'), QString());
        testsupport::grabIfAsked(f.get(), QStringLiteral("fee_chart"));
        click(f->Image2);
        QVERIFY(!f->Chart1 || !f->Chart1->isVisible());
        QVERIFY(sg->isVisible());
    }

    // One day of the cashier's work through the logic that does it: a visit paid in cash, one by bank
    // card, one split over two means, a top-up, a package sold and paid, two sessions drawn from that
    // package, and a visit settled and refunded. The report's money is what his_fee holds as received;
    // the package sessions (2 × 26) stand apart.
    void dailyTotalIsMoneyTaken_data()
    {
        // Each row looks at one column, and since each row gets a new installation, the whole day
        // of work is done again for it. The columns of takings add up to 48.50 + 40 + 10 + 35.80 +
        // 60 + 260 + 500 = 954.30.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("day");   // the day's cell
        QTest::addColumn<QString>("month"); // the month's cell in row 0
        QTest::newRow("中药: cash 48.5") << "中药" << "48.50" << "48.50";
        QTest::newRow("针灸: bank card") << "针灸" << "40" << "40";
        QTest::newRow("挂号费: bank card") << "挂号费" << "10" << "10";
        QTest::newRow("成药: split") << "成药" << "35.80" << "35.80";
        QTest::newRow("护理: split") << "护理" << "60" << "60";
        // The sessions were paid for when the package was bought, so they are no income of this
        // day: the day's cell stays empty and the month shows 0. They appear in the two 套餐支付
        // columns instead.
        QTest::newRow("艾灸: package sessions only") << "艾灸" << "" << "0";
        QTest::newRow("购买套餐") << "购买套餐" << "260" << "260";
        QTest::newRow("会员充值") << "会员充值" << "500" << "500";
        QTest::newRow("合计: money taken") << "合计" << "954.30" << "954.30";
        QTest::newRow("套餐支付次数") << "套餐支付次数" << "2" << "2";
        QTest::newRow("套餐支付金额") << "套餐支付金额" << "52" << "52";
    }
    void dailyTotalIsMoneyTaken()
    {
        QFETCH(QString, title);
        QFETCH(QString, day);
        QFETCH(QString, month);
        TDMServer &dm = inst->dm();
        const QString at = FeeLogic::isoTime(kNow.addSecs(-3600));
        // Writes an unpaid item without a discount, its sum being quantity times price. All of
        // them are dated 09:00 on the day of kNow, so they fall on the day that is looked at.
        auto item = [&](const QString &visit, const QString &grp, double qty, double price) {
            QVERIFY(inst->exec(QStringLiteral("tcm"),
                               QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemName, itemNum, "
                                              "itemPrice, itemDisPrice, itemRecPrice, itemSum, feeState, prType, grpNo, drId, "
                                              "wrDate) VALUES (1, ?, ?, ?, ?, ?, ?, 0, ?, ?, 0, 1, 1, 3, ?)"),
                               {visit, QStringLiteral("P") + visit + QStringLiteral("1"), grp, grp, qty, price, price,
                                qty * price, at}));
        };

        const int cash = addPat(*inst, QStringLiteral("甲"));
        const QString a = addVisit(*inst, cash, kNow.addSecs(-3600));
        item(a, QStringLiteral("中药"), 1, 48.5);
        settle(a, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("48.5"));

        const int card = addPat(*inst, QStringLiteral("乙"));
        const QString b = addVisit(*inst, card, kNow.addSecs(-3500));
        item(b, QStringLiteral("针灸"), 1, 40);
        item(b, QStringLiteral("挂号费"), 1, 10);
        settle(b, QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("0"));

        const int split = addPat(*inst, QStringLiteral("丙"));
        const QString c = addVisit(*inst, split, kNow.addSecs(-3400));
        item(c, QStringLiteral("成药"), 2, 17.9);
        item(c, QStringLiteral("护理"), 1, 60);
        // The items come to 2 × 17.9 + 60 = 95.80, paid with 50 by wx and 45.8 in cash. The report
        // has to show the kinds of items and must not be misled by the two means of payment.
        settle(c, QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("45.8"));

        const int topUp = addPat(*inst, QStringLiteral("丁"));
        // The customer pays 500 and gets 50 on top. Only the 500 is money received, so 会员充值 is
        // expected to show 500 and not 550.
        PayLogic::Input topUpIn{topUp, QStringLiteral("500"), QStringLiteral("50"), PayLogic::kWeChat, true,
                                QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("T3"), QStringLiteral("T"), kNow};
        QVERIFY(PayLogic::save(dm, topUpIn));

        // 艾条灸: ten uses for 260, 26 a use; paid in cash, then two uses drawn in a therapy visit.
        const int pkg = addPat(*inst, QStringLiteral("王芳"));
        // The purchase only writes an unpaid visit with the numbers given here, and the settlement
        // below takes the money. Just after that the package must still hold its ten uses, which
        // is checked before any is drawn.
        BuyVip::Purchase buy;
        buy.patId = pkg;
        buy.role = QStringLiteral("前台");
        buy.shopId = QStringLiteral("1");
        buy.userId = QStringLiteral("1");
        buy.choices = {{QStringLiteral("艾条灸"), 260, 10, 7006, 1}};
        buy.prNo3 = QStringLiteral("BUY3");
        buy.outpatNum = QStringLiteral("BUY");
        buy.now = kNow.addSecs(-3300);
        QCOMPARE(BuyVip::buy(dm, buy).outcome, BuyVip::Outcome::Ok);
        settle(QStringLiteral("BUY"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("260"));
        const auto package = OpeM::GetPackage(dm, pkg, QStringLiteral("7006"));
        QVERIFY(package && package->remaining == 10);
        const QString session = addVisit(*inst, pkg, kNow.addSecs(-3200));
        OpeM::TherapyPlan plan;
        // The tree item carries the list price of 30, but with the package handed in, the use is
        // valued at 260 / 10 = 26. That is where the 52 for two uses comes from, and not 60.
        QVERIFY(plan.addTreeItem({QStringLiteral("艾条灸"), QStringLiteral("艾灸"), QStringLiteral("7006"), 30, 0, {}},
                                 package, kNow.date()));
        // The count is changed the way a user types it into the grid. A result that reads as false
        // means the edit was accepted, and the empty text of ChkDosage() means the plan may be
        // saved.
        QVERIFY(!plan.cellEdited(plan.group(1), 1, OpeM::ColNum, QStringLiteral("2")));
        QCOMPARE(plan.ChkDosage(), QString());
        VisitContext vc;
        vc.prNo = QStringLiteral("P") + session;
        vc.outpatNum = session;
        vc.patId = pkg;
        vc.shopId = 1;
        vc.drId = 3;
        QVERIFY(dm.ExecLstSql(plan.GetSql(PrItems::Visit(vc, kNow.date(), nullptr))));

        // Settled and refunded the same day: neither takings nor received.
        const int back = addPat(*inst, QStringLiteral("戊"));
        const QString r = addVisit(*inst, back, kNow.addSecs(-3100));
        item(r, QStringLiteral("中药"), 1, 100);
        settle(r, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("100"));
        refundAll(r);

        const double received = inst->scalar(QStringLiteral("SELECT SUM(recfee) FROM his_fee WHERE state = 1")).toDouble();
        // Amounts are compared as whole cents, since sums of doubles such as 48.5 and 35.8 need
        // not be exact. 95430 stands for the 954.30 worked out above, without the visit that was
        // refunded.
        QCOMPARE(FeeLogic::cents(received), qint64(95430));
        auto f = page();
        f->pg->setCurrentWidget(f->tsDay);
        query(f.get(), f->pnlDRp);
        const QStringList &t = FeeReport::dailyTitles();
        const int d = dayRow(f->sgItemDr, kNow.date().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(cellText(f->sgItemDr, d, col(t, qPrintable(title))), day);
        QCOMPARE(cellText(f->sgItemDr, 0, col(t, qPrintable(title))), month);
        const auto sums = FeeReport::readDays(dm, QStringLiteral("1"), FeeReport::monthPeriod(2024, 3), FeeState::Paid);
        QVERIFY(sums);
        // The report is built from the items and the received sum from the payments, two separate
        // tables. Their agreement is the point of this test.
        QCOMPARE(FeeLogic::cents(FeeReport::buildDaily(2024, 3, *sums, QString(), false).total), FeeLogic::cents(received));
    }

    // One day of every kind of item the program writes or ships, written by the pages that write them
    // (the herbal and patent pages, the therapy page with a tree item of each class, a plan and two
    // navel-needle points, the package purchase and a session drawn from it, the top-up) and the two
    // rows no page writes (a registration fee, a class of an older installation), settled and one visit
    // refunded at the desk. Each report shows the worked figures, and its totals are the stored rows'.
    void everyKindOfItemInTheReports()
    {
        // The test needs the shipped herbs, treatment plans and price list, which it asks for with
        // this option, so the installation from init() is replaced before anything is stored.
        TestInstall::Options o;
        o.knowledge = true;
        inst = std::make_unique<TestInstall>(o);
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        TDMServer &dm = inst->dm();
        TDictionary dict;
        // Herbs and pills are looked up in the dictionary's lists by name, so both lists have to
        // be loaded before the prescriptions are put together.
        QVERIFY(dict.GetAliases() && dict.GetHerbPriceList());
        const QDate today = kNow.date();
        auto run = [&dm](const QList<SqlStatement> &l) { return dm.ExecLstSql(l); };

        // 王明中's visit: 党参 12 g and 黄芪 15 g for 7 doses (21 + 12.60), 香砂养胃丸 2 × 19, a fee of 20.
        const VisitContext herbal = registerVisit(addPat(*inst, QStringLiteral("甲")), 2);
        // An amount is grams times doses times the price of a gram. 党参 comes to 12 × 7 = 84 g for
        // 21 and 黄芪 to 15 × 7 = 105 g for 12.60, together the 33.60 expected under 中药. The last
        // line of the loop moves on to the next cell, so the two herbs do not overwrite each
        // other.
        PreM::HerbPrescription herbs(dict);
        herbs.day = QStringLiteral("7");
        int cell = 0;
        for (const auto &[name, dose] : {std::pair{"党参", "12"}, std::pair{"黄芪", "15"}}) {
            const auto herb = dict.GetHerbPriceByName(QString::fromUtf8(name), QStringLiteral("1"));
            QVERIFY(herb);
            herbs.cells[cell] = {};
            herbs.cells[cell].id = herb->id;
            herbs.cells[cell].name = QString::fromUtf8(name);
            herbs.cells[cell].dosage = QString::fromUtf8(dose);
            herbs.cells[cell++].price = herb->price;
        }
        QVERIFY(run(herbs.GetSQL(QStringLiteral("1"), 1, PrItems::Visit(herbal, today, &dm.cipher()))));
        CF::PatentPrescription patent;
        const QList<TAliease> pills = CF::PatentPrescription::search(dict.LstHerbPrice, QStringLiteral("香砂养胃丸"));
        QVERIFY(!pills.isEmpty() && patent.pick(1, pills.first()));
        patent.rows[1].num = QStringLiteral("2");
        QVERIFY(run(patent.GetSQL(PrItems::Visit(herbal, today, &dm.cipher()))));
        storedRow(herbal, QStringLiteral("挂号费"), 20);
        // Herbs, pills and the registration fee are all written by now, so the cash amount becomes
        // 33.60 + 38 + 20 = 91.60, which is also the member's 小计 in the yearly report.
        settleInCash(herbal.outpatNum);

        // 赵立伟's therapy visit: 颈肩部推拿 60 (护理), 艾条灸 30, 普通针刺 30, the lumbar plan's four
        // points (4 × 5, 疾病针灸) and the navel-needle points 坤地 and 艮山 (2 × 10, stored without a class).
        const VisitContext therapy = registerVisit(addPat(*inst, QStringLiteral("乙")), 3);
        OpeM::TherapyPlan plan;
        const auto lumbar = OpeM::ReadPlan(dm, QStringLiteral("腰痛针灸方案"));
        QVERIFY(lumbar);
        // The plan only lists the ids of its points, so their prices are collected here by id and
        // handed to loadPlan() through a function. An id that is not in the list would give a
        // price of 0 and show up in the settlement of 160.
        QHash<QString, double> pointPrice;
        for (const OpeM::ClassItem &it : OpeM::ReadClassItems(dm, QStringLiteral("针灸")).value_or(QList<OpeM::ClassItem>()))
            pointPrice.insert(it.opeId, it.price);
        plan.loadPlan(QStringLiteral("腰痛针灸方案"), lumbar->ids, [&](const QString &id) { return pointPrice.value(id); });
        for (const auto &[cls, name] : {std::pair{"护理", "颈肩部推拿"}, std::pair{"艾灸", "艾条灸"}, std::pair{"针灸", "普通针刺"}})
            QVERIFY2(plan.addTreeItem(treeItem(dm, QString::fromUtf8(cls), QString::fromUtf8(name)), std::nullopt, today), name);
        // The navel-needle points go into a group of their own, and its index is needed to add
        // them. They are stored without a class, and the reports are still expected to count their
        // 20 under 针灸.
        OpeM::Group *navel = plan.GetOpe_MModFra(true);
        QVERIFY(navel);
        plan.addNavel(navel->OpeIdx, QStringLiteral("2280"), QStringLiteral("坤地"), pointPrice.value(QStringLiteral("2280")));
        plan.addNavel(navel->OpeIdx, QStringLiteral("2281"), QStringLiteral("艮山"), pointPrice.value(QStringLiteral("2281")));
        QVERIFY(run(plan.GetSql(PrItems::Visit(therapy, today, &dm.cipher()))));
        // 60 + 30 + 30 + 4 × 5 + 2 × 10 = 160. A price that differs from the list would already
        // fail here, because the payment would no longer match the items.
        settle(therapy.outpatNum, QStringLiteral("0"), QStringLiteral("160"), QStringLiteral("0"));

        // A 推拿 of an older installation's own class, 80, paid by bank card.
        const VisitContext older = registerVisit(addPat(*inst, QStringLiteral("丙")), 3);
        storedRow(older, QStringLiteral("推拿"), 80);
        settle(older.outpatNum, QStringLiteral("80"), QStringLiteral("0"), QStringLiteral("0"));

        // 推拿 80 (护理) and an older 拔罐 30, settled and refunded.
        const VisitContext back = registerVisit(addPat(*inst, QStringLiteral("丁")), 3);
        OpeM::TherapyPlan backPlan;
        QVERIFY(backPlan.addTreeItem(treeItem(dm, QStringLiteral("护理"), QStringLiteral("推拿")), std::nullopt, today));
        QVERIFY(run(backPlan.GetSql(PrItems::Visit(back, today, &dm.cipher()))));
        // 拔罐 has no column in the refund list either. It is there so that 小计 (80 + 30 = 110)
        // differs from the one column that is filled, 护理 with 80.
        storedRow(back, QStringLiteral("拔罐"), 30);
        settleInCash(back.outpatNum);
        refundAll(back.outpatNum);

        // A top-up of 500 (gift 50); 艾条灸 ten uses for 260 bought at the desk and paid, one use drawn (26).
        const int member = addPat(*inst, QStringLiteral("戊"));
        PayLogic::Input topUp{member, QStringLiteral("500"), QStringLiteral("50"), PayLogic::kWeChat, true,
                              QStringLiteral("1"), QStringLiteral("1"), QString(), QString(), kNow};
        QVERIFY(PayLogic::save(dm, topUp));
        const OpeM::TherapyPlan::TreeItem moxa = treeItem(dm, QStringLiteral("艾灸"), QStringLiteral("艾条灸"));
        BuyVip::Purchase buy;
        buy.patId = member;
        buy.role = QStringLiteral("前台");
        buy.shopId = QStringLiteral("1");
        buy.userId = QStringLiteral("1");
        buy.choices = {{moxa.name, 260, 10, moxa.opeId.toLongLong(), 1}};
        buy.now = kNow;
        // No visit number is set in the purchase this time, so buy() makes one and hands it back.
        // The settlement has to use that number.
        const BuyVip::Result bought = BuyVip::buy(dm, buy);
        QCOMPARE(bought.outcome, BuyVip::Outcome::Ok);
        settleInCash(bought.outpatNum);
        VisitContext session = registerVisit(member, 3);
        OpeM::TherapyPlan sessionPlan;
        // The package is read after its purchase has been paid, and the session drawn from it is
        // not settled at the desk: its 26 was paid with the package. It counts as the member's
        // work in the yearly report but not as money in the daily one.
        QVERIFY(sessionPlan.addTreeItem(moxa, OpeM::GetPackage(dm, member, moxa.opeId), today));
        QVERIFY(run(sessionPlan.GetSql(PrItems::Visit(session, today, &dm.cipher()))));

        // The worked figures: report, row (day or staff member), column, cell.
        const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
        // Keeps each figure beside the report, row and column where it is expected, so a single
        // loop can check all three grids. An empty row name stands for the last row of the yearly
        // grid.
        struct Cell {
            int report; // 0 daily, 1 yearly, 2 refunds
            QString row;
            const char *column;
            QString shown;
        };
        // The daily total is 33.60 + 38 + 60 + 30 + 70 + 20 + 260 + 500 = 1011.60 and the 80
        // without a column, 1091.60. In the yearly report 艾灸 is 30 + 26 = 56, and 60 + 56 + 70 +
        // 80 makes 266; with 91.60 of the other member that is 357.60.
        const QList<Cell> expected{
            {0, day, "中药", "33.60"}, {0, day, "成药", "38"}, {0, day, "护理", "60"}, {0, day, "艾灸", "30"},
            {0, day, "针灸", "70"}, {0, day, "挂号费", "20"}, {0, day, "购买套餐", "260"}, {0, day, "会员充值", "500"},
            // 80 of the older class has no column and still counts.
            {0, day, "合计", "1091.60"}, {0, day, "套餐支付次数", "1"}, {0, day, "套餐支付金额", "26"},
            {0, FeeReport::kTotalRow, "合计", "1091.60"},
            {1, "王明中", "中药", "33.60"}, {1, "王明中", "成药", "38"}, {1, "王明中", "挂号费", "20"},
            {1, "王明中", "小计", "91.60"},
            // The member's work: the session drawn from the package in 艾灸, the older class in 小计.
            {1, "赵立伟", "护理", "60"}, {1, "赵立伟", "艾灸", "56"}, {1, "赵立伟", "针灸", "70"},
            {1, "赵立伟", "小计", "266"}, {1, "", "小计", "357.60"},
            {2, day, "护理", "80"}, {2, day, "小计", "110"}, {2, FeeReport::kTotalRow, "小计", "110"},
        };
        auto f = page();
        query(f.get(), f->pnlDRp);
        query(f.get(), f->pnlYRP);
        query(f.get(), f->pnlTF);
        // The order is that of the report numbers in Cell, which are used as the index into this
        // list.
        const QList<QPair<QTableWidget *, QStringList>> grids{{f->sgItemDr, FeeReport::dailyTitles()},
                                                             {f->sgFeeYear, FeeReport::yearlyTitles()},
                                                             {f->sgBakPayItem, FeeReport::refundTitles()}};
        for (const Cell &c : expected) {
            QTableWidget *sg = grids.at(c.report).first;
            // The yearly grid has no label for its totals in column 0, so dayRow() cannot find
            // that row; it is the last one.
            const int r = c.row.isEmpty() ? sg->rowCount() - 1 : dayRow(sg, c.row);
            QVERIFY2(r >= 0, qPrintable(c.row));
            QCOMPARE(cellText(sg, r, col(grids.at(c.report).second, c.column)), c.shown);
        }

        // The totals are the stored rows': the day's payments, the members' paid items the yearly report
        // counts (package sales and top-ups are no member's work), the refunded items.
        auto cents = [this](const char *sql) { return FeeLogic::cents(num(QString::fromUtf8(sql))); };
        QCOMPARE(FeeLogic::cents(FeeLogic::num(cellText(f->sgItemDr, dayRow(f->sgItemDr, day), col(FeeReport::dailyTitles(), "合计")))),
                 cents("SELECT SUM(recfee) FROM his_fee WHERE state = 1"));
        // COALESCE keeps the rows without a class: for a NULL group, NOT IN gives NULL, and the
        // row would drop out of the sum. The three ids are those of the staff list that page()
        // sets.
        QCOMPARE(FeeLogic::cents(FeeLogic::num(cellText(f->sgFeeYear, f->sgFeeYear->rowCount() - 1, col(FeeReport::yearlyTitles(), "小计")))),
                 cents("SELECT SUM(itemSum) FROM his_item WHERE feeState = 1 AND drId IN (2, 3, 6) "
                       "AND COALESCE(grpName, '') NOT IN ('套餐', '会员充值')"));
        QCOMPARE(FeeLogic::cents(FeeLogic::num(cellText(f->sgBakPayItem, 0, col(FeeReport::refundTitles(), "小计")))),
                 cents("SELECT SUM(itemSum) FROM his_item WHERE feeState = -1"));
        QCOMPARE(cents("SELECT SUM(itemSum) FROM his_item WHERE feeState = -1"),
                 cents("SELECT SUM(recfee) FROM his_fee WHERE state = -1"));
    }

    // A package bought on one day (艾条灸 ten uses for 260: cash 160, bank card 100), refunded on its own the
    // next day through 服务套餐 → 退费, and the purchase visit refunded at the desk the day after. Alone in
    // the visit, nothing is left to refund: it says so, asks nothing and changes nothing. Beside a session of
    // 推拿 100, only the 100 goes back (asked with 否 as the default) and the 260 stays received on the
    // purchase day. Each day's 合计 is that day's paid rows; the later days take nothing in.
    void refundAfterThePackageRefund_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QString>("listed");   // the visit's state in the list afterwards
        QTest::addColumn<QStringList>("shown"); // 实收金额, 现金, 银行卡 of the visit opened again
        QTest::addColumn<QString>("feeRows");   // his_fee: state:recfee:xj:yhk:day by id
        // The purchase day is two days before kNow, 18 March. Both his_fee rows expected in the
        // second case carry that day, so the refund at the desk moves no takings to another day.
        const QString day0 = kNow.date().addDays(-2).toString(Qt::ISODate);
        QTest::newRow("package alone") << false << FeeLogic::kMsgNothingLeft << QStringList{} << FeeLogic::kStatePaid
                                       << QStringList{"260", "160", "100"}
                                       << QStringLiteral("1:260:160:100:%1").arg(day0);
        // Paid were 360, as 260 in cash and 100 by card. The desk marks that payment as refunded
        // and writes a new one for the 260 that stays, all in cash; the 100 of the session goes
        // back to the card. This is why the reopened visit shows 100, 0 and 100.
        QTest::newRow("package and a session") << true << FeeLogic::kMsgRefundDone
                                               << QStringList{FeeLogic::kAskRefund.arg(QStringLiteral("郑秀英"),
                                                                                       QStringLiteral("100"))}
                                               << FeeLogic::kStateRefunded << QStringList{"100", "0", "100"}
                                               << QStringLiteral("-1:360:260:100:%1 1:260:260:0:%1").arg(day0);
    }
    void refundAfterThePackageRefund()
    {
        QFETCH(bool, session);
        QFETCH(QString, message);
        QFETCH(QStringList, questions);
        QFETCH(QString, listed);
        QFETCH(QStringList, shown);
        QFETCH(QString, feeRows);
        TDMServer &dm = inst->dm();
        const QDateTime bought(kNow.date().addDays(-2), QTime(9, 30));
        const QDateTime packageBack(kNow.date().addDays(-1), QTime(11, 0));
        // The clock is moved to the time of each step, first the purchase, then the package
        // refund, then the desk, so that code reading the current time agrees with the times
        // passed in.
        Clock::setFixed(bought);
        const int pat = addPat(*inst, QStringLiteral("郑秀英"));
        const BuyVip::Result r = BuyVip::buy(dm, deskPurchase(pat, {QStringLiteral("艾条灸"), 260, 10, 7006, 1}, bought));
        QCOMPARE(r.outcome, BuyVip::Outcome::Ok);
        // The session is added to the purchase visit before it is settled, so one payment covers
        // both. Its prescription number is that of the package with the last digit replaced by 4,
        // the number of its group.
        if (session)
            QVERIFY(inst->exec(QStringLiteral("tcm"),
                               QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemName, itemNum, "
                                              "itemPrice, itemDisPrice, itemRecPrice, itemSum, feeState, prType, grpNo, "
                                              "drId, wrDate) VALUES (1, ?, ?, '护理', '推拿', 1, 100, 0, 100, 100, 0, 2, 4, 3, ?)"),
                               {r.outpatNum, r.prNo3.chopped(1) + QStringLiteral("4"), FeeLogic::isoTime(bought)}));
        settle(r.outpatNum, QStringLiteral("100"), QStringLiteral("0"), session ? QStringLiteral("260") : QStringLiteral("160"),
               bought.addSecs(600));

        Clock::setFixed(packageBack);
        BackFeeLogic::Input back{pat, BackFeeLogic::kPackageGrp, BackFeeLogic::kPackageItem, QStringLiteral("1"),
                                 QStringLiteral("1"), QString(), QString(), packageBack};
        // No use has been drawn, so the package is given back at its full price of 260. The
        // payment row of the visit is expected to stay as it was, which the first case shows with
        // 1:260:160:100.
        QCOMPARE(BackFeeLogic::refund(dm, back, QStringLiteral("260")).outcome, BackFeeLogic::Outcome::Ok);

        // The desk, today: the purchase day's list, the visit, "退费".
        Clock::setFixed(kNow);
        auto f = page();
        // The desk lists the visits of one day. Without going back to the purchase day the visit
        // would not be in the list and openIt() would return -1.
        f->dtp1->setDate(bought.date());
        f->pnlSearchFeeClick();
        // Column 7 holds the visit number. The row is selected and then opened by the page's own
        // click handler, and its number is returned. It is searched for anew each time, because
        // the list may be different after a refund.
        const auto openIt = [&] {
            for (int row = 0; row < f->sgFeeNo->rowCount(); ++row)
                if (cellText(f->sgFeeNo, row, 7) == r.outpatNum) {
                    f->sgFeeNo->setCurrentCell(row, 0);
                    f->sgFeeNoClick();
                    return row;
                }
            return -1;
        };
        QVERIFY(openIt() >= 0);
        // The visit still counts as paid after the package refund, so the button opens the way to
        // a refund and not to a settlement.
        QCOMPARE(f->payMode(), TFeeFrm::PayMode::Refund);
        rec().clear();
        // Questions are answered with yes, so a refund that is asked about really goes through.
        // The recorder was emptied just before, so only the messages and questions of this click
        // are compared.
        rec().defaultAnswer = true;
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{message});
        QCOMPARE(rec().questions(), questions);
        QVERIFY(testsupport::questionsDefaultNo(rec()));
        // Turns each payment into state:received:cash:card:day in the order of the ids, so one
        // comparison covers the number of rows as well as their contents.
        const QStringList stored = [&] {
            QStringList out;
            const auto q = inst->query(QStringLiteral("tcm"), QStringLiteral("SELECT state, recfee, xj, yhk, substr(wrDate, 1, 10) "
                                                                           "FROM his_fee ORDER BY id"));
            for (int i = 0; q && i < q->rowCount(); ++i)
                out << QStringList{q->text(i, 0), FeeLogic::moneyText(q->toDouble(i, 1)), FeeLogic::moneyText(q->toDouble(i, 2)),
                                   FeeLogic::moneyText(q->toDouble(i, 3)), q->text(i, 4)}.join(u':');
            return out;
        }();
        QCOMPARE(stored.join(u' '), feeRows);

        // The list and the visit opened again agree with what is stored.
        const int row = openIt();
        QCOMPARE(cellText(f->sgFeeNo, row, 4), listed);
        QCOMPARE((QStringList{f->edtRecFee->text(), f->edtXJ->text(), f->edtYHK->text()}), shown);
        // The reopened visit must still list its items; an empty grid or a blank first row would
        // mean the visit lost them.
        QCOMPARE(f->sgItem->rowCount() > 0 && !cellText(f->sgItem, 0, 0).isEmpty(), true);

        // Each day's 合计 is its paid rows: 260 on the purchase day, nothing on the later days.
        const auto sums = FeeReport::readDays(dm, QStringLiteral("1"), FeeReport::monthPeriod(2024, 3), FeeState::Paid);
        QVERIFY(sums);
        const FeeReport::Daily d = FeeReport::buildDaily(2024, 3, *sums, QString(), false);
        const int total = col(FeeReport::dailyTitles(), "合计");
        // Goes through the 18th, 19th and 20th of March: the purchase, the package refund and the
        // desk refund. The row in the table is the day of the month, which the date in column 0
        // confirms.
        for (int k = 0; k < 3; ++k) {
            const QString day = bought.date().addDays(k).toString(Qt::ISODate);
            const int at = bought.date().addDays(k).day();
            QCOMPARE(d.table.text(at, 0), day);
            QCOMPARE(FeeLogic::cents(FeeLogic::num(d.table.text(at, total))),
                     FeeLogic::cents(num("SELECT COALESCE(SUM(recfee), 0) FROM his_fee WHERE state = 1 AND substr(wrDate, 1, 10) = ?",
                                         {day})));
            // The refunds lower no later day below zero and add nothing to it: those cells are
            // empty, while the purchase day keeps the 260 in both cases.
            QCOMPARE(d.table.text(at, total), k == 0 ? QStringLiteral("260") : QString());
        }
    }

    // 艾条灸 ten uses listed at 1000, bought in a visit and settled at 950 (50 off the visit); 赵立伟 gives
    // one session from it in that visit (95: the 950 over ten uses); the package is refunded on its own for
    // the nine uses left (855). The visit's 退费 then has nothing to pay back: it says so, asks nothing and
    // changes nothing. The session stays in 赵立伟's yearly work, and the customer, holding no package any
    // more, is no longer marked.
    void nothingToRefundAfterASessionAndThePackageRefund()
    {
        TestInstall::Options o;
        o.knowledge = true;
        inst.reset(); // the page reads the installation and tells the recorder that are current
        // make_unique builds the new installation before the assignment destroys the old one. With
        // the reset above, the old one is gone first, so its end cannot undo what the new one has
        // just set up.
        inst = std::make_unique<TestInstall>(o);
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        TDMServer &dm = inst->dm();
        const int pat = addPat(*inst, QStringLiteral("孙丽"));
        const OpeM::TherapyPlan::TreeItem moxa = treeItem(dm, QStringLiteral("艾灸"), QStringLiteral("艾条灸"));
        QVERIFY(!moxa.opeId.isEmpty());
        const BuyVip::Result r =
            BuyVip::buy(dm, deskPurchase(pat, {moxa.name, 1000, 10, moxa.opeId.toLongLong(), 1}, kNow.addSecs(-1800)));
        QCOMPARE(r.outcome, BuyVip::Outcome::Ok);
        FeeLogic::SettleInput in;
        in.open = openVisit(r.outpatNum, FeeState::Unpaid);
        const FeeLogic::Totals t = FeeLogic::totals(in.open.items);
        in.fee = t.fee;
        in.recLoaded = t.rec;
        in.recText = QStringLiteral("950");
        // The 50 taken off is spread over the items, so the package itself is stored at 950. The
        // value of a use follows from that: 950 / 10 = 95, not 100.
        in.spreadRows = FeeLogic::spread(in.open.items, t.rec, 950);
        in.vip = in.zfb = in.wx = in.yhk = QStringLiteral("0");
        in.xj = QStringLiteral("950");
        in.now = kNow.addSecs(-1500);
        QCOMPARE(FeeLogic::checkSettle(in), QString());
        QCOMPARE(FeeLogic::settle(dm, in), FeeLogic::Outcome::Ok);

        VisitContext session;
        session.outpatNum = r.outpatNum;
        // The session belongs to the visit in which the package was bought, so it takes over that
        // visit's prescription number instead of registering a new one.
        session.prNo = inst->scalar(QStringLiteral("SELECT PrNo FROM his_reg WHERE outpatNum = ?"), {r.outpatNum}).toString();
        session.patId = pat;
        session.shopId = 1;
        session.drId = 3;
        OpeM::TherapyPlan plan;
        QVERIFY(plan.addTreeItem(moxa, OpeM::GetPackage(dm, pat, moxa.opeId), kNow.date()));
        QVERIFY(dm.ExecLstSql(plan.GetSql(PrItems::Visit(session, kNow.date(), &dm.cipher()))));
        // The remark marks an item drawn from a package, and here there is exactly one.
        QCOMPARE(num("SELECT itemSum FROM his_item WHERE itemRemark = ?", {FeeLogic::kPackagePaid}), 95.0);

        BackFeeLogic::Input back{pat, BackFeeLogic::kPackageGrp, BackFeeLogic::kPackageItem, QStringLiteral("1"),
                                 QStringLiteral("1"), QString(), QString(), kNow.addSecs(-600)};
        // Nine uses are left at 95 each, 855. With the 95 of the session that makes the 950
        // received, so nothing remains for the desk to pay back.
        const BackFeeLogic::Result packageBack = BackFeeLogic::refund(dm, back, QStringLiteral("855"));
        QCOMPARE(packageBack.outcome, BackFeeLogic::Outcome::Ok);
        QCOMPARE(num("SELECT packageTag FROM pat WHERE patId = ?", {pat}), 0.0);

        // Copies every cell of eight tables as text in a fixed row order. Comparing the copies
        // shows a change in places this test does not know about, and a failure names the table.
        // The table name is put into the text because SQL has no placeholders for names.
        const auto snapshot = [this] {
            QStringList out;
            for (const char *table : {"his_reg", "his_item", "his_item_lst", "his_fee", "his_fee_vip", "ope_package_pat",
                                      "pat", "pat_balance_log"}) {
                const auto q = inst->query(QStringLiteral("tcm"), QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
                for (int i = 0; q && i < q->rowCount(); ++i) {
                    QStringList cells;
                    for (int c = 0; c < q->columnCount(); ++c)
                        cells << q->text(i, c);
                    out << QLatin1String(table) + QLatin1Char(':') + cells.join(u'|');
                }
            }
            return out;
        };
        // Taken before the page exists, so opening the page and the visit must leave the tables as
        // they are too, and not only the click on the button.
        const QStringList before = snapshot();
        auto f = page();
        f->dtp1->setDate(kNow.date());
        f->pnlSearchFeeClick();
        int row = -1;
        for (int k = 0; k < f->sgFeeNo->rowCount(); ++k)
            if (cellText(f->sgFeeNo, k, 7) == r.outpatNum)
                row = k;
        QVERIFY(row >= 0);
        f->sgFeeNo->setCurrentCell(row, 0);
        f->sgFeeNoClick();
        QCOMPARE(f->payMode(), TFeeFrm::PayMode::Refund);
        rec().clear();
        rec().defaultAnswer = true;
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgNothingLeft});
        QCOMPARE(rec().questions(), QStringList{});
        QCOMPARE(snapshot(), before);
        // The visit stays listed as paid, because the session in it was given and is still paid
        // for.
        QCOMPARE(cellText(f->sgFeeNo, row, 4), FeeLogic::kStatePaid);

        query(f.get(), f->pnlYRP);
        const int staff = dayRow(f->sgFeeYear, QStringLiteral("赵立伟"));
        QVERIFY(staff >= 0);
        QCOMPARE(cellText(f->sgFeeYear, staff, col(FeeReport::yearlyTitles(), "艾灸")), QStringLiteral("95"));
        // The session and the refund together are what was received.
        QCOMPARE(FeeLogic::cents(num("SELECT SUM(itemSum) FROM his_item WHERE itemRemark = ? AND feeState = 1",
                                     {FeeLogic::kPackagePaid}) +
                                 num("SELECT itemSum FROM his_item WHERE itemName = ?", {BackFeeLogic::kPackageItem})),
                 FeeLogic::cents(950));
    }

    // The tiers saved under 员工管理 count at the next "查询" of either report, without a restart:
    // 赵立伟's 6000 of work under 100,5000,10 is 590, under 100,5000,20 it is 1180.
    void tiersReadAtEachQuery()
    {
        // 6000 lies above the end of the only tier and still counts in full from its start: (6000
        // − 100) × 10 % = 590 and (6000 − 100) × 20 % = 1180.
        addItem(*inst, QStringLiteral("2024-03-05 09:00:00"), QStringLiteral("中药"), 6000, 3);
        // The member has to exist in the server's file as well, under the id the staff list uses,
        // so that the tiers changed there can be found. The page itself starts with other tiers
        // for him, which would give a different commission.
        QVERIFY(inst->exec(QStringLiteral("remote_tcm"),
                           QStringLiteral("INSERT INTO \"user\" (id, shopId, name, userid, pwd, per, \"role\") "
                                          "VALUES (3, 1, '赵立伟', '13800000003', 'x', '', '理疗师')")));
        auto f = page();
        f->cbbDR->setCurrentText(QStringLiteral("赵立伟"));
        const QStringList &yearly = FeeReport::yearlyTitles();
        const QStringList &daily = FeeReport::dailyTitles();
        // The same page is kept through both rounds. Tiers remembered from the first query would
        // show 590 again in the second.
        for (const auto &[tiers, commission] : {std::pair{"100,5000,10", "590"}, std::pair{"100,5000,20", "1180"}}) {
            QVERIFY(inst->exec(QStringLiteral("remote_tcm"), QStringLiteral("UPDATE \"user\" SET per = ? WHERE id = 3"),
                               {QString::fromUtf8(tiers)}));
            query(f.get(), f->pnlYRP);
            QCOMPARE(cellText(f->sgFeeYear, 1, col(yearly, "小计")), QStringLiteral("6000"));
            QCOMPARE(cellText(f->sgFeeYear, 1, col(yearly, "提成")), QString::fromUtf8(commission));
            query(f.get(), f->pnlDRp);
            QCOMPARE(cellText(f->sgItemDr, 0, col(daily, "提成")), QString::fromUtf8(commission));
        }
        // A member the server does not hold keeps the tiers the page knows.
        QCOMPARE(cellText(f->sgFeeYear, 0, col(yearly, "提成")), QStringLiteral("0"));
    }

    // The demo installation is written as the program writes it: every therapy item lies in a class of
    // the price list, every paid item in a class the reports count, every balance is its history, every
    // paid visit has its payment, every package use its drawn item, and each day's 合计 is the day's
    // payments.
    void demoKeepsTheProgramsRules()
    {
        // The demo data is written up to the date of the clock, so the clock is set before the
        // installation is made.
        Clock::setFixed(QDateTime(QDate(2025, 11, 18), QTime(18, 0)));
        TestInstall::Options o;
        o.demo = true;
        inst = std::make_unique<TestInstall>(o);
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        TDMServer &dm = inst->dm();

        int priced = 0;
        for (const QString &cls : PriceLogic::opeClasses()) {
            const auto items = PriceLogic::opeList(dm, QStringLiteral("1"), cls);
            QVERIFY(items && !items->isEmpty());
            priced += int(items->size());
        }
        // The price page is asked class by class and the sum compared with the table. An item in a
        // class the page does not offer would be counted by the table only, and nobody could find
        // it to change its price.
        QCOMPARE(priced, count(QStringLiteral("SELECT COUNT(*) FROM ope WHERE class <> '疾病针灸'")));

        const QStringList &titles = FeeReport::dailyTitles();
        const auto groups = inst->query(QStringLiteral("tcm"), QStringLiteral("SELECT DISTINCT grpName FROM his_item"));
        QVERIFY(groups);
        for (int i = 0; i < groups->rowCount(); ++i)
            QVERIFY2(FeeReport::GetRow(titles, groups->text(i, 0)) > 0, qPrintable(groups->text(i, 0)));
        // A customer's balance, paid and given parts together, has to be the sum of its history.
        // The inner COALESCE makes a customer without history count as 0, and both sides are
        // rounded to cents before they are compared.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM pat WHERE ROUND(pay + payAdd, 2) <> ROUND((SELECT "
                                      "COALESCE(SUM(l.pay + l.payAdd), 0) FROM pat_balance_log l WHERE l.patid = pat.patId), 2)")),
                 0);
        // A lower bound like this keeps the check above from passing just because the demo holds
        // no balances at all; the one on used packages below does the same.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM pat WHERE pay > 0")) >= 8);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM his_reg r WHERE feeState = 1 AND NOT EXISTS "
                                      "(SELECT 1 FROM his_fee f WHERE f.outpatNum = r.outpatNum AND f.state = 1)")),
                 0);
        // distimes is what is left of a package, so times − distimes is what was used. A package
        // of 10 with 8 left needs drawn items for 2 uses.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ope_package_pat p WHERE times - distimes <> (SELECT "
                                      "COALESCE(SUM(itemNum), 0) FROM his_item i WHERE i.packageId = p.id AND i.feeState = 1 "
                                      "AND i.itemRemark = '套餐支付')")),
                 0);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ope_package_pat WHERE distimes < times")) >= 1);

        // Every day of the demo's months: the report's 合计 is what the day's payments received.
        QHash<QString, qint64> received;
        const auto paid = inst->query(QStringLiteral("tcm"), QStringLiteral("SELECT substr(wrDate, 1, 10), SUM(recfee) "
                                                                         "FROM his_fee WHERE state = 1 GROUP BY 1"));
        QVERIFY(paid);
        for (int i = 0; i < paid->rowCount(); ++i)
            received.insert(paid->text(i, 0), FeeLogic::cents(paid->toDouble(i, 1)));
        // Without this, an installation with few payments would let the comparison of the days
        // below pass with hardly anything to compare.
        QVERIFY(received.size() > 60);
        int days = 0;
        // The day is always the 1st, so adding a month never skips one, and the month of the
        // clock's date is the last.
        for (QDate m(2025, 6, 1); m <= Clock::today(); m = m.addMonths(1)) {
            const auto sums = FeeReport::readDays(dm, QStringLiteral("1"), FeeReport::monthPeriod(m.year(), m.month()), FeeState::Paid);
            QVERIFY(sums);
            const FeeReport::Daily d = FeeReport::buildDaily(m.year(), m.month(), *sums, QString(), false);
            // Row 0 is left out, since it holds the month's totals. A day without payments has an
            // empty cell, which reads as 0, and received.value() gives 0 for it as well.
            for (int r = 1; r < d.table.cells.size(); ++r) {
                const QString day = d.table.text(r, 0);
                QVERIFY2(FeeLogic::cents(FeeLogic::num(d.table.text(r, col(titles, "合计")))) == received.value(day), qPrintable(day));
                days += received.contains(day) ? 1 : 0;
            }
        }
        // Each day with a payment has to be met once. A payment before June 2025 or after the
        // month of the clock would be missed by the loop and make the two counts differ.
        QCOMPARE(days, int(received.size()));
    }

    void chartOfOneDay()
    {
        // The case that once failed: 中药 100 and 疾病针灸 50 on one day.
        addItem(*inst, QStringLiteral("2024-03-12 09:00:00"), QStringLiteral("中药"), 100);
        addItem(*inst, QStringLiteral("2024-03-12 09:30:00"), QStringLiteral("疾病针灸"), 50);
        addItem(*inst, QStringLiteral("2024-04-01 00:00:00"), QStringLiteral("中药"), 999);
        auto f = page();
        query(f.get(), f->pnlDRp);
        const int r = dayRow(f->sgItemDr, QStringLiteral("2024-03-12"));
        const QStringList &t = FeeReport::dailyTitles();
        QCOMPARE(cellText(f->sgItemDr, r, col(t, "中药")), QStringLiteral("100"));
        QCOMPARE(cellText(f->sgItemDr, r, col(t, "针灸")), QStringLiteral("50"));
        QCOMPARE(cellText(f->sgItemDr, r, col(t, "合计")), QStringLiteral("150"));
        QCOMPARE(cellText(f->sgItemDr, 0, col(t, "合计")), QStringLiteral("150"));
        const auto bars = f->chartValues();
        // Bars 0 and 4 are 中药 and 针灸; the stored group 疾病针灸 counts in the second. The loop below
        // makes sure that no other bar has taken part of the amounts.
        QCOMPARE(bars.at(0).second, 100.0);
        QCOMPARE(bars.at(4).second, 50.0);
        double others = 0;
        for (int i : {1, 2, 3, 5, 6, 7})
            others += bars.at(i).second;
        QCOMPARE(others, 0.0);
    }

    void dailyReportOfOneMember()
    {
        // 5000 and 3000 belong to 王明中 and make 8000, which his tiers turn into 440. The 900 of
        // another member must show neither in the total nor under 护理.
        addItem(*inst, QStringLiteral("2024-03-01 09:00:00"), QStringLiteral("中药"), 5000, 2);
        addItem(*inst, QStringLiteral("2024-03-15 09:00:00"), QStringLiteral("成药"), 3000, 2);
        addItem(*inst, QStringLiteral("2024-03-15 10:00:00"), QStringLiteral("护理"), 900, 3);
        auto f = page();
        f->cbbDR->setCurrentText(QStringLiteral("王明中"));
        query(f.get(), f->pnlDRp);
        const QStringList &t = FeeReport::dailyTitles();
        QCOMPARE(cellText(f->sgItemDr, 0, col(t, "合计")), QStringLiteral("8000"));
        QCOMPARE(cellText(f->sgItemDr, 0, col(t, "护理")), QStringLiteral("0"));
        QCOMPARE(cellText(f->sgItemDr, 0, col(t, "提成")), QStringLiteral("440"));
        // Tiers with a part that is no number read it as 0: the report runs.
        f->cbbDR->setCurrentText(QStringLiteral("刘思远"));
        query(f.get(), f->pnlDRp);
        // The member has no items this month, so the total is 0 and the commission stays empty.
        // The yearly report differs here and shows a 0.
        QCOMPARE(cellText(f->sgItemDr, 0, col(t, "合计")), QStringLiteral("0"));
        QCOMPARE(cellText(f->sgItemDr, 0, col(t, "提成")), QString());
        // A month of another year.
        f->cbbYear1->addItem(QStringLiteral("2023"));
        // Index 0 of the staff choice below is 全部人员 again. February 2023 has 28 days, so 29 rows
        // are expected.
        f->cbbYear1->setCurrentText(QStringLiteral("2023"));
        f->cbb1->setCurrentText(QStringLiteral("二月"));
        f->cbbDR->setCurrentIndex(0);
        query(f.get(), f->pnlDRp);
        QCOMPARE(f->sgItemDr->rowCount(), 29);
        QCOMPARE(cellText(f->sgItemDr, 1, 0), QStringLiteral("2023-02-01"));
    }

    void yearlyReport()
    {
        // The first two items test the ends of the period: the first second of the year is in, and
        // so is 18:00 today, although the clock stands at 10:00, because the period ends with the
        // following day.
        addItem(*inst, QStringLiteral("2024-01-01 00:00:00"), QStringLiteral("中药"), 5000, 2);
        addItem(*inst, QStringLiteral("2024-03-20 18:00:00"), QStringLiteral("成药"), 3000, 2);
        addItem(*inst, QStringLiteral("2024-02-10 10:00:00"), QStringLiteral("疾病针灸"), 400.4, 3);
        addItem(*inst, QStringLiteral("2024-02-10 10:00:00"), QStringLiteral("套餐"), 700, 3);      // no column
        addItem(*inst, QStringLiteral("2024-02-10 10:00:00"), QStringLiteral("中药"), 100, 99);     // not on the staff list
        addItem(*inst, QStringLiteral("2023-12-31 23:59:59"), QStringLiteral("中药"), 2000, 3);     // last year
        addItem(*inst, QStringLiteral("2023-06-30 10:00:00"), QStringLiteral("挂号费"), 20, 6);     // last year
        auto f = page();
        f->pg->setCurrentWidget(f->tsYear);
        query(f.get(), f->pnlYRP);
        const QStringList &t = FeeReport::yearlyTitles();
        QTableWidget *sg = f->sgFeeYear;
        QCOMPARE(sg->rowCount(), 4);
        // The 100 of staff number 99 must not appear, neither in a row nor in the totals, since
        // only members on the list are reported.
        QCOMPARE(cellText(sg, 0, col(t, "中药")), QStringLiteral("5000"));
        QCOMPARE(cellText(sg, 0, col(t, "成药")), QStringLiteral("3000"));
        QCOMPARE(cellText(sg, 0, col(t, "小计")), QStringLiteral("8000"));
        QCOMPARE(cellText(sg, 0, col(t, "提成")), QStringLiteral("440"));
        QCOMPARE(cellText(sg, 1, col(t, "针灸")), QStringLiteral("400.40")); // the figure of its 小计
        // The 700 for a package is left out of 小计 as well as of the columns: selling a package is
        // not counted as the member's work.
        QCOMPARE(cellText(sg, 1, col(t, "小计")), QStringLiteral("400.40"));
        // His first tier starts at 0 and pays nothing, and 400.40 does not reach the second, so
        // the commission is 0.
        QCOMPARE(cellText(sg, 1, col(t, "提成")), QStringLiteral("0"));
        // A member without paid items still shows 0 commission.
        QCOMPARE(cellText(sg, 2, col(t, "小计")), QString());
        QCOMPARE(cellText(sg, 2, col(t, "提成")), QStringLiteral("0"));
        // The label of the totals stands in the 挂号费 column, just before the sum, and not in column
        // 0.
        QCOMPARE(cellText(sg, 3, col(t, "挂号费")), FeeReport::kTotal);
        QCOMPARE(cellText(sg, 3, col(t, "小计")), QStringLiteral("8400.40")); // 8000 + 400.4, the figures of the rows above
        testsupport::grabIfAsked(f.get(), QStringLiteral("fee_yearly"));

        f->cbbYear->setCurrentText(FeeReport::kLastYear);
        query(f.get(), f->pnlYRP);
        // The first year had 5000 here. An empty cell shows that the second query cleared the old
        // figures instead of writing over some of them.
        QCOMPARE(cellText(sg, 0, col(t, "中药")), QString());
        QCOMPARE(cellText(sg, 1, col(t, "中药")), QStringLiteral("2000"));
        QCOMPARE(cellText(sg, 2, col(t, "挂号费")), QStringLiteral("20"));
        QCOMPARE(cellText(sg, 3, col(t, "小计")), QStringLiteral("2020"));
    }

    void refundList()
    {
        // Only refunded items are listed, so the paid 80 of the 4th must leave its day empty, and
        // the 60 of 2023 shows only once that year is chosen.
        addItem(*inst, QStringLiteral("2024-03-03 09:00:00"), QStringLiteral("中药"), 120, 2, -1);
        addItem(*inst, QStringLiteral("2024-03-03 10:00:00"), QStringLiteral("套餐"), 400, 1, -1);
        addItem(*inst, QStringLiteral("2024-03-03 11:00:00"), QStringLiteral("会员退费"), 500, 1, -1);
        addItem(*inst, QStringLiteral("2024-03-03 11:00:00"), QStringLiteral("会员充值"), 1000, 1, -1); // no column
        addItem(*inst, QStringLiteral("2024-03-04 09:00:00"), QStringLiteral("中药"), 80, 2, 1);        // paid
        addItem(*inst, QStringLiteral("2023-03-09 09:00:00"), QStringLiteral("疾病针灸"), 60, 3, -1);
        auto f = page();
        f->pg->setCurrentWidget(f->tsBack);
        query(f.get(), f->pnlTF);
        const QStringList &t = FeeReport::refundTitles();
        QTableWidget *sg = f->sgBakPayItem;
        const int d3 = dayRow(sg, QStringLiteral("2024-03-03"));
        QCOMPARE(cellText(sg, d3, col(t, "中药")), QStringLiteral("120"));
        QCOMPARE(cellText(sg, d3, col(t, "套餐")), QStringLiteral("400"));
        QCOMPARE(cellText(sg, d3, col(t, "会员退费")), QStringLiteral("500"));
        // 120 + 400 + 500 = 1020. The refunded top-up of 1000 is left out of the sum as well,
        // since the refund counts under 会员退费.
        QCOMPARE(cellText(sg, d3, col(t, "小计")), QStringLiteral("1020"));
        QCOMPARE(cellText(sg, dayRow(sg, QStringLiteral("2024-03-04")), col(t, "小计")), QString());
        QCOMPARE(cellText(sg, 0, col(t, "小计")), QStringLiteral("1020"));
        testsupport::grabIfAsked(f.get(), QStringLiteral("fee_refunds"));
        // Another year's month.
        f->cbbYear2->addItem(QStringLiteral("2023"));
        f->cbbYear2->setCurrentText(QStringLiteral("2023"));
        query(f.get(), f->pnlTF);
        QCOMPARE(cellText(sg, dayRow(sg, QStringLiteral("2023-03-09")), col(t, "针灸")), QStringLiteral("60"));
        QCOMPARE(cellText(sg, 0, col(t, "小计")), QStringLiteral("60"));
    }

    void queryReadsInBackground_data()
    {
        // The number picks the report for the whole test: its button, its grid, its choice and the
        // way its expected table is built.
        QTest::addColumn<int>("report");
        QTest::newRow("daily") << 0;
        QTest::newRow("yearly") << 1;
        QTest::newRow("refunds") << 2;
    }

    void queryReadsInBackground()
    {
        QFETCH(int, report);
        // The items are chosen so that the two choices of each report give different figures, for
        // instance 100 in March against 60 in February. With equal figures, a late result of the
        // first query would go unnoticed.
        addItem(*inst, QStringLiteral("2024-03-05 09:10:00"), QStringLiteral("中药"), 100);
        addItem(*inst, QStringLiteral("2024-03-06 09:10:00"), QStringLiteral("成药"), 40, 3);
        addItem(*inst, QStringLiteral("2024-02-07 09:10:00"), QStringLiteral("中药"), 60, 2);
        addItem(*inst, QStringLiteral("2024-03-05 10:00:00"), QStringLiteral("中药"), 25, 2, -1);
        addItem(*inst, QStringLiteral("2024-02-05 10:00:00"), QStringLiteral("成药"), 35, 3, -1);
        addItem(*inst, QStringLiteral("2023-05-05 10:00:00"), QStringLiteral("中药"), 70, 3);
        auto f = page();
        TPanel *button = report == 0 ? f->pnlDRp : report == 1 ? f->pnlYRP : f->pnlTF;
        QTableWidget *sg = report == 0 ? f->sgItemDr : report == 1 ? f->sgFeeYear : f->sgBakPayItem;
        QComboBox *choice = report == 0 ? f->cbb1 : report == 1 ? f->cbbYear : f->cbbMn2;
        const QString first = report == 1 ? FeeReport::kThisYear : QStringLiteral("三月");
        const QString second = report == 1 ? FeeReport::kLastYear : QStringLiteral("二月");
        // What the same read and build give when run straight through, for the second choice.
        TDMServer &dm = inst->dm();
        // Built without the page, by the same reading and building functions, so this test is
        // about which result the page shows and not about the figures themselves.
        FeeReport::Table expected;
        if (report == 1) {
            const auto sums = FeeReport::readStaff(dm, f->ShopId, FeeReport::yearPeriod(second, Clock::today()), f->staff);
            QVERIFY(sums);
            expected = FeeReport::buildYearly(f->staff, *sums);
        } else {
            const FeeReport::Period p = FeeReport::monthPeriod(2024, 2);
            const auto sums = FeeReport::readDays(dm, f->ShopId, p, report == 0 ? FeeState::Paid : FeeState::Refunded);
            QVERIFY(sums);
            expected = report == 0 ? FeeReport::buildDaily(2024, 2, *sums, QString(), false).table
                                   : FeeReport::buildRefunds(2024, 2, *sums);
        }
        // An empty table would let the loops over its cells pass without comparing anything.
        QVERIFY(!expected.cells.isEmpty());

        choice->setCurrentText(first);
        click(button);
        // Checked before the event loop turns again, so the result of the first read cannot have
        // been taken over yet. The button's text tells the user that the query is running.
        QVERIFY(f->reportLoading());
        QCOMPARE(button->text(), QStringLiteral("查询中…"));
        // A second "查询" before the first is in: its figures are the ones shown, whatever comes back first.
        choice->setCurrentText(second);
        // The button has to accept a click while the first read is still under way. Only when the
        // newest read is in may the page count as finished.
        click(button);
        QTRY_VERIFY_WITH_TIMEOUT(!f->reportLoading(), 20000);
        QCOMPARE(button->text(), QStringLiteral("查询"));
        // Any result still on its way changes nothing.
        QTest::qWait(50);
        QCOMPARE(sg->rowCount(), int(expected.cells.size()));
        for (int r = 0; r < expected.cells.size(); ++r)
            for (int c = 0; c < expected.cells.at(r).size(); ++c)
                QCOMPARE(cellText(sg, r, c), expected.text(r, c));
        if (report == 0) {
            // The chart is filled from the same query as the daily grid, so it has to follow the
            // second choice too.
            const QList<double> bars = FeeReport::buildDaily(2024, 2, *FeeReport::readDays(dm, f->ShopId,
                                                                 FeeReport::monthPeriod(2024, 2), FeeState::Paid),
                                                             QString(), false).bars;
            const auto shown = f->chartValues();
            QCOMPARE(shown.size(), bars.size());
            for (int i = 0; i < bars.size(); ++i)
                QCOMPARE(shown.at(i).second, bars.at(i));
        }
    }

    void demoShowsFigures_data()
    {
        QTest::addColumn<QDateTime>("installed");
        // On the first of a month there is just one day for the demo to fill, the hardest case for
        // a report of the current month.
        QTest::newRow("first of a month") << QDateTime(QDate(2026, 3, 1), QTime(10, 0));
        QTest::newRow("middle of a month") << QDateTime(QDate(2025, 11, 18), QTime(10, 0));
    }
    void demoShowsFigures()
    {
        QFETCH(QDateTime, installed);
        // The clock is moved before the installation is made anew, because the demo's dates depend
        // on it.
        Clock::setFixed(installed);
        TestInstall::Options o;
        o.demo = true;
        inst = std::make_unique<TestInstall>(o);
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        auto f = page();
        // Replaces the staff of page() with four members, one of them without tiers. The yearly
        // grid then has its totals in row 4, which is read at the end.
        f->staff = {{QStringLiteral("1"), QStringLiteral("周晓梅"), QString()},
                    {QStringLiteral("2"), QStringLiteral("王明中"), kTiers},
                    {QStringLiteral("3"), QStringLiteral("赵立伟"), kTiers},
                    {QStringLiteral("6"), QStringLiteral("刘思远"), kTiers}};
        query(f.get(), f->pnlDRp);
        const QStringList &t = FeeReport::dailyTitles();
        QVERIFY(cellText(f->sgItemDr, 0, col(t, "合计")).toDouble() > 0);
        int bars = 0;
        // Counts the bars with a value; one is enough, as a month that has just begun need not
        // have items of each kind.
        for (const auto &b : f->chartValues())
            bars += b.second > 0 ? 1 : 0;
        QVERIFY(bars >= 1);
        f->pg->setCurrentWidget(f->tsDay);
        testsupport::grabIfAsked(f.get(), QStringLiteral("fee_daily_demo"));
        f->Image1Click();
        testsupport::grabIfAsked(f.get(), QStringLiteral("fee_chart_demo"));
        f->Image2Click();
        // Three months back every kind of item and the package sales have figures.
        f->cbb1->setCurrentIndex((installed.date().month() + 9) % 12);
        if (installed.date().month() <= 2)
            return;
        query(f.get(), f->pnlDRp);
        for (const char *kind : {"中药", "成药", "护理", "艾灸", "针灸", "挂号费"})
            QVERIFY2(cellText(f->sgItemDr, 0, col(t, kind)).toDouble() > 0, kind);
        f->pg->setCurrentWidget(f->tsYear);
        query(f.get(), f->pnlYRP);
        // Row 4 follows the four members and holds the totals.
        QVERIFY(cellText(f->sgFeeYear, 4, col(FeeReport::yearlyTitles(), "小计")).toDouble() > 0);
        testsupport::grabIfAsked(f.get(), QStringLiteral("fee_yearly_demo"));
    }

    void rightsOfTheTabs()
    {
        // The right for the daily report is set to 0 while the others stay, so a refusal can only
        // come from that one entry.
        auto f = page(QStringLiteral("收费:1,日报表:0,年报表:1"));
        rec().clear();
        f->pg->setCurrentWidget(f->tsBack);
        QCOMPARE(f->pg->currentWidget(), f->tsBack); // open to every user of the page
        f->pg->setCurrentWidget(f->tsDay);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("无此模块权限")});
        // After the refusal the page goes to the fee tab, not back to the refund tab it was on.
        QCOMPARE(f->pg->currentWidget(), f->tsFee);
    }

    void exportsOpenAsWorkbooks()
    {
        addItem(*inst, QStringLiteral("2024-03-05 09:10:00"), QStringLiteral("中药"), 100);
        auto f = page();
        // All three reports are queried first, because the exports write what the grids hold.
        query(f.get(), f->pnlDRp);
        query(f.get(), f->pnlYRP);
        query(f.get(), f->pnlTF);
        QTemporaryDir dir;
        const QList<QPair<TPanel *, QString>> exports{{f->pnlERT1, QStringLiteral("day")},
                                                      {f->pnlERT2, QStringLiteral("year")},
                                                      {f->pnlERT3, QStringLiteral("back")}};
        for (const auto &e : exports) {
            rec().clear();
            // The recorder answers the file dialog with this name. It has no suffix, and the file
            // is expected with .xlsx, so the page has to add it. The recorder is emptied in each
            // round, so the one message belongs to this export.
            rec().fileNames = {dir.filePath(e.second)};
            click(e.first);
            QCOMPARE(rec().messages(), QStringList{QStringLiteral("数据导出完毕！")});
            QVERIFY(QFile::exists(dir.filePath(e.second + QStringLiteral(".xlsx"))));
        }
        bool available = false;
        const QStringList day = sheetTexts(dir.filePath(QStringLiteral("day.xlsx")), &available);
        // The skip comes after the checks of messages and files, so those still run on a machine
        // without Python and only the look inside the workbooks is left out.
        if (!available)
            QSKIP("python3 not available to read the workbook back");
        QVERIFY(day.contains(QStringLiteral("2024-03-05")));
        QVERIFY(day.contains(QStringLiteral("100")));
        const QStringList year = sheetTexts(dir.filePath(QStringLiteral("year.xlsx")), &available);
        // This check also proves that the workbook could be read. Without it, the next one would
        // pass on an empty list.
        QVERIFY(year.contains(QStringLiteral("王明中")));
        QVERIFY(!year.contains(kTiers)); // the tiers are not exported
    }
};

// QTEST_MAIN sets up the application object that the widgets need and runs the private slots as
// tests. The moc file has to be included below, because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TestFeeReport)
#include "tst_feereport.moc"
