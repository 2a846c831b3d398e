#include "datamove/fimp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "controls/kxedits.h"
#include "datamove/impdata.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::datamove {

namespace {

QButtonGroup* impRadios(QWidget* box, QGridLayout* lay, const QStringList& captions) {
  auto* group = new QButtonGroup(box);
  for (int i = 0; i < captions.size(); ++i) {
    auto* r = new QRadioButton(captions[i], box);
    group->addButton(r, i);
    lay->addWidget(r, 0, i);
  }
  return group;
}

QCheckBox* impCheck(QWidget* parent, const char* name, const QString& caption) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(QLatin1String(name));
  return c;
}

QPushButton* impButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

QString joinedLines(const QStringList& lines) {
  QString out;
  for (const QString& l : lines) out += l + QStringLiteral("\r\n");
  return out;
}

const QString kImpListLayout = kProductKey + QStringLiteral("\\GUI\\IMPLIST");

}  // namespace

TfrmImp::TfrmImp(QObject* owner, QWidget* parent) : TfrmClientTool(ClientTool::Imp, owner, parent) {
  setObjectName(QStringLiteral("frmImp"));
  buildPages();
  const TImpOption& o = ImpOption;
  txtImpFile->setText(o.ImpFile);  // empties the lists, so it comes first
  setListLines(lstUser, o.UserList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
  setListLines(lstTable, o.TableList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
  txtBufSize->setText(QString::number(o.BufSize));
  txtRecSize->setText(QString::number(o.RecSize));
  chkGrants->setChecked(o.Grants);
  chkIndexes->setChecked(o.Indexes);
  chkRows->setChecked(o.Rows);
  chkConstraints->setChecked(o.Constraints);
  if (QAbstractButton* b = rdoIncType->button(o.IncType)) b->setChecked(true);
  txtIndexFile->setText(o.IndexFile);
  chkIgnore->setChecked(o.Ignore);
  chkCommit->setChecked(o.Commit);
  chkDestroy->setChecked(o.Destroy);
  SetSharedOptions(o.ImpPgm, o.UserID, o.Pass, o.LogFile, o.Background);
  FinishCreate();
}

TfrmImp::~TfrmImp() = default;

void TfrmImp::buildPages() {
  tabSelect = new QWidget(pagMain);
  tabSelect->setObjectName(QStringLiteral("tabSelect"));
  auto* sl = new QVBoxLayout(tabSelect);
  auto* modeBox = new QGroupBox(QStringLiteral(" インポート方法 "), tabSelect);
  modeBox->setObjectName(QStringLiteral("rdoMode"));
  auto* ml = new QGridLayout(modeBox);
  rdoMode = impRadios(modeBox, ml,
                      {QStringLiteral("全データベース"), QStringLiteral("ユーザー指定"), QStringLiteral("テーブル指定")});
  rdoMode->button(2)->setChecked(true);  // without the click handler: the stored lists stay
  connect(rdoMode, &QButtonGroup::idClicked, this, [this] { ui::guarded([this] { rdoModeClick(); }); });
  sl->addWidget(modeBox);
  auto* fileRow = new QHBoxLayout();
  fileRow->addWidget(new QLabel(QStringLiteral("ファイル名"), tabSelect));
  txtImpFile = new TkxStrEdit(tabSelect);
  txtImpFile->setObjectName(QStringLiteral("txtImpFile"));
  connect(txtImpFile, &QLineEdit::textChanged, this, [this] { clearLists(); });
  fileRow->addWidget(txtImpFile, 1);
  auto* btnImpFile = new QToolButton(tabSelect);
  btnImpFile->setObjectName(QStringLiteral("btnImpFile"));
  btnImpFile->setText(QStringLiteral("..."));
  connect(btnImpFile, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnImpFileClick(); }); });
  fileRow->addWidget(btnImpFile);
  btnList = impButton(tabSelect, "btnList", QStringLiteral("一覧"));
  connect(btnList, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnListClick(); }); });
  fileRow->addWidget(btnList);
  sl->addLayout(fileRow);

  auto* groups = new QHBoxLayout();
  grpUser = new QGroupBox(QStringLiteral(" 対象ユーザー指定 "), tabSelect);
  auto* ul = new QGridLayout(grpUser);
  txtFromUser = new TkxStrEdit(grpUser);
  txtFromUser->setObjectName(QStringLiteral("txtFromUser"));
  txtFromUser->SetCharCase(ecUpperCase);
  cmbToUser = new TkxComboBox(grpUser);
  cmbToUser->setObjectName(QStringLiteral("cmbToUser"));
  cmbToUser->SetCharCase(ecUpperCase);
  cmbToUser->setMaxVisibleItems(20);
  connect(cmbToUser, &QComboBox::activated, this, [this] { cmbToUserChange(); });
  ul->addWidget(txtFromUser, 0, 0);
  ul->addWidget(new QLabel(QStringLiteral("→"), grpUser), 0, 1);
  ul->addWidget(cmbToUser, 0, 2);
  auto* addUser = impButton(grpUser, "btnAddUser", QStringLiteral("追加"));
  auto* delUser = impButton(grpUser, "btnDelUser", QStringLiteral("取消"));
  connect(addUser, &QPushButton::clicked, this, [this] { btnAddUserClick(); });
  connect(delUser, &QPushButton::clicked, this, [this] { btnDelUserClick(); });
  ul->addWidget(addUser, 0, 3);
  ul->addWidget(delUser, 0, 4);
  lstUser = new QListWidget(grpUser);
  lstUser->setObjectName(QStringLiteral("lstUser"));
  lstUser->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The mappings are padded to a column: a fixed-width font keeps the arrows aligned.
  QFont mono(QStringLiteral("Noto Sans Mono CJK JP"));
  mono.setStyleHint(QFont::Monospace);
  lstUser->setFont(mono);
  connect(lstUser, &QListWidget::itemClicked, this, [this] { lstUserClick(); });
  ul->addWidget(lstUser, 1, 0, 1, 5);
  groups->addWidget(grpUser, 3);
  grpTable = new QGroupBox(QStringLiteral(" 対象テーブル指定 "), tabSelect);
  auto* tl = new QGridLayout(grpTable);
  txtFromTable = new QPlainTextEdit(grpTable);
  txtFromTable->setObjectName(QStringLiteral("txtFromTable"));
  txtFromTable->setFixedHeight(txtFromUser->sizeHint().height() + 6);
  tl->addWidget(txtFromTable, 0, 0);
  auto* addTable = impButton(grpTable, "btnAddTable", QStringLiteral("追加"));
  auto* delTable = impButton(grpTable, "btnDelTable", QStringLiteral("取消"));
  connect(addTable, &QPushButton::clicked, this, [this] { btnAddTableClick(); });
  connect(delTable, &QPushButton::clicked, this, [this] { btnDelTableClick(); });
  tl->addWidget(addTable, 0, 1);
  tl->addWidget(delTable, 0, 2);
  lstTable = new QListWidget(grpTable);
  lstTable->setObjectName(QStringLiteral("lstTable"));
  lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tl->addWidget(lstTable, 1, 0, 1, 3);
  groups->addWidget(grpTable, 2);
  sl->addLayout(groups, 1);
  AddPage(tabSelect, QStringLiteral("選択"));

  tabOption = new QWidget(pagMain);
  tabOption->setObjectName(QStringLiteral("tabOption"));
  auto* ol = new QGridLayout(tabOption);
  auto num = [&](const char* name, const QString& label, int row) {
    ol->addWidget(new QLabel(label, tabOption), row, 0);
    auto* e = new TkxNumEdit(tabOption);
    e->setObjectName(QLatin1String(name));
    ol->addWidget(e, row, 1);
    return e;
  };
  txtBufSize = num("txtBufSize", QStringLiteral("バッファ長(バイト)"), 0);
  txtRecSize = num("txtRecSize", QStringLiteral("レコード長(バイト)"), 1);
  auto* objects = new QGroupBox(QStringLiteral(" 同時にインポートするオブジェクト "), tabOption);
  auto* objl = new QHBoxLayout(objects);
  chkGrants = impCheck(objects, "chkGrants", QStringLiteral("権限"));
  chkIndexes = impCheck(objects, "chkIndexes", QStringLiteral("索引"));
  chkRows = impCheck(objects, "chkRows", QStringLiteral("データ行"));
  chkConstraints = impCheck(objects, "chkConstraints", QStringLiteral("制約"));
  for (QCheckBox* c : {chkGrants, chkIndexes, chkRows, chkConstraints}) objl->addWidget(c);
  ol->addWidget(objects, 2, 0, 1, 2);
  auto* inc = new QGroupBox(QStringLiteral(" 増分インポートの種類 "), tabOption);
  inc->setObjectName(QStringLiteral("rdoIncType"));
  auto* incl = new QGridLayout(inc);
  rdoIncType = impRadios(inc, incl, {QStringLiteral("なし"), QStringLiteral("復元"), QStringLiteral("システム")});
  ol->addWidget(inc, 3, 0, 1, 2);
  ol->addWidget(new QLabel(QStringLiteral("表/索引情報"), tabOption), 4, 0);
  auto* idxRow = new QHBoxLayout();
  txtIndexFile = new TkxStrEdit(tabOption);
  txtIndexFile->setObjectName(QStringLiteral("txtIndexFile"));
  auto* btnIndexFile = new QToolButton(tabOption);
  btnIndexFile->setObjectName(QStringLiteral("btnIndexFile"));
  btnIndexFile->setText(QStringLiteral("..."));
  connect(btnIndexFile, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnIndexFileClick(); }); });
  idxRow->addWidget(txtIndexFile, 1);
  idxRow->addWidget(btnIndexFile);
  ol->addLayout(idxRow, 4, 1);
  chkIgnore = impCheck(tabOption, "chkIgnore", QStringLiteral("作成時エラー無視"));
  chkCommit = impCheck(tabOption, "chkCommit", QStringLiteral("配列挿入後にコミット"));
  chkDestroy = impCheck(tabOption, "chkDestroy", QStringLiteral("表領域データ・ファイルの上書き"));
  ol->addWidget(chkIgnore, 5, 0, 1, 2);
  ol->addWidget(chkCommit, 6, 0, 1, 2);
  ol->addWidget(chkDestroy, 7, 0, 1, 2);
  ol->addWidget(SharedOptions(), 0, 2, 8, 1);
  ol->setRowStretch(8, 1);
  AddPage(tabOption, QStringLiteral("オプション"));

  if (QAction* exec = findChild<QAction*>(QStringLiteral("btnExec")))
    connect(exec, &QAction::triggered, this, [this] { ui::guarded([this] { btnExecClick(); }); });
}

