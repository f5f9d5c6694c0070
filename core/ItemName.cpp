#include "core/ItemName.h"

namespace ItemName {

QString normalised(const QString &name)
{
    QString s = name;
    const qsizetype i = s.indexOf(QChar(0xFF08)); // （
    if (i >= 0)
        s[i] = QLatin1Char('(');
    return s;
}

int strLen(const QString &name)
{
    const QString t = name.trimmed();
    const qsizetype i = t.indexOf(QLatin1Char('('));
    return int(i >= 0 ? i : t.size());
}

} // namespace ItemName
