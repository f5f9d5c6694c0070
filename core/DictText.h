#pragma once
// Id text rules of the dictionary.
#include <QString>

namespace DictText {
// The dictionary keeps ids without leading zeros: "00123" -> "123", "00000" -> "".
QString dropLeadingZeros(const QString &id);
}
