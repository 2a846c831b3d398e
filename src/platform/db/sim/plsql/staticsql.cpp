#include "platform/db/sim/plsql/staticsql.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/security/simprivs.h"
#include "platform/db/sim/sql/frontend.h"
#include "platform/db/sim/sql/storecatalog.h"
#include "platform/db/sqllex.h"
#include <sqlite3.h>

namespace kx::db::sim::pl {

namespace {

bool anyRow(sqlite3* conn, const char* sql, const QStringList& args) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(conn, sql, -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return false;
  }
  std::vector<QByteArray> keep;
  keep.reserve(size_t(args.size()));
  for (int i = 0; i < args.size(); ++i) {
    keep.push_back(args[i].toUtf8());
    sqlite3_bind_text(st, i + 1, keep.back().constData(), int(keep.back().size()), SQLITE_STATIC);
  }
  const bool found = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return found;
}

// A system privilege granted to the user itself or to PUBLIC, not through a role.
bool directSystemPrivilege(sqlite3* conn, const QString& user, const QString& priv) {
  return anyRow(conn, "SELECT 1 FROM main.DBA_SYS_PRIVS WHERE GRANTEE IN (?1, 'PUBLIC') AND PRIVILEGE = ?2 LIMIT 1", {user, priv});
}

// An object privilege on owner.object granted to the user itself or to
// PUBLIC (priv empty: any of them), or the matching ANY TABLE privilege.
bool directObjectPrivilege(sqlite3* conn, const QString& user, const QString& owner, const QString& object, const QString& priv) {
  if (priv.isEmpty()) {
    if (anyRow(conn, "SELECT 1 FROM main.DBA_TAB_PRIVS WHERE GRANTEE IN (?1, 'PUBLIC') AND OWNER = ?2 AND TABLE_NAME = ?3 LIMIT 1", {user, owner, object}) ||
        anyRow(conn, "SELECT 1 FROM main.DBA_COL_PRIVS WHERE GRANTEE IN (?1, 'PUBLIC') AND OWNER = ?2 AND TABLE_NAME = ?3 LIMIT 1", {user, owner, object}))
      return true;
    for (const char* any : {"SELECT ANY TABLE", "INSERT ANY TABLE", "UPDATE ANY TABLE", "DELETE ANY TABLE", "READ ANY TABLE"})
      if (directSystemPrivilege(conn, user, QString::fromLatin1(any))) return true;
    return false;
  }
  if (anyRow(conn, "SELECT 1 FROM main.DBA_TAB_PRIVS WHERE GRANTEE IN (?1, 'PUBLIC') AND OWNER = ?2 AND TABLE_NAME = ?3 AND PRIVILEGE = ?4 LIMIT 1",
             {user, owner, object, priv}))
    return true;
  return directSystemPrivilege(conn, user, priv + QStringLiteral(" ANY TABLE"));
}

// Whether the owner of a stored unit sees the object the catalog found.
bool ownerSees(sqlite3* conn, const QString& user, const sql::TableRef& t) {
  if (user == QLatin1String("SYS") || t.owner == user) return true;
  if (t.dictionary)
    return privs::isPublicDictionaryView(t.table) || directSystemPrivilege(conn, user, QStringLiteral("SELECT ANY DICTIONARY")) ||
           directObjectPrivilege(conn, user, QStringLiteral("SYS"), t.table, QStringLiteral("SELECT"));
  return directObjectPrivilege(conn, user, t.owner, t.table, QString());
}

// Where an invalid identifier stands: the front-end may point at the
// clause that names it (an UPDATE's table for a SET column); the
// compiler points at the name itself.
int identifierAt(const QString& sql, const QString& message, int pos) {
  const qsizetype a = message.indexOf(u'"'), b = message.lastIndexOf(u'"');
  if (a < 0 || b <= a) return pos;
  // "A"."B": the last part's name
  const qsizetype lastOpen = message.lastIndexOf(u'"', b - 1);
  const QString name = message.mid(lastOpen + 1, b - lastOpen - 1);
  for (const auto& t : lex::tokenize(sql)) {
    if (t.pos < pos) continue;
    const QString w = t.text(sql);
    if ((t.kind == lex::Tok::Ident && w.toUpper() == name) || (t.kind == lex::Tok::QIdent && w.mid(1, w.size() - 2) == name)) return t.pos;
  }
  return pos;
}

// Where a comparison of types that never meet is reported: the compiler
// points at the operand it could not convert, the front-end may point at
// the comparison's operator.
int operandAt(const QString& sql, int pos) {
  static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("^="), QStringLiteral("<"),
                                  QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
  bool next = false;
  for (const auto& t : lex::tokenize(sql)) {
    if (t.kind == lex::Tok::Space || t.kind == lex::Tok::Comment) continue;
    if (next) return t.pos;
    if (t.pos == pos) {
      if (t.kind != lex::Tok::Op || !ops.contains(t.text(sql))) return pos;
      next = true;
    }
  }
  return pos;
}

// A variable's type as the SQL front-end types its bind; Unknown where SQL
// has no such type (BOOLEAN, records, collections).
sql::Type sqlTypeOf(const TypeSpec& t) {
  sql::Type out;
  switch (t.b) {
    case TypeSpec::Number: case TypeSpec::PlsInt:
      out.kind = sql::Type::Number;
      out.precision = t.prec;
      out.scale = t.scale;
      break;
    case TypeSpec::Varchar2: case TypeSpec::Char:
      out.kind = t.b == TypeSpec::Char ? sql::Type::Char : sql::Type::Varchar2;
      // a PL/SQL string may be longer than a SQL one: as long as SQL's longest
      out.length = t.len > 0 && t.len < 4000 ? t.len : 4000;
      break;
    case TypeSpec::Date: out.kind = sql::Type::Date; break;
    case TypeSpec::Timestamp: out.kind = sql::Type::Timestamp; break;
    case TypeSpec::Raw: out.kind = sql::Type::Raw; break;
    case TypeSpec::Clob: out.kind = sql::Type::Clob; break;
    default: break;
  }
  return out;
}

// Every bind of the statement typed as its variable is declared: each
// :KXn stands as CAST(:KXn AS its type), which the front-end types as it
// types a value of that type where it stands.
struct BindTyper {
  const std::vector<TypeSpec>& types;

