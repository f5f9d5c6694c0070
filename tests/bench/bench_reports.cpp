// The money reports on a clinic file of 1,000,000 items spread over one year: the daily report of a
// month (all staff, and one member with the commission) and the yearly report by staff member, each
// read and laid out as the fee page shows it.
#include "Bench.h"
#include "BenchClinic.h"
#include "billing/Fee.h"
#include "billing/FeeReportLogic.h"
#include "common/TestInstall.h"
#include "core/Clock.h"
#include "core/UDMServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

namespace {
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}
} // namespace

BENCH("reports")
{
    TestInstall inst;
    if (!benchclinic::fill(inst) || !benchclinic::spreadItemsOverTheYear(inst))
        return;
    inst.exec("tcm", "ANALYZE");
    Clock::setFixed(QDateTime(QDate(2024, 12, 30), QTime(18, 0)));
    TDMServer &dm = inst.dm();
    QList<FeeReport::Staff> staff;
    for (int i = 1; i <= 9; ++i)
        staff << FeeReport::Staff{QString::number(i), QStringLiteral("医生%1").arg(i), QStringLiteral("1000,5000,5|5000,100000,8")};

    const auto run = [](const std::function<int()> &report) {
        QList<double> ms;
        int rows = 0;
        for (int i = 0; i < 15; ++i) {
            QElapsedTimer t;
            t.start();
            rows = report();
            ms << t.nsecsElapsed() / 1e6;
        }
        return qMakePair(median(ms), rows);
    };
    const auto daily = [&dm](const QString &drId) {
        return [&dm, drId] {
            const FeeReport::Period p = FeeReport::monthPeriod(2024, 6);
            const auto sums = FeeReport::readDays(dm, QStringLiteral("1"), p, FeeState::Paid, drId);
            const FeeReport::Daily d = FeeReport::buildDaily(2024, 6, sums.value_or(QList<FeeReport::Sum>()),
                                                             QStringLiteral("1000,5000,5|5000,100000,8"), !drId.isEmpty());
            return sums ? int(sums->size()) : -1;
        };
    };
    auto r = run(daily(QString()));
    bench::report(QStringLiteral("daily report of a month, all staff (%1 sums), median").arg(r.second), r.first, "ms");
    r = run(daily(QStringLiteral("7")));
    bench::report(QStringLiteral("daily report of a month, one member (%1 sums), median").arg(r.second), r.first, "ms");
    r = run([&dm, &staff] {
        const auto sums = FeeReport::readStaff(dm, QStringLiteral("1"), FeeReport::yearPeriod(FeeReport::kThisYear, Clock::today()), staff);
        FeeReport::buildYearly(staff, sums.value_or(QList<FeeReport::Sum>()));
        return sums ? int(sums->size()) : -1;
    });
    bench::report(QStringLiteral("yearly report by staff member (%1 sums), median").arg(r.second), r.first, "ms");
    r = run([&dm] {
        const auto sums = FeeReport::readDays(dm, QStringLiteral("1"), FeeReport::monthPeriod(2024, 6), FeeState::Refunded);
        FeeReport::buildRefunds(2024, 6, sums.value_or(QList<FeeReport::Sum>()));
        return sums ? int(sums->size()) : -1;
    });
    bench::report(QStringLiteral("refund list of a month (%1 sums), median").arg(r.second), r.first, "ms");

    // What the user waits for: "查询" on the year report of the fee page, the read in a worker, from the
    // click to the figures in the grid, with the longest the window thread was held; interleaved with
    // the same read and build run straight through on the window thread, as the page used to.
    TFeeFrm page;
    page.ShopId = QStringLiteral("1");
    page.UserId = QStringLiteral("1");
    page.Power = QStringLiteral("收费:1,日报表:1,年报表:1");
    page.staff = staff;
    page.resize(1300, 720);
    page.show();
    page.pg->setCurrentWidget(page.tsYear);
    QCoreApplication::processEvents();
    QList<double> clickMs, stallMs, syncMs;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        const auto sums = FeeReport::readStaff(dm, QStringLiteral("1"), FeeReport::yearPeriod(FeeReport::kThisYear, Clock::today()), staff);
        FeeReport::buildYearly(staff, sums.value_or(QList<FeeReport::Sum>()));
        syncMs << t.nsecsElapsed() / 1e6;

        QElapsedTimer tick;
        qint64 last = 0, worst = 0;
        QTimer meter;
        meter.setInterval(2);
        QObject::connect(&meter, &QTimer::timeout, [&] {
            worst = std::max(worst, tick.nsecsElapsed() - last);
            last = tick.nsecsElapsed();
        });
        meter.start();
        tick.start();
        t.restart();
        page.pnlYRPClick();
        const qint64 clickReturned = tick.nsecsElapsed();
        while (page.reportLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        clickMs << t.nsecsElapsed() / 1e6;
        stallMs << std::max(worst, clickReturned) / 1e6;
    }
    // Where the worker's time goes: its own data module opened, then the read on its fresh connection.
    QList<double> openMs, freshReadMs;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        TDMServer own(inst.dir());
        openMs << t.nsecsElapsed() / 1e6;
        t.restart();
        FeeReport::readStaff(own, QStringLiteral("1"), FeeReport::yearPeriod(FeeReport::kThisYear, Clock::today()), staff);
        freshReadMs << t.nsecsElapsed() / 1e6;
    }
    bench::report(QStringLiteral("  of which the worker's own data module opened, median"), median(openMs), "ms");
    bench::report(QStringLiteral("  and the read on its fresh connection, median"), median(freshReadMs), "ms");
    const double click = median(clickMs), stall = *std::max_element(stallMs.begin(), stallMs.end());
    bench::report(QStringLiteral("year report: 查询 to the figures in the grid, median"), click, "ms");
    bench::report(QStringLiteral("  baseline: the same read and build straight through, median (window frozen as long)"),
                  median(syncMs), "ms");
    bench::report(QStringLiteral("  longest window-thread stall meanwhile, any round (goal < 100 ms)"), stall, "ms");
    if (stall >= 100)
        bench::fail(QStringLiteral("the year report held the window thread %1 ms").arg(stall));
    if (click > 400)
        bench::fail(QStringLiteral("the year report's figures came %1 ms after 查询, goal 400 ms").arg(click));
    Clock::reset();
}
