#include "sqlexec/sqlwindow.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "controls/kxdbgrid.h"
#include "common/fileutils.h"
#include "common/kxdialogs.h"
#include "common/kxfolders.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/bindvars.h"
#include "sqlexec/explainframe.h"
#include "sqlexec/sqlhistory.h"
#include "sqlexec/sqllogdlg.h"
#include "sqlexec/sqlmemo.h"
#include "sqlexec/resultframe.h"
#include "sqlexec/sqlplus.h"
#include "sqlexec/sqlrun.h"
#include "sqltext/codeassist.h"
#include "sqltext/errorlocator.h"

namespace kx::sqlexec {

namespace {
namespace sqlwindow_impl {

const QString kLayoutKey = kProductKey + QStringLiteral("\\GUI\\EXECSQL");

void status(const QString& text) {
  if (TfrmMain* m = frmMain()) m->SetStatusText(2, text);
}

QString readTextFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw db::EDbError(QStringLiteral("ファイルを開けません。") + QStringLiteral("\r\n") + path);
  QByteArray data = f.readAll();
  const text::Encoding enc = GetFileEncoding();
  if (enc == text::Encoding::Utf8 && data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
  QString t = text::decode(data, enc);
  if (t.startsWith(QChar(0xFEFF))) t.remove(0, 1);
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return t;
}

bool frameHasResult(const TfraData* f) { return f && f->qryData->active() && f->qryData->fieldCount() > 0; }

// Host of a frame added for a later result of a run. Reading its result
// again runs its own statement once more: a new run of the whole window
// would free the frame that asked.
class SqlLaterResultHost : public IResultHost {
 public:
  TResultHostKind ResultHostKind() const override { return TResultHostKind::hkSQL; }
  int HostDBVer() const override { return window ? window->HostDBVer() : 0; }
  void RereadResult() override {
    if (!frame || frame->qryData->sql().trimmed().isEmpty()) return;
    if (frame->qryData->active()) frame->qryDataBeforeClose();
    frame->qryData->close();
    try {
      frame->qryData->open();
    } catch (...) {
      frame->qryDataAfterOpenClose();
      throw;
    }
    frame->qryDataAfterOpenClose();
  }
  TfraData* frame = nullptr;
  const TfrmSQL* window = nullptr;
};

}  // namespace sqlwindow_impl
}  // namespace

TfrmSQL::TfrmSQL(QObject* owner, QWidget* parent)
    : TkxForm(owner, parent), FqrySQL(std::make_unique<db::Query>()), FBinds(std::make_unique<BindStore>()) {
  setObjectName(QStringLiteral("frmSQL"));
  setWindowTitle(QStringLiteral("SQL 実行"));
  setAcceptDrops(true);
  buildControls();
  InitForm();
  CreateTaskButton();
  SetFormIcon(10);
  FLog = -1;
  CopyConnectionList(FcmbDBName);
  cmbDBNameSelect();
  // The history folder and both index files, from memory; lines that are not
  // of the program's own form are dropped on the way.
  const QString folder = HistoryFolder();
  if (!folder.isEmpty() && EnsureHistoryFolder(folder)) {
    SQLHistoryList = ValidHistoryLines(SQLHistoryList);
    SQLFavoriteList = ValidFavoriteLines(SQLFavoriteList);
    WriteHistoryIndex(folder, SQLHistoryList);
    WriteFavoriteIndex(folder, SQLFavoriteList);
  }
  if (Action(QStringLiteral("actSQLPlus")))
    Action(QStringLiteral("actSQLPlus"))->setEnabled(!FindSqlPlusProgram(kxOption.SQLPlus).isEmpty());
  ShowResultPane(false);
  FtxtSQL->setFocus();
}

TfrmSQL::~TfrmSQL() {
  // The frames go before their hosts (this window among them).
  clearPreviousRun();
  delete FfraData;
  FfraData = nullptr;
}

TfrmSQL* TfrmSQL::ShowWindow(IObjectListWindow* current) {
  if (!current) return nullptr;
  auto* w = new TfrmSQL(dynamic_cast<QObject*>(current->Widget()));
  if (TfrmMain* m = frmMain()) m->AddChildWindow(w);
  else w->show();
  return w;
}

void TfrmSQL::buildControls() {
  QFont f(QStringLiteral("Noto Sans Mono CJK JP"));
  f.setPixelSize(13);
  setFont(f);
  resize(940, 668);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);

