/*
 * Scores syndrome records against a visit's codes and keeps the best ones in sorted order, with no
 * state held between calls. GetIllBySymLst() drives it: it filters a record by id, department and
 * chief complaint, adds the group score of GetSymRateAndCount() to the results of the rule lists,
 * applies the limit and the cardinal check, and inserts what remains. Rule texts go through
 * parseGroup() and digitAt(), which report unreadable input as an invalid group or -1, so damaged
 * texts lose points instead of stopping the run.
 */
#pragma once
// Straight, unoptimised reading of the matching algorithm: every code is searched in the rule texts on
// every run. The production engine must give exactly the same candidates; the differential test and the
// benchmark compare the two.
#include "core/ClassUnit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace oracle {

// Gives -1 for a non-digit as well as for an index outside the text, negative ones included, so
// callers can compute positions without checking the length first.
inline int digitAt(const QString &s, qsizetype i)
{
    if (i < 0 || i >= s.size())
        return -1;
    const QChar c = s.at(i);
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : -1;
}

// "1".."9" -> 1..9, "a".."f" -> 10..15; anything else names no group.
inline int ChrToInt(QChar c)
{
    if (c >= u'1' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

// Indexed by group number minus one. Each pattern is a dash, the group's character and entry
// number 1, which is where the group begins in the symptom text.
inline const char *const arrAa[15] = {"-11", "-21", "-31", "-41", "-51", "-61", "-71", "-81",
                                      "-91", "-a1", "-b1", "-c1", "-d1", "-e1", "-f1"};

// r is the number of codes that must be present and s the points. What r 0 means depends on the
// caller.
struct RuleGroup {
    bool valid = false;
    int r = 0;
    int s = 0;
    QStringList codes;
};

// r (one digit), s (two digits), then five-character codes; a group without its three digits is skipped,
// a trailing piece shorter than a code is ignored.
inline RuleGroup parseGroup(const QString &g)
{
    RuleGroup out;
    const int r = digitAt(g, 0), s1 = digitAt(g, 1), s2 = digitAt(g, 2);
    if (r < 0 || s1 < 0 || s2 < 0)
        return out;
    out.valid = true;
    out.r = r;
    out.s = s1 * 10 + s2;
    // "105000120001" gives r 1, s 5 and the code 00012; the remaining "0001" has only four
    // characters and is dropped.
    for (qsizetype i = 3; i + 5 <= g.size(); i += 5)
        out.codes << g.mid(i, 5);
    return out;
}

// Returns -1 when the group's must condition fails, and 0 when it holds, is absent or cannot be
// read. Idx has to be 1 to 15 because it indexes arrAa.
inline int ChkMustSym(int Idx, const QStringList &codeLst, const QString &SymLinkStr)
{
    // The added dash lets the text's first entry match the same pattern as later ones.
    const QString s = QStringLiteral("-") + SymLinkStr;
    const qsizetype p = s.indexOf(QLatin1String(arrAa[Idx - 1]));
    if (p < 0)
        return 0;
    qsizetype q = -1;
    if (Idx < 15)
        q = s.indexOf(QLatin1String(arrAa[Idx]), p + 1);
    // The block ends where the next numbered group starts. If that group has no first entry, the
    // block runs to the end of the text and takes in later groups too.
    const QString block = q < 0 ? s.mid(p) : s.mid(p, q - p);
    // Index 3 because the block still has its leading dash; the split entries below have lost it,
    // so the same digit is at index 2 there.
    const int n = digitAt(block, 3);
    if (n <= 0)
        return 0;
    const QStringList entries = block.split(u'-', Qt::SkipEmptyParts);
    if (n == 9) {
        for (const QString &e : entries)
            if (!codeLst.contains(e.mid(5, 5)))
                return -1;
        return 0;
    }
    // With n = 2, at least two entries marked 2 need their code in the visit. Entries with another
    // digit do not help.
    int found = 0;
    for (const QString &e : entries)
        if (digitAt(e, 2) == n && codeLst.contains(e.mid(5, 5)))
            ++found;
    return found >= n ? 0 : -1;
}

// Codes are searched as text in the joined visit, so 00001 is also found inside an odd code such
// as 100001. MatchMustSym() compares whole codes instead.
inline int GetAddSymSocre(const QString &rule, const QString &joined)
{
    const QStringList groups = rule.split(u'-');
    int score = 0;
    for (int i = 0; i < groups.size() && i < 10; ++i) {
        const RuleGroup g = parseGroup(groups.at(i));
        if (!g.valid)
            continue;
        int found = 0;
        for (const QString &c : g.codes)
            if (joined.contains(c))
                ++found;
        if (g.r > 0) {
            // One unmet group cancels the whole rule, earlier points included:
            // "10500001-2070000200003" with 00001 and 00002 present first adds 5, then finds one
            // code of two and returns 0.
            if (found < g.r)
                return 0;
            score += g.s;
        } else if (found >= 1) {
            score += g.s;
        }
    }
    return score;
}

// k is the winning rule's number counted from 1, with 0 when no rule scored; flag is -1 when there
// is none.
struct ModResult {
    int score = 0;
    int k = 0;
    int flag = -1;
};

// sum: every rule adds; otherwise the best rule wins (first of equals), with its flag digit.
inline ModResult GetAddSymScore1(const QString &list, const QStringList &codes, bool sum,
                                 const QString &flagStr = QString())
{
    ModResult out;
    if (list.isEmpty())
        return out;
    // The line break keeps the end of one visit code and the start of the next from forming a code
    // that is not there.
    const QString joined = codes.join(u'\n');
    const QStringList rules = list.split(u'&');
    for (int i = 0; i < rules.size(); ++i) {
        // An empty rule ends the reading, so in "a&&b" the rule b is not looked at.
        if (rules.at(i).isEmpty())
            break;
        const int sc = GetAddSymSocre(rules.at(i), joined);
        if (sum) {
            out.score += sc;
        } else if (sc > out.score) {
            out.score = sc;
            out.k = i + 1;
            // The best rule's own flag digit; among the first 15 a rule without one has no flag, a rule
            // beyond the 15th leaves the previous best's flag.
            if (!flagStr.isEmpty() && out.k <= 15) {
                const int d = digitAt(flagStr, out.k - 1);
                out.flag = d >= 0 ? d : -1;
            }
        }
    }
    if (flagStr.isEmpty())
        out.flag = -1;
    return out;
}

// When one group fails, the penalty is the s of every valid group among the first five, met or
// not: "10500001-00300002" without 00001 costs 5 + 3 = 8.
inline bool MatchMustSym(const QString &cardinal, const QStringList &codes, int &penalty)
{
    const QStringList groups = cardinal.split(u'-');
    bool ok = true;
    int sum = 0;
    for (int i = 0; i < groups.size() && i < 5; ++i) {
        const RuleGroup g = parseGroup(groups.at(i));
        if (!g.valid)
            continue;
        sum += g.s;
        int found = 0;
        for (const QString &c : g.codes)
            if (codes.contains(c))
                ++found;
        if (g.r > 0 && found < g.r)
            ok = false;
    }
    penalty = ok ? 0 : sum;
    return ok;
}

// True when a whole comma-separated part of the chief complaint is a code of a group with r above
// 0. Groups with r 0 do not count here.
inline bool ChkPrimarySymptom(const QString &cardinal, const QString &chief)
{
    const QStringList parts = chief.split(u',');
    const QStringList groups = cardinal.split(u'-');
    for (int i = 0; i < groups.size() && i < 5; ++i) {
        const RuleGroup g = parseGroup(groups.at(i));
        if (!g.valid || g.r <= 0)
            continue;
        for (const QString &c : g.codes)
            if (parts.contains(c))
                return true;
    }
    return false;
}

inline int GetSymRateAndCount(const TDisease &d, const QStringList &codes, const QString &chief, int &symCount)
{
    // Needed hits, weight and hits per group, with index 0 unused. A group whose digits cannot be
    // read keeps R 0 and is left out of the score.
    int R[16] = {0}, W[16] = {0}, M[16] = {0};
    const int groups = int(qMin<qsizetype>(d.ORValue.size(), 15));
    for (int g = 1; g <= groups; ++g) {
        const int r = digitAt(d.ORValue, g - 1), w1 = digitAt(d.Weight, 2 * g - 2), w2 = digitAt(d.Weight, 2 * g - 1);
        if (r < 0 || w1 < 0 || w2 < 0)
            continue;
        R[g] = r;
        W[g] = w1 * 10 + w2;
    }
    const QString &sym = d.SymIdStr;
    int adds = 0;
    for (const QString &code : codes) {
        // Just the first place counts when a code stands in several entries. An empty code is
        // excluded because indexOf would find it at 0.
        const qsizetype p = code.isEmpty() ? -1 : sym.indexOf(code);
        if (p < 0)
            continue;
        // Seen from the code's start, the extra points are two characters back and the group's
        // character five back. The points count even when the group cannot be read.
        const int digit = digitAt(sym, p - 2);
        if (digit > 0)
            adds += digit;
        if (p < 5)
            continue;
        const int g = ChrToInt(sym.at(p - 5));
        if (g < 1 || g > 15)
            continue;
        M[g] += 1;
        // A failed must condition pushes the group far below zero. Later hits raise it by one
        // each, but on reaching 0 the check runs and fails again, so the group ends negative and
        // is dropped below.
        if (M[g] >= 0 && ChkMustSym(g, codes, sym) == -1)
            M[g] = -15;
        if (!chief.isEmpty() && chief.contains(code) && R[g] > 0 && W[g] / R[g] >= 8)
            adds += (W[g] / R[g] + 2) / 5;
    }
    int score = 0, c1 = 0, c2 = 0;
    symCount = 0;
    for (int g = 1; g <= 15; ++g) {
        if (R[g] <= 0 || M[g] <= -1)
            continue;
        // Groups without a hit are counted too, so c1 equals c2 only when every counted group is
        // fully met.
        ++c1;
        symCount += M[g];
        if (M[g] >= R[g]) {
            score += W[g];
            ++c2;
        } else {
            // Partial credit divides first: weight 50, 3 needed and 2 found give 16 * 2 = 32, not
            // 33.
            score += (W[g] / R[g]) * M[g];
        }
    }
    score += adds;
    if (c1 > 4 && c1 == c2)
        score += 50;
    return score;
}

// DiseaseLst is not cleared, so entries already in it take part in the ordering and in the final
// cut.
inline void GetIllBySymLst(const QStringList &LstSymId, int OutCountLmt, int OutPreLmt, int /*SortType*/,
                           QList<TIll> &DiseaseLst, const QString &DepStr, const QString &ChiefComplainStr,
                           const QVector<TDisease> &DiseaseStuc, int MaxId)
{
    const int n = int(qMin<qsizetype>(qMax(MaxId, 0), DiseaseStuc.size()));
    // Empty parts name no department, on either side.
    const QStringList deps = DepStr.split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < n; ++i) {
        const TDisease &d = DiseaseStuc.at(i);
        // Ten characters make one complete entry; a shorter text has nothing to match.
        if (d.Id == 0 || d.SymIdStr.size() < 10)
            continue;
        bool depOk = !d.Dep1.isEmpty() && deps.contains(d.Dep1);
        if (!depOk)
            for (const QString &p : d.Dep2.split(u',', Qt::SkipEmptyParts))
                if (deps.contains(p)) {
                    depOk = true;
                    break;
                }
        if (!depOk)
            continue;
        if (!ChiefComplainStr.isEmpty()
            && (d.CardinalSymptom.isEmpty() || !ChkPrimarySymptom(d.CardinalSymptom, ChiefComplainStr)))
            continue;
        const int decWeight = GetAddSymScore1(d.DecWeightSymIdStr, LstSymId, true).score;
        const int decRate = GetAddSymScore1(d.DifferentialDiagnosis, LstSymId, false).score;
        const ModResult mod = GetAddSymScore1(d.SymModIdStr, LstSymId, false, d.MatchModFlagStr);
        int symCount = 0;
        int score = GetSymRateAndCount(d, LstSymId, ChiefComplainStr, symCount);
        score += mod.score - decRate - decWeight;
        if (score < OutPreLmt)
            continue;
        if (!d.CardinalSymptom.isEmpty()) {
            int penalty = 0;
            if (!MatchMustSym(d.CardinalSymptom, LstSymId, penalty)) {
                score -= penalty;
                if (score < OutPreLmt)
                    continue;
            }
        }
        if (score <= 0)
            continue;
        // Set after the limits, so the flag lifts a candidate that passed but does not rescue one
        // already rejected.
        if (mod.flag == 1)
            score = 150;
        TIll ill;
        ill.Id = d.Id;
        ill.Name = d.Name;
        ill.SymWeight = score;
        ill.SymCount = symCount;
        ill.MatchModFlag = mod.flag;
        ill.Tre = d.Tre;
        ill.Pre = d.Pre;
        ill.AcuId = d.AcuId;
        ill.reference = d.reference;
        ill.Medid1 = d.MedId1;
        ill.HerId1 = d.HerId1;
        ill.ICD10 = d.ICD10;
        ill.InfectionFlag = d.InfectionFlag;
        ill.SurgeryTag = d.SurgeryTag;
        ill.ConditionIdStr = d.ConditionIdStr;
        ill.notRecommendFood = d.notRecommendFood;
        ill.recommendFood = d.recommendFood;
        // The k-th rule goes with the k-th part of ModPreIdStr. A "0" is copied, but FromType then
        // stays as it was.
        if (mod.k > 0) {
            const QStringList pre = d.ModPreIdStr.split(u'&');
            if (mod.k <= pre.size() && !pre.at(mod.k - 1).isEmpty()) {
                ill.ModPreId = pre.at(mod.k - 1);
                if (ill.ModPreId != QLatin1String("0"))
                    ill.FromType = 3;
            }
        }
        // Only strictly better entries are passed, so of two candidates equal in score and count
        // the later record stands first.
        int pos = 0;
        for (const TIll &x : DiseaseLst)
            if (x.SymWeight > score || (x.SymWeight == score && x.SymCount > symCount))
                ++pos;
        DiseaseLst.insert(pos, ill);
    }
    while (DiseaseLst.size() > qMax(OutCountLmt, 0))
        DiseaseLst.removeLast();
}

} // namespace oracle
