#pragma once
// Parses PL/SQL text into the runtime's tree. Errors are raised as
// PlError (ORA-06550 with the PLS- error and its line and column).
#include "platform/db/sim/plsql/plast.h"

namespace kx::db::sim::pl {

// An anonymous block ("DECLARE ... BEGIN ... END;", "BEGIN ... END;") or
// "CALL name(args) [INTO :b]".
std::unique_ptr<Unit> parseAnonymous(const QString& text);
// A stored subprogram's source as the dictionary keeps it ("PROCEDURE P ...").
std::unique_ptr<SubDecl> parseStoredSub(const QString& text);
// A package header, then its body (may be empty) into the same scope.
void parsePackage(Unit& unit, const QString& spec, const QString& body);

}  // namespace kx::db::sim::pl
