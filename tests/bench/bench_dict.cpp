/*
 * Measures how the dictionary is loaded and searched, on 50,000 generated entries written into a
 * test installation. Seven rounds set the data module's reads, the start-up path and a full load
 * beside the bare SQLite C API on the same files, and medians and same-round ratios are held
 * against goals. Another dictionary is then loaded once more for the figures on index builds,
 * searches and lookups, each taken with and without the indexes. The plain names and pinyin kept
 * from the filling step supply the later keys, so that step comes first.
 */
#include "Bench.h"

#include "common/DictFixture.h"
#include "common/TestInstall.h"
#include "core/DictDbSource.h"
#include "core/Dictionary.h"
#include "core/DocNumbers.h"
#include "core/UDMServer.h"

#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <QFile>

namespace {

const QString kHan = QStringLiteral("头痛咳嗽发热恶寒无汗心悸胸闷气短乏力口苦口干咽痛鼻塞流涕腹胀腹泻便秘失眠多梦"
                                    "眩晕耳鸣腰酸膝软手足冰冷盗汗自汗纳差呕吐反酸嗳气胁肋胀满月经不调痛经带下量多");
const QString kLetters = QStringLiteral("ABCDEFGHJKLMNOPQRSTWXYZ");

// One generator serves both the strings and the flags of the filling step and the later choice of
// keys. An extra draw anywhere therefore shifts everything drawn after it.
struct Gen {
    QRandomGenerator rng{4242};
    QString pick(const QString &from, int minLen, int maxLen)
    {
        QString s;
        const int n = minLen + rng.bounded(maxLen - minLen + 1);
        for (int i = 0; i < n; ++i)
            s += from[rng.bounded(int(from.size()))];
        return s;
    }
};

double msSince(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// Median of a few runs of f, in milliseconds.
template <class F>
double median(int runs, F f)
{
    // runs must be at least 1, since the middle element is read without an empty check. With runs
    // = 1 the function is a plain stopwatch for f, which is how the rounds below use it.
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        v.push_back(msSince(t));
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Steps a statement on its own connection (opened and closed inside, as a first read is) and reads
// every column as UTF-8 text: the floor any reader of these rows stands on.
qint64 plainSqliteRead(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    qint64 bytes = 0;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // A negative cache_size counts KiB, so this allows a page cache of 16 MiB.
        sqlite3_exec(db, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK) {
            const int n = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < n; ++c) {
                    // The text is fetched before its size because sqlite3_column_bytes then counts
                    // the bytes of the UTF-8 form just produced.
                    sqlite3_column_text(st, c);
                    bytes += sqlite3_column_bytes(st, c);
                }
        }
        // Finalizing a null statement does nothing, so this also holds when the prepare failed;
        // the function then returns 0 bytes.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return bytes;
}

} // namespace

BENCH("dictionary")
{
    constexpr int kClinic = 2000, kKnowledge = 48000;
    TestInstall in;
    if (!in.ok()) {
        QTextStream(stdout) << "no installation: " << in.error() << Qt::endl;
        return;
    }
    Gen g;
    // Kept in insertion order: indexes 0 to 1999 are the clinic entries and the rest the knowledge
    // entries, so names[2000] is the knowledge row with id 1.
    QStringList names, pinyins;
    {
        const FieldCipher &cipher = in.dm().cipher();
        for (const QString &file : {QStringLiteral("tcm"), QStringLiteral("loc")}) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_") + file);
            db.setDatabaseName(in.dataDir() + '/' + file + QStringLiteral(".mdb"));
            db.open();
            // One transaction per file, so that the inserts are not committed one by one.
            db.transaction();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO aliases (id, type, ids, name2, pinyin, classid, stdTag, exTag, "
                                     "mdTag, childTag, strLen) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
            const int n = file == QLatin1String("tcm") ? kClinic : kKnowledge;
            // Repetition sets the weights: four of the seven places hold type 1.
            const QList<int> types{1, 1, 1, 1, 2, 6, 8};
            for (int i = 0; i < n; ++i) {
                const QString name = g.pick(kHan, 2, 6);
                const QString py = g.pick(kLetters, 2, 6);
                names << name;
                pinyins << py;
                // The bindings follow the column list by position. Clinic ids run from 20001 to
                // 22000 and knowledge ids from 1 to 48000, so the clinic range also occurs in the
                // other file.
                q.addBindValue(file == QLatin1String("tcm") ? 20001 + i : 1 + i);
                q.addBindValue(types[g.rng.bounded(int(types.size()))]);
                // About one row in ten gets an id list such as "25,9"; the others get an empty
                // one.
                q.addBindValue(g.rng.bounded(10) == 0 ? QString::number(i) + QStringLiteral(",9") : QString());
                q.addBindValue(cipher.EnCrypt(name));
                q.addBindValue(py.toLower());
                q.addBindValue(g.rng.bounded(20) == 0 ? QStringLiteral("7") : QStringLiteral("0"));
                // bounded(4) is zero one time in four, so about three quarters of the rows get "1"
                // here, and two thirds in the next column.
                q.addBindValue(g.rng.bounded(4) ? QStringLiteral("1") : QStringLiteral("0"));
                q.addBindValue(g.rng.bounded(3) ? QStringLiteral("1") : QStringLiteral("0"));
                q.addBindValue(g.rng.bounded(30) == 0 ? 1 : 0);
                q.addBindValue(QStringLiteral("0"));
                q.addBindValue(int(name.size()));
                q.exec();
            }
            db.commit();
            db.close();
        }
        // Removed after the loop, when the QSqlDatabase and QSqlQuery objects of both passes are
        // gone, as Qt requires.
        QSqlDatabase::removeDatabase(QStringLiteral("bench_tcm"));
        QSqlDatabase::removeDatabase(QStringLiteral("bench_loc"));
    }

    // What the user waits for is a process's first load: new connections, new memory. Each round opens
    // a fresh data module (as a process does) and puts beside it the plain SQLite C API running the
    // same statements the data module runs, on a fresh connection, interleaved so both meet the same
    // machine. The file is read once before either, so neither starts on a cold cache.
    const QString tcmFile = in.dataDir() + QStringLiteral("/tcm.mdb");
    const QString locFile = in.dataDir() + QStringLiteral("/loc.mdb");
    // The other statements are taken from DictDbSource, while this one is written out here. The
    // ratios are fair as long as it stays the same as what readHerbHints runs.
    const QString hintsSql = QStringLiteral("SELECT herbid1, herbname1, herbid2, herbname2 FROM herb_hint ORDER BY id");
    // Collects the sizes of everything read, so that the reads have a result the compiler cannot
    // ignore.
    qint64 sink = 0;
    const auto plainReads = [&] {
        sink += plainSqliteRead(tcmFile, DictDbSource::clinicAliasesSql());
        sink += plainSqliteRead(locFile, DictDbSource::knowledgeOrderSql());
        sink += plainSqliteRead(locFile, DictDbSource::knowledgeRowsSql());
        sink += plainSqliteRead(locFile, hintsSql);
    };
    plainReads();
    // Adds to the shared sink without a lock, so it must not run on several threads at once. The
    // start-up path uses it for the clinic rows, where one worker runs it while the caller waits.
    const auto touchAll = [&sink](const DictRow &row) {
        for (int c = 0; c < 16; ++c)
            sink += row.text(c).size();
    };
    constexpr double kLoadGoal = 100, kReadRatioGoal = 1.3;
    std::vector<double> plainMs, readMs, loadMs, cpu, ratios, startupReadMs, startupRatios, wholeMs;
    std::vector<long> faults;
    int entries = 0;
    const int threads = TDictionary::loadThreads();
    // The start-up's path: a worker opens a data module of its own, and the knowledge rows go to as
    // many threads (and a large read to two connections) as its load gives them.
    const auto startupReads = [&] {
        // The result() at the end blocks until the worker is done, which is what makes capturing
        // locals by reference valid. The data module is opened before the inner stopwatch starts,
        // so the figure covers the reads alone.
        return QtConcurrent::run([&] {
                   TDMServer fresh(in.dir());
                   DictDbSource dbs(&fresh);
                   // Each loading thread adds to its own element, chosen by the worker number, so
                   // no lock is needed. This relies on worker staying below threads.
                   std::vector<qint64> sinks(size_t(threads), 0);
                   return median(1, [&] {
                       dbs.eachClinicAlias(touchAll);
                       dbs.eachKnowledgeAliasPlaced(threads, [&](const DictRow &row, int, int worker) {
                           for (int c = 0; c < 16; ++c)
                               sinks[size_t(worker)] += row.text(c).size();
                       });
                       dbs.readHerbHints();
                   });
               })
            .result();
    };
    // The whole wait of the start-up's dictionary step, as the window thread has it: the worker's data
    // module opened, the load, and the index builds that come with it before the dictionary is used.
    std::vector<double> openMs, indexMs;
    // The outer clock covers handing the work to the pool, opening, loading, building the indexes
    // and destroying the worker's objects. The two part clocks therefore add up to less than the
    // whole. The worker can push into openMs and indexMs because the caller is waiting and touches
    // neither.
    const auto wholeWait = [&] {
        QElapsedTimer t;
        t.start();
        QtConcurrent::run([&] {
            QElapsedTimer part;
            part.start();
            TDMServer fresh(in.dir());
            openMs.push_back(msSince(part));
            DictDbSource dbs(&fresh);
            TDictionary d;
            d.setSource(&dbs);
            d.GetAliases();
            // Restarted after GetAliases, so that indexMs holds the index builds without the load.
            part.restart();
            d.buildIndexes();
            indexMs.push_back(msSince(part));
            d.setSource(nullptr);
        }).waitForFinished();
        return msSince(t);
    };
    // The plain reads open each round and the others are divided by that round's time, so a spell
    // in which the machine is slow weighs on both sides of a ratio.
    for (int round = 0; round < 7; ++round) {
        plainMs.push_back(median(1, plainReads));
        {
            TDMServer fresh(in.dir());
            DictDbSource dbs(&fresh);
            readMs.push_back(median(1, [&] {
                dbs.eachClinicAlias(touchAll);
                // One thread is asked for here, so touchAll may add to the shared sink; this is
                // the single-threaded counterpart of the start-up reads.
                dbs.eachKnowledgeAliasPlaced(1, [&](const DictRow &row, int, int) { touchAll(row); });
                dbs.readHerbHints();
            }));
        }
        ratios.push_back(readMs.back() / plainMs.back());
        startupReadMs.push_back(startupReads());
        startupRatios.push_back(startupReadMs.back() / plainMs.back());
        wholeMs.push_back(wholeWait());
        {
            TDMServer fresh(in.dir());
            DictDbSource dbs(&fresh);
            auto d = std::make_unique<TDictionary>();
            d->setSource(&dbs);
            timespec a0{}, b0{};
            rusage ra{}, rb{};
            getrusage(RUSAGE_SELF, &ra);
            // This clock adds up the processor time of all threads of the process, so a load
            // spread over several threads can show more processor time than elapsed time.
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a0);
            loadMs.push_back(median(1, [&] { d->GetAliases(); }));
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b0);
            getrusage(RUSAGE_SELF, &rb);
            // The nanosecond difference may be negative, and the sum still comes out right: 1 s
            // and -400,000,000 ns give 1000 - 400 = 600 ms.
            cpu.push_back((b0.tv_sec - a0.tv_sec) * 1e3 + (b0.tv_nsec - a0.tv_nsec) / 1e6);
            // Counts page faults served without disk input, for the whole process, during the
            // load.
            faults.push_back(rb.ru_minflt - ra.ru_minflt);
            entries = d->LstAliases.count();
        }
    }
    // Sorts a copy, so the vectors stay in round order and front() below still gives the first
    // round's value.
    const auto mid = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double load = mid(loadMs), ratio = mid(ratios);
    bench::report(QStringLiteral("first load of a process: GetAliases on a fresh data module, %1 entries (decipher "
                                 "included; goal <= %2 ms), median of 7")
                      .arg(entries)
                      .arg(kLoadGoal),
                  load, QStringLiteral("ms"));
    bench::report(QStringLiteral("  the very first of this process"), loadMs.front(), QStringLiteral("ms"));
    bench::report(QStringLiteral("  its processor time, all threads"), mid(cpu), QStringLiteral("ms"));
    std::sort(faults.begin(), faults.end());
    // For example, 25,600 faults of 4096 bytes come to 100 MiB.
    bench::report(QStringLiteral("  new memory it wrote (page faults x 4 KiB)"),
                  double(faults[faults.size() / 2]) * 4096 / (1024 * 1024), QStringLiteral("MiB"));
    bench::report(QStringLiteral("the data module's reads on a fresh data module, median"), mid(readMs), QStringLiteral("ms"));
    bench::report(QStringLiteral("baseline: the same statements through the plain SQLite C API, fresh connections, median"),
                  mid(plainMs), QStringLiteral("ms"));
    bench::report(QStringLiteral("  data module / plain C API, the same round, median (goal <= %1)").arg(kReadRatioGoal),
                  ratio, QStringLiteral("x"));
    // Divides one median by another, unlike the same-round ratios above, where each round is
    // divided first and the median taken afterwards.
    bench::report(QStringLiteral("  whole first load / plain C API reads"), load / mid(plainMs), QStringLiteral("x"));
    bench::report(QStringLiteral("the data module's reads on the start-up's path (a worker's data module, %1 threads, "
                                 "a large read on two connections), median")
                      .arg(threads),
                  mid(startupReadMs), QStringLiteral("ms"));
    bench::report(QStringLiteral("  start-up's reads / plain C API, the same round, median"), mid(startupRatios),
                  QStringLiteral("x"));
    bench::report(QStringLiteral("the whole wait of the start-up's dictionary step (a worker's data module opened, "
                                 "load, index builds), median of 7"),
                  mid(wholeMs), QStringLiteral("ms"));
    bench::report(QStringLiteral("  the very first of this process"), wholeMs.front(), QStringLiteral("ms"));
    bench::report(QStringLiteral("  of it the data module's opening, median"), mid(openMs), QStringLiteral("ms"));
    bench::report(QStringLiteral("  of it the index builds, median"), mid(indexMs), QStringLiteral("ms"));
    bench::report(QStringLiteral("  beside it, baseline: the plain C API reads of the same round, median"), mid(plainMs),
                  QStringLiteral("ms"));
    bench::report(QStringLiteral("  whole wait / plain C API reads"), mid(wholeMs) / mid(plainMs), QStringLiteral("x"));
    // The goals are checked after the figures are printed, and a missed one does not stop the
    // case.
    if (load > kLoadGoal)
        bench::fail(QStringLiteral("dictionary first load took %1 ms, goal %2 ms").arg(load).arg(kLoadGoal));
    if (mid(startupRatios) > kReadRatioGoal)
        bench::fail(QStringLiteral("on the start-up's path the data module read the dictionary's rows in %1x the C "
                                   "API's time, goal %2x")
                        .arg(mid(startupRatios))
                        .arg(kReadRatioGoal));
    if (ratio > kReadRatioGoal)
        bench::fail(QStringLiteral("the data module read the dictionary's rows in %1x the C API's time, goal %2x")
                        .arg(ratio)
                        .arg(kReadRatioGoal));

    // The dictionary loaded here also serves the index, search and lookup figures further down, so
    // the load is needed for more than its own figure.
    TDictionary d;
    bench::report(QStringLiteral("a reload into memory the process holds"), median(5, [&] { d.GetAliases(); }),
                  QStringLiteral("ms"));
    // Gives sink a reader, so the compiler cannot drop the sums; nothing visible is printed either
    // way.
    if (sink == 42)
        QTextStream(stdout) << "";

    // The same rows already in memory: conversion and decipher alone.
    {
        dictfixture::MemSource mem;
        for (int i = 0; i < names.size(); ++i)
            mem.knowledgeAlias({.id = QString::number(i), .name = names[i], .pinyin = pinyins[i], .exTag = "1"});
        // Declared after mem, so the source outlives the dictionary that points to it.
        TDictionary m;
        m.setSource(&mem);
        const double memLoad = median(5, [&] { m.GetAliases(); });
        bench::report(QStringLiteral("GetAliases, %1 entries from rows in memory").arg(m.LstAliases.count()), memLoad,
                      QStringLiteral("ms"));
    }

    // First use builds an index; later appends only extend it.
    {
        QElapsedTimer t;
        t.start();
        // The search result is not used. The call is there to trigger the index build, so no
        // search on d may come before it, or the build would fall outside the clock.
        d.QuickSearch(QStringLiteral("A"), QString());
        bench::report(QStringLiteral("quick-search index build"), msSince(t), QStringLiteral("ms"));
        t.restart();
        d.GetSymNameById(QStringLiteral("1"));
        d.GetSymIdByName(names[0]);
        bench::report(QStringLiteral("id + name index build"), msSince(t), QStringLiteral("ms"));
        t.restart();
        d.GetSymIds(names[0]);
        bench::report(QStringLiteral("free-text index build"), msSince(t), QStringLiteral("ms"));
    }

    // Keystrokes: growing prefixes of pinyin and names, and texts that match nothing.
    QStringList keys;
    // Pinyin "ABC" adds the keys a, ab and abc, and a name adds its prefixes likewise. With
    // lengths of 2 to 6 and two misses, each pass adds 6 to 14 keys. The characters 存 and 在 do not
    // occur in kHan, so no generated name contains the lengthened text.
    for (int i = 0; i < 200; ++i) {
        const QString py = pinyins[g.rng.bounded(int(pinyins.size()))];
        const QString nm = names[g.rng.bounded(int(names.size()))];
        for (int k = 1; k <= py.size(); ++k)
            keys << py.left(k).toLower();
        for (int k = 1; k <= nm.size(); ++k)
            keys << nm.left(k);
        keys << QStringLiteral("QXZJ") << nm + QStringLiteral("不存在");
    }
    // fn returns how many calls it made, and the time is divided by their total, so figures taken
    // with different reps compare directly. The total must not be zero. The index setting is left
    // as passed in.
    auto perCall = [&](bool indexed, auto fn, int reps) {
        d.setIndexed(indexed);
        QElapsedTimer t;
        t.start();
        int calls = 0;
        for (int r = 0; r < reps; ++r)
            calls += fn();
        return t.nsecsElapsed() / 1e3 / calls;
    };
    auto searchAll = [&] {
        for (const QString &k : keys)
            d.QuickSearch(k, QStringLiteral("http://k"));
        return int(keys.size());
    };
    bench::report(QStringLiteral("quick search per keystroke, indexed (%1 keys)").arg(keys.size()),
                  perCall(true, searchAll, 3), QStringLiteral("us"));
    bench::report(QStringLiteral("quick search per keystroke, plain walk"), perCall(false, searchAll, 1),
                  QStringLiteral("us"));

    auto lookupAll = [&] {
        int n = 0;
        for (int i = 0; i < 2000; ++i) {
            // The step of 37 scatters the ids over 1 to 48500. The last 500 have no generated row:
            // i = 1300 gives 48101, a lookup that finds none of them. Making and formatting the id
            // is timed too, in both modes.
            const QString id = FmtId(QString::number(1 + (i * 37) % (kKnowledge + 500)));
            d.GetSymNameById(id);
            d.GetSymIdByName(names[(i * 53) % names.size()]);
            d.GetSymIdByName(QStringLiteral("不存在的名字"));
            // Three lookups per pass, so the figure is the mean over id hits, name hits and
            // misses.
            n += 3;
        }
        return n;
    };
    bench::report(QStringLiteral("name/id lookup per call, indexed"), perCall(true, lookupAll, 5), QStringLiteral("us"));
    bench::report(QStringLiteral("name/id lookup per call, plain walk"), perCall(false, lookupAll, 1),
                  QStringLiteral("us"));

    auto textAll = [&] {
        // Each text strings three neighbouring names together with a comma, a joining word and a
        // trailing duration, so GetSymIds has to find names inside running text. The last pass
        // reads names[201].
        for (int i = 0; i < 200; ++i)
            d.GetSymIds(names[i] + QStringLiteral("，") + names[i + 1] + QStringLiteral("伴") + names[i + 2]
                        + QStringLiteral("3年余"));
        return 200;
    };
    bench::report(QStringLiteral("GetSymIds per text, indexed"), perCall(true, textAll, 3), QStringLiteral("us"));
    bench::report(QStringLiteral("GetSymIds per text, plain walk"), perCall(false, textAll, 1), QStringLiteral("us"));
    // The plain walk just timed left the indexes switched off.
    d.setIndexed(true);
}
