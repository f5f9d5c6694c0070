#pragma once
// Backup of the clinic file "数据/tcm.mdb": one copy a day named tcm_yyyyMMdd.mdb in the chosen folder,
// made through SQLite's online backup in steps (a consistent copy while the workstation writes to the
// file; the dialog runs it in a worker and shows its progress), checked with quick_check before it
// counts (the program's one whole-file check: the start reads only the first pages), logged in bk_db;
// the folder is remembered in set.ini (DBPATH). Only the manager's role may make one.
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class TDMServer;

namespace BkdbLogic {

inline const QString kMsgExists = QStringLiteral("文件已备份");
inline const QString kMsgDone = QStringLiteral("备份成功");
inline const QString kMsgFailed = QStringLiteral("备份失败");
inline const QString kMsgDenied = QStringLiteral("无此模块权限");

// "tcm_" + yyyyMMdd + ".mdb".
QString fileName(const QDate &day);
// The copy's path in a folder as typed (relative to the program folder when not absolute).
QString filePath(const QString &programDir, const QString &folder, const QDate &day);

struct Entry {
    QString date;  // yyyy-MM-dd
    QString user;
    QString path;
    QString fname;
};
// The latest backups, newest first; nullopt when the read failed (the data module has said so).
std::optional<QList<Entry>> latest(TDMServer &dm, int count = 50);

// Pages copied so far and the source's page count, after every step of the copy.
using Progress = std::function<void(int done, int total)>;

// Copies the SQLite database at source into target, which must not exist yet (it is created owner-only),
// and checks the copy; on failure no target is left and *error says why. Opens its own connections, so
// it may run in a worker thread. The check reads every page: damage it finds is the source's, which is
// then taken as damaged by every data module of the process (DbFiles) and not written again.
bool copyDatabase(const QString &source, const QString &target, QString *error = nullptr,
                  const Progress &progress = {});

// One backup, split so that the copy can run away from the window thread.
struct Job {
    QDate day;
    QString folder;  // as typed
    QString source;  // the clinic file
    QString target;  // the day's copy
};
// The refusal to show (no right, the day's copy exists), or empty with *job filled.
QString prepare(TDMServer &dm, const QString &folder, const QString &role, Job *job);
// After the copy: remembers the folder and logs the copy; the message to show. A failed copy of a clinic
// file found damaged has the data module tell that first (once, naming the file).
QString finish(TDMServer &dm, const Job &job, const QString &userName, bool copied);
// That telling alone, for a copy that failed in a worker.
void tellDamage(TDMServer &dm, const Job &job);

// The whole backup into folder, on the calling thread: the message to show.
QString backup(TDMServer &dm, const QString &folder, const QString &role, const QString &userName);

} // namespace BkdbLogic
