#include "sqlexec/scriptwindow.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QSplitter>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/scriptrun.h"
#include "sqlexec/sqlmemo.h"
#include "sqlexec/sqlwindow.h"

namespace kx::sqlexec {

namespace {
namespace scriptwindow_impl {
const QString kLayoutKey = kProductKey + QStringLiteral("\\GUI\\EXECSCRIPT");
const int kMarkRole = Qt::UserRole + 1;

QStringList sortedPaths(QStringList paths) {
  std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return paths;
}
}  // namespace scriptwindow_impl
}  // namespace

TfrmExecScript::TfrmExecScript(QObject* owner, QWidget* parent)
    : TkxForm(owner, parent), FqryExec(std::make_unique<db::Query>()) {
  setObjectName(QStringLiteral("frmExecScript"));
  setWindowTitle(QStringLiteral("スクリプト実行"));
  setAcceptDrops(true);
  FqryExec->setExpansion(false);
  buildControls();
  InitForm();
  CreateTaskButton();
  SetFormIcon(11);
  CopyConnectionList(FcmbDBName);
  cmbDBNameChange();
  if (!kxOption.ScrExecDir.isEmpty()) SetFolder(kxOption.ScrExecDir);
  updateActions();
}

TfrmExecScript::~TfrmExecScript() = default;

TfrmExecScript* TfrmExecScript::ShowWindow(IObjectListWindow* current) {
  if (!current) return nullptr;
  auto* w = new TfrmExecScript(dynamic_cast<QObject*>(current->Widget()));
  if (TfrmMain* m = frmMain()) m->AddChildWindow(w);
  else w->show();
  return w;
}

void TfrmExecScript::buildControls() {
  QFont f(QStringLiteral("Noto Sans CJK JP"));
  f.setPixelSize(13);
  setFont(f);
  resize(800, 600);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* tol = new QToolBar(this);
  tol->setObjectName(QStringLiteral("tolCmd"));
  tol->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto act = [&](const char* name, const QString& caption, auto fn) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, [this, fn] { ui::guarded([this, fn] { (this->*fn)(); }); });
    addAction(a);
    return a;
  };
  tol->addAction(act("actExec", QStringLiteral("実行(&E)"), &TfrmExecScript::actExecExecute));
  auto* exit = new QAction(QStringLiteral("終了(&X)"), this);
  exit->setObjectName(QStringLiteral("actExit"));
  connect(exit, &QAction::triggered, this, &QWidget::close);
  tol->addAction(exit);
  tol->addSeparator();
  tol->addAction(act("actUp", QStringLiteral("上に移動"), &TfrmExecScript::actUpExecute));
  tol->addAction(act("actDown", QStringLiteral("下に移動"), &TfrmExecScript::actDownExecute));
  tol->addAction(act("actDelete", QStringLiteral("削除"), &TfrmExecScript::actDeleteExecute));
  tol->addWidget(new QLabel(QStringLiteral("\u3000データベース"), this));
  FcmbDBName = new QComboBox(this);
  FcmbDBName->setObjectName(QStringLiteral("cmbDBName"));
  FcmbDBName->setMinimumWidth(181);
  connect(FcmbDBName, &QComboBox::activated, this, [this] { ui::guarded([this] { cmbDBNameChange(); }); });
  tol->addWidget(FcmbDBName);
  lay->addWidget(tol);

  auto* spl1 = new QSplitter(Qt::Vertical, this);
  auto* spl2 = new QSplitter(Qt::Horizontal, spl1);
  FlstScript = new QListWidget(spl2);
  FlstScript->setObjectName(QStringLiteral("lstScript"));
  FlstScript->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* pnlFile = new QWidget(spl2);
  auto* fl = new QVBoxLayout(pnlFile);
  fl->setContentsMargins(0, 0, 2, 2);
  auto* row = new QHBoxLayout();
  auto* btnSelect = new QToolButton(pnlFile);
  btnSelect->setObjectName(QStringLiteral("btnSelect"));
  btnSelect->setDefaultAction(act("actSelect", QStringLiteral("≪"), &TfrmExecScript::actSelectExecute));
  row->addWidget(btnSelect);
  row->addWidget(new QLabel(QStringLiteral("ファイルの場所"), pnlFile));
  FcmbFolder = new QComboBox(pnlFile);
  FcmbFolder->setObjectName(QStringLiteral("cmbFolder"));
  FcmbFolder->setEditable(true);
  connect(FcmbFolder, &QComboBox::activated, this, [this] { SetFolder(FcmbFolder->currentText()); });
  row->addWidget(FcmbFolder, 1);
  fl->addLayout(row);
  FFiles = new QFileSystemModel(this);
  FFiles->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDot);
  FlstFile = new QTreeView(pnlFile);
  FlstFile->setObjectName(QStringLiteral("lstFile"));
  FlstFile->setModel(FFiles);
  FlstFile->setRootIsDecorated(false);
  FlstFile->setSortingEnabled(true);
  FlstFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(FlstFile, &QTreeView::doubleClicked, this, [this](const QModelIndex& i) {
    if (FFiles->isDir(i)) SetFolder(FFiles->filePath(i));
    else actSelectExecute();
  });
  connect(FlstFile->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
  fl->addWidget(FlstFile, 1);
  FtxtLog = new TSqlMemo(spl1, false);
  FtxtLog->setObjectName(QStringLiteral("txtLog"));
  FtxtLog->SetReadOnly(true);
  lay->addWidget(spl1, 1);

  connect(FlstScript, &QListWidget::itemSelectionChanged, this, [this] { updateActions(); });
  connect(FlstScript, &QListWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { OpenEntries(); }); });
  FlstScript->installEventFilter(this);
}

