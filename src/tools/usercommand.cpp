/*
 * Dialog for editing the user command files in the common data folder: a list of names on the left
 * and the selected command's fields and SQL beside and below it. LoadCommandList fills and sorts
 * the list, then LoadCommand copies the current item's file into the fields. Four members carry
 * state between methods: FLoading marks that load, FModified tracks user edits, FLoadedName holds
 * the name as loaded and FBIndex holds the row whose content is shown. SaveCommand writes the
 * fields to a file and updates the list in place. Switching items and closing ask first whether to
 * save pending edits.
 */
#include "tools/usercommand.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/images.h"
#include "app/mainwin.h"
#include "common/kxdialogs.h"
#include "common/kxfolders.h"
#include "controls/kxedits.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "tools/optionlogic.h"
#include "tools/usercmddoc.h"

namespace kx::tools {

namespace {
// Each list item keeps its SEQ here, so the list can be re-sorted without rereading every file.
constexpr int kSeqRole = Qt::UserRole + 1;
}

TfrmUserCommand::TfrmUserCommand(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmUserCommand"));
  setWindowTitle(QStringLiteral("ユーザー定義コマンド"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::WindowMinMaxButtonsHint);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 4);
  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  auto act = [this, bar](const char* name, const QString& text, const QString& hint, int image) {
    auto* a = new QAction(app::ActionImage(image), text, this);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    bar->addAction(a);
    // The minimum width applies only when the toolbar has created a widget for the action.
    if (QWidget* w = bar->widgetForAction(a)) w->setMinimumWidth(78);
    return a;
  };
  actSave = act("actSave", QStringLiteral("保存(&S)"), QStringLiteral("現在の設定内容を選択中のコマンドに上書きします。"), 15);
  actAdd = act("actAdd", QStringLiteral("追加(&A)"), QStringLiteral("現在の設定内容を新たに追加します。"), 39);
  actDelete = act("actDelete", QStringLiteral("削除(&D)"), QStringLiteral("選択中のコマンドを削除します。"), 41);
  actRefresh = act("actRefresh", QStringLiteral("戻す(&R)"), QStringLiteral("表示中の情報を変更前の状態に戻します。"), 16);
  actExit = act("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"), 42);
  root->addWidget(bar);

  auto* split = new QSplitter(Qt::Vertical, this);
  auto* upper = new QWidget(split);
  upper->setMinimumHeight(30);
  auto* top = new QHBoxLayout(upper);
  lstCommand = new QListWidget(upper);
  lstCommand->setObjectName(QStringLiteral("lstCommand"));
  lstCommand->setMaximumWidth(220);
  top->addWidget(lstCommand);
  auto* fields = new QGridLayout;
  txtName = new TkxStrEdit(upper);
  txtName->setObjectName(QStringLiteral("txtName"));
  txtName->SetCharCase(ecUpperCase);
  txtSeq = new TkxNumEdit(upper);
  txtSeq->setObjectName(QStringLiteral("txtSeq"));
  txtSeq->setMaximumWidth(80);
  hotCommand = new QKeySequenceEdit(upper);
  hotCommand->setObjectName(QStringLiteral("hotCommand"));
  if (auto* edit = hotCommand->findChild<QLineEdit*>()) edit->setPlaceholderText(QStringLiteral("キーを押して下さい"));
  chkDialog = new QCheckBox(QStringLiteral("実行時に確認画面を表示する"), upper);
  chkSQLWindow = new QCheckBox(QStringLiteral("SQL実行画面を使用する"), upper);
  chkError = new QCheckBox(QStringLiteral("エラーを無視する"), upper);
  chkDialog->setObjectName(QStringLiteral("chkDialog"));
  chkSQLWindow->setObjectName(QStringLiteral("chkSQLWindow"));
  chkError->setObjectName(QStringLiteral("chkError"));
  fields->addWidget(new QLabel(QStringLiteral("名　前")), 0, 0);
  fields->addWidget(txtName, 0, 1);
  fields->addWidget(new QLabel(QStringLiteral("コマンド番号")), 1, 0);
  fields->addWidget(txtSeq, 1, 1, Qt::AlignLeft);
  fields->addWidget(new QLabel(QStringLiteral("ショートカット")), 2, 0);
  fields->addWidget(hotCommand, 2, 1);
  fields->addWidget(chkDialog, 3, 0, 1, 2);
  fields->addWidget(chkSQLWindow, 4, 0, 1, 2);
  fields->addWidget(chkError, 5, 0, 1, 2);
  fields->setRowStretch(6, 1);
  top->addLayout(fields, 1);
  auto* vars = new QVBoxLayout;
  for (const QString& t : {QStringLiteral("【 利用可能な置換変数 】"), QStringLiteral("&0 または &NAME  →オブジェクト名"),
                           QStringLiteral("&1 または &OWNER →スキーマ名"), QStringLiteral("&2 または &TYPE  →オブジェクトタイプ"),
                           QStringLiteral("&3～ 　　        →その他の情報"),
                           QStringLiteral("※数値はオブジェクトリスト中の詳細情報の連番です。")}) {
    auto* l = new QLabel(t, upper);
    l->setTextFormat(Qt::PlainText);
    vars->addWidget(l);
  }
  vars->addStretch(1);
  top->addLayout(vars);
  txtSQL = new QPlainTextEdit(split);
  txtSQL->setObjectName(QStringLiteral("txtSQL"));
  QFont mono(QStringLiteral("Noto Sans Mono CJK JP"));
  mono.setStyleHint(QFont::Monospace);
  txtSQL->setFont(mono);
  split->setStretchFactor(1, 1);
  root->addWidget(split, 1);
  resize(820, 520);

