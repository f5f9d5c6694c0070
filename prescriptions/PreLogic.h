#pragma once
// The formula composition window without its widgets: the herb chips of the two formulas, the names and
// captions, the reference links of a syndrome, the symptom-conditioned adjustment lines and the
// combined-formula naming, the acupuncture groups of a proposal, the loading sequence by source and the
// checks of "应用方剂". TPreFrm mirrors it on screen; TPreViewFrm and TDiseaseTreeFrm use parts of it.
//
// Every opening starts from a clean request (no field kept from an earlier opening); a proposal of the
// clinic's own formula opens as an own formula, so the clinic's adjustments are offered for it. Doses
// must be positive numbers before anything is applied.
#include "consultation/ChipLists.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class TDMServer;
class TDictionary;
namespace ConsultationHooks {
struct PreWindowOpen;
}

namespace PreLogic {

inline const QString kMsgDosageNumber = QStringLiteral("剂量只能为数字");
inline const QString kMsgMaxAdjust = QStringLiteral("最多能添加三组");
inline const QString kTitle = QStringLiteral("方剂");
inline const QString kPairName = QStringLiteral("药对组方");
inline const QString kSynBjPrompt = QStringLiteral("【双击添加辩证病机】");
inline const QString kMsgNoChildBand =
    QStringLiteral("此方为小儿用量，但未载明其约为成人量的几分之几，加减药物无法换算为小儿用量，未添加");

// Where the window's formula comes from. The number travels with the visit (his origin, the adjustment
// rows' Type, the pathogenesis notes' fromType) and comes from the matching engine, so the values stay.
enum class FormulaFrom { Herbs = 0, Knowledge = 1, Master = 2, RefLink = 3 };
inline int stored(FormulaFrom f) { return int(f); }
inline FormulaFrom formulaFrom(int stored) { return FormulaFrom(stored); }

// What an opening shows: one formula, or the list of a syndrome's reference formulas.
enum class OpenKind { Formula, SyndromeRefs };

// ---- herb lists ------------------------------------------------------------------------------------

struct HerbEntry {
    QString id;
    QString name;
    QString dosage;
    QString unit;
    bool operator==(const HerbEntry &o) const = default;
};
// The "|" entries that have exactly four fields, split at the separators only (a herb name may hold a
// blank); JoinHerbList writes each field as DelimitedList::plainItem gives it.
QList<HerbEntry> ParseHerbList(const QString &list);
QString JoinHerbList(const QList<HerbEntry> &entries);
// The first comma field of each "|" entry (removal lists, adjustment herbs).
QStringList HerbIdsOf(const QString &list);
// The second comma field of each "|" entry joined by "," (the herbs an adjustment line adds).
QString HerbNames(const QString &herIds);
// A dosage that is a positive number.
bool IsDosage(const QString &text);
// The dose band of a formula, from the share of the adult dose the knowledge stores with a children's
// version ("1/2": divisor 2). An adult formula (no marker, no band) has divisor 1. A children's version
// (its name's marker or a stored band) whose band is missing or no "1/N" (N from 2 to 10) has divisor 0:
// nothing can be scaled to it.
int ChildBandDivisor(const QString &name, const QString &storedBand);
// The list with every dose that is a number divided by `divisor`, down to a tenth of a gram.
QString ScaleHerbList(const QString &list, int divisor);

// ---- names ---------------------------------------------------------------------------------------

// Tab caption name: cut before the first "(" or, when there is none, the first "（" (a bracket at the
// very start keeps the name whole); a children's version keeps its marker "（小儿）".
QString CaptionName(const QString &name);
// Reference link name: cut before the first "（" or, when there is none, the first "(" (the whole name
// when neither occurs after the first character); a children's version keeps its marker.
QString RefLinkName(const QString &prename);
// "合方": the name of the combination of the current herbal page's formula and the window's formula.
QString CombinedName(const QString &pageName, const QString &preName);

// ---- herb chips ----------------------------------------------------------------------------------

struct Chip {
    QString id = QStringLiteral("0"); // "0" while free
    QString name;
    QString dosage;
    QString unit;
    double price = 0;
    bool shown = false; // a chip is in use while shown
};

// The 32 chips of one tab.
class ChipSet {
public:
    static constexpr int kChips = 32;
    using PriceOf = std::function<double(const QString &herbId)>;
    explicit ChipSet(PriceOf price = {}) : m_price(std::move(price)) {}

