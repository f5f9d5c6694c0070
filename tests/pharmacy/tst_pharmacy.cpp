// The pharmacy page and its dialogs as the pharmacist uses them: docked by the main window, dispensing
// and decoction orders, plans with their panel, stock-in, wastage, suppliers with their pick, new items
// with the price list reloaded, exports, and grabs of every screen with the demo data.
#include "PharmacyData.h"
#include "common/InstallFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "core/Clock.h"
#include "core/Figures.h"
#include "core/Grid.h"
#include "core/MainWin.h"
#include "core/MainWinPages.h"
#include "core/Panel.h"
#include "pharmacy/AddGoods.h"
#include "pharmacy/CP.h"
#include "pharmacy/DrugSrcModFra.h"
#include "pharmacy/Pages.h"
#include "pharmacy/StockInOd.h"
#include "pharmacy/Wastage.h"
#include "pharmacy/WastageLogic.h"
#include "pharmacy/pharmacy.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace pharmacydata;
using testsupport::click;

using testsupport::cellText;

namespace {
// A cell that was never filled has no QTableWidgetItem, so item() gives null there; the helper
// then creates one, and the table takes ownership of it. An existing item is changed in place and
// keeps its flags and data.
void setText(QTableWidget *sg, int r, int c, const QString &text)
{
    if (QTableWidgetItem *it = sg->item(r, c))
        it->setText(text);
    else
        sg->setItem(r, c, new QTableWidgetItem(text));
}

// findText returns -1 for a name the box does not hold, and setCurrentIndex(-1) then leaves
// nothing selected. A wrong name therefore shows up later, as the dialog's message about a missing
// choice and not here.
void choose(QComboBox *cbb, const QString &text)
{
    cbb->setCurrentIndex(cbb->findText(text));
}
} // namespace

// Each test calls start() for a fresh installation and main window, adds its own rows, and then
// asks page() for the page, so that the page opens on data already there. Steps run either through
// click() on a control or by calling its handler directly; results are read back from the grids,
// from the recorded messages and from the database. openedDocked is the exception: it uses the
// page that the main window docks.
class TestPharmacy : public QObject, public InstallFixture {
    Q_OBJECT

private:
    // The window is declared before the page, so the page is destroyed first even where cleanup()
    // has not released them.
    std::unique_ptr<TMainWinFrm> win;
    std::unique_ptr<TpharmacyFrm> frm;

    // Builds what a test stands on: the fixed clock, the installation and a main window with shop,
    // user, rights and staff. It has to run before page() and before any helper that uses inst.
    // The demo data is loaded only on request, because the other tests count rows and need tables
    // holding just what they added.
    void start(bool demo = false)
    {
        // The clock is fixed before anything else is built, so dates taken from it can be compared
        // exactly: openedDocked expects kNow's day in one date field and the day 30 days earlier
        // in another.
        Clock::setFixed(kNow);
        TestInstall::Options o;
        o.demo = demo;
        inst = std::make_unique<TestInstall>(o);
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        win = std::make_unique<TMainWinFrm>();
        win->ShopId = kShop;
        win->ShopName = QStringLiteral("维恩示范中医诊所");
        win->UserId = QStringLiteral("4");
        win->UserName = QStringLiteral("孙佳");
        // The rights are a comma-separated list of name:flag pairs. openedDocked later sets the
        // same list with 药房管理:0 and expects the page to be refused.
        win->Power = QStringLiteral("诊疗/理疗:1,药房管理:1,收费:1,价格维护:1,日报表:1,员工管理:1,年报表:1");
        // These two staff entries are the names the tests pick in the dialogs' staff boxes, and
        // the checks for a count of 2 in those boxes go with them. A third entry here would mean
        // changing those checks too. The second id equals UserId, so 孙佳 is both the logged-in user
        // and a member of staff.
        TDrInfo a;
        a.drID = QStringLiteral("2");
        win->lstDr.add(QStringLiteral("王明中"), a);
        TDrInfo b;
        b.drID = QStringLiteral("4");
        win->lstDr.add(QStringLiteral("孙佳"), b);
    }
    // The page's wastage dialog with 甘草 (a stock of 10) picked into its first row.
    TWastageFrm *wastageOfLicorice(TpharmacyFrm &f)
    {
        click(f.pnl32);
        TWastageFrm *d = f.findChild<TWastageFrm *>();
        // Null stands for every way this preparation can go wrong: no dialog, a hidden dialog, or
        // a first row that did not receive 甘草. Callers therefore check the pointer before using
        // it.
        if (!d || !d->isVisible())
            return nullptr;
        // Typing fills the result rows, and the first one's add label carries the item into the
        // grid. The caller must have stored 甘草 before, or there is nothing to pick.
        d->search->edtDrug->setText(QStringLiteral("甘"));
        click(d->search->rows.at(0)->lblAdd);
        return cellText(d->sgWastage1, 0, 0) == QStringLiteral("甘草") ? d : nullptr;
    }
    // Creates the page on the first call and returns the same one afterwards. Creation is late on
    // purpose: the test's herbs and prescriptions are stored first. The page is really shown
    // because isVisible() on a child is true only when its parents are visible too, and many
    // checks rest on that.
    TpharmacyFrm &page()
    {
        if (!frm) {
            frm = std::make_unique<TpharmacyFrm>();
            frm->ShopId = kShop;
            frm->UserName = QStringLiteral("孙佳");
            frm->resize(1280, 760);
            frm->show();
        }
        return *frm;
    }
    // Only moves the current cell. The tests call the grid's click handler themselves afterwards,
    // since that is what loads the details of the row.
    static void select(QTableWidget *sg, int row) { sg->setCurrentCell(row, 0); }

private slots:
    // Left empty because start() is called by each test itself: screens() needs the demo data and
    // the others do not.
    void init() {}
    // Qt Test runs this after every test function and every data row, failed ones included. The
    // page goes first, then the window, then the installation they read from, and the clock is
    // released last, so nothing is destroyed after the data beneath it.
    void cleanup()
    {
        frm.reset();
        win.reset();
        inst.reset();
        Clock::reset();
    }

    void openedDocked();
    void dispensing();
    void decoctionOrder();
    void stockPage();
    void planPanel();
    void planExport();
    void stockInDialog();
    void wastageDialog();
    void wastageTyped_data();
    void wastageTyped();
    void stockUnits_data();
    void stockUnits();
    void wastageEscCloses_data();
    void wastageEscCloses();
    void suppliersAndPick();
    void newItemReloadsPriceList();
    void screens();
};

