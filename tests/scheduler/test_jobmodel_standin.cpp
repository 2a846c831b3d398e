// The scheduler model's statements run on the stand-in server: a job made,
// enabled, altered, disabled and dropped, read back from ALL_SCHEDULER_JOBS,
// and credentials. Expected values from Oracle's PL/SQL Packages and Types
// Reference (DBMS_SCHEDULER, DBMS_CREDENTIAL: defaults, calendaring syntax),
// Database Reference (ALL_SCHEDULER_JOBS, ALL_CREDENTIALS) and Error Messages.
#include <gtest/gtest.h>

#include "jobtesthelpers.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"

namespace kx {
namespace {

using db::Connection;
using db::EOCINativeException;
using db::Query;

class SchedulerOnStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    server = db::sim::makeSampleServer();
    name = QStringLiteral("SCHED_%1").arg(++counter());
    db::sim::Server::registerDatabase(name, server);
    logon(conn, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    version = server->settings().versionNumber();
  }
  void TearDown() override {
    conn.close();
    db::sim::Server::unregisterDatabase(name);
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
  void logon(Connection& c, const QString& user, const QString& pw) {
    c.params().add(QStringLiteral("User_Name=") + user);
    c.params().add(QStringLiteral("Password=") + pw);
    c.params().add(QStringLiteral("Database=") + name);
    c.params().add(QStringLiteral("AuthMode=Normal"));
    c.open();
  }
  // The model's calls as the scheduler windows send them: one block.
  int runCalls(const QString& calls, Connection* on = nullptr) {
    Query q(on ? on : &conn);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("BEGIN\r\n") + calls + QStringLiteral("END;"));
    try {
      q.execute();
    } catch (const EOCINativeException& e) {
      lastError = e.message();
      return e.code();
    }
    return 0;
  }
  int run(int kind, const TJobStructure& job) { return runCalls(jobtest::sql(kind, job, version)); }
  QStringList row(const QString& sql) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.open();
    QStringList out;
    if (q.eof()) return out;
    for (int i = 0; i < q.fieldCount(); ++i) out << (q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
    return out;
  }
  QStringList job(const QString& jobName) {
    return row(QStringLiteral("SELECT ENABLED, STATE, SCHEDULE_TYPE, JOB_CLASS, JOB_STYLE, AUTO_DROP, REPEAT_INTERVAL, "
                              "TO_CHAR(NEXT_RUN_DATE, 'YYYY-MM-DD HH24:MI:SS TZR') FROM ALL_SCHEDULER_JOBS WHERE OWNER = 'SCOTT' AND JOB_NAME = '%1'")
                   .arg(jobName));
  }

