/*
 * Turns the paid or refunded item rows of his_item into the cells of three reports: a month by
 * day, a year by staff member and a month of refunds. A read function first lets the database add
 * the rows up by key (day or staff id), group and package mark; a build function then has lay
 * place those sums into numbered columns and formats them as text. The build functions read no
 * database, so they depend on the sums having been read for the same month or staff list. The
 * title lists tie the parts together: a group finds its column by its position there, while the
 * totals and commission columns are computed from the number of groups.
 */
#include "billing/FeeReportLogic.h"

#include "billing/FeeLogic.h"
#include "core/Dates.h"
#include "core/DbColumns.h"
#include "core/Money.h"
#include "core/Rounding.h"

#include <QHash>

namespace FeeReport {

namespace {
const QString kAcupuncture = QStringLiteral("针灸");
const QString kDiseaseAcupuncture = QStringLiteral("疾病针灸");
const QString kPackage = QStringLiteral("套餐");
const QString kPackageBuy = QStringLiteral("购买套餐");
const QString kTopUp = QStringLiteral("会员充值");
const QString kBalanceRefund = QStringLiteral("会员退费");
const int kFirstReportYear = 2024;
// Tiers after the tenth are ignored by GetPer.
const int kMaxTiers = 10;
// The group columns of the yearly report, after the name.
const int kYearlyGroups = 6;

// The six groups shared by the three reports take columns 1 to 6, right after the key column, and
// the tail follows from column 7. A group added here shifts the later columns, so kYearlyGroups,
// the group counts in buildDaily and buildRefunds and the length in chartBars have to move with
// it.
QStringList groupsAnd(const QStringList &tail)
{
    QStringList t{QStringLiteral("中药"), QStringLiteral("成药"), QStringLiteral("护理"), QStringLiteral("艾灸"),
                  kAcupuncture, QStringLiteral("挂号费")};
    return t + tail;
}

// An amount cell: whole amounts without decimals, amounts with cents with them (as the fee page shows
// them), so the cells add up to the totals beside them.
QString whole(double v)
{
    return Money::text(v);
}

// Must give the same text as the first ten characters of a stored wrDate, because readDays cuts
// its day keys that way and lay matches them to the rows by equality.
QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Runs a summing query whose columns must carry the aliases sumKey, grpName, total, pkg and uses.
// A failed read gives nullopt rather than an empty list, so callers can tell it from a period
// without rows.
std::optional<QList<Sum>> readSums(TDMServer &dm, const QString &sql, const QVariantList &values)
{
    QList<Sum> out;
    DbColumns c;
    const bool ok = dm.GetDBSqlLite_SelfEach(sql, values, [&out, &c](const DbRow &row) {
        Sum s;
        s.key = c.text(row, "sumKey");
        s.grpName = c.text(row, "grpName");
        s.sum = c.value(row, "total").toDouble();
        s.packageUse = c.value(row, "pkg").toInt() != 0;
        s.uses = c.value(row, "uses").toDouble();
        out << s;
    });
    if (!ok)
        return std::nullopt;
    return out;
}

// Empty cells for rows × columns, the first column filled with keys.
QList<QStringList> blank(const QStringList &keys, int columns)
{
    QList<QStringList> cells;
    for (const QString &k : keys) {
        QStringList row(columns);
        row[0] = k;
        cells << row;
    }
    return cells;
}
} // namespace

// Columns: 0 the day, 1 to 8 the groups, 9 the total, 10 the commission, 11 and 12 the number and
// value of package sessions.
const QStringList &dailyTitles()
{
    static const QStringList t = QStringList{QStringLiteral("日期")}
                                 + groupsAnd({kPackageBuy, kTopUp, kTotal, QStringLiteral("提成"),
                                              QStringLiteral("套餐支付次数"), QStringLiteral("套餐支付金额")});
    return t;
}

const QStringList &yearlyTitles()
{
    static const QStringList t = QStringList{QStringLiteral("姓名")} + groupsAnd({kTotalRow, QStringLiteral("提成")});
    return t;
}

const QStringList &refundTitles()
{
    static const QStringList t = QStringList{QStringLiteral("日期")}
                                 + groupsAnd({kPackage, kBalanceRefund, kTotalRow});
    return t;
}

// The names of daily columns 1 to 8, in the same order as Daily::bars, so a bar and its name share
// an index.
const QStringList &chartBars()
{
    static const QStringList b = dailyTitles().mid(1, 8);
    return b;
}

const QStringList &dailyLeftOut()
{
    static const QStringList l{kBalanceRefund};
    return l;
}

// Used twice: readStaff does not query these groups at all, and lay drops them instead of adding
// them to a member's total.
const QStringList &yearlyLeftOut()
{
    static const QStringList l{kPackage, kTopUp, kBalanceRefund};
    return l;
}

const QStringList &refundLeftOut()
{
    static const QStringList l{kTopUp};
    return l;
}

// Commission by brackets. The text holds tiers as "from,to,percent" joined by "|", in ascending
// order. Working from the highest tier down, the first one that starts below the amount pays on
// the part above its start, and each lower tier then pays on its full width. With
// "1000,5000,10|5000,10000,20" and 7000, the upper tier gives 2000 × 20% = 400 and the lower 4000
// × 10% = 400, together 800.
double GetPer(const QString &tiers, double amount)
{
    struct Tier {
        double from = 0, to = 0, percent = 0;
    };
    // All ten slots start at zero; slots the text does not fill keep from at 0 and are skipped
    // below.
    QList<Tier> tier(kMaxTiers);
    if (tiers.trimmed().isEmpty())
        return 0;
    const QStringList parts = tiers.split(QLatin1Char('|'));
    for (int k = 0; k < parts.size() && k < kMaxTiers; ++k) {
        const QStringList f = parts.at(k).split(QLatin1Char(','));
        // A part that is not a number counts as 0, so one bad tier never stops the report.
        auto at = [&f](int i) { return i < f.size() ? FeeLogic::num(f.at(i)) : 0.0; };
        tier[k] = {at(0), at(1), at(2)};
    }
    double s = 0;
    for (int k = kMaxTiers - 1; k >= 0; --k) {
        const Tier &t = tier.at(k);
        if (t.from <= 0)
            continue;
        // A sum still at zero means no tier has paid yet, so this one is measured against the
        // amount and not by its width.
        if (s <= 0) {
            if (t.from < amount)
                s = (amount - t.from) * t.percent / 100;
        } else if (t.to > t.from) {
            s += (t.to - t.from) * t.percent / 100;
        }
    }
    return s;
}

// Returns a column index, or -1 when the group has none. The search starts at 1 so that a group
// can never match the title of the key column. The fallbacks run only after the exact name fails,
// which lets the refund report keep its own package column while the daily report puts the same
// group under package purchases.
int GetRow(const QStringList &titles, const QString &grpName)
{
    int c = int(titles.indexOf(grpName, 1));
    // Navel-needle points are stored without a class.
    if (c < 0 && (grpName == kDiseaseAcupuncture || grpName.isEmpty()))
        c = int(titles.indexOf(kAcupuncture, 1));
    if (c < 0 && grpName == kPackage)
        c = int(titles.indexOf(kPackageBuy, 1));
    return c;
}

// A year text that is not a positive number gives today's year. The entry for last year's December
// counts back from the chosen year, so 2025 becomes December 2024.
Month monthOf(const QString &yearText, const QString &monthText, const QDate &today)
{
    Month m;
    bool ok = false;
    const int y = yearText.trimmed().toInt(&ok);
    m.year = ok && y > 0 ? y : today.year();
    if (monthText == QStringLiteral("去年十二月")) {
        m.year -= 1;
        m.month = 12;
    } else {
        m.month = Dates::GetMonth(monthText);
    }
    // An unreadable month replaces the year too, so the result is the current month and not the
    // same month of another year.
    if (m.month < 1 || m.month > 12) {
        m.year = today.year();
        m.month = today.month();
    }
    return m;
}

// The days of a month as row keys, in order; the month must be 1 to 12, as monthOf guarantees.
QStringList SetDay(int year, int month)
{
    QStringList days;
    const QDate first(year, month, 1);
    for (int d = 0; d < first.daysInMonth(); ++d)
        days << dayText(first.addDays(d));
    return days;
}

// The current-year entry comes first, then the past years from 2024 on; in 2026 the numbers are
// 2024 and 2025.
QStringList yearChoices(const QDate &today)
{
    QStringList out{kThisYear};
    for (int y = kFirstReportYear; y < today.year(); ++y)
        out << QString::number(y);
    return out;
}

// Periods are half-open: the end is the first day no longer included, so a time late on the last
// day still counts and December ends on 1 January of the next year.
Period monthPeriod(int year, int month)
{
    const QDate first(year, month, 1);
    return {first, first.addMonths(1)};
}

Period yearPeriod(const QString &yearChoice, const QDate &today)
{
    if (yearChoice == kLastYear)
        return {QDate(today.year() - 1, 1, 1), QDate(today.year(), 1, 1)};
    // Ending at tomorrow's start keeps all of today's rows in.
    return {QDate(today.year(), 1, 1), today.addDays(1)};
}

// Sums by day, group and package mark for one fee state; an empty drId takes the whole clinic. The
// package mark is part of the grouping, so one group on one day can give two sums, one for money
// and one for package sessions.
std::optional<QList<Sum>> readDays(TDMServer &dm, const QString &shopId, const Period &p, FeeState state,
                                   const QString &drId)
{
    // A session paid from a package carries its remark; its money came in with the package's sale.
    QString sql = QStringLiteral("SELECT substr(wrDate, 1, 10) AS sumKey, COALESCE(grpName, '') AS grpName, "
                                 "CASE WHEN COALESCE(itemRemark, '') = ? THEN 1 ELSE 0 END AS pkg, "
                                 "SUM(itemSum) AS total, SUM(itemNum) AS uses FROM his_item "
                                 "WHERE shopid = ? AND wrDate >= ? AND wrDate < ? AND feeState = ?");
    // The remark comes first because its placeholder stands in the select list, before those of
    // the WHERE clause. The optional staff id is appended last, matching the condition added at
    // the end.
    QVariantList values{FeeLogic::kPackagePaid, shopId, FeeLogic::isoTime(p.from.startOfDay()),
                        FeeLogic::isoTime(p.to.startOfDay()), stored(state)};
    if (!drId.isEmpty()) {
        sql += QStringLiteral(" AND drId = ?");
        values << drId;
    }
    sql += QStringLiteral(" GROUP BY sumKey, COALESCE(grpName, ''), pkg ORDER BY sumKey");
    return readSums(dm, sql, values);
}

// Replaces the commission tiers of the staff with the ones now stored. If the read fails, or a
// member has no row, the tiers already in the list stay, so the report can still be built.
QList<Staff> storedTiers(TDMServer &dm, const QString &shopId, const QList<Staff> &staff)
{
    if (staff.isEmpty())
        return staff;
    const auto r = dm.GetDB(QStringLiteral("SELECT id, per FROM \"user\" WHERE shopId = ?"), {shopId.toLongLong()});
    if (!r)
        return staff;
    const DbColumns c(*r);
    QHash<QString, QString> tiers;
    for (int i = 0; i < r->rowCount(); ++i)
        tiers.insert(c.text(i, "id"), c.text(i, "per"));
    QList<Staff> out = staff;
    for (Staff &s : out)
        s.tiers = tiers.value(s.id, s.tiers);
    return out;
}

// Works in two reads: the first collects the group names that occur, the second sums the period by
// member and group. Without staff it returns an empty list, since the SQL needs at least one seed
// and one member.
std::optional<QList<Sum>> readStaff(TDMServer &dm, const QString &shopId, const Period &p, const QList<Staff> &staff)
{
    if (staff.isEmpty())
        return QList<Sum>();
    const auto marks = [](qsizetype n) { return QStringList(n, QStringLiteral("?")).join(u','); };
    // The groups the members have paid items of, whatever their names: one seek of the staff index
    // (clinic, state, member, group, time) per member and group, never a scan of the members' rows.
    QStringList seeds;
    // Three values per member in placeholder order: the id that is selected, then the clinic and
    // the id of the subquery. The clinic added at the call belongs to the recursive step, which
    // comes after all seeds in the text.
    QVariantList seedValues;
    for (const Staff &s : staff) {
        seeds << QStringLiteral("SELECT ?, (SELECT MIN(grpName) FROM his_item WHERE shopid = ? AND feeState = 1 AND drId = ?)");
        seedValues << s.id << shopId << s.id;
    }
    // Each step asks for the smallest group name greater than the last one found, and a member's
    // chain ends when that gives NULL. MIN ignores NULL, so rows without a group never show up
    // here and need their own branch in the second query.
    const auto found = dm.GetDBSqlLite_Self(
        QStringLiteral("WITH RECURSIVE g(dr, name) AS (%1 UNION ALL SELECT dr, (SELECT MIN(grpName) FROM his_item "
                       "WHERE shopid = ? AND feeState = 1 AND drId = g.dr AND grpName > g.name) FROM g "
                       "WHERE name IS NOT NULL) SELECT DISTINCT name FROM g WHERE name IS NOT NULL")
            .arg(seeds.join(QStringLiteral(" UNION ALL "))),
        seedValues + QVariantList{shopId});
    if (!found)
        return std::nullopt;
    QStringList groups;
    for (int i = 0; i < found->rowCount(); ++i) {
        const QString g = found->value(i, 0).toString();
        if (!yearlyLeftOut().contains(g))
            groups << g;
    }
    // Then each pair of member and group is one range of that index, and points stored without a class
    // one more: a year costs its own rows, whatever the file's age.
    QVariantList members;
    for (const Staff &s : staff)
        members << s.id;
    const QString period = QStringLiteral("AND wrDate >= ? AND wrDate < ?");
    const QVariantList periodValues{FeeLogic::isoTime(p.from.startOfDay()), FeeLogic::isoTime(p.to.startOfDay())};
    QString sql;
    QVariantList values;
    // An empty IN list would match nothing, so without groups the statement is only the branch for
    // rows with a NULL group.
    if (!groups.isEmpty()) {
        sql = QStringLiteral("SELECT drId AS sumKey, grpName, 0 AS pkg, SUM(itemSum) AS total, SUM(itemNum) AS uses "
                             "FROM his_item WHERE shopid = ? AND feeState = 1 AND drId IN (%1) AND grpName IN (%2) %3 "
                             "GROUP BY drId, grpName UNION ALL ")
                  .arg(marks(staff.size()), marks(groups.size()), period);
        // Order follows the text: clinic, members, groups, period. The second branch binds its own
        // clinic, members and period again.
        values << shopId << members << QVariantList(groups.cbegin(), groups.cend()) << periodValues;
    }
    // A member's work, package sessions included, as the commission counts it.
    sql += QStringLiteral("SELECT drId AS sumKey, '' AS grpName, 0 AS pkg, SUM(itemSum) AS total, SUM(itemNum) AS uses "
                          "FROM his_item WHERE shopid = ? AND feeState = 1 AND drId IN (%1) AND grpName IS NULL %2 "
                          "GROUP BY drId")
               .arg(marks(staff.size()), period);
    values << shopId << members << periodValues;
    return readSums(dm, sql, values);
}

// A position outside the table reads as empty text, so callers need no bounds check.
QString Table::text(int row, int col) const
{
    if (row < 0 || row >= cells.size() || col < 0 || col >= cells.at(row).size())
        return {};
    return cells.at(row).at(col);
}

namespace {
// Sums laid into rows by key (day or staff id) and into group columns 1..groups; keys with no row and
// package sessions are left out. Two groups of one column (针灸 and 疾病针灸) add up. A group with no
// column still counts in its row's total, under column 0 of the row, unless the report leaves it out.
QList<QList<double>> lay(const QStringList &titles, int groups, const QStringList &leftOut,
                         const QHash<QString, int> &rowOf, const QList<Sum> &sums, QList<QList<bool>> *filled)
{
    // Column 0 of the grid matches the key column of the table; it has no cell for an amount and
    // holds the sums that reach only the total.
    QList<QList<double>> v(rowOf.size(), QList<double>(groups + 1, 0.0));
    *filled = QList<QList<bool>>(rowOf.size(), QList<bool>(groups + 1, false));
    for (const Sum &s : sums) {
        const auto r = rowOf.constFind(s.key);
        // Daily package sessions are skipped here and added up separately in buildDaily; the
        // yearly sums carry mark 0 and all pass.
        if (s.packageUse || r == rowOf.constEnd())
            continue;
        int c = GetRow(titles, s.grpName);
        // The upper bound matters as well: a group named like a title after the group columns,
        // such as the total, must not write past the grid.
        if (c < 1 || c > groups) {
            if (leftOut.contains(s.grpName))
                continue;
            c = 0;
        }
        v[*r][c] += s.sum;
        (*filled)[*r][c] = true;
    }
    return v;
}

// A key's position in the list becomes its row in lay's grid, so rows keep the order of the days
// or staff.
QHash<QString, int> indexOf(const QStringList &keys)
{
    QHash<QString, int> h;
    for (int i = 0; i < keys.size(); ++i)
        if (!h.contains(keys.at(i)))
            h.insert(keys.at(i), i);
    return h;
}
} // namespace

// Row 0 holds the month's totals and day r sits in row r + 1. Suppose the month has only one day,
// with 100 under 针灸, 50 under 疾病针灸 and package sessions worth 80: the acupuncture cell and the
// total show 150, the package value shows 80, and the commission is worked out on 230.
Daily buildDaily(int year, int month, const QList<Sum> &sums, const QString &tiers, bool withCommission)
{
    Daily d;
    const QStringList &titles = dailyTitles();
    // The six shared groups plus package purchase and top-up; the four columns after them are
    // counted from here and must follow the order of dailyTitles.
    const int groups = 8;
    const int colTotal = groups + 1;
    const int colCommission = groups + 2;
    const int colUses = groups + 3;
    const int colValue = groups + 4;
    const QStringList days = SetDay(year, month);
    const QHash<QString, int> rowOf = indexOf(days);
    QList<QList<bool>> filled;
    const QList<QList<double>> v = lay(titles, groups, dailyLeftOut(), rowOf, sums, &filled);
    // Package sessions of each day, apart from the money.
    QList<double> uses(days.size(), 0.0);
    QList<double> value(days.size(), 0.0);
    for (const Sum &s : sums) {
        const auto r = rowOf.constFind(s.key);
        if (!s.packageUse || r == rowOf.constEnd())
            continue;
        uses[*r] += s.uses;
        value[*r] += s.sum;
    }

    d.table.titles = titles;
    d.table.cells = blank(QStringList{kTotalRow} + days, int(titles.size()));
    d.bars = QList<double>(groups, 0.0);
    for (int r = 0; r < days.size(); ++r) {
        // Starts from the sums of groups without a column, so a day's total can be larger than its
        // visible group cells together.
        double rowSum = v.at(r).at(0);
        for (int c = 1; c <= groups; ++c) {
            if (filled.at(r).at(c))
                d.table.cells[r + 1][c] = whole(v.at(r).at(c));
            rowSum += v.at(r).at(c);
            // The bars double as the column totals, which are written to row 0 after the loop.
            d.bars[c - 1] += v.at(r).at(c);
        }
        if (rowSum > 0)
            d.table.cells[r + 1][colTotal] = whole(rowSum);
        // Added even when the total cell stays blank, so a negative day still lowers the month's
        // total.
        d.total += rowSum;
        if (uses.at(r) > 0 || value.at(r) > 0) {
            d.table.cells[r + 1][colUses] = whole(uses.at(r));
            d.table.cells[r + 1][colValue] = whole(value.at(r));
        }
        d.packageUses += uses.at(r);
        d.packageValue += value.at(r);
    }
    for (int c = 1; c <= groups; ++c)
        d.table.cells[0][c] = whole(d.bars.at(c - 1));
    d.table.cells[0][colTotal] = whole(d.total);
    d.table.cells[0][colUses] = whole(d.packageUses);
    d.table.cells[0][colValue] = whole(d.packageValue);
    if (withCommission) {
        // The value of package sessions is added back because lay kept it out of the total, though
        // it counts as work done.
        d.commission = GetPer(tiers, d.total + d.packageValue);
        if (d.commission > 0)
            d.table.cells[0][colCommission] = whole(d.commission);
    }
    return d;
}

// One row per member in list order, with the grand total in a last row instead of the first. The
// sums must come from readStaff, whose keys are staff ids.
Table buildYearly(const QList<Staff> &staff, const QList<Sum> &sums)
{
    Table t;
    t.titles = yearlyTitles();
    const int groups = kYearlyGroups;
    const int colTotal = groups + 1;
    const int colCommission = groups + 2;
    QStringList ids;
    QStringList names;
    for (const Staff &s : staff) {
        ids << s.id;
        names << s.name;
    }
    QList<QList<bool>> filled;
    const QList<QList<double>> v = lay(t.titles, groups, yearlyLeftOut(), indexOf(ids), sums, &filled);
    t.cells = blank(names, int(t.titles.size()));
    double all = 0;
    for (int r = 0; r < staff.size(); ++r) {
        double rowSum = v.at(r).at(0);
        for (int c = 1; c <= groups; ++c) {
            if (filled.at(r).at(c))
                t.cells[r][c] = whole(v.at(r).at(c));
            rowSum += v.at(r).at(c);
        }
        if (rowSum > 0)
            t.cells[r][colTotal] = whole(rowSum);
        // The row's total already includes package sessions, because readStaff does not mark them,
        // so nothing is added here. The cell is also written when the commission is zero, unlike
        // in the daily report.
        t.cells[r][colCommission] = whole(GetPer(staff.at(r).tiers, rowSum));
        all += rowSum;
    }
    QStringList last(t.titles.size());
    // The label goes into the last group column, directly left of the grand total.
    last[groups] = kTotal;
    last[colTotal] = whole(all);
    t.cells << last;
    return t;
}

// Laid out like the daily report, totals in row 0 and days below, but without commission or
// package session columns. Package sessions are left out of all its amounts, since lay skips them.
Table buildRefunds(int year, int month, const QList<Sum> &sums)
{
    Table t;
    t.titles = refundTitles();
    const int groups = 8;
    const int colTotal = groups + 1;
    const QStringList days = SetDay(year, month);
    QList<QList<bool>> filled;
    const QList<QList<double>> v = lay(t.titles, groups, refundLeftOut(), indexOf(days), sums, &filled);
    t.cells = blank(QStringList{kTotalRow} + days, int(t.titles.size()));
    QList<double> cols(groups + 1, 0.0);
    for (int r = 0; r < days.size(); ++r) {
        double rowSum = v.at(r).at(0);
        // Amounts without a column are collected here and enter only the grand total, which keeps
        // it equal to the sum of the day totals.
        cols[0] += rowSum;
        for (int c = 1; c <= groups; ++c) {
            if (filled.at(r).at(c))
                t.cells[r + 1][c] = whole(v.at(r).at(c));
            rowSum += v.at(r).at(c);
            cols[c] += v.at(r).at(c);
        }
        if (rowSum > 0)
            t.cells[r + 1][colTotal] = whole(rowSum);
    }
    double all = cols.at(0);
    for (int c = 1; c <= groups; ++c) {
        t.cells[0][c] = whole(cols.at(c));
        all += cols.at(c);
    }
    t.cells[0][colTotal] = whole(all);
    return t;
}

QString dailyExportName(const QString &staffText, int year, const QString &monthText)
{
    return staffText + QLatin1Char('_') + QString::number(year) + monthText + QStringLiteral("_日报表.xlsx");
}

// Picks the year by the same test as yearPeriod, so the file name agrees with the period that was
// read.
QString yearlyExportName(const QString &yearChoice, const QDate &today)
{
    const int year = yearChoice == kLastYear ? today.year() - 1 : today.year();
    return QString::number(year) + QStringLiteral("年_年报表.xlsx");
}

QString refundExportName(int year, const QString &monthText)
{
    return QString::number(year) + monthText + QStringLiteral("退费明细表.xlsx");
}

} // namespace FeeReport
