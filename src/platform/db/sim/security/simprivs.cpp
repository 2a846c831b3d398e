#include "platform/db/sim/security/simprivs.h"
#include "platform/db/dberror.h"
#include "platform/db/sqllex.h"
#include <sqlite3.h>
#include <cstring>

namespace kx::db::sim::privs {

namespace {

// What one user holds, read once from the dictionary and kept until the
// grants change.
struct PrivSnap {
  bool all = false;                           // SYS
  QSet<QString> roles;                        // enabled roles, PUBLIC among them
  QSet<QString> sys;                          // system privileges
  QSet<QString> sysAdmin;                     // ... held WITH ADMIN OPTION
  QSet<QString> roleAdmin;                    // roles held WITH ADMIN OPTION
  QHash<QString, QSet<QString>> obj;          // "OWNER\1OBJECT" -> privileges on the object
  QHash<QString, QSet<QString>> col;          // "OWNER\1OBJECT\1COLUMN" -> privileges on the column
  QSet<QByteArray> touched;                   // "OWNER\1OBJECT" with any privilege on it or a column of it
  mutable QHash<QByteArray, bool> seesAllOfType;   // an ANY privilege shows every object of the type
};

struct PrivCache {
  // which names are views, per database, while no DDL ran (storeEpoch) and the server was not reopened
  struct Views {
    sqlite3* db = nullptr;
    quint64 storeEpoch = 0;
    int generation = -1;
    std::map<QString, bool> known;   // "db\1name"
  } views;
  quint64 epoch = 0;
  qint64 changes = -1;
  std::map<QString, std::shared_ptr<PrivSnap>> byUser;   // by user, or "user\2sid" for a session
  // The roles granted to the user each session enabled at logon or by SET
  // ROLE: role grants reach a session only then.
  std::map<int, QStringList> sessionRoles;
  std::shared_ptr<PrivSnap> last;   // the snapshot asked for last, and whose
  QString lastUser;
  int lastSid = -1;
};

// The session the privilege queries of this thread answer for (SessionScope).
struct PrivScopeData {
  Server::Impl* d;
  QString user;
  int sid;
};
thread_local const PrivScopeData* privTlsScope = nullptr;

std::shared_ptr<PrivCache> privCacheOf(Server::Impl* d) {
  auto cache = std::static_pointer_cast<PrivCache>(d->privCache);
  if (!cache) {
    cache = std::make_shared<PrivCache>();
    d->privCache = cache;
  }
  return cache;
}

QString privKey(const QString& a, const QString& b) { return a + QChar(1) + b; }

QString privColText(sqlite3_stmt* st, int i) {
  const auto* p = sqlite3_column_text(st, i);
  return p ? QString::fromUtf8(reinterpret_cast<const char*>(p), sqlite3_column_bytes(st, i)) : QString();
}

// Runs a query on the server's connection; a table the version lacks is no rows.
template <class F>
void privEachRow(Server::Impl* d, const char* sql, F f) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(d->db, sql, -1, &st, nullptr) != SQLITE_OK) return;
  while (sqlite3_step(st) == SQLITE_ROW) f(st);
  sqlite3_finalize(st);
}

// roots: the roles a session enabled; null: every role granted to the user
std::shared_ptr<PrivSnap> privBuildSnap(Server::Impl* d, const QString& user, const QStringList* roots) {
  auto s = std::make_shared<PrivSnap>();
  s->all = user == QLatin1String("SYS");
  std::multimap<QString, QString> grants;
  std::vector<std::pair<QString, QString>> adminRoles;
  privEachRow(d, "SELECT GRANTEE, GRANTED_ROLE, ADMIN_OPTION FROM main.DBA_ROLE_PRIVS", [&](sqlite3_stmt* st) {
    grants.emplace(privColText(st, 0), privColText(st, 1));
    if (privColText(st, 2) == QLatin1String("YES")) adminRoles.emplace_back(privColText(st, 0), privColText(st, 1));
  });
  QStringList todo{QStringLiteral("PUBLIC")};
  if (roots) {
    for (const QString& r : *roots) { s->roles.insert(r); todo << r; }
  } else {
    todo << user;
  }
  s->roles.insert(QStringLiteral("PUBLIC"));
  while (!todo.isEmpty()) {
    const QString g = todo.takeLast();
    for (auto [it, end] = grants.equal_range(g); it != end; ++it)
      if (!s->roles.contains(it->second)) {
        s->roles.insert(it->second);
        todo << it->second;
      }
  }
  auto holds = [&](const QString& grantee) { return grantee == user || s->roles.contains(grantee); };
  for (const auto& [grantee, role] : adminRoles)
    if (holds(grantee)) s->roleAdmin.insert(role);
  privEachRow(d, "SELECT GRANTEE, PRIVILEGE, ADMIN_OPTION FROM main.DBA_SYS_PRIVS", [&](sqlite3_stmt* st) {
    if (!holds(privColText(st, 0))) return;
    s->sys.insert(privColText(st, 1));
    if (privColText(st, 2) == QLatin1String("YES")) s->sysAdmin.insert(privColText(st, 1));
  });
  privEachRow(d, "SELECT GRANTEE, OWNER, TABLE_NAME, PRIVILEGE FROM main.DBA_TAB_PRIVS", [&](sqlite3_stmt* st) {
    if (!holds(privColText(st, 0))) return;
    const QString k = privKey(privColText(st, 1), privColText(st, 2));
    s->obj[k].insert(privColText(st, 3));
    s->touched.insert(k.toUtf8());
  });
  privEachRow(d, "SELECT GRANTEE, OWNER, TABLE_NAME, COLUMN_NAME, PRIVILEGE FROM main.DBA_COL_PRIVS", [&](sqlite3_stmt* st) {
    if (!holds(privColText(st, 0))) return;
    const QString k = privKey(privColText(st, 1), privColText(st, 2));
    s->col[privKey(k, privColText(st, 3))].insert(privColText(st, 4));
    s->touched.insert(k.toUtf8());
  });
  return s;
}

