/*
 * Implements the scheduler job editor window: it builds a definition page and an argument page,
 * loads a job from the dictionary into their controls, checks the input and writes the CREATE or
 * ALTER script. ShowDefine drives loading. When FReadFlg is set it calls loadDefinition, then
 * calls Save on every control, and that snapshot is what IsChanged, SaveValue, CurrentJob(true)
 * and actionChangedFromSnapshot compare against. The Loading flag keeps signal handlers from
 * marking edits while controls are filled. FTypeChange records action edits so that the argument
 * grid is rebuilt by rebuildArguments, which also fixes FGridMode and the L_iGridCol* column
 * indices that gridRows, finishGrid and BuildAlter read. CheckInput runs before a compile and may
 * refresh the page so that the grid matches the action before BuildCreate or BuildAlter reads it.
 */
#include "scheduler/windows/jobeditlogic.h"
#include "scheduler/windows/jobeditor.h"

#include <QAction>
#include <algorithm>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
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

// The job type texts compared against cmbType's current text when choosing the action panel, the
// argument mode and the action fields of the job record.
const QString kPlsqlBlock = QStringLiteral("PLSQL_BLOCK");
const QString kStoredProcedure = QStringLiteral("STORED_PROCEDURE");
const QString kExecutable = QStringLiteral("EXECUTABLE");
const QString kChain = QStringLiteral("CHAIN");

// Picks out the four types whose action is a text body typed in the PL/SQL memo. Every other type
// takes its action from the object panel or the file panel. The same test decides where a loaded
// action goes and whether CurrentJob splits the memo text into sSQL lines.
bool jobeditorScriptType(const QString& t) {
  return t == kPlsqlBlock || t == QLatin1String("EXTERNAL_SCRIPT") || t == QLatin1String("SQL_SCRIPT") ||
         t == QLatin1String("BACKUP_SCRIPT");
}

// The call text as lines (the model ends each with CR LF).
}  // namespace

// Refills the drop list from OnDropDown each time it opens, so the lookup follows the schema typed
// at that moment. The text is kept, and signals are blocked around clear and addItems so the
// refill fires no currentTextChanged, which would set FTypeChange or mark the form modified.
// Without OnDropDown the list is left as it is.
void TJobDropCombo::showPopup() {
  if (OnDropDown) {
    const QString keep = currentText();
    const QSignalBlocker block(this);
    clear();
    addItems(OnDropDown());
    setCurrentText(keep);
  }
  TkxComboBox::showPopup();
}

// Returns nullptr when BringForward finds a JOB window for the same connection, owner and name.
// Otherwise the new window is held by the unique_ptr until Start returns, so a Start that throws
// deletes it, and it is released to ShowChild only afterwards.
TfrmJob* TfrmJob::Open(IObjectListWindow* connection, const QString& owner, const QString& name, int openMode) {
  if (BringForward(QStringLiteral("JOB"), connection, owner, name)) return nullptr;
  std::unique_ptr<TfrmJob> w(new TfrmJob(connection));
  w->Start(owner, name, openMode);
  TfrmJob* out = w.release();
  ShowChild(out);
  return out;
}

// The base editor gets its Kind from a lambda run in place. The "JOB" caption word and layout key,
// the object type number and the form name are fixed per editor.
TfrmJob::TfrmJob(IObjectListWindow* connection, QWidget* parent)
    : TfrmObjectEditor(connection, [] {
        Kind k;
        k.captionWord = QStringLiteral("JOB");
        k.layoutKey = QStringLiteral("JOB");
        k.objType = 97;
        k.formName = QStringLiteral("frmJob");
        // Page changes keep the edits: the argument page belongs to the same compile.
        k.askOnPageChange = false;
        return k;
      }(),
                       parent) {
  BuildFrame();
  resize(1000, 747);
  actRun = AddAction("actRun", QStringLiteral("実行(&R)"), QStringLiteral("ジョブを実行します。|ジョブを実行します。"),
                     [this] { actRunExecute(); });
  actStop = AddAction("actStop", QStringLiteral("停止(&S)"), QStringLiteral("ジョブを停止します。|ジョブを停止します。"),
                      [this] { actStopExecute(); });
  actRun->setIcon(app::ActionImage(28));
  actStop->setIcon(app::ActionImage(175));
  InsertToolAction(actRun);
  InsertToolAction(actStop);
  // Both pages are built after BuildFrame and the actions, since buildArgumentPage adds its tab to
  // pagObject and adds its own actions with AddAction.
  buildDefine();
  buildArgumentPage();
}

// Returns 0 without an owner link, so every version comparison takes its lowest branch. For
// example dbVerEx() > 11019999 is false and the style row is hidden.
int TfrmJob::dbVerEx() const { return OwnerLink() ? OwnerLink()->DBVerEx() : 0; }

// Each lookup returns an empty list when there is no owner form, so a drop list opened then shows
// nothing instead of failing.
QStringList JobLookupUsers(TfrmObject* o) {
  QStringList out;
  if (o) o->GetUser(out, false);
  return out;
}

QStringList JobLookupObjects(TfrmObject* o, const QString& schema, const QString& type) {
  QStringList out;
  if (o) o->GetObjectSchemaRequired(out, schema, type);
  return out;
}

// Runs sql with its binds and collects the first column of every row as text, under a wait cursor.
// The query is closed on the normal path and before an exception is rethrown, so a failed fetch
// does not leave it open.
QStringList JobLookupNames(TfrmObject* o, const QString& sql, const QStringList& binds) {
  QStringList out;
  if (!o) return out;
  ui::WaitCursor wait;
  db::Query& q = o->OpenSQL(sql, binds);
  try {
    while (!q.eof()) {
      out << q.field(0).asString();
      q.next();
    }
  } catch (...) {
    q.close();
    throw;
  }
  q.close();
  return out;
}

// Lists the subprograms of a package (SUBPROGRAM_ID > 0) whose argument list has no POSITION 0
// entry, the dictionary's return-value slot, so functions are left out. A blank schema or package
// is bound as "%".
QStringList JobLookupPackageProcedures(TfrmObject* o, const QString& schema, const QString& package) {
  auto orAll = [](const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral("%") : s; };
  static const char* const parts[] = {
      "SELECT DISTINCT", "       TPRC.PROCEDURE_NAME", "FROM   ALL_PROCEDURES    TPRC", "LEFT JOIN ALL_ARGUMENTS  TARG",
      " ON  TPRC.OBJECT_ID        = TARG.OBJECT_ID", " AND TPRC.SUBPROGRAM_ID    = TARG.SUBPROGRAM_ID",
      "WHERE  TPRC.OWNER          =   :OWNER", "AND    TPRC.OBJECT_NAME    =   :OBJNM", "AND    TPRC.SUBPROGRAM_ID  >   0",
      "AND    (     TARG.POSITION       IS  NULL", "         OR  TARG.SUBPROGRAM_ID  NOT IN (",
      "               SELECT  DISTINCT", "                       SUBPROGRAM_ID", "               FROM    ALL_ARGUMENTS",
      "               WHERE   OWNER         = :OWNER", "               AND     PACKAGE_NAME  = :OBJNM",
      "               AND     POSITION      = 0", "             )", "       )"};
  QString sql;
  // Each fragment gets a leading space so that adjacent fragments never run together; the finished
  // text starts with a space.
  for (const char* p : parts) sql += QLatin1Char(' ') + QLatin1String(p);
  return JobLookupNames(o, sql, {orAll(schema), orAll(package)});
}

// Thin wrappers that give the drop lists their lookups through the owner form of this window.
QStringList TfrmJob::users() const { return JobLookupUsers(OwnerForm()); }
QStringList TfrmJob::objectsOf(const QString& schema, const QString& type) const {
  return JobLookupObjects(OwnerForm(), schema, type);
}
QStringList TfrmJob::namesOf(const QString& sql, const QStringList& binds) const {
  return JobLookupNames(OwnerForm(), sql, binds);
}

