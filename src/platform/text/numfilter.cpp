#include "platform/text/numfilter.h"

namespace kx::text {

QString filterNumberText(const QString& text, bool allowMinus) {
  QString out;
  out.reserve(text.size());
  bool pointSeen = false;
  bool minus = false;
  for (int i = text.size() - 1; i >= 0; --i) {
    const QChar c = text[i];
    if (c == QLatin1Char('-')) minus = true;
    if (c == QLatin1Char('.')) {
      if (pointSeen) continue;
      pointSeen = true;
      out.prepend(c);
    } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      out.prepend(c);
    }
  }
  if (minus && allowMinus) out.prepend(QLatin1Char('-'));
  return out;
}

}  // namespace kx::text
