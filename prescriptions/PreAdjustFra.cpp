#include "prescriptions/PreAdjustFra.h"

#include "core/Panel.h"

#include <QLabel>

namespace {
const QColor kBack(245, 247, 250);
const QColor kHover(193, 193, 193);
const QColor kButton(232, 232, 232);
const QColor kButtonHover(130, 133, 142);
}

TPreAdjustFra::TPreAdjustFra(const QString &name, QWidget *parent) : QFrame(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground, true);
    lblSym = new QLabel(this);
    lblSym->setObjectName(QStringLiteral("lblSym"));
    lblHerb = new QLabel(this);
    lblHerb->setObjectName(QStringLiteral("lblHerb"));
    pnlAdd = new TPanel(QStringLiteral("pnlAdd"), this, QStringLiteral("添加"));
    pnlAdd->setAlignment(Qt::AlignCenter);
    pnlAdd->setCursor(Qt::PointingHandCursor);
    pnlAdd->setColors(kButton, Qt::black);
    connect(pnlAdd, &TPanel::mouseEntered, this, [this] { pnlAdd->setColors(kButtonHover, Qt::white); });
    connect(pnlAdd, &TPanel::mouseLeft, this, [this] { pnlAdd->setColors(kButton, Qt::black); });
    paintBack(kBack);
    Init();
}

void TPreAdjustFra::Init()
{
    resize(width() > 0 ? width() : 795, 40);
    QFont f = font();
    f.setPointSize(12);
    QFont b = f;
    b.setBold(true);
    lblSym->setFont(b);
    lblHerb->setFont(f);
    QFont fb = font();
    fb.setPointSize(11);
    pnlAdd->setFont(fb);
    pnlAdd->setGeometry(width() - 65, 5, 60, 30);
    lblSym->adjustSize();
    lblSym->move(10, (40 - lblSym->height()) / 2);
    lblHerb->adjustSize();
    lblHerb->move(lblSym->geometry().right() + 11, (40 - lblHerb->height()) / 2);
    Gui::setRoundMask(pnlAdd, Gui::roundRegion(0, 0, pnlAdd->width(), pnlAdd->height(), 5));
}

void TPreAdjustFra::showLine(const QString &symText, const QString &herbText, const QString &button)
{
    lblSym->setText(symText + QStringLiteral("："));
    lblHerb->setText(herbText);
    lblHerb->setToolTip(herbText);
    pnlAdd->setText(button);
    lblSym->adjustSize();
    lblSym->move(10, (40 - lblSym->height()) / 2);
    lblHerb->adjustSize();
    const int x = lblSym->geometry().right() + 11;
    lblHerb->setGeometry(x, (40 - lblHerb->height()) / 2, qMax(10, qMin(lblHerb->width(), pnlAdd->x() - 10 - x)),
                         lblHerb->height());
}

void TPreAdjustFra::paintBack(const QColor &c)
{
    setStyleSheet(QStringLiteral("TPreAdjustFra { background: %1; border-radius: 5px; }").arg(c.name()));
}

void TPreAdjustFra::enterEvent(QEnterEvent *e)
{
    QFrame::enterEvent(e);
    paintBack(kHover);
}

void TPreAdjustFra::leaveEvent(QEvent *e)
{
    QFrame::leaveEvent(e);
    paintBack(kBack);
}

void TPreAdjustFra::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    pnlAdd->move(width() - 65, 5);
    Gui::setRoundMask(this, Gui::roundRegion(0, 0, width(), height(), 5));
}
