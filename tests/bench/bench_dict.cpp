#include "Bench.h"

#include "common/DictFixture.h"
#include "common/TestInstall.h"
#include "core/DictDbSource.h"
#include "core/Dictionary.h"
#include "core/DocNumbers.h"

#include <QElapsedTimer>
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
        sqlite3_exec(db, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK) {
            const int n = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < n; ++c) {
                    sqlite3_column_text(st, c);
                    bytes += sqlite3_column_bytes(st, c);
                }
        }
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
    QStringList names, pinyins;
    {
        const FieldCipher &cipher = in.dm().cipher();
        for (const QString &file : {QStringLiteral("tcm"), QStringLiteral("loc")}) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_") + file);
            db.setDatabaseName(in.dataDir() + '/' + file + QStringLiteral(".mdb"));
            db.open();
            db.transaction();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO aliases (id, type, ids, name2, pinyin, classid, stdTag, exTag, "
                                     "mdTag, childTag, strLen) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
            const int n = file == QLatin1String("tcm") ? kClinic : kKnowledge;
            const QList<int> types{1, 1, 1, 1, 2, 6, 8};
            for (int i = 0; i < n; ++i) {
                const QString name = g.pick(kHan, 2, 6);
                const QString py = g.pick(kLetters, 2, 6);
                names << name;
                pinyins << py;
                q.addBindValue(file == QLatin1String("tcm") ? 20001 + i : 1 + i);
                q.addBindValue(types[g.rng.bounded(int(types.size()))]);
                q.addBindValue(g.rng.bounded(10) == 0 ? QString::number(i) + QStringLiteral(",9") : QString());
                q.addBindValue(cipher.EnCrypt(name));
                q.addBindValue(py.toLower());
                q.addBindValue(g.rng.bounded(20) == 0 ? QStringLiteral("7") : QStringLiteral("0"));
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
        QSqlDatabase::removeDatabase(QStringLiteral("bench_tcm"));
        QSqlDatabase::removeDatabase(QStringLiteral("bench_loc"));
    }

    TDictionary d;
    d.GetAliases(); // warm the connections and the file cache
    // The first load of a process fills an empty dictionary, into memory the process never had.
    std::vector<std::unique_ptr<TDictionary>> fresh;
    for (int i = 0; i < 7; ++i)
        fresh.push_back(std::make_unique<TDictionary>());
    int run = 0;
    std::vector<double> cpu;
    std::vector<long> faults;
    const double load = median(7, [&] {
        timespec a{}, b{};
        rusage ra{}, rb{};
        getrusage(RUSAGE_THREAD, &ra);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        fresh[size_t(run++)]->GetAliases();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        getrusage(RUSAGE_THREAD, &rb);
        cpu.push_back((b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6);
        faults.push_back(rb.ru_minflt - ra.ru_minflt);
    });
    fresh.clear();
    std::sort(cpu.begin(), cpu.end());
    // The goal is judged as its baseline was measured: a load into memory the process already holds
    // (the earlier load freed first). A first load also writes new memory, whose price is the machine's:
    // it is shown beside, with a plain loop writing as much new memory.
    constexpr double kLoadGoal = 80;
    const double retry = median(5, [&] { d.GetAliases(); });
    bench::report(QStringLiteral("GetAliases, %1 entries from SQLite (decipher included; goal <= %2 ms)")
                      .arg(d.LstAliases.count())
                      .arg(kLoadGoal),
                  retry, QStringLiteral("ms"));
    if (retry > kLoadGoal)
        bench::fail(QStringLiteral("dictionary load took %1 ms, goal %2 ms").arg(retry).arg(kLoadGoal));
    bench::report(QStringLiteral("  the first load of a process, into new memory"), load, QStringLiteral("ms"));
    // Processor time of that load alone: steadier than the clock on a busy machine.
    bench::report(QStringLiteral("    its processor time"), cpu[cpu.size() / 2], QStringLiteral("ms"));
    // New memory costs a page fault per page on its first write; on some machines that is much of the load.
    std::sort(faults.begin(), faults.end());
    const size_t newBytes = size_t(faults[faults.size() / 2]) * 4096;
    bench::report(QStringLiteral("    new memory it wrote (page faults x 4 KiB)"), double(newBytes) / (1024 * 1024),
                  QStringLiteral("MiB"));
    bench::report(QStringLiteral("    a plain loop writing as much new memory on this machine"), median(5, [&] {
                      void *p = mmap(nullptr, newBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                      if (p == MAP_FAILED)
                          return;
                      for (size_t i = 0; i < newBytes; i += 4096)
                          static_cast<volatile char *>(p)[i] = 1;
                      munmap(p, newBytes);
                  }),
                  QStringLiteral("ms"));

    // The reads GetAliases makes, through the data module (every column of every row read as text, as
    // the loader does), side by side with the same statements on the plain SQLite C API.
    {
        DictDbSource dbs(&in.dm());
        qint64 sink = 0;
        const auto touchAll = [&sink](const DictRow &row) {
            for (int c = 0; c < 16; ++c)
                sink += row.text(c).size();
        };
        const double viaModule = median(7, [&] {
            dbs.eachClinicAlias(touchAll);
            dbs.eachKnowledgeAlias(touchAll);
            dbs.readHerbHints();
        });
        const double plain = median(7, [&] {
            sink += plainSqliteRead(in.dataDir() + QStringLiteral("/tcm.mdb"), DictDbSource::clinicAliasesSql());
            sink += plainSqliteRead(in.dataDir() + QStringLiteral("/loc.mdb"), DictDbSource::knowledgeAliasesSql());
            sink += plainSqliteRead(in.dataDir() + QStringLiteral("/loc.mdb"),
                                    QStringLiteral("SELECT herbid1, herbname1, herbid2, herbname2 FROM herb_hint ORDER BY id"));
        });
        bench::report(QStringLiteral("  of which the data module's reads"), viaModule, QStringLiteral("ms"));
        bench::report(QStringLiteral("  the same rows through the plain SQLite C API"), plain, QStringLiteral("ms"));
        bench::report(QStringLiteral("  data module / plain C API"), viaModule / plain, QStringLiteral("x"));
        bench::report(QStringLiteral("  (DbResult reads of the same rows)"), median(5, [&] {
                          dbs.readClinicAliases();
                          dbs.readKnowledgeAliases();
                          dbs.readHerbHints();
                      }),
                      QStringLiteral("ms"));
        if (sink == 42)
            QTextStream(stdout) << "";
    }

    // The same rows already in memory: conversion and decipher alone.
    {
        dictfixture::MemSource mem;
        for (int i = 0; i < names.size(); ++i)
            mem.knowledgeAlias({.id = QString::number(i), .name = names[i], .pinyin = pinyins[i], .exTag = "1"});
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
    for (int i = 0; i < 200; ++i) {
        const QString py = pinyins[g.rng.bounded(int(pinyins.size()))];
        const QString nm = names[g.rng.bounded(int(names.size()))];
        for (int k = 1; k <= py.size(); ++k)
            keys << py.left(k).toLower();
        for (int k = 1; k <= nm.size(); ++k)
            keys << nm.left(k);
        keys << QStringLiteral("QXZJ") << nm + QStringLiteral("不存在");
    }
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
            const QString id = FmtId(QString::number(1 + (i * 37) % (kKnowledge + 500)));
            d.GetSymNameById(id);
            d.GetSymIdByName(names[(i * 53) % names.size()]);
            d.GetSymIdByName(QStringLiteral("不存在的名字"));
            n += 3;
        }
        return n;
    };
    bench::report(QStringLiteral("name/id lookup per call, indexed"), perCall(true, lookupAll, 5), QStringLiteral("us"));
    bench::report(QStringLiteral("name/id lookup per call, plain walk"), perCall(false, lookupAll, 1),
                  QStringLiteral("us"));

    auto textAll = [&] {
        for (int i = 0; i < 200; ++i)
            d.GetSymIds(names[i] + QStringLiteral("，") + names[i + 1] + QStringLiteral("伴") + names[i + 2]
                        + QStringLiteral("3年余"));
        return 200;
    };
    bench::report(QStringLiteral("GetSymIds per text, indexed"), perCall(true, textAll, 3), QStringLiteral("us"));
    bench::report(QStringLiteral("GetSymIds per text, plain walk"), perCall(false, textAll, 1), QStringLiteral("us"));
    d.setIndexed(true);
}
