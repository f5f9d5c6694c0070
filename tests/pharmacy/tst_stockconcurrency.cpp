// Several workstations on one clinic file at once: this program starts itself again as worker
// processes that dispense the same prescriptions, book in the same plans, book in found items and
// write off goods, all at the same time. Afterwards every prescription is dispensed once, every plan
// received once, and every stock equals its start plus its movements.
#include "PharmacyData.h"
#include "common/TestInstall.h"
#include "core/Clock.h"
#include "core/Interaction.h"
#include "core/UDMServer.h"
#include "pharmacy/StockInOdLogic.h"
#include "pharmacy/StockLogic.h"
#include "pharmacy/WastageLogic.h"
#include "pharmacy/pharmacyLogic.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>

using namespace pharmacydata;

namespace {
const int kWorkers = 4;
const int kHerbs = 6;
const int kPrescriptions = 40;
// Ids from the range 1 to kHerbs, because the plan rows must point at herbs that the test has
// added.
const QList<int> kPlanItems{1, 2, 3};

// Pads the index to three digits, so 7 gives "P007_1". The test inserts under this number and the
// workers dispense by it, so both sides must build it here.
QString prNo(int i)
{
    return QStringLiteral("P%1_1").arg(i, 3, 10, QLatin1Char('0'));
}

// One workstation: its own data module on the folder; prints what succeeded.
int runWorker(const QString &dir, int index)
{
    // Declared before the data module and therefore destroyed after it, so the installed
    // interaction outlives everything the module may still report.
    RecordingInteraction quiet;
    Interaction::install(&quiet);
    TDMServer dm(dir);
    TDMServer::setCurrent(&dm);
    // The seed depends on the worker's index alone: each desk has its own sequence, and that
    // sequence is the same in every run.
    QRandomGenerator rnd(quint32(1000 + index));
    int dispensed = 0, already = 0, planBooked = 0, planRefused = 0, stockIns = 0, wastages = 0, failed = 0;

    // Every worker goes through all 40 prescriptions, each in its own shuffled order, so the desks
    // meet on the same prescription at unpredictable moments.
    QList<int> order;
    for (int i = 0; i < kPrescriptions; ++i)
        order << i;
    std::shuffle(order.begin(), order.end(), rnd);

    // Tries to receive every plan still listed as open. Between reading a plan's rows and booking
    // them another desk may have received it; that answer is recognised by its message and counted
    // as refused, not as failed. A list or a plan that cannot be read is passed over without being
    // counted.
    const auto bookPlans = [&] {
        const auto open = StockInOdLogic::openPlans(dm, kShop);
        if (!open)
            return;
        for (const auto &plan : *open) {
            auto rows = StockInOdLogic::planEntries(dm, kShop, plan.purchaseNo);
            if (!rows || rows->isEmpty())
                continue;
            for (auto &e : *rows) {
                // Books the whole planned amount, so that the test can later compare the sum
                // received with the sum planned.
                e.qty = QString::number(qRound(e.planned.toDouble()));
                e.price = QStringLiteral("1");
            }
            const auto out = StockInOdLogic::bookIn(dm, {kShop, QStringLiteral("工作站"), QStringLiteral("孙佳"), *rows});
            if (out.saved)
                ++planBooked;
            else if (out.message == StockInOdLogic::kMsgPlanChanged)
                ++planRefused;
            else
                ++failed;
        }
    };

    for (int n = 0; n < order.size(); ++n) {
        const QString pr = prNo(order.at(n));
        // Losing the race for a prescription is an expected result with its own counter; any other
        // outcome is a failure, and the test accepts none.
        switch (PharmacyLogic::dispense(dm, kShop, pr, pr.chopped(1))) {
        case PharmacyLogic::Dispense::Done: ++dispensed; break;
        case PharmacyLogic::Dispense::AlreadyDispensed: ++already; break;
        default: ++failed; break;
        }
        // All desks turn to the plans after their sixth prescription, which brings them there at
        // about the same time while dispensing goes on.
        if (n == 5)
            bookPlans();
        // True for n = 3, 11, 19, 27 and 35, so each worker writes off five times, 1 to 3 g of one
        // herb.
        if (n % 8 == 3) {
            const qlonglong id = 1 + rnd.bounded(kHerbs);
            WastageLogic::Entry e{QStringLiteral("药%1").arg(id), QString::number(1 + rnd.bounded(3)), QStringLiteral("g"),
                                  QStringLiteral("0.5"), {}, {}, QStringLiteral("B%1").arg(index), {}, {},
                                  QString::number(id)};
            if (WastageLogic::save(dm, {kShop, QStringLiteral("工作站"), QStringLiteral("孙佳"), {e}}).saved)
                ++wastages;
            else
                ++failed;
        }
        // Two documents per worker, which the test relies on when it expects 2 * kWorkers. If the
        // search finds nothing, the continue skips only this booking, as it is the last step of
        // the loop body.
        if (n == 12 || n == 30) {
            const auto found = StockLogic::search(dm, kShop, QStringLiteral("药"));
            if (!found || found->isEmpty()) {
                ++failed;
                continue;
            }
            QList<StockInOdLogic::Entry> rows;
            for (int k = 0; k < 2; ++k) {
                // Both draws may pick the same item; the document then has two lines for it, and
                // both must reach the stock.
                const StockLogic::Found &f = found->at(rnd.bounded(int(found->size())));
                StockInOdLogic::Entry e;
                e.name = f.name;
                e.itemId = f.id;
                e.unit = f.bigUnit;
                e.classId = f.classId;
                e.qty = QString::number(5 + rnd.bounded(20));
                e.price = QStringLiteral("0.2");
                rows << e;
            }
            const auto out = StockInOdLogic::bookIn(dm, {kShop, QStringLiteral("工作站"), QStringLiteral("孙佳"), rows});
            if (out.saved)
                ++stockIns;
            else
                ++failed;
        }
    }
    // The test reads these seven numbers by position, split at single spaces, so their order is
    // fixed and nothing else may go to standard output.
    QTextStream(stdout) << dispensed << ' ' << already << ' ' << planBooked << ' ' << planRefused << ' ' << stockIns << ' '
                        << wastages << ' ' << failed << Qt::endl;
    // Both global pointers refer to locals of this function and are cleared before those are
    // destroyed.
    TDMServer::setCurrent(nullptr);
    Interaction::install(nullptr);
    return 0;
}
// One desk booking stock-in documents as fast as it can, on a clock running ten times real time
// from a moment shared by all desks (so contention is for the same seconds); prints saved and failed.
const int kNumberDesks = 6;
// Not a multiple of the number of desks, so the shares differ by one.
const int kDocuments = 100;
const int kClockRate = 10;

int runNumbersWorker(const QString &dir, int index, qint64 startEpoch)
{
    RecordingInteraction quiet;
    Interaction::install(&quiet);
    // Adds the time since the common start, multiplied by the rate, so that desks starting late
    // still agree on the time. One that gets here 300 ms after the start begins at kNow plus 3 s,
    // where the clock of a desk running from the first moment also stands.
    Clock::setRunning(kNow.addMSecs((QDateTime::currentMSecsSinceEpoch() - startEpoch) * kClockRate), kClockRate);
    TDMServer dm(dir);
    TDMServer::setCurrent(&dm);
    int saved = 0, failed = 0;
    // 100 / 6 is 16 with 4 left over: desks 0 to 3 book 17 documents and desks 4 and 5 book 16,
    // together 68 + 32 = 100.
    const int share = kDocuments / kNumberDesks + (index < kDocuments % kNumberDesks ? 1 : 0);
    for (int n = 0; n < share; ++n) {
        StockInOdLogic::Entry e;
        // Each desk starts at another herb and moves on by one per document; desk 2 at n = 5 takes
        // 1 + 7 % 6 = 2. Each document has one line with quantity 1, so it raises the total stock
        // by exactly 1.
        e.itemId = QString::number(1 + (index + n) % kHerbs);
        e.name = QStringLiteral("药%1").arg(e.itemId);
        e.unit = QStringLiteral("g");
        e.classId = QStringLiteral("1");
        e.qty = QStringLiteral("1");
        e.price = QStringLiteral("0.5");
        if (StockInOdLogic::bookIn(dm, {kShop, QStringLiteral("工作站"), QStringLiteral("孙佳"), {e}}).saved)
            ++saved;
        else
            ++failed;
    }
    QTextStream(stdout) << saved << ' ' << failed << Qt::endl;
    TDMServer::setCurrent(nullptr);
    Interaction::install(nullptr);
    return 0;
}
} // namespace

