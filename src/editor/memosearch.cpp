// Find, find again and replace in the program's SQL editor.
#include <QString>
#include <climits>

#include "common/kxdialogs.h"
#include "editor/core/searchhistory.h"
#include "editor/core/textsearch.h"
#include "editor/kxmemo.h"
#include "editor/searchdlg.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

bool TkxMemo::OccursFromEdge(bool down) const {
  // Whether it occurs anywhere does not depend on the direction; the
  // editor's own caret, selection and view stay untouched.
  Q_UNUSED(down);
  const QString text = TEditor::Lines().join(QStringLiteral("\r\n"));
  TSearchInfo info;
  return SearchText(text, info, SearchValue, SearchOptions | sfrDown, Delimiters());
}

void TkxMemo::ShowNotFound() const { AppMessageBox(searchdlg::NotFoundText(SearchValue), ui::MB_OK); }

bool TkxMemo::SearchAgain(bool down) {
  if (Research && OccursFromEdge(down)) {
    if (down) SetRowCol(0, 0);
    else SetCaretByOffset(std::max(0, ListCount() - 1), INT_MAX);
    CleanSelection();
    return Search(SearchValue, SearchOptions);
  }
  if (NotFindMsg) ShowNotFound();
  return false;
}

int TkxMemo::NextSearchResult() {
  SearchOptions |= sfrDown;
  if (Search(SearchValue, SearchOptions)) return 6;
  if (SearchValue.isEmpty()) return 7;
  return SearchAgain(true) ? 6 : 7;
}

int TkxMemo::PrevSearchResult() {
  SearchOptions &= ~TSearchOptions(sfrDown);
  if (Search(SearchValue, SearchOptions)) return 6;
  if (SearchValue.isEmpty()) return 7;
  return SearchAgain(false) ? 6 : 7;
}

void TkxMemo::ClearSearch(bool clearValue) {
  SetHitText(QString());
  SetHitSelLength(0);
  CleanSelection();
  if (clearValue) SearchValue.clear();
}

void TkxMemo::ShowSearchDialog() {
  const QString before = SearchValue;
  if (TEditor::Selected()) SearchValue = TEditor::SelText();
  TSearchOptions options = 0;
  if (!TfrmEditSearch::Execute(SearchValue, options, NotFindMsg, Research)) {
    SearchValue = before;
    return;
  }
  ClearSearch(false);
  if (!(options & (sfrMatchCase | sfrWholeWord))) SetHitText(SearchValue);
  bool found = Search(SearchValue, options);
  if ((options & sfrDown) && SearchValue == before) found = Search(SearchValue, options);
  SearchOptions = options;
  if (!found) SearchAgain(options & sfrDown);
}

namespace {
// Puts the replacement in place of the hit (or at the caret) and leaves it
// selected, so the next search starts past it.
void memoReplaceOne(TkxMemo& m) {
  if (m.HitStyle() != hsSelect) m.HitToSelected();
  m.SetSelTextBuf(m.ReplaceValue);
  const int len = int(m.ReplaceValue.size());
  m.TEditor::SetSelStart(m.TEditor::SelStart() - len);
  if (!m.TEditor::Selected()) m.TEditor::SetSelLength(len);
}
}  // namespace

void TkxMemo::ShowReplaceDialog() {
  SearchOptions = sfrDown;
  ReplaceValue.clear();
  bool first = true;
  const QString before = SearchValue;
  if (TEditor::Selected()) SearchValue = TEditor::SelText();
  for (;;) {
    if (!TfrmEditReplace::Execute(SearchValue, ReplaceValue, SearchOptions, NotFindMsg, Research)) {
      if (first) SearchValue = before;
      break;
    }
    SetHitText((SearchOptions & (sfrMatchCase | sfrWholeWord)) ? QString() : SearchValue);
    if (SearchOptions & sfrReplaceAll) {
      ui::WaitCursor wait;
      BeginUpdate();
      SetRowCol(0, 0);
      CleanSelection();
      int count = 0;
      while (Search(SearchValue, SearchOptions)) {
        ++count;
        memoReplaceOne(*this);
      }
      if (count == 0 && NotFindMsg) ShowNotFound();
      ClearSearch(false);
      EndUpdate();
      break;
    }
    if (SearchOptions & sfrReplace) {
      if (first && !SelectedData()) {
        if (NextSearchResult() == 7) break;
        first = false;
        HitToSelected();
        TEditor::SetSelLength(int(SearchValue.size()));
      }
      memoReplaceOne(*this);
      if (!Search(SearchValue, SearchOptions)) {
        if (Research && OccursFromEdge(SearchOptions & sfrDown)) {
          if (SearchOptions & sfrDown) SetRowCol(0, 0);
          else SetCaretByOffset(std::max(0, ListCount() - 1), INT_MAX);
          CleanSelection();
          if (!Search(SearchValue, SearchOptions)) break;
        } else {
          if (NotFindMsg) ShowNotFound();
          break;
        }
      }
      continue;
    }
    const int r = (SearchOptions & sfrDown) ? NextSearchResult() : PrevSearchResult();
    if (r == 6) first = false;
  }
}

}  // namespace kx
