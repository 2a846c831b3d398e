/*
 * Base of the object editor windows. BuildFrame lays out a header with a session color strip, the
 * command tool bar and the schema and name fields, then a tab widget with definition and source
 * pages; grant and dependency pages are added on request. Start or StartScript fills schema and
 * name while FLoading is set, selects the first page and loads through pagObjectChange, ShowDefine
 * and LoadDefinition, which fill the definition, the source text and the current grant or
 * dependency page. Compile builds a script from the current page, previews it, runs it and
 * reloads; hooks such as BuildCreate, BuildAlter, BuildDrop and ShowRow supply the object-specific
 * parts. A table shared by all editors, keyed by kind, owner window, schema and name, lets a
 * second open of the same object raise the existing window.
 */
#include "editors/tables/editorskeleton.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QIODevice>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/fileutils.h"
#include "common/kxcommondata.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "controls/kxedits.h"
#include "controls/printdlg.h"
#include "editor/editor.h"
#include "editor/framemo.h"
#include "editor/kxmemo.h"
#include "editors/tables/crossframe.h"
#include "editors/tables/grantframe.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/ddlexec.h"
#include "sqlexec/ddlpreview.h"

namespace kx {
namespace {

// Function-local static, created on first use and shared by every editor. A QPointer turns null
// when its editor is destroyed, so a lookup can hit an entry whose window is gone.
QHash<QString, QPointer<TfrmObjectEditor>>& skeletonOpenWindows() {
  static QHash<QString, QPointer<TfrmObjectEditor>> h;
  return h;
}

// Fields joined by the 0x1f separator, the owner by its pointer in hex, so one object open under
// two owner windows gets two keys: kind "V", owner at 0x1a2b, schema "S", name "N" give "V",
// "1a2b", "S", "N" separated by 0x1f.
QString skeletonKey(const QString& kind, const IObjectListWindow* owner, const QString& schema, const QString& name) {
  return kind + QLatin1Char('\x1f') + QString::number(quintptr(owner), 16) + QLatin1Char('\x1f') + schema +
         QLatin1Char('\x1f') + name;
}

// Red comes from the lowest byte and blue from bits 16 to 23: 0x00336699 gives red 0x99, green
// 0x66, blue 0x33. An invalid color, when there is no connection manager or the conversion fails,
// makes Start leave the strip's palette as it is.
QColor skeletonSessionColor(int sid) {
  if (!ConectionMgr) return QColor();
  quint32 rgb = 0;
  if (!ColorToRGB(ConectionMgr->L_fncGetBackgroundColor(sid), &rgb)) return QColor();
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The frame of a page: no margins, the frame filling it.
QWidget* skeletonPage(const char* name, QWidget* frame, bool scrolled) {
  // The page has no parent here; addTab in the caller reparents it into the tab widget.
  auto* page = new QWidget;
  page->setObjectName(QLatin1String(name));
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(0, 0, 0, 0);
  if (scrolled) {
    // A frame taller than the window scrolls inside its page instead of
    // stretching the whole window.
    auto* sa = new QScrollArea(page);
    sa->setFrameShape(QFrame::NoFrame);
    sa->setWidgetResizable(true);
    sa->setWidget(frame);
    l->addWidget(sa);
  } else {
    frame->setParent(page);
    l->addWidget(frame);
  }
  return page;
}

}  // namespace

// The owner list window's widget becomes the form's owner object, null without an owner; the
// widgets themselves are built later, in BuildFrame.
TfrmObjectEditor::TfrmObjectEditor(IObjectListWindow* owner, const Kind& kind, QWidget* parent)
    : TkxForm(owner ? dynamic_cast<QObject*>(owner->Widget()) : nullptr, parent), FKind(kind) {}

// Drops this window's entry so later opens do not find it.
TfrmObjectEditor::~TfrmObjectEditor() {
  if (!FOpenKey.isEmpty()) skeletonOpenWindows().remove(FOpenKey);
}

// Empty names, new objects, are never looked up; a stale entry whose editor was freed also gives
// null.
TfrmObjectEditor* TfrmObjectEditor::FindOpen(const QString& kind, IObjectListWindow* owner, const QString& schema,
                                             const QString& name) {
  if (name.isEmpty()) return nullptr;  // new objects never share a window
  auto it = skeletonOpenWindows().constFind(skeletonKey(kind, owner, schema, name));
  return it == skeletonOpenWindows().constEnd() ? nullptr : it->data();
}

// False when no window is open for the key, leaving the caller to create one.
bool TfrmObjectEditor::BringForward(const QString& kind, IObjectListWindow* owner, const QString& schema,
                                   const QString& name) {
  TfrmObjectEditor* w = FindOpen(kind, owner, schema, name);
  if (!w) return false;
  w->show();
  w->raise();
  w->activateWindow();
  return true;
}

// Inside the main window the editor becomes one of its child windows; without a main window it is
// shown as a top-level window.
void TfrmObjectEditor::ShowChild(QWidget* w) {
  if (TfrmMain* m = frmMain())
    m->AddChildWindow(w);
  else
    w->show();
}

// The old key is removed first so a renamed window keeps a single entry; inserting replaces any
// entry another window held under the same key.
void TfrmObjectEditor::registerOpen(const QString& key) {
  if (!FOpenKey.isEmpty()) skeletonOpenWindows().remove(FOpenKey);
  FOpenKey = key;
  skeletonOpenWindows().insert(FOpenKey, this);
}

QString TfrmObjectEditor::SchemaText() const { return FcmbSchema->currentText().trimmed(); }
QString TfrmObjectEditor::NameText() const { return FtxtName->text().trimmed(); }
// Schema-less kinds give only the quoted name; others put the schema prefix before it.
QString TfrmObjectEditor::QualifiedName() const {
  if (FKind.schemaLess) return QuoteName(NameText());
  return GetSchemaPrefix(SchemaText()) + QuoteName(NameText());
}

db::Connection* TfrmObjectEditor::Connection() const {
  TfrmObject* o = OwnerForm();
  return o ? &o->dbsMain() : nullptr;
}

// Without an owner link the version is 0 and DBA mode is off.
int TfrmObjectEditor::DBVer() const { return OwnerLink() ? OwnerLink()->DBVer() : 0; }
bool TfrmObjectEditor::DBAMode() const { return OwnerLink() && OwnerLink()->DBAMODE(); }

// The caller owns the returned query; with paramCreate set, BindQuery can set OWNER and NAME by
// name.
std::unique_ptr<db::Query> TfrmObjectEditor::NewQuery(const QString& sql) const {
  auto q = std::make_unique<db::Query>(Connection());
  q->setExpansion(false);
  q->options().paramCreate = true;
  q->setSQL(sql);
  return q;
}

// The hint is split at its first bar: "Short|Long" gives tool tip "Short" and status tip "Long"; a
// hint without a bar serves as both. The run goes through ui::guarded, and the QPointer checks the
// editor still exists afterwards, because an action such as Exit may close and free it before
// UpdateActions runs.
QAction* TfrmObjectEditor::AddAction(const char* name, const QString& caption, const QString& hint,
                                     const std::function<void()>& run) {
  auto* a = new QAction(caption, this);
  a->setObjectName(QLatin1String(name));
  // "short|long": the tool tip and the status line.
  const int bar = int(hint.indexOf(QLatin1Char('|')));
  a->setToolTip(bar < 0 ? hint : hint.left(bar));
  a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
  connect(a, &QAction::triggered, this, [this, run] {
    QPointer<TfrmObjectEditor> self(this);
    ui::guarded(run);
    if (self) UpdateActions();
  });
  addAction(a);
  return a;
}

// Edits made while FLoading is set, the programmatic fills of Start and ShowDefine, or while
// changes are locked do not mark the window changed.
void TfrmObjectEditor::SetModifiedByUser() {
  if (FLoading || ChangesLocked()) return;
  SetModified(true);
  UpdateActions();
}

// The page goes at the end of the tabs, after any added before it.
void TfrmObjectEditor::AddGrantPage(bool scrolled) {
  FfraGrant = new TfraGrant(this);
  FfraGrant->setObjectName(QStringLiteral("fraGrant"));
  // Ticking a privilege marks the window changed: compile becomes available.
  connect(FfraGrant, &TfraGrant::changed, this, [this] { UpdateActions(); });
  FtabGrant = skeletonPage("tabGrant", FfraGrant, scrolled);
  FpagObject->addTab(FtabGrant, QStringLiteral("権限"));
}

// The editor itself is the frame's owner, so TfraCross::ShowData reads this form's OwnerForm and
// ObjType; the page is never scrolled.
void TfrmObjectEditor::AddCrossPage() {
  FfraCross = new TfraCross(this);
  FfraCross->setObjectName(QStringLiteral("fraCross"));
  FtabCross = skeletonPage("tabCross", FfraCross, false);
  FpagObject->addTab(FtabCross, QStringLiteral("相関"));
}

// False when the kind has no grant page, and OnSourcePage is false for kinds without a source
// page.
bool TfrmObjectEditor::OnGrantPage() const { return FtabGrant && FpagObject->currentWidget() == FtabGrant; }
bool TfrmObjectEditor::OnSourcePage() const { return FKind.sourcePage && FpagObject->currentWidget() == FtabSource; }

// New tool actions land before Delete, that is between Compile and Delete.
void TfrmObjectEditor::InsertToolAction(QAction* a) { FtolCmd->insertAction(FactDelete, a); }

// Line edits watch textChanged, combos currentTextChanged, buttons clicked when byClick is set and
// toggled otherwise; any other widget type gets no connection.
void TfrmObjectEditor::WatchChanges(QWidget* w, bool byClick) {
  if (auto* e = qobject_cast<QLineEdit*>(w))
    connect(e, &QLineEdit::textChanged, this, [this] { SetModifiedByUser(); });
  else if (auto* c = qobject_cast<QComboBox*>(w))
    connect(c, &QComboBox::currentTextChanged, this, [this] { SetModifiedByUser(); });
  else if (auto* b = qobject_cast<QAbstractButton*>(w); b && byClick)
    connect(b, &QAbstractButton::clicked, this, [this] { SetModifiedByUser(); });
  else if (b)
    connect(b, &QAbstractButton::toggled, this, [this] { SetModifiedByUser(); });
}

// Call once, before Start: the actions, schema and name fields and the source editor built here
// are used by every later method. The source page and its editor exist even for kinds without a
// source page, since Compile and WriteScript read FtxtSQL.
void TfrmObjectEditor::BuildFrame() {
  setObjectName(FKind.formName.isEmpty() ? QStringLiteral("frm") + FKind.layoutKey : FKind.formName);
  QFont f(QStringLiteral("Noto Sans Mono CJK JP"));
  f.setPixelSize(13);
  setFont(f);
  resize(640, 480);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("pnlToolbarPersonalizeHeader"));
  header->setFixedHeight(28);
  auto* hl = new QHBoxLayout(header);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->setSpacing(0);
  FpnlPersonalColor = new QWidget(header);
  FpnlPersonalColor->setObjectName(QStringLiteral("pnlPersonalColor"));
  FpnlPersonalColor->setFixedWidth(12);
  FpnlPersonalColor->setAutoFillBackground(true);
  hl->addWidget(FpnlPersonalColor);
  FtolCmd = new QToolBar(header);
  FtolCmd->setObjectName(QStringLiteral("tolCmd"));
  FtolCmd->setToolButtonStyle(Qt::ToolButtonTextOnly);
  hl->addWidget(FtolCmd);

