// Keyboard, character and input-method input, the mouse, focus and the
// code-assist request.
#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>

#include "editor/core/editchars.h"
#include "editor/core/parser.h"
#include "editor/editor.h"
#include "platform/ui/kxui.h"

namespace kx {
namespace {
// CR LF pair used as the line break by KeyReturn; the caret offset there adds 2 for its two
// characters.
const QString kInputCrlf = QStringLiteral("\r\n");
}  // namespace

// Tab and Backtab are claimed at ShortcutOverride so a window shortcut cannot take them. On
// KeyPress they go straight to keyPressEvent, which skips the base class's Tab focus-chain
// handling. Both steps apply only while FWantTabs is set.
bool TEditor::event(QEvent* e) {
  if (e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Keys the editor needs even where a window binds them.
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && FWantTabs) {
      e->accept();
      return true;
    }
    // Escape is claimed during a selection drag so that keyPressEvent receives it and can cancel
    // the drag.
    if (FSelDragState == sdDragging && k->key() == Qt::Key_Escape) {
      e->accept();
      return true;
    }
  }
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && FWantTabs) {
      keyPressEvent(k);
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

bool TEditor::viewportEvent(QEvent* e) {
  return QAbstractScrollArea::viewportEvent(e);
}

// Sends WM_CODEASSIST with the caret's pixel position to FCodeAssistTarget, or to the parent
// widget if no target is set. If neither exists, nothing is sent.
void TEditor::RequestCodeAssist() {
  QPoint c = CaretPixelPos();
  QObject* target = FCodeAssistTarget ? FCodeAssistTarget : parentWidget();
  if (target) ui::sendMessage(target, ui::WM_CODEASSIST, c.x(), c.y());
}

// Returns false at once when the delay is off. Otherwise it polls until the caret moves (true) or
// until CodeAssistDelayTime passes (false), with a hard cap of 10000 ms. Callers request code
// assist only on false, so moving the caret during the wait cancels the request.
bool TEditor::WaitCodeAssistDelay() {
  if (!CodeAssistDelayShow) return false;
  QElapsedTimer t;
  t.start();
  const int r = FRow, c = FCol;
  while (true) {
    if (FRow != r || FCol != c) return true;
    if (t.elapsed() > CodeAssistDelayTime || t.elapsed() > 10000) return false;
    // Events keep being processed so typing and caret moves can happen during the wait. The 1 ms
    // sleep keeps the loop from spinning.
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

// Scrolling up while already at the top moves the caret to row 0 instead. Scrolling down is
// refused once the top row is past the end or is a last row marked raEof.
void TEditor::ScrollPage(int n) {
  if (FTopRow == 0 && n < 0) {
    SetRowCol(0, FCol);
    return;
  }
  const int cnt = FList->Count();
  if (n > 0 && (FTopRow >= cnt || (cnt > 0 && FTopRow == cnt - 1 && FList->GetRows(cnt - 1) == raEof))) return;
  int old = FTopRow;
  // The top row is clamped to 0..cnt, and the caret moves by the amount actually scrolled, keeping
  // its place on screen. For example, with top 5 and n = -10 the top becomes 0 and the caret row
  // moves up by 5.
  SetTopRow(std::max(0, std::min(FTopRow + n, cnt)));
  SetRow(FRow + (FTopRow - old));
}

// Moves the caret to the next or previous token start for Ctrl+Left/Right. From beyond the last
// row, moving back lands at the end of the last row.
void TEditor::TokenStep(int direction) {
  const int n = FList->Count();
  if (FRow >= n) {
    if (direction < 0 && n > 0) SetRowCol(n - 1, RowWidth(n - 1));
    return;
  }
  // Returns the start columns of every non-symbol token on the row, in the order the parser yields
  // them. The parser works on the display string.
  auto tokensOf = [&](int row) {
    std::vector<int> starts;
    QString disp = RowDisplayString(row);
    TEditorParser p(ActiveScheme());
    TRowAttributeData d;
    d.BracketIndex = -2;
    p.NewData(disp, d);
    // Columns of the display string: fillers stand for tab columns.
    QByteArray m = ColumnMap(RowString(row));
    while (char16_t k = p.NextToken()) {
      if (k == tkSymbol) continue;
      // Character position in the display string -> column.
      int pos = p.SourcePos();
      int col = 0;
      // Converts a character position to a column. A first-half entry in the column map advances
      // two columns, and where that entry is '6' one more character index is consumed as well.
      for (int i = 0; i < pos && i < disp.size(); ++i) {
        if (col < m.size() && IsFirstHalfCode(m[col])) {
          col += 2;
          if (m[col - 2] == '6') ++i;
        } else {
          ++col;
        }
      }
      starts.push_back(col);
    }
    return starts;
  };
  int row = FRow, col = FCol;
  // Going forward from the row end when another row exists moves to the next row with col -1, so a
  // token at column 0 still counts as "after" the caret.
  if (direction > 0) {
    if (col >= RowWidth(row) && row + 1 < n) {
      ++row;
      col = -1;
    }
    for (int s : tokensOf(row))
      if (s > col) {
        SetRowCol(row, s);
        return;
      }
    // With no token to the right, a wrapped row continues at column 0 of the next row. Otherwise
    // the caret goes to the end of the display string.
    if (FList->GetRows(row) == raWrapped && row + 1 < n) SetRowCol(row + 1, 0);
    else SetRowCol(row, RowDisplayString(row).size());
    return;
  }
  // Going backward at column 0 moves to the end of the previous row, or does nothing on row 0.
  // Otherwise the last token start left of the caret wins.
  if (col == 0) {
    if (row > 0) SetRowCol(row - 1, RowWidth(row - 1));
    return;
  }
  int best = -1;
  for (int s : tokensOf(row))
    if (s < col) best = s;
  if (best >= 0) SetRowCol(row, best);
  else if (row > 0) SetRowCol(row - 1, RowWidth(row - 1));
  else SetRowCol(0, 0);
}

void TEditor::keyPressEvent(QKeyEvent* e) {
  FKeyRepeat = e->isAutoRepeat();
  const auto mods = e->modifiers();
  const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
  const int key = e->key();
  // While a selection drag is active, every key is swallowed. Escape cancels the drag, and Control
  // switches to the copy cursor.
  if (FSelDragState == sdDragging) {
    if (key == Qt::Key_Escape) CancelSelDrag();
    else if (key == Qt::Key_Control) SetCursorState(mcDraggingCopy);
    return;
  }
  // Keys are ignored while the left button is held, until release or a double-click clears
  // FMouseDown.
  if (FMouseDown) return;
  switch (key) {
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home:
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down: {
      if (shift && alt) KeyDownAltKey = true;
      // Shift with no selection anchors a new selection at the caret before it moves. Moving
      // without Shift drops an existing selection.
      if (shift && !SelectedData()) StartSelection();
      else if ((!shift && SelectedData()) || HitSelected()) CleanSelection();
      const int n = FList->Count();
      switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
          int s = FKeyRepeat ? FSpeed.PageVerticalRangeAc : FSpeed.PageVerticalRange;
          // A page is half the visible rows less one, times a speed factor; the accelerated factor
          // applies on auto-repeat. For example, FRowCount 21 with s = 1 gives 10 rows.
          int amount = (FRowCount - 1) / 2 * s;
          ScrollPage(key == Qt::Key_PageUp ? -amount : amount);
          break;
        }
        case Qt::Key_End:
          // Ctrl+End goes to row n, one past the last row, where the column becomes 0.
          if (ctrl) SetRow(n);
          SetCol(FRow >= n ? 0 : RowWidth(FRow));
          break;
        case Qt::Key_Home:
          if (ctrl) SetRowCol(0, 0);
          else SetCol(0);
          break;
        case Qt::Key_Left:
          if (ctrl) TokenStep(-1);
          else if (FCol == 0 && FRow > 0 && (FCaret.NextLine || RowAttribute(FRow - 1) == raWrapped))
            SetRowCol(FRow - 1, RowWidth(FRow - 1));
          else SetCol(FCol - 1);
          break;
        case Qt::Key_Right:
          if (ctrl) {
            TokenStep(1);
          } else {
            int old = FCol;
            SetCol(FCol + 1);
            // SetCol leaving the column unchanged means the row end was reached. The caret then
            // crosses to the next row under the same conditions as Left, but never from an raEof
            // row.
            if (FCol == old && FRow < n && RowAttribute(FRow) != raEof &&
                (FCaret.NextLine || RowAttribute(FRow) == raWrapped))
              SetRowCol(FRow + 1, 0);
          }
          break;
        case Qt::Key_Up: {
          // Up accelerates only when it auto-repeats on the top visible row. Ctrl+Up scrolls the
          // view and pulls the caret up if it falls below the last visible row.
          int step = FKeyRepeat && FRow == FTopRow ? FSpeed.CaretVerticalAc : 1;
          if (ctrl) {
            SetTopRow(FTopRow - step);
            if (FRow > FTopRow + FRowCount - 1) SetRow(FRow - step);
          } else if (FRow > 0) {
            SetRow(FRow - step);
          }
          break;
        }
        case Qt::Key_Down: {
          // Down accelerates only when it auto-repeats on the last visible row. It never moves
          // past the end or off an raEof row.
          int step = FKeyRepeat && FTopRow + FRowCount == FRow + 1 ? FSpeed.CaretVerticalAc : 1;
          if (ctrl) {
            SetTopRow(FTopRow + step);
            if (FRow < FTopRow) SetRow(FRow + step);
          } else if (!(FRow >= n || RowAttribute(FRow) == raEof)) {
            SetRow(FRow + step);
          }
          break;
        }
      }
      // The selection is extended to the caret's new position after the move.
      if (shift) UpdateSelection();
      return;
    }
    case Qt::Key_Delete:
      if (!FReadOnly) KeyDelete();
      return;
    case Qt::Key_Backspace:
      if (!FReadOnly) KeyBackspace();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!FReadOnly && FWantReturns) KeyReturn(shift);
      return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // Ctrl+Tab is not consumed here. Backtab counts as Shift+Tab.
      if (!ctrl && !FReadOnly && FWantTabs) KeyTab(shift || key == Qt::Key_Backtab);
      return;
    case Qt::Key_F6:
      RequestCodeAssist();
      return;
    case Qt::Key_Insert:
      if (!shift && !ctrl) SetOverWrite(!FOverWrite);
      return;
    default:
      break;
  }
  // Standard shortcuts are checked only after the switch, so the keys handled above never reach
  // them.
  if (e->matches(QKeySequence::Copy)) return CopyToClipboard();
  if (e->matches(QKeySequence::Cut)) {
    if (!FReadOnly) CutToClipboard();
    return;
  }
  if (e->matches(QKeySequence::Paste)) {
    if (!FReadOnly) PasteFromClipboard();
    return;
  }
  if (e->matches(QKeySequence::Undo)) {
    if (!FReadOnly) Undo();
    return;
  }
  if (e->matches(QKeySequence::Redo)) {
    if (!FReadOnly) Redo();
    return;
  }
  if (e->matches(QKeySequence::SelectAll)) return SelectAll();
  if (key == Qt::Key_Space && ctrl) {
    if (!FReadOnly) RequestCodeAssist();
    return;
  }
  QString text = e->text();
  // Keys with no text, Ctrl chords, and Alt chords (other than keypad keys) are passed to the base
  // class.
  if (text.isEmpty() || ctrl || (alt && !(mods & Qt::KeypadModifier))) {
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  // Any control character (below 0x20) in the text discards the whole key.
  for (QChar c : text)
    if (c.unicode() < 0x20) return;
  if (FReadOnly) return;
  PutStringToLine(text);
  // Typing "." opens code assist after the optional delay, but not if the caret moved during that
  // delay.
  if (text == QLatin1String(".") && CodeAssistCallOfDot) {
    if (!WaitCodeAssistDelay()) RequestCodeAssist();
  }
}

void TEditor::keyReleaseEvent(QKeyEvent* e) {
  // Clearing the repeat flag makes the next press use normal speed. Releasing Control mid-drag
  // turns the copy cursor back into the move cursor.
  FKeyRepeat = false;
  if (FSelDragState == sdDragging && e->key() == Qt::Key_Control) SetCursorState(mcDragging);
  QAbstractScrollArea::keyReleaseEvent(e);
}

// Scans backward from just above the row's logical line for a row that starts a line (row 0, or
// the row before it is not wrapped) and is non-empty. Returns that row's indent width, or -1 if
// there is none.
int TEditor::PrevLineIndent(int row) const {
  for (int r = FList->FirstRowOfLine(row) - 1; r >= 0; --r) {
    bool starts = r == 0 || FList->GetRows(r - 1) != raWrapped;
    if (starts && FList->Length(r) > 0) return IndentWidth(FList->View(r), ColumnRules());
  }
  return -1;
}

void TEditor::KeyReturn(bool shift) {
  // Shift+Return with a selection does nothing. Plain Return replaces the selection.
  if (Selected()) {
    if (shift) return;
    DeleteSelection();
  } else if (HitSelected()) {
    CleanSelection();
  }
  const int n = FList->Count();
  // Past the last row, a CR LF is appended at the end and the caret goes to the new end row.
  if (FRow >= n) {
    FList->UpdateList(n, 0, kInputCrlf);
    SetRowCol(FList->Count(), 0);
    return;
  }
  // Overwrite mode only moves the caret to the start of the next row; no text changes.
  if (FOverWrite) {
    SetRowCol(FRow + 1, 0);
    return;
  }
  const QString s = RowString(FRow);
  const QByteArray m = ColumnMap(s);
  const int c = std::min<int>(CharIndexOfColumn(m, FCol), s.size());
  const int B = FList->FirstRowOfLine(FRow);
  int I = 0;
  // W is the indent of the logical line's first row B. With no indent, only PrevSpaceIndent on an
  // empty first row borrows the previous line's indent. On B itself the indent is capped at the
  // caret column. For example, W = 8 with the caret at column 4 gives I = 4. Continuation rows get
  // the full W.
  if (FCaret.AutoIndent) {
    int W = IndentWidth(RowString(B), ColumnRules());
    if (W < 1) I = (FCaret.PrevSpaceIndent && FRow == B && s.isEmpty()) ? std::max(0, PrevLineIndent(B)) : 0;
    else I = FRow == B ? std::min(FCol, W) : W;
  }
  const int T = FCaret.TabSpaceCount();
  // With tab indenting, I = 10 and T = 4 give two tabs and two spaces.
  QString indent = FCaret.TabIndent ? QString(I / T, u'\t') + QString(I % T, u' ') : QString(I, u' ');
  const int base = std::max(B, FRow - 1);
  // Shift+Return inserts an indented blank line above line B, using a row range that ends before
  // it starts so nothing is replaced. The caret is placed at the end of the new indent.
  if (shift) {
    int ob = std::max(FList->FirstRowOfLine(B), B - 1);
    int off = CharOffsetFromRow(ob, B, 0) + indent.size();
    ReplaceRowsText(B, B - 1, indent + kInputCrlf, ob, off);
    return;
  }
  // The caret offset counts from B to the caret, then adds the indent and the 2 CR LF characters,
  // so the caret lands after the indent on the new line.
  int offset = CharOffsetFromRow(B, FRow, std::min<int>(FCol, m.size())) + indent.size() + 2;
  QString t = s.left(c) + kInputCrlf + indent + s.mid(c);
  FList->AppendLineBreak(FRow, t);
  ReplaceRowsText(FRow, FRow, t, B, offset);
  (void)base;
}

// Overwrite mode moves the caret by the tab width. A selection spanning several rows is indented,
// or unindented with Shift. Shift alone otherwise does nothing, and SoftTab inserts w spaces
// instead of a tab.
void TEditor::KeyTab(bool shift) {
  const int col = FCol;
  int w = ColumnRules().TabWidthAt(col);
  if (FOverWrite) {
    SetCol(FCol + w);
    return;
  }
  if (Selected() && FSelStr.Sr != FSelStr.Er) {
    if (shift) SelTabUnIndent();
    else SelTabIndent();
    return;
  }
  if (shift) return;
  PutStringToLine(FCaret.SoftTab ? QString(w, u' ') : QStringLiteral("\t"));
}

void TEditor::KeyBackspace() {
  if (Selected()) {
    DeleteSelection();
    return;
  }
  // With no rows at all, Backspace only moves the caret left.
  if (FList->Count() == 0) {
    SetCol(FCol - 1);
    return;
  }
  if (HitSelected()) CleanSelection();
  const int row = FRow;
  const QString s = RowString(row);
  const QByteArray m = ColumnMap(s);
  // c can exceed the text length when the caret sits past the end of the row.
  const int c = CharIndexOfColumn(m, FCol);
  const TColumnRules rules = ColumnRules();
  if (c > 0) {
    int iw = IndentWidth(s, rules);
    bool blank = iw == -1 || iw == m.size();
    // With BackSpaceUnIndent on a blank row, or with the caret exactly at the indent's end, the
    // target column G is the indent of the nearest row above that is smaller than the caret
    // column. Rows of the same logical line with zero indent are skipped, as are blank rows (-1)
    // of other lines. Row 0 is taken regardless.
    if (FCaret.BackSpaceUnIndent && (blank || iw == FCol) && c <= s.size() && FCol > 0) {
      int first = FList->FirstRowOfLine(row);
      int G = 0;
      for (int r = row - 1; r >= 0; --r) {
        int ind = IndentWidth(RowString(r), rules);
        bool sameLine = r >= first;
        if (sameLine ? (ind <= 0 || ind >= FCol) : (ind >= FCol || ind < 0)) {
          if (r == 0) {
            G = std::max(0, ind);
            break;
          }
          continue;
        }
        G = std::max(0, ind);
        break;
      }
      // For example, with the caret at 8 and rows above indented 8 then 4, G = 4, and the text
      // between column 4 and the caret is removed.
      if (G >= FCol) G = 0;
      if (G < m.size() || blank) {
        // The text left of column G, a split tab or wide character as blanks.
        QString left;
        int col = 0;
        // Characters wholly left of G are kept; one straddling G becomes spaces up to G. For
        // example, a tab spanning columns 2..6 with G = 4 yields two spaces.
        for (int i = 0; i < s.size() && col < G; ++i) {
          int next = ColumnOfCharIndex(m, i + 1);
          if (next <= G) left += s[i];
          else left += QString(G - col, u' ');
          col = next;
        }
        int base = std::max(first, row - 1);
        QString t = left + s.mid(std::min<int>(c, s.size()));
        FList->AppendLineBreak(row, t);
        int offset = CharOffsetFromRow(base, row, 0) + left.size();
        ReplaceRowsText(row, row, t, base, offset);
        return;
      }
    }
    // With the caret past the end of the text, Backspace only moves one column left.
    if (c > s.size()) {
      SetCol(FCol - 1);
      return;
    }
    int del = 1;
    // A surrogate pair is deleted as one unit, and the caret offset drops by both code units.
    if (c >= 2 && s[c - 1].isLowSurrogate() && s[c - 2].isHighSurrogate()) del = 2;
    int first = FList->FirstRowOfLine(row);
    int base = std::max(first, row - 1);
    QString t = s.left(c - del) + s.mid(c);
    FList->AppendLineBreak(row, t);
    int offset = CharOffsetFromRow(base, row, FCol) - del;
    ReplaceRowsText(row, row, t, base, offset);
    return;
  }
  // At column 0, Backspace joins this row to the one above; on row 0 there is nothing to join.
  if (row == 0) return;
  const int above = row - 1;
  const QString a = RowString(above);
  int base = std::max(FList->FirstRowOfLine(above), above - 1);
  QString t;
  int offset;
  // If the row above is wrapped, its last character (or surrogate pair) is removed as well. A
  // plain line end only joins the text. Either way the caret sits at the join.
  if (RowAttribute(above) == raWrapped) {
    int del = a.size() >= 2 && a.back().isLowSurrogate() && a[a.size() - 2].isHighSurrogate() ? 2 : 1;
    t = a.left(a.size() - del) + s;
    offset = CharOffsetFromRow(base, above, 0) + a.size() - del;
  } else {
    t = a + s;
    offset = CharOffsetFromRow(base, above, 0) + a.size();
  }
  // From beyond the last row only the row above is rewritten; otherwise both rows are replaced by
  // the joined text.
  if (row < FList->Count()) {
    FList->AppendLineBreak(row, t);
    ReplaceRowsText(above, row, t, base, offset);
  } else {
    ReplaceRowsText(above, above, t, base, offset);
  }
}

void TEditor::KeyDelete() {
  if (Selected()) {
    DeleteSelection();
    return;
  }
  // As in KeyDelete's siblings, a hit-only selection is cleared before editing.
  if (HitSelected()) CleanSelection();
  const int row = FRow;
  if (row >= FList->Count()) return;
  QString s = RowString(row);
  QByteArray m = ColumnMap(s);
  int col = FCol;
  while (col > 0 && col < m.size() && m[col] == '3') --col;
  int c = CharIndexOfColumn(m, col);
  int first = FList->FirstRowOfLine(row);
  int base = std::max(first, row - 1);
  if (c < s.size()) {
    // A surrogate pair is removed as one unit.
    int del = s[c].isHighSurrogate() && c + 1 < s.size() && s[c + 1].isLowSurrogate() ? 2 : 1;
    QString t = s.left(c) + s.mid(c + del);
    FList->AppendLineBreak(row, t);
    int offset = CharOffsetFromRow(base, row, col);
    ReplaceRowsText(row, row, t, base, offset);
    return;
  }
  // Past the text on an raEof row, nothing happens. Otherwise the row is padded with spaces up to
  // the caret and joined with the next row. For example, length 3 and c = 6 add 3 spaces.
  if (RowAttribute(row) == raEof) return;
  int offset = CharOffsetFromRow(base, row, FCol);
  QString t = s + QString(std::max(0, c - int(s.size())), u' ');
  // On the last row only the padding is written, since there is no next row to join.
  if (row + 1 < FList->Count()) {
    t += RowString(row + 1);
    FList->AppendLineBreak(row + 1, t);
    ReplaceRowsText(row, row + 1, t, base, offset);
  } else {
    ReplaceRowsText(row, row, t, base, offset);
  }
}

// ---------------------------------------------------------------------------
// Input method

void TEditor::inputMethodEvent(QInputMethodEvent* e) {
  // Committed text is inserted unless the editor is read-only. The preedit string is replaced on
  // every event, so an empty preedit clears it.
  if (!e->commitString().isEmpty() && !FReadOnly) PutStringToLine(e->commitString());
  FPreedit = e->preeditString();
  viewport()->update();
  e->accept();
}

QVariant TEditor::inputMethodQuery(Qt::InputMethodQuery q) const {
  switch (q) {
    case Qt::ImEnabled: return true;
    // One character cell at the caret, mapped from viewport to editor coordinates.
    case Qt::ImCursorRectangle: {
      QPoint c = CaretPixelPos();
      QRect r(c, QSize(FFontWidth, FFontHeight));
      return QRect(viewport()->mapTo(this, r.topLeft()), r.size());
    }
    case Qt::ImFont: return font();
    case Qt::ImCursorPosition: return CaretCharIndex();
    // The surrounding text reported is only the current row.
    case Qt::ImSurroundingText: return RowString(FRow);
    default: return QAbstractScrollArea::inputMethodQuery(q);
  }
}

// ---------------------------------------------------------------------------
// Mouse and focus

void TEditor::mousePressEvent(QMouseEvent* e) {
  // Other buttons go to the base class but still take focus.
  if (e->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(e);
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    return;
  }
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  const QPoint pos = e->position().toPoint();
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  if (e->modifiers() & Qt::AltModifier) KeyDownAltKey = true;
  int row, col;
  FMouseDown = true;
  // Shift+click extends the existing selection, or a new one anchored at the caret, to the click
  // point.
  if (shift) {
    if (!SelectedData()) StartSelection();
    PosToRowCol(pos.x(), pos.y(), row, col, true);
    SetRowCol(row, col);
    UpdateSelection();
    return;
  }
  FMouseSelStartPos = pos;
  PosToRowCol(pos.x(), pos.y(), row, col, false);
  // A click inside the selection when dragging is allowed moves the caret there. With
  // SelDragAutomatic it arms a drag (sdInit) and keeps the selection.
  if (CanSelDrag() && pos.x() > LeftMargin() && IsSelectedArea(row, col)) {
    SetRowCol(row, col);
    if (FCaret.SelDragAutomatic) {
      FSelDragState = sdInit;
      return;
    }
  }
  PosToRowCol(pos.x(), pos.y(), row, col, true);
  // A click in the left margin with RowSelect starts a row selection.
  if (pos.x() < LeftMargin() && FCaret.RowSelect) {
    StartRowSelection(row);
    return;
  }
  // A plain click drops the selection, places the caret, and anchors a new empty selection there.
  CleanSelection();
  if (e->modifiers() & Qt::AltModifier) KeyDownAltKey = true;
  SetRowCol(row, col);
  StartSelection();
}

void TEditor::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  // Without a held left button, only the cursor shape is chosen, by the area under the pointer.
  if (!(e->buttons() & Qt::LeftButton) || !FMouseDown) {
    int row, col;
    PosToRowCol(pos.x(), pos.y(), row, col, false);
    if (pos.x() < LeftMargin()) SetCursorState(mcLeftMargin);
    else if (pos.y() < TopMargin()) SetCursorState(mcTopMargin);
    else if (IsSelectedArea(row, col) && CanSelDrag()) SetCursorState(mcInSel);
    else SetCursorState(mcClient);
    return;
  }
  // The movement threshold is half the font width on both axes; a width of 8 gives 4 pixels.
  const bool moved = std::abs(pos.x() - FMouseSelStartPos.x()) >= FFontWidth / 2 ||
                     std::abs(pos.y() - FMouseSelStartPos.y()) >= FFontWidth / 2;
  int row, col;
  int y = pos.y();
  // Above the top margin, y is shifted up one row so the drag targets the row above.
  if (y < TopMargin()) y -= RowHeight();
  // An armed drag starts only after the threshold is crossed. Ctrl at that moment picks the copy
  // cursor.
  if (FSelDragState == sdInit) {
    if (!moved) return;
    FSelDragState = sdDragging;
    SetCursorState((e->modifiers() & Qt::ControlModifier) ? mcDraggingCopy : mcDragging);
  }
  if (FSelDragState == sdDragging) {
    PosToRowCol(pos.x(), y, row, col, false);
    // FCaretNoMove is held only across the two setters, then cleared before RefreshCaret.
    FCaretNoMove = true;
    SetRow(std::max(0, row));
    SetCol(col);
    FCaretNoMove = false;
    RefreshCaret();
    return;
  }
  PosToRowCol(pos.x(), y, row, col, true);
  row = std::max(0, row);
  if (FRowSelecting) {
    ExtendRowSelection(row);
    return;
  }
  SetRowCol(row, col);
  // A fresh selection is not extended until the pointer has moved past the threshold, so a click
  // without a drag leaves it empty.
  if (FSelectionState == sstInit && !moved) return;
  UpdateSelection();
}

