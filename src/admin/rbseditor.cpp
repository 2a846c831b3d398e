/*
 * Builds the rollback segment editor: a grid of public and online ticks, tablespace, extent sizes
 * with units, extent counts and optimal size, loaded from DBA_ROLLBACK_SEGS joined to V$ROLLSTAT.
 * BeforeStart decides once whether automatic undo management is on, and that flag disables
 * compile, delete and shrink and locks changes. AfterLoad saves each control and snapshots
 * Current() into FLoaded; that snapshot drives both the alter script and the test of whether an
 * edit must be scripted as a create. The shrink action asks for confirmation, then runs a SHRINK
 * statement through the owner link.
 */
#include "admin/rbseditor.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/dicthelpers.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::admin {
namespace {

// Unit picker listing TB down to B; it is not editable, and index -1 leaves it blank until a
// loaded size or the user sets a unit.
TkxComboBox* rbsUnit(QWidget* parent, const char* name) {
  auto* c = new TkxComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->SetEditable(false);
  c->addItems({QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"),
               QStringLiteral("B")});
  c->setCurrentIndex(-1);
  return c;
}

// Numeric box capped at 120 pixels wide so that the grid columns stay narrow.
TkxNumEdit* rbsNum(QWidget* parent, const char* name) {
  auto* e = new TkxNumEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setMaximumWidth(120);
  return e;
}

}  // namespace

TfrmRBS::TfrmRBS(IObjectListWindow* owner, QWidget* parent) : TfrmAdminEditor(owner, AdminKind(QStringLiteral("ROLLBACK SEGMENT"), QStringLiteral("RBS"), otRollbackSegment), parent) {
  BuildFrame();
  resize(720, 330);
  QWidget* page = tabDefine();
  auto* g = new QGridLayout(page);
  g->setContentsMargins(12, 12, 12, 12);
  FchkPublic = new TkxCheckBox(QStringLiteral("パブリック"), page);
  FchkPublic->setObjectName(QStringLiteral("chkPublic"));
  FchkOnline = new TkxCheckBox(QStringLiteral("オンライン"), page);
  FchkOnline->setObjectName(QStringLiteral("chkOnline"));
  FcmbTBS = new TkxComboBox(page);
  FcmbTBS->setObjectName(QStringLiteral("cmbTBS"));
  FcmbTBS->SetEditable(true);
  FcmbTBS->SetCharCase(ecUpperCase);
  FcmbTBS->setMinimumWidth(180);
  FtxtInit = rbsNum(page, "txtInit");
  FcmbInit = rbsUnit(page, "cmbInit");
  FtxtNext = rbsNum(page, "txtNext");
  FcmbNext = rbsUnit(page, "cmbNext");
  FtxtMin = rbsNum(page, "txtMin");
  FtxtMax = rbsNum(page, "txtMax");
  FtxtOptimal = rbsNum(page, "txtOptimal");
  FcmbOptimal = rbsUnit(page, "cmbOptimal");
  // row advances only on the last widget of each line; column 0 holds the line title, and columns
  // 1 to 6 hold label, value and unit.
  int row = 0;
  g->addWidget(FchkPublic, row, 1);
  g->addWidget(FchkOnline, row++, 2, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("表領域"), page), row, 0);
  g->addWidget(FcmbTBS, row++, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("エクステントサイズ"), page), row, 0);
  g->addWidget(new QLabel(QStringLiteral("初期"), page), row, 1);
  g->addWidget(FtxtInit, row, 2);
  g->addWidget(FcmbInit, row, 3);
  g->addWidget(new QLabel(QStringLiteral("追加"), page), row, 4);
  g->addWidget(FtxtNext, row, 5);
  g->addWidget(FcmbNext, row++, 6);
  g->addWidget(new QLabel(QStringLiteral("エクステント数"), page), row, 0);
  g->addWidget(new QLabel(QStringLiteral("初期"), page), row, 1);
  g->addWidget(FtxtMin, row, 2);
  g->addWidget(new QLabel(QStringLiteral("最大"), page), row, 4);
  g->addWidget(FtxtMax, row++, 5);
  g->addWidget(new QLabel(QStringLiteral("最適サイズ"), page), row, 0);
  g->addWidget(FtxtOptimal, row, 2);
  g->addWidget(FcmbOptimal, row++, 3);
  g->setRowStretch(row, 1);
  // Column 7 stays empty and takes all spare width, which keeps the fields packed to the left.
  g->setColumnStretch(7, 1);
  for (QWidget* w : std::initializer_list<QWidget*>{FchkPublic, FchkOnline, FcmbTBS, FtxtInit, FcmbInit, FtxtNext,
                                                    FcmbNext, FtxtMin, FtxtMax, FtxtOptimal, FcmbOptimal})
    WatchChanges(w);
}

