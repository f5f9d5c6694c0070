// The compiled engine against the straight reading of the algorithm, on random rule stores and visits,
// well-formed and malformed.
#include "consultation/EngineGen.h"
#include "consultation/EngineOracle.h"
#include "consultation/UAnalyzeShare.h"

#include <QtTest>

namespace {
// Only six fields are printed, while same() compares eleven. A failure whose two printed lists
// look identical therefore lies in Name, Tre, Pre, AcuId or reference.
QString describe(const QList<TIll> &list)
{
    QStringList out;
    for (const TIll &i : list)
        out << QStringLiteral("%1:%2/%3 f%4 t%5 m%6").arg(i.Id).arg(i.SymWeight).arg(i.SymCount).arg(i.MatchModFlag)
                   .arg(i.FromType).arg(i.ModPreId);
    return out.join(QStringLiteral("; "));
}

// Position counts: the same candidates in another order are a difference, so the engine must
// reproduce the ranking as well as the set.
bool same(const QList<TIll> &a, const QList<TIll> &b)
{
    // Keeps b.at(i) in range in the loop below, which runs to the size of a.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const TIll &x = a.at(i), &y = b.at(i);
        if (x.Id != y.Id || x.Name != y.Name || x.SymWeight != y.SymWeight || x.SymCount != y.SymCount
            || x.MatchModFlag != y.MatchModFlag || x.FromType != y.FromType || x.ModPreId != y.ModPreId
            || x.Tre != y.Tre || x.Pre != y.Pre || x.AcuId != y.AcuId || x.reference != y.reference)
            return false;
    }
    return true;
}
} // namespace

