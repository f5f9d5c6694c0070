#pragma once
// "添加新物品": a new stock item of the clinic (herb, patent medicine or consumable), opened from the
// pharmacy's plan and stock-in pages and from the price settings; created once, shown without waiting.
// A saved item is put into the main window's price list at once (it is reloaded).
#include "core/base.h"

class QComboBox;
class QLineEdit;
class TPanel;

class TAddGoodsFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TAddGoodsFrm(QWidget *parent = nullptr);

    QString ShopId;

    void pnl14Click();
    void pnl15Click();

    QComboBox *cbbClass = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtPrice = nullptr;
    QLineEdit *edtSpec = nullptr;
    QComboBox *cbbUseUnit = nullptr;
    QComboBox *cbbSaleUint = nullptr;
    QLineEdit *edtStock = nullptr;
    TPanel *pnl15 = nullptr;
    TPanel *pnl14 = nullptr;

signals:
    // A new item was stored (the price list is already reloaded).
    void saved(qlonglong id);

protected:
    void showEvent(QShowEvent *e) override;
};
