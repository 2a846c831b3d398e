#pragma once
// The scheduler model: records of every scheduler object, the request kinds,
// and GetJobSQL, the one builder of every dictionary query and every
// DBMS_SCHEDULER / DBMS_CREDENTIAL call the scheduler windows send. Nothing
// here touches a connection, a window or a file; a request keeps no state.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kx {

enum TJobType {
  typPLSQL_BLOCK, typSTORED_PROCEDURE, typEXECUTABLE, typCHAIN,
  typEXTERNAL_SCRIPT, typSQL_SCRIPT, typBACKUP_SCRIPT
};

enum TActionType {
  actPLSQL_BLOCK, actSTORED_PROCEDURE, actEXECUTABLE, actCHAIN,
  actEXTERNAL_SCRIPT, actSQL_SCRIPT, actBACKUP_SCRIPT
};

enum TRunTimeType { rttIMMEDIATE, rttONETIME, rttREPEAT, rttQUE, rttFILEWATCHER, rttSCHEDULE };

enum TJobStyle { styNONE, styREGULAR, styLIGHTWEIGHT };

enum TJobLevel { lvLOGGING_OFF, lvLOGGING_RUNS, lvLOGGING_FAILED_RUNS, lvLOGGING_FULL };

enum TJobSQLType {
  sqlSelListJob, sqlSelListJobCls, sqlSelListProgram, sqlSelListSchedule,
  sqlSelListCredentials, sqlSelListFileWatcher, sqlSelListDBConnect, sqlSelListGroup,
  sqlSelListChain, sqlSelListRule, sqlSelListStep, sqlSelListJobRunning,
  sqlSelListJobLog, sqlSelJob, sqlSelJobArg, sqlSelJobArgDetail,
  sqlSelJobCls, sqlSelProgram, sqlSelProgramArg, sqlSelSchedule,
  sqlSelCredentials, sqlSelFileWatcher, sqlSelDBConnect, sqlSelGroup,
  sqlSelGroupMember, sqlSelChain, sqlSelChainHistory, sqlSelChainRule,
  sqlSelChainStep, sqlSelDBDests, sqlSelExternalDests, sqlSelWindows,
  sqlCreateJob, sqlCreateJobCls, sqlCreateProgram, sqlCreateSchedule,
  sqlCreateCredentials, sqlCreateFileWatcher, sqlCreateDBConnect, sqlCreateGroup,
  sqlCreateChain, sqlCreateChainRule, sqlCreateChainStep,
  sqlAlterJob, sqlAlterJobArg, sqlAlterJobCls, sqlAlterProgram,
  sqlAlterSchedule, sqlAlterCredentials, sqlAlterFileWatcher, sqlAlterDBConnect,
  sqlAlterGroup, sqlAlterChain, sqlAlterChainRule, sqlAlterChainStep,
  sqlAlterRunChainStep,
  sqlDropJob, sqlDropJobCls, sqlDropProgram, sqlDropSchedule,
  sqlDropCredentials, sqlDropFileWatcher, sqlDropDBConnect, sqlDropGroup,
  sqlDropChain, sqlDropChainRule, sqlDropChainStep,
  sqlRunJob, sqlRunChain, sqlStopJob, sqlStopChain, sqlStopChainStep,
  sqlEnable, sqlEnableCredential, sqlDisable, sqlDisableCredential
};

// The attribute names of SET_ATTRIBUTE and its relatives, by index; 4 and 65
// are both CREDENTIAL_NAME (the file watcher uses 4, chain steps use 65).
enum TJobAttribute {
  jaALLOW_RUNS_IN_RESTRICTED_MODE, jaAUTO_DROP, jaCOMMENTS, jaCONNECT_CREDENTIAL_NAME,
  jaCREDENTIAL_NAME, jaDATABASE_ROLE, jaDESTINATION, jaDESTINATION_NAME, jaEND_DATE,
  jaEVENT_SPEC, jaFOLLOW_DEFAULT_TIMEZONE, jaINSTANCE_ID, jaINSTANCE_STICKINESS,
  jaJOB_ACTION, jaJOB_CLASS, jaJOB_PRIORITY, jaJOB_TYPE, jaJOB_WEIGHT, jaLOGGING_LEVEL,
  jaMAX_FAILURES, jaMAX_RUN_DURATION, jaMAX_RUNS, jaNUMBER_OF_ARGUMENTS,
  jaPARALLEL_INSTANCES, jaPROGRAM_NAME, jaRAISE_EVENTS, jaREPEAT_INTERVAL,
  jaRESTARTABLE, jaSCHEDULE_LIMIT, jaSCHEDULE_NAME, jaSTART_DATE,
  jaSTOP_ON_WINDOW_CLOSE, jaSTORE_OUTPUT, jaJOB_ALL_EVENTS, jaJOB_BROKEN,
  jaJOB_CHAIN_STALLED, jaJOB_COMPLETED, jaJOB_DISABLED, jaJOB_FAILED,
  jaJOB_OVER_MAX_DUR, jaJOB_RUN_COMPLETED, jaJOB_SCH_LIM_REACHED, jaJOB_STARTED,
  jaJOB_STOPPED, jaJOB_SUCCEEDED, jaDETACHED, jaPROGRAM_ACTION, jaPROGRAM_TYPE,
  jaDIRECTORY_PATH, jaFILE_NAME, jaMIN_FILE_SIZE, jaSTEADY_STATE_DURATION,
  jaLOG_HISTORY, jaRESOURCE_CONSUMER_GROUP, jaSERVICE, jaDURATION, jaRESOURCE_PLAN,
  jaWINDOW_PRIORITY, jaEVALUATION_INTERVAL, jaRULE_SET_NAME, jaSKIP, jaPAUSE,
  jaPAUSE_BEFORE, jaRESTART_ON_RECOVERY, jaRESTART_ON_FAILURE, jaSTEP_CREDENTIAL_NAME,
  jaSTATE, jaAGENT, jaCONNECT_INFO, jaENABLED, jaHOSTNAME, jaPORT, jaIP_ADDRESS,
  jaGROUP_TYPE, jaMEMBER_NAME, jaNUMBER_OF_MEMBERS, jaUSERNAME, jaPASSWORD,
  jaWINDOWS_DOMAIN
};

