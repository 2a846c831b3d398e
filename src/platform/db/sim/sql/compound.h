#pragma once
// A MERGE or a multitable INSERT as the statements of one kind each that
// run it, in one step of the store: what the parser builds from it, the
// checks Oracle makes of it, and the store's statements it runs.
#include "platform/db/sim/sql/ast.h"
#include "platform/db/sim/sql/codegen.h"
#include "platform/db/sim/sql/resolver.h"

struct sqlite3;

namespace kx::db::sim::sql {

struct Compound {
  enum Kind : unsigned char { Merge, InsertAll, InsertFirst } kind = Merge;
  int pos = 0;
  // MERGE: the target's rows joined with the source's by the ON condition
  // (and the update clause's WHERE): the rows the update clause changes
  Statement matched;
  const Expr* on = nullptr;          // the ON condition within `matched`
  bool hasUpdate = false, hasDelete = false, hasInsert = false;
  Statement update;                  // UPDATE target SET c = (the source's value for the row), ...
  Statement del;                     // DELETE FROM target WHERE (the source's row for it passes DELETE WHERE)
  Statement insert;                  // INSERT INTO target SELECT ... FROM source WHERE no target row matches
  QStringList setColumns;            // as written, with their offsets
  QStringList setQualifiers;         // the table each is qualified by as written ("" if none)
  std::vector<int> setPos;
  // the INSERT clause's values and WHERE read with the target in scope too:
  // a name found in the target is Oracle's error
  Statement insertNames;
  size_t insertValueCount = 0;
  bool sourceNamesTarget = false;    // the source's text names the target table
  // INSERT ALL / FIRST: one INSERT ... SELECT per INTO clause, in order
  std::vector<Statement> inserts;
  QStringList intoTables;            // the INTO clauses' table names as written
  bool subqueryNamesTarget = false;  // the subquery's text names one of them
};

// Raises SqlError or NotHandled (parser.h).
void resolveCompound(Statement& s, const Catalog& cat);
Generated generateCompound(const Statement& s);

// The store's functions a MERGE's statements call, on a new connection.
void registerMergeFunctions(sqlite3* db);

}  // namespace kx::db::sim::sql
