// DBMS_DEBUG over two sessions on two threads: the target session runs a
// stored procedure in debug mode and stops; the debugger session attaches by
// the id INITIALIZE returned, sets a breakpoint, reads and changes a
// variable, steps and runs the call to its end. Codes, constants and record
// fields from the PL/SQL Packages and Types Reference (DBMS_DEBUG).
#include "simfixture.h"
#include <map>
#include <thread>

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

// Runs a block with integer/text binds; names in `out` are read back.
std::map<QString, QString> callBlock(Connection& c, const QString& block, const std::map<QString, QString>& in,
                                     const QStringList& out) {
  Query q(&c);
  q.setSQL(block);
  for (const auto& [n, v] : in) q.paramByName(n).setAsString(v);
  for (const QString& n : out) {
    q.paramByName(n).setParamType(ParamType::ptInputOutput);
    q.paramByName(n).setDataType(FieldType::ftWideString);
    q.paramByName(n).setSize(4000);
  }
  q.execute();
  std::map<QString, QString> r;
  for (const QString& n : out) r[n] = q.paramByName(n).isNull() ? QStringLiteral("<null>") : q.paramByName(n).asString();
  return r;
}

const char* const kContinue =
    "DECLARE ri DBMS_DEBUG.RUNTIME_INFO; BEGIN "
    ":RET := DBMS_DEBUG.CONTINUE(ri, :FLAG, DBMS_DEBUG.INFO_GETSTACKDEPTH + DBMS_DEBUG.INFO_GETBREAKPOINT + DBMS_DEBUG.INFO_GETLINEINFO); "
    ":LINE := ri.LINE#; :TERMINATED := ri.TERMINATED; :BREAKPOINT := ri.BREAKPOINT; :STACKDEPTH := ri.STACKDEPTH; "
    ":REASON := ri.REASON; :NAME := ri.PROGRAM.NAME; :OWNER := ri.PROGRAM.OWNER; :NAMESPACE := ri.PROGRAM.NAMESPACE; END;";
const QStringList kContinueOut = {"RET", "LINE", "TERMINATED", "BREAKPOINT", "STACKDEPTH", "REASON", "NAME", "OWNER", "NAMESPACE"};

QString stopText(const std::map<QString, QString>& r) {
  return QStringLiteral("ret=%1 reason=%2 line=%3 bp=%4 depth=%5 unit=%6.%7 ns=%8 terminated=%9")
      .arg(r.at("RET"), r.at("REASON"), r.at("LINE"), r.at("BREAKPOINT"), r.at("STACKDEPTH"), r.at("OWNER"), r.at("NAME"), r.at("NAMESPACE"),
           r.at("TERMINATED"));
}

}  // namespace

