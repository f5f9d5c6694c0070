#pragma once
// Syndrome-matching engine: scores every syndrome of the rule store against one visit's symptom codes.
//
// The rule texts are compiled once per store (TSynIndex): the first position of every five-character
// piece of each syndrome's symptom entries, the group blocks of the must rules, the parsed module rules,
// cardinal groups and departments. A run then only touches the syndromes a visit code reaches.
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
class TSynIndex {
public:
    TSynIndex(const QVector<TDisease> &DiseaseStuc, int MaxId);

    bool matches(const QVector<TDisease> &DiseaseStuc, int MaxId) const;
    int count() const { return m_count; }

    // One run; candidates are inserted into DiseaseLst by the ranking rule and cut to OutCountLmt.
    void GetIllBySymLst(const QStringList &LstSymId, int OutCountLmt, int OutPreLmt, int SortType,
                        QList<TIll> &DiseaseLst, const QString &DepStr, const QString &ChiefComplainStr) const;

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
    struct Syn {
        bool active = false;   // Id not 0 and entries present
        bool slow = false;     // entries hold characters outside ASCII: searched directly
        int depBegin = 0, depEnd = 0;            // into m_depIds
        bool hasCardinal = false;
        int cardBegin = 0, cardEnd = 0;          // groups into m_groups
        int cardPenalty = 0;
        int decBegin = 0, decEnd = 0;            // rules into m_rules
        int diffBegin = 0, diffEnd = 0;
        int modBegin = 0, modEnd = 0;
        int flagBegin = 0;                       // flag digit per module rule into m_flags (-1 none, -3 keep)
        bool flagStrEmpty = true;
        int maxModScore = 0;
        quint8 R[16] = {0};
        quint8 W[16] = {0};
        quint16 requiredMask = 0;
        int mustBegin = 0;                       // 15 MustGroup into m_must
    };
    struct Posting {   // a first occurrence, with what the run reads around it
        int syn;
        qint8 digit;   // score digit two characters before (0 when none)
        qint8 group;   // group named five characters before (-1 when none)
    };

    int internCode(const QString &code);
    void compileRules(const QString &list, int &begin, int &end, int &maxScore);
    int compileGroup(const QString &text);
    void compileMust(const TDisease &d, Syn &syn);
    int ruleScore(const Rule &rule) const;
    bool mustFails(const Syn &syn, int g) const;

    QVector<TDisease> m_store;
    int m_count = 0;
    std::vector<Syn> m_syns;
    std::vector<int> m_slowSyns;
    std::vector<int> m_depIds;
    std::vector<Group> m_groups;
    std::vector<Rule> m_rules;
    std::vector<int> m_codeIds;
    std::vector<qint8> m_flags;
    std::vector<MustGroup> m_must;
    QHash<QString, int> m_codeDict;
    QHash<QString, int> m_depDict;
    // postings of the first occurrence of every ASCII five-character piece of each syndrome's entries
    std::vector<quint64> m_keys;
    std::vector<int> m_keyStart;
    std::vector<Posting> m_postings;
    // syndromes whose added module rules hold a code, by code id
    std::vector<int> m_modSynStart;
    std::vector<int> m_modSyns;

    // run scratch (one thread, as the whole form)
    mutable quint32 m_gen = 0;
    mutable std::vector<quint32> m_eqStamp, m_joinStamp, m_ccStamp, m_depStamp;
    mutable std::vector<int> m_hitHead, m_hitTail;
    mutable std::vector<quint32> m_modTouched;
    struct Hit {
        int code;
        qint8 digit;
        qint8 group;
        int next;
    };
    mutable std::vector<Hit> m_hits;
};

// The entry point as the AI run calls it (OutCountLmt 4, OutPreLmt 20, SortType 1). Keeps the compiled
// store of the last call and rebuilds it when the store given is another (or a changed) array.
// SortType: the one ranking there is (higher score, then higher count, then the later syndrome) is used
// for every value. Candidates already in DiseaseLst take part in the ranking and the cut.
void GetIllBySymLst(const QStringList &LstSymId, int OutCountLmt, int OutPreLmt, int SortType,
                    QList<TIll> &DiseaseLst, const QString &DepStr, const QString &ChiefComplainStr,
                    const QVector<TDisease> &DiseaseStuc, int MaxId);

// Compiles the store ahead of the first run (about 0.1 s for 5,000 syndromes), e.g. right after the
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
