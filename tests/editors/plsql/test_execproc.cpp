// The stored-program runner on "<SAMPLE>" as SCOTT: plain runs of the
// sample's function and package member, an error of the program, a value
// that cannot be bound, the debug button, and debug runs played by scripted
// DBMS_DEBUG answers with the call held in the target session.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/treeview.h"
#include "editor/kxmemo.h"
#include "editors/objects/objed_fixture.h"
#include "editors/plsql/debugwindow.h"
#include "editors/plsql/execproc.h"
#include "editors/plsql/registerplsql.h"
#include "platform/db/connection.h"
#include "platform/db/driver.h"
#include "platform/db/oracle/ociclient.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"

namespace {

using kx::test::Responder;
using namespace kx;
using namespace kx::plsql;
using db::sim::Response;

class Runner : public kx::test::ObjEdFixture {
 protected:
  void SetUp() override {
    ObjEdFixture::SetUp();
    plsql::RegisterEditors();
    kxOption.DebugDialog = true;
    kxOption.DebugCompile = false;
    DebugButtonAlways = false;
    // the sample's units as a compile leaves them, with their ALL_ARGUMENTS rows
    for (const char* u : {"ALTER FUNCTION GET_DNAME COMPILE", "ALTER PACKAGE EMP_PKG COMPILE"}) obj->ExecuteSQL(u);
    server->clearLog();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TfrmDebug*>(w)) {
        d->AllowClose();
        d->close();
      }
    DebugButtonAlways = false;
    ObjEdFixture::TearDown();
  }
  TfrmExecProc* open(const QString& name, int type) {
    TfrmExecProc* w = TfrmExecProc::Open(obj, "SCOTT", name, type);
    if (w) {
      w->resize(760, 460);
      w->show();
      QApplication::processEvents();
    }
    return w;
  }
  QStringList output(TfrmExecProc* w) const { return w->txtOutput()->toPlainText().split('\n'); }
  // The statements the server received since the last clear, without dictionary reads.
  QStringList sent() const {
    QStringList out;
    for (const QString& s : all())
      if (!s.startsWith("SELECT", Qt::CaseInsensitive)) out << s;
    return out;
  }
  bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }
};

TEST_F(Runner, FunctionRunShowsResultAndOutput) {
  TfrmExecProc* w = open("GET_DNAME", otFunction);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->pnlObj()->isHidden());
  ASSERT_EQ(w->lstParam()->topLevelItemCount(), 2);
  EXPECT_EQ(w->lstParam()->topLevelItem(0)->text(0), "RESULT");
  EXPECT_EQ(w->lstParam()->topLevelItem(1)->text(0), "P_DEPTNO");
  EXPECT_EQ(w->lstParam()->topLevelItem(1)->text(1), "NUMBER");
  // a second opening brings the first forward
  EXPECT_EQ(TfrmExecProc::Open(obj, "SCOTT", "GET_DNAME", otFunction), nullptr);

  w->SetParamValue(1, "10");
  server->clearLog();
  auto& r = Responder::instance();
  r.message("プログラムを実行しました。");
  w->btnExec()->click();
  r.verify();
  const QStringList out = output(w);
  EXPECT_EQ(out.value(0), "【 実行後パラメータ値 】");
  EXPECT_EQ(out.value(1), "RESULT : ACCOUNTING");
  EXPECT_EQ(out.value(2), "P_DEPTNO : 10");
  EXPECT_TRUE(out.contains("【 DBMS_OUTPUT 値 】"));
  const QStringList s = sent();
  ASSERT_GE(s.size(), 3);
  EXPECT_EQ(s[0], "BEGIN DBMS_OUTPUT.ENABLE(65535); END;");
  EXPECT_EQ(s[1], "BEGIN\n  :0 := GET_DNAME\n  (\n    :1\n  );\nEND;");
  EXPECT_EQ(s.last(), "BEGIN DBMS_OUTPUT.DISABLE; END;");
}

