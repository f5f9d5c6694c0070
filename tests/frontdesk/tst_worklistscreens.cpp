// The work list and its windows on the demo installation, as the demo doctor sees them
// (VORN_GRAB_DIR=folder saves each as a PNG to look at): nothing cut off, nothing outside its parent.
#include "DeskFixture.h"
#include "consultation/AIMain.h"
#include "consultation/Pages.h"
#include "core/Panel.h"
#include "frontdesk/AppMod.h"
#include "frontdesk/FrontdeskLinks.h"
#include "frontdesk/MedCmp.h"
#include "frontdesk/MedCmpMod.h"
#include "frontdesk/MedRcd.h"
#include "frontdesk/Pages.h"
#include "frontdesk/PatMod.h"
#include "frontdesk/ReClinic.h"
#include "frontdesk/RegList.h"
#include "frontdesk/ReturnClinic.h"
#include "frontdesk/ReturnVisit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

using testsupport::click;
using testsupport::grabIfAsked;

// Works through the doctor's and the therapist's day in the main window and checks card counts,
// some texts and the layout of each window on the way. init() starts the fixture, registers the
// pages and shows the window for each test; openList() then brings up the work list, and the tests
// click its labels and panels. Rows arrive from a worker, so the cards are counted only after
// loading() has turned false. The other windows come from instance(), and their timer or GetList()
// methods are mostly called directly before anything is counted.
class TestWorkListScreens : public QObject {
    Q_OBJECT

    desk::Fixture fx;

    // Joins the problems found into one string and compares it with an empty one, so a failure
    // prints them all. QCOMPARE returns only from this helper: the failure is recorded, but the
    // calling test runs on.
    void looksFinished(QWidget *w)
    {
        QCOMPARE(testsupport::layoutProblems(w, {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("到"), QStringLiteral("g")})
                     .join(u'\n'),
                 QString());
    }

    // Returns null when the page is not a TRegListFrm or when its rows are still loading after
    // qWaitFor's default timeout.
    TRegListFrm *openList()
    {
        fx.win->AIBarFra1Click();
        auto *list = qobject_cast<TRegListFrm *>(fx.win->form(QStringLiteral("TRegListFrm")));
        if (list)
            list->tmr1Timer();
        // Today's rows come from a worker.
        if (list && !QTest::qWaitFor([list] { return !list->loading(); }))
            return nullptr;
        return list;
    }

    void search(TRegListFrm *list, const QString &text)
    {
        // The window has to be active before setFocus() can give the search field the keyboard
        // focus.
        fx.win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.win.get()));
        list->edtTel->setFocus();
        // Setting the text is all that starts the search; no key or button follows.
        list->edtTel->setText(text);
        QTRY_VERIFY(!list->loading());
    }

