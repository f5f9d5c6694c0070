#include "frontdesk/CustomerLogic.h"

#include "core/Dates.h"
#include "core/RegCodes.h"
#include "core/DbColumns.h"
#include "core/Rounding.h"
#include "core/UDMServer.h"
#include "frontdesk/FrontdeskData.h"

namespace CustomerList {

Condition byName(const QString &shopId, const QString &prefix)
{
    return {QStringLiteral("shopId = ? AND name >= ? AND name < ?"),
            {shopId.toInt(), prefix, FrontdeskData::prefixBound(prefix)},
            QStringLiteral("name, patId")};
}

Condition byTel1(const QString &shopId, int tel1)
{
    return {QStringLiteral("shopId = ? AND tel1 = ?"), {shopId.toInt(), tel1}, QStringLiteral("patId")};
}

Condition byAdded(const QString &shopId, const QDate &from, const QDate &to)
{
    return {QStringLiteral("shopId = ? AND wrDate >= ? AND wrDate < ?"),
            {shopId.toInt(), FrontdeskData::dayStart(from), FrontdeskData::dayStart(to)},
            QStringLiteral("wrDate, patId")};
}

std::optional<Condition> forText(const QString &shopId, const QString &text)
{
    if (text.isEmpty() || text.contains(QLatin1Char('\'')))
        return std::nullopt;
    const QChar first = text.at(0);
    if (first >= QLatin1Char('0') && first <= QLatin1Char('9')) {
        // Four digits or more are looked up as they stand: more than four can only find nobody.
        if (text.size() < 4)
            return std::nullopt;
        for (QChar c : text)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        bool ok = false;
        const int tel1 = text.toInt(&ok);
        // Too long for a number: no stored key equals it.
        return byTel1(shopId, ok ? tel1 : -1);
    }
    return byName(shopId, text);
}

const QStringList &rangeCaptions()
{
    static const QStringList c = {QStringLiteral("[今日注册新客户]"), QStringLiteral("[1周]"),
                                  QStringLiteral("[1个月]"),         QStringLiteral("[上半年]"),
                                  QStringLiteral("[下半年]"),         QStringLiteral("[今年]"),
                                  QStringLiteral("[去年]")};
    return c;
}

QPair<QDate, QDate> bounds(Range r, const QDate &today)
{
    const int y = today.year();
    switch (r) {
    case Range::Today: return {today, today.addDays(1)};
    case Range::Week: return {today.addDays(-7), today.addDays(1)};
    case Range::Month: return {today.addDays(-31), today.addDays(1)};
    case Range::FirstHalf: return {QDate(y, 1, 1), QDate(y, 7, 1)};
    case Range::SecondHalf: return {QDate(y, 7, 1), QDate(y + 1, 1, 1)};
    case Range::ThisYear: return {QDate(y, 1, 1), QDate(y + 1, 1, 1)};
    case Range::LastYear: return {QDate(y - 1, 1, 1), QDate(y, 1, 1)};
    }
    return {today, today.addDays(1)};
}

QString packageText(int packageTag)
{
    return packageTagOf(packageTag) == PackageTag::Held ? QStringLiteral("查看") : QStringLiteral("[购买]");
}

QString balanceText(double pay)
{
    if (qint64(pay) <= 0)
        return QStringLiteral("[充值]");
    // Whole amounts without decimals, cents with two.
    const bool whole = Rounding::round(pay, 2) == Rounding::round(pay, 0);
    return Rounding::format(pay, whole ? 0 : 2) + QStringLiteral("[充值]");
}

std::optional<CardFigures> readCardFigures(TDMServer &dm, int patId)
{
    const auto r = dm.GetDB_Loc(QStringLiteral("SELECT pay, packageTag FROM pat WHERE patId = ?"), {patId}, false);
    if (!r || r->isEmpty())
        return std::nullopt;
    const DbColumns c(*r);
    return CardFigures{c.toDouble(0, "pay"), c.toInt(0, "packageTag")};
}

int pageCount(int total)
{
    return total <= 0 ? 1 : (total + kPerPage - 1) / kPerPage;
}

Page read(TDMServer &dm, const Condition &c, int page)
{
    Page out;
    const auto count = dm.GetDB_Loc(QStringLiteral("SELECT COUNT(*) AS n FROM pat WHERE ") + c.where, c.values, false);
    if (!count)
        return out;
    out.total = DbColumns(*count).toInt(0, "n");
    QVariantList values = c.values;
    values << kPerPage << (qMax(1, page) - 1) * kPerPage;
    const auto rows = dm.GetDB_Loc(
        // The page's customers are found on the index alone, however deep the page.
        QStringLiteral("SELECT patId, name, gender, age, tel, address, bodyType, packageTag, disease, dm, pay, wrDate "
                       "FROM pat WHERE patId IN (SELECT patId FROM pat WHERE %1 ORDER BY %2 LIMIT ? OFFSET ?) ORDER BY %2")
            .arg(c.where, c.order),
        values, false);
    if (!rows)
        return out;
    const DbColumns col(*rows);
    for (int i = 0; i < rows->rowCount(); ++i) {
        TPatList p;
        p.patId = col.toInt(i, "patId");
        p.id = p.patId;
        p.name = col.text(i, "name");
        p.gender = col.text(i, "gender");
        p.age = Dates::CalaAge(col.toDouble(i, "age"), col.text(i, "wrDate"));
        p.tel = FrontdeskData::plainOrEmpty(col.text(i, "tel"));
        p.address = FrontdeskData::plainOrEmpty(col.text(i, "address"));
        p.bodyType = col.text(i, "bodyType");
        p.packageTag = col.toInt(i, "packageTag");
        p.vip = packageText(p.packageTag);
        p.disease = col.text(i, "disease");
        p.dm = col.text(i, "dm");
        p.pay = col.text(i, "pay");
        p.wrdate = FrontdeskData::dayText(col.text(i, "wrDate"));
        out.rows << p;
    }
    out.ok = true;
    return out;
}

std::optional<QList<Hit>> find(TDMServer &dm, const Condition &c, int limit)
{
    QVariantList values = c.values;
    values << limit;
    const auto rows = dm.GetDB_Loc(
        QStringLiteral("SELECT patId, name, gender, age, wrDate, tel FROM pat WHERE %1 ORDER BY %2 LIMIT ?")
            .arg(c.where, c.order),
        values, false);
    if (!rows)
        return std::nullopt;
    const DbColumns col(*rows);
    QList<Hit> out;
    for (int i = 0; i < rows->rowCount(); ++i)
        out << Hit{col.toInt(i, "patId"), col.text(i, "name"), col.text(i, "gender"),
                   Dates::CalaAge(col.toDouble(i, "age"), col.text(i, "wrDate")),
                   FrontdeskData::plainOrEmpty(col.text(i, "tel"))};
    return out;
}

}
