#include "sqltext/core/sqllex.h"

namespace kx {

bool IsQQuoteStart(QStringView S, qsizetype QuotePos, qsizetype* PrefixStart) {
  if (QuotePos < 1 || QuotePos + 1 >= S.size() || S[QuotePos] != QLatin1Char('\'')) return false;
  const QChar q = S[QuotePos - 1];
  if (q != QLatin1Char('q') && q != QLatin1Char('Q')) return false;
  qsizetype start = QuotePos - 1;
  if (start > 0 && (S[start - 1] == QLatin1Char('n') || S[start - 1] == QLatin1Char('N')) &&
      (start == 1 || !IsSqlWordChar(S[start - 2])))
    --start;
  else if (start > 0 && IsSqlWordChar(S[start - 1]))
    return false;
  const char16_t d = S[QuotePos + 1].unicode();
  if (d == ' ' || d == '\t' || d == '\r' || d == '\n') return false;
  if (PrefixStart) *PrefixStart = start;
  return true;
}

QChar QQuoteCloser(QChar Open) {
  switch (Open.unicode()) {
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '<': return QLatin1Char('>');
    case '(': return QLatin1Char(')');
    default: return Open;
  }
}

qsizetype FindQQuoteEnd(QStringView S, qsizetype QuotePos) {
  if (QuotePos + 1 >= S.size()) return -1;
  const QChar close = QQuoteCloser(S[QuotePos + 1]);
  for (qsizetype i = QuotePos + 2; i + 1 < S.size(); ++i)
    if (S[i] == close && S[i + 1] == QLatin1Char('\'')) return i + 1;
  return -1;
}

}  // namespace kx
