#include "consultation/GrowthLogic.h"

#include "core/UDMServer.h"

namespace GrowthLogic {

Grade grade(double w, double h, const Row &r)
{
    Grade g;
    bool red = false;
    if (w < r.WL3)
        g.weight = QStringLiteral("消瘦 或 数据有误"), red = true;
    else if (w < r.WL2)
        g.weight = QStringLiteral("体重偏瘦"), red = true;
    else if (w < r.WL1)
        g.weight = QStringLiteral("体重偏瘦");
    else if (w < r.WN)
        g.weight = QStringLiteral("体重中等");
    else if (w < r.WH1)
        g.weight = QStringLiteral("体重正常");
    else if (w < r.WH2)
        g.weight = QStringLiteral("体重中等");
    else if (w < r.WH3)
        g.weight = QStringLiteral("体重中上等");
    else
        g.weight = QStringLiteral("肥胖 或 数据有误"), red = true;

    if (h < r.HL3)
        g.height = QStringLiteral("身材矮小"), red = true;
    else if (h < r.HL1)
        g.height = QStringLiteral("身高中下");
    else if (h < r.HH1)
        g.height = QStringLiteral("身高中等");
    else if (h < r.HH2)
        g.height = QStringLiteral("身高中上等");
    else
        g.height = QStringLiteral("身高上等");
    g.red = red;
    g.label = g.weight + u' ' + g.height;
    return g;
}

double number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

double ageYears(const QString &ageText)
{
    QString t = ageText;
    t.remove(QStringLiteral("岁"));
    return number(t);
}

std::optional<Row> ReadRow(TDMServer &dm, double ageMonths, const QString &gender)
{
    const auto r = dm.GetDB_Loc(QStringLiteral("SELECT WL3, WL2, WL1, WN, WH1, WH2, WH3, HL3, HL2, HL1, HN, HH1, HH2, HH3 "
                                               "FROM wh WHERE age >= ? AND gender = ? ORDER BY id LIMIT 1"),
                                {ageMonths, gender}, false);
    if (!r || r->isEmpty())
        return std::nullopt;
    Row row;
    double *fields[] = {&row.WL3, &row.WL2, &row.WL1, &row.WN, &row.WH1, &row.WH2, &row.WH3,
                        &row.HL3, &row.HL2, &row.HL1, &row.HN, &row.HH1, &row.HH2, &row.HH3};
    for (int c = 0; c < 14; ++c)
        *fields[c] = r->toDouble(0, c);
    return row;
}

Grade GetWH(const QString &weightText, const QString &heightText, const QString &ageText, const QString &gender,
            const RowSource &source)
{
    Grade none;
    none.label = QStringLiteral(" ");
    const double w = number(weightText);
    const double h = number(heightText);
    const double age = ageYears(ageText);
    if (!(w > 2 && h > 40 && age <= 18) || !source)
        return none;
    const auto row = source(age * 12, gender);
    if (!row)
        return none;
    return grade(w, h, *row);
}

} // namespace GrowthLogic
