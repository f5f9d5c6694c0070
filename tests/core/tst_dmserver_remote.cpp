// The data module on the remote catalogs: the same statements on the embedded files and, when
// $VORN_TEST_PG names a server, on PostgreSQL.
#include "common/TestInstall.h"
#include "core/DbColumns.h"

#include <QFile>
#include <QtTest>

namespace {
// Failed remote calls must put exactly this text in the recorder. ruleStore, preHerbGrpMemo and
// unreachableServer all compare against it, so the wording has to change here and in the module
// together.
const QString kNetFail = QStringLiteral("网络异常，获取数据失败");

// DDL both engines accept.
const char *kSynDdl =
    "CREATE TABLE IF NOT EXISTS syn (ID INTEGER PRIMARY KEY, Name TEXT, \"OR\" TEXT, Weight TEXT, SymIdStr TEXT, "
    "DifferentialDiagnosisIdStr TEXT, CardinalSymptomIdStr TEXT, SymModIdStr TEXT, Dep1 TEXT, Dep2 TEXT, "
    "HintContent TEXT, NegativeSymIdStr TEXT, DecWeightSymIdStr TEXT, MatchModFlag TEXT, ModPreIdStr TEXT, "
    "Tre TEXT, Pre TEXT, AcuId INTEGER, reference TEXT, IsOpen INTEGER)";

// Apart from the id, name, AcuId and IsOpen, each column gets a fixed value, and no two of the
// non-null ones are alike, so a column read into the wrong field shows up in ruleStore. AcuId is
// ten times the id (10 gives 100), and reference is left NULL on purpose.
bool addSyn(TestInstall &inst, int id, int open, const QString &name = QString())
{
    return inst.exec("remote_ai_tcm",
                     "INSERT INTO syn (ID, Name, \"OR\", Weight, SymIdStr, DifferentialDiagnosisIdStr, "
                     "CardinalSymptomIdStr, SymModIdStr, Dep1, Dep2, HintContent, NegativeSymIdStr, "
                     "DecWeightSymIdStr, MatchModFlag, ModPreIdStr, Tre, Pre, AcuId, reference, IsOpen) "
                     "VALUES (?, ?, '21', '5040', 'S', 'DD', 'CS', 'SM', '3', '4,5', 'H', 'N', 'DW', '10', 'MP', "
                     "'T', 'P', ?, NULL, ?)",
                     {id, name.isEmpty() ? QStringLiteral("证%1").arg(id) : name, id * 10, open});
}

// Reads just the first MaxId entries, so one comparison checks the count, the order and the choice
// of rules at once.
QList<int> ids(const TDMServer &dm)
{
    QList<int> out;
    for (int i = 0; i < dm.MaxId; ++i)
        out << dm.DiseaseStuc.at(i).Id;
    return out;
}
}

class TstDmServerRemote : public QObject {
    Q_OBJECT

private slots:
    // Qt Test looks up a test's rows in a slot named after it with _data appended, hence the small
    // forwarding slots below. unreachableServer has no such slot and runs once, whatever engines
    // are on offer.
    void engines_data();
    void valuesAsTyped_data() { engines_data(); }
    void valuesAsTyped();
    void remoteStatementList_data() { engines_data(); }
    void remoteStatementList();
    void ruleStore_data() { engines_data(); }
    void ruleStore();
    void ruleStoreEmptyTable_data() { engines_data(); }
    void ruleStoreEmptyTable();
    void preHerbGrpMemo_data() { engines_data(); }
    void preHerbGrpMemo();
    void unreachableServer();
};

void TstDmServerRemote::engines_data()
{
    QTest::addColumn<QString>("engine");
    for (const QString &e : TestInstall::engines())
        QTest::newRow(qPrintable(e)) << e;
}

