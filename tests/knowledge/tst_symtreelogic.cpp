// The own experience formulas, their adjustments and new symptoms on an installation: the save of the
// formula editor and of the personal plan, the lists and loads, and what the consultation then sees.
#include "common/TestInstall.h"
#include "consultation/AiRun.h"
#include "consultation/AiRunReader.h"
#include "core/DbColumns.h"
#include "core/Dictionary.h"
#include "core/DocNumbers.h"
#include "knowledge/SymDictLogic.h"
#include "knowledge/SymTreeLogic.h"
#include "knowledge/TJPrSelfLogic.h"

#include <QtTest>

using namespace KnowledgeFormats;
using namespace SymTreeLogic;

namespace {
// Adds one entry to the in-memory dictionary, so tests that use it need no aliases rows in a file.
// The key is the separate parameter, not a.name, so moving the entry away in the same call cannot
// disturb it.
void addAlias(TDictionary &d, const QString &id, const QString &type, const QString &name)
{
    TAliease a;
    a.id = id;
    a.types = entryTypeOf(QStringView(type));
    a.name = name;
    a.stdTag = QStringLiteral("1");
    d.LstAliases.add(name, std::move(a));
}

// Type 1 entries are the symptoms and type 5 the herbs. The ids differ in length on purpose of the
// checks below: 12 must come back as 00012, while 20003 is already five digits. 无此症, 无此忌, 无此主症 and
// 人中白 must stay out of this list, since the refusal and notice tests count on their being unknown.
void fillDict(TDictionary &d)
{
    addAlias(d, "77", "1", "头痛");
    addAlias(d, "78", "1", "头晕");
    addAlias(d, "12", "1", "恶寒");
    addAlias(d, "345", "1", "发热");
    addAlias(d, "20003", "1", "口渴");
    addAlias(d, "500", "1", "舌红");
    addAlias(d, "600", "1", "便溏");
    addAlias(d, "5003", "5", "黄芪");
    addAlias(d, "5019", "5", "当归");
}

// A complete input that the editor accepts; the formula tests copy it and change one thing. Its
// rule asks for two of the three symptoms in the first row and one of one in the second, and the
// expected ids, counts and findings further down are worked out from that.
FormulaInput sample()
{
    FormulaInput in;
    in.mainText = "头痛";
    in.syn = "风热证";
    in.tre = "疏风清热";
    in.pre = "自拟头痛方";
    in.content = "经验";
    in.rule = {RuleRow{"2", {"恶寒", "发热", "口渴"}}, RuleRow{"1", {"舌红"}}};
    in.herbs = {HerbRow{"5003", "黄芪", "30", "g"}, HerbRow{"5019", "当归", "10", "g"}};
    in.taboo = {"便溏"};
    in.acu = {AcuRow{"1", "百会"}};
    in.author = "李医生";
    return in;
}

// Reads the first cell as a number. A failed query gives -1, so it cannot pass for the count of 0
// that several tests expect.
int rows(TestInstall &inst, const QString &which, const QString &sql)
{
    const auto r = inst.query(which, sql);
    return r ? r->text(0, 0).toInt() : -1;
}
} // namespace

// Qt Test runs each private slot as a test and feeds a slot from the one of the same name ending
// in _data, so such a pair has to be renamed together. Tests that need files build their own
// TestInstall, so no rows carry over from one test to the next.
class TestSymTreeLogic : public QObject {
    Q_OBJECT
private slots:
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void saveInsertUpdateLoad();
    void severalMainSymptoms();
    void planOmitsTreAndContent();
    void proposedByConsultation();
    void adjustments();
    void adjustRefusals_data();
    void adjustRefusals();
    void addSymptom();
    void caseHelpers();
    void demoOwnFormulas();
};

// The first column picks the change made to sample(), the second is the exact message, the third
// the expected standardBox. Row numbers in messages count from 1, so a fault in rule[1] is
// reported as 第2行.
void TestSymTreeLogic::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("standard");
    QTest::newRow("count over symptoms") << "count" << "第2行的 症状个数 不能大于1" << true;
    QTest::newRow("missing count") << "nocount" << "第1行的 症状个数 未录入" << true;
    QTest::newRow("unknown symptom") << "unknown" << "无此症无收录" << true;
    QTest::newRow("no syndrome") << "syn" << "辩证未填写" << false;
    QTest::newRow("no formula name") << "pre" << "方剂名未填写" << false;
    QTest::newRow("no herbs") << "herbs" << "未录入中药" << false;
    QTest::newRow("unknown herb") << "herb0" << "中药【人中白】未收录或药名有误" << false;
    QTest::newRow("no main symptom") << "main" << "未录入主症" << false;
    QTest::newRow("unknown taboo") << "taboo" << "无此忌无收录" << true;
}

