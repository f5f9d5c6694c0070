#pragma once
// "添加报损物品": goods spoiled, broken or expired are written off with quantity and batch; each line
// lowers its item's stock, all lines in one transaction (WastageLogic). Opened by the pharmacy page's
// button "添加物品损耗": created once, shown without waiting.
#include "core/base.h"

class QComboBox;
class QLabel;
class QMenu;
class QTableWidget;
class TDrugSearch;
class TDrugSrcModFra;
class TPanel;

class TWastageFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TWastageFrm(QWidget *parent = nullptr);

    QString ShopId;
    QString UserName;

    void edtDrugChange();
    void DrugSrcModFra1lblAddClick(TDrugSrcModFra *row);
    void imgDelClick();
    void pnl51Click();
    void imgCloseClick();
    // Takes the entry row of the current cell out of the grid.
    void N1Click();
    // Esc: closes as the close button does.
    void reject() override;

    QTableWidget *sgWastage1 = nullptr;
    TDrugSearch *search = nullptr;
    QComboBox *cbbWastageEmployee = nullptr;
    TPanel *pnl51 = nullptr;
    QMenu *pm = nullptr;

    enum { ColItemId = 14, EntryCols = 15 };

signals:
    // Goods were written off (the pharmacy page reloads its list).
    void saved();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void layoutContent();
    QLabel *m_staffCaption = nullptr;
};