// Checks the way in through the main window: the page is docked into its tab with shop and user
// handed over, opened once however often it is asked for, and refused without the right.
void TestPharmacy::openedDocked()
{
    start();
    registerPharmacyPages();
    testsupport::stubMissingSheetPages();
    // The three loading steps are replaced by loaders that report success at once, so showing the
    // window does not depend on real base data, herb data or the AI step.
    for (auto step : {TMainWinFrm::Step::BaseData, TMainWinFrm::Step::Herb, TMainWinFrm::Step::AI})
        win->setStepLoader(step, [] { return true; });
    win->resize(1280, 800);
    win->show();
    win->N10Click();
    auto *f = win->tsPharmacy->findChild<TpharmacyFrm *>();
    QVERIFY(f);
    QCOMPARE(win->pgMain->currentWidget(), win->tsPharmacy);
    QCOMPARE(f->ShopId, kShop);
    QCOMPARE(f->UserName, QStringLiteral("孙佳"));
    QStringList tabs;
    for (int i = 0; i < f->pg->count(); ++i)
        tabs << f->pg->tabText(i);
    QCOMPARE(tabs, (QStringList{QStringLiteral("处方发药"), QStringLiteral("采购计划单"), QStringLiteral("物品入库"),
                                QStringLiteral("损耗"), QStringLiteral("库存")}));
    QCOMPARE(f->dtp1->date(), kNow.date());
    QCOMPARE(f->dt1->date(), kNow.date().addDays(-30));
    QCOMPARE(f->cbbPurchaseEmployee->count(), 2);
    // Opened again: the same page, brought to the front.
    win->pgMain->setCurrentIndex(0);
    // A second entry point to the same page. The current tab was moved away first, so the check
    // proves that the page is brought back, and the count of 1 proves that no second page was
    // created.
    win->AIBarFra3Click();
    QCOMPARE(win->tsPharmacy->findChildren<TpharmacyFrm *>().size(), 1);
    QCOMPARE(win->pgMain->currentWidget(), win->tsPharmacy);
    // Without the right: refused.
    win->Power = QStringLiteral("诊疗/理疗:1,药房管理:0,收费:1,价格维护:1,日报表:1,员工管理:1,年报表:1");
    // Messages accumulate in the recorder. It is cleared before a step whose messages are compared
    // as a whole list, otherwise earlier ones would make the comparison fail.
    rec().clear();
    win->N10Click();
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("无此模块权限")});
    // The page's grids give their widths to COLW.
    QVERIFY(!win->columnWidths().isEmpty());
    // Only the first four widths are compared, so the later columns of this grid can change
    // without touching this test; the order of the first four cannot.
    bool found = false;
    for (const auto &kv : win->columnWidths())
        if (kv.first == QStringLiteral("pharmacyFeeNo"))
            found = kv.second.startsWith(QStringLiteral("79,152,95,121"));
    QVERIFY(found);
}

// Follows one paid and one unpaid prescription through the dispensing list. The rule being kept is
// that stock leaves exactly once, even when the button is pressed again or another desk works from
// an older list.
void TestPharmacy::dispensing()
{
    start();
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 100));
    const int pat = addPat(*inst, QStringLiteral("张伟"), QStringLiteral("13911112222"));
    const int unpaid = addPat(*inst, QStringLiteral("李娜"), QStringLiteral("13822223333"));
    // 6 a day for 7 days makes 42, the quantity expected in the item grid, and the stock of 100
    // must end at 100 - 42 = 58.
    addPrescription(*inst, QStringLiteral("P0011"), pat, true, {{1, QStringLiteral("甘草"), 6, 7}});
    addPrescription(*inst, QStringLiteral("P0021"), unpaid, false, {{1, QStringLiteral("甘草"), 6, 7}});
    TpharmacyFrm &f = page();
    // A second desk that loaded the list before the first one dispensed.
    TpharmacyFrm other;
    // This page is never shown, so its handlers are called directly. Its list is loaded here,
    // before the first desk dispenses, and is not reloaded later; that leaves it with an outdated
    // row for the check further down.
    other.ShopId = kShop;
    other.pnlSearchNoClick();

    click(f.pnlSearchNo);
    QCOMPARE(f.sgFeeNo->rowCount(), 2);
    QCOMPARE(cellText(f.sgFeeNo, 0, 0), QStringLiteral("张伟"));
    QCOMPARE(cellText(f.sgFeeNo, 0, 1), QStringLiteral("13911112222"));
    QCOMPARE(cellText(f.sgFeeNo, 0, 3), QStringLiteral("未发药"));
    QVERIFY(!f.pnlSave->isVisible());

    // The unpaid one: no items, and the button does nothing.
    const int unpaidRow = cellText(f.sgFeeNo, 0, 0) == QStringLiteral("李娜") ? 0 : 1;
    // The row was looked up by name, so the steps that follow do not depend on the sort order.
    // With the paid prescription in row 0, as checked above, this is row 1.
    select(f.sgFeeNo, unpaidRow);
    f.sgFeeNoClick();
    QVERIFY(cellText(f.sgItem, 0, 1).isEmpty());
    click(f.pnlSave);
    QVERIFY(rec().messages().isEmpty());
    QCOMPARE(stock(*inst, 1), 100.0);

    // There are exactly two rows, so 1 - unpaidRow is the other one, the paid prescription.
    const int row = 1 - unpaidRow;
    select(f.sgFeeNo, row);
    f.sgFeeNoClick();
    QCOMPARE(cellText(f.sgItem, 0, 0), QStringLiteral("1"));
    QCOMPARE(cellText(f.sgItem, 0, 1), QStringLiteral("甘草"));
    QCOMPARE(cellText(f.sgItem, 0, 5), QStringLiteral("42"));
    QCOMPARE(cellText(f.sgItem, 0, TpharmacyFrm::ItemId), QStringLiteral("1"));
    QVERIFY(f.pnlSave->isVisible());
    QCOMPARE(f.pnlSave->text(), QStringLiteral("处方发药"));
    click(f.pnlSave);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
    QCOMPARE(stock(*inst, 1), 58.0);
    QCOMPARE(inst->scalar(QStringLiteral("SELECT outState FROM his_item_lst WHERE prNo = 'P0011'")).toInt(), 1);
    QCOMPARE(cellText(f.sgFeeNo, row, 3), QStringLiteral("已发药"));
    QVERIFY(f.prescriptionAt(row)->dispensed);
    // Being dispensed is kept apart from the fee state: handing out the goods sets the first and
    // must leave the second at Paid.
    QCOMPARE(f.prescriptionAt(row)->feeState, FeeState::Paid);
    QVERIFY(!f.pnlSave->isVisible());

    // Pressed again, and at the other desk: "处方已发药", nothing changes. The row decides, whatever
    // its cell shows.
    rec().clear();
    f.sgFeeNo->item(row, 3)->setText(QStringLiteral("未发药"));
    // The button is hidden by now, so the handler is called directly. The cell was set back to 未发药
    // to prove that the refusal comes from the stored state and not from the text in the grid.
    f.pnlSaveClick();
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("处方已发药")});
    rec().clear();
    const int otherRow = cellText(other.sgFeeNo, 0, 0) == QStringLiteral("张伟") ? 0 : 1;
    select(other.sgFeeNo, otherRow);
    other.sgFeeNoClick();
    // The outdated row still counts as open on this desk, yet the save is refused and the row is
    // corrected to 已发药. A second booking would have left 58 - 42 = 16 in stock.
    other.pnlSaveClick();
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("处方已发药")});
    QCOMPARE(cellText(other.sgFeeNo, otherRow, 3), QStringLiteral("已发药"));
    QCOMPARE(stock(*inst, 1), 58.0);

    // A new query lists the dispensed one last and leaves no items of an earlier selection.
    f.pnlSearchNoClick();
    // The same prescription stood in row 0 before it was dispensed; now the unpaid one comes ahead
    // of it.
    QCOMPARE(cellText(f.sgFeeNo, 1, 0), QStringLiteral("张伟"));
    QVERIFY(cellText(f.sgItem, 0, 1).isEmpty());
    select(f.sgFeeNo, 1);
    f.sgFeeNoClick();
    QVERIFY(!f.pnlSave->isVisible());
}

