#include "sqltext/core/sqlformat.h"

#include "common/kxoption.h"
#include "sqltext/core/reservedwords.h"
#include "sqltext/core/sqllex.h"

#include <utility>
#include <vector>

namespace kx {

// Named so that a unity build can put the parser's own Clause beside it.
namespace sqlformat_impl {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

enum class Kind { None, Select, Insert, Update, Delete };
enum class Clause { None, Select, Set, InsertCols, Values, From, Condition, Group, Having, Order };

inline bool isDelimiter(char16_t u) {
  switch (u) {
    case '\t': case '\n': case '\r': case ' ': case '"': case '\'': case '(': case ')':
    case '*': case ',': case '-': case '/': case ';': case '<': case '=': case '>':
      return true;
    default:
      return false;
  }
}

inline bool isBlank(char16_t u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n'; }

// Two characters that would read as one token, or open a comment, when
// written side by side.
inline bool wouldFuse(QChar a, QChar b) {
  if (IsSqlWordChar(a) && IsSqlWordChar(b)) return true;
  return (a == QLatin1Char('-') && b == QLatin1Char('-')) || (a == QLatin1Char('/') && b == QLatin1Char('*'));
}

// Two characters that make one operator.
inline bool isOperatorPair(char16_t a, char16_t b) {
  switch (a) {
    case '!': case '^': case '~': case '<': case '>': case ':': return b == '=' || (a == '<' && b == '>');
    case '=': return b == '>';
    case '*': return b == '*';
    case '|': return b == '|';
    case '.': return b == '.';
    default: return false;
  }
}

bool endsWithAny(const QString& s, const char* chars) {
  if (s.isEmpty()) return false;
  const char16_t last = s.back().unicode();
  for (const char* p = chars; *p; ++p)
    if (last == char16_t(*p)) return true;
  return false;
}

class Formatter {
 public:
  Formatter(const QString& text, const TSQLFormatOption& o) : t_(text), o_(o) {
    len_ = int(t_.size());
    out_.reserve(t_.size() + t_.size() / 4);
  }
  QString run();

 private:
  char16_t at(int p) const { return (p >= 0 && p < len_) ? t_.at(p).unicode() : 0; }
  bool inLexical() const { return inBlock_ || inLine_ || inSingle_ || inDouble_; }
  bool inQuotes() const { return inSingle_ || inDouble_; }

  QString reservedCase(const QString& w) const {
    if (o_.ReserveTrans == 0) return w.toUpper();
    if (o_.ReserveTrans == 1) return w.toLower();
    return w;
  }
  QString itemCase(const QString& w) const {
    if (w.isEmpty()) return w;
    if (inLexical()) return w;
    if (wordVerbatim_ && &w == &word_) {
      // Only the text between the literals is cased.
      QString out;
      int at = 0;
      for (const auto& [from, to] : verbatim_) {
        if (from > at) out += itemCase(w.mid(at, from - at));
        out += QStringView(w).mid(from, to - from);
        at = to;
      }
      if (at < w.size()) out += itemCase(w.mid(at));
      return out;
    }
    if (&w == &word_ ? IsDefaultReservedWordUpper(wordUpper_) : IsDefaultReservedWord(w)) return reservedCase(w);
    if (o_.ItemTrans == 0) return w.toUpper();
    if (o_.ItemTrans == 1) return w.toLower();
    return w;
  }
  QString indentText() const { return indent_ > 0 ? QString(indent_, QLatin1Char(' ')) : QString(); }
  QString padKeyword(const QString& kw, bool groupMode) const;
  QString padKeyword(const QString& kw) const {
    return padKeyword(kw, clause_ == Clause::Group || clause_ == Clause::Order);
  }
  QString continuationPad(Clause c) const;

  bool isClauseStartAhead(int p);
  bool isWordAhead(int p, QLatin1String w) const;
  QString wordAheadText(int p) const {
    while (p < len_ && (isBlank(at(p)) || at(p) == ';')) ++p;
    int e = p;
    while (e < len_ && !isBlank(at(e)) && at(e) != ';') ++e;
    return t_.mid(p, e - p);
  }
  bool queryBlockLevel() const { return selectDepths_.empty() || selectDepths_.back() == depth_; }
  int skipBlanks(int p);
  bool isCommentAhead(int p);
  bool isLineEndAhead(int p) const;
  bool isCommaAhead(int p);
  bool isPlainItemAhead() { return !isClauseStartAhead(i_ + 1) && !isCommaAhead(i_ + 1); }
  bool slashAloneOnLine(int p) const {
    if (at(p) != '/') return false;
    int a = p - 1;
    while (a >= 0 && (at(a) == ' ' || at(a) == '\t')) --a;
    if (a >= 0 && at(a) != '\n' && at(a) != '\r') return false;
    int b = p + 1;
    while (b < len_ && (at(b) == ' ' || at(b) == '\t')) ++b;
    return b >= len_ || at(b) == '\r' || at(b) == '\n';
  }
  bool lastThreeNonBlankAre(QLatin1String w) const;

  // Everything reaches the output here. After a line comment whose line
  // end was not written, the next text starts a new line: code never
  // follows a "--" on its line.
  void put(const QString& s) {
    if (s.isEmpty() || textEnded_) return;
    if (pendingBreak_) {
      bool blank = true;
      for (QChar c : s)
        if (c != QLatin1Char(' ')) blank = false;
      if (blank) return;
      pendingBreak_ = false;
      if (s.front() != QLatin1Char('\r') && s.front() != QLatin1Char('\n')) out_ += kCrLf;
    }
    // Comment and literal text goes through raw(), so whatever comes here
    // is code: two tokens never run together.
    if (!out_.isEmpty() && wouldFuse(out_.back(), s.front())) out_ += QLatin1Char(' ');
    if (s.front() == QLatin1Char('\r') || s.front() == QLatin1Char('\n')) chopTrailingBlanks();
    if (out_.isEmpty() && s.startsWith(kCrLf)) {
      // A text never begins with a line break.
      put(s.mid(2));
      return;
    }
    out_ += s;
  }
  // Text of a comment or literal: copied as it is.
  void raw(const QString& s) {
    if (s.isEmpty()) return;
    if (pendingBreak_) {
      pendingBreak_ = false;
      if (s.front() != QLatin1Char('\r') && s.front() != QLatin1Char('\n')) out_ += kCrLf;
    }
    out_ += s;
    protectedEnd_ = out_.size();
  }
  void raw(QChar c) { raw(QString(c)); }
  void addCond(const QString& s) {
    if (!s.isEmpty() && !cond_.isEmpty() && wouldFuse(cond_.back(), s.front())) cond_ += QLatin1Char(' ');
    cond_ += s;
  }
  void put(QChar c) { put(QString(c)); }
  void put(QLatin1Char c) { put(QString(QChar(c))); }
  void put(QLatin1String s) { put(QString(s)); }

  void flushCondition() {
    put(cond_);
    cond_.clear();
  }
  bool copyFollowingComment(int p, const QString& keyword = QString());

  // Blanks at a line's end go, except those of a comment or literal.
  void chopTrailingBlanks() {
    while (out_.size() > protectedEnd_ && out_.endsWith(QLatin1Char(' '))) out_.chop(1);
  }
  // A line break, unless the output already stands at a line's start: a
  // second pass must not add blank lines.
  // Whether the output, with the condition held back, stands at a line's
  // start: the statement keywords break their line by what was written,
  // not by what the input had.
  bool outAtLineStart() {
    flushCondition();
    qsizetype e = out_.size();
    while (e > 0 && out_.at(e - 1) == QLatin1Char(' ')) --e;
    return e == 0 || out_.at(e - 1) == QLatin1Char('\n');
  }
  void breakLine() {
    chopTrailingBlanks();
    if (!out_.isEmpty() && !out_.endsWith(QLatin1Char('\n'))) put(kCrLf);
  }
  void startLine() {
    if (!atLineStart_) {
      breakLine();
      indentWritten_ = false;
    }
  }
  void endLine(int p) {
    if (!isLineEndAhead(p)) {
      breakLine();
      atLineStart_ = true;
      indentWritten_ = false;
    }
  }
  void delimiter();
  // Where the word's q or nq prefix of an alternative-quoting literal
  // begins: the whole word, or its end after characters that cannot
  // continue a name ("a||q"). -1 when the word does not end in one.
  qsizetype qPrefixStart() const {
    const qsizetype n = word_.size();
    if (n == 0 || (word_[n - 1] != QLatin1Char('q') && word_[n - 1] != QLatin1Char('Q'))) return -1;
    qsizetype b = n - 1;
    if (b > 0 && (word_[b - 1] == QLatin1Char('n') || word_[b - 1] == QLatin1Char('N')) &&
        (b == 1 || !IsSqlWordChar(word_[b - 2])))
      --b;
    if (b > 0 && IsSqlWordChar(word_[b - 1])) return -1;
    return b;
  }
  bool plusLineAt(int p);
  void plsqlLayout();
  void caseExpression();
  void statementKeyword();
  void listClause(char16_t c);
  void setClause(char16_t c);
  void conditionClause(char16_t c);
  void lexicalInComment(char16_t c);
  bool outsideStatementCopy(char16_t c);
  void lexicalUpdate();
  void endStatement() {
    kind_ = Kind::None;
    selectDepths_.clear();
    atLineStart_ = false;
    indentWritten_ = false;
    cursorPending_ = false;
    inParen_ = false;
    joinPending_ = false;
    betweenPending_ = false;
  }
  void startClause(Kind kind, Clause clause, const QString& keyword, bool lineBreak,
                   bool indentOnlyWhenNotWritten = false);

  QString t_;
  const TSQLFormatOption& o_;
  int len_ = 0;
  int i_ = 0;
  bool standIn_ = false;      // the final character stands in for the end of the text
  bool swallowBlank_ = false;  // the ";" after END IF/LOOP was moved; its place is not copied
  QString out_;
  QString word_;
  QString wordUpper_;  // word_ in upper case, for the keyword tests
  QString cond_;
  Kind kind_ = Kind::None;
  Clause clause_ = Clause::None;
  int indent_ = 0;
  bool atLineStart_ = true;
  bool indentWritten_ = false;
  bool inParen_ = false;
  bool insertListOpened_ = false;
  bool joinPending_ = false;
  bool betweenPending_ = false;
  bool byPending_ = false;
  bool inBlock_ = false, inLine_ = false, inSingle_ = false, inDouble_ = false;
  bool lastCopyEndedLine_ = false;
  bool pendingBreak_ = false;   // a line comment was written without its line end
  bool textEnded_ = false;      // an unclosed comment took the rest of the text
  qsizetype protectedEnd_ = 0;  // the output up to here is comment or literal text
  bool wordVerbatim_ = false;   // Word is an alternative-quoting literal
  std::vector<std::pair<int, int>> verbatim_;  // the literals' ranges in Word
  int depth_ = 0;               // parentheses open outside comments and literals
  int stmtDepth_ = 0;           // the depth a statement began at from outside any statement
  std::vector<int> selectDepths_;  // the depth of each query block open
  bool plsqlHeader_ = false;    // PROCEDURE, FUNCTION or PACKAGE seen: its IS opens a block
  bool grantPending_ = false;   // in a GRANT or REVOKE: SELECT and the others name privileges
  QString prevWordUpper_;       // the last word outside comments and literals
  bool endClosedCase_ = false;  // the last END closed a CASE
  std::vector<char> blocks_;    // open PL/SQL constructs: B(EGIN), I(F), L(OOP), C(ASE), c (CASE after a WHEN)
  int blockStart_ = -1;
  int skipFrom_ = -1, skipTo_ = -1;  // the last long run of blanks skipped
  // PL/SQL
  bool inException_ = false;
  bool noBlockYet_ = true;
  bool firstHandler_ = true;
  bool forPending_ = false, whilePending_ = false, cursorPending_ = false, declarePending_ = false;
};

QString Formatter::padKeyword(const QString& kw, bool groupMode) const {
  bool allBlank = true;
  for (QChar c : kw)
    if (c != QLatin1Char(' ')) {
      allBlank = false;
      break;
    }
  QString r;
  if (groupMode && o_.ReservePos == 0) {
    r = QLatin1Char(' ') + kw;
  } else if (groupMode && allBlank) {
    r = QLatin1Char(' ') + kw;
  } else {
    r = kw;
    if (r.size() < 6) {
      const QString pad(6 - r.size(), QLatin1Char(' '));
      r = o_.ReservePos == 0 ? pad + r : r + pad;
    }
  }
  if (!allBlank) r += QLatin1Char(' ');
  return r;
}

QString Formatter::continuationPad(Clause c) const {
  const bool group = c == Clause::Group || c == Clause::Order;
  const bool wide = c == Clause::InsertCols || c == Clause::Values || group;
  QString r = padKeyword(QString(wide ? 7 : 6, QLatin1Char(' ')), group);
  if ((c == Clause::Condition || c == Clause::Having) && o_.AndPos == 1) r += QLatin1Char(' ');
  if (o_.CommaPos == 1) r += QLatin1Char(' ');
  if (group && o_.ReservePos == 0) r += QLatin1Char(' ');
  return r;
}

// The lookaheads skip the same run of blanks once per blank of the run; the
// last run skipped is remembered so a long run costs linear time, not
// quadratic. Characters only ever turn into blanks, so a remembered end is
// never past the real one; the loop goes on from there.
int Formatter::skipBlanks(int p) {
  const int from = p;
  if (p >= skipFrom_ && p <= skipTo_) p = skipTo_;
  while (p < len_ && isBlank(at(p))) ++p;
  if (p - from > 16) {
    skipFrom_ = from;
    skipTo_ = p;
  }
  return p;
}

bool Formatter::isClauseStartAhead(int p) {
  p = skipBlanks(p);
  int e = p;
  while (e < len_ && !isBlank(at(e))) ++e;
  const QStringView run = QStringView(t_).mid(p, e - p);
  if (run.isEmpty()) return false;
  static const char* const kStarts[] = {"SELECT", "FROM",  "WHERE",  "GROUP",  "ORDER",  "HAVING",
                                        "RIGHT",  "LEFT",  "INNER",  "OUTER",  "JOIN",   "INSERT",
                                        "VALUES", "UPDATE", "SET",   "DELETE", "UNION",  "FOR"};
  bool match = false;
  if (run.size() <= 6) {
    for (const char* s : kStarts)
      if (run.compare(QLatin1String(s), Qt::CaseInsensitive) == 0) {
        match = true;
        break;
      }
    if (!match && o_.AndPos == 0 && o_.ItemReturn == 0 &&
        (run.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0 ||
         run.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0))
      match = true;
  }
  if (!match && clause_ == Clause::InsertCols && run.front() == QLatin1Char('(')) match = true;
  // A join word ahead continues the join being written (LEFT OUTER JOIN).
  static const char* const kJoinWords[] = {"RIGHT", "LEFT", "INNER", "OUTER", "JOIN"};
  if (match) {
    bool joinWord = false;
    for (const char* s : kJoinWords)
      if (run.compare(QLatin1String(s), Qt::CaseInsensitive) == 0) joinWord = true;
    if (!joinWord) joinPending_ = false;
  }
  return match;
}

bool Formatter::isWordAhead(int p, QLatin1String w) const {
  while (p < len_ && (isBlank(at(p)) || at(p) == ';')) ++p;
  int e = p;
  while (e < len_ && !isBlank(at(e)) && at(e) != ';') ++e;
  return QStringView(t_).mid(p, e - p).compare(w, Qt::CaseInsensitive) == 0;
}

bool Formatter::isCommentAhead(int p) {
  p = skipBlanks(p);
  return (at(p) == '-' && at(p + 1) == '-') || (at(p) == '/' && at(p + 1) == '*');
}

bool Formatter::isLineEndAhead(int p) const {
  while (p < len_ && at(p) == ' ') ++p;
  return at(p) == '\r' || at(p) == '\n';
}

bool Formatter::isCommaAhead(int p) {
  p = skipBlanks(p);
  return at(p) == ',';
}

bool Formatter::lastThreeNonBlankAre(QLatin1String w) const {
  qsizetype e = out_.size();
  while (e > 0 && isBlank(out_.at(e - 1).unicode())) --e;
  if (e < 3) return false;
  return QStringView(out_).mid(e - 3, 3).compare(w, Qt::CaseInsensitive) == 0;
}

// Copies a comment that follows a list item, keyword or comma, moving the
// pass along. Returns whether it ended at a line end.
bool Formatter::copyFollowingComment(int p, const QString& keyword) {
  lastCopyEndedLine_ = false;
  while (p < len_ && isBlank(at(p))) ++p;
  const char16_t c0 = at(p), c1 = at(p + 1);
  const bool line = c0 == '-' && c1 == '-';
  const bool block = c0 == '/' && c1 == '*';
  if (!line && !block) return false;
  auto newLinePad = [&] {
    breakLine(); put(indentText());
    if (!keyword.isEmpty())
      put(padKeyword(itemCase(keyword)));
    else
      put((o_.CommaPos == 0 ? QStringLiteral(" ") : QString()) + continuationPad(clause_));
  };
  if (line) {
    int q = p;
    while (q < len_ && at(q) != '\n') {
      if (!(at(q) == '\r' && at(q + 1) == '\n')) raw(QChar(at(q)));
      ++q;
    }
    if (q >= len_) {
      i_ = len_ - 1;
      return false;
    }
    // q is the LF that ends the comment line.
    i_ = q;
    lastCopyEndedLine_ = true;
    if (isClauseStartAhead(q + 1) || (isCommaAhead(q + 1) && o_.CommaPos == 0 && o_.ItemReturn == 0)) {
      pendingBreak_ = true;
      return true;
    }
    newLinePad();
    atLineStart_ = true;
    return true;
  }
  // Block comment.
  int q = p;
  raw(QStringLiteral("/*"));
  q += 2;
  while (q < len_ && !(at(q) == '*' && at(q + 1) == '/')) {
    if (at(q) == '\n')
      raw(kCrLf);
    else if (at(q) != '\r' || at(q + 1) != '\n')
      raw(QChar(at(q)));
    ++q;
  }
  if (q >= len_) {
    // The comment runs to the end of the text: nothing may follow it.
    i_ = len_ - 1;
    textEnded_ = true;
    return false;
  }
  raw(QStringLiteral("*/"));
  q += 2;
  int r = q;
  while (r < len_ && (at(r) == ' ' || at(r) == '\t')) ++r;
  if ((at(r) == '\r' && at(r + 1) == '\n') || at(r) == '\n') {
    if (at(r) == '\r') ++r;
    i_ = r;
    lastCopyEndedLine_ = true;
    if (!isClauseStartAhead(r + 1) && !isCommentAhead(r + 1) &&
        !(o_.CommaPos == 0 && isCommaAhead(r + 1))) {
      breakLine(); put(indentText() + continuationPad(clause_));
      atLineStart_ = true;
    }
    return true;
  }
  i_ = q - 1;
  return false;
}

void Formatter::startClause(Kind kind, Clause clause, const QString& keyword, bool lineBreak,
                            bool indentOnlyWhenNotWritten) {
  flushCondition();
  if (lineBreak) {
    breakLine();
    indentWritten_ = false;
  }
  kind_ = kind;
  clause_ = clause;
  betweenPending_ = false;  // a BETWEEN's AND never lies past a clause keyword
  if (!indentOnlyWhenNotWritten || (!indentWritten_ && !out_.isEmpty())) {
    // At a line's start the indentation is written once, whatever stood there.
    chopTrailingBlanks();
    put(indentText());
  }
  atLineStart_ = false;
  indentWritten_ = false;
  put(padKeyword(reservedCase(keyword)));
  word_.clear();
}

// A SQL*Plus command line where a statement may begin: copied whole, as
// SQL*Plus reads it (a remark or prompt is no SQL, and its quotes open
// nothing). A line ending in "-" goes on to the next.
bool Formatter::plusLineAt(int p) {
  if (p > 0 && at(p - 1) != '\n' && at(p - 1) != '\r') return false;
  // Inside a PL/SQL block a line is PL/SQL (EXIT WHEN, SET TRANSACTION).
  if (!blocks_.empty() || declarePending_ || plsqlHeader_ || indent_ > 0) return false;
  int b = p;
  while (b < len_ && (at(b) == ' ' || at(b) == '\t')) ++b;
  int we = b;
  while (we < len_ && IsSqlWordChar(t_.at(we))) ++we;
  const QStringView w = QStringView(t_).mid(b, we - b);
  bool plus = at(b) == '@';
  if (!plus && !w.isEmpty() && (we >= len_ || isBlank(at(we)))) {
    static const char* const kCommands[] = {
        "REM",   "REMARK",  "PROMPT", "PRO",     "SET",  "SPOOL",    "SPO",  "DEFINE",   "DEF",   "UNDEFINE",
        "UNDEF", "WHENEVER", "TTITLE", "BTITLE", "BREAK", "COMPUTE", "CLEAR", "COLUMN",   "COL",   "CONNECT",
        "CONN",  "DISCONNECT", "EXIT", "QUIT",   "PAUSE", "ACCEPT",  "ACC",  "VARIABLE", "VAR",   "PRINT",
        "EXEC",  "EXECUTE",  "SHOW",   "HOST",   "START", "STORE",   "DESCRIBE", "DESC", "TIMING"};
    for (const char* k : kCommands)
      if (w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) {
        plus = true;
        break;
      }
  }
  if (!plus) return false;
  int e = b;
  for (;;) {
    while (e < len_ && at(e) != '\r' && at(e) != '\n') ++e;
    int t = e;
    while (t > b && (at(t - 1) == ' ' || at(t - 1) == '\t')) --t;
    if (t > b && at(t - 1) == '-' && e < len_) {
      if (at(e) == '\r' && at(e + 1) == '\n') ++e;
      ++e;
      continue;
    }
    break;
  }
  if (!out_.isEmpty() && !out_.endsWith(QLatin1Char('\n'))) {
    breakLine();
  }
  QString line = t_.mid(b, e - b);
  line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  line.replace(QLatin1Char('\n'), kCrLf);
  raw(line);
  if (e < len_) {
    raw(kCrLf);
    if (at(e) == '\r' && at(e + 1) == '\n') ++e;
    ++e;
  }
  i_ = e;
  atLineStart_ = true;
  indentWritten_ = false;
  return true;
}

QString Formatter::run() {
  while (true) {
    if (i_ >= len_) {
      if (!word_.isEmpty() && len_ > 0) {
        t_[len_ - 1] = QLatin1Char('\r');
        i_ = len_ - 1;
        standIn_ = true;
      } else {
        break;
      }
    }
    const char16_t u = t_.at(i_).unicode();
    if (word_.isEmpty() && !inLexical() && kind_ == Kind::None && plusLineAt(i_)) continue;
    if (!isDelimiter(u)) {
      word_ += QChar(u);
      ++i_;
      continue;
    }
    if (u == '\'' && !inLexical() && qPrefixStart() >= 0 && IsQQuoteStart(t_, i_)) {
      // An alternative-quoting literal is taken whole, as a word that no
      // rule may change; what stands before it in the word ("a||") is
      // cased as usual.
      const int from = int(qPrefixStart());
      qsizetype end = FindQQuoteEnd(t_, i_);
      if (end < 0) end = len_ - 1;
      word_ += QStringView(t_).mid(i_, end - i_ + 1);
      verbatim_.emplace_back(from, int(word_.size()));
      wordVerbatim_ = true;
      i_ = int(end) + 1;
      continue;
    }
    delimiter();
    word_.clear();
    wordVerbatim_ = false;
    verbatim_.clear();
    ++i_;
  }
  put(cond_);
  cond_.clear();
  chopTrailingBlanks();
  return out_;
}

void Formatter::delimiter() {
  wordUpper_ = word_.toUpper();
  // Tabs become blanks as they are passed, except inside comments,
  // literals and quoted names, whose text must not change.
  if (t_.at(i_) == QLatin1Char('\t') && !inLexical()) t_[i_] = QLatin1Char(' ');
  const char16_t c = t_.at(i_).unicode();
  if (inLexical()) {
    if (kind_ != Kind::None) {
      lexicalInComment(c);
    } else if (!outsideStatementCopy(c)) {
      return;
    }
  } else {
    if (kind_ == Kind::None)
      plsqlLayout();
    else
      caseExpression();
    statementKeyword();
    if (kind_ != Kind::None) {
      const char16_t cc = t_.at(i_).unicode();
      switch (clause_) {
        case Clause::Set:
          setClause(cc);
          break;
        case Clause::Condition:
        case Clause::Having:
          conditionClause(cc);
          break;
        default:
          listClause(cc);
          break;
      }
    } else if (!outsideStatementCopy(t_.at(i_).unicode())) {
      return;
    }
  }
  if (!word_.isEmpty() && !inLexical()) prevWordUpper_ = wordUpper_;
  lexicalUpdate();
}

void Formatter::plsqlLayout() {
  if (word_.isEmpty()) return;
  const QString& W = wordUpper_;
  auto eq = [&](const char* k) { return W == QLatin1String(k); };
  auto lower = [&] { indent_ = std::max(0, indent_ - o_.Indent); };
  if (eq("CREATE")) {
    startLine();
    indent_ = 0;
    inException_ = false;
    noBlockYet_ = true;
    firstHandler_ = true;
    forPending_ = whilePending_ = cursorPending_ = declarePending_ = false;
    plsqlHeader_ = false;
    blocks_.clear();
    atLineStart_ = false;
  } else if (eq("GRANT") || eq("REVOKE")) {
    grantPending_ = true;
  } else if (eq("PROCEDURE") || eq("FUNCTION") || eq("PACKAGE")) {
    plsqlHeader_ = true;
  } else if (eq("DECLARE")) {
    startLine();
    if (!noBlockYet_) {
      put(indentText());
      indent_ += o_.Indent;
    }
    put(reservedCase(word_));
    atLineStart_ = false;
    endLine(i_);
    declarePending_ = true;
    word_.clear();
  } else if (eq("BEGIN") || (eq("IS") && indent_ == 0 && (cursorPending_ || plsqlHeader_))) {
    // Only the IS of a procedure, function or package (or a cursor's)
    // opens anything: COMMENT ... IS and IS NULL do not.
    if (eq("IS") && cursorPending_) {
      cursorPending_ = false;
      if (atLineStart_ && !indentWritten_) {
        put(indentText());
        indentWritten_ = true;
      }
      return;
    }
    startLine();
    if (noBlockYet_) {
      indent_ = 0;
      if (eq("BEGIN")) noBlockYet_ = false;
    } else if (declarePending_) {
      lower();
      put(indentText());
    } else {
      put(indentText());
    }
    put(reservedCase(word_));
    atLineStart_ = false;
    endLine(i_);
    indent_ += o_.Indent;
    // The declarations after a procedure's IS end at its BEGIN, which
    // stands level with the IS, as after DECLARE.
    declarePending_ = eq("IS");
    plsqlHeader_ = false;
    if (eq("BEGIN")) blocks_.push_back('B');
    word_.clear();
  } else if (eq("EXCEPTION")) {
    inException_ = true;
    firstHandler_ = true;
    if (!blocks_.empty() && blocks_.back() == 'B') blocks_.back() = 'E';
    startLine();
    lower();
    if (atLineStart_ || !indentWritten_) put(indentText());
    put(reservedCase(word_));
    atLineStart_ = false;
    endLine(i_);
    indent_ += o_.Indent;
    word_.clear();
  } else if (eq("END")) {
    startLine();
    lower();
    const bool closesBlock = !isWordAhead(i_, QLatin1String("IF")) && !isWordAhead(i_, QLatin1String("LOOP")) &&
                             !isWordAhead(i_, QLatin1String("CASE"));
    endClosedCase_ = false;
    if (!blocks_.empty()) {
      // The END of a block also closes its last exception handler.
      if (blocks_.back() == 'H' && closesBlock) lower();
      // After the END of a CASE expression, IF and LOOP open anew.
      endClosedCase_ = (blocks_.back() == 'C' || blocks_.back() == 'c') && !isWordAhead(i_, QLatin1String("CASE"));
      blocks_.pop_back();
    } else if (inException_ && !firstHandler_ && closesBlock) {
      lower();
    }
    if (closesBlock) inException_ = false;
    put(indentText());
    put(reservedCase(word_));
    atLineStart_ = false;
    indentWritten_ = true;
    word_.clear();
  } else if ((eq("IF") || eq("LOOP")) && lastThreeNonBlankAre(QLatin1String("END")) && !endClosedCase_) {
    put(QLatin1Char(' '));
    if (out_.size() >= 2 && out_.at(out_.size() - 2) == QLatin1Char(' ')) out_.chop(1);
    put(reservedCase(word_));
    int j = i_;
    while (j < len_ && at(j) == ' ') ++j;
    if (at(j) == ';') {
      put(QLatin1Char(';'));
      t_[j] = QLatin1Char(' ');
      i_ = j;
      swallowBlank_ = true;
    }
    atLineStart_ = false;
    endLine(i_);
    word_.clear();
  } else if (eq("CASE") && !lastThreeNonBlankAre(QLatin1String("END"))) {
    blocks_.push_back('C');
  } else if (eq("IF") || eq("LOOP")) {
    blocks_.push_back(eq("IF") ? 'I' : 'L');
    if (eq("LOOP") && (forPending_ || whilePending_)) {
      forPending_ = whilePending_ = false;
      if (atLineStart_ && !indentWritten_) {
        put(indentText());
        indentWritten_ = true;
      }
    } else {
      startLine();
      if (!indentWritten_) put(indentText());
      indentWritten_ = true;
    }
    atLineStart_ = false;
    word_ = itemCase(word_);
    if (eq("LOOP")) {
      indent_ += o_.Indent;
      if (!isLineEndAhead(i_)) {
        if (!out_.isEmpty() && !out_.endsWith(QLatin1Char(' ')) && !out_.endsWith(QLatin1Char('\n')) &&
            !indentWritten_)
          put(QLatin1Char(' '));
        put(word_);
        word_.clear();
        breakLine(); put(indentText());
        atLineStart_ = true;
        indentWritten_ = true;
      }
    }
  } else if (eq("ELSE") || eq("ELSIF")) {
    startLine();
    lower();
    put(indentText());
    put(reservedCase(word_));
    atLineStart_ = false;
    indentWritten_ = true;
    if (eq("ELSE")) {
      endLine(i_);
      indent_ += o_.Indent;
    }
    word_.clear();
  } else if (eq("FOR")) {
    forPending_ = true;
  } else if (eq("WHILE")) {
    whilePending_ = true;
  } else if (eq("CURSOR")) {
    cursorPending_ = true;
  } else if (eq("THEN")) {
    if (atLineStart_ && !indentWritten_) put(indentText());
    else if (!out_.isEmpty() && !out_.endsWith(QLatin1Char(' '))) put(QLatin1Char(' '));
    put(reservedCase(word_));
    atLineStart_ = false;
    indent_ += o_.Indent;
    endLine(i_);
    word_.clear();
  } else if (eq("WHEN") && !blocks_.empty() && (blocks_.back() == 'C' || blocks_.back() == 'E')) {
    // The first WHEN of a CASE or of an exception section; each later one
    // goes back to its level (the THEN before raised it).
    blocks_.back() = blocks_.back() == 'C' ? 'c' : 'H';
    firstHandler_ = false;
  } else if (eq("WHEN") && !blocks_.empty() && (blocks_.back() == 'c' || blocks_.back() == 'H')) {
    lower();
  } else if (eq("WHEN") && blocks_.empty() && inException_) {
    if (firstHandler_)
      firstHandler_ = false;
    else
      lower();
  }
}

void Formatter::caseExpression() {
  if (word_.isEmpty()) return;
  const QString& W = wordUpper_;
  const bool isEnd = W == QLatin1String("END");
  if (!isEnd && W != QLatin1String("WHEN") && W != QLatin1String("ELSE")) return;
  const bool buffered = clause_ == Clause::Set || clause_ == Clause::Condition || clause_ == Clause::Having;
  const bool extra = !buffered || kind_ == Kind::Update;
  if (!buffered) chopTrailingBlanks();
  const bool lineStart = buffered ? (cond_.isEmpty() ? out_.endsWith(QLatin1Char('\n')) : cond_.endsWith(QLatin1Char('\n')))
                                  : (out_.isEmpty() || out_.endsWith(QLatin1Char('\n')));
  QString s = (lineStart ? QString() : kCrLf) + indentText();
  if (!isEnd && o_.Indent > 0) s += QString(o_.Indent, QLatin1Char(' '));
  if (extra) s += QLatin1Char(' ');
  s += continuationPad(clause_);
  if (buffered)
    cond_ += s;
  else
    put(s);
}

void Formatter::statementKeyword() {
  if (word_.isEmpty()) return;
  const QString& W = wordUpper_;
  auto eq = [&](const char* k) { return W == QLatin1String(k); };
  const bool sel = kind_ == Kind::Select;
  if (grantPending_ && kind_ == Kind::None &&
      (eq("SELECT") || eq("INSERT") || eq("UPDATE") || eq("DELETE")))
    return;
  if (eq("SELECT")) {
    if (kind_ == Kind::None) stmtDepth_ = depth_;
    while (!selectDepths_.empty() && selectDepths_.back() >= depth_) selectDepths_.pop_back();
    selectDepths_.push_back(depth_);
    flushCondition();
    const bool br = !outAtLineStart();
    if (br) {
      breakLine();
      indentWritten_ = false;
    }
    inParen_ = false;
    startClause(Kind::Select, Clause::Select, word_, false, true);
  } else if (eq("FROM") && (sel || kind_ == Kind::Delete)) {
    startClause(kind_, Clause::From, word_, true);
  } else if (eq("WHERE") && kind_ != Kind::None) {
    betweenPending_ = false;
    startClause(kind_, Clause::Condition, word_, true);
    cond_.clear();
  } else if (eq("AND")) {
    clause_ = clause_ == Clause::Having ? Clause::Having : Clause::Condition;
  } else if (eq("OR") && (sel || kind_ == Kind::Update || kind_ == Kind::Delete)) {
    clause_ = clause_ == Clause::Having ? Clause::Having : Clause::Condition;
  } else if ((eq("GROUP") || eq("ORDER")) && sel && queryBlockLevel() && isWordAhead(i_, QLatin1String("BY"))) {
    // Only the query block's own GROUP BY and ORDER BY start clauses, not
    // WITHIN GROUP, ORDER SIBLINGS BY or an ORDER BY inside OVER (...).
    startClause(kind_, eq("GROUP") ? Clause::Group : Clause::Order, word_ + QLatin1Char(' ') + wordAheadText(i_),
                true);
    byPending_ = true;
  } else if (eq("BY") && (sel || kind_ == Kind::Update)) {
    if ((clause_ == Clause::Group || clause_ == Clause::Order) && byPending_) {
      byPending_ = false;
      word_.clear();
    }
  } else if (eq("HAVING") && sel) {
    startClause(kind_, Clause::Having, word_, true);
  } else if ((eq("RIGHT") || eq("LEFT") || eq("INNER") || eq("OUTER")) && sel) {
    if (joinPending_) {
      flushCondition();
      if (!out_.endsWith(QLatin1Char(' '))) put(QLatin1Char(' '));
      put(reservedCase(word_));
      word_.clear();
    } else {
      startClause(kind_, clause_, word_, true);
    }
    joinPending_ = true;
  } else if (eq("JOIN") && sel) {
    if (joinPending_) {
      flushCondition();
      if (!out_.endsWith(QLatin1Char(' '))) put(QLatin1Char(' '));
      put(reservedCase(word_) + QLatin1Char(' '));
      word_.clear();
    } else {
      startClause(kind_, clause_, word_, true);
    }
    joinPending_ = false;
  } else if (eq("ON") && joinPending_) {
    joinPending_ = false;
    startClause(kind_, Clause::Condition, word_, true);
  } else if (eq("INSERT") && isWordAhead(i_, QLatin1String("INTO"))) {
    flushCondition();
    if (!outAtLineStart()) {
      breakLine();
      indentWritten_ = false;
    }
    insertListOpened_ = false;
    if (kind_ == Kind::None) stmtDepth_ = depth_;
    startClause(Kind::Insert, Clause::InsertCols, word_ + QLatin1Char(' ') + wordAheadText(i_), false, true);
  } else if (eq("INTO") && kind_ == Kind::Insert) {
    word_.clear();
  } else if (eq("VALUES") && kind_ == Kind::Insert) {
    insertListOpened_ = false;
    startClause(Kind::Insert, Clause::Values, word_, !outAtLineStart());
  } else if (eq("UPDATE") && !lastThreeNonBlankAre(QLatin1String("FOR"))) {
    if (kind_ == Kind::None) stmtDepth_ = depth_;
    startClause(Kind::Update, Clause::From, word_, !outAtLineStart());
  } else if (eq("SET") && kind_ == Kind::Update) {
    startClause(Kind::Update, Clause::Set, word_, !outAtLineStart());
    cond_.clear();
  } else if (eq("DELETE")) {
    if (kind_ == Kind::None) stmtDepth_ = depth_;
    startClause(Kind::Delete, Clause::From, word_, !outAtLineStart());
  } else if (eq("UNION") && prevWordUpper_ != QLatin1String("MULTISET")) {
    startClause(Kind::Select, Clause::Select, word_, true);
  } else if (eq("FOR") && (sel || kind_ == Kind::Update)) {
    startClause(kind_, clause_, word_, !outAtLineStart());
  }
}

void Formatter::listClause(char16_t c) {
  if (out_.endsWith(QLatin1Char(')')) && c != ';') put(QLatin1Char(' '));
  if (!word_.isEmpty()) {
    put(itemCase(word_));
    lastCopyEndedLine_ = false;
    atLineStart_ = false;
  }
  switch (c) {
    case ',':
      if (!inParen_) {
        if (o_.ItemReturn == 1) {
          put(QLatin1String(", "));
        } else if (o_.CommaPos == 1) {
          put(QLatin1Char(','));
          const int p0 = i_;
          const bool ended = copyFollowingComment(i_ + 1);
          const int la = i_ == p0 ? i_ + 1 : i_;
          // The next item starts its own line whatever the input's lines.
          if (!ended && !isCommentAhead(la)) {
            breakLine();
            put(indentText() + continuationPad(clause_));
            atLineStart_ = true;
          }
        } else {
          breakLine(); put(indentText() + continuationPad(clause_) + QLatin1Char(','));
          copyFollowingComment(i_ + 1);
        }
      } else {
        put(QLatin1String(", "));
      }
      break;
    case '(':
      if (clause_ == Clause::InsertCols && !insertListOpened_) {
        breakLine();
        put(indentText() + padKeyword(QString(7, QLatin1Char(' '))));
      }
      put(QLatin1Char('('));
      break;
    case ')':
      put(QLatin1Char(')'));
      if (clause_ == Clause::InsertCols && skipBlanks(i_ + 1) < len_ && at(skipBlanks(i_ + 1)) != ';' &&
          at(skipBlanks(i_ + 1)) != ')' && at(skipBlanks(i_ + 1)) != '/') {
        put(kCrLf);
        atLineStart_ = true;
      }
      break;
    case ' ':
      if (!out_.endsWith(QLatin1Char(' ')) && !out_.endsWith(QLatin1Char(',')) &&
          (inParen_ || isPlainItemAhead()))
        put(QLatin1Char(' '));
      break;
    case '\n':
      if (isCommentAhead(i_ + 1) && !atLineStart_) {
        breakLine();
        put(indentText() + (o_.CommaPos == 0 ? QStringLiteral(" ") : QString()) + continuationPad(clause_));
        atLineStart_ = true;
      } else if (!out_.endsWith(QLatin1Char(' ')) && !out_.endsWith(QLatin1Char(',')) &&
                 !out_.endsWith(QLatin1Char('\n')) && !isCommaAhead(i_ + 1) && !isClauseStartAhead(i_ + 1)) {
        put(QLatin1Char(' '));
      }
      break;
    case '\r':
    case ';':
      break;
    case '*':
      put(QLatin1Char('*'));
      break;
    default: {
      if (slashAloneOnLine(i_)) break;
      const int p0 = i_;
      const bool ended = copyFollowingComment(i_);
      if (ended || i_ != p0) break;
      put(QChar(c));
      break;
    }
  }
}

void Formatter::setClause(char16_t c) {
  if (!word_.isEmpty()) {
    if (!cond_.isEmpty() && !endsWithAny(cond_, " (-/<>")) cond_ += QLatin1Char(' ');
    addCond(itemCase(word_));
  }
  switch (c) {
    case '\t': case '\r': case ' ': case ';':
      break;
    case '\n':
      if (isCommentAhead(i_ + 1))
        cond_ += kCrLf + indentText() + (o_.CommaPos == 0 ? QStringLiteral(" ") : QString()) +
                 continuationPad(clause_);
      break;
    case ',':
      flushCondition();
      if (inParen_ || o_.ItemReturn == 1) {
        put(QLatin1String(", "));
      } else if (o_.CommaPos == 1) {
        put(QLatin1Char(','));
        const int p0 = i_;
        const bool ended = copyFollowingComment(i_ + 1);
        const int la = i_ == p0 ? i_ + 1 : i_;
        if (!ended && !isCommentAhead(la)) {
          breakLine(); put(indentText() + continuationPad(clause_));
          atLineStart_ = true;
        }
      } else {
        breakLine(); put(indentText() + continuationPad(clause_) + QLatin1Char(','));
        copyFollowingComment(i_ + 1);
      }
      break;
    default: {
      if (slashAloneOnLine(i_)) break;
      const char16_t prev = at(i_ - 1);
      const bool noBlank = c == '(' || c == ')' || (c == '*' && prev == '/') || (c == '-' && prev == '-') ||
                           (isOperatorPair(prev, c) && cond_.endsWith(QChar(prev))) ||
                           (c == '\'' && (prev == 'n' || prev == 'N') && cond_.endsWith(QChar(prev), Qt::CaseInsensitive));
      if (!noBlank && !cond_.isEmpty() && !endsWithAny(cond_, " (-/<>")) cond_ += QLatin1Char(' ');
      // A comment after a literal or name keeps a blank before it.
      if (cond_.isEmpty() && ((c == '-' && at(i_ + 1) == '-') || (c == '/' && at(i_ + 1) == '*')) &&
          !out_.isEmpty() && !out_.endsWith(QLatin1Char(' ')) && !out_.endsWith(QLatin1Char('\n')))
        cond_ += QLatin1Char(' ');
      addCond(QString(QChar(c)));
      break;
    }
  }
}

void Formatter::conditionClause(char16_t c) {
  const QString& W = wordUpper_;
  const bool andOr = W == QLatin1String("AND") || W == QLatin1String("OR");
  if (andOr && !betweenPending_) {
    flushCondition();
    const QString wc = itemCase(word_);
    if (inParen_) {
      if (!out_.endsWith(QLatin1Char(' '))) put(QLatin1Char(' '));
      put(wc + QLatin1Char(' '));
    } else if (o_.ItemReturn == 1) {
      if (!out_.endsWith(QLatin1Char(' '))) put(QLatin1Char(' '));
      put(wc + QLatin1Char(' '));
    } else if (o_.AndPos != 0) {
      if (!out_.endsWith(QLatin1Char(' '))) put(QLatin1Char(' '));
      put(wc);
      const int p0 = i_;
      const bool ended = copyFollowingComment(i_);
      const int la = i_ == p0 ? i_ : i_ + 1;
      if (!ended && !isCommentAhead(la)) {
        breakLine();
        put(indentText() + continuationPad(clause_));
      }
    } else {
      // A comment after the AND stays after it.
      breakLine();
      put(indentText() + padKeyword(reservedCase(word_)));
      copyFollowingComment(i_);
    }
    word_.clear();
    return;
  }
  if (andOr) betweenPending_ = false;
  if (W == QLatin1String("BETWEEN")) betweenPending_ = true;
  if (!word_.isEmpty()) {
    if (!cond_.isEmpty() && !endsWithAny(cond_, " ()")) cond_ += QLatin1Char(' ');
    addCond(itemCase(word_));
  }
  switch (c) {
    case '\t': case '\r': case ' ': case ';':
      break;
    case '\n':
      if (isCommentAhead(i_ + 1))
        cond_ += kCrLf + indentText() + (o_.CommaPos == 0 ? QStringLiteral(" ") : QString()) +
                 continuationPad(clause_);
      break;
    default: {
      if (slashAloneOnLine(i_)) break;
      const char16_t prev = at(i_ - 1);
      const bool noBlank = c == '(' || c == ')' || (c == '*' && prev == '/') || (c == '-' && prev == '-') ||
                           (isOperatorPair(prev, c) && cond_.endsWith(QChar(prev))) ||
                           (c == '\'' && (prev == 'n' || prev == 'N') && cond_.endsWith(QChar(prev), Qt::CaseInsensitive));
      if (!noBlank && !cond_.isEmpty() && !endsWithAny(cond_, " (-/<>")) cond_ += QLatin1Char(' ');
      // A comment after a literal or name keeps a blank before it.
      if (cond_.isEmpty() && ((c == '-' && at(i_ + 1) == '-') || (c == '/' && at(i_ + 1) == '*')) &&
          !out_.isEmpty() && !out_.endsWith(QLatin1Char(' ')) && !out_.endsWith(QLatin1Char('\n')))
        cond_ += QLatin1Char(' ');
      addCond(QString(QChar(c)));
      break;
    }
  }
}

void Formatter::lexicalInComment(char16_t c) {
  flushCondition();
  raw(word_);
  // Literals and quoted names keep every character, line ends included.
  if (inQuotes()) {
    raw(QChar(c));
    return;
  }
  if (c == '\r' && at(i_ + 1) == '\n') return;
  if (c == '\n' && inLine_) {
    inLine_ = false;
    if (!isClauseStartAhead(i_ + 1)) {
      breakLine();
      put(indentText() + (o_.CommaPos == 0 ? QStringLiteral(" ") : QString()) + continuationPad(clause_));
    } else {
      pendingBreak_ = true;
    }
    return;
  }
  // A block comment's lines are its own: only their line ends follow the
  // output's.
  if (c == '\n') {
    raw(kCrLf);
    return;
  }
  raw(QChar(c));
}

bool Formatter::outsideStatementCopy(char16_t c) {
  const bool verbatim = inQuotes() || inBlock_;
  const bool swallow = swallowBlank_;
  swallowBlank_ = false;
  bool justIndented = false;
  if (atLineStart_ && !out_.isEmpty() && !verbatim) {
    if (c == ' ' && word_.isEmpty()) return false;
    const bool lineBreakOnly = word_.isEmpty() && (c == '\r' || c == '\n' || slashAloneOnLine(i_));
    if (!indentWritten_ && !lineBreakOnly) {
      put(indentText());
      indentWritten_ = true;
      justIndented = word_.isEmpty();
    }
  }
  put(itemCase(word_));
  if (standIn_ && i_ == len_ - 1) return true;  // nothing stands there in the text given
  if (swallow) return true;
  if (c == ' ' && justIndented) return true;
  if (out_.isEmpty() && (c == ' ' || c == '\r' || c == '\n')) return true;
  if (inQuotes()) {
    raw(QChar(c));
  } else if (c == '\r' && at(i_ + 1) == '\n') {
    // written with its LF
  } else if (c == '\n') {
    if (inLexical()) raw(kCrLf); else put(kCrLf);
  } else if (inLexical()) {
    raw(QChar(c));
  } else {
    put(QChar(c));
  }
  return true;
}

void Formatter::lexicalUpdate() {
  if (i_ >= len_) return;
  const char16_t c = at(i_);
  const char16_t next = at(i_ + 1);
  const char16_t prev = at(i_ - 1);
  if (!inLexical()) {
    if (c == '-' && next == '-') {
      inLine_ = true;
    } else if (c == '/' && next == '*' && prev != '*') {
      inBlock_ = true;
      blockStart_ = i_;
    } else if (c == '\'') {
      inSingle_ = true;
    } else if (c == '"') {
      inDouble_ = true;
    } else if (c == '(') {
      ++depth_;
      if ((clause_ == Clause::InsertCols || clause_ == Clause::Values) && !insertListOpened_ &&
          kind_ == Kind::Insert)
        insertListOpened_ = true;
      else
        inParen_ = true;
    } else if (c == ')') {
      inParen_ = false;
      depth_ = std::max(0, depth_ - 1);
      while (!selectDepths_.empty() && selectDepths_.back() > depth_) selectDepths_.pop_back();
      // A statement opened inside a parenthesis (a cursor FOR loop's
      // query) ends where that parenthesis closes.
      if (kind_ != Kind::None && depth_ < stmtDepth_) {
        flushCondition();
        endStatement();
      }
    } else if (kind_ == Kind::None && (c == ';' || slashAloneOnLine(i_))) {
      plsqlHeader_ = false;
      grantPending_ = false;
      if (c == '/') {
        // A "/" line runs what came before: the next text starts afresh.
        indent_ = 0;
        blocks_.clear();
        inException_ = false;
        noBlockYet_ = true;
        firstHandler_ = true;
        forPending_ = whilePending_ = cursorPending_ = declarePending_ = false;
      }
    } else if (kind_ != Kind::None && c == ';') {
      flushCondition();
      put(QLatin1Char(';'));
      endStatement();
    } else if (kind_ != Kind::None && slashAloneOnLine(i_)) {
      flushCondition();
      breakLine();
      put(QLatin1Char('/'));
      endStatement();
    }
  } else if (inBlock_ && c == '/' && prev == '*' && i_ - 1 > blockStart_ + 1) {
    inBlock_ = false;
  } else if (inSingle_ && c == '\'') {
    inSingle_ = false;
  } else if (inDouble_ && c == '"') {
    inDouble_ = false;
  }
  if (kind_ == Kind::None) {
    if (c == '\n' && !inQuotes() && !inBlock_) {
      atLineStart_ = true;
      indentWritten_ = false;
      inLine_ = false;
    } else {
      atLineStart_ = false;
    }
  }
}

}  // namespace
}  // namespace sqlformat_impl

QString FormatSQL(const QString& Text, const TSQLFormatOption& Options) {
  using namespace sqlformat_impl;
  if (Text.isEmpty()) return QString();
  Formatter f(Text, Options);
  return f.run();
}

}  // namespace kx
