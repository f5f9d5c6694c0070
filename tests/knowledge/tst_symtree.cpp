// The knowledge editors as a user drives them: the experience formula editor (lists, save with its
// refusals, load, pastes, row editing, new symptoms, the main-symptom pick list), the lookup popup,
// the adjustment editor and the personal plan window; and "经验收集" of the main window.
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "consultation/ConsultationHooks.h"
#include "core/DbColumns.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "core/Panel.h"
#include "knowledge/EditorGrid.h"
#include "knowledge/Pages.h"
#include "knowledge/Search.h"
#include "knowledge/SymMM.h"
#include "knowledge/SymTree.h"
#include "knowledge/TJPrSelf.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

// Lets QtTest carry a whole case as a column of sharedCaseRefused_data() and fetch it again with
// QFETCH. It has to stand at global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(ConsultationHooks::CaseShare)

using testsupport::click;
using EditorGrid::setText;
using EditorGrid::text;

namespace {
// Adds one entry under its name. In these tests type "1" is a symptom, "4" an acupoint and "5" a
// herb; dosage is the default the lookup popup offers, and stays empty for entries without one.
void addAlias(TDictionary &d, const QString &id, const QString &type, const QString &name, const QString &pinyin,
              const QString &dosage = QString())
{
    TAliease a;
    a.id = id;
    a.types = entryTypeOf(QStringView(type));
    a.name = name;
    a.pinyin = pinyin;
    a.dosage = dosage;
    a.stdTag = QStringLiteral("1");
    d.LstAliases.add(name, std::move(a));
}

// The tests count on these entries: two symptoms start with T and one with F, B fits both the
// symptom "便溏" and the acupoint "百会", "当归" has no default dosage, and the symptom ids differ in
// length so that padding shows in the stored rule.
void fillDict(TDictionary &d)
{
    addAlias(d, "77", "1", "头痛", "TT");
    addAlias(d, "78", "1", "头晕", "TY");
    addAlias(d, "12", "1", "恶寒", "EH");
    addAlias(d, "345", "1", "发热", "FR");
    addAlias(d, "20003", "1", "口渴", "KK");
    addAlias(d, "500", "1", "舌红", "SH");
    addAlias(d, "600", "1", "便溏", "BT");
    addAlias(d, "5003", "5", "黄芪", "HQ", "15");
    addAlias(d, "5019", "5", "当归", "DG");
    addAlias(d, "5020", "5", "川芎", "CX", "6");
    addAlias(d, "301", "4", "百会", "BH");
}

// The editor holding a complete formula for 头痛.
void fillEditor(TSymTreeFrm &f)
{
    f.edtName->setText("头痛");
    f.edtSyn->setText("风热证");
    f.edtTre->setText("疏风清热");
    f.edtPre->setText("自拟头痛方");
    f.mmo->setPlainText("经验");
    // Column 0 of a rule row is the number of symptoms required from that row, and the names
    // follow from column 1. Here two of three are asked for in row 1 and one of one in row 2; a
    // count above the number of names is refused on saving.
    setText(f.sgSyms, 1, 0, "2");
    setText(f.sgSyms, 1, 1, "恶寒");
    setText(f.sgSyms, 1, 2, "发热");
    setText(f.sgSyms, 1, 3, "口渴");
    setText(f.sgSyms, 2, 0, "1");
    setText(f.sgSyms, 2, 1, "舌红");
    // The columns of a herb row are id, name, dosage and unit.
    setText(f.sgHerb, 1, 0, "5003");
    setText(f.sgHerb, 1, 1, "黄芪");
    setText(f.sgHerb, 1, 2, "30");
    setText(f.sgHerb, 1, 3, "g");
    // The taboo grid has no count column, so the symptom name goes into column 0.
    setText(f.sgTaboo, 1, 0, "便溏");
}

// Typing Chinese text into a focused edit, as an input method delivers it.
void typeText(QWidget *w, const QString &t)
{
    // The text travels in the event itself, since Chinese characters have no key code of their
    // own. sendEvent delivers before it returns, so an event on the stack is enough.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, t);
    QApplication::sendEvent(w, &press);
}
} // namespace

// Every test gets a fresh installation and a freshly filled dictionary. The editors receive a
// pointer to the dictionary and work on it live, so entries a test adds show up in windows already
// open. Most tests call the click handlers or press the buttons, then check three places: the
// recorded messages, the grids, and the rows in the database.
class TestSymTree : public QObject, public InstallFixture {
    Q_OBJECT

    TDictionary dict;

private slots:
    void init()
    {
        inst = std::make_unique<TestInstall>();
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        // The dictionary belongs to the test object and survives from one test to the next.
        // Formulas and symptoms added by an earlier test would change the number of hits in the
        // lookups.
        dict.LstAliases.clear();
        dict.reindex();
        fillDict(dict);
    }
    void cleanup() { inst.reset(); }
    void sharedCase();
    void sharedCaseRefused_data();
    void sharedCaseRefused();

    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void saveListsAndLoads();
    void saveAsAndDelete();
    void herbPasteAndRows();
    void gridMenuAtRandom();
    void lookupWritesByGrid();
    void addSymptomPanel();
    void mainSymptomPickList();
    void adjustmentEditor();
    void personalPlan();
    void openedFromMainWindow();
    void grabDemo();
};

