#pragma once
// The pharmacy's day: the day's prescriptions, their paid items, dispensing, the open decoction orders
// and the stock list. Dispensing moves the header's outState 0 -> 1 under a guard in the same
// transaction that lowers the stock of every paid item, re-read by prescription number and visit, so a
// prescription is dispensed once whatever the screen showed. Older rows may share a prescription number
// between two visits: every read and write here takes the visit (the decoction rows: the patient) too.
#include "core/FeeState.h"
#include "core/Texts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class TDMServer;

namespace PharmacyLogic {

inline const QString kMsgDispensed = QStringLiteral("处方已发药");
inline const QString &kMsgSaved = Texts::kSaved;
inline const QString &kMsgDispenseFailed = Texts::kSaveFailedPleaseRetry;
inline const QString kMsgUnpaid = QStringLiteral("处方未收费，不能发药");
inline const QString kMsgNoDecoction = QStringLiteral("未选择代煎处方");
inline const QString &kMsgDecoctionFailed = Texts::kSaveFailedRetry;
inline const QString kStateOpen = QStringLiteral("未发药");
inline const QString kStateDone = QStringLiteral("已发药");
inline const QString kDecoctionOpen = QStringLiteral("未完成");
inline const QString kDecoctionDone = QStringLiteral("已完成");

// One prescription (header of prType 1) of the day.
struct Prescription {
    QString name;
    QString tel;       // deciphered; empty when the stored value does not decipher
    QString decoction; // helpTisane
    bool dispensed = false; // outState 1
    QString prNo;
    FeeState feeState = FeeState::Unpaid;
    QString outpatNum;
};
// The state shown: kStateOpen / kStateDone.
QString statusText(const Prescription &p);
// Not dispensed first; nullopt when the read failed.
std::optional<QList<Prescription>> dayPrescriptions(TDMServer &dm, const QString &shopId, const QDate &day);

struct DecoctionOrder {
    QString patName;
    QString tel;    // deciphered, or as stored when it is no cipher text (older rows)
    QString type;
    bool done = false; // state 1
    QString date;
    QString prNo;
    QString patId;
    QString outpatNum; // the visit of its prescription
};
// The state shown: kDecoctionOpen / kDecoctionDone.
QString statusText(const DecoctionOrder &o);
// At most 30 open orders of the clinic.
std::optional<QList<DecoctionOrder>> openDecoctions(TDMServer &dm, const QString &shopId);

// One paid item of a prescription.
struct Item {
    QString itemId;
    QString name;
    QString dosage;
    QString unit;
    QString days;
    QString num; // itemNum as shown
    QString bigUnit;
    double qty = 0;
};
std::optional<QList<Item>> paidItems(TDMServer &dm, const QString &shopId, const QString &prNo,
                                     const QString &outpatNum);

enum class Dispense {
    Done,             // stock lowered, outState 1
    AlreadyDispensed, // outState was not 0 (another desk, or a second press)
    Unpaid,           // the header is not paid
    NoItems,          // no paid item: nothing happens, nothing is shown
    Failed            // the transaction failed and was rolled back
};
Dispense dispense(TDMServer &dm, const QString &shopId, const QString &prNo, const QString &outpatNum);
// The text shown for an outcome (empty for NoItems).
QString message(Dispense outcome);

enum class Decoction { Done, AlreadyDone, NoOrder, Failed };
// state 0 -> 1 of the order; the stock and the prescription stay as they are.
Decoction finishDecoction(TDMServer &dm, const QString &shopId, const QString &prNo, const QString &patId);

// One row of the stock list.
struct StockRow {
    QString name;
    QString price; // "0.00"
    QString stock; // "0.0"
    QString bigUnit;
    QString dosage;
    QString spec;
    QString id;
    QString aid;
    QString supplier;
    QString unit;
};
// The items in use (flag 1) of a class.
std::optional<QList<StockRow>> stockList(TDMServer &dm, const QString &shopId, int classId);

} // namespace PharmacyLogic
