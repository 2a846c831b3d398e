// The stored-program runner on "<SAMPLE>" as SCOTT: plain runs of the
// sample's function and package member, an error of the program, a value
// that cannot be bound, an argument left to its default, the debug button,
// and debug runs: on the stand-in's own DBMS_DEBUG (breakpoints, steps, the
// stack, watches, values set, the abort, the failed debugger logon, over the
// fake client too) and, for what it cannot give, on scripted answers.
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
#include <QListWidget>
#include <QtTest/QTest>

#include "app/frmobject.h"
#include "app/mainwin.h"
#include "common/kxoption.h"
#include "common/objtypes.h"
#include "controls/stringgrid.h"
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

// An argument declared with a default whose value is left empty is left out
// of the call: the program runs with its default, not with NULL.
TEST_F(Runner, EmptyValueOfADefaultedArgumentKeepsTheDefault) {
  obj->ExecuteSQL(
      "CREATE OR REPLACE FUNCTION GREET(P_PREFIX IN VARCHAR2 DEFAULT 'Hello', P_NAME IN VARCHAR2) RETURN VARCHAR2 IS\n"
      "BEGIN\n  RETURN P_PREFIX || ' ' || P_NAME;\nEND;");
  TfrmExecProc* w = open("GREET", otFunction);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->lstParam()->topLevelItemCount(), 3);
  EXPECT_EQ(w->lstParam()->topLevelItem(1)->text(2), "");  // the view keeps no default value to show
  w->SetParamValue(2, "KING");
  server->clearLog();
  auto& r = Responder::instance();
  r.message("プログラムを実行しました。");
  w->btnExec()->click();
  r.verify();
  EXPECT_TRUE(sent().contains("BEGIN\n  :0 := GREET\n  (\n    P_NAME => :2\n  );\nEND;")) << sent().join(" | ").toStdString();
  EXPECT_EQ(output(w).mid(0, 3), (QStringList{"【 実行後パラメータ値 】", "RESULT : Hello KING", "P_NAME : KING"}));
  // a value typed is passed by position as before
  w->SetParamValue(1, "Dear");
  r.message("プログラムを実行しました。");
  w->btnExec()->click();
  r.verify();
  EXPECT_EQ(output(w).value(1), "RESULT : Dear KING");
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

// DBMS_DEBUG played by scripted answers, for what the stand-in's own
// DBMS_DEBUG cannot give: the ORA-06543 ending of a call (it has no
// abort_execution) and a table function (it runs none, and a query makes no
// debug events). The call block is held in the target session while the
// debugger works on the background session.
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

// Screenshots for a person to look at: written only when KX_SCREENSHOT_DIR
// names a folder (run under Xvfb).
class RunnerShots : public Runner {
 protected:
  void SetUp() override {
    dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "KX_SCREENSHOT_DIR not set";
    Runner::SetUp();
  }
  void settle() {
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
  }
  QString dir;
};

TEST_F(RunnerShots, RunnerWithPackageTree) {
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
}

}  // namespace

