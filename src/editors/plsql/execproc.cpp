/*
 * Runs a stored program with the values typed into a parameter tree and writes the values after
 * the run, any table rows and the DBMS_OUTPUT lines into the output pane. The constructor loads
 * the subprogram list and the parameter tree, then probes DBMS_DEBUG to decide whether the debug
 * button is enabled. A plain run prepares FqryExec from a CallPlan and runs it on the UI thread. A
 * debug run runs the same query on a TtrdExec worker and opens the debugger window. Both paths end
 * in ShowResult, which reads FqryExec's parameters before closing it.
 */
#include "editors/plsql/execproc.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/apphooks.h"
#include "app/frmobject.h"
#include "app/images.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/dicthelpers.h"
#include "common/kxcommondata.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/treeview.h"
#include "editors/plsql/debugwindow.h"
#include "editors/plsql/runnerio.h"
#include "editors/plsql/sourceeditor.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::plsql {
namespace {

const QString kRunning = QStringLiteral("ストアドプログラム実行中...");
const QString kNoDebugPackage = QStringLiteral("デバッグ実行に必要なパッケージが見つかりません。");

// Returns an invalid colour when there is no connection manager or the conversion fails, so the
// caller keeps the default palette; the low byte is red, e.g. rgb 0x00336699 gives red 0x99, green
// 0x66, blue 0x33.
QColor runnerSessionColor(int sid) {
  if (!ConectionMgr) return QColor();
  quint32 rgb = 0;
  if (!ColorToRGB(ConectionMgr->L_fncGetBackgroundColor(sid), &rgb)) return QColor();
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// A NULL field becomes an invalid QVariant, so the result text can tell NULL apart from an empty
// string.
QVariant fieldValue(db::Field& f) { return f.isNull() ? QVariant() : f.value(); }

void setStatus(const QString& text) {
  // Status text goes to panel 2 of the main window's status bar, and nothing happens when there is
  // no main window.
  if (TfrmMain* m = frmMain()) m->SetStatusText(2, text);
}

void setMainEnabled(bool on) {
  if (TfrmMain* m = frmMain()) m->setEnabled(on);
}

// A query on a connection with the text sent as written and the binds it names.
void runnerQuery(db::Query& q, const QString& sql) {
  // Closing first lets the same query object be reused for a new statement; with macro and escape
  // expansion off, the text reaches the server unchanged, and paramCreate makes every bind named
  // in the text exist for applyBinds.
  q.close();
  q.options().macroCreate = false;
  q.options().macroExpand = false;
  q.options().escapeExpand = false;
  q.options().paramCreate = true;
  q.setSQL(sql);
}

void applyBinds(db::Query& q, const std::vector<BindSpec>& binds) {
  for (const BindSpec& b : binds) {
    db::Param* p = q.params().findParam(b.name);
    // A bind the statement does not name is skipped rather than created.
    if (!p) continue;
    p->setDataType(b.type);
    p->setParamType(b.dir);
    if (b.size > 0) p->setSize(b.size);
    // An invalid value means NULL: the parameter is cleared after its type and direction are set,
    // so an OUT or IN OUT bind still has a type.
    if (!b.value.isValid()) {
      p->clear();
      continue;
    }
    switch (b.type) {
      case db::FieldType::ftInteger: p->setAsInteger(b.value.toInt()); break;
      case db::FieldType::ftFloat: p->setAsFloat(b.value.toDouble()); break;
      case db::FieldType::ftDateTime: p->setAsDateTime(b.value.toDateTime()); break;
      // The ftVarBytes case passes no size, unlike the default case, which passes b.size.
      case db::FieldType::ftVarBytes: p->setAsWideString(b.value.toString()); break;
      default: p->setAsWideString(b.value.toString(), b.size); break;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- worker

TtrdExec::TtrdExec(TfrmExecProc* OwnerForm, db::Query* Query, bool CanOpen)
    : FOwner(OwnerForm), FQuery(Query), FCanOpen(CanOpen) {
  // The status is set in the constructor, before start, so the window sees esRunning as soon as
  // the worker exists.
  OwnerForm->ExecStatus = esRunning;
}

void TtrdExec::run() {
  try {
    // Runs on the worker thread; every field written here is read by WorkerEnded only after wait()
    // has returned.
    FOwner->L_DebugErrors.clear();
    if (FCanOpen) {
      // A call that returns rows is opened; debugging is then turned off on the same session so
      // the fetched rows are not stepped.
      FQuery->open();
      // on the same session, from this thread: the worker owns the main connection now
      db::Query off(FQuery->connection());
      off.setSQL(QStringLiteral("BEGIN DBMS_DEBUG.DEBUG_OFF; END;"));
      off.execute();
    } else {
      FQuery->execute();
      // The debug block reports a caught error through the KX_DEBUG_ERROR bind; each line of it
      // becomes an entry of L_DebugErrors.
      const db::Param* e = FQuery->params().findParam(QStringLiteral("KX_DEBUG_ERROR"));
      const QString err = e && !e->isNull() ? e->asString() : QString();
      if (!err.isEmpty() && FOwner->ExecStatus != esEndComplite) {
        FOwner->L_DebugErrors = err.split(QLatin1Char('\n'));
        warningText = DebugErrorBoxText(FOwner->L_DebugErrors);
      }
    }
    FOwner->ExecStatus = esEndComplite;
  } catch (const std::exception& ex) {
    FOwner->ExecStatus = esEndError;
    errorText = QString::fromUtf8(ex.what());
    // When the error text contains ORA-06543, debugEnded is set and WorkerEnded shows the end
    // message in place of this error text.
    debugEnded = errorText.contains(QLatin1String("ORA-06543"));
  }
}

// ---------------------------------------------------------------- window

QString TfrmExecProc::CaptionFor(IObjectListWindow* owner, const QString& Schema, const QString& ObjectName) {
  // Schema, name and database name together make the caption, so the same program on another
  // database gets its own window.
  return QStringLiteral("ストアドプログラム実行 - ") + Schema + QLatin1Char('.') + ObjectName + QStringLiteral(" @ ") +
         (owner ? owner->DatabaseName() : QString());
}

TfrmExecProc* TfrmExecProc::Open(IObjectListWindow* owner, const QString& Schema, const QString& ObjectName,
                                 int ObjectType) {
  if (!owner) return nullptr;
  TfrmMain* m = frmMain();
  // An existing window with this caption stops a second one from opening, and nullptr is returned.
  if (m && m->FindWindow(staticMetaObject, CaptionFor(owner, Schema, ObjectName), true)) return nullptr;
  // The owner's widget becomes the QObject owner; OwnerForm() later resolves the object window
  // from it.
  auto* w = new TfrmExecProc(dynamic_cast<QObject*>(owner->Widget()), Schema, ObjectName, ObjectType);
  if (m) m->AddChildWindow(w);
  else w->show();
  return w;
}

TfrmExecProc::TfrmExecProc(QObject* owner, const QString& Schema, const QString& ObjectName, int ObjectType)
    : TkxForm(owner), FObjType(ObjectType), FSchema(Schema), FName(ObjectName) {
  setObjectName(QStringLiteral("frmExecProc"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(730, 404);
  // Controls are built before any step that fills them: the combos, tree and panel are used below.
  buildControls();
  InitForm();
  FOwnerObj = OwnerForm();
  CreateTaskButton();
  SetFormIcon(28);
  setWindowTitle(CaptionFor(OwnerLink(), Schema, ObjectName));
  SetTaskCaption(ObjectName);
  FcmbSchema->addItem(Schema);
  FtxtName->setText(ObjectName);
  if (FOwnerObj) {
    const QColor c = runnerSessionColor(FOwnerObj->MYSID());
    if (c.isValid()) {
      QPalette p = FpnlPersonalColor->palette();
      p.setColor(QPalette::Window, c);
      FpnlPersonalColor->setPalette(p);
    }
    // The run query is bound to the object window's main connection, the session where the program
    // is executed.
    FqryExec = std::make_unique<db::Query>(&FOwnerObj->dbsMain());
  } else {
    FqryExec = std::make_unique<db::Query>();
  }
  // The panel must be hidden or shown before LoadParameters, which decides between a member and a
  // standalone program from FpnlObj's hidden state.
  if (ObjectType == otProcedure || ObjectType == otFunction || ObjectType == otTrigger) {
    FpnlObj->hide();
    FcmbObj->clear();
  } else {
    FpnlObj->show();
    LoadSubPrograms();
    if (FcmbObj->count() > 0) {
      // Signals are blocked so selecting index 0 does not fire LoadParameters; it is called once,
      // explicitly, below.
      const QSignalBlocker b(FcmbObj);
      FcmbObj->setCurrentIndex(0);
    }
  }
  LoadParameters();
  ProbeDebug();
}

TfrmExecProc::~TfrmExecProc() {
  // a debug run still in its call keeps the window's query: wait for it
  if (FWorker) {
    FWorker->wait();
    delete FWorker;
  }
  if (FDebug) {
    // AllowClose comes before delete, the same order ShowResult uses before it closes the
    // debugger.
    FDebug->AllowClose();
    delete FDebug;
  }
}

void TfrmExecProc::buildControls() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  FpnlPersonalColor = new QWidget(this);
  FpnlPersonalColor->setObjectName(QStringLiteral("pnlPersonalColor"));
  FpnlPersonalColor->setFixedWidth(12);
  FpnlPersonalColor->setAutoFillBackground(true);
  top->addWidget(FpnlPersonalColor);
  FtolCmd = new QToolBar(this);
  FtolCmd->setObjectName(QStringLiteral("tolCmd"));
  FtolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Each button carries an icon from the action image list and sits in FtolCmd; the returned
  // pointer is kept in its field.
  auto button = [this](const char* name, const QString& caption, int image) {
    auto* b = new QToolButton(FtolCmd);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setIcon(app::ActionImage(image));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    FtolCmd->addWidget(b);
    return b;
  };
  FbtnExec = button("btnExec", QStringLiteral("実行(&E)"), 28);
  FbtnDebug = button("btnDebug", QStringLiteral("&DEBUG"), 43);
  FbtnExit = button("btnExit", QStringLiteral("終了(&X)"), 42);
  top->addWidget(FtolCmd);
  auto* pnlName = new QWidget(this);
  pnlName->setObjectName(QStringLiteral("pnlName"));
  auto* nl = new QHBoxLayout(pnlName);
  nl->setContentsMargins(8, 2, 4, 2);
  nl->addWidget(new QLabel(QStringLiteral("スキーマ"), pnlName));
  FcmbSchema = new QComboBox(pnlName);
  FcmbSchema->setObjectName(QStringLiteral("cmbSchema"));
  FcmbSchema->setMinimumWidth(120);
  nl->addWidget(FcmbSchema);
  nl->addWidget(new QLabel(QStringLiteral("名前"), pnlName));
  FtxtName = new QLineEdit(pnlName);
  FtxtName->setObjectName(QStringLiteral("txtName"));
  FtxtName->setMinimumWidth(180);
  nl->addWidget(FtxtName, 1);
  // The schema and name fields only display the target, so their panel is disabled.
  pnlName->setEnabled(false);
  top->addWidget(pnlName, 1);
  lay->addLayout(top);

  FpnlObj = new QWidget(this);
  FpnlObj->setObjectName(QStringLiteral("pnlObj"));
  auto* ol = new QHBoxLayout(FpnlObj);
  ol->setContentsMargins(4, 2, 4, 2);
  ol->addWidget(new QLabel(QStringLiteral(" サブプログラム"), FpnlObj));
  FcmbObj = new QComboBox(FpnlObj);
  FcmbObj->setObjectName(QStringLiteral("cmbObj"));
  FcmbObj->setMinimumWidth(240);
  ol->addWidget(FcmbObj);
  ol->addStretch(1);
  lay->addWidget(FpnlObj);

  Fspl1 = new QSplitter(Qt::Vertical, this);
  Fspl1->setObjectName(QStringLiteral("spl1"));
  Fspl1->setChildrenCollapsible(false);
  FlstParam = new TkxTreeView(Fspl1);
  FlstParam->setObjectName(QStringLiteral("lstParam"));
  FlstParam->setColumnCount(3);
  FlstParam->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("タイプ"), QStringLiteral("値")});
  FlstParam->setColumnWidth(0, 200);
  FlstParam->setColumnWidth(1, 110);
  FlstParam->header()->setStretchLastSection(true);
  FlstParam->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FlstParam->setSelectionMode(QAbstractItemView::SingleSelection);
  FlstParam->setAllColumnsShowFocus(true);
  FlstParam->installEventFilter(this);
  // The value editor is a child of the tree's viewport and is positioned over column 2 by
  // placeEditor, not by a layout.
  FtxtParam = new QLineEdit(FlstParam->viewport());
  FtxtParam->setObjectName(QStringLiteral("txtParam"));
  FtxtParam->setFrame(false);
  FtxtParam->hide();
  FtxtParam->installEventFilter(this);
  FtxtOutput = new QPlainTextEdit(Fspl1);
  FtxtOutput->setObjectName(QStringLiteral("txtOutput"));
  FtxtOutput->setReadOnly(true);
  FtxtOutput->setPlainText(QStringLiteral("【 デバッグ情報 】\n\nDBMS_OUTPUT.PUT_LINE 関数を利用したデバッグ情報を表示します。"));
  Fspl1->addWidget(FlstParam);
  Fspl1->addWidget(FtxtOutput);
  // Starting sizes follow the initial height of 404: the parameter list gets 239 and the output
  // pane 165.
  Fspl1->setSizes({404 - 165, 165});
  lay->addWidget(Fspl1, 1);

  // Button actions run through ui::guarded, so an exception from a click is handled there and does
  // not leave the slot.
  connect(FbtnExec, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnExecClick(); }); });
  connect(FbtnDebug, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnDebugClick(); }); });
  connect(FbtnExit, &QToolButton::clicked, this, &QWidget::close);
  connect(FcmbObj, &QComboBox::currentIndexChanged, this, [this] {
    // An empty current text, as while the combo is cleared, does not trigger a reload.
    if (!FcmbObj->currentText().isEmpty()) ui::guarded([this] { LoadParameters(); });
  });
  connect(FlstParam, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* cur) { lstParamChange(cur); });
  // Resizing a column or scrolling moves the row under the editor, so the editor is placed again.
  connect(FlstParam->header(), &QHeaderView::sectionResized, this, [this] { placeEditor(); });
  connect(FlstParam->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEditor(); });
}

