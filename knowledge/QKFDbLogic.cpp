#include "knowledge/QKFDbLogic.h"

#include "core/DbColumns.h"
#include "core/UDMServer.h"

namespace QKFDbLogic {

namespace {
std::optional<QList<Row>> rows(TDMServer &dm, const QString &sql, const QVariantList &values)
{
    const auto r = dm.GetDB_Loc(sql, values, false);
    if (!r)
        return std::nullopt;
    QList<Row> out;
    out.reserve(r->rowCount());
    const DbColumns c(*r);
    for (int i = 0; i < r->rowCount(); ++i)
        out << Row{c.text(i, "id"), c.text(i, "name")};
    return out;
}
} // namespace

bool isFormulaDirName(const QString &name)
{
    // "-1" also covers "-10" to "-19"; "25" stands without its dash in the list.
    static const QStringList markers = [] {
        QStringList m;
        for (int i = 1; i <= 24; ++i)
            m << QStringLiteral("-%1").arg(i);
        m << QStringLiteral("25");
        return m;
    }();
    for (const QString &m : markers)
        if (name.contains(m))
            return true;
    return false;
}

std::optional<QList<Row>> topDirs(TDMServer &dm)
{
    return rows(dm, QStringLiteral("SELECT id, name FROM DirChsFormulae WHERE parentid = 0 ORDER BY id"), {});
}

std::optional<QList<Row>> subDirs(TDMServer &dm, const QString &parentId)
{
    return rows(dm, QStringLiteral("SELECT id, name FROM DirChsFormulae WHERE parentid = ? ORDER BY id"),
                {parentId.toLongLong()});
}

std::optional<QList<Row>> formulas(TDMServer &dm, const QString &dirId)
{
    return rows(dm, QStringLiteral("SELECT id, name FROM ChsFormulae WHERE ParentID = ? ORDER BY id"),
                {dirId.toLongLong()});
}

std::optional<FormulaText> formula(TDMServer &dm, const QString &id)
{
    const auto r = dm.GetDB_Loc(QStringLiteral("SELECT id, name, Function, MainFunction FROM ChsFormulae WHERE id = ?"),
                                {id.toLongLong()}, false);
    if (!r || r->isEmpty())
        return std::nullopt;
    const DbColumns c(*r);
    return FormulaText{c.text(0, "name"), c.text(0, "Function"), c.text(0, "MainFunction")};
}

std::optional<QList<QStringList>> details(TDMServer &dm, const QString &formulaId)
{
    const auto r = dm.GetDB_Loc(QStringLiteral("SELECT id, name, count, unit FROM ChsFormulaeDetail "
                                               "WHERE FormulaeID = ? ORDER BY aid"),
                                {formulaId.toLongLong()}, false);
    if (!r)
        return std::nullopt;
    QList<QStringList> out;
    const DbColumns c(*r);
    for (int i = 0; i < r->rowCount(); ++i)
        out << QStringList{c.text(i, "id"), c.text(i, "name"), c.text(i, "count"), c.text(i, "unit")};
    return out;
}

QString herbIds(const QList<QStringList> &rows)
{
    QStringList entries;
    for (const QStringList &r : rows) {
        QStringList cells = r.mid(0, 4);
        while (cells.size() < 4)
            cells << QString();
        entries << cells.join(QLatin1Char(','));
    }
    return entries.join(QLatin1Char('|'));
}

QString formulaName(const QString &label)
{
    QString s = label;
    if (const int i = s.indexOf(QLatin1Char(' ')); i >= 0)
        s = s.left(i);
    if (const int i = s.indexOf(QStringLiteral("（")); i >= 0)
        s = s.left(i);
    return s;
}

bool saveTexts(TDMServer &dm, const QString &id, const QString &function, const QString &mainFunction)
{
    return dm.ExecLstSql({SqlStatement{QStringLiteral("UPDATE ChsFormulae SET Function = ?, MainFunction = ? WHERE id = ?"),
                                       {function, mainFunction, id.toLongLong()}, SqlStatement::ExactlyOne}},
                         false);
}
}
