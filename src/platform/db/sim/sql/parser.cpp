#include "platform/db/sim/sql/parser.h"
#include "platform/db/sim/sql/grouping.h"
#include "platform/db/sim/sql/clausereader.h"
#include "platform/db/sim/sql/interval.h"
#include "platform/db/sqllex.h"
#include <QSet>

namespace kx::db::sim::sql {

bool isReservedWord(const QString& w) {
  static const QSet<QString> words = [] {
    QSet<QString> s;
    for (const char* x : {"ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY", "CHAR", "CHECK",
                          "CLUSTER", "COLUMN", "COMMENT", "COMPRESS", "CONNECT", "CREATE", "CURRENT", "DATE", "DECIMAL", "DEFAULT",
                          "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "EXCLUSIVE", "EXISTS", "FILE", "FLOAT", "FOR", "FROM",
                          "GRANT", "GROUP", "HAVING", "IDENTIFIED", "IMMEDIATE", "IN", "INCREMENT", "INDEX", "INITIAL", "INSERT",
                          "INTEGER", "INTERSECT", "INTO", "IS", "LEVEL", "LIKE", "LOCK", "LONG", "MAXEXTENTS", "MINUS", "MLSLABEL",
                          "MODE", "MODIFY", "NOAUDIT", "NOCOMPRESS", "NOT", "NOWAIT", "NULL", "NUMBER", "OF", "OFFLINE", "ON",
                          "ONLINE", "OPTION", "OR", "ORDER", "PCTFREE", "PRIOR", "PUBLIC", "RAW", "RENAME", "RESOURCE", "REVOKE",
                          "ROW", "ROWID", "ROWNUM", "ROWS", "SELECT", "SESSION", "SET", "SHARE", "SIZE", "SMALLINT", "START",
                          "SUCCESSFUL", "SYNONYM", "SYSDATE", "TABLE", "THEN", "TO", "TRIGGER", "UID", "UNION", "UNIQUE", "UPDATE",
                          "USER", "VALIDATE", "VALUES", "VARCHAR", "VARCHAR2", "VIEW", "WHENEVER", "WHERE", "WITH"})
      s.insert(QString::fromLatin1(x));
    return s;
  }();
  return words.contains(w);
}

namespace parsedetail {

using lex::Tok;

struct PTok {
  Tok kind = Tok::End;
  int pos = 0;
  QString text;      // identifiers upper case; quoted identifiers without quotes
  QString raw;
};

// Reserved words that are pseudo-columns or functions in an expression.
bool pseudoWord(const QString& w) {
  return w == QLatin1String("LEVEL") || w == QLatin1String("ROWID") || w == QLatin1String("ROWNUM") || w == QLatin1String("SYSDATE") ||
         w == QLatin1String("UID") || w == QLatin1String("USER");
}

// Words that end a table reference instead of naming its alias.
bool notTableAlias(const QString& w) {
  static const QSet<QString> s = {QStringLiteral("JOIN"), QStringLiteral("INNER"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"),
                                  QStringLiteral("FULL"), QStringLiteral("CROSS"), QStringLiteral("NATURAL"), QStringLiteral("OUTER"),
                                  QStringLiteral("PARTITION"), QStringLiteral("SAMPLE"), QStringLiteral("PIVOT"), QStringLiteral("UNPIVOT"),
                                  QStringLiteral("FETCH"), QStringLiteral("OFFSET"), QStringLiteral("MODEL"), QStringLiteral("LATERAL"),
                                  QStringLiteral("RETURNING"), QStringLiteral("RETURN"), QStringLiteral("LOG"), QStringLiteral("EXCEPT"),
                                  QStringLiteral("WINDOW"), QStringLiteral("APPLY"), QStringLiteral("USING"), QStringLiteral("SUBPARTITION")};
  return s.contains(w);
}

// A token's text against a keyword or operator (ASCII): the parser asks
// this a dozen times a token, and most differ at the first character.
inline bool sameText(const QString& t, const char* w) {
  const char16_t* p = reinterpret_cast<const char16_t*>(t.constData());
  const qsizetype n = t.size();
  qsizetype i = 0;
  for (; i < n; ++i)
    if (!w[i] || p[i] != char16_t(static_cast<unsigned char>(w[i]))) return false;
  return !w[i];
}

class Parser : public ClauseReader {
 public:
  // what the readers of MERGE and multitable INSERT use (parsemerge.cpp)
  size_t at() const override { return i_; }
  void moveTo(size_t token) override { i_ = std::min(token, toks_.size() - 1); }
  int pos() const override { return cur().pos; }
  bool isWord(const char* w, size_t k) const override { return isKw(w, k); }
  bool isSign(const char* o, size_t k) const override { return isOp(o, k); }
  bool atEnd() const override { return cur().kind == Tok::End; }
  QString wordText(size_t k) const override { const PTok& t = peek(k); return t.kind == Tok::Ident || t.kind == Tok::QIdent ? t.text : QString(); }
  void skip() override { ++i_; }
  void expectWord(const char* w, int code, const char* text) override { expectKw(w, code, text); }
  void expectSign(const char* o) override { expectOp(o); }
  QString columnName() override {
    if (isName() && isOp(".", 1)) { name(); ++i_; }
    return name();
  }
  ExprPtr expression() override { return expr(); }
  ExprPtr whereCondition() override { return condition(); }
  QueryPtr subquery() override { return query(); }
  TableRefPtr dmlTable() override { return dmlTarget(); }
  TableRefPtr fromItem() override { return tablePrimary(); }

  explicit Parser(const QString& sql) : src_(sql) {
    for (const auto& t : lex::tokenize(sql)) {
      if (t.kind == Tok::Space || t.kind == Tok::Comment) continue;
      PTok p;
      p.kind = t.kind;
      p.pos = t.pos;
      p.raw = t.text(sql);
      p.text = p.raw;
      if (t.kind == Tok::Ident) p.text = p.raw.toUpper();
      if (t.kind == Tok::QIdent) {
        if (p.raw.size() < 2 || !p.raw.endsWith(u'"')) err(1740, QStringLiteral("missing double quote in identifier"), t.pos);
        p.text = p.raw.mid(1, p.raw.size() - 2);
        if (p.text.isEmpty()) err(1741, QStringLiteral("illegal zero-length identifier"), t.pos);
      }
      if (t.kind == Tok::Op) {
        // characters that stand alone as no operator of SQL
        if (p.raw.size() == 1 && QStringView(u"%?[]{}!`$~\\").contains(p.raw.front())) err(911, QStringLiteral("invalid character"), t.pos);
        // exponentiation is PL/SQL's only: in SQL the second * starts no expression
        if (p.raw == QLatin1String("**")) err(936, QStringLiteral("missing expression"), t.pos + 1);
      }
      toks_.push_back(std::move(p));
    }
    PTok end;
    end.pos = int(sql.size());
    toks_.push_back(end);
  }

  Statement statement() {
    Statement s;
    const PTok& t = cur();
    if (isKw("SELECT") || isKw("WITH") || isOp("(")) {
      s.kind = Statement::Select;
      s.query = query();
    } else if (isKw("INSERT")) {
      insert(s);
    } else if (isKw("UPDATE")) {
      update(s);
    } else if (isKw("DELETE")) {
      del(s);
    } else if (isKw("MERGE")) {
      parseMerge(*this, s);
    } else {
      err(900, QStringLiteral("invalid SQL statement"), t.pos);
    }
    if (isOp(";")) ++i_;
    if (cur().kind != Tok::End) {
      if (isKw("FOR") && isKw("UPDATE", 1)) notMine(QStringLiteral("FOR UPDATE"));
      err(933, QStringLiteral("SQL command not properly ended"), cur().pos);
    }
    return s;
  }

 private:
  const QString& src_;
  std::vector<PTok> toks_;
  size_t i_ = 0;
  int depth_ = 0;
  int subqueryDepth_ = 0;   // subqueries of conditions and expressions around the one being read

  [[noreturn]] static void err(int code, const QString& text, int pos) { throw SqlError{code, text, pos}; }
  [[noreturn]] static void notMine(const QString& what) { throw NotHandled{what, false}; }
  [[noreturn]] static void refuse(const QString& what) { throw NotHandled{what, true}; }

  const PTok& cur() const { return toks_[i_]; }
  const PTok& peek(size_t k = 1) const { return toks_[std::min(i_ + k, toks_.size() - 1)]; }
  bool isKw(const char* w, size_t k = 0) const {
    const PTok& t = peek(k);
    return t.kind == Tok::Ident && sameText(t.text, w);
  }
  bool isOp(const char* o, size_t k = 0) const {
    const PTok& t = peek(k);
    return t.kind == Tok::Op && sameText(t.text, o);
  }
  bool acceptKw(const char* w) { if (isKw(w)) { ++i_; return true; } return false; }
  bool acceptOp(const char* o) { if (isOp(o)) { ++i_; return true; } return false; }
  void expectKw(const char* w, int code, const char* text) { if (!acceptKw(w)) err(code, QString::fromLatin1(text), cur().pos); }
  void expectOp(const char* o) {
    if (acceptOp(o)) return;
    if (QLatin1String(o) == QLatin1String(")")) err(907, QStringLiteral("missing right parenthesis"), cur().pos);
    if (QLatin1String(o) == QLatin1String("(")) err(906, QStringLiteral("missing left parenthesis"), cur().pos);
    if (QLatin1String(o) == QLatin1String(",")) err(917, QStringLiteral("missing comma"), cur().pos);
    err(936, QStringLiteral("missing expression"), cur().pos);
  }
  bool isName(size_t k = 0) const {
    const PTok& t = peek(k);
    return t.kind == Tok::QIdent || (t.kind == Tok::Ident && !isReservedWord(t.text));
  }
  // An identifier: its text and whether it was quoted.
  QString name(bool* quoted = nullptr, int code = 904) {
    const PTok& t = cur();
    if (t.kind == Tok::QIdent || (t.kind == Tok::Ident && !isReservedWord(t.text))) {
      if (quoted) *quoted = t.kind == Tok::QIdent;
      if (t.kind == Tok::Ident && t.text.size() > 128) err(972, QStringLiteral("identifier is too long"), t.pos);
      ++i_;
      return t.text;
    }
    if (code == 904) err(904, QStringLiteral("%1: invalid identifier").arg(t.kind == Tok::End ? QString() : t.raw), t.pos);
    err(code, code == 903 ? QStringLiteral("invalid table name") : QStringLiteral("missing expression"), t.pos);
  }

  struct Depth {
    Parser& p;
    explicit Depth(Parser& x) : p(x) {
      // deep enough for Oracle's own limits (255 subquery levels); deeper text is no statement worth a stack
      if (++p.depth_ > 2000) p.notMine(QStringLiteral("nesting this deep"));
    }
    ~Depth() { --p.depth_; }
  };

  // A subquery of a condition or an expression: Oracle takes 255 levels of
  // them (inline views in FROM do not count).
  QueryPtr nestedQuery(int pos) {
    if (subqueryDepth_ >= 255) err(1778, QStringLiteral("maximum subquery nesting level exceeded"), pos);
    ++subqueryDepth_;
    struct Out { int& d; ~Out() { --d; } } out{subqueryDepth_};
    return query();
  }

  // ---- queries
  QueryPtr query() {
    Depth d(*this);
    auto q = std::make_unique<Query>();
    q->pos = cur().pos;
    if (acceptKw("WITH")) {
      if (isKw("FUNCTION") || isKw("PROCEDURE")) refuse(QStringLiteral("WITH FUNCTION"));
      do {
        Cte c;
        c.name = name();
        if (acceptOp("(")) {
          do c.columns << name(); while (acceptOp(","));
          expectOp(")");
        }
        expectKw("AS", 905, "missing keyword");
        expectOp("(");
        c.query = query();
        expectOp(")");
        if (isKw("SEARCH") || isKw("CYCLE")) refuse(QStringLiteral("recursive WITH"));
        q->with.push_back(std::move(c));
      } while (acceptOp(","));
    }
    QueryPtr body = setExpr();
    if (!q->with.empty()) {
      if (body->with.empty() && !body->block && body->orderBy.empty()) {
        q->left = std::move(body->left);
        q->right = std::move(body->right);
        q->setOp = body->setOp;
        q->all = body->all;
      } else if (body->block && body->orderBy.empty() && body->with.empty()) {
        q->block = std::move(body->block);
      } else {
        q->left = std::move(body);   // (query) under a WITH: keep it whole
      }
    } else {
      q = std::move(body);
    }
    if (isKw("ORDER")) {
      ++i_;
      if (acceptKw("SIBLINGS")) q->siblings = true;
      expectKw("BY", 924, "missing BY keyword");
      orderItems(q->orderBy);
    }
    if (isKw("OFFSET")) {
      ++i_;
      q->offset = expr();
      if (!acceptKw("ROWS") && !acceptKw("ROW")) err(905, QStringLiteral("missing keyword"), cur().pos);
    }
    if (isKw("FETCH")) {
      ++i_;
      q->hasFetch = true;
      if (!acceptKw("FIRST") && !acceptKw("NEXT")) err(905, QStringLiteral("missing keyword"), cur().pos);
      if (!isKw("ROWS") && !isKw("ROW")) q->fetch = expr();
      if (acceptKw("PERCENT")) q->fetchPercent = true;
      if (!acceptKw("ROWS") && !acceptKw("ROW")) err(905, QStringLiteral("missing keyword"), cur().pos);
      if (acceptKw("WITH")) { expectKw("TIES", 905, "missing keyword"); q->withTies = true; }
      else expectKw("ONLY", 905, "missing keyword");
    }
    return q;
  }

  QueryPtr setExpr() {
    QueryPtr left = setOperand();
    for (;;) {
      QString op;
      if (isKw("UNION")) op = QStringLiteral("UNION");
      else if (isKw("INTERSECT")) op = QStringLiteral("INTERSECT");
      else if (isKw("MINUS")) op = QStringLiteral("MINUS");
      // a set operator from Oracle 21c on; in 19c a word the statement does not take there
      else if (isKw("EXCEPT")) err(933, QStringLiteral("SQL command not properly ended"), cur().pos);
      else break;
      ++i_;
      auto q = std::make_unique<Query>();
      q->pos = left->pos;
      q->setOp = op;
      if (acceptKw("ALL")) q->all = true;
      q->left = std::move(left);
      q->right = setOperand();
      left = std::move(q);
    }
    return left;
  }

  QueryPtr setOperand() {
    if (isOp("(")) {
      ++i_;
      QueryPtr q = query();
      expectOp(")");
      return q;
    }
    auto q = std::make_unique<Query>();
    q->pos = cur().pos;
    q->block = block();
    return q;
  }

  std::unique_ptr<Block> block() {
    auto b = std::make_unique<Block>();
    b->pos = cur().pos;
    if (!acceptKw("SELECT")) err(928, QStringLiteral("missing SELECT keyword"), cur().pos);
    if (acceptKw("DISTINCT") || acceptKw("UNIQUE")) b->distinct = true;
    else acceptKw("ALL");
    do b->items.push_back(selectItem()); while (acceptOp(","));
    if (isKw("INTO") || isKw("BULK")) notMine(QStringLiteral("SELECT ... INTO"));
    if (!acceptKw("FROM")) err(923, QStringLiteral("FROM keyword not found where expected"), cur().pos);
    do b->from.push_back(tableRef()); while (acceptOp(","));
    if (acceptKw("WHERE")) b->where = condition();
    for (int k = 0; k < 2; ++k) {
      if (isKw("START") && isKw("WITH", 1)) {
        i_ += 2;
        if (b->startWith) err(933, QStringLiteral("SQL command not properly ended"), cur().pos);
        b->startWith = condition();
      } else if (isKw("CONNECT") && isKw("BY", 1)) {
        i_ += 2;
        if (b->connectBy) err(933, QStringLiteral("SQL command not properly ended"), cur().pos);
        if (acceptKw("NOCYCLE")) b->nocycle = true;
        b->connectBy = condition();
      }
    }
    if (b->startWith && !b->connectBy) err(1788, QStringLiteral("CONNECT BY clause required in this query block"), b->pos);
    if (isKw("GROUP") && isKw("BY", 1)) {
      i_ += 2;
      b->hasGroupBy = true;
      std::vector<GroupingElement> elems;
      do elems.push_back(groupingElement(*b, true)); while (acceptOp(","));
      bool extended = false;
      for (const GroupingElement& g : elems) extended = extended || g.kind != GroupingElement::Plain || g.lists[0].empty();
      if (extended) b->groupingSets = expandGroupings(elems, 4096);
    }
    if (acceptKw("HAVING")) b->having = condition();
    if (isKw("MODEL")) refuse(QStringLiteral("MODEL"));
    if (isKw("WINDOW")) refuse(QStringLiteral("WINDOW"));
    return b;
  }

  // An element of GROUP BY: an expression or a list of them in parentheses,
  // ROLLUP, CUBE, or (at the clause's level) GROUPING SETS.
  GroupingElement groupingElement(Block& b, bool sets) {
    GroupingElement g;
    const bool rollup = isKw("ROLLUP") && isOp("(", 1), cube = isKw("CUBE") && isOp("(", 1);
    if (rollup || cube) {
      g.kind = rollup ? GroupingElement::Rollup : GroupingElement::Cube;
      i_ += 2;
      do g.lists.push_back(groupingList(b, false)); while (acceptOp(","));
      expectOp(")");
      return g;
    }
    if (sets && isKw("GROUPING") && isKw("SETS", 1)) {
      g.kind = GroupingElement::Sets;
      i_ += 2;
      expectOp("(");
      do g.members.push_back(groupingElement(b, false)); while (acceptOp(","));
      expectOp(")");
      return g;
    }
    g.lists.push_back(groupingList(b, true));
    return g;
  }
  // A grouping expression, (a, b, ...) grouped together, or () where allowed.
  std::vector<int> groupingList(Block& b, bool empty) {
    std::vector<int> out;
    if (empty && isOp("(") && isOp(")", 1)) {
      i_ += 2;
      return out;
    }
    ExprPtr e = expr();
    std::vector<ExprPtr> parts;
    if (e->kind == EK::List) parts = std::move(e->args);
    else parts.push_back(std::move(e));
    for (auto& x : parts) {
      out.push_back(int(b.groupBy.size()));
      b.groupBy.push_back(std::move(x));
    }
    return out;
  }

  SelectItem selectItem() {
    SelectItem it;
    it.pos = cur().pos;
    if (acceptOp("*")) { it.star = true; return it; }
    // t.* and s.t.*
    if (isName() && isOp(".", 1)) {
      size_t k = 0;
      QStringList parts;
      bool ok = true;
      while (ok) {
        const PTok& t = peek(k);
        if (!(t.kind == Tok::QIdent || (t.kind == Tok::Ident && !isReservedWord(t.text)))) { ok = false; break; }
        parts << t.text;
        if (!(peek(k + 1).kind == Tok::Op && peek(k + 1).text == QLatin1String("."))) { ok = false; break; }
        if (peek(k + 2).kind == Tok::Op && peek(k + 2).text == QLatin1String("*")) { k += 3; break; }
        k += 2;
      }
      if (ok) {
        i_ += k;
        it.star = true;
        it.starQualifier = parts;
        return it;
      }
    }
    const size_t first = i_;
    it.expr = expr();
    // Oracle names an expression's column by its text, upper case, without blanks
    for (size_t k = first; k < i_ && k < toks_.size(); ++k) it.text += toks_[k].raw.toUpper();
    if (acceptKw("AS")) {
      it.alias = name(&it.aliasQuoted, 923);
    } else if (isName() && !(cur().kind == Tok::Ident && (cur().text == QLatin1String("FETCH") || cur().text == QLatin1String("OFFSET")) )) {
      it.alias = name(&it.aliasQuoted);
    }
    return it;
  }

  void orderItems(std::vector<OrderItem>& out) {
    do {
      OrderItem o;
      o.expr = expr();
      if (acceptKw("DESC")) o.desc = true;
      else acceptKw("ASC");
      if (acceptKw("NULLS")) {
        if (acceptKw("FIRST")) o.nulls = 1;
        else if (acceptKw("LAST")) o.nulls = 2;
        else err(905, QStringLiteral("missing keyword"), cur().pos);
      }
      out.push_back(std::move(o));
    } while (acceptOp(","));
  }

  // ---- FROM
  TableRefPtr tableRef() {
    TableRefPtr left = tablePrimary();
    for (;;) {
      bool natural = false;
      TableRef::JoinType jt = TableRef::Inner;
      const size_t save = i_;
      if (acceptKw("NATURAL")) natural = true;
      if (acceptKw("INNER")) jt = TableRef::Inner;
      else if (acceptKw("LEFT")) { jt = TableRef::Left; acceptKw("OUTER"); }
      else if (acceptKw("RIGHT")) { jt = TableRef::Right; acceptKw("OUTER"); }
      else if (acceptKw("FULL")) { jt = TableRef::Full; acceptKw("OUTER"); }
      else if (!natural && isKw("CROSS") && isKw("JOIN", 1)) { ++i_; jt = TableRef::Cross; }
      else if (isKw("CROSS") || isKw("OUTER")) { if (isKw("APPLY", 1)) refuse(QStringLiteral("CROSS APPLY and OUTER APPLY")); }
      if (!acceptKw("JOIN")) {
        if (i_ != save) {
          if (isKw("PARTITION")) refuse(QStringLiteral("a partitioned outer join"));
          err(905, QStringLiteral("missing keyword"), cur().pos);
        }
        break;
      }
      auto j = std::make_unique<TableRef>();
      j->kind = TableRef::Join;
      j->pos = left->pos;
      j->join = jt;
      j->natural = natural;
      j->left = std::move(left);
      j->right = tablePrimary();
      if (jt != TableRef::Cross && !natural) {
        if (acceptKw("ON")) {
          j->on = condition();
        } else if (acceptKw("USING")) {
          expectOp("(");
          do {
            if (isName() && isOp(".", 1)) err(1748, QStringLiteral("only simple column names allowed here"), cur().pos);
            j->usingCols << name();
          } while (acceptOp(","));
          expectOp(")");
        } else {
          err(905, QStringLiteral("missing keyword"), cur().pos);
        }
      }
      left = std::move(j);
    }
    return left;
  }

  TableRefPtr tablePrimary() {
    auto t = std::make_unique<TableRef>();
    t->pos = cur().pos;
    if (isKw("LATERAL")) refuse(QStringLiteral("LATERAL"));
    if (isKw("TABLE") && isOp("(", 1)) refuse(QStringLiteral("TABLE(...) in FROM"));
    if (isKw("ONLY") && isOp("(", 1)) refuse(QStringLiteral("ONLY (...)"));
    if (isKw("XMLTABLE") || isKw("JSON_TABLE")) refuse(cur().text);
    if (isOp("(")) {
      if (isKw("SELECT", 1) || isKw("WITH", 1) || isOp("(", 1)) {
        // (query) or ((query)) or (joined tables)
        const size_t save = i_;
        ++i_;
        if (isOp("(")) {
          // a parenthesized join or a parenthesized query
          int depth = 0;
          size_t k = i_;
          while (k < toks_.size() && toks_[k].kind == Tok::Op && toks_[k].text == QLatin1String("(")) { ++depth; ++k; }
          const bool q = k < toks_.size() && toks_[k].kind == Tok::Ident && (toks_[k].text == QLatin1String("SELECT") || toks_[k].text == QLatin1String("WITH"));
          if (!q) {
            i_ = save + 1;
            TableRefPtr inner = tableRef();
            expectOp(")");
            return inner;
          }
        }
        t->kind = TableRef::Subquery;
        t->sub = query();
        expectOp(")");
      } else {
        ++i_;
        TableRefPtr inner = tableRef();
        expectOp(")");
        return inner;
      }
    } else {
      bool q = false;
      t->namePos = cur().pos;
      QString first = name(&q, 903);
      if (acceptOp(".")) {
        t->schema = first;
        t->schemaQuoted = q;
        t->namePos = cur().pos;
        t->name = name(&t->nameQuoted, 903);
      } else {
        t->name = first;
        t->nameQuoted = q;
      }
      if (isOp("@")) refuse(QStringLiteral("database link"));
      if (isKw("PARTITION") || isKw("SUBPARTITION")) refuse(QStringLiteral("a partition in FROM"));
      if (isKw("SAMPLE")) refuse(QStringLiteral("SAMPLE"));
      if (isKw("AS") && isKw("OF", 1)) refuse(QStringLiteral("AS OF (flashback query)"));
      if (isKw("VERSIONS")) refuse(QStringLiteral("VERSIONS BETWEEN"));
    }
    if (isKw("PIVOT") || isKw("UNPIVOT")) refuse(cur().text);
    if (isName() && !(cur().kind == Tok::Ident && notTableAlias(cur().text))) t->alias = name(&t->aliasQuoted);
    if (isKw("PIVOT") || isKw("UNPIVOT")) refuse(cur().text);
    return t;
  }

  // ---- conditions
  ExprPtr condition() {
    ExprPtr e = orCond();
    requireCondition(*e);
    return e;
  }
  static bool isCondition(const Expr& e) {
    switch (e.kind) {
      case EK::Compare: case EK::InList: case EK::InSub: case EK::Between: case EK::Like: case EK::IsNull:
      case EK::Not: case EK::And: case EK::Or: case EK::Exists:
        return true;
      case EK::Call:
        return e.parts.isEmpty() && (e.text == QLatin1String("REGEXP_LIKE") || e.text == QLatin1String("LNNVL"));
      default:
        return false;
    }
  }
  static void requireCondition(const Expr& e) {
    if (!isCondition(e)) err(920, QStringLiteral("invalid relational operator"), e.pos);
  }
  ExprPtr binary(EK k, ExprPtr a, ExprPtr b, int pos) {
    auto e = std::make_unique<Expr>();
    e->kind = k;
    e->pos = pos;
    e->args.push_back(std::move(a));
    e->args.push_back(std::move(b));
    return e;
  }
  ExprPtr orCond() {
    ExprPtr l = andCond();
    while (isKw("OR")) {
      const int p = cur().pos;
      ++i_;
      requireCondition(*l);
      ExprPtr r = andCond();
      requireCondition(*r);
      l = binary(EK::Or, std::move(l), std::move(r), p);
    }
    return l;
  }
  ExprPtr andCond() {
    ExprPtr l = notCond();
    while (isKw("AND")) {
      const int p = cur().pos;
      ++i_;
      requireCondition(*l);
      ExprPtr r = notCond();
      requireCondition(*r);
      l = binary(EK::And, std::move(l), std::move(r), p);
    }
    return l;
  }
  ExprPtr notCond() {
    if (isKw("NOT")) {
      Depth d(*this);
      auto e = std::make_unique<Expr>();
      e->kind = EK::Not;
      e->pos = cur().pos;
      ++i_;
      e->args.push_back(notCond());
      requireCondition(*e->args[0]);
      return e;
    }
    return predicate();
  }

  ExprPtr predicate() {
    if (isKw("EXISTS")) {
      auto e = std::make_unique<Expr>();
      e->kind = EK::Exists;
      e->pos = cur().pos;
      ++i_;
      expectOp("(");
      e->sub = nestedQuery(cur().pos);
      expectOp(")");
      return e;
    }
    ExprPtr left = expr();
    const int p = cur().pos;
    static const char* cmps[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
    for (const char* c : cmps) {
      if (!isOp(c)) continue;
      ++i_;
      auto e = std::make_unique<Expr>();
      e->kind = EK::Compare;
      e->pos = p;
      e->text = QString::fromLatin1(c);
      if (e->text == QLatin1String("!=") || e->text == QLatin1String("^=")) e->text = QStringLiteral("<>");
      e->args.push_back(std::move(left));
      if (isKw("ANY") || isKw("SOME") || isKw("ALL")) {
        e->quant = isKw("ALL") ? QStringLiteral("ALL") : QStringLiteral("ANY");
        ++i_;
        expectOp("(");
        if (isKw("SELECT") || isKw("WITH")) {
          e->sub = nestedQuery(cur().pos);
        } else {
          do e->args.push_back(expr()); while (acceptOp(","));
        }
        expectOp(")");
        return e;
      }
      e->args.push_back(expr());
      return e;
    }
    const bool neg = isKw("NOT") && (isKw("IN", 1) || isKw("LIKE", 1) || isKw("BETWEEN", 1));
    if (neg) ++i_;
    if (acceptKw("IN")) {
      auto e = std::make_unique<Expr>();
      e->pos = p;
      e->negated = neg;
      e->args.push_back(std::move(left));
      if (!isOp("(")) {
        // IN expr without parentheses: one value
        e->kind = EK::InList;
        e->args.push_back(expr());
        return e;
      }
      ++i_;
      if (isKw("SELECT") || isKw("WITH")) {
        e->kind = EK::InSub;
        e->sub = nestedQuery(cur().pos);
      } else {
        e->kind = EK::InList;
        do e->args.push_back(expr()); while (acceptOp(","));
        if (e->args.size() - 1 > 1000) err(1795, QStringLiteral("maximum number of expressions in a list is 1000"), p);
      }
      expectOp(")");
      return e;
    }
    if (acceptKw("BETWEEN")) {
      auto e = std::make_unique<Expr>();
      e->kind = EK::Between;
      e->pos = p;
      e->negated = neg;
      e->args.push_back(std::move(left));
      e->args.push_back(expr());
      expectKw("AND", 905, "missing keyword");
      e->args.push_back(expr());
      return e;
    }
    if (acceptKw("LIKE")) {
      auto e = std::make_unique<Expr>();
      e->kind = EK::Like;
      e->pos = p;
      e->negated = neg;
      e->args.push_back(std::move(left));
      e->args.push_back(expr());
      if (acceptKw("ESCAPE")) e->args.push_back(expr());
      return e;
    }
    if (isKw("LIKEC") || isKw("LIKE2") || isKw("LIKE4")) refuse(cur().text);
    if (acceptKw("IS")) {
      auto e = std::make_unique<Expr>();
      e->kind = EK::IsNull;
      e->pos = p;
      if (acceptKw("NOT")) e->negated = true;
      if (!acceptKw("NULL")) {
        if (isKw("NAN") || isKw("INFINITE") || isKw("EMPTY") || isKw("OF") || isKw("A") || isKw("JSON") || isKw("DANGLING") || isKw("PRESENT"))
          refuse(QStringLiteral("IS ") + cur().text);
        err(908, QStringLiteral("missing NULL keyword"), cur().pos);
      }
      e->args.push_back(std::move(left));
      return e;
    }
    if (isKw("MEMBER") || isKw("SUBMULTISET")) refuse(cur().text);
    return left;
  }

  // ---- expressions: || + - share one level, then * /, then unary signs
  ExprPtr expr() {
    Depth d(*this);
    ExprPtr l = term();
    for (;;) {
      const int p = cur().pos;
      if (isOp("||")) { ++i_; l = binary(EK::Concat, std::move(l), term(), p); continue; }
      if (isOp("+") || isOp("-")) {
        const QString o = cur().text;
        ++i_;
        ExprPtr e = binary(EK::Arith, std::move(l), term(), p);
        e->text = o;
        l = std::move(e);
        continue;
      }
      if (isKw("AT") && (isKw("TIME", 1) || isKw("LOCAL", 1))) refuse(QStringLiteral("AT TIME ZONE"));
      if (isKw("COLLATE")) refuse(QStringLiteral("COLLATE"));
      if (isKw("MULTISET")) refuse(QStringLiteral("MULTISET"));
      return l;
    }
  }
  ExprPtr term() {
    ExprPtr l = unary();
    while (isOp("*") || isOp("/")) {
      const QString o = cur().text;
      const int p = cur().pos;
      ++i_;
      ExprPtr e = binary(EK::Arith, std::move(l), unary(), p);
      e->text = o;
      l = std::move(e);
    }
    return l;
  }
  ExprPtr unary() {
    const int p = cur().pos;
    if (isOp("-")) {
      Depth d(*this);
      ++i_;
      auto e = std::make_unique<Expr>();
      e->kind = EK::Neg;
      e->pos = p;
      e->args.push_back(unary());
      return e;
    }
    if (isOp("+")) { Depth d(*this); ++i_; return unary(); }
    if (isKw("PRIOR") || isKw("CONNECT_BY_ROOT")) {
      Depth d(*this);
      auto e = std::make_unique<Expr>();
      e->kind = isKw("PRIOR") ? EK::Prior : EK::ConnectByRoot;
      e->pos = p;
      ++i_;
      e->args.push_back(unary());
      return e;
    }
    return primary();
  }

  static QString stringValue(const QString& raw) {
    QString s = raw;
    if (s.startsWith(u'n') || s.startsWith(u'N')) s = s.mid(1);
    if (s.startsWith(u'q') || s.startsWith(u'Q')) return s.mid(3, s.size() - 5);
    if (s.size() < 2 || !s.endsWith(u'\'')) err(1756, QStringLiteral("quoted string not properly terminated"), -1);
    return s.mid(1, s.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
  }
  ExprPtr stringLit() {
    auto e = std::make_unique<Expr>();
    e->kind = EK::String;
    e->pos = cur().pos;
    const PTok& t = cur();
    if ((t.raw.startsWith(u'q') || t.raw.startsWith(u'Q')) && (t.raw.size() < 5 || !t.raw.endsWith(u'\'')))
      err(1756, QStringLiteral("quoted string not properly terminated"), t.pos);
    e->text = stringValue(t.raw);
    if (e->text.toUtf8().size() > 4000) err(1704, QStringLiteral("string literal too long"), t.pos);
    // '' is NULL
    if (e->text.isEmpty()) e->kind = EK::Null;
    ++i_;
    return e;
  }

  ExprPtr primary() {
    const PTok& t = cur();
    auto e = std::make_unique<Expr>();
    e->pos = t.pos;
    switch (t.kind) {
      case Tok::Number:
        e->kind = EK::Number;
        e->text = t.text;
        ++i_;
        if (isKw("D") || isKw("F")) refuse(QStringLiteral("BINARY_FLOAT and BINARY_DOUBLE literals"));
        return e;
      case Tok::String:
        return stringLit();
      case Tok::Bind: {
        e->kind = EK::Bind;
        QString n = t.raw.mid(1);
        e->text = n.startsWith(u'"') ? n.mid(1, n.size() - 2) : n.toUpper();
        ++i_;
        if (isKw("INDICATOR") || isOp(":")) refuse(QStringLiteral("indicator variables"));
        return e;
      }
      case Tok::Op:
        if (t.text == QLatin1String("(")) {
          ++i_;
          if (isKw("SELECT") || isKw("WITH")) {
            e->kind = EK::Subquery;
            e->sub = nestedQuery(cur().pos);
            expectOp(")");
            return e;
          }
          ExprPtr inner = orCond();
          if (isOp(",")) {
            e->kind = EK::List;
            e->args.push_back(std::move(inner));
            while (acceptOp(",")) e->args.push_back(expr());
            expectOp(")");
            return e;
          }
          expectOp(")");
          return inner;
        }
        err(936, QStringLiteral("missing expression"), t.pos);
      case Tok::QIdent: case Tok::Ident:
        return nameOrCall();
      default:
        err(936, QStringLiteral("missing expression"), t.pos);
    }
  }

  ExprPtr caseExpr() {
    auto e = std::make_unique<Expr>();
    e->kind = EK::Case;
    e->pos = cur().pos;
    ++i_;   // CASE
    const bool simple = !isKw("WHEN");
    e->text = simple ? QStringLiteral("SIMPLE") : QStringLiteral("SEARCHED");
    if (simple) e->args.push_back(expr());
    if (!isKw("WHEN")) err(905, QStringLiteral("missing keyword"), cur().pos);
    while (acceptKw("WHEN")) {
      e->args.push_back(simple ? expr() : condition());
      expectKw("THEN", 905, "missing keyword");
      e->args.push_back(expr());
    }
    if (acceptKw("ELSE")) { e->hasElse = true; e->args.push_back(expr()); }
    expectKw("END", 905, "missing keyword");
    return e;
  }

  Type typeName(QString& text) {
    const int start = cur().pos;
    bool q = false;
    QString n = cur().kind == Tok::Ident ? cur().text : name(&q);
    if (cur().kind == Tok::Ident) ++i_;
    Type t;
    if (n == QLatin1String("NUMBER") || n == QLatin1String("NUMERIC") || n == QLatin1String("DECIMAL") || n == QLatin1String("DEC")) {
      t.kind = Type::Number;
      if (acceptOp("(")) {
        if (acceptOp("*")) t.precision = 38;
        else t.precision = int(number());
        if (acceptOp(",")) { const bool neg = acceptOp("-"); t.scale = int(number()) * (neg ? -1 : 1); }
        else t.scale = 0;
        expectOp(")");
      }
    } else if (n == QLatin1String("INTEGER") || n == QLatin1String("INT") || n == QLatin1String("SMALLINT")) {
      t.kind = Type::Number;
      t.precision = 38;
      t.scale = 0;
    } else if (n == QLatin1String("FLOAT") || n == QLatin1String("REAL") || n == QLatin1String("BINARY_FLOAT") ||
               n == QLatin1String("BINARY_DOUBLE")) {
      refuse(QStringLiteral("CAST to ") + n);
    } else if (n == QLatin1String("VARCHAR2") || n == QLatin1String("VARCHAR") || n == QLatin1String("CHAR") ||
               n == QLatin1String("NVARCHAR2") || n == QLatin1String("NCHAR")) {
      t.kind = (n == QLatin1String("CHAR") || n == QLatin1String("NCHAR")) ? Type::Char : Type::Varchar2;
      // the national types count characters; the others bytes unless told
      t.inChars = n.startsWith(u'N');
      if (acceptOp("(")) {
        t.length = int(number());
        if (!t.inChars && !acceptKw("BYTE") && acceptKw("CHAR")) t.inChars = true;
        expectOp(")");
      } else if (t.kind == Type::Char) {
        t.length = 1;
      } else {
        err(906, QStringLiteral("missing left parenthesis"), cur().pos);
      }
    } else if (n == QLatin1String("DATE")) {
      t.kind = Type::Date;
    } else {
      refuse(QStringLiteral("CAST to ") + n);
    }
    text = src_.mid(start, cur().pos - start).trimmed();
    return t;
  }
  qint64 number() {
    if (cur().kind != Tok::Number) err(2017, QStringLiteral("integer value required"), cur().pos);
    bool ok = false;
    const qint64 v = cur().text.toLongLong(&ok);
    if (!ok) err(2017, QStringLiteral("integer value required"), cur().pos);
    ++i_;
    return v;
  }

  ExprPtr nameOrCall() {
    const PTok& t = cur();
    const int p = t.pos;
    auto e = std::make_unique<Expr>();
    e->pos = p;
    if (t.kind == Tok::Ident) {
      const QString& w = t.text;
      if (w == QLatin1String("NULL")) { ++i_; e->kind = EK::Null; return e; }
      if (w == QLatin1String("CASE")) return caseExpr();
      if ((w == QLatin1String("DATE") || w == QLatin1String("TIMESTAMP")) && peek().kind == Tok::String) {
        e->kind = w == QLatin1String("DATE") ? EK::DateLit : EK::TimestampLit;
        ++i_;
        e->text = stringValue(cur().raw);
        ++i_;
        return e;
      }
      if (w == QLatin1String("INTERVAL") && peek().kind == Tok::String) {
        // the literal is kept as the text the store holds for its value
        const QString lit = stringValue(peek().raw);
        QStringList words;
        for (size_t k = 2; k < 14 && peek(k).kind != Tok::End; ++k) words << (peek(k).text.isEmpty() ? peek(k).raw : peek(k).text);
        int used = 0, code = 0;
        QString msg;
        IntervalValue v;
        if (!parseIntervalLiteral(lit, words, used, v, code, msg)) err(code, msg, p);
        e->kind = EK::IntervalLit;
        e->text = intervalText(v);
        e->castText = intervalTypeText(v);
        i_ += 2 + size_t(used);
        return e;
      }
      if (w == QLatin1String("CAST") && isOp("(", 1)) {
        i_ += 2;
        if (isKw("MULTISET")) refuse(QStringLiteral("CAST(MULTISET ...)"));
        e->kind = EK::Cast;
        e->args.push_back(expr());
        expectKw("AS", 905, "missing keyword");
        e->castType = typeName(e->castText);
        expectOp(")");
        return e;
      }
      if (w == QLatin1String("EXTRACT") && isOp("(", 1)) {
        i_ += 2;
        e->kind = EK::Extract;
        if (cur().kind != Tok::Ident) err(905, QStringLiteral("missing keyword"), cur().pos);
        e->text = cur().text;
        static const QSet<QString> fields = {QStringLiteral("YEAR"), QStringLiteral("MONTH"), QStringLiteral("DAY"),
                                             QStringLiteral("HOUR"), QStringLiteral("MINUTE"), QStringLiteral("SECOND"),
                                             QStringLiteral("TIMEZONE_HOUR"), QStringLiteral("TIMEZONE_MINUTE"),
                                             QStringLiteral("TIMEZONE_REGION"), QStringLiteral("TIMEZONE_ABBR")};
        if (!fields.contains(e->text)) refuse(QStringLiteral("EXTRACT(%1 FROM ...)").arg(e->text));
        ++i_;
        expectKw("FROM", 923, "FROM keyword not found where expected");
        e->args.push_back(expr());
        expectOp(")");
        return e;
      }
      if (w == QLatin1String("TRIM") && isOp("(", 1)) {
        i_ += 2;
        e->kind = EK::Trim;
        e->text = QStringLiteral("BOTH");
        bool spec = false;
        if (isKw("LEADING") || isKw("TRAILING") || isKw("BOTH")) { e->text = cur().text; ++i_; spec = true; }
        if (spec && acceptKw("FROM")) {
          e->args.push_back(expr());
        } else {
          ExprPtr first = expr();
          if (acceptKw("FROM")) {
            e->args.push_back(expr());
            e->args.push_back(std::move(first));
          } else {
            if (spec) err(923, QStringLiteral("FROM keyword not found where expected"), cur().pos);
            e->args.push_back(std::move(first));
          }
        }
        expectOp(")");
        return e;
      }
      if (isReservedWord(w) && !pseudoWord(w)) err(936, QStringLiteral("missing expression"), p);
    }
    // [a.]b[.c] or a call
    e->kind = EK::Name;
    for (;;) {
      const PTok& x = cur();
      if (x.kind == Tok::QIdent) {
        e->parts << x.text;
        e->quoted.push_back(true);
      } else if (x.kind == Tok::Ident && (!isReservedWord(x.text) || pseudoWord(x.text) || e->parts.size() > 0)) {
        if (x.text.size() > 128) err(972, QStringLiteral("identifier is too long"), x.pos);
        e->parts << x.text;
        e->quoted.push_back(false);
      } else {
        err(936, QStringLiteral("missing expression"), x.pos);
      }
      ++i_;
      if (isOp(".") && (peek().kind == Tok::Ident || peek().kind == Tok::QIdent)) { ++i_; continue; }
      break;
    }
    if (isOp("@")) refuse(QStringLiteral("database link"));
    const QString last = e->parts.back();
    if (e->parts.size() >= 2 && !e->quoted.back() && (last == QLatin1String("NEXTVAL") || last == QLatin1String("CURRVAL"))) {
      e->kind = EK::SeqValue;
      e->text = last;
      e->parts.removeLast();
      e->quoted.pop_back();
      return e;
    }
    if (isOp("(")) {
      // a call
      if (isOp("+", 1) && isOp(")", 2)) {
        i_ += 3;
        e->outerJoin = true;
        return e;
      }
      e->kind = EK::Call;
      e->text = e->parts.back();
      e->parts.removeLast();
      e->quoted.pop_back();
      ++i_;
      if (acceptKw("DISTINCT") || acceptKw("UNIQUE")) e->distinct = true;
      else acceptKw("ALL");
      if (isOp("*")) {
        ++i_;
        auto s = std::make_unique<Expr>();
        s->kind = EK::Star;
        s->pos = cur().pos;
        e->args.push_back(std::move(s));
      } else if (!isOp(")")) {
        do {
          if (isName() && isOp("=>", 1)) notMine(QStringLiteral("named arguments"));
          e->args.push_back(e->parts.isEmpty() && e->text == QLatin1String("DECODE") ? expr() : orCondArg());
        } while (acceptOp(","));
        if (e->text == QLatin1String("LISTAGG") && isKw("ON")) refuse(QStringLiteral("LISTAGG ... ON OVERFLOW"));
      }
      expectOp(")");
      if (isKw("WITHIN") && isKw("GROUP", 1)) {
        i_ += 2;
        expectOp("(");
        expectKw("ORDER", 905, "missing keyword");
        expectKw("BY", 924, "missing BY keyword");
        e->withinGroup = std::make_unique<std::vector<OrderItem>>();
        orderItems(*e->withinGroup);
        expectOp(")");
      }
      if (isKw("KEEP")) refuse(QStringLiteral("KEEP (DENSE_RANK ...)"));
      if (isKw("IGNORE") || isKw("RESPECT")) refuse(QStringLiteral("IGNORE NULLS and RESPECT NULLS"));
      if (isKw("FROM") && (isKw("FIRST", 1) || isKw("LAST", 1))) refuse(QStringLiteral("NTH_VALUE ... FROM FIRST/LAST"));
      if (acceptKw("OVER")) {
        if (!isOp("(")) refuse(QStringLiteral("a named window"));
        ++i_;
        e->over = std::make_unique<WindowSpec>();
        if (isKw("PARTITION") && isKw("BY", 1)) {
          i_ += 2;
          do e->over->partition.push_back(expr()); while (acceptOp(","));
        }
        if (isKw("ORDER") && isKw("BY", 1)) {
          i_ += 2;
          orderItems(e->over->order);
        }
        if (isKw("ROWS") || isKw("RANGE") || isKw("GROUPS")) {
          // the ranking and row-offset functions take no windowing clause:
          // their OVER ends after the ORDER BY
          static const QSet<QString> noFrame = {QStringLiteral("CUME_DIST"), QStringLiteral("PERCENT_RANK"), QStringLiteral("RANK"),
                                                QStringLiteral("DENSE_RANK"), QStringLiteral("ROW_NUMBER"), QStringLiteral("NTILE"),
                                                QStringLiteral("LAG"), QStringLiteral("LEAD"), QStringLiteral("RATIO_TO_REPORT")};
          if (e->parts.isEmpty() && noFrame.contains(e->text)) err(907, QStringLiteral("missing right parenthesis"), cur().pos);
          QStringList words;
          int depth = 0;
          while (cur().kind != Tok::End && !(depth == 0 && isOp(")"))) {
            if (isOp("(")) ++depth;
            if (isOp(")")) --depth;
            words << cur().raw.toUpper();
            ++i_;
          }
          e->over->frame = words.join(u' ');
        }
        expectOp(")");
      }
      return e;
    }
    return e;
  }

  // ---- DML
  TableRefPtr dmlTarget() {
    if (isOp("(")) refuse(QStringLiteral("DML on a subquery"));
    TableRefPtr t = std::make_unique<TableRef>();
    t->pos = cur().pos;
    bool q = false;
    t->namePos = cur().pos;
    QString first = name(&q, 903);
    if (acceptOp(".")) {
      t->schema = first;
      t->schemaQuoted = q;
      t->namePos = cur().pos;
      t->name = name(&t->nameQuoted, 903);
    } else {
      t->name = first;
      t->nameQuoted = q;
    }
    if (isOp("@")) refuse(QStringLiteral("database link"));
    if (isKw("PARTITION") || isKw("SUBPARTITION")) refuse(QStringLiteral("a partition in DML"));
    if (isName() && !(cur().kind == Tok::Ident && notTableAlias(cur().text))) t->alias = name(&t->aliasQuoted);
    return t;
  }
  void returning(Statement& s) {
    if (!isKw("RETURNING") && !isKw("RETURN")) return;
    ++i_;
    do s.returning.push_back(expr()); while (acceptOp(","));
    expectKw("INTO", 925, "missing INTO keyword");
    do {
      if (cur().kind != Tok::Bind) err(1744, QStringLiteral("inappropriate INTO"), cur().pos);
      QString n = cur().raw.mid(1);
      s.returningInto << (n.startsWith(u'"') ? n.mid(1, n.size() - 2) : n.toUpper());
      ++i_;
    } while (acceptOp(","));
  }
  void errorLog() {
    if (isKw("LOG") && isKw("ERRORS", 1)) refuse(QStringLiteral("LOG ERRORS"));
  }
  void insert(Statement& s) {
    s.kind = Statement::Insert;
    ++i_;
    if (isKw("ALL") || isKw("FIRST")) {
      --i_;
      parseMultiInsert(*this, s);
      return;
    }
    expectKw("INTO", 925, "missing INTO keyword");
    s.target = dmlTarget();
    if (isOp("(") && !(isKw("SELECT", 1) || isKw("WITH", 1))) {
      ++i_;
      do {
        if (isName() && isOp(".", 1)) { name(); ++i_; }   // t.col: the table's own name or alias
        s.columns << name();
      } while (acceptOp(","));
      expectOp(")");
    }
    if (acceptKw("VALUES")) {
      expectOp("(");
      do {
        if (isKw("DEFAULT")) {
          auto e = std::make_unique<Expr>();
          e->kind = EK::Name;
          e->pos = cur().pos;
          e->pseudo = QStringLiteral("DEFAULT");
          e->parts << QStringLiteral("DEFAULT");
          e->quoted.push_back(false);
          ++i_;
          s.values.push_back(std::move(e));
        } else {
          s.values.push_back(expr());
        }
      } while (acceptOp(","));
      expectOp(")");
    } else if (isKw("SELECT") || isKw("WITH") || isOp("(")) {
      s.query = query();
    } else {
      err(926, QStringLiteral("missing VALUES keyword"), cur().pos);
    }
    returning(s);
    errorLog();
  }
  void update(Statement& s) {
    s.kind = Statement::Update;
    ++i_;
    s.target = dmlTarget();
    expectKw("SET", 971, "missing SET keyword");
    if (isKw("VALUE") && isOp("(", 1)) refuse(QStringLiteral("UPDATE ... SET VALUE"));
    do {
      SetItem it;
      if (acceptOp("(")) {
        do {
          if (isName() && isOp(".", 1)) { name(); ++i_; }
          it.columns << name();
        } while (acceptOp(","));
        expectOp(")");
        if (!acceptOp("=")) err(927, QStringLiteral("missing equal sign"), cur().pos);
        if (!isOp("(")) err(906, QStringLiteral("missing left parenthesis"), cur().pos);
        it.value = primary();
        if (it.value->kind != EK::Subquery) err(907, QStringLiteral("missing right parenthesis"), it.value->pos);
      } else {
        if (isName() && isOp(".", 1)) { name(); ++i_; }
        // a reserved word where the column goes
        if (cur().kind == Tok::Ident && isReservedWord(cur().text))
          err(1747, QStringLiteral("invalid user.table.column, table.column, or column specification"), cur().pos);
        it.columns << name();
        if (!acceptOp("=")) err(927, QStringLiteral("missing equal sign"), cur().pos);
        if (acceptKw("DEFAULT")) it.isDefault = true;
        else it.value = expr();
      }
      s.set.push_back(std::move(it));
    } while (acceptOp(","));
    if (acceptKw("WHERE")) {
      if (isKw("CURRENT") && isKw("OF", 1)) refuse(QStringLiteral("WHERE CURRENT OF"));
      s.where = condition();
    }
    returning(s);
    errorLog();
  }
  void del(Statement& s) {
    s.kind = Statement::Delete;
    ++i_;
    acceptKw("FROM");
    s.target = dmlTarget();
    if (acceptKw("WHERE")) {
      if (isKw("CURRENT") && isKw("OF", 1)) refuse(QStringLiteral("WHERE CURRENT OF"));
      s.where = condition();
    }
    returning(s);
    errorLog();
  }
  // A call's argument: an expression, or a condition where a function takes one (LNNVL)
  ExprPtr orCondArg() { return orCond(); }
};

}  // namespace parsedetail

Statement parseStatement(const QString& sql) {
  parsedetail::Parser p(sql);
  return p.statement();
}

}  // namespace kx::db::sim::sql