void TstDmServerRemote::valuesAsTyped()
{
    QFETCH(QString, engine);
    TestInstall inst({false, engine});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.exec("remote_tcm", "CREATE TABLE probe (id INTEGER PRIMARY KEY, name TEXT, wr TIMESTAMP, fee REAL)"));
    TDMServer &dm = inst.dm();
    // Bound values have to come back unchanged. An apostrophe or semicolon would break or split
    // the statement if the text were pasted into the SQL, and the lone question mark would pass
    // for a placeholder.
    const QStringList values{"O'Brien", "a; DROP TABLE probe; --", "\"quoted\"", "中文'；", "?"};
    for (int i = 0; i < values.size(); ++i)
        QVERIFY(dm.ExecMSSql("INSERT INTO probe (id, name, wr, fee) VALUES (?, ?, ?, ?)",
                             {i + 1, values.at(i), QDateTime(QDate(2024, 3, 1), QTime(9, 30)), 1.25}));
    for (int i = 0; i < values.size(); ++i) {
        const auto r = dm.GetDB("SELECT id, name, wr, fee FROM probe WHERE name = ?", {values.at(i)});
        QVERIFY(r);
        QCOMPARE(r->rowCount(), 1);
        const DbColumns rCols(*r);
        // The columns are asked for as "ID" and "Name" though the query selects id and name: the
        // lookup must not depend on case.
        QCOMPARE(rCols.toInt(0, "ID"), i + 1);
        QCOMPARE(rCols.text(0, "Name"), values.at(i));
        // The date and time to the second take 19 characters; whatever an engine appends after
        // them is cut off before comparing.
        QCOMPARE(rCols.text(0, "wr").left(19), QString("2024-03-01 09:30:00"));
        // 1.25 is exact even in single precision, which is what REAL means on PostgreSQL. A fee
        // such as 1.1 could come back rounded there and fail.
        QCOMPARE(rCols.toDouble(0, "fee"), 1.25);
    }
    QVERIFY(dm.ExecSql("UPDATE probe SET name = ? WHERE id = ?", {"x'y", 1}, true));
    QCOMPARE(dm.lastRowsAffected(), 1);
    // The alias is needed because the engines name a bare COUNT(*) column differently, and
    // DbColumns looks it up by name. The counts in remoteStatementList are read by position
    // instead.
    const auto n = dm.GetDB("SELECT COUNT(*) AS n FROM probe WHERE name = ?", {"x'y"});
    QVERIFY2(n, qPrintable(inst.recorder().messages().join('|')));
    QCOMPARE(DbColumns(*n).toInt(0, "n"), 1);
    QVERIFY(inst.recorder().log.isEmpty());
}

void TstDmServerRemote::remoteStatementList()
{
    QFETCH(QString, engine);
    TestInstall inst({false, engine});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.exec("remote_tcm", "CREATE TABLE probe (id INTEGER PRIMARY KEY, name TEXT)"));
    TDMServer &dm = inst.dm();
    const SqlStatement a{"INSERT INTO probe (id, name) VALUES (1, ?)", {"a"}};
    const SqlStatement b{"INSERT INTO probe (id, name) VALUES (2, ?)", {"b"}};
    const SqlStatement bad{"INSERT INTO no_such_table (id) VALUES (3)", {}};
    // Valid SQL that the engine accepts, but no row has id 99. Only the ExactlyOne condition turns
    // the zero changed rows into a failure.
    const SqlStatement miss{"UPDATE probe SET name = 'z' WHERE id = 99", {}, SqlStatement::ExactlyOne};

    QVERIFY(!dm.ExecLstSql({a, {}, bad}, true));
    QVERIFY(!dm.ExecLstSql({a, b, miss}, true));
    // Both lists failed at their last statement, after one and two good inserts, so zero rows
    // proves that the earlier inserts were undone. A leftover row 1 would also make the next list
    // clash on the primary key.
    QCOMPARE(dm.GetDB("SELECT COUNT(*) FROM probe")->toInt(0, 0), 0);
    // An empty statement in the middle is skipped and does not fail the list.
    QVERIFY(dm.ExecLstSql({a, {}, b}, true));
    QCOMPARE(dm.GetDB("SELECT COUNT(*) FROM probe")->toInt(0, 0), 2);
}

