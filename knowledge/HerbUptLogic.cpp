#include "knowledge/HerbUptLogic.h"

#include "core/ClassUnit.h"
#include "core/DbColumns.h"
#include "core/Figures.h"
#include "core/GetPY.h"
#include "core/FieldCipher.h"
#include "core/ItemName.h"
#include "core/Money.h"
#include "core/Rounding.h"
#include "core/UDMServer.h"
#include "pharmacy/AddGoodsLogic.h"

namespace HerbUptLogic {

namespace {
// The names dictionary's rows of herb names.
const int kHerbType = stored(EntryType::Herb);

QString dec(TDMServer &dm, const QString &s) { return dm.cipher().DeCrypt(s); }

// Whether any herb name entry holds the name; nullopt when the read failed.
std::optional<bool> aliasTaken(TDMServer &dm, const QString &name)
{
    const auto r = dm.GetDB_Loc(QStringLiteral("SELECT id FROM aliases WHERE type = ? AND name2 = ? LIMIT 1"),
                                {kHerbType, dm.cipher().EnCrypt(name)}, false);
    if (!r)
        return std::nullopt;
    return !r->isEmpty();
}
} // namespace

namespace {
Figures::Figure typedPrice(const QString &text)
{
    return Figures::unitPrice(text.trimmed().isEmpty() ? QStringLiteral("0") : text);
}
} // namespace

QString priceProblem(const QString &text)
{
    return Figures::problem(typedPrice(text), {kMsgPriceNumber, kMsgPriceNegative, Money::kMsgTooLarge, kMsgPricePlaces, {}});
}

double priceOf(const QString &text)
{
    return typedPrice(text).value;
}

QString priceText(double price)
{
    QString s = Rounding::format(price, 4);
    while (s.endsWith(QLatin1Char('0')) && s.indexOf(QLatin1Char('.')) < s.size() - 3)
        s.chop(1);
    return s;
}

std::optional<Herb> findByName(TDMServer &dm, const QString &name)
{
    const auto r = dm.GetDB_Loc(QStringLiteral("SELECT id, name, content1, dosage, price FROM herb "
                                               "WHERE name = ? ORDER BY flag DESC, aid LIMIT 1"),
                                {name}, false);
    if (!r || r->isEmpty())
        return std::nullopt;
    const DbColumns col(*r);
    Herb h;
    h.id = col.text(0, "id");
    h.name = col.text(0, "name");
    h.explain = dec(dm, col.text(0, "content1"));
    h.dosage = col.text(0, "dosage");
    h.price = col.toDouble(0, "price");
    return h;
}

QList<Alias> aliases(TDMServer &dm, const QString &herbId)
{
    QList<Alias> out;
    const auto r = dm.GetDB_Loc(QStringLiteral("SELECT rowid AS aliasRow, name2 FROM aliases "
                                               "WHERE type = ? AND id = ? ORDER BY rowid"),
                                {kHerbType, herbId.toLongLong()}, false);
    if (!r)
        return out;
    const DbColumns col(*r);
    for (int i = 0; i < r->rowCount(); ++i)
        out << Alias{col.text(i, "aliasRow"), dec(dm, col.text(i, "name2"))};
    return out;
}

Added add(TDMServer &dm, const QString &shopId, const QString &name, const QString &explain,
          const QString &dosage, const QString &priceText)
{
    Added out;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        out.message = AddGoodsLogic::kMsgNoName;
        return out;
    }
    if ((out.message = priceProblem(priceText)).size())
        return out;
    // A name or text the cipher cannot hold would be stored empty: refuse it.
    const auto eName = dm.cipher().tryEnCrypt(trimmed), eExplain = dm.cipher().tryEnCrypt(explain);
    if (!eName || !eExplain) {
        out.message = FieldCipher::kMsgCannotHold;
        return out;
    }
    const auto same = dm.GetDB_Loc(QStringLiteral("SELECT id FROM herb WHERE name = ? LIMIT 1"), {trimmed}, false);
    const auto taken = aliasTaken(dm, trimmed);
    const auto top = dm.GetDB_Loc(QStringLiteral("SELECT COALESCE(MAX(id), 0) AS top FROM herb"), {}, false);
    if (!same || !taken || !top || top->isEmpty()) {
        out.message = kMsgQueryFailed;
        return out;
    }
    if (!same->isEmpty() || *taken) {
        out.message = kMsgDuplicate;
        return out;
    }
    const qlonglong id = DbColumns(*top).value(0, "top").toLongLong() + 1;
    const QString py = GetHZPYStr(trimmed);
    const QList<SqlStatement> list{
        {QStringLiteral("INSERT INTO herb (id, shopId, name, pinyin, content1, dosage, price, classId, strlen) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)"),
         {id, shopId.toLongLong(), trimmed, py, *eExplain, dosage, priceOf(priceText), ItemName::strLen(trimmed)}},
        {QStringLiteral("INSERT INTO aliases (type, id, name2, pinyin, strLen) VALUES (5, ?, ?, ?, ?)"),
         {id, *eName, py, int(trimmed.size())}},
    };
    if (!dm.ExecLstSql(list, false)) {
        out.message = kMsgAddFailed;
        return out;
    }
    out.id = QString::number(id);
    out.name = trimmed;
    return out;
}