// The attribute text of an index; empty outside the table.
QString GetAttributeName(int attribute);

struct TActionInf {
  TActionType wActionType = actPLSQL_BLOCK;
  QStringList sSQL;  // block or script text, one entry a line
  QString sSchema, sPackage, sObject, sRemote, sFile;
};

struct TArgumentDetails {
  int iPos = 0;
  QString sName, sType, sDefault, sValue;
};
using TArgumentDetailsInf = std::vector<TArgumentDetails>;

struct TArgumentInf {
  int iArgumentNum = 0;
  TArgumentDetailsInf wDetails;
};

struct TMemberDetails {
  QString sCreSchema, sCreObject, sSchema, sObject;
};
using TMemberDetailsInf = std::vector<TMemberDetails>;

struct TMemberInf {
  int iMemberNum = 0;
  TMemberDetailsInf wDetails;
};

struct TJobInf {
  QString sSchema, sObject;
  bool bTypeChange = false, bActionChange = false, bArgInit = false, bArgUpd = false;
  TJobType wJobType = typPLSQL_BLOCK;
  QString sClsSchema, sClsObject;
  TActionInf wAction;
  QString sPgSchema, sPgObject;
  TRunTimeType wRunTimeType = rttIMMEDIATE;
  QString sRepeat, sStDate, sEdDate, sCond;
  QString sQueSchema, sQueObject, sQueAgent;
  QString sFWSchema, sFWObject;
  QString sSchSchema, sSchObject;
  TJobStyle wJobStyle = styNONE;
  bool bEnabled = false, bAutoDrop = false;
  QString sComment;
  TArgumentInf wArgument;
};

struct TJobClassInf {
  QString sSchema, sObject, sResource, sService;
  TJobLevel wLogLevel = lvLOGGING_OFF;
  int iLogHistory = 0;
  QString sComment;
};

struct TProgramInf {
  QString sSchema, sObject;
  bool bTypeChange = false, bActionChange = false, bArgInit = false, bArgUpd = false;
  TJobType wJobType = typPLSQL_BLOCK;
  TActionInf wAction;
  bool bEnabled = false;
  QString sComment;
  TArgumentInf wArgument;
};

struct TScheduleInf {
  QString sSchema, sObject;
  TRunTimeType wRunTimeType = rttIMMEDIATE;
  QString sRepeat, sStDate, sEdDate, sCond;
  QString sQueSchema, sQueObject, sQueAgent;
  QString sFWSchema, sFWObject;
  QString sComment;
};

struct TCredentialInf {
  QString sSchema, sObject, sUserName, sPassword, sDBRole, sWinDomain;
  bool bEnabled = false;
  QString sComment;
};

struct TFileWatcherInf {
  QString sSchema, sObject, sDirPath, sFile;
  QString sCreSchema, sCreObject, sDesSchema, sDesObject;
  std::int64_t iFileMinSize = 0;
  QString sFilePeriod;
  bool bFilePeriodNull = false;
  bool bEnabled = false;
  QString sComment;
};

struct TDBConnectInf {
  QString sSchema, sObject, sAgtSchema, sAgtObject, sConnect;
  bool bEnabled = false;
  QString sComment;
};

struct TGroupInf {
  QString sSchema, sObject, sGroupType;
  TMemberInf wMemberInf;
  bool bEnabled = false;
  QString sComment;
};

struct TChainInf {
  QString sSchema, sObject, sEvaluationInterval, sComment;
  bool bEnabled = false;
};

struct TChainRuleInf {
  QString sSchema, sObject, sChainSchema, sChainObject, sCondition, sAction, sComment;
};

struct TChainStepInf {
  QString sSchema, sObject;
  QString sCreSchema, sCreObject, sDesSchema, sDesObject, sJobSchema, sJobObject;
  bool bSkip = false, bPause = false, bPauseBefore = false;
  bool bRestartOnRecovery = false, bRestartOnFailure = false;
  QString sState, sStepType;
  QString sProgramSchema, sProgramObject;
  QString sEventScheduleSchema, sEventScheduleObject;  // kept, read by no builder
  QString sChainSchema, sChainObject;
};

