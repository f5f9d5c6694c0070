// Data module figures: loading the syndrome rules, and the work list's day statement on a large clinic file,
// through TDMServer and through the SQLite C API in the same process on the same statement.
#include "Bench.h"
#include "BenchClinic.h"
#include "common/TestInstall.h"
#include "frontdesk/RegListLogic.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <sqlite3.h>

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

const char *kSynFill =
    "INSERT INTO syn (ID, Name, \"OR\", Weight, SymIdStr, DifferentialDiagnosisIdStr, CardinalSymptomIdStr, "
    "SymModIdStr, Dep1, Dep2, HintContent, NegativeSymIdStr, DecWeightSymIdStr, MatchModFlag, ModPreIdStr, Tre, "
    "Pre, AcuId, reference, IsOpen) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000) "
    "SELECT x, '证候' || x, '2211', '30302020', "
    "'00012,0001300014,0001500016,0001700018,0001900020,0002100022,0002300024,00025', '', '00030', '', '3', '4,5', "
    "'提示文字', '', '', '', '', '健脾益气', '四君子汤', x, '', 1 FROM c";

void loadRules(const QString &engine)
{
    TestInstall::Options o;
    o.engine = engine;
    TestInstall inst(o);
    if (!inst.ok()) {
        QTextStream(stdout) << "skipped: " << inst.error() << Qt::endl;
        return;
    }
    inst.exec("remote_ai_tcm", "DELETE FROM syn");
    inst.exec("remote_ai_tcm", kSynFill);
    TDMServer &dm = inst.dm();
    QList<double> ms;
    for (int i = 0; i < 7; ++i) {
        dm.MaxId = 0;
        QElapsedTimer t;
        t.start();
        dm.LoadData();
        ms << t.nsecsElapsed() / 1e6;
    }
    bench::report(QStringLiteral("LoadData 5000 syndromes (%1, %2 loaded), median").arg(engine).arg(dm.MaxId),
                  median(ms), "ms");
}

} // namespace

BENCH("data.loadRules")
{
    for (const QString &engine : TestInstall::engines())
        loadRules(engine);
}

BENCH("data.workList")
{
    TestInstall inst;
    QElapsedTimer fill;
    fill.start();
    if (!benchclinic::fill(inst))
        return;
    inst.exec("tcm", "ANALYZE");
    bench::report("filling the clinic file (100,000 patients, 1,000,000 items)", fill.elapsed() / 1000.0, "s");

    TDMServer &dm = inst.dm();
    // The statement the work list runs for doctor 7's day.
    WorkList::Query q;
    q.shopId = 1;
    q.userId = 7;
    q.from = q.to = q.today = QDate(2024, 12, 30);
    const auto statement = WorkList::statement(q);
    const QString sql = statement->sql;
    const QVariantList &values = statement->values;
    int rows = 0;
    // The same statement with the same bound values through the SQLite C API in this process: prepared,
    // bound and stepped, every column of every row read as text (the shell's timer is too coarse for it). Timed
    // interleaved with the data module's read, round by round, so both meet the same machine.
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(inst.dataDir() + "/tcm.mdb").constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
        bench::fail(QStringLiteral("clinic file not readable through the C API"));
        sqlite3_close(db);
        return;
    }
    const QByteArray sqlText = sql.toUtf8();
    QList<double> ms, apiMs, readMs, ratios;
    int apiRows = 0, cards = 0;
    for (int round = 0; round < 31; ++round) {
        QElapsedTimer t;
        t.start();
        // As the work list's worker reads: row by row as SQLite steps them (no table of values built),
        // every column read as text, as the baseline reads it.
        int moduleRows = 0;
        qint64 bytes = 0;
        const bool read = dm.GetDBSqlLite_SelfEach(sql, values, [&](const DbRow &row) {
            ++moduleRows;
            for (int c = 0; c < row.columnCount(); ++c) {
                QByteArrayView v;
                bytes += row.utf8(c, &v) ? v.size() : row.text(c).size();
            }
        });
        const double module = t.nsecsElapsed() / 1e6;
        rows = read && bytes >= 0 ? moduleRows : -1;

        // The statement prepared for the read, as the data module prepares it for each load.
        t.restart();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sqlText.constData(), int(sqlText.size()), &st, nullptr) != SQLITE_OK)
            break;
        for (int i = 0; i < values.size(); ++i) {
            if (values.at(i).typeId() == QMetaType::Int) {
                sqlite3_bind_int(st, i + 1, values.at(i).toInt());
            } else {
                const QByteArray v = values.at(i).typeId() == QMetaType::QDateTime
                                         ? values.at(i).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()
                                         : values.at(i).toString().toUtf8();
                sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            }
        }
        apiRows = 0;
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++apiRows;
            for (int c = 0; c < n; ++c)
                sqlite3_column_text(st, c);
        }
        sqlite3_finalize(st);
        const double api = t.nsecsElapsed() / 1e6;

        // What the work list's worker runs: the read and the cards' rows made of it.
        t.restart();
        const auto cardRows = WorkList::read(dm, q);
        readMs << t.nsecsElapsed() / 1e6;
        cards = cardRows ? int(cardRows->size()) : -1;
        if (round == 0)
            continue; // the statement's first run on either connection warms it
        ms << module;
        apiMs << api;
        ratios << (api > 0 ? module / api : 0);
    }
    sqlite3_close(db);
    const double api = median(apiMs);
    const double ratio = median(ratios);
    bench::report(QStringLiteral("work list through TDMServer (%1 rows), median").arg(rows), median(ms), "ms");
    bench::report(QStringLiteral("baseline: the same statement through the SQLite C API in this process (%1 rows), median")
                      .arg(apiRows),
                  api, "ms");
    bench::report(QStringLiteral("work list: TDMServer / C API, the same round, median (goal <= 1.3)"), ratio, "x");
    bench::report(QStringLiteral("the work list's whole read into card rows (%1), median").arg(cards), median(readMs), "ms");
    if (apiRows != rows)
        bench::fail(QStringLiteral("work list rows differ: %1 through TDMServer, %2 through the C API").arg(rows).arg(apiRows));
    if (ratio > 1.3)
        bench::fail(QStringLiteral("work list read took %1x the C API's time, goal 1.3x").arg(ratio));
}