QAction* TfrmExecScript::Action(const QString& name) const { return findChild<QAction*>(name); }

void TfrmExecScript::updateActions() {
  const int sel = int(FlstScript->selectedItems().size());
  if (QAction* a = Action(QStringLiteral("actExec"))) a->setEnabled(FlstScript->count() > 0);
  if (QAction* a = Action(QStringLiteral("actUp"))) a->setEnabled(sel == 1);
  if (QAction* a = Action(QStringLiteral("actDown"))) a->setEnabled(sel == 1);
  if (QAction* a = Action(QStringLiteral("actDelete"))) a->setEnabled(sel >= 1);
  if (QAction* a = Action(QStringLiteral("actSelect")))
    a->setEnabled(FlstFile->selectionModel() && FlstFile->selectionModel()->hasSelection());
}

void TfrmExecScript::cmbDBNameChange() {
  if (FcmbDBName->currentIndex() >= 0) {
    auto* link = reinterpret_cast<IObjectListWindow*>(FcmbDBName->currentData().value<quintptr>());
    if (link) SetOwnerForm(link);
    SelectOwnerConnection();
  }
  TfrmObject* o = OwnerForm();
  FqryExec->close();
  FqryExec->setConnection(o ? &o->dbsMain() : nullptr);
  if (OwnerLink()) {
    const QString key = OwnerLink()->UserName() + QStringLiteral(" @ ") + OwnerLink()->DatabaseName();
    setWindowTitle(QStringLiteral("スクリプト実行 - ") + key);
    SetTaskCaption(key);
  }
}

void TfrmExecScript::DBChange(QObject*) {
  CopyConnectionList(FcmbDBName);
  if (FcmbDBName->currentIndex() < 0) close();
}

void TfrmExecScript::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(scriptwindow_impl::kLayoutKey, true)) return;
  if (!isMaximized() && !isMinimized())
    resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  r.CloseKey();
}

void TfrmExecScript::SaveLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(scriptwindow_impl::kLayoutKey, true)) return;
  if (!isMaximized() && !isMinimized()) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.CloseKey();
}

void TfrmExecScript::SetFolder(const QString& folder) {
  if (!QDir(folder).exists()) return;
  FlstFile->setRootIndex(FFiles->setRootPath(folder));
  FcmbFolder->setEditText(folder);
}

void TfrmExecScript::AddFiles(const QStringList& paths) {
  for (const QString& p : scriptwindow_impl::sortedPaths(paths)) FlstScript->addItem(p);
  updateActions();
}

void TfrmExecScript::actSelectExecute() {
  QStringList paths;
  for (const QModelIndex& i : FlstFile->selectionModel()->selectedRows()) paths << FFiles->filePath(i);
  AddFiles(paths);
}

void TfrmExecScript::moveEntry(int delta) {
  const auto sel = FlstScript->selectedItems();
  if (sel.size() > 1) {
    AppMessageBox(QStringLiteral("同時に複数行を移動する事は出来ません。１行だけ選択して下さい。"), ui::MB_ICONWARNING);
    return;
  }
  if (sel.size() != 1) return;
  const int row = FlstScript->row(sel.first());
  const int to = row + delta;
  if (to < 0 || to >= FlstScript->count()) return;
  QListWidgetItem* it = FlstScript->takeItem(row);
  FlstScript->insertItem(to, it);
  FlstScript->clearSelection();
  it->setSelected(true);
  FlstScript->setCurrentItem(it);
}

void TfrmExecScript::actDeleteExecute() {
  for (int i = FlstScript->count() - 1; i >= 0; --i)
    if (FlstScript->item(i)->isSelected()) delete FlstScript->takeItem(i);
  updateActions();
}

bool TfrmExecScript::Marked(int entry) const {
  QListWidgetItem* it = FlstScript->item(entry);
  return it && it->data(scriptwindow_impl::kMarkRole).toBool();
}

