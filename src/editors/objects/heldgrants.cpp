#include "editors/objects/heldgrants.h"

#include <vector>

#include "editors/objects/grantddl.h"
#include "editors/tables/editorskeleton.h"
#include "platform/db/query.h"

namespace kx::objeditors {

QStringList HeldGrantsScript(const TfrmObjectEditor& editor) {
  db::Query q(editor.Connection());
  q.setExpansion(false);
  q.options().paramCreate = true;
  q.setSQL(HeldGrantsSQL(editor.DBAMode()));
  q.paramByName(QStringLiteral("OWNER")).setAsWideString(editor.SchemaText());
  q.paramByName(QStringLiteral("NAME")).setAsWideString(editor.NameText());
  q.open();
  std::vector<HeldGrant> grants;
  for (; !q.eof(); q.next())
    grants.push_back({q.field(0).asString(), q.field(1).asString(), q.field(2).asString() == QLatin1String("YES")});
  q.close();
  return GrantRestoreScript(grants, editor.SchemaText(), editor.NameText());
}

}  // namespace kx::objeditors
