#include "frontdesk/MedMod.h"

#include "core/Panel.h"

#include <QLabel>

namespace {
const QColor kList(240, 243, 247);
const QColor kSelected(38, 126, 240);
const QColor kHover(228, 231, 236);
const QColor kButton(209, 210, 212);
}

TMedModFra::TMedModFra(const QString &name, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(name);
    setAutoFillBackground(true);
    resize(300, 180);
    QFont f = font();
    f.setPointSize(12);
    const char *titles[] = {"日期：", "诊次：", "辩证：", "回访："};
    for (const char *t : titles) {
        auto *l = new QLabel(QString::fromUtf8(t), this);
        l->setFont(f);
        m_titles << l;
    }
    auto value = [this, &f](const char *n) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(n));
        l->setFont(f);
        return l;
    };
    lblDate = value("lblDate");
    lblTime = value("lblTime");
    lblTime->setText(QStringLiteral("初诊"));
    lblSyn = value("lblSyn");
    lblSyn->setWordWrap(true);
    lblReturnPhone = value("lblReturnPhone");
    lblReturnPhone->setWordWrap(true);
    pnlView = new TPanel(QStringLiteral("pnlView"), this, QStringLiteral("查看病历"));
    QFont bf = f;
    bf.setPointSize(11);
    pnlView->setFont(bf);
    pnlView->setCursor(Qt::PointingHandCursor);
    pnlView->resize(200, 30);
    connect(pnlView, &TPanel::clicked, this, [this] { emit viewClicked(this); });
    paint(false);
}

void TMedModFra::Init()
{
    int y = 10;
    const QList<QLabel *> values{lblDate, lblTime, lblSyn, lblReturnPhone};
    for (int i = 0; i < values.size(); ++i) {
        QLabel *t = m_titles[i];
        t->adjustSize();
        t->setGeometry(15, y, t->width(), 24);
        const int w = width() - 30 - t->width();
        const int h = qMax(24, values[i]->wordWrap() ? values[i]->heightForWidth(w) : 24);
        values[i]->setGeometry(15 + t->width(), y, w, h);
        y += h + 10;
    }
    pnlView->move((width() - pnlView->width()) / 2, y + 5);
    pnlView->setMask(Gui::roundRegion(0, 0, pnlView->width(), pnlView->height(), 10));
    resize(width(), pnlView->y() + pnlView->height() + 15);
    setMask(Gui::roundRegion(0, 0, width(), height(), 10));
}

void TMedModFra::setSelected(bool selected)
{
    m_selected = selected;
    paint(false);
}

void TMedModFra::paint(bool hover)
{
    Gui::fill(this, m_selected ? kSelected : hover ? kHover : kList);
    const QColor text = m_selected ? QColor(Qt::white) : QColor(Qt::black);
    QList<QLabel *> all = m_titles;
    all << lblDate << lblTime << lblSyn << lblReturnPhone;
    for (QLabel *l : all) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, text);
        l->setPalette(p);
    }
    pnlView->setColors(m_selected ? QColor(Qt::white) : kButton, m_selected ? kSelected : QColor(Qt::black));
}

void TMedModFra::enterEvent(QEnterEvent *e)
{
    paint(true);
    QFrame::enterEvent(e);
}

void TMedModFra::leaveEvent(QEvent *e)
{
    paint(false);
    QFrame::leaveEvent(e);
}
