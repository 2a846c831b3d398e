#pragma once
// The text editor of the result dialogs. Until the program's editor control
// can stand here, a plain text edit does; the dialogs reach it only through
// these few calls, so the swap touches this file alone.
#include <QPlainTextEdit>
#include <QTextCursor>

namespace kx {

using TMemoEditor = QPlainTextEdit;

inline TMemoEditor* NewMemoEditor(QWidget* parent) {
  auto* e = new QPlainTextEdit(parent);
  e->setLineWrapMode(QPlainTextEdit::NoWrap);
  e->setTabChangesFocus(false);
  QFont f(QStringLiteral("Noto Sans Mono CJK JP"));
  f.setStyleHint(QFont::Monospace);
  e->setFont(f);
  return e;
}
inline QString MemoText(const TMemoEditor* e) { return e->toPlainText(); }
inline void SetMemoText(TMemoEditor* e, const QString& t) { e->setPlainText(t); }
inline void MemoCaretToEnd(TMemoEditor* e) { e->moveCursor(QTextCursor::End); }
// Replaces the selection, or inserts at the caret.
inline void MemoReplaceSelection(TMemoEditor* e, const QString& t) { e->textCursor().insertText(t); }

}  // namespace kx