TEST_F(Runner, PackageMemberAndPutLineLines) {
  server->execNative("SELECT 1");  // the store is there
  obj->ExecuteSQL(
      "CREATE OR REPLACE PROCEDURE SAY_HELLO(P_N IN NUMBER) IS\nBEGIN\n  FOR I IN 1 .. P_N LOOP\n"
      "    DBMS_OUTPUT.PUT_LINE('hello ' || I);\n  END LOOP;\nEND;");
  TfrmExecProc* w = open("EMP_PKG", otPackage);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->pnlObj()->isHidden());
  EXPECT_EQ(w->cmbObj()->currentText(), "HEADCOUNT");
  w->SetParamValue(1, "20");
  {
    auto& r = Responder::instance();
    r.message("プログラムを実行しました。");
    w->btnExec()->click();
    r.verify();
  }
  EXPECT_EQ(output(w).value(1), "RESULT : 5");
  EXPECT_TRUE(all().contains("BEGIN\n  :0 := EMP_PKG.HEADCOUNT\n  (\n    :1\n  );\nEND;"));

  TfrmExecProc* p = open("SAY_HELLO", otProcedure);
  ASSERT_NE(p, nullptr);
  p->SetParamValue(0, "2");
  auto& r = Responder::instance();
  r.message("プログラムを実行しました。");
  p->btnExec()->click();
  r.verify();
  const QStringList out = output(p);
  const int at = int(out.indexOf("【 DBMS_OUTPUT 値 】"));
  ASSERT_GE(at, 0);
  EXPECT_EQ(out.mid(at + 1), (QStringList{"hello 1", "hello 2"}));
}

TEST_F(Runner, ProgramErrorShowsNullAndNoSuccess) {
  TfrmExecProc* w = open("GET_DNAME", otFunction);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(1, "99");
  auto& r = Responder::instance();
  r.message("ORA-01403");
  w->btnExec()->click();
  r.verify();
  const QStringList out = output(w);
  EXPECT_EQ(out.value(1), "RESULT : (null)");
  EXPECT_EQ(w->ExecStatus, esEndError);
  EXPECT_FALSE(sent().contains("BEGIN DBMS_OUTPUT.DISABLE; END;"));
}

TEST_F(Runner, NumberThatIsNoNumberSendsNothing) {
  TfrmExecProc* w = open("GET_DNAME", otFunction);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(1, "1O");
  server->clearLog();
  auto& r = Responder::instance();
  r.message("P_DEPTNO");
  w->btnExec()->click();
  r.verify();
  EXPECT_TRUE(server->statements().isEmpty()) << all().join(" | ").toStdString();
}

TEST_F(Runner, DebugButtonFollowsTheProbe) {
  // the stand-in has DBMS_DEBUG: the button is on
  TfrmExecProc* real = open("GET_DNAME", otFunction);
  ASSERT_NE(real, nullptr);
  EXPECT_TRUE(real->btnDebug()->isEnabled());
  EXPECT_GT(real->DebugVersion(), 0.0);
  real->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  // a server without the package (or without the right to run it): the probe fails and the button is off
  server->script("DBMS_DEBUG.PROBE_VERSION",
                 Response::error(6550, "line 1, column 7:\nPLS-00201: identifier 'DBMS_DEBUG' must be declared"), 1);
  TfrmExecProc* w = open("GET_DNAME", otFunction);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->btnDebug()->isEnabled());
  EXPECT_DOUBLE_EQ(w->DebugVersion(), 0.0);
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  server->script("DBMS_DEBUG.PROBE_VERSION", Response::outs({{"MAJOR", 2}, {"MINOR", 2}}), 1);
  TfrmExecProc* v = open("GET_DNAME", otFunction);
  ASSERT_NE(v, nullptr);
  EXPECT_DOUBLE_EQ(v->DebugVersion(), 2.2);
  EXPECT_TRUE(v->btnDebug()->isEnabled());
}