// The left panel, 320 wide, holds the type, class, run-time group, style, flags and comment. The
// action group to its right takes the spare width through stretch 1.
void TfrmJob::buildDefine() {
  QWidget* page = tabDefine();
  auto* h = new QHBoxLayout(page);
  h->setContentsMargins(4, 4, 4, 4);
  auto* pnlItem = new QWidget(page);
  pnlItem->setObjectName(QStringLiteral("pnlItem"));
  pnlItem->setFixedWidth(320);
  auto* v = new QVBoxLayout(pnlItem);
  v->setContentsMargins(0, 0, 0, 0);
  h->addWidget(pnlItem);

  auto label = [](const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  // Object and schema combos are editable and force upper case. They are registered with
  // WatchChanges so that typing marks the form modified.
  auto combo = [this](const char* name, QWidget* parent) {
    auto* c = new TJobDropCombo(parent);
    c->setObjectName(QLatin1String(name));
    c->SetEditable(true);
    c->SetCharCase(ecUpperCase);
    WatchChanges(c);
    return c;
  };
  auto edit = [this](const char* name, QWidget* parent) {
    auto* e = new TkxStrEdit(parent);
    e->setObjectName(QLatin1String(name));
    WatchChanges(e);
    return e;
  };

  lblState = label(QStringLiteral("状態："), "lblState", pnlItem);
  lblArgNum = label(QStringLiteral("引数の数：0"), "lblArgNum", pnlItem);
  v->addWidget(lblState);
  v->addWidget(lblArgNum);
  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(label(QStringLiteral("タイプ"), "lblType", pnlItem));
  cmbType = new TkxComboBox(pnlItem);
  cmbType->setObjectName(QStringLiteral("cmbType"));
  cmbType->SetEditable(false);
  cmbType->setMaxVisibleItems(20);
  cmbType->addItems(JobTypeItems());
  WatchChanges(cmbType);
  typeRow->addWidget(cmbType, 1);
  v->addLayout(typeRow);

  auto* grpClass = new QGroupBox(QStringLiteral("クラス"), pnlItem);
  grpClass->setObjectName(QStringLiteral("grpClass"));
  auto* gc = new QGridLayout(grpClass);
  gc->addWidget(label(QStringLiteral("スキーマ"), "lblClsSchema", grpClass), 0, 0);
  cmbClsSchema = new TkxComboBox(grpClass);
  cmbClsSchema->setObjectName(QStringLiteral("cmbClsSchema"));
  cmbClsSchema->SetEditable(true);
  // The class schema is fixed to SYS and disabled. ClearDefine and loadDefinition both set it back
  // to SYS, so only the class object is ever chosen.
  cmbClsSchema->setEditText(QStringLiteral("SYS"));
  cmbClsSchema->setEnabled(false);
  gc->addWidget(cmbClsSchema, 0, 1);
  gc->addWidget(label(QStringLiteral("オブジェクト"), "lblClsObject", grpClass), 1, 0);
  cmbClsObject = combo("cmbClsObject", grpClass);
  // The class list is read from the JOB CLASS objects of the fixed class schema each time the list
  // opens.
  cmbClsObject->OnDropDown = [this] { return objectsOf(cmbClsSchema->currentText(), QStringLiteral("JOB CLASS")); };
  gc->addWidget(cmbClsObject, 1, 1);
  v->addWidget(grpClass);

  auto* grpRunTime = new QGroupBox(QStringLiteral("実行時期"), pnlItem);
  grpRunTime->setObjectName(QStringLiteral("grpRunTime"));
  auto* gr = new QGridLayout(grpRunTime);
  cmbRunTimeType = new TkxComboBox(grpRunTime);
  cmbRunTimeType->setObjectName(QStringLiteral("cmbRunTimeType"));
  cmbRunTimeType->SetEditable(false);
  WatchChanges(cmbRunTimeType);
  gr->addWidget(cmbRunTimeType, 0, 0, 1, 2);
  lblRepeat = label(QStringLiteral("繰り返し間隔"), "lblRepeat", grpRunTime);
  txtRepeat = edit("txtRepeat", grpRunTime);
  lblStDate = label(QStringLiteral("開始日"), "lblStDate", grpRunTime);
  txtStDate = edit("txtStDate", grpRunTime);
  lblEdDate = label(QStringLiteral("期限日"), "lblEdDate", grpRunTime);
  txtEdDate = edit("txtEdDate", grpRunTime);
  lblCond = label(QStringLiteral("条件"), "lblCond", grpRunTime);
  txtCond = edit("txtCond", grpRunTime);
  // Row 0 holds cmbRunTimeType across both columns, so the four label and edit pairs start at row
  // 1. The same counter carries on into schemaObjectGroup, so each group stacks under the edits.
  int row = 1;
  for (auto [l, e] : {std::pair<QLabel*, TkxStrEdit*>{lblRepeat, txtRepeat}, {lblStDate, txtStDate},
                      {lblEdDate, txtEdDate}, {lblCond, txtCond}}) {
    gr->addWidget(l, row, 0);
    gr->addWidget(e, row++, 1);
  }
  // Captures row by reference and places each group on the next row across both columns. The
  // group's schema combo lists users; each caller sets the object combo's list.
  auto schemaObjectGroup = [&](const QString& title, const char* name, TJobDropCombo*& schema, const char* sName,
                               TJobDropCombo*& object, const char* oName) {
    auto* g = new QGroupBox(title, grpRunTime);
    g->setObjectName(QLatin1String(name));
    auto* l = new QGridLayout(g);
    l->addWidget(label(QStringLiteral("スキーマ"), "lblSchema", g), 0, 0);
    schema = combo(sName, g);
    schema->OnDropDown = [this] { return users(); };
    l->addWidget(schema, 0, 1);
    l->addWidget(label(QStringLiteral("オブジェクト"), "lblObject", g), 1, 0);
    object = combo(oName, g);
    l->addWidget(object, 1, 1);
    gr->addWidget(g, row++, 0, 1, 2);
    return g;
  };
  grpQue = schemaObjectGroup(QStringLiteral("キュー"), "grpQue", cmbQueSchema, "cmbQueSchema", cmbQueObject,
                             "cmbQueObject");
  // The queue list is bound on the queue schema text through LIKE, read fresh each time the list
  // opens.
  cmbQueObject->OnDropDown = [this] {
    return namesOf(QStringLiteral("SELECT NAME FROM ALL_QUEUES WHERE OWNER LIKE :OWNER ORDER BY NAME"),
                   {cmbQueSchema->currentText()});
  };
  {
    // The cast holds because schemaObjectGroup gives every group a QGridLayout. The agent goes in
    // row 2, under schema and object.
    auto* l = static_cast<QGridLayout*>(grpQue->layout());
    l->addWidget(label(QStringLiteral("エージェント"), "lblAgent", grpQue), 2, 0);
    cmbAgent = combo("cmbAgent", grpQue);
    cmbAgent->OnDropDown = [this] {
      return namesOf(QStringLiteral("SELECT AGENT_NAME FROM DBA_AQ_AGENT_PRIVS ORDER BY AGENT_NAME"), {});
    };
    l->addWidget(cmbAgent, 2, 1);
  }
  grpFileWatcher = schemaObjectGroup(QStringLiteral("ファイル・ウォッチャ"), "grpFileWatcher", cmbFilSchema,
                                     "cmbFilSchema", cmbFilObject, "cmbFilObject");
  cmbFilObject->OnDropDown = [this] { return objectsOf(cmbFilSchema->currentText(), QStringLiteral("FILE WATCHER")); };
  grpSchedule = schemaObjectGroup(QStringLiteral("スケジュール"), "grpSchedule", cmbSchSchema, "cmbSchSchema",
                                  cmbSchObject, "cmbSchObject");
  cmbSchObject->OnDropDown = [this] { return objectsOf(cmbSchSchema->currentText(), QStringLiteral("SCHEDULE")); };
  v->addWidget(grpRunTime);

  auto* styleRow = new QHBoxLayout;
  lblStyle = label(QStringLiteral("スタイル"), "lblStyle", pnlItem);
  cmbStyle = new TkxComboBox(pnlItem);
  cmbStyle->setObjectName(QStringLiteral("cmbStyle"));
  cmbStyle->SetEditable(false);
  // The empty first item stands for no style. CurrentJob maps index 0, and any other text, to
  // styNONE.
  cmbStyle->addItems({QString(), QStringLiteral("REGULAR"), QStringLiteral("LIGHTWEIGHT")});
  WatchChanges(cmbStyle);
  styleRow->addWidget(lblStyle);
  styleRow->addWidget(cmbStyle, 1);
  v->addLayout(styleRow);
  auto* checks = new QHBoxLayout;
  chkEnabled = new TkxCheckBox(QStringLiteral("使用可能"), pnlItem);
  chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
  chkAutoDrop = new TkxCheckBox(QStringLiteral("自動削除"), pnlItem);
  chkAutoDrop->setObjectName(QStringLiteral("chkAutoDrop"));
  WatchChanges(chkEnabled, true);
  WatchChanges(chkAutoDrop, true);
  checks->addWidget(chkEnabled);
  checks->addWidget(chkAutoDrop);
  v->addLayout(checks);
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
  // A memo edit marks the form modified. Outside loading it also flags FTypeChange, so the next
  // ShowDefine rebuilds the argument grid.
  connect(fraPLSQL->txtSQL(), &TEditor::Changed, this, [this] {
    SetModifiedByUser();
    if (!Loading()) FTypeChange = true;
  });
  av->addWidget(pnlPLSQL, 1);

  pnlObject = new QWidget(grpAction);
  pnlObject->setObjectName(QStringLiteral("pnlObject"));
  auto* ov = new QVBoxLayout(pnlObject);
  ov->setContentsMargins(0, 0, 0, 0);
  grpOption = new QGroupBox(pnlObject);
  grpOption->setObjectName(QStringLiteral("grpOption"));
  auto* gv = new QVBoxLayout(grpOption);
  // Each radio button routes its click through ui::guarded to RadioClick. Radios are not passed to
  // WatchChanges here, so RadioClick marks the change itself.
  auto radio = [&](const QString& text, const char* name) {
    auto* r = new TkxRadioButton(text, grpOption);
    r->setObjectName(QLatin1String(name));
    gv->addWidget(r);
    connect(r, &QAbstractButton::clicked, this, [this, r] { ui::guarded([this, r] { RadioClick(r); }); });
    return r;
  };
  rdoProcedure = radio(QStringLiteral("ストアド・プロシージャ"), "rdoProcedure");
  rdoPackage = radio(QStringLiteral("ストアド・プロシージャ（パッケージ）"), "rdoPackage");
  rdoRemote = radio(QStringLiteral("リモート・ストアド・プロシージャ"), "rdoRemote");
  rdoName = radio(QStringLiteral("名前付きプログラム"), "rdoName");
  rdoProcedure->setChecked(true);
  ov->addWidget(grpOption);
  pnlProcedure = new QWidget(pnlObject);
  pnlProcedure->setObjectName(QStringLiteral("pnlProcedure"));
  auto* pg = new QGridLayout(pnlProcedure);
  pg->addWidget(label(QStringLiteral("スキーマ"), "lblObjSchema", pnlProcedure), 0, 0);
  cmbObjSchema = combo("cmbObjSchema", pnlProcedure);
  cmbObjSchema->OnDropDown = [this] { return users(); };
  pg->addWidget(cmbObjSchema, 0, 1);
  lblObjPackage = label(QStringLiteral("パッケージ"), "lblObjPackage", pnlProcedure);
  pg->addWidget(lblObjPackage, 1, 0);
  cmbObjPackage = combo("cmbObjPackage", pnlProcedure);
  cmbObjPackage->OnDropDown = [this] { return objectsOf(cmbObjSchema->currentText(), QStringLiteral("PACKAGE")); };
  pg->addWidget(cmbObjPackage, 1, 1);
  pg->addWidget(label(QStringLiteral("オブジェクト"), "lblObjObject", pnlProcedure), 2, 0);
  cmbObjObject = combo("cmbObjObject", pnlProcedure);
  // The list depends on the type and the radio button. CHAIN lists chains whatever radio is set,
  // then PROCEDURE, PROGRAM or the package's procedures follow, and the remote radio gets an empty
  // list.
  cmbObjObject->OnDropDown = [this]() -> QStringList {
    const QString schema = cmbObjSchema->currentText();
    if (cmbType->currentText() == kChain) return objectsOf(schema, QStringLiteral("CHAIN"));
    if (rdoProcedure->isChecked()) return objectsOf(schema, QStringLiteral("PROCEDURE"));
    if (rdoName->isChecked()) return objectsOf(schema, QStringLiteral("PROGRAM"));
    if (rdoPackage->isChecked())
      return JobLookupPackageProcedures(OwnerForm(), schema, cmbObjPackage->currentText());
    return {};
  };
  pg->addWidget(cmbObjObject, 2, 1);
  pg->setRowStretch(3, 1);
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
  // A fixed vertical size keeps the file row from taking the action group's spare height.
  pnlFile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* fl = new QHBoxLayout(pnlFile);
  fl->addWidget(label(QStringLiteral("ファイル"), "lblFile", pnlFile));
  txtFile = edit("txtFile", pnlFile);
  fl->addWidget(txtFile, 1);
  btnFile = new QToolButton(pnlFile);
  btnFile->setText(QStringLiteral("..."));
  btnFile->setObjectName(QStringLiteral("btnFile"));
  connect(btnFile, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnFileClick(); }); });
  fl->addWidget(btnFile);
  av->addWidget(pnlFile);
  av->addStretch(0);

  // A type change swaps the action panel and, outside loading, flags FTypeChange.
  connect(cmbType, &QComboBox::currentTextChanged, this, [this] { ui::guarded([this] { OnTypeChange(); }); });
  // Schema, package, object, remote and file are the inputs that decide the argument list. Editing
  // any of them outside loading flags FTypeChange so the grid is rebuilt.
  for (QWidget* w : {static_cast<QWidget*>(cmbObjSchema), static_cast<QWidget*>(cmbObjPackage),
                     static_cast<QWidget*>(cmbObjObject)})
    connect(static_cast<QComboBox*>(w), &QComboBox::currentTextChanged, this, [this] {
      if (!Loading()) FTypeChange = true;
    });
  for (TkxStrEdit* e : {txtRemote, txtFile})
    connect(e, &QLineEdit::textChanged, this, [this] {
      if (!Loading()) FTypeChange = true;
    });
  // The run-time controls are reset only outside loading. loadDefinition sets the run-time text
  // first and then calls SetRunTimeControls itself before writing the stored values.
  connect(cmbRunTimeType, &QComboBox::currentTextChanged, this, [this] {
    if (!Loading()) ui::guarded([this] { SetRunTimeControls(); });
  });
}

