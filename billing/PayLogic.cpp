/*
 * Checks a member top-up and writes it as one list of statements: the balance move, a pay_lst row,
 * a his_fee row and a his_item row. All of them share the same prNo3 and time, which ties the
 * payment records to the balance move. The numbers are claimed while saving unless the input
 * already has both, and they reach the caller's input only after success.
 */
#include "billing/PayLogic.h"

#include "billing/BalanceLogic.h"
#include "billing/FeeLogic.h"
#include "core/DocNumbers.h"
#include "core/Figures.h"
#include "core/Rounding.h"

namespace PayLogic {

namespace {
// Whole yuan: more than 100 and at most 10000.
Figures::Figure amountOf(const QString &text)
{
    return Figures::read(text, {100, false, 10000, true, 0});
}
// Whole yuan, from 0 to the amount.
Figures::Figure giftOf(const QString &text, double amount)
{
    // The upper limit is the amount itself: with 500, a gift of 500 passes and 501 does not.
    return Figures::read(text, {0, true, amount, true, 0});
}
} // namespace

QString check(const Input &in)
{
    if (in.patId == 0)
        return kMsgNoPatient;
    // The amount comes first because the gift is measured against it.
    const Figures::Figure amount = amountOf(in.amount);
    if (!amount.ok())
        return kMsgBadAmount;
    if (!giftOf(in.gift, amount.value).ok())
        return kMsgBadGift;
    return {};
}

QList<SqlStatement> statements(const Input &in)
{
    // The texts are parsed again without looking at ok(), so the input must have passed check
    // before.
    const qint64 amount = qint64(amountOf(in.amount).value);
    const qint64 gift = qint64(giftOf(in.gift, double(amount)).value);
    const QString now = FeeLogic::isoTime(in.now);
    // Every other payment type is booked as WeChat, so the amount lands in exactly one of zfb and
    // wx.
    const bool alipay = in.payType == kAlipay;
    QList<SqlStatement> l;
    BalanceLogic::Move m{in.shopId, in.patId, BalanceLogic::Kind::TopUp, in.prNo3, in.userId, now};
    m.pay = {QStringLiteral("?"), {amount}};
    m.payAdd = {QStringLiteral("?"), {gift}};
    // The balance move must precede the pay_lst insert, which for a card reads pay back from pat:
    // with 300 stored and 500 paid in, that row records 800.
    l << BalanceLogic::statements(m);
    // The principal after the top-up as stored, not as an older card showed it.
    l << SqlStatement{QStringLiteral("INSERT INTO pay_lst (shopid, patId, pay, payAdd, employeeId, prNo, wrDate) "
                                     "SELECT ?, patId, ") + (in.fromCard ? QStringLiteral("pay") : QStringLiteral("?")) +
                          QStringLiteral(", ?, ?, ?, ? FROM pat WHERE patId = ?"),
                      in.fromCard ? QVariantList{in.shopId, gift, in.userId, in.prNo3, now, in.patId}
                                  : QVariantList{in.shopId, amount, gift, in.userId, in.prNo3, now, in.patId},
                      SqlStatement::ExactlyOne};
    // Only the money received is booked as a fee. For 500 with a gift of 100 by WeChat, sumfee,
    // recfee and wx are 500 and zfb is 0; the gift appears only in the balance move and in
    // pay_lst.
    l << SqlStatement{QStringLiteral("INSERT INTO his_fee (shopid, outpatNum, prNo, patid, sumfee, disfee, recfee, vip, zfb, "
                                     "wx, yhk, xj, drid, drfeeid, state, wrDate) "
                                     "VALUES (?, ?, ?, ?, ?, 0, ?, 0, ?, ?, 0, 0, ?, ?, 1, ?)"),
                      {in.shopId, in.outpatNum, in.prNo3, in.patId, amount, amount, alipay ? amount : 0,
                       alipay ? 0 : amount, in.userId, in.userId, now},
                      SqlStatement::ExactlyOne};
    // A single item of quantity 1 whose price and sum equal the amount, so the item's sum agrees
    // with sumfee above.
    l << SqlStatement{QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemId, itemName, itemUnit, "
                                     "itemBigUnit, itemDosage, itemNum, itemPrice, itemDisPrice, itemRecPrice, itemSum, "
                                     "feeState, useway, fq, remark, prType, grpNo, drId, wrDate) "
                                     "VALUES (?, ?, ?, ?, 0, ?, '', '', '1', 1, ?, 0, ?, ?, 1, '', '', '', 1, 5, ?, ?)"),
                      {in.shopId, in.outpatNum, in.prNo3, FeeLogic::kTopUpName, FeeLogic::kTopUpName, amount, amount,
                       amount, in.userId, now},
                      SqlStatement::ExactlyOne};
    return l;
}

bool save(TDMServer &dm, Input &in)
{
    if (!check(in).isEmpty())
        return false;
    // Input that already has both numbers is written under them, without claiming new ones.
    if (!in.prNo3.isEmpty() && !in.outpatNum.isEmpty())
        return dm.ExecLstSql(statements(in));
    // The attempt works on a copy, so a failed save leaves the caller's input without numbers that
    // were never stored.
    Input numbered = in;
    const DocNumbers::VisitNumbers n = DocNumbers::claimVisit(dm, in.shopId, [&](const DocNumbers::VisitNumbers &got) {
        numbered.prNo3 = got.prNo + QLatin1Char('3');
        numbered.outpatNum = got.outpatNum;
        // The statements of numbersFree run ahead of the inserts in the same batch, so the test
        // and the writing belong together.
        return dm.ExecLstSql(DocNumbers::numbersFree(got) + statements(numbered));
    });
    // Set before the failure return, because the dialog picks its error message by it.
    in.numbersUsedUp = n.usedUp;
    if (n.outpatNum.isEmpty())
        return false;
    in.prNo3 = numbered.prNo3;
    in.outpatNum = numbered.outpatNum;
    return true;
}

QString cardLabel(double principal)
{
    const QString tail = QStringLiteral("[充值]");
    // Without a positive principal the label is the bare tail; a principal of 800 gives "800[充值]".
    if (principal <= 0)
        return tail;
    return Rounding::format(principal, 0) + tail;
}

} // namespace PayLogic
