// The cashier's figures on a clinic file of 1,000,000 items: the day's visit list, opening a visit,
// and one settlement transaction on the file as it runs (synchronous=FULL, WAL).
#include "Bench.h"
#include "BenchClinic.h"
#include "billing/Fee.h"
#include "billing/FeeLogic.h"
#include "common/TestInstall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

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

// The first open of the fee page in a process, as the tile "收费" does it: the page made (its first tab;
// the report tabs follow in later turns), docked into the sheet on the screen and shown in the tile's
// event, as the main window does, then painted. The longest event the window thread is held by is the
// stall the user sees; the goal is on it.
BENCH("fee.open")
{
    TestInstall inst;
    if (!inst.ok())
        return;
    {
        // As in the program, windows with Chinese text were on the screen before (the sign-in, the main
        // window): the font system is up, its first start is not the page's.
        QLabel before(QStringLiteral("用户登陆 收费 日报表 年报表 0123456789"));
        before.show();
        before.repaint();
        QCoreApplication::processEvents();
    }
    // The main window's sheet the page docks into, on the screen before the click.
    QWidget sheet;
    sheet.setObjectName(QStringLiteral("tsFee"));
    auto *sheetLayout = new QVBoxLayout(&sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheet.resize(1300, 720);
    sheet.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // The open is one event, as the tile's click; the report tabs, the page's layout and paints follow
    // as events of their own. The watch names the longest of them.
    std::optional<bench::EventWatch> events(std::in_place);
    QElapsedTimer t;
    t.start();
    TFeeFrm *page = nullptr;
    double built = 0;
    QObject tile;
    tile.setObjectName(QStringLiteral("tile 收费"));
    QTimer::singleShot(0, &tile, [&] {
        page = new TFeeFrm(TFeeFrm::Parts::InSteps);
        page->ShopId = QStringLiteral("1");
        page->UserId = QStringLiteral("1");
        page->Power = QStringLiteral("收费:1,日报表:1,年报表:1");
        page->staff = {{QStringLiteral("2"), QStringLiteral("王明中"), QString()}};
        // Docked and shown in the click, as the main window opens a page into its sheet; it paints in
        // the next turn.
        sheetLayout->addWidget(page);
        page->show();
        built = t.nsecsElapsed() / 1e6;
    });
    while (!page)
        QCoreApplication::processEvents();
    while (page->partsLeft())
        QCoreApplication::processEvents();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const double whole = t.nsecsElapsed() / 1e6;
    const bench::Event longest = events->longest();
    events.reset();
    bench::report(QStringLiteral("first open of the fee page: the tile's event (first tab made and shown)"), built, "ms");
    bench::report(QStringLiteral("first open of the fee page: until every tab is made and the window thread is free"), whole, "ms");
    bench::report(QStringLiteral("first open of the fee page: longest window-thread event (goal <= 50 ms)"), longest.ms, "ms");
    QTextStream(stdout) << "  its longest event: " << longest.text() << Qt::endl;
    // The report tabs as the cashier first opens them.
    for (QWidget *tab : {page->tsDay, page->tsYear, page->tsBack}) {
        t.restart();
        page->pg->setCurrentWidget(tab);
        page->repaint();
        QCoreApplication::processEvents();
        bench::report(QStringLiteral("  first view of the tab %1").arg(tab->objectName()), t.nsecsElapsed() / 1e6, "ms");
    }
    delete page;
    if (longest.ms > 50)
        bench::fail(QStringLiteral("the first open of the fee page held the window thread %1 ms in one event").arg(longest.ms));
}
