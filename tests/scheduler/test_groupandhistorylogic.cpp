// The group editor's and the job history's rules without windows: member
// texts split into their parts, the move buttons' orders, the candidate
// query of a group type, the log query's conditions with their binds, the
// stop request over the selected running rows and the attribute dialog's
// choices by mode and server version.
#include <gtest/gtest.h>

#include "jobtesthelpers.h"
#include "scheduler/windows/grouplogic.h"
#include "scheduler/windows/historylogic.h"

namespace kx::sched {
namespace {

using jobtest::lines;

TEST(GroupLogic, SplitMemberNameGivesCredentialAndDestinationParts) {
  struct Case {
    const char* text;
    GroupMemberParts parts;
  };
  // "CR@LOCAL" has no dot left of "@", so the whole left side is the credential. "SYS.W1" has no
  // "@", so it has no credential parts at all.
  const Case cases[] = {
      {"C.CR@O.N", {"C", "CR", "O", "N"}},
      {"CR@LOCAL", {"", "CR", "", "LOCAL"}},
      {"SYS.W1", {"", "", "SYS", "W1"}},
      {"DEST1", {"", "", "", "DEST1"}},
      {"LOCAL", {"", "", "", "LOCAL"}},
      // only the first "@" and the first "." of each side split
      {"C.CR.X@O.N.M", {"C", "CR.X", "O", "N.M"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitMemberName(QString::fromUtf8(c.text)), c.parts) << c.text;
}

// Prints an order as letters, index 0 as A, so the order 1,3,0,2 reads "BDAC".
QString orderOf(const QList<int>& order) {
  QString out;
  for (int i : order) out += QChar(u'A' + i);
  return out;
}

// Each move function takes one selection flag per member and returns the new order as indices of
// the original members.
TEST(GroupLogic, MoveButtonsReorderSelectedRuns) {
  struct Case {
    QList<bool> selected;  // members A, B, ... selected or not
    const char* top;
    const char* up;
    const char* down;
    const char* bottom;
  };
  // First case, with B and D selected: top puts the selected members first in their own order
  // (BDAC). Up swaps each selected member with the unselected member just above it: B with A and D
  // with C give BADC. Down swaps B with C, while D is already last (ACBD). In the sixth case A and
  // B already lead, so up moves only D above C (ABDC).
  const Case cases[] = {
      {{false, true, false, true}, "BDAC", "BADC", "ACBD", "ACBD"},
      {{true, false}, "AB", "AB", "BA", "BA"},
      {{false, true}, "BA", "BA", "AB", "AB"},
      {{false, false, false}, "ABC", "ABC", "ABC", "ABC"},
      {{false, true, true, false}, "BCAD", "BCAD", "ADBC", "ADBC"},
      {{true, true, false, true}, "ABDC", "ABDC", "CABD", "CABD"},
      {{}, "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orderOf(GroupMoveTop(c.selected)), QString::fromUtf8(c.top));
    EXPECT_EQ(orderOf(GroupMoveUp(c.selected)), QString::fromUtf8(c.up));
    EXPECT_EQ(orderOf(GroupMoveDown(c.selected)), QString::fromUtf8(c.down));
    EXPECT_EQ(orderOf(GroupMoveBottom(c.selected)), QString::fromUtf8(c.bottom));
  }
}

TEST(GroupLogic, CandidateQueriesByTypeAndServer) {
  struct Case {
    const char* type;
    int version;
    const char* tail;  // the text after the kind's own query
    bool bindsOwner;
  };
  // Each tail starts with CRLF, which follows the kind's own query. Only the owner-filtered tails
  // bind :OWNER.
  const Case cases[] = {
      {"DB_DEST", 12010002, "\r\n WHERE OWNER = :OWNER ORDER BY DESTINATION_NAME", true},
      {"EXTERNAL_DEST", 12010002, "\r\n ORDER BY DESTINATION_NAME", false},
      {"WINDOW", 12010002, "\r\n WHERE OWNER = :OWNER ORDER BY WINDOW_NAME", true},
      // no OWNER column before 12.1.0.2: every window is a candidate
      {"WINDOW", 12010001, "\r\n ORDER BY WINDOW_NAME", false},
      {"WINDOW", 11020000, "\r\n ORDER BY WINDOW_NAME", false},
  };
  for (const Case& c : cases) {
    const GroupCandidateQuery q = GroupCandidates(QString::fromUtf8(c.type), c.version);
    EXPECT_TRUE(q.sql.endsWith(QString::fromUtf8(c.tail))) << c.type << " " << c.version << " " << q.sql.toStdString();
    EXPECT_EQ(q.bindsOwner, c.bindsOwner) << c.type << " " << c.version;
    // Counting :OWNER makes sure it occurs exactly once when bound, so one bind value fills it,
    // and never when the query is unbound.
    EXPECT_EQ(q.sql.count(QStringLiteral(":OWNER")), c.bindsOwner ? 1 : 0) << q.sql.toStdString();
  }
  // Each kind reads its own scheduler view.
  EXPECT_TRUE(GroupCandidates(QStringLiteral("WINDOW"), 12010002).sql.contains(QStringLiteral("ALL_SCHEDULER_WINDOWS")));
  EXPECT_TRUE(GroupCandidates(QStringLiteral("EXTERNAL_DEST"), 12010002).sql.contains(QStringLiteral("ALL_SCHEDULER_EXTERNAL_DESTS")));
  EXPECT_TRUE(GroupCandidates(QStringLiteral("DB_DEST"), 12010002).sql.contains(QStringLiteral("ALL_SCHEDULER_DB_DESTS")));
}

// Every search control adds its one condition, its binds in order.
TEST(HistoryLogic, OneConditionPerSearchControlWithBindsInOrder) {
  const QDateTime from(QDate(2026, 12, 7), QTime(0, 0, 0));
  const QDateTime to(QDate(2026, 12, 14), QTime(23, 59, 59));
  // Builds a search with the status boxes and the request-date range switched off and all four
  // dates filled in, so each date case only has to switch flags.
  auto none = [&] {
    JobHistorySearch s;
    s.succeeded = s.failed = s.stopped = false;
    s.reqFrom = s.reqTo = false;
    s.reqFromAt = s.actualFromAt = from;
    s.reqToAt = s.actualToAt = to;
    return s;
  };
  struct Case {
    const char* what;
    std::function<void(JobHistorySearch&)> set;
    QString condition;
    QVariantList binds;
  };
  // The date format of every date bind, so 7 Dec 2026 midnight binds as "2026/12/07 00:00:00".
  const QString mask = QStringLiteral(", 'yyyy/mm/dd hh24:mi:ss')");
  // Text filters bind wrapped in % for a contains match, keeping any leading space ("% X%"). A
  // null flag wins over its text or range and gives IS NULL with no bind. Statuses become one IN
  // list without binds. Both date ends give BETWEEN with two binds, and one end gives >= or <=.
  const Case cases[] = {
      {"owner", [](JobHistorySearch& s) { s.owner = "SCO"; }, "AND l.OWNER LIKE :OWNER", {"%SCO%"}},
      {"job", [](JobHistorySearch& s) { s.jobName = "J_"; }, "AND l.JOB_NAME LIKE :JOB_NAME", {"%J_%"}},
      {"sub null", [](JobHistorySearch& s) { s.jobSubName = "X"; s.jobSubNameNull = true; }, "AND l.JOB_SUBNAME IS NULL", {}},
      {"sub", [](JobHistorySearch& s) { s.jobSubName = " X"; }, "AND l.JOB_SUBNAME LIKE :JOB_SUBNAME", {"% X%"}},
      {"status", [](JobHistorySearch& s) { s.succeeded = s.stopped = true; }, "AND l.STATUS IN('SUCCEEDED', 'STOPPED')", {}},
      {"failed", [](JobHistorySearch& s) { s.failed = true; }, "AND l.STATUS IN('FAILED')", {}},
      {"error null", [](JobHistorySearch& s) { s.error = "1"; s.errorNull = true; }, "AND d.ERROR# IS NULL", {}},
      {"error", [](JobHistorySearch& s) { s.error = "273"; }, "AND d.ERROR# LIKE :ERROR", {"%273%"}},
      {"req null", [](JobHistorySearch& s) { s.reqNull = s.reqFrom = s.reqTo = true; }, "AND d.REQ_START_DATE IS NULL", {}},
      {"req both", [](JobHistorySearch& s) { s.reqFrom = s.reqTo = true; },
       "AND d.REQ_START_DATE BETWEEN TO_DATE(:REQ_START_DATE" + mask + " AND TO_DATE(:REQ_END_DATE" + mask,
       {"2026/12/07 00:00:00", "2026/12/14 23:59:59"}},
      {"req from", [](JobHistorySearch& s) { s.reqFrom = true; }, "AND d.REQ_START_DATE >= TO_DATE(:REQ_START_DATE" + mask,
       {"2026/12/07 00:00:00"}},
      {"req to", [](JobHistorySearch& s) { s.reqTo = true; }, "AND d.REQ_START_DATE <= TO_DATE(:REQ_END_DATE" + mask,
       {"2026/12/14 23:59:59"}},
      {"actual null", [](JobHistorySearch& s) { s.actualNull = s.actualFrom = true; }, "AND d.ACTUAL_START_DATE IS NULL", {}},
      {"actual both", [](JobHistorySearch& s) { s.actualFrom = s.actualTo = true; },
       "AND d.ACTUAL_START_DATE BETWEEN TO_DATE(:ACTUAL_START_DATE" + mask + " AND TO_DATE(:ACTUAL_END_DATE" + mask,
       {"2026/12/07 00:00:00", "2026/12/14 23:59:59"}},
      {"actual from", [](JobHistorySearch& s) { s.actualFrom = true; }, "AND d.ACTUAL_START_DATE >= TO_DATE(:ACTUAL_START_DATE" + mask,
       {"2026/12/07 00:00:00"}},
      {"actual to", [](JobHistorySearch& s) { s.actualTo = true; }, "AND d.ACTUAL_START_DATE <= TO_DATE(:ACTUAL_END_DATE" + mask,
       {"2026/12/14 23:59:59"}},
  };
  // Each case starts from none(), so exactly one condition is expected. It must sit between "WHERE
  // 1=1" and the ORDER BY, which is why every condition begins with AND.
  for (const Case& c : cases) {
    JobHistorySearch s = none();
    c.set(s);
    const JobHistoryLogQuery q = JobHistoryLog(s, 19000000);
    EXPECT_EQ(q.conditions, QStringList{c.condition}) << c.what;
    EXPECT_EQ(q.binds, c.binds) << c.what;
    EXPECT_TRUE(q.sql.endsWith(QStringLiteral(" WHERE 1=1 ") + c.condition + QStringLiteral(" ORDER BY d.REQ_START_DATE DESC")))
        << c.what << ": " << q.sql.toStdString();
  }
  // Nothing set: no condition, no bind.
  const JobHistoryLogQuery empty = JobHistoryLog(none(), 19000000);
  EXPECT_TRUE(empty.conditions.isEmpty());
  EXPECT_TRUE(empty.binds.isEmpty());
}

// Only owner, job, error and the upper actual-date bound are set here, yet six conditions and both
// request-date binds appear, so the other two conditions come from JobHistorySearch's own
// defaults.
TEST(HistoryLogic, ConditionsKeepTheirOrderAndTheLimitWrapsTheOrderedQuery) {
  JobHistorySearch s;
  s.owner = "SCOTT";
  s.jobName = "CJOB";
  s.error = "1";
  s.reqFromAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
  s.reqToAt = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6));
  s.actualTo = true;
  s.actualToAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
  s.limit = "10";
  const JobHistoryLogQuery q = JobHistoryLog(s, 19000000);
  ASSERT_EQ(q.conditions.size(), 6);
  EXPECT_TRUE(q.conditions[0].startsWith("AND l.OWNER"));
  EXPECT_TRUE(q.conditions[3].startsWith("AND d.ERROR#"));
  EXPECT_TRUE(q.conditions[5].startsWith("AND d.ACTUAL_START_DATE <="));
  // The limit binds last, after the condition binds, as the number 10 parsed from the text "10".
  EXPECT_EQ(q.binds, (QVariantList{"%SCOTT%", "%CJOB%", "%1%", "2026/01/02 03:04:05", "2026/02/03 04:05:06",
                                   "2026/03/04 05:06:07", QVariant(qlonglong(10))}));
  // The limit picks the latest rows: it applies to the ordered rows.
  EXPECT_TRUE(q.sql.startsWith("SELECT * FROM ( SELECT ")) << q.sql.toStdString();
  EXPECT_TRUE(q.sql.endsWith(" ORDER BY d.REQ_START_DATE DESC) WHERE ROWNUM <= :n")) << q.sql.toStdString();
  EXPECT_FALSE(q.sql.contains("ROWNUM <=10"));
  // With an empty limit the outer SELECT and the ROWNUM filter are not added.
  s.limit.clear();
  EXPECT_FALSE(JobHistoryLog(s, 19000000).sql.contains("ROWNUM"));
}

// The running list gains RESTART_ON_FAILURE from 11020001 and PAUSE_BEFORE from 11020002, reaching
// 15 columns. The log has 16 columns from 11020000 and 14 below, with DESTINATION among the two
// extra.
TEST(HistoryLogic, ColumnsByServerVersion) {
  auto fields = [](const QList<JobHistoryColumn>& cols) {
    QStringList out;
    for (const JobHistoryColumn& c : cols) out << c.field;
    return out;
  };
  EXPECT_TRUE(fields(JobHistoryRunningColumns(11020002)).contains("PAUSE_BEFORE"));
  EXPECT_FALSE(fields(JobHistoryRunningColumns(11020001)).contains("PAUSE_BEFORE"));
  EXPECT_TRUE(fields(JobHistoryRunningColumns(11020001)).contains("RESTART_ON_FAILURE"));
  EXPECT_FALSE(fields(JobHistoryRunningColumns(11019999)).contains("RESTART_ON_FAILURE"));
  EXPECT_EQ(JobHistoryRunningColumns(11020002).size(), 15);
  EXPECT_EQ(JobHistoryLogColumns(11020000).size(), 16);
  EXPECT_EQ(JobHistoryLogColumns(11019999).size(), 14);
  EXPECT_FALSE(fields(JobHistoryLogColumns(11019999)).contains("DESTINATION"));
}

// Rows SCOTT/CJOB1 twice and SCOTT/CJOB2, FORCE: one STOP_JOB naming each
// chain once; the second CJOB1 row is the one deselected.
TEST(HistoryLogic, StoppingChainsNamesEachRunningChainOnce) {
  QList<JobRunningRow> rows = {{"SCOTT", "CJOB1", "S1", "", true},
                               {"SCOTT", "CJOB1", "S2", "", true},
                               {"SCOTT", "CJOB2", "S1", "", true},
                               {"SCOTT", "CJOB3", "S1", "", false}};
  // A row whose owner and job repeat an earlier row's is reported by index and the first one is
  // kept: index 1 is the second CJOB1. CJOB3 is unselected but still compared.
  EXPECT_EQ(JobHistoryDuplicateChains(rows), QList<int>{1});
  // Keys compare without regard to case (quoted names too).
  QList<JobRunningRow> mixed = {{"SCOTT", "Night Job", "S1", "", true}, {"SCOTT", "NIGHT JOB", "S1", "", true}};
  EXPECT_EQ(JobHistoryDuplicateChains(mixed), QList<int>{1});
  // Deselecting the duplicate leaves CJOB1 and CJOB2 to stop.
  rows[1].selected = false;
  QList<JobRunningRow> selected;
  for (const JobRunningRow& r : rows)
    if (r.selected) selected << r;
  QString text;
  // The first true asks for a chain stop. Both jobs go into one STOP_JOB, their names joined with
  // ", " in one job_name, and force true adds the force line.
  GetJobSQL(text, sqlStopChain, JobHistoryStopRequest(true, selected, true), 19000000);
  EXPECT_EQ(lines(text), (QStringList{"DBMS_SCHEDULER.STOP_JOB(", " job_name          => 'SCOTT.CJOB1, SCOTT.CJOB2'",
                                      ",force             => TRUE", ");"}));
  // Without force, the parameter is left out altogether rather than sent as FALSE.
  GetJobSQL(text, sqlStopChain, JobHistoryStopRequest(true, selected, false), 19000000);
  EXPECT_FALSE(text.contains("force"));
}

TEST(HistoryLogic, StoppingStepsUsesTheStepJobSubNameWhenThereIsOne) {
  // A step's job subname replaces its step name when it is not empty: S2 becomes SUB2, while S1,
  // with no subname, stays S1.
  const QList<JobRunningRow> rows = {{"SCOTT", "CJOB1", "S1", "", true}, {"SCOTT", "CJOB1", "S2", "SUB2", true}};
  const TJobStructure job = JobHistoryStopRequest(false, rows, false);
  ASSERT_EQ(job.ChainStepInf.size(), 2u);
  EXPECT_EQ(job.ChainStepInf[0].sObject, "S1");
  EXPECT_EQ(job.ChainStepInf[1].sObject, "SUB2");
  QString text;
  GetJobSQL(text, sqlStopChainStep, job, 19000000);
  // Each step is named as owner.job.step within one comma-separated job_name.
  EXPECT_EQ(lines(text)[1], " job_name          => 'SCOTT.CJOB1.S1, SCOTT.CJOB1.SUB2'");
}

TEST(HistoryLogic, AttributeChoicesByModeAndVersion) {
  struct Case {
    bool running;
    int version;
    QList<bool> offered;  // SKIP, PAUSE, PAUSE_BEFORE, RECOVERY, FAILURE, CREDENTIAL, DESTINATION, STATE
  };
  // STATE is offered only for a running chain, and CREDENTIAL and DESTINATION only for one that is
  // not running. PAUSE_BEFORE needs 11020002, and FAILURE, CREDENTIAL and DESTINATION need
  // 11020001. SKIP, PAUSE and RECOVERY are always offered.
  const Case cases[] = {
      {false, 11020002, {true, true, true, true, true, true, true, false}},
      {false, 11020001, {true, true, false, true, true, true, true, false}},
      {false, 11019999, {true, true, false, true, false, false, false, false}},
      {true, 11020002, {true, true, true, true, true, false, false, true}},
      {true, 11020001, {true, true, false, true, true, false, false, true}},
      {true, 11019999, {true, true, false, true, false, false, false, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JobStepAttributeOffered(c.running, c.version), c.offered) << c.running << " " << c.version;
}

// The running-step request sends exactly the chosen attribute, each step of
// the job named in one call.
TEST(HistoryLogic, AttributeRequestSendsOnlyTheChosenAttribute) {
  JobStepAttributeChoice c;
  // Both steps go into one STEP_NAME as 'S1, S2'.
  c.steps = {"S1", "S2"};
  c.attribute = jsaPause;
  // The value "TRUE" is written unquoted as True, and "FALSE" below as False.
  c.value = "TRUE";
  QString text;
  GetJobSQL(text, sqlAlterRunChainStep, JobHistoryAttributeRequest("SCOTT", "CJOB1", c), 19000000);
  EXPECT_EQ(lines(text).mid(0, 6), (QStringList{"DBMS_SCHEDULER.ALTER_RUNNING_CHAIN(", " JOB_NAME        =>  'SCOTT.CJOB1'",
                                              ",STEP_NAME       =>  'S1, S2'", ",ATTRIBUTE       =>  'PAUSE'",
                                              ",VALUE           =>  True", ");"}));
  c.value = "FALSE";
  c.attribute = jsaSkip;
  GetJobSQL(text, sqlAlterRunChainStep, JobHistoryAttributeRequest("SCOTT", "CJOB1", c), 19000000);
  // One ALTER_RUNNING_CHAIN is built however many steps are chosen.
  EXPECT_EQ(text.count("ALTER_RUNNING_CHAIN"), 1);
  EXPECT_TRUE(text.contains(",ATTRIBUTE       =>  'SKIP'"));
  EXPECT_TRUE(text.contains(",VALUE           =>  False"));
  // A state value is the state and the error code joined by a space and quoted: 'FAILED 27366'.
  c.attribute = jsaState;
  c.stateIndex = 2;
  c.state = "FAILED";
  c.errorCode = "27366";
  GetJobSQL(text, sqlAlterRunChainStep, JobHistoryAttributeRequest("SCOTT", "CJOB1", c), 19000000);
  EXPECT_EQ(text.count("ALTER_RUNNING_CHAIN"), 1);
  EXPECT_TRUE(text.contains(",VALUE           =>  'FAILED 27366'")) << text.toStdString();
}

}  // namespace
}  // namespace kx::sched
