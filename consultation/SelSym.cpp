#include "consultation/SelSym.h"

#include "core/Icons.h"
#include "core/MainWin.h"
#include "core/Panel.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kHeight = 30;

QLabel *icon(QWidget *parent, const char *name, const QPixmap &picture, int size, const QString &hint)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setPixmap(picture);
    l->resize(size, size);
    l->setToolTip(hint);
    l->setCursor(Qt::PointingHandCursor);
    l->hide();
    return l;
}
} // namespace

QColor TSelSymFra::primaryColor()
{
    return Gui::winColor(15197668);
}

TSelSymFra::TSelSymFra(const QString &name, QWidget *parent) : QFrame(parent)
{
    setObjectName(name);
    resize(60, kHeight);

    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont f(QStringLiteral("微软雅黑"));
    f.setPointSize(12);
    lblName->setFont(f);
    QPalette p = lblName->palette();
    p.setColor(QPalette::WindowText, Gui::winColor(2038038));
    lblName->setPalette(p);
    lblName->setCursor(Qt::PointingHandCursor);
    lblName->installEventFilter(this);

    imgAdd = icon(this, "imgAdd", Gui::iconPixmap(QStringLiteral("help-hint"), 24), 24, QStringLiteral("查看问诊提示"));
    imgAdd1 = icon(this, "imgAdd1", Gui::iconPixmap(QStringLiteral("games-hint"), 24), 24, QStringLiteral("点击查看问诊提示"));
    imgHelp = icon(this, "imgHelp", Gui::iconPixmap(QStringLiteral("image-x-generic"), 16),
        16, QStringLiteral("查看舌象图片"));
    imgYF = icon(this, "imgYF", Gui::iconPixmap(QStringLiteral("bookmarks"), 16), 16, QStringLiteral("查看名医验方"));
    for (QLabel *l : {imgAdd, imgAdd1, imgYF})
        l->installEventFilter(this);

    pnlL = new QFrame(this);
    pnlL->setObjectName(QStringLiteral("pnlL"));
    pnlL->setAutoFillBackground(true);
    QPalette lp = pnlL->palette();
    lp.setColor(QPalette::Window, Gui::winColor(11513775));
    pnlL->setPalette(lp);
    pnlL->hide();
}

void TSelSymFra::setChip(const Chips::Chip &chip, bool formulaIcon)
{
    m_chip = chip;
    lblName->setText(chip.caption);
    QFont f = lblName->font();
    f.setItalic(chip.italic());
    lblName->setFont(f);
    const bool hint = chip.childTag == kFlagSet || chip.depId > 0;
    imgAdd->setVisible(hint);
    imgAdd1->hide();
    if (chip.classId == FindingClass::Syndrome) {
        imgYF->setToolTip(QStringLiteral("查看名医验方"));
        imgYF->setVisible(chip.mdTag == kFlagSet);
    } else {
        imgYF->setToolTip(QStringLiteral("查看方剂"));
        imgYF->setVisible(formulaIcon && !Chips::noEntry(chip.id));
    }
    pnlL->setVisible(imgAdd->isVisible() || imgYF->isVisible());
    SetWidth();
    update();
}

void TSelSymFra::SetWidth()
{
    lblName->adjustSize();
    lblName->move(5, (height() - lblName->height()) / 2);
    const int right = lblName->x() + lblName->width();
    imgYF->move(right + 5, (height() - imgYF->height()) / 2);
    if (!imgYF->isHidden()) {
        imgAdd->move(imgAdd->isHidden() ? imgYF->x() : imgYF->x() + imgYF->width() + 5, (height() - imgAdd->height()) / 2);
    } else {
        imgHelp->move(right + 5, (height() - imgHelp->height()) / 2);
        imgAdd->move(imgHelp->x(), (height() - imgAdd->height()) / 2);
    }
    imgAdd1->move(imgAdd->pos());
    int w = right + 5;
    if (!imgAdd->isHidden())
        w = imgAdd->x() + imgAdd->width() + 5;
    else if (!imgYF->isHidden())
        w = imgYF->x() + imgYF->width() + 5;
    else if (!imgHelp->isHidden())
        w = imgHelp->x() + imgHelp->width() + 5;
    resize(w, kHeight);
    pnlL->setGeometry(3, kHeight - 2, w - 6, 1);
}

void TSelSymFra::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = m_chip.primary ? primaryColor() : QColor(Qt::white);
    p.setPen(QPen(m_chip.primary ? primaryColor().darker(115) : QColor(220, 223, 230), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

bool TSelSymFra::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        if (o == lblName)
            emit nameClicked();
        else if (o == imgAdd || o == imgAdd1)
            emit hintClicked();
        else if (o == imgYF)
            emit formulaClicked();
    } else if (e->type() == QEvent::Enter && o == imgAdd) {
        imgAdd->hide();
        imgAdd1->show();
    } else if (e->type() == QEvent::Leave && o == imgAdd1) {
        imgAdd1->hide();
        imgAdd->show();
    }
    return QFrame::eventFilter(o, e);
}

void TSelSymFra::contextMenuEvent(QContextMenuEvent *e)
{
    emit menuRequested(e->globalPos());
    e->accept();
}

// ---------------------------------------------------------------------------------------------

TEdtSelSymFrm::TEdtSelSymFrm(QWidget *parent) : TBaseFrm(parent, QStringLiteral("症状完整性补充"))
{
    setObjectName(QStringLiteral("EdtSelSymFrm"));
    resize(613, 258);
    auto *lbl = new QLabel(QStringLiteral("症状"), pnlBaseCenter);
    lbl->setGeometry(30, 40, 50, 35);
    edtName = new QLineEdit(pnlBaseCenter);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setGeometry(80, 40, 450, 35);
    pnlComp = new TPanel(QStringLiteral("pnlComp"), pnlBaseCenter, QStringLiteral("确定"));
    pnlComp->setGeometry(255, 100, 100, 30);
    pnlComp->setColors(Gui::winColor(16053491), Qt::black);
    pnlComp->setCursor(Qt::PointingHandCursor);
    lblNote = new QLabel(QStringLiteral("提示：症状完整性补充，不可修改症状原本的意义"), pnlBaseCenter);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    QPalette p = lblNote->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    lblNote->setPalette(p);
    lblNote->setGeometry(80, 150, 450, 25);

    connect(pnlComp, &TPanel::clicked, this, &TEdtSelSymFrm::pnlCompClick);
    connect(edtName, &QLineEdit::returnPressed, this, &TEdtSelSymFrm::pnlCompClick);
    connect(pnlComp, &TPanel::mouseEntered, this, [this] { pnlComp->setColors(Gui::winColor(14605531)); });
    connect(pnlComp, &TPanel::mouseLeft, this, [this] { pnlComp->setColors(Gui::winColor(16053491)); });
}

void TEdtSelSymFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    TMainWinFrm::SetPnlRgn(pnlComp);
}

void TEdtSelSymFrm::pnlCompClick()
{
    if (edtName->text().isEmpty())
        return;
    emit completed(edtName->text());
    close();
}
