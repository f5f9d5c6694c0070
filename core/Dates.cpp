#include "Dates.h"

#include "Clock.h"
#include "Rounding.h"

#include <QRegularExpression>

namespace Dates {

QDateTime ConverDate(const QString &dt)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})\s*[-/.]\s*(\d{1,2})\s*[-/.]\s*(\d{1,2})(?:(?:\s+|T)(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\.(\d{1,3}))?)?\s*$)"));
    const auto m = re.match(dt);
    if (!m.hasMatch())
        return QDateTime();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return QDateTime();
    QTime time(0, 0);
    if (m.capturedLength(4)) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     m.capturedLength(7) ? m.captured(7).leftJustified(3, QLatin1Char('0')).toInt() : 0);
        if (!time.isValid())
            return QDateTime();
    }
    return QDateTime(date, time);
}

QDateTime FormatDate(const QString &dt, bool *ok)
{
    const QDateTime v = ConverDate(dt);
    if (ok)
        *ok = v.isValid();
    return v;
}

QString CalaAge(double age, const QString &birthday)
{
    const QDate today = Clock::today();
    QDate recorded = ConverDate(birthday).date();
    if (!recorded.isValid())
        recorded = today;
    const int years = today.year() - recorded.year();
    const double whole = years + age;
    if (whole < 17) {
        const int months = years * 12 + (today.month() - recorded.month());
        return Rounding::format(age + months / 12.0, 1);
    }
    return Rounding::format(whole, 0);
}

const QStringList &monthNames()
{
    static const QStringList names = {
        QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("四月"),
        QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"), QStringLiteral("八月"),
        QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};
    return names;
}

int GetMonth(const QString &mn)
{
    const qsizetype i = monthNames().indexOf(mn);
    return i < 0 ? 12 : int(i) + 1;
}

QStringList GetSearchDate()
{
    QStringList out{QStringLiteral("今天"), QStringLiteral("本月"), QStringLiteral("上月")};
    out << monthNames().mid(0, Clock::today().month());
    out << QStringLiteral("今年") << QStringLiteral("去年");
    return out;
}

bool GetDateOfSearch(const QString &dt, const QString &mn, QString &dt1, QString &dt2, const QString &day)
{
    const QDate today = Clock::today();
    if (dt == QStringLiteral("今天") || dt == QStringLiteral("今日")) {
        dt1 = today.toString(QStringLiteral("yyyy-MM-dd"));
        dt2 = today.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
        return true;
    }
    int y = 0;
    if (dt == QStringLiteral("今年")) {
        y = today.year();
    } else if (dt == QStringLiteral("去年")) {
        y = today.year() - 1;
    } else {
        bool ok = false;
        y = dt.trimmed().toInt(&ok);
        if (!ok || y < 1) {
            dt1.clear();
            dt2.clear();
            return false;
        }
    }
    const int m = GetMonth(mn);
    const QString ys = QString::number(y);
    dt1 = ys + QLatin1Char('-') + QString::number(m) + QStringLiteral("-1");
    if (day == QLatin1String("1")) {
        dt2 = m == 12 ? QString::number(y + 1) + QStringLiteral("-1-1")
                      : ys + QLatin1Char('-') + QString::number(m + 1) + QStringLiteral("-1");
    } else {
        dt2 = ys + QLatin1Char('-') + QString::number(m) + QLatin1Char('-') + QString::number(QDate(y, m, 1).daysInMonth());
    }
    return true;
}

} // namespace Dates
