#pragma once
// A trigger's action compiled as CREATE TRIGGER and ALTER TRIGGER ... COMPILE
// compile it: its block with :NEW and :OLD (or the names REFERENCING gives
// them) as records of the table's columns, its static SQL checked as a
// stored unit's is. Lines and columns are counted from the action's DECLARE
// or BEGIN, as Oracle counts a trigger's.
#include "platform/db/sim/plsql/interp.h"

namespace kx::db::sim::pl {

// One error as USER_ERRORS lists it.
struct CompileError {
  int line = 0, position = 0;
  QString text;
};

// The compiler's errors in the stored trigger owner.name, read from the
// dictionary (DBA_TRIGGERS): only those the compiler is sure of, in order;
// what the check cannot take is left for the trigger's run. `impl`: the
// server's inside (Server::Impl*).
std::vector<CompileError> triggerErrors(void* impl, Host& host, const QString& owner, const QString& name);

// Compiles the stored trigger and, when it has errors, lists them in
// DBA_ERRORS and marks it INVALID; false then.
bool compileStoredTrigger(void* impl, Host& host, const QString& owner, const QString& name);

// Lists the errors of owner.name of `type` in DBA_ERRORS in place of the
// ones there and marks the unit INVALID.
void recordCompileErrors(void* impl, const QString& owner, const QString& name, const QString& type, const std::vector<CompileError>& errors);

// The errors in the stored package header owner.name: its variables' and
// constants' types, its cursors' queries, its subprograms' parameter types,
// each "PL/SQL: Item ignored" where it is declared (headercompile.cpp).
std::vector<CompileError> packageSpecErrors(Host& host, const QString& owner, const QString& name);

// Compiles the stored package header and, when it has errors, lists them
// in DBA_ERRORS and marks it INVALID; false then.
bool compileStoredPackageSpec(void* impl, Host& host, const QString& owner, const QString& name);

// A package body is compiled against its header: when the header has
// errors the body's only are that it is invalid where the body names it
// (PLS-00905), listed in DBA_ERRORS with the body INVALID; false then.
bool compileBodyAgainstSpec(void* impl, Host& host, const QString& owner, const QString& name);

// The errors of a unit's compile (ORA-06550 parts) as USER_ERRORS rows:
// each error the compiler is sure of with the "... ignored" row after it.
std::vector<CompileError> certainErrors(const QString& message);

}  // namespace kx::db::sim::pl
