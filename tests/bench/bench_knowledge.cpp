// The knowledge editors on the large dictionary: "保存" in 中药维护 (a herb's price changed) while the
// main window holds the dictionary and the price list, until the lists holding the change have taken
// over. Beside it, the same reload done on the window thread.
#include "Bench.h"
#include "BenchClinic.h"
#include "StallMeter.h"

#include "common/TestInstall.h"
#include "core/MainWin.h"
#include "core/TreeOutline.h"
#include "knowledge/HerbUpt.h"
#include "knowledge/HerbUptLogic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

BENCH("knowledge")
{
    TestInstall in;
    if (!in.ok() || !benchclinic::fillDictionary(in)) {
        QTextStream(stdout) << "skipped: " << in.error() << Qt::endl;
        return;
    }
    const auto added = HerbUptLogic::add(in.dm(), QStringLiteral("1"), QStringLiteral("黄芪"), QString(), QString(),
                                         QStringLiteral("0.12"));
    if (!added.message.isEmpty()) {
        bench::fail(QStringLiteral("the herb could not be added: %1").arg(added.message));
        return;
    }
    TMainWinFrm w;
    w.ShopId = QStringLiteral("1");
    if (!w.GetAliases() || !w.GetHerbPriceList()) {
        bench::fail(QStringLiteral("the lists did not load"));
        return;
    }
    w.Dict.buildIndexes();
    THerbUptFrm f;
    f.resize(1000, 700);
    f.show();
    QApplication::processEvents();
    // The tree as the clinic keeps it (the form reads it when shown).
    f.setNodes({{QStringLiteral("补虚药"), 0}, {QStringLiteral("补气药"), 1}, {QStringLiteral("黄芪"), 2}});
    const auto herb = f.tvDrug->findItems(QStringLiteral("黄芪"), Qt::MatchExactly | Qt::MatchRecursive);
    if (herb.isEmpty()) {
        bench::fail(QStringLiteral("the herb is not in the tree"));
        return;
    }
    f.tvDrug->setCurrentItem(herb.first());
    f.tvDrugClick();

    QList<double> stalls, inMs, oldWay;
    bool seen = true;
    for (int round = 0; round < 5; ++round) {
        // The old way: the whole reload on the window thread.
        {
            QElapsedTimer t;
            t.start();
            w.GetAliases();
            w.GetHerbPriceList();
            w.Dict.buildIndexes();
            oldWay << t.nsecsElapsed() / 1e6;
        }
        const QString price = QString::number(1 + round) + QStringLiteral(".50");
        f.edtprice->setText(price);
        QEventLoop loop;
        const auto c = QObject::connect(&w, &TMainWinFrm::listsReloaded, &loop, &QEventLoop::quit);
        StallMeter meter;
        QElapsedTimer t;
        t.start();
        f.btnSave->click();
        if (w.reloadingLists())
            loop.exec();
        inMs << t.nsecsElapsed() / 1e6;
        stalls << meter.worstMs();
        QObject::disconnect(c);
        seen = seen && qFuzzyCompare(w.GetHerbPriceById(added.id, QStringLiteral("1")), price.toDouble());
    }
    const double worst = *std::max_element(stalls.begin(), stalls.end());
    QTextStream(stdout) << w.LstAliases.count() << " dictionary entries, " << w.LstHerbPrice.count()
                        << " prices; 5 rounds" << Qt::endl;
    bench::report(QStringLiteral("longest window-thread stall after 保存 in 中药维护"), worst, QStringLiteral("ms"));
    bench::report(QStringLiteral("  median of the rounds"), bench::median(stalls), QStringLiteral("ms"));
    bench::report(QStringLiteral("  保存 to the new lists in use, median"), bench::median(inMs), QStringLiteral("ms"));
    bench::report(QStringLiteral("baseline: the same reload on the window thread (the window held meanwhile), median"),
                  bench::median(oldWay), QStringLiteral("ms"));
    QTextStream(stdout) << "goal: stall < 100 ms: " << (worst < 100 ? "met" : "NOT met") << Qt::endl;
    if (!seen)
        bench::fail(QStringLiteral("the main window's price list did not take the saved price"));
    if (worst >= 100)
        bench::fail(QStringLiteral("the window thread stalled %1 ms after 保存 in 中药维护").arg(worst));
}
