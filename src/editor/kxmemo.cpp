#include "editor/kxmemo.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <vector>

#include "editor/codeassistpopup.h"
#include "editor/editorsettings.h"
#include "editor/core/memoscan.h"
#include "editor/macrolist.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx {

TkxMemo::TkxMemo(QWidget* parent) : TEditor(parent) {
  MacroList = &kx::MacroList();
  // The user scrolling the text closes the popup; caret-driven scrolling
  // while the popup forwards keys does not.
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { CloseCodeAssist(); });
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { CloseCodeAssist(); });
}

TkxMemo::~TkxMemo() {
  if (MacroList) {
    if (MacroList->Status() == msRecording) MacroList->EndRec();
    if (MacroList->Status() == msRunning) MacroList->CancelExec();
  }
  if (FCodeAssist) {
    TkxCodeAssist* p = FCodeAssist;
    FCodeAssist = nullptr;
    delete p;
  }
}

void TkxMemo::ApplyUserSettings() {
  if (!PlainLook) ApplyMemoSettings(*this);
}

void TkxMemo::contextMenuEvent(QContextMenuEvent* e) {
  if (!PopupMenu) {
    TEditor::contextMenuEvent(e);
    return;
  }
  PopupMenu->popup(e->globalPos());
  e->accept();
}

bool TkxMemo::IsNull() const {
  const QString t = TEditor::Text();
  for (QChar c : t)
    if (c > QLatin1Char(' ')) return false;
  return true;
}

int TkxMemo::CaretIndexInRow() const {
  const QString s = RowString(Row());
  return std::min<int>(CharIndexOfColumn(ColumnMap(s), Col()), int(s.size()));
}

void TkxMemo::SetSelIndex(int row, int col) {
  const int n = ListCount();
  if (n == 0) return;
  if (row >= n) SetCaretByOffset(n - 1, INT_MAX);
  else SetCaretByOffset(std::max(0, row), std::max(0, col));
}

void TkxMemo::Jump(int line) {
  setFocus();
  int row = Leftbar().ZeroBase() ? line : line - 1;
  row = std::clamp(row, 0, std::max(0, TEditor::GetLineNumberCount() - 1));
  SetSelIndex(row + 10, 0);
  KeepCaretVisible();
  if (row >= 10) {
    SetSelIndex(row - 10, 0);
    KeepCaretVisible();
  }
  SetSelIndex(row, 0);
  StartSelection();
}

void TkxMemo::KeepCaretVisible() {
  if (!LockScrollCaret) TEditor::KeepCaretVisible();
}

void TkxMemo::SelectFromPos(QPoint pos, bool, bool) {
  TEditorStrInfo info;
  if (!PosToCharIndex(pos, info) || ListCount() == 0) return;
  int start, length;
  if (!memoscan::WordAtBoundary(RowString(info.Line), info.CharIndex, start, length)) return;
  CleanSelection();
  SetSelIndex(info.Line, start);
  SetSelLength(length);
}

namespace {
void memoChangeCase(TkxMemo& m, bool upper) {
  if (m.ReadOnly() || !m.TEditor::Selected() || m.LineCount() == 0) return;
  ui::WaitCursor wait;
  const int start = m.TEditor::SelStart();
  const QString s = m.TEditor::SelText();
  const QString t = upper ? s.toUpper() : s.toLower();
  if (t != s) {
    m.SetSelTextBuf(t);
    m.TEditor::SetSelStart(start);
    m.TEditor::SetSelLength(int(t.size()));
  }
  m.KeepCaretVisible();
  m.viewport()->update();
}
}  // namespace

void TkxMemo::SelUpperCase() { memoChangeCase(*this, true); }
void TkxMemo::SelLowerCase() { memoChangeCase(*this, false); }

// ---------------------------------------------------------------------------
// Bookmarks

namespace {
std::vector<unsigned short> memoRowMarks(const TEditor& e) {
  std::vector<unsigned short> r(size_t(e.ListCount()));
  for (int i = 0; i < e.ListCount(); ++i) r[size_t(i)] = e.GetListRowMarks(i);
  return r;
}
}  // namespace

