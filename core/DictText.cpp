#include "DictText.h"

#include <algorithm>

namespace DictText {

QString dropLeadingZeros(const QString &id)
{
    qsizetype i = 0;
    while (i < id.size() && id[i] == QLatin1Char('0'))
        ++i;
    return i ? id.mid(i) : id;
}

quint32 bigram(QChar a, QChar b)
{
    return (quint32(a.unicode()) << 16) | b.unicode();
}

void charKeys(std::initializer_list<const QString *> texts, std::vector<char16_t> &uni, std::vector<quint32> &bi)
{
    uni.clear();
    bi.clear();
    for (const QString *f : texts) {
        for (qsizetype k = 0; k < f->size(); ++k) {
            uni.push_back(f->at(k).unicode());
            if (k + 1 < f->size())
                bi.push_back(bigram(f->at(k), f->at(k + 1)));
        }
    }
    std::sort(uni.begin(), uni.end());
    uni.erase(std::unique(uni.begin(), uni.end()), uni.end());
    std::sort(bi.begin(), bi.end());
    bi.erase(std::unique(bi.begin(), bi.end()), bi.end());
}

} // namespace DictText
