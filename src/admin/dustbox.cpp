/*
 * Shows the recycle bin of the connection picked in the toolbar's database chooser and restores or
 * purges its entries. Reload reads RecycleBinQuery into one row per entry and stores the object
 * type number from GetObjectTypeNo in column 0's UserRole. UpdateActions and each command read
 * that number back through imageOf to decide what applies. Restore and purge walk the selected
 * rows in list order, run one statement per row through the owner form, stop early when Escape is
 * pressed, and reload afterwards; emptying the bin is a single statement.
 */
#include "admin/dustbox.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "admin/adminlists.h"
#include "admin/listlayout.h"
#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxreg.h"
#include "common/objtypes.h"
#include "controls/listview.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::admin {
namespace {

const QString kDustCaption = QStringLiteral("ごみ箱 - ");
// Type numbers that GetObjectTypeNo gives for tables and indexes: only tables can be restored, and
// only tables and indexes can be purged.
constexpr int kImgTable = 45;
constexpr int kImgIndex = 46;

// A missing row gives -1, which matches neither type, so an empty selection disables restore and
// purge.
int imageOf(const QTreeWidgetItem* it) { return it ? it->data(0, Qt::UserRole).toInt() : -1; }

}  // namespace

QString TfrmDustBox::CaptionFor(IObjectListWindow* owner) {
  return kDustCaption + (owner ? owner->ConnectionKey() : QString());
}

TfrmDustBox* TfrmDustBox::ShowWindow(IObjectListWindow* owner) {
  return ShowListWindow<TfrmDustBox>(owner, owner ? dynamic_cast<QObject*>(owner->Widget()) : nullptr);
}

TfrmDustBox::TfrmDustBox(QObject* owner, QWidget* parent) : TkxForm(owner, parent) {
  setObjectName(QStringLiteral("frmDustBox"));
  resize(727, 290);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  auto makeAction = [this](const char* name, const QString& caption, const QString& hint, int image) {
    return MakeListAction(this, name, caption, hint, image);
  };
  actRefresh = makeAction("actRefresh", QStringLiteral("最新(&R)"), QStringLiteral("ごみ箱の内容を最新の状態に変更します。"), 16);
  actFlashBack = makeAction("actFlashBack", QStringLiteral("復元(&U)"),
                            QStringLiteral("ごみ箱内のオブジェクトを元の状態に復元します。"), 19);
  actPurge = makeAction("actPurge", QStringLiteral("削除(&D)"), QStringLiteral("ごみ箱内のオブジェクトを削除します。"), 41);
  actAllPurge = makeAction("actAllPurge", QStringLiteral("ごみ箱を空にする(&B)"),
                           QStringLiteral("ごみ箱内のオブジェクトをすべて削除します。"), -1);
  actExit = makeAction("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"), 42);
  connect(actRefresh, &QAction::triggered, this, [this] { ui::guarded([this] { Reload(this); }); });
  connect(actFlashBack, &QAction::triggered, this, [this] { ui::guarded([this] { FlashBack(); }); });
  connect(actPurge, &QAction::triggered, this, [this] { ui::guarded([this] { Purge(); }); });
  connect(actAllPurge, &QAction::triggered, this, [this] { ui::guarded([this] { AllPurge(); }); });
  connect(actExit, &QAction::triggered, this, &QWidget::close);

  tolCmd = new QToolBar(this);
  tolCmd->setObjectName(QStringLiteral("tolCmd"));
  tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  for (QAction* a : {actRefresh, actFlashBack, actPurge, actExit}) tolCmd->addAction(a);
  tolCmd->addSeparator();
  cmbDBName = AddDatabaseChooser(tolCmd, "pnlName", QStringLiteral("\u3000データベース"));
  // activated fires only on a user's choice, including choosing the same database again, which
  // reloads the list.
  connect(cmbDBName, &QComboBox::activated, this, [this] { ui::guarded([this] { cmbDBNameChange(); }); });
  lay->addWidget(tolCmd);

  lstDustBox = new TkxListView(this);
  lstDustBox->setObjectName(QStringLiteral("lstDustBox"));
  lstDustBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstDustBox->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstDustBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstDustBox->setContextMenuPolicy(Qt::CustomContextMenu);
  struct Col {
    const char* caption;
    int width;
  };
  // The order follows the query's fields: field 0 is the name, field 1 the owner, and fields 2 to
  // 11 are copied straight across, so this table and Reload must change together.
  static const Col cols[] = {{"オブジェクト名", 140}, {"所有者", 120},   {"現在の名前", 120}, {"操作", 80},
                             {"タイプ", 100},         {"表領域名", 120}, {"作成日", 160},     {"削除日", 160},
                             {"パーティション名", 120}, {"復元", 50},     {"削除", 50},        {"ブロック数", 80}};
  QStringList captions;
  for (const Col& c : cols) captions << QString::fromUtf8(c.caption);
  lstDustBox->setHeaderLabels(captions);
  for (int i = 0; i < int(std::size(cols)); ++i) lstDustBox->setColumnWidth(i, cols[i].width);
  lstDustBox->SetColumnAlignment(11, Qt::AlignRight);
  lay->addWidget(lstDustBox, 1);
  connect(lstDustBox, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });

  popDustBox = new QMenu(this);
  popDustBox->setObjectName(QStringLiteral("popDustBox"));
  popDustBox->addAction(actFlashBack);
  popDustBox->addAction(actPurge);
  popDustBox->addSeparator();
  popDustBox->addAction(actAllPurge);
  connect(lstDustBox, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popDustBox->popup(lstDustBox->viewport()->mapToGlobal(p)); });

  // CopyConnectionList fills the chooser before cmbDBNameChange reads its current entry and loads
  // the first list.
  InitForm();
  CreateTaskButton();
  SetFormIcon(111);
  CopyConnectionList(cmbDBName);
  cmbDBNameChange();
}