// Qt Test runs each private slot as a test. Each one sets up its own TestInstall, so neither
// depends on data left by the other.
class TestStockConcurrency : public QObject {
    Q_OBJECT
private slots:
    void stocksEqualTheirMovements();
    void documentNumbersUnderContention();
};

// Fills the clinic file, lets the workers loose on it, then checks their added-up counters against
// the tables. The workers judge nothing themselves; they only report.
void TestStockConcurrency::stocksEqualTheirMovements()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QMap<qlonglong, double> start;
    for (int h = 1; h <= kHerbs; ++h) {
        start[h] = 500 + 10 * h;
        QVERIFY(addHerb(inst, h, QStringLiteral("药%1").arg(h), start[h]));
    }
    const int pat = addPat(inst, QStringLiteral("张伟"));
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < kPrescriptions; ++i) {
        QList<Item> items;
        for (int k = 0; k < 3; ++k) {
            // The offsets 0, 2 and 4 give three different herbs per prescription: i = 0 takes 1,
            // 3, 5 and i = 5 takes 6, 2, 4. With only six herbs, many prescriptions draw on the
            // same stock.
            const int h = 1 + (i + 2 * k) % kHerbs;
            items << Item{h, QStringLiteral("药%1").arg(h), double(3 + (i + k) % 5), 1 + i % 7};
        }
        addPrescription(inst, prNo(i), pat, true, items, now);
    }
    // Two open plans that every worker tries to receive in full.
    for (int p = 0; p < 2; ++p) {
        const QString no = QStringLiteral("PLAN%1").arg(p);
        QVERIFY(inst.exec(QStringLiteral("tcm"),
                          QStringLiteral("INSERT INTO herb_purchase_lst (shopId, purchaseNo, purchaseEmployee, state, wrDate) "
                                         "VALUES (1, ?, '王明中', 0, ?)"),
                          {no, iso(now)}));
        // PLAN0 gets 11, 12 and 13, PLAN1 gets 21, 22 and 23, 102 in all. The amounts all differ,
        // so mixed-up rows would change the sums.
        for (int id : kPlanItems)
            QVERIFY(inst.exec(QStringLiteral("tcm"),
                              QStringLiteral("INSERT INTO herb_purchase (shopId, purchaseNo, id, name, purchaseNum, unit, "
                                             "classId, wrDate) VALUES (1, ?, ?, ?, ?, 'g', 1, ?)"),
                              {no, id, QStringLiteral("药%1").arg(id), 10 * (p + 1) + id, iso(now)}));
    }
    // From here until the restart below the test leaves the data to the workers.
    inst.stopServer();

    QList<QProcess *> workers;
    // All workers are started before any is waited for; otherwise they would run one after another
    // and never compete. As children of the test object they are deleted with it, even when a
    // check returns early.
    for (int w = 0; w < kWorkers; ++w) {
        auto *p = new QProcess(this);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--worker"), inst.dir(), QString::number(w)});
        workers << p;
    }
    int dispensed = 0, already = 0, planBooked = 0, stockIns = 0, wastages = 0, failed = 0;
    for (QProcess *p : workers) {
        QVERIFY(p->waitForStarted(10000));
        QVERIFY2(p->waitForFinished(120000), "a worker did not finish");
        QCOMPARE(p->exitCode(), 0);
        const QStringList f = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char(' '));
        // The fourth number, plans refused, is not added up: it depends on timing, so no fixed
        // value can be expected.
        QVERIFY2(f.size() == 7, qPrintable(f.join(QLatin1Char(' '))));
        dispensed += f[0].toInt();
        already += f[1].toInt();
        planBooked += f[2].toInt();
        stockIns += f[4].toInt();
        wastages += f[5].toInt();
        failed += f[6].trimmed().toInt();
    }
    // Called for its effect: the queries below go through the restarted server.
    TDMServer &dm = inst.restart();
    Q_UNUSED(dm);
    QCOMPARE(failed, 0);
    // Every prescription once, every plan once.
    QCOMPARE(dispensed, kPrescriptions);
    QCOMPARE(already, (kWorkers - 1) * kPrescriptions); // every other desk was refused
    // The counters say what the workers believe they did; this and the following queries confirm
    // it from the stored rows.
    QCOMPARE(inst.scalar(QStringLiteral("SELECT count(*) FROM his_item_lst WHERE outState = 1")).toInt(), kPrescriptions);
    QCOMPARE(planBooked, 2);
    QCOMPARE(inst.scalar(QStringLiteral("SELECT count(*) FROM herb_purchase_lst WHERE state = 1")).toInt(), 2);
    QCOMPARE(inst.scalar(QStringLiteral("SELECT count(*) FROM herb_purchase WHERE state <> 1")).toInt(), 0);
    // Lines with a purchase number are those that came from plans. A plan received twice would
    // double its share of the 102.
    QCOMPARE(inst.scalar(QStringLiteral("SELECT COALESCE(SUM(innum), 0) FROM herb_stockIn WHERE purchaseNo <> ''")).toDouble(),
             inst.scalar(QStringLiteral("SELECT SUM(purchaseNum) FROM herb_purchase")).toDouble());
    // One header per document: 8 for found items and 2 for plans.
    QCOMPARE(inst.scalar(QStringLiteral("SELECT count(*) FROM herb_stockIn_lst")).toInt(), stockIns + planBooked);
    QCOMPARE(inst.scalar(QStringLiteral("SELECT count(*) FROM herb_wastage")).toInt(), wastages);
    QCOMPARE(stockIns, 2 * kWorkers);

    // Each stock: its start, plus what came in, less what was written off and dispensed.
    for (int h = 1; h <= kHerbs; ++h) {
        // SUM over no rows is NULL, so COALESCE gives a herb without movements a plain 0.
        const double in = inst.scalar(QStringLiteral("SELECT COALESCE(SUM(innum), 0) FROM herb_stockIn WHERE id = ?"), {h}).toDouble();
        const double lost = inst.scalar(QStringLiteral("SELECT COALESCE(SUM(innum), 0) FROM herb_wastage WHERE id = ?"), {h}).toDouble();
        const double out = inst.scalar(QStringLiteral("SELECT COALESCE(SUM(i.itemNum), 0) FROM his_item i JOIN his_item_lst l "
                                                       "ON l.prNo = i.prNo WHERE l.outState = 1 AND i.feeState = 1 "
                                                       "AND i.itemId = ?"),
                                  {h}).toDouble();
        // A lost update between two desks would show here, as the movement would be recorded but
        // missing from the stock.
        QCOMPARE(stock(inst, h), start[h] + in - lost - out);
    }
}

