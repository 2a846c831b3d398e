/*
 * Shows the read-only sample source of a stored-program type in a tool window that belongs to a
 * source editor, and copies bundled sample files into the data folder's sample/ folder. ShowWindow
 * reuses the owner's window or makes one and registers it through SetSampleWindow, then loads the
 * file that SampleFileName names from SampleFolder into the memo. The layout lives under the
 * GUI\SAMPLE registry key. closeEvent saves it and sets FLayoutSaved so the destructor does not
 * save it again, and the destructor clears the owner's pointer if it still names this window.
 */
#include "editors/plsql/samplewindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/kxdialogs.h"
#include "common/kxfolders.h"
#include "common/kxreg.h"
#include "common/objtypes.h"
#include "editor/editorprop.h"
#include "editor/kxmemo.h"
#include "editors/plsql/sourceeditor.h"
#include "platform/ui/modal.h"

namespace kx::plsql {

// Any other type gives an empty name, which ShowWindow treats like a missing file.
QString TfrmSample::SampleFileName(int objType) {
  switch (objType) {
    case otProcedure: return QStringLiteral("procedure.sql");
    case otFunction: return QStringLiteral("function.sql");
    case otPackage: return QStringLiteral("package.sql");
    case otPackageBody: return QStringLiteral("packagebody.sql");
    case otType: return QStringLiteral("type.sql");
    case otTypeBody: return QStringLiteral("typebody.sql");
    default: return QString();
  }
}

QString TfrmSample::SampleFolder() { return CommonDataFolder() + QStringLiteral("sample/"); }

// The folder is made only when a first file really needs copying, so nothing is created when every
// sample already exists or fromFolder has none.
void TfrmSample::InstallSamples(const QString& fromFolder) {
  const QString to = SampleFolder();
  bool made = false;
  for (int t = otProcedure; t <= otTypeBody; ++t) {
    const QString name = SampleFileName(t);
    const QString src = QDir(fromFolder).filePath(name);
    // A file already in the sample folder is skipped, so a sample the user edited survives
    // reinstalling.
    if (!QFile::exists(src) || QFile::exists(to + name)) continue;
    // If the folder cannot be made, the whole install stops.
    if (!made && !MakePrivateFolder(to)) return;
    made = true;
    QFile in(src);
    QFile out(to + name);
    // NewOnly also fails if the file appeared in the meantime; a file that cannot be opened is
    // skipped and the others are still copied.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
    out.write(in.readAll());
    out.close();
    KeepFilePrivate(to + name);
  }
}

// Tool plus stay-on-top keeps the window above its editor; WA_DeleteOnClose makes every close
// destroy it, which runs the destructor that detaches it from the owner.
TfrmSample::TfrmSample(TfrmSource* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), FOwner(owner) {
  setObjectName(QStringLiteral("frmSample"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(560, 480);
  auto* pnl = new QWidget(this);
  pnl->setObjectName(QStringLiteral("pnlSample"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(pnl);
  auto* pl = new QVBoxLayout(pnl);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->setSpacing(0);
  FtolCmd = new QToolBar(pnl);
  FtolCmd->setObjectName(QStringLiteral("tolCmd"));
  FtolCmd->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QAction* exit = FtolCmd->addAction(QStringLiteral("終了(&X)"));
  exit->setObjectName(QStringLiteral("btnExit"));
  connect(exit, &QAction::triggered, this, &QWidget::close);
  pl->addWidget(FtolCmd);
  FtxtSample = new TkxMemo(pnl);
  FtxtSample->setObjectName(QStringLiteral("txtSample"));
  prpEditor().AssignTo(*FtxtSample);
  FtxtSample->SetReadOnly(true);
  FtxtSample->SetWordWrap(false);
  FtxtSample->SetScrollBars(ssBoth);
  FtxtSample->Leftbar().SetVisible(false);
  pl->addWidget(FtxtSample, 1);
}

// A window destroyed without a close, as when ~TfrmSource deletes it, saves its layout here
// instead.
TfrmSample::~TfrmSample() {
  if (!FLayoutSaved) SaveWindowLayout();
  if (FOwner && FOwner->SampleWindow() == this) FOwner->SetSampleWindow(nullptr);
}

void TfrmSample::closeEvent(QCloseEvent* e) {
  SaveWindowLayout();
  FLayoutSaved = true;
  QWidget::closeEvent(e);
}

TfrmSample* TfrmSample::ShowWindow(TfrmSource* owner, int objType) {
  auto* w = qobject_cast<TfrmSample*>(owner->SampleWindow());
  if (!w) {
    w = new TfrmSample(owner);
    owner->SetSampleWindow(w);
    // Title and stored layout are applied only when the window is first made; a reused window
    // keeps its place and size.
    w->setWindowTitle(GetObjectTypeName(objType) + QStringLiteral(" - サンプル"));
    w->LoadWindowLayout();
  }
  const QString name = SampleFileName(objType);
  QFile f(SampleFolder() + name);
  if (name.isEmpty() || !f.open(QIODevice::ReadOnly)) {
    AppMessageBox(QStringLiteral("ファイルが見つかりません。"), ui::MB_ICONWARNING);
    // The close deletes the window, so no empty sample window stays behind.
    w->close();
    return nullptr;
  }
  QString text = QString::fromUtf8(f.readAll());
  // A BOM is dropped, CRLF becomes LF and one trailing newline is removed, so "a\r\nb\r\n" shows
  // as two lines with no empty third.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  w->FtxtSample->BeginUpdate();
  w->FtxtSample->SetText(text);
  w->FtxtSample->EndUpdate();
  // The loaded text becomes the unmodified baseline with nothing to undo.
  w->FtxtSample->SetModified(false);
  w->FtxtSample->EditorUndoObj().Clear();
  w->show();
  w->raise();
  return w;
}

void TfrmSample::LoadWindowLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\SAMPLE"), true)) return;
  const int state = r.GetInteger(QStringLiteral("WindowState"), 0);
  // 2 is the value SaveWindowLayout writes for a maximised window.
  if (state == 2) {
    setWindowState(Qt::WindowMaximized);
  } else {
    // Just above and left of the mouse pointer, whatever was stored.
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // With a title bar 20 high and the pointer at (500,300), the window goes to (480,280).
    const QPoint at = QCursor::pos() - QPoint(caption, caption);
    move(at);
    // Stored size, or the 560x480 set in the constructor when nothing is stored.
    resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  }
  r.CloseKey();
}

void TfrmSample::SaveWindowLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + QStringLiteral("\\GUI\\SAMPLE"), true)) return;
  const bool max = windowState() & Qt::WindowMaximized;
  r.WriteInteger(QStringLiteral("WindowState"), max ? 2 : 0);
  // A maximised window writes only its state, so the last normal position and size stay stored.
  if (!max) {
    r.WriteInteger(QStringLiteral("Left"), x());
    r.WriteInteger(QStringLiteral("Top"), y());
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.CloseKey();
}

}  // namespace kx::plsql