  // textEdited and clicked fire only on user edits, so these need no FLoading check. The key edit
  // and SQL editor below also signal on setKeySequence or setPlainText during LoadCommand, so
  // those are filtered.
  connect(txtName, &QLineEdit::textEdited, this, [this] { setModified(); });
  connect(txtSeq, &QLineEdit::textEdited, this, [this] { setModified(); });
  connect(hotCommand, &QKeySequenceEdit::keySequenceChanged, this, [this] {
    if (!FLoading) setModified();
  });
  for (QCheckBox* c : {chkDialog, chkSQLWindow, chkError}) connect(c, &QCheckBox::clicked, this, [this] { setModified(); });
  connect(txtSQL, &QPlainTextEdit::textChanged, this, [this] {
    if (!FLoading) setModified();
  });
  connect(lstCommand, &QListWidget::itemClicked, this, [this] { ui::guarded([this] { lstCommandClick(); }); });
  connect(actSave, &QAction::triggered, this, [this] { ui::guarded([this] { SaveCommand(); }); });
  connect(actAdd, &QAction::triggered, this, [this] { ui::guarded([this] { actAddExecute(); }); });
  connect(actDelete, &QAction::triggered, this, [this] { ui::guarded([this] { actDeleteExecute(); }); });
  connect(actRefresh, &QAction::triggered, this, [this] { ui::guarded([this] { actRefreshExecute(); }); });
  connect(actExit, &QAction::triggered, this, &QDialog::reject);
}

TfrmUserCommand::~TfrmUserCommand() = default;

QString TfrmUserCommand::folder() const { return UserCommandFolder(CommonDataFolder()); }

int TfrmUserCommand::ShortCutValue() const { return ShortCutCode(hotCommand->keySequence()); }

void TfrmUserCommand::SetShortCutValue(int code) { hotCommand->setKeySequence(ShortCutSequence(code)); }

void TfrmUserCommand::updateActions() {
  QListWidgetItem* sel = lstCommand->currentItem();
  // Save is offered only while the name is still the loaded one. A changed name goes through Add
  // instead, so an edit cannot silently overwrite a different command.
  actSave->setEnabled(sel && FModified && txtName->text() == FLoadedName);
  actAdd->setEnabled(FModified);
  actDelete->setEnabled(sel != nullptr);
  actRefresh->setEnabled(FModified);
}

bool TfrmUserCommand::LoadCommandList() {
  // Signals are blocked while the list is rebuilt, so clearing and refilling it does not start
  // item handlers.
  QSignalBlocker block(lstCommand);
  lstCommand->clear();
  for (const QString& path : kxdoc::ListDocuments(CommonDataFolder(), QStringLiteral("USERCMD"), QStringLiteral("cmd"))) {
    const kxdoc::Document d = kxdoc::Read(path, QStringLiteral("USERCMD"));
    auto* it = new QListWidgetItem(kxdoc::DocumentName(path), lstCommand);
    // A file that cannot be read is still listed, with SEQ 0; selecting it makes LoadCommand show
    // the read error.
    it->setData(kSeqRole, d.ok() ? d.first().intValue(QStringLiteral("SEQ")) : 0);
  }
  SortCommandList();
  if (lstCommand->count() > 0) lstCommand->setCurrentRow(0);
  // The result is LoadCommand's, false only when the first command's file cannot be read.
  return LoadCommand();
}

