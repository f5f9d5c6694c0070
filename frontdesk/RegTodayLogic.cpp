#include "frontdesk/RegTodayLogic.h"

#include "core/Dates.h"
#include "core/DbColumns.h"
#include "core/UDMServer.h"
#include "frontdesk/FrontdeskData.h"

namespace RegLog {

const QStringList &periodCaptions()
{
    static const QStringList c = {QStringLiteral("[今日]"),   QStringLiteral("[本月]"), QStringLiteral("[上月]"),
                                  QStringLiteral("[上半年]"), QStringLiteral("[下半年]"), QStringLiteral("[今年]"),
                                  QStringLiteral("[去年]")};
    return c;
}

QPair<QDate, QDate> bounds(Period p, const QDate &today)
{
    const int y = today.year();
    const QDate month(y, today.month(), 1);
    switch (p) {
    case Period::Today: return {today, today.addDays(1)};
    case Period::ThisMonth: return {month, month.addMonths(1)};
    case Period::LastMonth: return {month.addMonths(-1), month};
    case Period::FirstHalf: return {QDate(y, 1, 1), QDate(y, 7, 1)};
    case Period::SecondHalf: return {QDate(y, 7, 1), QDate(y + 1, 1, 1)};
    case Period::ThisYear: return {QDate(y, 1, 1), QDate(y + 1, 1, 1)};
    case Period::LastYear: return {QDate(y - 1, 1, 1), QDate(y, 1, 1)};
    }
    return {today, today.addDays(1)};
}

int pageCount(int total)
{
    return total <= 0 ? 0 : (total + kPerPage - 1) / kPerPage;
}

Page read(TDMServer &dm, const QString &shopId, const QDate &from, const QDate &to, int page,
          const std::function<QString(const QString &drId)> &staffName)
{
    Page out;
    const QVariantList range{shopId.toInt(), FrontdeskData::dayStart(from), FrontdeskData::dayStart(to)};
    const auto count = dm.GetDB_Loc(
        QStringLiteral("SELECT COUNT(*) AS n FROM his_reg WHERE shopId = ? AND wrdate >= ? AND wrdate < ?"), range,
        false);
    if (!count)
        return out;
    out.total = DbColumns(*count).toInt(0, "n");
    QVariantList values = range;
    values << kPerPage << (qMax(1, page) - 1) * kPerPage;
    // A registration whose customer row is gone still shows, with empty customer fields.
    const auto rows = dm.GetDB_Loc(
        QStringLiteral("SELECT r.wrdate, r.clinicTimes, p.name, p.gender, p.age, p.wrDate AS patWrDate, p.title, p.address, p.tel, "
                       "r.tcmDisease, r.drId, r.outpatNum, r.patId FROM his_reg r LEFT JOIN pat p ON p.patId = r.patId "
                       // The page's rows are found on the index alone, however deep the page.
                       "WHERE r.id IN (SELECT id FROM his_reg WHERE shopId = ? AND wrdate >= ? AND wrdate < ? "
                       "ORDER BY wrdate, id LIMIT ? OFFSET ?) ORDER BY r.wrdate, r.id"),
        values, false);
    if (!rows)
        return out;
    const DbColumns col(*rows);
    for (int i = 0; i < rows->rowCount(); ++i) {
        TPatList p;
        p.wrdate = FrontdeskData::dayText(col.text(i, "wrdate"));
        p.clinicType = col.text(i, "clinicTimes");
        p.name = col.text(i, "name");
        p.gender = col.text(i, "gender");
        p.age = p.name.isEmpty() ? QString() : Dates::CalaAge(col.toDouble(i, "age"), col.text(i, "patWrDate"));
        p.title = col.text(i, "title");
        p.address = FrontdeskData::plainOrEmpty(col.text(i, "address"));
        p.tel = FrontdeskData::plainOrEmpty(col.text(i, "tel"));
        p.disease = col.text(i, "tcmDisease");
        p.drName = staffName ? staffName(col.text(i, "drId")) : QString();
        p.outpatNum = col.text(i, "outpatNum");
        p.patId = col.toInt(i, "patId");
        out.rows << p;
    }
    out.ok = true;
    return out;
}

}
