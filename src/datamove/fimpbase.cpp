#include "datamove/fimpbase.h"

#include <QButtonGroup>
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
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "common/kxdialogs.h"
#include "common/kxreg.h"
#include "controls/kxedits.h"
#include "datamove/impdata.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::datamove {

namespace {

QPushButton* impBaseButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

QStringList itemTexts(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

void setSortedItems(QListWidget* list, const QStringList& lines) {
  list->clear();
  list->addItems(lines);
  list->sortItems();
}

}  // namespace

TfrmImportBase::TfrmImportBase(ClientTool tool, QObject* owner, QWidget* parent)
    : TfrmClientTool(tool, owner, parent) {
  tabSelect = new QWidget(pagMain);
  tabSelect->setObjectName(QStringLiteral("tabSelect"));
  auto* sl = new QVBoxLayout(tabSelect);
  auto* modeBox = new QGroupBox(QStringLiteral(" インポート方法 "), tabSelect);
  modeBox->setObjectName(QStringLiteral("rdoMode"));
  auto* ml = new QGridLayout(modeBox);
  rdoMode = new QButtonGroup(modeBox);
  const QStringList captions{QStringLiteral("全データベース"), QStringLiteral("ユーザー指定"),
                             QStringLiteral("テーブル指定")};
  for (int i = 0; i < captions.size(); ++i) {
    auto* r = new QRadioButton(captions[i], modeBox);
    rdoMode->addButton(r, i);
    ml->addWidget(r, 0, i);
  }
  rdoMode->button(2)->setChecked(true);  // without the click handler: the stored lists stay
  connect(rdoMode, &QButtonGroup::idClicked, this, [this] { ui::guarded([this] { rdoModeClick(); }); });
  sl->addWidget(modeBox);
  FFileRow = new QHBoxLayout();
  sl->addLayout(FFileRow);
  btnList = impBaseButton(tabSelect, "btnList", QStringLiteral("一覧"));
  connect(btnList, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnListClick(); }); });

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
  auto* addUser = impBaseButton(grpUser, "btnAddUser", QStringLiteral("追加"));
  auto* delUser = impBaseButton(grpUser, "btnDelUser", QStringLiteral("取消"));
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
  auto* addTable = impBaseButton(grpTable, "btnAddTable", QStringLiteral("追加"));
  auto* delTable = impBaseButton(grpTable, "btnDelTable", QStringLiteral("取消"));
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
}

TfrmImportBase::~TfrmImportBase() = default;

QStringList TfrmImportBase::UserLines() const { return itemTexts(lstUser); }
QStringList TfrmImportBase::TableLines() const { return itemTexts(lstTable); }
QString TfrmImportBase::UserListText() const { return JoinLinesCrLf(UserLines()); }
QString TfrmImportBase::TableListText() const { return JoinLinesCrLf(TableLines()); }

void TfrmImportBase::SetUserLines(const QStringList& lines) { setSortedItems(lstUser, lines); }
void TfrmImportBase::SetTableLines(const QStringList& lines) { setSortedItems(lstTable, lines); }

void TfrmImportBase::ClearLists() {
  lstUser->clear();
  lstTable->clear();
  FChosenTables.clear();
}

void TfrmImportBase::ConnectionChanged() {
  TfrmObject* o = OwnerForm();
  cmbToUser->clear();
  if (!o) return;
  QStringList users;
  o->GetUser(users, true);
  cmbToUser->addItems(users);
  cmbToUser->setCurrentIndex(-1);
}

void TfrmImportBase::rdoModeClick() {
  ClearLists();
  const int mode = rdoMode->checkedId();
  grpUser->setVisible(mode == 1 || mode == 2);
  grpTable->setVisible(mode == 2);
  btnList->setEnabled(mode == 1 || mode == 2);
}

void TfrmImportBase::TakeChoice(const QStringList& chosen) {
  const int mode = rdoMode->checkedId();
  if (mode == 1) {
    QStringList lines;
    for (const QString& u : chosen) lines << MappingLine(u, u.trimmed());
    SetUserLines(lines);
    return;
  }
  if (mode != 2) return;
  QStringList owners, tables;
  ChooseTables(chosen, &owners, &tables);
  QStringList lines;
  for (const QString& o : owners) lines << MappingLine(o, o);
  SetUserLines(lines);
  SetTableLines(TablesKeepOwner() ? chosen : tables);
  FChosenTables = chosen;
}

