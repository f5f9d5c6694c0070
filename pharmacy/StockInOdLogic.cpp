#include "pharmacy/StockInOdLogic.h"

#include "core/DbColumns.h"
#include "core/DocNumbers.h"
#include "core/Figures.h"
#include "core/Rounding.h"
#include "core/UDMServer.h"
#include "pharmacy/StockLogic.h"

#include <QHash>

namespace StockInOdLogic {

using StockLogic::shop;
using StockLogic::txt;

std::optional<QList<OpenPlan>> openPlans(TDMServer &dm, const QString &shopId)
{
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT purchaseNo, purchaseEmployee, wrDate FROM herb_purchase_lst "
                       "WHERE shopId = ? AND state = 0 ORDER BY id DESC"),
        {shop(shopId)});
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    QList<OpenPlan> out;
    for (int r = 0; r < rows->rowCount(); ++r)
        out.append({c.text(r, "purchaseNo"), c.text(r, "purchaseEmployee"), StockLogic::dateText(c.text(r, "wrDate"))});
    return out;
}

std::optional<QList<Entry>> planEntries(TDMServer &dm, const QString &shopId, const QString &purchaseNo)
{
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT name, unit, spec, supplier, classId, id, aid, purchaseNo, purchaseNum "
                       "FROM herb_purchase WHERE shopId = ? AND purchaseNo = ? AND state = 0 ORDER BY aid"),
        {shop(shopId), purchaseNo});
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    QList<Entry> out;
    for (int r = 0; r < rows->rowCount(); ++r) {
        Entry e;
        e.name = c.text(r, "name");
        e.unit = c.text(r, "unit");
        e.spec = c.text(r, "spec");
        e.supplier = c.text(r, "supplier");
        e.classId = c.text(r, "classId");
        e.itemId = c.text(r, "id");
        e.planAid = c.text(r, "aid");
        e.purchaseNo = c.text(r, "purchaseNo");
        e.planned = c.text(r, "purchaseNum");
        out.append(e);
    }
    return out;
}

namespace {
bool stockinNumberTaken(TDMServer &dm, const QString &number)
{
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT count(*) AS n FROM herb_stockIn_lst WHERE stockinNo = ?"),
                                        {number});
    return !r || DbColumns(*r).toInt(0, "n") > 0;
}

// True when a plan of the rows is no longer open: another desk booked it in (or deleted it) meanwhile.
bool planMoved(TDMServer &dm, const QString &shopId, const QStringList &plans)
{
    for (const QString &p : plans) {
        const auto r = dm.GetDBSqlLite_Self(
            QStringLiteral("SELECT count(*) AS n FROM herb_purchase_lst WHERE shopId = ? AND purchaseNo = ? AND state = 0"),
            {shop(shopId), p});
        if (r && DbColumns(*r).toInt(0, "n") == 0)
            return true;
    }
    return false;
}
} // namespace

