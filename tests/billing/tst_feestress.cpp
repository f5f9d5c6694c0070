// Several desks on one clinic file at once: worker processes (this program started again with
// "--worker") settle, refund, top up, refund balances and packages, sell packages, draw package uses and
// add items to the same visits and cards in random order. Balances stay small against the bills, and a
// cashier's view is often stale on purpose (another desk empties the card, tops it up or draws a use
// between the read and the save), so every card, balance and package guard is met in each run.
// Afterwards every balance equals its history and never went below zero, every paid or refunded item is
// paid or refunded exactly once, every balance refund paid out what it emptied, every package refund
// what the uses it ended were worth, no top-up is lost and no statement failed but by a guard.
#include "FeeData.h"
#include "billing/BackFeeLogic.h"
#include "billing/FeeLogic.h"
#include "billing/PayLogic.h"
#include "core/Clock.h"
#include "core/Rounding.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using namespace feedata;

namespace {
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));
constexpr int kWorkers = 8;
constexpr int kOpsPerWorker = 500;
constexpr int kPatients = 8;
constexpr int kVisits = 40;

// ---- one worker ---------------------------------------------------------------------------------

struct Tally {
    int ops = 0, done = 0, guarded = 0, errors = 0;
    int packageMismatches = 0; // package refunds that paid out other than the uses they ended
    qint64 topUps = 0; // amounts credited
    int topUpCount = 0;
    QStringList errorTexts;
    QStringList mismatchTexts; // what each package mismatch was
};

class Worker {
public:
    Worker(const QString &dir, quint32 seed, int id)
        : dm(dir), rnd(seed), workerId(id)
    {
        TDMServer::setCurrent(&dm);
    }

    void run(int ops)
    {
        for (int i = 0; i < ops; ++i) {
            ++t.ops;
            const int r = int(rnd.bounded(100));
            if (r < 36)
                visitOp();
            else if (r < 46)
                addItem();
            else if (r < 55)
                usePackage();
            else if (r < 70)
                topUp();
            else if (r < 82)
                memberRefund();
            else if (r < 93)
                packageRefund();
            else
                sellPackage();
        }
    }
    Tally t;

private:
    TDMServer dm;
    QRandomGenerator rnd;
    int workerId;
    int seq = 0;

    QString shop() const { return QStringLiteral("1"); }
    int randomPatient() { return 1 + int(rnd.bounded(kPatients)); }
    QString number(const char *kind) { return QStringLiteral("W%1_%2_%3").arg(workerId).arg(QLatin1String(kind)).arg(++seq); }

    // After a failed list: a guard that missed is a lost race, anything else an error.
    void failed()
    {
        if (dm.lastError().contains(QStringLiteral("against the guard"))) {
            ++t.guarded;
        } else {
            ++t.errors;
            t.errorTexts << dm.lastError();
        }
    }
    void outcome(FeeLogic::Outcome o)
    {
        if (o == FeeLogic::Outcome::Ok)
            ++t.done;
        else if (o == FeeLogic::Outcome::Failed || o == FeeLogic::Outcome::CardRecord) {
            failed();
            if (!t.errorTexts.isEmpty() && t.errorTexts.last().isEmpty())
                t.errorTexts.last() = QStringLiteral("outcome %1").arg(int(o));
        }
        else
            ++t.guarded;
    }