// sid < 0: the session of the thread's SessionScope when it is the user's
const PrivSnap& privSnap(Server::Impl* d, const QString& user, int sid = -1) {
  PrivCache* cache = d->privCache ? static_cast<PrivCache*>(d->privCache.get()) : privCacheOf(d).get();
  if (sid < 0) sid = privTlsScope && privTlsScope->d == d && privTlsScope->user == user ? privTlsScope->sid : 0;
  // the epoch counts changes made through this module and the fixtures;
  // the change count of the server's connection catches the rest
  const qint64 changes = sqlite3_total_changes64(d->db);
  if (cache->epoch != d->privEpoch || cache->changes != changes) {
    cache->byUser.clear();
    cache->last.reset();
    cache->epoch = d->privEpoch;
    cache->changes = changes;
  }
  // the rows of one view ask for the same session again and again
  if (cache->last && cache->lastSid == sid && cache->lastUser == user) return *cache->last;
  const auto roles = sid > 0 ? cache->sessionRoles.find(sid) : cache->sessionRoles.end();
  std::shared_ptr<PrivSnap>* slot;
  if (roles == cache->sessionRoles.end()) {
    slot = &cache->byUser[user];
    if (!*slot) *slot = privBuildSnap(d, user, nullptr);
  } else {
    slot = &cache->byUser[user + QChar(2) + QString::number(sid)];
    if (!*slot) *slot = privBuildSnap(d, user, &roles->second);
  }
  cache->last = *slot;
  cache->lastUser = user;
  cache->lastSid = sid;
  return **slot;
}

bool privIsSysOwned(const QString& owner) { return owner == QLatin1String("SYS"); }

// The ANY privileges that open objects of a type to a statement doing priv.
QStringList privAnyFor(const QString& type, const QString& priv) {
  const QString t = type.isEmpty() ? QStringLiteral("TABLE") : type;
  if (t == QLatin1String("SEQUENCE")) {
    if (priv == QLatin1String("SELECT")) return {QStringLiteral("SELECT ANY SEQUENCE")};
    if (priv == QLatin1String("ALTER")) return {QStringLiteral("ALTER ANY SEQUENCE")};
    return {};
  }
  if (t == QLatin1String("PROCEDURE") || t == QLatin1String("FUNCTION") || t == QLatin1String("PACKAGE") || t == QLatin1String("PACKAGE BODY")) {
    if (priv == QLatin1String("EXECUTE")) return {QStringLiteral("EXECUTE ANY PROCEDURE")};
    if (priv == QLatin1String("DEBUG")) return {QStringLiteral("DEBUG ANY PROCEDURE")};
    return {};
  }
  if (t == QLatin1String("TYPE") || t == QLatin1String("TYPE BODY")) {
    if (priv == QLatin1String("EXECUTE")) return {QStringLiteral("EXECUTE ANY TYPE")};
    return {};
  }
  if (t == QLatin1String("DIRECTORY") || t == QLatin1String("DATABASE LINK")) return {};
  // tables, views, materialized views
  if (priv == QLatin1String("SELECT") || priv == QLatin1String("READ")) return {QStringLiteral("SELECT ANY TABLE"), QStringLiteral("READ ANY TABLE")};
  if (priv == QLatin1String("INSERT")) return {QStringLiteral("INSERT ANY TABLE")};
  if (priv == QLatin1String("UPDATE")) return {QStringLiteral("UPDATE ANY TABLE")};
  if (priv == QLatin1String("DELETE")) return {QStringLiteral("DELETE ANY TABLE")};
  if (priv == QLatin1String("ALTER")) return {QStringLiteral("ALTER ANY TABLE")};
  if (priv == QLatin1String("INDEX")) return {QStringLiteral("CREATE ANY INDEX")};
  if (priv == QLatin1String("FLASHBACK")) return {QStringLiteral("FLASHBACK ANY TABLE")};
  return {};
}