  std::shared_ptr<db::sim::Server> server;
  QString name;
  Connection conn;
  int version = 0;
  QString lastError;
};

TJobStructure dailyJob(const QString& jobName) {
  TJobStructure s;
  TJobInf j;
  j.sSchema = QStringLiteral("SCOTT");
  j.sObject = jobName;
  j.wJobType = typPLSQL_BLOCK;
  j.wAction.wActionType = actPLSQL_BLOCK;
  j.wAction.sObject = QStringLiteral("BEGIN NULL; END;");
  j.wRunTimeType = rttREPEAT;
  j.sRepeat = QStringLiteral("FREQ=DAILY;BYHOUR=6");
  // a Tuesday, 09:00 in Tokyo's offset
  j.sStDate = QStringLiteral("TO_TIMESTAMP_TZ('2030/01/01 09:00:00 +09:00','YYYY/MM/DD HH24:MI:SS TZR')");
  j.bAutoDrop = false;
  s.JobInf.push_back(j);
  return s;
}

// The whole life of a job, each step read back from ALL_SCHEDULER_JOBS.
TEST_F(SchedulerOnStandIn, JobLifeCycle) {
  const TJobStructure j = dailyJob(QStringLiteral("DAILY_REPORT"));
  ASSERT_EQ(run(sqlCreateJob, j), 0) << lastError.toStdString();
  // created disabled; DEFAULT_JOB_CLASS and REGULAR are CREATE_JOB's defaults; the minutes and
  // seconds of a calendar string come from the start date
  EXPECT_EQ(job(QStringLiteral("DAILY_REPORT")), QStringList({"FALSE", "DISABLED", "CALENDAR", "DEFAULT_JOB_CLASS", "REGULAR", "FALSE",
                                                        "FREQ=DAILY;BYHOUR=6", "<null>"}));
  EXPECT_EQ(row(QStringLiteral("SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'DAILY_REPORT'")), QStringList({"JOB"}));
  // a second job of the name: ORA-27477
  EXPECT_EQ(run(sqlCreateJob, j), 27477);
  EXPECT_TRUE(lastError.startsWith(QStringLiteral("ORA-27477: \"SCOTT\".\"DAILY_REPORT\" already exists"))) << lastError.toStdString();

  // enabled: the first 06:00 on or after the start date, in the start date's zone
  ASSERT_EQ(run(sqlEnable, j), 0) << lastError.toStdString();
  EXPECT_EQ(job(QStringLiteral("DAILY_REPORT")).mid(0, 2), QStringList({"TRUE", "SCHEDULED"}));
  EXPECT_EQ(job(QStringLiteral("DAILY_REPORT")).value(7), QStringLiteral("2030-01-02 06:00:00 +09:00"));

  struct Alter { QString repeat; const char* next; };
  const Alter alters[] = {
      {QStringLiteral("FREQ=WEEKLY;BYDAY=FRI;BYHOUR=18"), "2030-01-04 18:00:00 +09:00"},        // the first Friday
      {QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=-1;BYHOUR=23;BYMINUTE=30"), "2030-01-31 23:30:00 +09:00"},   // the month's last day
      {QStringLiteral("FREQ=YEARLY;BYMONTH=MAR;BYMONTHDAY=10"), "2030-03-10 09:00:00 +09:00"},   // time of day from the start date
      {QStringLiteral("FREQ=DAILY;INTERVAL=3"), "2030-01-01 09:00:00 +09:00"},                   // the start date itself matches
      {QStringLiteral("FREQ=HOURLY;INTERVAL=5;BYMINUTE=15"), "2030-01-01 09:15:00 +09:00"},
  };
  for (const Alter& a : alters) {
    ASSERT_EQ(runCalls(jobcall::SetAttributeString(QStringLiteral("SCOTT"), QStringLiteral("DAILY_REPORT"), jaREPEAT_INTERVAL, a.repeat)), 0)
        << lastError.toStdString();
    const QStringList got = job(QStringLiteral("DAILY_REPORT"));
    EXPECT_EQ(got.value(6), a.repeat);
    EXPECT_EQ(got.value(7), QString::fromUtf8(a.next)) << a.repeat.toStdString();
  }
  // strings the syntax rejects leave the job as it was
  for (const char* bad : {"FREQ=DAILY;BYHOUR=24", "FREQ=DAILY;INTERVAL=0", "FREQ=DAILY;BYDAY=FUNDAY", "FREQ=DAILY;BYMONTHDAY=32"}) {
    EXPECT_EQ(runCalls(jobcall::SetAttributeString(QStringLiteral("SCOTT"), QStringLiteral("DAILY_REPORT"), jaREPEAT_INTERVAL, QString::fromUtf8(bad))), 27465)
        << bad;
  }
  EXPECT_EQ(job(QStringLiteral("DAILY_REPORT")).value(6), QStringLiteral("FREQ=HOURLY;INTERVAL=5;BYMINUTE=15"));

  ASSERT_EQ(run(sqlDisable, j), 0) << lastError.toStdString();
  EXPECT_EQ(job(QStringLiteral("DAILY_REPORT")).mid(0, 2), QStringList({"FALSE", "DISABLED"}));
  ASSERT_EQ(run(sqlDropJob, j), 0) << lastError.toStdString();
  EXPECT_TRUE(job(QStringLiteral("DAILY_REPORT")).isEmpty());
  EXPECT_TRUE(row(QStringLiteral("SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'DAILY_REPORT'")).isEmpty());
  // now it is gone: ORA-27476
  EXPECT_EQ(run(sqlDropJob, j), 27476);
  EXPECT_TRUE(lastError.startsWith(QStringLiteral("ORA-27476: \"SCOTT\".\"DAILY_REPORT\" does not exist"))) << lastError.toStdString();
}

// Oracle's errors where the job cannot be made, and what is never run.
TEST_F(SchedulerOnStandIn, JobErrors) {
  TJobStructure byProgram = dailyJob(QStringLiteral("BY_PROGRAM"));
  byProgram.JobInf[0].wJobType = typSTORED_PROCEDURE;
  byProgram.JobInf[0].wAction.sObject.clear();
  byProgram.JobInf[0].sPgSchema = QStringLiteral("SCOTT");
  byProgram.JobInf[0].sPgObject = QStringLiteral("NO_SUCH_PROGRAM");
  EXPECT_EQ(run(sqlCreateJob, byProgram), 27476);
  EXPECT_TRUE(lastError.contains(QStringLiteral("\"SCOTT\".\"NO_SUCH_PROGRAM\" does not exist"))) << lastError.toStdString();

  // HR holds no CREATE JOB; SCOTT none on HR's schema (CREATE ANY JOB)
  Connection hr;
  logon(hr, QStringLiteral("HR"), QStringLiteral("HR"));
  TJobStructure own = dailyJob(QStringLiteral("HR_JOB"));
  own.JobInf[0].sSchema = QStringLiteral("HR");
  EXPECT_EQ(runCalls(jobtest::sql(sqlCreateJob, own, version), &hr), 27486);
  EXPECT_EQ(run(sqlCreateJob, own), 27486);

  // a job that exists is never started by the stand-in, and none is running
  ASSERT_EQ(run(sqlCreateJob, dailyJob(QStringLiteral("QUIET"))), 0) << lastError.toStdString();
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.STOP_JOB(job_name => 'SCOTT.QUIET');\r\n")), 27366);
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.RUN_JOB(job_name => 'SCOTT.QUIET');\r\n")), 3001);
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.RUN_JOB(job_name => 'SCOTT.NOT_THERE');\r\n")), 27476);
  // a list stops at its first failing name; the names before it stay done
  ASSERT_EQ(run(sqlCreateJob, dailyJob(QStringLiteral("SECOND"))), 0) << lastError.toStdString();
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.ENABLE(name => 'SCOTT.QUIET,SCOTT.MISSING,SCOTT.SECOND');\r\n")), 27476);
  EXPECT_EQ(job(QStringLiteral("QUIET")).value(0), QStringLiteral("TRUE"));
  EXPECT_EQ(job(QStringLiteral("SECOND")).value(0), QStringLiteral("FALSE"));
}

// Credentials: the password never shows, in the views or the statement log.
TEST_F(SchedulerOnStandIn, CredentialsKeepTheirPasswordsHidden) {
  TJobStructure s;
  TCredentialInf c;
  c.sSchema = QStringLiteral("SCOTT");
  c.sObject = QStringLiteral("OS_LOGIN");
  c.sUserName = QStringLiteral("batch");
  c.sPassword = QStringLiteral("S3cret#pw");
  c.bEnabled = true;
  s.CredentialsInf.push_back(c);
  server->clearLog();
  ASSERT_EQ(run(sqlCreateCredentials, s), 0) << lastError.toStdString();
  EXPECT_EQ(run(sqlCreateCredentials, s), 27477);
  for (const auto& l : server->log()) EXPECT_FALSE(l.sql.contains(QStringLiteral("S3cret#pw"))) << l.sql.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT USERNAME FROM ALL_SCHEDULER_CREDENTIALS WHERE CREDENTIAL_NAME = 'OS_LOGIN'")), QStringList({"batch"}));
  if (version >= 12010000) {
    EXPECT_EQ(row(QStringLiteral("SELECT USERNAME, ENABLED FROM ALL_CREDENTIALS WHERE OWNER = 'SCOTT' AND CREDENTIAL_NAME = 'OS_LOGIN'")),
              QStringList({"batch", "TRUE"}));
    ASSERT_EQ(run(sqlDisableCredential, s), 0) << lastError.toStdString();
    EXPECT_EQ(row(QStringLiteral("SELECT ENABLED FROM ALL_CREDENTIALS WHERE CREDENTIAL_NAME = 'OS_LOGIN'")), QStringList({"FALSE"}));
  }
  ASSERT_EQ(run(sqlDropCredentials, s), 0) << lastError.toStdString();
  EXPECT_TRUE(row(QStringLiteral("SELECT USERNAME FROM ALL_SCHEDULER_CREDENTIALS WHERE CREDENTIAL_NAME = 'OS_LOGIN'")).isEmpty());
}

// The job alter the job editor sends when the job changes between an action
// of its own and a program: its guard blocks null what the job still holds.
TEST_F(SchedulerOnStandIn, JobAlterBetweenActionAndProgram) {
  TJobStructure s = dailyJob(QStringLiteral("SWITCHER"));
  ASSERT_EQ(run(sqlCreateJob, s), 0) << lastError.toStdString();
  TJobInf toProgram = s.JobInf[0];
  toProgram.wJobType = typSTORED_PROCEDURE;
  toProgram.wAction.wActionType = actSTORED_PROCEDURE;
  toProgram.wAction.sObject.clear();
  toProgram.sPgSchema = QStringLiteral("SCOTT");
  toProgram.sPgObject = QStringLiteral("RAISE_SAL_PROG");
  toProgram.bTypeChange = toProgram.bArgInit = true;
  toProgram.wArgument.iArgumentNum = 1;
  toProgram.wArgument.wDetails = {{1, {}, {}, {}, QStringLiteral("7499")}};
  TJobStructure alter;
  alter.JobInfOld = s.JobInf;
  alter.JobInf = {toProgram};
  ASSERT_EQ(run(sqlAlterJob, alter), 0) << lastError.toStdString();
  const QString cols = QStringLiteral("SELECT JOB_TYPE, JOB_ACTION, PROGRAM_OWNER, PROGRAM_NAME FROM ALL_SCHEDULER_JOBS WHERE JOB_NAME = 'SWITCHER'");
  EXPECT_EQ(row(cols), QStringList({"<null>", "<null>", "SCOTT", "RAISE_SAL_PROG"}));
  EXPECT_EQ(row(QStringLiteral("SELECT ARGUMENT_NAME, VALUE FROM ALL_SCHEDULER_JOB_ARGS WHERE JOB_NAME = 'SWITCHER'")), QStringList({"P_EMPNO", "7499"}));

  TJobInf back = s.JobInf[0];
  back.bTypeChange = back.bActionChange = true;
  alter.JobInfOld = {toProgram};
  alter.JobInf = {back};
  ASSERT_EQ(run(sqlAlterJob, alter), 0) << lastError.toStdString();
  EXPECT_EQ(row(cols).mid(0, 1), QStringList({"PLSQL_BLOCK"}));
  EXPECT_EQ(row(cols).mid(2), QStringList({"<null>", "<null>"}));

  // a guard's SELECT INTO that finds no job: ORA-01403, and the calls before it stay done
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.SET_ATTRIBUTE('SWITCHER', 'COMMENTS', 'first');\r\n"
                                    "DECLARE  vPgNm SYS.ALL_SCHEDULER_JOBS.PROGRAM_NAME%TYPE;\r\n   BEGIN\r\n"
                                    "     SELECT PROGRAM_NAME INTO vPgNm FROM SYS.ALL_SCHEDULER_JOBS WHERE OWNER = 'SCOTT' AND JOB_NAME = 'GONE';\r\n"
                                    "     IF vPgNm IS NOT NULL THEN\r\n"
                                    "DBMS_SCHEDULER.SET_ATTRIBUTE_NULL(name => 'SCOTT.GONE', attribute => 'PROGRAM_NAME');\r\n"
                                    "     END IF;\r\n   END;\r\n")),
            1403);
  EXPECT_EQ(row(QStringLiteral("SELECT COMMENTS FROM ALL_SCHEDULER_JOBS WHERE JOB_NAME = 'SWITCHER'")), QStringList({"first"}));
}

