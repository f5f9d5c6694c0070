// Streamed reads (TDMServer::...Each) against the DbResult reads they stand in for, on both engines,
// and the dictionary loader when such a read fails halfway.
#include "common/DictFixture.h"
#include "common/TestInstall.h"
#include "core/DictDbSource.h"
#include "core/Dictionary.h"
#include "core/SqliteRead.h"

#include <QtTest>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <sqlite3.h>

namespace {

// Common shape for both ways of reading, so that compareReads can hold one against the other.
// Values and texts are kept apart because a row offers each cell both as a QVariant and as text,
// and the two may differ in how they show NULL or numbers.
struct Read {
    bool ok = false;
    QStringList columns;
    QList<QVariantList> values;
    QList<QStringList> texts;
    QStringList messages;
    QString lastError;
};

// An empty optional leaves ok false and the lists empty, yet messages and lastError are still
// taken, so failed reads can be compared too. The read must be the last thing done on inst, as its
// messages are picked up here.
Read fromResult(const std::optional<DbResult> &r, TestInstall &inst)
{
    Read out;
    out.ok = bool(r);
    if (r) {
        // The streamed side learns the names only from rows, so names of a result without rows are
        // left out here; otherwise the "no rows" case would differ for no real reason.
        if (r->rowCount() > 0)
            out.columns = r->columnNames();
        for (int i = 0; i < r->rowCount(); ++i) {
            QVariantList v;
            QStringList t;
            for (int c = 0; c < r->columnCount(); ++c) {
                v << r->value(i, c);
                t << r->text(i, c);
            }
            out.values << v;
            out.texts << t;
        }
    }
    out.messages = inst.recorder().messages();
    out.lastError = inst.dm().lastError();
    // Emptied so that the next read's messages stand alone; without this the second of two
    // compared reads would also carry those of the first.
    inst.recorder().clear();
    return out;
}

// Runs a streamed read and collects what it handed over.
template <class F>
Read streamed(TestInstall &inst, F read)
{
    Read out;
    // Everything wanted from a row is collected inside the handler, while the row is being handed
    // over. Rows that came before a failure stay in out, which localFailureHalfway relies on.
    out.ok = read([&out](const DbRow &row) {
        QStringList names;
        QVariantList v;
        QStringList t;
        for (int c = 0; c < row.columnCount(); ++c) {
            names << row.columnName(c);
            v << row.value(c);
            t << row.text(c);
        }
        // Set again for each row, so the last row's names remain; with no rows the list stays
        // empty, as in fromResult.
        out.columns = names;
        out.values << v;
        out.texts << t;
    });
    out.messages = inst.recorder().messages();
    out.lastError = inst.dm().lastError();
    inst.recorder().clear();
    return out;
}

// Read a is the expected side, b the actual one. A failing QCOMPARE returns from this helper only,
// so the calling test is marked as failed but goes on to its next statement.
void compareReads(const Read &a, const Read &b)
{
    QCOMPARE(b.ok, a.ok);
    QCOMPARE(b.columns, a.columns);
    QCOMPARE(b.values, a.values);
    QCOMPARE(b.texts, a.texts);
    QCOMPARE(b.messages, a.messages);
    QCOMPARE(b.lastError, a.lastError);
}

const char *kProbeDdl = "CREATE TABLE probe (id INTEGER PRIMARY KEY, name TEXT, wr TIMESTAMP, fee REAL, big BIGINT, "
                        "note TEXT)";

// Stops at the first statement that fails and returns false, leaving what was already done in
// place.
bool fillProbe(TestInstall &inst, const QString &which)
{
    if (!inst.exec(which, kProbeDdl))
        return false;
    // Row 2 has an empty name and row 4 a NULL one, and the notes repeat that contrast, so a read
    // that confuses the two shows up. 5000000000 does not fit in 32 bits, and -7.5 and -3 cover
    // negative numbers.
    const QList<QVariantList> rows{
        {1, "当归", "2024-03-01 09:30:00", 1.25, 5000000000LL, "x"},
        {2, "", QVariant(), 0.0, 0, QVariant()},
        {3, "O'Brien", "2023-12-31 23:59:59", -7.5, 255, "0"},
        {4, QVariant(), QVariant(), QVariant(), -3, ""},
    };
    for (const QVariantList &r : rows)
        if (!inst.exec(which, "INSERT INTO probe (id, name, wr, fee, big, note) VALUES (?, ?, ?, ?, ?, ?)", r))
            return false;
    return true;
}

} // namespace

