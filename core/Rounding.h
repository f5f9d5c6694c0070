#pragma once
// Rounding half away from zero, as the number formats "0", "0.0", "0.00" show amounts.
// Rounds the shortest decimal text of the value, so 2.675 gives 2.68 and 1.005 gives 1.01
// (QString::number and printf round the binary value half to even and are not used for amounts).
#include <QString>

namespace Rounding {
// The value with `decimals` places (0 to 15), half away from zero; never "-0".
QString format(double value, int decimals);
// The same as a number.
double round(double value, int decimals);
// A format pattern of the form "0", "0.0", "0.00", "0.000"... ; other patterns give two places.
QString formatFloat(const QString &pattern, double value);
}
