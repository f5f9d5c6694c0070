/*
 * Prepares ids and names for matching and indexes entries by their characters and adjacent pairs.
 * CharIndex::update() files list positions under the keys charKeys() finds; candidates() returns
 * one such position list, whose entries still have to be compared with the whole key.
 */
#include "DictText.h"

#include <QStringList>

#include <algorithm>

namespace DictText {

// "007" becomes "7" and "000" becomes "".
QString dropLeadingZeros(const QString &id)
{
    qsizetype i = 0;
    while (i < id.size() && id[i] == QLatin1Char('0'))
        ++i;
    return i ? id.mid(i) : id;
}

QRegularExpression patternOf(const QString &name)
{
    QStringList parts;
    // The fixed parts are escaped, so only the number marks act as patterns, each matching one or
    // more digits or numerals.
    for (const QString &part : name.split(kNumberMark))
        parts << QRegularExpression::escape(part);
    return QRegularExpression(parts.join(QStringLiteral("[0-9０-９〇零一二两三四五六七八九十百]+")));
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
        // Pairs are formed within one text, never across pinyin and name.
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

void CharIndex::update(const TObjList<TAliease> &list)
{
    const int n = list.count();
    // A shorter list or a different last object means the list was reloaded, so indexing starts
    // over; otherwise only new positions are added.
    if (covered > n || (covered > 0 && list.object(covered - 1) != last))
        *this = CharIndex();
    std::vector<char16_t> u;
    std::vector<quint32> b;
    for (int i = covered; i < n; ++i) {
        const TAliease *a = list.object(i);
        if (!a)
            continue;
        charKeys({&a->pinyin, &a->name}, u, b);
        for (char16_t c : u)
            uni[c].append(i);
        for (quint32 p : b)
            bi[p].append(i);
    }
    covered = n;
    last = n ? list.object(n - 1) : nullptr;
}

const QVector<int> *CharIndex::candidates(const QString &key) const
{
    // An empty key also ends in nullptr, the same answer as no match.
    if (key.size() == 1) {
        auto it = uni.constFind(key[0].unicode());
        return it == uni.constEnd() ? nullptr : &*it;
    }
    // Every pair of the key must be there; the shortest list has the fewest to look at.
    const QVector<int> *best = nullptr;
    for (qsizetype k = 0; k + 1 < key.size(); ++k) {
        auto it = bi.constFind(bigram(key[k], key[k + 1]));
        if (it == bi.constEnd())
            return nullptr;
        if (!best || it->size() < best->size())
            best = &*it;
    }
    return best;
}

} // namespace DictText
