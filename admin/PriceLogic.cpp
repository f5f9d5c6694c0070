#include "admin/PriceLogic.h"

#include "core/Clock.h"
#include "core/Dates.h"
#include "core/DbColumns.h"
#include "core/Figures.h"
#include "core/GetPY.h"
#include "core/ItemName.h"
#include "core/Rounding.h"

#include <QRegularExpression>

namespace PriceLogic {

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd 00:00:00");
constexpr double kHerbPriceMax = 1000;
constexpr double kOpePriceMax = 20000;

// A goods price: a gram of a herb costs a fraction of a cent, so four places as the stock-in takes them.
Figures::Figure herbPrice(const QString &text)
{
    return Figures::read(text, {0, true, kHerbPriceMax, true, 4});
}
// A therapy price or special price: money, in cents.
Figures::Figure opePrice(const QString &text)
{
    return Figures::read(text, {0, true, kOpePriceMax, true, 2});
}
} // namespace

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
    // Within [0, 0]: reads as 0; any other number is out of it.
    const Figures::Figure f = Figures::read(loadedStock, {0, true, 0, true, 15});
    return f.ok() || f.fault == Figures::Fault::NotNumber;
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
    return Figures::problem(herbPrice(text), {kMsgHerbPriceNumber, kMsgHerbPriceLow, kMsgHerbPriceHigh,
                                              kMsgHerbPricePlaces, {}});
}

QString checkStock(const QString &text)
{
    return Figures::problem(Figures::quantity(text, true),
                            {kMsgStockNumber, kMsgStockNegative, kMsgStockTooLarge, kMsgStockPlaces, {}});
}

namespace {
bool stockTyped(const HerbEdit &e)
{
    return e.cells.value(CellStock) != e.loaded.value(CellStock);
}

// Whether a row's typed stock met a stock other than the one it was read with.
bool stockMoved(TDMServer &dm, const QList<HerbEdit> &edits, const QString &shopId)
{
    for (const HerbEdit &e : edits) {
        if (!changed(e) || !stockTyped(e) || !e.stock)
            continue;
        const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT stock FROM herb WHERE shopId = ? AND id = ?"),
                                            {shopId.toLongLong(), e.id});
        if (r && r->rowCount() == 1 && DbColumns(*r).toDouble(0, "stock") != *e.stock)
            return true;
    }
    return false;
}
} // namespace

QStringList savedCells(const HerbEdit &e)
{
    QStringList cells = e.cells;
    HerbItem stored;
    if (cells.value(CellPrice) != e.loaded.value(CellPrice)) {
        stored.price = herbPrice(cells.value(CellPrice)).value;
        cells[CellPrice] = herbCells(stored).at(CellPrice);
    }
    if (stockTyped(e)) {
        stored.stock = Figures::quantity(cells.value(CellStock), true).value;
        cells[CellStock] = herbCells(stored).at(CellStock);
    }
    return cells;
}

QString herbStatements(const QList<HerbEdit> &edits, const QString &shopId, QList<SqlStatement> *out)
{
    QList<SqlStatement> list;
    for (const HerbEdit &e : edits) {
        if (!changed(e))
            continue;
        // The cell shows the price with two decimals: a price is written only when its own cell changed,
        // so a sub-cent price survives an edit of another cell.
        const bool priceChanged = e.cells.value(CellPrice) != e.loaded.value(CellPrice);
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
            values << herbPrice(e.cells.value(CellPrice)).value;
        }
        // Searches and the price list's order follow the name.
        if (e.cells.value(CellName) != e.loaded.value(CellName)) {
            sets += QStringLiteral(", pinyin = ?, strlen = ?");
            values << GetHZPYStr(name) << ItemName::strLen(name);
        }
        // Stock is written only when its own cell changed, and only over the stock the row was read with,
        // so a save never undoes a movement made since.
        QString where = QStringLiteral("shopId = ? AND id = ? AND flag >= 0");
        QVariantList whereValues{shopId.toLongLong(), e.id};
        if (stockTyped(e)) {
            if (const QString bad = checkStock(e.cells.value(CellStock)); !bad.isEmpty())
                return bad;
            sets += QStringLiteral(", stock = ?");
            values << Figures::quantity(e.cells.value(CellStock), true).value;
            if (e.stock) {
                where += QStringLiteral(" AND stock = ?");
                whereValues << *e.stock;
            }
        }
        values << whereValues;
        list << SqlStatement{QStringLiteral("UPDATE herb SET %1 WHERE %2").arg(sets, where), values,
                             SqlStatement::ExactlyOne};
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
        return stockMoved(dm, edits, shopId) ? kMsgStockMoved : kMsgFailed;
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
    // Full-width digits as the price reads them.
    const QString plain = Figures::ascii(typed);
    const auto m = lead.match(plain);
    if (m.hasMatch()) {
        const QString digits = m.captured(1);
        bool nonZero = false;
        for (const QChar c : digits)
            nonZero = nonZero || c != QLatin1Char('0');
        if (nonZero && !plain.startsWith(QLatin1Char('-')))
            return {true, typed};
    }
    return {false, QStringLiteral("0")};
}

QString checkOpePrices(const QString &priceText, const QString &disText)
{
    const Figures::Figure price = opePrice(priceText);
    if (const QString bad = Figures::problem(price, {kMsgPriceNumber, kMsgPriceLow, kMsgPriceHigh, kMsgPricePlaces, {}});
        !bad.isEmpty())
        return bad;
    const Figures::Figure dis = opePrice(disText);
    if (const QString bad = Figures::problem(dis, {kMsgDisNumber, kMsgDisLow, kMsgDisHigh, kMsgDisPlaces, {}});
        !bad.isEmpty())
        return bad;
    if (dis.value > price.value)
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
    const double price = opePrice(in.price).value;
    const double dis = opePrice(in.disPrice).value;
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