namespace {

// A function returning a nested table: its ALL_ARGUMENTS rows and the rows
// of the TABLE() query are played, the stand-in having no table functions.
class TableFunction : public DebugRun {
 protected:
  void argumentRows(bool outArgument) {
    const QStringList cols{"POSITION", "SEQUENCE", "ARGUMENT_NAME", "DATA_TYPE", "DEFAULT_VALUE", "IN_OUT", "DATA_LEVEL",
                           "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE", "TYPE_OWNER", "TYPE_NAME", "TYPE_SUBNAME", "CHAR_USED", "DEFAULTED"};
    std::vector<QVariantList> rows{
        {0, 1, QVariant(), "TABLE", QVariant(), "OUT", 0, QVariant(), QVariant(), QVariant(), "SCOTT", "EMP_LIST_T", QVariant(), QVariant(), "N"},
        {1, 2, QVariant(), "OBJECT", QVariant(), "OUT", 1, QVariant(), QVariant(), QVariant(), "SCOTT", "EMP_ROW_T", QVariant(), QVariant(), "N"},
        {1, 3, "P_DEPTNO", "NUMBER", QVariant(), outArgument ? "IN/OUT" : "IN", 0, 22, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), "N"}};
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

namespace {

// Debug runs on the stand-in's own DBMS_DEBUG: the worker's call stops in
// SCOTT's procedure while the debugger steps it from the background session.
class DebugOnServer : public Runner {
 protected:
  void SetUp() override {
    Runner::SetUp();
    kxOption.DebugDialog = false;
    kxOption.DebugCompile = true;
    obj->ExecuteSQL(
        "CREATE OR REPLACE PROCEDURE DEPT_TOTAL(P_DEPTNO IN NUMBER, P_TOTAL OUT NUMBER) IS\n"  // 1
        "  V_NAME VARCHAR2(14);\n"                                                          // 2
        "  V_SUM NUMBER := 0;\n"                                                            // 3
        "BEGIN\n"                                                                           // 4
        "  V_NAME := GET_DNAME(P_DEPTNO);\n"                                                // 5
        "  FOR R IN (SELECT SAL FROM EMP WHERE DEPTNO = P_DEPTNO) LOOP\n"                   // 6
        "    V_SUM := V_SUM + R.SAL;\n"                                                     // 7
        "  END LOOP;\n"                                                                     // 8
        "  DBMS_OUTPUT.PUT_LINE(V_NAME || ' ' || V_SUM);\n"                                 // 9
        "  P_TOTAL := V_SUM;\n"                                                             // 10
        "END;");                                                                            // 11
    server->clearLog();
  }
  // The person at the keyboard: the cell made current, the editor opened,
  // the text typed and Enter.
  static void typeCell(TkxStringGrid* g, int col, int row, const QString& text) {
    g->setFocus();
    g->SetCurrent(col, row);
    g->SetEditorMode(true);
    TkxInplaceEditor* ed = g->InplaceEditor();
    ASSERT_NE(ed, nullptr);
    ed->selectAll();
    QTest::keyClicks(ed, text);
    QTest::keyClick(ed, Qt::Key_Return);
    QApplication::processEvents();
  }
  static QStringList logLines(TfrmDebug* d) { return d->txtLog()->toPlainText().split('\n'); }
  // The data rows of the watch grid as "frame|name|value".
  static QStringList watches(TfrmDebug* d) {
    QStringList out;
    TkxStringGrid* g = d->grdVariable();
    for (int r = 1; r < g->RowCount(); ++r)
      if (!g->Cells(1, r).isEmpty()) out << g->Cells(0, r) + "|" + g->Cells(1, r) + "|" + g->Cells(2, r);
    return out;
  }
  // Starts a debug run of the window and waits for the debugger's first stop in a stored unit.
  TfrmDebug* start(TfrmExecProc* w) {
    w->btnDebug()->click();
    if (!w->Worker()) return nullptr;
    TfrmDebug* d = w->Debugger();
    if (!d || !waitFor([&] { return d->RInfo().StackDepth >= 2; }, 20000)) return nullptr;
    return d;
  }
  void finish(TfrmExecProc* w) {
    ASSERT_TRUE(waitFor([&] { return w->Worker() == nullptr; }, 20000));
  }
};

TEST_F(DebugOnServer, BreakpointStepsWatchAndChangedValue) {
  db::Query sum(&obj->dbsMain());
  sum.setSQL("SELECT SUM(SAL) FROM EMP WHERE DEPTNO = 10");
  sum.open();
  const QString total = sum.field(0).asString();
  sum.close();
  TfrmExecProc* w = open("DEPT_TOTAL", otProcedure);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->btnDebug()->isEnabled());  // the stand-in's PROBE_VERSION answers
  w->SetParamValue(0, "10");
  TfrmDebug* d = start(w);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(frmMain()->isEnabled());
  const QStringList s = sent();
  EXPECT_TRUE(s.contains("ALTER PROCEDURE SCOTT.DEPT_TOTAL COMPILE DEBUG")) << s.join(" | ").toStdString();

