// The herbal and patent-medicine pages inside the consultation form on a demo installation: a formula
// and a patent medicine written, the visit saved and opened again, the tab captions, and grabs of the
// form with each page (VORN_GRAB_DIR).
#include "common/DemoFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "DemoVisit.h"
#include "consultation/AIMain.h"
#include "core/Dictionary.h"
#include "core/Icons.h"
#include "core/Panel.h"
#include "prescriptions/CF.h"
#include "prescriptions/pre_m.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using testsupport::child;

namespace {
// The last character is a suffix that prescription numbers replace: kVisit.left(17) + "1" turns
// 000101_00001090000 into 000101_00001090001.
const QString kVisit = QStringLiteral("000101_00001090000"); // 张伟, today, doctor 2
}

// Drives the real consultation form through its widgets and then checks the same data in the
// database. initTestCase must run first, because it starts the demo installation and sets the
// factories that build the two editors. Each test then opens its own form on the same visit,
// writes through the editors, clicks pnlSave and compares the recorded messages and stored rows
// with what was entered.
class TestPrPages : public QObject, public DemoFixture {
    Q_OBJECT

    std::unique_ptr<TAiMainFrm> form()
    {
        // The caller owns the form; a second call loads the visit afresh from what is stored,
        // which is how the reopening is tested.
        return demovisit::open(*dict, {2, QStringLiteral("王明中"), QStringLiteral("中医师")}, kVisit,
                               {1, QStringLiteral("张伟"), QStringLiteral("男"), QStringLiteral("56"),
                                QStringLiteral("13911112222")});
    }

    // A chief complaint, so that the record may be saved.
    static void complain(TAiMainFrm &f)
    {
        // Typing the search code fills LstSym, so the text has to be set before the list is
        // searched. The exact match keeps longer names that contain 头痛 from being picked.
        child<QLineEdit>(f, "edtSearch")->setText(QStringLiteral("TT"));
        const auto hits = child<QListWidget>(f, "LstSym")->findItems(QStringLiteral("头痛"), Qt::MatchExactly);
        QVERIFY(!hits.isEmpty());
        child<QListWidget>(f, "LstSym")->setCurrentItem(hits[0]);
        // The slot works on the list's current row, so the row is selected first; no mouse event
        // is needed.
        f.LstSymDblClick();
    }

private slots:
    void initTestCase()
    {
        // The factories below hand *dict to the editors, so the demo has to be up before any form
        // is opened.
        QVERIFY(startDemo());
        // As Pages.cpp registers them, on this test's dictionary.
        PrescriptionEditors::herbalFactory.set([this](PrescriptionHost &host, int page) -> HerbalEditor * {
            return new TPre_mfrm(host, page, *dict);
        });
        PrescriptionEditors::patentFactory.set(
            [this](PrescriptionHost &host) -> PatentEditor * { return new TCFFrm(host, *dict); });
        // An empty factory: this test supplies no therapy editor.
        PrescriptionEditors::therapyFactory.set({});
    }

    void writeSaveReopen()
    {
        auto f = form();
        // The form hands out the general editor types; the casts reach the concrete pages, whose
        // widgets and model the test uses directly.
        auto *herbal = dynamic_cast<TPre_mfrm *>(f->herbalEditor(1));
        auto *cf = dynamic_cast<TCFFrm *>(f->patentEditor());
        QVERIFY(herbal && cf);

        complain(*f);

        f->pnlPR1Click();
        const int formula = dict->LstAliases.indexOf(QStringLiteral("天麻钩藤饮"));
        // indexOf gives -1 for an unknown name, which must not reach object() below.
        QVERIFY(formula >= 0);
        herbal->setPreName(QStringLiteral("天麻钩藤饮"));
        herbal->SetHerbPre(dict->LstAliases.object(formula)->ids, QStringLiteral("1"));
        herbal->cbbDay->setCurrentText(QStringLiteral("7"));
        herbal->cbbDecoctionRoom->setCurrentText(QStringLiteral("代煎汤剂"));
        // The caption follows the page at once, before anything is saved.
        QCOMPARE(child<TPanel>(*f, "pnlPR1")->text(), QStringLiteral("方剂(11味)"));

        f->pnlPr3Click();
        cf->searchDrug(1, QStringLiteral("逍遥"));
        cf->pickLine(0);
        cf->sgFmu->item(1, CF::ColNum)->setText(QStringLiteral("2"));
        QCOMPARE(child<TPanel>(*f, "pnlPr3")->text(), QStringLiteral("成方(1种)"));

        // Dropping earlier messages lets the comparison below demand exactly one, the success
        // notice.
        rec().clear();
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        // One list row for each prescription: the herbal one, grpNo 1, and the patent one, grpNo
        // 3.
        QCOMPARE(count("SELECT COUNT(*) FROM his_item_lst WHERE outpatNum = ?", {kVisit}), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM his_decoction_room WHERE prNo = ?", {kVisit.left(17) + "1"}), 1);
        // One row more than the 11 herbs the caption counts.
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 1", {kVisit}), 12);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 3", {kVisit}), 1);

