// The money reports on a clinic file of 1,000,000 items spread over one year: the daily report of a
// month (all staff, and one member with the commission) and the yearly report by staff member, each
// read and laid out as the fee page shows it.
#include "Bench.h"
#include "BenchClinic.h"
#include "billing/FeeReportLogic.h"
#include "common/TestInstall.h"
#include "core/Clock.h"

#include <QElapsedTimer>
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
        const auto sums = FeeReport::readStaff(dm, QStringLiteral("1"), FeeReport::yearPeriod(FeeReport::kThisYear, Clock::today()));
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
    Clock::reset();
}
