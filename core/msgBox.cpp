#include "msgBox.h"

#include "Panel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWindow>

TMsgBoxFrm::TMsgBoxFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("提示"))
{
    setObjectName(QStringLiteral("MsgBoxFrm"));
    resize(435, 234);
    setModal(true);
    // The box has no field to type in: it takes the keys itself.
    setFocusPolicy(Qt::StrongFocus);

    lblMsg = new QLabel(pnlBaseCenter);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    QFont f = lblMsg->font();
    f.setPixelSize(14);
    lblMsg->setFont(f);

    pnlViewMore = new TPanel(QStringLiteral("pnlViewMore"), pnlBaseCenter, QStringLiteral("确定"));
    pnlViewMore->setCursor(Qt::PointingHandCursor);
    connect(pnlViewMore, &TPanel::clicked, this, &QDialog::accept);

    pnlCancel = new TPanel(QStringLiteral("pnlCancel"), pnlBaseCenter, QStringLiteral("取消"));
    pnlCancel->setCursor(Qt::PointingHandCursor);
    connect(pnlCancel, &TPanel::clicked, this, &QDialog::reject);
    for (TPanel *button : {pnlViewMore, pnlCancel}) {
        connect(button, &TPanel::mouseEntered, this, [this, button] { markDefault(button); });
        connect(button, &TPanel::mouseLeft, this, [this] { markDefault(); });
    }
    markDefault();
    pnlCancel->hide();
}

// The button Enter answers with is the blue one, the other grey; each lighter under the mouse.
void TMsgBoxFrm::markDefault(const TPanel *hovered)
{
    for (TPanel *button : {pnlViewMore, pnlCancel}) {
        const bool blue = (button == pnlCancel) == m_noByDefault;
        const bool hover = button == hovered;
        if (blue)
            button->setColors(Gui::winColor(hover ? Gui::kBlueHover : Gui::kBlue), Qt::white);
        else
            button->setColors(hover ? QColor(220, 224, 230) : QColor(236, 239, 243), QColor(50, 50, 50));
    }
}

void TMsgBoxFrm::layoutButtons()
{
    const int cw = pnlBaseCenter->width();
    lblMsg->setGeometry((cw - 393) / 2, 30, 393, 73);
    if (pnlCancel->isHidden()) {
        pnlViewMore->setGeometry((cw - 120) / 2, 125, 120, 28);
    } else {
        const int gap = 20;
        const int left = (cw - 2 * 120 - gap) / 2;
        pnlViewMore->setGeometry(left, 125, 120, 28);
        pnlCancel->setGeometry(left + 120 + gap, 125, 120, 28);
        pnlCancel->setMask(Gui::roundRegion(0, 0, 120, 28, 5));
    }
    pnlViewMore->setMask(Gui::roundRegion(0, 0, 120, 28, 5));
}

void TMsgBoxFrm::showEvent(QShowEvent *e)
{
    TBaseFrm::showEvent(e);
    layoutButtons();
    setFocus();
}

void TMsgBoxFrm::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_noByDefault && !pnlCancel->isHidden())
            reject();
        else
            accept();
        return;
    default:
        // Esc rejects, as in every dialog.
        TBaseFrm::keyPressEvent(e);
    }
}

QWidget *TMsgBoxFrm::ownerWindow()
{
    // The window the user works in: a modal dialog first, else the active window, else the window of
    // the keyboard focus; never a message box itself, but the window that box stands over (a message
    // that comes while another is read opens over the same window).
    QWidget *candidates[] = {QApplication::activeModalWidget(), QApplication::activeWindow(),
                             QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr};
    for (QWidget *w : candidates) {
        while (w && qobject_cast<TMsgBoxFrm *>(w->window()))
            w = w->window()->parentWidget();
        if (w && w->isVisible())
            return w->window();
    }
    return nullptr;
}

void TMsgBoxFrm::placeOverActiveWindow()
{
    placeOver(ownerWindow());
}

void TMsgBoxFrm::placeOver(QWidget *owner)
{
    if (owner == this || (owner && !owner->isVisible()))
        owner = nullptr;
    if (owner)
        owner = owner->window();
    // A child window of its owner: the window manager keeps it above that window and centres it there,
    // and it goes with the owner when the owner is closed for good.
    // (A box already up stays where it is: reparenting would hide it.)
    if (parentWidget() != owner && !isVisible())
        setParent(owner, windowFlags());
    QScreen *screen = owner ? owner->screen() : nullptr;
    if (!screen)
        screen = QApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect();
    const QRect area = owner ? owner->frameGeometry() : avail;
    QPoint pos = area.center() - QPoint(width() / 2, height() / 2);
    // A window near the screen's edge (the password dialog at the main window's right edge) must not
    // push the box off the screen.
    if (avail.isValid()) {
        pos.setX(qBound(avail.left(), pos.x(), qMax(avail.left(), avail.right() + 1 - width())));
        pos.setY(qBound(avail.top(), pos.y(), qMax(avail.top(), avail.bottom() + 1 - height())));
    }
    move(pos);
    winId();
    if (QWindow *w = windowHandle())
        w->setTransientParent(owner ? owner->windowHandle() : nullptr);
}

void TMsgBoxFrm::prepareMessage(const QString &msg)
{
    setTitle(QStringLiteral("提示"));
    m_noByDefault = false;
    markDefault();
    lblMsg->setText(msg);
    pnlViewMore->setText(QStringLiteral("确定"));
    pnlCancel->hide();
    placeOverActiveWindow();
}

void TMsgBoxFrm::prepareQuestion(const QString &msg, const QString &title, const QString &okText,
                                 const QString &cancelText, bool noByDefault)
{
    setTitle(title);
    m_noByDefault = noByDefault;
    markDefault();
    lblMsg->setText(msg);
    pnlViewMore->setText(okText);
    pnlCancel->setText(cancelText);
    pnlCancel->show();
    placeOverActiveWindow();
}

void TMsgBoxFrm::showModal(const QString &msg)
{
    prepareMessage(msg);
    exec();
}

bool TMsgBoxFrm::askModal(const QString &msg, const QString &title, const QString &okText, const QString &cancelText,
                          bool noByDefault)
{
    prepareQuestion(msg, title, okText, cancelText, noByDefault);
    return exec() == QDialog::Accepted;
}

TMsgBoxFrm *msgBoxInstance()
{
    static QPointer<TMsgBoxFrm> box;
    if (!box)
        box = new TMsgBoxFrm();
    return box;
}
