#include "frontdesk/ReClinicLogic.h"

#include "core/DbColumns.h"
#include "frontdesk/FrontdeskData.h"

namespace Reminders {

bool counts(bool ticked, const QDate &day, const QDate &today)
{
    return ticked && day.isValid() && day > today;
}

QString dateText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

QVariant day(const QDate &d)
{
    return FrontdeskData::dayStart(d);
}

// The reminder of one kind for the chosen day: a new row when the card has none (unless the customer
// has the day's row already, which is moved instead), the day's row moved when the card's date
// differs, nothing when it is the same.
void reminder(QList<SqlStatement> &out, const QString &table, const Input &in, const QDate &chosen,
              const QString &cardDate)
{
    const QString chosenText = dateText(chosen);
    if (cardDate == chosenText)
        return;
    const QDateTime todayStart(in.now.date(), QTime(0, 0));
    SqlStatement move;
    move.sql = QStringLiteral("UPDATE ") + table +
               QStringLiteral(" SET appDate = ? WHERE patid = ? AND shopId = ? AND wrDate >= ?");
    move.values = {day(chosen), in.patId, in.shopId, todayStart};
    out << move;
    if (!cardDate.isEmpty())
        return;
    SqlStatement add;
    add.sql = QStringLiteral("INSERT INTO ") + table +
              QStringLiteral(" (shopId, patid, name, gender, age, tel, appDate, drid, flag, wrDate) "
                             "SELECT ?, ?, ?, ?, ?, ?, ?, ?, 0, ? WHERE NOT EXISTS (SELECT 1 FROM ") +
              table + QStringLiteral(" WHERE patid = ? AND shopId = ? AND wrDate >= ?)");
    add.values = {in.shopId, in.patId, in.name,  in.gender,   in.age,    in.telCipher, day(chosen),
                  in.userId, FrontdeskData::moment(in.now), in.patId, in.shopId, todayStart};
    out << add;
}

} // namespace

Plan plan(const Input &in)
{
    Plan p;
    p.redate = in.cardRedate;
    p.rtnDate = in.cardRtnDate;
    const QDate today = in.now.date();
    const bool re = counts(in.reTicked, in.reDate, today);
    const bool rtn = counts(in.rtnTicked, in.rtnDate, today);
    const QDateTime todayStart(today, QTime(0, 0));

    // The customer's registrations from today on take the dates (both only when both count).
    SqlStatement reg;
    if (in.reTicked && in.rtnTicked) {
        if (re && rtn) {
            reg.sql = QStringLiteral("UPDATE his_reg SET redate = ?, rtndate = ? WHERE patId = ? AND wrdate >= ?");
            reg.values = {day(in.reDate), day(in.rtnDate), in.patId, todayStart};
        }
    } else if (in.reTicked && re) {
        reg.sql = QStringLiteral("UPDATE his_reg SET redate = ? WHERE patId = ? AND wrdate >= ?");
        reg.values = {day(in.reDate), in.patId, todayStart};
    } else if (in.rtnTicked && rtn) {
        reg.sql = QStringLiteral("UPDATE his_reg SET rtndate = ? WHERE patId = ? AND wrdate >= ?");
        reg.values = {day(in.rtnDate), in.patId, todayStart};
    }
    QList<SqlStatement> reminders;
    if (re) {
        reminder(reminders, QStringLiteral("return_clinic"), in, in.reDate, in.cardRedate);
        p.redate = dateText(in.reDate);
    }
    if (rtn) {
        reminder(reminders, QStringLiteral("return_visit"), in, in.rtnDate, in.cardRtnDate);
        p.rtnDate = dateText(in.rtnDate);
    }
    if (reminders.isEmpty() && reg.sql.isEmpty())
        return p;
    if (!reg.sql.isEmpty())
        p.statements << reg;
    p.statements << reminders;
    return p;
}

std::optional<QList<Due>> readDue(TDMServer &dm, Kind kind, int shopId, const QDate &today)
{
    const bool calls = kind == Kind::FollowUp;
    const QString sql = calls ? QStringLiteral("SELECT id, patid, name, gender, age, tel, appDr, drid, appDate, flag, rvResult "
                                               "FROM return_visit WHERE shopId = ? AND appDate >= ? "
                                               "ORDER BY appDate, id LIMIT 30")
                              : QStringLiteral("SELECT id, patid, name, gender, age, tel, appDr, drid, appDate, flag, '' AS rvResult "
                                               "FROM return_clinic WHERE shopId = ? AND appDate >= ? "
                                               "ORDER BY appDate, id LIMIT 30");
    const auto r = dm.GetDBSqlLite_Self(sql, {shopId, day(today)});
    if (!r)
        return std::nullopt;
    const DbColumns col(*r);
    QList<Due> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        Due d;
        d.id = col.text(i, "id");
        d.patId = col.text(i, "patid");
        d.name = col.text(i, "name");
        d.gender = col.text(i, "gender").trimmed();
        d.age = col.text(i, "age").trimmed();
        d.tel = FrontdeskData::plainOrAsStored(col.text(i, "tel")).trimmed();
        d.appDr = col.text(i, "appDr");
        d.drId = col.text(i, "drid");
        d.date = FrontdeskData::dayText(col.text(i, "appDate"));
        d.done = col.toInt(i, "flag") == 1;
        d.result = col.text(i, "rvResult");
        if (calls)
            d.state = d.done ? d.result : kStateNotCalled;
        else
            d.state = d.done ? kStateReturned : kStateNotReturned;
        out << d;
    }
    return out;
}

}
