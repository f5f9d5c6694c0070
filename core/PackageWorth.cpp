#include "core/PackageWorth.h"

#include "core/DbColumns.h"
#include "core/Rounding.h"

#include <algorithm>

namespace PackageWorth {

namespace {
// What the package's paid sessions that name it stored, and the uses they took; `other` leaves out the
// session being priced.
QString sessions(const char *what, const QString &package, const QString &other = QString())
{
    return QStringLiteral("(SELECT COALESCE(SUM(h.%1), 0) FROM his_item h WHERE h.packageId = %2 AND h.feeState = 1 "
                          "AND h.itemRemark = ?%3)")
        .arg(QLatin1String(what), package, other);
}
} // namespace

double perUse(double received, int uses)
{
    return uses > 0 ? Rounding::round(received / uses, 2) : 0;
}

double Package::taken() const
{
    // Uses drawn before sessions named their package are worth a use each.
    const int unnamed = std::max(0, uses - left - sessionUses);
    return Rounding::round(sessionWorth + per() * unnamed, 2);
}

double Package::leftWorth() const
{
    if (left <= 0)
        return 0;
    return std::max(0.0, Rounding::round(received - taken(), 2));
}

double draw(double per, int left, double leftWorth, int k)
{
    if (k <= 0)
        return 0;
    if (k >= left)
        return leftWorth;
    return std::min(Rounding::round(per * k, 2), leftWorth);
}

std::optional<QList<Package>> read(TDMServer &dm, const QString &where, const QVariantList &values)
{
    const QString p = QStringLiteral("p.id");
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT p.id, p.price, p.times, p.distimes, %1 AS sessionWorth, "
                                                       "%2 AS sessionUses FROM ope_package_pat p WHERE ")
                                                .arg(sessions("itemSum", p), sessions("itemNum", p)) +
                                            where,
                                        QVariantList{kSessionRemark, kSessionRemark} + values);
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<Package> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        Package k;
        k.id = c.value(i, "id").toLongLong();
        k.received = c.toDouble(i, "price");
        k.uses = c.toInt(i, "times");
        k.left = c.toInt(i, "distimes");
        k.sessionWorth = c.toDouble(i, "sessionWorth");
        k.sessionUses = int(std::llround(c.toDouble(i, "sessionUses")));
        out << k;
    }
    return out;
}

QList<SqlStatement> lastUseStatements(qint64 packageId, double per)
{
    // The session just inserted, only when its draw left the package without uses.
    const QString row = QStringLiteral(" WHERE id = last_insert_rowid() AND packageId = ? AND itemRemark = ? "
                                       "AND (SELECT distimes FROM ope_package_pat WHERE id = ?) = 0");
    const QVariantList rowValues{packageId, kSessionRemark, packageId};
    const QString package = QStringLiteral("his_item.packageId");
    const QString other = QStringLiteral(" AND h.id <> his_item.id");
    // What was received less what the other sessions took (uses of sessions that name no package at the
    // per-use value); the cents of the sums only, so the rounding is exact.
    SqlStatement worth;
    worth.sql = QStringLiteral("UPDATE his_item SET itemSum = MAX(0, ROUND((SELECT price FROM ope_package_pat WHERE id = "
                               "his_item.packageId) - %1 - ? * MAX(0, (SELECT times FROM ope_package_pat WHERE id = "
                               "his_item.packageId) - itemNum - %2), 2))")
                    .arg(sessions("itemSum", package, other), sessions("itemNum", package, other)) +
                row;
    worth.values = QVariantList{kSessionRemark, per, kSessionRemark} + rowValues;
    SqlStatement prices;
    prices.sql = QStringLiteral("UPDATE his_item SET itemPrice = itemSum * 1.0 / itemNum, itemRecPrice = itemSum * 1.0 / itemNum, "
                                "itemDisPrice = 0") +
                 row + QStringLiteral(" AND itemNum > 0");
    prices.values = rowValues;
    return {worth, prices};
}

} // namespace PackageWorth