class DebugSessions : public SampleDb {
 protected:
  void SetUp() override {
    SampleDb::SetUp();
    if (qEnvironmentVariable("KX_TEST_DB_DRIVER") == QLatin1String("oracle")) GTEST_SKIP() << "two sessions stepping one call";
    // lines as ALL_SOURCE numbers them
    run(QStringLiteral("CREATE OR REPLACE PROCEDURE DBG_SUM(p_n IN NUMBER, p_out OUT NUMBER) IS\n"   // 1
                       "  total NUMBER := 0;\n"                                                       // 2
                       "BEGIN\n"                                                                      // 3
                       "  FOR i IN 1 .. p_n LOOP\n"                                                   // 4
                       "    total := total + i;\n"                                                    // 5
                       "  END LOOP;\n"                                                                // 6
                       "  p_out := total;\n"                                                          // 7
                       "END;"));
    kx::db::test::logonTo(debugger, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  }
  void TearDown() override {
    if (worker.joinable()) {
      conn.cancelCall();
      worker.join();
    }
    if (debugger.connected()) debugger.close();
    SampleDb::TearDown();
  }
  // The target: INITIALIZE and DEBUG_ON, then the call on a thread of its own.
  QString startTarget(const QString& call) {
    const QString id = callBlock(conn, QStringLiteral("BEGIN :ID := DBMS_DEBUG.INITIALIZE; DBMS_DEBUG.DEBUG_ON; END;"), {}, {"ID"}).at("ID");
    worker = std::thread([this, call] {
      try {
        result = callBlock(conn, call, {}, {"R"}).at("R");
      } catch (const EOCINativeException& e) {
        result = e.message();
      }
    });
    return id;
  }
  std::map<QString, QString> cont(int flag) {
    return callBlock(debugger, QString::fromUtf8(kContinue), {{"FLAG", QString::number(flag)}}, kContinueOut);
  }
  QString value(const QString& var, int frame = 0) {
    const auto r = callBlock(debugger, QStringLiteral("BEGIN :RET := DBMS_DEBUG.GET_VALUE(:VALNAME, :FRAME, :PVAR); END;"),
                             {{"VALNAME", var}, {"FRAME", QString::number(frame)}}, {"RET", "PVAR"});
    return r.at("RET") == QLatin1String("0") ? r.at("PVAR") : QStringLiteral("error ") + r.at("RET");
  }
  Connection debugger;
  std::thread worker;
  QString result;
};

TEST_F(DebugSessions, BreakpointValuesSteppingToTheEnd) {
  const QString id = startTarget(QStringLiteral("BEGIN DBG_SUM(3, :R); END;"));
  ASSERT_FALSE(id.isEmpty());
  callBlock(debugger, QStringLiteral("BEGIN DBMS_DEBUG.ATTACH_SESSION(:ID); END;"), {{"ID", id}}, {});
  // the first event: the interpreter starting the call
  auto sync = callBlock(debugger, QStringLiteral("DECLARE ri DBMS_DEBUG.RUNTIME_INFO; BEGIN :RET := DBMS_DEBUG.SYNCHRONIZE(ri, 14); "
                                                 ":REASON := ri.REASON; END;"), {}, {"RET", "REASON"});
  EXPECT_EQ(sync.at("RET"), QStringLiteral("0"));
  EXPECT_EQ(sync.at("REASON"), QStringLiteral("2"));   // reason_interpreter_starting
  EXPECT_EQ(callBlock(debugger, QStringLiteral("BEGIN :R := CASE WHEN DBMS_DEBUG.TARGET_PROGRAM_RUNNING THEN 'Y' ELSE 'N' END; END;"), {}, {"R"})
                .at("R"), QStringLiteral("Y"));

  // a breakpoint in the procedure's loop body
  auto bp = callBlock(debugger, QStringLiteral("DECLARE p DBMS_DEBUG.PROGRAM_INFO; BEGIN p.NAMESPACE := DBMS_DEBUG.NAMESPACE_PKGSPEC_OR_TOPLEVEL; "
                                               "p.NAME := 'DBG_SUM'; p.OWNER := 'SCOTT'; :RET := DBMS_DEBUG.SET_BREAKPOINT(p, 5, :BREAK); END;"),
                      {}, {"RET", "BREAK"});
  EXPECT_EQ(bp.at("RET"), QStringLiteral("0"));
  EXPECT_EQ(bp.at("BREAK"), QStringLiteral("1"));
  auto listing = callBlock(debugger, QStringLiteral("DECLARE s VARCHAR2(4000); BEGIN DBMS_DEBUG.SHOW_BREAKPOINTS(s); :L := s; END;"), {}, {"L"});
  // the unit's name before the first comma: what a debugger compares with RUNTIME_INFO.PROGRAM.NAME
  EXPECT_TRUE(listing.at("L").startsWith(QLatin1String("1. DBG_SUM, "))) << listing.at("L").toStdString();
  EXPECT_TRUE(listing.at("L").contains(QLatin1String("Line 5 ["))) << listing.at("L").toStdString();

  // run to it: the procedure is the second frame
  EXPECT_EQ(stopText(cont(0)), QStringLiteral("ret=0 reason=3 line=5 bp=1 depth=2 unit=SCOTT.DBG_SUM ns=1 terminated=0"));
  EXPECT_EQ(value(QStringLiteral("i")), QStringLiteral("1"));
  EXPECT_EQ(value(QStringLiteral("TOTAL")), QStringLiteral("0"));
  EXPECT_EQ(value(QStringLiteral("p_n")), QStringLiteral("3"));
  EXPECT_EQ(value(QStringLiteral("p_out")), QStringLiteral("error 32"));     // error_nullvalue
  EXPECT_EQ(value(QStringLiteral("no_such")), QStringLiteral("error 3"));    // error_no_such_object
  EXPECT_EQ(value(QStringLiteral("i"), 9), QStringLiteral("error 1"));       // error_bogus_frame
  // a line of the running unit without a statement takes no breakpoint
  auto illegal = [&](int line) {
    return callBlock(debugger, QStringLiteral("DECLARE p DBMS_DEBUG.PROGRAM_INFO; BEGIN :RET := DBMS_DEBUG.SET_BREAKPOINT(p, :L, :BREAK); END;"),
                     {{"L", QString::number(line)}}, {"RET", "BREAK"}).at("RET");
  };
  EXPECT_EQ(illegal(3), QStringLiteral("12"));    // BEGIN: error_illegal_line
  EXPECT_EQ(illegal(99), QStringLiteral("12"));

  // a value set in the stopped call is the one it goes on with
  auto set = callBlock(debugger, QStringLiteral("BEGIN :RET := DBMS_DEBUG.SET_VALUE(0, 'total := 100;'); END;"), {}, {"RET"});
  EXPECT_EQ(set.at("RET"), QStringLiteral("0"));
  EXPECT_EQ(callBlock(debugger, QStringLiteral("BEGIN :RET := DBMS_DEBUG.SET_VALUE(0, 'total := ''x'';'); END;"), {}, {"RET"}).at("RET"),
            QStringLiteral("5"));   // error_illegal_value
  EXPECT_EQ(value(QStringLiteral("total")), QStringLiteral("100"));

  // breakpoints deleted; the number is then unused
  auto del = [&](int n) {
    return callBlock(debugger, QStringLiteral("BEGIN :RET := DBMS_DEBUG.DELETE_BREAKPOINT(:BREAK); END;"), {{"BREAK", QString::number(n)}}, {"RET"}).at("RET");
  };
  EXPECT_EQ(del(1), QStringLiteral("0"));
  EXPECT_EQ(del(1), QStringLiteral("14"));    // error_idle_breakpt
  EXPECT_EQ(del(7), QStringLiteral("13"));    // error_no_such_breakpt
  listing = callBlock(debugger, QStringLiteral("DECLARE s VARCHAR2(4000); BEGIN DBMS_DEBUG.SHOW_BREAKPOINTS(s); :L := s; END;"), {}, {"L"});
  EXPECT_TRUE(listing.at("L").startsWith(QLatin1String("No breakpoints currently set"))) << listing.at("L").toStdString();

  // the next line: the loop body again, with the value set
  EXPECT_EQ(stopText(cont(32)), QStringLiteral("ret=0 reason=9 line=5 bp=0 depth=2 unit=SCOTT.DBG_SUM ns=1 terminated=0"));
  EXPECT_EQ(value(QStringLiteral("i")), QStringLiteral("2"));
  EXPECT_EQ(value(QStringLiteral("total")), QStringLiteral("101"));
  // the anonymous block below it is frame 1
  EXPECT_EQ(value(QStringLiteral("i"), 1), QStringLiteral("error 3"));

  // run to the end
  const auto end = cont(0);
  EXPECT_EQ(end.at("RET"), QStringLiteral("0"));
  EXPECT_EQ(end.at("TERMINATED"), QStringLiteral("1"));
  worker.join();
  EXPECT_EQ(result, QStringLiteral("106"));
  callBlock(debugger, QStringLiteral("BEGIN DBMS_DEBUG.DETACH_SESSION; END;"), {}, {});
  // with the debugger gone the session's calls run freely
  EXPECT_EQ(callBlock(conn, QStringLiteral("BEGIN DBG_SUM(2, :R); DBMS_DEBUG.DEBUG_OFF; END;"), {}, {"R"}).at("R"), QStringLiteral("3"));
}

// Stepping over a call stays in the caller; stepping in enters the procedure.
TEST_F(DebugSessions, StepOverAndInto) {
  const QString id = startTarget(QStringLiteral("DECLARE\n  v NUMBER;\nBEGIN\n  DBG_SUM(2, v);\n  :R := v * 10;\nEND;"));
  callBlock(debugger, QStringLiteral("BEGIN DBMS_DEBUG.ATTACH_SESSION(:ID); END;"), {{"ID", id}}, {});
  callBlock(debugger, QStringLiteral("DECLARE ri DBMS_DEBUG.RUNTIME_INFO; BEGIN :RET := DBMS_DEBUG.SYNCHRONIZE(ri, 0); END;"), {}, {"RET"});
  EXPECT_EQ(stopText(cont(32)), QStringLiteral("ret=0 reason=9 line=4 bp=0 depth=1 unit=<null>.<null> ns=0 terminated=0"));
  EXPECT_EQ(stopText(cont(12)), QStringLiteral("ret=0 reason=9 line=4 bp=0 depth=2 unit=SCOTT.DBG_SUM ns=1 terminated=0"));
  // out of the procedure: the caller's next line
  EXPECT_EQ(stopText(cont(512)), QStringLiteral("ret=0 reason=9 line=5 bp=0 depth=1 unit=<null>.<null> ns=0 terminated=0"));
  EXPECT_EQ(value(QStringLiteral("v")), QStringLiteral("3"));
  EXPECT_EQ(cont(32).at("TERMINATED"), QStringLiteral("1"));
  worker.join();
  EXPECT_EQ(result, QStringLiteral("30"));
}

// A debugger waiting for a target that never runs gets error_timeout.
TEST_F(DebugSessions, SynchronizeTimesOut) {
  callBlock(debugger, QStringLiteral("BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 1; DBMS_DEBUG.ATTACH_SESSION('NOBODY_HERE'); END;"), {}, {});
  EXPECT_EQ(callBlock(debugger, QStringLiteral("DECLARE ri DBMS_DEBUG.RUNTIME_INFO; BEGIN :RET := DBMS_DEBUG.SYNCHRONIZE(ri, 0); END;"), {}, {"RET"})
                .at("RET"),
            QStringLiteral("31"));
  auto v = callBlock(debugger, QStringLiteral("DECLARE a PLS_INTEGER; b PLS_INTEGER; BEGIN DBMS_DEBUG.PROBE_VERSION(a, b); :R := a || '.' || b; "
                                              ":T := DBMS_DEBUG.DEFAULT_TIMEOUT; END;"), {}, {"R", "T"});
  EXPECT_EQ(v.at("R"), QStringLiteral("2.4"));
  EXPECT_EQ(v.at("T"), QStringLiteral("1"));
  // what is not built is refused by name
  try {
    callBlock(debugger, QStringLiteral("DECLARE ri DBMS_DEBUG.RUNTIME_INFO; BEGIN :RET := DBMS_DEBUG.CONTINUE(ri, DBMS_DEBUG.ABORT_EXECUTION, 0); END;"), {},
              {"RET"});
    ADD_FAILURE() << "abort_execution ran";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 3001);
    EXPECT_TRUE(e.message().contains(QLatin1String("abort_execution"))) << e.message().toStdString();
  }
}

