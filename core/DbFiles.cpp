#include "DbFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QUrl>
#include <sqlite3.h>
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

namespace {

struct Head {
    bool read = false;
    qint64 size = 0;
    QByteArray bytes;  // the first 100 bytes, or fewer in a shorter file
};

// The header through SQLite's own file layer: SQLite keeps the descriptor open while another connection
// of the process holds a lock on the file, where a plain open and close would drop that lock.
Head readHead(const QString &path)
{
    Head h;
    if (sqlite3_initialize() != SQLITE_OK)
        return h;
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return h;
    const QByteArray encoded = QFile::encodeName(path);
    sqlite3_filename name = sqlite3_create_filename(encoded.constData(), "", "", 0, nullptr);
    auto *file = static_cast<sqlite3_file *>(sqlite3_malloc(vfs->szOsFile));
    if (name && file) {
        memset(file, 0, size_t(vfs->szOsFile));
        int out = 0;
        if (vfs->xOpen(vfs, name, file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &out) == SQLITE_OK) {
            sqlite3_int64 size = 0;
            if (file->pMethods->xFileSize(file, &size) == SQLITE_OK) {
                char buf[100] = {};
                const int n = int(qMin<sqlite3_int64>(size, sizeof buf));
                if (n == 0 || file->pMethods->xRead(file, buf, n, 0) == SQLITE_OK) {
                    h.read = true;
                    h.size = size;
                    h.bytes = QByteArray(buf, n);
                }
            }
            file->pMethods->xClose(file);
        }
    }
    sqlite3_free(file);
    sqlite3_free_filename(name);
    return h;
}

quint32 bigEndian(const QByteArray &b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// What the header alone shows. With a log or journal beside the file, the file may lack pages that
// they still hold: its length is not judged then.
bool headerSound(const Head &h, bool sideFiles)
{
    if (h.size < 100 || h.bytes.size() < 100 || !h.bytes.startsWith(QByteArray("SQLite format 3\0", 16)))
        return false;
    qint64 page = bigEndian(h.bytes, 16, 2);
    if (page == 1)
        page = 65536;
    if (page < 512 || page > 65536 || (page & (page - 1)) != 0)
        return false;
    const auto at = [&](int i) { return quint8(h.bytes.at(i)); };
    if (at(18) < 1 || at(18) > 2 || at(19) < 1 || at(19) > 2 || at(21) != 64 || at(22) != 32 || at(23) != 32)
        return false;
    if (sideFiles)
        return true;
    if (h.size < page)
        return false;
    // The page count in the header counts when it was written with the change counter beside it.
    const quint32 pages = bigEndian(h.bytes, 28, 4);
    if (pages != 0 && bigEndian(h.bytes, 24, 4) == bigEndian(h.bytes, 92, 4) && qint64(pages) * page > h.size)
        return false;
    return true;
}

State quickCheck(const QString &path, bool inUse)
{
    // immutable: no lock, no log, no shared memory, nothing written beside the file. Only where nothing
    // lies beside the file: then no connection has it open, this process's included (an immutable
    // connection closes its descriptor at once, which would drop that connection's locks). Otherwise the
    // log and its shared memory belong to whoever has the file open, and the check takes part in them.
    const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"))
                        + (inUse ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=ro&immutable=1"));
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(uri.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    QByteArray result;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_stmt *st = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                result = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    switch (rc & 0xFF) {
    case SQLITE_OK:
        return result == "ok" ? State::Sound : State::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return State::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return State::Damaged;
    default:
        // Unreadable and the like: the data module's own open names what is wrong.
        return State::Sound;
    }
}

QMutex g_damagedLock;
QSet<QString> g_damaged;

QString key(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

}

State inspect(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return State::Missing;
    bool sideFiles = false;  // a log or journal that may hold pages the file lacks
    bool inUse = false;
    for (const char *suffix : {"-wal", "-journal", "-shm"}) {
        const QFileInfo side(path + QLatin1String(suffix));
        inUse = inUse || side.exists();
        sideFiles = sideFiles || (side.exists() && side.size() > 0 && qstrcmp(suffix, "-shm") != 0);
    }
    const Head head = readHead(path);
    if (!head.read)
        return State::Sound;  // unreadable: not this check's to judge
    if (!headerSound(head, sideFiles))
        return State::Damaged;
    return quickCheck(path, inUse);
}

void setDamaged(const QString &path, bool damaged)
{
    QMutexLocker lock(&g_damagedLock);
    if (damaged)
        g_damaged.insert(key(path));
    else
        g_damaged.remove(key(path));
}

bool isDamaged(const QString &path)
{
    QMutexLocker lock(&g_damagedLock);
    return g_damaged.contains(key(path));
}

}