// Every ANY privilege that shows objects of the type in the ALL_ views.
QStringList privAnyToSee(const QString& type) {
  const QString t = type.isEmpty() ? QStringLiteral("TABLE") : type;
  if (t == QLatin1String("SEQUENCE")) return {QStringLiteral("SELECT ANY SEQUENCE"), QStringLiteral("ALTER ANY SEQUENCE"), QStringLiteral("DROP ANY SEQUENCE")};
  if (t == QLatin1String("PROCEDURE") || t == QLatin1String("FUNCTION") || t == QLatin1String("PACKAGE") || t == QLatin1String("PACKAGE BODY"))
    return {QStringLiteral("EXECUTE ANY PROCEDURE"), QStringLiteral("CREATE ANY PROCEDURE"), QStringLiteral("ALTER ANY PROCEDURE"),
            QStringLiteral("DEBUG ANY PROCEDURE"), QStringLiteral("DROP ANY PROCEDURE")};
  if (t == QLatin1String("TYPE") || t == QLatin1String("TYPE BODY"))
    return {QStringLiteral("EXECUTE ANY TYPE"), QStringLiteral("CREATE ANY TYPE"), QStringLiteral("ALTER ANY TYPE")};
  if (t == QLatin1String("TRIGGER")) return {QStringLiteral("CREATE ANY TRIGGER"), QStringLiteral("ALTER ANY TRIGGER")};
  if (t == QLatin1String("DIRECTORY")) return {QStringLiteral("CREATE ANY DIRECTORY"), QStringLiteral("DROP ANY DIRECTORY")};
  if (t == QLatin1String("DATABASE LINK")) return {};
  if (t == QLatin1String("JOB")) return {QStringLiteral("CREATE ANY JOB")};
  if (t == QLatin1String("SYNONYM")) return {QStringLiteral("CREATE ANY SYNONYM"), QStringLiteral("DROP ANY SYNONYM"), QStringLiteral("SELECT ANY TABLE")};
  return {QStringLiteral("SELECT ANY TABLE"), QStringLiteral("READ ANY TABLE"), QStringLiteral("INSERT ANY TABLE"), QStringLiteral("UPDATE ANY TABLE"),
          QStringLiteral("DELETE ANY TABLE"), QStringLiteral("ALTER ANY TABLE"), QStringLiteral("DROP ANY TABLE"), QStringLiteral("CREATE ANY INDEX"),
          QStringLiteral("LOCK ANY TABLE"), QStringLiteral("FLASHBACK ANY TABLE")};
}

bool privHoldsAny(const PrivSnap& s, const QStringList& privs) {
  for (const QString& p : privs) if (s.sys.contains(p)) return true;
  return false;
}

Server::Impl::FnData* privFnData(sqlite3_context* c) { return static_cast<Server::Impl::FnData*>(sqlite3_user_data(c)); }

QString privArgText(sqlite3_value* v) {
  const auto* p = sqlite3_value_text(v);
  return p ? QString::fromUtf8(reinterpret_cast<const char*>(p), sqlite3_value_bytes(v)) : QString();
}

// The name is these UTF-8 bytes, compared without making a string (names are
// nearly always ASCII).
bool privSameName(const QString& name, const char* o, int on) {
  bool ascii = true;
  if (name.size() == on) {
    const QChar* p = name.constData();
    for (int i = 0; i < on; ++i) {
      const auto b = static_cast<unsigned char>(o[i]);
      if (b >= 0x80) { ascii = false; break; }
      if (p[i].unicode() != b) return false;
    }
    if (ascii) return true;
  } else {
    for (int i = 0; i < on && ascii; ++i) ascii = static_cast<unsigned char>(o[i]) < 0x80;
    if (ascii) return false;   // ASCII bytes of another length: another name
  }
  return name.toUtf8() == QByteArray::fromRawData(o, on);
}

// kx_sees(owner, object [, type]): the row shows in the session's ALL_ views.
void privFnSees(sqlite3_context* c, int n, sqlite3_value** v) {
  Server::Impl::FnData* f = privFnData(c);
  const auto* o = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
  if (!o) { sqlite3_result_int(c, 0); return; }
  const int on = sqlite3_value_bytes(v[0]);
  // called for every row of an ALL_ view: the usual answers without a string made
  const QString& me = f->ctx.user;
  if (me == QLatin1String("SYS") || privSameName(me, o, on) || (on == 6 && memcmp(o, "PUBLIC", 6) == 0)) {
    sqlite3_result_int(c, 1);
    return;
  }
  const PrivSnap& s = privSnap(f->srv, f->ctx.user, f->ctx.sid);
  QByteArray key(o, on);
  key += '\1';
  if (const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(v[1]))) key.append(name, sqlite3_value_bytes(v[1]));
  if (s.touched.contains(key)) { sqlite3_result_int(c, 1); return; }
  const bool sysOwned = on == 3 && memcmp(o, "SYS", 3) == 0;
  const QByteArray type = n > 2 && sqlite3_value_text(v[2]) ? QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v[2])), sqlite3_value_bytes(v[2])) : QByteArray();
  const QByteArray typeKey = (sysOwned ? QByteArray("SYS\1") : QByteArray()) + type;
  auto it = s.seesAllOfType.find(typeKey);
  if (it == s.seesAllOfType.end()) {
    const bool all = sysOwned ? s.sys.contains(QStringLiteral("SELECT ANY DICTIONARY")) : privHoldsAny(s, privAnyToSee(QString::fromUtf8(type)));
    it = s.seesAllOfType.insert(typeKey, all);
  }
  sqlite3_result_int(c, it.value() ? 1 : 0);
}

