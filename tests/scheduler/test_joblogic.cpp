// What the scheduler list shows and sends, and the job editor's rules, as
// tables without a server.
#include <gtest/gtest.h>

#include "scheduler/windows/jobeditlogic.h"
#include "scheduler/windows/joblistlogic.h"

namespace kx::sched {
namespace {

// Server versions on each side of the two thresholds the logic compares against, 11020000 and
// 12010002, plus one value far below and one far above. Every loop over this array therefore
// checks each version rule at its boundary.
const int kVersions[] = {9999999, 10000000, 11019999, 11020000, 11020001, 11020002, 12010001, 12010002, 99999999};

// Every row of every kind has exactly one cell per column, whatever the server.
TEST(JobListLogic, CellsMatchColumnsOnEveryServer) {
  for (const JobListTab& t : JobListTabs()) {
    for (int ver : kVersions) {
      QStringList values;
      // Each value is "V" followed by its index, so a cell's text shows which input index it was
      // taken from.
      for (int i = 0; i < 20; ++i) values << QStringLiteral("V%1").arg(i);
      const QStringList cells = JobListCells(t.kind, values, ver);
      // The cell count has to equal the header count on every version, because columns are added
      // or dropped by version.
      EXPECT_EQ(cells.size(), JobListColumns(t.kind, ver).size()) << t.name << " " << ver;
      EXPECT_EQ(cells.value(0), QStringLiteral("V1")) << t.name;  // the name is the caption
    }
  }
}

// Each case checks a caption just below a threshold and at it. The job caption appears from
// 11020000 and the credential caption from 12010002.
TEST(JobListLogic, VersionDependentColumns) {
  struct Case {
    int kind, ver;
    QString caption;
    bool present;
  } cases[] = {
      {jkJob, 11019999, QStringLiteral("スタイル"), false},
      {jkJob, 11020000, QStringLiteral("スタイル"), true},
      {jkCredential, 12010001, QStringLiteral("使用可能"), false},
      {jkCredential, 12010002, QStringLiteral("使用可能"), true},
  };
  for (const Case& c : cases) {
    bool found = false;
    // found only accumulates with ||, so this checks presence alone. Neither the column's position
    // nor a duplicate caption would change the result.
    for (const JobListColumn& col : JobListColumns(c.kind, c.ver)) found = found || col.caption == c.caption;
    EXPECT_EQ(found, c.present) << c.kind << " " << c.ver;
  }
  // Below 11.2 every job value stays under its own heading: the state after
  // the two switches, the comment last.
  QStringList v;
  for (int i = 0; i < 18; ++i) v << QString();
  // Index 2 holds the value for the column added at 11020000. Indexes 14 to 17 hold the two
  // switches, the state and the comment.
  v[14] = "TRUE", v[15] = "FALSE", v[16] = "SCHEDULED", v[17] = "note", v[2] = "REGULAR";
  const QStringList old = JobListCells(jkJob, v, 11019999);
  // mid(10) of the old row yields exactly these four values, so a job row has 14 cells at 11019999
  // and index 2 is not shown. At 11020000 the row has 15 cells, and index 2 appears as cell 10,
  // ahead of the switches.
  EXPECT_EQ(old.mid(10), (QStringList{"TRUE", "FALSE", "SCHEDULED", "note"}));
  const QStringList now = JobListCells(jkJob, v, 11020000);
  EXPECT_EQ(now.mid(10), (QStringList{"REGULAR", "TRUE", "FALSE", "SCHEDULED", "note"}));
}

TEST(JobListLogic, QualifiedIntegerAndFind) {
  struct Q {
    QString owner, name, want;
  } qs[] = {{"SCOTT", "PROG", "SCOTT.PROG"}, {"", "PROG", "PROG"}, {"SCOTT", "", ""}, {"", "", ""}};
  for (const Q& q : qs) EXPECT_EQ(JobListQualified(q.owner, q.name), q.want);
  struct I {
    QString in, want;
  } is[] = {{"", "0"}, {"2", "2"}, {"12.0", "12"}, {"abc", "0"}, {"-3", "-3"}};
  for (const I& i : is) EXPECT_EQ(JobListInteger(i.in), i.want) << i.in.toStdString();
  struct F {
    QString name, find;
    bool match;
  } fs[] = {{"MY_ABC_JOB", "abc", true}, {"MY_ABC_JOB", "", true}, {"MY_JOB", "abc", false},
            // only a to z change case
            {"ÄBC", "äbc", false}, {"job1", "JOB", true}};
  // JobListFindMatch is a substring test that folds only ASCII case. An empty search string
  // matches every name.
  for (const F& f : fs) EXPECT_EQ(JobListFindMatch(f.name, f.find), f.match) << f.name.toStdString();
  // A job without program or named schedule: no lone ".".
  QStringList v;
  for (int i = 0; i < 18; ++i) v << QString();
  v[1] = "J";
  // Only the name (index 1) is set. The qualified-name rule therefore leaves cells 4 and 5 empty
  // instead of showing ".". Cell 3 is expected as "0", which matches what JobListInteger gives for
  // empty text.
  const QStringList cells = JobListCells(jkJob, v, 12010002);
  EXPECT_EQ(cells[4], "");
  EXPECT_EQ(cells[5], "");
  EXPECT_EQ(cells[3], "0");
}

TEST(JobListLogic, TabsAndActionsByKindAndServer) {
  for (int ver : kVersions) {
    const bool v112 = ver >= 11020000;
    // These four tabs are shown only from 11020000. The other five kinds are shown on every
    // version.
    for (int kind : {jkCredential, jkFileWatcher, jkDBConnect, jkGroup}) EXPECT_EQ(JobListTabVisible(kind, ver), v112);
    for (int kind : {jkJob, jkJobClass, jkProgram, jkSchedule, jkChain}) EXPECT_TRUE(JobListTabVisible(kind, ver));
    // Enable and disable: never job classes or schedules; credentials from 12.1.0.2.
    for (auto a : {JobListAction::Enable, JobListAction::Disable}) {
      EXPECT_FALSE(JobListActionEnabled(a, jkJobClass, ver));
      EXPECT_FALSE(JobListActionEnabled(a, jkSchedule, ver));
      EXPECT_EQ(JobListActionEnabled(a, jkCredential, ver), ver >= 12010002) << ver;
      EXPECT_TRUE(JobListActionEnabled(a, jkProgram, ver));
    }
    // JobListRequest returns -1 for an action that the kind and version do not offer. Credential
    // enable maps to sqlEnableCredential only from 12010002. A chain's disable goes through the
    // generic sqlDisable on every version.
    EXPECT_EQ(JobListRequest(JobListAction::Enable, jkCredential, ver), ver >= 12010002 ? sqlEnableCredential : -1);
    EXPECT_EQ(JobListRequest(JobListAction::Disable, jkChain, ver), int(sqlDisable));
  }
  // Version 0 is below every threshold. These action and kind pairs have no request at all, while
  // dropping a destination still has one.
  EXPECT_EQ(JobListRequest(JobListAction::Run, jkProgram, 0), -1);
  EXPECT_EQ(JobListRequest(JobListAction::Run, jkJobClass, 0), -1);
  EXPECT_EQ(JobListRequest(JobListAction::Stop, jkChain, 0), -1);
  EXPECT_EQ(JobListRequest(JobListAction::Drop, jkDBConnect, 0), int(sqlDropDBConnect));
  // JobListOwner moves job classes under SYS whatever owner is selected; other kinds keep the
  // owner they are given.
  EXPECT_EQ(JobListOwner(jkJobClass, "SCOTT"), "SYS");
  EXPECT_EQ(JobListOwner(jkJob, "SCOTT"), "SCOTT");
}

// The requests the list sends: every selected object in one call.
TEST(JobListLogic, OneCallNamesEverySelectedObject) {
  // One TJobStructure collects an entry per selected name, with the owner chosen by JobListOwner.
  // setOptions then sets the options, and the request for the action is rendered at ver.
  // simplified() collapses line breaks and runs of spaces, so the substring checks below do not
  // depend on layout.
  auto call = [](int kind, JobListAction a, const QStringList& names, auto setOptions, int ver = 12010002) {
    TJobStructure job;
    for (const QString& n : names) JobListAddEntry(job, kind, JobListOwner(kind, "SCOTT"), n);
    setOptions(job);
    QString text;
    GetJobSQL(text, JobListRequest(a, kind, ver), job, ver);
    return JobListBlock(text).simplified();
  };
  auto none = [](TJobStructure&) {};
  const QString drop = call(jkJob, JobListAction::Drop, {"A", "B"}, [](TJobStructure& j) {
    j.DropOption.bForce = true;
    j.DropOption.bDefer = true;
  });
  EXPECT_TRUE(drop.startsWith("BEGIN DBMS_SCHEDULER.DROP_JOB(")) << drop.toStdString();
  // Both names go into one quoted, comma-separated string passed to a single DROP_JOB call, as the
  // count check on the next lines confirms.
  EXPECT_TRUE(drop.contains("'SCOTT.A, SCOTT.B'")) << drop.toStdString();
  EXPECT_TRUE(drop.contains("force") && drop.contains("defer")) << drop.toStdString();
  EXPECT_EQ(drop.count("DROP_JOB("), 1);
  const QString cls = call(jkJobClass, JobListAction::Drop, {"C1"}, none);
  // The caller passed SCOTT, but JobListOwner turned the owner into SYS, so the class is named
  // SYS.C1.
  EXPECT_TRUE(cls.contains("'SYS.C1'")) << cls.toStdString();
  const QString dest = call(jkDBConnect, JobListAction::Drop, {"D1"}, [](TJobStructure& j) { j.DropOption.bForce = true; });
  // A destination drop leaves out force even when bForce is set.
  EXPECT_FALSE(dest.contains("force", Qt::CaseInsensitive)) << dest.toStdString();
  const QString run = call(jkJob, JobListAction::Run, {"A"}, none);
  // The use_current_session parameter appears when bUseCurrent is false and is absent when it is
  // true.
  EXPECT_TRUE(run.contains("use_current_session", Qt::CaseInsensitive)) << run.toStdString();
  const QString runCurrent = call(jkJob, JobListAction::Run, {"A"}, [](TJobStructure& j) { j.RunOption.bUseCurrent = true; });
  EXPECT_FALSE(runCurrent.contains("use_current_session", Qt::CaseInsensitive));
  const QString stop = call(jkJob, JobListAction::Stop, {"A"}, [](TJobStructure& j) { j.StopOption.bForce = true; });
  EXPECT_TRUE(stop.contains("force", Qt::CaseInsensitive)) << stop.toStdString();
  const QString disable = call(jkProgram, JobListAction::Disable, {"P1", "P2"}, [](TJobStructure& j) { j.DisableOption.bForce = true; });
  // Programs are disabled through the generic DBMS_SCHEDULER.DISABLE, with both names in one list
  // and force passed through.
  EXPECT_TRUE(disable.contains("DBMS_SCHEDULER.DISABLE(") && disable.contains("'SCOTT.P1, SCOTT.P2'")) << disable.toStdString();
  EXPECT_TRUE(disable.contains("force", Qt::CaseInsensitive));
  const QString credential = call(jkCredential, JobListAction::Enable, {"C"}, none);
  // Credential enable is written against DBMS_CREDENTIAL, not DBMS_SCHEDULER.
  EXPECT_TRUE(credential.contains("DBMS_CREDENTIAL.ENABLE_CREDENTIAL(")) << credential.toStdString();
}

TEST(JobListLogic, WorkbookRowsPadToAllRows) {
  // Two filled rows are padded to the total of 5. Each padding row has as many empty cells as the
  // column count, 2.
  const QList<QStringList> rows = JobListWorkbookRows({{"A", "1"}, {"B", "2"}}, 5, 2);
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[1], (QStringList{"B", "2"}));
  for (int i = 2; i < 5; ++i) EXPECT_EQ(rows[i], (QStringList{"", ""}));
}

TEST(JobEditLogic, RunTimeItemsAndPanels) {
  EXPECT_EQ(JobRunTimeItems(11019999), (QStringList{"即時", "1回", "繰返し", "キュー", "スケジュール"}));
  // From 11020000 the file watcher item is inserted before the schedule item. The schedule item's
  // index therefore moves from 4 to 5.
  EXPECT_EQ(JobRunTimeItems(11020000), (QStringList{"即時", "1回", "繰返し", "キュー", "ファイル・ウォッチャ", "スケジュール"}));
  struct Case {
    QString text;
    int ver;
    RunTimeShown want;  // repeat, start, end, cond, queue, fileWatcher, schedule
  } cases[] = {
      {"即時", 12010002, {}},
      {"1回", 12010002, {false, true, false, false, false, false, false}},
      {"繰返し", 12010002, {true, true, true, false, false, false, false}},
      {"キュー", 12010002, {false, true, true, true, true, false, false}},
      {"ファイル・ウォッチャ", 12010002, {false, true, true, true, false, true, false}},
      {"ファイル・ウォッチャ", 11019999, {false, true, true, true, false, false, false}},
      {"スケジュール", 12010002, {false, false, false, false, false, false, true}},
  };
  // The immediate item shows no panel. The start date is shared by once, repeat, queue and file
  // watcher. At 11019999 the file watcher panel stays hidden even when its item text is given.
  for (const Case& c : cases) EXPECT_EQ(JobRunTimeShown(c.text, c.ver), c.want) << c.text.toStdString() << c.ver;
  struct S {
    QString type, text;
  } ss[] = {{"ONCE", "1回"},        {"CALENDAR", "繰返し"},          {"EVENT", "キュー"},
            {"FILE_WATCHER", "ファイル・ウォッチャ"}, {"NAMED", "スケジュール"}, {"IMMEDIATE", "即時"},
            {"WINDOW", "即時"},     {"WINDOW_GROUP", "即時"}};
  // WINDOW and WINDOW_GROUP have no item of their own and fall back to the immediate text.
  for (const S& s : ss) EXPECT_EQ(JobRunTimeText(s.type), s.text) << s.type.toStdString();
}

TEST(JobEditLogic, DateExpressions) {
  // The time is fixed in UTC so the text is deterministic. JobDefaultDate writes the clock time
  // unchanged and appends the zone it is given: 09:05:07 UTC comes out as "09:05:07 +09:00", with
  // no conversion.
  const QDateTime now(QDate(2026, 12, 14), QTime(9, 5, 7), Qt::UTC);
  EXPECT_EQ(JobDefaultDate(now, "+09:00"),
            "TO_TIMESTAMP_TZ('2026/12/14 09:05:07 +09:00','YYYY/MM/DD HH24:MI:SS TZR')");
  // JobLoadedDate wraps loaded text with a dashed format mask that fits its dashed layout.
  // Defaults use a slashed mask instead.
  EXPECT_EQ(JobLoadedDate("2026-12-14 02:00:00 Asia/Tokyo"),
            "TO_TIMESTAMP_TZ('2026-12-14 02:00:00 Asia/Tokyo','YYYY-MM-DD HH24:MI:SS TZR')");
  // An empty end date stays empty: the alter then clears it.
  EXPECT_EQ(JobLoadedDate(""), "");
}

TEST(JobEditLogic, EveryCheckNamesItsField) {
  // The base input is a valid PL/SQL block run immediately, so the final no-change case expects an
  // empty message and an empty control.
  auto base = [] {
    JobFormInput in;
    in.type = "PLSQL_BLOCK";
    in.plsql = "NULL;";
    in.runTime = "即時";
    return in;
  };
  struct Case {
    std::function<void(JobFormInput&)> set;
    QString message, control;
  } cases[] = {
      {[](JobFormInput& i) { i.plsql = "  \n "; }, "PL/SQLブロックを入力して下さい。", "fraPLSQL"},
      {[](JobFormInput& i) { i.type = "SQL_SCRIPT"; i.plsql = ""; }, "PL/SQLブロックを入力して下さい。", "fraPLSQL"},
      {[](JobFormInput& i) { i.type = "STORED_PROCEDURE"; }, "プロシージャのスキーマ名を入力して下さい。", "cmbObjSchema"},
      {[](JobFormInput& i) { i.type = "STORED_PROCEDURE"; i.proc = jpPackage; i.objSchema = "S"; },
       "パッケージ名を入力して下さい。", "cmbObjPackage"},
      {[](JobFormInput& i) { i.type = "STORED_PROCEDURE"; i.objSchema = "S"; }, "プロシージャ名を入力して下さい。", "cmbObjObject"},
      {[](JobFormInput& i) { i.type = "STORED_PROCEDURE"; i.proc = jpRemote; i.remote = " "; },
       "リモート・ストアド・プロシージャ名を入力して下さい。", "txtRemote"},
      {[](JobFormInput& i) { i.type = "STORED_PROCEDURE"; i.proc = jpName; }, "プログラムのスキーマ名を入力して下さい。", "cmbObjSchema"},
      {[](JobFormInput& i) { i.type = "STORED_PROCEDURE"; i.proc = jpName; i.objSchema = "S"; },
       "プログラム名を入力して下さい。", "cmbObjObject"},
      {[](JobFormInput& i) { i.type = "CHAIN"; }, "チェーンスキーマ名を入力して下さい。", "cmbObjSchema"},
      {[](JobFormInput& i) { i.type = "CHAIN"; i.objSchema = "S"; }, "チェーンオブジェクト名を入力して下さい。", "cmbObjObject"},
      {[](JobFormInput& i) { i.type = "EXECUTABLE"; }, "ファイル名を入力して下さい。", "txtFile"},
      {[](JobFormInput& i) { i.runTime = "キュー"; }, "キューのスキーマを入力して下さい。", "cmbQueSchema"},
      {[](JobFormInput& i) { i.runTime = "キュー"; i.queSchema = "S"; }, "キューのオブジェクトを入力して下さい。", "cmbQueObject"},
      {[](JobFormInput& i) { i.runTime = "ファイル・ウォッチャ"; }, "ファイル・ウォッチャのスキーマを入力して下さい。", "cmbFilSchema"},
      {[](JobFormInput& i) { i.runTime = "ファイル・ウォッチャ"; i.fwSchema = "S"; },
       "ファイル・ウォッチャのオブジェクトを入力して下さい。", "cmbFilObject"},
      {[](JobFormInput& i) { i.runTime = "スケジュール"; }, "スケジュールのスキーマを入力して下さい。", "cmbSchSchema"},
      {[](JobFormInput& i) { i.runTime = "スケジュール"; i.schSchema = "S"; }, "スケジュールのオブジェクトを入力して下さい。", "cmbSchObject"},
      // the run-time boxes count as empty only without any character
      {[](JobFormInput& i) { i.runTime = "スケジュール"; i.schSchema = " "; i.schObject = " "; }, "", ""},
      // action checks come before the run-time checks
      {[](JobFormInput& i) { i.type = "EXECUTABLE"; i.runTime = "キュー"; }, "ファイル名を入力して下さい。", "txtFile"},
      {[](JobFormInput&) {}, "", ""},
  };
  // Each case starts from base and changes only what is needed to trip one check. The order of
  // checks is visible in the table. A block that is only whitespace and a remote name of one space
  // both fail. A stored procedure's schema is checked before its package or object.
  for (const Case& c : cases) {
    JobFormInput in = base();
    c.set(in);
    const JobCheck r = CheckJobInput(in);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.control, c.control) << c.message.toStdString();
  }
}

