#include "editors/tables/indexbase.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QIODevice>
#include <QLabel>
#include <QPointer>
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
#include "editor/editor.h"
#include "editor/framemo.h"
#include "editor/kxmemo.h"
#include "editors/storage/storagemodel.h"
#include "editors/storage/storagehost.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/ddlexec.h"
#include "sqlexec/ddlpreview.h"

namespace kx::tables {
namespace {

QHash<QString, QPointer<TfrmKeyEditor>>& keyEditorOpenWindows() {
  static QHash<QString, QPointer<TfrmKeyEditor>> h;
  return h;
}

QString keyEditorKey(const QString& kind, const IObjectListWindow* owner, const QString& schema, const QString& name) {
  return kind + QLatin1Char('\x1f') + QString::number(quintptr(owner), 16) + QLatin1Char('\x1f') + schema +
         QLatin1Char('\x1f') + name;
}

QColor keyEditorSessionColor(int sid) {
  if (!ConectionMgr) return QColor();
  quint32 rgb = 0;
  if (!ColorToRGB(ConectionMgr->L_fncGetBackgroundColor(sid), &rgb)) return QColor();
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

}  // namespace

TfrmKeyEditor::TfrmKeyEditor(IObjectListWindow* owner, const Kind& kind, QWidget* parent)
    : TkxForm(owner ? dynamic_cast<QObject*>(owner->Widget()) : nullptr, parent), FKind(kind) {}

TfrmKeyEditor::~TfrmKeyEditor() {
  if (!FOpenKey.isEmpty()) keyEditorOpenWindows().remove(FOpenKey);
}

TfrmKeyEditor* TfrmKeyEditor::FindOpen(const QString& kind, IObjectListWindow* owner, const QString& schema,
                                       const QString& name) {
  if (name.isEmpty()) return nullptr;
  auto it = keyEditorOpenWindows().constFind(keyEditorKey(kind, owner, schema, name));
  return it == keyEditorOpenWindows().constEnd() ? nullptr : it->data();
}

QString TfrmKeyEditor::SchemaText() const { return FcmbSchema->currentText().trimmed(); }
QString TfrmKeyEditor::NameText() const { return FtxtName->text().trimmed(); }

db::Connection* TfrmKeyEditor::Connection() const {
  TfrmObject* o = OwnerForm();
  return o ? &o->dbsMain() : nullptr;
}

int TfrmKeyEditor::DBVer() const { return OwnerLink() ? OwnerLink()->DBVer() : 0; }
bool TfrmKeyEditor::DBAMode() const { return OwnerLink() && OwnerLink()->DBAMODE(); }

std::unique_ptr<db::Query> TfrmKeyEditor::NewQuery(const QString& sql) const {
  auto q = std::make_unique<db::Query>(Connection());
  q->setExpansion(false);
  q->options().paramCreate = true;
  q->setSQL(sql);
  return q;
}

QAction* TfrmKeyEditor::AddAction(const char* name, const QString& caption, const QString& hint,
                                  const std::function<void()>& run) {
  auto* a = new QAction(caption, this);
  a->setObjectName(QLatin1String(name));
  a->setToolTip(hint);
  a->setStatusTip(hint);
  connect(a, &QAction::triggered, this, [run] { ui::guarded(run); });
  addAction(a);
  return a;
}

void TfrmKeyEditor::SetModifiedByUser() {
  if (FLoading) return;
  SetModified(true);
  UpdateActions();
}

void TfrmKeyEditor::WatchChanges(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w))
    connect(e, &QLineEdit::textChanged, this, [this] { SetModifiedByUser(); });
  else if (auto* c = qobject_cast<QComboBox*>(w))
    connect(c, &QComboBox::currentTextChanged, this, [this] { SetModifiedByUser(); });
  else if (auto* b = qobject_cast<QAbstractButton*>(w))
    connect(b, &QAbstractButton::clicked, this, [this] { SetModifiedByUser(); });
}