TEST_F(Runner, DebugCompileThenMissingPackage) {
  DebugButtonAlways = true;  // "/D"
  kxOption.DebugDialog = false;
  kxOption.DebugCompile = true;
  TfrmExecProc* w = open("GET_DNAME", otFunction);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->btnDebug()->isEnabled());
  w->SetParamValue(1, "10");
  server->clearLog();
  // a server without the package
  server->script("DBMS_DEBUG.INITIALIZE",
                 Response::error(6550, "line 2, column 11:\nPLS-00201: identifier 'DBMS_DEBUG.INITIALIZE' must be declared"), 1);
  auto& r = Responder::instance();
  r.message("デバッグ実行に必要なパッケージが見つかりません。");
  w->btnDebug()->click();
  r.verify();
  const QStringList s = sent();
  EXPECT_TRUE(s.contains("ALTER FUNCTION SCOTT.GET_DNAME COMPILE")) << s.join(" | ").toStdString();
  EXPECT_TRUE(s.contains("ALTER FUNCTION SCOTT.GET_DNAME COMPILE DEBUG"));
  EXPECT_LT(s.indexOf("ALTER FUNCTION SCOTT.GET_DNAME COMPILE"), s.indexOf("ALTER FUNCTION SCOTT.GET_DNAME COMPILE DEBUG"));
  EXPECT_EQ(w->Worker(), nullptr);
  EXPECT_FALSE(s.contains("BEGIN DBMS_DEBUG.DEBUG_ON; END;"));
}

// DBMS_DEBUG played by scripted answers: the call block is held in the
// target session while the debugger steps it on the background session.
class DebugRun : public Runner {
 protected:
  int held = 0;
  void script(bool caught) {
    DebugButtonAlways = true;
    kxOption.DebugDialog = false;
    server->script("DBMS_DEBUG.INITIALIZE", Response::outs({{"RET", "0042000B0001"}}));
    server->script("DBMS_DEBUG.PROBE_VERSION", Response::outs({{"MAJOR", 2}, {"MINOR", 2}}));
    server->script("DBMS_DEBUG.DEFAULT_TIMEOUT|DBMS_DEBUG.DEBUG_ON|DBMS_DEBUG.ATTACH_SESSION|DETACH_SESSION|DELETE_BREAKPOINT",
                   Response::affectedRows(0));
    server->script("DBMS_DEBUG.SYNCHRONIZE", Response::outs({{"RET", 0}}));
    // the first step enters GET_DNAME at line 4; a step returns to the block
    server->script("DBMS_DEBUG.CONTINUE",
                   Response::outs({{"RET", 0}, {"LINE", 4}, {"STACKDEPTH", 2}, {"NAMESPACE", 1}, {"NAME", "GET_DNAME"},
                                   {"OWNER", "SCOTT"}, {"BREAKPOINT", 0}, {"REASON", 3}, {"TERMINATED", 0}}),
                   2);
    server->script("DBMS_DEBUG.CONTINUE", Response::outs({{"RET", 0}, {"STACKDEPTH", 1}, {"TERMINATED", 1}}));
    server->script("SHOW_BREAKPOINTS", Response::outs({{"LISTING", "1. GET_DNAME, Line 5 [depth 1]"}}));
    server->script("SET_BREAKPOINT", Response::outs({{"RET", 0}, {"BREAK", 2}}), 1);
    server->script("SELECT NAME FROM \\(SELECT \\(CASE", Response::rowsOf({"NAME"}, {{"P_DEPTNO\""}, {"V\""}}));
    server->script("DBMS_DEBUG.GET_VALUE\\(:VALNAME, :FRAME",
                   Response::outs({{"RET", 0}, {"PVAR", "10"}}));
    server->script("DBMS_DEBUG.GET_VALUE\\(:VALNAME, PHND", Response::outs({{"RET", 1}}));
    if (caught)
      held = server->script("DBMS_DEBUG.DEBUG_OFF;\\s+EXCEPTION",
                            Response::outs({{"0", QVariant()}, {"KX_DEBUG_ERROR", "ORA-01403: no data found"}}).held(), 1);
    else
      held = server->script("DBMS_DEBUG.DEBUG_OFF;\\s+EXCEPTION", Response::outs({{"0", "ACCOUNTING"}}).held(), 1);
  }
};

