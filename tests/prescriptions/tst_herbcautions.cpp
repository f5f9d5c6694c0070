// The herb cautions reach the prescription: with the pages as the program registers them on the main
// window's dictionary, a patient recorded 妊娠 sees the cautions of the herbs and patent medicines typed
// into the pages in their caution area, and the save asks before it goes ahead; a patient who is not
// pregnant is told nothing and saves at once. Pregnancy is told however it was entered (a free text in
// any row, a pick in any row), the question shows every line on a laptop's screen and Enter declines it.
#include "common/DemoFixture.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "DemoVisit.h"
#include "consultation/AIMain.h"
#include "consultation/VisitSave.h"
#include "consultation/VisitRecord.h"
#include "core/GuiInteraction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/msgBox.h"
#include "prescriptions/CF.h"
#include "prescriptions/HerbModFra.h"
#include "prescriptions/Pages.h"
#include "prescriptions/pre_m.h"

#include <QComboBox>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QtTest>
#include <functional>
#include <memory>

using Chips::Group;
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
    TPre_mfrm *herbalPage(TAiMainFrm &f)
    {
        f.pnlPR1Click();
        return dynamic_cast<TPre_mfrm *>(f.herbalEditor(1));
    }
    // Runs `inspect` on the question box once it is up (the box ends the question through it).
    void whenAsked(std::function<void(TMsgBoxFrm *)> inspect)
    {
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, poll, inspect] {
            auto *box = qobject_cast<TMsgBoxFrm *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                QTimer::singleShot(10, this, *poll);
                return;
            }
            inspect(box);
        };
        QTimer::singleShot(10, this, *poll);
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
        if (pregnant) {
            QCOMPARE(page->lblTaboo->text(), caution);
            // Above the grid, as on the herbal page: in view however long the grid.
            QVERIFY(page->lblTaboo->geometry().bottom() < page->sgFmu->geometry().top());
            testsupport::grabIfAsked(f.get(), "patent_cautions");
        }
        const QStringList asked = saveAnswering(*f, true);
        QCOMPARE(asked, pregnant ? QStringList{VisitSave::cautionQuestion({caution})} : QStringList{});
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 3", {kVisit}), 1);
    }

    // Pregnancy entered each way into the real consultation while the herbal page with 桂枝 and 三棱 is
    // in front: the page tells the cautions at once, the save asks (否 the default) and writes nothing
    // when declined; the visit opened again tells the same lines.
    void pregnancyEnteredEachWay_data()
    {
        QTest::addColumn<int>("row");        // where the search box sits
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked"); // the list's row picked; empty: Enter on the typed text
        QTest::newRow("free text in 病史") << int(Group::SelSym) << QStringLiteral("妊娠12周") << QString();
        QTest::newRow("typed in the 舌象 row") << int(Group::Tongue) << QStringLiteral("妊娠") << QString();
        QTest::newRow("picked in 主诉") << int(Group::ZhuSu) << QStringLiteral("RS") << QStringLiteral("妊娠");
        QTest::newRow("picked in 病史") << int(Group::SelSym) << QStringLiteral("RS") << QStringLiteral("妊娠");
    }
    void pregnancyEnteredEachWay()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        const QStringList cautions{QStringLiteral("【妊娠】 不宜用 【桂枝】"), QStringLiteral("【妊娠】 不宜用 【三棱】")};
        auto f = form(false);
        TPre_mfrm *page = herbalPage(*f);
        QVERIFY(page);
        typeHerb(*page, "GZ", QStringLiteral("桂枝"), "10");
        typeHerb(*page, "SL", QStringLiteral("三棱"), "10");
        page->cbbDay->setCurrentText(QStringLiteral("7"));
        QVERIFY(!page->lblTaboo->isVisible());

        f->pnlZhuSuClick(Group(row));
        auto *box = child<QLineEdit>(*f, "edtSearch");
        box->setText(typed);
        if (picked.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            pick(*f, typed, picked);
        }
        // Stored as a clinic day showed it: the chip stands for 妊娠 (1616) in its row.
        const QString stored = VisitRecord::GetMed(f->chips(), QString(), QString()).symList;
        QVERIFY2(stored.contains(QStringLiteral(",1616,")), qPrintable(stored));
        QVERIFY(page->isVisible());
        QVERIFY(page->lblTaboo->isVisible());
        QCOMPARE(page->lblTaboo->text(), cautions.join(QLatin1Char('\n')));

        QCOMPARE(saveAnswering(*f, false), QStringList{VisitSave::cautionQuestion(cautions)});
        QCOMPARE(rec().log.last().buttons, Interaction::Buttons::YesNoDefaultNo);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ?", {kVisit}), 0);
        QCOMPARE(saveAnswering(*f, true), QStringList{VisitSave::cautionQuestion(cautions)});
        QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});

        // Opened again from what was stored: the same lines, and the same question.
        f.reset();
        auto again = demovisit::open(main->Dict, {2, QStringLiteral("王明中"), QStringLiteral("中医师")}, kVisit,
                                     {2, QStringLiteral("李娜"), QStringLiteral("女"), QStringLiteral("29"),
                                      QStringLiteral("13822223333")});
        TPre_mfrm *reopened = herbalPage(*again);
        QVERIFY(reopened);
        QCOMPARE(reopened->lblTaboo->text(), cautions.join(QLatin1Char('\n')));
        QCOMPARE(VisitRecord::CautionSymIds(again->chips()).split(',').contains(QStringLiteral("01616")), true);
    }

    // A herb cautioned for two of the patient's findings names both, one line each: the physician who
    // overrides 便溏 still reads that 大黄 is a pregnancy caution.
    void everyFindingOfAHerb()
    {
        auto f = form(false);
        f->pnlZhuSuClick(Group::SelSym);
        pick(*f, QStringLiteral("BT"), QStringLiteral("便溏"));
        pick(*f, QStringLiteral("RS"), QStringLiteral("妊娠"));
        TPre_mfrm *page = herbalPage(*f);
        typeHerb(*page, "DH", QStringLiteral("大黄"), "6");
        page->cbbDay->setCurrentText(QStringLiteral("3"));
        const QStringList cautions{QStringLiteral("【便溏】 不宜用 【大黄】"), QStringLiteral("【妊娠】 不宜用 【大黄】")};
        QCOMPARE(page->lblTaboo->text(), cautions.join(QLatin1Char('\n')));
        QCOMPARE(saveAnswering(*f, false), QStringList{VisitSave::cautionQuestion(cautions)});
    }

    // The save's question as the running program shows it, with the findings entered by hand: Enter
    // answers 否 and nothing is written, and no "保存成功" follows.
    void enterSavesNothing()
    {
        auto f = form(true);
        TPre_mfrm *page = herbalPage(*f);
        typeHerb(*page, "SL", QStringLiteral("三棱"), "10");
        page->cbbDay->setCurrentText(QStringLiteral("7"));
        GuiInteraction gui;
        Interaction::install(&gui);
        QString asked;
        whenAsked([&](TMsgBoxFrm *box) {
            asked = box->lblMsg->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        testsupport::click(child<TPanel>(*f, "pnlSave"));
        Interaction::install(&rec());
        QCOMPARE(asked, VisitSave::cautionQuestion({QStringLiteral("【妊娠】 不宜用 【三棱】")}));
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ?", {kVisit}), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM pat_med WHERE outpatNum = ?", {kVisit}), 0);
    }

    // However many cautions, the question shows every line and the question itself on a laptop's screen
    // (1366 x 768), scrolling inside the box only when the screen cannot hold them; 否 is its default.
    void longCautionQuestion_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("one") << 1 << false;
        QTest::newRow("four") << 4 << false;
        QTest::newRow("twenty") << 20 << false;
        QTest::newRow("sixty") << 60 << true;
    }
    void longCautionQuestion()
    {
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        QStringList cautions;
        for (int i = 0; i < lines; ++i)
            cautions << QStringLiteral("【妊娠】 不宜用 【药%1】").arg(i + 1);
        const QString text = VisitSave::cautionQuestion(cautions);
        GuiInteraction gui;
        Interaction::install(&gui);
        QWidget owner;
        owner.setGeometry(0, 0, 1366, 768);
        owner.show();
        QApplication::setActiveWindow(&owner);
        bool checked = false;
        whenAsked([&](TMsgBoxFrm *box) {
            // Enter answers, whatever a failed check leaves.
            const auto answer = qScopeGuard([box] { QTest::keyClick(box, Qt::Key_Return); });
            checked = true;
            const QRect screen = QApplication::primaryScreen()->availableGeometry();
            QVERIFY(screen.contains(box->frameGeometry()));
            QCOMPARE(box->text(), text);
            // While the list scrolls, the question stands below it in view; else the label holds it all.
            QCOMPARE(box->lblAsk->isVisible(), scrolls);
            QCOMPARE(scrolls ? box->lblMsg->text() + QLatin1Char('\n') + box->lblAsk->text() : box->lblMsg->text(), text);
            if (scrolls) {
                QCOMPARE(box->lblAsk->text(), QStringLiteral("是否继续保存？"));
                QVERIFY(box->lblAsk->geometry().top() > box->sbMsg->geometry().bottom());
                QVERIFY(box->pnlViewMore->geometry().top() > box->lblAsk->geometry().bottom());
            }
            QCOMPARE(testsupport::layoutProblems(box, {QStringLiteral("是"), QStringLiteral("否")}).join(u'\n'), QString());
            QScrollBar *bar = box->sbMsg->verticalScrollBar();
            QCOMPARE(bar->isVisible(), scrolls);
            // The list is in the scroll area: seen at once, or reached with its bar.
            QCOMPARE(box->lblMsg->heightForWidth(box->lblMsg->width()) <= box->lblMsg->height(), true);
            if (!scrolls)
                QVERIFY(box->sbMsg->viewport()->rect().contains(
                    QRect(box->lblMsg->mapTo(box->sbMsg->viewport(), QPoint(0, 0)), box->lblMsg->size())));
            else
                QCOMPARE(bar->maximum(), box->lblMsg->height() - box->sbMsg->viewport()->height());
            // The buttons below it, inside the box.
            QVERIFY(box->pnlViewMore->geometry().top() >= box->sbMsg->geometry().bottom());
            QVERIFY(box->pnlBaseCenter->rect().contains(box->pnlCancel->geometry()));
            testsupport::grabIfAsked(box, QStringLiteral("caution_question_%1").arg(lines));
        });
        const bool yes = Interaction::current().question(text, VisitSave::kCautionTitle,
                                                         Interaction::Buttons::YesNoDefaultNo);
        Interaction::install(&rec());
        QVERIFY(checked);
        QVERIFY(!yes);
        // A short message keeps the box's design size.
        msgBoxInstance()->prepareMessage(QStringLiteral("保存成功"));
        QCOMPARE(msgBoxInstance()->size(), QSize(435, 234));
    }
};

int main(int argc, char **argv)
{
    std::unique_ptr<QTemporaryFile> screen(testsupport::useLaptopScreen());
    QApplication app(argc, argv);
    TestHerbCautions t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_herbcautions.moc"
