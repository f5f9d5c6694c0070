// The herbal and patent-medicine pages on a demo installation, driven as the consultation drives them:
// typing and picking, the pair check on screen, the visit save through the consultation's save, reopening
// a stored visit, deletes of stored and paid rows, the patent grid's check, and grabs of the pages.
#include "common/DemoFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "consultation/VisitSave.h"
#include "core/Clock.h"
#include "core/Dictionary.h"
#include "core/Icons.h"
#include "prescriptions/CF.h"
#include "prescriptions/HerbModFra.h"
#include "prescriptions/Pages.h"
#include "prescriptions/PrintRPUnit.h"
#include "prescriptions/pre_m.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QListWidget>
#include <QTableWidget>
#include <QDialog>
#include <QtTest>

namespace {
const QString kVisit = QStringLiteral("000101_00001090000");
const QString kPrNo = QStringLiteral("000101_0000109000");

// The consultation as the pages see it.
class Host : public PrescriptionHost {
public:
    VisitContext v;
    int changed = 0;
    QHash<int, int> counts;
    const VisitContext &visit() const override { return v; }
    void markChanged() override { ++changed; }
    void setTabCount(EditorSlot slot, int count) override { counts[int(slot)] = count; }
    QString tabHint(EditorSlot slot) const override { return slot == EditorSlot::Patent ? "成方" : "方剂"; }
    void addSecondHerbalPage() override {}
    QString GetTCM() const override { return {}; }
    QString GetMed_1() const override { return {}; }
    QString GetSymIds() const override { return {}; }
    QString primaryId() const override { return {}; }
    QString symIdsPre() const override { return {}; }
    bool inParts = false;
    bool editorsInParts() const override { return inParts; }
};

// The page's widgets in the order of its focus chain: name, class, geometry, shown.
QStringList widgetsOf(QWidget *page)
{
    QStringList out;
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
        out << QStringLiteral("%1 %2 %3,%4 %5x%6 %7")
                   .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                   .arg(w->x())
                   .arg(w->y())
                   .arg(w->width())
                   .arg(w->height())
                   .arg(w->isVisibleTo(page));
    return out;
}
}

class TestPreM : public QObject, public DemoFixture {
    Q_OBJECT

    Host host;