// Six desks book a hundred stock-in documents at once, every one competing for the same one number a
// second: each waits for a free number and none fails; the numbers are all different.
void TestStockConcurrency::documentNumbersUnderContention()
{
    TestInstall inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    for (int h = 1; h <= kHerbs; ++h)
        QVERIFY(addHerb(inst, h, QStringLiteral("药%1").arg(h), 100));
    inst.stopServer();
    // Taken once and handed to every desk, since their clocks agree only if they count from the
    // same moment.
    const qint64 startEpoch = QDateTime::currentMSecsSinceEpoch();
    QList<QProcess *> desks;
    for (int w = 0; w < kNumberDesks; ++w) {
        auto *p = new QProcess(this);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--numbers-worker"), inst.dir(), QString::number(w), QString::number(startEpoch)});
        desks << p;
    }
    int saved = 0, failed = 0;
    for (QProcess *p : desks) {
        QVERIFY(p->waitForStarted(10000));
        // At one number per clock second and ten clock seconds per real one, 100 documents need
        // about ten real seconds at least, so the limit leaves ample room.
        QVERIFY2(p->waitForFinished(300000), "a desk did not finish");
        QCOMPARE(p->exitCode(), 0);
        const QStringList f = QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        QVERIFY2(f.size() == 2, qPrintable(f.join(QLatin1Char(' '))));
        saved += f[0].toInt();
        failed += f[1].toInt();
    }
    inst.restart();
    QCOMPARE(failed, 0);
    QCOMPARE(saved, kDocuments);
    // A number given out twice would bring the distinct count below 100.
    QCOMPARE(inst.scalar(QStringLiteral("SELECT count(DISTINCT stockinNo) FROM herb_stockIn_lst")).toInt(), kDocuments);
    QCOMPARE(inst.scalar(QStringLiteral("SELECT count(*) FROM herb_stockIn")).toInt(), kDocuments);
    double total = 0;
    for (int h = 1; h <= kHerbs; ++h)
        total += stock(inst, h);
    // 6 herbs at 100 plus one unit from each of 100 documents makes 700.
    QCOMPARE(total, 100.0 * kHerbs + kDocuments);
}

int main(int argc, char **argv)
{
    // The worker modes are picked out before Qt Test sees the arguments, since they are not
    // options it knows. With too few arguments the run falls through to the normal tests.
    if (argc >= 5 && qstrcmp(argv[1], "--numbers-worker") == 0) {
        QCoreApplication app(argc, argv);
        return runNumbersWorker(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                                QByteArray(argv[4]).toLongLong());
    }
    if (argc >= 4 && qstrcmp(argv[1], "--worker") == 0) {
        QCoreApplication app(argc, argv);
        return runWorker(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    // Must exist before the tests run, as they ask it for the path of this program to start the
    // workers.
    QCoreApplication app(argc, argv);
    TestStockConcurrency tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_stockconcurrency.moc"
