/*
 * Keeps the find dialogs' history lists, builds the options word for a pressed button, and makes
 * the not-found message and settings key name from their arguments alone.
 */
#include "editor/core/searchhistory.h"

namespace kx::searchdlg {

void PushHistory(QStringList& history, const QString& text) {
  if (text.isEmpty()) return;
  // Removing first moves an entry that is already there to the front instead of adding a second
  // copy.
  history.removeOne(text);
  history.prepend(text);
  while (history.size() > kHistoryMax) history.removeLast();
}

TSearchOptions ButtonOptions(TSearchOptions word, Button button, bool replaceDialog, bool matchCase,
                             bool wholeWord, bool ignoreBreaks) {
  TSearchOptions o = word;
  // Each button sets the direction and keeps at most one of the two replace bits; ReplaceAll also
  // always searches down.
  switch (button) {
    case Button::FindNext:
      o = (o & ~(sfrReplace | sfrReplaceAll)) | sfrDown;
      break;
    case Button::FindPrev:
      o &= ~(sfrReplace | sfrReplaceAll | sfrDown);
      break;
    case Button::Replace:
      o = (o & ~sfrReplaceAll) | sfrReplace;
      break;
    case Button::ReplaceAll:
      o = (o & ~sfrReplace) | sfrReplaceAll | sfrDown;
      break;
  }
  // The check-box bits of the incoming word are cleared so only the current boxes count.
  o &= ~(sfrMatchCase | sfrWholeWord | sfrIncludeCRLF | sfrIncludeSpace);
  if (matchCase) o |= sfrMatchCase;
  if (wholeWord) o |= sfrWholeWord;
  if (ignoreBreaks) o |= sfrIncludeCRLF | sfrIncludeSpace;
  if (replaceDialog) o |= sfrReplaceConfirm;
  return o;
}

QString NotFoundText(const QString& searchText) {
  return QStringLiteral("検索文字列  「") + searchText + QStringLiteral("」\nは見つかりませんでした。");
}

QString ProductKeyName(const QString& executableName) {
  if (executableName.contains(QLatin1String("21")) && executableName.toUpper().contains(QLatin1Char('R')))
    return QStringLiteral("KXO21R");
  return QStringLiteral("KXO21");
}

}  // namespace kx::searchdlg
