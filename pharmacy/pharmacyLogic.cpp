/*
 * Reads the clinic's prescriptions, paid items, decoction orders and stock list from the database,
 * and books dispensing and finished decoctions with guarded updates. Result rows are copied by
 * column name into plain structs; no state is kept here between calls, so the database decides
 * what is still open. Dispensing reads the header, then the paid items, builds a statement list
 * with the header's mark in front and runs it as one transaction. When a write fails, the rows are
 * read again to tell the caller whether somebody else got there first.
 */
#include "pharmacy/pharmacyLogic.h"

#include "core/DbColumns.h"
#include "core/FeeState.h"
#include "core/Rounding.h"
#include "core/UDMServer.h"
#include "pharmacy/StockLogic.h"

namespace PharmacyLogic {

using StockLogic::shop;

// The inner join leaves out a prescription whose patient row is missing. Sorting by outState first
// puts the open ones at the top, then by time of writing, with the id settling equal times.
std::optional<QList<Prescription>> dayPrescriptions(TDMServer &dm, const QString &shopId, const QDate &day)
{
    QVariantList values{shop(shopId)};
    // The range fills the two remaining placeholders: the lower bound is included and the upper
    // one excluded, so midnight between two days belongs to the later day alone.
    values << StockLogic::dayRange(day, day);
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT p.name, p.tel, l.helpTisane, l.outState, l.prNo, l.feeState, l.outpatNum "
                       "FROM his_item_lst l JOIN pat p ON p.patId = l.patid "
                       "WHERE l.shopid = ? AND l.prType = 1 AND l.wrDate >= ? AND l.wrDate < ? "
                       "ORDER BY l.outState, l.wrDate, l.id"),
        values);
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    const FieldCipher &cipher = dm.cipher();
    QList<Prescription> out;
    out.reserve(rows->rowCount());
    for (int r = 0; r < rows->rowCount(); ++r) {
        Prescription p;
        p.name = c.text(r, "name");
        p.tel = cipher.DeCrypt(c.text(r, "tel"));
        p.decoction = c.text(r, "helpTisane");
        // Any state other than Open counts as dispensed, which is the same test dispense() uses to
        // refuse a second run.
        p.dispensed = outStateOf(c.toInt(r, "outState")) != OutState::Open;
        p.prNo = c.text(r, "prNo");
        p.feeState = feeStateOf(c.toInt(r, "feeState"));
        p.outpatNum = c.text(r, "outpatNum");
        out.append(p);
    }
    return out;
}

QString statusText(const Prescription &p)
{
    return p.dispensed ? kStateDone : kStateOpen;
}

QString statusText(const DecoctionOrder &o)
{
    return o.done ? kDecoctionDone : kDecoctionOpen;
}

// The subquery takes the header with the lowest id when several match number and patient, so one
// order gives one row. Orders come oldest id first, so with 35 open the last five appear as
// earlier ones are finished.
std::optional<QList<DecoctionOrder>> openDecoctions(TDMServer &dm, const QString &shopId)
{
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT d.patName, d.tel, d.type, d.state, d.wrDate, d.prNo, d.patid, "
                       "(SELECT l.outpatNum FROM his_item_lst l WHERE l.prNo = d.prNo AND l.patid = d.patid "
                       "ORDER BY l.id LIMIT 1) AS outpatNum "
                       "FROM his_decoction_room d WHERE d.shopid = ? AND d.state = 0 ORDER BY d.id LIMIT 30"),
        {shop(shopId)});
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    const FieldCipher &cipher = dm.cipher();
    QList<DecoctionOrder> out;
    for (int r = 0; r < rows->rowCount(); ++r) {
        DecoctionOrder o;
        o.patName = c.text(r, "patName");
        const QString stored = c.text(r, "tel");
        bool ok = false;
        // The ok flag, not an empty result, decides between the deciphered and the stored text.
        const QString plain = cipher.DeCrypt(stored, &ok);
        o.tel = ok ? plain : stored;
        o.type = c.text(r, "type");
        // The query admits state 0 alone, so done is false in the rows read here.
        o.done = c.toInt(r, "state") == 1;
        o.date = StockLogic::dateText(c.text(r, "wrDate"));
        o.prNo = c.text(r, "prNo");
        o.patId = c.text(r, "patid");
        o.outpatNum = c.text(r, "outpatNum");
        out.append(o);
    }
    return out;
}

