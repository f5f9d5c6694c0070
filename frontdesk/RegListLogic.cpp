/*
 * Turns a work list query into one SQL statement, reads its rows into plain card records and
 * decides which card shows which row. read() gets its SQL and bound values from statement() and
 * runs them on the data module it is handed; placeRows() then works on the finished rows without
 * touching the database. The remaining functions build and take apart the short texts on cards and
 * date bar. Nothing changeable is kept between calls, so a result depends on the arguments, the
 * database and, when the query has no valid day, the clock.
 */
#include "frontdesk/RegListLogic.h"

#include "core/Clock.h"
#include "core/Dates.h"
#include "core/FeeState.h"
#include "core/DbColumns.h"
#include "core/Rounding.h"
#include "core/UDMServer.h"
#include "frontdesk/FrontdeskData.h"

#include <QHash>

namespace WorkList {

namespace {

// The columns every view reads, in this order; the fee counts unpaid and paid items, not refunded ones.
const QString kRegColumns = QStringLiteral(
    "r.id AS regId, r.patId AS patId, p.name AS name, p.gender AS gender, p.tel AS tel, p.age AS age, "
    "p.wrDate AS patWrDate, r.clinicState AS clinicState, r.outpatNum AS outpatNum, r.outpatNumP AS outpatNumP, "
    "r.PrNo AS prNo, r.tcmDisease AS tcmDisease, r.clinicTimes AS clinicTimes, r.wrdate AS regDate, r.drId AS drId, "
    "(SELECT SUM(i.itemSum) FROM his_item i WHERE i.outpatNum = r.outpatNum AND i.feeState >= 0) AS fee, "
    "r.redate AS redate, r.rtndate AS rtndate");

QVariant dayStart(const QDate &d)
{
    return FrontdeskData::dayStart(d);
}

// Through the reading data module's own key: the rows may be read on a worker thread.
QString plainOrAsStored(const TDMServer &dm, const QString &stored)
{
    // Empty text skips the decryption and leaves ok false, so the stored text, empty as well, is
    // returned.
    bool ok = false;
    const QString plain = stored.isEmpty() ? QString() : dm.cipher().DeCrypt(stored, &ok);
    return ok ? plain : stored;
}

} // namespace

QString feeLine(double fee)
{
    return QStringLiteral("费用：") + Rounding::format(fee, 0) + QStringLiteral("元");
}

QString feeOfLine(const QString &line)
{
    const int at = line.indexOf(QStringLiteral("："));
    if (at < 0)
        return {};
    // At most ten characters after the colon are looked at: in "费用：43元" the colon is at 2, the cut
    // gives "43元" and removing the unit leaves "43".
    QString fee = line.mid(at + 1, 10);
    fee.remove(QStringLiteral("元"));
    return fee;
}

QString dayCaption(const QDate &day, const QDate &today)
{
    QString s = day.toString(QStringLiteral("MM月dd日"));
    if (day == today)
        s += QStringLiteral("(今天)");
    return s;
}

QString rangeCaption(const QDate &from, const QDate &to, const QDate &today)
{
    // Only today shortens to a single day; any other one-day range still shows both ends, as in
    // "05月03日 - 05月03日".
    if (from == today && to == today)
        return dayCaption(today, today);
    return from.toString(QStringLiteral("MM月dd日")) + QStringLiteral(" - ") + to.toString(QStringLiteral("MM月dd日"));
}

bool rangeOk(const QDate &from, const QDate &to)
{
    return !(to < from);
}

bool searchesTelephone(const QString &text)
{
    // Only the first character decides, so "12a4" counts as a telephone and is turned down later,
    // in statement().
    return !text.isEmpty() && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}

std::optional<Statement> statement(const Query &q)
{
    // Values bind by position: each list below must keep the order of the question marks in its
    // SQL.
    Statement s;
    switch (q.view) {
    case View::Return:
        s.sql = QStringLiteral("SELECT ") + kRegColumns +
                QStringLiteral(" FROM his_reg r JOIN pat p ON p.patId = r.patId "
                               "WHERE r.shopId = ? AND r.wrdate >= ? AND r.wrdate < ? AND r.redate >= ? "
                               "ORDER BY r.wrdate, r.id LIMIT 100");
        // With today 10 May this covers registrations from 10 April up to, but not including, 11
        // May. There is no doctor condition, so the whole shop's patients are listed. The
        // ascending order matters to placeRows(), where a later row replaces an earlier one.
        s.values = {q.shopId, dayStart(q.today.addDays(-30)), dayStart(q.today.addDays(1)), dayStart(q.today)};
        return s;
    // The aliases must match those of kRegColumns, because read() fetches columns by these names
    // for every view. Fields a course header does not supply get constants; the empty clinicTimes
    // makes firstVisit() false.
    case View::Therapy:
        // An open course is a therapy prescription header that was not closed.
        s.sql = QStringLiteral(
            "SELECT l.id AS regId, l.patid AS patId, p.name AS name, p.gender AS gender, p.tel AS tel, p.age AS age, "
            "p.wrDate AS patWrDate, 0 AS clinicState, l.outpatNum AS outpatNum, '' AS outpatNumP, l.prNo AS prNo, "
            "'' AS tcmDisease, '' AS clinicTimes, l.wrDate AS regDate, l.drId AS drId, 0 AS fee, NULL AS redate, "
            "NULL AS rtndate FROM his_item_lst l JOIN pat p ON p.patId = l.patid "
            "WHERE l.shopid = ? AND l.prType = 2 AND l.outState = ? AND l.wrDate >= ? "
            "ORDER BY l.wrDate, l.id LIMIT 100");
        s.values = {q.shopId, stored(OutState::Open), dayStart(q.today.addDays(-30))};
        return s;
    case View::Search: {
        QString cond;
        QVariantList values{q.shopId, q.userId};
        if (searchesTelephone(q.search)) {
            if (q.search.size() < 4)
                return std::nullopt;
            bool ok = false;
            // The tail is compared as a number, so "0012" binds 12. Letters or a value too large
            // for int make the conversion fail, and no statement results.
            const int tail = q.search.toInt(&ok);
            if (!ok || tail < 0)
                return std::nullopt;
            cond = QStringLiteral("p.shopId = ? AND p.tel1 = ?");
            values << q.shopId << tail;
        } else {
            // The name is matched as a half-open range from the text up to this bound instead of
            // with LIKE, which is why wildcards have no effect.
            const QString bound = FrontdeskData::prefixBound(q.search);
            if (bound.isEmpty())
                return std::nullopt;
            cond = QStringLiteral("p.shopId = ? AND p.name >= ? AND p.name < ?");
            values << q.shopId << q.search << bound;
        }
        // Newest first, so when more than 100 visits match, the limit drops the oldest.
        s.sql = QStringLiteral("SELECT ") + kRegColumns +
                QStringLiteral(" FROM his_reg r JOIN pat p ON p.patId = r.patId "
                               "WHERE r.shopId = ? AND (r.drId = ? OR r.drId = 0) AND ") +
                cond + QStringLiteral(" ORDER BY r.wrdate DESC, r.id DESC LIMIT 100");
        s.values = values;
        return s;
    }
    case View::Day:
        break;
    }
    s.sql = QStringLiteral("SELECT ") + kRegColumns +
            QStringLiteral(" FROM his_reg r JOIN pat p ON p.patId = r.patId "
                           "WHERE r.shopId = ? AND r.wrdate >= ? AND r.wrdate < ? AND (r.drId = ? OR r.drId = 0) "
                           "AND r.Tag = ? ORDER BY r.wrdate, r.id LIMIT 100");
    // For 3 to 5 May the bounds are 3 May 00:00 and 6 May 00:00, the latter excluded. A reversed
    // range matches nothing. Registrations with drId 0 appear for every user.
    s.values = {q.shopId, dayStart(q.from), dayStart(q.to.addDays(1)), q.userId, stored(q.kind)};
    return s;
}

std::optional<QList<CardRow>> read(TDMServer &dm, const Query &q)
{
    const auto st = statement(q);
    if (!st)
        return QList<CardRow>();
    QList<CardRow> out;
    out.reserve(kCards);
    // The fallback serves the ages only; statement() has already built its bounds from q.today as
    // given.
    const QDate today = q.today.isValid() ? q.today : Clock::today();
    const DbColumns col;
    const bool ok = dm.GetDBSqlLite_SelfEach(st->sql, st->values, [&out, &dm, &col, today](const DbRow &row) {
        CardRow c;
        c.id = col.value(row, "regId").toInt();
        c.patId = col.value(row, "patId").toInt();
        c.name = col.text(row, "name");
        c.gender = col.text(row, "gender");
        c.tel = plainOrAsStored(dm, col.text(row, "tel"));
        c.age = Dates::CalaAge(col.value(row, "age").toDouble(), Dates::DateOf(col.text(row, "patWrDate")), today);
        c.clinicState = clinicStateOf(col.value(row, "clinicState").toInt());
        c.outpatNum = col.text(row, "outpatNum");
        c.outpatNumP = col.text(row, "outpatNumP");
        c.prNo = col.text(row, "prNo");
        c.tcmDisease = col.text(row, "tcmDisease");
        c.clinicTimes = col.text(row, "clinicTimes");
        c.day = Dates::DateOf(col.text(row, "regDate"));
        c.drId = col.value(row, "drId").toInt();
        c.fee = col.value(row, "fee").toDouble();
        c.redate = FrontdeskData::dayText(col.text(row, "redate"));
        c.rtndate = FrontdeskData::dayText(col.text(row, "rtndate"));
        out.append(std::move(c));
    });
    // Rows collected before a failure are discarded, so the caller never takes a partial list for
    // a complete one.
    if (!ok)
        return std::nullopt;
    return out;
}

std::optional<VisitLine> readVisit(TDMServer &dm, const QString &outpatNum)
{
    // The fee condition must stay the same as in kRegColumns, or a refreshed card would show
    // another sum than a reloaded list.
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT r.tcmDisease, (SELECT SUM(i.itemSum) FROM his_item i WHERE i.outpatNum = r.outpatNum "
                       "AND i.feeState >= 0) AS fee FROM his_reg r WHERE r.outpatNum = ? ORDER BY r.id LIMIT 1"),
        {outpatNum});
    if (!r || r->isEmpty())
        return std::nullopt;
    const DbColumns c(*r);
    return VisitLine{c.toDouble(0, "fee"), c.text(0, "tcmDisease")};
}

// For patients 7, 9, 7 the therapy view gives {2, 1}: the third row takes over the first card,
// which keeps its place. The day view gives {0, 1, 2}.
QList<int> placeRows(const QList<CardRow> &rows, View view)
{
    QList<int> cards;
    QHash<int, int> cardOf; // patient -> card
    const bool onePerPatient = view == View::Therapy || view == View::Return;
    for (int i = 0; i < rows.size(); ++i) {
        if (onePerPatient) {
            const auto at = cardOf.constFind(rows[i].patId);
            if (at != cardOf.constEnd()) {
                cards[*at] = i;
                continue;
            }
        }
        if (cards.size() >= kCards)
            break;
        // The size before appending is the index the new card is about to get, so this must come
        // before the append.
        cardOf.insert(rows[i].patId, int(cards.size()));
        cards << i;
    }
    return cards;
}

}
