#pragma once
// Document numbers made from the clock and the clinic id, the five-digit id form and visit ordinals.
// Date and time of a number come from one reading of Clock::now(), so a number made at midnight
// never mixes two days.
#include <QDateTime>
#include <QString>
#include <QList>
#include <functional>

struct SqlStatement;
class TDMServer;

// The id text left-padded with "0" to at least five characters; longer texts unchanged.
QString FmtId(const QString &id);

namespace DocNumbers {

// "yymmdd_" + FmtId(shopId) + "hhmmss": 240315_00012143025.
QString NumberStamp(const QString &shopId, const QDateTime &at);
// "yymmdd_" + FmtId(shopId) + the first five digits of "hhmmss" + suffix: 240315_0001214302.
QString PrNumberStamp(const QString &shopId, const QDateTime &at, const QString &suffix = QString());

// Whether a number is already in use; an empty check takes every number as free.
using TakenCheck = std::function<bool(const QString &number)>;

// The stamps of one reading of the clock: step 0 is the stamp of now, step k the k-th stamp after it
// (a second on for NumberStamp, ten seconds on for PrNumberStamp).
using Stamps = std::function<QString(int step)>;
Stamps numberStamps(const QString &shopId);
Stamps prNumberStamps(const QString &shopId, const QString &suffix = QString());

// How far a number may run ahead of the clock before a desk gives up (never reached but by a fault).
inline constexpr int kMaxSteps = 600;

// The first stamp that the check does not find taken, without waiting: a taken stamp gives way to the
// next one, so a number may run a little ahead of the clock. Empty when maxSteps stamps are all taken.
QString firstFree(const Stamps &stamps, const TakenCheck &taken, int maxSteps = kMaxSteps);

// Stores a document under the first free stamp: save(number) runs the one transaction that stores it
// and refuses a number taken meanwhile. A number that another desk stored first, between the check and
// the save, gives way to the next stamp; nobody waits. A save that fails while its number is still free
// is a real failure and ends at once. The number stored, or empty.
using Save = std::function<bool(const QString &number)>;
QString claim(const Stamps &stamps, const TakenCheck &taken, const Save &save, int maxSteps = kMaxSteps);
// claim over the stamps of GetstockInNo / GetPurchaseNum / GetOutpatNum (NumberStamp).
QString claimNumber(const QString &shopId, const TakenCheck &taken, const Save &save);

// The main window's number helpers: the stamp of now, or the first free one after it.
QString GetOutpatNum(const QString &shopId, const TakenCheck &taken = {});
QString GetPurchaseNum(const QString &shopId, const TakenCheck &taken = {});
QString GetstockInNo(const QString &shopId, const TakenCheck &taken = {});
QString GetStockCountNo(const QString &shopId, const TakenCheck &taken = {});
QString GetFeeNum(const QString &shopId, const TakenCheck &taken = {});
// The suffix ord is appended as given (every caller passes ""; the editors add 1 to 4 when saving).
QString GetPrNum(const QString &shopId, const QString &ord = QString(), const TakenCheck &taken = {});

// ---- the clinic's visit and prescription numbers ----
// A visit number (NumberStamp) is taken while a registration or an item holds it; a prescription
// number (PrNumberStamp without its suffix) while a registration, a prescription, an item, a payment or
// a package holds it, with or without a suffix. Top-ups, package purchases, registrations, refund rows
// and the consultation's new visits all take both from here, so no two patients share one.
TakenCheck visitNumberTaken(TDMServer &dm);
TakenCheck prNumberTaken(TDMServer &dm);
// The same checks as queries inside the transaction that stores the numbers (guard NoRow): they go
// first in its list, before the document's own rows.
SqlStatement visitNumberFree(const QString &number);
SqlStatement prNumberFree(const QString &base);

struct VisitNumbers {
    QString outpatNum;
    QString prNo; // without a suffix
};
// Stores a document under a free visit number and a free prescription number of now or after: save
// runs the one transaction, starting with visitNumberFree and prNumberFree of the numbers it gets. A
// number that another desk stored first gives way to the next free one. Empty numbers when not stored.
using SaveVisit = std::function<bool(const VisitNumbers &numbers)>;
VisitNumbers claimVisit(TDMServer &dm, const QString &shopId, const SaveVisit &save, int maxSteps = kMaxSteps);
// The two checks for numbers, to put first in a list.
QList<SqlStatement> numbersFree(const VisitNumbers &numbers);

// "初诊" for 1, "二诊" ... "二十诊" for 2 to 20, "" for any other count.
QString VisitOrdinal(int n);
// The label of a visit from its position in the episode (visits so far plus one).
QString GetClinicTimes(int c);

} // namespace DocNumbers
