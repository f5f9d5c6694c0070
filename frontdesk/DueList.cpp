#include "frontdesk/DueList.h"

#include "core/Clock.h"
#include "core/Icons.h"
#include "core/MainWin.h"
#include "core/Panel.h"
#include "core/UDMServer.h"
#include "frontdesk/AppMod.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QColor kBack(236, 239, 243);
}

TDueListFrm::TDueListFrm(QWidget *parent, const QString &title, Reminders::Kind kind, const QStringList &heads,
                         const QStringList &help)
    : TBaseFrm(parent, title)
    , m_kind(kind)
    , m_heads(heads)
{
    setModal(false);
    resize(1000, 550);
    QWidget *c = pnlBaseCenter;
    Gui::fill(c, kBack);
    AppModFraTitle = new TAppModFra(QStringLiteral("AppModFraTitle"), c);
    sb = new QScrollArea(c);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFrameShape(QFrame::NoFrame);
    sb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    Gui::fill(inner, kBack);
    for (int i = 0; i < Reminders::kCards; ++i) {
        auto *card = new TAppModFra(QStringLiteral("AppModFra%1").arg(i + 1), inner);
        connect(card, &TAppModFra::viewClicked, this, [this](TAppModFra *cd) { AppModFra1pnlViewClick(cd); });
        arrAppMod[size_t(i)] = card;
    }
    sb->setWidget(inner);
    Gui::fill(sb->viewport(), kBack);

    pnlLoad = new QLabel(c);
    pnlLoad->setObjectName(QStringLiteral("pnlLoad"));
    QFont f = font();
    f.setPointSize(12);
    pnlLoad->setFont(f);
    pnlLoad->setAlignment(Qt::AlignCenter);
    pnlLoad->setAutoFillBackground(true);
    Gui::fill(pnlLoad, Qt::white);
    pnlLoad->resize(220, 44);
    pnlLoad->hide();

    imgHelp = new QLabel(pnlBaseTop);
    imgHelp->setObjectName(QStringLiteral("imgHelp"));
    imgHelp->setPixmap(Gui::iconPixmap(QStringLiteral("help-contextual"), 20));
    imgHelp->resize(20, 20);
    imgHelp->setCursor(Qt::PointingHandCursor);
    imgHelp->installEventFilter(this);
    pnlHelp = new QWidget(this);
    pnlHelp->setObjectName(QStringLiteral("pnlHelp"));
    Gui::fill(pnlHelp, QColor(255, 255, 225));
    pnlHelp->resize(280, 30 + 26 * int(help.size()));
    auto *lay = new QVBoxLayout(pnlHelp);
    lay->setContentsMargins(12, 10, 30, 10);
    for (const QString &line : help)
        lay->addWidget(new QLabel(line, pnlHelp));
    pnlHelpClose = new TPanel(QStringLiteral("pnlHelpClose"), pnlHelp);
    pnlHelpClose->setPixmap(Gui::iconPixmap(QStringLiteral("window-close"), 16));
    pnlHelpClose->setGeometry(pnlHelp->width() - 24, 4, 20, 20);
    pnlHelpClose->setCursor(Qt::PointingHandCursor);
    connect(pnlHelpClose, &TPanel::clicked, pnlHelp, &QWidget::hide);
    pnlHelp->hide();

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setSingleShot(true);
    tmr1->setInterval(10);
    connect(tmr1, &QTimer::timeout, this, [this] {
        tmr1->stop();
        GetList();
    });
}

void TDueListFrm::Init()
{
    resize(1000, 550);
    TBaseFrm::Init();
    QWidget *c = pnlBaseCenter;
    const int cardW = width() - 40;
    AppModFraTitle->setGeometry(15, 8, cardW, 40);
    layoutCard(AppModFraTitle);
    AppModFraTitle->setHeader(m_heads);
    sb->setGeometry(0, 54, c->width(), c->height() - 54);
    sb->widget()->resize(c->width() - 20, 5 + Reminders::kCards * 45);
    for (int i = 0; i < Reminders::kCards; ++i) {
        TAppModFra *card = arrAppMod[size_t(i)];
        card->setGeometry(15, 5 + i * 45, cardW, 40);
        layoutCard(card);
        card->hide();
    }
    pnlLoad->move((c->width() - pnlLoad->width()) / 2, 120);
}

int TDueListFrm::visibleCards() const
{
    int n = 0;
    for (TAppModFra *card : arrAppMod)
        n += card->isHidden() ? 0 : 1;
    return n;
}

void TDueListFrm::GetList()
{
    for (TAppModFra *card : arrAppMod)
        card->hide();
    pnlLoad->setText(QStringLiteral("正在读取数据... "));
    pnlLoad->show();
    pnlLoad->raise();
    pnlLoad->repaint();
    TDMServer *dm = TDMServer::current();
    const auto rows = dm ? Reminders::readDue(*dm, m_kind, MainWinFrm ? MainWinFrm->ShopId.toInt() : 0, Clock::today())
                         : std::nullopt;
    if (!rows) {
        pnlLoad->setText(QStringLiteral("[刷新]"));
        return;
    }
    for (int i = 0; i < rows->size() && i < Reminders::kCards; ++i) {
        const Reminders::Due &d = rows->at(i);
        TAppModFra *card = arrAppMod[size_t(i)];
        card->lblName->setText(d.name);
        card->lblGender->setText(d.gender);
        card->lblAge->setText(d.age);
        card->lblTel->setText(d.tel);
        card->lblDate->setText(d.date);
        card->lblDr->setText(d.appDr);
        card->patId = d.patId;
        card->appDrid = d.drId;
        card->id = d.id;
        showState(card, d);
        card->show();
    }
    sb->widget()->resize(sb->widget()->width(), 5 + int(qMin<qsizetype>(rows->size(), Reminders::kCards)) * 45);
    pnlLoad->hide();
}

void TDueListFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    imgHelp->move(pnlBaseClose->x() - 34, (pnlBaseTop->height() - imgHelp->height()) / 2);
}

void TDueListFrm::closeEvent(QCloseEvent *e)
{
    pnlHelp->hide();
    TBaseFrm::closeEvent(e);
}

bool TDueListFrm::eventFilter(QObject *o, QEvent *e)
{
    if (o == imgHelp && e->type() == QEvent::MouseButtonRelease) {
        pnlHelp->move(width() - pnlHelp->width() - 20, 50);
        pnlHelp->show();
        pnlHelp->raise();
        return true;
    }
    return TBaseFrm::eventFilter(o, e);
}
