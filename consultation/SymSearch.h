#pragma once
// The two searches of the consultation's entry boxes over the in-memory names dictionary, run on every
// keystroke: the findings box (chief complaint, history, tongue, pulse) lists entries whose pinyin or
// name starts with the key, then those that contain it from the second character on (at most 51 rows
// in all); the diagnosis box (Western diagnosis, TCM diagnosis, syndrome) lists up to 11 entries
// containing the key. No match offers the typed key as a free-text row.
//
// Both walk the dictionary in its order; an index of the entries by the characters and character pairs
// of their pinyin and name only skips entries that cannot match, so the rows are those of the plain walk.
#include "consultation/ChipLists.h"
#include "core/ClassUnit.h"
#include "core/DictList.h"
#include "core/DictText.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>
#include <memory>

class TDictionary;

namespace SymSearch {

struct Row {
    QString name;
    // The dictionary entry; null for the free-text row.
    std::shared_ptr<const TAliease> entry;
};

class Searcher {
public:
    // Over the dictionary's names, with the index the dictionary builds when it loads.
    explicit Searcher(const TDictionary &dict);
    // Over a list of its own, indexed on first use.
    explicit Searcher(const TObjList<TAliease> &aliases) : m_list(aliases) {}

    // Findings box: box is the list the search adds to; the chief complaint and the symptoms search
    // every class, tongue and pulse their own.
    // gender: the patient's sex text ("女" gives code "2", anything else "1"). Empty key: no rows.
    QList<Row> findings(const QString &text, Chips::Group box, const QString &gender);
    // Diagnosis box: tag 10 syndromes (type "2"), 9 TCM terms ("8"), 7 diseases (type "1", class "7").
    // Entries carry only id and name.
    QList<Row> diagnoses(const QString &text, Chips::Group box);

    // Test aid: false walks the whole list without the index.
    void setIndexed(bool on) { m_indexed = on; }

private:
    const QVector<int> *candidates(const QString &key);

    const TObjList<TAliease> &m_list;
    const TDictionary *m_dict = nullptr;
    bool m_indexed = true;
    QVector<int> m_walk;          // every position, for the plain walk
    DictText::CharIndex m_own;    // without a dictionary
};

} // namespace SymSearch