// A drop outside the viewport or inside the selection cancels and clears the selection. Otherwise
// Ctrl copies the selection to the caret, and a plain drop moves it there.
void TEditor::EndSelDrag(QPoint pos, bool ctrl) {
  FSelDragState = sdNone;
  SetCursorState(mcClient);
  if (!viewport()->rect().contains(pos) || IsSelectedArea(FRow, FCol)) {
    CleanSelection();
    return;
  }
  if (ctrl) CopySelection(FRow, FCol);
  else MoveSelection(FRow, FCol);
}

void TEditor::mouseReleaseEvent(QMouseEvent* e) {
  QAbstractScrollArea::mouseReleaseEvent(e);
  if (e->button() != Qt::LeftButton) return;
  FMouseDown = false;
  if (FSelDragState == sdDragging) EndSelDrag(e->position().toPoint(), e->modifiers() & Qt::ControlModifier);
  else if (FSelDragState == sdInit) CancelSelDrag();
  FRowSelecting = false;
}

void TEditor::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    // Clearing FMouseDown lets keys work again after the word selection.
    FMouseDown = false;
    SelectWordFromPos(e->position().toPoint());
  }
}

void TEditor::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  FCaretOn = true;
  // Focus shows the caret and restarts blinking. Losing focus stops the timer but leaves FCaretOn
  // as it is.
  FBlink->start();
  viewport()->update();
}

void TEditor::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  FBlink->stop();
  viewport()->update();
}

}  // namespace kx
