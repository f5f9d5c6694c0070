#include "core/ClassUnit.h"
#include "core/ShortText.h"

#include <QtTest>

// Every text a stored field can hold reads back and compares exactly as the QString it came from.
class TestShortText : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QString();
        QTest::newRow("empty") << QString(QLatin1String(""));
        QTest::newRow("flag") << QStringLiteral("0");
        QTest::newRow("two digits") << QStringLiteral("12");
        QTest::newRow("seven ASCII, the most kept inside") << QStringLiteral("1234567");
        QTest::newRow("eight ASCII") << QStringLiteral("12345678");
        QTest::newRow("id list") << QStringLiteral("1471,1472,1474,1476,1477");
        QTest::newRow("Chinese") << QStringLiteral("饭后");
        QTest::newRow("Latin-1 letter") << QStringLiteral("é");
        QTest::newRow("NUL inside") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
        QTest::newRow("blank") << QStringLiteral(" ");
        QTest::newRow("high ASCII edge") << QStringLiteral("~\x7f");
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        const ShortText s(text);
        QCOMPARE(s.toString(), text);
        QCOMPARE(s.toString().isNull(), text.isNull());
        QCOMPARE(s.isNull(), text.isNull());
        QCOMPARE(s.isEmpty(), text.isEmpty());
        QCOMPARE(s.size(), text.size());
        QVERIFY(s == text);
        QVERIFY(text == s);
        QVERIFY(!(s != text));

        // Copies and moves keep the text, and the source of a copy keeps it too.
        ShortText copy(s);
        QCOMPARE(copy.toString(), text);
        ShortText assigned = QStringLiteral("something else entirely");
        assigned = s;
        QCOMPARE(assigned.toString(), text);
        ShortText moved(std::move(copy));
        QCOMPARE(moved.toString(), text);
        assigned = std::move(moved);
        QCOMPARE(assigned.toString(), text);
        QCOMPARE(s.toString(), text);
        QVERIFY(assigned == s);

        // One character more or less is never equal.
        const QString longer = text + QLatin1Char('x');
        QVERIFY(s != longer);
        QVERIFY(s != ShortText(longer));
        if (!text.isEmpty()) {
            QVERIFY(s != text.left(text.size() - 1));
            QVERIFY(ShortText(text.left(text.size() - 1)) != s);
        }
    }

    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("null and empty, as QString") << QString() << QString(QLatin1String("")) << true;
        QTest::newRow("same flag") << "1" << "1" << true;
        QTest::newRow("other flag") << "1" << "0" << false;
        QTest::newRow("prefix") << "12" << "1" << false;
        QTest::newRow("inline and long") << "1234567" << "12345678" << false;
        QTest::newRow("same long") << "1471,1472" << "1471,1472" << true;
        QTest::newRow("case counts") << "a" << "A" << false;
        QTest::newRow("Chinese") << "丸" << "丸" << true;
        QTest::newRow("Chinese and ASCII") << "丸" << "1" << false;
    }
    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal); // the rule is QString's
        QCOMPARE(ShortText(a) == ShortText(b), equal);
        QCOMPARE(ShortText(b) == ShortText(a), equal);
        QCOMPARE(ShortText(a) == b, equal);
        QCOMPARE(ShortText(a) != ShortText(b), !equal);
        const QByteArray latin = b.toLatin1();
        if (QString::fromLatin1(latin) == b) {
            QCOMPARE(ShortText(a) == QLatin1String(latin), equal);
            QCOMPARE(ShortText(a) == latin.constData(), equal);
            QCOMPARE(ShortText(latin.constData()) == a, equal);
        }
    }

    void entryStaysSmall()
    {
        // The reason for the type: the dictionary's entries, fifty thousand at start-up.
        QVERIFY(sizeof(ShortText) == sizeof(void *));
        QVERIFY(sizeof(TAliease) <= 320);
        TAliease a;
        QCOMPARE(a.types, EntryType::None);
        QCOMPARE(a.classId, QLatin1String("0"));
        QVERIFY(a.dosage.isNull());
        a.dosage = QStringLiteral("3-9克，先煎");
        const TAliease b = a;
        a.dosage = "6";
        QCOMPARE(b.dosage.toString(), QStringLiteral("3-9克，先煎"));
        QCOMPARE(a.dosage.toInt(), 6);
    }

    void literalsAreUtf8()
    {
        // As for QString, a plain literal is UTF-8.
        const ShortText unit = "丸";
        QCOMPARE(unit.toString(), QStringLiteral("丸"));
        QVERIFY(unit == "丸");
        QVERIFY(ShortText(QStringLiteral("盒")) == "盒");
        QVERIFY(ShortText(QStringLiteral("盒")) != "丸");
        QVERIFY(ShortText("1") == "1");
    }
};

QTEST_GUILESS_MAIN(TestShortText)
#include "tst_shorttext.moc"
