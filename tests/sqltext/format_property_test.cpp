// Formatting changes layout only: over the project's own scripts and a
// generated corpus, and for the formatter's options, the text keeps its
// sequence of tokens and a second pass changes nothing.
//
// Options: Indent {0, 2, 4} x ItemReturn, ReservePos, CommaPos, AndPos {0, 1}
// x ReserveTrans, ItemTrans {0, 1, 2} = 432 sets. The full product is too
// slow for the whole corpus within a few seconds, so it runs over the
// shorter script files and the first generated scripts; the long script
// files and the rest of the generated corpus run over a covering set that
// holds every pair of values of any two options (about 15 sets).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <array>
#include <set>
#include <tuple>

#include "common/kxoption.h"
#include "sqltext/core/sqlformat.h"
#include "support/testenv.h"

using namespace kx;

namespace {

bool isIdent(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
         u == '#' || u >= 0x80;
}
bool isBlankChar(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The first word of a line that makes it a SQL*Plus command line.
bool isPlusCommand(const QString& w) {
  static const char* const kWords[] = {"REM",  "REMARK", "PROMPT", "PRO",     "SET",      "SPOOL",  "SPO",
                                       "DEFINE", "DEF",  "UNDEFINE", "UNDEF", "WHENEVER", "TTITLE", "BTITLE",
                                       "BREAK", "COMPUTE", "CLEAR", "COLUMN",  "COL",      "CONNECT", "CONN",
                                       "DISCONNECT", "EXIT", "QUIT", "PAUSE",  "ACCEPT",   "ACC",    "VARIABLE",
                                       "VAR",  "PRINT",  "EXEC",   "EXECUTE", "SHOW",     "HOST",   "START",
                                       "STORE", "DESCRIBE", "DESC", "TIMING"};
  for (const char* k : kWords)
    if (w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The text as Oracle and SQL*Plus read it: names and keywords (case aside),
// literals, quoted names and comments (exact, line ends aside in comments),
// operators, a "/" line, a SQL*Plus line. Blanks separate and vanish.
QStringList tokens(const QString& s) {
  QStringList r;
  const qsizetype n = s.size();
  qsizetype i = 0;
  bool statementStart = true;
  bool plsql = false;  // inside a PL/SQL block, up to its "/" line, lines are PL/SQL
  auto at = [&](qsizetype p) { return p < n ? s.at(p) : QChar(); };
  while (i < n) {
    const QChar c = s.at(i);
    if (isBlankChar(c)) {
      ++i;
      continue;
    }
    // Line-level tokens: only blanks before them on their line.
    qsizetype b = i;
    while (b > 0 && (s.at(b - 1) == QLatin1Char(' ') || s.at(b - 1) == QLatin1Char('\t'))) --b;
    const bool lineStart = b == 0 || s.at(b - 1) == QLatin1Char('\n') || s.at(b - 1) == QLatin1Char('\r');
    if (lineStart) {
      qsizetype e = i;
      while (e < n && s.at(e) != QLatin1Char('\r') && s.at(e) != QLatin1Char('\n')) ++e;
      const QString line = s.mid(i, e - i).trimmed();
      if (line == QLatin1String("/")) {
        r << QStringLiteral("SLASH /");
        statementStart = true;
        plsql = false;
        i = e;
        continue;
      }
      if (statementStart && !plsql) {
        qsizetype we = i;
        while (we < e && isIdent(s.at(we))) ++we;
        const QString w = s.mid(i, we - i);
        if (c == QLatin1Char('@') || (isPlusCommand(w) && (we == e || isBlankChar(s.at(we))))) {
          r << QStringLiteral("PLUS ") + line;
          i = e;
          continue;
        }
      }
    }
    // Comments leave a statement's start where it was, as in SQL*Plus.
    if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
      qsizetype e = i;
      while (e < n && s.at(e) != QLatin1Char('\r') && s.at(e) != QLatin1Char('\n')) ++e;
      QString t = s.mid(i, e - i);
      while (t.endsWith(QLatin1Char(' ')) || t.endsWith(QLatin1Char('\t'))) t.chop(1);
      r << QStringLiteral("COMMENT ") + t;
      i = e;
      continue;
    }
    if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
      qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
      e = e < 0 ? n : e + 2;
      QString t = s.mid(i, e - i);
      t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      r << QStringLiteral("COMMENT ") + t;
      i = e;
      continue;
    }
    statementStart = false;
    // Literals, with an n, q or nq prefix.
    qsizetype p = i;
    if ((c == QLatin1Char('n') || c == QLatin1Char('N')) &&
        (at(p + 1) == QLatin1Char('\'') ||
         ((at(p + 1) == QLatin1Char('q') || at(p + 1) == QLatin1Char('Q')) && at(p + 2) == QLatin1Char('\''))))
      ++p;
    const bool q = (at(p) == QLatin1Char('q') || at(p) == QLatin1Char('Q')) && at(p + 1) == QLatin1Char('\'') &&
                   at(p + 2) != QChar() && !isBlankChar(at(p + 2));
    if (q || at(p) == QLatin1Char('\'')) {
      qsizetype e;
      if (q) {
        const QChar open = at(p + 2);
        const QChar close = open == QLatin1Char('[')   ? QLatin1Char(']')
                            : open == QLatin1Char('{') ? QLatin1Char('}')
                            : open == QLatin1Char('<') ? QLatin1Char('>')
                            : open == QLatin1Char('(') ? QLatin1Char(')')
                                                       : open;
        e = p + 3;
        while (e < n && !(s.at(e) == close && at(e + 1) == QLatin1Char('\''))) ++e;
        e = qMin(n, e + 2);
      } else {
        e = p + 1;
        while (e < n) {
          if (s.at(e) == QLatin1Char('\'')) {
            if (at(e + 1) == QLatin1Char('\'')) {
              e += 2;
              continue;
            }
            ++e;
            break;
          }
          ++e;
        }
      }
      r << QStringLiteral("LITERAL ") + s.mid(i, p - i).toUpper() + s.mid(p, e - p);
      i = e;
      continue;
    }
    if (c == QLatin1Char('"')) {
      qsizetype e = s.indexOf(QLatin1Char('"'), i + 1);
      e = e < 0 ? n : e + 1;
      r << QStringLiteral("NAME ") + s.mid(i, e - i);
      i = e;
      continue;
    }
    if (isIdent(c)) {
      qsizetype e = i;
      while (e < n && isIdent(s.at(e))) ++e;
      r << QStringLiteral("WORD ") + s.mid(i, e - i).toUpper();
      for (const char* w : {"BEGIN", "DECLARE", "PROCEDURE", "FUNCTION", "PACKAGE", "TRIGGER"})
        if (r.last() == QLatin1String("WORD ") + QLatin1String(w)) plsql = true;
      i = e;
      continue;
    }
    static const char* const kPairs[] = {"!=", "^=", "~=", "<>", "<=", ">=", "=>", ":=", "**", "||", ".."};
    bool pair = false;
    for (const char* op : kPairs)
      if (c == QLatin1Char(op[0]) && at(i + 1) == QLatin1Char(op[1])) pair = true;
    const qsizetype len = pair ? 2 : 1;
    r << QStringLiteral("OP ") + s.mid(i, len);
    if (c == QLatin1Char(';')) statementStart = true;
    i += len;
  }
  return r;
}

TSQLFormatOption optionSet(int indent, int itemReturn, int reservePos, int commaPos, int andPos, int reserveTrans,
                           int itemTrans) {
  TSQLFormatOption o;
  o.Indent = indent;
  o.ItemReturn = itemReturn;
  o.ReservePos = reservePos;
  o.CommaPos = commaPos;
  o.AndPos = andPos;
  o.ReserveTrans = reserveTrans;
  o.ItemTrans = itemTrans;
  return o;
}

std::vector<TSQLFormatOption> fullProduct() {
  std::vector<TSQLFormatOption> r;
  for (int in : {0, 2, 4})
    for (int ir = 0; ir < 2; ++ir)
      for (int rp = 0; rp < 2; ++rp)
        for (int cp = 0; cp < 2; ++cp)
          for (int ap = 0; ap < 2; ++ap)
            for (int rt = 0; rt < 3; ++rt)
              for (int it = 0; it < 3; ++it) r.push_back(optionSet(in, ir, rp, cp, ap, rt, it));
  return r;
}

// A covering set: greedily picks sets from the full product until every
// pair of values of every two options occurs in one of them.
std::vector<TSQLFormatOption> pairwise() {
  const std::vector<TSQLFormatOption> all = fullProduct();
  auto values = [](const TSQLFormatOption& o) {
    return std::array<int, 7>{o.Indent, o.ItemReturn, o.ReservePos, o.CommaPos, o.AndPos, o.ReserveTrans,
                              o.ItemTrans};
  };
  std::set<std::tuple<int, int, int, int>> missing;
  for (const auto& o : all) {
    const auto v = values(o);
    for (int a = 0; a < 7; ++a)
      for (int b = a + 1; b < 7; ++b) missing.insert({a, v[size_t(a)], b, v[size_t(b)]});
  }
  std::vector<TSQLFormatOption> r;
  while (!missing.empty()) {
    size_t best = 0, bestGain = 0;
    for (size_t k = 0; k < all.size(); ++k) {
      const auto v = values(all[k]);
      size_t gain = 0;
      for (int a = 0; a < 7; ++a)
        for (int b = a + 1; b < 7; ++b) gain += missing.count({a, v[size_t(a)], b, v[size_t(b)]});
      if (gain > bestGain) {
        bestGain = gain;
        best = k;
      }
    }
    const auto v = values(all[best]);
    for (int a = 0; a < 7; ++a)
      for (int b = a + 1; b < 7; ++b) missing.erase({a, v[size_t(a)], b, v[size_t(b)]});
    r.push_back(all[best]);
  }
  return r;
}

QString describe(const TSQLFormatOption& o) {
  return QStringLiteral("Indent=%1+ItemReturn=%2+ReservePos=%3+CommaPos=%4+AndPos=%5+ReserveTrans=%6+ItemTrans=%7")
      .arg(o.Indent)
      .arg(o.ItemReturn)
      .arg(o.ReservePos)
      .arg(o.CommaPos)
      .arg(o.AndPos)
      .arg(o.ReserveTrans)
      .arg(o.ItemTrans);
}

// Delimiters of q-quote literals: the four pairs and characters that close
// themselves, among them operators and quotes.
const std::vector<QString> kQDelimiters = {"[", "{", "<", "(", "!", "|", "#", "~", "*", "/", "\"", "+",
                                           "-", "=", ";", "$", ":", "@", "^", "%", ",", ".", "?"};
// Texts inside them that upper-casing or a line break would change.
const char* const kQBodies[] = {" where b = 'c' ", "]' as \"", " or ", "select x from dual", "a -- b",
                                "/* c */", "it's", " and ", ", ", "'' x ''"};

// q'<open>body<close>' with the closer matching the opener; a body that
// would close the literal early is replaced by a plain one.
QString QQuoteLiteral(const QString& open, QString body, bool upperQ) {
  const QChar o = open.at(0);
  const QChar c = o == QLatin1Char('[')   ? QLatin1Char(']')
                  : o == QLatin1Char('{') ? QLatin1Char('}')
                  : o == QLatin1Char('<') ? QLatin1Char('>')
                  : o == QLatin1Char('(') ? QLatin1Char(')')
                                          : o;
  if (body.contains(QString(c) + QLatin1Char('\'')) || body.endsWith(c)) body = QStringLiteral(" x y ");
  return (upperQ ? QStringLiteral("Q'") : QStringLiteral("q'")) + o + body + c + QLatin1Char('\'');
}

// Random SQL*Plus scripts: DML with every clause, PL/SQL blocks, SQL*Plus
// lines, literals of every quoting, operators, and comments and line breaks
// between any two tokens.
class ScriptGenerator {
 public:
  explicit ScriptGenerator(quint32 seed) : rng_(seed) {}

  QString script() {
    parts_.clear();
    const int n = 1 + pick(3);
    for (int k = 0; k < n; ++k) {
      switch (pick(7)) {
        case 0: plusLine(); break;
        case 6: other(); break;
        case 1: select(true); end(); break;
        case 2: dml(); end(); break;
        case 3: block(); break;
        default: (pick(2) ? select(true) : dml()); end(); break;
      }
    }
    QString text;
    for (const QString& p : parts_) text += p;
    if (pick(3) == 0) text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
  }

 private:
  int pick(int n) { return int(rng_.bounded(n)); }
  template <size_t N>
  const char* one(const char* const (&a)[N]) {
    return a[pick(int(N))];
  }
  QString cased(const char* w) {
    QString s = QString::fromLatin1(w);
    switch (pick(3)) {
      case 0: return s.toUpper();
      case 1: return s.toLower();
      default: return s.left(1).toUpper() + s.mid(1).toLower();
    }
  }
  // A token, then what follows it: a blank, a line break, or a comment.
  void tok(const QString& t) {
    parts_ << t;
    const int r = pick(40);
    if (r < 28) parts_ << QStringLiteral(" ");
    else if (r < 32) parts_ << QStringLiteral("\r\n");
    else if (r < 34) parts_ << QStringLiteral("\r\n    ");
    else if (r < 35) parts_ << QStringLiteral("\t");
    else if (r < 37) parts_ << QStringLiteral(" -- note it's\r\n");
    else if (r < 38) parts_ << QStringLiteral(" /* c */ ");
    else if (r < 39) parts_ << QStringLiteral("\r\n/* two\r\n   lines */\r\n");
    else parts_ << QStringLiteral("\r\n-- c\r\n");
  }
  void kw(const char* w) { tok(cased(w)); }
  void name() {
    static const char* const kNames[] = {"a", "b", "emp", "e.sal", "d.dname", "x1", "t_2", "col$", "\"Mixed Name\"",
                                         "sum_v", "logo_last_updated", "r.a", "名前"};
    tok(QString::fromLatin1(one(kNames)));
  }
  void value() {
    static const char* const kValues[] = {"1", "2.5", "'abc'", "'it''s'", "q'[it's]'", "Q'{a}'", "nq'<x>'",
                                          "q'!--!'", "n'x'", "'a\r\n  b'", "null", "sysdate", "'/*'", "1e3",
                                          ":bind", "&subst"};
    const int r = pick(11);
    if (r == 10) {
      tok(concatenatedQQuote());
      return;
    }
    if (r < 5) tok(QString::fromLatin1(one(kValues)));
    else if (r < 7) name();
    else if (r < 8) {
      tok(QStringLiteral("nvl("));
      name();
      tok(QStringLiteral(","));
      value();
      tok(QStringLiteral(")"));
    } else if (r < 9) {
      name();
      static const char* const kOps[] = {"||", "+", "-", "*", "/", "**"};
      tok(QString::fromLatin1(one(kOps)));
      value();
    } else {
      kw("case");
      kw("when");
      cond(1);
      kw("then");
      value();
      kw("else");
      value();
      kw("end");
    }
  }
  // A q-quote literal written against "||" without blanks, on either side,
  // with text inside that casing or layout would change.
  QString concatenatedQQuote() {
    const QString open = kQDelimiters[pick(int(kQDelimiters.size()))];
    QString out;
    switch (pick(3)) {
      case 0: out = QStringLiteral("a||"); break;
      case 1: out = QStringLiteral("'x'||"); break;
      default: out = QStringLiteral("||"); out.prepend(QStringLiteral("b")); break;
    }
    out += QQuoteLiteral(open, QString::fromLatin1(one(kQBodies)), pick(2) == 0);
    if (pick(2)) out += QStringLiteral("||y");
    return out;
  }

  void cond(int depth) {
    const int r = pick(depth > 1 ? 6 : 9);
    name();
    if (r < 6) {
      static const char* const kOps[] = {"=", "!=", "<>", "<=", ">=", "^=", "~=", "<", ">"};
      tok(QString::fromLatin1(one(kOps)));
      value();
    } else if (r == 6) {
      kw("between");
      value();
      kw("and");
      value();
    } else if (r == 7) {
      kw("in");
      tok(QStringLiteral("("));
      value();
      tok(QStringLiteral(","));
      value();
      tok(QStringLiteral(")"));
    } else {
      kw("in");
      tok(QStringLiteral("("));
      select(false);
      tok(QStringLiteral(")"));
    }
    if (depth < 3 && pick(3) == 0) {
      kw(pick(2) ? "and" : "or");
      cond(depth + 1);
    }
  }
  void select(bool top) {
    kw("select");
    const int items = 1 + pick(3);
    for (int k = 0; k < items; ++k) {
      if (k) tok(QStringLiteral(","));
      value();
      if (pick(3) == 0) name();
    }
    kw("from");
    name();
    if (pick(4) == 0) {
      kw("left");
      kw("outer");
      kw("join");
      name();
      kw("on");
      cond(2);
    } else if (pick(3) == 0) {
      tok(QStringLiteral(","));
      name();
    }
    if (pick(2)) {
      kw("where");
      cond(1);
    }
    if (!top) return;
    if (pick(4) == 0) {
      kw("group");
      kw("by");
      name();
      if (pick(2)) {
        kw("having");
        tok(QStringLiteral("count(*)"));
        tok(QStringLiteral(">"));
        value();
      }
    }
    if (pick(3) == 0) {
      kw("order");
      if (pick(4) == 0) kw("siblings");
      kw("by");
      name();
      if (pick(2)) {
        tok(QStringLiteral(","));
        name();
        kw("desc");
      }
    }
    if (pick(6) == 0) {
      kw("union");
      kw("all");
      select(false);
    }
  }
  void dml() {
    switch (pick(3)) {
      case 0:
        kw("update");
        name();
        kw("set");
        name();
        tok(QStringLiteral("="));
        value();
        if (pick(2)) {
          tok(QStringLiteral(","));
          name();
          tok(QStringLiteral("="));
          value();
        }
        if (pick(2)) {
          kw("where");
          cond(1);
        }
        break;
      case 1:
        kw("insert");
        kw("into");
        name();
        if (pick(2)) {
          tok(QStringLiteral("("));
          name();
          tok(QStringLiteral(","));
          name();
          tok(QStringLiteral(")"));
        }
        if (pick(3)) {
          kw("values");
          tok(QStringLiteral("("));
          value();
          tok(QStringLiteral(","));
          value();
          tok(QStringLiteral(")"));
        } else {
          select(false);
        }
        break;
      default:
        kw("delete");
        kw("from");
        name();
        if (pick(2)) {
          kw("where");
          cond(1);
        }
        break;
    }
  }
  void end() {
    if (pick(3)) {
      parts_ << QStringLiteral(";\r\n");
    } else {
      parts_ << QStringLiteral("\r\n/\r\n");
    }
  }
  void plusLine() {
    static const char* const kLines[] = {"REM the customer's orders", "rem create the table if it is missing",
                                         "PROMPT Don't stop", "set serveroutput on size 100000",
                                         "SPOOL out.lst", "@file.sql", "@@other.sql", "DEFINE x = 'y'",
                                         "WHENEVER SQLERROR EXIT SQL.SQLCODE", "REMARK select from where"};
    parts_ << QString::fromLatin1(one(kLines)) << QStringLiteral("\r\n");
  }
  // DDL and DCL, where the DML words name privileges or start a query.
  void other() {
    switch (pick(5)) {
      case 0:
        kw("create");
        kw("or");
        kw("replace");
        kw("view");
        name();
        kw("as");
        select(true);
        end();
        break;
      case 1:
        kw("grant");
        kw("select");
        tok(QStringLiteral(","));
        kw("insert");
        kw("on");
        name();
        kw("to");
        name();
        end();
        break;
      case 2:
        kw("alter");
        kw("session");
        kw("set");
        tok(QStringLiteral("nls_date_format"));
        tok(QStringLiteral("="));
        tok(QStringLiteral("'YYYY'"));
        end();
        break;
      case 3:
        kw("comment");
        kw("on");
        kw("table");
        name();
        kw("is");
        tok(QStringLiteral("'it''s'"));
        end();
        break;
      default:
        parts_ << QStringLiteral("\r\n");
        break;
    }
  }
  void statement(int depth) {
    const int r = pick(depth > 2 ? 3 : 7);
    if (r == 0 && depth > 1 && pick(3) == 0) {
      kw("exit");
      kw("when");
      cond(2);
      parts_ << QStringLiteral(";\r\n");
    } else if (r == 0) {
      name();
      tok(QStringLiteral(":="));
      value();
      parts_ << QStringLiteral(";\r\n");
    } else if (r == 1) {
      select(false);
      parts_ << QStringLiteral(";\r\n");
    } else if (r == 2) {
      dml();
      parts_ << QStringLiteral(";\r\n");
    } else if (r == 3) {
      kw("if");
      cond(1);
      kw("then");
      statement(depth + 1);
      if (pick(2)) {
        kw("elsif");
        cond(2);
        kw("then");
        statement(depth + 1);
      }
      if (pick(2)) {
        kw("else");
        statement(depth + 1);
      }
      kw("end");
      kw("if");
      parts_ << QStringLiteral(";\r\n");
    } else if (r == 4) {
      kw("for");
      tok(QStringLiteral("r"));
      kw("in");
      tok(QStringLiteral("("));
      select(false);
      tok(QStringLiteral(")"));
      kw("loop");
      statement(depth + 1);
      kw("end");
      kw("loop");
      parts_ << QStringLiteral(";\r\n");
    } else if (r == 5) {
      kw("while");
      cond(2);
      kw("loop");
      statement(depth + 1);
      kw("end");
      kw("loop");
      parts_ << QStringLiteral(";\r\n");
    } else {
      kw("case");
      tok(QStringLiteral("x"));
      for (int k = 0; k < 2; ++k) {
        kw("when");
        value();
        kw("then");
        statement(depth + 1);
      }
      kw("end");
      kw("case");
      parts_ << QStringLiteral(";\r\n");
    }
  }
  void block() {
    if (pick(2)) {
      kw("declare");
      name();
      kw("number");
      parts_ << QStringLiteral(";\r\n");
    }
    kw("begin");
    const int n = 1 + pick(3);
    for (int k = 0; k < n; ++k) statement(1);
    if (pick(3) == 0) {
      kw("exception");
      kw("when");
      kw("others");
      kw("then");
      statement(2);
    }
    kw("end");
    parts_ << QStringLiteral(";\r\n/\r\n");
  }

  QRandomGenerator rng_;
  QStringList parts_;
};

QStringList scriptFiles() {
  QStringList texts;
  for (const QString& dirName : {test::fixture(QStringLiteral("sqltext/format")),
                                 test::fixture(QStringLiteral("../../fuzz/corpus/sql"))}) {
    const QDir dir(dirName);
    for (const QString& f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
      QFile file(dir.filePath(f));
      if (file.open(QIODevice::ReadOnly)) texts << QString::fromUtf8(file.readAll());
    }
  }
  return texts;
}

QString visible(QString s) {
  return s.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n\n"));
}

// Checks one text under one option set; reports the first difference only.
bool keepsTokensAndIsStable(const QString& in, const TSQLFormatOption& o) {
  const QString once = FormatSQL(in, o);
  const QStringList a = tokens(in), b = tokens(once);
  if (a != b) {
    qsizetype k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    ADD_FAILURE() << "tokens changed under " << describe(o).toStdString() << " at token " << k << ": "
                  << (k < a.size() ? a[k] : QStringLiteral("<end>")).toStdString() << " became "
                  << (k < b.size() ? b[k] : QStringLiteral("<end>")).toStdString() << "\ninput:\n"
                  << visible(in).toStdString() << "\noutput:\n"
                  << visible(once).toStdString();
    return false;
  }
  const QString twice = FormatSQL(once, o);
  if (twice != once) {
    ADD_FAILURE() << "second pass changed the text under " << describe(o).toStdString() << "\ninput:\n"
                  << visible(in).toStdString() << "\nfirst:\n"
                  << visible(once).toStdString() << "\nsecond:\n"
                  << visible(twice).toStdString();
    return false;
  }
  return true;
}

}  // namespace

TEST(FormatSQLProperty, TheCheckerReadsTokensAsOracleDoes) {
  EXPECT_EQ(tokens(QStringLiteral("a!=1 -- x \r\n q'[it's]' \"N m\" :=")),
            (QStringList{"WORD A", "OP !=", "WORD 1", "COMMENT -- x", "LITERAL q'[it's]'", "NAME \"N m\"",
                         "OP :="}));
  EXPECT_EQ(tokens(QStringLiteral("rem it's\r\nx;\r\n  / \r\nprompt a'b")),
            (QStringList{"PLUS rem it's", "WORD X", "OP ;", "SLASH /", "PLUS prompt a'b"}));
  EXPECT_NE(tokens(QStringLiteral("a ! = 1")), tokens(QStringLiteral("a != 1")));
  EXPECT_NE(tokens(QStringLiteral("-- c\r\nselect")), tokens(QStringLiteral("-- c select")));
  EXPECT_EQ(tokens(QStringLiteral("n'x' 'it''s'")), tokens(QStringLiteral("N'x'   'it''s'")));
  EXPECT_EQ(pairwise().size() < 40, true);
}

TEST(FormatSQLProperty, ScriptFilesUnderEveryOptionSet) {
  const QStringList texts = scriptFiles();
  ASSERT_GE(texts.size(), 30);
  int failures = 0;
  const std::vector<TSQLFormatOption> all = fullProduct(), cover = pairwise();
  for (const QString& t : texts)
    for (const TSQLFormatOption& o : (t.size() < 1500 ? all : cover))
      if (!keepsTokensAndIsStable(t, o)) {
        if (++failures >= 5) return;
        break;
      }
}

TEST(FormatSQLProperty, GeneratedScriptsUnderEveryOptionSet) {
  ScriptGenerator gen(20261213);
  const std::vector<TSQLFormatOption> all = fullProduct(), cover = pairwise();
  int failures = 0;
  for (int k = 0; k < 400; ++k) {
    const QString t = gen.script();
    for (const TSQLFormatOption& o : (k < 10 ? all : cover))
      if (!keepsTokensAndIsStable(t, o)) {
        if (++failures >= 5) return;
        break;
      }
  }
}



// Every delimiter, right after and before "||", in a query, a PL/SQL
// assignment and nested calls: the literals come through untouched.
TEST(FormatSQLProperty, QQuotesBesideConcatenationUnderEveryPairOfOptions) {
  // Every pair of option values; the full product would take seconds.
  const std::vector<TSQLFormatOption> all = pairwise();
  int failures = 0;
  for (const QString& open : kQDelimiters) {
    for (const char* body : kQBodies) {
      const QString lit = QQuoteLiteral(open, QString::fromLatin1(body), false);
      const QStringList texts = {
          QStringLiteral("select a||") + lit + QStringLiteral("||b from t where c = 'or';\r\n"),
          QStringLiteral("begin\r\n  l := a||") + lit + QStringLiteral(";\r\nend;\r\n/\r\n"),
          QStringLiteral("select 'x'||") + lit + QStringLiteral("||y from dual;\r\n"),
          QStringLiteral("select replace(replace(a, ' or ', ") + lit +
              QStringLiteral("), 'x', ' and ') from t where b = 1;\r\n"),
      };
      for (const QString& t : texts)
        for (const TSQLFormatOption& o : all)
          if (!keepsTokensAndIsStable(t, o)) {
            if (++failures >= 5) return;
            break;
          }
    }
  }
}

TEST(FormatSQLProperty, LiteralsBesideConcatenationKeepTheirCase) {
  TSQLFormatOption o;
  o.ReserveTrans = 0;
  o.ItemTrans = 0;
  QString out = FormatSQL(QStringLiteral("begin l := a||q'[ where b = 'c' ]'; end;"), o);
  EXPECT_TRUE(out.contains(QStringLiteral("A||q'[ where b = 'c' ]'"))) << out.toStdString();
  out = FormatSQL(QStringLiteral("select 'x'||q'!]' as \"!'||y from dual"), o);
  EXPECT_TRUE(out.contains(QStringLiteral("'x'||q'!]' as \"!'||Y"))) << out.toStdString();
  out = FormatSQL(QStringLiteral("select q'[a]'||q'{b or c}'||z from dual"), o);
  EXPECT_TRUE(out.contains(QStringLiteral("q'[a]'||q'{b or c}'||Z"))) << out.toStdString();
  // A quote inside the literal must not turn the next literals into text.
  out = FormatSQL(QStringLiteral("select a||q'[']'||replace(replace(b, ' or ', ' and '), 'x', 'y') from t"), o);
  EXPECT_TRUE(out.contains(QStringLiteral("' or '")) && out.contains(QStringLiteral("' and '"))) << out.toStdString();
}
