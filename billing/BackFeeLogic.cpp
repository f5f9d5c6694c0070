#include "billing/BackFeeLogic.h"

#include "billing/BalanceLogic.h"
#include "billing/BuyVipLogic.h"
#include "billing/FeeLogic.h"
#include "core/DocNumbers.h"
#include "core/FeeState.h"
#include "core/Figures.h"
#include "core/Money.h"
#include "core/Rounding.h"

#include <cmath>
#include <functional>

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
    return PackageWorth::read(dm, QStringLiteral("p.patid = ? AND p.feeState = ? AND p.distimes > 0 ORDER BY p.id"),
                              {patId, stored(FeeState::Paid)});
}

double packageValue(const QList<Package> &packages)
{
    qint64 sum = 0;
    for (const Package &p : packages)
        sum += FeeLogic::cents(p.leftWorth());
    return sum / 100.0;
}

namespace {
// Cents only where the amount has them: 379.5, 500, 12.05.
QString shownAmount(double amount)
{
    QString s = Rounding::format(amount, 2);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s;
}
} // namespace

QString proposedAmount(const Member &m)
{
    return shownAmount(m.pay);
}

namespace {
// A refund is money in cents: what the dialog shows is what is stored, or it is refused.
QString amountProblem(const QString &amountText)
{
    return Figures::problem(Figures::money(amountText, true),
                            {kMsgBadAmount, kMsgBadAmount, Money::kMsgTooLarge, Figures::kMsgCents, {}});
}
// The amount of a text amountProblem passed, in cents.
qint64 centsOf(const QString &amountText)
{
    return FeeLogic::cents(Figures::money(amountText, true).value);
}
} // namespace

QString checkMember(const QString &amountText, const Member &m)
{
    if (const QString bad = amountProblem(amountText); !bad.isEmpty())
        return bad;
    const qint64 amount = centsOf(amountText);
    if (amount > FeeLogic::cents(m.pay))
        return kMsgBadAmount;
    if (amount == 0 && FeeLogic::cents(m.pay) > 0)
        return kMsgBadAmount;
    return {};
}

bool clearsGiftOnly(const QString &amountText, const Member &m)
{
    return amountProblem(amountText).isEmpty() && centsOf(amountText) == 0 && FeeLogic::cents(m.pay) == 0
        && FeeLogic::cents(m.payAdd) > 0;
}

QString checkPackages(const QString &amountText, const QList<Package> &packages)
{
    if (const QString bad = amountProblem(amountText); !bad.isEmpty())
        return bad;
    const qint64 amount = centsOf(amountText);
    const qint64 worth = FeeLogic::cents(packageValue(packages));
    if (amount == 0 && worth > 0)
        return kMsgBadAmount;
    if (amount > worth)
        return kMsgAboveUses.arg(FeeLogic::moneyText(packageValue(packages)));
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
    BalanceLogic::Move m{in.shopId, in.patId, BalanceLogic::Kind::BalanceRefund, in.prNo, in.userId, FeeLogic::isoTime(in.now)};
    m.pay = {QStringLiteral("-pay"), {}};
    m.payAdd = {QStringLiteral("-payAdd"), {}};
    m.guard = {QStringLiteral(" AND pay = ? AND payAdd = ? AND pay >= ?"), {seen.pay, seen.payAdd, amount}};
    l << BalanceLogic::statements(m);
    return l;
}

