// The front desk's pages on the demo installation, as the front desk sees them at the demo's first start
// (VORN_GRAB_DIR=folder saves each page as a PNG to look at).
#include "DeskFixture.h"
#include "core/Panel.h"
#include "frontdesk/AppList.h"
#include "frontdesk/AppMod.h"
#include "frontdesk/Customer.h"
#include "frontdesk/Pages.h"
#include "frontdesk/RegAdd.h"
#include "frontdesk/RegApp.h"
#include "frontdesk/RegToday.h"
#include "frontdesk/RegTodayMod.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

using testsupport::click;
using testsupport::grabIfAsked;

class TestDeskScreens : public QObject {
    Q_OBJECT

    desk::Fixture fx;

    // Nothing cut off or outside its parent; gender texts are words of one character.
    void looksFinished(QWidget *w)
    {
        QCOMPARE(testsupport::layoutProblems(w, {QStringLiteral("男"), QStringLiteral("女")}).join(u'\n'), QString());
    }

private slots:
    void init()
    {
        QVERIFY(fx.start(QStringLiteral("前台"), true));
        registerFrontdeskPages();
        testsupport::stubMissingSheetPages();
        fx.win->resize(1366, 768);
        fx.win->show();
        fx.win->resize(1366, 768);
    }
    void cleanup() { fx.stop(); }

    void customerList()
    {
        fx.win->AIBarFra0Click();
        auto *f = qobject_cast<TCustomerFrm *>(fx.win->form(QStringLiteral("TCustomerFrm")));
        QVERIFY(f);
        f->lblTodayClick(2);
        QVERIFY(f->total() >= 10);
        QCOMPARE(f->cbbTotalPage->count(), CustomerList::pageCount(f->total()));
        QTest::qWait(30);
        grabIfAsked(fx.win.get(), QStringLiteral("customer-list"));
        looksFinished(f);
        f->edtPatName->setText(QStringLiteral("1234"));
        QCOMPARE(f->total(), 2);
        QStringList tels{f->arrPatList[0]->lblTel->text(), f->arrPatList[1]->lblTel->text()};
        tels.sort();
        QCOMPARE(tels, (QStringList{QStringLiteral("13811231234"), QStringLiteral("13901231234")}));
        f->edtPatName->setText(QStringLiteral("123"));
        QCOMPARE(f->total(), 2);
    }

    void registrationDialog()
    {
        fx.win->AIBarFra0Click();
        auto *f = qobject_cast<TCustomerFrm *>(fx.win->form(QStringLiteral("TCustomerFrm")));
        click(f->pnlAdd);
        TRegAddFrm *reg = TRegAddFrm::instance();
        QVERIFY(reg->isVisible());
        QTest::keyClicks(reg->edtTel, QStringLiteral("1234"));
        QCOMPARE(reg->sgPat->rowCount(), 2);
        grabIfAsked(reg, QStringLiteral("registration-search"));
        looksFinished(reg);
        reg->sgPatClick(0);
        grabIfAsked(reg, QStringLiteral("registration"));
        looksFinished(reg);
        reg->close();
    }

    void appointments()
    {
        fx.win->AIBarFra0Click();
        auto *f = qobject_cast<TCustomerFrm *>(fx.win->form(QStringLiteral("TCustomerFrm")));
        click(f->pnlApp);
        TAppListFrm *list = TAppListFrm::instance();
        QTRY_VERIFY(list->arrAppMod[0]->isVisible());
        QVERIFY(list->arrAppMod[5]->isVisible());
        grabIfAsked(list, QStringLiteral("appointment-list"));
        looksFinished(list);
        list->close();
        f->lblTodayClick(6);
        f->edtPatName->setText(QStringLiteral("周敏"));
        click(f->arrPatList[0]->lblApp);
        TRegAppFrm *app = TRegAppFrm::instance();
        QVERIFY(app->isVisible());
        grabIfAsked(app, QStringLiteral("appointment"));
        looksFinished(app);
        app->close();
    }

    void registrationLog()
    {
        fx.win->N2->trigger();
        auto *log = qobject_cast<TRegTodayFrm *>(fx.win->form(QStringLiteral("TRegTodayFrm")));
        QVERIFY(log);
        QTRY_COMPARE(log->lblTotalPage->text(), QStringLiteral("6条"));
        log->lblTodayClick(5);
        QVERIFY(log->total() > 10);
        grabIfAsked(log, QStringLiteral("registration-log"));
        looksFinished(log);
        QCOMPARE(fx.rec().messages(), QStringList());
    }
};

QTEST_MAIN(TestDeskScreens)
#include "tst_deskscreens.moc"