Outcome bookIn(TDMServer &dm, const Request &request)
{
    if (request.rows.isEmpty() || request.rows.first().name.trimmed().isEmpty())
        return {false, kMsgNoItem, {}};
    if (request.employee.trimmed().isEmpty())
        return {false, kMsgNoEmployee, {}};
    for (const Entry &e : request.rows) {
        if (const QString bad = StockLogic::checkLine(e.qty, e.price, false, kMsgQty, kMsgQtyPositive, kMsgPrice);
            !bad.isEmpty())
            return {false, bad, {}};
        if (e.itemId.trimmed().isEmpty() || e.name.trimmed().isEmpty())
            return {false, kMsgNotPicked, {}};
    }

    const QVariant s = shop(request.shopId);
    // The stock after the booking must stay below the quantity limit too.
    QHash<qlonglong, qlonglong> added;
    for (const Entry &e : request.rows)
        added[e.itemId.trimmed().toLongLong()] += StockLogic::qtyOf(e.qty);
    for (auto it = added.cbegin(); it != added.cend(); ++it) {
        const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT stock FROM herb WHERE shopId = ? AND id = ?"), {s, it.key()});
        if (!r)
            return {false, kMsgFailed, {}};
        if (r->rowCount() > 0 && DbColumns(*r).toDouble(0, "stock") + double(it.value()) >= Figures::kQuantityLimit)
            return {false, Figures::kMsgQuantityTooLarge, {}};
    }
    const QDateTime day = StockLogic::today();
    // The document belongs to the plan whose items it receives.
    QString planNo;
    QStringList plans;
    for (const Entry &e : request.rows) {
        if (e.planAid.isEmpty())
            continue;
        if (planNo.isEmpty())
            planNo = e.purchaseNo;
        if (!plans.contains(e.purchaseNo))
            plans << e.purchaseNo;
    }
    const auto taken = [&dm](const QString &n) { return stockinNumberTaken(dm, n); };
    bool planChanged = false;
    const auto save = [&](const QString &number) {
        QList<SqlStatement> list;
        // The plan closes with this booking, once: a desk that finds it closed stores nothing.
        for (const QString &p : plans) {
            list.append({QStringLiteral("UPDATE herb_purchase_lst SET state = 1 WHERE shopId = ? AND purchaseNo = ? "
                                        "AND state = 0"),
                         {s, p}, SqlStatement::ExactlyOne});
            list.append({QStringLiteral("UPDATE herb_purchase SET state = 1 WHERE shopId = ? AND purchaseNo = ?"), {s, p}});
        }
        list.append({QStringLiteral("INSERT INTO herb_stockIn_lst (shopId, stockinNo, purchaseNo, stockInEmployee, "
                                    "employee, wrDate) VALUES (?, ?, ?, ?, ?, ?)"),
                     {s, number, txt(planNo), request.employee, txt(request.userName), day}, SqlStatement::ExactlyOne});
        for (const Entry &e : request.rows) {
            const qlonglong qty = StockLogic::qtyOf(e.qty);
            const qlonglong id = e.itemId.trimmed().toLongLong();
            const QString linePlan = e.planAid.isEmpty() ? QString() : e.purchaseNo;
            list.append({QStringLiteral("INSERT INTO herb_stockIn (shopId, stockinNo, purchaseNo, id, name, innum, unit, "
                                        "area, spec, price, batchNumber, producedDate, supplier, classid, wrDate) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ") + StockLogic::kStockUnit + QStringLiteral(", ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {s, number, txt(linePlan), id, e.name.trimmed(), qty, s, id, txt(e.unit), txt(e.area), txt(e.spec),
                          StockLogic::priceOf(e.price), txt(e.batch), txt(e.producedDate), txt(e.supplier),
                          e.classId.isEmpty() ? 1 : e.classId.toInt(), day},
                         SqlStatement::ExactlyOne});
            list.append({QStringLiteral("UPDATE herb SET stock = stock + ? WHERE shopId = ? AND id = ?"), {qty, s, id}});
            // Stock stays below the quantity limit, so every sum of it stays exact.
            list.append({QStringLiteral("SELECT 1 FROM herb WHERE shopId = ? AND id = ? AND stock >= ?"),
                         {s, id, Figures::kQuantityLimit}, SqlStatement::NoRow});
        }
        if (dm.ExecLstSql(list))
            return true;
        // A plan booked in meanwhile by another desk: no number helps, stop.
        planChanged = planMoved(dm, request.shopId, plans);
        return false;
    };
    const auto takenUnlessPlanChanged = [&](const QString &n) { return !planChanged && taken(n); };
    const DocNumbers::Claimed got = DocNumbers::claimNumber(request.shopId, takenUnlessPlanChanged, save);
    if (!got.number.isEmpty())
        return {true, kMsgSaved, got.number};
    if (planChanged)
        return {false, kMsgPlanChanged, {}};
    return {false, got.usedUp ? DocNumbers::kMsgNumbersUsedUp : kMsgFailed, {}};
}

std::optional<QList<Document>> documents(TDMServer &dm, const QString &shopId, const QDate &from, const QDate &to)
{
    QVariantList values{shop(shopId)};
    values << StockLogic::dayRange(from, to);
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT stockinNo, stockInEmployee, purchaseNo, wrDate FROM herb_stockIn_lst "
                       "WHERE shopId = ? AND wrDate >= ? AND wrDate < ? ORDER BY aid DESC"),
        values);
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    QList<Document> out;
    for (int r = 0; r < rows->rowCount(); ++r)
        out.append({c.text(r, "stockinNo"), c.text(r, "stockInEmployee"), c.text(r, "purchaseNo"), StockLogic::dateText(c.text(r, "wrDate"))});
    return out;
}

std::optional<Lines> lines(TDMServer &dm, const QString &shopId, const QString &stockinNo)
{
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT name, innum, unit, price, spec, area, batchNumber, producedDate, supplier, id, aid "
                       "FROM herb_stockIn WHERE stockinNo = ? AND +shopId = ? ORDER BY aid"),
        {stockinNo, shop(shopId)});
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    Lines out;
    for (int r = 0; r < rows->rowCount(); ++r) {
        Line l;
        l.name = c.text(r, "name");
        l.qty = c.text(r, "innum");
        l.unit = c.text(r, "unit");
        l.price = Rounding::format(c.toDouble(r, "price"), 2);
        l.spec = c.text(r, "spec");
        l.area = c.text(r, "area");
        l.batch = c.text(r, "batchNumber");
        l.producedDate = c.text(r, "producedDate");
        l.supplier = c.text(r, "supplier");
        l.id = c.text(r, "id");
        l.aid = c.text(r, "aid");
        out.amount += c.toDouble(r, "innum") * c.toDouble(r, "price");
        out.rows.append(l);
    }
    return out;
}

std::optional<Statistics> statistics(TDMServer &dm, const QString &shopId, const QDate &from, const QDate &to)
{
    QVariantList values{shop(shopId)};
    values << StockLogic::dayRange(from, to);
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT name, SUM(innum) AS qty, price, unit, SUM(innum * price) AS amount FROM herb_stockIn "
                       "WHERE shopId = ? AND wrDate >= ? AND wrDate < ? "
                       "GROUP BY name, wrDate, price, unit ORDER BY wrDate, name"),
        values);
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    Statistics out;
    for (int r = 0; r < rows->rowCount(); ++r) {
        const double amount = c.toDouble(r, "amount");
        out.rows.append({c.text(r, "name"), c.text(r, "qty"), Rounding::format(c.toDouble(r, "price"), 2), c.text(r, "unit"),
                         Rounding::format(amount, 0)});
        out.total += amount;
    }
    return out;
}

} // namespace StockInOdLogic
