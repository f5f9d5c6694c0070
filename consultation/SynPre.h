#pragma once
// The related-formulas window TSynPreFrm ("【…】相关辩证/方剂"): the syndromes and formulas related to a
// finding in a tree (knowledge relations, or the clinic's own formulas), the selected formula's text,
// and "生成处方", which opens the formula in the formula window.
#include "consultation/SynPreLogic.h"
#include "core/base.h"

class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TPanel;

class TSynPreFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TSynPreFrm(QWidget *parent = nullptr);

    // Fills the tree from rows of one source (0 knowledge, 1 the clinic's own) and selects the first
    // formula.
    void SetSyn(const QList<SynPreLogic::Relation> &rows, int PrSelf);
    void tvClick();
    void pnlSaveClick();
    void imgCloseClick();

    static constexpr int kStateIndex = Qt::UserRole + 1;    // the row's id
    static constexpr int kSelectedIndex = Qt::UserRole + 2; // the source

    QTreeWidget *tv = nullptr;
    QTextEdit *edtPr = nullptr;
    TPanel *pnlSave = nullptr;

    // Set by the consultation: the formula window's "合方" test and the patient.
    std::function<bool()> showHF;
    std::function<int()> patId;
    std::function<QString()> primaryId;
};