  // stopped on the first line of the procedure: its source, the line, the stack and its arguments
  EXPECT_EQ(d->RInfo().Line, 5);
  EXPECT_EQ(d->txtSource()->Lines().value(0), "PROCEDURE DEPT_TOTAL(P_DEPTNO IN NUMBER, P_TOTAL OUT NUMBER) IS");
  EXPECT_EQ(d->txtSource()->Row(), 4);
  EXPECT_EQ(d->txtSource()->GetListRowMarks(4) & 2, 2);
  QStringList log = logLines(d);
  EXPECT_TRUE(log.contains("Program    : DEPT_TOTAL"));
  EXPECT_TRUE(log.contains("Owner      : SCOTT"));
  EXPECT_TRUE(log.contains("Line       : 5"));
  EXPECT_TRUE(log.contains("StackDepth : 2"));
  EXPECT_EQ(log.mid(log.indexOf("<コールスタック情報>")), (QStringList{"<コールスタック情報>", "  SCOTT.DEPT_TOTAL"}));
  EXPECT_EQ(watches(d), (QStringList{"2|P_DEPTNO|10", "2|P_TOTAL|(null)"}));

  // a breakpoint on the PUT_LINE line (editor line 8 is the unit's line 9)
  d->txtSource()->SetRowCol(8, 0);
  d->action("actSetBreakPoint")->trigger();
  EXPECT_EQ(d->txtSource()->GetListRowMarks(8) & 4, 4);
  // a line without a statement takes none: the server's answer is told
  d->txtSource()->SetRowCol(3, 0);
  {
    auto& r = Responder::instance();
    r.message("この行にブレークポイントは設定できません。");
    d->action("actSetBreakPoint")->trigger();
    r.verify();
  }

  // into GET_DNAME: one level deeper, its source, the stack in the log
  d->action("actAnyCall")->trigger();
  EXPECT_EQ(d->RInfo().StackDepth, 3);
  EXPECT_EQ(d->RInfo().PRG_Name, "GET_DNAME");
  EXPECT_EQ(d->txtSource()->Lines().value(0), "FUNCTION GET_DNAME(P_DEPTNO IN NUMBER) RETURN VARCHAR2 IS");
  EXPECT_EQ(d->txtSource()->Row(), d->RInfo().Line - 1);
  log = logLines(d);
  EXPECT_EQ(log.mid(log.indexOf("<コールスタック情報>")),
            (QStringList{"<コールスタック情報>", "  SCOTT.DEPT_TOTAL", "    SCOTT.GET_DNAME"}));
  EXPECT_TRUE(watches(d).contains("3|P_DEPTNO|10")) << watches(d).join(" ; ").toStdString();

  // back out to the caller's next line: the deeper frame's rows go
  d->action("actAnyReturn")->trigger();
  EXPECT_EQ(d->RInfo().StackDepth, 2);
  EXPECT_EQ(d->RInfo().Line, 6);
  EXPECT_EQ(d->txtSource()->Lines().value(0), "PROCEDURE DEPT_TOTAL(P_DEPTNO IN NUMBER, P_TOTAL OUT NUMBER) IS");
  EXPECT_EQ(d->txtSource()->GetListRowMarks(8) & 4, 4);  // the breakpoint is marked again
  EXPECT_EQ(watches(d), (QStringList{"2|P_DEPTNO|10", "2|P_TOTAL|(null)"}));

  // a variable typed into the entry row is watched
  TkxStringGrid* g = d->grdVariable();
  const int entry = g->RowCount() - 1;
  typeCell(g, 0, entry, "2");
  typeCell(g, 1, entry, "V_SUM");
  EXPECT_EQ(g->Cells(2, entry), "0");
  EXPECT_EQ(g->RowCount() - 1, entry + 1);  // a new empty entry row follows
  EXPECT_TRUE(g->Cells(1, g->RowCount() - 1).isEmpty());

  // run to the breakpoint: the loop has summed the salaries
  d->action("actExec")->trigger();
  EXPECT_EQ(d->RInfo().Line, 9);
  EXPECT_EQ(d->RInfo().Breakpoint, 1);
  EXPECT_EQ(g->Cells(2, entry), total);
  log = logLines(d);
  EXPECT_TRUE(log.contains("Line       : 9"));
  EXPECT_TRUE(log.contains("Breakpoint : 1"));

  // a value typed into the grid is assigned in the stopped call
  typeCell(g, 2, entry, "100");
  EXPECT_EQ(g->Cells(2, entry), "100");
  bool assigned = false;
  for (const auto& l : server->log())
    if (l.sql.contains("DBMS_DEBUG.SET_VALUE(:FRAME, :STATEMENT)"))
      for (const auto& b : l.binds)
        if (b.first.compare("STATEMENT", Qt::CaseInsensitive) == 0 && b.second == "V_SUM := 100;") assigned = true;
  EXPECT_TRUE(assigned);

