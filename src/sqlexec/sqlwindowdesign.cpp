// The SQL window's design pane: the query designer, its column grid and
// their commands.
#include <QAction>
#include <QActionGroup>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/stringgrid.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/sqlbldconnect.h"
#include "sqlexec/sqldesigner.h"
#include "sqlexec/sqlmemo.h"
#include "sqlexec/sqlwindow.h"
#include "sqlexec/tablelist.h"

namespace kx::sqlexec {

QWidget* TfrmSQL::buildDesignPane() {
  auto* build = new QSplitter(Qt::Vertical, this);
  build->setObjectName(QStringLiteral("pnlBuild"));
  FpnlBuild = build;

  auto* design = new QWidget(build);
  design->setObjectName(QStringLiteral("pnlDesign"));
  auto* dl = new QHBoxLayout(design);
  dl->setContentsMargins(0, 0, 0, 0);
  dl->setSpacing(0);
  auto* tolDesign = new QToolBar(design);
  tolDesign->setObjectName(QStringLiteral("tolDesign"));
  tolDesign->setOrientation(Qt::Vertical);
  auto* btnSQLType = new QToolButton(design);
  btnSQLType->setObjectName(QStringLiteral("btnSQLType"));
  btnSQLType->setText(QStringLiteral("SQLタイプ選択"));
  btnSQLType->setToolTip(QStringLiteral("SQLタイプ選択"));
  btnSQLType->setIcon(app::ActionImage(10));
  btnSQLType->setPopupMode(QToolButton::InstantPopup);
  FpopSQLType = new QMenu(btnSQLType);
  FpopSQLType->setObjectName(QStringLiteral("popSQLType"));
  auto* kinds = new QActionGroup(FpopSQLType);
  const std::pair<const char*, int> items[] = {{"SELECT", sqltSelect}, {"INSERT", sqltInsert}, {"UPDATE", sqltUpdate},
                                               {"DELETE", sqltDelete}, {"CREATE VIEW", sqltCreateView}};
  const char* names[] = {"mnuSQLSelect", "mnuSQLInsert", "mnuSQLUpdate", "mnuSQLDelete", "mnuSQLCreate"};
  for (int i = 0; i < 5; ++i) {
    QAction* a = FpopSQLType->addAction(QLatin1String(items[i].first));
    a->setObjectName(QLatin1String(names[i]));
    a->setCheckable(true);
    a->setData(items[i].second);
    kinds->addAction(a);
    const int kind = items[i].second;
    connect(a, &QAction::triggered, this, [this, kind] { ui::guarded([this, kind] { mnuSQLSelectClick(kind); }); });
  }
  connect(FpopSQLType, &QMenu::aboutToShow, this, [this] {
    for (QAction* a : FpopSQLType->actions())
      if (FSQLDesign->SQLType() != sqltNone && a->data().toInt() == int(FSQLDesign->SQLType())) a->setChecked(true);
  });
  btnSQLType->setMenu(FpopSQLType);
  tolDesign->addWidget(btnSQLType);
  auto addAct = [this](const char* name, const QString& caption, const QString& hint, int image, auto fn) {
    auto* a = new QAction(app::ActionImage(image), caption, this);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    connect(a, &QAction::triggered, this, [this, fn] { ui::guarded([this, fn] { (this->*fn)(); }); });
    addAction(a);
    return a;
  };
  QAction* ins = addAct("actInsTable", QStringLiteral("テーブル追加(&I)"), QStringLiteral("テーブル追加"), 39,
                        &TfrmSQL::actInsTableExecute);
  QAction* del = addAct("actDelTable", QStringLiteral("テーブル削除(&D)"), QStringLiteral("テーブル削除"), 40,
                        &TfrmSQL::actDelTableExecute);
  tolDesign->addAction(ins);
  tolDesign->addAction(del);
  dl->addWidget(tolDesign);
  FSQLDesign = new TkxSQLDesigner(design);
  FSQLDesign->setContextMenuPolicy(Qt::ActionsContextMenu);
  FSQLDesign->addAction(ins);
  FSQLDesign->addAction(del);
  FSQLDesign->Background()->setAcceptDrops(true);
  FSQLDesign->Background()->installEventFilter(this);
  FSQLDesign->OnConnectDblClick = [this](TkxSQLDesigner*, int join) { SQLDesignConnectDblClick(join); };
  FSQLDesign->OnSelectionChange = [this] { updateDesignActions(); };
  dl->addWidget(FSQLDesign, 1);

  auto* column = new QWidget(build);
  column->setObjectName(QStringLiteral("pnlColumn"));
  auto* cl = new QHBoxLayout(column);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(0);
  auto* tolColumn = new QToolBar(column);
  tolColumn->setObjectName(QStringLiteral("tolColumn"));
  tolColumn->setOrientation(Qt::Vertical);
  auto gridButton = [this, tolColumn](const char* name, const QString& hint, int image, void (*fn)(TkxSQLDesigner*)) {
    auto* b = new QToolButton(tolColumn);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIcon(app::ActionImage(image));
    connect(b, &QToolButton::clicked, this, [this, fn] { ui::guarded([this, fn] { fn(FSQLDesign); }); });
    tolColumn->addWidget(b);
  };
  gridButton("btnInsColumn", QStringLiteral("列の追加"), 39, [](TkxSQLDesigner* d) { d->InsertGridRow(); });
  gridButton("btnDelColumn", QStringLiteral("列の削除"), 40, [](TkxSQLDesigner* d) { d->DeleteGridRow(); });
  gridButton("btnUpColumn", QStringLiteral("上に移動"), 35, [](TkxSQLDesigner* d) { d->MoveGridRowUp(); });
  gridButton("btnDownColumn", QStringLiteral("下に移動"), 36, [](TkxSQLDesigner* d) { d->MoveGridRowDown(); });
  cl->addWidget(tolColumn);
  FgrdColumn = new TkxStringGrid(column);
  FgrdColumn->setObjectName(QStringLiteral("grdColumn"));
  FgrdColumn->SetGridMode(geAccess);
  QFont gf(kxOption.GridFontName);
  gf.setStyleHint(QFont::Monospace);
  gf.setPointSize(std::max(6, kxOption.GridFontSize));
  FgrdColumn->setFont(gf);
  cl->addWidget(FgrdColumn, 1);
  FSQLDesign->SetGrid(FgrdColumn);
  FSQLDesign->SetSQLText(FtxtSQL);
  connect(FtxtSQL, &TEditor::Changed, this, [this] { updateDesignActions(); });
  updateDesignActions();
  return build;
}

void TfrmSQL::updateDesignActions() {
  if (QAction* a = Action(QStringLiteral("actInsTable")))
    a->setEnabled(FSQLDesign->TableCount() == 0 || FSQLDesign->SQLType() == sqltSelect ||
                  FSQLDesign->SQLType() == sqltCreateView);
  if (QAction* a = Action(QStringLiteral("actDelTable"))) a->setEnabled(FSQLDesign->Selected() >= 0);
}

void TfrmSQL::ShowDesignPane(bool show) {
  FpnlBuild->setVisible(show);
  if (show) {
    auto* build = static_cast<QSplitter*>(FpnlBuild);
    if (auto* outer = qobject_cast<QSplitter*>(build->parentWidget())) {
      // the pane starts with more than half of the window; the editor keeps the rest
      const int total = std::max(outer->height(), 300);
      if (build->height() < total / 3) outer->setSizes({total * 3 / 5, total - total * 3 / 5});
    }
    const int h = std::max(build->height(), 200);
    build->setSizes({h / 2, h - h / 2});
    if (!FSQLDesign->SQLToDesign()) Abort();
  }
}

void TfrmSQL::btnShowDesignClick() {
  ShowDesignPane(FbtnShowDesign->isChecked());
  FtxtSQL->CloseCodeAssist();
}

void TfrmSQL::mnuSQLSelectClick(int kind) {
  const TkxSQLType now = FSQLDesign->SQLType();
  // a new kind empties the editor: nothing typed there goes without asking
  const bool keeps = kind == now || (kind == sqltSelect && now == sqltCreateView) ||
                     (kind == sqltCreateView && now == sqltSelect);
  if (!keeps && !FtxtSQL->Text().trimmed().isEmpty() &&
      AppMessageBox(QStringLiteral("SQLタイプを変更すると、入力されているSQLは消去されます。よろしいですか？"),
                    ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  switch (kind) {
    case sqltInsert:
    case sqltUpdate:
    case sqltDelete:
      // another kind starts an empty design and an empty editor
      FSQLDesign->SetSQLType(TkxSQLType(kind));
      break;
    case sqltSelect:
      if (now == sqltCreateView) {
        FSQLDesign->SetSQLDesign(true);
        FSQLDesign->SetSQLType(sqltSelect);
        FSQLDesign->SetSQLDesign(false);
      } else {
        FSQLDesign->SetSQLType(sqltSelect);
      }
      FSQLDesign->DesignToSQL();
      break;
    case sqltCreateView: {
      QString name = FSQLDesign->ViewName();
      if (!InputQueryWithChecks(ui::applicationTitle(), QStringLiteral("ビュー名"), name)) return;
      FSQLDesign->SetViewName(name);
      if (now == sqltSelect) {
        FSQLDesign->SetSQLDesign(true);
        FSQLDesign->SetSQLType(sqltCreateView);
        FSQLDesign->SetSQLDesign(false);
      } else {
        FSQLDesign->SetSQLType(sqltCreateView);
        FSQLDesign->SetViewName(name);
      }
      FSQLDesign->DesignToSQL();
      break;
    }
    default:
      break;
  }
  updateDesignActions();
}

void TfrmSQL::actInsTableExecute() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  QStringList tables;
  TfrmTableList::ShowWindow(o, tables);
  const bool many = FSQLDesign->SQLType() == sqltSelect || FSQLDesign->SQLType() == sqltCreateView;
  int added = 0;
  for (const QString& t : tables) {
    FSQLDesign->AddTable(t);
    ++added;
    if (!many) break;
  }
  if (added > 0) FSQLDesign->DesignToSQL();
  updateDesignActions();
}

void TfrmSQL::actDelTableExecute() {
  if (FSQLDesign->Selected() < 0) return;
  FSQLDesign->RemoveTable(FSQLDesign->Selected());
  updateDesignActions();
}

void TfrmSQL::SQLDesignConnectDblClick(int join) {
  if (!TfrmSQLBldConnect::ShowWindow(FSQLDesign->Model(), join)) return;
  FSQLDesign->Background()->update();
  FSQLDesign->DesignToSQL();
}

void TfrmSQL::SQLDesignDragDrop(const QList<ObjectListItem>& objects) {
  int added = 0;
  for (const ObjectListItem& it : objects) {
    if (it.ObjectType != otTable && it.ObjectType != otView) continue;
    FSQLDesign->AddTable(it.Schema + QLatin1Char('.') + it.ObjectName);
    ++added;
  }
  if (added > 0) FSQLDesign->DesignToSQL();
  updateDesignActions();
}

bool TfrmSQL::eventFilter(QObject* o, QEvent* e) {
  if (FSQLDesign && o == FSQLDesign->Background()) {
    // objects come from the object list of the window's own connection
    auto fromOwnList = [this](QObject* src) {
      TfrmObject* owner = OwnerForm();
      QWidget* list = owner ? owner->ObjectListWidget() : nullptr;
      auto* w = qobject_cast<QWidget*>(src);
      return list && w && (w == list || list->isAncestorOf(w));
    };
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      auto* de = static_cast<QDragMoveEvent*>(e);
      if (fromOwnList(de->source())) de->acceptProposedAction();
      else de->ignore();
      return true;
    }
    if (e->type() == QEvent::Drop) {
      auto* de = static_cast<QDropEvent*>(e);
      if (!fromOwnList(de->source())) return true;
      de->acceptProposedAction();
      ui::guarded([this] { SQLDesignDragDrop(OwnerForm()->SelectedObjects()); });
      return true;
    }
  }
  return TkxForm::eventFilter(o, e);
}

}  // namespace kx::sqlexec
