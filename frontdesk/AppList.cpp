#include "frontdesk/AppList.h"

#include "core/Clock.h"
#include "core/Icons.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "frontdesk/AppMod.h"
#include "frontdesk/RegAdd.h"
#include "frontdesk/RegAppLogic.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

TAppListFrm *TAppListFrm::instance()
{
    static QPointer<TAppListFrm> one;
    if (!one) {
        one = new TAppListFrm(MainWinFrm);
        if (MainWinFrm)
            MainWinFrm->noteForm(QStringLiteral("TAppListFrm"), one);
    }
    return one;
}

TAppListFrm::TAppListFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("已预约客户"))
{
    setObjectName(QStringLiteral("AppListFrm"));
    setModal(false);
    resize(1000, 550);
    QWidget *c = pnlBaseCenter;
    Gui::fill(c, QColor(236, 239, 243));

    AppModFraTitle = new TAppModFra(QStringLiteral("AppModFraTitle"), c);
    sb = new QScrollArea(c);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    Gui::fill(inner, QColor(236, 239, 243));
    for (int i = 0; i < 30; ++i) {
        auto *card = new TAppModFra(QStringLiteral("AppModFra%1").arg(i + 1), inner);
        connect(card, &TAppModFra::viewClicked, this, &TAppListFrm::AppModFra1pnlViewClick);
        arrAppMod[size_t(i)] = card;
    }
    sb->setWidget(inner);
    Gui::fill(sb->viewport(), QColor(236, 239, 243));

    pnlPro = new TPanel(QStringLiteral("pnlPro"), c, QStringLiteral("[刷新]"));
    pnlPro->setColors(Qt::white, Gui::winColor(Gui::kBlue));
    pnlPro->setCursor(Qt::PointingHandCursor);
    pnlPro->resize(120, 40);
    pnlPro->hide();
    connect(pnlPro, &TPanel::clicked, this, &TAppListFrm::pnlProClick);

    imgHelp = new QLabel(pnlBaseTop);
    imgHelp->setObjectName(QStringLiteral("imgHelp"));
    imgHelp->setPixmap(Gui::iconPixmap(QStringLiteral("help-contextual"), 20));
    imgHelp->resize(20, 20);
    imgHelp->setCursor(Qt::PointingHandCursor);
    imgHelp->setToolTip(QStringLiteral("预约方法"));
    imgHelp->installEventFilter(this);
    pnlHelp = new QWidget(this);
    pnlHelp->setObjectName(QStringLiteral("pnlHelp"));
    Gui::fill(pnlHelp, QColor(255, 255, 225));
    pnlHelp->resize(260, 140);
    auto *help = new QVBoxLayout(pnlHelp);
    help->setContentsMargins(12, 10, 12, 10);
    for (const char *line : {"预约方法：", "1、新客户先登记资料", "2、老客户根据手机号码查询", "3、再点击[添加预约]"})
        help->addWidget(new QLabel(QString::fromUtf8(line), pnlHelp));
    pnlHelpClose = new TPanel(QStringLiteral("pnlHelpClose"), pnlHelp);
    pnlHelpClose->setPixmap(Gui::iconPixmap(QStringLiteral("window-close"), 16));
    pnlHelpClose->setGeometry(260 - 24, 4, 20, 20);
    pnlHelpClose->setCursor(Qt::PointingHandCursor);
    connect(pnlHelpClose, &TPanel::clicked, pnlHelp, &QWidget::hide);
    pnlHelp->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        GetLst();
    });
    Init();
}

void TAppListFrm::Init()
{
    resize(1000, 550);
    TBaseFrm::Init();
    QWidget *c = pnlBaseCenter;
    const int cardW = width() - 40;
    sb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AppModFraTitle->setGeometry(15, 8, cardW, 40);
    AppModFraTitle->InitAPP();
    AppModFraTitle->setHeader({QStringLiteral("客户姓名"), QStringLiteral("性别"), QStringLiteral("年龄"),
                               QStringLiteral("电话"), QStringLiteral("预约日期"), QStringLiteral("预约人员"),
                               QStringLiteral("预约类型"), QStringLiteral("预约状态")});
    sb->setGeometry(0, 54, c->width(), c->height() - 54);
    sb->widget()->resize(c->width() - 20, 5 + 30 * 45);
    for (int i = 0; i < 30; ++i) {
        TAppModFra *card = arrAppMod[size_t(i)];
        card->setGeometry(15, 5 + i * 45, cardW, 40);
        card->InitAPP();
        card->hide();
    }
    pnlPro->move((c->width() - pnlPro->width()) / 2, 120);
}

void TAppListFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    imgHelp->move(pnlBaseClose->x() - 34, (pnlBaseTop->height() - imgHelp->height()) / 2);
}

void TAppListFrm::closeEvent(QCloseEvent *e)
{
    pnlHelp->hide();
    TBaseFrm::closeEvent(e);
}

bool TAppListFrm::eventFilter(QObject *o, QEvent *e)
{
    if (o == imgHelp && e->type() == QEvent::MouseButtonRelease) {
        imgHelpClick();
        return true;
    }
    return TBaseFrm::eventFilter(o, e);
}

void TAppListFrm::imgHelpClick()
{
    pnlHelp->move(width() - pnlHelp->width() - 20, 50);
    pnlHelp->show();
    pnlHelp->raise();
}

void TAppListFrm::GetLst()
{
    for (TAppModFra *card : arrAppMod)
        card->hide();
    pnlPro->hide();
    TDMServer *dm = TDMServer::current();
    const auto cards = dm ? Appointments::readList(*dm, MainWinFrm ? MainWinFrm->ShopId : QString(), Clock::today())
                          : std::nullopt;
    if (!cards) {
        pnlPro->show();
        pnlPro->raise();
        return;
    }
    // The scrolling area as long as the cards shown.
    sb->widget()->resize(sb->widget()->width(), 5 + int(qMin<qsizetype>(cards->size(), 30)) * 45);
    for (int i = 0; i < cards->size() && i < 30; ++i) {
        const Appointments::Card &a = cards->at(i);
        TAppModFra *card = arrAppMod[size_t(i)];
        card->lblName->setText(a.name);
        card->lblGender->setText(a.gender);
        card->lblAge->setText(a.age);
        card->lblTel->setText(a.tel);
        card->lblDate->setText(a.date);
        card->lblType->setText(a.type);
        card->lblDr->setText(a.appDr);
        card->lblState->setText(a.state);
        card->Done = a.received;
        card->patId = a.patId;
        card->appDrid = a.appDrId;
        card->visitKind = Appointments::kindOf(a.type);
        card->id = a.id;
        card->show();
    }
}

void TAppListFrm::pnlProClick()
{
    GetLst();
}

void TAppListFrm::AppModFra1pnlViewClick(TAppModFra *card)
{
    if (card->Done) {
        TMainWinFrm::ShowMessage(Appointments::kStateReceived);
        return;
    }
    TRegAddFrm *f = TRegAddFrm::instance();
    f->open(QStringLiteral("登记"), RegAddOpener::WorkList);
    f->show();
    f->raise();
    f->setCustomer(card->patId.toInt(), card->lblName->text(), card->lblGender->text(), card->lblAge->text(),
                   card->lblTel->text());
    f->preset(card->visitKind, card->appDrid.toInt());
    f->appId = card->id;
    f->edtAddress->setFocus();
    close();
}