// Finishing a decoction order is a separate step from dispensing, although both use the same
// button. It marks the order in his_decoction_room and must leave the stock and the prescription's
// outState alone.
void TestPharmacy::decoctionOrder()
{
    start();
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 100));
    const int pat = addPat(*inst, QStringLiteral("王芳"));
    addPrescription(*inst, QStringLiteral("P0011"), pat, true, {{1, QStringLiteral("甘草"), 6, 7}}, kNow,
                    QStringLiteral("代煎"));
    // The order is tied to the prescription by its number, P0011; that is how selecting the order
    // can show the prescription's items.
    addDecoction(*inst, QStringLiteral("P0011"), pat, QStringLiteral("王芳"), QStringLiteral("13733334444"));
    TpharmacyFrm &f = page();
    f.pnlSearchNoClick();
    QCOMPARE(cellText(f.sgFeeNo, 0, 2), QStringLiteral("代煎"));
    QCOMPARE(cellText(f.sgDecoctionRoom, 0, 0), QStringLiteral("王芳"));
    QCOMPARE(cellText(f.sgDecoctionRoom, 0, 1), QStringLiteral("13733334444"));
    QCOMPARE(cellText(f.sgDecoctionRoom, 0, 3), QStringLiteral("未完成"));
    QCOMPARE(cellText(f.sgDecoctionRoom, 0, 4), QStringLiteral("2026-03-10"));
    QVERIFY(!f.pnlDJ->isVisible());
    select(f.sgDecoctionRoom, 0);
    // Selecting an order, unlike selecting a prescription, turns the shared button into the one
    // that finishes the decoction.
    f.sgDecoctionRoomClick();
    QCOMPARE(f.pnlSave->text(), QStringLiteral("完成代煎"));
    QVERIFY(f.pnlSave->isVisible() && f.pnlSave->isEnabled());
    QCOMPARE(cellText(f.sgItem, 0, 1), QStringLiteral("甘草"));
    click(f.pnlSave);
    // Success is silent here, where dispensing says 保存成功. The changed cell and the hidden button
    // are the only feedback.
    QVERIFY(rec().messages().isEmpty());
    QCOMPARE(cellText(f.sgDecoctionRoom, 0, 3), QStringLiteral("已完成"));
    QCOMPARE(inst->scalar(QStringLiteral("SELECT state FROM his_decoction_room")).toInt(), 1);
    // Still the full 100, and outState is still 0: the 42 g leave the stock only when the
    // prescription itself is dispensed.
    QCOMPARE(stock(*inst, 1), 100.0);
    QCOMPARE(inst->scalar(QStringLiteral("SELECT outState FROM his_item_lst")).toInt(), 0);
    QVERIFY(!f.pnlSave->isVisible());
    // Reloaded: the finished order is gone and no row of the earlier load stays.
    f.pnlDJClick();
    QVERIFY(cellText(f.sgDecoctionRoom, 0, 0).isEmpty());
    // No order selected: the button's handler says so.
    // The button keeps its action, not its caption: a changed caption does not make it dispense.
    f.sgDecoctionRoom->setCurrentCell(-1, -1);
    // The action set by the earlier selection outlives both the reload and the cleared current
    // cell. The handler therefore still goes down the decoction path and has to notice by itself
    // that no order is selected.
    QCOMPARE(f.saveAction(), TpharmacyFrm::SaveAction::FinishDecoction);
    f.pnlSave->setText(QStringLiteral("处方发药"));
    f.pnlSaveClick();
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("未选择代煎处方")});
}

// Covers both ways the stock list is filled: by opening its tab while the list is empty, and by
// the query button with a type filter.
void TestPharmacy::stockPage()
{
    start();
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 58));
    // The trailing 2 sets this item apart from 甘草, which takes the default; the 成药 filter below
    // must leave just this row.
    QVERIFY(addHerb(*inst, 2, QStringLiteral("逍遥丸"), 3, 2));
    TpharmacyFrm &f = page();
    f.pg->setCurrentWidget(f.tsKC); // an empty list loads when its page is opened
    QCOMPARE(cellText(f.sgHerbLst, 0, 0), QStringLiteral("1"));
    QCOMPARE(cellText(f.sgHerbLst, 0, 1), QStringLiteral("甘草"));
    QCOMPARE(cellText(f.sgHerbLst, 0, 3), QStringLiteral("58.0"));
    choose(f.cbbType, QStringLiteral("成药"));
    click(f.pnlkC);
    QCOMPARE(f.sgHerbLst->rowCount(), 1);
    QCOMPARE(cellText(f.sgHerbLst, 0, 1), QStringLiteral("逍遥丸"));
}

// Takes a purchase plan from the stock limit through its two refusals to the saved plan, and then
// deletes it. The panel proposes items by comparing their stock with the limit typed into
// cbbStock.
void TestPharmacy::planPanel()
{
    start();
    // With a limit of 100, the stocks of 30 and 80 qualify and 500 does not, so two of the three
    // herbs become candidates.
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 30));
    QVERIFY(addHerb(*inst, 2, QStringLiteral("黄芪"), 80));
    QVERIFY(addHerb(*inst, 3, QStringLiteral("当归"), 500));
    TpharmacyFrm &f = page();
    f.pg->setCurrentWidget(f.tsCGJ);
    click(f.pnlBtnXDD);
    QVERIFY(f.pnlPurchase->isVisible());
    // The box can be typed into, so its text may be no number at all. Such a limit is refused
    // before any candidates are listed.
    f.cbbStock->setEditText(QStringLiteral("abc"));
    click(f.pnl19);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("库存量选择错误")});
    rec().clear();
    f.cbbStock->setEditText(QStringLiteral("100"));
    click(f.pnl19);
    QCOMPARE(f.sgHerb->rowCount(), 3); // two candidates and one empty row
    QCOMPARE(cellText(f.sgHerb, 0, 0), QStringLiteral("甘草"));
    setText(f.sgHerb, 0, 2, QStringLiteral("10"));
    setText(f.sgHerb, 1, 2, QStringLiteral("5"));
    // Both quantities are in place at this point, so the missing applicant is the only reason left
    // for the refusal. The entered rows survive it, which is why the next click can save them.
    click(f.pnl21);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("未选择采购单申请人")});
    rec().clear();
    choose(f.cbbPurchaseEmployee, QStringLiteral("王明中"));
    later();
    click(f.pnl21);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
    // A successful save closes the panel, empties its grid, and selects the new plan in the list
    // with its lines already loaded; no click on the list is needed.
    QVERIFY(!f.pnlPurchase->isVisible());
    QVERIFY(cellText(f.sgHerb, 0, 0).isEmpty());
    QCOMPARE(f.sgPurchaseLst->currentRow(), 0);
    QCOMPARE(cellText(f.sgPurchaseLst, 0, 1), QStringLiteral("王明中"));
    QCOMPARE(cellText(f.sgPurchaseLst, 0, 2), QStringLiteral("未入库"));
    QCOMPARE(cellText(f.sgPurchase, 0, 0), QStringLiteral("甘草"));
    QCOMPARE(cellText(f.sgPurchase, 1, 1), QStringLiteral("5"));
    // One stored line for each of the two filled rows. The empty third row of the entry grid must
    // not become a line.
    QCOMPARE(pharmacydata::count(*inst, QStringLiteral("herb_purchase")), 2);

    // Deleting an open plan asks first.
    rec().clear();
    // The recorder answers the question in place of the user. With "no" the plan stays and the
    // count remains 1; with "yes" the same call deletes it and the list is empty again.
    rec().answers = {false};
    select(f.sgPurchaseLst, 0);
    f.N1Click();
    QCOMPARE(pharmacydata::count(*inst, QStringLiteral("herb_purchase_lst")), 1);
    rec().answers = {true};
    f.N1Click();
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("删除成功")});
    QCOMPARE(pharmacydata::count(*inst, QStringLiteral("herb_purchase_lst")), 0);
    QVERIFY(cellText(f.sgPurchaseLst, 0, 0).isEmpty());
}

