#include "consultation/UAnalyzeShare.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace UAnalyzeShare {

namespace {
int chrToInt(QChar c)
{
    if (c >= u'1' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;  // "0", "g" and beyond, or any other character name no group
}

int digitAt(QStringView s, qsizetype i)
{
    if (i < 0 || i >= s.size())
        return -1;
    const char16_t c = s[i].unicode();
    return (c >= u'0' && c <= u'9') ? c - u'0' : -1;
}

// The number of a five-digit code, or -1 for any other text.
int fiveDigits(QStringView s)
{
    if (s.size() != 5)
        return -1;
    int v = 0;
    for (int i = 0; i < 5; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// What a first occurrence at pos contributes: the score digit before it and the group it names.
inline void readAround(const QChar *sym, qsizetype pos, qint8 &digit, qint8 &group)
{
    const char16_t d = pos >= 2 ? sym[pos - 2].unicode() : u'0';
    digit = qint8(d > u'0' && d <= u'9' ? d - u'0' : 0);
    group = qint8(pos >= 5 ? chrToInt(sym[pos - 5]) : -1);
}

// Calls f for each part of s between separators, empty parts included (as QString::split).
template<typename F>
void forEachPart(QStringView s, char16_t sep, F f)
{
    qsizetype from = 0;
    for (;;) {
        qsizetype to = from;
        while (to < s.size() && s[to].unicode() != sep)
            ++to;
        if (!f(s.mid(from, to - from)) || to >= s.size())
            return;
        from = to + 1;
    }
}

// Flag entry of a module rule beyond the 15th: the best rule's flag stays what it was.
constexpr qint8 kKeepFlag = -3;

struct ModBest {
    int score = 0;
    int k = 0;
    int flag = -1;
};

// code -> syndromes lists from (code, syndrome) pairs in syndrome order: counted, then placed
void buildLists(const std::vector<std::pair<int, int>> &pairs, int codes, std::vector<int> &start,
                std::vector<int> &syns)
{
    start.assign(size_t(codes) + 1, 0);
    for (const auto &pr : pairs)
        ++start[size_t(pr.first) + 1];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    syns.resize(pairs.size());
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (const auto &pr : pairs)
        syns[size_t(fill[size_t(pr.first)]++)] = pr.second;
}
} // namespace

int ChrToInt(QChar c)
{
    return chrToInt(c);
}

int TSynIndex::NumMap::intern(int key, int value)
{
    if (2 * (m_size + 1) > int(m_keys.size()))
        grow();
    quint32 h = slot(key);
    for (; m_keys[h] >= 0; h = (h + 1) & m_mask)
        if (m_keys[h] == key)
            return m_vals[h];
    m_keys[h] = key;
    m_vals[h] = value;
    ++m_size;
    return value;
}

void TSynIndex::NumMap::grow()
{
    const std::vector<int> keys = std::move(m_keys), vals = std::move(m_vals);
    const size_t cap = keys.empty() ? 64 : keys.size() * 2;
    m_keys.assign(cap, -1);
    m_vals.assign(cap, -1);
    m_mask = quint32(cap - 1);
    m_shift = 32 - std::countr_zero(cap);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] < 0)
            continue;
        quint32 h = slot(keys[i]);
        while (m_keys[h] >= 0)
            h = (h + 1) & m_mask;
        m_keys[h] = keys[i];
        m_vals[h] = vals[i];
    }
}

int TSynIndex::internCode(QStringView code)
{
    const int v = fiveDigits(code);
    if (v >= 0) {
        const int id = m_numCodes.intern(v, m_codeCount);
        if (id == m_codeCount)
            ++m_codeCount;
        return id;
    }
    const QString text = code.toString();
    const auto it = m_textCodes.constFind(text);
    if (it != m_textCodes.constEnd())
        return it.value();
    m_textCodes.insert(text, m_codeCount);
    m_textCodeOfFive = m_textCodeOfFive || text.size() == 5;
    return m_codeCount++;
}