// A chain with its steps and rules, as the chain editor defines it.
TEST_F(SchedulerOnStandIn, ChainStepsAndRules) {
  TJobStructure c;
  TChainInf chain;
  chain.sSchema = QStringLiteral("SCOTT");
  chain.sObject = QStringLiteral("LOAD_CHAIN");
  chain.sComment = QStringLiteral("two steps");
  c.ChainInf = {chain};
  for (const char* step : {"S1", "S2"}) {
    TChainStepInf st;
    st.sChainSchema = QStringLiteral("SCOTT");
    st.sChainObject = QStringLiteral("LOAD_CHAIN");
    st.sObject = QString::fromUtf8(step);
    st.sProgramSchema = QStringLiteral("SCOTT");
    st.sProgramObject = QStringLiteral("RAISE_SAL_PROG");
    st.bSkip = st.sObject == QLatin1String("S2");
    c.ChainStepInf.push_back(st);
  }
  struct R { const char* name; const char* condition; const char* action; };
  for (const R& r : {R{"", "TRUE", "START S1"}, R{"AFTER_S1", "S1 COMPLETED", "START S2"}, R{"", "S2 SUCCEEDED AND NOT S1 FAILED", "END"}}) {
    TChainRuleInf rule;
    rule.sChainSchema = QStringLiteral("SCOTT");
    rule.sChainObject = QStringLiteral("LOAD_CHAIN");
    rule.sObject = QString::fromUtf8(r.name);
    rule.sCondition = QString::fromUtf8(r.condition);
    rule.sAction = QString::fromUtf8(r.action);
    c.ChainRuleInf.push_back(rule);
  }
  ASSERT_EQ(run(sqlCreateChain, c), 0) << lastError.toStdString();
  ASSERT_EQ(run(sqlCreateChainStep, c), 0) << lastError.toStdString();
  ASSERT_EQ(run(sqlCreateChainRule, c), 0) << lastError.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT NUMBER_OF_STEPS, NUMBER_OF_RULES, ENABLED, COMMENTS FROM ALL_SCHEDULER_CHAINS WHERE CHAIN_NAME = 'LOAD_CHAIN'")),
            QStringList({"2", "3", "FALSE", "two steps"}));
  EXPECT_EQ(row(QStringLiteral("SELECT STEP_TYPE, PROGRAM_NAME, SKIP, PAUSE FROM ALL_SCHEDULER_CHAIN_STEPS WHERE STEP_NAME = 'S2'")),
            QStringList({"PROGRAM", "RAISE_SAL_PROG", "TRUE", "FALSE"}));
  // a rule without a name gets one of the system's
  EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM ALL_SCHEDULER_CHAIN_RULES WHERE CHAIN_NAME = 'LOAD_CHAIN' AND RULE_NAME LIKE 'SCHED_RULE$%'")),
            QStringList({"2"}));
  // a step of a program that is not there; a condition beyond the stand-in's reading
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('LOAD_CHAIN', 'S3', 'NO_PROGRAM');\r\n")), 27476);
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('LOAD_CHAIN', ':S1.state = ''SUCCEEDED''', 'START S2');\r\n")), 3001);
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.RUN_CHAIN('LOAD_CHAIN', 'S1');\r\n")), 3001);
  ASSERT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.DROP_CHAIN_RULE('LOAD_CHAIN', 'AFTER_S1');\r\nDBMS_SCHEDULER.ENABLE('LOAD_CHAIN');\r\n")), 0)
      << lastError.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT NUMBER_OF_RULES, ENABLED FROM ALL_SCHEDULER_CHAINS WHERE CHAIN_NAME = 'LOAD_CHAIN'")), QStringList({"2", "TRUE"}));
  ASSERT_EQ(run(sqlDropChain, c), 0) << lastError.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM ALL_SCHEDULER_CHAIN_STEPS WHERE CHAIN_NAME = 'LOAD_CHAIN'")), QStringList({"0"}));
  // HR holds none of the privileges a chain needs
  Connection hr;
  logon(hr, QStringLiteral("HR"), QStringLiteral("HR"));
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.CREATE_CHAIN('HR_CHAIN');\r\n"), &hr), 27486);
}

