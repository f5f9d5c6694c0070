/*
 * Turns a consultation into database statements and back. Save checks the form and each editor,
 * collects the editors' statements, adds those RecordStatements builds and runs them as one list;
 * only when that succeeds are the editors and the visit marked as stored. RegisterFirst and
 * RegisterReturn come before it: both read TodayRegistrations and, unless that settles the matter,
 * insert a registration under newly claimed numbers. A saved record and the state Done keep
 * RegisterReturn from taking the same visit over later. ReadRecord and ReadItems load a stored
 * visit, CompleteCourse closes a therapy course.
 */
#include "consultation/VisitSave.h"

#include "core/Clock.h"
#include "core/Dates.h"
#include "core/DbColumns.h"
#include "core/DocNumbers.h"
#include "core/FeeState.h"
#include "core/Interaction.h"
#include "core/Roles.h"
#include "core/UDMServer.h"

namespace VisitSave {

namespace {

// Lower bound for TodayRegistrations, compared with >=: a visit written at exactly 00:00 is
// today's, one at 23:59 the day before is not.
QDateTime todayMidnight()
{
    return QDateTime(Clock::today(), QTime(0, 0));
}

// Empty texts are stored as '' like the columns' defaults, never as NULL.
QVariant text(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// The new visit's registration under numbers no other document of the clinic holds; without an episode
// number the visit opens its own.
RegResult insertRegistration(TDMServer &dm, const VisitContext &v, NewVisit &n)
{
    // The lambda receives candidate numbers and answers whether they were stored. The checks from
    // numbersFree stand before the insert in the same list, so both are accepted or turned down
    // together. n is not changed in here, because the candidate may still be turned down.
    const DocNumbers::VisitNumbers got = DocNumbers::claimVisit(dm, QString::number(v.shopId), [&](const DocNumbers::VisitNumbers &num) {
        QList<SqlStatement> list = DocNumbers::numbersFree(num);
        SqlStatement s;
        s.sql = QStringLiteral(
            "INSERT INTO his_reg (outpatNumP, outpatNum, PrNo, shopId, patId, clinicTimes, drId, regDrId, Tag, wrdate) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Without an episode number the visit's own number is used twice: candidate A7 stores A7
        // in both columns, while with episode A3 it stores A3 and A7.
        s.values = {n.outpatNumP.isEmpty() ? num.outpatNum : n.outpatNumP, num.outpatNum, num.prNo, v.shopId, v.patId, text(n.clinicTimes), v.drId, v.drId,
                    stored(VisitKind::Consultation), Clock::now()};
        s.guard = SqlStatement::ExactlyOne;
        list << s;
        return dm.ExecLstSql(list);
    });
    if (got.outpatNum.isEmpty())
        return got.usedUp ? RegResult::NumbersUsedUp : RegResult::Failed;
    if (n.outpatNumP.isEmpty())
        n.outpatNumP = got.outpatNum;
    n.outpatNum = got.outpatNum;
    n.prNo = got.prNo;
    return RegResult::Registered;
}

// The record's columns as a save writes them, in the order of kContentColumns.
const QString kContentColumns = QStringLiteral(
    "height, weight, tre, prename1, prename2, syn, synBj, medRecord, prContent, symIds");

// Builds the ten values that recordDiffers compares and RecordStatements binds, both by position.
// A new column therefore has to go into kContentColumns, this list and both SQL texts at the same
// place. The disease text lands in syn, the symptom list in symIds.
QVariantList recordContent(const Record &r, const QString &prename1, const QString &prename2, const QString &prContent)
{
    return {text(r.height), text(r.weight),         text(r.tre),       text(prename1),        text(prename2),
            text(r.texts.tcmDisease), text(r.synBj), text(r.texts.medRecord), text(prContent), text(r.texts.symList)};
}

// Whether the stored record differs from what the save would write (the panel heights are layout, not
// content). A record that cannot be read counts as different: it is written.
bool recordDiffers(TDMServer &dm, const QString &outpatNum, const QVariantList &content)
{
    const auto stored = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT ") + kContentColumns + QStringLiteral(" FROM pat_med WHERE outpatNum = ? ORDER BY id LIMIT 1"),
        {outpatNum});
    if (!stored || stored->isEmpty())
        return true;
    for (int c = 0; c < content.size(); ++c)
        if (stored->text(0, c) != content.at(c).toString())
            return true;
    return false;
}

} // namespace

// Runs nothing itself. A new visit gets three statements (update, conditional insert,
// registration), a changed stored one gets two (update, registration), and an unchanged one gets
// an empty list.
QList<SqlStatement> RecordStatements(const VisitContext &v, const Record &r, const QString &prename1,
                                     const QString &prename2, const QString &prContent, const QDateTime &now)
{
    QList<SqlStatement> out;
    const bool write = v.saveFlag == SaveState::New || v.uptFlag;
    if (!write)
        return out;
    QVariantList content = recordContent(r, prename1, prename2, prContent);
    content << r.pnlZhusuHeight << r.pnlSymHeight;
    SqlStatement upd;
    upd.sql = QStringLiteral("UPDATE pat_med SET height = ?, weight = ?, tre = ?, prename1 = ?, prename2 = ?, syn = ?, "
                             "synBj = ?, medRecord = ?, prContent = ?, symIds = ?, pnlZhusuHeight = ?, "
                             "pnlSymHeight = ? WHERE outpatNum = ?");
    upd.values = content;
    upd.values << v.outpatNum;
    if (v.saveFlag == SaveState::New) {
        // The visit may already have its record (saved elsewhere, or a registration taken over): then it
        // is updated and the insert finds it and adds nothing.
        out << upd;
        SqlStatement ins;
        // Fifteen bound values, four constants and the time fill the twenty columns; the last
        // placeholder is the visit number inside NOT EXISTS. It has to run after the update,
        // otherwise the row just inserted would be updated again.
        ins.sql = QStringLiteral(
            "INSERT INTO pat_med (shopId, outpatNum, patId, height, weight, tre, prename1, prename2, syn, synBj, "
            "medRecord, prContent, symIds, pnlZhusuHeight, pnlSymHeight, prTag, prType, preGrpId, prGrpNo, wrDate) "
            "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 0, 0, ? "
            "WHERE NOT EXISTS (SELECT 1 FROM pat_med WHERE outpatNum = ?)");
        ins.values = {v.shopId, v.outpatNum, v.patId};
        ins.values << content << now << v.outpatNum;
        out << ins;
    } else {
        // A visit marked Stored must still have its row, so an update that touches none does not
        // meet the guard. In the New branch touching no row is normal.
        upd.guard = SqlStatement::AtLeastOne;
        out << upd;
    }
    SqlStatement reg;
    // Goes with each written record: the registration takes the disease text and the saving doctor
    // and becomes Done, so RegisterReturn no longer sees it as open.
    reg.sql = QStringLiteral("UPDATE his_reg SET tcmDisease = ?, clinicState = ?, drid = ? WHERE outpatNum = ?");
    reg.values = {text(r.texts.tcmDisease), stored(ClinicState::Done), v.drId, v.outpatNum};
    reg.guard = SqlStatement::ExactlyOne;
    out << reg;
    return out;
}

// The order matters: each editor is checked before its statements are taken, the question is asked
// once the list is complete, and the database is written last. Until that write succeeds this code
// changes neither v nor a save tag, so a refused, declined or failed save can be repeated.
// Participants are reported for a saved outcome alone.
Outcome Save(TDMServer &dm, VisitContext &v, const Record &r, const Editors &e)
{
    Outcome o;
    if (r.texts.symList.isEmpty()) {
        o.kind = Outcome::Refused;
        o.message = v.role == Roles::kTherapist ? kMsgNoChipsTherapist : kMsgNoChips;
        return o;
    }
    QList<SqlStatement> list;
    VisitRecord::PrParts pr;
    // Editors visited earlier may already be listed, so a refusal empties participants again. The
    // patent and therapy branches return the copy it gives back; herbal ignores it and reports
    // false.
    auto refuse = [&o](const QString &msg) {
        o.kind = Outcome::Refused;
        o.message = msg;
        o.participants.clear();
        return o;
    };
    auto herbal = [&](HerbalEditor *ed, QString &name, QString &summary) -> bool {
        if (!ed)
            return true;
        const QString msg = ed->ChkDosage();
        if (!msg.isEmpty()) {
            refuse(msg);
            return false;
        }
        o.participants << ed;
        name = ed->preName();
        summary = ed->GetPr();
        // A page emptied of its stored rows has no summary but its deletes still go with the save.
        if (!summary.isEmpty() || ed->hasPendingChanges())
            list << ed->GetSQL();
        return true;
    };
    if (!herbal(e.herbal1, pr.n1, pr.h1) || !herbal(e.herbal2, pr.n2, pr.h2))
        return o;
    if (e.patent) {
        const QString msg = e.patent->ChkDosage();
        if (!msg.isEmpty())
            return refuse(msg);
        o.participants << e.patent;
        pr.f = e.patent->GetPr();
        if (!pr.f.isEmpty() || e.patent->hasPendingChanges())
            list << e.patent->GetSQL();
    }
    if (e.therapy) {
        const QString msg = e.therapy->ChkDosage();
        if (!msg.isEmpty())
            return refuse(msg);
        o.participants << e.therapy;
        list << e.therapy->GetSQL();
        pr.a = e.therapy->GetPr();
    }
    // The formula names are stored as the editors hold them, also for an editor that does not take part.
    const QString prename1 = e.herbal1 ? e.herbal1->preName() : QString();
    const QString prename2 = e.herbal2 ? e.herbal2->preName() : QString();
    const QString prContent = VisitRecord::PrContentText(pr);
    // Whatever changed since the record was stored is written, whether or not an input marked the visit
    // changed: the save compares what it would write with what is stored.
    VisitContext rv = v;
    // The stored record is read only when the flags alone would write nothing. The flag is raised
    // on the copy rv, so the record is rewritten while the caller's uptFlag stays as it was.
    if (v.saveFlag == SaveState::Stored && !v.uptFlag
        && recordDiffers(dm, v.outpatNum, recordContent(r, prename1, prename2, prContent)))
        rv.uptFlag = true;
    list << RecordStatements(rv, r, prename1, prename2, prContent, Clock::now());
    // Empty only when the record needs no writing and no editor contributed a statement. upToDate
    // sets this apart from a declined question, which also ends as Nothing.
    if (list.isEmpty()) {
        o.kind = Outcome::Nothing;
        o.upToDate = true;
        o.participants.clear();
        return o;
    }
    // The herbs cautioned against for the patient are told; the physician decides.
    QStringList cautions;
    // Gathered without repeats in the order first met: editors giving a, b and then b, c lead to
    // one question listing a, b, c.
    for (PrescriptionEditor *ed : std::as_const(o.participants))
        for (const QString &c : ed->cautions())
            if (!cautions.contains(c))
                cautions << c;
    if (!cautions.isEmpty()
        && !Interaction::current().question(cautionQuestion(cautions), kCautionTitle,
                                            Interaction::Buttons::YesNoDefaultNo)) {
        o.kind = Outcome::Nothing;
        o.participants.clear();
        return o;
    }
    if (!dm.ExecLstSql(list)) {
        o.kind = Outcome::Failed;
        o.message = kMsgFailed;
        o.participants.clear();
        return o;
    }
    // The data is stored only from here on, so the editors and the visit may say so now. With
    // saveFlag Stored the next save no longer takes the insert branch.
    for (PrescriptionEditor *ed : o.participants)
        ed->SetSaveTag(SaveTag::Saved);
    v.saveFlag = SaveState::Stored;
    o.kind = Outcome::Saved;
    o.message = kMsgSaved;
    return o;
}

// Lists the oldest visit first. hasRecord comes from EXISTS rather than a join, so a visit with
// several pat_med rows still appears once.
std::optional<QList<TodayReg>> TodayRegistrations(TDMServer &dm, int patId)
{
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT r.outpatNumP, r.outpatNum, r.PrNo, r.clinicState, "
                       "EXISTS (SELECT 1 FROM pat_med m WHERE m.outpatNum = r.outpatNum) AS hasRecord, r.Tag "
                       "FROM his_reg r WHERE r.patId = ? AND r.wrdate >= ? AND r.outpatNumP IS NOT NULL "
                       "AND r.outpatNumP <> '' ORDER BY r.wrdate, r.id"),
        {patId, todayMidnight()});
    // A failed read must stay distinct from an empty list, because RegisterFirst and
    // RegisterReturn take an empty list as no visit today and open one.
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<TodayReg> out;
    for (int i = 0; i < r->rowCount(); ++i)
        out << TodayReg{c.text(i, "outpatNumP"), c.text(i, "outpatNum"), c.text(i, "PrNo"),
                        clinicStateOf(c.toInt(i, "clinicState")), c.toInt(i, "hasRecord") != 0,
                        visitKindOf(c.toInt(i, "Tag"))};
    return out;
}