    std::optional<FeeLogic::Visit> randomVisit()
    {
        const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT outpatNum, PrNo, patId, drId, feeState FROM his_reg "
                                                           "ORDER BY id LIMIT 1 OFFSET ?"),
                                            {int(rnd.bounded(kVisits))});
        if (!r || r->isEmpty())
            return std::nullopt;
        FeeLogic::Visit v;
        v.outpatNum = r->text(0, 0);
        v.prNo = r->text(0, 1);
        v.patId = r->text(0, 2);
        v.drId = r->text(0, 3);
        v.feeState = r->toInt(0, 4);
        return v;
    }

    void visitOp()
    {
        const auto v = randomVisit();
        if (!v || v->state() == FeeState::Refunded)
            return;
        const auto items = FeeLogic::readItems(dm, v->outpatNum, v->state());
        if (!items)
            return;
        FeeLogic::Open open{*v, *items, shop(), QStringLiteral("9")};
        const FeeLogic::Totals tot = FeeLogic::totals(*items);
        if (v->state() == FeeState::Paid) {
            const auto paid = FeeLogic::readPayment(dm, *v);
            FeeLogic::RefundInput in{open, QString(), Rounding::format(paid ? paid->vip : 0, 0),
                                     false, kNow};
            // Another desk acts on the visit between the cashier's read and the click: it refunds the
            // visit first, draws a package use into it, or adds an item; the stale refund must change nothing.
            const int between = int(rnd.bounded(8));
            if (between == 0)
                outcome(FeeLogic::refund(dm, in));
            else if (between == 1)
                drawUses(*v);
            else if (between == 2)
                addItemTo(*v);
            outcome(FeeLogic::refund(dm, in));
            return;
        }
        const double fee = Rounding::round(tot.fee, 2);
        const double loaded = Rounding::round(tot.rec, 2);
        double rec = loaded;
        if (rnd.bounded(4) == 0 && loaded > 5)
            rec = std::floor(loaded) - double(rnd.bounded(int(loaded / 5)));
        FeeLogic::SettleInput in;
        in.open = open;
        in.fee = fee;
        in.recLoaded = loaded;
        in.recText = FeeLogic::moneyText(rec);
        in.spreadRows = FeeLogic::spread(*items, loaded, rec);
        in.now = kNow;
        // Card first when the patient has a balance, the rest split over cash and WeChat.
        double card = 0;
        const auto bal = FeeLogic::readBalance(dm, v->patId);
        if (bal && rnd.bounded(2) == 0)
            card = qMin(std::floor(bal->sum()) + double(rnd.bounded(3)) - 1, rec); // sometimes a little too much
        card = qMax(0.0, card);
        // Another desk refunds or spends the card after the cashier read it: the card is short now.
        if (card > 0 && rnd.bounded(3) == 0)
            emptyCard(v->patId.toInt());
        const double cash = std::floor((rec - card) / 2);
        in.vip = FeeLogic::moneyText(card);
        in.xj = FeeLogic::moneyText(cash);
        in.wx = FeeLogic::moneyText(rec - card - cash);
        in.zfb = in.yhk = QStringLiteral("0");
        if (in.recText != QStringLiteral("0") && in.vip == QStringLiteral("0") && in.xj == QStringLiteral("0")
            && in.wx == QStringLiteral("0"))
            return;
        if (!FeeLogic::checkSettle(in).isEmpty()) {
            ++t.errors;
            t.errorTexts << FeeLogic::checkSettle(in);
            return;
        }
        // Another desk settles the visit first or the doctor adds an item after the cashier's read: the
        // stale settlement must change nothing.
        const int between = int(rnd.bounded(8));
        if (between == 0)
            outcome(FeeLogic::settle(dm, in));
        else if (between == 1)
            addItemTo(*v);
        outcome(FeeLogic::settle(dm, in));
    }

    // A doctor adds an item to a visit: stored unpaid, and the visit is open again.
    void addItem()
    {
        if (const auto v = randomVisit())
            addItemTo(*v);
    }
    void addItemTo(const FeeLogic::Visit &visit)
    {
        const auto v = &visit;
        const double price = 10 + int(rnd.bounded(50)) * 1.5;
        const QList<SqlStatement> l{
            {QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemName, itemNum, itemPrice, "
                            "itemRecPrice, itemSum, prType, grpNo, feeState) VALUES (1, ?, ?, '中药', '加药', 1, ?, ?, ?, 1, 1, 0)"),
             {v->outpatNum, v->prNo + QStringLiteral("1"), price, price, price}, SqlStatement::ExactlyOne},
            {QStringLiteral("UPDATE his_reg SET feeState = 0 WHERE outpatNum = ?"), {v->outpatNum}, SqlStatement::ExactlyOne}};
        if (dm.ExecLstSql(l))
            ++t.done;
        else
            failed();
    }

    // The therapy page pays a row from a package: one use drawn from that package's row.
    void usePackage()
    {
        if (const auto v = randomVisit())
            drawUses(*v);
    }

    bool drawUses(const FeeLogic::Visit &visit)
    {
        const auto r = dm.GetDBSqlLite_Self(
            QStringLiteral("SELECT id, itemname FROM ope_package_pat WHERE patid = ? AND feeState = 1 AND distimes > 0 LIMIT 1"),
            {visit.patId});
        if (!r || r->isEmpty())
            return false;
        const qint64 id = r->value(0, 0).toLongLong();
        const int uses = 1 + int(rnd.bounded(2));
        const QList<SqlStatement> l{
            {QStringLiteral("UPDATE ope_package_pat SET distimes = distimes - ? WHERE id = ? AND distimes >= ? AND feeState = 1"),
             {uses, id, uses}, SqlStatement::ExactlyOne},
            {QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemName, itemNum, itemPrice, itemRecPrice, "
                            "itemSum, itemRemark, prType, grpNo, feeState, packageId) "
                            "VALUES (1, ?, ?, '护理', ?, ?, 50, 50, ?, '套餐支付', 2, 4, 1, ?)"),
             {visit.outpatNum, visit.prNo + QStringLiteral("4"), r->text(0, 1), uses, 50 * uses, id}, SqlStatement::ExactlyOne},
            // The therapy page draws only into a visit that is not refunded.
            {QStringLiteral("SELECT 1 FROM his_reg WHERE outpatNum = ? AND feeState = -1"), {visit.outpatNum},
             SqlStatement::NoRow}};
        if (dm.ExecLstSql(l)) {
            ++t.done;
            return true;
        }
        failed();
        return false;
    }

    // A package sold at the desk: twenty uses at 100 each, paid.
    void sellPackage() { sellPackageTo(randomPatient()); }

    // Another desk refunds the whole card of the patient (whatever it holds).
    void emptyCard(int pat)
    {
        const auto m = BackFeeLogic::readMember(dm, pat);
        if (m && m->pay > 0)
            backFee(pat, BackFeeLogic::kMember, BackFeeLogic::kMember, Rounding::format(m->pay, 0), m);
    }

    void topUp() { topUpFor(randomPatient()); }

    // Small top-ups, so that balances stay below many bills and card guards are met.
    void topUpFor(int pat)
    {
        PayLogic::Input in;
        in.patId = pat;
        const int amount = 101 + int(rnd.bounded(300));
        in.amount = QString::number(amount);
        in.gift = QString::number(rnd.bounded(amount / 5));
        in.payType = rnd.bounded(2) ? PayLogic::kWeChat : PayLogic::kAlipay;
        in.shopId = shop();
        in.userId = QStringLiteral("9");
        in.prNo3 = number("T") + QStringLiteral("3");
        in.outpatNum = number("TO");
        in.now = kNow;
        if (PayLogic::save(dm, in)) {
            ++t.done;
            t.topUps += amount;
            ++t.topUpCount;
        } else {
            failed();
        }
    }

    void memberRefund()
    {
        const int pat = randomPatient();
        const auto m = BackFeeLogic::readMember(dm, pat);
        if (!m || m->pay <= 0)
            return;
        if (rnd.bounded(2) == 0) {
            backFee(pat, BackFeeLogic::kMember, BackFeeLogic::kMember, Rounding::format(m->pay, 0), m);
            return;
        }
        // The cashier saw m; another desk tops the card up before the refund is stored.
        topUpFor(pat);
        BackFeeLogic::Input in{pat, BackFeeLogic::kMember, BackFeeLogic::kMember, shop(), QStringLiteral("9"),
                               number("RO"), number("R"), kNow};
        if (dm.ExecLstSql(BackFeeLogic::memberStatements(in, m->pay, *m)))
            ++t.done;
        else
            failed();
    }

    void packageRefund()
    {
        const int pat = randomPatient();
        const auto p = BackFeeLogic::readPackages(dm, pat);
        if (!p || p->isEmpty())
            return;
        BackFeeLogic::Input in{pat, BackFeeLogic::kPackageGrp, BackFeeLogic::kPackageItem, shop(), QStringLiteral("9"),
                               number("RO"), number("R"), kNow};
        bool stored = false;
        if (rnd.bounded(2) == 0) {
            const auto r = BackFeeLogic::refund(dm, in, Rounding::format(BackFeeLogic::packageValue(*p), 0));
            stored = r.outcome == BackFeeLogic::Outcome::Ok;
            if (stored)
                ++t.done;
            else if (r.outcome == BackFeeLogic::Outcome::Failed && !dm.lastError().isEmpty())
                failed();
            else
                ++t.guarded;
        } else {
            // The cashier saw p; another desk draws a use or sells one more package before the refund is stored.
            // A drawn use can come back (another desk's visit refund gives uses back) and leave the package
            // as the cashier saw it; then the refund may go through, and checkEnded shows it paid out what it
            // ended. A package sold stays until a refund ends it.
            bool sold = false;
            if (rnd.bounded(3) != 0) {
                FeeLogic::Visit elsewhere;
                elsewhere.patId = QString::number(pat);
                elsewhere.outpatNum = number("NV");
                elsewhere.prNo = number("NP");
                drawUses(elsewhere);
            } else {
                sold = sellPackageTo(pat);
            }
            stored = dm.ExecLstSql(BackFeeLogic::packageStatements(in, *p));
            if (stored)
                ++t.done;
            else
                failed();
            // What the cashier saw is no longer so: the refund must not have been stored.
            if (stored && sold) {
                ++t.packageMismatches;
                t.mismatchTexts << QStringLiteral("a refund of patient %1 was stored after a sale").arg(pat);
            }
        }
        if (stored)
            checkEnded(*p);
    }

    // The refund just stored paid out what the packages it ended were worth: their uses left at 100 each.
    void checkEnded(const QList<BackFeeLogic::Package> &seen)
    {
        qint64 left = 0;
        for (const BackFeeLogic::Package &pk : seen) {
            const auto r = dm.GetDBSqlLite_Self(
                QStringLiteral("SELECT distimes FROM ope_package_pat WHERE id = ? AND feeState = -1"), {pk.id});
            if (!r || r->isEmpty()) {
                ++t.packageMismatches;
                t.mismatchTexts << QStringLiteral("package %1 not refunded after its refund was stored").arg(pk.id);
                return;
            }
            left += r->value(0, 0).toLongLong();
        }
        if (FeeLogic::cents(BackFeeLogic::packageValue(seen)) != left * 100 * 100) {
            ++t.packageMismatches;
            t.mismatchTexts << QStringLiteral("paid out %1 for %2 uses").arg(BackFeeLogic::packageValue(seen)).arg(left);
        }
    }

    bool sellPackageTo(int pat)
    {
        const QList<SqlStatement> l{
            {QStringLiteral("INSERT INTO ope_package_pat (shopid, packageid, patid, itemid, itemname, price, perPrice, times, "
                            "distimes, feeState, prNo) VALUES (1, 1, ?, 7, '护理20次', 2000, 100, 20, 20, 1, ?)"),
             {pat, number("PK")}, SqlStatement::ExactlyOne},
            {QStringLiteral("UPDATE pat SET packageTag = 1 WHERE patId = ?"), {pat}, SqlStatement::ExactlyOne}};
        if (dm.ExecLstSql(l)) {
            ++t.done;
            return true;
        }
        failed();
        return false;
    }

    void backFee(int pat, const QString &grp, const QString &item, const QString &amount,
                 const std::optional<BackFeeLogic::Member> &shown)
    {
        BackFeeLogic::Input in{pat, grp, item, shop(), QStringLiteral("9"), number("RO"), number("R"), kNow};
        const auto r = BackFeeLogic::refund(dm, in, amount, shown);
        if (r.outcome == BackFeeLogic::Outcome::Ok)
            ++t.done;
        else if (r.outcome == BackFeeLogic::Outcome::Failed && !dm.lastError().isEmpty())
            failed();
        else
            ++t.guarded;
    }
};

