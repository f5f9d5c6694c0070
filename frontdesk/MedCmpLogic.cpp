#include "frontdesk/MedCmpLogic.h"

#include "consultation/ChipLists.h"
#include "consultation/VisitSave.h"
#include "core/ClassUnit.h"
#include "core/DbColumns.h"
#include "core/UDMServer.h"

#include <QRegularExpression>

namespace VisitCompare {

QList<Entry> entriesOf(const QString &symList)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    QString text = symList;
    text.remove(blanks);
    QList<Entry> out;
    for (const QString &entry : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(QLatin1Char(','));
        if (f.size() < 3 || f[0] == FindingClass::Tcm || f[0] == FindingClass::Syndrome)
            continue;
        if (out.size() >= kChips)
            break;
        out << Entry{f[1].isEmpty() ? QStringLiteral("0") : f[1], f[2]};
    }
    return out;
}

QString diagnosisLine(const QString &tcmDisease, const QString &syn)
{
    if (!tcmDisease.isEmpty() && !syn.isEmpty())
        return tcmDisease + QLatin1Char('(') + syn + QLatin1Char(')');
    return tcmDisease.isEmpty() ? syn : tcmDisease;
}

std::optional<QList<Visit>> readEpisode(TDMServer &dm, const QString &outpatNumP, int patId)
{
    const auto regs = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT outpatNum, clinicTimes, wrdate FROM his_reg WHERE outpatNumP = ? ORDER BY wrdate, id"),
        {outpatNumP});
    if (!regs)
        return std::nullopt;
    const DbColumns reg(*regs);
    QList<Visit> out;
    for (int i = 0; i < regs->rowCount() && out.size() < kCards; ++i) {
        const QString num = reg.text(i, "outpatNum");
        const auto med = dm.GetDBSqlLite_Self1(
            QStringLiteral("SELECT tcmDisease, prename1, prename2, syn, symIds FROM pat_med "
                           "WHERE patId = ? AND outpatNum = ? ORDER BY id LIMIT 1"),
            {patId, num});
        if (!med || med->isEmpty())
            continue;
        const DbColumns m(*med);
        Visit v;
        v.outpatNum = num;
        v.clinicTimes = reg.text(i, "clinicTimes");
        v.date = reg.text(i, "wrdate");
        v.tcm = diagnosisLine(m.text(0, "tcmDisease"), m.text(0, "syn"));
        v.prename1 = m.text(0, "prename1");
        v.prename2 = m.text(0, "prename2");
        v.entries = entriesOf(m.text(0, "symIds"));
        if (const auto items = VisitSave::ReadItems(dm, num, false)) {
            for (const StoredItem &it : *items) {
                if (it.itemName.contains(QStringLiteral("代煎")))
                    continue;
                QList<Herb> *to = it.grpNo == QLatin1String("1") ? &v.herbs1
                                  : it.grpNo == QLatin1String("2") ? &v.herbs2
                                                                   : nullptr;
                if (to && to->size() < kHerbs)
                    *to << Herb{it.itemId, it.itemName, it.itemDosage, it.itemUnit};
            }
        }
        out << v;
    }
    return out;
}

namespace {

template <class T>
int firstMatch(const QList<T> &in, const T &wanted)
{
    const bool free = Chips::noEntry(wanted.id);
    for (int i = 0; i < in.size(); ++i) {
        if (free ? in[i].name == wanted.name : in[i].id == wanted.id)
            return i;
    }
    return -1;
}

} // namespace

Marks compare(const QList<Visit> &visits)
{
    Marks m;
    for (const Visit &v : visits) {
        m.entries << QList<bool>(v.entries.size(), false);
        m.herbs << QList<bool>(v.herbs1.size(), false);
    }
    if (visits.size() < 2)
        return m;
    const Visit &first = visits.first();
    for (int k = 1; k < visits.size(); ++k) {
        for (int c = 0; c < first.entries.size(); ++c) {
            const int at = firstMatch(visits[k].entries, first.entries[c]);
            if (at >= 0) {
                m.entries[k][at] = true;
                m.entries[0][c] = true;
            }
        }
        for (int h = 0; h < first.herbs1.size(); ++h) {
            const int at = firstMatch(visits[k].herbs1, first.herbs1[h]);
            if (at >= 0) {
                m.herbs[k][at] = true;
                m.herbs[0][h] = true;
            }
        }
    }
    return m;
}

}
