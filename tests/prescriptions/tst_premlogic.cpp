// Herbal prescription page without widgets: save statements run on a clinic file, stored-row changes,
// checks, search list, picks and the formula naming.
#include "common/DictFixture.h"
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "core/DbColumns.h"
#include "core/Dictionary.h"
#include "core/Rounding.h"
#include "consultation/VisitLoad.h"
#include "consultation/VisitSave.h"
#include "prescriptions/pre_mLogic.h"

#include <QtTest>

using namespace dictfixture;
using PreM::HerbPrescription;

namespace {
// One id per herb, shared by the alias rows and the price rows that initTestCase registers, so a
// cell filled with the id finds its price. kGC and kGS are also the pair registered as not to be
// used together.
const QString kGC = "5001", kHQ = "5003", kDG = "5019", kGS = "5174", kBZ = "5008";

// Builds a row as SetHerb takes it, without touching the database. num is the quantity over all
// doses, not per dose: dosage "6" with num 42 stands for 7 doses. feeState 0 is an unpaid row and
// 1 a paid one. The group is "1", the one the tests pass to GetSQL for the first page.
StoredItem stored(qint64 id, const QString &prNo, const QString &itemId, const QString &name, const QString &dosage,
                  double num, double price, int feeState = 0)
{
    StoredItem r;
    r.id = id;
    r.prNo = prNo;
    r.itemId = itemId;
    r.itemName = name;
    r.itemDosage = dosage;
    r.itemUnit = "g";
    r.itemNum = num;
    r.itemPrice = price;
    r.feeState = feeState;
    r.grpNo = "1";
    return r;
}
}

// Runs the page model against two backings: dict, filled once from memory and shared by all tests,
// and the clinic file behind inst, whose tables are emptied before each test. A test must leave
// dict as it found it, since nothing rebuilds it in between.
class TestPreMLogic : public QObject, public InstallFixture {
    Q_OBJECT

    MemSource src;
    // It keeps a pointer to src from initTestCase on. Members are destroyed in reverse order of
    // declaration, so dict has to stay below src for that pointer to remain valid.
    TDictionary dict;

    // The same visit every time; only the flag differs. New makes the statements of a first save,
    // Stored those that change a visit already in the file. It takes the cipher from inst, so it
    // can be called only after initTestCase has created the install.
    PrItems::Visit visit(SaveState saveFlag = SaveState::New)
    {
        VisitContext c;
        // The stem of the prescription numbers: the page number is appended to it, giving ...3021
        // for page 1 and ...3022 for page 2, which the tests expect in the prNo columns.
        c.prNo = "240315_0001214302";
        c.outpatNum = "240315_00012143025";
        c.patId = 7;
        c.telNo = "13800001111";
        c.saveFlag = saveFlag;
        c.patName = "张三";
        c.gender = "男";
        c.drId = 3;
        c.shopId = 12;
        // The date is fixed so that the stored wrDate can be compared literally; having no time
        // part, it is stored as midnight.
        return PrItems::Visit(c, QDate(2024, 3, 15), &inst->dm().cipher());
    }

    void setPrice(const QString &id, double p)
    {
        for (int i = 0; i < dict.LstHerbPrice.count(); ++i)
            if (dict.LstHerbPrice.object(i)->id == id)
                dict.LstHerbPrice.object(i)->price = p;
        dict.reindex();
    }

    // Puts a herb straight into a cell, past pick and nameEdited and therefore past their checks
    // for duplicates, pairs and paid rows. It sets no row id, so a save sees a herb to insert. An
    // empty id is allowed and stands for a name that was typed but never picked.
    void fill(HerbPrescription &page, int cell, const QString &id, const QString &name, const QString &dosage)
    {
        page.cells[cell].id = id;
        page.cells[cell].name = name;
        page.cells[cell].dosage = dosage;
        page.cells[cell].price = dict.GetHerbPriceById(id, "1");
    }

    // Executes the statements as one save. The list stands or falls together:
    // failedSaveThenSuccess finds no row left after its last statement fails.
    bool run(const QList<SqlStatement> &list) { return inst->dm().ExecLstSql(list); }

    // Joins the five choices into one string, in the order doses, way, frequency, remark,
    // decoction, so that one comparison covers them all and a failure prints both sets in full.
    static QString text(const PreM::UsageChoice &u)
    {
        return QStringList{u.day, u.useway, u.fq, u.remark, u.decoction}.join('/');
    }
    // The page as the consultation loads the visit's stored rows into it.
    void load(HerbPrescription &page)
    {
        // The page may still hold an earlier load, as in usageStoredWithThePrescription, which
        // loads the same page twice; without this the rows would be added to the old ones.
        page.Clear();
        const auto items = VisitSave::ReadItems(inst->dm(), visit().outpatNum, false);
        // A failed check returns from load() only. The test is marked as failed, but the calling
        // function runs on with an empty page, so later failures there can be mere consequences of
        // this one.
        QVERIFY(items);
        for (const StoredItem &it : *items)
            if (VisitLoad::slotFor(it) == EditorSlot::Herbal1)
                page.SetHerb(it);
    }

private slots:
    // Runs once, before all tests. The dictionary is read from src alone and so is built before
    // the install exists; the database tests need inst, which is created last.
    void initTestCase()
    {
        src.clinicAlias({.id = kGC, .type = "5", .name = "甘草", .pinyin = "GC", .useTag = "1"});
        src.clinicAlias({.id = kHQ, .type = "5", .name = "黄芪", .pinyin = "HQ", .useTag = "1"});
        src.clinicAlias({.id = kDG, .type = "5", .name = "当归", .pinyin = "DG", .useTag = "1"});
        src.clinicAlias({.id = kGS, .type = "5", .name = "甘遂", .pinyin = "GS", .useTag = "0"});
        src.clinicAlias({.id = kBZ, .type = "5", .name = "白术", .pinyin = "BZ", .useTag = "1"});
        src.clinicAlias({.id = "5002", .type = "5", .name = "炙甘草", .pinyin = "ZGC", .useTag = "1"});
        src.knowledgeAlias({.id = "3001", .type = "6", .name = "甘麦大枣汤", .ids = "5001,甘草,9,g", .pinyin = "GMDZT"});
        src.knowledgeAlias({.id = "3002", .type = "6", .name = "归脾汤", .ids = "5019,当归,10,g", .pinyin = "GPT"});
        // The contraindicated pair is registered in one direction only, 甘草 then 甘遂. checks meets
        // it with 甘草 first on the page, and pickHerb with 甘遂 picked while 甘草 is already there.
        src.hints.addRow({kGC, "甘草", kGS, "甘遂"});
        src.herb(kGC, "甘草", "1", 0.08);
        src.herb(kHQ, "黄芪", "1", 0.12);
        src.herb(kDG, "当归", "1", 0.28);
        src.herb(kGS, "甘遂", "1", 0.3);
        src.herb(kBZ, "白术", "1", 0.15);
        // The two decoction fees are price rows named exactly like the decoction options, and the
        // price is per dose: 7 doses of 代煎汤剂 cost 7 * 15 = 105.
        src.herb("5501", "代煎汤剂", "1", 15);
        src.herb("5502", "代煎颗粒剂", "1", 8);
        // The source has to be set before the two Get calls, which fill the alias and price lists
        // from it.
        dict.setSource(&src);
        QVERIFY(dict.GetAliases());
        QVERIFY(dict.GetHerbPriceList());
        // The alias rows above carry no dosage, so 当归 is given one directly in the loaded list.
        // The list was changed from outside, hence the reindex that follows.
        for (int i = 0; i < dict.LstAliases.count(); ++i)
            if (dict.LstAliases.object(i)->id == kDG)
                dict.LstAliases.object(i)->dosage = "10";
        dict.reindex();
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
    }

