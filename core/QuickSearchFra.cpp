#include "QuickSearchFra.h"

#include "Interaction.h"
#include "Panel.h"
#include "Shell.h"

#include <QLabel>
#include <QUrl>

namespace {
const QColor kRowColor(250, 250, 250);
const QColor kHotColor(193, 193, 193);
}

TSearchModFra::TSearchModFra(const QString &name, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(name);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    pnlView = new TPanel(QStringLiteral("pnlView"), this, QStringLiteral("查看"));
    pnlView->setColors(Gui::winColor(Gui::kBlue), Qt::white);
    pnlView->setCursor(Qt::PointingHandCursor);
    connect(pnlView, &TPanel::clicked, this, &TSearchModFra::pnlViewClick);
    connect(pnlView, &TPanel::mouseEntered, this, [this] { Gui::fill(this, kHotColor); });
    Gui::fill(this, kRowColor);
}

void TSearchModFra::Init()
{
    resize(360, 35);
    QFont f = lblName->font();
    f.setPointSize(11);
    lblName->setFont(f);
    pnlView->resize(100, 30);
    pnlView->move(width() - pnlView->width() - 5, (height() - pnlView->height()) / 2);
    lblName->setGeometry(5, 0, pnlView->x() - 10, height());
    lblName->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    setMask(Gui::roundRegion(0, 0, width(), height(), 5));
    pnlView->setMask(Gui::roundRegion(0, 0, pnlView->width(), pnlView->height(), 5));
}

void TSearchModFra::setRow(const QString &name, const QString &rowId, EntryType rowTypes, qint32 tag,
                           const QString &rowUrl, const QString &caption)
{
    lblName->setText(name);
    id = rowId;
    types = rowTypes;
    mdTag = tag;
    // A row without its own page address opens nothing rather than another entry's page.
    url = rowUrl;
    pnlView->setText(caption);
    setSelected(false);
}

void TSearchModFra::pnlViewClick()
{
    if (mdTag != 0) {
        emit personalFormulas(id, lblName->text());
        return;
    }
    if (!url.isEmpty()) {
        Shell::openUrl(QUrl(url));
        return;
    }
    // Syndromes, herbs and formulas have pages: only the missing site address keeps them closed.
    const bool hasPage = types == EntryType::Syndrome || types == EntryType::Herb || types == EntryType::Formula;
    Interaction::current().showMessage(hasPage ? QuickSearch::kMsgNoSite : QuickSearch::kMsgNoPage);
}

void TSearchModFra::setSelected(bool on)
{
    m_selected = on;
    Gui::fill(this, on ? kHotColor : kRowColor);
}

void TSearchModFra::enterEvent(QEnterEvent *e)
{
    Gui::fill(this, kHotColor);
    QFrame::enterEvent(e);
}

void TSearchModFra::leaveEvent(QEvent *e)
{
    Gui::fill(this, m_selected ? kHotColor : kRowColor);
    QFrame::leaveEvent(e);
}
