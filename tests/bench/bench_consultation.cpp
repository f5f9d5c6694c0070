// Consultation figures: one keystroke of the findings and diagnosis searches over a 50,000-entry
// dictionary, and one visit save (record, registration) on a clinic file of 100,000 patients.
#include "Bench.h"
#include "BenchClinic.h"

#include "common/TestInstall.h"
#include "consultation/SymSearch.h"
#include "consultation/VisitSave.h"
#include "core/Dictionary.h"
#include "core/Roles.h"

#include <QRandomGenerator>
#include <algorithm>

namespace {

// Takes a copy, so the caller's list keeps its order. With an even count it returns the upper of
// the two middle values: for 100 timings, index 50, the 51st smallest.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Characters are drawn singly, so one that occurs several times here, such as 痛 or 汗, turns up
// more often in the names.
const QString kHan = QStringLiteral("头痛咳嗽发热恶寒无汗心悸胸闷气短乏力口苦口干咽痛鼻塞流涕腹胀腹泻便秘失眠多梦"
                                    "眩晕耳鸣腰酸膝软手足冰冷盗汗自汗纳差呕吐反酸嗳气胁肋胀满月经不调痛经带下量多");
const QString kLetters = QStringLiteral("ABCDEFGHJKLMNOPQRSTWXYZ");

// Both length limits are included: for 2 and 6, bounded(5) gives 0 to 4, so n is 2 to 6. maxLen
// must not be below minLen.
QString pick(QRandomGenerator &rng, const QString &from, int minLen, int maxLen)
{
    QString s;
    const int n = minLen + rng.bounded(maxLen - minLen + 1);
    for (int i = 0; i < n; ++i)
        s += from[rng.bounded(int(from.size()))];
    return s;
}

} // namespace

BENCH("consultation.search")
{
    constexpr int kEntries = 50000;
    // The constant seed gives the same dictionary in each run, which keeps figures comparable;
    // adding or reordering draws changes all the entries after that point.
    QRandomGenerator rng(4242);
    TObjList<TAliease> dict;
    dict.reserve(kEntries);
    // Repeated values act as weights: type 1 is drawn four times in seven, and gender 3 below half
    // the time.
    const QStringList types{"1", "1", "1", "1", "2", "6", "8"};
    const QStringList classes{"0", "0", "0", "5", "6", "7", "8"};
    const QStringList genders{"1", "2", "3", "3"};
    for (int i = 0; i < kEntries; ++i) {
        TAliease a;
        a.id = QString::number(i + 1);
        a.name = pick(rng, kHan, 2, 6);
        a.pinyin = pick(rng, kLetters, 2, 6);
        a.types = entryTypeOf(QStringView(types[rng.bounded(int(types.size()))]));
        a.classId = classes[rng.bounded(int(classes.size()))];
        a.gender = genders[rng.bounded(int(genders.size()))];
        dict.add(a.name, std::move(a));
    }
    QElapsedTimer t;
    // Before: a searcher that builds its index on the first keystroke.
    {
        SymSearch::Searcher own(dict);
        t.start();
        own.findings(QStringLiteral("T"), Chips::Group::SelSym, QStringLiteral("男"));
        bench::report(QStringLiteral("first keystroke, index built on first use over %1 entries (before)").arg(kEntries),
                      t.nsecsElapsed() / 1e6, "ms");
    }
    // The consultation searches the dictionary's names with the index the dictionary's load built (in
    // the start-up worker, off the window thread).
    TDictionary loaded;
    loaded.LstAliases.reserve(dict.count());
    for (int i = 0; i < dict.count(); ++i)
        loaded.LstAliases.add(dict.key(i), dict.shared(i));
    // Restarted after the copying loop, so the figure covers the index builds alone.
    t.restart();
    loaded.buildIndexes();
    bench::report(QStringLiteral("dictionary indexes built with the load (start-up worker)"), t.nsecsElapsed() / 1e6, "ms");
    SymSearch::Searcher s(loaded);
    constexpr double kFirstKeyGoal = 10;
    t.restart();
    // This has to stay the first query on s, or the figure would no longer be that of a session's
    // first keystroke. The searcher is constructed before the clock restarts and is not part of
    // it.
    s.findings(QStringLiteral("T"), Chips::Group::SelSym, QStringLiteral("男"));
    const double firstKey = t.nsecsElapsed() / 1e6;
    bench::report(QStringLiteral("first keystroke of a session (goal <= %1 ms)").arg(kFirstKeyGoal), firstKey, "ms");
    // A missed goal is recorded and the case carries on, so the remaining figures are still
    // printed.
    if (firstKey > kFirstKeyGoal)
        bench::fail(QStringLiteral("first keystroke took %1 ms, goal %2 ms").arg(firstKey).arg(kFirstKeyGoal));

    // Keystrokes as a doctor types them: common and rare keys, pinyin and characters, few and many hits.
    const QStringList keys{"T", "TT", "TTX", "K", "KG", "KGZ", "头", "头痛", "口干", "胀满月", "QQQQ", "XYZW", "痛经带下"};
    for (const auto &[label, tag] : {std::pair{"findings (history box)", Chips::Group::SelSym}, std::pair{"findings (tongue box)", Chips::Group::Tongue}}) {
        QList<double> us;
        int rows = 0;
        for (int round = 0; round < 20; ++round)
            for (const QString &k : keys) {
                t.restart();
                // The count runs over all 20 rounds, so the printed number of rows is 20 times
                // what one pass over the keys lists.
                rows += int(s.findings(k, tag, QStringLiteral("女")).size());
                us << t.nsecsElapsed() / 1e3;
            }
        bench::report(QStringLiteral("%1 keystroke, median of %2 (%3 rows listed)").arg(QString::fromLatin1(label)).arg(us.size()).arg(rows),
                      median(us), "µs");
        // median sorted a copy, so the list still needs sorting here. With 20 rounds of 13 keys it
        // holds 260 timings, and 260 * 95 / 100 picks index 247.
        std::sort(us.begin(), us.end());
        bench::report(QStringLiteral("%1 keystroke, 95th percentile").arg(QString::fromLatin1(label)),
                      us.at(us.size() * 95 / 100), "µs");
    }
    QList<double> us;
    for (int round = 0; round < 20; ++round)
        for (const QString &k : keys) {
            t.restart();
            s.diagnoses(k, Chips::Group::Diagnosis);
            us << t.nsecsElapsed() / 1e3;
        }
    bench::report(QStringLiteral("diagnosis box keystroke, median"), median(us), "µs");

    // The plain walk for comparison.
    SymSearch::Searcher walk(dict);
    // This searcher works on the first dictionary with the index switched off. It makes one pass
    // over the keys, so its median comes from 13 timings rather than 260.
    walk.setIndexed(false);
    QList<double> walkUs;
    for (const QString &k : keys) {
        t.restart();
        walk.findings(k, Chips::Group::SelSym, QStringLiteral("女"));
        walkUs << t.nsecsElapsed() / 1e3;
    }
    bench::report(QStringLiteral("findings keystroke without the index, median"), median(walkUs), "µs");
}

