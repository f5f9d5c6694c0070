#include "pharmacy/AddGoodsLogic.h"

#include "admin/PriceLogic.h"
#include "core/DbColumns.h"
#include "core/GetPY.h"
#include "core/ItemName.h"
#include "core/Helpers.h"
#include "core/Figures.h"
#include "core/Money.h"
#include "core/UDMServer.h"
#include "pharmacy/StockLogic.h"

namespace AddGoodsLogic {

const QStringList &useUnits()
{
    static const QStringList u{QStringLiteral("g"), QStringLiteral("片"), QStringLiteral("粒"), QStringLiteral("袋"),
                               QStringLiteral("瓶"), QStringLiteral("支")};
    return u;
}

const QStringList &saleUnits()
{
    static const QStringList u{QStringLiteral("盒"), QStringLiteral("瓶"), QStringLiteral("支"), QStringLiteral("袋")};
    return u;
}

QString check(const Input &in)
{
    if (in.name.trimmed().isEmpty())
        return kMsgNoName;
    const QString name = ItemName::normalised(in.name).trimmed();
    if (name.startsWith(QLatin1Char('(')))
        return kMsgBracketFirst;
    if (ChkChr(name))
        return kMsgNameChars;
    if (in.price.trimmed().isEmpty())
        return kMsgNoPrice;
    if (const QString bad = Figures::problem(Figures::unitPrice(in.price), {kMsgPriceNumber, PriceLogic::kMsgHerbPriceLow,
                                                                            Money::kMsgTooLarge, Figures::kMsgPricePlaces, {}});
        !bad.isEmpty())
        return bad;
    // The same range as the price screen's.
    if (const QString bad = PriceLogic::checkHerbPrice(in.price); !bad.isEmpty())
        return bad;
    if (ChkChr(in.spec))
        return kMsgSpecChars;
    if (in.stock.trimmed().isEmpty())
        return kMsgNoStock;
    return Figures::problem(Figures::quantity(in.stock, true), {kMsgStockNumber, kMsgStockNegative,
                                                               Figures::kMsgQuantityTooLarge, Figures::kMsgQuantityPlaces, {}});
}

Outcome save(TDMServer &dm, const QString &shopId, const Input &in)
{
    const QString problem = check(in);
    if (!problem.isEmpty())
        return {Saved::Failed, problem, 0};
    const QString name = ItemName::normalised(in.name).trimmed();
    const QString spec = in.spec.trimmed();
    const QVariant s = StockLogic::shop(shopId);
    const QString same = QStringLiteral("SELECT 1 FROM herb WHERE shopId = ? AND trim(name) = ? AND COALESCE(trim(spec), '') = ? "
                                        "AND flag >= 0");
    const auto dup = dm.GetDBSqlLite_Self(same, {s, name, StockLogic::txt(spec)});
    if (!dup)
        return {Saved::Failed, kMsgFailed, 0};
    if (!dup->isEmpty())
        return {Saved::Duplicate, {}, 0};
    // Id and duplicate test inside the one statement: it runs under the write lock.
    const QList<SqlStatement> list{
        {QStringLiteral("INSERT INTO herb (shopId, id, name, pinyin, price, unit, spec, stock, classId, bigUnit, flag, "
                        "strlen) SELECT ?, n.nid, ?, ?, ?, ?, ?, ?, ?, ?, 1, ? FROM "
                        "(SELECT COALESCE(MAX(id), 0) + 1 AS nid FROM herb WHERE shopId = ?) n "
                        "WHERE NOT EXISTS (%1)").arg(same),
         {s, name, StockLogic::txt(GetHZPYStr(name, QString())), Figures::unitPrice(in.price).value,
          StockLogic::txt(in.useUnit), StockLogic::txt(in.spec), Figures::quantity(in.stock, true).value,
          StockLogic::classIdOf(in.classIndex), StockLogic::txt(in.saleUnit), ItemName::strLen(name), s, s, name,
          StockLogic::txt(spec)},
         SqlStatement::ExactlyOne}};
    if (!dm.ExecLstSql(list)) {
        const auto again = dm.GetDBSqlLite_Self(same, {s, name, StockLogic::txt(spec)});
        if (again && !again->isEmpty())
            return {Saved::Duplicate, {}, 0};
        return {Saved::Failed, kMsgFailed, 0};
    }
    const auto row = dm.GetDBSqlLite_Self(QStringLiteral("SELECT id FROM herb WHERE aid = ?"), {dm.lastInsertId()});
    return {Saved::Yes, kMsgSaved, row && !row->isEmpty() ? DbColumns(*row).value(0, "id").toLongLong() : 0};
}

} // namespace AddGoodsLogic
