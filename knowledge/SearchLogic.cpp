#include "knowledge/SearchLogic.h"

#include "core/Dictionary.h"
#include "core/Gbk.h"

#include <QSet>

namespace SearchLogic {

namespace {
// The search field's text as the popup compares it: trimmed, upper-cased, at most 255 GBK bytes.
QString searchText(const QString &typed)
{
    QString t = typed.trimmed().toUpper();
    while (!t.isEmpty()) {
        const auto bytes = Gbk::encode(t);
        if (!bytes || bytes->size() <= 255)
            break;
        t.chop(1);
    }
    return t;
}
} // namespace

EntryType entryType(Grid g)
{
    switch (g) {
    case Grid::Rule:
    case Grid::Taboo:
        return EntryType::Symptom;
    case Grid::Acupoints:
        return EntryType::Acupoint;
    case Grid::Herbs:
    case Grid::HerbsTakeOut:
        break;
    }
    return EntryType::Herb;
}

bool listsFormulas(Grid g)
{
    return g == Grid::Herbs || g == Grid::HerbsTakeOut;
}

QList<Line> Search(const TDictionary &dict, const QString &typed, Grid grid)
{
    const EntryType type = entryType(grid);
    QList<Line> out;
    const QString t = searchText(typed);
    if (t.isEmpty())
        return out;
    QSet<const TAliease *> taken;
    const auto &lst = dict.LstAliases;
    auto wanted = [&](const TAliease *a) { return a && a->ids.isEmpty() && a->types == type && !taken.contains(a); };
    auto add = [&](const TAliease *a, bool formula) {
        Line l;
        l.entry.id = a->id;
        l.entry.name = a->name;
        if (formula) {
            l.entry.classId = QStringLiteral("6");
        } else {
            l.entry.units = a->units;
            l.entry.dosage = a->dosage;
            l.entry.types = a->types;
        }
        taken.insert(a);
        out << l;
    };
    for (int i = 0; i < lst.count() && out.size() <= 15; ++i) {
        const TAliease *a = lst.object(i);
        if (wanted(a) && (a->pinyin.startsWith(t) || a->name.startsWith(t)))
            add(a, false);
    }
    if (out.size() < 15)
        for (int i = 0; i < lst.count() && out.size() <= 15; ++i) {
            const TAliease *a = lst.object(i);
            if (wanted(a) && (a->pinyin.indexOf(t) > 0 || a->name.indexOf(t) > 0))
                add(a, false);
        }
    if (listsFormulas(grid))
        for (int i = 0; i < lst.count() && out.size() <= 20; ++i) {
            const TAliease *a = lst.object(i);
            if (a && a->types == EntryType::Formula && !taken.contains(a)
                && (a->pinyin.contains(t) || a->name.contains(t)))
                add(a, true);
        }
    return out;
}

}
