// Customer list: searches by name, telephone tail and day added, ten a page, package and balance texts,
// a bad cipher field, the row actions and the billing hooks, and its place in the main window.
#include "DeskFixture.h"
#include "core/MainWinPages.h"
#include "core/Panel.h"
#include "frontdesk/Customer.h"
#include "frontdesk/CustomerLogic.h"
#include "frontdesk/FrontdeskData.h"
#include "frontdesk/Pages.h"
#include "frontdesk/RegAdd.h"
#include "frontdesk/RegApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using testsupport::click;

class TestCustomer : public QObject {
    Q_OBJECT

    desk::Fixture fx;

    std::unique_ptr<TCustomerFrm> list()
    {
        auto f = std::make_unique<TCustomerFrm>();
        f->resize(1300, 760);
        f->show();
        return f;
    }
    QStringList shownNames(TCustomerFrm &f)
    {
        QStringList out;
        for (TPatListFrame *row : f.arrPatList)
            if (row->isVisible())
                out << row->lblName->text();
        return out;
    }

private slots:
    void cleanup()
    {
        MainWinPages::topUpHook.set({});
        MainWinPages::packageHook.set({});
        fx.stop();
    }

    void prefixBound()
    {
        QCOMPARE(FrontdeskData::prefixBound(QStringLiteral("ab")), QStringLiteral("ac"));
        QCOMPARE(FrontdeskData::prefixBound(QString()), QString());
        QVERIFY(FrontdeskData::prefixBound(QStringLiteral("张")) > QStringLiteral("张三丰"));
    }

