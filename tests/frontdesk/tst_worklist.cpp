// The work list, the records window, the visit comparison and the reminders on a small clinic file:
// the three views and their cards, the fee line, search and ranges, opening a visit, copying a record
// into a new return visit, recurrences, reminder rows and the two due lists.
#include "DeskFixture.h"
#include "consultation/AIMain.h"
#include "consultation/Pages.h"
#include "consultation/FakeEditors.h"
#include "consultation/SelSym.h"
#include "core/DocNumbers.h"
#include "core/Panel.h"
#include "core/Shell.h"
#include "frontdesk/AppMod.h"
#include "frontdesk/FrontdeskLinks.h"
#include "frontdesk/MedCmp.h"
#include "frontdesk/MedCmpLogic.h"
#include "frontdesk/MedCmpMod.h"
#include "frontdesk/MedMod.h"
#include "frontdesk/MedRcd.h"
#include "frontdesk/Pages.h"
#include "frontdesk/PatMod.h"
#include "frontdesk/ReClinic.h"
#include "frontdesk/ReClinicLogic.h"
#include "frontdesk/RegAdd.h"
#include "frontdesk/RegList.h"
#include "frontdesk/RegListLogic.h"
#include "frontdesk/ReturnClinic.h"
#include "frontdesk/ReturnVisit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextEdit>

using testsupport::child;
using testsupport::click;

// The list's rows come from a worker: a test waits for them after each reload.
#define WAIT_LOADED(list) QTRY_VERIFY(!(list)->loading())

namespace {
const QString kToday = QStringLiteral("2026-03-10");
}

class TestWorkList : public QObject {
    Q_OBJECT

    desk::Fixture fx;
    std::vector<std::unique_ptr<PrescriptionEditor>> made;
    std::vector<bool> firstDockedWhenMade; // per editor made: was page 1 docked already
    fakes::Herbal *h1 = nullptr;

    bool sql(const QString &s, const QVariantList &v = {}) { return fx.inst->exec(QStringLiteral("tcm"), s, v); }

    // A registration of clinic 1; episode empty: it opens its own.
    void reg(const QString &num, int patId, int drId, int tag, const QString &wrdate,
             const QString &label = QStringLiteral("初诊"), const QString &episode = QString(), int clinicState = 0)
    {
        QVERIFY(sql(QStringLiteral("INSERT INTO his_reg (outpatNumP, outpatNum, PrNo, shopId, patId, drId, regDrId, Tag, "
                                   "clinicTimes, wrdate, clinicState, tcmDisease) VALUES (?, ?, ?, 1, ?, ?, 1, ?, ?, ?, ?, ?)"),
                    {episode.isEmpty() ? num : episode, num, num.left(num.size() - 1), patId, drId, tag, label, wrdate,
                     clinicState, QStringLiteral("感冒")}));
    }
    void item(const QString &num, const QString &name, double sum, int feeState = 0, int grpNo = 1,
              const QString &itemId = QStringLiteral("5001"))
    {
        QVERIFY(sql(QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, itemId, itemName, itemDosage, itemUnit, "
                                   "itemSum, feeState, grpNo, prType) VALUES (1, ?, ?, ?, ?, '10', 'g', ?, ?, ?, 1)"),
                    {num, num.left(num.size() - 1) + QStringLiteral("1"), itemId, name, sum, feeState, grpNo}));
    }
    void record(const QString &num, int patId, const QString &wrDate, const QString &symIds,
                const QString &syn = QStringLiteral("感冒(风寒束表证)"))
    {
        QVERIFY(sql(QStringLiteral("INSERT INTO pat_med (shopId, outpatNum, patId, syn, medRecord, prContent, symIds, wrDate) "
                                   "VALUES (1, ?, ?, ?, ?, ?, ?, ?)"),
                    {num, patId, syn, QStringLiteral("主诉：头痛\r\n现病史：三天\r\n"), QStringLiteral("方剂：桂枝汤"), symIds,
                     wrDate}));
    }

    TRegListFrm *openList()
    {
        if (!fx.win->openEntry(MainWinPages::Entry::WorkList, nullptr))
            return nullptr;
        auto *list = qobject_cast<TRegListFrm *>(fx.win->form(QStringLiteral("TRegListFrm")));
        if (list)
            list->tmr1Timer();
        // Today's rows come from a worker.
        if (list && !QTest::qWaitFor([list] { return !list->loading(); }))
            return nullptr;
        return list;
    }

    // Types into the search box as the user does (the list reloads only while the box has the focus).
    void search(TRegListFrm *list, const QString &text)
    {
        fx.win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.win.get()));
        list->edtTel->setFocus();
        QVERIFY(list->edtTel->hasFocus());
        list->edtTel->setText(text);
        QTRY_VERIFY(!list->loading());
    }

    // Which named parts of a form are shown, with their texts.
    static QStringList layoutOf(QWidget *form)
    {
        QStringList out;
        for (QWidget *w : form->findChildren<QWidget *>()) {
            if (w->objectName().isEmpty() || !w->isVisibleTo(form))
                continue;
            QString line = w->objectName();
            if (auto *l = qobject_cast<QLabel *>(w))
                line += QLatin1Char(' ') + l->text();
            out << line;
        }
        return out;
    }

    QStringList shownNames(TRegListFrm *list)
    {
        QStringList out;
        for (TPatModFra *c : list->cards())
            if (!c->isHidden())
                out << c->lblName->text();
        return out;
    }

