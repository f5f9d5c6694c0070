#include "TestSupport.h"

#include "core/MainWinPages.h"

#include <QImage>
#include <QPixmap>
#include <QLabel>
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

QStringList layoutProblems(QWidget *root, const QStringList &words)
{
    QStringList out;
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (!w->isVisibleTo(root) || w->isWindow())
            continue;
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                       : w->objectName();
        QWidget *p = w->parentWidget();
        // Children of scroll areas' viewports scroll; the rest must lie inside their parent.
        if (p && !p->inherits("QScrollArea") && p->objectName() != QLatin1String("qt_scrollarea_viewport")
            && !p->rect().contains(w->geometry()))
            out << QStringLiteral("%1 outside %2").arg(name, p->objectName());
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
            if (fm.horizontalAdvance(plain) > cr.width() + 1 || fm.height() > cr.height() + 1)
                out << QStringLiteral("%1 cut off: %2").arg(name, l->text());
        }
    }
    return out;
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
