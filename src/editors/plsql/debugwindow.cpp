/*
 * Runs the debugger window for one stored-program run. It attaches the background session of the
 * owner form to the debug target named by the serial, then steps the target with
 * DBMS_DEBUG.CONTINUE. After each step it reloads the source of the unit the target stopped in,
 * marks the execution line and breakpoints, and refreshes the log and the watch grid. Every server
 * call is a small PL/SQL block with bind parameters. Each block is prepared by debugQuery, and its
 * parameters are typed by intParam and textParam before it runs. Closing is refused until the
 * runner calls AllowClose; after that, closing detaches the session and saves the layout.
 */
#include "editors/plsql/debugwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/frmobject.h"
#include "app/images.h"
#include "common/ctrlsettings.h"
#include "common/kxcommondata.h"
#include "common/kxdialogs.h"
#include "common/kxoption.h"
#include "common/kxreg.h"
#include "common/kxutils.h"
#include "controls/stringgrid.h"
#include "editor/kxmemo.h"
#include "editors/plsql/execproc.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "platform/ui/modal.h"

namespace kx::plsql {
namespace {

// Separate bits, so one line can carry both marks at once (value 6); setMark adds or clears one
// bit without touching the other.
constexpr unsigned short kExecMark = 2;   // rm1: the execution line
constexpr unsigned short kBreakMark = 4;  // rm2: a breakpoint

// Returns an invalid colour when there is no connection manager or the conversion fails; the
// caller then leaves the stripe's palette unchanged.
QColor debugSessionColor(int sid) {
  if (!ConectionMgr) return QColor();
  quint32 rgb = 0;
  if (!ColorToRGB(ConectionMgr->L_fncGetBackgroundColor(sid), &rgb)) return QColor();
  // The packed value keeps red in the low byte, so 0x0000FF gives red 255, green 0, blue 0.
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Closes any earlier statement and turns off macro and escape expansion. It enables parameter
// creation, which the paramByName lookups in intParam and textParam rely on to find the ':NAME'
// binds of the SQL.
void debugQuery(db::Query& q, const QString& sql) {
  q.close();
  q.options().macroCreate = false;
  q.options().macroExpand = false;
  q.options().escapeExpand = false;
  q.options().paramCreate = true;
  q.setSQL(sql);
}

db::Param& intParam(db::Query& q, const char* name, db::ParamType dir, int value) {
  db::Param& p = q.paramByName(QLatin1String(name));
  p.setDataType(db::FieldType::ftInteger);
  p.setParamType(dir);
  p.setAsInteger(value);
  return p;
}

// A null QString clears the parameter instead of binding text. Output parameters therefore start
// empty, while an empty but non-null string is still bound as text.
db::Param& textParam(db::Query& q, const char* name, db::ParamType dir, const QString& value, int size = 4000) {
  db::Param& p = q.paramByName(QLatin1String(name));
  p.setDataType(db::FieldType::ftWideString);
  p.setParamType(dir);
  p.setSize(size);
  if (value.isNull()) p.clear();
  else p.setAsWideString(value, size);
  return p;
}

const QString kLayoutKey = QStringLiteral("\\GUI\\DEBUG");

}  // namespace

// Opens the background session if needed, swallowing any open error. The second connected() check
// then decides: on failure the user is warned and no window is made.
TfrmDebug* TfrmDebug::Create(TfrmExecProc* AOwner, TfrmObject* OwnerForm, const QString& Serial,
                             const QString& SubPrgName) {
  if (!OwnerForm) return nullptr;
  db::Connection& bg = OwnerForm->dbsBG();
  if (!bg.connected()) {
    try {
      bg.open();
    } catch (const std::exception&) {
    }
  }
  if (!bg.connected()) {
    AppMessageBox(QStringLiteral("デバッグセッションの接続に失敗しました。"), ui::MB_OK | ui::MB_ICONWARNING);
    return nullptr;
  }
  auto* w = new TfrmDebug(AOwner, OwnerForm, Serial, SubPrgName);
  w->show();
  return w;
}

// Builds the toolbar, source editor, watch grid and log. The source viewport is filtered so margin
// clicks can toggle breakpoints. The saved layout is applied and the shared debug query and
// keep-alive timer are set up; nothing is sent to the server until the window is first shown.
TfrmDebug::TfrmDebug(TfrmExecProc* AOwner, TfrmObject* OwnerForm, const QString& Serial, const QString& SubPrgName)
    // a window of its own: the main window is disabled while the debugger works
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint),
      FRunner(AOwner),
      FOwner(OwnerForm),
      FSerial(Serial),
      FSubPrgName(SubPrgName) {
  setObjectName(QStringLiteral("frmDebug"));
  setWindowTitle(QStringLiteral("デバッグ実行"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(app::MainImage(43));
  resize(760, 560);
  // Seeds the depth list with one entry before any stack has been read.
  FDepth.Add(1, QString(), QString());

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setSpacing(0);
  FpnlPersonalColor = new QWidget(this);
  FpnlPersonalColor->setObjectName(QStringLiteral("pnlPersonalColor"));
  // The stripe shows the colour returned for the owner's session id.
  FpnlPersonalColor->setFixedWidth(12);
  FpnlPersonalColor->setAutoFillBackground(true);
  const QColor c = debugSessionColor(OwnerForm->MYSID());
  if (c.isValid()) {
    QPalette p = FpnlPersonalColor->palette();
    p.setColor(QPalette::Window, c);
    FpnlPersonalColor->setPalette(p);
  }
  top->addWidget(FpnlPersonalColor);
  FtolCmd = new QToolBar(this);
  FtolCmd->setObjectName(QStringLiteral("tolCmd"));
  FtolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FtolBreakPoint = new QToolBar(this);
  FtolBreakPoint->setObjectName(QStringLiteral("tolBreakPoint"));
  // Each action runs its handler through ui::guarded and is recorded in FActions, so action() can
  // later find it by object name.
  auto make = [this](const char* name, const QString& caption, const QString& hint, int image,
                     std::function<void()> fn) {
    auto* a = new QAction(app::ActionImage(image), caption, this);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    connect(a, &QAction::triggered, this, [fn] { ui::guarded(fn); });
    FActions << a;
    return a;
  };
  FtolCmd->addAction(make("actExec", QStringLiteral("実行(&E)"), QStringLiteral("継続して実行"), 28,
                          [this] { ContinueProgram(break_exception); }));
  FtolCmd->addAction(make("actNextLine", QStringLiteral("ステップ(&S)"), QStringLiteral("ステップ実行"), 83,
                          [this] { ContinueProgram(break_next_line); }));
  FtolCmd->addAction(make("actAnyCall", QStringLiteral("トレース(&T)"), QStringLiteral("トレース実行"), 84,
                          [this] { ContinueProgram(break_any_call); }));
  FtolCmd->addAction(make("actAnyReturn", QStringLiteral("戻る(&R)"), QStringLiteral("呼び出し元に戻るまで実行"), 85,
                          [this] { ContinueProgram(break_any_return); }));
  QAction* abort = make("actAbort", QStringLiteral("中断(&A)"), QStringLiteral("処理を中断"), 42, [this] { actAbortExecute(); });
  FtolCmd->addAction(abort);
  // Only the toolbar button gets the other caption; the action and its tooltip keep their own
  // text.
  if (QWidget* b = FtolCmd->widgetForAction(abort)) {
    if (auto* tb = qobject_cast<QToolButton*>(b)) tb->setText(QStringLiteral("終了(&X)"));
  }
  QAction* setBp = make("actSetBreakPoint", QStringLiteral("ブレークポイントを追加"), QStringLiteral("ブレークポイントを追加"), 39,
                        [this] { actSetBreakPointExecute(); });
  QAction* delBp = make("actDeleteBreakPoint", QStringLiteral("ブレークポイントを解除"), QStringLiteral("ブレークポイントを解除"), 40,
                        [this] { actDeleteBreakPointExecute(); });
  FtolBreakPoint->addAction(setBp);
  FtolBreakPoint->addAction(delBp);
  top->addWidget(FtolCmd);
  top->addStretch(1);
  top->addWidget(FtolBreakPoint);
  lay->addLayout(top);

  Fspl1 = new QSplitter(Qt::Vertical, this);
  Fspl1->setObjectName(QStringLiteral("spl1"));
  FtxtSource = new TkxMemo(Fspl1);
  FtxtSource->setObjectName(QStringLiteral("txtSource"));
  ApplyControlSettings(FtxtSource);
  FtxtSource->SetReadOnly(true);
  auto* pop = new QMenu(this);
  pop->setObjectName(QStringLiteral("popDebug"));
  // The context menu shares the breakpoint actions with the toolbar, so both routes run the same
  // handlers.
  pop->addAction(setBp);
  pop->addAction(delBp);
  FtxtSource->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FtxtSource, &QWidget::customContextMenuRequested, this,
          [this, pop](const QPoint& p) { pop->popup(FtxtSource->mapToGlobal(p)); });
  FtxtSource->viewport()->installEventFilter(this);
  Fspl2 = new QSplitter(Qt::Horizontal, Fspl1);
  Fspl2->setObjectName(QStringLiteral("spl2"));
  FgrdVariable = new TkxStringGrid(Fspl2);
  FgrdVariable->setObjectName(QStringLiteral("grdVariable"));
  FgrdVariable->SetColCount(3);
  // Row 1 is the empty entry row. Typing a name there fills it, and grdVariableSetEditText then
  // appends the next blank row.
  FgrdVariable->SetRowCount(2);  // the header and the empty entry row
  FgrdVariable->SetHeader({QStringLiteral("フレーム"), QStringLiteral("変数名"), QStringLiteral("値")});
  for (int c = 0; c < 3; ++c) FgrdVariable->SetCells(c, 1, QString());
  FgrdVariable->SetEditStyles(0, gePickList);
  FgrdVariable->setColumnWidth(0, 80);
  FgrdVariable->setColumnWidth(1, 100);
  FgrdVariable->horizontalHeader()->setStretchLastSection(true);
  FgrdVariable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  FgrdVariable->verticalHeader()->setDefaultSectionSize(18);
  // Only the frame column (0) gets drop-down items; every other column gets an empty list.
  FgrdVariable->OnGetPickListitems = [this](int col, int, QStringList& items) {
    items.clear();
    if (col == 0) items = FramePickList();
  };
  FgrdVariable->OnSetEditText = [this](TkxStringGrid*, int col, int row, const QString&) {
    // FFilling is set while code writes cells, so those writes are not handled as user edits. The
    // grid row is turned into a data row by subtracting the fixed rows.
    if (!FFilling) ui::guarded([this, row, col] { grdVariableSetEditText(row - FgrdVariable->FixedRows(), col); });
  };
  FtxtLog = new QPlainTextEdit(Fspl2);
  FtxtLog->setObjectName(QStringLiteral("txtLog"));
  FtxtLog->setReadOnly(true);
  FtxtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  FtxtLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  Fspl2->addWidget(FgrdVariable);
  Fspl2->addWidget(FtxtLog);
  Fspl1->addWidget(FtxtSource);
  Fspl1->addWidget(Fspl2);
  lay->addWidget(Fspl1, 1);

  ReadLayout();
  FqryDebug = std::make_unique<db::Query>(&OwnerForm->dbsBG());
  FtmrKeepAlive = new QTimer(this);
  // The interval is clamped to at least one second, so a setting of 0 gives 1000 ms instead of a
  // zero-interval timer.
  FtmrKeepAlive->setInterval(std::max(1, kxOption.KeepAliveInterval) * 1000);
  connect(FtmrKeepAlive, &QTimer::timeout, this, [this] { tmrKeepAliveTimer(); });
  if (kxOption.KeepAliveEnabled) FtmrKeepAlive->start();
}

TfrmDebug::~TfrmDebug() = default;

// Linear search over the actions made in the constructor; returns nullptr for an unknown name.
QAction* TfrmDebug::action(const QString& name) const {
  for (QAction* a : FActions)
    if (a->objectName() == name) return a;
  return nullptr;
}

// Without a runner the version reads 0.0. The package-frame paths in GetVariableValue and
// SetVariableValue, and LoadVariables, then stop early because they require 2.2 or more.
double TfrmDebug::DebugVersion() const { return FRunner ? FRunner->DebugVersion() : 0.0; }

// Uses the one long-lived query for fire-and-forget blocks, and closes it again so the next caller
// starts from a closed statement.
void TfrmDebug::runBlock(const QString& sql) {
  debugQuery(*FqryDebug, sql);
  FqryDebug->execute();
  FqryDebug->close();
}

void TfrmDebug::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // showEvent fires again after each minimise or re-show; the flag makes the attach happen only
  // once.
  if (FShownOnce) return;
  FShownOnce = true;
  // the attach runs once the window is on screen
  QTimer::singleShot(0, this, [this] { ui::guarded([this] { FormShow(); }); });
}

// Enables output with the configured buffer and attaches to the target's serial under a short
// timeout. It then synchronizes and raises the timeout to 600 for the stepping that follows. If
// the synchronize times out, no step is taken.
void TfrmDebug::FormShow() {
  for (QAction* a : FtolCmd->actions())
    if (QWidget* b = FtolCmd->widgetForAction(a)) b->setMinimumWidth(78);
  runBlock(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(%1); END;").arg(kxOption.OutputBuf));
  runBlock(QStringLiteral("BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 10; END;"));
  runBlock(QStringLiteral("BEGIN DBMS_DEBUG.ATTACH_SESSION(") + QuoteLiteral(FSerial) + QStringLiteral("); END;"));
  db::Query sync(&FOwner->dbsBG());
  debugQuery(sync, QStringLiteral("DECLARE\r\n  RUNTIME_INFO DBMS_DEBUG.RUNTIME_INFO;\r\nBEGIN\r\n"
                                  "  :RET := DBMS_DEBUG.SYNCHRONIZE(RUNTIME_INFO, 14);\r\n"
                                  "  DBMS_DEBUG.DEFAULT_TIMEOUT := 600;\r\nEND;"));
  db::Param& ret = intParam(sync, "RET", db::ParamType::ptInputOutput, 0);
  sync.execute();
  if (ret.asInteger() == error_timeout) return;
  // a program that ends before it calls anything leaves nothing to step into
  for (int i = 0; i < 100 && FRInfo.StackDepth <= 1 && FRInfo.Terminated == 0; ++i) ContinueProgram(break_any_call);
}

void TfrmDebug::ContinueProgram(int BreakFlag) {
  // The old line is kept so its execution mark can be cleared after the new position is known.
  const TRInfo previous = FRInfo;
  db::Query q(&FOwner->dbsBG());
  debugQuery(q, QStringLiteral(
                    "DECLARE\r\n  RUNTIME_INFO DBMS_DEBUG.RUNTIME_INFO;\r\n  RESULT BINARY_INTEGER;\r\nBEGIN\r\n"
                    "  :RET := DBMS_DEBUG.CONTINUE(RUNTIME_INFO, :FLAG, DBMS_DEBUG.INFO_GETSTACKDEPTH + "
                    "DBMS_DEBUG.INFO_GETBREAKPOINT + DBMS_DEBUG.INFO_GETLINEINFO);\r\n"
                    "  :LINE := RUNTIME_INFO.LINE#;\r\n  :TERMINATED := RUNTIME_INFO.TERMINATED;\r\n"
                    "  :BREAKPOINT := RUNTIME_INFO.BREAKPOINT;\r\n  :STACKDEPTH := RUNTIME_INFO.STACKDEPTH;\r\n"
                    "  :INTDEPTH := RUNTIME_INFO.INTERPRETERDEPTH;\r\n  :REASON := RUNTIME_INFO.REASON;\r\n"
                    "  :NAMESPACE := RUNTIME_INFO.PROGRAM.NAMESPACE;\r\n  :NAME := RUNTIME_INFO.PROGRAM.NAME;\r\n"
                    "  :OWNER := RUNTIME_INFO.PROGRAM.OWNER;\r\n  :DBLINK := RUNTIME_INFO.PROGRAM.DBLINK;\r\nEND;"));
  // The abort flag is not sent as is: the first call asks to run until a return.
  intParam(q, "FLAG", db::ParamType::ptInput, BreakFlag == abort_execution ? break_any_return : BreakFlag);
  for (const char* n : {"RET", "LINE", "TERMINATED", "BREAKPOINT", "STACKDEPTH", "INTDEPTH", "REASON", "NAMESPACE"})
    intParam(q, n, db::ParamType::ptOutput, 0).clear();
  for (const char* n : {"NAME", "OWNER", "DBLINK"}) textParam(q, n, db::ParamType::ptOutput, QString());
  q.execute();
  auto i = [&q](const char* n) { return q.paramByName(QLatin1String(n)).asInteger(); };
  auto s = [&q](const char* n) { return q.paramByName(QLatin1String(n)).asString(); };
  FRInfo.Line = i("LINE");
  FRInfo.Terminated = i("TERMINATED");
  FRInfo.Breakpoint = i("BREAKPOINT");
  FRInfo.StackDepth = i("STACKDEPTH");
  FRInfo.InterpreterDepth = i("INTDEPTH");
  FRInfo.Reason = i("REASON");
  FRInfo.PRG_Namespace = i("NAMESPACE");
  FRInfo.PRG_Name = s("NAME");
  FRInfo.PRG_Owner = s("OWNER");
  FRInfo.PRG_DBLink = s("DBLINK");
  q.close();

  // The depth list is emptied before the nested abort call. In that call Count() is 0, so this
  // branch is not taken a second time.
  if (BreakFlag == abort_execution && FDepth.Count() > 0) {
    FDepth.Clear();
    ContinueProgram(abort_execution);
  }
  if (FRInfo.PRG_Name.isEmpty()) {
    const StackStep st = FollowStack(FDepth, FRInfo);
    // With no program name there is nothing to show; if FollowStack reports a step out, one more
    // line step is taken to reach code that has a name.
    if (st.stepOut) ContinueProgram(break_next_line);
    return;
  }
  const int lines = FtxtSource->Lines().size();
  if (previous.Line - 1 > 0 && previous.Line - 1 < lines) setMark(previous.Line - 1, kExecMark, false);
  const StackStep st = FollowStack(FDepth, FRInfo);
  // Source and variable names are re-read only when FollowStack reports a change of unit; steps
  // inside the same unit keep the loaded text and grid.
  if (st.reload) {
    LoadSource(FRInfo.PRG_Owner, FRInfo.PRG_Name);
    LoadVariables();
  }
  const int n = FtxtSource->Lines().size();
  for (int r = 0; r < n; ++r)
    if (FBreak.contains({FRInfo.PRG_Name, FRInfo.PRG_Owner, FRInfo.PRG_DBLink, r})) setMark(r, kBreakMark, true);
  if (FRInfo.Line > 0 && FRInfo.Line <= n) {
    FtxtSource->setFocus();
    setMark(FRInfo.Line - 1, kExecMark, true);
    FtxtSource->SetRowCol(FRInfo.Line - 1, 0);
  }
  // The log is replaced, not appended, on every step.
  FtxtLog->setPlainText(DebugLogLines(FRInfo, FDepth).join(QLatin1Char('\n')));
  refreshWatches();
}

// Rows outside the editor are ignored. Example: marks 6 with bit 2 cleared gives 4, leaving only
// the breakpoint mark.
void TfrmDebug::setMark(int line, unsigned short bit, bool on) {
  if (line < 0 || line >= FtxtSource->Lines().size()) return;
  unsigned short m = FtxtSource->GetListRowMarks(line);
  m = on ? (m | bit) : (m & ~bit);
  FtxtSource->SetListRowMarks(line, m);
  FtxtSource->viewport()->update();
}

// Reads the unit's body text from ALL_SOURCE in line order, excluding the PACKAGE and TYPE
// specifications. The helper struct's destructor calls EndUpdate even if the query throws. After
// the text is set, the server's breakpoint list is read again and marked.
void TfrmDebug::LoadSource(const QString& Owner, const QString& Name) {
  FtxtSource->BeginUpdate();
  struct End {
    TkxMemo* m;
    ~End() { m->EndUpdate(); }
  } end{FtxtSource};
  QStringList lines;
  db::Query q(&FOwner->dbsBG());
  // At or above 120100 the owner and name are put into the SQL as quoted literals; below that they
  // are bound as :OWNER and :NAME.
  if (FOwner->DBVer() >= 120100) {
    q.setSQL(QStringLiteral("SELECT TEXT FROM ALL_SOURCE WHERE OWNER = ") + QuoteLiteral(Owner) + QStringLiteral(" AND NAME = ") +
             QuoteLiteral(Name) + QStringLiteral(" AND TYPE NOT IN ('PACKAGE', 'TYPE') ORDER BY LINE"));
  } else {
    q.setSQL(QStringLiteral(
        "SELECT TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE NOT IN ('PACKAGE', 'TYPE') ORDER BY LINE"));
    q.paramByName(QStringLiteral("OWNER")).setAsWideString(Owner);
    q.paramByName(QStringLiteral("NAME")).setAsWideString(Name);
  }
  q.open();
  while (!q.eof()) {
    QString t = q.field(0).asString();
    // Each source row carries its own newline; it is dropped so that joining with '\n' does not
    // double it ("BEGIN\n" becomes "BEGIN").
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    lines << t;
    q.next();
  }
  q.close();
  FtxtSource->SetText(lines.join(QLatin1Char('\n')));
  ReadBreakpoints();
  MarkBreakpoints();
}

// ---------------------------------------------------------------- breakpoints

BreakKey TfrmDebug::caretKey() const {
  // Breakpoints are keyed by the current unit plus the caret's 0-based row; the server is sent row
  // + 1.
  return {FRInfo.PRG_Name, FRInfo.PRG_Owner, FRInfo.PRG_DBLink, FtxtSource->Row()};
}

// Refuses a second breakpoint on the same key. Otherwise it asks the server to set one, with PINFO
// passed as declared and no fields filled. On success the server's breakpoint number is stored
// under the key, because the delete needs it. On failure the message for the code is shown only
// when it is non-empty.
void TfrmDebug::actSetBreakPointExecute() {
  const BreakKey k = caretKey();
  if (FBreak.contains(k)) {
    AppMessageBox(QStringLiteral("指定した行には既にブレークポイントが設定されています。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  db::Query q(&FOwner->dbsBG());
  debugQuery(q, QStringLiteral("DECLARE\r\n  PINFO DBMS_DEBUG.PROGRAM_INFO;\r\nBEGIN\r\n"
                               "  :RET := DBMS_DEBUG.SET_BREAKPOINT(PINFO, :LINENUM, :BREAK);\r\nEND;"));
  db::Param& ret = intParam(q, "RET", db::ParamType::ptInputOutput, 0);
  intParam(q, "LINENUM", db::ParamType::ptInput, k.line + 1);
  db::Param& brk = intParam(q, "BREAK", db::ParamType::ptInputOutput, 0);
  q.execute();
  const int rc = ret.asInteger();
  if (rc == success) {
    FBreak.add(k, brk.asInteger());
    setMark(k.line, kBreakMark, true);
    return;
  }
  const QString m = SetBreakpointMessage(rc);
  if (!m.isEmpty()) AppMessageBox(m, ui::MB_OK | ui::MB_ICONWARNING);
}

// Warns when the caret line has no breakpoint. Otherwise it deletes it on the server by the stored
// number, then drops the key and the mark; the RET value is not examined.
void TfrmDebug::actDeleteBreakPointExecute() {
  const BreakKey k = caretKey();
  if (!FBreak.contains(k)) {
    AppMessageBox(QStringLiteral("指定した行にはブレークポイントが設定されていません。"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  db::Query q(&FOwner->dbsBG());
  debugQuery(q, QStringLiteral("BEGIN\r\n  :RET := DBMS_DEBUG.DELETE_BREAKPOINT(:BREAK);\r\nEND;"));
  intParam(q, "RET", db::ParamType::ptInputOutput, 0);
  intParam(q, "BREAK", db::ParamType::ptInput, FBreak.numberOf(k));
  q.execute();
  FBreak.remove(k);
  setMark(k.line, kBreakMark, false);
}

void TfrmDebug::ReadBreakpoints() {
  L_wBreakpoints.clear();
  db::Query q(&FOwner->dbsBG());
  debugQuery(q, QStringLiteral(" DECLARE sListing  VARCHAR2(4000); BEGIN DBMS_DEBUG.SHOW_BREAKPOINTS(sListing); "
                               ":LISTING := sListing; END;"));
  db::Param& l = textParam(q, "LISTING", db::ParamType::ptInputOutput, QString());
  q.execute();
  // The whole server list is replaced on each read; parsing of the listing text is left to
  // ParseBreakpointListing.
  L_wBreakpoints = ParseBreakpointListing(l.asString());
}

// Clears the breakpoint bit on every row before setting it again, so stale marks from an earlier
// unit disappear. Only entries whose program name matches the current unit are shown, and their
// nLine is used directly as the editor row.
void TfrmDebug::MarkBreakpoints() {
  FtxtSource->BeginUpdate();
  const int n = FtxtSource->Lines().size();
  for (int r = 0; r < n; ++r) FtxtSource->SetListRowMarks(r, FtxtSource->GetListRowMarks(r) & ~kBreakMark);
  for (const TBreakpoint& b : L_wBreakpoints)
    if (b.sProgramName == FRInfo.PRG_Name && b.nLine >= 0 && b.nLine < n)
      FtxtSource->SetListRowMarks(b.nLine, FtxtSource->GetListRowMarks(b.nLine) | kBreakMark);
  FtxtSource->EndUpdate();
  FtxtSource->viewport()->update();
}

// Reads the server list again and deletes each breakpoint of the current unit by its server
// number; breakpoints of other units stay.
void TfrmDebug::DeleteUnitBreakpoints() {
  ReadBreakpoints();
  for (const TBreakpoint& b : L_wBreakpoints) {
    if (b.sProgramName != FRInfo.PRG_Name) continue;
    db::Query q(&FOwner->dbsBG());
    debugQuery(q, QStringLiteral("BEGIN\r\n  :RET := DBMS_DEBUG.DELETE_BREAKPOINT(:BREAK);\r\nEND;"));
    intParam(q, "RET", db::ParamType::ptInputOutput, 0);
    intParam(q, "BREAK", db::ParamType::ptInput, b.nBreakpointNo);
    q.execute();
  }
}

// The confirmation defaults to No. On Yes, the runner's status is set to complete. The unit's
// breakpoints are removed so the run cannot stop again on its way out, and then the abort continue
// is sent.
void TfrmDebug::actAbortExecute() {
  if (AppMessageBox(QStringLiteral("デバッグを終了しますか？"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) !=
      ui::IDYES)
    return;
  if (FRunner) FRunner->ExecStatus = esEndComplite;
  DeleteUnitBreakpoints();
  ContinueProgram(abort_execution);
}

// ---------------------------------------------------------------- values

int TfrmDebug::GetVariableValue(const QString& Frame, const QString& Name, QString& Value) {
  // Starts as not-readable with result -1; the value changes only on success (the PVAR text) or on
  // a null value ("(null)").
  Value = kNotReadable;
  int result = -1;
  int depth = 0;
  auto take = [&](db::Query& q) {
    result = q.paramByName(QStringLiteral("RET")).asInteger();
    if (result == success) Value = q.paramByName(QStringLiteral("PVAR")).asString();
    else if (result == error_nullvalue) Value = QStringLiteral("(null)");
  };
  // A numeric frame is read with the stack-depth form of GET_VALUE. Any other text is taken as a
  // "schema.unit" package frame, which needs debug version 2.2 or more.
  if (FrameIsNumber(Frame, &depth)) {
    db::Query q(&FOwner->dbsBG());
    debugQuery(q, QStringLiteral("BEGIN\r\n  :RET := DBMS_DEBUG.GET_VALUE(:VALNAME, :FRAME, :PVAR);\r\nEND;"));
    intParam(q, "RET", db::ParamType::ptInputOutput, 0);
    textParam(q, "VALNAME", db::ParamType::ptInput, QuoteName(Name));
    intParam(q, "FRAME", db::ParamType::ptInput, depth);
    textParam(q, "PVAR", db::ParamType::ptInputOutput, QString(), 4000);
    q.execute();
    take(q);
    return result;
  }
  if (DebugVersion() < 2.2) return -1;
  QString schema, unit;
  SplitFrame(Frame.trimmed(), schema, unit);
  // Namespaces 0 to 3 are tried in turn until one reads a value or a null. If none does, the last
  // RET code is returned and Value stays not-readable.
  for (int ns = 0; ns <= 3; ++ns) {
    db::Query q(&FOwner->dbsBG());
    debugQuery(q, QStringLiteral("DECLARE\r\n  PHND DBMS_DEBUG.PROGRAM_INFO;\r\nBEGIN\r\n  PHND.NAMESPACE := :NAMESPACE;\r\n"
                                 "  PHND.NAME := :OBJNAME;\r\n  PHND.OWNER := :SCHEMA;\r\n"
                                 "  :RET := DBMS_DEBUG.GET_VALUE(:VALNAME, PHND, :PVAR);\r\nEND;"));
    intParam(q, "NAMESPACE", db::ParamType::ptInput, ns);
    textParam(q, "OBJNAME", db::ParamType::ptInput, unit);
    textParam(q, "SCHEMA", db::ParamType::ptInput, schema);
    intParam(q, "RET", db::ParamType::ptInputOutput, 0);
    textParam(q, "VALNAME", db::ParamType::ptInput, QuoteName(Name));
    textParam(q, "PVAR", db::ParamType::ptInputOutput, QString(), 4000);
    q.execute();
    take(q);
    if (result == success || result == error_nullvalue) break;
  }
  return result;
}

int TfrmDebug::SetVariableValue(const QString& Frame, const QString& Name, const QString& Value) {
  // An empty cell or "(null)" is sent as NULL. Any other text is put into the statement unquoted,
  // so a text value must be typed with its own quotes; x = 5 becomes QuoteName(x) + " := 5;".
  const QString v = Value.isEmpty() || Value == QLatin1String("(null)") ? QStringLiteral("NULL") : Value;
  const QString statement = QuoteName(Name) + QStringLiteral(" := ") + v + QLatin1Char(';');
  int depth = 0;
  int result = -1;
  if (FrameIsNumber(Frame, &depth)) {
    db::Query q(&FOwner->dbsBG());
    debugQuery(q, QStringLiteral("BEGIN\r\n  :RET := DBMS_DEBUG.SET_VALUE(:FRAME, :STATEMENT);\r\nEND;"));
    intParam(q, "RET", db::ParamType::ptInputOutput, 0);
    intParam(q, "FRAME", db::ParamType::ptInput, depth);
    textParam(q, "STATEMENT", db::ParamType::ptInput, statement);
    q.execute();
    result = q.paramByName(QStringLiteral("RET")).asInteger();
    const QString m = SetValueMessage(result, false);
    if (!m.isEmpty()) AppMessageBox(m, ui::MB_OK | ui::MB_ICONWARNING);
    return result;
  }
  if (DebugVersion() < 2.2) return -1;
  QString schema, unit;
  SplitFrame(Frame.trimmed(), schema, unit);
  // Every try may show its own warning. The loop moves to the next namespace only while
  // SetValueTriesNext accepts the last code.
  for (int ns = 0; ns <= 3; ++ns) {
    db::Query q(&FOwner->dbsBG());
    debugQuery(q, QStringLiteral("DECLARE\r\n  PHND DBMS_DEBUG.PROGRAM_INFO;\r\nBEGIN\r\n  PHND.NAMESPACE := :NAMESPACE;\r\n"
                                 "  PHND.NAME := :OBJNAME;\r\n  PHND.OWNER := :SCHEMA;\r\n"
                                 "  :RET := DBMS_DEBUG.SET_VALUE(PHND, :STATEMENT);\r\nEND;"));
    intParam(q, "NAMESPACE", db::ParamType::ptInput, ns);
    textParam(q, "OBJNAME", db::ParamType::ptInput, unit);
    textParam(q, "SCHEMA", db::ParamType::ptInput, schema);
    intParam(q, "RET", db::ParamType::ptInputOutput, 0);
    textParam(q, "STATEMENT", db::ParamType::ptInput, statement);
    q.execute();
    result = q.paramByName(QStringLiteral("RET")).asInteger();
    const QString m = SetValueMessage(result, true);
    if (!m.isEmpty()) AppMessageBox(m, ui::MB_OK | ui::MB_ICONWARNING);
    if (!SetValueTriesNext(result)) break;
  }
  return result;
}

// Fills the grid with the variable names of the innermost unit on the stack (the last depth
// entry), with their current values. The SUBNAME parameter is bound only when the query text built
// by VariableNameQuery has one. Any exception leaves the grid as it was and resets FFilling.
void TfrmDebug::LoadVariables() {
  if (DebugVersion() < 2.2 || FDepth.Count() == 0) return;
  try {
    const int depth = FDepth.Count();
    const QString schema = FDepth.GetSchema(depth - 1), unit = FDepth.GetObjectName(depth - 1);
    db::Query q(&FOwner->dbsBG());
    q.setSQL(VariableNameQuery(FOwner->DBVer(), !FSubPrgName.isEmpty()));
    q.paramByName(QStringLiteral("OWNER")).setAsWideString(schema);
    q.paramByName(QStringLiteral("NAME")).setAsWideString(unit);
    if (db::Param* p = q.params().findParam(QStringLiteral("SUBNAME"))) p->setAsWideString(FSubPrgName);
    q.open();
    QStringList pieces;
    while (!q.eof()) {
      pieces << q.field(0).asString();
      q.next();
    }
    q.close();
    std::vector<WatchRow> rows;
    // The existing rows are passed in so LoadVariableRows can merge them with the names read,
    // using GetVariableValue for the values.
    for (int r = 0; r + 1 < FgrdVariable->rowCount(); ++r) rows.push_back({cell(r, 0), cell(r, 1), cell(r, 2)});
    LoadVariableRows(rows, depth, schema + QLatin1Char('.') + unit, SplitVariableNames(pieces),
                     [this](const QString& f, const QString& n, QString& v) { return GetVariableValue(f, n, v); });
    // Set while writing cells so the writes below are not taken as user edits.
    FFilling = true;
    FgrdVariable->SetEditorMode(false);
    FgrdVariable->setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < int(rows.size()); ++r) {
      setCell(r, 0, rows[size_t(r)].frame);
      setCell(r, 1, rows[size_t(r)].name);
      setCell(r, 2, rows[size_t(r)].value);
    }
    for (int c = 0; c < 3; ++c) setCell(int(rows.size()), c, QString());
    FFilling = false;
  } catch (const std::exception&) {
    FFilling = false;
  }
}

// Data rows count from 0; the fixed header rows are added here and in setCell.
QString TfrmDebug::cell(int row, int col) const { return FgrdVariable->Cells(col, row + FgrdVariable->FixedRows()); }

void TfrmDebug::setCell(int row, int col, const QString& text) { FgrdVariable->SetCells(col, row + FgrdVariable->FixedRows(), text); }

// Re-reads every row that has a name and writes the result into the value column, including
// not-readable or "(null)".
void TfrmDebug::refreshWatches() {
  FFilling = true;
  for (int r = 0; r < FgrdVariable->rowCount(); ++r) {
    if (cell(r, 1).trimmed().isEmpty()) continue;
    QString v;
    GetVariableValue(cell(r, 0).trimmed(), cell(r, 1).trimmed(), v);
    setCell(r, 2, v);
  }
  FFilling = false;
}

void TfrmDebug::appendEntryRow() {
  const int r = FgrdVariable->rowCount();
  FgrdVariable->setRowCount(r + 1);
  for (int c = 0; c < 3; ++c) setCell(r, c, QString());
}

// Editing the frame or the name re-reads the value. Editing the value sends it to the server and
// then re-reads it, so the cell shows what the server holds, not what was typed. A non-empty edit
// in the last row appends a new blank entry row.
void TfrmDebug::grdVariableSetEditText(int row, int col) {
  if (row < 0 || row >= FgrdVariable->rowCount()) return;
  const QString text = cell(row, col);
  FFilling = true;
  // The destructor resets FFilling on every exit, including an exception from a server call.
  struct Done {
    bool& f;
    ~Done() { f = false; }
  } done{FFilling};
  if ((col == 0 || col == 1) && !cell(row, 1).trimmed().isEmpty()) {
    QString v;
    GetVariableValue(cell(row, 0).trimmed(), cell(row, 1).trimmed(), v);
    setCell(row, 2, v);
  } else if (col == 2) {
    SetVariableValue(cell(row, 0).trimmed(), cell(row, 1).trimmed(), cell(row, 2).trimmed());
    QString v;
    GetVariableValue(cell(row, 0).trimmed(), cell(row, 1).trimmed(), v);
    setCell(row, 2, v);
  }
  if (!text.isEmpty() && row == FgrdVariable->rowCount() - 1) appendEntryRow();
}

// Starts at index 1, so the first depth entry is never offered. Entries are given as
// "schema.object".
QStringList TfrmDebug::FramePickList() const {
  QStringList out;
  for (int i = 1; i < FDepth.Count(); ++i)
    if (FDepth.GetNameSpace(i) == 2) out << FDepth.GetSchema(i) + QLatin1Char('.') + FDepth.GetObjectName(i);
  return out;
}

bool TfrmDebug::eventFilter(QObject* o, QEvent* e) {
  // a click in the left margin (which selects the whole line) toggles the line's breakpoint
  if (o == FtxtSource->viewport() && e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->position().x() < FtxtSource->LeftMargin()) {
    // The base result is returned, so the release still reaches the editor.
    const bool r = QWidget::eventFilter(o, e);
    ui::guarded([this] {
      if (FBreak.contains(caretKey())) actDeleteBreakPointExecute();
      else actSetBreakPointExecute();
    });
    // The margin click's line selection is dropped, leaving only the caret on that row.
    FtxtSource->SetSelLength(0);
    return r;
  }
  return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------- closing, layout

void TfrmDebug::closeEvent(QCloseEvent* e) {
  // Until the runner calls AllowClose, a close request turns into the abort question instead.
  if (!FAllowClose) {
    // the user cannot close it: closing asks to abort instead
    e->ignore();
    ui::guarded([this] { actAbortExecute(); });
    return;
  }
  FtmrKeepAlive->stop();
  try {
    // Detach errors go to the application's exception handler, so the layout is still saved and
    // the close still goes ahead.
    if (FOwner->dbsBG().connected()) runBlock(QStringLiteral("BEGIN DBMS_DEBUG.DETACH_SESSION; END;"));
  } catch (...) {
    ui::KxApplication::handleException(std::current_exception());
  }
  WriteLayout();
  e->accept();
}

// Stops itself once the background session is gone. Otherwise it runs a trivial query, and errors
// are ignored so the timer keeps running.
void TfrmDebug::tmrKeepAliveTimer() {
  if (!FOwner->dbsBG().connected()) {
    FtmrKeepAlive->stop();
    return;
  }
  try {
    db::Query q(&FOwner->dbsBG());
    q.setSQL(QStringLiteral("SELECT 1 FROM DUAL"));
    q.open();
    q.close();
  } catch (const std::exception&) {
  }
}

// State 2 restores maximised. Any other state, including 1, restores the saved size, defaulting to
// the constructor's size.
void TfrmDebug::ReadLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + kLayoutKey, true)) return;
  const int state = r.GetInteger(QStringLiteral("WindowState"), 0);
  if (state == 2) {
    setWindowState(Qt::WindowMaximized);
  } else {
    resize(r.GetInteger(QStringLiteral("Width"), width()), r.GetInteger(QStringLiteral("Height"), height()));
  }
  const int bottom = r.GetInteger(QStringLiteral("BottomHeight"), 181);
  const int log = r.GetInteger(QStringLiteral("LogWidth"), 160);
  // With a height of 560 and the default bottom of 181, the source pane gets 560 - 181 - 40 = 339.
  // Each pane is kept at 100 or more; with a width of 760 the variable grid gets 760 - 160 = 600.
  Fspl1->setSizes({std::max(100, height() - bottom - 40), bottom});
  Fspl2->setSizes({std::max(100, width() - log), log});
  r.CloseKey();
}

void TfrmDebug::WriteLayout() {
  TkxRegistry& r = SharedRegistry();
  if (!r.OpenKey(kProductKey + kLayoutKey, true)) return;
  // Width and height are stored only in the normal state, so a maximised or minimised size never
  // overwrites the restored size.
  const int state = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
  r.WriteInteger(QStringLiteral("WindowState"), state);
  if (state == 0) {
    r.WriteInteger(QStringLiteral("Width"), width());
    r.WriteInteger(QStringLiteral("Height"), height());
  }
  r.WriteInteger(QStringLiteral("BottomHeight"), Fspl2->height());
  r.WriteInteger(QStringLiteral("LogWidth"), FtxtLog->width());
  r.CloseKey();
}

}  // namespace kx::plsql
