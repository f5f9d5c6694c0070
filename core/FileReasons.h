#pragma once
// Why a file could not be read or written, in the user's language: the system's own text is English
// ("No such file or directory") and means nothing to a clinic.
#include <QString>

namespace FileReasons {
// After a failed open for reading.
QString unreadable(const QString &path);
// After a failed creation or write.
QString notWritten(const QString &path);
}