// File watchers with their event schedules, destinations and groups; external
// destinations exist only as an agent registers, so the test seeds one.
TEST_F(SchedulerOnStandIn, FileWatchersDestinationsAndGroups) {
  server->insertRow(QStringLiteral("DBA_SCHEDULER_EXTERNAL_DESTS"),
                    {{"OWNER", "SYS"}, {"DESTINATION_NAME", "AGENT1"}, {"HOSTNAME", "host1"}, {"PORT", 1500}, {"ENABLED", "TRUE"}});
  ASSERT_EQ(runCalls(QStringLiteral("DBMS_CREDENTIAL.CREATE_CREDENTIAL('OS_CRED', 'batch', 'pw');\r\n")), 0) << lastError.toStdString();
  TJobStructure s;
  TFileWatcherInf fw;
  fw.sSchema = QStringLiteral("SCOTT");
  fw.sObject = QStringLiteral("FW1");
  fw.sDirPath = QStringLiteral("/data/in");
  fw.sFile = QStringLiteral("*.csv");
  fw.sCreSchema = QStringLiteral("SCOTT");
  fw.sCreObject = QStringLiteral("OS_CRED");
  fw.iFileMinSize = 10;
  fw.sFilePeriod = QStringLiteral("0 00:10:00");
  fw.bEnabled = true;
  s.FileWatcherInf = {fw};
  ASSERT_EQ(run(sqlCreateFileWatcher, s), 0) << lastError.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT DIRECTORY_PATH, FILE_NAME, CREDENTIAL_NAME, MIN_FILE_SIZE, STEADY_STATE_DURATION, ENABLED "
                               "FROM ALL_SCHEDULER_FILE_WATCHERS WHERE FILE_WATCHER_NAME = 'FW1'")),
            QStringList({"/data/in", "*.csv", "OS_CRED", "10", "+000 00:10:00", "TRUE"}));
  // a file watcher's schedule is an EVENT schedule naming it
  ASSERT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.CREATE_EVENT_SCHEDULE(schedule_name => 'FW_SCHED', queue_spec => 'FW1');\r\n")), 0)
      << lastError.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT SCHEDULE_TYPE, FILE_WATCHER_OWNER, FILE_WATCHER_NAME FROM ALL_SCHEDULER_SCHEDULES WHERE SCHEDULE_NAME = 'FW_SCHED'")),
            QStringList({"EVENT", "SCOTT", "FW1"}));
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.DROP_FILE_WATCHER('FW1');\r\n")), 27479);
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.DROP_SCHEDULE('FW_SCHED');\r\nDBMS_SCHEDULER.DROP_FILE_WATCHER('FW1');\r\n")), 0) << lastError.toStdString();

  TDBConnectInf dest;
  dest.sSchema = QStringLiteral("SCOTT");
  dest.sObject = QStringLiteral("REMOTE_DB");
  dest.sAgtObject = QStringLiteral("AGENT1");
  dest.sConnect = QStringLiteral("ORCL");
  dest.bEnabled = true;
  s.FileWatcherInf.clear();   // the enable that follows names what the structure holds
  s.DBConnectInf = {dest};
  ASSERT_EQ(run(sqlCreateDBConnect, s), 0) << lastError.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT CONNECT_INFO, AGENT, ENABLED FROM ALL_SCHEDULER_DB_DESTS WHERE DESTINATION_NAME = 'REMOTE_DB'")),
            QStringList({"ORCL", "AGENT1", "TRUE"}));
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.CREATE_DATABASE_DESTINATION('OTHER_DB', 'NO_AGENT', 'ORCL');\r\n")), 27476);

  TGroupInf g;
  g.sSchema = QStringLiteral("SCOTT");
  g.sObject = QStringLiteral("HOSTS");
  g.sGroupType = QStringLiteral("EXTERNAL_DEST");
  g.bEnabled = true;
  g.wMemberInf.iMemberNum = 2;
  g.wMemberInf.wDetails.resize(2);
  g.wMemberInf.wDetails[0].sObject = QStringLiteral("LOCAL");
  g.wMemberInf.wDetails[1].sCreSchema = QStringLiteral("SCOTT");
  g.wMemberInf.wDetails[1].sCreObject = QStringLiteral("OS_CRED");
  g.wMemberInf.wDetails[1].sObject = QStringLiteral("AGENT1");
  s.DBConnectInf.clear();
  s.GroupInf = {g};
  ASSERT_EQ(run(sqlCreateGroup, s), 0) << lastError.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT GROUP_TYPE, NUMBER_OF_MEMBERS, ENABLED FROM ALL_SCHEDULER_GROUPS WHERE GROUP_NAME = 'HOSTS'")),
            QStringList({"EXTERNAL_DEST", "2", "TRUE"}));
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.ADD_GROUP_MEMBER('HOSTS', 'NO_AGENT');\r\n")), 27476);
  ASSERT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.REMOVE_GROUP_MEMBER('HOSTS', 'LOCAL');\r\n")), 0) << lastError.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT NUMBER_OF_MEMBERS FROM ALL_SCHEDULER_GROUPS WHERE GROUP_NAME = 'HOSTS'")), QStringList({"1"}));
  // window groups belong to SYS and take MANAGE SCHEDULER, which SCOTT lacks
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.CREATE_GROUP('WEEKDAYS', 'WINDOW', 'MONDAY_WINDOW');\r\n")), 27486);
}

