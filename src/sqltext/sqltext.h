#pragma once
// The SQL text services as the rest of the program calls them: the pure text
// routines, and the forms that read the user's options.
#include "sqltext/core/names.h"
#include "sqltext/core/reservedwords.h"
#include "sqltext/core/sqlcomments.h"
#include "sqltext/core/sqlformat.h"
#include "sqltext/core/sqlparser.h"

namespace kx {

// Formats with the user's formatting options (SQLFormatOption).
QString FormatSQL(const QString& Text);

// The dictionary form of a typed name under the user's lower-case-names option.
QString ToDictionaryName(const QString& Name);

// Hands the built-in reserved words to the option loader, which uses them
// when the store holds none. Called once at start-up, before LoadOptions.
void RegisterDefaultReservedWords();

}  // namespace kx
