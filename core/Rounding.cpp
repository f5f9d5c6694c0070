#include "Rounding.h"

#include <QLocale>
#include <cmath>

namespace Rounding {

QString format(double value, int decimals)
{
    decimals = qBound(0, decimals, 15);
    if (!std::isfinite(value))
        return QString::number(0.0, 'f', decimals);
    const bool negative = value < 0;
    // Shortest text that reads back as the same double, in fixed notation.
    QString s = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? s : s.left(dot);
    QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    bool up = false;
    if (frac.size() > decimals) {
        up = frac.at(decimals) >= QLatin1Char('5');
        frac.truncate(decimals);
    }
    frac = frac.leftJustified(decimals, QLatin1Char('0'));
    QString digits = intPart + frac;
    if (up) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    QString out = decimals ? digits.left(digits.size() - decimals) + QLatin1Char('.') + digits.right(decimals) : digits;
    bool zero = true;
    for (QChar c : digits)
        if (c != QLatin1Char('0')) {
            zero = false;
            break;
        }
    if (negative && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

double round(double value, int decimals)
{
    return format(value, decimals).toDouble();
}

QString formatFloat(const QString &pattern, double value)
{
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(pattern.size() - dot - 1);
    return format(value, decimals);
}

} // namespace Rounding
