/*
 * Locates the source tree and reads text from it. An environment value is taken as it stands,
 * while the fallback goes one level up from VORN_DATA_DIR.
 */
#include "SourceTree.h"

#include <QDir>
#include <QFile>

namespace testsupport {
QString sourceDir()
{
    const QByteArray env = qgetenv("VORN_SOURCE_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QDir d(QStringLiteral(VORN_DATA_DIR));
    d.cdUp();
    return d.absolutePath();
}

QString sourceText(const QString &relativePath)
{
    QFile f(sourceDir() + QLatin1Char('/') + relativePath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
}
