#pragma once
// Small builders of the forms' controls, shared by the folders that lay out their dialogs by hand.
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QFont;
class QLabel;
class QTableWidget;
class QWidget;
class TPanel;

namespace Gui {

// A combo box named name at geo with the items, showing current; an editable one keeps what is typed.
QComboBox *choice(QWidget *parent, const char *name, const QStringList &items, const QString &current, bool editable,
                  const QRect &geo);

// An editable combo box stores what is typed: its items are offered in its list but never completed
// into the typing ("150" in a list holding 1500 stays 150), and Enter adds nothing to the items. Call it
// after making the box editable (that makes a new completer).
void keepTyped(QComboBox *c);

// A list shows value, what its cell or record holds, without telling anyone (no signal): the item of that
// text; a value none of its items reads is added for it (and leaves again when another value is shown);
// an empty value shows none of them. So the closed list reads what is stored.
void showValue(QComboBox *c, const QString &value);

// A prescription page's caution area: red, word-wrapped, hidden until it has something to say.
QLabel *cautionArea(QWidget *parent, const QFont &font);

// Enter in the dialog presses button (a panel) when the control with the keyboard leaves Enter alone,
// as a default button does.
void enterPresses(QWidget *dialog, TPanel *button);

// Makes w a window of owner (before it is shown). A plain window gets a title bar with minimise, maximise
// and close as a dialog of owner: the window manager places it over owner and keeps it in front, which it
// does not for a plain Qt::Window; dialogs and tool windows keep their own flags. Esc closes such a window
// as it closes a dialog.
void ownWindow(QWidget *w, QWidget *owner);

// Scrolls every scroll area around w so that w shows whole, as far as they can (a popup of a page that
// sits lower in a scrolled form).
void revealInScrollAreas(QWidget *w);

// Tab walks the grid's cells (from firstRow on) once: from its last cell (Shift+Tab: its first), also from
// an open cell editor, it goes on to the next control instead of round the grid again, so what lies
// below stays in the keyboard's reach; the grid then shows its first column again.
void tabLeavesGrid(QTableWidget *grid, int firstRow = 0);

// Runs step on a later turn of the event loop, after the input, painting and timers already due, unless
// context is gone by then. A posted call (QTimer::singleShot(0, ...)) runs before those, so a chain of
// them holds the window as long as the whole chain.
void nextTurn(QObject *context, std::function<void()> step);

// Work in steps over turns of the event loop, as many steps a turn as take about sliceMs together (at
// least one), so the window paints and takes input between the turns, as the work list fills its cards.
// A child of context: steps not run by then go with it. finish() runs what is left at once, also from
// inside a step (the rest then runs there, in order). The object deletes itself once every step ran.
class Steps : public QObject {
public:
    static constexpr int kSliceMs = 15;
    Steps(QObject *context, QList<std::function<void()>> steps, int sliceMs = kSliceMs);
    // The first slice on the next turn.
    void start();
    void finish();
    bool finished() const { return m_next >= m_steps.size(); }

private:
    void slice();
    bool runNext();
    QList<std::function<void()>> m_steps;
    qsizetype m_next = 0;
    int m_sliceMs;
};

// Busy cursor for the lifetime of the object.
class Busy {
public:
    Busy();
    ~Busy();
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;
};

} // namespace Gui
