#include "Figures.h"

#include "Money.h"

#include <QRegularExpression>

namespace Figures {

// Full-width digits, point and signs as an input method in full-width mode types them; the minus sign.
QString ascii(const QString &text)
{
    QString out = text.trimmed();
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(u'0' + (u - 0xFF10));
        else if (u == 0xFF0E)
            c = QLatin1Char('.');
        else if (u == 0xFF0D || u == 0x2212)
            c = QLatin1Char('-');
        else if (u == 0xFF0B)
            c = QLatin1Char('+');
    }
    return out;
}

Figure read(const QString &text, const Bounds &b)
{
    static const QRegularExpression re(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QString t = ascii(text);
    const auto m = re.match(t);
    QString whole = m.captured(2);
    QString places = m.captured(3);
    if (!m.hasMatch() || (whole.isEmpty() && places.isEmpty()))
        return {Fault::NotNumber, 0};
    while (places.endsWith(QLatin1Char('0')))
        places.chop(1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    const bool negative = m.captured(1) == QLatin1String("-");
    // Twelve digits before the point is beyond every bound here, and still exact as a double.
    if (whole.size() > 12)
        return {negative ? Fault::TooSmall : Fault::TooLarge, 0};
    const double value = (negative ? -1 : 1) * (whole + QLatin1Char('.') + places + QLatin1Char('0')).toDouble();
    if (value > b.max || (value == b.max && !b.maxAllowed))
        return {Fault::TooLarge, value};
    if (value < b.min || (value == b.min && !b.minAllowed))
        return {Fault::TooSmall, value};
    if (places.size() > b.decimals)
        return {b.decimals == 0 ? Fault::NotWhole : Fault::TooPrecise, value};
    return {Fault::None, value == 0 ? 0.0 : value};
}

Figure count(const QString &text, bool zeroAllowed)
{
    return read(text, {0, zeroAllowed, kQuantityLimit, false, 0});
}

Figure quantity(const QString &text, bool zeroAllowed)
{
    return read(text, {0, zeroAllowed, kQuantityLimit, false, 2});
}

Figure money(const QString &text, bool zeroAllowed)
{
    return read(text, {0, zeroAllowed, Money::kMaxAmount, true, 2});
}

Figure unitPrice(const QString &text)
{
    return read(text, {0, true, Money::kMaxAmount, true, 4});
}

Figure percent(const QString &text)
{
    return read(text, {0, true, 100, true, 2});
}

QString problem(const Figure &f, const Messages &m)
{
    switch (f.fault) {
    case Fault::None:
        return {};
    case Fault::NotNumber:
        return m.notNumber;
    case Fault::TooLarge:
        return m.tooLarge;
    case Fault::TooSmall:
        return m.tooSmall;
    case Fault::NotWhole:
        return m.notWhole.isEmpty() ? m.notNumber : m.notWhole;
    case Fault::TooPrecise:
        return m.tooPrecise.isEmpty() ? m.notNumber : m.tooPrecise;
    }
    return m.notNumber;
}

}
