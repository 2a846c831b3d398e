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
                           const QHash<QString, int>& intervals, SqlProblem& out) {
  const QString verb = lex::firstKeyword(text);
  if (verb != QLatin1String("SELECT") && verb != QLatin1String("WITH") && verb != QLatin1String("INSERT") && verb != QLatin1String("UPDATE") &&
      verb != QLatin1String("DELETE"))
    return false;
  auto* d = static_cast<Server::Impl*>(impl);
  sql::Catalog cat = sql::storeCatalog(d, conn, owner.isEmpty() ? sessionSchema : owner);
  cat.intervalBinds = intervals;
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
    sql::resolveStatement(st, cat);
  } catch (const sql::SqlError& e) {
    if (!compilerReports(e.code)) return false;
    out.code = e.code;
    out.text = e.text;
    out.pos = e.code == 904 && e.pos >= 0 ? identifierAt(text, e.text, e.pos) : e.pos;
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