TfrmImp* TfrmImp::ShowWindow(IObjectListWindow* owner) {
  if (!owner) return nullptr;
  const QString caption = Spec(ClientTool::Imp).title + QStringLiteral(" - ") + owner->ConnectionKey();
  TfrmMain* m = frmMain();
  if (m && m->FindWindow<TfrmImp>(caption, true)) return nullptr;
  auto* w = new TfrmImp(dynamic_cast<QObject*>(owner->Widget()));
  if (m) m->AddChildWindow(w);
  else w->show();
  return w;
}

void TfrmImp::setListLines(QListWidget* list, const QStringList& lines) {
  list->clear();
  list->addItems(lines);
  list->sortItems();
}

QStringList TfrmImp::listLines(const QListWidget* list) const {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

void TfrmImp::clearLists() {
  lstUser->clear();
  lstTable->clear();
  FChosenTables.clear();
}

void TfrmImp::ConnectionChanged() {
  TfrmObject* o = OwnerForm();
  cmbToUser->clear();
  if (!o) return;
  QStringList users;
  o->GetUser(users, true);
  cmbToUser->addItems(users);
  cmbToUser->setCurrentIndex(-1);
}

void TfrmImp::rdoModeClick() {
  clearLists();
  const int mode = rdoMode->checkedId();
  grpUser->setVisible(mode == 1 || mode == 2);
  grpTable->setVisible(mode == 2);
  btnList->setEnabled(mode == 1 || mode == 2);
}

void TfrmImp::btnImpFileClick() {
  const QString chosen = ui::getOpenFileName(this, QStringLiteral("インポートするファイルの選択"), txtImpFile->text(),
                                             QStringLiteral("エクスポートファイル(*.DMP *.dmp);;すべてのファイル(*)"));
  if (chosen.isEmpty()) return;
  txtImpFile->setText(chosen);
  clearLists();
}

void TfrmImp::btnIndexFileClick() {
  QString chosen = ui::getSaveFileName(this, QStringLiteral("表/索引情報の設定"), txtIndexFile->text(),
                                       QStringLiteral("SQLファイル(*.sql);;すべてのファイル(*)"));
  if (chosen.isEmpty()) return;
  if (!IsKnownFileExt(chosen)) chosen += QStringLiteral(".sql");
  txtIndexFile->setText(chosen);
}

bool TfrmImp::ReadData() {
  QFile f(txtImpFile->text());
  if (txtImpFile->text().isEmpty() || !f.open(QIODevice::ReadOnly)) {
    AppMessageBox(txtImpFile->text().isEmpty() ? QStringLiteral("入力ファイル名を入力して下さい。") : f.errorString(),
                  ui::MB_ICONERROR);
    return false;
  }
  ui::WaitCursor wait;
  TfrmMain* m = frmMain();
  if (m) m->SetLoopMessage(0, 0);
  const DumpContent c = ScanClassicDump(f, [] { return ui::IsEscapePressed(); });
  if (m) m->SetDefMessage();
  FUserList = c.users;
  FTableList = c.tables;
  FImpBack = txtImpFile->text();
  return true;
}

void TfrmImp::btnListClick() {
  if (txtImpFile->text() != FImpBack && !ReadData()) return;
  TfrmImpList::ShowWindow(this);
}

void TfrmImp::TakeChoice(const QStringList& chosen) {
  const int mode = rdoMode->checkedId();
  if (mode == 1) {
    lstUser->clear();
    QStringList lines;
    for (const QString& u : chosen) lines << MappingLine(u, u.trimmed());
    setListLines(lstUser, lines);
    return;
  }
  if (mode != 2) return;
  QStringList owners, tables;
  ChooseTables(chosen, &owners, &tables);
  QStringList lines;
  for (const QString& o : owners) lines << MappingLine(o, o);
  setListLines(lstUser, lines);
  setListLines(lstTable, tables);
  FChosenTables = chosen;
}

void TfrmImp::btnAddUserClick() {
  if (txtFromUser->text().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("ユーザー名を指定して下さい。"), ui::MB_ICONWARNING);
    txtFromUser->setFocus();
    return;
  }
  QStringList lines = listLines(lstUser);
  AddMapping(lines, txtFromUser->text(), cmbToUser->currentText());
  setListLines(lstUser, lines);
}

