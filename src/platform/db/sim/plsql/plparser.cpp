#include "platform/db/sim/plsql/plparser.h"
#include "platform/db/sim/sql/interval.h"
#include "platform/db/sqllex.h"
#include <QSet>

namespace kx::db::sim::pl {

namespace {

using lex::Tok;

struct PTok {
  Tok kind = Tok::End;
  QString text;     // as written
  QString up;       // identifiers upper-cased, quoted names unquoted
  int pos = 0, line = 1, col = 1;
};

class Parser {
 public:
  explicit Parser(const QString& src) : src_(src) {
    int line = 1, lineStart = 0, last = 0;
    for (const auto& t : lex::tokenize(src)) {
      for (int i = last; i < t.pos; ++i)
        if (src[i] == u'\n') { ++line; lineStart = i + 1; }
      last = t.pos;
      if (t.kind == Tok::Space || t.kind == Tok::Comment) continue;
      PTok p;
      p.kind = t.kind;
      p.text = t.text(src);
      p.pos = t.pos;
      p.line = line;
      p.col = t.pos - lineStart + 1;
      if (t.kind == Tok::Ident) p.up = p.text.toUpper();
      else if (t.kind == Tok::QIdent) p.up = p.text.mid(1, p.text.size() - 2);
      else if (t.kind == Tok::Bind) p.up = p.text.mid(1).startsWith(u'"') ? p.text.mid(2, p.text.size() - 3) : p.text.mid(1).toUpper();
      else p.up = p.text;
      toks_.push_back(p);
    }
    PTok end;
    end.kind = Tok::End;
    end.pos = int(src.size());
    end.line = line;
    end.col = int(src.size()) - lineStart + 1;
    toks_.push_back(end);
  }

  const PTok& cur() const { return toks_[i_]; }
  const PTok& peek(int n = 1) const { return toks_[std::min(i_ + size_t(n), toks_.size() - 1)]; }
  bool atEnd() const { return cur().kind == Tok::End; }
  bool isWord(const char* w, int n = 0) const {
    const PTok& t = peek(n);
    return t.kind == Tok::Ident && t.up == QLatin1String(w);
  }
  bool isOp(const char* o, int n = 0) const {
    const PTok& t = peek(n);
    return t.kind == Tok::Op && t.text == QLatin1String(o);
  }
  bool takeWord(const char* w) { if (!isWord(w)) return false; ++i_; return true; }
  bool takeOp(const char* o) { if (!isOp(o)) return false; ++i_; return true; }

  [[noreturn]] void fail(const QString& expecting) const {
    const PTok& t = cur();
    const QString sym = t.kind == Tok::End ? QStringLiteral("end-of-file") : t.kind == Tok::Ident ? t.up : t.text;
    PlError e;
    e.code = 6550;
    e.message = QStringLiteral("ORA-06550: line %1, column %2:\nPLS-00103: Encountered the symbol \"%3\" when expecting one of the following:\n\n   %4\n")
                    .arg(t.line).arg(t.col).arg(sym, expecting);
    throw e;
  }
  void needWord(const char* w) { if (!takeWord(w)) fail(QString::fromLatin1(w)); }
  void needOp(const char* o) { if (!takeOp(o)) fail(QString::fromLatin1(o)); }
  QString name() {
    if (cur().kind != Tok::Ident && cur().kind != Tok::QIdent) fail(QStringLiteral("<an identifier>"));
    return toks_[i_++].up;
  }

  // ---- types
  TypeRef type() {
    TypeRef t;
    t.line = cur().line;
    t.col = cur().col;
    const QString n = name();
    auto bracket = [&](int& a, int& b) {
      if (!takeOp("(")) return false;
      a = takeInt();
      if (takeOp(",")) b = takeInt();
      takeWord("CHAR") || takeWord("BYTE");
      needOp(")");
      return true;
    };
    int a = -1, b = -1;
    auto& s = t.spec;
    static const QSet<QString> numbers = {QStringLiteral("NUMBER"), QStringLiteral("NUMERIC"), QStringLiteral("DECIMAL"), QStringLiteral("DEC"),
                                          QStringLiteral("FLOAT"), QStringLiteral("REAL"), QStringLiteral("BINARY_DOUBLE"), QStringLiteral("BINARY_FLOAT")};
    if (numbers.contains(n)) {
      s.b = TypeSpec::Number;
      if (bracket(a, b) && n != QLatin1String("FLOAT")) { s.prec = a; s.scale = b < 0 ? 0 : b; }
      return t;
    }
    if (n == QLatin1String("DOUBLE")) { needWord("PRECISION"); s.b = TypeSpec::Number; return t; }
    if (n == QLatin1String("INTEGER") || n == QLatin1String("INT") || n == QLatin1String("SMALLINT")) { s.b = TypeSpec::Number; s.prec = 38; s.scale = 0; return t; }
    if (n == QLatin1String("PLS_INTEGER") || n == QLatin1String("BINARY_INTEGER") || n == QLatin1String("SIMPLE_INTEGER") ||
        n == QLatin1String("NATURAL") || n == QLatin1String("POSITIVE") || n == QLatin1String("NATURALN") || n == QLatin1String("POSITIVEN")) {
      s.b = TypeSpec::PlsInt;
      s.natural = n.startsWith(QLatin1String("NATURAL"));
      s.positive = n.startsWith(QLatin1String("POSITIVE"));
      s.notNull = n.endsWith(u'N') && n != QLatin1String("POSITIVE") ? true : n == QLatin1String("SIMPLE_INTEGER");
      if (n == QLatin1String("POSITIVEN") || n == QLatin1String("NATURALN")) s.notNull = true;
      return t;
    }
    if (n == QLatin1String("VARCHAR2") || n == QLatin1String("VARCHAR") || n == QLatin1String("NVARCHAR2") || n == QLatin1String("STRING")) {
      s.b = TypeSpec::Varchar2;
      if (bracket(a, b)) s.len = a;
      return t;
    }
    if (n == QLatin1String("CHAR") || n == QLatin1String("NCHAR") || n == QLatin1String("CHARACTER")) {
      s.b = TypeSpec::Char;
      s.len = 1;
      if (bracket(a, b)) s.len = a;
      return t;
    }
    if (n == QLatin1String("LONG")) {
      if (takeWord("RAW")) { s.b = TypeSpec::Raw; return t; }
      s.b = TypeSpec::Clob;
      return t;
    }
    if (n == QLatin1String("CLOB") || n == QLatin1String("NCLOB")) { s.b = TypeSpec::Clob; return t; }
    if (n == QLatin1String("DATE")) { s.b = TypeSpec::Date; return t; }
    if (n == QLatin1String("TIMESTAMP")) {
      bracket(a, b);
      if (isWord("WITH")) refusePl(QStringLiteral("TIMESTAMP WITH TIME ZONE in PL/SQL"));
      s.b = TypeSpec::Timestamp;
      return t;
    }
    if (n == QLatin1String("BOOLEAN")) { s.b = TypeSpec::Boolean; return t; }
    if (n == QLatin1String("INTERVAL") && (isWord("YEAR") || isWord("DAY"))) {
      // INTERVAL YEAR [(p)] TO MONTH, INTERVAL DAY [(p)] TO SECOND [(f)]
      const bool ym = takeWord("YEAR");
      if (!ym) needWord("DAY");
      int lead = -1, unused = -1;
      if (bracket(lead, unused)) s.prec = lead;
      needWord("TO");
      needWord(ym ? "MONTH" : "SECOND");
      int frac = -1;
      if (!ym && bracket(frac, unused)) s.scale = frac;
      s.b = ym ? TypeSpec::IntervalYM : TypeSpec::IntervalDS;
      return t;
    }
    if (n == QLatin1String("RAW")) { s.b = TypeSpec::Raw; if (bracket(a, b)) s.len = a; return t; }
    if (n == QLatin1String("BLOB") || n == QLatin1String("BFILE") || n == QLatin1String("ROWID") || n == QLatin1String("UROWID") ||
        n == QLatin1String("INTERVAL") || n == QLatin1String("XMLTYPE"))
      refusePl(n + QStringLiteral(" variables"));
    if (n == QLatin1String("SYS_REFCURSOR")) { s.b = TypeSpec::RefCursor; s.name = n; return t; }
    t.path << n;
    while (takeOp(".")) t.path << name();
    if (takeOp("%")) {
      t.attr = name();
      if (t.attr != QLatin1String("TYPE") && t.attr != QLatin1String("ROWTYPE")) fail(QStringLiteral("TYPE ROWTYPE"));
    }
    return t;
  }
  int takeInt() {
    bool neg = takeOp("-");
    if (cur().kind != Tok::Number) {
      if (takeOp("*")) return -1;
      fail(QStringLiteral("<an integer>"));
    }
    const int v = toks_[i_++].text.toInt();
    return neg ? -v : v;
  }

