// The scheduler model's dictionary queries and the request dispatch.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "jobtesthelpers.h"

namespace kx {
namespace {

using jobtest::collapse;
using jobtest::sql;

// Items of the outer select list: top-level commas between SELECT and FROM.
int selectColumnCount(const QString& text) {
  const int start = text.indexOf(QStringLiteral("SELECT ")) + 7;
  int depth = 0, count = 1;
  bool quoted = false;
  for (int i = start; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (quoted) continue;
    if (c == QLatin1Char('(')) ++depth;
    if (c == QLatin1Char(')')) --depth;
    if (depth == 0 && c == QLatin1Char(',')) ++count;
    if (depth == 0 && text.mid(i, 6) == QLatin1String(" FROM ")) break;
  }
  return count;
}

QStringList params(const QString& text) {
  QStringList out;
  auto it = QRegularExpression(QStringLiteral(":([A-Z_]+)")).globalMatch(text);
  while (it.hasNext()) out << it.next().captured(1);
  return out;
}

struct QueryCase {
  int kind;
  int columns;
  QStringList paramsNew;  // from the newest form
  QStringList paramsOld;  // below every bound
};

TEST(JobModelQueries, EveryKindKeepsItsColumnsAndBindsOnEveryVersion) {
  const QueryCase cases[] = {
      {sqlSelListJob, 18, {"OWNER"}, {"OWNER"}},
      {sqlSelListJobCls, 7, {"OWNER"}, {}},
      {sqlSelListProgram, 7, {"OWNER"}, {"OWNER"}},
      {sqlSelListSchedule, 7, {"OWNER"}, {"OWNER"}},
      {sqlSelListCredentials, 7, {"OWNER"}, {"OWNER"}},
      {sqlSelListFileWatcher, 12, {"OWNER"}, {"OWNER"}},
      {sqlSelListDBConnect, 6, {"OWNER"}, {"OWNER"}},
      {sqlSelListGroup, 6, {"OWNER"}, {"OWNER"}},
      {sqlSelListChain, 10, {"OWNER"}, {"OWNER"}},
      {sqlSelListRule, 5, {"OWNER", "CHAIN_NAME"}, {"OWNER", "CHAIN_NAME"}},
      {sqlSelListStep, 14, {"OWNER", "CHAIN_NAME"}, {"OWNER", "CHAIN_NAME"}},
      {sqlSelListJobRunning, 17, {}, {}},
      {sqlSelListJobLog, 16, {}, {}},
      {sqlSelJob, 28, {"OWNER", "NAME"}, {"OWNER", "NAME"}},
      {sqlSelJobArg, 14, {"OWNER", "NAME"}, {"OWNER", "NAME"}},
      {sqlSelJobArgDetail, 6, {"OWNER", "NAME"}, {"OWNER", "NAME"}},
      {sqlSelJobCls, 7, {"OWNER", "NAME"}, {"NAME"}},
      {sqlSelProgram, 7, {"OWNER", "NAME"}, {"OWNER", "NAME"}},
      {sqlSelProgramArg, 6, {"OWNER", "NAME"}, {"OWNER", "NAME"}},
      {sqlSelSchedule, 15, {"OWNER", "NAME"}, {"OWNER", "NAME"}},
      {sqlSelCredentials, 7, {"OWNER", "NAME"}, {"OWNER", "NAME"}},
      {sqlSelFileWatcher, 12, {"OWNER", "NAME"}, {"OWNER", "NAME"}},
      {sqlSelDBConnect, 7, {"OWNER", "NAME"}, {"OWNER", "NAME"}},
      {sqlSelGroup, 6, {"OWNER", "NAME"}, {"OWNER", "NAME"}},
      {sqlSelGroupMember, 3, {"OWNER", "NAME"}, {"OWNER", "NAME"}},
      {sqlSelChain, 5, {"OWNER", "NAME"}, {"OWNER", "NAME"}},
      {sqlSelChainHistory, 16, {"OWNER", "NAME"}, {"OWNER", "NAME"}},
      {sqlSelChainRule, 7, {"OWNER", "CHAIN_NAME", "RULE_NAME"}, {"OWNER", "CHAIN_NAME", "RULE_NAME"}},
      {sqlSelChainStep, 16, {"OWNER", "CHAIN_NAME", "STEP_NAME"}, {"OWNER", "CHAIN_NAME", "STEP_NAME"}},
      {sqlSelDBDests, 7, {}, {}},
      {sqlSelExternalDests, 7, {}, {}},
      {sqlSelWindows, 18, {}, {}},
  };
  TJobStructure job;
  // Whatever the records hold, a query never carries their values.
  job.JobInf.push_back(TJobInf{});
  job.JobInf[0].sSchema = QStringLiteral("SCOTT");
  job.JobInf[0].sObject = QStringLiteral("NIGHTLY");
  for (const QueryCase& c : cases) {
    for (int v : jobtest::kVersions) {
      const QString text = sql(c.kind, job, v);
      SCOPED_TRACE(QStringLiteral("kind %1 version %2: %3").arg(c.kind).arg(v).arg(text).toStdString());
      EXPECT_TRUE(text.startsWith(QLatin1String(" SELECT ")));
      EXPECT_FALSE(text.contains(QLatin1Char('\n')));
      EXPECT_FALSE(text.contains(QLatin1String("NIGHTLY")));
      EXPECT_EQ(selectColumnCount(text), c.columns);
      const QStringList expected = v >= 12010002 ? c.paramsNew : c.paramsOld;
      if (c.kind == sqlSelListJobCls || c.kind == sqlSelJobCls)
        EXPECT_EQ(params(text), expected);
      else
        EXPECT_EQ(params(text), c.paramsNew);
      EXPECT_EQ(params(text).removeDuplicates(), 0) << "a parameter occurs twice";
      EXPECT_EQ(text, sql(c.kind, TJobStructure{}, v)) << "the records changed a query";
    }
  }
}

struct FormCase {
  const char* name;
  int kind;
  int version;
  const char* expected;  // compared with blanks collapsed
};

TEST(JobModelQueries, FormsFollowTheServerVersion) {
  const FormCase cases[] = {
      {"job list before 11.2 has a constant style", sqlSelListJob, 11019999,
       "SELECT OWNER,JOB_NAME,'REGULAR' AS JOB_STYLE,PROGRAM_OWNER,PROGRAM_NAME,JOB_TYPE,JOB_ACTION,"
       "NUMBER_OF_ARGUMENTS,SCHEDULE_OWNER,SCHEDULE_NAME,START_DATE,REPEAT_INTERVAL,END_DATE,JOB_CLASS,ENABLED,"
       "AUTO_DROP,STATE,COMMENTS FROM ALL_SCHEDULER_JOBS WHERE OWNER = :OWNER"},
      {"job list from 11.2", sqlSelListJob, 11020000,
       "SELECT OWNER,JOB_NAME,JOB_STYLE,PROGRAM_OWNER,PROGRAM_NAME,JOB_TYPE,JOB_ACTION,"
       "NUMBER_OF_ARGUMENTS,SCHEDULE_OWNER,SCHEDULE_NAME,START_DATE,REPEAT_INTERVAL,END_DATE,JOB_CLASS,ENABLED,"
       "AUTO_DROP,STATE,COMMENTS FROM ALL_SCHEDULER_JOBS WHERE OWNER = :OWNER"},
      {"class list below 12.1.0.2: SYS, no filter", sqlSelListJobCls, 12010001,
       "SELECT 'SYS' AS OWNER,JOB_CLASS_NAME,RESOURCE_CONSUMER_GROUP,SERVICE,LOGGING_LEVEL,LOG_HISTORY,COMMENTS "
       "FROM ALL_SCHEDULER_JOB_CLASSES"},
      {"class list from 12.1.0.2", sqlSelListJobCls, 12010002,
       "SELECT OWNER,JOB_CLASS_NAME,RESOURCE_CONSUMER_GROUP,SERVICE,LOGGING_LEVEL,LOG_HISTORY,COMMENTS "
       "FROM ALL_SCHEDULER_JOB_CLASSES WHERE OWNER = :OWNER"},
      {"class below 12.1.0.2 by name alone", sqlSelJobCls, 12010001,
       "SELECT 'SYS' AS OWNER,JOB_CLASS_NAME,RESOURCE_CONSUMER_GROUP,SERVICE,LOGGING_LEVEL,LOG_HISTORY,COMMENTS "
       "FROM ALL_SCHEDULER_JOB_CLASSES WHERE JOB_CLASS_NAME = :NAME"},
      {"credential list from 12.1.0.2 joins outer", sqlSelListCredentials, 12010002,
       "SELECT TAC.OWNER,TAC.CREDENTIAL_NAME,TAC.USERNAME,TASC.DATABASE_ROLE,TAC.WINDOWS_DOMAIN,TAC.ENABLED,"
       "TAC.COMMENTS FROM ALL_CREDENTIALS TAC LEFT JOIN ALL_SCHEDULER_CREDENTIALS TASC ON TAC.OWNER = TASC.OWNER "
       "AND TAC.CREDENTIAL_NAME = TASC.CREDENTIAL_NAME WHERE TAC.OWNER = :OWNER"},
      {"credential list below 12.1.0.2 says FALSE", sqlSelListCredentials, 12010001,
       "SELECT TASC.OWNER,TASC.CREDENTIAL_NAME,TASC.USERNAME,TASC.DATABASE_ROLE,TASC.WINDOWS_DOMAIN,"
       "'FALSE' AS ENABLED,TASC.COMMENTS FROM ALL_SCHEDULER_CREDENTIALS TASC WHERE OWNER = :OWNER"},
      {"credential from 12.1.0.2 joins inner", sqlSelCredentials, 12010002,
       "SELECT TCRE.OWNER,TCRE.CREDENTIAL_NAME,TCRE.USERNAME,TSCHCRE.DATABASE_ROLE,TCRE.WINDOWS_DOMAIN,"
       "TCRE.ENABLED,TCRE.COMMENTS FROM ALL_CREDENTIALS TCRE JOIN ALL_SCHEDULER_CREDENTIALS TSCHCRE ON "
       "TCRE.OWNER = TSCHCRE.OWNER AND TCRE.CREDENTIAL_NAME = TSCHCRE.CREDENTIAL_NAME WHERE TCRE.OWNER = :OWNER "
       "AND TCRE.CREDENTIAL_NAME = :NAME"},
      {"credential below 12.1.0.2 gives NULL", sqlSelCredentials, 12010001,
       "SELECT OWNER,CREDENTIAL_NAME,USERNAME,DATABASE_ROLE,WINDOWS_DOMAIN,NULL,COMMENTS FROM "
       "ALL_SCHEDULER_CREDENTIALS WHERE OWNER = :OWNER AND CREDENTIAL_NAME = :NAME"},
      {"steps before 11.2", sqlSelListStep, 11019999,
       "SELECT OWNER,STEP_NAME,PROGRAM_OWNER,PROGRAM_NAME,EVENT_SCHEDULE_OWNER,EVENT_SCHEDULE_NAME,"
       "'' AS CREDENTIAL_OWNER,'' AS CREDENTIAL_NAME,'' AS DESTINATION,SKIP,PAUSE,'' AS PAUSE_BEFORE,"
       "RESTART_ON_RECOVERY,'' AS RESTART_ON_FAILURE FROM ALL_SCHEDULER_CHAIN_STEPS WHERE OWNER = :OWNER "
       "AND CHAIN_NAME = :CHAIN_NAME"},
      {"steps on 11.2.0.1", sqlSelListStep, 11020001,
       "SELECT OWNER,STEP_NAME,PROGRAM_OWNER,PROGRAM_NAME,EVENT_SCHEDULE_OWNER,EVENT_SCHEDULE_NAME,"
       "CREDENTIAL_OWNER,CREDENTIAL_NAME,DESTINATION,SKIP,PAUSE,'FALSE' AS PAUSE_BEFORE,"
       "RESTART_ON_RECOVERY,RESTART_ON_FAILURE FROM ALL_SCHEDULER_CHAIN_STEPS WHERE OWNER = :OWNER "
       "AND CHAIN_NAME = :CHAIN_NAME"},
      {"step from 11.2.0.2", sqlSelChainStep, 11020002,
       "SELECT OWNER,CHAIN_NAME,STEP_NAME,CREDENTIAL_OWNER,CREDENTIAL_NAME,DESTINATION,SKIP,PAUSE,PAUSE_BEFORE,"
       "RESTART_ON_RECOVERY,RESTART_ON_FAILURE,STEP_TYPE,PROGRAM_OWNER,PROGRAM_NAME,EVENT_SCHEDULE_OWNER,"
       "EVENT_SCHEDULE_NAME FROM ALL_SCHEDULER_CHAIN_STEPS WHERE OWNER = :OWNER AND CHAIN_NAME = :CHAIN_NAME "
       "AND STEP_NAME = :STEP_NAME"},
      {"running chains before 11.2.0.2", sqlSelListJobRunning, 11020001,
       "SELECT OWNER,JOB_NAME,JOB_SUBNAME,CHAIN_OWNER,CHAIN_NAME,STEP_NAME,STEP_JOB_SUBNAME,STATE,ERROR_CODE,"
       "START_DATE,END_DATE,DURATION,PAUSE,'FALSE' AS PAUSE_BEFORE,SKIP,RESTART_ON_RECOVERY,RESTART_ON_FAILURE "
       "FROM ALL_SCHEDULER_RUNNING_CHAINS"},
      {"job log before 11.2", sqlSelListJobLog, 10000000,
       "SELECT l.OWNER,l.JOB_NAME,l.JOB_SUBNAME,l.JOB_CLASS,l.OPERATION,l.STATUS,l.USER_NAME,"
       "'' AS CREDENTIAL_NAME,'' AS DESTINATION,d.ERROR#,d.REQ_START_DATE,d.ACTUAL_START_DATE,d.RUN_DURATION,"
       "d.CPU_USED,d.INSTANCE_ID,d.SESSION_ID FROM ALL_SCHEDULER_JOB_LOG l LEFT OUTER JOIN "
       "ALL_SCHEDULER_JOB_RUN_DETAILS d ON l.LOG_ID = d.LOG_ID"},
      {"group list aggregates members", sqlSelListGroup, 99999999,
       "SELECT TASG.OWNER,TASG.GROUP_NAME,TASG.GROUP_TYPE,TASGM.MEMBER_NAME,TASG.ENABLED,TASG.COMMENTS "
       "FROM ALL_SCHEDULER_GROUPS TASG LEFT JOIN(SELECT OWNER,GROUP_NAME,LISTAGG(MEMBER_NAME,',') WITHIN GROUP"
       "(ORDER BY NULL)AS MEMBER_NAME FROM ALL_SCHEDULER_GROUP_MEMBERS GROUP BY OWNER,GROUP_NAME)TASGM ON "
       "TASG.OWNER = TASGM.OWNER AND TASG.GROUP_NAME = TASGM.GROUP_NAME WHERE TASG.OWNER = :OWNER"},
      {"group members", sqlSelGroupMember, 12010002,
       "SELECT OWNER,GROUP_NAME,MEMBER_NAME FROM ALL_SCHEDULER_GROUP_MEMBERS WHERE OWNER = :OWNER "
       "AND GROUP_NAME = :NAME"},
      {"job arguments sort", sqlSelJobArg, 12010002,
       "SELECT TJOB.OWNER,TJOB.JOB_NAME,TJOB.PROGRAM_OWNER,TJOB.PROGRAM_NAME,TJOB.JOB_TYPE,TJOB.JOB_ACTION,"
       "TJOBARG.ARGUMENT_NAME,TJOBARG.ARGUMENT_POSITION,TJOBARG.ARGUMENT_TYPE,TJOBARG.VALUE,"
       "TPRGARG.ARGUMENT_NAME,TPRGARG.ARGUMENT_POSITION,TPRGARG.ARGUMENT_TYPE,TPRGARG.DEFAULT_VALUE "
       "FROM ALL_SCHEDULER_JOBS TJOB LEFT JOIN ALL_SCHEDULER_JOB_ARGS TJOBARG ON TJOB.OWNER = TJOBARG.OWNER "
       "AND TJOB.JOB_NAME = TJOBARG.JOB_NAME LEFT JOIN ALL_SCHEDULER_PROGRAM_ARGS TPRGARG ON "
       "TJOB.PROGRAM_OWNER = TPRGARG.OWNER AND TJOB.PROGRAM_NAME = TPRGARG.PROGRAM_NAME AND "
       "TJOBARG.ARGUMENT_POSITION = TPRGARG.ARGUMENT_POSITION WHERE TJOB.OWNER = :OWNER AND "
       "TJOB.JOB_NAME = :NAME ORDER BY TJOB.JOB_NAME,TJOBARG.ARGUMENT_POSITION,TPRGARG.ARGUMENT_POSITION"},
      {"external destinations before 12.1.0.2", sqlSelExternalDests, 12010001,
       "SELECT NULL AS OWNER,DESTINATION_NAME,HOSTNAME,PORT,IP_ADDRESS,ENABLED,COMMENTS "
       "FROM ALL_SCHEDULER_EXTERNAL_DESTS"},
      {"destination with its agent's owner", sqlSelDBConnect, 12010002,
       "SELECT TDES.OWNER,TDES.DESTINATION_NAME,TDES.CONNECT_INFO,NVL(TEX.OWNER,'')AS AGENT_OWNER,TDES.AGENT,"
       "TDES.ENABLED,TDES.COMMENTS FROM ALL_SCHEDULER_DB_DESTS TDES LEFT JOIN ALL_SCHEDULER_EXTERNAL_DESTS TEX "
       "ON TDES.AGENT = TEX.DESTINATION_NAME WHERE TDES.OWNER = :OWNER AND TDES.DESTINATION_NAME = :NAME"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(collapse(sql(c.kind, TJobStructure{}, c.version)), collapse(QString::fromUtf8(c.expected)));
  }
}

TEST(JobModelQueries, ProcedureArgumentsFilterByPackageMemberOnlyWhenAsked) {
  TJobStructure job;
  const QString plain = collapse(sql(sqlSelJobArgDetail, job, 12010002));
  EXPECT_EQ(plain,
            collapse(QStringLiteral(
                "SELECT TPRC.OWNER,TPRC.OBJECT_NAME,TPRC.PROCEDURE_NAME,TARG.ARGUMENT_NAME,TARG.POSITION,"
                "TARG.DATA_TYPE FROM ALL_PROCEDURES TPRC INNER JOIN ALL_ARGUMENTS TARG ON TPRC.OWNER = TARG.OWNER "
                "AND TPRC.OBJECT_ID = TARG.OBJECT_ID AND TPRC.SUBPROGRAM_ID = TARG.SUBPROGRAM_ID WHERE "
                "TARG.POSITION > 0 AND TPRC.OWNER = :OWNER AND TPRC.OBJECT_NAME = :NAME ORDER BY "
                "TPRC.OBJECT_NAME,TPRC.PROCEDURE_NAME,TARG.POSITION")));
  job.ArgumentOption.bPackage = true;
  const QString pkg = collapse(sql(sqlSelJobArgDetail, job, 12010002));
  EXPECT_TRUE(pkg.contains(QLatin1String("AND TPRC.OBJECT_NAME = :NAME AND TPRC.PROCEDURE_NAME = :PRCNAME ORDER BY")))
      << pkg.toStdString();
}

TEST(JobModelDispatch, KindsWithoutBuilderLeaveTheResultAlone) {
  TJobStructure job;
  job.ChainRuleInf.push_back(TChainRuleInf{});
  for (int kind : {int(sqlAlterChainRule), 76, 200, -1}) {
    QString result = QStringLiteral("kept");
    EXPECT_EQ(GetJobSQL(result, kind, job, 12010002), QStringLiteral("kept")) << kind;
    EXPECT_EQ(result, QStringLiteral("kept")) << kind;
  }
  // A kind with a builder replaces the text, even with an empty one.
  QString result = QStringLiteral("old");
  GetJobSQL(result, sqlCreateSchedule, job, 12010002);
  EXPECT_TRUE(result.isEmpty());
}

TEST(JobModelDispatch, RequestsShareNothingAndLeaveTheCallersRecordAsItWas) {
  TJobStructure job;
  TJobInf j;
  j.sSchema = QStringLiteral("SCOTT");
  j.sObject = QStringLiteral("NIGHTLY");
  j.bEnabled = true;
  j.wAction.sSQL = QStringList{QStringLiteral("NULL;")};
  j.wArgument.iArgumentNum = 1;
  j.wArgument.wDetails.push_back({1, QStringLiteral("A"), QStringLiteral("NUMBER"), {}, QStringLiteral("1")});
  job.JobInf.push_back(j);
  job.JobInfOld.push_back(TJobInf{});
  const TJobStructure before = job;
  for (int kind = 0; kind <= 75; ++kind) {
    const QString first = sql(kind, job, 12010002);
    EXPECT_EQ(first, sql(kind, job, 12010002)) << "kind " << kind << " is not repeatable";
  }
  EXPECT_EQ(job.JobInf[0].sObject, before.JobInf[0].sObject);
  EXPECT_EQ(job.JobInf[0].wAction.sSQL, before.JobInf[0].wAction.sSQL);
  EXPECT_EQ(job.JobInf[0].wArgument.wDetails.size(), before.JobInf[0].wArgument.wDetails.size());
  EXPECT_EQ(job.JobInfOld.size(), 1u);
}

TEST(JobModelDispatch, AttributeNames) {
  EXPECT_EQ(GetAttributeName(2), QStringLiteral("COMMENTS"));
  EXPECT_EQ(GetAttributeName(4), QStringLiteral("CREDENTIAL_NAME"));
  EXPECT_EQ(GetAttributeName(65), QStringLiteral("CREDENTIAL_NAME"));
  EXPECT_EQ(GetAttributeName(78), QStringLiteral("WINDOWS_DOMAIN"));
  EXPECT_EQ(GetAttributeName(58), QStringLiteral("EVALUATION_INTERVAL"));
  EXPECT_EQ(GetAttributeName(79), QString());
  EXPECT_EQ(GetAttributeName(-1), QString());
}

}  // namespace
}  // namespace kx
