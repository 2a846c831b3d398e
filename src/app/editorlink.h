#pragma once
// What the main window's edit commands need of the program's SQL editor
// (TkxMemo). The editor widget derives from IEditorCommands; the commands
// find it as the focused widget. Positions count a line break as two
// characters, as SelStart does.
#include <QString>
#include <functional>

namespace kx {

class IEditorCommands {
 public:
  virtual ~IEditorCommands() = default;

  virtual bool ReadOnly() const = 0;
  // SelectionMode: false smLine, true smBox.
  virtual bool BoxSelection() const = 0;
  // Sets the selection mode and KeyDownAltKey together (the box-selection toggle).
  virtual void SetBoxSelection(bool box) = 0;
  virtual bool Selected() const = 0;
  virtual QString Text() const = 0;
  // Whether the text holds anything but blanks, tabs and line breaks. Asked
  // whenever the application goes idle: an editor answers from its first
  // rows rather than from a copy of the whole text.
  virtual bool HasNonBlankText() const {
    const QString t = Text();
    for (QChar c : t)
      if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return true;
    return false;
  }
  virtual QString SelText() const = 0;
  virtual int SelStart() const = 0;
  virtual void SetSelStart(int pos) = 0;
  virtual int SelLength() const = 0;
  virtual void SetSelLength(int len) = 0;
  // The replace-selection message (no undo flag).
  virtual void ReplaceSel(const QString& text) = 0;
  virtual int MaxLineLength() const = 0;

  // The standard edit-control messages.
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  virtual void Cut() = 0;
  virtual void Copy() = 0;
  virtual void Paste() = 0;
  virtual void Clear() = 0;
  virtual void SelectAll() = 0;

  virtual void ShowSearchDialog() = 0;
  virtual void ShowReplaceDialog() = 0;
  virtual void NextSearch() = 0;
  virtual void PrevSearch() = 0;
  virtual void ClearSearch() = 0;
  virtual void SelTabIndent() = 0;
  virtual void SelTabUnIndent() = 0;
  virtual void SelCommentOut() = 0;

  // Line numbers: the first shown (1, or 0 when the bar counts from zero) and the count.
  virtual int FirstLineNumber() const = 0;
  virtual int GetLineNumberCount() const = 0;
  virtual void Jump(int line) = 0;

  // The shared keyboard-macro recorder: -1 none attached, 0 msNone,
  // 1 msRecording, 2 msWaiting, 3 msRunning.
  virtual int MacroStatus() const = 0;
  virtual int MacroCount() const = 0;
  virtual void BeginMacroRec() = 0;
  virtual void EndMacroRec() = 0;
  virtual void ExecMacro() = 0;
  virtual void SaveMacroFile(const QString& path) = 0;
  virtual bool LoadMacroFile(const QString& path) = 0;
  // Why the last LoadMacroFile failed (line and fault), for the message.
  virtual QString MacroLoadError() const { return QString(); }
};

// The edit commands on an editor, as the main window's handlers run them.
// SQL formatting of the selection (from the start of its first line) or of
// the whole text; refuses lines over 10000 characters.
void FormatEditorText(IEditorCommands* e);
// A case or width conversion of the selection, which stays selected; at most
// 100000 characters.
void ConvertEditorSelection(IEditorCommands* e, const std::function<QString(const QString&)>& fn);
// Asks for a line number and jumps to it when it is shown.
void JumpToLine(IEditorCommands* e);

}  // namespace kx
