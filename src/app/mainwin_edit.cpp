// Edit commands on the focused control: undo, clipboard, select all and the
// case and width conversions for edit boxes, combo boxes and text panes.
// The program's SQL editor answers the editor-only commands once it exists.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/editorlink.h"
#include "app/mainwin_p.h"
#include "app/frmobject.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/kxdbgrid.h"
#include "platform/db/query.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "sqltext/sqltext.h"
#include "platform/ui/modal.h"
#include "common/kxutils.h"
#include "platform/ui/kxui.h"

namespace kx {

namespace {

QWidget* activeControl() { return QApplication::focusWidget(); }

// The program's SQL editor (the text editor subsystem's TkxMemo).
IEditorCommands* editorOf(QWidget* w) { return w ? dynamic_cast<IEditorCommands*>(w) : nullptr; }
bool isEditor(QWidget* w) { return editorOf(w) != nullptr; }
bool editorReadOnly(QWidget* w) { return editorOf(w)->ReadOnly(); }

QLineEdit* lineEditOf(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->lineEdit();
  return nullptr;
}

// The data grid of w: the grid itself or the cell editor on its viewport.
TkxDBGrid* gridOf(QWidget* w) {
  if (auto* g = qobject_cast<TkxDBGrid*>(w)) return g;
  QWidget* viewport = w ? w->parentWidget() : nullptr;
  auto* g = viewport ? qobject_cast<TkxDBGrid*>(viewport->parentWidget()) : nullptr;
  return g && g->viewport() == viewport ? g : nullptr;
}

// A grid selects all its records unless a cell is being edited with only
// part of its text selected: then the cell text comes first.
bool SelectAllGridRecords(TkxDBGrid* g, QWidget* focus) {
  if (g->EditorMode() && focus != g) {
    if (QLineEdit* e = lineEditOf(focus)) {
      const bool whole = e->text().isEmpty() || (e->selectionStart() == 0 && e->selectedText().size() == e->text().size());
      if (!whole) return false;
    }
  }
  ui::WaitCursor wait;
  if (TkxDBGridModel* m = g->DataModel()) m->FetchAll();
  QAbstractItemModel* m = g->model();
  if (!m || !g->selectionModel()) return true;
  const int records = g->RecordsAsColumns() ? m->columnCount() : m->rowCount();
  const int fields = g->RecordsAsColumns() ? m->rowCount() : m->columnCount();
  if (records <= 0 || fields <= 0) return true;
  const QItemSelection all(g->IndexOf(0, 0), g->IndexOf(records - 1, fields - 1));
  g->selectionModel()->select(all, QItemSelectionModel::Select |
                                       (g->RecordsAsColumns() ? QItemSelectionModel::Columns : QItemSelectionModel::Rows));
  return true;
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

// Opens the object windows of the name selected in the editor.
void JumpToDefinition(IEditorCommands* e, IObjectListWindow* link);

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
  IEditorCommands* ed = editorOf(w);
  const bool editorSel = ed && ed->Selected();
  for (const char* n : {"actEditUpperCase", "actEditLowerCase", "actEditHanToZen", "actEditZenToHan",
                        "actEditJumpDefine"})
    A(n)->setEnabled(!editor || (editorSel && !ro));
  for (const char* n : {"actEditSelectMode", "actEditFind", "actEditFindNext", "actEditFindPrev",
                        "actEditFindClear", "actEditJump"})
    A(n)->setEnabled(editor);
  for (const char* n : {"actEditReplace", "actEditMacroLoad"}) A(n)->setEnabled(editor && !ro);
  const bool box = ed && ed->BoxSelection();
  if (ed) A("actEditSelectMode")->setChecked(box);
  A("actEditComment")->setEnabled(ed && !ro && (!box || editorSel));
  A("actEditIndentF")->setEnabled(ed && !ro && (!box || editorSel));
  A("actEditIndentR")->setEnabled(ed && !ro && (!box || editorSel));
  A("actEditFormat")->setEnabled(ed && !ro && !box && ed->HasNonBlankText());
  const int macro = ed ? ed->MacroStatus() : -1;
  const bool recording = macro == 1;
  QAction* rec = A("actEditMacroRec");
  rec->setEnabled(ed && !ro && macro >= 0);
  rec->setText(recording ? QStringLiteral("マクロ記録終了") : QStringLiteral("マクロ記録開始"));
  rec->setToolTip(recording ? QStringLiteral("マクロ記録終了") : QStringLiteral("マクロ記録開始"));
  rec->setStatusTip(recording ? QStringLiteral("キーボードマクロの記録を終了します。")
                              : QStringLiteral("キーボードマクロの記録を開始します。"));
  rec->setProperty("imageIndex", recording ? 149 : 148);
  const bool ready = ed && !ro && macro == 2 && ed->MacroCount() > 0;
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
  // Commands for the program's editor only.
  auto onEditor = [&on](const char* name, std::function<void(IEditorCommands*)> fn) {
    on(name, [fn](QWidget* w) {
      if (IEditorCommands* e = editorOf(w)) fn(e);
    });
  };
  on("actEditUndo", [](QWidget* w) {
    if (IEditorCommands* ed = editorOf(w)) ed->Undo();
    else if (QLineEdit* e = lineEditOf(w)) e->undo();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->undo();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->undo();
  });
  on("actEditRedo", [](QWidget* w) {
    if (IEditorCommands* ed = editorOf(w)) ed->Redo();
    else if (QLineEdit* e = lineEditOf(w)) e->redo();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->redo();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->redo();
  });
  // Copy and cut without a selection leave the clipboard as it was.
  on("actEditCut", [](QWidget* w) {
    if (IEditorCommands* ed = editorOf(w)) {
      if (ed->Selected()) ed->Cut();
    } else if (QLineEdit* e = lineEditOf(w)) {
      if (e->hasSelectedText()) e->cut();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      if (p->textCursor().hasSelection()) p->cut();
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
      if (t->textCursor().hasSelection()) t->cut();
    }
  });
  on("actEditCopy", [](QWidget* w) {
    if (IEditorCommands* ed = editorOf(w)) {
      if (ed->Selected()) ed->Copy();
    } else if (QLineEdit* e = lineEditOf(w)) {
      if (e->hasSelectedText()) e->copy();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      if (p->textCursor().hasSelection()) p->copy();
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
      if (t->textCursor().hasSelection()) t->copy();
    }
  });
  on("actEditPaste", [](QWidget* w) {
    if (IEditorCommands* ed = editorOf(w)) ed->Paste();
    else if (QLineEdit* e = lineEditOf(w)) e->paste();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->paste();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->paste();
  });
  on("actEditDelete", [](QWidget* w) {
    if (IEditorCommands* ed = editorOf(w)) ed->Clear();
    else if (QLineEdit* e = lineEditOf(w)) e->del();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->textCursor().removeSelectedText();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->textCursor().removeSelectedText();
  });
  on("actEditSelectAll", [](QWidget* w) {
    if (TkxDBGrid* g = gridOf(w); g && SelectAllGridRecords(g, w)) return;
    if (IEditorCommands* ed = editorOf(w)) ed->SelectAll();
    else if (QLineEdit* e = lineEditOf(w)) e->selectAll();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->selectAll();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->selectAll();
    else if (auto* v = qobject_cast<QAbstractItemView*>(w)) v->selectAll();
  });
  onEditor("actEditSelectMode", [](IEditorCommands* e) { e->SetBoxSelection(!e->BoxSelection()); });
  onEditor("actEditFind", [](IEditorCommands* e) { e->ShowSearchDialog(); });
  onEditor("actEditFindNext", [](IEditorCommands* e) { e->NextSearch(); });
  onEditor("actEditFindPrev", [](IEditorCommands* e) { e->PrevSearch(); });
  onEditor("actEditFindClear", [](IEditorCommands* e) { e->ClearSearch(); });
  onEditor("actEditReplace", [](IEditorCommands* e) { e->ShowReplaceDialog(); });
  onEditor("actEditIndentF", [](IEditorCommands* e) { e->SelTabIndent(); });
  onEditor("actEditIndentR", [](IEditorCommands* e) { e->SelTabUnIndent(); });
  onEditor("actEditComment", [](IEditorCommands* e) { e->SelCommentOut(); });
  onEditor("actEditFormat", [](IEditorCommands* e) { FormatEditorText(e); });
  auto convert = [&on](const char* name, std::function<QString(const QString&)> fn) {
    on(name, [fn](QWidget* w) {
      if (IEditorCommands* e = editorOf(w)) ConvertEditorSelection(e, fn);
      else convertSelection(fn);
    });
  };
  convert("actEditUpperCase", [](const QString& s) { return s.toUpper(); });
  convert("actEditLowerCase", [](const QString& s) { return s.toLower(); });
  convert("actEditHanToZen", [](const QString& s) { return ConvertToFullWidth(s); });
  convert("actEditZenToHan", [](const QString& s) { return ConvertToHalfWidth(s); });
  onEditor("actEditJump", [](IEditorCommands* e) { JumpToLine(e); });
  onEditor("actEditJumpDefine", [this](IEditorCommands* e) { JumpToDefinition(e, q->CurrentLink()); });
  onEditor("actEditMacroRec", [](IEditorCommands* e) {
    if (e->MacroStatus() == 1) e->EndMacroRec();
    else e->BeginMacroRec();
  });
  onEditor("actEditMacroExec", [](IEditorCommands* e) {
    if (e->MacroStatus() == 2) e->ExecMacro();
  });
  onEditor("actEditMacroSave", [this](IEditorCommands* e) {
    if (e->MacroStatus() == 1 &&
        AppMessageBox(QStringLiteral("マクロを記録中ですがマクロファイルを保存してよろしいですか？"),
                      ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES)
      return;
    // The extension is added before the overwrite question, so the question
    // is about the file that is written.
    QString proposed = QStringLiteral("KXマクロ.kxmcr");
    int filterIndex = 0;
    QString path;
    while (true) {
      const QString chosen = ui::getSaveFileName(q, QStringLiteral("名前を付けて保存"), proposed,
                                                 QStringLiteral("KXマクロファイル(*.kxmcr);;すべてのファイル(*.*)"),
                                                 filterIndex, false);
      if (chosen.isEmpty()) return;
      path = chosen;
      if (!IsKnownFileExt(path)) path += filterIndex == 1 ? QStringLiteral(".txt") : QStringLiteral(".kxmcr");
      if (!QFileInfo::exists(path) ||
          AppMessageBox(QFileInfo(path).fileName() + QStringLiteral(" は既に存在します。\r\n上書きしますか？"),
                        ui::MB_YESNO | ui::MB_ICONWARNING) == ui::IDYES)
        break;
      proposed = path;
    }
    e->SaveMacroFile(path);
    AppMessageBox(QStringLiteral("ファイルを出力しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  });
  onEditor("actEditMacroLoad", [this](IEditorCommands* e) {
    if (e->MacroStatus() == 1 &&
        AppMessageBox(QStringLiteral("マクロを記録中ですがマクロファイルを開いてよろしいですか？"),
                      ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES)
      return;
    const QString path = ui::getOpenFileName(q, QStringLiteral("マクロを開く"), QString(),
                                             QStringLiteral("KXマクロファイル(*.kxmcr);;すべてのファイル(*.*)"));
    if (path.isEmpty()) return;
    if (!e->LoadMacroFile(path)) {
      const QString why = e->MacroLoadError();
      AppMessageBox(QStringLiteral("キーマクロファイルを読み込めませんでした。") +
                        (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why),
                    ui::MB_OK | ui::MB_ICONWARNING);
    }
  });
}

void FormatEditorText(IEditorCommands* e) {
  if (e->MaxLineLength() > 10000) {
    AppMessageBox(QStringLiteral("1行の文字数が10000文字を超えているため、整形できません。"),
                  ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  if (e->Selected() && !e->SelText().isEmpty()) {
    // From the start of the line that holds the selection start.
    const QString text = e->Text();
    const int selStart = e->SelStart();
    const int oldLen = e->SelText().size();
    int lineStart = 0;
    int offset = 0;  // SelStart counts a line break as two characters
    for (int i = 0; i < text.size() && offset < selStart; ++i) {
      if (text[i] == QLatin1Char('\n')) {
        offset += (i > 0 && text[i - 1] == QLatin1Char('\r')) ? 1 : 2;
        if (offset <= selStart) lineStart = offset;
      } else {
        ++offset;
      }
    }
    e->SetSelStart(lineStart);
    e->SetSelLength(oldLen + selStart - lineStart);
    e->ReplaceSel(FormatSQL(e->SelText()));
    return;
  }
  e->SelectAll();
  e->ReplaceSel(FormatSQL(e->Text()));
}

void ConvertEditorSelection(IEditorCommands* e, const std::function<QString(const QString&)>& fn) {
  if (e->BoxSelection()) return;
  const int start = e->SelStart();
  const int len = e->SelLength();
  if (len > 100000) {
    AppMessageBox(QStringLiteral("変換する文字列は100000文字以内にしてください。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  try {
    e->ReplaceSel(fn(e->SelText()));
    e->SetSelStart(start);
    e->SetSelLength(len);
  } catch (const std::exception&) {
    AppMessageBox(QStringLiteral("文字列の変換に失敗しました。"), ui::MB_OK | ui::MB_ICONERROR);
  }
}

void JumpToDefinition(IEditorCommands* e, IObjectListWindow* link) {
  TfrmObject* f = link ? link->Self() : nullptr;
  if (!f) return;
  try {
    QString name = QLocale().toUpper(e->SelText());
    QString owner;
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
      owner = name.left(dot);
      name = name.mid(dot + 1);
    }
    QString sql = QStringLiteral("SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME");
    if (dot >= 0) {
      sql += QStringLiteral(" AND OWNER = :OWNER");
    } else {
      sql += QStringLiteral(" AND (OWNER = 'PUBLIC' OR OWNER = :OWNER)");
      owner = link->UserName();
    }
    // Read every row first: the windows opened may run their own queries.
    QList<std::pair<QString, int>> found;
    {
      db::Query& qry = f->OpenSQL(sql, QStringList{name, owner});
      while (!qry.eof()) {
        found.append({qry.field(0).asString(), GetObjectTypeNo(qry.field(1).asString())});
        qry.next();
      }
      qry.close();
    }
    for (const auto& [schema, code] : found) {
      if (code == otTablePartition || code == otIndexPartition) continue;
      f->OpenObject(code, schema, name, kxOption.OpenMode, true, 0);
    }
  } catch (...) {
    // A failed look-up leaves the editor as it was, without a message.
  }
}

void JumpToLine(IEditorCommands* e) {
  QString value;
  if (!InputQueryWithChecks(QStringLiteral("行ジャンプ"), QStringLiteral("指定行"), value, {},
                            TInputEditKind{true, false}))
    return;
  const QString answer = value.trimmed();
  bool ok = false;
  const int line = answer.toInt(&ok);
  if (ok && answer.size() <= 9 && line >= e->FirstLineNumber() && line <= e->GetLineNumberCount()) {
    e->Jump(line);
    return;
  }
  AppMessageBox(QStringLiteral("指定行 ") + answer + QStringLiteral(" は見つかりませんでした。"),
                ui::MB_OK | ui::MB_ICONWARNING);
}

}  // namespace kx
