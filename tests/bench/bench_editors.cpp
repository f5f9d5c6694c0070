// The consultation's prescription editors as a sign-in builds them: the therapy page and the two herbal
// pages constructed, then shown once in a window (their first polish and layout, as a tab opens).
#include "Bench.h"

#include "consultation/PrescriptionEditor.h"
#include "core/Dictionary.h"
#include "prescriptions/Ope_M.h"
#include "prescriptions/pre_m.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace editorsbench {

// Measures how long the prescription pages take to construct and to appear for the first time, and
// reports medians over five rounds. A stub host answers the pages with a default visit and mostly
// empty strings; one host and one dictionary serve all pages and outlive them. Each round times
// the therapy page, then both herbal pages together, then the first showing of the therapy page
// and of herbal page 1, each in a fresh window.
class Host : public PrescriptionHost {
public:
    VisitContext v;
    const VisitContext &visit() const override { return v; }
    void markChanged() override {}
    void setTabCount(EditorSlot, int) override {}
    QString tabHint(EditorSlot) const override { return QStringLiteral("方剂"); }
    void addSecondHerbalPage() override {}
    QString GetTCM() const override { return {}; }
    QString GetMed_1() const override { return {}; }
    QString GetSymIds() const override { return {}; }
    QString primaryId() const override { return {}; }
    QString symIdsPre() const override { return {}; }
};

// Kept out of line so that a profiler can count each on its own.
[[gnu::noinline]] QWidget *buildTherapy(Host &host, const TDictionary &dict)
{
    return new TOpe_MFrm(&host, dict);
}

[[gnu::noinline]] QWidget *buildHerbal(Host &host, int pageNo, const TDictionary &dict)
{
    return new TPre_mfrm(host, pageNo, dict);
}

[[gnu::noinline]] void showOnce(QWidget *window, QWidget *page)
{
    // The window must already have its layout. Adding the page makes it a child of the window, so
    // the window's destructor deletes it.
    window->layout()->addWidget(page);
    window->show();
    // Runs the events that show() left pending, so that layout and paint work counts in the
    // caller's timing.
    QApplication::processEvents();
}

} // namespace editorsbench

BENCH("startup.editors")
{
    using namespace editorsbench;
    Host host;
    TDictionary dict;
    QList<double> therapy, herbal, therapyShown, herbalShown;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        QWidget *ope = buildTherapy(host, dict);
        therapy << t.nsecsElapsed() / 1e6;
        t.restart();
        QWidget *pre1 = buildHerbal(host, 1, dict);
        QWidget *pre2 = buildHerbal(host, 2, dict);
        herbal << t.nsecsElapsed() / 1e6;
        for (auto [page, into] : {std::pair{ope, &therapyShown}, std::pair{pre1, &herbalShown}}) {
            QWidget window;
            window.resize(1200, 800);
            new QVBoxLayout(&window);
            // Restarted once the window and its layout exist, so their construction is not
            // counted.
            t.restart();
            showOnce(&window, page);
            *into << t.nsecsElapsed() / 1e6;
        }
        // This page never enters a window, so no parent would delete it.
        delete pre2;
    }
    bench::report(QStringLiteral("therapy page built, median"), bench::median(therapy), "ms");
    bench::report(QStringLiteral("both herbal pages built, median"), bench::median(herbal), "ms");
    bench::report(QStringLiteral("therapy page's first show, median"), bench::median(therapyShown), "ms");
    bench::report(QStringLiteral("herbal page's first show, median"), bench::median(herbalShown), "ms");
}
