#include "DocNumbers.h"

#include "Clock.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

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

QString firstFree(const std::function<QString()> &stamp, const TakenCheck &taken, const Wait &wait, int maxWaits)
{
    QString number = stamp();
    if (!taken)
        return number;
    for (int i = 0; taken(number); ++i) {
        if (i >= maxWaits)
            return QString();
        if (wait)
            wait();
        else
            QThread::msleep(250);
        number = stamp();
    }
    return number;
}

QString claim(const std::function<QString()> &stamp, const TakenCheck &taken, const Save &save, const Wait &wait,
              int patienceMs)
{
    QElapsedTimer waited;
    waited.start();
    QString tried;
    for (;;) {
        const QString number = stamp();
        // A number tried once is taken by now (or its save failed for good): only a new stamp is tried.
        if (number != tried && !(taken && taken(number))) {
            if (save(number))
                return number;
            if (!taken || !taken(number))
                return QString();
            tried = number;
        }
        if (waited.elapsed() >= patienceMs)
            return QString();
        if (wait)
            wait();
        else // short polls at random, so desks waiting for the same second do not wake in step
            QThread::msleep(20 + QRandomGenerator::global()->bounded(60));
    }
}

namespace {
QString stampNow(const QString &shopId, const TakenCheck &taken, const Wait &wait)
{
    return firstFree([&] { return NumberStamp(shopId, Clock::now()); }, taken, wait);
}
} // namespace

QString claimNumber(const QString &shopId, const TakenCheck &taken, const Save &save, const Wait &wait, int patienceMs)
{
    return claim([&] { return NumberStamp(shopId, Clock::now()); }, taken, save, wait, patienceMs);
}

QString GetOutpatNum(const QString &shopId, const TakenCheck &taken, const Wait &wait)
{
    return stampNow(shopId, taken, wait);
}
QString GetPurchaseNum(const QString &shopId, const TakenCheck &taken, const Wait &wait)
{
    return stampNow(shopId, taken, wait);
}
QString GetstockInNo(const QString &shopId, const TakenCheck &taken, const Wait &wait)
{
    return stampNow(shopId, taken, wait);
}
QString GetStockCountNo(const QString &shopId, const TakenCheck &taken, const Wait &wait)
{
    return stampNow(shopId, taken, wait);
}
QString GetFeeNum(const QString &shopId, const TakenCheck &taken, const Wait &wait)
{
    return stampNow(shopId, taken, wait);
}
QString GetPrNum(const QString &shopId, const QString &ord, const TakenCheck &taken, const Wait &wait)
{
    return firstFree([&] { return PrNumberStamp(shopId, Clock::now(), ord); }, taken, wait);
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
