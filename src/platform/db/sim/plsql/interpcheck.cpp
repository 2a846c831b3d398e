#include "platform/db/sim/plsql/interp.h"
#include "platform/db/sim/plsql/interpimpl.h"
#include "platform/db/sim/plsql/debug.h"
#include "platform/db/sim/plsql/plparser.h"
#include "platform/db/sim/sql/resolver.h"
#include "platform/db/sqllex.h"
#include <QRegularExpression>
#include <QSet>

// Before a block runs: its declarations laid out, its names and types
// resolved, its SQL compiled and its statements checked as the compiler would.

namespace kx::db::sim::pl {

bool rowFitsReturnType(const RecordType& rt, const std::vector<SqlColumn>& cols) {
  auto family = [](TypeSpec::B b) {
    switch (b) {
      case TypeSpec::Number: case TypeSpec::PlsInt: return 1;
      case TypeSpec::Varchar2: case TypeSpec::Char: case TypeSpec::Clob: return 2;
      case TypeSpec::Date: case TypeSpec::Timestamp: return 3;
      case TypeSpec::Raw: return 4;
      default: return 0;
    }
  };
  if (rt.types.size() != cols.size()) return false;
  for (size_t i = 0; i < cols.size(); ++i) {
    const int want = family(rt.types[i].b), got = family(cols[i].type.b);
    if (want && got && want != got) return false;
  }
  return true;
}

namespace {

struct Predef {
  const char* name;
  int code;
};
const Predef kPredefined[] = {
    {"NO_DATA_FOUND", 1403}, {"TOO_MANY_ROWS", 1422}, {"ZERO_DIVIDE", 1476}, {"VALUE_ERROR", 6502}, {"DUP_VAL_ON_INDEX", 1},
    {"INVALID_NUMBER", 1722}, {"CURSOR_ALREADY_OPEN", 6511}, {"INVALID_CURSOR", 1001}, {"CASE_NOT_FOUND", 6592},
    {"COLLECTION_IS_NULL", 6531}, {"SUBSCRIPT_BEYOND_COUNT", 6533}, {"SUBSCRIPT_OUTSIDE_LIMIT", 6532}, {"LOGIN_DENIED", 1017},
    {"NOT_LOGGED_ON", 1012}, {"PROGRAM_ERROR", 6501}, {"ROWTYPE_MISMATCH", 6504}, {"STORAGE_ERROR", 6500},
    {"TIMEOUT_ON_RESOURCE", 51}, {"ACCESS_INTO_NULL", 6530}, {"SELF_IS_NULL", 30625}, {"SYS_INVALID_ROWID", 1410}};

int predefinedCode(const QString& n) {
  for (const auto& p : kPredefined)
    if (n == QLatin1String(p.name)) return p.code;
  return 0;
}

bool isCollMethod(const QString& n) {
  static const QSet<QString> m = {QStringLiteral("COUNT"), QStringLiteral("FIRST"), QStringLiteral("LAST"), QStringLiteral("EXISTS"),
                                  QStringLiteral("NEXT"), QStringLiteral("PRIOR"), QStringLiteral("LIMIT"), QStringLiteral("EXTEND"),
                                  QStringLiteral("DELETE"), QStringLiteral("TRIM")};
  return m.contains(n);
}

// A query's text as a subquery that only describes its columns: a FOR
// UPDATE clause locks nothing there and may not stand in a subquery.
QString describable(const QString& query) {
  static const QRegularExpression forUpdate(QStringLiteral("\\s+FOR\\s+UPDATE\\b.*$"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  QString q = query;
  q.remove(forUpdate);
  return q;
}

// The table a DML statement changes and its condition, as written.
struct DmlShape {
  QString table, where;
  bool ok = false;
};
DmlShape dmlShape(const QString& verb, const QString& text) {
  DmlShape out;
  std::vector<lex::Token> sig;
  for (const auto& k : lex::tokenize(text))
    if (k.kind != lex::Tok::Space && k.kind != lex::Tok::Comment) sig.push_back(k);
  auto word = [&](size_t i, const char* w) { return i < sig.size() && sig[i].kind == lex::Tok::Ident && sig[i].text(text).toUpper() == QLatin1String(w); };
  size_t i = 1;
  if (verb == QLatin1String("INSERT")) {
    if (!word(i, "INTO")) return out;
    ++i;
  } else if (verb == QLatin1String("DELETE") && word(i, "FROM")) {
    ++i;
  }
  if (i >= sig.size()) return out;
  const int tableFrom = sig[i].pos;
  int tableTo = -1, whereFrom = -1, depth = 0;
  for (; i < sig.size(); ++i) {
    const QString t = sig[i].text(text);
    if (sig[i].kind == lex::Tok::Op && t == QLatin1String("(")) {
      if (depth == 0 && verb == QLatin1String("INSERT") && tableTo < 0) tableTo = sig[i].pos;
      ++depth;
    } else if (sig[i].kind == lex::Tok::Op && t == QLatin1String(")")) {
      --depth;
    } else if (depth == 0 && sig[i].kind == lex::Tok::Ident) {
      const QString u = t.toUpper();
      if (tableTo < 0 && ((verb == QLatin1String("INSERT") && (u == QLatin1String("VALUES") || u == QLatin1String("SELECT"))) ||
                          (verb == QLatin1String("UPDATE") && u == QLatin1String("SET")) || (verb == QLatin1String("DELETE") && u == QLatin1String("WHERE"))))
        tableTo = sig[i].pos;
      if (u == QLatin1String("WHERE") && verb != QLatin1String("INSERT") && whereFrom < 0) whereFrom = sig[i].pos + sig[i].len;
    }
  }
  if (tableTo < 0) tableTo = verb == QLatin1String("DELETE") ? int(text.size()) : -1;
  if (tableTo <= tableFrom) return out;
  out.table = text.mid(tableFrom, tableTo - tableFrom).trimmed();
  if (whereFrom >= 0) out.where = text.mid(whereFrom).trimmed();
  out.ok = !out.table.isEmpty();
  return out;
}

bool builtinPackage(const QString& n) {
  return n.startsWith(QLatin1String("DBMS_")) || n.startsWith(QLatin1String("UTL_")) || n == QLatin1String("STANDARD") ||
         n == QLatin1String("OWA_UTIL") || n == QLatin1String("HTP") || n == QLatin1String("APEX_UTIL");
}

}  // namespace

// ---------------------------------------------------------------- preparing blocks

void Interp::prepare(Block* b, const std::vector<Param>* params) {
  if (b->vals || b->prepared) return;
  b->prepared = true;
  if (params) {
    // parameters are the first variables of the subprogram's block
    std::vector<std::unique_ptr<VarDecl>> ps;
    for (const Param& p : *params) {
      auto vd = std::make_unique<VarDecl>();
      vd->name = p.name;
      vd->type = p.type;
      vd->constant = p.mode == 0;
      vd->isParam = true;
      Decl d;
      d.kind = Decl::Var;
      d.var = vd.get();
      if (b->names.contains(p.name)) compileError(b->line, 1, QStringLiteral("PLS-00410: duplicate fields in RECORD,TABLE or argument list are not permitted"));
      b->names.insert(p.name, d);
      ps.push_back(std::move(vd));
    }
    for (auto& v : b->vars) ps.push_back(std::move(v));
    b->vars = std::move(ps);
  }
  int slot = 0;
  for (auto& v : b->vars) v->slot = slot++;
  b->vals = slot;
  int c = 0;
  for (auto& cd : b->cursors) cd->slot = c++;
}

// ---------------------------------------------------------------- name lookup

const Decl* Interp::lookup(Frame* f, const QString& n, int& up, Frame*& at) {
  up = 0;
  for (Frame* x = f; x; x = x->up, ++up) {
    auto it = x->blk->names.constFind(n);
    if (it != x->blk->names.constEnd()) {
      at = x;
      return &*it;
    }
  }
  return nullptr;
}

Frame* Interp::frameAt(Frame* f, int up) {
  while (up-- > 0) f = f->up;
  return f;
}

// ---------------------------------------------------------------- types

TypeSpec Interp::resolveType(TypeRef& t, Frame* f) {
  if (t.path.isEmpty()) return t.spec;
  if (t.resolved) return t.spec;
  const bool notNull = t.spec.notNull;
  TypeSpec out;
  if (t.attr == QLatin1String("TYPE")) {
    // a variable's type, or a column's
    int up = 0;
    Frame* at = nullptr;
    const Decl* d = t.path.size() <= 2 ? lookup(f, t.path[0], up, at) : nullptr;
    if (d && d->kind == Decl::Var) {
      out = resolveType(d->var->type, at);
      out.notNull = false;
      if (t.path.size() == 2) {
        if (out.b != TypeSpec::Record || !out.rec || out.rec->indexOf(t.path[1]) < 0)
          compileError(t.line, t.col, QStringLiteral("PLS-00302: component '%1' must be declared").arg(t.path[1]));
        out = out.rec->types[size_t(out.rec->indexOf(t.path[1]))];
      }
    } else {
      const QString owner = t.path.size() == 3 ? t.path[0] : QString();
      const QString table = t.path[t.path.size() - 2];
      const QString col = t.path.last();
      if (t.path.size() < 2) compileError(t.line, t.col, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(t.path.join(u'.')));
      bool found = false;
      const std::vector<SqlColumn> cols = host_.tableColumns(owner, table);
      for (const auto& c : cols)
        if (c.name == col) { out = c.type; found = true; }
      if (!found) {
        // a package variable's type
        PackageState* ps = t.path.size() == 2 ? package(QString(), t.path[0], t.line, t.col, false) : nullptr;
        if (ps) {
          auto it = ps->unit->top->names.constFind(col);
          if (it != ps->unit->top->names.constEnd() && it->kind == Decl::Var) {
            out = resolveType(it->var->type, ps->frame.get());
            found = true;
          }
        }
      }
      // a table without the column: the component is not there, where it is named
      if (!found && !cols.empty())
        compileError(t.line, t.col + int(t.path.mid(0, t.path.size() - 1).join(u'.').size()) + 1,
                     QStringLiteral("PLS-00302: component '%1' must be declared").arg(col));
      if (!found) compileError(t.line, t.col, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(t.path.join(u'.')));
    }
  } else if (t.attr == QLatin1String("ROWTYPE")) {
    int up = 0;
    Frame* at = nullptr;
    const Decl* d = t.path.size() == 1 ? lookup(f, t.path[0], up, at) : nullptr;
    std::vector<SqlColumn> cols;
    if (d && d->kind == Decl::Cursor) {
      cols = cursorColumns(d->cursor, at);
    } else {
      cols = host_.tableColumns(t.path.size() == 2 ? t.path[0] : QString(), t.path.last());
      if (cols.empty()) compileError(t.line, t.col, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(t.path.join(u'.')));
    }
    out = recordOf(cols);
  } else {
    int up = 0;
    Frame* at = nullptr;
    const Decl* d = t.path.size() == 1 ? lookup(f, t.path[0], up, at) : nullptr;
    TypeDecl* td = d && d->kind == Decl::Type ? d->type : nullptr;
    if (!td && t.path.size() == 2 && t.path[0] == QLatin1String("DBMS_DEBUG") && dbmsDebugType(t.path[1], out)) {
      t.spec = out;
      t.resolved = true;
      return out;
    }
    if (!td && t.path.size() == 2 && (t.path[0] == QLatin1String("DBMS_OUTPUT") || t.path[0] == QLatin1String("SYS"))) {
      if (t.path[1] == QLatin1String("CHARARR") || t.path[1] == QLatin1String("DBMSOUTPUT_LINESARRAY")) {
        out.b = TypeSpec::Collection;
        out.coll = std::make_shared<CollType>();
        out.coll->kind = t.path[1] == QLatin1String("CHARARR") ? CollType::Assoc : CollType::Varray;
        out.coll->limit = 2147483647;
        out.coll->elem = TypeSpec::of(TypeSpec::Varchar2);
        out.coll->elem.len = 32767;
        out.name = t.path.join(u'.');
        t.spec = out;
        t.resolved = true;
        return out;
      }
    }
    if (!td && t.path.size() == 2) {
      PackageState* ps = package(QString(), t.path[0], t.line, t.col, false);
      if (ps) {
        auto it = ps->unit->top->names.constFind(t.path[1]);
        if (it != ps->unit->top->names.constEnd() && it->kind == Decl::Type) {
          td = it->type;
          at = ps->frame.get();
        }
      }
    }
    // Oracle's own object type of RUN_CHAIN's start states: known to Oracle,
    // but object types are not run here.
    if (!td && t.path.last() == QLatin1String("SCHEDULER$_STEP_TYPE_LIST") &&
        (t.path.size() == 1 || t.path[0] == QLatin1String("SYS")))
      refusePl(QStringLiteral("SYS.SCHEDULER$_STEP_TYPE_LIST"));
    if (!td) {
      const StoredInfo si = host_.findStored(t.path.size() == 2 ? t.path[0] : QString(), t.path.last());
      if (si.found && si.type == QLatin1String("TYPE")) refusePl(QStringLiteral("schema object types in PL/SQL"));
      compileError(t.line, t.col, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(t.path.join(u'.')));
    }
    out = resolveTypeDecl(td, at);
  }
  out.notNull = notNull || out.notNull;
  t.spec = out;
  t.resolved = true;
  return out;
}

TypeSpec Interp::resolveTypeDecl(TypeDecl* td, Frame* f) {
  if (td->resolved) return td->spec;
  if (td->spec.b == TypeSpec::Record) {
    auto rt = std::make_shared<RecordType>();
    for (auto& [n, tr] : td->fields) {
      rt->names << n;
      rt->types.push_back(resolveType(tr, f));
    }
    td->spec.rec = rt;
  } else if (td->spec.b == TypeSpec::Collection) {
    td->spec.coll->elem = resolveType(td->elem, f);
  } else if (td->spec.b == TypeSpec::RefCursor) {
    // a strong type: the row its queries must give
    const TypeSpec row = resolveType(td->elem, f);
    if (row.b == TypeSpec::Record) td->spec.rec = row.rec;
  } else {
    // SUBTYPE: the type it names, with its own NOT NULL
    const bool nn = td->spec.notNull;
    td->spec = resolveType(td->elem, f);
    td->spec.notNull = td->spec.notNull || nn;
  }
  td->resolved = true;
  return td->spec;
}

TypeSpec Interp::recordOf(const std::vector<SqlColumn>& cols) {
  TypeSpec out;
  out.b = TypeSpec::Record;
  out.rec = std::make_shared<RecordType>();
  for (const auto& c : cols) {
    out.rec->names << c.name;
    TypeSpec ft = c.type;
    ft.notNull = false;
    out.rec->types.push_back(ft);
  }
  return out;
}

std::vector<SqlColumn> Interp::cursorColumns(CursorDecl* cd, Frame* declFrame) {
  if (!cd->query) compileError(0, 0, QStringLiteral("PLS-00323: subprogram or cursor '%1' is declared in a package specification and must be defined in the package body").arg(cd->name));
  if (cd->described || cd->broken) return cd->columns;
  Frame scope(cd->scope.get(), declFrame, declFrame ? declFrame->unit : nullptr);
  compileSql(*cd->query, &scope);
  std::vector<Value> nulls(cd->query->binds.size());
  const QString sql = QStringLiteral("SELECT * FROM (") + describable(cd->query->sql) + QStringLiteral(") WHERE 1 = 0");
  cd->columns = host_.exec(sql, nulls, 0).cols;
  cd->described = true;
  return cd->columns;
}

// ---------------------------------------------------------------- compiling SQL text

void Interp::compileSql(SqlText& s, Frame* f) {
  if (s.compiled) return;
  const QString& t = s.text;
  auto toks = lex::tokenize(t);
  std::vector<const lex::Token*> sig;
  for (const auto& k : toks)
    if (k.kind != lex::Tok::Space && k.kind != lex::Tok::Comment) sig.push_back(&k);
  // the columns of the tables the statement names win over variables of the same name
  QSet<QString> columns;
  QSet<QString> aliasesAndTables;
  for (size_t i = 0; i < sig.size(); ++i) {
    if (sig[i]->kind != lex::Tok::Ident && sig[i]->kind != lex::Tok::QIdent) continue;
    QString n = sig[i]->text(t);
    n = sig[i]->kind == lex::Tok::QIdent ? n.mid(1, n.size() - 2) : n.toUpper();
    QString owner;
    if (i >= 2 && sig[i - 1]->kind == lex::Tok::Op && sig[i - 1]->text(t) == QLatin1String(".")) owner = sig[i - 2]->text(t).toUpper();
    if (i + 1 < sig.size() && sig[i + 1]->kind == lex::Tok::Op && sig[i + 1]->text(t) == QLatin1String(".")) continue;
    auto it = colCache_.constFind(owner + u'.' + n);
    std::vector<SqlColumn> cols;
    if (it == colCache_.constEnd()) {
      cols = lex::firstKeyword(n).isEmpty() ? std::vector<SqlColumn>{} : host_.tableColumns(owner, n);
      QStringList names;
      for (const auto& c : cols) names << c.name;
      colCache_.insert(owner + u'.' + n, names);
      for (const auto& c : names) columns.insert(c);
      if (!names.isEmpty()) aliasesAndTables.insert(n);
    } else {
      for (const auto& c : *it) columns.insert(c);
      if (!it->isEmpty()) aliasesAndTables.insert(n);
    }
  }
  QString out;
  int last = 0;
  int n = 0;
  s.marks.clear();
  auto replace = [&](int from, int to) {
    out += t.mid(last, from - last);
    s.marks.emplace_back(int(out.size()), from);
    out += QStringLiteral(":KX%1").arg(++n);
    s.marks.emplace_back(int(out.size()), to);
    last = to;
  };
  for (size_t i = 0; i < sig.size(); ++i) {
    const lex::Token& k = *sig[i];
    const bool afterDot = i > 0 && sig[i - 1]->kind == lex::Tok::Op && sig[i - 1]->text(t) == QLatin1String(".");
    if (k.kind == lex::Tok::Bind) {
      auto e = std::make_unique<Ex>();
      e->k = XK::Bind;
      // where the bind stands in the source, for the compiler's messages
      e->line = s.line;
      e->col = s.col;
      for (int p = 0; p < k.pos; ++p) {
        if (t[p] == u'\n') {
          ++e->line;
          e->col = 1;
        } else {
          ++e->col;
        }
      }
      QString b = k.text(t).mid(1);
      e->parts << (b.startsWith(u'"') ? b.mid(1, b.size() - 2) : b.toUpper());
      size_t j = i;
      while (j + 2 < sig.size() && sig[j + 1]->kind == lex::Tok::Op && sig[j + 1]->text(t) == QLatin1String(".") && sig[j + 2]->kind == lex::Tok::Ident) {
        e->parts << sig[j + 2]->text(t).toUpper();
        j += 2;
      }
      resolveExpr(e.get(), f);
      replace(k.pos, sig[j]->pos + sig[j]->len);
      s.binds.push_back(std::move(e));
      i = j;
      continue;
    }
    if ((k.kind != lex::Tok::Ident && k.kind != lex::Tok::QIdent) || afterDot) continue;
    if (i + 1 < sig.size() && sig[i + 1]->kind == lex::Tok::Op && sig[i + 1]->text(t) == QLatin1String("(")) {
      // an element of a collection variable, v(i) or v(3), is a value like a variable
      const bool simpleIndex = i + 3 < sig.size() && (sig[i + 2]->kind == lex::Tok::Ident || sig[i + 2]->kind == lex::Tok::Number) &&
                               sig[i + 3]->kind == lex::Tok::Op && sig[i + 3]->text(t) == QLatin1String(")") &&
                               !(i + 4 < sig.size() && sig[i + 4]->kind == lex::Tok::Op && sig[i + 4]->text(t) == QLatin1String("."));
      if (!simpleIndex) continue;
      QString cname = k.text(t);
      cname = k.kind == lex::Tok::QIdent ? cname.mid(1, cname.size() - 2) : cname.toUpper();
      if (columns.contains(cname)) continue;
      int cup = 0;
      Frame* cat = nullptr;
      const Decl* cd = lookup(f, cname, cup, cat);
      if (!cd || cd->kind != Decl::Var || resolveType(cd->var->type, cat).b != TypeSpec::Collection) continue;
      auto e = std::make_unique<Ex>();
      e->k = XK::Name;
      e->parts << cname;
      e->call = true;
      e->line = s.line;
      e->col = s.col;
      Arg a;
      a.e = std::make_unique<Ex>();
      a.e->line = s.line;
      a.e->col = s.col;
      if (sig[i + 2]->kind == lex::Tok::Number) {
        SimDecimal dn;
        simDecimalParse(sig[i + 2]->text(t), dn);
        a.e->k = XK::Lit;
        a.e->lit = Value::num(dn);
      } else {
        a.e->k = XK::Name;
        a.e->parts << sig[i + 2]->text(t).toUpper();
      }
      e->args.push_back(std::move(a));
      resolveExpr(e.get(), f);
      replace(k.pos, sig[i + 3]->pos + sig[i + 3]->len);
      s.binds.push_back(std::move(e));
      i += 3;
      continue;
    }
    QString name = k.text(t);
    name = k.kind == lex::Tok::QIdent ? name.mid(1, name.size() - 2) : name.toUpper();
    if (columns.contains(name) || aliasesAndTables.contains(name)) continue;
    int up = 0;
    Frame* at = nullptr;
    const Decl* d = lookup(f, name, up, at);
    QStringList parts{name};
    size_t j = i;
    while (j + 2 < sig.size() && sig[j + 1]->kind == lex::Tok::Op && sig[j + 1]->text(t) == QLatin1String(".") &&
           (sig[j + 2]->kind == lex::Tok::Ident || sig[j + 2]->kind == lex::Tok::QIdent)) {
      parts << sig[j + 2]->text(t).toUpper().remove(u'"');
      j += 2;
    }
    bool isVar = d && d->kind == Decl::Var;
    if (!d && parts.size() >= 2) {
      // a package's variable: pkg.var
      PackageState* ps = package(QString(), name, s.line, s.col, false);
      if (ps) {
        auto it = ps->unit->top->names.constFind(parts[1]);
        isVar = it != ps->unit->top->names.constEnd() && it->kind == Decl::Var;
      }
    }
    if (!isVar) continue;
    auto e = std::make_unique<Ex>();
    e->k = XK::Name;
    e->parts = parts;
    e->line = s.line;
    e->col = s.col;
    resolveExpr(e.get(), f);
    replace(k.pos, sig[j]->pos + sig[j]->len);
    s.binds.push_back(std::move(e));
    i = j;
  }
  out += t.mid(last);
  s.sql = out;
  s.compiled = true;
}

// ---------------------------------------------------------------- resolving expressions

void Interp::resolveExpr(Ex* e, Frame* f) {
  if (!e) return;
  for (auto& k : e->kids) resolveExpr(k.get(), f);
  for (auto& a : e->args) resolveExpr(a.e.get(), f);
  if (e->k == XK::Bind) {
    e->res.kind = Resolved::Bind;
    if (e->parts.size() > 1) e->res.fields = e->parts.mid(1);
    bool found = false;
    if (binds_)
      for (size_t i = 0; i < binds_->size(); ++i)
        if ((*binds_)[i].name == e->parts[0]) { e->res.slot = int(i); found = true; }
    if (!found && trig_) {
      // a trigger's only binds are its rows
      PlError er;
      er.code = 6550;
      er.message = QStringLiteral("ORA-06550: line %1, column %2:\nPLS-00049: bad bind variable '%3'").arg(e->line).arg(e->col).arg(e->parts.join(u'.'));
      throw er;
    }
    if (!found) {
      PlError er;
      er.code = 1008;
      er.message = oraText(1008, QStringLiteral("not all variables bound"));
      throw er;
    }
    // a trigger's row has the table's columns and no others
    const Value* v = &(*binds_)[size_t(e->res.slot)].value;
    for (const QString& fl : std::as_const(e->res.fields)) {
      if (v->k != Value::Rec || !v->rec) break;
      const int i = v->rec->type->indexOf(fl);
      if (i < 0) {
        PlError er;
        er.code = 6550;
        er.message = QStringLiteral("ORA-06550: line %1, column %2:\nPLS-00049: bad bind variable '%3'").arg(e->line).arg(e->col).arg(e->parts.join(u'.'));
        throw er;
      }
      v = &v->rec->fields[size_t(i)];
    }
    return;
  }
  if (e->k == XK::Attr) {
    // cursor%FOUND and friends; anything else is not an expression here
    Ex* base = e->kids[0].get();
    const Resolved& br = base->res;
    const bool variable = br.kind == Resolved::Bind ||
                          ((br.kind == Resolved::Local || br.kind == Resolved::Global) && br.var && br.fields.isEmpty() && !base->call &&
                           resolveType(br.var->type, br.kind == Resolved::Local ? br.frameOf : br.pkg->frame.get()).b == TypeSpec::RefCursor);
    if (br.kind != Resolved::Cursor && br.kind != Resolved::PkgCursor && !variable)
      compileError(e->line, e->col, QStringLiteral("PLS-00324: cursor attribute may not be applied to non-cursor '%1'").arg(base->parts.join(u'.')));
    return;
  }
  if (e->k != XK::Name) return;
  resolveName(e, f);
}

void Interp::resolveName(Ex* e, Frame* f) {
  Resolved& r = e->res;
  const QStringList& p = e->parts;
  int up = 0;
  Frame* at = nullptr;
  const Decl* d = lookup(f, p[0], up, at);
  auto undeclared = [&](const QString& n) -> void {
    compileError(e->line, e->col, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(n));
  };
  if (d) {
    switch (d->kind) {
      case Decl::Var: {
        if (!d->var->brokenUse.isEmpty()) compileError(e->line, e->col, d->var->brokenUse);
        r.kind = Resolved::Local;
        r.up = up;
        r.slot = d->var->slot;
        r.fields = p.mid(1);
        r.var = d->var;
        r.frameOf = at;
        // a collection's method: v.COUNT, v.EXISTS(i)
        if (!r.fields.isEmpty() && isCollMethod(r.fields.last())) {
          const TypeSpec ts = resolveType(d->var->type, at);
          if (ts.b == TypeSpec::Collection && r.fields.size() == 1) {
            r.text = r.fields.last();
            r.fields.clear();
            r.kind = Resolved::CollMethod;
          }
        }
        return;
      }
      case Decl::Sub:
        r.kind = Resolved::LocalSub;
        r.up = up;
        r.subs = d->subs;
        if (p.size() > 1) undeclared(p.join(u'.'));
        pickOverload(e, f);
        return;
      case Decl::Cursor:
        r.kind = Resolved::Cursor;
        r.up = up;
        r.slot = d->cursor->slot;
        r.cursor = d->cursor;
        return;
      case Decl::Exception:
        r.kind = Resolved::Exception;
        r.exceptionId = d->exc->id;
        r.exc = d->exc;
        return;
      case Decl::Type: {
        const TypeSpec ts = resolveTypeDecl(d->type, at);
        if (e->call && ts.b == TypeSpec::Collection && ts.coll->kind != CollType::Assoc) {
          r.kind = Resolved::CollMethod;
          r.text = QStringLiteral("$CONSTRUCT");
          r.tdecl = d->type;
          return;
        }
        compileError(e->line, e->col, QStringLiteral("PLS-00330: invalid use of type name or subtype name"));
      }
    }
  }
  if (p.size() == 1 && !e->call) {
    if (p[0] == QLatin1String("SQLCODE")) { r.kind = Resolved::SqlCode; return; }
    if (p[0] == QLatin1String("SQLERRM")) { r.kind = Resolved::SqlErrm; return; }
  }
  if (p.size() == 1 && e->call && p[0] == QLatin1String("SQLERRM")) { r.kind = Resolved::SqlErrm; return; }
  if (p.size() == 1 && predefinedCode(p[0])) {
    r.kind = Resolved::Exception;
    r.exceptionId = -predefinedCode(p[0]);
    return;
  }
  if (p.size() == 1 && trig_ && (p[0] == QLatin1String("INSERTING") || p[0] == QLatin1String("UPDATING") || p[0] == QLatin1String("DELETING"))) {
    r.kind = Resolved::Builtin;
    r.text = QStringLiteral("$EVENT.") + p[0];
    return;
  }
  if (p.size() == 1 && (p[0] == QLatin1String("RAISE_APPLICATION_ERROR"))) {
    r.kind = Resolved::Builtin;
    r.text = QStringLiteral("STANDARD.RAISE_APPLICATION_ERROR");
    return;
  }
  // SYS packages
  if ((p.size() == 2 && builtinPackage(p[0])) || (p.size() == 3 && p[0] == QLatin1String("SYS") && builtinPackage(p[1]))) {
    r.kind = Resolved::Builtin;
    r.text = p.mid(p.size() - 2).join(u'.');
    return;
  }
  // stored units: [schema.]proc, [schema.]pkg.member
  auto member = [&](PackageState* ps, const QString& m) -> bool {
    auto it = ps->unit->top->names.constFind(m);
    if (it == ps->unit->top->names.constEnd() || !ps->unit->specNames.contains(m)) {
      // where the component is written: after the names before it and their dots
      int at = e->col;
      for (const QString& part : p) {
        if (part == m) break;
        at += int(part.size()) + 1;
      }
      compileError(e->line, at, QStringLiteral("PLS-00302: component '%1' must be declared").arg(m));
    }
    switch (it->kind) {
      case Decl::Var:
        r.kind = Resolved::Global;
        r.pkg = ps;
        r.slot = it->var->slot;
        r.var = it->var;
        return true;
      case Decl::Sub:
        r.kind = Resolved::LocalSub;
        r.pkg = ps;
        r.subs = it->subs;
        pickOverload(e, ps->frame.get());
        return true;
      case Decl::Cursor:
        r.kind = Resolved::PkgCursor;
        r.pkg = ps;
        r.slot = it->cursor->slot;
        r.cursor = it->cursor;
        return true;
      case Decl::Exception:
        r.kind = Resolved::Exception;
        r.exceptionId = it->exc->id;
        r.exc = it->exc;
        return true;
      default:
        compileError(e->line, e->col, QStringLiteral("PLS-00330: invalid use of type name or subtype name"));
    }
  };
  {
    const StoredInfo si = host_.findStored(QString(), p[0]);
    if (si.found) {
      if (si.type == QLatin1String("PACKAGE")) {
        if (p.size() < 2) compileError(e->line, e->col, QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(p[0]));
        PackageState* ps = package(si.owner, si.name, e->line, e->col, true);
        member(ps, p[1]);
        r.fields = p.mid(2);
        return;
      }
      if (si.type == QLatin1String("PROCEDURE") || si.type == QLatin1String("FUNCTION")) {
        r.kind = Resolved::LocalSub;
        Unit* u = storedUnit(si, e->line, e->col);
        r.subs = {u->sub.get()};
        r.unit = u;
        if (p.size() > 1) undeclared(p.join(u'.'));
        checkStored(u, e);
        pickOverload(e, nullptr);
        return;
      }
    }
  }
  if (p.size() >= 2) {
    const StoredInfo si = host_.findStored(p[0], p[1]);
    if (si.found) {
      if (si.type == QLatin1String("PACKAGE") && p.size() >= 3) {
        PackageState* ps = package(si.owner, si.name, e->line, e->col, true);
        member(ps, p[2]);
        r.fields = p.mid(3);
        return;
      }
      if ((si.type == QLatin1String("PROCEDURE") || si.type == QLatin1String("FUNCTION")) && p.size() == 2) {
        r.kind = Resolved::LocalSub;
        Unit* u = storedUnit(si, e->line, e->col);
        r.subs = {u->sub.get()};
        r.unit = u;
        checkStored(u, e);
        pickOverload(e, nullptr);
        return;
      }
    }
  }
  // a SQL function (SYSDATE, UPPER(x), TO_CHAR(d, 'YYYY') ...): SQL evaluates it
  if (p.size() == 1) {
    static const QSet<QString> pseudo = {QStringLiteral("SYSDATE"), QStringLiteral("USER"), QStringLiteral("SYSTIMESTAMP"), QStringLiteral("UID"),
                                         QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral("LOCALTIMESTAMP"),
                                         QStringLiteral("SESSIONTIMEZONE"), QStringLiteral("DBTIMEZONE")};
    if (e->call || pseudo.contains(p[0])) {
      r.kind = Resolved::SqlFunction;
      r.text = p[0];
      if (e->call && !e->rawArgs) {
        static const QSet<QString> native = {QStringLiteral("NVL"), QStringLiteral("UPPER"), QStringLiteral("LOWER"), QStringLiteral("LENGTH"),
                                             QStringLiteral("MOD"), QStringLiteral("ABS"), QStringLiteral("TO_CHAR"), QStringLiteral("TO_NUMBER"),
                                             QStringLiteral("SUBSTR"), QStringLiteral("COALESCE")};
        if (native.contains(p[0])) return;
      }
      auto sq = std::make_unique<SqlText>();
      sq->text = QStringLiteral("SELECT ") + (e->call ? e->src : p[0]) + QStringLiteral(" FROM DUAL");
      sq->line = e->line;
      sq->col = e->col;
      compileSql(*sq, f);
      e->viaSql = std::move(sq);
      return;
    }
  }
  // a sequence's NEXTVAL or CURRVAL in an expression: SQL draws it
  if ((p.size() == 2 || p.size() == 3) && !e->call && (p.last() == QLatin1String("NEXTVAL") || p.last() == QLatin1String("CURRVAL"))) {
    r.kind = Resolved::SqlFunction;
    r.text = p.join(u'.');
    auto sq = std::make_unique<SqlText>();
    sq->text = QStringLiteral("SELECT %1 FROM DUAL").arg(r.text);
    sq->line = e->line;
    sq->col = e->col;
    compileSql(*sq, f);
    e->viaSql = std::move(sq);
    return;
  }
  undeclared(p.join(u'.'));
}

// Static type family of an expression, as far as it can be known before it runs.
int Interp::family(Ex* e) {
  enum { Any, Num, Chr, Dat, Boo, Rec, Col };
  if (!e) return Any;
  switch (e->k) {
    case XK::Lit:
      switch (e->lit.k) {
        case Value::Num: return Num;
        case Value::Str: return Chr;
        case Value::Date: return Dat;
        case Value::Bool: return Boo;
        default: return Any;
      }
    case XK::Bin: case XK::Un: return Num;
    case XK::Concat: return Chr;
    case XK::Cmp: case XK::And: case XK::Or: case XK::Not: case XK::IsNull: case XK::Like: case XK::Between: case XK::In: return Boo;
    case XK::Name:
      if ((e->res.kind == Resolved::Local || e->res.kind == Resolved::Global) && e->res.var && e->res.fields.isEmpty() && !e->call) {
        const TypeSpec& t = e->res.var->type.spec;
        switch (t.b) {
          case TypeSpec::Number: case TypeSpec::PlsInt: return Num;
          case TypeSpec::Varchar2: case TypeSpec::Char: case TypeSpec::Clob: return Chr;
          case TypeSpec::Date: case TypeSpec::Timestamp: return Dat;
          case TypeSpec::Boolean: return Boo;
          case TypeSpec::Record: return Rec;
          case TypeSpec::Collection: return Col;
          default: return Any;
        }
      }
      return Any;
    default: return Any;
  }
}

void Interp::pickOverload(Ex* e, Frame* declFrame) {
  Resolved& r = e->res;
  std::vector<SubDecl*> fit;
  std::vector<int> score;
  for (SubDecl* s : r.subs) {
    // every actual matches a formal; formals without an actual have defaults
    std::vector<bool> given(s->params.size(), false);
    bool ok = true;
    size_t pos = 0;
    for (const Arg& a : e->args) {
      if (a.name.isEmpty()) {
        if (pos >= s->params.size()) { ok = false; break; }
        given[pos++] = true;
      } else {
        size_t k = 0;
        while (k < s->params.size() && s->params[k].name != a.name) ++k;
        if (k == s->params.size() || given[k]) { ok = false; break; }
        given[k] = true;
      }
    }
    for (size_t k = 0; ok && k < s->params.size(); ++k)
      if (!given[k] && !s->params[k].def) ok = false;
    if (!ok) continue;
    // how well the kinds of the actuals match the formals
    int sc = 0;
    pos = 0;
    for (const Arg& a : e->args) {
      size_t k = pos;
      if (!a.name.isEmpty())
        for (k = 0; k < s->params.size() && s->params[k].name != a.name;) ++k;
      else ++pos;
      const TypeSpec ft = s->params[k].type.path.isEmpty() || s->params[k].type.resolved ? s->params[k].type.spec : TypeSpec();
      const int af = family(a.e.get());
      if (ft.b == TypeSpec::Record || ft.b == TypeSpec::Collection) {
        // composite formals match actuals of the very same type only
        Ex* x = a.e.get();
        if (x->k == XK::Name && x->res.var && x->res.fields.isEmpty() && !x->call) {
          const TypeSpec& at = x->res.var->type.spec;
          if ((ft.rec && ft.rec == at.rec) || (ft.coll && ft.coll == at.coll)) { sc += 2; continue; }
          ok = false;
          break;
        }
        continue;
      }
      int pf = 0;
      switch (ft.b) {
        case TypeSpec::Number: case TypeSpec::PlsInt: pf = 1; break;
        case TypeSpec::Varchar2: case TypeSpec::Char: case TypeSpec::Clob: pf = 2; break;
        case TypeSpec::Date: case TypeSpec::Timestamp: pf = 3; break;
        case TypeSpec::Boolean: pf = 4; break;
        default: pf = 0;
      }
      if (af == 0 || pf == 0) continue;
      if (af == pf) sc += 2;
      else if ((af == 4) != (pf == 4)) { ok = false; break; }   // BOOLEAN converts to nothing
      else sc += 1;
    }
    if (!ok) continue;
    fit.push_back(s);
    score.push_back(sc);
  }
  const QString n = e->parts.last();
  if (fit.empty())
    compileError(e->line, e->col, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(n));
  int best = *std::max_element(score.begin(), score.end());
  SubDecl* chosen = nullptr;
  int ties = 0;
  for (size_t i = 0; i < fit.size(); ++i)
    if (score[i] == best) { chosen = fit[i]; ++ties; }
  if (ties > 1) compileError(e->line, e->col, QStringLiteral("PLS-00307: too many declarations of '%1' match this call").arg(n));
  r.subs = {chosen};
  (void)declFrame;
}

// ---------------------------------------------------------------- stored units

// Packages this thread is compiling: their bodies are read from their source
// whatever status the dictionary still shows for them.
static QSet<QString>& compilingPackages() {
  thread_local QSet<QString> keys;
  return keys;
}

Unit* Interp::storedUnit(const StoredInfo& si, int line, int col) {
  if (!host_.mayExecute(si.owner, si.name))
    compileError(line, col, QStringLiteral("PLS-00201: identifier '%1.%2' must be declared").arg(si.owner, si.name));
  if (si.status == QLatin1String("INVALID") && !host_.recompile(si.owner, si.name, si.type))
    compileError(line, col, QStringLiteral("PLS-00905: object %1.%2 is invalid").arg(si.owner, si.name));
  SessionState& st = host_.state();
  const QString key = si.owner + u'.' + si.name;
  const QString src = host_.storedSource(si.owner, si.name, si.type);
  auto it = st.units.find(key);
  if (it != st.units.end() && it->second.first == src) return it->second.second.get();
  auto u = std::make_unique<Unit>();
  u->owner = si.owner;
  u->name = si.name;
  u->kind = si.type;
  u->source = src;
  try {
    u->sub = parseStoredSub(src);
  } catch (const PlError&) {
    compileError(line, col, QStringLiteral("PLS-00905: object %1.%2 is invalid").arg(si.owner, si.name));
  }
  u->sub->unit = u.get();
  Unit* raw = u.get();
  if (it != st.units.end()) {
    st.retired.push_back(std::move(it->second.second));
    it->second = {src, std::move(u)};
  } else {
    st.units[key] = {src, std::move(u)};
  }
  // its own names are checked when it is first called
  return raw;
}

PackageState* Interp::package(const QString& owner, const QString& name, int line, int col, bool mustExist) {
  StoredInfo si = host_.findStored(owner, name);
  if (!si.found || si.type != QLatin1String("PACKAGE")) {
    if (mustExist) compileError(line, col, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
    return nullptr;
  }
  if (!host_.mayExecute(si.owner, si.name))
    compileError(line, col, QStringLiteral("PLS-00201: identifier '%1.%2' must be declared").arg(si.owner, si.name));
  if (si.status == QLatin1String("INVALID") && !host_.recompile(si.owner, si.name, QStringLiteral("PACKAGE")))
    compileError(line, col, QStringLiteral("PLS-00905: object %1.%2 is invalid").arg(si.owner, si.name));
  // a body with errors is compiled again; if it still has them, callers compile
  // against the package header and the package fails when it is first used
  // (a package being compiled, or compiled again, is taken from its source as it is)
  const QString unitKey = si.owner + u'.' + si.name;
  bool bodyInvalid = !compilingPackages().contains(unitKey) &&
                     host_.storedStatus(si.owner, si.name, QStringLiteral("PACKAGE BODY")) == QLatin1String("INVALID");
  if (bodyInvalid) {
    compilingPackages().insert(unitKey);
    try {
      host_.recompile(si.owner, si.name, QStringLiteral("PACKAGE"));
    } catch (...) {
      compilingPackages().remove(unitKey);
      throw;
    }
    compilingPackages().remove(unitKey);
    bodyInvalid = host_.storedStatus(si.owner, si.name, QStringLiteral("PACKAGE BODY")) == QLatin1String("INVALID");
  }
  const QString body = bodyInvalid ? QString() : host_.storedSource(si.owner, si.name, QStringLiteral("PACKAGE BODY"));
  const QString spec = host_.storedSource(si.owner, si.name, QStringLiteral("PACKAGE"));
  const QString stamp = spec + QChar(0) + (bodyInvalid ? QStringLiteral("(body with errors)") : body);
  SessionState& st = host_.state();
  const QString key = si.owner + u'.' + si.name;
  auto& slot = st.packages[key];
  if (slot && slot->stamp == stamp) return slot.get();
  if (!slot) slot = std::make_unique<PackageState>();
  else if (slot->unit) st.retired.push_back(std::move(slot->unit));
  PackageState* ps = slot.get();
  ps->key = key;
  ps->stamp = stamp;
  ps->initialized = false;
  ps->bodyInvalid = bodyInvalid;
  auto u = std::make_unique<Unit>();
  u->owner = si.owner;
  u->name = si.name;
  u->kind = QStringLiteral("PACKAGE");
  u->source = spec;
  u->bodySource = body;
  try {
    parsePackage(*u, spec, QString());
    for (const QString& n : u->top->order) u->specNames.insert(n);
    if (!body.isEmpty()) parsePackage(*u, spec, body);
  } catch (const PlError&) {
    compileError(line, col, QStringLiteral("PLS-00905: object %1.%2 is invalid").arg(si.owner, si.name));
  }
  for (auto& sd : u->top->subs) sd->unit = u.get();
  prepare(u->top.get(), nullptr);
  ps->unit = std::move(u);
  if (ps->frame) retiredFrames_.push_back(std::move(ps->frame));
  ps->frame = std::make_unique<Frame>(ps->unit->top.get(), nullptr, ps->unit.get());
  // the package's own declarations are resolved now; its state is made on first use
  NotNoting other(this, key);
  try {
    checkDecls(ps->unit->top.get(), ps->frame.get());
  } catch (PlError& e) {
    if (e.code != 6550) throw;
    packageError_ = e;
    ps->stamp.clear();
    compileError(line, col, QStringLiteral("PLS-00905: object %1.%2 is invalid").arg(si.owner, si.name));
  }
  return ps;
}

bool checkStoredUnit(Host& host, const QString& owner, const QString& name, PlError& error, const QString& kind) {
  Interp in(host, nullptr);
  return in.checkStoredByName(owner, name, error, kind);
}

bool Interp::checkStoredByName(const QString& owner, const QString& name, PlError& error, const QString& kind) {
  const StoredInfo si = host_.findStored(owner, name);
  const QString unitKey = si.owner + u'.' + si.name;
  const bool outer = si.found && !compilingPackages().contains(unitKey);
  if (outer) compilingPackages().insert(unitKey);
  struct Done {
    bool outer;
    QString key;
    ~Done() { if (outer) compilingPackages().remove(key); }
  } done{outer, unitKey};
  // every statement's error is found, as the compiler lists them
  QStringList noted;
  noted_ = &noted;
  notedUnit_ = unitKey;
  struct StopNoting {
    Interp* in;
    ~StopNoting() { in->noted_ = nullptr; in->notedUnit_.clear(); }
  } stopNoting{this};
  if (si.found && si.type == QLatin1String("PACKAGE") && kind == QLatin1String("PACKAGE BODY")) {
    // an error in the package header itself is not the body's: left to the call
    try {
      auto spec = std::make_unique<Unit>();
      spec->owner = si.owner;
      spec->name = si.name;
      spec->kind = QStringLiteral("PACKAGE");
      parsePackage(*spec, host_.storedSource(si.owner, si.name, QStringLiteral("PACKAGE")), QString());
      prepare(spec->top.get(), nullptr);
      Frame frame(spec->top.get(), nullptr, spec.get());
      checkDecls(spec->top.get(), &frame);
    } catch (PlError&) {
      return true;
    }
    // the package's subprograms as their first calls would compile them,
    // from the source: what the session compiled before may name objects gone since
    {
      auto kept = host_.state().packages.find(unitKey);
      if (kept != host_.state().packages.end() && kept->second) kept->second->stamp.clear();
    }
    PackageState* ps = nullptr;
    try {
      ps = package(si.owner, si.name, 0, 0, true);
      for (auto& sd : ps->unit->top->subs)
        if (sd->body) checkSub(sd.get(), ps->frame.get());
    } catch (PlError& e) {
      // built again from its source by the next call
      if (ps) ps->stamp.clear();
      if (e.code != 6550) return true;
      // a caller is told the package is invalid; its creator, why
      error = packageError_.code == 6550 ? packageError_ : e;
      if (packageError_.code != 6550 && !noted.isEmpty()) error.message = noted.join(u'\n') + u'\n' + e.message;
      return false;
    }
    if (!noted.isEmpty()) {
      if (ps) ps->stamp.clear();
      error = PlError();
      error.code = 6550;
      error.message = noted.join(u'\n');
      return false;
    }
    return true;
  }
  if (!si.found || (si.type != QLatin1String("PROCEDURE") && si.type != QLatin1String("FUNCTION"))) return true;
  // compiled again on its call, from its source
  auto forget = [&] {
    SessionState& st = host_.state();
    auto it = st.units.find(si.owner + u'.' + si.name);
    if (it != st.units.end()) {
      st.retired.push_back(std::move(it->second.second));
      st.units.erase(it);
    }
  };
  // compiled from its source: what the session compiled before may name objects gone since
  forget();
  try {
    Unit* u = storedUnit(si, 0, 0);
    checkSub(u->sub.get(), nullptr);
  } catch (PlError& e) {
    forget();
    if (e.code != 6550) return true;
    error = e;
    if (!noted.isEmpty()) error.message = noted.join(u'\n') + u'\n' + e.message;
    return false;
  }
  if (!noted.isEmpty()) {
    forget();
    error = PlError();
    error.code = 6550;
    error.message = noted.join(u'\n');
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- checking a block before it runs

void Interp::checkStored(Unit* u, Ex* e) {
  // another unit's errors are its own: the caller sees only that it is invalid
  NotNoting other(this, u->owner + u'.' + u->name);
  try {
    checkSub(u->sub.get(), nullptr);
  } catch (PlError& er) {
    if (er.code != 6550) throw;
    u->sub->checked = false;
    // the unit may still be referred to further up: retired, not destroyed
    const QString owner = u->owner, name = u->name;
    SessionState& st = host_.state();
    auto it = st.units.find(owner + u'.' + name);
    if (it != st.units.end()) {
      st.retired.push_back(std::move(it->second.second));
      st.units.erase(it);
    }
    compileError(e->line, e->col, QStringLiteral("PLS-00905: object %1.%2 is invalid").arg(owner, name));
  }
}

void Interp::checkDecls(Block* b, Frame* f) {
  for (const QString& n : b->order) {
    const Decl& d = b->names[n];
    // a declaration's error is noted and the compiler goes on with the next
    try {
      switch (d.kind) {
        case Decl::Var:
          try {
            resolveType(d.var->type, f);
            resolveExpr(d.var->init.get(), f);
            if (d.var->init && d.var->type.spec.b != TypeSpec::Any) {
              const int fam = family(d.var->init.get());
              if (fam == 4 && d.var->type.spec.b != TypeSpec::Boolean)
                compileError(d.var->line, d.var->col, QStringLiteral("PLS-00382: expression is of wrong type"));
            }
          } catch (PlError& e) {
            // a declaration that does not compile is an item ignored, where it is declared
            static const QRegularExpression tail(QStringLiteral("\nORA-06550: line \\d+, column \\d+:\nPL/SQL: Statement ignored$"));
            if (e.code == 6550)
              e.message.replace(tail, QStringLiteral("\nORA-06550: line %1, column %2:\nPL/SQL: Item ignored").arg(d.var->line).arg(d.var->col));
            if (!noteDeclError(e)) throw;
            d.var->brokenUse = QStringLiteral("PLS-00320: the declaration of the type of this expression is incomplete or malformed");
          }
          break;
        case Decl::Type:
          resolveTypeDecl(d.type, f);
          break;
        case Decl::Cursor: {
          CursorDecl* cd = d.cursor;
          if (!cd->scopePrepared) {
            for (Param& p : cd->params) {
              auto vd = std::make_unique<VarDecl>();
              vd->name = p.name;
              vd->type = p.type;
              vd->constant = true;
              vd->isParam = true;
              Decl pd;
              pd.kind = Decl::Var;
              pd.var = vd.get();
              cd->scope->names.insert(p.name, pd);
              cd->scope->vars.push_back(std::move(vd));
            }
            prepare(cd->scope.get(), nullptr);
            cd->scopePrepared = true;
          }
          Frame scope(cd->scope.get(), f, f->unit);
          for (auto& v : cd->scope->vars) resolveType(v->type, &scope);
          for (auto& p : cd->params) resolveExpr(p.def.get(), f);
          if (cd->query) {
            compileSql(*cd->query, &scope);
            try {
              checkStaticSql(*cd->query, &scope, nullptr, false, cd->query->line, cd->query->col);
            } catch (PlError&) {
              cd->broken = true;
              throw;
            }
          }
          break;
        }
        case Decl::Sub:
          for (SubDecl* s : d.subs) {
            try {
              SubDecl* impl = s->body ? s : s->impl;
              for (auto& p : s->params) {
                resolveType(p.type, f);
                resolveExpr(p.def.get(), f);
              }
              if (s->function) resolveType(s->ret, f);
              if (impl && impl != s) {
                for (auto& p : impl->params) resolveType(p.type, f);
                if (impl->function) resolveType(impl->ret, f);
              }
            } catch (PlError& e) {
              // a subprogram's heading that does not compile is a declaration ignored, where it begins
              static const QRegularExpression tail(QStringLiteral("\nORA-06550: line \\d+, column \\d+:\nPL/SQL: Statement ignored$"));
              if (e.code == 6550)
                e.message.replace(tail, QStringLiteral("\nORA-06550: line %1, column %2:\nPL/SQL: Declaration ignored").arg(s->line).arg(s->col));
              throw;
            }
          }
          break;
        case Decl::Exception:
          break;
      }
    } catch (PlError& e) {
      if (!noteDeclError(e)) throw;
    }
  }
  // bodies of local subprograms: checked with a frame of their own
  for (auto& s : b->subs) {
    if (!s->body) continue;
    checkSub(s.get(), f);
  }
}

void Interp::checkSub(SubDecl* s, Frame* parent) {
  if (s->checked) return;
  s->checked = true;
  const QStringList outerLoops = loopLabels_;
  loopLabels_.clear();
  struct Restore {
    QStringList& l;
    QStringList keep;
    ~Restore() { l = keep; }
  } restore{loopLabels_, outerLoops};
  prepare(s->body.get(), &s->params);
  Frame sf(s->body.get(), parent, s->unit ? s->unit : (parent ? parent->unit : nullptr));
  checkBlock(s->body.get(), &sf, true);
}

void Interp::checkBlock(Block* b, Frame* f, bool alreadyPrepared) {
  if (!alreadyPrepared) prepare(b, nullptr);
  checkDecls(b, f);
  checkStmts(b->body, f);
  for (Handler& h : b->handlers) {
    for (const QString& n : h.names) {
      Resolved r;
      if (n == QLatin1String("OTHERS")) {
        r.kind = Resolved::None;
      } else {
        Ex probe;
        probe.k = XK::Name;
        probe.parts = n.split(u'.');
        probe.line = h.line;
        resolveName(&probe, f);
        if (probe.res.kind != Resolved::Exception)
          compileError(h.line, 1, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(n));
        r = probe.res;
      }
      h.res.push_back(r);
    }
    checkStmts(h.body, f);
  }
}

void Interp::checkTarget(Ex* t, Frame* f) {
  resolveExpr(t, f);
  if (t->k == XK::Bind) return;
  if (t->k == XK::Name && t->res.kind == Resolved::Builtin && t->res.text == QLatin1String("DBMS_DEBUG.DEFAULT_TIMEOUT")) return;
  if (t->k != XK::Name || (t->res.kind != Resolved::Local && t->res.kind != Resolved::Global))
    compileError(t->line, t->col, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(t->parts.join(u'.')));
  if (t->res.var && t->res.var->constant)
    compileError(t->line, t->col, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(t->parts.join(u'.')));
}

void Interp::checkStmts(std::vector<StmtP>& body, Frame* f) {
  for (auto& sp : body) {
    if (!noted_) {
      checkStmt(sp.get(), f);
      continue;
    }
    // a statement with an error is ignored and the compiler goes on with the next
    const qsizetype labels = loopLabels_.size();
    try {
      checkStmt(sp.get(), f);
    } catch (PlError& e) {
      if (e.code != 6550 || e.compileTime) throw;
      while (loopLabels_.size() > labels) loopLabels_.removeLast();
      static const QRegularExpression one(QStringLiteral("^ORA-06550: line (\\d+), column (\\d+):\n([^\n]*)\nORA-06550: line \\d+, column \\d+:\nPL/SQL: Statement ignored$"));
      const auto m = one.match(e.message);
      // the error where the checker found it; "Statement ignored" where the statement begins
      noted_->append(m.hasMatch() ? QStringLiteral("ORA-06550: line %1, column %2:\n%3\nORA-06550: line %4, column %5:\nPL/SQL: Statement ignored")
                                        .arg(m.captured(1), m.captured(2), m.captured(3))
                                        .arg(sp->line)
                                        .arg(sp->col)
                                  : e.message);
    }
  }
}

void Interp::checkStmt(Stmt* s, Frame* f) {
  {
    switch (s->k) {
      case SK::Assign:
        checkTarget(s->target.get(), f);
        resolveExpr(s->e.get(), f);
        break;
      case SK::Call:
        resolveExpr(s->e.get(), f);
        if (s->e->res.kind == Resolved::LocalSub && s->e->res.subs[0]->function)
          compileError(s->line, s->col, QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(s->e->parts.last()));
        // a name that is no SQL function either is one never declared
        if (s->e->res.kind == Resolved::SqlFunction && !sql::isBuiltinFunction(s->e->parts.last()))
          compileError(s->line, s->col, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(s->e->parts.last()));
        if (s->e->res.kind == Resolved::Local || s->e->res.kind == Resolved::Global || s->e->res.kind == Resolved::SqlFunction)
          compileError(s->line, s->col, QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(s->e->parts.last()));
        for (size_t i = 0; s->e->res.kind == Resolved::LocalSub && i < s->e->args.size(); ++i) {}
        break;
      case SK::If: case SK::Case:
        resolveExpr(s->e.get(), f);
        for (auto& c : s->conds) resolveExpr(c.get(), f);
        for (auto& b : s->bodies) checkStmts(b, f);
        break;
      case SK::Loop: case SK::While:
        resolveExpr(s->e.get(), f);
        loopLabels_ << s->label;
        checkStmts(s->bodies[0], f);
        loopLabels_.removeLast();
        break;
      case SK::ForNum: {
        resolveExpr(s->lo.get(), f);
        resolveExpr(s->hi.get(), f);
        Block* sc = s->block.get();
        if (!sc->prepared) {
          auto vd = std::make_unique<VarDecl>();
          vd->name = s->var;
          vd->type.spec = TypeSpec::of(TypeSpec::PlsInt);
          vd->constant = true;
          Decl d;
          d.kind = Decl::Var;
          d.var = vd.get();
          sc->names.insert(s->var, d);
          sc->vars.push_back(std::move(vd));
          prepare(sc, nullptr);
        }
        Frame lf(sc, f, f->unit);
        loopLabels_ << s->label;
        checkStmts(s->bodies[0], &lf);
        loopLabels_.removeLast();
        break;
      }
      case SK::ForCursor: {
        Block* sc = s->block.get();
        std::vector<SqlColumn> cols;
        QString brokenUse;
        if (s->sql) {
          compileSql(*s->sql, f);
          try {
            checkStaticSql(*s->sql, f, nullptr, false, s->sql->line, s->sql->col);
            std::vector<Value> nulls(s->sql->binds.size());
            cols = host_.exec(QStringLiteral("SELECT * FROM (") + describable(s->sql->sql) + QStringLiteral(") WHERE 1 = 0"), nulls, 0).cols;
          } catch (PlError& e) {
            // the loop's body is still compiled; its record stands for no row
            if (!noteDeclError(e)) throw;
            brokenUse = QStringLiteral("PLS-00364: loop index variable '%1' use is invalid").arg(s->var);
          }
        } else {
          Ex probe;
          probe.k = XK::Name;
          probe.parts = QStringList{s->name};
          probe.line = s->line;
          probe.col = s->col;
          resolveName(&probe, f);
          if (probe.res.kind != Resolved::Cursor && probe.res.kind != Resolved::PkgCursor)
            compileError(s->line, s->col, QStringLiteral("PLS-00456: item '%1' is not a cursor").arg(s->name));
          s->res = probe.res;
          for (auto& a : s->cursorArgs) resolveExpr(a.e.get(), f);
          cols = cursorColumns(probe.res.cursor, probe.res.kind == Resolved::PkgCursor ? probe.res.pkg->frame.get() : frameAt(f, probe.res.up));
          if (probe.res.cursor->broken) brokenUse = QStringLiteral("PLS-00364: loop index variable '%1' use is invalid").arg(s->var);
        }
        if (!sc->prepared) {
          auto vd = std::make_unique<VarDecl>();
          vd->name = s->var;
          vd->brokenUse = brokenUse;
          vd->type.spec = recordOf(cols);
          Decl d;
          d.kind = Decl::Var;
          d.var = vd.get();
          sc->names.insert(s->var, d);
          sc->vars.push_back(std::move(vd));
          prepare(sc, nullptr);
        }
        Frame lf(sc, f, f->unit);
        loopLabels_ << s->label;
        checkStmts(s->bodies[0], &lf);
        loopLabels_.removeLast();
        break;
      }
      case SK::Exit: case SK::Continue:
        if (loopLabels_.empty())
          compileError(s->line, s->col, QStringLiteral("PLS-00376: illegal EXIT/CONTINUE statement; it must appear inside a loop"));
        if (!s->label.isEmpty() && !loopLabels_.contains(s->label))
          compileError(s->line, s->col, QStringLiteral("PLS-00373: EXIT label '%1' must label a LOOP statement").arg(s->label));
        resolveExpr(s->e.get(), f);
        break;
      case SK::Return:
        resolveExpr(s->e.get(), f);
        break;
      case SK::Raise:
        if (!s->name.isEmpty()) {
          Ex probe;
          probe.k = XK::Name;
          probe.parts = s->name.split(u'.');
          probe.line = s->line;
          probe.col = s->col;
          resolveName(&probe, f);
          if (probe.res.kind != Resolved::Exception)
            compileError(s->line, s->col, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(s->name));
          s->res = probe.res;
        }
        break;
      case SK::Block: {
        Frame bf(s->block.get(), f, f->unit);
        prepare(s->block.get(), nullptr);
        checkBlock(s->block.get(), &bf, true);
        break;
      }
      case SK::Sql: case SK::SelectInto:
        compileSql(*s->sql, f);
        if (s->k == SK::SelectInto) checkIntoTargets(s, f);
        else for (auto& t : s->into) checkTarget(t.get(), f);
        checkStaticSql(*s->sql, f, s->k == SK::SelectInto ? &s->into : nullptr, s->bulk, s->line, s->col);
        if (!s->retVerb.isEmpty() && !s->retPre && !s->retPost) {
          const DmlShape d = dmlShape(s->retVerb, s->sql->text);
          if (!d.ok) refusePl(QStringLiteral("RETURNING INTO of this statement"));
          const QString where = d.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + d.where;
          auto made = [&](const QString& text) {
            auto q = std::make_unique<SqlText>();
            q->text = text;
            q->line = s->line;
            q->col = s->col;
            compileSql(*q, f);
            return q;
          };
          if (s->retVerb != QLatin1String("INSERT"))
            s->retPre = made(QStringLiteral("SELECT ROWID%1 FROM %2%3")
                                 .arg(s->retVerb == QLatin1String("DELETE") ? QStringLiteral(", ") + s->retExprs : QString(), d.table, where));
          if (s->retVerb != QLatin1String("DELETE"))
            s->retPost = made(QStringLiteral("SELECT %1 FROM %2 WHERE ROWID = %3").arg(s->retExprs, d.table, kRowidMarker));
        }
        break;
      case SK::Open: case SK::Fetch: case SK::Close: {
        if (!s->target) {
          auto probe = std::make_unique<Ex>();
          probe->k = XK::Name;
          probe->parts = s->name.split(u'.');
          probe->line = s->line;
          probe->col = s->col;
          resolveName(probe.get(), f);
          if (probe->res.kind == Resolved::Local || probe->res.kind == Resolved::Global) s->target = std::move(probe);
          else s->res = probe->res;
        } else {
          resolveExpr(s->target.get(), f);
        }
        const bool variable = bool(s->target);
        if (variable) {
          // a cursor variable: a local or package variable of a REF CURSOR type, or a host's
          const Resolved& r = s->target->res;
          if (r.kind != Resolved::Bind && (!r.var || !r.fields.isEmpty() || s->target->call ||
                                           resolveType(r.var->type, r.kind == Resolved::Local ? r.frameOf : r.pkg->frame.get()).b != TypeSpec::RefCursor))
            compileError(s->line, s->col, QStringLiteral("PLS-00456: item '%1' is not a cursor").arg(s->name));
          if (s->k == SK::Open && !s->sql && !s->e)
            compileError(s->line, s->col, QStringLiteral("PLS-00382: expression is of wrong type"));
          if (s->k == SK::Open && r.var && r.var->isParam && r.var->constant)
            compileError(s->line, s->col, QStringLiteral("PLS-00361: IN cursor '%1' cannot be OPEN'ed").arg(s->name));
        } else if (s->res.kind != Resolved::Cursor && s->res.kind != Resolved::PkgCursor) {
          compileError(s->line, s->col, QStringLiteral("PLS-00456: item '%1' is not a cursor").arg(s->name));
        } else if (s->k == SK::Open && (s->sql || s->e)) {
          compileError(s->line, s->col, QStringLiteral("PLS-00382: expression is of wrong type"));
        }
        if (s->sql) {
          compileSql(*s->sql, f);
          checkStaticSql(*s->sql, f, nullptr, false, s->line, s->col);
        }
        if (s->sql && variable && s->k == SK::Open && s->target->res.kind != Resolved::Bind && s->target->res.var) {
          // a strong cursor variable takes only a query of its RETURN row: the
          // compiler types the query, so the unit is created with the error
          const Resolved& r = s->target->res;
          const TypeSpec declared = resolveType(r.var->type, r.kind == Resolved::Local ? r.frameOf : r.pkg->frame.get());
          std::vector<SqlColumn> cols;
          const QString schema = f && f->unit ? f->unit->owner : QString();
          if (declared.rec && host_.describeQuery(s->sql->sql, schema, cols) && !rowFitsReturnType(*declared.rec, cols))
            compileError(s->line, s->col, QStringLiteral("PLS-00382: expression is of wrong type"));
        }
        if (s->e) resolveExpr(s->e.get(), f);
        for (auto& [mode, ex] : s->usingArgs) {
          if (mode) refusePl(QStringLiteral("OUT binds of OPEN FOR"));
          resolveExpr(ex.get(), f);
        }
        for (auto& a : s->cursorArgs) resolveExpr(a.e.get(), f);
        if (s->k == SK::Fetch) checkIntoTargets(s, f);
        else for (auto& t : s->into) checkTarget(t.get(), f);
        if (s->limit) resolveExpr(s->limit.get(), f);
        break;
      }
      case SK::ExecImmediate:
        resolveExpr(s->e.get(), f);
        for (auto& t : s->into) checkTarget(t.get(), f);
        for (auto& [mode, ex] : s->usingArgs) {
          if (mode) checkTarget(ex.get(), f);
          else resolveExpr(ex.get(), f);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace kx::db::sim::pl
