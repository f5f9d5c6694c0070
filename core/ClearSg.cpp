#include "ClearSg.h"

#include <QTableWidget>

void ClearSg(QTableWidget *sg, int rc, int fixedRows)
{
    if (!sg)
        return;
    for (int r = fixedRows; r < sg->rowCount(); ++r)
        for (int c = 0; c < sg->columnCount(); ++c)
            delete sg->takeItem(r, c);
    sg->setRowCount(qMax(0, rc));
}
