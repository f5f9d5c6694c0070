#include "core/WheelRule.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace WheelRule {

namespace {
constexpr const char *kName = "wheelRule";

bool hasKeyboard(const QWidget *box)
{
    const QWidget *f = QApplication::focusWidget();
    return f && (f == box || box->isAncestorOf(f));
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
        if (e->type() != QEvent::Wheel && e->type() != QEvent::Polish)
            return false;
        if (!o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (!guards(w))
            return false;
        if (e->type() == QEvent::Polish) {
            noWheelFocus(w);
            return false;
        }
        if (hasKeyboard(w))
            return false;
        // Ignored, the application hands a turn of the wheel on to the box's parent, up to the page's
        // scroll area.
        e->ignore();
        return true;
    }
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
