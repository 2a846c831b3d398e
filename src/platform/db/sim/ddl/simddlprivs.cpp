// Who may apply DDL to a schema's objects: in one's own schema a CREATE
// needs its system privilege; in another's, the object privilege that covers
// it or the ANY system privilege.
#include "platform/db/sim/ddl/simddlimpl.h"
#include "platform/db/sim/security/simprivs.h"
#include <QSet>

namespace kx::db::sim::ddl {

void requireDdlPrivilege(Work& w, const QString& owner, const QString& object, const QString& anyPrivilege, const QString& objectPrivilege,
                         bool exists) {
  const QString& user = w.call.ctx.user;
  if (user == QLatin1String("SYS") || w.call.ctx.sysdba) return;
  privs::SessionScope scope(w.d, w.call.ctx);
  if (owner == user) {
    // creating in one's own schema takes the privilege without ANY; changing and dropping one's own objects none
    static const QSet<QString> own = {QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("SEQUENCE"), QStringLiteral("SYNONYM"),
                                      QStringLiteral("MATERIALIZED VIEW"), QStringLiteral("CLUSTER"), QStringLiteral("LIBRARY"),
                                      QStringLiteral("PROCEDURE"), QStringLiteral("TRIGGER"), QStringLiteral("TYPE")};
    static const QString head = QStringLiteral("CREATE ANY ");
    if (anyPrivilege.startsWith(head) && own.contains(anyPrivilege.mid(head.size())) &&
        !privs::hasSystemPrivilege(w.d, user, QStringLiteral("CREATE ") + anyPrivilege.mid(head.size())))
      privs::raiseInsufficientPrivileges(w.call.sql);
    return;
  }
  if (!objectPrivilege.isEmpty() && privs::hasObjectPrivilege(w.d, user, owner, object, objectPrivilege)) return;
  if (privs::hasSystemPrivilege(w.d, user, anyPrivilege)) return;
  // an object the user cannot see at all is, for the user, not there
  if (exists && !object.isEmpty() && !privs::canSee(w.d, user, owner, object)) privs::raiseNoSuchTable(w.call.sql);
  privs::raiseInsufficientPrivileges(w.call.sql);
}

void requireSystemDdlPrivilege(Work& w, const QString& privilege) {
  const QString& user = w.call.ctx.user;
  if (user == QLatin1String("SYS") || w.call.ctx.sysdba) return;
  privs::SessionScope scope(w.d, w.call.ctx);
  if (!privs::hasSystemPrivilege(w.d, user, privilege)) privs::raiseInsufficientPrivileges(w.call.sql);
}

void grantsFollowDrop(Work& w, const QString& owner, const QString& object) {
  privs::objectDropped(w.d, owner, object);
}

void grantsFollowRename(Work& w, const QString& owner, const QString& object, const QString& newName) {
  privs::objectRenamed(w.d, owner, object, newName);
}

}  // namespace kx::db::sim::ddl

