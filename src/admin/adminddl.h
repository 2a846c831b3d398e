#pragma once
// Statements of the administration editors, built from plain values so they
// can be checked without windows: the privilege lists of users and roles,
// users, roles, profiles, rollback segments and the object privilege window.
// Every statement is followed by a line "/".
#include <QList>
#include <QString>
#include <QStringList>

namespace kx::admin {

// The ten blanks an existing user's or role's password boxes hold: never a
// stored password.
inline const QString kPasswordPlaceholder = QStringLiteral("          ");

// ---- Privilege lists -------------------------------------------------------

// One line of the role or system privilege list: held, held with the admin
// option, and both as loaded.
struct PrivItem {
  QString name;
  bool granted = false;
  bool admin = false;
  bool savedGranted = false;
  bool savedAdmin = false;
};
// One object privilege the grantee holds: the clause ("SELECT ON SCOTT.EMP")
// and whether it is held with the grant option.
struct ObjPrivItem {
  QString text;
  bool grantable = false;
};

// The clause of a DBA_TAB_PRIVS row: "READ ON DIRECTORY D" for directories,
// "SELECT ON OWNER.NAME" otherwise. The privilege is read whole.
QString ObjPrivClause(const QString& owner, const QString& tableName, const QString& privilege,
                      const QString& type);
// The query of the grantee's object privileges by server version (TYPE
// derived from READ/WRITE before 12.1).
QString UserObjPrivSQL(int dbVer);

// GRANTs of a CREATE script: held roles (quoted), system privileges (as
// listed), object privileges.
QStringList PrivCreateScript(const QList<PrivItem>& roles, const QList<PrivItem>& sys,
                             const QList<ObjPrivItem>& objs, const QString& grantee);
// GRANTs and REVOKEs of the lines that differ from the load. An admin option
// taken away alone is a REVOKE followed by the plain GRANT; an admin box
// ticked on a line that is not held sends nothing.
QStringList PrivAlterScript(const QList<PrivItem>& roles, const QList<PrivItem>& sys, const QString& grantee);

// ---- Users -------------------------------------------------------------------

enum class UserAuth { Password, External, Global };

struct QuotaRow {
  QString tablespace;
  QString quota;  // KB, "UNLIMITED", a number with K/M/G/T/P/E, or empty
};

struct UserDefinition {
  QString name;
  UserAuth auth = UserAuth::Password;
  QString password;      // as typed (the placeholder for a stored user)
  QString externalName;  // global authentication
  bool schemaOnly = false;
  QString defaultTbs, temporaryTbs, profile;
  bool lock = false;
  bool expire = false;
  QList<QuotaRow> quotas;
  bool quotaEditable = true;  // FQuota: quotas are scripted in CREATE
};

// "QUOTA 100K ON USERS" for a cell as typed (0 and empty give "QUOTA 0").
QString QuotaClause(const QString& cell, const QString& tablespace);
// A quota cell is UNLIMITED or a whole number with an optional K/M/G/T/P/E
// (empty allowed). On failure the warning names the tablespace.
bool CheckQuotaCell(const QString& cell, const QString& tablespace, QString* warning);
// The authentication line of CREATE/ALTER USER.
QString UserAuthClause(const UserDefinition& u);
QStringList UserCreateScript(const UserDefinition& u);
// ALTER USER with the clauses that changed since the load (nothing when none).
QStringList UserAlterScript(const UserDefinition& now, const UserDefinition& loaded);
// The quota grid's cells as the dictionary gives them: KB or -1, "0" empty.
QString QuotaCellText(const QString& maxKb);

// ---- Roles -------------------------------------------------------------------

enum class RoleAuth { None, Password, External, Global };
struct RoleDefinition {
  QString name;
  RoleAuth auth = RoleAuth::None;
  QString password;
};
RoleAuth RoleAuthFromDictionary(const QString& passwordRequired);
QString RoleAuthClause(const RoleDefinition& r);
QStringList RoleCreateScript(const RoleDefinition& r);
QStringList RoleAlterScript(const RoleDefinition& now, const RoleDefinition& loaded);

// Source-page check: a line holding IDENTIFIED BY whose operand is missing
// or still the placeholder (quoted or not).
bool HasEmptyIdentifiedBy(const QStringList& lines);

// ---- Profiles ----------------------------------------------------------------

inline constexpr int kProfileLimitCount = 17;
// Resource names in statement order.
const QStringList& ProfileResourceNames();
// Index of the first password limit (FAILED_LOGIN_ATTEMPTS), of PRIVATE_SGA,
// of PASSWORD_VERIFY_FUNCTION and of PASSWORD_ROLLOVER_TIME.
inline constexpr int kProfileFirstPassword = 9;
inline constexpr int kProfilePrivateSGA = 5;
inline constexpr int kProfileVerifyFunction = 15;
inline constexpr int kProfileRollover = 16;
// Whether limit i is shown and scripted on the server version.
bool ProfileLimitShown(int i, int dbVer);
// A stored limit as the box shows it (PRIVATE_SGA in KB, UNLIMITED verify
// function as NULL, ".5" as "0.5").
QString ProfileShownValue(int i, const QString& stored);
// "NAME value" of a limit line ("PRIVATE_SGA 64K", a fraction of KB in bytes).
QString ProfileLimitLine(int i, const QString& value);
QStringList ProfileCreateScript(const QString& name, const QStringList& values, int dbVer);
// The changed limits; an emptied limit sets *emptied to its resource name
// and gives nothing.
QStringList ProfileAlterScript(const QString& name, const QStringList& values, const QStringList& loaded,
                               int dbVer, QString* emptied);

// ---- Rollback segments -----------------------------------------------------

struct SizeValue {
  QString number;
  QString unit;  // "TB", "GB", "MB", "KB", "B" or empty
  bool operator==(const SizeValue& o) const { return number == o.number && unit == o.unit; }
};
// "2M" for 2 and "MB"; bytes stand alone.
QString SizeText(const SizeValue& v);
struct RbsDefinition {
  QString name;
  bool isPublic = false;
  bool online = false;
  QString tablespace;
  SizeValue initial, next;
  QString minExtents, maxExtents;
  SizeValue optimal;
};
// CREATE (and ONLINE when online); withTablespace/withStorage: the script
// options of script output.
QStringList RbsCreateScript(const RbsDefinition& r, bool withTablespace = true, bool withStorage = true);
QStringList RbsAlterScript(const RbsDefinition& now, const RbsDefinition& loaded);
QStringList RbsDropScript(const QString& name);
// Whether the segment has to be dropped and created again.
bool RbsNeedsRecreate(const RbsDefinition& now, const RbsDefinition& loaded);

// ---- Object privilege window -------------------------------------------------

struct GrantLine {
  QString text;       // "SELECT(データ問合せ権)"
  QString privilege;  // "SELECT"
  QString countColumn, optionColumn;
  QList<int> types;   // object type codes the line applies to
};
const QList<GrantLine>& GrantLines();
// The grants on up to `count` objects of one owner at once (:OWNER, :N0 ..;
// privilege names whole): the grants (TABLE_NAME, GRANTEE, PRIVILEGE, GRANTABLE), and one grantee's
// rows (TABLE_NAME, PRIVILEGE, GRANTABLE) that the window counts itself.
QString GrantAllBulkSQL(bool dbaMode, int count);
QString GrantRowsBulkSQL(bool dbaMode, int count);
// The object as statements name it: "DIRECTORY D" for directories.
QString GrantObjectText(const QString& entry, int objType);
// "ON COMMIT" / "QUERY REWR" written in full.
QString FullPrivilegeName(const QString& privilege);

}  // namespace kx::admin
