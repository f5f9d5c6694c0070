// The cashier's page: the day's visits, the discount spread, the payment means, settlement and refund,
// with their guards against a second desk, driven through TFeeFrm on a temporary clinic file.
#include "FeeData.h"
#include "billing/Fee.h"
#include "billing/FeeLogic.h"
#include "billing/Pages.h"
#include "common/InstallFixture.h"
#include "core/Clock.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "core/Money.h"
#include "core/Panel.h"
#include "frontdesk/Customer.h"
#include "frontdesk/PatListF.h"
#include "frontdesk/Pages.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "common/TestSupport.h"

using namespace feedata;
using testsupport::cellText;
using testsupport::click;

namespace {
// Every visit in the tests is placed relative to this moment. At 10:00 an offset of an hour, as in
// visit6040, still falls on the same day, so it lands in the list of today, while addDays(-1)
// falls outside it. The rows of years_data also depend on the year 2026.
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));

// Replaces the text by key strokes. QLineEdit reports textEdited only for input by a user and not
// for setText, so the tests use this where the page has to react to the edit, and plain setText
// where a value just has to stand in the field.
void typeInto(QLineEdit *e, const QString &text)
{
    e->setFocus();
    // Without the selection the typed characters would be added to the old text: 80 typed into a
    // field showing 100 would not read 80.
    e->selectAll();
    testsupport::typeText(e, text);
}
} // namespace

// QObject has to stay the first base, as moc requires it of a class with Q_OBJECT. Qt Test runs
// each private slot as a test, except init, cleanup and the slots ending in _data, which supply
// the rows for the slot of the same name.
class TestFee : public QObject, public InstallFixture {
    Q_OBJECT

private:
    // Builds a page ready for use. The ids and rights are set before show so that the page never
    // appears without them. The caller owns the page as a local, so it is destroyed before cleanup
    // takes the clinic file away.
    std::unique_ptr<TFeeFrm> page()
    {
        auto f = std::make_unique<TFeeFrm>();
        f->ShopId = QStringLiteral("1");
        // This id is the one settleWithDiscount expects back in drfeeid, so the two have to change
        // together.
        f->UserId = QStringLiteral("9");
        // The zero for 年报表 is what reportRights relies on: the day report opens with these rights
        // and the year report is refused.
        f->Power = QStringLiteral("收费:1,日报表:1,年报表:0");
        f->show();
        return f;
    }
    // Lists today and opens the visit of that number.
    void open(TFeeFrm &f, const QString &outpatNum)
    {
        // Searching first makes visits added since the last listing visible. It also opens the
        // highlighted row by itself, so the wanted visit still has to be chosen below.
        f.pnlSearchFeeClick();
        // Column 7 holds the visit number. It is the key here because one patient can have several
        // visits in the list, so a name would not be unique. A list without visits still has one
        // row, which simply does not match.
        for (int r = 0; r < f.sgFeeNo->rowCount(); ++r)
            if (cellText(f.sgFeeNo, r, 7) == outpatNum) {
                // Moving the current cell from code is not a mouse click, so the click handler is
                // called explicitly. It comes second because the row has to be current before the
                // page opens it.
                f.sgFeeNo->setCurrentCell(r, 0);
                f.sgFeeNoClick();
                return;
            }
        // QFAIL returns from this helper only. The test is recorded as failed, but the calling
        // test function goes on with its next line.
        QFAIL("visit not listed");
    }
    // A visit with items of 60 and 40 for a patient with the given balances.
    QString visit6040(int &patId, double pay = 0, double payAdd = 0)
    {
        // The patient's id goes out through the reference, so the tests that need only the visit
        // still have to pass a variable. Balances left at their defaults give a member card with
        // nothing on it.
        patId = addPat(*inst, QStringLiteral("王芳"), pay, payAdd);
        const QString v = addVisit(*inst, patId, kNow.addSecs(-3600));
        addItem(*inst, v, {QStringLiteral("当归"), 1, 60});
        addItem(*inst, v, {QStringLiteral("黄芪"), 1, 40});
        return v;
    }

private slots:
    // Runs before each test function and again before each data row, so no row sees what another
    // stored. That is why many queries below can do without a WHERE clause.
    void init()
    {
        // The clock is fixed before the install is created, so whatever reads the time during the
        // setup already sees kNow.
        Clock::setFixed(kNow);
        inst = std::make_unique<TestInstall>();
        // A failed check in init makes Qt Test skip the test function, so no test runs on a clinic
        // file that could not be set up.
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        rec().defaultAnswer = true; // "确定退费吗？"
    }
    // Also runs after a failed test. The install goes first, while the clock is still fixed, and
    // only then does real time return.
    void cleanup()
    {
        inst.reset();
        Clock::reset();
    }

    // ---- logic ------------------------------------------------------------------------------

    void spreadKeepsTheTotal_data()
    {
        // An empty amounts list means that spread returns no rows at all, which is its answer both
        // to a total above the loaded one and to an empty visit.
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<double>("orig");
        QTest::addColumn<double>("now");
        QTest::addColumn<QStringList>("amounts");
        // The factor is 80 / 100 = 0.8, so 60 becomes 48 and 40 becomes 32, with nothing left
        // over.
        QTest::newRow("60/40 to 80") << QList<double>{60, 40} << 100.0 << 80.0 << QStringList{"48", "32"};
        // Each share is 10 * 20 / 30 = 6.666..., rounded to 6.67. Three of those would make 20.01,
        // so the last row takes what remains: 20 - 6.67 - 6.67 = 6.66.
        QTest::newRow("thirds") << QList<double>{10, 10, 10} << 30.0 << 20.0 << QStringList{"6.67", "6.67", "6.66"};
        // Typing the loaded total again has to bring the original amounts back, so that a discount
        // can be undone by hand.
        QTest::newRow("back to loaded") << QList<double>{60, 40} << 100.0 << 100.0 << QStringList{"60", "40"};
        QTest::newRow("package 1000 to 950") << QList<double>{1000} << 1000.0 << 950.0 << QStringList{"950"};
        // The factor is 80 / 89.4, about 0.89485. It gives 30.067, 34.005 and 15.928, which round
        // to 30.07, 34 and 15.93 and add up to 80 exactly.
        QTest::newRow("89.40 to 80") << QList<double>{33.6, 38, 17.8} << 89.4 << 80.0 << QStringList{"30.07", "34", "15.93"};
        QTest::newRow("above loaded: nothing") << QList<double>{60, 40} << 100.0 << 120.0 << QStringList{};
        QTest::newRow("nothing loaded") << QList<double>{} << 0.0 << 0.0 << QStringList{};
    }
    // Feeds the rows to the pure function without a page or a stored visit, then checks the texts,
    // the rounding and the sum separately.
    void spreadKeepsTheTotal()
    {
        QFETCH(QList<double>, prices);
        QFETCH(double, orig);
        QFETCH(double, now);
        QFETCH(QStringList, amounts);
        QList<FeeLogic::Item> items;
        for (double p : prices) {
            FeeLogic::Item it;
            // With a quantity of 1 the price per unit and the row amount are the same number, so
            // the expected amounts can be read straight from the price list.
            it.qty = 1;
            it.price = it.recPrice = it.amount = p;
            items << it;
        }
        QStringList got;
        // The sum is kept in whole cents because adding doubles such as 6.67 could miss the total
        // by a tiny fraction. For the thirds it is 667 + 667 + 666 = 2000.
        qint64 sum = 0;
        for (const auto &r : FeeLogic::spread(items, orig, now)) {
            got << Money::text(r.amount);
            sum += FeeLogic::cents(r.amount);
            // Every value is to the cent, as the grid shows and the settlement stores it.
            for (double v : {r.dis, r.recPrice, r.amount})
                QCOMPARE(FeeLogic::cents(v) / 100.0, v);
        }
        QCOMPARE(got, amounts);
        // With no rows the sum stays 0 while now may be 120, so the total can be compared only
        // when something was spread.
        if (!amounts.isEmpty())
            QCOMPARE(sum, FeeLogic::cents(now));
    }

