#include "DbFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QUrl>
#include <sqlite3.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // A pipe or device would hold the open, or give what is no file's.
    if (!QFileInfo(path).isFile())
        return h;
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

// The sides SQLite may keep beside a database file.
constexpr const char *kSides[] = {"-wal", "-shm", "-journal"};

// 0 when this user may (R_OK, W_OK), else why not (an errno).
int may(const QByteArray &file, const struct stat &st, int how)
{
    if (::faccessat(AT_FDCWD, file.constData(), how, AT_EACCESS) != 0)
        return errno;
    // Root passes access() whatever the mode: a file nobody may read or write is meant to be so.
    if (::geteuid() == 0 && (st.st_mode & (how == R_OK ? 0444 : 0222)) == 0)
        return EACCES;
    return 0;
}

// A side file, or the database itself, as it must be: a plain file this user may read and write.
AccessFault fileFault(const QString &path, const QByteArray &file, const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        return {Access::Folder, path};
    if (!S_ISREG(st.st_mode))
        return {Access::NotAFile, path};
    if (may(file, st, R_OK) != 0)
        return {Access::Unreadable, path};
    if (const int e = may(file, st, W_OK); e != 0)
        return {e == EROFS ? Access::ReadOnlyDisk : Access::ReadOnly, e == EROFS ? QFileInfo(path).absolutePath() : path};
    return {};
}

// What a failed read says of the file: damaged, held by another program, or nothing (unreadable and
// the like: the data module's own open names what is wrong).
State stateOf(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return State::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return State::Damaged;
    default:
        return State::Sound;
    }
}

QString quoted(const unsigned char *text)
{
    QString name = QString::fromUtf8(reinterpret_cast<const char *>(text));
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The schema, then a first read of every table and index: each reads its root page and the pages down to
// its first row. A partial index, which no plain scan may use, is left out.
State firstReads(sqlite3 *db)
{
    QList<QByteArray> reads;
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "SELECT type, name, tbl_name FROM sqlite_schema "
                                "WHERE rootpage > 0 AND type IN ('table', 'index')",
                                -1, &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const bool table = qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "table") == 0;
        const QString sql = table ? QStringLiteral("SELECT 1 FROM %1 NOT INDEXED LIMIT 1").arg(quoted(sqlite3_column_text(st, 1)))
                                  : QStringLiteral("SELECT 1 FROM %1 INDEXED BY %2 LIMIT 1")
                                        .arg(quoted(sqlite3_column_text(st, 2)), quoted(sqlite3_column_text(st, 1)));
        reads << sql.toUtf8();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return stateOf(rc);
    for (const QByteArray &sql : std::as_const(reads)) {
        st = nullptr;
        rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (const State state = stateOf(rc); state != State::Sound)
            return state;
    }
    return State::Sound;
}

State readFirst(const QString &path, const QString &options)
{
    const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")) + options;
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(uri.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    State state = stateOf(rc);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        state = firstReads(db);
    }
    sqlite3_close_v2(db);
    return state;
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
    const auto beside = [&](const char *suffix) { return QFileInfo(path + QLatin1String(suffix)); };
    const QFileInfo wal = beside("-wal"), shm = beside("-shm"), journal = beside("-journal");
    // A log or journal with content may hold pages the file lacks.
    const bool sideFiles = (wal.exists() && wal.size() > 0) || (journal.exists() && journal.size() > 0);
    const Head head = readHead(path);
    if (!head.read)
        return State::Sound;  // unreadable: not this check's to judge
    if (!headerSound(head, sideFiles))
        return State::Damaged;
    // Without a log nobody has the file open, this process included: immutable reads it with no lock and
    // makes nothing beside it (it closes its descriptor at once, which would drop an open connection's
    // locks). With a log, the check takes part in it and its shared memory as a reader; a log without
    // its shared memory would have a reader make one, so the file is left to the data module's reads.
    if (!wal.exists() && !journal.exists())
        return readFirst(path, QStringLiteral("?mode=ro&immutable=1"));
    if (wal.exists() && !shm.exists())
        return State::Sound;
    return readFirst(path, QStringLiteral("?mode=ro"));
}

AccessFault access(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    const QString folder = QFileInfo(path).absolutePath();
    struct stat st {};
    if (::stat(file.constData(), &st) != 0) {
        if (errno == EACCES)
            return {Access::FolderClosed, folder};
        return {errno == ENOENT || errno == ENOTDIR ? Access::Missing : Access::Unreadable, path};
    }
    if (const AccessFault f = fileFault(path, file, st); f.what != Access::Usable)
        return f;
    // The log and its shared memory are made and removed beside the file.
    const QByteArray dir = QFile::encodeName(folder);
    struct stat dst {};
    if (::stat(dir.constData(), &dst) == 0) {
        if (const int e = may(dir, dst, W_OK); e != 0)
            return {e == EROFS ? Access::ReadOnlyDisk : Access::FolderReadOnly, folder};
    }
    for (const char *suffix : kSides) {
        const QString side = path + QLatin1String(suffix);
        const QByteArray sideFile = QFile::encodeName(side);
        struct stat sst {};
        if (::stat(sideFile.constData(), &sst) != 0) {
            if (errno == ENOENT)
                continue;
            return {Access::Unreadable, side};
        }
        if (const AccessFault f = fileFault(side, sideFile, sst); f.what != Access::Usable)
            return f;
    }
    return {};
}

void mendSideFiles(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat db {};
    if (::stat(file.constData(), &db) != 0 || !S_ISREG(db.st_mode) || may(file, db, R_OK) != 0
        || may(file, db, W_OK) != 0)
        return;
    for (const char *suffix : kSides) {
        const QByteArray side = QFile::encodeName(path + QLatin1String(suffix));
        struct stat st {};
        if (::lstat(side.constData(), &st) != 0 || !S_ISREG(st.st_mode)
            || (may(side, st, R_OK) == 0 && may(side, st, W_OK) == 0))
            continue;
        // By name, never through a descriptor: the file may be in use. What cannot be mended is told by
        // access() as the side file it is.
        if (::geteuid() != 0 || ::chown(side.constData(), db.st_uid, db.st_gid) == 0)
            ::chmod(side.constData(), db.st_mode & 0777);
    }
}

bool notADatabase(const QString &path)
{
    const Head head = readHead(path);
    return head.read && (head.size == 0 || !head.bytes.startsWith(QByteArray("SQLite format 3\0", 16)));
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