void TstDmServerRemote::ruleStore()
{
    QFETCH(QString, engine);
    TestInstall inst({false, engine});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.exec("remote_ai_tcm", kSynDdl));
    // CREATE TABLE IF NOT EXISTS keeps a table that is already there along with its rows, so it is
    // emptied to leave only the rows added below.
    QVERIFY(inst.exec("remote_ai_tcm", "DELETE FROM syn"));
    // Added out of order, with 20 closed and 40 marked 2. The expected 10, 30, 50 therefore shows
    // both sorting by ID and that only IsOpen = 1 counts as open.
    QVERIFY(addSyn(inst, 30, 1) && addSyn(inst, 10, 1) && addSyn(inst, 20, 0) && addSyn(inst, 50, 1)
            && addSyn(inst, 40, 2));
    TDMServer &dm = inst.dm();

    QVERIFY(dm.LoadData());
    QCOMPARE(ids(dm), (QList<int>{10, 30, 50}));
    // A reference into the rule list itself, so its fields are all checked before ReloadData gets
    // to change that list.
    const TDisease &d = dm.DiseaseStuc.at(0);
    QCOMPARE(d.Name, QString("证10"));
    QCOMPARE(d.ORValue, QString("21"));
    QCOMPARE(d.Weight, QString("5040"));
    QCOMPARE(d.SymIdStr, QString("S"));
    QCOMPARE(d.DifferentialDiagnosis, QString("DD"));
    QCOMPARE(d.CardinalSymptom, QString("CS"));
    QCOMPARE(d.SymModIdStr, QString("SM"));
    QCOMPARE(d.Dep1, QString("3"));
    QCOMPARE(d.Dep2, QString("4,5"));
    QCOMPARE(d.HintContent, QString("H"));
    QCOMPARE(d.NegativeSymIdStr, QString("N"));
    QCOMPARE(d.DecWeightSymIdStr, QString("DW"));
    QCOMPARE(d.MatchModFlagStr, QString("10"));
    QCOMPARE(d.ModPreIdStr, QString("MP"));
    QCOMPARE(d.Tre, QString("T"));
    QCOMPARE(d.Pre, QString("P"));
    QCOMPARE(d.AcuId, 100);
    QCOMPARE(d.reference, QString());
    QCOMPARE(d.DiseaseId, 0);

    // Loaded once: a second call does not query (a new open syndrome stays unseen).
    QVERIFY(addSyn(inst, 60, 1));
    QVERIFY(dm.LoadData());
    QCOMPARE(dm.MaxId, 3);

    // "更新AI数据" loads anew.
    QVERIFY(dm.ReloadData());
    QCOMPARE(ids(dm), (QList<int>{10, 30, 50, 60}));

    // A failed reload keeps the old rules and says so.
    QVERIFY(inst.exec("remote_ai_tcm", "DROP TABLE syn"));
    // Cleared so that the log holds just the two messages of the failed reload, whose order is
    // checked too.
    inst.recorder().clear();
    QVERIFY(!dm.ReloadData());
    QCOMPARE(ids(dm), (QList<int>{10, 30, 50, 60}));
    QCOMPARE(inst.recorder().messages(), (QStringList{kNetFail, "AI数据更新失败，继续使用原有数据"}));
}

void TstDmServerRemote::ruleStoreEmptyTable()
{
    QFETCH(QString, engine);
    TestInstall inst({false, engine});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.exec("remote_ai_tcm", kSynDdl));
    QVERIFY(inst.exec("remote_ai_tcm", "DELETE FROM syn"));
    QVERIFY(addSyn(inst, 5, 0));
    TDMServer &dm = inst.dm();
    // No open rows is still a successful load, with MaxId 0; in unreachableServer the same MaxId
    // comes with a false result.
    QVERIFY(dm.LoadData());
    QCOMPARE(dm.MaxId, 0);
    // Nothing open yet: the next call queries again.
    QVERIFY(addSyn(inst, 7, 1));
    QVERIFY(dm.LoadData());
    QCOMPARE(ids(dm), QList<int>{7});
}

