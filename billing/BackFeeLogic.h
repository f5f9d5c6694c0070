#pragma once
// Refund of a member balance or of the remaining uses of paid service packages, outside any visit
// (TBackFeeFrm sits on top). The refund is one refunded item row plus the emptied balances or ended
// packages, in one transaction whose guards re-check what the cashier saw: a member refund gives back
// 0 < amount <= the principal and only while the balances are still those read; a package refund gives
// back exactly the value of the unused uses of the paid packages as stored. Amounts round half away
// from zero; a failed guard rolls back the whole refund.
#include "core/PackageWorth.h"
#include "core/UDMServer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace BackFeeLogic {

inline const QString kMember = QStringLiteral("会员退费");
inline const QString kPackageGrp = QStringLiteral("套餐");
inline const QString kPackageItem = QStringLiteral("套餐退费");

inline const QString kMsgDone = QStringLiteral("退费记录保存成功");
inline const QString kMsgFailed = QStringLiteral("退费记录保存失败");
inline const QString kMsgAlready = QStringLiteral("已退费");
inline const QString kMsgBadAmount = QStringLiteral("退费金额不正确");
// A typed package refund above what the remaining uses are worth.
inline const QString kMsgAboveUses = QStringLiteral("退费金额不能大于剩余次数的金额%1元");
// A member refund that pays nothing out and forfeits the gift balance asks first.
inline const QString kAskGiftOnly = QStringLiteral("本金为0，赠送金额%1元将清零，确定退费吗？");

// The patient's balances as stored now (FeeLogic::readBalance); nullopt when unreadable.
struct Member {
    double pay = 0;
    double payAdd = 0;
};
std::optional<Member> readMember(TDMServer &dm, int patId);

// A paid package with uses left, as stored now. Its price is what was received for it: the settlement
// that paid it wrote the amount its item took, a discount over the visit included.
using Package = PackageWorth::Package;
std::optional<QList<Package>> readPackages(TDMServer &dm, int patId);
// What the uses left of each are worth (PackageWorth: what was received less what its sessions took),
// summed to the cent: never more than was received, and with the sessions exactly what was received.
double packageValue(const QList<Package> &packages);

struct Input {
    int patId = 0;
    QString grpName, itemName;
    QString shopId, userId;
    QString outpatNum, prNo; // empty: the refund takes new numbers (DocNumbers::claimVisit)
    QDateTime now;
};

// The amount a member refund proposes: the principal exactly, to the cent ("379.5"), so nothing of it
// is neither paid out nor kept.
QString proposedAmount(const Member &m);

// The first failing check of a member refund of the typed amount against the balances read now: more
// than 0 and not above the principal; 0 only when the principal is 0 (a gift alone is cleared, nothing
// paid out).
QString checkMember(const QString &amountText, const Member &m);
// Whether a member refund of that amount pays nothing out and only clears the gift (asked first).
bool clearsGiftOnly(const QString &amountText, const Member &m);
// The first failing check of a typed package refund: a number above 0 (0 only when the uses are worth
// nothing) and not above what the remaining uses are worth.
QString checkPackages(const QString &amountText, const QList<Package> &packages);
QList<SqlStatement> memberStatements(const Input &in, double amount, const Member &seen);
// Pays out amount (by default what the uses are worth) and ends the packages as seen.
QList<SqlStatement> packageStatements(const Input &in, const QList<Package> &seen,
                                      std::optional<double> amount = std::nullopt);

enum class Outcome { Ok, Already, BadAmount, Failed };
struct Result {
    Outcome outcome = Outcome::Failed;
    QString message;
    QString amount; // the amount to show after the attempt: paid out, or the one to propose now
    std::optional<Member> member; // a member refund: the balances that amount was read with
};
// The whole refund of the typed amount; reads the current state first and lets the transaction's guards
// re-check it. shown / shownPackages: the balances or packages the cashier was shown with the proposed
// amount; when they have changed since (a top-up or a use drawn at another desk), nothing is refunded
// and the result carries the new amount to show. A package refund without shownPackages takes the
// packages as stored now.
Result refund(TDMServer &dm, const Input &in, const QString &amountText, const std::optional<Member> &shown = std::nullopt,
              const std::optional<QList<Package>> &shownPackages = std::nullopt);

} // namespace BackFeeLogic
