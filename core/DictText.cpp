#include "DictText.h"

namespace DictText {

QStringList split(const QString &text, QChar sep)
{
    QStringList out;
    const qsizetype n = text.size();
    auto blank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; };
    qsizetype p = 0;
    while (p < n && blank(text[p]))
        ++p;
    while (p < n) {
        QString item;
        if (text[p] == QLatin1Char('"')) {
            // Quoted piece: "" inside stands for one quote.
            ++p;
            while (p < n) {
                if (text[p] == QLatin1Char('"')) {
                    if (p + 1 < n && text[p + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && !blank(text[p]) && text[p] != sep && text[p].unicode() != 0)
                ++p;
            item = text.mid(start, p - start);
        }
        out << item;
        while (p < n && blank(text[p]))
            ++p;
        if (p < n && text[p] == sep) {
            if (p + 1 == n)
                out << QString();
            ++p;
            while (p < n && blank(text[p]))
                ++p;
        }
    }
    return out;
}

QString fmtId(const QString &id)
{
    if (id.size() >= 5)
        return id;
    return QString(5 - id.size(), QLatin1Char('0')) + id;
}

QString dropLeadingZeros(const QString &id)
{
    qsizetype i = 0;
    while (i < id.size() && id[i] == QLatin1Char('0'))
        ++i;
    return i ? id.mid(i) : id;
}

} // namespace DictText
