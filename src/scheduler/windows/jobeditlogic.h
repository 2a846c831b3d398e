#pragma once
// The job editor's rules without widgets: the run-time items and which of
// their controls show, the date expressions, the checks before a compile,
// the resolution of a stored-procedure action and the argument grid's modes
// and records.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "scheduler/model/kxjob.h"

namespace kx::sched {

// The items of the run-time list (the file watcher from 11.2).
// The lines of a generated script (CR LF between them), without the empty
// ones at its end.
QStringList ScriptLines(const QString& text);
// The calls GetJobSQL makes of kind for job, added to the script as one
// block; nothing when skipEmpty and there are none (an alter that changes
// nothing).
void AppendJobBlock(QStringList& s, int kind, const TJobStructure& job, int dbVerEx, bool skipEmpty = false);
QStringList JobRunTimeItems(int dbVerEx);
// The item a dictionary SCHEDULE_TYPE loads into.
QString JobRunTimeText(const QString& scheduleType);
TRunTimeType JobRunTimeType(const QString& text);
TJobType JobTypeOf(const QString& text);
QStringList JobTypeItems();

struct RunTimeShown {
  bool repeat = false, start = false, end = false, cond = false, queue = false, fileWatcher = false,
       schedule = false;
  bool operator==(const RunTimeShown&) const = default;
};
RunTimeShown JobRunTimeShown(const QString& runTimeText, int dbVerEx);

// The default date: TO_TIMESTAMP_TZ('YYYY/MM/DD HH24:MI:SS <zone>','YYYY/MM/DD HH24:MI:SS TZR').
QString JobDefaultDate(const QDateTime& currentDate, const QString& sessionZone);
// A loaded date, given as 'YYYY-MM-DD HH24:MI:SS TZR' text (the zone read
// with the value): TO_TIMESTAMP_TZ('<text>','YYYY-MM-DD HH24:MI:SS TZR');
// empty for an empty value.
QString JobLoadedDate(const QString& valueWithZone);

// The action radio buttons.
enum JobProcKind { jpProcedure, jpPackage, jpRemote, jpName };

// What the checks read of the definition page.
struct JobFormInput {
  QString type;  // cmbType text
  QString plsql;
  JobProcKind proc = jpProcedure;
  QString objSchema, objPackage, objObject, remote, file;
  QString runTime;  // cmbRunTimeType text
  QString queSchema, queObject, fwSchema, fwObject, schSchema, schObject;
};
struct JobCheck {
  QString message;  // empty: the input passes
  QString control;  // the control that gets the focus
};
JobCheck CheckJobInput(const JobFormInput& in);

// A stored-procedure or chain action resolved into schema, package and
// object. `exists(sql, binds)` answers whether the query has a row.
struct JobProcName {
  bool found = false;
  QString schema, package, object;
};
using JobRowExists = std::function<bool(const QString& sql, const QStringList& binds)>;
JobProcName SplitProcedureName(const QString& action, const QString& jobOwner, const JobRowExists& exists);

// The argument grid's modes.
enum JobArgMode { amNone, amDeclared, amProgram, amRemote, amExecutable };
JobArgMode JobArgumentMode(const QString& type, JobProcKind proc);
struct JobArgRow {
  QString name, type, defaultValue, value;
};
// The records of the grid's rows (rows that count in the mode).
TArgumentInf JobArguments(JobArgMode mode, const QList<JobArgRow>& rows);

}  // namespace kx::sched

namespace kx::sched {

// The schedule editor's checks: the kind's text, whether the schedule is
// new, and the boxes (blank is empty after trimming).
struct ScheduleFormInput {
  QString runTime;  // "繰返し", "キュー", "ファイル・ウォッチャ"
  bool isNew = true;
  QString repeat, startDate, cond, queSchema, queObject, fwSchema, fwObject;
};
JobCheck CheckScheduleInput(const ScheduleFormInput& in);
// The kind a loaded schedule opens as: a file watcher named makes it a file
// watcher schedule whatever SCHEDULE_TYPE says.
QString ScheduleRunTimeText(const QString& scheduleType, const QString& fileWatcherName, int dbVerEx);

}  // namespace kx::sched

namespace kx::sched {

// The job class editor's logging levels (LOGGING_FAILED_RUNS from 11.2).
QStringList JobClassLogLevels(int dbVerEx);
// The item a dictionary LOGGING_LEVEL loads into ("LOGGING_RUNS" for any other).
QString JobClassLogLevelText(const QString& loggingLevel);
TJobLevel JobClassLogLevel(const QString& itemText);
// The log history box holds a whole number from 0 to 1000000.
bool JobClassLogHistoryValid(const QString& text);

}  // namespace kx::sched