  // Delete must exist before AddToolButtons, because InsertToolAction places new actions in front
  // of it.
  FactCompile = AddAction("actCompile", QStringLiteral("作成(&C)"),
                          QStringLiteral("現在の設定値を元にオブジェクトを作成・修正します。|現在の設定値を元にオブジェクトを作成・修正します。"),
                          [this] { Compile(); });
  FactRefresh = AddAction("actRefresh", QStringLiteral("戻す(&R)"),
                          QStringLiteral("表示中の情報を変更前の状態に戻します。|表示中の情報を変更前の状態に戻します。"),
                          [this] { Reload(); });
  FactDelete = AddAction("actDelete", QStringLiteral("削除(&D)"),
                         QStringLiteral("オブジェクトを削除します。|オブジェクトを削除します。"),
                         [this] { actDeleteExecute(); });
  FactExit = AddAction("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。|画面を閉じます。"),
                       [this] { actExitExecute(); });
  FtolCmd->addAction(FactCompile);
  FtolCmd->addAction(FactDelete);
  FtolCmd->addAction(FactRefresh);
  AddToolButtons();
  FtolCmd->addAction(FactExit);
  FtolCmd->addSeparator();

  FpnlName = new QWidget(FtolCmd);
  FpnlName->setObjectName(QStringLiteral("pnlName"));
  auto* nl = new QHBoxLayout(FpnlName);
  nl->setContentsMargins(4, 0, 4, 0);
  auto* schemaLabel = new QLabel(QStringLiteral("スキーマ"), FpnlName);
  nl->addWidget(schemaLabel);
  FcmbSchema = new TkxComboBox(FpnlName);
  FcmbSchema->setObjectName(QStringLiteral("cmbSchema"));
  FcmbSchema->SetEditable(true);
  FcmbSchema->SetCharCase(ecUpperCase);
  FcmbSchema->setMaxVisibleItems(20);
  FcmbSchema->setMinimumWidth(140);
  nl->addWidget(FcmbSchema);
  if (FKind.schemaLess) {
    schemaLabel->hide();
    FcmbSchema->hide();
  }
  nl->addWidget(new QLabel(QStringLiteral("名前"), FpnlName));
  FtxtName = new TkxStrEdit(FpnlName);
  FtxtName->setObjectName(QStringLiteral("txtName"));
  FtxtName->SetCharCase(ecUpperCase);
  FtxtName->setMinimumWidth(200);
  nl->addWidget(FtxtName);
  FtolCmd->addWidget(FpnlName);
  lay->addWidget(header);

