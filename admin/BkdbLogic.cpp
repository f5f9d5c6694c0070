#include "admin/BkdbLogic.h"

#include "core/DbColumns.h"
#include "core/DbFiles.h"
#include "core/Clock.h"
#include "core/Roles.h"
#include "core/Settings.h"
#include "core/UDMServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace BkdbLogic {

QString fileName(const QDate &day)
{
    return QStringLiteral("tcm_") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".mdb");
}

QString filePath(const QString &programDir, const QString &folder, const QDate &day)
{
    return QDir::cleanPath(QDir(programDir).filePath(folder) + QLatin1Char('/') + fileName(day));
}

std::optional<QList<Entry>> latest(TDMServer &dm, int count)
{
    const auto r = dm.GetDBSqlLite_Self(
        QStringLiteral("SELECT bkdate, userName, path, fname FROM bk_db ORDER BY id DESC LIMIT ?"), {count});
    if (!r)
        return std::nullopt;
    const DbColumns c(*r);
    QList<Entry> out;
    for (int i = 0; i < r->rowCount(); ++i)
        out << Entry{c.text(i, "bkdate").left(10), c.text(i, "userName"), c.text(i, "path"), c.text(i, "fname")};
    return out;
}

namespace {
struct Handle {
    sqlite3 *db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
};

bool open(const QString &path, Handle *h, QString *error)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h->db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(h->db ? sqlite3_errmsg(h->db) : sqlite3_errstr(rc)));
        return false;
    }
    sqlite3_busy_timeout(h->db, 5000);
    return true;
}

QString firstText(sqlite3 *db, const char *sql, bool *ok)
{
    sqlite3_stmt *st = nullptr;
    QString out;
    *ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
    if (*ok)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// Pages per step: the source is read-locked only during a step, so the desks keep writing meanwhile.
constexpr int kPagesPerStep = 2048;

bool copyInto(const QString &source, const QString &target, QString *error, const Progress &progress)
{
    Handle src, dst;
    if (!open(source, &src, error) || !open(target, &dst, error))
        return false;
    sqlite3_backup *b = sqlite3_backup_init(dst.db, "main", src.db, "main");
    if (!b) {
        *error = QString::fromUtf8(sqlite3_errmsg(dst.db));
        return false;
    }
    // A write to the source between two steps makes SQLite start the copy again, so the finished copy is
    // always one committed state of the file.
    int rc = SQLITE_OK;
    int busy = 0;
    for (;;) {
        rc = sqlite3_backup_step(b, kPagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++busy > 50)
                break;
            sqlite3_sleep(100);
            continue;
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            break;
        busy = 0;
        if (progress) {
            const int total = sqlite3_backup_pagecount(b);
            progress(total - sqlite3_backup_remaining(b), total);
        }
        if (rc == SQLITE_DONE)
            break;
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    // A single file: the source's write-ahead log mode is not kept.
    bool ok = false;
    firstText(dst.db, "PRAGMA journal_mode=DELETE", &ok);
    // quick_check reads every page and its structure; the full index cross-check of integrity_check takes
    // ten times as long on a large file and adds little for a page-by-page copy.
    const QString check = firstText(dst.db, "PRAGMA quick_check", &ok);
    if (!ok || check != QLatin1String("ok")) {
        // The copy holds the source's pages as they are: damage in it is the source's. Its log stays
        // as it is (no checkpoint when this connection closes last).
        const int code = sqlite3_errcode(dst.db) & 0xFF;
        if (ok || code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
            DbFiles::setDamaged(source, true);
            sqlite3_db_config(src.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
        *error = QStringLiteral("quick_check: %1").arg(ok ? check : QString::fromUtf8(sqlite3_errmsg(dst.db)));
        return false;
    }
    return true;
}
} // namespace

bool copyDatabase(const QString &source, const QString &target, QString *error, const Progress &progress)
{
    QString ignored;
    QString &err = error ? *error : ignored;
    if (!QFileInfo(source).isFile()) {
        err = QStringLiteral("%1 不存在").arg(source);
        return false;
    }
    if (DbFiles::isDamaged(source)) {
        err = QStringLiteral("%1 已损坏").arg(source);
        return false;
    }
    {
        // New only: an existing file is never overwritten; owner only, as the clinic file itself.
        QFile f(target);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            err = f.errorString();
            return false;
        }
    }
    if (copyInto(source, target, &err, progress))
        return true;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    return false;
}

QString prepare(TDMServer &dm, const QString &folder, const QString &role, Job *job)
{
    if (role != Roles::kManager)
        return kMsgDenied;
    job->day = Clock::today();
    job->folder = folder;
    job->source = QDir(dm.dataDir()).filePath(QStringLiteral("tcm.mdb"));
    job->target = filePath(dm.programDir(), folder, job->day);
    if (QFileInfo::exists(job->target))
        return kMsgExists;
    return QString();
}

void tellDamage(TDMServer &dm, const Job &job)
{
    if (DbFiles::isDamaged(job.source))
        dm.reportInstallationProblem(job.source, dm.fileProblem(job.source), true);
}

QString finish(TDMServer &dm, const Job &job, const QString &userName, bool copied)
{
    if (!copied) {
        tellDamage(dm, job);
        return kMsgFailed;
    }
    // The copy is made: remembering the folder and the log row are conveniences.
    Settings(dm.programDir()).setBackupPath(job.folder);
    dm.ExecSqlTCM(QStringLiteral("INSERT INTO bk_db (bkdate, userName, path, fname) VALUES (?, ?, ?, ?)"),
                  {job.day.toString(QStringLiteral("yyyy-MM-dd 00:00:00")), userName, job.folder, fileName(job.day)});
    return kMsgDone;
}

QString backup(TDMServer &dm, const QString &folder, const QString &role, const QString &userName)
{
    Job job;
    const QString refused = prepare(dm, folder, role, &job);
    if (!refused.isEmpty())
        return refused;
    return finish(dm, job, userName, copyDatabase(job.source, job.target));
}

} // namespace BkdbLogic
