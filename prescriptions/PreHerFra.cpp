#include "prescriptions/PreHerFra.h"

#include "core/Icons.h"
#include "core/Panel.h"

#include <QAction>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

TPreHerFra::TPreHerFra(const QString &name, QWidget *parent) : QFrame(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("TPreHerFra { background: #f4f6fa; border: 1px solid #d3dbe8; border-radius: 5px; }"
                                 "QLineEdit { border: 1px solid #c8c8c8; border-radius: 5px; background: white;"
                                 " padding: 0 3px; }"));
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->hide();
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    edtDosage = new QLineEdit(this);
    edtDosage->setObjectName(QStringLiteral("edtDosage"));
    lblUnit = new QLabel(this);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    imgChange = new QLabel(this);
    imgChange->setObjectName(QStringLiteral("imgChange"));
    imgChange->setPixmap(Gui::iconPixmap(QStringLiteral("view-refresh"), 14));
    imgChange->hide();
    imgDel = new QLabel(this);
    imgDel->setObjectName(QStringLiteral("imgDel"));
    imgDel->setPixmap(Gui::iconPixmap(QStringLiteral("edit-delete"), 14));
    imgDel->setCursor(Qt::PointingHandCursor);
    imgDel->setToolTip(QStringLiteral("删除"));
    imgDel->hide();

    pm = new QMenu(this);
    pm->setObjectName(QStringLiteral("pm"));
    QAction *left = pm->addAction(Gui::icon(QStringLiteral("go-previous")), QStringLiteral("前移"));
    left->setObjectName(QStringLiteral("N1"));
    QAction *right = pm->addAction(Gui::icon(QStringLiteral("go-next")), QStringLiteral("后移"));
    right->setObjectName(QStringLiteral("N2"));
    pm->addSeparator();
    QAction *del = pm->addAction(Gui::icon(QStringLiteral("edit-delete")), QStringLiteral("删除"));
    del->setObjectName(QStringLiteral("N3"));
    connect(left, &QAction::triggered, this, [this] { emit moveClicked(-1); });
    connect(right, &QAction::triggered, this, [this] { emit moveClicked(1); });
    connect(del, &QAction::triggered, this, &TPreHerFra::deleteClicked);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { pm->popup(mapToGlobal(p)); });

    connect(edtDosage, &QLineEdit::textEdited, this, &TPreHerFra::dosageEdited);
    for (QWidget *w : {static_cast<QWidget *>(lblName), static_cast<QWidget *>(lblUnit),
                       static_cast<QWidget *>(edtDosage), static_cast<QWidget *>(imgDel)})
        w->installEventFilter(this);
    Init();
}

void TPreHerFra::Init()
{
    resize(200, 35);
    QFont f = font();
    f.setPointSize(12);
    lblName->setFont(f);
    edtDosage->setFont(f);
    lblUnit->setFont(f);
    lblName->setGeometry(5, 0, 84, 35);
    lblName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edtDosage->setGeometry(90, (35 - 27) / 2, 60, 27);
    lblUnit->adjustSize();
    lblUnit->move(edtDosage->geometry().right() + 11, (35 - lblUnit->height()) / 2);
    imgChange->setGeometry(width() - 34, 10, 15, 15);
    imgDel->setGeometry(width() - 18, 10, 15, 15);
}

void TPreHerFra::showChip(const QString &name, const QString &dosage, const QString &unit)
{
    lblName->setText(name);
    lblName->setToolTip(name);
    if (edtDosage->text() != dosage)
        edtDosage->setText(dosage);
    if (lblUnit->text() != unit) {
        lblUnit->setText(unit);
        lblUnit->adjustSize();
        lblUnit->move(edtDosage->geometry().right() + 11, (35 - lblUnit->height()) / 2);
    }
}

bool TPreHerFra::eventFilter(QObject *o, QEvent *e)
{
    if (o == imgDel && e->type() == QEvent::MouseButtonRelease) {
        emit deleteClicked();
        return true;
    }
    if (e->type() == QEvent::Enter && (o == lblName || o == lblUnit || o == edtDosage)) {
        edtDosage->setFocus();
        edtDosage->selectAll();
    }
    return QFrame::eventFilter(o, e);
}

void TPreHerFra::enterEvent(QEnterEvent *e)
{
    QFrame::enterEvent(e);
    imgDel->setVisible(!lblName->text().isEmpty());
    imgDel->raise();
}

void TPreHerFra::leaveEvent(QEvent *e)
{
    QFrame::leaveEvent(e);
    imgDel->hide();
}

void TPreHerFra::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    Gui::setRoundMask(this, Gui::roundRegion(0, 0, width(), height(), 5));
}
