#pragma once
// Finding a string in a block of text, forward or backward, with the options
// of the editor's find and replace dialogs.
#include <QString>
#include <QStringView>

#include "editor/core/columnmap.h"

namespace kx {

enum TSearchOption : unsigned {
  sfrDown = 1, sfrMatchCase = 2, sfrWholeWord = 4, sfrNoMatchZenkaku = 8, sfrReplace = 16, sfrReplaceAll = 32,
  sfrReplaceConfirm = 64, sfrIncludeCRLF = 128, sfrIncludeSpace = 256, sfrWholeFile = 512,
  // The search text is a regular expression (Perl syntax, PCRE2).
  sfrRegExp = 1024
};
using TSearchOptions = unsigned;

struct TSearchInfo {
  int Start = 0;   // in: position to search from; out: the match
  int Length = 0;  // in: the current hit a forward search skips; out: the match length
};

// Whole words are cut by the given delimiters (characters above 255 are
// word characters).
bool SearchText(QStringView text, TSearchInfo& info, QStringView searchString, TSearchOptions options,
                const TCharSet& delimiters = TColumnRules::DefaultDelimiters());

// The regular-expression form (sfrRegExp): the first match at or after the
// start (down) or the last one starting before it (up); empty matches do not
// count. False with a message in `error` for a pattern that does not compile.
bool SearchRegExp(QStringView text, TSearchInfo& info, QStringView pattern, TSearchOptions options,
                  const TCharSet& delimiters, QString* error = nullptr);

}  // namespace kx