// The unary plus in the conditions keeps SQLite from choosing an index on that column, which
// leaves the prescription number to drive the search. An empty list means nothing is paid; nullopt
// means the read failed.
std::optional<QList<Item>> paidItems(TDMServer &dm, const QString &shopId, const QString &prNo,
                                     const QString &outpatNum)
{
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT itemId, itemName, itemDosage, itemUnit, days, itemNum, itemBigUnit FROM his_item "
                       "WHERE prNo = ? AND +outpatNum = ? AND +shopid = ? AND +feeState = 1 ORDER BY id"),
        {prNo, outpatNum, shop(shopId)});
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    QList<Item> out;
    for (int r = 0; r < rows->rowCount(); ++r) {
        Item it;
        it.itemId = c.text(r, "itemId");
        it.name = c.text(r, "itemName");
        it.dosage = c.text(r, "itemDosage");
        it.unit = c.text(r, "itemUnit");
        it.days = c.text(r, "days");
        // The quantity is read twice from one column: as a number for lowering the stock, as text
        // for display.
        it.qty = c.toDouble(r, "itemNum");
        it.num = c.text(r, "itemNum");
        it.bigUnit = c.text(r, "itemBigUnit");
        out.append(it);
    }
    return out;
}

namespace {
struct Header {
    int feeState = 0;
    OutState outState = OutState::Open;
};

// Gives nullopt both for a failed read and for no matching row, so callers can't tell the two
// apart. The fee state stays a raw number that dispense() converts.
std::optional<Header> header(TDMServer &dm, const QString &shopId, const QString &prNo, const QString &outpatNum)
{
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT feeState, outState FROM his_item_lst WHERE prNo = ? AND +outpatNum = ? AND +shopid = ? "
                       "AND +prType = 1"),
        {prNo, outpatNum, shop(shopId)});
    if (!rows || rows->isEmpty())
        return std::nullopt;
    const DbColumns c(*rows);
    return Header{c.toInt(0, "feeState"), outStateOf(c.toInt(0, "outState"))};
}
} // namespace

// The order of the tests decides the answer. An unpaid header with one paid item gives Unpaid, but
// without any paid item it gives NoItems, because the items are looked at first.
Dispense dispense(TDMServer &dm, const QString &shopId, const QString &prNo, const QString &outpatNum)
{
    if (prNo.isEmpty())
        return Dispense::NoItems;
    // A missing header is not answered yet: it ends as NoItems when there are no paid items
    // either, and as Failed otherwise.
    const auto before = header(dm, shopId, prNo, outpatNum);
    if (before && before->outState != OutState::Open)
        return Dispense::AlreadyDispensed;
    // The items as they stand now, never the grid of an earlier selection.
    const auto items = paidItems(dm, shopId, prNo, outpatNum);
    if (!items)
        return Dispense::Failed;
    QList<SqlStatement> list;
    for (const Item &it : *items) {
        // Rows without a name are skipped; a prescription made up of nothing else ends as NoItems
        // and keeps its state.
        if (it.name.isEmpty())
            continue;
        // Each named row gets its own statement; an item that occurs twice is not merged.
        list.append(StockLogic::decrement(shop(shopId), it.qty, it.itemId.toLongLong()));
    }
    if (list.isEmpty())
        return Dispense::NoItems;
    if (!before || feeStateOf(before->feeState) != FeeState::Paid)
        return before ? Dispense::Unpaid : Dispense::Failed;
    // The mark comes first: a second desk misses it and the whole list rolls back.
    list.prepend({QStringLiteral("UPDATE his_item_lst SET outState = ? WHERE prNo = ? AND +outpatNum = ? "
                                 "AND +shopid = ? AND +prType = 1 AND +outState = ? AND +feeState = ?"),
                  {stored(OutState::Done), prNo, outpatNum, shop(shopId), stored(OutState::Open), stored(FeeState::Paid)},
                  SqlStatement::ExactlyOne});
    // The tests above only pick an early answer. The mark's WHERE repeats both states because
    // either may change between those reads and this transaction.
    if (dm.ExecLstSql(list))
        return Dispense::Done;
    // Read again to name the reason: a changed outState or fee state explains the failure. A
    // header still open and paid, or one that can't be read, leaves Failed.
    const auto after = header(dm, shopId, prNo, outpatNum);
    if (after && after->outState != OutState::Open)
        return Dispense::AlreadyDispensed;
    if (after && feeStateOf(after->feeState) != FeeState::Paid)
        return Dispense::Unpaid;
    return Dispense::Failed;
}

