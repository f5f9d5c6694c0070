#include "consultation/SymSearch.h"

#include "core/DictText.h"
#include "core/Dictionary.h"

#include <algorithm>
#include <vector>

namespace SymSearch {

namespace {

constexpr int kFindingsCap = 50; // a pass stops once more rows are listed
constexpr int kDiagnosisCap = 10;

} // namespace

Searcher::Searcher(const TDictionary &dict) : m_list(dict.LstAliases), m_dict(&dict) {}

// Positions, ascending, of every entry that may hold the key in its pinyin or name; null: none can.
const QVector<int> *Searcher::candidates(const QString &key)
{
    if (!m_indexed) {
        m_walk.clear();
        for (int i = 0; i < m_list.count(); ++i)
            m_walk << i;
        return &m_walk;
    }
    if (m_dict)
        return m_dict->symSearchIndex().candidates(key);
    m_own.update(m_list);
    return m_own.candidates(key);
}

QList<Row> Searcher::findings(const QString &text, Chips::Group box, const QString &gender)
{
    QList<Row> rows;
    const QString key = text.trimmed().toUpper();
    if (key.isEmpty())
        return rows;
    const bool anyClass = box == Chips::Group::ZhuSu || box == Chips::Group::SelSym;
    const QString filter = Chips::groupClass(box);
    const QString sex = gender == QStringLiteral("女") ? QStringLiteral("2") : QStringLiteral("1");
    const QLatin1String both("3");

    auto listed = [&rows](const QString &id) {
        for (const Row &r : rows)
            if (r.entry && r.entry->id == id)
                return true;
        return false;
    };
    auto examine = [&](int pos, bool prefixPass) {
        const TAliease *a = m_list.object(pos);
        if (!a || a->types != EntryType::Symptom)
            return;
        if (!anyClass && a->classId != filter)
            return;
        const bool hit = prefixPass ? (a->pinyin.startsWith(key) || a->name.startsWith(key))
                                    : (a->pinyin.indexOf(key, 1) >= 0 || a->name.indexOf(key, 1) >= 0);
        // A pattern name is for the free-text extraction, not to be picked.
        if (!hit || (a->gender != sex && a->gender != both) || a->name.isEmpty() || DictText::isPattern(a->name)
            || listed(a->id))
            return;
        rows << Row{a->name, std::make_shared<const TAliease>(*a)};
    };

    const QVector<int> *cand = candidates(key);
    if (cand) {
        for (int pos : *cand) {
            examine(pos, true);
            if (rows.size() > kFindingsCap)
                break;
        }
        if (rows.size() > kFindingsCap) {
            // The plain walk examines the list's first entry before its count test stops it.
            if (m_list.count() > 0)
                examine(0, false);
        } else {
            for (int pos : *cand) {
                examine(pos, false);
                if (rows.size() > kFindingsCap)
                    break;
            }
        }
    }
    if (rows.isEmpty())
        rows << Row{key, nullptr};
    return rows;
}

QList<Row> Searcher::diagnoses(const QString &text, Chips::Group box)
{
    QList<Row> rows;
    const QString key = text.trimmed().toUpper();
    if (key.isEmpty())
        return rows;
    const EntryType type = box == Chips::Group::Diagnosis ? EntryType::Syndrome
                           : box == Chips::Group::TCM     ? EntryType::Term
                                                          : EntryType::Symptom;
    const bool diseasesOnly = type == EntryType::Symptom;

    if (const QVector<int> *cand = candidates(key)) {
        for (int pos : *cand) {
            const TAliease *a = m_list.object(pos);
            if (a && a->types == type && (!diseasesOnly || a->classId == FindingClass::Disease)
                && (a->pinyin.contains(key) || a->name.contains(key))) {
                const bool dup = std::any_of(rows.cbegin(), rows.cend(), [a](const Row &r) { return r.name == a->name; });
                if (!dup) {
                    auto e = std::make_shared<TAliease>();
                    e->id = a->id;
                    e->name = a->name;
                    rows << Row{a->name, std::move(e)};
                }
            }
            if (rows.size() > kDiagnosisCap)
                break;
        }
    }
    if (rows.isEmpty())
        rows << Row{key, nullptr};
    return rows;
}

} // namespace SymSearch
