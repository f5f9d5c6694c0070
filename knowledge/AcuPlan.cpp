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

namespace {
// A clause of a pregnancy caution: its wording up to the verb ("孕妇慎用") and the points after it.
struct Caution {
    QString wording;
    QStringList points;
};

const QString kClauseEnds = QStringLiteral("；，。;,\n");

QList<Caution> cautionsOf(const QString &text)
{
    static const QStringList verbs{QStringLiteral("不宜针"), QStringLiteral("不宜针刺"), QStringLiteral("不宜针灸"),
                                   QStringLiteral("慎用"), QStringLiteral("禁用"), QStringLiteral("禁针"),
                                   QStringLiteral("忌用"), QStringLiteral("慎针")};
    QList<Caution> out;
    QString clause;
    auto close = [&] {
        if (clause.contains(QStringLiteral("孕妇"))) {
            qsizetype at = -1, len = 0;
            // The last verb of the clause, the longest where two start at one place (不宜针刺, not 不宜针).
            for (const QString &v : verbs)
                if (const qsizetype i = clause.lastIndexOf(v); i > at || (i >= 0 && i == at && v.size() > len))
                    at = i, len = v.size();
            if (at >= 0) {
                Caution c{clause.left(at + len).trimmed(), {}};
                for (const QString &p : clause.mid(at + len).split(QChar(0x3001), Qt::SkipEmptyParts))
                    if (!p.trimmed().isEmpty())
                        c.points << p.trimmed();
                if (!c.points.isEmpty())
                    out << c;
            }
        }
        clause.clear();
    };
    for (QChar ch : text) {
        if (kClauseEnds.contains(ch))
            close();
        else
            clause += ch;
    }
    close();
    return out;
}
} // namespace

QString notePregnancyPoints(const QString &oper, const QString &planText, const QStringList &added)
{
    QString out = oper;
    QStringList named;
    for (const Caution &c : cautionsOf(oper))
        named << c.points;
    for (const Caution &plan : cautionsOf(planText)) {
        QStringList more;
        for (const QString &p : added)
            if (plan.points.contains(p) && !named.contains(p) && !more.contains(p))
                more << p;
        if (more.isEmpty())
            continue;
        named << more;
        const QString join = QString(QChar(0x3001));
        const qsizetype at = out.indexOf(plan.wording);
        if (at < 0) {
            out += (out.isEmpty() ? QString() : QStringLiteral("；")) + plan.wording + more.join(join);
            continue;
        }
        // The end of that clause's list of points.
        qsizetype end = at + plan.wording.size();
        while (end < out.size() && !kClauseEnds.contains(out.at(end)))
            ++end;
        out.insert(end, join + more.join(join));
    }
    return out;
}

QString withChildRule(const QString &oper)
{
    if (oper.contains(kChildRule))
        return oper;
    return oper.isEmpty() ? kChildRule : oper + QStringLiteral("；") + kChildRule;
}

} // namespace AcuPlan
