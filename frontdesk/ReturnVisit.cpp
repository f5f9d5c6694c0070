#include "frontdesk/ReturnVisit.h"

#include "core/MainWin.h"
#include "core/Panel.h"
#include "frontdesk/AppMod.h"
#include "frontdesk/MedRcd.h"

#include <QLabel>
#include <QPointer>

namespace {
QPointer<TReturnVisitFrm> g_one;
}

TReturnVisitFrm *TReturnVisitFrm::instance()
{
    if (!g_one) {
        g_one = new TReturnVisitFrm(MainWinFrm);
        g_one->Init();
        if (MainWinFrm)
            MainWinFrm->noteForm(QStringLiteral("TReturnVisitFrm"), g_one);
    }
    return g_one;
}

TReturnVisitFrm::TReturnVisitFrm(QWidget *parent)
    : TDueListFrm(parent, QStringLiteral("待回访客户"), Reminders::Kind::FollowUp,
                  {QStringLiteral("客户姓名"), QStringLiteral("性别"), QStringLiteral("年龄"), QStringLiteral("电话"),
                   QStringLiteral("回访日期"), QStringLiteral("医生姓名"), QStringLiteral("回访状态")},
                  {QStringLiteral("客户回访设置："), QStringLiteral("1、保存处方后，点击【完成就诊】"),
                   QStringLiteral("2、勾选回访日期"), QStringLiteral("3、选择回访日期")})
{
    setObjectName(QStringLiteral("ReturnVisitFrm"));
}

void TReturnVisitFrm::layoutCard(TAppModFra *card)
{
    card->InitRV();
}

void TReturnVisitFrm::showState(TAppModFra *card, const Reminders::Due &due)
{
    card->lblState->setText(due.state);
    card->Done = due.done;
    card->pnlView->setVisible(!due.done);
}

void TReturnVisitFrm::AppModFra1pnlViewClick(TAppModFra *card)
{
    TPatMedFrm *f = TPatMedFrm::instance();
    f->openFor(card->patId.toInt(), card->id, false);
}
