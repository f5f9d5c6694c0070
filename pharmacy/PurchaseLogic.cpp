#include "pharmacy/PurchaseLogic.h"

#include "core/DbColumns.h"
#include "core/DocNumbers.h"
#include "core/Figures.h"
#include "core/Rounding.h"
#include "core/Texts.h"
#include "core/UDMServer.h"
#include "pharmacy/StockLogic.h"

namespace PurchaseLogic {

using StockLogic::shop;
using StockLogic::txt;

const QStringList &thresholds()
{
    static const QStringList t{QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300"),
                               QStringLiteral("400"), QStringLiteral("500"), QStringLiteral("1000")};
    return t;
}

std::optional<QList<Plan>> plans(TDMServer &dm, const QString &shopId, const QDate &from, const QDate &to)
{
    QVariantList values{shop(shopId)};
    values << StockLogic::dayRange(from, to);
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT l.purchaseNo, l.purchaseEmployee, l.state, l.wrDate "
                       "FROM herb_purchase_lst l WHERE l.shopId = ? AND l.wrDate >= ? AND l.wrDate < ? ORDER BY l.id"),
        values);
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    QList<Plan> out;
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QString status = c.toInt(r, "state") != 0 ? kStateDone : kStateOpen;
        out.append({c.text(r, "purchaseNo"), c.text(r, "purchaseEmployee"), status, StockLogic::dateText(c.text(r, "wrDate"))});
    }
    return out;
}

std::optional<QList<PlanItem>> planItems(TDMServer &dm, const QString &shopId, const QString &purchaseNo)
{
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT name, purchaseNum, unit, spec, supplier, classId, id, aid FROM herb_purchase "
                       "WHERE shopId = ? AND purchaseNo = ? ORDER BY aid"),
        {shop(shopId), purchaseNo});
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    QList<PlanItem> out;
    for (int r = 0; r < rows->rowCount(); ++r)
        out.append({c.text(r, "name"), c.text(r, "purchaseNum"), c.text(r, "unit"), c.text(r, "spec"), c.text(r, "supplier"),
                    c.text(r, "classId"), c.text(r, "id"), c.text(r, "aid")});
    return out;
}

std::optional<int> threshold(const QString &text)
{
    if (!StockLogic::isInteger(text))
        return std::nullopt;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<QList<Candidate>> candidates(TDMServer &dm, const QString &shopId, int threshold, int classId)
{
    // The decoction services (代煎汤剂 ...) are priced items of the herb class with no stock: nothing to buy.
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT name, stock, spec, bigUnit, supplier, id FROM herb "
                       "WHERE shopId = ? AND stock <= ? AND flag = 1 AND classId = ? AND name NOT LIKE '代煎%' "
                       "ORDER BY stock, id LIMIT 200"),
        {shop(shopId), threshold, classId});
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    QList<Candidate> out;
    for (int r = 0; r < rows->rowCount(); ++r)
        out.append({c.text(r, "name"), Rounding::format(c.toDouble(r, "stock"), 1), c.text(r, "spec"), c.text(r, "bigUnit"),
                    c.text(r, "supplier"), c.text(r, "id")});
    return out;
}

namespace {
bool planNumberTaken(TDMServer &dm, const QString &number)
{
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT count(*) AS n FROM herb_purchase_lst WHERE purchaseNo = ?"),
                                        {number});
    return !r || DbColumns(*r).toInt(0, "n") > 0;
}
} // namespace

Outcome save(TDMServer &dm, const Request &request)
{
    if (request.applicant.trimmed().isEmpty())
        return {false, kMsgNoApplicant, {}};
    QList<Line> lines;
    for (const Line &l : request.lines) {
        if (l.name.trimmed().isEmpty() || l.qty.trimmed().isEmpty())
            continue;
        if (const QString bad = Figures::problem(Figures::quantity(l.qty, false),
                                                 {kMsgQtyNumber, kMsgQtyPositive, Figures::kMsgQuantityTooLarge,
                                                  Figures::kMsgQuantityPlaces, {}});
            !bad.isEmpty())
            return {false, bad, {}};
        lines.append(l);
    }
    if (lines.isEmpty())
        return {};
    const QVariant shopValue = shop(request.shopId);
    const QDateTime day = StockLogic::today();
    const auto taken = [&dm](const QString &n) { return planNumberTaken(dm, n); };
    // Two desks can stamp the same second: the number is unique, and a taken one gives way to the next.
    const auto save = [&](const QString &number) {
        QList<SqlStatement> list;
        for (const Line &l : lines)
            list.append({QStringLiteral("INSERT INTO herb_purchase (shopId, purchaseNo, id, name, purchaseNum, spec, unit, "
                                        "supplier, classId, wrDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {shopValue, number, l.id.toLongLong(), l.name.trimmed(), Figures::quantity(l.qty, false).value, txt(l.spec),
                          txt(l.unit), txt(l.supplier), request.classId, day},
                         SqlStatement::ExactlyOne});
        list.append({QStringLiteral("INSERT INTO herb_purchase_lst (shopId, purchaseNo, purchaseEmployee, Employee, state, "
                                    "wrDate) VALUES (?, ?, ?, ?, 0, ?)"),
                     {shopValue, number, request.applicant, txt(request.userName), day}, SqlStatement::ExactlyOne});
        return dm.ExecLstSql(list);
    };
    const DocNumbers::Claimed got = DocNumbers::claimNumber(request.shopId, taken, save);
    if (!got.number.isEmpty())
        return {true, kMsgSaved, got.number};
    return {false, got.usedUp ? DocNumbers::kMsgNumbersUsedUp : kMsgSaveFailed, {}};
}

QString remove(TDMServer &dm, const QString &shopId, const QString &purchaseNo)
{
    const QVariant s = shop(shopId);
    const QList<SqlStatement> list{
        {QStringLiteral("DELETE FROM herb_purchase_lst WHERE shopId = ? AND purchaseNo = ? AND state = 0 AND NOT EXISTS "
                        "(SELECT 1 FROM herb_purchase WHERE shopId = ? AND purchaseNo = ? AND state <> 0)"),
         {s, purchaseNo, s, purchaseNo}, SqlStatement::ExactlyOne},
        {QStringLiteral("DELETE FROM herb_purchase WHERE shopId = ? AND purchaseNo = ?"), {s, purchaseNo}}};
    if (dm.ExecLstSql(list))
        return kMsgDeleted;
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT count(*) AS n FROM herb_purchase_lst WHERE shopId = ? AND purchaseNo = ?"), {s, purchaseNo});
    return r && DbColumns(*r).toInt(0, "n") > 0 ? kMsgNotDeletable : Texts::kDeleteFailed;
}

} // namespace PurchaseLogic