QList<SqlStatement> packageStatements(const Input &in, const QList<Package> &seen, std::optional<double> amount)
{
    QList<SqlStatement> l;
    l << itemRow(in, Rounding::round(amount.value_or(packageValue(seen)), 2));
    // No paid package with uses left may have appeared since they were read ...
    l << SqlStatement{QStringLiteral("SELECT 1 FROM pat WHERE patId = ? AND "
                                     "(SELECT COUNT(*) FROM ope_package_pat WHERE patid = ? AND feeState = ? AND distimes > 0) <> ?"),
                      {in.patId, in.patId, stored(FeeState::Paid), qint64(seen.size())}, SqlStatement::NoRow};
    // ... and each one read ends with the uses it had then and its sessions worth what they were then.
    for (const Package &p : seen)
        l << SqlStatement{QStringLiteral("UPDATE ope_package_pat SET feeState = -1 WHERE id = ? AND patid = ? AND feeState = 1 "
                                         "AND distimes = ? AND ROUND((SELECT COALESCE(SUM(h.itemSum), 0) FROM his_item h "
                                         "WHERE h.packageId = ope_package_pat.id AND h.feeState = 1 AND h.itemRemark = ?), 2) = ?"),
                          {p.id, in.patId, p.left, PackageWorth::kSessionRemark, Rounding::round(p.sessionWorth, 2)},
                          SqlStatement::ExactlyOne};
    // A purchase still awaiting payment keeps the mark.
    l << BuyVip::followMark(in.patId, SqlStatement::ExactlyOne);
    return l;
}

namespace {
// Runs the refund's statements; without numbers in `in` the refund row takes a free visit number and a
// free prescription number of now, checked inside the same transaction. Empty when stored, else the
// message to show.
QString store(TDMServer &dm, const Input &in, const std::function<QList<SqlStatement>(const Input &)> &statements)
{
    if (!in.outpatNum.isEmpty() && !in.prNo.isEmpty())
        return dm.ExecLstSql(statements(in)) ? QString() : kMsgFailed;
    Input numbered = in;
    const DocNumbers::VisitNumbers n = DocNumbers::claimVisit(dm, in.shopId, [&](const DocNumbers::VisitNumbers &got) {
        numbered.outpatNum = got.outpatNum;
        numbered.prNo = got.prNo;
        return dm.ExecLstSql(DocNumbers::numbersFree(got) + statements(numbered));
    });
    if (!n.outpatNum.isEmpty())
        return QString();
    return n.usedUp ? DocNumbers::kMsgNumbersUsedUp : kMsgFailed;
}
} // namespace

namespace {
bool samePackages(const QList<Package> &a, const QList<Package> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).id != b.at(i).id || a.at(i).left != b.at(i).left
            || FeeLogic::cents(a.at(i).leftWorth()) != FeeLogic::cents(b.at(i).leftWorth()))
            return false;
    return true;
}
} // namespace

Result refund(TDMServer &dm, const Input &in, const QString &amountText, const std::optional<Member> &shown,
              const std::optional<QList<Package>> &shownPackages)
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
        const double amount = Figures::money(amountText, true).value;
        const QString failed = store(dm, in, [&](const Input &i) { return memberStatements(i, amount, *m); });
        if (failed.isEmpty()) {
            res.outcome = Outcome::Ok;
            res.message = kMsgDone;
            res.amount = shownAmount(amount);
            return res;
        }
        if (const auto now = readMember(dm, in.patId))
            res.amount = proposedAmount(*now);
        res.message = failed;
        return res;
    }
    const auto packages = readPackages(dm, in.patId);
    if (!packages) {
        res.message = kMsgFailed;
        return res;
    }
    res.amount = FeeLogic::moneyText(packageValue(*packages));
    if (packages->isEmpty()) {
        res.outcome = Outcome::Already;
        res.message = kMsgAlready;
        return res;
    }
    // The packages are refunded as the cashier was shown them; uses drawn since then show the new value first.
    if (shownPackages && !samePackages(*shownPackages, *packages)) {
        res.message = kMsgFailed;
        return res;
    }
    // A typed amount within what the remaining uses are worth is paid out; above it is refused, saying why.
    const QString bad = checkPackages(amountText, *packages);
    if (!bad.isEmpty()) {
        res.outcome = Outcome::BadAmount;
        res.message = bad;
        return res;
    }
    const double amount = Figures::money(amountText, true).value;
    const QString failed = store(dm, in, [&](const Input &i) { return packageStatements(i, *packages, amount); });
    if (failed.isEmpty()) {
        res.outcome = Outcome::Ok;
        res.message = kMsgDone;
        res.amount = shownAmount(amount);
        return res;
    }
    if (const auto now = readPackages(dm, in.patId))
        res.amount = FeeLogic::moneyText(packageValue(*now));
    res.message = failed;
    return res;
}

} // namespace BackFeeLogic
