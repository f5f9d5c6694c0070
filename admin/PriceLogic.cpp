#include "admin/PriceLogic.h"

#include "core/Clock.h"
#include "core/Dates.h"
#include "core/DbColumns.h"
#include "core/GetPY.h"
#include "core/ItemName.h"
#include "core/Rounding.h"

#include <QRegularExpression>

namespace PriceLogic {

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd 00:00:00");
constexpr double kHerbPriceMax = 1000;
constexpr double kOpePriceMax = 20000;
} // namespace

double decimal(const QString &text, bool *ok)
{
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)$)"));
    const QString t = text.trimmed();
    *ok = re.match(t).hasMatch();
    return *ok ? t.toDouble() : 0;
}

// ---- goods -------------------------------------------------------------------------------------------

const QStringList &herbClasses()
{
    static const QStringList c = {QStringLiteral("中药"), QStringLiteral("成药"), QStringLiteral("耗材")};
    return c;
}

std::optional<QList<HerbItem>> herbList(TDMServer &dm, const QString &shopId, int classId, const QString &namePart)
{
    QString sql = QStringLiteral("SELECT aid, id, name, price, stock, unit, bigUnit, dosage, spec, supplier, flag "
                                 "FROM herb WHERE shopId = ? AND classId = ? AND flag >= 0");
    QVariantList values{shopId.toLongLong(), classId};
    if (!namePart.isEmpty()) {
        sql += QStringLiteral(" AND instr(name, ?) > 0");
        values << namePart;
    }
    sql += QStringLiteral(" ORDER BY flag DESC, id");
    const auto r = dm.GetDBSqlLite_Self(sql, values);
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<HerbItem> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        HerbItem h;
        h.aid = c.value(i, "aid").toLongLong();
        h.id = c.value(i, "id").toLongLong();
        h.name = c.text(i, "name");
        h.price = c.toDouble(i, "price");
        h.stock = c.toDouble(i, "stock");
        h.unit = c.text(i, "unit");
        h.bigUnit = c.text(i, "bigUnit");
        h.dosage = c.text(i, "dosage");
        h.spec = c.text(i, "spec");
        h.supplier = c.text(i, "supplier");
        h.flag = c.toInt(i, "flag");
        out << h;
    }
    return out;
}

QStringList herbCells(const HerbItem &item)
{
    return {item.name, Rounding::format(item.price, 2), Rounding::format(item.stock, 1),
            item.unit, item.dosage, item.spec};
}

bool stockEditable(const QString &loadedStock)
{
    bool ok = false;
    const double v = decimal(loadedStock, &ok);
    return !ok || v == 0;
}

bool changed(const HerbEdit &e)
{
    for (int c = 0; c < kHerbCells; ++c)
        if (e.cells.value(c) != e.loaded.value(c))
            return true;
    return false;
}

QString checkHerbPrice(const QString &text)
{
    bool ok = false;
    const double price = decimal(text, &ok);
    if (!ok)
        return kMsgHerbPriceNumber;
    if (price > kHerbPriceMax)
        return kMsgHerbPriceHigh;
    if (price < 0)
        return kMsgHerbPriceLow;
    return {};
}

QString herbStatements(const QList<HerbEdit> &edits, const QString &shopId, QList<SqlStatement> *out)
{
    QList<SqlStatement> list;
    for (const HerbEdit &e : edits) {
        if (!changed(e))
            continue;
        bool ok = false;
        // The cell shows the price with two decimals: a price is written only when its own cell changed,
        // so a sub-cent price survives an edit of another cell.
        const bool priceChanged = e.cells.value(CellPrice) != e.loaded.value(CellPrice);
        const double price = decimal(e.cells.value(CellPrice), &ok);
        if (priceChanged) {
            if (const QString bad = checkHerbPrice(e.cells.value(CellPrice)); !bad.isEmpty())
                return bad;
        }
        const QString name = ItemName::normalised(e.cells.value(CellName)).trimmed();
        if (name.isEmpty())
            return kMsgNoName;

        QString sets = QStringLiteral("name = ?, spec = ?, dosage = ?, unit = ?, flag = 1");
        QVariantList values{name, e.cells.value(CellSpec), e.cells.value(CellDosage), e.cells.value(CellUnit)};
        if (priceChanged) {
            sets += QStringLiteral(", price = ?");
            values << price;
        }
        // Searches and the price list's order follow the name.
        if (e.cells.value(CellName) != e.loaded.value(CellName)) {
            sets += QStringLiteral(", pinyin = ?, strlen = ?");
            values << GetHZPYStr(name) << ItemName::strLen(name);
        }
        // Stock is written only when its own cell changed, so a save never undoes a movement made since.
        if (e.cells.value(CellStock) != e.loaded.value(CellStock)) {
            const double stock = decimal(e.cells.value(CellStock), &ok);
            if (!ok)
                return kMsgStockNumber;
            sets += QStringLiteral(", stock = ?");
            values << stock;
        }
        values << shopId.toLongLong() << e.id;
        list << SqlStatement{QStringLiteral("UPDATE herb SET %1 WHERE shopId = ? AND id = ? AND flag >= 0").arg(sets),
                             values, SqlStatement::ExactlyOne};
    }
    if (out)
        *out = list;
    return {};
}

