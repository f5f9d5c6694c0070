#include "core/Icons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QResource>

// A static library's resources are registered by hand, outside any namespace.
static void initOwnIcons()
{
    Q_INIT_RESOURCE(icons);
}

namespace Gui {

namespace {
const char *const kBreezeRcc = "/usr/share/icons/breeze/breeze-icons.rcc";

QString ownPath(const QString &name)
{
    return QStringLiteral(":/icons/%1.svg").arg(name);
}
}

void initIcons()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    initOwnIcons();
    // The theme is read from its packaged resource file so it is there on any desktop (or none).
    if (QFile::exists(QString::fromLatin1(kBreezeRcc))
        && QResource::registerResource(QString::fromLatin1(kBreezeRcc), QStringLiteral("/icons/breeze"))) {
        QStringList paths = QIcon::themeSearchPaths();
        if (!paths.contains(QStringLiteral(":/icons")))
            paths.prepend(QStringLiteral(":/icons"));
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(QStringLiteral("breeze"));
    }
}

QIcon icon(const QString &name)
{
    initIcons();
    // Looking a name up walks the resource tree and the theme's folders; the main window's first
    // build asks for the same few names many times, so each is looked up once (window thread only).
    static QHash<QString, QIcon> found;
    if (const auto it = found.constFind(name); it != found.constEnd())
        return *it;
    QIcon result;
    if (QFile::exists(ownPath(name)))
        result = QIcon(ownPath(name));
    else if (QIcon::hasThemeIcon(name))
        result = QIcon::fromTheme(name);
    found.insert(name, result);
    return result;
}

bool hasIcon(const QString &name)
{
    return !icon(name).isNull();
}

QPixmap iconPixmap(const QString &name, int size)
{
    return icon(name).pixmap(size, size);
}

QPixmap tinted(const QIcon &icon, int size, const QColor &color)
{
    // Drawing an SVG is the slow part; the same picture, size and colour recur across a window.
    static QHash<QString, QPixmap> drawn;
    const QString key = QString::number(icon.cacheKey()) + QLatin1Char('/') + QString::number(size) + QLatin1Char('/')
                        + QString::number(color.rgba());
    if (const auto it = drawn.constFind(key); it != drawn.constEnd())
        return *it;
    QPixmap pm = icon.pixmap(size, size);
    if (pm.isNull())
        return pm;
    QPainter p(&pm);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pm.rect(), color);
    p.end();
    if (drawn.size() < 512)
        drawn.insert(key, pm);
    return pm;
}

QPixmap badge(const QIcon &icon, int size, const QColor &bg, const QColor &fg)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 5.0, size / 5.0);
    const int inner = size * 5 / 8;
    const int off = (size - inner) / 2;
    p.drawPixmap(off, off, tinted(icon, inner, fg));
    return pm;
}

}