class TstStreamRead : public QObject {
    Q_OBJECT

private slots:
    void remoteSameAsResult_data();
    void remoteSameAsResult();
    void localSameAsResult_data();
    void localSameAsResult();
    void localFailureHalfway_data();
    void localFailureHalfway();
    void aliasReadFailingHalfway();
    void orderedScanSameAsOneStatement_data();
    void orderedScanSameAsOneStatement();
    void placedReadInBatches_data();
    void placedReadInBatches();
    void placedReadThreadThrows_data();
    void placedReadThreadThrows();
    void placedReadSeesOneState();
};

void TstStreamRead::remoteSameAsResult_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    for (const QString &e : TestInstall::engines()) {
        // Starts a data row with the engine already filled in, so each use below adds just the
        // statement and its values, in the order of the columns declared above.
        auto row = [&e](const char *what) -> QTestData & { return QTest::addRow("%s: %s", qPrintable(e), what) << e; };
        row("typed values, bound") << "SELECT id, name, wr, fee, big, note FROM probe WHERE id > ? ORDER BY id"
                                   << QVariantList{0};
        row("bound text") << "SELECT id, name FROM probe WHERE name = ?" << QVariantList{"O'Brien"};
        row("no rows") << "SELECT id, name FROM probe WHERE name = ?" << QVariantList{"无此"};
        row("error") << "SELECT nosuch FROM probe" << QVariantList{};
    }
}

// Both reads run the same statement with the same values against one filled table, so any
// difference comes from the way of reading.
void TstStreamRead::remoteSameAsResult()
{
    QFETCH(QString, engine);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    TestInstall inst({false, engine});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(fillProbe(inst, "remote_tcm"));
    // Drops whatever the setup reported, so that the first read's messages are its own.
    inst.recorder().clear();
    TDMServer &dm = inst.dm();
    const Read a = fromResult(dm.GetDB(sql, values), inst);
    const Read b = streamed(inst, [&](const DbRowFn &f) { return dm.GetDBEach(sql, values, true, f); });
    compareReads(a, b);
}

void TstStreamRead::localSameAsResult_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    // The bound 1 skips the first probe row, so the row with the empty name and the NULL date
    // comes first and the one with the NULL name last.
    QTest::newRow("fast path") << "SELECT id, name, wr, fee, big, note FROM probe WHERE id > ? ORDER BY id"
                               << QVariantList{1};
    // Named placeholders go through the Qt driver.
    QTest::newRow("Qt driver") << "SELECT id, name, wr, fee, big, note FROM probe WHERE id > :lo ORDER BY id"
                               << QVariantList{1};
    QTest::newRow("error") << "SELECT nosuch FROM probe" << QVariantList{};
}

void TstStreamRead::localSameAsResult()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(fillProbe(inst, "loc"));
    QVERIFY(fillProbe(inst, "tcm"));
    inst.recorder().clear();
    TDMServer &dm = inst.dm();
    // The two arguments may be evaluated in either order. That does no harm, because each finishes
    // its read, takes its messages and clears the recorder before the other begins.
    compareReads(fromResult(dm.GetDB_Loc(sql, values, true), inst),
                 streamed(inst, [&](const DbRowFn &f) { return dm.GetDB_LocEach(sql, values, true, f); }));
    compareReads(fromResult(dm.GetDBSqlLite_Self(sql, values), inst),
                 streamed(inst, [&](const DbRowFn &f) { return dm.GetDBSqlLite_SelfEach(sql, values, f); }));
}

