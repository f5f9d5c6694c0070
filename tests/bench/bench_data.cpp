// Data module figures: loading the syndrome rules, and the work list's read from a large clinic file,
// through TDMServer and through the sqlite3 shell on the same statement.
#include "Bench.h"
#include "BenchClinic.h"
#include "common/TestInstall.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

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

const char *kWorkList =
    "SELECT r.id, r.outpatNum, r.outpatNumP, r.PrNo, r.patId, r.Tag, r.clinicState, r.feeState, r.tcmDisease, "
    "r.wrdate, p.name, p.gender, p.age, p.tel, "
    "(SELECT SUM(i.itemSum) FROM his_item i WHERE i.outpatNum = r.outpatNum) AS fee "
    "FROM his_reg r JOIN pat p ON p.patId = r.patId "
    "WHERE r.shopId = ? AND r.drId = ? AND r.wrdate >= ? AND r.wrdate < ? ORDER BY r.wrdate LIMIT 100";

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
    const QVariantList values{1, 7, QStringLiteral("2024-12-30 00:00:00"), QStringLiteral("2024-12-31 00:00:00")};
    int rows = 0;
    QList<double> ms;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        const auto r = dm.GetDBSqlLite_Self(QString::fromLatin1(kWorkList), values);
        ms << t.nsecsElapsed() / 1e6;
        rows = r ? r->rowCount() : -1;
    }
    bench::report(QStringLiteral("work list through TDMServer (%1 rows), median").arg(rows), median(ms), "ms");

    // The same statement with its values written in, in the sqlite3 shell (its own timer).
    QString literal = QString::fromLatin1(kWorkList);
    for (const QVariant &v : values) {
        const QString text = v.typeId() == QMetaType::QString ? "'" + v.toString() + "'" : v.toString();
        literal.replace(literal.indexOf('?'), 1, text);
    }
    QString script = ".timer on\n";
    for (int i = 0; i < 30; ++i)
        script += literal + ";\n";
    QProcess shell;
    QElapsedTimer wall;
    wall.start();
    shell.start("sqlite3", {inst.dataDir() + "/tcm.mdb"});
    if (!shell.waitForStarted()) {
        QTextStream(stdout) << "sqlite3 shell not found (Debian package sqlite3)" << Qt::endl;
        return;
    }
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(120000);
    const qint64 shellWall = wall.nsecsElapsed();
    QList<double> shellMs;
    static const QRegularExpression re("Run Time: real ([0-9.]+)");
    const QString out = QString::fromUtf8(shell.readAllStandardOutput());
    if (qEnvironmentVariableIsSet("BENCH_DEBUG"))
        QTextStream(stdout) << out.left(3000) << Qt::endl;
    auto it = re.globalMatch(out);
    while (it.hasNext())
        shellMs << it.next().captured(1).toDouble() * 1000;
    bench::report(QStringLiteral("work list in the sqlite3 shell (%1 runs), median").arg(shellMs.size()), median(shellMs), "ms");
    bench::report(QStringLiteral("work list in the sqlite3 shell, total of 30 runs with its start"), shellWall / 1e6, "ms");
}