// Checks the message for an empty grid, then exports a grid filled by hand. No plan is stored in
// the database here, so the export can only take what the grid shows.
void TestPharmacy::planExport()
{
    start();
    TpharmacyFrm &f = page();
    click(f.pnlBtnDC1);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("没有采购单数据")});
    rec().clear();
    click(f.pnl123);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("损耗单数据")});
    rec().clear();
    setText(f.sgPurchase, 0, 0, QStringLiteral("甘草"));
    setText(f.sgPurchase, 0, 1, QStringLiteral("10"));
    setText(f.sgPurchase, 0, 6, QStringLiteral("1")); // hidden: not exported
    QTemporaryDir dir;
    // The name handed to the file dialog has no extension, and the file is expected as plan.xlsx:
    // the export has to add the ending itself.
    rec().fileNames = {dir.filePath(QStringLiteral("plan"))};
    click(f.pnlBtnDC1);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("数据导出完毕！")});
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("plan.xlsx"))));
    // Row 0 of the result is the header and the data follows from row 1. Only visible columns
    // appear, so the value put into column 6 above must be missing.
    const auto rows = Grid::visibleRows(f.sgPurchase);
    QCOMPARE(rows.at(0), (QStringList{QStringLiteral("名称"), QStringLiteral("计划采购量"), QStringLiteral("单位"),
                                      QStringLiteral("规格"), QStringLiteral("供货商")}));
    QCOMPARE(rows.at(1).at(0), QStringLiteral("甘草"));
}

// Follows a plan into the stock: the dialog offers it, a wrong quantity blocks the whole document,
// and the corrected one raises both stocks, closes the plan and appears in the page's list and
// statistics. The end of the test covers adding items through the search.
void TestPharmacy::stockInDialog()
{
    start();
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 3));
    QVERIFY(addHerb(*inst, 2, QStringLiteral("黄芪"), 4));
    TpharmacyFrm &f = page();
    // A plan of two items, 10 and 5.
    f.pnlBtnXDDClick();
    // The stocks of 3 and 4 are both below 50, so both herbs are proposed and the plan gets two
    // lines.
    f.cbbStock->setEditText(QStringLiteral("50"));
    f.pnl19Click();
    setText(f.sgHerb, 0, 2, QStringLiteral("10"));
    setText(f.sgHerb, 1, 2, QStringLiteral("5"));
    choose(f.cbbPurchaseEmployee, QStringLiteral("王明中"));
    later();
    f.pnl21Click();
    rec().clear();

    click(f.pnl25);
    TStockInOdFrm *d = f.findChild<TStockInOdFrm *>();
    QVERIFY(d && d->isVisible());
    // The plan list may be filled a little after the dialog appears, so the check runs the event
    // loop and retries. screens() calls the dialog's Timer1Timer itself instead of waiting.
    QTRY_COMPARE(cellText(d->sgStockInLst_1, 0, 1), QStringLiteral("王明中"));
    select(d->sgStockInLst_1, 0);
    d->sgStockInLst_1Click();
    QCOMPARE(d->sgStockIn_1->rowCount(), 2);
    QCOMPARE(cellText(d->sgStockIn_1, 0, 0), QStringLiteral("甘草"));
    // The planned 10 is not copied into the quantity: what really arrived has to be typed in.
    QVERIFY(cellText(d->sgStockIn_1, 0, 1).isEmpty());
    QCOMPARE(cellText(d->sgStockIn_1, 1, TStockInOdFrm::ColItemId), QStringLiteral("2"));

    // 2.5 is refused and nothing is stored.
    setText(d->sgStockIn_1, 0, 1, QStringLiteral("2.5"));
    // The second row is complete and valid. It is there to show that one bad quantity in the first
    // row keeps the good line out of the tables as well.
    setText(d->sgStockIn_1, 0, 3, QStringLiteral("0.35"));
    setText(d->sgStockIn_1, 1, 1, QStringLiteral("5"));
    setText(d->sgStockIn_1, 1, 3, QStringLiteral("1"));
    choose(d->cbbstockInEmployee, QStringLiteral("孙佳"));
    click(d->pnl27);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("入库数量填写数字")});
    QCOMPARE(pharmacydata::count(*inst, QStringLiteral("herb_stockIn")), 0);
    QCOMPARE(stock(*inst, 1), 3.0);

    rec().clear();
    setText(d->sgStockIn_1, 0, 1, QStringLiteral("10"));
    later();
    click(d->pnl27);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
    // 3 + 10 = 13 for the first herb and 4 + 5 = 9 for the second: the booked quantities are added
    // to the stock, they do not replace it.
    QCOMPARE(stock(*inst, 1), 13.0);
    QCOMPARE(stock(*inst, 2), 9.0);
    QCOMPARE(inst->scalar(QStringLiteral("SELECT state FROM herb_purchase_lst")).toInt(), 1);
    // The booked grid is emptied and the closed plan is no longer offered.
    QCOMPARE(d->sgStockIn_1->rowCount(), 1);
    QVERIFY(cellText(d->sgStockIn_1, 0, 0).isEmpty());
    QVERIFY(cellText(d->sgStockInLst_1, 0, 0).isEmpty());
    // The page lists the document, its lines and their amount.
    QCOMPARE(cellText(f.sgStockInLst, 0, 1), QStringLiteral("孙佳"));
    select(f.sgStockInLst, 0);
    f.sgStockInLstClick();
    // Two item lines plus one row for the total.
    QCOMPARE(f.sgStockIn->rowCount(), 3);
    QCOMPARE(cellText(f.sgStockIn, 0, 3), QStringLiteral("0.35"));
    QCOMPARE(cellText(f.sgStockIn, 2, 0), QStringLiteral("   金额合计："));
    // 10 x 0.35 + 5 x 1 = 3.5 + 5 = 8.5, shown as a whole number of yuan, hence 9. The single
    // price above it keeps its decimals.
    QCOMPARE(cellText(f.sgStockIn, 2, 1), QStringLiteral("9元"));
    f.pg->setCurrentWidget(f.tsRKD);
    f.pnl109Click();
    QVERIFY(f.pnlCountStockIn->isVisible());
    f.pnl118Click();
    QCOMPARE(cellText(f.sgCountStockIn, 0, 0), QStringLiteral("甘草"));
    // In the statistics the total stands in row 3, one row lower than in the document's own list.
    // The amount is again 8.5 rounded to 9, here without the unit.
    QCOMPARE(cellText(f.sgCountStockIn, 3, 3), QStringLiteral("合计："));
    QCOMPARE(cellText(f.sgCountStockIn, 3, 4), QStringLiteral("9"));
    f.pnl112Click();
    QVERIFY(!f.pnlCountStockIn->isVisible());

    // A found item: typed, listed, added to the first empty row.
    d->search->edtDrug->setText(QStringLiteral("黄"));
    QVERIFY(d->search->pnlDrugSrc->isVisible());
    QVERIFY(d->search->rows.at(0)->isVisible());
    // The result rows are existing widgets that are shown as needed. One match therefore means a
    // visible first row and a hidden second one.
    QVERIFY(!d->search->rows.at(1)->isVisible());
    QCOMPARE(d->search->rows.at(0)->lblName->text(), QStringLiteral("黄芪"));
    // The grid was emptied by the save, so the item lands in row 0. Adding also closes the result
    // list and clears the search text, ready for the next item.
    click(d->search->rows.at(0)->lblAdd);
    QCOMPARE(cellText(d->sgStockIn_1, 0, 0), QStringLiteral("黄芪"));
    QCOMPARE(cellText(d->sgStockIn_1, 0, TStockInOdFrm::ColItemId), QStringLiteral("2"));
    QVERIFY(!d->search->pnlDrugSrc->isVisible());
    QVERIFY(d->search->edtDrug->text().isEmpty());
    // Picked again: a second row.
    d->search->edtDrug->setText(QStringLiteral("黄芪"));
    click(d->search->rows.at(0)->lblAdd);
    // Stock-in gives every pick a row of its own, even for the same item. The wastage dialog
    // behaves differently and refreshes the row that is already there.
    QCOMPARE(d->sgStockIn_1->rowCount(), 2);
    // Closing empties the grid.
    d->imgCloseClick();
    QVERIFY(cellText(d->sgStockIn_1, 0, 0).isEmpty());
}

