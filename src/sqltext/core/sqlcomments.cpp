#include "sqltext/core/sqlcomments.h"

namespace kx {

namespace {

bool isWhite(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
         c == QLatin1Char('\n');
}

QString trimWhite(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && isWhite(s.at(b))) ++b;
  while (e > b && isWhite(s.at(e - 1))) --e;
  return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

// Blanks and control characters, as the class library's Trim removes them.
bool isBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

QString trimControl(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && isBlankOrControl(s.at(b))) ++b;
  while (e > b && isBlankOrControl(s.at(e - 1))) --e;
  return s.mid(b, e - b);
}

bool beginsSelect(const QString& line) {
  qsizetype b = 0;
  while (b < line.size() && isBlankOrControl(line.at(b))) ++b;
  return QStringView(line).mid(b).startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

}  // namespace

bool IsRemarkLine(const QString& Line) {
  const QString s = trimWhite(Line).toUpper();
  if (s.isEmpty()) return true;
  for (QLatin1String kw : {QLatin1String("REMARK"), QLatin1String("REM")}) {
    if (s.startsWith(kw) && (s.size() == kw.size() || isWhite(s.at(kw.size())))) return true;
  }
  return false;
}

void RemoveSQLComments(QStringList& Lines, bool CutAtSemicolon) {
  while (!Lines.isEmpty() && IsRemarkLine(Lines.first())) Lines.removeFirst();
  while (!Lines.isEmpty() && IsRemarkLine(Lines.last())) Lines.removeLast();

  bool inSingle = false, inDouble = false, inBlock = false;
  for (qsizetype li = 0; li < Lines.size(); ++li) {
    QString line = trimWhite(Lines.at(li));
    // A comment carried over from the line before begins at this line's start.
    qsizetype blockStart = 0;
    qsizetype i = 0;
    bool cutLine = false;
    while (i < line.size()) {
      const QChar c = line.at(i);
      const QChar next = i + 1 < line.size() ? line.at(i + 1) : QChar();
      if (inBlock) {
        if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
          line.remove(blockStart, i + 2 - blockStart);
          inBlock = false;
          i = blockStart;
          continue;
        }
        ++i;
        continue;
      }
      if (c == QLatin1Char('"') && !inSingle) {
        inDouble = !inDouble;
      } else if (c == QLatin1Char('\'') && !inDouble) {
        inSingle = !inSingle;
      } else if (!inSingle && !inDouble) {
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
          line.truncate(i);
          break;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
          inBlock = true;
          blockStart = i;
          i += 2;
          continue;
        }
        if (c == QLatin1Char(';') && CutAtSemicolon) {
          line.truncate(i);
          cutLine = true;
          break;
        }
      }
      ++i;
    }
    if (inBlock) line.truncate(blockStart);
    Lines[li] = line;
    if (cutLine) {
      Lines.erase(Lines.begin() + li + 1, Lines.end());
      return;
    }
  }
}

QStringList& CleanSelectText(QStringList& Lines) {
  bool isSelect = false;
  while (!Lines.isEmpty() && IsRemarkLine(Lines.first())) Lines.removeFirst();
  if (!Lines.isEmpty() && beginsSelect(Lines.first())) isSelect = true;
  while (!Lines.isEmpty() && IsRemarkLine(Lines.last())) Lines.removeLast();
  if (!Lines.isEmpty() && beginsSelect(Lines.last())) isSelect = true;
  if (isSelect) {
    for (QString& l : Lines) l.replace(QLatin1Char('\t'), QLatin1Char(' '));
  }
  return Lines;
}

QString RemoveTrailingChar(const QString& Text, QChar C) {
  QString s = trimControl(Text);
  if (!s.isEmpty() && s.back() == C) s.chop(1);
  return s;
}

}  // namespace kx
