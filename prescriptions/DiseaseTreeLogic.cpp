/*
 * Reads the formula tree level by level, turns stored herb lists into grid rows and back, and
 * checks and saves an edited formula. The kind given to a node by SecondLevel or MasterFormulas
 * later decides which tables ReadFormula reads. Master formulas are stored enciphered in two
 * tables, own formulas as plain text in one row of pre_herb_grp. In the readers an empty optional
 * means a failed query, while an empty list or formula means that nothing was found. Save runs
 * BuildList, then CheckRows, then hands its statements over in one call.
 */
#include "prescriptions/DiseaseTreeLogic.h"

#include "core/DbColumns.h"
#include "core/UDMServer.h"
#include "prescriptions/PreLogic.h"
#include "prescriptions/PrItems.h"

namespace DiseaseTreeLogic {

namespace {
bool filled(const HerbRow &r)
{
    return !r.id.trimmed().isEmpty() && !r.name.trimmed().isEmpty() && !r.dosage.trimmed().isEmpty() &&
           !r.unit.trimmed().isEmpty();
}

// "0" is the id that the name lookup gives for a herb it does not know, so it counts the same as
// no id.
bool unknown(const QString &id)
{
    const QString t = id.trimmed();
    return t.isEmpty() || t == QLatin1String("0");
}

// An empty value and a failed deciphering both give an empty string, so callers cannot tell them
// apart.
QString decipher(TDMServer &dm, const QString &stored)
{
    if (stored.isEmpty())
        return {};
    bool ok = false;
    const QString plain = dm.cipher().DeCrypt(stored, &ok);
    return ok ? plain : QString();
}

// Passes a failed query on as an empty optional; rows without a caption are skipped, as they would
// make nameless nodes.
std::optional<QList<Node>> nodes(const std::optional<DbResult> &r, int kind)
{
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<Node> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        const QString caption = c.text(i, "caption");
        if (caption.isEmpty())
            continue;
        out << Node{caption, c.toInt(i, "id"), kind};
    }
    return out;
}
} // namespace

std::optional<QStringList> RootChildren(TDMServer &dm, RootKey root)
{
    std::optional<DbResult> r;
    switch (root) {
    case Department:
        r = dm.GetDB_Loc(QStringLiteral("SELECT DISTINCT dep AS caption FROM disease WHERE tag = 2 ORDER BY dep"), true);
        break;
    case Class:
        // The caption of the main-symptom root is also the class value stored in sym_dir, so
        // changing kRootMain would change what these queries find. Its entries are excluded here
        // because they have a root of their own.
        r = dm.GetDB_Loc(QStringLiteral("SELECT DISTINCT class AS caption FROM sym_dir WHERE class <> ? ORDER BY class"),
                         {kRootMain}, true);
        break;
    case MainSymptom:
        r = dm.GetDB_Loc(QStringLiteral("SELECT name AS caption, c FROM sym_dir WHERE class = ? ORDER BY c, id"), {kRootMain},
                         true);
        break;
    case OwnName:
        r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT DISTINCT name AS caption FROM pre_herb_grp ORDER BY name"));
        break;
    }
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QStringList out;
    for (int i = 0; i < r->rowCount(); ++i) {
        const QString t = c.text(i, "caption");
        if (!t.trimmed().isEmpty())
            out << t;
    }
    return out;
}

// The ids come from four different tables and may coincide, so the kind stored with each is needed
// to tell them apart. Department and Class lead to folders, MainSymptom and OwnName directly to
// formulas.
std::optional<QList<Node>> SecondLevel(TDMServer &dm, RootKey root, const QString &text)
{
    switch (root) {
    case Department:
        return nodes(dm.GetDBSqlLite_Self(QStringLiteral("SELECT id, name AS caption FROM disease WHERE dep = ? AND tag = 2 "
                                                         "ORDER BY id"),
                                          {text}),
                     Disease);
    case Class:
        return nodes(dm.GetDBSqlLite_Self(QStringLiteral("SELECT id, name AS caption FROM sym_dir WHERE class = ? ORDER BY name"),
                                          {text}),
                     ClassEntry);
    case MainSymptom:
        return nodes(dm.GetDBSqlLite_Self(QStringLiteral("SELECT Id, syn AS caption FROM syn_master_medical "
                                                         "WHERE class = ? AND sym = ? ORDER BY Id"),
                                          {kRootMain, text}),
                     MainFormula);
    case OwnName:
        return nodes(dm.GetDBSqlLite_Self(QStringLiteral("SELECT id, syn AS caption FROM pre_herb_grp WHERE name = ? ORDER BY id"),
                                          {text}),
                     Own);
    }
    return std::nullopt;
}

