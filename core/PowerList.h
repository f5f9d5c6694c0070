#pragma once
// The user's rights (user.power): entries "caption:1" (allowed) or "caption:0" joined by ",".
// A reader takes an entry's last character as its flag and the entry without its last two
// characters as its caption; the order carries no meaning.
#include <QList>
#include <QPair>
#include <QString>

namespace PowerList {
struct Entry {
    QString caption;
    QChar flag;
};

QList<Entry> parse(const QString &power);
// The rights test (ChkPower once the caption is found): an entry with this caption and flag "1".
// An empty power allows nothing.
bool allows(const QString &power, const QString &caption);
// The stored form of a list of rights, in the given order.
QString format(const QList<QPair<QString, bool>> &rights);

// The module captions in use.
inline const QString kTreatment = QStringLiteral("诊疗/理疗");
inline const QString kPharmacy = QStringLiteral("药房管理");
inline const QString kFee = QStringLiteral("收费");
inline const QString kPrices = QStringLiteral("价格维护");
inline const QString kDailyReport = QStringLiteral("日报表");
inline const QString kStaff = QStringLiteral("员工管理");
inline const QString kYearReport = QStringLiteral("年报表");

// What a user without the right is told.
inline const QString kMsgDenied = QStringLiteral("无此模块权限");
}
