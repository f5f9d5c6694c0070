#include "DocNumbers.h"

#include "Clock.h"
#include "UDMServer.h"

QString FmtId(const QString &id)
{
    return id.size() >= 5 ? id : QString(5 - id.size(), QLatin1Char('0')) + id;
}

namespace DocNumbers {

QString NumberStamp(const QString &shopId, const QDateTime &at)
{
    return at.toString(QStringLiteral("yyMMdd_")) + FmtId(shopId) + at.toString(QStringLiteral("HHmmss"));
}

QString PrNumberStamp(const QString &shopId, const QDateTime &at, const QString &suffix)
{
    return at.toString(QStringLiteral("yyMMdd_")) + FmtId(shopId) + at.toString(QStringLiteral("HHmmss")).left(5) + suffix;
}

QString Sequenced(const QString &stamp, int k)
{
    return k == 0 ? stamp : stamp + QLatin1Char('-') + QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'));
}

Stamps numberStamps(const QString &shopId)
{
    const QString stamp = NumberStamp(shopId, Clock::now());
    return [stamp](int k) { return Sequenced(stamp, k); };
}

Stamps prNumberStamps(const QString &shopId)
{
    const QString stamp = PrNumberStamp(shopId, Clock::now());
    return [stamp](int k) { return Sequenced(stamp, k); };
}

namespace {
// A number from `from` on that the check finds free, in few checks: the taken ones lie mostly together at
// the start of the sequence, so the search doubles its step until it meets a free number, then halves the
// gap between the last taken and that free one. It returns `from` when free, else a free number right
// after a taken one, not always the first free one: a gap left by a deleted document that the steps
// jump over may stay unused.
// max + 1 when none was found free.
int freeFrom(const Stamps &stamps, const TakenCheck &taken, int from, int max)
{
    const auto isTaken = [&](int k) { return taken && taken(stamps(k)); };
    if (from > max || !isTaken(from))
        return from;
    int low = from; // taken
    int high = max + 1; // free, or past the end
    for (int step = 1; low + step <= max; step *= 2) {
        if (!isTaken(low + step)) {
            high = low + step;
            break;
        }
        low += step;
    }
    while (high - low > 1) {
        const int mid = low + (high - low) / 2;
        if (isTaken(mid))
            low = mid;
        else
            high = mid;
    }
    return high;
}
} // namespace

Claimed claim(const Stamps &stamps, const TakenCheck &taken, const Save &save, int maxSequence)
{
    int from = 0;
    while (true) {
        const int k = freeFrom(stamps, taken, from, maxSequence);
        if (k > maxSequence)
            return {QString(), true};
        const QString number = stamps(k);
        if (save(number))
            return {number, false};
        // Stored by another desk since the check: a later number; else the save itself failed.
        if (!taken || !taken(number))
            return {};
        from = k + 1;
    }
}

Claimed claimNumber(const QString &shopId, const TakenCheck &taken, const Save &save)
{
    return claim(numberStamps(shopId), taken, save);
}

namespace {
// Visit numbers live in registrations and in the items of documents without one (top-ups, refunds).
const QString kVisitTaken = QStringLiteral(
    "SELECT 1 FROM his_reg WHERE outpatNum = ? UNION ALL SELECT 1 FROM his_item WHERE outpatNum = ? LIMIT 1");
// A prescription number with any suffix: the range from the number up to the number + "~" (index-friendly).
const QString kPrTaken = QStringLiteral(
    "SELECT 1 FROM his_reg WHERE PrNo >= ? AND PrNo < ? UNION ALL "
    "SELECT 1 FROM his_item_lst WHERE prNo >= ? AND prNo < ? UNION ALL "
    "SELECT 1 FROM his_item WHERE prNo >= ? AND prNo < ? UNION ALL "
    "SELECT 1 FROM his_fee WHERE prNo >= ? AND prNo < ? UNION ALL "
    "SELECT 1 FROM ope_package_pat WHERE prNo >= ? AND prNo < ? LIMIT 1");

QVariantList prRange(const QString &base)
{
    const QString end = base + QLatin1Char('~');
    return {base, end, base, end, base, end, base, end, base, end};
}

TakenCheck takenBy(TDMServer &dm, const QString &sql, const std::function<QVariantList(const QString &)> &values)
{
    return [&dm, sql, values](const QString &number) {
        const auto r = dm.GetDBSqlLite_Self(sql, values(number));
        // A failed read takes the number as free: the check inside the transaction that stores it decides.
        return r && !r->isEmpty();
    };
}
} // namespace

TakenCheck visitNumberTaken(TDMServer &dm)
{
    return takenBy(dm, kVisitTaken, [](const QString &n) { return QVariantList{n, n}; });
}

TakenCheck prNumberTaken(TDMServer &dm)
{
    return takenBy(dm, kPrTaken, prRange);
}

SqlStatement visitNumberFree(const QString &number)
{
    return SqlStatement{kVisitTaken, {number, number}, SqlStatement::NoRow};
}

SqlStatement prNumberFree(const QString &base)
{
    return SqlStatement{kPrTaken, prRange(base), SqlStatement::NoRow};
}

QList<SqlStatement> numbersFree(const VisitNumbers &numbers)
{
    return {visitNumberFree(numbers.outpatNum), prNumberFree(numbers.prNo)};
}

VisitNumbers claimVisit(TDMServer &dm, const QString &shopId, const SaveVisit &save, int maxSequence)
{
    const Stamps visits = numberStamps(shopId);
    const Stamps prs = prNumberStamps(shopId);
    const TakenCheck visitTaken = visitNumberTaken(dm);
    const TakenCheck prTaken = prNumberTaken(dm);
    int vFrom = 0, pFrom = 0;
    while (true) {
        const int v = freeFrom(visits, visitTaken, vFrom, maxSequence);
        const int p = freeFrom(prs, prTaken, pFrom, maxSequence);
        if (v > maxSequence || p > maxSequence) {
            VisitNumbers none;
            none.usedUp = true;
            return none;
        }
        const VisitNumbers n{visits(v), prs(p)};
        if (save(n))
            return n;
        // Another desk stored one of them first: that one gives way; neither taken, the save failed.
        const bool lostVisit = visitTaken(n.outpatNum);
        const bool lostPr = prTaken(n.prNo);
        if (!lostVisit && !lostPr)
            return {};
        vFrom = lostVisit ? v + 1 : v;
        pFrom = lostPr ? p + 1 : p;
    }
}

QString VisitOrdinal(int n)
{
    static const char16_t *const labels[] = {u"初诊", u"二诊", u"三诊", u"四诊", u"五诊", u"六诊", u"七诊",
                                             u"八诊", u"九诊", u"十诊", u"十一诊", u"十二诊", u"十三诊",
                                             u"十四诊", u"十五诊", u"十六诊", u"十七诊", u"十八诊",
                                             u"十九诊", u"二十诊"};
    if (n < 1 || n > 20)
        return QString();
    return QString::fromUtf16(labels[n - 1]);
}

QString GetClinicTimes(int c)
{
    return VisitOrdinal(c);
}

} // namespace DocNumbers
