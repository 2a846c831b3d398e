/*
 * A source editor window for stored PL/SQL objects, built on TfrmObjectEditor. It loads the
 * object's text from ALL_SOURCE, compiles the edited text through the owning object form and lists
 * the errors read back from ALL_ERRORS under the editor. While the object is new, leaving the
 * schema or name box rewrites the text: a skeleton when it is empty, otherwise a rename from
 * FSavedSchema or FSavedName, which were captured when the box gained focus. Running goes to one
 * process-wide runner set by SetRunner. The error list's height waits in FPendingErrorHeight until
 * the splitter is visible.
 */
#include "editors/plsql/sourceeditor.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QApplication>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "app/frmobject.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "common/objtypes.h"
#include "controls/kxedits.h"
#include "editor/editor.h"
#include "editor/framemo.h"
#include "editor/kxmemo.h"
#include "editors/plsql/samplewindow.h"
#include "editors/plsql/sourcetext.h"
#include "editors/tables/crossframe.h"
#include "editors/tables/grantframe.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::plsql {
namespace {

// A function-local static, so one runner serves every source window; it stays empty until
// SetRunner, and actExec stays disabled while it is empty.
TfrmSource::Runner& sourceRunner() {
  static TfrmSource::Runner r;
  return r;
}

// Replaces the editor's lines that differ, keeping the rest (and its undo).
void sourcePutLines(TEditor* ed, const QStringList& lines) {
  // A different line count replaces the whole text; with the same count, only changed lines are
  // put, so a rename touching one of 20 lines rewrites just that line.
  const QStringList now = ed->Lines();
  if (now.size() != lines.size()) {
    ed->SetText(lines.join(QLatin1Char('\n')));
    return;
  }
  for (int i = 0; i < lines.size(); ++i)
    if (now[i] != lines[i]) ed->PutLine(i, lines[i]);
}

}  // namespace

void TfrmSource::SetRunner(Runner runner) { sourceRunner() = std::move(runner); }

