#pragma once
// The object privileges of one object as the privilege page edits them:
// which privilege columns an object kind has, one row of marks per grantee
// ("*" granted, "G" granted with the grant option, "" not granted), the
// marks as loaded beside them, and the GRANT / REVOKE statements that turn
// the loaded marks into the current ones. No widgets: the frame shows it.
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::tables {

struct GrantPrivilege {
  QString keyword;  // column caption: "SELECT"
  QString caption;  // check-list item: "SELECT(データ問合せ権)"
};

// The privilege columns of an object type code, in column order; none for a
// code without object privileges.
std::vector<GrantPrivilege> GrantPrivilegesFor(int objType);

// The privileges of the object: binds :OWNER and :NAME; columns GRANTEE,
// PRIVILEGE, GRANTABLE.
QString GrantQuerySQL(bool dbaMode);

// "SCHEMA.NAME" for statements, or "DIRECTORY NAME" for a directory.
QString GrantObjectText(const QString& schema, const QString& name, bool directory);

inline const QString kGrantMarkGranted = QStringLiteral("*");
inline const QString kGrantMarkOption = QStringLiteral("G");

// Three-state summary of a column over several rows (the check-list states).
enum class GrantBoxState { Unchecked, Checked, Grayed };

struct GrantRow {
  QString grantee;
  int image = 2;        // 3 the logged-on user, 2 another user or PUBLIC, 68 a role
  bool held = false;    // at least one loaded privilege matched the row
  QStringList marks;    // current, one per column
  QStringList loaded;   // as loaded
};

class GrantModel {
 public:
  void SetPrivileges(std::vector<GrantPrivilege> privileges);
  const std::vector<GrantPrivilege>& Privileges() const { return privileges_; }
  int ColumnCount() const { return int(privileges_.size()); }

  // Rows for the users (PUBLIC included by the caller) and then the roles.
  void Reset(const QStringList& users, const QStringList& roles, const QString& loggedOnUser);
  // One dictionary row: marks the grantee's column; false when the grantee
  // or the privilege has no row or column (the row is skipped).
  bool AddLoaded(const QString& grantee, const QString& privilege, const QString& grantable);
  // Drops the rows that hold nothing (the "granted only" show mode).
  void RemoveUnheld();

  int RowCount() const { return int(rows_.size()); }
  const GrantRow& Row(int i) const { return rows_.at(size_t(i)); }
  int FindRow(const QString& grantee) const;
  void SetMark(int row, int column, const QString& mark);

  // The boxes of column k for the selected rows: privilege (left) and grant
  // option (right), unchecked / grayed / checked by how many rows have them.
  void BoxStates(const std::vector<int>& rows, int column, GrantBoxState* privilege,
                 GrantBoxState* option) const;
  // A click on one box of column k for the selected rows: only that box's
  // meaning changes. Privilege checked: rows without it get "*" (rows that
  // have it keep their grant option); unchecked: "". Grant option checked:
  // "G"; unchecked: rows with "G" keep the privilege ("*").
  void ClickPrivilege(const std::vector<int>& rows, int column, bool checked);
  void ClickOption(const std::vector<int>& rows, int column, bool checked);

  // The statements for every changed mark, rows in `order` (model row
  // indexes as listed), columns in column order, each followed by "/".
  QStringList Source(const QString& objectText, const std::vector<int>& order) const;
  QStringList Source(const QString& objectText) const;

 private:
  std::vector<GrantPrivilege> privileges_;
  std::vector<GrantRow> rows_;
};

}  // namespace kx::tables
