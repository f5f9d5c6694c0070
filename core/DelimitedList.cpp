/*
 * Reads and writes delimited text in two forms. split() and join() work as a pair with quoting, so
 * an item may hold blanks, separators or quotes. fields() and plainItem() do without quotes:
 * fields() cuts at the separator alone, and plainItem() replaces the characters that would cut a
 * name apart.
 */
#include "DelimitedList.h"

namespace {
inline bool isBlank(QChar c)
{
    // NUL is left out because split() ends the text there instead of skipping it.
    return c.unicode() >= 1 && c.unicode() <= 32;
}
} // namespace

namespace DelimitedList {

QStringList split(const QString &text, QChar separator, QChar quote)
{
    QStringList out;
    const QChar *p = text.constData();
    const QChar *const end = p + text.size();
    auto skipBlanks = [&] {
        while (p < end && isBlank(*p))
            ++p;
    };
    skipBlanks();
    while (p < end) {
        QString item;
        if (*p == quote) {
            ++p;
            while (p < end) {
                if (*p == quote) {
                    ++p;
                    // On a doubled quote p now stands on the second one, which is added below as
                    // text: "a""b" gives a"b. An unclosed quote runs to the end of the text.
                    if (p >= end || *p != quote)
                        break;
                }
                item += *p;
                ++p;
            }
        } else {
            const QChar *start = p;
            while (p < end && !isBlank(*p) && !p->isNull() && *p != separator)
                ++p;
            item = QString(start, p - start);
        }
        out << item;
        skipBlanks();
        if (p < end && *p == separator) {
            // The loop would end without another item, so "a," gets its empty second item here.
            if (p + 1 == end)
                out << QString();
            ++p;
            skipBlanks();
        } else if (p < end && p->isNull()) {
            break; // the text ends at a NUL
        }
    }
    return out;
}

QString join(const QStringList &items, QChar separator, QChar quote)
{
    // Joined plainly, a single empty item would give empty text, which split() reads as no items
    // at all.
    if (items.size() == 1 && items.first().isEmpty())
        return QString(2, quote);
    QStringList parts;
    parts.reserve(items.size());
    for (const QString &item : items) {
        bool needsQuote = false;
        for (QChar c : item)
            if (c.unicode() <= 32 || c == separator || c == quote) {
                needsQuote = true;
                break;
            }
        if (!needsQuote) {
            parts << item;
            continue;
        }
        QString q = item;
        q.replace(quote, QString(2, quote));
        parts << quote + q + quote;
    }
    return parts.join(separator);
}

QStringList fields(const QString &text, QChar separator)
{
    QStringList out;
    const qsizetype nul = text.indexOf(QChar(0));
    const QString t = nul < 0 ? text : text.left(nul);
    if (t.trimmed().isEmpty())
        return out;
    // Empty pieces are kept, so "a,,b" gives three items and positions hold.
    for (const QString &item : t.split(separator))
        out << item.trimmed();
    return out;
}

QString plainItem(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() == 127 || c.category() == QChar::Other_Control)
            continue;
        if (c == u',')
            out += QChar(0xFF0C);
        else if (c == u'|')
            out += QChar(0xFF5C);
        else
            out += c;
    }
    // Trimming comes last, since dropping a control character can leave a blank at either end.
    return out.trimmed();
}

} // namespace DelimitedList
