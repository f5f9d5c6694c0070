#include "updater/UptProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Upt {

namespace {

// The numeric entries of /proc except our own process.
QStringList otherProcesses()
{
    const QString self = QString::number(QCoreApplication::applicationPid());
    QStringList out;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &n : names) {
        bool numeric = false;
        n.toLongLong(&numeric);
        if (numeric && n != self)
            out << n;
    }
    return out;
}

// The target of a /proc link; a file replaced or removed since it was opened reads "<path> (deleted)".
QString linkTarget(const QString &link)
{
    QString t = QFile::symLinkTarget(link);
    const QString deleted = QStringLiteral(" (deleted)");
    if (t.endsWith(deleted))
        t.chop(deleted.size());
    return t;
}

// The program's path from its command line when the exe link cannot be read (another user's process);
// empty when it is no absolute path, since that process's folder cannot be read either.
QString commandProgram(const QString &pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray all = f.read(4096);
    const QString program = QFile::decodeName(all.left(all.indexOf('\0') < 0 ? all.size() : all.indexOf('\0')));
    return QDir::isAbsolutePath(program) ? QDir::cleanPath(program) : QString();
}

}

bool ProgramRunning(const QString &programPath)
{
    if (programPath.isEmpty())
        return false;
    // The kernel shows executables with their links resolved; a program removed since shows its old path.
    const QFileInfo fi(programPath);
    const QString wanted = fi.exists() ? fi.canonicalFilePath() : QDir::cleanPath(fi.absoluteFilePath());
    for (const QString &pid : otherProcesses()) {
        QString exe = linkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (exe.isEmpty()) {
            exe = commandProgram(pid);
            if (!exe.isEmpty() && QFileInfo(exe).exists())
                exe = QFileInfo(exe).canonicalFilePath();
        }
        if (!exe.isEmpty() && exe == wanted)
            return true;
    }
    return false;
}

bool FileInUse(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return false;
    const QString target = fi.canonicalFilePath();
    for (const QString &pid : otherProcesses()) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        const QStringList entries = fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        for (const QString &fd : entries)
            if (linkTarget(fds.filePath(fd)) == target)
                return true;
    }
    return false;
}

}
