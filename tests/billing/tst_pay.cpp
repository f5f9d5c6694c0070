// Member top-up and the refund of a member balance or of packages, driven through TPayFrm and
// TBackFeeFrm as the customer card and the package dialog open them.
#include "FeeData.h"
#include "billing/BackFee.h"
#include "billing/BackFeeLogic.h"
#include "billing/BuyVip.h"
#include "billing/Pages.h"
#include "billing/FeeLogic.h"
#include "billing/Pay.h"
#include "billing/PayLogic.h"
#include "common/InstallFixture.h"
#include "core/Clock.h"
#include "core/Figures.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "core/Money.h"
#include "core/Panel.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "common/TestSupport.h"

using namespace feedata;
using testsupport::click;

namespace {
// The one moment the tests run at. It also serves as the settlement time and the refund input's
// time, and the refund row's wrDate is compared with it as 2026-03-10 10:00:00.
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));
}

// Drives the money dialogs the way a cashier does and checks what ends up in the tables. A typical
// test seeds a customer with addPat() or addPackage(), opens a dialog through topUp() or
// backFee(), clears rec(), clicks, then compares the recorded messages and the stored rows. rec()
// collects messages until it is cleared, so the clear has to come right before the click under
// test. Some tests go below the dialogs and call PayLogic or BackFeeLogic directly. Installation
// and fixed clock are renewed by init() and dropped by cleanup(), so tests share no rows.
class TestPay : public QObject, public InstallFixture {
    Q_OBJECT

private:

    // Opens the top-up dialog and fills it in, but does not save; the caller clicks. ShopId,
    // UserId and Power are not arguments of openTopUp(), so they are set on the form afterwards.
    // Power grants 收费 here, and a test of missing rights has to overwrite it after this call.
    TPayFrm *topUp(int pat, QLabel *card, const QString &amount, const QString &gift = QStringLiteral("0"),
                   const QString &type = PayLogic::kWeChat)
    {
        TPayFrm *f = Billing::openTopUp(pat, QStringLiteral("王芳"), QStringLiteral("13911112222"), card);
        f->ShopId = QStringLiteral("1");
        f->UserId = QStringLiteral("9");
        f->Power = QStringLiteral("收费:1");
        // The amount box is editable, so its text can be a value that is not in the list. That is
        // how refused amounts such as 100 get into the dialog.
        f->cbbPay->setCurrentText(amount);
        f->cbbPayAdd->setCurrentText(gift);
        f->cbbPayType->setCurrentText(type);
        return f;
    }
    // Opens the refund dialog with its proposal already loaded. Callers may read edtFee straight
    // after the call; tests that open the dialog another way have to wait for the amount with
    // QTRY_COMPARE.
    TBackFeeFrm *backFee(int pat, const QString &grp, const QString &item)
    {
        TBackFeeFrm *f = Billing::openBackFee(pat, grp, item);
        f->ShopId = QStringLiteral("1");
        f->UserId = QStringLiteral("9");
        // Runs the timer's handler by hand instead of waiting for the event loop. Without it the
        // proposed amount might not be there yet when the caller compares it.
        f->Timer1Timer();
        return f;
    }

private slots:
    // Qt Test runs this before every test function and every data row. Many checks count a whole
    // table with no WHERE clause, which works only because the installation is new each time.
    void init()
    {
        Clock::setFixed(kNow);
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
    }
    // Qt Test also runs this after a failed check, which returns from the test early, so a dialog
    // left open by a failure is closed here too.
    void cleanup()
    {
        // Billing hands out the dialogs and may have none, hence the null checks. They are closed
        // while the installation still exists; resetting it first would leave an open dialog
        // without its database.
        if (TPayFrm *f = Billing::payForm())
            f->imgCloseClick();
        if (TBackFeeFrm *f = Billing::backFeeForm())
            f->imgCloseClick();
        inst.reset();
        Clock::reset();
    }

    // Rows for PayLogic::check() alone, with no dialog or database. An empty message means
    // accepted. The rows pin both ends of the range: 101 and 10000 pass, 100 and 10001 do not. A
    // gift may run from 0 up to the amount itself.
    void checks_data()
    {
        QTest::addColumn<int>("patId");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("gift");
        QTest::addColumn<QString>("message");
        QTest::newRow("no customer") << 0 << "1000" << "0" << PayLogic::kMsgNoPatient;
        QTest::newRow("100 is refused") << 1 << "100" << "0" << PayLogic::kMsgBadAmount;
        QTest::newRow("101") << 1 << "101" << "0" << QString();
        QTest::newRow("10000") << 1 << "10000" << "0" << QString();
        QTest::newRow("10001") << 1 << "10001" << "0" << PayLogic::kMsgBadAmount;
        QTest::newRow("not whole") << 1 << "150.5" << "0" << PayLogic::kMsgBadAmount;
        QTest::newRow("not a number") << 1 << "abc" << "0" << PayLogic::kMsgBadAmount;
        QTest::newRow("gift equal to amount") << 1 << "500" << "500" << QString();
        QTest::newRow("gift above amount") << 1 << "500" << "501" << PayLogic::kMsgBadGift;
        QTest::newRow("negative gift") << 1 << "500" << "-1" << PayLogic::kMsgBadGift;
        QTest::newRow("gift not a number") << 1 << "500" << "x" << PayLogic::kMsgBadGift;
        // Read as every typed figure is read.
        QTest::newRow("full-width") << 1 << QStringLiteral("１５０") << QStringLiteral("５０") << QString();
        QTest::newRow("full-width gift above amount") << 1 << QStringLiteral("１５０") << QStringLiteral("１５１")
                                                      << PayLogic::kMsgBadGift;
        // Whole is judged by value, not by the absence of a point: 150.0 passes where 150.5 is
        // refused. The exponent form in the next row is refused although 1e3 would be 1000, within
        // the range.
        QTest::newRow("whole with a point") << 1 << "150.0" << "0" << QString();
        QTest::newRow("exponent") << 1 << "1e3" << "0" << PayLogic::kMsgBadAmount;
        // Far above 10000, and answered with the ordinary amount message. The refund checks answer
        // the same figure with Money::kMsgTooLarge instead.
        QTest::newRow("19 digits") << 1 << "9223372036854775807" << "0" << PayLogic::kMsgBadAmount;
        // This is the typographic minus, a different character from the hyphen in the "negative
        // gift" row. Both must end in the same refusal.
        QTest::newRow("minus sign gift") << 1 << "500" << QStringLiteral("−1") << PayLogic::kMsgBadGift;
        QTest::newRow("gift with cents") << 1 << "500" << "0.5" << PayLogic::kMsgBadGift;
    }
    void checks()
    {
        QFETCH(int, patId);
        QFETCH(QString, amount);
        QFETCH(QString, gift);
        QFETCH(QString, message);
        PayLogic::Input in;
        in.patId = patId;
        in.amount = amount;
        in.gift = gift;
        QCOMPARE(PayLogic::check(in), message);
    }

