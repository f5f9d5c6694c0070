/*
 * Walks the numeric folders of /proc to find out which other processes run a program or hold files
 * open. ProgramRunning compares executables, while FileInUse and FolderHolders compare the targets
 * of open descriptors. A path that exists is brought to its canonical form first, because the
 * kernel's links are already resolved. Nothing is cached, so an answer describes the moment of the
 * call, and a process that starts or ends during the walk may be missed.
 */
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
        // Names such as "self" fail the number conversion and drop out; otherwise this process
        // would come back under that alias.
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
    // Arguments in cmdline are separated by zero bytes, so the text before the first one is the
    // program; with no zero byte, everything read counts.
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
            // A command line may name the program through a link, while wanted is resolved, so
            // this path must be resolved too before the two can match.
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
        // A descriptor folder that may not be read lists nothing, so that process counts as not
        // holding the file.
        const QStringList entries = fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        for (const QString &fd : entries)
            if (linkTarget(fds.filePath(fd)) == target)
                return true;
    }
    return false;
}

QList<Holder> FolderHolders(const QString &folder)
{
    QList<Holder> out;
    const QFileInfo fi(folder);
    if (!fi.isDir())
        return out;
    const QDir base(fi.canonicalFilePath());
    // The closing slash keeps "/opt/vorn2/x" from counting as a file below "/opt/vorn".
    const QString prefix = base.path() + QLatin1Char('/');
    for (const QString &pid : otherProcesses()) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        const QStringList entries = fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        Holder h;
        for (const QString &fd : entries) {
            const QString target = linkTarget(fds.filePath(fd));
            // A file open through several descriptors of one process is listed once.
            if (target.startsWith(prefix) && !h.files.contains(base.relativeFilePath(target)))
                h.files << base.relativeFilePath(target);
        }
        if (h.files.isEmpty())
            continue;
        h.pid = pid.toLongLong();
        QString exe = linkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (exe.isEmpty())
            exe = commandProgram(pid);
        h.program = QFileInfo(exe).fileName();
        // With neither link nor absolute command path, the kernel's short process name still gives
        // the user something to recognise.
        if (h.program.isEmpty()) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            if (comm.open(QIODevice::ReadOnly))
                h.program = QString::fromUtf8(comm.readAll()).trimmed();
        }
        // Descriptor order says nothing about names; sorting gives the same message for the same
        // set of files.
        h.files.sort();
        out << h;
    }
    return out;
}

QString describeHolders(const QList<Holder> &holders)
{
    QStringList parts;
    for (const Holder &h : holders)
        parts << QStringLiteral("%1（进程 %2：%3）").arg(h.program).arg(h.pid).arg(h.files.join(QStringLiteral("、")));
    return parts.join(QStringLiteral("，"));
}

}