void TfrmJob::buildArgumentPage() {
  tabArgument = new QWidget;
  tabArgument->setObjectName(QStringLiteral("tabArgument"));
  auto* v = new QVBoxLayout(tabArgument);
  v->setContentsMargins(0, 0, 0, 0);
  auto* pnlFncName = new QWidget(tabArgument);
  pnlFncName->setObjectName(QStringLiteral("pnlFncName"));
  pnlFncName->setFixedHeight(31);
  auto* h = new QHBoxLayout(pnlFncName);
  h->setContentsMargins(4, 2, 4, 2);
  auto* lbl = new QLabel(QStringLiteral("名前"), pnlFncName);
  lbl->setObjectName(QStringLiteral("lblFncName"));
  h->addWidget(lbl);
  txtFncName = new TkxStrEdit(pnlFncName);
  txtFncName->setObjectName(QStringLiteral("txtFncName"));
  txtFncName->setEnabled(false);
  txtFncName->setMinimumWidth(260);
  h->addWidget(txtFncName);
  tolInsDel = new QToolBar(pnlFncName);
  tolInsDel->setObjectName(QStringLiteral("tolInsDel"));
  actArgInsert = AddAction("actArgInsert", QString(), QStringLiteral("引数の追加"), [this] { actArgInsertExecute(); });
  actArgDelete = AddAction("actArgDelete", QString(), QStringLiteral("引数の削除"), [this] { actArgDeleteExecute(); });
  actArgUp = AddAction("actArgUp", QString(), QStringLiteral("上へ移動"), [this] { actArgUpExecute(); });
  actArgDown = AddAction("actArgDown", QString(), QStringLiteral("下へ移動"), [this] { actArgDownExecute(); });
  const int images[] = {39, 40, 35, 36};
  int i = 0;
  for (QAction* a : {actArgInsert, actArgDelete, actArgUp, actArgDown}) {
    a->setIcon(app::ActionImage(images[i++]));
    tolInsDel->addAction(a);
  }
  h->addWidget(tolInsDel);
  h->addStretch(1);
  v->addWidget(pnlFncName);
  grdArgument = new TkxStringGrid(tabArgument);
  grdArgument->setObjectName(QStringLiteral("grdArgument"));
  grdArgument->verticalHeader()->setDefaultSectionSize(18);
  grdArgument->SetGridMode(geAccess);
  v->addWidget(grdArgument, 1);
  // A table row is offset by FixedRows to give the grid row. Rows past SaveRowCount were added
  // after the snapshot, so any edit in them counts. In saved rows only a cell that
  // GetIsChangedCell reports as differing marks the form modified.
  connect(grdArgument, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
    if (Loading() || !it) return;
    const int row = it->row() + grdArgument->FixedRows();
    bool changed = true;
    if (row < grdArgument->SaveRowCount()) changed = grdArgument->GetIsChangedCell(it->column(), row);
    if (changed) SetModifiedByUser();
  });
  connect(grdArgument, &QTableWidget::currentCellChanged, this,
          [this](int r, int c) { grdArgumentSelectCell(c, r + grdArgument->FixedRows()); });
  // The argument page is inserted as tab 1, right after tab 0.
  pagObject()->insertTab(1, tabArgument, QStringLiteral("引数"));
}

// The run-time list is filled for the connection's version with signals blocked, so filling it
// does not run SetRunTimeControls before the form is loaded.
void TfrmJob::BeforeStart() {
  cmbSchema()->setEnabled(false);
  const QSignalBlocker block(cmbRunTimeType);
  cmbRunTimeType->clear();
  cmbRunTimeType->addItems(JobRunTimeItems(dbVerEx()));
}

void TfrmJob::IsNewChanged() {
  // The source page serves the compile road only; its tab never shows.
  pagObject()->setTabVisible(pagObject()->indexOf(tabSource()), false);
}

// Returns until the constructor has made actRun. Run and Stop are offered only for a stored,
// unmodified job, since both act on the job by name. With RowCount 4 and FixedRows 1, Up is on for
// rows 2 and 3 and Down for rows 1 and 2.
void TfrmJob::UpdateEditorActions() {
  if (!actRun) return;
  const bool idle = !Modified() && !IsNew();
  actRun->setEnabled(idle);
  actStop->setEnabled(idle);
  const int cur = grdArgument ? grdArgument->Row() : 0;
  if (actArgUp) actArgUp->setEnabled(cur > 1 && cur < grdArgument->RowCount());
  if (actArgDown) actArgDown->setEnabled(cur >= 1 && cur < grdArgument->RowCount() - grdArgument->FixedRows());
}

