// The visit save and load on a clinic file, with small fake prescription editors: the record and the
// registration in one transaction with the editors' statements, the flags, the registrations of "初诊"
// and "复诊", the reads of a saved visit.
#include "FakeEditors.h"
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "consultation/VisitSave.h"
#include "core/Clock.h"
#include "core/Roles.h"

#include <QtTest>

using Chips::Group;

namespace {
// Serves as both visit number and episode number in init, so the fixture's visit is the first of
// its own episode. The prescription number is this text with "P" in front, in the registration row
// and in the context alike.
const QString kVisit = QStringLiteral("240301_00001090000");

// The gender "3" set here comes back in the expected symIds texts: chip("17", "头痛") is stored as
// "8,17,头痛,3,0". Changing it breaks those comparisons.
Chips::Chip chip(const QString &id, const QString &caption)
{
    Chips::Chip c;
    c.id = id;
    c.caption = caption;
    c.gender = QStringLiteral("3");
    return c;
}
} // namespace

// Qt Test runs init before and cleanup after each test function and each data row, so the members
// below can be changed freely by one test without reaching the next. A test prepares the context,
// the chips and the fake editors, calls VisitSave, then checks three things: the outcome, the rows
// in the clinic file and the calls the fakes noted.
class TestVisitSave : public QObject, public InstallFixture {
    Q_OBJECT

    VisitContext v;
    // record() reads these lists when it is called, so a chip added between two saves is part of
    // the second one.
    Chips::ChipLists chips;
    fakes::Herbal h1{1}, h2{2};
    fakes::Patent cf;
    fakes::Therapy ope;

