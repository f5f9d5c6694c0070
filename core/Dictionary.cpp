/*
 * Serves lookups of entries, prices, staff and formulas from lists held in memory, and reads a
 * formula's text through the current source when asked. The loaders fill the lists from that
 * source, and the lookups then find entries by position through findAlias() and findPrice(). With
 * indexing on, a lookup goes through hash tables that first take in what its list has gained; with
 * it off, it walks the list and is meant to give the same answer. These tables are built lazily
 * inside const methods, so even a lookup can write shared state. The loaders drop them whenever a
 * list is emptied, and the adopt methods swap a list together with its tables.
 */
#include "Dictionary.h"

#include "DictConvert.h"
#include "DictDbSource.h"
#include "DictSource.h"
#include "DelimitedList.h"
#include "DictText.h"
#include "DocNumbers.h"
#include "FieldCipher.h"
#include "Interaction.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Pred = bool (*)(const TAliease &);
using KeyFn = QString (*)(const TAliease &);
// One kind of lookup: which entries take part, and the text they are found by. The plain walk and
// the hash in findFirst() both run on this same pair, which keeps their answers alike.
struct Spec {
    Pred pred;
    KeyFn key;
};

// Without a separator, id "1" with class "21" and id "12" with class "1" would both give the key
// "121".
const QChar kSep(0x1f); // joins two key parts; never part of an id, name or class

QString byId(const TAliease &a) { return a.id; }
QString byIds(const TAliease &a) { return a.ids; }
QString byName(const TAliease &a) { return a.name; }
QString byIdAndClass(const TAliease &a) { return a.id + kSep + a.classId; }
QString byNameAndClass(const TAliease &a) { return a.name + kSep + a.classId; }

bool is(const ShortText &s, const char *v) { return s == QLatin1String(v); }

// The order here is the order of the rows in aliasSpecs, and the same number picks the hash in
// Index. A new value needs its row at the same place: a missing row would leave null function
// pointers that findFirst() calls.
enum AliasIdx { A_SymStdById, A_SynById, A_DiseaseById, A_TcmByIds, A_SymById, A_SymStdByName, A_SymByName,
                A_HerbByName, A_Count };
enum PriceIdx { P_HerbNameById, P_UsewayById, P_PriceById, P_PriceByName, P_Count };

// Name lookups never match an entry whose name is empty (a name that did not decipher).
const Spec aliasSpecs[A_Count] = {
    {+[](const TAliease &a) { return a.types == EntryType::Symptom && !a.name.isEmpty() && is(a.stdTag, "1"); }, byId},
    {+[](const TAliease &a) { return a.types == EntryType::Syndrome && !a.name.isEmpty(); }, byId},
    {+[](const TAliease &a) { return a.types == EntryType::Symptom && !a.name.isEmpty() && a.classId == FindingClass::Disease; }, byId},
    {+[](const TAliease &a) { return a.types == EntryType::Term && !a.name.isEmpty(); }, byIds},
    {+[](const TAliease &a) { return a.types == EntryType::Symptom; }, byId},
    {+[](const TAliease &a) { return a.types == EntryType::Symptom && is(a.stdTag, "1") && !a.name.isEmpty(); }, byName},
    {+[](const TAliease &a) { return a.types == EntryType::Symptom && !a.name.isEmpty(); }, byName},
    {+[](const TAliease &a) { return a.types == EntryType::Herb && !a.name.isEmpty(); }, byName},
};

// Rows in the order of PriceIdx. The two price rows pass over entries without a positive price, so
// a later entry with the same key can still answer. Their key includes the class, while the first
// two rows admit class "1" alone and can do with the id.
const Spec priceSpecs[P_Count] = {
    {+[](const TAliease &a) { return is(a.classId, "1") && !a.name.isEmpty(); }, byId},
    {+[](const TAliease &a) { return is(a.classId, "1") && !a.useway.isEmpty(); }, byId},
    {+[](const TAliease &a) { return a.price > 0; }, byIdAndClass},
    {+[](const TAliease &a) { return a.price > 0 && !a.name.isEmpty(); }, byNameAndClass},
};

// Decides what the quick search may offer. The walk tests it for each entry at search time, but
// the index tests it once, when it takes the entry in, so changing an entry's tags or name in
// place needs a reindex().
bool quickCandidate(const TAliease &a)
{
    const EntryType t = a.types;
    return (t == EntryType::Symptom || t == EntryType::Syndrome || t == EntryType::Herb || t == EntryType::Formula)
        && !a.name.isEmpty()
        && (is(a.exTag, "1") || a.mdTag == 1) && !a.name.contains(QStringLiteral("汤证"))
        && !a.name.contains(QStringLiteral("丸证"));
}

// Compares case-sensitively; both searches hand in text that is already trimmed, upper-cased and
// not empty. An empty text would match each entry.
bool quickMatches(const TAliease &a, const QString &q)
{
    return a.pinyin.contains(q) || a.name.contains(q);
}

// Carries over just the fields set here. Name, type, pinyin and price stay at their defaults in
// the copy, so a caller needing one of them has to use another lookup.
TAliease copyForCaller(const TAliease &a)
{
    TAliease c;
    c.id = a.id;
    c.classId = a.classId;
    c.gender = a.gender;
    c.mutex = a.mutex;
    c.ids = a.ids;
    c.childTag = a.childTag;
    c.mdTag = a.mdTag;
    return c;
}

// Characters that carry no meaning in a free-text complaint.
const QString &noiseChars()
{
    static const QString s = QStringLiteral(
        "余.。《》<>()（）{}[]【】/\\|+=*#&^%$￥@!~？?QWERTYUIOPLKJHGFDSAZXCVBNMqwertyuioplkjhgfdsazxcvbnm");
    return s;
}