TEST_F(DebugRun, StepsIntoTheUnitAndEndsWhenReleased) {
  script(false);
  TfrmExecProc* w = open("GET_DNAME", otFunction);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(1, "10");
  server->clearLog();
  w->btnDebug()->click();
  ASSERT_NE(w->Worker(), nullptr);
  ASSERT_TRUE(server->waitHeld(held, 5000));
  TfrmDebug* d = w->Debugger();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(waitFor([&] { return d->RInfo().StackDepth == 2; }));
  EXPECT_FALSE(frmMain()->isEnabled());
  // the background session attached and synchronised
  QStringList bg;
  const int mainSid = obj->MYSID();
  for (const auto& l : server->log())
    if (l.sessionId != mainSid) bg << QString(l.sql).replace("\r\n", "\n");
  auto has = [&bg](const QString& t) { return std::any_of(bg.begin(), bg.end(), [&](const QString& s) { return s.contains(t); }); };
  EXPECT_TRUE(has("BEGIN DBMS_OUTPUT.ENABLE(65535); END;"));
  EXPECT_TRUE(has("BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 10; END;"));
  EXPECT_TRUE(has("BEGIN DBMS_DEBUG.ATTACH_SESSION('0042000B0001'); END;"));
  EXPECT_TRUE(has(":RET := DBMS_DEBUG.SYNCHRONIZE(RUNTIME_INFO, 14);"));
  // the source of GET_DNAME with the execution line, the server's breakpoint and the watches
  EXPECT_EQ(d->txtSource()->Lines().value(0), "FUNCTION GET_DNAME(P_DEPTNO IN NUMBER) RETURN VARCHAR2 IS");
  EXPECT_EQ(d->txtSource()->Row(), 3);
  EXPECT_EQ(d->txtSource()->GetListRowMarks(3) & 2, 2);
  EXPECT_EQ(d->txtSource()->GetListRowMarks(4) & 4, 4);
  EXPECT_TRUE(d->txtLog()->toPlainText().contains("Program    : GET_DNAME"));
  EXPECT_TRUE(d->txtLog()->toPlainText().contains("  SCOTT.GET_DNAME"));
  ASSERT_GE(d->grdVariable()->rowCount(), 3);
  EXPECT_EQ(d->grdVariable()->item(0, 1)->text(), "P_DEPTNO");
  EXPECT_EQ(d->grdVariable()->item(0, 2)->text(), "10");
  // a breakpoint on the caret line, then again: the warning without a call
  d->txtSource()->SetRowCol(2, 0);
  d->actSetBreakPointExecute();
  EXPECT_EQ(d->txtSource()->GetListRowMarks(2) & 4, 4);
  {
    auto& r = Responder::instance();
    r.message("指定した行には既にブレークポイントが設定されています。");
    d->actSetBreakPointExecute();
    r.verify();
  }
  // the program runs out: the debugger closes, the result is written
  auto& r = Responder::instance();
  r.message("プログラムを実行しました。");
  server->release(held);
  ASSERT_TRUE(waitFor([&] { return w->Worker() == nullptr; }));
  r.verify();
  EXPECT_TRUE(frmMain()->isEnabled());
  EXPECT_EQ(w->Debugger(), nullptr);
  EXPECT_EQ(output(w).value(1), "RESULT : ACCOUNTING");
}

TEST_F(DebugRun, ErrorCaughtByTheBlockIsListed) {
  script(true);
  TfrmExecProc* w = open("GET_DNAME", otFunction);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(1, "99");
  w->btnDebug()->click();
  ASSERT_TRUE(server->waitHeld(held, 5000));
  auto& r = Responder::instance();
  r.message("デバッグ実行時にエラーが発生しました。");
  r.message("プログラムを実行しました。");
  server->release(held);
  ASSERT_TRUE(waitFor([&] { return w->Worker() == nullptr; }));
  r.verify();
  const QStringList out = output(w);
  const int at = int(out.indexOf("【 デバッグ実行エラー 】"));
  ASSERT_GE(at, 0);
  EXPECT_EQ(out.value(at + 1), "ORA-01403: no data found");
}