private slots:
    void init()
    {
        QVERIFY(fx.start(QStringLiteral("中医师"), true, QStringLiteral("2")));
        fx.win->UserName = QStringLiteral("王明中");
        // The pages are registered before openList() asks the main window for one by its class
        // name.
        registerFrontdeskPages();
        registerConsultationPages();
        testsupport::stubMissingSheetPages();
        fx.win->resize(1366, 768);
        fx.win->show();
        // Set again after show(), so that layout checks and grabs use 1366 x 768 even if showing
        // the window changed its size.
        fx.win->resize(1366, 768);
    }
    void cleanup() { fx.stop(); }

    void todaysPatients()
    {
        TRegListFrm *list = openList();
        QVERIFY(list);
        QCOMPARE(list->visibleCards(), 4);
        QCOMPARE(list->ArrTPatMod[0]->lblName->text(), QStringLiteral("张伟"));
        QCOMPARE(list->ArrTPatMod[0]->lblClinicTimes->text(), QStringLiteral("三诊"));
        click(list->ArrTPatMod[0]->lblZL);
        // Lets pending layout and paint events run before the picture is taken.
        QTest::qWait(30);
        grabIfAsked(fx.win.get(), QStringLiteral("worklist-today"));
        looksFinished(list->pnlLeft);
        click(list->pnlDt);
        grabIfAsked(fx.win.get(), QStringLiteral("worklist-range"));
        looksFinished(list->pnlMDT);
        // Closes the date range panel again before the list's other views are clicked.
        click(list->pnlDTClose);
        click(list->lblre);
        QTRY_VERIFY(!list->loading());
        QCOMPARE(list->visibleCards(), 0);
        click(list->lblLL);
        QTRY_VERIFY(!list->loading());
        QCOMPARE(list->visibleCards(), 1); // 陈静's open course
        grabIfAsked(fx.win.get(), QStringLiteral("worklist-therapy"));
        looksFinished(list->pnlLeft);
        // Leaves the therapy view, and the wait below lets that load end before the search starts
        // its own.
        click(list->lblToday);
        QTRY_VERIFY(!list->loading());
        search(list, QStringLiteral("1234"));
        QCOMPARE(list->visibleCards(), 3); // 周敏's episode; 吴磊's visit is another doctor's
        grabIfAsked(fx.win.get(), QStringLiteral("worklist-search"));
        looksFinished(list->pnlLeft);
        QCOMPARE(fx.rec().messages(), QStringList());
    }

    void therapistsDay()
    {
        // Role and user are changed before the list is opened, so its first load already runs for
        // the therapist: two cards instead of the doctor's four.
        fx.win->role = QStringLiteral("理疗师");
        fx.win->UserId = QStringLiteral("3");
        TRegListFrm *list = openList();
        QCOMPARE(list->visibleCards(), 2);
        QCOMPARE(list->ArrTPatMod[0]->lblZL->text(), QStringLiteral("理疗"));
        grabIfAsked(fx.win.get(), QStringLiteral("worklist-therapist"));
        looksFinished(list->pnlLeft);
    }

    void recordsAndComparison()
    {
        TRegListFrm *list = openList();
        click(list->ArrTPatMod[0]->pnlBL); // 张伟's third visit: the comparison
        TMedCmpFrm *cmp = TMedCmpFrm::instance();
        QVERIFY(cmp->isVisible());
        cmp->Timer1Timer();
        QCOMPARE(cmp->shownCards().size(), 2);
        grabIfAsked(cmp, QStringLiteral("comparison-zhangwei"));
        looksFinished(cmp);
        search(list, QStringLiteral("1234"));
        // Card 0 is now the first search result, no longer the first of today's patients. The
        // comparison window is still open, and the same object goes from two cards to three.
        click(list->ArrTPatMod[0]->lblClinicTimes);
        cmp->Timer1Timer();
        QCOMPARE(cmp->shownCards().size(), 3);
        grabIfAsked(cmp, QStringLiteral("comparison"));
        looksFinished(cmp);
        cmp->close();

        // Index 2 is the last of the three cards found. The same panel that opened the comparison
        // for a third visit opens the records for a first one.
        click(list->ArrTPatMod[2]->pnlBL); // 周敏's first visit: the records
        TPatMedFrm *rec = TPatMedFrm::instance();
        rec->tmr1Timer();
        QCOMPARE(rec->visibleCards(), 3);
        QVERIFY(rec->edtMed->toPlainText().contains(QStringLiteral("【处方】")));
        QVERIFY(rec->pnlImportMed->isVisible());
        grabIfAsked(rec, QStringLiteral("records"));
        looksFinished(rec);
        rec->close();
    }

    void remindersAndDueLists()
    {
        TRegListFrm *list = openList();
        click(list->ArrTPatMod[1]->lblZL);
        AiMainFrm->workList.openReminder(Clock::today().addDays(7));
        TReClinicFrm *dlg = TReClinicFrm::instance();
        click(dlg->chkRedt);
        grabIfAsked(dlg, QStringLiteral("reminders"));
        looksFinished(dlg);
        dlg->close();

        // get() returns the function stored in the link, and the second pair of brackets calls it.
        FrontdeskLinks::openReturnVisits.get()();
        TReturnClinicFrm *rc = TReturnClinicFrm::instance();
        rc->GetList();
        QCOMPARE(rc->visibleCards(), 3);
        grabIfAsked(rc, QStringLiteral("due-return-visits"));
        looksFinished(rc);
        rc->close();
        FrontdeskLinks::openFollowUps.get()();
        TReturnVisitFrm *rv = TReturnVisitFrm::instance();
        rv->GetList();
        QCOMPARE(rv->visibleCards(), 4);
        QCOMPARE(rv->arrAppMod[1]->lblState->text(), QStringLiteral("好转"));
        grabIfAsked(rv, QStringLiteral("due-follow-ups"));
        looksFinished(rv);
        QCOMPARE(fx.rec().messages(), QStringList());
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestWorkListScreens)
#include "tst_worklistscreens.moc"
