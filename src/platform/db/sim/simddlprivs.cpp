// Who may apply DDL to another schema's objects: the owner, a holder of the
// object privilege that covers it, or of the ANY system privilege.
#include "platform/db/sim/simddlimpl.h"
#if __has_include("platform/db/sim/simprivs.h")
#include "platform/db/sim/simprivs.h"
#define KX_SIMDDL_HAS_PRIVS 1
#endif

namespace kx::db::sim::ddl {

void requireDdlPrivilege(Work& w, const QString& owner, const QString& object, const QString& anyPrivilege, const QString& objectPrivilege,
                         bool exists) {
#ifdef KX_SIMDDL_HAS_PRIVS
  const QString& user = w.call.ctx.user;
  if (owner == user || user == QLatin1String("SYS") || w.call.ctx.sysdba) return;
  privs::SessionScope scope(w.d, w.call.ctx);
  if (!objectPrivilege.isEmpty() && privs::hasObjectPrivilege(w.d, user, owner, object, objectPrivilege)) return;
  if (privs::hasSystemPrivilege(w.d, user, anyPrivilege)) return;
  // an object the user cannot see at all is, for the user, not there
  if (exists && !object.isEmpty() && !privs::canSee(w.d, user, owner, object)) privs::raiseNoSuchTable(w.call.sql);
  privs::raiseInsufficientPrivileges(w.call.sql);
#else
  (void)w, (void)owner, (void)object, (void)anyPrivilege, (void)objectPrivilege, (void)exists;
#endif
}

void requireSystemDdlPrivilege(Work& w, const QString& privilege) {
#ifdef KX_SIMDDL_HAS_PRIVS
  const QString& user = w.call.ctx.user;
  if (user == QLatin1String("SYS") || w.call.ctx.sysdba) return;
  privs::SessionScope scope(w.d, w.call.ctx);
  if (!privs::hasSystemPrivilege(w.d, user, privilege)) privs::raiseInsufficientPrivileges(w.call.sql);
#else
  (void)w, (void)privilege;
#endif
}

void grantsFollowDrop(Work& w, const QString& owner, const QString& object) {
#ifdef KX_SIMDDL_HAS_PRIVS
  privs::objectDropped(w.d, owner, object);
#else
  (void)w, (void)owner, (void)object;
#endif
}

void grantsFollowRename(Work& w, const QString& owner, const QString& object, const QString& newName) {
#ifdef KX_SIMDDL_HAS_PRIVS
  privs::objectRenamed(w.d, owner, object, newName);
#else
  (void)w, (void)owner, (void)object, (void)newName;
#endif
}

}  // namespace kx::db::sim::ddl

#undef KX_SIMDDL_HAS_PRIVS
