#include "admin/DpInfo.h"

#include "admin/AdminGui.h"
#include "admin/DpInfoLogic.h"
#include "core/Interaction.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace AdminGui;

TDpInfoFrm::TDpInfoFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("医疗机构"))
{
    setObjectName(QStringLiteral("TDpInfoFrm"));
    setModal(false);
    resize(460, 600);

    int top = 20;
    auto row = [&](const QString &text, const char *name) {
        caption(pnlBaseCenter, text, QRect(15, top, 75, 30));
        QLineEdit *e = edit(pnlBaseCenter, name, QRect(100, top, 330, 30));
        // Nothing here is saved, so nothing takes typing.
        e->setReadOnly(true);
        top += 44;
        return e;
    };
    edtName = row(QStringLiteral("机构名称"), "edtName");
    edtTel = row(QStringLiteral("电话"), "edtTel");
    edtContactName = row(QStringLiteral("联系人"), "edtContactName");
    edtAddress = row(QStringLiteral("地址"), "edtAddress");

    caption(pnlBaseCenter, QStringLiteral("营业执照"), QRect(15, top, 75, 30));
    imgBusinessLicense = new QLabel(pnlBaseCenter);
    imgBusinessLicense->setObjectName(QStringLiteral("imgBusinessLicense"));
    imgBusinessLicense->setGeometry(100, top, 330, 270);
    imgBusinessLicense->setScaledContents(true);
    imgBusinessLicense->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #c9cbcd; background: #f5f7fa; }"));

    pnl19 = button(pnlBaseCenter, "pnl19", QStringLiteral("读取营执照图片"), QRect(100, top + 285, 150, 32));
    pnl6 = button(pnlBaseCenter, "pnl6", QStringLiteral("刷新"), QRect(270, top + 285, 100, 32));
    pnl6->hide();
    connect(pnl19, &TPanel::clicked, this, &TDpInfoFrm::pnl19Click);

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setSingleShot(true);
    tmr1->setInterval(10);
    connect(tmr1, &QTimer::timeout, this, &TDpInfoFrm::tmr1Timer);
}

void TDpInfoFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    TMainWinFrm::SetPnlRgn(pnl19);
}

void TDpInfoFrm::tmr1Timer()
{
    tmr1->stop();
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    std::optional<DpInfoLogic::Clinic> c;
    {
        Busy busy;
        c = DpInfoLogic::clinic(*dm, ShopId);
    }
    if (!c)
        return;
    edtName->setText(c->name);
    edtContactName->setText(c->contactName);
    edtTel->setText(c->tel);
    edtAddress->setText(c->address);
}

void TDpInfoFrm::pnl19Click()
{
    TDMServer *dm = TDMServer::current();
    if (!dm)
        return;
    QImage img;
    DpInfoLogic::Picture p;
    {
        Busy busy;
        p = DpInfoLogic::licence(*dm, ShopId, &img);
    }
    if (p == DpInfoLogic::Picture::Loaded)
        imgBusinessLicense->setPixmap(QPixmap::fromImage(img));
    else if (p == DpInfoLogic::Picture::Failed)
        Interaction::current().showMessage(DpInfoLogic::kMsgReadFailed);
}
