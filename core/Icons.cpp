#include "core/Icons.h"

#include <QFile>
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
    if (QFile::exists(ownPath(name)))
        return QIcon(ownPath(name));
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return {};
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
    QPixmap pm = icon.pixmap(size, size);
    if (pm.isNull())
        return pm;
    QPainter p(&pm);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pm.rect(), color);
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
