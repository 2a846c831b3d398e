#pragma once
// The job history's rules without widgets: the columns of the running and
// log lists by server version, the log query with its search conditions and
// binds, the stop request over the selected running rows, the attribute
// change request of one running chain job, and the attribute choices the
// step attribute dialog offers.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "scheduler/model/kxjob.h"

namespace kx::sched {

struct JobHistoryColumn {
  QString caption;
  QString field;  // the query column it shows
  int width;
};
QList<JobHistoryColumn> JobHistoryRunningColumns(int dbVerEx);
QList<JobHistoryColumn> JobHistoryLogColumns(int dbVerEx);

// What the log page's search area holds.
struct JobHistorySearch {
  QString owner, jobName, jobSubName;
  bool jobSubNameNull = false;
  bool succeeded = true, failed = true, stopped = true;
  QString error;
  bool errorNull = false;
  bool reqFrom = true, reqTo = true, reqNull = false;
  QDateTime reqFromAt, reqToAt;
  bool actualFrom = false, actualTo = false, actualNull = false;
  QDateTime actualFromAt, actualToAt;
  QString limit;  // the number box's text; empty: no limit
};

// The log statement: the conditions (one each, in order, after " WHERE 1=1")
// and the binds in the order their parameters appear.
struct JobHistoryLogQuery {
  QString sql;
  QStringList conditions;
  QVariantList binds;
};
JobHistoryLogQuery JobHistoryLog(const JobHistorySearch& search, int dbVerEx);
// A date bind as the query reads it ('yyyy/mm/dd hh24:mi:ss').
QString JobHistoryDateText(const QDateTime& at);

// One row of the running list as the stop and attribute actions read it.
struct JobRunningRow {
  QString owner, job, step, stepSubName;
  bool selected = false;
};
// The key a running chain is stopped under: owner.job, quoted as a call names it.
QString JobRunningKey(const JobRunningRow& row);
// Stopping whole chains: the selected rows whose chain was selected in an
// earlier row (case-insensitive keys), which are deselected before the call.
QList<int> JobHistoryDuplicateChains(const QList<JobRunningRow>& rows);
// The stop request over the selected rows (chains or steps).
TJobStructure JobHistoryStopRequest(bool chains, const QList<JobRunningRow>& selected, bool force);

// The attribute dialog's choices, by index.
enum JobStepAttribute {
  jsaSkip, jsaPause, jsaPauseBefore, jsaRestartOnRecovery, jsaRestartOnFailure, jsaCredential, jsaDestination,
  jsaState, jsaCount
};
// Which choices the dialog offers in chain mode (a defined chain's steps) or
// running mode (a running chain job's steps) on a server.
QList<bool> JobStepAttributeOffered(bool runningMode, int dbVerEx);

// What the dialog returned.
struct JobStepAttributeChoice {
  QStringList steps;   // the chosen steps in list order
  int attribute = jsaSkip;
  QString value;       // "TRUE" or "FALSE"
  QString schema, object;
  int stateIndex = 0;  // 0 NOT_STARTED, 1 SUCCEEDED, 2 FAILED
  QString state;
  QString errorCode;
};
// The running-chain request of one job: one step element per chosen step,
// the old side differing only in the chosen attribute.
TJobStructure JobHistoryAttributeRequest(const QString& owner, const QString& job, const JobStepAttributeChoice& c);

}  // namespace kx::sched
