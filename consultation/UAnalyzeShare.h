#pragma once
// Syndrome-matching engine: scores every syndrome of the rule store against one visit's symptom codes.
//
// The rule texts are compiled once per store (TSynIndex): the first position of every five-digit piece of
// each syndrome's symptom entries, the group blocks of the must rules, the parsed module rules, cardinal
// groups and departments. A run then only looks at the syndromes a visit code reaches.
// Malformed rule data never reads outside a text: a group without its digits is left out, a partial
// code is ignored, a missing formula id leaves the default, a rule among the first 15 without its flag
// digit has no flag (-1) while a best rule beyond the 15th keeps the previous best's flag, and an empty
// part of a department list names no department.
#include "core/ClassUnit.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <memory>
#include <vector>

namespace UAnalyzeShare {

// The compiled rule store. Keeps a shared copy of the store, so a changed or reloaded store (which detaches
// or replaces the array) is recognised by matches().
// Codes of five digits (all real symptom codes) are kept as numbers: the texts are read once at compile,
// and a run looks up numbers in flat tables. Any other code is interned as text and searched directly.
class TSynIndex {
public:
    TSynIndex(const QVector<TDisease> &DiseaseStuc, int MaxId);

    bool matches(const QVector<TDisease> &DiseaseStuc, int MaxId) const;
    int count() const { return m_count; }

    // One run; candidates are inserted into DiseaseLst by the ranking rule and cut to OutCountLmt.
    void GetIllBySymLst(const QStringList &LstSymId, int OutCountLmt, int OutPreLmt, int SortType,
                        QList<TIll> &DiseaseLst, const QString &DepStr, const QString &ChiefComplainStr) const;

    // Open addressing from a five-digit number to a dense index (-1 when absent).
    class NumMap {
    public:
        int find(int key) const
        {
            if (m_size == 0)
                return -1;
            for (quint32 h = slot(key);; h = (h + 1) & m_mask) {
                if (m_keys[h] == key)
                    return m_vals[h];
                if (m_keys[h] < 0)
                    return -1;
            }
        }
        // The value of key; value is stored and returned when key is new.
        int intern(int key, int value);
        int size() const { return m_size; }

    private:
        quint32 slot(int key) const { return (quint32(key) * 2654435761u) >> m_shift; }
        void grow();
        std::vector<int> m_keys, m_vals;
        quint32 m_mask = 0;
        int m_shift = 32;
        int m_size = 0;
    };

private:
    struct Group {     // one group of a module rule or a cardinal group
        int r = 0;
        int s = 0;
        int codeBegin = 0;  // into m_codeIds
        int codeEnd = 0;
    };
    struct Rule {
        int groupBegin = 0;  // into m_groups
        int groupEnd = 0;
    };
    struct MustGroup {
        int n = 0;           // must digit; 0 = always passes
        int codeBegin = 0;   // members (n 1-8) or every entry (n 9), into m_codeIds
        int codeEnd = 0;
    };
    // What every run reads of a reached syndrome comes first, in one cache line.
    struct alignas(64) Syn {
        quint16 requiredMask = 0;
        quint8 requiredCount = 0;
        bool active = false;                     // Id not 0 and entries present
        int mustBegin = 0;                       // 15 MustGroup into m_must
        int maxModScore = 0;
        int cardPenalty = 0;
        quint8 R[16] = {0};
        quint8 W[16] = {0};
        quint8 Q[16] = {0};                      // W / R where R > 0
        bool hasCardinal = false;
        bool flagStrEmpty = true;
        int depBegin = 0, depEnd = 0;            // into m_depIds
        int cardBegin = 0, cardEnd = 0;          // groups into m_groups
        int decBegin = 0, decEnd = 0;            // rules into m_rules
        int diffBegin = 0, diffEnd = 0;
        int modBegin = 0, modEnd = 0;
        int flagBegin = 0;                       // flag digit per module rule into m_flags (-1 none, -3 keep)
    };
    struct Posting {   // a first occurrence, with what the run reads around it
        int syn;
        qint8 digit;   // score digit two characters before (0 when none)
        qint8 group;   // group named five characters before (-1 when none)
    };