  auto* tol = new QToolBar(this);
  tol->setObjectName(QStringLiteral("tolCmd"));
  tol->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  auto addAct = [&](const char* name, const QString& caption, const QString& hint, auto fn) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    const int bar = int(hint.indexOf(QLatin1Char('|')));
    a->setToolTip(bar < 0 ? hint : hint.left(bar));
    a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    connect(a, &QAction::triggered, this, [this, fn] { ui::guarded([this, fn] { (this->*fn)(); }); });
    addAction(a);
    return a;
  };
  tol->addAction(addAct("actExec", QStringLiteral("実行(&E)"),
                        QStringLiteral("入力したSQL文を実行します。|入力したSQL文を実行します。複数のSQLを実行する場合は/(スラッシュ)行で区切ります。"),
                        &TfrmSQL::actExecExecute));
  tol->addAction(addAct("actPrev", QStringLiteral("前(&P)"), QStringLiteral("前の履歴を表示します。|前の履歴を表示します。"),
                        &TfrmSQL::actPrevExecute));
  tol->addAction(addAct("actNext", QStringLiteral("次(&N)"), QStringLiteral("次の履歴を表示します。|次の履歴を表示します。"),
                        &TfrmSQL::actNextExecute));
  tol->addAction(addAct("actLog", QStringLiteral("履歴(&L)"),
                        QStringLiteral("過去に実行したSQL文を一覧表示します。|過去に実行したSQL文を一覧表示します。"),
                        &TfrmSQL::actLogExecute));
  auto* actExit = new QAction(QStringLiteral("終了(&X)"), this);
  actExit->setObjectName(QStringLiteral("actExit"));
  actExit->setToolTip(QStringLiteral("画面を閉じます。"));
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  addAction(actExit);
  tol->addAction(actExit);
  tol->addSeparator();
  tol->addAction(addAct("actOpen", QStringLiteral("開く(&O)"), QStringLiteral("開く|SQLスクリプトファイルを開きます。"),
                        &TfrmSQL::actOpenExecute));
  addAct("actSave", QStringLiteral("保存(&S)"), QStringLiteral("保存|入力したSQL文をスクリプトファイルとして保存します。"),
         &TfrmSQL::actSaveExecute);
  FbtnExplan = new QToolButton(this);
  FbtnExplan->setObjectName(QStringLiteral("btnExplan"));
  FbtnExplan->setText(QStringLiteral("実行計画"));
  FbtnExplan->setToolTip(QStringLiteral("実行計画"));
  FbtnExplan->setStatusTip(QStringLiteral("実行計画を表示します。"));
  FbtnExplan->setCheckable(true);
  connect(FbtnExplan, &QToolButton::clicked, this, [this] { btnExplanClick(); });
  tol->addWidget(FbtnExplan);
  tol->addAction(addAct("actSQLPlus", QStringLiteral("ORACLE SQL*Plus(&R)"), QStringLiteral("ORACLE SQL*Plusを呼び出します。"),
                        &TfrmSQL::actSQLPlusExecute));
  auto* actHide = new QAction(QStringLiteral("結果を閉じる"), this);
  actHide->setObjectName(QStringLiteral("actHideResult"));
  connect(actHide, &QAction::triggered, this, [this] { ShowResultPane(!FpagData->isVisible() && !FpagExplan->isVisible()); });
  addAction(actHide);
  tol->addAction(actHide);
  auto* name = new QLabel(QStringLiteral("\u3000データベース"), this);
  name->setObjectName(QStringLiteral("pnlName"));
  tol->addWidget(name);
  FbtnShowDesign = new QToolButton(this);
  FbtnShowDesign->setObjectName(QStringLiteral("btnShowDesign"));
  FbtnShowDesign->setText(QStringLiteral("SQLビルダ"));
  FbtnShowDesign->setToolTip(QStringLiteral("SQLビルダ"));
  FbtnShowDesign->setStatusTip(QStringLiteral("SQLビルダを表示します。"));
  FbtnShowDesign->setCheckable(true);
  connect(FbtnShowDesign, &QToolButton::clicked, this, [this] { ui::guarded([this] { btnShowDesignClick(); }); });
  tol->addWidget(FbtnShowDesign);
  FcmbDBName = new QComboBox(this);
  FcmbDBName->setObjectName(QStringLiteral("cmbDBName"));
  FcmbDBName->setMinimumWidth(181);
  connect(FcmbDBName, &QComboBox::activated, this, [this] { ui::guarded([this] { cmbDBNameSelect(); }); });
  tol->addWidget(FcmbDBName);
  lay->addWidget(tol);

  FsplResult = new QSplitter(Qt::Vertical, this);
  FsplResult->setObjectName(QStringLiteral("splResult"));
  FsplParam = new QSplitter(Qt::Horizontal, FsplResult);
  FsplParam->setObjectName(QStringLiteral("pnlSQL"));
  FtxtSQL = new TSqlMemo(FsplParam);
  FtxtSQL->setObjectName(QStringLiteral("txtSQL"));
  FtxtSQL->SetCodeAssistTarget(this);
  FgrdParam = new QTableWidget(0, 3, FsplParam);
  FgrdParam->setObjectName(QStringLiteral("grdParam"));
  FgrdParam->setHorizontalHeaderLabels({QStringLiteral("バインド変数名"), QStringLiteral("値"), QStringLiteral("型")});
  FgrdParam->verticalHeader()->setDefaultSectionSize(16);
  FgrdParam->verticalHeader()->hide();
  connect(FgrdParam, &QTableWidget::cellChanged, this, [this](int r, int c) { bindGridEdited(r, c); });
  FpagData = new QTabWidget(FsplResult);
  FpagData->setObjectName(QStringLiteral("pagData"));
  FfraData = new TfraData(FpagData, this);
  FfraData->SetTableName(QStringLiteral("SQL"));
  FpagData->addTab(FfraData, QStringLiteral("結果"));
  FpagExplan = new QTabWidget(FsplResult);
  FpagExplan->setObjectName(QStringLiteral("pagExplan"));
  FfraExplan = new TfraExplan(this, FpagExplan);
  FpagExplan->addTab(FfraExplan, QStringLiteral("実行計画"));
  FpagExplan->hide();
  auto* splBuild = new QSplitter(Qt::Vertical, this);
  splBuild->setObjectName(QStringLiteral("splBuild"));
  splBuild->addWidget(buildDesignPane());
  splBuild->addWidget(FsplResult);
  splBuild->setStretchFactor(1, 1);
  lay->addWidget(splBuild, 1);
  FgrdParam->hide();
  FpnlBuild->hide();

  connect(FtxtSQL, &TEditor::Changed, this, [this] { updateActions(); });
  connect(FtxtSQL, &TEditor::SelectionChanged, this, [this] { updateActions(); });
  updateActions();
}