// Rows come in list order, not in the order they were clicked; Purge's handling of indexes depends
// on that order.
QList<QTreeWidgetItem*> TfrmDustBox::selectedInOrder() const {
  QList<QTreeWidgetItem*> out;
  for (int i = 0; i < lstDustBox->topLevelItemCount(); ++i)
    if (lstDustBox->topLevelItem(i)->isSelected()) out << lstDustBox->topLevelItem(i);
  return out;
}

QTreeWidgetItem* TfrmDustBox::firstSelected() const {
  for (int i = 0; i < lstDustBox->topLevelItemCount(); ++i)
    if (lstDustBox->topLevelItem(i)->isSelected()) return lstDustBox->topLevelItem(i);
  return nullptr;
}

// Only the first selected row decides; in a mixed selection, rows that do not apply are skipped
// inside the commands.
void TfrmDustBox::UpdateActions() {
  const int first = imageOf(firstSelected());
  actFlashBack->setEnabled(first == kImgTable);
  actPurge->setEnabled(first == kImgTable || first == kImgIndex);
  actAllPurge->setEnabled(lstDustBox->topLevelItemCount() > 0);
}

void TfrmDustBox::cmbDBNameChange() {
  if (cmbDBName->currentIndex() >= 0) {
    // The chooser's item data holds the window pointer as an integer; a null pointer leaves the
    // current owner unchanged.
    auto* link = reinterpret_cast<IObjectListWindow*>(cmbDBName->currentData().value<quintptr>());
    if (link) SetOwnerForm(link);
    SelectOwnerConnection();
  }
  Reload(this);
}

void TfrmDustBox::DBChange(QObject*) {
  CopyConnectionList(cmbDBName);
  // The window closes once its connection has left the list.
  if (cmbDBName->currentIndex() < 0) close();
}