// kx_has_role(role): the role is enabled in the session (PUBLIC is not shown).
void privFnHasRole(sqlite3_context* c, int, sqlite3_value** v) {
  Server::Impl::FnData* f = privFnData(c);
  const QString r = privArgText(v[0]);
  if (r == QLatin1String("PUBLIC")) { sqlite3_result_int(c, 0); return; }
  const PrivSnap& s = privSnap(f->srv, f->ctx.user, f->ctx.sid);
  sqlite3_result_int(c, (s.roles.contains(r) || (s.all && f->srv->users.count(r) == 0)) ? 1 : 0);
}

// kx_grantee_ok(grantee): the user, PUBLIC or an enabled role.
void privFnGranteeOk(sqlite3_context* c, int, sqlite3_value** v) {
  Server::Impl::FnData* f = privFnData(c);
  const QString g = privArgText(v[0]);
  if (g == f->ctx.user) { sqlite3_result_int(c, 1); return; }
  const PrivSnap& s = privSnap(f->srv, f->ctx.user, f->ctx.sid);
  sqlite3_result_int(c, s.roles.contains(g) ? 1 : 0);
}

// kx_session_nls(name): the session's own NLS setting.
void privFnSessionNls(sqlite3_context* c, int, sqlite3_value** v) {
  Server::Impl::FnData* f = privFnData(c);
  const QString n = privArgText(v[0]);
  const QString val = n == QLatin1String("NLS_DATE_FORMAT") ? f->ctx.nlsDateFormat : n == QLatin1String("NLS_LENGTH_SEMANTICS") ? f->ctx.nlsLengthSemantics
                      : n == QLatin1String("NLS_TIMESTAMP_FORMAT") ? f->ctx.nlsTimestampFormat
                      : n == QLatin1String("NLS_TIMESTAMP_TZ_FORMAT") ? f->ctx.nlsTimestampTzFormat : QString();
  if (val.isEmpty()) { sqlite3_result_null(c); return; }
  const QByteArray b = val.toUtf8();
  sqlite3_result_text(c, b.constData(), b.size(), SQLITE_TRANSIENT);
}

}  // namespace

bool hasRole(Server::Impl* d, const QString& user, const QString& role) {
  if (user == QLatin1String("SYS")) return true;
  return privSnap(d, user).roles.contains(role.toUpper());
}

bool hasSystemPrivilege(Server::Impl* d, const QString& user, const QString& priv) {
  if (user == QLatin1String("SYS")) return true;
  return privSnap(d, user).sys.contains(priv.toUpper());
}

bool hasSystemPrivilegeWithAdmin(Server::Impl* d, const QString& user, const QString& priv) {
  if (user == QLatin1String("SYS")) return true;
  return privSnap(d, user).sysAdmin.contains(priv.toUpper());
}

bool hasRoleWithAdmin(Server::Impl* d, const QString& user, const QString& role) {
  if (user == QLatin1String("SYS")) return true;
  return privSnap(d, user).roleAdmin.contains(role.toUpper());
}

bool hasObjectPrivilege(Server::Impl* d, const QString& user, const QString& owner, const QString& object, const QString& priv,
                        const QString& column) {
  if (user == owner || user == QLatin1String("SYS")) return true;
  const PrivSnap& s = privSnap(d, user);
  const QString p = priv.toUpper();
  const QString k = privKey(owner, object);
  const auto it = s.obj.find(k);
  if (it != s.obj.end() && (it->contains(p) || (p == QLatin1String("SELECT") && it->contains(QStringLiteral("READ"))))) return true;
  if (!column.isEmpty()) {
    const auto c = s.col.find(privKey(k, column));
    if (c != s.col.end() && c->contains(p)) return true;
  }
  return false;
}

bool mayAccess(Server::Impl* d, const QString& user, const QString& owner, const QString& object, const QString& priv,
               const QString& objectType) {
  if (hasObjectPrivilege(d, user, owner, object, priv)) return true;
  const PrivSnap& s = privSnap(d, user);
  // the ANY privileges do not reach SYS's objects; SELECT ANY DICTIONARY reads them
  if (privIsSysOwned(owner))
    return (priv == QLatin1String("SELECT") || priv == QLatin1String("READ")) && s.sys.contains(QStringLiteral("SELECT ANY DICTIONARY"));
  return privHoldsAny(s, privAnyFor(objectType, priv.toUpper()));
}

bool canSee(Server::Impl* d, const QString& user, const QString& owner, const QString& object, const QString& objectType) {
  if (user == owner || user == QLatin1String("SYS") || owner == QLatin1String("PUBLIC")) return true;
  const PrivSnap& s = privSnap(d, user);
  if (s.touched.contains(privKey(owner, object).toUtf8())) return true;
  if (privIsSysOwned(owner)) return s.sys.contains(QStringLiteral("SELECT ANY DICTIONARY"));
  return privHoldsAny(s, privAnyToSee(objectType));
}

