// The shell's forms as the user sees them on a 1366 x 768 screen: every text fits its control, every
// control lies inside its parent, pictures are drawn icons. With VORN_GRAB_DIR set, each view is also
// saved as a PNG for looking at by eye.
#include "admin/Pages.h"
#include "billing/Pages.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "consultation/Pages.h"
#include "core/AppSetup.h"
#include "core/Clock.h"
#include "core/GuiInteraction.h"
#include "core/LoginLogic.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/QuickSearchFra.h"
#include "core/Settings.h"
#include "core/UptPwd.h"
#include "core/login.h"
#include "core/msgBox.h"
#include "frontdesk/Pages.h"
#include "knowledge/Pages.h"
#include "pharmacy/Pages.h"
#include "prescriptions/Pages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QScreen>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

namespace {
const QSize kScreen(1366, 768);

bool drawn(const QPixmap &pm)
{
    return testsupport::drawnPixels(pm, 6);
}

// The whole screen as the windows cover it, top-level windows in the order given.
void grabScreen(const QList<QWidget *> &windows, const QString &name)
{
    if (qEnvironmentVariableIsEmpty("VORN_GRAB_DIR"))
        return;
    QPixmap shot(kScreen);
    shot.fill(QColor(40, 40, 40));
    QPainter p(&shot);
    for (QWidget *w : windows)
        if (w && w->isVisible())
            p.drawPixmap(w->geometry().topLeft(), w->grab());
    p.end();
    shot.save(qEnvironmentVariable("VORN_GRAB_DIR") + QLatin1Char('/') + name + QStringLiteral(".png"));
}
}

class TestShellView : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestInstall> inst;

    void signIn(TLoginFrm &login, const QString &phone, const QString &pwd)
    {
        login.edtName->setText(phone);
        login.edtPwd->setText(pwd);
        testsupport::click(login.pnlLogin);
        QTRY_VERIFY_WITH_TIMEOUT(!login.checking(), 30000);
    }

