// The herb cautions reach the prescription: with the pages as the program registers them on the main
// window's dictionary, a patient recorded 妊娠 sees the cautions of the herbs and patent medicines typed
// into the pages in their caution area, and the save asks before it goes ahead; a patient who is not
// pregnant is told nothing and saves at once.
#include "common/DemoFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "DemoVisit.h"
#include "consultation/AIMain.h"
#include "consultation/VisitSave.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "prescriptions/CF.h"
#include "prescriptions/HerbModFra.h"
#include "prescriptions/Pages.h"
#include "prescriptions/pre_m.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QtTest>

using testsupport::child;

namespace {
const QString kVisit = QStringLiteral("000101_00001092000"); // 李娜, 29, today, doctor 2
}

class TestHerbCautions : public QObject, public DemoFixture {
    Q_OBJECT

    std::unique_ptr<TMainWinFrm> main;

    std::unique_ptr<TAiMainFrm> form(bool pregnant)
    {
        auto f = demovisit::open(main->Dict, {2, QStringLiteral("王明中"), QStringLiteral("中医师")}, kVisit,
                                 {2, QStringLiteral("李娜"), QStringLiteral("女"), QStringLiteral("29"),
                                  QStringLiteral("13822223333")});
        pick(*f, QStringLiteral("TT"), QStringLiteral("头痛"));
        if (pregnant)
            pick(*f, QStringLiteral("RS"), QStringLiteral("妊娠"));
        return f;
    }
    void pick(TAiMainFrm &f, const QString &typed, const QString &name)
    {
        child<QLineEdit>(f, "edtSearch")->setText(typed);
        const auto hits = child<QListWidget>(f, "LstSym")->findItems(name, Qt::MatchExactly);
        QVERIFY2(!hits.isEmpty(), qPrintable(name));
        child<QListWidget>(f, "LstSym")->setCurrentItem(hits[0]);
        f.LstSymDblClick();
    }
    // A herb typed into the next free cell by its initials, picked from the list, its dosage typed.
    void typeHerb(TPre_mfrm &page, const QString &initials, const QString &name, const QString &dosage)
    {
        const int i = page.model.filledCount();
        THerbModFra *cell = page.arrHerb[size_t(i)];
        QTest::keyClicks(cell->edtName, initials);
        const auto hits = page.lstHerb->findItems(name, Qt::MatchExactly);
        QVERIFY2(!hits.isEmpty(), qPrintable(name));
        page.lstHerb->setCurrentItem(hits[0]);
        QTest::keyClick(page.lstHerb, Qt::Key_Return);
        cell->edtDosage->selectAll();
        QTest::keyClicks(cell->edtDosage, dosage);
        QCOMPARE(page.model.cells[size_t(i)].name, name);
    }
    QStringList saveAnswering(TAiMainFrm &f, bool answer)
    {
        rec().clear();
        rec().answers = {answer};
        testsupport::click(child<TPanel>(f, "pnlSave"));
        return rec().questions();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startDemo());
        main = std::make_unique<TMainWinFrm>();
        QVERIFY(main->GetAliases() && main->GetHerbPriceList());
        // The pages as the program's start registers them, on the main window's dictionary.
        registerPrescriptionPages();
    }
    void cleanupTestCase()
    {
        clearEditors();
        main.reset();
    }
    void init()
    {
        for (const char *table : {"his_item", "his_item_lst", "pat_med"})
            QVERIFY(inst->exec("tcm", QStringLiteral("DELETE FROM %1 WHERE outpatNum = ?").arg(QLatin1String(table)), {kVisit}));
    }

    void herbalPage_data()
    {
        QTest::addColumn<bool>("pregnant");
        QTest::addColumn<QStringList>("herbs"); // initials, name, dosage
        QTest::addColumn<QStringList>("cautions");
        const QStringList guizhiSanleng{"GZ", "桂枝", "10", "SL", "三棱", "10"};
        const QStringList qianniu{"QNZ", "牵牛子", "6"};
        QTest::newRow("pregnant, 桂枝 and 三棱") << true << guizhiSanleng
                                              << QStringList{"【妊娠】 不宜用 【桂枝】", "【妊娠】 不宜用 【三棱】"};
        QTest::newRow("pregnant, 牵牛子") << true << qianniu << QStringList{"【妊娠】 不宜用 【牵牛子】"};
        QTest::newRow("not pregnant, 桂枝 and 三棱") << false << guizhiSanleng << QStringList{};
        QTest::newRow("not pregnant, 牵牛子") << false << qianniu << QStringList{};
    }
    void herbalPage()
    {
        QFETCH(bool, pregnant);
        QFETCH(QStringList, herbs);
        QFETCH(QStringList, cautions);
        auto f = form(pregnant);
        f->pnlPR1Click();
        auto *page = dynamic_cast<TPre_mfrm *>(f->herbalEditor(1));
        QVERIFY(page);
        for (int i = 0; i + 2 < herbs.size(); i += 3) {
            typeHerb(*page, herbs[i], herbs[i + 1], herbs[i + 2]);
            // Told as soon as the herb is on the page.
            const QStringList sofar = cautions.mid(0, qMin(qsizetype(i / 3 + 1), cautions.size()));
            QCOMPARE(page->lblTaboo->isVisible(), !sofar.isEmpty());
            if (!sofar.isEmpty())
                QCOMPARE(page->lblTaboo->text(), sofar.join(QLatin1Char('\n')));
        }
        page->cbbDay->setCurrentText(QStringLiteral("7"));
        testsupport::grabIfAsked(f.get(), pregnant ? "herbal_cautions" : "herbal_no_cautions");
        const int rows = int(herbs.size() / 3);

        if (!cautions.isEmpty()) {
            // Declined: nothing is written.
            QCOMPARE(saveAnswering(*f, false), QStringList{VisitSave::cautionQuestion(cautions)});
            QCOMPARE(rec().log.last().title, VisitSave::kCautionTitle);
            QVERIFY(!rec().messages().contains(QStringLiteral("保存成功")));
            QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ?", {kVisit}), 0);
            QCOMPARE(count("SELECT COUNT(*) FROM pat_med WHERE outpatNum = ?", {kVisit}), 0);
        }
        // Confirmed (or nothing to tell): the prescription is saved as typed.
        QCOMPARE(saveAnswering(*f, true), cautions.isEmpty() ? QStringList{} : QStringList{VisitSave::cautionQuestion(cautions)});
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 1", {kVisit}), rows);
    }

    // A patent medicine pregnancy forbids, on the patent-medicine page.
    void patentPage_data()
    {
        QTest::addColumn<bool>("pregnant");
        QTest::newRow("pregnant") << true;
        QTest::newRow("not pregnant") << false;
    }
    void patentPage()
    {
        QFETCH(bool, pregnant);
        const QString caution = QStringLiteral("【妊娠】 不宜用 【益母草颗粒】");
        auto f = form(pregnant);
        f->pnlPr3Click();
        auto *page = dynamic_cast<TCFFrm *>(f->patentEditor());
        QVERIFY(page);
        page->sgFmu->setCurrentCell(1, CF::ColName);
        page->sgFmu->editItem(page->sgFmu->item(1, CF::ColName));
        auto *editor = page->sgFmu->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("YMC"));
        QVERIFY(page->pnlHerb->isVisible());
        const auto hits = page->lstHerb->findItems(QStringLiteral("益母草颗粒"), Qt::MatchStartsWith);
        QVERIFY(!hits.isEmpty());
        page->lstHerb->setCurrentItem(hits[0]);
        QTest::keyClick(page->lstHerb, Qt::Key_Return);
        QCOMPARE(page->model.rows[1].name.startsWith(QStringLiteral("益母草颗粒")), true);
        page->sgFmu->item(1, CF::ColNum)->setText(QStringLiteral("1"));
        QCOMPARE(page->lblTaboo->isVisible(), pregnant);
        if (pregnant)
            QCOMPARE(page->lblTaboo->text(), caution);
        const QStringList asked = saveAnswering(*f, true);
        QCOMPARE(asked, pregnant ? QStringList{VisitSave::cautionQuestion({caution})} : QStringList{});
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 3", {kVisit}), 1);
    }
};

QTEST_MAIN(TestHerbCautions)
#include "tst_herbcautions.moc"