void TfrmUserCommand::SortCommandList() {
  // The selected row and the shown row (FBIndex) are remembered by text and found again after the
  // rebuild. A name not found leaves that one at -1, with no current row.
  const QString selected = lstCommand->currentItem() ? lstCommand->currentItem()->text() : QString();
  const QString shown = FBIndex >= 0 && FBIndex < lstCommand->count() ? lstCommand->item(FBIndex)->text() : QString();
  QList<QPair<QString, int>> entries;
  for (int i = 0; i < lstCommand->count(); ++i) entries << QPair<QString, int>{lstCommand->item(i)->text(), lstCommand->item(i)->data(kSeqRole).toInt()};
  SortCommandEntries(entries);
  QSignalBlocker block(lstCommand);
  lstCommand->clear();
  int sel = -1;
  FBIndex = -1;
  for (int i = 0; i < entries.size(); ++i) {
    auto* it = new QListWidgetItem(entries[i].first, lstCommand);
    it->setData(kSeqRole, entries[i].second);
    if (entries[i].first == selected) sel = i;
    if (entries[i].first == shown) FBIndex = i;
  }
  lstCommand->setCurrentRow(sel);
}

bool TfrmUserCommand::LoadCommand() {
  FLoading = true;
  // The destructor runs on every return below, including the early and failing ones, so FLoading
  // is always cleared and the form counts as unmodified. After a failed read FLoadedName is empty,
  // because the fields were cleared first.
  struct Done {
    TfrmUserCommand* w;
    ~Done() {
      w->FLoading = false;
      w->FLoadedName = w->txtName->text();
      w->FModified = false;
      w->updateActions();
    }
  } done{this};
  // FBIndex records the row now shown, so lstCommandClick and SortCommandList can tell it from a
  // newly clicked row.
  FBIndex = lstCommand->currentRow();
  // Clearing first means a failed read leaves a blank form rather than the previous command's
  // values.
  txtName->clear();
  txtSeq->clear();
  hotCommand->clear();
  chkDialog->setChecked(false);
  chkSQLWindow->setChecked(false);
  chkError->setChecked(false);
  txtSQL->clear();
  QListWidgetItem* it = lstCommand->currentItem();
  if (!it) return true;
  const QString path = kxdoc::FindDocument(CommonDataFolder(), QStringLiteral("USERCMD"), it->text(), QStringLiteral("cmd"));
  UserCommandDoc c;
  kxdoc::Status status;
  if (!ReadUserCommandDoc(path, &c, &status)) {
    AppMessageBox(status == kxdoc::Status::Unsupported ? kxdoc::VersionMessage() : kxdoc::ParseMessage(), ui::MB_ICONERROR);
    return false;
  }
  txtName->setText(it->text());
  txtSeq->SetValueInt(c.seq);
  SetShortCutValue(c.shortcut);
  chkDialog->setChecked(c.dialog);
  chkSQLWindow->setChecked(c.sqlWindow);
  chkError->setChecked(c.error);
  // Stored SQL uses CRLF; the editor works with LF, and SaveCommand converts back.
  txtSQL->setPlainText(QString(c.sql).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  // Without this, undo could bring back the previous command's SQL in the newly loaded one.
  txtSQL->document()->clearUndoRedoStacks();
  txtSQL->moveCursor(QTextCursor::Start);
  return true;
}

bool TfrmUserCommand::SaveCommand() {
  const QString name = txtName->text();
  // Checks run in order name, file-name rules, SQL, and stop at the first failure with focus on
  // that field.
  if (name.trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("名前を入力して下さい。"), ui::MB_ICONWARNING);
    txtName->setFocus();
    return false;
  }
  // A name becomes a file only as a plain file name.
  const QString bad = DocumentNameError(name, QStringLiteral("コマンド名"), true);
  if (!bad.isEmpty()) {
    AppMessageBox(bad, ui::MB_ICONWARNING);
    txtName->setFocus();
    return false;
  }
  if (txtSQL->toPlainText().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("ＳＱＬ文を入力して下さい。"), ui::MB_ICONWARNING);
    txtSQL->setFocus();
    return false;
  }
  UserCommandDoc c;
  c.seq = txtSeq->ValueInt();
  c.name = name;
  c.shortcut = ShortCutValue();
  c.dialog = chkDialog->isChecked();
  c.sqlWindow = chkSQLWindow->isChecked();
  c.error = chkError->isChecked();
  c.sql = txtSQL->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  // An existing file of the name in another case is the same document.
  QString path = kxdoc::FindDocument(CommonDataFolder(), QStringLiteral("USERCMD"), name, QStringLiteral("cmd"));
  // When the found file's name differs only in case, the old file is removed and the file is
  // written under the new spelling. For example, "abc.cmd" is replaced by "ABC.cmd" when saving as
  // "ABC".
  if (path.isEmpty() || kxdoc::DocumentName(path) != name) {
    if (!path.isEmpty()) QFile::remove(path);
    path = folder() + name + QStringLiteral(".cmd");
  }
  QString error;
  if (!kxdoc::Write(path, UserCommandElement(c), &error)) {
    AppMessageBox(error, ui::MB_ICONERROR);
    return false;
  }
  QListWidgetItem* found = nullptr;
  // The match ignores case, matching the file lookup, so a case-only rename updates the existing
  // item instead of adding a second one.
  for (int i = 0; i < lstCommand->count(); ++i)
    if (lstCommand->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) found = lstCommand->item(i);
  if (found) {
    found->setText(name);
    found->setData(kSeqRole, c.seq);
  } else {
    auto* it = new QListWidgetItem(name, lstCommand);
    it->setData(kSeqRole, c.seq);
    // The new item becomes current, with signals blocked, and FBIndex follows it so the form
    // counts as showing it. SortCommandList then moves both to the item's sorted row.
    QSignalBlocker block(lstCommand);
    lstCommand->setCurrentItem(it);
    FBIndex = lstCommand->row(it);
  }
  SortCommandList();
  FLoadedName = name;
  FModified = false;
  updateActions();
  return true;
}