// Phrases that mark a complaint as long-standing. They are looked for as plain substrings, so
// "12个月" is covered by "2个月" although the month loops stop at 11.
const QStringList &durationWords()
{
    static const QStringList words = [] {
        QStringList w;
        const QStringList cn = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"),
                                QStringLiteral("十"), QStringLiteral("十一")};
        w << QStringLiteral("2月");
        for (int m = 2; m <= 11; ++m)
            w << QString::number(m) + QStringLiteral("个月");
        w << QStringLiteral("二月");
        // The numerals are stored from zero, so month m is at m - 1: m = 2 gives "二个月", and m = 11
        // reaches the last item, "十一".
        for (int m = 2; m <= 11; ++m)
            w << cn[m - 1] + QStringLiteral("个月");
        for (int y = 1; y <= 10; ++y)
            w << QString::number(y) + QStringLiteral("年");
        for (int y = 1; y <= 10; ++y)
            w << cn[y - 1] + QStringLiteral("年");
        for (int y = 11; y <= 40; ++y)
            w << QString::number(y) + QStringLiteral("年");
        w << QStringLiteral("从小");
        return w;
    }();
    return words;
}

const QString kLongCourse = QStringLiteral("01011");

// Cleans a complaint text and splits it into pieces.
QString cleanComplaint(const QString &sym)
{
    // Noise goes first and the separators are unified afterwards. Blanks are left in, because the
    // split into pieces cuts at them too.
    QString t = sym;
    const QString &noise = noiseChars();
    t.removeIf([&noise](QChar c) { return noise.contains(c); });
    // "头痛伴发热" becomes "头痛,发热", two pieces. A plain name holding one of these five characters can
    // therefore not occur in a piece.
    for (QChar sep : QStringLiteral("，、伴和及"))
        t.replace(sep, QLatin1Char(','));
    return t;
}

// Where a finding's name stands in a piece (a pattern name: where its number form does): start and
// length, or start -1.
std::pair<qsizetype, qsizetype> nameIn(const QString &piece, const TAliease &a, const QRegularExpression *pattern)
{
    // When the name does not occur, the start is -1 while the length is still the name's, so
    // callers have to test the start before they cut.
    if (!pattern)
        return {piece.indexOf(a.name), a.name.size()};
    const QRegularExpressionMatch m = pattern->match(piece);
    return m.hasMatch() ? std::make_pair(m.capturedStart(), m.capturedLength()) : std::make_pair(qsizetype(-1), qsizetype(0));
}

// Pieces at "," and at blanks, by the shared list rule; empty pieces name nothing.
QStringList complaintPieces(const QString &cleaned)
{
    QStringList pieces = DelimitedList::split(cleaned, QLatin1Char(','));
    // QString() compares equal to an empty text as well as to a null one, so both kinds go.
    pieces.removeAll(QString());
    return pieces;
}

// Gives an empty address for types without a page of their own, symptoms among them. The folder
// brings its own leading slash: a herb with id 12 gives the site followed by "/herb/12.html".
QString pageUrl(const QString &site, const TAliease &a)
{
    const char *folder = a.types == EntryType::Syndrome ? "/syn/"
                         : a.types == EntryType::Herb   ? "/herb/"
                         : a.types == EntryType::Formula ? "/pre/"
                                                        : nullptr;
    if (!folder)
        return QString();
    return site + QLatin1String(folder) + a.id + QStringLiteral(".html");
}

// Fills rows from a sequence of matching entry positions (already in list order).
struct RowChooser {
    QuickSearchResult res;
    QSet<QString> shown;
    // A reference, not a copy: the address passed in has to outlive the chooser.
    const QString &site;
    explicit RowChooser(const QString &s) : site(s) {}
    // False once the walk must stop.
    bool take(const TAliease &a)
    {
        // Counts each matching entry, also one whose row is already shown or no longer fits, so
        // the count can be larger than the number of rows.
        ++res.matches;
        const QString key = QString::number(int(a.types)) + kSep + a.id;
        // At most ten rows, and one per type and id: of several names for the same entry the first
        // in list order is shown. The type is part of the key because ids of different types may
        // coincide.
        if (res.rows.size() < 10 && !shown.contains(key)) {
            shown.insert(key);
            QuickSearchRow r;
            r.name = a.name;
            r.id = a.id;
            r.types = a.types;
            r.mdTag = a.mdTag;
            if (a.mdTag == 0)
                r.url = pageUrl(site, a);
            r.caption = a.mdTag == 1 ? QStringLiteral("查看医案") : QStringLiteral("查看");
            res.rows << r;
        }
        // The 51st match ends the walk, so a count of 51 means "more than 50" and not an exact
        // number.
        return res.matches <= 50;
    }
};

using DictText::bigram;

} // namespace

// Lookup tables over the two lists. Each part notes how many entries it has covered and the
// address of the last one; by these it tells whether the list merely grew, and then takes in the
// new tail, or has to be read again from the start. The parts hold positions, which is why they
// have to travel with their list.
struct TDictionary::Index {
    struct Hash {
        int covered = 0;
        const void *last = nullptr;
        QHash<QString, int> map;
    };
    Hash alias[A_Count];
    Hash price[P_Count];

    struct Taboo {
        int covered = 0;
        const void *last = nullptr;
        QHash<QString, QVector<int>> map;
    } taboo;

    struct SymNames {
        int covered = 0;
        const void *last = nullptr;
        QHash<QString, QVector<int>> map; // ascending positions of type-1 entries by name
        // Length of the longest plain name; the extraction tries no longer substring of a piece.
        int maxLen = 0;
        QVector<int> patterns;                      // ascending positions of type-1 pattern names
        QHash<int, QRegularExpression> patternOf;   // by position
    } symNames;

    struct Quick {
        int covered = 0;
        const void *last = nullptr;
        QVector<int> cand; // positions in LstAliases
        QHash<char16_t, QVector<int>> uni;
        QHash<quint32, QVector<int>> bi; // both hold offsets into cand, ascending
    } quick;

    // Kept up by its own update() and used whether or not indexing is switched on.
    DictText::CharIndex symSearch;
};

// Empties a part that no longer fits its list: the list is shorter than what was covered, or
// another object stands at the last covered place. With 5 covered and 8 in the list, an unchanged
// fifth entry keeps the part, and the caller goes on at position 5. A change further up, or inside
// an entry, goes unnoticed here and needs reindex().
template <class T>
static bool stale(const TObjList<TAliease> &list, T &part)
{
    if (part.covered > list.count() || (part.covered > 0 && list.object(part.covered - 1) != part.last)) {
        part = T();
        return true;
    }
    return false;
}