void TestSymTreeLogic::refusalsWriteNothing()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(bool, standard);
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    TDictionary dict;
    fillDict(dict);
    FormulaInput in = sample();
    // Some changes test what counts as empty: a syndrome of two blanks, a herb row that has an id
    // but no name, and a main symptom text holding just a blank and a separator. For "count", the
    // second row names one symptom but asks for 2, hence 不能大于1.
    if (change == "count")
        in.rule[1].count = "2";
    else if (change == "nocount")
        in.rule[0].count.clear();
    else if (change == "unknown")
        in.rule[1].cells << "无此症";
    else if (change == "syn")
        in.syn = "  ";
    else if (change == "pre")
        in.pre.clear();
    else if (change == "herbs")
        in.herbs = {HerbRow{"5003", "", "30", "g"}};
    else if (change == "herb0")
        in.herbs << HerbRow{"0", "人中白", "9", "g"};
    else if (change == "main")
        in.mainText = " ，";
    else if (change == "taboo")
        in.taboo << "无此忌";
    // Planning gets the input and the dictionary but no database, so a refusal comes before any
    // statement is run. The count at the end confirms that the table is still empty.
    const auto plan = PlanSave(in, dict, kEditor);
    QVERIFY(std::holds_alternative<Refusal>(plan));
    QCOMPARE(std::get<Refusal>(plan).text, message);
    QCOMPARE(std::get<Refusal>(plan).standardBox, standard);
    QCOMPARE(rows(inst, "tcm", "SELECT COUNT(*) FROM pre_herb_grp"), 0);
}