void TfrmKeyEditor::BuildFrame() {
  setObjectName(QStringLiteral("frm") + FKind.layoutKey.left(1) + FKind.layoutKey.mid(1).toLower());
  QFont f(QStringLiteral("Noto Sans Mono CJK JP"));
  f.setPixelSize(13);
  setFont(f);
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

  FactCompile = AddAction("actCompile", QStringLiteral("作成(&C)"),
                          QStringLiteral("現在の設定値を元にオブジェクトを作成・修正します。"), [this] { Compile(); });
  FactRefresh = AddAction("actRefresh", QStringLiteral("戻す(&R)"),
                          QStringLiteral("表示中の情報を変更前の状態に戻します。"), [this] { Reload(); });
  FactDelete = AddAction("actDelete", QStringLiteral("削除(&D)"), QStringLiteral("オブジェクトを削除します。"),
                         [this] { actDeleteExecute(); });
  FactExit = AddAction("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"),
                       [this] { actExitExecute(); });
  FtolCmd->addAction(FactCompile);
  FtolCmd->addAction(FactDelete);
  FtolCmd->addAction(FactRefresh);
  FtolCmd->addAction(FactExit);
  FtolCmd->addSeparator();

  FpnlName = new QWidget(FtolCmd);
  FpnlName->setObjectName(QStringLiteral("pnlName"));
  auto* nl = new QHBoxLayout(FpnlName);
  nl->setContentsMargins(4, 0, 4, 0);
  nl->addWidget(new QLabel(QStringLiteral("スキーマ"), FpnlName));
  FcmbSchema = new TkxComboBox(FpnlName);
  FcmbSchema->setObjectName(QStringLiteral("cmbSchema"));
  FcmbSchema->SetEditable(true);
  FcmbSchema->SetCharCase(ecUpperCase);
  FcmbSchema->setMaxVisibleItems(20);
  FcmbSchema->setMinimumWidth(140);
  nl->addWidget(FcmbSchema);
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
  FpagObject->addTab(FtabDefine, QStringLiteral("定義情報"));
  FtabSource = new QWidget;
  FtabSource->setObjectName(QStringLiteral("tabSource"));
  auto* sl = new QVBoxLayout(FtabSource);
  sl->setContentsMargins(0, 0, 0, 0);
  FfraSourceMemo = new TfraMemo(FtabSource, this);
  FfraSourceMemo->setObjectName(QStringLiteral("fraSourceMemo"));
  FtxtSQL = FfraSourceMemo->txtSQL();
  sl->addWidget(FfraSourceMemo);
  if (FKind.sourcePage) FpagObject->addTab(FtabSource, QStringLiteral("ソース"));
  FtabStorage = new QWidget;
  FtabStorage->setObjectName(QStringLiteral("tabStorage"));
  auto* stl = new QVBoxLayout(FtabStorage);
  stl->setContentsMargins(0, 0, 0, 0);
  FfraStorage = new TfraStorage(this, FtabStorage);
  connect(FfraStorage, &TfraStorage::changed, this, [this] { SetModifiedByUser(); });
  stl->addWidget(FfraStorage);
  FpagObject->addTab(FtabStorage, QStringLiteral("領域情報"));
  lay->addWidget(FpagObject, 1);

  connect(FpagObject, &QTabWidget::currentChanged, this, [this](int i) { ui::guarded([this, i] { pagObjectChanging(i); }); });
  connect(FtxtName, &QLineEdit::textChanged, this, [this] { SetModifiedByUser(); });
  connect(FcmbSchema, &QComboBox::currentTextChanged, this, [this] { SetModifiedByUser(); });
  connect(FtxtSQL, &TEditor::Changed, this, [this] { SetModifiedByUser(); });
}

StorageModel TfrmKeyEditor::DdlStorage() const {
  StorageModel m = FfraStorage->Model();
  StorageHostContext& c = m.ctx;
  c.objType = FKind.objType == 66 ? 66 : 46;
  c.dbVer = DBVer();
  c.dbVerEx = OwnerLink() ? OwnerLink()->DBVerEx() : 0;
  c.sourceMode = SourceMode == smText ? StorageSourceMode::smText : StorageSourceMode::smShow;
  // What the editor runs always carries the storage clauses it changes;
  // the option only decides what the windows show.
  c.showStorageSource = true;
  c.useLowerName = UseLowerName();
  c.groups.Pct = ScriptOption.Pct;
  c.groups.Trn = ScriptOption.Trn;
  c.groups.TBS = ScriptOption.TBS;
  c.groups.Storage = ScriptOption.Storage;
  c.groups.CacheLog = ScriptOption.CacheLog;
  return m;
}

