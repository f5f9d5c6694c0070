#pragma once
// The in-memory dictionaries of the workstation: names (LstAliases), herb pairs (LstherbHint), price list
// (LstHerbPrice) and staff (lstDr), their loaders and every lookup over them. The main window holds one
// and forwards its methods of the same names.
//
// Lookups answer with the first entry in list order. Hash indexes built from the lists give that same
// first entry; they follow appends by themselves, but anything else done to the lists or their objects
// from outside (clearing, editing an entry) must be followed by reindex().
#include "ClassUnit.h"
#include "DictList.h"
#include "DictText.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

class DictDataSource;

// One row of the main window's quick search.
struct QuickSearchRow {
    QString name;
    QString id;
    EntryType types = EntryType::None;
    qint32 mdTag = 0;
    QString url;     // empty when the row has no page (mdTag 1, or a symptom)
    QString caption; // "查看医案" or "查看"
};

struct QuickSearchResult {
    int matches = 0;              // counted matches (the walk stops after 51)
    QVector<QuickSearchRow> rows; // at most ten, in dictionary order
};

class TDictionary {
public:
    TDictionary();
    ~TDictionary();
    TDictionary(const TDictionary &) = delete;
    TDictionary &operator=(const TDictionary &) = delete;

    // Where loaders and database lookups read (not owned); nullptr goes back to the data module
    // (TDMServer::current()), which is the default.
    void setSource(DictDataSource *source);
    DictDataSource *source() const { return src; }

    // Take over what another dictionary loaded (a start-up worker's), with the indexes it built over it:
    // the names and herb pairs with GetAliases' count, or the price list. The other keeps this one's.
    void adoptAliases(TDictionary &from);
    void adoptPriceList(TDictionary &from);

    TObjList<TAliease> LstAliases;
    TObjList<TAliease> LstHerbPrice;
    TObjList<TAliease> LstherbHint;
    TObjList<TDrInfo> lstDr;

    // Loaders. Each call replaces what an earlier call of the same loader added.
    bool GetAliases();
    bool GetHerbPriceList();
    void GetDrInfo(const QString &shopId);
    bool UptMdTag();
    // Items for a staff combo box: (staff name, TDrInfo with drID and per; drName empty).
    QList<QPair<QString, TDrInfo>> GetDrLst() const;
    QString GetDr(const QString &drId) const;
    // Threads that convert knowledge rows in GetAliases, besides the one stepping SQLite.
    static int loadThreads();
    // Names that did not decipher in the last GetAliases: clinic entries kept with an empty name,
    // knowledge entries left out.
    int undecipherableAliasCount() const { return badAliasNames; }

    // Lookups over LstAliases.
    QString GetSymNameById(const QString &id) const;
    QString GetSynNameById(const QString &id) const;
    QString GetDiseaseById(const QString &id) const;
    QString GetTCMNameById(const QString &id) const;
    QString GetSymChildTag(const QString &id) const;
    QString GetPrimaryTagById(const QString &id) const;
    std::optional<TAliease> GetAlieaseById(const QString &id) const;
    QString GetSymIdByName(const QString &name) const;
    QString GetSymIdsByName(const QString &name) const;
    QString GetHerbIdByName(const QString &name) const;
    TAliease GetStdName(const QString &symText) const;

    // Lookups over LstHerbPrice ("1" herb, "2" patent medicine, "3" therapy item).
    QString GetHerbNameById(const QString &herbId) const;
    QString GetHerbUseway(const QString &herbId) const;
    double GetHerbPriceById(const QString &itemId, const QString &classId) const;
    std::optional<TAliease> GetHerbPriceByName(const QString &name, const QString &classId) const;
    QString GetHerbTaboo(const QString &symIds, const QString &herbId) const;
    // Every caution against the item for the patient's findings: one "【finding】 不宜用 【item】" per
    // finding its taboo names (ids compared whole, by number), in the order of the findings, each once.
    // GetHerbTaboo names only the first finding; a physician who overrides that one must still learn of
    // the others (a pregnancy behind a 便溏). A code no finding names by itself (a child's age code) is
    // told by the finding that stands for it (小儿).
    QStringList GetHerbTaboos(const QString &symIds, const QString &herbId) const;

    QString GetPrAdjustSym(const QString &symIds, const QString &prAdSymIds, const QString &symName) const;

    // Database lookups of the knowledge base.
    QString GetPre(const QString &preId) const;
    QString GetherbIds(const QString &preId) const;
    bool GetMdTag(const QString &symId) const;

    // Symptom ids named in a free text; id/childTag/depId from the first entry found.
    QString GetSymIds(const QString &sym, QString &id, QString &childTag, qint32 &depId) const;
    QString GetSymIds(const QString &sym) const;

    // The quick search's matching and row choice; siteAddress is the knowledge site's address.
    QuickSearchResult QuickSearch(const QString &text, const QString &siteAddress) const;

    // Test aid: false makes every lookup walk the lists one by one, without indexes.
    void setIndexed(bool on);
    bool indexed() const { return useIndex; }
    void reindex();
    // Builds every index now (they are otherwise built on first use), e.g. right after loading.
    void buildIndexes() const;
    // LstAliases by the characters and character pairs of pinyin and name, for the consultation's
    // symptom search; brought up to date with the list on each call.
    const DictText::CharIndex &symSearchIndex() const;

    // The cleaned form of a stored composition: four-field entries only, split at the separators (a
    // herb name may hold a blank).
    static QString cleanHerbList(const QString &herbIds);

private:
    struct Index;
    Index &idx() const;
    int findAlias(int which, const QString &key) const;
    int findPrice(int which, const QString &key) const;
    QVector<int> tabooEntries(const QString &herbId) const;
    QString tabooText(const TAliease &entry, const QString &herbId, const QString &symId) const;
    // The name of the first finding whose ids hold the code (by number), for codes no entry of their own
    // names; empty when none.
    QString nameStandingFor(const QString &code) const;
    QString symIdsWalk(const QString &sym, QString &id, QString &childTag, qint32 &depId) const;
    QuickSearchResult quickSearchWalk(const QString &text, const QString &siteAddress) const;

    std::unique_ptr<DictDataSource> ownSource;
    DictDataSource *src = nullptr;
    bool useIndex = true;
    int badAliasNames = 0;
    mutable std::unique_ptr<Index> index;
};
