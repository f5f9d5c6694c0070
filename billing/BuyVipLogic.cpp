/*
 * Stores a package purchase and deletes an unpaid one, each as one list of SQL statements run as a
 * unit. buy reads the day's visit with readDayVisit, has statements build the list around it, and
 * runs that list directly or inside DocNumbers::claimVisit. removeOwned likewise reads first and
 * then guards its delete by the state it just read. Both lists end in followMark, which has to
 * come last because it recomputes the mark from the rows the earlier statements left. The reads
 * return nullopt on failure, so a failed read stays distinct from an empty result.
 */
#include "billing/BuyVipLogic.h"

#include "billing/FeeLogic.h"
#include "core/DbColumns.h"
#include "core/DocNumbers.h"
#include "core/PackageWorth.h"
#include "core/Roles.h"

namespace BuyVip {

// Whatever is neither Refunded nor Unpaid reads as paid, so a state added to FeeState later would
// show as paid until it gets a branch here.
QString stateText(FeeState state)
{
    if (state == FeeState::Refunded)
        return kStateRefunded;
    if (state == FeeState::Unpaid)
        return kStateUnpaid;
    return kStatePaid;
}

// The mark is derived from the package rows, not counted up and down, so repeating it does no
// harm. An unpaid row counts whatever its uses, a paid one while distimes is above 0: a used-up
// paid package beside an unpaid one gives Held, and deleting the unpaid one gives None.
SqlStatement followMark(int patId, SqlStatement::Guard guard)
{
    return SqlStatement{QStringLiteral("UPDATE pat SET packageTag = CASE WHEN EXISTS (SELECT 1 FROM ope_package_pat "
                                       "WHERE patid = ? AND (feeState = ? OR (feeState = ? AND distimes > 0))) "
                                       "THEN ? ELSE ? END WHERE patId = ?"),
                        {patId, stored(FeeState::Unpaid), stored(FeeState::Paid), stored(PackageTag::Held),
                         stored(PackageTag::None), patId},
                        guard};
}

std::optional<QList<Owned>> readOwned(TDMServer &dm, int patId)
{
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT id, itemid, itemName, price, times, distimes, feeState "
                                                       "FROM ope_package_pat WHERE patid = ? ORDER BY id"),
                                        {patId});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<Owned> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        Owned o;
        o.id = c.value(i, "id").toLongLong();
        o.itemId = c.value(i, "itemid").toLongLong();
        o.itemName = c.text(i, "itemName");
        o.price = c.toDouble(i, "price");
        o.times = c.toInt(i, "times");
        o.distimes = c.toInt(i, "distimes");
        o.feeState = feeStateOf(c.toInt(i, "feeState"));
        out << o;
    }
    return out;
}

// The item's id comes from aid, while the order comes from the table's own id; the two are
// different columns.
std::optional<QList<TOpeAndHerb>> readShopItems(TDMServer &dm, const QString &shopId, const QString &cls)
{
    const auto r = dm.GetDB(QStringLiteral("SELECT aid, opeId, name, price, DisPrice, disdt1, disdt2, times FROM ope_shop "
                                           "WHERE shopid = ? AND class = ? ORDER BY id"),
                            {shopId.toInt(), cls}, true);
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<TOpeAndHerb> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        TOpeAndHerb o;
        o.id = c.toInt(i, "aid");
        o.OpeId = c.toInt(i, "opeId");
        o.name = c.text(i, "name");
        o.price = c.toDouble(i, "price");
        o.disPrice = c.toDouble(i, "DisPrice");
        o.dt1 = c.text(i, "disdt1");
        o.dt2 = c.text(i, "disdt2");
        o.times = c.toInt(i, "times");
        o.cls = cls;
        out << o;
    }
    return out;
}

VisitKind visitKind(const QString &role)
{
    return role == Roles::kDoctor ? VisitKind::Consultation : VisitKind::Therapy;
}

