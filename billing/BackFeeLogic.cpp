#include "billing/BackFeeLogic.h"

#include "billing/BalanceLogic.h"
#include "billing/FeeLogic.h"
#include "core/DbColumns.h"
#include "core/Money.h"
#include "core/Rounding.h"

#include <cmath>

namespace BackFeeLogic {

std::optional<Member> readMember(TDMServer &dm, int patId)
{
    const auto b = FeeLogic::readBalance(dm, QString::number(patId));
    if (!b)
        return std::nullopt;
    return Member{b->pay, b->payAdd};
}

std::optional<QList<Package>> readPackages(TDMServer &dm, int patId)
{
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT id, price, times, distimes FROM ope_package_pat WHERE patid = ? AND feeState = 1 "
                       "AND distimes > 0 ORDER BY id"),
        {patId});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<Package> out;
    for (int i = 0; i < r->rowCount(); ++i)
        out << Package{c.value(i, "id").toLongLong(), c.toDouble(i, "price"), c.toInt(i, "times"), c.toInt(i, "distimes")};
    return out;
}

double packageValue(const QList<Package> &packages)
{
    double sum = 0;
    for (const Package &p : packages)
        if (p.times > 0)
            sum += p.price / p.times * p.distimes;
    return Rounding::round(sum, 0);
}

QString proposedAmount(const Member &m)
{
    const QString whole = Rounding::format(m.pay, 0);
    if (FeeLogic::cents(FeeLogic::num(whole)) > FeeLogic::cents(m.pay))
        return Rounding::format(std::floor(m.pay), 0);
    return whole;
}

QString checkMember(const QString &amountText, const Member &m)
{
    if (Money::tooLarge(amountText))
        return Money::kMsgTooLarge;
    const auto amount = FeeLogic::parseNumber(amountText);
    if (!amount || FeeLogic::cents(*amount) <= 0 || FeeLogic::cents(*amount) > FeeLogic::cents(m.pay))
        return kMsgBadAmount;
    return {};
}

namespace {
SqlStatement itemRow(const Input &in, double amount)
{
    return SqlStatement{QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemId, itemName, itemUnit, "
                                       "itemBigUnit, itemRemark, remark, itemNum, itemPrice, itemDisPrice, itemRecPrice, "
                                       "itemSum, prType, grpNo, drId, feeState, wrDate) "
                                       "VALUES (?, ?, ?, ?, 0, ?, '', '', '', '', 1, ?, 0, ?, ?, 2, 4, ?, -1, ?)"),
                        {in.shopId, in.outpatNum, in.prNo, in.grpName, in.itemName, amount, amount, amount, in.userId,
                         FeeLogic::isoTime(in.now)},
                        SqlStatement::ExactlyOne};
}
} // namespace

QList<SqlStatement> memberStatements(const Input &in, double amount, const Member &seen)
{
    amount = Rounding::round(amount, 2);
    QList<SqlStatement> l;
    l << itemRow(in, amount);
    // Both balances are emptied (the gift is forfeited), only while they are still what the cashier saw.
    BalanceLogic::Move m{in.shopId, in.patId, int(FeeLogic::BalanceRefund), in.prNo, in.userId, FeeLogic::isoTime(in.now)};
    m.pay = {QStringLiteral("-pay"), {}};
    m.payAdd = {QStringLiteral("-payAdd"), {}};
    m.guard = {QStringLiteral(" AND pay = ? AND payAdd = ? AND pay >= ?"), {seen.pay, seen.payAdd, amount}};
    l << BalanceLogic::statements(m);
    return l;
}

QList<SqlStatement> packageStatements(const Input &in, const QList<Package> &seen)
{
    QList<SqlStatement> l;
    l << itemRow(in, packageValue(seen));
    // No paid package with uses left may have appeared since they were read ...
    l << SqlStatement{QStringLiteral("UPDATE pat SET packageTag = 0 WHERE patId = ? AND "
                                     "(SELECT COUNT(*) FROM ope_package_pat WHERE patid = ? AND feeState = 1 AND distimes > 0) = ?"),
                      {in.patId, in.patId, qint64(seen.size())}, SqlStatement::ExactlyOne};
    // ... and each one read ends with the uses it had then.
    for (const Package &p : seen)
        l << SqlStatement{QStringLiteral("UPDATE ope_package_pat SET feeState = -1 WHERE id = ? AND patid = ? AND feeState = 1 "
                                         "AND distimes = ?"),
                          {p.id, in.patId, p.distimes}, SqlStatement::ExactlyOne};
    return l;
}

Result refund(TDMServer &dm, const Input &in, const QString &amountText, const std::optional<Member> &shown)
{
    Result res;
    if (in.grpName == kMember) {
        const auto m = readMember(dm, in.patId);
        if (!m) {
            res.message = kMsgFailed;
            return res;
        }
        res.amount = proposedAmount(*m);
        res.member = *m;
        // The whole balance is emptied whatever amount is typed: one topped up since the cashier looked
        // would be lost with it, so the new balance is shown first.
        if (shown && (FeeLogic::cents(shown->pay) != FeeLogic::cents(m->pay)
                      || FeeLogic::cents(shown->payAdd) != FeeLogic::cents(m->payAdd))) {
            res.message = kMsgFailed;
            return res;
        }
        if (FeeLogic::cents(m->pay) <= 0 && FeeLogic::cents(m->payAdd) <= 0) {
            res.outcome = Outcome::Already;
            res.message = kMsgAlready;
            return res;
        }
        const QString bad = checkMember(amountText, *m);
        if (!bad.isEmpty()) {
            res.outcome = Outcome::BadAmount;
            res.message = bad;
            return res;
        }
        const double amount = FeeLogic::num(amountText);
        if (dm.ExecLstSql(memberStatements(in, amount, *m))) {
            res.outcome = Outcome::Ok;
            res.message = kMsgDone;
            res.amount = amountText.trimmed();
            return res;
        }
        if (const auto now = readMember(dm, in.patId))
            res.amount = proposedAmount(*now);
        res.message = kMsgFailed;
        return res;
    }
    const auto packages = readPackages(dm, in.patId);
    if (!packages) {
        res.message = kMsgFailed;
        return res;
    }
    res.amount = Rounding::format(packageValue(*packages), 0);
    if (packages->isEmpty()) {
        res.outcome = Outcome::Already;
        res.message = kMsgAlready;
        return res;
    }
    // What is paid out is what the cashier was shown; uses drawn since then show the new value first.
    if (FeeLogic::cents(packageValue(*packages)) != FeeLogic::cents(FeeLogic::num(amountText))) {
        res.message = kMsgFailed;
        return res;
    }
    if (dm.ExecLstSql(packageStatements(in, *packages))) {
        res.outcome = Outcome::Ok;
        res.message = kMsgDone;
        return res;
    }
    if (const auto now = readPackages(dm, in.patId))
        res.amount = Rounding::format(packageValue(*now), 0);
    res.message = kMsgFailed;
    return res;
}

} // namespace BackFeeLogic