        // Opened again in a fresh form: the pages show what was stored; nothing to write.
        f.reset();
        auto g = form();
        herbal = dynamic_cast<TPre_mfrm *>(g->herbalEditor(1));
        cf = dynamic_cast<TCFFrm *>(g->patentEditor());
        QCOMPARE(herbal->model.filledCount(), 11);
        QCOMPARE(herbal->cbbDay->currentText(), QStringLiteral("7"));
        QCOMPARE(herbal->prNo(), kVisit.left(17) + "1");
        QVERIFY(cf->sgFmu->item(1, CF::ColName)->text().startsWith(QStringLiteral("逍遥丸")));
        QCOMPARE(child<TPanel>(*g, "pnlPR1")->text(), QStringLiteral("方剂(11味)"));
        QVERIFY(herbal->GetSQL().isEmpty());
        QVERIFY(cf->GetSQL().isEmpty());

        g->pnlPR1Click();
        // Lets the page switch be laid out and painted before the form is grabbed.
        QCoreApplication::processEvents();
        testsupport::grabIfAsked(g.get(), QStringLiteral("consultation_herbal"));
        g->pnlPr3Click();
        QCoreApplication::processEvents();
        testsupport::grabIfAsked(g.get(), QStringLiteral("consultation_patent"));
    }

    // Tab through a patent row: each cell's closed list reads what the cell holds (an empty cell none of
    // its choices, a usage not among them that usage), and the save stores what the cells show.
    void tabThroughAPatentRowStoresWhatItShows()
    {
        auto f = form();
        complain(*f);
        auto *cf = dynamic_cast<TCFFrm *>(f->patentEditor());
        QVERIFY(cf);
        f->pnlPr3Click();
        f->activateWindow();
        // Keyboard focus exists only in an active window; without the wait,
        // QApplication::focusWidget() in the loop could be null.
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        cf->searchDrug(1, QStringLiteral("小儿消食"));
        cf->pickLine(0);
        QVERIFY(cf->sgFmu->item(1, CF::ColName)->text().startsWith(QStringLiteral("小儿消食片")));
        // The doctor's own usage, typed into its cell.
        cf->sgFmu->item(1, CF::ColUseway)->setText(QStringLiteral("开水冲服"));
        cf->sgFmu->setFocus();
        // Starting on the name column makes the first Tab land on ColDosage, where the loop
        // begins.
        cf->sgFmu->setCurrentCell(1, CF::ColName);
        QTest::keyClick(cf->sgFmu, Qt::Key_Tab);
        // The two cells that start empty and are filled from the list; the loop passes through the
        // others unchanged.
        const QHash<int, QString> chosen{{CF::ColFq, QStringLiteral("每日两次")}, {CF::ColNum, QStringLiteral("2")}};
        // Relies on the columns from ColDosage to ColNum being consecutive and on each Tab moving
        // exactly one to the right.
        for (int col = CF::ColDosage; col <= CF::ColNum; ++col) {
            QCOMPARE(cf->sgFmu->currentColumn(), col);
            const QString cell = testsupport::cellText(cf->sgFmu, 1, col);
            QVERIFY(cf->cbbSel->isVisible());
            QCOMPARE(cf->cbbSel->currentText(), cell);
            // Index -1 is allowed only for an empty cell. The typed 开水冲服 must therefore have an
            // entry of its own in the list, not merely be shown as text.
            QCOMPARE(cf->cbbSel->currentIndex() < 0, cell.isEmpty());
            if (col == CF::ColUseway)
                testsupport::grabIfAsked(f.get(), QStringLiteral("consultation_patent_usage"));
            if (chosen.contains(col)) {
                QVERIFY(cell.isEmpty());
                const int at = cf->cbbSel->findText(chosen[col]);
                QVERIFY(at >= 0);
                cf->cbbSel->setCurrentIndex(at);
                // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
                // user, so the test emits it to have the choice written to the cell.
                emit cf->cbbSel->activated(at);
                QCOMPARE(testsupport::cellText(cf->sgFmu, 1, col), chosen[col]);
            }
            // The key goes to whichever widget holds the focus, as a real key press would, rather
            // than to a fixed one.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(testsupport::cellText(cf->sgFmu, 1, CF::ColUseway), QStringLiteral("开水冲服"));
        // Its column is wide enough for the closed list to read it whole.
        QVERIFY(cf->sgFmu->columnWidth(CF::ColUseway)
                > QFontMetrics(cf->sgFmu->font()).horizontalAdvance(QStringLiteral("开水冲服")) + 20);

        rec().clear();
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        const QString where = QStringLiteral(" FROM his_item WHERE outpatNum = ? AND grpNo = 3");
        // Pairs each his_item column with the grid column it is stored from. The quantity is
        // checked separately below because it is compared as a number.
        const QList<std::pair<const char *, int>> stored{{"itemDosage", CF::ColDosage}, {"itemUnit", CF::ColUnit},
                                                         {"useway", CF::ColUseway}, {"fq", CF::ColFq},
                                                         {"remark", CF::ColRemark}};
        for (const auto &[column, col] : stored)
            QCOMPARE(inst->text(QStringLiteral("SELECT ") + QLatin1String(column) + where, {kVisit}),
                     testsupport::cellText(cf->sgFmu, 1, col));
        QCOMPARE(num(QStringLiteral("SELECT itemNum") + where, {kVisit}), 2.0);
        // The stored text joins usage, frequency, remark and quantity in that order: 开水冲服 was
        // typed, 每日两次 and 2 were chosen in the loop, and 饭后 is never entered by the test.
        QVERIFY(inst->text(QStringLiteral("SELECT prContent FROM pat_med WHERE outpatNum = ?"), {kVisit})
                    .contains(QStringLiteral("开水冲服 每日两次 饭后 2盒")));
    }
};

// Supplies a main() with the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPrPages)
#include "tst_prpages.moc"
