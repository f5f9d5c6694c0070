#pragma once
// Hands this folder's pages and dialogs to the main window; called once at program start. The front
// desk's customer cards open the top-up and the package dialogs through the functions below.
#include <QString>
#include <functional>

class QLabel;
class QWidget;
class TBackFeeFrm;
class TBuyVipFrm;
class TPayFrm;

void registerBillingPages();

namespace Billing {
// "[充值]" of a customer card: the top-up dialog for that customer, shown modally. After a top-up the
// card's label lblPay shows the stored principal followed by "[充值]".
TPayFrm *openTopUp(int patId, const QString &name, const QString &tel, QLabel *lblPay);
// The fee page's hidden "会员充值": the same dialog for the selected visit's patient, not modal;
// the page reloads the balance after a top-up.
TPayFrm *openTopUpFromFee(int patId, const QString &name, const QString &tel, QWidget *feePage);
// The refund dialog: a member refund (grpName and itemName "会员退费") or a package refund ("套餐",
// "套餐退费"); the amount is read from the clinic file. onRefunded runs after a successful refund.
TBackFeeFrm *openBackFee(int patId, const QString &grpName, const QString &itemName,
                         std::function<void()> onRefunded = {});
// "[购买]"/"查看" of a customer card: the package dialog for that customer, not modal; its purchases
// open the fee page on the visit they went into. lblVIP: the card's package label.
TBuyVipFrm *openPackages(int patId, const QString &name, QLabel *lblVIP);
// A customer's balance or package mark was changed here: the customer list shows the stored figures.
void customerMoneyChanged(int patId);
// The dialogs when they were created in this run.
TPayFrm *payForm();
TBackFeeFrm *backFeeForm();
TBuyVipFrm *buyVipForm();
}