QAction* TfrmSQL::Action(const QString& name) const { return findChild<QAction*>(name); }

TfraData* TfrmSQL::ResultFrame(int index) const {
  return index >= 0 && index < int(FfraDatas.size()) ? FfraDatas[size_t(index)] : nullptr;
}

void TfrmSQL::updateActions() {
  // Runs on every key: only a text of a row or two can be empty or a bare
  // line break, so a long script is never copied out here.
  const bool many = FtxtSQL->ListCount() > 2;
  const QString t = many ? QString() : FtxtSQL->PlainText();
  const bool empty = !many && t.isEmpty();
  if (QAction* a = Action(QStringLiteral("actExec"))) a->setEnabled(!empty && (many || t != QLatin1String("\n")));
  if (QAction* a = Action(QStringLiteral("actSave"))) a->setEnabled(!empty);
  if (QAction* a = Action(QStringLiteral("actHideResult"))) a->setEnabled(FpagData->count() >= 1);
}

void TfrmSQL::applyOwner() {
  TfrmObject* o = OwnerForm();
  db::Connection* c = o ? &o->dbsMain() : nullptr;
  for (TfraData* f : FExtra) {
    f->CloseData();
    f->qryData->setConnection(c);
  }
  FfraData->CloseData();
  FfraData->qryData->setConnection(c);
  FqrySQL->close();
  FqrySQL->setConnection(c);
  FfraExplan->SetConnection(c);
  FSQLDesign->SetDatabase(c);
  if (OwnerLink()) {
    const QString key = OwnerLink()->UserName() + QStringLiteral(" @ ") + OwnerLink()->DatabaseName();
    setWindowTitle(QStringLiteral("SQL 実行 - ") + key);
    SetTaskCaption(key);
  }
}