// Books a loss from start to finish. The item is picked through the search, the batch number is
// required, and the saved line shows up in the page's list with its amount and a total.
void TestPharmacy::wastageDialog()
{
    start();
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 10));
    TpharmacyFrm &f = page();
    click(f.pnl32);
    TWastageFrm *d = f.findChild<TWastageFrm *>();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->cbbWastageEmployee->count(), 2);
    // No name matches this text, so the result list must stay closed and not open empty.
    d->search->edtDrug->setText(QStringLiteral("甘草#"));
    QVERIFY(!d->search->pnlDrugSrc->isVisible());
    d->search->edtDrug->setText(QStringLiteral("甘"));
    click(d->search->rows.at(0)->lblAdd);
    QCOMPARE(cellText(d->sgWastage1, 0, 0), QStringLiteral("甘草"));
    QCOMPARE(cellText(d->sgWastage1, 0, 2), QStringLiteral("g"));
    setText(d->sgWastage1, 0, 1, QStringLiteral("3"));
    setText(d->sgWastage1, 0, 3, QStringLiteral("0.5"));
    // The same item picked again refreshes its row and keeps the quantity.
    d->search->edtDrug->setText(QStringLiteral("甘"));
    click(d->search->rows.at(0)->lblAdd);
    QCOMPARE(d->sgWastage1->rowCount(), 1);
    QCOMPARE(cellText(d->sgWastage1, 0, 1), QStringLiteral("3"));
    choose(d->cbbWastageEmployee, QStringLiteral("王明中"));
    // Quantity, price and employee are all filled in, which leaves the batch number in column 6 as
    // the only thing missing.
    click(d->pnl51);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("批号没有填写")});
    rec().clear();
    setText(d->sgWastage1, 0, 6, QStringLiteral("B7"));
    click(d->pnl51);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
    // 10 - 3 = 7: a loss lowers the stock by the typed quantity.
    QCOMPARE(stock(*inst, 1), 7.0);
    QVERIFY(cellText(d->sgWastage1, 0, 0).isEmpty());
    // The page's list with its total.
    QCOMPARE(cellText(f.sgWastageLst, 0, 0), QStringLiteral("甘草"));
    // 3 x 0.5 = 1.5. Unlike the stock-in list, this one shows the amount with its decimals, in the
    // line and in the total alike.
    QCOMPARE(cellText(f.sgWastageLst, 0, 4), QStringLiteral("1.5"));
    // This column holds the logged-in user of the page, 孙佳, and not 王明中, who was chosen as the
    // employee in the dialog.
    QCOMPARE(cellText(f.sgWastageLst, 0, 11), QStringLiteral("孙佳"));
    QCOMPARE(cellText(f.sgWastageLst, 1, 3), QStringLiteral("合计"));
    QCOMPARE(cellText(f.sgWastageLst, 1, 4), QStringLiteral("1.5"));
}

// A quantity typed into the wastage dialog over a stock of 10: read as the stock-in reads it, and never
// more than the stock.
void TestPharmacy::wastageTyped_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("left");
    // The digits are full-width characters and must be read as 10. A loss equal to the stock is
    // still allowed and leaves exactly 0.
    QTest::newRow("the whole stock, full-width") << QStringLiteral("１０") << WastageLogic::kMsgSaved << 0.0;
    // The message names the item and its stock with one decimal, so the expected text carries 10.0
    // and not 10.
    QTest::newRow("above the stock") << "11" << WastageLogic::kMsgAboveStock.arg(QStringLiteral("甘草"), QStringLiteral("10.0"))
                                     << 10.0;
    // This is above the stock too, but the limit on the size of a number is reported first.
    QTest::newRow("twenty million") << "20000000" << Figures::kMsgQuantityTooLarge << 10.0;
    // Large in size as well, yet the sign decides the message: a negative quantity is reported as
    // not positive.
    QTest::newRow("negative") << "-20000018" << WastageLogic::kMsgQtyPositive << 10.0;
    QTest::newRow("a fraction") << "2.5" << WastageLogic::kMsgQty << 10.0;
}

