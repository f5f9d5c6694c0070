// The manager's pages opened from the main window of the demo installation, signed in as its manager:
// each entry builds its form once, the hooks pick the tabs and what loads; each page is grabbed.
#include "admin/Bkdb.h"
#include "admin/DpInfo.h"
#include "admin/Pages.h"
#include "admin/SetParam.h"
#include "admin/SetPrtFontSize.h"
#include "common/TestInstall.h"
#include "common/TestSupport.h"
#include "core/LoginLogic.h"
#include "core/MainWin.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

class TestAdminPages : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestInstall> inst;

    void signIn(TMainWinFrm &w, const QString &phone, const QString &pwd)
    {
        SignedInUser u;
        QCOMPARE(SignIn::authenticate(phone, pwd, &u), SignIn::Outcome::Ok);
        w.setUser(u);
        w.setStepLoader(TMainWinFrm::Step::BaseData, [] { return true; });
        w.setStepLoader(TMainWinFrm::Step::Herb, [] { return true; });
        w.setStepLoader(TMainWinFrm::Step::AI, [] { return true; });
    }

private slots:
    void initTestCase()
    {
        testsupport::stubMissingSheetPages();
        registerAdminPages();
    }
    void init()
    {
        TestInstall::Options o;
        o.demo = true;
        inst = std::make_unique<TestInstall>(o);
        QVERIFY2(inst->ok(), qPrintable(inst->error()));
    }
    void cleanup() { inst.reset(); }

    void managerPages()
    {
        TMainWinFrm w;
        signIn(w, QStringLiteral("13800000005"), QStringLiteral("gl123456"));
        w.show();

        w.AIBarFra4Click();
        auto *f = qobject_cast<TSetParamFrm *>(w.form(QStringLiteral("TSetParamFrm")));
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->title(), QStringLiteral("员工管理"));
        QCOMPARE(f->ShopId, QStringLiteral("1"));
        QCOMPARE(f->pgParam->currentWidget(), f->tsUser);
        QVERIFY(!f->pgParam->isTabVisible(f->pgParam->indexOf(f->tsHerb)));
        QTRY_VERIFY(f->sgUser->rowCount() > 5);
        f->sgUser->setCurrentCell(1, 0);
        f->sgUserClick();
        QVERIFY(!f->edtName1->text().isEmpty());
        QCOMPARE(f->edtPwd1->text(), QString());
        testsupport::grabIfAsked(f, QStringLiteral("page-staff"));

        w.N16Click();
        QCOMPARE(w.form(QStringLiteral("TSetParamFrm")), f);
        QCOMPARE(f->title(), QStringLiteral("收费项目价格维护"));
        QCOMPARE(f->pgParam->currentWidget(), f->tsHerb);
        QVERIFY(!f->pgParam->isTabVisible(f->pgParam->indexOf(f->tsUser)));
        QVERIFY(f->sgHerbLst->rowCount() > 10);
        testsupport::grabIfAsked(f, QStringLiteral("page-prices"));
        f->pgParam->setCurrentWidget(f->tsOpe);
        f->tvOpeClick(f->root(QStringLiteral("针灸")));
        QVERIFY(f->root(QStringLiteral("针灸"))->childCount() > 5);
        f->tvOpeClick(f->root(QStringLiteral("艾灸")));
        f->tvOpeClick(f->root(QStringLiteral("艾灸"))->child(0));
        testsupport::grabIfAsked(f, QStringLiteral("page-therapy"));
        f->close();

        w.N13Click();
        auto *bk = qobject_cast<TBkdbFrm *>(w.form(QStringLiteral("TBkdbFrm")));
        QVERIFY(bk && bk->isVisible());
        QCOMPARE(bk->role, QStringLiteral("管理"));
        QCOMPARE(bk->UserName, QStringLiteral("陈建国"));
        testsupport::grabIfAsked(bk, QStringLiteral("page-backup"));
        bk->close();

        w.N21Click();
        auto *dp = qobject_cast<TDpInfoFrm *>(w.form(QStringLiteral("TDpInfoFrm")));
        QVERIFY(dp && dp->isVisible());
        QTRY_VERIFY(!dp->edtName->text().isEmpty());
        testsupport::grabIfAsked(dp, QStringLiteral("page-clinic"));
        dp->close();

        w.N22Click();
        auto *pf = qobject_cast<TSetPrtFontSizeFrm *>(w.form(QStringLiteral("TSetPrtFontSizeFrm")));
        QVERIFY(pf && pf->isVisible());
        QCOMPARE(pf->lblHerbName->text(), QStringLiteral("宋体"));
        testsupport::grabIfAsked(pf, QStringLiteral("page-fonts"));
        QCOMPARE(inst->recorder().messages(), QStringList());
    }
};

QTEST_MAIN(TestAdminPages)
#include "tst_adminpages.moc"