bool canReadDictionary(Server::Impl* d, const QString& user) {
  if (user == QLatin1String("SYS")) return true;
  const PrivSnap& s = privSnap(d, user);
  return s.sys.contains(QStringLiteral("SELECT ANY DICTIONARY")) || s.roles.contains(QStringLiteral("SELECT_CATALOG_ROLE"));
}

bool isPublicDictionaryView(const QString& name) {
  // V$ views granted to PUBLIC by the server's own scripts
  static const QSet<QString> open = {QStringLiteral("V$VERSION"), QStringLiteral("V$NLS_PARAMETERS"), QStringLiteral("V$NLS_VALID_VALUES"),
                                     QStringLiteral("V$OPTION"), QStringLiteral("V$TIMEZONE_NAMES"), QStringLiteral("V$OBJECT_USAGE"),
                                     // the views of one's own monitored statements
                                     QStringLiteral("V$ALL_SQL_MONITOR"), QStringLiteral("V$ALL_SQL_PLAN")};
  if (open.contains(name)) return true;
  // SYS's own tables (OBJ$, FILEXT$) too
  return !(name.startsWith(QLatin1String("DBA_")) || name.startsWith(QLatin1String("V$")) || name.startsWith(QLatin1String("GV$")) ||
           name.startsWith(QLatin1String("CDB_")) || name.endsWith(u'$'));
}

void raiseInsufficientPrivileges(const QString& sql) {
  throw EOCINativeException(1031, EOCINativeException::format(1031, QStringLiteral("insufficient privileges")), -1, sql);
}

void raiseNoSuchTable(const QString& sql, int offset) {
  throw EOCINativeException(942, EOCINativeException::format(942, QStringLiteral("table or view does not exist")), offset, sql);
}

void requireSystemPrivilege(Server::Impl* d, const QString& user, const QString& priv, const QString& sql) {
  if (!hasSystemPrivilege(d, user, priv)) raiseInsufficientPrivileges(sql);
}

void grantsChanged(Server::Impl* d) { ++d->privEpoch; }

SessionScope::SessionScope(Server::Impl* d, const Server::Impl::Ctx& c) : prev_(privTlsScope) {
  auto* data = new PrivScopeData{d, c.user, c.sid};
  privTlsScope = data;
  data_ = data;
}

SessionScope::~SessionScope() {
  delete static_cast<const PrivScopeData*>(data_);
  privTlsScope = static_cast<const PrivScopeData*>(prev_);
}

void sessionStarted(Server::Impl* d, const Server::Impl::Ctx& c) {
  QStringList roles;
  // the default roles granted to the user are enabled at logon
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(d->db, "SELECT GRANTED_ROLE FROM main.DBA_ROLE_PRIVS WHERE GRANTEE = ?1 AND DEFAULT_ROLE = 'YES'", -1, &st, nullptr) == SQLITE_OK) {
    const QByteArray u = c.user.toUtf8();
    sqlite3_bind_text(st, 1, u.constData(), u.size(), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) roles << privColText(st, 0);
  }
  sqlite3_finalize(st);
  auto cache = privCacheOf(d);
  cache->sessionRoles[c.sid] = roles;
  cache->byUser.erase(c.user + QChar(2) + QString::number(c.sid));
  cache->last.reset();
}

void sessionEnded(Server::Impl* d, int sid) {
  auto cache = privCacheOf(d);
  cache->sessionRoles.erase(sid);
  cache->last.reset();
}

void setSessionRoles(Server::Impl* d, const Server::Impl::Ctx& c, const QStringList& roles) {
  auto cache = privCacheOf(d);
  cache->sessionRoles[c.sid] = roles;
  cache->byUser.erase(c.user + QChar(2) + QString::number(c.sid));
  cache->last.reset();
}

// ---------------------------------------------------------------- AccessCheck

AccessCheck::AccessCheck(Server::Impl* d, sqlite3* conn, const QString& user, const QString& sql, const QString& translated)
    : d_(d), conn_(conn), user_(user), sql_(sql), translated_(translated) {
  sqlite3_set_authorizer(conn_, &AccessCheck::record, this);
  on_ = true;
}

AccessCheck::~AccessCheck() { stop(); }

void AccessCheck::stop() {
  if (!on_) return;
  sqlite3_set_authorizer(conn_, nullptr, nullptr);
  on_ = false;
}

