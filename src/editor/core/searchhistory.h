#pragma once
// The pieces of the find and replace dialogs that hold no widgets: the
// histories, the options word a confirming button returns, the not-found
// text and the settings key.
#include <QString>
#include <QStringList>

#include "editor/core/textsearch.h"

namespace kx::searchdlg {

constexpr int kHistoryMax = 32;

// The text moves to the top of the history (no duplicate); at most 32 kept.
void PushHistory(QStringList& history, const QString& text);

enum class Button { FindPrev, FindNext, Replace, ReplaceAll };

// The options word a confirming button returns: direction and replace bits
// from the button, the check boxes' bits, and the confirm bit of the replace
// dialog.
TSearchOptions ButtonOptions(TSearchOptions word, Button button, bool replaceDialog, bool matchCase,
                             bool wholeWord, bool ignoreBreaks);

QString NotFoundText(const QString& searchText);

// "KXO21", or "KXO21R" for an executable whose name holds "21" and an R.
QString ProductKeyName(const QString& executableName);

}  // namespace kx::searchdlg
