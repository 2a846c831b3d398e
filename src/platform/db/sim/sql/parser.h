#pragma once
// The front-end's parser: Oracle SQL text to a syntax tree, following the
// SQL Language Reference's diagrams for what the stand-in runs.
#include "platform/db/sim/sql/ast.h"

namespace kx::db::sim::sql {

// An error Oracle raises for the statement (code, message text without
// the "ORA-nnnnn: " prefix, offset in the text or -1).
struct SqlError {
  int code = 0;
  QString text;
  int pos = -1;
};

// Something the front-end does not handle. `refuse` set: the stand-in does
// not run it at all (ORA-03001 naming `what`); otherwise the statement may
// still take the older translation.
struct NotHandled {
  QString what;
  bool refuse = false;
};

// SELECT, INSERT, UPDATE, DELETE (a trailing ";" allowed). Raises SqlError
// or NotHandled.
Statement parseStatement(const QString& sql);

// Oracle's reserved words (SQL Language Reference, "Oracle SQL Reserved Words").
bool isReservedWord(const QString& upperWord);

}  // namespace kx::db::sim::sql