void TfrmUserCommand::actAddExecute() {
  // The selected row is skipped, so adding under the selected command's name, in any case, saves
  // over that command instead of being refused.
  const int sel = lstCommand->currentRow();
  for (int i = 0; i < lstCommand->count(); ++i)
    if (i != sel && lstCommand->item(i)->text().compare(txtName->text(), Qt::CaseInsensitive) == 0) {
      AppMessageBox(QStringLiteral("同名のコマンドが既に存在しています。"), ui::MB_ICONWARNING);
      txtName->setFocus();
      return;
    }
  SaveCommand();
}

void TfrmUserCommand::actDeleteExecute() {
  QListWidgetItem* it = lstCommand->currentItem();
  if (!it) return;
  // The second button, No, is the default.
  if (AppMessageBox(QStringLiteral("選択中のコマンドを削除しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) !=
      ui::IDYES)
    return;
  const QString path = kxdoc::FindDocument(CommonDataFolder(), QStringLiteral("USERCMD"), it->text(), QStringLiteral("cmd"));
  if (!path.isEmpty()) QFile::remove(path);
  // Reloading selects the first remaining command, or clears the form when none is left.
  LoadCommandList();
}

void TfrmUserCommand::actRefreshExecute() {
  if (AppMessageBox(QStringLiteral("全ての変更を取り消しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
    LoadCommand();
}

void TfrmUserCommand::lstCommandClick() {
  // itemClicked fires after the current row has already moved to the clicked item, while FBIndex
  // still names the row whose edits are shown.
  const int clicked = lstCommand->currentRow();
  if (FModified && clicked != FBIndex) {
    const int r = AppMessageBox(QStringLiteral("情報が変更されています。登録しますか？"), ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
    if (r == ui::IDCANCEL) {
      // Cancel, or a failed save below, puts the selection back on the edited row and leaves its
      // unsaved edits in place.
      lstCommand->setCurrentRow(FBIndex);
      return;
    }
    if (r == ui::IDYES) {
      // The clicked name is kept because SaveCommand re-sorts the list, which can move the clicked
      // item to another row; it is found again by name.
      const QString target = lstCommand->item(clicked)->text();
      if (!SaveCommand()) {
        lstCommand->setCurrentRow(FBIndex);
        return;
      }
      for (int i = 0; i < lstCommand->count(); ++i)
        if (lstCommand->item(i)->text() == target) lstCommand->setCurrentRow(i);
    }
  }
  // Reached after a save, after No (which drops the edits) or with nothing modified; the current
  // row's file is loaded.
  LoadCommand();
}

bool TfrmUserCommand::askSaveOnClose() {
  if (!FModified) return true;
  const int r = AppMessageBox(QStringLiteral("情報が変更されています。登録しますか？"), ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
  if (r == ui::IDCANCEL) return false;
  // A failed save keeps the window open, like Cancel.
  if (r == ui::IDYES) return SaveCommand();
  return true;
}

void TfrmUserCommand::done(int r) {
  if (!askSaveOnClose()) return;
  // Clearing the flag after the user has answered means a close that passes through both done and
  // closeEvent asks only once.
  FModified = false;
  QDialog::done(r);
}

void TfrmUserCommand::closeEvent(QCloseEvent* e) {
  if (!askSaveOnClose()) {
    e->ignore();
    return;
  }
  FModified = false;
  QDialog::closeEvent(e);
}

void TfrmUserCommand::ShowWindow() {
  {
    TfrmUserCommand w(frmMain());
    // A first command that cannot be shown shows its message; the window
    // opens all the same, so the broken command can be deleted.
    w.LoadCommandList();
    ui::execDialog(w);
  }
  // The main window's SetCommandList runs only after the dialog's block has ended and the dialog
  // is destroyed, whether or not anything was saved.
  if (TfrmMain* m = frmMain()) m->SetCommandList();
}

}  // namespace kx::tools
