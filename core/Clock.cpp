#include "Clock.h"

#include <QElapsedTimer>

namespace {
QDateTime g_fixed;
QDateTime g_from;     // a running test clock: its start
int g_rate = 0;       // and how many times faster than real time it runs
QElapsedTimer g_since;
}

namespace Clock {
QDateTime now()
{
    if (g_rate > 0)
        return g_from.addMSecs(g_since.elapsed() * g_rate);
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}
QDate today()
{
    return now().date();
}
void setFixed(const QDateTime &when)
{
    g_rate = 0;
    g_fixed = when;
}
void setRunning(const QDateTime &from, int rate)
{
    g_fixed = QDateTime();
    g_from = from;
    g_rate = rate;
    g_since.start();
}
void reset()
{
    g_fixed = QDateTime();
    g_rate = 0;
}
}