void TfrmExecProc::showEvent(QShowEvent* e) {
  TkxForm::showEvent(e);
  if (FShown) return;
  FShown = true;
  // Minimum button widths are set once, on the first show.
  for (QToolButton* b : {FbtnExec, FbtnDebug, FbtnExit}) b->setMinimumWidth(78);
}

// isVisibleTo is used instead of isVisible so the answer is right before the window is shown; a
// hidden panel means no subprogram, i.e. an empty string.
QString TfrmExecProc::SubProgramText() const { return FpnlObj->isVisibleTo(const_cast<TfrmExecProc*>(this)) ? FcmbObj->currentText() : QString(); }

// Fills FSubPrograms and the combo in the same sorted order, so a combo index is also an index
// into FSubPrograms.
void TfrmExecProc::LoadSubPrograms() {
  FSubPrograms.clear();
  if (!FOwnerObj) return;
  const QString sql = SubProgramQuery(FOwnerObj->DBVer(), FSchema, FName, FObjType);
  // Below the 120100 version threshold the query takes the schema as a bind; otherwise it is run
  // without binds.
  db::Query& q = FOwnerObj->DBVer() < 120100 ? FOwnerObj->OpenSQL(sql, QStringList{FSchema}) : FOwnerObj->OpenSQL(sql);
  while (!q.eof()) {
    FSubPrograms << SubProgram{q.field(0).asString(), q.field(1).asString()};
    q.next();
  }
  q.close();
  SortSubPrograms(FSubPrograms);
  // Refilling the combo with signals blocked keeps it from reloading parameters for each
  // intermediate index.
  const QSignalBlocker b(FcmbObj);
  FcmbObj->clear();
  FcmbObj->addItems(SubProgramNames(FSubPrograms));
}