TEST_F(DebugRun, DebugEndedReopensTheMainSession) {
  script(false);
  server->clearScripts();
  DebugButtonAlways = true;
  kxOption.DebugDialog = false;
  server->script("DBMS_DEBUG.INITIALIZE", Response::outs({{"RET", "0042000B0001"}}));
  server->script("DBMS_DEBUG.DEFAULT_TIMEOUT|DBMS_DEBUG.DEBUG_ON", Response::affectedRows(0));
  // the debugger cannot attach: its first show fails, the window stays disabled until the end
  held = server->script("DBMS_DEBUG.DEBUG_OFF;\\s+EXCEPTION",
                        Response::error(6543, "PL/SQL: debugger aborted").held(), 1);
  server->script("DBMS_DEBUG", Response::error(6550, "line 1, column 7:\nPLS-00201: identifier 'DBMS_DEBUG' must be declared"));
  TfrmExecProc* w = open("GET_DNAME", otFunction);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(1, "10");
  // the attach fails on the background session: the server's message goes to the error handler
  QStringList errors;
  ui::KxApplication::setErrorHandler([&errors](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      errors << QString::fromUtf8(ex.what());
    }
  });
  auto& r = Responder::instance();
  w->btnDebug()->click();
  ASSERT_TRUE(server->waitHeld(held, 5000));
  ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
  ui::KxApplication::setErrorHandler(nullptr);
  EXPECT_TRUE(errors.first().contains("PLS-00201")) << errors.join(" | ").toStdString();
  EXPECT_FALSE(frmMain()->isEnabled());
  r.message("デバッグを終了しました。");
  server->release(held);
  ASSERT_TRUE(waitFor([&] { return w->Worker() == nullptr; }));
  r.verify();
  EXPECT_EQ(w->ExecStatus, esEndError);
  EXPECT_TRUE(frmMain()->isEnabled());
  // the main connection works again
  ASSERT_TRUE(obj->dbsMain().connected());
  db::Query q(&obj->dbsMain());
  q.setSQL("SELECT DNAME FROM DEPT WHERE DEPTNO = 20");
  q.open();
  EXPECT_EQ(q.field(0).asString(), "RESEARCH");
}

}  // namespace

namespace {

TEST_F(DebugRun, AbortRemovesUnitBreakpointsAndReturnsTwice) {
  script(false);
  server->script("SET_VALUE\\(:FRAME", Response::outs({{"RET", 7}}));
  TfrmExecProc* w = open("GET_DNAME", otFunction);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(1, "10");
  w->btnDebug()->click();
  ASSERT_TRUE(server->waitHeld(held, 5000));
  TfrmDebug* d = w->Debugger();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(waitFor([&] { return d->RInfo().StackDepth == 2; }));
  auto& r = Responder::instance();
  // a value typed into the grid is assigned as a PL/SQL expression; the server's code 7 is told
  r.message("値が正しくありません。");
  d->grdVariable()->item(0, 2)->setText("'x");
  r.verify();
  bool found = false;
  for (const auto& l : server->log())
    if (l.sql.contains("SET_VALUE(:FRAME"))
      for (const auto& b : l.binds)
        if (b.first.compare("STATEMENT", Qt::CaseInsensitive) == 0 && b.second == "P_DEPTNO := 'x;") found = true;
  EXPECT_TRUE(found);
  server->clearLog();
  // closing the window only asks to abort; No leaves it
  r.message("デバッグを終了しますか？", ui::IDNO);
  d->close();
  r.verify();
  EXPECT_TRUE(d->isVisible());
  r.message("デバッグを終了しますか？", ui::IDYES);
  d->action("actAbort")->trigger();
  r.verify();
  EXPECT_EQ(w->ExecStatus, esEndComplite);
  QStringList flags;
  QStringList deleted;
  for (const auto& l : server->log()) {
    for (const auto& b : l.binds) {
      if (l.sql.contains("DBMS_DEBUG.CONTINUE") && b.first.compare("FLAG", Qt::CaseInsensitive) == 0) flags << b.second;
      if (l.sql.contains("DELETE_BREAKPOINT") && b.first.compare("BREAK", Qt::CaseInsensitive) == 0) deleted << b.second;
    }
  }
  EXPECT_EQ(flags, (QStringList{"512", "512"}));
  EXPECT_EQ(deleted, QStringList{"1"});
  r.message("プログラムを実行しました。");
  server->release(held);
  ASSERT_TRUE(waitFor([&] { return w->Worker() == nullptr; }));
  r.verify();
  EXPECT_TRUE(server->statements().join("\n").contains("DBMS_DEBUG.DETACH_SESSION"));
}

}  // namespace

