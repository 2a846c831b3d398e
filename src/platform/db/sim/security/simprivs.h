#pragma once
// Privileges of the stand-in, read from its dictionary (DBA_ROLE_PRIVS,
// DBA_SYS_PRIVS, DBA_TAB_PRIVS, DBA_COL_PRIVS): what a user holds directly,
// through PUBLIC and through roles at any depth. SYS holds everything.
// Every area of the server asks here before it lets a statement act.
#include "platform/db/sim/simimpl.h"
#include <string>
#include <unordered_set>

struct sqlite3;

namespace kx::db::sim::privs {

// The user holds the role, directly, through PUBLIC or through other roles.
bool hasRole(Server::Impl* d, const QString& user, const QString& role);
// A system privilege ("CREATE TABLE", "SELECT ANY TABLE") the user holds.
bool hasSystemPrivilege(Server::Impl* d, const QString& user, const QString& priv);
// The same held WITH ADMIN OPTION (directly or through a role): the user may grant it.
bool hasSystemPrivilegeWithAdmin(Server::Impl* d, const QString& user, const QString& priv);
bool hasRoleWithAdmin(Server::Impl* d, const QString& user, const QString& role);
// An object privilege ("SELECT", "INSERT", "UPDATE", "DELETE", "EXECUTE",
// "ALTER", "INDEX", "REFERENCES", "READ") on OWNER.OBJECT, granted on the
// object or (with a column given) on that column; the owner holds them all.
// The ANY system privileges are not counted here (see mayAccess).
bool hasObjectPrivilege(Server::Impl* d, const QString& user, const QString& owner, const QString& object, const QString& priv,
                        const QString& column = {});
// Whether a statement of the user may do priv on OWNER.OBJECT: owner, an
// object privilege, or the matching ANY system privilege ("SELECT" on a
// table: SELECT ANY TABLE; "EXECUTE" on a procedure: EXECUTE ANY PROCEDURE).
bool mayAccess(Server::Impl* d, const QString& user, const QString& owner, const QString& object, const QString& priv,
               const QString& objectType = QStringLiteral("TABLE"));
// Whether the object shows in the user's ALL_ views: owned, any privilege
// on it or on a column of it, or an ANY privilege over objects of its type.
bool canSee(Server::Impl* d, const QString& user, const QString& owner, const QString& object, const QString& objectType = {});
// DBA_ and V$ views: SYS, SELECT ANY DICTIONARY or SELECT_CATALOG_ROLE.
bool canReadDictionary(Server::Impl* d, const QString& user);
// Dictionary views every user may read (ALL_, USER_, DUAL, V$VERSION, ...).
bool isPublicDictionaryView(const QString& name);

// Watches the tables a statement reads and writes while the session's
// connection prepares it (SQLite's authorizer), then raises Oracle's error
// for what the user may not do: ORA-00942 for an object the user cannot
// see at all, ORA-01031 for one seen without the privilege the statement
// needs, ORA-01031 for changes to the dictionary. Reads inside views are
// the view owner's, as Oracle runs views with their owner's rights.
class AccessCheck {
 public:
  // sql as the user wrote it (for the error), translated as the store runs it
  AccessCheck(Server::Impl* d, sqlite3* conn, const QString& user, const QString& sql, const QString& translated);
  ~AccessCheck();
  AccessCheck(const AccessCheck&) = delete;
  AccessCheck& operator=(const AccessCheck&) = delete;
  void stop();     // the statement is prepared (or failed): stop watching
  void check();    // raises the first error, in the order the statement names objects
  struct Access {
    int action;
    QString table, column, db, inner;
  };
 private:
  static int record(void* self, int action, const char* a, const char* b, const char* dbName, const char* inner);
  Server::Impl* d_;
  sqlite3* conn_;
  QString user_, sql_, translated_;
  bool on_ = false;
  std::vector<Access> seen_;
  // what seen_ holds already: a view's columns are read one by one, and a
  // second read of a table checks nothing the first did not
  std::unordered_set<std::string> seenKeys_;
  std::string lastKey_, key_;   // the key met last (a view's columns come one after another), the one being made
};

// Oracle's errors for a missing privilege.
[[noreturn]] void raiseInsufficientPrivileges(const QString& sql = {});            // ORA-01031
[[noreturn]] void raiseNoSuchTable(const QString& sql = {}, int offset = -1);      // ORA-00942
void requireSystemPrivilege(Server::Impl* d, const QString& user, const QString& priv, const QString& sql = {});

// A session's privileges: grants of system and object privileges reach it
// at once, grants of roles only at its logon or SET ROLE, as on the server.
// Within a SessionScope the queries above about the session's user answer
// for that session; outside one they count every role granted to the user.
void sessionStarted(Server::Impl* d, const Server::Impl::Ctx& c);
void sessionEnded(Server::Impl* d, int sid);
void setSessionRoles(Server::Impl* d, const Server::Impl::Ctx& c, const QStringList& roles);   // SET ROLE
class SessionScope {
 public:
  SessionScope(Server::Impl* d, const Server::Impl::Ctx& c);
  ~SessionScope();
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;
 private:
  const void* prev_;
  const void* data_ = nullptr;
};

// Grants on an object go with it; a renamed object keeps them.
void objectDropped(Server::Impl* d, const QString& owner, const QString& object);
void objectRenamed(Server::Impl* d, const QString& owner, const QString& object, const QString& newName);
// Who creates a directory may read, write and execute it, with the grant option.
void directoryCreated(Server::Impl* d, const QString& directory, const QString& creator);
// Call after writing the privilege tables other than through this module.
void grantsChanged(Server::Impl* d);

// The dictionary rows of a user (DBA_USERS with the columns of the version;
// V$PWFILE_USERS when it may connect AS SYSDBA) and of a tablespace quota
// (bytes < 0: UNLIMITED; 0 removes it).
void addUserRow(Server::Impl* d, const UserDef& u, int id, const QString& authenticationType = QStringLiteral("PASSWORD"),
                const QString& externalName = {});
void setQuota(Server::Impl* d, const QString& user, const QString& tablespace, qint64 bytes);

// The roles and privileges a new server starts with (CONNECT, RESOURCE,
// DBA, SELECT_CATALOG_ROLE, ...), as Oracle defines them for its version.
void seedDictionary(Server::Impl* d);
// The SQL functions the dictionary views filter with (kx_sees, ...).
void registerFunctions(sqlite3* db, Server::Impl::FnData* fns);
// The WHERE condition of an ALL_ view over a dictionary table with these
// columns; empty when the view shows every row.
QString viewFilter(const QString& form, const QStringList& columns);

}  // namespace kx::db::sim::privs