void TfrmSQL::cmbDBNameSelect() {
  if (FcmbDBName->currentIndex() < 0) {
    applyOwner();
    return;
  }
  auto* link = reinterpret_cast<IObjectListWindow*>(FcmbDBName->currentData().value<quintptr>());
  if (link) SetOwnerForm(link);
  SelectOwnerConnection();
  applyOwner();
}

void TfrmSQL::DBChange(QObject*) {
  CopyConnectionList(FcmbDBName);
  if (FcmbDBName->currentIndex() < 0) close();
}

void TfrmSQL::LoadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (r.OpenKey(sqlwindow_impl::kLayoutKey, true)) {
    FbtnShowDesign->setChecked(r.GetBool(QStringLiteral("ShowBuild"), false));
    if (!isMaximized() && !isMinimized())
      resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
    r.CloseKey();
    ShowDesignPane(FbtnShowDesign->isChecked());
  }
  ShowBindGrid(false);
}

void TfrmSQL::SaveLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(sqlwindow_impl::kLayoutKey, true)) return;
  r.WriteBool(QStringLiteral("ShowBuild"), FbtnShowDesign->isChecked());
  if (!isMaximized() && !isMinimized()) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.CloseKey();
}

bool TfrmSQL::event(QEvent* e) {
  if (e->type() == ui::WM_CODEASSIST) {
    auto* m = static_cast<ui::MessageEvent*>(e);
    const int x = int(m->wParam), y = int(m->lParam);
    ui::guarded([this, x, y] { CodeAssistRequest(x, y); });
    return true;
  }
  return TkxForm::event(e);
}

void TfrmSQL::CodeAssistRequest(int x, int y) {
  TfrmObject* o = OwnerForm();
  if (!o || !FqrySQL->connection()) return;
  FqrySQL->close();
  ShowCodeAssist(*FtxtSQL, this, *FqrySQL, o->UserName(), o->DBVer(), o->DBAMODE(), x, y);
}

void TfrmSQL::closeEvent(QCloseEvent* e) {
  if (TfrmMain* m = frmMain()) m->SetStatusText(2, QString());
  TkxForm::closeEvent(e);
}

void TfrmSQL::ShowResultPane(bool show) {
  QWidget* pane = FbtnExplan->isChecked() ? static_cast<QWidget*>(FpagExplan) : FpagData;
  QWidget* other = pane == FpagData ? static_cast<QWidget*>(FpagExplan) : FpagData;
  if (show) {
    other->hide();
    pane->show();
    const int total = FsplResult->height();
    int h = L_nResultTabHeight > 30 && L_nResultTabHeight <= total - 100 ? L_nResultTabHeight : total / 2;
    QList<int> sizes;
    for (int i = 0; i < FsplResult->count(); ++i)
      sizes << (FsplResult->widget(i) == pane ? h : FsplResult->widget(i) == FsplParam ? total - h : 0);
    FsplResult->setSizes(sizes);
    L_nResultTabHeight = h;
  } else {
    if (pane->isVisible() && pane->height() > 30) L_nResultTabHeight = pane->height();
    FpagData->hide();
    FpagExplan->hide();
  }
}

void TfrmSQL::ShowBindGrid(bool show) { FgrdParam->setVisible(show); }

void TfrmSQL::btnExplanClick() { ShowResultPane(FbtnExplan->isChecked()); }

