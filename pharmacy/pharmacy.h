#pragma once
// The pharmacy page TpharmacyFrm ("药房管理"), docked into the main window's sheet tsPharmacy (tile and
// menu "药房管理", after the rights test): five pages — the day's prescriptions with dispensing and the
// decoction orders, purchase plans, stock-in documents with their statistics, wastage, the stock list.
// Dispensing and every stock movement run guarded in one transaction, so a second desk changes nothing;
// telephones of the decoction orders are deciphered for display; exports write .xlsx.
#include "pharmacy/pharmacyLogic.h"

#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QTabWidget;
class QTableWidget;
class TAddGoodsFrm;
class TCPFrm;
class TPanel;
class TStockInOdFrm;
class TWastageFrm;

class TpharmacyFrm : public QWidget {
    Q_OBJECT
public:
    explicit TpharmacyFrm(QWidget *parent = nullptr);

    // The signed-in clinic and user (set by the main window's opener; tests set them).
    QString ShopId;
    QString UserName;

    void FormShow();
    void pgChange(int index);

    // 处方发药
    void pnlSearchNoClick();
    void GetItemLst(QTableWidget *sg, const QString &outState, const QDate &dt);
    void pnlDJClick();
    void sgFeeNoClick();
    void sgDecoctionRoomClick();
    void getItem(const QString &prno, const QString &outpatNum);
    void pnlSaveClick();
    // What the foot button does: dispense the selected prescription or finish the selected decoction order.
    enum class SaveAction { Dispense, FinishDecoction };
    SaveAction saveAction() const { return m_saveAction; }
    // 库存
    void pnlkCClick();
    // 采购计划单
    void pnlSearchPurchaseClick();
    void sgPurchaseLstClick();
    void pnlBtnDC1Click();
    void pnlBtnXDDClick();
    void pnlClosepnlPurchaseClick();
    void pnl19Click();
    void sgHerbDblClick();
    void pnl21Click();
    void N1Click(); // "删除" of the plan list
    // 物品入库
    void pnlRKClick();
    void sgStockInLstClick();
    void pnl109Click();
    void pnl112Click();
    void pnl118Click();
    void pnl25Click();
    // 损耗
    void pnlHSClick();
    void pnl123Click();
    void pnl32Click();
    // "添加新物品" and "供应商管理" of the plan and stock-in pages.
    void pnlAddGoodsClick();
    void pnlPCClick();

    // The dialogs, created on first use and kept.
    TAddGoodsFrm *addGoods();
    TCPFrm *suppliers();
    TStockInOdFrm *stockIn();
    TWastageFrm *wastage();

    QTabWidget *pg = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *tsCGJ = nullptr;
    QWidget *tsRKD = nullptr;
    QWidget *tsHS = nullptr;
    QWidget *tsKC = nullptr;
    QWidget *tsPD = nullptr; // "盘点": carried, never shown

    QDateEdit *dtp1 = nullptr;
    TPanel *pnlSearchNo = nullptr;
    QTableWidget *sgFeeNo = nullptr;
    QLabel *lblDecoction = nullptr;
    TPanel *pnlDJ = nullptr;
    QTableWidget *sgDecoctionRoom = nullptr;
    QTableWidget *sgItem = nullptr;
    TPanel *pnlSave = nullptr;

    QComboBox *cbbType = nullptr;
    TPanel *pnlkC = nullptr;
    QTableWidget *sgHerbLst = nullptr;

    QDateEdit *dt1 = nullptr;
    QDateEdit *dt2 = nullptr;
    TPanel *pnlSearchPurchase = nullptr;
    QTableWidget *sgPurchaseLst = nullptr;
    QTableWidget *sgPurchase = nullptr;
    TPanel *pnlBtnDC1 = nullptr;
    TPanel *pnlBtnXDD = nullptr;
    TPanel *pnlAddGoods = nullptr;
    TPanel *pnlPC = nullptr;
    QMenu *pmPurchase = nullptr;
    QAction *N1 = nullptr;
    QWidget *pnlPurchase = nullptr;
    TPanel *pnl18 = nullptr;
    TPanel *pnlClosepnlPurchase = nullptr;
    QComboBox *cbbStock = nullptr;
    QComboBox *cbbClass = nullptr;
    TPanel *pnl19 = nullptr;
    QTableWidget *sgHerb = nullptr;
    QComboBox *cbbPurchaseEmployee = nullptr;
    TPanel *pnl21 = nullptr;

    QDateEdit *dt3 = nullptr;
    QDateEdit *dt4 = nullptr;
    TPanel *pnlRK = nullptr;
    QTableWidget *sgStockInLst = nullptr;
    QTableWidget *sgStockIn = nullptr;
    TPanel *pnl109 = nullptr;
    TPanel *pnl25 = nullptr;
    TPanel *pnlAddGoods2 = nullptr;
    TPanel *pnlPC2 = nullptr;
    QWidget *pnlCountStockIn = nullptr;
    TPanel *pnl112 = nullptr;
    QDateEdit *dt11 = nullptr;
    QDateEdit *dt12 = nullptr;
    TPanel *pnl118 = nullptr;
    QTableWidget *sgCountStockIn = nullptr;

    QDateEdit *dt5 = nullptr;
    QDateEdit *dt6 = nullptr;
    TPanel *pnlHS = nullptr;
    TPanel *pnl32 = nullptr;
    TPanel *pnl123 = nullptr;
    QTableWidget *sgWastageLst = nullptr;

    QTableWidget *sgStocCountLst = nullptr;
    QTableWidget *sgStocCount = nullptr;

    // The rows of the prescription list and the decoction orders as read and changed since, by grid
    // row (nullptr for none); the grids only show them.
    const PharmacyLogic::Prescription *prescriptionAt(int row) const;
    const PharmacyLogic::DecoctionOrder *decoctionAt(int row) const;

    // Hidden columns.
    enum { ItemId = 7, ItemCols = 8 };

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void build();
    QWidget *buildDispensing();
    QWidget *buildPlans();
    QWidget *buildStockIn();
    QWidget *buildWastage();
    QWidget *buildStock();
    void buildPurchasePanel(QWidget *ts);
    void buildCountPanel(QWidget *ts);
    void centrePanels();
    void setAction(SaveAction action, bool visible);

    bool m_shown = false;
    SaveAction m_saveAction = SaveAction::Dispense;
    QList<PharmacyLogic::Prescription> m_prescriptions;
    QList<PharmacyLogic::DecoctionOrder> m_decoctions;
    TAddGoodsFrm *m_addGoods = nullptr;
    TCPFrm *m_cp = nullptr;
    TStockInOdFrm *m_stockIn = nullptr;
    TWastageFrm *m_wastage = nullptr;
};
