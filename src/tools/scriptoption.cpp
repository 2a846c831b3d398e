/*
 * Dialog over the shared ScriptOption record, opened either alone to edit options or before a
 * script run from an object-list owner. LoadOption copies the record into the controls and runs
 * the click handlers that decide which controls are enabled. btnOkClick checks the name table and
 * only then calls SaveOption to copy everything back. With an owner, the dialog lists the owner's
 * tables as name tables and stores the choice per database. ShowWindow then hands the normalized
 * output path and the table name to the caller.
 */
#include "tools/scriptoption.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/fileutils.h"
#include "common/htmlhelp.h"
#include "common/kxdialogs.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "tools/nametable.h"
#include "tools/nametablesql.h"

namespace kx::tools {

QString StoredScriptPath(const QString& text, bool oneScript) {
  // In one-script mode the text is a file path and is kept verbatim. In folder mode it is trimmed
  // and given a trailing slash, and a blank text stays empty.
  if (oneScript) return text;
  const QString t = text.trimmed();
  if (t.isEmpty()) return QString();
  return t.endsWith(QLatin1Char('/')) ? t : t + QLatin1Char('/');
}

namespace {
class ScriptNameBox : public TkxComboBox {
 public:
  using TkxComboBox::TkxComboBox;
  std::function<void()> onDropDown;
  void showPopup() override {
    // onDropDown runs before the popup opens, under ui::guarded, so the popup shows the freshly
    // loaded items.
    if (onDropDown) ui::guarded(onDropDown);
    TkxComboBox::showPopup();
  }
};

QButtonGroup* soRadios(QWidget* parent, QGridLayout* grid, int row, const QStringList& items, int columns) {
  auto* g = new QButtonGroup(parent);
  for (int i = 0; i < items.size(); ++i) {
    auto* r = new QRadioButton(items[i], parent);
    g->addButton(r, i);
    // Button ids are the item indexes, and buttons flow row by row: four items in two columns fill
    // a 2x2 block that starts at row.
    grid->addWidget(r, row + i / columns, i % columns);
  }
  return g;
}

void soSetRadio(QButtonGroup* g, int index) {
  // An index with no button, such as a stored value out of range, leaves every radio unchecked.
  if (QAbstractButton* b = g->button(index)) b->setChecked(true);
}
}  // namespace

TfrmScriptOption::TfrmScriptOption(IObjectListWindow* owner, QWidget* parent) : QDialog(parent), OwnerForm(owner) {
  setObjectName(QStringLiteral("frmScriptOption"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // With an owner the dialog starts a script run (OK reads 開始); without one it only edits the
  // options.
  setWindowTitle(owner ? QStringLiteral("スクリプト出力") : QStringLiteral("スクリプト出力オプション"));
  auto* root = new QVBoxLayout(this);

  auto* grpFile = new QGroupBox(QStringLiteral(" 出力先 "), this);
  auto* fg = new QGridLayout(grpFile);
  chkOneScript = new QCheckBox(QStringLiteral("同時に出力するスクリプトを一つにまとめる"), grpFile);
  chkDir = new QCheckBox(QStringLiteral("タイプに応じたサブフォルダを作成する"), grpFile);
  fg->addWidget(chkOneScript, 0, 0, 1, 4);
  fg->addWidget(chkDir, 1, 0, 1, 4);
  lblNameTable = new QLabel(QStringLiteral("名前TBL"), grpFile);
  auto* nameBox = new ScriptNameBox(grpFile);
  cmbNameTable = nameBox;
  cmbNameTable->setObjectName(QStringLiteral("cmbNameTable"));
  cmbNameTable->SetEditable(true);
  btnNameTable = new QToolButton(grpFile);
  btnNameTable->setObjectName(QStringLiteral("btnNameTable"));
  btnNameTable->setText(QStringLiteral("設定"));
  fg->addWidget(lblNameTable, 2, 0);
  fg->addWidget(cmbNameTable, 2, 1, 1, 2);
  fg->addWidget(btnNameTable, 2, 3);
  lblDir = new QLabel(QStringLiteral("出力先"), grpFile);
  txtDir = new TkxStrEdit(grpFile);
  txtDir->setObjectName(QStringLiteral("txtDir"));
  btnDialog = new QToolButton(grpFile);
  btnDialog->setObjectName(QStringLiteral("btnDialog"));
  btnDialog->setText(QStringLiteral("..."));
  fg->addWidget(lblDir, 3, 0);
  fg->addWidget(txtDir, 3, 1, 1, 2);
  fg->addWidget(btnDialog, 3, 3);
  chkSameName = new QCheckBox(QStringLiteral("すでに同じファイルが存在する場合は上書きする"), grpFile);
  fg->addWidget(chkSameName, 4, 0, 1, 4);
  fg->setColumnStretch(1, 1);
  root->addWidget(grpFile);

  auto* grpOwner = new QGroupBox(QStringLiteral(" スキーマ名の出力 "), this);
  auto* og = new QGridLayout(grpOwner);
  rdoOwner = soRadios(grpOwner, og, 0,
                      {QStringLiteral("常に出力する"), QStringLiteral("ログインユーザーと違うスキーマの場合に出力する"),
                       QStringLiteral("オブジェクト所有者と違うスキーマの場合に出力する"), QStringLiteral("出力しない")},
                      2);
  root->addWidget(grpOwner);

  chkIndex = new QCheckBox(QStringLiteral("テーブルスクリプトに従属インデックスも追加する"), this);
  root->addWidget(chkIndex);
  // The INSERT and grant groups offer the same three modes, so ids mean the same thing in
  // InsertMode and GrantMode.
  const QStringList modes{QStringLiteral("自身のスクリプトに追加"), QStringLiteral("別フォルダに出力"),
                          QStringLiteral("別ファイルに出力")};
  chkInsert = new QCheckBox(QStringLiteral("テーブルスクリプト出力時、データも出力(INSERT文)"), this);
  root->addWidget(chkInsert);
  grpInsert = new QGroupBox(this);
  auto* ig = new QGridLayout(grpInsert);
  rdoInsert = soRadios(grpInsert, ig, 0, modes, 3);
  root->addWidget(grpInsert);

  auto* grpExtent = new QGroupBox(QStringLiteral(" エクステント情報の出力 "), this);
  auto* eg = new QGridLayout(grpExtent);
  chkListPct = new QCheckBox(QStringLiteral("PCTFREE/USED"), grpExtent);
  chkListTrn = new QCheckBox(QStringLiteral("INI/MAXTRANS"), grpExtent);
  chkListTBS = new QCheckBox(QStringLiteral("TABLESPACE"), grpExtent);
  chkListStorage = new QCheckBox(QStringLiteral("STORAGE"), grpExtent);
  chkListCacheLog = new QCheckBox(QStringLiteral("CACHE/LOG"), grpExtent);
  eg->addWidget(chkListPct, 0, 0);
  eg->addWidget(chkListTrn, 0, 1);
  eg->addWidget(chkListTBS, 0, 2);
  eg->addWidget(chkListStorage, 1, 0);
  eg->addWidget(chkListCacheLog, 1, 1);
  root->addWidget(grpExtent);
  chkListViewCol = new QCheckBox(QStringLiteral("ビューのスクリプト出力時、項目名を出力する"), this);
  chkListViewForce = new QCheckBox(QStringLiteral("ビューのスクリプト出力時、FORCE オプションを付加する"), this);
  root->addWidget(chkListViewCol);
  root->addWidget(chkListViewForce);
  chkGrant = new QCheckBox(QStringLiteral("オブジェクト権限を出力する"), this);
  root->addWidget(chkGrant);
  grpGrant = new QGroupBox(this);
  auto* gg = new QGridLayout(grpGrant);
  rdoGrant = soRadios(grpGrant, gg, 0, modes, 3);
  root->addWidget(grpGrant);
  chkNullLine = new QCheckBox(QStringLiteral("空白行を出力しない"), this);
  root->addWidget(chkNullLine);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOk = new QPushButton(owner ? QStringLiteral("開始") : QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(QStringLiteral("ヘルプ"), this);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  root->addLayout(buttons);

  connect(chkOneScript, &QCheckBox::toggled, this, [this] { chkOneScriptClick(); });
  connect(chkInsert, &QCheckBox::toggled, this, [this] { chkInsertClick(); });
  connect(chkGrant, &QCheckBox::toggled, this, [this] { chkGrantClick(); });
  connect(cmbNameTable, &QComboBox::editTextChanged, this, [this] { cmbNameTableChange(); });
  connect(btnNameTable, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnNameTableClick(); }); });
  connect(btnDialog, &QToolButton::clicked, this, [this] { btnDialogClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnOkClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [] {
    THTMLHelp help;
    bool callHelp = true;
    help.OnApplicationHelp(THTMLHelp::HELP_CONTEXT, 20300, callHelp);
  });
  // Reloads the owner's user's tables on each drop-down and keeps the typed text. The blocker
  // stops clear() and addItems() from firing editTextChanged, and with it cmbNameTableChange,
  // during the refill.
  nameBox->onDropDown = [this] {
    if (!OwnerForm) return;
    QStringList tables;
    OwnerForm->Self()->GetObject(tables, OwnerForm->UserName(), QStringLiteral("TABLE"));
    const QString t = cmbNameTable->currentText();
    QSignalBlocker b(cmbNameTable);
    cmbNameTable->clear();
    cmbNameTable->addItems(tables);
    cmbNameTable->setEditText(t);
  };

  // These start disabled; LoadOption then enables them through the click handlers as the loaded
  // values require.
  grpInsert->setEnabled(false);
  grpGrant->setEnabled(false);
  btnNameTable->setEnabled(false);
  LoadOption();
  // Without an owner there is no connection to list or check tables, so the name-table row stays
  // disabled.
  if (!OwnerForm) {
    lblNameTable->setEnabled(false);
    cmbNameTable->setEnabled(false);
    btnNameTable->setEnabled(false);
  }
  resize(532, 453);
}

TfrmScriptOption::~TfrmScriptOption() = default;

QString TfrmScriptOption::database() const { return OwnerForm ? OwnerForm->DatabaseName() : QString(); }

void TfrmScriptOption::LoadOption() {
  const TScriptOption& o = ScriptOption;
  chkOneScript->setChecked(o.OneScript);
  chkDir->setChecked(o.Dir);
  txtDir->setText(o.Path);
  chkSameName->setChecked(o.SameName);
  // The name table is stored per database, so it is read only when an owner supplies one.
  if (OwnerForm) cmbNameTable->setEditText(NameTableOf(o.NameTable, database()));
  soSetRadio(rdoOwner, o.Owner);
  chkIndex->setChecked(o.Index);
  chkInsert->setChecked(o.Insert);
  soSetRadio(rdoInsert, o.InsertMode);
  chkListPct->setChecked(o.Pct);
  chkListTrn->setChecked(o.Trn);
  chkListTBS->setChecked(o.TBS);
  chkListStorage->setChecked(o.Storage);
  chkListCacheLog->setChecked(o.CacheLog);
  chkListViewCol->setChecked(o.ViewCol);
  chkListViewForce->setChecked(o.ViewForce);
  chkGrant->setChecked(o.Grant);
  soSetRadio(rdoGrant, o.GrantMode);
  chkNullLine->setChecked(o.NullLine);
  // setChecked emits toggled only on a change. The handlers are therefore called directly, so the
  // enabled states match even when a loaded value equals the initial one.
  chkOneScriptClick();
  chkInsertClick();
  chkGrantClick();
  cmbNameTableChange();
}

void TfrmScriptOption::SaveOption() {
  TScriptOption& o = ScriptOption;
  // The box is normalized first, so both Path and the text ShowWindow reads later hold the stored
  // form.
  txtDir->setText(StoredScriptPath(txtDir->text(), chkOneScript->isChecked()));
  o.OneScript = chkOneScript->isChecked();
  o.Dir = chkDir->isChecked();
  o.Path = txtDir->text();
  o.SameName = chkSameName->isChecked();
  if (OwnerForm) SetNameTableOf(o.NameTable, database(), cmbNameTable->currentText());
  // checkedId() is -1 when no radio is checked; that case stores 0, the first choice.
  o.Owner = std::max(0, rdoOwner->checkedId());
  o.Index = chkIndex->isChecked();
  o.Insert = chkInsert->isChecked();
  o.InsertMode = std::max(0, rdoInsert->checkedId());
  o.Pct = chkListPct->isChecked();
  o.Trn = chkListTrn->isChecked();
  o.TBS = chkListTBS->isChecked();
  o.Storage = chkListStorage->isChecked();
  o.CacheLog = chkListCacheLog->isChecked();
  o.ViewCol = chkListViewCol->isChecked();
  o.ViewForce = chkListViewForce->isChecked();
  o.Grant = chkGrant->isChecked();
  o.GrantMode = std::max(0, rdoGrant->checkedId());
  o.NullLine = chkNullLine->isChecked();
}

void TfrmScriptOption::chkOneScriptClick() {
  const bool one = chkOneScript->isChecked();
  // One combined script rules out type subfolders, so chkDir is cleared and locked. The name table
  // is offered only for separate scripts, and only with an owner.
  if (one) chkDir->setChecked(false);
  chkDir->setEnabled(!one);
  cmbNameTable->setEnabled(!one && OwnerForm);
  lblNameTable->setEnabled(!one && OwnerForm);
  cmbNameTableChange();
}

void TfrmScriptOption::chkInsertClick() { grpInsert->setEnabled(chkInsert->isChecked()); }
void TfrmScriptOption::chkGrantClick() { grpGrant->setEnabled(chkGrant->isChecked()); }

void TfrmScriptOption::cmbNameTableChange() {
  // The button needs three things: an owner, an enabled box, and a box for which IsNull is false.
  btnNameTable->setEnabled(OwnerForm && !cmbNameTable->IsNull() && cmbNameTable->isEnabled());
}

void TfrmScriptOption::btnNameTableClick() {
  if (!OwnerForm) return;
  // The typed name is stored for this database before TfrmNameTable opens. The stored value is
  // read back after it closes, picking up any change made there.
  SetNameTableOf(ScriptOption.NameTable, database(), cmbNameTable->currentText());
  TfrmNameTable::ShowWindow(OwnerForm);
  cmbNameTable->setEditText(NameTableOf(ScriptOption.NameTable, database()));
}

void TfrmScriptOption::btnDialogClick() {
  if (chkOneScript->isChecked()) {
    QString cur = txtDir->text();
    while (cur.endsWith(QLatin1Char('/'))) cur.chop(1);
    QString chosen = ui::getSaveFileName(this, QStringLiteral("出力先の設定"), cur,
                                         QStringLiteral("SQLファイル(*.sql)|*.sql|すべてのファイル(*.*)|*.*"));
    if (chosen.isEmpty()) return;
    if (!IsKnownFileExt(chosen)) chosen += QStringLiteral(".sql");
    txtDir->setText(chosen);
  } else {
    // The folder chooser starts at the box text only when that text is an existing folder. A
    // cancelled choice leaves the box unchanged.
    const QString start = QFileInfo(txtDir->text()).isDir() ? txtDir->text() : QString();
    const QString chosen = ui::getExistingDirectory(this, QStringLiteral("出力先を選択して下さい。"), start);
    if (!chosen.isEmpty()) txtDir->setText(chosen);
  }
}

void TfrmScriptOption::btnOkClick() {
  // The check runs only when the name table is in use: the box is enabled, IsNull is false and
  // there is an owner to query.
  if (cmbNameTable->isEnabled() && !cmbNameTable->IsNull() && OwnerForm) {
    const QString table = cmbNameTable->currentText().trimmed();
    // Only [schema.]name reaches the statement.
    if (!IsValidNameTableText(table)) {
      AppMessageBox(QStringLiteral("名前TBL名が無効です。"), ui::MB_ICONWARNING);
      cmbNameTable->setFocus();
      return;
    }
    try {
      // Opening the select shows whether the table can be queried, and the query is closed at
      // once. A database error keeps the dialog open, shows the error message and puts the focus
      // back on the box.
      db::Query& q = OwnerForm->Self()->OpenSQL(NameTableSelectSQL(table));
      q.close();
    } catch (const db::EDbError& e) {
      AppMessageBox(QStringLiteral("名前TBL名が無効です。\r\n") + e.message(), ui::MB_ICONWARNING);
      cmbNameTable->setFocus();
      return;
    }
  }
  // Options are saved only after the check passes, so a rejected name changes nothing in
  // ScriptOption.
  SaveOption();
  accept();
}

bool TfrmScriptOption::ShowWindow(IObjectListWindow* owner, QString& path, QString& nameTable) {
  // Parented to the owner's top-level window when the owner has a widget. The dialog lives on the
  // stack, so it is freed when ShowWindow returns.
  TfrmScriptOption d(owner, owner && owner->Widget() ? owner->Widget()->window() : nullptr);
  if (ui::execDialog(d) != QDialog::Accepted) return false;
  path = d.txtDir->text();
  // An empty box means the default folder: the user's documents.
  if (path.trimmed().isEmpty() && !ScriptOption.OneScript) path = DocumentsFolder();
  // A trailing slash is added only in folder mode, and a one-script file path passes unchanged.
  // OneScript here is the value SaveOption has just stored.
  if (!path.isEmpty() && !ScriptOption.OneScript && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  nameTable = d.cmbNameTable->currentText().trimmed();
  return true;
}

bool TfrmScriptOption::ShowWindow() {
  // The options-only form: no owner and the main window as parent, so the name-table row stays
  // disabled and only acceptance is reported.
  TfrmScriptOption d(nullptr, frmMain());
  return ui::execDialog(d) == QDialog::Accepted;
}

}  // namespace kx::tools
