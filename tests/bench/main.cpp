#include "Bench.h"
#include "core/AppSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QStringList>
#include <cstdio>

// With VORN_TRACE_EVENTS set, every outermost event delivery of 5 ms or more is printed to stderr with
// its receiver (and the receiver's parent), so a window-thread stall can be pinned on the event that held it.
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
        if (!trace || depth > 0)
            return QApplication::notify(o, e);
        ++depth;
        QElapsedTimer t;
        t.start();
        const int type = e->type();
        const QString cls = QString::fromLatin1(o->metaObject()->className());
        QString name = o->objectName();
        if (o->parent())
            name += QStringLiteral(" in ") + QString::fromLatin1(o->parent()->metaObject()->className());
        const bool r = QApplication::notify(o, e);
        --depth;
        const double ms = t.nsecsElapsed() / 1e6;
        if (ms >= 5)
            fprintf(stderr, "EVT at %.1f ms: %.1f ms type %d %s %s\n", since.nsecsElapsed() / 1e6 - ms, ms, type,
                    qPrintable(cls), qPrintable(name));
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
