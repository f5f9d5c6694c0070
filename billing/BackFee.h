#pragma once
// Refund of a member balance ("会员退费") or of the unused uses of paid service packages ("套餐") outside
// any visit: TBackFeeFrm ("退费"), opened by the top-up dialog and by the package dialog. The amount is
// checked against the stored balance, or taken from the stored packages, inside the transaction
// (BackFeeLogic), so a second desk refunds nothing twice.
#include "billing/BackFeeLogic.h"
#include "core/base.h"

#include <QTimer>
#include <functional>

class QLineEdit;

class TBackFeeFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TBackFeeFrm(QWidget *parent = nullptr);

    int patId = 0;
    QString grpName;
    QString itemName;
    bool PayBackTag = false; // from a refund until the close icon
    QString ShopId;
    QString UserId;
    // Runs after a successful refund (the package dialog marks its rows refunded).
    std::function<void()> onRefunded;

    void Timer1Timer();
    void pnlSaveClick();
    void imgCloseClick();

    QLineEdit *edtFee = nullptr;
    TPanel *pnlSave = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    // A member refund: the balances read with the amount the cashier was shown.
    std::optional<BackFeeLogic::Member> m_shown;
    std::optional<QList<BackFeeLogic::Package>> m_shownPackages;
};