void TstDmServerRemote::preHerbGrpMemo()
{
    QFETCH(QString, engine);
    TestInstall inst({false, engine});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.exec("remote_ai_tcm", "CREATE TABLE grp_probe (id INTEGER PRIMARY KEY, symId INTEGER)"));
    QVERIFY(inst.exec("remote_ai_tcm", "INSERT INTO grp_probe VALUES (1, 5)"));
    TDMServer &dm = inst.dm();
    const QString sql = "SELECT id FROM grp_probe WHERE symId = ?";

    // The last argument is the tag under which the result is remembered, and preHerbGrpTag returns
    // it.
    QCOMPARE(dm.getDBAPIPreHerbGrp(sql, {5}, 5)->rowCount(), 1);
    QCOMPARE(dm.preHerbGrpTag(), 5);
    QVERIFY(inst.exec("remote_ai_tcm", "INSERT INTO grp_probe VALUES (2, 5)"));
    QCOMPARE(dm.getDBAPIPreHerbGrp(sql, {5}, 5)->rowCount(), 1);  // remembered
    QCOMPARE(dm.getDBAPIPreHerbGrp(sql, {6}, 6)->rowCount(), 0);  // another id queries

    // The tag is 6 again, as in the call before, which found no rows. This statement must still
    // reach the engine and fail there on the unknown column.
    QVERIFY(!dm.getDBAPIPreHerbGrp("SELECT nope FROM grp_probe", 6));
    QCOMPARE(dm.preHerbGrpTag(), 0);
    QCOMPARE(inst.recorder().log.last().kind, RecordingInteraction::Kind::Standard);
    QCOMPARE(inst.recorder().lastMessage(), kNetFail);
    // Two rows, where the remembered result had one: the failure reset the tag to 0, so the row
    // added meanwhile is seen at last.
    QCOMPARE(dm.getDBAPIPreHerbGrp(sql, {5}, 5)->rowCount(), 2);  // forgotten after the failure
}

void TstDmServerRemote::unreachableServer()
{
    TestInstall::Options o;
    o.startServer = false;
    TestInstall inst(o);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    const QString ini = inst.dataDir() + "/server.ini";
    // The installation's own settings go first, so the restart below reads the ones written here.
    QVERIFY(QFile::remove(ini));
    ServerSettings s;
    s.driver = ServerSettings::Driver::Postgres;
    s.host = "127.0.0.1";
    // Nothing normally listens on port 1 of the local machine, so the connection fails without any
    // outside network.
    s.port = 1;
    s.user = "nobody";
    s.password = "Secret-Pass-123";
    s.key = TestInstall::Key;
    QString error;
    QVERIFY2(s.writeNew(ini, &error), qPrintable(error));

    TDMServer &dm = inst.restart();
    QVERIFY(inst.recorder().log.isEmpty());  // remote connections are not touched at start
    QVERIFY(dm.remoteIsPostgres());
    // GetDB and GetDBAPI fail with the same text but report it by different kinds of dialog,
    // Message and Standard.
    QVERIFY(!dm.GetDB("SELECT 1"));
    QCOMPARE(inst.recorder().log.last().kind, RecordingInteraction::Kind::Message);
    QVERIFY(!dm.GetDBAPI("SELECT 1"));
    QCOMPARE(inst.recorder().log.last().kind, RecordingInteraction::Kind::Standard);
    QVERIFY(!dm.LoadData());
    QCOMPARE(dm.MaxId, 0);
    QVERIFY(!dm.ExecMSSql("SELECT 1"));
    // Covers the messages of all four failed calls above. The password check states its own rule,
    // so it still holds if the expected text is ever loosened.
    for (const auto &e : inst.recorder().log) {
        QCOMPARE(e.text, kNetFail);
        QVERIFY(!e.text.contains("Secret-Pass-123"));
    }
}

QTEST_GUILESS_MAIN(TstDmServerRemote)
#include "tst_dmserver_remote.moc"
