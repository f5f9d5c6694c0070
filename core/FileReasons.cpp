#include "FileReasons.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace FileReasons {

QString unreadable(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return QStringLiteral("文件不存在");
    if (fi.isDir())
        return QStringLiteral("这是文件夹，不是文件");
    if (!fi.isReadable())
        return QStringLiteral("没有读取权限");
    return QStringLiteral("文件无法打开");
}

QString notWritten(const QString &path)
{
    const QFileInfo fi(path);
    const QFileInfo dir(fi.absolutePath());
    if (!dir.exists())
        return QStringLiteral("所在文件夹不存在");
    if (fi.isDir())
        return QStringLiteral("同名文件夹已存在");
    if (fi.exists() && !fi.isWritable())
        return QStringLiteral("文件已存在且没有写入权限");
    if (!dir.isWritable())
        return QStringLiteral("所在文件夹没有写入权限");
    const QStorageInfo storage(dir.absoluteFilePath());
    if (storage.isValid() && storage.isReadOnly())
        return QStringLiteral("所在磁盘是只读的");
    if (storage.isValid() && storage.bytesAvailable() < 1024 * 1024)
        return QStringLiteral("磁盘空间不足");
    return QStringLiteral("文件无法写入");
}

}