using TJobsInf = std::vector<TJobInf>;
using TJobClasssInf = std::vector<TJobClassInf>;
using TProgramsInf = std::vector<TProgramInf>;
using TSchedulesInf = std::vector<TScheduleInf>;
using TCredentialsInf = std::vector<TCredentialInf>;
using TFileWatchersInf = std::vector<TFileWatcherInf>;
using TDBConnectsInf = std::vector<TDBConnectInf>;
using TGroupsInf = std::vector<TGroupInf>;
using TChainsInf = std::vector<TChainInf>;
using TChainRulesInf = std::vector<TChainRuleInf>;
using TChainStepsInf = std::vector<TChainStepInf>;

struct TDropOption {
  bool bForce = false, bDefer = false;
  QString sCommit;
};
struct TRunOption {
  bool bUseCurrent = false;
};
struct TStepInf {
  QString sStepName, sState;
  int iErrNo = 0;
};
using TStepsInf = std::vector<TStepInf>;
struct TRunChainOption {
  QString sChainSchema, sChainName;
  bool bSpecify = false, bMiddle = false;
  QString sJobName;
  TStepsInf wStepInf;
};
struct TStopOption {
  bool bForce = false;
  QString sCommit;
};
struct TEnableOption {
  QString sCommit;
};
struct TDisableOption {
  bool bForce = false;
  QString sCommit;
};
struct TArgumentOption {
  bool bPackage = false;
};

struct TJobStructure {
  TJobsInf JobInf, JobInfOld;
  TJobClasssInf JobClassInf, JobClassInfOld;
  TProgramsInf ProgramInf, ProgramInfOld;
  TSchedulesInf ScheduleInf, ScheduleInfOld;
  TCredentialsInf CredentialsInf, CredentialsInfOld;
  TFileWatchersInf FileWatcherInf, FileWatcherInfOld;
  TDBConnectsInf DBConnectInf, DBConnectInfOld;
  TGroupsInf GroupInf, GroupInfOld;
  TChainsInf ChainInf, ChainInfOld;
  TChainRulesInf ChainRuleInf, ChainRuleInfOld;
  TChainStepsInf ChainStepInf, ChainStepInfOld;
  TDropOption DropOption;
  TRunOption RunOption;
  TRunChainOption RunChainOption;
  TStopOption StopOption;
  TEnableOption EnableOption;
  TDisableOption DisableOption;
  TArgumentOption ArgumentOption;
};

// Assigns the text of `kind` to `result` and returns it. Query kinds (0-31)
// give one SELECT with named parameters; the others give scheduler calls,
// each line followed by CR LF, without an enclosing block. A kind without a
// builder (sqlAlterChainRule, or a value outside the enumeration) leaves
// `result` as it was. `serverVersion` is the owner's DBVerEx.
QString GetJobSQL(QString& result, int kind, const TJobStructure& job, int serverVersion);

// The one-call builders the create and alter scripts are made of; pure
// functions of their arguments. Each returns one call ending in CR LF.
namespace jobcall {
QString SetAttributeBoolean(const QString& schema, const QString& name, int attribute, bool value);
QString SetAttributeExpression(const QString& schema, const QString& name, int attribute, const QString& value);
QString SetAttributeString(const QString& schema, const QString& name, int attribute, const QString& value);
QString SetAttributeValuePair(const QString& schema, const QString& name, int attribute, const QString& value,
                              const QString& value2);
QString SetAttributeNumber(const QString& schema, const QString& name, int attribute, std::int64_t value);
QString SetAttributeNull(const QString& schema, const QString& name, int attribute);
QString SetJobArgumentValue(const QString& schema, const QString& name, int position, const QString& value);
QString ResetJobArgumentValue(const QString& schema, const QString& name, int position);
QString DefineProgramArgument(const QString& schema, const QString& name, const QString& argumentName, int position,
                              const QString& argumentType, const QString& defaultValue);
QString DefineProgramArgumentNoDefault(const QString& schema, const QString& name, const QString& argumentName,
                                       int position, const QString& argumentType);
QString DropProgramArgument(const QString& schema, const QString& name, int position);
QString UpdateCredentialExpression(const QString& schema, const QString& name, int attribute, const QString& value);
QString UpdateCredentialString(const QString& schema, const QString& name, int attribute, const QString& value);
QString AlterChainAttribute(const QString& schema, const QString& name, const QString& stepName, int attribute,
                            const QString& value, bool isCharValue);
// Job and step names come from the running chain's steps (at least one).
QString AlterRunningChainAttribute(const TChainStepsInf& steps, int attribute, const QString& value,
                                   bool isCharValue);
QString AddGroupMember(const QString& schema, const QString& name, const QString& member);
QString RemoveGroupMember(const QString& schema, const QString& name, const QString& member);
}  // namespace jobcall

}  // namespace kx
