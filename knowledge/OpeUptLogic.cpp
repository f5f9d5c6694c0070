#include "knowledge/OpeUptLogic.h"

#include "core/DbColumns.h"
#include "core/GetPY.h"
#include "core/UDMServer.h"
#include "knowledge/KnowledgeIds.h"

namespace OpeUpt {

namespace {
QVariant idValue(const QString &id)
{
    bool ok = false;
    const int n = id.trimmed().toInt(&ok);
    return ok ? n : 0;
}
} // namespace

std::optional<QList<Indication>> Indications(TDMServer &dm, int opeId)
{
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT name2, symid, synid FROM ope_acu WHERE Opeid = ? ORDER BY aid"), {opeId});
    if (!r)
        return std::nullopt;
    const DbColumns col(*r);
    QList<Indication> out;
    for (int i = 0; i < r->rowCount(); ++i)
        out << Indication{dm.cipher().DeCrypt(col.text(i, "name2")), col.text(i, "symid"), col.text(i, "synid")};
    return out;
}

Loaded Load(TDMServer &dm, const QString &name)
{
    Loaded l;
    const auto e = dm.cipher().tryEnCrypt(name);
    if (!e || e->isEmpty()) {
        l.ok = true;
        return l;
    }
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT aid, opeId, name2, content1, adjust, ids FROM ope WHERE name2 = ? AND "
                       "(class IS NULL OR class = '' OR class = ?) ORDER BY aid LIMIT 1"),
        {*e, kPlanClass});
    if (!r)
        return l;
    l.ok = true;
    if (r->rowCount() == 0)
        return l;
    Plan p;
    const DbColumns col(*r);
    p.aid = col.value(0, "aid").toLongLong();
    p.opeId = col.toInt(0, "opeId");
    p.name = dm.cipher().DeCrypt(col.text(0, "name2"));
    p.content = dm.cipher().DeCrypt(col.text(0, "content1"));
    p.adjust = col.text(0, "adjust");
    p.ids = dm.cipher().DeCrypt(col.text(0, "ids"));
    if (auto ind = Indications(dm, p.opeId))
        p.indications = *ind;
    l.plan = p;
    return l;
}

Result Save(TDMServer &dm, Held &held, const QString &rawName, const QString &explain, const QList<AcuPlan::Row> &rows,
            const QString &adjust, const QList<Indication> &indications, bool withIndications, QString *message)
{
    auto say = [message](const QString &m) {
        if (message)
            *message = m;
    };
    const auto text = AcuPlan::build(rows, message);
    if (!text)
        return Result::Refused;
    const QString name = rawName.trimmed();
    if (name.isEmpty()) {
        say(kMsgEmptyName);
        return Result::Refused;
    }
    const auto eName = dm.cipher().tryEnCrypt(name), eContent = dm.cipher().tryEnCrypt(explain), eIds = dm.cipher().tryEnCrypt(*text);
    QList<QString> eLabels;
    for (const Indication &i : indications) {
        const auto e = dm.cipher().tryEnCrypt(i.label);
        if (!e) {
            say(kMsgBadName);
            return Result::Refused;
        }
        eLabels << *e;
    }
    if (!eName || !eContent || !eIds) {
        say(kMsgBadName);
        return Result::Refused;
    }
    const int groups = int(AcuPlan::parse(*text).size());

    const auto other = dm.GetDBSqlLite_Self(QStringLiteral("SELECT opeId FROM ope WHERE name2 = ? AND opeId <> ? LIMIT 1"),
                                            {*eName, held.opeId});
    if (!other)
        return Result::Failed;
    const bool nameTaken = other->rowCount() > 0;

    QList<SqlStatement> l;
    int opeId = held.opeId;
    bool writeIndications = withIndications;
    if (held.opeId != 0) {
        if (nameTaken) {
            // Another plan has the name: this plan keeps its name and indications.
            l << SqlStatement{QStringLiteral("UPDATE ope SET content1 = ?, ids = ?, items = ?, adjust = ? WHERE opeId = ?"),
                              {*eContent, *eIds, groups, adjust, held.opeId}, SqlStatement::AtLeastOne};
            writeIndications = false;
        } else {
            l << SqlStatement{QStringLiteral("UPDATE ope SET name2 = ?, pinyin = ?, strlen = ?, content1 = ?, ids = ?, "
                                             "items = ?, adjust = ? WHERE opeId = ?"),
                              {*eName, GetHZPYStr(name), int(name.size()), *eContent, *eIds, groups, adjust, held.opeId},
                              SqlStatement::AtLeastOne};
        }
    } else {
        if (nameTaken) {
            say(kMsgDuplicate);
            return Result::Refused;
        }
        const auto id = KnowledgeIds::nextOpeId(dm);
        if (!id)
            return Result::Failed;
        opeId = *id;
        l << SqlStatement{QStringLiteral("INSERT INTO ope (opeId, name2, pinyin, strlen, content1, ids, items, adjust, class) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {opeId, *eName, GetHZPYStr(name), int(name.size()), *eContent, *eIds, groups, adjust,
                           kPlanClass},
                          SqlStatement::ExactlyOne};
    }
    if (writeIndications) {
        l << SqlStatement{QStringLiteral("DELETE FROM ope_acu WHERE Opeid = ?"), {opeId}};
        for (int i = 0; i < indications.size(); ++i) {
            if (indications[i].label.trimmed().isEmpty())
                continue;
            l << SqlStatement{QStringLiteral("INSERT INTO ope_acu (name2, symid, synid, Opeid) VALUES (?, ?, ?, ?)"),
                              {eLabels[i], idValue(indications[i].symId), idValue(indications[i].synId), opeId},
                              SqlStatement::ExactlyOne};
        }
    }
    if (!dm.ExecLstSql(l)) {
        say(kMsgSaveFailed);
        return Result::Failed;
    }
    if (held.opeId == 0) {
        held.opeId = opeId;
        if (const auto r = dm.GetDBSqlLite_Self(QStringLiteral("SELECT aid FROM ope WHERE opeId = ? ORDER BY aid LIMIT 1"),
                                                {opeId}))
            held.aid = r->rowCount() ? DbColumns(*r).value(0, "aid").toLongLong() : 0;
    }
    return Result::Saved;
}

bool Delete(TDMServer &dm, int opeId)
{
    if (opeId == 0)
        return true;
    return dm.ExecLstSql({SqlStatement{QStringLiteral("DELETE FROM ope_acu WHERE Opeid = ?"), {opeId}},
                          SqlStatement{QStringLiteral("DELETE FROM ope WHERE opeId = ? AND (class IS NULL OR class = '' "
                                                      "OR class = ?)"),
                                       {opeId, kPlanClass}}});
}

} // namespace OpeUpt
