#include "consultation/OptionLogic.h"

#include "core/DbColumns.h"
#include "core/UDMServer.h"

namespace OptionLogic {

const QString kMinorExam = QStringLiteral("未成年查体");
const QString kMsgWrongSex = QStringLiteral("性别与症状矛盾");

namespace {
const QString kColumns = QStringLiteral("title, symId, gender, name2, mutex, childTag, tongTag, classId");

std::optional<QList<OptionRow>> rowsOf(TDMServer &dm, const QString &sql, const QVariantList &values)
{
    const auto r = dm.GetDB_Loc(sql, values, true);
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<OptionRow> out;
    for (int i = 0; i < r->rowCount(); ++i) {
        OptionRow o;
        o.symId = c.toInt(i, "symId");
        if (o.symId < 0)
            continue;
        o.title = c.text(i, "title");
        o.gender = c.text(i, "gender");
        o.mutex = c.text(i, "mutex");
        o.childTag = c.text(i, "childTag");
        o.tongTag = c.text(i, "tongTag");
        o.classId = c.text(i, "classId");
        if (o.symId > 0) {
            bool ok = false;
            o.name = dm.cipher().DeCrypt(c.text(i, "name2"), &ok);
            if (!ok || o.name.isEmpty())
                continue; // one bad row never empties the list
        }
        out << o;
    }
    return out;
}
} // namespace

const QStringList &classes()
{
    static const QStringList c{QStringLiteral("主诉"), QStringLiteral("望诊"),   QStringLiteral("闻诊"),
                               QStringLiteral("问诊"), QStringLiteral("舌象"),   QStringLiteral("脉象"),
                               QStringLiteral("妇科"), QStringLiteral("检验影像"), kMinorExam};
    return c;
}

QString sexCode(const QString &gender)
{
    return gender == QStringLiteral("男") ? QStringLiteral("1") : QStringLiteral("2");
}

int wholeAge(const QString &ageText)
{
    QString t = ageText;
    t.remove(QStringLiteral("岁"));
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    return ok ? n : 0;
}

double realAge(const QString &ageText)
{
    const qsizetype p = ageText.indexOf(QStringLiteral("岁"));
    const QString t = p >= 0 ? ageText.left(p) : ageText;
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

std::optional<FollowUp> ChooseFollowUp(const QString &id, const QString &classId, const QString &childTag, int depId,
                                       int depId1, const QString &ageText)
{
    const QString dep = QStringLiteral("symptom_option_dep");
    if (depId1 > 0 && wholeAge(ageText) >= 15)
        return FollowUp{dep, QString::number(depId1)};
    const bool noChild = childTag.isEmpty() || childTag == QLatin1String("0");
    if (classId != FindingClass::Disease && noChild) {
        if (depId > 0)
            return FollowUp{dep, QString::number(depId)};
        return std::nullopt;
    }
    if (classId == FindingClass::Disease && childTag == QLatin1String("0"))
        return FollowUp{QStringLiteral("symptom_option_com"), QStringLiteral("99999")};
    return FollowUp{QStringLiteral("symptom_option_sub"), id};
}

std::optional<QList<OptionRow>> ReadClass(TDMServer &dm, const QString &className, const QString &sexCode, int limit)
{
    if (className == kMinorExam)
        return rowsOf(dm, QStringLiteral("SELECT %1 FROM symptom_y WHERE fname = ? AND gender = ? ORDER BY aid LIMIT ?").arg(kColumns),
                      {kMinorExam, sexCode.toInt(), limit});
    return rowsOf(dm, QStringLiteral("SELECT %1 FROM symptom_option WHERE class = ? ORDER BY aid LIMIT ?").arg(kColumns),
                  {className, limit});
}

std::optional<int> CountClass(TDMServer &dm, const QString &className)
{
    const auto r = dm.GetDB_Loc(QStringLiteral("SELECT COUNT(*) AS n FROM symptom_option WHERE class = ? AND symId > 0"),
                                {className}, true);
    if (!r || r->isEmpty())
        return std::nullopt;
    return DbColumns(*r).toInt(0, "n");
}

std::optional<QList<OptionRow>> ReadFollowUp(TDMServer &dm, const QString &table, const QString &parentId)
{
    static const QStringList known{QStringLiteral("symptom_option_sub"), QStringLiteral("symptom_option_dep"),
                                   QStringLiteral("symptom_option_com")};
    if (!known.contains(table))
        return QList<OptionRow>();
    bool ok = false;
    const qlonglong fid = parentId.trimmed().toLongLong(&ok);
    if (!ok)
        return QList<OptionRow>();
    return rowsOf(dm, QStringLiteral("SELECT %1 FROM %2 WHERE fid = ? ORDER BY aid LIMIT 100").arg(kColumns, table), {fid});
}

std::optional<QList<OptionRow>> ReadTongueAndPulse(TDMServer &dm)
{
    return rowsOf(dm, QStringLiteral("SELECT %1 FROM symptom_option_tp ORDER BY aid LIMIT 100").arg(kColumns), {});
}

std::optional<Chips::Group> targetGroup(const QString &classId)
{
    // A disease option goes among the symptoms (and into its own list when picked).
    if (classId == FindingClass::Symptom || classId == FindingClass::Disease)
        return Chips::Group::SelSym;
    if (classId == FindingClass::Tongue || classId == FindingClass::Pulse || classId == FindingClass::ChiefComplaint)
        return Chips::groupOfClass(classId);
    return std::nullopt;
}

PickDecision decidePick(const Chips::ChipLists &chips, const OptionRow &option, bool picked, const QString &patientSexCode)
{
    PickDecision d;
    const QString id = QString::number(option.symId);
    if (!option.mutex.trimmed().isEmpty() && chips.excluded(option.mutex)) {
        d.pick = Pick::Excluded;
        return d;
    }
    if (option.gender != QLatin1String("3") && option.gender != patientSexCode) {
        d.pick = Pick::WrongSex;
        return d;
    }
    const auto g = targetGroup(option.classId);
    if (!g) {
        d.pick = Pick::NoGroup;
        return d;
    }
    d.group = *g;
    if (picked) {
        d.pick = Pick::Remove;
        return d;
    }
    const Chips::Group limitGroup = option.classId == FindingClass::Disease ? Chips::Group::Ill : *g;
    const bool same = chips.contains(*g, option.name, id);
    if (option.classId == FindingClass::Symptom || option.classId == FindingClass::Disease) {
        if (chips.full(limitGroup)) {
            d.pick = Pick::Full;
            d.fullGroup = limitGroup;
            return d;
        }
        if (same) {
            d.pick = Pick::AlreadyThere;
            return d;
        }
    } else if (option.classId == FindingClass::ChiefComplaint) {
        if (same) {
            d.pick = Pick::AlreadyThere;
            return d;
        }
    } else {
        if (same) {
            d.pick = Pick::AlreadyThere;
            return d;
        }
        if (chips.full(limitGroup)) {
            d.pick = Pick::Full;
            d.fullGroup = limitGroup;
            return d;
        }
    }
    d.pick = Pick::Add;
    d.chip.id = id;
    d.chip.caption = option.name;
    d.chip.classId = Chips::groupClass(*g);
    d.chip.gender = option.gender;
    d.chip.childTag = option.childTag;
    d.chip.mdTag = QStringLiteral("0");
    d.chip.mutex = option.mutex;
    return d;
}

} // namespace OptionLogic
