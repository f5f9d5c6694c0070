#include "knowledge/AcuPlan.h"

#include "core/DelimitedList.h"

namespace AcuPlan {

QString cleanOper(const QString &oper)
{
    QString out;
    for (QChar c : oper)
        if (!c.isSpace() && c != QLatin1Char(','))
            out += c;
    return out;
}

QString cleanText(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        if (c == QLatin1Char(','))
            out += QChar(0xFF0C);
        else if (c == QLatin1Char('|'))
            out += QChar(0xFF5C);
        else if (c == QLatin1Char('&'))
            out += QChar(0xFF06);
        else if (c == QLatin1Char('"'))
            out += QChar(0x201D);
        else
            out += c;
    }
    return out;
}

std::optional<QString> build(const QList<Row> &rows, QString *message)
{
    QStringList groups;
    for (const Row &r : rows) {
        const QString oper = cleanOper(r.oper);
        if (oper.contains(QLatin1Char('|')) || oper.contains(QLatin1Char('&'))) {
            if (message)
                *message = kMsgBadOper;
            return std::nullopt;
        }
        const QString title = cleanText(r.title);
        if (title.isEmpty() || r.points.isEmpty())
            continue;
        QStringList items{kTitleId + QLatin1Char(',') + title};
        for (int i = 0; i < r.points.size() && i < kMaxPoints; ++i)
            items << cleanText(r.points[i].id) + QLatin1Char(',') + cleanText(r.points[i].text);
        items << kOperId + QLatin1Char(',') + oper;
        groups << items.join(QLatin1Char('|'));
    }
    return groups.join(QLatin1Char('&'));
}

QList<QList<Item>> parse(const QString &text)
{
    QList<QList<Item>> out;
    if (text.trimmed().isEmpty())
        return out;
    for (const QString &g : DelimitedList::split(text, QLatin1Char('&'))) {
        QList<Item> items;
        for (const QString &it : DelimitedList::split(g, QLatin1Char('|'))) {
            const QStringList f = DelimitedList::split(it, QLatin1Char(','));
            if (f.size() < 2)
                continue;
            items << Item{f[0], f[1]};
        }
        if (!items.isEmpty())
            out << items;
    }
    return out;
}

QList<Group> groups(const QString &text)
{
    QList<Group> out;
    for (const QList<Item> &items : parse(text)) {
        Group g;
        for (const Item &it : items) {
            if (it.id == kTitleId) {
                g.title = it.text;
                g.hasTitle = true;
            } else if (it.id == kOperId) {
                g.oper = it.text;
            } else {
                g.points << it;
            }
        }
        out << g;
    }
    return out;
}

QList<Adjust> adjustLines(const QString &text)
{
    QList<Adjust> out;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &line : t.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        Adjust a;
        a.symptom = f.value(0).trimmed();
        if (f.size() >= 2)
            a.points = f[1].trimmed();
        if (f.size() >= 3)
            a.effect = f[2].trimmed();
        out << a;
    }
    return out;
}

QStringList adjustPoints(const QString &text)
{
    QString t = text;
    t.replace(QChar(0xFF0C), QLatin1Char(','));
    t.replace(QChar(0x3001), QLatin1Char(','));
    QString plain;
    for (QChar c : t)
        if (!c.isSpace())
            plain += c;
    QStringList out;
    for (const QString &p : plain.split(QLatin1Char(',')))
        if (!p.isEmpty())
            out << p;
    return out;
}

} // namespace AcuPlan
