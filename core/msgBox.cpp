#include "msgBox.h"

#include "Panel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

namespace {
// The design: a box of 435 x 234 whose text area of 393 x 73 holds a message of a few lines.
constexpr int kBoxW = 435;
constexpr int kBoxH = 234;
constexpr int kTextW = 393;
constexpr int kTextH = 73;
constexpr int kTextTop = 30;
// A longer text (a list of cautions before a question) gets a wider box, as tall as it needs up to the
// screen's height; beyond that its text scrolls inside the box, the buttons stay in view.
constexpr int kWideBoxW = 640;
constexpr int kScreenMargin = 40;
constexpr int kAskGap = 8;
} // namespace

TMsgBoxFrm::TMsgBoxFrm(QWidget *parent)
    : TBaseFrm(parent, QStringLiteral("提示"))
{
    setObjectName(QStringLiteral("MsgBoxFrm"));
    resize(435, 234);
    setModal(true);
    // The box has no field to type in: it takes the keys itself.
    setFocusPolicy(Qt::StrongFocus);

    sbMsg = new QScrollArea(pnlBaseCenter);
    sbMsg->setObjectName(QStringLiteral("sbMsg"));
    sbMsg->setFrameShape(QFrame::NoFrame);
    sbMsg->setWidgetResizable(false);
    sbMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbMsg->setFocusPolicy(Qt::NoFocus);
    Gui::fill(sbMsg, Qt::white);
    Gui::fill(sbMsg->viewport(), Qt::white);
    lblMsg = new QLabel;
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    lblMsg->setAutoFillBackground(false);
    QFont f = lblMsg->font();
    f.setPixelSize(14);
    lblMsg->setFont(f);
    sbMsg->setWidget(lblMsg);
    // The last line of a text that scrolls (a question's own line) stays in view below it.
    lblAsk = new QLabel(pnlBaseCenter);
    lblAsk->setObjectName(QStringLiteral("lblAsk"));
    lblAsk->setWordWrap(true);
    lblAsk->setFont(f);
    lblAsk->hide();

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

void TMsgBoxFrm::layoutContent()
{
    // The text's size first: the box keeps its design size for a short text and grows for a long one.
    lblMsg->setText(m_text);
    lblAsk->hide();
    int boxW = kBoxW;
    int textW = kTextW;
    int areaH = kTextH;
    int askH = 0;
    lblMsg->setAlignment(Qt::AlignCenter);
    int need = lblMsg->heightForWidth(textW);
    if (need > kTextH) {
        boxW = kWideBoxW;
        textW = boxW - (kBoxW - kTextW);
        lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        need = lblMsg->heightForWidth(textW);
        QWidget *owner = ownerWindow();
        QScreen *screen = owner && owner->screen() ? owner->screen() : QApplication::primaryScreen();
        const int screenH = screen ? screen->availableGeometry().height() : 768;
        int maxArea = qMax(kTextH, screenH - kScreenMargin - (kBoxH - kTextH));
        if (need > maxArea) {
            // Scrolling: the last line (the question) is kept out of it, in view below the list, and
            // the scroll bar takes its width from the text.
            const qsizetype cut = m_text.lastIndexOf(QLatin1Char('\n'));
            if (cut > 0) {
                lblMsg->setText(m_text.left(cut));
                lblAsk->setText(m_text.mid(cut + 1));
                askH = lblAsk->heightForWidth(textW) + kAskGap;
                maxArea -= askH;
            }
            textW -= sbMsg->verticalScrollBar()->sizeHint().width();
            need = lblMsg->heightForWidth(textW);
        }
        areaH = qMin(need, maxArea);
    }
    resize(boxW, kBoxH - kTextH + areaH + askH);
    layoutFrame();
    const int cw = pnlBaseCenter->width();
    const int areaW = boxW - (kBoxW - kTextW);
    sbMsg->setGeometry((cw - areaW) / 2, kTextTop, areaW, areaH);
    lblMsg->resize(textW, qMax(need, areaH));
    sbMsg->verticalScrollBar()->setValue(0);
    if (askH > 0) {
        lblAsk->setGeometry(sbMsg->x(), sbMsg->geometry().bottom() + 1 + kAskGap, areaW, askH - kAskGap);
        lblAsk->show();
    }
    const int buttonsTop = kTextTop + areaH + askH + 22;
    if (pnlCancel->isHidden()) {
        pnlViewMore->setGeometry((cw - 120) / 2, buttonsTop, 120, 28);
    } else {
        const int gap = 20;
        const int left = (cw - 2 * 120 - gap) / 2;
        pnlViewMore->setGeometry(left, buttonsTop, 120, 28);
        pnlCancel->setGeometry(left + 120 + gap, buttonsTop, 120, 28);
        pnlCancel->setMask(Gui::roundRegion(0, 0, 120, 28, 5));
    }
    pnlViewMore->setMask(Gui::roundRegion(0, 0, 120, 28, 5));
}

void TMsgBoxFrm::showEvent(QShowEvent *e)
{
    layoutContent();
    TBaseFrm::showEvent(e);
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
    m_text = msg;
    pnlViewMore->setText(QStringLiteral("确定"));
    pnlCancel->hide();
    layoutContent();
    placeOverActiveWindow();
}

void TMsgBoxFrm::prepareQuestion(const QString &msg, const QString &title, const QString &okText,
                                 const QString &cancelText, bool noByDefault)
{
    setTitle(title);
    m_noByDefault = noByDefault;
    markDefault();
    m_text = msg;
    pnlViewMore->setText(okText);
    pnlCancel->setText(cancelText);
    pnlCancel->show();
    layoutContent();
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