int TSynIndex::codeId(QStringView code) const
{
    const int v = fiveDigits(code);
    if (v >= 0)
        return m_numCodes.find(v);
    if (m_textCodes.isEmpty())
        return -1;
    // a view on the caller's characters: no copy for the look-up
    return m_textCodes.value(QString::fromRawData(code.data(), code.size()), -1);
}

int TSynIndex::depId(QStringView dep) const
{
    return m_depDict.value(QString::fromRawData(dep.data(), dep.size()), -1);
}

// r (one digit), s (two digits) and five-character codes. Returns the group's index, or -1 when the
// group lacks its digits (left out). A trailing piece shorter than a code is ignored.
int TSynIndex::compileGroup(QStringView text)
{
    const int r = digitAt(text, 0), s1 = digitAt(text, 1), s2 = digitAt(text, 2);
    if (r < 0 || s1 < 0 || s2 < 0)
        return -1;
    Group g;
    g.r = r;
    g.s = s1 * 10 + s2;
    g.codeBegin = int(m_codeIds.size());
    for (qsizetype i = 3; i + 5 <= text.size(); i += 5)
        m_codeIds.push_back(internCode(text.mid(i, 5)));
    g.codeEnd = int(m_codeIds.size());
    m_groups.push_back(g);
    return int(m_groups.size()) - 1;
}

// Rules joined by "&" up to the first empty rule; each rule at most 10 groups.
void TSynIndex::compileRules(QStringView list, int &begin, int &end, int &maxScore)
{
    begin = end = int(m_rules.size());
    maxScore = 0;
    if (list.isEmpty())
        return;
    forEachPart(list, u'&', [&](QStringView ruleText) {
        if (ruleText.isEmpty())
            return false;
        Rule rule;
        rule.groupBegin = int(m_groups.size());
        int total = 0, i = 0;
        forEachPart(ruleText, u'-', [&](QStringView group) {
            const int gi = compileGroup(group);
            if (gi >= 0)
                total += m_groups[size_t(gi)].s;
            return ++i < 10;
        });
        rule.groupEnd = int(m_groups.size());
        m_rules.push_back(rule);
        maxScore = std::max(maxScore, total);
        return true;
    });
    end = int(m_rules.size());
}

// The block of each group runs from its first entry ("-g1") to the first entry of the next group after
// it, or to the end of the text when there is none. Positions count in "-" + entries.
void TSynIndex::compileMust(const QString &sym, Syn &syn)
{
    syn.mustBegin = int(m_must.size());
    m_must.resize(m_must.size() + 15);
    // every "-g1" marker, in text order
    struct Marker {
        int pos;
        int g;
    };
    Marker markers[64];
    int count = 0;
    std::vector<Marker> more;
    const qsizetype n = sym.size();
    const QChar *c = sym.constData();
    for (qsizetype p = 0; p + 1 < n; ++p) {
        if (c[p + 1].unicode() != u'1' || (p > 0 && c[p - 1].unicode() != u'-'))
            continue;
        const int g = chrToInt(c[p]);
        if (g < 1)
            continue;
        if (count < 64)
            markers[count++] = {int(p), g};
        else
            more.push_back({int(p), g});
    }
    if (!more.empty())
        more.insert(more.begin(), markers, markers + count);
    const Marker *all = more.empty() ? markers : more.data();
    const int total = more.empty() ? count : int(more.size());
    int first[16];
    std::fill(first, first + 16, -1);
    for (int i = total - 1; i >= 0; --i)
        first[all[i].g] = i;
    for (int g = 1; g <= 15; ++g) {
        if (first[g] < 0)
            continue;
        const int p = all[first[g]].pos;
        qsizetype q = n + 1;  // the end of "-" + entries
        if (g < 15)
            for (int i = first[g] + 1; i < total; ++i)
                if (all[i].g == g + 1 && all[i].pos > p) {
                    q = all[i].pos;
                    break;
                }
        // the block is "-" plus the entries [p, q - 1); its leading "-" starts no entry
        const qsizetype from = p, to = q - 1;
        const int must = p + 3 < q ? digitAt(sym, p + 2) : -1;
        if (must <= 0)
            continue;
        MustGroup &mg = m_must[size_t(syn.mustBegin + g - 1)];
        mg.n = must;
        mg.codeBegin = int(m_codeIds.size());
        forEachPart(QStringView(sym).mid(from, to - from), u'-', [&](QStringView e) {
            if (!e.isEmpty() && (must == 9 || digitAt(e, 2) == must))
                m_codeIds.push_back(internCode(e.size() > 5 ? e.mid(5, 5) : QStringView()));
            return true;
        });
        mg.codeEnd = int(m_codeIds.size());
    }
}