std::optional<QList<Node>> MasterFormulas(TDMServer &dm, int kind, const QString &text, const QString &parentText)
{
    if (kind == Disease)
        return nodes(dm.GetDBSqlLite_Self(QStringLiteral("SELECT Id, syn AS caption FROM syn_master_medical WHERE name = ? "
                                                         "ORDER BY syn"),
                                          {text}),
                     Master);
    if (kind == ClassEntry)
        return nodes(dm.GetDBSqlLite_Self(QStringLiteral("SELECT Id, syn AS caption FROM syn_master_medical "
                                                         "WHERE class = ? AND sym = ? ORDER BY syn"),
                                          {parentText, text}),
                     Master);
    // Other kinds have no further level; this is an empty list, not a failure.
    return QList<Node>();
}

QList<HerbRow> GridRows(const QString &herbList)
{
    QList<HerbRow> rows;
    // Splitting an empty string would give one empty entry and so one blank row.
    if (herbList.isEmpty())
        return rows;
    for (const QString &entry : herbList.split(QLatin1Char('|'))) {
        const QStringList f = entry.split(QLatin1Char(','));
        // An entry is id, name, dosage and unit: "12,甘草,6,g|15,当归,10,g" gives two rows. An entry
        // without exactly four fields becomes a blank row, so the rows after it keep their
        // positions.
        rows << (f.size() == 4 ? HerbRow{f[0], f[1], f[2], f[3]} : HerbRow());
    }
    return rows;
}

std::optional<Formula> ReadFormula(TDMServer &dm, int key, int kind)
{
    Formula f;
    if (kind != Master && kind != MainFormula) {
        f.own = true;
        const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT content, herIds FROM pre_herb_grp WHERE id = ?"), {key});
        if (!r)
            return std::nullopt;
        // An id that is no longer stored gives an empty formula, not a failure.
        if (!r->isEmpty()) {
            const DbColumns c(*r);
            f.text = c.text(0, "content");
            f.rows = GridRows(c.text(0, "herIds"));
        }
        return f;
    }
    const auto t = dm.GetDBSqlLite_Self(QStringLiteral("SELECT content1 FROM syn_master_medical_1 WHERE aid = ?"), {key});
    if (t && !t->isEmpty())
        f.text = decipher(dm, DbColumns(*t).text(0, "content1"));
    const auto h = dm.GetDBSqlLite_Self1(QStringLiteral("SELECT herbids FROM syn_master_her WHERE synid = ? ORDER BY id"),
                                         {key});
    // Text and herbs are read separately, and one of them is enough to show; the read fails when
    // both queries did.
    if (!t && !h)
        return std::nullopt;
    if (h && !h->isEmpty())
        f.rows = GridRows(decipher(dm, DbColumns(*h).text(0, "herbids")));
    return f;
}

Paste PasteHerbs(const QString &clipboard, const KnowledgeFormats::IdOfName &herbIdOf)
{
    Paste p;
    for (const HerbRow &r : KnowledgeFormats::ParseHerbPaste(clipboard, KnowledgeFormats::PasteStyle::Plan, herbIdOf)) {
        if (r.name.isEmpty())
            continue;
        if (unknown(r.id)) {
            // A paste is all or nothing: the first unknown herb drops the rows already collected,
            // and the message names it.
            p.rows.clear();
            p.message = r.name + QStringLiteral("未收录");
            return p;
        }
        p.rows << r;
    }
    return p;
}

