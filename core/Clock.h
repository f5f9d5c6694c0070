#pragma once
#include <QDateTime>

// Every "today", "now" and number stamp reads this one clock; tests fix it.
namespace Clock {
QDateTime now();
QDate today();
void setFixed(const QDateTime &when);  // tests only
// Tests only: the clock runs from `from`, rate times faster than real time (document numbers of
// many desks without waiting whole seconds).
void setRunning(const QDateTime &from, int rate);
void reset();                          // back to the system clock
}
