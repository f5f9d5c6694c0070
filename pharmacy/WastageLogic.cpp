/*
 * Checks write-off lines, stores them while lowering the stock, and reads the lines of a period
 * back with their amounts. save validates the texts row by row, compares the summed quantities
 * with the stock, and then runs one list of statements with an insert, a decrement and a stock
 * check for each line. The comparison beforehand serves to name the item and its stock in the
 * message; the check inside the transaction is what decides. list works on its own and only reads.
 */
#include "pharmacy/WastageLogic.h"

#include "core/DbColumns.h"
#include "core/Rounding.h"
#include "core/UDMServer.h"
#include "pharmacy/StockLogic.h"

#include <QHash>

namespace WastageLogic {

using StockLogic::shop;
using StockLogic::txt;

namespace {
// The message of the first item whose lines take more than its stock as stored now; nullopt when every
// item has enough (or the read failed: the transaction's own check stands).
std::optional<QString> aboveStock(TDMServer &dm, const QVariant &shop, const QList<Entry> &lines)
{
    // Keeps the items in the order of their first line, which a QHash does not, so the message
    // names the topmost item that exceeds its stock.
    QList<qlonglong> ids;
    QHash<qlonglong, qlonglong> taken;
    QHash<qlonglong, QString> names;
    for (const Entry &e : lines) {
        const qlonglong id = e.itemId.trimmed().toLongLong();
        if (!taken.contains(id))
            ids << id;
        // Lines of one item are added up: two lines of 6 against a stock of 10 make 12 and are
        // refused, though each alone would pass.
        taken[id] += StockLogic::qtyOf(e.qty);
        names.insert(id, e.name.trimmed());
    }
    for (const qlonglong id : ids) {
        const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT stock FROM herb WHERE shopId = ? AND id = ?"), {shop, id});
        if (!r || r->rowCount() == 0)
            continue;
        const double stock = DbColumns(*r).toDouble(0, "stock");
        if (double(taken.value(id)) > stock)
            return kMsgAboveStock.arg(names.value(id), Rounding::format(stock, 1));
    }
    return std::nullopt;
}
} // namespace

Outcome save(TDMServer &dm, const Request &request)
{
    if (request.employee.trimmed().isEmpty())
        return {false, kMsgNoEmployee};
    QList<Entry> lines;
    // The first faulty row ends the save with its message, before any statement is built.
    for (const Entry &e : request.rows) {
        if (e.name.trimmed().isEmpty() || e.qty.trimmed().isEmpty())
            continue;
        if (e.itemId.trimmed().isEmpty())
            return {false, kMsgNotPicked};
        if (const QString bad = StockLogic::checkLine(e.qty, e.price, true, kMsgQty, kMsgQtyPositive, kMsgPrice);
            !bad.isEmpty())
            return {false, bad};
        if (e.batch.trimmed().isEmpty())
            return {false, kMsgBatch};
        lines.append(e);
    }
    if (lines.isEmpty())
        return {};
    const QVariant s = shop(request.shopId);
    if (const auto above = aboveStock(dm, s, lines))
        return {false, *above};
    // Taken once, so all lines of a save carry the same date even when it runs across midnight.
    const QDateTime day = StockLogic::today();
    QList<SqlStatement> list;
    for (const Entry &e : lines) {
        const qlonglong qty = StockLogic::qtyOf(e.qty);
        const qlonglong id = e.itemId.trimmed().toLongLong();
        // kStockUnit holds three placeholders of its own, which is why shop, item id and typed
        // unit follow the quantity in the values. The chosen person goes to wastageEmployee, the
        // signed-in user to Employee.
        list.append({QStringLiteral("INSERT INTO herb_wastage (shopId, stockinNo, id, name, innum, unit, area, spec, price, "
                                    "batchNumber, producedDate, supplier, wastageEmployee, Employee, wrDate) "
                                    "VALUES (?, '', ?, ?, ?, ") + StockLogic::kStockUnit + QStringLiteral(", ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {s, id, e.name.trimmed(), qty, s, id, txt(e.unit), txt(e.area), txt(e.spec), StockLogic::priceOf(e.price),
                      e.batch.trimmed(), txt(e.producedDate), txt(e.supplier), request.employee, txt(request.userName),
                      day},
                     SqlStatement::ExactlyOne});
        // Has to stand before the check that follows: with a stock of 5 and a quantity of 6 it
        // leaves -1, the SELECT then finds a row, and NoRow makes the list fail.
        list.append(StockLogic::decrement(s, qty, id));
        // Checked again where it counts: another desk may have taken stock out since it was read.
        list.append({QStringLiteral("SELECT 1 FROM herb WHERE shopId = ? AND id = ? AND stock < 0"), {s, id},
                     SqlStatement::NoRow});
    }
    if (dm.ExecLstSql(list))
        return {true, kMsgSaved};
    // The stock is read again after a failure. If another desk has lowered it meanwhile, the user
    // sees the item and what is left; otherwise the general message appears.
    return {false, aboveStock(dm, s, lines).value_or(kMsgFailed)};
}

std::optional<List> list(TDMServer &dm, const QString &shopId, const QDate &from, const QDate &to)
{
    QVariantList values{shop(shopId)};
    // Appends the two bounds as separate values, which makes three for the three placeholders.
    values << StockLogic::dayRange(from, to);
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT name, innum, unit, price, spec, area, batchNumber, producedDate, supplier, wrDate, "
                       "Employee, id, aid FROM herb_wastage WHERE shopId = ? AND wrDate >= ? AND wrDate < ? ORDER BY aid"),
        values);
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    List out;
    for (int r = 0; r < rows->rowCount(); ++r) {
        // The total adds the unrounded amounts while each row shows one decimal, so the two can
        // differ: two amounts of 0.14 show as 0.1 each but add 0.28 to the total.
        const double amount = c.toDouble(r, "innum") * c.toDouble(r, "price");
        Row w;
        w.name = c.text(r, "name");
        w.qty = c.text(r, "innum");
        w.unit = c.text(r, "unit");
        w.price = Rounding::format(c.toDouble(r, "price"), 1);
        w.amount = Rounding::format(amount, 1);
        w.spec = c.text(r, "spec");
        w.area = c.text(r, "area");
        w.batch = c.text(r, "batchNumber");
        w.producedDate = c.text(r, "producedDate");
        w.supplier = c.text(r, "supplier");
        w.date = StockLogic::dateText(c.text(r, "wrDate"));
        w.employee = c.text(r, "Employee");
        w.id = c.text(r, "id");
        w.aid = c.text(r, "aid");
        out.total += amount;
        out.rows.append(w);
    }
    return out;
}

} // namespace WastageLogic
