#pragma once
// The work list's reads: the day or a date range, a search by telephone tail or name, the open therapy
// courses and the patients due back, each one statement of at most 100 rows with the visit's fee
// (items not refunded) computed by the database. The rows become patient cards; in the course and
// due views a patient has one card, filled from the row that comes last.
// Ranges cover whole days (from 00:00 to the day after the end); rounding of the fee is half away from
// zero; telephones are shown deciphered, or as stored when they are not cipher text; name searches are
// prefix searches in which % and _ are plain characters.
#include "core/RegCodes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class TDMServer;

namespace WorkList {

inline const QString kMsgRange = QStringLiteral("后面日期不能小于前面日期");
constexpr int kCards = 100;

enum class View {
    Day,     // today or a chosen date range ("今日客户")
    Search,  // the search box: telephone tail or name, of every date
    Therapy, // "理疗": open therapy courses of the last 30 days
    Return,  // "待复诊": registrations of the last 30 days with a return-visit date from today on
};

struct Query {
    View view = View::Day;
    int shopId = 0;
    int userId = 0;
    VisitKind kind = VisitKind::Consultation; // of the day view: therapy for a therapist
    QDate from, to;    // the day view's days, both ends included
    QString search;    // trimmed search text
    QDate today;
};

// One card as the list fills it.
struct CardRow {
    int id = 0;            // his_reg.id (the course header's id in the therapy view)
    int patId = 0;
    QString name;
    QString gender;
    QString tel;           // deciphered
    QString age;           // shown age without "岁"
    ClinicState clinicState = ClinicState::Open;
    QString outpatNum;
    QString outpatNumP;
    QString prNo;
    QString tcmDisease;
    QString clinicTimes;
    QDate day;             // the registration's (or course's) day
    int drId = 0;
    double fee = 0;
    QString redate;        // "yyyy-MM-dd", empty when none
    QString rtndate;

    // The registration is the patient's first visit ("初诊").
    bool firstVisit() const { return clinicTimes == QStringLiteral("初诊"); }
};

// "费用：" + the fee rounded to whole yuan + "元".
QString feeLine(double fee);
// The fee of a fee line ("费用：43元" gives "43"); empty when the text holds no "：".
QString feeOfLine(const QString &line);
// "mm月dd日", with "(今天)" for today.
QString dayCaption(const QDate &day, const QDate &today);
// The date bar's caption of a range: "(今天)" form when both ends are today, else "from - to".
QString rangeCaption(const QDate &from, const QDate &to, const QDate &today);
// False when the end of a range lies before its start.
bool rangeOk(const QDate &from, const QDate &to);

// True when a search text starts with a digit (a telephone tail).
bool searchesTelephone(const QString &text);

// The statement of a view with its bound values; nullopt when the view lists nothing without asking
// (a telephone tail of fewer than four characters, or one that is no number).
struct Statement {
    QString sql;
    QVariantList values;
};
std::optional<Statement> statement(const Query &q);

// Reads the rows of a view (an empty list where the view lists nothing); nullopt when the read failed.
std::optional<QList<CardRow>> read(TDMServer &dm, const Query &q);

// What a card shows of one visit after it was saved: the fee (items not refunded) and the diagnosis.
struct VisitLine {
    double fee = 0;
    QString tcmDisease;
};
// nullopt when the visit is not found or the read failed.
std::optional<VisitLine> readVisit(TDMServer &dm, const QString &outpatNum);

// Where each row goes among the 100 cards: in the course and due views a row of a patient already on a
// card overwrites that card; otherwise each row takes the next card. Rows beyond the last card are
// dropped. The result holds the row index per card in card order.
QList<int> placeRows(const QList<CardRow> &rows, View view);

}
