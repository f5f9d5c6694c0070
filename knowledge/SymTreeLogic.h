#pragma once
// The experience formulas of the clinic (pre_herb_grp in tcm.mdb) as the experience formula editor
// (TSymTreeFrm) and the personal plan window (TSymMMFrm) read and store them: the lists, one formula's
// load, and the save with its checks. A save writes its rows and the own-formula marks of the clinic
// file in one transaction; the mark in the knowledge file follows, as the start-up copies it anyway.
#include "knowledge/KnowledgeFormats.h"

#include "core/SaveState.h"
#include "core/Texts.h"
#include "core/UDMServer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

class TDictionary;
namespace ConsultationHooks {
struct CaseShare;
}

namespace SymTreeLogic {

inline const QString &kSaved = Texts::kSaved;
inline const QString &kSaveFailed = Texts::kSaveFailed;
inline const QString kNoSyn = QStringLiteral("辩证未填写");
inline const QString kNoPre = QStringLiteral("方剂名未填写");
inline const QString kNoHerb = QStringLiteral("未录入中药");
inline const QString kNoMain = QStringLiteral("未录入主症");
inline const QString kNotSaved = QStringLiteral("未保存当前方案");
inline const QString kSaveAsHint = QStringLiteral("录入主症后再保存");
QString UnknownHerb(const QString &name); // "中药【name】未收录或药名有误"

// The editor's fields and grids as the save reads them (grid rows from row 1).
struct FormulaInput {
    QString mainText;  // main-symptom field
    QString syn;
    QString tre;
    QString pre;
    QString preSub;
    QString content;
    QString useway;
    QString usewaySub;
    QString acuUseway;
    QList<KnowledgeFormats::RuleRow> rule;
    QList<KnowledgeFormats::HerbRow> herbs;
    QList<KnowledgeFormats::HerbRow> herbsSub;
    QStringList taboo;
    QStringList tabooKept; // stored taboo ids the grid cannot show, written back as they were
    QList<KnowledgeFormats::AcuRow> acu;
    SaveState SaveFlag = SaveState::New; // New: insert, Stored: update the row `id`
    QString id;
    QString author;
};

// The two windows store the same row with these differences.
struct SaveOptions {
    bool markMdTag = true;      // own-formula mark of the main symptoms
    bool checkHerbIds = true;   // a herb whose id cell holds "0" is refused
    bool treAndContent = true;  // tre and content are written
};
inline constexpr SaveOptions kEditor{true, true, true};
inline constexpr SaveOptions kPlan{false, false, false};

// Where the form puts the focus with a refusal.
enum class Focus { None, RuleCell, Syn, Pre, Name, Taboo };
struct Refusal {
    QString text;
    bool standardBox = false; // the platform's standard message box (symptom-grid checks)
    Focus focus = Focus::None;
    int row = 0;
    int col = 0;
    QStringList notices = {}; // "X无收录" of unknown main symptoms, shown before the refusal
};

struct MainSymptom {
    QString name;
    QString id;
};

// What a save writes.
struct SavePlan {
    QStringList notices;                // "X无收录" of main symptoms the dictionary lacks (standard box)
    QList<MainSymptom> mains;           // the known main symptoms, in field order
    KnowledgeFormats::SymGroupRule rule;
    QString herIds;
    QString herIdsSub;
    QString taboo;
    QString acuIds;
    QList<SqlStatement> statements;     // one transaction on tcm.mdb; empty when no main symptom is known
    QStringList locMarks;               // symptom ids to mark in the knowledge file afterwards
    bool insert = false;
};

// The checks in the order of the editor, then the statements. A refusal writes nothing.
std::variant<Refusal, SavePlan> PlanSave(const FormulaInput &in, const TDictionary &dict, const SaveOptions &opt);

struct SaveResult {
    bool ok = false;
    QString id;  // the stored row (the new id after an insert)
};
// Runs the plan: one transaction on tcm.mdb, then the knowledge file's marks (not checked).
SaveResult RunSave(TDMServer &dm, const SavePlan &plan, const FormulaInput &in);

// ---- reads --------------------------------------------------------------------------------------

struct MainSymptomRow {
    QString symid;
    QString name;
};
// Main symptoms of the stored formulas, by name; filter: names containing it (empty: all).
std::optional<QList<MainSymptomRow>> ListMainSymptoms(TDMServer &dm, const QString &filter = QString());

struct FormulaListRow {
    QString id;
    QString name;
    QString remark;
    QString syn;
    QString author;
    QString pre;
};
std::optional<QList<FormulaListRow>> ListFormulas(TDMServer &dm, const QString &symid);

struct StoredFormula {
    QString id;
    QString name;
    QString syn;
    QString tre;
    QString pre;
    QString preSub;
    QString content;
    QString useway;
    QString usewaySub;
    QString acuUseway;
    QString author;
    QString symLen;
    int type = 9;
    QList<KnowledgeFormats::RuleRow> rule;
    QList<KnowledgeFormats::HerbRow> herbs;
    QList<KnowledgeFormats::HerbRow> herbsSub;
    QStringList taboo;
    QStringList tabooKept; // ids without a name (age codes), not shown
    QList<KnowledgeFormats::AcuRow> acu;
};
// nullopt: the read failed (reported); a missing row gives an empty id.
std::optional<StoredFormula> LoadFormula(TDMServer &dm, const QString &id, const TDictionary &dict);
// "推荐方", "名医方" or "全息汤".
QString TypeCaption(int type);

bool DeleteFormula(TDMServer &dm, const QString &id);

// ---- from a consultation -------------------------------------------------------------------------

// What "共享当前诊疗经验" hands the personal plan window.
struct CaseInput {
    QString primaryName;       // the primary chip's name
    QString primaryId;
    QStringList diagnoses;     // TCM diagnosis texts
    QString preName;           // the first herbal prescription's name
    KnowledgeFormats::CaseRuleInput rule;
    QList<KnowledgeFormats::HerbRow> herbs; // the first herbal prescription
    bool hasSymptom = false;   // any symptom chip at all
    bool hasPrimary = false;   // a chip marked primary
};
// The consultation's refusals: "未录入症状", "未录入处方", "选择一个【症状】或【病名】作为主症"; empty when
// the window may open.
QString CheckCase(const CaseInput &in);
// Main symptom: the name cut before its first "，".
QString CaseMainName(const QString &primaryName);
// Syndrome field: each diagnosis trimmed, cut before its first blank, without a trailing "，", joined by "，".
QString CaseSyndrome(const QStringList &diagnoses);
// Herbs with name, dosage and id.
QList<KnowledgeFormats::HerbRow> CaseHerbs(const QList<KnowledgeFormats::HerbRow> &herbs);
// The consultation's case as the window reads it; CheckCase still decides whether it opens.
CaseInput CaseFromShare(const ConsultationHooks::CaseShare &share);

} // namespace SymTreeLogic