    void ranges_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("today") << 0 << QDate(2026, 3, 10) << QDate(2026, 3, 11);
        QTest::newRow("week") << 1 << QDate(2026, 3, 3) << QDate(2026, 3, 11);
        QTest::newRow("month: 31 days") << 2 << QDate(2026, 2, 7) << QDate(2026, 3, 11);
        QTest::newRow("first half") << 3 << QDate(2026, 1, 1) << QDate(2026, 7, 1);
        QTest::newRow("second half") << 4 << QDate(2026, 7, 1) << QDate(2027, 1, 1);
        QTest::newRow("this year") << 5 << QDate(2026, 1, 1) << QDate(2027, 1, 1);
        QTest::newRow("last year") << 6 << QDate(2025, 1, 1) << QDate(2026, 1, 1);
    }

    void ranges()
    {
        QFETCH(int, range);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const auto b = CustomerList::bounds(CustomerList::Range(range), QDate(2026, 3, 10));
        QCOMPARE(b.first, from);
        QCOMPARE(b.second, to);
    }

    void texts()
    {
        QCOMPARE(CustomerList::balanceText(0), QStringLiteral("[充值]"));
        QCOMPARE(CustomerList::balanceText(-20), QStringLiteral("[充值]"));
        QCOMPARE(CustomerList::balanceText(0.5), QStringLiteral("[充值]"));
        QCOMPARE(CustomerList::balanceText(150), QStringLiteral("150[充值]"));
        QCOMPARE(CustomerList::balanceText(150.5), QStringLiteral("150.50[充值]"));
        QCOMPARE(CustomerList::packageText(1), QStringLiteral("查看"));
        QCOMPARE(CustomerList::packageText(0), QStringLiteral("[购买]"));
        QCOMPARE(CustomerList::pageCount(0), 1);
        QCOMPARE(CustomerList::pageCount(10), 1);
        QCOMPARE(CustomerList::pageCount(11), 2);
        QCOMPARE(CustomerList::pageCount(20), 2);
    }

    void searchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("three digits search nothing") << QStringLiteral("138") << QStringList{QStringLiteral("old")};
        QTest::newRow("four digits") << QStringLiteral("1380") << QStringList{QStringLiteral("张伟"), QStringLiteral("张伟强")};
        QTest::newRow("five digits find nobody") << QStringLiteral("13800") << QStringList();
        QTest::newRow("letter among digits") << QStringLiteral("13a0") << QStringList{QStringLiteral("old")};
        QTest::newRow("name prefix") << QStringLiteral("张") << QStringList{QStringLiteral("张_明"), QStringLiteral("张伟"), QStringLiteral("张伟强")};
        QTest::newRow("underscore is a character") << QStringLiteral("张_") << QStringList{QStringLiteral("张_明")};
        QTest::newRow("percent is a character") << QStringLiteral("%") << QStringList();
        QTest::newRow("quote searches nothing") << QStringLiteral("张'") << QStringList{QStringLiteral("old")};
    }

    void searchText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QVERIFY(fx.start(QStringLiteral("前台")));
        fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13911111380"));
        fx.addPatient(QStringLiteral("张伟强"), QStringLiteral("13522221380"));
        fx.addPatient(QStringLiteral("张_明"), QStringLiteral("13522224321"));
        fx.addPatient(QStringLiteral("李张伟"), QStringLiteral("13522220000"));
        fx.addPatient(QStringLiteral("张伟"), QStringLiteral("13533331380"), QStringLiteral("2026-03-01 10:00:00"), 40, 2);
        fx.addPatient(QStringLiteral("old"), QStringLiteral("13533339999"), QStringLiteral("2026-03-10 08:00:00"));
        auto f = list();
        f->lblToday1Click();
        QCOMPARE(shownNames(*f), QStringList{QStringLiteral("old")});
        f->edtPatName->setText(text);
        QCOMPARE(shownNames(*f), names);
        QCOMPARE(f->lblTotalPage->text(), QString::number(names.size()) + QStringLiteral("条"));
        QVERIFY(f->pnlLoading->isHidden());
        if (text == QStringLiteral("1380")) {
            QCOMPARE(f->arrPatList[0]->lblTel->text(), QStringLiteral("13911111380"));
            QCOMPARE(f->arrPatList[0]->lblAge->text(), QStringLiteral("40"));
            QCOMPARE(f->arrPatList[0]->lblWrDate->text(), QStringLiteral("2026-03-01"));
        }
        // An emptied box shows today's customers again.
        f->edtPatName->clear();
        QCOMPARE(shownNames(*f), QStringList{QStringLiteral("old")});
        QCOMPARE(f->lblTotalPage->text(), QStringLiteral("1条"));
    }

    void pages()
    {
        QVERIFY(fx.start(QStringLiteral("前台")));
        for (int i = 1; i <= 21; ++i)
            fx.addPatient(QStringLiteral("客户%1").arg(i, 2, 10, QLatin1Char('0')),
                          QStringLiteral("139000000%1").arg(i, 2, 10, QLatin1Char('0')),
                          QStringLiteral("2026-03-%1 10:00:00").arg(i % 9 + 1, 2, 10, QLatin1Char('0')));
        QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral("UPDATE pat SET pay = 150, packageTag = 1 WHERE name = '客户11'")));
        // One customer's telephone is no cipher text: that field shows empty, the list goes on.
        QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral("UPDATE pat SET tel = 'broken' WHERE name = '客户12'")));
        auto f = list();
        f->edtPatName->setText(QStringLiteral("客户"));
        QCOMPARE(f->lblTotalPage->text(), QStringLiteral("21条"));
        QCOMPARE(f->cbbTotalPage->count(), 3);
        QCOMPARE(shownNames(*f).size(), 10);
        f->cbbTotalPage->setCurrentIndex(1);
        QCOMPARE(shownNames(*f).first(), QStringLiteral("客户11"));
        QCOMPARE(shownNames(*f).size(), 10);
        QCOMPARE(f->arrPatList[0]->lblPay->text(), QStringLiteral("150[充值]"));
        QCOMPARE(f->arrPatList[0]->lblVIP->text(), QStringLiteral("查看"));
        QCOMPARE(f->arrPatList[1]->lblPay->text(), QStringLiteral("[充值]"));
        QCOMPARE(f->arrPatList[1]->lblVIP->text(), QStringLiteral("[购买]"));
        QCOMPARE(f->arrPatList[1]->lblTel->text(), QString());
        QCOMPARE(f->arrPatList[2]->lblTel->text(), QStringLiteral("13900000013"));
        f->cbbTotalPage->setCurrentIndex(2);
        QCOMPARE(shownNames(*f), QStringList{QStringLiteral("客户21")});

        // No customer: one empty page and "0条".
        f->lblTodayClick(6);
        QCOMPARE(shownNames(*f), QStringList());
        QCOMPARE(f->cbbTotalPage->count(), 1);
        QCOMPARE(f->lblTotalPage->text(), QStringLiteral("0条"));
    }

    void halfYearsMeetOnce()
    {
        QVERIFY(fx.start(QStringLiteral("前台")));
        Clock::setFixed(QDateTime(QDate(2026, 9, 1), QTime(9, 0)));
        fx.addPatient(QStringLiteral("七月一日"), QStringLiteral("13900000001"), QStringLiteral("2026-07-01 00:00:00"));
        fx.addPatient(QStringLiteral("六月末"), QStringLiteral("13900000002"), QStringLiteral("2026-06-30 23:59:59"));
        fx.addPatient(QStringLiteral("元旦"), QStringLiteral("13900000003"), QStringLiteral("2026-01-01 00:00:00"));
        auto f = list();
        f->lblTodayClick(3);
        QCOMPARE(shownNames(*f), (QStringList{QStringLiteral("元旦"), QStringLiteral("六月末")}));
        f->lblTodayClick(4);
        QCOMPARE(shownNames(*f), QStringList{QStringLiteral("七月一日")});
        f->lblTodayClick(6);
        QCOMPARE(shownNames(*f), QStringList());
        QVERIFY(f->arrLblDay[6]->font().bold());
        QVERIFY(!f->arrLblDay[4]->font().bold());
    }

    void rowActions()
    {
        QVERIFY(fx.start(QStringLiteral("前台")));
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"), QStringLiteral("2026-03-10 08:00:00"),
                                      30, 1, QStringLiteral("北京市海淀区学院路20号院5号楼"), QStringLiteral("女"));
        auto f = list();
        f->lblToday1Click();
        TPatListFrame *row = f->arrPatList[0];

        // Billing's dialogs are not there: the module says so.
        click(row->lblPay);
        click(row->lblVIP);
        click(row->lblMed);
        click(f->pnlRV);
        click(f->pnlRC);
        QCOMPARE(fx.rec().messages(), QStringList(5, QStringLiteral("该功能模块未安装")));
        fx.rec().clear();
        click(row->lblAddress);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("北京市海淀区学院路20号院5号楼")});

        // With billing's hook the card goes to the dialog, which rewrites its label.
        MainWinPages::CustomerCard seen;
        MainWinPages::topUpHook.set([&seen](TMainWinFrm &, const MainWinPages::CustomerCard &c) {
            seen = c;
            c.lblPay->setText(QStringLiteral("200[充值]"));
        });
        click(row->lblPay);
        QCOMPARE(seen.patId, pat);
        QCOMPARE(seen.name, QStringLiteral("李四"));
        QCOMPARE(seen.tel, QStringLiteral("13900005678"));
        QCOMPARE(row->lblPay->text(), QStringLiteral("200[充值]"));

        click(row->lblUpt);
        TRegAddFrm *reg = TRegAddFrm::instance();
        QVERIFY(reg->isVisible());
        QCOMPARE(reg->title(), QStringLiteral("修改个人资料"));
        QCOMPARE(reg->purpose, RegAddPurpose::EditCustomer);
        QCOMPARE(reg->chosenCustomer(), pat);
        QVERIFY(reg->chkFemale->isChecked() && !reg->chkMale->isChecked());
        QCOMPARE(reg->edtAddress->text(), QStringLiteral("北京市海淀区学院路20号院5号楼"));
        QCOMPARE(reg->PatListFrame, row);
        reg->close();

        click(row->lblLL);
        QCOMPARE(reg->title(), QStringLiteral("服务登记"));
        QCOMPARE(reg->FromType, RegAddOpener::CustomerTherapy);
        QCOMPARE(reg->purpose, RegAddPurpose::Register);
        QVERIFY(reg->chkLL->isChecked() && !reg->chkJZ->isChecked());
        QCOMPARE(reg->edtAddress->text(), QString());
        reg->close();

        click(row->lblApp);
        TRegAppFrm *app = TRegAppFrm::instance();
        QVERIFY(app->isVisible());
        QCOMPARE(app->chosenCustomer(), pat);
        QCOMPARE(app->edtTel->text(), QStringLiteral("13900005678"));
        QCOMPARE(app->cbbGender->currentText(), QStringLiteral("女"));
        app->close();
    }

    void newCustomerShowsTodaysList()
    {
        QVERIFY(fx.start(QStringLiteral("前台")));
        registerFrontdeskPages();
        testsupport::stubMissingSheetPages();
        fx.win->show();
        fx.win->AIBarFra0Click();
        auto *f = qobject_cast<TCustomerFrm *>(fx.win->form(QStringLiteral("TCustomerFrm")));
        QVERIFY(f);
        QCOMPARE(f->parentWidget(), fx.win->tsCustomer);
        QCOMPARE(fx.win->pgMain->currentWidget(), fx.win->tsCustomer);
        // Shown the first time: today's new customers.
        QTRY_VERIFY(f->arrLblDay[0]->font().bold());
        QCOMPARE(f->lblTotalPage->text(), QStringLiteral("0条"));
        click(f->pnlAdd);
        TRegAddFrm *reg = TRegAddFrm::instance();
        QCOMPARE(reg->title(), QStringLiteral("添加新客户"));
        reg->edtTel->setText(QStringLiteral("13800001234"));
        reg->edtPatName->setText(QStringLiteral("张三"));
        reg->edtAge->setText(QStringLiteral("30"));
        click(reg->pnlSave);
        QVERIFY(!reg->isVisible());
        QCOMPARE(shownNames(*f), QStringList{QStringLiteral("张三")});
        QVERIFY(f->arrLblDay[0]->font().bold());
    }
};

QTEST_MAIN(TestCustomer)
#include "tst_customer.moc"
