// Oracle's checks of a MERGE and a multitable INSERT (SQL Language
// Reference, MERGE and INSERT; Error Messages, ORA-38101 to ORA-38104),
// then each statement that runs it resolved as any other.
#include "platform/db/sim/sql/compound.h"
#include "platform/db/sim/sql/parser.h"
#include <QSet>

namespace kx::db::sim::sql {

namespace mergeresolve {

[[noreturn]] void err(int code, const QString& text, int pos) { throw SqlError{code, text, pos}; }

// The first column of the target a condition or value names in its own
// block (not in its subqueries).
const Expr* targetName(const Expr& e, const TableRef* target) {
  if (e.kind == EK::Name && e.ref == target && e.scopeDepth == 0 && !e.column.isEmpty()) return &e;
  for (const auto& a : e.args)
    if (a)
      if (const Expr* n = targetName(*a, target)) return n;
  return nullptr;
}
void targetColumns(const Expr& e, const TableRef* target, QSet<QString>& out) {
  if (e.kind == EK::Name && e.ref == target && e.scopeDepth == 0 && !e.column.isEmpty()) out.insert(e.column);
  for (const auto& a : e.args)
    if (a) targetColumns(*a, target, out);
}
QString quotedName(const QString& table, const QString& column) {
  return QStringLiteral("\"%1\".\"%2\"").arg(table, column);
}
// How Oracle's messages name the target: by its alias, else by its name.
QString shownTarget(const TableRef& t) { return t.alias.isEmpty() ? t.name : t.alias; }

}  // namespace mergeresolve

void resolveCompound(Statement& s, const Catalog& cat) {
  using namespace mergeresolve;
  Compound& c = *s.compound;
  if (c.kind != Compound::Merge) {
    if (c.subqueryNamesTarget) throw NotHandled{QStringLiteral("a multitable INSERT whose subquery reads a table it inserts into"), true};
    for (Statement& st : c.inserts) resolveStatement(st, cat);
    return;
  }
  // the target and source joined by ON (and the update clause's WHERE):
  // ORA-00942, 00904 and 00918 for what they name
  resolveStatement(c.matched, cat);
  const TableRef* target = c.matched.query->block->from[0].get();
  if (target->view || target->dictionary) throw NotHandled{QStringLiteral("MERGE into a view"), true};
  // SET names the target's columns: a column qualified by the source is
  // Oracle's own error (ORA-38103), by any other name an unknown one
  const TableRef* source = c.matched.query->block->from[1].get();
  for (qsizetype k = 0; k < c.setColumns.size(); ++k) {
    const QString& q = c.setQualifiers[k];
    if (q.isEmpty() || q == shownTarget(*target)) continue;
    if (source->kind == TableRef::Table && q == shownTarget(*source))
      err(38103, QStringLiteral("Invalid column in the UPDATE SET Clause: %1").arg(quotedName(q, c.setColumns[k])), c.setPos[size_t(k)]);
    if (source->kind == TableRef::Subquery && q == source->alias)
      err(38103, QStringLiteral("Invalid column in the UPDATE SET Clause: %1").arg(quotedName(q, c.setColumns[k])), c.setPos[size_t(k)]);
    err(904, QStringLiteral("%1: invalid identifier").arg(quotedName(q, c.setColumns[k])), c.setPos[size_t(k)]);
  }
  QSet<QString> onColumns;
  targetColumns(*c.on, target, onColumns);
  for (qsizetype k = 0; k < c.setColumns.size(); ++k)
    if (onColumns.contains(c.setColumns[k]))
      err(38104, QStringLiteral("Columns referenced in the ON Clause cannot be updated: %1").arg(quotedName(shownTarget(*target), c.setColumns[k])),
          c.setPos[size_t(k)]);
  if (c.hasInsert) {
    // the INSERT clause reads the source only: a name of the target there
    // is Oracle's own error, not an unknown name
    bool read = true;
    try {
      resolveStatement(c.insertNames, cat);
    } catch (const SqlError&) {
      read = false;   // the statement itself raises it below
    } catch (const NotHandled&) {
      read = false;
    }
    if (read) {
      const TableRef* t = c.insertNames.query->block->from[0].get();
      const auto& items = c.insertNames.query->block->items;
      for (size_t k = 0; k < c.insertValueCount && k < items.size(); ++k)
        if (const Expr* n = items[k].expr ? targetName(*items[k].expr, t) : nullptr)
          err(38101, QStringLiteral("Invalid column in the INSERT VALUES Clause: %1").arg(quotedName(shownTarget(*t), n->column)), n->pos);
      if (const Expr* w = c.insertNames.query->block->where.get())
        if (const Expr* n = targetName(*w, t))
          err(38102, QStringLiteral("Invalid column in the INSERT WHERE Clause: %1").arg(quotedName(shownTarget(*t), n->column)), n->pos);
    }
  }
  if (c.sourceNamesTarget && c.hasUpdate)
    throw NotHandled{QStringLiteral("MERGE whose source reads its target table"), true};
  if (c.hasUpdate) resolveStatement(c.update, cat);
  if (c.hasDelete) resolveStatement(c.del, cat);
  if (c.hasInsert) resolveStatement(c.insert, cat);
}

}  // namespace kx::db::sim::sql
