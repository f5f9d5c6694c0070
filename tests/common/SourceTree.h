#pragma once
#include <QString>

namespace testsupport {
// The source tree (for data/schema and data/demo); set by CTest, falls back to the build-time path.
QString sourceDir();
// A UTF-8 text file of the source tree by its relative path; empty when it cannot be read.
QString sourceText(const QString &relativePath);
}