TfrmSource::TfrmSource(IObjectListWindow* owner, int objType, QWidget* parent)
    : TfrmObjectEditor(owner,
                       Kind{.captionWord = GetObjectTypeName(objType), .layoutKey = QStringLiteral("SOURCE"), .objType = objType,
                            .sourcePage = true, .formName = QStringLiteral("frmSource"), .definePage = false},
                       parent) {
  // BuildFrame makes the pages before the source page's layout is rearranged below.
  BuildFrame();
  tabSource()->setObjectName(QStringLiteral("tabSource"));
  pagObject()->setTabText(pagObject()->indexOf(tabSource()), QStringLiteral("ソース"));

  // The error list under the editor, closed while there are no errors.
  auto* sl = qobject_cast<QVBoxLayout*>(tabSource()->layout());
  // The memo frame moves from the page layout into a vertical splitter above the error list;
  // stretch 1 and 0 give extra height to the editor.
  sl->removeWidget(fraMemo());
  Fspl1 = new QSplitter(Qt::Vertical, tabSource());
  Fspl1->setObjectName(QStringLiteral("spl1"));
  Fspl1->setChildrenCollapsible(true);
  Fspl1->addWidget(fraMemo());
  FlstError = new QListWidget(Fspl1);
  FlstError->setObjectName(QStringLiteral("lstError"));
  Fspl1->addWidget(FlstError);
  Fspl1->setStretchFactor(0, 1);
  Fspl1->setStretchFactor(1, 0);
  sl->addWidget(Fspl1);
  // Splitter resizes reach eventFilter, which applies a pending error-list height.
  Fspl1->installEventFilter(this);
  connect(FlstError, &QListWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { lstErrorDblClick(); }); });

  FactExec = AddAction("actExec", QStringLiteral("実行(&E)"),
                       QStringLiteral("プログラムを実行します。|プログラムを実行します。"), [this] { actExecExecute(); });
  FactOutput = AddAction("actOutput", QStringLiteral("出力(&P)"),
                         QStringLiteral("プログラムの内容を外部に出力します。|プログラムの内容を外部に出力します。"),
                         [this] { actOutputExecute(); });
  FactPrint = AddAction("actPrint", QStringLiteral("印刷(&P)"), QStringLiteral("印刷|オブジェクトの情報を印刷します。"),
                        [this] { PrintScript(); });
  FactSave = AddAction("actSave", QStringLiteral("ファイル保存(&S)"),
                       QStringLiteral("ファイル保存|プログラムソースをファイルに保存します。"), [this] { SaveScriptAs(); });
  FactSample = AddAction("actSample", QStringLiteral("サンプル"),
                         QStringLiteral("サンプルコードを表示します。|サンプルコードを表示します。"), [this] { TfrmSample::ShowWindow(this, ObjType()); });
  FpopOutput = new QMenu(this);
  FpopOutput->setObjectName(QStringLiteral("popOutput"));
  FpopOutput->addAction(FactPrint);
  FpopOutput->addAction(FactSave);
  InsertToolAction(FactExec);
  InsertToolAction(FactOutput);
  FsepSample = tolCmd()->addSeparator();
  tolCmd()->addAction(FactSample);
  FactOutput->setMenu(FpopOutput);
  // InstantPopup makes a press on the button open the print/save menu at once.
  if (auto* b = qobject_cast<QToolButton*>(tolCmd()->widgetForAction(FactOutput)))
    b->setPopupMode(QToolButton::InstantPopup);
  // Only stored PL/SQL has samples.
  const bool samples = objType >= otProcedure && objType <= otTypeBody;
  FsepSample->setVisible(samples);
  FactSample->setVisible(samples);

  AddGrantPage(true);
  AddCrossPage();

  // These filters feed eventFilter: the schema list refresh on drop-down, and the leave handling
  // of the schema and name boxes.
  cmbSchema()->installEventFilter(this);
  if (cmbSchema()->lineEdit()) cmbSchema()->lineEdit()->installEventFilter(this);
  txtName()->installEventFilter(this);
}

TfrmSource::~TfrmSource() {
  // The sample window goes first, while this window can still forget it.
  delete FSampleWindow.data();
}

// BringForward returns true when a window for this object already exists; that window is raised
// and no new one is made.
TfrmSource* TfrmSource::Open(IObjectListWindow* owner, const QString& schema, const QString& name, int objType,
                             int openMode) {
  if (!IsSourceType(objType)) return nullptr;
  if (BringForward(GetObjectTypeName(objType), owner, schema, name)) return nullptr;
  // The unique_ptr deletes the window if Start throws; it is released and shown only after Start
  // succeeds.
  std::unique_ptr<TfrmSource> w(new TfrmSource(owner, objType));
  // The baselines are set before Start, so a first leave of the name box renames from the opened
  // name.
  w->FSavedSchema = schema;
  w->FSavedName = name;
  w->Start(schema, name, openMode);
  TfrmSource* out = w.release();
  ShowChild(out);
  return out;
}

// A window that is never shown produces the script; an empty source ends StartScript with EAbort,
// giving false, and the window is deleted on return either way.
bool TfrmSource::GetScript(IObjectListWindow* owner, const QString& schema, const QString& name, int objType,
                           QIODevice& stream, text::Encoding encoding) {
  if (!IsSourceType(objType)) return false;
  std::unique_ptr<TfrmSource> w(new TfrmSource(owner, objType));
  try {
    w->StartScript(schema, name);
  } catch (const EAbort&) {
    return false;  // no source: nothing written, nothing shown
  }
  w->WriteScript(stream, encoding);
  w->SetModified(false);
  return true;
}

QWidget* TfrmSource::FirstPage(int openMode) const {
  // The cross and grant modes open their page only when it exists, otherwise the source page.
  if (openMode == omCross && tabCross()) return tabCross();
  if (openMode == omGrant && tabGrant()) return tabGrant();
  return tabSource();
}

