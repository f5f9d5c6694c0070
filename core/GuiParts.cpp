#include "core/GuiParts.h"

#include "core/Panel.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QTimer>

namespace Gui {

namespace {
// Sees the Enter keys the dialog's controls pass on to it.
class EnterFilter : public QObject {
public:
    EnterFilter(QWidget *dialog, TPanel *button) : QObject(dialog), m_button(button) {}

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (!enter || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !m_button
            || !m_button->isVisible() || !m_button->isEnabled())
            return false;
        emit m_button->clicked();
        return true;
    }

private:
    QPointer<TPanel> m_button;
};

// Esc that no control of the window took closes it, as a dialog's does.
class EscCloses : public QObject {
public:
    explicit EscCloses(QWidget *window) : QObject(window), m_window(window) { setObjectName(kName); }
    static constexpr const char *kName = "escCloses";

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(e)->key() != Qt::Key_Escape
            || static_cast<QKeyEvent *>(e)->modifiers() != Qt::NoModifier)
            return false;
        m_window->close();
        return true;
    }

private:
    QWidget *m_window;
};
// Sees the grid's Tab keys, and those of its cell editors.
class GridTabExit : public QObject {
public:
    GridTabExit(QTableWidget *grid, int firstRow)
        : QObject(grid), m_grid(grid), m_gridObject(grid), m_viewport(grid->viewport()), m_firstRow(firstRow) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // While the grid is being destroyed its viewport and editors still send events; the grid is no
        // table any more then and must not be called.
        if (!qobject_cast<QTableWidget *>(m_gridObject))
            return false;
        if (o == m_grid && e->type() == QEvent::FocusIn) {
            m_grid->setTabKeyNavigation(true);
            return false;
        }
        if (o == m_viewport && e->type() == QEvent::ChildAdded) {
            if (auto *editor = qobject_cast<QWidget *>(static_cast<QChildEvent *>(e)->child()))
                editor->installEventFilter(this);
            return false;
        }
        if (e->type() != QEvent::KeyPress || !o->isWidgetType()
            || (o != m_grid && static_cast<QWidget *>(o)->parentWidget() != m_viewport))
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab)
            return false;
        const bool forward = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
        int first = -1, last = -1;
        for (int c = 0; c < m_grid->columnCount(); ++c)
            if (!m_grid->isColumnHidden(c)) {
                if (first < 0)
                    first = c;
                last = c;
            }
        const QModelIndex at = m_grid->currentIndex();
        const bool end = !at.isValid()
            || (forward ? at.row() >= m_grid->rowCount() - 1 && at.column() >= last
                        : at.row() <= m_firstRow && at.column() <= first);
        if (!end)
            return false;
        // Its names back in view: Tab through the cells took the grid sideways.
        m_grid->horizontalScrollBar()->setValue(0);
        if (o != m_grid) // from the editor: it keeps what was typed, and the grid passes the key on
            m_grid->setFocus(Qt::OtherFocusReason);
        m_grid->setTabKeyNavigation(false); // this press leaves the grid; back on when it comes back
        if (o == m_grid)
            return false;
        QKeyEvent again(QEvent::KeyPress, k->key(), k->modifiers());
        QCoreApplication::sendEvent(m_grid, &again);
        return true;
    }

private:
    QTableWidget *m_grid;
    QObject *m_gridObject;  // the same, looked at without calling into a grid being destroyed
    QWidget *m_viewport;
    int m_firstRow;
};
} // namespace

void tabLeavesGrid(QTableWidget *grid, int firstRow)
{
    auto *f = new GridTabExit(grid, firstRow);
    grid->installEventFilter(f);
    grid->viewport()->installEventFilter(f);
}

void ownWindow(QWidget *w, QWidget *owner)
{
    Qt::WindowFlags flags = w->windowFlags();
    const auto type = Qt::WindowType(int(flags & Qt::WindowType_Mask));
    const bool plain = type == Qt::Widget || type == Qt::Window;
    if (plain)
        flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                | Qt::WindowCloseButtonHint;
    w->setParent(owner, flags);
    if (plain && !w->findChild<QObject *>(QLatin1String(EscCloses::kName), Qt::FindDirectChildrenOnly))
        w->installEventFilter(new EscCloses(w));
}

void enterPresses(QWidget *dialog, TPanel *button)
{
    dialog->installEventFilter(new EnterFilter(dialog, button));
}

QComboBox *choice(QWidget *parent, const char *name, const QStringList &items, const QString &current, bool editable,
                  const QRect &geo)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    if (editable)
        keepTyped(c);
    c->addItems(items);
    c->setCurrentText(current);
    c->setGeometry(geo);
    return c;
}

void showValue(QComboBox *c, const QString &value)
{
    // Items added for a value, marked so that they can leave again.
    constexpr int kAdded = Qt::UserRole + 77;
    const QSignalBlocker quiet(c);
    for (int i = c->count() - 1; i >= 0; --i)
        if (c->itemData(i, kAdded).toBool() && c->itemText(i) != value)
            c->removeItem(i);
    int at = value.isEmpty() ? -1 : c->findText(value, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at < 0 && !value.isEmpty()) {
        c->addItem(value);
        at = c->count() - 1;
        c->setItemData(at, true, kAdded);
    }
    c->setCurrentIndex(at);
    if (c->isEditable())
        c->setEditText(value);
}

QLabel *cautionArea(QWidget *parent, const QFont &font)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("lblTaboo"));
    l->setFont(font);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    l->hide();
    return l;
}

void keepTyped(QComboBox *c)
{
    c->setCompleter(nullptr);
    c->setInsertPolicy(QComboBox::NoInsert);
}

Busy::Busy()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Busy::~Busy()
{
    QApplication::restoreOverrideCursor();
}

void revealInScrollAreas(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto *a = qobject_cast<QScrollArea *>(p); a && a->widget() && a->widget()->isAncestorOf(w))
            a->ensureWidgetVisible(w, 0, 0);
}

void nextTurn(QObject *context, std::function<void()> step)
{
    // A child of context: a turn that never comes (the program ends first) or whose context goes first
    // takes its timer with it instead of leaving it behind.
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, std::move(step));
    QObject::connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    timer->start(0);
}

Steps::Steps(QObject *context, QList<std::function<void()>> steps, int sliceMs)
    : QObject(context), m_steps(std::move(steps)), m_sliceMs(sliceMs)
{
}

void Steps::start()
{
    nextTurn(this, [this] { slice(); });
}

bool Steps::runNext()
{
    if (finished())
        return false;
    // Counted before it runs: a step that finishes the rest does not run again.
    const std::function<void()> step = m_steps.at(m_next++);
    step();
    return true;
}

void Steps::slice()
{
    QElapsedTimer t;
    t.start();
    while (runNext() && t.elapsed() < m_sliceMs) {
    }
    if (finished())
        deleteLater();
    else
        nextTurn(this, [this] { slice(); });
}

void Steps::finish()
{
    while (runNext()) {
    }
    deleteLater();
}

} // namespace Gui
