/*
 * Edits one scheduler program. Open either brings forward an existing window for the same owner
 * and name or builds a new one. ShowDefine fills the definition page from the database when
 * FReadFlg is set, then snapshots each control with Save, so IsChanged and SaveValue later compare
 * against what was loaded. The type combo decides which action panel, argument header and grid
 * editability apply, and FTypeChange records user edits that call for a grid rebuild. CheckInput
 * validates through CheckJobInput, and BuildCreate and BuildAlter turn the current and snapshot
 * records from CurrentProgram into scheduler statements.
 */
#include "scheduler/windows/jobdrop.h"
#include "scheduler/windows/jobeditlogic.h"
#include "scheduler/windows/programeditor.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app/frmobject.h"
#include "app/images.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxutils.h"
#include "controls/stringgrid.h"
#include "editor/framemo.h"
#include "editor/kxmemo.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::sched {
namespace {

// These two types get their own panels; every other entry in programTypes is edited as text in
// fraPLSQL.
const QString kProgStored = QStringLiteral("STORED_PROCEDURE");
const QString kProgExecutable = QStringLiteral("EXECUTABLE");

// The order here is the combo's item order, so index 0, which ClearDefine selects, is PLSQL_BLOCK.
QStringList programTypes() {
  return {QStringLiteral("PLSQL_BLOCK"),     QStringLiteral("STORED_PROCEDURE"), QStringLiteral("EXECUTABLE"),
          QStringLiteral("EXTERNAL_SCRIPT"), QStringLiteral("SQL_SCRIPT"),       QStringLiteral("BACKUP_SCRIPT")};
}

// True for every type except the stored procedure and the executable, including a type not in
// programTypes.
bool programTextType(const QString& t) {
  return t != kProgStored && t != kProgExecutable;
}

}  // namespace

// Returns nullptr when a window for this owner and name was brought forward instead. The
// unique_ptr deletes the new window if Start throws, and is released only after Start returns.
TfrmJobProgram* TfrmJobProgram::Open(IObjectListWindow* connection, const QString& owner, const QString& name,
                                     int openMode) {
  if (BringForward(QStringLiteral("PROGRAM"), connection, owner, name)) return nullptr;
  std::unique_ptr<TfrmJobProgram> w(new TfrmJobProgram(connection));
  w->Start(owner, name, openMode);
  TfrmJobProgram* out = w.release();
  ShowChild(out);
  return out;
}

TfrmJobProgram::TfrmJobProgram(IObjectListWindow* connection, QWidget* parent)
    : TfrmObjectEditor(connection, [] {
        Kind k;
        k.captionWord = QStringLiteral("PROGRAM");
        k.layoutKey = QStringLiteral("PROGRAM");
        k.objType = 162;
        k.formName = QStringLiteral("frmJobProgram");
        k.askOnPageChange = false;
        return k;
      }(),
                       parent) {
  // BuildFrame runs first; buildDefine lays out into tabDefine and buildArgumentPage inserts its
  // tab at index 1 of pagObject.
  BuildFrame();
  resize(900, 560);
  buildDefine();
  buildArgumentPage();
}

// Without an owner link, the version passed to GetJobSQL is 0.
int TfrmJobProgram::dbVerEx() const { return OwnerLink() ? OwnerLink()->DBVerEx() : 0; }

