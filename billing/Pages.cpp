#include "billing/Pages.h"

#include "billing/BackFee.h"
#include "billing/BuyVip.h"
#include "billing/Fee.h"
#include "billing/Pay.h"
#include "core/MainWin.h"
#include "core/Interaction.h"
#include "core/MainWinPages.h"
#include "core/PowerList.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {
QPointer<TPayFrm> g_pay;
QPointer<TBackFeeFrm> g_backFee;
QPointer<TBuyVipFrm> g_buyVip;

// The signed-in user's clinic and id, when a main window is there.
void signedIn(QString &shopId, QString &userId)
{
    if (MainWinFrm) {
        shopId = MainWinFrm->ShopId;
        userId = MainWinFrm->UserId;
    }
}

// The customer card opens the money dialogs only for a user with the "收费" right.
bool mayCharge(const TMainWinFrm &w)
{
    if (PowerList::allows(w.Power, PowerList::kFee))
        return true;
    Interaction::current().standardMessage(PowerList::kMsgDenied);
    return false;
}

// Created once and kept, as a window of its own above the main window.
template <class T>
T *dialog(QPointer<T> &holder)
{
    if (!holder) {
        holder = new T(MainWinFrm);
        if (MainWinFrm)
            holder->setWindowFlags(holder->windowFlags() | Qt::Window);
    }
    signedIn(holder->ShopId, holder->UserId);
    return holder;
}

TPayFrm *showPay(int patId, const QString &name, const QString &tel)
{
    TPayFrm *f = dialog(g_pay);
    // Each opening is one top-up: new numbers at its first save, and a double click saves once.
    f->patId = patId;
    f->Power = MainWinFrm ? MainWinFrm->Power : QString();
    f->SaveFlag = false;
    f->prNo3.clear();
    f->outpatNum.clear();
    f->edtPatName->setText(name);
    f->edtTel->setText(tel);
    f->resetChoices();
    return f;
}
} // namespace

void registerBillingPages()
{
    using namespace MainWinPages;
    setFactory(QStringLiteral("TFeeFrm"), [](TMainWinFrm &w) -> QWidget * {
        // The tile's click shows the first tab; the report tabs follow in later turns.
        auto *f = new TFeeFrm(TFeeFrm::Parts::InSteps);
        f->ShopId = w.ShopId;
        f->UserId = w.UserId;
        f->Power = w.Power;
        return f;
    });
    setOpenHook(Entry::Fee, [](TMainWinFrm &w, QWidget *form, bool) {
        if (auto *f = qobject_cast<TFeeFrm *>(form)) {
            f->ShopId = w.ShopId;
            f->UserId = w.UserId;
            f->Power = w.Power;
        }
    });
    // "[充值]" and "[购买]"/"查看" on a customer card.
    topUpHook.set([](TMainWinFrm &w, const CustomerCard &c) {
        if (mayCharge(w))
            Billing::openTopUp(c.patId, c.name, c.tel, c.lblPay);
    });
    packageHook.set([](TMainWinFrm &w, const CustomerCard &c) {
        if (mayCharge(w))
            Billing::openPackages(c.patId, c.name, c.lblVIP);
    });
}

namespace Billing {

TPayFrm *openTopUp(int patId, const QString &name, const QString &tel, QLabel *lblPay)
{
    TPayFrm *f = showPay(patId, name, tel);
    f->lblPay = lblPay;
    f->FromType = TPayFrm::Opener::CustomerCard;
    f->onSaved = nullptr;
    // Modal without a nested event loop of our own: the rest of the program waits until it is closed.
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
    f->raise();
    return f;
}

TPayFrm *openTopUpFromFee(int patId, const QString &name, const QString &tel, QWidget *feePage)
{
    TPayFrm *f = showPay(patId, name, tel);
    f->lblPay = nullptr;
    f->FromType = TPayFrm::Opener::FeePage;
    QPointer<QWidget> page = feePage;
    f->onSaved = [page](int id) {
        if (auto *fee = qobject_cast<TFeeFrm *>(page.data()))
            fee->GetPay(QString::number(id));
    };
    f->setWindowModality(Qt::NonModal);
    f->show();
    f->raise();
    return f;
}

TBackFeeFrm *openBackFee(int patId, const QString &grpName, const QString &itemName, std::function<void()> onRefunded)
{
    TBackFeeFrm *f = dialog(g_backFee);
    f->patId = patId;
    // Above the modal top-up dialog it is opened from, and usable there.
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
    f->raise();
    f->grpName = grpName;
    f->itemName = itemName;
    f->onRefunded = std::move(onRefunded);
    f->Timer1->start();
    return f;
}

TBuyVipFrm *openPackages(int patId, const QString &name, QLabel *lblVIP)
{
    TBuyVipFrm *f = dialog(g_buyVip);
    f->Power = MainWinFrm ? MainWinFrm->Power : QString();
    if (MainWinFrm) {
        f->role = MainWinFrm->role;
        MainWinFrm->noteForm(QStringLiteral("TBuyVipFrm"), f);
    }
    f->onBought = [](int pat, const QString &outpatNum) {
        if (!MainWinFrm)
            return;
        MainWinFrm->N9Click();
        if (auto *fee = qobject_cast<TFeeFrm *>(MainWinFrm->form(QStringLiteral("TFeeFrm"))))
            fee->showPurchase(QString::number(pat), outpatNum);
    };
    f->patId = patId;
    f->show();
    f->raise();
    f->lblPay = lblVIP;
    f->setTitle(name + QStringLiteral("_购买服务套餐"));
    f->tmr1->start();
    return f;
}

void customerMoneyChanged(int patId)
{
    if (const auto tell = MainWinPages::customerMoneyChanged.get())
        tell(patId);
}

TPayFrm *payForm()
{
    return g_pay;
}

TBackFeeFrm *backFeeForm()
{
    return g_backFee;
}

TBuyVipFrm *buyVipForm()
{
    return g_buyVip;
}

} // namespace Billing
