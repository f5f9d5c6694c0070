// Reads by column name: the cell each name reaches, names in any case, a name the result lacks
// reported loudly (and fatal in the test run), and reads in any order on a stream of rows.
#include "core/DbColumns.h"

#include <QProcess>
#include <QtTest>

namespace {

// The columns as PostgreSQL hands them back (folded to lower case) or as SQLite keeps them.
DbResult sample(bool folded)
{
    DbResult r(folded ? QStringList{"id", "itemname", "itemprice", "feestate"}
                      : QStringList{"id", "itemName", "itemPrice", "feeState"});
    QVariant *a = r.addRow();
    a[0] = 7LL;
    a[1] = QStringLiteral("黄芪");
    a[2] = 12.5;
    a[3] = 1LL;
    QVariant *b = r.addRow();
    b[0] = 8LL;
    b[1] = QStringLiteral("当归");
    b[2] = QStringLiteral("3.25");
    b[3] = QVariant();
    return r;
}

class RowOf : public DbRow {
public:
    RowOf(const DbResult &r, int row) : m_r(r), m_row(row) {}
    int columnCount() const override { return m_r.columnCount(); }
    QString columnName(int col) const override { return m_r.columnNames().value(col); }
    QVariant value(int col) const override { return m_r.value(m_row, col); }
    QString text(int col) const override { return m_r.text(m_row, col); }

private:
    const DbResult &m_r;
    int m_row;
};

} // namespace

class TestDbColumns : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsByName_data();
    void readsByName();
    void readsInAnyOrder();
    void readsAStream();
    void missingNameIsReported_data();
    void missingNameIsReported();
    void missingNameFailsTheTestRun();
};

void TestDbColumns::initTestCase()
{
    // This program checks the report itself; only the child run below makes it fatal.
    if (!qEnvironmentVariableIsSet("VORN_DBCOLUMNS_CHILD"))
        qunsetenv("QT_FATAL_CRITICALS");
}

void TestDbColumns::readsByName_data()
{
    QTest::addColumn<bool>("folded");
    QTest::newRow("as written") << false;
    QTest::newRow("folded to lower case") << true;
}

void TestDbColumns::readsByName()
{
    QFETCH(bool, folded);
    const DbResult r = sample(folded);
    const DbColumns c(r);
    QCOMPARE(c.index("itemPrice"), 2);
    QCOMPARE(c.value(0, "id").toLongLong(), 7LL);
    QCOMPARE(c.text(0, "itemName"), QStringLiteral("黄芪"));
    QCOMPARE(c.toDouble(0, "itemPrice"), 12.5);
    QCOMPARE(c.toInt(0, "feeState"), 1);
    QCOMPARE(c.toDouble(1, "itemPrice"), 3.25);
    QCOMPARE(c.toInt(1, "feeState"), 0);
    QCOMPARE(c.text(1, "FEESTATE"), QString());
}

void TestDbColumns::readsInAnyOrder()
{
    // A branch may skip a read or read out of turn; each name still reaches its own column.
    const DbResult r = sample(false);
    const DbColumns c(r);
    for (int i = 0; i < r.rowCount(); ++i) {
        if (i == 1)
            QCOMPARE(c.text(i, "itemName"), QStringLiteral("当归"));
        QCOMPARE(c.toInt(i, "feeState"), i == 0 ? 1 : 0);
        QCOMPARE(c.value(i, "id").toInt(), 7 + i);
        QCOMPARE(c.toDouble(i, "itemPrice"), i == 0 ? 12.5 : 3.25);
    }
}

void TestDbColumns::readsAStream()
{
    const DbResult r = sample(true);
    DbColumns c;
    QStringList names;
    for (int i = 0; i < r.rowCount(); ++i) {
        const RowOf row(r, i);
        names << c.text(row, "itemName") + c.value(row, "ID").toString();
    }
    QCOMPARE(names, (QStringList{QStringLiteral("黄芪7"), QStringLiteral("当归8")}));
}

void TestDbColumns::missingNameIsReported_data()
{
    QTest::addColumn<bool>("stream");
    QTest::newRow("result") << false;
    QTest::newRow("stream") << true;
}

void TestDbColumns::missingNameIsReported()
{
    QFETCH(bool, stream);
    const DbResult r = sample(false);
    const DbColumns c = stream ? DbColumns() : DbColumns(r);
    // Once per reader, however many rows read it. The child run below lets it through.
    if (!qEnvironmentVariableIsSet("VORN_DBCOLUMNS_CHILD"))
        QTest::ignoreMessage(QtCriticalMsg,
                             "DbColumns: no column \"itemPirce\" among (id, itemName, itemPrice, feeState)");
    for (int i = 0; i < r.rowCount(); ++i) {
        if (stream) {
            const RowOf row(r, i);
            QCOMPARE(c.text(row, "itemPirce"), QString());
            QVERIFY(!c.value(row, "itemPirce").isValid());
            QCOMPARE(c.text(row, "itemName"), r.text(i, 1));
        } else {
            QCOMPARE(c.text(i, "itemPirce"), QString());
            QCOMPARE(c.toDouble(i, "itemPirce"), 0.0);
            QCOMPARE(c.text(i, "itemName"), r.text(i, 1));
        }
    }
}

void TestDbColumns::missingNameFailsTheTestRun()
{
    if (qEnvironmentVariableIsSet("VORN_DBCOLUMNS_CHILD"))
        QSKIP("the child run checks only the report");
    // The suite runs every program with QT_FATAL_CRITICALS, as here: a misspelled name stops it.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_FATAL_CRITICALS"), QStringLiteral("1"));
    env.insert(QStringLiteral("VORN_DBCOLUMNS_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("missingNameIsReported")});
    QVERIFY(child.waitForFinished(60000));
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    const QByteArray out = child.readAll();
    QVERIFY2(out.contains("no column \"itemPirce\""), out.constData());
    QVERIFY(!out.contains("Totals:"));
}

QTEST_GUILESS_MAIN(TestDbColumns)
#include "tst_dbcolumns.moc"