void TfrmKeyEditor::Start(const QString& schema, const QString& name, int openMode) {
  InitForm();
  CreateTaskButton();
  SetObjType(FKind.objType);
  FLoading = true;
  if (name.isEmpty()) {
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
  if (!name.isEmpty()) FOpenKey = keyEditorKey(FKind.captionWord, OwnerLink(), schema, name);
  FPageGuard = true;
  FpagObject->setCurrentWidget(openMode == omSource && !name.isEmpty() && FKind.sourcePage ? FtabSource : FtabDefine);
  FCurrentPage = FpagObject->currentIndex();
  FPageGuard = false;
  SetIsNew(name.isEmpty());
  if (IObjectListWindow* o = OwnerLink()) {
    QPalette p = FpnlPersonalColor->palette();
    const QColor c = keyEditorSessionColor(o->MYSID());
    if (c.isValid()) p.setColor(QPalette::Window, c);
    FpnlPersonalColor->setPalette(p);
  }
  pagObjectChange();
  if (!FOpenKey.isEmpty()) keyEditorOpenWindows().insert(FOpenKey, this);
  UpdateActions();
}

void TfrmKeyEditor::StartScript(const QString& schema, const QString& name) {
  InitForm();
  SetObjType(FKind.objType);
  SourceMode = smText;
  FLoading = true;
  FcmbSchema->setCurrentText(schema);
  FtxtName->SetCharCase(ecNormal);
  FtxtName->setText(name);
  FLoading = false;
  FPageGuard = true;
  FpagObject->setCurrentWidget(FtabDefine);
  FPageGuard = false;
  ShowDefine();
}

void TfrmKeyEditor::ChangedIsNew() {
  const QString db = OwnerLink() ? OwnerLink()->DatabaseName() : QString();
  if (IsNew()) {
    setWindowTitle(FKind.captionWord + QStringLiteral(" - 新規"));
    SetTaskCaption(QStringLiteral("新規"));
  } else {
    setWindowTitle(FKind.captionWord + QStringLiteral(" - ") + SchemaText() + QStringLiteral(".") + NameText() +
                   QStringLiteral(" @ ") + db);
    SetTaskCaption(NameText());
    const QString key = keyEditorKey(FKind.captionWord, OwnerLink(), SchemaText(), NameText());
    if (key != FOpenKey && SourceMode == smShow) {
      if (!FOpenKey.isEmpty()) keyEditorOpenWindows().remove(FOpenKey);
      FOpenKey = key;
      keyEditorOpenWindows().insert(FOpenKey, this);
    }
  }
  FpnlName->setEnabled(IsNew());
  if (FKind.sourcePage) FpagObject->setTabVisible(FpagObject->indexOf(FtabSource), !IsNew());
  IsNewChanged();
  if (IsNew()) FtxtName->setFocus();
  UpdateActions();
}

void TfrmKeyEditor::FillSource() {
  FtxtSQL->SetText(QString());
  if (FpagObject->currentWidget() == FtabSource || SourceMode == smText) {
    QStringList s;
    BuildCreate(s);
    FtxtSQL->SetText(s.join(QLatin1Char('\n')));
    FtxtSQL->EditorUndoObj().Clear();
    FtxtSQL->SetRowCol(0, 0);
  }
}

void TfrmKeyEditor::pagObjectChange() {
  setUpdatesEnabled(false);
  struct Unfreeze {
    QWidget* w;
    ~Unfreeze() { w->setUpdatesEnabled(true); }
  } unfreeze{this};
  ShowDefine();
  if (FKind.sourcePage && FpagObject->currentWidget() == FtabSource && SourceMode == smShow) FfraSourceMemo->ShowData();
  UpdateActions();
}

void TfrmKeyEditor::pagObjectChanging(int newIndex) {
  if (FPageGuard) return;
  const int from = FCurrentPage;
  if (Modified()) {
    FPageGuard = true;
    FpagObject->setCurrentIndex(from);
    FPageGuard = false;
    const int r = AppMessageBox(QStringLiteral("情報が変更されています。コンパイルしますか？"),
                                ui::MB_ICONQUESTION | ui::MB_YESNOCANCEL);
    if (r == ui::IDCANCEL || r == ui::IDCLOSE) return;
    if (r == ui::IDYES) {
      try {
        Compile();
      } catch (const EAbort&) {
      }
    } else {
      SetModified(false);
    }
    if (Modified()) return;
    FPageGuard = true;
    FpagObject->setCurrentIndex(newIndex);
    FPageGuard = false;
  }
  FCurrentPage = FpagObject->currentIndex();
  pagObjectChange();
}

bool TfrmKeyEditor::CompileWithoutEdit() const { return FKind.sourcePage && FpagObject->currentWidget() == FtabSource; }

void TfrmKeyEditor::UpdateActions() {
  if (!FactCompile) return;
  FactCompile->setEnabled(Modified() || CompileWithoutEdit());
  FactDelete->setEnabled(!IsNew());
}

void TfrmKeyEditor::Compile(QObject*) {
  if (QWidget* f = focusWidget()) f->clearFocus();  // commits a pending edit
  CheckInput();
  const bool onSource = FKind.sourcePage && FpagObject->currentWidget() == FtabSource;
  const bool create = onSource || IsCreate();
  const bool dropsFirst = !IsNew() && (onSource || DropsBeforeCreate());
  QStringList script;
  if (dropsFirst) BuildDrop(script);
  if (onSource)
    script << FtxtSQL->Lines();
  else if (create)
    BuildCreate(script);
  else
    BuildAlter(script);

  if (TrimWhite(script.join(QLatin1Char('\n'))).isEmpty()) {
    AppMessageBox(QStringLiteral("変更箇所が見つかりませんでした。"), ui::MB_ICONWARNING);
    SetIsNew(false);
    pagObjectChange();
    return;
  }
  if (!sqlexec::TfrmDDLPreview::ShowWindow(script, SchemaText(), NameText())) return;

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
  SetIsNew(false);
  pagObjectChange();
}

void TfrmKeyEditor::Reload(QObject*) {
  if (Modified() && AppMessageBox(QStringLiteral("全ての変更を取り消しますか？"), ui::MB_ICONQUESTION | ui::MB_YESNO) !=
                        ui::IDYES)
    return;
  pagObjectChange();
}

void TfrmKeyEditor::actDeleteExecute() {
  if (IsNew()) return;
  if (AppMessageBox(QStringLiteral("オブジェクトを削除しますか？"),
                    ui::MB_ICONQUESTION | ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES)
    return;
  {
    ui::WaitCursor wait;
    OwnerLink()->ExecuteSQL(DeleteStatement());
  }
  AppMessageBox(QStringLiteral("オブジェクトが削除されました。"), ui::MB_ICONINFORMATION);
  SetModified(false);
  close();
}

void TfrmKeyEditor::actExitExecute() { close(); }

void TfrmKeyEditor::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\") + FKind.layoutKey, true)) {
    if (windowState() == Qt::WindowNoState)
      resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
    r.CloseKey();
  }
}

void TfrmKeyEditor::SaveLayout() {
  if (windowState() != Qt::WindowNoState) return;
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(kProductKey + QStringLiteral("\\GUI\\") + FKind.layoutKey, true)) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
    r.CloseKey();
  }
}

void TfrmKeyEditor::WriteScript(QIODevice& stream) {
  QStringList lines = FtxtSQL->Lines();
  DeleteBlankLines(lines);
  QString text = lines.join(QStringLiteral("\r\n"));
  if (!text.isEmpty()) text += QStringLiteral("\r\n");
  stream.write(text::encode(text, GetFileEncoding()));
}

}  // namespace kx::tables