    // Several columns are often joined with || in one query, so that a single comparison covers
    // them all.
    QString text(const QString &sql, const QVariantList &values = {}) { return inst->text(sql, values); }
    // Registers a visit of shop 1 with doctor 2, Tag 1 and an empty clinicTimes. The tests use
    // clinicState 0 for a registration that is still open and 1 for one whose record is saved. It
    // returns void because QVERIFY leaves the function with a plain return.
    void addReg(const QString &num, const QString &episode, const QString &when, int clinicState = 0, int patId = 1)
    {
        QVERIFY(inst->exec("tcm",
                           "INSERT INTO his_reg (outpatNumP, outpatNum, PrNo, shopId, patId, drId, Tag, clinicTimes, wrdate, "
                           "clinicState) VALUES (?, ?, ?, 1, ?, 2, 1, '', ?, ?)",
                           {episode, num, QStringLiteral("P") + num, patId, when, clinicState}));
    }
    // Builds the record anew from the current chips, with all other values constant. Two calls
    // with no chip change between them therefore give equal records, which the "nothing to write"
    // checks rely on. The treatment goes in twice, in the texts and in tre, so a test that changes
    // one has to change the other.
    VisitSave::Record record()
    {
        VisitSave::Record r;
        r.texts = VisitRecord::GetMed(chips, QString(), QStringLiteral("平肝潜阳"));
        r.tre = QStringLiteral("平肝潜阳");
        r.height = QStringLiteral("170");
        r.pnlSymHeight = 40;
        return r;
    }
    // Hands out the addresses of the members, so a test can set up a fake before the save and read
    // its log afterwards. The order is herbal 1, herbal 2, patent, therapy;
    // editorRefusalWritesNothing depends on therapy coming after patent.
    VisitSave::Editors all() { return {&h1, &h2, &cf, &ope}; }

private slots:
    void init()
    {
        // The expected times and visit numbers are written out for this moment: wrDate is
        // "2024-03-15 10:00:00", and a new number starts with 240315 and ends with 100000.
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 0, 0)));
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        QVERIFY(inst->exec("tcm", "INSERT INTO pat (patId, shopId, name, gender, age, wrDate) VALUES "
                                  "(1, 1, '张伟', '男', 56, '2024-01-01 08:00:00')"));
        addReg(kVisit, kVisit, QStringLiteral("2024-03-15 09:00:00"));
        // A save changes saveFlag and tests raise uptFlag, so the context starts from its defaults
        // each time.
        v = VisitContext();
        v.outpatNum = v.outpatNumP = kVisit;
        v.prNo = QStringLiteral("P") + kVisit;
        v.patId = 1;
        v.shopId = 1;
        v.drId = 2;
        v.role = Roles::kDoctor;
        chips.clear();
        // These two chips become the two parts of symIds, separated by "|". Without any chip the
        // save is refused, as noChips shows.
        chips.add(Group::ZhuSu, chip("17", "头痛"));
        chips.add(Group::SelSym, chip("40", "口苦"));
        // Fresh fakes drop the statements, refusal texts, pending marks and call logs a previous
        // test left behind.
        h1 = fakes::Herbal(1);
        h2 = fakes::Herbal(2);
        cf = fakes::Patent();
        ope = fakes::Therapy();
    }
    // Qt Test calls this after a failed test too, so a fixed clock does not leak into the next
    // one. The context and the editors are left alone here, because init replaces them.
    void cleanup()
    {
        inst.reset();
        Clock::reset();
    }

    // Three saves of one visit in a row: the first inserts the record, the second finds nothing to
    // do, the third rewrites the row because the flag is up and a diagnosis was added.
    void saveWithEmptyEditors()
    {
        const auto o = VisitSave::Save(inst->dm(), v, record(), all());
        QCOMPARE(o.kind, VisitSave::Outcome::Saved);
        QCOMPARE(o.message, QStringLiteral("保存成功"));
        QCOMPARE(count("SELECT COUNT(*) FROM pat_med WHERE outpatNum = ?", {kVisit}), 1);
        // The save has raised clinicState from the 0 of init to 1. The middle part is empty
        // because no diagnosis chip exists yet; the third save fills it.
        QCOMPARE(text("SELECT clinicState || '/' || tcmDisease || '/' || drId FROM his_reg WHERE outpatNum = ?", {kVisit}),
                 QStringLiteral("1//2"));
        // Each part has five fields, of which the second to fourth are the chip's id, caption and
        // gender. The first one differs between the two groups used here: 8 for ZhuSu, 0 for
        // SelSym.
        QCOMPARE(text("SELECT symIds FROM pat_med"), QStringLiteral("8,17,头痛,3,0|0,40,口苦,3,0"));
        // The first four columns are joined without a separator, so "1100" covers all four. The
        // time is the fixed clock's and 170 is the height from record().
        QCOMPARE(text("SELECT prTag || prType || preGrpId || prGrpNo || '/' || wrDate || '/' || height FROM pat_med"),
                 QStringLiteral("1100/2024-03-15 10:00:00/170"));
        QCOMPARE(v.saveFlag, SaveState::Stored);
        QCOMPARE(h1.saveTags, QList<int>{1});
        QCOMPARE(ope.saveTags, QList<int>{1});
        // The herbal summary is empty: its statements are not asked for; the therapy editor's always are.
        QVERIFY(!h1.calls.contains("GetSQL"));
        QVERIFY(ope.calls.contains("GetSQL"));

        // Unchanged: nothing to write, nothing shown.
        const auto again = VisitSave::Save(inst->dm(), v, record(), all());
        QCOMPARE(again.kind, VisitSave::Outcome::Nothing);
        QVERIFY(again.message.isEmpty());
        // Still one entry: an editor is told of a save that wrote, not of one that had nothing to
        // write.
        QCOMPARE(h1.saveTags, QList<int>{1});

        // Changed: rewritten in place.
        v.uptFlag = true;
        // One diagnosis chip has to reach two tables, syn in the record and tcmDisease in the
        // registration.
        chips.add(Group::Diagnosis, chip("1234", "肝阳上亢"));
        QCOMPARE(VisitSave::Save(inst->dm(), v, record(), all()).kind, VisitSave::Outcome::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM pat_med"), 1);
        QCOMPARE(text("SELECT syn FROM pat_med"), QStringLiteral("肝阳上亢"));
        QCOMPARE(text("SELECT tcmDisease FROM his_reg WHERE outpatNum = ?", {kVisit}), QStringLiteral("肝阳上亢"));
        // The save leaves uptFlag as the caller set it, so lowering it is not part of Save.
        QVERIFY(v.uptFlag);
    }

    // A saved visit whose flag was not raised is still rewritten when what it would write differs from what
    // is stored; equal content writes nothing.
    void changedContentIsWrittenWithoutTheFlag_data()
    {
        // "field" picks the change made in the test, "sql" reads back one value and "stored" is
        // what it must be. For height, weight, note and formula name "stored" is also the value
        // put in.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("stored");
        QTest::newRow("height") << "height" << "SELECT height FROM pat_med" << "175";
        QTest::newRow("weight") << "weight" << "SELECT weight FROM pat_med" << "65";
        // The LIKE test yields 1 when the record text carries the new treatment, so "清热/1" proves
        // that the column and the text were both rewritten.
        QTest::newRow("treatment") << "tre" << "SELECT tre || '/' || (medRecord LIKE '%【治法】:清热%') FROM pat_med"
                                   << "清热/1";
        QTest::newRow("note") << "synBj" << "SELECT synBj FROM pat_med" << "【病机】：肝郁";
        QTest::newRow("chip") << "chip" << "SELECT symIds FROM pat_med" << "8,17,头痛,3,0|0,40,口苦,3,0|0,41,口干,3,0";
        // The stored content is the formula's name, the mark "。" and the editor's summary, so this
        // row needs both fields of the fake set.
        QTest::newRow("herbal summary") << "h1" << "SELECT prContent FROM pat_med" << "天麻钩藤饮。天麻 30g";
        QTest::newRow("formula name") << "n1" << "SELECT prename1 FROM pat_med" << "天麻钩藤饮";
        // With no herbal text in front, the content still begins with the line break and the
        // heading 【处置】.
        QTest::newRow("therapy summary") << "a" << "SELECT prContent FROM pat_med" << "\r\n【处置】\r\n电针 1次";
    }
    void changedContentIsWrittenWithoutTheFlag()
    {
        QFETCH(QString, field);
        QFETCH(QString, sql);
        QFETCH(QString, stored);
        // The first save lays down the stored state and the second proves that it compares equal.
        // The write further down can then only come from the one changed field.
        QCOMPARE(VisitSave::Save(inst->dm(), v, record(), all()).kind, VisitSave::Outcome::Saved);
        QVERIFY(!v.uptFlag);
        QCOMPARE(VisitSave::Save(inst->dm(), v, record(), all()).kind, VisitSave::Outcome::Nothing);

        // Taken before the change, so the branches that alter the treatment or the chips build
        // r.texts again; otherwise the record would still carry the old texts. A field name that
        // matches no branch leaves everything equal, and the save then fails the test by reporting
        // Nothing.
        VisitSave::Record r = record();
        if (field == QLatin1String("height"))
            r.height = stored;
        else if (field == QLatin1String("weight"))
            r.weight = stored;
        else if (field == QLatin1String("tre"))
            r.tre = QStringLiteral("清热"), r.texts = VisitRecord::GetMed(chips, QString(), r.tre);
        else if (field == QLatin1String("synBj"))
            r.synBj = stored;
        else if (field == QLatin1String("chip"))
            chips.add(Group::SelSym, chip("41", "口干")), r.texts = VisitRecord::GetMed(chips, QString(), r.tre);
        else if (field == QLatin1String("h1"))
            h1.name = QStringLiteral("天麻钩藤饮"), h1.summary = QStringLiteral("天麻 30g");
        else if (field == QLatin1String("n1"))
            h1.name = stored;
        else if (field == QLatin1String("a"))
            ope.summary = QStringLiteral("电针 1次");
        const auto o = VisitSave::Save(inst->dm(), v, r, all());
        QCOMPARE(o.kind, VisitSave::Outcome::Saved);
        QCOMPARE(o.message, QStringLiteral("保存成功"));
        QCOMPARE(text(sql), stored);
        QCOMPARE(count("SELECT COUNT(*) FROM pat_med"), 1);
        QVERIFY(!v.uptFlag);
        // Written once; the same content again writes nothing.
        QCOMPARE(VisitSave::Save(inst->dm(), v, r, all()).kind, VisitSave::Outcome::Nothing);
    }

    void noChips_data()
    {
        // The same empty chip lists are refused with a different message for each role.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("message");
        QTest::newRow("doctor") << "中医师" << "病史未录入";
        QTest::newRow("therapist") << "理疗师" << "备注信息未录入";
    }
    void noChips()
    {
        QFETCH(QString, role);
        QFETCH(QString, message);
        v.role = role;
        chips.clear();
        const auto o = VisitSave::Save(inst->dm(), v, record(), all());
        QCOMPARE(o.kind, VisitSave::Outcome::Refused);
        QCOMPARE(o.message, message);
        QCOMPARE(count("SELECT COUNT(*) FROM pat_med"), 0);
        // The chips are checked before any editor is asked, so the first editor has seen no call.
        QVERIFY(h1.calls.isEmpty());
    }

    void editorRefusalWritesNothing()
    {
        // A non-empty check text is the editor's refusal, and Save passes it on unchanged as its
        // message.
        cf.check = QStringLiteral("六味地黄丸剂量没有填写");
        const auto o = VisitSave::Save(inst->dm(), v, record(), all());
        QCOMPARE(o.kind, VisitSave::Outcome::Refused);
        QCOMPARE(o.message, cf.check);
        // The therapy editor stands after the patent one, so an empty log shows that the round
        // ends at the first refusal.
        QVERIFY(ope.calls.isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM pat_med"), 0);
        // The visit stays New, so the next attempt still counts as its first save.
        QCOMPARE(v.saveFlag, SaveState::New);
    }

    void editorStatementsShareTheTransaction()
    {
        h1.name = QStringLiteral("天麻钩藤饮");
        h1.summary = QStringLiteral("天麻 10g，钩藤 12g");
        // This statement is asked for because the editor has a summary. Its prNo is the visit's
        // prescription number with "1" added.
        h1.statements << SqlStatement{QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, itemName, grpNo) "
                                                     "VALUES (1, ?, ?, '天麻', 1)"),
                                      {kVisit, QStringLiteral("P") + kVisit + "1"}};
        ope.summary = QStringLiteral("针刺 1次");
        QCOMPARE(VisitSave::Save(inst->dm(), v, record(), all()).kind, VisitSave::Outcome::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item"), 1);
        QCOMPARE(text("SELECT prename1 FROM pat_med"), QStringLiteral("天麻钩藤饮"));
        QCOMPARE(text("SELECT prContent FROM pat_med"),
                 QStringLiteral("天麻钩藤饮。天麻 10g，钩藤 12g\r\n【处置】\r\n针刺 1次"));

        // A failing transaction stores nothing of the list and tells no editor.
        inst->exec("tcm", "DELETE FROM his_item");
        inst->exec("tcm", "DELETE FROM pat_med");
        // The other two tables were empty before the first save as well. The missing registration
        // is the only difference in the file, and it makes this save fail.
        inst->exec("tcm", "DELETE FROM his_reg");
        v.saveFlag = SaveState::New;
        // Emptied so that the check below speaks for the failing save alone.
        h1.saveTags.clear();
        const auto o = VisitSave::Save(inst->dm(), v, record(), all());
        QCOMPARE(o.kind, VisitSave::Outcome::Failed);
        QCOMPARE(o.message, QStringLiteral("保存失败，重新保存"));
        // The editor's INSERT worked in the first half, so a count of 0 means it was undone
        // together with the rest.
        QCOMPARE(count("SELECT COUNT(*) FROM his_item"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM pat_med"), 0);
        QVERIFY(h1.saveTags.isEmpty());
        QCOMPARE(v.saveFlag, SaveState::New);
    }

    // A page emptied of its stored rows has no summary, but its queued deletes still go with the save.
    void pendingChangesWithoutSummary()
    {
        QVERIFY(inst->exec("tcm", "INSERT INTO his_item (shopid, outpatNum, prNo, itemName, grpNo) VALUES (1, ?, ?, '天麻', 1)",
                           {kVisit, QStringLiteral("P") + kVisit + "1"}));
        QVERIFY(inst->exec("tcm", "INSERT INTO his_item (shopid, outpatNum, prNo, itemName, grpNo) VALUES (1, ?, ?, '逍遥丸', 3)",
                           {kVisit, QStringLiteral("P") + kVisit + "3"}));
        h1.pending = true;
        // The row inserted above with group 1 is the single match for this delete, in keeping with
        // its ExactlyOne mark; the patent editor's delete has its own row of group 3.
        h1.statements << SqlStatement{QStringLiteral("DELETE FROM his_item WHERE outpatNum = ? AND grpNo = '1'"), {kVisit},
                                      SqlStatement::ExactlyOne};
        cf.pending = true;
        cf.statements << SqlStatement{QStringLiteral("DELETE FROM his_item WHERE outpatNum = ? AND grpNo = '3'"), {kVisit},
                                      SqlStatement::ExactlyOne};
        // A bait: if this statement were asked for, the registration would vanish and the count of
        // 1 below would fail.
        h2.statements << SqlStatement{QStringLiteral("DELETE FROM his_reg"), {}};
        QCOMPARE(VisitSave::Save(inst->dm(), v, record(), all()).kind, VisitSave::Outcome::Saved);
        QVERIFY(h1.calls.contains("GetSQL"));
        QVERIFY(cf.calls.contains("GetSQL"));
        QVERIFY(!h2.calls.contains("GetSQL")); // nothing pending, nothing summarised
        QCOMPARE(count("SELECT COUNT(*) FROM his_item"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM his_reg"), 1);
        QCOMPARE(h1.saveTags, QList<int>{1});
    }

    void hiddenEditorsTakeNoPart()
    {
        // Would refuse the save if this editor were consulted. It is not passed on, as a null
        // pointer takes its place in the list.
        h2.check = QStringLiteral("剂数没有选择");
        const auto o = VisitSave::Save(inst->dm(), v, record(), {&h1, nullptr, nullptr, nullptr});
        QCOMPARE(o.kind, VisitSave::Outcome::Saved);
        QVERIFY(h2.calls.isEmpty());
        QVERIFY(ope.saveTags.isEmpty());
    }

    void aVisitWithItsRecordIsNeverInsertedTwice()
    {
        QCOMPARE(VisitSave::Save(inst->dm(), v, record(), all()).kind, VisitSave::Outcome::Saved);
        // The context now says New although the record row exists. The count of 1 and the new chip
        // in symIds show that the save goes by what is stored and updates that row.
        v.saveFlag = SaveState::New; // as after a copied record or a second workstation
        chips.add(Group::Tongue, chip("210", "舌红"));
        QCOMPARE(VisitSave::Save(inst->dm(), v, record(), all()).kind, VisitSave::Outcome::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM pat_med"), 1);
        QVERIFY(text("SELECT symIds FROM pat_med").contains(QStringLiteral("舌红")));
    }

    void returnVisitInTheEpisode()
    {
        inst->exec("tcm", "DELETE FROM his_reg");
        const QString ep = QStringLiteral("240101_00001090000");
        // Three recorded visits of one episode, none of them today, make the next one the fourth,
        // "四诊".
        addReg(ep, ep, QStringLiteral("2024-01-01 09:00:00"), 1);
        addReg(QStringLiteral("240115_00001090000"), ep, QStringLiteral("2024-01-15 09:00:00"), 1);
        addReg(QStringLiteral("240201_00001090000"), ep, QStringLiteral("2024-02-01 09:00:00"), 1);
        v.outpatNumP = ep;
        v.outpatNum = QStringLiteral("240201_00001090000");
        VisitSave::NewVisit n;
        QCOMPARE(VisitSave::RegisterReturn(inst->dm(), v, n), VisitSave::RegResult::Registered);
        QCOMPARE(n.clinicTimes, QStringLiteral("四诊"));
        QCOMPARE(n.outpatNumP, ep);
        QCOMPARE(n.outpatNum, QStringLiteral("240315_00001100000"));
        QCOMPARE(text("SELECT outpatNumP || '/' || clinicTimes || '/' || Tag || '/' || drId || '/' || regDrId FROM his_reg "
                      "WHERE outpatNum = ?", {n.outpatNum}),
                 ep + QStringLiteral("/四诊/1/2/2"));

        // Today's registration is still open: taken over, nothing registered.
        VisitSave::NewVisit again;
        // The context still names the visit of 1 February, so today's registration is found in the
        // table and not through the context.
        QCOMPARE(VisitSave::RegisterReturn(inst->dm(), v, again), VisitSave::RegResult::Reused);
        QCOMPARE(again.outpatNum, n.outpatNum);
        QCOMPARE(again.prNo, n.prNo);
        QCOMPARE(count("SELECT COUNT(*) FROM his_reg"), 4);

        // A therapy registration of the day is not taken over.
        inst->exec("tcm", "UPDATE his_reg SET Tag = 2 WHERE outpatNum = ?", {n.outpatNum});
        // The visit number ends in the time, so moving the clock on gives the second registration
        // of the day a number of its own.
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 2, 0)));
        QCOMPARE(VisitSave::RegisterReturn(inst->dm(), v, again), VisitSave::RegResult::Registered);
        QCOMPARE(count("SELECT COUNT(*) FROM his_reg"), 5);
        // Takes the extra registration out and restores the Tag, which leaves the episode with
        // four visits for the next step.
        inst->exec("tcm", "DELETE FROM his_reg WHERE outpatNum = ?", {again.outpatNum});
        inst->exec("tcm", "UPDATE his_reg SET Tag = 1 WHERE outpatNum = ?", {n.outpatNum});

        // Once its record is saved it is no longer reused ("初诊" does nothing either).
        inst->exec("tcm", "UPDATE his_reg SET clinicState = 1 WHERE outpatNum = ?", {n.outpatNum});
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 5, 0)));
        QCOMPARE(VisitSave::RegisterReturn(inst->dm(), v, again), VisitSave::RegResult::Registered);
        // Three old visits and this morning's make four, so the new one is the fifth.
        QCOMPARE(again.clinicTimes, QStringLiteral("五诊"));
        QCOMPARE(VisitSave::RegisterFirst(inst->dm(), v, again), VisitSave::RegResult::Exists);
        QCOMPARE(count("SELECT COUNT(*) FROM his_reg"), 5);
    }

    void firstVisit()
    {
        // Removes the registration from init, because a visit of today would make RegisterFirst
        // answer Exists.
        inst->exec("tcm", "DELETE FROM his_reg");
        // A package bought this morning registered itself without an episode: no visit of the day.
        addReg(QStringLiteral("PK1"), QString(), QStringLiteral("2024-03-15 08:00:00"), 0, v.patId);
        VisitSave::NewVisit n;
        QCOMPARE(VisitSave::RegisterFirst(inst->dm(), v, n), VisitSave::RegResult::Registered);
        // A first visit opens its own episode, so both numbers are the same.
        QCOMPARE(n.outpatNumP, n.outpatNum);
        QCOMPARE(n.clinicTimes, QStringLiteral("初诊"));
        // The visit number without its last digit: 240315_00001100000 becomes 240315_0000110000.
        QCOMPARE(n.prNo, QStringLiteral("240315_0000110000"));
        QCOMPARE(count("SELECT COUNT(*) FROM his_reg WHERE outpatNum = ? AND PrNo = ?", {n.outpatNum, n.prNo}), 1);
        // "复诊" takes over the visit just registered, never the purchase's registration.
        VisitSave::NewVisit again;
        QCOMPARE(VisitSave::RegisterReturn(inst->dm(), v, again), VisitSave::RegResult::Reused);
        QCOMPARE(again.outpatNum, n.outpatNum);
    }

    void readsByVisit()
    {
        // Two rows belong to the visit, from doctors 9 and 2 and in groups 1 and 4; the third
        // belongs to another visit and must stay out of both reads.
        QVERIFY(inst->exec("tcm", "INSERT INTO his_item (shopid, outpatNum, prNo, itemName, grpNo, drId, itemPrice) "
                                  "VALUES (1, ?, 'x1', '柴胡', 1, 9, 0.125), (1, ?, 'x4', '针刺', 4, 2, 30), "
                                  "(1, 'other', 'y', '甘草', 1, 2, 1)",
                           {kVisit, kVisit}));
        const auto items = VisitSave::ReadItems(inst->dm(), kVisit, false);
        QVERIFY(items);
        QCOMPARE(items->size(), 2); // another doctor's row of the visit included
        QCOMPARE(items->at(0).itemName, QStringLiteral("柴胡"));
        // Three decimals that binary stores exactly, so a price rounded to two places on the way
        // would be noticed.
        QCOMPARE(items->at(0).itemPrice, 0.125);
        QCOMPARE(items->at(1).grpNo, QStringLiteral("4"));
        // With the last argument true one of the two rows drops out. Only the number is checked,
        // not which row remains.
        QCOMPARE(VisitSave::ReadItems(inst->dm(), kVisit, true)->size(), 1);

        // A visit without a saved record reads as empty, which is why this comes before the save.
        QVERIFY(!VisitSave::ReadRecord(inst->dm(), 1, kVisit));
        QCOMPARE(VisitSave::Save(inst->dm(), v, record(), all()).kind, VisitSave::Outcome::Saved);
        const auto rec = VisitSave::ReadRecord(inst->dm(), 1, kVisit);
        QVERIFY(rec);
        QCOMPARE(rec->tre, QStringLiteral("平肝潜阳"));
        QCOMPARE(rec->pnlSymHeight, 40);
        QCOMPARE(rec->symIds, QStringLiteral("8,17,头痛,3,0|0,40,口苦,3,0"));
    }

    void courseCompletion()
    {
        // All three rows are open and belong to patient 1. Two share the number PR4 and differ in
        // prType, the third has another number.
        QVERIFY(inst->exec("tcm", "INSERT INTO his_item_lst (shopid, outpatNum, prNo, patid, prType, outState) VALUES "
                                  "(1, 'a', 'PR4', 1, 2, 0), (1, 'a', 'PR4', 1, 1, 0), (1, 'b', 'PX4', 1, 2, 0)"));
        // Another patient's course of that number stays open; only a course closed now is a success.
        using R = VisitSave::CourseResult;
        QCOMPARE(VisitSave::CompleteCourse(inst->dm(), QStringLiteral("PR4"), 2), R::NothingOpen);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item_lst WHERE outState = 1"), 0);
        QCOMPARE(VisitSave::CompleteCourse(inst->dm(), QStringLiteral("PR4"), 1), R::Closed);
        // Only one of the two PR4 rows is closed. The other keeps outState 0, yet the repeated
        // call reports nothing open, so a matching number alone does not make a row an open
        // course.
        QCOMPARE(count("SELECT COUNT(*) FROM his_item_lst WHERE outState = 1"), 1);
        QCOMPARE(VisitSave::CompleteCourse(inst->dm(), QStringLiteral("PR4"), 1), R::NothingOpen); // none open any more
        QCOMPARE(count("SELECT COUNT(*) FROM his_item_lst WHERE outState = 1"), 1);
        QCOMPARE(VisitSave::courseMessage(R::Closed), QStringLiteral("本疗程记录已完成"));
        QCOMPARE(VisitSave::courseMessage(R::NothingOpen), QStringLiteral("没有未结束的疗程"));
        QCOMPARE(VisitSave::courseMessage(R::Failed), QStringLiteral("数据保存失败"));
    }
};

// Supplies main and runs the private slots in their order. The class with Q_OBJECT is defined in
// this source file, so the moc file has to be included after it or the program does not link.
QTEST_MAIN(TestVisitSave)
#include "tst_visitsave.moc"
