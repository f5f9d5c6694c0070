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

int digitAt(const QString &s, qsizetype i)
{
    if (i < 0 || i >= s.size())
        return -1;
    const QChar c = s.at(i);
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : -1;
}

const char *const kMarkers[15] = {"-11", "-21", "-31", "-41", "-51", "-61", "-71", "-81",
                                  "-91", "-a1", "-b1", "-c1", "-d1", "-e1", "-f1"};

// Five ASCII characters packed into one number (7 bits each); false for anything else.
bool packKey(const QChar *p, quint64 &key)
{
    key = 0;
    for (int i = 0; i < 5; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= 0x80)
            return false;
        key |= quint64(c) << (7 * i);
    }
    return true;
}

bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// What a first occurrence at pos contributes: the score digit before it and the group it names.
void readAround(const QString &sym, qsizetype pos, qint8 &digit, qint8 &group)
{
    const int d = digitAt(sym, pos - 2);
    digit = qint8(d > 0 ? d : 0);
    group = qint8(pos >= 5 ? chrToInt(sym.at(pos - 5)) : -1);
}

// Flag entry of a module rule beyond the 15th: the best rule's flag stays what it was.
constexpr qint8 kKeepFlag = -3;

struct ModBest {
    int score = 0;
    int k = 0;
    int flag = -1;
};

} // namespace

int ChrToInt(QChar c)
{
    return chrToInt(c);
}

int TSynIndex::internCode(const QString &code)
{
    auto it = m_codeDict.constFind(code);
    if (it != m_codeDict.constEnd())
        return it.value();
    const int id = int(m_codeDict.size());
    m_codeDict.insert(code, id);
    return id;
}

// r (one digit), s (two digits) and five-character codes. Returns the group's index, or -1 when the
// group lacks its digits (left out). A trailing piece shorter than a code is ignored.
int TSynIndex::compileGroup(const QString &text)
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
void TSynIndex::compileRules(const QString &list, int &begin, int &end, int &maxScore)
{
    begin = end = int(m_rules.size());
    maxScore = 0;
    if (list.isEmpty())
        return;
    const QStringList rules = list.split(u'&');
    for (const QString &ruleText : rules) {
        if (ruleText.isEmpty())
            break;
        Rule rule;
        rule.groupBegin = int(m_groups.size());
        const QStringList groups = ruleText.split(u'-');
        int total = 0;
        for (int i = 0; i < groups.size() && i < 10; ++i) {
            const int gi = compileGroup(groups.at(i));
            if (gi >= 0)
                total += m_groups[gi].s;
        }
        rule.groupEnd = int(m_groups.size());
        m_rules.push_back(rule);
        maxScore = std::max(maxScore, total);
    }
    end = int(m_rules.size());
}

// The block of each group runs from its first entry ("-g1") to the first entry of the next group, or to
// the end of the text when that group has none.
void TSynIndex::compileMust(const TDisease &d, Syn &syn)
{
    syn.mustBegin = int(m_must.size());
    const QString s = QStringLiteral("-") + d.SymIdStr;
    for (int g = 1; g <= 15; ++g) {
        MustGroup mg;
        const qsizetype p = s.indexOf(QLatin1String(kMarkers[g - 1]));
        if (p >= 0) {
            const qsizetype q = g < 15 ? s.indexOf(QLatin1String(kMarkers[g]), p + 1) : -1;
            const QString block = q < 0 ? s.mid(p) : s.mid(p, q - p);
            const int n = digitAt(block, 3);
            if (n > 0) {
                mg.n = n;
                mg.codeBegin = int(m_codeIds.size());
                const QStringList entries = block.split(u'-', Qt::SkipEmptyParts);
                for (const QString &e : entries)
                    if (n == 9 || digitAt(e, 2) == n)
                        m_codeIds.push_back(internCode(e.mid(5, 5)));
                mg.codeEnd = int(m_codeIds.size());
            }
        }
        m_must.push_back(mg);
    }
}

