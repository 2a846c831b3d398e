// Drop, run, stop, enable and disable calls (kinds 56-75): each names every
// entry of its array in one call, except the chain rule and step drops.
#include "common/kxutils.h"
#include "scheduler/model/kxjobimpl.h"

namespace kx::jobimpl {

QString NameList(const QStringList& names) {
  QString out;
  for (const QString& n : names) {
    if (!out.isEmpty()) out += QStringLiteral(", ");
    out += n;
  }
  return QuoteLiteral(out);
}


QString Request::dropSimple(const QString& head, const QString& nameLine, const QStringList& names,
                            const QString& forceLine) {
  lines_.clear();
  lines_ << head << nameLine + NameList(names);
  if (!forceLine.isEmpty() && job_.DropOption.bForce) lines_ << forceLine;
  lines_ << QStringLiteral(");");
  return result();
}

QString Request::dropJob() {
  QStringList names;
  AddNames(names, job_.JobInf);
  lines_.clear();
  lines_ << QStringLiteral("DBMS_SCHEDULER.DROP_JOB(") << QStringLiteral(" job_name          => ") + NameList(names);
  if (job_.DropOption.bForce) lines_ << QStringLiteral(",force             => TRUE");
  if (job_.DropOption.bDefer) lines_ << QStringLiteral(",defer             => TRUE");
  if (!job_.DropOption.sCommit.isEmpty())
    lines_ << QStringLiteral(",commit_semantics  => ") + QuoteLiteral(job_.DropOption.sCommit);
  lines_ << QStringLiteral(");");
  return result();
}

QString Request::dropChainParts(bool rules) {
  lines_.clear();
  auto one = [&](const QString& chain, const QString& name) {
    lines_ << (rules ? QStringLiteral("DBMS_SCHEDULER.DROP_CHAIN_RULE(") : QStringLiteral("DBMS_SCHEDULER.DROP_CHAIN_STEP("));
    lines_ << QStringLiteral("  chain_name => ") + QuoteLiteral(QuoteName(chain));
    lines_ << (rules ? QStringLiteral(", rule_name  => ") : QStringLiteral(", step_name  => ")) +
                  QuoteLiteral(QuoteName(name));
    if (job_.DropOption.bForce) lines_ << QStringLiteral(",force       => TRUE");
    lines_ << QStringLiteral(");");
  };
  if (rules)
    for (const auto& r : job_.ChainRuleInf) one(r.sChainObject, r.sObject);
  else
    for (const auto& s : job_.ChainStepInf) one(s.sChainObject, s.sObject);
  return result();
}

QString Request::runJob() {
  QStringList names;
  AddNames(names, job_.JobInf);
  lines_.clear();
  lines_ << QStringLiteral("DBMS_SCHEDULER.RUN_JOB(") << QStringLiteral(" job_name            => ") + NameList(names);
  if (!job_.RunOption.bUseCurrent) lines_ << QStringLiteral(",use_current_session => FALSE");
  lines_ << QStringLiteral(");");
  return result();
}

QString Request::runChain() {
  const TRunChainOption& r = job_.RunChainOption;
  lines_.clear();
  const QString chain = Qualified(r.sChainSchema, r.sChainName);
  QString startSteps;
  if (r.bSpecify) {
    for (const TStepInf& s : r.wStepInf) {
      if (!startSteps.isEmpty()) startSteps += QStringLiteral(", ");
      startSteps += QuoteName(s.sStepName);
    }
  } else if (r.bMiddle) {
    lines_ << QStringLiteral("wStepList := sys.scheduler$_step_type_list(");
    bool first = true;
    for (const TStepInf& s : r.wStepInf) {
      // "FAILED" carries its error number; the test is exact, as the server's word is.
      const QString state = s.sState == QLatin1String("FAILED")
                                ? s.sState + QLatin1Char(' ') + QString::number(s.iErrNo)
                                : s.sState;
      lines_ << QString(first ? QString() : QStringLiteral(", ")) + QStringLiteral("sys.scheduler$_step_type(") +
                    QuoteLiteral(QuoteName(s.sStepName)) + QStringLiteral(", ") + QuoteLiteral(state) +
                    QLatin1Char(')');
      first = false;
    }
    lines_ << QStringLiteral(");");
  }
  lines_ << QStringLiteral("DBMS_SCHEDULER.RUN_CHAIN(");
  lines_ << QStringLiteral(" CHAIN_NAME      => ") + QuoteLiteral(chain);
  if (r.bSpecify)
    lines_ << (startSteps.isEmpty() ? QStringLiteral(",START_STEPS     => NULL")
                                    : QStringLiteral(",START_STEPS     => ") + QuoteLiteral(startSteps));
  if (r.bMiddle) lines_ << QStringLiteral(",STEP_STATE_LIST => wStepList");
  if (!r.sJobName.isEmpty()) lines_ << QStringLiteral(",JOB_NAME        => ") + QuoteLiteral(QuoteName(r.sJobName));
  lines_ << QStringLiteral(");");
  return result();
}

QString Request::stopJobs(const QString& names) {
  lines_.clear();
  lines_ << QStringLiteral("DBMS_SCHEDULER.STOP_JOB(") << QStringLiteral(" job_name          => ") + names;
  if (job_.StopOption.bForce) lines_ << QStringLiteral(",force             => TRUE");
  if (!job_.StopOption.sCommit.isEmpty())
    lines_ << QStringLiteral(",commit_semantics  => ") + QuoteLiteral(job_.StopOption.sCommit);
  lines_ << QStringLiteral(");");
  return result();
}

QString Request::enableDisableList() const {
  QStringList names;
  AddNames(names, job_.JobInf);
  AddNames(names, job_.ProgramInf);
  AddNames(names, job_.CredentialsInf);
  AddNames(names, job_.FileWatcherInf);
  AddNames(names, job_.DBConnectInf);
  AddNames(names, job_.GroupInf);
  AddNames(names, job_.ChainInf);
  return NameList(names);
}

QString Request::enable() {
  lines_.clear();
  lines_ << QStringLiteral("DBMS_SCHEDULER.ENABLE(") << QStringLiteral(" name             => ") + enableDisableList();
  if (!job_.EnableOption.sCommit.isEmpty())
    lines_ << QStringLiteral(",commit_semantics => ") + QuoteLiteral(job_.EnableOption.sCommit);
  lines_ << QStringLiteral(");");
  return result();
}

QString Request::disable() {
  lines_.clear();
  lines_ << QStringLiteral("DBMS_SCHEDULER.DISABLE(") << QStringLiteral(" name             => ") + enableDisableList();
  if (job_.DisableOption.bForce) lines_ << QStringLiteral(",force            => TRUE");
  if (!job_.DisableOption.sCommit.isEmpty())
    lines_ << QStringLiteral(",commit_semantics => ") + QuoteLiteral(job_.DisableOption.sCommit);
  lines_ << QStringLiteral(");");
  return result();
}

QString Request::enableCredential() {
  QStringList names;
  AddNames(names, job_.CredentialsInf);
  lines_.clear();
  lines_ << QStringLiteral("DBMS_CREDENTIAL.ENABLE_CREDENTIAL(")
         << QStringLiteral(" credential_name => ") + NameList(names) << QStringLiteral(");");
  return result();
}

QString Request::disableCredential() {
  QStringList names;
  AddNames(names, job_.CredentialsInf);
  lines_.clear();
  lines_ << QStringLiteral("DBMS_CREDENTIAL.DISABLE_CREDENTIAL(")
         << QStringLiteral(" credential_name => ") + NameList(names);
  if (job_.DisableOption.bForce) lines_ << QStringLiteral(",force           => TRUE");
  lines_ << QStringLiteral(");");
  return result();
}

}  // namespace kx::jobimpl
