#include "core/Clock.h"
#include "core/DocNumbers.h"

#include <QThread>
#include <QtTest>

class TestDocNumbers : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clock::reset(); }

    void fmtId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << "7" << "00007";
        QTest::newRow("five") << "12345" << "12345";
        QTest::newRow("longer unchanged") << "123456" << "123456";
        QTest::newRow("empty") << "" << "00000";
    }
    void fmtId()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QCOMPARE(FmtId(id), expected);
    }

    void stamps_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("prNumber");
        QTest::newRow("clinic 12") << QDateTime(QDate(2024, 3, 15), QTime(14, 30, 25)) << "12"
                                   << "240315_00012143025" << "240315_0001214302";
        QTest::newRow("morning, leading zeros") << QDateTime(QDate(2009, 1, 5), QTime(8, 5, 9)) << "3"
                                                << "090105_00003080509" << "090105_0000308050";
        QTest::newRow("long clinic id not cut") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)) << "1234567"
                                                << "241231_1234567235959" << "241231_123456723595";
    }
    void stamps()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, shop);
        QFETCH(QString, number);
        QFETCH(QString, prNumber);
        QCOMPARE(DocNumbers::NumberStamp(shop, at), number);
        QCOMPARE(DocNumbers::PrNumberStamp(shop, at), prNumber);
        Clock::setFixed(at);
        QCOMPARE(DocNumbers::GetOutpatNum(shop), number);
        QCOMPARE(DocNumbers::GetPurchaseNum(shop), number);
        QCOMPARE(DocNumbers::GetstockInNo(shop), number);
        QCOMPARE(DocNumbers::GetStockCountNo(shop), number);
        QCOMPARE(DocNumbers::GetFeeNum(shop), number);
        QCOMPARE(DocNumbers::GetPrNum(shop, QString()), prNumber);
        QCOMPARE(DocNumbers::GetPrNum(shop, QStringLiteral("3")), prNumber + QLatin1Char('3'));
    }

    void takenNumberWaitsForNextStamp()
    {
        QDateTime t(QDate(2024, 3, 15), QTime(23, 59, 59));
        Clock::setFixed(t);
        QStringList asked;
        int waits = 0;
        const QString taken = QStringLiteral("240315_00012235959");
        const QString n = DocNumbers::GetOutpatNum(
            QStringLiteral("12"),
            [&](const QString &number) {
                asked << number;
                return number == taken;
            },
            [&] {
                ++waits;
                t = t.addMSecs(400);
                Clock::setFixed(t);
            });
        // Three waits carry the clock past midnight: the date follows the time of the same reading.
        QCOMPARE(n, QStringLiteral("240316_00012000000"));
        QCOMPARE(waits, 3);
        QCOMPARE(asked.first(), taken);
    }

    void takenForeverGivesEmpty()
    {
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(14, 30, 25)));
        int waits = 0;
        const QString n = DocNumbers::firstFree([] { return QStringLiteral("x"); },
                                                [](const QString &) { return true; }, [&] { ++waits; }, 5);
        QCOMPARE(n, QString());
        QCOMPARE(waits, 5);
    }

    // A document saved under a number: lost races wait for the next stamp, a real failure ends at once.
    void claim_data()
    {
        QTest::addColumn<QStringList>("storedByOthers"); // stamps another desk stores just before this one
        QTest::addColumn<bool>("saveBreaks");            // the save fails with its number free
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("saves");
        QTest::newRow("free at once") << QStringList{} << false << "s0" << 1;
        QTest::newRow("lost twice, then stored")
            << QStringList{"s0", "s1"} << false << "s2" << 3;
        QTest::newRow("lost many times, never given up")
            << QStringList{"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"} << false << "s10" << 11;
        QTest::newRow("a real failure ends at once") << QStringList{} << true << "" << 1;
    }
    void claim()
    {
        QFETCH(QStringList, storedByOthers);
        QFETCH(bool, saveBreaks);
        QFETCH(QString, number);
        QFETCH(int, saves);
        int tick = 0; // the stamp moves on every third wait
        int waits = 0;
        QStringList stored;
        int saveCalls = 0;
        const QString n = DocNumbers::claim(
            [&] { return QStringLiteral("s%1").arg(tick / 3); },
            [&](const QString &x) { return stored.contains(x); },
            [&](const QString &x) {
                ++saveCalls;
                if (storedByOthers.contains(x)) { // the other desk's transaction came first
                    stored << x;
                    return false;
                }
                if (saveBreaks)
                    return false;
                stored << x;
                return true;
            },
            [&] {
                ++waits;
                ++tick;
            });
        QCOMPARE(n, number);
        QCOMPARE(saveCalls, saves);
        QCOMPARE(stored.count(number), number.isEmpty() ? 0 : 1);
    }

    void claimGivesUpAfterItsPatience()
    {
        int waits = 0;
        const QString n = DocNumbers::claim([] { return QStringLiteral("x"); }, [](const QString &) { return true; },
                                            [](const QString &) { return true; }, [&] { ++waits; QThread::msleep(5); },
                                            50);
        QCOMPARE(n, QString());
        QVERIFY(waits >= 1);
    }

    void ordinals_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("label");
        QTest::newRow("1") << 1 << "初诊";
        QTest::newRow("2") << 2 << "二诊";
        QTest::newRow("10") << 10 << "十诊";
        QTest::newRow("11") << 11 << "十一诊";
        QTest::newRow("19") << 19 << "十九诊";
        QTest::newRow("20") << 20 << "二十诊";
        QTest::newRow("0") << 0 << "";
        QTest::newRow("21") << 21 << "";
        QTest::newRow("negative") << -3 << "";
    }
    void ordinals()
    {
        QFETCH(int, n);
        QFETCH(QString, label);
        QCOMPARE(DocNumbers::GetClinicTimes(n), label);
    }
};

QTEST_GUILESS_MAIN(TestDocNumbers)
#include "tst_docnumbers.moc"