    QString herbId(const QString &name) { return dict->GetHerbIdByName(name); }
    QString entry(const QString &name, const QString &dosage)
    {
        return herbId(name) + "," + name + "," + dosage + ",g";
    }
    VisitSave::Record record()
    {
        VisitSave::Record r;
        r.texts.symList = "1,00034,头痛,3,0";
        r.texts.medRecord = "【主诉】头痛\r\n";
        return r;
    }
    // The consultation's load of a stored visit into its pages.
    void load(TPre_mfrm &page, TCFFrm *cf = nullptr)
    {
        page.Clear();
        if (cf)
            cf->Clear();
        const auto items = VisitSave::ReadItems(inst->dm(), kVisit, false);
        QVERIFY(items);
        for (const StoredItem &it : *items) {
            if (it.grpNo == "1" && !it.itemName.contains("代煎"))
                page.SetHerb(it);
            else if (it.grpNo == "3" && cf)
                cf->SetFMU(it);
        }
        page.SetUsewayPos();
        page.openFreeRowAndFocus();
        page.showHerbCount();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startDemo());
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        host.v.prNo = kPrNo;
        host.v.outpatNum = kVisit;
        host.v.patId = 1;
        host.v.telNo = "13800001111";
        host.v.patName = "张三";
        host.v.gender = "男";
        host.v.drId = 2;
        host.v.shopId = 1;
        host.v.role = "中医师";
    }
    void cleanupTestCase() { Clock::reset(); }

    void init()
    {
        for (const char *t : {"his_item", "his_item_lst", "his_decoction_room", "pat_med"})
            QVERIFY(inst->exec("tcm", QString("DELETE FROM %1").arg(t)));
        QVERIFY(inst->exec("tcm", "DELETE FROM his_reg WHERE outpatNum = ?", {kVisit}));
        rec().clear();
        host.v.saveFlag = SaveState::New;
        host.changed = 0;
        host.counts.clear();
    }

    // The factories are registered for the consultation.
    void registered()
    {
        registerPrescriptionPages();
        QVERIFY(PrescriptionEditors::herbalFactory.get());
        QVERIFY(PrescriptionEditors::patentFactory.get());
        std::unique_ptr<HerbalEditor> h(PrescriptionEditors::herbalFactory.get()(host, 2));
        QCOMPARE(h->pageNo(), 2);
        QCOMPARE(h->page()->objectName(), QString("Pre_mfrm2"));
        std::unique_ptr<PatentEditor> p(PrescriptionEditors::patentFactory.get()(host));
        QVERIFY(p->page()->findChild<QTableWidget *>("sgFmu"));
    }

    // Made in parts (a part a call, or the rest at once) the page is the one made whole: the same
    // widgets in the same focus order and places, with the same choices shown.
    void madeInParts_data()
    {
        QTest::addColumn<int>("partsFirst");
        QTest::newRow("part by part") << 100;
        QTest::newRow("one part, then the rest at once") << 1;
    }
    void madeInParts()
    {
        QFETCH(int, partsFirst);
        TPre_mfrm whole(host, 1, *dict);
        QVERIFY(!whole.buildPart());
        host.inParts = true;
        TPre_mfrm page(host, 1, *dict);
        host.inParts = false;
        QVERIFY(!page.findChild<QWidget *>("herb1"));
        int parts = 0;
        while (parts < partsFirst && page.buildPart())
            ++parts;
        QVERIFY(parts >= 1);
        page.finishParts();
        QVERIFY(!page.buildPart());
        QCOMPARE(widgetsOf(&page), widgetsOf(&whole));
        QCOMPARE(page.cbbDay->currentText(), whole.cbbDay->currentText());
        QCOMPARE(page.cbbUseway->currentText(), whole.cbbUseway->currentText());
        page.resize(900, 420);
        page.show();
        page.SetHerb([&] {
            StoredItem it;
            it.itemId = herbId("黄芪");
            it.itemName = "黄芪";
            it.itemDosage = "10";
            it.itemUnit = "g";
            it.grpNo = "1";
            return it;
        }());
        QCOMPARE(page.arrHerb[0]->edtName->text(), QString("黄芪"));
    }

    // Typing pinyin initials opens the list; Enter moves to it and picks the first herb.
    void typeAndPick()
    {
        TPre_mfrm page(host, 1, *dict);
        page.resize(900, 420);
        page.show();
        QLineEdit *name = page.arrHerb[0]->edtName;
        name->setFocus();
        QTest::keyClicks(name, "dg");
        QVERIFY(page.pnlSearch->isVisible());
        QVERIFY(page.lstHerb->count() > 0);
        QCOMPARE(page.lstHerb->item(0)->text(), QString("当归"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(page.lstHerb->currentRow(), 0);
        QTest::keyClick(page.lstHerb, Qt::Key_Return);
        QVERIFY(!page.pnlSearch->isVisible());
        QCOMPARE(name->text(), QString("当归"));
        QCOMPARE(page.arrHerb[0]->edtDosage->text(), QString("10"));
        QCOMPARE(page.edtPreName->text(), QString("自拟方"));
        QVERIFY(host.changed > 0);
        QCOMPARE(host.counts.value(int(EditorSlot::Herbal1)), 1);
        QCOMPARE(page.GetPr(), QString("当归 10g"));
    }

    // In a dialog holding the page, the first Esc closes an open herb search and drops the half-typed
    // name; the next one closes the dialog.
    void escapeClosesSearchThenDialog()
    {
        QDialog dlg;
        auto *page = new TPre_mfrm(host, 1, *dict, &dlg);
        dlg.resize(900, 420);
        page->resize(900, 420);
        dlg.show();
        QLineEdit *name = page->arrHerb[0]->edtName;
        name->setFocus();
        QTest::keyClicks(name, "dg");
        QVERIFY(page->pnlSearch->isVisible());
        QTest::keyClick(name, Qt::Key_Escape);
        QVERIFY(!page->pnlSearch->isVisible());
        QVERIFY(name->text().isEmpty());
        QVERIFY(dlg.isVisible());
        QTest::keyClick(name, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
    }

    // 甘草 in an earlier cell and 醋甘遂 (the demo's 甘遂) in a later one: the pair message, the earlier name red.
    void pairOnScreen()
    {
        TPre_mfrm page(host, 1, *dict);
        page.show();
        page.SetHerbPre(entry("甘草", "6") + "|" + entry("黄芪", "15") + "|" + entry("醋甘遂", "1"), "1");
        page.cbbDay->setCurrentText("5");
        QCOMPARE(page.ChkDosage(), QString("【甘草】和【醋甘遂】选择其一"));
        QVERIFY(page.arrHerb[0]->edtName->styleSheet().contains("red"));
        QVERIFY(!page.arrHerb[2]->edtName->styleSheet().contains("red"));
        emit page.arrHerb[2]->deleteClicked();
        QCOMPARE(page.ChkDosage(), QString());
        QVERIFY(!page.arrHerb[0]->edtName->styleSheet().contains("red"));
        page.arrHerb[1]->edtDosage->setText("适量");
        emit page.arrHerb[1]->edtDosage->textEdited("适量");
        QCOMPARE(page.ChkDosage(), QString("黄芪剂量只能为数字"));
    }

    // A failed visit save followed by a successful one stores one header with its items and request.
    void saveThroughConsultation()
    {
        TPre_mfrm page(host, 1, *dict);
        page.show();
        page.SetHerbPre(entry("当归", "10") + "|" + entry("黄芪", "15"), "1");
        page.cbbDay->setCurrentText("7");
        page.cbbDecoctionRoom->setCurrentText("代煎汤剂");
        VisitSave::Editors eds;
        eds.herbal1 = &page;
        // No registration yet: the consultation's own statement misses its row and the save fails.
        auto out = VisitSave::Save(inst->dm(), host.v, record(), eds);
        QCOMPARE(out.kind, VisitSave::Outcome::Failed);
        QVERIFY(page.prNo().isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM his_item_lst"), 0);

        QVERIFY(inst->exec("tcm", "INSERT INTO his_reg (outpatNum, PrNo, shopId, patId, drId, feeState) "
                                  "VALUES (?, ?, 1, 1, 2, 0)",
                           {kVisit, kPrNo}));
        out = VisitSave::Save(inst->dm(), host.v, record(), eds);
        QCOMPARE(out.kind, VisitSave::Outcome::Saved);
        QCOMPARE(page.prNo(), kPrNo + "1");
        QCOMPARE(count("SELECT COUNT(*) FROM his_item_lst"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM his_decoction_room"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item"), 3);
        // 代煎汤剂 of the demo price list: 3 a dose.
        QCOMPARE(count("SELECT itemSum FROM his_item WHERE itemName = '代煎汤剂'"), 21);
        // Saved: nothing more to write.
        QVERIFY(page.GetSQL().isEmpty());
    }

    // Reopened with 7 doses, changed to 5: one reopen of the registration and one update per stored herb.
    void reopenAndChangeDoses()
    {
        saveThroughConsultation();
        host.v.saveFlag = SaveState::Stored;
        TPre_mfrm page(host, 1, *dict);
        page.show();
        load(page);
        QCOMPARE(page.cbbDay->currentText(), QString("7"));
        QCOMPARE(page.arrHerb[0]->edtName->text(), QString("当归"));
        QCOMPARE(page.arrHerb[1]->edtName->text(), QString("黄芪"));
        QVERIFY(page.arrHerb[2]->isVisibleTo(&page));
        QVERIFY(page.arrHerb[2]->edtName->text().isEmpty()); // the 代煎 row is no herb
        page.cbbDay->setCurrentText("5");
        const auto list = page.GetSQL();
        QCOMPARE(list.size(), 3);
        QVERIFY(list[0].sql.startsWith("UPDATE his_reg SET feeState = 0"));
        QVERIFY(list[1].sql.startsWith("UPDATE his_item SET"));
        QVERIFY(list[2].sql.startsWith("UPDATE his_item SET"));
        QVERIFY(inst->dm().ExecLstSql(list));
        QCOMPARE(count("SELECT itemNum FROM his_item WHERE itemName = '当归'"), 50);
    }

    // Deleting a stored herb and abandoning the visit leaves the row; a paid row cannot be deleted.
    void deleteStoredAndPaid()
    {
        saveThroughConsultation();
        host.v.saveFlag = SaveState::Stored;
        TPre_mfrm page(host, 1, *dict);
        page.show();
        load(page);
        emit page.arrHerb[0]->deleteClicked();
        QVERIFY(page.arrHerb[0]->edtName->text().isEmpty());
        QVERIFY(rec().messages().isEmpty());
        page.Clear(); // another visit opens; this one is dropped unsaved
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE itemName = '当归'"), 1);

        QVERIFY(inst->exec("tcm", "UPDATE his_item SET feeState = 1 WHERE itemName = '黄芪'"));
        load(page);
        emit page.arrHerb[1]->deleteClicked();
        QCOMPARE(rec().messages(), QStringList{"已收费，不能删除"});
        QCOMPARE(page.arrHerb[1]->edtName->text(), QString("黄芪"));
        QTest::keyClicks(page.arrHerb[1]->edtDosage, "0");
        QCOMPARE(page.arrHerb[1]->edtDosage->text(), QString("15"));

        // The unpaid one deleted and the visit saved: that row goes, the paid one stays.
        emit page.arrHerb[0]->deleteClicked();
        VisitSave::Editors eds;
        eds.herbal1 = &page;
        QCOMPARE(VisitSave::Save(inst->dm(), host.v, record(), eds).kind, VisitSave::Outcome::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE itemName = '当归'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE itemName = '黄芪'"), 1);
    }

    // The patent grid by keyboard: typing in a name cell opens the list, Enter (or Down) moves into it
    // with the first drug chosen, Enter there picks it into the row.
    void patentTypeAndPick_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Down") << int(Qt::Key_Down);
    }
    void patentTypeAndPick()
    {
        QFETCH(int, key);
        TCFFrm cf(host, *dict);
        cf.resize(900, 420);
        cf.show();
        QApplication::setActiveWindow(&cf);
        cf.sgFmu->setCurrentCell(1, CF::ColName);
        cf.sgFmu->editItem(cf.sgFmu->item(1, CF::ColName));
        auto *editor = cf.sgFmu->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, "xy");
        QVERIFY(cf.pnlHerb->isVisible());
        QVERIFY(cf.lstHerb->count() > 0);
        const QString first = cf.lstHerb->item(0)->text();
        QTest::keyClick(editor, Qt::Key(key));
        QCOMPARE(cf.lstHerb->currentRow(), 0);
        QVERIFY(cf.pnlHerb->isVisible());
        QTest::keyClick(cf.lstHerb, Qt::Key_Return);
        QVERIFY(!cf.pnlHerb->isVisible());
        QVERIFY(first.startsWith(cf.sgFmu->item(1, CF::ColName)->text().section(QLatin1Char(' '), 0, 0)));
        QCOMPARE(cf.sgFmu->item(1, CF::ColNo)->text(), QString("1"));
    }

    // Tab from the grid's last cell goes on to the next control instead of round the grid again.
    void patentTabLeavesTheGrid()
    {
        QWidget window;
        auto *cf = new TCFFrm(host, *dict);
        auto *next = new QLineEdit;
        auto *lay = new QVBoxLayout(&window);
        lay->addWidget(cf);
        lay->addWidget(next);
        window.resize(900, 480);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        cf->sgFmu->setFocus();
        int last = CF::ColCount - 1;
        while (cf->sgFmu->isColumnHidden(last))
            --last;
        cf->sgFmu->setCurrentCell(cf->sgFmu->rowCount() - 1, last);
        QTest::keyClick(cf->sgFmu, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }

    // Tab from a picked drug's name walks its cells: each cell's drop-down is shown over it, not opened,
    // so the keys stay with the grid and the next Tab moves on; F4 opens it.
    void patentTabWalksTheRow()
    {
        TCFFrm cf(host, *dict);
        cf.resize(900, 420);
        cf.show();
        QApplication::setActiveWindow(&cf);
        cf.searchDrug(1, "逍遥");
        cf.pickLine(0);
        QVERIFY(!QApplication::activePopupWidget());
        cf.sgFmu->setFocus();
        cf.sgFmu->setCurrentCell(1, CF::ColName);
        for (int col = CF::ColDosage; col <= CF::ColNum; ++col) {
            if (cf.sgFmu->isColumnHidden(col))
                continue;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(cf.sgFmu->currentColumn(), col);
            QVERIFY2(!QApplication::activePopupWidget(), qPrintable(QString::number(col)));
            QCOMPARE(QApplication::focusWidget(), cf.sgFmu);
        }
        cf.sgFmu->setCurrentCell(1, CF::ColFq);
        QVERIFY(cf.cbbSel->isVisible());
        QTest::keyClick(cf.sgFmu, Qt::Key_F4);
        QVERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QVERIFY(!QApplication::activePopupWidget());
    }

    // A drug typed but not picked in row 2 is refused by row number.
    void patentRowNotPicked()
    {
        TCFFrm cf(host, *dict);
        cf.show();
        cf.searchDrug(1, "逍遥");
        QVERIFY(cf.pnlHerb->isVisible());
        QVERIFY(cf.lstHerb->count() >= 1);
        cf.pickLine(0);
        QVERIFY(cf.sgFmu->item(1, CF::ColName)->text().startsWith("逍遥丸"));
        QCOMPARE(cf.sgFmu->item(1, CF::ColNo)->text(), QString("1"));
        cf.sgFmu->item(1, CF::ColDosage)->setText("8");
        cf.sgFmu->item(1, CF::ColNum)->setText("2");
        cf.sgFmu->item(2, CF::ColName)->setText("归脾");
        QCOMPARE(cf.ChkDosage(), QString("第 2行录入的药名有误"));
        cf.sgFmu->setCurrentCell(2, CF::ColNum);
        QCOMPARE(rec().lastMessage(), QString("药名输入不全"));
        cf.N1Click();
        QCOMPARE(cf.ChkDosage(), QString());
        QCOMPARE(host.counts.value(int(EditorSlot::Patent)), 1);
        QCOMPARE(cf.computeFeeAndShowCount(), 36.0);
    }

    // Without the print form registered, "打印" says so; registered, it opens the preview.
    void print()
    {
        TPre_mfrm::printHook.set({});
        TCFFrm::printHook.set({});
        TPre_mfrm page(host, 1, *dict);
        page.Print();
        TCFFrm cf(host, *dict);
        cf.Print();
        QCOMPARE(rec().messages(), (QStringList{"该功能模块未安装", "该功能模块未安装"}));

        registerPrescriptionPages();
        rec().clear();
        page.Print();
        QVERIFY(PrintRP::form() && PrintRP::form()->isVisible());
        QCOMPARE(PrintRP::form()->PrType, 1);
        cf.Print();
        QCOMPARE(PrintRP::form()->PrType, 2);
        QVERIFY(rec().messages().isEmpty());
        PrintRP::destroyForm();
    }

    // The pages with a demo prescription, for the eye (VORN_GRAB_DIR).
    void grabPages()
    {
        TPre_mfrm page(host, 1, *dict);
        page.resize(1000, 460);
        page.show();
        const auto formula = dict->LstAliases.indexOf("天麻钩藤饮");
        QVERIFY(formula >= 0);
        page.setPreName("天麻钩藤饮");
        page.SetHerbPre(dict->LstAliases.object(formula)->ids, "1");
        page.cbbDay->setCurrentText("7");
        page.cbbDecoctionRoom->setCurrentText("代煎汤剂");
        QCOMPARE(page.ChkDosage(), QString());
        QCOMPARE(page.model.filledCount(), 11);
        testsupport::grabIfAsked(&page, "pre_m");
        QTest::keyClicks(page.arrHerb[11]->edtName, "gc");
        QVERIFY(page.pnlSearch->isVisible());
        testsupport::grabIfAsked(&page, "pre_m_search");

        TCFFrm cf(host, *dict);
        cf.resize(1000, 460);
        cf.show();
        for (const QString &d : {QString("逍遥丸"), QString("归脾丸")}) {
            const int row = cf.model.drugCount() + 1;
            cf.searchDrug(row, d);
            cf.pickLine(0);
            cf.sgFmu->item(row, CF::ColNum)->setText("2");
        }
        cf.sgFmu->item(2, CF::ColFq)->setText("每日两次");
        QCOMPARE(cf.ChkDosage(), QString());
        testsupport::grabIfAsked(&cf, "cf");
    }
};

QTEST_MAIN(TestPreM)
#include "tst_pre_m.moc"
