#include "pharmacy/WastageLogic.h"

#include "core/Money.h"
#include "core/Rounding.h"
#include "core/UDMServer.h"
#include "pharmacy/StockLogic.h"

namespace WastageLogic {

using StockLogic::shop;
using StockLogic::txt;

Outcome save(TDMServer &dm, const Request &request)
{
    if (request.employee.trimmed().isEmpty())
        return {false, kMsgNoEmployee};
    QList<Entry> lines;
    for (const Entry &e : request.rows) {
        if (e.name.trimmed().isEmpty() || e.qty.trimmed().isEmpty())
            continue;
        if (e.itemId.trimmed().isEmpty())
            return {false, kMsgNotPicked};
        if (!StockLogic::isInteger(e.qty))
            return {false, kMsgQty};
        if (e.qty.trimmed().toLongLong() <= 0)
            return {false, kMsgQtyPositive};
        if (!e.price.trimmed().isEmpty() && !StockLogic::isNumber(e.price))
            return {false, kMsgPrice};
        if (Money::tooLarge(e.price))
            return {false, Money::kMsgTooLarge};
        if (e.batch.trimmed().isEmpty())
            return {false, kMsgBatch};
        lines.append(e);
    }
    if (lines.isEmpty())
        return {};
    const QVariant s = shop(request.shopId);
    const QDateTime day = StockLogic::today();
    QList<SqlStatement> list;
    for (const Entry &e : lines) {
        const qlonglong qty = e.qty.trimmed().toLongLong();
        const qlonglong id = e.itemId.trimmed().toLongLong();
        list.append({QStringLiteral("INSERT INTO herb_wastage (shopId, stockinNo, id, name, innum, unit, area, spec, price, "
                                    "batchNumber, producedDate, supplier, wastageEmployee, Employee, wrDate) "
                                    "VALUES (?, '', ?, ?, ?, ") + StockLogic::kStockUnit + QStringLiteral(", ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {s, id, e.name.trimmed(), qty, s, id, txt(e.unit), txt(e.area), txt(e.spec), e.price.trimmed().toDouble(),
                      e.batch.trimmed(), txt(e.producedDate), txt(e.supplier), request.employee, txt(request.userName),
                      day},
                     SqlStatement::ExactlyOne});
        list.append(StockLogic::decrement(s, qty, id));
    }
    return dm.ExecLstSql(list) ? Outcome{true, kMsgSaved} : Outcome{false, kMsgFailed};
}

std::optional<List> list(TDMServer &dm, const QString &shopId, const QDate &from, const QDate &to)
{
    QVariantList values{shop(shopId)};
    values << StockLogic::dayRange(from, to);
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT name, innum, unit, price, spec, area, batchNumber, producedDate, supplier, wrDate, "
                       "Employee, id, aid FROM herb_wastage WHERE shopId = ? AND wrDate >= ? AND wrDate < ? ORDER BY aid"),
        values);
    if (!rows)
        return std::nullopt;
    List out;
    for (int r = 0; r < rows->rowCount(); ++r) {
        const double amount = rows->toDouble(r, 1) * rows->toDouble(r, 3);
        Row w;
        w.name = rows->text(r, 0);
        w.qty = rows->text(r, 1);
        w.unit = rows->text(r, 2);
        w.price = Rounding::format(rows->toDouble(r, 3), 1);
        w.amount = Rounding::format(amount, 1);
        w.spec = rows->text(r, 4);
        w.area = rows->text(r, 5);
        w.batch = rows->text(r, 6);
        w.producedDate = rows->text(r, 7);
        w.supplier = rows->text(r, 8);
        w.date = StockLogic::dateText(rows->text(r, 9));
        w.employee = rows->text(r, 10);
        w.id = rows->text(r, 11);
        w.aid = rows->text(r, 12);
        out.total += amount;
        out.rows.append(w);
    }
    return out;
}

} // namespace WastageLogic