  FpagObject = new QTabWidget(this);
  FpagObject->setObjectName(QStringLiteral("pagObject"));
  FtabDefine = new QWidget;
  FtabDefine->setObjectName(QStringLiteral("tabDefine"));
  FtabSource = new QWidget;
  FtabSource->setObjectName(QStringLiteral("tabSource"));
  auto* sl = new QVBoxLayout(FtabSource);
  sl->setContentsMargins(0, 0, 0, 0);
  FfraMemo = new TfraMemo(FtabSource, this);
  FfraMemo->setObjectName(QStringLiteral("fraMemo"));
  FtxtSQL = FfraMemo->txtSQL();
  FtxtSQL->setObjectName(QStringLiteral("txtSQL"));
  sl->addWidget(FfraMemo);
  // Without a define page the page stays a hidden child of the form instead of a tab.
  if (FKind.definePage) {
    FpagObject->addTab(FtabDefine, QStringLiteral("定義情報"));
  } else {
    FtabDefine->setParent(this);
    FtabDefine->hide();
  }
  if (FKind.sourcePage) FpagObject->addTab(FtabSource, QStringLiteral("ソース"));
  lay->addWidget(FpagObject, 1);

  // Every tab switch, user or programmatic, reaches pagObjectChanging; programmatic switches set
  // FPageGuard so it ignores them.
  connect(FpagObject, &QTabWidget::currentChanged, this, [this](int i) { ui::guarded([this, i] { pagObjectChanging(i); }); });
  connect(FtxtName, &QLineEdit::textChanged, this, [this] { SetModifiedByUser(); });
  connect(FcmbSchema, &QComboBox::currentTextChanged, this, [this] { SetModifiedByUser(); });
  connect(FtxtSQL, &TEditor::Changed, this, [this] { SetModifiedByUser(); });
}