    std::array<Chip, kChips> chips;

    // First tab: herbs already shown take the entry's dosage, others the first free chip (surplus
    // dropped); then each entry of delHerb frees the first chip of its herb id; a removal list closes the
    // gaps (MoveHerb).
    void SetPreItem(const QString &list, const QString &delHerb = QString());
    // Second tab: entries whose name is not shown yet take the first free chip.
    void SetPreItemSub(const QString &list);
    // Frees the chips of the list's herbs that are not part of the base formula, then closes the gaps.
    void DelPreItem(const QString &list, const QString &base);
    void MoveHerb();
    void ClearArrHerb();

    // The window's own chip edits.
    void setDosage(int i, const QString &dosage);
    void remove(int i);
    // Moves a shown chip one place towards the front (-1) or the back (+1) among the shown chips.
    bool move(int i, int step);

    QList<HerbEntry> shownEntries() const;
    QString herbList() const { return JoinHerbList(shownEntries()); }
    int count() const;
    double weight() const; // sum of the doses that are numbers
    bool anyShown() const { return count() > 0; }
    // Name of the first shown herb whose dose is no positive number, empty when all are.
    QString firstBadDosage() const;
    // "name(n味/w克)" with the caption name of `name`.
    QString caption(const QString &name) const;

private:
    int freeChip() const;
    // The first free chip takes the herb (dropped when all 32 are in use).
    void place(const HerbEntry &e);
    PriceOf m_price;
};

// ---- adjustment lines ----------------------------------------------------------------------------

// One pre_adjust row as the window reads it.
struct AdjustRow {
    QString symid; // AdjustCond
    QString symName;
    QString herIds;
    QString preName;
    QString preId;
    QString delHerb;
};

struct AdjustLine {
    bool shown = false;
    bool applied = false; // button "取消"
    QString symText;      // lblSym without its "："
    QString herbText;     // lblHerb
    QString adjustHerIds;
    QString delHerb;
    QString PreId;
    QString preName;
    bool combining() const { return !PreId.isEmpty() && PreId != QLatin1String("0"); }
    QString button() const { return applied ? QStringLiteral("取消") : QStringLiteral("添加"); }
};

class AdjustPanel {
public:
    static constexpr int kLines = 10;
    static constexpr int kMaxApplied = 3;
    std::array<AdjustLine, kLines> lines;
    int pjAddTimes = 0;
    QString preNameTmp;
    // The band of the formula on the chips (ChildBandDivisor): a children's version's lines add their
    // herbs at its fraction of the adult dose the knowledge stores; 0, a version without a band, refuses
    // every line (kMsgNoChildBand) rather than add an adult dose.
    int divisor = 1;

