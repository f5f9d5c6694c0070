#include "core/TreeOutline.h"

#include <QtTest>

using Nodes = QList<OutlineNode>;
Q_DECLARE_METATYPE(Nodes)

namespace QTest {
template <>
char *toString(const OutlineNode &n)
{
    return qstrdup(qPrintable(QStringLiteral("%1:%2").arg(n.depth).arg(n.text)));
}
} // namespace QTest

class TestTreeOutline : public QObject {
    Q_OBJECT
private slots:
    void writesStoredBytes()
    {
        const Nodes tree{{QStringLiteral("穴位"), 0}, {QStringLiteral("肺经"), 1}, {QStringLiteral("中府"), 2}};
        const auto bytes = TreeOutline::write(tree);
        QVERIFY(bytes);
        QCOMPARE(bytes->toHex().toUpper(), QByteArray("D1A8CEBB0D0A09B7CEBEAD0D0A0909D6D0B8AE0D0A"));
        QCOMPARE(TreeOutline::read(*bytes), tree);
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Nodes>("expected");
        QTest::newRow("empty") << QByteArray() << Nodes{};
        QTest::newRow("LF alone") << QByteArray("a\n\tb\n\t\tc\n\td\ne") << Nodes{{"a", 0}, {"b", 1}, {"c", 2}, {"d", 1}, {"e", 0}};
        QTest::newRow("CR LF, no final break") << QByteArray("a\r\n\tb") << Nodes{{"a", 0}, {"b", 1}};
        QTest::newRow("empty lines skipped") << QByteArray("a\r\n\r\n\tb\r\n\r\n") << Nodes{{"a", 0}, {"b", 1}};
        QTest::newRow("leading blank is part of caption") << QByteArray("a\r\n\t b\r\n") << Nodes{{"a", 0}, {" b", 1}};
        QTest::newRow("jump deeper becomes child") << QByteArray("a\r\n\t\t\tb\r\n\tc\r\n") << Nodes{{"a", 0}, {"b", 1}, {"c", 1}};
        QTest::newRow("indented first line is a root") << QByteArray("\t\ta\r\n\tb\r\n") << Nodes{{"a", 0}, {"b", 1}};
        QTest::newRow("GBK") << QByteArray("\xD6\xD0\xB8\xAE\r\n") << Nodes{{"中府", 0}};
    }
    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Nodes, expected);
        QCOMPARE(TreeOutline::read(bytes), expected);
    }

    void captionsThatWouldBreakTheTree()
    {
        const auto bytes = TreeOutline::write({{QStringLiteral("a\r\nb"), 0}, {QStringLiteral("c\nd"), 1}});
        QVERIFY(bytes);
        QCOMPARE(TreeOutline::read(*bytes), (Nodes{{"a b", 0}, {"c d", 1}}));
    }

    void captionsRefused_data()
    {
        QTest::addColumn<Nodes>("nodes");
        QTest::addColumn<QString>("message");
        const QString empty = QStringLiteral("节点名称不能为空"), bad = QStringLiteral("节点名称含有无法保存的字符");
        QTest::newRow("empty root with children") << Nodes{{"穴位", 0}, {"", 0}, {"中府", 1}} << empty;
        QTest::newRow("empty child") << Nodes{{"穴位", 0}, {"", 1}, {"中府", 2}} << empty;
        QTest::newRow("empty first node") << Nodes{{"", 0}} << empty;
        QTest::newRow("outside GBK") << Nodes{{QStringLiteral("穴位😀"), 0}} << bad;
        QTest::newRow("lone surrogate") << Nodes{{QStringLiteral("穴") + QChar(0xD800), 0}} << bad;
    }
    void captionsRefused()
    {
        QFETCH(Nodes, nodes);
        QFETCH(QString, message);
        QString error;
        QVERIFY(!TreeOutline::write(nodes, &error));
        QCOMPARE(error, message);
    }
};

QTEST_GUILESS_MAIN(TestTreeOutline)
#include "tst_treeoutline.moc"
