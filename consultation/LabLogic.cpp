#include "consultation/LabLogic.h"

#include "core/DbColumns.h"
#include "core/UDMServer.h"

#include <cmath>

namespace LabLogic {

const QString kBloodPressure = QStringLiteral("血压");

const QStringList &groups()
{
    static const QStringList g{QStringLiteral("血脂"), QStringLiteral("肾功能"), QStringLiteral("肝功能"),
                               QStringLiteral("血常规"), QStringLiteral("血糖"), kBloodPressure};
    return g;
}

QString normalise(const QString &typed)
{
    QString s = typed;
    s.replace(QStringLiteral("。"), QStringLiteral("."));
    s.replace(QStringLiteral("，"), QStringLiteral("."));
    s.replace(u',', u'.');
    s.replace(QStringLiteral(".."), QStringLiteral("."));
    return s;
}

double valueOf(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

bool isValue(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v);
}

QString notNumberMessage(const QString &item)
{
    return item + QStringLiteral("只能填写数字");
}

QString grade(double value, double lower, double upper)
{
    if (value < lower)
        return QStringLiteral("下降");
    if (value <= upper)
        return QStringLiteral("正常");
    return QStringLiteral("升高");
}

QList<Finding> parseResults(const QString &testResult)
{
    QList<Finding> out;
    for (const QString &entry : testResult.split(u'|', Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(u',');
        if (f.size() != 2)
            continue;
        out << Finding{f.at(0).trimmed(), f.at(1).trimmed()};
    }
    return out;
}

QString gradeFor(const Test &t, const QString &gender, double value)
{
    const bool male = gender == QStringLiteral("男");
    return grade(value, male ? t.maleLow : t.femaleLow, male ? t.maleHigh : t.femaleHigh);
}

std::optional<QList<Test>> ReadTests(TDMServer &dm, const QString &group)
{
    const auto r = dm.GetDB_Loc(QStringLiteral("SELECT testItem, testUnit, male_rf1, male_rf2, female_rf1, female_rf2, "
                                               "testResult FROM test WHERE testname = ? ORDER BY id"),
                                {group}, true);
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<Test> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        Test t;
        t.item = c.text(i, "testItem");
        t.unit = c.text(i, "testUnit");
        t.maleLow = c.toDouble(i, "male_rf1");
        t.maleHigh = c.toDouble(i, "male_rf2");
        t.femaleLow = c.toDouble(i, "female_rf1");
        t.femaleHigh = c.toDouble(i, "female_rf2");
        t.results = parseResults(c.text(i, "testResult"));
        out << t;
    }
    return out;
}

QString bloodPressureCaption(const QString &systolic, const QString &diastolic)
{
    return QStringLiteral("血压：") + systolic + u'/' + diastolic + QStringLiteral("mmHg");
}

Confirm confirm(const QString &group, const QList<Row> &rows,
                const std::function<std::optional<TAliease>(const QString &id)> &entryOf)
{
    Confirm out;
    for (const Row &r : rows)
        if (r.visible && !r.value.trimmed().isEmpty() && !isValue(r.value)) {
            out.message = notNumberMessage(r.item);
            return out;
        }
    auto plain = [](const QString &caption) {
        Chips::Chip c;
        c.id = QStringLiteral("0");
        c.classId = QStringLiteral("0");
        c.gender = QStringLiteral("3");
        c.caption = caption;
        return c;
    };
    if (group == kBloodPressure && rows.size() >= 2 && !rows.at(0).value.isEmpty() && !rows.at(1).value.isEmpty()) {
        Chips::Chip c = plain(bloodPressureCaption(rows.at(0).value, rows.at(1).value));
        c.childTag = QStringLiteral("0");
        c.primaryTag = QStringLiteral("0");
        c.mdTag = QStringLiteral("0");
        out.chips << c;
        out.bpOnly = true;
        return out;
    }
    for (const Row &r : rows) {
        if (!r.visible || r.value.isEmpty() || r.findingId.isEmpty() || !entryOf)
            continue;
        const auto e = entryOf(r.findingId);
        if (!e)
            continue;
        if (out.chips.isEmpty())
            out.chips << plain(group + QStringLiteral("："));
        Chips::Chip c;
        c.id = e->id;
        c.caption = r.item + r.value + r.unit;
        c.classId = QStringLiteral("0");
        c.gender = e->gender;
        c.ids = e->ids;
        c.childTag = e->childTag;
        c.mdTag = QString::number(e->mdTag);
        c.primaryTag = QStringLiteral("0");
        out.chips << c;
    }
    return out;
}

} // namespace LabLogic
