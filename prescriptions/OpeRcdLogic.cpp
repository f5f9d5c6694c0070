#include "prescriptions/OpeRcdLogic.h"

#include "core/Dates.h"
#include "core/DbColumns.h"
#include "core/FeeState.h"
#include "core/UDMServer.h"

namespace OpeRcd {

std::optional<QList<Execution>> List(TDMServer &dm, const QString &outpatNum)
{
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT exdate, exname FROM ope_rcd WHERE OutpatNum = ? ORDER BY id"),
                                        {outpatNum});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<Execution> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        const QString raw = c.text(i, "exdate");
        const QDateTime d = Dates::ConverDate(raw);
        out << Execution{d.isValid() ? d.date().toString(QStringLiteral("yyyy-MM-dd")) : raw, c.text(i, "exname")};
    }
    return out;
}

bool Add(TDMServer &dm, int shopId, const QString &outpatNum, const QDate &date, const QString &name, int drId,
         const QDateTime &now)
{
    return dm.ExecSqlTCM(QStringLiteral("INSERT INTO ope_rcd (shopid, OutpatNum, exdate, exname, drid, wrDate) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {shopId, outpatNum, date.toString(QStringLiteral("yyyy-MM-dd")), name.trimmed(), drId, now}) &&
           dm.lastRowsAffected() == 1;
}

EndResult End(TDMServer &dm, const QString &prNo, const QString &outpatNum)
{
    if (prNo.isEmpty())
        return EndResult::NothingOpen;
    QString sql = QStringLiteral("UPDATE his_item_lst SET outState = ? WHERE prNo = ? AND prType = 2 AND outState = ?");
    QVariantList values{stored(OutState::Done), prNo, stored(OutState::Open)};
    if (!outpatNum.isEmpty()) {
        sql += QStringLiteral(" AND outpatNum = ?");
        values << outpatNum;
    }
    if (!dm.ExecSqlTCM(sql, values))
        return EndResult::Failed;
    return dm.lastRowsAffected() > 0 ? EndResult::Closed : EndResult::NothingOpen;
}

QString endMessage(EndResult r)
{
    switch (r) {
    case EndResult::Closed: return kMsgDone;
    case EndResult::NothingOpen: return kMsgNoOpen;
    case EndResult::Failed: return kMsgFailed;
    }
    return kMsgFailed;
}

} // namespace OpeRcd
