#include "editors/objects/refresheditor.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::objeditors {
namespace {

QTreeWidget* refreshList(QWidget* parent, const char* name) {
  auto* l = new QTreeWidget(parent);
  l->setObjectName(QLatin1String(name));
  l->setHeaderLabels({QStringLiteral("所有者"), QStringLiteral("オブジェクト名")});
  l->setColumnWidth(0, 120);
  l->setRootIsDecorated(false);
  l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  l->setSortingEnabled(true);
  l->sortByColumn(0, Qt::AscendingOrder);
  return l;
}

}  // namespace

TfrmRefresh::TfrmRefresh(IObjectListWindow* owner, QWidget* parent)
    : TfrmObjectEditor(owner, Kind{QStringLiteral("REFRESH GROUP"), QStringLiteral("REFRESH"), otRefreshGroup}, parent) {
  BuildFrame();
  QWidget* page = tabDefine();
  auto* v = new QVBoxLayout(page);
  auto* grp = new QGroupBox(QStringLiteral("更新方法"), page);
  auto* f = new QFormLayout(grp);
  FtxtStartDate = new TkxStrEdit(grp);
  FtxtStartDate->setObjectName(QStringLiteral("txtStartDate"));
  FtxtNextDate = new TkxStrEdit(grp);
  FtxtNextDate->setObjectName(QStringLiteral("txtNextDate"));
  Fchk1 = new TkxCheckBox(QStringLiteral("更新前にマスタ側へ変更を反映させる"), grp);
  Fchk1->setObjectName(QStringLiteral("chk1"));
  Fchk1->setChecked(true);
  Fchk2 = new TkxCheckBox(QStringLiteral("更新時にコンフリクトを無視する"), grp);
  Fchk2->setObjectName(QStringLiteral("chk2"));
  f->addRow(QStringLiteral("開始日時"), FtxtStartDate);
  f->addRow(QStringLiteral("次回日時"), FtxtNextDate);
  f->addRow(QString(), Fchk1);
  f->addRow(QString(), Fchk2);
  v->addWidget(grp);
  auto* rbs = new QGroupBox(QStringLiteral("ロールバックセグメント情報"), page);
  auto* rf = new QFormLayout(rbs);
  FcmbRBS = new TkxComboBox(rbs);
  FcmbRBS->setObjectName(QStringLiteral("cmbRBS"));
  FcmbRBS->SetEditable(true);
  FcmbRBS->SetCharCase(ecUpperCase);
  rf->addRow(QStringLiteral("領域名"), FcmbRBS);
  v->addWidget(rbs);
  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("従属マテリアライズドビュー"), page));
  FlstChild = refreshList(page, "lstChild");
  left->addWidget(FlstChild);
  auto* mid = new QVBoxLayout;
  auto tool = [page, mid](const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(page);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    mid->addWidget(b);
    return b;
  };
  mid->addStretch();
  QToolButton* insAll = tool("btnInsAll", QStringLiteral("<<"), QStringLiteral("全て追加"));
  QToolButton* ins = tool("btnIns", QStringLiteral("<"), QStringLiteral("追加"));
  QToolButton* del = tool("btnDel", QStringLiteral(">"), QStringLiteral("削除"));
  QToolButton* delAll = tool("btnDelAll", QStringLiteral(">>"), QStringLiteral("全て削除"));
  mid->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("利用可能マテリアライズドビュー"), page));
  FlstSnap = refreshList(page, "lstSnap");
  right->addWidget(FlstSnap);
  lists->addLayout(left, 1);
  lists->addLayout(mid);
  lists->addLayout(right, 1);
  v->addLayout(lists, 1);
  connect(insAll, &QToolButton::clicked, this, [this] { btnInsAllClick(); });
  connect(ins, &QToolButton::clicked, this, [this] { btnInsClick(); });
  connect(del, &QToolButton::clicked, this, [this] { btnDelClick(); });
  connect(delAll, &QToolButton::clicked, this, [this] { btnDelAllClick(); });
  for (QWidget* w : std::initializer_list<QWidget*>{FtxtStartDate, FtxtNextDate, Fchk1, Fchk2, FcmbRBS}) WatchChanges(w);

  FactUpdate = AddAction("actUpdate", QStringLiteral("更新(&U)"),
                         QStringLiteral("リフレッシュグループ中のスナップショットを更新します。|リフレッシュグループ中のスナップショットを更新します。"),
                         [this] { actUpdateExecute(); });
  InsertToolAction(FactUpdate);
}

QStringList TfrmRefresh::membersOf(const QTreeWidget* list) {
  QStringList m;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    m << list->topLevelItem(i)->text(0) + QLatin1Char('.') + list->topLevelItem(i)->text(1);
  return m;
}

void TfrmRefresh::move(QTreeWidget* from, QTreeWidget* to, bool all) {
  QList<QTreeWidgetItem*> items;
  for (int i = 0; i < from->topLevelItemCount(); ++i)
    if (all || from->topLevelItem(i)->isSelected()) items << from->topLevelItem(i);
  for (QTreeWidgetItem* it : items) to->addTopLevelItem(from->takeTopLevelItem(from->indexOfTopLevelItem(it)));
  SetModifiedByUser();
}

void TfrmRefresh::btnInsAllClick() { move(FlstSnap, FlstChild, true); }
void TfrmRefresh::btnInsClick() { move(FlstSnap, FlstChild, false); }
void TfrmRefresh::btnDelClick() { move(FlstChild, FlstSnap, false); }
void TfrmRefresh::btnDelAllClick() { move(FlstChild, FlstSnap, true); }

