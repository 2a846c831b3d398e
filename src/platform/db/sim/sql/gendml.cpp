#include "platform/db/sim/sql/gendml.h"

namespace kx::db::sim::sql::gendml {

namespace {

QString quoted(const QString& id) { return u'"' + QString(id).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

}  // namespace

QStringList setAssignments(const SetItem& it, const QString& rows, const StoredFn& stored) {
  QStringList out;
  if (it.isDefault) {
    // the column's default as an INSERT that leaves the column out takes it;
    // NULL when it has none (UPDATE, update_set_clause: DEFAULT)
    for (const QString& c : it.columns)
      out << quoted(c) + QStringLiteral(" = ") + (it.storeDefault.isEmpty() ? QStringLiteral("NULL") : u'(' + it.storeDefault + u')');
    return out;
  }
  // (c1, c2, ...) = (subquery): each column from its place in the one row the
  // subquery returns; no row sets them NULL, a second row is ORA-01427
  for (int k = 0; k < it.columns.size(); ++k) {
    const QString v = QStringLiteral("(SELECT kx_single(\"kx$s\".\"kx$c%1\") FROM (%2) AS \"kx$s\")").arg(k + 1).arg(rows);
    out << quoted(it.columns[k]) + QStringLiteral(" = ") + stored(it.columns[k], v);
  }
  return out;
}

}  // namespace kx::db::sim::sql::gendml