// Job classes are SYS's and MANAGE SCHEDULER's (SYSTEM holds it through DBA);
// a class with jobs in it is not dropped without force.
TEST_F(SchedulerOnStandIn, JobClassesAndCredentialChanges) {
  TJobStructure s;
  TJobClassInf cls;
  cls.sObject = QStringLiteral("BATCH_CLASS");
  cls.wLogLevel = lvLOGGING_FAILED_RUNS;
  cls.iLogHistory = 30;
  cls.sComment = QStringLiteral("batch");
  s.JobClassInf = {cls};
  EXPECT_EQ(run(sqlCreateJobCls, s), 27486);   // SCOTT
  Connection system;
  logon(system, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  ASSERT_EQ(runCalls(jobtest::sql(sqlCreateJobCls, s, version), &system), 0) << lastError.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT OWNER, LOGGING_LEVEL, LOG_HISTORY, COMMENTS FROM ALL_SCHEDULER_JOB_CLASSES WHERE JOB_CLASS_NAME = 'BATCH_CLASS'")),
            QStringList({"SYS", "FAILED RUNS", "30", "batch"}));
  TJobClassInf changed = cls;
  changed.wLogLevel = lvLOGGING_RUNS;
  changed.iLogHistory = 7;
  s.JobClassInfOld = {cls};
  s.JobClassInf = {changed};
  ASSERT_EQ(runCalls(jobtest::sql(sqlAlterJobCls, s, version), &system), 0) << lastError.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT LOGGING_LEVEL, LOG_HISTORY FROM ALL_SCHEDULER_JOB_CLASSES WHERE JOB_CLASS_NAME = 'BATCH_CLASS'")),
            QStringList({"RUNS", "7"}));
  TJobStructure j = dailyJob(QStringLiteral("IN_CLASS"));
  j.JobInf[0].sClsObject = QStringLiteral("BATCH_CLASS");
  ASSERT_EQ(run(sqlCreateJob, j), 0) << lastError.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT JOB_CLASS FROM ALL_SCHEDULER_JOBS WHERE JOB_NAME = 'IN_CLASS'")), QStringList({"BATCH_CLASS"}));
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.DROP_JOB_CLASS('BATCH_CLASS');\r\n"), &system), 27479);

  // a credential's user name and password changed: the password never reaches the log
  if (version < 12010002) return;
  TCredentialInf c;
  c.sSchema = QStringLiteral("SCOTT");
  c.sObject = QStringLiteral("CHANGING");
  c.sUserName = QStringLiteral("before");
  c.sPassword = QStringLiteral("Old#pw1");
  TJobStructure cs;
  cs.CredentialsInf = {c};
  ASSERT_EQ(run(sqlCreateCredentials, cs), 0) << lastError.toStdString();
  TCredentialInf c2 = c;
  c2.sUserName = QStringLiteral("after");
  c2.sPassword = QStringLiteral("New#pw2");
  cs.CredentialsInfOld = {c};
  cs.CredentialsInf = {c2};
  server->clearLog();
  ASSERT_EQ(run(sqlAlterCredentials, cs), 0) << lastError.toStdString();
  for (const auto& l : server->log()) EXPECT_FALSE(l.sql.contains(QStringLiteral("New#pw2"))) << l.sql.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT C.USERNAME, S.USERNAME FROM ALL_CREDENTIALS C JOIN ALL_SCHEDULER_CREDENTIALS S ON S.OWNER = C.OWNER "
                               "AND S.CREDENTIAL_NAME = C.CREDENTIAL_NAME WHERE C.CREDENTIAL_NAME = 'CHANGING'")),
            QStringList({"after", "after"}));
}