void TestSymTreeLogic::saveInsertUpdateLoad()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    TDMServer &dm = inst.dm();
    // The own-formula mark is checked on this row after the save, so the row must exist first. Its
    // name is irrelevant because the mark is looked up by id 77.
    QVERIFY(inst.exec("loc", "INSERT INTO aliases (id, type, name2) VALUES (77, 1, 'x')"));
    TDictionary dict;
    fillDict(dict);
    FormulaInput in = sample();
    auto plan = PlanSave(in, dict, kEditor);
    QVERIFY(std::holds_alternative<SavePlan>(plan));
    // This refers into the variant, so plan must neither be reassigned nor go out of scope while p
    // is in use.
    const SavePlan &p = std::get<SavePlan>(plan);
    // Ids are padded to five digits. A row with several symptoms is bracketed and joined with '-',
    // a row with one stands bare, and commas separate the rows; the counts in idsNum follow the
    // same row order.
    QCOMPARE(p.rule.ids, QStringLiteral("(00012-00345-20003),00500"));
    QCOMPARE(p.rule.idsNum, QStringLiteral("2,1"));
    QCOMPARE(p.rule.remark, QStringLiteral("恶寒，发热，口渴/，舌红"));
    // Here the length equals the required counts, 2 + 1 = 3, and not the four symptoms the rule
    // names.
    QCOMPARE(p.rule.SymLen, 3);
    const SaveResult r = RunSave(dm, p, in);
    QVERIFY(r.ok);
    QVERIFY(!r.id.isEmpty());
    const auto row = inst.query("tcm", "SELECT symId, name, type, ids, idsNum, remark, symLen, herIds, taboo, acuIds, "
                                       "author, tre, content FROM pre_herb_grp");
    QCOMPARE(row->rowCount(), 1);
    const DbColumns rowCols(*row);
    QCOMPARE(rowCols.text(0, "symId"), QStringLiteral("77"));
    QCOMPARE(rowCols.text(0, "name"), QStringLiteral("头痛"));
    QCOMPARE(rowCols.text(0, "type"), QStringLiteral("9"));
    QCOMPARE(rowCols.text(0, "symLen"), QStringLiteral("3"));
    // Herbs are separated by '|' and the fields of a herb by commas: id, name, amount, unit.
    QCOMPARE(rowCols.text(0, "herIds"), QStringLiteral("5003,黄芪,30,g|5019,当归,10,g"));
    // The taboo is stored as a padded id, 600 becoming 00600, the same form in which the
    // consultation passes its findings.
    QCOMPARE(rowCols.text(0, "taboo"), QStringLiteral("00600"));
    QCOMPARE(rowCols.text(0, "acuIds"), QStringLiteral("1,百会"));
    QCOMPARE(rowCols.text(0, "author"), QStringLiteral("李医生"));
    QCOMPARE(rowCols.text(0, "content"), QStringLiteral("经验"));
    // The own-formula mark of the knowledge file.
    QCOMPARE(rows(inst, "loc", "SELECT mdTag FROM aliases WHERE id = 77"), 1);

    // Lists and the load give the formula back.
    const auto mains = ListMainSymptoms(dm);
    QCOMPARE(mains->size(), 1);
    QCOMPARE(mains->first().name, QStringLiteral("头痛"));
    QCOMPARE(ListMainSymptoms(dm, "痛")->size(), 1);
    // The search text is taken literally. Were '%' to act as a SQL wildcard, 头痛 would be listed
    // here as well.
    QCOMPARE(ListMainSymptoms(dm, "%")->size(), 0);
    const auto list = ListFormulas(dm, "77");
    QCOMPARE(list->first().remark, QStringLiteral("恶寒，发热，口渴/，舌红"));
    // The file holds padded ids, but the loaded rule must equal the entered one: symptom names,
    // counts and the order of rows and cells.
    const auto f = LoadFormula(dm, r.id, dict);
    QCOMPARE(f->rule, in.rule);
    QCOMPARE(f->herbs, in.herbs);
    QCOMPARE(f->taboo, in.taboo);
    QCOMPARE(f->acu, in.acu);
    QCOMPARE(TypeCaption(f->type), QStringLiteral("名医方"));

    // An update changes that row only.
    in.SaveFlag = SaveState::Stored;
    // The stored state and the id together turn the next save into an update. The plan has to be
    // built again after the edit, because the earlier one still carries the old syndrome.
    in.id = r.id;
    in.syn = "风寒证";
    const SaveResult u = RunSave(dm, std::get<SavePlan>(PlanSave(in, dict, kEditor)), in);
    QVERIFY(u.ok);
    QCOMPARE(u.id, r.id);
    QCOMPARE(rows(inst, "tcm", "SELECT COUNT(*) FROM pre_herb_grp WHERE syn = '风寒证'"), 1);
    QCOMPARE(rows(inst, "tcm", "SELECT COUNT(*) FROM pre_herb_grp"), 1);
    // An update of a row that is gone fails and stores nothing.
    QVERIFY(DeleteFormula(dm, r.id));
    // Planning still succeeds, since it cannot know that the row is gone; the failure shows up in
    // RunSave. An UPDATE that matches no row is no error in SQL, so this case needs its own check,
    // and the save must not fall back to an insert.
    QVERIFY(!RunSave(dm, std::get<SavePlan>(PlanSave(in, dict, kEditor)), in).ok);
    QCOMPARE(rows(inst, "tcm", "SELECT COUNT(*) FROM pre_herb_grp"), 0);
}

void TestSymTreeLogic::severalMainSymptoms()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    TDictionary dict;
    fillDict(dict);
    FormulaInput in = sample();
    // The text mixes the full-width and the ASCII comma, and both split it. Of the three names one
    // is unknown, which gives a notice instead of a refusal and leaves two rows to store.
    in.mainText = "头痛，无此主症,头晕";
    const SavePlan p = std::get<SavePlan>(PlanSave(in, dict, kEditor));
    QCOMPARE(p.notices, QStringList{"无此主症无收录"});
    const SaveResult r = RunSave(inst.dm(), p, in);
    QVERIFY(r.ok);
    QCOMPARE(rows(inst, "tcm", "SELECT COUNT(*) FROM pre_herb_grp"), 2);
    // The editor keeps the row of the first main symptom.
    QCOMPARE(inst.query("tcm", "SELECT name FROM pre_herb_grp WHERE id = ?", {r.id})->text(0, 0), QStringLiteral("头痛"));
    // Only unknown main symptoms: nothing to store.
    in.mainText = "无此主症";
    // Unlike an empty main symptom, which is refused, unknown names alone still yield a SavePlan,
    // only without statements. RunSave must then report failure, or the editor would take the
    // formula for stored.
    const SavePlan none = std::get<SavePlan>(PlanSave(in, dict, kEditor));
    QVERIFY(none.statements.isEmpty());
    QVERIFY(!RunSave(inst.dm(), none, in).ok);
}

