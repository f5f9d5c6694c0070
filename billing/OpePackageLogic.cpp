/*
 * Reads, checks, inserts and deletes rows of ope_package, with every statement bound to a clinic
 * id. The texts of fee and times go through the same two parsers in the check and in the insert,
 * so the figures stored are the ones that passed. The insert looks for an equal fee first, repeats
 * that condition inside its own statement and looks once more after a failure, so that the caller
 * learns which of the two reasons applied.
 */
#include "billing/OpePackageLogic.h"

#include "billing/FeeLogic.h"
#include "core/DbColumns.h"
#include "core/Figures.h"

namespace OpePackage {

std::optional<QList<Package>> readPackages(TDMServer &dm, const QString &shopId, qint64 itemId)
{
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT id, itemid, itemname, price, times, employee "
                                                       "FROM ope_package WHERE shopid = ? AND itemid = ? ORDER BY id"),
                                        {shopId, itemId});
    // A failed read gives nullopt, an item without packages an empty list; callers can tell the
    // two apart.
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<Package> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        Package p;
        p.id = c.value(i, "id").toLongLong();
        p.itemId = c.value(i, "itemid").toLongLong();
        p.itemName = c.text(i, "itemname");
        p.price = c.toDouble(i, "price");
        p.times = c.toInt(i, "times");
        p.employee = c.text(i, "employee");
        out << p;
    }
    return out;
}

namespace {
Figures::Figure feeOf(const QString &text)
{
    // Both bounds are included: 0 and 20000 pass, 20001 does not.
    return Figures::read(text, {0, true, kMaxFee, true, 0});
}
Figures::Figure timesOf(const QString &text)
{
    return Figures::read(text, {0, true, kMaxTimes, true, 0});
}
} // namespace

QString check(qint64 opeId, const QString &feeText, const QString &timesText)
{
    if (opeId == 0)
        return kMsgNoItem;
    // The fee is judged before the times, so when both are bad only the fee's message comes back.
    if (const QString bad = Figures::problem(feeOf(feeText), {kMsgFeeNumber, kMsgFeeMin, kMsgFeeMax, {}, {}});
        !bad.isEmpty())
        return bad;
    return Figures::problem(timesOf(timesText), {kMsgTimesNumber, kMsgTimesMin, kMsgTimesMax, {}, {}});
}

AddOutcome add(TDMServer &dm, const NewPackage &p)
{
    // Input is checked again here, so a caller that skipped check gets Failed before any database
    // access, and the conversions below work on accepted figures.
    if (!check(p.itemId, p.feeText, p.timesText).isEmpty())
        return AddOutcome::Failed;
    const qint64 fee = qint64(feeOf(p.feeText).value);
    const qint64 times = qint64(timesOf(p.timesText).value);
    // One package per fee of an item: a second one of the same fee is not written.
    const auto same = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT COUNT(*) AS n FROM ope_package WHERE shopid = ? AND itemid = ? AND price = ?"),
        {p.shopId, p.itemId, fee});
    if (!same)
        return AddOutcome::Failed;
    if (DbColumns(*same).toInt(0, "n") > 0)
        return AddOutcome::SameFee;
    // The condition sits in the INSERT as well because the count above may be outdated by now. If
    // the fee exists, the SELECT yields no row, nothing is inserted, and ExactlyOne turns that
    // into a failure.
    const SqlStatement ins{
        QStringLiteral("INSERT INTO ope_package (shopid, itemid, itemname, price, times, employee, wrdate) "
                       "SELECT ?, ?, ?, ?, ?, ?, ? WHERE NOT EXISTS "
                       "(SELECT 1 FROM ope_package WHERE shopid = ? AND itemid = ? AND price = ?)"),
        {p.shopId, p.itemId, p.itemName, fee, times, p.employee, FeeLogic::isoTime(p.now), p.shopId, p.itemId, fee},
        SqlStatement::ExactlyOne};
    if (dm.ExecLstSql({ins}))
        return AddOutcome::Added;
    // Another desk may have added the same fee in between.
    const auto again = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT COUNT(*) AS n FROM ope_package WHERE shopid = ? AND itemid = ? AND price = ?"),
        {p.shopId, p.itemId, fee});
    // A failed second count also ends as Failed; SameFee is reported only when the row was really
    // seen.
    return again && DbColumns(*again).toInt(0, "n") > 0 ? AddOutcome::SameFee : AddOutcome::Failed;
}

bool remove(TDMServer &dm, const QString &shopId, qint64 id)
{
    // The clinic id in the condition keeps an id of another clinic from being deleted; no matching
    // row counts as failure through ExactlyOne.
    return dm.ExecLstSql({SqlStatement{QStringLiteral("DELETE FROM ope_package WHERE id = ? AND shopid = ?"),
                                       {id, shopId}, SqlStatement::ExactlyOne}});
}

} // namespace OpePackage