int AccessCheck::record(void* self, int action, const char* a, const char* b, const char* dbName, const char* inner) {
  if (action != SQLITE_READ && action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE) return SQLITE_OK;
  if (!dbName || !a) return SQLITE_OK;   // the statement's own names stand for these
  auto* me = static_cast<AccessCheck*>(self);
  // the column counts for UPDATE only (a column privilege); reads and the rest check the table
  std::string& key = me->key_;
  key.clear();
  key += char('0' + action);
  key += a;
  key += '\1';
  if (action == SQLITE_UPDATE && b) key += b;
  key += '\1';
  key += dbName;
  key += '\1';
  if (inner) key += inner;
  if (key == me->lastKey_) return SQLITE_OK;
  me->lastKey_ = key;
  if (!me->seenKeys_.insert(key).second) return SQLITE_OK;
  me->seen_.push_back({action, QString::fromUtf8(a), b ? QString::fromUtf8(b) : QString(), QString::fromUtf8(dbName),
                       inner ? QString::fromUtf8(inner) : QString()});
  return SQLITE_OK;
}

namespace {
int privOffsetIn(const QString& sql, const QString& ident) {
  for (const auto& t : lex::tokenize(sql))
    if ((t.kind == lex::Tok::Ident || t.kind == lex::Tok::QIdent) && t.text(sql).remove(u'"').compare(ident, Qt::CaseInsensitive) == 0) return t.pos;
  return -1;
}
}  // namespace

void AccessCheck::check() {
  stop();
  // reads inside a real view are its owner's; a WITH query names itself too
  const auto cache = privCacheOf(d_);
  PrivCache::Views& memo = cache->views;
  if (memo.db != d_->db || memo.storeEpoch != d_->storeEpoch || memo.generation != d_->generation) {
    memo.known.clear();
    memo.db = d_->db;
    memo.storeEpoch = d_->storeEpoch;
    memo.generation = d_->generation;
  }
  std::map<QString, bool>& views = memo.known;
  auto isView = [&](const QString& db, const QString& name) {
    const QString key = db + QChar(1) + name;
    auto it = views.find(key);
    if (it != views.end()) return it->second;
    bool found = false;
    sqlite3_stmt* st = nullptr;
    const QByteArray q = QStringLiteral("SELECT 1 FROM \"%1\".sqlite_master WHERE type = 'view' AND name = ?1").arg(QString(db).replace(u'"', QStringLiteral("\"\""))).toUtf8();
    if (sqlite3_prepare_v2(d_->db, q.constData(), -1, &st, nullptr) == SQLITE_OK) {
      const QByteArray n = name.toUtf8();
      sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
      found = sqlite3_step(st) == SQLITE_ROW;
      sqlite3_finalize(st);
    }
    views[key] = found;
    return found;
  };
  // the targets of the statement's change
  QSet<QString> targets;
  for (const Access& x : seen_)
    if (x.action != SQLITE_READ) targets.insert(x.db + QChar(1) + x.table);
  // SQLite leaves out what a query reads no column of (COUNT(*)) and the
  // views it expands: the objects the statement names are read too
  {
    const auto toks = lex::tokenize(translated_);
    std::vector<const lex::Token*> ts;
    for (const auto& t : toks)
      if (t.kind != lex::Tok::Space && t.kind != lex::Tok::Comment) ts.push_back(&t);
    auto unq = [&](const lex::Token* t) {
      const QString x = t->text(translated_);
      return t->kind == lex::Tok::QIdent ? x.mid(1, x.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\"")) : x.toUpper();
    };
    auto isOp = [&](size_t k, const char* o) { return k < ts.size() && ts[k]->kind == lex::Tok::Op && ts[k]->text(translated_) == QLatin1String(o); };
    std::vector<Access> named;
    for (size_t k = 0; k < ts.size(); ++k) {
      const lex::Token* t = ts[k];
      if (t->kind == lex::Tok::QIdent && isOp(k + 1, ".") && k + 2 < ts.size() && ts[k + 2]->kind == lex::Tok::QIdent && !isOp(k - 1, ".")) {
        const QString owner = unq(t), obj = unq(ts[k + 2]);
        if (d_->schemas.contains(owner) && d_->hasTable(owner, obj)) named.push_back({SQLITE_READ, obj, QString(), owner, QString()});
        k += 2;
        continue;
      }
      // SEQ.NEXTVAL and SEQ.CURRVAL: kx_nextval('OWNER', 'SEQ')
      if (t->kind == lex::Tok::Ident && isOp(k + 1, "(") && k + 4 < ts.size() && ts[k + 2]->kind == lex::Tok::String && isOp(k + 3, ",") &&
          ts[k + 4]->kind == lex::Tok::String) {
        const QString f = t->text(translated_);
        if (f == QLatin1String("kx_nextval") || f == QLatin1String("kx_currval")) {
          auto strOf = [&](const lex::Token* x) { const QString v = x->text(translated_); return v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")); };
          const QString owner = strOf(ts[k + 2]), seq = strOf(ts[k + 4]);
          if (owner != user_ && user_ != QLatin1String("SYS") && !mayAccess(d_, user_, owner, seq, QStringLiteral("SELECT"), QStringLiteral("SEQUENCE"))) {
            if (!canSee(d_, user_, owner, seq, QStringLiteral("SEQUENCE")))
              throw EOCINativeException(2289, EOCINativeException::format(2289, QStringLiteral("sequence does not exist")), privOffsetIn(sql_, seq), sql_);
            raiseInsufficientPrivileges(sql_);
          }
        }
      }
      if (t->kind == lex::Tok::Ident && !isOp(k + 1, "(") && (k == 0 || !isOp(k - 1, ".")) && !isOp(k + 1, ".")) {
        const QString n = unq(t);
        if (d_->mainTables.contains(n)) named.push_back({SQLITE_READ, n, QString(), QStringLiteral("main"), QString()});
      }
    }
    for (Access& a : named)
      if (!targets.contains(a.db + QChar(1) + a.table)) seen_.push_back(a);
  }
  const bool sql92 = d_->ver >= 12020000;   // SQL92_SECURITY defaults to TRUE from 12.2
  const bool sys = user_ == QLatin1String("SYS");
  for (const Access& x : seen_) {
    if (sys && (x.action == SQLITE_READ || x.db != QLatin1String("main"))) continue;
    if (x.db == QLatin1String("temp")) continue;
    if (!x.inner.isEmpty() && isView(x.db, x.inner)) continue;
    // the error's offset: where the statement names the object
    auto at = [&] { return privOffsetIn(sql_, x.table); };
    if (x.db == QLatin1String("main")) {
      if (x.table.startsWith(QLatin1String("sqlite_"))) continue;
      const bool visible = isPublicDictionaryView(x.table) || canReadDictionary(d_, user_);
      if (!visible) raiseNoSuchTable(sql_, at());
      // the dictionary changes through DDL only; the plan table is every session's own
      if (x.action != SQLITE_READ && x.table != QLatin1String("PLAN_TABLE")) raiseInsufficientPrivileges(sql_);
      continue;
    }
    const QString& owner = x.db;
    if (owner == user_) continue;
    const bool target = targets.contains(x.db + QChar(1) + x.table);
    bool ok = false;
    switch (x.action) {
      case SQLITE_READ:
        ok = mayAccess(d_, user_, owner, x.table, QStringLiteral("SELECT"));
        // a change's own target: its columns in WHERE and SET need SELECT only under SQL92_SECURITY
        if (!ok && target && !sql92) ok = true;
        break;
      case SQLITE_INSERT: {
        ok = mayAccess(d_, user_, owner, x.table, QStringLiteral("INSERT"));
        if (!ok) {
          const PrivSnap& s = privSnap(d_, user_);
          const QString k = privKey(owner, x.table) + QChar(1);
          for (auto it = s.col.begin(); it != s.col.end() && !ok; ++it) ok = it.key().startsWith(k) && it->contains(QStringLiteral("INSERT"));
        }
        break;
      }
      case SQLITE_UPDATE:
        ok = mayAccess(d_, user_, owner, x.table, QStringLiteral("UPDATE")) || hasObjectPrivilege(d_, user_, owner, x.table, QStringLiteral("UPDATE"), x.column);
        break;
      case SQLITE_DELETE: ok = mayAccess(d_, user_, owner, x.table, QStringLiteral("DELETE")); break;
      default: ok = true;
    }
    if (ok) continue;
    // an object the user holds nothing on does not exist for them
    if (!canSee(d_, user_, owner, x.table, QStringLiteral("TABLE"))) raiseNoSuchTable(sql_, at());
    raiseInsufficientPrivileges(sql_);
  }
}

