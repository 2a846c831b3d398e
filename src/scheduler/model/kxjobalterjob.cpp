// The job alter (kind 43): argument resets, guarded nulls of what the job no
// longer uses, the changed attributes, the argument values, and ENABLE or
// DISABLE last.
#include "common/kxutils.h"
#include "scheduler/model/kxjobimpl.h"

namespace kx::jobimpl {

void Request::addGuardBlock(const TJobInf& job, int attribute) {
  QString var, column;
  switch (attribute) {
    case jaJOB_TYPE: var = QStringLiteral("vJobType"); column = QStringLiteral("JOB_TYPE"); break;
    case jaJOB_ACTION: var = QStringLiteral("vJobAction"); column = QStringLiteral("JOB_ACTION"); break;
    default: var = QStringLiteral("vPgNm"); column = QStringLiteral("PROGRAM_NAME"); break;
  }
  // Nulls the attribute only while the dictionary still holds a value for it.
  lines_ << QStringLiteral("DECLARE  ") + var + QStringLiteral(" SYS.ALL_SCHEDULER_JOBS.") + column +
                QStringLiteral("%TYPE;");
  lines_ << QStringLiteral("   BEGIN");
  lines_ << QStringLiteral("     SELECT ") + column + QStringLiteral(" INTO ") + var +
                QStringLiteral(" FROM SYS.ALL_SCHEDULER_JOBS WHERE OWNER = ") + QuoteLiteral(job.sSchema) +
                QStringLiteral(" AND JOB_NAME = ") + QuoteLiteral(job.sObject) + QLatin1Char(';');
  lines_ << QStringLiteral("     IF ") + var + QStringLiteral(" IS NOT NULL THEN");
  lines_ << jobcall::SetAttributeNull(job.sSchema, job.sObject, attribute);
  lines_ << QStringLiteral("     END IF;");
  lines_ << QStringLiteral("   END;");
}

QString Request::alterJob() {
  using namespace jobcall;
  lines_.clear();
  bool emitted = false;
  for (size_t i = 0; i < job_.JobInf.size() && i < job_.JobInfOld.size(); ++i) {
    const TJobInf& n = job_.JobInf[i];
    const TJobInf& o = job_.JobInfOld[i];
    const QString& s = n.sSchema;
    const QString& nm = n.sObject;
    // Some calls only accompany others: they do not count as a change.
    auto put = [&](const QString& call, bool counts = true) {
      lines_ << call;
      if (counts) emitted = true;
    };
    const bool countDiffers = o.wArgument.iArgumentNum != n.wArgument.iArgumentNum;
    const bool anyFlag = n.bTypeChange || n.bActionChange || n.bArgInit || n.bArgUpd;

    // 1. Argument reset.
    if (n.bArgInit || (n.bArgUpd && countDiffers))
      for (int p = 1; p <= o.wArgument.iArgumentNum; ++p) put(ResetJobArgumentValue(o.sSchema, o.sObject, p));

    // 2. Type-change guards.
    if (n.bTypeChange) {
      if (n.wJobType == typSTORED_PROCEDURE && !n.sPgObject.isEmpty()) {
        addGuardBlock(n, jaJOB_TYPE);
        addGuardBlock(n, jaJOB_ACTION);
      } else {
        addGuardBlock(n, jaPROGRAM_NAME);
      }
      emitted = true;
    }

    // 3. What the old run-time type set.
    if (o.wRunTimeType != n.wRunTimeType) {
      std::vector<int> attrs;
      switch (o.wRunTimeType) {
        case rttIMMEDIATE: break;
        case rttONETIME: attrs = {jaSTART_DATE}; break;
        case rttREPEAT: attrs = {jaREPEAT_INTERVAL, jaSTART_DATE, jaEND_DATE}; break;
        case rttQUE:
        case rttFILEWATCHER: attrs = {jaSTART_DATE, jaEND_DATE, jaEVENT_SPEC}; break;
        case rttSCHEDULE: attrs = {jaSCHEDULE_NAME}; break;
      }
      for (int a : attrs) put(SetAttributeNull(o.sSchema, o.sObject, a));
    }

    // 4. Job type and action.
    const TActionInf& a = n.wAction;
    const QString typeWord = JobTypeWord(n.wJobType);
    auto typeCall = [&](bool counts = true) { put(SetAttributeString(s, nm, jaJOB_TYPE, typeWord), counts); };
    auto countCall = [&](bool counts = true) {
      put(SetAttributeNumber(s, nm, jaNUMBER_OF_ARGUMENTS, n.wArgument.iArgumentNum), counts);
    };
    auto actionCall = [&](const QString& text) { put(SetAttributeString(s, nm, jaJOB_ACTION, text)); };
    switch (n.wJobType) {
      case typPLSQL_BLOCK:
        if (n.bTypeChange) {
          typeCall();
          countCall();
        }
        if (n.bActionChange) actionCall(JoinLines(a.sSQL));
        break;
      case typSTORED_PROCEDURE:
        if (!a.sObject.isEmpty()) {
          if (n.bTypeChange && o.wAction.sRemote.isEmpty()) typeCall();
          if (n.bTypeChange || n.bActionChange || o.wAction.sSchema != a.sSchema || o.wAction.sObject != a.sObject) {
            actionCall(ProcedureAction(a));
            countCall();
          }
        } else if (!a.sRemote.isEmpty()) {
          if (n.bTypeChange && (o.wAction.sObject.isEmpty() || o.wJobType == typCHAIN)) typeCall(false);
          const bool remoteDiffers = o.wAction.sRemote != a.sRemote;
          if (n.bTypeChange || n.bActionChange || remoteDiffers || countDiffers) countCall(false);
          if (n.bTypeChange || n.bActionChange || remoteDiffers) actionCall(a.sRemote);
        } else if (!n.sPgObject.isEmpty()) {
          if (n.bTypeChange) put(SetAttributeNull(s, nm, jaNUMBER_OF_ARGUMENTS), false);
          if (n.bActionChange || o.sPgSchema != n.sPgSchema || o.sPgObject != n.sPgObject)
            put(SetAttributeString(s, nm, jaPROGRAM_NAME, Qualified(n.sPgSchema, n.sPgObject)));
        }
        break;
      case typEXECUTABLE: {
        const bool fileDiffers = o.wAction.sFile != a.sFile;
        if (n.bTypeChange) typeCall(false);
        if (n.bTypeChange || n.bActionChange || fileDiffers || countDiffers) countCall(false);
        if (n.bTypeChange || n.bActionChange || fileDiffers) actionCall(a.sFile);
        break;
      }
      case typCHAIN:
        if (n.bTypeChange) {
          typeCall();
          countCall();
        }
        if (n.bTypeChange || n.bActionChange || o.wAction.sSchema != a.sSchema || o.wAction.sObject != a.sObject)
          actionCall(Qualified(a.sSchema, a.sObject));
        break;
      case typEXTERNAL_SCRIPT:
      case typSQL_SCRIPT:
      case typBACKUP_SCRIPT:
        if (n.bTypeChange) {
          typeCall();
          countCall();
        }
        if (n.bActionChange || JoinLines(o.wAction.sSQL) != JoinLines(a.sSQL)) actionCall(JoinLines(a.sSQL));
        break;
    }

    // 5. Job class (by name; the class schema is not compared).
    if (o.sClsObject != n.sClsObject)
      put(SetAttributeString(s, nm, jaJOB_CLASS, Qualified(n.sClsSchema, n.sClsObject)));

    // 6. Run-time attributes. An emptied date is nulled: an empty expression
    // would make the block invalid, and an end date could never be cleared.
    const bool typeDiffers = o.wRunTimeType != n.wRunTimeType;
    auto dateCall = [&](int attribute, const QString& value) {
      put(value.isEmpty() ? SetAttributeNull(s, nm, attribute) : SetAttributeExpression(s, nm, attribute, value));
    };
    auto startEnd = [&] {
      if (typeDiffers || o.sStDate != n.sStDate) dateCall(jaSTART_DATE, n.sStDate);
      if (typeDiffers || o.sEdDate != n.sEdDate) dateCall(jaEND_DATE, n.sEdDate);
    };
    switch (n.wRunTimeType) {
      case rttIMMEDIATE: break;
      case rttONETIME:
        if (typeDiffers || o.sStDate != n.sStDate) dateCall(jaSTART_DATE, n.sStDate);
        break;
      case rttREPEAT:
        if (typeDiffers || o.sRepeat != n.sRepeat) put(SetAttributeString(s, nm, jaREPEAT_INTERVAL, n.sRepeat));
        startEnd();
        break;
      case rttQUE:
        if (typeDiffers || o.sCond != n.sCond || o.sQueSchema != n.sQueSchema || o.sQueObject != n.sQueObject ||
            o.sQueAgent != n.sQueAgent)
          put(SetAttributeValuePair(s, nm, jaEVENT_SPEC, n.sCond,
                                    QueueSpec(rttQUE, n.sQueSchema, n.sQueObject, n.sQueAgent, {}, {})));
        startEnd();
        break;
      case rttFILEWATCHER:
        if (typeDiffers || o.sCond != n.sCond || o.sFWSchema != n.sFWSchema || o.sFWObject != n.sFWObject)
          put(SetAttributeValuePair(s, nm, jaEVENT_SPEC, n.sCond, Qualified(n.sFWSchema, n.sFWObject)));
        startEnd();
        break;
      case rttSCHEDULE:
        if (typeDiffers || o.sSchSchema != n.sSchSchema || o.sSchObject != n.sSchObject)
          put(SetAttributeString(s, nm, jaSCHEDULE_NAME, Qualified(n.sSchSchema, n.sSchObject)));
        break;
    }

    // 7, 8. Auto drop and comment.
    if (o.bAutoDrop != n.bAutoDrop) put(SetAttributeBoolean(s, nm, jaAUTO_DROP, n.bAutoDrop));
    if (o.sComment != n.sComment) put(SetAttributeString(s, nm, jaCOMMENTS, n.sComment));

    // 9. Every argument value, once anything about them may have changed.
    if (anyFlag)
      for (int k = 0; k < n.wArgument.iArgumentNum && size_t(k) < n.wArgument.wDetails.size(); ++k)
        put(SetJobArgumentValue(s, nm, n.wArgument.wDetails[size_t(k)].iPos,
                                n.wArgument.wDetails[size_t(k)].sValue));

    // 10. The enabled state last, whichever way it goes.
    if (o.bEnabled != n.bEnabled) {
      appendEnableDisable(n.bEnabled);
    }

    // 11. Calls that only accompany others go when nothing else changed.
    if (!emitted && o.bEnabled == n.bEnabled) lines_.clear();
  }
  return result();
}

}  // namespace kx::jobimpl
