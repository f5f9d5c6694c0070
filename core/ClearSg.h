#pragma once
// Empties a grid that keeps its title in its first rows, then sets its row count.
class QTableWidget;

// Empties every cell of the rows below the fixedRows title rows, then sets the row count to rc.
void ClearSg(QTableWidget *sg, int rc, int fixedRows = 1);