QStringList TfrmSource::LoadSource() {
  const QString schema = SchemaText(), name = NameText(), type = GetObjectTypeName(ObjType());
  std::unique_ptr<db::Query> q;
  // From 12.1 the values go into the statement as quoted literals; below that they are bound. Both
  // read the lines in LINE order.
  if (DBVer() >= 120100) {
    q = NewQuery(QStringLiteral("SELECT TEXT, LINE FROM ALL_SOURCE WHERE OWNER = ") + QuoteLiteral(schema) +
                 QStringLiteral(" AND NAME = ") + QuoteLiteral(name) + QStringLiteral(" AND TYPE = ") +
                 QuoteLiteral(type) + QStringLiteral(" ORDER BY LINE"));
  } else {
    q = NewQuery(QStringLiteral(
        "SELECT TEXT, LINE FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE ORDER BY LINE"));
    q->paramByName(QStringLiteral("OWNER")).setAsWideString(schema);
    q->paramByName(QStringLiteral("NAME")).setAsWideString(name);
    q->paramByName(QStringLiteral("TYPE")).setAsWideString(type);
  }
  q->open();
  QStringList rows;
  while (!q->eof()) {
    rows << q->field(0).asString();
    q->next();
  }
  q->close();
  // No rows: only smShow mode shows the message, and Abort() then stops the caller.
  if (rows.isEmpty()) {
    if (SourceMode == smShow) AppMessageBox(QStringLiteral("定義情報を読み込めませんでした。"), ui::MB_ICONERROR);
    Abort();
  }
  SourceLoad load;
  load.objType = ObjType();
  load.schema = schema;
  load.name = name;
  load.qualifier = GetSchemaPrefix(schema);
  // In smText mode the header is normalised when ScriptOption.Owner is 0, or when it is 1 and
  // there is no owner form or the schema differs from its user; with Owner 1, schema SCOTT and
  // user HR it is normalised.
  if (SourceMode == smText) {
    const TfrmObject* o = OwnerForm();
    load.normaliseHeader = ScriptOption.Owner == 0 ||
                           (ScriptOption.Owner == 1 && (!o || schema != o->UserName()));
  }
  return SourceStatement(rows, load);
}

// Done and EndUpdate restore state on every exit, including the smText return and an exception
// from LoadSource. EndUpdate is declared later, so it runs first, before Done clears the loading
// and modified flags.
void TfrmSource::ShowDefine() {
  ui::WaitCursor wait;
  SetLoading(true);
  struct Done {
    TfrmSource* w;
    ~Done() {
      w->SetLoading(false);
      w->SetModified(false);
      w->UpdateActions();
    }
  } done{this};
  TEditor* ed = txtSQL();
  ed->BeginUpdate();
  struct EndUpdate {
    TEditor* e;
    ~EndUpdate() { e->EndUpdate(); }
  } endUpdate{ed};
  ed->SetText(QString());
  if (!IsNew()) ed->SetText(LoadSource().join(QLatin1Char('\n')));
  ed->EditorUndoObj().Clear();
  ed->SetRowCol(0, 0);
  // Only smShow goes on to the error list and the visible grant or dependency page.
  if (SourceMode != smShow) return;
  if (!IsNew()) ShowError();
  if (fraGrant() && pagObject()->currentWidget() == tabGrant()) fraGrant()->ShowData(SchemaText(), NameText());
  if (fraCross() && pagObject()->currentWidget() == tabCross()) fraCross()->ShowData(SchemaText(), NameText());
}

void TfrmSource::BuildCreate(QStringList& s) { s << txtSQL()->Lines(); }

QString TfrmSource::DeleteStatement() const { return SourceDropStatement(ObjType(), SchemaText(), NameText()); }