TSynIndex::TSynIndex(const QVector<TDisease> &DiseaseStuc, int MaxId)
    : m_store(DiseaseStuc)
{
    m_count = int(qMin<qsizetype>(qMax(MaxId, 0), m_store.size()));
    m_syns.resize(size_t(m_count));
    // (five-digit piece, first occurrence) in syndrome order
    struct First {
        int key;
        Posting post;
    };
    std::vector<First> firsts;
    {
        qsizetype chars = 0;
        for (int i = 0; i < m_count; ++i)
            chars += m_store.at(i).SymIdStr.size();
        firsts.reserve(size_t(chars));
    }
    // pieces seen in the current syndrome (open addressing, by syndrome stamp): only the first counts
    std::vector<int> seenKey(1024), seenSyn(1024, -1);
    for (int i = 0; i < m_count; ++i) {
        const TDisease &d = m_store.at(i);
        Syn &syn = m_syns[size_t(i)];
        syn.active = d.Id != 0 && d.SymIdStr.size() >= 10;
        if (!syn.active)
            continue;

        syn.depBegin = int(m_depIds.size());
        auto internDep = [this](QStringView dep) {
            if (dep.isEmpty())
                return true;  // an empty part names no department
            const QString text = dep.toString();
            const auto it = m_depDict.constFind(text);
            int id;
            if (it != m_depDict.constEnd()) {
                id = it.value();
            } else {
                id = int(m_depDict.size());
                m_depDict.insert(text, id);
            }
            m_depIds.push_back(id);
            return true;
        };
        internDep(d.Dep1);
        forEachPart(d.Dep2, u',', internDep);
        syn.depEnd = int(m_depIds.size());

        syn.hasCardinal = !d.CardinalSymptom.isEmpty();
        syn.cardBegin = int(m_groups.size());
        if (syn.hasCardinal) {
            int g = 0;
            forEachPart(d.CardinalSymptom, u'-', [&](QStringView group) {
                const int gi = compileGroup(group);
                if (gi >= 0)
                    syn.cardPenalty += m_groups[size_t(gi)].s;
                return ++g < 5;
            });
        }
        syn.cardEnd = int(m_groups.size());

        int unused = 0;
        compileRules(d.DecWeightSymIdStr, syn.decBegin, syn.decEnd, unused);
        compileRules(d.DifferentialDiagnosis, syn.diffBegin, syn.diffEnd, unused);
        compileRules(d.SymModIdStr, syn.modBegin, syn.modEnd, syn.maxModScore);
        syn.flagStrEmpty = d.MatchModFlagStr.isEmpty();
        syn.flagBegin = int(m_flags.size());
        for (int k = 1; k <= syn.modEnd - syn.modBegin; ++k) {
            if (k > 15) {
                m_flags.push_back(kKeepFlag);  // only the first 15 rules have flag digits
                continue;
            }
            const int f = digitAt(d.MatchModFlagStr, k - 1);
            m_flags.push_back(qint8(f >= 0 ? f : -1));
        }

        const int groups = int(qMin<qsizetype>(d.ORValue.size(), 15));
        for (int g = 1; g <= groups; ++g) {
            const int r = digitAt(d.ORValue, g - 1), w1 = digitAt(d.Weight, 2 * g - 2),
                      w2 = digitAt(d.Weight, 2 * g - 1);
            if (r < 0 || w1 < 0 || w2 < 0)
                continue;  // a group without readable digits is left out
            syn.R[g] = quint8(r);
            syn.W[g] = quint8(w1 * 10 + w2);
            if (r > 0) {
                syn.Q[g] = quint8(syn.W[g] / r);
                syn.requiredMask |= quint16(1u << g);
            }
        }
        syn.requiredCount = quint8(std::popcount(syn.requiredMask));
        compileMust(d.SymIdStr, syn);

        // Every run of five digits, read once with a rolling number.
        const QString &sym = d.SymIdStr;
        if (size_t(sym.size()) * 2 > seenKey.size()) {
            seenKey.assign(std::bit_ceil(size_t(sym.size()) * 2), 0);
            seenSyn.assign(seenKey.size(), -1);
        }
        const quint32 seenMask = quint32(seenKey.size() - 1);
        const QChar *data = sym.constData();
        int digits = 0, v = 0;
        for (qsizetype p = 0; p < sym.size(); ++p) {
            const char16_t ch = data[p].unicode();
            if (ch < u'0' || ch > u'9') {
                digits = v = 0;
                continue;
            }
            if (digits >= 5)
                v -= (data[p - 5].unicode() - u'0') * 10000;  // the digit that leaves the window
            v = v * 10 + (ch - u'0');
            if (++digits < 5)
                continue;
            quint32 h = (quint32(v) * 2654435761u) >> 16 & seenMask;
            while (seenSyn[h] == i && seenKey[h] != v)
                h = (h + 1) & seenMask;
            if (seenSyn[h] == i)
                continue;  // only the first occurrence counts
            seenSyn[h] = i;
            seenKey[h] = v;
            First f{v, {i, 0, -1}};
            readAround(data, p - 4, f.post.digit, f.post.group);
            firsts.push_back(f);
        }
    }

    // A stable radix sort on the piece (below 2^17) keeps each piece's postings in syndrome order: one
    // pass for a large store, two with small counters for a small one.
    {
        std::vector<First> sorted(firsts.size());
        const int bits = firsts.size() > (1u << 16) ? 17 : 9;
        const quint32 mask = (1u << bits) - 1;
        std::vector<int> start(size_t(mask) + 2);
        for (int shift = 0; shift < 17; shift += bits) {
            std::fill(start.begin(), start.end(), 0);
            for (const First &f : firsts)
                ++start[size_t((quint32(f.key) >> shift) & mask) + 1];
            for (size_t b = 1; b < start.size(); ++b)
                start[b] += start[b - 1];
            for (const First &f : firsts)
                sorted[size_t(start[size_t((quint32(f.key) >> shift) & mask)]++)] = f;
            firsts.swap(sorted);
        }
    }
    m_postings.resize(firsts.size());
    for (size_t j = 0; j < firsts.size(); ++j) {
        if (j == 0 || firsts[j].key != firsts[j - 1].key) {
            m_keyList.push_back(firsts[j].key);
            m_keyStart.push_back(int(j));
        }
        m_postings[j] = firsts[j].post;
    }
    m_keyStart.push_back(int(firsts.size()));

    // rule codes -> syndromes, so a run evaluates only rules that a visit code reaches; required cardinal
    // codes -> syndromes, so a run with a chief complaint looks only at the syndromes it names
    std::vector<std::pair<int, int>> rulePairs, primPairs;
    for (int i = 0; i < m_count; ++i) {
        const Syn &syn = m_syns[size_t(i)];
        if (!syn.active)
            continue;
        const size_t before = rulePairs.size();
        for (int ri = syn.decBegin; ri < syn.modEnd; ++ri)  // decrement, differential, module rules
            for (int gi = m_rules[size_t(ri)].groupBegin; gi < m_rules[size_t(ri)].groupEnd; ++gi)
                for (int c = m_groups[size_t(gi)].codeBegin; c < m_groups[size_t(gi)].codeEnd; ++c)
                    rulePairs.emplace_back(m_codeIds[size_t(c)], i);
        std::sort(rulePairs.begin() + qsizetype(before), rulePairs.end());
        rulePairs.erase(std::unique(rulePairs.begin() + qsizetype(before), rulePairs.end()), rulePairs.end());
        const size_t primBefore = primPairs.size();
        for (int gi = syn.cardBegin; gi < syn.cardEnd; ++gi)
            if (m_groups[size_t(gi)].r > 0)
                for (int c = m_groups[size_t(gi)].codeBegin; c < m_groups[size_t(gi)].codeEnd; ++c)
                    primPairs.emplace_back(m_codeIds[size_t(c)], i);
        std::sort(primPairs.begin() + qsizetype(primBefore), primPairs.end());
        primPairs.erase(std::unique(primPairs.begin() + qsizetype(primBefore), primPairs.end()), primPairs.end());
    }
    buildLists(rulePairs, m_codeCount, m_ruleSynStart, m_ruleSyns);
    buildLists(primPairs, m_codeCount, m_primSynStart, m_primSyns);

    m_eqStamp.assign(size_t(m_codeCount), 0);
    m_joinStamp.assign(size_t(m_codeCount), 0);
    m_depStamp.assign(m_depDict.size(), 0);
    m_ruleStamp.assign(size_t(m_count), 0);
    m_primStamp.assign(size_t(m_count), 0);
    m_acc.resize(size_t(m_count));
    m_walk.assign((size_t(m_count) + 63) / 64, 0);
    m_depOk.assign(m_walk.size(), 0);
}

