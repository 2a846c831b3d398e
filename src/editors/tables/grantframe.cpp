#include "editors/tables/grantframe.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/kxforms.h"
#include "common/objtypes.h"
#include "controls/checklistbox.h"
#include "controls/listview.h"
#include "editors/tables/grantmodel.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"

namespace kx {

namespace {
constexpr int kGrantRowRole = Qt::UserRole + 40;
}  // namespace

TfraGrant::TfraGrant(QWidget* owner, QWidget* parent)
    : QWidget(parent), FOwner(owner), FModel(std::make_unique<tables::GrantModel>()) {
  setObjectName(QStringLiteral("fraGrant"));
  auto* top = new QHBoxLayout;
  auto* grpMode = new QGroupBox(QStringLiteral(" 表示対象 "), this);
  grpMode->setObjectName(QStringLiteral("rdoShowMode"));
  auto* modeLayout = new QVBoxLayout(grpMode);
  FrdoShowMode = new QButtonGroup(this);
  const QString modes[] = {QStringLiteral("権限付与済みのユーザーのみ表示"), QStringLiteral("全てのユーザーを表示")};
  for (int i = 0; i < 2; ++i) {
    auto* b = new QRadioButton(modes[i], grpMode);
    b->setObjectName(QStringLiteral("rdoShowMode%1").arg(i));
    FrdoShowMode->addButton(b, i);
    modeLayout->addWidget(b);
  }
  FrdoShowMode->button(0)->setChecked(true);
  connect(FrdoShowMode, &QButtonGroup::idClicked, this, [this](int) { ui::guarded([this] { rdoShowModeClick(); }); });

  FgrpGrantOption = new QGroupBox(QStringLiteral(" 選択したユーザーの権限 / GRANT OPTION "), this);
  FgrpGrantOption->setObjectName(QStringLiteral("grpGrantOption"));
  auto* optLayout = new QVBoxLayout(FgrpGrantOption);
  FchkGrant = new TkxCheckListBox(FgrpGrantOption);
  FchkGrant->setObjectName(QStringLiteral("chkGrant"));
  FchkGrant->setEnabled(false);
  FchkGrant->OnClickCheckL = [this](TkxCheckListBox*) { boxClicked(); };
  FchkGrant->OnClickCheckR = [this](TkxCheckListBox*) { boxClicked(); };
  optLayout->addWidget(FchkGrant);
  FlblComment = new QLabel(QStringLiteral("　* : 権限付与済　　G : GRANT OPTION　"), this);
  FlblComment->setObjectName(QStringLiteral("lblComment"));
  FlblComment->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* left = new QVBoxLayout;
  left->addWidget(grpMode);
  left->addWidget(FgrpGrantOption, 1);
  left->addWidget(FlblComment);
  top->addLayout(left);

  FlstGrant = new TkxListView(this);
  FlstGrant->setObjectName(QStringLiteral("lstGrant"));
  FlstGrant->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FlstGrant->setSelectionBehavior(QAbstractItemView::SelectRows);
  FlstGrant->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FlstGrant->setHeaderLabels({QStringLiteral("ユーザー名")});
  FlstGrant->setColumnWidth(0, 200);
  connect(FlstGrant, &QTreeWidget::itemSelectionChanged, this, [this] { ui::guarded([this] { lstGrantSelectItem(); }); });
  top->addWidget(FlstGrant, 1);
  setLayout(top);
}

TfraGrant::~TfraGrant() = default;

TkxForm* TfraGrant::hostForm() const { return qobject_cast<TkxForm*>(FOwner); }

int TfraGrant::ShowMode() const { return FrdoShowMode->checkedId(); }
QRadioButton* TfraGrant::rdoShowMode(int index) const {
  return qobject_cast<QRadioButton*>(FrdoShowMode->button(index));
}

QTreeWidgetItem* TfraGrant::FindGrantee(const QString& name) const {
  for (int i = 0; i < FlstGrant->topLevelItemCount(); ++i)
    if (FlstGrant->topLevelItem(i)->text(0) == name) return FlstGrant->topLevelItem(i);
  return nullptr;
}

void TfraGrant::ShowData(const QString& Schema, const QString& ObjName) {
  TkxForm* host = hostForm();
  if (!host) return;
  FOwnerForm = host->OwnerForm();
  FSchema = Schema;
  FObjName = ObjName;
  if (!FOwnerForm) return;
  if (FObjType == 0) {
    FObjType = host->ObjType();
    FModel->SetPrivileges(tables::GrantPrivilegesFor(FObjType));
    QStringList headers{QStringLiteral("ユーザー名")};
    for (const tables::GrantPrivilege& p : FModel->Privileges()) {
      headers << p.keyword;
      FchkGrant->addItem(p.caption);
    }
    FlstGrant->setHeaderLabels(headers);
    FlstGrant->setColumnWidth(0, 200);
    for (int c = 1; c < headers.size(); ++c) {
      FlstGrant->setColumnWidth(c, 90);
      FlstGrant->SetColumnAlignment(c, Qt::AlignHCenter);
    }
  }

  QString remembered;
  if (QTreeWidgetItem* cur = FlstGrant->selectedItems().value(0)) remembered = cur->text(0);

  FUpdating = true;
  struct Done {
    TfraGrant* f;
    ~Done() {
      f->FUpdating = false;
      f->FlstGrant->setUpdatesEnabled(true);
    }
  } done{this};
  FlstGrant->setUpdatesEnabled(false);
  FlstGrant->clear();
  FModel->Reset({}, {}, {});

  QStringList users, roles;
  FOwnerForm->GetUser(users, true);
  FOwnerForm->GetRole(roles);
  FModel->Reset(users, roles, FOwnerForm->UserName());

  db::Query q(&FOwnerForm->dbsMain());
  q.setExpansion(false);
  q.options().paramCreate = true;
  q.setSQL(tables::GrantQuerySQL(FOwnerForm->DBAMODE()));
  q.paramByName(QStringLiteral("OWNER")).setAsWideString(Schema);
  q.paramByName(QStringLiteral("NAME")).setAsWideString(ObjName);
  q.open();
  while (!q.eof()) {
    FModel->AddLoaded(q.field(0).asString(), q.field(1).asString(), q.field(2).asString());
    q.next();
  }
  q.close();
  if (ShowMode() == 0) FModel->RemoveUnheld();
  fillItems();

  if (!remembered.trimmed().isEmpty()) {
    if (QTreeWidgetItem* it = FindGrantee(remembered)) {
      it->setSelected(true);
      FlstGrant->setCurrentItem(it);
      FlstGrant->scrollToItem(it);
    }
  }
  FUpdating = false;
  lstGrantSelectItem();
}

void TfraGrant::fillItems() {
  for (int i = 0; i < FModel->RowCount(); ++i) {
    const tables::GrantRow& r = FModel->Row(i);
    auto* it = new QTreeWidgetItem(FlstGrant);
    it->setText(0, r.grantee);
    it->setIcon(0, app::MainImage(r.image));
    it->setData(0, kGrantRowRole, i);
    for (int c = 1; c <= FModel->ColumnCount(); ++c) it->setTextAlignment(c, Qt::AlignHCenter | Qt::AlignVCenter);
    showMarks(it);
  }
}

void TfraGrant::showMarks(QTreeWidgetItem* item) const {
  const tables::GrantRow& r = FModel->Row(item->data(0, kGrantRowRole).toInt());
  for (int k = 0; k < FModel->ColumnCount(); ++k) item->setText(k + 1, r.marks.at(k));
}

std::vector<int> TfraGrant::selectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < FlstGrant->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = FlstGrant->topLevelItem(i);
    if (it->isSelected()) rows.push_back(it->data(0, kGrantRowRole).toInt());
  }
  return rows;
}