// Called once the caller has taken in the tail. Marking earlier would make the catch-up loop skip
// the new entries.
template <class T>
static void markCovered(const TObjList<TAliease> &list, T &part)
{
    part.covered = list.count();
    part.last = part.covered ? list.object(part.covered - 1) : nullptr;
}

TDictionary::TDictionary() : ownSource(std::make_unique<DictDbSource>()), src(ownSource.get()) {}
// Defined below the full definition of Index, because destroying the owned index needs the
// complete type.
TDictionary::~TDictionary() = default;

// Null returns to the dictionary's own source. A source passed in is not owned here and has to
// stay alive for as long as it is set.
void TDictionary::setSource(DictDataSource *source)
{
    src = source ? source : ownSource.get();
}

// Takes over the alias lists of another dictionary by swapping, so nothing is copied and the other
// one is left with the old lists. Prices, taboos and staff stay where they are.
void TDictionary::adoptAliases(TDictionary &from)
{
    std::swap(LstAliases, from.LstAliases);
    std::swap(LstherbHint, from.LstherbHint);
    std::swap(badAliasNames, from.badAliasNames);
    // The index parts over LstAliases refer to its entries, which move along unchanged.
    Index &mine = idx(), &theirs = from.idx();
    for (int i = 0; i < A_Count; ++i)
        std::swap(mine.alias[i], theirs.alias[i]);
    std::swap(mine.symNames, theirs.symNames);
    std::swap(mine.quick, theirs.quick);
    std::swap(mine.symSearch, theirs.symSearch);
}

// The taboo part moves along because it holds positions in the price list, not in the alias list.
void TDictionary::adoptPriceList(TDictionary &from)
{
    std::swap(LstHerbPrice, from.LstHerbPrice);
    Index &mine = idx(), &theirs = from.idx();
    for (int i = 0; i < P_Count; ++i)
        std::swap(mine.price[i], theirs.price[i]);
    std::swap(mine.taboo, theirs.taboo);
}

// Switches between hashes and plain walks. Parts built earlier are kept, and they catch up at
// their next use if the list has grown meanwhile.
void TDictionary::setIndexed(bool on)
{
    useIndex = on;
}

// Drops the parts of both lists, even when just one list is being reloaded; each is built again at
// its next use.
void TDictionary::reindex()
{
    index.reset();
}

// Pays the cost of indexing ahead of the first real lookup. The calls below are made for their
// side effect of bringing their part up to date, and their results are dropped.
void TDictionary::buildIndexes() const
{
    symSearchIndex();
    if (!useIndex)
        return;
    for (int i = 0; i < A_Count; ++i)
        findAlias(i, QString());
    for (int i = 0; i < P_Count; ++i)
        findPrice(i, QString());
    // The symptom text must not be empty here: GetHerbTaboo() returns early for an empty list,
    // before it touches the taboo part.
    GetHerbTaboo(QStringLiteral("0"), QString());
    GetSymIds(QString());
    QuickSearch(QStringLiteral("0"), QString());
}

// Catches up before handing out the index. The reference points into the shared index, so it is
// not to be kept across a load or a reindex(), which destroy it.
const DictText::CharIndex &TDictionary::symSearchIndex() const
{
    DictText::CharIndex &c = idx().symSearch;
    c.update(LstAliases);
    return c;
}

TDictionary::Index &TDictionary::idx() const
{
    if (!index)
        index = std::make_unique<Index>();
    return *index;
}

namespace {
// First entry of the list that the spec admits with the given key: by the plain walk, or through the
// hash, which records the first position of each key and so gives the same entry.
template <class Hash>
int findFirst(const TObjList<TAliease> &list, const Spec &s, Hash *h, const QString &key)
{
    // No hash means the plain walk, which defines the answer: the first admitted entry in list
    // order.
    if (!h) {
        const auto &items = list.items();
        for (size_t i = 0; i < items.size(); ++i) {
            const TAliease *a = items[i].obj.get();
            if (a && s.pred(*a) && s.key(*a) == key)
                return int(i);
        }
        return -1;
    }
    // Has to come before the loop, which starts at the covered count that this may set back to 0.
    stale(list, *h);
    for (int i = h->covered; i < list.count(); ++i) {
        const TAliease *a = list.object(i);
        if (a && s.pred(*a)) {
            const QString k = s.key(*a);
            // The first position of a key stays. Overwriting it would make the last entry win and
            // the two ways would differ.
            if (!h->map.contains(k))
                h->map.insert(k, i);
        }
    }
    markCovered(list, *h);
    return h->map.value(key, -1);
}
}

// The position returned is that of an entry that exists, or -1, so callers test for a negative
// result and then use the object without a null check.
int TDictionary::findAlias(int which, const QString &key) const
{
    return findFirst(LstAliases, aliasSpecs[which], useIndex ? &idx().alias[which] : nullptr, key);
}

int TDictionary::findPrice(int which, const QString &key) const
{
    return findFirst(LstHerbPrice, priceSpecs[which], useIndex ? &idx().price[which] : nullptr, key);
}

// ---- loaders ---------------------------------------------------------------------------------------

namespace {
// The entries of one load, made in blocks: one allocation for many entries instead of one each.
class EntryBlocks {
public:
    // The entry to fill next; it stays the next one until take().
    TAliease &slot()
    {
        // A full block is simply let go of here; it lives on through the entries taken from it.
        if (used == kBlock) {
            block = std::make_shared<TAliease[]>(kBlock);
            used = 0;
        } else if (dirty) {
            // The slot was filled but not taken, as happens with a rejected row. It is reset so
            // that no field of that row shows up in the next one.
            block[used] = TAliease();
        }
        dirty = true;
        return block[used];
    }
    // Hands out the slot filled last, so slot() has to come before. The pointer shares ownership
    // of the whole block: a single surviving entry keeps its 1024 neighbours' memory alive too.
    std::shared_ptr<TAliease> take()
    {
        dirty = false;
        return std::shared_ptr<TAliease>(block, &block[used++]);
    }

private:
    static constexpr int kBlock = 1024;
    std::shared_ptr<TAliease[]> block;
    // Starts as if a block were used up, which makes the first slot() allocate one.
    int used = kBlock;
    bool dirty = false;
};

} // namespace

