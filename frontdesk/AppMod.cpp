#include "frontdesk/AppMod.h"

#include "core/Panel.h"

#include <QEvent>
#include <QLabel>

namespace {
const quint32 kRest = 16447477;
const quint32 kCardHover = 15198183;
const quint32 kButtonHover = 15760934;
}

TAppModFra::TAppModFra(const QString &name, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(name);
    setAutoFillBackground(true);
    resize(960, 40);
    QFont f = font();
    f.setPointSize(12);
    auto make = [this, &f](const char *n) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(n));
        l->setFont(f);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    lblName = make("lblName");
    lblGender = make("lblGender");
    lblAge = make("lblAge");
    lblTel = make("lblTel");
    lblDate = make("lblDate");
    lblType = make("lblType");
    lblDr = make("lblDr");
    lblState = make("lblState");
    pnlView = new TPanel(QStringLiteral("pnlView"), this);
    pnlView->setFont(f);
    pnlView->setCursor(Qt::PointingHandCursor);
    connect(pnlView, &TPanel::clicked, this, [this] { emit viewClicked(this); });
    setHover(false);
}

void TAppModFra::layoutCard(const QString &button, int buttonWidth, const QList<QPair<QLabel *, int>> &at)
{
    resize(width(), 40);
    for (QLabel *l : {lblName, lblGender, lblAge, lblTel, lblDate, lblType, lblDr, lblState})
        l->hide();
    // Each label runs to the next one's start (the last to the button).
    for (int i = 0; i < at.size(); ++i) {
        const int next = i + 1 < at.size() ? at[i + 1].second : width() - buttonWidth - 20;
        at[i].first->setGeometry(at[i].second, 0, qMax(20, next - at[i].second - 6), 40);
        at[i].first->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        at[i].first->show();
    }
    pnlView->setText(button);
    pnlView->resize(buttonWidth, 30);
    pnlView->move(width() - 10 - buttonWidth, 5);
    pnlView->setMask(Gui::roundRegion(0, 0, buttonWidth, 30, 10));
    setMask(Gui::roundRegion(0, 0, width(), height(), 20));
}

void TAppModFra::InitAPP()
{
    layoutCard(QStringLiteral("接待"), 60,
               {{lblName, 10}, {lblGender, 110}, {lblAge, 180}, {lblTel, 250}, {lblDate, 380}, {lblDr, 530},
                {lblType, 630}, {lblState, 730}});
}

void TAppModFra::InitRV()
{
    layoutCard(QStringLiteral("回访"), 60,
               {{lblName, 10}, {lblGender, 110}, {lblAge, 180}, {lblTel, 250}, {lblDate, 380}, {lblDr, 500},
                {lblState, 600}});
}

void TAppModFra::InitRC()
{
    layoutCard(QStringLiteral("接诊登记"), 100,
               {{lblName, 10}, {lblGender, 110}, {lblAge, 180}, {lblTel, 250}, {lblDate, 380}, {lblState, 500}});
}

void TAppModFra::setHeader(const QStringList &texts)
{
    m_header = true;
    const QList<QLabel *> shown = {lblName, lblGender, lblAge, lblTel, lblDate, lblDr, lblType, lblState};
    int i = 0;
    for (QLabel *l : shown) {
        if (!l->isVisibleTo(this))
            continue;
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setText(i < texts.size() ? texts.at(i) : QString());
        ++i;
    }
    pnlView->hide();
}

void TAppModFra::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    pnlView->move(width() - 10 - pnlView->width(), 5);
    setMask(Gui::roundRegion(0, 0, width(), height(), 20));
}

void TAppModFra::setHover(bool on)
{
    Gui::fill(this, Gui::winColor(on && !m_header ? kCardHover : kRest));
    if (on)
        pnlView->setColors(Gui::winColor(kButtonHover), Qt::white);
    else
        pnlView->setColors(Gui::winColor(kCardHover), Qt::black);
}

void TAppModFra::enterEvent(QEnterEvent *e)
{
    setHover(true);
    QFrame::enterEvent(e);
}

void TAppModFra::leaveEvent(QEvent *e)
{
    setHover(false);
    QFrame::leaveEvent(e);
}