bool TkxMemo::UsingRowMark() const {
  for (unsigned short m : memoRowMarks(*this))
    if (m & 0x3FF) return true;
  return false;
}

void TkxMemo::SetRowMark() {
  const auto t = memoscan::ToggleBookmark(memoRowMarks(*this), Row());
  if (t.mark < 0) return;
  if (t.put) PutRowMark(Row(), t.mark);
  else DeleteRowMark(Row(), t.mark);
}

void TkxMemo::NextRowMark() {
  const int r = memoscan::NextBookmarkRow(memoRowMarks(*this), Row());
  if (r >= 0) SetRowCol(r, 0);
}

void TkxMemo::PrevRowMark() {
  const int r = memoscan::PrevBookmarkRow(memoRowMarks(*this), Row());
  if (r >= 0) SetRowCol(r, 0);
}

// ---------------------------------------------------------------------------
// Code assist

QString TkxMemo::GetCodeAssistToken() const {
  if (ListCount() == 0) return QString();
  return memoscan::CodeAssistToken(RowString(Row()), CaretIndexInRow() - 1);
}

ICodeAssistPopup* TkxMemo::CodeAssist() const { return FCodeAssist; }

ICodeAssistPopup* TkxMemo::CreateCodeAssist(QObject* owner, int x, int y) {
  if (FCodeAssist) return FCodeAssist;
  QWidget* host = qobject_cast<QWidget*>(owner);
  if (!host || (host != this && !host->isAncestorOf(this))) host = window();
  FCodeAssist = new TkxCodeAssist(this, host, x, y);
  return FCodeAssist;
}

int TkxMemo::CodeAssistColumnWidth(int column) const {
  return column >= 0 && column < CASize.ColumnWidth.size() ? CASize.ColumnWidth.at(column) : 0;
}

void TkxMemo::CloseCodeAssist() {
  if (!FCodeAssist) return;
  TkxCodeAssist* p = FCodeAssist;
  FCodeAssist = nullptr;
  CASize.Width = p->width();
  CASize.Height = p->height();
  CASize.ColumnWidth = {p->columnWidth(0), p->columnWidth(1)};
  p->setEnabled(false);
  p->hide();
  // The popup may be inside one of its own handlers.
  p->deleteLater();
  setFocus();
}

// ---------------------------------------------------------------------------
// Events

bool TkxMemo::event(QEvent* e) {
  if (MacroList && MacroList->Status() == msRecording) {
    // A key reaches the editor first as a shortcut override; a command's
    // shortcut then takes it, other keys arrive once more as a key press.
    if (e->type() == QEvent::ShortcutOverride) {
      auto* k = static_cast<QKeyEvent*>(e);
      MacroList->Record(QKeyEvent(QEvent::KeyPress, k->key(), k->modifiers(), k->text(), k->isAutoRepeat(),
                                  ushort(k->count())));
      FOverrideKey = k->key();
      FOverrideMods = int(k->modifiers());
    } else if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      const bool seen = FOverrideKey == k->key() && FOverrideMods == int(k->modifiers());
      if (!seen) MacroList->Record(*k);
      FOverrideKey = 0;
    } else if (e->type() == QEvent::InputMethod) {
      MacroList->RecordText(static_cast<QInputMethodEvent*>(e)->commitString());
    }
  }
  return TEditor::event(e);
}

void TkxMemo::focusInEvent(QFocusEvent* e) {
  TEditor::focusInEvent(e);
  SetSelectionMode(DefaultSelectMode);
  Caret().FreeCaret = DefaultCaretFreeCaret;
  KeyDownAltKey = false;
}

void TkxMemo::focusOutEvent(QFocusEvent* e) {
  SetSelectionMode(DefaultSelectMode);
  Caret().FreeCaret = DefaultCaretFreeCaret;
  KeyDownAltKey = false;
  if (FCodeAssist) {
    QWidget* f = QApplication::focusWidget();
    if (f != FCodeAssist && !FCodeAssist->isAncestorOf(f)) CloseCodeAssist();
  }
  TEditor::focusOutEvent(e);
}

void TkxMemo::mousePressEvent(QMouseEvent* e) {
  CloseCodeAssist();
  TEditor::mousePressEvent(e);
}

