#include "Dates.h"

#include "Clock.h"
#include "Rounding.h"

#include <QRegularExpression>
#include <cmath>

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

QDate DateOf(const QString &dt)
{
    // "yyyy-MM-dd", optionally followed by a blank and anything ConverDate accepts as a time.
    const QChar *c = dt.constData();
    auto digits = [c](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
            const char16_t u = c[i].unicode();
            if (u < '0' || u > '9')
                return -1;
            v = v * 10 + (u - '0');
        }
        return v;
    };
    if ((dt.size() == 10 || dt.size() == 19) && c[4] == QLatin1Char('-') && c[7] == QLatin1Char('-')
        && (dt.size() == 10 || (c[10] == QLatin1Char(' ') && c[13] == QLatin1Char(':') && c[16] == QLatin1Char(':')
                                && digits(11, 2) >= 0 && digits(11, 2) < 24 && digits(14, 2) >= 0
                                && digits(14, 2) < 60 && digits(17, 2) >= 0 && digits(17, 2) < 60))) {
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y >= 0 && m >= 0 && d >= 0)
            return QDate(y, m, d);
    }
    return ConverDate(dt).date();
}

QString CalaAge(double age, const QString &birthday)
{
    return CalaAge(age, DateOf(birthday), Clock::today());
}

QString CalaAge(double age, const QDate &recordedDay, const QDate &today)
{
    QDate recorded = recordedDay;
    if (!recorded.isValid())
        recorded = today;
    const int years = today.year() - recorded.year();
    const double whole = years + age;
    if (whole < 17) {
        const int months = years * 12 + (today.month() - recorded.month());
        return Rounding::format(age + months / 12.0, 1);
    }
    // Whole years (the usual case) need no rounding.
    if (whole == std::floor(whole) && whole < 1e9)
        return QString::number(qint64(whole));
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