// The stand-in runs no job, so a running chain exists only as a test seeds
// it: its steps' flags change, starting steps (STATE) and stopping it are
// refused, and a job that runs nothing is not running.
TEST_F(SchedulerOnStandIn, RunningChainsAreSeeded) {
  ASSERT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.CREATE_JOB(job_name => 'CHAIN_JOB', job_type => 'CHAIN', job_action => 'SCOTT.LOAD');\r\n")), 0)
      << lastError.toStdString();
  TChainStepsInf steps(1);
  steps[0].sJobSchema = QStringLiteral("SCOTT");
  steps[0].sJobObject = QStringLiteral("CHAIN_JOB");
  steps[0].sObject = QStringLiteral("S1");
  const QString skip = jobcall::AlterRunningChainAttribute(steps, jaSKIP, QStringLiteral("TRUE"), false);
  EXPECT_EQ(runCalls(skip), 27366);
  for (const char* step : {"S1", "S2"})
    server->insertRow(QStringLiteral("DBA_SCHEDULER_RUNNING_CHAINS"),
                      {{"OWNER", "SCOTT"}, {"JOB_NAME", "CHAIN_JOB"}, {"CHAIN_OWNER", "SCOTT"}, {"CHAIN_NAME", "LOAD"}, {"STEP_NAME", step},
                       {"STATE", "NOT_STARTED"}, {"SKIP", "FALSE"}, {"PAUSE", "FALSE"}});
  ASSERT_EQ(runCalls(skip), 0) << lastError.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT LISTAGG(STEP_NAME || '=' || SKIP, ',') WITHIN GROUP (ORDER BY STEP_NAME) FROM ALL_SCHEDULER_RUNNING_CHAINS "
                               "WHERE JOB_NAME = 'CHAIN_JOB'")),
            QStringList({"S1=TRUE,S2=FALSE"}));
  EXPECT_EQ(runCalls(jobcall::AlterRunningChainAttribute(steps, jaSTATE, QStringLiteral("SUCCEEDED"), true)), 3001);
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.STOP_JOB('SCOTT.CHAIN_JOB.S1');\r\n")), 3001);
}

