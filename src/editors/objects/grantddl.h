#pragma once
// The object privileges an object holds, read before it is dropped, and the
// GRANT statements that give them back after it is created again.
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::objeditors {

struct HeldGrant {
  QString grantee;
  QString privilege;  // whole, as the dictionary has it
  bool grantable = false;
};

// Exact-match query with the binds :OWNER and :NAME; columns GRANTEE,
// PRIVILEGE, GRANTABLE.
QString HeldGrantsSQL(bool dbaMode);

// GRANT ... ON schema.name TO grantee [WITH GRANT OPTION], "/" after each.
QStringList GrantRestoreScript(const std::vector<HeldGrant>& grants, const QString& schema,
                               const QString& name);

}  // namespace kx::objeditors
