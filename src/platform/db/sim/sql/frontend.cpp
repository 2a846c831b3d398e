#include "platform/db/sim/sql/frontend.h"

namespace kx::db::sim::sql {

Outcome checkStatement(const QString& sql, const Catalog& cat, QString* why) {
  FrontResult r = runFrontEnd(sql, cat);
  if (why) *why = r.why;
  return r.outcome;
}

FrontResult runFrontEnd(const QString& sql, const Catalog& cat) {
  FrontResult r;
  Statement s;
  try {
    s = parseStatement(sql);
    resolveStatement(s, cat);
  } catch (const NotHandled& n) {
    if (n.refuse) throw;
    r.why = n.what;
    return r;
  }
  r.outcome = Outcome::Checked;
  try {
    r.gen = generateStatement(s);
    r.generated = true;
  } catch (const NotHandled& n) {
    if (n.refuse) throw;
    r.why = n.what;
  }
  return r;
}

}  // namespace kx::db::sim::sql
