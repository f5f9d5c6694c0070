// The cashier's figures on a clinic file of 1,000,000 items: the day's visit list, opening a visit,
// and one settlement transaction on the file as it runs (synchronous=FULL, WAL).
#include "Bench.h"
#include "BenchClinic.h"
#include "billing/FeeLogic.h"
#include "common/TestInstall.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}
} // namespace

BENCH("fee")
{
    TestInstall inst;
    if (!benchclinic::fill(inst))
        return;
    inst.exec("tcm", "ANALYZE");
    TDMServer &dm = inst.dm();
    const QDate day(2024, 12, 30);

    int rows = 0;
    QList<double> listMs;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        const auto visits = FeeLogic::readVisits(dm, QStringLiteral("1"), day);
        listMs << t.nsecsElapsed() / 1e6;
        rows = visits ? int(visits->size()) : -1;
    }
    bench::report(QStringLiteral("fee list of the day (%1 visits), median").arg(rows), median(listMs), "ms");

    QList<double> openMs, settleMs;
    int settled = 0;
    for (int n = 1; n <= 30; ++n) {
        FeeLogic::Open open;
        open.visit.outpatNum = QStringLiteral("T%1").arg(n);
        open.visit.prNo = QStringLiteral("TP%1").arg(n);
        open.visit.patId = QString::number(1 + n * 997 % 100000);
        open.visit.drId = QStringLiteral("7");
        open.shopId = QStringLiteral("1");
        open.userId = QStringLiteral("9");
        QElapsedTimer t;
        t.start();
        const auto items = FeeLogic::readItems(dm, open.visit.outpatNum, FeeState::Unpaid);
        openMs << t.nsecsElapsed() / 1e6;
        if (!items)
            return;
        open.items = *items;
        const FeeLogic::Totals tot = FeeLogic::totals(open.items);
        FeeLogic::SettleInput in;
        in.open = open;
        in.fee = tot.fee;
        in.recLoaded = tot.rec;
        in.recText = FeeLogic::moneyText(tot.rec - 1); // a discount, so the items are written back too
        in.spreadRows = FeeLogic::spread(open.items, tot.rec, tot.rec - 1);
        in.xj = in.recText;
        in.vip = in.zfb = in.wx = in.yhk = QStringLiteral("0");
        in.now = QDateTime(day, QTime(12, 0));
        t.restart();
        const FeeLogic::Outcome o = FeeLogic::settle(dm, in);
        settleMs << t.nsecsElapsed() / 1e6;
        settled += o == FeeLogic::Outcome::Ok;
    }
    bench::report("opening a visit (5 items), median", median(openMs), "ms");
    bench::report(QStringLiteral("settlement transaction (%1 of 30 stored), median").arg(settled), median(settleMs), "ms");
}