// --- running ---------------------------------------------------------------

void TfrmSQL::RereadResult() { actExecExecute(); }

int TfrmSQL::HostDBVer() const { return OwnerForm() ? OwnerForm()->DBVer() : 0; }

bool TfrmSQL::hasOpenResult(const TfraData* f) const { return sqlwindow_impl::frameHasResult(f); }

void TfrmSQL::clearPreviousRun() {
  while (FpagData->count() > 1) FpagData->removeTab(FpagData->count() - 1);
  for (TfraData* f : FExtra) delete f;
  FExtra.clear();
  FExtraHosts.clear();
  FfraDatas.clear();
  FSQLCount = 0;
  FTab = 0;
}

void TfrmSQL::actExecExecute() {
  ui::WaitCursor wait;
  if (!OwnerForm()) return;
  if (FtxtSQL->Modified() && kxOption.SQLBuf > 0) {
    QString err;
    const QString name = RecordHistory(SQLHistoryList, HistoryFolder(), kxOption.SQLBuf, FtxtSQL->TextCRLF(), &err);
    FLog = 0;
    if (!err.isEmpty()) {
      FtxtSQL->SetModified(false);
      AppMessageBox(QStringLiteral("ファイルの書き込みに失敗しました。") + QStringLiteral("\r\n") + err, ui::MB_ICONERROR);
      return;
    }
    Q_UNUSED(name);
  }
  FtxtSQL->SetModified(false);
  clearPreviousRun();

  QStringList lines;
  int lineOffset = 0;
  const QString sel = FtxtSQL->SelText();
  if (kxOption.UsePartial && !sel.isEmpty()) {
    lines = SplitSelectionLines(sel);
    // Error lines are counted in the editor, not in the selection.
    lineOffset = FtxtSQL->SelStartLine();
  } else {
    lines = FtxtSQL->Lines();
  }

  if (FbtnExplan->isChecked()) {
    runExplain(lines);
    return;
  }

  RunState st;
  FIsSelect = false;
  const auto chunks = SplitStatements(lines);
  int count = 0;
  for (const auto& p : chunks) {
    QStringList l = p.lines;
    TrimStatementLines(l);
    if (!l.isEmpty()) ++count;
  }
  int done = 0;
  for (const auto& p : chunks) {
    QStringList l = p.lines;
    TrimStatementLines(l);
    if (l.isEmpty()) continue;
    if (count > 1) {
      if (done > 0 && ui::IsEscapePressed()) break;
      if (TfrmMain* m = frmMain()) m->SetLoopMessage(done + 1, count);
    }
    ++done;
    if (RunStatement(p, st, lineOffset, int(lines.size()))) break;
  }
  if (FpagData->count() >= 2 || (!FfraDatas.empty() && hasOpenResult(FfraDatas.front())))
    ShowResultPane(true);
  else if (hasOpenResult(FfraData))
    ShowResultPane(true);
  else
    ShowResultPane(false);
  updateActions();
}

bool TfrmSQL::SetBindVariables(db::Query& q) {
  const QStringList names = ParamNames(q.params());
  if (names.isEmpty()) {
    ShowBindGrid(false);
    return true;
  }
  const bool changed = FBinds->Prepare(names);
  fillBindGrid(names);
  ShowBindGrid(true);
  if (changed) {
    sqlwindow_impl::status(QStringLiteral("バインド変数値を入力して下さい。"));
    FgrdParam->setCurrentCell(0, 1);
    return false;
  }
  FBinds->Bind(q.params());
  return true;
}