// Only an omSource open of a kind with a source page starts on the source page; every other case
// picks the define page.
QWidget* TfrmObjectEditor::FirstPage(int openMode) const {
  return openMode == omSource && FKind.sourcePage ? FtabSource : FtabDefine;
}

// Order matters: FLoading covers the field fills so they do not mark the window changed; the
// schema list is filled only for new objects; a name that is not all upper case, such as "Emp",
// turns off upper-casing so it is kept as given. FPageGuard covers the page choice so the load
// runs once, in pagObjectChange, and FCurrentPage records the page pagObjectChanging returns to.
// The window is registered only after the load.
void TfrmObjectEditor::Start(const QString& schema, const QString& name, int openMode) {
  InitForm();
  CreateTaskButton();
  SetObjType(FKind.objType);
  BeforeStart();
  FLoading = true;
  if (name.isEmpty() && !FKind.schemaLess) {
    // A new object's schema is chosen from the users.
    if (TfrmObject* o = OwnerForm()) {
      QStringList users;
      o->GetUser(users, false);
      FcmbSchema->addItems(users);
    }
  }
  FcmbSchema->setCurrentText(schema);
  if (name != name.toUpper()) FtxtName->SetCharCase(ecNormal);
  FtxtName->setText(name);
  FLoading = false;
  const QString key = name.isEmpty() ? QString() : skeletonKey(FKeyWord.isEmpty() ? FKind.captionWord : FKeyWord, OwnerLink(), schema, name);
  FOpenKey = key;
  FPageGuard = true;
  FpagObject->setCurrentWidget(name.isEmpty() ? (FKind.definePage ? FtabDefine : FtabSource) : FirstPage(openMode));
  FCurrentPage = FpagObject->currentIndex();
  FPageGuard = false;
  SetIsNew(name.isEmpty());
  if (IObjectListWindow* o = OwnerLink()) {
    QPalette p = FpnlPersonalColor->palette();
    const QColor c = skeletonSessionColor(o->MYSID());
    if (c.isValid()) p.setColor(QPalette::Window, c);
    FpnlPersonalColor->setPalette(p);
  }
  pagObjectChange();
  if (!key.isEmpty()) registerOpen(key);
  UpdateActions();
}

