#pragma once
// The adjustments of one experience formula of the clinic (pre_adjust, type 0, in tcm.mdb) as the
// adjustment editor TTjPrFrmSelf lists, loads, checks and stores them. The formula window later shows
// an adjustment whose condition (AdjustCond) the visit's findings meet.
#include "knowledge/KnowledgeFormats.h"

#include "core/UDMServer.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

class TDictionary;

namespace TJPrSelfLogic {

QString HerbNotKnown(int row); // "第N行的中药未收录"

struct AdjustInput {
    QString synId;     // the experience formula's id
    QString adjustId;  // the adjustment being edited; empty for a new one
    QString name;      // 症状名/证名
    QString preId;     // base formula
    QString preName;
    QList<KnowledgeFormats::RuleRow> cond;
    QList<KnowledgeFormats::HerbRow> add;
    QList<KnowledgeFormats::HerbRow> del;
};

struct Refusal {
    QString text;      // standard message box
    enum Where { Cond, Add, Del } where = Cond;
    int row = 0;
    int col = 0;
};

inline const QString kMsgOnlyDel = QStringLiteral("未选择方剂，也未录入加入的中药，只有去除中药的加减不能保存");

// Nothing to store: no herbs to add or take out and no base formula (nothing is shown then). Herbs to
// take out without either are refused with kMsgOnlyDel: there is nothing to take them out of.
struct NothingToStore {};

struct AdjustPlan {
    KnowledgeFormats::AdjustCond cond;
    QString herIds;
    QString delHerb;
    SqlStatement statement;
};

std::variant<Refusal, NothingToStore, AdjustPlan> PlanSave(const AdjustInput &in, const TDictionary &dict);
bool RunSave(TDMServer &dm, const AdjustPlan &plan);

struct AdjustListRow {
    QString id;
    QString name;
};
std::optional<QList<AdjustListRow>> ListAdjusts(TDMServer &dm, const QString &synId);

struct StoredAdjust {
    QString id;
    QString synId;
    QString name;
    QString preId;
    QString preName;
    QList<KnowledgeFormats::RuleRow> cond;
    QList<KnowledgeFormats::HerbRow> add;
    QList<KnowledgeFormats::HerbRow> del;
};
// nullopt: the read failed; a missing row gives an empty id.
std::optional<StoredAdjust> LoadAdjust(TDMServer &dm, const QString &id, const TDictionary &dict);
bool DeleteAdjust(TDMServer &dm, const QString &id);

struct BaseFormula {
    QString preid;
    QString name;
};
// The first ten shared formulas (remote catalog tcm) whose name contains the text.
std::optional<QList<BaseFormula>> SearchBaseFormulas(TDMServer &dm, const QString &text);

}
