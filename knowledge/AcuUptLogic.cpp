#include "knowledge/AcuUptLogic.h"

#include "core/ClassUnit.h"
#include "core/DbColumns.h"
#include "core/GetPY.h"
#include "core/UDMServer.h"
#include "knowledge/KnowledgeIds.h"

#include <QDir>

namespace AcuUpt {

namespace {
Found read(TDMServer &dm, const QString &where, const QVariant &value)
{
    Found f;
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT aid, name2, content1, pos1, operator1, imgUrl FROM acu WHERE ") + where, {value});
    if (!r)
        return f;
    f.ok = true;
    if (r->rowCount() == 0)
        return f;
    Acupoint a;
    const DbColumns col(*r);
    a.aid = col.toInt(0, "aid");
    a.name = dm.cipher().DeCrypt(col.text(0, "name2"));
    a.content = dm.cipher().DeCrypt(col.text(0, "content1"));
    a.pos = dm.cipher().DeCrypt(col.text(0, "pos1"));
    a.oper = dm.cipher().DeCrypt(col.text(0, "operator1"));
    a.imgUrl = col.text(0, "imgUrl");
    f.point = a;
    return f;
}

struct Texts {
    QString name, content, pos, oper;
};
std::optional<Texts> encipher(TDMServer &dm, const Acupoint &a, const QString &name, QString *message)
{
    Texts t;
    const auto n = dm.cipher().tryEnCrypt(name), c = dm.cipher().tryEnCrypt(a.content), p = dm.cipher().tryEnCrypt(a.pos), o = dm.cipher().tryEnCrypt(a.oper);
    if (!n || !c || !p || !o) {
        if (message)
            *message = kMsgBadName;
        return std::nullopt;
    }
    return Texts{*n, *c, *p, *o};
}

void say(QString *message, const QString &text)
{
    if (message)
        *message = text;
}

// The checks of a new (self empty) or changed acupoint before its write: a name, a plain picture name,
// texts that encipher, and no other acupoint of the name. The enciphered texts, or none with the result.
struct Checked {
    Result result = Result::Done;
    std::optional<Texts> texts;
};
Checked check(TDMServer &dm, const Acupoint &a, const QString &name, std::optional<int> self, QString *message)
{
    if (name.isEmpty()) {
        say(message, kMsgEmptyName);
        return {Result::Refused, {}};
    }
    if (!plainFileName(a.imgUrl)) {
        say(message, kMsgBadPicture);
        return {Result::Refused, {}};
    }
    auto t = encipher(dm, a, name, message);
    if (!t)
        return {Result::Refused, {}};
    const Found f = FindByName(dm, name);
    if (!f.ok)
        return {Result::Failed, {}};
    if (f.point && (!self || f.point->aid != *self)) {
        say(message, self ? kMsgDuplicate : kMsgExists);
        return {Result::Exists, {}};
    }
    return {Result::Done, std::move(t)};
}
} // namespace

QString lookupKey(const QString &nodeText)
{
    QString k = nodeText;
    const int p = k.indexOf(QLatin1Char('('));
    if (p >= 0)
        k = k.left(p);
    const int b = k.indexOf(QLatin1Char('['));
    if (b >= 0)
        k = k.left(b);
    return k;
}

bool plainFileName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral(".."));
}

QString picturePath(const QString &programDir, const QString &imgUrl)
{
    if (imgUrl.trimmed().isEmpty() || !plainFileName(imgUrl))
        return {};
    return QDir(programDir).filePath(kPictureFolder + QLatin1Char('/') + imgUrl.trimmed());
}

Found FindByName(TDMServer &dm, const QString &name)
{
    const auto e = dm.cipher().tryEnCrypt(name.trimmed());
    if (!e || e->isEmpty())
        return Found{true, std::nullopt};
    return read(dm, QStringLiteral("name2 = ?"), *e);
}

Found FindById(TDMServer &dm, int aid)
{
    return read(dm, QStringLiteral("aid = ?"), aid);
}

Result Add(TDMServer &dm, Acupoint &a, QString *message)
{
    const QString name = a.name.trimmed();
    const Checked c = check(dm, a, name, std::nullopt, message);
    if (!c.texts)
        return c.result;
    const auto &t = c.texts;
    const auto id = KnowledgeIds::nextOpeId(dm);
    if (!id)
        return Result::Failed;
    const QString py = GetHZPYStr(name);
    const int len = int(name.size());
    QList<SqlStatement> l;
    l << SqlStatement{QStringLiteral("INSERT INTO acu (aid, name2, content1, pos1, operator1, imgUrl) VALUES (?, ?, ?, ?, ?, ?)"),
                      {*id, t->name, t->content, t->pos, t->oper, a.imgUrl.trimmed()}, SqlStatement::ExactlyOne};
    l << SqlStatement{QStringLiteral("INSERT INTO aliases (type, id, name2, pinyin, strLen) VALUES (4, ?, ?, ?, ?)"),
                      {*id, t->name, py, len}, SqlStatement::ExactlyOne};
    l << SqlStatement{QStringLiteral("INSERT INTO ope (opeId, name2, pinyin, class, strlen) VALUES (?, ?, ?, ?, ?)"),
                      {*id, t->name, py, QStringLiteral("针灸"), len}, SqlStatement::ExactlyOne};
    if (!dm.ExecLstSql(l)) {
        say(message, kMsgSaveFailed);
        return Result::Failed;
    }
    a.aid = *id;
    a.name = name;
    return Result::Done;
}

Result Update(TDMServer &dm, const Acupoint &a, QString *message)
{
    const QString name = a.name.trimmed();
    const Checked c = check(dm, a, name, a.aid, message);
    if (!c.texts)
        return c.result;
    const auto &t = c.texts;
    SqlStatement s{QStringLiteral("UPDATE acu SET name2 = ?, pos1 = ?, operator1 = ?, content1 = ?, imgUrl = ? WHERE aid = ?"),
                   {t->name, t->pos, t->oper, t->content, a.imgUrl.trimmed(), a.aid}, SqlStatement::ExactlyOne};
    if (!dm.ExecLstSql({s})) {
        say(message, kMsgSaveFailed);
        return Result::Failed;
    }
    return Result::Done;
}

bool Delete(TDMServer &dm, int aid)
{
    QList<SqlStatement> l;
    l << SqlStatement{QStringLiteral("DELETE FROM aliases WHERE type = ? AND id = ?"), {stored(EntryType::Acupoint), aid}};
    l << SqlStatement{QStringLiteral("DELETE FROM acu WHERE aid = ?"), {aid}, SqlStatement::ExactlyOne};
    l << SqlStatement{QStringLiteral("DELETE FROM ope WHERE opeId = ? AND class = ?"), {aid, QStringLiteral("针灸")}};
    return dm.ExecLstSql(l);
}

} // namespace AcuUpt