namespace {
void privExecBound(Server::Impl* d, const char* sql, const QStringList& args) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(d->db, sql, -1, &st, nullptr) != SQLITE_OK) return;   // a table the version lacks
  for (int i = 0; i < args.size(); ++i) {
    const QByteArray b = args[i].toUtf8();
    sqlite3_bind_text(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
  }
  const int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw EDbError(QStringLiteral("stand-in store: %1").arg(QString::fromUtf8(sqlite3_errmsg(d->db))));
}
}  // namespace

void objectDropped(Server::Impl* d, const QString& owner, const QString& object) {
  privExecBound(d, "DELETE FROM main.DBA_TAB_PRIVS WHERE OWNER = ?1 AND TABLE_NAME = ?2", {owner, object});
  privExecBound(d, "DELETE FROM main.DBA_COL_PRIVS WHERE OWNER = ?1 AND TABLE_NAME = ?2", {owner, object});
  grantsChanged(d);
}

void objectRenamed(Server::Impl* d, const QString& owner, const QString& object, const QString& newName) {
  privExecBound(d, "UPDATE main.DBA_TAB_PRIVS SET TABLE_NAME = ?3 WHERE OWNER = ?1 AND TABLE_NAME = ?2", {owner, object, newName});
  privExecBound(d, "UPDATE main.DBA_COL_PRIVS SET TABLE_NAME = ?3 WHERE OWNER = ?1 AND TABLE_NAME = ?2", {owner, object, newName});
  grantsChanged(d);
}

