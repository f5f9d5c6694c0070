#pragma once
// The clinic's service packages (ope_package) without widgets: the packages of one therapy item, the
// checks of a new package, its insert (one package per fee and item) and its delete. TOpePackageFra sits
// on top.
#include "core/Texts.h"
#include "core/UDMServer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace OpePackage {

inline const QString kNursing = QStringLiteral("护理");
inline const QString kMoxibustion = QStringLiteral("艾灸");
// The classes whose items are sold as packages.
inline const QStringList kClasses{kNursing, kMoxibustion};

inline const QString kMsgPickNursing = QStringLiteral("请选择一个具体的护理项目");
inline const QString kMsgPickMoxa = QStringLiteral("请选择一个具体的艾灸项目");
inline const QString kMsgNoItem = QStringLiteral("没有选择服务项目");
inline const QString kMsgFeeNumber = QStringLiteral("套餐费用只能填写数字");
inline const QString kMsgFeeMax = QStringLiteral("套餐费用价格太大");
inline const QString kMsgFeeMin = QStringLiteral("套餐费用不能小于0");
inline const QString kMsgTimesNumber = QStringLiteral("服务次数只能填写数字");
inline const QString kMsgTimesMax = QStringLiteral("服务次数太大");
inline const QString kMsgTimesMin = QStringLiteral("服务次数不能小于0");
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgFailed = Texts::kSaveFailed;

inline constexpr int kMaxFee = 20000;
inline constexpr int kMaxTimes = 20;

struct Package {
    qint64 id = 0;
    qint64 itemId = 0;
    QString itemName;
    double price = 0;
    int times = 0;
    QString employee;
};
// The clinic's packages of one item, in the order stored. nullopt: the read failed (reported).
std::optional<QList<Package>> readPackages(TDMServer &dm, const QString &shopId, qint64 itemId);

// The first failing check of a new package (whole yuan and whole services, read by Figures); empty when
// it may be stored.
QString check(qint64 opeId, const QString &feeText, const QString &timesText);

struct NewPackage {
    QString shopId;
    qint64 itemId = 0;
    QString itemName;
    QString feeText;
    QString timesText;
    QString employee;
    QDateTime now;
};
enum class AddOutcome { Added, SameFee, Failed };
// Inserts the package unless the item already has one of that fee (then nothing is written).
AddOutcome add(TDMServer &dm, const NewPackage &p);
// Deletes one package of the clinic; false when no row went.
bool remove(TDMServer &dm, const QString &shopId, qint64 id);

} // namespace OpePackage