  // one step, then on to the end: the debugger closes and the result is written
  d->action("actNextLine")->trigger();
  EXPECT_EQ(d->RInfo().Line, 10);
  EXPECT_TRUE(logLines(d).contains("Line       : 10"));
  auto& r = Responder::instance();
  r.message("プログラムを実行しました。");
  d->action("actExec")->trigger();
  finish(w);
  r.verify();
  EXPECT_EQ(w->Debugger(), nullptr);
  EXPECT_TRUE(frmMain()->isEnabled());
  const QStringList out = output(w);
  EXPECT_EQ(out.value(1), "P_DEPTNO : 10");
  EXPECT_EQ(out.value(2), "P_TOTAL : 100");
  const int at = int(out.indexOf("【 DBMS_OUTPUT 値 】"));
  ASSERT_GE(at, 0);
  EXPECT_EQ(out.value(at + 1), "ACCOUNTING 100");
  // the debug session left the target
  EXPECT_TRUE(server->statements().join("\n").contains("DBMS_DEBUG.DETACH_SESSION"));
}

// A package body on the stack is offered in the frame column's drop-down; its
// variable is read and set through the package's handle.
TEST_F(DebugOnServer, FrameDropDownReadsAndSetsAPackageVariable) {
  obj->ExecuteSQL("CREATE OR REPLACE PACKAGE PAY_PKG IS\n  G_RUNS NUMBER := 0;\n  PROCEDURE BUMP(P_BY IN NUMBER);\nEND PAY_PKG;");
  obj->ExecuteSQL(
      "CREATE OR REPLACE PACKAGE BODY PAY_PKG IS\n  PROCEDURE BUMP(P_BY IN NUMBER) IS\n  BEGIN\n    G_RUNS := G_RUNS + P_BY;\n"
      "  END;\nEND PAY_PKG;");
  TfrmExecProc* w = open("PAY_PKG", otPackage);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->cmbObj()->currentText(), "BUMP");
  w->SetParamValue(0, "5");
  TfrmDebug* d = start(w);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->RInfo().PRG_Namespace, 2);
  EXPECT_EQ(d->RInfo().Line, 4);
  EXPECT_EQ(watches(d), QStringList{"2|P_BY|5"});

  // the frame cell's drop-down lists the package body on the stack
  TkxStringGrid* g = d->grdVariable();
  const int entry = g->RowCount() - 1;
  g->setFocus();
  g->SetCurrent(0, entry);
  g->SetEditorMode(true);
  TkxInplaceEditor* ed = g->InplaceEditor();
  ASSERT_NE(ed, nullptr);
  QTest::keyClick(ed, Qt::Key_Down);
  ASSERT_TRUE(ed->ListVisible());
  ASSERT_EQ(ed->List()->count(), 1);
  EXPECT_EQ(ed->List()->item(0)->text(), "SCOTT.PAY_PKG");
  QTest::keyClick(ed->List(), Qt::Key_Return);
  EXPECT_EQ(ed->text(), "SCOTT.PAY_PKG");
  QTest::keyClick(ed, Qt::Key_Return);
  EXPECT_EQ(g->Cells(0, entry), "SCOTT.PAY_PKG");
  typeCell(g, 1, entry, "G_RUNS");
  EXPECT_EQ(g->Cells(2, entry), "0");
  typeCell(g, 2, entry, "7");
  EXPECT_EQ(g->Cells(2, entry), "7");

  auto& r = Responder::instance();
  r.message("プログラムを実行しました。");
  d->action("actExec")->trigger();
  finish(w);
  r.verify();
  // the target session's package went on from the value set: 7 + 5
  db::Query q(&obj->dbsMain());
  q.setSQL("BEGIN :V := PAY_PKG.G_RUNS; END;");
  q.paramByName("V").setDataType(db::FieldType::ftInteger);
  q.paramByName("V").setParamType(db::ParamType::ptOutput);
  q.execute();
  EXPECT_EQ(q.paramByName("V").asInteger(), 12);
}

