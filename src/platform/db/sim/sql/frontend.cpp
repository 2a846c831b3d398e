#include "platform/db/sim/sql/frontend.h"

namespace kx::db::sim::sql {

Outcome checkStatement(const QString& sql, const Catalog& cat, QString* why) {
  try {
    Statement s = parseStatement(sql);
    resolveStatement(s, cat);
    return Outcome::Checked;
  } catch (const NotHandled& n) {
    if (n.refuse) throw;
    if (why) *why = n.what;
    return Outcome::Elsewhere;
  }
}

}  // namespace kx::db::sim::sql
