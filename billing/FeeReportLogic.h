#pragma once
// The money reports of the fee page without widgets: the daily report of a month by day and kind of
// item (all staff, or one member with the commission), whose money figures are what came in (sessions
// paid from a package, whose money came with the package's sale, stand apart as uses and value), the
// yearly report by staff member, the refund list of a month, the commission of the tiers (GetPer), the
// period choices and the export names. TFeeFrm fills its grids from the tables built here. Periods are
// half-open: a month runs from its 1st 00:00 up to, not including, the next month's 1st. Amounts are
// rounded half away from zero, and every amount cell has one format: whole amounts without decimals,
// two decimals where there are cents.
#include "core/FeeState.h"
#include "core/UDMServer.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace FeeReport {

inline const QString kThisYear = QStringLiteral("今年");
inline const QString kLastYear = QStringLiteral("去年");
inline const QString kAllStaff = QStringLiteral("全部人员");
inline const QString kTotalRow = QStringLiteral("小计");
inline const QString kTotal = QStringLiteral("合计");

// Column titles of the three grids.
const QStringList &dailyTitles();  // 日期 … 会员充值, 合计, 提成, 套餐支付次数, 套餐支付金额
const QStringList &yearlyTitles(); // 姓名 … 挂号费, 小计, 提成
const QStringList &refundTitles(); // 日期 … 会员退费, 小计
// The eight bars of the chart: the daily report's group columns.
const QStringList &chartBars();

// Commission of an amount under CommissionTiers ("from,to,percent" joined by "|"): up to ten tiers are
// read, a part that is not a number counts as 0. Taken from the last tier down; the first tier whose
// from is above 0 and below the amount pays (amount − from) × percent; every earlier tier whose from is
// above 0 then pays its whole range (to − from) × percent.
double GetPer(const QString &tiers, double amount);

// The grid column of an item group among titles (from column 1): its own title, "疾病针灸" and the
// navel-needle points (stored without a group) under "针灸", "套餐" under "购买套餐"; -1 when the group
// has no column there.
int GetRow(const QStringList &titles, const QString &grpName);

// The groups a report leaves out of its totals: a balance refund is no takings, top-ups and package
// sales are no member's work in the yearly report, top-ups are not paid back. Any other group without
// a column (a class of an older installation, say) still counts in the row's total and in 合计.
const QStringList &dailyLeftOut();
const QStringList &yearlyLeftOut();
const QStringList &refundLeftOut();

// Year and month of a period choice: "今年" or a year number, and "一月" … "十二月" ("去年十二月": December
// of the year before). An unreadable year is the current one.
struct Month {
    int year = 0;
    int month = 0;
};
Month monthOf(const QString &yearText, const QString &monthText, const QDate &today);
// "yyyy-MM-dd" of every day of the month.
QStringList SetDay(int year, int month);
// The year choices of the daily report and the refund list: "今年", then 2024 up to last year.
QStringList yearChoices(const QDate &today);

// [from, to) of a month, and of the yearly report: "今年" up to tomorrow, "去年" the whole year before.
struct Period {
    QDate from;
    QDate to; // excluded
};
Period monthPeriod(int year, int month);
Period yearPeriod(const QString &yearChoice, const QDate &today);

// One sum of a read: the day ("yyyy-MM-dd") or staff id, the group and the sum of itemSum; of the
// daily reads also whether the items are sessions paid from a package, and their uses (Σ itemNum).
struct Sum {
    QString key;
    QString grpName;
    double sum = 0;
    bool packageUse = false;
    double uses = 0;
};
// Sums of the clinic's items of one fee state in the period by day, group ("" for none) and package use;
// of one staff member when drId is not empty. nullopt: the read failed (the data module has reported it).
std::optional<QList<Sum>> readDays(TDMServer &dm, const QString &shopId, const Period &p, FeeState state,
                                   const QString &drId = QString());
struct Staff {
    QString id;
    QString name;
    QString tiers;
};
// The members with their commission tiers as stored now (remote user.per): a member's tiers saved under
// "员工管理" count at the next query. A member not found, or a failed read (reported by the data module),
// keeps the tiers given.
QList<Staff> storedTiers(TDMServer &dm, const QString &shopId, const QList<Staff> &staff);
// Sums of the clinic's paid items in the period by staff id and group, for these members and every
// group the yearly report counts; items stored without a group come as the group "".
std::optional<QList<Sum>> readStaff(TDMServer &dm, const QString &shopId, const Period &p, const QList<Staff> &staff);

// A report as the grid shows it: cells[row][column] below the titles; row 0 is the totals row.
struct Table {
    QStringList titles;
    QList<QStringList> cells;
    QString text(int row, int col) const;
};

// The daily report: row 0 "小计" with the column totals, the month total under "合计" and, with tiers,
// the commission under "提成"; then one row per day. The group columns and "合计" hold what came in;
// sessions paid from a package are counted under "套餐支付次数" (uses) and "套餐支付金额" (value) only.
// The commission is of the member's work: the money taken and the value of the package sessions.
// bars: the eight column totals for the chart.
struct Daily {
    Table table;
    QList<double> bars;
    double total = 0;        // money taken
    double packageUses = 0;
    double packageValue = 0;
    double commission = 0;
};
Daily buildDaily(int year, int month, const QList<Sum> &sums, const QString &tiers, bool withCommission);

// One row per member in the order of the staff list (group sums, "小计" of every group counted, "提成"
// also when 0), then the total row ("合计" under "挂号费", the sum of the members' rows under "小计").
// Sums of ids not in the list are left out.
Table buildYearly(const QList<Staff> &staff, const QList<Sum> &sums);

// The refund list: row 0 "小计" with the column totals and their sum, then one row per day. Package
// sessions given back are no money paid back and are left out.
Table buildRefunds(int year, int month, const QList<Sum> &sums);

// Proposed export names (the export writes .xlsx): the year shown, not the current one.
QString dailyExportName(const QString &staffText, int year, const QString &monthText);
QString yearlyExportName(const QString &yearChoice, const QDate &today);
QString refundExportName(int year, const QString &monthText);

} // namespace FeeReport
