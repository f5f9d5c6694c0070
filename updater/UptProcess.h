#pragma once
// The running processes, read from /proc: is the workstation still running, does a program hold the
// knowledge file open. Processes of other users whose links we may not read are skipped.
#include <QList>
#include <QString>
#include <QStringList>

namespace Upt {

// True when a running process (other than this one) runs the program file at programPath: its executable
// is that very file (a workstation of another installation, with the same file name, does not count).
bool ProgramRunning(const QString &programPath);

// True when a running process (other than this one) has the file open.
bool FileInUse(const QString &path);

// A running process (other than this one) with files of a folder open.
struct Holder {
    qint64 pid = 0;
    QString program;  // its program's file name
    QStringList files; // the files it holds, relative to the folder
};
// Every process holding a file at or below folder open, whatever program it runs (a workstation
// started from a copy elsewhere, a database tool); a file removed since it was opened counts.
QList<Holder> FolderHolders(const QString &folder);
// "sleep（进程 12：数据/loc.mdb、数据/tcm.mdb）, ..." with the files relative to base.
QString describeHolders(const QList<Holder> &holders);

}
