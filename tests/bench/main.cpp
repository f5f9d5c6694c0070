#include "Bench.h"

#include <QApplication>
#include <QStringList>

namespace bench {
std::vector<Case> &registry()
{
    static std::vector<Case> cases;
    return cases;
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
    QApplication app(argc, argv);
    const QStringList wanted = app.arguments().mid(1);
    for (const auto &c : bench::registry()) {
        if (!wanted.isEmpty() && !wanted.contains(QString::fromUtf8(c.name)))
            continue;
        QTextStream(stdout) << "== " << c.name << Qt::endl;
        c.run();
    }
    return bench::g_failures > 0 ? 1 : 0;
}
