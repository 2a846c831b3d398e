// The alter calls of the scheduler model (kinds 43-55): each compares the
// edited entry with the loaded one and emits a call only for what differs.
#include "common/kxutils.h"
#include "scheduler/model/kxjobimpl.h"

namespace kx::jobimpl {

namespace {

using namespace jobcall;

bool membersDiffer(const TMemberInf& a, const TMemberInf& b) {
  if (a.iMemberNum != b.iMemberNum) return true;
  for (int i = 0; i < a.iMemberNum && size_t(i) < a.wDetails.size() && size_t(i) < b.wDetails.size(); ++i) {
    const TMemberDetails& x = a.wDetails[size_t(i)];
    const TMemberDetails& y = b.wDetails[size_t(i)];
    if (x.sCreSchema != y.sCreSchema || x.sCreObject != y.sCreObject || x.sSchema != y.sSchema ||
        x.sObject != y.sObject)
      return true;
  }
  return false;
}

// The step settings that differ, as (attribute, value, is-char) in the order
// they are sent; shared by the chain and the running chain alters.
struct StepChange {
  int attribute;
  QString value;
  bool isChar;
};

std::vector<StepChange> stepChanges(const TChainStepInf& n, const TChainStepInf& o, int ver) {
  std::vector<StepChange> out;
  if (ver >= 11020000 && (n.sCreSchema != o.sCreSchema || n.sCreObject != o.sCreObject))
    out.push_back({jaSTEP_CREDENTIAL_NAME, Qualified(n.sCreSchema, n.sCreObject), true});
  if (ver >= 11020000 && (n.sDesSchema != o.sDesSchema || n.sDesObject != o.sDesObject))
    out.push_back({jaDESTINATION_NAME, Qualified(n.sDesSchema, n.sDesObject), true});
  if (n.bSkip != o.bSkip) out.push_back({jaSKIP, BoolWord(n.bSkip), false});
  if (n.bPause != o.bPause) out.push_back({jaPAUSE, BoolWord(n.bPause), false});
  if (ver >= 11020002 && n.bPauseBefore != o.bPauseBefore)
    out.push_back({jaPAUSE_BEFORE, BoolWord(n.bPauseBefore), false});
  if (n.bRestartOnRecovery != o.bRestartOnRecovery)
    out.push_back({jaRESTART_ON_RECOVERY, BoolWord(n.bRestartOnRecovery), false});
  if (ver >= 11020000 && n.bRestartOnFailure != o.bRestartOnFailure)
    out.push_back({jaRESTART_ON_FAILURE, BoolWord(n.bRestartOnFailure), false});
  return out;
}

}  // namespace

QString Request::alterJobArguments() {
  lines_.clear();
  for (size_t i = 0; i < job_.JobInf.size() && i < job_.JobInfOld.size(); ++i) {
    const TJobInf& n = job_.JobInf[i];
    const TJobInf& o = job_.JobInfOld[i];
    for (int p = 1; p <= o.wArgument.iArgumentNum; ++p) lines_ << ResetJobArgumentValue(n.sSchema, n.sObject, p);
    if (n.sPgObject.isEmpty())
      lines_ << SetAttributeNumber(n.sSchema, n.sObject, jaNUMBER_OF_ARGUMENTS, n.wArgument.iArgumentNum);
    for (int a = 0; a < n.wArgument.iArgumentNum && size_t(a) < n.wArgument.wDetails.size(); ++a)
      lines_ << SetJobArgumentValue(n.sSchema, n.sObject, n.wArgument.wDetails[size_t(a)].iPos,
                                    n.wArgument.wDetails[size_t(a)].sValue);
  }
  return result();
}

QString Request::alterJobClass() {
  lines_.clear();
  for (size_t i = 0; i < job_.JobClassInf.size() && i < job_.JobClassInfOld.size(); ++i) {
    const TJobClassInf& n = job_.JobClassInf[i];
    const TJobClassInf& o = job_.JobClassInfOld[i];
    auto strOrNull = [&](int attribute, const QString& value) {
      lines_ << (value.isEmpty() ? SetAttributeNull(n.sSchema, n.sObject, attribute)
                                 : SetAttributeString(n.sSchema, n.sObject, attribute, value));
    };
    if (n.sResource != o.sResource) strOrNull(jaRESOURCE_CONSUMER_GROUP, n.sResource);
    if (n.sService != o.sService) strOrNull(jaSERVICE, n.sService);
    if (n.wLogLevel != o.wLogLevel)
      lines_ << SetAttributeExpression(n.sSchema, n.sObject, jaLOGGING_LEVEL, LogLevelConstant(n.wLogLevel));
    if (n.iLogHistory != o.iLogHistory)
      lines_ << SetAttributeNumber(n.sSchema, n.sObject, jaLOG_HISTORY, n.iLogHistory);
    if (n.sComment != o.sComment) lines_ << SetAttributeString(n.sSchema, n.sObject, jaCOMMENTS, n.sComment);
  }
  return result();
}

QString Request::alterProgram() {
  lines_.clear();
  bool emitted = false;
  for (size_t i = 0; i < job_.ProgramInf.size() && i < job_.ProgramInfOld.size(); ++i) {
    const TProgramInf& n = job_.ProgramInf[i];
    const TProgramInf& o = job_.ProgramInfOld[i];
    auto put = [&](const QString& call) {
      lines_ << call;
      emitted = true;
    };
    const bool anyFlag = n.bTypeChange || n.bActionChange || n.bArgInit || n.bArgUpd;
    const bool countDiffers = o.wArgument.iArgumentNum != n.wArgument.iArgumentNum;
    // A change to an enabled program is made while it is disabled.
    if (o.bEnabled) appendNested([this] { return disable(); });
    if (n.bArgInit || (n.bArgUpd && countDiffers))
      for (int p = 1; p <= o.wArgument.iArgumentNum; ++p) put(DropProgramArgument(n.sSchema, n.sObject, p));
    if (n.bTypeChange)
      put(SetAttributeString(n.sSchema, n.sObject, jaPROGRAM_TYPE, JobTypeWord(n.wJobType)));
    const TActionInf& a = n.wAction;
    switch (a.wActionType) {
      case actPLSQL_BLOCK:
      case actEXTERNAL_SCRIPT:
      case actSQL_SCRIPT:
      case actBACKUP_SCRIPT:
        if (n.bTypeChange || n.bActionChange || JoinLines(o.wAction.sSQL) != JoinLines(a.sSQL))
          put(SetAttributeString(n.sSchema, n.sObject, jaPROGRAM_ACTION, JoinLines(a.sSQL)));
        break;
      case actSTORED_PROCEDURE:
        if (n.bTypeChange || n.bActionChange || n.bArgInit) {
          if (!a.sObject.isEmpty())
            put(SetAttributeString(n.sSchema, n.sObject, jaPROGRAM_ACTION, ProcedureAction(a)));
          else if (!a.sRemote.isEmpty())
            put(SetAttributeString(n.sSchema, n.sObject, jaPROGRAM_ACTION, a.sRemote));
        }
        break;
      case actEXECUTABLE:
        if (n.bTypeChange || n.bActionChange || o.wAction.sFile != a.sFile)
          put(SetAttributeString(n.sSchema, n.sObject, jaPROGRAM_ACTION, a.sFile));
        break;
      case actCHAIN:
        break;
    }
    if (n.bTypeChange || n.bActionChange || n.bArgInit || (n.bArgUpd && countDiffers))
      put(SetAttributeNumber(n.sSchema, n.sObject, jaNUMBER_OF_ARGUMENTS, n.wArgument.iArgumentNum));
    if (n.sComment != o.sComment) put(SetAttributeString(n.sSchema, n.sObject, jaCOMMENTS, n.sComment));
    if (anyFlag)
      for (int k = 0; k < n.wArgument.iArgumentNum && size_t(k) < n.wArgument.wDetails.size(); ++k) {
        const TArgumentDetails& d = n.wArgument.wDetails[size_t(k)];
        const QString argName = d.sName.isEmpty() ? QString() : QuoteName(d.sName);
        put(d.sDefault.isEmpty()
                 ? DefineProgramArgumentNoDefault(n.sSchema, n.sObject, argName, d.iPos, d.sType)
                 : DefineProgramArgument(n.sSchema, n.sObject, argName, d.iPos, d.sType, d.sDefault));
      }
    if (n.bEnabled) appendNested([this] { return enable(); });
    if (!emitted && o.bEnabled == n.bEnabled) lines_.clear();
  }
  return result();
}

QString Request::alterSchedule() {
  lines_.clear();
  for (size_t i = 0; i < job_.ScheduleInf.size() && i < job_.ScheduleInfOld.size(); ++i) {
    const TScheduleInf& n = job_.ScheduleInf[i];
    const TScheduleInf& o = job_.ScheduleInfOld[i];
    const QString& s = n.sSchema;
    const QString& nm = n.sObject;
    const bool typeDiffers = o.wRunTimeType != n.wRunTimeType;
    auto dates = [&] {
      if (n.sStDate != o.sStDate)
        lines_ << (n.sStDate.isEmpty() ? SetAttributeNull(s, nm, jaSTART_DATE)
                                       : SetAttributeExpression(s, nm, jaSTART_DATE, n.sStDate));
      if (n.sEdDate != o.sEdDate)
        lines_ << (n.sEdDate.isEmpty() ? SetAttributeNull(s, nm, jaEND_DATE)
                                       : SetAttributeExpression(s, nm, jaEND_DATE, n.sEdDate));
      if (n.sComment != o.sComment) lines_ << SetAttributeString(s, nm, jaCOMMENTS, n.sComment);
    };
    if (n.wRunTimeType == rttREPEAT) {
      if (typeDiffers || n.sRepeat != o.sRepeat) {
        if (!n.sRepeat.isEmpty())
          lines_ << SetAttributeString(s, nm, jaREPEAT_INTERVAL, n.sRepeat);
        else
          lines_ << SetAttributeNull(s, nm, typeDiffers ? jaEVENT_SPEC : jaREPEAT_INTERVAL);
      }
      dates();
    } else if (n.wRunTimeType == rttQUE || n.wRunTimeType == rttFILEWATCHER) {
      if (o.wRunTimeType == rttFILEWATCHER && n.wRunTimeType == rttQUE) lines_ << SetAttributeNull(s, nm, jaEVENT_SPEC);
      if (o.wRunTimeType == rttREPEAT && o.sRepeat.isEmpty())
        lines_ << SetAttributeString(s, nm, jaREPEAT_INTERVAL, QStringLiteral("FREQ=YEARLY"));
      if (n.wRunTimeType == rttQUE) {
        if (!n.sQueSchema.isEmpty() && !n.sQueObject.isEmpty() && !n.sCond.isEmpty() &&
            (typeDiffers || n.sQueSchema != o.sQueSchema || n.sQueObject != o.sQueObject ||
             n.sQueAgent != o.sQueAgent || n.sCond != o.sCond))
          lines_ << SetAttributeValuePair(s, nm, jaEVENT_SPEC, n.sCond,
                                          QueueSpec(rttQUE, n.sQueSchema, n.sQueObject, n.sQueAgent, {}, {}));
      } else if (!n.sFWSchema.isEmpty() && !n.sFWObject.isEmpty() && !n.sCond.isEmpty() &&
                 (typeDiffers || n.sFWSchema != o.sFWSchema || n.sFWObject != o.sFWObject || n.sCond != o.sCond)) {
        lines_ << SetAttributeValuePair(s, nm, jaEVENT_SPEC, n.sCond, Qualified(n.sFWSchema, n.sFWObject));
      }
      dates();
    }
  }
  return result();
}

QString Request::alterCredential() {
  lines_.clear();
  const bool v12 = ver_ >= 12010002;
  for (size_t i = 0; i < job_.CredentialsInf.size() && i < job_.CredentialsInfOld.size(); ++i) {
    const TCredentialInf& n = job_.CredentialsInf[i];
    const TCredentialInf& o = job_.CredentialsInfOld[i];
    auto versionedString = [&](int attribute, const QString& value) {
      lines_ << (v12 ? UpdateCredentialString(n.sSchema, n.sObject, attribute, value)
                     : SetAttributeString(n.sSchema, n.sObject, attribute, value));
    };
    auto versionedExpression = [&](int attribute, const QString& value) {
      lines_ << (v12 ? UpdateCredentialExpression(n.sSchema, n.sObject, attribute, value)
                     : SetAttributeExpression(n.sSchema, n.sObject, attribute, value));
    };
    if (n.sUserName != o.sUserName) versionedString(jaUSERNAME, n.sUserName);
    if (n.sPassword != o.sPassword) {
      if (n.sPassword.isEmpty())
        versionedExpression(jaPASSWORD, QStringLiteral("NULL"));
      else
        versionedString(jaPASSWORD, n.sPassword);
    }
    if (n.sDBRole != o.sDBRole)
      lines_ << (n.sDBRole.isEmpty() ? SetAttributeNull(n.sSchema, n.sObject, jaDATABASE_ROLE)
                                     : SetAttributeString(n.sSchema, n.sObject, jaDATABASE_ROLE, n.sDBRole));
    if (n.sWinDomain != o.sWinDomain) versionedString(jaWINDOWS_DOMAIN, n.sWinDomain);
    if (n.sComment != o.sComment) versionedString(jaCOMMENTS, n.sComment);
    if (n.bEnabled != o.bEnabled) {
      if (n.bEnabled)
        appendNested([this] { return enableCredential(); });
      else
        appendNested([this] { return disableCredential(); });
    }
  }
  return result();
}

QString Request::alterFileWatcher() {
  lines_.clear();
  for (size_t i = 0; i < job_.FileWatcherInf.size() && i < job_.FileWatcherInfOld.size(); ++i) {
    const TFileWatcherInf& n = job_.FileWatcherInf[i];
    const TFileWatcherInf& o = job_.FileWatcherInfOld[i];
    const QString& s = n.sSchema;
    const QString& nm = n.sObject;
    if (n.sDirPath != o.sDirPath) lines_ << SetAttributeString(s, nm, jaDIRECTORY_PATH, n.sDirPath);
    if (n.sFile != o.sFile) lines_ << SetAttributeString(s, nm, jaFILE_NAME, n.sFile);
    if (n.sCreSchema != o.sCreSchema || n.sCreObject != o.sCreObject)
      lines_ << SetAttributeString(s, nm, jaCREDENTIAL_NAME, Qualified(n.sCreSchema, n.sCreObject));
    if (n.sDesSchema != o.sDesSchema || n.sDesObject != o.sDesObject)
      lines_ << (n.sDesSchema.isEmpty() && n.sDesObject.isEmpty()
                     ? SetAttributeNull(s, nm, jaDESTINATION)
                     : SetAttributeString(s, nm, jaDESTINATION, Qualified(n.sDesSchema, n.sDesObject)));
    if (n.iFileMinSize != o.iFileMinSize) lines_ << SetAttributeNumber(s, nm, jaMIN_FILE_SIZE, n.iFileMinSize);
    if (n.sFilePeriod != o.sFilePeriod || n.bFilePeriodNull != o.bFilePeriodNull)
      lines_ << (n.bFilePeriodNull ? SetAttributeNull(s, nm, jaSTEADY_STATE_DURATION)
                                   : SetAttributeExpression(s, nm, jaSTEADY_STATE_DURATION,
                                                            IntervalDS(n.sFilePeriod)));
    if (n.bEnabled != o.bEnabled) {
      appendEnableDisable(n.bEnabled);
    }
    if (n.sComment != o.sComment) lines_ << SetAttributeString(s, nm, jaCOMMENTS, n.sComment);
  }
  return result();
}

QString Request::alterDBConnect() {
  lines_.clear();
  for (size_t i = 0; i < job_.DBConnectInf.size() && i < job_.DBConnectInfOld.size(); ++i) {
    const TDBConnectInf& n = job_.DBConnectInf[i];
    const TDBConnectInf& o = job_.DBConnectInfOld[i];
    if (o.bEnabled) appendNested([this] { return disable(); });
    if (n.sAgtSchema != o.sAgtSchema || n.sAgtObject != o.sAgtObject)
      lines_ << SetAttributeString(n.sSchema, n.sObject, jaAGENT, Qualified(n.sAgtSchema, n.sAgtObject));
    if (n.sConnect != o.sConnect)
      lines_ << (n.sConnect.isEmpty() ? SetAttributeNull(n.sSchema, n.sObject, jaCONNECT_INFO)
                                      : SetAttributeString(n.sSchema, n.sObject, jaCONNECT_INFO, n.sConnect));
    if (n.sComment != o.sComment) lines_ << SetAttributeString(n.sSchema, n.sObject, jaCOMMENTS, n.sComment);
    if (n.bEnabled) appendNested([this] { return enable(); });
  }
  return result();
}

QString Request::alterGroup() {
  lines_.clear();
  for (size_t i = 0; i < job_.GroupInf.size() && i < job_.GroupInfOld.size(); ++i) {
    const TGroupInf& n = job_.GroupInf[i];
    const TGroupInf& o = job_.GroupInfOld[i];
    if (membersDiffer(n.wMemberInf, o.wMemberInf)) {
      // Unchanged members are removed and added again: the lists go whole.
      const QString oldList = MemberList(o.wMemberInf);
      const QString newList = MemberList(n.wMemberInf);
      if (!oldList.isEmpty()) lines_ << RemoveGroupMember(n.sSchema, n.sObject, oldList);
      if (!newList.isEmpty()) lines_ << AddGroupMember(n.sSchema, n.sObject, newList);
    }
    if (n.bEnabled != o.bEnabled) {
      appendEnableDisable(n.bEnabled);
    }
    if (n.sComment != o.sComment) lines_ << SetAttributeString(n.sSchema, n.sObject, jaCOMMENTS, n.sComment);
  }
  return result();
}

QString Request::alterChain() {
  lines_.clear();
  for (size_t i = 0; i < job_.ChainInf.size() && i < job_.ChainInfOld.size(); ++i) {
    const TChainInf& n = job_.ChainInf[i];
    const TChainInf& o = job_.ChainInfOld[i];
    if (n.sEvaluationInterval != o.sEvaluationInterval)
      lines_ << (n.sEvaluationInterval.isEmpty()
                     ? SetAttributeNull(n.sSchema, n.sObject, jaEVALUATION_INTERVAL)
                     : SetAttributeExpression(n.sSchema, n.sObject, jaEVALUATION_INTERVAL,
                                              IntervalDS(n.sEvaluationInterval)));
    if (n.sComment != o.sComment) lines_ << SetAttributeString(n.sSchema, n.sObject, jaCOMMENTS, n.sComment);
    if (n.bEnabled != o.bEnabled) {
      appendEnableDisable(n.bEnabled);
    }
  }
  return result();
}

QString Request::alterChainStep() {
  lines_.clear();
  for (size_t i = 0; i < job_.ChainStepInf.size() && i < job_.ChainStepInfOld.size(); ++i) {
    const TChainStepInf& n = job_.ChainStepInf[i];
    for (const StepChange& c : stepChanges(n, job_.ChainStepInfOld[i], ver_))
      lines_ << AlterChainAttribute(n.sChainSchema, n.sChainObject, n.sObject, c.attribute, c.value, c.isChar);
  }
  return result();
}

QString Request::alterRunningChainStep() {
  lines_.clear();
  if (job_.ChainStepInf.empty() || job_.ChainStepInfOld.empty()) return result();
  const TChainStepInf& n = job_.ChainStepInf.front();
  const TChainStepInf& o = job_.ChainStepInfOld.front();
  for (const StepChange& c : stepChanges(n, o, ver_))
    lines_ << AlterRunningChainAttribute(job_.ChainStepInf, c.attribute, c.value, c.isChar);
  if (n.sState != o.sState)
    lines_ << AlterRunningChainAttribute(job_.ChainStepInf, jaSTATE, QuoteLiteral(n.sState), false);
  return result();
}

}  // namespace kx::jobimpl