// Only TYPE offers FORCE, which appends " FORCE" to the drop statement.
QList<TfrmObjectEditor::DeleteOption> TfrmSource::DeleteOptions() const {
  if (ObjType() == otType) return {{QStringLiteral("FORCE オプション"), QStringLiteral(" FORCE")}};
  return {};
}

void TfrmSource::IsNewChanged() {
  // The privilege and dependency pages belong to an existing program.
  if (tabGrant()) pagObject()->setTabVisible(pagObject()->indexOf(tabGrant()), !IsNew());
  if (tabCross()) pagObject()->setTabVisible(pagObject()->indexOf(tabCross()), !IsNew());
  // Once the object exists, its schema and name become the baseline for later renames.
  if (!IsNew()) {
    FSavedSchema = SchemaText();
    FSavedName = NameText();
  }
}

// Returns until FactExec exists. Running needs a runner, a saved and existing object, an empty
// error list, and a procedure, function, package or package body.
void TfrmSource::UpdateEditorActions() {
  if (!FactExec) return;
  const bool idle = !Modified() && !IsNew();
  const int t = ObjType();
  actCompile()->setEnabled(true);
  FactExec->setEnabled(sourceRunner() && idle && FlstError->count() == 0 &&
                       (t == otProcedure || t == otFunction || t == otPackage || t == otPackageBody));
  FactOutput->setEnabled(idle);
  FactPrint->setEnabled(idle);
  FactSave->setEnabled(idle);
}

void TfrmSource::actExecExecute() {
  if (!FactExec->isEnabled() || !sourceRunner()) return;
  sourceRunner()(OwnerLink(), SchemaText(), NameText(), ObjType());
}

void TfrmSource::actOutputExecute() {
  if (!FactOutput->isEnabled()) return;
  QWidget* b = tolCmd()->widgetForAction(FactOutput);
  // The menu opens under the output button, or at the pointer if the button is not found.
  FpopOutput->popup(b ? b->mapToGlobal(QPoint(0, b->height())) : QCursor::pos());
}

void TfrmSource::cmbSchemaDropDown() {
  TfrmObject* o = OwnerForm();
  if (!o) return;
  QStringList users;
  o->GetUser(users, false);
  const QString text = cmbSchema()->currentText();
  const bool loading = Loading();
  // Loading is set while the list is refilled and the typed text put back, then restored to its
  // earlier value rather than cleared.
  SetLoading(true);
  cmbSchema()->clear();
  cmbSchema()->addItems(users);
  cmbSchema()->setCurrentText(text);
  SetLoading(loading);
}

bool TfrmSource::eventFilter(QObject* watched, QEvent* e) {
  // The schema list is the server's users as they are when it drops down
  // (a press on the box, F4, Alt+Down).
  if (watched == cmbSchema() && cmbSchema()->isEnabled()) {
    bool drop = e->type() == QEvent::MouseButtonPress;
    if (e->type() == QEvent::KeyPress) {
      const auto* k = static_cast<QKeyEvent*>(e);
      drop = k->key() == Qt::Key_F4 ||
             ((k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) && (k->modifiers() & Qt::AltModifier));
    }
    if (drop) ui::guarded([this] { cmbSchemaDropDown(); });
  }
  // The first resize while visible applies the height that setErrorListHeight put off.
  if (watched == Fspl1 && e->type() == QEvent::Resize && FPendingErrorHeight != kNoPending && Fspl1->isVisible())
    setErrorListHeight(FPendingErrorHeight);
  const bool schemaBox = watched == cmbSchema() || (cmbSchema() && watched == cmbSchema()->lineEdit());
  const bool nameBox = watched == txtName();
  // The box's own drop-down list takes the focus for a moment: not a leave.
  const bool popup = (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) &&
                     static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason;
  // Focus moving to the box's own popup changes nothing, so the saved names stay as they were.
  if (popup) {
  } else if ((schemaBox || nameBox) && e->type() == QEvent::FocusIn) {
    if (schemaBox) FSavedSchema = SchemaText();
    if (nameBox) FSavedName = NameText();
  } else if ((schemaBox || nameBox) && e->type() == QEvent::FocusOut) {
    // Judged once the focus has settled: showing or maximising the window
    // takes the focus away and gives it straight back, and another window
    // taking it (the user switched windows) is no leave either.
    QWidget* box = schemaBox ? static_cast<QWidget*>(cmbSchema()) : static_cast<QWidget*>(txtName());
    // The zero-delay timer lets the focus settle. It counts as a leave only when another widget of
    // this window holds the focus, not the box or a child of it such as the combo's line edit.
    QTimer::singleShot(0, this, [this, box] {
      QWidget* f = QApplication::focusWidget();
      if (!f || f->window() != window() || f == box || f->parentWidget() == box) return;
      ui::guarded([this, box] { txtNameExit(box); });
    });
  }
  return TfrmObjectEditor::eventFilter(watched, e);
}

