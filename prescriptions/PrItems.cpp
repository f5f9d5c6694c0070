#include "prescriptions/PrItems.h"

#include "core/DbColumns.h"
#include "core/Dictionary.h"
#include "core/FieldCipher.h"
#include "core/Figures.h"
#include "core/Money.h"
#include "core/Rounding.h"

#include <QDateTime>

namespace PrItems {

namespace {
QVariant integer(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(0);
}
}

std::optional<double> positiveNumber(const QString &text)
{
    // Places as typed: a dosage of a stored visit or a formula keeps what it was written with.
    const Figures::Figure f = Figures::read(text, {0, false, Figures::kQuantityLimit, false, 15});
    return f.ok() ? std::optional<double>(f.value) : std::nullopt;
}

int positiveCount(const QString &text)
{
    const Figures::Figure f = Figures::count(text, false);
    return f.ok() ? int(f.value) : 0;
}

double rowSum(double qty, double price)
{
    return Rounding::round(qty * price, 1);
}

double numberOr0(const QString &text)
{
    const Figures::Figure f = Figures::read(text, {-Money::kMaxAmount, true, Money::kMaxAmount, true, 15});
    return f.ok() ? f.value : 0.0;
}

QString storedDosage(const QString &text)
{
    return Figures::ascii(text);
}

QString priceText(double price)
{
    return Rounding::format(price, 2);
}

QVariant dayValue(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

SqlStatement headerInsert(const Visit &v, const QString &prNo, const QString *helpTisane)
{
    SqlStatement s;
    if (helpTisane) {
        s.sql = QStringLiteral("INSERT INTO his_item_lst (shopid, outpatNum, prNo, patid, feeState, helpTisane, drId, "
                               "prType, wrDate) VALUES (?, ?, ?, ?, 0, ?, ?, 1, ?)");
        s.values = {v.shopId, v.outpatNum, prNo, v.patId, *helpTisane, v.drId,
                    dayValue(v.today)};
    } else {
        s.sql = QStringLiteral("INSERT INTO his_item_lst (shopid, outpatNum, prNo, patid, feeState, drId, prType, "
                               "wrDate) VALUES (?, ?, ?, ?, 0, ?, 1, ?)");
        s.values = {v.shopId, v.outpatNum, prNo, v.patId, v.drId, dayValue(v.today)};
    }
    s.guard = SqlStatement::ExactlyOne;
    return s;
}

SqlStatement decoctionRequest(const Visit &v, const QString &prNo, const QString &type)
{
    QString tel = v.telNo;
    if (v.cipher && !tel.isEmpty()) {
        bool ok = false;
        const QString enc = v.cipher->EnCrypt(tel, &ok);
        // A telephone is digits; a text the cipher cannot hold is left out rather than stored in clear.
        tel = ok ? enc : QString();
    }
    SqlStatement s;
    s.sql = QStringLiteral("INSERT INTO his_decoction_room (shopid, prNo, patid, patName, gender, tel, state, type, "
                           "wrDate) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)");
    s.values = {v.shopId, prNo, v.patId, v.patName, v.gender, tel, type, dayValue(v.today)};
    s.guard = SqlStatement::ExactlyOne;
    return s;
}

QList<SqlStatement> decoctionSwitch(const Visit &v, const QString &prNo, const QString &type, bool request)
{
    QList<SqlStatement> out;
    out << SqlStatement{QStringLiteral("SELECT 1 FROM his_decoction_room WHERE prNo = ? AND state <> 0"), {prNo},
                        SqlStatement::NoRow};
    out << SqlStatement{QStringLiteral("UPDATE his_item_lst SET helpTisane = ? WHERE outpatNum = ? AND prNo = ? "
                                       "AND feeState = 0 AND outState = 0"),
                        {type, v.outpatNum, prNo}, SqlStatement::ExactlyOne};
    out << SqlStatement{QStringLiteral("DELETE FROM his_item WHERE outpatNum = ? AND prNo = ? AND feeState = 0 "
                                       "AND itemName LIKE ?"),
                        {v.outpatNum, prNo, QStringLiteral("%代煎%")}};
    out << SqlStatement{QStringLiteral("DELETE FROM his_decoction_room WHERE prNo = ? AND state = 0"), {prNo}};
    if (request)
        out << decoctionRequest(v, prNo, type);
    return out;
}

SqlStatement itemInsert(const Visit &v, const ItemRow &r)
{
    SqlStatement s;
    QString cols = QStringLiteral("shopid, outpatNum, prNo, grpName, itemId, itemName, itemDosage, itemUnit, "
                                  "itemBigUnit, itemNum, itemPrice, itemDisPrice, itemRecPrice, itemSum, useway, fq, "
                                  "remark, prType, grpNo, drId, wrDate");
    s.values = {v.shopId, v.outpatNum, r.prNo, r.grpName, integer(r.itemId), r.itemName, r.itemDosage,
                r.itemUnit, r.itemBigUnit, Rounding::round(r.itemNum, 1), r.itemPrice, 0.0, r.itemPrice,
                Rounding::round(r.itemSum, 1), r.useway, r.fq, r.remark, 1, r.grpNo, v.drId,
                dayValue(v.today)};
    QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
    if (r.withDays) {
        cols += QStringLiteral(", days");
        marks += QStringLiteral(", ?");
        s.values << r.days;
    }
    s.sql = QStringLiteral("INSERT INTO his_item (%1) VALUES (%2)").arg(cols, marks);
    s.guard = SqlStatement::ExactlyOne;
    return s;
}

SqlStatement reopen(const Visit &v)
{
    return {QStringLiteral("UPDATE his_reg SET feeState = 0 WHERE outpatNum = ?"), {v.outpatNum}};
}

QString rowWhere(const Visit &v, const StoredRow &r, int grpNo, QVariantList &values)
{
    values << v.outpatNum << r.prNo;
    QString where = QStringLiteral("outpatNum = ? AND prNo = ? AND ");
    if (!r.rowId.isEmpty()) {
        where += QStringLiteral("id = ?");
        values << integer(r.rowId);
    } else {
        where += QStringLiteral("itemId = ? AND grpNo = ?");
        values << integer(r.itemId) << grpNo;
    }
    return where + QStringLiteral(" AND feeState = 0");
}

SqlStatement itemDelete(const Visit &v, const StoredRow &r, int grpNo)
{
    SqlStatement s;
    s.sql = QStringLiteral("DELETE FROM his_item WHERE ") + rowWhere(v, r, grpNo, s.values);
    s.guard = SqlStatement::ExactlyOne;
    return s;
}

QList<SqlStatement> dropEmptyPrescription(const Visit &v, const QString &prNo, bool herbal)
{
    QList<SqlStatement> out;
    if (herbal) {
        out << SqlStatement{QStringLiteral("DELETE FROM his_item WHERE outpatNum = ? AND prNo = ? AND feeState = 0 "
                                           "AND itemName LIKE ?"),
                            {v.outpatNum, prNo, QStringLiteral("%代煎%")}};
        out << SqlStatement{QStringLiteral("DELETE FROM his_decoction_room WHERE prNo = ? AND state = 0 AND NOT EXISTS "
                                           "(SELECT 1 FROM his_item WHERE his_item.prNo = his_decoction_room.prNo)"),
                            {prNo}};
    }
    out << SqlStatement{QStringLiteral("DELETE FROM his_item_lst WHERE outpatNum = ? AND prNo = ? AND feeState = 0 "
                                       "AND NOT EXISTS (SELECT 1 FROM his_item WHERE his_item.prNo = his_item_lst.prNo "
                                       "AND his_item.outpatNum = his_item_lst.outpatNum)"),
                        {v.outpatNum, prNo}};
    return out;
}

std::optional<QHash<QString, QString>> storedRowIds(TDMServer &dm, const QString &outpatNum, const QString &prNo,
                                                     int grpNo)
{
    auto rows = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT id, itemId FROM his_item WHERE outpatNum = ? AND prNo = ? AND grpNo = ? ORDER BY id"),
        {outpatNum, prNo, grpNo});
    if (!rows)
        return std::nullopt;
    const DbColumns c(*rows);
    QHash<QString, QString> ids;
    for (int i = 0; i < rows->rowCount(); ++i)
        ids.insert(c.text(i, "itemId"), c.text(i, "id"));
    return ids;
}

QStringList cautions(const TDictionary &dict, const QString &symIds, const QStringList &itemIds)
{
    QStringList out;
    if (symIds.isEmpty())
        return out;
    for (const QString &id : itemIds) {
        if (id.isEmpty())
            continue;
        for (const QString &t : dict.GetHerbTaboos(symIds, id))
            if (!out.contains(t))
                out << t;
    }
    return out;
}

} // namespace PrItems
