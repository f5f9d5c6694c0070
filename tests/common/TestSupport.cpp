#include "TestSupport.h"

#include "core/Interaction.h"
#include "core/MainWinPages.h"

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>
#include <QtTest>

namespace testsupport {
void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(w, QString(c));
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(w, &commit);
    }
}

void doubleClick(QWidget *w)
{
    QTest::mouseDClick(w, Qt::LeftButton, {}, w->rect().center());
}

QString cellText(const QTableWidget *grid, int row, int col)
{
    const QTableWidgetItem *it = grid->item(row, col);
    return it ? it->text() : QString();
}

void stubMissingSheetPages()
{
    using namespace MainWinPages;
    for (Entry e : {Entry::Customer, Entry::WorkList, Entry::Fee, Entry::Pharmacy}) {
        const QString cls = info(e).className;
        if (factory(cls))
            continue;
        setFactory(cls, [cls](TMainWinFrm &) -> QWidget * {
            auto *w = new QWidget;
            w->setObjectName(cls);
            return w;
        });
    }
}

namespace {
QString nameOf(const QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    // A nameless text is known by its text.
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    if (auto *l = qobject_cast<const QLabel *>(w); l && !l->text().isEmpty())
        return cls + QStringLiteral(" \"") + l->text() + QLatin1Char('"');
    return cls;
}

bool scrolls(const QWidget *p)
{
    return p->inherits("QScrollArea") || p->objectName() == QLatin1String("qt_scrollarea_viewport");
}

// Something the user types into or picks from.
bool isInput(const QWidget *w)
{
    return w->inherits("QLineEdit") || w->inherits("QTextEdit") || w->inherits("QPlainTextEdit")
        || w->inherits("QComboBox") || w->inherits("QAbstractSpinBox") || w->inherits("QDateTimeEdit")
        || w->inherits("QCheckBox") || w->inherits("QRadioButton") || w->inherits("QAbstractItemView");
}

// True when some ancestor up to the window scrolls its content (the child may lie beyond the window).
bool insideScrolling(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (scrolls(p))
            return true;
    return false;
}

// How far a scroll bar can still move content in, in pixels; none when the bar is switched off or cannot
// be seen (a bar clipped away is no way to scroll).
int scrollReach(const QAbstractScrollArea *a, Qt::Orientation o);

// The scroll area whose viewport this is, or null.
const QAbstractScrollArea *areaOf(const QWidget *viewport)
{
    const auto *a = qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget());
    return a && a->viewport() == viewport ? a : nullptr;
}

// The part of w (in its coordinates) that can be brought into view: clipped by every ancestor up to the
// window; a scroll area's viewport lets through what its scroll bars reach, less what its own ancestors
// cut off the viewport.
QRect reachable(const QWidget *w)
{
    QRect r = w->rect();
    QPoint offset;  // of w in the current ancestor
    for (const QWidget *c = w; c && !c->isWindow() && c->parentWidget(); c = c->parentWidget()) {
        const QWidget *p = c->parentWidget();
        offset += c->pos();
        if (const QAbstractScrollArea *a = areaOf(p)) {
            const int h = a->horizontalScrollBar()->value(), v = a->verticalScrollBar()->value();
            const QRect range(-h, -v, p->width() + h + scrollReach(a, Qt::Horizontal),
                              p->height() + v + scrollReach(a, Qt::Vertical));
            r = r.intersected(range.translated(-offset));
            const QRect seen = reachable(p);
            if (seen.isEmpty())
                return {};
            return r.adjusted(seen.left(), seen.top(), seen.right() - p->rect().right(), seen.bottom() - p->rect().bottom());
        }
        r = r.intersected(p->rect().translated(-offset));
        if (r.isEmpty())
            return {};
    }
    return r;
}

// A tool window or popup of the program (they stay in front of the windows they belong to) over most of
// the shown bar: the mouse cannot take it.
bool coveredByWindow(const QScrollBar *bar)
{
    if (!bar->isVisible())
        return false;
    const QRect r(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType t = w->windowType();
        if (w == bar->window() || !w->isVisible() || (t != Qt::Tool && t != Qt::Popup))
            continue;
        const QRect over = r.intersected(w->frameGeometry());
        if (2 * over.width() * over.height() > r.width() * r.height())
            return true;
    }
    return false;
}

