#include "TestSupport.h"

#include <QDir>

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
}