bool TSynIndex::matches(const QVector<TDisease> &DiseaseStuc, int MaxId) const
{
    return DiseaseStuc.constData() == m_store.constData() && DiseaseStuc.size() == m_store.size()
        && int(qMin<qsizetype>(qMax(MaxId, 0), DiseaseStuc.size())) == m_count;
}

int TSynIndex::ruleScore(const Rule &rule) const
{
    int score = 0;
    for (int gi = rule.groupBegin; gi < rule.groupEnd; ++gi) {
        const Group &g = m_groups[size_t(gi)];
        int found = 0;
        for (int c = g.codeBegin; c < g.codeEnd; ++c)
            if (m_joinStamp[size_t(m_codeIds[size_t(c)])] == m_gen)
                ++found;
        if (g.r > 0) {
            if (found < g.r)
                return 0;
            score += g.s;
        } else if (found >= 1) {
            score += g.s;
        }
    }
    return score;
}

bool TSynIndex::mustFails(const MustGroup &mg) const
{
    if (mg.n == 9) {
        for (int c = mg.codeBegin; c < mg.codeEnd; ++c)
            if (m_eqStamp[size_t(m_codeIds[size_t(c)])] != m_gen)
                return true;
        return false;
    }
    int found = 0;
    for (int c = mg.codeBegin; c < mg.codeEnd; ++c)
        if (m_eqStamp[size_t(m_codeIds[size_t(c)])] == m_gen)
            ++found;
    return found < mg.n;
}

