// Fuzzes comment stripping and the view-text helpers.
#include <cstddef>
#include <cstdint>

#include "sqltext/core/sqlcomments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool cut = data[0] & 1;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  QStringList lines = text.split(QLatin1Char('\n'));
  QStringList copy = lines;
  kx::RemoveSQLComments(lines, cut);
  kx::CleanSelectText(copy);
  const QString joined = copy.join(QLatin1String("\r\n"));
  (void)kx::RemoveTrailingChar(kx::RemoveTrailingChar(joined, QLatin1Char('/')), QLatin1Char(';'));
  return 0;
}