// The debugger's own session cannot log on: the window says so, no debugger
// opens, and the main window comes back once the worker's call has ended.
TEST_F(DebugOnServer, BackgroundLogonFailsAndTheRunStillEnds) {
  TfrmExecProc* w = open("DEPT_TOTAL", otProcedure);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(0, "20");
  ASSERT_FALSE(obj->dbsBG().connected());
  // Played: the stand-in's target would wait for a debugger that never
  // attaches until the debug timeout (600 s), so INITIALIZE gives an id
  // nobody attaches to and the worker's call is held while the window fails.
  server->script("DBMS_DEBUG.INITIALIZE", Response::outs({{"RET", "00AB0001"}}), 1);
  const int held = server->script("DBMS_DEBUG.DEBUG_OFF;\\s+EXCEPTION", Response::outs({{"1", 10875}}).held(), 1);
  // a new logon of SCOTT is refused (ORA-28000) while the main session goes on
  db::Connection dba;
  dba.params().add("User_Name=SYSTEM");
  dba.params().add("Password=MANAGER");
  dba.params().add("Database=<SAMPLE>");
  dba.open();
  db::Query lock(&dba);
  lock.setSQL("ALTER USER SCOTT ACCOUNT LOCK");
  lock.execute();
  auto& r = Responder::instance();
  r.message("デバッグセッションの接続に失敗しました。");
  w->btnDebug()->click();
  r.verify();
  lock.setSQL("ALTER USER SCOTT ACCOUNT UNLOCK");
  lock.execute();
  ASSERT_NE(w->Worker(), nullptr);
  EXPECT_EQ(w->Debugger(), nullptr);
  EXPECT_FALSE(obj->dbsBG().connected());
  ASSERT_TRUE(server->waitHeld(held, 5000));
  // the worker still uses the main session: the main window stays disabled
  EXPECT_FALSE(frmMain()->isEnabled());
  r.message("プログラムを実行しました。");
  server->release(held);
  finish(w);
  r.verify();
  EXPECT_TRUE(frmMain()->isEnabled());
  EXPECT_EQ(output(w).value(2), "P_TOTAL : 10875");
}

// An error of the program caught by the call block: the debugger stops at
// the exception, the run goes on to the block's handler, and the error is
// told and listed.
TEST_F(DebugOnServer, ErrorCaughtByTheBlockIsListed) {
  TfrmExecProc* w = open("GET_DNAME", otFunction);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(1, "99");
  TfrmDebug* d = start(w);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->RInfo().PRG_Name, "GET_DNAME");
  EXPECT_EQ(d->RInfo().Line, 4);
  // the SELECT finds nothing: the run stops at the exception
  d->action("actExec")->trigger();
  EXPECT_EQ(d->RInfo().Reason, 11);  // reason_exception
  EXPECT_EQ(d->RInfo().Line, 4);
  EXPECT_TRUE(logLines(d).contains("Reason     : 11"));
  auto& r = Responder::instance();
  r.message("デバッグ実行時にエラーが発生しました。");
  r.message("プログラムを実行しました。");
  d->action("actExec")->trigger();
  finish(w);
  r.verify();
  EXPECT_EQ(w->ExecStatus, esEndComplite);
  const QStringList out = output(w);
  const int at = int(out.indexOf("【 デバッグ実行エラー 】"));
  ASSERT_GE(at, 0);
  EXPECT_EQ(out.value(at + 1), "ORA-01403: no data found");
}

