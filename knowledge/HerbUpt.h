#pragma once
// The herb editor "药品" (menu "知识库维护" > "中药维护"): the clinic's herbs in a tree of headings, and
// for the selected herb its monograph, default dosage, price and aliases.
#include <QTreeWidget>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
struct OutlineNode;

// A tree whose drop makes the dragged node the last child of the node under the mouse.
class THerbTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit THerbTree(QWidget *parent = nullptr);

protected:
    void dropEvent(QDropEvent *e) override;
};

class THerbUptFrm : public QWidget {
    Q_OBJECT
public:
    explicit THerbUptFrm(QWidget *parent = nullptr);

    void FormShow();
    void tvDrugClick();
    void N1Click();        // 添加
    void btnAddSaveClick(); // the add panel's 保存
    void imgCloseClick();
    void N2Click();        // 保存 (the tree)
    void N3Click();        // 删除
    void Save1Click();     // Save (herb.txt)
    void btnSaveClick();   // 保存 beside the name
    void edtSrcChange();
    void btnNextClick();
    void AddRowClick(int count);
    void DelAliasClick();
    void btnSaveAliasClick();

    // The tree as stored nodes (pre-order) and back.
    QList<OutlineNode> nodes() const;
    void setNodes(const QList<OutlineNode> &nodes);

    QLineEdit *edtSrc = nullptr;
    QPushButton *btnNext = nullptr;
    THerbTree *tvDrug = nullptr;
    QMenu *pmTree = nullptr;
    QGroupBox *pnlAdd = nullptr;
    QRadioButton *rbSame = nullptr;
    QRadioButton *rbChild = nullptr;
    QLineEdit *edtNode = nullptr;
    QPushButton *btnAddSave = nullptr;
    QToolButton *imgClose = nullptr;
    QLineEdit *edtId = nullptr;
    QLineEdit *edtName = nullptr;
    QPushButton *btnSave = nullptr;
    QTabWidget *pgInfo = nullptr;
    QPlainTextEdit *edtExplain = nullptr;
    QCheckBox *chkWrap = nullptr;
    QLineEdit *edtDosage = nullptr;
    QLineEdit *edtprice = nullptr;
    QTableWidget *sgAliase = nullptr;
    QMenu *pmAlias = nullptr;
    QWidget *pnlStd = nullptr;
    QPushButton *btnSaveAlias = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void build();
    void clearFields();
    void loadAliases(const QString &herbId);
    void reloadLists();
    QList<QTreeWidgetItem *> flat() const;

    int m_searchPos = -1;
};
