/*
 * Pins down the text formats for stored lists and for permission strings. DelimitedList has two
 * readers: split treats blanks as separators and honours double quotes, while fields cuts at the
 * separator alone and keeps inner blanks and quotes. join is checked as the inverse of split, and
 * plainItem as the way to prepare an item for fields. PowerList reads and writes caption:flag
 * entries, and its tests cover both the lookup and the order of parsed entries.
 */
#include "core/DelimitedList.h"
#include "core/PowerList.h"

#include <QtTest>

class TestDelimitedList : public QObject {
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << "," << QStringList{};
        QTest::newRow("only blanks") << "   " << "," << QStringList{};
        QTest::newRow("one") << "00012" << "," << QStringList{"00012"};
        QTest::newRow("ids") << "00012,00345,01294" << "," << QStringList{"00012", "00345", "01294"};
        QTest::newRow("blank separates") << "当归 10g,川芎" << "," << QStringList{"当归", "10g", "川芎"};
        QTest::newRow("blanks around separator") << "a , b" << "," << QStringList{"a", "b"};
        QTest::newRow("trailing separator adds one empty") << "a,b," << "," << QStringList{"a", "b", ""};
        // Compare the row above: "a," yields a final empty item, but a blank after that last
        // separator suppresses it, so "a, " yields just "a".
        QTest::newRow("trailing blank after separator adds none") << "a, " << "," << QStringList{"a"};
        QTest::newRow("double separator") << "a,,b" << "," << QStringList{"a", "", "b"};
        QTest::newRow("leading separator") << ",a" << "," << QStringList{"", "a"};
        QTest::newRow("lone separator") << "," << "," << QStringList{"", ""};
        QTest::newRow("quoted runs to closing quote") << "\"a b,c\",d" << "," << QStringList{"a b,c", "d"};
        QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\",x" << "," << QStringList{"say \"hi\"", "x"};
        QTest::newRow("unclosed quote takes the rest") << "x,\"a b" << "," << QStringList{"x", "a b"};
        // A closing quote ends the item even with no separator after it, so cd starts a new item
        // instead of being appended to ab.
        QTest::newRow("text after closing quote") << "\"ab\"cd,e" << "," << QStringList{"ab", "cd", "e"};
        QTest::newRow("herb list") << "1,当归,10,g|2,川芎,6,g" << "|" << QStringList{"1,当归,10,g", "2,川芎,6,g"};
        // Splitting the outer level leaves the inner | untouched, including a trailing one, so
        // each group can be split again later.
        QTest::newRow("acu plan groups") << "-1,组一|3,合谷&-1,组二|" << "&" << QStringList{"-1,组一|3,合谷", "-1,组二|"};
        QTest::newRow("tab and CRLF separate") << "a\tb\r\nc" << "," << QStringList{"a", "b", "c"};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QStringList, expected);
        QCOMPARE(DelimitedList::split(text, separator.at(0)), expected);
    }

    void joinRoundTrips_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::newRow("plain") << QStringList{"a", "b"};
        QTest::newRow("blank, separator, quote") << QStringList{"a b", "c,d", "e\"f", "g"};
        QTest::newRow("empty middle") << QStringList{"a", "", "b"};
        // Empty text splits into no items at all, so join must write one empty item as something
        // other than empty text for the count of 1 to survive.
        QTest::newRow("single empty") << QStringList{""};
    }
    void joinRoundTrips()
    {
        QFETCH(QStringList, items);
        QCOMPARE(DelimitedList::split(DelimitedList::join(items)), items);
    }

    // Herb lists split at their separators only; stored lists without blanks inside read as with split.
    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("only blanks") << "  " << QStringList{};
        QTest::newRow("stored entry") << "1,当归,10,g" << QStringList{"1", "当归", "10", "g"};
        QTest::newRow("blanks around separator") << " 1 , 当归 " << QStringList{"1", "当归"};
        QTest::newRow("blank inside a name") << "1,炙 甘草,6,g" << QStringList{"1", "炙 甘草", "6", "g"};
        QTest::newRow("quote inside a name") << "1,\"老\"姜,6,g" << QStringList{"1", "\"老\"姜", "6", "g"};
        QTest::newRow("trailing separator") << "a," << QStringList{"a", ""};
        // The text is put together from pieces because a NUL inside a plain literal would already
        // end the QString built from it. Reading stops there, so c is dropped.
        QTest::newRow("ends at NUL") << QString("a,b") + QChar(0) + ",c" << QStringList{"a", "b"};
    }
    void fields()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(DelimitedList::fields(text, u','), expected);
        // An item passed through plainItem must come back as the first field, trimmed. value(0)
        // also covers the empty item, where fields returns an empty list and at(0) would be out of
        // range.
        for (const QString &item : expected)
            QCOMPARE(DelimitedList::fields(DelimitedList::plainItem(item), u',').value(0), item.trimmed());
    }

    void power_data()
    {
        QTest::addColumn<QString>("power");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("allowed");
        const QString p = QStringLiteral("诊疗/理疗:1,药房管理:0,收费:1,价格维护:0,日报表:1,员工管理:0,年报表:1");
        QTest::newRow("allowed") << p << "收费" << true;
        QTest::newRow("denied") << p << "药房管理" << false;
        QTest::newRow("slash caption") << p << "诊疗/理疗" << true;
        QTest::newRow("not listed") << p << "客户" << false;
        QTest::newRow("empty power") << "" << "收费" << false;
        QTest::newRow("empty caption") << ":1" << "" << false;
        QTest::newRow("order free") << "年报表:1,收费:1" << "收费" << true;
        QTest::newRow("caption is a prefix only") << "收费表:1" << "收费" << false;
        // The flag is the last character and the caption is what remains after dropping one more
        // character before it. 收费:11 therefore splits into caption 收费: and flag 1, not at the
        // colon.
        QTest::newRow("last character is the flag") << "收费:11" << "收费:" << true;
        QTest::newRow("flag other than 1") << "收费:2" << "收费" << false;
        // A lone 1 has a flag but no room for a caption, and it must not grant the empty caption.
        QTest::newRow("one-character entry") << "1,收费:0" << "" << false;
    }
    void power()
    {
        QFETCH(QString, power);
        QFETCH(QString, caption);
        QFETCH(bool, allowed);
        QCOMPARE(PowerList::allows(power, caption), allowed);
    }

    void powerFormat()
    {
        const QString p = PowerList::format({{PowerList::kFee, true}, {PowerList::kPharmacy, false}});
        QCOMPARE(p, QStringLiteral("收费:1,药房管理:0"));
        // Parsing keeps the written order and the denied entries, so index 1 is the pharmacy entry
        // with its flag as the character 0, not a bool.
        const auto entries = PowerList::parse(p);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[1].caption, PowerList::kPharmacy);
        QCOMPARE(entries[1].flag, QLatin1Char('0'));
    }
};

QTEST_GUILESS_MAIN(TestDelimitedList)
#include "tst_delimitedlist.moc"
