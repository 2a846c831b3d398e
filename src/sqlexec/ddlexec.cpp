#include "sqlexec/ddlexec.h"
#include "sqlexec/dlgsize.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "app/mainwin.h"
#include "app/objectlink.h"
#include "common/kxdialogs.h"
#include "common/kxreg.h"
#include "common/kxoption.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/ddlrun.h"
#include "sqlexec/sqlmemo.h"

namespace kx::sqlexec {

namespace {
namespace ddlexec_impl {
QPointer<TfrmDDLExec> g_instance;
TDDLExecResult g_result;
TfrmDDLExec::User g_user;
const QString kKey = kProductKey + QStringLiteral("\\GUI\\LOG");
}  // namespace ddlexec_impl
}  // namespace

TfrmDDLExec* TfrmDDLExec::Instance() { return ddlexec_impl::g_instance.data(); }
TDDLExecResult TfrmDDLExec::LastResult() { return ddlexec_impl::g_result; }

TfrmDDLExec::TfrmDDLExec(IObjectListWindow* AOwner, QStringList& ASQL, QWidget* parent)
    : QWidget(parent, Qt::Window), FOwner(AOwner), FSQL(ASQL), FRun(std::make_unique<DdlBlockRun>()) {
  setObjectName(QStringLiteral("frmDDLExec"));
  // Freed by hand: a close while a block runs must not free the window
  // under the run.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(QStringLiteral("スクリプト実行"));
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  QFont f(QStringLiteral("Noto Sans CJK JP"));
  f.setPixelSize(13);
  setFont(f);
  resize(592, 366);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(5, 5, 5, 0);
  FtxtLog = new TSqlMemo(this, false);
  FtxtLog->setObjectName(QStringLiteral("txtLog"));
  FtxtLog->SetReadOnly(true);
  lay->addWidget(FtxtLog);
  auto* bottom = new QWidget(this);
  bottom->setFixedHeight(37);
  auto* bl = new QHBoxLayout(bottom);
  bl->addStretch();
  FbtnOK = new QPushButton(QStringLiteral("継続(&U)"), bottom);
  FbtnOK->setObjectName(QStringLiteral("btnOK"));
  FbtnOK->setFixedSize(75, 25);
  FbtnOK->setEnabled(false);
  FbtnCancel = new QPushButton(QStringLiteral("中止(&A)"), bottom);
  FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
  FbtnCancel->setFixedSize(75, 25);
  bl->addWidget(FbtnOK);
  bl->addWidget(FbtnCancel);
  bl->addStretch();
  FchkErrorStop = new QCheckBox(QStringLiteral("エラー発生時に処理を中断する"), bottom);
  FchkErrorStop->setObjectName(QStringLiteral("chkErrorStop"));
  FchkErrorStop->setChecked(true);
  bl->addWidget(FchkErrorStop);
  lay->addWidget(bottom);

  connect(FbtnOK, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnOKClick(); }); });
  connect(FbtnCancel, &QPushButton::clicked, this, &QWidget::close);

  FRun->execute = [this](const QString& text) { FOwner->ExecuteSQL(text); };
  FRun->log = [this](const QString& l) { AddLog(l); };
  FRun->stopOnError = [this] { return FchkErrorStop->isChecked(); };
  FRun->cancelRequested = [this] { return FCancel; };
}

TfrmDDLExec::~TfrmDDLExec() {
  if (TfrmMain* m = frmMain()) {
    m->setEnabled(true);
    m->unsetCursor();
  }
}

void TfrmDDLExec::LoadLayout() { LoadWindowSize(this, ddlexec_impl::kKey); }

void TfrmDDLExec::SaveLayout() { SaveWindowPlace(this, ddlexec_impl::kKey); }

void TfrmDDLExec::AddLog(const QString& line) {
  FtxtLog->AddLogLine(line);
  // Between blocks the user can tick the box, resume or close.
  QCoreApplication::processEvents();
}

bool TfrmDDLExec::Halted() const { return !FClosed && !FRunning && FbtnOK->isEnabled(); }

QStringList TfrmDDLExec::LogLines() const { return FtxtLog->Lines(); }

