#pragma once
// The acupuncture plan editor TOpeUptFrm ("处置方案"): the tree of plan names (tbltree "ope"), and for
// the plan of a node its name, explanation, groups of acupoints with their operation text, its
// adjustment lines and its indications. Opened from the function menu "知识库维护" > "针灸方案维护"
// (manager only). A key in an acupoint cell opens the lookup popup (acupoints); a name typed into a cell
// is taken from the therapy price list (class "针灸"). Each acupoint cell carries its id.
#include "core/base.h"
#include "knowledge/OpeUptLogic.h"

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;
class QTabWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TDictionary;
class TPanel;
class TSearchFrm;

class TOpeUptFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TOpeUptFrm(TDictionary &dict, QWidget *parent = nullptr);

    void FormShow();
    void tvOperatorClick(QTreeWidgetItem *node);
    void btn1Click(); // 保存
    void btn6Click(); // 新建
    void MenuItem2Click(); // 添加
    void Button1Click();   // add panel 保存
    void MenuItem3Click(); // 保存 (tree)
    void N4Click();        // 删除
    void edtSymSrcChange();
    void btnSearchClick();
    // An acupoint cell (columns 2 to 13) takes the acupoint of that name; false when none is known.
    bool setAcupoint(int row, int col, const QString &name);

    OpeUpt::Held held;
    QLineEdit *edtSymSrc = nullptr;
    TPanel *btnSearch = nullptr;
    QTreeWidget *tvOperator = nullptr;
    QMenu *pmTree = nullptr;
    QLineEdit *edtId = nullptr;
    QLineEdit *edtName = nullptr;
    TPanel *btn1 = nullptr;
    TPanel *btn6 = nullptr;
    QTabWidget *pg = nullptr;
    QTextEdit *redtExplain = nullptr;
    QTableWidget *sgAcu = nullptr;
    QPlainTextEdit *memAdjust = nullptr;
    QTableWidget *ope_sgSym = nullptr;
    QWidget *pnlAdd = nullptr;
    QRadioButton *rbChild = nullptr;
    QRadioButton *rbSibling = nullptr;
    QLineEdit *edtNode = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void clearGrid();
    void cellChanged(int row, int col);
    QList<AcuPlan::Row> gridRows() const;
    QList<OpeUpt::Indication> indications() const;
    void showIndications(const QList<OpeUpt::Indication> &list);

    TDictionary &m_dict;
    TSearchFrm *m_search = nullptr;
    int m_searchPos = 0;
    bool m_filling = false;
};