void TstStreamRead::localFailureHalfway_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    // SQLite's json() raises an error for malformed text, and only when that row is computed.
    // Ordering by the integer primary key needs no sort, so rows are computed one by one and the
    // failure comes after earlier rows are out.
    QTest::newRow("fast path") << "SELECT json(doc) AS v FROM t WHERE id > ? ORDER BY id" << QVariantList{0};
    QTest::newRow("Qt driver") << "SELECT json(doc) AS v FROM t WHERE id > :lo ORDER BY id" << QVariantList{0};
}

// The third row cannot be read: the two before it were handed over, and the read is a failure with
// the database's text, never a short success.
void TstStreamRead::localFailureHalfway()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.exec("loc", "CREATE TABLE t (id INTEGER PRIMARY KEY, doc TEXT)"));
    // The ids are given in insertion order, so "{bad" is row 3. The valid row 4 behind it would
    // show up in the texts if the read went on past the failure.
    for (const QString &doc : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("{bad"), QStringLiteral("4")})
        QVERIFY(inst.exec("loc", "INSERT INTO t (doc) VALUES (?)", {doc}));
    inst.recorder().clear();
    const Read b = streamed(inst, [&](const DbRowFn &f) { return inst.dm().GetDB_LocEach(sql, values, true, f); });
    QVERIFY(!b.ok);
    QCOMPARE(b.texts, (QList<QStringList>{{"1"}, {"2"}}));
    QVERIFY(!b.lastError.isEmpty());
    // Exactly one message, equal to lastError: the failure is reported once, not once per row or
    // per layer.
    QCOMPARE(b.messages, QStringList{b.lastError});

    // The owned-result read of the same statement fails too, with the same text, instead of two rows.
    const Read r = fromResult(inst.dm().GetDB_Loc(sql, values, true), inst);
    QVERIFY(!r.ok);
    QCOMPARE(r.lastError, b.lastError);
    QCOMPARE(r.messages, b.messages);
}

namespace {
// Hands the first knowledge row over, then fails.
class HalfwaySource : public dictfixture::MemSource {
public:
    // Returning false after a row was handed over is what sets this apart from a source that fails
    // at once. It takes row 0 of knowledge, so the test has to add a row first.
    bool eachKnowledgeAlias(const DictRowFn &onRow) override
    {
        if (!failHalfway)
            return MemSource::eachKnowledgeAlias(onRow);
        onRow(DictRowAt(knowledge, 0));
        return false;
    }
    bool failHalfway = true;
};
} // namespace

// A read that fails after some rows adds none of them, as one that fails at once; the retry then loads
// every entry once.
void TstStreamRead::aliasReadFailingHalfway()
{
    ScopedRecorder rec;
    HalfwaySource src;
    src.clinicAlias({.id = "20001", .name = "头痛"});
    // This is the row handed over before the failure. Its bad name would raise the undecipherable
    // count to 1, so the 0 expected after the failed load proves that the count is held back along
    // with the entries.
    src.knowledgeAlias({.id = "1", .name = "咳嗽", .badName = true});
    src.knowledgeAlias({.id = "2", .name = "发热"});
    TDictionary d;
    d.setSource(&src);
    QVERIFY(!d.GetAliases());
    // The clinic entry stays although GetAliases returned false: only the rows of the failed read
    // are dropped.
    QCOMPARE(d.LstAliases.count(), 1);
    QCOMPARE(d.LstAliases.object(0)->id, QString("20001"));
    QCOMPARE(d.undecipherableAliasCount(), 0);
    src.failHalfway = false;
    QVERIFY(d.GetAliases());
    // One clinic entry and "发热". The clinic entry is not doubled by the second load, and the alias
    // with the bad name is counted without being listed.
    QCOMPARE(d.LstAliases.count(), 2);
    QCOMPARE(d.undecipherableAliasCount(), 1);
    QCOMPARE(d.LstAliases.object(1)->name, QString("发热"));
}

