#include "knowledge/TJPrSelfLogic.h"

#include "core/DbColumns.h"
#include "core/Dictionary.h"

namespace TJPrSelfLogic {

using namespace KnowledgeFormats;

QString HerbNotKnown(int row)
{
    return QStringLiteral("第") + QString::number(row) + QStringLiteral("行的中药未收录");
}

std::variant<Refusal, NothingToStore, AdjustPlan> PlanSave(const AdjustInput &in, const TDictionary &dict)
{
    const IdOfName symIdOf = [&dict](const QString &n) { return dict.GetSymIdByName(n); };
    if (auto p = CheckRuleNames(in.cond, symIdOf, MissingCountAdjust))
        return Refusal{p->text, Refusal::Cond, p->row, p->col};
    AdjustPlan plan;
    plan.cond = BuildAdjustCond(in.cond, symIdOf);
    if (auto p = CheckRuleCounts(in.cond))
        return Refusal{p->text, Refusal::Cond, p->row, p->col};
    for (int i = 0; i < in.add.size(); ++i)
        if (!in.add.at(i).name.trimmed().isEmpty() && in.add.at(i).id.trimmed() == QLatin1String("0"))
            return Refusal{HerbNotKnown(i + 1), Refusal::Add, i + 1, 1};
    plan.herIds = BuildHerbList(in.add, QStringLiteral("g"));
    for (int i = 0; i < in.del.size(); ++i)
        if (!in.del.at(i).name.trimmed().isEmpty() && in.del.at(i).id.trimmed() == QLatin1String("0"))
            return Refusal{HerbNotKnown(i + 1), Refusal::Del, i + 1, 1};
    plan.delHerb = BuildDelHerb(in.del);
    const QString preId = in.preId.trimmed().isEmpty() ? QStringLiteral("0") : in.preId.trimmed();
    if (plan.herIds.isEmpty() && preId == QLatin1String("0")) {
        if (!plan.delHerb.isEmpty())
            return Refusal{kMsgOnlyDel, Refusal::Add, 1, 1};
        return NothingToStore{};
    }
    const QVariantList common{NumberOrZero(preId), in.preName, plan.cond.idsNum, plan.cond.symid, in.name,
                              plan.herIds, plan.delHerb};
    if (!in.adjustId.trimmed().isEmpty()) {
        QVariantList v = common;
        v << NumberOrZero(in.adjustId);
        plan.statement = SqlStatement{QStringLiteral("UPDATE pre_adjust SET preId = ?, preName = ?, idsNum = ?, "
                                                     "symid = ?, symName = ?, herIds = ?, delHerb = ? WHERE id = ?"),
                                      v, SqlStatement::ExactlyOne};
    } else {
        QVariantList v{0, NumberOrZero(in.synId)};
        v << common;
        plan.statement = SqlStatement{QStringLiteral("INSERT INTO pre_adjust (Type, synId, preId, preName, idsNum, "
                                                     "symid, symName, herIds, delHerb) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                      v};
    }
    return plan;
}

bool RunSave(TDMServer &dm, const AdjustPlan &plan)
{
    return dm.ExecLstSql({plan.statement});
}

std::optional<QList<AdjustListRow>> ListAdjusts(TDMServer &dm, const QString &synId)
{
    const auto r = dm.GetDBSqlLite_Self1(
        QStringLiteral("SELECT id, symName FROM pre_adjust WHERE Type = 0 AND synId = ? ORDER BY id"),
        {NumberOrZero(synId)});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<AdjustListRow> out;
    for (int i = 0; i < r->rowCount(); ++i)
        out << AdjustListRow{c.text(i, "id"), c.text(i, "symName")};
    return out;
}

std::optional<StoredAdjust> LoadAdjust(TDMServer &dm, const QString &id, const TDictionary &dict)
{
    const auto r = dm.GetDBSqlLite_Self1(
        QStringLiteral("SELECT id, synId, symName, symid, idsNum, preId, preName, herIds, delHerb FROM pre_adjust "
                       "WHERE id = ?"),
        {NumberOrZero(id)});
    if (!r)
        return std::nullopt;
    StoredAdjust a;
    if (r->isEmpty())
        return a;
    const DbColumns cols(*r);
    auto t = [&cols](DbCol c) { return cols.text(0, c); };
    a.id = t("id");
    a.synId = t("synId");
    a.name = t("symName");
    a.preId = t("preId");
    a.preName = t("preName");
    a.cond = ParseAdjustCond(t("symid"), t("idsNum"), [&dict](const QString &i) { return dict.GetSymNameById(i); });
    a.add = ParseHerbList(t("herIds"));
    a.del = ParseDelHerb(t("delHerb"));
    return a;
}

bool DeleteAdjust(TDMServer &dm, const QString &id)
{
    return dm.ExecLstSql({SqlStatement{QStringLiteral("DELETE FROM pre_adjust WHERE id = ?"), {NumberOrZero(id)},
                                       SqlStatement::ExactlyOne}});
}

std::optional<QList<BaseFormula>> SearchBaseFormulas(TDMServer &dm, const QString &text)
{
    const auto r = dm.GetDB(QStringLiteral("SELECT preid, name FROM pre WHERE name LIKE ? ESCAPE '\\' "
                                           "ORDER BY preid LIMIT 10"),
                            {LikeContains(text)}, true);
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<BaseFormula> out;
    for (int i = 0; i < r->rowCount(); ++i)
        out << BaseFormula{c.text(i, "preid"), c.text(i, "name")};
    return out;
}

}
