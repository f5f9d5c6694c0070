/*
 * Checks decimal rounding and the date helpers that read typed dates, bring a recorded age up to
 * today and turn search words into a date range. Qt Test runs a test once per row of its _data
 * partner, so the tables hold the cases. Tests whose result depends on today pin Clock through
 * setToday before the call. Range ends come back as text, so they are also fed to the date reader
 * to prove it accepts them.
 */
#include "core/Clock.h"
#include "core/Dates.h"
#include "core/Rounding.h"

#include <QtTest>

class TestDates : public QObject {
    Q_OBJECT
    static void setToday(int y, int m, int d) { Clock::setFixed(QDateTime(QDate(y, m, d), QTime(10, 0))); }

private slots:
    // Qt Test calls this after each test function and each data row, failed ones too, so a pinned
    // day cannot leak into the next case.
    void cleanup() { Clock::reset(); }

    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half up, not to even") << 0.5 << "0" << "1";
        QTest::newRow("2.5") << 2.5 << "0" << "3";
        QTest::newRow("negative half away") << -2.5 << "0" << "-3";
        QTest::newRow("0.125") << 0.125 << "0.00" << "0.13";
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67. Getting 2.68 means rounding the decimal digits as written; 1.005 sets the
        // same trap.
        QTest::newRow("2.675 as written") << 2.675 << "0.00" << "2.68";
        QTest::newRow("1.005 as written") << 1.005 << "0.00" << "1.01";
        QTest::newRow("5.75") << 5.75 << "0.0" << "5.8";
        QTest::newRow("carry") << 9.995 << "0.00" << "10.00";
        QTest::newRow("pads") << 3.0 << "0.00" << "3.00";
        QTest::newRow("below half") << 0.0449 << "0.0" << "0.0";
        QTest::newRow("no minus zero") << -0.04 << "0.0" << "0.0";
        QTest::newRow("three places") << 0.0005 << "0.000" << "0.001";
        QTest::newRow("large") << 123456789.5 << "0" << "123456790";
        QTest::newRow("tiny") << 1e-20 << "0.00" << "0.00";
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(Rounding::formatFloat(pattern, value), expected);
        // The number of decimals is the pattern length less its leading "0.": "0.00" has 4
        // characters and gives 2, a bare "0" gives 0.
        QCOMPARE(Rounding::round(value, pattern.size() > 1 ? int(pattern.size()) - 2 : 0), expected.toDouble());
    }

    void converDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("no leading zeros") << "2024-3-1" << QDateTime(QDate(2024, 3, 1), QTime(0, 0));
        QTest::newRow("leading zeros") << "2024-03-01" << QDateTime(QDate(2024, 3, 1), QTime(0, 0));
        QTest::newRow("slashes") << "2024/3/1" << QDateTime(QDate(2024, 3, 1), QTime(0, 0));
        QTest::newRow("dots") << "2024.12.31" << QDateTime(QDate(2024, 12, 31), QTime(0, 0));
        QTest::newRow("with time") << "2024-3-1 8:05:09" << QDateTime(QDate(2024, 3, 1), QTime(8, 5, 9));
        QTest::newRow("ISO stored") << "2024-02-29 23:59:59" << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
        QTest::newRow("ISO from a timestamp") << "2024-02-29T23:59:59.120" << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 120));
        // A default QDateTime is invalid and marks refused text. Days past the month's end are not
        // carried over into 1 March.
        QTest::newRow("no leap day") << "2023-2-29" << QDateTime();
        QTest::newRow("month 13") << "2024-13-1" << QDateTime();
        QTest::newRow("day first is not read") << "1/3/2024" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("bad time") << "2024-3-1 25:00" << QDateTime();
    }
    void converDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QCOMPARE(Dates::ConverDate(text), expected);
        bool ok = false;
        QCOMPARE(Dates::FormatDate(text, &ok), expected);
        QCOMPARE(ok, expected.isValid());
    }

    void calaAge_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("expected");
        // today: 2024-03-15
        QTest::newRow("5 in June last year") << 5.0 << "2023-6-20" << "5.8";
        QTest::newRow("5 this March") << 5.0 << "2024-3-1" << "5.0";
        QTest::newRow("16 two years ago") << 16.0 << "2022-1-1" << "18";
        QTest::newRow("40 this year") << 40.0 << "2024-1-1" << "40";
        QTest::newRow("16 last year is 17") << 16.0 << "2023-11-1" << "17";
        QTest::newRow("15 last year, months") << 15.0 << "2023-11-1" << "15.3";
        QTest::newRow("stored date-time") << 3.0 << "2023-03-15 09:12:00" << "4.0";
        // The digit after the point counts months, not tenths of a year. From 28 February to 15
        // March only 16 days pass, but the month number goes from 2 to 3, giving 0.1.
        QTest::newRow("0 years, 1 month") << 0.0 << "2024-2-28" << "0.1";
        QTest::newRow("unreadable date keeps age") << 30.0 << "abc" << "30";
    }
    void calaAge()
    {
        QFETCH(double, age);
        QFETCH(QString, recorded);
        QFETCH(QString, expected);
        setToday(2024, 3, 15);
        QCOMPARE(Dates::CalaAge(age, recorded), expected);
    }

    void getMonth()
    {
        for (int i = 0; i < 12; ++i)
            QCOMPARE(Dates::GetMonth(Dates::monthNames().at(i)), i + 1);
        // Text that is no month name, even a null string, falls back to 12; the 全年 row of
        // dateOfSearch expects the same fallback.
        QCOMPARE(Dates::GetMonth(QStringLiteral("今年")), 12);
        QCOMPARE(Dates::GetMonth(QString()), 12);
    }

    void searchDate()
    {
        setToday(2024, 3, 15);
        QCOMPARE(Dates::GetSearchDate(), QStringList({"今天", "本月", "上月", "一月", "二月", "三月", "今年", "去年"}));
        setToday(2024, 12, 1);
        // Five fixed entries plus one for each month of the year so far: 5 + 3 = 8 in March, 5 +
        // 12 = 17 in December.
        QCOMPARE(Dates::GetSearchDate().size(), 17);
    }

    void dateOfSearch_data()
    {
        QTest::addColumn<QString>("dt");
        QTest::addColumn<QString>("mn");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("dt1");
        QTest::addColumn<QString>("dt2");
        // today: 2024-12-31
        QTest::newRow("today") << "今天" << "一月" << "" << "2024-12-31" << "2025-01-01";
        // For a today word the month and day arguments change nothing: the end is the next day.
        // These dates are zero-padded, unlike month ranges such as 2024-2-1.
        QTest::newRow("today, other word") << "今日" << "" << "1" << "2024-12-31" << "2025-01-01";
        QTest::newRow("Feb leap, next month") << "2024" << "二月" << "1" << "2024-2-1" << "2024-3-1";
        // Day "1" ends the range on the first of the following month; "0" or an empty day ends it
        // on the month's last day. February 2024 thus ends on 2024-3-1 or 2024-2-29.
        QTest::newRow("Feb leap, last day") << "2024" << "二月" << "0" << "2024-2-1" << "2024-2-29";
        QTest::newRow("Feb common") << "2023" << "二月" << "" << "2023-2-1" << "2023-2-28";
        QTest::newRow("Feb 1900 common") << "1900" << "二月" << "" << "1900-2-1" << "1900-2-28";
        QTest::newRow("Feb 2000 leap") << "2000" << "二月" << "" << "2000-2-1" << "2000-2-29";
        QTest::newRow("April") << "2024" << "四月" << "" << "2024-4-1" << "2024-4-30";
        QTest::newRow("July") << "2024" << "七月" << "" << "2024-7-1" << "2024-7-31";
        QTest::newRow("December this year, next") << "今年" << "十二月" << "1" << "2024-12-1" << "2025-1-1";
        QTest::newRow("last year") << "去年" << "十一月" << "1" << "2023-11-1" << "2023-12-1";
        QTest::newRow("unknown month is December") << "2024" << "全年" << "" << "2024-12-1" << "2024-12-31";
    }
    void dateOfSearch()
    {
        QFETCH(QString, dt);
        QFETCH(QString, mn);
        QFETCH(QString, day);
        QFETCH(QString, dt1);
        QFETCH(QString, dt2);
        setToday(2024, 12, 31);
        // The filler text shows that the call overwrites both outputs.
        QString a = "x", b = "y";
        QVERIFY(Dates::GetDateOfSearch(dt, mn, a, b, day));
        QCOMPARE(a, dt1);
        QCOMPARE(b, dt2);
        QVERIFY(Dates::ConverDate(a).isValid());
        QVERIFY(Dates::ConverDate(b).isValid());
    }

    void dateOfSearchWithoutYear()
    {
        QString a = "x", b = "y";
        // 本月 carries no year, so the call returns false and must also clear both outputs, or a
        // caller could search with a stale range.
        QVERIFY(!Dates::GetDateOfSearch(QStringLiteral("本月"), QStringLiteral("一月"), a, b, QString()));
        QCOMPARE(a, QString());
        QCOMPARE(b, QString());
    }
};

QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