    // Qt calls this before each test function and also before each data row of one. Many tests
    // count whole tables or read row 0, so a single row left over from the previous run would
    // change their results.
    void init()
    {
        QVERIFY(inst->exec("tcm", "DELETE FROM his_item"));
        QVERIFY(inst->exec("tcm", "DELETE FROM his_item_lst"));
        QVERIFY(inst->exec("tcm", "DELETE FROM his_decoction_room"));
        QVERIFY(inst->exec("tcm", "DELETE FROM his_reg"));
        inst->recorder().clear();
    }

    // The first save of a page: header, the decoction request and fee when asked for, one row per herb.
    void firstSave_data()
    {
        // One data row without decoction and one with it. kinds holds the first three words of
        // each statement in the expected order, and fee is what the herbs cost over all doses.
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("decoction");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<double>("fee");
        // One dose costs 10 * 0.28 + 15 * 0.12 = 4.6, so 5 doses cost 23. The statements are the
        // header and the two herbs.
        QTest::newRow("不代煎") << "5" << "不代煎"
                              << QStringList{"INSERT INTO his_item_lst", "INSERT INTO his_item", "INSERT INTO his_item"}
                              << 23.0;
        // Of the three his_item rows the first is the decoction fee, the other two are the herbs.
        // The expected fee is 7 * 4.6 = 32.2: CalaFee counts the herbs and leaves out the 105 for
        // the decoction.
        QTest::newRow("代煎汤剂") << "7" << "代煎汤剂"
                                << QStringList{"INSERT INTO his_item_lst", "INSERT INTO his_decoction_room",
                                               "INSERT INTO his_item", "INSERT INTO his_item", "INSERT INTO his_item"}
                                << 7 * 4.6;
    }
    // Follows a page through the whole save: check, printed text, fee, statements, execution,
    // confirmation. It then reads back what each table received and asks for the statements once
    // more.
    void firstSave()
    {
        QFETCH(QString, days);
        QFETCH(QString, decoction);
        QFETCH(QStringList, kinds);
        QFETCH(double, fee);
        HerbPrescription page(dict);
        fill(page, 0, kDG, "当归", "10");
        fill(page, 1, kHQ, "黄芪", "15");
        page.day = days;
        page.decoction = decoction;
        QCOMPARE(page.ChkDosage(), QString());
        QCOMPARE(page.GetPr(), QString("当归 10g，黄芪 15g"));
        QCOMPARE(page.CalaFee(), fee);

        const auto list = page.GetSQL("1", 1, visit());
        QStringList got;
        // Keeps the words up to the third space, which is the verb and the table, so the test does
        // not depend on the column lists.
        for (const SqlStatement &s : list)
            got << s.sql.section(' ', 0, 2).trimmed();
        QCOMPARE(got, kinds);
        QVERIFY(page.prNo.isEmpty()); // taken only when the save succeeded
        QVERIFY(run(list));
        // The confirmation that follows a successful run. Only here does the page take over the
        // number its statements were written with, and from here on it counts as stored.
        page.SetSaveTag(SaveTag::Saved);
        QCOMPARE(page.prNo, QString("240315_00012143021"));

        auto h = inst->query("tcm", "SELECT shopid, outpatNum, prNo, patid, feeState, helpTisane, drId, prType, wrDate "
                                    "FROM his_item_lst");
        QVERIFY(h);
        QCOMPARE(h->rowCount(), 1);
        const DbColumns hCols(*h);
        QCOMPARE(hCols.text(0, "prNo"), QString("240315_00012143021"));
        QCOMPARE(hCols.text(0, "helpTisane"), decoction);
        QCOMPARE(hCols.toInt(0, "patid"), 7);
        QCOMPARE(hCols.toInt(0, "drId"), 3);
        QCOMPARE(hCols.toInt(0, "shopid"), 12);
        QCOMPARE(hCols.text(0, "wrDate"), QString("2024-03-15 00:00:00"));

        auto items = inst->query("tcm", "SELECT itemName, itemId, itemNum, itemPrice, itemRecPrice, itemSum, days, "
                                        "grpName, grpNo, prType, itemDosage, itemUnit FROM his_item ORDER BY id");
        QVERIFY(items);
        const DbColumns itemsCols(*items);
        const int D = days.toInt();
        // Index of the first herb row. It becomes 1 when a decoction fee was charged, because that
        // row is inserted before the herbs and the query sorts by id.
        int r = 0;
        if (decoction != "不代煎") {
            QCOMPARE(itemsCols.text(0, "itemName"), decoction);
            // The fee is stored like a herb with dosage 1: 7 doses make a quantity of 7, and 7 *
            // 15 = 105 is the sum.
            QCOMPARE(itemsCols.toDouble(0, "itemNum"), 7.0);
            QCOMPARE(itemsCols.toDouble(0, "itemPrice"), 15.0);
            QCOMPARE(itemsCols.toDouble(0, "itemSum"), 105.0);
            QCOMPARE(itemsCols.text(0, "itemDosage"), QString("1"));
            r = 1;
            auto req = inst->query("tcm", "SELECT prNo, patid, patName, gender, tel, state, type FROM his_decoction_room");
            QVERIFY(req && req->rowCount() == 1);
            const DbColumns reqCols(*req);
            QCOMPARE(reqCols.text(0, "type"), decoction);
            QCOMPARE(reqCols.toInt(0, "state"), 0);
            QCOMPARE(reqCols.text(0, "patName"), QString("张三"));
            // The telephone is stored enciphered.
            QVERIFY(reqCols.text(0, "tel") != "13800001111");
            QCOMPARE(inst->dm().cipher().DeCrypt(reqCols.text(0, "tel")), QString("13800001111"));
        }
        QCOMPARE(items->rowCount(), r + 2);
        QCOMPARE(itemsCols.text(r, "itemName"), QString("当归"));
        QCOMPARE(itemsCols.toDouble(r, "itemNum"), D * 10.0);
        QCOMPARE(itemsCols.toDouble(r, "itemPrice"), 0.28);
        QCOMPARE(itemsCols.toDouble(r, "itemRecPrice"), 0.28);
        // Sums are stored rounded to one decimal. For 7 doses of 当归 this is 70 * 0.28 = 19.6.
        QCOMPARE(itemsCols.toDouble(r, "itemSum"), Rounding::round(D * 10 * 0.28, 1));
        QCOMPARE(itemsCols.toInt(r, "days"), D);
        QCOMPARE(itemsCols.text(r, "grpName"), QString("中药"));
        QCOMPARE(itemsCols.toInt(r, "grpNo"), 1);
        QCOMPARE(itemsCols.toInt(r, "prType"), 1);
        QCOMPARE(itemsCols.text(r + 1, "itemName"), QString("黄芪"));
        QCOMPARE(itemsCols.toDouble(r + 1, "itemNum"), D * 15.0);
        QCOMPARE(itemsCols.toDouble(r + 1, "itemSum"), Rounding::round(D * 15 * 0.12, 1));
        // Written out as plain figures, so that for one data row the expected values do not come
        // from the same formula as the checks above: 50 * 0.28 = 14 and 75 * 0.12 = 9.
        if (D == 5) {
            QCOMPARE(itemsCols.toDouble(r, "itemNum"), 50.0);
            QCOMPARE(itemsCols.toDouble(r + 1, "itemNum"), 75.0);
            QCOMPARE(itemsCols.toDouble(r, "itemSum"), 14.0);
            QCOMPARE(itemsCols.toDouble(r + 1, "itemSum"), 9.0);
        }

        // Saved and unchanged: the next save writes nothing.
        QVERIFY(page.GetSQL("1", 1, visit(SaveState::Stored)).isEmpty());
    }

