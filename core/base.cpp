#include "base.h"

#include "Icons.h"
#include "Panel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {
const quint32 kTitleColor = 16447477;  // 245, 247, 250
const quint32 kLineColor = 13487049;   // 201, 203, 205
const quint32 kBusyColor = 10969886;   // 30, 99, 167

QWidget *line(const char *name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    Gui::fill(w, Gui::winColor(kLineColor));
    return w;
}
}

TBaseFrm::TBaseFrm(QWidget *parent, const QString &title)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("BaseFrm"));
    resize(760, 484);
    Gui::fill(this, Qt::white);

    pnlBaseCenter = new QWidget(this);
    pnlBaseCenter->setObjectName(QStringLiteral("pnlBaseCenter"));
    Gui::fill(pnlBaseCenter, Qt::white);

    pnlBaseTop = new TPanel(QStringLiteral("pnlBaseTop"), this, title);
    pnlBaseTop->setColors(Gui::winColor(kTitleColor), Qt::black);
    pnlBaseTop->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    pnlBaseTop->setIndent(12);
    QFont tf = pnlBaseTop->font();
    tf.setPixelSize(14);
    pnlBaseTop->setFont(tf);
    connect(pnlBaseTop, &TPanel::pressed, this, [this](const QPoint &pos) { Gui::startDrag(pnlBaseTop, pos); });

    pnlBaseClose = new TPanel(QStringLiteral("pnlBaseClose"), pnlBaseTop);
    pnlBaseClose->setColors(Gui::winColor(kTitleColor));
    imgClose = new QLabel(pnlBaseClose);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setPixmap(Gui::tinted(Gui::icon(QStringLiteral("edit-delete-remove")), 16, QColor(60, 60, 60)));
    imgClose->resize(16, 16);
    // The picture passes the mouse to its button, so hover and click behave as one control.
    imgClose->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(pnlBaseClose, &TPanel::clicked, this, &TBaseFrm::pnlBaseCloseClick);
    connect(pnlBaseClose, &TPanel::mouseEntered, this, &TBaseFrm::pnlBaseCloseMouseEnter);
    connect(pnlBaseClose, &TPanel::mouseLeft, this, &TBaseFrm::pnlBaseCloseMouseLeave);

    pnlBaseTop1 = line("pnlBaseTop1", this);
    pnlTopLL1 = line("pnlTopLL1", this);
    pnlTopRL1 = line("pnlTopRL1", this);
    pnlBaseLeft = line("pnlBaseLeft", this);
    pnlBaseRight = line("pnlBaseRight", this);
    pnlBaseBtm = line("pnlBaseBtm", this);

    pnlPBM = new TPanel(QStringLiteral("pnlPBM"), this);
    pnlPBM->setColors(Gui::winColor(kBusyColor), Qt::white);
    pnlPBM->resize(321, 41);
    pnlPBM->hide();

    setTitle(title);
    Init();
}

void TBaseFrm::setTitle(const QString &title)
{
    pnlBaseTop->setText(title);
    setWindowTitle(title);
}

QString TBaseFrm::title() const
{
    return pnlBaseTop->text();
}

void TBaseFrm::Init()
{
    layoutFrame();
}

void TBaseFrm::layoutFrame()
{
    const int w = width();
    const int h = height();
    const int topH = 45;
    const int closeW = 40;
    pnlBaseTop1->setGeometry(0, 0, w, 2);
    pnlTopLL1->setGeometry(0, 2, 2, topH - 2);
    pnlTopRL1->setGeometry(w - 3, 2, 3, topH - 2);
    pnlBaseTop->setGeometry(2, 2, w - 5, topH - 2);
    pnlBaseClose->setGeometry(pnlBaseTop->width() - closeW, 0, closeW, pnlBaseTop->height());
    imgClose->move((closeW - imgClose->width()) / 2, (pnlBaseClose->height() - imgClose->height()) / 2);
    pnlBaseLeft->setGeometry(0, topH, 2, h - topH);
    pnlBaseRight->setGeometry(w - 3, topH, 3, h - topH);
    pnlBaseBtm->setGeometry(0, h - 3, w, 3);
    pnlBaseCenter->setGeometry(2, topH, w - 5, h - topH - 3);
    pnlPBM->move((w - pnlPBM->width()) / 2, (h - pnlPBM->height()) / 2);
}

void TBaseFrm::FormShow()
{
    Init();
    Gui::setRoundMask(this, Gui::roundRegion(0, 0, width(), height(), 5));
}

void TBaseFrm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TBaseFrm::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    layoutFrame();
}

void TBaseFrm::SetPBS(const QString &tit, int tag)
{
    if (tag == 1) {
        pnlPBM->hide();
        return;
    }
    pnlPBM->setText(tit);
    pnlPBM->show();
    pnlPBM->raise();
    pnlPBM->repaint();
}

void TBaseFrm::pnlBaseCloseClick()
{
    close();
}

void TBaseFrm::pnlBaseCloseMouseEnter()
{
    pnlBaseClose->setColors(Gui::winColor(255));
}

void TBaseFrm::pnlBaseCloseMouseLeave()
{
    pnlBaseClose->setColors(Gui::winColor(kTitleColor));
}