private slots:
    void initTestCase()
    {
        AppSetup::install(*qApp);
        // The landing pages as the program shows them: every folder's pages, as main registers them.
        testsupport::registerAllPages();
        QCOMPARE(QApplication::primaryScreen()->size(), kScreen);
        testsupport::stubMissingSheetPages();
    }

    void init()
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        inst = std::make_unique<TestInstall>(TestInstall::Options{true});
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
        // Checked today and installed: no update question at the sign-in.
        Settings s(inst->dir());
        s.setVersionDate(QStringLiteral("20260310"));
        s.setVersion(QStringLiteral("1.0"));
        s.setUpted(QStringLiteral("1"));
    }

    void cleanup()
    {
        inst.reset();
        Clock::reset();
    }

    void signInDialog()
    {
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        QVERIFY(QApplication::primaryScreen()->availableGeometry().contains(login.frameGeometry()));
        QCOMPARE(testsupport::layoutProblems(&login).join(u'\n'), QString());
        for (QLabel *l : {login.imgLogo, login.imgClose, login.imgName, login.imgName1, login.imgPwd, login.imgPwd1})
            QVERIFY2(drawn(l->pixmap()), qPrintable(l->objectName()));
        testsupport::grabIfAsked(&login, QStringLiteral("login"));
        login.edtNameClick();
        login.pnlChk->show();
        login.lblPro->show();
        QCOMPARE(testsupport::layoutProblems(&login).join(u'\n'), QString());
        testsupport::grabIfAsked(&login, QStringLiteral("login_name"));
    }

    void landings_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("shot");
        QTest::newRow("front desk") << "13800000001" << "qt123456" << "main_frontdesk";
        QTest::newRow("doctor") << "13800000002" << "ys123456" << "main_doctor";
        QTest::newRow("therapist") << "13800000003" << "ll123456" << "main_therapist";
        QTest::newRow("pharmacy") << "13800000004" << "yf123456" << "main_pharmacy";
        QTest::newRow("manager") << "13800000005" << "gl123456" << "main_manager";
    }

    void landings()
    {
        QFETCH(QString, phone);
        QFETCH(QString, pwd);
        QFETCH(QString, shot);
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        signIn(login, phone, pwd);
        QVERIFY(login.signedIn());
        QTRY_VERIFY(!main.tmr1->isActive() && !main.pnlLoadData->isVisible());
        QCOMPARE(main.geometry(), QApplication::primaryScreen()->availableGeometry());
        // The landing page's lists show genders, words of one character. The consultation inside the work
        // list is checked by its own tests at a working size, not at this screen's.
        QWidget *consultation = main.findChild<QWidget *>(QStringLiteral("AiMainFrm"));
        if (consultation)
            consultation->hide();
        QCOMPARE(testsupport::layoutProblems(&main, {QStringLiteral("男"), QStringLiteral("女")}).join(u'\n'), QString());
        if (consultation)
            consultation->show();
        for (QLabel *l : {main.imgLogo, main.imgS, main.imgSet, main.imgNoraml, static_cast<QLabel *>(main.pnlMin),
                          static_cast<QLabel *>(main.pnlClose)})
            QVERIFY2(drawn(l->pixmap()), qPrintable(l->objectName()));
        for (TAIBarFra *t : main.ArrBar)
            QVERIFY2(drawn(t->imgMember->pixmap()) && drawn(t->imgMember1->pixmap()), qPrintable(t->caption()));
        testsupport::grabIfAsked(&main, shot);
    }

    void homeTilesAndLoadingPanel()
    {
        TMainWinFrm main;
        main.role = QStringLiteral("中医师");
        main.ShopName = QStringLiteral("维恩示范中医诊所");
        main.setStepLoader(TMainWinFrm::Step::BaseData, [] { return false; });
        main.setStepLoader(TMainWinFrm::Step::Herb, [] { return true; });
        main.setStepLoader(TMainWinFrm::Step::AI, []() -> bool { throw std::runtime_error("down"); });
        main.show();
        main.pgMain->setCurrentWidget(main.tsHome);
        QTRY_VERIFY(!main.tmr1->isActive() && main.pnlLoadData->isVisible());
        QCOMPARE(testsupport::layoutProblems(&main).join(u'\n'), QString());
        QVERIFY(drawn(main.pnlLoadClose->pixmap()));
        testsupport::grabIfAsked(&main, QStringLiteral("main_home_loading"));
    }

    void quickSearchPanel()
    {
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        signIn(login, QStringLiteral("13800000002"), QStringLiteral("ys123456"));
        QTRY_VERIFY(!main.tmr1->isActive() && main.LstAliases.count() > 0);
        QTest::keyClicks(main.edtS, QStringLiteral("g"));
        QVERIFY(main.pnlS1->isVisible());
        QVERIFY(main.ArrSearchMod[0]->isVisible());
        QTest::keyClick(main.edtS, Qt::Key_Down);
        QTest::keyClick(main.edtS, Qt::Key_Down);
        QVERIFY(main.geometry().contains(main.pnlS1->geometry()));
        QCOMPARE(testsupport::layoutProblems(main.pnlS1).join(u'\n'), QString());
        QVERIFY(drawn(main.Panel2->pixmap()));
        testsupport::grabIfAsked(&main, QStringLiteral("search"));
        main.edtS->setText(QStringLiteral("zzzzq"));
        QVERIFY(main.lblSNote->isVisible());
        QCOMPARE(testsupport::layoutProblems(main.pnlS1).join(u'\n'), QString());
        testsupport::grabIfAsked(main.pnlS1, QStringLiteral("search_nomatch"));
    }

    void quickSearchOfRoleWithoutDictionary()
    {
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        signIn(login, QStringLiteral("13800000001"), QStringLiteral("qt123456"));
        QTRY_VERIFY(!main.tmr1->isActive());
        QTest::keyClicks(main.edtS, QStringLiteral("gz"));
        QVERIFY(main.lblSNote->isVisible());
        QCOMPARE(testsupport::layoutProblems(main.pnlS1).join(u'\n'), QString());
        testsupport::grabIfAsked(main.pnlS1, QStringLiteral("search_role"));
    }

    void messageBoxOverPasswordDialog()
    {
        GuiInteraction gui;
        Interaction::install(&gui);
        TMainWinFrm main;
        TLoginFrm login;
        login.show();
        signIn(login, QStringLiteral("13800000005"), QStringLiteral("gl123456"));
        QVERIFY(login.signedIn());
        main.N20Click();
        auto *pwd = main.findChild<TUptPwdFrm *>();
        QVERIFY(pwd && pwd->isVisible());
        QVERIFY(QApplication::primaryScreen()->availableGeometry().contains(pwd->frameGeometry()));
        QCOMPARE(testsupport::layoutProblems(pwd).join(u'\n'), QString());
        QVERIFY(drawn(pwd->imgClose->pixmap()));
        testsupport::grabIfAsked(pwd, QStringLiteral("uptpwd"));
        pwd->activateWindow();
        QApplication::setActiveWindow(pwd);
        bool checked = false;
        QTimer::singleShot(50, this, [&] {
            TMsgBoxFrm *box = msgBoxInstance();
            checked = box->isVisible();
            QVERIFY(QApplication::primaryScreen()->availableGeometry().contains(box->frameGeometry()));
            QCOMPARE(testsupport::layoutProblems(box).join(u'\n'), QString());
            testsupport::grabIfAsked(box, QStringLiteral("msgbox"));
            grabScreen({&main, pwd, box}, QStringLiteral("msgbox_over_uptpwd"));
            QTest::keyClick(box, Qt::Key_Return);
        });
        pwd->edtPwd_new->setText(QStringLiteral("123"));
        testsupport::click(pwd->pnlSave);
        Interaction::install(&inst->recorder());
        QVERIFY(checked);
    }

    void updateQuestion()
    {
        GuiInteraction gui;
        Interaction::install(&gui);
        TLoginFrm login;
        login.show();
        bool checked = false;
        QTimer::singleShot(50, this, [&] {
            auto *box = qobject_cast<TMsgBoxFrm *>(QApplication::activeModalWidget());
            QVERIFY(box);
            checked = true;
            QCOMPARE(box->title(), VersionCheck::kTitle);
            QVERIFY(box->pnlCancel->isVisible());
            QCOMPARE(testsupport::layoutProblems(box).join(u'\n'), QString());
            testsupport::grabIfAsked(box, QStringLiteral("question"));
            grabScreen({&login, box}, QStringLiteral("question_over_login"));
            QTest::keyClick(box, Qt::Key_Escape);
        });
        const bool yes = Interaction::current().question(VersionCheck::kQuestion, VersionCheck::kTitle,
                                                         Interaction::Buttons::OkCancel);
        Interaction::install(&inst->recorder());
        QVERIFY(checked);
        QVERIFY(!yes);
    }
};

int main(int argc, char **argv)
{
    // Look at the forms on a common laptop screen rather than the offscreen platform's 800 x 600.
    QTemporaryFile cfg(QDir::temp().filePath(QStringLiteral("vorn-screen-XXXXXX.json")));
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && cfg.open()) {
        cfg.write("{\"screens\":[{\"name\":\"laptop\",\"x\":0,\"y\":0,\"width\":1366,\"height\":768,"
                  "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}");
        cfg.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + cfg.fileName().toLocal8Bit());
    }
    QApplication app(argc, argv);
    TestShellView t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_shellview.moc"