void TfrmSQL::fillBindGrid(const QStringList& names) {
  FFillingGrid = true;
  if (FgrdParam->isHidden()) {
    const int w = std::max(120, FsplParam->width() / 3);
    QList<int> sizes = {FsplParam->width() - w, w};
    FsplParam->setSizes(sizes);
  }
  FgrdParam->setRowCount(int(names.size()));
  for (int r = 0; r < names.size(); ++r) {
    const BindValue v = FBinds->Value(names[r]);
    auto* n = new QTableWidgetItem(names[r]);
    n->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    n->setBackground(palette().button());
    FgrdParam->setItem(r, 0, n);
    FgrdParam->setItem(r, 1, new QTableWidgetItem(v.value));
    auto* combo = qobject_cast<QComboBox*>(FgrdParam->cellWidget(r, 2));
    if (!combo) {
      combo = new QComboBox(FgrdParam);
      combo->addItems(BindStore::TypeItems());
      FgrdParam->setCellWidget(r, 2, combo);
      connect(combo, &QComboBox::currentTextChanged, this, [this, combo](const QString& t) {
        if (FFillingGrid) return;
        for (int i = 0; i < FgrdParam->rowCount(); ++i)
          if (FgrdParam->cellWidget(i, 2) == combo && FgrdParam->item(i, 0))
            FBinds->SetType(FgrdParam->item(i, 0)->text(), t);
      });
    }
    combo->setCurrentText(v.type);
  }
  FFillingGrid = false;
}

void TfrmSQL::bindGridEdited(int row, int col) {
  if (FFillingGrid || col != 1) return;
  QTableWidgetItem* n = FgrdParam->item(row, 0);
  QTableWidgetItem* v = FgrdParam->item(row, 1);
  if (n && v) FBinds->SetValue(n->text(), v->text());
}

bool TfrmSQL::RunStatement(const StatementChunk& chunk, RunState& st, int lineOffset, int lineCount) {
  QStringList lines = chunk.lines;
  TrimStatementLines(lines);
  const QString text = lines.join(QLatin1Char('\n'));
  if (text.trimmed().isEmpty()) return false;
  ShowResultPane(false);
  TfrmObject* owner = OwnerForm();
  TfraData* frame = nullptr;
  if (st.UsesBuiltinFrame()) {
    frame = FfraData;
  } else {
    auto host = std::make_unique<sqlwindow_impl::SqlLaterResultHost>();
    frame = new TfraData(this, host.get());
    host->frame = frame;
    host->window = this;
    frame->hide();
    if (frame->GridType() != FfraData->GridType()) frame->btnGridTypeClick();
    FExtra.push_back(frame);
    FExtraHosts.push_back(std::move(host));
  }
  FfraDatas.push_back(frame);
  frame->CloseData();
  db::Query& q = *frame->qryData;
  q.setConnection(&owner->dbsMain());
  q.options().paramCreate = CreatesBindParams(text);
  q.setSQL(StatementToSend(text));

  bool stop = false;
  bool isSelect = false;
  QElapsedTimer timer;
  try {
    if (!SetBindVariables(q)) {
      stop = true;
    } else {
      timer.start();
      isSelect = q.kind() == db::StatementKind::skSelect;
      if (isSelect) {
        const int page = st.NextQueryPage();
        if (page > 0) {
          FpagData->addTab(frame, ResultPageCaption(page));
          frame->show();
        }
        frame->SetSQL(text);
        const bool readOnly = !frame->btnUpdate->isChecked();
        frame->applyEditMode();
        UseCharColumnSize = true;
        db::setReportCharColumnSize(true);
        try {
          try {
            q.open();
          } catch (const db::EOCINativeException& e) {
            // a statement the user stopped is not run again
            if (e.code() == 1013) throw;
            q.close();
            q.open();
          } catch (const db::EDbError&) {
            q.close();
            q.open();
          }
        } catch (...) {
          UseCharColumnSize = false;
          db::setReportCharColumnSize(false);
          frame->qryDataAfterOpenClose();
          throw;
        }
        UseCharColumnSize = false;
        db::setReportCharColumnSize(false);
        frame->qryDataAfterOpenClose();
        if (readOnly) frame->btnUpdate->setChecked(false);
      } else {
        frame->SetSQL(QString());
        q.execute();
        if (q.params().count() > 0) {
          FBinds->ReadBack(q.params());
          fillBindGrid(ParamNames(q.params()));
        }
      }
      st.elapsedMs += timer.elapsed();
      ++st.executed;
      if (!isSelect && !st.dontShowResults) {
        TCheckList checks;
        if (RunState::OffersCheck(chunk.endLine, lineCount))
          checks << TCheckItem{QStringLiteral("以降の結果ダイアログを表示しない"), &st.dontShowResults};
        MessageBoxWithChecks(ExecutedMessage(q.rowsAffected()), ui::MB_ICONINFORMATION, checks);
      }
    }
  } catch (const EAbort&) {
    stop = true;
  } catch (const db::EDbError& e) {
    ++st.failed;
    FtxtSQL->setFocus();
    try {
      LocateSQLError(*FtxtSQL, *FqrySQL, LoginOwner(owner->UserName()), chunk.startLine + lineOffset,
                     chunk.endLine + lineOffset, e.message());
    } catch (const std::exception&) {
      // The dictionary lookup failed: the statement's lines stay selected.
      FtxtSQL->MultiLineSelect(chunk.startLine + lineOffset, chunk.endLine + lineOffset);
    }
    TCheckList checks;
    if (RunState::OffersCheck(chunk.endLine, lineCount))
      checks << TCheckItem{QStringLiteral("処理を続行する"), &st.continueOnError};
    MessageBoxWithChecks(e.message(), ui::MB_ICONWARNING, checks);
    if (!st.continueOnError) stop = true;
  }
  if (timer.isValid()) sqlwindow_impl::status(ElapsedMessage(st.elapsedMs));
  if (isSelect) st.isSelect = true;
  FIsSelect = st.isSelect;
  ++st.sqlCount;
  FSQLCount = st.sqlCount;
  FTab = st.tabs;
  return stop;
}