QString saveHerbs(TDMServer &dm, const QList<HerbEdit> &edits, const QString &shopId, bool *saved)
{
    if (saved)
        *saved = false;
    QList<SqlStatement> list;
    if (const QString m = herbStatements(edits, shopId, &list); !m.isEmpty())
        return m;
    if (list.isEmpty())
        return {};
    if (!dm.ExecLstSql(list))
        return kMsgFailed;
    if (saved)
        *saved = true;
    return kMsgSaved;
}

bool withdrawHerb(TDMServer &dm, const QString &shopId, qlonglong id)
{
    return dm.ExecLstSql({{QStringLiteral("UPDATE herb SET flag = -1 WHERE shopId = ? AND id = ? AND flag >= 0"),
                           {shopId.toLongLong(), id}, SqlStatement::ExactlyOne}});
}

// ---- therapy items -----------------------------------------------------------------------------------

const QStringList &opeClasses()
{
    static const QStringList c = {QStringLiteral("护理"), QStringLiteral("艾灸"), kAcupuncture};
    return c;
}

std::optional<QList<TOpeAndHerb>> opeList(TDMServer &dm, const QString &shopId, const QString &cls)
{
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT aid, opeId, name2, price, disPrice, disDt1, disDt2, "
                                                       "times, class FROM ope WHERE class = ? AND shopid = ? "
                                                       "ORDER BY aid"),
                                        {cls, shopId.toLongLong()});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<TOpeAndHerb> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        TOpeAndHerb t;
        t.id = c.toInt(i, "aid");
        t.OpeId = c.toInt(i, "opeId");
        bool ok = false;
        t.name = dm.cipher().DeCrypt(c.text(i, "name2"), &ok);
        if (!ok)
            t.name.clear();
        t.price = c.toDouble(i, "price");
        t.disPrice = c.toDouble(i, "disPrice");
        t.dt1 = c.text(i, "disDt1");
        t.dt2 = c.text(i, "disDt2");
        t.times = c.toInt(i, "times");
        t.cls = c.text(i, "class");
        out << t;
    }
    return out;
}

QString shownPrice(double price)
{
    const double cents = Rounding::round(price, 2);
    return Rounding::format(price, cents == Rounding::round(price, 0) ? 0 : 2);
}

QDate windowDay(const QString &stored, const QDate &today)
{
    const QDate d = Dates::ConverDate(stored).date();
    return d.isValid() ? d : today.addDays(-1);
}

QString shownSpecialPrice(const TOpeAndHerb &item, const QDate &today)
{
    const QDate last = Dates::ConverDate(item.dt2).date();
    return last.isValid() && last >= today ? shownPrice(item.disPrice) : QStringLiteral("0");
}

SpecialPriceText specialPriceText(const QString &typed)
{
    static const QRegularExpression lead(QStringLiteral(R"(^[+-]?(\d+))"));
    const auto m = lead.match(typed);
    if (m.hasMatch()) {
        const QString digits = m.captured(1);
        bool nonZero = false;
        for (const QChar c : digits)
            nonZero = nonZero || c != QLatin1Char('0');
        if (nonZero && !typed.startsWith(QLatin1Char('-')))
            return {true, typed};
    }
    return {false, QStringLiteral("0")};
}

QString checkOpePrices(const QString &priceText, const QString &disText)
{
    bool ok = false;
    const double price = decimal(priceText, &ok);
    if (!ok)
        return kMsgPriceNumber;
    if (price > kOpePriceMax)
        return kMsgPriceHigh;
    if (price < 0)
        return kMsgPriceLow;
    const double dis = decimal(disText, &ok);
    if (!ok)
        return kMsgDisNumber;
    if (dis > kOpePriceMax)
        return kMsgDisHigh;
    if (dis < 0)
        return kMsgDisLow;
    if (dis > price)
        return kMsgDisAbovePrice;
    return {};
}

namespace {
// The clinic's acupoint items (shop, class, first and last navel-needle id bound): the item of each
// acupoint (its opeId is the acupoint's id) and the navel-needle directions. The needle techniques
// shipped in the same class (普通针刺, 电针 ...) are no points and keep their prices.
const QString kAcupointItems = QStringLiteral(
    "shopid = ? AND class = ? AND (opeId IN (SELECT aid FROM acu) OR opeId BETWEEN ? AND ?)");

// "名称重复" when another row of any class or clinic has the name, the retry text when the test fails.
QString nameTest(TDMServer &dm, const QString &cipherText)
{
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT COUNT(*) AS n FROM ope WHERE name2 = ?"),
                                        {cipherText});
    if (!r)
        return kMsgRetry;
    return DbColumns(*r).toInt(0, "n") > 0 ? kMsgNameTaken : QString();
}
} // namespace