// Only a new object's text is rewritten. With a saved name A and a current name B, the quoted A is
// replaced by the quoted B wherever RenameNameInText finds it.
void TfrmSource::txtNameExit(QWidget* box) {
  if (!IsNew()) return;
  const bool schemaBox = box == cmbSchema();
  TEditor* ed = txtSQL();
  QStringList lines = ed->Lines();
  if (TrimWhite(lines.join(QLatin1Char('\n'))).isEmpty()) {
    sourcePutLines(ed, SourceSkeleton(ObjType(), QuoteName(SchemaText()), QuoteName(NameText())));
  } else {
    try {
      const bool changed =
          schemaBox ? RenameSchemaInText(lines, QuoteName(FSavedSchema), QuoteName(SchemaText()))
                    : RenameNameInText(lines, ObjType(), QuoteName(FSavedName), QuoteName(NameText()));
      if (changed) sourcePutLines(ed, lines);
    } catch (const std::exception&) {
      // A rename that fails leaves the text as it was.
    }
  }
  // The baseline moves to the current text even after a failed rename, so the next leave compares
  // against what the box now shows.
  if (schemaBox)
    FSavedSchema = SchemaText();
  else
    FSavedName = NameText();
}

int TfrmSource::halfPage() const { return (tabSource()->height() - Fspl1->handleWidth()) / 2; }

void TfrmSource::setErrorListHeight(int h) {
  // Before the window is laid out the page has no real height yet: the list
  // gets its height when the splitter first shows (half the page then).
  FPendingErrorHeight = Fspl1->isVisible() || h == 0 ? kNoPending : h;
  if (h < 0) h = halfPage();
  // Total is at least 2, so the clamp below has a top of at least 1. With a splitter 301 high and
  // a handle of 5, total is 296, and h=400 becomes 295, giving sizes {1,295}.
  const int total = std::max(Fspl1->height() - Fspl1->handleWidth(), 2);
  // The editor keeps at least a pixel: a splitter never regrows a pane it
  // once collapsed to nothing.
  h = std::clamp(h, 0, total - 1);
  Fspl1->setSizes({total - h, h});
}

// The list is closed first and opens to half the page at the first listed row. Only rows that pass
// IsListedError count toward the returned true, and the Close guard closes the query on any exit.
bool TfrmSource::ShowError() {
  setErrorListHeight(0);
  FlstError->clear();
  bool listed = false;
  auto q = NewQuery(QStringLiteral(
      "SELECT SEQUENCE, LINE, POSITION, TEXT FROM ALL_ERRORS WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE"));
  q->paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
  q->paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
  q->paramByName(QStringLiteral("TYPE")).setAsWideString(GetObjectTypeName(ObjType()));
  struct Close {
    db::Query* q;
    ~Close() { q->close(); }
  } close{q.get()};
  q->open();
  while (!q->eof()) {
    CompileError e;
    e.line = q->fieldByName(QStringLiteral("LINE")).asString().toInt();
    e.position = q->fieldByName(QStringLiteral("POSITION")).asString().toInt();
    e.text = q->fieldByName(QStringLiteral("TEXT")).asString();
    if (IsListedError(e.text)) {
      FlstError->addItem(ErrorEntry(e));
      setErrorListHeight(-1);
      listed = true;
    }
    q->next();
  }
  return listed;
}