void TfrmSQL::runExplain(const QStringList& lines) {
  QStringList stmt;
  for (const QString& l : lines) {
    if (IsSlashLine(l)) break;
    stmt << l;
  }
  TrimStatementLines(stmt);
  FfraExplan->SetSQL(stmt.join(QLatin1Char('\n')));
  if (!SetBindVariables(FfraExplan->qryData())) return;
  QElapsedTimer timer;
  timer.start();
  ShowResultPane(true);
  try {
    FfraExplan->ShowData();
  } catch (const db::EDbError& e) {
    sqlwindow_impl::status(ElapsedMessage(timer.elapsed()));
    FtxtSQL->setFocus();
    try {
      LocateSQLError(*FtxtSQL, *FqrySQL, LoginOwner(OwnerForm()->UserName()), 0,
                     std::max(0, int(FtxtSQL->Lines().size()) - 1), e.message());
    } catch (const std::exception&) {
    }
    AppMessageBox(e.message(), ui::MB_ICONERROR);
    return;
  }
  sqlwindow_impl::status(ElapsedMessage(timer.elapsed()));
}

// --- history -----------------------------------------------------------------

void TfrmSQL::ReadHistoryEntry(const QString& fileName) {
  ui::WaitCursor wait;
  QString text;
  FtxtSQL->ClearText();
  if (ReadEntryText(HistoryFolder(), fileName, &text)) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    FtxtSQL->SetPlainText(text);
  }
  FtxtSQL->SetModified(false);
  FtxtSQL->ClearUndo();
  FtxtSQL->CaretToStart();
}

void TfrmSQL::actPrevExecute() {
  if (FLog < int(SQLHistoryList.size()) - 1) {
    ++FLog;
    ReadHistoryEntry(SQLHistoryList[FLog]);
  }
}

void TfrmSQL::actNextExecute() {
  if (FLog < 0) return;
  --FLog;
  FtxtSQL->ClearText();
  if (FLog >= 0 && FLog < SQLHistoryList.size()) ReadHistoryEntry(SQLHistoryList[FLog]);
  else {
    FtxtSQL->SetModified(false);
    FtxtSQL->ClearUndo();
  }
}

void TfrmSQL::actLogExecute() {
  const QString r = TfrmSQLLog::ShowWindow(this);
  if (r.isEmpty()) return;
  const int index = r.mid(1).toInt();
  if (index < 0) return;
  FLog = index;
  if (r.startsWith(QLatin1Char('H'))) {
    if (index < SQLHistoryList.size()) ReadHistoryEntry(SQLHistoryList[index]);
  } else if (index < SQLFavoriteList.size()) {
    ReadHistoryEntry(FavoriteFilePart(SQLFavoriteList[index]));
  }
}

