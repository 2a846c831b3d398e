// The scheduler model's alter calls: only what differs is sent.
#include <gtest/gtest.h>

#include "jobtesthelpers.h"

namespace kx {
namespace {

using namespace jobcall;
using jobtest::lines;
using jobtest::sql;

// Owner of every object built in this file. The expected texts are built with the same value, so
// names like SCOTT.PRG follow from it.
const QString S = QStringLiteral("SCOTT");

// Concatenated calls, each followed by the empty line the list adds.
QString calls(std::initializer_list<QString> texts) {
  QString out;
  // Every call gets its own trailing CRLF. An empty list gives an empty string, which is what an
  // alter with nothing to send must produce.
  for (const QString& t : texts) out += t + QStringLiteral("\r\n");
  return out;
}

QString enableOf(const QString& name) {
  // These give the exact text expected for an enable or disable call, including the spacing before
  // "=>". Any layout change in the model makes the comparisons fail.
  return QStringLiteral("DBMS_SCHEDULER.ENABLE(\r\n name             => '") + name + QStringLiteral("'\r\n);\r\n");
}
QString disableOf(const QString& name) {
  return QStringLiteral("DBMS_SCHEDULER.DISABLE(\r\n name             => '") + name + QStringLiteral("'\r\n);\r\n");
}

// A PL/SQL block program SCOTT.PRG in which only the enabled flag and the comment vary, so a pair
// of them isolates those two changes.
TProgramInf program(bool enabled, const char* comment) {
  TProgramInf p;
  p.sSchema = S;
  p.sObject = QStringLiteral("PRG");
  p.wJobType = typPLSQL_BLOCK;
  p.wAction.wActionType = actPLSQL_BLOCK;
  p.wAction.sSQL = QStringList{QStringLiteral("NULL;")};
  p.bEnabled = enabled;
  p.sComment = QString::fromUtf8(comment);
  return p;
}

// The new and old programs go into the current and Old lists of one structure, and the alter is
// rendered at 12010002.
QString alterProgram(const TProgramInf& oldP, const TProgramInf& newP) {
  TJobStructure j;
  j.ProgramInf = {newP};
  j.ProgramInfOld = {oldP};
  return sql(sqlAlterProgram, j, 12010002);
}

TEST(JobModelAlter, ProgramChangesAreMadeWhileDisabled) {
  const QString prg = QStringLiteral("SCOTT.PRG");
  const QString comment = SetAttributeString(S, QStringLiteral("PRG"), jaCOMMENTS, QStringLiteral("new"));
  // An enabled program with a changed comment is disabled, altered and enabled again. Identical
  // sides give no text. Going from enabled to disabled sends the disable and the comment, with no
  // enable. Enabling alone sends only the enable.
  EXPECT_EQ(alterProgram(program(true, "old"), program(true, "new")),
            calls({disableOf(prg), comment, enableOf(prg)}));
  EXPECT_EQ(alterProgram(program(true, "x"), program(true, "x")), QString());
  EXPECT_EQ(alterProgram(program(false, "x"), program(false, "x")), QString());
  EXPECT_EQ(alterProgram(program(true, "old"), program(false, "new")), calls({disableOf(prg), comment}));
  EXPECT_EQ(alterProgram(program(false, "x"), program(true, "x")), calls({enableOf(prg)}));

  // A type change: drop the old arguments, type, action, count, definitions.
  TProgramInf oldP = program(false, "");
  oldP.wArgument.iArgumentNum = 2;
  oldP.wArgument.wDetails.resize(2);
  TProgramInf newP = program(false, "");
  newP.wJobType = typEXECUTABLE;
  newP.wAction.wActionType = actEXECUTABLE;
  newP.wAction.sFile = QStringLiteral("/bin/true");
  newP.bTypeChange = newP.bArgInit = true;
  newP.wArgument.iArgumentNum = 1;
  newP.wArgument.wDetails = {{1, QStringLiteral("arg"), QStringLiteral("VARCHAR2"), {}, {}}};
  const QString N = QStringLiteral("PRG");
  // The old arguments are dropped by position 1 then 2, using the old count. The new type, action
  // and count 1 follow, and then the new argument is defined with its name in double quotes and no
  // default.
  EXPECT_EQ(alterProgram(oldP, newP),
            calls({DropProgramArgument(S, N, 1), DropProgramArgument(S, N, 2),
                   SetAttributeString(S, N, jaPROGRAM_TYPE, QStringLiteral("EXECUTABLE")),
                   SetAttributeString(S, N, jaPROGRAM_ACTION, QStringLiteral("/bin/true")),
                   SetAttributeNumber(S, N, jaNUMBER_OF_ARGUMENTS, 1),
                   DefineProgramArgumentNoDefault(S, N, QStringLiteral("\"arg\""), 1, QStringLiteral("VARCHAR2"))}));
}

TEST(JobModelAlter, JobClassServiceClearedAndLoggingFull) {
  TJobStructure j;
  TJobClassInf o{QStringLiteral("SYS"), QStringLiteral("C"), {}, QStringLiteral("svc"), lvLOGGING_RUNS, 5, {}};
  TJobClassInf n = o;
  n.sService.clear();
  n.wLogLevel = lvLOGGING_FULL;
  j.JobClassInf = {n};
  j.JobClassInfOld = {o};
  // The cleared service is sent as a set-null rather than an empty string. The logging level is
  // sent as an expression naming the DBMS_SCHEDULER constant. Unchanged fields send nothing.
  EXPECT_EQ(sql(sqlAlterJobCls, j, 12010002),
            calls({SetAttributeNull(QStringLiteral("SYS"), QStringLiteral("C"), jaSERVICE),
                   SetAttributeExpression(QStringLiteral("SYS"), QStringLiteral("C"), jaLOGGING_LEVEL,
                                          QStringLiteral("DBMS_SCHEDULER.LOGGING_FULL"))}));
}

TScheduleInf schedule(TRunTimeType type) {
  TScheduleInf s;
  s.sSchema = S;
  s.sObject = QStringLiteral("SCH");
  s.wRunTimeType = type;
  return s;
}

QString alterSchedule(const TScheduleInf& o, const TScheduleInf& n) {
  TJobStructure j;
  j.ScheduleInf = {n};
  j.ScheduleInfOld = {o};
  return sql(sqlAlterSchedule, j, 12010002);
}

TEST(JobModelAlter, Schedules) {
  const QString N = QStringLiteral("SCH");
  auto onceOld = schedule(rttONETIME), onceNew = schedule(rttONETIME);
  onceNew.sComment = QStringLiteral("c");
  // A comment-only change on a one-time schedule is expected to produce no text.
  EXPECT_EQ(alterSchedule(onceOld, onceNew), QString());

  auto rep = schedule(rttREPEAT);
  rep.sRepeat = QStringLiteral("FREQ=DAILY");
  auto cleared = rep;
  cleared.sRepeat.clear();
  // Clearing the repeat interval nulls it. Going from queue to repeat with no interval nulls only
  // the event spec.
  EXPECT_EQ(alterSchedule(rep, cleared), calls({SetAttributeNull(S, N, jaREPEAT_INTERVAL)}));
  EXPECT_EQ(alterSchedule(schedule(rttQUE), schedule(rttREPEAT)), calls({SetAttributeNull(S, N, jaEVENT_SPEC)}));

  auto fw = schedule(rttFILEWATCHER);
  auto que = schedule(rttQUE);
  que.sQueSchema = S;
  que.sQueObject = QStringLiteral("Q1");
  que.sQueAgent = QStringLiteral("AG");
  que.sCond = QStringLiteral("1 = 1");
  // Going from file watcher to queue nulls the event spec first and then sets it again. The pair
  // holds the condition and "schema.queue, agent".
  EXPECT_EQ(alterSchedule(fw, que), calls({SetAttributeNull(S, N, jaEVENT_SPEC),
                                            SetAttributeValuePair(S, N, jaEVENT_SPEC, QStringLiteral("1 = 1"),
                                                                  QStringLiteral("SCOTT.Q1, AG"))}));

  auto fwNew = schedule(rttFILEWATCHER);
  fwNew.sFWSchema = S;
  fwNew.sFWObject = QStringLiteral("W1");
  fwNew.sCond = QStringLiteral("x");
  // Going from repeat to file watcher sets the repeat interval to FREQ=YEARLY, even though neither
  // side holds one. The event spec pair then carries the condition and "schema.watcher", with no
  // agent part.
  EXPECT_EQ(alterSchedule(schedule(rttREPEAT), fwNew),
            calls({SetAttributeString(S, N, jaREPEAT_INTERVAL, QStringLiteral("FREQ=YEARLY")),
                   SetAttributeValuePair(S, N, jaEVENT_SPEC, QStringLiteral("x"), QStringLiteral("SCOTT.W1"))}));

  auto agentOnly = schedule(rttQUE);
  agentOnly.sQueAgent = QStringLiteral("AG");
  agentOnly.sCond = QStringLiteral("x");
  // A queue schedule that gains only an agent and a condition, with no queue schema or object, is
  // expected to send nothing.
  EXPECT_EQ(alterSchedule(schedule(rttQUE), agentOnly), QString());
}

TEST(JobModelAlter, CredentialsByVersion) {
  TJobStructure j;
  TCredentialInf o{S, QStringLiteral("C1"), QStringLiteral("u"), QStringLiteral("pw"), {}, {}, false, {}};
  TCredentialInf n = o;
  n.sPassword.clear();
  n.sDBRole = QStringLiteral("SYSDBA");
  j.CredentialsInf = {n};
  j.CredentialsInfOld = {o};
  const QString C = QStringLiteral("C1");
  // At 12010002 the cleared password goes through UpdateCredentialExpression with NULL; at
  // 12010001 it goes through SetAttributeExpression. The role is sent as a string in both cases.
  EXPECT_EQ(sql(sqlAlterCredentials, j, 12010002),
            calls({UpdateCredentialExpression(S, C, jaPASSWORD, QStringLiteral("NULL")),
                   SetAttributeString(S, C, jaDATABASE_ROLE, QStringLiteral("SYSDBA"))}));
  EXPECT_EQ(sql(sqlAlterCredentials, j, 12010001),
            calls({SetAttributeExpression(S, C, jaPASSWORD, QStringLiteral("NULL")),
                   SetAttributeString(S, C, jaDATABASE_ROLE, QStringLiteral("SYSDBA"))}));
  j.CredentialsInf[0] = o;
  j.CredentialsInf[0].bEnabled = true;
  // Enabling at 11019999 writes a DBMS_CREDENTIAL.ENABLE_CREDENTIAL call with the qualified name.
  EXPECT_EQ(sql(sqlAlterCredentials, j, 11019999),
            calls({QStringLiteral("DBMS_CREDENTIAL.ENABLE_CREDENTIAL(\r\n credential_name => 'SCOTT.C1'\r\n);\r\n")}));
}

TEST(JobModelAlter, FileWatcherDurationAndEnableBeforeComment) {
  TJobStructure j;
  TFileWatcherInf o;
  o.sSchema = S;
  o.sObject = QStringLiteral("W1");
  o.sFilePeriod = QStringLiteral("0 00:10:00");
  TFileWatcherInf n = o;
  n.bFilePeriodNull = true;
  n.bEnabled = true;
  n.sComment = QStringLiteral("c");
  j.FileWatcherInf = {n};
  j.FileWatcherInfOld = {o};
  const QString W = QStringLiteral("W1");
  // The null flag nulls the duration even though sFilePeriod still holds text. The enable comes
  // before the comment.
  EXPECT_EQ(sql(sqlAlterFileWatcher, j, 12010002),
            calls({SetAttributeNull(S, W, jaSTEADY_STATE_DURATION), enableOf(QStringLiteral("SCOTT.W1")),
                   SetAttributeString(S, W, jaCOMMENTS, QStringLiteral("c"))}));
  std::swap(j.FileWatcherInf, j.FileWatcherInfOld);
  j.FileWatcherInf[0].sComment = QStringLiteral("c");
  // After the swap the new side has a period and no null flag. The fourth line of the output then
  // sets the duration as a DAY TO SECOND interval literal built from the stored text.
  EXPECT_EQ(lines(sql(sqlAlterFileWatcher, j, 12010002)).value(3),
            QStringLiteral(",VALUE     =>  INTERVAL '0 00:10:00' DAY TO SECOND"));
}

TEST(JobModelAlter, EnabledDestinationIsDisabledAndEnabledAgain) {
  TJobStructure j;
  TDBConnectInf d{S, QStringLiteral("D1"), {}, QStringLiteral("AG"), QStringLiteral("ORCL"), true, {}};
  j.DBConnectInf = {d};
  j.DBConnectInfOld = {d};
  // Both sides are identical, yet an enabled destination is expected to be disabled and enabled
  // again.
  EXPECT_EQ(sql(sqlAlterDBConnect, j, 12010002),
            calls({disableOf(QStringLiteral("SCOTT.D1")), enableOf(QStringLiteral("SCOTT.D1"))}));
}

TEST(JobModelAlter, GroupMembersGoWhole) {
  TJobStructure j;
  TGroupInf o;
  o.sSchema = S;
  o.sObject = QStringLiteral("G");
  o.wMemberInf.iMemberNum = 3;
  o.wMemberInf.wDetails = {{{}, {}, S, QStringLiteral("A")}, {{}, {}, S, QStringLiteral("B")},
                           {{}, {}, S, QStringLiteral("C")}};
  TGroupInf n = o;
  n.wMemberInf.iMemberNum = 4;
  n.wMemberInf.wDetails.push_back({S, QStringLiteral("CR"), S, QStringLiteral("D")});
  j.GroupInf = {n};
  j.GroupInfOld = {o};
  const QString G = QStringLiteral("G");
  EXPECT_EQ(sql(sqlAlterGroup, j, 12010002),
            calls({RemoveGroupMember(S, G, QStringLiteral("SCOTT.A,SCOTT.B,SCOTT.C")),
                   AddGroupMember(S, G, QStringLiteral("SCOTT.A,SCOTT.B,SCOTT.C,SCOTT.CR@SCOTT.D"))}));
  TGroupInf emptied = o;
  emptied.wMemberInf.iMemberNum = 0;
  j.GroupInf = {emptied};
  // A count of 0 sends only the removal, even though the member details are still in the list, so
  // the count decides.
  EXPECT_EQ(sql(sqlAlterGroup, j, 12010002),
            calls({RemoveGroupMember(S, G, QStringLiteral("SCOTT.A,SCOTT.B,SCOTT.C"))}));
}

TEST(JobModelAlter, ChainStepsByVersion) {
  TJobStructure j;
  TChainStepInf o;
  o.sChainSchema = S;
  o.sChainObject = QStringLiteral("CH");
  o.sObject = QStringLiteral("S1");
  TChainStepInf n = o;
  n.sCreObject = QStringLiteral("C1");
  n.bRestartOnFailure = true;
  n.bPauseBefore = true;
  n.bSkip = true;
  j.ChainStepInf = {n};
  j.ChainStepInfOld = {o};
  const QString CH = QStringLiteral("CH"), S1 = QStringLiteral("S1");
  // At 11019999 only skip is sent. From 11020002 the credential, pause-before and
  // restart-on-failure attributes are added in that order. The credential alone passes true as the
  // last argument.
  EXPECT_EQ(sql(sqlAlterChainStep, j, 11019999),
            calls({AlterChainAttribute(S, CH, S1, jaSKIP, QStringLiteral("True"), false)}));
  EXPECT_EQ(sql(sqlAlterChainStep, j, 11020002),
            calls({AlterChainAttribute(S, CH, S1, jaSTEP_CREDENTIAL_NAME, QStringLiteral("C1"), true),
                   AlterChainAttribute(S, CH, S1, jaSKIP, QStringLiteral("True"), false),
                   AlterChainAttribute(S, CH, S1, jaPAUSE_BEFORE, QStringLiteral("True"), false),
                   AlterChainAttribute(S, CH, S1, jaRESTART_ON_FAILURE, QStringLiteral("True"), false)}));

  // A running step whose state changes to SUCCEEDED.
  TChainStepInf r = o;
  r.sJobSchema = S;
  r.sJobObject = QStringLiteral("RUNJOB");
  TChainStepInf rn = r;
  rn.sState = QStringLiteral("SUCCEEDED");
  j.ChainStepInf = {rn};
  j.ChainStepInfOld = {r};
  // The running step's state is passed as a quoted literal together with the whole new step list.
  EXPECT_EQ(sql(sqlAlterRunChainStep, j, 12010002),
            calls({AlterRunningChainAttribute(j.ChainStepInf, jaSTATE, QStringLiteral("'SUCCEEDED'"), false)}));
}

TEST(JobModelAlter, JobArgumentsAlwaysResetAndSet) {
  TJobStructure j;
  TJobInf o;
  o.sSchema = S;
  o.sObject = QStringLiteral("J");
  o.wArgument.iArgumentNum = 1;
  o.wArgument.wDetails = {{1, {}, {}, {}, QStringLiteral("a")}};
  j.JobInf = {o};
  j.JobInfOld = {o};
  const QString J = QStringLiteral("J");
  // Even with identical arguments, every position is reset, the count is set, and every value is
  // set again.
  EXPECT_EQ(sql(sqlAlterJobArg, j, 12010002),
            calls({ResetJobArgumentValue(S, J, 1), SetAttributeNumber(S, J, jaNUMBER_OF_ARGUMENTS, 1),
                   SetJobArgumentValue(S, J, 1, QStringLiteral("a"))}));
}

// The job alter.
TJobInf job() {
  TJobInf j;
  j.sSchema = S;
  j.sObject = QStringLiteral("J");
  j.wJobType = typPLSQL_BLOCK;
  j.wAction.wActionType = actPLSQL_BLOCK;
  j.wAction.sSQL = QStringList{QStringLiteral("NULL;")};
  j.wRunTimeType = rttREPEAT;
  j.sRepeat = QStringLiteral("FREQ=DAILY");
  j.sStDate = QStringLiteral("SYSTIMESTAMP");
  return j;
}

QString alterJob(const TJobInf& o, const TJobInf& n) {
  TJobStructure s;
  s.JobInf = {n};
  s.JobInfOld = {o};
  return sql(sqlAlterJob, s, 12010002);
}

// This builds the block expected for a guarded null. It reads the column for SCOTT.J into a
// variable of the column's type, and calls SetAttributeNull only when the value read is not null.
QString guard(const char* var, const char* column, int attribute) {
  return QStringLiteral("DECLARE  %1 SYS.ALL_SCHEDULER_JOBS.%2%TYPE;\r\n   BEGIN\r\n"
                        "     SELECT %2 INTO %1 FROM SYS.ALL_SCHEDULER_JOBS WHERE OWNER = 'SCOTT' AND JOB_NAME = 'J';\r\n"
                        "     IF %1 IS NOT NULL THEN\r\n")
             .arg(QString::fromLatin1(var), QString::fromLatin1(column)) +
         SetAttributeNull(S, QStringLiteral("J"), attribute) + QStringLiteral("\r\n     END IF;\r\n   END;\r\n");
}

TEST(JobModelAlterJob, OnlyWhatChanged) {
  const QString J = QStringLiteral("J");
  const TJobInf base = job();
  EXPECT_EQ(alterJob(base, base), QString());

  TJobInf c = base;
  c.sComment = QStringLiteral("nightly");
  EXPECT_EQ(alterJob(base, c), calls({SetAttributeString(S, J, jaCOMMENTS, QStringLiteral("nightly"))}));

  TJobInf on = base;
  on.bEnabled = true;
  // Enable and disable are sent on their own. With a comment change as well, the comment call
  // comes before the enable.
  EXPECT_EQ(alterJob(base, on), calls({enableOf(QStringLiteral("SCOTT.J"))}));
  EXPECT_EQ(alterJob(on, base), calls({disableOf(QStringLiteral("SCOTT.J"))}));
  TJobInf onWithComment = c;
  onWithComment.bEnabled = true;
  EXPECT_EQ(alterJob(base, onWithComment),
            calls({SetAttributeString(S, J, jaCOMMENTS, QStringLiteral("nightly")), enableOf(QStringLiteral("SCOTT.J"))}));

  // Repeating to once: the old settings nulled, then the new date.
  TJobInf once = base;
  once.wRunTimeType = rttONETIME;
  once.sRepeat.clear();
  once.sStDate = QStringLiteral("SYSTIMESTAMP + 1");
  // The end date is nulled even though neither side has one.
  EXPECT_EQ(alterJob(base, once),
            calls({SetAttributeNull(S, J, jaREPEAT_INTERVAL), SetAttributeNull(S, J, jaSTART_DATE),
                   SetAttributeNull(S, J, jaEND_DATE),
                   SetAttributeExpression(S, J, jaSTART_DATE, QStringLiteral("SYSTIMESTAMP + 1"))}));

  // Named schedule to immediate.
  TJobInf sch = base;
  sch.wRunTimeType = rttSCHEDULE;
  sch.sSchSchema = S;
  sch.sSchObject = QStringLiteral("EVERY");
  TJobInf now = base;
  now.wRunTimeType = rttIMMEDIATE;
  // Going from a named schedule to immediate nulls only the schedule name.
  EXPECT_EQ(alterJob(sch, now), calls({SetAttributeNull(S, J, jaSCHEDULE_NAME)}));

  // A cleared end date is nulled, never sent as an empty expression.
  TJobInf withEnd = base;
  withEnd.sEdDate = QStringLiteral("SYSTIMESTAMP + 30");
  EXPECT_EQ(alterJob(withEnd, base), calls({SetAttributeNull(S, J, jaEND_DATE)}));

  // Queue job whose agent alone changed: the whole queue event is set again.
  TJobInf q = base;
  q.wRunTimeType = rttQUE;
  q.sCond = QStringLiteral("tab.user_data.x = 1");
  q.sQueSchema = S;
  q.sQueObject = QStringLiteral("Q1");
  q.sQueAgent = QStringLiteral("A1");
  TJobInf q2 = q;
  q2.sQueAgent = QStringLiteral("A2");
  EXPECT_EQ(alterJob(q, q2), calls({SetAttributeValuePair(S, J, jaEVENT_SPEC, QStringLiteral("tab.user_data.x = 1"),
                                                          QStringLiteral("SCOTT.Q1, A2"))}));

  // A block's text changed without the action flag: nothing; a script's text: JOB_ACTION.
  TJobInf text = base;
  text.wAction.sSQL = QStringList{QStringLiteral("BEGIN NULL; END;")};
  EXPECT_EQ(alterJob(base, text), QString());
  TJobInf script = base;
  script.wJobType = typSQL_SCRIPT;
  TJobInf script2 = script;
  script2.wAction.sSQL = QStringList{QStringLiteral("select 1 from dual;")};
  // Each script line is sent with a CRLF appended, so the one line ends in "\r\n".
  EXPECT_EQ(alterJob(script, script2),
            calls({SetAttributeString(S, J, jaJOB_ACTION, QStringLiteral("select 1 from dual;\r\n"))}));

  // A class of the same name in another schema is no change.
  TJobInf cls = base;
  cls.sClsSchema = QStringLiteral("SYS");
  cls.sClsObject = QStringLiteral("C");
  TJobInf cls2 = cls;
  cls2.sClsSchema = QStringLiteral("OTHER");
  EXPECT_EQ(alterJob(cls, cls2), QString());
}

TEST(JobModelAlterJob, TypeChanges) {
  const QString J = QStringLiteral("J");
  // Block to program: resets, two guards, count nulled, program name, values.
  TJobInf o = job();
  o.wArgument.iArgumentNum = 2;
  o.wArgument.wDetails.resize(2);
  TJobInf n = job();
  n.wJobType = typSTORED_PROCEDURE;
  n.wAction.wActionType = actSTORED_PROCEDURE;
  n.sPgSchema = S;
  n.sPgObject = QStringLiteral("PRG");
  n.bTypeChange = n.bArgInit = true;
  n.wArgument.iArgumentNum = 1;
  n.wArgument.wDetails = {{1, {}, {}, {}, QStringLiteral("v")}};
  // The resets use the old count (2) and the values use the new count (1). The two guards null
  // JOB_TYPE and JOB_ACTION only when the server holds a value.
  EXPECT_EQ(alterJob(o, n),
            calls({ResetJobArgumentValue(S, J, 1), ResetJobArgumentValue(S, J, 2)}) +
                guard("vJobType", "JOB_TYPE", jaJOB_TYPE) + guard("vJobAction", "JOB_ACTION", jaJOB_ACTION) +
                calls({SetAttributeNull(S, J, jaNUMBER_OF_ARGUMENTS),
                       SetAttributeString(S, J, jaPROGRAM_NAME, QStringLiteral("SCOTT.PRG")),
                       SetJobArgumentValue(S, J, 1, QStringLiteral("v"))}));

  // Program to block: the program guard, type, count, and the action with its flag.
  TJobInf back = job();
  back.bTypeChange = back.bActionChange = true;
  // No argument reset is expected even though the old side has one argument. The count is set to 0
  // and the action is sent because bActionChange is set.
  EXPECT_EQ(alterJob(n, back),
            guard("vPgNm", "PROGRAM_NAME", jaPROGRAM_NAME) +
                calls({SetAttributeString(S, J, jaJOB_TYPE, QStringLiteral("PLSQL_BLOCK")),
                       SetAttributeNumber(S, J, jaNUMBER_OF_ARGUMENTS, 0),
                       SetAttributeString(S, J, jaJOB_ACTION, QStringLiteral("NULL;\r\n"))}));

  // Procedure form to remote form: the job keeps its type.
  TJobInf proc = job();
  proc.wJobType = typSTORED_PROCEDURE;
  proc.wAction.wActionType = actSTORED_PROCEDURE;
  proc.wAction.sSchema = S;
  proc.wAction.sObject = QStringLiteral("RAISE_SAL");
  TJobInf remote = proc;
  remote.wAction.sSchema.clear();
  remote.wAction.sObject.clear();
  remote.wAction.sRemote = QStringLiteral("P@LINK");
  remote.bTypeChange = true;
  // The type stays stored procedure, so no JOB_TYPE call is made. Only the program-name guard, a
  // count of 0 and the remote name as the action are sent.
  EXPECT_EQ(alterJob(proc, remote),
            guard("vPgNm", "PROGRAM_NAME", jaPROGRAM_NAME) +
                calls({SetAttributeNumber(S, J, jaNUMBER_OF_ARGUMENTS, 0),
                       SetAttributeString(S, J, jaJOB_ACTION, QStringLiteral("P@LINK"))}));

  // A package alone changed, no flag: nothing.
  TJobInf pkg = proc;
  pkg.wAction.sPackage = QStringLiteral("PK1");
  TJobInf pkg2 = pkg;
  pkg2.wAction.sPackage = QStringLiteral("PK2");
  EXPECT_EQ(alterJob(pkg, pkg2), QString());
}

TEST(JobModelAlterJob, Arguments) {
  const QString J = QStringLiteral("J");
  TJobInf o = job();
  o.wArgument.iArgumentNum = 2;
  o.wArgument.wDetails = {{1, {}, {}, {}, QStringLiteral("a")}, {2, {}, {}, {}, QStringLiteral("b")}};
  TJobInf raised = o;
  raised.bArgUpd = true;
  raised.wArgument.iArgumentNum = 3;
  raised.wArgument.wDetails.push_back({3, {}, {}, {}, QStringLiteral("c")});
  // With bArgUpd set and the count raised, the old positions 1 and 2 are reset, then positions 1
  // to 3 are set, with no count call.
  EXPECT_EQ(alterJob(o, raised),
            calls({ResetJobArgumentValue(S, J, 1), ResetJobArgumentValue(S, J, 2),
                   SetJobArgumentValue(S, J, 1, QStringLiteral("a")), SetJobArgumentValue(S, J, 2, QStringLiteral("b")),
                   SetJobArgumentValue(S, J, 3, QStringLiteral("c"))}));
  TJobInf oneValue = o;
  oneValue.bArgUpd = true;
  oneValue.wArgument.wDetails[1].sValue = QStringLiteral("B");
  // When the count stays the same there are no resets, but every position is set again, including
  // the unchanged "a".
  EXPECT_EQ(alterJob(o, oneValue),
            calls({SetJobArgumentValue(S, J, 1, QStringLiteral("a")), SetJobArgumentValue(S, J, 2, QStringLiteral("B"))}));
}

TEST(JobModelAlterJob, CountCallsAloneAreNoChange) {
  // An executable whose argument count alone differs writes only a count
  // call, which does not count as a change: the text is empty.
  TJobInf o = job();
  o.wJobType = typEXECUTABLE;
  o.wAction.wActionType = actEXECUTABLE;
  o.wAction.sFile = QStringLiteral("/bin/true");
  TJobInf n = o;
  n.wArgument.iArgumentNum = 1;
  n.wArgument.wDetails.resize(1);
  EXPECT_EQ(alterJob(o, n), QString());
}

}  // namespace
}  // namespace kx