    // ClearPreItem: the lines hidden and emptied, or only their buttons reset.
    enum class Clear { Lines, Buttons };
    void clear(Clear what);
    // The first hidden line shows the adjustment; false when all ten are shown.
    bool SetHerbAdjust(const QString &symText, const QString &herbNames, const QString &delHerb,
                       const QString &preName, const QString &preId, const QString &herIds);
    // Conditional rows (own or knowledge): shown when condText (GetPrAdjustSym) gives a text.
    using CondText = std::function<QString(const QString &cond, const QString &symName)>;
    void addConditional(const QList<AdjustRow> &rows, const CondText &condText);
    // Unconditional rows of a syndrome's reference list: each one a line with its own name.
    void addAll(const QList<AdjustRow> &rows);
    bool anyShown() const;
    // The line's button. herbsOf gives the herbs of a knowledge formula (GetherbIds). Returns the message
    // to show when the line cannot be applied.
    QString toggle(int line, ChipSet &chips, const QString &baseHerbIds,
                   const std::function<QString(const QString &preId)> &herbsOf);
};

// ---- acupuncture groups --------------------------------------------------------------------------

struct AcuItem {
    QString id;
    QString name;
    double price = 0;
};
struct AcuGroup {
    bool shown = false;
    bool ticked = false;
    QString title;
    QString method;
    QList<AcuItem> items;
};

// ---- the window's model --------------------------------------------------------------------------

// What an opener asks for; every opening starts from it (fields it leaves empty are empty).
struct OpenRequest {
    QString title;     // empty: "方剂"
    QString SynId;
    QString synName;
    QString preId;
    QString preName;
    QString preSubName;
    QString gHerbIds;
    QString gHerbIdsSub;
    QString tre;
    QString Useway;
    QString PrimaryId;
    QString symIds;
    FormulaFrom FromType = FormulaFrom::Herbs;
    OpenKind PreType = OpenKind::Formula;
    int PrSelf = 0;    // 1: the clinic's own formula (pre_herb_grp)
    bool showHF = false;
};

// The request of a consultation opener (card link, proposal, syndrome chip, related formula). A proposal
// of the clinic's own formula (own-formula mark 1) opens as an own formula.
OpenRequest RequestFor(const ConsultationHooks::PreWindowOpen &open);

struct RefLink {
    QString caption;
    QString herbIds; // the link's hint
    QString preId;   // its help keyword
};

// The usage block that "应用方剂" hands to the herbal page (first tab).
struct Usage {
    QString day = QStringLiteral("6");
    QString useway = QStringLiteral("口服");
    QString fq = QStringLiteral("每日1剂，水煎400ml，分2次服");
    QString remark = QStringLiteral("餐后");
    QString decoction = QStringLiteral("不代煎");
};
QStringList UsageDays();      // "1".."15"
QStringList UsageDaysSub();   // "0".."15"
QStringList UsageFq();

// What the knowledge stores beside a formula's composition.
struct FormulaNote {
    QString name;
    QString taboo;     // the caution, lines joined by "；"
    QString childBand; // a children's version's share of the adult dose ("1/2"); empty for an adult formula
};

// Where the window reads; the production source is the data module with the main window's dictionary.
// Each read gives nullopt when it failed (the data module has said so); the loading goes on.
class Source {
public:
    virtual ~Source() = default;
    virtual std::optional<QList<RefLink>> refFormulas(const QString &synId) = 0; // at most six
    // The knowledge formula of that id, or (no id) of that name; nullopt when there is none.
    virtual std::optional<FormulaNote> note(const QString &preId, const QString &name) = 0;
    // herIds and pre of the clinic's own formula
    virtual std::optional<std::pair<QString, QString>> ownFormula(const QString &id) = 0;
    // Deciphered compositions and usages of knowledge formulas (knowledge file, else ai_tcm).
    virtual QList<std::pair<QString, QString>> knowledgeFormulas(const QStringList &ids) = 0;
    virtual QStringList masterHerbs(const QString &synId) = 0;
    virtual std::optional<RefLink> localFormula(const QString &preId, const QString &name) = 0;
    // The clinic's own rows (own) are read with Type 0 whatever the source.
    virtual std::optional<QList<AdjustRow>> adjustments(bool own, const QString &synId, FormulaFrom type) = 0;
    // name2 and the AcuPlan of the first plan of the syndrome for one of the ids or 0.
    virtual std::optional<std::pair<QString, QString>> acuPlan(const QString &synId, const QStringList &ids) = 0;
    virtual QString formulaHerbs(const QString &preId) = 0; // GetherbIds
    virtual double herbPrice(const QString &id) = 0;        // class "1"
    virtual double itemPrice(const QString &id) = 0;        // class "3"
    virtual QString adjustText(const QString &patientIds, const QString &cond, const QString &symName) = 0;
};

// The data module and the dictionary as the window's source.
class DbSource : public Source {
public:
    DbSource(TDMServer &dm, const TDictionary &dict) : m_dm(dm), m_dict(dict) {}
    std::optional<QList<RefLink>> refFormulas(const QString &synId) override;
    std::optional<FormulaNote> note(const QString &preId, const QString &name) override;
    std::optional<std::pair<QString, QString>> ownFormula(const QString &id) override;
    QList<std::pair<QString, QString>> knowledgeFormulas(const QStringList &ids) override;
    QStringList masterHerbs(const QString &synId) override;
    std::optional<RefLink> localFormula(const QString &preId, const QString &name) override;
    std::optional<QList<AdjustRow>> adjustments(bool own, const QString &synId, FormulaFrom type) override;
    std::optional<std::pair<QString, QString>> acuPlan(const QString &synId, const QStringList &ids) override;
    QString formulaHerbs(const QString &preId) override;
    double herbPrice(const QString &id) override;
    double itemPrice(const QString &id) override;
    QString adjustText(const QString &patientIds, const QString &cond, const QString &symName) override;

private:
    QString decipher(const QString &stored) const;
    TDMServer &m_dm;
    const TDictionary &m_dict;
};

// What "应用方剂" writes into the consultation besides the herbs, from the request and the
// consultation's findings as they are.
struct ApplyRules {
    QString pageName;                     // the first herbal page's formula name
    std::optional<int> pageOrigin;        // the visit's origin once herbs went to the first page
    bool placeSyndrome = false;           // the request names a syndrome: the note box follows it
    std::optional<Chips::Chip> diagnosis; // the syndrome's chip, into an empty diagnosis list
    std::optional<QString> synBj;         // the prompt, into an empty pathogenesis note
    std::optional<int> synOrigin;         // the visit's origin set by the syndrome (after pageOrigin)
};
struct Findings {
    int diagnoses = 0; // chips in the syndrome (diagnosis) list
    QString synBj;     // the pathogenesis note
};
// A syndrome as a diagnosis chip: the group's class, for either gender, no child or primary mark.
Chips::Chip SyndromeChip(const QString &synId, const QString &synName);

class Composer {
public:
    Composer(const Composer &) = delete;
    Composer &operator=(const Composer &) = delete;
    static constexpr int kLinks = 6;
    static constexpr int kAcuGroups = 5;

