// The herb cautions reach the prescription: with the pages as the program registers them on the main
// window's dictionary, a patient recorded 妊娠 sees the cautions of the herbs and patent medicines typed
// into the pages in their caution area, and the save asks before it goes ahead; a patient who is not
// pregnant is told nothing and saves at once. Pregnancy is told however it was entered or written (a free
// text in any row, a pick in any row, 怀孕3月 or 孕12周, a diagnosis naming it), also after the visit was
// stored and opened again; a child is told the children's cautions. The question shows every line on a
// laptop's screen and Enter declines it.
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

    // The visit of 李娜 opened as stored, no finding added.
    std::unique_ptr<TAiMainFrm> opened()
    {
        return demovisit::open(main->Dict, {2, QStringLiteral("王明中"), QStringLiteral("中医师")}, kVisit,
                               {2, QStringLiteral("李娜"), QStringLiteral("女"), QStringLiteral("29"),
                                QStringLiteral("13822223333")});
    }
    std::unique_ptr<TAiMainFrm> form(bool pregnant)
    {
        auto f = opened();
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
    // The patent page in front with one pack of the item typed into its first free row.
    TCFFrm *withPatent(TAiMainFrm &f, const char *initials, const QString &name)
    {
        f.pnlPr3Click();
        auto *page = dynamic_cast<TCFFrm *>(f.patentEditor());
        if (!page)
            return nullptr;
        page->sgFmu->setCurrentCell(1, CF::ColName);
        page->sgFmu->editItem(page->sgFmu->item(1, CF::ColName));
        auto *editor = page->sgFmu->viewport()->findChild<QLineEdit *>();
        if (!editor)
            return nullptr;
        QTest::keyClicks(editor, QString::fromLatin1(initials));
        const auto hits = page->lstHerb->findItems(name, Qt::MatchStartsWith);
        if (hits.isEmpty())
            return nullptr;
        page->lstHerb->setCurrentItem(hits[0]);
        QTest::keyClick(page->lstHerb, Qt::Key_Return);
        page->sgFmu->item(1, CF::ColNum)->setText(QStringLiteral("1"));
        return page->model.rows[1].name.startsWith(name) ? page : nullptr;
    }
    TPre_mfrm *herbalPage(TAiMainFrm &f)
    {
        f.pnlPR1Click();
        return dynamic_cast<TPre_mfrm *>(f.herbalEditor(1));
    }
    // Runs `inspect` on the question box once it is up (the box ends the question through it).
    void whenAsked(std::function<void(TMsgBoxFrm *)> inspect)
    {
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [poll, inspect] {
            auto *box = qobject_cast<TMsgBoxFrm *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            inspect(box);
        });
        poll->start(10);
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
        TCFFrm *page = withPatent(*f, "YMC", QStringLiteral("益母草颗粒"));
        QVERIFY(page);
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
        auto again = opened();
        TPre_mfrm *reopened = herbalPage(*again);
        QVERIFY(reopened);
        QCOMPARE(reopened->lblTaboo->text(), cautions.join(QLatin1Char('\n')));
        QCOMPARE(VisitRecord::CautionSymIds(again->chips()).split(',').contains(QStringLiteral("01616")), true);
    }

    // A pregnancy written as a doctor writes it, typed into any row with nothing else recorded: the visit
    // with 桃仁 asks at the save (否 the default), and again after it was opened from what was stored and
    // saved again.
    void pregnancyWrittenAnyWay_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        const std::pair<Group, const char *> rows[] = {{Group::ZhuSu, "主诉"}, {Group::SelSym, "病史"},
                                                       {Group::Ill, "西医诊断"}, {Group::TCM, "中医诊断"}};
        for (const auto &[g, name] : rows)
            for (const char *typed : {"妊娠8周", "怀孕3月", "孕12周"})
                QTest::addRow("%s %s", typed, name) << int(g) << QString::fromUtf8(typed);
        // A diagnosis that names a pregnancy.
        QTest::newRow("妊娠恶阻 中医诊断") << int(Group::TCM) << QStringLiteral("妊娠恶阻");
        QTest::newRow("妊娠恶阻 西医诊断") << int(Group::Ill) << QStringLiteral("妊娠恶阻");
    }
    void pregnancyWrittenAnyWay()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        const Group g = Group(row);
        const QStringList cautions{QStringLiteral("【妊娠】 不宜用 【桃仁】")};
        auto f = opened();
        TPre_mfrm *page = herbalPage(*f);
        typeHerb(*page, "TR", QStringLiteral("桃仁"), "10");
        page->cbbDay->setCurrentText(QStringLiteral("7"));
        QVERIFY(!page->lblTaboo->isVisible());

        const bool diagnosis = g == Group::Ill || g == Group::TCM;
        if (diagnosis)
            f->pnlIllClick(g);
        else
            f->pnlZhuSuClick(g);
        auto *box = child<QLineEdit>(*f, diagnosis ? "edtSyn" : "edtSearch");
        rec().clear();
        box->setText(typed);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(rec().messages(), QStringList{});
        QCOMPARE(f->chips().count(g), 1);
        QCOMPARE(f->chips().chip(g, 0).caption, typed);
        QCOMPARE(page->lblTaboo->text(), cautions.join(QLatin1Char('\n')));

        for (int save = 1; save <= 3; ++save) {
            QCOMPARE(saveAnswering(*f, true), QStringList{VisitSave::cautionQuestion(cautions)});
            QCOMPARE(rec().log.first().buttons, Interaction::Buttons::YesNoDefaultNo);
            QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
            // Opened again from what was stored: the chip in its row, and the same caution; the dose
            // changed for the next save.
            f.reset();
            f = opened();
            QCOMPARE(f->chips().count(g), 1);
            QCOMPARE(f->chips().chip(g, 0).caption, typed);
            page = herbalPage(*f);
            QVERIFY(page);
            QCOMPARE(page->lblTaboo->text(), cautions.join(QLatin1Char('\n')));
            page->arrHerb[0]->edtDosage->selectAll();
            QTest::keyClicks(page->arrHerb[0]->edtDosage, QString::number(10 + save));
        }
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND grpNo = 1 AND itemDosage = '12'", {kVisit}), 1);
    }

    // A visit stored before its words were known (a free text without the ids it names) is cautioned
    // once it is opened again.
    void olderStoredRowsAreRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("西医诊断") << QStringLiteral("7,0,妊娠8周,3,0");
        QTest::newRow("中医诊断") << QStringLiteral("9,0,妊娠恶阻,3,0");
        QTest::newRow("病史") << QStringLiteral("0,0,怀孕3月,3,0");
    }
    void olderStoredRowsAreRead()
    {
        QFETCH(QString, stored);
        auto f = form(false);
        TPre_mfrm *page = herbalPage(*f);
        typeHerb(*page, "TR", QStringLiteral("桃仁"), "10");
        page->cbbDay->setCurrentText(QStringLiteral("7"));
        QCOMPARE(saveAnswering(*f, true), QStringList{});
        QVERIFY(inst->exec("tcm", QStringLiteral("UPDATE pat_med SET symIds = ? WHERE outpatNum = ?"), {stored, kVisit}));
        f.reset();
        f = opened();
        QCOMPARE(VisitRecord::GetMed(f->chips(), QString(), QString()).symList, stored);
        QCOMPARE(herbalPage(*f)->lblTaboo->text(), QStringLiteral("【妊娠】 不宜用 【桃仁】"));
    }

    // Every shipped entry that names a pregnancy counts as one, in either diagnosis row; so does every
    // everyday word for it, in every row.
    void shippedPregnancyNames()
    {
        const TDictionary &d = main->Dict;
        const auto named = [&d](const QString &text) { return d.GetSymIds(text); };
        QStringList names{QStringLiteral("早孕"), QStringLiteral("有孕"), QStringLiteral("孕妇"), QStringLiteral("孕8+3周"),
                          QStringLiteral("宫内孕十周"), QStringLiteral("怀孕2个月")};
        for (int i = 0; i < d.LstAliases.count(); ++i)
            if (const TAliease *a = d.LstAliases.object(i); a && a->name.startsWith(QStringLiteral("妊娠")))
                names << a->name;
        QVERIFY(names.contains(QStringLiteral("妊娠恶阻证")));
        for (const QString &name : std::as_const(names)) {
            for (Group g : {Group::ZhuSu, Group::SelSym, Group::Ill, Group::TCM}) {
                Chips::ChipLists chips;
                Chips::Chip c;
                c.caption = name;
                c.ids = named(name);
                chips.add(g, c);
                QVERIFY2(VisitRecord::CautionSymIds(chips, named).split(u',').contains(QStringLiteral("01616")),
                         qPrintable(name + QString::number(int(g))));
            }
        }
        // Not pregnancies: a history of births, infertility.
        for (const char *name : {"孕2产1", "不孕", "备孕"})
            QCOMPARE(d.GetSymIds(QString::fromUtf8(name)), QStringLiteral("0"));
    }

    // The children's cautions: the items whose texts say a child should not take them are told for a
    // child by the age rule of the AI run (under 14), not for an adult; a child's pages tell them and the
    // save asks (否 the default).
    void childCautions_data()
    {
        QTest::addColumn<QString>("age");
        QTest::addColumn<bool>("child");
        QTest::newRow("3") << "3" << true;
        QTest::newRow("8") << "8" << true;
        QTest::newRow("13.5") << "13.5" << true;
        QTest::newRow("14") << "14" << false;
        QTest::newRow("35") << "35" << false;
    }
    void childCautions()
    {
        QFETCH(QString, age);
        QFETCH(bool, child);
        const QString symIds = VisitRecord::CautionSymIds(Chips::ChipLists(), {}, age);
        for (const char *item : {"制川乌", "巴豆霜", "醋甘遂", "醋京大戟", "醋芫花", "制草乌", "藜芦", "牛黄解毒片"}) {
            const QString name = QString::fromUtf8(item);
            auto id = main->Dict.GetHerbPriceByName(name, QStringLiteral("1"));
            if (!id)
                id = main->Dict.GetHerbPriceByName(name, QStringLiteral("2"));
            QVERIFY2(id, item);
            QCOMPARE(main->Dict.GetHerbTaboos(symIds, id->id),
                     child ? QStringList{QStringLiteral("【小儿】 不宜用 【%1】").arg(name)} : QStringList{});
        }

        // The same herbs on the pages of 刘子轩's visit, with the age the box reads.
        const QString visit = QStringLiteral("000101_00001100000");
        for (const char *table : {"his_item", "his_item_lst", "pat_med"})
            QVERIFY(inst->exec("tcm", QStringLiteral("DELETE FROM %1 WHERE outpatNum = ?").arg(QLatin1String(table)), {visit}));
        auto f = demovisit::open(main->Dict, {2, QStringLiteral("王明中"), QStringLiteral("中医师")}, visit,
                                 {4, QStringLiteral("刘子轩"), QStringLiteral("男"), age, QStringLiteral("13644445555")});
        pick(*f, QStringLiteral("KS"), QStringLiteral("咳嗽"));
        TPre_mfrm *page = herbalPage(*f);
        typeHerb(*page, "ZCW", QStringLiteral("制川乌"), "3");
        page->cbbDay->setCurrentText(QStringLiteral("3"));
        const QString herbal = QStringLiteral("【小儿】 不宜用 【制川乌】");
        QCOMPARE(page->lblTaboo->isVisible(), child);
        if (child)
            QCOMPARE(page->lblTaboo->text(), herbal);
        TCFFrm *patent = withPatent(*f, "NHJDP", QStringLiteral("牛黄解毒片"));
        const QString pill = QStringLiteral("【小儿】 不宜用 【牛黄解毒片】");
        QCOMPARE(patent->lblTaboo->isVisible(), child);
        if (child)
            QCOMPARE(patent->lblTaboo->text(), pill);
        if (!child) {
            QCOMPARE(saveAnswering(*f, false), QStringList{});
            QCOMPARE(rec().messages(), QStringList{QStringLiteral("保存成功")});
            return;
        }
        QCOMPARE(saveAnswering(*f, false), QStringList{VisitSave::cautionQuestion({herbal, pill})});
        QCOMPARE(rec().log.last().buttons, Interaction::Buttons::YesNoDefaultNo);
        QCOMPARE(count("SELECT COUNT(*) FROM his_item WHERE outpatNum = ?", {visit}), 0);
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
