// Appointments: booking checks and insert (telephone enciphered), the list from today on, and receiving
// an appointment through the registration dialog in one transaction.
#include "DeskFixture.h"
#include "core/Panel.h"
#include "frontdesk/AppList.h"
#include "frontdesk/AppMod.h"
#include "frontdesk/FrontdeskLinks.h"
#include "frontdesk/RegAdd.h"
#include "frontdesk/RegApp.h"
#include "frontdesk/RegAppLogic.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using testsupport::click;

class TestAppointments : public QObject {
    Q_OBJECT

    desk::Fixture fx;

    TRegAppFrm *booking(int pat)
    {
        TRegAppFrm *f = TRegAppFrm::instance();
        f->setCustomer(nullptr, pat, QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("40"),
                       QStringLiteral("13900005678"));
        f->show();
        return f;
    }
    void addApp(int pat, const QString &day, int flag = 0, int shop = 1, const QString &name = QStringLiteral("李四"))
    {
        QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral(
            "INSERT INTO app (shopId, patid, name, gender, age, tel, type, appDate, apptime, appDrId, appDr, drid, flag, wrDate) "
            "VALUES (?, ?, ?, '女', '40', ?, '理疗', ?, '9:30', 2, '王明中', 1, ?, '2026-03-01 10:00:00')"),
            {shop, pat, name, fx.inst->dm().cipher().EnCrypt(QStringLiteral("13900005678")), day + QStringLiteral(" 00:00:00"), flag}));
    }

