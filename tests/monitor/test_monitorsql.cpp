// The monitors' widget-free logic: command names, statements by server
// version, the session commands, the alert-log scan, TKPROF's arguments and
// the list text. Expected texts are the documented statements and Oracle's
// alert-log and view formats.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "monitor/monitorsql.h"
#include "platform/db/dberror.h"
#include "support/responder.h"

using namespace kx::monitor;
using kx::test::Responder;

namespace {

// Codes without a name, such as 83 or 100, come back as their own digits. Both "0" and "" give an
// empty name, and 68 and 69 map to the same name.
TEST(CommandNames, CodesNamesAndDigits) {
  struct Case {
    QString code, name;
  } cases[] = {
      {"0", ""},
      {"69", "DROP PROCEDURE"},
      {"68", "DROP PROCEDURE"},
      {"74", "CREATE MATERIALIZED VIEW "},  // the trailing blank is part of the name
      {"83", "83"},
      {"100", "100"},
      {"2", "INSERT"},
      {"47", "PL/SQL EXECUTE"},
      {"", ""},
  };
  // The code is streamed so that a failure names the case.
  for (const Case& c : cases) EXPECT_EQ(CommandName(c.code), c.name) << c.code.toStdString();
}

TEST(SessionList, ProgramSidAndFilters) {
  // Judging by these cases, a path is cut to the text after its last backslash and "host:sqlplus"
  // to the text after the colon, while a name with neither separator is kept whole.
  EXPECT_EQ(ProgramName(QStringLiteral("C:\\Program Files\\App\\client.exe")), QStringLiteral("client.exe"));
  EXPECT_EQ(ProgramName(QStringLiteral("oracle@kxsim (PMON)")), QStringLiteral("oracle@kxsim (PMON)"));
  EXPECT_EQ(ProgramName(QStringLiteral("host:sqlplus")), QStringLiteral("sqlplus"));
  // Pads ids on the left to eight characters, e.g. "7" becomes seven blanks followed by "7".
  EXPECT_EQ(FormatSid(QStringLiteral("7")), QStringLiteral("       7"));
  EXPECT_EQ(FormatSid(QStringLiteral("123")), QStringLiteral("     123"));
  // padded ids sort as numbers
  QStringList ids{FormatSid("123"), FormatSid("10"), FormatSid("7")};
  // A plain string sort gives numeric order because a blank sorts before any digit: "       7" < "
  // 10" < "     123".
  ids.sort();
  EXPECT_EQ(ids, (QStringList{FormatSid("7"), FormatSid("10"), FormatSid("123")}));
  const QString base = QStringLiteral(
      "SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM V$SESSION");
  // The first flag keeps user sessions and the second keeps background ones. Only one flag set
  // adds a TYPE filter for it, and both set adds no filter at all.
  EXPECT_EQ(SessionListSQL(true, false), base + QStringLiteral(" WHERE TYPE = 'USER'"));
  EXPECT_EQ(SessionListSQL(false, true), base + QStringLiteral(" WHERE TYPE = 'BACKGROUND'"));
  EXPECT_EQ(SessionListSQL(true, true), base);
}

TEST(DetailStatements, StatAndCursorByVersion) {
  const QString joinedStat = QStringLiteral(
      "SELECT A.STATISTIC#, B.CLASS, B.NAME, A.VALUE FROM V$SESSTAT A, V$STATNAME B WHERE A.SID = :SID AND "
      "A.STATISTIC# = B.STATISTIC#");
  const QString lookupStat = QStringLiteral("SELECT STATISTIC#, VALUE FROM V$SESSTAT WHERE SID = :SID");
  const QString joinedCursor = QStringLiteral(
      "SELECT A.ADDRESS, A.HASH_VALUE, B.SQL_TEXT FROM V$OPEN_CURSOR A, V$SQLTEXT B WHERE A.SID = :SID AND "
      "A.ADDRESS = B.ADDRESS AND A.HASH_VALUE = B.HASH_VALUE ORDER BY B.ADDRESS, B.HASH_VALUE, B.COMMAND_TYPE, B.PIECE");
  const QString lookupCursor =
      QStringLiteral("SELECT ADDRESS, HASH_VALUE FROM V$OPEN_CURSOR WHERE SID = :SID ORDER BY ADDRESS, HASH_VALUE");
  struct Case {
    int ver;
    bool lookup;
  } cases[] = {{80174, false}, {89999, false}, {90000, true}, {100204, true}, {109999, true}, {110000, false},
               {190000, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(StatSQL(c.ver), c.lookup ? lookupStat : joinedStat) << c.ver;
    EXPECT_EQ(CursorSQL(c.ver), c.lookup ? lookupCursor : joinedCursor) << c.ver;
  }
}

// The case table shows three statement shapes: the old V$ACCESS join at 70100, the lookup form at
// 100200, and the joined form at 80000, 110000 and 190000. A false flag adds an exclusion of that
// owner; the first flag stands for SYS and the second for PUBLIC, and the PUBLIC condition always
// comes first.
TEST(DetailStatements, AccessByVersionWithAndWithoutSysAndPublic) {
  const QString old = QStringLiteral(
      "SELECT A.OBJECT, A.OWNER, B.OBJECT_TYPE, B.OBJECT_ID FROM V$ACCESS A, ALL_OBJECTS B WHERE A.OWNER = "
      "B.OWNER AND A.OBJECT = B.OBJECT_NAME AND A.SID = :SID");
  const QString lookup = QStringLiteral(
      " SELECT VA.OBJECT,       VA.OWNER,       VA.OBJECT,       CASE          WHEN (AO.OBJECT_TYPE IS NOT NULL)    "
      "        THEN  AO.OBJECT_TYPE          ELSE    VA.TYPE        END                 TYPE FROM   V$ACCESS      "
      "      VA INNER JOIN ALL_OBJECTS     AO  ON  VA.OWNER    = AO.OWNER  AND VA.OBJECT   = AO.OBJECT_NAME LEFT "
      "JOIN ALL_MVIEWS       AM  ON  VA.OWNER    = AM.OWNER  AND VA.OBJECT   = AM.MVIEW_NAME WHERE  VA.SID    = "
      ":SID AND    NOT (              (AO.OBJECT_TYPE = 'TABLE')          AND (AM.MVIEW_NAME  IS NOT NULL)        )");
  // In the joined form the owner conditions go inside the subquery, between joinedHead and
  // joinedTail, so they filter V$ACCESS before the join to ALL_OBJECTS.
  const QString joinedHead = QStringLiteral(
      " SELECT VA.OBJECT,       VA.OWNER,       VA.TYPE,       AO.OBJECT_ID FROM   (    SELECT  VA.OBJECT,        "
      "   VA.OWNER,           CASE              WHEN (                      (VA.TYPE        = 'TABLE')              "
      "    AND (AM.MVIEW_NAME  IS NOT NULL)                ) THEN  'MATERIALIZED VIEW'              ELSE      "
      "VA.TYPE            END                 TYPE    FROM    V$ACCESS          VA    LEFT JOIN ALL_MVIEWS      AM "
      "     ON  VA.OWNER    = AM.OWNER      AND VA.OBJECT   = AM.MVIEW_NAME    WHERE   VA.SID    = :SID");
  const QString joinedTail = QStringLiteral(
      " )                          VA INNER JOIN ALL_OBJECTS     AO  ON  VA.OWNER    = AO.OWNER  AND VA.OBJECT   = "
      "AO.OBJECT_NAME  AND VA.TYPE     = AO.OBJECT_TYPE");
  struct Case {
    int ver;
    bool sys, pub;
    QString sql;
  } cases[] = {
      {70100, false, false, old + " AND A.OWNER <> 'PUBLIC' AND A.OWNER <> 'SYS'"},
      {70100, true, true, old},
      {100200, false, false, lookup + " AND    VA.OWNER  <> 'PUBLIC' AND    VA.OWNER  <> 'SYS'"},
      {100200, true, false, lookup + " AND    VA.OWNER  <> 'PUBLIC'"},
      {100200, false, true, lookup + " AND    VA.OWNER  <> 'SYS'"},
      {190000, false, false, joinedHead + "    AND     VA.OWNER  <> 'PUBLIC'    AND     VA.OWNER  <> 'SYS'" + joinedTail},
      {80000, true, false, joinedHead + "    AND     VA.OWNER  <> 'PUBLIC'" + joinedTail},
      {110000, true, true, joinedHead + joinedTail},
  };
  for (const Case& c : cases) EXPECT_EQ(AccessSQL(c.ver, c.sys, c.pub), c.sql) << c.ver << c.sys << c.pub;
}

TEST(DetailStatements, CursorPiecesJoinInOrderPerCursor) {
  // Pieces are glued in the order they are added, with no separator. The first piece's trailing
  // blank is what separates EMP from WHERE. A new address starts a new row even when the hash and
  // the text repeat.
  CursorTextJoiner j;
  // V$SQLTEXT cuts a statement into pieces; two cursors of the same text stay two rows
  j.add("A1", "77", "SELECT ENAME FROM EMP ");
  j.add("A1", "77", "WHERE DEPTNO = 10");
  j.add("A2", "77", "SELECT 1 FROM DUAL");
  j.add("A3", "91", "SELECT 1 FROM DUAL");
  EXPECT_EQ(j.texts(), (QStringList{"SELECT ENAME FROM EMP WHERE DEPTNO = 10", "SELECT 1 FROM DUAL", "SELECT 1 FROM DUAL"}));
}

// A value is compared only with the previous reading of the same session. The first reading gives
// an empty delta, the second gives 25 - 10 = 15, and a statistic not read last time stays empty.
TEST(DetailStatements, IncrementAgainstThePreviousReadingOfTheSameSession) {
  StatDelta d;
  d.begin("12");
  EXPECT_EQ(d.delta("4", "10"), QString());  // first reading: nothing to compare with
  d.end();
  d.begin("12");
  EXPECT_EQ(d.delta("4", "25"), QStringLiteral("15"));
  EXPECT_EQ(d.delta("9", "3"), QString());  // a statistic not read before
  d.end();
  // Reading another session discards the earlier session's base, so returning to session 12 gives
  // an empty delta again.
  d.begin("13");  // another session: no base
  EXPECT_EQ(d.delta("4", "30"), QString());
  d.end();
  d.begin("12");  // back again: its old base is gone
  EXPECT_EQ(d.delta("4", "40"), QString());
}

TEST(SessionCommands, KillCancelAndTraceStatements) {
  // IMMEDIATE is added from 80100 on but not at 80006.
  EXPECT_EQ(KillStatement("123", "4567", 190000, 0), QStringLiteral("ALTER SYSTEM KILL SESSION '123,4567' IMMEDIATE"));
  EXPECT_EQ(KillStatement("123", "4567", 80100, 0), QStringLiteral("ALTER SYSTEM KILL SESSION '123,4567' IMMEDIATE"));
  EXPECT_EQ(KillStatement("123", "4567", 80006, 0), QStringLiteral("ALTER SYSTEM KILL SESSION '123,4567'"));
  // With a last argument of 1 the statement is an RDSADMIN block. Blanks around the ids are
  // trimmed: " 123" and "4567 " give the same text as the clean ids in the failure table below.
  EXPECT_EQ(KillStatement(" 123", "4567 ", 190000, 1), QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.KILL( 123,4567 ); END;"));
  EXPECT_EQ(CancelSQLStatement("123", "4567"), QStringLiteral("ALTER SYSTEM CANCEL SQL '123,4567'"));
  EXPECT_EQ(TraceSwitchBlock("123", "4567", true),
            QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(123, 4567, TRUE); END;"));
  EXPECT_EQ(TraceSwitchBlock("123", "4567", false),
            QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(123, 4567, FALSE); END;"));
  // nothing but digits reaches a statement
  for (const char* bad : {"", "12a", "1,2", "1' IMMEDIATE--", "-1", "1.5", "12345678901"}) {
    EXPECT_THROW(KillStatement(bad, "1", 190000, 0), EBadSessionId) << bad;
    EXPECT_THROW(KillStatement("1", bad, 190000, 1), EBadSessionId) << bad;
    EXPECT_THROW(TraceSwitchBlock(bad, "1", true), EBadSessionId) << bad;
    EXPECT_THROW(CancelSQLStatement("1", bad), EBadSessionId) << bad;
  }
}

// Every row of the kill's failure table: what the user sees, whether the
// list is read again, and what ran where.
TEST(SessionCommands, KillFailureTable) {
  // Appended after a blank line to the error shown when the RDS block fails with PLS-00201.
  const QString rdsHint = QStringLiteral(
      "ログイン時の[接続先]コンボボックスの選択が「AMAZON RDS への接続」で接続されている可能性があります。");
  const QString retryQuestion = QStringLiteral("SYSDBA接続を試行し,セッションの切断を実行しますか？");
  struct Case {
    const char* name;
    int acs;
    int confirm;              // answer to the first question
    QString mainError;        // empty: the main statement succeeds
    int retryAnswer;          // answer to the SYSDBA question (0: not asked)
    QString traceError;       // empty: the retry succeeds
    QString shown;            // the last message expected (empty: none)
    bool reload;
    int traceRuns;
  } cases[] = {
      {"answered No", 0, kx::ui::IDNO, "", 0, "", "", false, 0},
      {"succeeds", 0, kx::ui::IDYES, "", 0, "", "", true, 0},
      {"RDS fails with PLS hint", 1, kx::ui::IDYES,
       "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'RDSADMIN.RDSADMIN_UTIL' must be declared", 0, "",
       "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'RDSADMIN.RDSADMIN_UTIL' must be declared\r\n\r\n" + rdsHint,
       false, 0},
      {"RDS fails otherwise", 1, kx::ui::IDYES, "ORA-00030: User session ID does not exist.", 0, "",
       "ORA-00030: User session ID does not exist.", false, 0},
      {"retry declined", 0, kx::ui::IDYES, "ORA-01031: insufficient privileges", kx::ui::IDNO, "", "", false, 0},
      {"retry logon refused", 0, kx::ui::IDYES, "ORA-01031: insufficient privileges", kx::ui::IDYES,
       "ORA-01017: invalid username/password; logon denied", "ORA-01031: insufficient privileges", true, 1},
      {"retry fails otherwise", 0, kx::ui::IDYES, "ORA-01031: insufficient privileges", kx::ui::IDYES,
       "ORA-00030: User session ID does not exist.", "ORA-00030: User session ID does not exist.", true, 1},
      {"retry succeeds", 0, kx::ui::IDYES, "ORA-00027: cannot kill current session", kx::ui::IDYES, "", "", true, 1},
  };
  // The Responder expects the queued messages in order, each with its answer, and verify checks
  // that they all came.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Responder& r = Responder::instance();
    r.reset();
    r.message(QStringLiteral("指定したセッションを切断しますか？"), c.confirm);
    // The SYSDBA question is queued only for rows that expect it. RDS rows never ask it, so the
    // test shows that their failures are not retried.
    if (c.retryAnswer) r.message(retryQuestion, c.retryAnswer);
    if (!c.shown.isEmpty()) r.message(c.shown, kx::ui::IDOK);
    QStringList mainRan, traceRan;
    int closes = 0;
    KillServices s;
    // The error code comes from the five digits after "ORA-", e.g. "ORA-01031…" gives mid(4, 5) =
    // "01031", which becomes 1031.
    s.execMain = [&](const QString& sql) {
      mainRan << sql;
      if (!c.mainError.isEmpty()) throw kx::db::EOCINativeException(c.mainError.mid(4, 5).toInt(), c.mainError);
    };
    s.execTrace = [&](const QString& sql) {
      traceRan << sql;
      if (!c.traceError.isEmpty()) throw kx::db::EOCINativeException(c.traceError.mid(4, 5).toInt(), c.traceError);
    };
    s.closeTrace = [&] { ++closes; };
    // Returns whether the list is read again. Any retry leads to a reload, even when the retry
    // fails, while a declined retry or an RDS failure does not.
    EXPECT_EQ(KillSession("123", "4567", 190000, c.acs, s), c.reload);
    r.verify();
    if (!c.shown.isEmpty()) {
      // When the retry logon is refused with ORA-01017, the message shown is the main statement's
      // error, not the logon's.
      EXPECT_EQ(r.shown().last(), c.shown);
    }
    // The main statement runs once after Yes and not at all after No.
    EXPECT_EQ(mainRan.size(), c.confirm == kx::ui::IDYES ? 1 : 0);
    EXPECT_EQ(int(traceRan.size()), c.traceRuns);
    EXPECT_EQ(closes, c.traceRuns);  // the trace connection is closed after every retry
    if (c.acs) {
      EXPECT_TRUE(mainRan.value(0).startsWith("BEGIN RDSADMIN.RDSADMIN_UTIL.KILL( 123,4567 )"));
    }
  }
}

// ORA-03001 from the main statement leads to the SYSDBA question. No gives false with no trace
// run; Yes runs the block once on the trace connection, shows the started message and gives true.
TEST(SessionCommands, TraceSwitchAsksBeforeTheSysdbaRetry) {
  Responder& r = Responder::instance();
  int traceRuns = 0;
  KillServices s;
  s.execMain = [](const QString&) { throw kx::db::EOCINativeException(3001, "ORA-03001: unimplemented feature"); };
  s.execTrace = [&](const QString&) { ++traceRuns; };
  s.closeTrace = [] {};
  r.message(QStringLiteral("SYSDBA接続を試行し,トレースを切り替えますか？"), kx::ui::IDNO);
  EXPECT_FALSE(SwitchTrace("5", "9", true, s));
  EXPECT_EQ(traceRuns, 0);
  r.verify();
  r.message(QStringLiteral("SYSDBA接続を試行し,トレースを切り替えますか？"), kx::ui::IDYES);
  r.message(QStringLiteral("トレースを開始しました。"));
  EXPECT_TRUE(SwitchTrace("5", "9", true, s));
  EXPECT_EQ(traceRuns, 1);
}

// The same user/background flags as the session list, joined with AND because the statement
// already has a WHERE. Lock types and modes are turned into display words by DECODE inside the
// statement.
TEST(LockList, StatementAndFilters) {
  const QString sql = QStringLiteral(
      "SELECT A.SID, C.STATUS, C.USERNAME, C.OSUSER, C.PROGRAM, C.COMMAND, DECODE(A.TYPE, 'TM', B1.NAME, ''), "
      "DECODE(A.TYPE, 'TM', B2.USERNAME, ''), DECODE(A.TYPE, 'TX', '行ﾛｯｸ', 'TM', '表ﾛｯｸ', A.TYPE), DECODE(A.LMODE,  "
      "1, 'NULL', 2, '行共有', 3, '行排他', 4, '共有', 5, '共有行排他', 6, '排他', ''), DECODE(A.REQUEST,1, 'NULL', 2, "
      "'行共有', 3, '行排他', 4, '共有', 5, '共有行排他', 6, '排他', ''), A.CTIME, A.BLOCK, C.SERIAL# FROM V$LOCK A, "
      "SYS.OBJ$ B1, DBA_USERS B2, V$SESSION C WHERE A.ID1 = B1.OBJ#(+) AND B1.OWNER# = B2.USER_ID(+) AND A.SID = C.SID");
  EXPECT_EQ(LockListSQL(true, false), sql + " AND C.TYPE = 'USER'");
  EXPECT_EQ(LockListSQL(false, true), sql + " AND C.TYPE = 'BACKGROUND'");
  EXPECT_EQ(LockListSQL(true, true), sql);
}

// An item is made for each line starting with "ORA-00060" in capitals. Its date is the line just
// before it, which is empty when the error is the first line.
TEST(DeadlockHistory, AlertLogLines) {
  const QString stamp = QStringLiteral("Mon Dec 11 10:15:02 2023");
  const QString error = QStringLiteral(
      "ORA-00060: Deadlock detected. More info in file /u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_4711.trc.");
  struct Case {
    const char* name;
    QStringList lines;
    QList<std::pair<QString, QString>> expected;
  } cases[] = {
      {"date and path without the full stop", {"Thread 1 advanced", stamp, error},
       {{stamp, "/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_4711.trc"}}},
      {"lower case is not the error", {stamp, "ora-00060: deadlock detected. More info in file /x.trc."}, {}},
      {"first line of a file gets an empty date", {error, "Tue Dec 12 08:00:00 2023", error},
       {{"", "/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_4711.trc"},
        {"Tue Dec 12 08:00:00 2023", "/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_4711.trc"}}},
      {"without the phrase the path starts at the 18th character", {stamp, "ORA-00060: Deadlock detected."},
       {{stamp, "ck detected."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QList<TDeadLockItem> items;
    ScanAlertLogLines(c.lines, items);
    ASSERT_EQ(items.size(), c.expected.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].FDate, c.expected[i].first);
      EXPECT_EQ(items[i].FPath, c.expected[i].second);
    }
  }
}

// Only .log files are read, in any letter case, in name order a, b, c, d. CRLF line ends, a UTF-8
// mark and a UTF-16 file with its mark all give the same items.
TEST(DeadlockHistory, FolderScanReadsOnlyLogFilesInOrder) {
  QTemporaryDir dir;
  auto write = [&](const char* name, const QByteArray& data) {
    QFile f(dir.path() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  };
  write("alert_a.log", "Mon Dec 11 10:15:02 2023\nORA-00060: Deadlock detected. More info in file /t/a1.trc.\n"
                       "Mon Dec 11 11:00:00 2023\r\nORA-00060: Deadlock detected. More info in file /t/a2.trc.\r\n");
  write("alert_b.LOG", "\xEF\xBB\xBFTue Dec 12 09:00:00 2023\nORA-00060: Deadlock detected. More info in file /t/b1.trc.\n");
  write("alert_orcl.txt", "Wed\nORA-00060: Deadlock detected. More info in file /t/never.trc.\n");
  // bytes that are not UTF-8 are read in the ANSI code page; the scan goes on
  write("alert_c.log", "Thu \x93\xfa\x96\x7b\nORA-00060: Deadlock detected. More info in file /t/c1.trc.\n");
  // a wide log with its byte-order mark
  const QString wide = QStringLiteral("Fri Dec 15 07:00:00 2023\r\nORA-00060: Deadlock detected. More info in file /t/d1.trc.\r\n");
  write("alert_d.log", QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2));
  QList<TDeadLockItem> items;
  // An empty escape check means the scan is never stopped.
  ASSERT_TRUE(ScanAlertLogFolder(dir.path() + "/", items, {}));
  QStringList paths;
  for (const auto& i : items) paths << i.FPath;
  EXPECT_EQ(paths, (QStringList{"/t/a1.trc", "/t/a2.trc", "/t/b1.trc", "/t/c1.trc", "/t/d1.trc"}));
  EXPECT_EQ(items.value(4).FDate, QStringLiteral("Fri Dec 15 07:00:00 2023"));
  EXPECT_EQ(items.value(1).FDate, QStringLiteral("Mon Dec 11 11:00:00 2023"));
  EXPECT_EQ(items.value(2).FDate, QStringLiteral("Tue Dec 12 09:00:00 2023"));
  EXPECT_EQ(items.value(3).FDate, QStringLiteral("Thu 日本"));
  // Escape before a file stops the scan
  QList<TDeadLockItem> none;
  // A check that answers true stops the scan before the first file, gives false and leaves the
  // list empty.
  EXPECT_FALSE(ScanAlertLogFolder(dir.path(), none, [] { return true; }));
  EXPECT_TRUE(none.isEmpty());
  // a folder that went away gives nothing and no failure
  QList<TDeadLockItem> gone;
  // A folder that does not exist gives true and no items.
  EXPECT_TRUE(ScanAlertLogFolder(dir.path() + "/missing/", gone, {}));
  EXPECT_TRUE(gone.isEmpty());
}

// The trace and output files always come first. explain= appears only when plan is on and
// withExplain is true, and table= only alongside explain=. print= is left out for "0" or empty.
// Aggregate and sys always appear, and sort= comes last.
TEST(Tkprof, ArgumentsFromTheOptions) {
  TkprofSettings base;
  base.traceFile = "/trc/orcl_ora_123.trc";
  base.outputFile = "/tmp/kx/orcl_ora_123.prf";
  base.connectString = "SCOTT/TIGER@ORCL";
  base.database = "ORCL";
  const QStringList head{"/trc/orcl_ora_123.trc", "/tmp/kx/orcl_ora_123.prf"};
  // Entries 5 and 7 carry the keys PRSCU and EXECNT, as the expected sort= shows.
  const QString prscu = SortEntries().at(5), execnt = SortEntries().at(7);
  struct Case {
    const char* name;
    std::function<void(TkprofSettings&)> set;
    bool withExplain;
    QStringList tail;
  } cases[] = {
      {"plan off", [](TkprofSettings& s) { s.plan = false; s.planTable = "SCOTT.PLAN_TABLE"; }, true,
       {"Aggregate=yes", "sys=no"}},
      {"own connection", [](TkprofSettings&) {}, true, {"explain='SCOTT/TIGER@ORCL'", "Aggregate=yes", "sys=no"}},
      {"explain refused for this run", [](TkprofSettings& s) { s.planTable = "SCOTT.PLAN_TABLE"; }, false,
       {"Aggregate=yes", "sys=no"}},
      {"given user with a quote, plan table", [](TkprofSettings& s) {
         s.userId = " HR ";
         s.password = "it's";
         s.planTable = "SCOTT.PLAN_TABLE";
       }, true, {"explain='HR/it''s@ORCL'", "table=SCOTT.PLAN_TABLE", "Aggregate=yes", "sys=no"}},
      {"sysdba connection", [](TkprofSettings& s) { s.connectString = "SYS/pw@ORCL AS SYSDBA"; }, true,
       {"explain='SYS/pw@ORCL AS SYSDBA'", "Aggregate=yes", "sys=no"}},
      {"print 0", [](TkprofSettings& s) { s.plan = false; s.print = "0"; }, true, {"Aggregate=yes", "sys=no"}},
      {"print empty", [](TkprofSettings& s) { s.plan = false; s.print = ""; }, true, {"Aggregate=yes", "sys=no"}},
      {"print 20, no aggregate, sys", [](TkprofSettings& s) {
         s.plan = false;
         s.print = "20";
         s.aggregate = false;
         s.sys = true;
       }, true, {"print=20", "Aggregate=no", "sys=yes"}},
      {"sort keys in list order", [prscu, execnt](TkprofSettings& s) {
         s.plan = false;
         s.sortEntries = {prscu, execnt};
       }, true, {"Aggregate=yes", "sys=no", "sort=PRSCU,EXECNT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TkprofSettings s = base;
    c.set(s);
    EXPECT_EQ(TkprofArguments(s, c.withExplain), head + c.tail);
  }
}

TEST(Tkprof, SortEntriesOutputNameAndNulBytes) {
  ASSERT_EQ(SortEntries().size(), 23);
  // Each entry is a label padded to display width 40, followed by a key and a blank. For entry 5
  // the label is 7 wide characters × 2 + 9 narrow ones = 23, plus 17 blanks gives 40, and "PRSCU "
  // brings it to 46.
  for (const QString& e : SortEntries()) EXPECT_EQ(DisplayWidth(e), 46) << e.toStdString();
  EXPECT_EQ(SortEntries().at(5), QStringLiteral("解析処理 current 読込数") + QString(40 - 23, ' ') + "PRSCU ");
  EXPECT_EQ(SortKeyOf(SortEntries().at(22)), QStringLiteral("USERID"));
  // Works with or without a trailing slash on the folder and with either kind of separator in the
  // trace path. The trace name's extension is replaced by .prf.
  EXPECT_EQ(TkprofOutputFile("/tmp/kx/", "/u01/trace/orcl_ora_123.trc"), QStringLiteral("/tmp/kx/orcl_ora_123.prf"));
  EXPECT_EQ(TkprofOutputFile("/tmp/kx", "C:\\trace\\orcl_ora_123.trc"), QStringLiteral("/tmp/kx/orcl_ora_123.prf"));
  QTemporaryDir dir;
  const QString p = dir.path() + "/r.prf";
  QFile f(p);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Thirteen bytes including three NULs. Each NUL is replaced by a blank in place, so the length
  // stays the same.
  f.write(QByteArray("call\0count\0\0x", 13));
  f.close();
  ASSERT_TRUE(ReplaceNulBytes(p));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("call count  x"));
  // A missing file gives false.
  EXPECT_FALSE(ReplaceNulBytes(dir.path() + "/none.prf"));
  // The folder keeps its trailing slash, and a bare file name gives an empty folder.
  EXPECT_EQ(FolderPart("/u01/trace/x.trc"), QStringLiteral("/u01/trace/"));
  EXPECT_EQ(FolderPart("x.trc"), QString());
}

TEST(ListOutput, TextAndProposals) {
  const QStringList heads{"A", "B"};
  const QList<QStringList> rows{{"       7", "x,y"}, {"      10", "a\tb"}};
  // Lines end in CRLF, the last one too, and the heading line appears only when the flag is true.
  // Cells are never quoted, even when they contain the separator, as "x,y" shows.
  EXPECT_EQ(ListText(heads, rows, ",", true), QStringLiteral("A,B\r\n       7,x,y\r\n      10,a\tb\r\n"));
  EXPECT_EQ(ListText(heads, rows, "\t", false), QStringLiteral("       7\tx,y\r\n      10\ta\tb\r\n"));
  QTemporaryDir dir;
  const QDate day(2026, 12, 14);
  // The name is prefix + yyyyMMdd + the extension in lower case.
  const QString first = ExcelProposal(dir.path(), "LOCK_INFO_", ".XLSX", day);
  EXPECT_EQ(first, dir.path() + "/LOCK_INFO_20261214.xlsx");
  QFile(first).open(QIODevice::WriteOnly);
  // Once that name exists, a two-digit counter 01 is added after the date. The folder works with
  // or without a trailing slash.
  EXPECT_EQ(ExcelProposal(dir.path() + "/", "LOCK_INFO_", ".XLSX", day), dir.path() + "/LOCK_INFO_2026121401.xlsx");
}

}  // namespace