void TfrmExecScript::OpenEntries() {
  // Entries open as text in the program's own editor: a script is never
  // handed to whatever program the desktop associates with its name.
  for (QListWidgetItem* it : FlstScript->selectedItems()) {
    QStringList lines;
    if (!ReadScriptFile(it->text(), GetFileEncoding(), &lines)) {
      AppMessageBox(QStringLiteral("ファイルを開けません。") + QStringLiteral("\r\n") + it->text(), ui::MB_ICONERROR);
      continue;
    }
    TfrmSQL* w = OwnerLink() ? TfrmSQL::ShowWindow(OwnerLink()) : nullptr;
    if (!w) return;
    w->txtSQL()->SetLines(lines);
    w->txtSQL()->SetModified(false);
    w->txtSQL()->ClearUndo();
  }
}

void TfrmExecScript::executeStatement(const QString& text) {
  FqryExec->close();
  FqryExec->setSQL(text);
  if (FqryExec->kind() == db::StatementKind::skSelect) throw EQueryRefused();
  FqryExec->execute();
}

void TfrmExecScript::actExecExecute() {
  if (FlstScript->count() == 0 || !OwnerForm()) return;
  bool compDel = kxOption.ScriptCompDel, errStop = kxOption.ScriptErrStop;
  const TCheckList checks{{QStringLiteral("正常終了したスクリプトをリストから削除する"), &compDel},
                          {QStringLiteral("エラーが発生した時点で処理を中断する"), &errStop}};
  if (MessageBoxWithChecks(QStringLiteral("スクリプトを実行しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION, checks) !=
      ui::IDYES) {
    kxOption.ScriptCompDel = compDel;
    kxOption.ScriptErrStop = errStop;
    return;
  }
  kxOption.ScriptCompDel = compDel;
  kxOption.ScriptErrStop = errStop;
  ui::WaitCursor wait;
  FtxtLog->ClearLog();
  FFailureRows.clear();
  QStringList files;
  for (int i = 0; i < FlstScript->count(); ++i) {
    files << FlstScript->item(i)->text();
    FlstScript->item(i)->setData(scriptwindow_impl::kMarkRole, false);
    FlstScript->item(i)->setIcon(QIcon());
  }
  ScriptFileRun run;
  run.encoding = GetFileEncoding();
  run.stopOnError = errStop;
  run.execute = [this](const QString& t) { executeStatement(t); };
  run.log = [this](const QString& line, bool failure) {
    const int row = FtxtLog->AddLogLine(line);
    if (failure) {
      FFailureRows << row;
      FtxtLog->MarkErrorLine(row);
    }
  };
  run.escapePressed = [] { return ui::IsEscapePressed(); };
  run.progress = [](int done, int total) {
    if (TfrmMain* m = frmMain()) m->SetLoopMessage(done, total);
  };
  run.mark = [this](int entry, bool ok) {
    if (QListWidgetItem* it = FlstScript->item(entry)) {
      it->setData(scriptwindow_impl::kMarkRole, ok);
      it->setText(it->text());
      it->setForeground(ok ? palette().text() : QBrush(Qt::red));
    }
  };
  {
    // the loop's count goes however the run ends
    struct DefMessage {
      ~DefMessage() {
        if (TfrmMain* m = frmMain()) m->SetDefMessage();
      }
    } defMessage;
    run.Run(files);
  }
  if (run.errors() > 0) {
    if (compDel)
      for (int i = FlstScript->count() - 1; i >= 0; --i)
        if (Marked(i)) delete FlstScript->takeItem(i);
    AppMessageBox(QStringLiteral("スクリプトの実行を終了しました。\r\n( ") + QString::number(run.errors()) +
                      QStringLiteral("個のエラーが発生しました )"),
                  ui::MB_ICONINFORMATION);
  } else {
    if (compDel) FlstScript->clear();
    AppMessageBox(QStringLiteral("スクリプトの実行を終了しました。"), ui::MB_ICONINFORMATION);
  }
  kxOption.ScrExecDir = FcmbFolder->currentText();
  updateActions();
}

void TfrmExecScript::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TfrmExecScript::dropEvent(QDropEvent* e) {
  QStringList files;
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) files << u.toLocalFile();
  e->acceptProposedAction();
  AddFiles(files);
}

}  // namespace kx::sqlexec

namespace kx::sqlexec {
bool TfrmExecScript::eventFilter(QObject* o, QEvent* e) {
  if (o == FlstScript && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Delete) {
      actDeleteExecute();
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      ui::guarded([this] { OpenEntries(); });
      return true;
    }
  }
  return TkxForm::eventFilter(o, e);
}
}  // namespace kx::sqlexec
