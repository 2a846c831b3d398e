// Edit commands on the focused control: undo, clipboard, select all and the
// case and width conversions for edit boxes, combo boxes and text panes.
// The program's SQL editor answers the editor-only commands once it exists.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/mainwin_p.h"
#include "common/kxutils.h"
#include "platform/ui/kxui.h"

namespace kx {

namespace {

QWidget* activeControl() { return QApplication::focusWidget(); }

// The program's SQL editor (the text editor subsystem's TkxMemo).
bool isEditor(QWidget* w) { return w && w->inherits("kx::TkxMemo"); }
bool editorReadOnly(QWidget* w) { return w->property("ReadOnly").toBool(); }

QLineEdit* lineEditOf(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->lineEdit();
  return nullptr;
}

bool controlReadOnly(QWidget* w) {
  if (!w) return false;
  if (isEditor(w)) return editorReadOnly(w);
  return false;
}

void convertSelection(const std::function<QString(const QString&)>& fn) {
  QWidget* w = activeControl();
  if (!w || isEditor(w)) return;
  if (QLineEdit* e = lineEditOf(w)) {
    if (e->isReadOnly() || !e->hasSelectedText()) return;
    const int start = e->selectionStart();
    const int len = e->selectedText().size();
    e->insert(fn(e->selectedText()));
    e->setSelection(start, len);
    return;
  }
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    if (p->isReadOnly()) return;
    QTextCursor c = p->textCursor();
    if (!c.hasSelection()) return;
    const int start = c.selectionStart();
    const int len = c.selectionEnd() - start;
    c.insertText(fn(c.selectedText()));
    c.setPosition(start);
    c.setPosition(start + len, QTextCursor::KeepAnchor);
    p->setTextCursor(c);
  }
}

}  // namespace

void TfrmMain::Private::updateEditActions() {
  QWidget* w = activeControl();
  const bool editor = isEditor(w);
  const bool ro = controlReadOnly(w);
  auto A = [this](const char* n) { return actions.value(QString::fromLatin1(n)); };
  const bool notRO = !editor || !ro;
  for (const char* n : {"actEditUndo", "actEditRedo", "actEditCut", "actEditDelete"}) A(n)->setEnabled(notRO);
  A("actEditCopy")->setEnabled(true);
  A("actEditSelectAll")->setEnabled(true);
  const QMimeData* md = QApplication::clipboard()->mimeData();
  A("actEditPaste")->setEnabled(md && md->hasText() && notRO);
  const bool editorSel = editor && w->property("Selected").toBool();
  for (const char* n : {"actEditUpperCase", "actEditLowerCase", "actEditHanToZen", "actEditZenToHan",
                        "actEditJumpDefine"})
    A(n)->setEnabled(!editor || (editorSel && !ro));
  for (const char* n : {"actEditSelectMode", "actEditFind", "actEditFindNext", "actEditFindPrev",
                        "actEditFindClear", "actEditJump"})
    A(n)->setEnabled(editor);
  for (const char* n : {"actEditReplace", "actEditMacroLoad"}) A(n)->setEnabled(editor && !ro);
  const bool box = editor && w->property("SelectionMode").toInt() == 1;
  if (editor) A("actEditSelectMode")->setChecked(box);
  for (const char* n : {"actEditIndentF", "actEditIndentR", "actEditComment"})
    A(n)->setEnabled(editor && !ro && (!box || editorSel));
  A("actEditFormat")->setEnabled(editor && !ro && !box && !w->property("Text").toString().trimmed().isEmpty());
  const int macro = editor ? w->property("MacroStatus").toInt() : -1;  // 0 none 1 recording 2 waiting
  const bool recording = macro == 1;
  QAction* rec = A("actEditMacroRec");
  rec->setEnabled(editor && !ro && macro >= 0 && w->property("HasMacroRecorder").toBool());
  rec->setText(recording ? QStringLiteral("マクロ記録終了") : QStringLiteral("マクロ記録開始"));
  rec->setToolTip(recording ? QStringLiteral("マクロ記録終了") : QStringLiteral("マクロ記録開始"));
  rec->setStatusTip(recording ? QStringLiteral("キーボードマクロの記録を終了します。")
                              : QStringLiteral("キーボードマクロの記録を開始します。"));
  rec->setProperty("imageIndex", recording ? 149 : 148);
  const bool ready = editor && !ro && w->property("HasMacroRecorder").toBool() &&
                     w->property("MacroCount").toInt() > 0 && macro == 2;
  A("actEditMacroExec")->setEnabled(ready);
  A("actEditMacroSave")->setEnabled(ready);
}

