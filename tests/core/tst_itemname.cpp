// Stock item names as the price settings and the pharmacy store them.
#include "core/ItemName.h"

#include <QtTest>

class TestItemName : public QObject {
    Q_OBJECT
private slots:
    void names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<int>("strLen");
        QTest::newRow("plain") << "甘草" << "甘草" << 2;
        QTest::newRow("half-width paren") << "逍遥丸(浓缩丸)" << "逍遥丸(浓缩丸)" << 3;
        QTest::newRow("full-width paren") << "甘草（炙）" << "甘草(炙）" << 2;
        QTest::newRow("only the first") << "甲（乙）（丙）" << "甲(乙）（丙）" << 1;
        QTest::newRow("blanks kept, length of the trimmed") << " 甘草（炙） " << " 甘草(炙） " << 2;
        QTest::newRow("one character") << "艾" << "艾" << 1;
        QTest::newRow("empty") << "" << "" << 0;
        QTest::newRow("paren first") << "(外用)" << "(外用)" << 0;
    }
    void names()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        QFETCH(int, strLen);
        QCOMPARE(ItemName::normalised(typed), normalised);
        QCOMPARE(ItemName::strLen(ItemName::normalised(typed)), strLen);
    }
};

QTEST_MAIN(TestItemName)
#include "tst_itemname.moc"