  // ---- expressions
  ExP node(XK k, const PTok& at) {
    auto e = std::make_unique<Ex>();
    e->k = k;
    e->line = at.line;
    e->col = at.col;
    return e;
  }
  ExP expr() {
    // nesting deep enough to exhaust the stack is refused, never followed
    struct Deeper {
      int& d;
      explicit Deeper(int& x) : d(x) { if (++d > 200) refusePl(QStringLiteral("nesting deeper than 200 levels")); }
      ~Deeper() { --d; }
    } deeper(depth_);
    return orExpr();
  }
  ExP orExpr() {
    ExP l = andExpr();
    while (isWord("OR")) {
      const PTok at = cur();
      ++i_;
      ExP e = node(XK::Or, at);
      e->kids.push_back(std::move(l));
      e->kids.push_back(andExpr());
      l = std::move(e);
    }
    return l;
  }
  ExP andExpr() {
    ExP l = notExpr();
    while (isWord("AND")) {
      const PTok at = cur();
      ++i_;
      ExP e = node(XK::And, at);
      e->kids.push_back(std::move(l));
      e->kids.push_back(notExpr());
      l = std::move(e);
    }
    return l;
  }
  ExP notExpr() {
    struct Deeper {
      int& d;
      explicit Deeper(int& x) : d(x) { if (++d > 200) refusePl(QStringLiteral("nesting deeper than 200 levels")); }
      ~Deeper() { --d; }
    } deeper(depth_);
    if (isWord("NOT")) {
      const PTok at = cur();
      ++i_;
      ExP e = node(XK::Not, at);
      e->kids.push_back(notExpr());
      return e;
    }
    return cmpExpr();
  }
  ExP cmpExpr() {
    ExP l = addExpr();
    for (;;) {
      const PTok at = cur();
      static const QSet<QString> cmps = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("^="), QStringLiteral("<"),
                                         QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
      if (at.kind == Tok::Op && cmps.contains(at.text)) {
        // "< =" written apart is still <=
        ++i_;
        QString op = at.text;
        if ((op == QLatin1String("<") || op == QLatin1String(">")) && isOp("=") && cur().pos == at.pos + 1) { op += u'='; ++i_; }
        if (op == QLatin1String("<") && isOp(">") && cur().pos == at.pos + 1) { op = QStringLiteral("<>"); ++i_; }
        if (op == QLatin1String("!=") || op == QLatin1String("^=")) op = QStringLiteral("<>");
        ExP e = node(XK::Cmp, at);
        e->op = op;
        e->kids.push_back(std::move(l));
        e->kids.push_back(addExpr());
        l = std::move(e);
        continue;
      }
      if (isWord("IS")) {
        ++i_;
        ExP e = node(XK::IsNull, at);
        e->neg = takeWord("NOT");
        needWord("NULL");
        e->kids.push_back(std::move(l));
        l = std::move(e);
        continue;
      }
      bool neg = false;
      if (isWord("NOT") && (isWord("LIKE", 1) || isWord("BETWEEN", 1) || isWord("IN", 1))) { neg = true; ++i_; }
      if (takeWord("LIKE")) {
        ExP e = node(XK::Like, at);
        e->neg = neg;
        e->kids.push_back(std::move(l));
        e->kids.push_back(addExpr());
        if (takeWord("ESCAPE")) e->kids.push_back(addExpr());
        l = std::move(e);
        continue;
      }
      if (takeWord("BETWEEN")) {
        ExP e = node(XK::Between, at);
        e->neg = neg;
        e->kids.push_back(std::move(l));
        e->kids.push_back(addExpr());
        needWord("AND");
        e->kids.push_back(addExpr());
        l = std::move(e);
        continue;
      }
      if (takeWord("IN")) {
        ExP e = node(XK::In, at);
        e->neg = neg;
        e->kids.push_back(std::move(l));
        needOp("(");
        if (isWord("SELECT")) refusePl(QStringLiteral("a subquery in a PL/SQL expression"));
        do e->kids.push_back(expr()); while (takeOp(","));
        needOp(")");
        l = std::move(e);
        continue;
      }
      return l;
    }
  }
  ExP addExpr() {
    ExP l = mulExpr();
    for (;;) {
      const PTok at = cur();
      if (isOp("+") || isOp("-") || isOp("||")) {
        ++i_;
        ExP e = node(at.text == QLatin1String("||") ? XK::Concat : XK::Bin, at);
        e->op = at.text;
        e->kids.push_back(std::move(l));
        e->kids.push_back(mulExpr());
        l = std::move(e);
        continue;
      }
      return l;
    }
  }
  ExP mulExpr() {
    ExP l = unaryExpr();
    for (;;) {
      const PTok at = cur();
      if (isOp("*") || isOp("/") || isWord("MOD")) {
        if (isWord("MOD") && !isOp("(", 1)) { ++i_; }
        else if (isWord("MOD")) return l;
        else ++i_;
        ExP e = node(XK::Bin, at);
        e->op = at.kind == Tok::Ident ? QStringLiteral("MOD") : at.text;
        e->kids.push_back(std::move(l));
        e->kids.push_back(unaryExpr());
        l = std::move(e);
        continue;
      }
      return l;
    }
  }
  ExP unaryExpr() {
    struct Deeper {
      int& d;
      explicit Deeper(int& x) : d(x) { if (++d > 200) refusePl(QStringLiteral("nesting deeper than 200 levels")); }
      ~Deeper() { --d; }
    } deeper(depth_);
    const PTok at = cur();
    if (takeOp("-")) {
      ExP e = node(XK::Un, at);
      e->op = QStringLiteral("-");
      e->kids.push_back(unaryExpr());
      return e;
    }
    if (takeOp("+")) return unaryExpr();
    ExP b = primary();
    if (isOp("**")) {
      const PTok p = cur();
      ++i_;
      ExP e = node(XK::Bin, p);
      e->op = QStringLiteral("**");
      e->kids.push_back(std::move(b));
      e->kids.push_back(unaryExpr());
      return e;
    }
    return b;
  }
  static QString unquote(const QString& lit) {
    QString s = lit;
    if (s.startsWith(u'n') || s.startsWith(u'N')) s = s.mid(1);
    if (s.startsWith(u'q') || s.startsWith(u'Q')) return s.mid(3, s.size() - 5);
    return s.mid(1, s.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
  }
  // A name, its calls, fields and attribute: a.b.c(args).d%FOUND
  ExP nameChain() {
    const PTok at = cur();
    ExP e = node(XK::Name, at);
    e->parts << name();
    while (isOp(".") && (peek().kind == Tok::Ident || peek().kind == Tok::QIdent)) { ++i_; e->parts << name(); }
    if (isOp("(")) {
      e->call = true;
      ++i_;
      if (!takeOp(")")) {
        const size_t save = i_;
        try {
          do {
            Arg a;
            if ((cur().kind == Tok::Ident || cur().kind == Tok::QIdent) && isOp("=>", 1)) { a.name = name(); ++i_; }
            a.e = expr();
            e->args.push_back(std::move(a));
          } while (takeOp(","));
          if (!isOp(")")) throw 0;
          ++i_;
        } catch (int) {
          // CAST(x AS t), EXTRACT(YEAR FROM d), TRIM(LEADING ...): SQL reads these
          e->args.clear();
          e->rawArgs = true;
          i_ = save;
          int depth = 1;
          while (!atEnd() && depth > 0) {
            if (isOp("(")) ++depth;
            else if (isOp(")")) --depth;
            ++i_;
          }
          if (depth) fail(QStringLiteral(")"));
        }
      }
      e->src = src_.mid(at.pos, toks_[i_ - 1].pos + toks_[i_ - 1].text.size() - at.pos);
      while (isOp(".") && (peek().kind == Tok::Ident || peek().kind == Tok::QIdent)) { ++i_; e->after << name(); }
    }
    if (isOp("%") && peek().kind == Tok::Ident) {
      ++i_;
      ExP a = node(XK::Attr, at);
      a->op = name();
      a->kids.push_back(std::move(e));
      return a;
    }
    return e;
  }
  ExP primary() {
    const PTok at = cur();
    switch (at.kind) {
      case Tok::Number: {
        ++i_;
        ExP e = node(XK::Lit, at);
        SimDecimal d;
        QString t = at.text;
        if (t.endsWith(u'f') || t.endsWith(u'F') || t.endsWith(u'd') || t.endsWith(u'D')) t.chop(1);
        if (!simDecimalParse(t, d)) fail(QStringLiteral("<a number>"));
        e->lit = Value::num(d);
        return e;
      }
      case Tok::String: {
        ++i_;
        ExP e = node(XK::Lit, at);
        e->lit = Value::str(unquote(at.text));
        return e;
      }
      case Tok::Bind: {
        ++i_;
        ExP e = node(XK::Bind, at);
        e->parts << at.up;
        while (isOp(".") && (peek().kind == Tok::Ident || peek().kind == Tok::QIdent)) { ++i_; e->parts << name(); }
        return e;
      }
      case Tok::Op:
        if (at.text == QLatin1String("(")) {
          ++i_;
          if (isWord("SELECT") || isWord("WITH")) refusePl(QStringLiteral("a subquery in a PL/SQL expression"));
          ExP e = expr();
          needOp(")");
          return e;
        }
        break;
      case Tok::Ident: {
        if (at.up == QLatin1String("NULL")) { ++i_; return node(XK::Lit, at); }
        if (at.up == QLatin1String("TRUE") || at.up == QLatin1String("FALSE")) {
          ++i_;
          ExP e = node(XK::Lit, at);
          e->lit = Value::boolean(at.up == QLatin1String("TRUE"));
          return e;
        }
        if (at.up == QLatin1String("INTERVAL") && peek().kind == Tok::String) {
          // kept as the text Oracle shows for the value, as the SQL engine keeps it
          QStringList words;
          for (int k = 2; k < 14 && peek(k).kind != Tok::End; ++k) words << (peek(k).kind == Tok::Ident ? peek(k).up : peek(k).text);
          int used = 0, code = 0;
          QString msg;
          sql::IntervalValue v;
          if (!sql::parseIntervalLiteral(unquote(peek().text), words, used, v, code, msg)) {
            PlError er;
            er.code = 6550;
            er.compileTime = true;
            er.message = QStringLiteral("ORA-06550: line %1, column %2:\nPL/SQL: ORA-%3: %4").arg(at.line).arg(at.col).arg(code, 5, 10, QLatin1Char('0')).arg(msg);
            throw er;
          }
          i_ += 2 + size_t(used);
          ExP e = node(XK::Lit, at);
          e->lit = Value::ofInterval(sql::intervalText(v));
          return e;
        }
        if ((at.up == QLatin1String("DATE") || at.up == QLatin1String("TIMESTAMP")) && peek().kind == Tok::String) {
          i_ += 2;
          ExP e = node(XK::Lit, at);
          qint64 ms = 0;
          QString t = unquote(peek(-1).text).trimmed();
          const bool stamp = at.up == QLatin1String("TIMESTAMP");
          // a TIMESTAMP's fraction: the runtime keeps milliseconds
          qint64 fracMs = 0;
          if (const int dot = int(t.indexOf(u'.')); stamp && dot > 0) {
            const QString digits = t.mid(dot + 1);
            bool ok = !digits.isEmpty() && digits.size() <= 9;
            for (QChar c : digits) ok = ok && c.isDigit();
            if (!ok) raiseOra(1861, QStringLiteral("literal does not match format string"));
            fracMs = QString(digits + QStringLiteral("000")).left(3).toLongLong();
            t = t.left(dot);
          }
          if (!parseDate(t, QStringLiteral("YYYY-MM-DD HH24:MI:SS"), ms) && !parseDate(t, QStringLiteral("YYYY-MM-DD"), ms))
            raiseOra(1861, QStringLiteral("literal does not match format string"));
          e->lit = stamp ? Value::timestamp(ms + fracMs) : Value::date(ms);
          return e;
        }
        if (at.up == QLatin1String("CASE")) return caseExpr();
        if (at.up == QLatin1String("SQL") && isOp("%", 1)) {
          i_ += 2;
          ExP e = node(XK::SqlAttr, at);
          e->op = name();
          return e;
        }
        if (at.up == QLatin1String("EXISTS") && isOp("(", 1)) refusePl(QStringLiteral("EXISTS in a PL/SQL expression"));
        return nameChain();
      }
      case Tok::QIdent:
        return nameChain();
      default:
        break;
    }
    fail(QStringLiteral("( - + case mod new not null <an identifier> <a double-quoted delimited-identifier> <a bind variable> <a number> <a single-quoted SQL string>"));
  }
  ExP caseExpr() {
    const PTok at = cur();
    needWord("CASE");
    ExP e = node(XK::Case, at);
    if (!isWord("WHEN")) { e->simpleCase = true; e->kids.push_back(expr()); }
    while (takeWord("WHEN")) {
      e->kids.push_back(expr());
      needWord("THEN");
      e->kids.push_back(expr());
    }
    if (takeWord("ELSE")) { e->hasElse = true; e->kids.push_back(expr()); }
    needWord("END");
    return e;
  }

  // ---- SQL statements: the text to the ";" that ends them
  std::unique_ptr<SqlText> sqlText(std::vector<ExP>* into, bool* returning, std::vector<ExP>* retInto = nullptr, QString* retExprs = nullptr,
                                   bool* bulk = nullptr) {
    auto s = std::make_unique<SqlText>();
    const PTok first = cur();
    s->line = first.line;
    s->col = first.col;
    s->offset = first.pos;
    int depth = 0;
    int cut0 = -1, cut1 = -1;
    const bool select = first.up == QLatin1String("SELECT") || first.up == QLatin1String("WITH");
    while (!atEnd()) {
      if (isOp("(")) ++depth;
      else if (isOp(")")) { if (depth == 0) break; --depth; }
      else if (depth == 0 && isOp(";")) break;
      if (depth == 0 && isWord("BULK")) {
        if (!(bulk && into && select && cut0 < 0 && isWord("COLLECT", 1) && isWord("INTO", 2))) refusePl(QStringLiteral("BULK COLLECT"));
        // BULK COLLECT INTO: taken out of the query as INTO is
        *bulk = true;
        cut0 = cur().pos;
        i_ += 3;
        do into->push_back(cur().kind == Tok::Bind ? primary() : nameChain()); while (takeOp(","));
        cut1 = cur().pos;
        continue;
      }
      if (depth == 0 && returning && (isWord("RETURNING") || isWord("RETURN")) && !select) {
        *returning = true;
        if (retInto && retExprs) {
          // RETURNING expr, ... INTO target, ...: the statement ends before it
          const int cut = cur().pos;
          ++i_;
          const int from = cur().pos;
          int d = 0;
          while (!atEnd() && !(d == 0 && (isWord("INTO") || isWord("BULK") || isOp(";")))) {
            if (isOp("(")) ++d;
            else if (isOp(")")) --d;
            ++i_;
          }
          if (isWord("BULK")) refusePl(QStringLiteral("RETURNING BULK COLLECT INTO"));
          *retExprs = src_.mid(from, cur().pos - from).trimmed();
          needWord("INTO");
          do retInto->push_back(cur().kind == Tok::Bind ? primary() : nameChain()); while (takeOp(","));
          auto s2 = std::make_unique<SqlText>();
          s2->line = first.line;
          s2->col = first.col;
          s2->offset = first.pos;
          s2->text = src_.mid(first.pos, cut - first.pos).trimmed();
          return s2;
        }
      }
      if (depth == 0 && into && select && cut0 < 0 && isWord("INTO")) {
        cut0 = cur().pos;
        ++i_;
        do into->push_back(cur().kind == Tok::Bind ? primary() : nameChain()); while (takeOp(","));
        cut1 = cur().pos;
        continue;
      }
      ++i_;
    }
    const int end = cur().pos;
    QString text = src_.mid(first.pos, end - first.pos);
    if (cut0 >= 0) text = src_.mid(first.pos, cut0 - first.pos) + QString(cut1 - cut0, u' ') + src_.mid(cut1, end - cut1);
    s->text = text;
    return s;
  }

  // ---- statements
  std::vector<StmtP> stmts(std::initializer_list<const char*> enders) {
    std::vector<StmtP> out;
    for (;;) {
      for (const char* e : enders)
        if (isWord(e)) {
          // a sequence of statements has at least one
          if (out.empty()) fail(QStringLiteral("begin case declare exit for goto if loop mod null pragma raise return select update while with <an identifier>"));
          return out;
        }
      if (atEnd()) fail(QStringLiteral("end"));
      out.push_back(stmt());
    }
  }
  StmtP mk(SK k, const PTok& at) {
    auto s = std::make_unique<Stmt>();
    s->k = k;
    s->line = at.line;
    s->col = at.col;
    return s;
  }
  QString endLabel() {
    if (cur().kind == Tok::Ident && !isWord("LOOP") && !isWord("IF") && !isWord("CASE")) return name();
    return {};
  }
  StmtP stmt() {
    struct Deeper {
      int& d;
      explicit Deeper(int& x) : d(x) { if (++d > 200) refusePl(QStringLiteral("nesting deeper than 200 levels")); }
      ~Deeper() { --d; }
    } deeper(depth_);
    QString label;
    while (isOp("<") && isOp("<", 1)) {
      i_ += 2;
      label = name();
      needOp(">");
      needOp(">");
    }
    const PTok at = cur();
    if (at.kind != Tok::Ident && at.kind != Tok::QIdent && at.kind != Tok::Bind) fail(QStringLiteral("begin case declare exit for goto if loop mod null pragma raise return select update while with <an identifier>"));
    const QString& w = at.up;
    if (at.kind == Tok::Ident) {
      if (w == QLatin1String("NULL") && isOp(";", 1)) { i_ += 2; return mk(SK::Null, at); }
      if (w == QLatin1String("IF")) return ifStmt();
      if (w == QLatin1String("CASE")) return caseStmt();
      if (w == QLatin1String("LOOP") || w == QLatin1String("WHILE") || w == QLatin1String("FOR")) return loopStmt(label);
      if (w == QLatin1String("EXIT") || w == QLatin1String("CONTINUE")) {
        ++i_;
        StmtP s = mk(w == QLatin1String("EXIT") ? SK::Exit : SK::Continue, at);
        if (cur().kind == Tok::Ident && !isWord("WHEN")) s->label = name();
        if (takeWord("WHEN")) s->e = expr();
        needOp(";");
        return s;
      }
      if (w == QLatin1String("RETURN")) {
        ++i_;
        StmtP s = mk(SK::Return, at);
        if (!isOp(";")) s->e = expr();
        needOp(";");
        return s;
      }
      if (w == QLatin1String("RAISE")) {
        ++i_;
        StmtP s = mk(SK::Raise, at);
        if (!isOp(";")) {
          s->name = name();
          while (takeOp(".")) s->name += u'.' + name();
        }
        needOp(";");
        return s;
      }
      if (w == QLatin1String("GOTO")) refusePl(QStringLiteral("GOTO"));
      if (w == QLatin1String("FORALL")) {
        // FORALL i IN lo .. hi dml: the statement once per index
        ++i_;
        StmtP s = mk(SK::ForNum, at);
        s->forall = true;
        s->var = name();
        needWord("IN");
        if (isWord("INDICES") || isWord("VALUES")) refusePl(QStringLiteral("FORALL ... ") + cur().up + QStringLiteral(" OF"));
        s->lo = expr();
        needOp("..");
        s->hi = expr();
        if (isWord("SAVE")) refusePl(QStringLiteral("FORALL ... SAVE EXCEPTIONS"));
        auto scope = std::make_unique<Block>();
        scope->line = at.line;
        s->block = std::move(scope);
        if (!isWord("INSERT") && !isWord("UPDATE") && !isWord("DELETE") && !isWord("MERGE"))
          refusePl(QStringLiteral("FORALL over a statement other than INSERT, UPDATE, DELETE or MERGE"));
        std::vector<StmtP> body;
        body.push_back(stmt());
        s->bodies.push_back(std::move(body));
        return s;
      }
      if (w == QLatin1String("PIPE")) refusePl(QStringLiteral("PIPE ROW"));
      if (w == QLatin1String("BEGIN") || w == QLatin1String("DECLARE")) {
        StmtP s = mk(SK::Block, at);
        s->block = block(true);
        s->block->label = label;
        return s;
      }
      if (w == QLatin1String("OPEN")) {
        ++i_;
        StmtP s = mk(SK::Open, at);
        cursorName(*s);
        if (takeWord("FOR")) {
          // OPEN cursor_variable FOR a query, or FOR a string with USING
          if (isWord("SELECT") || isWord("WITH") || (isOp("(") && (isWord("SELECT", 1) || isWord("WITH", 1)))) {
            s->sql = sqlText(nullptr, nullptr);
          } else {
            s->e = expr();
            if (takeWord("USING")) {
              do {
                int mode = 0;
                if (takeWord("IN")) mode = takeWord("OUT") ? 2 : 0;
                else if (takeWord("OUT")) mode = 1;
                s->usingArgs.emplace_back(mode, expr());
              } while (takeOp(","));
            }
          }
          needOp(";");
          return s;
        }
        if (takeOp("(")) {
          do {
            Arg a;
            if (isOp("=>", 1)) { a.name = name(); ++i_; }
            a.e = expr();
            s->cursorArgs.push_back(std::move(a));
          } while (takeOp(","));
          needOp(")");
        }
        needOp(";");
        return s;
      }
      if (w == QLatin1String("FETCH")) {
        ++i_;
        StmtP s = mk(SK::Fetch, at);
        cursorName(*s);
        if (takeWord("BULK")) {
          needWord("COLLECT");
          s->bulk = true;
        }
        needWord("INTO");
        do s->into.push_back(cur().kind == Tok::Bind ? primary() : nameChain()); while (takeOp(","));
        if (isWord("LIMIT") && !s->bulk) refusePl(QStringLiteral("FETCH LIMIT"));
        if (takeWord("LIMIT")) s->limit = expr();
        needOp(";");
        return s;
      }
      if (w == QLatin1String("CLOSE")) {
        ++i_;
        StmtP s = mk(SK::Close, at);
        cursorName(*s);
        needOp(";");
        return s;
      }
      if (w == QLatin1String("EXECUTE") && isWord("IMMEDIATE", 1)) {
        i_ += 2;
        StmtP s = mk(SK::ExecImmediate, at);
        s->e = expr();
        if (isWord("BULK")) refusePl(QStringLiteral("BULK COLLECT"));
        if (takeWord("INTO")) { do s->into.push_back(cur().kind == Tok::Bind ? primary() : nameChain()); while (takeOp(",")); }
        if (takeWord("USING")) {
          do {
            int mode = 0;
            if (takeWord("IN")) mode = takeWord("OUT") ? 2 : 0;
            else if (takeWord("OUT")) mode = 1;
            s->usingArgs.emplace_back(mode, expr());
          } while (takeOp(","));
        }
        if (isWord("RETURNING") || isWord("RETURN")) refusePl(QStringLiteral("EXECUTE IMMEDIATE ... RETURNING INTO"));
        needOp(";");
        return s;
      }
      if (w == QLatin1String("COMMIT") || w == QLatin1String("ROLLBACK") || w == QLatin1String("SAVEPOINT") ||
          w == QLatin1String("SELECT") || w == QLatin1String("WITH") || w == QLatin1String("INSERT") || w == QLatin1String("UPDATE") ||
          w == QLatin1String("DELETE") || w == QLatin1String("MERGE") || w == QLatin1String("LOCK") ||
          (w == QLatin1String("SET") && isWord("TRANSACTION", 1))) {
        const bool select = w == QLatin1String("SELECT") || w == QLatin1String("WITH");
        StmtP s = mk(select ? SK::SelectInto : SK::Sql, at);
        bool returning = false;
        const bool dml = w == QLatin1String("INSERT") || w == QLatin1String("UPDATE") || w == QLatin1String("DELETE");
        s->sql = sqlText(select ? &s->into : nullptr, &returning, dml ? &s->into : nullptr, dml ? &s->retExprs : nullptr, &s->bulk);
        if (returning && !dml) refusePl(QStringLiteral("RETURNING INTO"));
        if (returning) s->retVerb = w;
        if (select && s->into.empty()) {
          PlError e;
          e.code = 6550;
          e.message = QStringLiteral("ORA-06550: line %1, column %2:\nPLS-00428: an INTO clause is expected in this SELECT statement\n").arg(at.line).arg(at.col);
          throw e;
        }
        needOp(";");
        return s;
      }
    }
    // an assignment or a procedure call
    ExP target = at.kind == Tok::Bind ? primary() : nameChain();
    if (takeOp(":=")) {
      StmtP s = mk(SK::Assign, at);
      s->target = std::move(target);
      s->e = expr();
      needOp(";");
      return s;
    }
    if (target->k != XK::Name) fail(QStringLiteral(":= . ( @ % ;"));
    StmtP s = mk(SK::Call, at);
    s->e = std::move(target);
    needOp(";");
    return s;
  }
  // The cursor of OPEN, FETCH and CLOSE: a name (pkg.cursor), or a host cursor variable
  void cursorName(Stmt& s) {
    if (cur().kind == Tok::Bind) {
      s.target = primary();
      s.name = QStringLiteral(":") + s.target->parts.join(u'.');
      return;
    }
    s.name = name();
    while (isOp(".") && (peek().kind == Tok::Ident || peek().kind == Tok::QIdent)) { ++i_; s.name += u'.' + name(); }
  }
  StmtP ifStmt() {
    const PTok at = cur();
    needWord("IF");
    StmtP s = mk(SK::If, at);
    s->conds.push_back(expr());
    needWord("THEN");
    s->bodies.push_back(stmts({"ELSIF", "ELSE", "END"}));
    for (;;) {
      if (takeWord("ELSIF")) {
        s->conds.push_back(expr());
        needWord("THEN");
        s->bodies.push_back(stmts({"ELSIF", "ELSE", "END"}));
        continue;
      }
      if (takeWord("ELSE")) {
        s->hasElse = true;
        s->bodies.push_back(stmts({"END"}));
      }
      break;
    }
    needWord("END");
    needWord("IF");
    needOp(";");
    return s;
  }
  StmtP caseStmt() {
    const PTok at = cur();
    needWord("CASE");
    StmtP s = mk(SK::Case, at);
    if (!isWord("WHEN")) s->e = expr();
    while (takeWord("WHEN")) {
      s->conds.push_back(expr());
      needWord("THEN");
      s->bodies.push_back(stmts({"WHEN", "ELSE", "END"}));
    }
    if (takeWord("ELSE")) {
      s->hasElse = true;
      s->bodies.push_back(stmts({"END"}));
    }
    needWord("END");
    needWord("CASE");
    endLabel();
    needOp(";");
    return s;
  }
  StmtP loopStmt(const QString& label) {
    const PTok at = cur();
    StmtP s;
    if (takeWord("WHILE")) {
      s = mk(SK::While, at);
      s->e = expr();
    } else if (takeWord("FOR")) {
      const QString var = name();
      needWord("IN");
      const bool reverse = takeWord("REVERSE");
      auto scope = std::make_unique<Block>();
      scope->line = at.line;
      if (isOp("(") && (isWord("SELECT", 1) || isWord("WITH", 1))) {
        s = mk(SK::ForCursor, at);
        ++i_;
        s->sql = sqlText(nullptr, nullptr);
        needOp(")");
      } else {
        ExP lo = expr();
        if (takeOp("..")) {
          s = mk(SK::ForNum, at);
          s->lo = std::move(lo);
          s->hi = expr();
        } else {
          if (lo->k != XK::Name || lo->parts.size() != 1) fail(QStringLiteral(".."));
          s = mk(SK::ForCursor, at);
          s->name = lo->parts[0];
          for (auto& a : lo->args) s->cursorArgs.push_back(std::move(a));
        }
      }
      s->reverse = reverse;
      s->var = var;
      s->block = std::move(scope);
    } else {
      s = mk(SK::Loop, at);
    }
    s->label = label;
    needWord("LOOP");
    s->bodies.push_back(stmts({"END"}));
    needWord("END");
    needWord("LOOP");
    if (cur().kind == Tok::Ident) name();
    needOp(";");
    return s;
  }

  // ---- declarations
  std::vector<Param> params() {
    std::vector<Param> out;
    if (!takeOp("(")) return out;
    do {
      Param p;
      p.name = name();
      if (takeWord("IN")) p.mode = takeWord("OUT") ? 2 : 0;
      else if (takeWord("OUT")) p.mode = 1;
      takeWord("NOCOPY");
      p.type = type();
      if (takeOp(":=") || takeWord("DEFAULT")) p.def = expr();
      out.push_back(std::move(p));
    } while (takeOp(","));
    needOp(")");
    return out;
  }
  std::unique_ptr<SubDecl> subHeading() {
    const PTok at = cur();
    auto sd = std::make_unique<SubDecl>();
    sd->function = cur().up == QLatin1String("FUNCTION");
    ++i_;
    sd->line = at.line;
    sd->col = at.col;
    sd->name = name();
    while (takeOp(".")) sd->name = name();   // owner.name in stored sources
    sd->params = params();
    if (sd->function) {
      needWord("RETURN");
      sd->ret = type();
    }
    for (;;) {
      if (takeWord("DETERMINISTIC") || takeWord("RESULT_CACHE")) continue;
      if (isWord("PIPELINED")) refusePl(QStringLiteral("pipelined functions"));
      if (isWord("PARALLEL_ENABLE")) { ++i_; if (isOp("(")) skipParens(); continue; }
      if (takeWord("AUTHID")) { name(); continue; }
      if (takeWord("ACCESSIBLE")) { needWord("BY"); skipParens(); continue; }
      break;
    }
    return sd;
  }
  void skipParens() {
    needOp("(");
    int depth = 1;
    while (!atEnd() && depth) {
      if (isOp("(")) ++depth;
      else if (isOp(")")) --depth;
      ++i_;
    }
  }
  void addName(Block& b, const QString& n, Decl d) {
    if (b.names.contains(n) && !(d.kind == Decl::Sub && b.names[n].kind == Decl::Sub)) {
      PlError e;
      e.code = 6550;
      e.message = QStringLiteral("ORA-06550: line %1, column %2:\nPLS-00371: at most one declaration for '%3' is permitted\n")
                      .arg(cur().line).arg(cur().col).arg(n);
      throw e;
    }
    if (d.kind == Decl::Sub && b.names.contains(n)) {
      // a spec's declaration and its body are one subprogram; other signatures are overloads
      Decl& have = b.names[n];
      for (SubDecl* s : d.subs) {
        bool joined = false;
        for (SubDecl* h : have.subs) {
          if (h->body || !s->body || h->impl || h->params.size() != s->params.size() || h->function != s->function) continue;
          bool same = true;
          for (size_t k = 0; k < h->params.size(); ++k) same = same && h->params[k].name == s->params[k].name;
          if (same) { h->impl = s; joined = true; break; }
        }
        if (!joined) have.subs.push_back(s);
      }
      return;
    }
    b.names.insert(n, d);
    b.order.push_back(n);
  }
  // Declarations until BEGIN or END.
  void decls(Block& b) {
    for (;;) {
      if (isWord("BEGIN") || isWord("END") || atEnd()) return;
      const PTok at = cur();
      if (takeWord("PRAGMA")) {
        const QString p = name();
        if (p == QLatin1String("EXCEPTION_INIT")) {
          needOp("(");
          const QString ex = name();
          needOp(",");
          const int code = takeInt();
          needOp(")");
          needOp(";");
          auto it = b.names.find(ex);
          if (it == b.names.end() || it->kind != Decl::Exception) {
            PlError e;
            e.code = 6550;
            e.message = QStringLiteral("ORA-06550: line %1, column %2:\nPLS-00109: unknown exception name '%3' in PRAGMA EXCEPTION_INIT\n").arg(at.line).arg(at.col).arg(ex);
            throw e;
          }
          if (code == -100 || code == 0 || code < -1000000 || code > 0) {
            PlError e;
            e.code = 6550;
            e.message = QStringLiteral("ORA-06550: line %1, column %2:\nPLS-00701: illegal ORACLE error number %3 for PRAGMA EXCEPTION_INIT\n").arg(at.line).arg(at.col).arg(code);
            throw e;
          }
          it->exc->code = -code;
          continue;
        }
        if (p == QLatin1String("AUTONOMOUS_TRANSACTION")) refusePl(QStringLiteral("PRAGMA AUTONOMOUS_TRANSACTION"));
        // SERIALLY_REUSABLE, RESTRICT_REFERENCES, INLINE, UDF: no effect here
        if (isOp("(")) skipParens();
        needOp(";");
        continue;
      }
      if (isWord("PROCEDURE") || isWord("FUNCTION")) {
        auto sd = subHeading();
        if (takeWord("IS") || takeWord("AS")) {
          if (isWord("LANGUAGE") || isWord("EXTERNAL")) refusePl(QStringLiteral("external subprograms"));
          sd->body = block(false);
          sd->body->sub = sd.get();
        } else {
          needOp(";");
        }
        SubDecl* raw = sd.get();
        b.subs.push_back(std::move(sd));
        Decl d;
        d.kind = Decl::Sub;
        d.subs.push_back(raw);
        addName(b, raw->name, d);
        continue;
      }
      if (takeWord("CURSOR")) {
        auto cd = std::make_unique<CursorDecl>();
        cd->name = name();
        cd->params = params();
        if (takeWord("RETURN")) cd->rowtype = type();
        if (takeWord("IS")) {
          cd->query = sqlText(nullptr, nullptr);
        }
        needOp(";");
        cd->scope = std::make_unique<Block>();
        Decl d;
        d.kind = Decl::Cursor;
        d.cursor = cd.get();
        const QString n = cd->name;
        // a package body's cursor completes the one the package header declared
        if (b.names.contains(n) && b.names[n].kind == Decl::Cursor && !b.names[n].cursor->query && cd->query) {
          b.names[n].cursor->query = std::move(cd->query);
          continue;
        }
        b.cursors.push_back(std::move(cd));
        addName(b, n, d);
        continue;
      }
      if (takeWord("TYPE") || isWord("SUBTYPE")) {
        const bool subtype = takeWord("SUBTYPE");
        auto td = std::make_unique<TypeDecl>();
        td->name = name();
        needWord("IS");
        if (subtype) {
          td->elem = type();
          td->spec.b = TypeSpec::Any;
          td->spec.name = QStringLiteral("SUBTYPE");
          if (takeWord("NOT")) { needWord("NULL"); td->spec.notNull = true; }
          if (isWord("RANGE")) refusePl(QStringLiteral("SUBTYPE ... RANGE"));
        } else if (takeWord("RECORD")) {
          td->spec.b = TypeSpec::Record;
          needOp("(");
          do {
            const QString f = name();
            TypeRef t = type();
            if (takeWord("NOT")) { needWord("NULL"); t.spec.notNull = true; }
            if (takeOp(":=") || takeWord("DEFAULT")) refusePl(QStringLiteral("default values of record fields"));
            td->fields.emplace_back(f, std::move(t));
          } while (takeOp(","));
          needOp(")");
        } else if (takeWord("TABLE")) {
          needWord("OF");
          td->spec.b = TypeSpec::Collection;
          td->spec.coll = std::make_shared<CollType>();
          td->elem = type();
          if (takeWord("NOT")) needWord("NULL");
          if (takeWord("INDEX")) {
            needWord("BY");
            const TypeRef k = type();
            td->spec.coll->kind = CollType::Assoc;
            td->spec.coll->strKey = k.spec.b == TypeSpec::Varchar2;
          } else {
            td->spec.coll->kind = CollType::Nested;
          }
        } else if (takeWord("VARRAY") || (takeWord("VARYING") && takeWord("ARRAY"))) {
          td->spec.b = TypeSpec::Collection;
          td->spec.coll = std::make_shared<CollType>();
          td->spec.coll->kind = CollType::Varray;
          needOp("(");
          td->spec.coll->limit = takeInt();
          needOp(")");
          needWord("OF");
          td->elem = type();
          if (takeWord("NOT")) needWord("NULL");
        } else if (takeWord("REF")) {
          // a cursor variable's type; a RETURN type makes it strong
          needWord("CURSOR");
          td->spec.b = TypeSpec::RefCursor;
          if (takeWord("RETURN")) td->elem = type();
          else td->resolved = true;
        } else {
          refusePl(QStringLiteral("this TYPE declaration"));
        }
        td->spec.name = td->name;
        needOp(";");
        Decl d;
        d.kind = Decl::Type;
        d.type = td.get();
        const QString n = td->name;
        b.types.push_back(std::move(td));
        addName(b, n, d);
        continue;
      }
      // a variable, constant or exception
      const QString n = name();
      if (takeWord("EXCEPTION")) {
        needOp(";");
        auto ed = std::make_unique<ExceptionDecl>();
        ed->name = n;
        ed->id = ++exceptionIds();
        Decl d;
        d.kind = Decl::Exception;
        d.exc = ed.get();
        b.excs.push_back(std::move(ed));
        addName(b, n, d);
        continue;
      }
      auto vd = std::make_unique<VarDecl>();
      vd->name = n;
      vd->line = at.line;
      vd->col = at.col;
      vd->constant = takeWord("CONSTANT");
      vd->type = type();
      if (takeWord("NOT")) { needWord("NULL"); vd->type.spec.notNull = true; }
      if (takeOp(":=") || takeWord("DEFAULT")) vd->init = expr();
      else if (vd->constant) {
        PlError e;
        e.code = 6550;
        e.message = QStringLiteral("ORA-06550: line %1, column %2:\nPLS-00322: declaration of a constant '%3' must contain an initialization assignment\n").arg(at.line).arg(at.col).arg(n);
        throw e;
      } else if (vd->type.spec.notNull) {
        PlError e;
        e.code = 6550;
        e.message = QStringLiteral("ORA-06550: line %1, column %2:\nPLS-00218: a variable declared NOT NULL must have an initialization assignment\n").arg(at.line).arg(at.col);
        throw e;
      }
      needOp(";");
      Decl d;
      d.kind = Decl::Var;
      d.var = vd.get();
      b.vars.push_back(std::move(vd));
      addName(b, n, d);
    }
  }
  static int& exceptionIds() {
    static thread_local int ids = 0;
    return ids;
  }
  // [DECLARE] decls BEGIN stmts [EXCEPTION handlers] END [name];  (withDeclare: an anonymous block)
  std::unique_ptr<Block> block(bool anonymous) {
    auto b = std::make_unique<Block>();
    b->line = cur().line;
    if (anonymous) {
      if (takeWord("DECLARE")) decls(*b);
    } else {
      decls(*b);
    }
    needWord("BEGIN");
    b->hasBody = true;
    b->body = stmts({"EXCEPTION", "END"});
    if (takeWord("EXCEPTION")) handlers(*b);
    needWord("END");
    if (cur().kind == Tok::Ident || cur().kind == Tok::QIdent) name();
    needOp(";");
    return b;
  }
  void handlers(Block& b) {
    while (isWord("WHEN")) {
      Handler h;
      h.line = cur().line;
      ++i_;
      do {
        QString n = name();
        while (takeOp(".")) n += u'.' + name();
        h.names.push_back(n);
      } while (takeWord("OR"));
      needWord("THEN");
      h.body = stmts({"WHEN", "END"});
      b.handlers.push_back(std::move(h));
    }
    if (b.handlers.empty()) fail(QStringLiteral("when"));
  }
  void finish() {
    takeOp("/");
    if (!atEnd()) fail(QStringLiteral("end-of-file"));
  }

  const QString& src_;
  std::vector<PTok> toks_;
  size_t i_ = 0;
  int depth_ = 0;
};

}  // namespace

std::unique_ptr<Unit> parseAnonymous(const QString& text) {
  auto u = std::make_unique<Unit>();
  u->kind = QStringLiteral("BLOCK");
  u->source = text;
  Parser p(u->source);
  if (p.isWord("CALL")) {
    // CALL name(args) [INTO :bind]: one call in a block of its own
    const PTok at = p.cur();
    p.takeWord("CALL");
    auto b = std::make_unique<Block>();
    b->hasBody = true;
    ExP callee = p.nameChain();
    if (!callee->call) p.fail(QStringLiteral("("));
    auto s = std::make_unique<Stmt>();
    s->line = at.line;
    s->col = at.col;
    if (p.takeWord("INTO")) {
      s->k = SK::Assign;
      s->target = p.primary();
      s->e = std::move(callee);
    } else {
      s->k = SK::Call;
      s->e = std::move(callee);
    }
    p.takeOp(";");
    p.finish();
    b->body.push_back(std::move(s));
    u->top = std::move(b);
    return u;
  }
  QString label;
  while (p.isOp("<") && p.isOp("<", 1)) {
    p.takeOp("<");
    p.takeOp("<");
    label = p.name();
    p.needOp(">");
    p.needOp(">");
  }
  u->top = p.block(true);
  u->top->label = label;
  p.finish();
  return u;
}

std::unique_ptr<SubDecl> parseStoredSub(const QString& text) {
  Parser p(text);
  if (p.takeWord("CREATE")) {
    if (p.takeWord("OR")) p.needWord("REPLACE");
    p.takeWord("EDITIONABLE") || p.takeWord("NONEDITIONABLE");
  }
  if (!p.isWord("PROCEDURE") && !p.isWord("FUNCTION")) p.fail(QStringLiteral("procedure function"));
  auto sd = p.subHeading();
  if (!p.takeWord("IS") && !p.takeWord("AS")) p.fail(QStringLiteral("is as"));
  if (p.isWord("LANGUAGE") || p.isWord("EXTERNAL")) refusePl(QStringLiteral("external subprograms"));
  sd->body = p.block(false);
  sd->body->sub = sd.get();
  p.finish();
  return sd;
}

void parsePackage(Unit& unit, const QString& spec, const QString& body) {
  unit.top = std::make_unique<Block>();
  {
    Parser p(spec);
    if (p.takeWord("CREATE")) {
      if (p.takeWord("OR")) p.needWord("REPLACE");
      p.takeWord("EDITIONABLE") || p.takeWord("NONEDITIONABLE");
    }
    p.needWord("PACKAGE");
    p.name();
    while (p.takeOp(".")) p.name();
    if (p.takeWord("AUTHID")) p.name();
    if (p.isWord("ACCESSIBLE")) { p.takeWord("ACCESSIBLE"); p.needWord("BY"); p.skipParens(); }
    if (!p.takeWord("IS") && !p.takeWord("AS")) p.fail(QStringLiteral("is as"));
    p.decls(*unit.top);
    p.needWord("END");
    if (!p.isOp(";")) p.name();
    p.needOp(";");
    p.finish();
  }
  if (body.isEmpty()) return;
  Parser p(body);
  if (p.takeWord("CREATE")) {
    if (p.takeWord("OR")) p.needWord("REPLACE");
    p.takeWord("EDITIONABLE") || p.takeWord("NONEDITIONABLE");
  }
  p.needWord("PACKAGE");
  p.needWord("BODY");
  p.name();
  while (p.takeOp(".")) p.name();
  if (!p.takeWord("IS") && !p.takeWord("AS")) p.fail(QStringLiteral("is as"));
  Block& b = *unit.top;
  p.decls(b);
  if (p.takeWord("BEGIN")) {
    b.hasBody = true;
    b.body = p.stmts({"EXCEPTION", "END"});
    if (p.takeWord("EXCEPTION")) p.handlers(b);
  }
  p.needWord("END");
  if (!p.isOp(";")) p.name();
  p.needOp(";");
  p.finish();
}

}  // namespace kx::db::sim::pl