void TestPharmacy::wastageTyped()
{
    QFETCH(QString, qty);
    QFETCH(QString, message);
    QFETCH(double, left);
    start();
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 10));
    TpharmacyFrm &f = page();
    TWastageFrm *d = wastageOfLicorice(f);
    QVERIFY(d);
    setText(d->sgWastage1, 0, 1, qty);
    setText(d->sgWastage1, 0, 6, QStringLiteral("B7"));
    choose(d->cbbWastageEmployee, QStringLiteral("王明中"));
    click(d->pnl51);
    QCOMPARE(rec().messages(), QStringList{message});
    QCOMPARE(stock(*inst, 1), left);
    // A stock still at 10 means that the entry was refused, so no wastage line may exist; the
    // accepted entry leaves exactly one. This holds as long as every accepted data row changes the
    // stock.
    QCOMPARE(pharmacydata::count(*inst, QStringLiteral("herb_wastage")), left == 10.0 ? 0 : 1);
}

// 逍遥丸 is used by the pill (丸) and kept in boxes (盒), 40 of them: every movement counts boxes and
// its dialog shows that unit.
void TestPharmacy::stockUnits_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<double>("left");
    QTest::addColumn<QString>("table"); // the movement's line and its unit
    QTest::newRow("wastage") << "wastage" << 38.0 << "herb_wastage";
    QTest::newRow("stock-in") << "stock-in" << 42.0 << "herb_stockIn";
    // Two boxes leave the stock: 40 - 2 = 38, where the stock-in above gives 40 + 2 = 42. The
    // empty table name skips the last check, which reads a movement line.
    QTest::newRow("dispensing") << "dispensing" << 38.0 << "";
}

void TestPharmacy::stockUnits()
{
    QFETCH(QString, path);
    QFETCH(double, left);
    QFETCH(QString, table);
    start();
    // Three units meet in this item: 丸 for use, 盒 for stock, and 瓶 in the specification text. Only
    // 盒 may end up in the movements.
    QVERIFY(addHerb(*inst, 5302, QStringLiteral("逍遥丸"), 40, 2, 1, 1, QStringLiteral("200丸/瓶"), QStringLiteral("丸"),
                    QStringLiteral("盒")));
    TpharmacyFrm &f = page();
    if (path == QLatin1String("dispensing")) {
        const int pat = addPat(*inst, QStringLiteral("张伟"));
        QVERIFY(inst->exec("tcm", "INSERT INTO his_item_lst (shopid, outpatNum, prNo, patid, feeState, drId, prType, "
                                  "outState, wrDate) VALUES (1, 'P003', 'P0031', ?, 1, 2, 1, 0, ?)",
                           {pat, iso(kNow)}));
        // The line states both a dosage of 8 丸 and a quantity of 2 盒. Dispensing has to take the
        // 2; taking the dosage would leave 32 instead of 38.
        QVERIFY(inst->exec("tcm", "INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemId, itemName, itemDosage, "
                                  "itemUnit, itemBigUnit, days, itemNum, itemPrice, prType, grpNo, feeState, drId, wrDate) "
                                  "VALUES (1, 'P003', 'P0031', '成药', 5302, '逍遥丸', '8', '丸', '盒', 1, 2, 18, 1, 3, 1, 2, ?)",
                           {iso(kNow)}));
        click(f.pnlSearchNo);
        select(f.sgFeeNo, 0);
        f.sgFeeNoClick();
        QCOMPARE(cellText(f.sgItem, 0, 5), QStringLiteral("2"));
        QCOMPARE(cellText(f.sgItem, 0, 6), QStringLiteral("盒"));
        click(f.pnlSave);
    } else {
        // Both dialogs share the search and the column positions used here: name 0, quantity 1,
        // unit 2, price 3 and batch 6. That is why one block can fill either grid.
        const bool wastage = path == QLatin1String("wastage");
        click(wastage ? f.pnl32 : f.pnl25);
        // The casts are needed because the conditional operator wants one common type for its two
        // results.
        QWidget *d = wastage ? static_cast<QWidget *>(f.findChild<TWastageFrm *>())
                             : static_cast<QWidget *>(f.findChild<TStockInOdFrm *>());
        QVERIFY(d && d->isVisible());
        TDrugSearch *search = wastage ? f.findChild<TWastageFrm *>()->search : f.findChild<TStockInOdFrm *>()->search;
        QTableWidget *sg = wastage ? f.findChild<TWastageFrm *>()->sgWastage1 : f.findChild<TStockInOdFrm *>()->sgStockIn_1;
        search->edtDrug->setText(QStringLiteral("逍遥"));
        click(search->rows.at(0)->lblAdd);
        QCOMPARE(cellText(sg, 0, 0), QStringLiteral("逍遥丸"));
        QCOMPARE(cellText(sg, 0, 2), QStringLiteral("盒"));
        // Even a unit typed over it: the line counts what the stock counts.
        setText(sg, 0, 2, QStringLiteral("丸"));
        setText(sg, 0, 1, QStringLiteral("2"));
        setText(sg, 0, 3, QStringLiteral("10"));
        setText(sg, 0, 6, QStringLiteral("B7"));
        if (wastage) {
            choose(f.findChild<TWastageFrm *>()->cbbWastageEmployee, QStringLiteral("王明中"));
            click(f.findChild<TWastageFrm *>()->pnl51);
        } else {
            choose(f.findChild<TStockInOdFrm *>()->cbbstockInEmployee, QStringLiteral("孙佳"));
            later();
            click(f.findChild<TStockInOdFrm *>()->pnl27);
        }
    }
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
    QCOMPARE(stock(*inst, 5302), left);
    // Quantity and unit are joined into one text, so a single comparison covers both: the typed 丸
    // must not have been stored, and the quantity must come back as 2 without decimals.
    if (!table.isEmpty())
        QCOMPARE(inst->scalar(QStringLiteral("SELECT innum || unit FROM ") + table).toString(), QStringLiteral("2盒"));
}

// Esc closes the wastage dialog from any of its inputs, as its close button does (the grid emptied).
void TestPharmacy::wastageEscCloses_data()
{
    // The values are object names, resolved with findChild in the test; renaming one of these
    // controls has to be followed here.
    QTest::addColumn<QString>("focus");
    QTest::newRow("search") << QStringLiteral("edtDrug");
    QTest::newRow("grid") << QStringLiteral("sgWastage1");
    QTest::newRow("staff") << QStringLiteral("cbbWastageEmployee");
}

void TestPharmacy::wastageEscCloses()
{
    QFETCH(QString, focus);
    start();
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 10));
    TpharmacyFrm &f = page();
    TWastageFrm *d = wastageOfLicorice(f);
    QVERIFY(d);
    // The problems are joined into one text and compared with an empty one, so a failure prints
    // what is wrong with the layout and not just a count.
    QCOMPARE(testsupport::layoutProblems(d).join(u'\n'), QString());
    QWidget *w = d->findChild<QWidget *>(focus);
    QVERIFY(w);
    // The input needs the focus inside an active window before the key is sent, because each of
    // these controls can handle Esc in its own way before the dialog gets it.
    d->activateWindow();
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!d->isVisible());
    QVERIFY(cellText(d->sgWastage1, 0, 0).isEmpty());
    // The picked item was never saved, so closing must leave the stock as it was.
    QCOMPARE(stock(*inst, 1), 10.0);
}

