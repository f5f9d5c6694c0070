#pragma once
// Money as typed and shown. The upper bound of every money entry: no clinic bill comes near ten
// million, and anything above it is refused where it is typed, before it takes part in any sum (cents
// of larger values overflow). The text of an amount on screen.
#include <QString>
#include <cmath>

#include "core/Rounding.h"

namespace Money {

inline constexpr double kMaxAmount = 10000000.0;
inline const QString kMsgTooLarge = QStringLiteral("金额不能超过10000000");

// Within the bound (either sign); NaN and infinities are not.
inline bool withinLimit(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kMaxAmount;
}

// A typed text that reads as a number beyond the bound (an infinity included); texts that are no
// number are left to the caller's own number check.
inline bool tooLarge(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return false;
    return !std::isnan(v) && !withinLimit(v);
}

// An amount as every grid and box shows it: whole amounts without decimals, others with their two
// places (half away from zero), so what is shown is what is stored, to the cent.
inline QString text(double amount)
{
    QString s = Rounding::format(amount, 2);
    if (s.endsWith(QLatin1String(".00")))
        s.chop(3);
    return s;
}

} // namespace Money
