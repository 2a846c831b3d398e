#pragma once
// The front-end's generator: a resolved statement as the store's SQL, every
// operation with Oracle's meaning (comparisons by the data types' rules,
// '' as NULL in string results, scalar subqueries of one row at most).
#include "platform/db/sim/sql/ast.h"
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_value;

namespace kx::db::sim::sql {

struct Generated {
  QString sql;               // the store's text, binds as ?N
  QStringList bindOrder;     // the bind name of ?1, ?2, ... (as the statement names it)
  QStringList columnTypes;   // a query's result: "NUMBER", "VARCHAR2", "DATE", or empty (the store tells)
  // statements the text runs row by row (kx_eval), by their key: the
  // session keeps them, and prepares them with the text to check what they read
  QList<QPair<QString, QString>> nested;
  // a MERGE or multitable INSERT: the statements run before and after this
  // one in the same step, each with its binds; `counted` ones add their rows
  struct Step {
    QString sql;
    QStringList bindOrder;
    bool counted = true;
  };
  std::vector<Step> before, after;
  // a MERGE: the events its clauses are (UPDATE, DELETE, INSERT) and the columns it sets, for the target's triggers
  QStringList events, setColumns;
};

// Raises NotHandled (parser.h) for what it does not generate yet.
Generated generateStatement(const Statement& s);

// The nested statements a session's generated texts run (kx_eval), and how
// the session reads one before it prepares it (its temporary tables, its
// consistent read).
struct NestedStatements {
  QHash<QString, QString> texts;
  std::function<QString(const QString&)> rewrite;
  // what each ran to for the values it was given, while one statement runs:
  // its tables do not change under it, so the answer holds
  QHash<QByteArray, sqlite3_value*> results;
  void keep(const Generated& g) {
    // each run keeps its own again, so a session that has run many
    // distinct deep statements starts afresh instead of growing all day
    if (!g.nested.empty() && texts.size() > 1000) texts.clear();
    for (const auto& [key, text] : g.nested) texts.insert(key, text);
  }
  void newStatement();
  NestedStatements() = default;
  NestedStatements(const NestedStatements&) = delete;
  NestedStatements& operator=(const NestedStatements&) = delete;
  ~NestedStatements() { newStatement(); }
};

// The store's functions the generated SQL calls, on a new connection.
void registerFrontEndFunctions(sqlite3* db, NestedStatements* nested = nullptr);

}  // namespace kx::db::sim::sql
