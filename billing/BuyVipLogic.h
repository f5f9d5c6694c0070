#pragma once
// The sale of service packages without widgets (TBuyVipFrm sits on top): a patient's packages, the
// therapy items the clinic sells (remote ope_shop) and their packages, the purchase and the delete of an
// unpaid purchase.
//
// A purchase is one transaction: an unpaid ope_package_pat row and an unpaid "套餐" item per package, in
// today's visit of the patient (registered in the same transaction when there is none; a settled visit
// is reopened for the new items, as the prescription pages do), and the patient's package mark. The
// settlement marks the package paid with its item, whatever visit it joined, and makes its price (and a
// use's) what was received for it. Deleting an unpaid purchase removes its item with it; a paid one stays
// (guarded by its paid state), and the mark follows what is left. A use is worth what PackageWorth says.
#include "core/ClassUnit.h"
#include "core/DocNumbers.h"
#include "core/FeeState.h"
#include "core/RegCodes.h"
#include "core/UDMServer.h"
#include "core/Texts.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace BuyVip {

inline const QString kTitle = QStringLiteral("购买服务套餐");
inline const QString kGrpName = QStringLiteral("套餐");
inline const QString kRemark = QStringLiteral("购买服务套餐");
inline const QString kMsgPaid = QStringLiteral("已付费，不能删除");
inline const QString &kMsgReadFailed = Texts::kSaveFailedRetry;
inline const QString &kMsgFailed = Texts::kSaveFailed;
inline const QString kBusyRead = QStringLiteral("正在读取数据");
inline const QString kBusySave = QStringLiteral("正在保存数据");

inline const QString kStateRefunded = QStringLiteral("已退费");
inline const QString kStateUnpaid = QStringLiteral("未付费");
inline const QString kStatePaid = QStringLiteral("已付费");
inline const QString kStateNew = QStringLiteral("未购买");
QString stateText(FeeState state);

// The customer's package mark (pat.packageTag) as the packages held say: a purchase awaiting payment or
// a paid package with uses left. Every statement list that adds or removes a package ends with it.
SqlStatement followMark(int patId, SqlStatement::Guard guard = SqlStatement::None);

// One package the patient holds.
struct Owned {
    qint64 id = 0;
    qint64 itemId = 0;
    QString itemName;
    double price = 0;
    int times = 0;
    int distimes = 0;
    FeeState feeState = FeeState::Unpaid;
};
std::optional<QList<Owned>> readOwned(TDMServer &dm, int patId);

// The items of one class the clinic sells (remote catalog tcm), in the order stored.
std::optional<QList<TOpeAndHerb>> readShopItems(TDMServer &dm, const QString &shopId, const QString &cls);

// Visit kind of the purchase's visit: a doctor's a consultation, everyone else's a therapy.
VisitKind visitKind(const QString &role);

// One package chosen for purchase.
struct Choice {
    QString name;
    double price = 0;
    int times = 0;
    qint64 itemId = 0;
    qint64 packageId = 0;
};

struct Purchase {
    int patId = 0;
    QString role;
    QString shopId, userId;
    QList<Choice> choices;
    QString prNo3;     // the purchase's prescription number (with its "3"); empty: buy takes new numbers
    QString outpatNum; // the number a new registration takes
    QDateTime now;
};

// Today's visit of the patient of that kind, not refunded; empty when there is none. nullopt: the read
// failed (reported).
struct DayVisit {
    QString outpatNum;
    int feeState = 0;
};
std::optional<DayVisit> readDayVisit(TDMServer &dm, const Purchase &p);
// The purchase's statements into that visit (empty outpatNum: registers p.outpatNum).
QList<SqlStatement> statements(const Purchase &p, const DayVisit &visit);

enum class Outcome { Ok, Nothing, ReadFailed, Failed, NumbersUsedUp };
struct Result {
    Outcome outcome = Outcome::Failed;
    QString outpatNum; // the visit the purchase went into
    QString prNo3;     // the purchase's prescription number
    bool registered = false;
};
// Stores the purchase; without numbers in p it takes a free visit number and a free prescription number
// of now (DocNumbers::claimVisit) inside the same transaction.
Result buy(TDMServer &dm, const Purchase &p);
QString message(Outcome o);

// Deletes a stored package of the patient: refused when paid; an unpaid one goes with its item.
enum class DeleteOutcome { Ok, Paid, Failed };
DeleteOutcome removeOwned(TDMServer &dm, int patId, qint64 rowId);

} // namespace BuyVip
