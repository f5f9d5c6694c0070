/*
 * Runs the queries behind the AI run and turns their rows into the plain structs it works on.
 * MakeSources wraps the three readers in callbacks on one TDMServer, which Ai then calls. The
 * readers keep two outcomes apart: an empty list when no id is a number or nothing is found,
 * nullopt when the read failed. Ids are bound as numbers, not written into the SQL text.
 */
#include "consultation/AiRunReader.h"

#include "core/DbColumns.h"
#include "core/FormulaName.h"
#include "core/UDMServer.h"

namespace AiRun {

namespace {
// Ids are compared as numbers; a text that is no number matches nothing.
std::optional<int> number(const QString &text)
{
    bool ok = false;
    // toInt also refuses a number beyond the range of int, so such an id finds nothing.
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

PreHerbGrpRow rowAt(const DbColumns &r, int i, bool shared)
{
    PreHerbGrpRow row;
    row.id = r.text(i, "id");
    row.syn = r.text(i, "syn");
    row.tre = r.text(i, "tre");
    row.pre = r.text(i, "pre");
    row.preSub = r.text(i, "preSub");
    row.type = r.toInt(i, "type");
    row.herIds = r.text(i, "herIds");
    row.herIdsSub = r.text(i, "herIdsSub");
    row.ids = r.text(i, "ids");
    row.idsNum = r.text(i, "idsNum");
    row.author = r.text(i, "author");
    row.acuIds = r.text(i, "acuIds");
    row.taboo = r.text(i, "taboo");
    // Only the shared query selects these two columns; own rows keep the defaults, 0 and empty.
    if (shared) {
        row.PreGrpNum = r.toInt(i, "PreGrpNum");
        row.Useway = r.text(i, "Useway");
    }
    return row;
}

QList<PreHerbGrpRow> rowsOf(const DbResult &r, bool shared)
{
    QList<PreHerbGrpRow> out;
    const DbColumns c(r);
    for (int i = 0; i < r.rowCount(); ++i)
        out << rowAt(c, i, shared);
    return out;
}
} // namespace

std::optional<QList<PreHerbGrpRow>> ReadSharedPreHerbGrp(TDMServer &dm, const QString &primaryId)
{
    const auto id = number(primaryId);
    if (!id)
        return QList<PreHerbGrpRow>();
    // The order matters: GetHerbGrp has few places for each type and takes the first rows that
    // fit, so a larger symLen wins and id settles ties.
    const auto r = dm.getDBAPIPreHerbGrp(
        QStringLiteral("SELECT id, syn, tre, pre, preSub, type, herIds, herIdsSub, ids, idsNum, PreGrpNum, author, "
                       "acuIds, Useway, taboo FROM pre_herb_grp WHERE symId = ? AND type >= ? "
                       "ORDER BY symLen DESC, id"),
        {*id, stored(FormulaName::FormulaType::Recommended)}, *id);
    if (!r)
        return std::nullopt;
    return rowsOf(*r, true);
}

std::optional<QList<PreHerbGrpRow>> ReadOwnPreHerbGrp(TDMServer &dm, const QString &primaryId)
{
    const auto id = number(primaryId);
    if (!id)
        return QList<PreHerbGrpRow>();
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT id, syn, tre, pre, preSub, type, herIds, herIdsSub, ids, idsNum, author, acuIds, "
                       "acuUseway, taboo FROM pre_herb_grp WHERE symId = ? ORDER BY symLen DESC, id"),
        {*id});
    if (!r)
        return std::nullopt;
    return rowsOf(*r, false);
}

std::optional<QList<AcuPlanRow>> ReadAcuPlans(TDMServer &dm, const QStringList &codes)
{
    QVariantList values;
    QStringList marks;
    // Value and mark are added together, so a code that is no number drops both. "00012" and
    // "01294" give "?,?" with 12 and 1294.
    for (const QString &c : codes)
        if (const auto n = number(c)) {
            values << *n;
            marks << QStringLiteral("?");
        }
    if (values.isEmpty())
        return QList<AcuPlanRow>();
    // Added last because its mark stands after the IN list.
    values << QStringLiteral("疾病针灸");
    const auto r = dm.GetDB_Loc(
        QStringLiteral("SELECT ope_acu.aid, ope_acu.name2, ope.ids, ope.items FROM ope_acu "
                       "INNER JOIN ope ON ope.opeId = ope_acu.Opeid "
                       "WHERE ope_acu.symid IN (%1) AND ope.class = ? ORDER BY ope_acu.synid, ope_acu.aid")
            .arg(marks.join(u',')),
        values, false);
    if (!r)
        return std::nullopt;
    QList<AcuPlanRow> out;
    const DbColumns c(*r);
    for (int i = 0; i < r->rowCount(); ++i) {
        AcuPlanRow row;
        row.aid = c.text(i, "aid");
        bool ok = false;
        row.name = dm.cipher().DeCrypt(c.text(i, "name2"), &ok);
        if (!ok)
            row.name.clear();  // one bad name shows empty; the list goes on
        row.ids = c.text(i, "ids");
        row.items = c.text(i, "items");
        out << row;
    }
    return out;
}

// The callbacks and DiseaseStuc refer to dm, so it must outlive the returned Sources. MaxId is
// copied here and does not follow a later change in dm.
Sources MakeSources(TDMServer &dm, std::function<bool(const QString &)> isPrimary)
{
    Sources s;
    s.DiseaseStuc = &dm.DiseaseStuc;
    s.MaxId = dm.MaxId;
    s.ownRows = [&dm](const QString &id) { return ReadOwnPreHerbGrp(dm, id); };
    s.sharedRows = [&dm](const QString &id) { return ReadSharedPreHerbGrp(dm, id); };
    s.acuRows = [&dm](const QStringList &codes) { return ReadAcuPlans(dm, codes); };
    s.isPrimary = std::move(isPrimary);
    return s;
}

} // namespace AiRun
