#pragma once
// The registration log's reads: the seven periods and one page of ten registrations with the total.
// A period is [first day, day after the last); a bad cipher field shows empty.
#include "core/ClassUnit.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class TDMServer;

namespace RegLog {

// The period labels "[今日]" ... "[去年]", left to right.
enum class Period { Today, ThisMonth, LastMonth, FirstHalf, SecondHalf, ThisYear, LastYear };
const QStringList &periodCaptions();
// The days [from, to) of a period.
QPair<QDate, QDate> bounds(Period p, const QDate &today);

constexpr int kPerPage = 10;
// Pages of a total: one per started group of ten; none for no row.
int pageCount(int total);

struct Page {
    bool ok = false;
    int total = 0;
    QList<TPatList> rows; // wrdate, clinicType, name, gender, age, title, address, tel, disease, drName
};
// Page p (from 1) of the clinic's registrations on the days [from, to), each with its own staff name.
Page read(TDMServer &dm, const QString &shopId, const QDate &from, const QDate &to, int page,
          const std::function<QString(const QString &drId)> &staffName);

}
