#pragma once
// Names of the clinic's stock items as the price list, the price settings and the pharmacy store them:
// "甘草(炙)" with a half-width "(" and the length of the short name before it.
#include <QString>

namespace ItemName {

// The name with its first full-width "（" made "(" (nothing else changes; the caller trims).
QString normalised(const QString &name);
// Characters of the trimmed name before its first "(", or of the whole trimmed name without one.
int strLen(const QString &name);

} // namespace ItemName
