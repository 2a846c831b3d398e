#pragma once
// The text editor of the result dialogs: the program's editor control,
// reached through these few calls only.
#include "editor/editor.h"

namespace kx {

using TMemoEditor = TEditor;

inline TMemoEditor* NewMemoEditor(QWidget* parent) { return new TEditor(parent); }
// The text with the line ends it was given: the control keeps CR LF inside.
inline QString MemoText(const TMemoEditor* e, bool crlf) {
  QString t = e->Text();
  if (!crlf) t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return t;
}
inline void SetMemoText(TMemoEditor* e, const QString& t) { e->SetText(t); }
inline void MemoCaretToEnd(TMemoEditor* e) { e->SetSelStart(e->GetTextLen()); }
// Replaces the selection, or inserts at the caret.
inline void MemoReplaceSelection(TMemoEditor* e, const QString& t) { e->SetSelTextBuf(t); }

}  // namespace kx