// The day begins at midnight of p.now, not of the database's clock. With several visits the newest
// wins, and the higher id decides between equal times.
std::optional<DayVisit> readDayVisit(TDMServer &dm, const Purchase &p)
{
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT outpatNum, feeState FROM his_reg WHERE patId = ? AND shopId = ? AND Tag = ? "
                       "AND wrdate >= ? AND feeState <> -1 ORDER BY wrdate DESC, id DESC LIMIT 1"),
        {p.patId, p.shopId.toInt(), stored(visitKind(p.role)), FeeLogic::isoTime(p.now.date().startOfDay())});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    DayVisit v;
    // Without a row v keeps an empty outpatNum, which tells statements to register a visit.
    if (!r->isEmpty()) {
        v.outpatNum = c.text(0, "outpatNum");
        v.feeState = c.toInt(0, "feeState");
    }
    return v;
}

// The visit statement comes first, then two inserts per choice, then the mark. When visit is
// empty, p must already carry outpatNum and prNo3, since they are written as they stand.
QList<SqlStatement> statements(const Purchase &p, const DayVisit &visit)
{
    const QString now = FeeLogic::isoTime(p.now);
    QList<SqlStatement> l;
    QString outpatNum = visit.outpatNum;
    if (outpatNum.isEmpty()) {
        outpatNum = p.outpatNum;
        // A registration of its own, without an episode: the purchase is no consultation.
        l << SqlStatement{QStringLiteral("INSERT INTO his_reg (outpatNum, PrNo, shopId, patId, clinicTimes, drId, regDrId, "
                                         "Tag, wrdate) VALUES (?, ?, ?, ?, '1', ?, ?, ?, ?)"),
                          {outpatNum, p.prNo3, p.shopId.toInt(), p.patId, p.userId.toInt(), p.userId.toInt(),
                           stored(visitKind(p.role)), now},
                          SqlStatement::ExactlyOne};
    } else {
        // The new items reopen a settled visit; a visit refunded in between stops the purchase.
        l << SqlStatement{QStringLiteral("UPDATE his_reg SET feeState = 0 WHERE outpatNum = ? AND patId = ? "
                                         "AND feeState IN (0, 1)"),
                          {outpatNum, p.patId}, SqlStatement::ExactlyOne};
    }
    // Each item insert must directly follow its package insert: last_insert_rowid() gives the
    // latest insert of the connection, so another insert between them would link the item to the
    // wrong row. The package starts with distimes equal to times, which is why c.times is bound
    // twice.
    for (const Choice &c : p.choices) {
        l << SqlStatement{QStringLiteral("INSERT INTO ope_package_pat (shopid, packageid, patid, itemid, itemname, price, "
                                         "perPrice, times, distimes, feeState, prNo, wrdate) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
                          {p.shopId.toInt(), c.packageId, p.patId, c.itemId, c.name, c.price, PackageWorth::perUse(c.price, c.times),
                           c.times, c.times, p.prNo3, now},
                          SqlStatement::ExactlyOne};
        // The item names the package row it bought.
        l << SqlStatement{QStringLiteral("INSERT INTO his_item (shopid, outpatNum, prNo, grpName, itemId, itemName, "
                                         "itemUnit, itemBigUnit, itemDosage, itemNum, itemPrice, itemDisPrice, "
                                         "itemRecPrice, itemSum, useway, fq, itemRemark, prType, grpNo, drId, wrDate, "
                                         "packageId) VALUES (?, ?, ?, ?, 0, ?, '', '', '1', 1, ?, 0, ?, ?, '', '', ?, 1, 6, "
                                         "?, ?, last_insert_rowid())"),
                          {p.shopId.toInt(), outpatNum, p.prNo3, kGrpName, c.name, c.price, c.price, c.price, kRemark,
                           p.userId.toInt(), now},
                          SqlStatement::ExactlyOne};
    }
    l << followMark(p.patId, SqlStatement::ExactlyOne);
    return l;
}

// res starts as Failed, so the early returns that set no outcome report a failed save.
Result buy(TDMServer &dm, const Purchase &p)
{
    Result res;
    if (p.choices.isEmpty()) {
        res.outcome = Outcome::Nothing;
        return res;
    }
    const auto visit = readDayVisit(dm, p);
    if (!visit) {
        res.outcome = Outcome::ReadFailed;
        return res;
    }
    Purchase numbered = p;
    if (!p.prNo3.isEmpty()) {
        // A given prescription number claims no new numbers, so a visit to join or a number to
        // register must exist.
        if (visit->outpatNum.isEmpty() && p.outpatNum.isEmpty())
            return res;
        if (!dm.ExecLstSql(statements(p, *visit)))
            return res;
    } else {
        // The callback writes the offered numbers into the copy, leaving p untouched, and runs the
        // check that they are free in one list with the purchase. A prNo of 120 becomes
        // prescription number 1203. An empty outpatNum in the result means nothing was stored.
        const DocNumbers::VisitNumbers n = DocNumbers::claimVisit(dm, p.shopId, [&](const DocNumbers::VisitNumbers &got) {
            numbered.prNo3 = got.prNo + QLatin1Char('3');
            numbered.outpatNum = got.outpatNum;
            return dm.ExecLstSql(DocNumbers::numbersFree(got) + statements(numbered, *visit));
        });
        if (n.outpatNum.isEmpty()) {
            if (n.usedUp)
                res.outcome = Outcome::NumbersUsedUp;
            return res;
        }
    }
    res.outcome = Outcome::Ok;
    res.prNo3 = numbered.prNo3;
    res.registered = visit->outpatNum.isEmpty();
    res.outpatNum = res.registered ? numbered.outpatNum : visit->outpatNum;
    return res;
}

QString message(Outcome o)
{
    switch (o) {
    case Outcome::ReadFailed: return kMsgReadFailed;
    case Outcome::Failed: return kMsgFailed;
    case Outcome::NumbersUsedUp: return DocNumbers::kMsgNumbersUsedUp;
    case Outcome::Ok:
    case Outcome::Nothing: break;
    }
    return {};
}

DeleteOutcome removeOwned(TDMServer &dm, int patId, qint64 rowId)
{
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT feeState, prNo, itemname FROM ope_package_pat WHERE id = ? AND patid = ?"), {rowId, patId});
    if (!r || r->isEmpty())
        return DeleteOutcome::Failed;
    const DbColumns c(*r);
    // The raw number is kept because the delete compares the column with exactly what was read; a
    // payment arriving in between then matches no row and stops the list.
    const int state = c.toInt(0, "feeState");
    if (feeStateOf(state) == FeeState::Paid)
        return DeleteOutcome::Paid;
    // A refunded row goes without touching an item. For an unpaid row 7, an item with packageId 7
    // sorts ahead of those with 0, so the match by number and name serves just when no item names
    // the row.
    QList<SqlStatement> l;
    l << SqlStatement{QStringLiteral("DELETE FROM ope_package_pat WHERE id = ? AND patid = ? AND feeState = ?"),
                      {rowId, patId, state}, SqlStatement::ExactlyOne};
    // An unpaid purchase takes its unpaid item along, so the fee page charges nothing for it.
    if (feeStateOf(state) == FeeState::Unpaid)
        // Its own item, or for a row written before items named it, one item of its purchase and name
        // (a package bought twice in one purchase keeps the other's).
        l << SqlStatement{QStringLiteral("DELETE FROM his_item WHERE id = (SELECT id FROM his_item WHERE feeState = 0 "
                                         "AND itemRemark = ? AND grpNo = 6 AND (packageId = ? OR (packageId = 0 "
                                         "AND prNo = ? AND itemName = ?)) ORDER BY packageId DESC, id LIMIT 1)"),
                          {kRemark, rowId, c.text(0, "prNo"), c.text(0, "itemname")}};
    l << followMark(patId);
    if (dm.ExecLstSql(l))
        return DeleteOutcome::Ok;
    // The list failed; reading the state again tells a payment made in the meantime from other
    // failures, so the user gets the right reason.
    const auto again = dm.GetDBSqlLite_Self(QStringLiteral("SELECT feeState FROM ope_package_pat WHERE id = ?"), {rowId});
    return again && !again->isEmpty() && feeStateOf(DbColumns(*again).toInt(0, "feeState")) == FeeState::Paid ? DeleteOutcome::Paid
                                                                                                  : DeleteOutcome::Failed;
}

} // namespace BuyVip
