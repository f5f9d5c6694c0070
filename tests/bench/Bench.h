#pragma once
// A tiny registry of benchmark cases; vorn-bench runs them all, or those named on its command line.
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

struct Case {
    const char *name;
    std::function<void()> run;
};

std::vector<Case> &registry();

struct Registrar {
    Registrar(const char *name, std::function<void()> fn) { registry().push_back({name, std::move(fn)}); }
};

// A part of a case that runs in a process of its own ("vorn-bench --child NAME ARGS..."), to meet what a
// fresh process meets; it prints its figures on stdout and answers with its exit code.
struct Child {
    const char *name;
    std::function<int(const QStringList &args)> run;
};

std::vector<Child> &children();

struct ChildRegistrar {
    ChildRegistrar(const char *name, std::function<int(const QStringList &)> fn)
    {
        children().push_back({name, std::move(fn)});
    }
};

// Prints one figure as "name: value unit".
void report(const QString &what, double value, const QString &unit);

// Prints "FAILED: why"; vorn-bench then exits with 1 after the remaining cases.
void fail(const QString &why);

// The longest outermost event delivery on the window thread while an EventWatch lives: vorn-bench's
// application times every delivery then, so a stall can be pinned on the event that held the thread.
struct Event {
    double ms = 0;      // how long its delivery held the thread
    double atMs = 0;    // when it began, from the watch's start
    int type = 0;       // QEvent::Type
    QString receiver;   // class and object name of the receiver, and its parent's
    // "45.2 ms (Timer to QTimer tmr1 in TRegListFrm, 312.0 ms after the start)"
    QString text() const;
};

class EventWatch {
public:
    EventWatch();
    ~EventWatch();
    EventWatch(const EventWatch &) = delete;
    EventWatch &operator=(const EventWatch &) = delete;
    const Event &longest() const { return m_longest; }
    // The longest of the deliveries to objects whose parent is of that class (e.g. the turns a form
    // runs on timers of its own); an empty event when there was none.
    Event longestIn(const QString &parentClass) const { return m_byParent.value(parentClass); }
    // Called by the application for every outermost delivery (began: ns on the watch's clock).
    void delivered(qint64 beganNs, qint64 ns, int type, const char *cls, const QString &name, const char *parentCls,
                   const QString &parentName);
    qint64 nowNs() const { return m_clock.nsecsElapsed(); }

private:
    QElapsedTimer m_clock;
    Event m_longest;
    QHash<QString, Event> m_byParent;
};

// The middle one of the measured values.
inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace bench

#define BENCH_CAT2(a, b) a##b
#define BENCH_CAT(a, b) BENCH_CAT2(a, b)
#define BENCH(name)                                                                  \
    static void BENCH_CAT(bench_fn_, __LINE__)();                                    \
    static bench::Registrar BENCH_CAT(bench_reg_, __LINE__)(name, BENCH_CAT(bench_fn_, __LINE__)); \
    static void BENCH_CAT(bench_fn_, __LINE__)()