QString message(Dispense outcome)
{
    switch (outcome) {
    case Dispense::Done: return kMsgSaved;
    case Dispense::AlreadyDispensed: return kMsgDispensed;
    case Dispense::Unpaid: return kMsgUnpaid;
    case Dispense::NoItems: return {};
    case Dispense::Failed: return kMsgDispenseFailed;
    }
    return {};
}

// Several open rows with the same number, patient and clinic are finished together, hence
// AtLeastOne where dispensing demands ExactlyOne. Updating no row makes the call fail and leads to
// the counts below.
Decoction finishDecoction(TDMServer &dm, const QString &shopId, const QString &prNo, const QString &patId)
{
    if (prNo.isEmpty())
        return Decoction::NoOrder;
    const QVariantList key{prNo, patId.toLongLong(), shop(shopId)};
    const QList<SqlStatement> list{
        {QStringLiteral("UPDATE his_decoction_room SET state = 1 WHERE prNo = ? AND +patid = ? AND +shopid = ? "
                        "AND +state = 0"),
         key, SqlStatement::AtLeastOne}};
    if (dm.ExecLstSql(list))
        return Decoction::Done;
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT count(*) AS n FROM his_decoction_room WHERE prNo = ? AND +patid = ? AND +shopid = ? "
                       "AND +state = 0"),
        key);
    // No open row does not prove the order was finished, as it may not exist. Open 0 and total 1
    // gives AlreadyDone; open 0 and total 0 gives Failed, as does an order that is still open.
    if (rows && DbColumns(*rows).toInt(0, "n") == 0) {
        const auto any = dm.GetDBSqlLite_Self(
            QStringLiteral("SELECT count(*) AS n FROM his_decoction_room WHERE prNo = ? AND +patid = ? AND +shopid = ?"),
            key);
        if (any && DbColumns(*any).toInt(0, "n") > 0)
            return Decoction::AlreadyDone;
    }
    return Decoction::Failed;
}

std::optional<QList<StockRow>> stockList(TDMServer &dm, const QString &shopId, int classId)
{
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT name, price, stock, bigUnit, dosage, spec, id, aid, supplier, unit FROM herb "
                       "WHERE shopId = ? AND classId = ? AND flag = 1 ORDER BY strlen, pinyin, id"),
        {shop(shopId), classId});
    const DbColumns c(*rows);
    if (!rows)
        return std::nullopt;
    QList<StockRow> out;
    out.reserve(rows->rowCount());
    for (int r = 0; r < rows->rowCount(); ++r) {
        StockRow s;
        s.name = c.text(r, "name");
        // Price and stock leave as text with fixed decimals: 3 becomes 3.00 as a price and 3.0 as
        // a stock.
        s.price = Rounding::format(c.toDouble(r, "price"), 2);
        s.stock = Rounding::format(c.toDouble(r, "stock"), 1);
        s.bigUnit = c.text(r, "bigUnit");
        s.dosage = c.text(r, "dosage");
        s.spec = c.text(r, "spec");
        s.id = c.text(r, "id");
        s.aid = c.text(r, "aid");
        s.supplier = c.text(r, "supplier");
        s.unit = c.text(r, "unit");
        out.append(s);
    }
    return out;
}

} // namespace PharmacyLogic
