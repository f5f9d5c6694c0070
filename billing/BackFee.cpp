#include "billing/BackFee.h"

#include "billing/Pages.h"

#include "billing/BackFeeLogic.h"
#include "billing/FeeLogic.h"
#include "core/Clock.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"

#include <QLabel>
#include <QLineEdit>

TBackFeeFrm::TBackFeeFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("退费"))
{
    setObjectName(QStringLiteral("TBackFeeFrm"));
    setModal(false);
    resize(360, 220);

    auto *l = new QLabel(QStringLiteral("退费金额"), pnlBaseCenter);
    l->setGeometry(20, 30, 80, 30);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtFee = new QLineEdit(QStringLiteral("0"), pnlBaseCenter);
    edtFee->setObjectName(QStringLiteral("edtFee"));
    edtFee->setGeometry(110, 30, 200, 30);
    pnlSave = new TPanel(QStringLiteral("pnlSave"), pnlBaseCenter, QStringLiteral("退费"));
    pnlSave->setGeometry(130, 95, 100, 32);
    pnlSave->setAlignment(Qt::AlignCenter);
    Gui::makeBlueButton(pnlSave);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TBackFeeFrm::Timer1Timer);
    connect(pnlSave, &TPanel::clicked, this, &TBackFeeFrm::pnlSaveClick);
    connect(pnlBaseClose, &TPanel::clicked, this, &TBackFeeFrm::imgCloseClick);
}

void TBackFeeFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    TMainWinFrm::SetPnlRgn(pnlSave);
}

void TBackFeeFrm::Timer1Timer()
{
    Timer1->stop();
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    // Proposed: the principal, or what the remaining uses are worth; the cashier may type less.
    const bool member = grpName == BackFeeLogic::kMember;
    m_shown.reset();
    m_shownPackages.reset();
    if (member) {
        m_shown = BackFeeLogic::readMember(*dm, patId);
        if (m_shown)
            edtFee->setText(BackFeeLogic::proposedAmount(*m_shown));
    } else if ((m_shownPackages = BackFeeLogic::readPackages(*dm, patId))) {
        edtFee->setText(FeeLogic::moneyText(BackFeeLogic::packageValue(*m_shownPackages)));
    }
}

void TBackFeeFrm::pnlSaveClick()
{
    if (PayBackTag) {
        Interaction::current().showMessage(BackFeeLogic::kMsgAlready);
        return;
    }
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    BackFeeLogic::Input in;
    in.patId = patId;
    in.grpName = grpName;
    in.itemName = itemName;
    in.shopId = ShopId;
    in.userId = UserId;
    in.now = Clock::now();
    // Nothing paid out and the gift forfeited: only after the cashier says so.
    if (m_shown && BackFeeLogic::clearsGiftOnly(edtFee->text(), *m_shown)
        && !Interaction::current().question(BackFeeLogic::kAskGiftOnly.arg(FeeLogic::moneyText(m_shown->payAdd)),
                                            QStringLiteral("询问"), Interaction::Buttons::YesNoDefaultNo))
        return;
    const bool member = grpName == BackFeeLogic::kMember;
    const BackFeeLogic::Result r = BackFeeLogic::refund(*dm, in, edtFee->text(), member ? m_shown : std::nullopt,
                                                        member ? std::nullopt : m_shownPackages);
    if (r.outcome == BackFeeLogic::Outcome::Ok) {
        PayBackTag = true;
        // What was paid out, as stored.
        edtFee->setText(r.amount);
    } else if (!r.amount.isEmpty() && r.outcome != BackFeeLogic::Outcome::BadAmount) {
        edtFee->setText(r.amount);
        if (r.member)
            m_shown = r.member;
        if (!member)
            m_shownPackages = BackFeeLogic::readPackages(*dm, patId);
    }
    Interaction::current().showMessage(r.message);
    if (r.outcome == BackFeeLogic::Outcome::Ok) {
        Billing::customerMoneyChanged(patId);
        if (onRefunded)
            onRefunded();
    }
}

void TBackFeeFrm::imgCloseClick()
{
    PayBackTag = false;
    onRefunded = nullptr;
    close();
}