// Uses one supplier dialog in its two roles: first to maintain the suppliers, then as a pick list
// that returns a name to the grid it was called from. The same dialog object serves both callers,
// so state left from one use would show in the next.
void TestPharmacy::suppliersAndPick()
{
    start();
    QVERIFY(addHerb(*inst, 1, QStringLiteral("甘草"), 10));
    TpharmacyFrm &f = page();
    click(f.pnlPC);
    TCPFrm *cp = f.findChild<TCPFrm *>();
    QVERIFY(cp && cp->isVisible());
    // The hint belongs to the pick only. It is hidden when the dialog is opened for maintenance
    // and checked as visible further down, where a grid asks for a supplier.
    QVERIFY(!cp->pnlHint->isVisible());
    cp->imgAddClick();
    QVERIFY(cp->pnlAddCp->isVisible());
    QCOMPARE(cp->pnlTitle->text(), QStringLiteral("添加供应商"));
    cp->edtCpName->setText(QStringLiteral("同仁堂"));
    cp->edtTel->setText(QStringLiteral("010-67012345"));
    click(cp->pnlSave);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
    QCOMPARE(cellText(cp->sgCP, 0, 0), QStringLiteral("同仁堂"));
    rec().clear();
    // The blanks around the name must not make it a different supplier: it is compared without
    // them and refused as a duplicate. The panel stays open after a save, so the next name can be
    // typed at once.
    cp->edtCpName->setText(QStringLiteral(" 同仁堂 "));
    click(cp->pnlSave);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("供应商名称重复")});
    QCOMPARE(pharmacydata::count(*inst, QStringLiteral("shop_cp")), 1);
    // Changing: the row's values in the panel, saved under its id.
    rec().clear();
    select(cp->sgCP, 0);
    // Loads the selected row into the panel and keeps its id. The save then changes that supplier,
    // answers with 修改成功, and does not count its own name as a duplicate.
    cp->N1Click();
    QCOMPARE(cp->pnlTitle->text(), QStringLiteral("修改供应商"));
    QCOMPARE(cp->edtTel->text(), QStringLiteral("010-67012345"));
    cp->edtContact->setText(QStringLiteral("刘海涛"));
    click(cp->pnlSave);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("修改成功")});
    QCOMPARE(cellText(cp->sgCP, 0, 1), QStringLiteral("刘海涛"));
    // "×" forgets the change: the next save adds.
    cp->Panel56Click();
    QVERIFY(cp->editedId().isEmpty());
    // A failed read offers "[刷新]", whose click reads again.
    QVERIFY(inst->exec(QStringLiteral("tcm"), QStringLiteral("ALTER TABLE shop_cp RENAME TO shop_cp_away")));
    // With the table renamed away the query really fails. The old rows must disappear as well, so
    // that an outdated list is not taken for the current one.
    cp->GetShopCP();
    QVERIFY(cp->readFailed());
    QCOMPARE(cp->pnlPro->text(), QStringLiteral("[刷新]"));
    QVERIFY(cellText(cp->sgCP, 0, 0).isEmpty());
    QVERIFY(inst->exec(QStringLiteral("tcm"), QStringLiteral("ALTER TABLE shop_cp_away RENAME TO shop_cp")));
    rec().clear();
    click(cp->pnlPro);
    QVERIFY(!cp->readFailed());
    QCOMPARE(cellText(cp->sgCP, 0, 0), QStringLiteral("同仁堂"));
    cp->imgCloseClick();

    // The pick from the plan panel's "供货商" column.
    f.pnlBtnXDDClick();
    f.pnl19Click();
    // Column 5 is the supplier column of the plan grid, and the chosen name comes back to this
    // very cell. In the stock-in grid the supplier is in column 8.
    f.sgHerb->setCurrentCell(0, 5);
    f.sgHerbDblClick();
    QVERIFY(cp->isVisible());
    QVERIFY(cp->pnlHint->isVisible());
    // Runs the timer's step by hand so that the test can select a supplier without waiting for the
    // timer.
    cp->Timer1Timer();
    select(cp->sgCP, 0);
    cp->sgCPDblClick();
    QVERIFY(!cp->isVisible());
    QCOMPARE(cellText(f.sgHerb, 0, 5), QStringLiteral("同仁堂"));

    // And from the stock-in entry grid's.
    f.pnl25Click();
    TStockInOdFrm *d = f.findChild<TStockInOdFrm *>();
    d->search->edtDrug->setText(QStringLiteral("甘草"));
    click(d->search->rows.at(0)->lblAdd);
    d->sgStockIn_1->setCurrentCell(0, 8);
    d->sgStockIn_1DblClick();
    QVERIFY(cp->isVisible());
    cp->Timer1Timer();
    select(cp->sgCP, 0);
    cp->sgCPDblClick();
    QCOMPARE(cellText(d->sgStockIn_1, 0, 8), QStringLiteral("同仁堂"));
}

// Adds an item through the dialog and follows its name: brackets are checked and partly converted,
// the saved signal reports the new id, and the main window's price list knows the item without
// being reloaded by the test.
void TestPharmacy::newItemReloadsPriceList()
{
    start();
    QVERIFY(addHerb(*inst, 7, QStringLiteral("黄芪"), 10));
    QVERIFY(win->GetHerbPriceList());
    // Proves that the name is missing from the list loaded beforehand, so finding it after the
    // save can only come from a reload.
    QCOMPARE(win->LstHerbPrice.indexOf(QStringLiteral("甘草(炙）")), -1);
    TpharmacyFrm &f = page();
    click(f.pnlAddGoods);
    TAddGoodsFrm *d = f.findChild<TAddGoodsFrm *>();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->cbbClass->currentText(), QStringLiteral("中药"));
    QCOMPARE(d->cbbUseUnit->currentText(), QStringLiteral("g"));
    QCOMPARE(d->cbbSaleUint->currentText(), QStringLiteral("盒"));
    QCOMPARE(d->edtStock->text(), QStringLiteral("0"));
    d->edtName->setText(QStringLiteral("(炙)甘草"));
    d->edtPrice->setText(QStringLiteral("0.3"));
    click(d->pnl14);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("括号不能为名称的第一个字符")});
    rec().clear();
    // Both brackets are typed full-width. The opening one is stored as a plain ( while the closing
    // one stays as typed, and the field shows the stored form. The price list is searched with
    // this mixed spelling.
    d->edtName->setText(QStringLiteral("甘草（炙）"));
    QSignalSpy saved(d, &TAddGoodsFrm::saved);
    click(d->pnl14);
    QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
    QCOMPARE(d->edtName->text(), QStringLiteral("甘草(炙）"));
    QCOMPARE(saved.size(), 1);
    // 8 follows the highest id so far, the 7 given to 黄芪 above. The checks in the database below
    // rely on it.
    QCOMPARE(saved.at(0).at(0).toLongLong(), 8LL);
    QVERIFY(win->LstHerbPrice.indexOf(QStringLiteral("甘草(炙）")) >= 0);
    // The stored length is 2, the characters of 甘草 before the bracket; the full name has 5.
    QCOMPARE(inst->scalar(QStringLiteral("SELECT strlen FROM herb WHERE id = 8")).toInt(), 2);
    // Saved twice: one row, nothing said.
    rec().clear();
    click(d->pnl14);
    QVERIFY(rec().messages().isEmpty());
    // 黄芪 and the one new item: the repeated save added nothing.
    QCOMPARE(pharmacydata::count(*inst, QStringLiteral("herb")), 2);
    click(d->pnl15);
    QVERIFY(d->edtName->text().isEmpty());
    // The price settings open their own.
    QVERIFY(Pharmacy::openAddGoods());
}

