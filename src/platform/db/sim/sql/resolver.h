#pragma once
// The front-end's resolver: every name of a statement against the
// dictionary with Oracle's scoping, every expression's Oracle type, and
// the rules Oracle checks before it runs anything (grouping, set
// operations, conversions that can never succeed, documented limits).
#include "platform/db/sim/sql/ast.h"
#include <QHash>
#include <QSet>
#include <functional>

namespace kx::db::sim::sql {

struct Catalog {
  QString schema;   // the session's CURRENT_SCHEMA: the owner of an unqualified sequence
  int version = 0;  // the server's version as 12010002 (0: the newest)
  // The table or view a name means for the session (schema empty: an
  // unqualified name). Fills owner, table, dictionary and columns; false
  // when nothing of that name is visible. A reference it finds with no
  // columns is taken as having any column (of unknown type).
  std::function<bool(const QString& schema, const QString& name, TableRef& out)> findTable;
  // Whether a stored function, package or type of that name is visible
  // (an unqualified call that is no built-in function).
  std::function<bool(const QString& name)> routineExists;
  // A stored function of the session's schema called without a qualifier:
  // its declared return type and how many arguments a call may give; false
  // when there is none or its return type is no SQL type the front-end knows.
  struct StoredFunction {
    Type result;
    int minArgs = 0, maxArgs = 0;
  };
  std::function<bool(const QString& name, StoredFunction& out)> storedFunction;
  // A stored table's column default as the store writes it (empty: none).
  std::function<QString(const QString& owner, const QString& table, const QString& column)> columnDefault;
  // A view's query as created and its option: 1 WITH READ ONLY, 2 WITH CHECK OPTION.
  std::function<bool(const QString& owner, const QString& view, QString& text, int& option)> viewSource;
  // Binds the client gives as intervals (name in upper case): 1 YEAR TO
  // MONTH, 2 DAY TO SECOND; any other bind's type is not known here.
  QHash<QString, int> intervalBinds;
  // Binds the client gives as dates (name in upper case): DATE values.
  QSet<QString> dateBinds;
};

// Raises SqlError or NotHandled (parser.h).
void resolveStatement(Statement& s, const Catalog& cat);

// A canonical text of a resolved expression: equal texts, equal expressions.
QString exprKey(const Expr& e);

// Whether a built-in function of that name (upper case) is known.
bool isBuiltinFunction(const QString& name);

}  // namespace kx::db::sim::sql