    // The second page writes its own group and number; a stored remark follows the name.
    void secondPageAndRemark()
    {
        // decoction is left at its default, 不代煎, so no fee row is written and row 0 of the query
        // is the herb.
        HerbPrescription page(dict);
        fill(page, 0, kBZ, "白术", "10");
        page.cells[0].remark = "土炒";
        page.day = "3";
        const auto list = page.GetSQL("2", 2, visit());
        QVERIFY(run(list));
        auto items = inst->query("tcm", "SELECT itemName, grpNo, prNo FROM his_item");
        QCOMPARE(items->text(0, 0), QString("白术(土炒)"));
        QCOMPARE(items->toInt(0, 1), 2);
        QCOMPARE(items->text(0, 2), QString("240315_00012143022"));
    }

    // A stored visit whose doses change from 7 to 5: one reopen and one update per stored herb.
    void doseChangeOnStoredRows()
    {
        // The registration starts with feeState 1, so the 0 found at the end can only come from
        // the reopening statement.
        QVERIFY(inst->exec("tcm", "INSERT INTO his_reg (outpatNum, shopId, patId, feeState) VALUES (?, 12, 7, 1)",
                           {visit().outpatNum}));
        HerbPrescription first(dict);
        fill(first, 0, kDG, "当归", "6");
        fill(first, 1, kHQ, "黄芪", "15");
        first.day = "7";
        QVERIFY(run(first.GetSQL("1", 1, visit())));
        // The rows are read back for their ids, which an update needs to find its row. The
        // quantity of 42 is 7 doses of 6 g.
        auto ids = inst->query("tcm", "SELECT id, itemId, prNo, itemNum, itemPrice FROM his_item ORDER BY id");
        QCOMPARE(ids->rowCount(), 2);
        const DbColumns idsCols(*ids);
        QCOMPARE(idsCols.toDouble(0, "itemNum"), 42.0);

        HerbPrescription page(dict);
        // Rebuilds the stored page row by row. No number of doses is passed; the page works it out
        // as quantity / dosage, here 42 / 6 and 105 / 15, both 7.
        for (int i = 0; i < 2; ++i)
            page.SetHerb(stored(idsCols.value(i, "id").toLongLong(), idsCols.text(i, "prNo"), idsCols.text(i, "itemId"),
                                i ? "黄芪" : "当归", i ? "15" : "6", idsCols.toDouble(i, "itemNum"),
                                idsCols.toDouble(i, "itemPrice")));
        QCOMPARE(page.day, QString("7")); // 42 / 6
        QCOMPARE(page.prNo, QString("240315_00012143021"));
        page.day = "5";
        // The doses were assigned directly and not through setUsage, so the stored rows are marked
        // as changed here.
        page.SetUpt();
        const auto list = page.GetSQL("1", 1, visit(SaveState::Stored));
        // The reopening of the registration comes first, then one update per herb; the header is
        // not written again.
        QCOMPARE(list.size(), 3);
        QVERIFY(list[0].sql.startsWith("UPDATE his_reg SET feeState = 0"));
        QVERIFY(list[1].sql.startsWith("UPDATE his_item"));
        QVERIFY(list[2].sql.startsWith("UPDATE his_item"));
        QVERIFY(run(list));
        auto after = inst->query("tcm", "SELECT itemNum, itemSum, days FROM his_item ORDER BY id");
        const DbColumns afterCols(*after);
        QCOMPARE(afterCols.toDouble(0, "itemNum"), 30.0);
        // 5 doses of 6 g are 30 g, and 30 * 0.28 = 8.4. The second herb goes from 105 g to 75 g,
        // and 75 * 0.12 = 9.
        QCOMPARE(afterCols.toDouble(0, "itemSum"), 8.4);
        QCOMPARE(afterCols.toDouble(1, "itemNum"), 75.0);
        QCOMPARE(afterCols.toDouble(1, "itemSum"), 9.0);
        QCOMPARE(count("SELECT feeState FROM his_reg"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item_lst"), 1);
    }

    // A herb added to a stored visit reopens it; on a new visit the insert comes alone.
    void addToStoredVisit_data()
    {
        QTest::addColumn<SaveState>("saveFlag");
        QTest::addColumn<int>("statements");
        QTest::newRow("stored visit") << SaveState::Stored << 2;
        QTest::newRow("new visit") << SaveState::New << 1;
    }
    void addToStoredVisit()
    {
        QFETCH(SaveState, saveFlag);
        QFETCH(int, statements);
        HerbPrescription page(dict);
        // The row exists only in memory. That is enough, as the statements are inspected and never
        // executed.
        page.SetHerb(stored(1, "240315_00012143021", kDG, "当归", "6", 42, 0.28));
        // Asks the page for the cell the next herb goes into, instead of assuming an index.
        const int cell = page.GetHerb();
        fill(page, cell, kHQ, "黄芪", "15");
        const auto list = page.GetSQL("1", 1, visit(saveFlag));
        QCOMPARE(list.size(), statements);
        // The space after the table name matters: it tells his_item from his_item_lst, so this
        // also shows that no second header is inserted.
        QVERIFY(list[0].sql.startsWith("INSERT INTO his_item "));
        // Position 2 in the bound values is the prescription number. The added herb has to carry
        // the number of the stored prescription, or it would not belong to that header. A change
        // to the insert's column order moves this index.
        QCOMPARE(list[0].values[2].toString(), QString("240315_00012143021"));
    }

    // Removing a stored herb is queued: abandoning the visit leaves the row; saving deletes exactly it.
    void deleteIsQueued()
    {
        // Works on real rows: a first page stores two herbs, and their ids feed the page that
        // deletes. The row count is taken after each step, to show at which one the file really
        // changes.
        HerbPrescription first(dict);
        fill(first, 0, kDG, "当归", "6");
        fill(first, 1, kHQ, "黄芪", "15");
        first.day = "7";
        QVERIFY(run(first.GetSQL("1", 1, visit())));
        auto ids = inst->query("tcm", "SELECT id, itemId, prNo FROM his_item ORDER BY id");
        const DbColumns idsCols(*ids);

        HerbPrescription page(dict);
        for (int i = 0; i < 2; ++i)
            page.SetHerb(stored(idsCols.value(i, "id").toLongLong(), idsCols.text(i, "prNo"), idsCols.text(i, "itemId"),
                                i ? "黄芪" : "当归", i ? "15" : "6", 42, 0.28));
        // A delete empties the cell at once but only notes the row id; the statement is made by
        // the next GetSQL. Clear drops the note, so the row survives.
        const PreM::EditOutcome o = page.deleteCell(0);
        QVERIFY(o.cleared);
        QVERIFY(o.message.isEmpty());
        QCOMPARE(page.pendingDeletes(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item"), 2);
        page.Clear(); // the visit is abandoned
        QCOMPARE(page.pendingDeletes(), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item"), 2);

        // Reloaded, deleted and saved: the one row goes, named by visit, prescription, row and feeState.
        for (int i = 0; i < 2; ++i)
            page.SetHerb(stored(idsCols.value(i, "id").toLongLong(), idsCols.text(i, "prNo"), idsCols.text(i, "itemId"),
                                i ? "黄芪" : "当归", i ? "15" : "6", 42, 0.28));
        // Typing a different character in a stored name removes the herb too.
        const PreM::EditOutcome typed = page.nameEdited(0, "当x");
        // "当x" is no beginning of "当归", so the cell no longer means that herb: it is cleared, and
        // the typed text is searched. Compare shorterStoredNameKeepsHerb, where "当" keeps the
        // herb.
        QVERIFY(typed.cleared);
        QVERIFY(typed.search);
        const auto list = page.GetSQL("1", 1, visit(SaveState::Stored));
        // Only the delete is written: the herb that stays is unchanged and yields no statement.
        QCOMPARE(list.size(), 1);
        QVERIFY(list[0].sql.startsWith("DELETE FROM his_item WHERE outpatNum = ? AND prNo = ? AND id = ?"));
        QVERIFY(list[0].sql.endsWith("feeState = 0"));
        // The condition on feeState keeps the delete from matching a row that was paid after the
        // page was loaded. The guard asks for exactly one affected row, so such a miss does not go
        // unnoticed.
        QCOMPARE(list[0].guard, SqlStatement::ExactlyOne);
        QVERIFY(run(list));
        // Confirming the save empties the queue; otherwise the next save would ask to delete the
        // same row again.
        page.SetSaveTag(SaveTag::Saved);
        QCOMPARE(page.pendingDeletes(), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item"), 1);
    }

    // Deleting the characters of a stored name keeps the herb and searches with the shorter text.
    void shorterStoredNameKeepsHerb()
    {
        // No database is involved, so the prescription number can be any text.
        HerbPrescription page(dict);
        page.SetHerb(stored(1, "P1", kDG, "当归", "6", 42, 0.28));
        const PreM::EditOutcome o = page.nameEdited(0, "当");
        QVERIFY(!o.cleared);
        QVERIFY(o.search);
        QCOMPARE(page.cells[0].id, kDG);
        QCOMPARE(page.pendingDeletes(), 0);
    }

    // A paid row can be neither deleted nor changed, nor be removed by a save.
    void paidRowRefused()
    {
        // Tries each way of altering a paid row in turn: delete, new name, new dosage, delete all,
        // and a new number of doses. Each of the first four answers with the same message and
        // leaves the cell as it was.
        HerbPrescription page(dict);
        page.SetHerb(stored(1, "P1", kDG, "当归", "6", 42, 0.28, 1));
        QCOMPARE(page.deleteCell(0).message, QString("已收费，不能删除"));
        QCOMPARE(page.cells[0].id, kDG);
        const auto named = page.nameEdited(0, "黄");
        QCOMPARE(named.message, QString("已收费，不能删除"));
        // The edit field already shows the new text when the page refuses it, so the outcome
        // carries the stored name to put back.
        QVERIFY(named.revert);
        QCOMPARE(named.revertText, QString("当归"));
        const auto dosed = page.dosageEdited(0, "9");
        QCOMPARE(dosed.message, QString("已收费，不能删除"));
        QCOMPARE(page.cells[0].dosage, QString("6"));
        QCOMPARE(page.deleteAll(), QString("已收费，不能删除"));
        // A new number of doses would rewrite each herb row. Marking the page as changed must
        // still pass over the paid one, so that GetSQL has nothing to write.
        page.day = "5";
        page.SetUpt();
        QCOMPARE(page.pendingDeletes(), 0);
        QVERIFY(page.GetSQL("1", 1, visit(SaveState::Stored)).isEmpty());
    }

    // A failed save followed by a successful one stores exactly one header with its items.
    void failedSaveThenSuccess()
    {
        // Uses a page with decoction, so that the header, the request, the fee and the herbs are
        // all at stake when the save fails.
        HerbPrescription page(dict);
        fill(page, 0, kDG, "当归", "10");
        fill(page, 1, kHQ, "黄芪", "15");
        page.day = "5";
        page.decoction = "代煎汤剂";
        auto list = page.GetSQL("1", 1, visit());
        // The failing statement goes last, after all real ones have been executed. The zero counts
        // below therefore show that they were undone, not that they never ran.
        list << SqlStatement{"INSERT INTO no_such_table VALUES (1)", {}};
        QVERIFY(!run(list));
        QVERIFY(page.prNo.isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM his_item_lst"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item"), 0);

        // The failed save was not confirmed with SetSaveTag, so the page still counts as new and
        // GetSQL produces the full set again.
        QVERIFY(run(page.GetSQL("1", 1, visit())));
        page.SetSaveTag(SaveTag::Saved);
        QVERIFY(page.GetSQL("1", 1, visit(SaveState::Stored)).isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM his_item_lst"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM his_decoction_room"), 1);
        // The decoction fee and the two herbs, each once.
        QCOMPARE(count("SELECT COUNT(*) FROM his_item"), 3);
    }

    // A failed save, then every herb removed and a save without this page's statements: the page does not
    // take the number of a header that was never stored.
    void failedSaveThenEmptied()
    {
        // Covers a number that GetSQL has written into its statements but that never reached the
        // file. The page has to forget it, or later herbs would be stored under a header that does
        // not exist.
        HerbPrescription page(dict);
        fill(page, 0, kDG, "当归", "10");
        page.day = "5";
        QCOMPARE(page.ChkDosage(), QString());
        auto list = page.GetSQL("1", 1, visit());
        list << SqlStatement{"INSERT INTO no_such_table VALUES (1)", {}};
        QVERIFY(!run(list));
        QVERIFY(page.deleteCell(0).cleared);
        QCOMPARE(page.ChkDosage(), QString());
        QVERIFY(page.GetPr().isEmpty()); // the consultation skips GetSQL and confirms the save
        page.SetSaveTag(SaveTag::Saved);
        QVERIFY(page.prNo.isEmpty());
        fill(page, 0, kHQ, "黄芪", "15");
        // The page starts over with a header, which shows that it does not take itself for stored.
        QVERIFY(page.GetSQL("1", 1, visit()).first().sql.startsWith("INSERT INTO his_item_lst"));
    }

    // Every herb of a stored prescription removed: the fee row, the open request and the header go too.
    void lastHerbRemovedDropsHeader()
    {
        // Saves and deletes on the same page object, without loading it again, so the row ids have
        // to be fetched in between.
        HerbPrescription page(dict);
        fill(page, 0, kDG, "当归", "10");
        page.day = "5";
        page.decoction = "代煎汤剂";
        QVERIFY(run(page.GetSQL("1", 1, visit())));
        page.SetSaveTag(SaveTag::Saved);
        QVERIFY(page.hasPendingChanges() == false);
        // The cells were filled by hand and know no row ids after the save. The ids are read back
        // by visit, prescription number and group, because a delete names its row by id.
        page.attachRowIds(*PrItems::storedRowIds(inst->dm(), visit().outpatNum, page.prNo, 1));
        QVERIFY(!page.cells[0].aid.isEmpty());
        QVERIFY(page.deleteCell(0).cleared);
        QVERIFY(page.hasPendingChanges());
        // With no herb left, the save also removes what hangs on the prescription, and after the
        // confirmation the page has no number any more.
        QVERIFY(run(page.GetSQL("1", 1, visit(SaveState::Stored))));
        page.SetSaveTag(SaveTag::Saved);
        QVERIFY(page.prNo.isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM his_item"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item_lst"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM his_decoction_room"), 0);
    }

    // Every choice of the usage bar is stored with the prescription and comes back with it; an emptied page
    // and a new one start from the defaults. Rows stored before the choices were kept open with the
    // defaults, the doses read from their quantities and the decoction from the header.
    void usageStoredWithThePrescription()
    {
        HerbPrescription page(dict);
        fill(page, 0, kDG, "当归", "10");
        fill(page, 1, kHQ, "黄芪", "15");
        // In the order of UsageChoice: doses, way, frequency, remark, decoction. Doses, way,
        // remark and decoction all differ from the defaults, so a choice lost on the way to the
        // file would show up as a default after loading.
        const PreM::UsageChoice chosen{"3", "外用", PreM::fqItems()[3], "睡前", "代煎颗粒剂"};
        QCOMPARE(page.setUsage(chosen), QString());
        QVERIFY(run(page.GetSQL("1", 1, visit())));
        page.SetSaveTag(SaveTag::Saved);
        // The choices are kept on the herb rows. The decoction fee is a third row in this table,
        // and the count of 2 shows that it does not carry the same set.
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE useway = '外用' AND fq = ? AND remark = '睡前' AND days = 3",
                       {PreM::fqItems()[3]}),
                 2);

        // A fresh page, so that everything it shows must come from the file.
        HerbPrescription loaded(dict);
        load(loaded);
        QCOMPARE(loaded.filledCount(), 2);
        QCOMPARE(text(loaded.usage()), text(chosen));
        QCOMPARE(loaded.storedDecoction, QString("代煎颗粒剂"));
        // Loaded and saved again unchanged: nothing to write.
        QVERIFY(loaded.GetSQL("1", 1, visit(SaveState::Stored)).isEmpty());

        const QString defaults = text(PreM::UsageChoice::defaults());
        QCOMPARE(defaults, QString("0/口服/每日1剂，水煎400ml，分两次/餐后/不代煎"));
        loaded.Clear();
        QCOMPARE(text(loaded.usage()), defaults);
        QVERIFY(loaded.storedDecoction.isEmpty());
        QCOMPARE(text(HerbPrescription(dict).usage()), defaults);

        // As a visit saved before the choices were kept: none on the rows.
        QVERIFY(inst->exec("tcm", "UPDATE his_item SET useway = '', fq = NULL, remark = ''"));
        // Empty and NULL are treated alike: way, frequency and remark fall back to the defaults.
        // The doses are still 3, since 30 / 10 and 45 / 15 agree.
        load(loaded);
        QCOMPARE(text(loaded.usage()), QString("3/口服/每日1剂，水煎400ml，分两次/餐后/代煎颗粒剂"));
    }

    // A choice changed on a stored prescription goes with its next save: the herb rows are rewritten,
    // another decoction option moves the header, the request and the fee with it. A decoction the room has
    // finished stops the save; a paid page refuses every choice.
    void usageChangedAfterSave()
    {
        // Changing stored rows also updates the registration, as doseChangeOnStoredRows shows, so
        // the visit needs its row in his_reg.
        QVERIFY(inst->exec("tcm", "INSERT INTO his_reg (outpatNum, shopId, patId, feeState) VALUES (?, 12, 7, 0)",
                           {visit().outpatNum}));
        HerbPrescription page(dict);
        fill(page, 0, kDG, "当归", "10");
        fill(page, 1, kHQ, "黄芪", "15");
        QCOMPARE(page.setUsage({"5", "口服", PreM::fqItems()[0], "餐后", "不代煎"}), QString());
        QVERIFY(run(page.GetSQL("1", 1, visit())));
        page.SetSaveTag(SaveTag::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM his_decoction_room"), 0);

        // The number of doses stays at 5. Frequency, remark and decoction change, so both the herb
        // rows and the records of the decoction have to follow. setUsage alone marks the change;
        // SetUpt is not called.
        QCOMPARE(page.setUsage({"5", "口服", PreM::fqItems()[2], "餐前", "代煎汤剂"}), QString());
        QVERIFY(run(page.GetSQL("1", 1, visit(SaveState::Stored))));
        page.SetSaveTag(SaveTag::Saved);
        QCOMPARE(inst->query("tcm", "SELECT helpTisane FROM his_item_lst")->text(0, 0), QString("代煎汤剂"));
        QCOMPARE(count("SELECT COUNT(*) FROM his_decoction_room WHERE type = '代煎汤剂' AND state = 0"), 1);
        // The new fee row: 5 doses at 15 each make 75.
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE itemName = '代煎汤剂' AND itemNum = 5 AND itemSum = 75"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE fq = ? AND remark = '餐前'", {PreM::fqItems()[2]}), 2);
        QVERIFY(page.GetSQL("1", 1, visit(SaveState::Stored)).isEmpty());

        // Back to none: the request and the fee go.
        QCOMPARE(page.setUsage({"5", "口服", PreM::fqItems()[2], "餐前", "不代煎"}), QString());
        QVERIFY(run(page.GetSQL("1", 1, visit(SaveState::Stored))));
        page.SetSaveTag(SaveTag::Saved);
        QCOMPARE(inst->query("tcm", "SELECT helpTisane FROM his_item_lst")->text(0, 0), QString("不代煎"));
        QCOMPARE(count("SELECT COUNT(*) FROM his_decoction_room"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item"), 2);

        // A decoction the room has finished cannot change: the save writes nothing.
        QCOMPARE(page.setUsage({"5", "口服", PreM::fqItems()[2], "餐前", "代煎汤剂"}), QString());
        QVERIFY(run(page.GetSQL("1", 1, visit(SaveState::Stored))));
        page.SetSaveTag(SaveTag::Saved);
        // Sets the request to finished directly in the file, while the page still holds it as
        // open.
        QVERIFY(inst->exec("tcm", "UPDATE his_decoction_room SET state = 1"));
        QCOMPARE(page.setUsage({"5", "口服", PreM::fqItems()[2], "餐前", "代煎颗粒剂"}), QString());
        // setUsage has accepted the choice, because the page cannot know the new state. The
        // refusal comes when the statements run, and the header keeps the old option.
        QVERIFY(!run(page.GetSQL("1", 1, visit(SaveState::Stored))));
        QCOMPARE(inst->query("tcm", "SELECT helpTisane FROM his_item_lst")->text(0, 0), QString("代煎汤剂"));

        // Paid: the page keeps the choices it was charged with.
        QVERIFY(inst->exec("tcm", "UPDATE his_item SET feeState = 1"));
        // Loads a new page, since the old one holds the refused choice and knows nothing of the
        // payment.
        HerbPrescription paid(dict);
        load(paid);
        const QString before = text(paid.usage());
        QCOMPARE(paid.setUsage({"7", "外用", PreM::fqItems()[1], "睡前", "不代煎"}), QString("已收费，不能删除"));
        QCOMPARE(text(paid.usage()), before);
        QVERIFY(paid.GetSQL("1", 1, visit(SaveState::Stored)).isEmpty());
    }

    // Each row gives the herbs in cell order, the doses, the message ChkDosage must return (empty
    // when the page is in order) and the one cell it must mark red, -1 for none.
    void checks_data()
    {
        QTest::addColumn<QStringList>("herbs"); // id:name:dosage
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("redCell");
        // The message names the two in page order, and the red mark goes to the first of them,
        // cell 0, not to 甘遂 in cell 2.
        QTest::newRow("pair") << QStringList{kGC + ":甘草:6", kHQ + ":黄芪:15", kGS + ":甘遂:1"} << "5"
                              << "【甘草】和【甘遂】选择其一" << 0;
        // A dosage of blanks counts as not filled in, which has its own message, different from
        // that for a dosage that is no usable number.
        QTest::newRow("no dosage") << QStringList{kDG + ":当归:10", kHQ + ":黄芪: "} << "5" << "黄芪剂量没有填写" << -1;
        QTest::newRow("适量") << QStringList{kDG + ":当归:适量"} << "5" << "当归剂量只能为数字" << -1;
        QTest::newRow("zero dosage") << QStringList{kDG + ":当归:0"} << "5" << "当归剂量只能为数字" << -1;
        // Both the dosage and the doses are missing here; the dosage is reported first. The rows
        // below show that a name not picked also comes before the doses.
        QTest::newRow("first without dosage, no days") << QStringList{kDG + ":当归:"} << "0" << "当归剂量没有填写" << -1;
        QTest::newRow("no days") << QStringList{kDG + ":当归:10"} << "0" << "剂数没有选择" << -1;
        QTest::newRow("days not whole") << QStringList{kDG + ":当归:10"} << "2.5" << "剂数没有选择" << -1;
        QTest::newRow("fine") << QStringList{kDG + ":当归:10", kHQ + ":黄芪:15"} << "5" << "" << -1;
        QTest::newRow("empty page") << QStringList{} << "0" << "" << -1;
        // A name typed and never picked (no herb id) is never dropped by the save.
        QTest::newRow("typed, not picked") << QStringList{kDG + ":当归:10", ":黄芪:10"} << "5" << "黄芪没有收录" << 1;
        QTest::newRow("typed, not picked, no days") << QStringList{":黄芪:10", kDG + ":当归:10"} << "0" << "黄芪没有收录" << 0;
        QTest::newRow("typed without dosage") << QStringList{kDG + ":当归:10", ":甘草:"} << "5" << "甘草没有收录" << 1;
        // A cell with neither id nor a name beyond blanks is ignored, even though its dosage is
        // blank too.
        QTest::newRow("blank name") << QStringList{kDG + ":当归:10", ": :"} << "5" << "" << -1;
        // Read as every typed figure is read.
        QTest::newRow("full-width") << QStringList{kDG + QStringLiteral(":当归:１０．５")} << QStringLiteral("５") << "" << -1;
        // "1e1" would be read as 10 by an ordinary number conversion; here only plain digits with
        // a decimal point are accepted.
        QTest::newRow("exponent") << QStringList{kDG + ":当归:1e1"} << "5" << "当归剂量只能为数字" << -1;
        // The sign is the typographic minus, not the hyphen of the keyboard.
        QTest::newRow("negative") << QStringList{kDG + QStringLiteral(":当归:−10")} << "5" << "当归剂量只能为数字" << -1;
        // The largest value a signed 64-bit integer can hold. It is a whole number, yet it is
        // refused as a number of doses.
        QTest::newRow("days of 19 digits") << QStringList{kDG + ":当归:10"} << "9223372036854775807" << "剂数没有选择" << -1;
    }
    void checks()
    {
        QFETCH(QStringList, herbs);
        QFETCH(QString, days);
        QFETCH(QString, message);
        QFETCH(int, redCell);
        HerbPrescription page(dict);
        for (int i = 0; i < herbs.size(); ++i) {
            // Needs three parts in each entry. ":黄芪:10" gives an empty id, which makes the name
            // one that was typed but not picked.
            const QStringList f = herbs[i].split(':');
            fill(page, i, f[0], f[1], f[2]);
            page.cells[i].visible = true;
        }
        page.day = days;
        QCOMPARE(page.ChkDosage(), message);
        // Looks at each filled cell, so a red mark in the wrong place fails the test as much as a
        // missing one.
        for (int i = 0; i < herbs.size(); ++i)
            QCOMPARE(page.cells[i].red, i == redCell);
    }

    // A dosage and a number of doses typed in full-width digits are read, and stored and printed as plain
    // digits, so every later reader of the rows reads the same figures.
    void fullWidthIsStoredPlain()
    {
        // Follows the full-width figures through the check, the printed text and the stored row,
        // where each must appear in plain digits.
        HerbPrescription page(dict);
        fill(page, 0, kDG, "当归", QStringLiteral("１０．５"));
        page.day = QStringLiteral("５");
        page.decoction = "不代煎";
        QCOMPARE(page.ChkDosage(), QString());
        QCOMPARE(page.GetPr(), QString("当归 10.5g"));
        QVERIFY(run(page.GetSQL("1", 1, visit())));
        const auto items = inst->query("tcm", "SELECT itemDosage, itemNum, days FROM his_item");
        QVERIFY(items && items->rowCount() == 1);
        const DbColumns c(*items);
        QCOMPARE(c.text(0, "itemDosage"), QString("10.5"));
        // 5 doses of 10.5 g, so both figures were read correctly before they were multiplied.
        QCOMPARE(c.toDouble(0, "itemNum"), 52.5);
        QCOMPARE(c.toInt(0, "days"), 5);
    }

    // The warning for 当归, whose dosage in the dictionary was set to 10, starts between 99.9 and
    // 100. It is only a warning: the dosage is kept, unlike the refusal on a paid row.
    void dosageWarning()
    {
        HerbPrescription page(dict);
        fill(page, 0, kDG, "当归", "10");
        QCOMPARE(page.dosageEdited(0, "99.9").message, QString());
        QCOMPARE(page.dosageEdited(0, "100").message, QString("注意当归使用剂量"));
        QCOMPARE(page.cells[0].dosage, QString("100"));
    }

    void search()
    {
        HerbPrescription page(dict);
        // Returns true when the list was built anew. 黄芪 and 白术 have no G in their pinyin and stay
        // out. 归脾汤 comes before 甘麦大枣汤 although it was registered after it; its pinyin is the
        // shorter one.
        QVERIFY(page.search.SearchHerb(dict.LstAliases, "g"));
        QStringList texts;
        for (const auto &l : page.search.lines)
            texts << l.text;
        // Herbs first (useTag "0" only in the second pass, later letters in the third), then the separator
        // and the formulas (a one-letter text takes short pinyin only by prefix).
        QCOMPARE(texts, (QStringList{"甘草", "甘遂", "当归", "炙甘草", PreM::kSeparator, "归脾汤", "甘麦大枣汤"}));
        QVERIFY(!page.search.SearchHerb(dict.LstAliases, " g ")); // the same text again: nothing done
        QVERIFY(page.search.SearchHerb(dict.LstAliases, "gc"));
        texts.clear();
        for (const auto &l : page.search.lines)
            texts << l.text;
        // The separator closes the herbs even when no formula follows.
        QCOMPARE(texts, (QStringList{"甘草", "炙甘草", PreM::kSeparator})); // the second by its later letters
        // An empty text differs from the last one, so it counts as a search: it returns true and
        // leaves the list empty.
        QVERIFY(page.search.SearchHerb(dict.LstAliases, ""));
        QVERIFY(page.search.lines.isEmpty());
    }

    // The rows hold the formula name already on the page and the name after 归脾汤 is picked. 自拟方
    // only gains 加味 on the new name, while a real formula is joined with 合, losing its own 加味
    // first.
    void formulaName_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty") << "" << "归脾汤";
        QTest::newRow("自拟方") << "自拟方" << "归脾汤加味";
        QTest::newRow("A加味") << "四君子汤加味" << "四君子汤合归脾汤";
        QTest::newRow("A") << "四君子汤" << "四君子汤合归脾汤";
    }
    void formulaName()
    {
        QFETCH(QString, current);
        QFETCH(QString, result);
        QCOMPARE(HerbPrescription::formulaPickName(current, "归脾汤"), result);
    }

    // Takes one page through three picks: accepted, refused as a duplicate, refused because of a
    // pair. The first one also names the page 自拟方, as no formula was chosen.
    void pickHerb()
    {
        HerbPrescription page(dict);
        page.ord = "1";
        page.nameEdited(0, "dg");
        TAliease a;
        a.id = kDG;
        a.name = "当归";
        a.dosage = "10";
        a.classId = "1";
        const PreM::PickOutcome o = page.pick(a);
        QVERIFY(o.added);
        QCOMPARE(o.dosageCell, 0);
        QCOMPARE(page.preName, QString("自拟方"));
        QCOMPARE(page.cells[0].price, 0.28);
        // The same herb again changes nothing.
        page.current = 1;
        // current was moved to an empty cell first, so the refusal comes from the herb being on
        // the page already, not from the cell being taken.
        QVERIFY(!page.pick(a).added);
        // 甘遂 with 甘草 on the page is refused with the pair message.
        fill(page, 2, kGC, "甘草", "6");
        a.id = kGS;
        a.name = "甘遂";
        QCOMPARE(page.pick(a).message, QString("【甘遂】和【甘草】选择其一"));
    }

    // Adds a formula to a page that already holds one of its herbs. 当归 is not entered twice, so 黄芪
    // takes cell 1, two cells are filled, and the returned cell is 2, the next one.
    void setHerbPre()
    {
        HerbPrescription page(dict);
        fill(page, 0, kDG, "当归", "10");
        // Herbs are separated by a bar, and each is written as id, name, dosage and unit, the form
        // the formula aliases above use. The price is not part of it and comes from the price
        // list.
        const int focus = page.SetHerbPre("5019,当归,10,g|5003,黄芪,15,g", "2");
        QCOMPARE(page.ord, QString("2"));
        QCOMPARE(page.cells[1].id, kHQ);
        QCOMPARE(page.cells[1].price, 0.12);
        QCOMPARE(page.filledCount(), 2);
        QCOMPARE(focus, 2);
    }
};

// Starts the tests on a QCoreApplication, so no display is needed. The class is defined in this
// source file, so its moc output has to be included here as well.
QTEST_GUILESS_MAIN(TestPreMLogic)
#include "tst_premlogic.moc"