void TfrmRBS::AddToolButtons() {
  // The action calls actShrinkExecute, which re-checks the enabled state, so triggering it while
  // disabled does nothing.
  FactShrink = AddAction("actShrink", QStringLiteral("縮小(&S)"),
                         QStringLiteral("ロールバックセグメントを縮小します。|ロールバックセグメントを縮小します。"),
                         [this] { actShrinkExecute(); });
  // The shrink action is placed just before Delete on the command toolbar.
  tolCmd()->insertAction(actDelete(), FactShrink);
}

TfrmRBS* TfrmRBS::Open(IObjectListWindow* owner, const QString& name, int openMode) {
  return OpenEditor<TfrmRBS>(owner, QStringLiteral("ROLLBACK SEGMENT"), name, openMode);
}

void TfrmRBS::GetScript(IObjectListWindow* owner, const QString& name, QIODevice& stream) {
  ScriptEditor<TfrmRBS>(owner, name, stream);
}

void TfrmRBS::BeforeStart() {
  // Decided once per window; an error ends the opening.
  db::Query q(Connection());
  FUndoAuto = IsAutoUndoManagement(q, false);
  if (TfrmObject* o = OwnerForm()) {
    QStringList tbs;
    // Tablespace names come from the owner form; without an owner form the box gets no list.
    o->GetTBS(tbs);
    // The fill is wrapped in SetLoading(true/false), and the box is then left with no selection,
    // so a new segment starts with an empty tablespace.
    SetLoading(true);
    FcmbTBS->addItems(tbs);
    FcmbTBS->setCurrentIndex(-1);
    SetLoading(false);
  }
}

QString TfrmRBS::QuerySQL() const {
  // The (+) outer join keeps segments that have no V$ROLLSTAT row, and NVL turns their missing
  // optimal size into 0.
  return QStringLiteral(
      "SELECT R.OWNER, R.TABLESPACE_NAME, R.INITIAL_EXTENT, R.NEXT_EXTENT, R.PCT_INCREASE, R.MIN_EXTENTS, "
      "R.MAX_EXTENTS, R.STATUS, NVL(V.OPTSIZE, 0) FROM DBA_ROLLBACK_SEGS R, V$ROLLSTAT V WHERE R.SEGMENT_NAME = "
      ":NAME AND R.SEGMENT_ID = V.USN(+)");
}

void TfrmRBS::ShowRow(db::Query& q) {
  // Fields are read by position, so the select list order must not change; owner PUBLIC ticks
  // public, status ONLINE ticks online, and any other value leaves the box unticked.
  FchkPublic->setChecked(q.field(0).asString() == QLatin1String("PUBLIC"));
  FcmbTBS->setCurrentText(q.field(1).asString());
  // Each size fills a number box and its unit box through SetSizeWithUnit.
  SetSizeWithUnit(q.field(2).asString(), FtxtInit, FcmbInit);
  SetSizeWithUnit(q.field(3).asString(), FtxtNext, FcmbNext);
  FtxtMin->setText(q.field(5).asString());
  FtxtMax->setText(q.field(6).asString());
  FchkOnline->setChecked(q.field(7).asString() == QLatin1String("ONLINE"));
  SetSizeWithUnit(q.field(8).asString(), FtxtOptimal, FcmbOptimal);
  // This is tested after SetSizeWithUnit, so it catches the NVL 0 of a segment without a
  // V$ROLLSTAT row as well as a stored zero.
  if (FtxtOptimal->text() == QLatin1String("0")) {
    // No optimal size: neither a number nor a unit.
    FtxtOptimal->clear();
    FcmbOptimal->setCurrentIndex(-1);
  }
}