// Each test hands the same visit to the oracle, which reads the raw store, and to UAnalyzeShare.
// They differ in what lives on between visits: a short-lived index, one long-lived index, or the
// cache behind the static entry point.
class TestEngineDiff : public QObject {
    Q_OBJECT

private slots:
    void compiledEqualsStraight_data()
    {
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<int>("pool");
        QTest::addColumn<int>("seed");
        // A value above 15 does more than lengthen the rule lists: in the test body it also raises
        // the flag digit limit, lowers the number of stores and turns on the beyond15 count.
        QTest::addColumn<int>("modRules");
        QTest::newRow("well-formed, dense codes") << false << 25 << 1 << 3;
        QTest::newRow("well-formed, sparse codes") << false << 120 << 2 << 3;
        QTest::newRow("malformed, dense codes") << true << 25 << 3 << 3;
        QTest::newRow("malformed, sparse codes") << true << 120 << 4 << 3;
        // best module rules beyond the 15th, which have no flag digit of their own
        QTest::newRow("well-formed, rules beyond the 15th") << false << 25 << 5 << 22;
        QTest::newRow("malformed, rules beyond the 15th") << true << 25 << 6 << 22;
    }
    void compiledEqualsStraight()
    {
        QFETCH(bool, malformed);
        QFETCH(int, pool);
        QFETCH(int, seed);
        QFETCH(int, modRules);
        // All draws of a row come from this one generator, so adding or reordering a gen call
        // changes the stores and visits that follow it.
        enginegen::Gen gen{quint64(seed)};
        enginegen::Config cfg;
        cfg.malformed = malformed;
        cfg.codePool = pool;
        cfg.maxModRules = modRules;
        cfg.maxFlagDigits = modRules > 15 ? 17 : 4;
        // 25,000 rule stores a row (fewer with long rule lists); every fourth gets a second visit
        const int stores = modRules > 15 ? 8000 : 25000;
        // These tallies don't judge the engine. They record how often the random input reached the
        // interesting cases, and the last check of the test rejects a row that hardly did.
        int candidates = 0, compared = 0, flagged = 0, modified = 0, beyond15 = 0;
        for (int n = 0; n < stores; ++n) {
            cfg.syndromes = gen.between(1, 8);
            cfg.maxGroups = gen.between(1, 15);
            const QVector<TDisease> store = gen.store(cfg);
            // Usually the limit is the store's size. Otherwise it is drawn from 0 to size + 2, so
            // it can cut the store short or point past its end, and both sides must treat that
            // alike.
            const int maxId = gen.chance(3) ? gen.between(0, int(store.size()) + 2) : int(store.size());
            // Store and limit go in here, once per store; the calls below pass only the visit.
            // When there is a second visit it reuses this same index.
            const UAnalyzeShare::TSynIndex index(store, maxId);
            for (int v = 0; v < (n % 4 == 0 ? 2 : 1); ++v) {
                const QStringList codes = gen.codes(cfg, gen.between(0, 14));
                const QString deps = gen.depStr();
                const QString chief = gen.chief(cfg, codes);
                const int outCount = gen.between(0, 6);
                const int outPre = gen.between(-5, 45);
                // Fresh output lists for each visit, so that neither side starts with results of
                // the one before.
                QList<TIll> expected, actual;
                oracle::GetIllBySymLst(codes, outCount, outPre, 1, expected, deps, chief, store, maxId);
                index.GetIllBySymLst(codes, outCount, outPre, 1, actual, deps, chief);
                ++compared;
                candidates += int(expected.size());
                // Counted on the oracle's result, so the tallies don't depend on the engine under
                // test. Each comparison adds 1 when true.
                for (const TIll &i : std::as_const(expected)) {
                    flagged += i.SymWeight == 150 && i.MatchModFlag == 1;
                    modified += i.FromType == 3;
                    // The candidate doesn't carry its best rule's number, so its syndrome is
                    // looked up by Id and scored again to read k. Id 0 is skipped, and there is no
                    // break, so syndromes sharing an Id are each counted.
                    if (modRules > 15)
                        for (const TDisease &d : store)
                            if (d.Id == i.Id && d.Id != 0)
                                beyond15 += oracle::GetAddSymScore1(d.SymModIdStr, codes, false, d.MatchModFlagStr).k > 15;
                }
                if (!same(expected, actual)) {
                    QString dump;
                    // QString::arg fills the lowest remaining markers first: Id takes %1, the
                    // eight strings of the next call %2 to %9, and the last three %10 to %12. A
                    // new field needs its marker and its argument in the same position.
                    for (const TDisease &d : store)
                        dump += QStringLiteral("\n  %1 OR=%2 W=%3 S=%4 mod=%5 flag=%6 pre=%7 diff=%8 dec=%9 card=%10 dep=%11|%12")
                                    .arg(d.Id).arg(d.ORValue, d.Weight, d.SymIdStr, d.SymModIdStr, d.MatchModFlagStr,
                                                   d.ModPreIdStr, d.DifferentialDiagnosis, d.DecWeightSymIdStr)
                                    .arg(d.CardinalSymptom, d.Dep1, d.Dep2);
                    QFAIL(qPrintable(QStringLiteral("store %1 visit %2 differs\ncodes=%3 deps=%4 chief=%5 count=%6 pre=%7"
                                                    "\nexpected %8\nactual   %9%10")
                                         .arg(n).arg(v).arg(codes.join(u','), deps, chief).arg(outCount).arg(outPre)
                                         .arg(describe(expected), describe(actual), dump)));
                }
            }
        }
        // the generator must actually produce candidates, or the comparison says little
        QVERIFY2(candidates > compared / 8 && flagged > 100 && modified > 100 && (modRules <= 15 || beyond15 > 100),
                 qPrintable(QStringLiteral("%1 candidates in %2 runs, %3 flagged, %4 modified formulas, %5 best rules "
                                           "beyond the 15th")
                                .arg(candidates).arg(compared).arg(flagged).arg(modified).arg(beyond15)));
    }

