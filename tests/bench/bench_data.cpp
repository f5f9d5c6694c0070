// Data module figures: loading the syndrome rules, and the work list's read from a large clinic file,
// through TDMServer and through the sqlite3 shell on the same statement.
#include "Bench.h"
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

// A clinic file of 100,000 patients, 200,000 registrations (100 of them today's for doctor 7) and
// 1,000,000 item rows.
const char *kClinicFill[] = {
    "INSERT INTO pat (patId, shopId, name, gender, age, tel, tel1, address, wrDate) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) "
    "SELECT x, 1 + x % 3, '患者' || x, CASE x % 2 WHEN 0 THEN '男' ELSE '女' END, 20 + x % 60, "
    "'9F86D081884C7D659A2FEAA0C55AD015', x % 10000, 'A0B1C2D3E4F5061728394A5B6C7D8E9F', "
    "'2023-01-01 08:00:00' FROM c",
    "INSERT INTO his_reg (id, outpatNumP, outpatNum, PrNo, shopId, patId, drId, Tag, wrdate, clinicState, tcmDisease) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 199900) "
    "SELECT x, 'N' || x, 'N' || x, 'P' || x, 1 + x % 3, 1 + x % 100000, 1 + x % 9, 1, "
    "strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || (x % 360) || ' days', '+' || (x % 600) || ' minutes'), 1, '感冒' "
    "FROM c",
    "INSERT INTO his_reg (id, outpatNumP, outpatNum, PrNo, shopId, patId, drId, Tag, wrdate, clinicState, tcmDisease) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100) "
    "SELECT 199900 + x, 'T' || x, 'T' || x, 'TP' || x, 1, 1 + x * 997 % 100000, 7, 1, "
    "'2024-12-30 ' || printf('%02d:%02d:00', 8 + x / 20, x % 60), 0, '' FROM c",
    "INSERT INTO his_item (shopid, outpatNum, prNo, itemId, itemName, itemNum, itemPrice, itemSum, prType, wrDate) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) "
    "SELECT 1 + (x / 5) % 3, CASE WHEN x <= 500 THEN 'T' || (1 + (x - 1) / 5) ELSE 'N' || (1 + x / 5) END, "
    "'P' || (x / 5), 5000 + x % 300, '药' || (x % 300), 10, 0.12, 1.2, 1, '2024-06-01 09:00:00' FROM c",
};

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
    if (!inst.ok()) {
        QTextStream(stdout) << "skipped: " << inst.error() << Qt::endl;
        return;
    }
    QElapsedTimer fill;
    fill.start();
    for (const char *sql : kClinicFill)
        if (!inst.exec("tcm", sql))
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
