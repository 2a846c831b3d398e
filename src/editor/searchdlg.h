#pragma once
// The find and replace dialogs of the SQL editor. Both keep their position,
// their check boxes and the histories of search and replacement texts in the
// settings store.
#include "editor/core/textsearch.h"

class QString;

namespace kx {

class TfrmEditSearch {
 public:
  // True when confirmed with a search text; the arguments then take the
  // dialog's values (unchanged otherwise).
  static bool Execute(QString& searchText, TSearchOptions& options, bool& notFindMsg, bool& research);
};

class TfrmEditReplace {
 public:
  static bool Execute(QString& searchText, QString& replaceText, TSearchOptions& options, bool& notFindMsg,
                      bool& research);
};

}  // namespace kx
