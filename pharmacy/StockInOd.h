#pragma once
// "物品入库": goods that arrived are booked in, from an open purchase plan or from items found by name,
// with quantity, purchase price and batch data per line; one transaction raises the stocks, records
// the document and receives the plan (StockInOdLogic). Opened by the pharmacy page's button
// "物品入库": created once, shown without waiting, its timer loads the open plans.
#include "core/base.h"

class QComboBox;
class QLabel;
class QMenu;
class QTableWidget;
class QTimer;
class TDrugSearch;
class TDrugSrcModFra;
class TPanel;

class TStockInOdFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TStockInOdFrm(QWidget *parent = nullptr);

    QString ShopId;
    QString UserName;

    void Timer1Timer();
    void pnlRKDClick();
    void sgStockInLst_1Click();
    void edtDrugChange();
    void DrugSrcModFra1lblAddClick(TDrugSrcModFra *row);
    void imgDelClick();
    void sgStockIn_1DblClick();
    void pnl27Click();
    void imgCloseClick();
    // Takes the entry row of the current cell out of the grid (a line that did not arrive).
    void N1Click();

    QTableWidget *sgStockIn_1 = nullptr;
    TDrugSearch *search = nullptr;
    QComboBox *cbbstockInEmployee = nullptr;
    TPanel *pnl27 = nullptr;
    QTableWidget *sgStockInLst_1 = nullptr;
    TPanel *pnlRKD = nullptr;
    QMenu *pm = nullptr;
    QTimer *Timer1 = nullptr;

    // Hidden columns of the entry grid.
    enum { ColClass = 13, ColItemId = 14, ColPlanAid = 15, ColPlanNo = 16, ColPlanned = 17, EntryCols = 18 };

signals:
    // Goods were booked in (the pharmacy page reloads its documents).
    void booked();
    // A double click in "供货商": the supplier window picks into the entry grid.
    void supplierPick(QTableWidget *target);

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void build();
    void layoutContent();
    QWidget *m_left = nullptr;
    QLabel *m_planTitle = nullptr;
    QLabel *m_staffCaption = nullptr;
};
