#include "Bench.h"
#include "core/AppSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QMetaObject>
#include <QStringList>
#include <cstdio>

namespace bench {
// The watches alive now; the application reports every outermost delivery to them.
static QList<EventWatch *> g_watches;
}

// Times every outermost event delivery while an EventWatch lives. With VORN_TRACE_EVENTS set, every
// outermost delivery of 5 ms or more is also printed to stderr with its receiver (and the receiver's
// parent), so a window-thread stall can be pinned on the event that held it.
class TimingApp : public QApplication {
public:
    using QApplication::QApplication;
    const bool trace = qEnvironmentVariableIsSet("VORN_TRACE_EVENTS");
    int depth = 0;
    QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    bool notify(QObject *o, QEvent *e) override
    {
        if (depth > 0 || (!trace && bench::g_watches.isEmpty()))
            return QApplication::notify(o, e);
        ++depth;
        // What names the receiver is taken before the delivery, which may delete it.
        const int type = e->type();
        const char *cls = o->metaObject()->className();
        const QString name = o->objectName();
        QObject *parent = o->parent();
        const char *parentCls = parent ? parent->metaObject()->className() : nullptr;
        const QString parentName = parent ? parent->objectName() : QString();
        const qint64 began = since.nsecsElapsed();
        const bool r = QApplication::notify(o, e);
        --depth;
        const qint64 ns = since.nsecsElapsed() - began;
        for (bench::EventWatch *w : std::as_const(bench::g_watches))
            w->delivered(w->nowNs() - ns, ns, type, cls, name, parentCls, parentName);
        const double ms = ns / 1e6;
        if (trace && ms >= 5)
            fprintf(stderr, "EVT at %.1f ms: %.1f ms type %d %s %s%s%s\n", began / 1e6, ms, type, cls,
                    qPrintable(name), parentCls ? " in " : "", parentCls ? parentCls : "");
        return r;
    }
};

namespace bench {
std::vector<Case> &registry()
{
    static std::vector<Case> cases;
    return cases;
}

std::vector<Child> &children()
{
    static std::vector<Child> list;
    return list;
}

void report(const QString &what, double value, const QString &unit)
{
    QTextStream(stdout) << what << ": " << QString::number(value, 'f', 1) << ' ' << unit << Qt::endl;
}

QString Event::text() const
{
    const char *key = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    return QStringLiteral("%1 ms (%2 to %3, %4 ms after the start)")
        .arg(ms, 0, 'f', 1)
        .arg(key ? QString::fromLatin1(key) : QStringLiteral("event %1").arg(type))
        .arg(receiver.isEmpty() ? QStringLiteral("none") : receiver)
        .arg(atMs, 0, 'f', 1);
}

EventWatch::EventWatch()
{
    m_clock.start();
    g_watches << this;
}

EventWatch::~EventWatch()
{
    g_watches.removeOne(this);
}

void EventWatch::delivered(qint64 beganNs, qint64 ns, int type, const char *cls, const QString &name,
                           const char *parentCls, const QString &parentName)
{
    const double ms = ns / 1e6;
    const QString parentClass = parentCls ? QString::fromLatin1(parentCls) : QString();
    const bool longest = ms > m_longest.ms;
    const bool longestOfParent = parentCls && ms > m_byParent.value(parentClass).ms;
    if (!longest && !longestOfParent)
        return;
    Event e;
    e.ms = ms;
    e.atMs = beganNs / 1e6;
    e.type = type;
    e.receiver = QString::fromLatin1(cls);
    if (!name.isEmpty())
        e.receiver += QLatin1Char(' ') + name;
    if (parentCls) {
        e.receiver += QStringLiteral(" in ") + parentClass;
        if (!parentName.isEmpty())
            e.receiver += QLatin1Char(' ') + parentName;
    }
    if (longest)
        m_longest = e;
    if (longestOfParent)
        m_byParent.insert(parentClass, e);
}

static int g_failures = 0;

void fail(const QString &why)
{
    ++g_failures;
    QTextStream(stdout) << "FAILED: " << why << Qt::endl;
}
} // namespace bench

int main(int argc, char **argv)
{
    // Some cases measure forms too; they need no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApp app(argc, argv);
    // As the program starts: Chinese texts, its fonts and icons, so first uses cost what they cost there.
    AppSetup::install(app);
    const QStringList wanted = app.arguments().mid(1);
    if (wanted.value(0) == QLatin1String("--child")) {
        for (const auto &c : bench::children())
            if (wanted.value(1) == QString::fromUtf8(c.name))
                return c.run(wanted.mid(2));
        return 2;
    }
    for (const auto &c : bench::registry()) {
        if (!wanted.isEmpty() && !wanted.contains(QString::fromUtf8(c.name)))
            continue;
        QTextStream(stdout) << "== " << c.name << Qt::endl;
        c.run();
    }
    return bench::g_failures > 0 ? 1 : 0;
}