void TfrmJobProgram::buildDefine() {
  QWidget* page = tabDefine();
  auto* h = new QHBoxLayout(page);
  h->setContentsMargins(4, 4, 4, 4);
  auto* pnlItem = new QWidget(page);
  pnlItem->setObjectName(QStringLiteral("pnlItem"));
  pnlItem->setFixedWidth(280);
  auto* v = new QVBoxLayout(pnlItem);
  v->setContentsMargins(0, 0, 0, 0);
  h->addWidget(pnlItem);
  auto label = [](const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  // Object-name combos are editable and force upper case. Any text change made outside loading
  // sets FTypeChange, so the argument grid is rebuilt on the next ShowDefine.
  auto combo = [this](const char* name, QWidget* parent) {
    auto* c = new TJobDropCombo(parent);
    c->setObjectName(QLatin1String(name));
    c->SetEditable(true);
    c->SetCharCase(ecUpperCase);
    WatchChanges(c);
    connect(c, &QComboBox::currentTextChanged, this, [this] {
      if (!Loading()) FTypeChange = true;
    });
    return c;
  };
  auto edit = [this](const char* name, QWidget* parent) {
    auto* e = new TkxStrEdit(parent);
    e->setObjectName(QLatin1String(name));
    WatchChanges(e);
    return e;
  };

  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(label(QStringLiteral("タイプ"), "lblType", pnlItem));
  cmbType = new TkxComboBox(pnlItem);
  cmbType->setObjectName(QStringLiteral("cmbType"));
  cmbType->SetEditable(false);
  cmbType->setMaxVisibleItems(20);
  cmbType->addItems(programTypes());
  WatchChanges(cmbType);
  typeRow->addWidget(cmbType, 1);
  v->addLayout(typeRow);
  chkEnabled = new TkxCheckBox(QStringLiteral("使用可能"), pnlItem);
  chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
  WatchChanges(chkEnabled, true);
  v->addWidget(chkEnabled);
  v->addWidget(label(QStringLiteral("コメント"), "lblComment", pnlItem));
  txtComment = edit("txtComment", pnlItem);
  v->addWidget(txtComment);
  v->addStretch(1);

  auto* grpAction = new QGroupBox(QStringLiteral("アクション"), page);
  grpAction->setObjectName(QStringLiteral("grpAction"));
  auto* av = new QVBoxLayout(grpAction);
  h->addWidget(grpAction, 1);
  pnlPLSQL = new QWidget(grpAction);
  pnlPLSQL->setObjectName(QStringLiteral("pnlPLSQL"));
  auto* pl = new QVBoxLayout(pnlPLSQL);
  pl->setContentsMargins(0, 0, 0, 0);
  fraPLSQL = new TfraMemo(pnlPLSQL, this);
  fraPLSQL->setObjectName(QStringLiteral("fraPLSQL"));
  pl->addWidget(fraPLSQL);
  // Edits in the SQL editor mark the form as modified by the user.
  connect(fraPLSQL->txtSQL(), &TEditor::Changed, this, [this] { SetModifiedByUser(); });
  av->addWidget(pnlPLSQL, 1);

  pnlObject = new QWidget(grpAction);
  pnlObject->setObjectName(QStringLiteral("pnlObject"));
  auto* ov = new QVBoxLayout(pnlObject);
  ov->setContentsMargins(0, 0, 0, 0);
  auto* grpOption = new QGroupBox(pnlObject);
  grpOption->setObjectName(QStringLiteral("grpOption"));
  auto* gv = new QVBoxLayout(grpOption);
  auto radio = [&](const QString& text, const char* name) {
    auto* r = new TkxRadioButton(text, grpOption);
    r->setObjectName(QLatin1String(name));
    gv->addWidget(r);
    // Changing the procedure kind swaps the visible panels and flags a type change, so the
    // arguments are derived again.
    connect(r, &QAbstractButton::clicked, this, [this] {
      SetModifiedByUser();
      showActionPanel();
      FTypeChange = true;
      UpdateActions();
    });
    return r;
  };
  rdoProcedure = radio(QStringLiteral("ストアド・プロシージャ"), "rdoProcedure");
  rdoPackage = radio(QStringLiteral("ストアド・プロシージャ（パッケージ）"), "rdoPackage");
  rdoRemote = radio(QStringLiteral("リモート・ストアド・プロシージャ"), "rdoRemote");
  rdoProcedure->setChecked(true);
  ov->addWidget(grpOption);
  pnlProcedure = new QWidget(pnlObject);
  pnlProcedure->setObjectName(QStringLiteral("pnlProcedure"));
  auto* pg = new QGridLayout(pnlProcedure);
  pg->addWidget(label(QStringLiteral("スキーマ"), "lblObjSchema", pnlProcedure), 0, 0);
  cmbObjSchema = combo("cmbObjSchema", pnlProcedure);
  // Each drop-down fills its list when opened; this one takes the owner form's users.
  cmbObjSchema->OnDropDown = [this] { return JobLookupUsers(OwnerForm()); };
  pg->addWidget(cmbObjSchema, 0, 1);
  lblObjPackage = label(QStringLiteral("パッケージ"), "lblObjPackage", pnlProcedure);
  pg->addWidget(lblObjPackage, 1, 0);
  cmbObjPackage = combo("cmbObjPackage", pnlProcedure);
  cmbObjPackage->OnDropDown = [this] {
    return JobLookupObjects(OwnerForm(), cmbObjSchema->currentText(), QStringLiteral("PACKAGE"));
  };
  pg->addWidget(cmbObjPackage, 1, 1);
  pg->addWidget(label(QStringLiteral("オブジェクト"), "lblObjObject", pnlProcedure), 2, 0);
  cmbObjObject = combo("cmbObjObject", pnlProcedure);
  // The list depends on the kind: package procedures of the chosen schema and package, standalone
  // procedures of the schema, and nothing for a remote procedure.
  cmbObjObject->OnDropDown = [this]() -> QStringList {
    if (rdoPackage->isChecked())
      return JobLookupPackageProcedures(OwnerForm(), cmbObjSchema->currentText(), cmbObjPackage->currentText());
    if (rdoProcedure->isChecked())
      return JobLookupObjects(OwnerForm(), cmbObjSchema->currentText(), QStringLiteral("PROCEDURE"));
    return {};
  };
  pg->addWidget(cmbObjObject, 2, 1);
  ov->addWidget(pnlProcedure);
  pnlRemoto = new QWidget(pnlObject);
  pnlRemoto->setObjectName(QStringLiteral("pnlRemoto"));
  auto* rl = new QHBoxLayout(pnlRemoto);
  rl->addWidget(label(QStringLiteral("プロシージャ"), "lblRemote", pnlRemoto));
  txtRemote = edit("txtRemote", pnlRemoto);
  rl->addWidget(txtRemote, 1);
  ov->addWidget(pnlRemoto);
  ov->addStretch(1);
  av->addWidget(pnlObject, 1);

  pnlFile = new QWidget(grpAction);
  pnlFile->setObjectName(QStringLiteral("pnlFile"));
  pnlFile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* fl = new QHBoxLayout(pnlFile);
  fl->addWidget(label(QStringLiteral("ファイル"), "lblFile", pnlFile));
  txtFile = edit("txtFile", pnlFile);
  fl->addWidget(txtFile, 1);
  btnFile = new QToolButton(pnlFile);
  btnFile->setObjectName(QStringLiteral("btnFile"));
  btnFile->setText(QStringLiteral("..."));
  btnFile->setFocusPolicy(Qt::NoFocus);
  // An empty result from the file dialog leaves the path unchanged.
  connect(btnFile, &QToolButton::clicked, this, [this] {
    ui::guarded([this] {
      const QString chosen = ui::getOpenFileName(this, QStringLiteral("ファイル選択"), txtFile->text(),
                                                 QStringLiteral("すべてのファイル(*.*)"));
      if (!chosen.isEmpty()) txtFile->setText(chosen);
    });
  });
  fl->addWidget(btnFile);
  av->addWidget(pnlFile);
  av->addStretch(0);

  // With a text type while SourceMode is smShow, fraPLSQL->ShowData is called so the editor is
  // shown. Changes made while loading don't set FTypeChange, so loadDefinition picking a type does
  // not force a rebuild.
  connect(cmbType, &QComboBox::currentTextChanged, this, [this] {
    showActionPanel();
    if (programTextType(cmbType->currentText()) && SourceMode == smShow) ui::guarded([this] { fraPLSQL->ShowData(); });
    if (!Loading()) FTypeChange = true;
  });
  // Remote name and file edits also count as type changes, because they change which arguments
  // apply.
  for (TkxStrEdit* e : {txtRemote, txtFile})
    connect(e, &QLineEdit::textChanged, this, [this] {
      if (!Loading()) FTypeChange = true;
    });
}

// Builds the argument tab: a read-only header echoing the action target from the define page, a
// toolbar for row edits, and a three-column grid of name, data type and default.
void TfrmJobProgram::buildArgumentPage() {
  tabArgument = new QWidget;
  tabArgument->setObjectName(QStringLiteral("tabArgument"));
  auto* v = new QVBoxLayout(tabArgument);
  v->setContentsMargins(0, 0, 0, 0);
  auto* pnlHeader = new QWidget(tabArgument);
  pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
  pnlHeader->setFixedHeight(49);
  auto* hh = new QHBoxLayout(pnlHeader);
  hh->setContentsMargins(4, 4, 4, 4);
  // Header fields are disabled; only showArgumentHeader writes into them.
  auto readOnly = [](const char* name, QWidget* parent) {
    auto* e = new TkxStrEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEnabled(false);
    e->setMinimumWidth(160);
    return e;
  };
  auto label = [](const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  pnlArgProcedure = new QWidget(pnlHeader);
  pnlArgProcedure->setObjectName(QStringLiteral("pnlArgProcedure"));
  auto* ap = new QHBoxLayout(pnlArgProcedure);
  ap->setContentsMargins(0, 0, 0, 0);
  ap->addWidget(label(QStringLiteral("スキーマ"), "lblArgObjSchema", pnlArgProcedure));
  txtArgObjSchema = readOnly("txtArgObjSchema", pnlArgProcedure);
  ap->addWidget(txtArgObjSchema);
  lblArgObjPackage = label(QStringLiteral("パッケージ"), "lblArgObjPackage", pnlArgProcedure);
  ap->addWidget(lblArgObjPackage);
  txtArgObjPackage = readOnly("txtArgObjPackage", pnlArgProcedure);
  ap->addWidget(txtArgObjPackage);
  ap->addWidget(label(QStringLiteral("オブジェクト"), "lblArgObjObject", pnlArgProcedure));
  txtArgObjObject = readOnly("txtArgObjObject", pnlArgProcedure);
  ap->addWidget(txtArgObjObject);
  ap->addStretch(1);
  hh->addWidget(pnlArgProcedure, 1);
  pnlArgRemoto = new QWidget(pnlHeader);
  pnlArgRemoto->setObjectName(QStringLiteral("pnlArgRemoto"));
  auto* ar = new QHBoxLayout(pnlArgRemoto);
  ar->setContentsMargins(0, 0, 0, 0);
  ar->addWidget(label(QStringLiteral("プロシージャ"), "lblArgRemote", pnlArgRemoto));
  txtArgRemote = readOnly("txtArgRemote", pnlArgRemoto);
  ar->addWidget(txtArgRemote);
  hh->addWidget(pnlArgRemoto, 1);
  pnlArgExecutable = new QWidget(pnlHeader);
  pnlArgExecutable->setObjectName(QStringLiteral("pnlArgExecutable"));
  auto* ae = new QHBoxLayout(pnlArgExecutable);
  ae->setContentsMargins(0, 0, 0, 0);
  ae->addWidget(label(QStringLiteral("ファイル"), "lblArgFile", pnlArgExecutable));
  txtArgFile = readOnly("txtArgFile", pnlArgExecutable);
  ae->addWidget(txtArgFile);
  hh->addWidget(pnlArgExecutable, 1);
  tolInsDel = new QToolBar(pnlHeader);
  tolInsDel->setObjectName(QStringLiteral("tolInsDel"));
  actArgInsert = AddAction("actArgInsert", QString(), QStringLiteral("引数の追加"), [this] { actArgInsertExecute(); });
  actArgDelete = AddAction("actArgDelete", QString(), QStringLiteral("引数の削除"), [this] { actArgDeleteExecute(); });
  actArgUp = AddAction("actArgUp", QString(), QStringLiteral("上へ移動"), [this] { actArgUpExecute(); });
  actArgDown = AddAction("actArgDown", QString(), QStringLiteral("下へ移動"), [this] { actArgDownExecute(); });
  // The icon indices pair with the four actions in the order of the loop.
  const int images[] = {39, 40, 35, 36};
  int i = 0;
  for (QAction* a : {actArgInsert, actArgDelete, actArgUp, actArgDown}) {
    a->setIcon(app::ActionImage(images[i++]));
    tolInsDel->addAction(a);
  }
  hh->addWidget(tolInsDel);
  v->addWidget(pnlHeader);
  grdArgument = new TkxStringGrid(tabArgument);
  grdArgument->setObjectName(QStringLiteral("grdArgument"));
  grdArgument->verticalHeader()->setDefaultSectionSize(18);
  grdArgument->SetColCount(3);
  grdArgument->SetHeader({QStringLiteral("名前"), QStringLiteral("データ型"), QStringLiteral("デフォルト値")});
  grdArgument->SetGridMode(geAccess);
  v->addWidget(grdArgument, 1);
  // Grid row numbers are the table rows plus FixedRows. An edit marks the form modified when its
  // row was added after the last Save, or when it is a saved row whose cell now differs.
  connect(grdArgument, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
    if (Loading() || !it) return;
    const int row = it->row() + grdArgument->FixedRows();
    if (row >= grdArgument->SaveRowCount() || grdArgument->GetIsChangedCell(it->column(), row)) SetModifiedByUser();
  });
  connect(grdArgument, &QTableWidget::currentCellChanged, this,
          [this](int r, int c) { selectCell(c, r + grdArgument->FixedRows()); });
  pagObject()->insertTab(1, tabArgument, QStringLiteral("引数"));
}

// The program's schema can't be changed in this editor.
void TfrmJobProgram::BeforeStart() { cmbSchema()->setEnabled(false); }

// The source tab is hidden whenever the new state changes.
void TfrmJobProgram::IsNewChanged() {
  pagObject()->setTabVisible(pagObject()->indexOf(tabSource()), false);
}

// Row 0 is the header. Up needs a current row below row 1, and Down needs a current row above the
// last data row.
void TfrmJobProgram::UpdateEditorActions() {
  if (!actArgUp || !grdArgument) return;
  const int cur = grdArgument->Row();
  actArgUp->setEnabled(cur > 1 && cur < grdArgument->RowCount());
  actArgDown->setEnabled(cur >= 1 && cur < grdArgument->RowCount() - grdArgument->FixedRows());
}

// With snapshot true the radios' saved states are read, which gives the kind as loaded. Package is
// checked before remote, and anything else counts as a plain procedure.
JobProcKind TfrmJobProgram::procKind(bool snapshot) const {
  auto checked = [snapshot](TkxRadioButton* r) { return snapshot ? r->SaveValue : r->isChecked(); };
  if (checked(rdoPackage)) return jpPackage;
  if (checked(rdoRemote)) return jpRemote;
  return jpProcedure;
}

// Visibility follows the type first, then the kind. For example, STORED_PROCEDURE with rdoPackage
// shows pnlObject, pnlProcedure and the package label and combo, and hides pnlPLSQL, pnlFile and
// pnlRemoto.
void TfrmJobProgram::showActionPanel() {
  const QString t = cmbType->currentText();
  pnlPLSQL->setVisible(programTextType(t));
  pnlObject->setVisible(t == kProgStored);
  pnlFile->setVisible(t == kProgExecutable);
  pnlProcedure->setVisible(!rdoRemote->isChecked());
  pnlRemoto->setVisible(rdoRemote->isChecked());
  lblObjPackage->setVisible(rdoPackage->isChecked());
  cmbObjPackage->setVisible(rdoPackage->isChecked());
}

// Resets to the first type with an empty action, the plain procedure kind, no comment and blank
// argument header fields. loadDefinition calls this first, so a new program starts from these
// values.
void TfrmJobProgram::ClearDefine() {
  cmbType->setCurrentIndex(0);
  if (SourceMode == smShow) fraPLSQL->ShowData();
  fraPLSQL->txtSQL()->SetText(QString());
  rdoProcedure->setChecked(true);
  for (QComboBox* c : {static_cast<QComboBox*>(cmbObjSchema), static_cast<QComboBox*>(cmbObjObject),
                       static_cast<QComboBox*>(cmbObjPackage)})
    c->setEditText(QString());
  txtRemote->clear();
  txtFile->clear();
  chkEnabled->setChecked(false);
  txtComment->clear();
  showActionPanel();
  for (TkxStrEdit* e : {txtArgObjSchema, txtArgObjObject, txtArgObjPackage, txtArgRemote, txtArgFile}) e->clear();
  for (int c = 0; c < 3; ++c) grdArgument->setColumnWidth(c, 100);
}

void TfrmJobProgram::loadDefinition() {
  ClearDefine();
  if (IsNew()) return;
  TJobStructure empty;
  QString sql;
  GetJobSQL(sql, sqlSelProgram, empty, dbVerEx());
  auto q = NewQuery(sql);
  q->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
  q->paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
  q->open();
  // When no row is found, an error is shown unless SourceMode is smText, and then Abort is called.
  if (q->eof()) {
    q->close();
    if (SourceMode != smText) AppMessageBox(QStringLiteral("定義情報を読み込めませんでした。"), ui::MB_ICONERROR);
    Abort();
  }
  // Field indexes follow the sqlSelProgram columns: 2 is the type, 3 the action, 5 the enabled
  // flag compared against TRUE, and 6 the comments.
  const QString type = q->field(2).asString();
  const QString action = q->field(3).asString();
  const bool enabled = q->field(5).asString() == QLatin1String("TRUE");
  const QString comments = q->field(6).asString();
  q->close();
  // A type not in the list is shown as a stored procedure.
  cmbType->setCurrentText(programTypes().contains(type) ? type : kProgStored);
  const QString t = cmbType->currentText();
  if (programTextType(t)) {
    fraPLSQL->txtSQL()->SetText(action);
  } else if (t == kProgStored) {
    TfrmObject* o = OwnerForm();
    // SplitProcedureName is given a probe that runs a lookup through the owner form and reports
    // whether it returned a row. With no owner form, every probe fails.
    const JobProcName p = SplitProcedureName(action, SchemaText(), [o](const QString& s, const QStringList& b) {
      if (!o) return false;
      db::Query& r = o->OpenSQL(s, b);
      const bool found = !r.eof();
      r.close();
      return found;
    });
    // A resolved name selects the package kind only when a package part was found. When the name
    // can't be resolved, the whole action text becomes a remote procedure name.
    if (p.found) {
      (p.package.isEmpty() ? rdoProcedure : rdoPackage)->setChecked(true);
      cmbObjSchema->setEditText(p.schema);
      cmbObjPackage->setEditText(p.package);
      cmbObjObject->setEditText(p.object);
    } else {
      rdoRemote->setChecked(true);
      txtRemote->setText(action);
    }
  } else {
    txtFile->setText(action);
  }
  showActionPanel();
  chkEnabled->setChecked(enabled);
  txtComment->setText(comments);
}

// The procedure panel shows for a local stored procedure and also for text types, where its fields
// stay blank. The toolbar appears only for remote procedures and executables, whose arguments are
// typed by hand.
void TfrmJobProgram::showArgumentHeader() {
  const QString t = cmbType->currentText();
  const JobProcKind k = procKind(false);
  const bool stored = t == kProgStored;
  const bool local = stored && k != jpRemote;
  pnlArgProcedure->setVisible(local || programTextType(t));
  pnlArgRemoto->setVisible(stored && k == jpRemote);
  pnlArgExecutable->setVisible(t == kProgExecutable);
  txtArgObjSchema->setText(local ? cmbObjSchema->currentText() : QString());
  txtArgObjObject->setText(local ? cmbObjObject->currentText() : QString());
  txtArgObjPackage->setText(local && k == jpPackage ? cmbObjPackage->currentText() : QString());
  lblArgObjPackage->setVisible(local && k == jpPackage);
  txtArgObjPackage->setVisible(local && k == jpPackage);
  txtArgRemote->setText(stored && k == jpRemote ? txtRemote->text() : QString());
  txtArgFile->setText(t == kProgExecutable ? txtFile->text() : QString());
  tolInsDel->setVisible((stored && k == jpRemote) || t == kProgExecutable);
}

void TfrmJobProgram::rebuildArguments() {
  // Signals are blocked so that refilling doesn't reach the itemChanged handler and mark the form
  // modified. Resume turns painting back on at every exit from this method.
  const QSignalBlocker block(grdArgument);
  grdArgument->setUpdatesEnabled(false);
  struct Resume {
    TkxStringGrid* g;
    ~Resume() {
      g->setUpdatesEnabled(true);
      g->viewport()->update();
    }
  } resume{grdArgument};
  grdArgument->setRowCount(0);
  QList<JobArgRow> rows;
  const QString t = cmbType->currentText();
  const JobProcKind k = procKind(false);
  // Reads the program's saved arguments; a new program has none. A default of <NO VALUE> is shown
  // as empty.
  auto stored = [&] {
    QList<JobArgRow> out;
    if (IsNew()) return out;
    TJobStructure a;
    QString sql;
    GetJobSQL(sql, sqlSelProgramArg, a, dbVerEx());
    auto q = NewQuery(sql);
    q->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
    q->paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
    q->open();
    while (!q->eof()) {
      QString def = q->field(5).asString();
      if (def == QLatin1String("<NO VALUE>")) def.clear();
      out << JobArgRow{q->field(2).asString(), q->field(4).asString(), def, QString()};
      q->next();
    }
    q->close();
    return out;
  };
  // For a local procedure, the saved arguments are kept only while the procedure choice is
  // unchanged since the snapshot. Otherwise, and also when none are saved, names and types come
  // from the procedure's declaration without defaults. For a package, the package is passed as
  // NAME and the procedure as PRCNAME.
  if (t == kProgStored && k != jpRemote) {
    QList<JobArgRow> kept = stored();
    const bool own = IsNew() || kept.isEmpty() || cmbObjSchema->IsChanged() || cmbObjPackage->IsChanged() ||
                     cmbObjObject->IsChanged() || rdoProcedure->IsChanged() || rdoPackage->IsChanged();
    if (own) {
      TJobStructure a;
      a.ArgumentOption.bPackage = k == jpPackage;
      QString sql;
      GetJobSQL(sql, sqlSelJobArgDetail, a, dbVerEx());
      auto q = NewQuery(sql);
      q->paramByName(QStringLiteral("OWNER")).setAsWideString(cmbObjSchema->currentText());
      q->paramByName(QStringLiteral("NAME"))
          .setAsWideString(k == jpPackage ? cmbObjPackage->currentText() : cmbObjObject->currentText());
      if (k == jpPackage) q->paramByName(QStringLiteral("PRCNAME")).setAsWideString(cmbObjObject->currentText());
      q->open();
      while (!q->eof()) {
        rows << JobArgRow{q->field(3).asString(), q->field(5).asString(), QString(), QString()};
        q->next();
      }
      q->close();
    } else {
      rows = kept;
    }
  } else if (t == kProgStored || t == kProgExecutable) {
    if (!cmbType->IsChanged() && !rdoRemote->IsChanged() && !txtRemote->IsChanged() && !txtFile->IsChanged())
      rows = stored();
  }
  // One header row plus the data rows, plus a blank row when there are none: 3 arguments give 4
  // rows, and none give 2.
  grdArgument->SetRowCount(int(rows.size()) + 1 + (rows.isEmpty() ? 1 : 0));
  int r = 1;
  for (const JobArgRow& a : rows) {
    grdArgument->SetCells(0, r, a.name);
    grdArgument->SetCells(1, r, a.type);
    grdArgument->SetCells(2, r, a.defaultValue);
    ++r;
  }
  finishGrid(int(rows.size()));
}

// Each cell is written back through SetCells before selectCell sets the flags. The first data row
// is hidden when nothing was added, so an empty grid shows no row until actArgInsertExecute
// reveals it.
void TfrmJobProgram::finishGrid(int added) {
  for (int r = 1; r < grdArgument->RowCount(); ++r)
    for (int c = 0; c < 3; ++c) grdArgument->SetCells(c, r, grdArgument->Cells(c, r));
  if (grdArgument->RowCount() > 1) grdArgument->setRowHidden(0, added == 0);
  if (grdArgument->RowCount() > 1) grdArgument->SetCurrent(2, 1);
  selectCell(2, 1);
}

// `on` decides whether the grid allows editing at the given cell, and row 0 never does. Item flags
// are then set for the whole grid by type, not by the selected cell.
void TfrmJobProgram::selectCell(int col, int row) {
  const QString t = cmbType->currentText();
  const JobProcKind k = procKind(false);
  bool on = false;
  if (row >= 1) {
    if (t == kProgStored && k != jpRemote) on = col == 0 || col == 2;
    else if ((t == kProgStored && k == jpRemote) || t == kProgExecutable) on = col >= 0 && col <= 2;
  }
  // A local procedure's types come from its declaration.
  for (int r = 1; r < grdArgument->RowCount(); ++r)
    for (int c = 0; c < 3; ++c)
      if (QTableWidgetItem* it = grdArgument->item(r - 1, c)) {
        // For a local stored procedure, every column except the type is editable. For other types,
        // every column is editable unless the type is a text type.
        const bool editable = (t == kProgStored && k != jpRemote) ? c != 1 : !programTextType(t);
        const QSignalBlocker block(grdArgument);
        it->setFlags(editable ? (it->flags() | Qt::ItemIsEditable) : (it->flags() & ~Qt::ItemIsEditable));
      }
  grdArgument->SetCanEdit(on);
  UpdateEditorActions();
}

// Done restores the flags on every exit, including an Abort inside loadDefinition. After a read
// the form counts as unmodified; otherwise it keeps its earlier state. FReadFlg and FTypeChange
// are cleared in both cases.
void TfrmJobProgram::ShowDefine() {
  ui::WaitCursor wait;
  const bool read = FReadFlg;
  const bool wasModified = Modified();
  SetLoading(true);
  struct Done {
    TfrmJobProgram* w;
    bool read, wasModified;
    ~Done() {
      w->SetLoading(false);
      w->FReadFlg = false;
      w->FTypeChange = false;
      w->SetModified(read ? false : wasModified);
      w->UpdateActions();
    }
  } done{this, read, wasModified};
  if (read) {
    loadDefinition();
    // The snapshots taken right after loading are the baseline for IsChanged, SaveValue and
    // CurrentProgram(true).
    cmbType->Save();
    fraPLSQL->txtSQL()->Save();
    for (TkxRadioButton* r : {rdoProcedure, rdoPackage, rdoRemote}) r->Save();
    for (TkxComboBox* c : {static_cast<TkxComboBox*>(cmbObjSchema), static_cast<TkxComboBox*>(cmbObjPackage),
                           static_cast<TkxComboBox*>(cmbObjObject)})
      c->Save();
    for (TkxStrEdit* e : {txtRemote, txtFile, txtComment}) e->Save();
    chkEnabled->Save();
  }
  // FillSource(true) runs when the source page is current or the source is kept as text.
  if (OnSourcePage() || SourceMode == smText) FillSource(true);
  showArgumentHeader();
  // The grid is rebuilt and re-snapshotted only after a read or a type or action change.
  // Otherwise, hand edits to the arguments survive page switches.
  if (read || FTypeChange) {
    rebuildArguments();
    grdArgument->Save();
  }
}

// Declining the prompt keeps the edits. Otherwise FReadFlg makes the page change reload from the
// database.
void TfrmJobProgram::Reload(QObject*) {
  if (Modified() && AppMessageBox(QStringLiteral("全ての変更を取り消しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO) !=
                        ui::IDYES)
    return;
  FReadFlg = true;
  pagObjectChange();
}

// Arms a reload for the next ShowDefine and returns true.
bool TfrmJobProgram::NoChangeReloads() const {
  const_cast<TfrmJobProgram*>(this)->FReadFlg = true;
  return true;
}

// Compares only the controls that belong to the current type and kind; an executable falls through
// to the file field.
bool TfrmJobProgram::actionChanged() const {
  const QString t = cmbType->currentText();
  if (programTextType(t)) return fraPLSQL->txtSQL()->IsChanged();
  if (t == kProgStored) {
    if (procKind(false) == jpRemote) return rdoRemote->IsChanged() || txtRemote->IsChanged();
    return rdoProcedure->IsChanged() || rdoPackage->IsChanged() || cmbObjSchema->IsChanged() ||
           cmbObjPackage->IsChanged() || cmbObjObject->IsChanged();
  }
  return txtFile->IsChanged();
}

void TfrmJobProgram::CheckInput() {
  JobFormInput in;
  in.type = cmbType->currentText();
  in.plsql = fraPLSQL->txtSQL()->Text();
  in.proc = procKind(false);
  in.objSchema = cmbObjSchema->currentText();
  in.objPackage = cmbObjPackage->currentText();
  in.objObject = cmbObjObject->currentText();
  in.remote = txtRemote->text();
  in.file = txtFile->text();
  in.runTime = QStringLiteral("即時");
  const JobCheck c = CheckJobInput(in);
  if (!c.message.isEmpty()) {
    AppMessageBox(c.message, ui::MB_ICONWARNING);
    // Signals are blocked while switching to the define tab, so page-change handling doesn't run
    // before focus moves to the reported control. The name fraPLSQL maps to its editor, because
    // the frame itself takes no input.
    pagObject()->blockSignals(true);
    pagObject()->setCurrentWidget(tabDefine());
    pagObject()->blockSignals(false);
    QWidget* target = c.control == QLatin1String("fraPLSQL") ? static_cast<QWidget*>(fraPLSQL->txtSQL())
                                                              : findChild<QWidget*>(c.control);
    if (target) target->setFocus();
    Abort();
  }
  // After a passing check on the define tab, a type or action change runs pagObjectChange, as
  // Reload does, so the argument grid is rebuilt.
  if (pagObject()->currentWidget() == tabDefine() && (FTypeChange || actionChanged())) pagObjectChange();
}

// Hidden placeholder rows and rows whose three cells are all empty are left out.
QList<JobArgRow> TfrmJobProgram::takenRows() const {
  QList<JobArgRow> rows;
  for (int r = 1; r < grdArgument->RowCount(); ++r) {
    if (grdArgument->isRowHidden(r - 1)) continue;
    const JobArgRow a{grdArgument->Cells(0, r), grdArgument->Cells(1, r), grdArgument->Cells(2, r), QString()};
    if (!a.name.isEmpty() || !a.type.isEmpty() || !a.defaultValue.isEmpty()) rows << a;
  }
  return rows;
}

// With old true, every value comes from the snapshots and the arguments are left empty; BuildAlter
// fills the old argument list itself.
TProgramInf TfrmJobProgram::CurrentProgram(bool old) const {
  TProgramInf p;
  p.sSchema = SchemaText();
  p.sObject = NameText();
  const QString type = old ? cmbType->SaveValue : cmbType->currentText();
  p.wJobType = JobTypeOf(type);
  p.wAction.wActionType = TActionType(p.wJobType);
  auto text = [old](const TkxComboBox* c) { return old ? c->SaveValue : c->currentText(); };
  auto etext = [old](const TkxStrEdit* e) { return old ? e->SaveValue : e->text(); };
  if (programTextType(type)) {
    // The SQL text becomes one list entry per line.
    p.wAction.sSQL = (old ? fraPLSQL->txtSQL()->SaveValue() : fraPLSQL->txtSQL()->Text()).split(QLatin1Char('\n'));
  } else if (type == kProgStored) {
    switch (procKind(old)) {
      // A package procedure also records the package, then falls through to set schema and object
      // like a plain procedure.
      case jpPackage: p.wAction.sPackage = text(cmbObjPackage); [[fallthrough]];
      case jpProcedure:
      case jpName:
        p.wAction.sSchema = text(cmbObjSchema);
        p.wAction.sObject = text(cmbObjObject);
        break;
      case jpRemote: p.wAction.sRemote = etext(txtRemote); break;
    }
  } else {
    p.wAction.sFile = etext(txtFile);
  }
  p.bEnabled = old ? chkEnabled->SaveValue == Qt::Checked : chkEnabled->isChecked();
  p.sComment = etext(txtComment);
  if (!old) p.wArgument = JobArguments(amProgram, takenRows());
  return p;
}

int TfrmJobProgram::storedArgumentCount() const {
  TJobStructure a;
  QString sql;
  GetJobSQL(sql, sqlSelProgramArg, a, dbVerEx());
  auto q = NewQuery(sql);
  q->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
  q->paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
  q->open();
  int n = 0;
  while (!q->eof()) {
    ++n;
    q->next();
  }
  q->close();
  return n;
}

void TfrmJobProgram::BuildCreate(QStringList& s) {
  TJobStructure job;
  job.ProgramInf.push_back(CurrentProgram(false));
  AppendJobBlock(s, sqlCreateProgram, job, dbVerEx());
}

// Builds one alter request from the new and snapshot records. bArgInit is set when the type, the
// action target or the row count changed. bArgUpd is set when the argument count differs from the
// database's, the row count changed while arguments remain, or a saved cell was edited.
void TfrmJobProgram::BuildAlter(QStringList& s) {
  TProgramInf n = CurrentProgram(false);
  TProgramInf o = CurrentProgram(true);
  n.bTypeChange = cmbType->IsChanged();
  n.bActionChange = n.bTypeChange || actionChanged();
  // The old argument list is sized from the database, not from the grid, with default details: 2
  // stored arguments give iArgumentNum 2 and two empty entries.
  const int oldCount = storedArgumentCount();
  o.wArgument.iArgumentNum = oldCount;
  o.wArgument.wDetails.assign(size_t(oldCount), TArgumentDetails{});
  const bool rowsDiffer = grdArgument->RowCount() != grdArgument->SaveRowCount();
  const QString t = cmbType->currentText();
  bool actionArgs = false;
  if (t == kProgStored) {
    switch (procKind(false)) {
      case jpRemote: actionArgs = txtRemote->IsChanged(); break;
      case jpPackage:
        actionArgs = cmbObjSchema->IsChanged() || cmbObjPackage->IsChanged() || cmbObjObject->IsChanged();
        break;
      default: actionArgs = cmbObjSchema->IsChanged() || cmbObjObject->IsChanged(); break;
    }
  } else if (t == kProgExecutable) {
    actionArgs = txtFile->IsChanged();
  }
  n.bArgInit = n.bTypeChange || actionArgs || rowsDiffer;
  bool cellChanged = false;
  // Only rows that existed at the snapshot are checked; new rows are covered by rowsDiffer.
  for (int r = 1; r < grdArgument->RowCount() && !cellChanged; ++r)
    for (int c = 0; c < 3 && !cellChanged; ++c)
      if (r < grdArgument->SaveRowCount() && grdArgument->GetIsChangedCell(c, r)) cellChanged = true;
  n.bArgUpd = n.wArgument.iArgumentNum != oldCount || (rowsDiffer && n.wArgument.iArgumentNum > 0) || cellChanged;
  TJobStructure job;
  job.ProgramInf.push_back(n);
  job.ProgramInfOld.push_back(o);
  AppendJobBlock(s, sqlAlterProgram, job, dbVerEx(), true);
}

// When the grid holds the header plus a hidden placeholder row, inserting just reveals that row.
// Otherwise a blank row is inserted at the current row, or at row 1 when the cursor is on the
// header.
void TfrmJobProgram::actArgInsertExecute() {
  grdArgument->setFocus();
  const int cur = std::max(1, grdArgument->Row());
  if (grdArgument->RowCount() > 1 && grdArgument->isRowHidden(0)) {
    grdArgument->setRowHidden(0, false);
  } else {
    grdArgument->InsertRow(cur);
    for (int c = 0; c < 3; ++c) grdArgument->SetCells(c, cur, QString());
  }
  selectCell(0, cur);
  grdArgument->SetCurrent(0, cur);
}

void TfrmJobProgram::actArgDeleteExecute() {
  const int cur = grdArgument->Row();
  if (cur < 1 || cur >= grdArgument->RowCount() || grdArgument->isRowHidden(cur - 1)) return;
  // The last remaining row is cleared and hidden rather than deleted. It marks the form modified
  // only if it held any non-blank text.
  if (grdArgument->RowCount() == 2) {
    bool had = false;
    for (int c = 0; c < 3; ++c) {
      had = had || !grdArgument->Cells(c, 1).trimmed().isEmpty();
      grdArgument->SetCells(c, 1, QString());
    }
    grdArgument->setRowHidden(0, true);
    if (had) SetModifiedByUser();
  } else {
    grdArgument->setFocus();
    grdArgument->DeleteRow(cur);
    SetModifiedByUser();
  }
}

// Row 1 can't move up; the cursor follows the moved row and keeps its column.
void TfrmJobProgram::actArgUpExecute() {
  const int cur = grdArgument->Row();
  if (cur <= 1 || cur >= grdArgument->RowCount()) return;
  grdArgument->MoveRow(cur, cur - 1);
  grdArgument->SetCurrent(grdArgument->Col(), cur - 1);
  SetModifiedByUser();
}

void TfrmJobProgram::actArgDownExecute() {
  const int cur = grdArgument->Row();
  // The last row can't move down.
  if (cur < 1 || cur >= grdArgument->RowCount() - 1) return;
  grdArgument->MoveRow(cur, cur + 1);
  grdArgument->SetCurrent(grdArgument->Col(), cur + 1);
  SetModifiedByUser();
}

// Drops the program through DropJobObject, which is given the ProgramInf list member of
// TJobStructure.
void TfrmJobProgram::actDeleteExecute() {
  DropJobObject(this, QStringLiteral("プログラム"), sqlDropProgram, dbVerEx(), true, &TJobStructure::ProgramInf);
}

}  // namespace kx::sched