void TfrmDDLExec::RunScript() {
  ++FRuns;
  FbtnOK->setEnabled(false);
  FRunning = true;
  ddlexec_impl::g_result.completed = false;
  DdlBlockRun::End end;
  try {
    end = FRun->Run(FSQL);
  } catch (...) {
    FRunning = false;
    if (FClosed) deleteLater();
    throw;
  }
  FRunning = false;
  if (FClosed) deleteLater();
  ddlexec_impl::g_result.failures = FRun->failures();
  if (end == DdlBlockRun::StoppedOnError) {
    FbtnOK->setEnabled(!FForceStop);
    FbtnOK->setFocus();
    Abort();
  }
  if (end == DdlBlockRun::Cancelled) Abort();
  ddlexec_impl::g_result.completed = true;
  FbtnCancel->setText(QStringLiteral("終了(&X)"));
  FbtnCancel->setFocus();
  FEndProc = true;
  if (FRun->failures() == 0 && kxOption.CloseDDL) close();
}

void TfrmDDLExec::btnOKClick() { RunScript(); }

void TfrmDDLExec::closeEvent(QCloseEvent* e) {
  if (!FEndProc) {
    if (AppMessageBox(QStringLiteral("処理を中断しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) !=
        ui::IDYES) {
      e->ignore();
      return;
    }
    FEndProc = true;
    FCancel = true;
  }
  SaveLayout();
  if (TfrmMain* m = frmMain()) {
    m->setEnabled(true);
    m->unsetCursor();
  }
  e->accept();
  FClosed = true;
  if (!FRunning) deleteLater();
  emit finished();
}

int TfrmDDLExec::ShowWindow(IObjectListWindow* AOwner, QStringList& ASQL, bool forceStopOnError) {
  TfrmMain* m = frmMain();
  // Not a child of the main window: a disabled parent would disable it too.
  auto* w = new TfrmDDLExec(AOwner, ASQL, nullptr);
  if (forceStopOnError) {
    w->FForceStop = true;
    w->FchkErrorStop->setChecked(true);
    w->FchkErrorStop->setEnabled(false);
  }
  if (m) {
    w->winId();
    if (w->windowHandle() && m->windowHandle()) w->windowHandle()->setTransientParent(m->windowHandle());
  }
  ddlexec_impl::g_instance = w;
  ddlexec_impl::g_result = TDDLExecResult{};
  if (m) {
    m->setCursor(Qt::WaitCursor);
    m->setEnabled(false);
  }
  w->LoadLayout();
  if (m) {
    const QRect g = m->frameGeometry();
    w->move(g.center() - QPoint(w->width() / 2, w->height() / 2));
  }
  w->show();
  w->RunScript();
  return ddlexec_impl::g_result.failures;
}

TfrmDDLExec::User TfrmDDLExec::SetUser(User user) {
  User old = std::move(ddlexec_impl::g_user);
  ddlexec_impl::g_user = std::move(user);
  return old;
}

void TfrmDDLExec::CloseUnasked() {
  FEndProc = true;
  FCancel = true;
  close();
}

void TfrmDDLExec::WaitProc() {
  TfrmDDLExec* w = Instance();
  while (ddlexec_impl::g_user && w && !w->Closed()) {
    const int runs = w->FRuns;
    const QPointer<TfrmDDLExec> guard(w);
    ddlexec_impl::g_user(*w);
    if (guard && !w->Closed() && w->FRuns == runs) w->CloseUnasked();
    w = Instance();
  }
  if (!w || w->Closed()) return;
  QEventLoop loop;
  QObject::connect(w, &TfrmDDLExec::finished, &loop, &QEventLoop::quit);
  QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
  loop.exec();
}

TDDLExecResult TfrmDDLExec::ExecuteAndWait(IObjectListWindow* AOwner, QStringList& ASQL) {
  return ExecuteAndWait(AOwner, ASQL, false);
}

TDDLExecResult TfrmDDLExec::ExecuteAndWait(IObjectListWindow* AOwner, QStringList& ASQL, bool forceStopOnError) {
  try {
    ShowWindow(AOwner, ASQL, forceStopOnError);
  } catch (const EAbort&) {
  }
  WaitProc();
  return ddlexec_impl::g_result;
}

bool PreviewAndExecuteDDL(IObjectListWindow* owner, QStringList& sql, const QString& schema,
                          const QString& objName) {
  if (!TfrmDDLPreview::ShowWindow(sql, schema, objName)) return false;
  return TfrmDDLExec::ExecuteAndWait(owner, sql).ok();
}

}  // namespace kx::sqlexec