void directoryCreated(Server::Impl* d, const QString& directory, const QString& creator) {
  if (creator == QLatin1String("SYS")) return;
  QStringList granted{QStringLiteral("READ"), QStringLiteral("WRITE")};
  if (d->ver >= 11020000) granted << QStringLiteral("EXECUTE");
  for (const QString& p : granted)
    privExecBound(d, d->ver >= 12010000 ? "INSERT INTO main.DBA_TAB_PRIVS (GRANTEE, OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE, HIERARCHY, TYPE) "
                                      "VALUES (?1, 'SYS', ?2, ?1, ?3, 'YES', 'NO', 'DIRECTORY')"
                                    : "INSERT INTO main.DBA_TAB_PRIVS (GRANTEE, OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE, HIERARCHY) "
                                      "VALUES (?1, 'SYS', ?2, ?1, ?3, 'YES', 'NO')",
              {creator, directory, p});
  grantsChanged(d);
}

void registerFunctions(sqlite3* db, Server::Impl::FnData* fns) {
  sqlite3_create_function_v2(db, "kx_sees", 2, SQLITE_UTF8, fns, privFnSees, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_sees", 3, SQLITE_UTF8, fns, privFnSees, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_has_role", 1, SQLITE_UTF8, fns, privFnHasRole, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_grantee_ok", 1, SQLITE_UTF8, fns, privFnGranteeOk, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "kx_session_nls", 1, SQLITE_UTF8, fns, privFnSessionNls, nullptr, nullptr, nullptr);
}

QString viewFilter(const QString& form, const QStringList& columns) {
  // grants: the user's own, made by or to them, and to their roles and PUBLIC
  if (form == QLatin1String("ALL_TAB_PRIVS") || form == QLatin1String("ALL_COL_PRIVS"))
    return QStringLiteral("(GRANTOR = kx_user() OR OWNER = kx_user() OR kx_grantee_ok(GRANTEE))");
  if (form == QLatin1String("USER_TAB_PRIVS") || form == QLatin1String("USER_COL_PRIVS"))
    return QStringLiteral("(GRANTOR = kx_user() OR OWNER = kx_user() OR GRANTEE = kx_user())");
  if (!form.startsWith(QLatin1String("ALL_")) || form == QLatin1String("ALL_USERS")) return {};
  auto has = [&](const char* c) { return columns.contains(QLatin1String(c)); };
  // scheduler objects: the user's own, those with a privilege on them, all with CREATE ANY JOB;
  // SYS's job classes and windows for everyone
  if (form.startsWith(QLatin1String("ALL_SCHEDULER_")) || form == QLatin1String("ALL_CREDENTIALS")) {
    if (form == QLatin1String("ALL_SCHEDULER_JOB_CLASSES") || form == QLatin1String("ALL_SCHEDULER_WINDOWS") || !has("OWNER")) return {};
    for (const char* n : {"JOB_NAME", "PROGRAM_NAME", "SCHEDULE_NAME", "CREDENTIAL_NAME", "CHAIN_NAME", "FILE_WATCHER_NAME", "DESTINATION_NAME", "GROUP_NAME"})
      if (has(n)) return QStringLiteral("kx_sees(OWNER, %1, 'JOB')").arg(QLatin1String(n));
    return QStringLiteral("OWNER = kx_user()");
  }
  // objects that belong to a table show with the table
  if (has("TABLE_OWNER") && has("TABLE_NAME")) {
    const QString t = QStringLiteral("kx_sees(TABLE_OWNER, TABLE_NAME, 'TABLE')");
    return has("OWNER") ? QStringLiteral("(OWNER = kx_user() OR %1)").arg(t) : t;
  }
  QString owner;
  for (const char* c : {"OWNER", "SEQUENCE_OWNER", "INDEX_OWNER", "LOG_OWNER", "ROWNER"})
    if (has(c)) { owner = QLatin1String(c); break; }
  if (owner.isEmpty()) return {};
  struct Named { const char* col; const char* type; };
  static const Named names[] = {{"TABLE_NAME", "'TABLE'"}, {"OBJECT_NAME", nullptr}, {"NAME", nullptr}, {"SEQUENCE_NAME", "'SEQUENCE'"},
                                {"VIEW_NAME", "'VIEW'"}, {"SYNONYM_NAME", "'SYNONYM'"}, {"TYPE_NAME", "'TYPE'"}, {"MVIEW_NAME", "'TABLE'"},
                                {"CLUSTER_NAME", "'TABLE'"}, {"DB_LINK", "'DATABASE LINK'"}, {"DIRECTORY_NAME", "'DIRECTORY'"},
                                {"TRIGGER_NAME", "'TRIGGER'"}, {"INDEX_NAME", "'TABLE'"}, {"MASTER", "'TABLE'"}, {"LIBRARY_NAME", "'PROCEDURE'"}};
  for (const Named& n : names) {
    if (!has(n.col)) continue;
    QString type = n.type ? QLatin1String(n.type) : QString();
    if (type.isEmpty()) type = has("OBJECT_TYPE") ? QStringLiteral("OBJECT_TYPE") : has("TYPE") ? QStringLiteral("TYPE") : QStringLiteral("NULL");
    return QStringLiteral("kx_sees(%1, %2, %3)").arg(owner, QLatin1String(n.col), type);
  }
  return QStringLiteral("%1 = kx_user()").arg(owner);
}

}  // namespace kx::db::sim::privs
