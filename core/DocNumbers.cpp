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

Stamps numberStamps(const QString &shopId)
{
    const QDateTime now = Clock::now();
    return [shopId, now](int step) { return NumberStamp(shopId, now.addSecs(step)); };
}

Stamps prNumberStamps(const QString &shopId, const QString &suffix)
{
    const QDateTime now = Clock::now();
    return [shopId, suffix, now](int step) { return PrNumberStamp(shopId, now.addSecs(10 * qint64(step)), suffix); };
}

QString firstFree(const Stamps &stamps, const TakenCheck &taken, int maxSteps)
{
    for (int step = 0; step <= maxSteps; ++step) {
        const QString number = stamps(step);
        if (!taken || !taken(number))
            return number;
    }
    return QString();
}

QString claim(const Stamps &stamps, const TakenCheck &taken, const Save &save, int maxSteps)
{
    for (int step = 0; step <= maxSteps; ++step) {
        const QString number = stamps(step);
        if (taken && taken(number))
            continue;
        if (save(number))
            return number;
        // Stored by another desk since the check: the next stamp; else the save itself failed.
        if (!taken || !taken(number))
            return QString();
    }
    return QString();
}

QString claimNumber(const QString &shopId, const TakenCheck &taken, const Save &save)
{
    return claim(numberStamps(shopId), taken, save);
}

QString GetOutpatNum(const QString &shopId, const TakenCheck &taken)
{
    return firstFree(numberStamps(shopId), taken);
}
QString GetPurchaseNum(const QString &shopId, const TakenCheck &taken)
{
    return firstFree(numberStamps(shopId), taken);
}
QString GetstockInNo(const QString &shopId, const TakenCheck &taken)
{
    return firstFree(numberStamps(shopId), taken);
}
QString GetStockCountNo(const QString &shopId, const TakenCheck &taken)
{
    return firstFree(numberStamps(shopId), taken);
}
QString GetFeeNum(const QString &shopId, const TakenCheck &taken)
{
    return firstFree(numberStamps(shopId), taken);
}
QString GetPrNum(const QString &shopId, const QString &ord, const TakenCheck &taken)
{
    return firstFree(prNumberStamps(shopId, ord), taken);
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
        // A failed read hands out nothing as free: the check inside the transaction decides.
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

VisitNumbers claimVisit(TDMServer &dm, const QString &shopId, const SaveVisit &save, int maxSteps)
{
    const Stamps visits = numberStamps(shopId);
    const Stamps prs = prNumberStamps(shopId);
    const TakenCheck visitTaken = visitNumberTaken(dm);
    const TakenCheck prTaken = prNumberTaken(dm);
    int v = 0, p = 0;
    while (v <= maxSteps && p <= maxSteps) {
        VisitNumbers n{visits(v), prs(p)};
        if (visitTaken(n.outpatNum)) {
            ++v;
            continue;
        }
        if (prTaken(n.prNo)) {
            ++p;
            continue;
        }
        if (save(n))
            return n;
        // Another desk stored one of them first: that one gives way; neither taken, the save failed.
        const bool lostVisit = visitTaken(n.outpatNum);
        const bool lostPr = prTaken(n.prNo);
        if (!lostVisit && !lostPr)
            break;
        v += lostVisit ? 1 : 0;
        p += lostPr ? 1 : 0;
    }
    return {};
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