void TfrmJob::setPackageRow(bool shown) {
  lblObjPackage->setVisible(shown);
  cmbObjPackage->setVisible(shown);
}

// Shows exactly one of the memo, the object panel or the file panel for the current type. For
// STORED_PROCEDURE the radios choose between the procedure panel and the remote panel, and the
// package row shows only for the package radio. CHAIN hides the radios and shows schema and object
// without the package row.
void TfrmJob::showActionPanel() {
  const QString t = cmbType->currentText();
  const bool obj = t == kStoredProcedure || t == kChain;
  pnlPLSQL->setVisible(jobeditorScriptType(t));
  pnlObject->setVisible(obj);
  pnlFile->setVisible(t == kExecutable);
  if (t == kStoredProcedure) {
    grpOption->setVisible(true);
    pnlProcedure->setVisible(!rdoRemote->isChecked());
    pnlRemoto->setVisible(rdoRemote->isChecked());
    setPackageRow(rdoPackage->isChecked());
  } else if (t == kChain) {
    grpOption->setVisible(false);
    pnlProcedure->setVisible(true);
    pnlRemoto->setVisible(false);
    setPackageRow(false);
  }
}

void TfrmJob::OnTypeChange() {
  showActionPanel();
  // The memo refresh is limited to script types in smShow source mode; the FTypeChange flag is set
  // outside loading either way.
  if (jobeditorScriptType(cmbType->currentText()) && SourceMode == smShow) fraPLSQL->ShowData();
  if (!Loading()) FTypeChange = true;
}

// The radio state changes the panels, the argument mode and the action, so it marks the form
// modified, refreshes the panels, flags the rebuild and updates the actions.
void TfrmJob::RadioClick(TkxRadioButton*) {
  SetModifiedByUser();
  showActionPanel();
  if (!Loading()) FTypeChange = true;
  UpdateActions();
}

void TfrmJob::btnFileClick() {
  const QString chosen = ui::getOpenFileName(this, QStringLiteral("ファイル選択"), txtFile->text(),
                                             QStringLiteral("すべてのファイル(*.*)"));
  // An empty result means the dialog was cancelled, so the file text is kept.
  if (!chosen.isEmpty()) txtFile->setText(chosen);
}

// Puts every control back to the state of a new job. The column indices become -1 so that no grid
// column is addressed until rebuildArguments sets them. Style is editable only for a new job,
// matching BuildAlter, which leaves the style out of an alter.
void TfrmJob::ClearDefine() {
  lblState->setText(QStringLiteral("状態："));
  lblArgNum->setText(QStringLiteral("引数の数："));
  L_iGridColName = L_iGridColType = L_iGridColDefault = L_iGridColValue = -1;
  cmbType->setCurrentIndex(0);
  cmbClsSchema->setEditText(QStringLiteral("SYS"));
  cmbClsObject->setEditText(QString());
  if (SourceMode == smShow) fraPLSQL->ShowData();
  fraPLSQL->txtSQL()->SetText(QString());
  rdoProcedure->setChecked(true);
  for (QComboBox* c : {static_cast<QComboBox*>(cmbObjSchema), static_cast<QComboBox*>(cmbObjObject),
                       static_cast<QComboBox*>(cmbObjPackage), static_cast<QComboBox*>(cmbSchSchema),
                       static_cast<QComboBox*>(cmbSchObject)})
    c->setEditText(QString());
  txtRemote->clear();
  txtFile->clear();
  showActionPanel();
  cmbRunTimeType->setCurrentIndex(0);
  txtStDate->clear();
  txtEdDate->clear();
  cmbStyle->setCurrentIndex(0);
  cmbStyle->setEnabled(IsNew());
  // The style row shows only when dbVerEx() is above 11019999; with no owner link the value is 0
  // and the row stays hidden.
  const bool styles = dbVerEx() > 11019999;
  lblStyle->setVisible(styles);
  cmbStyle->setVisible(styles);
  chkEnabled->setChecked(false);
  chkAutoDrop->setChecked(false);
  txtComment->clear();
  // Runs last so the run-time edits and groups fit the first run-time item that was just selected.
  SetRunTimeControls();
}

// Reads CURRENT_DATE and SESSIONTIMEZONE on every call to build the default date. The date stays
// empty when there is no owner form or no row.
void TfrmJob::SetRunTimeControls() {
  QString defaultDate;
  if (TfrmObject* o = OwnerForm()) {
    db::Query& q = o->OpenSQL(QStringLiteral("SELECT CURRENT_DATE,SESSIONTIMEZONE FROM DUAL"));
    if (!q.eof()) defaultDate = JobDefaultDate(q.field(0).asDateTime(), q.field(1).asString());
    q.close();
  }
  const RunTimeShown s = JobRunTimeShown(cmbRunTimeType->currentText(), dbVerEx());
  auto pair = [](QLabel* l, TkxStrEdit* e, bool shown) {
    l->setVisible(shown);
    e->setVisible(shown);
    if (!shown) e->clear();
  };
  // A hidden label and edit pair is also cleared, so a value typed for another run-time kind does
  // not linger.
  pair(lblRepeat, txtRepeat, s.repeat);
  pair(lblStDate, txtStDate, s.start);
  pair(lblEdDate, txtEdDate, s.end);
  pair(lblCond, txtCond, s.cond);
  // Every call puts the default date into a shown start or end edit, so switching the run-time
  // kind resets the dates. loadDefinition writes the stored dates after this call.
  if (s.start) txtStDate->setText(defaultDate);
  if (s.end) txtEdDate->setText(defaultDate);
  // Long expressions show from their start.
  txtStDate->setCursorPosition(0);
  txtEdDate->setCursorPosition(0);
  // Hidden groups have their combos emptied in the same way; for example switching from queue to
  // schedule clears the queue schema, object and agent.
  auto group = [](QGroupBox* g, std::initializer_list<QComboBox*> boxes, bool shown) {
    g->setVisible(shown);
    if (!shown)
      for (QComboBox* c : boxes) c->setEditText(QString());
  };
  group(grpQue, {cmbQueSchema, cmbQueObject, cmbAgent}, s.queue);
  group(grpFileWatcher, {cmbFilSchema, cmbFilObject}, s.fileWatcher);
  group(grpSchedule, {cmbSchSchema, cmbSchObject}, s.schedule);
}

// The job owner from SchemaText is the default schema for resolving the name. Each existence probe
// runs its query on the owner form and answers false when there is none.
JobProcName TfrmJob::splitProcedureName(const QString& action) const {
  TfrmObject* o = OwnerForm();
  return SplitProcedureName(action, SchemaText(), [o](const QString& sql, const QStringList& binds) {
    if (!o) return false;
    db::Query& q = o->OpenSQL(sql, binds);
    const bool found = !q.eof();
    q.close();
    return found;
  });
}

