/*
 * Builds, without widgets, what the job history window needs: the column lists of the running and
 * log pages, grown by server version; the log SELECT assembled from a search together with its
 * binds; and the scheduler request structures for stopping selected running rows and for changing
 * step attributes. Every query and request is returned as a value for the caller to run. The log
 * query takes its base text from GetJobSQL and appends conditions whose bind order matches the
 * order their parameters appear, with an optional row limit bound last.
 */
#include "scheduler/windows/historylogic.h"

#include <QSet>

#include "common/kxutils.h"

namespace kx::sched {

// Twelve fixed columns come first, then PAUSE_BEFORE only above 11020001, RESTART_ON_RECOVERY
// always, and RESTART_ON_FAILURE only above 11019999, appended in that order.
QList<JobHistoryColumn> JobHistoryRunningColumns(int ver) {
  QList<JobHistoryColumn> c = {
      {QStringLiteral("所有者"), QStringLiteral("OWNER"), 150},
      {QStringLiteral("ジョブ名"), QStringLiteral("JOB_NAME"), 150},
      {QStringLiteral("チェーン名"), QStringLiteral("CHAIN_NAME"), 150},
      {QStringLiteral("ステップ名"), QStringLiteral("STEP_NAME"), 150},
      {QStringLiteral("ジョブステップサブ名"), QStringLiteral("STEP_JOB_SUBNAME"), 170},
      {QStringLiteral("状態"), QStringLiteral("STATE"), 150},
      {QStringLiteral("エラーコード"), QStringLiteral("ERROR_CODE"), 150},
      {QStringLiteral("開始時刻"), QStringLiteral("START_DATE"), 150},
      {QStringLiteral("終了時刻"), QStringLiteral("END_DATE"), 150},
      {QStringLiteral("実行時間"), QStringLiteral("DURATION"), 150},
      {QStringLiteral("スキップ"), QStringLiteral("SKIP"), 150},
      {QStringLiteral("一時停止"), QStringLiteral("PAUSE"), 150},
  };
  if (ver > 11020001) c << JobHistoryColumn{QStringLiteral("一時停止:開始前"), QStringLiteral("PAUSE_BEFORE"), 150};
  c << JobHistoryColumn{QStringLiteral("リカバリ時に再起動"), QStringLiteral("RESTART_ON_RECOVERY"), 150};
  if (ver > 11019999) c << JobHistoryColumn{QStringLiteral("失敗時に再起動"), QStringLiteral("RESTART_ON_FAILURE"), 150};
  return c;
}

QList<JobHistoryColumn> JobHistoryLogColumns(int ver) {
  QList<JobHistoryColumn> c = {
      {QStringLiteral("所有者"), QStringLiteral("OWNER"), 150},
      {QStringLiteral("ジョブ名"), QStringLiteral("JOB_NAME"), 150},
      {QStringLiteral("ジョブサブ名"), QStringLiteral("JOB_SUBNAME"), 150},
      {QStringLiteral("ジョブクラス"), QStringLiteral("JOB_CLASS"), 150},
      {QStringLiteral("オペレーション"), QStringLiteral("OPERATION"), 150},
      {QStringLiteral("状態"), QStringLiteral("STATUS"), 150},
      {QStringLiteral("実行ユーザー"), QStringLiteral("USER_NAME"), 150},
  };
  // CREDENTIAL_NAME and DESTINATION sit between USER_NAME and ERROR# only above 11019999, so the
  // list has 14 columns on lower versions and 16 otherwise.
  if (ver > 11019999)
    c << JobHistoryColumn{QStringLiteral("資格証明"), QStringLiteral("CREDENTIAL_NAME"), 150}
      << JobHistoryColumn{QStringLiteral("実行先"), QStringLiteral("DESTINATION"), 150};
  c << JobHistoryColumn{QStringLiteral("エラー番号"), QStringLiteral("ERROR#"), 150}
    << JobHistoryColumn{QStringLiteral("ジョブ実行要求日時"), QStringLiteral("REQ_START_DATE"), 150}
    << JobHistoryColumn{QStringLiteral("ジョブ実行日時"), QStringLiteral("ACTUAL_START_DATE"), 150}
    << JobHistoryColumn{QStringLiteral("実行時間"), QStringLiteral("RUN_DURATION"), 150}
    << JobHistoryColumn{QStringLiteral("CPU使用時間"), QStringLiteral("CPU_USED"), 150}
    << JobHistoryColumn{QStringLiteral("インスタンス識別子"), QStringLiteral("INSTANCE_ID"), 150}
    << JobHistoryColumn{QStringLiteral("セッション識別子"), QStringLiteral("SESSION_ID"), 150};
  return c;
}

// Four-digit year and 24-hour clock, matching the mask historyDateGroup wraps each bind in, so
// TO_DATE reads the text back exactly.
QString JobHistoryDateText(const QDateTime& at) { return at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")); }

namespace {

// Adds at most one condition for one date column. IS NULL wins over the range flags and binds
// nothing. Both ends give BETWEEN with two binds, from first. One end gives >= or <= with one
// bind, and no flag adds nothing.
void historyDateGroup(JobHistoryLogQuery& q, const QString& column, const QString& fromName, const QString& toName,
                      bool isNull, bool from, bool to, const QDateTime& fromAt, const QDateTime& toAt) {
  const QString mask = QStringLiteral(", 'yyyy/mm/dd hh24:mi:ss')");
  const QString fromExpr = QStringLiteral("TO_DATE(:") + fromName + mask;
  const QString toExpr = QStringLiteral("TO_DATE(:") + toName + mask;
  if (isNull) {
    q.conditions << QStringLiteral("AND ") + column + QStringLiteral(" IS NULL");
  } else if (from && to) {
    q.conditions << QStringLiteral("AND ") + column + QStringLiteral(" BETWEEN ") + fromExpr + QStringLiteral(" AND ") + toExpr;
    q.binds << QVariant(JobHistoryDateText(fromAt)) << QVariant(JobHistoryDateText(toAt));
  } else if (from) {
    q.conditions << QStringLiteral("AND ") + column + QStringLiteral(" >= ") + fromExpr;
    q.binds << QVariant(JobHistoryDateText(fromAt));
  } else if (to) {
    q.conditions << QStringLiteral("AND ") + column + QStringLiteral(" <= ") + toExpr;
    q.binds << QVariant(JobHistoryDateText(toAt));
  }
}

}  // namespace

JobHistoryLogQuery JobHistoryLog(const JobHistorySearch& s, int ver) {
  JobHistoryLogQuery q;
  // Each text search is a substring match, so text "SYS" binds "%SYS%". The condition and its bind
  // are appended together, which keeps bind order equal to condition order.
  auto like = [&q](const QString& column, const QString& param, const QString& text) {
    q.conditions << QStringLiteral("AND ") + column + QStringLiteral(" LIKE :") + param;
    q.binds << QVariant(QStringLiteral("%") + text + QStringLiteral("%"));
  };
  if (!s.owner.isEmpty()) like(QStringLiteral("l.OWNER"), QStringLiteral("OWNER"), s.owner);
  if (!s.jobName.isEmpty()) like(QStringLiteral("l.JOB_NAME"), QStringLiteral("JOB_NAME"), s.jobName);
  // The NULL check takes precedence, and the sub-name text is then ignored.
  if (s.jobSubNameNull)
    q.conditions << QStringLiteral("AND l.JOB_SUBNAME IS NULL");
  else if (!s.jobSubName.isEmpty())
    like(QStringLiteral("l.JOB_SUBNAME"), QStringLiteral("JOB_SUBNAME"), s.jobSubName);
  QStringList status;
  if (s.succeeded) status << QStringLiteral("'SUCCEEDED'");
  if (s.failed) status << QStringLiteral("'FAILED'");
  if (s.stopped) status << QStringLiteral("'STOPPED'");
  // Only checked statuses go into the IN list, as literals rather than binds. With all three
  // unchecked, no status condition is added and every status is listed.
  if (!status.isEmpty()) q.conditions << QStringLiteral("AND l.STATUS IN(") + status.join(QStringLiteral(", ")) + QStringLiteral(")");
  if (s.errorNull)
    q.conditions << QStringLiteral("AND d.ERROR# IS NULL");
  else if (!s.error.isEmpty())
    like(QStringLiteral("d.ERROR#"), QStringLiteral("ERROR"), s.error);
  historyDateGroup(q, QStringLiteral("d.REQ_START_DATE"), QStringLiteral("REQ_START_DATE"), QStringLiteral("REQ_END_DATE"),
                   s.reqNull, s.reqFrom, s.reqTo, s.reqFromAt, s.reqToAt);
  historyDateGroup(q, QStringLiteral("d.ACTUAL_START_DATE"), QStringLiteral("ACTUAL_START_DATE"),
                   QStringLiteral("ACTUAL_END_DATE"), s.actualNull, s.actualFrom, s.actualTo, s.actualFromAt,
                   s.actualToAt);
  QString base;
  GetJobSQL(base, sqlSelListJobLog, TJobStructure(), ver);
  // WHERE 1=1 lets every condition begin with AND, whichever ones are present.
  QString sql = base + QStringLiteral(" WHERE 1=1");
  for (const QString& c : q.conditions) sql += QLatin1Char(' ') + c;
  sql += QStringLiteral(" ORDER BY d.REQ_START_DATE DESC");
  // The limit takes the latest rows: it applies after the ordering.
  bool ok = false;
  // The text is trimmed before parsing, so " 50 " limits to 50 rows. Text that does not parse,
  // including spaces only, adds no limit.
  const qlonglong limit = s.limit.trimmed().toLongLong(&ok);
  if (!s.limit.isEmpty() && ok) {
    // The limit's bind goes last because :n is the final parameter in the wrapped text.
    sql = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") WHERE ROWNUM <= :n");
    q.binds << QVariant(limit);
  }
  q.sql = sql;
  return q;
}

QString JobRunningKey(const JobRunningRow& row) { return QualifyName(row.owner, row.job, 1); }

// Keys compare uppercased, so the first selected row of a chain is kept and later ones are
// returned: rows SCOTT/J1 and scott/j1, both selected, give [1]. Unselected rows are skipped and
// never count as seen.
QList<int> JobHistoryDuplicateChains(const QList<JobRunningRow>& rows) {
  QList<int> out;
  QSet<QString> seen;
  for (int i = 0; i < rows.size(); ++i) {
    if (!rows[i].selected) continue;
    const QString key = JobRunningKey(rows[i]).toUpper();
    if (seen.contains(key))
      out << i;
    else
      seen.insert(key);
  }
  return out;
}

// Chain mode adds one chain element per row. Step mode adds one step element, named by the step
// sub-name when present and by the step name otherwise, with the job as its parent. The force flag
// applies to the whole request.
TJobStructure JobHistoryStopRequest(bool chains, const QList<JobRunningRow>& selected, bool force) {
  TJobStructure job;
  for (const JobRunningRow& r : selected) {
    if (chains) {
      TChainInf c;
      c.sSchema = r.owner;
      c.sObject = r.job;
      job.ChainInf.push_back(c);
    } else {
      TChainStepInf st;
      st.sSchema = r.owner;
      st.sObject = r.stepSubName.isEmpty() ? r.step : r.stepSubName;
      st.sJobObject = r.job;
      job.ChainStepInf.push_back(st);
    }
  }
  job.StopOption.bForce = force;
  return job;
}

// Starts with every choice offered, then hides by version and mode: credential and destination
// appear only in chain mode above 11019999, and state only in running mode.
QList<bool> JobStepAttributeOffered(bool runningMode, int ver) {
  QList<bool> shown(jsaCount, true);
  shown[jsaPauseBefore] = ver > 11020001;
  shown[jsaRestartOnFailure] = ver > 11019999;
  shown[jsaCredential] = !runningMode && ver > 11019999;
  shown[jsaDestination] = !runningMode && ver > 11019999;
  shown[jsaState] = runningMode;
  return shown;
}

// Only "TRUE" counts as on; any other value is off. The old side holds the opposite flag, so the
// two sides differ in exactly the chosen attribute.
TJobStructure JobHistoryAttributeRequest(const QString& owner, const QString& jobName, const JobStepAttributeChoice& c) {
  TJobStructure job;
  const bool on = c.value == QLatin1String("TRUE");
  for (const QString& step : c.steps) {
    TChainStepInf n, o;
    n.sJobSchema = o.sJobSchema = owner;
    n.sJobObject = o.sJobObject = jobName;
    n.sObject = o.sObject = step;
    switch (c.attribute) {
      case jsaSkip: n.bSkip = on; o.bSkip = !on; break;
      case jsaPause: n.bPause = on; o.bPause = !on; break;
      case jsaPauseBefore: n.bPauseBefore = on; o.bPauseBefore = !on; break;
      case jsaRestartOnRecovery: n.bRestartOnRecovery = on; o.bRestartOnRecovery = !on; break;
      case jsaRestartOnFailure: n.bRestartOnFailure = on; o.bRestartOnFailure = !on; break;
      case jsaState:
        // State index 2 builds "FAILED " plus the error code, so code "100" gives "FAILED 100";
        // other indexes send the list text. The old state is a single space, which never equals a
        // chosen state.
        n.sState = c.stateIndex == 2 ? QStringLiteral("FAILED ") + c.errorCode : c.state;
        o.sState = QStringLiteral(" ");
        break;
      // For credential and destination, both sides stay equal, so those step elements carry no
      // difference.
      default: break;
    }
    job.ChainStepInf.push_back(n);
    job.ChainStepInfOld.push_back(o);
  }
  return job;
}

}  // namespace kx::sched