void TSynIndex::GetIllBySymLst(const QStringList &LstSymId, int OutCountLmt, int OutPreLmt, int /*SortType*/,
                               QList<TIll> &DiseaseLst, const QString &DepStr,
                               const QString &ChiefComplainStr) const
{
    const int keep = qMax(OutCountLmt, 0);
    if (++m_gen == 0) {  // stamps wrapped: start clean
        for (auto *v : {&m_eqStamp, &m_joinStamp, &m_depStamp, &m_ruleStamp, &m_primStamp})
            std::fill(v->begin(), v->end(), 0);
        for (Acc &acc : m_acc)
            acc.stamp = 0;
        m_gen = 1;
    }
    const quint32 gen = m_gen;
    std::fill(m_walk.begin(), m_walk.end(), 0);

    // With a chief complaint only the syndromes with one of its parts in a required cardinal group count.
    const bool withChief = !ChiefComplainStr.isEmpty();
    if (withChief)
        forEachPart(ChiefComplainStr, u',', [&](QStringView part) {
            const int id = codeId(part);
            if (id >= 0)
                for (int i = m_primSynStart[size_t(id)]; i < m_primSynStart[size_t(id) + 1]; ++i)
                    m_primStamp[size_t(m_primSyns[size_t(i)])] = gen;
            return true;
        });
    auto counts = [&](int s) { return !withChief || m_primStamp[size_t(s)] == gen; };

    // Which rule codes the visit holds: equal to a code, within the codes joined by line breaks; which
    // departments are allowed.
    for (const QString &code : LstSymId) {
        const int id = codeId(code);
        if (id >= 0)
            m_eqStamp[size_t(id)] = gen;
    }
    const QString joined = LstSymId.join(u'\n');
    auto joinedCode = [&](int id) {
        if (id < 0 || m_joinStamp[size_t(id)] == gen)
            return;
        m_joinStamp[size_t(id)] = gen;
        for (int i = m_ruleSynStart[size_t(id)]; i < m_ruleSynStart[size_t(id) + 1]; ++i) {
            const int s = m_ruleSyns[size_t(i)];
            if (m_ruleStamp[size_t(s)] == gen || !counts(s))
                continue;
            m_ruleStamp[size_t(s)] = gen;
            // without an entry hit only the module rules could lift it to the threshold
            const int best = m_syns[size_t(s)].maxModScore;
            if (best > 0 && best >= OutPreLmt)
                m_walk[size_t(s) >> 6] |= quint64(1) << (s & 63);
        }
    };
    {
        const QChar *data = joined.constData();
        int digits = 0, v = 0;
        for (qsizetype p = 0; p < joined.size(); ++p) {
            const char16_t ch = data[p].unicode();
            if (ch < u'0' || ch > u'9') {
                digits = 0;
                continue;
            }
            v = (v * 10 + (ch - u'0')) % 100000;
            if (++digits >= 5)
                joinedCode(m_numCodes.find(v));
        }
        if (m_textCodeOfFive)
            for (qsizetype p = 0; p + 5 <= joined.size(); ++p)
                if (fiveDigits(QStringView(joined).mid(p, 5)) < 0)
                    joinedCode(codeId(QStringView(joined).mid(p, 5)));
    }
    // Which syndromes the departments allow; the list rarely changes between runs.
    if (!m_depValid || DepStr != m_depKey) {
        forEachPart(DepStr, u',', [&](QStringView part) {
            const int id = part.isEmpty() ? -1 : depId(part);
            if (id >= 0)
                m_depStamp[size_t(id)] = gen;
            return true;
        });
        std::fill(m_depOk.begin(), m_depOk.end(), 0);
        for (int s = 0; s < m_count; ++s) {
            const Syn &syn = m_syns[size_t(s)];
            for (int i = syn.depBegin; i < syn.depEnd; ++i)
                if (m_depStamp[size_t(m_depIds[size_t(i)])] == gen) {
                    m_depOk[size_t(s) >> 6] |= quint64(1) << (s & 63);
                    break;
                }
        }
        m_depKey = DepStr;
        m_depValid = true;
    }

    // First occurrence of every code in every syndrome's entries.
    for (int ci = 0; ci < LstSymId.size(); ++ci) {
        const QString &code = LstSymId.at(ci);
        if (code.isEmpty())
            continue;
        const bool inChief = withChief && ChiefComplainStr.contains(code);
        const int v = fiveDigits(code);
        if (v >= 0) {
            const auto it = std::lower_bound(m_keyList.begin(), m_keyList.end(), v);
            if (it == m_keyList.end() || *it != v)
                continue;
            const size_t k = size_t(it - m_keyList.begin());
            const Posting *post = m_postings.data() + m_keyStart[k], *end = m_postings.data() + m_keyStart[k + 1];
            if (withChief) {
                for (; post != end; ++post)
                    if (m_primStamp[size_t(post->syn)] == gen)
                        addHit(post->syn, post->digit, post->group, inChief);
            } else {
                for (; post != end; ++post)
                    addHit(post->syn, post->digit, post->group, false);
            }
        } else {
            // not in the index: the first occurrence in each syndrome's own text
            for (int s = 0; s < m_count; ++s) {
                if (!m_syns[size_t(s)].active || !counts(s))
                    continue;
                const QString &sym = m_store.at(s).SymIdStr;
                const qsizetype pos = sym.indexOf(code);
                if (pos >= 0) {
                    qint8 digit, group;
                    readAround(sym.constData(), pos, digit, group);
                    addHit(s, digit, group, inChief);
                }
            }
        }
    }
    // The syndromes reached, in store order (the ranking of ties depends on it).
    for (size_t w = 0; w < m_walk.size(); ++w)
        for (quint64 bits = m_walk[w] & m_depOk[w]; bits; bits &= bits - 1) {
            const int s = int(w * 64 + size_t(std::countr_zero(bits)));
            const Syn &syn = m_syns[size_t(s)];
            const bool hasHits = m_acc[size_t(s)].stamp == gen;

            // Symptom entries. The order of the hits does not matter: a group's count is the number of its
            // hits, and a group whose must rule fails always ends below zero.
            int entryScore = 0, symCount = 0;
            if (hasHits) {
                const Acc &acc = m_acc[size_t(s)];
                const int *M = acc.M;
                int c1 = syn.requiredCount, c2 = 0;
                for (unsigned m = acc.groups & syn.requiredMask; m; m &= m - 1) {
                    const int g = std::countr_zero(m);
                    const MustGroup &mg = m_must[size_t(syn.mustBegin + g - 1)];
                    if (mg.n != 0 && mustFails(mg)) {
                        --c1;
                        continue;
                    }
                    symCount += M[g];
                    if (M[g] >= syn.R[g]) {
                        entryScore += syn.W[g];
                        ++c2;
                    } else {
                        entryScore += syn.Q[g] * M[g];
                    }
                }
                entryScore += acc.adds;
                if (c1 > 4 && c1 == c2)
                    entryScore += 50;
            }

            // Rules no visit code reaches score 0; the best module rule adds at most its groups' scores.
            const bool rulesReached = m_ruleStamp[size_t(s)] == gen;
            const int bound = entryScore + (rulesReached ? syn.maxModScore : 0);
            if (bound < OutPreLmt || bound <= 0)
                continue;
            ModBest mod;
            if (rulesReached)
                for (int ri = syn.modBegin; ri < syn.modEnd; ++ri) {
                    const int sc = ruleScore(m_rules[size_t(ri)]);
                    if (sc > mod.score) {
                        mod.score = sc;
                        mod.k = ri - syn.modBegin + 1;
                        // Among the first 15 a rule without its flag digit has no flag, whatever an earlier rule
                        // had; a later rule has no digit of its own and leaves the earlier best's flag.
                        const int f = m_flags[size_t(syn.flagBegin + mod.k - 1)];
                        if (f != kKeepFlag)
                            mod.flag = f;
                    }
                }
            if (syn.flagStrEmpty)
                mod.flag = -1;
            // Differential and decrement rules only lower the score.
            int score = entryScore + mod.score;
            if (score < OutPreLmt || score <= 0)
                continue;
            if (rulesReached) {
                int decRate = 0;
                for (int ri = syn.diffBegin; ri < syn.diffEnd; ++ri)
                    decRate = std::max(decRate, ruleScore(m_rules[size_t(ri)]));
                int decWeight = 0;
                for (int ri = syn.decBegin; ri < syn.decEnd; ++ri)
                    decWeight += ruleScore(m_rules[size_t(ri)]);
                score -= decRate + decWeight;
                if (score < OutPreLmt)
                    continue;
            }
            if (syn.hasCardinal) {
                bool ok = true;
                for (int gi = syn.cardBegin; gi < syn.cardEnd && ok; ++gi) {
                    const Group &g = m_groups[size_t(gi)];
                    if (g.r <= 0)
                        continue;
                    int found = 0;
                    for (int c = g.codeBegin; c < g.codeEnd; ++c)
                        if (m_eqStamp[size_t(m_codeIds[size_t(c)])] == gen)
                            ++found;
                    ok = found >= g.r;
                }
                if (!ok) {
                    score -= syn.cardPenalty;
                    if (score < OutPreLmt)
                        continue;
                }
            }
            if (score <= 0)
                continue;
            if (mod.flag == 1)
                score = 150;

            // Ranking: behind every candidate with a higher score, or an equal score and a higher count.
            int pos = 0;
            for (const TIll &x : DiseaseLst)
                if (x.SymWeight > score || (x.SymWeight == score && x.SymCount > symCount))
                    ++pos;
            if (pos >= keep)
                continue;  // would be cut at the end anyway

            const TDisease &d = m_store.at(s);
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
            if (mod.k > 0) {
                // The k-th formula id; a missing or empty entry keeps "0".
                const QStringList ids = d.ModPreIdStr.split(u'&');
                if (mod.k <= ids.size() && !ids.at(mod.k - 1).isEmpty()) {
                    ill.ModPreId = ids.at(mod.k - 1);
                    if (ill.ModPreId != QLatin1String("0"))
                        ill.FromType = 3;
                }
            }
            DiseaseLst.insert(pos, ill);
            while (DiseaseLst.size() > keep)
                DiseaseLst.removeLast();
        }
    while (DiseaseLst.size() > keep)
        DiseaseLst.removeLast();
}

