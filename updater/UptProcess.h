#pragma once
// The running processes, read from /proc: is the workstation still running, does a program hold the
// knowledge file open. Processes of other users whose links we may not read are skipped.
#include <QString>

namespace Upt {

// True when a running process (other than this one) runs the program file at programPath: its executable
// is that very file (a workstation of another installation, with the same file name, does not count).
bool ProgramRunning(const QString &programPath);

// True when a running process (other than this one) has the file open.
bool FileInUse(const QString &path);

}
