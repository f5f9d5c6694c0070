#pragma once
// The lookup popup of the editor grids ("查询窗口"): the knowledge editors and the formula tree open it
// with the character typed into a grid cell; it lists matching dictionary entries (and, in herb grids,
// formulas) and a pick writes the entry into the calling grid as the grid's kind says. It stays on top
// and stays open after a pick.
#include "knowledge/SearchLogic.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class TDictionary;

class TSearchFrm : public QWidget {
    Q_OBJECT
public:
    explicit TSearchFrm(TDictionary *dict, QWidget *parent = nullptr);

    // Aims the popup at a grid of the given kind: the typed text starts the search and the search field
    // takes the focus with the caret at its end.
    void openFor(QTableWidget *grid, SearchLogic::Grid kind, const QString &typed);

    void edtNameChange();
    void lstSymClick();
    void lstSymDblClick();
    void btnSetDosageClick();
    // Writes the selected line into the calling grid (double click, Enter, "确定").
    void pick();

    QPointer<QTableWidget> SGTmp;
    SearchLogic::Grid kind() const { return m_kind; }
    QLineEdit *edtName = nullptr;
    QListWidget *lstSym = nullptr;
    QWidget *pnlSetDosage = nullptr;
    QLineEdit *edtDosage = nullptr;
    QPushButton *btnSetDosage = nullptr;

    const QList<SearchLogic::Line> &lines() const { return m_lines; }

signals:
    // After a pick wrote into the grid (row of the written cell).
    void picked(QTableWidget *grid, int row);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    // Esc closes the window.
    void keyPressEvent(QKeyEvent *e) override;

private:
    void clearList();
    void afterPick();
    bool writeFormula(const TAliease &entry);

    TDictionary *m_dict;
    SearchLogic::Grid m_kind = SearchLogic::Grid::Rule;
    QList<SearchLogic::Line> m_lines;
};