namespace {
std::shared_ptr<TSynIndex> &cachedIndex()
{
    static std::shared_ptr<TSynIndex> index;
    return index;
}
} // namespace

void PrepareIndex(const QVector<TDisease> &DiseaseStuc, int MaxId)
{
    auto &index = cachedIndex();
    if (!index || !index->matches(DiseaseStuc, MaxId)) {
        index.reset();  // the old compiled copy goes before the new one is built
        index = std::make_shared<TSynIndex>(DiseaseStuc, MaxId);
    }
}

bool InstallIndex(std::shared_ptr<TSynIndex> index, const QVector<TDisease> &DiseaseStuc, int MaxId)
{
    if (!index || !index->matches(DiseaseStuc, MaxId))
        return false;
    cachedIndex() = std::move(index);
    return true;
}

bool IndexReady(const QVector<TDisease> &DiseaseStuc, int MaxId)
{
    const auto &index = cachedIndex();
    return index && index->matches(DiseaseStuc, MaxId);
}

void GetIllBySymLst(const QStringList &LstSymId, int OutCountLmt, int OutPreLmt, int SortType,
                    QList<TIll> &DiseaseLst, const QString &DepStr, const QString &ChiefComplainStr,
                    const QVector<TDisease> &DiseaseStuc, int MaxId)
{
    PrepareIndex(DiseaseStuc, MaxId);
    auto &index = cachedIndex();
    index->GetIllBySymLst(LstSymId, OutCountLmt, OutPreLmt, SortType, DiseaseLst, DepStr, ChiefComplainStr);
}

void ResetIndexCache()
{
    cachedIndex().reset();
}

} // namespace UAnalyzeShare
