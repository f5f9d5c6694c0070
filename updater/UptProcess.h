#pragma once
// The running processes, read from /proc: is the workstation still running, does a program hold the
// knowledge file open. Processes of other users whose links we may not read are skipped.
#include <QString>

namespace Upt {

// True when a running process (other than this one) has the program aFileName: the file-name part of
// its executable, or its executable's full path, equals aFileName without regard to case.
bool FindProcess(const QString &aFileName);

// True when a running process (other than this one) has the file open.
bool FileInUse(const QString &path);

}