// The sample's own scheduler objects, and a program's arguments: a job that
// leaves one without a value cannot be enabled (ORA-27457).
TEST_F(SchedulerOnStandIn, ProgramArgumentsAndTheSamplesObjects) {
  EXPECT_EQ(row(QStringLiteral("SELECT PROGRAM_TYPE, PROGRAM_ACTION, NUMBER_OF_ARGUMENTS, ENABLED FROM ALL_SCHEDULER_PROGRAMS WHERE OWNER = 'SCOTT'")),
            QStringList({"STORED_PROCEDURE", "SCOTT.RAISE_SAL", "2", "TRUE"}));
  EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*), MIN(ARGUMENT_NAME), MAX(DEFAULT_VALUE) FROM ALL_SCHEDULER_PROGRAM_ARGS WHERE PROGRAM_NAME = 'RAISE_SAL_PROG'")),
            QStringList({"2", "P_EMPNO", "7369"}));
  EXPECT_EQ(row(QStringLiteral("SELECT PROGRAM_NAME, SCHEDULE_NAME, SCHEDULE_TYPE, STATE FROM ALL_SCHEDULER_JOBS WHERE JOB_NAME = 'RAISE_SAL_JOB'")),
            QStringList({"RAISE_SAL_PROG", "NIGHTLY", "NAMED", "DISABLED"}));
  EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM ALL_SCHEDULER_CREDENTIALS WHERE OWNER = 'SCOTT'")), QStringList({"1"}));

  ASSERT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.CREATE_PROGRAM('ONE_ARG', 'STORED_PROCEDURE', 'SCOTT.RAISE_SAL', 1);\r\n"
                                    "DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(program_name => 'ONE_ARG', argument_position => 1,"
                                    " argument_name => 'p_empno', argument_type => 'NUMBER');\r\n"
                                    "DBMS_SCHEDULER.CREATE_JOB(job_name => 'ARG_JOB', program_name => 'ONE_ARG', schedule_name => 'NIGHTLY');\r\n")),
            0) << lastError.toStdString();
  struct Step { const char* calls; int code; };
  const Step steps[] = {
      {"DBMS_SCHEDULER.ENABLE('ARG_JOB');", 27457},
      {"DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE('ARG_JOB', 'NO_SUCH_ARG', '1');", 27453},
      {"DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE('ARG_JOB', 1, '7788');", 0},
      {"DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE(job_name => 'ARG_JOB', argument_name => 'P_EMPNO', argument_value => '7900');", 0},
      {"DBMS_SCHEDULER.ENABLE('ARG_JOB');", 0},
      // a program jobs depend on is not dropped without force
      {"DBMS_SCHEDULER.DROP_PROGRAM('ONE_ARG');", 27479},
  };
  for (const Step& st : steps) EXPECT_EQ(runCalls(QString::fromUtf8(st.calls) + QStringLiteral("\r\n")), st.code) << st.calls << " " << lastError.toStdString();
  EXPECT_EQ(row(QStringLiteral("SELECT ARGUMENT_NAME, ARGUMENT_POSITION, VALUE FROM ALL_SCHEDULER_JOB_ARGS WHERE JOB_NAME = 'ARG_JOB'")),
            QStringList({"P_EMPNO", "1", "7900"}));
  // the named schedule gives the time of day, the session's zone the zone
  EXPECT_TRUE(row(QStringLiteral("SELECT TO_CHAR(NEXT_RUN_DATE, 'HH24:MI:SS') FROM ALL_SCHEDULER_JOBS WHERE JOB_NAME = 'ARG_JOB'")) ==
              QStringList({"02:00:00"}));
  ASSERT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.DISABLE('ARG_JOB');\r\nDBMS_SCHEDULER.RESET_JOB_ARGUMENT_VALUE('ARG_JOB', 1);\r\n")), 0)
      << lastError.toStdString();
  EXPECT_TRUE(row(QStringLiteral("SELECT VALUE FROM ALL_SCHEDULER_JOB_ARGS WHERE JOB_NAME = 'ARG_JOB'")).isEmpty());
  EXPECT_EQ(runCalls(QStringLiteral("DBMS_SCHEDULER.ENABLE('ARG_JOB');\r\n")), 27457);
}

