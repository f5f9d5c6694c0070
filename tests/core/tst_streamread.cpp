// Streamed reads (TDMServer::...Each) against the DbResult reads they stand in for, on both engines,
// and the dictionary loader when such a read fails halfway.
#include "common/DictFixture.h"
#include "common/TestInstall.h"
#include "core/Dictionary.h"

#include <QtTest>

namespace {

struct Read {
    bool ok = false;
    QStringList columns;
    QList<QVariantList> values;
    QList<QStringList> texts;
    QStringList messages;
    QString lastError;
};

Read fromResult(const std::optional<DbResult> &r, TestInstall &inst)
{
    Read out;
    out.ok = bool(r);
    if (r) {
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
    inst.recorder().clear();
    return out;
}

// Runs a streamed read and collects what it handed over.
template <class F>
Read streamed(TestInstall &inst, F read)
{
    Read out;
    out.ok = read([&out](const DbRow &row) {
        QStringList names;
        QVariantList v;
        QStringList t;
        for (int c = 0; c < row.columnCount(); ++c) {
            names << row.columnName(c);
            v << row.value(c);
            t << row.text(c);
        }
        out.columns = names;
        out.values << v;
        out.texts << t;
    });
    out.messages = inst.recorder().messages();
    out.lastError = inst.dm().lastError();
    inst.recorder().clear();
    return out;
}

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

bool fillProbe(TestInstall &inst, const QString &which)
{
    if (!inst.exec(which, kProbeDdl))
        return false;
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
};

void TstStreamRead::remoteSameAsResult_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    for (const QString &e : TestInstall::engines()) {
        auto row = [&e](const char *what) -> QTestData & { return QTest::addRow("%s: %s", qPrintable(e), what) << e; };
        row("typed values, bound") << "SELECT id, name, wr, fee, big, note FROM probe WHERE id > ? ORDER BY id"
                                   << QVariantList{0};
        row("bound text") << "SELECT id, name FROM probe WHERE name = ?" << QVariantList{"O'Brien"};
        row("no rows") << "SELECT id, name FROM probe WHERE name = ?" << QVariantList{"无此"};
        row("error") << "SELECT nosuch FROM probe" << QVariantList{};
    }
}

void TstStreamRead::remoteSameAsResult()
{
    QFETCH(QString, engine);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    TestInstall inst({false, engine});
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(fillProbe(inst, "remote_tcm"));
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
    compareReads(fromResult(dm.GetDB_Loc(sql, values, true), inst),
                 streamed(inst, [&](const DbRowFn &f) { return dm.GetDB_LocEach(sql, values, true, f); }));
    compareReads(fromResult(dm.GetDBSqlLite_Self(sql, values), inst),
                 streamed(inst, [&](const DbRowFn &f) { return dm.GetDBSqlLite_SelfEach(sql, values, f); }));
}

void TstStreamRead::localFailureHalfway_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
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
    for (const QString &doc : {"1", "2", "{bad", "4"})
        QVERIFY(inst.exec("loc", "INSERT INTO t (doc) VALUES (?)", {doc}));
    inst.recorder().clear();
    const Read b = streamed(inst, [&](const DbRowFn &f) { return inst.dm().GetDB_LocEach(sql, values, true, f); });
    QVERIFY(!b.ok);
    QCOMPARE(b.texts, (QList<QStringList>{{"1"}, {"2"}}));
    QVERIFY(!b.lastError.isEmpty());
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
    src.knowledgeAlias({.id = "1", .name = "咳嗽", .badName = true});
    src.knowledgeAlias({.id = "2", .name = "发热"});
    TDictionary d;
    d.setSource(&src);
    QVERIFY(!d.GetAliases());
    QCOMPARE(d.LstAliases.count(), 1);
    QCOMPARE(d.LstAliases.object(0)->id, QString("20001"));
    QCOMPARE(d.undecipherableAliasCount(), 0);
    src.failHalfway = false;
    QVERIFY(d.GetAliases());
    QCOMPARE(d.LstAliases.count(), 2);
    QCOMPARE(d.undecipherableAliasCount(), 1);
    QCOMPARE(d.LstAliases.object(1)->name, QString("发热"));
}

QTEST_GUILESS_MAIN(TstStreamRead)
#include "tst_streamread.moc"
