/*
 * Runs the top-up dialog: it builds the fields, hands the chosen texts to PayLogic for checking
 * and saving, and then refreshes whoever opened it. FromType decides that last step: a customer
 * card gets its label rewritten from the stored balance, the fee page gets its onSaved callback.
 * SaveFlag allows one successful save per opening and is cleared when the dialog is closed or
 * opened anew. The refund button passes the same refresh on to the refund dialog.
 */
#include "billing/Pay.h"

#include "billing/FeeLogic.h"
#include "billing/Pages.h"
#include "billing/PayLogic.h"
#include "core/Clock.h"
#include "core/DocNumbers.h"
#include "core/GuiParts.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/PowerList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using Gui::choice;

namespace {
// Used both when the boxes are built and by resetChoices, so a reopened dialog starts like a new
// one.
const QString kDefaultPay = QStringLiteral("1000");
const QString kDefaultGift = QStringLiteral("0");

// The customer card's balance label as the balance is stored now.
void showStoredBalance(QLabel *card, int patId)
{
    TDMServer *dm = TDMServer::current();
    // The label may be gone by the time a refund finishes; the callers hold it in a QPointer,
    // which then gives null here.
    if (!card || !dm)
        return;
    // When the balance can't be read, the label keeps its old text.
    if (const auto b = FeeLogic::readBalance(*dm, QString::number(patId)))
        card->setText(PayLogic::cardLabel(b->pay));
}
}

TPayFrm::TPayFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("会员充值"))
{
    setObjectName(QStringLiteral("TPayFrm"));
    setModal(false);
    resize(400, 360);

    auto row = [this](const QString &text, int top) {
        auto *l = new QLabel(text, pnlBaseCenter);
        l->setGeometry(20, top, 80, 30);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    row(QStringLiteral("电话"), 20);
    edtTel = new QLineEdit(pnlBaseCenter);
    edtTel->setObjectName(QStringLiteral("edtTel"));
    edtTel->setReadOnly(true);
    edtTel->setGeometry(110, 20, 230, 30);
    row(QStringLiteral("姓名"), 64);
    edtPatName = new QLineEdit(pnlBaseCenter);
    edtPatName->setObjectName(QStringLiteral("edtPatName"));
    edtPatName->setReadOnly(true);
    edtPatName->setGeometry(110, 64, 230, 30);

    QStringList pays;
    for (int v : {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1200, 1500, 2000, 2500, 3000})
        pays << QString::number(v);
    QStringList gifts;
    // The gifts offered run from 0 to 1000 whatever amount is chosen; the limit is applied at
    // saving, where a gift of 300 on an amount of 200 is refused.
    for (int v = 0; v <= 1000; v += 100)
        gifts << QString::number(v);
    row(QStringLiteral("充值金额"), 108);
    cbbPay = choice(pnlBaseCenter, "cbbPay", pays, kDefaultPay, true, QRect(110, 108, 230, 30));
    row(QStringLiteral("赠送金额"), 152);
    cbbPayAdd = choice(pnlBaseCenter, "cbbPayAdd", gifts, kDefaultGift, true, QRect(110, 152, 230, 30));
    row(QStringLiteral("支付方式"), 196);
    // WeChat has to stay the first entry: resetChoices goes back to it by index 0.
    cbbPayType = choice(pnlBaseCenter, "cbbPayType", {PayLogic::kWeChat, PayLogic::kAlipay}, PayLogic::kWeChat, false,
                        QRect(110, 196, 230, 30));

    pnlBackFee = new TPanel(QStringLiteral("pnlBackFee"), pnlBaseCenter, QStringLiteral("退费"));
    pnlBackFee->setGeometry(110, 248, 100, 32);
    pnlBackFee->setAlignment(Qt::AlignCenter);
    pnlBackFee->setColors(Gui::winColor(16053491), Qt::black);
    pnlBackFee->setCursor(Qt::PointingHandCursor);
    connect(pnlBackFee, &TPanel::mouseEntered, this, [this] { pnlBackFee->setColors(Gui::winColor(14605531)); });
    connect(pnlBackFee, &TPanel::mouseLeft, this, [this] { pnlBackFee->setColors(Gui::winColor(16053491)); });
    pnlSave = new TPanel(QStringLiteral("pnlSave"), pnlBaseCenter, QStringLiteral("保存"));
    pnlSave->setGeometry(240, 248, 100, 32);
    pnlSave->setAlignment(Qt::AlignCenter);
    Gui::makeBlueButton(pnlSave);

    connect(pnlSave, &TPanel::clicked, this, &TPayFrm::pnlSaveClick);
    Gui::enterPresses(this, pnlSave);
    connect(pnlBackFee, &TPanel::clicked, this, &TPayFrm::pnlBackFeeClick);
    // The close icon also ends the opening: patient, opener, numbers.
    connect(pnlBaseClose, &TPanel::clicked, this, &TPayFrm::imgCloseClick);
}

void TPayFrm::resetChoices()
{
    cbbPay->setCurrentText(kDefaultPay);
    cbbPayAdd->setCurrentText(kDefaultGift);
    cbbPayType->setCurrentIndex(0);
}

void TPayFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    TMainWinFrm::SetPnlRgn(pnlSave);
    TMainWinFrm::SetPnlRgn(pnlBackFee);
}

