/*
 * Turns the input of a formula editor into SQL for pre_herb_grp, reads stored formulas back, and
 * prepares a consultation case for becoming a formula. Saving has two steps: PlanSave checks the
 * input and returns either a refusal or a plan without writing anything, and RunSave then executes
 * that plan. The list and load functions return an empty optional when the read failed, which
 * callers must tell apart from an empty result. The text formats of the columns are built and
 * parsed by the KnowledgeFormats functions, so saving and loading have to use matching pairs.
 */
#include "knowledge/SymTreeLogic.h"

#include "consultation/ConsultationHooks.h"
#include "core/ClassUnit.h"
#include "core/DbColumns.h"
#include "core/FormulaName.h"
#include "core/Dictionary.h"

namespace SymTreeLogic {

using namespace KnowledgeFormats;

QString UnknownHerb(const QString &name)
{
    return QStringLiteral("中药【") + name + QStringLiteral("】未收录或药名有误");
}

// Checks in a fixed order and returns at the first failure, with the place in the editor that
// should get the focus where there is one. A returned plan can still be without statements, when
// none of the main symptoms is known.
std::variant<Refusal, SavePlan> PlanSave(const FormulaInput &in, const TDictionary &dict, const SaveOptions &opt)
{
    const IdOfName symIdOf = [&dict](const QString &n) { return dict.GetSymIdByName(n); };
    SavePlan plan;
    plan.acuIds = BuildAcuPointList(in.acu);

    const QStringList names = SplitMainSymptoms(in.mainText);
    if (names.isEmpty())
        return Refusal{kNoMain, false, Focus::Name};
    // Names are tested before counts. Row and column of the faulty cell travel with the refusal,
    // so the editor can go to it.
    if (auto p = CheckRuleNames(in.rule, symIdOf, MissingCountFormula))
        return Refusal{p->text, true, Focus::RuleCell, p->row, p->col};
    if (auto p = CheckRuleCounts(in.rule))
        return Refusal{p->text, true, Focus::RuleCell, p->row, p->col};
    if (in.syn.trimmed().isEmpty())
        return Refusal{kNoSyn, false, Focus::Syn};
    if (in.pre.trimmed().isEmpty())
        return Refusal{kNoPre, false, Focus::Pre};

    // An unknown main symptom gives a notice and does not stop the save while another is known: of
    // two names with one unknown, one is stored and one reported.
    for (const QString &name : names) {
        const QString id = symIdOf(name);
        if (id == kNoEntryId)
            plan.notices << name + QStringLiteral("无收录");
        else
            plan.mains << MainSymptom{name, id};
    }
    if (plan.mains.isEmpty())
        return plan; // only the notices: nothing to store

    // Refusals from here on must carry the notices gathered above, or the doctor would not learn
    // of the unknown main symptoms. The earlier refusals came before there were any.
    auto refuse = [&plan](Refusal r) {
        r.notices = plan.notices;
        return r;
    };
    plan.rule = BuildSymGroupRule(in.rule, NormaliseMainSymptoms(in.mainText), symIdOf);
    // Rows without a name are passed over. A named herb refuses the save only if its id is the one
    // for no entry, and only for callers that ask for this check.
    if (opt.checkHerbIds)
        for (const HerbRow &h : in.herbs)
            if (!h.name.trimmed().isEmpty() && h.id.trimmed() == kNoEntryId)
                return refuse(Refusal{UnknownHerb(h.name.trimmed()), false});
    // Tested after building, so a grid holding only rows that give no list entry is refused like
    // an empty one. The second prescription below may stay empty.
    plan.herIds = BuildHerbList(in.herbs);
    if (plan.herIds.isEmpty())
        return refuse(Refusal{kNoHerb, false});
    plan.herIdsSub = BuildHerbList(in.herbsSub);
    QString unknownTaboo;
    // tabooKept returns what LoadFormula set apart when the formula was read, so that a save does
    // not lose it.
    plan.taboo = BuildTaboo(in.taboo, symIdOf, &unknownTaboo, in.tabooKept);
    if (!unknownTaboo.isEmpty())
        return refuse(Refusal{unknownTaboo + QStringLiteral("无收录"), true, Focus::Taboo});

    // Column values in the order of the column lists below.
    auto values = [&](const MainSymptom &m) {
        // The values must stand in exactly the order of cols below, including the two optional
        // ones, because they are bound by position. Only name and symId differ between main
        // symptoms.
        QVariantList v{in.syn, m.name, NumberOrZero(m.id), stored(FormulaName::FormulaType::Master), plan.rule.idsNum, plan.rule.ids, plan.herIds,
                       plan.herIdsSub};
        if (opt.treAndContent)
            v << in.tre;
        v << in.pre << in.preSub << plan.rule.remark << plan.rule.SymLen << plan.taboo << in.useway << in.usewaySub
          << plan.acuIds << in.acuUseway << in.author;
        if (opt.treAndContent)
            v << in.content;
        return v;
    };
    QStringList cols{QStringLiteral("syn"), QStringLiteral("name"), QStringLiteral("symId"), QStringLiteral("type"),
                     QStringLiteral("idsNum"), QStringLiteral("ids"), QStringLiteral("herIds"),
                     QStringLiteral("herIdsSub")};
    if (opt.treAndContent)
        cols << QStringLiteral("tre");
    cols << QStringLiteral("pre") << QStringLiteral("preSub") << QStringLiteral("remark") << QStringLiteral("symLen")
         << QStringLiteral("taboo") << QStringLiteral("Useway") << QStringLiteral("usewaysub")
         << QStringLiteral("acuIds") << QStringLiteral("acuUseway") << QStringLiteral("author");
    if (opt.treAndContent)
        cols << QStringLiteral("content");

    // One mark for each column: 18, or 20 with tre and content.
    QStringList marks(cols.size(), QStringLiteral("?"));
    const QString insert = QStringLiteral("INSERT INTO pre_herb_grp (%1) VALUES (%2)")
                               .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // An update needs both the stored state and an id; if either is missing, a new row is written.
    plan.insert = in.SaveFlag != SaveState::Stored || in.id.trimmed().isEmpty();
    if (plan.insert) {
        // A row of its own for every main symptom; the first one's row last, so that its id is the one
        // the editor keeps.
        for (int i = plan.mains.size() - 1; i >= 0; --i)
            plan.statements << SqlStatement{insert, values(plan.mains.at(i))};
    } else {
        QStringList sets;
        for (const QString &c : cols)
            sets << c + QStringLiteral(" = ?");
        QVariantList v = values(plan.mains.first());
        // The id is bound last, since its mark in the WHERE clause follows those of the SET list.
        v << NumberOrZero(in.id);
        plan.statements << SqlStatement{
            QStringLiteral("UPDATE pre_herb_grp SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))), v,
            SqlStatement::ExactlyOne};
        // A stored formula is one row: it stays under the first main symptom (repeated saves of a loaded
        // formula must not add rows).
        plan.mains = plan.mains.mid(0, 1);
    }
    // Runs after an update has cut mains down to its first entry, so only symptoms that really get
    // a row are marked.
    if (opt.markMdTag)
        for (const MainSymptom &m : plan.mains) {
            plan.statements << SqlStatement{QStringLiteral("UPDATE aliases SET mdTag = 1 WHERE type = ? AND id = ?"),
                                            {stored(EntryType::Symptom), NumberOrZero(m.id)}};
            plan.locMarks << m.id;
        }
    return plan;
}

SaveResult RunSave(TDMServer &dm, const SavePlan &plan, const FormulaInput &in)
{
    SaveResult r;
    // A plan holding only notices leaves ok unset and the id empty.
    if (plan.statements.isEmpty())
        return r;
    r.ok = dm.ExecLstSql(plan.statements);
    if (!r.ok)
        return r;
    // For new rows this is the row of the first main symptom, inserted last; an update keeps the
    // id it was given.
    r.id = plan.insert ? dm.lastInsertId().toString() : in.id.trimmed();
    // Repeats the marks through ExecSql_Loc, and only once the main statements have succeeded. The
    // outcome of these does not change the result.
    for (const QString &id : plan.locMarks)
        dm.ExecSql_Loc(QStringLiteral("UPDATE aliases SET mdTag = 1 WHERE type = ? AND id = ?"), {stored(EntryType::Symptom), NumberOrZero(id)});
    return r;
}

// ---- reads --------------------------------------------------------------------------------------

std::optional<QList<MainSymptomRow>> ListMainSymptoms(TDMServer &dm, const QString &filter)
{
    // DISTINCT applies to the pair, so a symptom with many formulas appears once, but one stored
    // under two names appears twice. The ESCAPE clause names the character that LikeContains must
    // use to escape wildcards.
    const auto r = filter.isEmpty()
        ? dm.GetDBSqlLite_Self(QStringLiteral("SELECT DISTINCT symId, name FROM pre_herb_grp ORDER BY name ASC"))
        : dm.GetDBSqlLite_Self(QStringLiteral("SELECT DISTINCT symId, name FROM pre_herb_grp "
                                              "WHERE name LIKE ? ESCAPE '\\' ORDER BY name ASC"),
                               {LikeContains(filter)});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<MainSymptomRow> out;
    for (int i = 0; i < r->rowCount(); ++i)
        out << MainSymptomRow{c.text(i, "symId"), c.text(i, "name")};
    return out;
}

std::optional<QList<FormulaListRow>> ListFormulas(TDMServer &dm, const QString &symid)
{
    // The ascending id is relied on by the editor, which after a save opens the last row as the
    // one with the highest id.
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT id, name, remark, syn, author, pre FROM pre_herb_grp WHERE symId = ? ORDER BY id ASC"),
        {NumberOrZero(symid)});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<FormulaListRow> out;
    for (int i = 0; i < r->rowCount(); ++i)
        out << FormulaListRow{c.text(i, "id"), c.text(i, "name"),
                              c.text(i, "remark"), c.text(i, "syn"),
                              c.text(i, "author"), c.text(i, "pre")};
    return out;
}

// Has three outcomes: an empty optional for a failed read, a formula with an empty id when no row
// has this id, and otherwise the filled formula.
std::optional<StoredFormula> LoadFormula(TDMServer &dm, const QString &id, const TDictionary &dict)
{
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT id, name, syn, ids, idsNum, herIds, herIdsSub, acuIds, content, symLen, tre, pre, "
                       "preSub, taboo, Useway, usewaysub, acuUseway, type, author FROM pre_herb_grp WHERE id = ?"),
        {NumberOrZero(id)});
    if (!r)
        return std::nullopt;
    StoredFormula f;
    if (r->isEmpty())
        return f;
    const NameOfId nameOf = [&dict](const QString &i) { return dict.GetSymNameById(i); };
    const DbColumns cols(*r);
    auto t = [&cols](DbCol c) { return cols.text(0, c); };
    f.id = t("id");
    f.name = t("name");
    f.syn = t("syn");
    f.tre = t("tre");
    f.pre = t("pre");
    f.preSub = t("preSub");
    f.content = t("content");
    f.useway = t("Useway");
    f.usewaySub = t("usewaysub");
    f.acuUseway = t("acuUseway");
    f.author = t("author");
    f.symLen = t("symLen");
    f.type = cols.toInt(0, "type");
    // The rule is spread over two columns, and both are needed to rebuild its rows.
    f.rule = ParseSymGroupRule(t("ids"), t("idsNum"), nameOf);
    f.herbs = ParseHerbList(t("herIds"));
    f.herbsSub = ParseHerbList(t("herIdsSub"));
    // tabooKept receives what ParseTaboo sets apart from the visible list; the editor has to hand
    // it back to PlanSave.
    f.taboo = ParseTaboo(t("taboo"), nameOf, &f.tabooKept);
    f.acu = ParseAcuPointList(t("acuIds"));
    return f;
}

