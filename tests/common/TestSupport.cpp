#include "TestSupport.h"

#include "core/MainWinPages.h"

#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTableView>
#include <QWidget>
#include <QtTest>

namespace testsupport {
void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void doubleClick(QWidget *w)
{
    QTest::mouseDClick(w, Qt::LeftButton, {}, w->rect().center());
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
}

QStringList layoutProblems(QWidget *root, const QStringList &words)
{
    QStringList out;
    const QSize screen(1366, 768);
    for (QWidget *win : QList<QWidget *>{root} + root->findChildren<QWidget *>())
        if (win->isWindow() && (win == root || win->isVisibleTo(root))
            && (win->width() > screen.width() || win->height() > screen.height()))
            out << QStringLiteral("%1 larger than the screen: %2 x %3").arg(nameOf(win)).arg(win->width()).arg(win->height());
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (!w->isVisibleTo(root) || w->isWindow())
            continue;
        const QString name = nameOf(w);
        QWidget *p = w->parentWidget();
        // Children of scroll areas' viewports scroll; the rest must lie inside their parent.
        if (p && !scrolls(p) && !p->rect().contains(w->geometry()))
            out << QStringLiteral("%1 outside %2").arg(name, nameOf(p));
        // ... and inside their window, which a parent larger than the window would hide.
        if (QWidget *win = w->window(); win && !insideScrolling(w)) {
            const QRect inWin(w->mapTo(win, QPoint(0, 0)), w->size());
            if (!win->rect().contains(inWin))
                out << QStringLiteral("%1 outside its window %2").arg(name, nameOf(win));
        }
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
            const bool scroll = t->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            const int max = scroll ? t->horizontalScrollBar()->maximum() : 0;
            // Scrolling by columns reaches every column once it scrolls at all.
            const int reach = t->viewport()->width()
                + (t->horizontalScrollMode() == QAbstractItemView::ScrollPerPixel ? max : max > 0 ? 1 << 24 : 0);
            for (int c = 0; t->model() && c < t->model()->columnCount(); ++c) {
                if (t->isColumnHidden(c) || t->columnWidth(c) <= 0)
                    continue;
                const int right = t->horizontalHeader()->sectionPosition(c) + t->columnWidth(c);
                if (right > reach + 1)
                    out << QStringLiteral("%1 column %2 cannot be reached").arg(name).arg(c);
            }
        }
        auto *l = qobject_cast<QLabel *>(w);
        if (!l || l->text().isEmpty())
            continue;
        if (l->text().size() == 1 && !l->text().at(0).isDigit() && !words.contains(l->text()))
            out << QStringLiteral("%1 shows the character %2").arg(name, l->text());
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
