#pragma once
// The medical records of one patient: the 14 newest records as cards, the text of a record, the result
// of a follow-up call, and copying a record into a new return visit of its episode.
// A visit number is reused only while its visit is open (today's registration without record and not
// completed); a record is copied only when it has something to copy; the numbers reach the
// consultation only after the registration was stored; telephones that are no cipher text drop their
// line. Each card shows its visit's own ordinal.
#include "consultation/PrescriptionEditor.h"

#include "core/Texts.h"

#include <QList>
#include <QString>
#include <optional>

class TDMServer;

namespace MedRecords {

inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgFailed = Texts::kSaveFailedRetry;
inline const QString kMsgCopyFailed = QStringLiteral("生成失败，请重新录入处方");
inline const QString kAskCopy = QStringLiteral("是否生成复诊处方 ?");
constexpr int kCards = 14;

struct Card {
    int medId = 0;
    int patId = 0;
    QString outpatNum;
    QString date;        // "yyyy-MM-dd"
    QString clinicTimes; // the visit's label, "初诊" when its registration has none
    QString syn;
    QString returnPhone;
    int preGrpId = 0;
    int prGrpNo = 0;
};
// The patient's newest records, newest first, at most 14; nullopt when the read failed.
std::optional<QList<Card>> readCards(TDMServer &dm, int patId);

struct Record {
    QString text;        // the lines shown, joined by "\n"
    QString returnPhone; // the follow-up result noted so far
};
// The text of one record: name, telephone (left out when it cannot be deciphered), time, an empty
// line, the record, "【处方】" and the prescriptions. nullopt when there is no such record.
std::optional<Record> readRecord(TDMServer &dm, int patId, const QString &outpatNum);

// "保存回访结果": the record's result and, when a follow-up call is answered, the call done with the
// result and the user's name. One transaction; the record's row must be there.
QList<SqlStatement> followUpStatements(int medId, const QString &result, const QString &rvId,
                                       const QString &userName);

// Whether the visit has a record and at least one item to copy.
bool hasSomethingToCopy(TDMServer &dm, int patId, const QString &outpatNum);

// The new visit a copy goes into: today's open registration of the patient taken over, or a new
// return visit in the episode (labelled by its place there). The numbers are those stored.
struct Target {
    bool ok = false;
    bool registered = false; // a registration was inserted now
    bool numbersUsedUp = false; // not registered: every number of the moment is taken
    QString outpatNum;
    QString outpatNumP;
    QString prNo;
    QString clinicTimes;
};
// ctx: shop, user (drId), patient and the episode (outpatNumP; outpatNum when it has none).
Target registerCopy(TDMServer &dm, const VisitContext &ctx);

// The episode of a visit (his_reg.outpatNumP, or the visit itself); empty when unknown.
QString episodeOf(TDMServer &dm, const QString &outpatNum);

}
