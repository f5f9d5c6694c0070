#pragma once
// The formula tree TDiseaseTreeFrm ("经验方"): the master formulas of the knowledge base by disease
// department, famous-doctor class and main symptom, and the clinic's own formulas, in folders; the
// formula on show with its explanation and herbs. Two modes, each with its caption of pnlSave: "生成处方"
// (from the consultation's "名医验方") opens the formula composition window with the chosen formula;
// "保存" (menu "知识库维护" > "名医验方维护", the manager's maintenance) stores the edited herbs and text.
// Created once; the openers set the mode and call GetDiseaseTree.
//
// The paste and the save refuse herbs the dictionary does not know; a save is one transaction.
#include "core/base.h"
#include "prescriptions/PreLogic.h"

#include <QPointer>
#include <functional>

class QMenu;
class QTableWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TDictionary;
class TPanel;
class TSearchFrm;

class TDiseaseTreeFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TDiseaseTreeFrm(TDictionary *dict, QWidget *parent = nullptr);

    // "生成处方": how the chosen formula reaches the formula window (set by Pages.cpp).
    std::function<void(const PreLogic::OpenRequest &)> prescribe;
    // Whether the consultation's current herbal page holds herbs ("合方" offered).
    std::function<bool()> pageHasHerbs;

    void GetDiseaseTree();
    void tvDiseaseClick();
    void GetPR(QTreeWidgetItem *node);
    void pnlSaveClick();
    void N1Click(); // "添加一行"
    void N3Click(); // "粘贴处方"
    void N5Click(); // "删除"
    // The mode sets pnlSave's caption; the caption decides nothing.
    void setMaintenance(bool on);
    bool maintenance() const { return m_maintenance; }

    bool SelfType = false; // the node is the clinic's own formula
    int gridKey() const { return m_gridKey; }

    QTreeWidget *tvDisease = nullptr;
    QTextEdit *edtPr = nullptr;
    QTableWidget *sgHerb = nullptr;
    TPanel *pnlSave = nullptr;
    QMenu *pm = nullptr;

    // Node data: the key and the kind (DiseaseTreeLogic).
    static int keyOf(const QTreeWidgetItem *node);
    static int kindOf(const QTreeWidgetItem *node);
    static int depthOf(const QTreeWidgetItem *node);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void build();
    void clearGrid();
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &caption, int key, int kind);

    TDictionary *m_dict;
    QPointer<TSearchFrm> m_search;
    int m_gridKey = 0;
    bool m_maintenance = false;
};

// The program's one formula tree; null before its first opening.
extern TDiseaseTreeFrm *DiseaseTreeFrm;
