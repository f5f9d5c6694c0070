#include "prescriptions/HerbModFra.h"

#include "core/Icons.h"
#include "core/Panel.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

THerbModFra::THerbModFra(const QString &name, QWidget *parent) : QFrame(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("THerbModFra { background: #f4f4f4; border: 1px solid #dcdcdc; border-radius: 5px; }"
                                 "QLineEdit { border: 1px solid #c8c8c8; border-radius: 5px; background: white;"
                                 " padding: 0 3px; }"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtDosage = new QLineEdit(this);
    edtDosage->setObjectName(QStringLiteral("edtDosage"));
    lblUnit = new QLabel(QStringLiteral("g"), this);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    imgDel = new QLabel(this);
    imgDel->setObjectName(QStringLiteral("imgDel"));
    imgDel->setPixmap(Gui::iconPixmap(QStringLiteral("edit-delete"), 14));
    imgDel->setCursor(Qt::PointingHandCursor);
    imgDel->setToolTip(QStringLiteral("删除"));
    imgDel->hide();
    imgDel->installEventFilter(this);
    init();
}

void THerbModFra::init()
{
    resize(190, 40);
    QFont f = font();
    f.setPointSize(12);
    edtName->setFont(f);
    edtDosage->setFont(f);
    lblUnit->setFont(f);
    edtName->setGeometry(5, (40 - 30) / 2, 110, 30);
    edtDosage->setGeometry(edtName->geometry().right() + 1, edtName->y(), 50, 30);
    lblUnit->adjustSize();
    lblUnit->move(edtDosage->geometry().right() + 6, (40 - lblUnit->height()) / 2);
    imgDel->setGeometry(width() - 16, 1, 15, 15);
}

void THerbModFra::showCell(const QString &name, const QString &dosage, const QString &unit, bool red, bool hint)
{
    if (edtName->text() != name)
        edtName->setText(name);
    if (edtDosage->text() != dosage)
        edtDosage->setText(dosage);
    if (lblUnit->text() != unit) {
        lblUnit->setText(unit);
        lblUnit->adjustSize();
    }
    // Set again unchanged, a style sheet still polishes the box anew: a page's clearing would do it 32 times.
    if (const QString sheet = red ? QStringLiteral("color: red;") : QString(); edtName->styleSheet() != sheet)
        edtName->setStyleSheet(sheet);
    edtName->setPlaceholderText(hint ? QStringLiteral("中药名") : QString());
    edtDosage->setPlaceholderText(hint ? QStringLiteral("剂量") : QString());
    if (name.isEmpty())
        imgDel->hide();
}

void THerbModFra::enterEvent(QEnterEvent *e)
{
    QFrame::enterEvent(e);
    imgDel->setVisible(!edtName->text().isEmpty());
    imgDel->raise();
}

void THerbModFra::leaveEvent(QEvent *e)
{
    QFrame::leaveEvent(e);
    imgDel->hide();
}

bool THerbModFra::eventFilter(QObject *o, QEvent *e)
{
    if (o == imgDel && e->type() == QEvent::MouseButtonRelease) {
        emit deleteClicked();
        return true;
    }
    return QFrame::eventFilter(o, e);
}

void THerbModFra::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    Gui::setRoundMask(this, Gui::roundRegion(0, 0, width(), height(), 5));
}
