// The therapy page inside the consultation form on a demo installation: a pick at its special price, a
// package-paid item, the save with the package drawn down, the course record, the plan preview, the
// item tree, the navel-needle picker and the acupoint viewer; grabs of each (VORN_GRAB_DIR).
#include "common/DemoFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "DemoVisit.h"
#include "consultation/AIMain.h"
#include "core/Clock.h"
#include "core/Dictionary.h"
#include "core/GuiParts.h"
#include "core/Icons.h"
#include "core/Panel.h"
#include "prescriptions/BGQZ.h"
#include "prescriptions/OpeRcd.h"
#include "prescriptions/OpeTree.h"
#include "prescriptions/OpeView.h"
#include "prescriptions/Ope_M.h"
#include "prescriptions/Pages.h"
#include "billing/FeeLogic.h"
#include "core/Rounding.h"
#include "frontdesk/FrontdeskLinks.h"
#include "frontdesk/RegListLogic.h"
#include "frontdesk/Pages.h"
#include "prescriptions/ViewAcu.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

using testsupport::child;

namespace {
const QString kToday = QStringLiteral("000101_00001103000"); // 陈静, today, therapist 3
const QString kCourse = QStringLiteral("000101_00001200830"); // 陈静's therapy episode, 10 days ago
}

class TestOpePages : public QObject, public DemoFixture {
    Q_OBJECT