void TestSymTreeLogic::planOmitsTreAndContent()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    TDictionary dict;
    fillDict(dict);
    FormulaInput in = sample();
    in.herbs << HerbRow{"0", "人中白", "9", "g"}; // the plan window keeps unknown herbs
    // std::get throws if the plan is a refusal, so this line also proves that kPlan accepts the
    // herb with id 0 that kEditor refuses.
    const SavePlan p = std::get<SavePlan>(PlanSave(in, dict, kPlan));
    QVERIFY(p.locMarks.isEmpty());
    QVERIFY(RunSave(inst.dm(), p, in).ok);
    const auto row = inst.query("tcm", "SELECT tre, content, herIds FROM pre_herb_grp");
    const DbColumns rowCols(*row);
    // sample() fills both fields, so empty columns show that the plan left them out. QString
    // compares null and empty as equal, so either one passes.
    QCOMPARE(rowCols.text(0, "tre"), QString());
    QCOMPARE(rowCols.text(0, "content"), QString());
    QVERIFY(rowCols.text(0, "herIds").endsWith("0,人中白,9,g"));
}

void TestSymTreeLogic::proposedByConsultation()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    TDictionary dict;
    fillDict(dict);
    FormulaInput in = sample();
    const SaveResult r = RunSave(inst.dm(), std::get<SavePlan>(PlanSave(in, dict, kEditor)), in);
    QVERIFY(r.ok);
    // The lambda holds inst by reference and may be used only while the installation lives.
    const AiRun::PreRowSource own = [&](const QString &id) { return AiRun::ReadOwnPreHerbGrp(inst.dm(), id); };
    // Two of 恶寒/发热/口渴 and 舌红: proposed for 头痛.
    AiRun::PreProposals fits;
    // 00012 and 00345 meet the first row's two of three, 00500 meets the second row's one of one,
    // and the taboo 00600 is absent, so the formula fits.
    AiRun::GetHerbGrp_Self("77", "00077,00012,00345,00500", own, fits);
    QCOMPARE(fits.rows().size(), 1);
    QCOMPARE(fits.rows().first().SynId, r.id);
    QVERIFY(fits.rows().first().Pre.startsWith("自拟头痛方"));
    QCOMPARE(fits.rows().first().PrSelf, 1);
    // One of the three only, or the taboo symptom: not proposed.
    AiRun::PreProposals few, taboo;
    // With 00012 alone the first row has one of the two it needs. The next call repeats the
    // fitting findings and adds 00600, so the taboo alone is what rules the formula out.
    AiRun::GetHerbGrp_Self("77", "00077,00012,00500", own, few);
    QVERIFY(few.rows().isEmpty());
    AiRun::GetHerbGrp_Self("77", "00077,00012,00345,00500,00600", own, taboo);
    QVERIFY(taboo.rows().isEmpty());
}

