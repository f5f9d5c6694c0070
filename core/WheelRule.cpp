#include "core/WheelRule.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>

namespace WheelRule {

namespace {
constexpr const char *kName = "wheelRule";

bool hasKeyboard(const QWidget *box)
{
    const QWidget *f = QApplication::focusWidget();
    return f && (f == box || box->isAncestorOf(f));
}

// The box w belongs to (itself, or the box its part or open list belongs to), if any.
QWidget *boxOf(QObject *o)
{
    if (!o->isWidgetType())
        return nullptr;
    for (auto *w = static_cast<QWidget *>(o); w; w = w->parentWidget())
        if (guards(w))
            return w;
    return nullptr;
}

// A box a grid opened in one of its cells: the user opened it by the grid's edit triggers.
bool cellEditor(const QWidget *box)
{
    const QWidget *viewport = box->parentWidget();
    return viewport && qobject_cast<const QAbstractItemView *>(viewport->parentWidget());
}

// A box that takes the keyboard from a wheel turn would step under the pointer passing over it; it takes
// the keyboard from a click or Tab only.
void noWheelFocus(QWidget *w)
{
    if ((w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
}

class Filter : public QObject {
public:
    explicit Filter(QObject *parent) : QObject(parent) { setObjectName(QLatin1String(kName)); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::Polish:
            if (o->isWidgetType() && guards(static_cast<QWidget *>(o)))
                noWheelFocus(static_cast<QWidget *>(o));
            return false;
        case QEvent::KeyPress: {
            const auto *k = static_cast<QKeyEvent *>(e);
            // Qt also moves the keyboard "by Tab" when it hides the widget that had it (a page switch):
            // only a Tab the user pressed counts. Ctrl+Tab switches pages.
            if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
                && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                m_tabbing = true;
            return false;
        }
        case QEvent::KeyRelease:
            m_tabbing = false;
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_tabbing = false;
            if (QWidget *box = boxOf(o))
                m_chosen = box;
            return false;
        case QEvent::FocusIn:
            focusIn(boxOf(o), static_cast<QFocusEvent *>(e)->reason());
            return false;
        case QEvent::FocusOut:
            focusOut(boxOf(o), static_cast<QFocusEvent *>(e)->reason());
            return false;
        case QEvent::Wheel:
            break;
        default:
            return false;
        }
        if (!o->isWidgetType() || !guards(static_cast<QWidget *>(o)))
            return false;
        auto *box = static_cast<QWidget *>(o);
        if (box == m_chosen && hasKeyboard(box))
            return false;
        // Ignored, the application hands a turn of the wheel on to the box's parent, up to the page's
        // scroll area.
        e->ignore();
        return true;
    }

private:
    void focusIn(QWidget *box, Qt::FocusReason reason)
    {
        if (!box)
            return;
        switch (reason) {
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
            m_chosen = box;
            break;
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
            if (m_tabbing)
                m_chosen = box;
            else if (m_chosen == box)
                m_chosen = nullptr;
            break;
        // Back from the box's own list or from another window: it is as chosen as it was.
        case Qt::PopupFocusReason:
        case Qt::ActiveWindowFocusReason:
            break;
        default:
            if (cellEditor(box))
                m_chosen = box;
            else if (m_chosen == box)
                m_chosen = nullptr;
            break;
        }
    }

    void focusOut(QWidget *box, Qt::FocusReason reason)
    {
        if (box && box == m_chosen && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason
            && !hasKeyboard(box))
            m_chosen = nullptr;
    }

    QPointer<QWidget> m_chosen; // the box the user clicked or tabbed into last, while it keeps the keyboard
    bool m_tabbing = false;     // a Tab key the user pressed is being handled
};
} // namespace

bool guards(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

void install(QApplication &app)
{
    if (app.findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new Filter(&app));
    for (QWidget *w : QApplication::allWidgets())
        if (guards(w))
            noWheelFocus(w);
}

} // namespace WheelRule
