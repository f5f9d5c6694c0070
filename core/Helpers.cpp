#include "Helpers.h"

bool ChkChr(const QString &txt)
{
    static const QString refused = QStringLiteral("`~@#$%^&_-+=;\",?|[]{}<>'“”、？。，《》【】｛｝");
    for (QChar c : txt)
        if (refused.contains(c))
            return true;
    return false;
}
