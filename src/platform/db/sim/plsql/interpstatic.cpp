// Static SQL inside PL/SQL as the compiler checks it: the statement
// resolved by the SQL front-end before the unit runs, its error given as
// Oracle's compiler gives it ("PL/SQL: ORA-nnnnn: ..." where the name
// stands, "PL/SQL: SQL Statement ignored" where the statement begins).
#include "platform/db/sim/plsql/interpimpl.h"
#include "platform/db/sqllex.h"
#include <algorithm>

namespace kx::db::sim::pl {

namespace {

// The source line and column of an offset in a statement's compiled text.
void sourcePlace(const SqlText& s, int sqlPos, int& line, int& col) {
  int textPos = sqlPos;
  for (size_t i = 0; i + 1 < s.marks.size(); i += 2) {
    const auto& start = s.marks[i];
    const auto& end = s.marks[i + 1];
    if (sqlPos < start.first) break;
    if (sqlPos < end.first) {
      textPos = start.second;   // inside a variable's bind: where its name stands
      break;
    }
    textPos = end.second + (sqlPos - end.first);
  }
  textPos = std::clamp(textPos, 0, int(s.text.size()));
  line = s.line;
  col = s.col;
  for (int i = 0; i < textPos; ++i) {
    if (s.text[i] == u'\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
}

// The compiler's error in a SQL statement: the SQL statement is ignored.
[[noreturn]] void sqlCompileErrorText(int line, int col, const QString& text, int stmtLine, int stmtCol) {
  PlError e;
  e.code = 6550;
  e.message = QStringLiteral("ORA-06550: line %1, column %2:\n%3\nORA-06550: line %4, column %5:\nPL/SQL: SQL Statement ignored")
                  .arg(line)
                  .arg(col)
                  .arg(text)
                  .arg(stmtLine)
                  .arg(stmtCol);
  throw e;
}
[[noreturn]] void sqlCompileError(int line, int col, int code, const QString& text, int stmtLine, int stmtCol) {
  sqlCompileErrorText(line, col, QStringLiteral("PL/SQL: ") + oraText(code, text), stmtLine, stmtCol);
}

// Whether the text at `pos` stands among the arguments of a function call:
// the parenthesis around it follows a name that is not a keyword of SQL.
bool inCallArguments(const QString& sql, int pos) {
  std::vector<lex::Token> before;
  for (const auto& t : lex::tokenize(sql)) {
    if (t.pos >= pos) break;
    if (t.kind != lex::Tok::Space && t.kind != lex::Tok::Comment) before.push_back(t);
  }
  int depth = 0;
  for (size_t k = before.size(); k-- > 0;) {
    const QString w = before[k].text(sql);
    if (before[k].kind != lex::Tok::Op) continue;
    if (w == QLatin1String(")")) ++depth;
    else if (w == QLatin1String("(") && depth-- == 0) {
      if (k == 0 || (before[k - 1].kind != lex::Tok::Ident && before[k - 1].kind != lex::Tok::QIdent)) return false;
      static const QStringList words = {QStringLiteral("VALUES"), QStringLiteral("IN"), QStringLiteral("AND"), QStringLiteral("OR"),
                                        QStringLiteral("NOT"), QStringLiteral("WHERE"), QStringLiteral("SELECT"), QStringLiteral("SET"),
                                        QStringLiteral("ON"), QStringLiteral("FROM"), QStringLiteral("WHEN"), QStringLiteral("THEN"),
                                        QStringLiteral("ELSE"), QStringLiteral("EXISTS"), QStringLiteral("ANY"), QStringLiteral("ALL"),
                                        QStringLiteral("SOME"), QStringLiteral("BY"), QStringLiteral("INTO"), QStringLiteral("AS"),
                                        QStringLiteral("HAVING"), QStringLiteral("USING"), QStringLiteral("CASE"), QStringLiteral("LIKE"),
                                        QStringLiteral("BETWEEN"), QStringLiteral("IS"), QStringLiteral("RETURNING"), QStringLiteral("PRIOR")};
      return !words.contains(before[k - 1].text(sql).toUpper());
    }
  }
  return false;
}

}  // namespace

void Interp::checkStaticSql(SqlText& s, Frame* f, const std::vector<ExP>* into, bool bulk, int line, int col) {
  if (!s.compiled) return;
  // the unit's variables go to SQL as binds of their declared types
  std::vector<TypeSpec> types(s.binds.size());
  auto typeOf = [&](const Ex* b, TypeSpec& ts) {
    const Resolved& r = b->res;
    if (b->k == XK::Bind) {
      // a field of a trigger's row: the column's type
      if (!binds_ || r.fields.size() != 1 || size_t(r.slot) >= binds_->size()) return false;
      const Value& v = (*binds_)[size_t(r.slot)].value;
      const int i = v.k == Value::Rec && v.rec ? v.rec->type->indexOf(r.fields[0]) : -1;
      if (i < 0) return false;
      ts = v.rec->type->types[size_t(i)];
      return true;
    }
    if (!r.var || (b->call && !b->after.isEmpty())) return false;
    Frame* at = r.kind == Resolved::Local ? r.frameOf : (r.pkg ? r.pkg->frame.get() : nullptr);
    try {
      ts = resolveType(r.var->type, at);
    } catch (const PlError&) {
      return false;
    }
    // an element of a collection: the element's type
    if (b->call) {
      if (ts.b != TypeSpec::Collection || !ts.coll) return false;
      const TypeSpec elem = ts.coll->elem;
      ts = elem;
    }
    // a record's field: the field's type
    for (const QString& fl : r.fields) {
      const int i = ts.b == TypeSpec::Record && ts.rec ? ts.rec->indexOf(fl) : -1;
      if (i < 0) return false;
      const TypeSpec field = ts.rec->types[size_t(i)];
      ts = field;
    }
    return true;
  };
  for (size_t i = 0; i < s.binds.size(); ++i) {
    TypeSpec ts;
    if (typeOf(s.binds[i].get(), ts)) types[i] = ts;
  }
  // SQL has no BOOLEAN: in a stored unit a BOOLEAN value stands in a SQL
  // statement only as an argument of a function the statement calls (an
  // anonymous block's are left to its run)
  const bool stored = f && f->unit && !f->unit->owner.isEmpty();
  for (size_t i = 0; stored && i < types.size(); ++i) {
    if (types[i].b != TypeSpec::Boolean || i >= s.marks.size() / 2) continue;
    const int at = s.marks[2 * i].first;
    if (inCallArguments(s.sql, at)) continue;
    int l = line, c = col;
    sourcePlace(s, at, l, c);
    sqlCompileErrorText(l, c, QStringLiteral("PLS-00382: expression is of wrong type"), line, col);
  }
  const QString owner = f && f->unit ? f->unit->owner : QString();
  SqlProblem p;
  if (!host_.checkStaticSql(s.sql, owner, types, p)) return;
  if (p.code == 904) {
    // a name the unit declares (a function of its own the SQL calls) is not an unknown column
    const qsizetype a = p.text.indexOf(u'"'), b = p.text.indexOf(u'"', a + 1);
    int up = 0;
    Frame* at = nullptr;
    if (a >= 0 && b > a && lookup(f, p.text.mid(a + 1, b - a - 1), up, at)) return;
  }
  if (p.code) {
    int l = line, c = col;
    if (p.pos >= 0) sourcePlace(s, p.pos, l, c);
    sqlCompileError(l, c, p.code, p.text, line, col);
  }
  if (!into || into->empty() || bulk || p.columns < 0) return;
  const int n = int(into->size());
  if (n == 1) {
    // one record takes the whole row
    TypeSpec ts;
    const Ex* t = (*into)[0].get();
    if (t->k != XK::Name || !typeOf(t, ts) || ts.b == TypeSpec::Record || ts.b == TypeSpec::Any) return;
  }
  if (p.columns == n) return;
  const Ex* first = (*into)[0].get();
  sqlCompileError(first->line, first->col, p.columns > n ? 913 : 947,
                  p.columns > n ? QStringLiteral("too many values") : QStringLiteral("not enough values"), line, col);
}

void Interp::checkIntoTargets(Stmt* s, Frame* f) {
  for (auto& t : s->into) {
    resolveExpr(t.get(), f);
    const bool bind = t->k == XK::Bind;
    const bool variable = t->k == XK::Name && (t->res.kind == Resolved::Local || t->res.kind == Resolved::Global) && !(t->res.var && t->res.var->constant);
    if (!bind && !variable)
      sqlCompileErrorText(t->line, t->col, QStringLiteral("PLS-00403: expression '%1' cannot be used as an INTO-target of a SELECT/FETCH statement")
                                                .arg(t->parts.join(u'.')),
                          s->line, s->col);
  }
  if (s->k != SK::Fetch || s->bulk || s->target || s->into.empty() || (s->res.kind != Resolved::Cursor && s->res.kind != Resolved::PkgCursor) ||
      !s->res.cursor || s->res.cursor->broken)
    return;
  std::vector<SqlColumn> cols;
  try {
    cols = cursorColumns(s->res.cursor, s->res.kind == Resolved::PkgCursor ? s->res.pkg->frame.get() : frameAt(f, s->res.up));
  } catch (const PlError&) {
    return;   // the cursor's own error is its declaration's
  }
  if (cols.empty()) return;
  const int n = int(s->into.size());
  if (n == 1) {
    const Ex* t = s->into[0].get();
    if (t->k != XK::Name || !t->res.var || !t->res.fields.isEmpty()) return;
    Frame* at = t->res.kind == Resolved::Local ? t->res.frameOf : (t->res.pkg ? t->res.pkg->frame.get() : nullptr);
    TypeSpec ts;
    try {
      ts = resolveType(t->res.var->type, at);
    } catch (const PlError&) {
      return;
    }
    if (ts.b == TypeSpec::Record || ts.b == TypeSpec::Any) return;
  }
  if (int(cols.size()) != n)
    sqlCompileErrorText(s->line, s->col, QStringLiteral("PLS-00394: wrong number of values in the INTO list of a FETCH statement"), s->line, s->col);
}

bool Interp::noteDeclError(PlError& e) {
  if (!noted_ || e.code != 6550 || e.compileTime) return false;
  noted_->append(e.message);
  return true;
}

}  // namespace kx::db::sim::pl
