#pragma once
// Running a generated DDL script block by block: blocks end at lines that
// are exactly "/", every block is echoed, run and logged with its outcome,
// and failures are counted whether or not the run stops on them.
#include <QString>
#include <QStringList>
#include <functional>

namespace kx::sqlexec {

// Takes the next block off the front of the list: lines up to an exact "/"
// line (dropped) or the end. False when the list was empty.
bool TakeDdlBlock(QStringList& sql, QStringList* block);

class DdlBlockRun {
 public:
  enum End { Finished, StoppedOnError, Cancelled };

  // Runs one block's text; raises on failure (its message is logged).
  std::function<void(const QString& text)> execute;
  // Appends one log line.
  std::function<void(const QString& line)> log;
  // Read each time a block fails.
  std::function<bool()> stopOnError;
  // Read before each block: the user agreed to stop.
  std::function<bool()> cancelRequested;

  int failures() const { return failures_; }
  void resetFailures() { failures_ = 0; }

  // Runs until the list is empty, a failure stops it, or a cancel.
  End Run(QStringList& sql);

  static QString CompletedLine() { return QStringLiteral("スクリプト実行が完了しました。"); }
  static QString CountLine(int failures) {
    return QStringLiteral("エラー: ") + QString::number(failures) + QStringLiteral(" 件");
  }

 private:
  int failures_ = 0;
};

}  // namespace kx::sqlexec