void TfrmMain::Private::connectEditHandlers() {
  auto on = [this](const char* name, std::function<void(QWidget*)> fn) {
    QAction* a = actions.value(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, q, [fn] {
      ui::guarded([&] {
        if (QWidget* w = activeControl()) fn(w);
      });
    });
  };
  // The editor-only commands go to the editor through its own slots.
  auto editorCall = [](QWidget* w, const char* slot) {
    if (isEditor(w)) QMetaObject::invokeMethod(w, slot);
  };
  on("actEditUndo", [](QWidget* w) {
    if (QLineEdit* e = lineEditOf(w)) e->undo();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->undo();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->undo();
    else if (isEditor(w)) QMetaObject::invokeMethod(w, "undo");
  });
  on("actEditRedo", [](QWidget* w) {
    if (QLineEdit* e = lineEditOf(w)) e->redo();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->redo();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->redo();
    else if (isEditor(w)) QMetaObject::invokeMethod(w, "redo");
  });
  // Copy and cut without a selection leave the clipboard as it was.
  on("actEditCut", [](QWidget* w) {
    if (QLineEdit* e = lineEditOf(w)) {
      if (e->hasSelectedText()) e->cut();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      if (p->textCursor().hasSelection()) p->cut();
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
      if (t->textCursor().hasSelection()) t->cut();
    } else if (isEditor(w)) {
      QMetaObject::invokeMethod(w, "cut");
    }
  });
  on("actEditCopy", [](QWidget* w) {
    if (QLineEdit* e = lineEditOf(w)) {
      if (e->hasSelectedText()) e->copy();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      if (p->textCursor().hasSelection()) p->copy();
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
      if (t->textCursor().hasSelection()) t->copy();
    } else if (isEditor(w)) {
      QMetaObject::invokeMethod(w, "copy");
    }
  });
  on("actEditPaste", [](QWidget* w) {
    if (QLineEdit* e = lineEditOf(w)) e->paste();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->paste();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->paste();
    else if (isEditor(w)) QMetaObject::invokeMethod(w, "paste");
  });
  on("actEditDelete", [](QWidget* w) {
    if (QLineEdit* e = lineEditOf(w)) e->del();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->textCursor().removeSelectedText();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->textCursor().removeSelectedText();
    else if (isEditor(w)) QMetaObject::invokeMethod(w, "clearSelection");
  });
  on("actEditSelectAll", [](QWidget* w) {
    if (QLineEdit* e = lineEditOf(w)) e->selectAll();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->selectAll();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->selectAll();
    else if (auto* v = qobject_cast<QAbstractItemView*>(w)) v->selectAll();
    else if (isEditor(w)) QMetaObject::invokeMethod(w, "selectAll");
  });
  on("actEditUpperCase", [](QWidget*) { convertSelection([](const QString& s) { return s.toUpper(); }); });
  on("actEditLowerCase", [](QWidget*) { convertSelection([](const QString& s) { return s.toLower(); }); });
  on("actEditHanToZen", [](QWidget*) { convertSelection([](const QString& s) { return ConvertToFullWidth(s); }); });
  on("actEditZenToHan", [](QWidget*) { convertSelection([](const QString& s) { return ConvertToHalfWidth(s); }); });
  const struct {
    const char* action;
    const char* slot;
  } editorOnly[] = {{"actEditFind", "ShowSearchDialog"}, {"actEditFindNext", "NextSearch"},
                    {"actEditFindPrev", "PrevSearch"},   {"actEditFindClear", "ClearSearch"},
                    {"actEditReplace", "ShowReplaceDialog"}, {"actEditIndentF", "SelTabIndent"},
                    {"actEditIndentR", "SelTabUnIndent"}, {"actEditComment", "SelCommentOut"}};
  for (const auto& e : editorOnly) {
    const char* slot = e.slot;
    on(e.action, [editorCall, slot](QWidget* w) { editorCall(w, slot); });
  }
}

}  // namespace kx