// Leaves one processor free and stays between 1 and 3: 8 processors give 3, 2 give 1. An unknown
// count is reported as 0, becomes -1 here and also ends as 1.
int TDictionary::loadThreads()
{
    return std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 3);
}

// Loads clinic entries, knowledge entries and herb hints, one after the other. A failed read does
// not stop the later ones: the result is then false, but what the others delivered stays in the
// lists.
bool TDictionary::GetAliases()
{
    // A retry replaces what the earlier try added; the last load's size is a good guess for this one.
    const int expected = LstAliases.count();
    LstAliases.clear();
    LstherbHint.clear();
    // New entries can land at the addresses of freed ones, so comparing the last object's address
    // would not reliably reveal the reload. The index is therefore dropped outright.
    reindex();
    badAliasNames = 0;
    if (!src)
        return false;
    LstAliases.reserve(expected);
    bool ok = true;
    // The knowledge part below uses this one cipher from several threads at once.
    const FieldCipher &cipher = src->cipher();
    EntryBlocks blocks;
    // One row into the next entry; false when it is left out. One bad row never costs the others: a
    // clinic entry stays with an empty name (its id still answers), a knowledge entry is left out.
    std::optional<DictConvert::AliasColumns> cols;
    // The columns are looked up on the first row and reused for the rest, which relies on the rows
    // of one read sharing their layout.
    auto convert = [&](const DictRow &row, DictConvert::AliasOrigin origin) {
        if (!cols)
            cols.emplace(row);
        bool nameOk = true;
        DictConvert::fillAlias(blocks.slot(), row, *cols, origin, cipher, &nameOk);
        if (!nameOk) {
            ++badAliasNames;
            return origin == DictConvert::AliasOrigin::Clinic;
        }
        return true;
    };
    // A read that fails halfway adds nothing, as one that fails at once.
    const int badBefore = badAliasNames;
    const bool clinicRead = src->eachClinicAlias([&](const DictRow &row) {
        if (convert(row, DictConvert::AliasOrigin::Clinic)) {
            auto a = blocks.take();
            // The name is copied out first. Within the call below, the move could otherwise empty
            // the pointer before its name is read.
            const QString key = a->name;
            LstAliases.add(key, std::move(a));
        }
    });
    // Clearing the whole list loses nothing else, as the clinic rows are the first to be added.
    // The knowledge read still follows.
    if (!clinicRead) {
        LstAliases.clear();
        badAliasNames = badBefore;
        ok = false;
    }

    // The knowledge rows come as the table holds them, each with its place in the load order, and are
    // converted on several threads at once: each keeps its own entries, put in order afterwards.
    struct Placed {
        int place;
        QString key;
        std::shared_ptr<TAliease> entry;
    };
    // What one thread writes during the read. The alignment keeps neighbouring workers off a
    // shared cache line, so that their counters do not slow each other down.
    struct alignas(64) Worker {
        EntryBlocks blocks;
        std::optional<DictConvert::AliasColumns> cols;
        int bad = 0;
        std::vector<Placed> placed;
    };
    std::vector<Worker> workers(static_cast<size_t>(loadThreads()));
    // No lock is taken: the callback touches just the worker whose number it is given, so one
    // number must not be in use by two threads at the same time, and it has to be below the count
    // passed in.
    const bool knowledgeRead = src->eachKnowledgeAliasPlaced(int(workers.size()), [&](const DictRow &row, int place,
                                                                                       int worker) {
        Worker &w = workers[size_t(worker)];
        if (!w.cols)
            w.cols.emplace(row);
        bool nameOk = true;
        TAliease &a = w.blocks.slot();
        DictConvert::fillAlias(a, row, *w.cols, DictConvert::AliasOrigin::Knowledge, cipher, &nameOk);
        // Leaving without take() gives the slot to this worker's next row. The row's place stays
        // unused.
        if (!nameOk) {
            ++w.bad;
            return;
        }
        // The members are filled from left to right, so the name is copied before the entry is
        // handed over.
        w.placed.push_back({place, a.name, w.blocks.take()});
    });
    // Entries and bad-name counts of the workers are merged after a complete read; after a failed
    // one both are dropped with the workers.
    if (knowledgeRead) {
        int last = -1;
        size_t count = 0;
        for (const Worker &w : workers) {
            badAliasNames += w.bad;
            count += w.placed.size();
            for (const Placed &p : w.placed)
                last = std::max(last, p.place);
        }
        // One slot per place up to the highest seen. With places 0 and 2 kept and 1 rejected there
        // are three slots, and the empty middle one is skipped below. With no entries, last stays
        // -1 and the size is 0.
        std::vector<Placed *> inOrder(size_t(last + 1), nullptr);
        for (Worker &w : workers)
            for (Placed &p : w.placed)
                inOrder[size_t(p.place)] = &p;
        // Knowledge entries land behind the clinic ones. Lookups taking the first match thus
        // prefer a clinic entry, while the free-text extraction, which goes from the end, meets
        // the knowledge entries first.
        LstAliases.reserve(LstAliases.count() + int(count));
        for (Placed *p : inOrder)
            if (p)
                LstAliases.add(std::move(p->key), std::move(p->entry));
    } else {
        ok = false;
    }

    if (auto hints = src->readHerbHints()) {
        for (int r = 0; r < hints->rowCount(); ++r) {
            // Each row yields two keyed hints, and both go into the same list.
            auto pair = DictConvert::herbHintFromRow(*hints, r);
            LstherbHint.add(pair.first.first, std::move(pair.first.second));
            LstherbHint.add(pair.second.first, std::move(pair.second.second));
        }
    } else {
        ok = false;
    }
    return ok;
}

