#pragma once
// Appointments: the booking's checks and insert, the time list, and the list of booked appointments
// from today on. The telephone is stored enciphered; older plain rows are shown as they stand.
#include "core/RegCodes.h"
#include "core/Texts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TDMServer;

namespace Appointments {

inline const QString kMsgPast = QStringLiteral("预约日期不能小于当前日期");
inline const QString kMsgNoTime = QStringLiteral("预约时间段没有选择");
inline const QString kMsgTimeChr = QStringLiteral("预约时间段中有符号");
inline const QString kMsgNoStaff = QStringLiteral("预约人员没有选择");
inline const QString kMsgStaffChr = QStringLiteral("预约人员中有符号");
inline const QString kMsgStaffRecord = QStringLiteral("未选择预约人员");
inline const QString kMsgBooked = QStringLiteral("预约成功");
inline const QString &kMsgFailed = Texts::kSaveFailedRetry;
inline const QString kMsgAlreadyBooked = QStringLiteral("该客户此时间已预约，不能重复预约");
inline const QString kStateReceived = QStringLiteral("已接诊");
inline const QString kStateOpen = QStringLiteral("待接诊");

// Every half hour from 8:00 to 12:00 and from 13:30 to 21:30 (26 entries).
const QStringList &timeList();
// "未分类", "理疗", "诊疗".
const QStringList &typeList();
// The visit an appointment of the type is received for: a therapy for "理疗", a consultation otherwise.
VisitKind kindOf(const QString &type);

struct Booking {
    QString shopId;
    QString userId;
    int patId = 0;
    QString name;
    QString gender;
    QString age;
    QString tel;
    QString type;
    QDate day;
    QString time;
    QString staffText;     // the staff choice's text
    bool staffChosen = false; // an entry of the choice is selected (not a typed name)
    QString staffId;       // that entry's staff id; empty when it carries no record
};

// The first failing check's message, empty when the booking may be stored.
QString check(const Booking &b, const QDate &today);
// Stores the booking (open, booked today); false when the insert failed. An open appointment of the same
// customer (by id, else by name and telephone) at the same day and time is never stored twice.
bool book(TDMServer &dm, const Booking &b);
// Such an open appointment exists already; nullopt when the read failed.
std::optional<bool> alreadyBooked(TDMServer &dm, const Booking &b);

// One appointment as its card shows it.
struct Card {
    QString id;
    QString patId;
    QString name;
    QString gender;
    QString age;
    QString tel;
    QString type;
    QString appDrId;
    QString appDr;
    QString date; // day, a blank and the time
    bool received = false;
    QString state; // "已接诊"/"待接诊"
};
// The clinic's appointments from today on, at most 30, by day and time booked; nullopt when the read failed.
std::optional<QList<Card>> readList(TDMServer &dm, const QString &shopId, const QDate &today);

}
