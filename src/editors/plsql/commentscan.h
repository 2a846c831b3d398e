#pragma once
// The comment check's text logic: which source lines hold comment text
// (outside quoted text, block comments running on across lines), the rows
// the check lists, and which characters of a line are comment.
#include <QList>
#include <QString>
#include <QVector>

namespace kx::plsql {

// Scanner states; the state runs on from line to line of one program.
enum CommentState { csCode = 0, csBlock = 1, csLine = 2, csQuote = 3, csName = 4 };

// Scans one line from `state`; true when it holds comment text ("--",
// "/*", "*/" outside quotes, or the line ends inside a block comment).
bool ScanCommentLine(const QString& line, int& state);

struct CommentProgram {
  QString name;
  QString owner;
  QString typeName;  // as the dictionary spells it
  int objType = 0;
};

struct CommentRow {
  QString nameCell;  // only on a program's first row
  QString typeCell;
  QString lineCell;  // the line number as the editors show it, or "-"
  QString text;      // the source line (no trailing line feed)
  // Attached to the row.
  QString name;
  int objType = 0;
  QString owner;
  int startState = 0;
  bool noComment = false;
};

extern const char* const kNoCommentText;  // "（コメントはありません）"

// The rows of one program from its ALL_SOURCE LINE and TEXT values; line
// numbers count from 0 when the editors do (`zeroBase`).
QList<CommentRow> CommentRows(const CommentProgram& p, const QList<QPair<QString, QString>>& source, bool zeroBase);

// Per character of the line: true where the text is comment (the painter's
// colouring), `startState` being the state the line started in.
QVector<bool> CommentMask(const QString& line, int startState);

}  // namespace kx::plsql