// The read in index order by one table scan gives what the one statement gives, row for row: ties,
// NULLs and mixed types in the keys, rows the filter drops, sparse rowids (no table of places then).
void TstStreamRead::orderedScanSameAsOneStatement_data()
{
    QTest::addColumn<bool>("sparse");
    QTest::addColumn<QString>("columns");
    QTest::newRow("dense rowids") << false << "id, name, fee, pic, note";
    QTest::newRow("sparse rowids") << true << "id, name, fee, pic, note";
    QTest::newRow("no such column") << false << "id, nosuch";
}

void TstStreamRead::orderedScanSameAsOneStatement()
{
    QFETCH(bool, sparse);
    QFETCH(QString, columns);
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    // k1 has no declared type, so SQLite keeps numbers and text in it as they were bound, and the
    // index has to order mixed types. Here id is an ordinary column, separate from the rowid.
    QVERIFY(inst.exec("loc", "CREATE TABLE ord (id INTEGER, grp INTEGER, k1, k2 TEXT, name TEXT, fee REAL, pic BLOB, "
                             "note TEXT)"));
    QVERIFY(inst.exec("loc", "CREATE INDEX ix_ord ON ord (k1, k2)"));
    // SQLite sorts NULL first, then numbers, then text, so the number 1 and the text "1" land far
    // apart. Both keys depend only on i modulo 10, so every pair comes back six times: i = 1, 11,
    // 21 and so on all give (2, "a"), and only the rowid settles their order.
    const QVariantList k1s{QVariant(), 2, 1, "1", 2.5, 1, 0, -4, "b", 2};
    const QVariantList k2s{"b", "a", QVariant(), "a", "b", "", "b", "a", "a", "a"};
    for (int i = 0; i < 60; ++i) {
        // Dense rowids run from 60 down to 1, against the order of insertion, so a tie broken by
        // anything but the rowid shows. Sparse ones reach 59000000418, far more than 60 rows would
        // need.
        const qint64 rowid = sparse ? qint64(i) * 1000000007LL + 5 : 60 - i;
        QVERIFY(inst.exec("loc", "INSERT INTO ord (rowid, id, grp, k1, k2, name, fee, pic, note) VALUES (?,?,?,?,?,?,?,?,?)",
                          {rowid, i, i % 4, k1s[i % k1s.size()], k2s[(i * 7) % k2s.size()],
                           i % 5 ? QVariant(QStringLiteral("名%1").arg(i % 3)) : QVariant(), i * 0.5,
                           QByteArray(i % 3, char(i)), i % 2 ? "0" : ""}));
    }
    // Leaves a gap in the rowids and removes a row that the filter would have kept, since 17 % 4
    // is 1.
    QVERIFY(inst.exec("loc", "DELETE FROM ord WHERE id = 17"));
    inst.recorder().clear();
    TDMServer &dm = inst.dm();
    const QString one = QStringLiteral("SELECT %1 FROM ord WHERE +grp IN (1, 2, 3) ORDER BY k1, k2, rowid").arg(columns);
    // Lists the rowids of the whole table, also those the filter in rows drops, so the ordered
    // read has to cope with places for which no row comes.
    const QString order = QStringLiteral("SELECT rowid FROM ord ORDER BY k1, k2, rowid");
    // The rowid leads here only to find each row's place. The comparison with the single statement
    // requires that it is not handed on as a column.
    const QString rows = QStringLiteral("SELECT rowid, %1 FROM ord WHERE +grp IN (1, 2, 3)").arg(columns);
    const Read expected = fromResult(dm.GetDB_Loc(one, {}, true), inst);
    // Of 60 rows, 15 have grp 0 and are filtered out, and the deleted id 17 takes one more: 60 -
    // 15 - 1 = 44.
    QCOMPARE(expected.values.size(), columns.contains("nosuch") ? 0 : 44);
    compareReads(expected, streamed(inst, [&](const DbRowFn &f) { return dm.GetDB_LocEachInOrder(order, rows, one, true, f); }));
    // The knowledge rows the dictionary reads this way.
    QVERIFY(inst.exec("loc", "INSERT INTO aliases (id, type, name2, pinyin, strLen) VALUES "
                             "(1, 1, 'A', 'b', 2), (2, 5, 'B', 'a', 1), (3, 2, 'C', 'a', 2), (4, 8, 'D', NULL, 2), "
                             "(5, 6, 'E', 'a', NULL)"));
    inst.recorder().clear();
    const auto one2 = dm.GetDB_Loc(DictDbSource::knowledgeAliasesSql(), {}, true);
    QVERIFY(one2);
    QStringList expectedRows, actualRows;
    for (int r = 0; r < one2->rowCount(); ++r) {
        QStringList t;
        for (int c = 0; c < one2->columnCount(); ++c)
            t << one2->text(r, c);
        expectedRows << t.join(u'|');
    }
    DictDbSource src(&dm);
    // Cells are looked up by the names of the expected result, so the order of the columns in the
    // source's rows does not matter, while the order of the rows does.
    QVERIFY(src.eachKnowledgeAlias([&](const DictRow &row) {
        QStringList t;
        for (const QString &c : one2->columnNames())
            t << row.text(row.columnIndex(c));
        actualRows << t.join(u'|');
    }));
    QCOMPARE(expectedRows.size(), 4);
    QCOMPARE(actualRows, expectedRows);
}