namespace {

// Screenshots for a person to look at: written only when KX_SCREENSHOT_DIR
// names a folder (run under Xvfb).
class RunnerShots : public DebugRun {
 protected:
  void SetUp() override {
    dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "KX_SCREENSHOT_DIR not set";
    DebugRun::SetUp();
  }
  void settle() {
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
  }
  QString dir;
};

TEST_F(RunnerShots, RunnerWithPackageTreeAndDebugger) {
  obj->ExecuteSQL(
      "CREATE OR REPLACE PACKAGE DEPT_API IS\n"
      "  FUNCTION DESCRIBE(P_DEPTNO IN NUMBER, P_PREFIX IN VARCHAR2 DEFAULT 'Dept', P_LOC OUT VARCHAR2,\n"
      "                    P_VERBOSE IN BOOLEAN) RETURN VARCHAR2;\n"
      "  PROCEDURE TOUCH(P_DEPTNO IN NUMBER);\n"
      "END DEPT_API;");
  obj->ExecuteSQL(
      "CREATE OR REPLACE PACKAGE BODY DEPT_API IS\n"
      "  FUNCTION DESCRIBE(P_DEPTNO IN NUMBER, P_PREFIX IN VARCHAR2 DEFAULT 'Dept', P_LOC OUT VARCHAR2,\n"
      "                    P_VERBOSE IN BOOLEAN) RETURN VARCHAR2 IS\n"
      "    V_NAME DEPT.DNAME%TYPE;\n"
      "  BEGIN\n"
      "    SELECT DNAME, LOC INTO V_NAME, P_LOC FROM DEPT WHERE DEPTNO = P_DEPTNO;\n"
      "    IF P_VERBOSE THEN\n"
      "      DBMS_OUTPUT.PUT_LINE('部署 ' || P_DEPTNO || ' を読みました');\n"
      "      DBMS_OUTPUT.PUT_LINE('所在地: ' || P_LOC);\n"
      "    END IF;\n"
      "    RETURN P_PREFIX || ' ' || V_NAME;\n"
      "  END;\n"
      "  PROCEDURE TOUCH(P_DEPTNO IN NUMBER) IS\n"
      "  BEGIN\n"
      "    NULL;\n"
      "  END;\n"
      "END DEPT_API;");
  main->resize(1200, 800);
  main->show();
  TfrmExecProc* w = TfrmExecProc::Open(obj, "SCOTT", "DEPT_API", otPackage);
  ASSERT_NE(w, nullptr);
  w->parentWidget()->resize(900, 560);
  w->show();
  settle();
  ASSERT_EQ(w->cmbObj()->currentText(), "DESCRIBE");
  ASSERT_EQ(w->lstParam()->topLevelItemCount(), 5);
  w->SetParamValue(1, "20");
  w->SetParamValue(4, "TRUE");
  auto& r = Responder::instance();
  r.message("プログラムを実行しました。");
  w->btnExec()->click();
  r.verify();
  w->lstParam()->setCurrentItem(w->lstParam()->topLevelItem(1));
  settle();
  ASSERT_TRUE(w->parentWidget()->grab().save(dir + "/runner_package.png"));
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // the debugger stopped in GET_DNAME with a breakpoint and watches
  script(false);
  TfrmExecProc* g = TfrmExecProc::Open(obj, "SCOTT", "GET_DNAME", otFunction);
  ASSERT_NE(g, nullptr);
  g->show();
  g->SetParamValue(1, "10");
  g->btnDebug()->click();
  ASSERT_TRUE(server->waitHeld(held, 5000));
  TfrmDebug* d = g->Debugger();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(waitFor([&] { return d->RInfo().StackDepth == 2; }));
  d->resize(820, 560);
  settle();
  ASSERT_TRUE(d->grab().save(dir + "/debugger.png"));
  r.message("プログラムを実行しました。");
  server->release(held);
  ASSERT_TRUE(waitFor([&] { return g->Worker() == nullptr; }));
  r.verify();
}

}  // namespace