void TestSymTree::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    // Rows are counted below the title row: row 2 holds just "舌红", so asking for 2 exceeds its
    // single symptom and the message names row 2 and the limit 1.
    QTest::newRow("count over symptoms") << "count" << "第2行的 症状个数 不能大于1";
    QTest::newRow("missing count") << "nocount" << "第1行的 症状个数 未录入";
    QTest::newRow("unknown symptom") << "unknown" << "胡说无收录";
    QTest::newRow("no syndrome") << "syn" << "辩证未填写";
    QTest::newRow("no formula name") << "pre" << "方剂名未填写";
    QTest::newRow("no herbs") << "herbs" << "未录入中药";
    QTest::newRow("unknown pasted herb") << "herb0" << "中药【人中白】未收录或药名有误";
}

// Each data row spoils one thing in an otherwise complete formula, so the message can be traced to
// that change.
void TestSymTree::refusalsWriteNothing()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    TSymTreeFrm f(&dict);
    f.show();
    fillEditor(f);
    if (change == "count")
        setText(f.sgSyms, 2, 0, "2");
    else if (change == "nocount")
        setText(f.sgSyms, 1, 0, "");
    else if (change == "unknown")
        setText(f.sgSyms, 2, 2, "胡说");
    else if (change == "syn")
        f.edtSyn->setText(" ");
    else if (change == "pre")
        f.edtPre->clear();
    else if (change == "herbs")
        EditorGrid::clearRows(f.sgHerb);
    else if (change == "herb0") {
        // Id 0 stands for a herb the dictionary does not know. The valid herb in row 1 stays,
        // which shows that one unknown herb is enough to stop the whole save.
        setText(f.sgHerb, 2, 0, "0");
        setText(f.sgHerb, 2, 1, "人中白");
    }
    click(f.btn25);
    // Exactly one message is expected. Together with the empty table and the unchanged SaveFlag it
    // shows that the refusal comes before anything is written.
    QCOMPARE(rec().messages(), QStringList{message});
    QCOMPARE(count("SELECT COUNT(*) FROM pre_herb_grp"), 0);
    QCOMPARE(f.SaveFlag, SaveState::New);
}

