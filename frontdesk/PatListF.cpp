#include "frontdesk/PatListF.h"

#include "core/Panel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {
const quint32 kHover = 13947601;
const quint32 kLink = 15760934; // the program's blue

// left, width: name, gender, age, telephone, address, day added, package, balance, then the four actions.
const QList<QPair<int, int>> kColumns = {{10, 100}, {115, 44}, {164, 52}, {222, 118}, {346, 150}, {502, 104},
                                         {612, 64}, {682, 112}, {800, 122}, {928, 80}, {1014, 80}, {1100, 80}};
}

const QList<QPair<int, int>> &TPatListFrame::columns()
{
    return kColumns;
}

int TPatListFrame::rowWidth()
{
    return kColumns.last().first + kColumns.last().second + 10;
}

TPatListFrame::TPatListFrame(const QString &name, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(name);
    setAutoFillBackground(true);
    resize(rowWidth(), 50);
    const char *names[] = {"lblName", "lblGender", "lblAge", "lblTel", "lblAddress", "lblWrDate",
                           "lblVIP",  "lblPay",    "lblMed", "lblApp", "lblLL",      "lblUpt"};
    QList<QLabel *> labels;
    QFont f = font();
    f.setPointSize(12);
    for (int i = 0; i < 12; ++i) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(names[i]));
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(kColumns[i].first, 0, kColumns[i].second, 50);
        labels << l;
    }
    lblName = labels[0];
    lblGender = labels[1];
    lblAge = labels[2];
    lblTel = labels[3];
    lblAddress = labels[4];
    lblWrDate = labels[5];
    lblVIP = labels[6];
    lblPay = labels[7];
    lblMed = labels[8];
    lblApp = labels[9];
    lblLL = labels[10];
    lblUpt = labels[11];
    lblMed->setText(QStringLiteral("查看病历/回访"));
    lblApp->setText(QStringLiteral("添加预约"));
    lblLL->setText(QStringLiteral("理疗登记"));
    lblUpt->setText(QStringLiteral("修改资料"));
    for (QLabel *l : {lblAddress, lblVIP, lblPay, lblMed, lblApp, lblLL, lblUpt}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    for (QLabel *l : {lblVIP, lblPay, lblMed, lblApp, lblLL, lblUpt}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Gui::winColor(kLink));
        l->setPalette(p);
    }
    setBgColor(Qt::white);
}

void TPatListFrame::setBgColor(const QColor &c)
{
    bgColor = c;
    paintRow(c);
}

void TPatListFrame::paintRow(const QColor &c)
{
    Gui::fill(this, c);
}

void TPatListFrame::setAddressText(const QString &address)
{
    m_address = address;
    lblAddress->setText(lblAddress->fontMetrics().elidedText(address, Qt::ElideRight, lblAddress->width() - 4));
    lblAddress->setToolTip(address);
}

void TPatListFrame::showCustomer(int patId, const QString &name, const QString &gender, const QString &age,
                                 const QString &tel, const QString &address, const QString &wrdate,
                                 int packageTagValue, const QString &vip, const QString &pay)
{
    PatId = patId;
    packageTag = QString::number(packageTagValue);
    lblName->setText(name);
    lblGender->setText(gender);
    lblAge->setText(age);
    lblTel->setText(tel);
    setAddressText(address);
    lblWrDate->setText(wrdate);
    lblVIP->setText(vip);
    lblPay->setText(pay);
}

void TPatListFrame::showEdited(const QString &name, const QString &gender, const QString &age, const QString &tel,
                               const QString &address)
{
    lblName->setText(name);
    lblGender->setText(gender);
    lblAge->setText(age);
    lblTel->setText(tel);
    setAddressText(address);
}

void TPatListFrame::enterEvent(QEnterEvent *e)
{
    paintRow(Gui::winColor(kHover));
    QFrame::enterEvent(e);
}

void TPatListFrame::leaveEvent(QEvent *e)
{
    paintRow(bgColor);
    QFrame::leaveEvent(e);
}

bool TPatListFrame::eventFilter(QObject *o, QEvent *e)
{
    auto *l = qobject_cast<QLabel *>(o);
    if (!l)
        return QFrame::eventFilter(o, e);
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
        QFont f = l->font();
        f.setUnderline(e->type() == QEvent::Enter && l != lblAddress);
        l->setFont(f);
    } else if (e->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        Action a = Action::Address;
        if (l == lblMed)
            a = Action::Records;
        else if (l == lblVIP)
            a = Action::Package;
        else if (l == lblPay)
            a = Action::Balance;
        else if (l == lblUpt)
            a = Action::Edit;
        else if (l == lblApp)
            a = Action::Appointment;
        else if (l == lblLL)
            a = Action::Therapy;
        emit action(this, a);
        return true;
    }
    return QFrame::eventFilter(o, e);
}