int scrollReach(const QAbstractScrollArea *a, Qt::Orientation o)
{
    const QScrollBar *bar = o == Qt::Horizontal ? a->horizontalScrollBar() : a->verticalScrollBar();
    const Qt::ScrollBarPolicy policy = o == Qt::Horizontal ? a->horizontalScrollBarPolicy() : a->verticalScrollBarPolicy();
    if (policy == Qt::ScrollBarAlwaysOff || bar->maximum() <= bar->value())
        return 0;
    // The bar sits in a container of the scroll area and must not be cut away (a bar not shown yet is
    // shown by the area's next layout, as its range asks).
    if (bar->isVisibleTo(a) && (reachable(bar).size() != bar->size() || coveredByWindow(bar)))
        return 0;
    return bar->maximum() - bar->value();
}

// What of w (in its coordinates) shows now, without scrolling.
QRect shownNow(const QWidget *w)
{
    QRect r = w->rect();
    QPoint offset;
    for (const QWidget *c = w; c && !c->isWindow() && c->parentWidget(); c = c->parentWidget()) {
        offset += c->pos();
        r = r.intersected(c->parentWidget()->rect().translated(-offset));
    }
    return r;
}

// A panel with a list raised over inputs of its parent (a search list of the page's own making).
bool liesOverInputs(const QWidget *w, const QWidget *root)
{
    const QWidget *p = w->parentWidget();
    if (!p || isInput(w) || w->inherits("QLabel") || !w->findChild<QAbstractItemView *>())
        return false;
    const QObjectList &siblings = p->children();
    const qsizetype at = siblings.indexOf(const_cast<QWidget *>(w));
    for (qsizetype i = 0; i < at; ++i) {
        auto *s = qobject_cast<const QWidget *>(siblings[i]);
        if (!s || s->isWindow() || !s->isVisibleTo(root) || !w->geometry().intersects(s->geometry()))
            continue;
        if (isInput(s) || !s->findChildren<QLineEdit *>().isEmpty())
            return true;
    }
    return false;
}

// A popup or tool window belongs over its page.
bool isPopup(const QWidget *w)
{
    const Qt::WindowType t = w->windowType();
    return t == Qt::Popup || t == Qt::ToolTip || t == Qt::Tool
        || (t == Qt::Window && w->windowFlags().testFlag(Qt::FramelessWindowHint));
}
}

