#pragma once
// Backup of the clinic file "数据/tcm.mdb": one copy a day named tcm_yyyyMMdd.mdb in the chosen folder,
// made through SQLite's online backup (a consistent copy while the workstation writes to the file),
// checked with integrity_check before it counts, logged in bk_db; the folder is remembered in set.ini
// (DBPATH). Only the manager's role may make one.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class TDMServer;

namespace BkdbLogic {

inline const QString kMsgExists = QStringLiteral("文件已备份");
inline const QString kMsgDone = QStringLiteral("备份成功");
inline const QString kMsgFailed = QStringLiteral("备份失败");
inline const QString kMsgDenied = QStringLiteral("无此模块权限");
inline const QString kManager = QStringLiteral("管理");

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

// Copies the SQLite database at source into target, which must not exist yet (it is created owner-only),
// and checks the copy; on failure no target is left and *error says why.
bool copyDatabase(const QString &source, const QString &target, QString *error = nullptr);

// The whole backup into folder: the message to show.
QString backup(TDMServer &dm, const QString &folder, const QString &role, const QString &userName);

} // namespace BkdbLogic
