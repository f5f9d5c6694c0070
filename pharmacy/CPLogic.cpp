#include "pharmacy/CPLogic.h"

#include "core/DbColumns.h"
#include "core/UDMServer.h"
#include "pharmacy/StockLogic.h"

namespace CPLogic {

using StockLogic::shop;
using StockLogic::txt;

std::optional<QList<Supplier>> list(TDMServer &dm, const QString &shopId)
{
    const auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT id, cpname, contact, tel, addr FROM shop_cp WHERE shopId = ? ORDER BY id"), {shop(shopId)});
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    QList<Supplier> out;
    for (int r = 0; r < rows->rowCount(); ++r)
        out.append({c.text(r, "id"), c.text(r, "cpname"), c.text(r, "contact"), c.text(r, "tel"), c.text(r, "addr")});
    return out;
}

Outcome save(TDMServer &dm, const QString &shopId, const Supplier &sup)
{
    const QString name = sup.name.trimmed();
    if (name.isEmpty())
        return {false, kMsgNoName};
    const QVariant s = shop(shopId);
    if (sup.id.isEmpty()) {
        const QString same = QStringLiteral("SELECT 1 FROM shop_cp WHERE shopId = ? AND trim(cpname) = ?");
        const auto dup = dm.GetDBSqlLite_Self(same, {s, name});
        if (!dup)
            return {};
        if (!dup->isEmpty())
            return {false, kMsgDuplicate};
        // The test again inside the insert: two desks adding the same name store it once.
        const QList<SqlStatement> list{
            {QStringLiteral("INSERT INTO shop_cp (shopId, cpname, tel, addr, contact) SELECT ?, ?, ?, ?, ? "
                            "WHERE NOT EXISTS (%1)").arg(same),
             {s, name, txt(sup.tel), txt(sup.addr), txt(sup.contact), s, name}, SqlStatement::ExactlyOne}};
        if (dm.ExecLstSql(list))
            return {true, kMsgSaved};
        const auto again = dm.GetDBSqlLite_Self(same, {s, name});
        return {false, again && !again->isEmpty() ? kMsgDuplicate : kMsgSaveFailed};
    }
    const auto dup = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT 1 FROM shop_cp WHERE shopId = ? AND trim(cpname) = ? AND COALESCE(trim(tel), '') = ? "
                       "AND COALESCE(trim(contact), '') = ? AND COALESCE(addr, '') = ?"),
        {s, name, txt(sup.tel.trimmed()), txt(sup.contact.trimmed()), txt(sup.addr)});
    if (!dup)
        return {};
    if (!dup->isEmpty())
        return {false, kMsgDuplicate};
    const QList<SqlStatement> list{
        {QStringLiteral("UPDATE shop_cp SET cpname = ?, tel = ?, addr = ?, contact = ? WHERE id = ? AND shopId = ?"),
         {name, txt(sup.tel), txt(sup.addr), txt(sup.contact), sup.id.toLongLong(), s}, SqlStatement::ExactlyOne}};
    return dm.ExecLstSql(list) ? Outcome{true, kMsgModified} : Outcome{false, kMsgModifyFailed};
}

} // namespace CPLogic