    int internCode(QStringView code);
    int codeId(QStringView code) const;
    int depId(QStringView dep) const;
    void compileRules(QStringView list, int &begin, int &end, int &maxScore);
    int compileGroup(QStringView text);
    void compileMust(const QString &sym, Syn &syn);
    int ruleScore(const Rule &rule) const;
    bool mustFails(const MustGroup &mg) const;
    // A first occurrence of a visit code in a syndrome's entries: counted into the syndrome's group, which
    // is all the scoring needs (a group's count is the number of its hits, in any order).
    void addHit(int syn, qint8 digit, qint8 group, bool codeInChief) const
    {
        const size_t s = size_t(syn);
        Acc &acc = m_acc[s];
        if (acc.stamp != m_gen) {
            acc = Acc();
            acc.stamp = m_gen;
            m_walk[s >> 6] |= quint64(1) << (s & 63);
        }
        acc.adds += digit;
        if (group < 1)
            return;
        ++acc.M[group];
        acc.groups |= 1u << group;
        if (codeInChief) {
            // a chief-complaint code in a heavy required group adds a fifth of its weight per member
            const Syn &sy = m_syns[s];
            if (sy.R[group] > 0 && sy.Q[group] >= 8)
                acc.adds += (sy.Q[group] + 2) / 5;
        }
    }

    QVector<TDisease> m_store;
    int m_count = 0;
    std::vector<Syn> m_syns;
    std::vector<int> m_depIds;
    std::vector<Group> m_groups;
    std::vector<Rule> m_rules;
    std::vector<int> m_codeIds;
    std::vector<qint8> m_flags;
    std::vector<MustGroup> m_must;
    NumMap m_numCodes;                 // five-digit rule codes -> code id
    QHash<QString, int> m_textCodes;   // any other rule code -> code id
    bool m_textCodeOfFive = false;     // some such code has five characters
    int m_codeCount = 0;
    QHash<QString, int> m_depDict;
    // postings of the first occurrence of every five-digit piece of each syndrome's entries, by key
    std::vector<int> m_keyList;    // ascending
    std::vector<int> m_keyStart;
    std::vector<Posting> m_postings;
    // syndromes whose module, differential or decrement rules hold a code, by code id
    std::vector<int> m_ruleSynStart;
    std::vector<int> m_ruleSyns;
    // syndromes with a code in a required cardinal group, by code id
    std::vector<int> m_primSynStart;
    std::vector<int> m_primSyns;

    // run scratch (one thread, as the whole form)
    mutable quint32 m_gen = 0;
    mutable std::vector<quint32> m_eqStamp, m_joinStamp, m_depStamp;
    mutable std::vector<quint32> m_ruleStamp, m_primStamp;
    mutable std::vector<quint64> m_walk;   // syndromes a run looks at, one bit each
    struct Acc {                           // a syndrome's entry hits in this run
        quint32 stamp = 0;                 // the run they belong to
        int adds = 0;                      // score digits and chief-complaint additions
        unsigned groups = 0;               // groups with a hit, one bit each
        int M[16] = {0};                   // hits per group
    };
    mutable std::vector<Acc> m_acc;
    // syndromes the department list of the last run allows, one bit each
    mutable QString m_depKey;
    mutable bool m_depValid = false;
    mutable std::vector<quint64> m_depOk;
};

// The entry point as the AI run calls it (OutCountLmt 4, OutPreLmt 20, SortType 1). Keeps the compiled
// store of the last call and rebuilds it when the store given is another (or a changed) array.
// SortType: the one ranking there is (higher score, then higher count, then the later syndrome) is used
// for every value. Candidates already in DiseaseLst take part in the ranking and the cut.
void GetIllBySymLst(const QStringList &LstSymId, int OutCountLmt, int OutPreLmt, int SortType,
                    QList<TIll> &DiseaseLst, const QString &DepStr, const QString &ChiefComplainStr,
                    const QVector<TDisease> &DiseaseStuc, int MaxId);

// Compiles the store ahead of the first run (some 20 ms for 5,000 syndromes), e.g. right after the
// rules were loaded; the first run would do it otherwise.
void PrepareIndex(const QVector<TDisease> &DiseaseStuc, int MaxId);

// Keeps a store compiled elsewhere (a start-up worker) when it was compiled from this very store; false
// (and nothing kept) otherwise.
bool InstallIndex(std::shared_ptr<TSynIndex> index, const QVector<TDisease> &DiseaseStuc, int MaxId);
// A compiled store of exactly this store is kept.
bool IndexReady(const QVector<TDisease> &DiseaseStuc, int MaxId);

// Drops the kept compiled store (tests, or to free memory).
void ResetIndexCache();

// Pieces shared with the AI run.
int ChrToInt(QChar c);

} // namespace UAnalyzeShare
