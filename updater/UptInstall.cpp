#include "updater/UptInstall.h"

#include "updater/UptPackage.h"
#include "updater/UptSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <unistd.h>

namespace Upt {

namespace {

const QString kNew = QStringLiteral(".upt-new");
const QString kOld = QStringLiteral(".upt-old");

// Files that SQLite keeps beside a database; an old journal must never meet the new file.
const QStringList kJournals{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

bool exists(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// Removes a file left by an earlier attempt; false when something else is in the way.
bool clear(const QString &path)
{
    return !exists(path) || QFile::remove(path);
}

// Copies src to dst (which must not exist) and syncs it to disk, so a power cut after the swap below
// cannot leave an empty file in the program's place.
bool copyFile(const QString &src, const QString &dst, QFileDevice::Permissions perms, QString *error)
{
    QFile in(src);
    QFile out(dst);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取 %1").arg(src);
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("无法写入 %1").arg(dst);
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(chunk) != chunk.size()) {
            *error = QStringLiteral("无法写入 %1").arg(dst);
            out.close();
            QFile::remove(dst);
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError || !out.flush() || ::fsync(out.handle()) != 0
        || !out.setPermissions(perms)) {
        *error = QStringLiteral("无法写入 %1").arg(dst);
        out.close();
        QFile::remove(dst);
        return false;
    }
    out.close();
    return true;
}

// The moves done so far, undone in reverse order on failure.
class Moves {
public:
    bool move(const QString &from, const QString &to)
    {
        if (!QFile::rename(from, to))
            return false;
        m_done.append({from, to});
        return true;
    }
    void undo()
    {
        for (auto it = m_done.crbegin(); it != m_done.crend(); ++it) {
            QFile::remove(it->first);
            QFile::rename(it->second, it->first);
        }
        m_done.clear();
    }

private:
    QList<QPair<QString, QString>> m_done;
};

}

QString replaceFiles(const InstallPaths &paths, const QDate &day)
{
    const QDir dir(paths.programDir);
    const QString exe = dir.filePath(paths.fExe);
    const auto dbName = safeRelativePath(paths.fdb);
    if (!dbName)
        return kMsgReplaceFailed.arg(QStringLiteral("知识库文件的位置不在安装文件夹内"));
    const QString db = dir.filePath(*dbName);
    const QString newExeSrc = QDir(paths.stagingDir).filePath(kProgramEntry);
    const QString newDbSrc = QDir(paths.stagingDir).filePath(kKnowledgeEntry);
    QString error;

    // 1. The new files beside their places (same folder, so the moves below cannot fail half-way).
    QFileDevice::Permissions exePerms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (QFileInfo(exe).isFile())
        exePerms = QFile::permissions(exe) | QFileDevice::ExeOwner | QFileDevice::ExeUser;
    QFileDevice::Permissions dbPerms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (QFileInfo(db).isFile())
        dbPerms = QFile::permissions(db);
    const auto dropNew = [&] {
        QFile::remove(exe + kNew);
        QFile::remove(db + kNew);
    };
    if (!QDir().mkpath(QFileInfo(db).absolutePath())) {
        return kMsgReplaceFailed.arg(QStringLiteral("无法创建 %1").arg(QFileInfo(db).absolutePath()));
    }
    if (!clear(exe + kNew) || !clear(db + kNew)) {
        dropNew();
        return kMsgReplaceFailed.arg(QStringLiteral("无法清除上次更新留下的临时文件"));
    }
    if (!copyFile(newExeSrc, exe + kNew, exePerms, &error) || !copyFile(newDbSrc, db + kNew, dbPerms, &error)) {
        dropNew();
        return kMsgReplaceFailed.arg(error);
    }

    // 2. The old files aside, the new ones in.
    QStringList olds{exe, db};
    for (const QString &j : kJournals)
        olds << db + j;
    Moves moves;
    const auto fail = [&](const QString &why) {
        moves.undo();
        dropNew();
        return kMsgReplaceFailed.arg(why);
    };
    for (const QString &old : olds) {
        if (!exists(old))
            continue;
        if (!clear(old + kOld) || !moves.move(old, old + kOld))
            return fail(QStringLiteral("无法移开 %1").arg(old));
    }
    if (!moves.move(exe + kNew, exe))
        return fail(QStringLiteral("无法放入 %1").arg(exe));
    if (!moves.move(db + kNew, db))
        return fail(QStringLiteral("无法放入 %1").arg(db));

    // 3. The installation is recorded only when the files are in place; without the record the old
    // files come back.
    if (!writeInstalled(paths.programDir, day, paths.version))
        return fail(QStringLiteral("无法写入 %1").arg(setIniPath(paths.programDir)));

    for (const QString &old : olds)
        QFile::remove(old + kOld);
    return QString();
}

}