    std::unique_ptr<TAiMainFrm> form(const QString &age = QStringLiteral("34"))
    {
        return demovisit::open(*dict, {3, QStringLiteral("赵立伟"), QStringLiteral("理疗师")}, kToday,
                               {5, QStringLiteral("陈静"), QStringLiteral("女"), age, QStringLiteral("13555556666")});
    }
    static QString cell(TOpe_MFrm *p, int g, int r, int c)
    {
        auto *it = p->arrOpe_MModFra[size_t(g)]->sgItem->item(r, c);
        return it ? it->text() : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startDemo());
        dict->GetDrInfo(QStringLiteral("1"));
        PrescriptionEditors::herbalFactory.set({});
        PrescriptionEditors::patentFactory.set({});
        PrescriptionEditors::therapyFactory.set(
            [this](PrescriptionHost &host) -> TherapyEditor * { return new TOpe_MFrm(&host, *dict); });
        registerTherapyWindows();
    }

    void writeSaveWithPackage()
    {
        auto f = form();
        auto *page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        QVERIFY(page);
        QVERIFY(!child<TPanel>(*f, "pnlPr4")->isHidden());

        // 电针: list price 40, special price 25 in its window.
        page->sgTMP = page->arrOpe_MModFra[1]->sgItem;
        page->SearchOpe(QStringLiteral("电针"), OpeM::SearchScope::Everything);
        QVERIFY(!page->pnlLst->isHidden());
        page->pickLine(0);
        QCOMPARE(cell(page, 1, 1, OpeM::ColName), QStringLiteral("电针"));
        QCOMPARE(cell(page, 1, 1, OpeM::ColDis), QStringLiteral("15"));
        QCOMPARE(cell(page, 1, 1, OpeM::ColRec), QStringLiteral("25"));
        // The prices are the price list's: no typing, and what a delegate would write anyway is undone.
        QTableWidget *sg = page->arrOpe_MModFra[1]->sgItem;
        for (int c : {OpeM::ColPrice, OpeM::ColDis, OpeM::ColRec, OpeM::ColUnit})
            QVERIFY(!(sg->item(1, c)->flags() & Qt::ItemIsEditable));
        for (int c : {OpeM::ColNum, OpeM::ColRemark})
            QVERIFY(sg->item(1, c)->flags() & Qt::ItemIsEditable);
        sg->item(1, OpeM::ColRec)->setText(QStringLiteral("1"));
        sg->item(1, OpeM::ColPrice)->setText(QStringLiteral("1"));
        sg->item(1, OpeM::ColDis)->setText(QStringLiteral("39"));
        QCOMPARE(cell(page, 1, 1, OpeM::ColRec), QStringLiteral("25"));
        QCOMPARE(cell(page, 1, 1, OpeM::ColDis), QStringLiteral("15"));
        page->arrOpe_MModFra[1]->cbbDay->setCurrentText(QStringLiteral("5"));
        page->arrOpe_MModFra[1]->sgItem->item(1, OpeM::ColNum)->setText(QStringLiteral("2"));
        QCOMPARE(page->computeFeeAndShowCount(), 250.0);
        QCOMPARE(child<TPanel>(*f, "pnlPr4")->text(), child<TPanel>(*f, "pnlPr4")->toolTip() + QStringLiteral("(1项)"));
        page->arrOpe_MModFra[1]->sgItem->item(1, OpeM::ColNum)->setText(QStringLiteral("31"));
        QCOMPARE(page->ChkDosage(), QStringLiteral("数量不能超过30"));
        page->arrOpe_MModFra[1]->sgItem->item(1, OpeM::ColNum)->setText(QStringLiteral("2"));

        // 艾条灸 from the patient's package (6 uses left): a group of its own, 2 a day for 3 days.
        QVERIFY(page->addTreeItem({QStringLiteral("艾条灸"), QStringLiteral("艾灸"), QStringLiteral("7006"), 30, 0, {}}));
        QCOMPARE(cell(page, 2, 1, OpeM::ColRemark), QStringLiteral("套餐支付"));
        QCOMPARE(cell(page, 2, 1, OpeM::ColNum), QStringLiteral("1"));
        const QString perUse = cell(page, 2, 1, OpeM::ColRec);
        QTableWidget *pg = page->arrOpe_MModFra[2]->sgItem;
        for (int c : {OpeM::ColName, OpeM::ColPrice, OpeM::ColDis, OpeM::ColRec, OpeM::ColRemark})
            QVERIFY(!(pg->item(1, c)->flags() & Qt::ItemIsEditable));
        pg->item(1, OpeM::ColRec)->setText(QStringLiteral("0"));
        pg->item(1, OpeM::ColRemark)->setText(QString());
        QCOMPARE(cell(page, 2, 1, OpeM::ColRec), perUse);
        QCOMPARE(cell(page, 2, 1, OpeM::ColRemark), QStringLiteral("套餐支付"));
        page->arrOpe_MModFra[2]->sgItem->item(1, OpeM::ColNum)->setText(QStringLiteral("2"));
        page->arrOpe_MModFra[2]->cbbDay->setCurrentText(QStringLiteral("4"));
        QCOMPARE(page->ChkDosage(), QStringLiteral("套餐剩余次数小于当前数量"));
        page->arrOpe_MModFra[2]->cbbDay->setCurrentText(QStringLiteral("3"));
        QCOMPARE(page->ChkDosage(), QString());

        Chips::Chip chip;
        chip.caption = QStringLiteral("颈肩酸痛");
        QVERIFY(f->AddSelSym(Chips::Group::SelSym, chip));
        testsupport::grabIfAsked(f.get(), QStringLiteral("therapy_page"));
        rec().clear();
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(count("SELECT distimes FROM ope_package_pat WHERE patid = 5"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 4", {kToday}), 2);
        QCOMPARE(count("SELECT itemNum FROM his_item WHERE outpatNum = ? AND packageId > 0 AND feeState = 1", {kToday}), 6);
        QCOMPARE(count("SELECT itemSum FROM his_item WHERE outpatNum = ? AND itemName = '电针'", {kToday}), 250);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND itemName = '电针' AND itemPrice = 40 "
                       "AND itemDisPrice = 15 AND itemRecPrice = 25", {kToday}), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND packageId > 0 AND itemRecPrice = ?",
                       {kToday, perUse.toDouble()}), 1);
        QCOMPARE(count("SELECT feeState FROM his_item_lst WHERE outpatNum = ? AND prType = 2", {kToday}), 0);
        QCOMPARE(page->prNo(), kToday.left(17) + "4");

        // Opened again: the rows come back stored; nothing to write.
        f.reset();
        auto g = form();
        page = dynamic_cast<TOpe_MFrm *>(g->therapyEditor());
        QCOMPARE(cell(page, 1, 1, OpeM::ColNum), QStringLiteral("2"));
        QCOMPARE(page->arrOpe_MModFra[1]->cbbDay->currentText(), QStringLiteral("5"));
        QVERIFY(page->GetSQL().isEmpty());
    }

    // A work-list card's "理疗记录" reaches the course record of that visit and prescription.
    // After a pick from the search list the focus is back on the grid, at the picked row: the next keys
    // never land in another box (group 1's plan name).
    void pickGivesFocusBackToGrid()
    {
        auto f = form();
        auto *page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        QVERIFY(page);
        f->pnlPr4Click();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        QTableWidget *grid = page->arrOpe_MModFra[1]->sgItem;
        const OpeM::Group &g = page->model.group(1);
        int row = 1;  // the first free row (the visit may hold saved ones)
        while (row < g.rowCount() && g.rows[row].named())
            ++row;
        QVERIFY(row < g.rowCount() && row < grid->rowCount());
        grid->setFocus();
        grid->setCurrentCell(row, OpeM::ColName);
        grid->setItem(row, OpeM::ColName, new QTableWidgetItem(QStringLiteral("拔罐")));
        auto *list = child<QListWidget>(*page, "lstOpe");
        QVERIFY2(list->isVisible(), qPrintable(QString::number(list->count())));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(cell(page, 1, row, OpeM::ColName), QStringLiteral("拔罐"));
        QVERIFY(g.rows[row].hasItem());
        QVERIFY(!list->isVisible());
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->currentRow(), row);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("tc"));
        QCOMPARE(page->arrOpe_MModFra[1]->edtTitle->text(), QString());
        QCOMPARE(page->model.group(1).title, QString());
    }

    // Tab walks a group's grid once and goes on, through every group, to the last group's usage box, and
    // the page scrolls it into view; Shift+Tab from a grid's first cell goes back to the group's title.
    // The first group, made with the page, looks as the groups added later do.
    void groupsLookAlike()
    {
        auto f = form();
        auto *page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        QVERIFY(page);
        f->pnlPr4Click();
        demovisit::addThreeTherapyGroups(*page);
        for (TPanel *TOpe_MModFra::*b : {&TOpe_MModFra::pnlAcuLst, &TOpe_MModFra::pnlBGQZ, &TOpe_MModFra::pnlAdd})
            QCOMPARE(QFontInfo((page->groupFrame(1)->*b)->font()).pixelSize(),
                     QFontInfo((page->groupFrame(3)->*b)->font()).pixelSize());
    }

    void tabReachesTheLastGroup_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("grid") << false;
        QTest::newRow("cell editor") << true;
    }
    void tabReachesTheLastGroup()
    {
        QFETCH(bool, editing);
        auto f = form();
        auto *page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        QVERIFY(page);
        // As wide as on a 1366 x 768 screen.
        f->setResultWidth(396);
        QCoreApplication::processEvents();
        f->resize(1366 - 260, 768 - 55);
        f->pnlPr4Click();
        demovisit::addThreeTherapyGroups(*page);
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        QTableWidget *grid = page->groupFrame(1)->sgItem;
        // A remark longer than the page has room for: the grid scrolls sideways.
        grid->item(1, OpeM::ColRemark)->setText(QStringLiteral("颈肩部推拿后再拔罐十分钟，拔罐后注意保暖避风"));
        QCoreApplication::processEvents();
        grid->setFocus();
        grid->setCurrentCell(1, OpeM::ColName);
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), page->groupFrame(1)->edtTitle);
        grid->setFocus();
        // The grid's last cell, as the user leaves it after typing into it.
        grid->setCurrentCell(grid->rowCount() - 1, OpeM::ColUseway - 1);
        if (editing) {
            grid->editItem(grid->currentItem());
            QVERIFY(QApplication::focusWidget() != grid && grid->isAncestorOf(QApplication::focusWidget()));
        }
        QComboBox *usage = page->groupFrame(3)->cbbUseway;
        for (int i = 0; i < 200 && QApplication::focusWidget() != usage; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), usage);
        // The grids left show their names again.
        QVERIFY(grid->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(grid->horizontalScrollBar()->value(), 0);
        const QRect shown(usage->mapTo(page->sb->viewport(), QPoint(0, 0)), usage->size());
        QVERIFY(page->sb->viewport()->rect().contains(shown));
    }

    void workListOpensCourseRecord()
    {
        registerPrescriptionPages();
        registerFrontdeskPages();
        const FrontdeskLinks::OpenTherapyRecord open = FrontdeskLinks::openTherapyRecord.get();
        QVERIFY(open);
        rec().clear();
        open(kCourse, kCourse.left(17) + "4");
        QVERIFY(rec().messages().isEmpty());
        TOpeRcdFrm *rcd = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TOpeRcdFrm *>(w))
                rcd = f;
        QVERIFY(rcd && rcd->isVisible());
        QCOMPARE(rcd->card.outpatNum, kCourse);
        QCOMPARE(rcd->card.prNo, kCourse.left(17) + "4");
        rcd->close();
    }

    void courseRecord()
    {
        TOpeRcdFrm rcd(*dict);
        bool marked = false;
        rcd.open({kCourse, kCourse.left(17) + "4", QStringLiteral("陈静"), QStringLiteral("13555556666"),
                  [&marked] { marked = true; }});
        rcd.tmrTimer();
        QCOMPARE(rcd.sgRcd->rowCount(), 5); // three sessions, the title row and a spare row
        QCOMPARE(rcd.sgRcd->item(1, 1)->text(), QStringLiteral("赵立伟"));
        rec().clear();
        rcd.cbbDr->setCurrentText(QStringLiteral("无此人"));
        testsupport::click(rcd.pnlSave);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("执行人未填写")});
        rcd.cbbDr->setCurrentIndex(rcd.cbbDr->findText(QStringLiteral("赵立伟")));
        rec().clear();
        testsupport::click(rcd.pnlSave);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(rcd.sgRcd->item(4, 1)->text(), QStringLiteral("赵立伟"));
        QCOMPARE(count("SELECT COUNT(*) FROM ope_rcd WHERE OutpatNum = ?", {kCourse}), 4);
        testsupport::grabIfAsked(&rcd, QStringLiteral("therapy_course"));
        rec().clear();
        testsupport::click(rcd.pnlComp);
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("本疗程记录已完成")});
        QVERIFY(marked);
        QCOMPARE(count("SELECT outState FROM his_item_lst WHERE prNo = ?", {kCourse.left(17) + "4"}), 1);
        marked = false;
        rec().clear();
        rcd.pnlCompClick();
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("没有未结束的疗程")});
        QVERIFY(!marked);
    }

    // The consultation's "¥" follows every change of the therapy page, also those made through another
    // window: a plan taken from its preview, a navel-needle point ticked and unticked.
    void totalFollowsTheTherapyPage()
    {
        auto f = form();
        auto *page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        QVERIFY(page);
        auto *price = child<QLineEdit>(*f, "edtPrice");
        auto expected = [page] { return QString::number(page->model.CalaFee(), 'f', 0); };
        const QString start = price->text();
        QCOMPARE(start, expected());

        // The plan's acupoints cost nothing here: a total left stale shows that the copy recomputed it.
        price->clear();
        page->GetAcu(QStringLiteral("胃痛针灸方案"));
        TOpeViewFrm *v = TOpeViewFrm::instance(*dict, nullptr);
        v->Ope_MFrm3->imgChkClick(1);
        v->pnlOKClick();
        QCOMPARE(price->text(), start);
        QCOMPARE(price->text(), expected());

        int idx = 0;
        for (int g = 1; g <= OpeM::kGroups && !idx; ++g)
            if (page->model.group(g).title == QStringLiteral("胃痛针灸方案"))
                idx = g;
        QVERIFY(idx > 0);
        const QString withPlan = price->text();
        const double point = page->dict().GetHerbPriceById(QStringLiteral("2286"), QStringLiteral("3")); // 离火
        TBGQZFrm *b = TBGQZFrm::instance(nullptr);
        b->open(page, idx);
        price->clear();
        b->areaClick(2286);
        QCOMPARE(price->text(), expected());
        QCOMPARE(price->text(), QString::number(withPlan.toDouble() + point, 'f', 0));
        price->clear();
        b->areaClick(2286);
        QCOMPARE(price->text(), withPlan);
        b->close();
    }

    // A plan previewed for a child tells the children's rule with every group's method, and the group taken
    // onto the page keeps it; for an adult neither does.
    void planPreviewTellsTheChildrensRule_data()
    {
        QTest::addColumn<QString>("age");
        QTest::addColumn<bool>("child");
        QTest::newRow("3 years") << QStringLiteral("3") << true;
        QTest::newRow("13 years") << QStringLiteral("13") << true;
        QTest::newRow("34 years") << QStringLiteral("34") << false;
    }
    void planPreviewTellsTheChildrensRule()
    {
        QFETCH(QString, age);
        QFETCH(bool, child);
        auto f = form(age);
        auto *page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        QVERIFY(page);
        const QString rule = QStringLiteral("小儿不宜留针；囟门未闭者头顶部腧穴不宜针刺");
        page->GetAcu(QStringLiteral("眩晕针灸方案"));
        TOpeViewFrm *v = TOpeViewFrm::instance(*dict, nullptr);
        QVERIFY(v->isVisible());
        for (int g : {1, 2}) {
            QVERIFY(v->Ope_MFrm3->model.group(g).visible);
            QCOMPARE(v->Ope_MFrm3->groupFrame(g)->edtUseway->toPlainText().contains(rule), child);
        }
        QVERIFY(v->Ope_MFrm3->groupFrame(1)->edtUseway->toPlainText().startsWith(QStringLiteral("毫针泻太冲")));
        v->Ope_MFrm3->imgChkClick(1);
        v->pnlOKClick();
        QVERIFY(!v->isVisible());
        int idx = 0;
        for (int g = 1; g <= OpeM::kGroups && !idx; ++g)
            if (page->model.group(g).title == QStringLiteral("眩晕针灸方案"))
                idx = g;
        QVERIFY(idx > 0);
        QCOMPARE(page->groupFrame(idx)->edtUseway->toPlainText().contains(rule), child);
    }

    void previewTreePickerViewer()
    {
        auto f = form();
        auto *page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        page->GetAcu(QStringLiteral("胃痛针灸方案"));
        TOpeViewFrm *v = TOpeViewFrm::instance(*dict, nullptr);
        QVERIFY(v->isVisible());
        QCOMPARE(v->Ope_MFrm3->model.group(1).names(), (QStringList{"中脘", "足三里", "内关", "公孙"}));
        QVERIFY(!v->Ope_MFrm3->pnlAdjust->isHidden());
        v->resize(1100, 800);
        testsupport::grabIfAsked(v, QStringLiteral("therapy_preview"));
        rec().clear();
        v->pnlOKClick();
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("至少选择一组方案")});
        v->Ope_MFrm3->imgChkClick(1);
        v->pnlOKClick();
        QVERIFY(!v->isVisible());
        // The visit holds the two stored groups of the first case: the plan's group comes third.
        QCOMPARE(page->model.group(3).title, QStringLiteral("胃痛针灸方案"));
        QCOMPARE(page->model.group(3).namedCount(), 4);

        TOpeTreeFrm *t = TOpeTreeFrm::instance(nullptr);
        t->setPage(page);
        t->tmr1Timer();
        t->show();
        QVERIFY(t->tvOpe->topLevelItemCount() >= 3);
        t->edtSearch->setText(QStringLiteral("护理"));
        t->edtSearchChange();
        QTreeWidgetItem *cls = t->tvOpe->currentItem();
        QVERIFY(cls);
        t->tvOpeClick(cls);
        QVERIFY(cls->childCount() >= 3);
        t->tvOpeDblClick(cls->child(0));
        QCOMPARE(page->model.group(4).rows[1][OpeM::ColName], cls->child(0)->text(0));
        // Enter on a node adds it as the double click does; Esc closes the tree.
        auto rowsNamed = [&page](const QString &name) {
            int n = 0;
            for (int g = 1; g <= OpeM::kGroups; ++g)
                for (const OpeM::Row &row : page->model.group(g).rows)
                    n += row[OpeM::ColName] == name;
            return n;
        };
        const QString second = cls->child(1)->text(0);
        const int before = rowsNamed(second);
        t->activateWindow();
        QApplication::setActiveWindow(t);
        t->tvOpe->setFocus();
        t->tvOpe->setCurrentItem(cls->child(1));
        QTest::keyClick(t->tvOpe, Qt::Key_Return);
        QCOMPARE(rowsNamed(second), before + 1);
        // Typing keeps the keyboard in the search box and picks the best fit: "gjj" is 隔姜灸 (of the class
        // 艾灸, not opened yet), not the first node holding a "G" (感冒); Enter goes to it, a second Enter
        // adds it.
        t->edtSearch->clear();
        t->edtSearch->setFocus();
        QTest::keyClicks(t->edtSearch, QStringLiteral("gjj"));
        QVERIFY(t->edtSearch->hasFocus());
        QVERIFY(t->tvOpe->currentItem());
        QCOMPARE(t->tvOpe->currentItem()->text(0), QStringLiteral("隔姜灸"));
        QTest::keyClick(t->edtSearch, Qt::Key_Return);
        QVERIFY(t->tvOpe->hasFocus());
        QCOMPARE(t->tvOpe->currentItem()->text(0), QStringLiteral("隔姜灸"));
        const int moxa = rowsNamed(QStringLiteral("隔姜灸"));
        QTest::keyClick(t->tvOpe, Qt::Key_Return);
        QCOMPARE(rowsNamed(QStringLiteral("隔姜灸")), moxa + 1);
        // A text nothing holds selects nothing.
        t->edtSearch->setFocus();
        QTest::keyClicks(t->edtSearch, QStringLiteral("q"));
        QVERIFY(!t->tvOpe->currentItem());
        testsupport::grabIfAsked(t, QStringLiteral("therapy_tree"));
        QTest::keyClick(t->tvOpe, Qt::Key_Escape);
        QVERIFY(!t->isVisible());

        TBGQZFrm *b = TBGQZFrm::instance(nullptr);
        b->open(page, 4);
        b->areaClick(2286);
        QVERIFY(page->model.chk(QStringLiteral("2286")));
        QVERIFY(b->ticked(2286));
        testsupport::grabIfAsked(b, QStringLiteral("therapy_navel"));
        // A click on the tick is a click on its direction: the point goes, and a click on the area brings it back.
        QTest::mouseClick(b->ticks[6], Qt::LeftButton);
        QVERIFY(!page->model.chk(QStringLiteral("2286")));
        QVERIFY(!b->ticked(2286));
        QTest::mouseClick(b->areas[6], Qt::LeftButton);
        QVERIFY(page->model.chk(QStringLiteral("2286")) && b->ticked(2286));
        b->areaClick(2286);
        QVERIFY(!page->model.chk(QStringLiteral("2286")));

        TViewAcuFrm *va = TViewAcuFrm::instance(nullptr);
        va->show();
        va->GetAcu(QStringLiteral("6017"));
        QVERIFY(va->title().contains(QStringLiteral("足三里")));
        QVERIFY(!va->imgAcu->isHidden());
        QVERIFY(va->edtContent->toPlainText().contains(QStringLiteral("犊鼻下3寸")));
        testsupport::grabIfAsked(va, QStringLiteral("therapy_acuview"));
        // A therapy item is no acupoint: the viewer stays as it was.
        QVERIFY(!va->GetAcu(QStringLiteral("7001")));
        QVERIFY(va->title().contains(QStringLiteral("足三里")));
        QVERIFY(va->edtContent->toPlainText().contains(QStringLiteral("犊鼻下3寸")));
        testsupport::grabIfAsked(f.get(), QStringLiteral("therapy_page_plan"));
    }

    // A package-paid item double-clicked in the item tree notes itself among the findings, so a therapist
    // who adds only that item saves the visit. A double click on its row (its price, say) opens no
    // acupoint viewer; on an acupoint's row it does. On a fresh demo: the package is whole.
    void packageItemFromTheTree()
    {
        m_oldDict = std::move(dict); // the windows of the cases before keep theirs
        inst.reset();
        QVERIFY(startDemo());
        dict->GetDrInfo(QStringLiteral("1"));
        auto f = form();
        f->pnlPr4Click();
        auto *page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        QVERIFY(page);
        QCOMPARE(f->chips().count(Chips::Group::SelSym), 0);
        TOpeTreeFrm *t = TOpeTreeFrm::instance(nullptr);
        t->setPage(page);
        t->tmr1Timer();
        QTreeWidgetItem *moxa = nullptr;
        for (QTreeWidgetItem *n : t->tvOpe->findItems(QStringLiteral("艾灸"), Qt::MatchExactly | Qt::MatchRecursive))
            if (n->parent() && n->parent()->text(0) == QStringLiteral("自定义"))
                moxa = n;
        QVERIFY(moxa);
        t->tvOpeClick(moxa);
        QTreeWidgetItem *item = nullptr;
        for (int i = 0; i < moxa->childCount(); ++i)
            if (moxa->child(i)->text(0) == QStringLiteral("艾条灸"))
                item = moxa->child(i);
        QVERIFY(item);
        rec().clear();
        t->tvOpeDblClick(item);
        t->hide();
        QCOMPARE(rec().messages(), QStringList());
        QCOMPARE(f->chips().count(Chips::Group::SelSym), 1);
        const Chips::Chip &chip = f->chips().chip(Chips::Group::SelSym, 0);
        QCOMPARE(chip.caption, QStringLiteral("艾条灸"));
        QCOMPARE(chip.classId, QStringLiteral("11"));
        QCOMPARE(chip.id, QString::number(count("SELECT aid FROM ope WHERE opeId = 7006")));
        int grp = 0;
        for (int g = 1; g <= OpeM::kGroups && !grp; ++g)
            if (page->model.group(g).rows.size() > 1 && page->model.group(g).rows[1][OpeM::ColName] == QStringLiteral("艾条灸"))
                grp = g;
        QVERIFY(grp);
        QCOMPARE(cell(page, grp, 1, OpeM::ColRemark), QStringLiteral("套餐支付"));

        rec().clear();
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});

        TViewAcuFrm *va = TViewAcuFrm::instance(nullptr);
        va->hide();
        const auto doubleClick = [page](int g, int col) {
            QTableWidget *sg = page->arrOpe_MModFra[size_t(g)]->sgItem;
            Gui::revealInScrollAreas(sg);
            sg->scrollTo(sg->model()->index(1, col));
            QVERIFY(sg->isVisible() && !sg->visibleRegion().isEmpty());
            QSignalSpy spy(sg, &QTableWidget::cellDoubleClicked);
            // Press, release, the double click and its release, as the mouse delivers them to the cell.
            const QPointF at = sg->visualRect(sg->model()->index(1, col)).center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
                const bool down = type != QEvent::MouseButtonRelease;
                QMouseEvent e(type, at, sg->viewport()->mapToGlobal(at), Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(sg->viewport(), &e);
            }
            QCOMPARE(spy.count(), 1);
        };
        doubleClick(grp, OpeM::ColPrice);
        QVERIFY(!va->isVisible());
        TherapyGroup acu;
        acu.title = QStringLiteral("针刺");
        TherapyRow row;
        row.name = QStringLiteral("足三里");
        row.price = QStringLiteral("0");
        row.itemId = QStringLiteral("6017");
        acu.rows << row;
        QVERIFY(page->AddGroup(acu));
        int acuGrp = 0;
        for (int g = 1; g <= OpeM::kGroups && !acuGrp; ++g)
            if (page->model.group(g).title == QStringLiteral("针刺"))
                acuGrp = g;
        QVERIFY(acuGrp);
        doubleClick(acuGrp, OpeM::ColPrice);
        QVERIFY(va->isVisible());
        QVERIFY(va->title().contains(QStringLiteral("足三里")));
        va->hide();
    }

    // Items of the item tree that name their own way (推拿, 刮痧 and 拔罐 of 护理) are stored with their name
    // as the usage, and the 用法 box of their group reads it, also opened again. A group whose rows were
    // stored with different usages reads none of them, and each row keeps its own until one is chosen.
    void treeItemsShowTheUsageTheyStore()
    {
        const QStringList names{QStringLiteral("颈肩部推拿"), QStringLiteral("刮痧"), QStringLiteral("拔罐")};
        const QStringList ids{QStringLiteral("7015"), QStringLiteral("7016"), QStringLiteral("7010")};
        auto f = form();
        f->pnlPr4Click();
        auto *page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        QVERIFY(page);
        const auto groupOf = [&page](const QString &name) {
            for (int g = 1; g <= OpeM::kGroups; ++g)
                if (page->model.group(g).visible && page->model.group(g).names().contains(name))
                    return g;
            return 0;
        };
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(page->addTreeItem({names[i], QStringLiteral("护理"), ids[i], 30, 0, {}}));
            const int g = groupOf(names[i]);
            QVERIFY(g);
            QCOMPARE(page->groupFrame(g)->cbbUseway->currentText(), names[i]);
        }
        rec().clear();
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        const QString usageOf = QStringLiteral("SELECT useway FROM his_item WHERE outpatNum = ? AND itemName = ?");
        for (const QString &n : names)
            QCOMPARE(inst->text(usageOf, {kToday, n}), n);

        f.reset();
        f = form();
        page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        for (const QString &n : names) {
            const int g = groupOf(n);
            QVERIFY(g);
            QCOMPARE(page->groupFrame(g)->cbbUseway->currentText(), n);
        }

        // The three in one group.
        QVERIFY(inst->exec(QStringLiteral("tcm"), QStringLiteral("UPDATE his_item SET grpNo1 = 9 WHERE outpatNum = ? AND "
                                                                 "itemName IN (?, ?, ?)"),
                           {kToday, names[0], names[1], names[2]}));
        f.reset();
        f = form();
        page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        const int g = groupOf(names[0]);
        QVERIFY(g);
        QCOMPARE(groupOf(names[2]), g);
        QComboBox *usage = page->groupFrame(g)->cbbUseway;
        QCOMPARE(usage->currentIndex(), -1);
        QCOMPARE(usage->currentText(), QString());
        page->groupFrame(g)->cbbDay->setCurrentText(QStringLiteral("2"));
        rec().clear();
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        for (const QString &n : names) {
            QCOMPARE(inst->text(usageOf, {kToday, n}), n);
            QCOMPARE(count("SELECT days FROM his_item WHERE outpatNum = ? AND itemName = ?", {kToday, n}), 2);
        }
        // One usage chosen for the group goes to each of its rows.
        usage->setCurrentIndex(usage->findText(QStringLiteral("电针疗法")));
        rec().clear();
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        for (const QString &n : names)
            QCOMPARE(inst->text(usageOf, {kToday, n}), QStringLiteral("电针疗法"));
    }