namespace {

// The same debug run through the `oracle` driver over the fake client
// library: the worker's call and the debugger's calls run at once on two
// connections of their own, never one statement shared by two threads.
class DebugRunOci : public DebugRun {
 protected:
  void SetUp() override {
    db::oci::setClientLibrary(QStringLiteral(KX_FAKE_OCI_LIBRARY));
    db::drv::preferDriver(QStringLiteral("oracle"));
    DebugRun::SetUp();
  }
  void TearDown() override {
    DebugRun::TearDown();
    db::drv::preferDriver(QString());
    db::oci::setClientLibrary(QString());
  }
};

TEST_F(DebugRunOci, HeldCallWhileTheDebuggerSteps) {
  script(false);
  ASSERT_NE(db::drv::findDriver(obj->DatabaseName()), nullptr);
  ASSERT_EQ(db::drv::findDriver(obj->DatabaseName())->name(), "oracle");
  TfrmExecProc* w = open("GET_DNAME", otFunction);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(1, "10");
  w->btnDebug()->click();
  ASSERT_NE(w->Worker(), nullptr);
  ASSERT_TRUE(server->waitHeld(held, 5000));
  TfrmDebug* d = w->Debugger();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(waitFor([&] { return d->RInfo().StackDepth == 2; }));
  EXPECT_EQ(d->txtSource()->Row(), 3);
  EXPECT_TRUE(w->Worker()->isRunning());
  auto& r = Responder::instance();
  r.message("プログラムを実行しました。");
  server->release(held);
  ASSERT_TRUE(waitFor([&] { return w->Worker() == nullptr; }));
  r.verify();
  EXPECT_EQ(output(w).value(1), "RESULT : ACCOUNTING");
  EXPECT_TRUE(frmMain()->isEnabled());
}

}  // namespace

namespace {

// A function returning a nested table: its ALL_ARGUMENTS rows and the rows
// of the TABLE() query are played, the stand-in having no table functions.
class TableFunction : public DebugRun {
 protected:
  void argumentRows(bool outArgument) {
    const QStringList cols{"POSITION", "SEQUENCE", "ARGUMENT_NAME", "DATA_TYPE", "DEFAULT_VALUE", "IN_OUT", "DATA_LEVEL",
                           "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE", "TYPE_OWNER", "TYPE_NAME", "TYPE_SUBNAME", "CHAR_USED"};
    std::vector<QVariantList> rows{
        {0, 1, QVariant(), "TABLE", QVariant(), "OUT", 0, QVariant(), QVariant(), QVariant(), "SCOTT", "EMP_LIST_T", QVariant(), QVariant()},
        {1, 2, QVariant(), "OBJECT", QVariant(), "OUT", 1, QVariant(), QVariant(), QVariant(), "SCOTT", "EMP_ROW_T", QVariant(), QVariant()},
        {1, 3, "P_DEPTNO", "NUMBER", QVariant(), outArgument ? "IN/OUT" : "IN", 0, 22, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}};
    server->script("FROM ALL_ARGUMENTS WHERE OWNER = 'SCOTT'", Response::rowsOf(cols, rows));
  }
};

TEST_F(TableFunction, RowsListedUnderTheResult) {
  argumentRows(false);
  server->script("FROM TABLE\\(LIST_EMPS\\(:1\\)\\)",
                 Response::rowsOf({"EMPNO", "ENAME"}, {{QVariant(), "CLARK"}, {7839, "KING"}}), 1);
  TfrmExecProc* w = open("LIST_EMPS", otFunction);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->lstParam()->topLevelItemCount(), 2);
  EXPECT_EQ(w->lstParam()->topLevelItem(0)->childCount(), 0);  // a nested table is a leaf
  w->SetParamValue(1, "10");
  auto& r = Responder::instance();
  r.message("プログラムを実行しました。");
  w->btnExec()->click();
  r.verify();
  EXPECT_TRUE(all().contains("SELECT * \n  FROM TABLE(LIST_EMPS(:1))"));
  EXPECT_EQ(output(w).mid(0, 6), (QStringList{"【 実行後パラメータ値 】", "RESULT :", "EMPNO\tENAME", "\tCLARK", "7839\tKING", ""}));
  EXPECT_EQ(output(w).value(6), "P_DEPTNO : 10");
}

