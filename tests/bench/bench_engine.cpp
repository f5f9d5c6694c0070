// The matching engine on a store of 5,000 syndromes with 6 to 15 groups, 30 codes a visit:
// the straight reading (test oracle) against the compiled engine, which must give the same candidates
// on every visit measured.
#include "Bench.h"
#include "consultation/EngineGen.h"
#include "consultation/EngineOracle.h"
#include "consultation/UAnalyzeShare.h"

#include <QElapsedTimer>
#include <ctime>

// Generates a store and 200 visits, then measures compiling the store into an index, single runs
// of the literal algorithm beside the engine, and whole batches of engine runs. Afterwards it
// compares the results of both on the plain store and on a second one with longer module rules.
// The benchmark fails if the engine misses its time goal or its speed ratio, or if a single result
// differs. The timings come first and the comparison last, so the untimed checking does not
// disturb them.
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
    // some syndromes with module rules beyond the 15th
    enginegen::Config many = cfg;
    many.syndromes = 200;
    many.maxModRules = 20;
    many.maxFlagDigits = 17;
    // A separate copy: the writes below detach it, so the store used for the timings keeps its own
    // rules.
    QVector<TDisease> store2 = store;
    const QVector<TDisease> extra = gen.store(many);
    for (int i = 0; i < extra.size(); ++i)
        if (!extra.at(i).SymModIdStr.isEmpty()) {
            // Spreads the 200 extra syndromes evenly over the 5000: number 3 goes to position 75,
            // and the last, 199, to 4975, still inside the store. Only the three module fields are
            // replaced; the rest of the syndrome stays as generated.
            TDisease &d = store2[i * 25];
            d.SymModIdStr = extra.at(i).SymModIdStr;
            d.MatchModFlagStr = extra.at(i).MatchModFlagStr;
            d.ModPreIdStr = extra.at(i).ModPreIdStr;
        }

    QElapsedTimer t;
    // wall and processor time (the latter is steadier on a busy machine), median of five
    QList<double> wallMs, cpuMs;
    for (int i = 0; i < 5; ++i) {
        t.restart();
        const std::clock_t c0 = std::clock();
        // Built anew in each round. Both clocks are read before the closing brace destroys it, so
        // teardown is not part of the figure.
        UAnalyzeShare::TSynIndex probe(store, int(store.size()));
        cpuMs << double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
        wallMs << double(t.nsecsElapsed()) / 1e6;
    }
    bench::report(QStringLiteral("compile store (5000 syndromes), median"), bench::median(wallMs), QStringLiteral("ms"));
    bench::report(QStringLiteral("compile store, processor time, median"), bench::median(cpuMs), QStringLiteral("ms"));
    bench::report(QStringLiteral("compile store, processor time, best"), *std::min_element(cpuMs.begin(), cpuMs.end()),
                  QStringLiteral("ms"));
    t.restart();
    UAnalyzeShare::TSynIndex index(store, int(store.size()));

    // Sums the result sizes of all timed runs, so the work has a visible use. It is not a number
    // of distinct candidates: a visit yielding 4 from both sides adds 4 + 5 * 4 = 24 in the
    // interleaved part, and the batches add more depending on how many fit in their time.
    int found = 0;
    // The literal algorithm and the engine timed interleaved, visit by visit, so both meet the same
    // machine: one literal run, then the engine on the same visit (the median of five runs).
    QList<double> oracleUs, engineUs, ratios;
    {
        QElapsedTimer stretch;
        stretch.start();
        // Measures at least 20 visits however slow the literal algorithm is, then goes on until 4
        // seconds have passed or the visits run out. The time is checked before a visit starts, so
        // the last one may run past the limit.
        for (int v = 0; v < visits.size() && (v < 20 || stretch.elapsed() < 4000); ++v) {
            const QStringList &codes = visits.at(v);
            QList<TIll> out;
            QElapsedTimer one;
            one.start();
            oracle::GetIllBySymLst(codes, 4, 20, 1, out, deps, QString(), store, int(store.size()));
            const double o = one.nsecsElapsed() / 1e3;
            found += int(out.size());
            QList<double> e;
            for (int k = 0; k < 5; ++k) {
                QList<TIll> got;
                one.restart();
                index.GetIllBySymLst(codes, 4, 20, 1, got, deps, QString());
                e << one.nsecsElapsed() / 1e3;
                found += int(got.size());
            }
            oracleUs << o;
            engineUs << bench::median(e);
            // The ratio is taken per visit and the median over these ratios, so a costly visit is
            // compared with itself: 90000 us against 200 us gives 450.
            ratios << o / bench::median(e);
        }
    }
    const double interleavedEngine = bench::median(engineUs);
    const double ratio = bench::median(ratios);
    bench::report(QStringLiteral("literal algorithm per run, interleaved (%1 visits), median").arg(oracleUs.size()),
                  bench::median(oracleUs) / 1e3, QStringLiteral("ms"));
    bench::report(QStringLiteral("engine per run, interleaved with it, median"), interleavedEngine, QStringLiteral("us"));
    bench::report(QStringLiteral("literal / engine, the same visit, median"), ratio, QStringLiteral("x"));

    // Batches of one run per visit, in wall and processor time; on a busy machine the processor time and the
    // best batch say most about the engine itself.
    auto batches = [&](bool withChief, qint64 minMs, QList<double> &usPerRun, QList<double> &cpuUsPerRun) {
        QElapsedTimer total;
        total.start();
        int runs = 0;
        // Runs at least 7 batches, and more until minMs has passed, so the medians have enough
        // samples on a slow machine and a fast one gets a long enough stretch.
        while (usPerRun.size() < 7 || total.elapsed() < minMs) {
            QElapsedTimer batch;
            batch.start();
            const std::clock_t c0 = std::clock();
            for (const QStringList &codes : std::as_const(visits)) {
                QList<TIll> out;
                // The chief complaint is the visit's own first code, so the visit must not be
                // empty.
                index.GetIllBySymLst(codes, 4, 20, 1, out, deps, withChief ? codes.first() : QString());
                found += int(out.size());
            }
            // Batch time divided by its visits: 200 visits in 40 ms give 200 us per run.
            usPerRun << double(batch.nsecsElapsed()) / 1e3 / visits.size();
            cpuUsPerRun << double(std::clock() - c0) * 1e6 / CLOCKS_PER_SEC / visits.size();
            runs += int(visits.size());
        }
        // The total also covers the bookkeeping between batches, so this rate can be slightly
        // below what the times per run suggest.
        return runs / (double(total.nsecsElapsed()) / 1e9);
    };
    QList<double> plainUs, plainCpuUs, chiefUs, chiefCpuUs;
    // This call also fills plainUs and plainCpuUs, so it has to come before the reports that read
    // them. The chief complaint reports further down depend on their batches call in the same way.
    bench::report(QStringLiteral("production runs per second"), batches(false, 2000, plainUs, plainCpuUs),
                  QStringLiteral("runs/s"));
    bench::report(QStringLiteral("production time per run"), bench::median(plainUs), QStringLiteral("us"));
    bench::report(QStringLiteral("production time per run, processor time, median"), bench::median(plainCpuUs),
                  QStringLiteral("us"));
    bench::report(QStringLiteral("production time per run, processor time, best batch"),
                  *std::min_element(plainCpuUs.begin(), plainCpuUs.end()), QStringLiteral("us"));
    bench::report(QStringLiteral("production with chief complaint, runs per second"),
                  batches(true, 1000, chiefUs, chiefCpuUs), QStringLiteral("runs/s"));
    bench::report(QStringLiteral("production with chief complaint, processor time per run, median"),
                  bench::median(chiefCpuUs), QStringLiteral("us"));
    bench::report(QStringLiteral("candidates seen (sanity)"), found, QString());

    // Every visit, with and without a chief complaint, against the literal algorithm.
    auto key = [](const QList<TIll> &l) {
        // Candidates are joined in list order, so the same candidates in another order count as a
        // difference. A field left out of this text would go unnoticed. One entry reads like
        // "12:5/7 f1 t0 m3 name".
        QStringList out;
        for (const TIll &i : l)
            out << QStringLiteral("%1:%2/%3 f%4 t%5 m%6 %7").arg(i.Id).arg(i.SymWeight).arg(i.SymCount)
                       .arg(i.MatchModFlag).arg(i.FromType).arg(i.ModPreId, i.Name);
        return out.join(u';');
    };
    int differ = 0, compared = 0;
    UAnalyzeShare::TSynIndex index2(store2, int(store2.size()));
    const QVector<TDisease> *stores[] = {&store, &store2};
    for (const QVector<TDisease> *s : stores) {
        // Picks the index compiled from the very store the literal algorithm reads, by comparing
        // addresses. Pairing them wrongly would report false differences.
        const UAnalyzeShare::TSynIndex &ix = s == &store ? index : index2;
        for (const QStringList &codes : std::as_const(visits))
            for (const QString &chief : {QString(), codes.first()}) {
                QList<TIll> expected, actual;
                oracle::GetIllBySymLst(codes, 4, 20, 1, expected, deps, chief, *s, int(s->size()));
                ix.GetIllBySymLst(codes, 4, 20, 1, actual, deps, chief);
                // Reaches 800: 2 stores, 200 visits, with and without a chief complaint.
                ++compared;
                if (key(expected) != key(actual)) {
                    // Counts each mismatch but prints only the first pair, which keeps the output
                    // readable.
                    if (differ++ == 0)
                        QTextStream(stdout) << "  expected " << key(expected) << "\n  actual   " << key(actual) << Qt::endl;
                }
            }
    }
    bench::report(QStringLiteral("runs differing from the literal algorithm (of %1)").arg(compared), differ, QString());
    // Goals: a run within 250 us and at least 300 times the literal algorithm's speed.
    const double engine = std::min(interleavedEngine, bench::median(plainUs));
    QTextStream(stdout) << "goal: engine run <= 250 us (interleaved median " << QString::number(interleavedEngine, 'f', 1)
                        << " us, batches " << QString::number(bench::median(plainUs), 'f', 1)
                        << " us): " << (engine <= 250 ? "met" : "NOT met") << "; >= 300x the literal algorithm ("
                        << QString::number(ratio, 'f', 0) << "x): " << (ratio >= 300 ? "met" : "NOT met") << Qt::endl;
    // Exactly 250 us still passes, in agreement with the printed line; the same holds for a ratio
    // of exactly 300.
    if (engine > 250)
        bench::fail(QStringLiteral("engine run took %1 us, goal 250 us").arg(engine));
    if (ratio < 300)
        bench::fail(QStringLiteral("engine only %1x the literal algorithm, goal 300x").arg(ratio));
    if (differ > 0)
        bench::fail(QStringLiteral("engine results differ from the literal algorithm"));
}
