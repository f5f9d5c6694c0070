#include "frontdesk/ReturnClinic.h"

#include "core/MainWin.h"
#include "core/Panel.h"
#include "frontdesk/AppMod.h"
#include "frontdesk/RegAdd.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {
QPointer<TReturnClinicFrm> g_one;
}

TReturnClinicFrm *TReturnClinicFrm::instance()
{
    if (!g_one) {
        g_one = new TReturnClinicFrm(MainWinFrm);
        g_one->Init();
        if (MainWinFrm)
            MainWinFrm->noteForm(QStringLiteral("TReturnClinicFrm"), g_one);
    }
    return g_one;
}

TReturnClinicFrm *TReturnClinicFrm::existing()
{
    return g_one;
}

TReturnClinicFrm::TReturnClinicFrm(QWidget *parent)
    : TDueListFrm(parent, QStringLiteral("待复诊客户"), Reminders::Kind::ReturnVisit,
                  {QStringLiteral("客户姓名"), QStringLiteral("性别"), QStringLiteral("年龄"), QStringLiteral("电话"),
                   QStringLiteral("复诊日期"), QStringLiteral("复诊状态")},
                  {QStringLiteral("客户回访设置："), QStringLiteral("1、保存处方后，点击"), QStringLiteral("【完成就诊】"),
                   QStringLiteral("2、勾选复诊日期"), QStringLiteral("3、选择复诊日期")})
{
    setObjectName(QStringLiteral("ReturnClinicFrm"));
}

void TReturnClinicFrm::layoutCard(TAppModFra *card)
{
    card->InitRC();
}

void TReturnClinicFrm::showState(TAppModFra *card, const Reminders::Due &due)
{
    card->lblState->setText(due.state);
    card->Done = due.done;
    card->pnlView->setVisible(!due.done);
}

void TReturnClinicFrm::AppModFra1pnlViewClick(TAppModFra *card)
{
    if (card->Done) {
        TMainWinFrm::ShowMessage(Reminders::kStateReturned);
        return;
    }
    TRegAddFrm *f = TRegAddFrm::instance();
    f->Init();
    f->open(QStringLiteral("就诊登记"), RegAddOpener::ReturnVisit);
    f->show();
    f->raise();
    f->setCustomer(card->patId.toInt(), card->lblName->text(), card->lblGender->text(), card->lblAge->text(),
                   card->lblTel->text());
    f->preset(card->visitKind, card->appDrid.toInt());
    f->rcId = card->id;
}

void TReturnClinicFrm::SetRCState(const QString &id)
{
    for (TAppModFra *card : arrAppMod) {
        if (card->isHidden() || card->id != id)
            continue;
        card->pnlView->hide();
        card->Done = true;
        card->lblState->setText(Reminders::kStateReturned);
    }
}
