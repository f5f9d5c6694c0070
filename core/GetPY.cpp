#include "GetPY.h"

#include "Gbk.h"

#include <array>
#include <memory>

#include "PinyinTable.inc"

namespace {

struct Range {
    int from, to;
    char letter;
};

// GB2312 level one (45217 = 0xB0A1 to 55289 = 0xD7F9), both bounds included.
constexpr Range kRanges[] = {
    {45217, 45252, 'A'}, {45253, 45760, 'B'}, {45761, 46317, 'C'}, {46318, 46825, 'D'}, {46826, 47009, 'E'},
    {47010, 47296, 'F'}, {47297, 47613, 'G'}, {47614, 48118, 'H'}, {48119, 49061, 'J'}, {49062, 49323, 'K'},
    {49324, 49895, 'L'}, {49896, 50370, 'M'}, {50371, 50613, 'N'}, {50614, 50621, 'O'}, {50622, 50905, 'P'},
    {50906, 51386, 'Q'}, {51387, 51445, 'R'}, {51446, 52217, 'S'}, {52218, 52697, 'T'}, {52698, 52979, 'W'},
    {52980, 53688, 'X'}, {53689, 54480, 'Y'}, {54481, 55289, 'Z'},
};

char rangeLetter(unsigned char hi, unsigned char lo)
{
    // GBK puts extension characters beside GB2312 in the same lead bytes with trail bytes below 0xA1;
    // they are not ordered by pinyin and must not fall into the ranges.
    if (lo < 0xA1 || lo > 0xFE)
        return 0;
    const int code = hi * 256 + lo;
    for (const Range &r : kRanges)
        if (code >= r.from && code <= r.to)
            return r.letter;
    return 0;
}

// The initial of every BMP character, built once: level one through the GBK codes, then the table.
struct Tables {
    std::array<char, 65536> level1{};
    std::array<char, 65536> fallback{};
    std::array<char, 65536> both{};

    Tables()
    {
        QByteArray pair(2, '\0');
        for (int hi = 0xB0; hi <= 0xD7; ++hi)
            for (int lo = 0xA1; lo <= 0xFE; ++lo) {
                const char letter = rangeLetter(hi, lo);
                if (!letter)
                    continue;
                pair[0] = char(hi);
                pair[1] = char(lo);
                const QString ch = Gbk::decode(pair);
                if (ch.size() == 1 && ch.at(0) != QChar(0xFFFD))
                    level1[ch.at(0).unicode()] = letter;
            }
        for (int row = 0; row < int(sizeof(kPinyinRows) / sizeof(kPinyinRows[0])); ++row)
            for (const char16_t *p = kPinyinRows[row]; *p; ++p)
                if (*p != u' ' && !fallback[*p])
                    fallback[*p] = kPinyinLetters[row];
        for (int c = 0; c < 65536; ++c)
            both[c] = level1[c] ? level1[c] : fallback[c];
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

} // namespace

QString GetHZPy1(const QByteArray &gbk)
{
    if (gbk.size() < 2)
        return QString();
    const char letter = rangeLetter(static_cast<unsigned char>(gbk[0]), static_cast<unsigned char>(gbk[1]));
    return letter ? QString(QLatin1Char(letter)) : QString();
}

QString GetHZPy2(const QString &ch)
{
    if (ch.size() != 1)
        return QString();
    const char letter = tables().fallback[ch.at(0).unicode()];
    return letter ? QString(QLatin1Char(letter)) : QString();
}

QString GetHZPY(const QString &ch, const QString &def)
{
    if (ch.size() != 1)
        return def;
    const char letter = tables().both[ch.at(0).unicode()];
    return letter ? QString(QLatin1Char(letter)) : def;
}

QString GetHZPYStr(const QString &str, const QString &def)
{
    const auto &t = tables().both;
    QString out;
    out.reserve(str.size());
    const QChar *p = str.constData();
    const QChar *const end = p + str.size();
    for (; p < end; ++p) {
        const char16_t c = p->unicode();
        if (c <= 128) {
            out += *p;
            continue;
        }
        if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1].unicode())) {
            ++p; // one character outside GBK: no initial
            out += def;
            continue;
        }
        if (const char letter = t[c])
            out += QLatin1Char(letter);
        else
            out += def;
    }
    return out;
}

QString PinyinSearchKey(const QString &typed)
{
    return typed.trimmed().toUpper();
}

bool NameOrInitialsHold(const QString &name, const QString &typed)
{
    const QString key = PinyinSearchKey(typed);
    if (key.isEmpty())
        return false;
    return name.contains(key, Qt::CaseInsensitive) || GetHZPYStr(name).contains(key, Qt::CaseInsensitive);
}

int NameOrInitialsRank(const QString &name, const QString &typed)
{
    const QString key = PinyinSearchKey(typed);
    if (key.isEmpty())
        return -1;
    const QString initials = GetHZPYStr(name);
    int best = -1;
    for (const QString &s : {name, initials}) {
        int rank = -1;
        if (s.compare(key, Qt::CaseInsensitive) == 0)
            rank = 0;
        else if (s.startsWith(key, Qt::CaseInsensitive))
            rank = 1;
        else if (s.contains(key, Qt::CaseInsensitive))
            rank = 2;
        if (rank >= 0 && (best < 0 || rank < best))
            best = rank;
    }
    return best;
}