TEST_F(TableFunction, WithAnOutArgumentItRunsAsABlock) {
  argumentRows(true);
  server->script("P0 SCOTT.EMP_LIST_T|P0 EMP_LIST_T", Response::outs({{"1", 10}}), 1);
  TfrmExecProc* w = open("LIST_EMPS", otFunction);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(1, "10");
  auto& r = Responder::instance();
  r.message("プログラムを実行しました。");
  w->btnExec()->click();
  r.verify();
  EXPECT_EQ(output(w).mid(0, 3), (QStringList{"【 実行後パラメータ値 】", "RESULT :", "(レコードが見つかりませんでした)"}));
}

TEST_F(TableFunction, DebugRunOpensTheQueryThenDebugOff) {
  script(false);
  argumentRows(false);
  kxOption.KeepAliveEnabled = true;
  obj->SetOptionKeepAlive();
  ASSERT_TRUE(obj->tmrConnect()->isActive());
  server->script("^BEGIN DBMS_DEBUG.DEBUG_OFF; END;$", Response::affectedRows(0));
  held = server->script("FROM TABLE\\(LIST_EMPS\\(:1\\)\\)", Response::rowsOf({"EMPNO"}, {{7782}}).held(), 1);
  TfrmExecProc* w = open("LIST_EMPS", otFunction);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(1, "10");
  server->clearLog();
  w->btnDebug()->click();
  ASSERT_TRUE(server->waitHeld(held, 5000));
  // the keep-alive of the main connection rests while the call runs
  EXPECT_FALSE(obj->tmrConnect()->isActive());
  auto& r = Responder::instance();
  r.message("プログラムを実行しました。");
  server->release(held);
  ASSERT_TRUE(waitFor([&] { return w->Worker() == nullptr; }));
  r.verify();
  EXPECT_TRUE(obj->tmrConnect()->isActive());
  kxOption.KeepAliveEnabled = false;
  obj->SetOptionKeepAlive();
  const QStringList s = all();
  const int query = int(s.indexOf("SELECT * \n  FROM TABLE(LIST_EMPS(:1))"));
  const int off = int(s.indexOf("BEGIN DBMS_DEBUG.DEBUG_OFF; END;"));
  ASSERT_GE(query, 0);
  EXPECT_GT(off, query);
  EXPECT_EQ(output(w).mid(1, 3), (QStringList{"RESULT :", "EMPNO", "7782"}));
}

}  // namespace

namespace {

TEST_F(Runner, DebugQuestionNoOrBadValueLeavesTheSessionAlone) {
  DebugButtonAlways = true;
  kxOption.DebugDialog = true;
  TfrmExecProc* w = open("GET_DNAME", otFunction);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(1, "10");
  server->clearLog();
  auto& r = Responder::instance();
  r.messageWithChecks("デバッグ実行を行いますか？", {true, true}, ui::IDNO);
  w->btnDebug()->click();
  r.verify();
  EXPECT_TRUE(server->statements().isEmpty()) << all().join(" | ").toStdString();
  // a value that cannot be bound stops the start before the question's effects
  kxOption.DebugDialog = false;
  kxOption.DebugCompile = true;
  w->SetParamValue(1, "ten");
  r.message("P_DEPTNO");
  w->btnDebug()->click();
  r.verify();
  EXPECT_TRUE(server->statements().isEmpty()) << all().join(" | ").toStdString();
}

}  // namespace
