#include "scheduler/model/kxjob.h"

#include "common/kxutils.h"
#include "scheduler/model/kxjobimpl.h"

#include <array>
#include <utility>

namespace kx {

namespace {

const std::array<const char*, 79> kAttributeNames = {
    "ALLOW_RUNS_IN_RESTRICTED_MODE", "AUTO_DROP", "COMMENTS", "CONNECT_CREDENTIAL_NAME",
    "CREDENTIAL_NAME", "DATABASE_ROLE", "DESTINATION", "DESTINATION_NAME", "END_DATE",
    "EVENT_SPEC", "FOLLOW_DEFAULT_TIMEZONE", "INSTANCE_ID", "INSTANCE_STICKINESS",
    "JOB_ACTION", "JOB_CLASS", "JOB_PRIORITY", "JOB_TYPE", "JOB_WEIGHT", "LOGGING_LEVEL",
    "MAX_FAILURES", "MAX_RUN_DURATION", "MAX_RUNS", "NUMBER_OF_ARGUMENTS",
    "PARALLEL_INSTANCES", "PROGRAM_NAME", "RAISE_EVENTS", "REPEAT_INTERVAL",
    "RESTARTABLE", "SCHEDULE_LIMIT", "SCHEDULE_NAME", "START_DATE",
    "STOP_ON_WINDOW_CLOSE", "STORE_OUTPUT", "JOB_ALL_EVENTS", "JOB_BROKEN",
    "JOB_CHAIN_STALLED", "JOB_COMPLETED", "JOB_DISABLED", "JOB_FAILED",
    "JOB_OVER_MAX_DUR", "JOB_RUN_COMPLETED", "JOB_SCH_LIM_REACHED", "JOB_STARTED",
    "JOB_STOPPED", "JOB_SUCCEEDED", "DETACHED", "PROGRAM_ACTION", "PROGRAM_TYPE",
    "DIRECTORY_PATH", "FILE_NAME", "MIN_FILE_SIZE", "STEADY_STATE_DURATION",
    "LOG_HISTORY", "RESOURCE_CONSUMER_GROUP", "SERVICE", "DURATION", "RESOURCE_PLAN",
    "WINDOW_PRIORITY", "EVALUATION_INTERVAL", "RULE_SET_NAME", "SKIP", "PAUSE",
    "PAUSE_BEFORE", "RESTART_ON_RECOVERY", "RESTART_ON_FAILURE", "CREDENTIAL_NAME",
    "STATE", "AGENT", "CONNECT_INFO", "ENABLED", "HOSTNAME", "PORT", "IP_ADDRESS",
    "GROUP_TYPE", "MEMBER_NAME", "NUMBER_OF_MEMBERS", "USERNAME", "PASSWORD",
    "WINDOWS_DOMAIN"};

// One call: the head line, argument lines given as (exact beginning, value),
// and ");". Each line followed by CR LF.
QString oneCall(const QString& head, std::initializer_list<std::pair<const char*, QString>> args) {
  QStringList lines{head};
  for (const auto& [prefix, value] : args) lines << QString::fromLatin1(prefix) + value;
  lines << QStringLiteral(");");
  return jobimpl::JoinLines(lines);
}

QString attr(int attribute) { return QuoteLiteral(GetAttributeName(attribute)); }

const char* const kSetAttr = "DBMS_SCHEDULER.SET_ATTRIBUTE(";

}  // namespace

QString GetAttributeName(int attribute) {
  if (attribute < 0 || attribute >= int(kAttributeNames.size())) return QString();
  return QString::fromLatin1(kAttributeNames[size_t(attribute)]);
}

namespace jobimpl {

QString Qualified(const QString& schema, const QString& name) { return QualifyName(schema, name, 1); }

QString ObjectName(const QString& schema, const QString& name) { return QuoteLiteral(Qualified(schema, name)); }

QString JoinLines(const QStringList& lines) {
  QString out;
  for (const QString& l : lines) out += l + kCrLf;
  return out;
}

QString JobTypeWord(TJobType type) {
  switch (type) {
    case typPLSQL_BLOCK: return QStringLiteral("PLSQL_BLOCK");
    case typSTORED_PROCEDURE: return QStringLiteral("STORED_PROCEDURE");
    case typEXECUTABLE: return QStringLiteral("EXECUTABLE");
    case typCHAIN: return QStringLiteral("CHAIN");
    case typEXTERNAL_SCRIPT: return QStringLiteral("EXTERNAL_SCRIPT");
    case typSQL_SCRIPT: return QStringLiteral("SQL_SCRIPT");
    case typBACKUP_SCRIPT: return QStringLiteral("BACKUP_SCRIPT");
  }
  return QString();
}

QString LogLevelConstant(TJobLevel level) {
  switch (level) {
    case lvLOGGING_OFF: return QStringLiteral("DBMS_SCHEDULER.LOGGING_OFF");
    case lvLOGGING_RUNS: return QStringLiteral("DBMS_SCHEDULER.LOGGING_RUNS");
    case lvLOGGING_FAILED_RUNS: return QStringLiteral("DBMS_SCHEDULER.LOGGING_FAILED_RUNS");
    case lvLOGGING_FULL: return QStringLiteral("DBMS_SCHEDULER.LOGGING_FULL");
  }
  return QString();
}

QString BoolWord(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString ProcedureAction(const TActionInf& a) {
  if (a.sPackage.isEmpty()) return Qualified(a.sSchema, a.sObject);
  // schema.package.procedure, each part quoted on its own.
  return QualifyName(Qualified(QString(), a.sSchema), Qualified(a.sPackage, a.sObject), 0);
}

QString IntervalDS(const QString& text) {
  return QStringLiteral("INTERVAL ") + QuoteLiteral(text) + QStringLiteral(" DAY TO SECOND");
}

QString MemberList(const TMemberInf& m) {
  QString out;
  for (int i = 0; i < m.iMemberNum && size_t(i) < m.wDetails.size(); ++i) {
    const TMemberDetails& d = m.wDetails[size_t(i)];
    if (i > 0) out += QLatin1Char(',');
    if (!d.sCreObject.isEmpty()) out += Qualified(d.sCreSchema, d.sCreObject) + QLatin1Char('@');
    out += Qualified(d.sSchema, d.sObject);
  }
  return out;
}

QString QueueSpec(TRunTimeType type, const QString& queSchema, const QString& queObject, const QString& queAgent,
                  const QString& fwSchema, const QString& fwObject) {
  if (type == rttQUE) {
    QString spec = Qualified(queSchema, queObject);
    if (!queAgent.isEmpty()) {
      if (!spec.isEmpty()) spec += QStringLiteral(", ");
      spec += QuoteName(queAgent);
    }
    return spec;
  }
  if (type == rttFILEWATCHER) return Qualified(fwSchema, fwObject);
  return QString();
}

bool Request::build(QString& text) {
  if (kind_ >= sqlSelListJob && kind_ <= sqlSelWindows) {
    text = query();
    return true;
  }
  switch (kind_) {
    case sqlCreateJob: text = createJob(); return true;
    case sqlCreateJobCls: text = createJobClass(); return true;
    case sqlCreateProgram: text = createProgram(); return true;
    case sqlCreateSchedule: text = createSchedule(); return true;
    case sqlCreateCredentials: text = createCredential(); return true;
    case sqlCreateFileWatcher: text = createFileWatcher(); return true;
    case sqlCreateDBConnect: text = createDBConnect(); return true;
    case sqlCreateGroup: text = createGroup(); return true;
    case sqlCreateChain: text = createChain(); return true;
    case sqlCreateChainRule: text = createChainRule(); return true;
    case sqlCreateChainStep: text = createChainStep(); return true;
    case sqlAlterJob: text = alterJob(); return true;
    case sqlAlterJobArg: text = alterJobArguments(); return true;
    case sqlAlterJobCls: text = alterJobClass(); return true;
    case sqlAlterProgram: text = alterProgram(); return true;
    case sqlAlterSchedule: text = alterSchedule(); return true;
    case sqlAlterCredentials: text = alterCredential(); return true;
    case sqlAlterFileWatcher: text = alterFileWatcher(); return true;
    case sqlAlterDBConnect: text = alterDBConnect(); return true;
    case sqlAlterGroup: text = alterGroup(); return true;
    case sqlAlterChain: text = alterChain(); return true;
    case sqlAlterChainStep: text = alterChainStep(); return true;
    case sqlAlterRunChainStep: text = alterRunningChainStep(); return true;
    case sqlDropJob: text = dropJob(); return true;
    case sqlDropJobCls:
      text = dropSimple(QStringLiteral("DBMS_SCHEDULER.DROP_JOB_CLASS("), QStringLiteral(" job_class_name => "),
                        Names(job_.JobClassInf), QStringLiteral(",force          => TRUE"));
      return true;
    case sqlDropProgram:
      text = dropSimple(QStringLiteral("DBMS_SCHEDULER.DROP_PROGRAM("), QStringLiteral(" program_name => "),
                        Names(job_.ProgramInf), QStringLiteral(",force        => TRUE"));
      return true;
    case sqlDropSchedule:
      text = dropSimple(QStringLiteral("DBMS_SCHEDULER.DROP_SCHEDULE("), QStringLiteral(" schedule_name => "),
                        Names(job_.ScheduleInf), QStringLiteral(",force         => TRUE"));
      return true;
    case sqlDropCredentials:
      text = dropSimple(ver_ >= 12010002 ? QStringLiteral("DBMS_CREDENTIAL.DROP_CREDENTIAL(")
                                         : QStringLiteral("DBMS_SCHEDULER.DROP_CREDENTIAL("),
                        QStringLiteral(" credential_name => "), Names(job_.CredentialsInf),
                        QStringLiteral(",force           => TRUE"));
      return true;
    case sqlDropFileWatcher:
      text = dropSimple(QStringLiteral("DBMS_SCHEDULER.DROP_FILE_WATCHER("), QStringLiteral(" file_watcher_name => "),
                        Names(job_.FileWatcherInf), QStringLiteral(",force             => TRUE"));
      return true;
    case sqlDropDBConnect:
      text = dropSimple(QStringLiteral("DBMS_SCHEDULER.DROP_DATABASE_DESTINATION("),
                        QStringLiteral(" destination_name  => "), Names(job_.DBConnectInf), QString());
      return true;
    case sqlDropGroup:
      text = dropSimple(QStringLiteral("DBMS_SCHEDULER.DROP_GROUP("), QStringLiteral(" group_name  => "),
                        Names(job_.GroupInf), QStringLiteral(",force       => TRUE"));
      return true;
    case sqlDropChain:
      text = dropSimple(QStringLiteral("DBMS_SCHEDULER.DROP_CHAIN("), QStringLiteral(" chain_name  => "),
                        Names(job_.ChainInf), QStringLiteral(",force       => TRUE"));
      return true;
    case sqlDropChainRule: text = dropChainParts(true); return true;
    case sqlDropChainStep: text = dropChainParts(false); return true;
    case sqlRunJob: text = runJob(); return true;
    case sqlRunChain: text = runChain(); return true;
    case sqlStopJob: text = stopJobs(NameList(Names(job_.JobInf))); return true;
    case sqlStopChain: text = stopJobs(NameList(Names(job_.ChainInf))); return true;
    case sqlStopChainStep: {
      QStringList n;
      for (const auto& e : job_.ChainStepInf)
        n << Qualified(e.sSchema, e.sJobObject) + QLatin1Char('.') + QuoteName(e.sObject);
      text = stopJobs(NameList(n));
      return true;
    }
    case sqlEnable: text = enable(); return true;
    case sqlEnableCredential: text = enableCredential(); return true;
    case sqlDisable: text = disable(); return true;
    case sqlDisableCredential: text = disableCredential(); return true;
    default: return false;  // sqlAlterChainRule and anything unknown
  }
}

}  // namespace jobimpl

QString GetJobSQL(QString& result, int kind, const TJobStructure& job, int serverVersion) {
  jobimpl::Request request(kind, job, serverVersion);
  QString text;
  if (request.build(text)) result = text;
  return result;
}

namespace jobcall {

using jobimpl::ObjectName;

QString SetAttributeBoolean(const QString& schema, const QString& name, int attribute, bool value) {
  return oneCall(QString::fromLatin1(kSetAttr),
                 {{" NAME      =>  ", ObjectName(schema, name)},
                  {",ATTRIBUTE =>  ", attr(attribute)},
                  {",VALUE     =>  ", value ? QStringLiteral("TRUE") : QStringLiteral("FALSE")}});
}

QString SetAttributeExpression(const QString& schema, const QString& name, int attribute, const QString& value) {
  return oneCall(QString::fromLatin1(kSetAttr), {{" NAME      =>  ", ObjectName(schema, name)},
                                                  {",ATTRIBUTE =>  ", attr(attribute)},
                                                  {",VALUE     =>  ", value}});
}

QString SetAttributeString(const QString& schema, const QString& name, int attribute, const QString& value) {
  return SetAttributeExpression(schema, name, attribute, QuoteLiteral(value));
}

QString SetAttributeValuePair(const QString& schema, const QString& name, int attribute, const QString& value,
                              const QString& value2) {
  return oneCall(QString::fromLatin1(kSetAttr), {{" NAME      =>  ", ObjectName(schema, name)},
                                                  {",ATTRIBUTE =>  ", attr(attribute)},
                                                  {",VALUE     =>  ", QuoteLiteral(value)},
                                                  {",VALUE2    =>  ", QuoteLiteral(value2)}});
}

QString SetAttributeNumber(const QString& schema, const QString& name, int attribute, std::int64_t value) {
  return SetAttributeExpression(schema, name, attribute, QString::number(value));
}

QString SetAttributeNull(const QString& schema, const QString& name, int attribute) {
  return oneCall(QStringLiteral("DBMS_SCHEDULER.SET_ATTRIBUTE_NULL("),
                 {{" NAME      =>  ", ObjectName(schema, name)}, {",ATTRIBUTE =>  ", attr(attribute)}});
}

QString SetJobArgumentValue(const QString& schema, const QString& name, int position, const QString& value) {
  return oneCall(QStringLiteral("DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE("),
                 {{" JOB_NAME          =>  ", ObjectName(schema, name)},
                  {",ARGUMENT_POSITION =>  ", QString::number(position)},
                  {",ARGUMENT_VALUE    =>  ", QuoteLiteral(value)}});
}

QString ResetJobArgumentValue(const QString& schema, const QString& name, int position) {
  return oneCall(QStringLiteral("DBMS_SCHEDULER.RESET_JOB_ARGUMENT_VALUE("),
                 {{" JOB_NAME          =>  ", ObjectName(schema, name)},
                  {",ARGUMENT_POSITION =>  ", QString::number(position)}});
}

static QString defineArgument(const QString& schema, const QString& name, const QString& argumentName, int position,
                              const QString& argumentType, const QString* defaultValue) {
  QStringList lines{QStringLiteral("DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT("),
                    QStringLiteral(" PROGRAM_NAME      =>  ") + ObjectName(schema, name),
                    argumentName.isEmpty() ? QStringLiteral(",ARGUMENT_NAME     =>  NULL")
                                           : QStringLiteral(",ARGUMENT_NAME     =>  ") + QuoteLiteral(argumentName),
                    QStringLiteral(",ARGUMENT_POSITION =>  ") + QString::number(position),
                    QStringLiteral(",ARGUMENT_TYPE     =>  ") + QuoteLiteral(argumentType)};
  if (defaultValue) lines << QStringLiteral(",DEFAULT_VALUE     =>  ") + QuoteLiteral(*defaultValue);
  lines << QStringLiteral(",OUT_ARGUMENT      =>  FALSE") << QStringLiteral(");");
  return jobimpl::JoinLines(lines);
}

QString DefineProgramArgument(const QString& schema, const QString& name, const QString& argumentName, int position,
                              const QString& argumentType, const QString& defaultValue) {
  return defineArgument(schema, name, argumentName, position, argumentType, &defaultValue);
}

QString DefineProgramArgumentNoDefault(const QString& schema, const QString& name, const QString& argumentName,
                                       int position, const QString& argumentType) {
  return defineArgument(schema, name, argumentName, position, argumentType, nullptr);
}

QString DropProgramArgument(const QString& schema, const QString& name, int position) {
  return oneCall(QStringLiteral("DBMS_SCHEDULER.DROP_PROGRAM_ARGUMENT("),
                 {{" PROGRAM_NAME      =>  ", ObjectName(schema, name)},
                  {",ARGUMENT_POSITION =>  ", QString::number(position)}});
}

QString UpdateCredentialExpression(const QString& schema, const QString& name, int attribute, const QString& value) {
  return oneCall(QStringLiteral("DBMS_CREDENTIAL.UPDATE_CREDENTIAL("),
                 {{" CREDENTIAL_NAME =>  ", ObjectName(schema, name)},
                  {",ATTRIBUTE       =>  ", attr(attribute)},
                  {",VALUE           =>  ", value}});
}

QString UpdateCredentialString(const QString& schema, const QString& name, int attribute, const QString& value) {
  return UpdateCredentialExpression(schema, name, attribute, QuoteLiteral(value));
}

static QString valueLine(const QString& value, bool isCharValue) {
  if (!isCharValue) return QStringLiteral(",VALUE           =>  ") + value;
  if (value.isEmpty()) return QStringLiteral(",CHAR_VALUE      =>  NULL");
  return QStringLiteral(",CHAR_VALUE      =>  ") + QuoteLiteral(value);
}

QString AlterChainAttribute(const QString& schema, const QString& name, const QString& stepName, int attribute,
                            const QString& value, bool isCharValue) {
  return jobimpl::JoinLines({QStringLiteral("DBMS_SCHEDULER.ALTER_CHAIN("),
                             QStringLiteral(" CHAIN_NAME      =>  ") + ObjectName(schema, name),
                             QStringLiteral(",STEP_NAME       =>  ") + QuoteLiteral(stepName),
                             QStringLiteral(",ATTRIBUTE       =>  ") + attr(attribute),
                             valueLine(value, isCharValue), QStringLiteral(");")});
}

QString AlterRunningChainAttribute(const TChainStepsInf& steps, int attribute, const QString& value,
                                   bool isCharValue) {
  QString jobName = QStringLiteral("''");
  QStringList stepNames;
  if (!steps.empty()) jobName = ObjectName(steps.front().sJobSchema, steps.front().sJobObject);
  for (const auto& s : steps) stepNames << QuoteName(s.sObject);
  return jobimpl::JoinLines({QStringLiteral("DBMS_SCHEDULER.ALTER_RUNNING_CHAIN("),
                             QStringLiteral(" JOB_NAME        =>  ") + jobName,
                             QStringLiteral(",STEP_NAME       =>  ") + QuoteLiteral(stepNames.join(QStringLiteral(", "))),
                             QStringLiteral(",ATTRIBUTE       =>  ") + attr(attribute),
                             valueLine(value, isCharValue), QStringLiteral(");")});
}

QString AddGroupMember(const QString& schema, const QString& name, const QString& member) {
  return oneCall(QStringLiteral("DBMS_SCHEDULER.ADD_GROUP_MEMBER("),
                 {{" GROUP_NAME  =>  ", ObjectName(schema, name)}, {",MEMBER      =>  ", QuoteLiteral(member)}});
}

QString RemoveGroupMember(const QString& schema, const QString& name, const QString& member) {
  return oneCall(QStringLiteral("DBMS_SCHEDULER.REMOVE_GROUP_MEMBER("),
                 {{" GROUP_NAME  =>  ", ObjectName(schema, name)}, {",MEMBER      =>  ", QuoteLiteral(member)}});
}

}  // namespace jobcall
}  // namespace kx
