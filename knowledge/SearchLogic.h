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

// text as typed; hint the grid's dictionary type ("1", "2", "4", "5"); gridName decides the formula pass.
QList<Line> Search(const TDictionary &dict, const QString &text, const QString &hint, const QString &gridName);

}
