#pragma once
// Member top-up TPayFrm ("会员充值"): opened from a customer card (modal) and from the fee page's hidden
// "会员充值"; one transaction raises the balance and writes the payment records (PayLogic). A second save
// of one opening credits nothing (guarded). Its "退费" opens the balance refund TBackFeeFrm.
#include "core/base.h"

#include <QPointer>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

class TPayFrm : public TBaseFrm {
    Q_OBJECT
public:
    explicit TPayFrm(QWidget *parent = nullptr);

    int patId = 0;
    // Who opened the window: the customer card (its balance label follows), the fee page (it reloads
    // the balance), or nobody since the window was closed.
    enum class Opener { Closed, CustomerCard, FeePage };
    Opener FromType = Opener::Closed;
    bool SaveFlag = false; // a top-up was saved in this opening
    QPointer<QLabel> lblPay; // the customer card's balance label
    QString prNo3;
    QString outpatNum;
    QString ShopId;
    QString UserId;
    QString Power; // the signed-in rights: a top-up needs "收费"
    // Runs after a successful top-up started from the fee page (it reloads the balance).
    std::function<void(int patId)> onSaved;

    void pnlSaveClick();
    void pnlBackFeeClick();
    void imgCloseClick();
    // Amount, gift and payment type as a new opening shows them.
    void resetChoices();

    QLineEdit *edtTel = nullptr;
    QLineEdit *edtPatName = nullptr;
    QComboBox *cbbPay = nullptr;
    QComboBox *cbbPayAdd = nullptr;
    QComboBox *cbbPayType = nullptr;
    TPanel *pnlBackFee = nullptr;
    TPanel *pnlSave = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};
