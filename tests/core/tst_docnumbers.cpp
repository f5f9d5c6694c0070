/*
 * Checks how documents get their numbers: a stamp of day, clinic and time, followed by a counted
 * suffix when that stamp is taken. numberStamps and prNumberStamps return a function from a count
 * k to the k-th number of the moment, and claim walks such a function with two callbacks, one
 * asking whether a number is taken and one saving under it. The tests replace the database with
 * string lists and sets and fix the Clock where a stamp depends on the time. Padding of clinic ids
 * and the visit labels are checked on their own.
 */
#include "core/Clock.h"
#include "core/DocNumbers.h"

#include <QtTest>

class TestDocNumbers : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each data row, also when a check has failed and left the test early,
    // so a fixed time never leaks into the next one.
    void cleanup() { Clock::reset(); }

    void fmtId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << "7" << "00007";
        QTest::newRow("five") << "12345" << "12345";
        // The width of five is a minimum: longer ids are kept whole, as cutting them could make
        // two clinics share numbers.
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
        // Clinic 12 at 14:30:25 gives 240315, then 00012, then 143025. The prescription stamp
        // drops the last digit of the seconds (14302), so prescriptions made within the same ten
        // seconds share a stamp and depend on the sequence.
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
        // numberStamps and prNumberStamps are given no time, so the clock must stand at the row's
        // moment before they are called.
        Clock::setFixed(at);
        QCOMPARE(DocNumbers::numberStamps(shop)(0), number);
        QCOMPARE(DocNumbers::prNumberStamps(shop)(0), prNumber);
        // Later documents of the same moment count on behind the stamp, keeping its day and time.
        QCOMPARE(DocNumbers::numberStamps(shop)(1), number + QStringLiteral("-0001"));
        QCOMPARE(DocNumbers::prNumberStamps(shop)(9999), prNumber + QStringLiteral("-9999"));
    }

    // Numbers sort as they were made: the stamp, its sequence, then the next stamp; a page's suffix
    // stays the last character of a prescription number.
    void sequenceSortsBetweenStamps()
    {
        // Plain text order must equal the order of making. Zero padding puts -0002 before -0010,
        // and a suffixed 143025 still sorts before 143026 because the stamps differ before the
        // suffix begins.
        const QString stamp = QStringLiteral("240315_00012143025");
        const QStringList made{stamp, DocNumbers::Sequenced(stamp, 1), DocNumbers::Sequenced(stamp, 2),
                               DocNumbers::Sequenced(stamp, 10), DocNumbers::Sequenced(stamp, 999),
                               DocNumbers::Sequenced(stamp, 9999), QStringLiteral("240315_00012143026")};
        QStringList sorted = made;
        sorted.sort();
        QCOMPARE(sorted, made);
        // Sequence 12 becomes -0012 and the page adds its 3, giving -00123. The sequence has a
        // fixed four digits, so the last character can be split off as the page.
        const QString pr = DocNumbers::Sequenced(QStringLiteral("240315_0001214302"), 12) + QLatin1Char('3');
        QCOMPARE(pr, QStringLiteral("240315_0001214302-00123"));
        QVERIFY(pr.startsWith(QStringLiteral("240315_00012")));
    }

    // A taken number gives way to a later one of the same moment, never to a later moment: past midnight
    // the number keeps its day. The search asks only a few checks however many are taken.
    void takenNumberCountsOn_data()
    {
        QTest::addColumn<int>("taken");     // the first n numbers of the moment are taken
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("maxChecks");
        // The bare stamp is number 0, so with n numbers taken the first free one is k = n: one
        // taken gives -0001, 600 taken give -0600.
        QTest::newRow("free at once") << 0 << "240315_00012235959" << 1;
        QTest::newRow("stamp taken") << 1 << "240315_00012235959-0001" << 3;
        QTest::newRow("two taken") << 2 << "240315_00012235959-0002" << 4;
        // Asking one by one would take 601 checks here. A limit of 22 only holds for a search that
        // jumps ahead and then narrows down.
        QTest::newRow("600 taken") << 600 << "240315_00012235959-0600" << 22;
        QTest::newRow("1000 taken") << 1000 << "240315_00012235959-1000" << 22;
        // The numbers 0 to 9998 are taken, which leaves -9999, the last that fits in four digits.
        QTest::newRow("9999 taken") << 9999 << "240315_00012235959-9999" << 30;
    }
    void takenNumberCountsOn()
    {
        QFETCH(int, taken);
        QFETCH(QString, number);
        QFETCH(int, maxChecks);
        // One second before midnight, so a search that moved the time on instead of the sequence
        // would come out with the next day's date.
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59)));
        const DocNumbers::Stamps stamps = DocNumbers::numberStamps(QStringLiteral("12"));
        QSet<QString> used;
        for (int k = 0; k < taken; ++k)
            used << stamps(k);
        int checks = 0;
        QString stored;
        // The save always succeeds here and notes its argument, which proves that the number
        // returned is the one the document was saved under.
        const DocNumbers::Claimed got = DocNumbers::claim(
            stamps, [&](const QString &n) { ++checks; return used.contains(n); },
            [&](const QString &n) { stored = n; return true; });
        QCOMPARE(got.number, number);
        QCOMPARE(stored, number);
        QVERIFY(!got.usedUp);
        QVERIFY2(checks <= maxChecks, qPrintable(QString::number(checks)));
    }

    // A document saved under a number: lost races count on, a real failure ends at once.
    void claim_data()
    {
        QTest::addColumn<QStringList>("storedByOthers"); // numbers another desk stores just before this one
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
        const DocNumbers::Claimed got = DocNumbers::claim(
            [](int k) { return QStringLiteral("s%1").arg(k); },
            [&](const QString &x) { return stored.contains(x); },
            [&](const QString &x) {
                // Both failures return false, and only the taken check tells them apart. After a
                // lost race the number is in stored, so claim goes on to the next; after a broken
                // save it is still free, so claim gives up. With s0 and s1 lost, the third save
                // stores s2.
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
        QCOMPARE(got.number, number);
        // A failed save also returns an empty number, but without usedUp, so the caller can tell
        // it from numbers that have run out.
        QVERIFY(!got.usedUp);
        QCOMPARE(saveCalls, saves);
        // The number is stored once, not saved again after success; after a real failure nothing
        // is stored.
        QCOMPARE(stored.count(number), number.isEmpty() ? 0 : 1);
    }

    // Every number of the moment taken: nothing is saved, and the caller can say why.
    void usedUpSaysSo()
    {
        int saves = 0;
        // Each candidate is reported as taken, and the closing 50 limits how many numbers there
        // are, so the search has to end without a save.
        const DocNumbers::Claimed got = DocNumbers::claim([](int k) { return QString::number(k); },
                                                          [](const QString &) { return true; },
                                                          [&](const QString &) { ++saves; return true; }, 50);
        QCOMPARE(got.number, QString());
        QVERIFY(got.usedUp);
        QCOMPARE(saves, 0);
        QVERIFY(DocNumbers::kMsgNumbersUsedUp.contains(QStringLiteral("单据编号已用尽")));
    }

    void ordinals_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("label");
        // The first visit has a word of its own; from 2 to 20 the label is the Chinese numeral
        // followed by 诊.
        QTest::newRow("1") << 1 << "初诊";
        QTest::newRow("2") << 2 << "二诊";
        QTest::newRow("10") << 10 << "十诊";
        QTest::newRow("11") << 11 << "十一诊";
        QTest::newRow("19") << 19 << "十九诊";
        QTest::newRow("20") << 20 << "二十诊";
        // Outside 1 to 20 the label is empty, neither clamped to the nearest one nor an error.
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
