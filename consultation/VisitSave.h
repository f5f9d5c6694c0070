#pragma once
// The consultation's save and load as plain logic on the data module: the visit's record (pat_med), its
// registration (his_reg) and the prescription editors' statements in one transaction; the first-visit
// and return-visit registrations before it; the reads that put a saved visit back.
//
// A visit number is reused only while its visit is open (today's registration with clinicState Open and no
// record); a visit that has its record is updated, never inserted twice. Items are read by visit, not by
// the doctor who reads them.
#include "consultation/PrescriptionEditor.h"
#include "consultation/VisitRecord.h"
#include "core/RegCodes.h"
#include "core/Texts.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class TDMServer;

namespace VisitSave {

inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgFailed = Texts::kSaveFailedRetry;
inline const QString kMsgNoChips = QStringLiteral("病史未录入");
inline const QString kMsgNoChipsTherapist = QStringLiteral("备注信息未录入");
inline const QString kMsgCourseDone = QStringLiteral("本疗程记录已完成");
inline const QString kMsgCourseFailed = QStringLiteral("数据保存失败");
inline const QString kMsgNoOpenCourse = QStringLiteral("没有未结束的疗程");
// Before unsaved work of the form would be dropped (another visit opened, the work list reloaded, the
// visit completed, the window closed); 否 keeps the work open.
inline const QString kMsgDropUnsaved = QStringLiteral("当前病历尚未保存，是否放弃修改？");
inline const QString kDropUnsavedTitle = QStringLiteral("询问");
// "就诊完成" of a visit with nothing stored: the card does not read 完成.
inline const QString kMsgNotStored = QStringLiteral("当前病历尚未保存");
// The question before a save whose prescriptions hold herbs cautioned against for the patient.
inline const QString kCautionTitle = QStringLiteral("用药注意事项");
inline QString cautionQuestion(const QStringList &cautions)
{
    return cautions.join(QLatin1Char('\n')) + QStringLiteral("\n是否继续保存？");
}

// The editors that take part in a save: each one that exists and whose tab button is visible
// (null otherwise), in the order the save visits them.
struct Editors {
    HerbalEditor *herbal1 = nullptr;
    HerbalEditor *herbal2 = nullptr;
    PatentEditor *patent = nullptr;
    TherapyEditor *therapy = nullptr;
};

// The form's own content at the save.
struct Record {
    VisitRecord::Texts texts;
    QString height;
    QString weight;
    QString tre;
    QString synBj;
    int pnlZhusuHeight = 0;
    int pnlSymHeight = 0;
};

// pat_med and his_reg statements for the visit's flags: with saveFlag New the record is written (updated
// when the visit already has one, else inserted), with saveFlag Stored and uptFlag set it is rewritten,
// otherwise nothing. The his_reg update must touch the visit's row.
QList<SqlStatement> RecordStatements(const VisitContext &v, const Record &r, const QString &prename1,
                                     const QString &prename2, const QString &prContent, const QDateTime &now);

struct Outcome {
    enum Kind { Saved, Nothing, Refused, Failed } kind = Nothing;
    QString message; // to show; empty for Nothing
    QList<PrescriptionEditor *> participants;
    bool upToDate = false; // Nothing because what is stored is what the form holds
};
// The record save: checks, the herb cautions of the editors that take part (one question, 否 its default; 否 saves
// nothing), statements of the editors and of the record, one transaction. A saved visit
// whose record as it would be written differs from the stored one is rewritten even while uptFlag is not
// set. On success SetSaveTag(SaveTag::Saved) on every editor that took part and v.saveFlag := Stored
// (uptFlag keeps its value).
Outcome Save(TDMServer &dm, VisitContext &v, const Record &r, const Editors &e);

// Today's visits of a patient (wrdate from today's midnight on): registrations with an episode key, so a
// package purchase's own registration is none; nullopt when the read failed.
struct TodayReg {
    QString outpatNumP;
    QString outpatNum;
    QString prNo;
    ClinicState clinicState = ClinicState::Open;
    bool hasRecord = false; // a pat_med row exists
    VisitKind kind = VisitKind::Consultation;
};
std::optional<QList<TodayReg>> TodayRegistrations(TDMServer &dm, int patId);

// A registration made by the consultation; the numbers go to the form only after it was stored.
struct NewVisit {
    QString outpatNumP;
    QString outpatNum;
    QString prNo;
    QString clinicTimes;
};
enum class RegResult { Registered, Reused, Exists, Failed, NumbersUsedUp };

// "初诊": nothing when the patient has a registration today; else a new visit that starts its episode.
RegResult RegisterFirst(TDMServer &dm, const VisitContext &v, NewVisit &out);
// "复诊": today's open consultation registration (clinicState Open, no record) is taken over (a
// therapy registration of the day is never written over); otherwise a new visit in the open visit's
// episode labelled by its position there.
RegResult RegisterReturn(TDMServer &dm, const VisitContext &v, NewVisit &out);

// The saved record of a visit; nullopt when there is none (or it cannot be read).
struct StoredRecord {
    QString height, weight, tre, prename1, prename2, syn, synBj, symIds;
    int pnlSymHeight = 0;
};
std::optional<StoredRecord> ReadRecord(TDMServer &dm, int patId, const QString &outpatNum);
// The visit's items in id order (only therapy items, group "4", when therapyOnly).
std::optional<QList<StoredItem>> ReadItems(TDMServer &dm, const QString &outpatNum, bool therapyOnly);

// Course completion: the patient's open therapy headers of the prescription number are closed.
// NothingOpen when no such header was open (nothing written).
enum class CourseResult { Closed, NothingOpen, Failed };
CourseResult CompleteCourse(TDMServer &dm, const QString &prNo, int patId);
// "本疗程记录已完成", "没有未结束的疗程" or "数据保存失败".
QString courseMessage(CourseResult r);

} // namespace VisitSave