// Starts from ClearDefine and stops there for a new job. Otherwise it reads one sqlSelJob row by
// OWNER and NAME and aborts when there is none; the message is skipped in smText mode.
void TfrmJob::loadDefinition() {
  ClearDefine();
  if (IsNew()) return;
  TJobStructure empty;
  QString sql;
  GetJobSQL(sql, sqlSelJob, empty, dbVerEx());
  auto q = NewQuery(sql);
  q->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
  q->paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
  q->open();
  if (q->eof()) {
    q->close();
    if (SourceMode != smText) AppMessageBox(QStringLiteral("定義情報を読み込めませんでした。"), ui::MB_ICONERROR);
    Abort();
  }
  // Every field is kept as text with its null flag. The positions used below are 2 style, 3 and 4
  // program schema and name, 5 type, 6 action, 7 argument count, 8 to 18 schedule and run-time
  // data, 20 class, 21 and 22 flags, 24 state and 25 comment.
  QStringList v;
  QList<bool> nulls;
  for (int i = 0; i < q->fieldCount(); ++i) {
    v << q->field(i).asString();
    nulls << q->field(i).isNull();
  }
  q->close();

  lblState->setText(QStringLiteral("状態：") + v.value(24));
  // A null count shows the literal NULL. BuildAlter then cannot read the label as a number and
  // counts the program's arguments instead.
  lblArgNum->setText(QStringLiteral("引数の数：") + (nulls.value(7) ? QStringLiteral("NULL") : v.value(7)));
  const QString jobType = v.value(5);
  const QString programName = v.value(4);
  // A listed job type is selected as it stands. An unlisted type with a program name opens as
  // STORED_PROCEDURE with the named-program radio. Otherwise the type stays at ClearDefine's first
  // item.
  if (JobTypeItems().contains(jobType))
    cmbType->setCurrentText(jobType);
  else if (!programName.isEmpty())
    cmbType->setCurrentText(kStoredProcedure);
  cmbClsSchema->setEditText(QStringLiteral("SYS"));
  cmbClsObject->setEditText(v.value(20));
  const QString action = v.value(6);
  const QString t = cmbType->currentText();
  if (jobeditorScriptType(t)) {
    fraPLSQL->txtSQL()->SetText(action);
  } else if (t == kStoredProcedure) {
    if (!programName.isEmpty()) {
      rdoName->setChecked(true);
      cmbObjSchema->setEditText(v.value(3));
      cmbObjObject->setEditText(programName);
    } else {
      // The action text is resolved through dictionary probes. A found name with an empty package
      // selects the procedure radio, and with a package selects the package radio.
      const JobProcName p = splitProcedureName(action);
      if (p.found) {
        (p.package.isEmpty() ? rdoProcedure : rdoPackage)->setChecked(true);
        cmbObjSchema->setEditText(p.schema);
        cmbObjPackage->setEditText(p.package);
        cmbObjObject->setEditText(p.object);
      } else {
        // An action that names nothing known is kept as a remote procedure.
        rdoRemote->setChecked(true);
        txtRemote->setText(action);
      }
    }
  } else if (t == kChain) {
    // A chain action takes whatever schema and object the resolution returned.
    const JobProcName p = splitProcedureName(action);
    cmbObjSchema->setEditText(p.schema);
    cmbObjObject->setEditText(p.object);
  } else if (t == kExecutable) {
    txtFile->setText(action);
  }
  showActionPanel();

  const QString scheduleType = v.value(10);
  // A job whose SCHEDULE_TYPE is PLSQL has no run-time item here, so the window shows a warning
  // and aborts.
  if (scheduleType == QLatin1String("PLSQL")) {
    AppMessageBox(QStringLiteral("SCHEDULE_TYPE「PLSQL」が含まれている為、画面を表示できません。"), ui::MB_ICONWARNING);
    Abort();
  }
  QString runTime = JobRunTimeText(scheduleType);
  // For dbVerEx() below 11020000 the file-watcher item is replaced with the 即時 item.
  if (runTime == QStringLiteral("ファイル・ウォッチャ") && dbVerEx() < 11020000) runTime = QStringLiteral("即時");
  cmbRunTimeType->setCurrentText(runTime);
  // Called before the stored values are written, because it clears hidden edits and puts default
  // dates into shown ones; the stored values then overwrite those defaults.
  SetRunTimeControls();
  const TRunTimeType rt = JobRunTimeType(runTime);
  if (rt == rttREPEAT) txtRepeat->setText(v.value(12));
  // Start dates are loaded for one-time, repeat, queue and file-watcher jobs, and end dates for
  // all of them except one-time, matching the fields CurrentJob reads for each kind.
  if (rt == rttONETIME || rt == rttREPEAT || rt == rttQUE || rt == rttFILEWATCHER) {
    // The dates with the zone they carry, in the mask's own form, whatever
    // the session's timestamp format.
    db::Query& d = OwnerForm()->OpenSQL(
        QStringLiteral("SELECT TO_CHAR(START_DATE, 'YYYY-MM-DD HH24:MI:SS TZR'), TO_CHAR(END_DATE, 'YYYY-MM-DD HH24:MI:SS TZR') "
                       "FROM ALL_SCHEDULER_JOBS WHERE OWNER = :OWNER AND JOB_NAME = :NAME"),
        QStringList{SchemaText(), NameText()});
    QString start, end;
    if (!d.eof()) {
      start = d.field(0).asString();
      end = d.field(1).asString();
    }
    d.close();
    // JobLoadedDate gives empty text for an empty value, so a missing row leaves both date edits
    // empty rather than filling them with a bare TO_TIMESTAMP_TZ.
    txtStDate->setText(JobLoadedDate(start));
    if (rt != rttONETIME) txtEdDate->setText(JobLoadedDate(end));
    txtStDate->setCursorPosition(0);
    txtEdDate->setCursorPosition(0);
  }
  if (rt == rttQUE || rt == rttFILEWATCHER) txtCond->setText(v.value(16));
  if (rt == rttQUE) {
    cmbQueSchema->setEditText(v.value(13));
    cmbQueObject->setEditText(v.value(14));
    cmbAgent->setEditText(v.value(15));
  }
  if (rt == rttFILEWATCHER) {
    cmbFilSchema->setEditText(v.value(17));
    cmbFilObject->setEditText(v.value(18));
  }
  if (rt == rttSCHEDULE) {
    cmbSchSchema->setEditText(v.value(8));
    cmbSchObject->setEditText(v.value(9));
  }
  const QString style = v.value(2);
  // REGULAR maps to index 1 and LIGHTWEIGHT to index 2; any other text, including none, maps to
  // the empty item.
  cmbStyle->setCurrentIndex(style == QLatin1String("REGULAR") ? 1 : style == QLatin1String("LIGHTWEIGHT") ? 2 : 0);
  chkEnabled->setChecked(v.value(21) == QLatin1String("TRUE"));
  chkAutoDrop->setChecked(v.value(22) == QLatin1String("TRUE"));
  txtComment->setText(v.value(25));
}

// Runs under the Loading flag so the fill does not count as user edits. Done's destructor runs on
// every exit, including an Abort thrown by loadDefinition. It clears FReadFlg and FTypeChange,
// leaves the form unmodified after a reload and restores the earlier state otherwise, then updates
// the actions.
void TfrmJob::ShowDefine() {
  ui::WaitCursor wait;
  const bool read = FReadFlg;
  const bool wasModified = Modified();
  SetLoading(true);
  struct Done {
    TfrmJob* w;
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
    // The snapshot is taken right after loading, so IsChanged and SaveValue compare against the
    // stored job. CurrentJob(true), procKind(true) and actionChangedFromSnapshot all depend on it.
    for (TkxComboBox* c : {cmbType, cmbClsSchema, static_cast<TkxComboBox*>(cmbClsObject),
                           static_cast<TkxComboBox*>(cmbObjSchema), static_cast<TkxComboBox*>(cmbObjPackage),
                           static_cast<TkxComboBox*>(cmbObjObject), cmbRunTimeType,
                           static_cast<TkxComboBox*>(cmbQueSchema), static_cast<TkxComboBox*>(cmbQueObject),
                           static_cast<TkxComboBox*>(cmbAgent), static_cast<TkxComboBox*>(cmbFilSchema),
                           static_cast<TkxComboBox*>(cmbFilObject), static_cast<TkxComboBox*>(cmbSchSchema),
                           static_cast<TkxComboBox*>(cmbSchObject), cmbStyle})
      c->Save();
    for (TkxStrEdit* e : {txtRemote, txtFile, txtRepeat, txtStDate, txtEdDate, txtCond, txtComment}) e->Save();
    for (TkxRadioButton* r : {rdoProcedure, rdoPackage, rdoRemote, rdoName}) r->Save();
    chkEnabled->Save();
    chkAutoDrop->Save();
    fraPLSQL->txtSQL()->Save();
  }
  // The source text is refilled when its page is current or the window works in smText mode.
  if (OnSourcePage() || SourceMode == smText) FillSource(true);
  // The snapshot follows a rebuild only: values typed before a page change
  // still count as changed at the compile.
  if (read || FTypeChange) {
    // The grid is rebuilt only after a reload or a flagged action change, and its own snapshot is
    // retaken, so BuildAlter's row-count and value comparisons start from the rebuilt rows.
    rebuildArguments();
    grdArgument->Save();
  }
}