void TfrmSource::lstErrorDblClick() {
  QListWidgetItem* item = FlstError->currentItem();
  if (!item) return;
  // ErrorTarget turns the entry's text into a row and column of the current lines; a TkxMemo
  // selects there, and other editors move the caret.
  const TextPoint t = ErrorTarget(item->text(), txtSQL()->Lines());
  txtSQL()->setFocus();
  if (auto* memo = qobject_cast<TkxMemo*>(txtSQL()))
    memo->SetSelIndex(t.row, t.col);
  else
    txtSQL()->SetRowCol(t.row, t.col);
}

void TfrmSource::Compile(QObject*) {
  // A name or schema still being typed goes into the text first.
  if (QWidget* f = focusWidget()) {
    if (f == txtName() || f == cmbSchema() || (cmbSchema() && f == cmbSchema()->lineEdit())) {
      txtNameExit(f == txtName() ? static_cast<QWidget*>(txtName()) : static_cast<QWidget*>(cmbSchema()));
      FSavedName = NameText();
      FSavedSchema = SchemaText();
    }
    f->clearFocus();
  }
  const QList<int> sizes = Fspl1->sizes();
  // An open error list's height is kept, so after a failed compile the list reopens at that
  // height.
  if (sizes.size() == 2 && sizes[1] > 0) FSaveHeight = sizes[1];
  CheckNameAndSchema();

  TfrmObject* o = OwnerForm();
  if (!o) return;
  if (!IsNew()) o->SaveBeforeSource(SchemaText(), NameText(), ObjType());
  o->ExecuteSQL(txtSQL()->Lines(), false);
  // Grants from the grant page run after the source, and only for an existing object.
  if (fraGrant() && !IsNew()) {
    QStringList grants;
    fraGrant()->GetSource(grants);
    if (!grants.isEmpty()) o->ExecuteSQL(grants, false);
  }
  // A new object is read back from the server, so the editor shows the stored text with no undo
  // history; Done restores the loading flag even if LoadSource aborts.
  if (IsNew()) {
    SetIsNew(false);
    SetLoading(true);
    struct Done {
      TfrmSource* w;
      ~Done() { w->SetLoading(false); }
    } done{this};
    txtSQL()->SetText(LoadSource().join(QLatin1Char('\n')));
    txtSQL()->EditorUndoObj().Clear();
    SetModified(false);
  }
  // On errors the list reopens at the saved height, or half the page, and the success steps are
  // skipped.
  if (ShowError()) {
    setErrorListHeight(FSaveHeight != 0 ? FSaveHeight : -1);
    UpdateActions();
    AppMessageBox(QStringLiteral("コンパイルエラーが発生しました。"), ui::MB_ICONWARNING);
    return;
  }
  AppMessageBox(QStringLiteral("コンパイルは正常に終了しました。"), ui::MB_ICONINFORMATION);
  o->SaveAfterSource(SchemaText(), NameText(), ObjType());
  SetModified(false);
  if (fraGrant() && pagObject()->currentWidget() == tabGrant()) fraGrant()->ShowData(SchemaText(), NameText());
  UpdateActions();
}

// Only the first show moves the focus to the editor, and only when a name is set and the source
// page is current.
void TfrmSource::showEvent(QShowEvent* e) {
  TfrmObjectEditor::showEvent(e);
  if (FShown) return;
  FShown = true;
  if (!NameText().isEmpty() && pagObject()->currentWidget() == tabSource()) txtSQL()->setFocus();
}

}  // namespace kx::plsql
