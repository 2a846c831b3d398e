// The security DDL of the stand-in: GRANT and REVOKE, users, roles and
// profiles; tablespaces are in sectablespace.cpp.
#include "platform/db/sim/security/secimpl.h"
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace kx::db::sim {
namespace secimpl {

// what a user's authentication clause says
QString secAuthType(int ver, bool external, bool global, bool noAuth) {
  if (external) return QStringLiteral("EXTERNAL");
  if (global) return QStringLiteral("GLOBAL");
  if (noAuth) return QStringLiteral("NONE");
  Q_UNUSED(ver);
  return QStringLiteral("PASSWORD");
}


QStringList SecDdl::grantees(bool revoke) {
  QStringList out;
  do {
    const int at = w_.pos();
    const QString g = w_.name(987, "missing or invalid username(s)");
    if (g != QLatin1String("PUBLIC") && !userExists(g) && !roleExists(g))
      secOra(1917, QStringLiteral("user or role '%1' does not exist").arg(g), sql(), at);
    out << g;
  } while (w_.eatOp(","));
  Q_UNUSED(revoke);
  return out;
}

void SecDdl::grant() {
  // GRANT item [(cols)] [, ...] [ON object] TO grantee [, ...] [WITH ADMIN|GRANT|HIERARCHY OPTION]
  QStringList items;
  std::vector<QStringList> cols;
  std::vector<int> at;
  bool all = false;
  for (;;) {
    QStringList words;
    at.push_back(w_.pos());
    while (!w_.end() && !w_.op(",") && !w_.op("(") && !w_.at("ON") && !w_.at("TO")) words << w_.w[w_.i++].t;
    if (words.isEmpty()) secOra(990, QStringLiteral("missing or invalid privilege"), sql(), w_.pos());
    QString item = words.join(u' ');
    if (item == QLatin1String("ALL") || item == QLatin1String("ALL PRIVILEGES")) all = true;
    items << item;
    QStringList cl;
    if (w_.eatOp("(")) {
      do cl << w_.name(904, "invalid identifier"); while (w_.eatOp(","));
      if (!w_.eatOp(")")) secOra(907, QStringLiteral("missing right parenthesis"), sql(), w_.pos());
    }
    cols.push_back(cl);
    if (!w_.eatOp(",")) break;
  }
  if (w_.at("ON")) {
    grantObject(items, cols, all, false);
    return;
  }
  grantSystem(items, at, false);
}

void SecDdl::revoke() {
  QStringList items;
  std::vector<QStringList> cols;
  std::vector<int> at;
  bool all = false;
  for (;;) {
    QStringList words;
    at.push_back(w_.pos());
    while (!w_.end() && !w_.op(",") && !w_.op("(") && !w_.at("ON") && !w_.at("FROM")) words << w_.w[w_.i++].t;
    if (words.isEmpty()) secOra(990, QStringLiteral("missing or invalid privilege"), sql(), w_.pos());
    const QString item = words.join(u' ');
    if (item == QLatin1String("ALL") || item == QLatin1String("ALL PRIVILEGES")) all = true;
    items << item;
    if (w_.op("(")) secOra(1750, QStringLiteral("UPDATE/REFERENCES may only be REVOKEd from the whole table, not by column"), sql(), w_.pos());
    cols.push_back({});
    if (!w_.eatOp(",")) break;
  }
  if (w_.at("ON")) {
    grantObject(items, cols, all, true);
    return;
  }
  grantSystem(items, at, true);
}

void SecDdl::grantSystem(const QStringList& itemsIn, const std::vector<int>& at, bool revoke) {
  if (!w_.eat(revoke ? "FROM" : "TO")) secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
  const QStringList to = grantees(revoke);
  bool admin = false;
  if (!revoke && w_.eat("WITH")) {
    if (w_.eat("ADMIN") || w_.eat("DELEGATE")) admin = w_.w[w_.i - 1].t == QLatin1String("ADMIN");
    else secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
    w_.need("OPTION");
  }
  if (w_.eat("CONTAINER")) { w_.eatOp("="); w_.name(); }
  w_.done();
  // what each item is: ALL PRIVILEGES, a system privilege, an administrative one, or a role
  struct Item { QString name; enum { Sys, Admin, Role } kind; };
  std::vector<Item> items;
  for (int k = 0; k < itemsIn.size(); ++k) {
    const QString& n = itemsIn[k];
    if (n == QLatin1String("ALL PRIVILEGES") || n == QLatin1String("ALL")) {
      if (n == QLatin1String("ALL")) secOra(990, QStringLiteral("missing or invalid privilege"), sql(), at[size_t(k)]);
      for (const SecSysPriv& p : kSecSysPrivs) if (p.since <= d_->ver) items.push_back({QLatin1String(p.name), Item::Sys});
    } else if (secIsSystemPrivilege(d_->ver, n)) {
      items.push_back({n, Item::Sys});
    } else if (secIsAdminPrivilege(n)) {
      items.push_back({n, Item::Admin});
    } else if (roleExists(n)) {
      items.push_back({n, Item::Role});
    } else {
      if (n.contains(u' ')) secOra(990, QStringLiteral("missing or invalid privilege"), sql(), at[size_t(k)]);
      secOra(1919, QStringLiteral("role '%1' does not exist").arg(n), sql(), at[size_t(k)]);
    }
  }
  // the granting user's authority, checked for every item before anything changes
  for (const Item& it : items) {
    bool ok = user_ == QLatin1String("SYS");
    if (!ok && it.kind == Item::Sys)
      ok = privs::hasSystemPrivilege(d_, user_, QStringLiteral("GRANT ANY PRIVILEGE")) ||
           privs::hasSystemPrivilegeWithAdmin(d_, user_, it.name);
    if (!ok && it.kind == Item::Role)
      ok = privs::hasSystemPrivilege(d_, user_, QStringLiteral("GRANT ANY ROLE")) ||
           privs::hasRoleWithAdmin(d_, user_, it.name);
    if (!ok) privs::raiseInsufficientPrivileges(sql());
  }
  // privileges a role cannot hold
  if (!revoke)
    for (const QString& g : to)
      if (roleExists(g))
        for (const Item& it : items)
          if (it.kind == Item::Admin || it.name == QLatin1String("UNLIMITED TABLESPACE"))
            secOra(1931, QStringLiteral("cannot grant %1 to a role").arg(it.name), sql());
  SecTxn txn(d_);
  for (const QString& g : to) {
    for (const Item& it : items) {
      if (it.kind == Item::Admin) {
        // the password file
        if (!userExists(g)) secOra(1917, QStringLiteral("user or role '%1' does not exist").arg(g), sql());
        const QString col = it.name;
        if (revoke && !db_.any((QStringLiteral("SELECT 1 FROM main.V$PWFILE_USERS WHERE USERNAME = ?1 AND ") + col + QStringLiteral(" = 'TRUE'")).toUtf8().constData(), {g}))
          secOra(1952, QStringLiteral("system privileges not granted to '%1'").arg(g), sql());
        if (!db_.any("SELECT 1 FROM main.V$PWFILE_USERS WHERE USERNAME = ?1", {g}))
          db_.exec("INSERT INTO main.V$PWFILE_USERS (USERNAME, SYSDBA, SYSOPER) VALUES (?1, 'FALSE', 'FALSE')", {g});
        db_.exec((QStringLiteral("UPDATE main.V$PWFILE_USERS SET ") + col + QStringLiteral(" = ?2 WHERE USERNAME = ?1")).toUtf8().constData(),
                 {g, revoke ? QStringLiteral("FALSE") : QStringLiteral("TRUE")});
        if (it.name == QLatin1String("SYSDBA") || it.name == QLatin1String("SYSOPER")) {
          const QString other = it.name == QLatin1String("SYSDBA") ? QStringLiteral("SYSOPER") : QStringLiteral("SYSDBA");
          const bool otherHeld = db_.any((QStringLiteral("SELECT 1 FROM main.V$PWFILE_USERS WHERE USERNAME = ?1 AND ") + other + QStringLiteral(" = 'TRUE'")).toUtf8().constData(), {g});
          d_->users[g].sysdba = !revoke || otherHeld;
          d_->exec(QStringLiteral("UPDATE main.\"kx$users\" SET SYSDBA = %1 WHERE NAME = %2").arg(d_->users[g].sysdba ? 1 : 0).arg(secLit(g)));
        }
        continue;
      }
      if (it.kind == Item::Sys) {
        const bool held = db_.any("SELECT 1 FROM main.DBA_SYS_PRIVS WHERE GRANTEE = ?1 AND PRIVILEGE = ?2", {g, it.name});
        if (revoke) {
          if (!held) secOra(1952, QStringLiteral("system privileges not granted to '%1'").arg(g), sql());
          db_.exec("DELETE FROM main.DBA_SYS_PRIVS WHERE GRANTEE = ?1 AND PRIVILEGE = ?2", {g, it.name});
        } else if (held) {
          if (admin) db_.exec("UPDATE main.DBA_SYS_PRIVS SET ADMIN_OPTION = 'YES' WHERE GRANTEE = ?1 AND PRIVILEGE = ?2", {g, it.name});
        } else {
          db_.exec(c12() ? "INSERT INTO main.DBA_SYS_PRIVS (GRANTEE, PRIVILEGE, ADMIN_OPTION, COMMON) VALUES (?1, ?2, ?3, 'NO')"
                         : "INSERT INTO main.DBA_SYS_PRIVS (GRANTEE, PRIVILEGE, ADMIN_OPTION) VALUES (?1, ?2, ?3)",
                   {g, it.name, admin ? QStringLiteral("YES") : QStringLiteral("NO")});
          if (c122()) db_.exec("UPDATE main.DBA_SYS_PRIVS SET INHERITED = 'NO' WHERE GRANTEE = ?1 AND PRIVILEGE = ?2", {g, it.name});
        }
        continue;
      }
      // a role
      const bool held = db_.any("SELECT 1 FROM main.DBA_ROLE_PRIVS WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {g, it.name});
      if (revoke) {
        if (!held) secOra(1951, QStringLiteral("ROLE '%1' not granted to '%2'").arg(it.name, g), sql());
        db_.exec("DELETE FROM main.DBA_ROLE_PRIVS WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {g, it.name});
      } else {
        // a role may not contain itself, however deep
        if (g == it.name) secOra(1934, QStringLiteral("circular role grant detected"), sql());
        QStringList todo{it.name};
        QSet<QString> seen;
        while (!todo.isEmpty()) {
          const QString r = todo.takeLast();
          if (seen.contains(r)) continue;
          seen.insert(r);
          for (const QStringList& row : db_.rows("SELECT GRANTED_ROLE FROM main.DBA_ROLE_PRIVS WHERE GRANTEE = ?1", {r})) {
            if (row[0] == g) secOra(1934, QStringLiteral("circular role grant detected"), sql());
            todo << row[0];
          }
        }
        if (held) {
          if (admin) db_.exec("UPDATE main.DBA_ROLE_PRIVS SET ADMIN_OPTION = 'YES' WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {g, it.name});
        } else {
          db_.exec("INSERT INTO main.DBA_ROLE_PRIVS (GRANTEE, GRANTED_ROLE, ADMIN_OPTION, DEFAULT_ROLE) VALUES (?1, ?2, ?3, 'YES')",
                   {g, it.name, admin ? QStringLiteral("YES") : QStringLiteral("NO")});
          if (c12()) db_.exec("UPDATE main.DBA_ROLE_PRIVS SET DELEGATE_OPTION = 'NO', COMMON = 'NO' WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {g, it.name});
          if (c122()) db_.exec("UPDATE main.DBA_ROLE_PRIVS SET INHERITED = 'NO' WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {g, it.name});
        }
      }
      if (it.name == QLatin1String("DBA") && userExists(g)) d_->users[g].dba = !revoke;
    }
  }
  txn.commit();
}

// The object a GRANT or REVOKE names: owner, name and its type.
void SecDdl::resolveObject(QString& owner, QString& name, QString& type, bool directory) {
  const int at = w_.pos();
  QString first = w_.name(903, "invalid table name");
  if (directory) {
    owner = QStringLiteral("SYS");
    name = first;
    type = QStringLiteral("DIRECTORY");
    if (!db_.any("SELECT 1 FROM main.DBA_DIRECTORIES WHERE DIRECTORY_NAME = ?1", {name}))
      secOra(942, QStringLiteral("table or view does not exist"), sql(), at);
    return;
  }
  const bool qualified = w_.eatOp(".");
  if (qualified) {
    owner = first;
    name = w_.name(903, "invalid table name");
  } else {
    owner = c_.ctx.schema;
    name = first;
  }
  auto typeOf = [&](const QString& o, const QString& n) {
    return db_.one("SELECT OBJECT_TYPE FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE NOT IN "
                   "('INDEX', 'PACKAGE BODY', 'TYPE BODY', 'TRIGGER', 'LOB', 'TABLE PARTITION', 'INDEX PARTITION') "
                   "ORDER BY CASE OBJECT_TYPE WHEN 'TABLE' THEN 0 ELSE 1 END", {o, n});
  };
  type = typeOf(owner, name);
  if (type.isEmpty()) {
    // a synonym names the object behind it
    for (const QString& so : {owner, QStringLiteral("PUBLIC")}) {
      const auto r = db_.rows("SELECT TABLE_OWNER, TABLE_NAME FROM main.DBA_SYNONYMS WHERE OWNER = ?1 AND SYNONYM_NAME = ?2 AND DB_LINK IS NULL", {so, name});
      if (!r.empty()) {
        owner = r[0][0];
        name = r[0][1];
        type = typeOf(owner, name);
        break;
      }
      if (qualified) break;
    }
  }
  if (type == QLatin1String("SYNONYM")) type.clear();
  // GRANT ANY OBJECT PRIVILEGE names any object, though it reads none
  if (type.isEmpty() || (!privs::canSee(d_, user_, owner, name, type) && !privs::hasSystemPrivilege(d_, user_, QStringLiteral("GRANT ANY OBJECT PRIVILEGE"))))
    secOra(942, QStringLiteral("table or view does not exist"), sql(), at);
}

void SecDdl::grantObject(const QStringList& itemsIn, const std::vector<QStringList>& cols, bool all, bool revoke) {
  w_.need("ON");
  const bool directory = w_.eat("DIRECTORY");
  if (!directory && (w_.at("JAVA") || w_.at("USER") || w_.at("EDITION") || w_.at("MINING") || w_.at("SQL")))
    secOra(3001, QStringLiteral("unimplemented feature: %1 ON %2 is not supported by the stand-in server").arg(revoke ? QStringLiteral("REVOKE") : QStringLiteral("GRANT"), w_.w[w_.i].t), sql());
  QString owner, name, type;
  resolveObject(owner, name, type, directory);
  if (!w_.eat(revoke ? "FROM" : "TO")) secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
  const QStringList to = grantees(revoke);
  bool grantOption = false, hierarchy = false;
  while (!revoke && w_.eat("WITH")) {
    if (w_.eat("GRANT")) grantOption = true;
    else if (w_.eat("HIERARCHY")) hierarchy = true;
    else secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
    w_.need("OPTION");
  }
  if (revoke) {
    if (w_.eat("CASCADE")) w_.need("CONSTRAINTS");
    w_.eat("FORCE");
  }
  w_.done();
  // the privileges the object's kind takes
  QStringList valid;
  const bool table = type == QLatin1String("TABLE") || type == QLatin1String("MATERIALIZED VIEW");
  const bool view = type == QLatin1String("VIEW");
  const bool seq = type == QLatin1String("SEQUENCE");
  const bool code = type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION") || type == QLatin1String("PACKAGE") ||
                    type == QLatin1String("TYPE") || type == QLatin1String("LIBRARY") || type == QLatin1String("JAVA SOURCE");
  if (table) {
    valid = {QStringLiteral("ALTER"), QStringLiteral("DELETE"), QStringLiteral("INDEX"), QStringLiteral("INSERT"), QStringLiteral("REFERENCES"),
             QStringLiteral("SELECT"), QStringLiteral("UPDATE"), QStringLiteral("ON COMMIT REFRESH"), QStringLiteral("QUERY REWRITE"),
             QStringLiteral("DEBUG"), QStringLiteral("FLASHBACK")};
    if (d_->ver >= 12010002) valid << QStringLiteral("READ");
  } else if (view) {
    valid = {QStringLiteral("DELETE"), QStringLiteral("INSERT"), QStringLiteral("REFERENCES"), QStringLiteral("SELECT"), QStringLiteral("UPDATE"),
             QStringLiteral("DEBUG"), QStringLiteral("FLASHBACK"), QStringLiteral("MERGE VIEW"), QStringLiteral("UNDER")};
    if (d_->ver >= 12010002) valid << QStringLiteral("READ");
  } else if (seq) {
    valid = {QStringLiteral("ALTER"), QStringLiteral("SELECT")};
  } else if (code) {
    valid = {QStringLiteral("EXECUTE"), QStringLiteral("DEBUG")};
    if (type == QLatin1String("TYPE")) valid << QStringLiteral("UNDER");
  } else if (type == QLatin1String("DIRECTORY")) {
    valid = {QStringLiteral("READ"), QStringLiteral("WRITE")};
    if (d_->ver >= 11020000) valid << QStringLiteral("EXECUTE");   // preprocessor programs came with 11.2
  } else {
    valid = {QStringLiteral("SELECT")};
  }
  QStringList privsList;
  std::vector<QStringList> colsOf;
  if (all) {
    if (itemsIn.size() > 1) secOra(990, QStringLiteral("missing or invalid privilege"), sql());
    privsList = valid;
    colsOf.assign(size_t(valid.size()), {});
    // ALL grants only what the object takes that is a plain grant
    privsList.removeAll(QStringLiteral("UNDER"));
  } else {
    for (int k = 0; k < itemsIn.size(); ++k) {
      const QString& p = itemsIn[k];
      if (!valid.contains(p)) {
        if (seq) secOra(2205, QStringLiteral("only SELECT and ALTER privileges are valid for sequences"), sql());
        if (code) secOra(2225, QStringLiteral("only EXECUTE and DEBUG privileges are valid for procedures"), sql());
        if ((table || view) && p == QLatin1String("EXECUTE")) secOra(2224, QStringLiteral("EXECUTE privilege not allowed for tables"), sql());
        if (type == QLatin1String("DIRECTORY")) secOra(22928, QStringLiteral("invalid privilege on directories"), sql());
        secOra(990, QStringLiteral("missing or invalid privilege"), sql());
      }
      if (!cols[size_t(k)].isEmpty()) {
        if (p != QLatin1String("INSERT") && p != QLatin1String("UPDATE") && p != QLatin1String("REFERENCES"))
          secOra(969, QStringLiteral("missing ON keyword"), sql());
        for (const QString& cn : cols[size_t(k)])
          if (!db_.any("SELECT 1 FROM main.DBA_TAB_COLUMNS WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3", {owner, name, cn}))
            secOra(904, QStringLiteral("\"%1\": invalid identifier").arg(cn), sql());
      }
      privsList << p;
      colsOf.push_back(cols[size_t(k)]);
    }
  }
  // who the grant is from: the owner, a holder of the grant option (given
  // to the user, never through a role), or GRANT ANY OBJECT PRIVILEGE,
  // which grants in the owner's name
  const bool anyObj = user_ == QLatin1String("SYS") || privs::hasSystemPrivilege(d_, user_, QStringLiteral("GRANT ANY OBJECT PRIVILEGE"));
  QString grantor = user_;
  if (user_ != owner) {
    // the option on the whole object, or on each column named
    auto holdsOption = [&](const QString& p, const QStringList& columns) {
      if (db_.any("SELECT 1 FROM main.DBA_TAB_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND PRIVILEGE = ?4 AND GRANTABLE = 'YES'",
                  {user_, owner, name, p}))
        return true;
      if (columns.isEmpty()) return false;
      for (const QString& cn : columns)
        if (!db_.any("SELECT 1 FROM main.DBA_COL_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND COLUMN_NAME = ?4 AND PRIVILEGE = ?5 "
                     "AND GRANTABLE = 'YES'",
                     {user_, owner, name, cn, p}))
          return false;
      return true;
    };
    if (revoke) {
      // what the user granted themselves comes back from them; the rest in the owner's name
      const bool own = db_.any("SELECT 1 FROM main.DBA_TAB_PRIVS WHERE GRANTOR = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 "
                               "UNION ALL SELECT 1 FROM main.DBA_COL_PRIVS WHERE GRANTOR = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3",
                               {user_, owner, name});
      if (!own && anyObj) grantor = owner;
    } else if (all && !anyObj) {
      // ALL from a grantee: what it holds with the grant option
      QStringList held;
      for (const QString& p : privsList) if (holdsOption(p, {})) held << p;
      if (held.isEmpty()) privs::raiseInsufficientPrivileges(sql());
      privsList = held;
      colsOf.assign(size_t(held.size()), {});
    } else {
      bool ok = true;
      for (int k = 0; k < privsList.size(); ++k)
        if (!holdsOption(privsList[k], colsOf[size_t(k)])) ok = false;
      if (!ok) {
        if (anyObj) grantor = owner;
        else privs::raiseInsufficientPrivileges(sql());
      }
    }
  }
  for (const QString& g : to) {
    if (g == user_ && !revoke) secOra(1749, QStringLiteral("you may not GRANT/REVOKE privileges to/from yourself"), sql());
    if (grantOption && g != QLatin1String("PUBLIC") && !userExists(g)) secOra(1926, QStringLiteral("cannot GRANT to a role WITH GRANT OPTION"), sql());
    if (grantOption && g == QLatin1String("PUBLIC")) secOra(1926, QStringLiteral("cannot GRANT to a role WITH GRANT OPTION"), sql());
  }
  SecTxn txn(d_);
  const QString yes = QStringLiteral("YES"), no = QStringLiteral("NO");
  for (const QString& g : to) {
    if (revoke) {
      // what this grantor gave this grantee; ALL takes whatever there is
      const char* find = "SELECT PRIVILEGE FROM main.DBA_TAB_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4 "
                         "UNION SELECT PRIVILEGE FROM main.DBA_COL_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4";
      QStringList given;
      for (const QStringList& r : db_.rows(find, {g, owner, name, grantor})) given << r[0];
      QStringList gone = all ? given : privsList;
      if (given.isEmpty()) secOra(1927, QStringLiteral("cannot REVOKE privileges you did not grant"), sql());
      for (const QString& p : gone) {
        if (!given.contains(p)) secOra(1927, QStringLiteral("cannot REVOKE privileges you did not grant"), sql());
        db_.exec("DELETE FROM main.DBA_TAB_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4 AND PRIVILEGE = ?5", {g, owner, name, grantor, p});
        db_.exec("DELETE FROM main.DBA_COL_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4 AND PRIVILEGE = ?5", {g, owner, name, grantor, p});
        revokeCascade(owner, name, g, p);
      }
      continue;
    }
    for (int k = 0; k < privsList.size(); ++k) {
      const QString& p = privsList[k];
      if (colsOf[size_t(k)].isEmpty()) {
        if (db_.any("SELECT 1 FROM main.DBA_TAB_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4 AND PRIVILEGE = ?5", {g, owner, name, grantor, p})) {
          if (grantOption) db_.exec("UPDATE main.DBA_TAB_PRIVS SET GRANTABLE = 'YES' WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4 AND PRIVILEGE = ?5", {g, owner, name, grantor, p});
          continue;
        }
        db_.exec("INSERT INTO main.DBA_TAB_PRIVS (GRANTEE, OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE, HIERARCHY) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                 {g, owner, name, grantor, p, grantOption ? yes : no, hierarchy ? yes : no});
        if (c12()) db_.exec("UPDATE main.DBA_TAB_PRIVS SET COMMON = 'NO', TYPE = ?6 WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4 AND PRIVILEGE = ?5",
                            {g, owner, name, grantor, p, type});
        if (c122()) db_.exec("UPDATE main.DBA_TAB_PRIVS SET INHERITED = 'NO' WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND GRANTOR = ?4 AND PRIVILEGE = ?5", {g, owner, name, grantor, p});
        continue;
      }
      for (const QString& cn : colsOf[size_t(k)]) {
        const QVariantList key{g, owner, name, cn, grantor, p};
        if (db_.any("SELECT 1 FROM main.DBA_COL_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND COLUMN_NAME = ?4 AND GRANTOR = ?5 AND PRIVILEGE = ?6", key)) {
          if (grantOption) db_.exec("UPDATE main.DBA_COL_PRIVS SET GRANTABLE = 'YES' WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND COLUMN_NAME = ?4 AND GRANTOR = ?5 AND PRIVILEGE = ?6", key);
          continue;
        }
        db_.exec("INSERT INTO main.DBA_COL_PRIVS (GRANTEE, OWNER, TABLE_NAME, COLUMN_NAME, GRANTOR, PRIVILEGE, GRANTABLE) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                 {g, owner, name, cn, grantor, p, grantOption ? yes : no});
        if (c12()) db_.exec("UPDATE main.DBA_COL_PRIVS SET COMMON = 'NO' WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND COLUMN_NAME = ?4 AND GRANTOR = ?5 AND PRIVILEGE = ?6", key);
        if (c122()) db_.exec("UPDATE main.DBA_COL_PRIVS SET INHERITED = 'NO' WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND COLUMN_NAME = ?4 AND GRANTOR = ?5 AND PRIVILEGE = ?6", key);
      }
    }
  }
  txn.commit();
}

// Grants a grantee made with the grant option go when that option goes, unless
// another grant of the same privilege with the option remains.
void SecDdl::revokeCascade(const QString& owner, const QString& object, const QString& grantee, const QString& priv) {
  if (db_.any("SELECT 1 FROM main.DBA_TAB_PRIVS WHERE GRANTEE = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND PRIVILEGE = ?4 AND GRANTABLE = 'YES'",
              {grantee, owner, object, priv}))
    return;
  const auto next = db_.rows("SELECT GRANTEE FROM main.DBA_TAB_PRIVS WHERE GRANTOR = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND PRIVILEGE = ?4 "
                             "UNION SELECT GRANTEE FROM main.DBA_COL_PRIVS WHERE GRANTOR = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND PRIVILEGE = ?4",
                             {grantee, owner, object, priv});
  db_.exec("DELETE FROM main.DBA_TAB_PRIVS WHERE GRANTOR = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND PRIVILEGE = ?4", {grantee, owner, object, priv});
  db_.exec("DELETE FROM main.DBA_COL_PRIVS WHERE GRANTOR = ?1 AND OWNER = ?2 AND TABLE_NAME = ?3 AND PRIVILEGE = ?4", {grantee, owner, object, priv});
  for (const QStringList& r : next) revokeCascade(owner, object, r[0], priv);
}

void SecDdl::checkTablespace(const QString& ts, bool temporary, int at) {
  const QString contents = db_.one("SELECT CONTENTS FROM main.DBA_TABLESPACES WHERE TABLESPACE_NAME = ?1", {ts});
  if (contents.isEmpty()) secOra(959, QStringLiteral("tablespace '%1' does not exist").arg(ts), sql(), at);
  if (!temporary && contents == QLatin1String("TEMPORARY")) secOra(12910, QStringLiteral("cannot specify temporary tablespace as default tablespace"), sql(), at);
  if (temporary && contents != QLatin1String("TEMPORARY")) secOra(12911, QStringLiteral("permanent tablespace cannot be temporary tablespace"), sql(), at);
}

void SecDdl::userOptions(UserOpts& o, bool create) {
  while (!w_.end()) {
    const int at = w_.pos();
    if (w_.eat("IDENTIFIED")) {
      if (w_.eat("BY")) {
        // a verifier made by a real server cannot be checked here
        if (w_.i + 1 < w_.w.size() && w_.w[w_.i].k == lex::Tok::Ident && w_.w[w_.i].t == QLatin1String("VALUES") && w_.w[w_.i + 1].k == lex::Tok::String)
          secOra(3001, QStringLiteral("unimplemented feature: IDENTIFIED BY VALUES is not supported by the stand-in server"), sql(), w_.pos());
        if (!w_.isName()) secOra(988, QStringLiteral("missing or invalid password(s)"), sql(), w_.pos());
        const auto& tok = w_.w[w_.i++];
        o.password = tok.k == lex::Tok::QIdent ? tok.t : tok.raw;
        o.hasPassword = true;
        if (!create && w_.eat("REPLACE")) {
          if (!w_.isName()) secOra(988, QStringLiteral("missing or invalid password(s)"), sql(), w_.pos());
          const auto& old = w_.w[w_.i++];
          o.oldPassword = old.k == lex::Tok::QIdent ? old.t : old.raw;
          o.hasOldPassword = true;
        }
      } else if (w_.eat("EXTERNALLY")) {
        o.external = true;
        if (w_.eat("AS")) { if (w_.end()) secOra(922, QStringLiteral("missing or invalid option"), sql(), w_.pos()); o.externalName = w_.w[w_.i++].raw; }
      } else if (w_.eat("GLOBALLY")) {
        o.global = true;
        if (w_.eat("AS")) { if (w_.end()) secOra(922, QStringLiteral("missing or invalid option"), sql(), w_.pos()); o.externalName = w_.w[w_.i++].raw; }
      } else {
        secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
      }
      if (o.externalName.startsWith(u'\'')) o.externalName = o.externalName.mid(1, o.externalName.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    } else if (w_.at("NO") && w_.is("AUTHENTICATION", w_.i + 1)) {
      w_.i += 2;
      if (d_->ver < 18000000) secOra(922, QStringLiteral("missing or invalid option"), sql(), at);
      o.noAuth = true;
    } else if (w_.eat("DEFAULT")) {
      if (w_.eat("TABLESPACE")) {
        const int p = w_.pos();
        o.defaultTs = w_.name();
        checkTablespace(o.defaultTs, false, p);
      } else if (w_.eat("ROLE")) {
        if (create) secOra(922, QStringLiteral("missing or invalid option"), sql(), at);
        o.defaultRole = true;
        if (w_.eat("ALL")) {
          o.defaultRoleAll = true;
          if (w_.eat("EXCEPT")) do o.defaultRoleExcept << w_.name(1937, "missing or invalid role name"); while (w_.eatOp(","));
        } else if (w_.eat("NONE")) {
          o.defaultRoleNone = true;
        } else {
          do o.defaultRoles << w_.name(1937, "missing or invalid role name"); while (w_.eatOp(","));
        }
      } else if (w_.eat("COLLATION")) {
        w_.name();
      } else {
        secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
      }
    } else if (w_.eat("LOCAL")) {
      w_.need("TEMPORARY");
      w_.need("TABLESPACE");
      w_.name();
    } else if (w_.eat("TEMPORARY")) {
      w_.need("TABLESPACE");
      const int p = w_.pos();
      o.tempTs = w_.name();
      checkTablespace(o.tempTs, true, p);
    } else if (w_.eat("QUOTA")) {
      qint64 bytes = -1;
      if (!w_.eat("UNLIMITED")) {
        if (w_.end() || w_.w[w_.i].k != lex::Tok::Number) secOra(2187, QStringLiteral("invalid quota specification"), sql(), w_.pos());
        QString num = w_.w[w_.i++].raw, unit;
        // "10M" lexes as a number and a name
        static const QRegularExpression nu(QStringLiteral("^(\\d+)([KMGTkmgt])$"));
        const auto m = nu.match(num);
        if (m.hasMatch()) { num = m.captured(1); unit = m.captured(2); }
        else if (w_.isName() && w_.w[w_.i].t.size() == 1 && QStringLiteral("KMGT").contains(w_.w[w_.i].t)) unit = w_.w[w_.i++].t;
        bytes = secSizeValue(num, unit);
      }
      w_.need("ON");
      const int p = w_.pos();
      const QString ts = w_.name();
      if (!db_.any("SELECT 1 FROM main.DBA_TABLESPACES WHERE TABLESPACE_NAME = ?1", {ts})) secOra(959, QStringLiteral("tablespace '%1' does not exist").arg(ts), sql(), p);
      o.quotas.push_back({ts, bytes});
    } else if (w_.eat("PROFILE")) {
      const int p = w_.pos();
      o.profile = w_.name();
      if (!db_.any("SELECT 1 FROM main.DBA_PROFILES WHERE PROFILE = ?1", {o.profile}))
        secOra(2380, QStringLiteral("profile %1 does not exist").arg(o.profile), sql(), p);
    } else if (w_.eat("PASSWORD")) {
      w_.need("EXPIRE");
      o.expire = true;
    } else if (w_.eat("ACCOUNT")) {
      if (w_.eat("LOCK")) { o.lock = true; o.unlock = false; }
      else if (w_.eat("UNLOCK")) { o.unlock = true; o.lock = false; }
      else secOra(922, QStringLiteral("missing or invalid option"), sql(), w_.pos());
    } else if (w_.eat("ENABLE")) {
      w_.need("EDITIONS");
    } else if (w_.eat("CONTAINER")) {
      w_.eatOp("=");
      w_.name();
    } else {
      secOra(922, QStringLiteral("missing or invalid option"), sql(), at);
    }
  }
}

void SecDdl::createUser() {
  const int at = w_.pos();
  const QString name = w_.name(1935, "missing user or role name");
  UserOpts o;
  userOptions(o, true);
  if (!o.hasPassword && !o.external && !o.global && !o.noAuth) secOra(988, QStringLiteral("missing or invalid password(s)"), sql(), w_.pos());
  privs::requireSystemPrivilege(d_, user_, QStringLiteral("CREATE USER"), sql());
  if (userExists(name) || roleExists(name) || name == QLatin1String("PUBLIC"))
    secOra(1920, QStringLiteral("user name '%1' conflicts with another user or role name").arg(name), sql(), at);
  UserDef u;
  u.name = name;
  u.password = o.hasPassword ? simPasswordVerifier(o.password, d_->settings.caseSensitiveLogon) : QString();
  if (!o.defaultTs.isEmpty()) u.defaultTablespace = o.defaultTs;
  if (!o.tempTs.isEmpty()) u.temporaryTablespace = o.tempTs;
  if (!o.profile.isEmpty()) u.profile = o.profile;
  u.accountStatus = o.expire && o.lock ? QStringLiteral("EXPIRED & LOCKED") : o.expire ? QStringLiteral("EXPIRED") : o.lock ? QStringLiteral("LOCKED") : QStringLiteral("OPEN");
  SecTxn txn(d_);
  int id = 100;
  for (const auto& [n, i] : d_->userIds) id = std::max(id, i + 1);
  privs::addUserRow(d_, u, id, secAuthType(d_->ver, o.external, o.global, o.noAuth), o.externalName);
  for (const auto& [ts, bytes] : o.quotas) privs::setQuota(d_, name, ts, bytes);
  d_->exec(QStringLiteral("INSERT INTO main.\"kx$users\" VALUES (%1, %2, 0, 0, %3)")
               .arg(secLit(name), u.password.isEmpty() ? QStringLiteral("NULL") : secLit(u.password)).arg(id));
  txn.commit();
  d_->users[name] = u;
  d_->userIds[name] = id;
}

void SecDdl::alterUser() {
  const int at = w_.pos();
  const QString name = w_.name(1935, "missing user or role name");
  UserOpts o;
  userOptions(o, false);
  // a user changes their own password without the privilege
  const bool ownPassword = name == user_ && o.hasPassword && o.defaultTs.isEmpty() && o.tempTs.isEmpty() && o.profile.isEmpty() &&
                           o.quotas.empty() && !o.lock && !o.unlock && !o.expire && !o.external && !o.global && !o.defaultRole;
  if (!ownPassword) privs::requireSystemPrivilege(d_, user_, QStringLiteral("ALTER USER"), sql());
  if (!userExists(name)) secOra(1918, QStringLiteral("user '%1' does not exist").arg(name), sql(), at);
  if (o.defaultRole) {
    for (const QString& r : o.defaultRoles + o.defaultRoleExcept)
      if (!db_.any("SELECT 1 FROM main.DBA_ROLE_PRIVS WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {name, r}))
        secOra(1955, QStringLiteral("DEFAULT ROLE '%1' not granted to user").arg(r), sql());
  }
  UserDef& u = d_->users[name];
  // changing one's own password with REPLACE proves the old one
  if (o.hasOldPassword && name == user_ && !simPasswordMatches(u.password, o.oldPassword))
    secOra(28008, QStringLiteral("invalid old password"), sql());
  // only a password can expire: not for external, global or no-authentication users
  if (o.expire && (o.external || o.global || o.noAuth || (!o.hasPassword && u.password.isEmpty() && name != QLatin1String("SYS"))))
    secOra(28010, QStringLiteral("cannot expire external users, global users, or users with no authentication method"), sql());
  SecTxn txn(d_);
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  if (o.hasPassword) {
    u.password = simPasswordVerifier(o.password, d_->settings.caseSensitiveLogon);
    d_->exec(QStringLiteral("UPDATE main.\"kx$users\" SET PASSWORD = %1 WHERE NAME = %2").arg(secLit(u.password), secLit(name)));
    db_.exec("UPDATE main.DBA_USERS SET AUTHENTICATION_TYPE = 'PASSWORD', EXTERNAL_NAME = NULL WHERE USERNAME = ?1", {name});
    if (d_->ver >= 18000000) db_.exec("UPDATE main.DBA_USERS SET PASSWORD_CHANGE_DATE = ?2 WHERE USERNAME = ?1", {name, now});
    // a new password ends the expiry
    if (u.accountStatus.contains(QLatin1String("EXPIRED")) && !o.expire)
      u.accountStatus = u.accountStatus.contains(QLatin1String("LOCKED")) ? QStringLiteral("LOCKED") : QStringLiteral("OPEN");
  }
  if (o.external || o.global) {
    u.password.clear();
    d_->exec(QStringLiteral("UPDATE main.\"kx$users\" SET PASSWORD = NULL WHERE NAME = %1").arg(secLit(name)));
    db_.exec("UPDATE main.DBA_USERS SET AUTHENTICATION_TYPE = ?2, EXTERNAL_NAME = ?3 WHERE USERNAME = ?1",
             {name, secAuthType(d_->ver, o.external, o.global, false), o.externalName.isEmpty() ? QVariant() : QVariant(o.externalName)});
  }
  if (!o.defaultTs.isEmpty()) { u.defaultTablespace = o.defaultTs; db_.exec("UPDATE main.DBA_USERS SET DEFAULT_TABLESPACE = ?2 WHERE USERNAME = ?1", {name, o.defaultTs}); }
  if (!o.tempTs.isEmpty()) { u.temporaryTablespace = o.tempTs; db_.exec("UPDATE main.DBA_USERS SET TEMPORARY_TABLESPACE = ?2 WHERE USERNAME = ?1", {name, o.tempTs}); }
  if (!o.profile.isEmpty()) { u.profile = o.profile; db_.exec("UPDATE main.DBA_USERS SET PROFILE = ?2 WHERE USERNAME = ?1", {name, o.profile}); }
  for (const auto& [ts, bytes] : o.quotas) privs::setQuota(d_, name, ts, bytes);
  if (o.lock) u.accountStatus = u.accountStatus.contains(QLatin1String("EXPIRED")) ? QStringLiteral("EXPIRED & LOCKED") : QStringLiteral("LOCKED");
  if (o.unlock) u.accountStatus = u.accountStatus.contains(QLatin1String("EXPIRED")) ? QStringLiteral("EXPIRED") : QStringLiteral("OPEN");
  if (o.expire) u.accountStatus = u.accountStatus.contains(QLatin1String("LOCKED")) ? QStringLiteral("EXPIRED & LOCKED") : QStringLiteral("EXPIRED");
  db_.exec("UPDATE main.DBA_USERS SET ACCOUNT_STATUS = ?2 WHERE USERNAME = ?1", {name, u.accountStatus});
  if (o.lock) db_.exec("UPDATE main.DBA_USERS SET LOCK_DATE = ?2 WHERE USERNAME = ?1", {name, now});
  if (o.unlock) db_.exec("UPDATE main.DBA_USERS SET LOCK_DATE = NULL WHERE USERNAME = ?1", {name});
  if (o.expire) db_.exec("UPDATE main.DBA_USERS SET EXPIRY_DATE = ?2 WHERE USERNAME = ?1", {name, now});
  if (o.defaultRole) {
    for (const QStringList& r : db_.rows("SELECT GRANTED_ROLE FROM main.DBA_ROLE_PRIVS WHERE GRANTEE = ?1", {name})) {
      const bool on = o.defaultRoleAll ? !o.defaultRoleExcept.contains(r[0]) : o.defaultRoleNone ? false : o.defaultRoles.contains(r[0]);
      db_.exec("UPDATE main.DBA_ROLE_PRIVS SET DEFAULT_ROLE = ?3 WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {name, r[0], on ? QStringLiteral("YES") : QStringLiteral("NO")});
    }
  }
  txn.commit();
}

void SecDdl::dropUser() {
  const int at = w_.pos();
  const QString name = w_.name(1935, "missing user or role name");
  const bool cascade = w_.eat("CASCADE");
  w_.done();
  privs::requireSystemPrivilege(d_, user_, QStringLiteral("DROP USER"), sql());
  if (!userExists(name)) secOra(1918, QStringLiteral("user '%1' does not exist").arg(name), sql(), at);
  if (db_.any("SELECT 1 FROM main.V$SESSION WHERE USERNAME = ?1", {name}))
    secOra(1940, QStringLiteral("cannot drop a user that is currently connected"), sql());
  const bool owns = db_.any("SELECT 1 FROM main.DBA_OBJECTS WHERE OWNER = ?1", {name});
  if (owns && !cascade) secOra(1922, QStringLiteral("CASCADE must be specified to drop '%1'").arg(name), sql());
  SecTxn txn(d_);
  // the user's objects and every dictionary row of them
  if (d_->schemas.contains(name)) {
    const QString qn = u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
    const auto objs = db_.rows(QStringLiteral("SELECT type, name FROM %1.sqlite_master WHERE type IN ('view', 'table') AND name NOT LIKE 'sqlite%'").arg(qn).toUtf8().constData());
    for (const QStringList& o : objs) if (o[0] == QLatin1String("view")) d_->exec(QStringLiteral("DROP VIEW %1.\"%2\"").arg(qn, QString(o[1]).replace(u'"', QStringLiteral("\"\""))));
    // children before their parents: a table still referenced waits a round
    QStringList tables;
    for (const QStringList& o : objs) if (o[0] == QLatin1String("table")) tables << o[1];
    while (!tables.isEmpty()) {
      QStringList left;
      for (const QString& t : tables) {
        const QByteArray q = QStringLiteral("DROP TABLE %1.\"%2\"").arg(qn, QString(t).replace(u'"', QStringLiteral("\"\""))).toUtf8();
        if (sqlite3_exec(d_->db, q.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) left << t;
      }
      if (left.size() == tables.size())
        throw EDbError(QStringLiteral("stand-in store: cannot drop the tables of %1: %2").arg(name, QString::fromUtf8(sqlite3_errmsg(d_->db))));
      tables = left;
    }
  }
  for (const QStringList& t : db_.rows("SELECT m.name, p.name FROM main.sqlite_master m, pragma_table_info(m.name, 'main') p WHERE m.type = 'table' "
                                       "AND p.name IN ('OWNER', 'TABLE_OWNER', 'INDEX_OWNER', 'SEQUENCE_OWNER', 'LOG_OWNER', 'GRANTEE', 'GRANTOR', 'USERNAME') "
                                       "AND m.name <> 'V$SESSION'")) {
    // other users' synonyms of its objects stay behind, invalid, as on the server
    if (t[0] == QLatin1String("DBA_SYNONYMS") && t[1] == QLatin1String("TABLE_OWNER")) continue;
    d_->exec(QStringLiteral("DELETE FROM main.\"%1\" WHERE \"%2\" = %3").arg(t[0], t[1], secLit(name)));
  }
  d_->exec(QStringLiteral("DELETE FROM main.\"kx$users\" WHERE NAME = %1").arg(secLit(name)));
  txn.commit();
  d_->users.erase(name);
  d_->userIds.erase(name);
}

QString SecDdl::roleAuth(QString& required) {
  // NOT IDENTIFIED | IDENTIFIED BY pw | EXTERNALLY | GLOBALLY | USING package
  required = QStringLiteral("NO");
  if (w_.eat("NOT")) { w_.need("IDENTIFIED"); return QStringLiteral("NONE"); }
  if (!w_.eat("IDENTIFIED")) return QStringLiteral("NONE");
  if (w_.eat("BY")) {
    if (!w_.isName()) secOra(988, QStringLiteral("missing or invalid password(s)"), sql(), w_.pos());
    const auto& tok = w_.w[w_.i++];
    rolePassword_ = tok.k == lex::Tok::QIdent ? tok.t : tok.raw;
    required = QStringLiteral("YES");
    return QStringLiteral("PASSWORD");
  }
  if (w_.eat("EXTERNALLY")) { required = QStringLiteral("EXTERNAL"); return QStringLiteral("EXTERNAL"); }
  if (w_.eat("GLOBALLY")) { required = QStringLiteral("GLOBAL"); return QStringLiteral("GLOBAL"); }
  if (w_.eat("USING")) { w_.name(); if (w_.eatOp(".")) w_.name(); required = QStringLiteral("YES"); return QStringLiteral("APPLICATION"); }
  secOra(905, QStringLiteral("missing keyword"), sql(), w_.pos());
}

// A role's password, kept apart from the dictionary (which never shows it).
void SecDdl::storeRolePassword(const QString& role) {
  d_->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main.\"kx$role_passwords\" (ROLE TEXT PRIMARY KEY, PASSWORD TEXT)"));
  db_.exec("DELETE FROM main.\"kx$role_passwords\" WHERE ROLE = ?1", {role});
  if (!rolePassword_.isEmpty()) db_.exec("INSERT INTO main.\"kx$role_passwords\" VALUES (?1, ?2)", {role, simPasswordVerifier(rolePassword_, d_->settings.caseSensitiveLogon)});
}

// SET ROLE { role [IDENTIFIED BY password] [, ...] | ALL [EXCEPT role [, ...]] | NONE }
void SecDdl::setRole() {
  const auto granted = db_.rows("SELECT R.GRANTED_ROLE, COALESCE(D.PASSWORD_REQUIRED, 'NO') FROM main.DBA_ROLE_PRIVS R LEFT JOIN main.DBA_ROLES D ON D.ROLE = R.GRANTED_ROLE "
                                "WHERE R.GRANTEE = ?1", {user_});
  auto grantedRole = [&](const QString& r, QString* needsPassword) {
    for (const QStringList& g : granted)
      if (g[0] == r) { if (needsPassword) *needsPassword = g[1]; return true; }
    return false;
  };
  QStringList roles;
  if (w_.eat("NONE")) {
  } else if (w_.eat("ALL")) {
    QStringList except;
    if (w_.eat("EXCEPT")) do except << w_.name(1937, "missing or invalid role name"); while (w_.eatOp(","));
    for (const QString& e : except)
      if (!grantedRole(e, nullptr)) secOra(1924, QStringLiteral("role '%1' not granted or does not exist").arg(e), sql());
    // roles with a password are never enabled by ALL
    for (const QStringList& g : granted)
      if (!except.contains(g[0]) && g[1] == QLatin1String("NO")) roles << g[0];
  } else {
    do {
      const int at = w_.pos();
      const QString r = w_.name(1937, "missing or invalid role name");
      QString pw, required;
      if (w_.eat("IDENTIFIED")) {
        w_.need("BY");
        if (!w_.isName()) secOra(988, QStringLiteral("missing or invalid password(s)"), sql(), w_.pos());
        const auto& tok = w_.w[w_.i++];
        pw = tok.k == lex::Tok::QIdent ? tok.t : tok.raw;
      }
      if (!grantedRole(r, &required)) secOra(1924, QStringLiteral("role '%1' not granted or does not exist").arg(r), sql(), at);
      if (required == QLatin1String("YES")) {
        QString stored;
        if (db_.any("SELECT 1 FROM main.sqlite_master WHERE name = 'kx$role_passwords'"))
          stored = db_.one("SELECT PASSWORD FROM main.\"kx$role_passwords\" WHERE ROLE = ?1", {r});
        if (!simPasswordMatches(stored, pw)) secOra(1979, QStringLiteral("missing or invalid password for role '%1'").arg(r), sql(), at);
      }
      roles << r;
    } while (w_.eatOp(","));
  }
  w_.done();
  privs::setSessionRoles(d_, c_.ctx, roles);
}

void SecDdl::requireRoleAuthority(const QString& role, const char* anyPriv) {
  if (privs::hasSystemPrivilege(d_, user_, QLatin1String(anyPriv)) || privs::hasRoleWithAdmin(d_, user_, role)) return;
  privs::raiseInsufficientPrivileges(sql());
}

void SecDdl::createRole() {
  const int at = w_.pos();
  const QString name = w_.name(1937, "missing or invalid role name");
  QString required;
  const QString auth = roleAuth(required);
  if (w_.eat("CONTAINER")) { w_.eatOp("="); w_.name(); }
  w_.done();
  privs::requireSystemPrivilege(d_, user_, QStringLiteral("CREATE ROLE"), sql());
  if (userExists(name) || roleExists(name) || name == QLatin1String("PUBLIC"))
    secOra(1921, QStringLiteral("role name '%1' conflicts with another user or role name").arg(name), sql(), at);
  SecTxn txn(d_);
  db_.exec("INSERT INTO main.DBA_ROLES (ROLE, PASSWORD_REQUIRED) VALUES (?1, ?2)", {name, required});
  storeRolePassword(name);
  if (d_->ver >= 11020000) db_.exec("UPDATE main.DBA_ROLES SET AUTHENTICATION_TYPE = ?2 WHERE ROLE = ?1", {name, auth});
  if (c12()) db_.exec("UPDATE main.DBA_ROLES SET COMMON = 'NO', ORACLE_MAINTAINED = 'N' WHERE ROLE = ?1", {name});
  // its creator may grant it
  db_.exec("INSERT INTO main.DBA_ROLE_PRIVS (GRANTEE, GRANTED_ROLE, ADMIN_OPTION, DEFAULT_ROLE) VALUES (?1, ?2, 'YES', 'YES')", {user_, name});
  if (c12()) db_.exec("UPDATE main.DBA_ROLE_PRIVS SET DELEGATE_OPTION = 'NO', COMMON = 'NO' WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {user_, name});
  if (c122()) db_.exec("UPDATE main.DBA_ROLE_PRIVS SET INHERITED = 'NO' WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2", {user_, name});
  txn.commit();
}

void SecDdl::alterRole() {
  const int at = w_.pos();
  const QString name = w_.name(1937, "missing or invalid role name");
  QString required;
  if (!w_.at("NOT") && !w_.at("IDENTIFIED")) secOra(922, QStringLiteral("missing or invalid option"), sql(), w_.pos());
  const QString auth = roleAuth(required);
  w_.done();
  if (!roleExists(name)) secOra(1919, QStringLiteral("role '%1' does not exist").arg(name), sql(), at);
  requireRoleAuthority(name, "ALTER ANY ROLE");
  SecTxn txn(d_);
  db_.exec("UPDATE main.DBA_ROLES SET PASSWORD_REQUIRED = ?2 WHERE ROLE = ?1", {name, required});
  storeRolePassword(name);
  if (d_->ver >= 11020000) db_.exec("UPDATE main.DBA_ROLES SET AUTHENTICATION_TYPE = ?2 WHERE ROLE = ?1", {name, auth});
  txn.commit();
}

void SecDdl::dropRole() {
  const int at = w_.pos();
  const QString name = w_.name(1937, "missing or invalid role name");
  w_.done();
  if (!roleExists(name)) secOra(1919, QStringLiteral("role '%1' does not exist").arg(name), sql(), at);
  requireRoleAuthority(name, "DROP ANY ROLE");
  SecTxn txn(d_);
  db_.exec("DELETE FROM main.DBA_ROLES WHERE ROLE = ?1", {name});
  storeRolePassword(name);
  db_.exec("DELETE FROM main.DBA_ROLE_PRIVS WHERE GRANTEE = ?1 OR GRANTED_ROLE = ?1", {name});
  db_.exec("DELETE FROM main.DBA_SYS_PRIVS WHERE GRANTEE = ?1", {name});
  db_.exec("DELETE FROM main.DBA_TAB_PRIVS WHERE GRANTEE = ?1", {name});
  db_.exec("DELETE FROM main.DBA_COL_PRIVS WHERE GRANTEE = ?1", {name});
  txn.commit();
  for (auto& [n, u] : d_->users)
    if (name == QLatin1String("DBA")) u.dba = false;
}

struct SecProfileResource {
  const char* name;
  const char* type;
  int since;
};
const SecProfileResource kSecProfileResources[] = {
    {"COMPOSITE_LIMIT", "KERNEL", 0}, {"SESSIONS_PER_USER", "KERNEL", 0}, {"CPU_PER_SESSION", "KERNEL", 0}, {"CPU_PER_CALL", "KERNEL", 0},
    {"LOGICAL_READS_PER_SESSION", "KERNEL", 0}, {"LOGICAL_READS_PER_CALL", "KERNEL", 0}, {"IDLE_TIME", "KERNEL", 0}, {"CONNECT_TIME", "KERNEL", 0},
    {"PRIVATE_SGA", "KERNEL", 0}, {"FAILED_LOGIN_ATTEMPTS", "PASSWORD", 0}, {"PASSWORD_LIFE_TIME", "PASSWORD", 0},
    {"PASSWORD_REUSE_TIME", "PASSWORD", 0}, {"PASSWORD_REUSE_MAX", "PASSWORD", 0}, {"PASSWORD_VERIFY_FUNCTION", "PASSWORD", 0},
    {"PASSWORD_LOCK_TIME", "PASSWORD", 0}, {"PASSWORD_GRACE_TIME", "PASSWORD", 0}, {"INACTIVE_ACCOUNT_TIME", "PASSWORD", 12020000},
    {"PASSWORD_ROLLOVER_TIME", "PASSWORD", 21000000},
};

void SecDdl::profile(bool create) {
  const int at = w_.pos();
  const QString name = w_.name(2375, "invalid profile name");
  w_.need("LIMIT");
  std::vector<std::pair<QString, QString>> limits;
  while (!w_.end() && !w_.at("CONTAINER")) {
    const int rat = w_.pos();
    const QString res = w_.name(2376, "invalid or redundant resource");
    const SecProfileResource* pr = nullptr;
    for (const SecProfileResource& r : kSecProfileResources) if (res == QLatin1String(r.name) && r.since <= d_->ver) pr = &r;
    bool dup = false;
    for (const auto& l : limits) dup = dup || l.first == res;
    if (!pr || dup) secOra(2376, QStringLiteral("invalid or redundant resource"), sql(), rat);
    // the value: UNLIMITED, DEFAULT, a number (an expression of numbers
    // for the password times), a size, a function name or NULL
    QString value;
    if (w_.eat("UNLIMITED")) value = QStringLiteral("UNLIMITED");
    else if (w_.eat("DEFAULT")) value = QStringLiteral("DEFAULT");
    else if (res == QLatin1String("PASSWORD_VERIFY_FUNCTION")) {
      value = w_.eat("NULL") ? QStringLiteral("NULL") : w_.name(2377, "invalid resource limit");
    } else {
      QString expr;
      while (!w_.end() && (w_.w[w_.i].k == lex::Tok::Number || w_.op("/") || w_.op("*") || w_.op("(") || w_.op(")") || w_.op("+") || w_.op("-") ||
                           (w_.isName() && QStringLiteral("KMG").contains(w_.w[w_.i].t) && w_.w[w_.i].t.size() == 1)))
        expr += w_.w[w_.i++].raw;
      static const QRegularExpression size(QStringLiteral("^(\\d+)([KMGkmg])?$"));
      static const QRegularExpression arith(QStringLiteral("^[0-9./*()+-]+$"));
      const auto m = size.match(expr);
      if (m.hasMatch()) {
        value = QString::number(secSizeValue(m.captured(1), m.captured(2)));
      } else if (arith.match(expr).hasMatch() && pr->type == QLatin1String("PASSWORD")) {
        double v = 0;
        sqlite3_stmt* st = nullptr;
        // in real numbers: 1/24 is a fraction of a day
        static const QRegularExpression ints(QStringLiteral("(\\d+(?:\\.\\d*)?)"));
        QString real = expr;
        real.replace(ints, QStringLiteral("(\\1 * 1.0)"));
        const QByteArray q = (QStringLiteral("SELECT ") + real).toUtf8();
        if (sqlite3_prepare_v2(d_->db, q.constData(), -1, &st, nullptr) != SQLITE_OK) secOra(2377, QStringLiteral("invalid resource limit"), sql(), rat);
        if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
        if (v <= 0) secOra(2377, QStringLiteral("invalid resource limit"), sql(), rat);
        // Oracle shows four decimals of a fraction of a day, cut off
        value = QString::number(std::floor(v * 10000 + 1e-9) / 10000, 'f', 4);
        while (value.endsWith(u'0')) value.chop(1);
        if (value.endsWith(u'.')) value.chop(1);
        if (value.startsWith(QLatin1String("0."))) value = value.mid(1);
      } else {
        secOra(2377, QStringLiteral("invalid resource limit"), sql(), rat);
      }
      if (value == QLatin1String("0") && res != QLatin1String("PASSWORD_ROLLOVER_TIME")) secOra(2377, QStringLiteral("invalid resource limit"), sql(), rat);
    }
    limits.push_back({res, value});
  }
  if (w_.eat("CONTAINER")) { w_.eatOp("="); w_.name(); }
  w_.done();
  if (limits.empty()) secOra(2376, QStringLiteral("invalid or redundant resource"), sql(), w_.pos());
  privs::requireSystemPrivilege(d_, user_, create ? QStringLiteral("CREATE PROFILE") : QStringLiteral("ALTER PROFILE"), sql());
  const bool exists = db_.any("SELECT 1 FROM main.DBA_PROFILES WHERE PROFILE = ?1", {name});
  if (create && exists) secOra(2379, QStringLiteral("profile %1 already exists").arg(name), sql(), at);
  if (!create && !exists) secOra(2380, QStringLiteral("profile %1 does not exist").arg(name), sql(), at);
  SecTxn txn(d_);
  if (create) {
    // every resource gets a row; those not named follow DEFAULT
    for (const SecProfileResource& r : kSecProfileResources) {
      if (r.since > d_->ver) continue;
      db_.exec("INSERT INTO main.DBA_PROFILES (PROFILE, RESOURCE_NAME, RESOURCE_TYPE, \"LIMIT\") VALUES (?1, ?2, ?3, 'DEFAULT')",
               {name, QLatin1String(r.name), QLatin1String(r.type)});
    }
    if (c12()) db_.exec("UPDATE main.DBA_PROFILES SET COMMON = 'NO' WHERE PROFILE = ?1", {name});
    if (c122()) db_.exec("UPDATE main.DBA_PROFILES SET INHERITED = 'NO' WHERE PROFILE = ?1", {name});
    if (d_->ver >= 18000000) db_.exec("UPDATE main.DBA_PROFILES SET IMPLICIT = 'NO' WHERE PROFILE = ?1", {name});
  }
  for (const auto& [res, value] : limits) {
    // DEFAULT of the DEFAULT profile itself is not allowed
    if (name == QLatin1String("DEFAULT") && value == QLatin1String("DEFAULT")) secOra(2377, QStringLiteral("invalid resource limit"), sql());
    db_.exec("UPDATE main.DBA_PROFILES SET \"LIMIT\" = ?3 WHERE PROFILE = ?1 AND RESOURCE_NAME = ?2", {name, res, value});
  }
  txn.commit();
}

void SecDdl::dropProfile() {
  const int at = w_.pos();
  const QString name = w_.name(2375, "invalid profile name");
  const bool cascade = w_.eat("CASCADE");
  w_.done();
  privs::requireSystemPrivilege(d_, user_, QStringLiteral("DROP PROFILE"), sql());
  if (!db_.any("SELECT 1 FROM main.DBA_PROFILES WHERE PROFILE = ?1", {name})) secOra(2380, QStringLiteral("profile %1 does not exist").arg(name), sql(), at);
  if (name == QLatin1String("DEFAULT")) secOra(2381, QStringLiteral("cannot drop PUBLIC_DEFAULT profile"), sql(), at);
  if (db_.any("SELECT 1 FROM main.DBA_USERS WHERE PROFILE = ?1", {name}) && !cascade)
    secOra(2382, QStringLiteral("profile %1 has users assigned, cannot drop without CASCADE").arg(name), sql(), at);
  SecTxn txn(d_);
  db_.exec("UPDATE main.DBA_USERS SET PROFILE = 'DEFAULT' WHERE PROFILE = ?1", {name});
  db_.exec("DELETE FROM main.DBA_PROFILES WHERE PROFILE = ?1", {name});
  txn.commit();
  for (auto& [n, u] : d_->users) if (u.profile == name) u.profile = QStringLiteral("DEFAULT");
}

qint64 secSizeValue(const QString& number, const QString& unit) {
  qint64 v = number.toLongLong();
  const QString u = unit.toUpper();
  if (u == QLatin1String("K")) v *= 1024;
  else if (u == QLatin1String("M")) v *= 1024 * 1024;
  else if (u == QLatin1String("G")) v *= 1024LL * 1024 * 1024;
  else if (u == QLatin1String("T")) v *= 1024LL * 1024 * 1024 * 1024;
  return v;
}

bool SecDdl::run() {
  if (w_.end()) return false;
  const QString verb = w_.w[0].t;
  // not DDL: no commit
  if (verb == QLatin1String("SET") && w_.is("ROLE", 1)) {
    w_.i = 2;
    setRole();
    return true;
  }
  // [BIGFILE | SMALLFILE] [TEMPORARY | UNDO] TABLESPACE
  if (verb == QLatin1String("CREATE")) {
    size_t k = 1;
    while (k < w_.w.size() && k < 4 && (w_.is("BIGFILE", k) || w_.is("SMALLFILE", k) || w_.is("TEMPORARY", k) || w_.is("UNDO", k))) ++k;
    if (w_.is("TABLESPACE", k)) {
      c_.finish(true);
      createTablespace(k);
      return true;
    }
  }
  if (verb == QLatin1String("ALTER") && w_.is("DATABASE", 1) && (w_.is("DATAFILE", 2) || w_.is("TEMPFILE", 2))) {
    c_.finish(true);
    w_.i = 3;
    alterDatabaseFile();
    return true;
  }
  if ((verb == QLatin1String("ALTER") || verb == QLatin1String("DROP")) && w_.is("TABLESPACE", 1)) {
    c_.finish(true);
    w_.i = 2;
    if (verb == QLatin1String("ALTER")) alterTablespace();
    else dropTablespace();
    return true;
  }
  if (verb == QLatin1String("CREATE") || verb == QLatin1String("ALTER") || verb == QLatin1String("DROP")) {
    const QString what = w_.w.size() > 1 ? w_.w[1].t : QString();
    using Fn = void (SecDdl::*)();
    Fn fn = nullptr;
    if (what == QLatin1String("USER")) fn = verb == QLatin1String("CREATE") ? &SecDdl::createUser : verb == QLatin1String("ALTER") ? &SecDdl::alterUser : &SecDdl::dropUser;
    else if (what == QLatin1String("ROLE")) fn = verb == QLatin1String("CREATE") ? &SecDdl::createRole : verb == QLatin1String("ALTER") ? &SecDdl::alterRole : &SecDdl::dropRole;
    else if (what == QLatin1String("PROFILE")) fn = verb == QLatin1String("DROP") ? &SecDdl::dropProfile : nullptr;
    if (what == QLatin1String("PROFILE") && verb != QLatin1String("DROP")) {
      c_.finish(true);
      w_.i = 2;
      profile(verb == QLatin1String("CREATE"));
      return true;
    }
    if (!fn) return false;
    c_.finish(true);
    w_.i = 2;
    (this->*fn)();
    return true;
  }
  if (verb == QLatin1String("GRANT")) {
    c_.finish(true);
    w_.i = 1;
    grant();
    return true;
  }
  if (verb == QLatin1String("REVOKE")) {
    c_.finish(true);
    w_.i = 1;
    revoke();
    return true;
  }
  return false;
}

}  // namespace secimpl

namespace ddl {

bool applySecurityDdl(Call& c) {
  secimpl::SecDdl s(c);
  return s.run();
}

}  // namespace ddl
}  // namespace kx::db::sim
