#include "consultation/SynPreLogic.h"

#include "consultation/VisitRecord.h"
#include "core/DbColumns.h"
#include "core/UDMServer.h"

namespace SynPreLogic {

const QString kNotePlaceholder = QStringLiteral("【双击添加辩证病机】");
const QString kNotePrefix = QStringLiteral("【病机】：");
const QString kMsgChooseFormula = QStringLiteral("选择一个方剂");
const QString kMsgNoSymptom = QStringLiteral("未录入症状");
const QString kMsgNoPrescription = QStringLiteral("未录入处方");
const QString kMsgNoPrimary = QStringLiteral("选择一个【症状】或【病名】作为主症");

namespace {
std::optional<qlonglong> number(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

std::optional<QList<Relation>> relations(TDMServer &dm, const QString &sql, const QString &symId)
{
    const auto id = number(symId);
    if (!id)
        return QList<Relation>();
    const auto r = dm.GetDB_Loc(sql, {*id}, false);
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<Relation> out;
    for (int i = 0; i < r->rowCount(); ++i)
        out << Relation{c.text(i, "id"), c.text(i, "syn"), c.text(i, "pre")};
    return out;
}
} // namespace

std::optional<QList<Relation>> ReadKnowledge(TDMServer &dm, const QString &symId)
{
    return relations(dm, QStringLiteral("SELECT id, syn, pre FROM sym_pre WHERE symid = ? AND tag = 1 ORDER BY sym, syn"), symId);
}

std::optional<QList<Relation>> ReadOwn(TDMServer &dm, const QString &symId)
{
    return relations(dm, QStringLiteral("SELECT id, syn, pre FROM pre_herb_grp WHERE symId = ? ORDER BY id"), symId);
}

QList<SynNode> BuildTree(const QList<Relation> &rows)
{
    QList<SynNode> out;
    for (const Relation &r : rows) {
        int at = -1;
        for (int i = int(out.size()) - 1; i >= 0; --i)
            if (out.at(i).syn == r.syn) {
                at = i;
                break;
            }
        if (at < 0) {
            out << SynNode{r.syn, {}};
            at = int(out.size()) - 1;
        }
        out[at].formulas << FormulaLeaf{r.pre, r.id};
    }
    return out;
}

std::optional<QString> FormulaText(TDMServer &dm, const QString &id, int source)
{
    const auto n = number(id);
    if (!n)
        return std::nullopt;
    if (source == 1) {
        const auto r = dm.GetDB_Loc(QStringLiteral("SELECT content FROM pre_herb_grp WHERE id = ?"), {*n}, false);
        if (!r || r->isEmpty())
            return std::nullopt;
        return DbColumns(*r).text(0, "content");
    }
    const auto r = dm.GetDB_Loc(QStringLiteral("SELECT content1 FROM syn_master_medical_1 WHERE aid = ?"), {*n}, false);
    if (!r || r->isEmpty())
        return std::nullopt;
    bool ok = false;
    const QString text = dm.cipher().DeCrypt(DbColumns(*r).text(0, "content1"), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString Title(const QString &name)
{
    return QStringLiteral("【") + name + QStringLiteral("】相关辩证/方剂");
}

QString ReadSynBj(TDMServer &dm, const QString &synIds, const QString &fromType)
{
    QVariantList values;
    QStringList marks;
    for (const QString &s : synIds.split(u',', Qt::SkipEmptyParts))
        if (const auto n = number(s)) {
            values << *n;
            marks << QStringLiteral("?");
        }
    const auto ft = number(fromType);
    if (values.isEmpty() || !ft)
        return QString();
    values.prepend(*ft);
    const auto r = dm.GetDB_Loc(QStringLiteral("SELECT content1 FROM syn_bj WHERE fromType = ? AND synid IN (%1) ORDER BY id")
                                    .arg(marks.join(u',')),
                                values, true);
    if (!r)
        return QString();
    const DbColumns c(*r);
    for (int i = 0; i < r->rowCount(); ++i) {
        bool ok = false;
        const QString text = dm.cipher().DeCrypt(c.text(i, "content1"), &ok);
        if (ok) // a row that cannot be deciphered is passed over
            return kNotePrefix + text;
    }
    return QString();
}

QString NoteAfterConfirm(const QString &windowText)
{
    if (windowText.isEmpty())
        return kNotePlaceholder;
    if (windowText.contains(QStringLiteral("【病机】")))
        return windowText;
    return kNotePrefix + windowText;
}

bool NoteNeedsFill(const QString &note)
{
    return note.isEmpty() || note.contains(kNotePlaceholder);
}

QString GetPrimaryName(const Chips::ChipLists &chips)
{
    for (Chips::Group g : {Chips::Group::ZhuSu, Chips::Group::SelSym})
        for (const Chips::Chip &c : chips.list(g))
            if (c.primary)
                return c.caption;
    return QString();
}

namespace {
QStringList idsOf(const Chips::Chip &c)
{
    return c.ids.isEmpty() ? QStringList{c.id} : c.ids.split(u',', Qt::SkipEmptyParts);
}
} // namespace

QString BuildCase(const CaseInput &in, bool hasSymList, const std::function<QString(const QString &id)> &nameOf,
                  ConsultationHooks::CaseShare &out)
{
    if (!hasSymList)
        return kMsgNoSymptom;
    if (in.herbs.isEmpty())
        return kMsgNoPrescription;
    const QString primaryName = GetPrimaryName(in.chips);
    if (primaryName.isEmpty())
        return kMsgNoPrimary;
    out = {};
    out.primaryName = primaryName;
    const qsizetype comma = primaryName.indexOf(QStringLiteral("，"));
    out.edtName = comma < 0 ? primaryName : primaryName.left(comma);
    out.PrimaryId = in.primaryId;
    out.edtSyn = VisitRecord::GetMed_1(in.chips);
    for (const Chips::Chip &c : in.chips.list(Chips::Group::Diagnosis))
        out.diagnoses << c.caption;
    out.edtPre = in.preName;
    out.sgHerb = in.herbs;

    auto name = [&](const QString &id) { return nameOf ? nameOf(id) : QString(); };
    auto newRow = [] { return QStringList(10, QString()); };
    // Symptom rows: nine names a row from column 1; "2" in column 0 of the first.
    QStringList row = newRow();
    int col = 1;
    bool any = false;
    for (const Chips::Chip &c : in.chips.list(Chips::Group::SelSym)) {
        if (c.id == in.primaryId)
            continue;
        const QStringList ids = idsOf(c);
        out.symptomIds << ids;
        for (const QString &id : ids) {
            if (col > 9) {
                out.sgSyms << row;
                row = newRow();
                col = 1;
            }
            if (!any)
                row[0] = QStringLiteral("2");
            any = true;
            row[col++] = name(id);
        }
    }
    if (any)
        out.sgSyms << row;
    // Then one row of tongue names and one of pulse names, each with their number in column 0.
    auto namesRow = [&](Chips::Group g, QStringList &names) {
        QStringList r = newRow();
        for (const Chips::Chip &c : in.chips.list(g))
            for (const QString &id : idsOf(c))
                names << name(id);
        if (!names.isEmpty())
            r[0] = QString::number(names.size());
        for (int i = 0; i < names.size(); ++i) {
            if (1 + i >= r.size())
                r << QString();
            r[1 + i] = names.at(i);
        }
        out.sgSyms << r;
    };
    namesRow(Chips::Group::Tongue, out.tongueNames);
    namesRow(Chips::Group::Pulse, out.pulseNames);
    return QString();
}

} // namespace SynPreLogic