    explicit Composer(Source *source = nullptr);
    void setSource(Source *source);
    Source *source() const { return m_src; }

    // ---- opener fields ----
    QString title = kTitle;
    QString SynId;
    QString synName;
    QString preId;
    QString preName;
    QString preSubName;
    QString gHerbIds;
    QString gHerbIdsSub;
    QString tre;
    QString Useway;
    QString PrimaryId;
    QString symIds;
    FormulaFrom FromType = FormulaFrom::Herbs;
    OpenKind PreType = OpenKind::Formula;
    int PrSelf = 0;
    bool showHF = false;
    // The consultation's symptom ids (GetSymIds) for the adjustment conditions.
    QString patientSymIds;
    // Items already on the consultation's therapy page are not proposed again.
    std::function<bool(const QString &itemId)> onTherapyPage;
    // The consultation's patient is a child: the acupuncture groups carry the children's rule.
    bool childPatient = false;

    // ---- state ----
    ChipSet herbs;    // ArrHer, first tab
    ChipSet herbsSub; // ArrHer_2, second tab
    bool secondTab = false;
    bool acuTab = false;
    bool listPanel = false;
    QList<RefLink> links;
    int selectedLink = -1;
    AdjustPanel adjust;
    QString hint;  // lblHint
    QString taboo; // memTaboo
    std::array<AcuGroup, kAcuGroups> acu;
    Usage usage;

    // Takes an opener's request (the whole of it).
    void open(const OpenRequest &r);
    // The timer's loading: chips, links, adjustments and acupuncture of the request.
    void load();
    void GetPreBySynId(const QString &synId);
    void GetPreHerb();
    void selectLink(int i); // lblPre1Click
    void GetAcu_1(const QString &ids);
    void GetAdjust_Self();
    void GetAdjust();
    void GetAdjustAll(const QString &synId);
    // The line button.
    QString toggleAdjust(int line);
    // Closing (imgCloseClick).
    void reset();

    QString caption1() const;
    QString caption2() const; // empty while the second tab has no chip
    // "应用方剂"'s first check over both tabs: the message, or empty.
    QString checkDosages() const;
    QList<AcuGroup> tickedGroups() const;
    // "应用方剂": a reference link's formula without a name is named by the window's title; herbs handed
    // in and a knowledge formula give the visit their origin; a syndrome is set into the findings unless
    // the window lists the syndrome's reference formulas.
    ApplyRules applyRules(const Findings &now) const;

private:
    void clearAcu();
    // The caution and the dose band of the formula on the chips: the knowledge's notes of its formulas
    // (by id, else by name); a formula the knowledge lacks keeps the band its name gives.
    void noteFormulas(const QStringList &ids, const QString &name);
    Source *m_src = nullptr;
};

} // namespace PreLogic