// The old list is emptied before the read, so a failed read leaves no prices. GetDrInfo() does it
// the other way round and keeps its list.
bool TDictionary::GetHerbPriceList()
{
    LstHerbPrice.clear();
    reindex();
    if (!src)
        return false;
    auto rows = src->readPriceList();
    if (!rows)
        return false;
    const FieldCipher &cipher = src->cipher();
    LstHerbPrice.reserve(rows->rowCount());
    // Column positions are worked out once for the table instead of for each row.
    const DictConvert::PriceColumns cols(*rows);
    for (int r = 0; r < rows->rowCount(); ++r) {
        DictConvert::PriceRow p = DictConvert::priceFromRow(*rows, r, cols, cipher);
        if (p.outcome == DictConvert::PriceRow::Skip)
            continue;
        if (p.outcome == DictConvert::PriceRow::Undecipherable) {
            // Reported by its stored name and left out; the load goes on.
            Interaction::current().showMessage(QStringLiteral("价目表中的项目无法解密：%1").arg(p.storedName));
            continue;
        }
        LstHerbPrice.add(p.key, std::move(p.entry));
    }
    return true;
}

void TDictionary::GetDrInfo(const QString &shopId)
{
    if (!src)
        return;
    auto rows = src->readStaff(shopId);
    if (!rows)
        return; // the data module has reported it; the list stays as it was
    lstDr.clear();
    for (int r = 0; r < rows->rowCount(); ++r) {
        auto dr = DictConvert::drFromRow(*rows, r);
        lstDr.add(dr.first, std::move(dr.second));
    }
}

// Pairs each list key with a copy that holds just drID and per; other fields of the staff entry
// are not passed on.
QList<QPair<QString, TDrInfo>> TDictionary::GetDrLst() const
{
    QList<QPair<QString, TDrInfo>> out;
    for (int i = 0; i < lstDr.count(); ++i) {
        const TDrInfo *d = lstDr.object(i);
        if (!d)
            continue;
        TDrInfo item;
        item.drID = d->drID;
        item.per = d->per;
        out.append({lstDr.key(i), item});
    }
    return out;
}

// The reverse of the list's own order: finds the first entry with this id and returns its key, or
// an empty text.
QString TDictionary::GetDr(const QString &drId) const
{
    for (int i = 0; i < lstDr.count(); ++i) {
        const TDrInfo *d = lstDr.object(i);
        if (d && d->drID == drId)
            return lstDr.key(i);
    }
    return QString();
}

// Collects the distinct ids, trimmed and in the order first seen, and marks them in one call.
// False can mean a failed read as well as that there was nothing to mark.
bool TDictionary::UptMdTag()
{
    if (!src)
        return false;
    auto rows = src->readPersonalFormulaSymIds();
    if (!rows)
        return false;
    QStringList ids;
    const int symid = requiredColumn(*rows, "symid");
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QString id = rows->text(r, symid).trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    if (ids.isEmpty())
        return false;
    return src->markPersonalFormulaSymptoms(ids);
}

// ---- lookups over LstAliases ----------------------------------------------------------------------

QString TDictionary::GetSymNameById(const QString &id) const
{
    // Standard entries alone answer here. An id known just through a non-standard alias gives an
    // empty name, which tabooText() takes as its cue to look further.
    const int i = findAlias(A_SymStdById, DictText::dropLeadingZeros(id));
    return i < 0 ? QString() : LstAliases.object(i)->name;
}

QString TDictionary::GetSynNameById(const QString &id) const
{
    const int i = findAlias(A_SynById, DictText::dropLeadingZeros(id));
    return i < 0 ? QString() : LstAliases.object(i)->name;
}

QString TDictionary::GetDiseaseById(const QString &id) const
{
    // Diseases are symptom entries of the disease class; unlike the symptom name lookup, this one
    // does not ask for the standard tag.
    const int i = findAlias(A_DiseaseById, DictText::dropLeadingZeros(id));
    return i < 0 ? QString() : LstAliases.object(i)->name;
}

QString TDictionary::GetTCMNameById(const QString &id) const
{
    // Compares with the entry's whole ids text and keeps leading zeros: an entry with "5,6" is
    // found by "5,6", not by "5".
    const int i = findAlias(A_TcmByIds, id);
    return i < 0 ? QString() : LstAliases.object(i)->name;
}

QString TDictionary::GetSymChildTag(const QString &id) const
{
    if (id == kNoEntryId)
        return QStringLiteral("0");
    // This lookup also admits entries with an empty name, so the tag of an entry whose name did
    // not decipher can still be told.
    const int i = findAlias(A_SymById, DictText::dropLeadingZeros(id));
    return i < 0 ? QStringLiteral("0") : LstAliases.object(i)->childTag.toString();
}

QString TDictionary::GetPrimaryTagById(const QString &id) const
{
    // The id is looked up as given, so it has to come without leading zeros.
    const int i = findAlias(A_SymById, id);
    return i < 0 ? QStringLiteral("0") : LstAliases.object(i)->PrimaryTag.toString();
}

std::optional<TAliease> TDictionary::GetAlieaseById(const QString &id) const
{
    const int i = findAlias(A_SymById, DictText::dropLeadingZeros(id));
    if (i < 0)
        return std::nullopt;
    return copyForCaller(*LstAliases.object(i));
}

// A standard entry wins even when another alias of the same name stands earlier in the list; the
// wider lookup is tried after that one has failed. "0" means unknown.
QString TDictionary::GetSymIdByName(const QString &name) const
{
    int i = findAlias(A_SymStdByName, name);
    if (i < 0)
        i = findAlias(A_SymByName, name);
    return i < 0 ? QStringLiteral("0") : LstAliases.object(i)->id;
}

QString TDictionary::GetSymIdsByName(const QString &name) const
{
    int i = findAlias(A_SymStdByName, name);
    if (i < 0)
        i = findAlias(A_SymByName, name);
    if (i < 0)
        return QStringLiteral("0");
    const TAliease *a = LstAliases.object(i);
    // An entry standing for several findings answers with its list, another one with its own id.
    return a->ids.isEmpty() ? a->id : a->ids;
}

QString TDictionary::GetHerbIdByName(const QString &name) const
{
    const int i = findAlias(A_HerbByName, name);
    return i < 0 ? QStringLiteral("0") : LstAliases.object(i)->id;
}

TAliease TDictionary::GetStdName(const QString &symText) const
{
    static const QString cutChars = QStringLiteral("123456789一二三四五六七八九十");
    // The characters are tried in the order of this string, not in the order of the text. The
    // first one found at position 2 or later decides, and no other cut is tried if the name before
    // it is unknown.
    for (QChar c : cutChars) {
        const qsizetype pos = symText.indexOf(c);
        // At least two characters must remain as a name: "腹痛3天" has "3" at position 2 and is
        // looked up as "腹痛".
        if (pos >= 2) {
            const int i = findAlias(A_SymByName, symText.left(pos));
            return i < 0 ? TAliease() : copyForCaller(*LstAliases.object(i));
        }
    }
    return TAliease();
}