// Frames number as PRINT_BACKTRACE's table does ("the frame numbering is the
// same as that used by GET_VALUE"; entry 1 the oldest, the last the running
// unit); frame 0 is the current procedure.
TEST_F(DebugSessions, FramesNumberFromTheOldestCall) {
  const QString id = startTarget(QStringLiteral("DECLARE\n  v NUMBER := 7;\nBEGIN\n  DBG_SUM(3, v);\n  :R := v;\nEND;"));
  callBlock(debugger, QStringLiteral("BEGIN DBMS_DEBUG.ATTACH_SESSION(:ID); END;"), {{"ID", id}}, {});
  callBlock(debugger, QStringLiteral("DECLARE ri DBMS_DEBUG.RUNTIME_INFO; BEGIN :RET := DBMS_DEBUG.SYNCHRONIZE(ri, 0); END;"), {}, {"RET"});
  cont(32);
  EXPECT_EQ(stopText(cont(12)), QStringLiteral("ret=0 reason=9 line=4 bp=0 depth=2 unit=SCOTT.DBG_SUM ns=1 terminated=0"));
  const auto bt = callBlock(debugger, QStringLiteral("DECLARE t DBMS_DEBUG.BACKTRACE_TABLE; BEGIN DBMS_DEBUG.PRINT_BACKTRACE(t); "
                                                     ":N := t.COUNT; :LAST := t(t.LAST).NAME; :FIRST := NVL(t(1).NAME, '-'); END;"),
                            {}, {"N", "LAST", "FIRST"});
  EXPECT_EQ(bt.at("N"), QStringLiteral("2"));
  EXPECT_EQ(bt.at("LAST"), QStringLiteral("DBG_SUM"));
  EXPECT_EQ(bt.at("FIRST"), QStringLiteral("-"));
  // the running procedure is frame 2 (its depth) and frame 0; the block is frame 1
  EXPECT_EQ(value(QStringLiteral("p_n"), 2), QStringLiteral("3"));
  EXPECT_EQ(value(QStringLiteral("p_n"), 0), QStringLiteral("3"));
  EXPECT_EQ(value(QStringLiteral("v"), 1), QStringLiteral("7"));
  EXPECT_EQ(value(QStringLiteral("v"), 2), QStringLiteral("error 3"));   // error_no_such_object
  EXPECT_EQ(value(QStringLiteral("v"), 3), QStringLiteral("error 1"));   // error_bogus_frame
  EXPECT_EQ(callBlock(debugger, QStringLiteral("BEGIN :RET := DBMS_DEBUG.SET_VALUE(1, 'v := 70;'); END;"), {}, {"RET"}).at("RET"),
            QStringLiteral("0"));
  EXPECT_EQ(callBlock(debugger, QStringLiteral("BEGIN :RET := DBMS_DEBUG.SET_VALUE(3, 'v := 70;'); END;"), {}, {"RET"}).at("RET"),
            QStringLiteral("1"));
  EXPECT_EQ(value(QStringLiteral("v"), 1), QStringLiteral("70"));
  // DBG_SUM's OUT argument overwrites v at the end
  EXPECT_EQ(cont(0).at("TERMINATED"), QStringLiteral("1"));
  worker.join();
  EXPECT_EQ(result, QStringLiteral("6"));
}
