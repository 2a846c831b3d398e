#pragma once
// The text control of the SQL execution windows: the program's SQL editor
// (code assist, bookmarks, search, macros). Script editors get the SQL
// colouring; logs stay plain.
#include "editor/kxmemo.h"

namespace kx::sqlexec {

class TSqlMemo : public TkxMemo {
  Q_OBJECT
 public:
  // sqlColouring: the user's editor settings with the SQL colouring (script
  // editors); without it the text is shown plain (logs).
  explicit TSqlMemo(QWidget* parent = nullptr, bool sqlColouring = true);

  // --- what the windows use beyond it -------------------------------------
  // The text with "\n" between lines.
  QString PlainText() const;
  // Replaces the text; not modified, no undo history, caret at the start.
  void SetPlainText(const QString& text);
  void SetLines(const QStringList& lines);
  // Appends text at the end (as typed: the editor is modified).
  void AppendText(const QString& text);
  // The text with CR LF after each line, as the editor's Lines.Text gives it.
  QString TextCRLF() const;
  void ClearUndo() { EmptyUndoBuffer(); }
  void CaretToStart() { SetRowCol(0, 0); }
  // The first line of the selection, -1 when nothing is selected.
  int SelStartLine() const;
  // Appends a log line, puts the caret at its start; returns its index.
  int AddLogLine(const QString& line);
  void ClearLog() { ClearText(); }
  // Empties the editor (Clear() only deletes the selection).
  void ClearText() { TEditor::Clear(); }
  // Marks a log line as an error line (row mark bit 1).
  void MarkErrorLine(int line);
};

}  // namespace kx::sqlexec