void TestSymTreeLogic::adjustments()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    TDMServer &dm = inst.dm();
    TDictionary dict;
    fillDict(dict);
    TJPrSelfLogic::AdjustInput a;
    a.synId = "7";
    a.name = "口渴甚";
    a.cond = {RuleRow{"1", {"口渴", "发热"}}, RuleRow{"1", {"舌红"}}};
    // The unit is left empty here, and the stored text below is expected to end in g.
    a.add = {HerbRow{"5019", "当归", "10", ""}};
    a.del = {HerbRow{"5003", "黄芪", "", ""}};
    const auto plan = TJPrSelfLogic::PlanSave(a, dict);
    QVERIFY(std::holds_alternative<TJPrSelfLogic::AdjustPlan>(plan));
    QVERIFY(TJPrSelfLogic::RunSave(dm, std::get<TJPrSelfLogic::AdjustPlan>(plan)));
    const auto row = inst.query("tcm", "SELECT Type, synId, symid, idsNum, symName, herIds, delHerb, preId FROM pre_adjust");
    const DbColumns rowCols(*row);
    QCOMPARE(rowCols.text(0, "Type"), QStringLiteral("0"));
    // Unlike the ids of a formula, these are not padded: '|' joins the symptoms within a row and
    // ',' separates the rows. A herb to take out is stored with just its id and name.
    QCOMPARE(rowCols.text(0, "symid"), QStringLiteral("20003|345,500"));
    QCOMPARE(rowCols.text(0, "idsNum"), QStringLiteral("1,1"));
    QCOMPARE(rowCols.text(0, "herIds"), QStringLiteral("5019,当归,10,g"));
    QCOMPARE(rowCols.text(0, "delHerb"), QStringLiteral("5003,黄芪"));
    // The formula window's reader of the condition: it applies when the findings meet every row.
    QCOMPARE(dict.GetPrAdjustSym("00077,00345,00500", rowCols.text(0, "symid"), "口渴甚"), QStringLiteral("发热，舌红"));
    QCOMPARE(dict.GetPrAdjustSym("00077,00345", rowCols.text(0, "symid"), "口渴甚"), QString());

    const auto list = TJPrSelfLogic::ListAdjusts(dm, "7");
    QCOMPARE(list->size(), 1);
    const auto loaded = TJPrSelfLogic::LoadAdjust(dm, list->first().id, dict);
    QCOMPARE(loaded->cond, a.cond);
    QCOMPARE(loaded->del.first().name, QStringLiteral("黄芪"));
    // Saving the loaded one updates it.
    a.adjustId = loaded->id;
    a.name = "渴甚";
    QVERIFY(TJPrSelfLogic::RunSave(dm, std::get<TJPrSelfLogic::AdjustPlan>(TJPrSelfLogic::PlanSave(a, dict))));
    QCOMPARE(rows(inst, "tcm", "SELECT COUNT(*) FROM pre_adjust"), 1);
    QCOMPARE(TJPrSelfLogic::ListAdjusts(dm, "7")->first().name, QStringLiteral("渴甚"));
    QVERIFY(TJPrSelfLogic::DeleteAdjust(dm, loaded->id));
    // The second delete finds no row and must say so by returning false.
    QVERIFY(!TJPrSelfLogic::DeleteAdjust(dm, loaded->id));
    // The base formula search of the shared list.
    QVERIFY(inst.exec("remote_tcm", "INSERT INTO pre (preid, name) VALUES (3001, '天麻钩藤饮'), (3002, '100%方')"));
    QCOMPARE(TJPrSelfLogic::SearchBaseFormulas(dm, "钩藤")->first().preid, QStringLiteral("3001"));
    // Again '%' is literal: it finds 100%方 alone, where a wildcard would return both formulas.
    QCOMPARE(TJPrSelfLogic::SearchBaseFormulas(dm, "%")->size(), 1);
}

// An empty message stands for the NothingToStore result instead of a refusal. The others are
// compared whole, including leading blanks. In "count1.5" and "count两" the part after "count" is
// the value to enter.
void TestSymTreeLogic::adjustRefusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown symptom") << "unknown" << "无此症无收录";
    QTest::newRow("missing count") << "nocount" << "  1 行的 症状个数 未录入";
    QTest::newRow("count over symptoms") << "count" << "第1行的 症状个数 不能大于2";
    QTest::newRow("unknown herb to add") << "add0" << "第2行的中药未收录";
    QTest::newRow("unknown herb to take out") << "del0" << "第1行的中药未收录";
    QTest::newRow("only herbs to take out") << "onlydel" << TJPrSelfLogic::kMsgOnlyDel;
    QTest::newRow("count not whole") << "count1.5" << "第1行的 症状个数 必须是大于0的整数";
    QTest::newRow("count in words") << "count两" << "第1行的 症状个数 必须是大于0的整数";
    QTest::newRow("nothing at all") << "empty" << "";
}