// The placed read of a table larger than the batches it is stepped in, handed on by one thread or by
// several at once: every row once with its place; a row that cannot be read ends it as a failure after
// the rows before it.
void TstStreamRead::placedReadInBatches_data()
{
    QTest::addColumn<int>("badId"); // 0: none
    QTest::addColumn<int>("workers");
    // A badId of 0 matches no row, as the ids start at 1.
    QTest::newRow("whole") << 0 << 1;
    QTest::newRow("fails in the third batch") << 1200 << 1;
    QTest::newRow("whole, three threads") << 0 << 3;
    QTest::newRow("fails in the third batch, three threads") << 1200 << 3;
}

void TstStreamRead::placedReadInBatches()
{
    QFETCH(int, badId);
    QFETCH(int, workers);
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.exec("loc", "CREATE TABLE t (id INTEGER PRIMARY KEY, doc TEXT)"));
    // Each doc is its own id as text, which is valid JSON, except the row badId, where json()
    // fails. Equal id and doc let the handler notice cells mixed up between rows.
    QVERIFY(inst.exec("loc", "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1500) "
                             "INSERT INTO t (id, doc) SELECT x, CASE WHEN x = ? THEN '{bad' ELSE x END FROM c",
                      {badId}));
    inst.recorder().clear();
    // Guards the map, the counters, the set and the list below, since with three workers the
    // handler runs on several threads at once.
    std::mutex lock;
    QMap<int, int> placeOf; // id -> place
    int handedTwice = 0, badWorker = 0;
    QSet<int> workersSeen;
    QStringList mismatched;
    const bool ok = inst.dm().GetDB_LocEachPlaced(QStringLiteral("SELECT rowid FROM t ORDER BY id DESC"),
                                                  QStringLiteral("SELECT rowid, id, json(doc) AS v FROM t"),
                                                  QStringLiteral("SELECT id, json(doc) AS v FROM t ORDER BY id DESC"),
                                                  true, workers, [&](const DbRow &row, int place, int worker) {
                                                      // The cells are read before the lock is taken, so
                                                      // that the threads really do read their rows side by
                                                      // side. Column 0 is the id, because the leading
                                                      // rowid is not handed on.
                                                      const int id = row.value(0).toInt();
                                                      const bool same = row.text(1) == row.text(0);
                                                      std::lock_guard<std::mutex> g(lock);
                                                      // Has to come before the assignment below, which
                                                      // would make every id look as if it had been seen
                                                      // already.
                                                      handedTwice += placeOf.contains(id);
                                                      placeOf[id] = place;
                                                      workersSeen << worker;
                                                      badWorker += worker < 0 || worker >= workers;
                                                      // Noted here and checked after the read, since a
                                                      // failing QCOMPARE would merely return from the
                                                      // handler.
                                                      if (!same)
                                                          mismatched << row.text(0);
                                                  });
    QCOMPARE(ok, badId == 0);
    QCOMPARE(mismatched, QStringList());
    QCOMPARE(handedTwice, 0);
    QCOMPARE(badWorker, 0);
    // The table is scanned upwards by rowid although the places run downwards, so a failure at
    // 1200 comes after ids 1 to 1199. With that size, first key and last key, no id can be
    // missing.
    const int handed = badId == 0 ? 1500 : badId - 1;
    QCOMPARE(placeOf.size(), handed);
    QCOMPARE(placeOf.firstKey(), 1);
    QCOMPARE(placeOf.lastKey(), handed);
    // Places count from 0 in descending id order: id 1500 has place 0 and id 1 has place 1499.
    // After a failure the places are still those in the full order, so id 1199 has 301.
    for (auto it = placeOf.cbegin(); it != placeOf.cend(); ++it)
        QCOMPARE(it.value(), 1500 - it.key());
    QCOMPARE(inst.recorder().messages().size(), badId == 0 ? 0 : 1);
    // Not asked of three workers, as the scheduling may let fewer of them get a row.
    if (workers == 1)
        QCOMPARE(workersSeen, QSet<int>{0});
}