// Saves and then reloads the hundred visits numbered T1 to T100 that the fill created. They have
// no record yet, because the insert below stops at id 199900, so the first save of each is an
// insert.
BENCH("consultation.save")
{
    TestInstall inst;
    QElapsedTimer fill;
    fill.start();
    if (!benchclinic::fill(inst))
        return;
    // A record for every earlier visit.
    inst.exec("tcm", "INSERT INTO pat_med (shopId, outpatNum, patId, syn, medRecord, symIds, prTag, prType, wrDate) "
                     "SELECT shopId, outpatNum, patId, tcmDisease, '【病史】:头痛；口苦', '8,1312,头痛,3,1|0,1354,口苦,3,0', 1, 1, "
                     "wrdate FROM his_reg WHERE id <= 199900");
    // Gives SQLite's query planner statistics on the filled tables, so it has to follow the
    // inserts. Its time is part of the filling figure.
    inst.exec("tcm", "ANALYZE");
    bench::report("filling the clinic file (100,000 patients, 200,000 visits with records)", fill.elapsed() / 1000.0, "s");

    Chips::ChipLists chips;
    auto add = [&chips](Chips::Group g, const QString &id, const QString &name) {
        Chips::Chip c;
        c.id = id;
        c.caption = name;
        c.gender = QStringLiteral("3");
        chips.add(g, c);
    };
    add(Chips::Group::ZhuSu, "1312", "头痛");
    add(Chips::Group::ZhuSu, "1326", "失眠");
    add(Chips::Group::SelSym, "1354", "口苦");
    add(Chips::Group::Tongue, "1469", "舌红");
    add(Chips::Group::Pulse, "1492", "脉弦");
    add(Chips::Group::Diagnosis, "2001", "肝阳上亢证");
    VisitSave::Record r;
    // The texts are built once and reused for all the visits, which keeps their making out of the
    // save timings.
    r.texts = VisitRecord::GetMed(chips, QString(), QStringLiteral("平肝潜阳"));
    r.tre = QStringLiteral("平肝潜阳");

    TDMServer &dm = inst.dm();
    QList<double> first, again;
    for (int i = 1; i <= 100; ++i) {
        VisitContext v;
        v.outpatNum = QStringLiteral("T%1").arg(i);
        // Must match the fill's formula for these registrations: visit T1 belongs to patient 998
        // and T100 to patient 99701. Shop 1 and doctor 7 match the fill as well.
        v.patId = 1 + i * 997 % 100000;
        v.shopId = 1;
        v.drId = 7;
        v.role = Roles::kDoctor;
        QElapsedTimer t;
        t.start();
        const auto o = VisitSave::Save(dm, v, r, {});
        first << t.nsecsElapsed() / 1e6;
        // An outcome other than Saved ends the case before any save or load figure is printed.
        if (o.kind != VisitSave::Outcome::Saved) {
            QTextStream(stdout) << "save failed: " << dm.lastError() << Qt::endl;
            return;
        }
        // Marks the visit as one being changed, so that the second Save measures the rewrite of
        // the record just inserted.
        v.uptFlag = true;
        t.restart();
        VisitSave::Save(dm, v, r, {});
        again << t.nsecsElapsed() / 1e6;
    }
    bench::report(QStringLiteral("first save of a visit (record inserted, registration marked), median of 100"), median(first), "ms");
    bench::report(QStringLiteral("save of a changed visit (record rewritten), median of 100"), median(again), "ms");
    QList<double> reads;
    // Reads back the visits saved above, with the same patient formula, so this loop depends on
    // the save loop having finished.
    for (int i = 1; i <= 100; ++i) {
        QElapsedTimer t;
        t.start();
        VisitSave::ReadRecord(dm, 1 + i * 997 % 100000, QStringLiteral("T%1").arg(i));
        VisitSave::ReadItems(dm, QStringLiteral("T%1").arg(i), false);
        reads << t.nsecsElapsed() / 1e6;
    }
    bench::report(QStringLiteral("load of a saved visit (record and items), median of 100"), median(reads), "ms");
}
