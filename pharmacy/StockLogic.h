#pragma once
// What the pharmacy's documents share: the clinic they belong to, number checks of typed quantities,
// day ranges of the lists, the item search of the stock-in and wastage dialogs, and the class names.
// Every stock movement is a relative update of herb.stock inside its document's transaction.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class TDMServer;
struct SqlStatement;

namespace StockLogic {

// "中药", "成药", "耗材": classId is the position plus one.
const QStringList &classNames();
// The class id of a choice position (1 when nothing is chosen).
int classIdOf(int index);

// A whole number as typed (blanks around it allowed): "12", "-3"; not "2.5", "", "1e3".
bool isInteger(const QString &text);
// A movement line's unit: the unit the item's stock is kept in (bind shop, item id, then the typed unit
// for an item that has none).
inline const QString kStockUnit =
    QStringLiteral("COALESCE(NULLIF((SELECT bigUnit FROM herb WHERE shopId = ? AND id = ?), ''), ?)");
// The one statement that takes qty out of an item's stock (a relative update, so concurrent
// documents add up).
SqlStatement decrement(const QVariant &shop, const QVariant &qty, qlonglong itemId);
// A decimal number as typed: "12", "2.5", "-0.5"; not "", "abc", "1,5".
bool isNumber(const QString &text);
// A movement line's typed quantity (whole units, above 0, below the quantity limit) and cost per unit
// (Figures::unitPrice; an empty price passes where priceOptional), read as the stock-in and the wastage
// dialogs read them: the first wrong one's message in the dialog's words, empty when both are right.
QString checkLine(const QString &qty, const QString &price, bool priceOptional, const QString &msgQty,
                  const QString &msgQtyPositive, const QString &msgPrice);
// The values of a line that checkLine passed.
qlonglong qtyOf(const QString &qty);
double priceOf(const QString &price);

// The bounds [from 00:00, day after to 00:00) of a list's period, as bound values.
QVariantList dayRange(const QDate &from, const QDate &to);
// Today at 00:00 (the date of a document), from the program's clock.
QDateTime today();
// The date part of a stored date text.
QString dateText(const QString &stored);

// One item found by name.
struct Found {
    QString id;
    QString name;
    QString spec;
    QString bigUnit;
    QString unit;
    QString supplier;
    QString classId;
};
// At most `limit` items in use (flag 1) of the clinic whose name contains the trimmed text, the text
// taken literally; nullopt when the read failed (reported by the data module).
std::optional<QList<Found>> search(TDMServer &dm, const QString &shopId, const QString &text, int limit = 10);

// The signed-in clinic as a bound value.
QVariant shop(const QString &shopId);
// A text as a bound value: an empty text is stored as '' (never NULL), so comparisons find it.
QVariant txt(const QString &text);

} // namespace StockLogic