// Text-mode start: no task button, no registration and no page-change handling; the name keeps its
// case and the load runs through ShowDefine directly, which also skips the grant and dependency
// pages.
void TfrmObjectEditor::StartScript(const QString& schema, const QString& name) {
  InitForm();
  SetObjType(FKind.objType);
  SourceMode = smText;
  FLoading = true;
  FcmbSchema->setCurrentText(schema);
  FtxtName->SetCharCase(ecNormal);
  FtxtName->setText(name);
  FLoading = false;
  FPageGuard = true;
  FpagObject->setCurrentWidget(FKind.definePage ? FtabDefine : FtabSource);
  FPageGuard = false;
  ShowDefine();
}

// Once the object exists its key may differ from the registered one, for example after a new
// object is created; it is registered again only in show mode. The name fields stay editable only
// for new objects, and a new object of a kind with a define page hides the source tab.
void TfrmObjectEditor::ChangedIsNew() {
  const QString db = OwnerLink() ? OwnerLink()->DatabaseName() : QString();
  if (IsNew()) {
    setWindowTitle(FKind.captionWord + QStringLiteral(" - 新規"));
    SetTaskCaption(QStringLiteral("新規"));
  } else {
    const QString shown = FKind.schemaLess ? NameText() : SchemaText() + QStringLiteral(".") + NameText();
    setWindowTitle(FKind.captionWord + QStringLiteral(" - ") + shown + QStringLiteral(" @ ") + db);
    SetTaskCaption(NameText());
    // The key under which a later open finds this window.
    const QString key = skeletonKey(FKeyWord.isEmpty() ? FKind.captionWord : FKeyWord, OwnerLink(), SchemaText(), NameText());
    if (key != FOpenKey && SourceMode == smShow) registerOpen(key);
  }
  FpnlName->setEnabled(IsNew());
  if (FKind.sourcePage)
    FpagObject->setTabVisible(FpagObject->indexOf(FtabSource), !IsNew() || !FKind.definePage);
  IsNewChanged();
  if (IsNew()) FtxtName->setFocus();
  UpdateActions();
}

// QuerySQL must bind :OWNER and :NAME; they take the trimmed schema and name text.
void TfrmObjectEditor::BindQuery(db::Query& q) {
  q.paramByName(QStringLiteral("OWNER")).setAsWideString(SchemaText());
  q.paramByName(QStringLiteral("NAME")).setAsWideString(NameText());
}

// With clear set the editor is emptied even when nothing is rebuilt. The source is built only on
// the source page or in text mode; the undo history is cleared so the loaded text cannot be
// undone, and the cursor goes to the top.
void TfrmObjectEditor::FillSource(bool clear) {
  if (clear) FtxtSQL->SetText(QString());
  if (FpagObject->currentWidget() == FtabSource || SourceMode == smText) {
    QStringList s;
    BuildSourcePage(s);
    FtxtSQL->SetText(s.join(QLatin1Char('\n')));
    FtxtSQL->EditorUndoObj().Clear();
    FtxtSQL->SetRowCol(0, 0);
  }
}