QString CheckRows(const QList<HerbRow> &rows, int *badRow)
{
    for (int i = 0; i < rows.size(); ++i) {
        const HerbRow &r = rows[i];
        if (r.name.trimmed().isEmpty())
            continue;
        // Noted before the tests, so that either refusal below leaves the right row number; a full
        // pass resets it to 0. If the third row has id "0", badRow is 3 and the message says 第3行.
        // The caller must therefore pass blank rows too, or the numbers would no longer match the
        // grid.
        if (badRow)
            *badRow = i + 1;
        if (unknown(r.id))
            return QStringLiteral("第") + QString::number(i + 1) + QStringLiteral("行的中药未收录");
        // The dosage is tested in complete rows, the ones BuildList takes.
        if (filled(r) && !PreLogic::IsDosage(r.dosage))
            return r.name.trimmed() + PreLogic::kMsgDosageNumber;
    }
    if (badRow)
        *badRow = 0;
    return {};
}

// Writes the format that GridRows splits, so separators and field order must match there. A row
// lacking any of the four fields is left out.
QString BuildList(const QList<HerbRow> &rows)
{
    QStringList parts;
    for (const HerbRow &r : rows)
        if (filled(r))
            parts << r.id.trimmed() + QLatin1Char(',') + r.name.trimmed() + QLatin1Char(',') + PrItems::storedDosage(r.dosage) +
                         QLatin1Char(',') + r.unit.trimmed();
    return parts.join(QLatin1Char('|'));
}

SaveOutcome Save(TDMServer &dm, bool own, int key, const QList<HerbRow> &rows, const QString &text)
{
    SaveOutcome o;
    const QString list = BuildList(rows);
    // With no complete row or no loaded formula the outcome stays Nothing and nothing is written,
    // so an emptied grid does not erase a stored composition.
    if (list.isEmpty() || key <= 0)
        return o;
    const QString refusal = CheckRows(rows, &o.row);
    if (!refusal.isEmpty()) {
        o.kind = SaveOutcome::Refused;
        o.message = refusal;
        return o;
    }
    QList<SqlStatement> st;
    if (own) {
        SqlStatement u;
        u.sql = QStringLiteral("UPDATE pre_herb_grp SET herIds = ?, content = ? WHERE id = ?");
        u.values = {list, text, key};
        // The update must hit one row; if the formula has been deleted meanwhile, the save fails
        // instead of passing unnoticed.
        u.guard = SqlStatement::ExactlyOne;
        st << u;
    } else {
        // Both values are enciphered before any statement is queued, so a failure here leaves the
        // stored formula as it was.
        bool okList = false, okText = false;
        const QString encList = dm.cipher().EnCrypt(list, &okList);
        const QString encText = dm.cipher().EnCrypt(text, &okText);
        if (!okList || !okText) {
            o.kind = SaveOutcome::Failed;
            o.message = kMsgSaveFailed;
            return o;
        }
        // Replaced whole, so a formula that had no composition or text yet gets one.
        st << SqlStatement{QStringLiteral("DELETE FROM syn_master_her WHERE synid = ?"), {key}, SqlStatement::None};
        // Must follow its delete, which would otherwise remove the new row as well. The delete has
        // no guard because a formula without a composition has no row to remove.
        st << SqlStatement{QStringLiteral("INSERT INTO syn_master_her (synid, herbids) VALUES (?, ?)"), {key, encList},
                           SqlStatement::ExactlyOne};
        st << SqlStatement{QStringLiteral("DELETE FROM syn_master_medical_1 WHERE aid = ?"), {key}, SqlStatement::None};
        st << SqlStatement{QStringLiteral("INSERT INTO syn_master_medical_1 (aid, content1) VALUES (?, ?)"),
                           {key, encText}, SqlStatement::ExactlyOne};
    }
    if (!dm.ExecLstSql(st)) {
        o.kind = SaveOutcome::Failed;
        o.message = kMsgSaveFailed;
        return o;
    }
    o.kind = SaveOutcome::Saved;
    o.message = kMsgSaved;
    return o;
}

} // namespace DiseaseTreeLogic