  void expr(sql::ExprPtr& e) {
    if (!e) return;
    if (e->kind == sql::EK::Bind) {
      bool ok = false;
      const int n = e->text.startsWith(QLatin1String("KX")) ? e->text.mid(2).toInt(&ok) : 0;
      if (!ok || n < 1 || size_t(n) > types.size()) return;
      const sql::Type t = sqlTypeOf(types[size_t(n) - 1]);
      if (!t.known()) return;
      auto cast = std::make_unique<sql::Expr>();
      cast->kind = sql::EK::Cast;
      cast->pos = e->pos;
      cast->castType = t;
      cast->args.push_back(std::move(e));
      e = std::move(cast);
      return;
    }
    for (auto& a : e->args) expr(a);
    query(e->sub.get());
    if (e->over) {
      for (auto& p : e->over->partition) expr(p);
      order(e->over->order);
    }
    if (e->withinGroup) order(*e->withinGroup);
  }
  void order(std::vector<sql::OrderItem>& items) {
    for (auto& o : items) expr(o.expr);
  }
  void table(sql::TableRef* t) {
    if (!t) return;
    query(t->sub.get());
    table(t->left.get());
    table(t->right.get());
    expr(t->on);
  }
  void query(sql::Query* q) {
    if (!q) return;
    for (auto& c : q->with) query(c.query.get());
    if (sql::Block* b = q->block.get()) {
      for (auto& it : b->items) expr(it.expr);
      for (auto& t : b->from) table(t.get());
      expr(b->where);
      expr(b->startWith);
      expr(b->connectBy);
      for (auto& g : b->groupBy) expr(g);
      expr(b->having);
    }
    query(q->left.get());
    query(q->right.get());
    order(q->orderBy);
    expr(q->offset);
    expr(q->fetch);
  }
  void statement(sql::Statement& s) {
    query(s.query.get());
    table(s.target.get());
    for (auto& v : s.values) expr(v);
    for (auto& it : s.set) expr(it.value);
    expr(s.where);
    for (auto& r : s.returning) expr(r);
  }
};

// The errors the compiler reports for static SQL; what else the front-end
// raises is left for the statement's run.
bool compilerReports(int code) {
  switch (code) {
    case 904: case 913: case 918: case 932: case 934: case 937: case 942: case 947: case 979: case 1031: case 1789: case 1790:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool checkStaticSqlInStore(void* impl, sqlite3* conn, const QString& text, const QString& owner, const QString& sessionSchema,
                           const std::vector<TypeSpec>& binds, SqlProblem& out) {
  const QString verb = lex::firstKeyword(text);
  if (verb != QLatin1String("SELECT") && verb != QLatin1String("WITH") && verb != QLatin1String("INSERT") && verb != QLatin1String("UPDATE") &&
      verb != QLatin1String("DELETE"))
    return false;
  auto* d = static_cast<Server::Impl*>(impl);
  sql::Catalog cat = sql::storeCatalog(d, conn, owner.isEmpty() ? sessionSchema : owner);
  // interval variables are the front-end's interval binds
  for (size_t i = 0; i < binds.size(); ++i)
    if (binds[i].b == TypeSpec::IntervalYM || binds[i].b == TypeSpec::IntervalDS)
      cat.intervalBinds.insert(QStringLiteral("KX%1").arg(i + 1), binds[i].b == TypeSpec::IntervalYM ? 1 : 2);
  if (!owner.isEmpty()) {
    // what the owner holds only through a role is not there for the unit
    auto found = cat.findTable;
    cat.findTable = [found, conn, owner](const QString& schema, const QString& name, sql::TableRef& ref) {
      return found(schema, name, ref) && ownerSees(conn, owner, ref);
    };
  }
  sql::Statement st;
  out = SqlProblem();
  try {
    st = sql::parseStatement(text);
    BindTyper{binds}.statement(st);
    sql::resolveStatement(st, cat);
  } catch (const sql::SqlError& e) {
    if (!compilerReports(e.code)) return false;
    out.code = e.code;
    out.text = e.text;
    out.pos = e.pos < 0 ? e.pos : e.code == 904 ? identifierAt(text, e.text, e.pos) : e.code == 932 ? operandAt(text, e.pos) : e.pos;
    return true;
  } catch (const sql::NotHandled&) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
  if (st.kind == sql::Statement::Select && st.query) out.columns = int(st.query->columns.size());
  if (!owner.isEmpty() && st.target && st.kind != sql::Statement::Select && !st.target->dictionary && st.target->owner != owner &&
      owner != QLatin1String("SYS")) {
    // seen through one privilege, changed only with its own
    const QString priv = st.kind == sql::Statement::Insert ? QStringLiteral("INSERT")
                         : st.kind == sql::Statement::Update ? QStringLiteral("UPDATE") : QStringLiteral("DELETE");
    if (!directObjectPrivilege(conn, owner, st.target->owner, st.target->table, priv)) {
      out.code = 1031;
      out.text = QStringLiteral("insufficient privileges");
      out.pos = st.target->namePos;
    }
  }
  return true;
}

}  // namespace kx::db::sim::pl