// --- files ---------------------------------------------------------------------

void TfrmSQL::loadFiles(const QStringList& files, bool appendEach) {
  QStringList sorted = files;
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  FtxtSQL->ClearText();
  QString all;
  for (const QString& f : sorted) {
    const QString t = sqlwindow_impl::readTextFile(f);
    if (appendEach) {
      FtxtSQL->AppendText(t);
    } else {
      all += t;
    }
  }
  if (!appendEach) FtxtSQL->SetPlainText(all);
  FtxtSQL->ClearUndo();
  FtxtSQL->CaretToStart();
}

void TfrmSQL::actOpenExecute() {
  const QString filter = QStringLiteral("SQLファイル(*.sql)|*.sql|テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*");
  const QString path = ui::getOpenFileName(this, QStringLiteral("ファイルを開く"), QString(), filter);
  if (path.isEmpty()) return;
  loadFiles(path.split(QLatin1Char('\n'), Qt::SkipEmptyParts), true);
}

void TfrmSQL::actSaveExecute() {
  const QString filter = QStringLiteral("SQLファイル(*.sql)|*.sql|テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*");
  QString path = ui::getSaveFileName(this, QStringLiteral("名前を付けて保存"), QStringLiteral("Script.sql"), filter);
  if (path.isEmpty()) return;
  if (!IsKnownFileExt(path)) path += QStringLiteral(".sql");
  QFile f(path);
  const QByteArray data = text::encode(FtxtSQL->TextCRLF(), GetFileEncoding(), false);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
    AppMessageBox(QStringLiteral("ファイルの書き込みに失敗しました。") + QStringLiteral("\r\n") + path, ui::MB_ICONERROR);
    return;
  }
  AppMessageBox(QStringLiteral("ファイルに出力しました。"), ui::MB_ICONINFORMATION);
}

void TfrmSQL::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TfrmSQL::dropEvent(QDropEvent* e) {
  QStringList files;
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) files << u.toLocalFile();
  if (files.isEmpty()) return;
  e->acceptProposedAction();
  ui::guarded([&] { loadFiles(files, false); });
}

// --- SQL*Plus -------------------------------------------------------------------

void TfrmSQL::actSQLPlusExecute() {
  TfrmObject* owner = OwnerForm();
  if (!owner) return;
  const QString program = FindSqlPlusProgram(kxOption.SQLPlus);
  if (program.isEmpty()) return;
  const db::ConnectionParams& p = owner->dbsMain().params();
  SqlPlusLogon logon;
  logon.user = p.value(QStringLiteral("User_Name"));
  logon.password = p.value(QStringLiteral("Password"));
  logon.database = p.value(QStringLiteral("Database"));
  logon.authMode = p.value(QStringLiteral("AuthMode"));
  logon.osAuth = p.value(QStringLiteral("OSAuthent")).toUpper() == QLatin1String("YES");
  logon.lowerName = kxOption.UseLowerName;
  QString err;
  const QString logonText = SqlPlusLogonText(logon, &err);
  if (logonText.isEmpty()) {
    AppMessageBox(err, ui::MB_ICONERROR);
    return;
  }
  const QString t = FtxtSQL->PlainText();
  const bool runEnabled = !t.isEmpty() && t != QLatin1String("\n");
  const QString sel = FtxtSQL->SelText();
  const QStringList lines = kxOption.UsePartial && !sel.isEmpty() ? SplitSelectionLines(sel) : FtxtSQL->Lines();
  bool write = false;
  const QStringList script = BuildSqlPlusScript(kxOption.SQLPlusOP, lines, runEnabled, &write);
  QString path;
  if (write && !WriteSqlPlusScript(HistoryFolder(), script, &path, &err)) {
    AppMessageBox(QStringLiteral("ファイルの書き込みに失敗しました。") + QStringLiteral("\r\n") + err, ui::MB_ICONERROR);
    return;
  }
  StartSqlPlus(program, SqlPlusInput(logonText, path), &err);
}

}  // namespace kx::sqlexec