// The abort: the question, the unit's server breakpoints removed, then
// break_any_return twice so that the program runs out.
TEST_F(DebugOnServer, AbortRemovesUnitBreakpointsAndReturnsTwice) {
  TfrmExecProc* w = open("DEPT_TOTAL", otProcedure);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(0, "30");
  TfrmDebug* d = start(w);
  ASSERT_NE(d, nullptr);
  d->txtSource()->SetRowCol(9, 0);
  d->action("actSetBreakPoint")->trigger();
  d->txtSource()->SetRowCol(6, 0);
  d->action("actSetBreakPoint")->trigger();
  server->clearLog();
  auto& r = Responder::instance();
  // closing the window only asks to abort; No leaves it
  r.message("デバッグを終了しますか？", ui::IDNO);
  d->close();
  r.verify();
  EXPECT_TRUE(d->isVisible());
  r.message("デバッグを終了しますか？", ui::IDYES);
  d->action("actAbort")->trigger();
  r.verify();
  EXPECT_EQ(w->ExecStatus, esEndComplite);
  // the server listed both under the unit's name
  ASSERT_EQ(d->ServerBreakpoints().size(), 2u);
  EXPECT_EQ(d->ServerBreakpoints()[0].nBreakpointNo, 1);
  EXPECT_EQ(d->ServerBreakpoints()[0].sProgramName, "DEPT_TOTAL");
  EXPECT_EQ(d->ServerBreakpoints()[0].nLine, 9);
  EXPECT_EQ(d->ServerBreakpoints()[1].nLine, 6);
  QStringList flags, deleted;
  for (const auto& l : server->log()) {
    for (const auto& b : l.binds) {
      if (l.sql.contains("DBMS_DEBUG.CONTINUE") && b.first.compare("FLAG", Qt::CaseInsensitive) == 0) flags << b.second;
      if (l.sql.contains("DELETE_BREAKPOINT") && b.first.compare("BREAK", Qt::CaseInsensitive) == 0) deleted << b.second;
    }
  }
  EXPECT_EQ(flags, (QStringList{"512", "512"}));
  EXPECT_EQ(deleted, (QStringList{"1", "2"}));
  r.message("プログラムを実行しました。");
  finish(w);
  r.verify();
  EXPECT_TRUE(frmMain()->isEnabled());
  // the breakpoints did not stop the run: it went through the whole procedure
  EXPECT_EQ(output(w).value(2), "P_TOTAL : 9400");
}

// Screenshot for a person to look at (KX_SCREENSHOT_DIR, under Xvfb): the
// debugger stopped at a breakpoint with the call stack, watches and source.
TEST_F(DebugOnServer, ScreenshotAtABreakpoint) {
  const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "KX_SCREENSHOT_DIR not set";
  TfrmExecProc* w = open("DEPT_TOTAL", otProcedure);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(0, "10");
  TfrmDebug* d = start(w);
  ASSERT_NE(d, nullptr);
  d->resize(900, 600);
  d->txtSource()->SetRowCol(8, 0);
  d->action("actSetBreakPoint")->trigger();
  TkxStringGrid* g = d->grdVariable();
  const int entry = g->RowCount() - 1;
  typeCell(g, 0, entry, "2");
  typeCell(g, 1, entry, "V_SUM");
  d->action("actExec")->trigger();
  ASSERT_EQ(d->RInfo().Line, 9);
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
  ASSERT_TRUE(d->grab().save(dir + "/debugger.png"));
  auto& r = Responder::instance();
  r.message("プログラムを実行しました。");
  d->action("actExec")->trigger();
  finish(w);
  r.verify();
}

// The same steps through the `oracle` driver over the fake client library:
// the worker's call and the debugger's calls run at once on two connections
// of their own, never one statement shared by two threads.
class DebugOnServerOci : public DebugOnServer {
 protected:
  void SetUp() override {
    db::oci::setClientLibrary(QStringLiteral(KX_FAKE_OCI_LIBRARY));
    db::drv::preferDriver(QStringLiteral("oracle"));
    DebugOnServer::SetUp();
  }
  void TearDown() override {
    DebugOnServer::TearDown();
    db::drv::preferDriver(QString());
    db::oci::setClientLibrary(QString());
  }
};

TEST_F(DebugOnServerOci, StepsWhileTheWorkerIsInsideItsCall) {
  ASSERT_EQ(db::drv::findDriver(obj->DatabaseName())->name(), "oracle");
  TfrmExecProc* w = open("DEPT_TOTAL", otProcedure);
  ASSERT_NE(w, nullptr);
  w->SetParamValue(0, "10");
  TfrmDebug* d = start(w);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->RInfo().Line, 5);
  EXPECT_TRUE(w->Worker()->isRunning());
  d->action("actNextLine")->trigger();
  EXPECT_EQ(d->RInfo().Line, 6);
  EXPECT_TRUE(w->Worker()->isRunning());
  auto& r = Responder::instance();
  r.message("プログラムを実行しました。");
  d->action("actExec")->trigger();
  finish(w);
  r.verify();
  EXPECT_EQ(output(w).value(2), "P_TOTAL : 8750");
  EXPECT_TRUE(frmMain()->isEnabled());
}

}  // namespace
