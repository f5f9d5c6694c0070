// The matching engine on a store of 5,000 syndromes with 6 to 15 groups, 30 codes a visit:
// the straight reading (test oracle) against the compiled engine.
#include "Bench.h"
#include "consultation/EngineGen.h"
#include "consultation/EngineOracle.h"
#include "consultation/UAnalyzeShare.h"

#include <QElapsedTimer>

BENCH("engine")
{
    enginegen::Gen gen{2024};
    enginegen::Config cfg;
    cfg.syndromes = 5000;
    cfg.minGroups = 6;
    cfg.maxGroups = 15;
    cfg.codePool = 1500;
    const QVector<TDisease> store = gen.store(cfg);
    QList<QStringList> visits;
    for (int i = 0; i < 200; ++i)
        visits << gen.codes(cfg, 28);  // plus the sex and age codes: 30
    const QString deps = QStringLiteral("16,7,10,13,6,5,4,3,14,17,18,12,11,9,2,1,19,21,20,8");

    QElapsedTimer t;
    t.start();
    UAnalyzeShare::TSynIndex index(store, int(store.size()));
    bench::report(QStringLiteral("compile store (5000 syndromes)"), double(t.nsecsElapsed()) / 1e6, QStringLiteral("ms"));

    int found = 0;
    t.restart();
    int oracleRuns = 0;
    while (oracleRuns < 20 || t.elapsed() < 1000) {
        QList<TIll> out;
        oracle::GetIllBySymLst(visits.at(oracleRuns % visits.size()), 4, 20, 1, out, deps, QString(), store,
                               int(store.size()));
        found += int(out.size());
        ++oracleRuns;
    }
    const double oracleMs = double(t.nsecsElapsed()) / 1e6 / oracleRuns;
    bench::report(QStringLiteral("oracle runs per second"), 1000.0 / oracleMs, QStringLiteral("runs/s"));

    t.restart();
    int runs = 0;
    while (runs < 200 || t.elapsed() < 2000) {
        QList<TIll> out;
        index.GetIllBySymLst(visits.at(runs % visits.size()), 4, 20, 1, out, deps, QString());
        found += int(out.size());
        ++runs;
    }
    const double prodMs = double(t.nsecsElapsed()) / 1e6 / runs;
    bench::report(QStringLiteral("production runs per second"), 1000.0 / prodMs, QStringLiteral("runs/s"));
    bench::report(QStringLiteral("production time per run"), prodMs * 1000.0, QStringLiteral("us"));

    t.restart();
    runs = 0;
    while (runs < 200 || t.elapsed() < 1000) {
        QList<TIll> out;
        const QStringList &codes = visits.at(runs % visits.size());
        index.GetIllBySymLst(codes, 4, 20, 1, out, deps, codes.first());
        found += int(out.size());
        ++runs;
    }
    bench::report(QStringLiteral("production with chief complaint, runs per second"),
                  runs / (double(t.nsecsElapsed()) / 1e9), QStringLiteral("runs/s"));
    bench::report(QStringLiteral("candidates seen (sanity)"), found, QString());
}