    // The label shows the principal only: 1500 + 1000 gives 2500, and the gift of 200 does not
    // appear in it. The second row starts from an empty balance and pays by the other method, so
    // both payment columns are covered.
    void topUpWritesEverything_data()
    {
        QTest::addColumn<double>("before");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("card showing 1500, WeChat") << 1500.0 << PayLogic::kWeChat << "2500[充值]";
        QTest::newRow("card showing nothing, Alipay") << 0.0 << PayLogic::kAlipay << "1000[充值]";
    }
    void topUpWritesEverything()
    {
        QFETCH(double, before);
        QFETCH(QString, type);
        QFETCH(QString, label);
        const int pat = addPat(*inst, QStringLiteral("王芳"), before, 0);
        // The dialog gets a pointer to this label and rewrites it on saving. The label starts with
        // the old balance so that a missed update shows up in the comparison.
        QLabel card(PayLogic::cardLabel(before));
        TPayFrm *f = topUp(pat, &card, QStringLiteral("1000"), QStringLiteral("200"), type);
        testsupport::grabIfAsked(f, QStringLiteral("pay"));
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{PayLogic::kMsgSaved});
        QCOMPARE(card.text(), label);
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), before + 1000);
        QCOMPARE(num("SELECT payAdd FROM pat WHERE patId = ?", {pat}), 200.0);
        // pay_lst keeps the balance reached, not the amount paid in: for the first row that is
        // 2500, not 1000. The column indexes below follow the order of this SELECT, so a column
        // added in the middle shifts them.
        const auto lst = inst->query("tcm", "SELECT shopid, patId, pay, payAdd, employeeId FROM pay_lst");
        QCOMPARE(lst->rowCount(), 1);
        QCOMPARE(lst->toDouble(0, 2), before + 1000);
        QCOMPARE(lst->toDouble(0, 3), 200.0);
        QCOMPARE(lst->toInt(0, 4), 9);
        // his_fee holds the money received, 1000, without the gift. The amount must sit in the
        // column of the chosen method, index 5 for Alipay or 6 for WeChat, with 0 in the other
        // one.
        const auto fee = inst->query("tcm", "SELECT prNo, sumfee, disfee, recfee, vip, zfb, wx, yhk, xj, drid, drfeeid FROM his_fee");
        QCOMPARE(fee->rowCount(), 1);
        QCOMPARE(fee->text(0, 0), f->prNo3);
        // The stored number is the one the form holds, and it has to end in 3. The item row below
        // must carry the same number, which ties it to this fee row.
        QVERIFY(f->prNo3.endsWith(QLatin1Char('3')));
        QCOMPARE(fee->toDouble(0, 1), 1000.0);
        QCOMPARE(fee->toDouble(0, 3), 1000.0);
        QCOMPARE(fee->toDouble(0, 5), type == PayLogic::kAlipay ? 1000.0 : 0.0);
        QCOMPARE(fee->toDouble(0, 6), type == PayLogic::kWeChat ? 1000.0 : 0.0);
        QCOMPARE(fee->toInt(0, 10), 9);
        // One item row goes with the fee row. A top-up is stored with feeState 1 and grpNo 5,
        // while memberRefund() expects -1 and 4 for money going out.
        const auto item = inst->query("tcm", "SELECT outpatNum, prNo, grpName, itemName, itemSum, feeState, prType, grpNo "
                                             "FROM his_item");
        QCOMPARE(item->rowCount(), 1);
        QCOMPARE(item->text(0, 0), f->outpatNum);
        QCOMPARE(item->text(0, 1), f->prNo3);
        QCOMPARE(item->text(0, 2), QStringLiteral("会员充值"));
        QCOMPARE(item->text(0, 3), QStringLiteral("会员充值"));
        QCOMPARE(item->toDouble(0, 4), 1000.0);
        QCOMPARE(item->toInt(0, 5), 1);
        QCOMPARE(item->toInt(0, 6), 1);
        QCOMPARE(item->toInt(0, 7), 5);
        // The log holds the change and not the balance, so the sum is 1000 whatever the card held
        // before.
        QCOMPARE(num("SELECT SUM(pay) FROM pat_balance_log WHERE patid = ?", {pat}), 1000.0);
    }

    // Enter in the amount saves, as "保存" does.
    void enterInTheAmountSaves()
    {
        const int pat = addPat(*inst, QStringLiteral("王芳"));
        TPayFrm *f = topUp(pat, nullptr, QStringLiteral("1000"));
        QVERIFY(f->isVisible());
        // setFocus() gives a widget the keyboard only in the active window, so the dialog is
        // activated before the amount box is focused.
        f->activateWindow();
        QApplication::setActiveWindow(f);
        f->cbbPay->setFocus();
        // With the preset 1000 selected, the typed 800 replaces it. Without the selection the
        // digits would be added to the old text.
        f->cbbPay->lineEdit()->selectAll();
        QTest::keyClicks(f->cbbPay->lineEdit(), QStringLiteral("800"));
        rec().clear();
        // Nothing clicks pnlSave in this test; the Return key inside the line edit is the only
        // trigger.
        QTest::keyClick(f->cbbPay->lineEdit(), Qt::Key_Return);
        QCOMPARE(rec().messages(), QStringList{PayLogic::kMsgSaved});
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), 800.0);
    }

    // What is typed into 充值金额 and 赠送金额 is stored, also where it begins an item of the list
    // (150 of 1500, 10 of 100): the card grows by exactly that. The next patient's dialog
    // opens at the defaults, not at what the last one held.
    void typedAmountIsStored_data()
    {
        QTest::addColumn<QString>("pay");
        QTest::addColumn<QString>("gift");
        QTest::addColumn<double>("before");
        QTest::newRow("150 and 50 on a card of 300") << "150" << "50" << 300.0;
        QTest::newRow("120 and 10 (beginnings of 1200 and 100)") << "120" << "10" << 0.0;
        QTest::newRow("250 and 1 (beginnings of 2500 and 100)") << "250" << "1" << 20.0;
        QTest::newRow("an item as typed: 1500 and 500") << "1500" << "500" << 0.0;
        QTest::newRow("full-width 150 and 50") << QStringLiteral("１５０") << QStringLiteral("５０") << 300.0;
    }
    void typedAmountIsStored()
    {
        QFETCH(QString, pay);
        QFETCH(QString, gift);
        QFETCH(double, before);
        const int pat = addPat(*inst, QStringLiteral("王芳"), before);
        QLabel card(QStringLiteral("[充值]"));
        // The dialog starts at 1000 and a gift of 0, so every row has to replace both texts by
        // typing.
        TPayFrm *f = topUp(pat, &card, QStringLiteral("1000"));
        f->activateWindow();
        QApplication::setActiveWindow(f);
        // The text goes in as key presses, not with setCurrentText(), because an editable combo
        // box completes from its list only while someone types. The comparison inside the loop
        // catches 150 having become 1500 before anything is saved.
        for (auto [box, text] : {std::pair{f->cbbPay, pay}, std::pair{f->cbbPayAdd, gift}}) {
            box->setFocus();
            box->lineEdit()->selectAll();
            testsupport::typeText(box->lineEdit(), text);
            QCOMPARE(box->currentText(), text);
        }
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{PayLogic::kMsgSaved});
        const double paid = Figures::ascii(pay).toDouble(), given = Figures::ascii(gift).toDouble();
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), before + paid);
        QCOMPARE(num("SELECT payAdd FROM pat WHERE patId = ?", {pat}), given);
        QCOMPARE(num("SELECT pay FROM pay_lst WHERE patId = ?", {pat}), before + paid);
        QCOMPARE(num("SELECT payAdd FROM pay_lst WHERE patId = ?", {pat}), given);
        QCOMPARE(num("SELECT recfee FROM his_fee WHERE patid = ?", {pat}), paid);
        // 15 is the length of the dialog's own list and has to be changed together with it. An
        // editable combo box can add typed text to its list on Return.
        QCOMPARE(f->cbbPay->count(), 15); // nothing typed joined the list
        f->imgCloseClick();

        // The next patient's dialog opens at 1000, 0 and 微信.
        const int next = addPat(*inst, QStringLiteral("李明"));
        // openTopUp() is called directly here. topUp() would fill the three boxes itself and hide
        // anything left over from the previous patient.
        f = Billing::openTopUp(next, QStringLiteral("李明"), QStringLiteral("13911113333"), nullptr);
        QCOMPARE(f->cbbPay->currentText(), QStringLiteral("1000"));
        QCOMPARE(f->cbbPayAdd->currentText(), QStringLiteral("0"));
        QCOMPARE(f->cbbPayType->currentText(), PayLogic::kWeChat);
    }

    void doubleClickCreditsOnce()
    {
        const int pat = addPat(*inst, QStringLiteral("王芳"));
        QLabel card(QStringLiteral("[充值]"));
        TPayFrm *f = topUp(pat, &card, QStringLiteral("500"));
        rec().clear();
        // A real double click: a click, then the second press (as a double click) and its release.
        const QPoint at = f->pnlSave->rect().center();
        QTest::mouseClick(f->pnlSave, Qt::LeftButton, {}, at);
        QTest::mouseDClick(f->pnlSave, Qt::LeftButton, {}, at);
        QTest::mouseRelease(f->pnlSave, Qt::LeftButton, {}, at);
        // The first click saves and the second press is answered with kMsgAlready, in that order.
        // The balance of 500 and the single rows below show that the second press reached no
        // table.
        QCOMPARE(rec().messages(), (QStringList{PayLogic::kMsgSaved, PayLogic::kMsgAlready}));
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), 500.0);
        QCOMPARE(num("SELECT COUNT(*) FROM pay_lst"), 1.0);
        QCOMPARE(num("SELECT COUNT(*) FROM his_item"), 1.0);
        // The next opening is a new top-up with its own numbers.
        const QString first = f->prNo3;
        f->imgCloseClick();
        // The clock stands still unless a test moves it. One minute is added so that the second
        // top-up does not happen at the very same moment as the first.
        Clock::setFixed(kNow.addSecs(60));
        f = topUp(pat, &card, QStringLiteral("300"));
        click(f->pnlSave);
        // 500 from the first dialog plus 300 from the second: a new opening must not be held back
        // by the save made before it.
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), 800.0);
        QVERIFY(f->prNo3 != first);
        QCOMPARE(card.text(), QStringLiteral("800[充值]"));
    }

    void refusedTopUpStoresNothing()
    {
        const int pat = addPat(*inst, QStringLiteral("王芳"));
        TPayFrm *f = topUp(pat, nullptr, QStringLiteral("100"));
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{PayLogic::kMsgBadAmount});
        QCOMPARE(num("SELECT COUNT(*) FROM pay_lst"), 0.0);
        // A refusal has to leave SaveFlag unset as well as the tables empty.
        QVERIFY(!f->SaveFlag);
    }

    void memberRefund()
    {
        const int pat = addPat(*inst, QStringLiteral("王芳"), 500, 100);
        TPayFrm *pay = topUp(pat, nullptr, QStringLiteral("1000"));
        // The refund dialog is opened by the button inside the top-up dialog, so this also covers
        // the customer and the group being handed over. The form is then fetched from Billing, as
        // the click returns nothing.
        click(pay->pnlBackFee);
        TBackFeeFrm *f = Billing::backFeeForm();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->grpName, BackFeeLogic::kMember);
        f->ShopId = QStringLiteral("1");
        f->UserId = QStringLiteral("9");
        // This dialog did not come from backFee(), so the proposal arrives with the event loop and
        // is waited for. It is 500 and not 600: the gift of 100 is never proposed for payout.
        QTRY_COMPARE(f->edtFee->text(), QStringLiteral("500"));
        testsupport::grabIfAsked(f, QStringLiteral("backfee"));
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{BackFeeLogic::kMsgDone});
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), 0.0);
        QCOMPARE(num("SELECT payAdd FROM pat WHERE patId = ?", {pat}), 0.0);
        const auto item = inst->query("tcm", "SELECT grpName, itemName, itemSum, feeState, prType, grpNo, wrDate FROM his_item");
        QCOMPARE(item->rowCount(), 1);
        QCOMPARE(item->text(0, 0), QStringLiteral("会员退费"));
        QCOMPARE(item->text(0, 1), QStringLiteral("会员退费"));
        QCOMPARE(item->toDouble(0, 2), 500.0);
        QCOMPARE(item->toInt(0, 3), -1);
        QCOMPARE(item->toInt(0, 5), 4);
        QCOMPARE(item->text(0, 6), QStringLiteral("2026-03-10 10:00:00"));
        // Principal and gift are both logged as leaving, -(500 + 100) = -600, although only 500
        // was paid out. The total also shows that the balance seeded by addPat() is not in the
        // log.
        QCOMPARE(num("SELECT SUM(pay) + SUM(payAdd) FROM pat_balance_log WHERE patid = ?", {pat}), -600.0);
        // The same dialog, still open, is clicked a second time and must not pay again.
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{BackFeeLogic::kMsgAlready});
        // Another desk's dialog finds nothing left.
        f->imgCloseClick();
        f = backFee(pat, BackFeeLogic::kMember, BackFeeLogic::kMember);
        // The amount is typed by hand so that the click carries a plausible 500 against an empty
        // balance. The answer must then be kMsgAlready and not a complaint about the amount.
        f->edtFee->setText(QStringLiteral("500"));
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{BackFeeLogic::kMsgAlready});
        QCOMPARE(num("SELECT COUNT(*) FROM his_item"), 1.0);
    }

    // Amounts tried against a principal of 500 with a gift of 100. The limit is the principal, so
    // 600, the sum of both, is refused.
    void memberRefundAmount_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("less than the principal") << "300" << BackFeeLogic::kMsgDone;
        QTest::newRow("the gift is not paid out") << "600" << BackFeeLogic::kMsgBadAmount;
        QTest::newRow("zero") << "0" << BackFeeLogic::kMsgBadAmount;
        QTest::newRow("not a number") << "abc" << BackFeeLogic::kMsgBadAmount;
        // Junk: refused with its reason; a third place would be stored other than shown.
        QTest::newRow("three places") << "150.555" << Figures::kMsgCents;
        QTest::newRow("nan") << "nan" << BackFeeLogic::kMsgBadAmount;
        QTest::newRow("exponent") << "1e9" << BackFeeLogic::kMsgBadAmount;
        QTest::newRow("negative") << "-50" << BackFeeLogic::kMsgBadAmount;
        QTest::newRow("minus sign") << "−50" << BackFeeLogic::kMsgBadAmount;
        // Figures this long get their own message, unlike the other unusable entries, and it must
        // be the same for 19 and for 20 digits.
        QTest::newRow("19 digits") << "9223372036854775807" << Money::kMsgTooLarge;
        QTest::newRow("20 digits") << "99999999999999999999" << Money::kMsgTooLarge;
        QTest::newRow("two places") << "150.55" << BackFeeLogic::kMsgDone;
        QTest::newRow("full-width") << QStringLiteral("１５０") << BackFeeLogic::kMsgDone;
        QTest::newRow("full-width with a point") << QStringLiteral("１５０．５") << BackFeeLogic::kMsgDone;
    }
    void memberRefundAmount()
    {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        const int pat = addPat(*inst, QStringLiteral("王芳"), 500, 100);
        TBackFeeFrm *f = backFee(pat, BackFeeLogic::kMember, BackFeeLogic::kMember);
        f->edtFee->setText(amount);
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{message});
        const bool done = message == BackFeeLogic::kMsgDone;
        // A refund closes the whole balance even when less is paid out: with 300 typed, his_item
        // gets 300 and the card goes from 600 to 0. A refusal leaves all 600 in place.
        QCOMPARE(num("SELECT pay + payAdd FROM pat WHERE patId = ?", {pat}), done ? 0.0 : 600.0);
        // COALESCE turns the NULL that SUM gives for an empty table into 0. The expected value is
        // read from the typed text, so full-width １５０．５ must be stored as 150.5.
        QCOMPARE(num("SELECT COALESCE(SUM(itemSum), 0) FROM his_item"), done ? Figures::money(amount, true).value : 0.0);
        // The dialog shows the amount paid out as stored.
        if (done)
            QCOMPARE(f->edtFee->text(), Figures::ascii(amount));
    }

    // Worked member refunds: the exact principal is proposed and paid out; a gift alone is cleared after
    // the question, nothing paid out.
    void memberRefundWorked_data()
    {
        QTest::addColumn<double>("pay0");
        QTest::addColumn<double>("payAdd0");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<bool>("yes");          // the answer to the question, when one is asked
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("messages");
        // 0 and -1 mean different things here. A gift cleared after the question still writes a
        // refund row of 0, while the answer no writes no row at all.
        QTest::addColumn<double>("paidOut");    // the refund row, -1: none
        QTest::addColumn<double>("left");       // pay + payAdd afterwards
        // The question names the gift that will be lost, here 100, so the text must be built with
        // the same amount as the two gift-only rows.
        const QString ask = BackFeeLogic::kAskGiftOnly.arg(QStringLiteral("100"));
        QTest::newRow("principal with cents") << 379.5 << 0.0 << "379.5" << true << QStringList{}
                                              << QStringList{BackFeeLogic::kMsgDone} << 379.5 << 0.0;
        // A principal is present, so no question is asked, even though the gift of 30 is lost
        // along with it.
        QTest::newRow("cents and a gift") << 12.05 << 30.0 << "12.05" << true << QStringList{}
                                          << QStringList{BackFeeLogic::kMsgDone} << 12.05 << 0.0;
        // The proposed 0 goes through here because there is no principal. With a principal of 500,
        // memberRefundAmount() expects the same 0 to be refused.
        QTest::newRow("gift only, yes") << 0.0 << 100.0 << "0" << true << QStringList{ask}
                                        << QStringList{BackFeeLogic::kMsgDone} << 0.0 << 0.0;
        QTest::newRow("gift only, no") << 0.0 << 100.0 << "0" << false << QStringList{ask} << QStringList{} << -1.0
                                       << 100.0;
    }
    void memberRefundWorked()
    {
        QFETCH(double, pay0);
        QFETCH(double, payAdd0);
        QFETCH(QString, proposed);
        QFETCH(bool, yes);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, messages);
        QFETCH(double, paidOut);
        QFETCH(double, left);
        const int pat = addPat(*inst, QStringLiteral("王芳"), pay0, payAdd0);
        TBackFeeFrm *f = backFee(pat, BackFeeLogic::kMember, BackFeeLogic::kMember);
        QCOMPARE(f->edtFee->text(), proposed);
        rec().clear();
        // The answer has to be in place before the click, because the question comes up while the
        // click is being handled. Rows without a question leave it unused.
        rec().answers = {yes};
        click(f->pnlSave);
        QCOMPARE(rec().questions(), questions);
        // Nothing is paid out, the gift is forfeited: Enter alone answers 否.
        QVERIFY(testsupport::questionsDefaultNo(rec()));
        QCOMPARE(rec().messages(), messages);
        // Rounded in SQL so that a binary remainder from adding cents such as 12.05 cannot upset
        // the comparison.
        QCOMPARE(num("SELECT ROUND(pay + payAdd, 2) FROM pat WHERE patId = ?", {pat}), left);
        // MAX over no rows is NULL, which becomes -1 here and so stays distinct from a stored
        // refund of 0.
        QCOMPARE(num("SELECT COALESCE(MAX(itemSum), -1) FROM his_item WHERE itemName = '会员退费'"), paidOut);
        // The history holds what was emptied, to the cent.
        QCOMPARE(FeeLogic::cents(pay0 + payAdd0 + num("SELECT COALESCE(SUM(pay + payAdd), 0) FROM pat_balance_log WHERE patid = ?", {pat})),
                 FeeLogic::cents(left));
    }

    // A typed package refund: within what the remaining uses are worth (4 of 10 at 100) it is paid out,
    // above it or unreadable it is refused with the reason, never as a storage failure.
    void packageRefundTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("paidOut"); // -1: nothing stored
        QTest::newRow("as proposed") << "400" << BackFeeLogic::kMsgDone << 400.0;
        QTest::newRow("less") << "300" << BackFeeLogic::kMsgDone << 300.0;
        QTest::newRow("with cents") << "250.5" << BackFeeLogic::kMsgDone << 250.5;
        // The uses left are worth 1000 / 10 × 4 = 400. Half a yuan more is refused, and the
        // message names the limit of 400.
        QTest::newRow("above the uses") << "400.5" << BackFeeLogic::kMsgAboveUses.arg(QStringLiteral("400")) << -1.0;
        QTest::newRow("zero") << "0" << BackFeeLogic::kMsgBadAmount << -1.0;
        QTest::newRow("negative") << "-5" << BackFeeLogic::kMsgBadAmount << -1.0;
        QTest::newRow("not a number") << "abc" << BackFeeLogic::kMsgBadAmount << -1.0;
        QTest::newRow("three places") << "150.555" << Figures::kMsgCents << -1.0;
        QTest::newRow("nan") << "nan" << BackFeeLogic::kMsgBadAmount << -1.0;
        QTest::newRow("exponent") << "1e9" << BackFeeLogic::kMsgBadAmount << -1.0;
        QTest::newRow("minus sign") << "−50" << BackFeeLogic::kMsgBadAmount << -1.0;
        QTest::newRow("19 digits") << "9223372036854775807" << Money::kMsgTooLarge << -1.0;
        QTest::newRow("20 digits") << "99999999999999999999" << Money::kMsgTooLarge << -1.0;
        QTest::newRow("two places") << "150.55" << BackFeeLogic::kMsgDone << 150.55;
        QTest::newRow("full-width") << QStringLiteral("１５０") << BackFeeLogic::kMsgDone << 150.0;
    }
    void packageRefundTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(double, paidOut);
        const int pat = addPat(*inst, QStringLiteral("王芳"));
        // A package of 1000 for ten uses, four of them left, already paid. The returned id is that
        // of its row in ope_package_pat.
        const qint64 paid = addPackage(*inst, pat, QStringLiteral("护理10次"), 1000, 10, 4, 1);
        TBackFeeFrm *f = backFee(pat, BackFeeLogic::kPackageGrp, BackFeeLogic::kPackageItem);
        QCOMPARE(f->edtFee->text(), QStringLiteral("400"));
        f->edtFee->setText(typed);
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{message});
        QCOMPARE(num("SELECT COALESCE(MAX(itemSum), -1) FROM his_item"), paidOut);
        // -1 marks the package as refunded, 1 as still paid. A smaller amount closes it too:
        // paying out 300 of the possible 400 leaves nothing to refund later.
        QCOMPARE(num("SELECT feeState FROM ope_package_pat WHERE id = ?", {paid}), paidOut >= 0 ? -1.0 : 1.0);
        // Paid out, the dialog shows the amount as stored; refused, as typed.
        QCOMPARE(f->edtFee->text(), paidOut >= 0 ? Figures::ascii(typed) : typed);
    }

    // A package is worth what was received for it: 隔姜灸 ten uses at 360 bought with 350 received, at full
    // price, and beside 推拿 100 with 400 received for the 460 (the discount spread as the settlement
    // spreads it: 313.04 for the package). The dialog proposes the value of the uses left and accepts no
    // cent more; a use is worth the amount over the uses.
    void packageWorthWhatWasReceived_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("session");   // 推拿 100 in the same visit
        QTest::addColumn<QString>("received");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("proposed"); // also the largest amount accepted
        QTest::addColumn<double>("perUse");
        QTest::newRow("360, 350 received, 10 left") << 360.0 << false << "350" << 10 << "350" << 35.0;
        // The worth follows the money received and not the price: 350 / 10 = 35 a use, so four
        // uses give 140. Reckoned from the price of 360 they would give 144.
        QTest::newRow("360, 350 received, 4 left") << 360.0 << false << "350" << 4 << "140" << 35.0;
        QTest::newRow("1000 in full, 10 left") << 1000.0 << false << "1000" << 10 << "1000" << 100.0;
        QTest::newRow("1000 in full, 4 left") << 1000.0 << false << "1000" << 4 << "400" << 100.0;
        // 313.04 received for 10 uses: 31.30 a use, the last use taking what remains of the 313.04.
        QTest::newRow("in a visit, 400 for 460, 10 left") << 360.0 << true << "400" << 10 << "313.04" << 31.3;
        QTest::newRow("in a visit, 400 for 460, 4 left") << 360.0 << true << "400" << 4 << "125.24" << 31.3;
    }
    void packageWorthWhatWasReceived()
    {
        QFETCH(double, price);
        QFETCH(bool, session);
        QFETCH(QString, received);
        QFETCH(int, left);
        QFETCH(QString, proposed);
        QFETCH(double, perUse);
        TDMServer &dm = inst->dm();
        const int pat = addPat(*inst, QStringLiteral("王芳"));
        const BuyVip::Result bought =
            BuyVip::buy(dm, deskPurchase(pat, {QStringLiteral("隔姜灸"), price, 10, 7007, 4}, kNow, QStringLiteral("9")));
        QCOMPARE(bought.outcome, BuyVip::Outcome::Ok);
        // Added to the visit of the purchase before the items are read, so that the settlement
        // sees 460 in total and spreads the discount over both items.
        if (session)
            addItem(*inst, bought.outpatNum, {QStringLiteral("推拿"), 1, 100});
        FeeLogic::SettleInput in;
        // Picks the purchase's own visit out of that day's visits by its number. A failed read
        // counts as an empty list and leaves the visit in the input at its default.
        for (const FeeLogic::Visit &v : FeeLogic::readVisits(dm, QStringLiteral("1"), kNow.date()).value_or(QList<FeeLogic::Visit>()))
            if (v.outpatNum == bought.outpatNum)
                in.open.visit = v;
        in.open.items = FeeLogic::readItems(dm, bought.outpatNum, FeeState::Unpaid).value_or(QList<FeeLogic::Item>());
        in.open.shopId = QStringLiteral("1");
        in.open.userId = QStringLiteral("9");
        const FeeLogic::Totals t = FeeLogic::totals(in.open.items);
        in.fee = t.fee;
        in.recLoaded = t.rec;
        in.recText = received;
        // Splits the received amount over the items. With 400 for 460 the package gets 313.04 and
        // 推拿 86.96, together 400 again.
        in.spreadRows = FeeLogic::spread(in.open.items, t.rec, FeeLogic::num(received));
        // The whole amount goes into xj and the other four ways stay at 0, so the parts add up to
        // what was received.
        in.vip = in.zfb = in.wx = in.yhk = QStringLiteral("0");
        in.xj = received;
        in.now = kNow;
        QCOMPARE(FeeLogic::checkSettle(in), QString());
        QCOMPARE(FeeLogic::settle(dm, in), FeeLogic::Outcome::Ok);
        // Settling is what fixes the value of one use. For the first row it must be 35, from the
        // 350 received, and not 36 from the price.
        QCOMPARE(num("SELECT perPrice FROM ope_package_pat WHERE patid = ?", {pat}), perUse);
        // The uses are taken off directly in the table, after settling, so that only the number
        // left changes and the value of a use stays as settled.
        QVERIFY(inst->exec("tcm", "UPDATE ope_package_pat SET distimes = ? WHERE patid = ?", {left, pat}));

        TBackFeeFrm *f = backFee(pat, BackFeeLogic::kPackageGrp, BackFeeLogic::kPackageItem);
        QCOMPARE(f->edtFee->text(), proposed);
        const auto packages = BackFeeLogic::readPackages(dm, pat);
        QVERIFY(packages);
        // The proposal is also the exact limit: 140 is accepted, while 140.01 is refused with a
        // message naming 140.
        QCOMPARE(BackFeeLogic::checkPackages(proposed, *packages), QString());
        QCOMPARE(BackFeeLogic::checkPackages(FeeLogic::moneyText(proposed.toDouble() + 0.01), *packages),
                 BackFeeLogic::kMsgAboveUses.arg(proposed));
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{BackFeeLogic::kMsgDone});
        // Selected by item name, because this test has also put a purchase through settlement and
        // only the refund row is wanted.
        QCOMPARE(num("SELECT itemSum FROM his_item WHERE itemName = ?", {BackFeeLogic::kPackageItem}), proposed.toDouble());
    }

    // A balance refunded from a customer card shows on that card at once.
    void memberRefundShowsOnTheCard()
    {
        const int pat = addPat(*inst, QStringLiteral("林小宝"), 250, 1);
        QLabel card(PayLogic::cardLabel(250));
        TPayFrm *pay = topUp(pat, &card, QStringLiteral("1000"));
        // The label was given to the top-up dialog only, so the refund dialog opened from it has
        // to pass the new balance back to the card.
        click(pay->pnlBackFee);
        TBackFeeFrm *f = Billing::backFeeForm();
        QVERIFY(f && f->isVisible());
        f->ShopId = QStringLiteral("1");
        f->UserId = QStringLiteral("9");
        QTRY_COMPARE(f->edtFee->text(), QStringLiteral("250"));
        // Opening the refund dialog must not touch the card yet; the amount goes only once the
        // refund is done. An empty balance is then shown as the bare [充值], without a 0.
        QCOMPARE(card.text(), QStringLiteral("250[充值]"));
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{BackFeeLogic::kMsgDone});
        QCOMPARE(num("SELECT pay + payAdd FROM pat WHERE patId = ?", {pat}), 0.0);
        QCOMPARE(card.text(), QStringLiteral("[充值]"));
    }

    // A refund amount beyond any balance is refused before it is compared in cents.
    void memberRefundAmountBeyondTheBound()
    {
        const BackFeeLogic::Member m{500, 0};
        QCOMPARE(BackFeeLogic::checkMember(QStringLiteral("46116860184273880"), m), Money::kMsgTooLarge);
        // 400 nines are beyond what a double can hold, so the amount has to be refused without
        // relying on its numeric value. The plain 500 in the next check shows that the bound
        // leaves normal amounts alone.
        QCOMPARE(BackFeeLogic::checkMember(QString(400, u'9'), m), Money::kMsgTooLarge);
        QCOMPARE(BackFeeLogic::checkMember(QStringLiteral("500"), m), QString());
    }

    void memberRefundNeverLosesALaterTopUp()
    {
        const int pat = addPat(*inst, QStringLiteral("王芳"), 500, 0);
        BackFeeLogic::Input in;
        in.patId = pat;
        in.grpName = in.itemName = BackFeeLogic::kMember;
        in.shopId = QStringLiteral("1");
        in.now = kNow;
        // The balance the cashier saw travels with the statements. They must fail when pat no
        // longer holds it, and fail as a whole: the card stays at 1500 and no refund row is left
        // behind.
        const BackFeeLogic::Member seen{500, 0};
        // Another desk tops up between the cashier's look and the refund.
        QVERIFY(inst->exec("tcm", "UPDATE pat SET pay = pay + 1000 WHERE patId = ?", {pat}));
        QVERIFY(!inst->dm().ExecLstSql(BackFeeLogic::memberStatements(in, 500, seen)));
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), 1500.0);
        QCOMPARE(num("SELECT COUNT(*) FROM his_item"), 0.0);
    }

    // The dialog proposed the balance it read; a top-up at another desk before the click would be emptied
    // with it and never paid out, so the new balance is shown first and the next click refunds it.
    void memberToppedUpMeanwhile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("shownNext");
        QTest::newRow("principal topped up") << "UPDATE pat SET pay = pay + 1000 WHERE patId = ?" << 1500.0;
        // The proposal stays at 500, yet the first click must still be refused: the refund would
        // also clear the 50 of gift that the cashier never saw.
        QTest::newRow("gift topped up") << "UPDATE pat SET payAdd = payAdd + 50 WHERE patId = ?" << 500.0;
        QTest::newRow("card spent, cents left") << "UPDATE pat SET pay = pay - 120.5 WHERE patId = ?" << 379.5;
        QTest::newRow("card spent, 0.4 left") << "UPDATE pat SET pay = pay - 120.6 WHERE patId = ?" << 379.4;
    }
    void memberToppedUpMeanwhile()
    {
        QFETCH(QString, change);
        QFETCH(double, shownNext);
        const int pat = addPat(*inst, QStringLiteral("王芳"), 500, 100);
        TBackFeeFrm *f = backFee(pat, BackFeeLogic::kMember, BackFeeLogic::kMember);
        QCOMPARE(f->edtFee->text(), QStringLiteral("500"));
        QVERIFY(inst->exec("tcm", change, {pat}));
        // Read after the other desk's change, so that the comparison below shows the failed refund
        // itself altered nothing.
        const double before = num("SELECT pay + payAdd FROM pat WHERE patId = ?", {pat});
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{BackFeeLogic::kMsgFailed});
        QCOMPARE(num("SELECT pay + payAdd FROM pat WHERE patId = ?", {pat}), before);
        QCOMPARE(num("SELECT COUNT(*) FROM his_item"), 0.0);
        // QString::number() prints six significant digits by default. That is enough for 379.5 or
        // 1500, but a row such as 12345.67 would be printed as 12345.7 and not match.
        QCOMPARE(f->edtFee->text(), QString::number(shownNext));
        rec().clear();
        // Nothing is typed between the two clicks. The refused one has refreshed the dialog, and
        // this one refunds the amount now shown.
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{BackFeeLogic::kMsgDone});
        QCOMPARE(num("SELECT pay + payAdd FROM pat WHERE patId = ?", {pat}), 0.0);
        QCOMPARE(num("SELECT itemSum FROM his_item"), shownNext);
    }

    void packageRefund()
    {
        const int pat = addPat(*inst, QStringLiteral("王芳"));
        // The tag is raised beforehand, so that the checks below can tell a tag that was kept from
        // one that was never set.
        QVERIFY(inst->exec("tcm", "UPDATE pat SET packageTag = 1 WHERE patId = ?", {pat}));
        const qint64 paid = addPackage(*inst, pat, QStringLiteral("护理10次"), 1000, 10, 4, 1);
        // Two packages that must not count: one is not paid yet, the other has no uses left. The
        // proposal of 400 therefore comes from the first package alone, 1000 / 10 × 4.
        const qint64 unpaid = addPackage(*inst, pat, QStringLiteral("艾灸5次"), 500, 5, 5, 0);
        const qint64 usedUp = addPackage(*inst, pat, QStringLiteral("艾灸3次"), 300, 3, 0, 1);
        bool refunded = false;
        // Opened without backFee(), which has no parameter for the callback. The callback stands
        // for the opener that wants to know the refund went through.
        TBackFeeFrm *f = Billing::openBackFee(pat, BackFeeLogic::kPackageGrp, BackFeeLogic::kPackageItem,
                                              [&refunded] { refunded = true; });
        f->ShopId = QStringLiteral("1");
        QTRY_COMPARE(f->edtFee->text(), QStringLiteral("400"));
        QVERIFY(!f->edtFee->isReadOnly());
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{BackFeeLogic::kMsgDone});
        QVERIFY(refunded);
        QCOMPARE(num("SELECT feeState FROM ope_package_pat WHERE id = ?", {paid}), -1.0);
        QCOMPARE(num("SELECT feeState FROM ope_package_pat WHERE id = ?", {unpaid}), 0.0);
        // The used-up package keeps its paid state; only packages that were actually refunded turn
        // to -1.
        QCOMPARE(num("SELECT feeState FROM ope_package_pat WHERE id = ?", {usedUp}), 1.0);
        // The purchase awaiting payment is still held: the card keeps "查看" until it goes too.
        QCOMPARE(num("SELECT packageTag FROM pat WHERE patId = ?", {pat}), 1.0);
        const auto item = inst->query("tcm", "SELECT grpName, itemName, itemSum, feeState FROM his_item");
        QCOMPARE(item->rowCount(), 1);
        QCOMPARE(item->text(0, 0), QStringLiteral("套餐"));
        QCOMPARE(item->text(0, 1), QStringLiteral("套餐退费"));
        QCOMPARE(item->toDouble(0, 2), 400.0);
        QCOMPARE(item->toInt(0, 3), -1);
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{BackFeeLogic::kMsgAlready});
        // Once the unpaid purchase is gone the tag drops to 0, although the used-up package still
        // has its row. A package without uses does not hold the tag up.
        QCOMPARE(BuyVip::removeOwned(inst->dm(), pat, unpaid), BuyVip::DeleteOutcome::Ok);
        QCOMPARE(num("SELECT packageTag FROM pat WHERE patId = ?", {pat}), 0.0);
    }

    void packageUsedMeanwhile()
    {
        const int pat = addPat(*inst, QStringLiteral("王芳"));
        const qint64 paid = addPackage(*inst, pat, QStringLiteral("护理10次"), 1000, 10, 4, 1);
        TBackFeeFrm *f = backFee(pat, BackFeeLogic::kPackageGrp, BackFeeLogic::kPackageItem);
        QCOMPARE(f->edtFee->text(), QStringLiteral("400"));
        // The dialog has already read four uses, so this makes its picture stale. The guard is
        // tried twice: on the statements themselves, given the old four uses, and then through the
        // dialog.
        QVERIFY(inst->exec("tcm", "UPDATE ope_package_pat SET distimes = 3 WHERE id = ?", {paid}));
        // What the cashier saw is gone: nothing is paid out, the dialog shows the value now.
        QVERIFY(!inst->dm().ExecLstSql(BackFeeLogic::packageStatements(
            BackFeeLogic::Input{pat, BackFeeLogic::kPackageGrp, BackFeeLogic::kPackageItem, "1", "9", "O", "P", kNow},
            {{paid, 1000, 10, 4}})));
        QCOMPARE(num("SELECT COUNT(*) FROM his_item"), 0.0);
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{BackFeeLogic::kMsgFailed});
        // The refused click has reloaded the package: three uses at 100 are worth 300, and the
        // next click pays exactly that.
        QCOMPARE(f->edtFee->text(), QStringLiteral("300"));
        rec().clear();
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{BackFeeLogic::kMsgDone});
        QCOMPARE(num("SELECT itemSum FROM his_item"), 300.0);
    }

    // The customer card's "[充值]" reaches this dialog through the main window's hook.
    void customerCardOpensTopUp()
    {
        // The hook is filled in by this registration, so it has to run before topUpHook.get() is
        // asked for it.
        registerBillingPages();
        const MainWinPages::CustomerCardHook hook = MainWinPages::topUpHook.get();
        QVERIFY(hook);
        QLabel card;
        MainWinPages::CustomerCard c;
        // No customer with this number is seeded. The dialog must open from what the card hands
        // over: number, name, label and, from the window, the rights.
        c.patId = 42;
        c.name = QStringLiteral("王芳");
        c.tel = QStringLiteral("13911112222");
        c.lblPay = &card;
        TMainWinFrm w;
        w.Power = QStringLiteral("收费:1");
        hook(w, c);
        TPayFrm *f = Billing::payForm();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->patId, 42);
        QCOMPARE(f->edtPatName->text(), QStringLiteral("王芳"));
        QCOMPARE(f->lblPay, &card);
        QCOMPARE(f->Power, w.Power);
    }

    // Without "收费" (a pharmacist) the card opens neither money dialog, and a top-up dialog reached
    // some other way credits nothing.
    void moneyNeedsTheFeeRight_data()
    {
        // The first row lists 收费 but with 0, the second has no rights at all. Naming the module is
        // not enough; the number behind it decides.
        QTest::addColumn<QString>("power");
        QTest::newRow("pharmacist") << QStringLiteral("诊疗/理疗:0,药房管理:1,收费:0");
        QTest::newRow("no rights") << QString();
    }
    void moneyNeedsTheFeeRight()
    {
        QFETCH(QString, power);
        registerBillingPages();
        const int pat = addPat(*inst, QStringLiteral("王芳"));
        TMainWinFrm w;
        w.Power = power;
        QLabel card, vip;
        MainWinPages::topUpHook.get()(w, MainWinPages::CustomerCard{pat, QStringLiteral("王芳"), QString(), &card, &vip});
        MainWinPages::packageHook.get()(w, MainWinPages::CustomerCard{pat, QStringLiteral("王芳"), QString(), &card, &vip});
        // One refusal for each hook, both with the same text. The list constructor repeats the
        // string twice.
        QCOMPARE(rec().messages(), QStringList(2, QStringLiteral("无此模块权限")));
        // Either there is no dialog yet or there is a hidden one; both mean that the hook opened
        // nothing.
        QVERIFY(!Billing::payForm() || !Billing::payForm()->isVisible());
        QVERIFY(!Billing::buyVipForm() || !Billing::buyVipForm()->isVisible());

        rec().clear();
        TPayFrm *f = topUp(pat, &card, QStringLiteral("1000"));
        // topUp() has just granted the right, so it is taken away again here. The save must check
        // the right itself and not rely on the card having done so.
        f->Power = power;
        click(f->pnlSave);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("无此模块权限")});
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), 0.0);
        QCOMPARE(num("SELECT COUNT(*) FROM pay_lst"), 0.0);
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots as
// tests. The moc include after it is required because a class with Q_OBJECT is declared in this
// source file.
QTEST_MAIN(TestPay)
#include "tst_pay.moc"
