#include "core/Clock.h"
#include "core/DocNumbers.h"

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

    // A taken stamp gives way to the next one at once: the number runs ahead of the clock, nobody waits.
    void takenNumberStepsToTheNextStamp_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<bool>("pr");           // prescription numbers step ten seconds
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("number");
        const QDateTime late(QDate(2024, 3, 15), QTime(23, 59, 58));
        QTest::newRow("free at once") << late << false << QStringList{} << "240315_00012235958";
        QTest::newRow("two taken, past midnight")
            << late << false << QStringList{"240315_00012235958", "240315_00012235959"} << "240316_00012000000";
        QTest::newRow("prescription number, ten seconds on")
            << QDateTime(QDate(2024, 3, 15), QTime(14, 30, 25)) << true << QStringList{"240315_0001214302"}
            << "240315_0001214303";
    }
    void takenNumberStepsToTheNextStamp()
    {
        QFETCH(QDateTime, at);
        QFETCH(bool, pr);
        QFETCH(QStringList, taken);
        QFETCH(QString, number);
        Clock::setFixed(at);
        const auto isTaken = [&](const QString &n) { return taken.contains(n); };
        QCOMPARE(pr ? DocNumbers::GetPrNum(QStringLiteral("12"), QString(), isTaken)
                    : DocNumbers::GetOutpatNum(QStringLiteral("12"), isTaken),
                 number);
    }

    void takenForeverGivesEmpty()
    {
        int asked = 0;
        const QString n = DocNumbers::firstFree([](int step) { return QString::number(step); },
                                                [&](const QString &) { ++asked; return true; }, 5);
        QCOMPARE(n, QString());
        QCOMPARE(asked, 6);
    }

    // A document saved under a number: lost races step to the next stamp, a real failure ends at once.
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
        QStringList stored;
        int saveCalls = 0;
        const QString n = DocNumbers::claim(
            [](int step) { return QStringLiteral("s%1").arg(step); },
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
            });
        QCOMPARE(n, number);
        QCOMPARE(saveCalls, saves);
        QCOMPARE(stored.count(number), number.isEmpty() ? 0 : 1);
    }

    void claimGivesUpAfterItsSteps()
    {
        int saves = 0;
        const QString n = DocNumbers::claim([](int step) { return QString::number(step); },
                                            [](const QString &) { return true; },
                                            [&](const QString &) { ++saves; return true; }, 50);
        QCOMPARE(n, QString());
        QCOMPARE(saves, 0);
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
