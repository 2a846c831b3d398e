#pragma once
// The program's SQL editor: the text editor control with code assist,
// bookmarks, word selection by the SQL delimiters, jump to line, search and
// replace state and keyboard macros. The SQL text services and the main
// window's edit commands reach it through ISqlEditor and IEditorCommands.
#include <QList>
#include <QPointer>

class QMenu;

#include "app/editorlink.h"
#include "editor/editor.h"
#include "sqltext/sqleditor.h"

namespace kx {

class TkxCodeAssist;
class TkxMacroList;

struct TkxCodeAssistSize {
  int Width = 400;
  int Height = 200;
  QList<int> ColumnWidth{250, 120};
};

class TkxMemo : public TEditor, public ISqlEditor, public IEditorCommands {
  Q_OBJECT

 public:
  explicit TkxMemo(QWidget* parent = nullptr);
  ~TkxMemo() override;

  // --- Saved text --------------------------------------------------------
  void Save() { FSaveValue = Text(); }
  QString SaveValue() const { return FSaveValue; }
  bool IsChanged() const { return Text() != FSaveValue; }
  // Only blanks and control characters.
  bool IsNull() const;

  bool LockScrollCaret = false;
  // A log or preview that keeps its own plain look when settings are applied.
  bool PlainLook = false;
  // Takes the user's editor settings (fonts, colours, reserved words,
  // code assist, the editor menu and the macro list).
  Q_INVOKABLE void ApplyUserSettings();
  // The menu of the right mouse button (the main window's editor menu).
  QPointer<QMenu> PopupMenu;
  TkxMacroList* MacroList = nullptr;
  TkxCodeAssistSize CASize;

  // Caret at the col-th character from the start of screen row `row`; a line
  // break counts two characters and a count past a row goes on to the next.
  void SetSelIndex(int row, int col);
  void Jump(int line) override;
  void KeepCaretVisible() override;
  void SelectFromPos(QPoint pos, bool token, bool bracket) override;
  void SelUpperCase();
  void SelLowerCase();

  // --- Bookmarks 0..9 ----------------------------------------------------
  bool UsingRowMark() const;
  void SetRowMark();
  void NextRowMark();
  void PrevRowMark();

  // --- Code assist --------------------------------------------------------
  QString GetCodeAssistToken() const override;
  ICodeAssistPopup* CodeAssist() const override;
  TkxCodeAssist* CodeAssistPopup() const { return FCodeAssist; }
  ICodeAssistPopup* CreateCodeAssist(QObject* owner, int x, int y) override;
  int CodeAssistColumnWidth(int column) const override;
  // Remembers the popup's size and closes it; nothing when none is open.
  void CloseCodeAssist();

  // --- Search state --------------------------------------------------------
  QString SearchValue;
  QString ReplaceValue;
  TSearchOptions SearchOptions = 0;
  bool NotFindMsg = false;
  bool Research = false;
  // 6 found, 7 not found.
  int NextSearchResult();
  int PrevSearchResult();
  void ClearSearch(bool clearValue);

  // --- ISqlEditor and IEditorCommands ---------------------------------------
  QStringList Lines() const override { return TEditor::Lines(); }
  QString SelText() const override { return TEditor::SelText(); }
  int SelStart() const override { return TEditor::SelStart(); }
  void SetSelStart(int pos) override { TEditor::SetSelStart(pos); }
  int SelLength() const override { return TEditor::SelLength(); }
  void SetSelLength(int len) override { TEditor::SetSelLength(len); }
  void MultiLineSelect(int first, int last) override { TEditor::MultiLineSelect(first, last); }
  QStringList ReserveWordList() const override { return TEditor::ReserveWordList(); }
  bool ReadOnly() const override { return TEditor::ReadOnly(); }
  bool BoxSelection() const override { return SelectionMode() == smBox; }
  void SetBoxSelection(bool box) override;
  bool Selected() const override { return TEditor::Selected(); }
  QString Text() const override { return TEditor::Text(); }
  bool HasNonBlankText() const override;
  void ReplaceSel(const QString& text) override { TEditor::ReplaceSel(text); }
  int MaxLineLength() const override;
  void Undo() override;
  void Redo() override;
  void Cut() override { CutToClipboard(); }
  void Copy() override { CopyToClipboard(); }
  void Paste() override { PasteFromClipboard(); }
  // The edit control's clear: deletes the selection (not the whole text).
  void Clear() override { DeleteSelection(); }
  void SelectAll() override { TEditor::SelectAll(); }
  void ShowSearchDialog() override;
  void ShowReplaceDialog() override;
  void NextSearch() override { NextSearchResult(); }
  void PrevSearch() override { PrevSearchResult(); }
  void ClearSearch() override { ClearSearch(true); }
  void SelTabIndent() override { TEditor::SelTabIndent(); }
  void SelTabUnIndent() override { TEditor::SelTabUnIndent(); }
  void SelCommentOut() override { TEditor::SelCommentOut(); }
  int FirstLineNumber() const override;
  int GetLineNumberCount() const override { return TEditor::GetLineNumberCount(); }
  int MacroStatus() const override;
  int MacroCount() const override;
  void BeginMacroRec() override;
  void EndMacroRec() override;
  void ExecMacro() override;
  void SaveMacroFile(const QString& path) override;
  bool LoadMacroFile(const QString& path) override;
  QString MacroLoadError() const override;

 protected:
  bool event(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  // The character index of the caret in its screen row.
  int CaretIndexInRow() const;
  // Wrap-around check: does the text occur searching from the start (end)?
  bool OccursFromEdge(bool down) const;
  bool SearchAgain(bool down);
  void ShowNotFound() const;

  QString FSaveValue;
  TkxCodeAssist* FCodeAssist = nullptr;
  // The key last recorded from its shortcut override.
  int FOverrideKey = 0;
  int FOverrideMods = 0;
};

}  // namespace kx
