// The dictionary queries of the scheduler model (kinds 0-31). Every query
// reads the ALL_ views; the object's identity always arrives through binds.
// The select lists keep their positions on every server version: an older
// server gets a constant where a column is missing.
#include "scheduler/model/kxjobimpl.h"

namespace kx::jobimpl {

namespace {

QString selectText(const QStringList& items, const QStringList& clauses) {
  QString out = QStringLiteral(" SELECT ") + items.value(0);
  for (int i = 1; i < items.size(); ++i) out += QStringLiteral(",       ") + items[i];
  for (const QString& c : clauses) out += QLatin1Char(' ') + c;
  return out;
}

QString from(const QString& view) { return QStringLiteral("FROM   ") + view; }
QString where(const QString& cond) { return QStringLiteral("WHERE  ") + cond; }
QString andc(const QString& cond) { return QStringLiteral("AND    ") + cond; }

// The common shape "FROM view WHERE OWNER = :OWNER [AND nameCol = :NAME]".
QStringList ownerFilter(const QString& view, const QString& nameCol = QString()) {
  QStringList c{from(view), where(QStringLiteral("OWNER = :OWNER"))};
  if (!nameCol.isEmpty()) c << andc(nameCol + QStringLiteral(" = :NAME"));
  return c;
}

}  // namespace

QString Request::query() const {
  const bool v11 = ver_ >= 11020000;
  const bool v112 = ver_ >= 11020002;
  const bool v12 = ver_ >= 12010002;
  auto orEmpty = [](bool has, const char* col) {
    return has ? QString::fromLatin1(col) : QStringLiteral("'' AS ") + QString::fromLatin1(col);
  };
  // PAUSE_BEFORE came in 11.2.0.2; 11.2.0.0 and .1 report 'FALSE'.
  const QString pauseBefore = v112 ? QStringLiteral("PAUSE_BEFORE")
                              : v11 ? QStringLiteral("'FALSE' AS PAUSE_BEFORE")
                                    : QStringLiteral("'' AS PAUSE_BEFORE");
  const QString jobStyle = v11 ? QStringLiteral("JOB_STYLE") : QStringLiteral("'REGULAR' AS JOB_STYLE");

  switch (kind_) {
    case sqlSelListJob:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("JOB_NAME"), jobStyle,
                         QStringLiteral("PROGRAM_OWNER"), QStringLiteral("PROGRAM_NAME"), QStringLiteral("JOB_TYPE"),
                         QStringLiteral("JOB_ACTION"), QStringLiteral("NUMBER_OF_ARGUMENTS"),
                         QStringLiteral("SCHEDULE_OWNER"), QStringLiteral("SCHEDULE_NAME"),
                         QStringLiteral("START_DATE"), QStringLiteral("REPEAT_INTERVAL"), QStringLiteral("END_DATE"),
                         QStringLiteral("JOB_CLASS"), QStringLiteral("ENABLED"), QStringLiteral("AUTO_DROP"),
                         QStringLiteral("STATE"), QStringLiteral("COMMENTS")},
                        ownerFilter(QStringLiteral("ALL_SCHEDULER_JOBS")));
    case sqlSelListJobCls:
    case sqlSelJobCls: {
      const QStringList items{v12 ? QStringLiteral("OWNER") : QStringLiteral("'SYS'     AS OWNER"),
                              QStringLiteral("JOB_CLASS_NAME"), QStringLiteral("RESOURCE_CONSUMER_GROUP"),
                              QStringLiteral("SERVICE"), QStringLiteral("LOGGING_LEVEL"),
                              QStringLiteral("LOG_HISTORY"), QStringLiteral("COMMENTS")};
      const QString view = QStringLiteral("ALL_SCHEDULER_JOB_CLASSES");
      if (kind_ == sqlSelListJobCls) return selectText(items, v12 ? ownerFilter(view) : QStringList{from(view)});
      if (v12) return selectText(items, ownerFilter(view, QStringLiteral("JOB_CLASS_NAME")));
      return selectText(items, {from(view), where(QStringLiteral("JOB_CLASS_NAME = :NAME"))});
    }
    case sqlSelListProgram:
    case sqlSelProgram:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("PROGRAM_NAME"), QStringLiteral("PROGRAM_TYPE"),
                         QStringLiteral("PROGRAM_ACTION"), QStringLiteral("NUMBER_OF_ARGUMENTS"),
                         QStringLiteral("ENABLED"), QStringLiteral("COMMENTS")},
                        ownerFilter(QStringLiteral("ALL_SCHEDULER_PROGRAMS"),
                                    kind_ == sqlSelProgram ? QStringLiteral("PROGRAM_NAME") : QString()));
    case sqlSelListSchedule:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("SCHEDULE_NAME"), QStringLiteral("SCHEDULE_TYPE"),
                         QStringLiteral("START_DATE"), QStringLiteral("REPEAT_INTERVAL"), QStringLiteral("END_DATE"),
                         QStringLiteral("COMMENTS")},
                        ownerFilter(QStringLiteral("ALL_SCHEDULER_SCHEDULES")));
    case sqlSelListCredentials:
      if (v12)
        return selectText({QStringLiteral("TAC.OWNER"), QStringLiteral("TAC.CREDENTIAL_NAME"),
                           QStringLiteral("TAC.USERNAME"), QStringLiteral("TASC.DATABASE_ROLE"),
                           QStringLiteral("TAC.WINDOWS_DOMAIN"), QStringLiteral("TAC.ENABLED"),
                           QStringLiteral("TAC.COMMENTS")},
                          {from(QStringLiteral("ALL_CREDENTIALS TAC")),
                           QStringLiteral("LEFT JOIN ALL_SCHEDULER_CREDENTIALS TASC"),
                           QStringLiteral("ON     TAC.OWNER = TASC.OWNER"),
                           andc(QStringLiteral("TAC.CREDENTIAL_NAME = TASC.CREDENTIAL_NAME")),
                           where(QStringLiteral("TAC.OWNER = :OWNER"))});
      return selectText({QStringLiteral("TASC.OWNER"), QStringLiteral("TASC.CREDENTIAL_NAME"),
                         QStringLiteral("TASC.USERNAME"), QStringLiteral("TASC.DATABASE_ROLE"),
                         QStringLiteral("TASC.WINDOWS_DOMAIN"), QStringLiteral("'FALSE'   AS ENABLED"),
                         QStringLiteral("TASC.COMMENTS")},
                        {from(QStringLiteral("ALL_SCHEDULER_CREDENTIALS TASC")),
                         where(QStringLiteral("OWNER = :OWNER"))});
    case sqlSelListFileWatcher:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("FILE_WATCHER_NAME"),
                         QStringLiteral("DIRECTORY_PATH"), QStringLiteral("FILE_NAME"),
                         QStringLiteral("CREDENTIAL_OWNER"), QStringLiteral("CREDENTIAL_NAME"),
                         QStringLiteral("DESTINATION_OWNER"), QStringLiteral("DESTINATION"),
                         QStringLiteral("MIN_FILE_SIZE"), QStringLiteral("STEADY_STATE_DURATION"),
                         QStringLiteral("ENABLED"), QStringLiteral("COMMENTS")},
                        ownerFilter(QStringLiteral("ALL_SCHEDULER_FILE_WATCHERS")));
    case sqlSelListDBConnect:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("DESTINATION_NAME"), QStringLiteral("CONNECT_INFO"),
                         QStringLiteral("AGENT"), QStringLiteral("ENABLED"), QStringLiteral("COMMENTS")},
                        ownerFilter(QStringLiteral("ALL_SCHEDULER_DB_DESTS")));
    case sqlSelListGroup:
      return selectText(
          {QStringLiteral("TASG.OWNER"), QStringLiteral("TASG.GROUP_NAME"), QStringLiteral("TASG.GROUP_TYPE"),
           QStringLiteral("TASGM.MEMBER_NAME"), QStringLiteral("TASG.ENABLED"), QStringLiteral("TASG.COMMENTS")},
          {from(QStringLiteral("ALL_SCHEDULER_GROUPS TASG")),
           QStringLiteral("LEFT JOIN (SELECT OWNER, GROUP_NAME, LISTAGG(MEMBER_NAME, ',') WITHIN GROUP (ORDER BY "
                          "NULL) AS MEMBER_NAME FROM ALL_SCHEDULER_GROUP_MEMBERS GROUP BY OWNER, GROUP_NAME) TASGM"),
           QStringLiteral("ON     TASG.OWNER = TASGM.OWNER"), andc(QStringLiteral("TASG.GROUP_NAME = TASGM.GROUP_NAME")),
           where(QStringLiteral("TASG.OWNER = :OWNER"))});
    case sqlSelListChain:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("CHAIN_NAME"), QStringLiteral("NUMBER_OF_RULES"),
                         QStringLiteral("NUMBER_OF_STEPS"), QStringLiteral("EVALUATION_INTERVAL"),
                         QStringLiteral("USER_RULE_SET"), QStringLiteral("RULE_SET_OWNER"),
                         QStringLiteral("RULE_SET_NAME"), QStringLiteral("ENABLED"), QStringLiteral("COMMENTS")},
                        ownerFilter(QStringLiteral("ALL_SCHEDULER_CHAINS")));
    case sqlSelListRule:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("RULE_NAME"), QStringLiteral("CONDITION"),
                         QStringLiteral("ACTION"), QStringLiteral("COMMENTS")},
                        {from(QStringLiteral("ALL_SCHEDULER_CHAIN_RULES")), where(QStringLiteral("OWNER = :OWNER")),
                         andc(QStringLiteral("CHAIN_NAME = :CHAIN_NAME"))});
    case sqlSelListStep:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("STEP_NAME"), QStringLiteral("PROGRAM_OWNER"),
                         QStringLiteral("PROGRAM_NAME"), QStringLiteral("EVENT_SCHEDULE_OWNER"),
                         QStringLiteral("EVENT_SCHEDULE_NAME"), orEmpty(v11, "CREDENTIAL_OWNER"),
                         orEmpty(v11, "CREDENTIAL_NAME"), orEmpty(v11, "DESTINATION"), QStringLiteral("SKIP"),
                         QStringLiteral("PAUSE"), pauseBefore, QStringLiteral("RESTART_ON_RECOVERY"),
                         orEmpty(v11, "RESTART_ON_FAILURE")},
                        {from(QStringLiteral("ALL_SCHEDULER_CHAIN_STEPS")), where(QStringLiteral("OWNER = :OWNER")),
                         andc(QStringLiteral("CHAIN_NAME = :CHAIN_NAME"))});
    case sqlSelListJobRunning:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("JOB_NAME"), QStringLiteral("JOB_SUBNAME"),
                         QStringLiteral("CHAIN_OWNER"), QStringLiteral("CHAIN_NAME"), QStringLiteral("STEP_NAME"),
                         QStringLiteral("STEP_JOB_SUBNAME"), QStringLiteral("STATE"), QStringLiteral("ERROR_CODE"),
                         QStringLiteral("START_DATE"), QStringLiteral("END_DATE"), QStringLiteral("DURATION"),
                         QStringLiteral("PAUSE"),
                         v112 ? QStringLiteral("PAUSE_BEFORE") : QStringLiteral("'FALSE' AS PAUSE_BEFORE"),
                         QStringLiteral("SKIP"), QStringLiteral("RESTART_ON_RECOVERY"),
                         orEmpty(v11, "RESTART_ON_FAILURE")},
                        {from(QStringLiteral("ALL_SCHEDULER_RUNNING_CHAINS"))});
    case sqlSelListJobLog:
      return selectText({QStringLiteral("l.OWNER"), QStringLiteral("l.JOB_NAME"), QStringLiteral("l.JOB_SUBNAME"),
                         QStringLiteral("l.JOB_CLASS"), QStringLiteral("l.OPERATION"), QStringLiteral("l.STATUS"),
                         QStringLiteral("l.USER_NAME"),
                         v11 ? QStringLiteral("l.CREDENTIAL_NAME") : QStringLiteral("'' AS CREDENTIAL_NAME"),
                         v11 ? QStringLiteral("l.DESTINATION") : QStringLiteral("'' AS DESTINATION"),
                         QStringLiteral("d.ERROR#"), QStringLiteral("d.REQ_START_DATE"),
                         QStringLiteral("d.ACTUAL_START_DATE"), QStringLiteral("d.RUN_DURATION"),
                         QStringLiteral("d.CPU_USED"), QStringLiteral("d.INSTANCE_ID"), QStringLiteral("d.SESSION_ID")},
                        {from(QStringLiteral("ALL_SCHEDULER_JOB_LOG l")),
                         QStringLiteral("LEFT OUTER JOIN ALL_SCHEDULER_JOB_RUN_DETAILS d"),
                         QStringLiteral("ON     l.LOG_ID = d.LOG_ID")});
    case sqlSelJob:
      return selectText(
          {QStringLiteral("OWNER"), QStringLiteral("JOB_NAME"), jobStyle, QStringLiteral("PROGRAM_OWNER"),
           QStringLiteral("PROGRAM_NAME"), QStringLiteral("JOB_TYPE"), QStringLiteral("JOB_ACTION"),
           QStringLiteral("NUMBER_OF_ARGUMENTS"), QStringLiteral("SCHEDULE_OWNER"), QStringLiteral("SCHEDULE_NAME"),
           QStringLiteral("SCHEDULE_TYPE"), QStringLiteral("START_DATE"), QStringLiteral("REPEAT_INTERVAL"),
           QStringLiteral("EVENT_QUEUE_OWNER"), QStringLiteral("EVENT_QUEUE_NAME"), QStringLiteral("EVENT_QUEUE_AGENT"),
           QStringLiteral("EVENT_CONDITION"), orEmpty(v11, "FILE_WATCHER_OWNER"), orEmpty(v11, "FILE_WATCHER_NAME"),
           QStringLiteral("END_DATE"), QStringLiteral("JOB_CLASS"), QStringLiteral("ENABLED"),
           QStringLiteral("AUTO_DROP"), QStringLiteral("NEXT_RUN_DATE"), QStringLiteral("STATE"),
           QStringLiteral("COMMENTS"), QStringLiteral("TO_CHAR(START_DATE)"), QStringLiteral("TO_CHAR(END_DATE)")},
          ownerFilter(QStringLiteral("ALL_SCHEDULER_JOBS"), QStringLiteral("JOB_NAME")));
    case sqlSelJobArg:
      return selectText(
          {QStringLiteral("TJOB.OWNER"), QStringLiteral("TJOB.JOB_NAME"), QStringLiteral("TJOB.PROGRAM_OWNER"),
           QStringLiteral("TJOB.PROGRAM_NAME"), QStringLiteral("TJOB.JOB_TYPE"), QStringLiteral("TJOB.JOB_ACTION"),
           QStringLiteral("TJOBARG.ARGUMENT_NAME"), QStringLiteral("TJOBARG.ARGUMENT_POSITION"),
           QStringLiteral("TJOBARG.ARGUMENT_TYPE"), QStringLiteral("TJOBARG.VALUE"),
           QStringLiteral("TPRGARG.ARGUMENT_NAME"), QStringLiteral("TPRGARG.ARGUMENT_POSITION"),
           QStringLiteral("TPRGARG.ARGUMENT_TYPE"), QStringLiteral("TPRGARG.DEFAULT_VALUE")},
          {from(QStringLiteral("ALL_SCHEDULER_JOBS TJOB")), QStringLiteral("LEFT JOIN ALL_SCHEDULER_JOB_ARGS TJOBARG"),
           QStringLiteral("ON     TJOB.OWNER = TJOBARG.OWNER"), andc(QStringLiteral("TJOB.JOB_NAME = TJOBARG.JOB_NAME")),
           QStringLiteral("LEFT JOIN ALL_SCHEDULER_PROGRAM_ARGS TPRGARG"),
           QStringLiteral("ON     TJOB.PROGRAM_OWNER = TPRGARG.OWNER"),
           andc(QStringLiteral("TJOB.PROGRAM_NAME = TPRGARG.PROGRAM_NAME")),
           andc(QStringLiteral("TJOBARG.ARGUMENT_POSITION = TPRGARG.ARGUMENT_POSITION")),
           where(QStringLiteral("TJOB.OWNER = :OWNER")), andc(QStringLiteral("TJOB.JOB_NAME = :NAME")),
           QStringLiteral("ORDER"),
           QStringLiteral("BY     TJOB.JOB_NAME, TJOBARG.ARGUMENT_POSITION, TPRGARG.ARGUMENT_POSITION")});
    case sqlSelJobArgDetail: {
      QStringList clauses{from(QStringLiteral("ALL_PROCEDURES TPRC")),
                          QStringLiteral("INNER JOIN ALL_ARGUMENTS TARG"),
                          QStringLiteral("ON     TPRC.OWNER = TARG.OWNER"),
                          andc(QStringLiteral("TPRC.OBJECT_ID = TARG.OBJECT_ID")),
                          andc(QStringLiteral("TPRC.SUBPROGRAM_ID = TARG.SUBPROGRAM_ID")),
                          where(QStringLiteral("TARG.POSITION > 0")), andc(QStringLiteral("TPRC.OWNER = :OWNER")),
                          andc(QStringLiteral("TPRC.OBJECT_NAME = :NAME"))};
      if (job_.ArgumentOption.bPackage) clauses << andc(QStringLiteral("TPRC.PROCEDURE_NAME = :PRCNAME"));
      clauses << QStringLiteral("ORDER") << QStringLiteral("BY     TPRC.OBJECT_NAME, TPRC.PROCEDURE_NAME, TARG.POSITION");
      return selectText({QStringLiteral("TPRC.OWNER"), QStringLiteral("TPRC.OBJECT_NAME"),
                         QStringLiteral("TPRC.PROCEDURE_NAME"), QStringLiteral("TARG.ARGUMENT_NAME"),
                         QStringLiteral("TARG.POSITION"), QStringLiteral("TARG.DATA_TYPE")},
                        clauses);
    }
    case sqlSelProgramArg: {
      QStringList clauses = ownerFilter(QStringLiteral("ALL_SCHEDULER_PROGRAM_ARGS"), QStringLiteral("PROGRAM_NAME"));
      clauses << QStringLiteral("ORDER") << QStringLiteral("BY     ARGUMENT_POSITION");
      return selectText({QStringLiteral("OWNER"), QStringLiteral("PROGRAM_NAME"), QStringLiteral("ARGUMENT_NAME"),
                         QStringLiteral("ARGUMENT_POSITION"), QStringLiteral("ARGUMENT_TYPE"),
                         QStringLiteral("DEFAULT_VALUE")},
                        clauses);
    }
    case sqlSelSchedule:
      return selectText(
          {QStringLiteral("OWNER"), QStringLiteral("SCHEDULE_NAME"), QStringLiteral("SCHEDULE_TYPE"),
           QStringLiteral("START_DATE"), QStringLiteral("REPEAT_INTERVAL"), QStringLiteral("EVENT_QUEUE_OWNER"),
           QStringLiteral("EVENT_QUEUE_NAME"), QStringLiteral("EVENT_QUEUE_AGENT"), QStringLiteral("EVENT_CONDITION"),
           QStringLiteral("FILE_WATCHER_OWNER"), QStringLiteral("FILE_WATCHER_NAME"), QStringLiteral("END_DATE"),
           QStringLiteral("COMMENTS"), QStringLiteral("TO_CHAR(START_DATE)"), QStringLiteral("TO_CHAR(END_DATE)")},
          ownerFilter(QStringLiteral("ALL_SCHEDULER_SCHEDULES"), QStringLiteral("SCHEDULE_NAME")));
    case sqlSelCredentials:
      if (v12)
        return selectText({QStringLiteral("TCRE.OWNER"), QStringLiteral("TCRE.CREDENTIAL_NAME"),
                           QStringLiteral("TCRE.USERNAME"), QStringLiteral("TSCHCRE.DATABASE_ROLE"),
                           QStringLiteral("TCRE.WINDOWS_DOMAIN"), QStringLiteral("TCRE.ENABLED"),
                           QStringLiteral("TCRE.COMMENTS")},
                          {from(QStringLiteral("ALL_CREDENTIALS TCRE")),
                           QStringLiteral("JOIN ALL_SCHEDULER_CREDENTIALS TSCHCRE"),
                           QStringLiteral("ON     TCRE.OWNER = TSCHCRE.OWNER"),
                           andc(QStringLiteral("TCRE.CREDENTIAL_NAME = TSCHCRE.CREDENTIAL_NAME")),
                           where(QStringLiteral("TCRE.OWNER = :OWNER")),
                           andc(QStringLiteral("TCRE.CREDENTIAL_NAME = :NAME"))});
      return selectText({QStringLiteral("OWNER"), QStringLiteral("CREDENTIAL_NAME"), QStringLiteral("USERNAME"),
                         QStringLiteral("DATABASE_ROLE"), QStringLiteral("WINDOWS_DOMAIN"), QStringLiteral("NULL"),
                         QStringLiteral("COMMENTS")},
                        ownerFilter(QStringLiteral("ALL_SCHEDULER_CREDENTIALS"), QStringLiteral("CREDENTIAL_NAME")));
    case sqlSelFileWatcher:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("FILE_WATCHER_NAME"), QStringLiteral("ENABLED"),
                         QStringLiteral("DESTINATION_OWNER"), QStringLiteral("DESTINATION"),
                         QStringLiteral("DIRECTORY_PATH"), QStringLiteral("FILE_NAME"),
                         QStringLiteral("CREDENTIAL_OWNER"), QStringLiteral("CREDENTIAL_NAME"),
                         QStringLiteral("MIN_FILE_SIZE"), QStringLiteral("STEADY_STATE_DURATION"),
                         QStringLiteral("COMMENTS")},
                        ownerFilter(QStringLiteral("ALL_SCHEDULER_FILE_WATCHERS"), QStringLiteral("FILE_WATCHER_NAME")));
    case sqlSelDBConnect:
      return selectText({QStringLiteral("TDES.OWNER"), QStringLiteral("TDES.DESTINATION_NAME"),
                         QStringLiteral("TDES.CONNECT_INFO"), QStringLiteral("NVL(TEX.OWNER, '')  AS AGENT_OWNER"),
                         QStringLiteral("TDES.AGENT"), QStringLiteral("TDES.ENABLED"), QStringLiteral("TDES.COMMENTS")},
                        {from(QStringLiteral("ALL_SCHEDULER_DB_DESTS TDES")),
                         QStringLiteral("LEFT JOIN ALL_SCHEDULER_EXTERNAL_DESTS TEX"),
                         QStringLiteral("ON     TDES.AGENT = TEX.DESTINATION_NAME"),
                         where(QStringLiteral("TDES.OWNER = :OWNER")),
                         andc(QStringLiteral("TDES.DESTINATION_NAME = :NAME"))});
    case sqlSelGroup:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("GROUP_NAME"), QStringLiteral("GROUP_TYPE"),
                         QStringLiteral("ENABLED"), QStringLiteral("NUMBER_OF_MEMBERS"), QStringLiteral("COMMENTS")},
                        ownerFilter(QStringLiteral("ALL_SCHEDULER_GROUPS"), QStringLiteral("GROUP_NAME")));
    case sqlSelGroupMember:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("GROUP_NAME"), QStringLiteral("MEMBER_NAME")},
                        ownerFilter(QStringLiteral("ALL_SCHEDULER_GROUP_MEMBERS"), QStringLiteral("GROUP_NAME")));
    case sqlSelChain:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("CHAIN_NAME"), QStringLiteral("EVALUATION_INTERVAL"),
                         QStringLiteral("COMMENTS"), QStringLiteral("ENABLED")},
                        ownerFilter(QStringLiteral("ALL_SCHEDULER_CHAINS"), QStringLiteral("CHAIN_NAME")));
    case sqlSelChainHistory:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("JOB_NAME"), QStringLiteral("JOB_SUBNAME"),
                         QStringLiteral("CHAIN_OWNER"), QStringLiteral("CHAIN_NAME"), QStringLiteral("STEP_NAME"),
                         QStringLiteral("STATE"), QStringLiteral("ERROR_CODE"), QStringLiteral("START_DATE"),
                         QStringLiteral("END_DATE"), QStringLiteral("DURATION"), QStringLiteral("PAUSE"),
                         QStringLiteral("PAUSE_BEFORE"), QStringLiteral("SKIP"), QStringLiteral("RESTART_ON_RECOVERY"),
                         QStringLiteral("RESTART_ON_FAILURE")},
                        {from(QStringLiteral("ALL_SCHEDULER_RUNNING_CHAINS")),
                         where(QStringLiteral("CHAIN_OWNER = :OWNER")), andc(QStringLiteral("CHAIN_NAME = :NAME"))});
    case sqlSelChainRule:
      return selectText({QStringLiteral("RULE_OWNER"), QStringLiteral("RULE_NAME"), QStringLiteral("OWNER"),
                         QStringLiteral("CHAIN_NAME"), QStringLiteral("CONDITION"), QStringLiteral("ACTION"),
                         QStringLiteral("COMMENTS")},
                        {from(QStringLiteral("ALL_SCHEDULER_CHAIN_RULES")), where(QStringLiteral("OWNER = :OWNER")),
                         andc(QStringLiteral("CHAIN_NAME = :CHAIN_NAME")), andc(QStringLiteral("RULE_NAME = :RULE_NAME"))});
    case sqlSelChainStep:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("CHAIN_NAME"), QStringLiteral("STEP_NAME"),
                         orEmpty(v11, "CREDENTIAL_OWNER"), orEmpty(v11, "CREDENTIAL_NAME"),
                         orEmpty(v11, "DESTINATION"), QStringLiteral("SKIP"), QStringLiteral("PAUSE"), pauseBefore,
                         QStringLiteral("RESTART_ON_RECOVERY"), orEmpty(v11, "RESTART_ON_FAILURE"),
                         QStringLiteral("STEP_TYPE"), QStringLiteral("PROGRAM_OWNER"), QStringLiteral("PROGRAM_NAME"),
                         QStringLiteral("EVENT_SCHEDULE_OWNER"), QStringLiteral("EVENT_SCHEDULE_NAME")},
                        {from(QStringLiteral("ALL_SCHEDULER_CHAIN_STEPS")), where(QStringLiteral("OWNER = :OWNER")),
                         andc(QStringLiteral("CHAIN_NAME = :CHAIN_NAME")), andc(QStringLiteral("STEP_NAME = :STEP_NAME"))});
    case sqlSelDBDests:
      return selectText({QStringLiteral("OWNER"), QStringLiteral("DESTINATION_NAME"), QStringLiteral("CONNECT_INFO"),
                         QStringLiteral("AGENT"), QStringLiteral("ENABLED"), QStringLiteral("REFS_ENABLED"),
                         QStringLiteral("COMMENTS")},
                        {from(QStringLiteral("ALL_SCHEDULER_DB_DESTS"))});
    case sqlSelExternalDests:
      return selectText({v12 ? QStringLiteral("OWNER") : QStringLiteral("NULL  AS OWNER"),
                         QStringLiteral("DESTINATION_NAME"), QStringLiteral("HOSTNAME"), QStringLiteral("PORT"),
                         QStringLiteral("IP_ADDRESS"), QStringLiteral("ENABLED"), QStringLiteral("COMMENTS")},
                        {from(QStringLiteral("ALL_SCHEDULER_EXTERNAL_DESTS"))});
    case sqlSelWindows:
      return selectText({v12 ? QStringLiteral("OWNER") : QStringLiteral("NULL  AS OWNER"),
                         QStringLiteral("WINDOW_NAME"), QStringLiteral("RESOURCE_PLAN"),
                         QStringLiteral("SCHEDULE_OWNER"), QStringLiteral("SCHEDULE_NAME"),
                         QStringLiteral("SCHEDULE_TYPE"), QStringLiteral("START_DATE"),
                         QStringLiteral("REPEAT_INTERVAL"), QStringLiteral("END_DATE"), QStringLiteral("DURATION"),
                         QStringLiteral("WINDOW_PRIORITY"), QStringLiteral("NEXT_START_DATE"),
                         QStringLiteral("LAST_START_DATE"), QStringLiteral("ENABLED"), QStringLiteral("ACTIVE"),
                         QStringLiteral("MANUAL_OPEN_TIME"), QStringLiteral("MANUAL_DURATION"),
                         QStringLiteral("COMMENTS")},
                        {from(QStringLiteral("ALL_SCHEDULER_WINDOWS"))});
  }
  return QString();
}

}  // namespace kx::jobimpl
