#include "msgBox.h"

#include "Panel.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

TMsgBoxFrm::TMsgBoxFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("提示"))
{
    setObjectName(QStringLiteral("MsgBoxFrm"));
    resize(435, 234);
    setModal(true);

    lblMsg = new QLabel(pnlBaseCenter);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    QFont f = lblMsg->font();
    f.setPixelSize(14);
    lblMsg->setFont(f);

    pnlViewMore = new TPanel(QStringLiteral("pnlViewMore"), pnlBaseCenter, QStringLiteral("确定"));
    Gui::makeBlueButton(pnlViewMore);
    connect(pnlViewMore, &TPanel::clicked, this, &QDialog::accept);
}

void TMsgBoxFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    const int cw = pnlBaseCenter->width();
    lblMsg->setGeometry((cw - 393) / 2, 30, 393, 73);
    pnlViewMore->setGeometry((cw - 120) / 2, 125, 120, 28);
    pnlViewMore->setMask(Gui::roundRegion(0, 0, 120, 28, 5));
}

void TMsgBoxFrm::showModal(const QString &msg)
{
    lblMsg->setText(msg);
    // Centred on the form that owns the moment, else on the screen.
    QWidget *owner = QApplication::activeWindow();
    if (owner == this)
        owner = nullptr;
    QRect area = owner ? owner->frameGeometry()
                       : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    exec();
}

TMsgBoxFrm *msgBoxInstance()
{
    static QPointer<TMsgBoxFrm> box;
    if (!box)
        box = new TMsgBoxFrm();
    return box;
}