void TfrmExecProc::LoadParameters() {
  // The editor is hidden and FPreNode cleared before the items are deleted, so CommitEditor never
  // writes into a deleted item.
  FtxtParam->hide();
  FPreNode = nullptr;
  // Blocking the tree's signals keeps clear() from firing currentItemChanged, and with it
  // lstParamChange, on items being destroyed.
  const QSignalBlocker block(FlstParam);
  ui::WaitCursor wait;
  FTree.clear();
  FNodes.clear();
  FlstParam->clear();
  if (!FOwnerObj) return;
  const bool member = !FpnlObj->isHidden();
  const SubProgram* sub = nullptr;
  if (member) {
    const int i = FcmbObj->currentIndex();
    // A member with no valid combo selection leaves the tree empty.
    if (i < 0 || i >= FSubPrograms.size()) return;
    sub = &FSubPrograms[i];
  }
  const int ver = FOwnerObj->DBVer();
  db::Query lenQ(&FOwnerObj->dbsMain());
  TreeSource src;
  src.userName = FOwnerObj->UserName();
  src.lengthSemantics = GetNLSLengthSemantics(lenQ);
  db::Connection* main = &FOwnerObj->dbsMain();
  // Collection bounds and element types are looked up on demand by BuildParamTree; std::nullopt
  // means the type is not in ALL_COLL_TYPES.
  src.varray = [main](const QString& owner, const QString& name) -> std::optional<CollType> {
    db::Query v(main);
    v.setSQL(QStringLiteral("SELECT UPPER_BOUND, ELEM_TYPE_NAME FROM ALL_COLL_TYPES WHERE OWNER = :OWNER AND TYPE_NAME = :NAME"));
    v.paramByName(QStringLiteral("OWNER")).setAsWideString(owner);
    v.paramByName(QStringLiteral("NAME")).setAsWideString(name);
    v.open();
    if (v.eof()) return std::nullopt;
    return CollType{v.field(0).asInteger(), v.field(1).asString()};
  };
  const QString program = sub ? sub->name : FName;
  const QString schema = FSchema, pkg = FName;
  // The lambda copies the schema, program, package and version, and builds one attribute query per
  // argument row; result selects the return type's attributes.
  src.attributes = [main, ver, schema, program, member, pkg](const ArgumentRow& r, bool result) {
    const ArgumentQuery aq = BuildAttributeQuery(ver, schema, program, member, pkg, r, result);
    db::Query a(main);
    a.setSQL(aq.sql);
    for (const auto& b : aq.binds) a.paramByName(b.first).setAsWideString(b.second);
    a.open();
    std::vector<TypeAttr> out;
    while (!a.eof()) {
      out.push_back({a.field(0).asString(), a.field(1).asString(), fieldValue(a.field(2)), fieldValue(a.field(3)),
                     fieldValue(a.field(4)), a.field(5).asString()});
      a.next();
    }
    return out;
  };
  const ArgumentQuery aq = BuildArgumentQuery(ver, FSchema, FName, sub);
  // The argument rows are read through the object window's qryExec, closed before and after use.
  db::Query& q = FOwnerObj->qryExec();
  q.close();
  q.setSQL(aq.sql);
  for (const auto& b : aq.binds) q.paramByName(b.first).setAsWideString(b.second);
  q.open();
  std::vector<ArgumentRow> rows;
  while (!q.eof()) {
    ArgumentRow r;
    r.position = q.field(0).asInteger();
    r.sequence = q.field(1).asInteger();
    r.argumentName = q.field(2).asString();
    r.dataType = q.field(3).asString();
    r.defaultValue = q.field(4).asString().trimmed();
    r.inOut = q.field(5).asString();
    r.dataLevel = q.field(6).asInteger();
    r.dataLength = fieldValue(q.field(7));
    r.dataPrecision = fieldValue(q.field(8));
    r.dataScale = fieldValue(q.field(9));
    r.typeOwner = q.field(10).asString().trimmed();
    r.typeName = q.field(11).asString().trimmed();
    r.typeSubname = q.field(12).asString().trimmed();
    r.charUsed = q.field(13).asString().trimmed();
    // Column 14 is read only at or above the 110200 version threshold; below it, defaulted keeps
    // ArgumentRow's default.
    if (ver >= 110200) r.defaulted = q.field(14).asString().trimmed() == QLatin1String("Y");
    rows.push_back(r);
    q.next();
  }
  q.close();
  // BuildParamTree turns the flat rows into nested nodes, calling the src callbacks for
  // collections and attributes.
  BuildParamTree(FTree, rows, src);
  fillTree();
}

