/*
 * Fills one shared window with an acupoint's text and picture, found by its id. GetAcu looks the
 * point up, fills the widgets and keeps the picture's path. The event filter turns a double click
 * on the picture into imgAcuDblClick, which opens the file at that kept path, so the click has a
 * target once GetAcu has succeeded.
 */
#include "prescriptions/ViewAcu.h"

#include "core/Interaction.h"
#include "core/Texts.h"
#include "core/UDMServer.h"
#include "knowledge/AcuUptLogic.h"
#include "knowledge/KnowledgeHooks.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTextEdit>

TViewAcuFrm *TViewAcuFrm::instance(QWidget *parent)
{
    // QPointer turns null when the window is destroyed, so the next call builds a new one. The
    // parent counts only for the call that creates the window.
    static QPointer<TViewAcuFrm> frm;
    if (!frm)
        frm = new TViewAcuFrm(parent);
    return frm;
}

TViewAcuFrm::TViewAcuFrm(QWidget *parent) : TBaseFrm(parent, QStringLiteral("穴位"))
{
    setObjectName(QStringLiteral("ViewAcuFrm"));
    resize(910, 584);
    QFont f12 = font();
    f12.setPointSize(12);
    edtContent = new QTextEdit(center());
    edtContent->setObjectName(QStringLiteral("edtContent"));
    edtContent->setFrameShape(QFrame::NoFrame);
    edtContent->setFont(f12);
    edtContent->setReadOnly(true);
    // Has to follow setReadOnly, which sets interaction flags of its own that still let the mouse
    // select text.
    edtContent->setTextInteractionFlags(Qt::NoTextInteraction);
    edtContent->setGeometry(15, 15, 473, 481);
    edtContent->installEventFilter(this);
    imgAcu = new QLabel(center());
    imgAcu->setObjectName(QStringLiteral("imgAcu"));
    imgAcu->setScaledContents(true);
    imgAcu->setGeometry(520, 30, 330, 297);
    imgAcu->setCursor(Qt::PointingHandCursor);
    imgAcu->installEventFilter(this);
    imgAcu->hide();
    lblNote = new QLabel(QStringLiteral("双击图片查看原图"), center());
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setStyleSheet(QStringLiteral("color: #7a869a;"));
    lblNote->adjustSize();
    lblNote->move(520 + (330 - lblNote->width()) / 2, 340);
}

bool TViewAcuFrm::GetAcu(const QString &acuId)
{
    TDMServer *dm = TDMServer::current();
    bool ok = false;
    const int aid = acuId.toInt(&ok);
    if (!dm || !ok)
        return false;
    // The lookup comes before the first widget is touched, so a failed call keeps the previous
    // point on screen.
    const AcuUpt::Found f = AcuUpt::FindById(*dm, aid);
    if (!f.ok || !f.point)
        return false;
    id = acuId;
    edtContent->clear();
    imgAcu->hide();
    setTitle(QStringLiteral("穴位 ") + f.point->name);
    path = AcuUpt::picturePath(dm->programDir(), f.point->imgUrl);
    QPixmap pm;
    if (!path.isEmpty() && QFileInfo::exists(path))
        pm.load(path);
    QString text = f.point->content;
    if (!f.point->pos.isEmpty())
        text += QStringLiteral("\n\n【定位】") + f.point->pos;
    if (!f.point->oper.isEmpty())
        text += QStringLiteral("\n\n【操作】") + f.point->oper;
    edtContent->setPlainText(text);
    // pm stays null when the file is missing or cannot be read as a picture; the label then
    // remains hidden by the hide() above instead of showing the previous point's picture.
    if (!pm.isNull()) {
        imgAcu->setPixmap(pm);
        imgAcu->show();
    }
    return true;
}

void TViewAcuFrm::imgAcuDblClick()
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (const auto view = KnowledgeHooks::pictureViewer.get())
        view(parentWidget(), path);
    else
        Interaction::current().showMessage(Texts::kNotInstalled);
}

bool TViewAcuFrm::eventFilter(QObject *o, QEvent *e)
{
    if (o == edtContent && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() != Qt::Key_Escape) {
        // The description is the clinic's text: a key press empties the clipboard and copies nothing.
        QGuiApplication::clipboard()->clear();
        return true;
    }
    if (o == imgAcu && e->type() == QEvent::MouseButtonDblClick) {
        imgAcuDblClick();
        return true;
    }
    return TBaseFrm::eventFilter(o, e);
}
