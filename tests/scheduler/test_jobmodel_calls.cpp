// The scheduler model's call texts: the one-call builders, the create calls
// and the drop, run, stop, enable and disable calls.
#include <gtest/gtest.h>

#include "jobtesthelpers.h"

namespace kx {
namespace {

using jobtest::crlf;
using jobtest::lines;
using jobtest::sql;

TEST(JobModelCalls, SetAttributeStringHasTheCommonLayout) {
  EXPECT_EQ(jobcall::SetAttributeString(QStringLiteral("SCOTT"), QStringLiteral("NIGHTLY"), jaCOMMENTS,
                                        QStringLiteral("nightly run")),
            crlf({"DBMS_SCHEDULER.SET_ATTRIBUTE(", " NAME      =>  'SCOTT.NIGHTLY'", ",ATTRIBUTE =>  'COMMENTS'",
                  ",VALUE     =>  'nightly run'", ");"}));
}

struct OneCallCase {
  const char* name;
  QString text;
  QStringList expected;
};

TEST(JobModelCalls, OneCallBuilders) {
  using namespace jobcall;
  const QString S = QStringLiteral("SCOTT");
  const QString N = QStringLiteral("NIGHTLY");
  TChainStepsInf steps(2);
  steps[0].sJobSchema = S;
  steps[0].sJobObject = QStringLiteral("CHAINJOB");
  steps[0].sObject = QStringLiteral("S1");
  steps[1].sObject = QStringLiteral("s2");
  const OneCallCase cases[] = {
      {"lower-case name keeps its double quotes inside the literal",
       SetAttributeNull(S, QStringLiteral("nightly"), jaEND_DATE),
       {"DBMS_SCHEDULER.SET_ATTRIBUTE_NULL(", " NAME      =>  'SCOTT.\"nightly\"'", ",ATTRIBUTE =>  'END_DATE'", ");"}},
      {"empty schema gives the name alone", SetAttributeBoolean(QString(), N, jaAUTO_DROP, true),
       {"DBMS_SCHEDULER.SET_ATTRIBUTE(", " NAME      =>  'NIGHTLY'", ",ATTRIBUTE =>  'AUTO_DROP'",
        ",VALUE     =>  TRUE"}},
      {"quote doubled, empty value", SetAttributeString(S, N, jaCOMMENTS, QStringLiteral("it's")),
       {"DBMS_SCHEDULER.SET_ATTRIBUTE(", " NAME      =>  'SCOTT.NIGHTLY'", ",ATTRIBUTE =>  'COMMENTS'",
        ",VALUE     =>  'it''s'"}},
      {"expression verbatim", SetAttributeExpression(S, N, jaSTART_DATE, QStringLiteral("NULL")),
       {"DBMS_SCHEDULER.SET_ATTRIBUTE(", " NAME      =>  'SCOTT.NIGHTLY'", ",ATTRIBUTE =>  'START_DATE'",
        ",VALUE     =>  NULL"}},
      {"pair", SetAttributeValuePair(S, N, jaEVENT_SPEC, QStringLiteral("tab.user_data.x = 1"), QStringLiteral("Q")),
       {"DBMS_SCHEDULER.SET_ATTRIBUTE(", " NAME      =>  'SCOTT.NIGHTLY'", ",ATTRIBUTE =>  'EVENT_SPEC'",
        ",VALUE     =>  'tab.user_data.x = 1'", ",VALUE2    =>  'Q'"}},
      {"64-bit number", SetAttributeNumber(S, N, jaMIN_FILE_SIZE, 5000000000LL),
       {"DBMS_SCHEDULER.SET_ATTRIBUTE(", " NAME      =>  'SCOTT.NIGHTLY'", ",ATTRIBUTE =>  'MIN_FILE_SIZE'",
        ",VALUE     =>  5000000000"}},
      {"argument value", SetJobArgumentValue(S, N, 2, QString()),
       {"DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE(", " JOB_NAME          =>  'SCOTT.NIGHTLY'",
        ",ARGUMENT_POSITION =>  2", ",ARGUMENT_VALUE    =>  ''"}},
      {"argument reset", ResetJobArgumentValue(S, N, 1),
       {"DBMS_SCHEDULER.RESET_JOB_ARGUMENT_VALUE(", " JOB_NAME          =>  'SCOTT.NIGHTLY'",
        ",ARGUMENT_POSITION =>  1"}},
      {"unnamed argument with an empty default still writes DEFAULT_VALUE",
       DefineProgramArgument(S, QStringLiteral("PRG"), QString(), 1, QStringLiteral("NUMBER"), QString()),
       {"DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(", " PROGRAM_NAME      =>  'SCOTT.PRG'",
        ",ARGUMENT_NAME     =>  NULL", ",ARGUMENT_POSITION =>  1", ",ARGUMENT_TYPE     =>  'NUMBER'",
        ",DEFAULT_VALUE     =>  ''", ",OUT_ARGUMENT      =>  FALSE"}},
      {"argument without default",
       DefineProgramArgumentNoDefault(S, QStringLiteral("PRG"), QStringLiteral("P_EMPNO"), 1, QStringLiteral("NUMBER")),
       {"DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(", " PROGRAM_NAME      =>  'SCOTT.PRG'",
        ",ARGUMENT_NAME     =>  'P_EMPNO'", ",ARGUMENT_POSITION =>  1", ",ARGUMENT_TYPE     =>  'NUMBER'",
        ",OUT_ARGUMENT      =>  FALSE"}},
      {"drop argument", DropProgramArgument(S, QStringLiteral("PRG"), 3),
       {"DBMS_SCHEDULER.DROP_PROGRAM_ARGUMENT(", " PROGRAM_NAME      =>  'SCOTT.PRG'", ",ARGUMENT_POSITION =>  3"}},
      {"credential update", UpdateCredentialString(S, QStringLiteral("CRED"), jaUSERNAME, QStringLiteral("u")),
       {"DBMS_CREDENTIAL.UPDATE_CREDENTIAL(", " CREDENTIAL_NAME =>  'SCOTT.CRED'", ",ATTRIBUTE       =>  'USERNAME'",
        ",VALUE           =>  'u'"}},
      {"chain step char value empty is NULL",
       AlterChainAttribute(S, QStringLiteral("CH"), QStringLiteral("step1"), jaSTEP_CREDENTIAL_NAME, QString(), true),
       {"DBMS_SCHEDULER.ALTER_CHAIN(", " CHAIN_NAME      =>  'SCOTT.CH'", ",STEP_NAME       =>  'step1'",
        ",ATTRIBUTE       =>  'CREDENTIAL_NAME'", ",CHAR_VALUE      =>  NULL"}},
      {"chain step boolean as a bare word",
       AlterChainAttribute(S, QStringLiteral("CH"), QStringLiteral("S1"), jaSKIP, QStringLiteral("True"), false),
       {"DBMS_SCHEDULER.ALTER_CHAIN(", " CHAIN_NAME      =>  'SCOTT.CH'", ",STEP_NAME       =>  'S1'",
        ",ATTRIBUTE       =>  'SKIP'", ",VALUE           =>  True"}},
      {"running chain names the job and the quoted steps",
       AlterRunningChainAttribute(steps, jaPAUSE, QStringLiteral("False"), false),
       {"DBMS_SCHEDULER.ALTER_RUNNING_CHAIN(", " JOB_NAME        =>  'SCOTT.CHAINJOB'",
        ",STEP_NAME       =>  'S1, \"s2\"'", ",ATTRIBUTE       =>  'PAUSE'", ",VALUE           =>  False"}},
      {"group member", AddGroupMember(S, QStringLiteral("GRP"), QStringLiteral("A,B")),
       {"DBMS_SCHEDULER.ADD_GROUP_MEMBER(", " GROUP_NAME  =>  'SCOTT.GRP'", ",MEMBER      =>  'A,B'"}},
      {"attribute out of the table gives ''", SetAttributeNull(S, N, 79),
       {"DBMS_SCHEDULER.SET_ATTRIBUTE_NULL(", " NAME      =>  'SCOTT.NIGHTLY'", ",ATTRIBUTE =>  ''"}},
  };
  for (const OneCallCase& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList want = c.expected;
    if (want.last() != QLatin1String(");")) want << QStringLiteral(");");
    EXPECT_EQ(c.text, crlf(want));
  }
}

TEST(JobModelCalls, NamePartHoldingADotIsQuotedSoItCannotAddressAnotherObject) {
  TJobStructure job;
  TJobInf j;
  j.sSchema = QStringLiteral("SCOTT");
  j.sObject = QStringLiteral("A.B");
  job.JobInf.push_back(j);
  EXPECT_EQ(lines(sql(sqlDropJob, job, 12010002)).value(1), QStringLiteral(" job_name          => 'SCOTT.\"A.B\"'"));
  EXPECT_EQ(lines(jobcall::SetAttributeNull(QStringLiteral("SCOTT"), QStringLiteral("A.B"), jaEND_DATE)).value(1),
            QStringLiteral(" NAME      =>  'SCOTT.\"A.B\"'"));
}

TJobInf plsqlJob(const QString& name) {
  TJobInf j;
  j.sSchema = QStringLiteral("SCOTT");
  j.sObject = name;
  j.wJobType = typPLSQL_BLOCK;
  j.wAction.wActionType = actPLSQL_BLOCK;
  j.wAction.sSQL = QStringList{QStringLiteral("NULL;")};
  return j;
}

struct CreateJobCase {
  const char* name;
  TJobInf job;
  int version;
  QStringList expected;
};

TEST(JobModelCreate, JobForms) {
  auto once = plsqlJob(QStringLiteral("J1"));  // form 5
  once.sStDate = QStringLiteral("SYSTIMESTAMP");
  once.sComment = QStringLiteral("c");
  once.bAutoDrop = true;

  auto repeat = plsqlJob(QStringLiteral("J1"));  // form 1
  repeat.sRepeat = QStringLiteral("FREQ=DAILY");
  repeat.sStDate = QStringLiteral("TO_TIMESTAMP_TZ('2024/01/02 03:04:05 +09:00','YYYY/MM/DD HH24:MI:SS TZR')");
  repeat.sEdDate = QStringLiteral("SYSTIMESTAMP + 1");
  repeat.sClsSchema = QStringLiteral("SYS");
  repeat.sClsObject = QStringLiteral("DEFAULT_JOB_CLASS");

  auto bySchedule = plsqlJob(QStringLiteral("J1"));  // form 4
  bySchedule.sSchSchema = QStringLiteral("SCOTT");
  bySchedule.sSchObject = QStringLiteral("EVERY_DAY");
  bySchedule.sRepeat = QStringLiteral("ignored");

  TJobInf program;  // form 3, style from 10.0
  program.sSchema = QStringLiteral("SCOTT");
  program.sObject = QStringLiteral("J2");
  program.wJobType = typSTORED_PROCEDURE;
  program.wAction.wActionType = actSTORED_PROCEDURE;
  program.sPgSchema = QStringLiteral("SCOTT");
  program.sPgObject = QStringLiteral("PRG");
  program.sRepeat = QStringLiteral("FREQ=HOURLY");
  program.wJobStyle = styLIGHTWEIGHT;

  auto programSchedule = program;  // form 2
  programSchedule.sSchSchema = QStringLiteral("SCOTT");
  programSchedule.sSchObject = QStringLiteral("S1");

  auto programOnce = program;  // form 6: queue
  programOnce.sRepeat.clear();
  programOnce.wRunTimeType = rttQUE;
  programOnce.sQueSchema = QStringLiteral("SCOTT");
  programOnce.sQueObject = QStringLiteral("EVQ");
  programOnce.sQueAgent = QStringLiteral("agent1");
  programOnce.sCond = QStringLiteral("tab.user_data.id = 1");

  TJobInf none;  // form 0
  none.sSchema = QStringLiteral("SCOTT");
  none.sObject = QStringLiteral("J0");
  none.wJobType = typSTORED_PROCEDURE;
  none.sClsObject = QStringLiteral("CLS");
  none.sComment = QStringLiteral("x");

  TJobInf packaged;  // form 5, schema.package.procedure
  packaged.sSchema = QStringLiteral("SCOTT");
  packaged.sObject = QStringLiteral("J3");
  packaged.wJobType = typSTORED_PROCEDURE;
  packaged.wAction.wActionType = actSTORED_PROCEDURE;
  packaged.wAction.sSchema = QStringLiteral("SCOTT");
  packaged.wAction.sPackage = QStringLiteral("EMP_PKG");
  packaged.wAction.sObject = QStringLiteral("raise");
  packaged.wArgument.iArgumentNum = 2;
  packaged.wArgument.wDetails = {{1, {}, {}, {}, QStringLiteral("7369")}, {2, {}, {}, {}, QStringLiteral("10")}};
  packaged.bEnabled = true;

  TJobInf agentOnly = plsqlJob(QStringLiteral("J4"));  // agent without queue
  agentOnly.wRunTimeType = rttQUE;
  agentOnly.sQueAgent = QStringLiteral("ag");

  const CreateJobCase cases[] = {
      {"form 5: once, one-line block ends in CR LF inside the literal", once, 12010002,
       {"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'SCOTT.J1'", ",job_type            => 'PLSQL_BLOCK'",
        ",job_action          => 'NULL;\r\n'", ",number_of_arguments => 0", ",start_date          => SYSTIMESTAMP",
        ",enabled             => FALSE", ",auto_drop           => TRUE", ",comments            => 'c'", ");"}},
      {"form 1: repeating; the class without its schema", repeat, 12010002,
       {"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'SCOTT.J1'", ",job_type            => 'PLSQL_BLOCK'",
        ",job_action          => 'NULL;\r\n'", ",number_of_arguments => 0",
        ",start_date          => TO_TIMESTAMP_TZ('2024/01/02 03:04:05 +09:00','YYYY/MM/DD HH24:MI:SS TZR')",
        ",repeat_interval     => 'FREQ=DAILY'", ",end_date            => SYSTIMESTAMP + 1",
        ",job_class           => 'DEFAULT_JOB_CLASS'", ",enabled             => FALSE",
        ",auto_drop           => FALSE", ");"}},
      {"form 4: by schedule", bySchedule, 12010002,
       {"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'SCOTT.J1'",
        ",schedule_name       => 'SCOTT.EVERY_DAY'", ",job_type            => 'PLSQL_BLOCK'",
        ",job_action          => 'NULL;\r\n'", ",number_of_arguments => 0", ",enabled             => FALSE",
        ",auto_drop           => FALSE", ");"}},
      {"form 3: program, repeating, style from 10.0", program, 10000000,
       {"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'SCOTT.J2'", ",program_name        => 'SCOTT.PRG'",
        ",repeat_interval     => 'FREQ=HOURLY'", ",enabled             => FALSE", ",auto_drop           => FALSE",
        ",job_style           => 'LIGHTWEIGHT'", ");"}},
      {"form 3 before 10.0 has no style", program, 9999999,
       {"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'SCOTT.J2'", ",program_name        => 'SCOTT.PRG'",
        ",repeat_interval     => 'FREQ=HOURLY'", ",enabled             => FALSE", ",auto_drop           => FALSE",
        ");"}},
      {"form 2: program by schedule", programSchedule, 12010002,
       {"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'SCOTT.J2'", ",program_name        => 'SCOTT.PRG'",
        ",schedule_name       => 'SCOTT.S1'", ",enabled             => FALSE", ",auto_drop           => FALSE",
        ",job_style           => 'LIGHTWEIGHT'", ");"}},
      {"form 6: program on a queue event", programOnce, 12010002,
       {"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'SCOTT.J2'", ",program_name        => 'SCOTT.PRG'",
        ",event_condition     => 'tab.user_data.id = 1'", ",queue_spec          => 'SCOTT.EVQ, \"agent1\"'",
        ",enabled             => FALSE", ",auto_drop           => FALSE", ");"}},
      {"form 0: no procedure, no program", none, 12010002,
       {"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'SCOTT.J0'", ",job_class           => 'CLS'",
        ",enabled             => FALSE", ",auto_drop           => FALSE", ",comments            => 'x'", ");"}},
      {"agent without a queue gives the quoted agent alone", agentOnly, 12010002,
       {"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'SCOTT.J4'", ",job_type            => 'PLSQL_BLOCK'",
        ",job_action          => 'NULL;\r\n'", ",number_of_arguments => 0", ",queue_spec          => '\"ag\"'",
        ",enabled             => FALSE", ",auto_drop           => FALSE", ");"}},
  };
  for (const CreateJobCase& c : cases) {
    SCOPED_TRACE(c.name);
    TJobStructure job;
    job.JobInf.push_back(c.job);
    EXPECT_EQ(sql(sqlCreateJob, job, c.version), crlf(c.expected));
  }

  // Two arguments and enabled: each follow-up call is one entry, so an empty
  // line follows it; ENABLE comes after the values.
  TJobStructure job;
  job.JobInf.push_back(packaged);
  const QString text = sql(sqlCreateJob, job, 12010002);
  QStringList expected{"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'SCOTT.J3'",
                       ",job_type            => 'STORED_PROCEDURE'",
                       ",job_action          => 'SCOTT.EMP_PKG.\"raise\"'", ",number_of_arguments => 2",
                       ",enabled             => FALSE", ",auto_drop           => FALSE", ");"};
  expected << lines(jobcall::SetJobArgumentValue(QStringLiteral("SCOTT"), QStringLiteral("J3"), 1, QStringLiteral("7369")))
           << QString()
           << lines(jobcall::SetJobArgumentValue(QStringLiteral("SCOTT"), QStringLiteral("J3"), 2, QStringLiteral("10")))
           << QString() << "DBMS_SCHEDULER.ENABLE(" << " name             => 'SCOTT.J3'" << ");" << QString();
  EXPECT_EQ(text, crlf(expected));
}

struct CreateCase {
  const char* name;
  int kind;
  int version;
  TJobStructure job;
  QStringList expected;
};

TEST(JobModelCreate, OtherKinds) {
  TJobStructure cls;
  cls.JobClassInf.push_back({QStringLiteral("SYS"), QStringLiteral("night_class"), QStringLiteral("BATCH_GROUP"), {},
                             lvLOGGING_FULL, 30, {}});

  TJobStructure prg;
  TProgramInf p;
  p.sSchema = QStringLiteral("SCOTT");
  p.sObject = QStringLiteral("PRG");
  p.wJobType = typSTORED_PROCEDURE;
  p.wAction.wActionType = actSTORED_PROCEDURE;
  p.wAction.sSchema = QStringLiteral("SCOTT");
  p.wAction.sObject = QStringLiteral("RAISE_SAL");
  p.wArgument.iArgumentNum = 2;
  p.wArgument.wDetails = {{1, QStringLiteral("P_EMPNO"), QStringLiteral("NUMBER"), {}, {}},
                          {2, {}, QStringLiteral("NUMBER"), QStringLiteral("10"), {}}};
  prg.ProgramInf.push_back(p);

  TJobStructure once;
  TScheduleInf s;
  s.sSchema = QStringLiteral("SCOTT");
  s.sObject = QStringLiteral("S1");
  s.wRunTimeType = rttONETIME;
  once.ScheduleInf.push_back(s);

  TJobStructure fw;
  TScheduleInf e = s;
  e.wRunTimeType = rttFILEWATCHER;
  e.sFWSchema = QStringLiteral("SCOTT");
  e.sFWObject = QStringLiteral("W1");
  fw.ScheduleInf.push_back(e);

  TJobStructure cred;
  cred.CredentialsInf.push_back({QStringLiteral("SCOTT"), QStringLiteral("C1"), QStringLiteral("oracle"), {}, {}, {},
                                 true, {}});

  TJobStructure watcher;
  TFileWatcherInf w;
  w.sSchema = QStringLiteral("SCOTT");
  w.sObject = QStringLiteral("W1");
  w.sDirPath = QStringLiteral("/tmp/in");
  w.sFile = QStringLiteral("*.csv");
  w.iFileMinSize = 10;
  w.bFilePeriodNull = true;
  watcher.FileWatcherInf.push_back(w);

  TJobStructure dest;
  dest.DBConnectInf.push_back({QStringLiteral("SCOTT"), QStringLiteral("D1"), {}, QStringLiteral("AG"),
                               QStringLiteral("ORCL"), false, {}});

  TJobStructure grp;
  TGroupInf g;
  g.sSchema = QStringLiteral("SCOTT");
  g.sObject = QStringLiteral("G1");
  g.sGroupType = QStringLiteral("DB_DEST");
  g.wMemberInf.iMemberNum = 2;
  g.wMemberInf.wDetails = {{QStringLiteral("SCOTT"), QStringLiteral("C1"), QStringLiteral("SCOTT"), QStringLiteral("D1")},
                           {{}, {}, QStringLiteral("SCOTT"), QStringLiteral("D2")}};
  g.bEnabled = true;
  grp.GroupInf.push_back(g);

  TJobStructure emptyGroup;
  TGroupInf g0;
  g0.sSchema = QStringLiteral("SCOTT");
  g0.sObject = QStringLiteral("G0");
  g0.sGroupType = QStringLiteral("WINDOW");
  emptyGroup.GroupInf.push_back(g0);

  TJobStructure chain;
  chain.ChainInf.push_back({QStringLiteral("SCOTT"), QStringLiteral("CH"), QStringLiteral("0 00:10:00"), {}, false});

  TJobStructure rule;
  TChainRuleInf r;
  r.sObject = QStringLiteral("r1");
  r.sCondition = QStringLiteral("TRUE");
  r.sAction = QStringLiteral("START S1");
  rule.ChainRuleInf.push_back(r);

  TJobStructure step;
  TChainStepInf st;
  st.sObject = QStringLiteral("S1");
  st.sChainSchema = QStringLiteral("SCOTT");
  st.sChainObject = QStringLiteral("CH");
  st.sStepType = QStringLiteral("EVENT_SCHEDULE");
  st.sProgramSchema = QStringLiteral("SCOTT");
  st.sProgramObject = QStringLiteral("EVS");
  st.sCreObject = QStringLiteral("C1");
  st.bSkip = true;
  step.ChainStepInf.push_back(st);

  TJobStructure stepNoChainSchema = step;
  stepNoChainSchema.ChainStepInf[0].sChainSchema.clear();
  stepNoChainSchema.ChainStepInf[0].sStepType = QStringLiteral("PROGRAM");

  auto alter = [](const char* attr, const char* value, bool isChar) {
    return lines(jobcall::AlterChainAttribute(QStringLiteral("SCOTT"), QStringLiteral("CH"), QStringLiteral("S1"),
                                              attr == QLatin1String("CREDENTIAL_NAME") ? jaSTEP_CREDENTIAL_NAME
                                              : attr == QLatin1String("SKIP")          ? jaSKIP
                                              : attr == QLatin1String("PAUSE")         ? jaPAUSE
                                              : attr == QLatin1String("PAUSE_BEFORE")  ? jaPAUSE_BEFORE
                                              : attr == QLatin1String("RESTART_ON_RECOVERY")
                                                  ? jaRESTART_ON_RECOVERY
                                                  : jaRESTART_ON_FAILURE,
                                              QString::fromLatin1(value), isChar))
           << QString();
  };
  const QStringList stepHead{"DBMS_SCHEDULER.DEFINE_CHAIN_EVENT_STEP(", "  chain_name          => 'SCOTT.CH'",
                             ", step_name           => 'S1'", ", event_schedule_name => 'SCOTT.EVS'", ");"};

  const CreateCase cases[] = {
      {"job class: the name alone, quoted", sqlCreateJobCls, 12010002, cls,
       {"DBMS_SCHEDULER.CREATE_JOB_CLASS(", " job_class_name          => '\"night_class\"'",
        ",resource_consumer_group => 'BATCH_GROUP'", ",logging_level           => DBMS_SCHEDULER.LOGGING_FULL",
        ",log_history             => 30", ",comments                => ''", ");"}},
      {"program with arguments", sqlCreateProgram, 12010002, prg,
       QStringList{"DBMS_SCHEDULER.CREATE_PROGRAM(", " program_name        => 'SCOTT.PRG'",
                   ",program_type        => 'STORED_PROCEDURE'", ",program_action      => 'SCOTT.RAISE_SAL'",
                   ",number_of_arguments => 2", ",enabled             => FALSE", ");"}
           << lines(jobcall::DefineProgramArgumentNoDefault(QStringLiteral("SCOTT"), QStringLiteral("PRG"),
                                                            QStringLiteral("P_EMPNO"), 1, QStringLiteral("NUMBER")))
           << QString()
           << lines(jobcall::DefineProgramArgument(QStringLiteral("SCOTT"), QStringLiteral("PRG"), QString(), 2,
                                                   QStringLiteral("NUMBER"), QStringLiteral("10")))
           << QString()},
      {"a one-time schedule writes nothing", sqlCreateSchedule, 12010002, once, {}},
      {"file watcher event schedule", sqlCreateSchedule, 12010002, fw,
       {"DBMS_SCHEDULER.CREATE_EVENT_SCHEDULE(", " schedule_name   => 'SCOTT.S1'", ",queue_spec      => 'SCOTT.W1'",
        ");"}},
      {"credential before 12.1.0.2", sqlCreateCredentials, 12010001, cred,
       {"DBMS_SCHEDULER.CREATE_CREDENTIAL(", " credential_name => 'SCOTT.C1'", ",username        => 'oracle'",
        ",password        => NULL", ");"}},
      {"credential from 12.1.0.2", sqlCreateCredentials, 12010002, cred,
       {"DBMS_CREDENTIAL.CREATE_CREDENTIAL(", " credential_name => 'SCOTT.C1'", ",username        => 'oracle'",
        ",password        => NULL", ",enabled         => TRUE", ");"}},
      {"file watcher: empty credential, NULL destination, duration, comment", sqlCreateFileWatcher, 12010002, watcher,
       {"DBMS_SCHEDULER.CREATE_FILE_WATCHER(", " file_watcher_name     => 'SCOTT.W1'",
        ",directory_path        => '/tmp/in'", ",file_name             => '*.csv'", ",credential_name       => ''",
        ",destination           => NULL", ",min_file_size         => 10", ",steady_state_duration => NULL",
        ",comments              => NULL", ",enabled               => FALSE", ");"}},
      {"disabled destination is followed by DISABLE", sqlCreateDBConnect, 12010002, dest,
       {"DBMS_SCHEDULER.CREATE_DATABASE_DESTINATION(", " destination_name  => 'SCOTT.D1'",
        ",agent             => 'AG'", ",tns_name          => 'ORCL'", ",comments          => NULL", ");",
        "DBMS_SCHEDULER.DISABLE(", " name             => 'SCOTT.D1'", ");", ""}},
      {"group members with credential@destination", sqlCreateGroup, 12010002, grp,
       {"DBMS_SCHEDULER.CREATE_GROUP(", " group_name  => 'SCOTT.G1'", ",group_type  => 'DB_DEST'",
        ",member      => 'SCOTT.C1@SCOTT.D1,SCOTT.D2'", ",comments    => NULL", ");", "DBMS_SCHEDULER.ENABLE(",
        " name             => 'SCOTT.G1'", ");", ""}},
      {"group without members", sqlCreateGroup, 12010002, emptyGroup,
       {"DBMS_SCHEDULER.CREATE_GROUP(", " group_name  => 'SCOTT.G0'", ",group_type  => 'WINDOW'",
        ",member      => NULL", ",comments    => NULL", ");", "DBMS_SCHEDULER.DISABLE(",
        " name             => 'SCOTT.G0'", ");", ""}},
      {"chain head in lower case, not enabled: nothing after", sqlCreateChain, 12010002, chain,
       {"DBMS_SCHEDULER.create_chain(", " chain_name          => 'SCOTT.CH'",
        ",evaluation_interval => INTERVAL '0 00:10:00' DAY TO SECOND", ");"}},
      {"rule without chain starts with ', '", sqlCreateChainRule, 12010002, rule,
       {"DBMS_SCHEDULER.DEFINE_CHAIN_RULE(", ", rule_name           => 'r1'", ", condition           => 'TRUE'",
        ", action              => 'START S1'", ");"}},
      {"event step before 11.2: three settings", sqlCreateChainStep, 11019999, step,
       QStringList(stepHead) << alter("SKIP", "True", false) << alter("PAUSE", "False", false)
                             << alter("RESTART_ON_RECOVERY", "False", false)},
      {"event step on 11.2.0.1: credential and RESTART_ON_FAILURE", sqlCreateChainStep, 11020001, step,
       QStringList(stepHead) << alter("CREDENTIAL_NAME", "C1", true) << alter("SKIP", "True", false)
                             << alter("PAUSE", "False", false) << alter("RESTART_ON_RECOVERY", "False", false)
                             << alter("RESTART_ON_FAILURE", "False", false)},
      {"from 11.2.0.2 PAUSE_BEFORE too", sqlCreateChainStep, 11020002, step,
       QStringList(stepHead) << alter("CREDENTIAL_NAME", "C1", true) << alter("SKIP", "True", false)
                             << alter("PAUSE", "False", false) << alter("PAUSE_BEFORE", "False", false)
                             << alter("RESTART_ON_RECOVERY", "False", false)
                             << alter("RESTART_ON_FAILURE", "False", false)},
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sql(c.kind, c.job, c.version), crlf(c.expected));
  }
  // Without a chain schema the step names what it runs by name alone.
  const QStringList l = lines(sql(sqlCreateChainStep, stepNoChainSchema, 12010002));
  EXPECT_EQ(l.value(0), QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_STEP("));
  EXPECT_EQ(l.value(1), QStringLiteral("  chain_name          => 'CH'"));
  EXPECT_EQ(l.value(3), QStringLiteral(", program_name        => 'EVS'"));
}

TJobInf named(const char* schema, const char* name) {
  TJobInf j;
  j.sSchema = QString::fromLatin1(schema);
  j.sObject = QString::fromLatin1(name);
  return j;
}

TEST(JobModelDrop, NameListsAndOptions) {
  TJobStructure three;
  three.JobInf = {named("SCOTT", "A"), named("SCOTT", "B"), named("SCOTT", "c")};
  EXPECT_EQ(sql(sqlDropJob, three, 12010002),
            crlf({"DBMS_SCHEDULER.DROP_JOB(", " job_name          => 'SCOTT.A, SCOTT.B, SCOTT.\"c\"'", ");"}));
  TJobStructure opts = three;
  opts.JobInf.resize(2);
  opts.DropOption = {true, true, QStringLiteral("ABSORB_ERRORS")};
  EXPECT_EQ(sql(sqlDropJob, opts, 12010002),
            crlf({"DBMS_SCHEDULER.DROP_JOB(", " job_name          => 'SCOTT.A, SCOTT.B'",
                  ",force             => TRUE", ",defer             => TRUE",
                  ",commit_semantics  => 'ABSORB_ERRORS'", ");"}));
  TJobStructure none;
  EXPECT_EQ(sql(sqlDropJob, none, 12010002), crlf({"DBMS_SCHEDULER.DROP_JOB(", " job_name          => ''", ");"}));
  EXPECT_EQ(sql(sqlRunJob, none, 12010002),
            crlf({"DBMS_SCHEDULER.RUN_JOB(", " job_name            => ''", ",use_current_session => FALSE", ");"}));
  none.RunOption.bUseCurrent = true;
  EXPECT_EQ(sql(sqlRunJob, none, 12010002), crlf({"DBMS_SCHEDULER.RUN_JOB(", " job_name            => ''", ");"}));
  EXPECT_EQ(sql(sqlStopJob, none, 12010002), crlf({"DBMS_SCHEDULER.STOP_JOB(", " job_name          => ''", ");"}));

  TJobStructure cred;
  cred.CredentialsInf.push_back({QStringLiteral("SCOTT"), QStringLiteral("C1"), {}, {}, {}, {}, false, {}});
  EXPECT_EQ(lines(sql(sqlDropCredentials, cred, 12010001)).value(0), QStringLiteral("DBMS_SCHEDULER.DROP_CREDENTIAL("));
  EXPECT_EQ(lines(sql(sqlDropCredentials, cred, 12010002)).value(0), QStringLiteral("DBMS_CREDENTIAL.DROP_CREDENTIAL("));
  // Only the job drop reads defer and the commit semantics.
  cred.DropOption = {true, true, QStringLiteral("X")};
  EXPECT_EQ(sql(sqlDropCredentials, cred, 12010002),
            crlf({"DBMS_CREDENTIAL.DROP_CREDENTIAL(", " credential_name => 'SCOTT.C1'", ",force           => TRUE",
                  ");"}));
  TJobStructure dest;
  dest.DBConnectInf.push_back({QStringLiteral("SCOTT"), QStringLiteral("D1"), {}, {}, {}, false, {}});
  dest.DropOption.bForce = true;
  EXPECT_EQ(sql(sqlDropDBConnect, dest, 12010002),
            crlf({"DBMS_SCHEDULER.DROP_DATABASE_DESTINATION(", " destination_name  => 'SCOTT.D1'", ");"}));
}

TEST(JobModelDrop, ChainRulesAndStepsGoOneCallEachWithoutOwner) {
  TJobStructure job;
  TChainRuleInf r1, r2;
  r1.sChainSchema = r2.sChainSchema = QStringLiteral("SCOTT");
  r1.sChainObject = r2.sChainObject = QStringLiteral("CH");
  r1.sObject = QStringLiteral("R1");
  r2.sObject = QStringLiteral("r2");
  job.ChainRuleInf = {r1, r2};
  job.DropOption.bForce = true;
  EXPECT_EQ(sql(sqlDropChainRule, job, 12010002),
            crlf({"DBMS_SCHEDULER.DROP_CHAIN_RULE(", "  chain_name => 'CH'", ", rule_name  => 'R1'",
                  ",force       => TRUE", ");", "DBMS_SCHEDULER.DROP_CHAIN_RULE(", "  chain_name => 'CH'",
                  ", rule_name  => '\"r2\"'", ",force       => TRUE", ");"}));
  EXPECT_TRUE(sql(sqlDropChainStep, job, 12010002).isEmpty());
}

TEST(JobModelRun, ChainFromChosenStepsOrFromTheMiddle) {
  TJobStructure job;
  TRunChainOption& r = job.RunChainOption;
  r.sChainSchema = QStringLiteral("SCOTT");
  r.sChainName = QStringLiteral("CH");
  r.bSpecify = true;
  EXPECT_EQ(sql(sqlRunChain, job, 12010002),
            crlf({"DBMS_SCHEDULER.RUN_CHAIN(", " CHAIN_NAME      => 'SCOTT.CH'", ",START_STEPS     => NULL", ");"}));
  r.wStepInf = {{QStringLiteral("S1"), {}, 0}, {QStringLiteral("s2"), {}, 0}};
  r.sJobName = QStringLiteral("RUN1");
  EXPECT_EQ(sql(sqlRunChain, job, 12010002),
            crlf({"DBMS_SCHEDULER.RUN_CHAIN(", " CHAIN_NAME      => 'SCOTT.CH'",
                  ",START_STEPS     => 'S1, \"s2\"'", ",JOB_NAME        => 'RUN1'", ");"}));
  r.bSpecify = false;
  r.bMiddle = true;
  r.sJobName.clear();
  r.wStepInf = {{QStringLiteral("S1"), QStringLiteral("FAILED"), 100},
                {QStringLiteral("S2"), QStringLiteral("failed"), 7},
                {QStringLiteral("S3"), QStringLiteral("SUCCEEDED"), 0}};
  EXPECT_EQ(sql(sqlRunChain, job, 12010002),
            crlf({"wStepList := sys.scheduler$_step_type_list(", "sys.scheduler$_step_type('S1', 'FAILED 100')",
                  ", sys.scheduler$_step_type('S2', 'failed')", ", sys.scheduler$_step_type('S3', 'SUCCEEDED')",
                  ");", "DBMS_SCHEDULER.RUN_CHAIN(", " CHAIN_NAME      => 'SCOTT.CH'",
                  ",STEP_STATE_LIST => wStepList", ");"}));
}

TEST(JobModelStop, ChainStepsAreJobDotStep) {
  TJobStructure job;
  TChainStepInf s;
  s.sSchema = QStringLiteral("SCOTT");
  s.sJobObject = QStringLiteral("NIGHTLY");
  s.sObject = QStringLiteral("STEP1");
  job.ChainStepInf = {s};
  job.StopOption = {true, QStringLiteral("TRANSACTIONAL")};
  EXPECT_EQ(sql(sqlStopChainStep, job, 12010002),
            crlf({"DBMS_SCHEDULER.STOP_JOB(", " job_name          => 'SCOTT.NIGHTLY.STEP1'",
                  ",force             => TRUE", ",commit_semantics  => 'TRANSACTIONAL'", ");"}));
}

TEST(JobModelEnable, OneCallNamesEveryKindInOrder) {
  TJobStructure job;
  job.ChainInf.push_back({QStringLiteral("SCOTT"), QStringLiteral("CH"), {}, {}, false});
  job.JobInf.push_back(named("SCOTT", "J1"));
  job.JobClassInf.push_back({QStringLiteral("SYS"), QStringLiteral("NOT_NAMED"), {}, {}, lvLOGGING_OFF, 0, {}});
  job.EnableOption.sCommit = QStringLiteral("STOP_ON_FIRST_ERROR");
  EXPECT_EQ(sql(sqlEnable, job, 12010002),
            crlf({"DBMS_SCHEDULER.ENABLE(", " name             => 'SCOTT.J1, SCOTT.CH'",
                  ",commit_semantics => 'STOP_ON_FIRST_ERROR'", ");"}));
  job.DisableOption = {true, {}};
  EXPECT_EQ(sql(sqlDisable, job, 12010002),
            crlf({"DBMS_SCHEDULER.DISABLE(", " name             => 'SCOTT.J1, SCOTT.CH'",
                  ",force            => TRUE", ");"}));
  job.CredentialsInf.push_back({QStringLiteral("SCOTT"), QStringLiteral("C1"), {}, {}, {}, {}, false, {}});
  EXPECT_EQ(sql(sqlEnableCredential, job, 11019999),
            crlf({"DBMS_CREDENTIAL.ENABLE_CREDENTIAL(", " credential_name => 'SCOTT.C1'", ");"}));
  EXPECT_EQ(sql(sqlDisableCredential, job, 12010002),
            crlf({"DBMS_CREDENTIAL.DISABLE_CREDENTIAL(", " credential_name => 'SCOTT.C1'",
                  ",force           => TRUE", ");"}));
}

}  // namespace
}  // namespace kx