TSynIndex::TSynIndex(const QVector<TDisease> &DiseaseStuc, int MaxId)
    : m_store(DiseaseStuc)
{
    m_count = int(qMin<qsizetype>(qMax(MaxId, 0), m_store.size()));
    m_syns.resize(m_count);
    struct Triple {
        quint64 key;
        int syn;
        int pos;
    };
    std::vector<Triple> triples;
    for (int i = 0; i < m_count; ++i) {
        const TDisease &d = m_store.at(i);
        Syn &syn = m_syns[i];
        syn.active = d.Id != 0 && d.SymIdStr.size() >= 10;
        if (!syn.active)
            continue;

        syn.depBegin = int(m_depIds.size());
        auto internDep = [this](const QString &dep) {
            if (dep.isEmpty())
                return;  // an empty part names no department
            auto it = m_depDict.constFind(dep);
            int id;
            if (it != m_depDict.constEnd()) {
                id = it.value();
            } else {
                id = int(m_depDict.size());
                m_depDict.insert(dep, id);
            }
            m_depIds.push_back(id);
        };
        internDep(d.Dep1);
        for (const QString &p : d.Dep2.split(u','))
            internDep(p);
        syn.depEnd = int(m_depIds.size());

        syn.hasCardinal = !d.CardinalSymptom.isEmpty();
        syn.cardBegin = int(m_groups.size());
        if (syn.hasCardinal) {
            const QStringList groups = d.CardinalSymptom.split(u'-');
            for (int g = 0; g < groups.size() && g < 5; ++g) {
                const int gi = compileGroup(groups.at(g));
                if (gi >= 0)
                    syn.cardPenalty += m_groups[gi].s;
            }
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
            if (r > 0)
                syn.requiredMask |= quint16(1u << g);
        }
        compileMust(d, syn);

        const QString &sym = d.SymIdStr;
        syn.slow = !isAscii(sym);
        if (syn.slow) {
            m_slowSyns.push_back(i);
            continue;
        }
        const QChar *data = sym.constData();
        for (qsizetype p = 0; p + 5 <= sym.size(); ++p) {
            quint64 key;
            packKey(data + p, key);
            triples.push_back({key, i, int(p)});
        }
    }

    // The triples come in (syndrome, position) order, so a stable radix sort on the 35-bit key alone
    // gives (key, syndrome, position) order.
    {
        std::vector<Triple> sorted(triples.size());
        constexpr int kBits = 12;
        std::vector<quint32> counts((1u << kBits) + 1);
        for (int shift = 0; shift < 35; shift += kBits) {
            std::fill(counts.begin(), counts.end(), 0);
            for (const Triple &t : triples)
                ++counts[((t.key >> shift) & ((1u << kBits) - 1)) + 1];
            for (size_t b = 1; b < counts.size(); ++b)
                counts[b] += counts[b - 1];
            for (const Triple &t : triples)
                sorted[counts[(t.key >> shift) & ((1u << kBits) - 1)]++] = t;
            triples.swap(sorted);
        }
    }
    for (size_t i = 0; i < triples.size(); ++i) {
        const Triple &t = triples[i];
        if (i > 0 && triples[i - 1].key == t.key && triples[i - 1].syn == t.syn)
            continue;  // only the first occurrence counts
        if (m_keys.empty() || m_keys.back() != t.key) {
            m_keys.push_back(t.key);
            m_keyStart.push_back(int(m_postings.size()));
        }
        Posting post{t.syn, 0, -1};
        readAround(m_store.at(t.syn).SymIdStr, t.pos, post.digit, post.group);
        m_postings.push_back(post);
    }
    m_keyStart.push_back(int(m_postings.size()));

    // module-rule codes -> syndromes, so a visit skips syndromes that neither an entry nor a rule reaches
    std::vector<std::pair<int, int>> modPairs;
    for (int i = 0; i < m_count; ++i) {
        const Syn &syn = m_syns[i];
        if (!syn.active)
            continue;
        for (int ri = syn.modBegin; ri < syn.modEnd; ++ri)
            for (int gi = m_rules[ri].groupBegin; gi < m_rules[ri].groupEnd; ++gi)
                for (int c = m_groups[gi].codeBegin; c < m_groups[gi].codeEnd; ++c)
                    modPairs.emplace_back(m_codeIds[c], i);
    }
    std::sort(modPairs.begin(), modPairs.end());
    modPairs.erase(std::unique(modPairs.begin(), modPairs.end()), modPairs.end());
    m_modSynStart.assign(m_codeDict.size() + 1, 0);
    for (const auto &pr : modPairs)
        ++m_modSynStart[pr.first + 1];
    for (size_t i = 1; i < m_modSynStart.size(); ++i)
        m_modSynStart[i] += m_modSynStart[i - 1];
    m_modSyns.reserve(modPairs.size());
    for (const auto &pr : modPairs)
        m_modSyns.push_back(pr.second);
    m_modTouched.assign(m_count, 0);

    m_eqStamp.assign(m_codeDict.size(), 0);
    m_joinStamp.assign(m_codeDict.size(), 0);
    m_ccStamp.assign(m_codeDict.size(), 0);
    m_depStamp.assign(m_depDict.size(), 0);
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
        const Group &g = m_groups[gi];
        int found = 0;
        for (int c = g.codeBegin; c < g.codeEnd; ++c)
            if (m_joinStamp[m_codeIds[c]] == m_gen)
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

bool TSynIndex::mustFails(const Syn &syn, int g) const
{
    const MustGroup &mg = m_must[syn.mustBegin + g - 1];
    if (mg.n == 0)
        return false;
    if (mg.n == 9) {
        for (int c = mg.codeBegin; c < mg.codeEnd; ++c)
            if (m_eqStamp[m_codeIds[c]] != m_gen)
                return true;
        return false;
    }
    int found = 0;
    for (int c = mg.codeBegin; c < mg.codeEnd; ++c)
        if (m_eqStamp[m_codeIds[c]] == m_gen)
            ++found;
    return found < mg.n;
}

void TSynIndex::GetIllBySymLst(const QStringList &LstSymId, int OutCountLmt, int OutPreLmt, int /*SortType*/,
                               QList<TIll> &DiseaseLst, const QString &DepStr,
                               const QString &ChiefComplainStr) const
{
    const int keep = qMax(OutCountLmt, 0);
    if (++m_gen == 0) {  // stamps wrapped: start clean
        std::fill(m_eqStamp.begin(), m_eqStamp.end(), 0);
        std::fill(m_joinStamp.begin(), m_joinStamp.end(), 0);
        std::fill(m_ccStamp.begin(), m_ccStamp.end(), 0);
        std::fill(m_depStamp.begin(), m_depStamp.end(), 0);
        std::fill(m_modTouched.begin(), m_modTouched.end(), 0);
        m_gen = 1;
    }
    const quint32 gen = m_gen;

    // Which rule codes the visit holds: equal to a code, within the codes joined by line breaks, among
    // the chief-complaint parts; which departments are allowed.
    for (const QString &code : LstSymId) {
        const int id = m_codeDict.value(code, -1);
        if (id >= 0)
            m_eqStamp[id] = gen;
    }
    const QString joined = LstSymId.join(u'\n');
    for (qsizetype p = 0; p + 5 <= joined.size(); ++p) {
        const int id = m_codeDict.value(joined.mid(p, 5), -1);
        if (id >= 0 && m_joinStamp[id] != gen) {
            m_joinStamp[id] = gen;
            for (int i = m_modSynStart[id]; i < m_modSynStart[id + 1]; ++i)
                m_modTouched[m_modSyns[i]] = gen;
        }
    }
    const bool withChief = !ChiefComplainStr.isEmpty();
    if (withChief)
        for (const QString &part : ChiefComplainStr.split(u',')) {
            const int id = m_codeDict.value(part, -1);
            if (id >= 0)
                m_ccStamp[id] = gen;
        }
    for (const QString &part : DepStr.split(u',', Qt::SkipEmptyParts)) {
        const int id = m_depDict.value(part, -1);
        if (id >= 0)
            m_depStamp[id] = gen;
    }

    // First occurrence of every code in every syndrome's entries, kept per syndrome in code order.
    m_hits.clear();
    m_hitHead.assign(m_count, -1);
    m_hitTail.assign(m_count, -1);
    auto addHit = [this](int syn, int code, qint8 digit, qint8 group) {
        const int idx = int(m_hits.size());
        m_hits.push_back({code, digit, group, -1});
        if (m_hitTail[syn] < 0)
            m_hitHead[syn] = idx;
        else
            m_hits[m_hitTail[syn]].next = idx;
        m_hitTail[syn] = idx;
    };
    // Where the packed index cannot answer: the first occurrence in the syndrome's own text.
    auto searchText = [&](int syn, int code, const QString &text) {
        const QString &sym = m_store.at(syn).SymIdStr;
        const qsizetype pos = sym.indexOf(text);
        if (pos >= 0) {
            qint8 digit, group;
            readAround(sym, pos, digit, group);
            addHit(syn, code, digit, group);
        }
    };
    for (int ci = 0; ci < LstSymId.size(); ++ci) {
        const QString &code = LstSymId.at(ci);
        if (code.isEmpty())
            continue;
        quint64 key;
        if (code.size() == 5 && packKey(code.constData(), key)) {
            const auto it = std::lower_bound(m_keys.begin(), m_keys.end(), key);
            if (it != m_keys.end() && *it == key) {
                const size_t k = size_t(it - m_keys.begin());
                for (int p = m_keyStart[k]; p < m_keyStart[k + 1]; ++p)
                    addHit(m_postings[p].syn, ci, m_postings[p].digit, m_postings[p].group);
            }
            for (int s : m_slowSyns)
                searchText(s, ci, code);
        } else {
            for (int s = 0; s < m_count; ++s)
                if (m_syns[s].active)
                    searchText(s, ci, code);
        }
    }
    std::vector<qint8> codeInChief(LstSymId.size(), -1);

    for (int s = 0; s < m_count; ++s) {
        const Syn &syn = m_syns[s];
        if (!syn.active)
            continue;
        bool depOk = false;
        for (int i = syn.depBegin; i < syn.depEnd && !depOk; ++i)
            depOk = m_depStamp[m_depIds[i]] == gen;
        if (!depOk)
            continue;
        if (withChief) {
            if (!syn.hasCardinal)
                continue;
            bool primary = false;
            for (int gi = syn.cardBegin; gi < syn.cardEnd && !primary; ++gi) {
                const Group &g = m_groups[gi];
                if (g.r <= 0)
                    continue;
                for (int c = g.codeBegin; c < g.codeEnd && !primary; ++c)
                    primary = m_ccStamp[m_codeIds[c]] == gen;
            }
            if (!primary)
                continue;
        }
        const bool hasHits = m_hitHead[s] >= 0;
        // Without a hit the entries score 0; only the module rules could lift the syndrome.
        if (!hasHits && (m_modTouched[s] != gen || syn.maxModScore <= 0 || syn.maxModScore < OutPreLmt))
            continue;

        // Symptom entries.
        int entryScore = 0, symCount = 0;
        if (hasHits) {
            int M[16] = {0};
            qint8 must[16] = {0};
            int adds = 0;
            for (int h = m_hitHead[s]; h >= 0; h = m_hits[h].next) {
                adds += m_hits[h].digit;
                const int g = m_hits[h].group;
                if (g < 1)
                    continue;
                M[g] += 1;
                if (M[g] >= 0) {
                    if (must[g] == 0)
                        must[g] = mustFails(syn, g) ? 2 : 1;
                    if (must[g] == 2)
                        M[g] = -15;
                }
                if (withChief && syn.R[g] > 0) {
                    const int q = syn.W[g] / syn.R[g];
                    if (q >= 8) {
                        qint8 &in = codeInChief[m_hits[h].code];
                        if (in < 0)
                            in = ChiefComplainStr.contains(LstSymId.at(m_hits[h].code)) ? 1 : 0;
                        if (in)
                            adds += (q + 2) / 5;
                    }
                }
            }
            int c1 = 0, c2 = 0;
            for (unsigned m = syn.requiredMask; m; m &= m - 1) {
                const int g = std::countr_zero(m);
                if (M[g] <= -1)
                    continue;
                ++c1;
                symCount += M[g];
                if (M[g] >= syn.R[g]) {
                    entryScore += syn.W[g];
                    ++c2;
                } else {
                    entryScore += (syn.W[g] / syn.R[g]) * M[g];
                }
            }
            entryScore += adds;
            if (c1 > 4 && c1 == c2)
                entryScore += 50;
        }

        ModBest mod;
        for (int ri = syn.modBegin; ri < syn.modEnd; ++ri) {
            const int sc = ruleScore(m_rules[ri]);
            if (sc > mod.score) {
                mod.score = sc;
                mod.k = ri - syn.modBegin + 1;
                // Among the first 15 a rule without its flag digit has no flag, whatever an earlier rule
                // had; a later rule has no digit of its own and leaves the earlier best's flag.
                const int f = m_flags[syn.flagBegin + mod.k - 1];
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
        int decRate = 0;
        for (int ri = syn.diffBegin; ri < syn.diffEnd; ++ri)
            decRate = std::max(decRate, ruleScore(m_rules[ri]));
        int decWeight = 0;
        for (int ri = syn.decBegin; ri < syn.decEnd; ++ri)
            decWeight += ruleScore(m_rules[ri]);
        score -= decRate + decWeight;
        if (score < OutPreLmt)
            continue;
        if (syn.hasCardinal) {
            bool ok = true;
            for (int gi = syn.cardBegin; gi < syn.cardEnd && ok; ++gi) {
                const Group &g = m_groups[gi];
                if (g.r <= 0)
                    continue;
                int found = 0;
                for (int c = g.codeBegin; c < g.codeEnd; ++c)
                    if (m_eqStamp[m_codeIds[c]] == gen)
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
