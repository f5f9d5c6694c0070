#include "frontdesk/MedRcdLogic.h"

#include "consultation/VisitSave.h"
#include "core/UDMServer.h"
#include "frontdesk/FrontdeskData.h"

namespace MedRecords {

std::optional<QList<Card>> readCards(TDMServer &dm, int patId)
{
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT m.id, m.patId, m.outpatNum, m.wrDate, m.syn, m.returnPhone, m.preGrpId, m.prGrpNo, "
                       "(SELECT g.clinicTimes FROM his_reg g WHERE g.outpatNum = m.outpatNum) "
                       "FROM pat_med m JOIN pat p ON p.patId = m.patId WHERE m.patId = ? "
                       "ORDER BY m.wrDate DESC, m.id DESC LIMIT 14"),
        {patId});
    if (!r)
        return std::nullopt;
    QList<Card> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        Card c;
        c.medId = r->toInt(i, 0);
        c.patId = r->toInt(i, 1);
        c.outpatNum = r->text(i, 2);
        c.date = FrontdeskData::dayText(r->text(i, 3));
        c.syn = r->text(i, 4);
        c.returnPhone = r->text(i, 5);
        c.preGrpId = r->toInt(i, 6);
        c.prGrpNo = r->toInt(i, 7);
        c.clinicTimes = r->text(i, 8);
        if (c.clinicTimes.isEmpty())
            c.clinicTimes = QStringLiteral("初诊");
        out << c;
    }
    return out;
}

std::optional<Record> readRecord(TDMServer &dm, int patId, const QString &outpatNum)
{
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT p.name, p.tel, m.wrDate, m.medRecord, m.prContent, m.returnPhone "
                       "FROM pat_med m JOIN pat p ON p.patId = m.patId WHERE m.patId = ? AND m.outpatNum = ? "
                       "ORDER BY m.id LIMIT 1"),
        {patId, outpatNum});
    if (!r || r->isEmpty())
        return std::nullopt;
    QStringList lines;
    lines << QStringLiteral("姓名：") + r->text(0, 0);
    const QString tel = FrontdeskData::plainOrEmpty(r->text(0, 1));
    if (!tel.isEmpty())
        lines << QStringLiteral("电话：") + tel;
    lines << QStringLiteral("就诊时间：") + r->text(0, 2);
    lines << QString();
    auto body = [](QString text) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text;
    };
    lines << body(r->text(0, 3));
    lines << QStringLiteral("【处方】");
    lines << body(r->text(0, 4));
    Record out;
    out.text = lines.join(QLatin1Char('\n'));
    out.returnPhone = r->text(0, 5);
    return out;
}

QList<SqlStatement> followUpStatements(int medId, const QString &result, const QString &rvId,
                                       const QString &userName)
{
    QList<SqlStatement> list;
    list << SqlStatement{QStringLiteral("UPDATE pat_med SET returnPhone = ? WHERE id = ?"), {result, medId},
                         SqlStatement::ExactlyOne};
    if (!rvId.isEmpty())
        list << SqlStatement{QStringLiteral("UPDATE return_visit SET flag = 1, rvResult = ?, appDr = ? WHERE id = ?"),
                             {result, userName, rvId.toInt()}, SqlStatement::ExactlyOne};
    return list;
}

bool hasSomethingToCopy(TDMServer &dm, int patId, const QString &outpatNum)
{
    if (!VisitSave::ReadRecord(dm, patId, outpatNum))
        return false;
    const auto items = VisitSave::ReadItems(dm, outpatNum, false);
    return items && !items->isEmpty();
}

Target registerCopy(TDMServer &dm, const VisitContext &ctx)
{
    Target t;
    VisitSave::NewVisit n;
    switch (VisitSave::RegisterReturn(dm, ctx, n)) {
    case VisitSave::RegResult::Registered:
        t.registered = true;
        [[fallthrough]];
    case VisitSave::RegResult::Reused:
        t.ok = true;
        t.outpatNum = n.outpatNum;
        t.outpatNumP = n.outpatNumP.isEmpty() ? ctx.outpatNumP : n.outpatNumP;
        t.prNo = n.prNo;
        t.clinicTimes = n.clinicTimes;
        break;
    case VisitSave::RegResult::Exists:
    case VisitSave::RegResult::Failed:
        break;
    }
    return t;
}

QString episodeOf(TDMServer &dm, const QString &outpatNum)
{
    const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT outpatNumP FROM his_reg WHERE outpatNum = ?"), {outpatNum});
    if (!r || r->isEmpty())
        return {};
    const QString p = r->text(0, 0);
    return p.isEmpty() ? outpatNum : p;
}

}
