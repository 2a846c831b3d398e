#pragma once
// Lexical helpers shared by the SQL text routines: Oracle's alternative
// quoting (q'[...]', nq'{...}') and the characters of a name.
#include <QStringView>

namespace kx {

// A character that may continue an unquoted name or keyword.
inline bool IsSqlWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
         u == '#' || u == '$' || u >= 0x80;
}

// True when the apostrophe at QuotePos opens an alternative-quoting literal:
// it follows a q or Q that starts a word (alone or after n/N) and is
// followed by a delimiter character. PrefixStart gets where the prefix
// begins (the q, or the n of nq).
bool IsQQuoteStart(QStringView S, qsizetype QuotePos, qsizetype* PrefixStart = nullptr);

// The character that closes an alternative-quoting delimiter.
QChar QQuoteCloser(QChar Open);

// Index of the apostrophe that closes the literal whose opening apostrophe
// is at QuotePos (the delimiter follows it), or -1 when the text ends first.
qsizetype FindQQuoteEnd(QStringView S, qsizetype QuotePos);

}  // namespace kx
