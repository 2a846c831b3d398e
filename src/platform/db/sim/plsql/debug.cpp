// DBMS_DEBUG over the PL/SQL runtime. The target session's call stops at
// lines (Interp::debugLine) and waits, with the server free, until the
// debugger session's CONTINUE lets it go; the debugger reads and changes the
// stopped call's variables meanwhile. Constants, record layouts and result
// codes are those the package itself declares.
#include "platform/db/sim/plsql/debug.h"
#include "platform/db/sim/plsql/interpimpl.h"
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <map>
#include <mutex>

namespace kx::db::sim::pl {

namespace {

// break flags
constexpr int kBreakException = 2;
constexpr int kBreakAnyCall = 12;
constexpr int kBreakReturn = 16;
constexpr int kBreakNextLine = 32;
constexpr int kBreakAnyReturn = 512;
constexpr int kAbortExecution = 8192;
// information flags
constexpr int kInfoStackDepth = 2;
constexpr int kInfoBreakpoint = 4;
constexpr int kInfoLineInfo = 8;
constexpr int kInfoOerInfo = 32;
// reasons
constexpr int kReasonStarting = 2;
constexpr int kReasonBreakpoint = 3;
constexpr int kReasonReturn = 7;
constexpr int kReasonLine = 9;
constexpr int kReasonException = 11;
constexpr int kReasonKnlExit = 25;
// results
constexpr int kSuccess = 0;
constexpr int kErrBogusFrame = 1;
constexpr int kErrNoSuchObject = 3;
constexpr int kErrUnknownType = 4;
constexpr int kErrIllegalValue = 5;
constexpr int kErrIllegalNull = 6;
constexpr int kErrValueMalformed = 7;
constexpr int kErrIllegalLine = 12;
constexpr int kErrNoSuchBreakpt = 13;
constexpr int kErrIdleBreakpt = 14;
constexpr int kErrBadHandle = 16;
constexpr int kErrIndexedTable = 18;
constexpr int kErrCommunication = 29;
constexpr int kErrTimeout = 31;
constexpr int kErrNullValue = 32;

struct Channels {
  std::mutex mu;
  std::map<QString, std::weak_ptr<DebugChannel>> byId;
};
Channels& channels() {
  static Channels c;
  return c;
}

TypeSpec varchar(int len) {
  TypeSpec t = TypeSpec::of(TypeSpec::Varchar2);
  t.len = len;
  return t;
}

std::shared_ptr<RecordType> recordType(std::initializer_list<std::pair<const char*, TypeSpec>> fields) {
  auto r = std::make_shared<RecordType>();
  for (const auto& [n, t] : fields) {
    r->names << QLatin1String(n);
    r->types.push_back(t);
  }
  return r;
}

TypeSpec programInfoType() {
  static const TypeSpec t = [] {
    TypeSpec s = TypeSpec::of(TypeSpec::Record);
    const TypeSpec bi = TypeSpec::of(TypeSpec::PlsInt);
    s.rec = recordType({{"NAMESPACE", bi}, {"NAME", varchar(128)}, {"OWNER", varchar(128)}, {"DBLINK", varchar(128)},
                        {"LINE#", bi}, {"LIBUNITTYPE", bi}, {"ENTRYPOINTNAME", varchar(128)}});
    s.name = QStringLiteral("DBMS_DEBUG.PROGRAM_INFO");
    return s;
  }();
  return t;
}

TypeSpec runtimeInfoType() {
  static const TypeSpec t = [] {
    TypeSpec s = TypeSpec::of(TypeSpec::Record);
    const TypeSpec bi = TypeSpec::of(TypeSpec::PlsInt);
    s.rec = recordType({{"LINE#", bi}, {"TERMINATED", bi}, {"BREAKPOINT", bi}, {"STACKDEPTH", bi}, {"INTERPRETERDEPTH", bi},
                        {"REASON", bi}, {"PROGRAM", programInfoType()}, {"OER", bi}});
    s.name = QStringLiteral("DBMS_DEBUG.RUNTIME_INFO");
    return s;
  }();
  return t;
}

TypeSpec breakpointInfoType() {
  static const TypeSpec t = [] {
    TypeSpec s = TypeSpec::of(TypeSpec::Record);
    const TypeSpec bi = TypeSpec::of(TypeSpec::PlsInt);
    s.rec = recordType({{"NAME", varchar(128)}, {"OWNER", varchar(128)}, {"DBLINK", varchar(128)}, {"LINE#", bi}, {"LIBUNITTYPE", bi},
                        {"STATUS", bi}});
    s.name = QStringLiteral("DBMS_DEBUG.BREAKPOINT_INFO");
    return s;
  }();
  return t;
}

TypeSpec tableOf(const TypeSpec& elem, const char* name) {
  TypeSpec s = TypeSpec::of(TypeSpec::Collection);
  s.coll = std::make_shared<CollType>();
  s.coll->kind = CollType::Assoc;
  s.coll->elem = elem;
  s.name = QLatin1String(name);
  return s;
}

Value intValue(qint64 n) { return Value::integer(n); }

Value programValue(const DebugProgram& p, bool withLine) {
  Value v = initialValue(programInfoType());
  auto& f = v.rec->fields;
  f[0] = intValue(p.nameSpace);
  f[1] = Value::str(p.name);
  f[2] = Value::str(p.owner);
  if (withLine) f[4] = intValue(p.line);
  f[5] = intValue(p.libunitType);
  return v;
}

// The argument for formal `name` at `pos` (positional or named); null when not given.
BuiltinArg* dbgArg(std::vector<BuiltinArg>& args, size_t pos, const char* name) {
  for (auto& a : args)
    if (a.name == QLatin1String(name)) return &a;
  if (pos < args.size() && args[pos].name.isEmpty()) return &args[pos];
  return nullptr;
}

[[noreturn]] void dbgWrongArgs(const QString& proc) {
  PlError e;
  e.code = 6550;
  e.message = QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00306: wrong number or types of arguments in call to '%1'").arg(proc);
  throw e;
}

qint64 dbgInt(const BuiltinArg* a, qint64 def) {
  if (!a || a->value.isNull()) return def;
  return qint64(assignTo(TypeSpec::of(TypeSpec::PlsInt), a->value, {}).n.mant);
}

void dbgSetOut(BuiltinArg* a, const Value& v, const QString& proc) {
  if (!a || !a->out) dbgWrongArgs(proc);
  *a->out = a->outType.b == TypeSpec::Any ? v : assignTo(a->outType, v, {});
}

// The runtime information the flags ask for, as a RUNTIME_INFO record.
Value runtimeValue(const DebugChannel& ch, int info) {
  Value v = initialValue(runtimeInfoType());
  auto& f = v.rec->fields;
  f[1] = intValue(ch.terminated);
  f[5] = intValue(ch.reason);
  if (info & kInfoLineInfo) {
    f[0] = intValue(ch.program.line);
    f[6] = programValue(ch.program, true);
  }
  if (info & kInfoBreakpoint) f[2] = intValue(ch.breakpoint);
  if (info & kInfoStackDepth) f[3] = intValue(ch.depth);
  (void)kInfoOerInfo;
  return v;
}

// Waits (server free) until the channel has an event the debugger has not
// taken; false on the debug session's timeout.
bool awaitEvent(Interp& in, DebugChannel& ch) {
  QElapsedTimer t;
  t.start();
  const qint64 limit = std::max<qint64>(1, in.host().state().debugTimeout) * 1000;
  while (ch.events <= ch.read) {
    if (t.elapsed() >= limit) return false;
    if (!in.host().waitFor(std::min<qint64>(100, limit - t.elapsed()))) raiseOra(1013, QStringLiteral("user requested cancel of current operation"));
  }
  ch.read = ch.events;
  return true;
}

// The activation `frame` levels below the stopped call's top, or null.
Interp* stoppedTarget(Interp& in) {
  const auto& ch = in.host().state().debugAttached;
  return ch && ch->stopped ? ch->target : nullptr;
}

QString valueText(const Value& v, const QString& format, const QString& df) {
  if (v.k == Value::Bool) return v.b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  if (v.k == Value::Date && !format.isEmpty()) return formatDate(v.ms, format);
  return toText(v, df);
}

// "NAME" or NAME as the variable's name (a quoted name keeps its case).
QString variableName(const QString& text) {
  const QString t = text.trimmed();
  if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"')) return t.mid(1, t.size() - 2);
  return t.toUpper();
}

int getValue(Interp& in, Value* slot, BuiltinArg* out, const QString& format, const QString& proc) {
  if (!slot) {
    dbgSetOut(out, Value(), proc);
    return kErrNoSuchObject;
  }
  if (slot->k == Value::Coll) return kErrIndexedTable;
  if (slot->k == Value::Rec) return kErrUnknownType;
  if (slot->isNull()) {
    dbgSetOut(out, Value(), proc);
    return kErrNullValue;
  }
  dbgSetOut(out, Value::str(valueText(*slot, format, in.host().dateFormat())), proc);
  return kSuccess;
}

// "name := expression;" evaluated in the debugger's session and assigned.
int setValue(Interp& in, Interp* target, size_t frame, const DebugProgram* package, const QString& statement) {
  static const QRegularExpression form(QStringLiteral("^\\s*(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$#]*(?:\\.[A-Za-z][A-Za-z0-9_$#]*)*)\\s*:=\\s*(.*?)\\s*;?\\s*$"),
                                       QRegularExpression::DotMatchesEverythingOption);
  const auto m = form.match(statement);
  if (!m.hasMatch() || m.captured(2).isEmpty()) return kErrValueMalformed;
  if (!target) return kErrBogusFrame;
  TypeSpec type;
  Value* slot = package ? target->debugPackageVariable(package->owner, package->name, variableName(m.captured(1)), type)
                        : target->debugVariable(frame, m.captured(1), type);
  if (!slot) return package ? kErrNoSuchObject : (frame > target->activations().size() ? kErrBogusFrame : kErrNoSuchObject);
  if (type.b == TypeSpec::Record || type.b == TypeSpec::Collection) return kErrUnknownType;
  const QString expr = m.captured(2);
  Value v;
  if (expr.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || expr.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
    v = Value::boolean(expr.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
  } else if (expr.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0) {
    try {
      const SqlResult r = in.host().exec(QStringLiteral("SELECT ") + expr + QStringLiteral(" FROM DUAL"), {}, 1);
      if (!r.data.empty() && !r.data[0].empty()) v = r.data[0][0];
    } catch (const PlError&) {
      return kErrValueMalformed;
    }
  }
  if (v.isNull() && type.notNull) return kErrIllegalNull;
  try {
    *slot = assignTo(type, v, in.host().dateFormat());
  } catch (const PlError&) {
    return kErrIllegalValue;
  }
  return kSuccess;
}

DebugProgram programArg(const Value& v) {
  DebugProgram p;
  if (v.k != Value::Rec || !v.rec || v.rec->fields.size() < 6) return p;
  const auto& f = v.rec->fields;
  p.nameSpace = f[0].isNull() ? -1 : int(toNumber(f[0]).mant);
  p.name = f[1].k == Value::Str ? f[1].s : QString();
  p.owner = f[2].k == Value::Str ? f[2].s : QString();
  p.line = f[4].isNull() ? 0 : int(toNumber(f[4]).mant);
  p.libunitType = f[5].isNull() ? 0 : int(toNumber(f[5]).mant);
  return p;
}

// The lines of a unit that hold a statement: where the target can stop.
void stmtLines(const std::vector<StmtP>& body, QSet<int>& out);
void blockLines(const Block* b, QSet<int>& out) {
  if (!b) return;
  for (const auto& sd : b->subs)
    if (sd->body) blockLines(sd->body.get(), out);
  stmtLines(b->body, out);
  for (const auto& h : b->handlers) stmtLines(h.body, out);
}
void stmtLines(const std::vector<StmtP>& body, QSet<int>& out) {
  for (const auto& s : body) {
    out.insert(s->line);
    for (const auto& b : s->bodies) stmtLines(b, out);
    if (s->block) blockLines(s->block.get(), out);
  }
}
void unitLines(const Unit* u, QSet<int>& out) {
  if (u->sub && u->sub->body) blockLines(u->sub->body.get(), out);
  if (u->top) blockLines(u->top.get(), out);
  for (const auto& k : u->keep) unitLines(k.get(), out);
}

}  // namespace

// ---------------------------------------------------------------- channels

std::shared_ptr<DebugChannel> debugChannel(const QString& id) {
  Channels& c = channels();
  std::lock_guard<std::mutex> g(c.mu);
  const auto it = c.byId.find(id);
  return it == c.byId.end() ? nullptr : it->second.lock();
}

std::shared_ptr<DebugChannel> newDebugChannel(const QString& wantedId) {
  Channels& c = channels();
  std::lock_guard<std::mutex> g(c.mu);
  for (auto it = c.byId.begin(); it != c.byId.end();) it = it->second.expired() ? c.byId.erase(it) : std::next(it);
  QString id = wantedId;
  if (!id.isEmpty()) {
    const auto it = c.byId.find(id);
    if (it != c.byId.end()) return it->second.lock();
  }
  while (id.isEmpty() || c.byId.count(id)) id = QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')).toUpper();
  auto ch = std::make_shared<DebugChannel>();
  ch->id = id;
  c.byId[id] = ch;
  return ch;
}

DebugProgram debugProgramOf(const Unit* u, int line) {
  DebugProgram p;
  p.line = line;
  if (!u) return p;
  if (u->kind == QLatin1String("PACKAGE")) {
    p.nameSpace = 2;       // namespace_pkg_body
    p.libunitType = 11;    // libunitType_package_body
  } else if (u->kind == QLatin1String("PROCEDURE") || u->kind == QLatin1String("FUNCTION")) {
    p.nameSpace = 1;       // namespace_pkgspec_or_toplevel
    p.libunitType = u->kind == QLatin1String("PROCEDURE") ? 7 : 8;
  } else if (!u->owner.isEmpty()) {
    p.nameSpace = 3;       // namespace_trigger
    p.libunitType = 12;
  } else {
    p.nameSpace = 0;       // an anonymous block is a cursor
    p.libunitType = 0;
  }
  p.name = u->name;
  p.owner = u->owner;
  return p;
}

bool dbmsDebugType(const QString& name, TypeSpec& out) {
  if (name == QLatin1String("RUNTIME_INFO")) out = runtimeInfoType();
  else if (name == QLatin1String("PROGRAM_INFO")) out = programInfoType();
  else if (name == QLatin1String("BREAKPOINT_INFO")) out = breakpointInfoType();
  else if (name == QLatin1String("BREAKPOINT_TABLE")) out = tableOf(breakpointInfoType(), "DBMS_DEBUG.BREAKPOINT_TABLE");
  else if (name == QLatin1String("BACKTRACE_TABLE")) out = tableOf(programInfoType(), "DBMS_DEBUG.BACKTRACE_TABLE");
  else return false;
  return true;
}

void setDbmsDebugVariable(Interp& in, const QString& name, const Value& v) {
  if (name != QLatin1String("DEFAULT_TIMEOUT")) refusePl(QStringLiteral("DBMS_DEBUG.") + name);
  const Value n = assignTo(TypeSpec::of(TypeSpec::PlsInt), v, {});
  in.host().state().debugTimeout = n.isNull() ? 3600 : qint64(n.n.mant);
}

// ---------------------------------------------------------------- the target's runtime

Value* Interp::debugVariable(size_t frame, const QString& name, TypeSpec& type) {
  // frames count from the oldest call (1, the outermost block) up to the
  // stack depth; 0 is the current one
  if (acts_.empty() || frame > acts_.size()) return nullptr;
  Frame* f = (frame == 0 ? acts_.back() : acts_[frame - 1])->frame;
  if (!f) return nullptr;
  QStringList path;
  for (const QString& p : name.split(u'.')) path << variableName(p);
  int up = 0;
  Frame* at = nullptr;
  const Decl* d = lookup(f, path[0], up, at);
  if (!d || d->kind != Decl::Var || !at) return nullptr;
  Value* v = &at->vals[size_t(d->var->slot)];
  type = d->var->type.spec;
  for (int i = 1; i < path.size(); ++i) {
    if (v->k != Value::Rec || !v->rec || !v->rec->type) return nullptr;
    const int k = v->rec->type->indexOf(path[i]);
    if (k < 0) return nullptr;
    type = v->rec->type->types[size_t(k)];
    v = &v->rec->fields[size_t(k)];
  }
  return v;
}

Value* Interp::debugPackageVariable(const QString& owner, const QString& package, const QString& name, TypeSpec& type) {
  SessionState& st = host_.state();
  const QString key = (owner.isEmpty() ? host_.currentSchema() : owner) + u'.' + package;
  const auto it = st.packages.find(key);
  if (it == st.packages.end() || !it->second->frame || !it->second->unit) return nullptr;
  PackageState& ps = *it->second;
  const auto d = ps.unit->top->names.constFind(name);
  if (d == ps.unit->top->names.constEnd() || d->kind != Decl::Var) return nullptr;
  type = d->var->type.spec;
  return &ps.frame->vals[size_t(d->var->slot)];
}

void Interp::debugStart() {
  SessionState& st = host_.state();
  if (!st.debugOn || !st.debugTarget || !host_.canWait() || trig_ || st.callDepth != 1) return;
  DebugChannel& ch = *st.debugTarget;
  if (ch.attachedOnce && !ch.attached) return;   // the debugger has gone: the call runs freely
  dbg_ = st.debugTarget;
  ch.running = true;
  ch.breakpoint = 0;
  dbgFlags_ = 0;
  debugStop(kReasonStarting, 0);
  dbgAct_ = nullptr;
  dbgLine_ = -1;
}

void Interp::debugStop(int reason, int breakpoint) {
  DebugChannel& ch = *dbg_;
  ch.stopped = true;
  ch.target = this;
  ch.reason = reason;
  ch.breakpoint = breakpoint;
  ch.terminated = 0;
  ch.depth = int(acts_.size());
  ch.program = debugProgramOf(acts_.back()->unit, acts_.back()->line);
  ch.go = false;
  ++ch.events;
  host_.wake();
  struct Resume {
    DebugChannel& ch;
    ~Resume() {
      ch.stopped = false;
      ch.target = nullptr;
    }
  } resume{ch};
  QElapsedTimer t;
  t.start();
  const qint64 limit = std::max<qint64>(1, host_.state().debugTimeout) * 1000;
  bool told = false;
  while (!ch.go) {
    // a debugger that left, or none within the timeout: go on as if told to continue
    if ((ch.attachedOnce && !ch.attached) || t.elapsed() >= limit) break;
    if (!host_.waitFor(std::min<qint64>(100, limit - t.elapsed()))) raiseOra(1013, QStringLiteral("user requested cancel of current operation"));
  }
  told = ch.go;
  dbgFlags_ = told ? ch.flags : 0;
  dbgFromDepth_ = acts_.size();
  dbgAct_ = acts_.back();
  dbgLine_ = acts_.back()->line;
}

void Interp::debugLine(int line, const void* stmt) {
  Act* a = acts_.back();
  // another statement of the line just stopped at runs on; the same one again (a loop) stops
  if (a == dbgAct_ && line == dbgLine_ && stmt != dbgStmt_) {
    dbgStmt_ = stmt;
    return;
  }
  dbgAct_ = a;
  dbgLine_ = line;
  dbgStmt_ = stmt;
  DebugChannel& ch = *dbg_;
  if (!host_.state().debugOn || (ch.attachedOnce && !ch.attached)) return;
  const DebugProgram p = debugProgramOf(a->unit, line);
  for (size_t i = 0; i < ch.breakpoints.size(); ++i) {
    const DebugBreakpoint& b = ch.breakpoints[i];
    if (b.used && b.line == line && b.name == p.name && b.owner == p.owner) {
      debugStop(kReasonBreakpoint, int(i + 1));
      return;
    }
  }
  const size_t depth = acts_.size();
  const int f = dbgFlags_;
  if ((f & kBreakAnyCall) || ((f & kBreakNextLine) && depth <= dbgFromDepth_) || ((f & kBreakAnyReturn) && depth < dbgFromDepth_))
    debugStop(kReasonLine, 0);
}

void Interp::debugException(PlError& e) {
  if (e.debugSeen) return;
  e.debugSeen = true;
  if ((dbgFlags_ & kBreakException) && host_.state().debugOn) debugStop(kReasonException, 0);
}

void Interp::debugEnd() {
  if (!dbg_) return;
  DebugChannel& ch = *dbg_;
  ch.running = false;
  ch.stopped = false;
  ch.target = nullptr;
  ch.reason = kReasonKnlExit;
  ch.terminated = 1;
  ch.breakpoint = 0;
  ch.depth = 0;
  ch.program = DebugProgram();
  ++ch.events;
  host_.wake();
  dbg_.reset();
}

// ---------------------------------------------------------------- the package

Value dbmsDebug(Interp& in, const QString& proc, std::vector<BuiltinArg>& args, bool& isFunction) {
  SessionState& st = in.host().state();
  isFunction = true;
  auto attached = [&]() -> DebugChannel* { return st.debugAttached.get(); };
  if (proc == QLatin1String("DEFAULT_TIMEOUT") && args.empty()) return Value::integer(st.debugTimeout);
  static const std::map<QString, int> constants = {
      {QStringLiteral("NAMESPACE_CURSOR"), 0}, {QStringLiteral("NAMESPACE_PKGSPEC_OR_TOPLEVEL"), 1}, {QStringLiteral("NAMESPACE_PKG_BODY"), 2},
      {QStringLiteral("NAMESPACE_TRIGGER"), 3}, {QStringLiteral("NAMESPACE_NONE"), 255},
      {QStringLiteral("LIBUNITTYPE_CURSOR"), 0}, {QStringLiteral("LIBUNITTYPE_PROCEDURE"), 7}, {QStringLiteral("LIBUNITTYPE_FUNCTION"), 8},
      {QStringLiteral("LIBUNITTYPE_PACKAGE"), 9}, {QStringLiteral("LIBUNITTYPE_PACKAGE_BODY"), 11}, {QStringLiteral("LIBUNITTYPE_TRIGGER"), 12},
      {QStringLiteral("LIBUNITTYPE_UNKNOWN"), -1},
      {QStringLiteral("BREAK_EXCEPTION"), kBreakException}, {QStringLiteral("BREAK_ANY_CALL"), kBreakAnyCall},
      {QStringLiteral("BREAK_RETURN"), kBreakReturn}, {QStringLiteral("BREAK_NEXT_LINE"), kBreakNextLine},
      {QStringLiteral("BREAK_ANY_RETURN"), kBreakAnyReturn}, {QStringLiteral("BREAK_HANDLER"), 2048}, {QStringLiteral("ABORT_EXECUTION"), kAbortExecution},
      {QStringLiteral("INFO_GETSTACKDEPTH"), kInfoStackDepth}, {QStringLiteral("INFO_GETBREAKPOINT"), kInfoBreakpoint},
      {QStringLiteral("INFO_GETLINEINFO"), kInfoLineInfo}, {QStringLiteral("INFO_GETOERINFO"), kInfoOerInfo},
      {QStringLiteral("REASON_NONE"), 0}, {QStringLiteral("REASON_INTERPRETER_STARTING"), kReasonStarting},
      {QStringLiteral("REASON_BREAKPOINT"), kReasonBreakpoint}, {QStringLiteral("REASON_ENTER"), 6}, {QStringLiteral("REASON_RETURN"), kReasonReturn},
      {QStringLiteral("REASON_FINISH"), 8}, {QStringLiteral("REASON_LINE"), kReasonLine}, {QStringLiteral("REASON_INTERRUPT"), 10},
      {QStringLiteral("REASON_EXCEPTION"), kReasonException}, {QStringLiteral("REASON_EXIT"), 15}, {QStringLiteral("REASON_HANDLER"), 16},
      {QStringLiteral("REASON_TIMEOUT"), 17}, {QStringLiteral("REASON_INSTANTIATE"), 20}, {QStringLiteral("REASON_ABORT"), 21},
      {QStringLiteral("REASON_KNL_EXIT"), kReasonKnlExit},
      {QStringLiteral("SUCCESS"), kSuccess}, {QStringLiteral("ERROR_BOGUS_FRAME"), kErrBogusFrame}, {QStringLiteral("ERROR_NO_DEBUG_INFO"), 2},
      {QStringLiteral("ERROR_NO_SUCH_OBJECT"), kErrNoSuchObject}, {QStringLiteral("ERROR_UNKNOWN_TYPE"), kErrUnknownType},
      {QStringLiteral("ERROR_ILLEGAL_VALUE"), kErrIllegalValue}, {QStringLiteral("ERROR_ILLEGAL_NULL"), kErrIllegalNull},
      {QStringLiteral("ERROR_VALUE_MALFORMED"), kErrValueMalformed}, {QStringLiteral("ERROR_OTHER"), 8},
      {QStringLiteral("ERROR_NAME_INCOMPLETE"), 11}, {QStringLiteral("ERROR_ILLEGAL_LINE"), kErrIllegalLine},
      {QStringLiteral("ERROR_NO_SUCH_BREAKPT"), kErrNoSuchBreakpt}, {QStringLiteral("ERROR_IDLE_BREAKPT"), kErrIdleBreakpt},
      {QStringLiteral("ERROR_STALE_BREAKPT"), 15}, {QStringLiteral("ERROR_BAD_HANDLE"), kErrBadHandle},
      {QStringLiteral("ERROR_UNIMPLEMENTED"), 17}, {QStringLiteral("ERROR_INDEXED_TABLE"), kErrIndexedTable},
      {QStringLiteral("ERROR_ILLEGAL_INDEX"), 19}, {QStringLiteral("ERROR_DEFERRED"), 27}, {QStringLiteral("ERROR_EXCEPTION"), 28},
      {QStringLiteral("ERROR_COMMUNICATION"), kErrCommunication}, {QStringLiteral("ERROR_TIMEOUT"), kErrTimeout},
      {QStringLiteral("ERROR_NULLVALUE"), kErrNullValue}, {QStringLiteral("ERROR_NULLCOLLECTION"), 40},
      {QStringLiteral("BREAKPOINT_STATUS_UNUSED"), 0}, {QStringLiteral("BREAKPOINT_STATUS_ACTIVE"), 1},
      {QStringLiteral("BREAKPOINT_STATUS_DISABLED"), 4}, {QStringLiteral("BREAKPOINT_STATUS_REMOTE"), 8}};
  if (args.empty()) {
    const auto c = constants.find(proc);
    if (c != constants.end()) return Value::integer(c->second);
  }
  if (proc == QLatin1String("PROBE_VERSION")) {
    isFunction = false;
    if (args.size() != 2) dbgWrongArgs(proc);
    dbgSetOut(dbgArg(args, 0, "MAJOR"), Value::integer(2), proc);
    dbgSetOut(dbgArg(args, 1, "MINOR"), Value::integer(4), proc);
    return {};
  }
  if (proc == QLatin1String("INITIALIZE")) {
    if (args.size() > 2) dbgWrongArgs(proc);
    const BuiltinArg* id = dbgArg(args, 0, "DEBUG_SESSION_ID");
    st.debugTarget = newDebugChannel(id && !id->value.isNull() ? toText(id->value, {}) : QString());
    return Value::str(st.debugTarget->id);
  }
  if (proc == QLatin1String("DEBUG_ON")) {
    isFunction = false;
    if (args.size() > 2) dbgWrongArgs(proc);
    const BuiltinArg* immediate = dbgArg(args, 1, "IMMEDIATE");
    if (immediate && immediate->value.k == Value::Bool && immediate->value.b) refusePl(QStringLiteral("DBMS_DEBUG.DEBUG_ON with immediate => TRUE"));
    st.debugOn = true;
    return {};
  }
  if (proc == QLatin1String("DEBUG_OFF")) {
    isFunction = false;
    if (!args.empty()) dbgWrongArgs(proc);
    st.debugOn = false;
    return {};
  }
  if (proc == QLatin1String("ATTACH_SESSION")) {
    isFunction = false;
    if (args.empty() || args.size() > 2) dbgWrongArgs(proc);
    const BuiltinArg* id = dbgArg(args, 0, "DEBUG_SESSION_ID");
    if (!id) dbgWrongArgs(proc);
    if (st.debugAttached) st.debugAttached->attached = false;
    st.debugAttached = newDebugChannel(toText(id->value, {}));
    st.debugAttached->attached = st.debugAttached->attachedOnce = true;
    in.host().wake();
    return {};
  }
  if (proc == QLatin1String("DETACH_SESSION")) {
    isFunction = false;
    if (!args.empty()) dbgWrongArgs(proc);
    if (st.debugAttached) {
      st.debugAttached->attached = false;
      st.debugAttached.reset();
      in.host().wake();
    }
    return {};
  }
  if (proc == QLatin1String("TARGET_PROGRAM_RUNNING")) {
    if (!args.empty()) dbgWrongArgs(proc);
    return Value::boolean(attached() && attached()->running);
  }
  if (proc == QLatin1String("SYNCHRONIZE") || proc == QLatin1String("CONTINUE")) {
    const bool cont = proc == QLatin1String("CONTINUE");
    if (args.size() < (cont ? 2u : 1u) || args.size() > 3) dbgWrongArgs(proc);
    BuiltinArg* info = dbgArg(args, 0, "RUN_INFO");
    if (!info || !info->out || info->outType.b != TypeSpec::Record) dbgWrongArgs(proc);
    const BuiltinArg* req = dbgArg(args, cont ? 2 : 1, "INFO_REQUESTED");
    const bool wantInfo = req && !req->value.isNull();
    const int flags = cont ? int(dbgInt(dbgArg(args, 1, "BREAKFLAGS"), 0)) : 0;
    if (flags & kAbortExecution) refusePl(QStringLiteral("DBMS_DEBUG.CONTINUE with abort_execution"));
    DebugChannel* ch = attached();
    if (!ch) return Value::integer(kErrCommunication);
    if (cont && ch->stopped && ch->events <= ch->read) {
      // let the stopped target go, then wait for its next event
      ch->flags = flags;
      ch->go = true;
      in.host().wake();
    }
    if (!awaitEvent(in, *ch)) return Value::integer(kErrTimeout);
    if (wantInfo || cont) *info->out = runtimeValue(*ch, wantInfo ? int(dbgInt(req, 0)) : 0);
    return Value::integer(kSuccess);
  }
  if (proc == QLatin1String("GET_RUNTIME_INFO")) {
    if (args.size() != 2) dbgWrongArgs(proc);
    BuiltinArg* info = dbgArg(args, 1, "RUN_INFO");
    if (!info || !info->out || info->outType.b != TypeSpec::Record) dbgWrongArgs(proc);
    DebugChannel* ch = attached();
    if (!ch) return Value::integer(kErrCommunication);
    *info->out = runtimeValue(*ch, int(dbgInt(dbgArg(args, 0, "INFO_REQUESTED"), 0)));
    return Value::integer(kSuccess);
  }
  if (proc == QLatin1String("SET_BREAKPOINT")) {
    if (args.size() < 3 || args.size() > 5) dbgWrongArgs(proc);
    BuiltinArg* prog = dbgArg(args, 0, "PROGRAM");
    BuiltinArg* number = dbgArg(args, 2, "BREAKPOINT#");
    if (!prog || prog->value.k != Value::Rec || !number) dbgWrongArgs(proc);
    const qint64 line = dbgInt(dbgArg(args, 1, "LINE#"), 0);
    if (dbgInt(dbgArg(args, 3, "FUZZY"), 0) != 0) refusePl(QStringLiteral("DBMS_DEBUG.SET_BREAKPOINT with fuzzy"));
    if (dbgInt(dbgArg(args, 4, "ITERATIONS"), 0) != 0) refusePl(QStringLiteral("DBMS_DEBUG.SET_BREAKPOINT with iterations"));
    DebugChannel* ch = attached();
    if (!ch) return Value::integer(kErrCommunication);
    DebugProgram p = programArg(prog->value);
    if (p.name.isEmpty() && p.owner.isEmpty()) {
      // no unit named: the one the target stands in
      if (!ch->stopped) return Value::integer(kErrBadHandle);
      p = ch->program;
    }
    if (line <= 0) return Value::integer(kErrIllegalLine);
    if (ch->stopped && ch->target) {
      // in a unit the stopped call runs, the line must hold a statement
      for (const Act* a : ch->target->activations()) {
        const DebugProgram ap = debugProgramOf(a->unit, 0);
        if (ap.name != p.name || ap.owner != p.owner) continue;
        QSet<int> lines;
        unitLines(a->unit, lines);
        if (!lines.contains(int(line))) return Value::integer(kErrIllegalLine);
        break;
      }
    }
    DebugBreakpoint b;
    b.used = true;
    b.owner = p.owner;
    b.name = p.name;
    b.nameSpace = p.nameSpace;
    b.libunitType = p.libunitType;
    b.line = int(line);
    size_t k = 0;
    while (k < ch->breakpoints.size() && ch->breakpoints[k].used) ++k;   // numbers of deleted ones are reused
    if (k == ch->breakpoints.size()) ch->breakpoints.push_back(b);
    else ch->breakpoints[k] = b;
    dbgSetOut(number, Value::integer(qint64(k + 1)), proc);
    return Value::integer(kSuccess);
  }
  if (proc == QLatin1String("DELETE_BREAKPOINT")) {
    if (args.size() != 1) dbgWrongArgs(proc);
    const qint64 n = dbgInt(dbgArg(args, 0, "BREAKPOINT"), 0);
    DebugChannel* ch = attached();
    if (!ch || n < 1 || n > qint64(ch->breakpoints.size())) return Value::integer(kErrNoSuchBreakpt);
    if (!ch->breakpoints[size_t(n - 1)].used) return Value::integer(kErrIdleBreakpt);
    ch->breakpoints[size_t(n - 1)] = DebugBreakpoint();
    return Value::integer(kSuccess);
  }
  if (proc == QLatin1String("SHOW_BREAKPOINTS")) {
    isFunction = false;
    if (args.size() != 1) dbgWrongArgs(proc);
    BuiltinArg* out = dbgArg(args, 0, "LISTING");
    if (!out || !out->out) dbgWrongArgs(proc);
    DebugChannel* ch = attached();
    const std::vector<DebugBreakpoint> none;
    const std::vector<DebugBreakpoint>& bps = ch ? ch->breakpoints : none;
    if (out->outType.b == TypeSpec::Collection) {
      Value t = initialValue(out->outType);
      if (t.k != Value::Coll || !t.coll) dbgWrongArgs(proc);
      for (size_t i = 0; i < bps.size(); ++i) {
        if (!bps[i].used) continue;
        Value e = initialValue(breakpointInfoType());
        e.rec->fields[0] = Value::str(bps[i].name);
        e.rec->fields[1] = Value::str(bps[i].owner);
        e.rec->fields[3] = Value::integer(bps[i].line);
        e.rec->fields[4] = Value::integer(bps[i].libunitType);
        e.rec->fields[5] = Value::integer(1);   // breakpoint_status_active
        t.coll->byInt[qint64(i + 1)] = e;
      }
      *out->out = t;
      return {};
    }
    QString listing;
    bool any = false;
    for (size_t i = 0; i < bps.size(); ++i) {
      if (bps[i].used) {
        any = true;
        // the unit's own name before the first comma, as a debugger compares it with RUNTIME_INFO's
        listing += QStringLiteral("%1. %2, %3 Line %4 [active]\n").arg(i + 1).arg(bps[i].name, bps[i].owner).arg(bps[i].line);
      } else {
        listing += QStringLiteral("%1. unused\n").arg(i + 1);
      }
    }
    if (!any) listing = QStringLiteral("No breakpoints currently set\n");
    dbgSetOut(out, Value::str(listing), proc);
    return {};
  }
  if (proc == QLatin1String("GET_VALUE")) {
    if (args.size() < 3 || args.size() > 4) dbgWrongArgs(proc);
    const BuiltinArg* name = dbgArg(args, 0, "VARIABLE_NAME");
    BuiltinArg* where = &args[1];
    BuiltinArg* out = dbgArg(args, 2, "SCALAR_VALUE");
    const BuiltinArg* fmt = dbgArg(args, 3, "FORMAT");
    if (!name || !out) dbgWrongArgs(proc);
    const QString format = fmt && !fmt->value.isNull() ? toText(fmt->value, {}) : QString();
    Interp* target = stoppedTarget(in);
    TypeSpec type;
    if (where->value.k == Value::Rec) {
      const DebugProgram p = programArg(where->value);
      if (!target) return Value::integer(kErrNoSuchObject);
      return Value::integer(getValue(in, target->debugPackageVariable(p.owner, p.name, variableName(toText(name->value, {})), type), out, format, proc));
    }
    const qint64 frame = dbgInt(where, 0);
    if (!target || frame < 0 || frame > qint64(target->activations().size())) {
      dbgSetOut(out, Value(), proc);
      return Value::integer(kErrBogusFrame);
    }
    return Value::integer(getValue(in, target->debugVariable(size_t(frame), toText(name->value, {}), type), out, format, proc));
  }
  if (proc == QLatin1String("SET_VALUE")) {
    if (args.size() != 2) dbgWrongArgs(proc);
    const QString statement = toText(args[1].value, {});
    Interp* target = stoppedTarget(in);
    if (args[0].value.k == Value::Rec) {
      const DebugProgram p = programArg(args[0].value);
      return Value::integer(setValue(in, target, 0, &p, statement));
    }
    const qint64 frame = dbgInt(&args[0], 0);
    if (frame < 0) return Value::integer(kErrBogusFrame);
    return Value::integer(setValue(in, target, size_t(frame), nullptr, statement));
  }
  if (proc == QLatin1String("PRINT_BACKTRACE")) {
    isFunction = false;
    if (args.size() != 1) dbgWrongArgs(proc);
    BuiltinArg* out = dbgArg(args, 0, "BACKTRACE");
    if (!out) out = dbgArg(args, 0, "LISTING");
    if (!out || !out->out) dbgWrongArgs(proc);
    // the listing's text form is not a documented format
    if (out->outType.b != TypeSpec::Collection) refusePl(QStringLiteral("DBMS_DEBUG.PRINT_BACKTRACE into a VARCHAR2 listing"));
    Value t = initialValue(out->outType);
    if (t.k != Value::Coll || !t.coll) dbgWrongArgs(proc);
    if (Interp* target = stoppedTarget(in)) {
      // entry 1 is the outermost call, the last one the unit stopped in
      const auto& acts = target->activations();
      for (size_t i = 0; i < acts.size(); ++i) t.coll->byInt[qint64(i + 1)] = programValue(debugProgramOf(acts[i]->unit, acts[i]->line), true);
    }
    *out->out = t;
    return {};
  }
  (void)kBreakReturn;
  refusePl(QStringLiteral("DBMS_DEBUG.") + proc);
}

}  // namespace kx::db::sim::pl