void TfrmImp::btnDelUserClick() { qDeleteAll(lstUser->selectedItems()); }

void TfrmImp::lstUserClick() {
  QListWidgetItem* it = lstUser->currentItem();
  if (!it) return;
  txtFromUser->setText(MappingSource(it->text()));
  cmbToUser->setCurrentIndex(cmbToUser->findText(MappingTarget(it->text()), Qt::MatchExactly));
}

void TfrmImp::cmbToUserChange() {
  const QString source = txtFromUser->text().trimmed();
  for (int i = 0; i < lstUser->count(); ++i)
    if (MappingSource(lstUser->item(i)->text()) == source) {
      const QString target = cmbToUser->currentText().trimmed();
      lstUser->item(i)->setText(MappingLine(txtFromUser->text(), target.isEmpty() ? source : target));
      return;
    }
}

void TfrmImp::btnAddTableClick() {
  const QString text = txtFromTable->toPlainText();
  if (text.trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("テーブル名を指定して下さい。"), ui::MB_ICONWARNING);
    txtFromTable->setFocus();
    return;
  }
  for (const QString& l : listLines(lstTable))
    if (l.trimmed() == text.trimmed()) return;
  QStringList lines = listLines(lstTable);
  lines << text.split(QLatin1Char('\n'));
  setListLines(lstTable, lines);
}