// Asks before throwing away edits only when the form is modified. FReadFlg makes the next
// ShowDefine read the job again and retake the snapshot.
void TfrmJob::Reload(QObject*) {
  if (Modified() && AppMessageBox(QStringLiteral("全ての変更を取り消しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO) !=
                        ui::IDYES)
    return;
  FReadFlg = true;
  pagObjectChange();
}

// Marks the next ShowDefine as a reload, through const_cast because the method is const, and
// always returns true.
bool TfrmJob::NoChangeReloads() const {
  const_cast<TfrmJob*>(this)->FReadFlg = true;
  return true;
}

// With snapshot set it reads the radios' saved states, otherwise their live states. The checks run
// package, remote, then named program, and fall back to procedure when none of these is set.
JobProcKind TfrmJob::procKind(bool snapshot) const {
  auto checked = [snapshot](TkxRadioButton* r) { return snapshot ? r->SaveValue : r->isChecked(); };
  if (checked(rdoPackage)) return jpPackage;
  if (checked(rdoRemote)) return jpRemote;
  if (checked(rdoName)) return jpName;
  return jpProcedure;
}

// The mode always follows the live type and radio, not the snapshot.
JobArgMode TfrmJob::ArgMode() const { return JobArgumentMode(cmbType->currentText(), procKind(false)); }

// Compares only the controls that make up the current action. For example in package mode a
// switched radio or an edited schema, package or object counts, while an edited remote text does
// not. Types other than the four shown answer false.
bool TfrmJob::actionChangedFromSnapshot() const {
  const QString t = cmbType->currentText();
  if (jobeditorScriptType(t)) return fraPLSQL->txtSQL()->IsChanged();
  if (t == kStoredProcedure) {
    switch (procKind(false)) {
      case jpProcedure: return rdoProcedure->IsChanged() || cmbObjSchema->IsChanged() || cmbObjObject->IsChanged();
      case jpPackage:
        return rdoPackage->IsChanged() || cmbObjSchema->IsChanged() || cmbObjPackage->IsChanged() ||
               cmbObjObject->IsChanged();
      case jpRemote: return rdoRemote->IsChanged() || txtRemote->IsChanged();
      case jpName: return rdoName->IsChanged() || cmbObjSchema->IsChanged() || cmbObjObject->IsChanged();
    }
  }
  if (t == kChain) return cmbObjSchema->IsChanged() || cmbObjObject->IsChanged();
  if (t == kExecutable) return txtFile->IsChanged();
  return false;
}

// Gathers the definition page into JobFormInput for CheckJobInput. On a failure it warns, moves to
// the definition page and focuses the named control, then aborts.
void TfrmJob::CheckInput() {
  JobFormInput in;
  in.type = cmbType->currentText();
  in.plsql = fraPLSQL->txtSQL()->Text();
  in.proc = procKind(false);
  in.objSchema = cmbObjSchema->currentText();
  in.objPackage = cmbObjPackage->currentText();
  in.objObject = cmbObjObject->currentText();
  in.remote = txtRemote->text();
  in.file = txtFile->text();
  in.runTime = cmbRunTimeType->currentText();
  in.queSchema = cmbQueSchema->currentText();
  in.queObject = cmbQueObject->currentText();
  in.fwSchema = cmbFilSchema->currentText();
  in.fwObject = cmbFilObject->currentText();
  in.schSchema = cmbSchSchema->currentText();
  in.schObject = cmbSchObject->currentText();
  const JobCheck c = CheckJobInput(in);
  if (!c.message.isEmpty()) {
    AppMessageBox(c.message, ui::MB_ICONWARNING);
    // Signals are blocked around the page switch so the page-change handling does not run during a
    // failed check.
    pagObject()->blockSignals(true);
    pagObject()->setCurrentWidget(tabDefine());
    pagObject()->blockSignals(false);
    // The memo frame is named fraPLSQL, but its editor is the widget that takes focus; every other
    // name is found among the window's children.
    QWidget* target = c.control == QLatin1String("fraPLSQL") ? static_cast<QWidget*>(fraPLSQL->txtSQL())
                                                              : findChild<QWidget*>(c.control);
    if (target) target->setFocus();
    Abort();
  }
  // The argument page follows a changed action before the script is built.
  QWidget* page = pagObject()->currentWidget();
  if (page == tabDefine() || page == tabArgument) {
    // From the argument page only a flagged change triggers the refresh, while from the definition
    // page a difference from the snapshot also does.
    if (FTypeChange || (page == tabDefine() && actionChangedFromSnapshot())) pagObjectChange();
  }
}

// Grid row r is table row r - 1, because the grid keeps one fixed header row. Hidden rows are
// skipped, so the hidden spare row adds no argument, and a column index of -1 reads as empty text.
QList<JobArgRow> TfrmJob::gridRows() const {
  QList<JobArgRow> rows;
  auto cell = [this](int col, int row) { return col < 0 ? QString() : grdArgument->Cells(col, row); };
  for (int r = 1; r < grdArgument->RowCount(); ++r) {
    if (grdArgument->isRowHidden(r - 1)) continue;
    rows << JobArgRow{cell(L_iGridColName, r), cell(L_iGridColType, r), cell(L_iGridColDefault, r),
                      cell(L_iGridColValue, r)};
  }
  return rows;
}

// With old set, every value comes from the snapshot (SaveValue), otherwise from the live controls.
// The two records are what BuildAlter compares.
TJobInf TfrmJob::CurrentJob(bool old) const {
  TJobInf j;
  j.sSchema = SchemaText();
  j.sObject = NameText();
  auto text = [old](const TkxComboBox* c) { return old ? c->SaveValue : c->currentText(); };
  auto etext = [old](const TkxStrEdit* e) { return old ? e->SaveValue : e->text(); };
  const QString type = text(cmbType);
  j.wJobType = JobTypeOf(type);
  j.sClsSchema = text(cmbClsSchema);
  j.sClsObject = text(cmbClsObject);
  if (jobeditorScriptType(type)) {
    j.wAction.wActionType = TActionType(j.wJobType);
    const QString sql = old ? fraPLSQL->txtSQL()->SaveValue() : fraPLSQL->txtSQL()->Text();
    // A script body becomes one sSQL entry per line, split on line feeds.
    j.wAction.sSQL = sql.split(QLatin1Char('\n'));
  } else if (type == kStoredProcedure) {
    j.wAction.wActionType = actSTORED_PROCEDURE;
    switch (procKind(old)) {
      // The package case falls through so that it also fills the schema and object. A named
      // program fills the job's program fields instead of the action.
      case jpPackage: j.wAction.sPackage = text(cmbObjPackage); [[fallthrough]];
      case jpProcedure:
        j.wAction.sSchema = text(cmbObjSchema);
        j.wAction.sObject = text(cmbObjObject);
        break;
      case jpRemote: j.wAction.sRemote = etext(txtRemote); break;
      case jpName:
        j.sPgSchema = text(cmbObjSchema);
        j.sPgObject = text(cmbObjObject);
        break;
    }
  } else if (type == kChain) {
    j.wAction.wActionType = actCHAIN;
    j.wAction.sSchema = text(cmbObjSchema);
    j.wAction.sObject = text(cmbObjObject);
  } else if (type == kExecutable) {
    j.wAction.wActionType = actEXECUTABLE;
    j.wAction.sFile = etext(txtFile);
  }
  // Only the fields of the selected run-time kind are read. For example a schedule job carries
  // only the schedule schema and object, with no dates.
  j.wRunTimeType = JobRunTimeType(text(cmbRunTimeType));
  switch (j.wRunTimeType) {
    case rttIMMEDIATE: break;
    case rttONETIME: j.sStDate = etext(txtStDate); break;
    case rttREPEAT:
      j.sRepeat = etext(txtRepeat);
      j.sStDate = etext(txtStDate);
      j.sEdDate = etext(txtEdDate);
      break;
    case rttQUE:
      j.sStDate = etext(txtStDate);
      j.sEdDate = etext(txtEdDate);
      j.sCond = etext(txtCond);
      j.sQueSchema = text(cmbQueSchema);
      j.sQueObject = text(cmbQueObject);
      j.sQueAgent = text(cmbAgent);
      break;
    case rttFILEWATCHER:
      j.sStDate = etext(txtStDate);
      j.sEdDate = etext(txtEdDate);
      j.sCond = etext(txtCond);
      j.sFWSchema = text(cmbFilSchema);
      j.sFWObject = text(cmbFilObject);
      break;
    case rttSCHEDULE:
      j.sSchSchema = text(cmbSchSchema);
      j.sSchObject = text(cmbSchObject);
      break;
  }
  const QString style = text(cmbStyle);
  j.wJobStyle = style == QLatin1String("REGULAR") ? styREGULAR : style == QLatin1String("LIGHTWEIGHT") ? styLIGHTWEIGHT : styNONE;
  j.bEnabled = old ? chkEnabled->SaveValue == Qt::Checked : chkEnabled->isChecked();
  j.bAutoDrop = old ? chkAutoDrop->SaveValue == Qt::Checked : chkAutoDrop->isChecked();
  j.sComment = etext(txtComment);
  // Arguments are read only for the live record; BuildAlter builds the old record's arguments from
  // the stored count.
  if (!old) j.wArgument = JobArguments(FGridMode, gridRows());
  return j;
}

void TfrmJob::appendCall(QStringList& s, int kind, const TJobStructure& job) const {
  AppendJobBlock(s, kind, job, dbVerEx());
}

// A create script comes from the live controls alone, as one sqlCreateJob block.
void TfrmJob::BuildCreate(QStringList& s) {
  TJobStructure job;
  job.JobInf.push_back(CurrentJob(false));
  appendCall(s, sqlCreateJob, job);
}

// Builds the alter from the live record and the snapshot record. Style is blanked in both, so it
// never takes part.
void TfrmJob::BuildAlter(QStringList& s) {
  TJobStructure job;
  TJobInf n = CurrentJob(false);
  TJobInf o = CurrentJob(true);
  // The style is fixed once the job exists.
  n.wJobStyle = o.wJobStyle = styNONE;
  // Switching into or out of the named-program radio counts as a type change even when
  // STORED_PROCEDURE stays selected.
  const bool typeDiffers = cmbType->IsChanged() ||
                           (cmbType->currentText() == kStoredProcedure && rdoName->isChecked() != rdoName->SaveValue);
  n.bTypeChange = typeDiffers;
  n.bActionChange = cmbType->IsChanged() || actionChangedFromSnapshot();
  // Old argument count: the label, or the program's arguments for a program job.
  const QString label = lblArgNum->text().mid(QStringLiteral("引数の数：").size());
  bool isInt = false;
  int oldCount = label.toInt(&isInt);
  if (!isInt) {
    oldCount = 0;
    TJobStructure a;
    a.ProgramInf.emplace_back();
    a.ProgramInf.back().sSchema = cmbObjSchema->SaveValue;
    a.ProgramInf.back().sObject = cmbObjObject->SaveValue;
    QString sql;
    GetJobSQL(sql, sqlSelProgramArg, a, dbVerEx());
    auto q = NewQuery(sql);
    q->paramByName(QStringLiteral("OWNER")).setAsWideString(cmbObjSchema->SaveValue);
    q->paramByName(QStringLiteral("NAME")).setAsWideString(cmbObjObject->SaveValue);
    q->open();
    while (!q->eof()) {
      ++oldCount;
      q->next();
    }
    q->close();
  }
  o.wArgument.iArgumentNum = oldCount;
  // The old record gets one empty detail per stored argument; a negative count becomes zero
  // details.
  o.wArgument.wDetails.assign(size_t(std::max(0, oldCount)), TArgumentDetails{});
  bool valueChanged = false;
  // A changed row count counts as a value change. Otherwise only value cells of rows that existed
  // at the snapshot are compared, and the loop stops at the first difference.
  if (grdArgument->SaveRowCount() != grdArgument->RowCount()) valueChanged = true;
  for (int r = 1; r < grdArgument->RowCount() && !valueChanged && L_iGridColValue >= 0; ++r)
    if (r < grdArgument->SaveRowCount() && grdArgument->GetIsChangedCell(L_iGridColValue, r)) valueChanged = true;
  // The arguments are reinitialised when the type or the action changed. They are updated when the
  // count differs from the stored one or any value changed.
  n.bArgInit = typeDiffers || actionChangedFromSnapshot();
  n.bArgUpd = n.wArgument.iArgumentNum != oldCount || valueChanged;
  job.JobInf.push_back(n);
  job.JobInfOld.push_back(o);
  // skipEmpty leaves an alter that changes nothing out of the script.
  AppendJobBlock(s, sqlAlterJob, job, dbVerEx(), true);
}

// Fixes the argument mode and column layout from the live controls, then refills the rows. Updates
// stay off until the Resume destructor, which runs on any exit, and signals are blocked so the
// fill does not reach itemChanged.
void TfrmJob::rebuildArguments() {
  const JobArgMode mode = ArgMode();
  FGridMode = mode;
  grdArgument->setUpdatesEnabled(false);
  struct Resume {
    TkxStringGrid* g;
    ~Resume() {
      g->setUpdatesEnabled(true);
      g->viewport()->update();
    }
  } resume{grdArgument};
  const QSignalBlocker block(grdArgument);
  // The name box shows the procedure or program name, the remote text or the file, depending on
  // the mode.
  txtFncName->setText(mode == amDeclared || mode == amProgram ? cmbObjObject->currentText()
                      : mode == amRemote                      ? txtRemote->text()
                      : mode == amExecutable                  ? txtFile->text()
                                                              : QString());
  // Rows can be added, deleted and moved only for remote and executable actions, whose arguments
  // are plain values with no declaration to follow.
  tolInsDel->setVisible(mode == amRemote || mode == amExecutable);
  QStringList headers;
  // Each mode fixes which columns exist. A column index of -1 is never written, read or made
  // editable; amNone shows four headers but sets every index to -1.
  switch (mode) {
    case amDeclared:
      headers = {QStringLiteral("名前"), QStringLiteral("データ型"), QStringLiteral("値")};
      L_iGridColName = 0, L_iGridColType = 1, L_iGridColDefault = -1, L_iGridColValue = 2;
      break;
    case amProgram:
      headers = {QStringLiteral("名前"), QStringLiteral("データ型"), QStringLiteral("デフォルト値"), QStringLiteral("値")};
      L_iGridColName = 0, L_iGridColType = 1, L_iGridColDefault = 2, L_iGridColValue = 3;
      break;
    case amRemote:
    case amExecutable:
      headers = {QStringLiteral("値")};
      L_iGridColName = L_iGridColType = L_iGridColDefault = -1, L_iGridColValue = 0;
      break;
    case amNone:
      headers = {QStringLiteral("名前"), QStringLiteral("データ型"), QStringLiteral("デフォルト値"), QStringLiteral("値")};
      L_iGridColName = L_iGridColType = L_iGridColDefault = L_iGridColValue = -1;
      break;
  }
  grdArgument->setRowCount(0);
  grdArgument->SetColCount(int(headers.size()));
  grdArgument->SetHeader(headers);
  for (int c = 0; c < headers.size(); ++c) grdArgument->setColumnWidth(c, mode == amNone ? 107 : 100);

  QList<JobArgRow> rows;
  TfrmObject* o = OwnerForm();
  // Runs sqlSelJobArg for this job and calls each on every row whose field 7 is not null,
  // returning how many it passed. A no-op callback turns it into a count of stored arguments.
  auto jobArgs = [&](auto&& each) {
    TJobStructure empty;
    QString sql;
    GetJobSQL(sql, sqlSelJobArg, empty, dbVerEx());
    auto q = NewQuery(sql);
    q->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
    q->paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
    q->open();
    int n = 0;
    try {
      while (!q->eof()) {
        // The outer join gives a job without stored arguments one empty row.
        if (!q->field(7).isNull()) {
          ++n;
          each(*q);
        }
        q->next();
      }
    } catch (...) {
      q->close();
      throw;
    }
    q->close();
    return n;
  };
  // Lists the declared arguments of a resolved procedure; an unresolved name gives none. For a
  // package procedure the package goes in NAME and the procedure in PRCNAME. The value slot holds
  // field 4, which the matching below reads as the declared position.
  auto declared = [&](const JobProcName& p) {
    QList<JobArgRow> out;
    if (!p.found) return out;
    TJobStructure a;
    a.ArgumentOption.bPackage = !p.package.isEmpty();
    QString sql;
    GetJobSQL(sql, sqlSelJobArgDetail, a, dbVerEx());
    auto q = NewQuery(sql);
    q->paramByName(QStringLiteral("OWNER")).setAsWideString(p.schema);
    q->paramByName(QStringLiteral("NAME")).setAsWideString(p.package.isEmpty() ? p.object : p.package);
    if (a.ArgumentOption.bPackage) q->paramByName(QStringLiteral("PRCNAME")).setAsWideString(p.object);
    q->open();
    while (!q->eof()) {
      out << JobArgRow{q->field(3).asString(), q->field(5).asString(), QString(), q->field(4).asString()};
      q->next();
    }
    q->close();
    return out;
  };
  if (o && mode == amDeclared) {
    const bool actionEdited = cmbObjSchema->IsChanged() || cmbObjPackage->IsChanged() || cmbObjObject->IsChanged() ||
                              rdoProcedure->IsChanged() || rdoPackage->IsChanged();
    // Declared arguments are used as they stand for a new job, after an action edit, or when the
    // job stores no arguments; otherwise the stored values are matched to them.
    bool fresh = IsNew() || actionEdited;
    if (!fresh) fresh = jobArgs([](db::Query&) {}) == 0;
    if (fresh) {
      // The name is qualified as schema.package.object or schema.object and then resolved the same
      // way as a loaded action.
      const QString name = rdoPackage->isChecked()
                               ? QualifyName(cmbObjSchema->currentText(),
                                             QualifyName(cmbObjPackage->currentText(), cmbObjObject->currentText(), 0), 0)
                               : QualifyName(cmbObjSchema->currentText(), cmbObjObject->currentText(), 0);
      for (JobArgRow r : declared(splitProcedureName(name))) {
        // The value slot held the declared position, so it is cleared before the row is shown.
        r.value.clear();
        rows << r;
      }
    } else {
      QList<QStringList> stored;
      QString action;
      jobArgs([&](db::Query& q) {
        action = q.field(5).asString();
        stored << QStringList{q.field(6).asString(), q.field(7).asString(), q.field(8).asString(), q.field(9).asString()};
      });
      const QList<JobArgRow> decl = declared(splitProcedureName(action));
      // Stored and declared arguments are paired in order, and stored rows past the last
      // declaration are not shown. When positions agree the declared name and type are shown,
      // otherwise the stored ones; the stored value is used either way.
      int k = 0;
      for (const QStringList& s : stored) {
        if (k >= decl.size()) break;
        const JobArgRow& d = decl[k++];
        // Declared position (kept in `value` of the declaration) against the job's.
        if (!s[1].isEmpty() && !d.value.isEmpty() && s[1] == d.value)
          rows << JobArgRow{d.name, d.type, QString(), s[3]};
        else
          rows << JobArgRow{s[0], s[2], QString(), s[3]};
      }
    }
  } else if (o && mode == amProgram) {
    // A fresh program job lists the program's own arguments with their default values and no
    // value; otherwise the stored job arguments are read with the program argument columns.
    bool fresh = IsNew() || cmbObjSchema->IsChanged() || cmbObjPackage->IsChanged() || cmbObjObject->IsChanged();
    if (!fresh) fresh = jobArgs([](db::Query&) {}) == 0;
    if (fresh) {
      TJobStructure a;
      QString sql;
      GetJobSQL(sql, sqlSelProgramArg, a, dbVerEx());
      auto q = NewQuery(sql);
      q->paramByName(QStringLiteral("OWNER")).setAsWideString(cmbObjSchema->currentText());
      q->paramByName(QStringLiteral("NAME")).setAsWideString(cmbObjObject->currentText());
      q->open();
      while (!q->eof()) {
        rows << JobArgRow{q->field(2).asString(), q->field(4).asString(), q->field(5).asString(), QString()};
        q->next();
      }
      q->close();
    } else {
      jobArgs([&](db::Query& q) {
        // Rows whose program argument name is null give no grid row.
        if (!q.field(10).isNull())
          rows << JobArgRow{q.field(10).asString(), q.field(12).asString(), q.field(13).asString(),
                            q.field(9).asString()};
      });
    }
  } else if (o && !IsNew() && (mode == amRemote || mode == amExecutable)) {
    const QString type = cmbType->currentText();
    jobArgs([&](db::Query& q) {
      const QString action = q.field(5).asString();
      // Only stored values of the same job type are reused, and only when the stored action is the
      // current file or remote text. For remote, the action must also not resolve to a local
      // procedure, so a procedure switched to remote starts with no values.
      if (q.field(4).asString() != type || q.field(9).isNull()) return;
      if (mode == amExecutable ? action == txtFile->text()
                               : (action == txtRemote->text() && !splitProcedureName(action).found))
        rows << JobArgRow{QString(), QString(), QString(), q.field(9).asString()};
    });
  }
  // One header row plus the data rows, plus one spare when there are none: 0 rows give 2 and 3
  // rows give 4.
  grdArgument->SetRowCount(int(rows.size()) + 1 + (rows.isEmpty() ? 1 : 0));
  int r = 1;
  for (const JobArgRow& a : rows) {
    if (L_iGridColName >= 0) grdArgument->SetCells(L_iGridColName, r, a.name);
    if (L_iGridColType >= 0) grdArgument->SetCells(L_iGridColType, r, a.type);
    if (L_iGridColDefault >= 0) grdArgument->SetCells(L_iGridColDefault, r, a.defaultValue);
    if (L_iGridColValue >= 0) grdArgument->SetCells(L_iGridColValue, r, a.value);
    ++r;
  }
  finishGrid(int(rows.size()));
}

// Each cell is set to its own text, then only the value column keeps ItemIsEditable. With
// L_iGridColValue at -1 no cell is editable.
void TfrmJob::finishGrid(int added) {
  // Only values are typed in: the other cells are read-only.
  for (int r = 1; r < grdArgument->RowCount(); ++r)
    for (int c = 0; c < grdArgument->ColCount(); ++c) {
      grdArgument->SetCells(c, r, grdArgument->Cells(c, r));
      if (QTableWidgetItem* it = grdArgument->item(r - 1, c)) {
        Qt::ItemFlags f = it->flags();
        it->setFlags(c == L_iGridColValue ? (f | Qt::ItemIsEditable) : (f & ~Qt::ItemIsEditable));
      }
    }
  // Without a row the one spare row stays, hidden.
  if (grdArgument->RowCount() > 1) grdArgument->setRowHidden(0, added == 0);
  grdArgument->SetCanEdit(L_iGridColValue >= 0);
  // If the form was not modified before, moving the cursor to the first value cell leaves it
  // unmodified.
  const bool was = Modified();
  if (grdArgument->RowCount() > 1 && added > 0) grdArgument->SetCurrent(std::max(0, L_iGridColValue), 1);
  if (!was) SetModified(false);
}

// Editing is allowed only in the value column of a data row.
void TfrmJob::grdArgumentSelectCell(int col, int row) {
  const bool on = row >= 1 && L_iGridColValue >= 0 && col == L_iGridColValue;
  grdArgument->SetCanEdit(on);
  UpdateEditorActions();
}

// Inserts at the current row, at least row 1. When only the hidden spare row exists, it is shown
// instead of adding a row. finishGrid(1) resets the flags and keeps row 1 visible.
void TfrmJob::actArgInsertExecute() {
  grdArgument->setFocus();
  const int cur = std::max(1, grdArgument->Row());
  if (grdArgument->RowCount() > 1 && grdArgument->isRowHidden(0)) {
    grdArgument->setRowHidden(0, false);
  } else {
    grdArgument->InsertRow(cur);
  }
  finishGrid(1);
  grdArgument->SetCurrent(0, cur);
  SetModifiedByUser();
}

// Ignores the header, rows out of range and hidden rows. With a single data row (RowCount 2) it
// clears that row and hides it, keeping the spare row that gridRows skips.
void TfrmJob::actArgDeleteExecute() {
  const int cur = grdArgument->Row();
  if (cur < 1 || cur >= grdArgument->RowCount() || grdArgument->isRowHidden(cur - 1)) return;
  if (grdArgument->RowCount() == 2) {
    grdArgument->SetCells(0, 1, QString());
    grdArgument->setRowHidden(0, true);
  } else {
    grdArgument->setFocus();
    grdArgument->DeleteRow(cur);
  }
  SetModifiedByUser();
}

// Moves rows 2 to RowCount - 1 up by one and keeps the cursor on the moved row.
void TfrmJob::actArgUpExecute() {
  const int cur = grdArgument->Row();
  if (cur <= 1 || cur >= grdArgument->RowCount()) return;
  grdArgument->MoveRow(cur, cur - 1);
  grdArgument->SetCurrent(0, cur - 1);
  SetModifiedByUser();
}

// Moves rows 1 to RowCount - 2 down by one; the last row cannot move further.
void TfrmJob::actArgDownExecute() {
  const int cur = grdArgument->Row();
  if (cur < 1 || cur >= grdArgument->RowCount() - 1) return;
  grdArgument->MoveRow(cur, cur + 1);
  grdArgument->SetCurrent(0, cur + 1);
  SetModifiedByUser();
}

// Asks with No as the default and offers FORCE and DEFER. The drop call is wrapped in BEGIN ...
// END; and run on the owner link. The form is marked unmodified before it exits.
void TfrmJob::actDeleteExecute() {
  if (IsNew()) return;
  bool force = false, defer = false;
  if (MessageBoxWithChecks(QStringLiteral("ジョブを削除しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2,
                           {{QStringLiteral("FORCE オプション"), &force}, {QStringLiteral("DEFER オプション"), &defer}}) !=
      ui::IDYES)
    return;
  {
    ui::WaitCursor wait;
    TJobStructure job;
    job.JobInf.emplace_back();
    job.JobInf.back().sSchema = SchemaText();
    job.JobInf.back().sObject = NameText();
    job.DropOption.bForce = force;
    job.DropOption.bDefer = defer;
    QString text;
    GetJobSQL(text, sqlDropJob, job, dbVerEx());
    OwnerLink()->ExecuteSQL(QStringLiteral("BEGIN ") + text + QStringLiteral(" END;"));
  }
  AppMessageBox(QStringLiteral("ジョブが削除されました。"), ui::MB_ICONINFORMATION);
  SetModified(false);
  actExitExecute();
}

// Offers the USE CURRENT SESSION option, runs the job by name in a BEGIN ... END; block, then
// calls ShowDefine, which reloads the definition only when FReadFlg is set.
void TfrmJob::actRunExecute() {
  bool current = false;
  if (MessageBoxWithChecks(QStringLiteral("実行しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO,
                           {{QStringLiteral("USE CURRENT SESSION オプション"), &current}}) != ui::IDYES)
    return;
  ui::WaitCursor wait;
  TJobStructure job;
  job.JobInf.emplace_back();
  job.JobInf.back().sSchema = SchemaText();
  job.JobInf.back().sObject = NameText();
  job.RunOption.bUseCurrent = current;
  QString text;
  GetJobSQL(text, sqlRunJob, job, dbVerEx());
  OwnerLink()->ExecuteSQL(QStringLiteral("BEGIN ") + text + QStringLiteral(" END;"));
  ShowDefine();
}

// Offers FORCE, stops the job by name the same way Run runs it, then refreshes through ShowDefine.
void TfrmJob::actStopExecute() {
  bool force = false;
  if (MessageBoxWithChecks(QStringLiteral("停止しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO,
                           {{QStringLiteral("FORCE オプション"), &force}}) != ui::IDYES)
    return;
  ui::WaitCursor wait;
  TJobStructure job;
  job.JobInf.emplace_back();
  job.JobInf.back().sSchema = SchemaText();
  job.JobInf.back().sObject = NameText();
  job.StopOption.bForce = force;
  QString text;
  GetJobSQL(text, sqlStopJob, job, dbVerEx());
  OwnerLink()->ExecuteSQL(QStringLiteral("BEGIN ") + text + QStringLiteral(" END;"));
  ShowDefine();
}

}  // namespace kx::sched
