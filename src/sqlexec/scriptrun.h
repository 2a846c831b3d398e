#pragma once
// The script file runner's engine: reads each file in the file encoding
// option's encoding, cuts it at "/" lines, drops REM and blank lines around
// each statement, runs it, logs failures with an excerpt of the statement,
// counts them, and stops on Escape or (optionally) on the first failure.
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <vector>

#include "platform/text/encoding.h"

namespace kx::sqlexec {

// Raised by the executor for a statement that returns rows.
class EQueryRefused : public std::exception {
 public:
  const char* what() const noexcept override { return "SELECT-like commands"; }
};

// Reads a script file: a byte-order mark is skipped; UTF-8 bytes that are
// not valid fail. False when the file cannot be read.
bool ReadScriptFile(const QString& path, text::Encoding enc, QStringList* lines);

// Drops leading and trailing blank and REM / REMARK lines.
QStringList StripScriptComments(const QStringList& lines);

// The statement as a failure echoes it: all lines up to four, else the
// first three, "  -- (中略) --" and the last.
QStringList StatementExcerpt(const QStringList& lines);

class ScriptFileRun {
 public:
  // Runs one statement; raises on failure (EQueryRefused for a query).
  std::function<void(const QString& text)> execute;
  // Appends a log line; failure lines are marked.
  std::function<void(const QString& line, bool failure)> log;
  // Polled before each line.
  std::function<bool()> escapePressed;
  // Entries done and entries in all.
  std::function<void(int done, int total)> progress;
  // The entry's success mark.
  std::function<void(int entry, bool ok)> mark;
  text::Encoding encoding = text::Encoding::Utf8;
  bool stopOnError = false;

  int errors() const { return errors_; }
  bool escaped() const { return escaped_; }

  // Runs the files in order; false when the run was stopped early.
  bool Run(const QStringList& files);

 private:
  // False when the run is to stop.
  bool runBuffer(QStringList& buffer, int entry);
  void failure(const QString& line, int entry);
  int errors_ = 0;
  bool escaped_ = false;
};

}  // namespace kx::sqlexec