void TfrmImportBase::btnAddUserClick() {
  if (txtFromUser->text().trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("ユーザー名を指定して下さい。"), ui::MB_ICONWARNING);
    txtFromUser->setFocus();
    return;
  }
  QStringList lines = UserLines();
  AddMapping(lines, txtFromUser->text(), cmbToUser->currentText());
  SetUserLines(lines);
}

void TfrmImportBase::btnDelUserClick() { qDeleteAll(lstUser->selectedItems()); }

void TfrmImportBase::lstUserClick() {
  QListWidgetItem* it = lstUser->currentItem();
  if (!it) return;
  txtFromUser->setText(MappingSource(it->text()));
  cmbToUser->setCurrentIndex(cmbToUser->findText(MappingTarget(it->text()), Qt::MatchExactly));
}

void TfrmImportBase::cmbToUserChange() {
  const QString source = txtFromUser->text().trimmed();
  for (int i = 0; i < lstUser->count(); ++i)
    if (MappingSource(lstUser->item(i)->text()) == source) {
      const QString target = cmbToUser->currentText().trimmed();
      lstUser->item(i)->setText(MappingLine(txtFromUser->text(), target.isEmpty() ? source : target));
      return;
    }
}

void TfrmImportBase::btnAddTableClick() {
  const QString text = txtFromTable->toPlainText();
  if (text.trimmed().isEmpty()) {
    AppMessageBox(QStringLiteral("テーブル名を指定して下さい。"), ui::MB_ICONWARNING);
    txtFromTable->setFocus();
    return;
  }
  QStringList lines = TableLines();
  for (const QString& l : lines)
    if (l.trimmed() == text.trimmed()) return;
  lines << text.split(QLatin1Char('\n'));
  SetTableLines(lines);
}

void TfrmImportBase::btnDelTableClick() { qDeleteAll(lstTable->selectedItems()); }

bool TfrmImportBase::CheckSelection(QWidget* fileBox) {
  const int mode = rdoMode->checkedId();
  if (mode < 0) {
    Refuse(QStringLiteral("インポート方法を選択して下さい。"), rdoMode->button(0));
    return false;
  }
  if (auto* e = qobject_cast<QLineEdit*>(fileBox); e && e->text().trimmed().isEmpty()) {
    Refuse(QStringLiteral("入力ファイル名を入力して下さい。"), fileBox);
    return false;
  }
  if ((mode == 1 || mode == 2) && lstUser->count() == 0) {
    Refuse(QStringLiteral("対象ユーザーを選択して下さい。"), lstUser);
    return false;
  }
  if (mode == 2 && lstTable->count() == 0) {
    Refuse(QStringLiteral("対象テーブルを選択して下さい。"), lstTable);
    return false;
  }
  if (chkLog->isChecked() && txtLogFile->text().isEmpty()) {
    Refuse(QStringLiteral("ログ出力ファイルを入力して下さい。"), txtLogFile);
    return false;
  }
  return true;
}

TfrmImpList::TfrmImpList(TfrmImportBase* owner) : QDialog(owner), FOwner(owner) {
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
  connect(ref, &QAction::triggered, this, [this] { ui::guarded([this] { btnRefreshClick(); }); });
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
  loadLayout();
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
  if (!FOwner->ConfirmReread()) return;
  FOwner->ReadData();
  Refill();
}

void TfrmImpList::ShowWindow(TfrmImportBase* owner) {
  const int mode = owner->rdoMode->checkedId();
  if (mode != 1 && mode != 2) return;
  TfrmImpList dlg(owner);
  const int r = ui::execDialog(dlg);
  dlg.saveLayout();
  if (r != QDialog::Accepted) return;
  QStringList chosen;
  for (int i = 0; i < dlg.lstObject->count(); ++i)
    if (dlg.lstObject->item(i)->isSelected()) chosen << dlg.lstObject->item(i)->text();
  owner->TakeChoice(chosen);
}

QString TfrmImpList::layoutKey() const {
  return kProductKey + (FOwner->Tool() == ClientTool::Impdp ? QStringLiteral("\\GUI\\IMPDPLIST")
                                                            : QStringLiteral("\\GUI\\IMPLIST"));
}

void TfrmImpList::loadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(layoutKey(), true)) return;
  resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  r.CloseKey();
}

void TfrmImpList::saveLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(layoutKey(), true)) return;
  r.WriteInteger(QStringLiteral("Width"), width());
  r.WriteInteger(QStringLiteral("Height"), height());
  r.CloseKey();
}

}  // namespace kx::datamove
