#include "DbFiles.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace DbFiles {

bool isDatabaseFile(const QString &programDir, const QString &path)
{
    struct stat picked {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &picked) != 0)
        return false;
    const QDir data(QDir(programDir).filePath(QStringLiteral("数据")));
    for (const char *db : {"loc.mdb", "tcm.mdb", "remote/tcm.db", "remote/ai_tcm.db", "remote/img.db"}) {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
            struct stat st {};
            const QString file = data.filePath(QLatin1String(db) + QLatin1String(suffix));
            if (::stat(QFile::encodeName(file).constData(), &st) == 0 && st.st_dev == picked.st_dev
                && st.st_ino == picked.st_ino)
                return true;
        }
    }
    return false;
}

}
