#pragma once
// The filter of the program's number boxes: digits and one decimal point,
// with one leading minus when minus signs are allowed.
#include <QString>

namespace kx::text {

// Keeps "0123456789." only; of the points only the rightmost stays; a "-"
// anywhere becomes one leading "-" when allowMinus. "1.2.3" gives "12.3".
QString filterNumberText(const QString& text, bool allowMinus);

}  // namespace kx::text