void TestSymTree::saveListsAndLoads()
{
    TSymTreeFrm f(&dict);
    // Set before saving, because the name is stored as the author of the row.
    f.UserName = "李医生";
    f.show();
    fillEditor(f);
    click(f.btn25);
    QCOMPARE(rec().messages(), QStringList{"保存成功"});
    QCOMPARE(f.SaveFlag, SaveState::Stored);
    QVERIFY(!f.edtID->text().isEmpty());
    const auto row = inst->query("tcm", "SELECT ids, idsNum, remark, symLen, author FROM pre_herb_grp");
    const DbColumns rowCols(*row);
    // Ids are padded to five digits. The symptoms of a row are joined with "-" and bracketed when
    // there are several, and rows are joined with commas: 12, 345 and 20003 in row 1 and 500 in
    // row 2 give "(00012-00345-20003),00500". The counts go separately into idsNum as "2,1".
    QCOMPARE(rowCols.text(0, "ids"), QStringLiteral("(00012-00345-20003),00500"));
    QCOMPARE(rowCols.text(0, "idsNum"), QStringLiteral("2,1"));
    // The readable form keeps the same grouping: "，" between the symptoms of a row, "/，" between
    // rows.
    QCOMPARE(rowCols.text(0, "remark"), QStringLiteral("恶寒，发热，口渴/，舌红"));
    QCOMPARE(rowCols.text(0, "symLen"), QStringLiteral("3"));
    QCOMPARE(rowCols.text(0, "author"), QStringLiteral("李医生"));
    // The lists were refreshed and the new formula is selected.
    QCOMPARE(text(f.sgSym, 1, 1), QStringLiteral("头痛"));
    QCOMPARE(text(f.sgName, 1, 3), QStringLiteral("风热证"));
    QCOMPARE(f.lblTitle->text(), QStringLiteral("主症【头痛】辩证方"));

    // "清除" empties the editor; choosing the formula again brings everything back.
    click(f.btnClear);
    QCOMPARE(text(f.sgSyms, 1, 1), QString());
    QCOMPARE(f.SaveFlag, SaveState::New);
    f.btnAllClick();
    // sgSymClick works on the current cell, so the row has to be made current before the handler
    // is called.
    f.sgSym->setCurrentCell(1, 1);
    f.sgSymClick();
    QCOMPARE(f.edtName->text(), QStringLiteral("头痛"));
    QCOMPARE(text(f.sgSyms, 1, 3), QStringLiteral("口渴"));
    QCOMPARE(text(f.sgSyms, 2, 0), QStringLiteral("1"));
    QCOMPARE(text(f.sgHerb, 1, 1), QStringLiteral("黄芪"));
    QCOMPARE(text(f.sgTaboo, 1, 0), QStringLiteral("便溏"));
    QCOMPARE(f.mmo->toPlainText(), QStringLiteral("经验"));
    QCOMPARE(f.SaveFlag, SaveState::Stored);

    // A second save updates the row.
    f.edtSyn->setText("风寒证");
    rec().clear();
    click(f.btn25);
    QCOMPARE(rec().messages(), QStringList{"保存成功"});
    // Loading brought the id back with the texts, so this save changes the existing row. A count
    // of 2 would mean it had been inserted again.
    QCOMPARE(count("SELECT COUNT(*) FROM pre_herb_grp"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM pre_herb_grp WHERE syn = '风寒证'"), 1);

    // The search box lists by name.
    f.SearchBox1->setText("晕");
    // The search goes over stored formulas, not the dictionary: "头晕" is a known symptom, but no
    // formula is stored for it, so the list stays empty.
    QCOMPARE(text(f.sgSym, 1, 1), QString());
    f.SearchBox1->setText("痛");
    QCOMPARE(text(f.sgSym, 1, 1), QStringLiteral("头痛"));
}

void TestSymTree::saveAsAndDelete()
{
    TSymTreeFrm f(&dict);
    f.show();
    fillEditor(f);
    click(f.btn25);
    rec().clear();
    // Turns the stored formula into the draft of a new one. The main symptom is emptied and asked
    // for, the rest stays, and the next save adds a second row while the one for "头痛" remains.
    click(f.btn29);
    QCOMPARE(rec().messages(), QStringList{"录入主症后再保存"});
    QCOMPARE(f.edtName->text(), QString());
    f.edtName->setText("头晕");
    rec().clear();
    click(f.btn25);
    QCOMPARE(rec().messages(), QStringList{"保存成功"});
    QCOMPARE(count("SELECT COUNT(*) FROM pre_herb_grp"), 2);
    QCOMPARE(count("SELECT COUNT(*) FROM pre_herb_grp WHERE name = '头痛'"), 1);
    // Deleting the chosen formula removes its row only.
    QCOMPARE(text(f.sgName, 1, 1), QStringLiteral("头晕"));
    f.sgName->setCurrentCell(1, 1);
    f.N17Click();
    QCOMPARE(count("SELECT COUNT(*) FROM pre_herb_grp"), 1);
    // The table still holds the formula for "头痛", so an empty list here means that it does not
    // show every stored formula.
    QCOMPARE(text(f.sgName, 1, 0), QString());
    // "方剂加减" needs a main symptom and a stored formula.
    rec().clear();
    // The main symptom is checked before the stored id. With the name filled in again and the id
    // emptied, the second message appears.
    f.edtName->clear();
    click(f.Button4);
    QCOMPARE(rec().lastMessage(), QStringLiteral("未录入主症"));
    f.edtName->setText("头痛");
    f.edtID->clear();
    click(f.Button4);
    QCOMPARE(rec().lastMessage(), QStringLiteral("未保存当前方案"));
}

void TestSymTree::herbPasteAndRows()
{
    TSymTreeFrm f(&dict);
    f.show();
    QApplication::clipboard()->setText("黄芪30克，当归10克");
    // The pasted text is split into name, dosage and unit. The id comes from the dictionary by
    // name, and "克" is written as "g".
    f.core->N13Click(f.sgHerb);
    QCOMPARE(text(f.sgHerb, 1, 0), QStringLiteral("5003"));
    QCOMPARE(text(f.sgHerb, 2, 1), QStringLiteral("当归"));
    QCOMPARE(text(f.sgHerb, 2, 2), QStringLiteral("10"));
    QCOMPARE(text(f.sgHerb, 2, 3), QStringLiteral("g"));
    QCOMPARE(f.lblNum->text(), QStringLiteral("2味"));
    f.edtPre1->setText("旧名");
    QApplication::clipboard()->setText("黄芪1.5g当归10g");
    // No separator stands between these herbs, so the split has to follow the dosages:
    // "黄芪1.5g当归10g" gives two herbs and keeps the decimal 1.5. The paste also empties the formula
    // name beside this grid, so "旧名" does not stay with other herbs.
    f.core->N13Click(f.sgherb1);
    QCOMPARE(text(f.sgherb1, 1, 2), QStringLiteral("1.5"));
    QCOMPARE(f.lblNum1->text(), QStringLiteral("2味"));
    QCOMPARE(f.edtPre1->text(), QString());
    // Symptom paste into the rule grid.
    QApplication::clipboard()->setText("恶寒，发热、舌红");
    // The paste starts at the current cell. "恶寒" and "发热" land side by side in row 1, while "舌红"
    // opens row 2 with the count 1.
    f.sgSyms->setCurrentCell(1, 1);
    f.core->N4Click(f.sgSyms);
    QCOMPARE(text(f.sgSyms, 1, 1), QStringLiteral("恶寒"));
    QCOMPARE(text(f.sgSyms, 1, 2), QStringLiteral("发热"));
    QCOMPARE(text(f.sgSyms, 2, 0), QStringLiteral("1"));
    QCOMPARE(text(f.sgSyms, 2, 1), QStringLiteral("舌红"));
    // Row editing.
    setText(f.sgSyms, 1, 0, "1");
    // The following steps are traced by "舌红": it moves up from row 2 to row 1, a blank row put in
    // at row 1 pushes it back to row 2, and there it is removed.
    f.sgSyms->setCurrentCell(2, 1);
    f.core->N6Click();
    QCOMPARE(text(f.sgSyms, 1, 1), QStringLiteral("舌红"));
    f.sgSyms->setCurrentCell(1, 1);
    f.core->N45Click(f.sgSyms);
    QCOMPARE(text(f.sgSyms, 1, 1), QString());
    QCOMPARE(text(f.sgSyms, 2, 1), QStringLiteral("舌红"));
    f.sgSyms->setCurrentCell(2, 1);
    f.core->N29Click(f.sgSyms);
    QCOMPARE(text(f.sgSyms, 2, 1), QString());
    f.core->N27Click(f.sgSyms);
    QCOMPARE(text(f.sgSyms, 3, 1), QString());
}

// The grid menu of the editor in random order on its rule, taboo and acupuncture grids, with counts
// alone in the last row among them: the grids keep their shape and the title rows their text.
void TestSymTree::gridMenuAtRandom()
{
    TSymTreeFrm f(&dict);
    f.show();
    // A fixed seed gives the same sequence of steps in each run, so a failure can be repeated.
    QRandomGenerator rng(1217);
    const QList<QTableWidget *> grids{f.sgSyms, f.sgTaboo, f.sgAcu};
    QList<QStringList> titles;
    for (QTableWidget *g : grids) {
        QStringList t;
        // The titles are taken before the first step and serve as the reference for all later
        // comparisons.
        for (int c = 0; c < g->columnCount(); ++c)
            t << text(g, 0, c);
        titles << t;
    }
    const QStringList texts{"1", "2", "恶寒", "发热", "舌红", "百会"};
    for (int step = 0; step < 600; ++step) {
        const int k = int(rng.bounded(grids.size()));
        QTableWidget *g = grids.at(k);
        const int rows = g->rowCount(), cols = g->columnCount();
        // About one step in three puts "1" or "2" into column 0 of the last row. The other steps
        // write any text into any cell below the titles: 1 + bounded(rows - 1) runs from 1 to rows
        // - 1, so the test itself does not touch row 0.
        if (rng.bounded(3) == 0)
            setText(g, rows - 1, 0, texts.at(int(rng.bounded(2)))); // a count alone in the last row
        else
            setText(g, 1 + int(rng.bounded(rows - 1)), int(rng.bounded(cols)), texts.at(int(rng.bounded(texts.size()))));
        // Row 0 is among the choices, so the menu entries also run with the cursor on the title
        // row.
        g->setCurrentCell(int(rng.bounded(rows)), int(rng.bounded(cols)));
        switch (rng.bounded(6)) {
        case 0: f.core->N45Click(g); break;
        case 1: f.core->N6Click(); break;
        case 2: f.core->N7Click(); break;
        case 3: f.core->N29Click(g); break;
        case 4:
            // The entry that empties the grid runs in about one step of thirty (1/6 times 1/5).
            // Run more often, it would leave the other entries little content to move.
            if (rng.bounded(5) == 0)
                f.core->N27Click(g);
            break;
        default: f.core->N45Click(g); break;
        }
        // All three grids are compared, not just the chosen one, because two of the menu entries
        // are called without a grid and must not disturb another one.
        for (int j = 0; j < grids.size(); ++j) {
            for (int c = 0; c < grids.at(j)->columnCount(); ++c)
                QCOMPARE(text(grids.at(j), 0, c), titles.at(j).at(c));
        }
        QCOMPARE(g->rowCount(), rows);
        QCOMPARE(g->columnCount(), cols);
    }
}

void TestSymTree::lookupWritesByGrid()
{
    TSymTreeFrm f(&dict);
    f.show();
    // The popup is opened by a real key press, so the window must be on screen and the grid must
    // have the focus first.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // A letter typed in the rule grid opens the popup with the letter in upper case.
    f.sgSyms->setFocus();
    f.sgSyms->setCurrentCell(1, 1);
    QTest::keyClick(f.sgSyms, Qt::Key_F, Qt::NoModifier);
    // The popup is a child of the editor and is found by its type. The same object serves the
    // other grids further down.
    TSearchFrm *s = f.findChild<TSearchFrm *>();
    QVERIFY(s);
    QVERIFY(s->isVisible());
    QCOMPARE(s->edtName->text(), QStringLiteral("F"));
    QCOMPARE(s->lstSym->count(), 1);
    QCOMPARE(s->lstSym->item(0)->text(), QStringLiteral("发热"));
    s->lstSym->setCurrentRow(0);
    s->pick();
    // Picking fills the current cell, raises the count of the row to 1 and moves one column to the
    // right. The search text is emptied but the popup stays open, ready for the next symptom of
    // the same row.
    QCOMPARE(text(f.sgSyms, 1, 1), QStringLiteral("发热"));
    QCOMPARE(text(f.sgSyms, 1, 0), QStringLiteral("1"));
    QCOMPARE(f.sgSyms->currentColumn(), 2);
    QCOMPARE(s->edtName->text(), QString());
    QVERIFY(s->isVisible());

    // In the herb grid: herbs by initials, the default dosage, "g"; formulas too.
    TAliease formula;
    formula.id = "9001";
    formula.types = EntryType::Formula;
    formula.name = "黄芪当归汤";
    formula.pinyin = "HQDGT";
    // Added while the editor is open: the popup has to find it through the shared dictionary. With
    // "黄芪" (HQ) and this formula (HQDGT) the letter h gives two lines, the formula second.
    dict.LstAliases.add(formula.name, formula);
    f.sgHerb->setFocus();
    f.sgHerb->setCurrentCell(1, 1);
    QTest::keyClick(f.sgHerb, Qt::Key_H, Qt::NoModifier);
    // Unlike in the rule grid, the letter is kept in lower case here.
    QCOMPARE(s->edtName->text(), QStringLiteral("h"));
    QCOMPARE(s->kind(), SearchLogic::Grid::Herbs); // the editor names the grid's kind, not its name or a property
    QCOMPARE(s->lines().size(), 2);
    QVERIFY(s->lines().at(1).formula());
    s->lstSym->setCurrentRow(0);
    s->lstSymClick();
    QVERIFY(s->pnlSetDosage->isVisible());
    // The panel is filled with the default dosage from the dictionary, 15. The 20 typed over it is
    // what reaches the grid, and the cursor goes on to the next herb row.
    QCOMPARE(s->edtDosage->text(), QStringLiteral("15"));
    testsupport::grabIfAsked(s, "search");
    s->edtDosage->setText("20");
    s->btnSetDosageClick();
    QCOMPARE(text(f.sgHerb, 1, 0), QStringLiteral("5003"));
    QCOMPARE(text(f.sgHerb, 1, 2), QStringLiteral("20"));
    QCOMPARE(text(f.sgHerb, 1, 3), QStringLiteral("g"));
    QCOMPARE(f.sgHerb->currentRow(), 2);
    // A herb without default dosage never takes the one shown before.
    s->edtName->setText("DG");
    s->lstSym->setCurrentRow(0);
    s->lstSymClick();
    s->lstSymDblClick();
    QCOMPARE(text(f.sgHerb, 2, 1), QStringLiteral("当归"));
    // "当归" has no default dosage, so its cell must stay empty; 15 or 20 here would be left over
    // from "黄芪".
    QCOMPARE(text(f.sgHerb, 2, 2), QString());

    // Taboo grid and acupuncture grid.
    s->openFor(f.sgTaboo, SearchLogic::Grid::Taboo, "B");
    f.sgTaboo->setCurrentCell(1, 0);
    s->lstSym->setCurrentRow(0);
    s->pick();
    QCOMPARE(text(f.sgTaboo, 1, 0), QStringLiteral("便溏"));
    f.sgAcu->setCurrentCell(1, 1);
    // The search takes Chinese text as well as initials, and a pick in this grid also sets the
    // count to 1.
    s->openFor(f.sgAcu, SearchLogic::Grid::Acupoints, "百");
    s->lstSym->setCurrentRow(0);
    s->pick();
    QCOMPARE(text(f.sgAcu, 1, 1), QStringLiteral("百会"));
    QCOMPARE(text(f.sgAcu, 1, 0), QStringLiteral("1"));
}

void TestSymTree::addSymptomPanel()
{
    TSymTreeFrm f(&dict);
    f.show();
    click(f.btnAddSym);
    QVERIFY(f.pnlAddSym->isVisible());
    f.edtSymName->setText("眼睑跳动");
    click(f.Button2);
    f.edtSymName->setText("耳后胀");
    click(f.Button2);
    f.edtSymName->setText("头痛 ");
    // The table keeps names enciphered, so the row has to be written with the installation's own
    // cipher to be recognised as the same name. The trailing blank typed above must not make "头痛"
    // pass as new.
    QVERIFY(inst->exec("tcm", "INSERT INTO aliases (id, type, name2) VALUES (77, 1, ?)",
                       {inst->dm().cipher().EnCrypt("头痛")}));
    click(f.Button2);
    QCOMPARE(rec().messages(), (QStringList{"保存成功", "保存成功", "症状名重复"}));
    // The second new symptom gets 20002 although the dictionary already has an entry 20003, so new
    // ids are counted on from the table and not from the dictionary.
    QCOMPARE(inst->query("tcm", "SELECT id FROM aliases WHERE type = 1 AND id > 20000 ORDER BY id")->text(1, 0),
             QStringLiteral("20002"));
    // Saving also enters the symptom into the dictionary in memory, so it can be used without
    // loading the dictionary again.
    QCOMPARE(dict.GetSymIdByName("耳后胀"), QStringLiteral("20002"));
    QVERIFY(f.pnlAddSym->isVisible());
    testsupport::grabIfAsked(&f, "symtree-addsym");
    click(f.Panel20);
    QVERIFY(!f.pnlAddSym->isVisible());
    QCOMPARE(f.edtSymName->text(), QString());
}

void TestSymTree::mainSymptomPickList()
{
    TSymTreeFrm f(&dict);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // The pick list answers typing, so the edit needs the focus in an active window before the key
    // arrives.
    f.activateWindow();
    f.edtName->setFocus();
    QTest::keyClicks(f.edtName, "T");
    QVERIFY(f.pnlLstSym->isVisible());
    QCOMPARE(f.lstSym->count(), 2);
    f.lstSym->setCurrentRow(1);
    f.lstSymDblClick();
    QCOMPARE(f.edtName->text(), QStringLiteral("头晕"));
    QVERIFY(!f.pnlLstSym->isVisible());
    // Both Chinese separators become a plain comma as soon as the text is set, and the one at the
    // end is kept: "头痛，头晕、" turns into "头痛,头晕,".
    f.edtName->setText("头痛，头晕、");
    QCOMPARE(f.edtName->text(), QStringLiteral("头痛,头晕,"));
}

void TestSymTree::adjustmentEditor()
{
    TSymTreeFrm f(&dict);
    f.show();
    fillEditor(f);
    // The formula must be stored first: its id becomes the synId of the adjustment, and the button
    // refuses a formula without one.
    click(f.btn25);
    click(f.Button4);
    TTjPrFrmSelf *t = f.adjustEditor();
    QVERIFY(t);
    QCOMPARE(t->SynId, f.edtID->text());
    QCOMPARE(t->windowTitle(), QStringLiteral("头痛方剂加减"));
    // The timer can run out only while events are processed. QTRY_VERIFY does that between its
    // tries, whereas a plain QVERIFY would look once.
    QTRY_VERIFY(!t->Timer1->isActive());
    t->edtSym->setText("口渴甚");
    setText(t->sgSyms, 1, 0, "1");
    setText(t->sgSyms, 1, 1, "口渴");
    QApplication::clipboard()->setText("当归10克");
    t->N12Click();
    setText(t->sgHerbDel1, 1, 0, "5003");
    setText(t->sgHerbDel1, 1, 1, "黄芪");
    rec().clear();
    click(t->btn1);
    // A successful save gives no message here, unlike in the formula editor, so the stored row is
    // the proof.
    QVERIFY(rec().messages().isEmpty());
    const auto row = inst->query("tcm", "SELECT synId, symid, herIds, delHerb FROM pre_adjust");
    QCOMPARE(row->rowCount(), 1);
    const DbColumns rowCols(*row);
    QCOMPARE(rowCols.text(0, "synId"), f.edtID->text());
    QCOMPARE(rowCols.text(0, "symid"), QStringLiteral("20003"));
    // An added herb is stored as id, name, dosage and unit, with the pasted "克" turned into "g".
    QCOMPARE(rowCols.text(0, "herIds"), QStringLiteral("5019,当归,10,g"));
    // The editor is empty again and lists the adjustment.
    QCOMPARE(t->edtSym->text(), QString());
    QCOMPARE(text(t->sgSym, 1, 1), QStringLiteral("口渴甚"));
    t->sgSym->setCurrentCell(1, 1);
    t->sgSymClick();
    QCOMPARE(t->edtSym->text(), QStringLiteral("口渴甚"));
    QCOMPARE(text(t->sgSyms, 1, 1), QStringLiteral("口渴"));
    QCOMPARE(text(t->sgHerbDel1, 1, 1), QStringLiteral("黄芪"));
    QVERIFY(!t->adjustId().isEmpty());
    // A refusal keeps the editor and writes nothing.
    setText(t->sgSyms, 1, 0, "3");
    // Row 1 has one symptom and now asks for 3, so the save is refused. The text must still be
    // there afterwards, whereas a successful save empties the editor.
    click(t->btn1);
    QCOMPARE(rec().lastMessage(), QStringLiteral("第1行的 症状个数 不能大于1"));
    QCOMPARE(t->edtSym->text(), QStringLiteral("口渴甚"));
    // The base formula search of the shared list.
    QVERIFY(inst->exec("remote_tcm", "INSERT INTO pre (preid, name) VALUES (3001, '川芎茶调散')"));
    t->show();
    QVERIFY(QTest::qWaitForWindowExposed(t));
    t->activateWindow();
    t->edtMPre1->setFocus();
    // This search reads the table pre of the second database, so the row is inserted before
    // typing. The text is sent as typed input, not with setText, so that the list opens.
    typeText(t->edtMPre1, "川芎");
    QVERIFY(t->pnlLstPre->isVisible());
    t->sgpreLst->setCurrentCell(1, 1);
    t->sgpreLstClick();
    QCOMPARE(t->edtMId1->text(), QStringLiteral("3001"));
    testsupport::grabIfAsked(t, "tjprself");
    t->lblClosePreLstClick();
    // Deleting.
    t->sgSym->setCurrentCell(1, 1);
    t->N11Click();
    QCOMPARE(count("SELECT COUNT(*) FROM pre_adjust"), 0);
}

// A case goes through CheckCase, whose empty result means no objection, and then through Prefill,
// which spreads it over the fields and grids. The fixture holds what Prefill has to trim: a second
// name after "，", a diagnosis with a blank inside, and a herb without an id.
void TestSymTree::personalPlan()
{
    TSymMMFrm w(&dict);
    w.UserName = "王医生";
    w.show();
    SymTreeLogic::CaseInput c;
    c.primaryName = "头痛，偏头";
    c.primaryId = "77";
    c.diagnoses = {"头风 病"};
    c.preName = "川芎茶调散";
    c.rule.symptomIds = {{"12"}};
    c.rule.tongueNames = {"舌红"};
    c.herbs = {{"5020", "川芎", "12", "g"}, {"", "手写药", "3", "g"}};
    c.hasSymptom = c.hasPrimary = true;
    QCOMPARE(SymTreeLogic::CheckCase(c), QString());
    w.Prefill(c);
    // The main symptom is cut at the separator ("头痛，偏头" becomes "头痛") and the diagnosis at the
    // blank ("头风 病" becomes "头风").
    QCOMPARE(w.edtName->text(), QStringLiteral("头痛"));
    QCOMPARE(w.edtSyn->text(), QStringLiteral("头风"));
    // Prefill sets the count 2 although the case brings one symptom. The user has to lower it to
    // 1, as the refused save below shows.
    QCOMPARE(text(w.sgSyms, 1, 0), QStringLiteral("2"));
    QCOMPARE(text(w.sgSyms, 1, 1), QStringLiteral("恶寒"));
    QCOMPARE(text(w.sgSyms, 2, 1), QStringLiteral("舌红"));
    QCOMPARE(text(w.sgHerb, 1, 1), QStringLiteral("川芎"));
    // The handwritten herb has no id and is left out, so row 2 stays empty.
    QCOMPARE(text(w.sgHerb, 2, 1), QString());
    testsupport::grabIfAsked(&w, "symmm");
    // One symptom with count 2: refused until lowered.
    click(w.btn25);
    QCOMPARE(rec().messages(), QStringList{"第1行的 症状个数 不能大于1"});
    QCOMPARE(count("SELECT COUNT(*) FROM pre_herb_grp"), 0);
    setText(w.sgSyms, 1, 0, "1");
    rec().clear();
    click(w.btn25);
    QCOMPARE(rec().messages(), QStringList{"保存成功"});
    QCOMPARE(w.SaveFlag, SaveState::Stored);
    const auto row = inst->query("tcm", "SELECT name, author, pre, tre, ids FROM pre_herb_grp");
    const DbColumns rowCols(*row);
    QCOMPARE(rowCols.text(0, "author"), QStringLiteral("王医生"));
    // Rows with a single symptom are stored without brackets, just padded to five digits.
    QCOMPARE(rowCols.text(0, "ids"), QStringLiteral("00012,00500"));
    // A later save updates; "清除" makes the next one a new row.
    click(w.btn25);
    QCOMPARE(count("SELECT COUNT(*) FROM pre_herb_grp"), 1);
    // Clearing also cuts the tie to the stored row, so the same case filled in and saved again
    // makes a second row, not an update.
    click(w.btn28);
    QCOMPARE(text(w.sgSyms, 1, 1), QString());
    w.Prefill(c);
    setText(w.sgSyms, 1, 0, "1");
    click(w.btn25);
    QCOMPARE(count("SELECT COUNT(*) FROM pre_herb_grp"), 2);
    // Closing empties the rule and herb grids.
    w.imgCloseClick();
    QVERIFY(!w.isVisible());
    QCOMPARE(text(w.sgHerb, 1, 1), QString());
}

namespace {
// What the consultation's "共享当前诊疗经验" hands over for a headache case.
ConsultationHooks::CaseShare headacheShare()
{
    ConsultationHooks::CaseShare s;
    s.primaryName = "头痛，偏头";
    s.edtName = "头痛";
    s.PrimaryId = "77";
    s.diagnoses = {"头风 病"};
    s.edtPre = "川芎茶调散";
    // The two symptoms come in separate groups, yet the window shows them side by side in rule row
    // 1 with the count 2. The tongue finding goes into row 2.
    s.symptomIds = {{"12"}, {"345"}};
    s.tongueNames = {"舌红"};
    s.sgHerb = {{"5020", "川芎", "12", "g"}, {"5003", "黄芪", "15", "g"}};
    return s;
}
} // namespace

void TestSymTree::sharedCase()
{
    registerKnowledgePages();
    TMainWinFrm w;
    w.UserName = "王医生";
    // The window opened through the hook uses the main window's dictionary, not the one of this
    // test class, so that one is given the known entries and indexed again.
    w.Dict.LstAliases.clear();
    fillDict(w.Dict);
    w.Dict.reindex();
    QVERIFY(ConsultationHooks::openExperienceEditor(headacheShare()));
    // The plan window is created as a child of the main window, which is how the test finds it and
    // later counts that there is still just one.
    auto *plan = w.findChild<TSymMMFrm *>();
    QVERIFY(plan);
    QVERIFY(plan->isVisible());
    QVERIFY(rec().messages().isEmpty());
    QCOMPARE(plan->UserName, QStringLiteral("王医生"));
    QCOMPARE(plan->PrimaryId, QStringLiteral("77"));
    QCOMPARE(plan->edtName->text(), QStringLiteral("头痛"));
    QCOMPARE(plan->edtSyn->text(), QStringLiteral("头风"));
    QCOMPARE(plan->edtPre->text(), QStringLiteral("川芎茶调散"));
    QCOMPARE(text(plan->sgSyms, 1, 0), QStringLiteral("2"));
    QCOMPARE(text(plan->sgSyms, 1, 1), QStringLiteral("恶寒"));
    QCOMPARE(text(plan->sgSyms, 1, 2), QStringLiteral("发热"));
    QCOMPARE(text(plan->sgSyms, 2, 1), QStringLiteral("舌红"));
    QCOMPARE(text(plan->sgHerb, 1, 1), QStringLiteral("川芎"));
    QCOMPARE(text(plan->sgHerb, 2, 2), QStringLiteral("15"));
    QCOMPARE(plan->lblNum->text(), QStringLiteral("2味"));
    testsupport::grabIfAsked(plan, "symmm-shared");
    // A second case reuses the window and replaces the case.
    plan->imgCloseClick();
    ConsultationHooks::CaseShare other = headacheShare();
    other.primaryName = "头晕";
    other.PrimaryId = "78";
    other.sgHerb = {{"5019", "当归", "9", "g"}};
    QVERIFY(ConsultationHooks::openExperienceEditor(other));
    QCOMPARE(w.findChildren<TSymMMFrm *>().size(), 1);
    QVERIFY(plan->isVisible());
    QCOMPARE(plan->edtName->text(), QStringLiteral("头晕"));
    QCOMPARE(text(plan->sgHerb, 1, 1), QStringLiteral("当归"));
    // The new case has one herb where the first had two; an empty row 2 shows that nothing of the
    // first case was left behind.
    QCOMPARE(text(plan->sgHerb, 2, 1), QString());
}

void TestSymTree::sharedCaseRefused_data()
{
    QTest::addColumn<ConsultationHooks::CaseShare>("share");
    QTest::addColumn<QString>("message");
    ConsultationHooks::CaseShare noHerb = headacheShare();
    noHerb.sgHerb.clear();
    QTest::newRow("no prescription") << noHerb << QStringLiteral("未录入处方");
    ConsultationHooks::CaseShare nameless = headacheShare();
    // A prescription of handwritten herbs alone is treated like an empty one, because no herb has
    // an id to store.
    nameless.sgHerb = {{"", "手写药", "3", "g"}};
    QTest::newRow("no herb with an id") << nameless << QStringLiteral("未录入处方");
    ConsultationHooks::CaseShare noPrimary = headacheShare();
    noPrimary.primaryName.clear();
    QTest::newRow("no primary") << noPrimary << QStringLiteral("选择一个【症状】或【病名】作为主症");
    // This case lacks symptoms, herbs and main symptom at once, and the message about symptoms
    // wins, so that check comes first.
    QTest::newRow("nothing") << ConsultationHooks::CaseShare{} << QStringLiteral("未录入症状");
}

void TestSymTree::sharedCaseRefused()
{
    QFETCH(ConsultationHooks::CaseShare, share);
    QFETCH(QString, message);
    registerKnowledgePages();
    TMainWinFrm w;
    // The result is true even for a refused case: it tells that the request was taken, not that a
    // window opened. The refusal shows in the message and in the missing window.
    QVERIFY(ConsultationHooks::openExperienceEditor(share));
    QCOMPARE(rec().messages(), QStringList{message});
    QVERIFY(!w.findChild<TSymMMFrm *>());
}

void TestSymTree::openedFromMainWindow()
{
    // Inserted before the window is opened, because the list of main symptoms is expected to be
    // filled on opening without a further click.
    QVERIFY(inst->exec("tcm", "INSERT INTO pre_herb_grp (symId, name, syn, pre) VALUES (77, '头痛', '风热证', '甲方')"));
    registerKnowledgePages();
    TMainWinFrm w;
    w.UserName = "赵医生";
    QVERIFY(w.openEntry(MainWinPages::Entry::Experience, nullptr));
    auto *f = qobject_cast<TSymTreeFrm *>(w.form("TSymTreeFrm"));
    QVERIFY(f);
    QVERIFY(f->isVisible());
    QCOMPARE(f->windowTitle(), QStringLiteral("个人经验方"));
    QCOMPARE(f->UserName, QStringLiteral("赵医生"));
    QCOMPARE(text(f->sgSym, 1, 1), QStringLiteral("头痛"));
    f->close();
}

void TestSymTree::grabDemo()
{
    // The editor on the demo installation, for looking at it.
    TestInstall::Options o;
    o.demo = true;
    // Drops the installation from init() before the demo one is built. With the assignment alone
    // the new one would be created while the old one still exists.
    inst.reset();
    inst = std::make_unique<TestInstall>(o);
    QVERIFY2(inst->ok(), qPrintable(inst->error()));
    TDictionary demo;
    // Loads the dictionary from the demo database instead of the fixed entries, so that ids and
    // names fit the formulas stored there.
    QVERIFY(demo.GetAliases());
    TSymTreeFrm f(&demo);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.btnAllClick();
    QVERIFY(!text(f.sgSym, 1, 1).isEmpty());
    f.sgSym->setCurrentCell(1, 1);
    f.sgSymClick();
    // The demo content is not fixed here, so the test asks only that choosing a formula fills the
    // syndrome and the first herb.
    QVERIFY(!f.edtSyn->text().isEmpty());
    QVERIFY(!text(f.sgHerb, 1, 1).isEmpty());
    testsupport::grabIfAsked(&f, "symtree");
    f.pgPre->setCurrentIndex(5);
    testsupport::grabIfAsked(&f, "symtree-taboo");
    click(f.Button4);
    // The editor pointer is tested first in each try, so the timer is not touched before the
    // window exists.
    QTRY_VERIFY(f.adjustEditor() && !f.adjustEditor()->Timer1->isActive());
    f.adjustEditor()->sgSym->setCurrentCell(1, 1);
    f.adjustEditor()->sgSymClick();
    testsupport::grabIfAsked(f.adjustEditor(), "tjprself-demo");
}

QTEST_MAIN(TestSymTree)
#include "tst_symtree.moc"