// The resolution of an action against a fake dictionary.
TEST(JobEditLogic, SplitProcedureNameTable) {
  // SCOTT is a user; SCOTT.PKG a package with PROC; SCOTT.RAISE_SAL a
  // procedure; SCOTT.CH a chain.
  auto exists = [](const QString& sql, const QStringList& b) {
    // Each query is recognised by a fragment of its SQL and answered from its bind list. Any other
    // query finds nothing, so a lookup path outside this table makes the name unresolved.
    if (sql.contains("ALL_USERS")) return b[0] == "SCOTT";
    if (sql.contains("PROCEDURE_NAME")) return b == QStringList{"SCOTT", "PKG", "PROC"};
    if (sql.contains("'PACKAGE'")) return b == QStringList{"SCOTT", "PKG"};
    if (sql.contains("'PROCEDURE'")) return b == QStringList{"SCOTT", "RAISE_SAL"};
    if (sql.contains("ALL_SCHEDULER_CHAINS")) return b == QStringList{"SCOTT", "CH"};
    return false;
  };
  struct Case {
    QString action;
    bool found;
    QString schema, package, object;
  } cases[] = {
      {"SCOTT.PKG.PROC", true, "SCOTT", "PKG", "PROC"},
      {"\"SCOTT\".\"PKG\".\"PROC\"", true, "SCOTT", "PKG", "PROC"},
      {"RAISE_SAL", true, "SCOTT", "", "RAISE_SAL"},  // the job's owner
      {"SCOTT.RAISE_SAL", true, "SCOTT", "", "RAISE_SAL"},
      {"PKG.PROC", true, "SCOTT", "PKG", "PROC"},
      {"CH", true, "SCOTT", "", "CH"},
      {"REMOTE_PROC@LINK", false, "", "", ""},
      {"NOSUCH.THING", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    // Quotes are removed from the parts. A one-part name takes the job owner SCOTT as its schema.
    // "PKG.PROC" resolves to SCOTT's package because PKG is not a user. A database link, an
    // unknown two-part name and empty text all give found false with every part empty.
    const JobProcName p = SplitProcedureName(c.action, "SCOTT", exists);
    EXPECT_EQ(p.found, c.found) << c.action.toStdString();
    EXPECT_EQ(p.schema, c.schema) << c.action.toStdString();
    EXPECT_EQ(p.package, c.package) << c.action.toStdString();
    EXPECT_EQ(p.object, c.object) << c.action.toStdString();
  }
}

TEST(JobEditLogic, ArgumentModesAndRecords) {
  // The procedure and package forms read declared arguments, and the program form reads program
  // arguments. Remote and executable each have their own mode, and a chain has none.
  EXPECT_EQ(JobArgumentMode("STORED_PROCEDURE", jpProcedure), amDeclared);
  EXPECT_EQ(JobArgumentMode("STORED_PROCEDURE", jpPackage), amDeclared);
  EXPECT_EQ(JobArgumentMode("STORED_PROCEDURE", jpName), amProgram);
  EXPECT_EQ(JobArgumentMode("STORED_PROCEDURE", jpRemote), amRemote);
  EXPECT_EQ(JobArgumentMode("EXECUTABLE", jpProcedure), amExecutable);
  EXPECT_EQ(JobArgumentMode("CHAIN", jpProcedure), amNone);
  // The third field is the default and the fourth the value. The rows are: a full row, a fully
  // empty row, and a row with only a value.
  const QList<JobArgRow> rows = {{"P_EMPNO", "NUMBER", "7369", "7499"}, {"", "", "", ""}, {"", "", "", "x"}};
  struct Case {
    JobArgMode mode;
    int count;
    QString firstName, firstValue, firstDefault;
  } cases[] = {
      {amDeclared, 1, "P_EMPNO", "7499", ""},
      {amProgram, 1, "P_EMPNO", "7499", "7369"},
      {amRemote, 2, "", "7499", ""},
      {amNone, 0, "", "", ""},
  };
  // In declared and program modes only the named row is kept (count 1), and only program mode
  // carries its default "7369". Remote mode keeps the two rows that have a value, with the name
  // blank. In every mode positions are renumbered from 1 to the count.
  for (const Case& c : cases) {
    const TArgumentInf a = JobArguments(c.mode, rows);
    EXPECT_EQ(a.iArgumentNum, c.count) << c.mode;
    ASSERT_EQ(int(a.wDetails.size()), c.count);
    if (c.count == 0) continue;
    EXPECT_EQ(a.wDetails[0].iPos, 1);
    EXPECT_EQ(a.wDetails[0].sName, c.firstName);
    EXPECT_EQ(a.wDetails[0].sValue, c.firstValue);
    EXPECT_EQ(a.wDetails[0].sDefault, c.firstDefault);
    EXPECT_EQ(a.wDetails.back().iPos, c.count);
  }
}


TEST(ScheduleEditLogic, ChecksByKindAndNewness) {
  struct Case {
    QString runTime;
    bool isNew;
    QString repeat, start, cond, qs, qo, fs, fo;
    QString message, control;
  } cases[] = {
      {"繰返し", true, "", "x", "", "", "", "", "", "繰り返し間隔を入力して下さい。", "txtRepeat"},
      {"繰返し", false, "", "TO_TIMESTAMP_TZ('x')", "", "", "", "", "", "", ""},
      {"繰返し", false, " ", " ", "", "", "", "", "", "繰り返し間隔か開始日のどちらか入力して下さい。", "txtRepeat"},
      {"キュー", true, "", "", "", "", "Q", "", "", "キューのスキーマ名を入力して下さい。", "cmbQueSchema"},
      {"キュー", true, "", "", "", "S", "", "", "", "キュー名を入力して下さい。", "cmbQueObject"},
      {"キュー", true, "", "", "", "S", "Q", "", "", "", ""},  // a new one may leave the condition empty
      {"キュー", false, "", "", "", "S", "Q", "", "", "条件を入力して下さい。", "txtCond"},
      {"ファイル・ウォッチャ", true, "", "", "", "", "", "", "F", "ファイル・ウォッチャのスキーマ名を入力して下さい。", "cmbFilSchema"},
      {"ファイル・ウォッチャ", true, "", "", "", "", "", "S", "", "ファイル・ウォッチャ名を入力して下さい。", "cmbFilObject"},
      {"ファイル・ウォッチャ", false, "", "", "", "", "", "S", "F", "条件を入力して下さい。", "txtCond"},
  };
  // A new repeating schedule needs an interval even when a start date is given. An existing one
  // passes with only a start date. When both fields hold a single space, the check fails on
  // txtRepeat. Queue and file watcher schedules check the schema before the object. Their
  // condition is required only when the schedule is not new.
  for (const Case& c : cases) {
    ScheduleFormInput in;
    in.runTime = c.runTime;
    in.isNew = c.isNew;
    in.repeat = c.repeat;
    in.startDate = c.start;
    in.cond = c.cond;
    in.queSchema = c.qs;
    in.queObject = c.qo;
    in.fwSchema = c.fs;
    in.fwObject = c.fo;
    const JobCheck r = CheckScheduleInput(in);
    EXPECT_EQ(r.message, c.message) << c.runTime.toStdString() << c.isNew;
    EXPECT_EQ(r.control, c.control);
  }
  struct Load {
    QString type, watcher;
    int ver;
    QString text;
  } loads[] = {{"ONCE", "", 12010002, "繰返し"},         {"CALENDAR", "", 12010002, "繰返し"},
               {"EVENT", "", 12010002, "キュー"},         {"EVENT", "FW1", 12010002, "ファイル・ウォッチャ"},
               {"FILE_WATCHER", "", 12010002, "ファイル・ウォッチャ"}, {"EVENT", "FW1", 11019999, "キュー"},
               {"WINDOW", "", 12010002, "繰返し"}};
  // ONCE, CALENDAR and WINDOW all load as the repeating item. An EVENT with a watcher name loads
  // as the file watcher item at 12010002 but as the queue item at 11019999.
  for (const Load& l : loads) EXPECT_EQ(ScheduleRunTimeText(l.type, l.watcher, l.ver), l.text) << l.type.toStdString();
}

TEST(JobClassEditLogic, LevelsAndLogHistory) {
  // From 11020000, LOGGING_FAILED_RUNS is inserted before LOGGING_FULL.
  EXPECT_EQ(JobClassLogLevels(11019999), (QStringList{"LOGGING_OFF", "LOGGING_RUNS", "LOGGING_FULL"}));
  EXPECT_EQ(JobClassLogLevels(11020000),
            (QStringList{"LOGGING_OFF", "LOGGING_RUNS", "LOGGING_FAILED_RUNS", "LOGGING_FULL"}));
  struct L {
    QString value, item;
    TJobLevel level;
  } ls[] = {{"OFF", "LOGGING_OFF", lvLOGGING_OFF},
            {"RUNS", "LOGGING_RUNS", lvLOGGING_RUNS},
            {"FAILED RUNS", "LOGGING_FAILED_RUNS", lvLOGGING_FAILED_RUNS},
            {"FULL", "LOGGING_FULL", lvLOGGING_FULL},
            {"", "LOGGING_RUNS", lvLOGGING_RUNS}};
  for (const L& l : ls) {
    // An empty stored value maps to LOGGING_RUNS. The space in "FAILED RUNS" becomes an underscore
    // in the item. JobClassLogLevel then maps the item back to its enum.
    EXPECT_EQ(JobClassLogLevelText(l.value), l.item) << l.value.toStdString();
    EXPECT_EQ(JobClassLogLevel(l.item), l.level);
  }
  struct H {
    QString text;
    bool ok;
  } hs[] = {{"-1", false}, {"1000001", false}, {"1.5", false}, {"", false}, {"0", true}, {"1000000", true}, {"30", true}};
  // Only whole numbers from 0 to 1000000 inclusive are valid. Negatives, 1000001, fractions and
  // empty text are rejected.
  for (const H& h : hs) EXPECT_EQ(JobClassLogHistoryValid(h.text), h.ok) << h.text.toStdString();
}
}  // namespace
}  // namespace kx::sched
