#pragma once
// Document numbers made from the clock and the clinic id, the five-digit id form and visit ordinals.
// Date and time of a number come from one reading of Clock::now(), so a number made at midnight
// never mixes two days.
#include <QDateTime>
#include <QString>
#include <functional>

// The id text left-padded with "0" to at least five characters; longer texts unchanged.
QString FmtId(const QString &id);

namespace DocNumbers {

// "yymmdd_" + FmtId(shopId) + "hhmmss": 240315_00012143025.
QString NumberStamp(const QString &shopId, const QDateTime &at);
// "yymmdd_" + FmtId(shopId) + the first five digits of "hhmmss" + suffix: 240315_0001214302.
QString PrNumberStamp(const QString &shopId, const QDateTime &at, const QString &suffix = QString());

// Whether a number is already in use (the registration's unique outpatient number); wired by the data
// layer. An empty check takes every number as free.
using TakenCheck = std::function<bool(const QString &number)>;
// Waits before the clock is read again; the default sleeps a quarter of a second.
using Wait = std::function<void()>;

// The first stamp that the check does not find taken: a taken number waits for the next stamp.
// Empty when the stamp stays taken for maxWaits waits.
QString firstFree(const std::function<QString()> &stamp, const TakenCheck &taken, const Wait &wait = {},
                  int maxWaits = 80);

// Stores a document under the first free stamp: save(number) runs the one transaction that stores it.
// A number that another desk stored first, between the check and the save, waits for the next stamp,
// as a number found taken does; waiting goes on for up to patienceMs (a minute, as long as a person
// would wait at a desk), so contention alone never makes a save fail. A save that fails while its
// number is still free is a real failure and ends at once. The number stored, or empty.
using Save = std::function<bool(const QString &number)>;
inline constexpr int kPatienceMs = 60000;
QString claim(const std::function<QString()> &stamp, const TakenCheck &taken, const Save &save, const Wait &wait = {},
              int patienceMs = kPatienceMs);
// claim over the stamp of GetstockInNo / GetPurchaseNum / GetOutpatNum (all NumberStamp of now).
QString claimNumber(const QString &shopId, const TakenCheck &taken, const Save &save, const Wait &wait = {},
                    int patienceMs = kPatienceMs);

// The main window's number helpers, reading the clock now.
QString GetOutpatNum(const QString &shopId, const TakenCheck &taken = {}, const Wait &wait = {});
QString GetPurchaseNum(const QString &shopId, const TakenCheck &taken = {}, const Wait &wait = {});
QString GetstockInNo(const QString &shopId, const TakenCheck &taken = {}, const Wait &wait = {});
QString GetStockCountNo(const QString &shopId, const TakenCheck &taken = {}, const Wait &wait = {});
QString GetFeeNum(const QString &shopId, const TakenCheck &taken = {}, const Wait &wait = {});
// The suffix ord is appended as given (every caller passes ""; the editors add 1 to 4 when saving).
QString GetPrNum(const QString &shopId, const QString &ord = QString(), const TakenCheck &taken = {},
                 const Wait &wait = {});

// "初诊" for 1, "二诊" ... "二十诊" for 2 to 20, "" for any other count.
QString VisitOrdinal(int n);
// The label of a visit from its position in the episode (visits so far plus one).
QString GetClinicTimes(int c);

} // namespace DocNumbers
