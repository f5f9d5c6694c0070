// Registration log: the seven periods, ten cards a page with each row's own staff member, deciphered
// fields on every page, current ages, half-open days, and its opening from the main window's menu.
#include "DeskFixture.h"
#include "frontdesk/Pages.h"
#include "frontdesk/RegToday.h"
#include "frontdesk/RegTodayLogic.h"
#include "frontdesk/RegTodayMod.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>

class TestRegToday : public QObject {
    Q_OBJECT

    desk::Fixture fx;

    void addReg(int pat, const QString &when, int drId, const QString &label = QStringLiteral("初诊"))
    {
        static int n = 0;
        ++n;
        QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral(
            "INSERT INTO his_reg (outpatNumP, outpatNum, shopId, patId, drId, Tag, clinicTimes, wrdate, tcmDisease) "
            "VALUES (?, ?, 1, ?, ?, 1, ?, ?, '感冒(风寒束表证)')"),
            {QStringLiteral("L%1").arg(n), QStringLiteral("L%1").arg(n), pat, drId, label, when}));
    }
    QStringList cardNames(TRegTodayFrm &f)
    {
        QStringList out;
        for (TRegTodayModFra *c : f.arrRegTodayModFra)
            if (c->isVisible())
                out << c->lblPatName->text();
        return out;
    }

