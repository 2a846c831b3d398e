#pragma once
// Finding a string in a block of text, forward or backward, with the options
// of the editor's find and replace dialogs.
#include <QStringView>

#include "editor/core/columnmap.h"

namespace kx {

enum TSearchOption : unsigned {
  sfrDown = 1, sfrMatchCase = 2, sfrWholeWord = 4, sfrNoMatchZenkaku = 8, sfrReplace = 16, sfrReplaceAll = 32,
  sfrReplaceConfirm = 64, sfrIncludeCRLF = 128, sfrIncludeSpace = 256, sfrWholeFile = 512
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

}  // namespace kx