// ---- lookups over LstHerbPrice --------------------------------------------------------------------

QString TDictionary::GetHerbNameById(const QString &herbId) const
{
    const int i = findPrice(P_HerbNameById, herbId);
    return i < 0 ? QString() : LstHerbPrice.object(i)->name;
}

QString TDictionary::GetHerbUseway(const QString &herbId) const
{
    // Answers from the first class "1" entry that has a useway, which need not be the entry
    // GetHerbNameById() takes the name from.
    const int i = findPrice(P_UsewayById, herbId);
    return i < 0 ? QString() : LstHerbPrice.object(i)->useway.toString();
}

double TDictionary::GetHerbPriceById(const QString &itemId, const QString &classId) const
{
    // 0.0 stands for "no price" without ambiguity, since entries priced at zero are not admitted.
    const int i = findPrice(P_PriceById, itemId + kSep + classId);
    return i < 0 ? 0.0 : LstHerbPrice.object(i)->price;
}

std::optional<TAliease> TDictionary::GetHerbPriceByName(const QString &name, const QString &classId) const
{
    const int i = findPrice(P_PriceByName, name + kSep + classId);
    if (i < 0)
        return std::nullopt;
    // The copy carries id and price; the name, which the caller already has, stays empty.
    TAliease c;
    c.id = LstHerbPrice.object(i)->id;
    c.price = LstHerbPrice.object(i)->price;
    return c;
}

// Positions of the price entries with this id that have a taboo text, in list order and whatever
// their class. The indexed way groups them by id once; the other one collects them on each call.
QVector<int> TDictionary::tabooEntries(const QString &herbId) const
{
    QVector<int> entries;
    if (!useIndex) {
        for (int i = 0; i < LstHerbPrice.count(); ++i) {
            const TAliease *a = LstHerbPrice.object(i);
            if (a && a->id == herbId && !a->taboo.isEmpty())
                entries << i;
        }
        return entries;
    }
    auto &t = idx().taboo;
    stale(LstHerbPrice, t);
    for (int i = t.covered; i < LstHerbPrice.count(); ++i) {
        const TAliease *a = LstHerbPrice.object(i);
        if (a && !a->taboo.isEmpty())
            t.map[a->id].append(i);
    }
    markCovered(LstHerbPrice, t);
    return t.map.value(herbId);
}

