/*
 * Makes random syndrome records and visits to match against them from one seeded generator, so a
 * seed can be replayed. store() calls syndrome() for each record, which assembles its rule texts
 * with ruleGroup() and ruleList(); codes(), depStr() and chief() give the visit's side, with codes
 * from the same pool. They share rng, so adding, removing or moving a draw changes what is
 * generated after it. With Config::malformed set, finished texts are damaged at random, so a
 * matcher also meets input that breaks the format.
 */
#pragma once
// Random rule stores and visits for the engine's differential test and benchmark.
#include "core/ClassUnit.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVector>

namespace enginegen {

// The limits are inclusive, and each minimum must not exceed its maximum. A small codePool makes
// rules and visits share codes often; a large one leaves most rules without a hit.
struct Config {
    int syndromes = 5;
    int minGroups = 1;
    int maxGroups = 6;
    int codePool = 30;        // codes 00001..pool
    int maxEntries = 4;       // per group
    bool malformed = false;   // mutate texts now and then
    int maxModRules = 3;      // module rules per syndrome
    int maxFlagDigits = 4;
};

// 7 becomes "00007". Padding does not shorten, so an id above 99999 would give six characters and
// shift the fixed-width texts.
inline QString code(int id)
{
    return QString::number(id).rightJustified(5, u'0');
}

// One character per group: 9 gives '9', 10 gives 'a', 15 gives 'f'.
inline QChar groupChar(int g)
{
    return g <= 9 ? QChar(u'0' + g) : QChar(u'a' + g - 10);
}

class Gen {
public:
    explicit Gen(quint64 seed) : rng(seed) {}
    QRandomGenerator rng;

    // Both ends can be drawn. hi must not be below lo, since a negative span would turn into a
    // huge unsigned one.
    int between(int lo, int hi) { return lo + int(rng.bounded(quint32(hi - lo + 1))); }
    // The draw is 0 to 99, so 0 percent is never true and 100 percent is true every time.
    bool chance(int percent) { return int(rng.bounded(100u)) < percent; }
    QString poolCode(const Config &c) { return code(between(1, c.codePool)); }

    // One digit r, two digits s, then one to four codes without separators: r 2, s 7 and the codes
    // 00003 and 00012 give "2070000300012". maxR must stay below 10 to fill one digit.
    QString ruleGroup(const Config &c, int maxR)
    {
        QString g = QString::number(between(0, maxR)) + QString::number(between(0, 99)).rightJustified(2, u'0');
        const int n = between(1, 4);
        for (int i = 0; i < n; ++i)
            g += poolCode(c);
        return g;
    }
    // Groups are joined by '-' and rules by '&'. Zero rules give an empty text.
    QString ruleList(const Config &c, int maxRules, int maxGroups)
    {
        QStringList rules;
        const int n = between(0, maxRules);
        for (int i = 0; i < n; ++i) {
            QStringList groups;
            const int m = between(1, maxGroups);
            for (int j = 0; j < m; ++j)
                groups << ruleGroup(c, 2);
            rules << groups.join(u'-');
        }
        return rules.join(u'&');
    }

    // Replaces, inserts or deletes a few characters, or cuts the text.
    QString mutate(QString s)
    {
        static const QString junk = QStringLiteral("-&0123456789abcdefghx中 ,(");
        const int n = between(1, 3);
        for (int i = 0; i < n; ++i) {
            const int op = between(0, 4);
            // Drawn anew in each round because the previous change may have altered the length.
            const int p = s.isEmpty() ? 0 : between(0, int(s.size()) - 1);
            const QChar c = junk.at(between(0, int(junk.size()) - 1));
            // On an empty text, replacing and deleting fall through to the last branch, which
            // inserts separators instead.
            if (op == 0 && !s.isEmpty())
                s[p] = c;
            else if (op == 1)
                s.insert(p, c);
            else if (op == 2 && !s.isEmpty())
                s.remove(p, 1);
            else if (op == 3)
                s.truncate(p);
            else
                s.insert(p, QStringLiteral("--&&").mid(between(0, 3), 2));
        }
        return s;
    }
    // The malformed test comes first, so well-formed runs spend no draw here.
    QString maybeMutate(const Config &c, const QString &s) { return (c.malformed && chance(15)) ? mutate(s) : s; }

