/*
 * Checks the pinyin initials of Chinese text, the ranking of names against typed text, the check
 * for refused characters, and the helpers that empty lists and tables. Initials come from two
 * sources: ranges over GBK byte pairs for the common characters, and a table for those ordered by
 * radical. The ranking builds on them, since typed text may match either the name or its initials.
 * The tests share no state, so they can run in any order.
 */
#include "core/ClearSg.h"
#include "core/Gbk.h"
#include "core/GetPY.h"
#include "core/Helpers.h"

#include <QTableWidget>
#include <QtTest>

class TestGetPY : public QObject {
    Q_OBJECT
private slots:
    void initials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("surname and name") << "张三" << "ZS";
        QTest::newRow("Latin name unchanged") << "Smith J." << "Smith J.";
        QTest::newRow("mixed") << "当归10g" << "DG10g";
        QTest::newRow("range bounds: first A, last Z") << "啊座" << "AZ";
        QTest::newRow("range edges B and C") << "薄簿才" << "BBC";   // 薄 0xB1A1, 簿 0xB2BE, 才 0xB2C5
        QTest::newRow("O has eight") << "哦" << "O";
        QTest::newRow("level two from the table") << "锕" << "A";
        QTest::newRow("level two herb") << "芪" << "Q";
        // The character has more than one reading, so the order of the table's rows decides the
        // letter.
        QTest::newRow("two readings: first row wins") << "陂" << "B";
        QTest::newRow("unknown character dropped") << "张😀三" << "ZS";
        QTest::newRow("full-width punctuation dropped") << "张，三" << "ZS";
        QTest::newRow("GBK extension character dropped") << "张喆" << "Z";
        QTest::newRow("empty") << "" << "";
    }
    void initials()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(GetHZPYStr(text), expected);
    }

    void defaultText()
    {
        // One default text stands for each unknown character, not for each UTF-16 unit: the emoji
        // takes two units but gives a single question mark, and the comma gives the other.
        QCOMPARE(GetHZPYStr(QStringLiteral("张😀，"), QStringLiteral("?")), QStringLiteral("Z??"));
        QCOMPARE(GetHZPY(QStringLiteral("，"), QStringLiteral("*")), QStringLiteral("*"));
        QCOMPARE(GetHZPY(QStringLiteral("锕"), QStringLiteral("*")), QStringLiteral("A"));
    }

    void rangesOnGbkBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // The row names give the pair as one number, high byte first: 0xB0 * 256 + 0xA1 = 45217.
        QTest::newRow("45217 first A") << QByteArray("\xB0\xA1") << "A";
        QTest::newRow("45252 last A") << QByteArray("\xB0\xC4") << "A";
        QTest::newRow("45253 first B") << QByteArray("\xB0\xC5") << "B";
        QTest::newRow("55289 last Z") << QByteArray("\xD7\xF9") << "Z";
        QTest::newRow("55290 after the ranges") << QByteArray("\xD7\xFA") << "";
        QTest::newRow("45216 before the ranges") << QByteArray("\xB0\xA0") << "";
        // As a number this is 45376, which lies among the B values, so comparing numbers alone
        // would answer B. The trail byte 0x40 is below 0xA1 and must rule it out.
        QTest::newRow("extension trail byte inside B range") << QByteArray("\xB1\x40") << "";
        QTest::newRow("one byte") << QByteArray("a") << "";
    }
    void rangesOnGbkBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(GetHZPy1(bytes), expected);
    }

    void everyLevelTwoCharacterHasAnInitial()
    {
        // Level two (0xD8A1..0xF7FE) is ordered by radical: only the table knows these.
        int known = 0, total = 0;
        for (int hi = 0xD8; hi <= 0xF7; ++hi)
            for (int lo = 0xA1; lo <= 0xFE; ++lo) {
                QByteArray pair;
                pair.append(char(hi)).append(char(lo));
                const QString ch = Gbk::decode(pair);
                // Keeps only pairs that decode to a single character from U+4E00 upwards, leaving
                // out bad pairs and symbols.
                if (ch.size() != 1 || ch.at(0) == QChar(0xFFFD) || ch.at(0).unicode() < 0x4E00)
                    continue;
                ++total;
                known += GetHZPy2(ch).size() == 1;
            }
        // 32 lead bytes times 94 trail bytes is 3008, so the filter above must not have dropped a
        // single pair. Without this check, a decoder that failed on some of them would shrink both
        // counts unnoticed.
        QCOMPARE(total, 3008);
        QCOMPARE(known, total);
    }

    void nameOrInitialsRank_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rank");
        // Rank 0 is a whole match, 1 a match at the start, 2 a match further in and -1 none, so
        // lower is better. Letter case does not count.
        QTest::newRow("initials whole") << "艾条灸" << "atj" << 0;
        QTest::newRow("name whole") << "艾灸" << "艾灸" << 0;
        QTest::newRow("initials start") << "艾条灸疗法" << "ATJ" << 1;
        QTest::newRow("name start") << "头痛针灸方案" << "头痛" << 1;
        QTest::newRow("initials inside") << "眩晕针灸方案" << "a" << 2;
        QTest::newRow("name inside") << "偏头痛针灸方案" << "头痛" << 2;
        // The initials are TNTN and start with the typed text (rank 1), while the name holds it
        // only at its end (rank 2); the better rank wins.
        QTest::newRow("best of name and initials") << "推拿TN" << "tn" << 1;
        QTest::newRow("not held") << "眩晕针灸方案" << "atj" << -1;
        // An empty text is contained in every string, so a blank entry needs its own refusal or it
        // would match all names.
        QTest::newRow("blank typed") << "艾灸" << "  " << -1;
    }
    void nameOrInitialsRank()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(int, rank);
        QCOMPARE(NameOrInitialsRank(name, typed), rank);
        // The yes-or-no form must agree with the rank on each row.
        QCOMPARE(NameOrInitialsHold(name, typed), rank >= 0);
    }

    void chkChr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain name") << "张三" << false;
        QTest::newRow("blank") << "张 三" << false;
        QTest::newRow("middle dot") << "阿卜杜·热合曼" << false;
        QTest::newRow("letters digits") << "Li Lei 2" << false;
        QTest::newRow("full-width comma") << "张，三" << true;
        QTest::newRow("single quote") << "O'Neil" << true;
        QTest::newRow("hyphen") << "a-b" << true;
        QTest::newRow("Chinese quotes") << "“张”" << true;
        QTest::newRow("full-width braces") << "｛x" << true;
        QTest::newRow("empty") << "" << false;
    }
    void chkChr()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        QCOMPARE(ChkChr(text), refused);
    }

    void chkChrEveryRefusedCharacter()
    {
        const QString all = QStringLiteral("`~@#$%^&_-+=;\",?|[]{}<>'“”、？。，《》【】｛｝");
        // The size guards the list itself: a character lost while editing would otherwise go
        // untested without notice.
        QCOMPARE(all.size(), 36);
        // The character follows a hanzi, so a check that looked only at the first position would
        // fail.
        for (QChar c : all)
            QVERIFY2(ChkChr(QStringLiteral("名") + c), qPrintable(QString(c)));
        // These pass although close relatives are refused: the full-width exclamation mark is
        // taken, the full-width question mark is not.
        for (QChar c : QStringLiteral("!*()/\\:.！（）·"))
            QVERIFY2(!ChkChr(QString(c)), qPrintable(QString(c)));
    }

    void clearLst()
    {
        // Counts its living instances through the pointer, so a missed delete leaves the counter
        // above zero.
        struct Counted {
            int *alive;
            explicit Counted(int *a) : alive(a) { ++*alive; }
            ~Counted() { --*alive; }
        };
        int alive = 0;
        // The null entry in the middle must neither stop the clearing nor keep the entry after it
        // from being deleted.
        QList<QPair<QString, Counted *>> keyed{{"a", new Counted(&alive)}, {"b", nullptr}, {"c", new Counted(&alive)}};
        QList<Counted *> plain{new Counted(&alive)};
        QCOMPARE(alive, 3);
        ClearLst(keyed);
        ClearLst(plain);
        QCOMPARE(alive, 0);
        QVERIFY(keyed.isEmpty());
        QVERIFY(plain.isEmpty());
    }

    void clearSg()
    {
        QTableWidget sg(4, 3);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                sg.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1%2").arg(r).arg(c)));
        // The table grows from four rows to five. Row 0 keeps its texts, as a heading row would,
        // and rows 1 to 4 must come out blank.
        ClearSg(&sg, 5);
        QCOMPARE(sg.rowCount(), 5);
        QCOMPARE(sg.item(0, 2)->text(), QStringLiteral("02"));
        for (int r = 1; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                QVERIFY(!sg.item(r, c) || sg.item(r, c)->text().isEmpty());
    }
};

// QTableWidget is a widget and needs a QApplication, which this macro creates when widgets are in
// use; the guiless variant would not do.
QTEST_MAIN(TestGetPY)
#include "tst_getpy.moc"
