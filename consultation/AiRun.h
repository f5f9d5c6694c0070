#pragma once
// The AI run of the consultation as plain logic: the visit's chips in, result cards, formula proposals
// and acupuncture plans out. The form shows what this returns; database rows come in through the
// sources (see AiRunReader.h for the readers on the data module).
#include "core/ClassUnit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <functional>
#include <optional>

namespace AiRun {

// One finding chip: dictionary id ("0" for free text), its id list, and the primary highlight.
struct Chip {
    QString id = QStringLiteral("0");
    QString ids;
    bool primary = false;
};

// The chips of the visit, in slot order (only chips in use).
struct VisitChips {
    QList<Chip> zhuSu;   // chief complaint (class "8")
    QList<Chip> selSym;  // history and symptoms
    QList<Chip> tongue;
    QList<Chip> pulse;
    QList<Chip> ill;     // Western diagnoses
};

// --- codes -------------------------------------------------------------------------------------------

QString FmtCode(const QString &id);                        // left-padded with "0" to five characters
void GetCode(QStringList &codeLst, const QString &id);     // adds the id list's codes not yet held
QStringList GetCodeList(const VisitChips &chips);
QString getAgeCode(const QString &ageText);
// A child by the run's age codes (under 6, 6 to 13), as the children's cards reach a child.
bool isChildAge(const QString &ageText);
QString SexCode(const QString &sexText);                   // "01294" for "男", "01295" otherwise
QString DepStrForSex(const QString &sexText);

// Chief-complaint and symptom chips give the count; primaryId is kept when set, else taken from the first
// highlighted chief-complaint chip, else symptom chip.
int GetPrimaryId(const VisitChips &chips, QString &primaryId);

// --- cards -------------------------------------------------------------------------------------------

// The name cut before its first "（" or, when there is none, its first "("; a children's formula keeps
// its marker "（小儿）".
QString CutName(const QString &str);

struct FormulaLink {
    QString id;       // label hint
    QString name;     // label caption (cut)
    QString taboo;    // caution text, lines joined by "|"; empty: no caution icon
};
// Up to three links, by position; an unset slot stays hidden.
std::array<std::optional<FormulaLink>, 3> ParseSynPreList(const QString &pre);
QStringList TabooLines(const QString &taboo);

struct SynCard {
    int Id = 0;
    QString Name;      // the full name
    QString Caption;   // shown name (CutName)
    int Score = 0;
    int SymCount = 0;
    int BarWidth = 0;  // score, at most 100
    QString Tre;
    QString Pre;
    QString SymIds;
    QString AcuId;
    QString reference;
    int FromType = 1;
    QString ModPreId = QStringLiteral("0");
    std::array<std::optional<FormulaLink>, 3> Links;
};
SynCard SetName(const TIll &ill, const QString &symIds);
QString GeySynName(const QList<SynCard> &cards);  // first of five slots not a decoction/powder syndrome

// What the formula window receives when a card link or a proposal row is clicked.
struct PreFrmArgs {
    QString SynId;
    QString synName;
    QString tre;
    int FromType = 0;
    QString ModPreId;
    QString preId;
    QString preName;
    QString preSubName;
    QString gHerbIds;
    QString gHerbIdsSub;
    int PreGrpId = 0;
    QString acuIds;
    QString Useway;
    QString symIds;
};
std::optional<PreFrmArgs> CardLinkArgs(const SynCard &card, int link /*0..2*/);

// --- formula proposals -------------------------------------------------------------------------------

// One row of pre_herb_grp (clinic file or ai_tcm).
struct PreHerbGrpRow {
    QString id;
    QString syn;
    QString tre;
    QString pre;
    QString preSub;
    int type = 0;
    QString herIds;
    QString herIdsSub;
    QString ids;
    QString idsNum;
    int PreGrpNum = 0;
    QString author;
    QString acuIds;
    QString Useway;
    QString taboo;
};

// Ids of conditions, cautions and the run's codes are compared as whole ids by number ("12" is not in
// "01294"; "0017" is 17).
bool ChkIds(const QString &ids, const QString &idsNum, const QString &symIds, const QString &taboo);
int chkIds_1(const QString &group, const QString &symIds);
// Copies the entries with a herb id (first four fields); count = number copied.
QString BuildHerbList(const QString &herIds, int &count);

struct PreRow {
    QString Id = QStringLiteral("0");
    QString SynId;
    QString Syn;
    QString Tre;
    QString Pre;       // display name with herb count
    QString PreSub;    // alternative name with herb count
    QString HerIds;
    QString HerIdsSub;
    int PrSelf = 0;
    QString acuIds;
    QString Useway;
    int FromType = 0;
    QString taboo;
    QString author;
    QString Caption;   // lblName
    bool ownColour = false;  // caption in RGB 0,128,255 (PrSelf 1)
};

// The six proposal rows; SetPre fills the first free one unless a row already shows the formula.
class PreProposals {
public:
    static constexpr int kRows = 6;
    bool SetPre(PreRow row);
    const QList<PreRow> &rows() const { return m_rows; }
    void clear() { m_rows.clear(); }

private:
    QList<PreRow> m_rows;
};

// Rows of pre_herb_grp for one primary symptom id (ordered by symLen descending); nullopt = read failed.
using PreRowSource = std::function<std::optional<QList<PreHerbGrpRow>>(const QString &primaryId)>;

void GetHerbGrp(const QString &PrimaryId, const QString &SymIds, const PreRowSource &shared, PreProposals &out);
void GetHerbGrp_Self(const QString &PrimaryId, const QString &SymIds, const PreRowSource &own, PreProposals &out);
// Candidate primary ids when none is chosen (at most five).
QStringList AutoPrimaryIds(const VisitChips &chips, const std::function<bool(const QString &)> &isPrimary);
void GetHerbGrp_Self_Auto(const VisitChips &chips, const QString &SymIds,
                          const std::function<bool(const QString &)> &isPrimary, const PreRowSource &own,
                          const PreRowSource &shared, PreProposals &out);
PreFrmArgs PreRowArgs(const PreRow &row, const QString &geySynName);

// The icon "查看方剂" of a syndrome chip (class "10", id not "0"): the formula window's title and SynId.
struct SynChipOpen {
    QString title;   // caption up to its first blank + " 方剂"
    QString SynId;
};
std::optional<SynChipOpen> SynChipArgs(const QString &chipClass, const QString &chipId, const QString &caption);

// --- acupuncture -------------------------------------------------------------------------------------

struct AcuPlanRow {   // ope_acu joined to ope, name deciphered
    QString aid;
    QString name;
    QString ids;      // AcuPlan, handed on
    QString items;
};
struct AcuRow {
    QString Id;
    QString Caption;
    QString acuIds;
    QString Score;    // items + "组方案"
};
struct AcuProposals {
    QList<AcuRow> rows;       // at most ten
    QString tabCaption = QStringLiteral("针灸方案");
};
using AcuRowSource = std::function<std::optional<QList<AcuPlanRow>>(const QStringList &codes)>;
AcuProposals GetAcuBySymId(const QStringList &codes, const AcuRowSource &source);

// --- the run -----------------------------------------------------------------------------------------

struct Input {
    VisitChips chips;
    QString gender;       // edtGender
    QString age;          // edtAge
    QString primaryId;    // dictionary id or empty
    bool therapyTab = false;
};

struct Sources {
    const QVector<TDisease> *DiseaseStuc = nullptr;
    int MaxId = 0;
    PreRowSource ownRows;      // clinic pre_herb_grp
    PreRowSource sharedRows;   // ai_tcm pre_herb_grp
    AcuRowSource acuRows;
    std::function<bool(const QString &)> isPrimary;  // dictionary primary mark of an id
};

struct Result {
    bool ran = false;          // false: no code (the column stays cleared)
    QStringList codes;         // findings, sex and age codes
    QString SymIds;            // codes joined by "," (SymIdsPre)
    QString DepStr;
    QString ChiefComplainStr;
    QList<TIll> candidates;    // of the run that made the cards
    bool secondRun = false;    // the cards come from the run without chief complaint
    QList<SynCard> cards;
    PreProposals proposals;
    AcuProposals acu;
    bool acuOnly = false;      // therapy tab: only the acupuncture page
};

Result Ai(const Input &in, const Sources &src);

} // namespace AiRun