QString TypeCaption(int type)
{
    return FormulaName::typeCaption(type);
}

bool DeleteFormula(TDMServer &dm, const QString &id)
{
    return dm.ExecSqlTCM(QStringLiteral("DELETE FROM pre_herb_grp WHERE id = ?"), {NumberOrZero(id)});
}

// ---- from a consultation -------------------------------------------------------------------------

QList<HerbRow> CaseHerbs(const QList<HerbRow> &herbs)
{
    QList<HerbRow> out;
    // A herb counts only with name, dosage and id all filled in; one with a name but no dosage is
    // left out. Order and original text are kept.
    for (const HerbRow &h : herbs)
        if (!h.name.trimmed().isEmpty() && !h.dosage.trimmed().isEmpty() && !h.id.trimmed().isEmpty())
            out << h;
    return out;
}

CaseInput CaseFromShare(const ConsultationHooks::CaseShare &share)
{
    CaseInput c;
    c.primaryName = share.primaryName;
    c.primaryId = share.PrimaryId;
    c.diagnoses = share.diagnoses;
    c.preName = share.edtPre;
    c.rule.symptomIds = share.symptomIds;
    c.rule.tongueNames = share.tongueNames;
    c.rule.pulseNames = share.pulseNames;
    // Copied without filtering; CheckCase applies CaseHerbs when it looks for a usable
    // prescription.
    for (const ConsultationHooks::CaseShare::Herb &h : share.sgHerb)
        c.herbs << HerbRow{h.id, h.name, h.dosage, h.unit};
    // The primary chip is itself a symptom chip.
    c.hasPrimary = !share.primaryName.trimmed().isEmpty();
    // A case with a primary symptom and no other symptomIds therefore still counts as having a
    // symptom.
    c.hasSymptom = c.hasPrimary || !share.symptomIds.isEmpty();
    return c;
}

