/*
 * Binds the pure text routines to the user's settings (formatting options and the lower-case-names
 * flag), and hands the built-in reserved words to the option loader.
 */
#include "sqltext/sqltext.h"

#include "common/kxoption.h"

namespace kx {

QString FormatSQL(const QString& Text) { return FormatSQL(Text, SQLFormatOption); }

QString ToDictionaryName(const QString& Name) { return ToDictionaryName(Name, kxOption.UseLowerName); }

void RegisterDefaultReservedWords() { SetDefaultReservedWordsProc(&SetDefaultReservedWords); }

}  // namespace kx