// Walks through the screens with the demo data and grabs each when asked to. The steps build on
// one another: the plan saved first is the one booked in, and the booked document then feeds the
// list and the statistics.
void TestPharmacy::screens()
{
    start(true);
    // The day's paid prescriptions of the demo's visits, with a decoction order and a plan.
    const int pat1 = 1;
    const int pat2 = 3;
    addPrescription(*inst, QStringLiteral("000101_00001090001"), pat1, true,
                    {{5001, QStringLiteral("甘草"), 6, 7}, {5003, QStringLiteral("黄芪"), 15, 7}}, kNow,
                    QStringLiteral("代煎"));
    addPrescription(*inst, QStringLiteral("000101_00001094001"), pat2, true, {{5001, QStringLiteral("甘草"), 6, 5}}, kNow);
    addDecoction(*inst, QStringLiteral("000101_00001090001"), pat1, QStringLiteral("张伟"), QStringLiteral("13911112222"));
    // The order of the two updates matters. Both herbs are set to 40 first, and since 40 is not
    // below 40, the second update leaves them alone while it lifts the items that were lower.
    // These two are then the low ones for the plan.
    inst->exec(QStringLiteral("tcm"), QStringLiteral("UPDATE herb SET stock = 40 WHERE id IN (5001, 5003)"));
    inst->exec(QStringLiteral("tcm"), QStringLiteral("UPDATE herb SET stock = 800 WHERE stock < 40"));
    TpharmacyFrm &f = page();
    f.pnlSearchNoClick();
    select(f.sgFeeNo, 0);
    f.sgFeeNoClick();
    testsupport::grabIfAsked(&f, QStringLiteral("pharmacy_dispensing"));

    f.pg->setCurrentWidget(f.tsCGJ);
    f.pnlBtnXDDClick();
    f.pnl19Click();
    setText(f.sgHerb, 0, 2, QStringLiteral("500"));
    setText(f.sgHerb, 1, 2, QStringLiteral("500"));
    choose(f.cbbPurchaseEmployee, QStringLiteral("王明中"));
    later();
    f.pnl21Click();
    // Saving closed the panel, so it is opened and filled again to have the saved plan and the
    // entry panel in the same picture.
    f.pnlBtnXDDClick();
    f.pnl19Click();
    testsupport::grabIfAsked(&f, QStringLiteral("pharmacy_plans"));
    f.pnlClosepnlPurchaseClick();

    f.pnl25Click();
    TStockInOdFrm *d = f.findChild<TStockInOdFrm *>();
    // Loads the open plans at once instead of waiting for the timer; the next lines need the plan
    // in row 0.
    d->Timer1Timer();
    select(d->sgStockInLst_1, 0);
    d->sgStockInLst_1Click();
    setText(d->sgStockIn_1, 0, 1, QStringLiteral("500"));
    setText(d->sgStockIn_1, 0, 3, QStringLiteral("0.06"));
    // Typed only to have the result list open in the picture. The search is reset right after the
    // grab, and nothing from it is added to the document.
    d->search->edtDrug->setText(QStringLiteral("黄"));
    testsupport::grabIfAsked(d, QStringLiteral("pharmacy_stockin_dialog"));
    d->search->reset();
    setText(d->sgStockIn_1, 1, 1, QStringLiteral("500"));
    setText(d->sgStockIn_1, 1, 3, QStringLiteral("0.09"));
    choose(d->cbbstockInEmployee, QStringLiteral("孙佳"));
    later();
    // Both rows have quantity and price by now; the second was filled after the grab, so the
    // picture shows a half-finished entry.
    d->pnl27Click();
    d->close();
    f.pg->setCurrentWidget(f.tsRKD);
    select(f.sgStockInLst, 0);
    f.sgStockInLstClick();
    testsupport::grabIfAsked(&f, QStringLiteral("pharmacy_stockin"));
    f.pnl109Click();
    f.pnl118Click();
    testsupport::grabIfAsked(&f, QStringLiteral("pharmacy_stockin_statistics"));
    f.pnl112Click();

    f.pnl32Click();
    TWastageFrm *w = f.findChild<TWastageFrm *>();
    w->search->edtDrug->setText(QStringLiteral("甘草"));
    click(w->search->rows.at(0)->lblAdd);
    setText(w->sgWastage1, 0, 1, QStringLiteral("3"));
    setText(w->sgWastage1, 0, 6, QStringLiteral("20250301"));
    testsupport::grabIfAsked(w, QStringLiteral("pharmacy_wastage_dialog"));
    choose(w->cbbWastageEmployee, QStringLiteral("孙佳"));
    w->pnl51Click();
    w->close();
    f.pg->setCurrentWidget(f.tsHS);
    testsupport::grabIfAsked(&f, QStringLiteral("pharmacy_wastage"));

    f.pg->setCurrentWidget(f.tsKC);
    testsupport::grabIfAsked(&f, QStringLiteral("pharmacy_stock"));

    f.pnlPCClick();
    TCPFrm *cp = f.findChild<TCPFrm *>();
    cp->Timer1Timer();
    testsupport::grabIfAsked(cp, QStringLiteral("pharmacy_suppliers"));
    cp->imgAddClick();
    testsupport::grabIfAsked(cp, QStringLiteral("pharmacy_suppliers_add"));
    cp->close();
    f.pnlAddGoodsClick();
    testsupport::grabIfAsked(f.findChild<TAddGoodsFrm *>(), QStringLiteral("pharmacy_addgoods"));
    // The plan, the stock-in and the wastage each report this once. The recorder is not cleared
    // during this test, so fewer than three means that one of the saves was refused and its
    // picture shows the wrong state.
    QVERIFY(rec().messages().count(QStringLiteral("保存成功")) >= 3);
    // The panel for adding a supplier was opened for its picture but never saved, so the demo's
    // three suppliers are all there is.
    QCOMPARE(inst->scalar(QStringLiteral("SELECT count(*) FROM shop_cp WHERE shopId = 1")).toInt(), 3);
}

// Supplies main() with the QApplication that widgets need. The .moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestPharmacy)
#include "tst_pharmacy.moc"
