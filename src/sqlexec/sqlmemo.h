#pragma once
// The text control of the SQL execution windows, seen through the editor
// interface the text services use (ISqlEditor). Until the program's own
// editor control is linked in, a plain text edit stands behind it: same
// lines, selection and caret, no syntax colouring.
#include <QPlainTextEdit>

#include "sqltext/sqleditor.h"

namespace kx::sqlexec {

class TSqlMemo : public QPlainTextEdit, public ISqlEditor {
 public:
  explicit TSqlMemo(QWidget* parent = nullptr);

  // --- ISqlEditor (positions count a line break as two characters) -------
  QStringList Lines() const override;
  QString SelText() const override;
  int SelStart() const override;
  void SetSelStart(int pos) override;
  int SelLength() const override;
  void SetSelLength(int len) override;
  void MultiLineSelect(int first, int last) override;
  QString GetCodeAssistToken() const override { return {}; }
  ICodeAssistPopup* CodeAssist() const override { return nullptr; }
  ICodeAssistPopup* CreateCodeAssist(QObject*, int, int) override { return nullptr; }
  int CodeAssistColumnWidth(int) const override { return 0; }
  QStringList ReserveWordList() const override { return {}; }

  // --- what the windows use beyond it -------------------------------------
  void SetLines(const QStringList& lines);
  // The text with CR LF between lines, as the editor's Lines.Text gives it.
  QString TextCRLF() const;
  bool Modified() const { return document()->isModified(); }
  void SetModified(bool on) { document()->setModified(on); }
  void ClearUndo();
  void CaretToStart();
  // The selected line range (0-based), -1 when nothing is selected.
  int SelStartLine() const;
  // Appends a line and puts the caret at its start (the log windows).
  void AddLine(const QString& line);
  void ClearLog();

 private:
  int toDocPos(int crlfPos) const;
  int toCrlfPos(int docPos) const;
};

}  // namespace kx::sqlexec
