#pragma once
// The load test without widgets: the command list read from scripts and trace
// files and written back as a script, the text a worker sends, and the run's
// state machine (session and statistics ticks on a clock the caller gives,
// worker reports tagged with their run, cancel, progress and log lines).
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kx::monitor::dbtest {

// Commands of a script: a line that is "/" after trimming closes one.
QStringList ReadScriptCommands(const QString& text);
// Statements of a server trace file: the lines between a line of 21 "=" that
// is followed by "PARSING IN CURSOR " and the line "END OF STMT".
QStringList ReadTraceCommands(const QString& text);
// A PL/SQL block or stored unit, which keeps its final ";".
bool IsPlSql(const QString& command);
// A command as a worker sends it: a final line "/" cut, then a final ";"
// unless the command is PL/SQL.
QString CommandToRun(const QString& cell);
// The script of the commands: each (trimmed; a final ";" cut unless PL/SQL)
// followed by a line "/"; lines end with CR LF.
QString ScriptOutput(const QStringList& commands);

// The statistics of the server's workload gathering shown after a run.
QString AuxStatDescription(const QString& pname);
// A PVAL1 text rounded to a whole number, halves to even.
QString RoundHalfEven(const QString& value);

inline constexpr const char* kTotalWaitSQL =
    "SELECT SUM(TOTAL_WAITS) FROM V$SYSTEM_EVENT E, V$EVENT_NAME N WHERE E.EVENT = N.NAME AND N.NAME IN "
    "('enq: PW - flush prewarm buffers', 'enq: RO - contention', 'enq: RO - fast object reuse', "
    "'enq: KO - fast object checkpoint', 'enq: TM - contention', 'enq: TX - row lock contention')";

// One run of the load test, driven by the window's two timers.
class TDBTestRun {
 public:
  // Hooks the window fills.
  std::function<quint32()> Tick;                           // millisecond clock
  std::function<void(int index, int generation)> StartWorker;
  std::function<qint64()> TotalWait;                       // the enqueue wait count (0 without DBA)

  int Sessions = 0;
  int SpanSeconds = 0;
  bool DbaMode = false;

  // State of the current run.
  int Generation = 0;
  int Created = 0;
  int DoneCount = 0;
  std::optional<quint32> StartTick;
  quint32 NowTick = 0;
  qint64 LockBase = 0;
  qint64 LockCount = 0;
  bool Running = false;   // started and neither completed nor cancelled
  bool Finished = false;
  bool Canceled = false;
  QString ErrorText;
  bool SessionTimerOn = false;
  bool StatTimerOn = false;
  QList<QPointF> Series0, Series1;

  // The session timer's interval in milliseconds.
  int SessionInterval() const;
  // Starts a run: counters, series and error cleared, the lock baseline
  // taken, the point (0, 0) added, the session timer on. TotalWait's
  // failure passes to the caller with nothing started.
  void Start(int sessions, int spanSeconds, bool dbaMode);
  void SessionTick();
  // True when this tick completed the run.
  bool StatTick();
  // A worker's command failed: true when its text became the run's error
  // (the first of the run; reports of an earlier run are ignored).
  bool WorkerError(int generation, const QString& text);
  // A worker ended; false for a worker of an earlier run.
  bool WorkerDone(int generation);
  void Cancel();
  // Whether a worker of that run should stop before its next command.
  bool ShouldStop(int generation) const { return generation != Generation || Canceled; }
  int Progress() const;
  QStringList LogLines();
};

}  // namespace kx::monitor::dbtest
