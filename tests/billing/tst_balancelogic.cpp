// The statement builders of money and stock on a clinic file: a card balance moves with its history
// row under the same conditions, or not at all, and the stock decrement touches only its item.
#include "FeeData.h"
#include "common/InstallFixture.h"
#include "billing/BalanceLogic.h"
#include "billing/FeeLogic.h"
#include "pharmacy/StockLogic.h"

#include <QtTest>
#include <memory>

using BalanceLogic::Kind;

using namespace feedata;

// The tests run the built statements on a real clinic file and then read the rows back, so they
// check the effect of the SQL and not its wording.
class TestBalanceLogic : public QObject, public InstallFixture {
    Q_OBJECT

private:

private slots:
    // Qt Test calls this before each data row too, so each row starts on a fresh file and counts
    // over a whole table need no filter.
    void init()
    {
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
    }
    void cleanup() { inst.reset(); }

    // payExpr and payAddExpr are SQL for the change of the principal and of the gift, not for the
    // new balance. Each args list binds the question marks of its own fragment from left to right.
    void balanceMove_data()
    {
        QTest::addColumn<double>("pay0");
        QTest::addColumn<double>("payAdd0");
        QTest::addColumn<QString>("payExpr");
        QTest::addColumn<QVariantList>("payArgs");
        QTest::addColumn<QString>("payAddExpr"); // empty: the gift stays
        QTest::addColumn<QVariantList>("payAddArgs");
        QTest::addColumn<QString>("guard");
        QTest::addColumn<QVariantList>("guardArgs");
        // An extra condition on the history row alone; the balance update doesn't depend on it.
        QTest::addColumn<QString>("logOnlyIf");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<double>("pay");
        QTest::addColumn<double>("payAdd");
        QTest::addColumn<int>("logRows");

        // The part of an amount that the principal bears, never more than the card holds and never
        // negative: with pay 500 and an amount of 600 it is 500, and the other 100 falls to the
        // gift.
        const QString share = QStringLiteral("MAX(0, MIN(pay, ?))");
        QTest::newRow("top-up") << 500.0 << 50.0 << "?" << QVariantList{1000} << "?" << QVariantList{100} << ""
                                << QVariantList{} << "" << true << 1500.0 << 150.0 << 1;
        QTest::newRow("principal only") << 500.0 << 50.0 << "?" << QVariantList{-200.5} << "" << QVariantList{} << ""
                                        << QVariantList{} << "" << true << 299.5 << 50.0 << 1;
        // The amounts come from the row itself, and the guard compares them with what the caller
        // read before, 500 and 50.
        QTest::newRow("card emptied") << 500.0 << 50.0 << "-pay" << QVariantList{} << "-payAdd" << QVariantList{}
                                      << " AND pay = ? AND payAdd = ?" << QVariantList{500, 50} << "" << true << 0.0
                                      << 0.0 << 1;
        // The caller read 400 but the card holds 500, so the guard matches no row, the list fails
        // and the balance stays with no history row.
        QTest::newRow("card changed meanwhile")
            << 500.0 << 50.0 << "-pay" << QVariantList{} << "-payAdd" << QVariantList{} << " AND pay = ? AND payAdd = ?"
            << QVariantList{400, 50} << "" << false << 500.0 << 50.0 << 0;
        // Traced: 500 + 150 covers 600, the principal gives 500 and the gift 100, which leaves 0
        // and 50. The guard binds 600 three times: for the total, for the gift's part and inside
        // the share.
        QTest::newRow("card payment, principal first")
            << 500.0 << 150.0 << "-" + share << QVariantList{600} << "-(? - " + share + ")" << QVariantList{600, 600}
            << " AND pay + payAdd >= ? AND payAdd >= ? - " + share << QVariantList{600, 600, 600} << "" << true << 0.0
            << 50.0 << 1;
        // 500 + 50 is below 600, so the first condition of the guard already fails.
        QTest::newRow("card short") << 500.0 << 50.0 << "-" + share << QVariantList{600} << "-(? - " + share + ")"
                                    << QVariantList{600, 600} << " AND pay + payAdd >= ? AND payAdd >= ? - " + share
                                    << QVariantList{600, 600, 600} << "" << false << 500.0 << 50.0 << 0;
        // The condition is false for any row, so no history is written, and the list must still
        // count as saved.
        QTest::newRow("nothing to move leaves no row")
            << 500.0 << 50.0 << "0" << QVariantList{} << "0" << QVariantList{} << "" << QVariantList{} << " AND 1 = 0"
            << true << 500.0 << 50.0 << 0;
    }
    void balanceMove()
    {
        QFETCH(double, pay0);
        QFETCH(double, payAdd0);
        QFETCH(QString, payExpr);
        QFETCH(QVariantList, payArgs);
        QFETCH(QString, payAddExpr);
        QFETCH(QVariantList, payAddArgs);
        QFETCH(QString, guard);
        QFETCH(QVariantList, guardArgs);
        QFETCH(QString, logOnlyIf);
        QFETCH(bool, saved);
        QFETCH(double, pay);
        QFETCH(double, payAdd);
        QFETCH(int, logRows);

        const int pat = addPat(*inst, QStringLiteral("王芳"), pay0, payAdd0);
        // A second patient with equal balances: a statement that lost its patient condition would
        // move this card too.
        const int other = addPat(*inst, QStringLiteral("李明"), pay0, payAdd0);
        QVERIFY(pat > 0 && other > 0);
        // Filled by position: clinic, patient, kind, reference, employee and time. The history
        // text compared further down shows where each of them is stored.
        BalanceLogic::Move m{1, pat, Kind::TopUp, QStringLiteral("R1"), 7, QStringLiteral("2026-01-05 09:00:00")};
        m.pay = {payExpr, payArgs};
        m.payAdd = {payAddExpr, payAddArgs};
        m.guard = {guard, guardArgs};
        // With its own condition the history insert may rightly write no row, so its row check is
        // switched off; otherwise an empty insert could not pass as saved.
        if (!logOnlyIf.isEmpty()) {
            m.logOnlyIf = {logOnlyIf, {}};
            m.logCheck = SqlStatement::None;
        }
        const auto list = BalanceLogic::statements(m);
        // One statement for the balance and one for its history row. They run as one list, so a
        // failure of either must undo both.
        QCOMPARE(list.size(), 2);
        QCOMPARE(inst->dm().ExecLstSql(list), saved);

        // QCOMPARE on doubles is relative, so an expected 0.0 passes only when the stored value is
        // exactly 0.
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), pay);
        QCOMPARE(num("SELECT payAdd FROM pat WHERE patId = ?", {pat}), payAdd);
        QCOMPARE(inst->count("SELECT COUNT(*) FROM pat_balance_log WHERE patid = ?", {pat}), logRows);
        // The balance is what it was plus its history.
        QCOMPARE(pay0 + num("SELECT COALESCE(SUM(pay), 0) FROM pat_balance_log WHERE patid = ?", {pat}), pay);
        QCOMPARE(payAdd0 + num("SELECT COALESCE(SUM(payAdd), 0) FROM pat_balance_log WHERE patid = ?", {pat}), payAdd);
        // The second part of the text is the stored kind, so Kind::TopUp has to stay 1 in the
        // file.
        if (logRows == 1)
            QCOMPARE(inst->text("SELECT shopid || '/' || kind || '/' || ref || '/' || employeeId || '/' || wrDate "
                                "FROM pat_balance_log WHERE patid = ?",
                                {pat}),
                     QStringLiteral("1/1/R1/7/2026-01-05 09:00:00"));
        // Nobody else's card moves.
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {other}), pay0);
        QCOMPARE(num("SELECT payAdd FROM pat WHERE patId = ?", {other}), payAdd0);
        QCOMPARE(inst->count("SELECT COUNT(*) FROM pat_balance_log WHERE patid = ?", {other}), 0);
    }

    // No move of any kind leaves the principal or the gift below zero, whatever its caller checks.
    void neverBelowZero_data()
    {
        // No row here sets a guard, so a refusal has to come from what BalanceLogic::statements
        // adds by itself for the kind.
        QTest::addColumn<double>("pay0");
        QTest::addColumn<double>("payAdd0");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("payExpr");
        QTest::addColumn<QVariantList>("payArgs");
        QTest::addColumn<QString>("payAddExpr");
        QTest::addColumn<QVariantList>("payAddArgs");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<double>("pay");
        QTest::addColumn<double>("payAdd");

        const QString share = QStringLiteral("MAX(0, MIN(pay, ?))");
        QTest::newRow("top-up") << 100.0 << 10.0 << Kind::TopUp << "?" << QVariantList{300} << "?"
                                << QVariantList{30} << true << 400.0 << 40.0;
        // The principal gives min(100, 105) = 100 and the gift the other 5, which leaves 0 and 5.
        QTest::newRow("card payment within") << 100.0 << 10.0 << Kind::CardPayment << "-" + share
                                             << QVariantList{105} << "-(? - " + share + ")" << QVariantList{105, 105}
                                             << true << 0.0 << 5.0;
        // The gift would have to give 150 - 100 = 50 but holds 10, so nothing moves, not even the
        // principal's part.
        QTest::newRow("card payment above the balance") << 100.0 << 10.0 << Kind::CardPayment << "-" + share
                                                        << QVariantList{150} << "-(? - " + share + ")"
                                                        << QVariantList{150, 150} << false << 100.0 << 10.0;
        QTest::newRow("card refund") << 0.0 << 0.0 << Kind::CardRefund << "?" << QVariantList{50} << "?"
                                     << QVariantList{5} << true << 50.0 << 5.0;
        // A refund may carry a negative amount; 20 - 50 would leave -30, so it is refused like a
        // payment.
        QTest::newRow("card refund taking back") << 20.0 << 0.0 << Kind::CardRefund << "?" << QVariantList{-50}
                                                 << "?" << QVariantList{0} << false << 20.0 << 0.0;
        QTest::newRow("balance refund") << 379.5 << 100.0 << Kind::BalanceRefund << "-pay" << QVariantList{}
                                        << "-payAdd" << QVariantList{} << true << 0.0 << 0.0;
        // In binary 0.1 + 0.2 lies slightly above 0.3, so the balance after the refund need not be
        // exactly 0. The move must still be saved, and the empty gift expression leaves payAdd
        // alone.
        QTest::newRow("balance refund, float residue") << 0.1 + 0.2 << 0.0 << Kind::BalanceRefund << "?"
                                                       << QVariantList{-0.3} << "" << QVariantList{} << true << 0.0 << 0.0;
        // The limit includes 0: 300 - 300 is allowed, and the gift of 10 stays.
        QTest::newRow("top-up reversal within") << 300.0 << 10.0 << Kind::TopUpRefund << "?"
                                                << QVariantList{-300} << "" << QVariantList{} << true << 0.0 << 10.0;
        // Of the 300 topped up only 100 is left, so taking 300 back would end at -200.
        QTest::newRow("top-up reversal of a spent top-up") << 100.0 << 10.0 << Kind::TopUpRefund << "?"
                                                           << QVariantList{-300} << "" << QVariantList{} << false << 100.0
                                                           << 10.0;
    }
    void neverBelowZero()
    {
        QFETCH(double, pay0);
        QFETCH(double, payAdd0);
        QFETCH(Kind, kind);
        QFETCH(QString, payExpr);
        QFETCH(QVariantList, payArgs);
        QFETCH(QString, payAddExpr);
        QFETCH(QVariantList, payAddArgs);
        QFETCH(bool, saved);
        QFETCH(double, pay);
        QFETCH(double, payAdd);
        const int pat = addPat(*inst, QStringLiteral("王芳"), pay0, payAdd0);
        BalanceLogic::Move m{1, pat, kind, QStringLiteral("R1"), 7, QStringLiteral("2026-01-05 09:00:00")};
        m.pay = {payExpr, payArgs};
        m.payAdd = {payAddExpr, payAddArgs};
        QCOMPARE(inst->dm().ExecLstSql(BalanceLogic::statements(m)), saved);
        // Compared in cents, since the float residue case may leave a tiny fraction that an exact
        // comparison with 0 would reject.
        QCOMPARE(FeeLogic::cents(num("SELECT pay FROM pat WHERE patId = ?", {pat})), FeeLogic::cents(pay));
        QCOMPARE(FeeLogic::cents(num("SELECT payAdd FROM pat WHERE patId = ?", {pat})), FeeLogic::cents(payAdd));
        QCOMPARE(inst->count("SELECT COUNT(*) FROM pat_balance_log WHERE patid = ?", {pat}), saved ? 1 : 0);
    }

    // The top-up reversal of a visit refund: a top-up spent since leaves the visit paid, with the reason.
    void visitRefundOfASpentTopUp()
    {
        // The card holds 100 while the paid visit below contains a top-up of 300, as if 200 had
        // been spent since. The refund would need 300 back from the card.
        const int pat = addPat(*inst, QStringLiteral("王芳"), 100, 0);
        const QString v = addVisit(*inst, pat, QDateTime(QDate(2026, 3, 10), QTime(9, 0)), 1);
        // The item is recognised as a top-up by its name, FeeLogic::kTopUpName, and is stored as
        // paid like its visit.
        addItem(*inst, v, {FeeLogic::kTopUpName, 1, 300, {}, 1});
        QVERIFY(inst->exec(QStringLiteral("tcm"),
                           QStringLiteral("INSERT INTO his_fee (shopid, outpatNum, prNo, patid, sumfee, recfee, xj, state) "
                                          "VALUES (1, ?, ?, ?, 300, 300, 300, 1)"),
                           {v, QStringLiteral("P") + v, pat}));
        FeeLogic::Visit visit;
        visit.outpatNum = v;
        visit.prNo = QStringLiteral("P") + v;
        visit.patId = QString::number(pat);
        visit.feeState = 1;
        // Reads back the item stored above in the paid state; the refund gets these rows and not a
        // list built by hand.
        const auto items = FeeLogic::readItems(inst->dm(), v, FeeState::Paid);
        QVERIFY(items && items->size() == 1);
        FeeLogic::RefundInput in{{visit, *items, QStringLiteral("1"), QStringLiteral("9")}, QString(), QStringLiteral("0"),
                                 false, QDateTime(QDate(2026, 3, 10), QTime(10, 0))};
        // The refused refund must leave no trace: the card keeps its 100, the visit stays paid and
        // the history stays empty.
        QCOMPARE(FeeLogic::refund(inst->dm(), in), FeeLogic::Outcome::CardShort);
        QCOMPARE(FeeLogic::refundMessage(FeeLogic::Outcome::CardShort), FeeLogic::kMsgCardShort);
        QCOMPARE(num("SELECT pay FROM pat WHERE patId = ?", {pat}), 100.0);
        QCOMPARE(num("SELECT feeState FROM his_reg WHERE outpatNum = ?", {v}), 1.0);
        QCOMPARE(inst->count("SELECT COUNT(*) FROM pat_balance_log"), 0);
    }

    void stockDecrement_data()
    {
        // Clinic and quantity are variants, so whole and fractional quantities pass through the
        // same builder.
        QTest::addColumn<QVariant>("shop");
        QTest::addColumn<QVariant>("qty");
        QTest::addColumn<qlonglong>("itemId");
        QTest::addColumn<double>("stock");      // the item 11 of clinic 1, from 10
        QTest::addColumn<double>("otherStock"); // its namesake in clinic 2 and item 12 of clinic 1, from 10

        QTest::newRow("whole") << QVariant(1) << QVariant(qlonglong(3)) << qlonglong(11) << 7.0 << 10.0;
        QTest::newRow("fraction") << QVariant(1) << QVariant(2.5) << qlonglong(11) << 7.5 << 10.0;
        // The quantity is subtracted with its sign: 10 - (-4) = 14.
        QTest::newRow("negative returns stock") << QVariant(1) << QVariant(qlonglong(-4)) << qlonglong(11) << 14.0 << 10.0;
        // Stock has no floor, unlike a card balance: 10 - 12 is stored as -2.
        QTest::newRow("below zero") << QVariant(1) << QVariant(qlonglong(12)) << qlonglong(11) << -2.0 << 10.0;
        // Clinic 3 has no such herb. The statement changes no row, yet the list must succeed, so a
        // missing stock row doesn't fail the caller's list.
        QTest::newRow("other clinic") << QVariant(3) << QVariant(qlonglong(3)) << qlonglong(11) << 10.0 << 10.0;
    }
    void stockDecrement()
    {
        QFETCH(QVariant, shop);
        QFETCH(QVariant, qty);
        QFETCH(qlonglong, itemId);
        QFETCH(double, stock);
        QFETCH(double, otherStock);

        // The two other rows each differ from the target in one key, the clinic or the item, so
        // leaving either out of the condition shows up as a changed stock.
        for (const auto &[s, id] : {std::pair{1, 11}, std::pair{2, 11}, std::pair{1, 12}})
            QVERIFY(inst->exec(QStringLiteral("tcm"),
                               QStringLiteral("INSERT INTO herb (id, shopId, name, stock) VALUES (?, ?, '黄芪', 10)"),
                               {id, s}));
        QVERIFY(inst->dm().ExecLstSql({StockLogic::decrement(shop, qty, itemId)}));
        QCOMPARE(num("SELECT stock FROM herb WHERE shopId = 1 AND id = 11"), stock);
        QCOMPARE(num("SELECT stock FROM herb WHERE shopId = 2 AND id = 11"), otherStock);
        QCOMPARE(num("SELECT stock FROM herb WHERE shopId = 1 AND id = 12"), otherStock);
    }
};

// These tests create no widgets, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestBalanceLogic)
#include "tst_balancelogic.moc"