void TestSymTreeLogic::adjustRefusals()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    TDictionary dict;
    fillDict(dict);
    TJPrSelfLogic::AdjustInput a;
    a.cond = {RuleRow{"1", {"口渴", "发热"}}};
    a.add = {HerbRow{"5019", "当归", "10", "g"}};
    // The exact "count" has to be tested before the startsWith branch, which would otherwise take
    // it and enter an empty count. mid(5) cuts off the word, so "count1.5" enters 1.5. The unknown
    // herb to add follows 当归 and is reported as row 2, while the one to take out is the first of
    // its list and is row 1.
    if (change == "unknown")
        a.cond[0].cells << "无此症";
    else if (change == "nocount")
        a.cond[0].count.clear();
    else if (change == "count")
        a.cond[0].count = "3";
    else if (change == "add0")
        a.add << HerbRow{"0", "人中白", "9", "g"};
    else if (change == "del0")
        a.del << HerbRow{"0", "人中白", "", ""};
    else if (change == "onlydel")
        a.add.clear(), a.del << HerbRow{"5003", "黄芪", "", ""};
    else if (change.startsWith("count"))
        a.cond[0].count = change.mid(5);
    else if (change == "empty")
        a.add.clear();
    const auto plan = TJPrSelfLogic::PlanSave(a, dict);
    // For "empty" the condition is still filled in, so a condition without herbs counts as nothing
    // to store and not as an error.
    if (message.isEmpty())
        QVERIFY(std::holds_alternative<TJPrSelfLogic::NothingToStore>(plan));
    else
        QCOMPARE(std::get<TJPrSelfLogic::Refusal>(plan).text, message);
}

void TestSymTreeLogic::addSymptom()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    TDMServer &dm = inst.dm();
    const FieldCipher &c = dm.cipher();
    // Alias names are enciphered in the files, so the rows are written through the installation's
    // cipher. One symptom and one herb go into the knowledge file, another herb into the clinic
    // file.
    QVERIFY(inst.exec("loc", "INSERT INTO aliases (id, type, name2) VALUES (12, 1, ?), (5003, 5, ?)",
                      {c.EnCrypt("恶寒"), c.EnCrypt("黄芪")}));
    QVERIFY(inst.exec("tcm", "INSERT INTO aliases (id, type, name2) VALUES (5019, 5, ?)", {c.EnCrypt("当归")}));
    // The test never fills the dictionary itself, so 恶寒 can be recognised as a duplicate further
    // down only through the row in the knowledge file.
    TDictionary dict;
    using namespace SymDictLogic;
    const AddResult first = AddSymptom(dm, dict, " 眼睑跳动 ");
    QVERIFY(first.ok);
    // The first new id is 20001 although the highest one present is 5019, so numbering does not
    // simply go on from the existing rows. The blanks around the name are dropped, as the lookups
    // by name and the stored length of 4 show.
    QCOMPARE(first.id, QStringLiteral("20001"));
    QCOMPARE(first.message, QStringLiteral("保存成功"));
    QCOMPARE(dict.GetSymIdByName("眼睑跳动"), QStringLiteral("20001"));
    QCOMPARE(dict.GetSymNameById("20001"), QStringLiteral("眼睑跳动"));
    QCOMPARE(AddSymptom(dm, dict, "黄芪").id, QStringLiteral("20002")); // a herb's name is no symptom
    QCOMPARE(AddSymptom(dm, dict, "恶寒").message, kDuplicate);
    QCOMPARE(AddSymptom(dm, dict, "眼睑跳动").message, kDuplicate);
    QCOMPARE(AddSymptom(dm, dict, "  ").message, kNoName);
    // The two are 眼睑跳动 and 黄芪. 恶寒 is in the other file, 当归 has type 5, and the refused calls must
    // have added nothing.
    QCOMPARE(rows(inst, "tcm", "SELECT COUNT(*) FROM aliases WHERE type = 1"), 2);
    const auto row = inst.query("tcm", "SELECT pinyin, strLen, stdTag, PrimaryTag, gender FROM aliases WHERE id = 20001");
    const DbColumns rowCols(*row);
    QCOMPARE(rowCols.text(0, "pinyin"), QStringLiteral("YJTD"));
    QCOMPARE(rowCols.text(0, "strLen"), QStringLiteral("4"));
    QCOMPARE(rowCols.text(0, "stdTag"), QStringLiteral("1"));
}

