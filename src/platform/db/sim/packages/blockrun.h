#pragma once
// Blocks that only call built-in procedures, run without a PL/SQL
// interpreter:
//   BEGIN [SYS.]PACKAGE.PROCEDURE[(arg, name => arg, ...)]; ... END;
// Arguments are literals, NULL, TRUE/FALSE, binds, package constants, or an
// expression the session evaluates as SELECT expr FROM DUAL.
#include "platform/db/sim/packages/builtin.h"
#include <QVariant>

namespace kx::db::sim::pkg {

struct BlockHooks {
  // the value of SELECT <expr> FROM DUAL in the session, typed
  std::function<Value(const QString& expr)> evaluate;
  // the bind's value (name without the colon, upper case); null when none
  std::function<QVariant*(const QString& name)> bind;
};

// False when the text is not such a block (the caller goes on as before);
// otherwise the calls are made in order, and the first error ends the block
// with the calls before it done.
bool runBuiltinBlock(Session& s, const QString& sql, const BlockHooks& hooks);

// A block of literal-only calls run as the user outside any session (the
// sample's own scheduler objects); raises what the calls raise.
void runAsUser(Server::Impl& d, const QString& user, const QString& block);

// A bound value as a procedure argument.
Value valueOfBind(const QVariant& v);

}  // namespace kx::db::sim::pkg
