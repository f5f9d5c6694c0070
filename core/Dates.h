#pragma once
// The date helpers of the lists and reports. Dates are local dates; "today" is Clock::today().
// The program's own date texts are year first: 2024-3-1 or 2024-03-01, with "-", "/" or "." between
// the parts, optionally followed by a blank and a time.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Dates {

// The date (and time, when one follows after a blank or an ISO "T") of a year-first text, whatever
// the machine's date format; invalid for a text it cannot read.
QDateTime ConverDate(const QString &dt);
// The date of such a text; the stored form "yyyy-MM-dd[ HH:mm:ss]" is read without a pattern match, so
// lists that read a date per row stay cheap. Invalid for a text it cannot read.
QDate DateOf(const QString &dt);
// The same reading for texts with "/" or "." separators (the therapy editor); ok false when unreadable.
QDateTime FormatDate(const QString &dt, bool *ok = nullptr);

// The age shown today for an age recorded on the record date `birthday`: under 17 whole years with one
// decimal (months / 12), else whole years. An unreadable record date shows the recorded age.
QString CalaAge(double age, const QString &birthday);
// The same for a record date already read (invalid: the recorded age) and the day it is shown on.
QString CalaAge(double age, const QDate &recorded, const QDate &today);

// "一月" ... "十二月".
const QStringList &monthNames();
// Month number of a month name; a text that is no month name gives 12.
int GetMonth(const QString &mn);

// The period names of a report's period box: "今天", "本月", "上月", "一月" up to this month, "今年", "去年".
QStringList GetSearchDate();

// The bounds of a report period. dt: "今天"/"今日", "今年", "去年" or a year number; mn a month name.
// day "1": dt2 is the first day of the next month, else the last day of the month. Texts carry no
// leading zeros, except "今天" (yyyy-MM-dd). False (both texts empty) when dt names no year.
bool GetDateOfSearch(const QString &dt, const QString &mn, QString &dt1, QString &dt2, const QString &day);

} // namespace Dates
