// Pharmacy figures on a large clinic file: the day's prescription list, one dispensing transaction
// and the stock list of 5,000 items (the read and the page's grid).
#include "Bench.h"
#include "common/TestInstall.h"
#include "pharmacy/pharmacy.h"
#include "pharmacy/pharmacyLogic.h"

#include <QApplication>
#include <QDate>
#include <QTableWidget>

namespace {

// 100,000 patients, 300,000 prescription headers over a year (150 of them today's for clinic 1, 30 of
// those paid), 1,500,000 items, 5,000 stock items of clinic 1 and 5,000 of clinic 2.
const char *kFill[] = {
    "INSERT INTO pat (patId, shopId, name, gender, age, tel, tel1) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) "
    "SELECT x, 1 + x % 3, '患者' || x, '男', 40, '9F86D081884C7D659A2FEAA0C55AD015', x % 10000 FROM c",
    "INSERT INTO herb (id, shopId, name, pinyin, price, bigUnit, unit, classId, spec, strlen, flag, stock) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000) "
    "SELECT 1 + (x - 1) % 5000, 1 + (x - 1) / 5000, '药品' || x, 'YP', 0.12, 'g', 'g', 1, '饮片', 2 + x % 3, 1, 100000 "
    "FROM c",
    "INSERT INTO his_item_lst (id, shopid, outpatNum, prNo, patid, feeState, helpTisane, prType, outState, wrDate) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300000) "
    "SELECT x, 1 + x % 3, 'N' || x, 'P' || x, 1 + x % 100000, 1, '', 1 + x % 2, 1, "
    "strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || (x % 360) || ' days', '+' || (x % 600) || ' minutes') FROM c",
    "INSERT INTO his_item_lst (id, shopid, outpatNum, prNo, patid, feeState, helpTisane, prType, outState, wrDate) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 150) "
    "SELECT 300000 + x, 1, 'T' || x, 'T' || x, 1 + x * 37 % 100000, CASE WHEN x <= 30 THEN 1 ELSE 0 END, "
    "CASE WHEN x % 4 = 0 THEN '代煎' ELSE '' END, 1, 0, '2024-12-30 ' || printf('%02d:%02d:00', 8 + x / 20, x % 60) "
    "FROM c",
    "INSERT INTO his_item (shopid, outpatNum, prNo, itemId, itemName, itemDosage, itemUnit, itemBigUnit, days, itemNum, "
    "itemPrice, itemSum, prType, grpNo, feeState, wrDate) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1500000) "
    "SELECT 1 + (x / 5) % 3, 'N' || (1 + x / 5), 'P' || (1 + x / 5), 1 + x % 5000, '药品' || (1 + x % 5000), '10', 'g', "
    "'g', 7, 70, 0.12, 8.4, 1, 1, 1, '2024-06-01 09:00:00' FROM c",
    "INSERT INTO his_item (shopid, outpatNum, prNo, itemId, itemName, itemDosage, itemUnit, itemBigUnit, days, itemNum, "
    "itemPrice, itemSum, prType, grpNo, feeState, wrDate) "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1800) "
    "SELECT 1, 'T' || (1 + (x - 1) / 12), 'T' || (1 + (x - 1) / 12), 1 + x * 7 % 5000, '药品' || x, '10', 'g', 'g', 7, 70, "
    "0.12, 8.4, 1, 1, CASE WHEN x <= 360 THEN 1 ELSE 0 END, '2024-12-30 09:00:00' FROM c",
};

} // namespace

BENCH("pharmacy")
{
    TestInstall inst;
    if (!inst.ok()) {
        QTextStream(stdout) << "skipped: " << inst.error() << Qt::endl;
        return;
    }
    QElapsedTimer fill;
    fill.start();
    for (const char *sql : kFill)
        if (!inst.exec("tcm", sql))
            return;
    // No ANALYZE: a clinic file in use has no statistics either.
    bench::report("filling the clinic file (300,000 prescriptions, 1,500,000 items, 10,000 stock items)",
                  fill.elapsed() / 1000.0, "s");
    TDMServer &dm = inst.dm();
    const QString shop = QStringLiteral("1");

    QList<double> ms;
    int rows = 0;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        const auto r = PharmacyLogic::dayPrescriptions(dm, shop, QDate(2024, 12, 30));
        ms << t.nsecsElapsed() / 1e6;
        rows = r ? int(r->size()) : -1;
    }
    bench::report(QStringLiteral("the day's prescription list (%1 rows), median").arg(rows), bench::median(ms), "ms");

    ms.clear();
    int done = 0;
    for (int i = 1; i <= 30; ++i) {
        QElapsedTimer t;
        t.start();
        const QString n = QStringLiteral("T%1").arg(i);
        done += PharmacyLogic::dispense(dm, shop, n, n) == PharmacyLogic::Dispense::Done;
        ms << t.nsecsElapsed() / 1e6;
    }
    bench::report(QStringLiteral("dispensing a prescription of 12 items (%1 of 30 done), median").arg(done), bench::median(ms),
                  "ms");

    ms.clear();
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        const auto r = PharmacyLogic::stockList(dm, shop, 1);
        ms << t.nsecsElapsed() / 1e6;
        rows = r ? int(r->size()) : -1;
    }
    bench::report(QStringLiteral("stock list read (%1 items), median").arg(rows), bench::median(ms), "ms");

    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    TpharmacyFrm page;
    page.ShopId = shop;
    ms.clear();
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        page.pnlkCClick();
        ms << t.nsecsElapsed() / 1e6;
    }
    bench::report(QStringLiteral("stock list on the page (%1 rows), median").arg(page.sgHerbLst->rowCount()), bench::median(ms),
                  "ms");
}