void TkxMemo::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) CloseCodeAssist();
  TEditor::mouseReleaseEvent(e);
}

void TkxMemo::mouseDoubleClickEvent(QMouseEvent* e) { TEditor::mouseDoubleClickEvent(e); }

void TkxMemo::resizeEvent(QResizeEvent* e) {
  CloseCodeAssist();
  TEditor::resizeEvent(e);
}

void TkxMemo::wheelEvent(QWheelEvent* e) {
  const int steps = e->angleDelta().y() / 120;
  if (steps == 0) {
    TEditor::wheelEvent(e);
    return;
  }
  CloseCodeAssist();
  SetTopRow(std::max(0, TopRow() - steps));
  e->accept();
}

void TkxMemo::keyPressEvent(QKeyEvent* e) { TEditor::keyPressEvent(e); }
void TkxMemo::keyReleaseEvent(QKeyEvent* e) { TEditor::keyReleaseEvent(e); }

// ---------------------------------------------------------------------------
// Edit commands

void TkxMemo::SetBoxSelection(bool box) {
  SetSelectionMode(box ? smBox : smLine);
  KeyDownAltKey = box;
}

int TkxMemo::MaxLineLength() const {
  int m = 0;
  for (int i = 0; i < LineCount(); ++i) m = std::max<int>(m, Line(i).size());
  return m;
}

void TkxMemo::Undo() {
  if (!TEditor::ReadOnly()) TEditor::Undo();
}

void TkxMemo::Redo() {
  if (!TEditor::ReadOnly()) TEditor::Redo();
}

int TkxMemo::FirstLineNumber() const {
  return const_cast<TkxMemo*>(this)->Leftbar().ZeroBase() ? 0 : 1;
}

int TkxMemo::MacroStatus() const { return MacroList ? int(MacroList->Status()) : -1; }
int TkxMemo::MacroCount() const { return MacroList ? MacroList->Count() : 0; }

void TkxMemo::BeginMacroRec() {
  if (MacroList) MacroList->BeginRec();
}

void TkxMemo::EndMacroRec() {
  if (MacroList) MacroList->EndRec();
}

void TkxMemo::ExecMacro() {
  if (!MacroList || MacroList->Status() != msWaiting || MacroList->Count() == 0) return;
  // Keys from a file can do whatever typed keys do: the user agrees first.
  if (MacroList->NeedsConfirmation()) {
    if (AppMessageBox(QStringLiteral("ファイルから読み込んだキーマクロ（%1件のキー操作）を実行します。\r\nよろしいですか？")
                          .arg(MacroList->Count()),
                      ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2) != ui::IDYES)
      return;
    MacroList->Confirmed();
  }
  setFocus();
  // One repaint for the whole macro.
  BeginUpdate();
  struct EndUpdateGuard {
    TkxMemo* m;
    ~EndUpdateGuard() { m->EndUpdate(); }
  } guard{this};
  // Keys that were a command's shortcut fire it again, as when typed.
  MacroList->Exec(this, [](const QKeySequence& key) {
    TfrmMain* m = frmMain();
    if (!m) return false;
    m->UpdateActions();
    for (QAction* a : m->Actions()) {
      if (a->shortcut() == key && a->isEnabled()) {
        a->trigger();
        return true;
      }
    }
    return false;
  });
  KeepCaretVisible();
  viewport()->update();
}

void TkxMemo::SaveMacroFile(const QString& path) {
  if (!MacroList || MacroList->SaveToFile(path)) return;
  AppMessageBox(QStringLiteral("キーマクロファイルを書き込めませんでした。\r\n") + path, ui::MB_OK | ui::MB_ICONERROR);
  Abort();
}

bool TkxMemo::LoadMacroFile(const QString& path) { return MacroList && MacroList->LoadFromFile(path); }

QString TkxMemo::MacroLoadError() const { return MacroList ? MacroList->LoadError() : QString(); }

bool TkxMemo::HasNonBlankText() const {
  // Row by row: a script has its first word near the top.
  const int n = ListCount();
  for (int r = 0; r < n; ++r)
    for (QChar c : RowString(r))
      if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return true;
  return false;
}

}  // namespace kx
