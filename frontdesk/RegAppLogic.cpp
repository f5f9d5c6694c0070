/*
 * Checks and stores appointments and reads them back for the cards. A Booking goes through check()
 * first, which hands back the first message that applies, and then to book(), which enciphers the
 * telephone and inserts the row. alreadyBooked() asks the question book() has built into its
 * insert: both use kSame with sameValues(), so the two agree on what a duplicate is. readList()
 * takes the opposite way, from stored rows to display texts.
 */
#include "frontdesk/RegAppLogic.h"

#include "core/Clock.h"
#include "core/DbColumns.h"
#include "core/Helpers.h"
#include "core/UDMServer.h"
#include "frontdesk/FrontdeskData.h"

namespace Appointments {

const QStringList &timeList()
{
    static const QStringList times = [] {
        QStringList t;
        // Minutes since midnight, both ends included: 480 to 720 gives 9 entries, and 810 to 1290
        // below gives 17. The hour is not padded and the minute is, so 480 becomes "8:00" and 810
        // becomes "13:30".
        for (int m = 8 * 60; m <= 12 * 60; m += 30)
            t << QStringLiteral("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0'));
        for (int m = 13 * 60 + 30; m <= 21 * 60 + 30; m += 30)
            t << QStringLiteral("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0'));
        return t;
    }();
    return times;
}

const QStringList &typeList()
{
    static const QStringList t = {QStringLiteral("未分类"), QStringLiteral("理疗"), QStringLiteral("诊疗")};
    return t;
}

VisitKind kindOf(const QString &type)
{
    // Bound to the order in typeList(): index 1 must stay "理疗". An unknown or empty type counts as
    // a consultation.
    return type == typeList().at(1) ? VisitKind::Therapy : VisitKind::Consultation;
}

QString check(const Booking &b, const QDate &today)
{
    if (!b.day.isValid() || b.day < today)
        return kMsgPast;
    if (b.time.isEmpty())
        return kMsgNoTime;
    if (ChkChr(b.time))
        return kMsgTimeChr;
    if (b.staffText.isEmpty())
        return kMsgNoStaff;
    if (ChkChr(b.staffText))
        return kMsgStaffChr;
    // A typed name passes without an id, and book() then stores 0 as appDrId.
    if (b.staffChosen && b.staffId.isEmpty())
        return kMsgStaffRecord;
    return {};
}

namespace {
// The same customer's open appointment at the booking's day and time (bind sameValues).
const char *kSame = "SELECT 1 FROM app WHERE shopId = ? AND appDate = ? AND apptime = ? AND flag = 0 "
                    "AND ((? > 0 AND patid = ?) OR (? = 0 AND patid = 0 AND name = ? AND tel = ?))";

QVariantList sameValues(const Booking &b, const QString &tel)
{
    // In the order of kSame's eight placeholders. The customer id goes in three times: above 0 it
    // decides alone, at 0 the trimmed name and the enciphered telephone decide.
    return {b.shopId.toInt(), FrontdeskData::dayStart(b.day), b.time, b.patId, b.patId, b.patId, b.name.trimmed(), tel};
}
} // namespace

bool book(TDMServer &dm, const Booking &b)
{
    bool ok = true;
    const QString tel = b.tel.isEmpty() ? QString() : dm.cipher().EnCrypt(b.tel, &ok);
    if (!ok)
        return false;
    QVariantList values{b.shopId.toInt(), b.patId, b.name.trimmed(), b.gender, b.age, tel, b.type,
                        FrontdeskData::dayStart(b.day), b.time, b.staffChosen ? b.staffId.toInt() : 0, b.staffText,
                        b.userId.toInt(), FrontdeskData::moment(Clock::now())};
    // The first 13 values fill the SELECT list, these eight the NOT EXISTS part. For a duplicate
    // the SELECT gives no row, so nothing is inserted.
    values << sameValues(b, tel);
    return dm.ExecLstSql({SqlStatement{
        QStringLiteral("INSERT INTO app (shopId, patid, name, gender, age, tel, type, appDate, apptime, appDrId, "
                       "appDr, drid, flag, wrDate) SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ? "
                       "WHERE NOT EXISTS (") + QString::fromLatin1(kSame) + QStringLiteral(")"),
        values, SqlStatement::ExactlyOne}});
}

std::optional<bool> alreadyBooked(TDMServer &dm, const Booking &b)
{
    bool ok = true;
    const QString tel = b.tel.isEmpty() ? QString() : dm.cipher().EnCrypt(b.tel, &ok);
    if (!ok)
        return false;
    const auto r = dm.GetDB_Loc(QString::fromLatin1(kSame), sameValues(b, tel), false);
    if (!r)
        return std::nullopt;
    return !r->isEmpty();
}

std::optional<QList<Card>> readList(TDMServer &dm, const QString &shopId, const QDate &today)
{
    const auto rows = dm.GetDB_Loc(
        QStringLiteral("SELECT id, patId, name, gender, age, tel, type, appDrid, appDr, appDate, apptime, flag "
                       "FROM app WHERE shopId = ? AND appDate >= ? ORDER BY appDate, id LIMIT 30"),
        {shopId.toInt(), FrontdeskData::dayStart(today)}, false);
    if (!rows)
        return std::nullopt;
    const DbColumns col(*rows);
    QList<Card> out;
    for (int i = 0; i < rows->rowCount(); ++i) {
        Card c;
        c.id = col.text(i, "id");
        c.patId = col.text(i, "patId");
        c.name = col.text(i, "name");
        c.gender = col.text(i, "gender");
        c.age = col.text(i, "age");
        c.tel = FrontdeskData::plainOrAsStored(col.text(i, "tel"));
        c.type = col.text(i, "type");
        c.appDrId = col.text(i, "appDrid");
        c.appDr = col.text(i, "appDr");
        c.date = FrontdeskData::dayText(col.text(i, "appDate")) + QLatin1Char(' ') + col.text(i, "apptime");
        c.received = col.toInt(i, "flag") == 1;
        c.state = c.received ? kStateReceived : kStateOpen;
        out << c;
    }
    return out;
}

}