void TfrmExecProc::fillTree() {
  // Items are added depth first, each parent before its children, and every item is mapped to its
  // node in FNodes so edits find their node.
  std::function<void(const ParamNode*, QTreeWidgetItem*)> add = [&](const ParamNode* n, QTreeWidgetItem* parent) {
    auto* it = parent ? new TkxTreeNode(parent) : new TkxTreeNode(FlstParam);
    it->setText(0, n->name);
    it->setText(1, n->typeEntry);
    it->setText(2, n->value);
    it->setIcon(0, app::MainImage(n->image));
    // The const_cast lets CommitEditor write values into the nodes that FTree owns.
    FNodes.insert(it, const_cast<ParamNode*>(n));
    for (const auto& c : n->children) add(c.get(), it);
  };
  for (const auto& r : FTree.roots) add(r.get(), nullptr);
  FlstParam->expandAll();
}

// Asks DBMS_DEBUG for its version on the main connection; any failure leaves 0.0, which disables
// debugging unless DebugButtonAlways is set.
void TfrmExecProc::ProbeDebug() {
  FMajor = 0;
  FMinor = 0;
  if (FOwnerObj) {
    try {
      db::Query p(&FOwnerObj->dbsMain());
      runnerQuery(p, QStringLiteral("BEGIN\r\n  DBMS_DEBUG.PROBE_VERSION(:MAJOR, :MINOR);\r\nEND;"));
      for (const char* n : {"MAJOR", "MINOR"}) {
        db::Param& x = p.paramByName(QLatin1String(n));
        x.setDataType(db::FieldType::ftInteger);
        x.setParamType(db::ParamType::ptInputOutput);
        // Both binds are typed as integer IN OUT and cleared, so the procedure can write its
        // results into them.
        x.clear();
      }
      p.execute();
      FMajor = p.paramByName(QStringLiteral("MAJOR")).asInteger();
      FMinor = p.paramByName(QStringLiteral("MINOR")).asInteger();
    } catch (const std::exception&) {
      FMajor = 0;
      FMinor = 0;
    }
  }
  // The version is major plus minor/10: major 2, minor 4 gives 2.4 and enables the button, while
  // 2.0 does not.
  bool on = DebugVersion() > 2.0;
  if (FOwnerObj && FOwnerObj->DBVer() < 80000) on = false;
  if (DebugButtonAlways) on = true;
  FbtnDebug->setEnabled(on);
}