// A handler that throws on another thread, or a thread stepping the table: the read stops, the exception
// reaches the caller, no thread is left running and the connection ends its read (the next write goes
// through).
void TstStreamRead::placedReadThreadThrows_data()
{
    QTest::addColumn<bool>("stepper");
    QTest::newRow("handler") << false;
    QTest::newRow("stepper") << true;
}

void TstStreamRead::placedReadThreadThrows()
{
    QFETCH(bool, stepper);
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.exec("loc", "CREATE TABLE t (id INTEGER PRIMARY KEY, doc TEXT)"));
    QVERIFY(inst.exec("loc", "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                             "INSERT INTO t (id, doc) SELECT x, x FROM c"));
    // Atomic because the handler and the probe may run on several threads at once.
    std::atomic<int> seen{0}, stepped{0};
    if (stepper)
        SqliteRead::setStepProbe([&] {
            // Each increment yields a different number, so exactly one call throws, whichever
            // thread makes it.
            if (++stepped == 1700)
                throw std::runtime_error("row 1700");
        });
    bool threw = false;
    try {
        inst.dm().GetDB_LocEachPlaced(QStringLiteral("SELECT rowid FROM t ORDER BY id"),
                                      QStringLiteral("SELECT rowid, id FROM t"), QStringLiteral("SELECT id FROM t"), true,
                                      3, [&](const DbRow &row, int, int) {
                                          ++seen;
                                          if (!stepper && row.value(0).toInt() == 1700)
                                              throw std::runtime_error("row 1700");
                                      });
    } catch (const std::runtime_error &e) {
        // The text is compared to make sure that it is the exception thrown above and not another
        // runtime_error.
        threw = QByteArray(e.what()) == "row 1700";
    }
    // The probe refers to local variables of this test, so it is removed before any check below
    // can return; a later read would otherwise call it after they are gone.
    SqliteRead::setStepProbe(nullptr);
    QVERIFY(threw);
    QVERIFY(seen.load() < 3000);
    // May exceed 1700, as other threads can step further rows before they notice the stop.
    if (stepper)
        QVERIFY(stepped.load() >= 1700);
    // Through the same connection: a read left open would swallow the write into it, unseen by others.
    QVERIFY(inst.dm().ExecSql_Loc(QStringLiteral("INSERT INTO t (id, doc) VALUES (5000, 'after')")));
    const auto count = inst.query("loc", "SELECT count(*) FROM t");
    QVERIFY(count);
    // The 3000 original rows and the one just written.
    QCOMPARE(count->value(0, 0).toInt(), 3001);
}

// A large placed read split among several connections sees one state of the file: a writer that keeps
// exactly one row flagged, moving it all over the table, never shows none or two.
void TstStreamRead::placedReadSeesOneState()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    constexpr int kRows = 20000;
    QVERIFY(inst.exec("loc", "CREATE TABLE t (id INTEGER PRIMARY KEY, flag INTEGER, doc TEXT)"));
    QVERIFY(inst.exec("loc", "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                             "INSERT INTO t (id, flag, doc) SELECT x, x = 1, x FROM c",
                      {kRows}));
    std::atomic<bool> done{false};
    std::atomic<int> commits{0};
    std::thread writer([&] {
        sqlite3 *db = nullptr;
        // Opened without SQLITE_OPEN_CREATE, so a wrong path is an error instead of a new empty
        // database.
        if (sqlite3_open_v2(QFile::encodeName(inst.dataDir() + QStringLiteral("/loc.mdb")).constData(), &db,
                            SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK)
            return;
        // Lets a write wait up to ten seconds for the readers' locks instead of failing at once.
        sqlite3_busy_timeout(db, 10000);
        // Commits then do not wait for the disk, which gives the reads more changes to run into.
        sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        sqlite3_stmt *move = nullptr;
        // One statement clears the old flag and sets the new one. Outside an explicit transaction
        // it commits as a whole, so every committed state has exactly one flagged row.
        sqlite3_prepare_v2(db, "UPDATE t SET flag = (id = ?)  WHERE flag = 1 OR id = ?", -1, &move, nullptr);
        // The targets begin 10001, 7920, 19459: even steps go to the upper half, odd ones to the
        // lower. A read whose parts saw different states could thus catch the flag twice or miss
        // it.
        for (int i = 0; !done; ++i) {
            // Back and forth between the low and the high rowids.
            const int to = i % 2 ? 1 + (i * 7919) % (kRows / 2) : kRows / 2 + 1 + (i * 104729) % (kRows / 2);
            sqlite3_bind_int(move, 1, to);
            sqlite3_bind_int(move, 2, to);
            const int rc = sqlite3_step(move);
            if (rc == SQLITE_DONE)
                ++commits;
            else
                qWarning("writer: %d %s", rc, sqlite3_errmsg(db));
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(move);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        // The statement goes first, as sqlite3_close refuses to close a connection that still has
        // one.
        sqlite3_finalize(move);
        sqlite3_close(db);
    });
    // Makes sure the writer is at work before the first read.
    QTRY_VERIFY(commits.load() > 0);
    QList<int> flaggedPerRead;
    int rowsShort = 0;
    // Enough reads to meet the writer many times over.
    for (int read = 0; read < 40 || (commits.load() < 200 && read < 1000); ++read) {
        std::atomic<int> flagged{0}, rows{0};
        QVERIFY(inst.dm().GetDB_LocEachPlaced(QStringLiteral("SELECT rowid FROM t ORDER BY id"),
                                              QStringLiteral("SELECT rowid, id, flag FROM t"),
                                              QStringLiteral("SELECT id, flag FROM t ORDER BY id"), true, 3,
                                              [&](const DbRow &row, int, int) {
                                                  ++rows;
                                                  // The flag is 0 or 1, so the sum is the number of
                                                  // flagged rows this read saw.
                                                  flagged += row.value(1).toInt();
                                              }));
        flaggedPerRead << flagged.load();
        rowsShort += rows.load() != kRows;
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // room for the writer
    }
    done = true;
    // Joined before the checks below, because a failing check returns, and destroying a
    // std::thread that is still joinable ends the program.
    writer.join();
    QVERIFY2(commits.load() >= 200, qPrintable(QString::number(commits.load())));
    QCOMPARE(rowsShort, 0);
    // One entry per read, each to be 1: a 0 or 2 means that parts of that read saw different
    // states.
    QCOMPARE(flaggedPerRead, QList<int>(flaggedPerRead.size(), 1));
}

QTEST_GUILESS_MAIN(TstStreamRead)
#include "tst_streamread.moc"
