#pragma once
// Figures typed by the user: quantities, stock, money and percentages, read one way for every field.
// No figure a double cannot hold exactly, no NaN, no sign where a count is meant and no cent that is
// not shown reaches a stock movement or a sum of money.
#include <QString>

namespace Figures {

// Quantities and stock stay below ten million: every sum of them stays exact in a double.
inline constexpr double kQuantityLimit = 10000000.0;

enum class Fault { None, NotNumber, TooLarge, TooSmall, NotWhole, TooPrecise };

struct Figure {
    Fault fault = Fault::NotNumber;
    double value = 0;
    bool ok() const { return fault == Fault::None; }
};

struct Bounds {
    double min = 0;
    bool minAllowed = true;  // whether min itself is allowed
    double max = kQuantityLimit;
    bool maxAllowed = false;
    int decimals = 0;  // places allowed after the point
};

// The text as a number within the bounds: blanks around it, a sign, digits (full-width ones too) and
// at most one point; no exponent, no "nan" or "inf", no group separators. Zeros at the end of the
// places do not count as places.
Figure read(const QString &text, const Bounds &bounds);
// The text as read: trimmed, full-width digits, point and signs in ASCII (stored where the text is kept).
QString ascii(const QString &text);

// Whole units (stock-in, wastage), below the limit; zero only where allowed.
Figure count(const QString &text, bool zeroAllowed);
// Up to two places (a plan's quantity, a new item's stock), below the limit; never negative.
Figure quantity(const QString &text, bool zeroAllowed);
// An amount of money in cents, never negative, not above Money::kMaxAmount.
Figure money(const QString &text, bool zeroAllowed);
// A cost per unit (a gram of a herb costs a fraction of a cent): up to four places, never negative,
// not above Money::kMaxAmount.
Figure unitPrice(const QString &text);
// A percentage: 0 to 100, up to two places.
Figure percent(const QString &text);

// A field's own words for each fault; an empty one falls back: a fraction where a whole number is meant
// to notNumber, too many places to the field kind's own message.
struct Messages {
    QString notNumber;
    QString tooSmall;
    QString tooLarge;
    QString tooPrecise;
    QString notWhole;
};
// The message of the figure's fault, empty when it has none.
QString problem(const Figure &figure, const Messages &messages);

inline const QString kMsgQuantityTooLarge = QStringLiteral("数量过大");
inline const QString kMsgQuantityPlaces = QStringLiteral("数量最多两位小数");
inline const QString kMsgPercentRange = QStringLiteral("提成比例应在0到100之间");
inline const QString kMsgPercentPlaces = QStringLiteral("提成比例最多两位小数");
inline const QString kMsgCents = QStringLiteral("金额最多两位小数");
inline const QString kMsgPricePlaces = QStringLiteral("单价最多四位小数");
inline const QString kMsgPriceNegative = QStringLiteral("单价不能为负数");

}