// Returns the message for the first thing missing, in the order symptom, prescription, primary
// symptom. An empty string means that the case can be used.
QString CheckCase(const CaseInput &in)
{
    if (!in.hasSymptom)
        return QStringLiteral("未录入症状");
    if (CaseHerbs(in.herbs).isEmpty())
        return QStringLiteral("未录入处方");
    if (!in.hasPrimary)
        return QStringLiteral("选择一个【症状】或【病名】作为主症");
    return QString();
}

QString CaseMainName(const QString &primaryName)
{
    // Cuts at the first full-width comma: 头痛，发热 gives 头痛, and a name without one is returned
    // whole.
    const qsizetype cut = primaryName.indexOf(QChar(0xFF0C));
    return cut < 0 ? primaryName : primaryName.left(cut);
}

// Reduces each diagnosis to its first word and joins them with full-width commas: "肝郁 甲" and "气虚，"
// give "肝郁，气虚".
QString CaseSyndrome(const QStringList &diagnoses)
{
    QStringList out;
    for (const QString &d : diagnoses) {
        QString t = d.trimmed();
        const qsizetype blank = t.indexOf(u' ');
        if (blank >= 0)
            t = t.left(blank);
        // Done after the cut at the blank, which can itself leave a comma at the end: "气虚， 乙"
        // first becomes "气虚，" and then "气虚". An entry of commas alone ends up empty and is
        // dropped.
        while (t.endsWith(QChar(0xFF0C)))
            t.chop(1);
        if (!t.isEmpty())
            out << t;
    }
    return out.join(QChar(0xFF0C));
}

} // namespace SymTreeLogic