QString saveDetails(TDMServer &dm, const QString &id, const QString &name, const QString &explain,
                    const QString &dosage, const QString &priceText)
{
    if (const QString bad = priceProblem(priceText); !bad.isEmpty())
        return bad;
    if (id.trimmed().isEmpty())
        return {};
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return AddGoodsLogic::kMsgNoName;
    const auto eExplain = dm.cipher().tryEnCrypt(explain);
    if (!eExplain)
        return FieldCipher::kMsgCannotHold;
    const auto same = dm.GetDB_Loc(QStringLiteral("SELECT id FROM herb WHERE name = ? AND id <> ? LIMIT 1"),
                                   {trimmed, id.toLongLong()}, false);
    if (!same)
        return kMsgQueryFailed;
    if (!same->isEmpty())
        return kMsgDuplicate;
    if (!dm.ExecLstSql({{QStringLiteral("UPDATE herb SET dosage = ?, price = ?, name = ?, pinyin = ?, strlen = ?, "
                                        "content1 = ? WHERE id = ?"),
                         {dosage, priceOf(priceText), trimmed, GetHZPYStr(trimmed), ItemName::strLen(trimmed), *eExplain,
                          id.toLongLong()}}},
                       false))
        return kMsgQueryFailed;
    return {};
}

bool remove(TDMServer &dm, const QString &id)
{
    const qlonglong n = id.toLongLong();
    return dm.ExecLstSql({{QStringLiteral("DELETE FROM aliases WHERE type = ? AND id = ?"), {kHerbType, n}},
                          {QStringLiteral("DELETE FROM herb WHERE id = ?"), {n}}},
                         false);
}

bool removeAlias(TDMServer &dm, const QString &aId)
{
    return dm.ExecSqlTCM(QStringLiteral("DELETE FROM aliases WHERE rowid = ? AND type = ?"), {aId.toLongLong(), kHerbType});
}

int saveAliases(TDMServer &dm, const QString &herbId, const QList<AliasRow> &rows)
{
    if (herbId.trimmed().isEmpty())
        return 0;
    int written = 0;
    for (const AliasRow &r : rows) {
        const QString name = r.name.trimmed();
        if (name.isEmpty())
            continue;
        const bool stored = !r.herbId.trimmed().isEmpty() && !r.aId.isEmpty();
        if (stored && name == r.loaded)
            continue;
        const auto eName = dm.cipher().tryEnCrypt(name);
        const auto taken = aliasTaken(dm, name);
        if (!eName || !taken || *taken)
            continue;
        const QString py = GetHZPYStr(name);
        bool ok;
        if (stored)
            ok = dm.ExecSqlTCM(QStringLiteral("UPDATE aliases SET name2 = ?, pinyin = ?, strLen = ? WHERE rowid = ? AND type = ?"),
                               {*eName, py, int(name.size()), r.aId.toLongLong(), kHerbType});
        else
            ok = dm.ExecSqlTCM(QStringLiteral("INSERT INTO aliases (type, id, name2, pinyin, strLen) VALUES (?, ?, ?, ?, ?)"),
                               {kHerbType, herbId.toLongLong(), *eName, py, int(name.size())});
        written += ok ? 1 : 0;
    }
    return written;
}
}