private:
    std::unique_ptr<TDictionary> m_oldDict;

private slots:
    // Last: these leave today's visit with one more group and settled.
    // 中药熏蒸 (list price 80) from a package of 100 for 3 uses: the row shows what a use is worth to the
    // cent, paid by the package with no discount, and is stored so. A session stored at full precision,
    // as older saves left it, shows two decimals when the visit is opened again.
    void packageSessionToTheCent()
    {
        QVERIFY(inst->exec("tcm", "UPDATE ope_package_pat SET price = 100, perPrice = 33.33, times = 3, distimes = 3 "
                                  "WHERE id = 2"));
        auto f = form();
        auto *page = dynamic_cast<TOpe_MFrm *>(f->therapyEditor());
        QVERIFY(page);
        QVERIFY(page->addTreeItem({QStringLiteral("中药熏蒸"), QStringLiteral("护理"), QStringLiteral("7019"), 80, 0, {}}));
        const auto groupOf = [](TOpe_MFrm *p) {
            for (int g = 1; g <= OpeM::kGroups; ++g)
                if (p->arrOpe_MModFra[size_t(g)] && cell(p, g, 1, OpeM::ColName) == QStringLiteral("中药熏蒸"))
                    return g;
            return 0;
        };
        const int g = groupOf(page);
        QVERIFY(g > 0);
        QCOMPARE((QStringList{cell(page, g, 1, OpeM::ColPrice), cell(page, g, 1, OpeM::ColDis),
                              cell(page, g, 1, OpeM::ColRec), cell(page, g, 1, OpeM::ColRemark)}),
                 (QStringList{"33.33", "0", "33.33", "套餐支付"}));
        Chips::Chip chip;
        chip.caption = QStringLiteral("颈肩酸痛");
        f->AddSelSym(Chips::Group::SelSym, chip);
        rec().clear();
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE packageId = 2 AND itemPrice = 33.33 AND itemDisPrice = 0 "
                       "AND itemRecPrice = 33.33 AND itemSum = 33.33 AND feeState = 1"), 1);

        QVERIFY(inst->exec("tcm", "UPDATE his_item SET itemRecPrice = 100.0 / 3, itemPrice = 100.0 / 3 WHERE packageId = 2"));
        f.reset();
        auto again = form();
        page = dynamic_cast<TOpe_MFrm *>(again->therapyEditor());
        const int h = groupOf(page);
        QVERIFY(h > 0);
        QCOMPARE(cell(page, h, 1, OpeM::ColPrice), QStringLiteral("33.33"));
        QCOMPARE(cell(page, h, 1, OpeM::ColRec), QStringLiteral("33.33"));
    }

    // Today's visit settled below what its unpaid rows list (50 off): opened again, the consultation's
    // total is what the visit charged, each settled row at its stored amount, the figure its work-list
    // card shows.
    void settledVisitShowsWhatWasReceived()
    {
        TDMServer &dm = inst->dm();
        FeeLogic::SettleInput in;
        for (const FeeLogic::Visit &v : FeeLogic::readVisits(dm, QStringLiteral("1"), Clock::today()).value_or(QList<FeeLogic::Visit>()))
            if (v.outpatNum == kToday)
                in.open.visit = v;
        in.open.items = FeeLogic::readItems(dm, kToday, FeeState::Unpaid).value_or(QList<FeeLogic::Item>());
        if (in.open.items.isEmpty()) {
            // Run alone: one unpaid row of 电针 (2 × 5 days at 25).
            QVERIFY(inst->exec("tcm", "INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemId, itemName, itemNum, "
                                      "itemPrice, itemDisPrice, itemRecPrice, itemSum, prType, grpNo, grpNo1, drId, wrDate) "
                                      "VALUES (1, ?, ?, '针灸', 7002, '电针', 10, 40, 15, 25, 250, 2, 4, 1, 3, ?)",
                               {kToday, kToday.left(17) + "4", FeeLogic::isoTime(Clock::now())}));
            QVERIFY(inst->exec("tcm", "UPDATE his_reg SET feeState = 0 WHERE outpatNum = ?", {kToday}));
            for (const FeeLogic::Visit &v : FeeLogic::readVisits(dm, QStringLiteral("1"), Clock::today()).value_or(QList<FeeLogic::Visit>()))
                if (v.outpatNum == kToday)
                    in.open.visit = v;
            in.open.items = FeeLogic::readItems(dm, kToday, FeeState::Unpaid).value_or(QList<FeeLogic::Item>());
        }
        QVERIFY(!in.open.items.isEmpty());
        in.open.shopId = QStringLiteral("1");
        in.open.userId = QStringLiteral("1");
        const FeeLogic::Totals t = FeeLogic::totals(in.open.items);
        in.fee = t.fee;
        in.recLoaded = t.rec;
        in.recText = FeeLogic::moneyText(t.rec - 50);
        in.spreadRows = FeeLogic::spread(in.open.items, t.rec, t.rec - 50);
        in.vip = in.zfb = in.wx = in.yhk = QStringLiteral("0");
        in.xj = in.recText;
        in.now = Clock::now();
        QCOMPARE(FeeLogic::checkSettle(in), QString());
        QCOMPARE(FeeLogic::settle(dm, in), FeeLogic::Outcome::Ok);

        auto f = form();
        const auto card = WorkList::readVisit(dm, kToday);
        QVERIFY(card);
        QCOMPARE(child<QLineEdit>(*f, "edtPrice")->text(), Rounding::format(card->fee, 0));
        QCOMPARE(child<QLineEdit>(*f, "edtPrice")->text(),
                 Rounding::format(inst->query("tcm", "SELECT SUM(itemSum) FROM his_item WHERE outpatNum = ? AND feeState = 1",
                                              {kToday})->toDouble(0, 0), 0));
    }
};

QTEST_MAIN(TestOpePages)
#include "tst_opepages.moc"