RegResult RegisterFirst(TDMServer &dm, const VisitContext &v, NewVisit &out)
{
    const auto today = TodayRegistrations(dm, v.patId);
    if (!today)
        return RegResult::Failed;
    if (!today->isEmpty())
        return RegResult::Exists;
    NewVisit n; // a first visit opens its own episode: outpatNumP is its number
    n.clinicTimes = DocNumbers::GetClinicTimes(1);
    const RegResult r = insertRegistration(dm, v, n);
    if (r == RegResult::Registered)
        out = n;
    return r;
}

// Two results fill out: Reused hands back numbers already registered and writes nothing,
// Registered inserts a new row. With the others out is untouched.
RegResult RegisterReturn(TDMServer &dm, const VisitContext &v, NewVisit &out)
{
    const auto today = TodayRegistrations(dm, v.patId);
    if (!today)
        return RegResult::Failed;
    // The list is oldest first, so the earliest fitting visit is taken. Its clinicTimes is handed
    // back empty, as TodayRegistrations does not read it.
    for (const TodayReg &t : *today) {
        if (t.kind == VisitKind::Consultation && t.clinicState == ClinicState::Open && !t.hasRecord) {
            out = NewVisit{t.outpatNumP, t.outpatNum, t.prNo, QString()};
            return RegResult::Reused;
        }
    }
    NewVisit n;
    // A visit without an episode number (a therapy course) continues the episode it starts itself.
    n.outpatNumP = v.outpatNumP.isEmpty() ? v.outpatNum : v.outpatNumP;
    // Counts the episode's registrations of any day before the new one is inserted: with two
    // stored, the new visit is labelled by GetClinicTimes(3).
    const auto count = dm.GetDBSqlLite_Self(QStringLiteral("SELECT COUNT(*) AS n FROM his_reg WHERE outpatNumP = ?"),
                                            {n.outpatNumP});
    // A failed count does not stop the registration; the label is then stored as ''.
    n.clinicTimes = count ? DocNumbers::GetClinicTimes(DbColumns(*count).toInt(0, "n") + 1) : QString();
    const RegResult r = insertRegistration(dm, v, n);
    if (r == RegResult::Registered)
        out = n;
    return r;
}

