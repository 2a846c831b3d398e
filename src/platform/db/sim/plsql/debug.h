#pragma once
// DBMS_DEBUG: a target session runs its calls in debug mode and stops at
// lines; a debugger session (another connection) attaches by the id the
// target's INITIALIZE returned and drives it. Both sides run under the
// server's lock; a side that waits lets the lock go (Host::waitFor).
#include "platform/db/sim/plsql/interp.h"
#include <memory>

namespace kx::db::sim::pl {

class Interp;

struct DebugProgram {
  int nameSpace = 0;
  QString name, owner;
  int line = 0;
  int libunitType = 0;
};

struct DebugBreakpoint {
  bool used = false;
  QString owner, name;
  int nameSpace = 1;
  int libunitType = 0;
  int line = 0;
};

struct DebugChannel {
  QString id;
  bool attachedOnce = false;           // a debugger attached at some time
  bool attached = false;
  // the target's side
  bool running = false;                // a call in debug mode is under way
  bool stopped = false;                // ... and waits for CONTINUE
  Interp* target = nullptr;            // its runtime while stopped
  quint64 events = 0;                  // events posted so far
  quint64 read = 0;                    // events the debugger has taken
  int reason = 0, breakpoint = 0, depth = 0, terminated = 0;
  DebugProgram program;
  // the debugger's answer
  bool go = false;
  int flags = 0;
  std::vector<DebugBreakpoint> breakpoints;   // number n at index n - 1
};

// The channel of a debug session id; null when none.
std::shared_ptr<DebugChannel> debugChannel(const QString& id);
std::shared_ptr<DebugChannel> newDebugChannel(const QString& wantedId);

// DBMS_DEBUG's subprograms and variables, for callBuiltin.
Value dbmsDebug(Interp& in, const QString& proc, std::vector<BuiltinArg>& args, bool& isFunction);
void setDbmsDebugVariable(Interp& in, const QString& name, const Value& v);
// DBMS_DEBUG's record and table types (RUNTIME_INFO, PROGRAM_INFO, ...); false for another name.
bool dbmsDebugType(const QString& name, TypeSpec& out);

// What a unit is as DBMS_DEBUG names it.
DebugProgram debugProgramOf(const Unit* u, int line);

}  // namespace kx::db::sim::pl
