#pragma once
// The customer list's reads: the search conditions (name prefix, telephone tail, day added), the seven
// ranges of the day added, a page of ten customers with its total, and the package and balance texts.
// Ranges are half-open on days, a bad cipher field shows empty, % and _ are plain characters.
#include "core/ClassUnit.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <optional>

class TDMServer;

namespace CustomerList {

// A WHERE clause over pat with its bound values and the order that walks its index.
struct Condition {
    QString where;
    QVariantList values;
    QString order;
};

// Customers of the clinic whose name begins with prefix, as typed.
Condition byName(const QString &shopId, const QString &prefix);
// Customers whose telephone ends with these four digits.
Condition byTel1(const QString &shopId, int tel1);
// Customers added on the days [from, to).
Condition byAdded(const QString &shopId, const QDate &from, const QDate &to);

// The search box: a text beginning with a digit is a telephone tail (exactly four digits, else nothing
// is searched), any other text a name prefix; a text with a single quote and the empty text search
// nothing (nullopt).
std::optional<Condition> forText(const QString &shopId, const QString &text);

// The range labels "[今日注册新客户]" ... "[去年]", left to right.
enum class Range { Today, Week, Month, FirstHalf, SecondHalf, ThisYear, LastYear };
const QStringList &rangeCaptions();
// The days [from, to) of a range.
QPair<QDate, QDate> bounds(Range r, const QDate &today);

constexpr int kPerPage = 10;
// "查看" for a held package, else "[购买]".
QString packageText(int packageTag);
// "[充值]" for a balance of 0 or less as a whole number, else the balance followed by "[充值]".
QString balanceText(double pay);
// A customer's balance (principal) and package mark as stored; nullopt when unreadable or not there.
struct CardFigures {
    double pay = 0;
    int packageTag = 0;
};
std::optional<CardFigures> readCardFigures(TDMServer &dm, int patId);
// Pages of a total: one per started group of ten, at least one.
int pageCount(int total);

struct Page {
    bool ok = false;
    int total = 0;
    QList<TPatList> rows; // the page's customers: current age, deciphered telephone and address
};
// Page p (from 1) of the customers under the condition; ok false when a read failed (reported).
Page read(TDMServer &dm, const Condition &c, int page);

// The first rows under the condition for the registration's search list.
struct Hit {
    int patId = 0;
    QString name;
    QString gender;
    QString age; // current age
    QString tel; // deciphered
};
std::optional<QList<Hit>> find(TDMServer &dm, const Condition &c, int limit);

}