// Every dictionary query the scheduler windows send names columns and views
// the Database Reference documents: each runs on the stand-in, on the
// releases whose views hold every column the model reads.
TEST(SchedulerQueriesOnStandIn, EveryQueryRuns) {
  for (const char* release : {"12.1.0.2.0", "19.0.0.0.0"}) {
    db::sim::ServerSettings settings;
    settings.version = QString::fromUtf8(release);
    settings.versionFull = settings.version;
    auto server = db::sim::makeSampleServer(settings);
    const QString name = QStringLiteral("SCHEDQ_%1").arg(QString::fromUtf8(release));
    db::sim::Server::registerDatabase(name, server);
    Connection conn;
    conn.params().add(QStringLiteral("User_Name=SYSTEM"));
    conn.params().add(QStringLiteral("Password=MANAGER"));
    conn.params().add(QStringLiteral("Database=") + name);
    conn.params().add(QStringLiteral("AuthMode=Normal"));
    conn.open();
    TJobStructure job;
    for (int kind = sqlSelListJob; kind <= sqlSelWindows; ++kind) {
      Query q(&conn);
      q.setSQL(jobtest::sql(kind, job, settings.versionNumber()));
      for (int i = 0; i < q.params().count(); ++i) q.params()[i].setAsString(QStringLiteral("SCOTT"));
      try {
        q.open();
      } catch (const db::EDbError& e) {
        ADD_FAILURE() << release << " kind " << kind << ": " << e.message().toStdString() << "\n" << q.sql().toStdString();
      }
    }
    conn.close();
    db::sim::Server::unregisterDatabase(name);
  }
}

}  // namespace
}  // namespace kx
