#include "sqlexec/sqlmemo.h"

#include <QTextBlock>
#include <QTextCursor>


namespace kx::sqlexec {

TSqlMemo::TSqlMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont f(QStringLiteral("Noto Sans Mono CJK JP"));
  f.setStyleHint(QFont::Monospace);
  f.setPixelSize(13);
  setFont(f);
}

QStringList TSqlMemo::Lines() const {
  QStringList out;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) out << b.text();
  if (out.size() == 1 && out.first().isEmpty()) out.clear();
  return out;
}

void TSqlMemo::SetLines(const QStringList& lines) {
  setPlainText(lines.join(QLatin1Char('\n')));
}

QString TSqlMemo::TextCRLF() const {
  const QStringList l = Lines();
  QString t;
  for (const QString& s : l) t += s + QStringLiteral("\r\n");
  return t;
}

int TSqlMemo::toDocPos(int p) const {
  int base = 0;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    const int len = int(b.text().size());
    if (p <= len || !b.next().isValid()) return base + std::min(p, len);
    p -= len + 2;
    if (p < 0) return base + len;
    base += len + 1;
  }
  return base;
}

int TSqlMemo::toCrlfPos(int docPos) const {
  const QTextBlock b = document()->findBlock(docPos);
  return docPos + b.blockNumber();
}

QString TSqlMemo::SelText() const {
  QString t = textCursor().selectedText();
  t.replace(QChar(0x2029), QStringLiteral("\r\n"));
  return t;
}

int TSqlMemo::SelStart() const { return toCrlfPos(textCursor().selectionStart()); }

void TSqlMemo::SetSelStart(int pos) {
  QTextCursor c = textCursor();
  c.setPosition(toDocPos(pos));
  setTextCursor(c);
}

int TSqlMemo::SelLength() const {
  const QTextCursor c = textCursor();
  return toCrlfPos(c.selectionEnd()) - toCrlfPos(c.selectionStart());
}

void TSqlMemo::SetSelLength(int len) {
  QTextCursor c = textCursor();
  const int start = toCrlfPos(c.selectionStart());
  c.setPosition(toDocPos(start));
  c.setPosition(toDocPos(start + len), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

void TSqlMemo::MultiLineSelect(int first, int last) {
  QTextBlock a = document()->findBlockByNumber(std::max(0, first));
  QTextBlock z = document()->findBlockByNumber(std::max(first, last));
  if (!a.isValid()) return;
  if (!z.isValid()) z = document()->lastBlock();
  QTextCursor c(document());
  c.setPosition(a.position());
  c.setPosition(z.position() + z.length() - 1, QTextCursor::KeepAnchor);
  setTextCursor(c);
}

void TSqlMemo::ClearUndo() {
  const bool m = document()->isModified();
  document()->clearUndoRedoStacks();
  document()->setModified(m);
}

void TSqlMemo::CaretToStart() {
  QTextCursor c = textCursor();
  c.movePosition(QTextCursor::Start);
  setTextCursor(c);
}

int TSqlMemo::SelStartLine() const {
  const QTextCursor c = textCursor();
  if (!c.hasSelection()) return -1;
  return document()->findBlock(c.selectionStart()).blockNumber();
}

void TSqlMemo::AddLine(const QString& line) {
  if (!property("kxHasLine").toBool()) {
    setPlainText(line);
    setProperty("kxHasLine", true);
  } else {
    appendPlainText(line);
  }
  QTextCursor c(document()->lastBlock());
  setTextCursor(c);
  ensureCursorVisible();
}

}  // namespace kx::sqlexec

namespace kx::sqlexec {
void TSqlMemo::ClearLog() {
  clear();
  setProperty("kxHasLine", false);
}
}  // namespace kx::sqlexec