// ---------------------------------------------------------------- editing

void TfrmExecProc::CommitEditor() {
  // Does nothing when no item is being edited.
  if (!FPreNode) return;
  if (ParamNode* n = FNodes.value(FPreNode)) {
    n->value = FtxtParam->text();
    FPreNode->setText(2, n->value);
  }
}

void TfrmExecProc::lstParamChange(QTreeWidgetItem* item) {
  // The previous item's value is saved before FPreNode moves to the new item.
  CommitEditor();
  if (!item) {
    FtxtParam->hide();
    FPreNode = nullptr;
    return;
  }
  ParamNode* n = FNodes.value(item);
  FPreNode = item;
  FtxtParam->setText(n ? n->value : QString());
  placeEditor();
  // VARRAY and PL/SQL RECORD nodes, and a top-level node declared as OBJECT, take no typed value;
  // the editor is hidden, but FPreNode still tracks the item.
  const bool noValue = n && (n->typeEntry == QLatin1String("VARRAY") || n->typeEntry == QLatin1String("PL/SQL RECORD") ||
                             (!n->parent && n->hasDeclType && n->declType == QLatin1String("OBJECT")));
  if (noValue) {
    FtxtParam->hide();
  } else {
    FtxtParam->show();
    FtxtParam->raise();
    FtxtParam->setFocus();
    FtxtParam->selectAll();
  }
}

void TfrmExecProc::placeEditor() {
  if (!FPreNode) {
    FtxtParam->hide();
    return;
  }
  const QRect r = FlstParam->visualItemRect(FPreNode);
  const int left = FlstParam->header()->sectionViewportPosition(2) + 2;
  // Editor spans column 2 clipped to the viewport: position 310, size 200 and viewport 450 give
  // left 312, right 450 and width 138, never below 20.
  const int right = std::min(FlstParam->viewport()->width(), left - 2 + FlstParam->header()->sectionSize(2));
  FtxtParam->setGeometry(left, r.top(), std::max(20, right - left), r.height());
}

