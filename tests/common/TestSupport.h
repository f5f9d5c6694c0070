#pragma once
#include <QString>

namespace testsupport {
// The source tree (for data/schema and data/demo); set by CTest, falls back to the build-time path.
QString sourceDir();
}
