/*
 * Scans PL/SQL-style source with a small state machine over code, quoted text, quoted names, line
 * comments and block comments. CommentRows feeds each source line through ScanCommentLine,
 * carrying the state from line to line, keeps only the lines that hold comment, and stores the
 * state each kept line began in. CommentMask later takes that starting state to mark which
 * characters of the line are comment.
 */
#include "editors/plsql/commentscan.h"

namespace kx::plsql {

const char* const kNoCommentText = "（コメントはありません）";

bool ScanCommentLine(const QString& line, int& state) {
  bool found = false;
  const int n = int(line.size());
  // The loop stops once "--" is seen, since the rest of the line is comment. Quote marks toggle
  // only from code or their own state, so a ' inside "..." or inside a comment changes nothing.
  for (int i = 0; i < n && state != csLine;) {
    const QChar c = line[i];
    const QChar next = i + 1 < n ? line[i + 1] : QChar();
    if (c == QLatin1Char('\'')) {
      if (state == csCode) state = csQuote;
      else if (state == csQuote) state = csCode;
    } else if (c == QLatin1Char('"')) {
      if (state == csCode) state = csName;
      else if (state == csName) state = csCode;
    } else if (state == csCode && c == QLatin1Char('-') && next == QLatin1Char('-')) {
      state = csLine;
      found = true;
      i += 2;
      continue;
    } else if (state == csCode && c == QLatin1Char('/') && next == QLatin1Char('*')) {
      state = csBlock;
      found = true;
      i += 2;
      continue;
    } else if (state == csBlock && c == QLatin1Char('*') && next == QLatin1Char('/')) {
      state = csCode;
      found = true;
      i += 2;
      continue;
    }
    ++i;
  }
  // The state check also counts a line that lies wholly inside a block comment and holds neither
  // marker.
  return found || state == csBlock;
}

QList<CommentRow> CommentRows(const CommentProgram& p, const QList<QPair<QString, QString>>& source, bool zeroBase) {
  QList<CommentRow> rows;
  int state = csCode;
  for (const auto& [lineValue, rawText] : source) {
    const int start = state;
    // A line comment ends with its line, so the next line scans from code; start keeps the state
    // as it was before this reset.
    if (state == csLine) state = csCode;
    QString text = rawText;
    if (!ScanCommentLine(text, state)) continue;
    CommentRow r;
    if (rows.isEmpty()) {
      r.nameCell = p.name;
      r.typeCell = p.typeName;
    }
    bool ok = false;
    const int line = lineValue.trimmed().toInt(&ok);
    r.lineCell = ok ? QString::number(zeroBase ? line - 1 : line) : QStringLiteral("0");
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    r.text = text;
    r.name = p.name;
    r.objType = p.objType;
    r.owner = p.owner;
    r.startState = start;
    rows << r;
  }
  // A program without any comment line gets one placeholder row flagged noComment.
  if (rows.isEmpty()) {
    CommentRow r;
    r.nameCell = p.name;
    r.typeCell = p.typeName;
    r.lineCell = QStringLiteral("-");
    r.text = QString::fromUtf8(kNoCommentText);
    r.name = p.name;
    r.objType = p.objType;
    r.owner = p.owner;
    r.noComment = true;
    rows << r;
  }
  return rows;
}

QVector<bool> CommentMask(const QString& line, int startState) {
  const int n = int(line.size());
  QVector<bool> mask(n, false);
  int i = 0;
  if (startState == csBlock) {
    // Comment up to and including the first "*/".
    const int end = int(line.indexOf(QLatin1String("*/")));
    const int stop = end < 0 ? n : end + 2;
    for (; i < stop; ++i) mask[i] = true;
  }
  int state = csCode;
  while (i < n) {
    const QChar c = line[i];
    const QChar next = i + 1 < n ? line[i + 1] : QChar();
    if (state == csBlock) {
      mask[i] = true;
      if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
        mask[i + 1] = true;
        state = csCode;
        i += 2;
        continue;
      }
    } else if (c == QLatin1Char('\'')) {
      state = state == csCode ? csQuote : state == csQuote ? csCode : state;
    } else if (c == QLatin1Char('"')) {
      state = state == csCode ? csName : state == csName ? csCode : state;
    } else if (state == csCode && c == QLatin1Char('-') && next == QLatin1Char('-')) {
      // Everything from "--" to the end of the line is comment.
      for (int k = i; k < n; ++k) mask[k] = true;
      break;
    } else if (state == csCode && c == QLatin1Char('/') && next == QLatin1Char('*')) {
      mask[i] = mask[i + 1] = true;
      state = csBlock;
      i += 2;
      continue;
    }
    ++i;
  }
  return mask;
}

}  // namespace kx::plsql
