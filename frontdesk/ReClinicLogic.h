#pragma once
// Return-visit and follow-up reminders: what "确定" of the reminder dialog writes (the dates on the
// customer's registrations from today on, one reminder row per kind and day), and the lists of due
// return visits and due follow-up calls from today on.
// Telephones are stored enciphered and shown deciphered (a value that is no cipher text as it stands).
// A reminder row is written once a day per customer: setting the same date again adds nothing, a new
// date moves the day's row.
#include "core/Texts.h"
#include "core/UDMServer.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Reminders {

inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgFailed = Texts::kSaveFailedRetry;
inline const QString kStateReturned = QStringLiteral("已复诊");
inline const QString kStateNotReturned = QStringLiteral("未复诊");
inline const QString kStateNotCalled = QStringLiteral("未回访");
constexpr int kCards = 30;

// A date counts when its box is ticked and the day lies after today.
bool counts(bool ticked, const QDate &day, const QDate &today);
// The short date text the work-list card keeps ("yyyy-MM-dd").
QString dateText(const QDate &day);

struct Input {
    bool reTicked = false;
    QDate reDate;
    bool rtnTicked = false;
    QDate rtnDate;
    // What the open visit's work-list card holds already (empty: none, or no card).
    QString cardRedate;
    QString cardRtnDate;
    int shopId = 0;
    int userId = 0;
    int patId = 0;
    QString name;   // trimmed
    QString gender;
    QString age;
    QString telCipher;
    QDateTime now;
};

struct Plan {
    QList<SqlStatement> statements; // registration, return visit, follow-up; empty: nothing to write
    QString redate;                 // the card's dates after a successful write
    QString rtnDate;
};
Plan plan(const Input &in);

// One card of a due list.
struct Due {
    QString id;
    QString patId;
    QString name;
    QString gender;
    QString age;
    QString tel;
    QString date;   // "yyyy-MM-dd"
    QString appDr;
    QString drId;   // who set the reminder
    bool done = false;
    QString result; // follow-up calls: the noted result
    QString state;  // "已复诊"/"未复诊", the result/"未回访"
};
enum class Kind { ReturnVisit, FollowUp };
// The clinic's reminders dated today or later, at most 30, by date; nullopt when the read failed.
std::optional<QList<Due>> readDue(TDMServer &dm, Kind kind, int shopId, const QDate &today);

}