    // One compiled store serves many visits in a row: nothing of one run (department lists, chief
    // complaints, thresholds) may leak into the next.
    void oneStoreManyVisits_data()
    {
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<int>("syndromes");
        QTest::newRow("well-formed, 300 syndromes") << false << 300;
        QTest::newRow("malformed, 300 syndromes") << true << 300;
        QTest::newRow("well-formed, one syndrome") << false << 1;
    }
    void oneStoreManyVisits()
    {
        QFETCH(bool, malformed);
        QFETCH(int, syndromes);
        // The bool adds 0 or 1, so the three rows get the seeds 311, 312 and 12.
        enginegen::Gen gen{quint64(11 + syndromes + malformed)};
        enginegen::Config cfg;
        cfg.malformed = malformed;
        cfg.codePool = 40;
        cfg.syndromes = syndromes;
        cfg.maxGroups = 15;
        QVector<TDisease> store;
        // Matters most for the row with one syndrome: if that one had Id 0 or no department, no
        // other could supply candidates and the final count would fail.
        do {  // a store the visits can reach
            store = gen.store(cfg);
        } while (store.first().Id == 0 || store.first().Dep1.isEmpty());
        // Built once, outside the loop. The oracle starts from the raw store at every visit, so
        // anything the index carried over from an earlier visit shows up as a difference.
        const UAnalyzeShare::TSynIndex index(store, int(store.size()));
        const QStringList depLists{gen.depStr(), gen.depStr(), gen.depStr()};
        int candidates = 0;
        for (int v = 0; v < 3000; ++v) {
            const QStringList codes = gen.codes(cfg, gen.between(0, 20));
            // the department list mostly stays, as it does for one patient after another
            const QString deps = depLists.at(gen.chance(80) ? 0 : gen.between(1, 2));
            const QString chief = gen.chief(cfg, codes);
            const int outCount = gen.between(0, 6);
            const int outPre = gen.between(-5, 45);
            QList<TIll> expected, actual;
            oracle::GetIllBySymLst(codes, outCount, outPre, 1, expected, deps, chief, store, int(store.size()));
            index.GetIllBySymLst(codes, outCount, outPre, 1, actual, deps, chief);
            candidates += int(expected.size());
            if (!same(expected, actual))
                QFAIL(qPrintable(QStringLiteral("visit %1 differs\ncodes=%2 deps=%3 chief=%4 count=%5 pre=%6"
                                                "\nexpected %7\nactual   %8")
                                     .arg(v).arg(codes.join(u','), deps, chief).arg(outCount).arg(outPre)
                                     .arg(describe(expected), describe(actual))));
        }
        // Over 3,000 visits the large stores must average more than one candidate a visit; a
        // single syndrome needs only just over 100 in total.
        QVERIFY2(candidates > (syndromes > 1 ? 3000 : 100), qPrintable(QString::number(candidates)));
    }

    // The cached entry point notices a changed or replaced store.
    void cacheFollowsTheStore()
    {
        enginegen::Gen gen(7);
        enginegen::Config cfg;
        cfg.syndromes = 40;
        QVector<TDisease> store = gen.store(cfg);
        // Codes and departments stay fixed for the whole test, so only the store can change the
        // result.
        const QStringList codes = gen.codes(cfg, 12);
        const QString deps = QStringLiteral("1,2,3,4,5,6,7,8");
        QStringList mismatches;
        // Mismatches are collected because QVERIFY leaves its function with a plain return, which
        // a lambda returning a list can't do. The returned list is the oracle's.
        auto both = [&](const QVector<TDisease> &s) {
            QList<TIll> a, b;
            oracle::GetIllBySymLst(codes, 4, 1, 1, a, deps, QString(), s, int(s.size()));
            UAnalyzeShare::GetIllBySymLst(codes, 4, 1, 1, b, deps, QString(), s, int(s.size()));
            if (!same(a, b))
                mismatches << describe(a) + QStringLiteral(" / ") + describe(b);
            return a;
        };
        both(store);
        // A repeat call on an unchanged store. It also guarantees a candidate, which first.first()
        // below relies on.
        QVERIFY(!both(store).isEmpty());
        // change the best candidate in place: its rules must not be served from the old compiled copy
        const QList<TIll> first = both(store);
        // Department 99 is not in deps, so the former best candidate should drop out. Every
        // syndrome with that Id is changed, in case the Id occurs twice.
        for (TDisease &d : store)
            if (d.Id == first.first().Id)
                d.Dep1 = d.Dep2 = QStringLiteral("99");
        const QList<TIll> second = both(store);
        QVERIFY(second.isEmpty() || second.first().Id != first.first().Id);
        store = gen.store(cfg);  // a reload
        both(store);
        // Comes before the last check, because a failing QVERIFY2 returns at once and would skip
        // it.
        UAnalyzeShare::ResetIndexCache();
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u'\n')));
    }
};

// Runs on QCoreApplication, so no display is needed. The .moc include must follow because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestEngineDiff)
#include "tst_enginediff.moc"
