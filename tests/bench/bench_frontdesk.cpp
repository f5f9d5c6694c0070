// Front-desk reads on a large clinic file (100,000 customers, 200,000 registrations, 1,000,000 items):
// the customer list's searches by name prefix and by telephone tail, and a page of the registration log.
#include "Bench.h"
#include "BenchClinic.h"
#include "common/TestInstall.h"
#include "frontdesk/CustomerLogic.h"
#include "frontdesk/RegTodayLogic.h"

#include <QDate>
#include <algorithm>
#include <functional>

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Runs fn 30 times and reports the median with the rows it gave.
void measure(const QString &what, const std::function<int()> &fn)
{
    QList<double> ms;
    int rows = 0;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        rows = fn();
        ms << t.nsecsElapsed() / 1e6;
    }
    bench::report(QStringLiteral("%1 (%2), median").arg(what).arg(rows), median(ms), "ms");
}

} // namespace

BENCH("frontdesk")
{
    TestInstall inst;
    QElapsedTimer fill;
    fill.start();
    if (!benchclinic::fill(inst))
        return;
    inst.exec("tcm", "ANALYZE");
    bench::report("filling the clinic file (100,000 customers, 1,000,000 items)", fill.elapsed() / 1000.0, "s");
    TDMServer &dm = inst.dm();
    const QString shop = QStringLiteral("1");

    const auto page = [&dm](const CustomerList::Condition &c, int p) {
        return [&dm, c, p] {
            const CustomerList::Page r = CustomerList::read(dm, c, p);
            return r.ok ? r.total : -1;
        };
    };
    measure("customers by name prefix 患者1234, first page (total)", page(CustomerList::byName(shop, "患者1234"), 1));
    measure("customers by name prefix 患者1, first page (total)", page(CustomerList::byName(shop, "患者1"), 1));
    measure("customers by name prefix 患者1, page 300 (total)", page(CustomerList::byName(shop, "患者1"), 300));
    measure("customers by telephone tail 1234, first page (total)", page(CustomerList::byTel1(shop, 1234), 1));
    measure("customers of a month, first page (total)",
            page(CustomerList::byAdded(shop, QDate(2023, 1, 1), QDate(2023, 2, 1)), 1));
    measure("registration search list by tail (rows)", [&dm, shop] {
        const auto r = CustomerList::find(dm, CustomerList::byTel1(shop, 1234), 7);
        return r ? int(r->size()) : -1;
    });

    const auto staff = [](const QString &id) { return QStringLiteral("医生") + id; };
    const auto log = [&dm, shop, staff](const QDate &from, const QDate &to, int p) {
        return [&dm, shop, staff, from, to, p] {
            const RegLog::Page r = RegLog::read(dm, shop, from, to, p, staff);
            return r.ok ? r.total : -1;
        };
    };
    measure("registration log, one day, first page (total)", log(QDate(2024, 12, 30), QDate(2024, 12, 31), 1));
    measure("registration log, a month, first page (total)", log(QDate(2024, 6, 1), QDate(2024, 7, 1), 1));
    measure("registration log, the year, first page (total)", log(QDate(2024, 1, 1), QDate(2025, 1, 1), 1));
    measure("registration log, the year, page 3000 (total)", log(QDate(2024, 1, 1), QDate(2025, 1, 1), 3000));
}