    void cardSplit_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<double>("pay");
        QTest::addColumn<double>("payAdd");
        QTest::newRow("principal only") << 150.0 << 150.0 << 0.0;
        // The principal of 200 is used up first and only the remaining 50 comes out of the gift.
        // The order matters, as a refund has to put each part back where it came from.
        QTest::newRow("principal and gift") << 250.0 << 200.0 << 50.0;
        QTest::newRow("everything") << 300.0 << 200.0 << 100.0;
    }
    void cardSplit()
    {
        QFETCH(double, v);
        QFETCH(double, pay);
        QFETCH(double, payAdd);
        // The balance is 200 principal and 100 gift for all rows, and no row asks for more than
        // the 300 it holds. Amounts above the balance are covered by cardButtonAndShortBalance.
        const auto s = FeeLogic::splitCard(v, {200, 100});
        QCOMPARE(s.pay, pay);
        QCOMPARE(s.payAdd, payAdd);
    }

    // A top-up or a package purchase (by its first item) is not paid from the member card.
    void notByCard_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("notByCard");
        QTest::newRow("top-up") << FeeLogic::kTopUpName << QString() << false << true;
        QTest::newRow("package purchase") << QStringLiteral("护理套餐") << FeeLogic::kPackageBuy << false << true;
        // Using a package stays payable by card even though the second item is a top-up, which
        // shows that the remark of the purchase and that of the use are told apart.
        QTest::newRow("package use") << QStringLiteral("推拿") << FeeLogic::kPackagePaid << false << false;
        QTest::newRow("herbs") << QStringLiteral("中药") << QString() << false << false;
        // A visit without items has no first item to look at, so the answer has to be false
        // without reading from an empty list.
        QTest::newRow("no items") << QString() << QString() << true << false;
    }
    void notByCard()
    {
        QFETCH(QString, name);
        QFETCH(QString, remark);
        QFETCH(bool, empty);
        QFETCH(bool, notByCard);
        FeeLogic::Open o;
        // The empty case leaves Open as constructed. The other rows get a second item that would
        // forbid the card if it were looked at, so a check over all items would fail the rows that
        // expect false.
        if (!empty) {
            FeeLogic::Item first;
            first.name = name;
            first.remark = remark;
            FeeLogic::Item second;
            second.name = FeeLogic::kTopUpName; // only the first item counts
            o.items << first << second;
        }
        QCOMPARE(o.notByCard(), notByCard);
    }

    // The state as stored, as the list shows it and as the page acts on it.
    void visitState_data()
    {
        // The state travels as an int, so the enum need not be declared as a metatype for QTest
        // columns and QFETCH.
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("refunded") << -1 << int(FeeState::Refunded) << FeeLogic::kStateRefunded;
        QTest::newRow("unpaid") << 0 << int(FeeState::Unpaid) << FeeLogic::kStateUnpaid;
        QTest::newRow("paid") << 1 << int(FeeState::Paid) << FeeLogic::kStatePaid;
        // Only -1 and 0 have a meaning of their own. Another stored number such as 2 counts as
        // paid, so such a visit cannot be charged a second time.
        QTest::newRow("other: paid") << 2 << int(FeeState::Paid) << FeeLogic::kStatePaid;
    }
    void visitState()
    {
        QFETCH(int, stored);
        QFETCH(int, state);
        QFETCH(QString, text);
        FeeLogic::Visit v;
        v.feeState = stored;
        QCOMPARE(int(v.state()), state);
        QCOMPARE(FeeLogic::stateText(v.state()), text);
    }

    // The discount is taken against the subtotal as loaded, never against what a field shows.
    void receivedAgainstTheLoadedSubtotal_data()
    {
        // The fee is the subtotal handed in by the caller and typed is the raw text of the field.
        // An empty message means the amount was accepted.
        QTest::addColumn<double>("fee");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("dis");
        QTest::addColumn<QString>("message");
        // The discount text carries one decimal here, 20.0, because it is what the field shows
        // while the cashier types. Once settled the page shows the stored figure as 20.
        QTest::newRow("discount") << 100.0 << "80" << "20.0" << QString();
        QTest::newRow("none") << 100.0 << "100" << "0.0" << QString();
        // 99.996 is 100.00 to the cent. Compared unrounded, the typed 100 would exceed it and be
        // refused, although the page shows the subtotal as 100.
        QTest::newRow("cents of the subtotal") << 99.996 << "100" << "0.0" << QString();
        // One cent too much is already refused, and the discount text then falls back to a plain
        // 0.
        QTest::newRow("above") << 100.0 << "100.01" << "0" << FeeLogic::kMsgBadDiscount;
    }
    void receivedAgainstTheLoadedSubtotal()
    {
        QFETCH(double, fee);
        QFETCH(QString, typed);
        QFETCH(QString, dis);
        QFETCH(QString, message);
        const FeeLogic::RecChange rc = FeeLogic::receivedChanged(fee, typed);
        QCOMPARE(rc.disText, dis);
        QCOMPARE(rc.message, message);
    }

    void years_data()
    {
        // The limit follows calendar years and not a span of days: 31 December 2024 is refused and
        // the very next day is accepted, because the clock stands in 2026.
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("message");
        QTest::newRow("next year") << QDate(2027, 1, 1) << FeeLogic::kMsgFuture;
        QTest::newRow("two years back") << QDate(2024, 12, 31) << FeeLogic::kMsgTooOld;
        QTest::newRow("last year") << QDate(2025, 1, 1) << QString();
    }
    void years()
    {
        QFETCH(QDate, day);
        QFETCH(QString, message);
        // The rule is tested on its own first and then through the search, so a failure shows
        // whether the rule or the page's use of it is wrong.
        QCOMPARE(FeeLogic::checkYear(day, kNow.date()), message);
        auto f = page();
        // Three blank rows serve as a marker. A refused search leaves them, while an accepted one
        // rebuilds the list, which has one row here because no visit is stored.
        f->sgFeeNo->setRowCount(3);
        f->dtp1->setDate(day);
        rec().clear();
        f->pnlSearchFeeClick();
        QCOMPARE(rec().messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(f->sgFeeNo->rowCount(), message.isEmpty() ? 1 : 3); // refused: the list stays as it was
    }

    // ---- the page ---------------------------------------------------------------------------

    void listOfTheDay()
    {
        // Two patients with three visits today and one yesterday. They are added oldest first for
        // today, so the expected order below cannot come from the order of insertion.
        const int a = addPat(*inst, QStringLiteral("张伟"));
        const int b = addPat(*inst, QStringLiteral("李娜"), 0, 0, QStringLiteral("13822223333"));
        addVisit(*inst, a, kNow.addSecs(-600), 1);
        addVisit(*inst, b, kNow.addSecs(-300), 0);
        addVisit(*inst, a, kNow.addSecs(-200), -1);
        addVisit(*inst, a, kNow.addDays(-1), 0); // yesterday
        auto f = page();
        f->pnlSearchFeeClick();
        // The latest visit comes first: the refunded one from 200 seconds ago, the unpaid one from
        // 300 and the paid one from 600. Yesterday's visit is left out.
        QCOMPARE(f->sgFeeNo->rowCount(), 3);
        QCOMPARE(cellText(f->sgFeeNo, 0, 4), QStringLiteral("已退费"));
        QCOMPARE(cellText(f->sgFeeNo, 1, 4), QStringLiteral("未收费"));
        QCOMPARE(cellText(f->sgFeeNo, 1, 0), QStringLiteral("李娜"));
        QCOMPARE(cellText(f->sgFeeNo, 1, 3), QStringLiteral("13822223333"));
        QCOMPARE(cellText(f->sgFeeNo, 2, 4), QStringLiteral("已收费"));
        // A fresh search highlights the first row, and the page relies on this to have a visit
        // open at once.
        QCOMPARE(f->sgFeeNo->currentRow(), 0);
    }

    // After "查询" or any reload the details are those of the highlighted row: the visit open before
    // stays open when it is listed again, else the first row opens, or with none the details clear.
    void detailsFollowTheHighlight_data()
    {
        // The other columns are what the details have to show once that day is listed. The visit
        // that was open beforehand is 吴磊's, settled for 80.
        QTest::addColumn<int>("days");          // the day listed, from today
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("button");
        QTest::newRow("today again: 吴磊 stays open") << 0 << "项目明细（吴磊）" << "80" << "退费";
        QTest::newRow("yesterday: its one visit opens") << -1 << "项目明细（郑秀英）" << "35" << "结算";
        // With no visit left the name in the brackets is empty, the amount is 0 and the button is
        // back to 结算. A leftover 退费 would offer a refund for a patient who is no longer listed.
        QTest::newRow("a day without visits: cleared") << -2 << "项目明细（）" << "0" << "结算";
    }
    void detailsFollowTheHighlight()
    {
        QFETCH(int, days);
        QFETCH(QString, heading);
        QFETCH(QString, received);
        QFETCH(QString, button);
        const int zheng = addPat(*inst, QStringLiteral("郑秀英"));
        const int wu = addPat(*inst, QStringLiteral("吴磊"), 0, 0, QStringLiteral("13822223333"));
        addItem(*inst, addVisit(*inst, zheng, kNow.addSecs(-900)), {QStringLiteral("艾灸"), 1, 50});
        // This visit number is kept because it is the one settled below and checked again at the
        // very end.
        const QString paid = addVisit(*inst, wu, kNow.addSecs(-600));
        addItem(*inst, paid, {QStringLiteral("推拿"), 1, 80});
        addItem(*inst, addVisit(*inst, zheng, kNow.addDays(-1)), {QStringLiteral("拔罐"), 1, 35});
        auto f = page();
        open(*f, paid);
        // Settles the visit in cash, so the page holds a paid visit with 退费 on its button before
        // the day changes. This is the state that must not survive into another day's list.
        click(f->pnlXJ);
        click(f->pnlJS);
        QCOMPARE(cellText(f->sgFeeNo, f->sgFeeNo->currentRow(), 0), QStringLiteral("吴磊"));
        QCOMPARE(f->pnlJS->text(), QStringLiteral("退费"));

        f->dtp1->setDate(kNow.date().addDays(days));
        f->pnlSearchFeeClick();
        QCOMPARE(f->lbl1->text(), heading);
        QCOMPARE(f->edtRecFee->text(), received);
        QCOMPARE(f->pnlJS->text(), button);
        // An empty list may have no current row, and -1 would then be no valid index for cellText,
        // so the name falls back to an empty text.
        const int row = f->sgFeeNo->currentRow();
        const QString highlighted = row >= 0 ? cellText(f->sgFeeNo, row, 0) : QString();
        // The heading is rebuilt from the highlighted row and compared with the expected one.
        // Together with the next two checks this ties the list, the heading, the opened visit and
        // the item grid to one patient.
        QCOMPARE(QStringLiteral("项目明细（%1）").arg(highlighted), heading);
        QCOMPARE(f->openVisit().visit.name, highlighted);
        // A row count above zero is not enough, since a cleared grid can keep a blank row. Items
        // count as shown only when the first cell holds text.
        QCOMPARE(f->sgItem->rowCount() > 0 && !cellText(f->sgItem, 0, 0).isEmpty(), !highlighted.isEmpty());
        // "退费" acts on what is shown: the question names the highlighted patient.
        rec().clear();
        rec().answers = {false};
        // For the paid visit the click has to ask, and the queued 否 keeps the visit as it is. The
        // other two days offer 结算 with no payment entered, so no question may come up.
        click(f->pnlJS);
        QCOMPARE(rec().questions(), button == QStringLiteral("退费")
                                        ? QStringList{FeeLogic::kAskRefund.arg(QStringLiteral("吴磊"), QStringLiteral("80"))}
                                        : QStringList());
        // Whatever day was listed, the settled visit is still paid: neither the new listing nor
        // the click changed it.
        QCOMPARE(num("SELECT feeState FROM his_reg WHERE outpatNum = ?", {paid}), 1.0);
    }

    // The page shows what is stored, before and after settling and opened again: a session drawn from a
    // package (list price 30, 26 a use, stored paid) beside 颈肩部推拿 60 paid from the card stores and
    // shows 60 / 0 / 60; a package bought for 260 with cash 160 and bank card 100 shows 260 beside them,
    // also after the package was refunded on its own; a refunded visit shows what was taken back.
    void storedFiguresInEveryState_data()
    {
        // Selects how the visit is built: 0 is a session drawn from a package beside a paid
        // treatment, 1 a package purchase, 2 two plain items with a discount and a later refund.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("pay");    // 会员卡, 现金, 银行卡 typed
        QTest::addColumn<QStringList>("before"); // 金额小计, 已优惠, 实收金额, 会员卡, 现金, 银行卡
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("stored"); // his_fee sumfee, disfee, recfee
        // The session is already paid through the package, so neither its list price of 30 nor its
        // 26 enters the figures. Only the 60 does, which is also what the card pays.
        QTest::newRow("package session and 颈肩部推拿") << 0 << QStringList{"60", "0", "0"}
            << QStringList{"60", "0", "60", "0", "0", "0"} << QStringList{"60", "0", "60", "60", "0", "0"}
            << QStringList{"60", "0", "60"};
        QTest::newRow("package purchase, refunded on its own later") << 1 << QStringList{"0", "160", "100"}
            << QStringList{"260", "0", "260", "0", "0", "0"} << QStringList{"260", "0", "260", "0", "160", "100"}
            << QStringList{"260", "0", "260"};
        // The bill is 60 + 40 = 100 and 80 is typed as received, which leaves a discount of 20.
        // These figures have to remain after the refund too.
        QTest::newRow("visit refunded after") << 2 << QStringList{"0", "80", "0"}
            << QStringList{"100", "0", "100", "0", "0", "0"} << QStringList{"100", "20", "80", "0", "80", "0"}
            << QStringList{"100", "20", "80"};
    }
    void storedFiguresInEveryState()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, pay);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, stored);
        // The card holds 100 in each kind, enough for the 60 that the first kind pays with it.
        const int pat = addPat(*inst, QStringLiteral("冯玉"), 100);
        const QString v = addVisit(*inst, pat, kNow.addSecs(-60));
        qint64 pkg = 0;
        if (kind == 0) {
            // The package cost 260 for 10 uses, has 9 left and is paid. That makes one use worth
            // 26, the figure written to the item below.
            pkg = addPackage(*inst, pat, QStringLiteral("艾灸10次"), 260, 10, 9, 1);
            const qint64 use = addItem(*inst, v, {QStringLiteral("艾灸"), 1, 30, FeeLogic::kPackagePaid, 1, pkg});
            // addItem is given the list price only, so the row is rewritten to what the session
            // stores: 30 less 4 is 26.
            QVERIFY(inst->exec("tcm", "UPDATE his_item SET itemDisPrice = 4, itemRecPrice = 26, itemSum = 26 WHERE id = ?", {use}));
            addItem(*inst, v, {QStringLiteral("颈肩部推拿"), 1, 60});
        } else if (kind == 1) {
            pkg = addPackage(*inst, pat, QStringLiteral("推拿10次"), 260, 10, 10, 0, QStringLiteral("BUY7"));
            // The item names the package both by its row id and by the purchase number BUY7, so
            // the settlement can find the row it has to mark as paid.
            addItem(*inst, v, {QStringLiteral("推拿10次"), 1, 260, FeeLogic::kPackageBuy, 0, pkg, QStringLiteral("BUY7")});
        } else {
            addItem(*inst, v, {QStringLiteral("当归"), 1, 60});
            addItem(*inst, v, {QStringLiteral("黄芪"), 1, 40});
        }
        // The order of these six fields has to match the columns before and after, because the
        // lists are compared position by position.
        const auto figures = [](TFeeFrm &f) {
            return QStringList{f.edtFee->text(), f.edtDisFee->text(), f.edtRecFee->text(), f.edtVIP->text(),
                               f.edtXJ->text(), f.edtYHK->text()};
        };
        auto f = page();
        open(*f, v);
        QCOMPARE(figures(*f), before);
        // The discount is typed before the payments are filled in, because their sum has to match
        // the amount received and not the subtotal.
        if (kind == 2)
            typeInto(f->edtRecFee, QStringLiteral("80"));
        f->edtVIP->setText(pay.at(0));
        f->edtXJ->setText(pay.at(1));
        f->edtYHK->setText(pay.at(2));
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgSettled});
        QCOMPARE(figures(*f), after);
        // The query needs no WHERE, as this visit is the only one settled in the fresh file. The
        // row count proves that one settlement writes one row.
        const auto fee = inst->query("tcm", "SELECT sumfee, disfee, recfee FROM his_fee");
        QVERIFY(fee && fee->rowCount() == 1);
        // The stored numbers pass through the same formatting as the page, so 260.0 compares equal
        // to the text 260.
        QCOMPARE((QStringList{FeeLogic::moneyText(fee->toDouble(0, 0)), FeeLogic::moneyText(fee->toDouble(0, 1)),
                              FeeLogic::moneyText(fee->toDouble(0, 2))}),
                 stored);
        // The package is taken back without touching the visit, whose fee row still says 260. The
        // page has to go on showing that figure.
        if (kind == 1)
            QVERIFY(inst->exec("tcm", "UPDATE ope_package_pat SET feeState = -1 WHERE id = ?", {pkg}));
        // The question is answered 是 by the default from init, so one click completes the refund.
        if (kind == 2) {
            click(f->pnlJS);
            QCOMPARE(f->pnlJS->text(), QStringLiteral("已退费"));
        }
        // Opening again reads everything from storage, so figures that were only left standing in
        // the fields would show up here.
        open(*f, v);
        QCOMPARE(figures(*f), after);
    }

    // Follows one visit through its whole life on a single page: opened, discounted, settled, a
    // refund declined and then accepted. Each step uses the state left by the one before, so the
    // order cannot be changed.
    void settleWithDiscount()
    {
        int pat = 0;
        const QString v = visit6040(pat);
        auto f = page();
        open(*f, v);
        QCOMPARE(f->lbl1->text(), QStringLiteral("项目明细（王芳）"));
        QCOMPARE(f->edtFee->text(), QStringLiteral("100"));
        QCOMPARE(f->edtRecFee->text(), QStringLiteral("100"));
        QCOMPARE(f->pnlJS->text(), QStringLiteral("结算"));
        // Lowering the amount to 80 drives the spread: the discount field becomes 20.0 and the
        // item rows are rewritten with the factor 0.8.
        typeInto(f->edtRecFee, QStringLiteral("80"));
        QCOMPARE(f->edtDisFee->text(), QStringLiteral("20.0"));
        // Every money cell with at most two decimals, before and after settling.
        QCOMPARE(cellText(f->sgItem, 0, 4), QStringLiteral("12"));
        // Column 4 is the discount per unit, 5 the price after it and 6 the row amount. The last
        // two are equal because the quantity is 1: 60 - 12 = 48.
        QCOMPARE(cellText(f->sgItem, 0, 5), QStringLiteral("48"));
        QCOMPARE(cellText(f->sgItem, 0, 6), QStringLiteral("48"));
        QCOMPARE(cellText(f->sgItem, 1, 4), QStringLiteral("8"));
        QCOMPARE(cellText(f->sgItem, 1, 6), QStringLiteral("32"));
        // The button fills cash with what is still to be paid. Nothing else is entered, so that is
        // the discounted 80 and not the subtotal.
        click(f->pnlXJ);
        QCOMPARE(f->edtXJ->text(), QStringLiteral("80"));
        testsupport::grabIfAsked(f.get(), QStringLiteral("fee_settle"));
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgSettled});
        // The list row has to change along with the button. Otherwise the cashier would see an
        // unpaid visit beside an offer to refund it.
        QCOMPARE(cellText(f->sgFeeNo, 0, 4), QStringLiteral("已收费"));
        QCOMPARE(f->pnlJS->text(), QStringLiteral("退费")); // the visit's state, without opening it again

        // The checks below address the columns by position, so this list and the indexes belong
        // together: 0 to 2 are the totals, 3 to 6 the other payment means, 7 is cash.
        const auto fee = inst->query("tcm", "SELECT sumfee, disfee, recfee, vip, zfb, wx, yhk, xj, drid, drfeeid, state, prNo "
                                            "FROM his_fee");
        QVERIFY(fee && fee->rowCount() == 1);
        QCOMPARE(fee->toDouble(0, 0), 100.0);
        QCOMPARE(fee->toDouble(0, 1), 20.0);
        QCOMPARE(fee->toDouble(0, 2), 80.0);
        QCOMPARE(fee->toDouble(0, 7), 80.0);
        // The four other means are added up and expected to be zero, as the whole amount was paid
        // in cash.
        QCOMPARE(fee->toDouble(0, 3) + fee->toDouble(0, 4) + fee->toDouble(0, 5) + fee->toDouble(0, 6), 0.0);
        QCOMPARE(fee->toInt(0, 8), 3);
        QCOMPARE(fee->toInt(0, 9), 9);
        QCOMPARE(fee->toInt(0, 10), 1);
        // The receipt number is the letter P followed by the visit number.
        QCOMPARE(fee->text(0, 11), QStringLiteral("P") + v);
        // Ordering by id keeps the order of insertion, so row 0 is the item of 60 and row 1 the
        // item of 40.
        const auto items = inst->query("tcm", "SELECT itemDisPrice, itemRecPrice, itemSum, feeState FROM his_item ORDER BY id");
        QCOMPARE(items->toDouble(0, 0), 12.0);
        QCOMPARE(items->toDouble(0, 1), 48.0);
        QCOMPARE(items->toDouble(0, 2), 48.0);
        QCOMPARE(items->toDouble(1, 0), 8.0);
        QCOMPARE(items->toDouble(1, 2), 32.0);
        // Both items have to be paid. Since a state here is -1, 0 or 1, only two ones can give the
        // sum 2.
        QCOMPARE(items->toInt(0, 3) + items->toInt(1, 3), 2);
        QCOMPARE(num("SELECT feeState FROM his_reg WHERE outpatNum = ?", {v}), 1.0);
        QCOMPARE(num("SELECT feeState FROM his_item_lst WHERE outpatNum = ?", {v}), 1.0);

        // Right after settling the page shows the visit as paid, and "退费" refunds it: the question
        // first (answered no: nothing happens), then the refund, as for a paid visit opened again.
        QCOMPARE((QStringList{f->edtFee->text(), f->edtDisFee->text(), f->edtRecFee->text(), f->edtXJ->text()}),
                 (QStringList{"100", "20", "80", "80"}));
        rec().clear();
        // One answer of 否 is queued for the next question. Once it is used up, the default 是 from
        // init applies again, also after clear.
        rec().answers = {false};
        click(f->pnlJS);
        QCOMPARE(rec().questions(), QStringList{FeeLogic::kAskRefund.arg(QStringLiteral("王芳"), QStringLiteral("80"))});
        QCOMPARE(rec().messages(), QStringList());
        QCOMPARE(num("SELECT feeState FROM his_reg WHERE outpatNum = ?", {v}), 1.0);
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().questions(), QStringList{FeeLogic::kAskRefund.arg(QStringLiteral("王芳"), QStringLiteral("80"))});
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgRefundDone});
        QCOMPARE(num("SELECT feeState FROM his_reg WHERE outpatNum = ?", {v}), -1.0);
        // The refund marks the existing fee row and adds no second one. A new row appears only
        // when part of the visit stays paid, as in refundOfAPackagePurchase.
        QCOMPARE(num("SELECT COUNT(*) FROM his_fee"), 1.0);
        QCOMPARE(f->pnlJS->text(), QStringLiteral("已退费"));
    }

    // The subtotal, discount and received amount shown before settling are the ones stored: rows keep
    // their stored amounts (from the full-precision price, rounded once), no discount appears from rounding.
    void totalsAsStored_data()
    {
        // The row amount is given on its own because it need not equal quantity times price, and
        // the page has to follow the stored amount.
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("dis");     // per unit
        QTest::addColumn<double>("amount");  // as the row was stored
        QTest::addColumn<QStringList>("shown"); // 金额小计, 已优惠, 实收
        // 42 * 0.035 is 1.47. Rounding the price to 0.04 first would give 1.68, a different bill.
        QTest::newRow("42 g at 0.035") << 42.0 << 0.035 << 0.0 << 1.47 << QStringList{"1.47", "0", "1.47"};
        // The calculation gives 1.47 but the row was stored as 1.5. The subtotal follows the row,
        // so the 0.03 between them does not turn up as a negative discount.
        QTest::newRow("row stored to tenths") << 42.0 << 0.035 << 0.0 << 1.5 << QStringList{"1.50", "0", "1.50"};
        // The discount counts per unit: 2 * 40 = 80 before it, 2 * 15 = 30 off, 50 to pay.
        QTest::newRow("special price") << 2.0 << 40.0 << 15.0 << 50.0 << QStringList{"80", "30", "50"};
        // 3 * 0.333 is 0.999, which becomes 1 to the cent. Rounding the unit discount to 0.33
        // first would give 0.99, and 30 less that would no longer match the stored 29.
        QTest::newRow("sub-cent discount") << 3.0 << 10.0 << 0.333 << 29.0 << QStringList{"30", "1", "29"};
    }
    void totalsAsStored()
    {
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(double, dis);
        QFETCH(double, amount);
        QFETCH(QStringList, shown);
        const int pat = addPat(*inst, QStringLiteral("孔林"));
        const QString v = addVisit(*inst, pat, kNow.addSecs(-60));
        const qint64 id = addItem(*inst, v, {QStringLiteral("甘草"), qty, price});
        // Writes the row as the case describes it, over what addItem derived from quantity and
        // price. The visit is opened afterwards, so the page loads these values.
        QVERIFY(inst->exec("tcm", "UPDATE his_item SET itemDisPrice = ?, itemRecPrice = ?, itemSum = ? WHERE id = ?",
                           {dis, price - dis, amount, id}));
        auto f = page();
        open(*f, v);
        QCOMPARE((QStringList{f->edtFee->text(), f->edtDisFee->text(), f->edtRecFee->text()}), shown);
        // Cash takes the received amount, so a difference of a cent between the fields and the
        // settlement's own sum would be refused as a wrong payment.
        click(f->pnlXJ);
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgSettled});
        const auto fee = inst->query("tcm", "SELECT sumfee, disfee, recfee, xj FROM his_fee");
        QStringList stored;
        // Columns 0 to 2 of the query stand in the same order as the three texts in shown.
        for (int c = 0; c < 3; ++c)
            stored << FeeLogic::moneyText(fee->toDouble(0, c));
        QCOMPARE(stored, shown);
        QCOMPARE(FeeLogic::moneyText(fee->toDouble(0, 3)), shown.at(2));
        // Opened again as paid: the same figures.
        open(*f, v);
        QCOMPARE((QStringList{f->edtFee->text(), f->edtDisFee->text(), f->edtRecFee->text()}), shown);
    }

    void receivedAboveTheSubtotal()
    {
        int pat = 0;
        const QString v = visit6040(pat);
        auto f = page();
        open(*f, v);
        rec().clear();
        // Typing more than the subtotal brings one message and undoes the entry: the fields return
        // to 100 and 0, and the item price to 60, so no row is ever raised above its price.
        typeInto(f->edtRecFee, QStringLiteral("120"));
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgBadDiscount});
        QCOMPARE(f->edtRecFee->text(), QStringLiteral("100"));
        QCOMPARE(f->edtDisFee->text(), QStringLiteral("0"));
        QCOMPARE(cellText(f->sgItem, 0, 5), QStringLiteral("60"));
        // The same check holds at the settlement, whatever the edit shows.
        f->edtRecFee->setText(QStringLiteral("120"));
        // Cash is set to the same 120, so the payments match the received amount and only the
        // check against the loaded subtotal can refuse the settlement.
        f->edtXJ->setText(QStringLiteral("120"));
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgBadDiscount});
        QCOMPARE(num("SELECT COUNT(*) FROM his_fee"), 0.0);
    }

    void paymentChecks_data()
    {
        // The amounts in means stand in the order in which paymentChecks lists the edits, so a new
        // payment field has to be added in both places.
        QTest::addColumn<QString>("received");
        QTest::addColumn<QStringList>("means"); // wx zfb vip xj yhk
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing entered") << "100" << QStringList{"0", "0", "0", "0", "0"} << FeeLogic::kMsgNoPayment;
        // 50 + 40 = 90, ten short. The next row makes 110, so the payments have to equal the
        // amount and not merely cover it.
        QTest::newRow("short of the amount") << "100" << QStringList{"50", "0", "0", "40", "0"} << FeeLogic::kMsgPaySum;
        QTest::newRow("above the amount") << "100" << QStringList{"50", "0", "0", "60", "0"} << FeeLogic::kMsgPaySum;
        // 120 - 20 is exactly 100, so the sum alone would pass. The sign of each field has to be
        // checked as well.
        QTest::newRow("negative") << "100" << QStringList{"120", "0", "0", "-20", "0"} << FeeLogic::kMsgBadPayment;
        // The middle character is a letter O. Such text is refused and not read as zero, which
        // would make it look like a missing payment.
        QTest::newRow("not a number") << "100" << QStringList{"1O0", "0", "0", "0", "0"} << FeeLogic::kMsgBadPayment;
        // A full discount leaves nothing to pay, so empty payments are accepted here while the
        // same fields are refused when 100 is due.
        QTest::newRow("nothing received") << "0" << QStringList{"0", "0", "0", "0", "0"} << FeeLogic::kMsgSettled;
        QTest::newRow("split") << "100" << QStringList{"30", "20", "0", "40", "10"} << FeeLogic::kMsgSettled;
        // Amounts beyond any bill are refused before they are added up (their cents would overflow).
        QTest::newRow("four huge fields") << "100"
                                          << QStringList{"46116860184273880", "46116860184273880", "0",
                                                         "46116860184273880", "46116860184273880"}
                                          << Money::kMsgTooLarge;
        // The bound is ten million, and one cent more is refused. Two fields at 46116860184273880
        // are already about 2 to the power of 63 in cents, more than a signed 64-bit sum can hold.
        QTest::newRow("just above the bound") << "100" << QStringList{"10000000.01", "0", "0", "0", "0"}
                                              << Money::kMsgTooLarge;
        // The size is judged before the sign, so this gives the message for amounts that are too
        // large and not the one for a bad payment.
        QTest::newRow("huge negative") << "100" << QStringList{"-46116860184273880", "0", "0", "0", "0"}
                                       << Money::kMsgTooLarge;
        // As a C++ number 1e2 is 100 and would match the bill. Only plainly written amounts are
        // taken, so it is refused.
        QTest::newRow("exponent") << "100" << QStringList{"1e2", "0", "0", "0", "0"} << FeeLogic::kMsgBadPayment;
        // Full-width digits, as an input method in full-width mode types them.
        QTest::newRow("full-width split") << QStringLiteral("１００") << QStringList{QStringLiteral("６０"), "0", "0", QStringLiteral("４０．００"), "0"}
                                          << FeeLogic::kMsgSettled;
        QTest::newRow("full-width zero received") << QStringLiteral("０") << QStringList{"0", "0", "0", "0", "0"}
                                                  << FeeLogic::kMsgSettled;
    }
    void paymentChecks()
    {
        QFETCH(QString, received);
        QFETCH(QStringList, means);
        QFETCH(QString, message);
        int pat = 0;
        const QString v = visit6040(pat);
        auto f = page();
        open(*f, v);
        // Typed and not set, so the spread runs and the loaded rows already add up to the new
        // amount when the payments are checked.
        typeInto(f->edtRecFee, received);
        const QList<QLineEdit *> edits{f->edtWX, f->edtZFB, f->edtVIP, f->edtXJ, f->edtYHK};
        for (int i = 0; i < edits.size(); ++i)
            edits[i]->setText(means.at(i));
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{message});
        // The fee row and the state of the visit have to move together: both are written on
        // success and neither on a refusal.
        QCOMPARE(num("SELECT COUNT(*) FROM his_fee"), message == FeeLogic::kMsgSettled ? 1.0 : 0.0);
        QCOMPARE(num("SELECT feeState FROM his_reg WHERE outpatNum = ?", {v}), message == FeeLogic::kMsgSettled ? 1.0 : 0.0);
    }

    void cardPayment_data()
    {
        // pay and payAdd are what is left on the card, vipPay and vipPayAdd what was taken from
        // it. For each part the two add up to the opening 200 and 100.
        QTest::addColumn<QString>("card");
        QTest::addColumn<double>("pay");
        QTest::addColumn<double>("payAdd");
        QTest::addColumn<double>("vipPay");
        QTest::addColumn<double>("vipPayAdd");
        QTest::newRow("principal first") << "150" << 50.0 << 100.0 << 150.0 << 0.0;
        // 250 uses all 200 of the principal and 50 of the gift, which leaves 0 and 50.
        QTest::newRow("into the gift") << "250" << 0.0 << 50.0 << 200.0 << 50.0;
        QTest::newRow("the whole balance") << "300" << 0.0 << 0.0 << 200.0 << 100.0;
    }
    void cardPayment()
    {
        QFETCH(QString, card);
        QFETCH(double, pay);
        QFETCH(double, payAdd);
        QFETCH(double, vipPay);
        QFETCH(double, vipPayAdd);
        const int pat = addPat(*inst, QStringLiteral("赵敏"), 200, 100);
        const QString v = addVisit(*inst, pat, kNow.addSecs(-60));
        // The two items make a bill of 300, equal to the whole balance, so the last row can be
        // paid by card alone.
        addItem(*inst, v, {QStringLiteral("针灸"), 1, 200});
        addItem(*inst, v, {QStringLiteral("艾灸"), 1, 100});
        auto f = page();
        open(*f, v);
        QCOMPARE(f->lblVIP->text(), QStringLiteral("余额：300"));
        f->edtVIP->setText(card);
        // Cash fills in what the card leaves open, for instance 300 - 150 = 150, and nothing in
        // the last row.
        click(f->pnlXJ);
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgSettled});
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), pay);
        QCOMPARE(num("SELECT payAdd FROM pat WHERE patId = ?", {pat}), payAdd);
        QCOMPARE(num("SELECT pay FROM his_fee_vip WHERE outpatNum = ?", {v}), vipPay);
        QCOMPARE(num("SELECT payAdd FROM his_fee_vip WHERE outpatNum = ?", {v}), vipPayAdd);
        QCOMPARE(num("SELECT feeState FROM his_fee_vip WHERE outpatNum = ?", {v}), 1.0);
        // The page keeps its own copy of the balance. It has to follow the payment, or the next
        // use of the card would be judged against money already spent.
        QCOMPARE(f->payFee, pay);
        QCOMPARE(f->payAddFee, payAdd);
        QCOMPARE(f->lblVIP->text(), QStringLiteral("余额：") + QString::number(pay + payAdd));
        // The history explains the balance.
        QCOMPARE(num("SELECT SUM(pay) FROM pat_balance_log WHERE patid = ?", {pat}), pay - 200);
        // Log entries are signed changes, so their sum is the new balance less the opening one:
        // for 250 by card that is -200 of principal and -50 of gift.
        QCOMPARE(num("SELECT SUM(payAdd) FROM pat_balance_log WHERE patid = ?", {pat}), payAdd - 100);
    }

    void cardButtonAndShortBalance()
    {
        const int pat = addPat(*inst, QStringLiteral("孙丽"), 60, 20);
        const QString v = addVisit(*inst, pat, kNow.addSecs(-60));
        addItem(*inst, v, {QStringLiteral("针灸"), 1, 100});
        auto f = page();
        open(*f, v);
        // With 30 entered elsewhere the card button has only 100 - 30 = 70 to fill in, which the
        // balance of 80 covers, so no message is due.
        f->edtWX->setText(QStringLiteral("30"));
        rec().clear();
        click(f->pnlVIP);
        QCOMPARE(f->edtVIP->text(), QStringLiteral("70"));
        QVERIFY(rec().messages().isEmpty());
        f->edtWX->setText(QStringLiteral("0"));
        // Now the full 100 is open but the card holds 80. The button fills in what there is and
        // says that it falls short, leaving the other 20 to another means.
        click(f->pnlVIP);
        QCOMPARE(f->edtVIP->text(), QStringLiteral("80"));
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgCardShort});
        // More than the card holds never goes through, even when typed.
        f->edtVIP->setText(QStringLiteral("90"));
        // 90 + 10 equals the bill, so the check of the sum passes and only the check against the
        // balance can stop the settlement.
        f->edtXJ->setText(QStringLiteral("10"));
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgCardShort});
        QCOMPARE(num("SELECT pay + payAdd FROM pat WHERE patId = ?", {pat}), 80.0);
        QCOMPARE(num("SELECT COUNT(*) FROM his_fee"), 0.0);
        QCOMPARE(num("SELECT feeState FROM his_reg WHERE outpatNum = ?", {v}), 0.0);
    }

    void noCardForTopUpOrPurchase()
    {
        // The card holds 500, so the disabled controls cannot be explained by an empty balance.
        // They follow from the first item being a package purchase.
        const int pat = addPat(*inst, QStringLiteral("周杰"), 500);
        const QString v = addVisit(*inst, pat, kNow.addSecs(-60));
        addItem(*inst, v, {QStringLiteral("护理套餐"), 1, 1000, FeeLogic::kPackageBuy});
        auto f = page();
        open(*f, v);
        QVERIFY(!f->edtVIP->isEnabled());
        QVERIFY(!f->pnlVIP->isEnabled());
    }

    void refundRestoresTheCard()
    {
        // The principal of 150 and the gift of 50 are both used up by the 200 paid below, so the
        // refund has to restore two different parts.
        const int pat = addPat(*inst, QStringLiteral("钱进"), 150, 50);
        const QString v = addVisit(*inst, pat, kNow.addSecs(-60));
        addItem(*inst, v, {QStringLiteral("针灸"), 1, 200});
        addItem(*inst, v, {QStringLiteral("艾灸"), 1, 100});
        auto f = page();
        open(*f, v);
        f->edtVIP->setText(QStringLiteral("200"));
        f->edtXJ->setText(QStringLiteral("100"));
        click(f->pnlJS);
        QCOMPARE(num("SELECT pay + payAdd FROM pat WHERE patId = ?", {pat}), 0.0);

        // Opening the paid visit puts the stored payments back into the fields, 200 by card and
        // 100 in cash, and the refund works from what was paid.
        open(*f, v);
        QCOMPARE(f->pnlJS->text(), QStringLiteral("退费"));
        QCOMPARE(f->edtVIP->text(), QStringLiteral("200"));
        QCOMPARE(f->edtXJ->text(), QStringLiteral("100"));
        QCOMPARE(f->edtRecFee->text(), QStringLiteral("300"));
        testsupport::grabIfAsked(f.get(), QStringLiteral("fee_refund"));
        // Asked first; "否" changes nothing.
        rec().clear();
        rec().answers << false;
        click(f->pnlJS);
        QCOMPARE(rec().questions(), QStringList{FeeLogic::kAskRefund.arg(QStringLiteral("钱进"), QStringLiteral("300"))});
        QVERIFY(rec().messages().isEmpty());
        QCOMPARE(num("SELECT feeState FROM his_reg WHERE outpatNum = ?", {v}), 1.0);
        QCOMPARE(num("SELECT pay + payAdd FROM pat WHERE patId = ?", {pat}), 0.0);
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().questions(), QStringList{FeeLogic::kAskRefund.arg(QStringLiteral("钱进"), QStringLiteral("300"))});
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgRefundDone});
        // The money returns in the parts it came from. Putting all 200 into the principal would
        // give the right total but turn gift money into paid-in money.
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), 150.0);
        QCOMPARE(num("SELECT payAdd FROM pat WHERE patId = ?", {pat}), 50.0);
        QCOMPARE(num("SELECT feeState FROM his_reg WHERE outpatNum = ?", {v}), -1.0);
        // Counting the rows that are not -1 covers both items at once, and an item left as paid
        // would be noticed.
        QCOMPARE(num("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND feeState <> -1", {v}), 0.0);
        QCOMPARE(num("SELECT feeState FROM his_item_lst WHERE outpatNum = ?", {v}), -1.0);
        QCOMPARE(num("SELECT feeState FROM his_fee_vip WHERE outpatNum = ?", {v}), -1.0);
        QCOMPARE(num("SELECT state FROM his_fee"), -1.0);
        QCOMPARE(f->pnlJS->text(), QStringLiteral("已退费"));
        QCOMPARE(f->payMode(), TFeeFrm::PayMode::Refunded);
        QCOMPARE(cellText(f->sgFeeNo, 0, 4), QStringLiteral("已退费"));
        rec().clear();
        // The button still reacts directly after the refund and answers that the visit is already
        // refunded. The balance below stays at 150, so the second click pays nothing back.
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgRefunded});
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), 150.0);
        // Opened again, the refunded visit shows its refunded items and cannot be settled.
        open(*f, v);
        QVERIFY(!f->pnlJS->isEnabled());
        QCOMPARE(f->sgItem->rowCount(), 2);
    }

    // The customer's card in the list shows the balance the fee page leaves, without a reload of the list:
    // the card payment takes it, the visit's refund gives it back.
    void customerCardFollowsTheFeePage()
    {
        // Registered before the window and the list are used, so that a change of a balance on the
        // fee page has somewhere to be reported.
        registerFrontdeskPages();
        TMainWinFrm w;
        w.ShopId = QStringLiteral("1");
        const int pat = addPat(*inst, QStringLiteral("钱进"), 150, 50);
        const QString v = addVisit(*inst, pat, kNow.addSecs(-60));
        addItem(*inst, v, {QStringLiteral("针灸"), 1, 200});
        TCustomerFrm list;
        // Null dates are passed for the period, so the patient is looked up by name.
        list.GetPatLstByDate(QStringLiteral("钱进"), QDate(), QDate());
        // The frame is fetched once and read again after each step. The labels therefore have to
        // be updated in place, as a rebuilt list would leave this pointer behind.
        TPatListFrame *card = list.arrPatList[0];
        QCOMPARE(card->PatId, pat);
        QCOMPARE(card->lblPay->text(), QStringLiteral("150[充值]"));
        auto f = page();
        open(*f, v);
        f->edtVIP->setText(QStringLiteral("200"));
        click(f->pnlJS);
        // Both parts of the balance are spent, 150 and 50. The label shows the principal only, and
        // leaves the number out when it is zero.
        QCOMPARE(card->lblPay->text(), QStringLiteral("[充值]"));
        open(*f, v);
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgRefundDone});
        QCOMPARE(card->lblPay->text(), QStringLiteral("150[充值]"));
        // The record behind the card has to follow as well, since a later redraw from LstPat would
        // otherwise bring the old balance back.
        QCOMPARE(list.LstPat.at(0).pay.toDouble(), 150.0);
        // The callback is shared beyond this test and would outlive the local window and list, so
        // it is emptied before they are destroyed.
        MainWinPages::customerMoneyChanged.set({});
    }

    void packagesFollowTheVisit()
    {
        const int pat = addPat(*inst, QStringLiteral("吴亮"));
        // A purchase made in the visit under its own number, and a use drawn from one of two packages of a name.
        const qint64 bought = addPackage(*inst, pat, QStringLiteral("护理10次"), 1000, 10, 10, 0, QStringLiteral("BUY3"));
        // Both packages carry the same name, with 3 and 2 uses left, so a refund that went by name
        // could credit the wrong one.
        const qint64 older = addPackage(*inst, pat, QStringLiteral("艾灸5次"), 500, 5, 3, 1);
        const qint64 drawn = addPackage(*inst, pat, QStringLiteral("艾灸5次"), 500, 5, 2, 1);
        const QString v = addVisit(*inst, pat, kNow.addSecs(-60));
        // This item has no package id, only the purchase number. The settlement has to find the
        // package row through BUY3.
        addItem(*inst, v, {QStringLiteral("护理10次"), 1, 1000, FeeLogic::kPackageBuy, 0, 0, QStringLiteral("BUY3")});
        addItem(*inst, v, {QStringLiteral("针灸"), 1, 50});
        auto f = page();
        open(*f, v);
        click(f->pnlXJ);
        click(f->pnlJS);
        QCOMPARE(num("SELECT feeState FROM ope_package_pat WHERE id = ?", {bought}), 1.0);
        // Two uses are drawn after the settlement and stored as already paid, with the id of the
        // package they came from. The visit is opened again below so that the page knows this
        // third item.
        addItem(*inst, v, {QStringLiteral("艾灸5次"), 2, 100, FeeLogic::kPackagePaid, 1, drawn});

        open(*f, v);
        QCOMPARE(f->sgItem->rowCount(), 3);
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgRefundDone});
        // A purchase that is taken back in full leaves no package behind: the row is removed and
        // not just marked.
        QCOMPARE(num("SELECT COUNT(*) FROM ope_package_pat WHERE id = ?", {bought}), 0.0);
        // The 2 uses go back to the row the item names, 2 + 2 = 4, while the package of the same
        // name keeps its 3.
        QCOMPARE(num("SELECT distimes FROM ope_package_pat WHERE id = ?", {drawn}), 4.0);
        QCOMPARE(num("SELECT distimes FROM ope_package_pat WHERE id = ?", {older}), 3.0);
    }

    // A purchase written before items named their package row, holding one package twice: the settlement
    // pays both rows, the refund takes both back.
    void olderPurchaseOfOnePackageTwice()
    {
        const int pat = addPat(*inst, QStringLiteral("贺兰"));
        // The two rows agree in name, price and number, so the items cannot say which row is
        // whose. Pairing both items with the first match would leave one package unpaid.
        const qint64 a = addPackage(*inst, pat, QStringLiteral("护理10次"), 1000, 10, 10, 0, QStringLiteral("BUY4"));
        const qint64 b = addPackage(*inst, pat, QStringLiteral("护理10次"), 1000, 10, 10, 0, QStringLiteral("BUY4"));
        const QString v = addVisit(*inst, pat, kNow.addSecs(-60));
        for (int i = 0; i < 2; ++i)
            addItem(*inst, v, {QStringLiteral("护理10次"), 1, 1000, FeeLogic::kPackageBuy, 0, 0, QStringLiteral("BUY4")});
        auto f = page();
        open(*f, v);
        click(f->pnlXJ);
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(num("SELECT feeState FROM his_reg WHERE outpatNum = ?", {v}), 1.0);
        // Both ids have to be paid. A count of 1 would mean a customer paid 2000 and got one
        // package.
        QCOMPARE(num("SELECT COUNT(*) FROM ope_package_pat WHERE feeState = 1 AND id IN (?, ?)", {a, b}), 2.0);

        open(*f, v);
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgRefundDone});
        QCOMPARE(num("SELECT COUNT(*) FROM ope_package_pat WHERE patid = ?", {pat}), 0.0);
    }

    // A visit that bought a package of 10 uses for 1000 beside a session of 100 paid from the card:
    // uses taken are never paid back, nothing is paid back twice.
    void refundOfAPackagePurchase_data()
    {
        // An SQL statement run between settlement and refund, or empty for no change in between.
        QTest::addColumn<QString>("before");  // what happened to the package after the settlement
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");   // 实收 as the visit opens for the refund: as stored
        QTest::addColumn<QString>("asked");   // the amount in the question, empty: no question
        QTest::addColumn<double>("pay");      // card balance after (200 before, 100 paid from it)
        QTest::addColumn<int>("regState");
        QTest::addColumn<QString>("feeRows");  // his_fee: "state:recfee:vip:xj" by id
        QTest::addColumn<int>("vipState");
        QTest::addColumn<QString>("package");  // ope_package_pat: "" removed, else "feeState:distimes"
        QTest::addColumn<QString>("log");      // pat_balance_log: kind:pay by id
        QTest::addColumn<QString>("items");    // his_item feeState by id
        QTest::addColumn<double>("card");      // paid from the card at the settlement, the rest in cash
        QTest::addColumn<QString>("shares");   // his_fee_vip: "feeState:pay" by id
        QTest::addColumn<int>("mark");         // pat.packageTag after: the packages the customer still holds
        // All 1100 go back, 100 to the card and 1000 in cash. The log shows kind 2 for the payment
        // and kind 3 for the refund, the balance returns to 200 and the package row is gone.
        QTest::newRow("no use taken") << "" << FeeLogic::kMsgRefundDone << "1100" << "1100" << 200.0 << -1
                                      << "-1:1100:100:1000" << -1 << "" << "2:-100 3:100" << "-1 -1" << 100.0 << "-1:100" << 0;
        // With 4 of 10 uses left the refund is refused before any question is asked, and the fee
        // row, the card share, the items and the package all stay as they were settled.
        QTest::newRow("uses taken") << "UPDATE ope_package_pat SET distimes = 4" << FeeLogic::kMsgPackageUsed << "1100" << ""
                                    << 100.0 << 1 << "1:1100:100:1000" << 1 << "1:4" << "2:-100" << "1 1" << 100.0 << "1:100"
                                    << 1;
        // The 1000 were handled with the package, so the question names 1100 - 1000 = 100. The old
        // fee row is marked -1 and a new one of 1000 in cash keeps the package's part of the bill.
        QTest::newRow("package refunded") << "UPDATE ope_package_pat SET feeState = -1" << FeeLogic::kMsgRefundDone
                                          << "1100" << "100" << 200.0 << -1 << "-1:1100:100:1000 1:1000:0:1000" << -1 << "-1:10"
                                          << "2:-100 3:100" << "-1 1" << 100.0 << "-1:100" << 0;
        // Cash 900 does not cover the package's 1000: 100 of the card's 200 stays taken with it, the other
        // item's 100 goes back to the card.
        QTest::newRow("package refunded, partly by card") << "UPDATE ope_package_pat SET feeState = -1" << FeeLogic::kMsgRefundDone
                                                          << "1100" << "100" << 100.0 << -1
                                                          << "-1:1100:200:900 1:1000:100:900" << -1 << "-1:10"
                                                          << "2:-200 3:100" << "-1 1" << 200.0 << "-1:100 1:100" << 0;
    }
    void refundOfAPackagePurchase()
    {
        QFETCH(QString, before);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(QString, asked);
        QFETCH(double, pay);
        QFETCH(int, regState);
        QFETCH(QString, feeRows);
        QFETCH(int, vipState);
        QFETCH(QString, package);
        QFETCH(QString, log);
        QFETCH(QString, items);
        QFETCH(double, card);
        QFETCH(QString, shares);
        QFETCH(int, mark);
        // The card opens with 200 of principal and no gift, so a payment from it shows up in pay
        // alone and payAdd has to stay 0.
        const int pat = addPat(*inst, QStringLiteral("冯玉"), 200);
        const qint64 pkg = addPackage(*inst, pat, QStringLiteral("推拿10次"), 1000, 10, 10, 0, QStringLiteral("BUY9"));
        QVERIFY(inst->exec("tcm", "UPDATE pat SET packageTag = 1 WHERE patId = ?", {pat})); // as the purchase left it
        const QString v = addVisit(*inst, pat, kNow.addSecs(-60));
        addItem(*inst, v, {QStringLiteral("推拿"), 1, 100});
        addItem(*inst, v, {QStringLiteral("推拿10次"), 1, 1000, FeeLogic::kPackageBuy, 0, pkg, QStringLiteral("BUY9")});
        auto f = page();
        open(*f, v);
        f->edtVIP->setText(FeeLogic::moneyText(card));
        // Cash covers the rest of the 1100, which gives 1000 or 900 depending on the card amount
        // of the row.
        f->edtXJ->setText(FeeLogic::moneyText(1100 - card));
        click(f->pnlJS);
        QCOMPARE(num("SELECT feeState FROM ope_package_pat WHERE id = ?", {pkg}), 1.0);
        // The statements name no row, which works because this file holds a single package.
        if (!before.isEmpty())
            QVERIFY(inst->exec("tcm", before));

        open(*f, v);
        QCOMPARE(f->payMode(), TFeeFrm::PayMode::Refund);
        QCOMPARE(f->edtRecFee->text(), shown);
        // The received amount is compared as a number too, since the refund starts from the loaded
        // value and not from the text in the field.
        QCOMPARE(f->loadedReceived(), shown.toDouble());
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{message});
        QCOMPARE(rec().questions(), asked.isEmpty() ? QStringList()
                                                    : QStringList{FeeLogic::kAskRefund.arg(QStringLiteral("冯玉"), asked)});
        // Money goes out only on 是: Enter alone answers 否.
        QVERIFY(testsupport::questionsDefaultNo(rec()));
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), pay);
        QCOMPARE(num("SELECT payAdd FROM pat WHERE patId = ?", {pat}), 0.0);
        QCOMPARE(num("SELECT feeState FROM his_reg WHERE outpatNum = ?", {v}), double(regState));
        // Turns a query into one text: cells joined by colons, rows by spaces. A query without
        // rows or one that failed gives an empty text, which is how a removed package is expected.
        const auto rows = [this](const QString &sql) {
            QStringList out;
            const auto r = inst->query("tcm", sql);
            for (int i = 0; r && i < r->rowCount(); ++i) {
                QStringList cells;
                for (int c = 0; c < r->columnCount(); ++c)
                    cells << FeeLogic::moneyText(r->toDouble(i, c));
                out << cells.join(QLatin1Char(':'));
            }
            return out.join(QLatin1Char(' '));
        };
        QCOMPARE(rows("SELECT state, recfee, vip, xj FROM his_fee ORDER BY id"), feeRows);
        QCOMPARE(num("SELECT feeState FROM his_fee_vip WHERE outpatNum = ?", {v}), double(vipState));
        QCOMPARE(rows("SELECT feeState, distimes FROM ope_package_pat"), package);
        // In the last case the card share of 200 is split in two: 100 marked as refunded and 100
        // that stays with the package.
        QCOMPARE(rows("SELECT feeState, pay + payAdd FROM his_fee_vip ORDER BY id"), shares);
        QCOMPARE(rows("SELECT kind, pay FROM pat_balance_log ORDER BY id"), log);
        QCOMPARE(rows("SELECT feeState FROM his_item ORDER BY id"), items);
        // The balance is the sum of its history.
        QCOMPARE(200 + num("SELECT SUM(pay) FROM pat_balance_log WHERE patid = ?", {pat}), pay);
        // The mark has to drop to 0 when the customer holds no paid package any more, and stays at
        // 1 in the refused case, where the package is kept.
        QCOMPARE(num("SELECT packageTag FROM pat WHERE patId = ?", {pat}), double(mark));
    }

    // Uses drawn in a visit go back only to a package that is still paid.
    void usesBackOnlyToAPaidPackage()
    {
        const int pat = addPat(*inst, QStringLiteral("褚明"));
        // Paid, with 3 of 5 uses left. The 2 uses drawn below would bring it to 5 if they were
        // given back.
        const qint64 pkg = addPackage(*inst, pat, QStringLiteral("艾灸5次"), 500, 5, 3, 1);
        const QString v = addVisit(*inst, pat, kNow.addSecs(-60));
        addItem(*inst, v, {QStringLiteral("针灸"), 1, 50});
        auto f = page();
        open(*f, v);
        click(f->pnlXJ);
        click(f->pnlJS);
        // Added after the settlement, so the package can be refunded on its own before the visit
        // itself is taken back.
        addItem(*inst, v, {QStringLiteral("艾灸5次"), 2, 100, FeeLogic::kPackagePaid, 1, pkg});
        QVERIFY(inst->exec("tcm", "UPDATE ope_package_pat SET feeState = -1")); // refunded on its own
        open(*f, v);
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgRefundDone});
        // The visit's refund goes through, but the count stays at 3 and the package stays
        // refunded. Giving uses back would revive something already paid out.
        QCOMPARE(num("SELECT distimes FROM ope_package_pat WHERE id = ?", {pkg}), 3.0);
        QCOMPARE(num("SELECT feeState FROM ope_package_pat WHERE id = ?", {pkg}), -1.0);
    }

    void secondDeskChangesNothing()
    {
        const int pat = addPat(*inst, QStringLiteral("郑爽"), 300);
        const QString v = addVisit(*inst, pat, kNow.addSecs(-60));
        addItem(*inst, v, {QStringLiteral("针灸"), 1, 100});
        // Two pages on one clinic file stand for two desks. Each keeps its own loaded copy of the
        // visit.
        auto a = page();
        auto b = page();
        open(*a, v);
        // Both open the visit before either settles it, so the second page acts on a state that is
        // out of date by the time of its click.
        open(*b, v);
        a->edtVIP->setText(QStringLiteral("100"));
        b->edtVIP->setText(QStringLiteral("100"));
        click(a->pnlJS);
        rec().clear();
        // The second desk has to look at the stored state again and not at its own copy. It
        // reports the visit as paid and changes its button to 退费.
        click(b->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgPaid});
        QCOMPARE(b->pnlJS->text(), QStringLiteral("退费"));
        // 300 - 100 = 200 shows that the card was charged once. The row counts below show the same
        // for the fee and the card share.
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), 200.0);
        QCOMPARE(num("SELECT COUNT(*) FROM his_fee"), 1.0);
        QCOMPARE(num("SELECT COUNT(*) FROM his_fee_vip"), 1.0);

        // Both reload the paid visit, and the same race is then run for the refund.
        open(*a, v);
        open(*b, v);
        click(a->pnlJS);
        rec().clear();
        click(b->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgRefunded});
        // The 100 come back once. The log sums to zero, as the single payment and the single
        // refund cancel each other out.
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), 300.0);
        QCOMPARE(num("SELECT SUM(pay) FROM pat_balance_log WHERE patid = ?", {pat}), 0.0);
    }

    // "结算" before a visit is opened, or on one with nothing to charge: nothing is stored.
    void settleWithoutVisit()
    {
        int pat = 0;
        // The visit with items is there so that the list is not empty and the search has a row to
        // open. The second visit, without items, belongs to the same patient.
        visit6040(pat);
        const QString empty = addVisit(*inst, pat, kNow.addSecs(-60));
        auto f = page();
        rec().clear();
        // No search has run yet, so the page has no visit open and must not act on an empty one.
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgNoFee});
        // "查询" opens the highlighted row: 结算 answers for that visit (nothing typed to pay).
        f->pnlSearchFeeClick();
        QCOMPARE(f->openVisit().visit.outpatNum, cellText(f->sgFeeNo, f->sgFeeNo->currentRow(), 7));
        open(*f, empty);
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgNoFee});
        QCOMPARE(num("SELECT COUNT(*) FROM his_fee"), 0.0);
        // Looks for any visit that left the unpaid state, so a settlement applied to the wrong
        // visit would be found as well.
        QCOMPARE(num("SELECT COUNT(*) FROM his_reg WHERE feeState <> 0"), 0.0);
    }

    void itemAddedAfterOpening()
    {
        int pat = 0;
        const QString v = visit6040(pat);
        auto f = page();
        open(*f, v);
        click(f->pnlXJ);
        // Cash is already filled in with 100 when this item raises the stored bill to 120.
        // Settling now would mark an item as paid that the cashier never saw.
        addItem(*inst, v, {QStringLiteral("茯苓"), 1, 20});
        rec().clear();
        click(f->pnlJS);
        QCOMPARE(rec().messages(), QStringList{FeeLogic::kMsgItemsChanged});
        // None of the three items is marked, not even the two that were on the page: the
        // settlement is refused as a whole.
        QCOMPARE(num("SELECT COUNT(*) FROM his_item WHERE feeState = 1"), 0.0);
        QCOMPARE(num("SELECT COUNT(*) FROM his_fee"), 0.0);
    }

    void reportRights()
    {
        auto f = page();
        rec().clear();
        // The right for 日报表 is granted, so this tab stays open. It also means the later return to
        // tsFee is a jump and not just a step back to the tab before.
        f->pg->setCurrentWidget(f->tsDay);
        QCOMPARE(f->pg->currentWidget(), f->tsDay);
        // A refused tab sends the user to the fee tab, which has to be reachable without the
        // report rights.
        f->pg->setCurrentWidget(f->tsYear);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("无此模块权限")});
        QCOMPARE(f->pg->currentWidget(), f->tsFee);
    }

    void openedFromTheMainWindow()
    {
        // The main window finds the page through this registration, so it comes before openEntry.
        registerBillingPages();
        TMainWinFrm w;
        w.ShopId = QStringLiteral("1");
        w.UserId = QStringLiteral("9");
        w.Power = QStringLiteral("收费:1");
        // The loading steps are replaced by stubs that report success, so the window can be shown
        // without their data. They have to be in place before show.
        for (auto s : {TMainWinFrm::Step::BaseData, TMainWinFrm::Step::Herb, TMainWinFrm::Step::AI})
            w.setStepLoader(s, [] { return true; });
        testsupport::stubMissingSheetPages();
        w.show();
        QVERIFY(w.openEntry(MainWinPages::Entry::Fee, nullptr));
        // The form is looked up by its class name. qobject_cast gives null when it is missing or
        // of another type, and the check below stops the test before it is used.
        auto *f = qobject_cast<TFeeFrm *>(w.form(QStringLiteral("TFeeFrm")));
        QVERIFY(f);
        QCOMPARE(f->parentWidget(), w.tsFee);
        // The page has to take the shop from the main window. In the other tests page() sets it by
        // hand, so this is where the handover is checked.
        QCOMPARE(f->ShopId, QStringLiteral("1"));
        QCOMPARE(f->dtp1->date(), kNow.date());
        QString widths;
        // When the entry is missing, widths stays empty and the check below fails, so the loop
        // also proves that the fee list registered its columns.
        for (const auto &kv : w.columnWidths())
            if (kv.first == QStringLiteral("feeFeeNo"))
                widths = kv.second;
        // Only the leading five widths are fixed, and more columns may follow them. The actual
        // text is printed on failure.
        QVERIFY2(widths.startsWith(QStringLiteral("76,53,56,125,80")), qPrintable(widths));
    }
};

// Supplies main with an application object, which widgets need. The moc output is included at the
// end because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFee)
#include "tst_fee.moc"