// Done resets FLoading, clears the modified flag and updates actions on every exit, an aborted
// load included. New objects skip loading and keep their typed source. The grant and dependency
// pages are read only when current and never in text mode.
void TfrmObjectEditor::ShowDefine() {
  ui::WaitCursor wait;
  FLoading = true;
  struct Done {
    TfrmObjectEditor* w;
    ~Done() {
      w->FLoading = false;
      w->SetModified(false);
      w->UpdateActions();
    }
  } done{this};
  if (!IsNew()) LoadDefinition();
  AfterLoad();
  // A new object's source page holds what the user types.
  if (!IsNew()) FillSource(false);
  if (SourceMode != smText) {
    if (FfraGrant && FpagObject->currentWidget() == FtabGrant) FfraGrant->ShowData(SchemaText(), NameText());
    if (FfraCross && FpagObject->currentWidget() == FtabCross) FfraCross->ShowData(SchemaText(), NameText());
  }
}

// A query with no row shows an error, except in text mode, then calls Abort; only the first row
// reaches ShowRow.
void TfrmObjectEditor::LoadDefinition() {
  auto q = NewQuery(QuerySQL());
  BindQuery(*q);
  q->open();
  if (q->eof()) {
    q->close();
    if (SourceMode != smText) AppMessageBox(QStringLiteral("定義情報を読み込めませんでした。"), ui::MB_ICONERROR);
    Abort();
  }
  ShowRow(*q);
  q->close();
}

// Painting of the whole form stays off while loading and comes back on every exit through the
// guard. The memo page's ShowData runs only on the source page in show mode.
void TfrmObjectEditor::pagObjectChange() {
  setUpdatesEnabled(false);
  struct Unfreeze {
    QWidget* w;
    ~Unfreeze() { w->setUpdatesEnabled(true); }
  } unfreeze{this};
  ShowDefine();
  if (OnSourcePage() && SourceMode == smShow) FfraMemo->ShowData();
  PageShown();
  UpdateActions();
}

// currentChanged arrives after the switch, so with unsaved changes the old page is shown again
// while asking. Cancel leaves the user there; Yes compiles, swallowing an EAbort from its checks;
// No drops the changes. If the window is still modified, because the compile failed or was
// aborted, it stays on the old page; otherwise it moves to the new one and reloads.
void TfrmObjectEditor::pagObjectChanging(int newIndex) {
  if (FPageGuard) return;
  const int from = FCurrentPage;
  if (Modified() && FKind.askOnPageChange) {
    // The page is already switched on screen: go back while asking.
    FPageGuard = true;
    FpagObject->setCurrentIndex(from);
    FPageGuard = false;
    const int r = AppMessageBox(QStringLiteral("情報が変更されています。コンパイルしますか？"),
                                ui::MB_ICONQUESTION | ui::MB_YESNOCANCEL);
    if (r != ui::IDYES && r != ui::IDNO) return;
    if (r == ui::IDYES) {
      try {
        Compile();
      } catch (const EAbort&) {
      }
    } else {
      SetModified(false);
      ChangesDiscarded();
    }
    if (Modified()) return;
    FPageGuard = true;
    FpagObject->setCurrentIndex(newIndex);
    FPageGuard = false;
  }
  FCurrentPage = FpagObject->currentIndex();
  pagObjectChange();
}

// Does nothing before BuildFrame has created the actions. Compile is always available on the
// source page, since the typed text is what runs.
void TfrmObjectEditor::UpdateActions() {
  if (!FactCompile) return;
  FactCompile->setEnabled(Modified() || OnSourcePage());
  FactDelete->setEnabled(!IsNew());
  UpdateEditorActions();
}

// Each failed check warns, moves focus to the field and calls Abort; the name is checked first.
void TfrmObjectEditor::CheckNameAndSchema() {
  if (FtxtName->IsNull()) {
    AppMessageBox(QStringLiteral("名前を入力して下さい。"), ui::MB_ICONWARNING);
    FtxtName->setFocus();
    Abort();
  }
  if (!FKind.schemaLess && SchemaText().isEmpty()) {
    AppMessageBox(QStringLiteral("スキーマ名を入力して下さい。"), ui::MB_ICONWARNING);
    FcmbSchema->setFocus();
    Abort();
  }
}