QString TDictionary::nameStandingFor(const QString &code) const
{
    bool ok = false;
    // Compared as numbers, so "01011" also finds an entry whose ids are "205,1011". Zero is
    // refused because an unreadable part converts to 0 and would then match.
    const qint64 n = code.trimmed().toLongLong(&ok);
    if (!ok || n <= 0)
        return QString();
    for (int i = 0; i < LstAliases.count(); ++i) {
        const TAliease *a = LstAliases.object(i);
        // Pattern names are passed over because they hold the number mark and would not read as a
        // name in the sentence.
        if (!a || a->types != EntryType::Symptom || a->name.isEmpty() || DictText::isPattern(a->name))
            continue;
        for (const QString &part : a->ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (part.trimmed().toLongLong() == n)
                return a->name;
    }
    return QString();
}

QString TDictionary::tabooText(const TAliease &entry, const QString &herbId, const QString &symId) const
{
    // A code no finding of its own names (the children's age codes) is told by the name that stands for it.
    QString symName = GetSymNameById(symId);
    if (symName.isEmpty())
        symName = nameStandingFor(symId);
    // A patent medicine has no herb name: its own entry names it, so its caution is not lost.
    QString herbName = GetHerbNameById(herbId);
    if (herbName.isEmpty())
        herbName = entry.name;
    // An empty text tells the callers that no sentence can be made, and they go on to the next
    // entry.
    if (symName.isEmpty() || herbName.isEmpty())
        return QString();
    return QStringLiteral("【") + symName + QStringLiteral("】 不宜用 【") + herbName + QStringLiteral("】");
}

// Gives the first caution that can be put into words, going through the herb's entries in list
// order and, within one, through the symptoms as given. GetHerbTaboos() collects one per symptom
// instead.
QString TDictionary::GetHerbTaboo(const QString &symIds, const QString &herbId) const
{
    // An empty item (",," or a trailing comma) names no symptom and must not hide the ones after it.
    QStringList syms = DelimitedList::split(symIds, QLatin1Char(','));
    syms.removeAll(QString());
    if (syms.isEmpty())
        return QString();
    for (int i : tabooEntries(herbId)) {
        const TAliease *a = LstHerbPrice.object(i);
        for (const QString &s : syms) {
            // A search within the stored text, so the id has to be written as it is stored there,
            // leading zeros included.
            if (!a->taboo.contains(s))
                continue;
            const QString t = tabooText(*a, herbId, s);
            if (!t.isEmpty())
                return t;
            break; // only the first occurring symptom counts for this entry
        }
    }
    return QString();
}

// Gives at most one sentence per symptom, in the order of the ids. Ids are compared as numbers:
// "00012" and "12" are the same symptom and are told once.
QStringList TDictionary::GetHerbTaboos(const QString &symIds, const QString &herbId) const
{
    const auto number = [](QStringView s) {
        bool ok = false;
        const qint64 n = s.trimmed().toLongLong(&ok);
        // Unreadable text counts as 0, which the test on id below drops together with zero and
        // negative ids.
        return ok ? n : 0;
    };
    QStringList out;
    QList<qint64> told;
    const QVector<int> entries = tabooEntries(herbId);
    for (const QStringView s : QStringView(symIds).split(u',')) {
        const qint64 id = number(s);
        if (id <= 0 || told.contains(id))
            continue;
        for (int i : entries) {
            const TAliease *a = LstHerbPrice.object(i);
            // The taboo holds ids between any separators.
            static const QRegularExpression sep(QStringLiteral("[^0-9]+"));
            bool named = false;
            for (const QString &part : a->taboo.toString().split(sep, Qt::SkipEmptyParts))
                named = named || number(part) == id;
            const QString t = named ? tabooText(*a, herbId, s.trimmed().toString()) : QString();
            if (!t.isEmpty()) {
                out << t;
                told << id;
                // One sentence is enough for this symptom. An entry that names it but yields no
                // sentence does not end the search, so a later one can still supply it.
                break;
            }
        }
    }
    return out;
}

// The condition is a list of groups split at ",", each with alternatives split at "|". Each group
// needs one alternative present: "12|15,20" holds with 15 and 20 and then gives their two names,
// but gives an empty text with 20 alone. Without a condition the name passed in is returned.
QString TDictionary::GetPrAdjustSym(const QString &symIds, const QString &prAdSymIds, const QString &symName) const
{
    if (prAdSymIds.isEmpty())
        return symName;
    const QStringList groups = DelimitedList::split(prAdSymIds, QLatin1Char(','));
    int satisfied = 0;
    QString shown;
    for (const QString &group : groups) {
        for (const QString &alt : DelimitedList::split(group, QLatin1Char('|'))) {
            if (!symIds.contains(FmtId(alt)))
                continue;
            ++satisfied;
            if (!shown.isEmpty())
                shown += QStringLiteral("，");
            shown += GetSymNameById(alt);
            // One alternative per group is counted, so the number satisfied can reach the number
            // of groups but not exceed it.
            break;
        }
    }
    return (satisfied > 0 && satisfied == groups.size()) ? shown : QString();
}

// ---- database lookups -----------------------------------------------------------------------------

QString TDictionary::GetPre(const QString &preId) const
{
    if (!src)
        return QString();
    auto rows = src->readFormula(preId);
    if (!rows || rows->rowCount() == 0)
        return QString();
    // The first row alone is used. No row, no text and a failed read all give an empty result; a
    // text that does not decipher is reported to the user as well.
    const QString stored = rows->text(0, requiredColumn(*rows, "herbIds"));
    if (stored.isEmpty())
        return QString();
    bool ok = true;
    const QString plain = src->cipher().DeCrypt(stored, &ok);
    if (!ok) {
        Interaction::current().showMessage(QStringLiteral("方剂组成无法解密，请与服务商联系"));
        return QString();
    }
    return plain;
}

// Keeps the entries with exactly four fields and drops the others without a message: "1,2,3,4|5,6"
// becomes "1,2,3,4".
QString TDictionary::cleanHerbList(const QString &herbIds)
{
    QStringList kept;
    for (const QString &entry : DelimitedList::fields(herbIds, QLatin1Char('|'))) {
        const QStringList fields = DelimitedList::fields(entry, QLatin1Char(','));
        if (fields.size() == 4)
            kept << fields.join(QLatin1Char(','));
    }
    return kept.join(QLatin1Char('|'));
}

QString TDictionary::GetherbIds(const QString &preId) const
{
    return cleanHerbList(GetPre(preId));
}

// True as soon as one row has a symptom id. A failed read counts as no.
bool TDictionary::GetMdTag(const QString &symId) const
{
    if (!src)
        return false;
    auto rows = src->readPersonalFormulasOf(symId);
    if (!rows)
        return false;
    const int symid = requiredColumn(*rows, "symid");
    for (int r = 0; r < rows->rowCount(); ++r)
        if (!rows->text(r, symid).isEmpty())
            return true;
    return false;
}

// ---- free-text extraction -------------------------------------------------------------------------

QString TDictionary::GetSymIds(const QString &sym) const
{
    QString id, childTag;
    qint32 depId = 0;
    return GetSymIds(sym, id, childTag, depId);
}

// The reference way of the extraction, used without the index. For each piece it goes through the
// entries once, from last to first, and cuts each name it finds out of the piece, so characters
// already used do not count for an entry met later. The ids come out in that order, not in the
// order of the text.
QString TDictionary::symIdsWalk(const QString &sym, QString &id, QString &childTag, qint32 &depId) const
{
    id = QStringLiteral("0");
    childTag = QStringLiteral("0");
    const QString cleaned = cleanComplaint(sym);
    QStringList found;
    for (QString piece : complaintPieces(cleaned)) {
        for (int i = LstAliases.count() - 1; i >= 0; --i) {
            const TAliease *a = LstAliases.object(i);
            // An empty name would "occur" in every piece.
            if (!a || a->types != EntryType::Symptom || a->name.isEmpty())
                continue;
            const std::optional<QRegularExpression> pattern =
                DictText::isPattern(a->name) ? std::optional(DictText::patternOf(a->name)) : std::nullopt;
            const auto [at, len] = nameIn(piece, *a, pattern ? &*pattern : nullptr);
            if (at < 0)
                continue;
            // The first occurrence alone is cut. What stood on either side now touches and may
            // form another name.
            piece.remove(at, len);
            // Id, child tag and depId come from the first finding of the whole text. With no
            // finding, depId keeps the value the caller put in.
            if (id == kNoEntryId) {
                id = a->id;
                childTag = a->childTag;
                depId = a->depId;
            }
            found << (a->ids.isEmpty() ? a->id : a->ids);
            if (piece.isEmpty())
                break;
        }
    }
    if (found.isEmpty())
        return QStringLiteral("0");
    QString result = found.join(QLatin1Char(','));
    // Runs over the whole cleaned text, not the pieces, and after the check above: a duration
    // without a finding still gives "0". Each phrase that occurs adds the code once more.
    for (const QString &w : durationWords())
        if (cleaned.contains(w))
            result += QLatin1Char(',') + kLongCourse;
    return result;
}

QString TDictionary::GetSymIds(const QString &sym, QString &id, QString &childTag, qint32 &depId) const
{
    if (!useIndex)
        return symIdsWalk(sym, id, childTag, depId);

    auto &sn = idx().symNames;
    stale(LstAliases, sn);
    for (int i = sn.covered; i < LstAliases.count(); ++i) {
        const TAliease *a = LstAliases.object(i);
        if (a && a->types == EntryType::Symptom && !a->name.isEmpty()) {
            if (DictText::isPattern(a->name)) {
                sn.patterns.append(i);
                // The expression is built once per pattern here, where the walk builds it anew for
                // each piece.
                sn.patternOf.insert(i, DictText::patternOf(a->name));
                continue;
            }
            // Several entries can share a name, so their positions are all kept; which one counts
            // depends on the last match. Patterns stay out of this map because their names do not
            // stand in the text literally.
            sn.map[a->name].append(i);
            sn.maxLen = std::max<int>(sn.maxLen, int(a->name.size()));
        }
    }
    markCovered(LstAliases, sn);

    id = QStringLiteral("0");
    childTag = QStringLiteral("0");
    const QString cleaned = cleanComplaint(sym);
    QStringList found;
    for (QString piece : complaintPieces(cleaned)) {
        // Same answer as the walk from the end: the next entry met is the one of highest position below
        // the last match whose name occurs in the piece as it is now.
        int below = LstAliases.count();
        while (!piece.isEmpty()) {
            int best = -1;
            const int n = int(piece.size());
            for (int s = 0; s < n; ++s) {
                // Looks up substrings instead of trying each entry: a piece of 4 characters with
                // names of up to 3 takes 3 + 3 + 2 + 1 = 9 lookups, however long the list is.
                for (int len = 1; len <= sn.maxLen && s + len <= n; ++len) {
                    auto it = sn.map.constFind(piece.mid(s, len));
                    if (it == sn.map.constEnd())
                        continue;
                    const QVector<int> &pos = *it;
                    // Finds the highest position below the last match: with positions 3, 8 and 20
                    // and a limit of 20, the bound lands on 20 and the one before it, 8, is taken.
                    auto lb = std::lower_bound(pos.begin(), pos.end(), below);
                    if (lb != pos.begin())
                        best = std::max(best, *(lb - 1));
                }
            }
            // A pattern placed higher than that entry, below the last match, comes first.
            for (auto p = std::lower_bound(sn.patterns.cbegin(), sn.patterns.cend(), below);
                 p != sn.patterns.cbegin();) {
                --p;
                // Positions go downwards, so from here on no pattern can beat the plain name
                // already found.
                if (*p <= best)
                    break;
                if (sn.patternOf[*p].match(piece).hasMatch()) {
                    best = *p;
                    break;
                }
            }
            if (best < 0)
                break;
            const TAliease *a = LstAliases.object(best);
            // This map holds pattern positions alone, so finding the entry in it tells how its
            // name has to be located in the piece.
            const auto pattern = sn.patternOf.constFind(best);
            const auto [at, len] = nameIn(piece, *a, pattern == sn.patternOf.cend() ? nullptr : &*pattern);
            piece.remove(at, len);
            if (id == kNoEntryId) {
                id = a->id;
                childTag = a->childTag;
                depId = a->depId;
            }
            found << (a->ids.isEmpty() ? a->id : a->ids);
            // The limit falls with each match, so an entry is used at most once per piece and the
            // loop comes to an end, just as the walk passes each entry once.
            below = best;
        }
    }
    if (found.isEmpty())
        return QStringLiteral("0");
    QString result = found.join(QLatin1Char(','));
    for (const QString &w : durationWords())
        if (cleaned.contains(w))
            result += QLatin1Char(',') + kLongCourse;
    return result;
}

// ---- quick search ---------------------------------------------------------------------------------

QuickSearchResult TDictionary::quickSearchWalk(const QString &text, const QString &siteAddress) const
{
    RowChooser chooser(siteAddress);
    // Upper-cased once for the whole search, as the comparison with pinyin and name is
    // case-sensitive.
    const QString q = text.trimmed().toUpper();
    if (q.isEmpty())
        return chooser.res;
    for (int i = 0; i < LstAliases.count(); ++i) {
        const TAliease *a = LstAliases.object(i);
        if (!a || !quickCandidate(*a) || !quickMatches(*a, q))
            continue;
        if (!chooser.take(*a))
            break;
    }
    return chooser.res;
}

QuickSearchResult TDictionary::QuickSearch(const QString &text, const QString &siteAddress) const
{
    if (!useIndex)
        return quickSearchWalk(text, siteAddress);

    auto &qk = idx().quick;
    stale(LstAliases, qk);
    for (int i = qk.covered; i < LstAliases.count(); ++i) {
        const TAliease *a = LstAliases.object(i);
        if (!a || !quickCandidate(*a))
            continue;
        // The posting lists store this offset into cand, not the position in the alias list; the
        // search has to go through cand to reach the entry.
        const int c = int(qk.cand.size());
        qk.cand << i;
        std::vector<char16_t> uni;
        std::vector<quint32> bi;
        // Each key comes once per entry, so an offset is not repeated in a posting list. Since
        // entries are taken in list order, the lists are ascending without sorting.
        DictText::charKeys({&a->pinyin, &a->name}, uni, bi);
        for (char16_t u : uni)
            qk.uni[u].append(c);
        for (quint32 b : bi)
            qk.bi[b].append(c);
    }
    markCovered(LstAliases, qk);

    RowChooser chooser(siteAddress);
    const QString q = text.trimmed().toUpper();
    if (q.isEmpty())
        return chooser.res;
    // Walk the shortest posting list that every match must be in; it is in list order.
    const QVector<int> *post = nullptr;
    // A single character has no pair, so it uses the list by character.
    if (q.size() == 1) {
        auto it = qk.uni.constFind(q[0].unicode());
        if (it == qk.uni.constEnd())
            return chooser.res;
        post = &*it;
    } else {
        // A match has to hold each pair of the text, so one unknown pair means no result at all.
        // For "GZT" with 40 entries under GZ and 7 under ZT, the 7 are walked.
        for (qsizetype k = 0; k + 1 < q.size(); ++k) {
            auto it = qk.bi.constFind(bigram(q[k], q[k + 1]));
            if (it == qk.bi.constEnd())
                return chooser.res;
            if (!post || it->size() < post->size())
                post = &*it;
        }
    }
    for (int c : *post) {
        const TAliease *a = LstAliases.object(qk.cand[c]);
        // Holding a pair is necessary but not enough: the pinyin "ZTGZ" has both pairs of "GZT"
        // but not the text itself.
        if (!quickMatches(*a, q))
            continue;
        if (!chooser.take(*a))
            break;
    }
    return chooser.res;
}
