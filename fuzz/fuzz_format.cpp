// Fuzzes the formatter under every option combination the first bytes pick.
#include <cstddef>
#include <cstdint>

#include "common/kxoption.h"
#include "sqltext/core/sqlformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  kx::TSQLFormatOption o;
  const uint8_t a = data[0], b = data[1];
  o.ItemReturn = a & 1;
  o.ReservePos = (a >> 1) & 1;
  o.CommaPos = (a >> 2) & 1;
  o.AndPos = (a >> 3) & 1;
  o.ReserveTrans = (a >> 4) % 3;
  o.ItemTrans = (a >> 6) % 3;
  o.Indent = b % 9;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
  (void)kx::FormatSQL(text, o);
  return 0;
}
