// Fuzzes the statement parser in both modes.
#include <cstddef>
#include <cstdint>

#include "sqltext/core/sqlparser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool strict = data[0] & 1;
  const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  kx::TkxParseList items, tables, order;
  QStringList where, group, having;
  QString view;
  try {
    kx::ParseSQLStatement(sql, items, tables, order, where, group, having,
                          strict ? QStringLiteral("x") : QString(), view);
  } catch (const kx::ESQLParseError&) {
  }
  // Whatever was collected must be readable.
  for (int i = 0; i < tables.Count(); ++i) (void)tables.GetAlias(i).size();
  return 0;
}
