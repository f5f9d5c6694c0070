#include "DictText.h"

namespace DictText {

QString dropLeadingZeros(const QString &id)
{
    qsizetype i = 0;
    while (i < id.size() && id[i] == QLatin1Char('0'))
        ++i;
    return i ? id.mid(i) : id;
}

} // namespace DictText
