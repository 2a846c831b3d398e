// The create calls of the scheduler model (kinds 32-42): one create call per
// entry of the kind's array, then its follow-up calls (argument values or
// definitions, chain step settings, ENABLE or DISABLE).
#include "common/kxutils.h"
#include "scheduler/model/kxjobimpl.h"

namespace kx::jobimpl {

namespace {

QString actionText(const TActionInf& a, bool chainIsEmpty) {
  switch (a.wActionType) {
    case actPLSQL_BLOCK:
    case actEXTERNAL_SCRIPT:
    case actSQL_SCRIPT:
    case actBACKUP_SCRIPT:
      return JoinLines(a.sSQL);
    case actEXECUTABLE:
      return a.sFile;
    case actCHAIN:
      if (chainIsEmpty) return QString();
      [[fallthrough]];
    case actSTORED_PROCEDURE:
      if (!a.sObject.isEmpty()) return ProcedureAction(a);
      return a.sRemote;
  }
  return QString();
}

// The call forms of CREATE_JOB: 1, 4, 5 name their own action (repeating,
// by schedule, once); 2, 3, 6 run a program (by schedule, repeating, once).
int createJobForm(const TJobInf& j) {
  const bool ownAction = j.wJobType != typSTORED_PROCEDURE || !j.wAction.sObject.isEmpty() ||
                         !j.wAction.sRemote.isEmpty();
  if (ownAction) {
    if (!j.sSchObject.isEmpty()) return 4;
    return j.sRepeat.isEmpty() ? 5 : 1;
  }
  if (!j.sPgObject.isEmpty()) {
    if (!j.sSchObject.isEmpty()) return 2;
    return j.sRepeat.isEmpty() ? 6 : 3;
  }
  return 0;
}

bool in(int form, std::initializer_list<int> forms) {
  for (int f : forms)
    if (f == form) return true;
  return false;
}

}  // namespace

QString Request::createJob() {
  lines_.clear();
  for (const TJobInf& j : job_.JobInf) {
    const int form = createJobForm(j);
    const QString program = Qualified(j.sPgSchema, j.sPgObject);
    const QString schedule = Qualified(j.sSchSchema, j.sSchObject);
    const QString type = JobTypeWord(j.wJobType);
    const QString action = actionText(j.wAction, false);
    const QString queue = in(form, {5, 6}) ? QueueSpec(j.wRunTimeType, j.sQueSchema, j.sQueObject, j.sQueAgent,
                                                         j.sFWSchema, j.sFWObject)
                                            : QString();
    const QString style = j.wJobStyle == styREGULAR       ? QStringLiteral("REGULAR")
                          : j.wJobStyle == styLIGHTWEIGHT ? QStringLiteral("LIGHTWEIGHT")
                                                          : QString();
    lines_ << QStringLiteral("DBMS_SCHEDULER.CREATE_JOB(");
    lines_ << QStringLiteral(" job_name            => ") + ObjectName(j.sSchema, j.sObject);
    if (in(form, {2, 3, 6}) && !program.isEmpty())
      lines_ << QStringLiteral(",program_name        => ") + QuoteLiteral(program);
    if (in(form, {2, 4}) && !schedule.isEmpty())
      lines_ << QStringLiteral(",schedule_name       => ") + QuoteLiteral(schedule);
    if (in(form, {1, 4, 5})) {
      if (!type.isEmpty()) lines_ << QStringLiteral(",job_type            => ") + QuoteLiteral(type);
      if (!action.isEmpty()) lines_ << QStringLiteral(",job_action          => ") + QuoteLiteral(action);
      lines_ << QStringLiteral(",number_of_arguments => ") + QString::number(j.wArgument.iArgumentNum);
    }
    if (in(form, {1, 3, 5, 6}) && !j.sStDate.isEmpty())
      lines_ << QStringLiteral(",start_date          => ") + j.sStDate;
    if (in(form, {1, 3}) && !j.sRepeat.isEmpty())
      lines_ << QStringLiteral(",repeat_interval     => ") + QuoteLiteral(j.sRepeat);
    if (in(form, {5, 6})) {
      if (!j.sCond.isEmpty()) lines_ << QStringLiteral(",event_condition     => ") + QuoteLiteral(j.sCond);
      if (!queue.isEmpty()) lines_ << QStringLiteral(",queue_spec          => ") + QuoteLiteral(queue);
    }
    if (in(form, {1, 3, 5, 6}) && !j.sEdDate.isEmpty())
      lines_ << QStringLiteral(",end_date            => ") + j.sEdDate;
    if (!j.sClsObject.isEmpty()) lines_ << QStringLiteral(",job_class           => ") + QuoteLiteral(j.sClsObject);
    lines_ << QStringLiteral(",enabled             => FALSE");
    lines_ << (j.bAutoDrop ? QStringLiteral(",auto_drop           => TRUE")
                           : QStringLiteral(",auto_drop           => FALSE"));
    if (!j.sComment.isEmpty()) lines_ << QStringLiteral(",comments            => ") + QuoteLiteral(j.sComment);
    if (in(form, {2, 3}) && ver_ >= 10000000 && !style.isEmpty())
      lines_ << QStringLiteral(",job_style           => ") + QuoteLiteral(style);
    lines_ << QStringLiteral(");");
    for (int i = 0; i < j.wArgument.iArgumentNum && size_t(i) < j.wArgument.wDetails.size(); ++i) {
      const TArgumentDetails& a = j.wArgument.wDetails[size_t(i)];
      lines_ << jobcall::SetJobArgumentValue(j.sSchema, j.sObject, a.iPos, a.sValue);
    }
    // Created disabled; switched on only once every argument value is set.
    if (j.bEnabled) appendNested([this] { return enable(); });
  }
  return result();
}

QString Request::createJobClass() {
  lines_.clear();
  for (const TJobClassInf& c : job_.JobClassInf) {
    lines_ << QStringLiteral("DBMS_SCHEDULER.CREATE_JOB_CLASS(");
    lines_ << QStringLiteral(" job_class_name          => ") + QuoteLiteral(Qualified(QString(), c.sObject));
    if (!c.sResource.isEmpty()) lines_ << QStringLiteral(",resource_consumer_group => ") + QuoteLiteral(c.sResource);
    if (!c.sService.isEmpty()) lines_ << QStringLiteral(",service                 => ") + QuoteLiteral(c.sService);
    lines_ << QStringLiteral(",logging_level           => ") + LogLevelConstant(c.wLogLevel);
    lines_ << QStringLiteral(",log_history             => ") + QString::number(c.iLogHistory);
    lines_ << QStringLiteral(",comments                => ") + QuoteLiteral(c.sComment);
    lines_ << QStringLiteral(");");
  }
  return result();
}

QString Request::createProgram() {
  lines_.clear();
  for (const TProgramInf& p : job_.ProgramInf) {
    lines_ << QStringLiteral("DBMS_SCHEDULER.CREATE_PROGRAM(");
    lines_ << QStringLiteral(" program_name        => ") + ObjectName(p.sSchema, p.sObject);
    lines_ << QStringLiteral(",program_type        => ") +
                  QuoteLiteral(p.wJobType == typCHAIN ? QString() : JobTypeWord(p.wJobType));
    lines_ << QStringLiteral(",program_action      => ") + QuoteLiteral(actionText(p.wAction, true));
    lines_ << QStringLiteral(",number_of_arguments => ") + QString::number(p.wArgument.iArgumentNum);
    lines_ << QStringLiteral(",enabled             => FALSE");
    if (!p.sComment.isEmpty()) lines_ << QStringLiteral(",comments            => ") + QuoteLiteral(p.sComment);
    lines_ << QStringLiteral(");");
    for (int i = 0; i < p.wArgument.iArgumentNum && size_t(i) < p.wArgument.wDetails.size(); ++i) {
      const TArgumentDetails& a = p.wArgument.wDetails[size_t(i)];
      const QString argName = a.sName.isEmpty() ? QString() : QuoteName(a.sName);
      lines_ << (a.sDefault.isEmpty()
                     ? jobcall::DefineProgramArgumentNoDefault(p.sSchema, p.sObject, argName, a.iPos, a.sType)
                     : jobcall::DefineProgramArgument(p.sSchema, p.sObject, argName, a.iPos, a.sType, a.sDefault));
    }
    if (p.bEnabled) appendNested([this] { return enable(); });
  }
  return result();
}

QString Request::createSchedule() {
  lines_.clear();
  for (const TScheduleInf& s : job_.ScheduleInf) {
    const bool repeat = s.wRunTimeType == rttREPEAT;
    const bool event = s.wRunTimeType == rttQUE || s.wRunTimeType == rttFILEWATCHER;
    if (!repeat && !event) continue;
    lines_ << (repeat ? QStringLiteral("DBMS_SCHEDULER.CREATE_SCHEDULE(")
                      : QStringLiteral("DBMS_SCHEDULER.CREATE_EVENT_SCHEDULE("));
    lines_ << QStringLiteral(" schedule_name   => ") + ObjectName(s.sSchema, s.sObject);
    if (!s.sStDate.isEmpty()) lines_ << QStringLiteral(",start_date      => ") + s.sStDate;
    if (repeat) lines_ << QStringLiteral(",repeat_interval => ") + QuoteLiteral(s.sRepeat);
    if (event) {
      if (!s.sCond.isEmpty()) lines_ << QStringLiteral(",event_condition => ") + QuoteLiteral(s.sCond);
      lines_ << QStringLiteral(",queue_spec      => ") +
                    QuoteLiteral(QueueSpec(s.wRunTimeType, s.sQueSchema, s.sQueObject, s.sQueAgent, s.sFWSchema,
                                           s.sFWObject));
    }
    if (!s.sEdDate.isEmpty()) lines_ << QStringLiteral(",end_date        => ") + s.sEdDate;
    if (!s.sComment.isEmpty()) lines_ << QStringLiteral(",comments        => ") + QuoteLiteral(s.sComment);
    lines_ << QStringLiteral(");");
  }
  return result();
}

QString Request::createCredential() {
  lines_.clear();
  const bool v12 = ver_ >= 12010002;
  for (const TCredentialInf& c : job_.CredentialsInf) {
    lines_ << (v12 ? QStringLiteral("DBMS_CREDENTIAL.CREATE_CREDENTIAL(")
                   : QStringLiteral("DBMS_SCHEDULER.CREATE_CREDENTIAL("));
    lines_ << QStringLiteral(" credential_name => ") + ObjectName(c.sSchema, c.sObject);
    lines_ << QStringLiteral(",username        => ") + QuoteLiteral(c.sUserName);
    lines_ << (c.sPassword.isEmpty() ? QStringLiteral(",password        => NULL")
                                     : QStringLiteral(",password        => ") + QuoteLiteral(c.sPassword));
    if (!c.sDBRole.isEmpty()) lines_ << QStringLiteral(",database_role   => ") + QuoteLiteral(c.sDBRole);
    if (!c.sWinDomain.isEmpty()) lines_ << QStringLiteral(",windows_domain  => ") + QuoteLiteral(c.sWinDomain);
    if (!c.sComment.isEmpty()) lines_ << QStringLiteral(",comments        => ") + QuoteLiteral(c.sComment);
    if (v12)
      lines_ << (c.bEnabled ? QStringLiteral(",enabled         => TRUE") : QStringLiteral(",enabled         => FALSE"));
    lines_ << QStringLiteral(");");
  }
  return result();
}

QString Request::createFileWatcher() {
  lines_.clear();
  for (const TFileWatcherInf& f : job_.FileWatcherInf) {
    lines_ << QStringLiteral("DBMS_SCHEDULER.CREATE_FILE_WATCHER(");
    lines_ << QStringLiteral(" file_watcher_name     => ") + ObjectName(f.sSchema, f.sObject);
    lines_ << QStringLiteral(",directory_path        => ") + QuoteLiteral(f.sDirPath);
    lines_ << QStringLiteral(",file_name             => ") + QuoteLiteral(f.sFile);
    lines_ << QStringLiteral(",credential_name       => ") + ObjectName(f.sCreSchema, f.sCreObject);
    lines_ << (f.sDesObject.isEmpty() ? QStringLiteral(",destination           => NULL")
                                      : QStringLiteral(",destination           => ") +
                                            ObjectName(f.sDesSchema, f.sDesObject));
    lines_ << QStringLiteral(",min_file_size         => ") + QString::number(f.iFileMinSize);
    lines_ << (f.bFilePeriodNull ? QStringLiteral(",steady_state_duration => NULL")
                                 : QStringLiteral(",steady_state_duration => ") + IntervalDS(f.sFilePeriod));
    lines_ << (f.sComment.isEmpty() ? QStringLiteral(",comments              => NULL")
                                    : QStringLiteral(",comments              => ") + QuoteLiteral(f.sComment));
    lines_ << (f.bEnabled ? QStringLiteral(",enabled               => TRUE")
                          : QStringLiteral(",enabled               => FALSE"));
    lines_ << QStringLiteral(");");
  }
  return result();
}

QString Request::createDBConnect() {
  lines_.clear();
  for (const TDBConnectInf& d : job_.DBConnectInf) {
    lines_ << QStringLiteral("DBMS_SCHEDULER.CREATE_DATABASE_DESTINATION(");
    lines_ << QStringLiteral(" destination_name  => ") + ObjectName(d.sSchema, d.sObject);
    lines_ << QStringLiteral(",agent             => ") + ObjectName(d.sAgtSchema, d.sAgtObject);
    lines_ << QStringLiteral(",tns_name          => ") + QuoteLiteral(d.sConnect);
    lines_ << (d.sComment.isEmpty() ? QStringLiteral(",comments          => NULL")
                                    : QStringLiteral(",comments          => ") + QuoteLiteral(d.sComment));
    lines_ << QStringLiteral(");");
    appendEnableDisable(d.bEnabled);
  }
  return result();
}

QString Request::createGroup() {
  lines_.clear();
  for (const TGroupInf& g : job_.GroupInf) {
    const QString members = MemberList(g.wMemberInf);
    lines_ << QStringLiteral("DBMS_SCHEDULER.CREATE_GROUP(");
    lines_ << QStringLiteral(" group_name  => ") + ObjectName(g.sSchema, g.sObject);
    lines_ << QStringLiteral(",group_type  => ") + QuoteLiteral(g.sGroupType);
    lines_ << (members.isEmpty() ? QStringLiteral(",member      => NULL")
                                 : QStringLiteral(",member      => ") + QuoteLiteral(members));
    lines_ << (g.sComment.isEmpty() ? QStringLiteral(",comments    => NULL")
                                    : QStringLiteral(",comments    => ") + QuoteLiteral(g.sComment));
    lines_ << QStringLiteral(");");
    appendEnableDisable(g.bEnabled);
  }
  return result();
}

QString Request::createChain() {
  lines_.clear();
  for (const TChainInf& c : job_.ChainInf) {
    lines_ << QStringLiteral("DBMS_SCHEDULER.create_chain(");
    lines_ << QStringLiteral(" chain_name          => ") + ObjectName(c.sSchema, c.sObject);
    if (!c.sEvaluationInterval.isEmpty())
      lines_ << QStringLiteral(",evaluation_interval => ") + IntervalDS(c.sEvaluationInterval);
    if (!c.sComment.isEmpty()) lines_ << QStringLiteral(",comments            => ") + QuoteLiteral(c.sComment);
    lines_ << QStringLiteral(");");
    if (c.bEnabled) appendNested([this] { return enable(); });
  }
  return result();
}

QString Request::createChainRule() {
  lines_.clear();
  for (const TChainRuleInf& r : job_.ChainRuleInf) {
    lines_ << QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_RULE(");
    if (!r.sChainObject.isEmpty())
      lines_ << QStringLiteral("  chain_name          => ") + ObjectName(r.sChainSchema, r.sChainObject);
    if (!r.sObject.isEmpty()) lines_ << QStringLiteral(", rule_name           => ") + QuoteLiteral(r.sObject);
    if (!r.sCondition.isEmpty()) lines_ << QStringLiteral(", condition           => ") + QuoteLiteral(r.sCondition);
    if (!r.sAction.isEmpty()) lines_ << QStringLiteral(", action              => ") + QuoteLiteral(r.sAction);
    if (!r.sComment.isEmpty()) lines_ << QStringLiteral(", comments            => ") + QuoteLiteral(r.sComment);
    lines_ << QStringLiteral(");");
  }
  return result();
}

QString Request::createChainStep() {
  lines_.clear();
  for (const TChainStepInf& s : job_.ChainStepInf) {
    const bool eventStep = s.sStepType == QLatin1String("EVENT_SCHEDULE");
    lines_ << (eventStep ? QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_EVENT_STEP(")
                         : QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_STEP("));
    if (!s.sChainObject.isEmpty())
      lines_ << QStringLiteral("  chain_name          => ") + ObjectName(s.sChainSchema, s.sChainObject);
    if (!s.sObject.isEmpty()) lines_ << QStringLiteral(", step_name           => ") + QuoteLiteral(s.sObject);
    if (!s.sProgramObject.isEmpty()) {
      if (s.sChainSchema.isEmpty())
        lines_ << QStringLiteral(", program_name        => ") + ObjectName(QString(), s.sProgramObject);
      else if (!eventStep)
        lines_ << QStringLiteral(", program_name        => ") + ObjectName(s.sProgramSchema, s.sProgramObject);
      else
        lines_ << QStringLiteral(", event_schedule_name => ") + ObjectName(s.sProgramSchema, s.sProgramObject);
    }
    lines_ << QStringLiteral(");");
    auto set = [&](int attribute, const QString& value, bool isChar) {
      lines_ << jobcall::AlterChainAttribute(s.sChainSchema, s.sChainObject, s.sObject, attribute, value, isChar);
    };
    if (ver_ >= 11020000 && !s.sCreObject.isEmpty())
      set(jaSTEP_CREDENTIAL_NAME, Qualified(s.sCreSchema, s.sCreObject), true);
    if (ver_ >= 11020000 && !s.sDesObject.isEmpty())
      set(jaDESTINATION_NAME, Qualified(s.sDesSchema, s.sDesObject), true);
    set(jaSKIP, BoolWord(s.bSkip), false);
    set(jaPAUSE, BoolWord(s.bPause), false);
    if (ver_ >= 11020002) set(jaPAUSE_BEFORE, BoolWord(s.bPauseBefore), false);
    set(jaRESTART_ON_RECOVERY, BoolWord(s.bRestartOnRecovery), false);
    if (ver_ >= 11020000) set(jaRESTART_ON_FAILURE, BoolWord(s.bRestartOnFailure), false);
  }
  return result();
}

}  // namespace kx::jobimpl
