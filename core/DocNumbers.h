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

// The numbers of one reading of the clock: number 0 is the stamp of now, number k (1 to kMaxSequence) the
// stamp followed by "-" and k in four digits: 240315_00012143025-0001. A burst of documents at one moment
// shares the stamp and counts on in its sequence, so every number keeps the day and time it was made and
// never runs ahead of the clock. "-" sorts before the digits: a burst's visit number sorts right after its
// stamp, but a burst's prescription number, whose page suffix follows the sequence (…23595-00011), sorts
// before the plain one of its stamp (…235951); both sort before the next stamp's numbers. The date, the
// clinic and a prescription number's page suffix stay where they always were.
using Stamps = std::function<QString(int k)>;
Stamps numberStamps(const QString &shopId);
Stamps prNumberStamps(const QString &shopId);
QString Sequenced(const QString &stamp, int k);

// How many documents one stamp can number after its own: a clinic never makes that many in a second.
inline constexpr int kMaxSequence = 9999;

// What the user is told when every number of the moment is taken.
inline const QString kMsgNumbersUsedUp =
    QStringLiteral("单据编号已用尽：同一时刻开出的单据已达上限（每个时刻最多 10000 张），请稍候再保存");

// Stores a document under a free number of the stamp: save(number) runs the one transaction that stores
// it and refuses a number taken meanwhile. A number that another desk stored first, between the check
// and the save, gives way to a later one of the sequence; nobody waits. A save that fails while its
// number is still free is a real failure and ends at once. A free number is found in a few checks
// (doubling, then halving), not one by one, so a burst stays quick; it is not always the first free one.
struct Claimed {
    QString number;      // empty when not stored
    bool usedUp = false; // not stored because every number of the stamp is taken
};
using Save = std::function<bool(const QString &number)>;
Claimed claim(const Stamps &stamps, const TakenCheck &taken, const Save &save, int maxSequence = kMaxSequence);
// claim over the visit, purchase and stock-in numbers of now (NumberStamp).
Claimed claimNumber(const QString &shopId, const TakenCheck &taken, const Save &save);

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
    bool usedUp = false; // empty numbers because every number of the moment is taken
};
// Stores a document under a free visit number and a free prescription number of now: save
// runs the one transaction, starting with visitNumberFree and prNumberFree of the numbers it gets. A
// number that another desk stored first gives way to the next free one. Empty numbers when not stored.
using SaveVisit = std::function<bool(const VisitNumbers &numbers)>;
VisitNumbers claimVisit(TDMServer &dm, const QString &shopId, const SaveVisit &save,
                        int maxSequence = kMaxSequence);
// The two checks for numbers, to put first in a list.
QList<SqlStatement> numbersFree(const VisitNumbers &numbers);

// "初诊" for 1, "二诊" ... "二十诊" for 2 to 20, "" for any other count.
QString VisitOrdinal(int n);
// The label of a visit from its position in the episode (visits so far plus one).
QString GetClinicTimes(int c);

} // namespace DocNumbers
