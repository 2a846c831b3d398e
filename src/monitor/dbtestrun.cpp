/*
 * Splits scripts and trace files into commands, shapes a command the way a worker sends it, writes
 * commands back as a script, and runs one load test as a state machine driven by the window's
 * timers. Start resets the counters and turns the session timer on. Each SessionTick starts one
 * worker until Sessions workers exist, and then hands over to StatTick. StatTick samples the clock
 * and the done and lock counts into the two series, and ends the run once DoneCount reaches
 * Sessions. Every worker report carries the Generation it was started with, so reports from an
 * earlier run are dropped.
 */
#include "monitor/dbtestrun.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace kx::monitor::dbtest {

QStringList ReadScriptCommands(const QString& text) {
  QStringList out;
  QStringList pending;
  const auto flush = [&] {
    const QString cmd = pending.join(QStringLiteral("\r\n"));
    if (!cmd.trimmed().isEmpty()) out << cmd;
    pending.clear();
  };
  QStringList lines = text.split(QLatin1Char('\n'));
  // Splitting "a\n" gives ["a", ""]; dropping the empty last piece keeps a final newline from
  // adding an empty line, and so a trailing CR LF, to the last command.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // A "/" line closes the pending command. flush drops commands that are only whitespace, so
    // "/\n/" adds nothing.
    if (line.trimmed() == QLatin1String("/")) flush();
    else pending << line;
  }
  // Text with no closing "/" still yields its last command.
  flush();
  return out;
}

QStringList ReadTraceCommands(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  QStringList out;
  const QString bar(21, QLatin1Char('='));
  // The bound leaves room for the "PARSING IN CURSOR " line that must follow the bar.
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    if (lines.at(i) != bar || !lines.at(i + 1).startsWith(QLatin1String("PARSING IN CURSOR "))) continue;
    QStringList stmt;
    qsizetype j = i + 2;
    for (; j < lines.size() && lines.at(j) != QLatin1String("END OF STMT"); ++j) stmt << lines.at(j);
    out << stmt.join(QStringLiteral("\r\n"));
    // Jumping to j skips the statement body, and the loop's ++i then steps past "END OF STMT". A
    // statement with no end marker runs to the end of the text and is still added.
    i = j;
  }
  return out;
}

bool IsPlSql(const QString& command) {
  // The pattern is anchored after leading whitespace, and \b keeps a word such as "BEGINNING" from
  // matching. "CREATE OR REPLACE EDITIONABLE PACKAGE" matches; "CREATE TABLE" does not.
  static const QRegularExpression re(
      QStringLiteral("^\\s*(DECLARE|BEGIN|CREATE\\s+(OR\\s+REPLACE\\s+)?((NON)?EDITIONABLE\\s+)?"
                     "(FUNCTION|PROCEDURE|PACKAGE|TRIGGER|TYPE|LIBRARY|JAVA))\\b"),
      QRegularExpression::CaseInsensitiveOption);
  return re.match(command).hasMatch();
}

QString CommandToRun(const QString& cell) {
  QStringList lines = cell.split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  // Blank lines are removed first, so a "/" followed by empty lines is still found; only one "/"
  // is cut. For example, "SELECT 1 FROM DUAL;\n/\n\n" becomes "SELECT 1 FROM DUAL".
  if (!lines.isEmpty() && lines.last().trimmed() == QLatin1String("/")) lines.removeLast();
  QString text = lines.join(QStringLiteral("\r\n"));
  // A block ends in "END;": without the ";" it would not compile.
  if (!IsPlSql(text)) {
    QString t = text;
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    if (t.endsWith(QLatin1Char(';'))) {
      t.chop(1);
      text = t;
    }
  }
  return text;
}

QString ScriptOutput(const QStringList& commands) {
  QString out;
  for (const QString& c : commands) {
    QString t = c.trimmed();
    // The ";" is cut before the emptiness check, so a command that is only ";" is skipped.
    if (!IsPlSql(t) && t.endsWith(QLatin1Char(';'))) t.chop(1);
    if (t.isEmpty() || t == QLatin1String("/")) continue;
    // Line ends are first collapsed to LF and then expanded, so lone LFs and CR LFs both end as a
    // single CR LF, never CR CR LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    out += t + QStringLiteral("\r\n/\r\n");
  }
  return out;
}

QString AuxStatDescription(const QString& pname) {
  static const QHash<QString, QString> table = {
      {QStringLiteral("CPUSPEED"), QStringLiteral("作業負荷がある場合の1秒当たりのCPU平均サイクル数")},
      {QStringLiteral("CPUSPEEDNW"), QStringLiteral("作業負荷がない場合の1秒当たりのCPU平均サイクル数")},
      {QStringLiteral("IOSEEKTIM"), QStringLiteral("シーク時間、待機時間およびOS オーバーヘッド時間")},
      {QStringLiteral("IOTFRSPEED"), QStringLiteral("1要求あたりの読込み速度")},
      {QStringLiteral("MAXTHR"), QStringLiteral("最大I/Oスループット")},
      {QStringLiteral("SREADTIM"), QStringLiteral("単一ブロック平均読込み時間")},
  };
  // A name not in the table gives an empty text.
  return table.value(pname);
}

