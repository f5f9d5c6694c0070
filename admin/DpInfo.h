#pragma once
// The clinic's information ("医疗机构"), opened from the function menu at the main window's right edge:
// its master data from the remote catalog, read each time it opens (tmr1), and on request the picture of
// its business licence. It saves nothing.
#include "core/base.h"

class QLabel;
class QLineEdit;
class QTimer;

class TDpInfoFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TDpInfoFrm(QWidget *parent = nullptr);

    // The signed-in user's clinic (set by the opener).
    QString ShopId;

    void tmr1Timer();
    void pnl19Click();

    QLineEdit *edtName = nullptr;
    QLineEdit *edtTel = nullptr;
    QLineEdit *edtContactName = nullptr;
    QLineEdit *edtAddress = nullptr;
    QLabel *imgBusinessLicense = nullptr;
    TPanel *pnl19 = nullptr;
    TPanel *pnl6 = nullptr;
    QTimer *tmr1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
