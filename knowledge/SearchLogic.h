#pragma once
// The search of the lookup popup of the editor grids (TSearchFrm) over the in-memory names dictionary:
// entries of the grid's type whose name or pinyin begins with the text, then those holding it later,
// and in herb grids the formulas holding it.
#include "core/ClassUnit.h"

#include <QList>
#include <QString>

class TDictionary;

namespace SearchLogic {

// One line of the result list; formulas carry class "6".
struct Line {
    TAliease entry;
    bool formula() const { return entry.classId == QLatin1String("6"); }
};

// What the grid a lookup writes into holds: it decides the entries listed and how a pick is written.
enum class Grid {
    Rule,        // the rule grid: symptoms, a pick into a row without a count gives it the count 1
    Taboo,       // symptoms
    Acupoints,   // acupoints
    Herbs,       // herbs, and formulas whose herbs a pick writes
    HerbsTakeOut // the adjustment's herbs to take out: herbs and formulas, id and name only
};
// The dictionary type a grid lists.
EntryType entryType(Grid g);
// Herb grids list formulas too.
bool listsFormulas(Grid g);

// text as typed.
QList<Line> Search(const TDictionary &dict, const QString &text, Grid grid);

}
