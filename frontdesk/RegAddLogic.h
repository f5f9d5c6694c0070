#pragma once
// The registration rules of the front desk over the clinic file: the checks of a customer's data, the
// visit kind by role, episodes and their ordinals, and the three save paths (a new customer with its
// first registration, a registration of a known customer, an edit of a customer's data).
// Visit numbers are unique; a bad cipher field shows empty; an edit stores the age as of the stored day, so
// edits never add years; a new customer is one transaction with its registration, its telephone digits only.
#include "core/DocNumbers.h"
#include "core/RegCodes.h"
#include "core/Texts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class TDMServer;
class FieldCipher;

namespace RegAdd {

inline const QString kMsgNameChr = QStringLiteral("姓名中有符号");
inline const QString kMsgName = QStringLiteral("姓名不正确");
inline const QString kMsgTelLen = QStringLiteral("电话号码为7位、8位或11位");
inline const QString kMsgTelChr = QStringLiteral("电话中有符号");
inline const QString kMsgTelDigits = QStringLiteral("电话号码只能填写数字");
inline const QString kMsgAgeChr = QStringLiteral("年龄中有符号");
inline const QString kMsgAgeNumber = QStringLiteral("年龄只能填写数字");
inline const QString kMsgAgeMax = QStringLiteral("年龄不能大于100岁");
inline const QString kMsgAgeMin = QStringLiteral("年龄小于1岁");
inline const QString kMsgAddressChr = QStringLiteral("地址中有符号");
inline const QString kMsgAddressLen = QStringLiteral("地址不能超过60个字");
inline const QString kMsgAddressGbk = QStringLiteral("地址中有无法保存的字");
inline const QString kMsgToday = QStringLiteral("今日已登记");
inline const QString kMsgNoFirst = QStringLiteral("无初诊病历，选择初诊");
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgFailed = Texts::kSaveFailed;

// What the dialog's edits hold.
struct PatientInput {
    QString name;
    bool female = false;
    QString age;
    QString tel;
    QString address;
};

// A customer's data as stored: trimmed name and telephone, whole-year age, the telephone's last four
// digits, telephone and address enciphered.
struct PatientData {
    QString name;
    QString gender;
    double shownAge = 0; // the age as typed
    int age = 0;         // rounded to whole years (2.5 is 3)
    QString tel;
    int tel1 = 0;
    QString telCipher;
    QString addressCipher;
};

// The first failing check's message, empty when the data may be stored (then *out holds it).
QString checkPatient(const PatientInput &in, const FieldCipher &cipher, PatientData *out);

// The visit kind the signed-in role decides: a doctor registers a consultation, a therapist a therapy;
// nullopt for every other role, whose visit is of the kind the dialog shows (its opener presets it).
std::optional<VisitKind> roleKind(const QString &role);
// The kind a registration stores: the role's, else the one shown.
VisitKind visitKind(const QString &role, bool therapyShown);
// The label of a new customer's first registration: "初诊" for a doctor, else empty.
QString firstLabel(const QString &role);
// Who serves the visit: the doctor or therapist who registers it, the staff member the front desk chose
// (0 none), nobody for the roles that see no choice.
int servingStaff(const QString &role, int chosenStaff, int userId);

// The age to store for an age shown today on a customer recorded on `recorded` (the inverse of the shown
// age's rule: whole years for adults, months for children), so that an edit never adds years.
int ageAsOf(double shownAge, const QDate &recorded, const QDate &today);

// The signed-in clinic and user.
struct Who {
    QString shopId;
    QString userId;
};

struct Result {
    bool ok = false;
    QString message;    // shown to the user when not empty
    QString outpatNum;  // the registration's numbers when one was stored
    QString outpatNumP;
    QString prNo;
    QString label;
};

// A new customer and the registration that opens its first episode, in one transaction. Refused with
// "今日已登记" when the clinic's customer of this name and telephone (the same person entered again) has a
// registration of the kind today.
Result addCustomer(TDMServer &dm, const Who &who, const PatientData &p, VisitKind kind, const QString &label,
                   int staff);

// A registration of a known customer: a first visit opens an episode, a return visit joins the episode
// of the latest registration of this kind; either is refused with "今日已登记" when the customer has a
// registration of this kind today (a purchase's own registration, without an episode, is no visit).
// appId and rcId, when set, close the appointment or the due return visit in the same transaction.
struct KnownVisit {
    int patId = 0;
    VisitKind kind = VisitKind::Consultation;
    int staff = 0;
    bool returnVisit = false;
    QString appId;
    QString rcId;
};
Result registerKnown(TDMServer &dm, const Who &who, const KnownVisit &v);

// The episode a return visit of this kind joins: the episode key of the customer's latest registration of
// the kind; empty when there is none (a return visit is refused, a first visit is the choice); nullopt
// when the read failed.
std::optional<QString> latestEpisode(TDMServer &dm, const QString &shopId, int patId, VisitKind kind);

// Who may serve a visit of the kind: the clinic's 中医师 for a consultation, its 理疗师 for a therapy,
// by name and staff id in staff order; nullopt when the read failed.
struct Staff {
    QString name;
    int id = 0;
};
std::optional<QList<Staff>> servingStaffOf(TDMServer &dm, const QString &shopId, VisitKind kind);

// Stores the edited data of a customer (age as of the customer's record day).
Result updateCustomer(TDMServer &dm, const Who &who, int patId, const PatientData &p);

}