private slots:
    void cleanup() { fx.stop(); }

    void periods_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate d(2026, 3, 10);
        QTest::newRow("today") << d << 0 << d << QDate(2026, 3, 11);
        QTest::newRow("this month") << d << 1 << QDate(2026, 3, 1) << QDate(2026, 4, 1);
        QTest::newRow("this month in December") << QDate(2026, 12, 5) << 1 << QDate(2026, 12, 1) << QDate(2027, 1, 1);
        QTest::newRow("last month") << d << 2 << QDate(2026, 2, 1) << QDate(2026, 3, 1);
        QTest::newRow("last month in January") << QDate(2026, 1, 5) << 2 << QDate(2025, 12, 1) << QDate(2026, 1, 1);
        QTest::newRow("first half") << d << 3 << QDate(2026, 1, 1) << QDate(2026, 7, 1);
        QTest::newRow("second half") << d << 4 << QDate(2026, 7, 1) << QDate(2027, 1, 1);
        QTest::newRow("this year") << d << 5 << QDate(2026, 1, 1) << QDate(2027, 1, 1);
        QTest::newRow("last year") << d << 6 << QDate(2025, 1, 1) << QDate(2026, 1, 1);
    }

    void periods()
    {
        QFETCH(QDate, today);
        QFETCH(int, period);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const auto b = RegLog::bounds(RegLog::Period(period), today);
        QCOMPARE(b.first, from);
        QCOMPARE(b.second, to);
    }

    void pagesWithTheirOwnStaff()
    {
        QVERIFY(fx.start(QStringLiteral("前台")));
        // Recorded at 30 three years ago: 33 today, whatever the day of the visit.
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"), QStringLiteral("2023-03-01 10:00:00"),
                                      30, 1, QStringLiteral("北京市海淀区"));
        QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral("UPDATE pat SET title = '教师'")));
        for (int i = 0; i < 10; ++i)
            addReg(pat, QStringLiteral("2026-03-10 %1:00:00").arg(8 + i, 2, 10, QLatin1Char('0')), i % 2 ? 3 : 2);
        addReg(pat, QStringLiteral("2026-03-10 19:00:00"), 3, QStringLiteral("二诊"));
        // The first moment of the next day belongs to the next day; yesterday's last to yesterday.
        addReg(pat, QStringLiteral("2026-03-11 00:00:00"), 2);
        addReg(pat, QStringLiteral("2026-03-09 23:59:59"), 2);
        TRegTodayFrm f;
        f.Init();
        f.show();
        f.lblTodayClick(0);
        QCOMPARE(f.lblTotalPage->text(), QStringLiteral("11条"));
        QCOMPARE(f.cbbTotalPage->count(), 2);
        QCOMPARE(cardNames(f).size(), 10);
        TRegTodayModFra *c = f.arrRegTodayModFra[1];
        QCOMPARE(c->lblDate->text(), QStringLiteral("2026-03-10"));
        QCOMPARE(c->lblType->text(), QStringLiteral("初诊"));
        QCOMPARE(c->lblAge->text(), QStringLiteral("33"));
        QCOMPARE(c->lblTitle->text(), QStringLiteral("教师"));
        QCOMPARE(c->lblAddress->text(), QStringLiteral("北京市海淀区"));
        QCOMPARE(c->lblTel->text(), QStringLiteral("13900005678"));
        QCOMPARE(c->lblTCM->text(), QStringLiteral("感冒(风寒束表证)"));
        QCOMPARE(f.arrRegTodayModFra[0]->lblDr->text(), QStringLiteral("王明中"));
        QCOMPARE(c->lblDr->text(), QStringLiteral("赵立伟"));
        f.cbbTotalPage->setCurrentIndex(1);
        QCOMPARE(cardNames(f).size(), 1);
        c = f.arrRegTodayModFra[0];
        QCOMPARE(c->lblType->text(), QStringLiteral("二诊"));
        QCOMPARE(c->lblDr->text(), QStringLiteral("赵立伟"));
        QCOMPARE(c->lblTel->text(), QStringLiteral("13900005678"));
        QCOMPARE(c->lblAddress->text(), QStringLiteral("北京市海淀区"));

        // Nothing in the period: no card, no page, "0条".
        f.lblTodayClick(6);
        QCOMPARE(cardNames(f), QStringList());
        QCOMPARE(f.cbbTotalPage->count(), 0);
        QCOMPARE(f.lblTotalPage->text(), QStringLiteral("0条"));
        QVERIFY(f.arrLblDay[6]->font().bold());
        QVERIFY(!f.arrLblDay[0]->font().bold());
    }

    void exactlyTenIsOnePage()
    {
        QVERIFY(fx.start(QStringLiteral("前台")));
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"));
        for (int i = 0; i < 10; ++i)
            addReg(pat, QStringLiteral("2026-03-02 %1:00:00").arg(8 + i, 2, 10, QLatin1Char('0')), 2);
        // A bad cipher field shows empty; the row stays.
        QVERIFY(fx.inst->exec(QStringLiteral("tcm"), QStringLiteral("UPDATE pat SET address = 'XYZ'")));
        TRegTodayFrm f;
        f.Init();
        f.show();
        f.lblTodayClick(1);
        QCOMPARE(f.lblTotalPage->text(), QStringLiteral("10条"));
        QCOMPARE(f.cbbTotalPage->count(), 1);
        QCOMPARE(cardNames(f).size(), 10);
        QCOMPARE(f.arrRegTodayModFra[0]->lblAddress->text(), QString());
        QCOMPARE(f.arrRegTodayModFra[0]->lblTel->text(), QStringLiteral("13900005678"));
    }

    void openedFromTheMenu()
    {
        QVERIFY(fx.start(QStringLiteral("前台")));
        const int pat = fx.addPatient(QStringLiteral("李四"), QStringLiteral("13900005678"));
        addReg(pat, QStringLiteral("2026-03-10 08:30:00"), 2);
        registerFrontdeskPages();
        fx.win->show();
        fx.win->N2->trigger();
        auto *f = qobject_cast<TRegTodayFrm *>(fx.win->form(QStringLiteral("TRegTodayFrm")));
        QVERIFY(f);
        QVERIFY(f->isVisible());
        QTRY_COMPARE(f->lblTotalPage->text(), QStringLiteral("1条"));
        QCOMPARE(f->RegTodayModFraTitle->lblDr->text(), QStringLiteral("医生"));
        QCOMPARE(f->sgLst->columnCount(), 5);
        f->lblTodayClick(5);
        f->close();
        fx.win->N2->trigger();
        QTRY_VERIFY(f->arrLblDay[0]->font().bold());
        QCOMPARE(fx.rec().messages(), QStringList());
    }
};

QTEST_MAIN(TestRegToday)
#include "tst_regtoday.moc"
