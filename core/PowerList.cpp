#include "PowerList.h"

#include "DelimitedList.h"

#include <QStringList>

namespace PowerList {

QList<Entry> parse(const QString &power)
{
    QList<Entry> out;
    for (const QString &entry : DelimitedList::split(power)) {
        if (entry.isEmpty())
            continue;
        out << Entry{entry.size() >= 2 ? entry.left(entry.size() - 2) : QString(), entry.back()};
    }
    return out;
}

bool allows(const QString &power, const QString &caption)
{
    if (caption.isEmpty())
        return false;
    for (const Entry &e : parse(power))
        if (e.caption == caption && e.flag == QLatin1Char('1'))
            return true;
    return false;
}

QString format(const QList<QPair<QString, bool>> &rights)
{
    QStringList parts;
    for (const auto &r : rights)
        parts << r.first + (r.second ? QStringLiteral(":1") : QStringLiteral(":0"));
    return parts.join(QLatin1Char(','));
}

} // namespace PowerList