// absoluteIndex counts the nodes of FTree.flat(); an index outside it does nothing.
void TfrmExecProc::SetParamValue(int absoluteIndex, const QString& value) {
  const auto all = FTree.flat();
  if (absoluteIndex < 0 || absoluteIndex >= int(all.size())) return;
  for (auto it = FNodes.begin(); it != FNodes.end(); ++it)
    if (it.value() == all[size_t(absoluteIndex)]) {
      // Selecting the item runs lstParamChange, which commits the previous value and loads this
      // node's value; the text set next stays in the editor until the next CommitEditor.
      FlstParam->setCurrentItem(it.key());
      FtxtParam->setText(value);
      return;
    }
}

bool TfrmExecProc::eventFilter(QObject* o, QEvent* e) {
  if (o == FtxtParam && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    QTreeWidgetItem* cur = FlstParam->currentItem();
    if (cur && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Backtab ||
                (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier)))) {
      if (QTreeWidgetItem* p = FlstParam->itemAbove(cur)) FlstParam->setCurrentItem(p);
      return true;
    }
    // Down and Tab move to the row below, again consumed at the last row.
    if (cur && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Tab)) {
      if (QTreeWidgetItem* n = FlstParam->itemBelow(cur)) FlstParam->setCurrentItem(n);
      return true;
    }
  }
  // Focus given to the tree goes on to a visible editor, so typing edits the current value.
  if (o == FlstParam && e->type() == QEvent::FocusIn && FPreNode && FtxtParam->isVisible()) FtxtParam->setFocus();
  if (o == FlstParam && e->type() == QEvent::Resize) placeEditor();
  return TkxForm::eventFilter(o, e);
}

// ---------------------------------------------------------------- runs

bool TfrmExecProc::PrepareCall(bool debug) {
  // A warning from the plan stops here, before the query is touched.
  if (!PlanCall(debug)) return false;
  runnerQuery(*FqryExec, FPlan.sql());
  applyBinds(*FqryExec, FPlan.binds);
  return true;
}

