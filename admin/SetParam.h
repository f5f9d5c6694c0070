#pragma once
// The manager's settings form: the goods' prices ("药品价格维护"), the therapy items' prices
// ("理疗项目价格维护") and the staff accounts ("员工管理"). The main window opens it for 员工管理 (staff
// tab only) and for 价格维护 (the two price tabs); the open hooks pick the tabs (showStaff, showPrices).
// Passwords are never shown: the password edit stays empty for a stored account and an empty one keeps
// the stored password. Deletes are asked first; a deleted good is withdrawn, not removed.
#include "core/ClassUnit.h"
#include "core/base.h"

#include <QHash>
#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QTabWidget;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TSetParamFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TSetParamFrm(QWidget *parent = nullptr);

    // The signed-in user (set by the opener).
    QString ShopId;
    QString ShopName;

    // The two ways the main window opens the form.
    void showStaff();
    void showPrices();

    // ---- staff ----
    void tmr1Timer();
    void GetUser(const QString &shopId);
    void sgUserClick();
    void pnl1Click();
    void pnl21Click();
    qlonglong editingUser() const { return m_userId; }

    // ---- goods ----
    void pnlGetHerbClick();
    void edtHerNameChange(const QString &text);
    void sgHerbLstSetEditText(int row, int col);
    void pnl10Click();
    void N3Click();
    void pnlAddClick();
    // The row's changed mark (a cell differs from its loaded text).
    bool herbRowChanged(int row) const;

    // ---- therapy items ----
    void tvOpeClick(QTreeWidgetItem *node);
    void cbbClassChange();
    void edtOpeDisPriceChange(const QString &text);
    void pnl14Click();
    void pnl15Click();
    void N1Click();
    qlonglong editingItem() const { return m_opeKey; }
    int OpeId = 0;
    // The record behind an item node; nullptr for a root.
    const TOpeAndHerb *record(QTreeWidgetItem *node) const;
    QTreeWidgetItem *root(const QString &cls) const;

    QTabWidget *pgParam = nullptr;
    QWidget *tsHerb = nullptr;
    QWidget *tsOpe = nullptr;
    QWidget *tsUser = nullptr;
    QTimer *tmr1 = nullptr;

    // staff tab
    QTableWidget *sgUser = nullptr;
    QGroupBox *grpLogin = nullptr;
    QLineEdit *edtTel1 = nullptr;
    QLineEdit *edtPwd1 = nullptr;
    QLineEdit *edtName1 = nullptr;
    QComboBox *cbbGender1 = nullptr;
    QList<QCheckBox *> chkPower; // in the order of the stored rights list
    QLineEdit *edtFee = nullptr;
    QComboBox *cbbRole = nullptr;
    QTableWidget *sgPer = nullptr;
    TPanel *pnl1 = nullptr;
    TPanel *pnl21 = nullptr;

    // goods tab
    QComboBox *cbbType = nullptr;
    QLineEdit *edtHerName = nullptr;
    TPanel *pnlAdd = nullptr;
    TPanel *pnl10 = nullptr;
    QTableWidget *sgHerbLst = nullptr;
    QMenu *pmHerb = nullptr;
    QAction *N3 = nullptr;

    // therapy tab
    QTreeWidget *tvOpe = nullptr;
    QComboBox *cbbClass = nullptr;
    QLineEdit *edtOpeName = nullptr;
    QLineEdit *edtOpePrice = nullptr;
    QLineEdit *edtOpeDisPrice = nullptr;
    QLabel *lblDt1 = nullptr;
    QDateEdit *dtp1 = nullptr;
    QLabel *lblDt2 = nullptr;
    QDateEdit *dtp2 = nullptr;
    QCheckBox *chkAcuFee = nullptr;
    TPanel *pnl14 = nullptr;
    TPanel *pnl15 = nullptr;
    QMenu *pmOpe = nullptr;
    QAction *N1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    QWidget *buildStaffTab();
    QWidget *buildHerbTab();
    QWidget *buildOpeTab();
    void clearTiers();
    void fillHerbGrid(const QString &namePart);
    void markHerbRow(int row);
    void loadRoot(QTreeWidgetItem *root);
    QTreeWidgetItem *addItemNode(QTreeWidgetItem *root, const TOpeAndHerb &rec);
    void reloadPriceList();

    qlonglong m_userId = 0;       // the account being edited, 0 for a new one
    qlonglong m_opeKey = 0;       // the therapy item being edited (its row), 0 for a new one
    QString m_compareName;        // the item's name as selected
    int m_opeTimes = 0;           // the item's service minutes, carried along
    bool m_loadingHerbs = false;
    bool m_settingDisPrice = false;
    QHash<QTreeWidgetItem *, TOpeAndHerb> m_records;
    QTreeWidgetItem *m_opeNode = nullptr; // the item node last selected
    QPointer<QWidget> m_addGoods;
};
