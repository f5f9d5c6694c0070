/*
 * Turns the texts typed in the pharmacy dialogs into checked numbers and bound SQL values, and
 * supplies the item search and the statement that lowers stock. A line's quantity and price go
 * through checkLine first; qtyOf and priceOf then parse the same texts again with the same Figures
 * calls, so their results count only after checkLine returned an empty message. Only search reads
 * the database. decrement merely builds a statement, which the caller has to run inside its own
 * transaction.
 */
#include "pharmacy/StockLogic.h"

#include "core/Clock.h"
#include "core/DbColumns.h"
#include "core/Figures.h"
#include "core/Money.h"
#include "core/UDMServer.h"

#include <QRegularExpression>

namespace StockLogic {

const QStringList &classNames()
{
    static const QStringList names{QStringLiteral("中药"), QStringLiteral("成药"), QStringLiteral("耗材")};
    return names;
}

int classIdOf(int index)
{
    return index < 0 ? 1 : index + 1;
}

bool isInteger(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d+$"));
    return re.match(text.trimmed()).hasMatch();
}

bool isNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return re.match(text.trimmed()).hasMatch();
}

QString checkLine(const QString &qty, const QString &price, bool priceOptional, const QString &msgQty,
                  const QString &msgQtyPositive, const QString &msgPrice)
{
    const QString q = Figures::problem(Figures::count(qty, false),
                                       {msgQty, msgQtyPositive, Figures::kMsgQuantityTooLarge, {}, {}});
    if (!q.isEmpty())
        return q;
    if (priceOptional && price.trimmed().isEmpty())
        return {};
    return Figures::problem(Figures::unitPrice(price),
                            {msgPrice, Figures::kMsgPriceNegative, Money::kMsgTooLarge, Figures::kMsgPricePlaces, {}});
}

qlonglong qtyOf(const QString &qty)
{
    return qlonglong(Figures::count(qty, false).value);
}

double priceOf(const QString &price)
{
    return Figures::unitPrice(price).value;
}

QVariantList dayRange(const QDate &from, const QDate &to)
{
    // The end bound is exclusive: 1 May to 3 May gives 1 May 00:00 and 4 May 00:00, so a query
    // using >= and < still finds a row stamped late on 3 May.
    return {QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))};
}

QDateTime today()
{
    return QDateTime(Clock::today(), QTime(0, 0));
}

QString dateText(const QString &stored)
{
    // "2024-05-03 00:00:00" becomes "2024-05-03"; a text of ten characters or fewer comes back
    // whole.
    return stored.left(10);
}

QVariant shop(const QString &shopId)
{
    // Text that is not a whole number becomes 0.
    return shopId.trimmed().toInt();
}

QVariant txt(const QString &text)
{
    // A default-constructed QString is null, which differs from an empty one; only the null case
    // needs replacing.
    return text.isNull() ? QStringLiteral("") : text;
}

std::optional<QList<Found>> search(TDMServer &dm, const QString &shopId, const QString &text, int limit)
{
    // instr() matches the text as it stands: "%" and "_" are plain characters here.
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT id, name, spec, bigUnit, unit, supplier, classId FROM herb "
                       "WHERE shopId = ? AND flag = 1 AND instr(name, ?) > 0 ORDER BY strlen, id LIMIT ?"),
        {shop(shopId), text.trimmed(), limit});
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    QList<Found> out;
    for (int r = 0; r < rows->rowCount(); ++r)
        out.append({c.text(r, "id"), c.text(r, "name"), c.text(r, "spec"), c.text(r, "bigUnit"), c.text(r, "unit"),
                     c.text(r, "supplier"), c.text(r, "classId")});
    return out;
}

SqlStatement decrement(const QVariant &shop, const QVariant &qty, qlonglong itemId)
{
    return {QStringLiteral("UPDATE herb SET stock = stock - ? WHERE shopId = ? AND id = ?"), {qty, shop, itemId}};
}

} // namespace StockLogic