private slots:
    void init()
    {
        QVERIFY(fx.start(QStringLiteral("中医师"), false, QStringLiteral("2")));
        registerFrontdeskPages();
        registerConsultationPages();
        testsupport::stubMissingSheetPages();
        using namespace PrescriptionEditors;
        herbalFactory.set([this](PrescriptionHost &, int page) -> HerbalEditor * {
            auto e = std::make_unique<fakes::Herbal>(page);
            fakes::Herbal *raw = e.get();
            if (page == 1)
                h1 = raw;
            firstDockedWhenMade.push_back(AiMainFrm && AiMainFrm->herbalEditor(1));
            made.push_back(std::move(e));
            return raw;
        });
        patentFactory.set({});
        therapyFactory.set({});
        fx.win->resize(1500, 900);
        fx.win->show();
    }
    void cleanup()
    {
        fx.stop();
        h1 = nullptr;
        made.clear();
        firstDockedWhenMade.clear();
        PrescriptionEditors::herbalFactory.set({});
        FrontdeskLinks::openTherapyRecord.set({});
    }

    // ---- logic ----

    void feeLine_data()
    {
        QTest::addColumn<double>("fee");
        QTest::addColumn<QString>("line");
        QTest::newRow("12.3 + 30.4") << 42.7 << QStringLiteral("费用：43元");
        QTest::newRow("none") << 0.0 << QStringLiteral("费用：0元");
        QTest::newRow("half up") << 2.5 << QStringLiteral("费用：3元");
        QTest::newRow("below half") << 12.49 << QStringLiteral("费用：12元");
    }
    // The sign-in's start of the work list (today's list, the consultation) makes neither the consultation
    // nor a herbal editor at once: the form is built over later turns of the event loop, each editor comes
    // with a turn of its own, and nothing is made twice.
    void startLeavesLaterEditorsToTheEventLoop()
    {
        QVERIFY(fx.win->openEntry(MainWinPages::Entry::WorkList, nullptr));
        auto *list = qobject_cast<TRegListFrm *>(fx.win->form(QStringLiteral("TRegListFrm")));
        QVERIFY(list);
        list->tmr1Timer();
        QCOMPARE(made.size(), size_t(0));
        QVERIFY(!AiMainFrm);
        QVERIFY(list->loading());
        QTRY_VERIFY(AiMainFrm && AiMainFrm->isVisible());
        QCOMPARE(AiMainFrm->parentWidget(), list->tsAI);
        // Each editor is made in one turn and docked in the next: the first was docked before the second
        // was made. (Polling can't count turns: one poll may run several.)
        QTRY_COMPARE(made.size(), size_t(2));
        QTRY_VERIFY(AiMainFrm->herbalEditor(2));
        QCOMPARE(firstDockedWhenMade, (std::vector<bool>{false, true}));
        QTRY_VERIFY(!list->loading());
        list->lblTodayClick();
        QCOMPARE(made.size(), size_t(2));
    }

    void feeLine()
    {
        QFETCH(double, fee);
        QFETCH(QString, line);
        QCOMPARE(WorkList::feeLine(fee), line);
        QCOMPARE(WorkList::feeOfLine(line), line.mid(3, line.size() - 4));
    }

    void onePerPatientInCourseViews()
    {
        QList<WorkList::CardRow> rows(3);
        rows[0].patId = 1;
        rows[1].patId = 2;
        rows[2].patId = 1;
        QCOMPARE(WorkList::placeRows(rows, WorkList::View::Therapy), (QList<int>{2, 1}));
        QCOMPARE(WorkList::placeRows(rows, WorkList::View::Day), (QList<int>{0, 1, 2}));
    }

    void comparisonMarks()
    {
        using namespace VisitCompare;
        QList<Visit> v(3);
        v[0].entries = entriesOf(QStringLiteral("8,17,头痛,0,1|0,40,口苦,0,0|0,0,夜寐不安,0,0|9,88,感冒,0,0"));
        v[1].entries = entriesOf(QStringLiteral("0,41,咽痛,0,0|0,0,口苦,0,0"));
        v[2].entries = entriesOf(QStringLiteral("0,40,口干,0,0|0,0,夜寐不安,0,0"));
        QCOMPARE(v[0].entries.size(), 3); // the TCM diagnosis is no chip
        v[0].herbs1 = {{"5001", "桂枝", "10", "g"}, {"5002", "白芍", "10", "g"}};
        v[1].herbs2 = {{"5001", "桂枝", "10", "g"}};
        v[2].herbs1 = {{"5002", "白芍", "12", "g"}};
        const Marks m = compare(v);
        // An id matches the same id whatever its name; free text matches by name.
        QCOMPARE(m.entries[0], (QList<bool>{false, true, true}));
        QCOMPARE(m.entries[1], (QList<bool>{false, false}));
        QCOMPARE(m.entries[2], (QList<bool>{true, true}));
        // A later second prescription is not compared.
        QCOMPARE(m.herbs[0], (QList<bool>{false, true}));
        QCOMPARE(m.herbs[2], (QList<bool>{true}));
    }

    void reminderPlan_data()
    {
        QTest::addColumn<bool>("re");
        QTest::addColumn<int>("reDays");
        QTest::addColumn<bool>("rtn");
        QTest::addColumn<int>("rtnDays");
        QTest::addColumn<QString>("cardRe");
        QTest::addColumn<QStringList>("starts");
        QTest::newRow("tomorrow") << true << 1 << false << 0 << QString()
                                  << QStringList{"UPDATE his_reg SET redate", "UPDATE return_clinic", "INSERT INTO return_clinic"};
        QTest::newRow("today is ignored") << true << 0 << false << 0 << QString() << QStringList();
        QTest::newRow("same date again") << true << 1 << false << 0 << QStringLiteral("2026-03-11")
                                         << QStringList{"UPDATE his_reg SET redate"};
        QTest::newRow("moved") << true << 2 << false << 0 << QStringLiteral("2026-03-11")
                               << QStringList{"UPDATE his_reg SET redate", "UPDATE return_clinic"};
        QTest::newRow("both, one not after today") << true << 3 << true << 0 << QString()
                                                   << QStringList{"UPDATE return_clinic", "INSERT INTO return_clinic"};
        QTest::newRow("both") << true << 3 << true << 5 << QString()
                              << QStringList{"UPDATE his_reg SET redate = ?, rtndate", "UPDATE return_clinic",
                                             "INSERT INTO return_clinic", "UPDATE return_visit", "INSERT INTO return_visit"};
    }
    void reminderPlan()
    {
        QFETCH(bool, re);
        QFETCH(int, reDays);
        QFETCH(bool, rtn);
        QFETCH(int, rtnDays);
        QFETCH(QString, cardRe);
        QFETCH(QStringList, starts);
        Reminders::Input in;
        in.now = desk::kNow;
        in.reTicked = re;
        in.reDate = in.now.date().addDays(reDays);
        in.rtnTicked = rtn;
        in.rtnDate = in.now.date().addDays(rtnDays);
        in.cardRedate = cardRe;
        const Reminders::Plan p = Reminders::plan(in);
        QCOMPARE(p.statements.size(), starts.size());
        for (int i = 0; i < starts.size(); ++i)
            QVERIFY2(p.statements[i].sql.startsWith(starts[i]), qPrintable(p.statements[i].sql));
    }

    // ---- the views ----

    void doctorsTodayView()
    {
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        const int b = fx.addPatient(QStringLiteral("李娜"), QStringLiteral("13822223333"));
        const int c = fx.addPatient(QStringLiteral("王芳"), QStringLiteral("13733334444"));
        const int d = fx.addPatient(QStringLiteral("刘洋"), QStringLiteral("13644445555"));
        const int e = fx.addPatient(QStringLiteral("陈静"), QStringLiteral("13555556666"));
        const int g = fx.addPatient(QStringLiteral("赵强"), QStringLiteral("13466667777"));
        reg("A1", a, 2, 1, kToday + " 08:00:00");           // this doctor's
        reg("B1", b, 0, 1, kToday + " 23:59:59");           // nobody's, the last second of the day
        reg("C1", c, 3, 1, kToday + " 09:00:00");           // another doctor's
        reg("D1", d, 2, 2, kToday + " 09:30:00");           // a therapy visit
        reg("E1", e, 2, 1, "2026-03-09 16:00:00");          // yesterday
        reg("G1", g, 2, 1, "2026-03-11 00:00:00");          // tomorrow's first second
        item("A1", "桂枝", 12.3);
        item("A1", "白芍", 30.4, 1);
        item("A1", "甘草", 100, -1);
        TRegListFrm *list = openList();
        QVERIFY(list);
        QCOMPARE(shownNames(list), (QStringList{QStringLiteral("张伟"), QStringLiteral("李娜")}));
        TPatModFra *card = list->ArrTPatMod[0];
        QCOMPARE(card->lblFee->text(), QStringLiteral("费用：43元"));
        QCOMPARE(list->ArrTPatMod[1]->lblFee->text(), QStringLiteral("费用：0元"));
        QCOMPARE(card->lblZL->text(), QStringLiteral("诊疗"));
        QCOMPARE(card->lblTel->text(), QStringLiteral("13911112222"));
        QCOMPARE(card->lblDate->text(), kToday);
        QCOMPARE(card->lblClinicTimes->text(), QStringLiteral("初诊"));
        QVERIFY(card->FirstVisit);
        QCOMPARE(card->action(), TPatModFra::Action::Consult);
        QCOMPARE(card->pnlBL->text(), QStringLiteral("历史记录"));
        QCOMPARE(list->activeTab(), TRegListFrm::Tab::Today);
        QVERIFY(list->lblre->isVisible());
        QCOMPARE(fx.rec().messages(), QStringList());

        // Opening a card puts the visit into the consultation and marks the card.
        click(card->lblZL);
        QVERIFY(AiMainFrm);
        QCOMPARE(AiMainFrm->parentWidget(), list->tsAI);
        QCOMPARE(AiMainFrm->Visit.outpatNum, QStringLiteral("A1"));
        QCOMPARE(AiMainFrm->Visit.patId, a);
        QCOMPARE(AiMainFrm->Visit.telNo, QStringLiteral("13911112222"));
        QCOMPARE(child<QLineEdit>(*AiMainFrm, "edtPatName")->text(), QStringLiteral("张伟"));
        QVERIFY(card->Selected);
        QVERIFY(!list->ArrTPatMod[1]->Selected);
        QVERIFY(AiMainFrm->workList.todayView());
        QVERIFY(!AiMainFrm->workList.therapyView());

        // The consultation's completion updates the card; the reminder dialog finds it.
        AiMainFrm->workList.updateCard(QStringLiteral("张伟"), QStringLiteral("13911112222"), QStringLiteral("感冒"),
                                       QStringLiteral("56.5"));
        QCOMPARE(card->lblFee->text(), QStringLiteral("费用：57元"));
        QCOMPARE(card->lblZL->text(), QStringLiteral("查看"));
        QCOMPARE(card->action(), TPatModFra::Action::View);
        QVERIFY(card->badgeShown());
        QCOMPARE(list->GetCurrPatMod(QStringLiteral("张伟"), QStringLiteral("13911112222")), card);
        list->SetCurrComplete(QStringLiteral("李娜"), QStringLiteral("13822223333"));
        QCOMPARE(list->ArrTPatMod[1]->lblState->text(), QStringLiteral("已完成"));
    }

    // A reload asked for while another one runs: only the newest rows become cards, once.
    void newestReloadWins()
    {
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        const int b = fx.addPatient(QStringLiteral("李娜"), QStringLiteral("13822223333"));
        reg("A1", a, 2, 1, kToday + " 08:00:00");
        QVERIFY(sql("INSERT INTO his_item_lst (shopid, outpatNum, prNo, patid, prType, outState, drId, wrDate) VALUES "
                    "(1, 'B1', 'PB4', ?, 2, 0, 3, '2026-03-05 10:00:00')", {b}));
        TRegListFrm *list = openList();
        QVERIFY(list);
        QCOMPARE(shownNames(list), QStringList{QStringLiteral("张伟")});
        QSignalSpy loaded(list, &TRegListFrm::listLoaded);
        list->lblLLClick();
        QVERIFY(list->loading());
        QCOMPARE(list->visibleCards(), 0); // no card of the view that was left stays meanwhile
        list->lblTodayClick();
        WAIT_LOADED(list);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(shownNames(list), QStringList{QStringLiteral("张伟")});
        QCOMPARE(list->ArrTPatMod[0]->lblZL->text(), QStringLiteral("诊疗"));
    }

    // What finds a card right after a reload (the visit just registered, the one to mark) waits for the
    // rows.
    void cardsFoundAfterTheReload()
    {
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        const int b = fx.addPatient(QStringLiteral("李娜"), QStringLiteral("13822223333"));
        reg("A1", a, 2, 1, kToday + " 08:00:00");
        TRegListFrm *list = openList();
        QVERIFY(list);
        reg("B1", b, 2, 1, kToday + " 09:00:00");
        FrontdeskLinks::workListRegistered.get()(QStringLiteral("李娜"), QStringLiteral("13822223333"));
        QVERIFY(list->loading());
        WAIT_LOADED(list);
        QCOMPARE(shownNames(list), (QStringList{QStringLiteral("张伟"), QStringLiteral("李娜")}));
        QCOMPARE(AiMainFrm->Visit.outpatNum, QStringLiteral("B1"));
        QVERIFY(list->ArrTPatMod[1]->Selected);

        AiMainFrm->workList.showToday();
        AiMainFrm->workList.highlight(QStringLiteral("A1"));
        WAIT_LOADED(list);
        QVERIFY(list->ArrTPatMod[0]->Selected);
        QVERIFY(!list->ArrTPatMod[1]->Selected);
    }

    void therapistSeesTherapyCards()
    {
        fx.win->role = QStringLiteral("理疗师");
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        const int b = fx.addPatient(QStringLiteral("李娜"), QStringLiteral("13822223333"));
        reg("A1", a, 2, 1, kToday + " 08:00:00");
        reg("B1", b, 2, 2, kToday + " 09:00:00");
        TRegListFrm *list = openList();
        QCOMPARE(shownNames(list), QStringList{QStringLiteral("李娜")});
        QCOMPARE(list->ArrTPatMod[0]->lblZL->text(), QStringLiteral("理疗"));
        QCOMPARE(list->ArrTPatMod[0]->lblSyn->text(), QStringLiteral("[理疗]"));
        QVERIFY(!list->lblre->isVisible());
    }

    // The therapist's consultation keeps its layout when the list is refreshed with no visit open: the
    // therapy tab alone, the notes title, the doctor's parts hidden.
    void therapistLayoutSurvivesRefresh()
    {
        fx.win->role = QStringLiteral("理疗师");
        TRegListFrm *list = openList();
        QVERIFY(AiMainFrm);
        const QStringList before = layoutOf(AiMainFrm);
        QCOMPARE(child<QLabel>(*AiMainFrm, "gbSymTitle")->text(), QStringLiteral("理疗备注："));
        QVERIFY(child<TPanel>(*AiMainFrm, "pnlPR1")->isHidden());
        QVERIFY(child<TPanel>(*AiMainFrm, "pnlPr3")->isHidden());
        QVERIFY(!child<TPanel>(*AiMainFrm, "pnlPr4")->isHidden());
        click(list->imgRefresh);
        WAIT_LOADED(list);
        QCOMPARE(layoutOf(AiMainFrm), before);
        // "清除数据" keeps it too.
        AiMainFrm->imgClearClick();
        QCOMPARE(layoutOf(AiMainFrm), before);
    }

    // "+ 登记" opens the registration at the telephone each time, also after the last save left the cursor
    // in the address: what is typed first is the telephone.
    void registrationStartsAtTheTelephone()
    {
        TRegListFrm *list = openList();
        TRegAddFrm *f = TRegAddFrm::instance();
        for (int round = 0; round < 2; ++round) {
            click(list->pnlDJ);
            QVERIFY(f->isVisible());
            QApplication::setActiveWindow(f);
            QCOMPARE(QApplication::focusWidget(), f->edtTel);
            // Telephone, name, the gender ticks, age, address as the keyboard walks them; Enter in the address saves.
            for (const QString &text : {QStringLiteral("1380000123%1").arg(round), QStringLiteral("Li Na"), QString(),
                                        QString(), QStringLiteral("30"), QStringLiteral("Haidian")}) {
                QTest::keyClicks(QApplication::focusWidget(), text);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            QCOMPARE(fx.rec().messages(), QStringList());
            QVERIFY(!f->isVisible());
            WAIT_LOADED(list);
        }
        const auto tels = fx.rows("SELECT tel FROM pat ORDER BY patId");
        QCOMPARE(tels->rowCount(), 2);
        QCOMPARE(fx.dec(tels->text(1, 0)), QStringLiteral("13800001231"));
    }

    void hundredCards()
    {
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        for (int i = 0; i < 120; ++i)
            reg(QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')), a, 2, 1,
                QStringLiteral("%1 %2:%3:00").arg(kToday).arg(8 + i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
        TRegListFrm *list = openList();
        QCOMPARE(list->visibleCards(), 100);
    }

    void searchAndRange()
    {
        const int a = fx.addPatient(QStringLiteral("周敏"), QStringLiteral("13811231234"));
        const int b = fx.addPatient(QStringLiteral("吴磊"), QStringLiteral("13901231234"));
        const int c = fx.addPatient(QStringLiteral("郑秀"), QStringLiteral("13602587413"));
        reg("A1", a, 2, 1, "2025-12-01 10:00:00");
        reg("A2", a, 0, 1, "2026-02-01 10:00:00");
        reg("B1", b, 2, 2, "2026-03-08 10:00:00");
        reg("B2", b, 3, 1, "2026-03-09 10:00:00"); // another doctor's
        reg("C1", c, 2, 1, "2026-03-07 10:00:00");
        TRegListFrm *list = openList();
        QCOMPARE(list->visibleCards(), 0);
        search(list, QStringLiteral("123"));
        QCOMPARE(list->visibleCards(), 0);
        QCOMPARE(list->lblSearchRlt->text(), QStringLiteral("查询结果(0条)"));
        search(list, QStringLiteral("1234"));
        QStringList nums;
        for (TPatModFra *card : list->cards())
            if (!card->isHidden())
                nums << card->OutpatNum;
        QCOMPARE(nums, (QStringList{"B1", "A2", "A1"}));
        QCOMPARE(list->lblSearchRlt->text(), QStringLiteral("查询结果(3条)"));
        QVERIFY(list->pnlSearchRlt->isVisible());
        QCOMPARE(list->ArrTPatMod[0]->lblZL->text(), QStringLiteral("查看"));
        // Opening an earlier day's card from a search offers both registrations.
        click(list->ArrTPatMod[0]->lblZL);
        QVERIFY(!child<TPanel>(*AiMainFrm, "pnlNewPR")->isHidden());
        QVERIFY(!child<TPanel>(*AiMainFrm, "pnlCZ")->isHidden());
        search(list, QStringLiteral("周"));
        QCOMPARE(list->visibleCards(), 2);

        // Esc closes the picker: it takes the keyboard when it opens.
        QApplication::setActiveWindow(list->window());
        click(list->pnlDt);
        QVERIFY(list->pnlMDT->isVisible());
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && list->mdt1->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(!list->pnlMDT->isVisible());
        // A range whose end lies before its start is refused and the list stays.
        list->mdt1->setSelectedDate(QDate(2026, 3, 9));
        list->mdt2->setSelectedDate(QDate(2026, 3, 7));
        click(list->pnlDt);
        QVERIFY(list->pnlMDT->isVisible());
        fx.rec().clear();
        click(list->pnlDTOK);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("后面日期不能小于前面日期")});
        QCOMPARE(list->visibleCards(), 2);
        QVERIFY(list->pnlMDT->isVisible());
        // Both ends included, whole days.
        list->mdt1->setSelectedDate(QDate(2026, 3, 7));
        list->mdt2->setSelectedDate(QDate(2026, 3, 9));
        click(list->pnlDTOK);
        WAIT_LOADED(list);
        QCOMPARE(shownNames(list), QStringList{QStringLiteral("郑秀")});
        QCOMPARE(list->lblSearchRlt->text(), QStringLiteral("查询结果(1条)"));
        QCOMPARE(list->pnlDt->text(), QStringLiteral("03月07日 - 03月09日"));
        QCOMPARE(list->activeTab(), TRegListFrm::Tab::Today);
        click(list->imgCloseSrc);
        WAIT_LOADED(list);
        QVERIFY(!list->pnlSearchRlt->isVisible());
        QCOMPARE(list->pnlDt->text(), QStringLiteral("03月10日(今天)"));
    }

    void courseAndDueViews()
    {
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        const int b = fx.addPatient(QStringLiteral("李娜"), QStringLiteral("13822223333"));
        QVERIFY(sql("INSERT INTO his_item_lst (shopid, outpatNum, prNo, patid, prType, outState, drId, wrDate) VALUES "
                    "(1, 'A1', 'PA4', ?, 2, 0, 3, '2026-03-01 10:00:00'), (1, 'A2', 'PB4', ?, 2, 0, 3, '2026-03-05 10:00:00'), "
                    "(1, 'B1', 'PC4', ?, 2, 1, 3, '2026-03-05 10:00:00')",
                    {a, a, b}));
        reg("A9", a, 2, 1, "2026-03-01 10:00:00");
        reg("B9", b, 6, 1, "2026-03-02 10:00:00");
        QVERIFY(sql("UPDATE his_reg SET redate = '2026-03-12 00:00:00' WHERE outpatNum IN ('A9', 'B9')"));
        TRegListFrm *list = openList();
        click(list->lblLL);
        WAIT_LOADED(list);
        QCOMPARE(list->activeTab(), TRegListFrm::Tab::Therapy);
        QVERIFY(list->activeTab() != TRegListFrm::Tab::Today);
        QCOMPARE(shownNames(list), QStringList{QStringLiteral("张伟")});
        TPatModFra *card = list->ArrTPatMod[0];
        QCOMPARE(card->PrNo, QStringLiteral("PB4")); // filled from the row that came last
        QCOMPARE(card->lblredt->text(), QStringLiteral("开始日期: 2026-03-05"));
        QCOMPARE(card->pnlBL->text(), QStringLiteral("理疗记录"));
        QVERIFY(card->lblFee->isHidden());
        QVERIFY(AiMainFrm->workList.therapyView());
        fx.rec().clear();
        click(card->pnlBL);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("该功能模块未安装")});
        QString opened;
        FrontdeskLinks::openTherapyRecord.set([&opened](const QString &num, const QString &prNo) { opened = num + prNo; });
        click(card->pnlBL);
        QCOMPARE(opened, QStringLiteral("A2PB4"));

        click(list->lblre);
        WAIT_LOADED(list);
        QCOMPARE(shownNames(list), (QStringList{QStringLiteral("张伟"), QStringLiteral("李娜")}));
        QCOMPARE(list->ArrTPatMod[0]->lblredt->text(), QStringLiteral("复诊日期: 2026-03-12"));
        QCOMPARE(list->ArrTPatMod[0]->Redate, QStringLiteral("2026-03-12"));
        QVERIFY(AiMainFrm->workList.returnView());
        QVERIFY(!child<TPanel>(*AiMainFrm, "pnlNewPR")->isHidden());
        click(list->lblToday);
        WAIT_LOADED(list);
        QCOMPARE(list->activeTab(), TRegListFrm::Tab::Today);
        QVERIFY(list->activeTab() != TRegListFrm::Tab::Return);
    }

    // ---- the consultation shows exactly the visit it saves ----

    // "历史记录" of the open visit's card, the records window closed, a chip added and "保存": the
    // visit's stored record keeps everything it held. The refresh icon leaves the form without a visit:
    // "保存" says so and writes nothing.
    void savedRecordSurvivesRecordsWindowAndRefresh()
    {
        using Chips::Group;
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        reg("A1", a, 2, 1, kToday + " 08:00:00", QStringLiteral("初诊"), QString(), 1);
        record("A1", a, kToday + " 08:30:00",
               "8,17,头痛,0,1|0,40,口苦,0,0|5,50,舌红,0,0|6,60,脉弦,0,0|9,90,感冒,0,0|10,100,风寒束表证,0,0");
        QVERIFY(sql("UPDATE pat_med SET tre = '辛温解表', height = '172'"));
        item("A1", "桂枝", 10);
        TRegListFrm *list = openList();
        TPatModFra *card = list->ArrTPatMod[0];
        QCOMPARE(card->lblZL->text(), QStringLiteral("查看"));
        click(card->lblZL);
        TAiMainFrm *f = AiMainFrm;
        QCOMPARE(f->Visit.saveFlag, SaveState::Stored);

        click(card->pnlBL);
        TPatMedFrm *records = TPatMedFrm::instance();
        QVERIFY(records->isVisible());
        records->tmr1Timer();
        records->close();
        // The form holds the visit as stored, not an emptied copy bound to it.
        QCOMPARE(f->Visit.outpatNum, QStringLiteral("A1"));
        QCOMPARE(f->Visit.saveFlag, SaveState::Stored);
        for (Group g : {Group::ZhuSu, Group::SelSym, Group::Tongue, Group::Pulse, Group::TCM, Group::Diagnosis})
            QCOMPARE(f->chips().count(g), 1);
        QCOMPARE(child<QLineEdit>(*f, "edtTre")->text(), QStringLiteral("辛温解表"));
        QCOMPARE(child<QLineEdit>(*f, "edtHeight")->text(), QStringLiteral("172"));
        QVERIFY(h1);
        QCOMPARE(h1->loaded.size(), 1);

        Chips::Chip dry;
        dry.id = QStringLiteral("41");
        dry.caption = QStringLiteral("口干");
        QVERIFY(f->AddSelSym(Group::SelSym, dry));
        fx.rec().clear();
        click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("保存成功")});
        const auto med = fx.rows("SELECT symIds, syn, tre, height, medRecord FROM pat_med WHERE outpatNum = 'A1'");
        QCOMPARE(med->rowCount(), 1);
        for (const char *kept : {"8,17,头痛,", "0,40,口苦,", "5,50,舌红,", "6,60,脉弦,", "9,90,感冒,", "10,100,风寒束表证,",
                                 "口干"})
            QVERIFY2(med->text(0, 0).contains(QString::fromUtf8(kept)), kept);
        QCOMPARE(med->text(0, 1), QStringLiteral("感冒(风寒束表证)"));
        QCOMPARE(med->text(0, 2), QStringLiteral("辛温解表"));
        QCOMPARE(med->text(0, 3), QStringLiteral("172"));
        QVERIFY(med->text(0, 4).contains(QStringLiteral("【检查】:舌红；脉弦")));

        // The refresh icon empties the form and unbinds it.
        const QString stored = med->text(0, 0);
        click(list->imgRefresh);
        WAIT_LOADED(list);
        QCOMPARE(f->Visit.patId, 0);
        QVERIFY(f->Visit.outpatNum.isEmpty());
        QVERIFY(child<QLineEdit>(*f, "edtPatName")->text().isEmpty());
        QCOMPARE(f->chips().count(Group::ZhuSu), 0);
        QVERIFY(f->AddSelSym(Group::SelSym, dry));
        fx.rec().clear();
        click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("未选择客户")});
        QCOMPARE(fx.rows("SELECT symIds FROM pat_med WHERE outpatNum = 'A1'")->text(0, 0), stored);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM pat_med"), 1);
    }

    // A successful save shows the visit's stored fee and diagnosis on its card at once.
    void cardFollowsTheSave()
    {
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        reg("A1", a, 2, 1, kToday + " 08:00:00");
        QVERIFY(sql("UPDATE his_reg SET tcmDisease = ''"));
        TRegListFrm *list = openList();
        TPatModFra *card = list->ArrTPatMod[0];
        QCOMPARE(card->lblFee->text(), QStringLiteral("费用：0元"));
        click(card->lblZL);
        TAiMainFrm *f = AiMainFrm;
        Chips::Chip head;
        head.id = QStringLiteral("17");
        head.caption = QStringLiteral("头痛");
        QVERIFY(f->AddSelSym(Chips::Group::ZhuSu, head));
        Chips::Chip cold;
        cold.id = QStringLiteral("90");
        cold.caption = QStringLiteral("感冒");
        QVERIFY(f->AddSelSym(Chips::Group::TCM, cold));
        QVERIFY(h1);
        h1->summary = QStringLiteral("桂枝 10g");
        SqlStatement herb;
        herb.sql = QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, itemId, itemName, itemSum, feeState, grpNo, "
                                  "prType) VALUES (1, 'A1', 'A1', '5001', '桂枝', 12.4, 0, 1, 1)");
        h1->statements = {herb};
        fx.rec().clear();
        click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("保存成功")});
        WAIT_LOADED(list);
        QCOMPARE(card->lblFee->text(), QStringLiteral("费用：12元"));
        QCOMPARE(card->lblSyn->text(), QStringLiteral("诊断：感冒"));
    }

    // ---- unsaved work ----

    // Unsaved findings or prescriptions are never dropped without a word: whatever would drop them asks
    // "当前病历尚未保存，是否放弃修改？" once, 否 its default; 否 keeps the work and its visit open, 是 goes on.
    void unsavedWorkAsksFirst_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("action");
        for (const char *action : {"another card", "same card", "refresh", "course view", "search", "complete",
                                   "close window"})
            QTest::addRow("finding, %s", action) << QStringLiteral("finding") << QString::fromLatin1(action);
        QTest::newRow("prescription, another card") << QStringLiteral("prescription") << QStringLiteral("another card");
        QTest::newRow("prescription, close window") << QStringLiteral("prescription") << QStringLiteral("close window");
    }
    void unsavedWorkAsksFirst()
    {
        QFETCH(QString, edit);
        QFETCH(QString, action);
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        const int b = fx.addPatient(QStringLiteral("李娜"), QStringLiteral("13822223333"));
        reg("A1", a, 2, 1, kToday + " 08:00:00");
        reg("B1", b, 2, 1, kToday + " 08:30:00");
        bool quit = false;
        Shell::setQuitHook([&quit] { quit = true; });
        TRegListFrm *list = openList();
        QVERIFY(list);
        TPatModFra *cardA = list->ArrTPatMod[0];
        TPatModFra *cardB = list->ArrTPatMod[1];
        QCOMPARE(cardA->PatName, QStringLiteral("张伟"));
        click(cardA->lblZL);
        TAiMainFrm *f = AiMainFrm;
        QVERIFY(f);
        auto act = [&] {
            if (action == "another card")
                click(cardB->lblZL);
            else if (action == "same card")
                click(cardA->lblZL);
            else if (action == "refresh")
                click(list->imgRefresh);
            else if (action == "course view")
                click(list->lblLL);
            else if (action == "search")
                search(list, QStringLiteral("3333"));
            else if (action == "complete")
                click(child<TPanel>(*f, "pnlComp"));
            else
                fx.win->close();
            WAIT_LOADED(list);
        };

        // Nothing typed yet: nothing is asked before the other card opens.
        fx.rec().clear();
        click(cardB->lblZL);
        QCOMPARE(f->Visit.outpatNum, QStringLiteral("B1"));
        click(cardA->lblZL);
        QVERIFY(fx.rec().questions().isEmpty());

        Chips::Chip head;
        head.id = QStringLiteral("17");
        head.caption = QStringLiteral("头痛");
        if (edit == "finding")
            QVERIFY(f->AddSelSym(Chips::Group::ZhuSu, head));
        else
            f->markChanged(); // as a prescription page tells of its edits
        QVERIFY(f->hasUnsavedWork());
        const QStringList asked{QStringLiteral("当前病历尚未保存，是否放弃修改？")};

        // 否 (also what Enter answers): the work stays, with its visit.
        fx.rec().clear();
        act();
        QCOMPARE(fx.rec().questions(), asked);
        QVERIFY(testsupport::questionsDefaultNo(fx.rec()));
        QCOMPARE(f->Visit.outpatNum, QStringLiteral("A1"));
        QCOMPARE(f->Visit.patId, a);
        QCOMPARE(f->chips().count(Chips::Group::ZhuSu), edit == "finding" ? 1 : 0);
        QVERIFY(f->hasUnsavedWork());
        QCOMPARE(list->activeTab(), TRegListFrm::Tab::Today);
        QVERIFY(list->edtTel->text().isEmpty());
        QVERIFY(fx.win->isVisible());
        QVERIFY(!quit);
        QVERIFY(!cardA->badgeShown());
        QVERIFY(fx.rec().messages().isEmpty());

        // 是: asked once, and the action goes on without the work.
        fx.rec().clear();
        fx.rec().answers = {true};
        act();
        QCOMPARE(fx.rec().questions(), asked);
        QVERIFY(!f->hasUnsavedWork());
        if (action != "close window")
            QCOMPARE(f->chips().count(Chips::Group::ZhuSu), 0);
        if (action == "another card") {
            QCOMPARE(f->Visit.outpatNum, QStringLiteral("B1"));
        } else if (action == "same card") {
            QCOMPARE(f->Visit.outpatNum, QStringLiteral("A1"));
        } else if (action == "complete") {
            // Nothing of the visit is stored: the card does not read 完成.
            QCOMPARE(f->Visit.outpatNum, QStringLiteral("A1"));
            QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("当前病历尚未保存")});
            QVERIFY(!cardA->badgeShown());
            QCOMPARE(cardA->lblZL->text(), QStringLiteral("诊疗"));
        } else if (action == "close window") {
            QVERIFY(quit);
            QVERIFY(!fx.win->isVisible());
        } else {
            QCOMPARE(f->Visit.patId, 0);
        }
        Shell::setQuitHook({});
    }

    // "就诊完成" marks the card 完成 only for a stored visit: with nothing stored it says so and leaves the
    // card; after a successful save the card reads 完成 and the reminder opens, nothing asked.
    void completionNeedsAStoredVisit()
    {
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        reg("A1", a, 2, 1, kToday + " 08:00:00");
        TRegListFrm *list = openList();
        TPatModFra *card = list->ArrTPatMod[0];
        click(card->lblZL);
        TAiMainFrm *f = AiMainFrm;
        fx.rec().clear();
        click(child<TPanel>(*f, "pnlComp"));
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("当前病历尚未保存")});
        QVERIFY(fx.rec().questions().isEmpty());
        QVERIFY(!card->badgeShown());
        QCOMPARE(card->lblZL->text(), QStringLiteral("诊疗"));
        QVERIFY(!TReClinicFrm::instance()->isVisible());

        Chips::Chip head;
        head.id = QStringLiteral("17");
        head.caption = QStringLiteral("头痛");
        QVERIFY(f->AddSelSym(Chips::Group::ZhuSu, head));
        fx.rec().clear();
        click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("保存成功")});
        QVERIFY(!f->hasUnsavedWork());
        WAIT_LOADED(list);
        fx.rec().clear();
        click(child<TPanel>(*f, "pnlComp"));
        QVERIFY(fx.rec().questions().isEmpty());
        QVERIFY(card->badgeShown());
        QCOMPARE(card->lblZL->text(), QStringLiteral("查看"));
        QVERIFY(TReClinicFrm::instance()->isVisible());
    }

    // "就诊完成" in the therapy view closes the open course once; a second time says none is open.
    void courseCompletedTwice()
    {
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        QVERIFY(sql("INSERT INTO his_item_lst (shopid, outpatNum, prNo, patid, prType, outState, drId, wrDate) VALUES "
                    "(1, 'A2', 'PB4', ?, 2, 0, 3, '2026-03-05 10:00:00')", {a}));
        TRegListFrm *list = openList();
        click(list->lblLL);
        WAIT_LOADED(list);
        click(list->ArrTPatMod[0]->lblZL);
        TAiMainFrm *f = AiMainFrm;
        QCOMPARE(f->Visit.prNo, QStringLiteral("PB4"));
        fx.rec().clear();
        click(child<TPanel>(*f, "pnlComp"));
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("本疗程记录已完成")});
        QCOMPARE(fx.count("SELECT COUNT(*) FROM his_item_lst WHERE outState = 1"), 1);
        fx.rec().clear();
        click(child<TPanel>(*f, "pnlComp"));
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("没有未结束的疗程")});
        QCOMPARE(fx.count("SELECT COUNT(*) FROM his_item_lst WHERE outState = 1"), 1);
    }

    // ---- records ----

    void recordsWindow()
    {
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        for (int i = 1; i <= 20; ++i) {
            const QString num = QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
            reg(num, a, 2, 1, QStringLiteral("2026-01-%1 10:00:00").arg(i, 2, 10, QLatin1Char('0')),
                DocNumbers::GetClinicTimes(i), QStringLiteral("R01"));
            record(num, a, QStringLiteral("2026-01-%1 10:30:00").arg(i, 2, 10, QLatin1Char('0')), "8,17,头痛,0,1");
        }
        QVERIFY(sql("INSERT INTO return_visit (shopId, patid, name, tel, appDate, flag, wrDate) VALUES "
                    "(1, ?, '张伟', '', '2026-03-10 00:00:00', 0, '2026-03-01 10:00:00')", {a}));
        FrontdeskLinks::openFollowUps.get()();
        TReturnVisitFrm *calls = TReturnVisitFrm::instance();
        calls->GetList();
        QCOMPARE(calls->visibleCards(), 1);
        QCOMPARE(calls->arrAppMod[0]->lblState->text(), QStringLiteral("未回访"));
        click(calls->arrAppMod[0]->pnlView);
        TPatMedFrm *f = TPatMedFrm::instance();
        QVERIFY(f->isVisible());
        QVERIFY(f->pnlImportMed->isHidden());
        f->tmr1Timer();
        QCOMPARE(f->visibleCards(), 14);
        QCOMPARE(f->arrMed[0]->lblDate->text(), QStringLiteral("2026-01-20"));
        QCOMPARE(f->arrMed[0]->lblTime->text(), QStringLiteral("二十诊"));
        QCOMPARE(f->outpatNum, QStringLiteral("R20"));
        QVERIFY(f->medId > 0);
        const QStringList lines = f->edtMed->toPlainText().split('\n');
        QCOMPARE(lines.mid(0, 2), (QStringList{QStringLiteral("姓名：张伟"), QStringLiteral("电话：13911112222")}));
        QVERIFY(lines.contains(QStringLiteral("【处方】")));
        click(f->arrMed[3]->pnlView);
        QCOMPARE(f->outpatNum, QStringLiteral("R17"));
        testsupport::click(f->lblA2);
        QCOMPARE(f->edtOther->text(), QStringLiteral("好转"));
        fx.rec().clear();
        click(child<TPanel>(*f, "pnlSave"));
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("保存成功")});
        QCOMPARE(fx.count("SELECT COUNT(*) FROM pat_med WHERE returnPhone = '好转' AND outpatNum = 'R17'"), 1);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM return_visit WHERE flag = 1 AND rvResult = '好转' AND appDr = '周晓梅'"), 1);
        calls->GetList();
        QCOMPARE(calls->arrAppMod[0]->lblState->text(), QStringLiteral("好转"));
        QVERIFY(calls->arrAppMod[0]->pnlView->isHidden());
    }

    void newPrescriptionFromARecord()
    {
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        reg("F1", a, 2, 1, "2026-03-01 10:00:00");
        record("F1", a, "2026-03-01 10:30:00", "8,17,头痛,0,1|0,40,口苦,0,0");
        item("F1", "桂枝", 10);
        fx.win->openEntry(MainWinPages::Entry::WorkList, nullptr);
        TRegListFrm *list = TRegListFrm::current();
        list->tmr1Timer();
        WAIT_LOADED(list);
        // The first visit found by a search; its "历史记录" opens the records with "生成新处方".
        search(list, QStringLiteral("2222"));
        QCOMPARE(list->visibleCards(), 1);
        click(list->ArrTPatMod[0]->pnlBL);
        TPatMedFrm *f = TPatMedFrm::instance();
        QVERIFY(!f->pnlImportMed->isHidden());
        f->tmr1Timer();
        QCOMPARE(f->visibleCards(), 1);
        QCOMPARE(AiMainFrm->Visit.outpatNum, QStringLiteral("F1"));

        fx.rec().answers = {false};
        click(f->pnlImportMed);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM his_reg"), 1);
        fx.rec().answers = {true};
        fx.rec().clear();
        click(f->pnlImportMed);
        QCOMPARE(fx.rec().messages(), QStringList());
        QCOMPARE(fx.count("SELECT COUNT(*) FROM his_reg"), 2);
        const auto r = fx.rows("SELECT outpatNum, outpatNumP, clinicTimes, drId, Tag FROM his_reg WHERE outpatNum <> 'F1'");
        QCOMPARE(r->text(0, 1), QStringLiteral("F1"));
        QCOMPARE(r->text(0, 2), QStringLiteral("二诊"));
        QCOMPARE(r->toInt(0, 3), 2);
        QCOMPARE(AiMainFrm->Visit.outpatNum, r->text(0, 0));
        QCOMPARE(AiMainFrm->Visit.outpatNumP, QStringLiteral("F1"));
        QCOMPARE(AiMainFrm->Visit.saveFlag, SaveState::New);
        QCOMPARE(AiMainFrm->chips().count(Chips::Group::ZhuSu), 1);
        QCOMPARE(AiMainFrm->chips().count(Chips::Group::SelSym), 1);
        QVERIFY(h1);
        QCOMPARE(h1->loaded.size(), 1);
        QCOMPARE(h1->saveTags.last(), 0);
        QVERIFY(!f->isVisible());

        // Copying again while the new visit is open takes it over instead of registering twice.
        f->openFor(a, QString(), true, QStringLiteral("F1"));
        f->tmr1Timer();
        fx.rec().answers = {true};
        click(f->pnlImportMed);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM his_reg"), 2);
        QCOMPARE(AiMainFrm->Visit.outpatNum, r->text(0, 0));

        // A record without items has nothing to copy: nothing is registered.
        QVERIFY(sql("UPDATE his_reg SET clinicState = 1"));
        QVERIFY(sql("DELETE FROM his_item"));
        f->openFor(a, QString(), true, QStringLiteral("F1"));
        f->tmr1Timer();
        fx.rec().answers = {true};
        fx.rec().clear();
        click(f->pnlImportMed);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("生成失败，请重新录入处方")});
        QCOMPARE(fx.count("SELECT COUNT(*) FROM his_reg"), 2);
    }

    // ---- comparison ----

    void comparisonWindow()
    {
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        const int b = fx.addPatient(QStringLiteral("李娜"), QStringLiteral("13822223333"));
        reg("V1", a, 2, 1, "2026-02-01 10:00:00", QStringLiteral("初诊"), "V1", 1);
        reg("V2", a, 2, 1, "2026-02-08 10:00:00", QStringLiteral("二诊"), "V1", 1);
        reg("V3", a, 2, 1, "2026-02-15 10:00:00", QStringLiteral("三诊"), "V1", 1);
        record("V1", a, "2026-02-01 10:30:00", "8,17,头痛,0,1|0,40,口苦,0,0");
        record("V2", a, "2026-02-08 10:30:00", "8,18,咳嗽,0,1");
        record("V3", a, "2026-02-15 10:30:00", "0,40,口苦,0,0|0,41,咽干,0,0");
        item("V1", "桂枝", 10, 0, 1, "5001");
        item("V1", "代煎", 5, 0, 1, "9001");
        item("V2", "白芍", 10, 0, 1, "5002");
        item("V3", "桂枝", 10, 0, 1, "5001");
        item("V3", "甘草", 6, 0, 2, "5003");
        reg("L1", b, 2, 1, "2026-02-01 10:00:00", QStringLiteral("初诊"), "L1", 1);
        record("L1", b, "2026-02-01 10:30:00", "0,0,乏力,0,0|0,0,纳差,0,0|0,0,便溏,0,0");
        TRegListFrm *list = openList();

        // The second patient first: the window shows nothing of it afterwards.
        search(list, QStringLiteral("3333"));
        click(list->ArrTPatMod[0]->pnlBL); // a first visit: the records
        TPatMedFrm::instance()->close();
        list->lblClinicTimesClick(list->ArrTPatMod[0]);
        TMedCmpFrm *cmp = TMedCmpFrm::instance();
        cmp->Timer1Timer();
        QCOMPARE(cmp->shownCards().size(), 1);

        search(list, QStringLiteral("2222"));
        QCOMPARE(list->visibleCards(), 3);
        click(list->ArrTPatMod[0]->lblClinicTimes);
        QVERIFY(cmp->isVisible());
        cmp->Timer1Timer();
        const QList<TMedCmpModFra *> cards = cmp->shownCards();
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards[0]->lblNo->text(), QStringLiteral("初诊"));
        QCOMPARE(cards[2]->lblNo->text(), QStringLiteral("三诊"));
        auto red = [](TMedCmpModFra *card) {
            QStringList out;
            for (TSelSymFra *chip : card->ArrSelSym)
                if (chip && chip->lblName->palette().color(QPalette::WindowText) == QColor(255, 0, 0))
                    out << chip->lblName->text();
            return out;
        };
        QCOMPARE(red(cards[0]), QStringList{QStringLiteral("口苦")});
        QCOMPARE(red(cards[1]), QStringList());
        QCOMPARE(red(cards[2]), QStringList{QStringLiteral("口苦")});
        QVERIFY(cards[0]->ArrHer[0]->isRed());
        QVERIFY(cards[0]->ArrHer[1]->isHidden()); // the decoction line shows nowhere
        QVERIFY(!cards[1]->ArrHer[0]->isRed());
        QVERIFY(cards[2]->ArrHer[0]->isRed());
        QVERIFY(cards[2]->pnlPR2->isVisible());
        QVERIFY(!cards[2]->ArrHer_2[0]->isRed());
        QCOMPARE(cards[0]->lblTCM->text(), QStringLiteral("感冒(风寒束表证)"));

        fx.rec().clear();
        click(cards[2]->pnlImport);
        QCOMPARE(fx.rec().messages(), QStringList());
        const auto r = fx.rows("SELECT outpatNum, outpatNumP, clinicTimes FROM his_reg WHERE outpatNum NOT IN "
                               "('V1', 'V2', 'V3', 'L1')");
        QCOMPARE(r->rowCount(), 1);
        QCOMPARE(r->text(0, 1), QStringLiteral("V1"));
        QCOMPARE(r->text(0, 2), QStringLiteral("四诊"));
        QCOMPARE(AiMainFrm->Visit.outpatNum, r->text(0, 0));
        QCOMPARE(AiMainFrm->chips().count(Chips::Group::SelSym), 2);
        QVERIFY(cmp->isVisible());
        // A second click continues the open visit: no second registration.
        click(cards[2]->pnlImport);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM his_reg WHERE outpatNumP = 'V1'"), 4);
        // A visit without items registers nothing.
        QVERIFY(sql("UPDATE his_reg SET clinicState = 1"));
        desk::Fixture::later(10); // a new visit number needs a new second
        click(cards[1]->pnlImport);
        click(cards[1]->pnlImport);
        QVERIFY(sql("DELETE FROM his_item WHERE outpatNum = 'V2'"));
        fx.rec().clear();
        click(cards[1]->pnlImport);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("数据导入失败")});
        QCOMPARE(fx.count("SELECT COUNT(*) FROM his_reg WHERE outpatNumP = 'V1'"), 5);
    }

    // ---- reminders ----

    void remindersFromTheConsultation()
    {
        const int a = fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911112222"));
        reg("A1", a, 2, 1, kToday + " 08:00:00");
        TRegListFrm *list = openList();
        click(list->ArrTPatMod[0]->lblZL);
        AiMainFrm->workList.openReminder(QDate(2026, 3, 11));
        TReClinicFrm *dlg = TReClinicFrm::instance();
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->dtRe->date(), QDate(2026, 3, 11));
        click(dlg->chkRedt);
        QVERIFY(dlg->dtRe->isEnabled());
        QVERIFY(!dlg->dtRtn->isEnabled());
        fx.rec().clear();
        click(dlg->pnlOK);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("保存成功")});
        QVERIFY(!dlg->isVisible());
        QCOMPARE(fx.rows("SELECT redate FROM his_reg WHERE outpatNum = 'A1'")->text(0, 0),
                 QStringLiteral("2026-03-11 00:00:00"));
        const auto rc = fx.rows("SELECT patid, name, tel, appDate, drid, flag FROM return_clinic");
        QCOMPARE(rc->rowCount(), 1);
        QCOMPARE(rc->text(0, 3), QStringLiteral("2026-03-11 00:00:00"));
        QCOMPARE(fx.dec(rc->text(0, 2)), QStringLiteral("13911112222"));
        QCOMPARE(rc->toInt(0, 4), 2);
        QCOMPARE(list->ArrTPatMod[0]->Redate, QStringLiteral("2026-03-11"));

        // The same date again adds nothing; a new one moves the day's row.
        AiMainFrm->workList.openReminder(QDate(2026, 3, 11));
        click(dlg->chkRedt);
        fx.rec().clear();
        click(dlg->pnlOK);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM return_clinic"), 1);
        AiMainFrm->workList.openReminder(QDate(2026, 3, 13));
        click(dlg->chkRedt);
        click(dlg->chkRtn);
        // Enter in a date presses "确定".
        QApplication::setActiveWindow(dlg);
        dlg->dtRtn->setFocus();
        QTest::keyClick(dlg->dtRtn, Qt::Key_Return);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(fx.count("SELECT COUNT(*) FROM return_clinic WHERE appDate = '2026-03-13 00:00:00'"), 1);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM return_clinic"), 1);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM return_visit"), 1);

        // The due list: "接诊登记" registers and marks the reminder done once the registration is stored.
        fx.win->role = QStringLiteral("前台");
        Clock::setFixed(QDateTime(QDate(2026, 3, 13), QTime(9, 0)));
        FrontdeskLinks::openReturnVisits.get()();
        TReturnClinicFrm *due = TReturnClinicFrm::instance();
        due->GetList();
        QCOMPARE(due->visibleCards(), 1);
        TAppModFra *card = due->arrAppMod[0];
        QCOMPARE(card->lblState->text(), QStringLiteral("未复诊"));
        QVERIFY(!card->Done);
        QCOMPARE(card->lblTel->text(), QStringLiteral("13911112222"));
        click(card->pnlView);
        TRegAddFrm *regDlg = TRegAddFrm::instance();
        QVERIFY(regDlg->isVisible());
        QCOMPARE(regDlg->FromType, RegAddOpener::ReturnVisit);
        QCOMPARE(regDlg->rcId, card->id);
        // A doctor's reminder brings the customer back to the doctor: a consultation, the return visit of
        // the episode, served by the doctor who set it.
        QVERIFY(regDlg->chkJZ->isChecked() && regDlg->chkFZ->isChecked());
        QCOMPARE(regDlg->cbbDr->currentText(), QStringLiteral("王明中"));
        QCOMPARE(fx.count("SELECT COUNT(*) FROM return_clinic WHERE flag = 1"), 0);
        click(regDlg->pnlSave);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM his_reg WHERE patId = ? AND Tag = 1 AND clinicTimes = '二诊' "
                          "AND outpatNumP = 'A1' AND drId = 2", {a}), 1);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM return_clinic WHERE flag = 1"), 1);
        QCOMPARE(card->lblState->text(), QStringLiteral("已复诊"));
        QVERIFY(card->Done);
        QVERIFY(card->pnlView->isHidden());
        fx.rec().clear();
        due->AppModFra1pnlViewClick(card);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("已复诊")});
        // The doctor finds the visit in today's list.
        fx.win->role = QStringLiteral("中医师");
        list->lblTodayClick();
        WAIT_LOADED(list);
        QCOMPARE(shownNames(list), QStringList{QStringLiteral("张伟")});
    }
};

QTEST_MAIN(TestWorkList)
#include "tst_worklist.moc"