RefreshGroupDefinition TfrmRefresh::Current() const {
  RefreshGroupDefinition d;
  d.name = GetSchemaPrefix(SchemaText()) + QuoteName(NameText());
  d.members = membersOf(FlstChild);
  d.nextDate = FtxtStartDate->text();
  d.interval = FtxtNextDate->text();
  d.rollbackSegment = FcmbRBS->currentText();
  d.pushDeferredRpc = Fchk1->isChecked();
  d.refreshAfterErrors = Fchk2->isChecked();
  return d;
}

QString TfrmRefresh::QuerySQL() const { return RefreshGroupQuerySQL(OwnerLink() ? OwnerLink()->DBVer() : 0); }

void TfrmRefresh::ShowRow(db::Query& q) {
  const QString shown = q.field(0).isNull() ? QString() : q.field(0).asString();
  FtxtStartDate->setText(RefreshNextDateExpression(shown, kxOption.DateFormat, kxOption.TimeOracle));
  FtxtNextDate->setText(q.field(1).asString());
  FcmbRBS->setCurrentText(q.field(2).asString().trimmed());
  Fchk1->setChecked(q.field(3).asString() == QLatin1String("Y"));
  Fchk2->setChecked(q.field(4).asString() == QLatin1String("Y"));
}

void TfrmRefresh::AfterLoad() {
  FlstSnap->clear();
  FlstChild->clear();
  if (SourceMode != smText) {
    db::Query q(Connection());
    q.setSQL(QStringLiteral("SELECT OWNER, MVIEW_NAME FROM ALL_MVIEWS"));
    q.open();
    for (; !q.eof(); q.next())
      FlstSnap->addTopLevelItem(new QTreeWidgetItem(QStringList{q.field(0).asString().trimmed(), q.field(1).asString()}));
    q.close();
  }
  if (!IsNew()) {
    db::Query c(Connection());
    c.setExpansion(false);
    c.options().paramCreate = true;
    c.setSQL(RefreshGroupMembersSQL());
    BindQuery(c);
    c.open();
    for (; !c.eof(); c.next()) {
      const QString owner = c.field(0).asString().trimmed();
      const QString name = c.field(1).asString();
      FlstChild->addTopLevelItem(new QTreeWidgetItem(QStringList{owner, name}));
      for (int i = 0; i < FlstSnap->topLevelItemCount(); ++i)
        if (FlstSnap->topLevelItem(i)->text(0) == owner && FlstSnap->topLevelItem(i)->text(1) == name) {
          delete FlstSnap->takeTopLevelItem(i);
          break;
        }
    }
    c.close();
  }
  FLoadedMembers = membersOf(FlstChild);
  FLoaded = Current();
  if (FcmbRBS->count() == 0 && SourceMode != smText)
    if (TfrmObject* o = OwnerForm()) {
      QStringList rbs;
      o->GetRBS(rbs);
      const QString t = FcmbRBS->currentText();
      FcmbRBS->addItems(rbs);
      FcmbRBS->setCurrentText(t);
    }
}

bool TfrmRefresh::IsCreate() const {
  return IsNew() || SourceMode == smText || pagObject()->currentWidget() == tabSource();
}

bool TfrmRefresh::DropsBeforeCreate() const { return pagObject()->currentWidget() == tabSource(); }

void TfrmRefresh::BuildCreate(QStringList& s) { s << RefreshGroupMakeScript(Current()); }

void TfrmRefresh::BuildAlter(QStringList& s) {
  s << RefreshGroupChangeScript(QuoteName(SchemaText()) + QLatin1Char('.') + QuoteName(NameText()), FLoadedMembers,
                                Current());
}

void TfrmRefresh::BuildLoadedCreate(QStringList& s) { s << RefreshGroupMakeScript(FLoaded); }

void TfrmRefresh::BuildDrop(QStringList& s) {
  s << RefreshGroupDestroyBlock(SchemaText(), NameText()) << QStringLiteral("/");
}

void TfrmRefresh::BuildScriptEnd(QStringList& s) {
  if (!s.isEmpty() && s.last().trimmed() != QLatin1String("/")) s << QStringLiteral("/");
  s << QStringLiteral("COMMIT") << QStringLiteral("/");
}

QString TfrmRefresh::DeleteStatement() const {
  QString b = RefreshGroupDestroyBlock(SchemaText(), NameText());
  b.chop(4);  // "END;"
  return b + QStringLiteral("COMMIT;END;");
}

void TfrmRefresh::UpdateEditorActions() {
  if (FactUpdate) FactUpdate->setEnabled(!IsNew() && !Modified());
}

void TfrmRefresh::actUpdateExecute() {
  if (IsNew() || Modified() || !OwnerLink()) return;
  OwnerLink()->ExecuteSQL(RefreshGroupRefreshBlock(SchemaText(), NameText()));
  AppMessageBox(QStringLiteral("最新の情報に更新しました。"), ui::MB_ICONINFORMATION);
}

TfrmRefresh* TfrmRefresh::Open(IObjectListWindow* owner, const QString& schema, const QString& name, int openMode) {
  if (BringForward(QStringLiteral("REFRESH GROUP"), owner, schema, name)) return nullptr;
  std::unique_ptr<TfrmRefresh> w(new TfrmRefresh(owner));
  w->Start(schema, name, openMode);
  TfrmRefresh* out = w.release();
  ShowChild(out);
  return out;
}

void TfrmRefresh::GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, QIODevice& stream) {
  std::unique_ptr<TfrmRefresh> w(new TfrmRefresh(owner));
  w->StartScript(schema, name);
  w->WriteScript(stream);
}

}  // namespace kx::objeditors