void TfraGrant::lstGrantSelectItem() {
  if (FUpdating) return;
  const std::vector<int> rows = selectedRows();
  FchkGrant->setEnabled(!rows.empty());
  if (rows.empty()) return;
  auto toBox = [](tables::GrantBoxState s) {
    return s == tables::GrantBoxState::Checked ? cbChecked : s == tables::GrantBoxState::Grayed ? cbGrayed : cbUnchecked;
  };
  for (int k = 0; k < FModel->ColumnCount() && k < FchkGrant->count(); ++k) {
    tables::GrantBoxState p, g;
    FModel->BoxStates(rows, k, &p, &g);
    FchkGrant->SetStateL(k, toBox(p));
    FchkGrant->SetStateR(k, toBox(g));
  }
  FchkGrant->viewport()->update();
  syncBoxSnapshot();
}

void TfraGrant::syncBoxSnapshot() {
  FBoxSnapshot.clear();
  for (int k = 0; k < FchkGrant->count(); ++k)
    FBoxSnapshot.push_back(FchkGrant->GetStateL(k) * 4 + FchkGrant->GetStateR(k));
}

void TfraGrant::boxClicked() { ui::guarded([this] { chkGrantClick(); }); }

void TfraGrant::chkGrantClick() {
  if (TkxForm* host = hostForm()) host->SetModified(true);
  const std::vector<int> rows = selectedRows();
  for (int k = 0; k < FchkGrant->count() && k < FModel->ColumnCount(); ++k) {
    const int was = k < int(FBoxSnapshot.size()) ? FBoxSnapshot[size_t(k)] : -1;
    const TCheckBoxState l = FchkGrant->GetStateL(k), r = FchkGrant->GetStateR(k);
    if (was >= 0 && was / 4 != l && l != cbGrayed) FModel->ClickPrivilege(rows, k, l == cbChecked);
    if (was >= 0 && was % 4 != r && r != cbGrayed) FModel->ClickOption(rows, k, r == cbChecked);
  }
  syncBoxSnapshot();
  for (int i = 0; i < FlstGrant->topLevelItemCount(); ++i) showMarks(FlstGrant->topLevelItem(i));
  emit changed();
}

void TfraGrant::rdoShowModeClick() {
  QObject* target = FOwner ? static_cast<QObject*>(FOwner) : nullptr;
  if (target) ui::sendMessage(target, ui::WM_RELOAD);
}

void TfraGrant::GetSource(QStringList& S) const {
  std::vector<int> order;
  for (int i = 0; i < FlstGrant->topLevelItemCount(); ++i)
    order.push_back(FlstGrant->topLevelItem(i)->data(0, kGrantRowRole).toInt());
  S << FModel->Source(tables::GrantObjectText(FSchema, FObjName, FObjType == otDirectory), order);
}

}  // namespace kx
