#include "billing/PayLogic.h"

#include "billing/BalanceLogic.h"
#include "billing/FeeLogic.h"
#include "core/DocNumbers.h"
#include "core/Rounding.h"

#include <QRegularExpression>

namespace PayLogic {

namespace {
std::optional<qint64> wholeNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?\\d{1,9}\\s*$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toLongLong();
}
} // namespace

QString check(const Input &in)
{
    if (in.patId == 0)
        return kMsgNoPatient;
    const auto amount = wholeNumber(in.amount);
    if (!amount)
        return kMsgBadAmount;
    const auto gift = wholeNumber(in.gift);
    if (!gift)
        return kMsgBadGift;
    if (*amount <= 100 || *amount > 10000)
        return kMsgBadAmount;
    if (*gift < 0 || *gift > *amount)
        return kMsgBadGift;
    return {};
}

QList<SqlStatement> statements(const Input &in)
{
    const qint64 amount = in.amount.trimmed().toLongLong();
    const qint64 gift = in.gift.trimmed().toLongLong();
    const QString now = FeeLogic::isoTime(in.now);
    const bool alipay = in.payType == kAlipay;
    QList<SqlStatement> l;
    BalanceLogic::Move m{in.shopId, in.patId, BalanceLogic::Kind::TopUp, in.prNo3, in.userId, now};
    m.pay = {QStringLiteral("?"), {amount}};
    m.payAdd = {QStringLiteral("?"), {gift}};
    l << BalanceLogic::statements(m);
    // The principal after the top-up as stored, not as an older card showed it.
    l << SqlStatement{QStringLiteral("INSERT INTO pay_lst (shopid, patId, pay, payAdd, employeeId, prNo, wrDate) "
                                     "SELECT ?, patId, ") + (in.fromCard ? QStringLiteral("pay") : QStringLiteral("?")) +
                          QStringLiteral(", ?, ?, ?, ? FROM pat WHERE patId = ?"),
                      in.fromCard ? QVariantList{in.shopId, gift, in.userId, in.prNo3, now, in.patId}
                                  : QVariantList{in.shopId, amount, gift, in.userId, in.prNo3, now, in.patId},
                      SqlStatement::ExactlyOne};
    l << SqlStatement{QStringLiteral("INSERT INTO his_fee (shopid, outpatNum, prNo, patid, sumfee, disfee, recfee, vip, zfb, "
                                     "wx, yhk, xj, drid, drfeeid, state, wrDate) "
                                     "VALUES (?, ?, ?, ?, ?, 0, ?, 0, ?, ?, 0, 0, ?, ?, 1, ?)"),
                      {in.shopId, in.outpatNum, in.prNo3, in.patId, amount, amount, alipay ? amount : 0,
                       alipay ? 0 : amount, in.userId, in.userId, now},
                      SqlStatement::ExactlyOne};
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
    if (!in.prNo3.isEmpty() && !in.outpatNum.isEmpty())
        return dm.ExecLstSql(statements(in));
    Input numbered = in;
    const DocNumbers::VisitNumbers n = DocNumbers::claimVisit(dm, in.shopId, [&](const DocNumbers::VisitNumbers &got) {
        numbered.prNo3 = got.prNo + QLatin1Char('3');
        numbered.outpatNum = got.outpatNum;
        return dm.ExecLstSql(DocNumbers::numbersFree(got) + statements(numbered));
    });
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
    if (principal <= 0)
        return tail;
    return Rounding::format(principal, 0) + tail;
}

} // namespace PayLogic