private slots:
    void cleanup()
    {
        FrontdeskLinks::workListRegistered.set({});
        fx.stop();
    }

    void timeList()
    {
        const QStringList &t = Appointments::timeList();
        QCOMPARE(t.size(), 26);
        QCOMPARE(t.first(), QStringLiteral("8:00"));
        QCOMPARE(t.at(8), QStringLiteral("12:00"));
        QCOMPARE(t.at(9), QStringLiteral("13:30"));
        QCOMPARE(t.last(), QStringLiteral("21:30"));
    }

    void checks_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("message");
        QTest::newRow("yesterday") << -1 << QStringLiteral("9:00") << QStringLiteral("王明中") << QStringLiteral("预约日期不能小于当前日期");
        QTest::newRow("no time") << 0 << QString() << QStringLiteral("王明中") << QStringLiteral("预约时间段没有选择");
        QTest::newRow("sign in time") << 0 << QStringLiteral("9:00-10:00") << QStringLiteral("王明中") << QStringLiteral("预约时间段中有符号");
        QTest::newRow("no staff") << 0 << QStringLiteral("9:00") << QString() << QStringLiteral("预约人员没有选择");
        QTest::newRow("sign in staff") << 0 << QStringLiteral("9:00") << QStringLiteral("王,明") << QStringLiteral("预约人员中有符号");
        QTest::newRow("today") << 0 << QStringLiteral("9:00") << QStringLiteral("王明中") << QStringLiteral("预约成功");
    }

    void checks()
    {
        QFETCH(int, days);
        QFETCH(QString, time);
        QFETCH(QString, staff);
        QFETCH(QString, message);
        QVERIFY(fx.start(QStringLiteral("前台")));
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"));
        TRegAppFrm *f = booking(pat);
        QCOMPARE(f->dtpApp->date(), QDate(2026, 3, 13));
        f->dtpApp->setDate(Clock::today().addDays(days));
        f->cbbTime->setEditText(time);
        f->cbbDr->setEditText(staff);
        click(f->pnlSave);
        QCOMPARE(fx.rec().messages(), QStringList{message});
        const bool booked = message == QStringLiteral("预约成功");
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM app")), booked ? 1 : 0);
        if (booked) {
            const auto r = fx.rows(QStringLiteral("SELECT patid, name, gender, tel, type, appDate, apptime, appDrId, appDr, drid, flag FROM app"));
            QCOMPARE(r->toInt(0, 0), pat);
            QCOMPARE(r->text(0, 2), QStringLiteral("女"));
            QCOMPARE(fx.dec(r->text(0, 3)), QStringLiteral("13900005678"));
            QCOMPARE(r->text(0, 4), QStringLiteral("理疗"));
            QVERIFY(r->text(0, 5).startsWith(QStringLiteral("2026-03-10")));
            QCOMPARE(r->text(0, 6), QStringLiteral("9:00"));
            QCOMPARE(r->toInt(0, 7), 2);
            QCOMPARE(r->text(0, 8), QStringLiteral("王明中"));
            QCOMPARE(r->toInt(0, 9), 1);
            QCOMPARE(r->toInt(0, 10), 0);
        }
        QVERIFY(f->isVisible());
    }

    // The form stays open after "预约成功": the same booking saved again is refused, another time is booked.
    void secondSaveBooksOnce_data()
    {
        QTest::addColumn<bool>("known"); // a customer with a card, else one typed by name and telephone
        QTest::newRow("customer") << true;
        QTest::newRow("typed") << false;
    }
    void secondSaveBooksOnce()
    {
        QFETCH(bool, known);
        QVERIFY(fx.start(QStringLiteral("前台")));
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"));
        TRegAppFrm *f = booking(known ? pat : 0);
        f->cbbTime->setEditText(QStringLiteral("9:00"));
        f->cbbDr->setEditText(QStringLiteral("王明中"));
        click(f->pnlSave);
        click(f->pnlSave);
        QCOMPARE(fx.rec().messages(), (QStringList{Appointments::kMsgBooked, Appointments::kMsgAlreadyBooked}));
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM app")), 1);
        // The logic's insert refuses it too, whoever calls it.
        Appointments::Booking b;
        b.shopId = QStringLiteral("1");
        b.patId = known ? pat : 0;
        b.name = QStringLiteral("李四");
        b.tel = QStringLiteral("13900005678");
        b.day = f->dtpApp->date();
        b.time = QStringLiteral("9:00");
        QVERIFY(!Appointments::book(fx.inst->dm(), b));
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM app")), 1);
        fx.rec().clear();
        f->cbbTime->setEditText(QStringLiteral("9:30"));
        click(f->pnlSave);
        QCOMPARE(fx.rec().messages(), QStringList{Appointments::kMsgBooked});
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM app")), 2);
    }

    void typedStaffAndStaffListOnce()
    {
        QVERIFY(fx.start(QStringLiteral("前台")));
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"));
        TRegAppFrm *f = booking(pat);
        f->close();
        f = booking(pat);
        QCOMPARE(f->cbbDr->count(), 2);
        f->cbbTime->setCurrentIndex(3);
        f->cbbDr->setEditText(QStringLiteral("外请专家"));
        click(f->pnlSave);
        const auto r = fx.rows(QStringLiteral("SELECT appDrId, appDr, appDate FROM app"));
        QCOMPARE(r->toInt(0, 0), 0);
        QCOMPARE(r->text(0, 1), QStringLiteral("外请专家"));
        QVERIFY(r->text(0, 2).startsWith(QStringLiteral("2026-03-13")));
    }

    void listFromTodayOn()
    {
        QVERIFY(fx.start(QStringLiteral("前台")));
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"));
        addApp(pat, QStringLiteral("2026-03-09"));
        addApp(pat, QStringLiteral("2026-03-10"), 1);
        addApp(pat, QStringLiteral("2026-03-12"), 0, 2, QStringLiteral("别家"));
        for (int i = 0; i < 31; ++i)
            addApp(pat, QStringLiteral("2026-03-%1").arg(11 + i % 15));
        // An older row with a plain telephone shows it as it stands.
        QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral("UPDATE app SET tel = '13900005678' WHERE flag = 1")));
        TAppListFrm *f = TAppListFrm::instance();
        f->show();
        f->Timer1->start();
        QTRY_VERIFY(f->arrAppMod[0]->isVisible());
        int shown = 0;
        for (TAppModFra *c : f->arrAppMod)
            shown += c->isVisible() ? 1 : 0;
        QCOMPARE(shown, 30);
        TAppModFra *first = f->arrAppMod[0];
        QCOMPARE(first->lblDate->text(), QStringLiteral("2026-03-10 9:30"));
        QCOMPARE(first->lblState->text(), QStringLiteral("已接诊"));
        QCOMPARE(first->lblTel->text(), QStringLiteral("13900005678"));
        QCOMPARE(f->arrAppMod[1]->lblState->text(), QStringLiteral("待接诊"));
        QVERIFY(first->Done && !f->arrAppMod[1]->Done);
        QCOMPARE(f->arrAppMod[1]->lblTel->text(), QStringLiteral("13900005678"));
        for (TAppModFra *c : f->arrAppMod)
            QVERIFY(c->lblName->text() != QStringLiteral("别家"));
        QCOMPARE(f->AppModFraTitle->lblDr->text(), QStringLiteral("预约人员"));
        QCOMPARE(f->AppModFraTitle->lblType->text(), QStringLiteral("预约类型"));
        // A received appointment only says so.
        click(first->pnlView);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("已接诊")});
    }

    void receiving()
    {
        QVERIFY(fx.start(QStringLiteral("前台")));
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"));
        addApp(pat, QStringLiteral("2026-03-10"));
        QStringList registered;
        FrontdeskLinks::workListRegistered.set([&registered](const QString &name, const QString &tel) {
            registered << name + QLatin1Char('/') + tel;
        });
        TAppListFrm *f = TAppListFrm::instance();
        f->show();
        f->GetLst();
        click(f->arrAppMod[0]->pnlView);
        QVERIFY(!f->isVisible());
        TRegAddFrm *reg = TRegAddFrm::instance();
        QVERIFY(reg->isVisible());
        QCOMPARE(reg->title(), QStringLiteral("登记"));
        QCOMPARE(reg->FromType, RegAddOpener::WorkList);
        QCOMPARE(reg->chosenCustomer(), pat);
        QVERIFY(!reg->appId.isEmpty());

        // A registration that fails leaves the appointment open.
        QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON his_reg BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        click(reg->pnlSave);
        QCOMPARE(fx.rec().messages(), QStringList{QStringLiteral("保存失败")});
        QCOMPARE(fx.count(QStringLiteral("SELECT flag FROM app")), 0);
        QVERIFY(reg->isVisible());

        QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral("DROP TRIGGER refuse")));
        fx.rec().clear();
        click(reg->pnlSave);
        QCOMPARE(fx.rec().messages(), QStringList());
        QCOMPARE(fx.count(QStringLiteral("SELECT flag FROM app")), 1);
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM his_reg WHERE patId = ?"), {pat}), 1);
        QCOMPARE(registered, QStringList{QStringLiteral("李四/13900005678")});
        QVERIFY(!reg->isVisible());
        QVERIFY(reg->appId.isEmpty());
    }
};

QTEST_MAIN(TestAppointments)
#include "tst_appointments.moc"
