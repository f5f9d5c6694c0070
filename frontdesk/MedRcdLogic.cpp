#include "frontdesk/MedRcdLogic.h"

#include "consultation/VisitSave.h"
#include "core/DbColumns.h"
#include "core/UDMServer.h"
#include "frontdesk/FrontdeskData.h"

namespace MedRecords {

std::optional<QList<Card>> readCards(TDMServer &dm, int patId)
{
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT m.id, m.patId, m.outpatNum, m.wrDate, m.syn, m.returnPhone, m.preGrpId, m.prGrpNo, "
                       "(SELECT g.clinicTimes FROM his_reg g WHERE g.outpatNum = m.outpatNum) AS clinicTimes "
                       "FROM pat_med m JOIN pat p ON p.patId = m.patId WHERE m.patId = ? "
                       "ORDER BY m.wrDate DESC, m.id DESC LIMIT 14"),
        {patId});
    if (!r)
        return std::nullopt;
    const DbColumns col(*r);
    QList<Card> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        Card c;
        c.medId = col.toInt(i, "id");
        c.patId = col.toInt(i, "patId");
        c.outpatNum = col.text(i, "outpatNum");
        c.date = FrontdeskData::dayText(col.text(i, "wrDate"));
        c.syn = col.text(i, "syn");
        c.returnPhone = col.text(i, "returnPhone");
        c.preGrpId = col.toInt(i, "preGrpId");
        c.prGrpNo = col.toInt(i, "prGrpNo");
        c.clinicTimes = col.text(i, "clinicTimes");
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
    const DbColumns col(*r);
    QStringList lines;
    lines << QStringLiteral("姓名：") + col.text(0, "name");
    const QString tel = FrontdeskData::plainOrEmpty(col.text(0, "tel"));
    if (!tel.isEmpty())
        lines << QStringLiteral("电话：") + tel;
    lines << QStringLiteral("就诊时间：") + col.text(0, "wrDate");
    lines << QString();
    auto body = [](QString text) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text;
    };
    lines << body(col.text(0, "medRecord"));
    lines << QStringLiteral("【处方】");
    lines << body(col.text(0, "prContent"));
    Record out;
    out.text = lines.join(QLatin1Char('\n'));
    out.returnPhone = col.text(0, "returnPhone");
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
    case VisitSave::RegResult::NumbersUsedUp:
        t.numbersUsedUp = true;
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
    const DbColumns col(*r);
    const QString p = col.text(0, "outpatNumP");
    return p.isEmpty() ? outpatNum : p;
}

}