OpeSaved saveOpe(TDMServer &dm, const QString &shopId, const OpeInput &in)
{
    OpeSaved out;
    if ((out.message = checkOpePrices(in.price, in.disPrice)).size())
        return out;
    bool ok = false;
    const double price = decimal(in.price, &ok);
    const double dis = decimal(in.disPrice, &ok);
    const QDate yesterday = Clock::today().addDays(-1);
    const QDate d1 = in.window ? in.dt1 : yesterday;
    const QDate d2 = in.window ? in.dt2 : yesterday;
    const QString name = in.name.trimmed();
    const qlonglong shop = shopId.toLongLong();

    QString cipherName;
    const bool renamed = in.aid == 0 || in.name != in.compareName;
    if (renamed) {
        if (name.isEmpty()) {
            out.message = kMsgNoName;
            return out;
        }
        cipherName = dm.cipher().EnCrypt(name, &ok);
        if (!ok) {
            out.message = kMsgNameChars;
            return out;
        }
        if ((out.message = nameTest(dm, cipherName)).size())
            return out;
    }

    out.item.name = name;
    out.item.price = price;
    out.item.disPrice = dis;
    out.item.times = in.times;
    out.item.dt1 = d1.toString(kDateFormat);
    out.item.dt2 = d2.toString(kDateFormat);

    QList<SqlStatement> list;
    if (in.aid > 0) {
        QString sets = QStringLiteral("price = ?, disPrice = ?, times = ?, disDt1 = ?, disDt2 = ?");
        QVariantList values{price, dis, in.times, out.item.dt1, out.item.dt2};
        if (renamed) {
            sets.prepend(QStringLiteral("name2 = ?, pinyin = ?, strlen = ?, "));
            values.prepend(ItemName::strLen(name));
            values.prepend(GetHZPYStr(name));
            values.prepend(cipherName);
        }
        values << in.aid << shop;
        list << SqlStatement{QStringLiteral("UPDATE ope SET %1 WHERE aid = ? AND shopid = ?").arg(sets), values,
                             SqlStatement::ExactlyOne};
        if (in.sameForAcu) {
            const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT opeId FROM ope WHERE ") + kAcupointItems,
                                                {shop, kAcupuncture, kNavelFirstId, kNavelLastId});
            if (!r) {
                out.message = kMsgFailed;
                return out;
            }
            for (int i = 0; i < r->rowCount(); ++i)
                out.acuOpeIds << r->value(i, 0).toInt();
            list << SqlStatement{QStringLiteral("UPDATE ope SET price = ? WHERE ") + kAcupointItems,
                                 {price, shop, kAcupuncture, kNavelFirstId, kNavelLastId}};
            out.allAcu = true;
        }
        if (!dm.ExecLstSql(list)) {
            out.message = kMsgFailed;
            out.allAcu = false;
            out.acuOpeIds.clear();
            return out;
        }
        out.item.id = qint32(in.aid);
    } else {
        // Above every item id a therapy row, a package or an item ever had: a deleted item's id is
        // never given to another one, so old prescriptions and packages keep naming what they named.
        list << SqlStatement{
            QStringLiteral("INSERT INTO ope (shopid, opeId, class, name2, pinyin, strlen, price, disPrice, times, "
                           "disDt1, disDt2) "
                           "SELECT ?, COALESCE(MAX(m), 0) + 1, ?, ?, ?, ?, ?, ?, 0, ?, ? FROM ("
                           "SELECT MAX(opeId) AS m FROM ope "
                           "UNION ALL SELECT MAX(itemId) FROM his_item WHERE prType = 2 AND grpNo = 4 "
                           "UNION ALL SELECT MAX(itemid) FROM ope_package_pat)"),
            {shop, in.cls, cipherName, GetHZPYStr(name), ItemName::strLen(name), price, dis, out.item.dt1, out.item.dt2},
            SqlStatement::ExactlyOne};
        if (!dm.ExecLstSql(list)) {
            out.message = kMsgFailed;
            return out;
        }
        out.item.times = 0;
        out.item.cls = in.cls;
        const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT aid, opeId FROM ope WHERE shopid = ? AND name2 = ? "
                                                           "ORDER BY aid DESC LIMIT 1"),
                                            {shop, cipherName});
        if (r && !r->isEmpty()) {
            const DbColumns c(*r);
            out.item.id = c.toInt(0, "aid");
            out.item.OpeId = c.toInt(0, "opeId");
        }
    }
    out.saved = true;
    out.message = kMsgSaved;
    return out;
}

bool deleteOpe(TDMServer &dm, const QString &shopId, qlonglong aid)
{
    return dm.ExecLstSql({{QStringLiteral("DELETE FROM ope WHERE aid = ? AND shopid = ?"), {aid, shopId.toLongLong()},
                           SqlStatement::ExactlyOne}});
}

} // namespace PriceLogic