// The grant page compiles only the grant frame's script. Otherwise, for an existing object whose
// kind drops before create, the drop comes first, then the typed source, the create or the alter,
// grants only when re-creating an existing object, and the script end. A blank script warns and
// reloads only when NoChangeReloads allows. The preview can cancel. On failure nothing is saved or
// reloaded; after success the reload is skipped when CompileSucceeded closed the window.
void TfrmObjectEditor::Compile(QObject*) {
  if (QWidget* f = focusWidget()) f->clearFocus();  // commits a pending edit
  if (NameCheckedFirst()) CheckNameAndSchema();
  CheckInput();

  const bool onSource = OnSourcePage();
  const bool onGrant = OnGrantPage();
  const bool create = !onGrant && IsCreate();
  const bool dropsFirst = !onGrant && !IsNew() && DropsBeforeCreate();
  QStringList script;
  if (onGrant) {
    FfraGrant->GetSource(script);
  } else {
    if (dropsFirst) BuildDrop(script);
    if (onSource)
      script << FtxtSQL->Lines();
    else if (create)
      BuildCreate(script);
    else
      BuildAlter(script);
    if (create && !IsNew()) BuildGrants(script);
    BuildScriptEnd(script);
  }

  if (TrimWhite(script.join(QLatin1Char('\n'))).isEmpty()) {
    AppMessageBox(QStringLiteral("変更箇所が見つかりませんでした。"), ui::MB_ICONWARNING);
    if (!NoChangeReloads()) return;
    SetIsNew(false);
    pagObjectChange();
    return;
  }
  CheckScript(script, onSource);
  if (!sqlexec::TfrmDDLPreview::ShowWindow(script, SchemaText(), NameText())) return;

  // The definition as it stands, for the history and for a failed re-create.
  QString before;
  TfrmObject* o = OwnerForm();
  if (!IsNew()) {
    if (o) o->SaveBeforeSource(SchemaText(), NameText(), ObjType());
    if (dropsFirst) {
      QStringList s;
      BuildLoadedCreate(s);
      before = s.join(QStringLiteral("\n"));
    }
  }
  const sqlexec::TDDLExecResult r = sqlexec::TfrmDDLExec::ExecuteAndWait(OwnerLink(), script);
  if (!r.ok()) {
    // The window keeps the user's edits; nothing is saved or reloaded.
    if (dropsFirst)
      AppMessageBox(QStringLiteral("スクリプトの実行中にエラーが発生しました。オブジェクトは削除されたままの可能性があります。\n"
                                   "削除前の定義:\n\n") + before,
                    ui::MB_ICONERROR);
    else
      AppMessageBox(QStringLiteral("スクリプトの実行中にエラーが発生しました。変更は保存されていません。"),
                    ui::MB_ICONERROR);
    return;
  }
  if (o) o->SaveAfterSource(SchemaText(), NameText(), ObjType());
  CompileSucceeded();
  if (FClosingAfterCompile) return;
  SetIsNew(false);
  pagObjectChange();
}

