#include "editors/objects/grantddl.h"

#include "common/kxutils.h"

namespace kx::objeditors {

QString HeldGrantsSQL(bool dbaMode) {
  return dbaMode ? QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS "
                                  "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME")
                 : QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS "
                                  "WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME");
}

QStringList GrantRestoreScript(const std::vector<HeldGrant>& grants, const QString& schema,
                               const QString& name) {
  QStringList s;
  for (const HeldGrant& g : grants) {
    s << QStringLiteral("GRANT ") + g.privilege.trimmed() + QStringLiteral(" ON ") + QuoteName(schema) +
             QStringLiteral(".") + QuoteName(name) + QStringLiteral(" TO ") + QuoteName(g.grantee) +
             (g.grantable ? QStringLiteral(" WITH GRANT OPTION") : QString());
    s << QStringLiteral("/");
  }
  return s;
}

}  // namespace kx::objeditors