void TfrmImp::btnDelTableClick() { qDeleteAll(lstTable->selectedItems()); }

void TfrmImp::btnExecClick() {
  const int mode = rdoMode->checkedId();
  if (mode < 0) return Refuse(QStringLiteral("インポート方法を選択して下さい。"), rdoMode->button(0));
  if (txtImpFile->text().trimmed().isEmpty())
    return Refuse(QStringLiteral("入力ファイル名を入力して下さい。"), txtImpFile);
  if ((mode == 1 || mode == 2) && lstUser->count() == 0)
    return Refuse(QStringLiteral("対象ユーザーを選択して下さい。"), lstUser);
  if (mode == 2 && lstTable->count() == 0) return Refuse(QStringLiteral("対象テーブルを選択して下さい。"), lstTable);
  if (chkLog->isChecked() && txtLogFile->text().isEmpty())
    return Refuse(QStringLiteral("ログ出力ファイルを入力して下さい。"), txtLogFile);
  if (mode == 2 && lstUser->count() > 1) {
    // imp applies TABLES to every FROMUSER: say which other tables of the dump come along.
    QStringList sources;
    for (const QString& l : listLines(lstUser)) sources << MappingSource(l);
    const QStringList extra = AlsoImportedTables(FTableList, sources, listLines(lstTable), FChosenTables);
    if (!extra.isEmpty() &&
        AppMessageBox(QStringLiteral("次のテーブルも同時にインポートされます。よろしいですか？\r\n") +
                          extra.join(QStringLiteral("\r\n")),
                      ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
      return;
  }
  if (AppMessageBox(QStringLiteral("インポートを開始します。よろしいですか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
    return;
  TImpOption& o = ImpOption;
  o.ImpFile = txtImpFile->text();
  o.UserID = txtUserID->text();
  o.Pass = txtPass->text();
  o.IndexFile = txtIndexFile->text();
  o.ImpPgm = txtPgm->text();
  o.BufSize = txtBufSize->ValueInt();
  o.RecSize = txtRecSize->ValueInt();
  o.Grants = chkGrants->isChecked();
  o.Indexes = chkIndexes->isChecked();
  o.Rows = chkRows->isChecked();
  o.Constraints = chkConstraints->isChecked();
  o.IncType = qMax(0, rdoIncType->checkedId());
  o.Ignore = chkIgnore->isChecked();
  o.Commit = chkCommit->isChecked();
  o.Destroy = chkDestroy->isChecked();
  o.Background = chkBackground->isChecked();
  o.LogFile = txtLogFile->text().trimmed();
  o.UserList = joinedLines(listLines(lstUser));
  o.TableList = joinedLines(listLines(lstTable));
  kxOption.NLS_LANG = txtNLSLANG->text().trimmed();
  RunImport();
}

void TfrmImp::RunImport() {
  ImpSettings s;
  s.mode = rdoMode->checkedId();
  s.impFile = txtImpFile->text();
  s.log = chkLog->isChecked();
  s.logFile = txtLogFile->text();
  s.bufSize = txtBufSize->text();
  s.recSize = txtRecSize->text();
  s.grants = chkGrants->isChecked();
  s.indexes = chkIndexes->isChecked();
  s.rows = chkRows->isChecked();
  s.constraints = chkConstraints->isChecked();
  s.incType = qMax(0, rdoIncType->checkedId());
  s.indexFile = txtIndexFile->text();
  s.ignore = chkIgnore->isChecked();
  s.commit = chkCommit->isChecked();
  s.destroy = chkDestroy->isChecked();
  s.userLines = listLines(lstUser);
  s.tableLines = listLines(lstTable);
  RunClientProgram(ImpParameterLines(s, kxOption.UseLowerName));
}

TfrmImpList::TfrmImpList(TfrmImp* owner) : QDialog(owner), FOwner(owner) {
  setObjectName(QStringLiteral("frmImpList"));
  setWindowTitle(QStringLiteral("インポート可能オブジェクト一覧"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* lay = new QVBoxLayout(this);
  auto* tol = new QToolBar(this);
  auto* sel = tol->addAction(QStringLiteral("選択(&S)"));
  sel->setObjectName(QStringLiteral("btnSelect"));
  connect(sel, &QAction::triggered, this, &QDialog::accept);
  auto* ref = tol->addAction(QStringLiteral("最新(&R)"));
  ref->setObjectName(QStringLiteral("btnRefresh"));
  connect(ref, &QAction::triggered, this, [this] { btnRefreshClick(); });
  auto* ex = tol->addAction(QStringLiteral("終了(&X)"));
  ex->setObjectName(QStringLiteral("btnExit"));
  connect(ex, &QAction::triggered, this, &QDialog::reject);
  lay->addWidget(tol);
  lstObject = new QListWidget(this);
  lstObject->setObjectName(QStringLiteral("lstObject"));
  lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(lstObject, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  lay->addWidget(lstObject);
  resize(360, 420);
  LoadLayout();
  Refill();
}

TfrmImpList::~TfrmImpList() = default;

void TfrmImpList::Refill() {
  lstObject->clear();
  const int mode = FOwner->rdoMode->checkedId();
  if (mode == 1) lstObject->addItems(FOwner->FUserList);
  if (mode == 2) lstObject->addItems(FOwner->FTableList);
}

void TfrmImpList::btnRefreshClick() {
  FOwner->ReadData();
  Refill();
}

void TfrmImpList::ShowWindow(TfrmImp* owner) {
  const int mode = owner->rdoMode->checkedId();
  if (mode != 1 && mode != 2) return;
  TfrmImpList dlg(owner);
  const int r = ui::execDialog(dlg);
  dlg.SaveLayout();
  if (r != QDialog::Accepted) return;
  QStringList chosen;
  for (int i = 0; i < dlg.lstObject->count(); ++i)
    if (dlg.lstObject->item(i)->isSelected()) chosen << dlg.lstObject->item(i)->text();
  owner->TakeChoice(chosen);
}

void TfrmImpList::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kImpListLayout, true)) return;
  resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  r.CloseKey();
}

void TfrmImpList::SaveLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kImpListLayout, true)) return;
  r.WriteInteger(QStringLiteral("Width"), width());
  r.WriteInteger(QStringLiteral("Height"), height());
  r.CloseKey();
}

}  // namespace kx::datamove
