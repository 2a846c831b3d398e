#include "sqltext/core/sqlcomments.h"

#include "sqltext/core/sqllex.h"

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

namespace {

// Lexical state carried from one line to the next.
struct StripState {
  bool single = false, dbl = false, block = false;
  QChar qClose;  // not null inside an alternative-quoting literal
  bool inLiteral() const { return single || dbl || !qClose.isNull(); }
};

// Runs the lexical rules over Line from Pos on. With Edit set it removes
// comments, cuts at a line comment or (CutAtSemicolon) at a ";"; returns
// true when it cut at a ";". Without Edit it only advances the state.
bool stripScan(QString& Line, qsizetype Pos, StripState& St, bool CutAtSemicolon, bool Edit) {
  qsizetype blockStart = 0;  // a comment carried over begins at the line's start
  qsizetype i = Pos;
  while (i < Line.size()) {
    const QChar c = Line.at(i);
    const QChar next = i + 1 < Line.size() ? Line.at(i + 1) : QChar();
    if (St.block) {
      if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
        St.block = false;
        if (Edit) {
          Line.remove(blockStart, i + 2 - blockStart);
          i = blockStart;
        } else {
          i += 2;
        }
        continue;
      }
      ++i;
      continue;
    }
    if (!St.qClose.isNull()) {
      if (c == St.qClose && next == QLatin1Char('\'')) {
        St.qClose = QChar();
        i += 2;
        continue;
      }
      ++i;
      continue;
    }
    if (c == QLatin1Char('"') && !St.single) {
      St.dbl = !St.dbl;
    } else if (c == QLatin1Char('\'') && !St.dbl) {
      if (!St.single && IsQQuoteStart(Line, i)) {
        St.qClose = QQuoteCloser(Line.at(i + 1));
        i += 2;
        continue;
      }
      St.single = !St.single;
    } else if (!St.single && !St.dbl) {
      if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        if (Edit) Line.truncate(i);
        return false;
      }
      if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        St.block = true;
        blockStart = i;
        i += 2;
        continue;
      }
      if (c == QLatin1Char(';') && CutAtSemicolon) {
        if (Edit) Line.truncate(i);
        return true;
      }
    }
    ++i;
  }
  if (Edit && St.block) Line.truncate(blockStart);
  return false;
}

}  // namespace

void RemoveSQLComments(QStringList& Lines, bool CutAtSemicolon) {
  while (!Lines.isEmpty() && IsRemarkLine(Lines.first())) Lines.removeFirst();
  while (!Lines.isEmpty() && IsRemarkLine(Lines.last())) Lines.removeLast();

  StripState st;
  for (qsizetype li = 0; li < Lines.size(); ++li) {
    // Lines are trimmed, except where a literal or quoted name goes on from
    // the line before or on to the next: its text is data.
    QString line = Lines.at(li);
    qsizetype b = 0, e = line.size();
    if (!st.inLiteral())
      while (b < e && isWhite(line.at(b))) ++b;
    line = line.mid(b);
    StripState probe = st;
    QString copy = line;
    stripScan(copy, 0, probe, CutAtSemicolon, false);
    if (!probe.inLiteral()) {
      e = line.size();
      while (e > 0 && isWhite(line.at(e - 1))) --e;
      line.truncate(e);
    }
    const bool cutLine = stripScan(line, 0, st, CutAtSemicolon, true);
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