bool TfrmExecProc::PlanCall(bool debug) {
  CallContext c;
  c.schema = FSchema;
  c.name = FName;
  c.subProgram = SubProgramText();
  c.userName = FOwnerObj ? FOwnerObj->UserName() : QString();
  c.dateFormat = kxOption.DateFormat;
  c.timeFormat = kxOption.TimeDisplay;
  FPlan = plsql::PrepareCall(FTree, c, debug);
  if (!FPlan.warning.isEmpty()) {
    AppMessageBox(FPlan.warning, ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
  return true;
}

void TfrmExecProc::btnExecClick() {
  // Nothing starts while a debug worker still owns FqryExec.
  if (!FOwnerObj || FWorker) return;
  ui::WaitCursor wait;
  L_DebugErrors.clear();
  // The value still in the editor is written to its node before the plan reads the tree.
  CommitEditor();
  // a value that cannot be bound stops the run before anything reaches the server
  if (!PrepareCall(false)) return;
  // Output is enabled with the configured buffer before the call, so ReadOutputLines in ShowResult
  // finds its lines.
  FOwnerObj->ExecuteSQL(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(%1); END;").arg(kxOption.OutputBuf));
  setStatus(kRunning);
  try {
    // A call that returns rows is opened so ShowResult can read them; any other call is executed.
    if (FPlan.canOpen) FqryExec->open();
    else FqryExec->execute();
    ExecStatus = esEndComplite;
  } catch (const std::exception& ex) {
    // the server's text; the result text still follows
    ExecStatus = esEndError;
    AppMessageBox(QString::fromUtf8(ex.what()), ui::MB_OK | ui::MB_ICONERROR);
  }
  // ShowResult runs after both success and failure, so OUT values and output are shown either way.
  ShowResult();
}

void TfrmExecProc::ShowResult() {
  // Also re-enables the main window that a debug start disabled, and closes the debugger window if
  // one is open.
  setMainEnabled(true);
  if (FDebug) {
    FDebug->AllowClose();
    FDebug->close();
    FDebug = nullptr;
  }
  // Only a failed debug run reopens the session; FWorker is still set here when called from
  // WorkerEnded.
  if (FWorker && ExecStatus == esEndError) reopenMain();
  TableRows table;
  // Rows are read before FqryExec is closed below.
  if (FPlan.canOpen) table = ReadTableRows(*FqryExec);
  db::Query& q = *FqryExec;
  // Bind values are looked up by the number of their position in the plan (e.g. "1"); a missing
  // bind gives std::nullopt and NULL gives an invalid QVariant.
  const ParamValueFn value = [&q](int index) -> std::optional<QVariant> {
    db::Param* p = q.params().findParam(QString::number(index));
    if (!p) return std::nullopt;
    return p->isNull() ? QVariant() : p->value();
  };
  QStringList output;
  if (FOwnerObj && FOwnerObj->dbsMain().connected()) output = ReadOutputLines(FOwnerObj->dbsMain());
  const QStringList lines = ResultLines(FTree, value, table, output, L_DebugErrors,
                                        kxOption.DateFormat + QLatin1Char(' ') + kxOption.TimeDisplay);
  // The query is closed only after ResultLines has read its parameters through value.
  FqryExec->close();
  FtxtOutput->setPlainText(lines.join(QLatin1Char('\n')));
  if (ExecStatus == esEndComplite && FOwnerObj) {
    // Output is disabled and the success message shown only when the run completed.
    FOwnerObj->ExecuteSQL(QStringLiteral("BEGIN DBMS_OUTPUT.DISABLE; END;"));
    AppMessageBox(QStringLiteral("プログラムを実行しました。"), ui::MB_OK | ui::MB_ICONINFORMATION);
  }
  if (TfrmMain* m = frmMain()) m->SetDefMessage();
}

void TfrmExecProc::reopenMain() {
  // the failed debug call leaves the session in an unknown state: a fresh
  // session of the same logon takes its place before any window uses it
  if (!FOwnerObj) return;
  db::Connection& c = FOwnerObj->dbsMain();
  try {
    // An error from closing is ignored; an error from reopening goes to the application's
    // exception handler.
    c.close();
  } catch (const std::exception&) {
  }
  try {
    c.open();
  } catch (...) {
    ui::KxApplication::handleException(std::current_exception());
  }
}

// ---------------------------------------------------------------- debug run

QString TfrmExecProc::SetPlscopeSettings(const QString& value) {
  // At or below the 119999 version threshold, or on any error, the previous value is empty and
  // nothing changes.
  if (!FOwnerObj || FOwnerObj->DBVer() <= 119999) return QString();
  QString previous;
  try {
    db::Query q(&FOwnerObj->dbsMain());
    q.setSQL(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'plscope_settings'"));
    q.open();
    if (!q.eof()) previous = q.field(0).asString();
    q.close();
    // An empty value asks for IDENTIFIERS:ALL.
    FOwnerObj->ExecuteSQL(QStringLiteral("ALTER SESSION SET PLSCOPE_SETTINGS = ") +
                          QuoteLiteral(value.isEmpty() ? QStringLiteral("IDENTIFIERS:ALL") : value));
  } catch (const std::exception&) {
  }
  return previous;
}

void TfrmExecProc::CompileForDebug(bool recompile, bool dependents) {
  // With neither option set, nothing is compiled; dependents alone still compiles the program
  // itself first.
  if (!recompile && !dependents) return;
  const QString previous = SetPlscopeSettings(QString());
  db::Query q(&FOwnerObj->dbsMain());
  TCompileObject first;
  first.sOwner = FSchema;
  first.sName = FName;
  first.sTypeName = GetObjectTypeName(FObjType);
  // A package is compiled through its body.
  if (first.sTypeName == QLatin1String("PACKAGE")) first.sTypeName = QStringLiteral("PACKAGE BODY");
  TAryCompileObj list{first};
  if (dependents) {
    // The same query object is reused for each dependency lookup, so CollectDependencies can call
    // it many times while walking the tree.
    DependencyFn query = [&q](const QString& owner, const QString& name, const QString& type) {
      std::vector<Dependency> out;
      q.close();
      q.setSQL(DependencyQuery());
      q.paramByName(QStringLiteral("P_OWNER")).setAsWideString(owner);
      q.paramByName(QStringLiteral("P_NAME")).setAsWideString(name);
      q.paramByName(QStringLiteral("P_TYPE")).setAsWideString(type);
      q.open();
      while (!q.eof()) {
        out.push_back({q.field(0).asString(), q.field(1).asString(), q.field(2).asString()});
        q.next();
      }
      q.close();
      return out;
    };
    CollectDependencies(query, first, list);
  }
  // Objects are compiled in the order CompileOrder returns, each through the statements
  // CompileStatements builds for the server version.
  for (const TCompileObject& o : CompileOrder(list)) {
    for (const QString& s : CompileStatements(o, FOwnerObj->DBVer())) {
      q.close();
      // Expansion is off so DDL text is sent as built.
      q.setExpansion(false);
      q.setSQL(s);
      q.execute();
    }
  }
  q.close();
  if (FOwnerObj->DBVer() > 119999) {
    try {
      // The saved setting is restored, or IDENTIFIERS:NONE when none was read; a failure here is
      // ignored.
      FOwnerObj->ExecuteSQL(QStringLiteral("ALTER SESSION SET PLSCOPE_SETTINGS = ") +
                            QuoteLiteral(previous.isEmpty() ? QStringLiteral("IDENTIFIERS:NONE") : previous));
    } catch (const std::exception&) {
    }
  }
}

void TfrmExecProc::btnDebugClick() {
  // A disabled debug button also blocks calls made directly, not just clicks.
  if (!FOwnerObj || FWorker || !FbtnDebug->isEnabled()) return;
  L_DebugErrors.clear();
  CommitEditor();
  bool recompile = false, dependents = false;
  if (kxOption.DebugDialog) {
    TCheckList checks{{QStringLiteral("再コンパイルを行いデバッグ情報を生成する"), &recompile},
                      {QStringLiteral("サブプログラムを一括コンパイル"), &dependents}};
    if (MessageBoxWithChecks(QStringLiteral("デバッグ実行を行いますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION, checks) !=
        ui::IDYES)
      return;
  } else {
    // With the dialog turned off, only the recompile option applies; dependents stay uncompiled.
    recompile = kxOption.DebugCompile;
  }
  // a value that cannot be bound stops the start before anything reaches the server
  if (!PlanCall(true)) return;
  // Compilation follows the planning check, so a value that cannot be bound compiles nothing.
  CompileForDebug(recompile, dependents);
  FOwnerObj->ExecuteSQL(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(%1); END;").arg(kxOption.OutputBuf));
  QString serial;
  try {
    db::Query init(&FOwnerObj->dbsMain());
    runnerQuery(init, QStringLiteral("BEGIN\r\n  :RET := DBMS_DEBUG.INITIALIZE;\r\nEND;"));
    db::Param& ret = init.paramByName(QStringLiteral("RET"));
    ret.setDataType(db::FieldType::ftWideString);
    ret.setParamType(db::ParamType::ptInputOutput);
    ret.setSize(4000);
    ret.clear();
    init.execute();
    // The string INITIALIZE returns is handed to the debugger window, which uses it to attach to
    // this session.
    serial = ret.asString();
  } catch (const std::exception& ex) {
    AppMessageBox(kNoDebugPackage + QStringLiteral("\n\n") + QString::fromUtf8(ex.what()), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // The call is planned again and FqryExec prepared only after the debug session exists.
  if (!PrepareCall(true)) return;
  // The timeout and DEBUG_ON are set on the main connection, the same one the worker's query runs
  // on.
  FOwnerObj->ExecuteSQL(QStringLiteral("BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 600; END;"));
  FOwnerObj->ExecuteSQL(QStringLiteral("BEGIN DBMS_DEBUG.DEBUG_ON; END;"));

  // the keep-alive of the main connection rests while the worker is in its call
  if (QTimer* t = FOwnerObj->tmrConnect()) t->stop();
  FWorker = new TtrdExec(this, FqryExec.get(), FPlan.canOpen);
  // Queued connection: finished is emitted from the worker thread, and WorkerEnded must run on the
  // UI thread.
  connect(FWorker, &QThread::finished, this, [this] { WorkerEnded(); }, Qt::QueuedConnection);
  FWorker->start();
  setStatus(kRunning);
  // the main window stays disabled until the worker ends, with or without a debugger
  setMainEnabled(false);
  // The debugger window opens after the worker has started its call.
  FDebug = TfrmDebug::Create(this, FOwnerObj, serial, SubProgramText());
}

void TfrmExecProc::WorkerEnded() {
  TtrdExec* w = FWorker;
  // A second finished delivery after FWorker was cleared does nothing.
  if (!w) return;
  // Waiting ensures run() has returned before its fields are read.
  w->wait();
  // Restarts the keep-alive that btnDebugClick stopped.
  if (FOwnerObj) FOwnerObj->SetOptionKeepAlive();
  if (!w->warningText.isEmpty()) AppMessageBox(w->warningText, ui::MB_OK | ui::MB_ICONWARNING);
  // The end message replaces the error text, so a run ended from the debugger is not reported as
  // an error.
  if (w->debugEnded) AppMessageBox(QStringLiteral("デバッグを終了しました。"), ui::MB_OK | ui::MB_ICONWARNING);
  else if (!w->errorText.isEmpty()) AppMessageBox(w->errorText, ui::MB_OK | ui::MB_ICONERROR);
  ShowResult();
  // FWorker is cleared only after ShowResult, which checks it to decide on reopenMain; deleteLater
  // is used because this slot is reached from the thread's own signal.
  FWorker = nullptr;
  w->deleteLater();
}

// ---------------------------------------------------------------- layout

void TfrmExecProc::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\EXECPROC"), true)) return;
  if (!isMaximized() && !isMinimized())
    resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  const int out = r.GetInteger(QStringLiteral("OutputHeight"), 165);
  // Height 404 with a splitter of 300 gives total 344; an output height of 165 then gives sizes
  // 179 and 165, the list never below 60.
  const int total = std::max(Fspl1->height(), height() - 60);
  Fspl1->setSizes({std::max(60, total - out), out});
  r.CloseKey();
}

void TfrmExecProc::SaveLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\EXECPROC"), true)) return;
  // Size is saved only in the normal state, so a maximized size is not restored later; the output
  // height is always saved.
  if (!isMaximized() && !isMinimized()) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.WriteInteger(QStringLiteral("OutputHeight"), FtxtOutput->height());
  r.CloseKey();
}

// ---------------------------------------------------------------- openers

void RegisterRunner() {
  // Both hooks open the runner through TfrmExecProc::Open, so the duplicate-window check applies
  // to each.
  app::SetExecProcHandler([](IObjectListWindow* owner, const QString& schema, const QString& name, int type) {
    TfrmExecProc::Open(owner, schema, name, type);
  });
  TfrmSource::SetRunner([](IObjectListWindow* owner, const QString& schema, const QString& name, int type) {
    TfrmExecProc::Open(owner, schema, name, type);
  });
}

}  // namespace kx::plsql
