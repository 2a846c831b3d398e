// Selection, clipboard, text editing, search, indent and comment toggle,
// words under a point, selection drag drops and the edit-control operations.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "editor/core/editchars.h"
#include "editor/core/parser.h"
#include "editor/editor.h"

namespace kx {
namespace {
const QString kEditCrlf = QStringLiteral("\r\n");
}  // namespace

// ---------------------------------------------------------------------------
// Selection

void TEditor::StartSelection() {
  if (!KeyDownAltKey) {
    FSelectionMode = DefaultSelectMode;
    FCaret.FreeCaret = DefaultCaretFreeCaret;
  } else if (DefaultSelectMode == smBox) {
    FSelectionMode = smLine;
    FCaret.FreeCaret = DefaultCaretFreeCaret;
  } else {
    FSelectionMode = smBox;
    FCaret.FreeCaret = true;
  }
  bool alt = KeyDownAltKey;
  if (SelectedData()) CleanSelection();
  KeyDownAltKey = alt;
  if (FList->Count() == 0) return;
  FSelectionState = sstInit;
  FSelStartRow = FRow;
  FSelStartSi = CaretCharIndex();
  // A line selection cannot start past the row's text, but a box keeps the caret column because a
  // free caret may stand beyond the end.
  FSelStartCol = FSelectionMode == smBox ? FCol : std::min(FCol, RowWidth(FRow));
  // Both positions start empty at the anchor; CalcSelection fills them in once the caret moves and
  // the selection is confirmed.
  FSelStr = {FRow, FRow, FSelStartSi, FSelStartSi};
  FSelDraw = {FRow, FRow, FSelStartCol, FSelStartCol};
}

void TEditor::UpdateSelection() {
  // The first caret move after StartSelection confirms the selection; later moves only recompute
  // it.
  if (FSelectionState == sstInit) ConfirmSelection();
  else if (FSelectionState == sstSelected) CalcSelection();
}

void TEditor::ConfirmSelection() {
  if (FSelectionState != sstInit) return;
  FSelectionState = FHitSelecting ? sstHitSelected : sstSelected;
  CalcSelection();
}

// Row ends take the lower and higher of the anchor and caret rows. The character end is exclusive
// of the caret, so an anchor at row 2 index 4 and a caret at row 5 index 1 give Sr 2, Er 5, Sc 4,
// Ec 0, which selects only index 0 of row 5.
void TEditor::CalcSelection() {
  if (!SelectedData()) return;
  const int R = FRow, C = FCol, c = CaretCharIndex();
  FSelStr.Sr = std::min(FSelStartRow, R);
  FSelStr.Er = std::max(FSelStartRow, R);
  if (FSelStartRow == R) {
    if (FSelStartSi < c) FSelStr.Sc = FSelStartSi, FSelStr.Ec = c - 1;
    else FSelStr.Sc = c, FSelStr.Ec = FSelStartSi - 1;
  } else if (FSelStartRow < R) {
    FSelStr.Sc = FSelStartSi;
    FSelStr.Ec = c - 1;
  } else {
    FSelStr.Sc = c;
    FSelStr.Ec = FSelStartSi - 1;
  }
  FSelDraw.Sr = FSelStr.Sr;
  FSelDraw.Er = FSelStr.Er;
  // Box columns are the raw span between anchor and caret columns. Line columns are clamped to
  // each end row's width so painting stops at the text.
  if (FSelectionMode == smBox) {
    FSelDraw.Sc = std::min(FSelStartCol, C);
    FSelDraw.Ec = std::max(FSelStartCol, C);
  } else if (FSelStartRow == R) {
    FSelDraw.Sc = std::min(std::min(FSelStartCol, C), RowWidth(R));
    FSelDraw.Ec = std::min(std::max(FSelStartCol, C), RowWidth(R));
  } else if (FSelStartRow < R) {
    FSelDraw.Sc = std::min(FSelStartCol, RowWidth(FSelStartRow));
    FSelDraw.Ec = std::min(C, RowWidth(R));
  } else {
    FSelDraw.Sc = std::min(C, RowWidth(R));
    FSelDraw.Ec = std::min(FSelStartCol, RowWidth(FSelStartRow));
  }
  viewport()->update();
  emit SelectionChanged(true);
}

// A repaint and the signal happen only if a selection or hit existed, so calling this repeatedly
// costs nothing.
void TEditor::CleanSelection() {
  bool had = SelectedData();
  FSelectionState = sstNone;
  FHitSelLength = 0;
  FColKeeping = false;
  KeyDownAltKey = false;
  if (had) {
    viewport()->update();
    emit SelectionChanged(false);
  }
}

void TEditor::SetSelectionMode(TEditorSelectionMode m) {
  // The mode cannot change during a selection drag because the drag works only on line selections.
  if (m == FSelectionMode || FSelDragState != sdNone) return;
  FSelectionMode = m;
  if (SelectedData()) {
    CalcSelection();
    viewport()->update();
  }
  emit SelectionModeChanged();
}

std::vector<TEditorRow> TEditor::SelectionRemainder(std::vector<int>* dataIndex) const {
  std::vector<TEditorRow> out;
  if (dataIndex) dataIndex->clear();
  if (!SelectedData()) return out;
  if (FSelectionMode == smBox) {
    for (int r = FSelDraw.Sr; r <= FSelDraw.Er; ++r) {
      QString t = RowString(r);
      QByteArray m = ColumnMap(t);
      // L is a 1-based character index, so L - 1 is the zero-based place where the box starts on
      // this row.
      int L = BoxLeftCharIndex(m, FSelDraw.Sc + 1);
      int Rt = BoxRightCharIndex(m, FSelDraw.Ec);
      QString left = t.left(L - 1);
      QString right = Rt >= L - 1 ? t.mid(Rt) : t.mid(L - 1);
      out.push_back({left + right, RowAttribute(r), 0});
      if (dataIndex) dataIndex->push_back(L - 1);
    }
  } else {
    // In line mode the kept text joins the start row's text before Sc with the end row's text
    // after Ec. Er may equal the row count when the selection reaches past the last row; then
    // nothing comes from an end row.
    QString s = RowString(FSelStr.Sr).left(FSelStr.Sc);
    if (FSelStr.Er < FList->Count()) s += RowString(FSelStr.Er).mid(FSelStr.Ec + 1);
    out.push_back({s, RowAttribute(FSelStr.Er), 0});
    if (dataIndex) dataIndex->push_back(FSelStr.Sc);
  }
  return out;
}

void TEditor::DeleteSelection() {
  if (!Selected()) return;
  // The base row is the start row's first row of its line, or the row just above, whichever is
  // later; the caret offset is counted from there so it can be restored after the rows are
  // rewrapped.
  int base = std::max(FList->FirstRowOfLine(FSelStr.Sr), FSelStr.Sr - 1);
  int offset = CharOffsetFromRow(base, FSelDraw.Sr, FSelDraw.Sc);
  // Clamped because the selection's end row may be one past the last row.
  int last = std::min(FSelStr.Er, FList->Count() - 1);
  QString text = JoinRows(SelectionRemainder(nullptr));
  int first = FSelStr.Sr;
  // The selection must be dropped before the rows it describes are replaced.
  CleanSelection();
  if (last >= first) FList->UpdateList(first, last - first + 1, text);
  // Puts the caret where the selection started.
  SetCaretByOffset(base, offset);
}

void TEditor::SelectAll() {
  CleanSelection();
  // Selects by offsets: from 0 over the whole text length, so this always makes a line selection.
  SetSelStart(0);
  SetSelLength(GetTextLen());
}

void TEditor::HitToSelected() {
  if (!HitSelected()) return;
  if (FHitStyle == hsCaret) SetRowCol(FSelDraw.Er, FSelDraw.Ec);
  FSelectionState = sstSelected;
  viewport()->update();
}

// With FSelDraw from row 4 column 2 to row 6 column 5, row 4 counts from column 2, row 5 entirely,
// and row 6 through column 4.
bool TEditor::IsSelectedArea(int row, int col) const {
  if (!Selected() || row < FSelDraw.Sr || row > FSelDraw.Er) return false;
  if (FSelectionMode == smBox) return col >= FSelDraw.Sc && col <= FSelDraw.Ec - 1;
  if (row == FSelDraw.Sr && col < FSelDraw.Sc) return false;
  if (row == FSelDraw.Er && col > FSelDraw.Ec - 1) return false;
  return true;
}

void TEditor::StartRowSelection(int row) {
  const int n = FList->Count();
  if (n == 0) return;
  int r = std::min(row, n);
  // A row past the end maps to the last row when that row is the end-of-file row, because nothing
  // follows it.
  if (r == n && FList->GetRows(n - 1) == raEof) r = n - 1;
  int ar, ac, fr, fc, flag;
  // The end-of-file row has no next row to end on, so it is selected backward from its end to
  // column 0 and the flag is set to 1. Any other row is selected from its start to the start of
  // the next row.
  if (r < n && FList->GetRows(r) == raEof) {
    ar = r, ac = RowWidth(r), fr = r, fc = 0, flag = 1;
  } else {
    ar = r, ac = 0, fr = r + 1, fc = 0, flag = 0;
  }
  CleanSelection();
  SetRowCol(ar, ac);
  StartSelection();
  SetRowCol(fr, fc);
  ConfirmSelection();
  // After the selection is set up, the caret is put back on the clicked row's start without moving
  // the selection.
  FSelRow = {r, fr, flag, 0};
  FCaretNoMove = true;
  FRow = r;
  FCol = 0;
  FCaretNoMove = false;
  RefreshCaret();
  FRowSelecting = true;
}

void TEditor::ExtendRowSelection(int row) {
  if (!FRowSelecting) return;
  const int n = FList->Count();
  int r = std::min(row, n);
  if (r == n && n > 0 && FList->GetRows(n - 1) == raEof) r = n - 1;
  int fr, fc;
  // Going above the anchor: a forward anchor moves down one row so the clicked row stays inside
  // the upward selection, then the selection restarts there. Going back below reverses this when
  // the anchor sits above the end.
  if (r < FSelRow.Sr) {
    if (FSelRow.Sr < FSelRow.Er) {
      ++FSelRow.Sr;
      SetRowCol(FSelRow.Sr, 0);
      StartSelection();
      ConfirmSelection();
    }
    fr = r, fc = 0;
  } else {
    if (FSelRow.Er < FSelRow.Sr && FSelRow.Sc == 0) {
      --FSelRow.Sr;
      SetRowCol(FSelRow.Sr, 0);
      StartSelection();
      ConfirmSelection();
    }
    // On the end-of-file row the end stays on that row: column 0 when the anchor was at that row's
    // end, otherwise its end.
    if (r < n && FList->GetRows(r) == raEof) fr = r, fc = FSelRow.Sc == 1 ? 0 : RowWidth(r);
    else fr = r + 1, fc = 0;
  }
  SetRowCol(fr, fc);
  FSelRow.Er = fr;
  UpdateSelection();
}

void TEditor::MultiLineSelect(int first, int last) {
  CleanSelection();
  first = std::min(first, FList->Count());
  StartRowSelection(first);
  ExtendRowSelection(last);
  // Cleared so later ExtendRowSelection calls from mouse moves are ignored.
  FRowSelecting = false;
}

// ---------------------------------------------------------------------------
// Offsets

int TEditor::SelStart() const {
  if (FList->Count() == 0) return 0;
  // CharsBefore counts every character of the earlier rows, with two for each line break.
  if (SelectedData()) return static_cast<int>(FList->CharsBefore(FSelStr.Sr)) + FSelStr.Sc;
  return static_cast<int>(FList->CharsBefore(FRow)) + CaretCharIndex();
}

void TEditor::SetSelStart(int pos) {
  CleanSelection();
  if (FList->Count() == 0) return;
  // Offsets at or below zero go to the very start.
  if (pos <= 0) SetRowCol(0, 0);
  else SetCaretByOffset(0, pos);
}

int TEditor::SelLength() const {
  if (!Selected()) return 0;
  if (FSelStr.Sr == FSelStr.Er) {
    int len = RowString(FSelStr.Sr).size();
    // Ec is clamped to the last existing character, so a selection reaching past the row's text
    // counts only real characters.
    return std::max(0, std::min(FSelStr.Ec, len - 1) - FSelStr.Sc + 1);
  }
  if (FSelectionMode == smBox) {
    int n = 0;
    for (int r = FSelDraw.Sr; r <= FSelDraw.Er; ++r) {
      QString t = RowString(r);
      QByteArray m = ColumnMap(t);
      int L = BoxLeftCharIndex(m, FSelDraw.Sc + 1), Rt = std::min<int>(BoxRightCharIndex(m, FSelDraw.Ec), t.size());
      n += std::max(0, Rt - L + 1) + 2;
    }
    return n;
  }
  // Example: row 0 is "abcdef" plus a break and the selection runs from Sc 2 to row 1's Ec 2. That
  // gives 8 - 0 - 2 + 3 = 9, which is "cdef", the two-character break, then "abc".
  qint64 n = FList->CharsBefore(std::min(FSelStr.Er, FList->Count())) - FList->CharsBefore(FSelStr.Sr) - FSelStr.Sc;
  n += FSelStr.Ec + 1;
  return static_cast<int>(n);
}

void TEditor::SetSelLength(int len) {
  if (FList->Count() == 0) return;
  // Offset lengths only make sense as a line selection, so box mode is dropped and the caret goes
  // to the selection's start before reselecting.
  if (FSelectionMode == smBox) FSelectionMode = smLine;
  if (SelectedData()) SetRowCol(FSelDraw.Sr, FSelDraw.Sc);
  if (len <= 0) {
    CleanSelection();
    return;
  }
  bool alt = KeyDownAltKey;
  // Alt is hidden from StartSelection so it cannot flip the new selection into box mode, then
  // restored.
  KeyDownAltKey = false;
  StartSelection();
  KeyDownAltKey = alt;
  if (FHitSelecting && FSelectionState == sstInit) {
    // stays a hit when confirmed
  }
  // The end offset is counted from the caret's row, so a long length runs on into later rows.
  SetCaretByOffset(FRow, CaretCharIndex() + len);
  UpdateSelection();
}

QString TEditor::SelText() const {
  if (!Selected()) return QString();
  // Rows join with a two-character break only when they end in one; wrapped rows join with none.
  if (FSelStr.Sr == FSelStr.Er && FSelectionMode == smLine)
    return RowString(FSelStr.Sr).mid(FSelStr.Sc, std::max(0, FSelStr.Ec - FSelStr.Sc + 1));
  QString s;
  if (FSelectionMode == smBox) {
    for (int r = FSelDraw.Sr; r <= FSelDraw.Er; ++r) {
      QString t = RowString(r);
      QByteArray m = ColumnMap(t);
      int L = BoxLeftCharIndex(m, FSelDraw.Sc + 1), Rt = BoxRightCharIndex(m, FSelDraw.Ec);
      if (Rt >= L) s += t.mid(L - 1, Rt - L + 1);
      // Every box row, the last included, ends with a break. A row that does not reach the box
      // gives only the break.
      s += kEditCrlf;
    }
    return s;
  }
  s = RowString(FSelStr.Sr).mid(FSelStr.Sc);
  if (RowAttribute(FSelStr.Sr) == raCrlf) s += kEditCrlf;
  for (int r = FSelStr.Sr + 1; r < FSelStr.Er; ++r) {
    s += RowString(r);
    if (RowAttribute(r) == raCrlf) s += kEditCrlf;
  }
  s += RowString(FSelStr.Er).left(FSelStr.Ec + 1);
  return s;
}

// hsSelect gives a plain selection. hsDraw, or a zero length, gives a hit with the caret at its
// end. hsCaret gives a hit and then restores the caret to where it stood before.
void TEditor::SetHitSelLength(int len) {
  if (FHitStyle == hsSelect) {
    SetSelLength(len);
  } else if (FHitStyle == hsDraw || len <= 0) {
    FHitSelecting = true;
    SetSelLength(len);
    FHitSelecting = false;
  } else {
    int r = FRow, c = FCol;
    FHitSelecting = true;
    SetSelLength(len);
    FHitSelecting = false;
    FCaretNoMove = true;
    FRow = r;
    FCol = c;
    FCaretNoMove = false;
    RefreshCaret();
  }
  FHitSelLength = len;
}

// ---------------------------------------------------------------------------
// Clipboard

void TEditor::CopyToClipboard() {
  if (!Selected()) return;
  auto* mime = new QMimeData;
  mime->setText(SelText());
  // A box copy puts the same text under the box format as well; that format's presence is what
  // makes PasteFromClipboard paste as a box.
  if (FSelectionMode == smBox) mime->setData(QString::fromLatin1(kEditorBoxClipboardFormat), SelText().toUtf8());
  QApplication::clipboard()->setMimeData(mime);
}

void TEditor::CutToClipboard() {
  if (!Selected()) return;
  CopyToClipboard();
  DeleteSelection();
}

void TEditor::PasteFromClipboard() {
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  if (!mime || !mime->hasText()) return;
  // The plain text is pasted either way; the box format only decides how it is placed.
  if (mime->hasFormat(QString::fromLatin1(kEditorBoxClipboardFormat))) SetSelTextBox(mime->text());
  else SetSelTextBuf(mime->text());
}

// ---------------------------------------------------------------------------
// Editing

void TEditor::PutStringToLine(const QString& src) {
  if (src.isEmpty()) return;
  // Typed text replaces a selection: it goes into the remainder at the cut point and the rows are
  // rewritten in one step.
  if (Selected()) {
    int first = FSelStr.Sr, last = FSelStr.Er;
    int base = std::max(FList->FirstRowOfLine(first), first - 1);
    int offset = CharOffsetFromRow(base, FSelDraw.Sr, FSelDraw.Sc) + src.size();
    std::vector<int> data;
    auto rows = SelectionRemainder(&data);
    rows[0].Text.insert(std::min<int>(data[0], rows[0].Text.size()), src);
    ReplaceRowsText(first, last, JoinRows(rows), base, offset);
    return;
  }
  if (HitSelected()) CleanSelection();
  const int row = FRow;
  int last = row;
  int base = std::max(FList->FirstRowOfLine(row), row - 1);
  int offset = CharOffsetFromRow(base, row, FCol) + src.size();
  QString s = RowString(row);
  QByteArray m = ColumnMap(s);
  int c = CharIndexOfColumn(m, FCol);
  QString t;
  // A caret past the row's end pads the row with spaces up to the caret, so typing at column 8 of
  // "abc" gives "abc", five spaces, then the text.
  if (c >= s.size()) {
    t = s + QString(c - s.size(), u' ') + src;
  } else if (FOverWrite) {
    int e = FCol + src.size();
    QString rest;
    int r = row;
    QByteArray rm = m;
    QString rs = s;
    while (e > rm.size() && r < FList->Count() && FList->GetRows(r) == raWrapped && r + 1 < FList->Count()) {
      e -= rm.size();
      ++r;
      rs = RowString(r);
      rm = ColumnMap(rs);
    }
    last = r;
    if (e < rm.size()) {
      int idx = CharIndexOfColumn(rm, e);
      if (rm[e] == '5') rest = QStringLiteral(" ") + rs.mid(idx + 1);
      else rest = rs.mid(idx);
    }
    t = s.left(c) + src + rest;
  } else {
    t = s;
    t.insert(c, src);
  }
  // The replaced rows' ending break is kept on the new text before the rows first..last are
  // rewritten.
  FList->AppendLineBreak(last, t);
  ReplaceRowsText(row, last, t, base, offset);
}

void TEditor::SetSelTextBuf(const QString& text) {
  if (FReadOnly) return;
  // Empty text only deletes a selection or drops a hit.
  if (text.isEmpty()) {
    if (Selected()) DeleteSelection();
    else if (HitSelected()) CleanSelection();
    return;
  }
  if (Selected()) {
    int first = FSelStr.Sr, last = FSelStr.Er;
    int base = std::max(FList->FirstRowOfLine(first), first - 1);
    int offset = CharOffsetFromRow(base, FSelDraw.Sr, FSelDraw.Sc) + text.size();
    std::vector<int> data;
    auto rows = SelectionRemainder(&data);
    QString& r0 = rows[0].Text;
    // A box remainder may be shorter than the box's left edge, so it is padded with spaces before
    // inserting.
    if (data[0] > r0.size()) r0 += QString(data[0] - r0.size(), u' ');
    r0.insert(data[0], text);
    ReplaceRowsText(first, last, JoinRows(rows), base, offset);
    return;
  }
  if (HitSelected()) CleanSelection();
  const int row = FRow;
  int base = std::max(FList->FirstRowOfLine(row), row - 1);
  // The caret is restored just after the inserted text.
  int offset = CharOffsetFromRow(base, row, FCol) + text.size();
  QString s = RowString(row);
  int c = CharIndexOfColumn(ColumnMap(s), FCol);
  QString t = c > s.size() ? s + QString(c - s.size(), u' ') : s.left(c);
  t += text;
  t += s.mid(c);
  FList->AppendLineBreak(row, t);
  ReplaceRowsText(row, row, t, base, offset);
}

void TEditor::SetSelTextBox(const QString& text) {
  if (FReadOnly) return;
  if (text.isEmpty()) {
    if (Selected()) DeleteSelection();
    return;
  }
  // The pasted lines go one per row, starting at the same column L on successive rows.
  QStringList lines = SplitTextLines(text);
  int first, next, L;
  std::vector<TEditorRow> block;
  std::vector<int> data;
  if (Selected()) {
    first = FSelStr.Sr;
    next = FSelStr.Er + 1;
    L = FSelDraw.Sc;
    block = SelectionRemainder(&data);
  } else {
    first = FRow;
    next = FRow;
    L = FCol;
  }
  const int n = FList->Count();
  // lastTaken is the last existing row consumed, so exactly the rows from first through lastTaken
  // are replaced. Without a selection it starts at first - 1, so no row is replaced until one is
  // used.
  int lastTaken = Selected() ? FSelStr.Er : first - 1;
  int lastRowPasted = first, lastColAfter = 0;
  for (int j = 0; j < lines.size(); ++j) {
    const QString& line = lines[j];
    // Rows of a box selection's remainder take their line at the cut point.
    if (j < static_cast<int>(block.size())) {
      QString& t = block[j].Text;
      if (t.size() < data[j]) t += QString(data[j] - t.size(), u' ');
      t.insert(data[j], line);
      lastColAfter = ExpandTabLength(t.left(data[j] + line.size()), ColumnRules());
    } else if (next >= n) {
      block.push_back({QString(L, u' ') + line, raCrlf, 0});
      lastColAfter = L + ExpandTabLength(line, ColumnRules());
    } else {
      QString t = RowString(next);
      QByteArray m = ColumnMap(t);
      int idx;
      // A row shorter than L is padded so the line starts at column L.
      if (m.size() < L) {
        t += QString(L - m.size(), u' ');
        idx = t.size();
      } else {
        idx = BoxLeftCharIndex(m, L + 1) - 1;
      }
      t.insert(idx, line);
      block.push_back({t, RowAttribute(next), 0});
      lastColAfter = ExpandTabLength(t.left(idx + line.size()), ColumnRules());
      lastTaken = next;
      ++next;
    }
    lastRowPasted = first + j;
  }
  for (auto& r : block)
    if (r.Attr == raEof) r.Attr = raCrlf;
  QString joined = JoinRows(block);
  CleanSelection();
  int lastRow = std::min(lastTaken, n - 1);
  // When first is past the last row, nothing is replaced and the block is only appended.
  int count = first > n - 1 ? 0 : lastRow - first + 1;
  FList->UpdateList(std::min(first, n), std::max(0, count), joined);
  // The caret ends on the last pasted row, just after the pasted text.
  SetRowCol(lastRowPasted, lastColAfter);
}

void TEditor::DeleteRow(int index) {
  if (index < 0 || index >= FList->Count()) return;
  CleanSelection();
  FList->UpdateList(index, 1, QString());
  // Deleting the last row leaves the caret at the end of the new last row; otherwise it goes to
  // column 0 of the row that took the deleted row's place.
  if (index > 0 && index - 1 < FList->Count() && FList->GetRows(index - 1) == raEof)
    SetRowCol(index - 1, RowWidth(index - 1));
  else
    SetRowCol(index, 0);
}

void TEditor::Undo() {
  CleanSelection();
  FList->Undo();
}

void TEditor::Redo() {
  CleanSelection();
  FList->Redo();
}

// ---------------------------------------------------------------------------
// Search

bool TEditor::Search(const QString& value, TSearchOptions options) {
  const int n = FList->Count();
  if (value.isEmpty() || n == 0) return false;
  constexpr int kChunk = 8192;
  // Each row's text includes its line break, so offsets within a chunk match the text offsets used
  // elsewhere.
  auto rowText = [&](int r) {
    QString t = FList->Get(r);
    FList->AppendLineBreak(r, t);
    return t;
  };
  auto found = [&](int base, const TSearchInfo& info) {
    CleanSelection();
    SetCaretByOffset(base, info.Start);
    SetHitSelLength(info.Length);
    // A hit outside the view scrolls it to about a third of the way in; with 30 rows showing, a
    // hit on row 100 puts row 90 at the top.
    if (FRow < FTopRow || FRow >= FTopRow + FRowCount) SetTopRow(FRow - FRowCount / 3);
    if (FCol < FTopCol || FCol >= FTopCol + FColCount) SetTopCol(FCol - FColCount / 3);
    return true;
  };
  if (options & sfrDown) {
    int row, ch;
    // Searching down starts just after the selection's end, so repeating the search finds the next
    // hit rather than the same one.
    if (SelectedData()) row = FSelStr.Er, ch = FSelStr.Ec + 1;
    else row = FRow, ch = CaretCharIndex();
    if (row >= n) return false;
    int start = ch;
    for (;;) {
      QString text;
      int r = row;
      while (r < n && text.size() < kChunk) text += rowText(r++);
      int lastRow = r - 1;
      TSearchInfo info{std::min<int>(start, text.size()), 0};
      if (SearchText(text, info, value, options, FDelimiters)) return found(row, info);
      if (lastRow >= n - 1) return false;
      // The next chunk starts at this chunk's last row again, so a match beginning there and
      // running into later rows is still found. Only a chunk of one row moves on to the next row.
      row = lastRow > row ? lastRow : lastRow + 1;
      start = 0;
    }
  }
  int row, start;
  // Searching up starts at the selection's start, or at the caret, or at the end of the last row
  // when the caret is past it.
  if (SelectedData()) row = FSelStr.Sr, start = FSelStr.Sc;
  else if (FRow >= n) row = n - 1, start = rowText(n - 1).size();
  else row = FRow, start = CaretCharIndex();
  for (;;) {
    QString text = rowText(row);
    int first = row;
    // Earlier rows are prepended until the chunk is large enough, and start moves right by each
    // one so it still points at the same character.
    while (first > 0 && text.size() < kChunk) {
      QString t = rowText(--first);
      text.prepend(t);
      start += t.size();
    }
    TSearchInfo info{std::min<int>(start, text.size()), 0};
    // The down flag is removed so SearchText looks backward from start.
    if (SearchText(text, info, value, options & ~unsigned(sfrDown), FDelimiters)) return found(first, info);
    if (first == 0) return false;
    int firstRowsCount = row - first + 1;
    // As going down, the next chunk reuses this chunk's first row unless the chunk held a single
    // row.
    row = firstRowsCount > 1 ? first : first - 1;
    start = rowText(row).size();
  }
}

// ---------------------------------------------------------------------------
// Indent, unindent, comment toggle

void TEditor::IndentFrame(int op) {
  // op: 0 indent, 1 unindent, 2 tab indent, 3 tab unindent, 4 comment toggle
  if (FReadOnly) return;
  // Space indent and unindent need a selection. Tab indent and unindent work on the caret row by
  // making an empty selection there.
  if ((op == 0 || op == 1) && !Selected()) return;
  if ((op == 2 || op == 3) && !Selected()) {
    StartSelection();
    ConfirmSelection();
  }
  const int n = FList->Count();
  if (n == 0) return;
  const bool box = Selected() && FSelectionMode == smBox;
  int first, last;
  if (!Selected()) {
    first = last = std::min(FRow, n - 1);
  } else if (box) {
    first = FSelDraw.Sr;
    last = std::min(FSelDraw.Er, n - 1);
  } else {
    first = FSelStr.Sr;
    last = FSelStr.Er;
    // A line selection ending at the very start of a row (Ec -1) leaves that row out, so rows 2
    // through the start of row 5 affect rows 2 to 4.
    if (FSelStr.Ec == -1 && last > first) --last;
    last = std::min(last, n - 1);
  }
  const TColumnRules rules = ColumnRules();
  const int T = FCaret.TabSpaceCount();
  const int W = FList->WrapOption().WrapByte();
  const bool wrap = FList->WordWrap();
  const QString U = FCaret.SoftTab ? QString(T, u' ') : QStringLiteral("\t");
  // A whole row is a full logical line: it is not wrapped and does not continue a wrapped row.
  // With word wrap on, only such rows change, and only if they still fit the wrap width afterward.
  auto whole = [&](int r) { return RowAttribute(r) != raWrapped && (r == 0 || RowAttribute(r - 1) != raWrapped); };
  auto startsWithU = [&](const QString& s, int at) { return s.mid(at, U.size()) == U; };
  auto blanks = [](int k) { return QString(std::max(0, k), u' '); };
  bool allCommented = true;
  // The toggle removes "--" only when every affected row already starts with it after leading
  // blanks; otherwise it adds "--" to each row.
  if (op == 4) {
    for (int r = first; r <= last; ++r) {
      QString s = RowString(r);
      if (box) s = s.mid(BoxLeftCharIndex(ColumnMap(s), FSelDraw.Sc + 1) - 1);
      if (!TrimLeadingBlanks(s).startsWith(QLatin1String("--")) || TrimLeadingBlanks(s).isEmpty()) {
        // A row whose text after blanks does not begin with "--".
        int i = 0;
        while (i < s.size() && s[i].unicode() <= 0x20) ++i;
        if (!s.mid(i).startsWith(QLatin1String("--"))) allCommented = false;
      }
    }
  }
  QString text;
  std::vector<int> shift(last - first + 1, 0);
  for (int r = first; r <= last; ++r) {
    QString s = RowString(r);
    QString t = s;
    int L = 0;
    if (box) L = BoxLeftCharIndex(ColumnMap(s), FSelDraw.Sc + 1) - 1;
    switch (op) {
      case 0:
        // Leading blanks are rebuilt as spaces one wider than the width IndentWidth gives, so with
        // tab width 4, a tab before "foo" becomes five spaces.
        if (!wrap || (whole(r) && ExpandTabLength(QString(QStringLiteral(" ") + s), rules) < W)) {
          if (box) {
            if (s.size() >= L) t = s.left(L) + QStringLiteral(" ") + s.mid(L);
          } else if (!s.isEmpty()) {
            int w = IndentWidth(s, rules);
            t = blanks(w + 1) + TrimLeadingBlanks(s);
          }
        }
        break;
      case 1:
        if (whole(r)) {
          if (box) {
            if (L < s.size() && (s[L] == u' ' || s[L] == u'\t')) t = s.left(L) + s.mid(L + 1);
          } else if (!s.isEmpty() && (s[0] == u'\t' || s[0] == u' ' || (s[0].unicode() == 0x30FB && s.mid(1, 1) == "@"))) {
            int w = IndentWidth(s, rules);
            t = blanks(w - 1) + TrimLeadingBlanks(s);
          }
        }
        break;
      case 2:
        if (!wrap || (whole(r) && ExpandTabLength(s, rules) + T < W)) {
          if (!box) t = U + s;
          else if (s.size() >= L) t = s.left(L) + U + s.mid(L);
        }
        break;
      case 3:
        // One indent unit (a tab, or the caret's tab-space count of spaces with SoftTab) is
        // removed only when present exactly at the row start or the box edge.
        if (whole(r) && startsWithU(s, box ? L : 0)) t = s.left(box ? L : 0) + s.mid((box ? L : 0) + U.size());
        break;
      case 4:
        if (!wrap || (whole(r) && ExpandTabLength(s, rules) + T < W)) {
          if (allCommented) {
            int at = s.indexOf(QLatin1String("--"), box ? L : 0);
            // Removes the first "--" found at or after the box edge, or at or after the row start.
            if (at >= 0) t = s.left(at) + s.mid(at + 2);
          } else if (!box) {
            t = QStringLiteral("--") + s;
          } else if (s.size() >= L) {
            t = s.left(L) + QStringLiteral("--") + s.mid(L);
          }
        }
        break;
    }
    // The change in display width per row, used to move the caret and selection along with the
    // text; a soft-tab indent of 4 gives 4.
    shift[r - first] = ExpandTabLength(t, rules) - ExpandTabLength(s, rules);
    text += t;
    if (RowAttribute(r) == raCrlf) text += kEditCrlf;
  }
  // The selection and the caret move with the text.
  bool hadSel = Selected();
  TSelectedPosition sd = FSelDraw;
  int caretRow = FRow, caretCol = FCol;
  // The direction of the selection before the edit decides which end becomes the anchor again.
  bool forward = FSelStartRow < FSelStr.Er || (FSelStartRow == FSelStr.Er && FSelStartCol < FSelDraw.Ec);
  // Set directly, so no SelectionChanged(false) is emitted before the selection is rebuilt.
  FSelectionState = sstNone;
  FList->UpdateList(first, last - first + 1, text);
  // The comment toggle leaves the caret column as it was; the other operations shift it by the
  // row's width change.
  if (!box && caretRow >= first && caretRow <= last && op != 4) caretCol = std::max(0, caretCol + shift[caretRow - first]);
  FCaretNoMove = true;
  FRow = caretRow;
  FCol = caretCol;
  FCaretNoMove = false;
  if (hadSel) {
    if (!box) {
      int s0 = sd.Sr - first >= 0 && sd.Sr <= last ? shift[sd.Sr - first] : 0;
      int s1 = sd.Er >= first && sd.Er <= last ? shift[sd.Er - first] : 0;
      if (op == 4) s0 = s1 = 0;
      int ar = forward ? sd.Sr : sd.Er, ac = forward ? std::max(0, sd.Sc + (sd.Sc > 0 ? s0 : 0)) : std::max(0, sd.Ec + s1);
      // A line selection that began at column 0 keeps starting there, so whole rows stay selected.
      if (forward && op != 4 && sd.Sc == 0) ac = 0;
      int cr = forward ? sd.Er : sd.Sr, cc = forward ? std::max(0, sd.Ec + (sd.Ec > 0 || sd.Er == sd.Sr ? s1 : 0)) : std::max(0, sd.Sc + s0);
      FCaretNoMove = true;
      SetRowCol(ar, ac);
      StartSelection();
      SetRowCol(cr, cc);
      FCaretNoMove = false;
      ConfirmSelection();
      // A selection left covering nothing on one row is dropped.
      if (first == last && FSelStr.Sc == FSelStr.Ec + 1) CleanSelection();
    } else {
      // A box selection keeps its old columns.
      FSelectionState = sstSelected;
      FSelectionMode = smBox;
    }
  }
  RefreshCaret();
}

void TEditor::SelIndent() { IndentFrame(0); }
void TEditor::SelUnIndent() { IndentFrame(1); }
void TEditor::SelTabIndent() { IndentFrame(2); }
void TEditor::SelTabUnIndent() { IndentFrame(3); }
void TEditor::SelCommentOut() { IndentFrame(4); }

// ---------------------------------------------------------------------------
// Words and tokens under a point

QString TEditor::StringFromPos(QPoint pos, bool token, int& kind, bool bracket) const {
  kind = 0;
  TEditorStrInfo info;
  if (!PosToCharIndex(pos, info)) return QString();
  int f = FList->FirstRowOfLine(info.Line);
  int o = info.CharIndex;
  for (int r = f; r < info.Line; ++r) o += FList->Length(r);
  TRowAttributeData d;
  if (token) {
    d = FList->GetData(f);
    if (!bracket) d.BracketIndex = -2;
  } else {
    d.BracketIndex = -2;
  }
  QString line;
  int rows;
  TRowAttribute a;
  FList->GetRowsText(f, -1, line, rows, a);
  std::unique_ptr<TSchemeParser> p;
  // Token mode uses the scheme's parser with the row's saved parse data; word mode uses the plain
  // token parser.
  if (token) p = std::make_unique<TEditorParser>(ActiveScheme());
  else p = std::make_unique<TTokenParser>();
  p->NewData(line, d);
  while (char16_t k = p->NextToken()) {
    int s = p->SourcePos(), len = p->TokenLength();
    if (s <= o && s + len - 1 >= o) {
      kind = k;
      return line.mid(s, len);
    }
  }
  return QString();
}

void TEditor::SelectFromPos(QPoint pos, bool token, bool bracket) {
  TEditorStrInfo info;
  if (!PosToCharIndex(pos, info)) return;
  int kind;
  QString w = StringFromPos(pos, token, kind, bracket);
  if (w.isEmpty()) return;
  int f = FList->FirstRowOfLine(info.Line);
  int o = info.CharIndex;
  for (int r = f; r < info.Line; ++r) o += FList->Length(r);
  // The token's start: search back from the character for the token text.
  QString line;
  int rows;
  TRowAttribute a;
  FList->GetRowsText(f, -1, line, rows, a);
  // The start is found by stepping back from the pointed character until the token text matches.
  // In "foo.bar" with the point on the first 'a' at index 5, this stops at index 4.
  int s = o;
  while (s > 0 && line.mid(s, w.size()) != w) --s;
  CleanSelection();
  SetCaretByOffset(f, s);
  SetSelLength(w.size());
}

QString TEditor::WordFromPos(QPoint pos) const {
  int k;
  return StringFromPos(pos, false, k, false);
}

int TEditor::TokenFromPos(QPoint pos) const {
  int k;
  StringFromPos(pos, true, k, false);
  return k;
}

QString TEditor::TokenStringFromPos(QPoint pos) const {
  int k;
  return StringFromPos(pos, true, k, false);
}

// ---------------------------------------------------------------------------
// Selection drag drops

bool TEditor::CanSelDrag() const {
  return !FReadOnly && Selected() && FSelectionMode == smLine && FCaret.SelMove;
}

void TEditor::CancelSelDrag() {
  FSelDragState = sdNone;
  SetCursorState(mcClient);
  CleanSelection();
}

// A drop inside the selection, or a selection that cannot be dragged, only clears the selection.
// Otherwise the text is inserted at the drop point and the selection stays in place.
void TEditor::CopySelection(int row, int col) {
  if (!CanSelDrag() || IsSelectedArea(row, col)) {
    CleanSelection();
    return;
  }
  QString x = SelText();
  CleanSelection();
  SetRowCol(row, col);
  SetSelTextBuf(x);
}

// Builds the new text for all rows between the selection and the drop point as one string, so the
// move is a single row update. The four cases are a drop above, before the selection on its start
// row, below, or after it on its end row.
void TEditor::MoveSelection(int R, int C) {
  if (!CanSelDrag() || IsSelectedArea(R, C)) {
    CleanSelection();
    return;
  }
  const TSelectedPosition d = FSelDraw, s = FSelStr;
  const int Sr = d.Sr, Er = d.Er, Sc = d.Sc, Ec = d.Ec;
  const int sc = s.Sc, ec = s.Ec;
  const QString X = SelText();
  // The rewritten range spans from whichever comes first, the selection or the target, to
  // whichever comes last.
  const int first = std::min(Sr, R), last = std::max(Er, R);
  const int base = std::max(FList->FirstRowOfLine(first), first - 1);
  auto brk = [&](int r) { return RowAttribute(r) == raCrlf ? kEditCrlf : QString(); };
  QString rowR = RowString(R);
  QByteArray mR = ColumnMap(rowR);
  int t = CharIndexOfColumn(mR, C);
  // A drop past the row's end is padded with spaces up to the drop column.
  QString pad = C > mR.size() ? QString(C - mR.size(), u' ') : QString();
  QString before = rowR.left(t) + pad;
  QString after = rowR.mid(t) + brk(R);
  QString head = RowString(Sr).left(sc);
  QString tail = RowString(Er).mid(ec + 1) + brk(Er);
  auto between = [&](int a, int b) {
    QString r;
    for (int k = a; k < b; ++k) r += RowString(k) + brk(k);
    return r;
  };
  QString text;
  int offset;
  if (R < Sr) {
    // Example for a drop above: target row with the moved text inserted, rows down to the old
    // start, then the start row's head joined to the end row's tail.
    text = before + X + after + between(R + 1, Sr) + head + tail;
    offset = CharOffsetFromRow(base, R, C) + X.size();
  } else if (R == Sr && C < Sc) {
    QString mid = RowString(Sr).mid(t, sc - t);
    text = before + X + mid + tail;
    offset = CharOffsetFromRow(base, R, C) + X.size();
  } else if (R > Er) {
    QString bt = between(Er + 1, R);
    text = head + tail + bt + before + X + after;
    // Caret offsets are counted from base; below the selection, the head's offset plus everything
    // written before the moved text's end.
    offset = CharOffsetFromRow(base, Sr, Sc) + tail.size() + bt.size() + before.size() + X.size();
  } else {
    QString gap = RowString(Er).mid(ec + 1, std::max(0, t - ec - 1)) + pad;
    text = head + gap + X + after;
    offset = CharOffsetFromRow(base, Sr, Sc) + gap.size() + X.size();
  }
  (void)Ec;
  CleanSelection();
  const int n = FList->Count();
  // Rows past the list's end are left out of the replaced count.
  int count = first > n - 1 ? 0 : (last > n - 1 ? n - first : last - first + 1);
  FList->UpdateList(first, count, text);
  // The caret ends just after the moved text.
  SetCaretByOffset(base, offset);
}

// ---------------------------------------------------------------------------
// Edit-control operations

int TEditor::LineFromChar(int offset) const {
  // A negative offset gives the caret's row, or the selection's first row.
  if (offset < 0) return SelectedData() ? FSelStr.Sr : FRow;
  const int n = FList->Count();
  qint64 off = offset;
  for (int r = 0; r < n; ++r) {
    TRowAttribute a = FList->GetRows(r);
    // Each row takes its length plus two for a break, or one for the end-of-file row. With "ab"
    // plus a break and then "cd", offset 3 is the break on row 0 and offset 4 is row 1.
    int cnt = FList->Length(r) + (a == raCrlf ? 2 : a == raEof ? 1 : 0);
    // The end-of-file row takes any offset that reaches it; with no such row, an offset past the
    // text returns the row count.
    if (off < cnt || a == raEof) return r;
    off -= cnt;
  }
  return n;
}

int TEditor::LineIndex(int row) const {
  if (row < 0) row = FRow;
  // Rows past the last one give -1.
  if (row >= FList->Count()) return -1;
  return static_cast<int>(FList->CharsBefore(row));
}

int TEditor::LineLength(int offset) const {
  if (offset < 0) {
    if (SelectedData()) return RowString(FSelStr.Er).size() - (FSelStr.Ec - FSelStr.Sc) - 1;
    return RowString(FRow).size();
  }
  return RowString(LineFromChar(offset)).size();
}

QPoint TEditor::PosFromChar(int offset) const {
  int row = LineFromChar(offset);
  // idx is the offset within the found row, which is then turned into a column through the row's
  // column map.
  int idx = offset - (row < FList->Count() ? static_cast<int>(FList->CharsBefore(row)) : 0);
  QByteArray m = ColumnMap(RowString(row));
  int col = ColumnOfCharIndex(m, std::max(0, idx));
  return QPoint(LeftMargin() + (col - FTopCol) * FFontWidth, TopMargin() + (row - FTopRow) * RowHeight());
}

}  // namespace kx
