// Who may apply DDL to another schema's objects: the owner, a holder of the
// object privilege that covers it, or of the ANY system privilege.
#include "platform/db/sim/simddlimpl.h"
#include "platform/db/sim/simprivs.h"

namespace kx::db::sim::ddl {

void requireDdlPrivilege(Work& w, const QString& owner, const QString& object, const QString& anyPrivilege, const QString& objectPrivilege,
                         bool exists) {
  const QString& user = w.call.ctx.user;
  if (owner == user || user == QLatin1String("SYS") || w.call.ctx.sysdba) return;
  privs::SessionScope scope(w.d, w.call.ctx);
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

