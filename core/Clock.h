#pragma once
#include <QDateTime>

// Every "today", "now" and number stamp reads this one clock; tests fix it.
namespace Clock {
QDateTime now();
QDate today();
void setFixed(const QDateTime &when);  // tests only
void reset();                          // back to the system clock
}