void TfrmDustBox::Reload(QObject*) {
  TfrmObject* obj = OwnerForm();
  // Without an owner form, the title and the rows are left as they were.
  if (!obj) return;
  ui::WaitCursor wait;
  setWindowTitle(CaptionFor(obj));
  SetTaskCaption(obj->ConnectionKey());
  const QString loginUser = obj->UserName().toUpper();
  // Painting is suspended while the rows are filled; finish turns it back on, sorts and refreshes
  // the actions on every exit path.
  lstDustBox->setUpdatesEnabled(false);
  lstDustBox->clear();
  auto finish = [this] {
    lstDustBox->setUpdatesEnabled(true);
    lstDustBox->SortItems();
    UpdateActions();
  };
  try {
    db::Query& q = obj->OpenSQL(RecycleBinQuery(obj->DBAMODE()));
    try {
      while (!q.eof()) {
        auto* it = new QTreeWidgetItem;
        const QString type = q.field(4).asString();
        const int image = GetObjectTypeNo(type);
        it->setData(0, Qt::UserRole, image);
        if (image >= 0) it->setIcon(0, app::MainImage(image));
        it->setText(0, q.field(0).asString());
        const QString owner = q.field(1).asString();
        // An empty owner is shown as the upper-cased login user.
        it->setText(1, owner.isEmpty() ? loginUser : owner);
        for (int c = 2; c < 12; ++c) it->setText(c, q.field(c).asString());
        it->setTextAlignment(11, Qt::AlignRight | Qt::AlignVCenter);
        lstDustBox->addTopLevelItem(it);
        q.next();
      }
    } catch (...) {
      q.close();
      throw;
    }
    q.close();
  } catch (const db::EOCINativeException&) {
    finish();
    AppMessageBox(QStringLiteral("権限が不足している為、情報を表示する事が出来ません。"), ui::MB_ICONWARNING);
    return;
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TfrmDustBox::FlashBack() {
  // Re-checked because the method is public; the first selected row must be a table.
  if (!actFlashBack->isEnabled() || imageOf(firstSelected()) != kImgTable) return;
  if (AppMessageBox(QStringLiteral("オブジェクトを復元しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2) !=
      ui::IDYES)
    return;
  TfrmObject* obj = OwnerForm();
  for (QTreeWidgetItem* it : selectedInOrder()) {
    if (ui::IsEscapePressed()) break;
    lstDustBox->scrollToItem(it);
    // Selected rows that are not tables are skipped without a message.
    if (imageOf(it) != kImgTable) continue;
    obj->ExecuteSQL(RecycleBinRestoreSQL(it->text(1), it->text(2)));
  }
  // The list is reloaded even when Escape ended the walk early, so the rows already restored
  // disappear.
  Reload(this);
  AppMessageBox(QStringLiteral("オブジェクトが復元されました。"), ui::MB_ICONINFORMATION);
}

void TfrmDustBox::Purge() {
  const int first = imageOf(firstSelected());
  if (!actPurge->isEnabled() || (first != kImgTable && first != kImgIndex)) return;
  if (AppMessageBox(QStringLiteral("オブジェクトをごみ箱から削除しますか？"),
                    ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES)
    return;
  TfrmObject* obj = OwnerForm();
  // Set only after a table statement has succeeded, so error 38307 is tolerated only for an index
  // listed below a purged table.
  bool tablePurged = false;
  for (QTreeWidgetItem* it : selectedInOrder()) {
    if (ui::IsEscapePressed()) break;
    lstDustBox->scrollToItem(it);
    const QString sql = RecycleBinPurgeSQL(imageOf(it), it->text(1), it->text(2));
    // Rows for which RecycleBinPurgeSQL gives no statement are skipped.
    if (sql.isEmpty()) continue;
    try {
      obj->ExecuteSQL(sql);
    } catch (const db::EOCINativeException& e) {
      // A purged table takes its indexes with it: a selected index of it
      // is then no longer in the bin, which is what was asked.
      if (!(e.code() == 38307 && imageOf(it) == kImgIndex && tablePurged)) throw;
    }
    if (imageOf(it) == kImgTable) tablePurged = true;
  }
  Reload(this);
  AppMessageBox(QStringLiteral("オブジェクトが削除されました。"), ui::MB_ICONINFORMATION);
}

void TfrmDustBox::AllPurge() {
  if (!actAllPurge->isEnabled()) return;
  if (AppMessageBox(QStringLiteral("ごみ箱にあるオブジェクトをすべて削除します。よろしいですか？"),
                    ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES)
    return;
  TfrmObject* obj = OwnerForm();
  // The connection's AuthMode parameter is passed so RecycleBinEmptySQL can pick its statement.
  obj->ExecuteSQL(RecycleBinEmptySQL(obj->dbsMain().params().value(QStringLiteral("AuthMode"))));
  Reload(this);
  AppMessageBox(QStringLiteral("オブジェクトが削除されました。"), ui::MB_ICONINFORMATION);
}

void TfrmDustBox::LoadLayout() { LoadListLayout(this, QStringLiteral("DUSTBOX")); }

void TfrmDustBox::SaveLayout() { SaveListLayout(this, QStringLiteral("DUSTBOX")); }

void TfrmDustBox::showEvent(QShowEvent* e) {
  TkxForm::showEvent(e);
  // FShown limits the widening of the tool buttons to 78 to the first show.
  if (FShown) return;
  FShown = true;
  WidenToolButtons(tolCmd, 78);
}

}  // namespace kx::admin
