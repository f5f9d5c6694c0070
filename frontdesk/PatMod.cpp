#include "frontdesk/PatMod.h"

#include "core/Panel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {
const QColor kList(240, 243, 247);
const QColor kOpen(38, 126, 240);
const QColor kHover(228, 231, 236);
const QColor kButton(209, 210, 212);
const QColor kButtonHover(202, 203, 206);
constexpr int kWidth = 240;
constexpr int kLine = 26;
}

TPatModFra::TPatModFra(const QString &name, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(name);
    setAutoFillBackground(true);
    resize(kWidth, 200);
    QFont f = font();
    f.setPointSize(12);
    auto label = [this, &f](const char *n, const QString &text = QString()) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(n));
        l->setFont(f);
        return l;
    };
    lblDateTit = label("lblDateTit", QStringLiteral("日期："));
    lblDate = label("lblDate");
    lblName = label("lblName");
    QFont bold = f;
    bold.setBold(true);
    lblName->setFont(bold);
    lblGender = label("lblGender");
    lblAge = label("lblAge");
    lblTel = label("lblTel");
    lblSyn = label("lblSyn");
    lblSyn->setWordWrap(true);
    lblFee = label("lblFee");
    lblClinicTimes = label("lblClinicTimes");
    lblClinicTimes->setToolTip(QStringLiteral("点击查看病历"));
    lblClinicTimes->setCursor(Qt::PointingHandCursor);
    lblClinicTimes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblClinicTimes->installEventFilter(this);
    lblredt = label("lblredt");
    lblredt->hide();

    spState = new QFrame(this);
    spState->setObjectName(QStringLiteral("spState"));
    spState->setStyleSheet(QStringLiteral("QFrame#spState { background: rgb(76, 175, 80); border-radius: 5px; }"));
    lblState = new QLabel(QStringLiteral("完成"), spState);
    lblState->setObjectName(QStringLiteral("lblState"));
    QFont sf = f;
    sf.setPointSize(10);
    lblState->setFont(sf);
    lblState->setAlignment(Qt::AlignCenter);
    lblState->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    spState->hide();

    QFont bf = f;
    bf.setPointSize(11);
    lblZL = new TPanel(QStringLiteral("lblZL"), this, QStringLiteral("诊疗"));
    lblZL->setFont(bf);
    lblZL->setCursor(Qt::PointingHandCursor);
    lblZL->resize(130, 30);
    pnlBL = new TPanel(QStringLiteral("pnlBL"), this, QStringLiteral("历史记录"));
    pnlBL->setFont(bf);
    pnlBL->setCursor(Qt::PointingHandCursor);
    pnlBL->resize(80, 30);
    for (TPanel *b : {lblZL, pnlBL}) {
        b->setMask(Gui::roundRegion(0, 0, b->width(), b->height(), 10));
        b->installEventFilter(this);
    }
    connect(lblZL, &TPanel::clicked, this, [this] { emit zlClicked(this); });
    connect(pnlBL, &TPanel::clicked, this, [this] { emit blClicked(this); });
    paintColors(false);
}

void TPatModFra::Init()
{
    const int w = width();
    int y = 10;
    auto line = [&](QLabel *l, int x, int width) {
        l->setGeometry(x, y, width, kLine);
    };
    if (!lblDate->isHidden()) {
        lblDateTit->adjustSize();
        line(lblDateTit, 10, lblDateTit->width());
        line(lblDate, 10 + lblDateTit->width(), 140);
        y += kLine + 4;
    }
    if (!lblredt->isHidden()) {
        line(lblredt, 10, w - 20);
        y += kLine + 4;
    }
    spState->setGeometry(w - 62, 12, 52, 22);
    lblState->setGeometry(0, 0, 52, 22);
    lblName->adjustSize();
    const int nameW = qMin(lblName->width(), w - 120);
    line(lblName, 10, nameW);
    lblGender->adjustSize();
    line(lblGender, 10 + nameW + 10, lblGender->width());
    lblAge->adjustSize();
    line(lblAge, lblGender->x() + lblGender->width() + 10, qMin(lblAge->width(), w - 10 - lblGender->x() - lblGender->width() - 10));
    y += kLine + 4;
    line(lblTel, 10, w - 20);
    y += kLine + 4;
    const int synH = qMax(kLine, lblSyn->heightForWidth(w - 20));
    lblSyn->setGeometry(10, y, w - 20, synH);
    y += synH + 4;
    if (!lblFee->isHidden() || !lblClinicTimes->isHidden()) {
        line(lblFee, 10, 140);
        line(lblClinicTimes, w - 90, 80);
        y += kLine + 4;
    }
    y += 6;
    lblZL->move(10, y);
    pnlBL->move(w - 10 - pnlBL->width(), y);
    resize(w, y + lblZL->height() + 15);
    setMask(Gui::roundRegion(0, 0, width(), height(), 10));
}

void TPatModFra::Clear()
{
    clinicState = ClinicState::Open;
    Selected = false;
    hide();
    m_hover = false;
    paintColors(false);
    showBadge(false);
}

void TPatModFra::setSelected(bool selected)
{
    Selected = selected;
    paintColors(m_hover);
}

void TPatModFra::showBadge(bool shown, const QString &caption)
{
    if (!caption.isEmpty())
        lblState->setText(caption);
    spState->setVisible(shown);
}

bool TPatModFra::badgeShown() const
{
    return !spState->isHidden();
}

void TPatModFra::setAction(Action action)
{
    m_action = action;
    lblZL->setText(action == Action::Consult   ? QStringLiteral("诊疗")
                   : action == Action::Therapy ? QStringLiteral("理疗")
                                               : QStringLiteral("查看"));
}

void TPatModFra::paintColors(bool hover)
{
    const bool open = Selected;
    Gui::fill(this, open ? kOpen : hover ? kHover : kList);
    const QColor text = open ? QColor(Qt::white) : QColor(Qt::black);
    for (QLabel *l : {lblDateTit, lblDate, lblName, lblGender, lblAge, lblTel, lblSyn, lblFee, lblClinicTimes, lblredt}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, text);
        l->setPalette(p);
    }
    for (TPanel *b : {lblZL, pnlBL})
        b->setColors(open ? QColor(Qt::white) : kButton, open ? kOpen : QColor(Qt::black));
}

void TPatModFra::enterEvent(QEnterEvent *e)
{
    m_hover = true;
    paintColors(true);
    QFrame::enterEvent(e);
}

void TPatModFra::leaveEvent(QEvent *e)
{
    m_hover = false;
    paintColors(false);
    QFrame::leaveEvent(e);
}

void TPatModFra::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    setMask(Gui::roundRegion(0, 0, width(), height(), 10));
}

bool TPatModFra::eventFilter(QObject *o, QEvent *e)
{
    if (o == lblClinicTimes) {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            emit clinicTimesClicked(this);
            return true;
        }
        if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
            QFont f = lblClinicTimes->font();
            f.setUnderline(e->type() == QEvent::Enter);
            lblClinicTimes->setFont(f);
        }
    } else if (!Selected && (o == lblZL || o == pnlBL)) {
        auto *b = static_cast<TPanel *>(o);
        if (e->type() == QEvent::Enter)
            b->setColors(kButtonHover);
        else if (e->type() == QEvent::Leave)
            b->setColors(kButton);
    }
    return QFrame::eventFilter(o, e);
}
