#pragma once
// Puts an unpacked package in place: the workstation program (fExe, made executable) and the knowledge
// file (fdb) of the program folder are replaced together or not at all. The new files are first copied
// beside their places, the old ones (with the knowledge file's journal files) moved aside, the new ones
// moved in and set.ini written; a failure at any point puts the old files back. The clinic file
// "数据/tcm.mdb" is never touched.
#include <QDate>
#include <QString>

namespace Upt {

inline const QString kMsgReplaceFailed = QStringLiteral("更新失败：%1，已恢复原来的程序和知识库");

struct InstallPaths {
    QString programDir;
    QString fExe;       // file name of the workstation program in programDir
    QString fdb;        // knowledge file, relative to programDir (already checked to stay inside)
    QString stagingDir; // the unpacked package
    QString version;    // the version the package carries, recorded as installed
};

// Empty on success, else the message. day is the date written to Version.
QString replaceFiles(const InstallPaths &paths, const QDate &day);

}