// CheckCase names the first thing missing, in the order symptom, prescription, main symptom, so
// the input is completed step by step to reach each message.
void TestSymTreeLogic::caseHelpers()
{
    CaseInput in;
    QCOMPARE(CheckCase(in), QStringLiteral("未录入症状"));
    in.hasSymptom = true;
    // A herb without an id does not count as a prescription, and CaseHerbs drops it too, leaving
    // one of the two rows.
    in.herbs = {HerbRow{"", "黄芪", "30", "g"}};
    QCOMPARE(CheckCase(in), QStringLiteral("未录入处方"));
    in.herbs << HerbRow{"5019", "当归", "10", "g"};
    QCOMPARE(CheckCase(in), QStringLiteral("选择一个【症状】或【病名】作为主症"));
    in.hasPrimary = true;
    QCOMPARE(CheckCase(in), QString());
    QCOMPARE(CaseHerbs(in.herbs).size(), 1);
    QCOMPARE(CaseMainName("头痛，偏头痛"), QStringLiteral("头痛"));
    // Each entry is trimmed and cut at the first inner blank or separator, so " 头风 病，" gives 头风;
    // the results are then joined with the full-width comma.
    QCOMPARE(CaseSyndrome({" 头风 病，", "眩晕，"}), QStringLiteral("头风，眩晕"));
}

// The demo's own formulas are proposed for the demo's cases, and their adjustments apply to them.
void TestSymTreeLogic::demoOwnFormulas()
{
    TestInstall::Options o;
    o.demo = true;
    TestInstall inst(o);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    TDictionary dict;
    // Here the dictionary is loaded and not filled by hand, because the demo's findings have to
    // resolve to the ids that its formulas use.
    QVERIFY(dict.GetAliases());
    // The findings include the primary symptom itself. The formula is compared as a prefix of the
    // proposed text, and the adjustment has to be among those that apply.
    struct Case {
        QString primary;
        QStringList findings;
        QString formula;
        QString adjustment;
    };
    const QList<Case> cases{
        {"头晕", {"头晕", "头胀痛", "急躁易怒", "面红目赤", "口苦", "舌红", "苔薄黄", "脉弦数"}, "自拟平肝定眩汤", "肝火偏旺"},
        {"胃痛", {"胃痛", "喜温喜按", "泛吐清水", "手足不温", "便溏", "舌淡", "苔白", "脉沉迟"}, "自拟温中止痛汤", "便溏"},
        {"失眠", {"失眠", "多梦", "健忘", "心悸", "神疲", "面色萎黄", "纳差", "舌淡", "脉细弱"}, "自拟养心安神汤", "纳差便溏"},
        {"头痛", {"头痛", "头胀痛", "失眠", "口苦", "舌红", "苔黄", "脉弦"}, "自拟平肝止痛汤", "肝火偏旺"},
    };
    const AiRun::PreRowSource own = [&](const QString &id) { return AiRun::ReadOwnPreHerbGrp(inst.dm(), id); };
    for (const Case &c : cases) {
        QStringList codes;
        for (const QString &f : c.findings)
            codes << FmtId(dict.GetSymIdByName(f));
        const QString symIds = codes.join(u',');
        AiRun::PreProposals p;
        AiRun::GetHerbGrp_Self(dict.GetSymIdByName(c.primary), symIds, own, p);
        QCOMPARE(p.rows().size(), 1);
        QVERIFY2(p.rows().first().Pre.startsWith(c.formula), qPrintable(p.rows().first().Pre));
        // The proposal's SynId is the id of the own formula, and adjustments refer to it through
        // synId.
        const auto adj = inst.query("tcm", "SELECT symName, symid FROM pre_adjust WHERE Type = 0 AND synId = ?",
                                    {p.rows().first().SynId});
        const DbColumns adjCols(*adj);
        QStringList applying;
        // An adjustment applies when GetPrAdjustSym returns text. Several may apply to one case,
        // so the check asks whether the expected one is among them, and a failure prints those
        // found.
        for (int i = 0; i < adj->rowCount(); ++i)
            if (!dict.GetPrAdjustSym(symIds, adjCols.text(i, "symid"), adjCols.text(i, "symName")).isEmpty())
                applying << adjCols.text(i, "symName");
        QVERIFY2(applying.contains(c.adjustment), qPrintable(applying.join(u' ')));
    }
    // The editor lists the demo's main symptoms and loads their rules by name.
    const auto mains = ListMainSymptoms(inst.dm());
    QCOMPARE(mains->size(), 5); // 头晕, 胃痛, 失眠, 头痛, 咳嗽
    const auto f = LoadFormula(inst.dm(), "3", dict);
    QCOMPARE(f->rule.size(), 2);
    QCOMPARE(f->rule.first().cells, (QStringList{"多梦", "健忘", "心悸"}));
}

// Creates a QCoreApplication only, so the tests run without a display. The .moc include after it
// is needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSymTreeLogic)
#include "tst_symtreelogic.moc"