QString RoundHalfEven(const QString& value) {
  bool ok = false;
  const double v = value.trimmed().toDouble(&ok);
  // Text that is not a number comes back unchanged.
  if (!ok) return value;
  // For example, "2.5" gives "2" and "3.5" gives "4".
  return QString::number(qint64(std::nearbyint(v)));  // the default rounding mode is to nearest, ties to even
}

int TDBTestRun::SessionInterval() const {
  // A span of 3 seconds gives 3000 ms; a span of 0 or less gives 1 ms, so sessions are created as
  // fast as the timer allows.
  const int ms = SpanSeconds * 1000;
  return ms > 0 ? ms : 1;
}

void TDBTestRun::Start(int sessions, int spanSeconds, bool dbaMode) {
  Sessions = sessions;
  SpanSeconds = spanSeconds;
  DbaMode = dbaMode;
  Series0.clear();
  Series1.clear();
  // The baseline is read before Generation is bumped and Running is set, so a throwing TotalWait
  // leaves the previous generation in force and the run not running.
  LockBase = TotalWait ? TotalWait() : 0;
  // The new Generation makes WorkerDone, WorkerError and ShouldStop reject workers of any earlier
  // run.
  ++Generation;
  LockCount = 0;
  Finished = false;
  Canceled = false;
  DoneCount = 0;
  Created = 0;
  ErrorText.clear();
  StartTick.reset();
  NowTick = Tick ? Tick() : 0;
  Series0 << QPointF(0, 0);
  Series1 << QPointF(0, 0);
  Running = true;
  StatTimerOn = false;
  SessionTimerOn = true;
}

void TDBTestRun::SessionTick() {
  if (!Running || !SessionTimerOn) return;
  if (Created < Sessions) {
    const int index = Created++;
    if (StartWorker) StartWorker(index, Generation);
    // When the interval is more than 1 ms (a span of at least one second), statistics start with
    // the first worker, so the graph covers the ramp-up. With a 1 ms interval they start only
    // after every worker has been created.
    if (SessionInterval() > 1 && !StartTick && index == 0) {
      StatTimerOn = true;
      StartTick = Tick ? Tick() : 0;
    }
    return;
  }
  // This is the tick after the last worker was started: the session timer goes off and the
  // statistics timer takes over.
  if (!StartTick) StartTick = Tick ? Tick() : 0;
  StatTimerOn = true;
  SessionTimerOn = false;
}

bool TDBTestRun::StatTick() {
  if (!Running || !StatTimerOn) return false;
  NowTick = Tick ? Tick() : 0;
  // The unsigned difference stays correct when the millisecond clock wraps. Dividing by 1000
  // truncates to whole seconds, so 2500 ms gives 2. Without a start tick, x is 0.
  const double x = double((NowTick - StartTick.value_or(NowTick)) / 1000u);
  Series0 << QPointF(x, DoneCount);
  // The lock series is the growth of the wait count since the start.
  Series1 << QPointF(x, double(LockCount));
  LockCount = (TotalWait ? TotalWait() : 0) - LockBase;
  // With 0 sessions, the first statistics tick already completes the run.
  if (DoneCount >= Sessions) {
    StatTimerOn = false;
    SessionTimerOn = false;
    Running = false;
    Finished = true;
    return true;
  }
  return false;
}

bool TDBTestRun::WorkerError(int generation, const QString& text) {
  // Only the first error of a run is kept; later reports return false.
  if (generation != Generation || !ErrorText.isEmpty()) return false;
  ErrorText = text;
  return true;
}

bool TDBTestRun::WorkerDone(int generation) {
  if (generation != Generation) return false;
  ++DoneCount;
  return true;
}

void TDBTestRun::Cancel() {
  SessionTimerOn = false;
  StatTimerOn = false;
  Running = false;
  Finished = true;
  Canceled = true;
}

// For example, 3 of 8 done gives 37 after integer division.
int TDBTestRun::Progress() const { return Sessions > 0 ? DoneCount * 100 / Sessions : 0; }

QStringList TDBTestRun::LogLines() {
  QStringList l;
  // Finished keeps NowTick from the last statistics tick, so the elapsed time stops growing.
  if (Finished) {
    l << (Canceled ? QStringLiteral("負荷テストを中断しました。") : QStringLiteral("負荷テストが完了しました。"));
  } else if (!StatTimerOn) {
    // While sessions are being created, only this single line is shown.
    return {QStringLiteral("セッション作成中…")};
  } else {
    l << QStringLiteral("負荷テスト実行中...");
    NowTick = Tick ? Tick() : NowTick;
  }
  const QString elapsed =
      StartTick ? QString::number((NowTick - *StartTick) / 1000u) + QStringLiteral("秒") : QStringLiteral("0秒");
  l << QStringLiteral("----------------------------") << QStringLiteral("経過時間         : ") + elapsed
    << QStringLiteral("接続セッション数 : ") + QString::number(Sessions)
    << QStringLiteral("  うち処理完了数 : ") + QString::number(DoneCount);
  // The lock line appears only in DBA mode.
  if (DbaMode) l << QStringLiteral("ロック待ち回数 : ") + QString::number(LockCount);
  l << QStringLiteral("----------------------------");
  return l;
}

}  // namespace kx::monitor::dbtest