void TPayFrm::pnlSaveClick()
{
    // The balance moves only for a user with the "收费" right, however the dialog was reached.
    if (!PowerList::allows(Power, PowerList::kFee)) {
        Interaction::current().standardMessage(PowerList::kMsgDenied);
        return;
    }
    // Stays set after a success until the dialog is closed or opened again, so another click on
    // save stops here instead of crediting twice.
    if (SaveFlag) {
        Interaction::current().showMessage(PayLogic::kMsgAlready);
        return;
    }
    PayLogic::Input in;
    in.patId = patId;
    in.amount = cbbPay->currentText();
    in.gift = cbbPayAdd->currentText();
    in.payType = cbbPayType->currentText();
    // Decides what the pay_lst row records as pay: the stored principal for a card, the amount
    // paid in for the fee page.
    in.fromCard = FromType != Opener::FeePage;
    in.shopId = ShopId;
    in.userId = UserId;
    // PayLogic::save runs the same check but only returns false; asking here first gives the user
    // the exact reason.
    const QString bad = PayLogic::check(in);
    if (!bad.isEmpty()) {
        Interaction::current().showMessage(bad);
        return;
    }
    in.now = Clock::now();
    TDMServer *dm = TDMServer::current();
    // The input carries no document numbers at this point, so save claims new ones and writes
    // them, or the news that they are used up, back into it.
    if (!dm || !PayLogic::save(*dm, in)) {
        Interaction::current().showMessage(in.numbersUsedUp ? DocNumbers::kMsgNumbersUsedUp : PayLogic::kMsgFailed);
        return;
    }
    // Reached only after a successful save. A failure leaves SaveFlag false and the choices in
    // place, so the user can try again.
    prNo3 = in.prNo3;
    outpatNum = in.outpatNum;
    SaveFlag = true;
    if (FromType == Opener::CustomerCard)
        showStoredBalance(lblPay, patId);
    Billing::customerMoneyChanged(patId);
    Interaction::current().showMessage(PayLogic::kMsgSaved);
    if (FromType == Opener::FeePage && onSaved)
        onSaved(patId);
}

void TPayFrm::pnlBackFeeClick()
{
    // The card (or the fee page) that opened the top-up shows the balance as stored once it is refunded.
    const QPointer<QLabel> card = FromType == Opener::CustomerCard ? lblPay : QPointer<QLabel>();
    // Card, callback and patient are copied because closing this dialog clears its members, while
    // the refund may finish after that. For an opener other than these two, both stay empty and
    // nothing is refreshed.
    const auto feePage = FromType == Opener::FeePage ? onSaved : nullptr;
    const int pat = patId;
    Billing::openBackFee(patId, QStringLiteral("会员退费"), QStringLiteral("会员退费"), [card, feePage, pat] {
        showStoredBalance(card, pat);
        if (feePage)
            feePage(pat);
    });
}

void TPayFrm::imgCloseClick()
{
    // The dialog object is kept and reused, so everything tied to this customer is dropped here.
    // Without it, a later opening could meet the old SaveFlag or call back to the former opener.
    FromType = Opener::Closed;
    patId = 0;
    edtPatName->clear();
    edtTel->clear();
    SaveFlag = false;
    prNo3.clear();
    outpatNum.clear();
    lblPay = nullptr;
    onSaved = nullptr;
    close();
}
