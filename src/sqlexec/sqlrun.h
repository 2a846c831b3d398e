#pragma once
// The widget-free side of running the SQL window's text: cutting it into
// statements at "/" lines, dropping REM and blank lines around a statement,
// the trailing-semicolon rule, bind parameter creation and the run's state
// (result pages, check boxes of the message boxes, elapsed time).
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::sqlexec {

// One statement of a text: its lines and the 0-based indexes of its first
// line and of the line that ended it ("/" line, or the last line).
struct StatementChunk {
  QStringList lines;
  int startLine = 0;
  int endLine = 0;
};

// A line that ends a statement: its text trimmed of blanks and control
// characters is "/".
bool IsSlashLine(const QString& line);

// The statements of a text. Every chunk is returned, also those holding only
// blank lines (the caller trims them and skips the empty ones).
std::vector<StatementChunk> SplitStatements(const QStringList& lines);

// The selected text as lines: chunks between CR LF (or LF) pairs; the chunk
// after the last pair is a line too, even when empty.
QStringList SplitSelectionLines(const QString& text);

// A blank line or a REM / REMARK comment line.
bool IsDroppableLine(const QString& line);

// Drops leading and trailing blank and REM lines; when the first or the last
// remaining line starts with SELECT, tabs become blanks in every line.
void TrimStatementLines(QStringList& lines);

enum class SqlClass {
  Empty,      // nothing but blanks and comments
  Query,      // SELECT / WITH
  PlsqlUnit,  // an anonymous block or CREATE of a stored program unit
  Plain,      // any other SQL statement (DML, DDL, COMMIT, TRUNCATE, ...)
};

// Classifies by the leading words, skipping comments and blanks.
SqlClass ClassifyStatement(const QString& text);

// The text as it goes to the server: trimmed, and for plain SQL and queries
// with one final ";" removed. A program unit keeps its ";" (its END; is
// part of it).
QString StatementToSend(const QString& text);

// Whether ":name" markers become bind parameters: not in CREATE statements,
// so :NEW and :OLD of a trigger body stay as they are.
bool CreatesBindParams(const QString& text);

// "hh:mm:ss.zzz" for a duration in milliseconds.
QString FormatElapsed(qint64 ms);
// The status-bar text after a statement: "処理時間(HH:MM:SS.Ms)：" and the time.
QString ElapsedMessage(qint64 ms);

// The caption of the n-th result page of a run (0-based): "結果", "結果2", ...
QString ResultPageCaption(int index);

// The success message of a statement that returned no rows.
QString ExecutedMessage(qint64 rowsAffected);

// State of one run of the SQL window's text.
struct RunState {
  bool dontShowResults = false;   // "以降の結果ダイアログを表示しない"
  bool continueOnError = false;   // "処理を続行する"
  int sqlCount = 0;               // statements handled
  bool isSelect = false;          // a query was handled: later statements get their own frame
  int tabs = 0;                   // result pages filled
  qint64 elapsedMs = 0;
  int executed = 0;               // statements sent to the server
  int failed = 0;

  // A check box is offered only while lines follow the statement.
  static bool OffersCheck(int endLine, int lineCount) { return endLine < lineCount - 1; }
  // A statement's frame: the built-in one until the first query was handled.
  bool UsesBuiltinFrame() const { return !isSelect; }
  // The page a query fills: -1 for the built-in first page, else the index
  // of a new page, whose caption is ResultPageCaption(index).
  int NextQueryPage() {
    int page = tabs > 0 ? tabs : -1;
    ++tabs;
    return page;
  }
};

}  // namespace kx::sqlexec