// Asks only when there are changes; any answer but Yes keeps them.
void TfrmObjectEditor::Reload(QObject*) {
  if (Modified() && AppMessageBox(QStringLiteral("全ての変更を取り消しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO) !=
                        ui::IDYES)
    return;
  pagObjectChange();
}

// The SQL is DeleteStatement followed by each ticked option's clause in option order, with nothing
// between them, so each clause carries its own spacing. The ticked list is never resized, so the
// pointers handed to the check dialog stay valid. No is the default button.
void TfrmObjectEditor::actDeleteExecute() {
  if (IsNew()) return;
  const QList<DeleteOption> options = DeleteOptions();
  QList<bool> ticked(options.size(), false);
  TCheckList checks;
  for (int i = 0; i < options.size(); ++i)
    checks << TCheckItem{options[i].caption, &ticked[i]};
  const QString question = QStringLiteral("オブジェクトを削除しますか？");
  const unsigned flags = ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2;
  if ((checks.isEmpty() ? AppMessageBox(question, flags) : MessageBoxWithChecks(question, flags, checks)) != ui::IDYES)
    return;
  QString sql = DeleteStatement();
  for (int i = 0; i < options.size(); ++i)
    if (ticked[i]) sql += options[i].clause;
  {
    ui::WaitCursor wait;
    OwnerLink()->ExecuteSQL(sql);
  }
  AppMessageBox(QStringLiteral("オブジェクトが削除されました。"), ui::MB_ICONINFORMATION);
  SetModified(false);
  actExitExecute();
}

void TfrmObjectEditor::actExitExecute() {
  // The child window of the main window closes with the editor in it.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

// The entry goes only when the close was accepted, so a vetoed close stays findable.
void TfrmObjectEditor::closeEvent(QCloseEvent* e) {
  TkxForm::closeEvent(e);
  // A closed editor is gone for the next open even before it is freed.
  if (e->isAccepted() && !FOpenKey.isEmpty()) {
    skeletonOpenWindows().remove(FOpenKey);
    FOpenKey.clear();
  }
}

// The flag makes Compile skip its reload once CompileSucceeded has called this; the modified flag
// is cleared before closing.
void TfrmObjectEditor::CloseAfterCompile() {
  FClosingAfterCompile = true;
  SetModified(false);
  actExitExecute();
}

// The stored size applies only in the normal window state, each value defaulting to the current
// size when absent.
void TfrmObjectEditor::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\") + FKind.layoutKey, true)) {
    if (windowState() == Qt::WindowNoState)
      resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
    r.CloseKey();
  }
}

// A maximized or minimized size is never saved, so the stored normal size survives.
void TfrmObjectEditor::SaveLayout() {
  if (windowState() != Qt::WindowNoState) return;
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\") + FKind.layoutKey, true)) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
    r.CloseKey();
  }
}

void TfrmObjectEditor::WriteScript(QIODevice& stream) { WriteScript(stream, GetFileEncoding()); }

// Blank lines are dropped and lines joined with CRLF; a trailing CRLF is added only when some text
// is left.
void TfrmObjectEditor::WriteScript(QIODevice& stream, text::Encoding encoding) {
  QStringList lines = FtxtSQL->Lines();
  DeleteBlankLines(lines);
  QString text = lines.join(QStringLiteral("\r\n"));
  if (!text.isEmpty()) text += QStringLiteral("\r\n");
  stream.write(text::encode(text, encoding));
}

// Refuses while modified or new, because the file is built by BuildCreate rather than from the
// editor text. A path without a known extension gets ".sql" appended, "EMP" becoming "EMP.sql".
// The folder is remembered, with a trailing slash, only after a successful write.
void TfrmObjectEditor::SaveScriptAs() {
  if (Modified() || IsNew()) return;
  QString path = ui::getSaveFileName(
      this, QStringLiteral("名前を付けて保存"),
      QDir(kxOption.FileDir).filePath(SchemaText() + QStringLiteral(".") + NameText() + QStringLiteral(".sql")),
      QStringLiteral("SQLファイル(*.sql);;すべてのファイル(*.*)"));
  if (path.isEmpty()) return;
  if (!IsKnownFileExt(path)) path += QStringLiteral(".sql");
  QStringList lines;
  BuildCreate(lines);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    AppMessageBox(QStringLiteral("ファイルを保存できませんでした。\n") + path, ui::MB_ICONERROR);
    return;
  }
  f.write(text::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), GetFileEncoding()));
  f.close();
  AppMessageBox(QStringLiteral("スクリプトが出力されました。"), ui::MB_ICONINFORMATION);
  kxOption.FileDir = QFileInfo(path).absolutePath() + QLatin1Char('/');
}

// Same conditions as SaveScriptAs; the BuildCreate text is printed under the "schema.name" title.
void TfrmObjectEditor::PrintScript() {
  if (Modified() || IsNew()) return;
  const QString title = SchemaText() + QStringLiteral(".") + NameText();
  TfrmPrint::ShowWindow(title, [this, title] {
    TfrmPrint::BeginPrint();
    QStringList lines;
    BuildCreate(lines);
    TfrmPrint::PrintSource(title, lines, true);
    TfrmPrint::EndPrint();
  });
}

}  // namespace kx