int runWorker(const QStringList &args)
{
    // --worker <folder> <seed> <id> <ops>
    Worker w(args.value(2), args.value(3).toUInt(), args.value(4).toInt());
    w.run(args.value(5).toInt());
    QTextStream out(stdout);
    out << "ops " << w.t.ops << " done " << w.t.done << " guarded " << w.t.guarded << " errors " << w.t.errors
        << " topups " << w.t.topUps << " topupcount " << w.t.topUpCount << " packagemismatches "
        << w.t.packageMismatches << Qt::endl;
    for (const QString &e : w.t.errorTexts.mid(0, 5))
        out << "error: " << e << Qt::endl;
    for (const QString &e : w.t.mismatchTexts.mid(0, 5))
        out << "mismatch: " << e << Qt::endl;
    return 0;
}
} // namespace

class TestFeeStress : public QObject {
    Q_OBJECT

private slots:
    void desksAtOnce()
    {
        Clock::setFixed(kNow);
        TestInstall inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        for (int p = 1; p <= kPatients; ++p) {
            QCOMPARE(addPat(inst, QStringLiteral("客户%1").arg(p)), p);
            if (p % 2 == 0)
                addPackage(inst, p, QStringLiteral("护理20次"), 2000, 20, 20, 1);
        }
        for (int v = 0; v < kVisits; ++v) {
            const QString num = addVisit(inst, 1 + v % kPatients, kNow.addSecs(-v * 60));
            for (int i = 0; i <= v % 3; ++i)
                addItem(inst, num, {QStringLiteral("项目%1").arg(i), double(1 + i), 20.0 + 7 * i + v});
        }
        inst.stopServer();

        QList<QProcess *> procs;
        for (int w = 0; w < kWorkers; ++w) {
            auto *p = new QProcess(this);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--worker"), inst.dir(), QString::number(1000 + w * 7919), QString::number(w),
                      QString::number(kOpsPerWorker)});
            procs << p;
        }
        qint64 credited = 0;
        int creditedCount = 0, done = 0, guarded = 0;
        for (QProcess *p : procs) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            const QString out = QString::fromUtf8(p->readAll());
            const QStringList f = out.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
            QVERIFY2(f.size() >= 14 && f.at(7) == QStringLiteral("0"), qPrintable(out));
            // Every package refund paid out what the uses it ended were worth.
            QVERIFY2(f.at(13).trimmed() == QStringLiteral("0"), qPrintable(out));
            done += f.at(3).toInt();
            guarded += f.at(5).toInt();
            credited += f.at(9).toLongLong();
            creditedCount += f.at(11).toInt();
        }
        qDebug("%d operations stored, %d refused by a guard", done, guarded);
        QVERIFY(done > kWorkers * kOpsPerWorker / 3);

        TDMServer &dm = inst.restart();
        auto q = [&](const QString &sql, const QVariantList &values = {}) {
            const auto r = dm.GetDBSqlLite_Self(sql, values);
            return r ? *r : DbResult();
        };
        auto cents = [](double v) { return FeeLogic::cents(v); };

        // Every balance is its history, and never below zero.
        const DbResult bal = q("SELECT p.patId, p.pay, p.payAdd, COALESCE(SUM(l.pay), 0), COALESCE(SUM(l.payAdd), 0) "
                               "FROM pat p LEFT JOIN pat_balance_log l ON l.patid = p.patId GROUP BY p.patId");
        QCOMPARE(bal.rowCount(), kPatients);
        for (int i = 0; i < bal.rowCount(); ++i) {
            QCOMPARE(cents(bal.toDouble(i, 1)), cents(bal.toDouble(i, 3)));
            QCOMPARE(cents(bal.toDouble(i, 2)), cents(bal.toDouble(i, 4)));
            QVERIFY(bal.toDouble(i, 1) >= 0 && bal.toDouble(i, 2) >= 0);
        }
        // Nor at any moment of its history: running sums in the order the changes were stored.
        QHash<QString, qint64> runPay, runAdd;
        const DbResult hist = q("SELECT patid, pay, payAdd, kind FROM pat_balance_log ORDER BY id");
        for (int i = 0; i < hist.rowCount(); ++i) {
            const QString p = hist.text(i, 0);
            runPay[p] += cents(hist.toDouble(i, 1));
            runAdd[p] += cents(hist.toDouble(i, 2));
            QVERIFY2(runPay[p] >= 0 && runAdd[p] >= 0,
                     qPrintable(QStringLiteral("patient %1 below zero after a change of kind %2").arg(p, hist.text(i, 3))));
        }
        // No top-up lost or counted twice.
        QCOMPARE(q("SELECT COUNT(*) FROM pay_lst").toInt(0, 0), creditedCount);
        QCOMPARE(cents(q("SELECT COALESCE(SUM(itemSum), 0) FROM his_item WHERE grpNo = 5 AND feeState = 1").toDouble(0, 0)),
                 credited * 100);
        QCOMPARE(cents(q("SELECT COALESCE(SUM(pay), 0) FROM pat_balance_log WHERE kind = 1").toDouble(0, 0)), credited * 100);
        // The card shares are in the history, taken and given back.
        QCOMPARE(cents(q("SELECT COALESCE(SUM(pay + payAdd), 0) FROM his_fee_vip").toDouble(0, 0)),
                 -cents(q("SELECT COALESCE(SUM(pay + payAdd), 0) FROM pat_balance_log WHERE kind = 2").toDouble(0, 0)));
        QCOMPARE(cents(q("SELECT COALESCE(SUM(pay + payAdd), 0) FROM his_fee_vip WHERE feeState = -1").toDouble(0, 0)),
                 cents(q("SELECT COALESCE(SUM(pay + payAdd), 0) FROM pat_balance_log WHERE kind = 3").toDouble(0, 0)));
        QCOMPARE(q("SELECT COUNT(*) FROM pat_balance_log WHERE kind = 4").toInt(0, 0),
                 q("SELECT COUNT(*) FROM his_item WHERE itemName = '会员退费'").toInt(0, 0));
        // Every balance refund paid out the principal it emptied, to the cent.
        const DbResult memberRefunds = q("SELECT i.prNo, i.itemSum, l.pay FROM his_item i LEFT JOIN pat_balance_log l "
                                         "ON l.ref = i.prNo AND l.kind = 4 WHERE i.itemName = '会员退费'");
        QVERIFY(memberRefunds.rowCount() > 0);
        for (int i = 0; i < memberRefunds.rowCount(); ++i)
            QVERIFY2(cents(memberRefunds.toDouble(i, 1)) == -cents(memberRefunds.toDouble(i, 2)),
                     qPrintable(QStringLiteral("%1: paid out %2, emptied %3")
                                    .arg(memberRefunds.text(i, 0))
                                    .arg(memberRefunds.toDouble(i, 1))
                                    .arg(-memberRefunds.toDouble(i, 2))));
        QVERIFY(q("SELECT COUNT(*) FROM ope_package_pat WHERE feeState = -1").toInt(0, 0) > 0);

        // Each visit: what was received equals what its paid items are worth, once; refunds likewise.
        const DbResult visits = q("SELECT outpatNum, PrNo, feeState FROM his_reg");
        QCOMPARE(visits.rowCount(), kVisits);
        for (int i = 0; i < visits.rowCount(); ++i) {
            const QString v = visits.text(i, 0);
            const QString pr = visits.text(i, 1);
            for (int state : {1, -1}) {
                const double received = q("SELECT COALESCE(SUM(recfee), 0) FROM his_fee WHERE prNo = ? AND state = ?",
                                          {pr, state}).toDouble(0, 0);
                const double items = q("SELECT COALESCE(SUM(itemSum), 0) FROM his_item WHERE outpatNum = ? AND feeState = ? "
                                       "AND COALESCE(itemRemark, '') <> '套餐支付'", {v, state}).toDouble(0, 0);
                QVERIFY2(cents(received) == cents(items),
                         qPrintable(QStringLiteral("%1 state %2: received %3, items %4").arg(v).arg(state).arg(received).arg(items)));
                const double card = q("SELECT COALESCE(SUM(vip), 0) FROM his_fee WHERE prNo = ? AND state = ?", {pr, state}).toDouble(0, 0);
                const double shares = q("SELECT COALESCE(SUM(pay + payAdd), 0) FROM his_fee_vip WHERE outpatNum = ? AND feeState = ?",
                                        {v, state}).toDouble(0, 0);
                QCOMPARE(cents(card), cents(shares));
            }
            if (visits.toInt(i, 2) != 0)
                QCOMPARE(q("SELECT COUNT(*) FROM his_item WHERE outpatNum = ? AND feeState = 0", {v}).toInt(0, 0), 0);
        }
        // A refunded visit keeps nothing paid but the purchases of packages refunded on their own.
        QCOMPARE(q("SELECT COUNT(*) FROM his_item i JOIN his_reg r ON r.outpatNum = i.outpatNum "
                   "WHERE r.feeState = -1 AND i.feeState = 1 AND COALESCE(i.itemRemark, '') <> '购买服务套餐'").toInt(0, 0), 0);
        // No package ever has more uses than it was sold with, nor fewer than none.
        QCOMPARE(q("SELECT COUNT(*) FROM ope_package_pat WHERE distimes > times OR distimes < 0").toInt(0, 0), 0);
        // A paid package has exactly the uses that were not drawn.
        const DbResult packs = q("SELECT id, times, distimes FROM ope_package_pat WHERE feeState = 1");
        for (int i = 0; i < packs.rowCount(); ++i) {
            const int drawn = q("SELECT COALESCE(SUM(itemNum), 0) FROM his_item WHERE packageId = ? AND feeState = 1",
                                {packs.value(i, 0)}).toInt(0, 0);
            QCOMPARE(packs.toInt(i, 2), packs.toInt(i, 1) - drawn);
        }
        Clock::reset();
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--worker") == 0) {
        QCoreApplication app(argc, argv);
        return runWorker(app.arguments());
    }
    QCoreApplication app(argc, argv);
    TestFeeStress t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_feestress.moc"
