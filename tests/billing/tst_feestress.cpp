// Several desks on one clinic file at once: worker processes (this program started again with
// "--worker") settle, refund, top up, refund balances and packages, sell packages, draw package uses,
// add items and buy packages inside the same visits and cards in random order. Balances stay small
// against the bills, and a cashier's view is often stale on purpose (another desk empties the card,
// tops it up, draws a use, refunds and settles the visit anew, or ends a package between the read and
// the save), so every card, balance and package guard is met in each run.
// Afterwards every balance equals its history and never went below zero, every paid or refunded item is
// paid or refunded exactly once, every balance refund paid out what it emptied, every package refund
// what the uses it ended were worth and no ended package changed since, a package bought in a visit
// shares its item's state, each visit's refunded card rows went back exactly once, no top-up is lost and
// no statement failed but by a guard.
#include "FeeData.h"
#include "billing/BackFeeLogic.h"
#include "billing/BuyVipLogic.h"
#include "billing/FeeLogic.h"
#include "billing/PayLogic.h"
#include "core/Clock.h"
#include "core/DbColumns.h"
#include "core/PackageWorth.h"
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
            else if (r < 44)
                addItem();
            else if (r < 52)
                usePackage();
            else if (r < 65)
                topUp();
            else if (r < 76)
                memberRefund();
            else if (r < 86)
                packageRefund();
            else if (r < 91)
                sellPackage();
            else
                buyInVisit();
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
            // visit first, draws a package use into it, adds an item, or refunds it and settles as many new
            // items; the stale refund must change nothing.
            const int between = int(rnd.bounded(9));
            if (between == 0)
                refundOutcome(in);
            else if (between == 1)
                drawUses(*v);
            else if (between == 2)
                addItemTo(*v);
            else if (between == 3)
                refundAndSettleAgain(*v, int(items->size()));
            else if (between == 4) {
                refundAfterPlan(in);
                return;
            }
            refundOutcome(in);
            return;
        }
        if (items->isEmpty()) {
            // Nothing to charge (a visit without items, or with package uses only): the desk says so.
            FeeLogic::SettleInput none;
            none.open = open;
            if (FeeLogic::checkSettle(none) != FeeLogic::kMsgNoFee) {
                ++t.errors;
                t.errorTexts << QStringLiteral("%1 without unpaid items: %2").arg(v->outpatNum, FeeLogic::checkSettle(none));
            }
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
        // A package purchase is never paid from the card.
        if (bal && !open.notByCard() && rnd.bounded(2) == 0)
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

    // A refund on the cashier's view. When the card rows the cashier saw were refunded since (the visit
    // paid again without the card), the refund asks to look again: a refusal like a guard's.
    void refundOutcome(const FeeLogic::RefundInput &in)
    {
        const FeeLogic::Outcome o = FeeLogic::refund(dm, in);
        if (o == FeeLogic::Outcome::CardRecord) {
            const auto r = dm.GetDBSqlLite_Self(
                QStringLiteral("SELECT COUNT(*) FROM his_fee_vip WHERE outpatNum = ? AND patid = ? AND feeState = -1"),
                {in.open.visit.outpatNum, in.open.visit.patId});
            if (r && r->toInt(0, 0) > 0) {
                ++t.guarded;
                return;
            }
        }
        outcome(o);
    }

    // The visit as stored now, read by another desk.
    std::optional<FeeLogic::Open> openNow(const QString &outpatNum)
    {
        const auto r = dm.GetDBSqlLite_Self(
            QStringLiteral("SELECT outpatNum, PrNo, patId, drId, feeState FROM his_reg WHERE outpatNum = ?"), {outpatNum});
        if (!r || r->isEmpty())
            return std::nullopt;
        FeeLogic::Visit v;
        v.outpatNum = r->text(0, 0);
        v.prNo = r->text(0, 1);
        v.patId = r->text(0, 2);
        v.drId = r->text(0, 3);
        v.feeState = r->toInt(0, 4);
        const auto items = FeeLogic::readItems(dm, v.outpatNum, v.state());
        if (!items)
            return std::nullopt;
        return FeeLogic::Open{v, *items, shop(), QStringLiteral("9")};
    }

    // Another desk refunds the visit, the doctor adds as many items as the cashier saw paid and they are
    // settled in cash: the visit is paid again with the same count of paid items, none of them the ones seen.
    void refundAndSettleAgain(const FeeLogic::Visit &visit, int count)
    {
        auto open = openNow(visit.outpatNum);
        if (!open || open->visit.state() != FeeState::Paid)
            return;
        const auto paid = FeeLogic::readPayment(dm, open->visit);
        const FeeLogic::RefundInput back{*open, QString(), Rounding::format(paid ? paid->vip : 0, 0), false, kNow};
        if (FeeLogic::refund(dm, back) != FeeLogic::Outcome::Ok)
            return;
        ++t.done;
        for (int i = 0; i < count; ++i)
            addItemTo(visit);
        open = openNow(visit.outpatNum);
        if (!open || open->visit.state() != FeeState::Unpaid || open->items.isEmpty())
            return;
        FeeLogic::SettleInput in;
        in.open = *open;
        const FeeLogic::Totals tot = FeeLogic::totals(open->items);
        in.fee = Rounding::round(tot.fee, 2);
        in.recLoaded = Rounding::round(tot.rec, 2);
        in.recText = in.xj = FeeLogic::moneyText(in.recLoaded);
        in.vip = in.zfb = in.wx = in.yhk = QStringLiteral("0");
        in.now = kNow;
        outcome(FeeLogic::settle(dm, in));
    }

    // The refund reads its plan, then another desk draws a use from a package the visit bought or refunds
    // the patient's packages on their own, before the refund is written: the package must not go with it.
    void refundAfterPlan(const FeeLogic::RefundInput &in)
    {
        const auto plan = FeeLogic::planRefund(dm, in.open);
        if (!plan || plan->refusal != FeeLogic::Outcome::Ok) {
            refundOutcome(in);
            return;
        }
        if (!plan->packagesBack.isEmpty()) {
            if (rnd.bounded(2) == 0) {
                FeeLogic::Visit elsewhere;
                elsewhere.patId = in.open.visit.patId;
                elsewhere.outpatNum = number("NV");
                elsewhere.prNo = number("NP");
                drawUses(elsewhere, plan->packagesBack.first());
            } else {
                refundPackages(in.open.visit.patId.toInt());
            }
        }
        if (dm.ExecLstSql(FeeLogic::refundStatements(in, *plan)))
            ++t.done;
        else
            failed();
    }

    // A package bought at the therapy desk inside a visit of the patient: stored unpaid with its item,
    // the visit open again.
    void buyInVisit()
    {
        const auto v = randomVisit();
        if (!v)
            return;
        BuyVip::Purchase p;
        p.patId = v->patId.toInt();
        p.role = QStringLiteral("治疗师");
        p.shopId = shop();
        p.userId = QStringLiteral("9");
        p.choices = {BuyVip::Choice{QStringLiteral("艾灸10次"), 1000, 10, 8, 2}};
        p.prNo3 = number("BP") + QStringLiteral("3");
        p.now = kNow;
        if (dm.ExecLstSql(BuyVip::statements(p, BuyVip::DayVisit{v->outpatNum, v->feeState})))
            ++t.done;
        else
            failed();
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

    bool drawUses(const FeeLogic::Visit &visit, qint64 packageId = 0)
    {
        const auto r = dm.GetDBSqlLite_Self(
            QStringLiteral("SELECT id, itemname FROM ope_package_pat WHERE patid = ? AND feeState = 1 AND distimes > 0 "
                           "AND (? = 0 OR id = ?) LIMIT 1"),
            {visit.patId, packageId, packageId});
        if (!r || r->isEmpty())
            return false;
        const qint64 id = r->value(0, 0).toLongLong();
        const int uses = 1 + int(rnd.bounded(2));
        // Worth what the therapy page makes of the package as read; the last use what remains when stored.
        const auto seen = PackageWorth::read(dm, QStringLiteral("p.id = ?"), {id});
        if (!seen || seen->isEmpty())
            return false;
        const double worth = seen->first().draw(uses);
        QList<SqlStatement> l{
            {QStringLiteral("UPDATE ope_package_pat SET distimes = distimes - ? WHERE id = ? AND distimes >= ? AND feeState = 1"),
             {uses, id, uses}, SqlStatement::ExactlyOne},
            {QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemName, itemNum, itemPrice, itemRecPrice, "
                            "itemSum, itemRemark, prType, grpNo, feeState, packageId) "
                            "VALUES (1, ?, ?, '护理', ?, ?, ?, ?, ?, '套餐支付', 2, 4, 1, ?)"),
             {visit.outpatNum, visit.prNo + QStringLiteral("4"), r->text(0, 1), uses, worth / uses, worth / uses, worth, id},
             SqlStatement::ExactlyOne}};
        l << PackageWorth::lastUseStatements(id, seen->first().per());
        // The therapy page draws only into a visit that is not refunded.
        l << SqlStatement{QStringLiteral("SELECT 1 FROM his_reg WHERE outpatNum = ? AND feeState = -1"), {visit.outpatNum},
                          SqlStatement::NoRow};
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
            backFee(pat, BackFeeLogic::kMember, BackFeeLogic::kMember, BackFeeLogic::proposedAmount(*m), m);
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
            backFee(pat, BackFeeLogic::kMember, BackFeeLogic::kMember, BackFeeLogic::proposedAmount(*m), m);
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

    void packageRefund() { refundPackages(randomPatient()); }

    void refundPackages(int pat)
    {
        const auto p = BackFeeLogic::readPackages(dm, pat);
        if (!p || p->isEmpty())
            return;
        BackFeeLogic::Input in{pat, BackFeeLogic::kPackageGrp, BackFeeLogic::kPackageItem, shop(), QStringLiteral("9"),
                               number("RO"), number("R"), kNow};
        bool stored = false;
        if (rnd.bounded(2) == 0) {
            const auto r = BackFeeLogic::refund(dm, in, FeeLogic::moneyText(BackFeeLogic::packageValue(*p)));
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

    // The refund just stored paid out what the packages it ended were worth as stored now: what was
    // received for them less what their sessions took (100 a use at the list price, less where the sale's
    // visit was discounted).
    void checkEnded(const QList<BackFeeLogic::Package> &seen)
    {
        qint64 left = 0;
        double worth = 0;
        for (const BackFeeLogic::Package &pk : seen) {
            const auto r = PackageWorth::read(dm, QStringLiteral("p.id = ? AND p.feeState = -1"), {pk.id});
            if (!r || r->isEmpty()) {
                ++t.packageMismatches;
                t.mismatchTexts << QStringLiteral("package %1 not refunded after its refund was stored").arg(pk.id);
                return;
            }
            left += r->first().left;
            worth += r->first().leftWorth();
        }
        if (FeeLogic::cents(BackFeeLogic::packageValue(seen)) != FeeLogic::cents(worth)
            || FeeLogic::cents(worth) > left * 100 * 100) {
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
            if (v % 5 == 4)
                continue; // registered, nothing charged yet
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
            // Each refund of a visit whose purchased package was refunded on its own moves everything received
            // to the refunded side and takes the purchase's amount in again: there the refunded side is more.
            const bool keeps = q("SELECT COUNT(*) FROM his_item i JOIN ope_package_pat p ON p.id = i.packageId "
                                 "WHERE i.outpatNum = ? AND i.itemRemark = '购买服务套餐' AND i.feeState = 1 "
                                 "AND p.feeState = -1", {v}).toInt(0, 0) > 0;
            for (int state : {1, -1}) {
                const double received = q("SELECT COALESCE(SUM(recfee), 0) FROM his_fee WHERE prNo = ? AND state = ?",
                                          {pr, state}).toDouble(0, 0);
                const double items = q("SELECT COALESCE(SUM(itemSum), 0) FROM his_item WHERE outpatNum = ? AND feeState = ? "
                                       "AND COALESCE(itemRemark, '') <> '套餐支付'", {v, state}).toDouble(0, 0);
                QVERIFY2(cents(received) == cents(items) || (keeps && state == -1 && cents(received) > cents(items)),
                         qPrintable(QStringLiteral("%1 state %2: received %3, items %4").arg(v).arg(state).arg(received).arg(items)));
                const double card = q("SELECT COALESCE(SUM(vip), 0) FROM his_fee WHERE prNo = ? AND state = ?", {pr, state}).toDouble(0, 0);
                const double shares = q("SELECT COALESCE(SUM(pay + payAdd), 0) FROM his_fee_vip WHERE outpatNum = ? AND feeState = ?",
                                        {v, state}).toDouble(0, 0);
                QVERIFY2(cents(card) == cents(shares) || (keeps && state == -1 && cents(card) > cents(shares)),
                         qPrintable(QStringLiteral("%1 state %2: card %3, card rows %4").arg(v).arg(state).arg(card).arg(shares)));
            }
            // The card rows of its refunds went back to the card, each exactly once.
            const double back = q("SELECT COALESCE(SUM(pay + payAdd), 0) FROM pat_balance_log WHERE kind = 3 AND ref = ?",
                                  {v}).toDouble(0, 0);
            const double returned = q("SELECT COALESCE(SUM(pay + payAdd), 0) FROM his_fee_vip WHERE outpatNum = ? "
                                      "AND feeState = -1", {v}).toDouble(0, 0);
            QVERIFY2(cents(back) == cents(returned),
                     qPrintable(QStringLiteral("%1: card given back %2, card rows refunded %3").arg(v).arg(back).arg(returned)));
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
            const int drawn = q("SELECT COALESCE(SUM(itemNum), 0) FROM his_item WHERE packageId = ? AND feeState = 1 "
                                "AND itemRemark = '套餐支付'",
                                {packs.value(i, 0)}).toInt(0, 0);
            QCOMPARE(packs.toInt(i, 2), packs.toInt(i, 1) - drawn);
        }
        // A package bought in a visit is unpaid with its unpaid item, paid (or refunded on its own) with its
        // paid item, and gone with its refunded item.
        const QString bought = QStringLiteral("FROM his_item i LEFT JOIN ope_package_pat p ON p.id = i.packageId "
                                              "WHERE i.itemRemark = '购买服务套餐'");
        QCOMPARE(q("SELECT COUNT(*) " + bought + " AND i.feeState = 1").toInt(0, 0) > 0, true);
        QCOMPARE(q("SELECT COUNT(*) " + bought + " AND i.feeState = -1").toInt(0, 0) > 0, true);
        const DbResult strayBuys = q("SELECT i.id, i.feeState, p.id, p.feeState " + bought +
                                     " AND NOT ((i.feeState = 0 AND COALESCE(p.feeState, 9) = 0) "
                                     "OR (i.feeState = 1 AND COALESCE(p.feeState, 9) IN (1, -1)) "
                                     "OR (i.feeState = -1 AND p.id IS NULL))");
        QVERIFY2(strayBuys.rowCount() == 0,
                 qPrintable(QStringLiteral("purchase item %1 in state %2, its package %3 in state %4")
                                .arg(strayBuys.text(0, 0), strayBuys.text(0, 1), strayBuys.text(0, 2), strayBuys.text(0, 3))));
        // A use drawn and still paid comes from a package that still exists.
        QCOMPARE(q("SELECT COUNT(*) FROM his_item i WHERE i.itemRemark = '套餐支付' AND i.feeState = 1 "
                   "AND NOT EXISTS (SELECT 1 FROM ope_package_pat p WHERE p.id = i.packageId)").toInt(0, 0), 0);
        // The package refunds paid out what the packages they ended had left, and those never changed since:
        // each refund to the cent (a use of a package sold in a discounted visit may hold a part of a cent).
        const double paidOut = q("SELECT COALESCE(SUM(itemSum), 0) FROM his_item WHERE itemName = ?",
                                 {BackFeeLogic::kPackageItem}).toDouble(0, 0);
        const int refunds = q("SELECT COUNT(*) FROM his_item WHERE itemName = ?", {BackFeeLogic::kPackageItem}).toInt(0, 0);
        qint64 ended = 0;
        for (const PackageWorth::Package &p :
             PackageWorth::read(dm, QStringLiteral("p.feeState = -1"), {}).value_or(QList<PackageWorth::Package>()))
            ended += cents(p.leftWorth());
        QVERIFY2(qAbs(cents(paidOut) - ended) <= refunds,
                 qPrintable(QStringLiteral("paid out %1, ended %2").arg(paidOut).arg(ended / 100.0)));
        // The sessions of every package drawn to its last use add up to what was received for it, to the cent.
        for (const PackageWorth::Package &p : PackageWorth::read(dm, QStringLiteral("p.feeState = 1 AND p.distimes = 0"), {})
                                                   .value_or(QList<PackageWorth::Package>()))
            QCOMPARE(cents(p.sessionWorth), cents(p.received));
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