std::optional<StoredRecord> ReadRecord(TDMServer &dm, int patId, const QString &outpatNum)
{
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT height, weight, tre, prename1, prename2, syn, synBj, symIds, pnlSymHeight "
                       "FROM pat_med WHERE patId = ? AND outpatNum = ? ORDER BY id LIMIT 1"),
        {patId, outpatNum});
    if (!r || r->isEmpty())
        return std::nullopt;
    const DbColumns c(*r);
    StoredRecord s;
    s.height = c.text(0, "height");
    s.weight = c.text(0, "weight");
    s.tre = c.text(0, "tre");
    s.prename1 = c.text(0, "prename1");
    s.prename2 = c.text(0, "prename2");
    s.syn = c.text(0, "syn");
    s.synBj = c.text(0, "synBj");
    s.symIds = c.text(0, "symIds");
    s.pnlSymHeight = c.toInt(0, "pnlSymHeight");
    return s;
}

// The helpTisane subquery takes the first header matching the item's prescription and visit
// numbers, so an item stays one row even when several headers match.
std::optional<QList<StoredItem>> ReadItems(TDMServer &dm, const QString &outpatNum, bool therapyOnly)
{
    QString sql = QStringLiteral(
        "SELECT id, prNo, grpName, itemId, itemName, itemRemark, itemDosage, itemUnit, itemNum, itemBigUnit, days, "
        "fq, useway, remark, itemPrice, itemRecPrice, itemDisPrice, itemSum, feeState, grpNo, grpNo1, planName, packageId, "
        "(SELECT l.helpTisane FROM his_item_lst l WHERE l.prNo = his_item.prNo AND l.outpatNum = his_item.outpatNum "
        "ORDER BY l.id LIMIT 1) AS helpTisane "
        "FROM his_item WHERE outpatNum = ?");
    if (therapyOnly)
        sql += QStringLiteral(" AND grpNo = 4");
    sql += QStringLiteral(" ORDER BY id");
    const auto r = dm.GetDBSqlLite_Self(sql, {outpatNum});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<StoredItem> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        StoredItem it;
        it.id = c.value(i, "id").toLongLong();
        it.prNo = c.text(i, "prNo");
        it.grpName = c.text(i, "grpName");
        it.itemId = c.text(i, "itemId");
        it.itemName = c.text(i, "itemName");
        it.itemRemark = c.text(i, "itemRemark");
        it.itemDosage = c.text(i, "itemDosage");
        it.itemUnit = c.text(i, "itemUnit");
        it.itemNum = c.toDouble(i, "itemNum");
        it.itemBigUnit = c.text(i, "itemBigUnit");
        it.days = c.toInt(i, "days");
        it.fq = c.text(i, "fq");
        it.useway = c.text(i, "useway");
        it.remark = c.text(i, "remark");
        it.itemPrice = c.toDouble(i, "itemPrice");
        it.itemRecPrice = c.toDouble(i, "itemRecPrice");
        it.itemDisPrice = c.toDouble(i, "itemDisPrice");
        it.itemSum = c.toDouble(i, "itemSum");
        it.feeState = c.toInt(i, "feeState");
        it.grpNo = c.text(i, "grpNo");
        it.grpNo1 = c.toInt(i, "grpNo1");
        it.planName = c.text(i, "planName");
        it.packageId = c.value(i, "packageId").toLongLong();
        it.helpTisane = c.text(i, "helpTisane");
        out << it;
    }
    return out;
}

// The outState condition makes the update itself the test: closed headers are neither touched nor
// counted, so a second call for the same course gives NothingOpen after Closed.
CourseResult CompleteCourse(TDMServer &dm, const QString &prNo, int patId)
{
    if (prNo.isEmpty())
        return CourseResult::NothingOpen;
    // A course already closed is no failure: nothing is written and the doctor is told none is open.
    if (!dm.ExecSqlTCM(QStringLiteral("UPDATE his_item_lst SET outState = ? "
                                      "WHERE prNo = ? AND patid = ? AND prType = 2 AND outState = ?"),
                       {stored(OutState::Done), prNo, patId, stored(OutState::Open)}))
        return CourseResult::Failed;
    // Read directly after the update, because another statement on dm could replace the count.
    return dm.lastRowsAffected() > 0 ? CourseResult::Closed : CourseResult::NothingOpen;
}

QString courseMessage(CourseResult r)
{
    switch (r) {
    case CourseResult::Closed: return kMsgCourseDone;
    case CourseResult::NothingOpen: return kMsgNoOpenCourse;
    case CourseResult::Failed: break;
    }
    return kMsgCourseFailed;
}

} // namespace VisitSave