    TDisease syndrome(const Config &c, int id)
    {
        TDisease d;
        // Now and then the id is 0, which the oracle skips as an unused record.
        d.Id = chance(3) ? 0 : id;
        d.Name = QStringLiteral("证") + QString::number(id) + (chance(20) ? QStringLiteral("（注）") : QString());
        d.Dep1 = chance(5) ? QString() : QString::number(between(1, 6));
        d.Dep2 = chance(50) ? QString() : QString::number(between(1, 8)) + u',' + QString::number(between(1, 8));
        const int groups = between(c.minGroups, c.maxGroups);
        QStringList entries;
        for (int g = 1; g <= groups; ++g) {
            const int r = chance(20) ? 0 : between(1, 3);
            // Position stands for the group number: group 3 has its digit at ORValue index 2 and
            // its weight at Weight indexes 4 and 5.
            d.ORValue += QString::number(r);
            d.Weight += QString::number(between(chance(30) ? 0 : 8, 60)).rightJustified(2, u'0');
            const int n = between(1, c.maxEntries);
            // 0 sets no condition, 9 demands every entry of the group, and 1 to 3 demand that many
            // entries carrying the same digit.
            const int must = chance(60) ? 0 : (chance(20) ? 9 : between(1, 3));
            for (int e = 1; e <= n; ++e) {
                // Ten characters: group, entry number, must digit, extra points, a zero, then the
                // code. Group 2, entry 1, must 3, points 4 and code 00017 give "2134000017".
                QString entry;
                entry += groupChar(g);
                entry += QChar(u'0' + qMin(e, 9));
                // The first entry keeps the group's must digit because ChkMustSym() reads the
                // condition from there; later entries may differ.
                entry += QChar(u'0' + (e == 1 ? must : (chance(60) ? must : between(0, 9))));
                entry += QChar(u'0' + between(0, 9));
                entry += u'0';
                entry += poolCode(c);
                entries << entry;
            }
        }
        d.SymIdStr = entries.join(u'-');
        if (chance(40)) {
            d.SymModIdStr = ruleList(c, c.maxModRules, 3);
            if (chance(70)) {
                for (int i = between(0, c.maxFlagDigits); i > 0; --i)
                    d.MatchModFlagStr += QChar(u'0' + (chance(30) ? 1 : between(0, 3)));
            }
            // The list may be shorter or longer than the rule list, so a winning rule can lack a
            // partner here.
            QStringList pre;
            for (int i = between(0, c.maxModRules + 1); i > 0; --i)
                pre << (chance(50) ? QStringLiteral("0") : QString::number(between(100, 999)));
            d.ModPreIdStr = pre.join(u'&');
        }
        if (chance(20))
            d.DifferentialDiagnosis = ruleList(c, 2, 2);
        if (chance(20))
            d.DecWeightSymIdStr = ruleList(c, 2, 2);
        if (chance(40)) {
            QStringList groupsC;
            for (int i = between(1, 3); i > 0; --i)
                groupsC << ruleGroup(c, 1);
            d.CardinalSymptom = groupsC.join(u'-');
        }
        d.Tre = QStringLiteral("治法") + QString::number(id);
        d.Pre = QStringLiteral("[{\"id\":\"%1\",\"name\":\"方%1\",\"remark\":\"\",\"herCount\":\"5\",\"taboo\":\"\"}]").arg(id);
        d.AcuId = between(0, 50);
        d.reference = QStringLiteral("ref");
        // Damage comes last, on complete texts, so one change can shift every fixed position
        // behind it.
        if (c.malformed) {
            d.ORValue = maybeMutate(c, d.ORValue);
            d.Weight = maybeMutate(c, d.Weight);
            d.SymIdStr = maybeMutate(c, d.SymIdStr);
            d.SymModIdStr = maybeMutate(c, d.SymModIdStr);
            d.MatchModFlagStr = maybeMutate(c, d.MatchModFlagStr);
            d.ModPreIdStr = maybeMutate(c, d.ModPreIdStr);
            d.DifferentialDiagnosis = maybeMutate(c, d.DifferentialDiagnosis);
            d.DecWeightSymIdStr = maybeMutate(c, d.DecWeightSymIdStr);
            d.CardinalSymptom = maybeMutate(c, d.CardinalSymptom);
            d.Dep2 = maybeMutate(c, d.Dep2);
        }
        return d;
    }

    QVector<TDisease> store(const Config &c)
    {
        QVector<TDisease> s;
        s.reserve(c.syndromes);
        for (int i = 0; i < c.syndromes; ++i)
            s << syndrome(c, i + 1);
        return s;
    }

    QStringList codes(const Config &c, int count)
    {
        QStringList out;
        for (int i = 0; i < count; ++i) {
            QString x = poolCode(c);
            if (c.malformed && chance(4)) {
                // Empty, wrongly sized and non-digit codes. "-1100" can even be found outside a
                // code field, at the start of an entry such as "1100000017" that follows a dash.
                static const QStringList odd = {QString(), QStringLiteral("1"), QStringLiteral("0001"),
                                                QStringLiteral("100001"), QStringLiteral("-1100"),
                                                QStringLiteral("0中001"), QStringLiteral("10000"),
                                                QStringLiteral("a1000")};
                x = odd.at(between(0, int(odd.size()) - 1));
            }
            // Most repeats are dropped but some stay, so the list may be shorter than count and
            // still hold duplicates.
            if (!out.contains(x) || chance(10))
                out << x;
        }
        // Added whatever count is, so the list is not empty even for 0.
        out << (chance(50) ? QStringLiteral("01294") : QStringLiteral("01295")) << QStringLiteral("01084");
        return out;
    }

    QString depStr()
    {
        QStringList parts;
        for (int i = 1; i <= 8; ++i)
            if (chance(60))
                parts << QString::number(i);
        // The empty part leaves a trailing comma, as in "1,3,", which must not match a record
        // without a department.
        if (chance(5))
            parts << QString();
        return parts.join(u',');
    }

    // Half of the visits have no chief complaint. Otherwise it is one of the visit's codes,
    // sometimes followed by a pool code the visit may not contain.
    QString chief(const Config &c, const QStringList &codes)
    {
        if (chance(50) || codes.isEmpty())
            return QString();
        QString cc = codes.at(between(0, int(codes.size()) - 1));
        if (chance(20))
            cc += u',' + poolCode(c);
        return cc;
    }
};

} // namespace enginegen