QStringList layoutProblems(QWidget *root, const QStringList &words)
{
    QStringList out;
    const QSize screen(1366, 768);
    for (QWidget *win : QList<QWidget *>{root} + root->findChildren<QWidget *>())
        if (win->isWindow() && (win == root || win->isVisibleTo(root))
            && (win->width() > screen.width() || win->height() > screen.height()))
            out << QStringLiteral("%1 larger than the screen: %2 x %3").arg(nameOf(win)).arg(win->width()).arg(win->height());
    // A popup of the page lies over the page's window; below or beside it, it is cut by the screen's edge
    // or hides what it does not belong to.
    const QRect page(root->mapToGlobal(QPoint(0, 0)), root->size());
    for (QWidget *win : root->findChildren<QWidget *>())
        if (win->isWindow() && win->isVisibleTo(root) && isPopup(win)
            && !page.contains(QRect(win->mapToGlobal(QPoint(0, 0)), win->size())))
            out << QStringLiteral("%1 outside its page %2").arg(nameOf(win), nameOf(root));
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (!w->isVisibleTo(root) || w->isWindow())
            continue;
        const QString name = nameOf(w);
        QWidget *p = w->parentWidget();
        // Children of scroll areas' viewports scroll; the rest must lie inside their parent.
        const bool outside = p && !scrolls(p) && !p->rect().contains(w->geometry());
        if (outside)
            out << QStringLiteral("%1 outside %2").arg(name, nameOf(p));
        // ... and inside their window, which a parent larger than the window would hide.
        bool hidden = false;
        if (QWidget *win = w->window(); win && !insideScrolling(w)) {
            const QRect inWin(w->mapTo(win, QPoint(0, 0)), w->size());
            hidden = !win->rect().contains(inWin);
            if (hidden)
                out << QStringLiteral("%1 outside its window %2").arg(name, nameOf(win));
        }
        // What lies in a scroll area is reached with its scroll bars: a part cut off by an ancestor, or
        // beyond what the bars reach (a bar switched off, content larger than its range), is lost.
        if (!outside && !hidden && !w->size().isEmpty()) {
            const QRect r = reachable(w);
            if (r.size() != w->size())
                out << QStringLiteral("%1 cannot be reached: %2 x %3 of %4 x %5 at %6, %7")
                           .arg(name).arg(r.width()).arg(r.height()).arg(w->width()).arg(w->height())
                           .arg(r.x()).arg(r.y());
        }
        // A panel raised over the page's inputs shows whole where it opened: the user does not scroll
        // the page away from it to see its end.
        if (!outside && !hidden && liesOverInputs(w, root) && shownNow(w).size() != w->size())
            out << QStringLiteral("%1 popup outside its page").arg(name);
        // Two inputs of one parent on top of each other, or a text drawn over an input.
        auto *text = qobject_cast<QLabel *>(w);
        if ((isInput(w) || (text && !text->text().isEmpty())) && p) {
            for (QObject *o : p->children()) {
                auto *s = qobject_cast<QWidget *>(o);
                if (!s || s == w || s->isWindow() || !s->isVisibleTo(root) || !isInput(s))
                    continue;
                if ((text || w < s) && w->geometry().intersects(s->geometry()))
                    out << QStringLiteral("%1 overlaps %2").arg(name, nameOf(s));
            }
        }
        // Every column of a grid can be seen or scrolled to.
        if (auto *t = qobject_cast<QTableView *>(w)) {
            // The columns must fit the part of the grid that can be seen (its viewport may run past an
            // ancestor's edge), or be scrolled to with a bar that can be seen.
            const QRect seen = reachable(t->viewport());
            const int max = scrollReach(t, Qt::Horizontal);
            // Scrolling by columns reaches every column once it scrolls at all.
            const int reach = (seen.isEmpty() ? 0 : seen.right() + 1)
                + (t->horizontalScrollMode() == QAbstractItemView::ScrollPerPixel ? max : max > 0 ? 1 << 24 : 0);
            for (int c = 0; t->model() && c < t->model()->columnCount(); ++c) {
                if (t->isColumnHidden(c) || t->columnWidth(c) <= 0)
                    continue;
                const int right = t->horizontalHeader()->sectionViewportPosition(c) + t->columnWidth(c);
                if (right > reach + 1)
                    out << QStringLiteral("%1 column %2 cannot be reached").arg(name).arg(c);
            }
        }
        auto *l = qobject_cast<QLabel *>(w);
        if (!l || l->text().isEmpty())
            continue;
        if (l->text().size() == 1 && !l->text().at(0).isDigit() && !words.contains(l->text()))
            out << QStringLiteral("%1 shows the character %2").arg(name, l->text());
        // A font sized from the point size of a font set in pixels (-1) comes out a dot.
        if (const int px = QFontInfo(l->font()).pixelSize(); px < 9 && l->textFormat() != Qt::RichText)
            out << QStringLiteral("%1 too small to read (%2 pixels): %3").arg(name).arg(px).arg(l->text());
        const QRect cr = l->contentsRect();
        if (l->wordWrap()) {
            if (l->heightForWidth(cr.width()) > cr.height())
                out << QStringLiteral("%1 cut off below: %2").arg(name, l->text());
        } else {
            const QFontMetrics fm(l->font());
            const QString plain = l->textFormat() == Qt::RichText ? QString() : l->text();
            // A text of several lines is as wide as its widest line and as high as all of them.
            const QSize need = plain.contains(u'\n') ? fm.size(0, plain) : QSize(fm.horizontalAdvance(plain), fm.height());
            if (need.width() > cr.width() + 1 || need.height() > cr.height() + 1)
                out << QStringLiteral("%1 cut off: %2").arg(name, l->text());
        }
    }
    return out;
}

QTemporaryFile *useLaptopScreen()
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return nullptr;
    auto *cfg = new QTemporaryFile(QDir::temp().filePath(QStringLiteral("vorn-screen-XXXXXX.json")));
    if (!cfg->open()) {
        delete cfg;
        return nullptr;
    }
    cfg->write("{\"screens\":[{\"name\":\"laptop\",\"x\":0,\"y\":0,\"width\":1366,\"height\":768,"
               "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}");
    cfg->flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + cfg->fileName().toLocal8Bit());
    return cfg;
}

bool questionsDefaultNo(const RecordingInteraction &r)
{
    for (const RecordingInteraction::Entry &e : r.log)
        if (e.kind == RecordingInteraction::Kind::Question && e.buttons != Interaction::Buttons::YesNoDefaultNo)
            return false;
    return true;
}

void grabIfAsked(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VORN_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

bool drawnPixels(const QPixmap &pm, int minPixels)
{
    if (pm.isNull())
        return false;
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 100 && ++n >= minPixels)
                return true;
    return false;
}
}