void TfrmRBS::AfterLoad() {
  // Save() records every control's loaded state, and FLoaded holds the same values as one
  // definition for the alter and recreate tests.
  for (TkxCheckBox* c : {FchkPublic, FchkOnline}) c->Save();
  for (TkxComboBox* c : {FcmbTBS, FcmbInit, FcmbNext, FcmbOptimal}) c->Save();
  for (TkxNumEdit* e : {FtxtInit, FtxtNext, FtxtMin, FtxtMax, FtxtOptimal}) e->Save();
  FLoaded = Current();
}

RbsDefinition TfrmRBS::Current() const {
  RbsDefinition r;
  r.name = NameText();
  r.isPublic = FchkPublic->isChecked();
  r.online = FchkOnline->isChecked();
  r.tablespace = FcmbTBS->currentText();
  r.initial = SizeValue{FtxtInit->text(), FcmbInit->currentText()};
  r.next = SizeValue{FtxtNext->text(), FcmbNext->currentText()};
  r.minExtents = FtxtMin->text();
  r.maxExtents = FtxtMax->text();
  r.optimal = SizeValue{FtxtOptimal->text(), FcmbOptimal->currentText()};
  return r;
}

bool TfrmRBS::IsCreate() const {
  // A new segment is always a create; an existing one is also scripted as a create when
  // RbsNeedsRecreate(Current(), FLoaded) holds.
  if (TfrmAdminEditor::IsCreate()) return true;
  return RbsNeedsRecreate(Current(), FLoaded);
}

void TfrmRBS::BuildCreate(QStringList& s) {
  // In text source mode the tablespace and storage clauses follow ScriptOption; in any other mode
  // both are always included.
  const bool script = SourceMode == smText;
  s << RbsCreateScript(Current(), !script || ScriptOption.TBS, !script || ScriptOption.Storage);
}

void TfrmRBS::BuildAlter(QStringList& s) { s << RbsAlterScript(Current(), FLoaded); }

void TfrmRBS::BuildDrop(QStringList& s) { s << RbsDropScript(NameText()); }

QString TfrmRBS::DeleteStatement() const { return QStringLiteral("DROP ROLLBACK SEGMENT ") + QuotedName(); }

void TfrmRBS::UpdateEditorActions() {
  // Under automatic undo management, compile and delete are switched off on every update of the
  // actions.
  if (FUndoAuto) {
    actCompile()->setEnabled(false);
    actDelete()->setEnabled(false);
  }
  // Shrink needs DBVer() at least 70200, an existing and unmodified segment, and no automatic
  // undo; a new segment, or one with unsaved edits, keeps it disabled.
  if (FactShrink) FactShrink->setEnabled(DBVer() >= 70200 && !Modified() && !IsNew() && !FUndoAuto);
}

void TfrmRBS::actShrinkExecute() {
  // Returns at once when the action is disabled and the method is called directly.
  if (!FactShrink->isEnabled()) return;
  if (AppMessageBox(QStringLiteral("最適サイズに縮小しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO) != ui::IDYES)
    return;
  // The statement runs through the owner link; nothing here reloads the editor afterwards.
  OwnerLink()->ExecuteSQL(QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuotedName() + QStringLiteral(" SHRINK"));
}

}  // namespace kx::admin
