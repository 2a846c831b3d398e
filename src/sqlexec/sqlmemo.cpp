/*
 * Wraps the editor control for the SQL windows. Text is held with CR LF line ends, and these
 * helpers convert between that form and "\n"-separated strings, load text so that it is neither
 * modified nor undoable, and append log lines even when the control is read-only.
 */
#include "sqlexec/sqlmemo.h"

#include <algorithm>

#include "common/kxoption.h"
#include "editor/editorsettings.h"

namespace kx::sqlexec {

TSqlMemo::TSqlMemo(QWidget* parent, bool sqlColouring) : TkxMemo(parent) {
  if (sqlColouring) {
    ApplyMemoSettings(*this);
  } else {
    PlainLook = true;
    QFont f(EditorFontFamily(QStringLiteral("ＭＳ ゴシック")));
    f.setPixelSize(13);
    SetEditorFont(f);
  }
}

QString TSqlMemo::PlainText() const { return Lines().join(QLatin1Char('\n')); }

void TSqlMemo::SetPlainText(const QString& text) {
  QString t = text;
  // CR LF is folded to "\n" first so that existing pairs do not become CR CR LF; "a\r\nb\nc" ends
  // as "a\r\nb\r\nc".
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  SetText(t);
  EmptyUndoBuffer();
  SetModified(false);
}

void TSqlMemo::SetLines(const QStringList& lines) { SetPlainText(lines.join(QLatin1Char('\n'))); }

void TSqlMemo::AppendText(const QString& text) {
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  // Inserting at the end as the selection text makes the append an edit, so it marks the control
  // modified.
  CleanSelection();
  SetSelStart(GetTextLen());
  SetSelTextBuf(t);
}

QString TSqlMemo::TextCRLF() const {
  QString t;
  for (const QString& s : Lines()) t += s + QStringLiteral("\r\n");
  return t;
}

int TSqlMemo::SelStartLine() const {
  if (!Selected()) return -1;
  return RowToLines(SelStrPosition().Sr);
}

int TSqlMemo::AddLogLine(const QString& line) {
  const bool ro = ReadOnly();
  // Read-only is lifted only around AddLine, and the previous state is restored.
  SetReadOnly(false);
  const int index = AddLine(line);
  SetReadOnly(ro);
  SetRowCol(LinesToRow(index), 0);
  KeepCaretVisible();
  return index;
}

void TSqlMemo::MarkErrorLine(int line) { SetListRowMarks(LinesToRow(line), TRowMarks(2)); }

}  // namespace kx::sqlexec
