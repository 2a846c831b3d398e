#pragma once
// Inside of the PL/SQL runtime; not for callers.
#include "platform/db/sim/plsql/interp.h"
#include <QHash>

namespace kx::db::sim::pl {

// A compiler's error (ORA-06550 with the PLS- text) at a line and column.
[[noreturn]] void compileError(int line, int col, const QString& pls);
// A compiler's error found only when the statement runs: no handler takes it.
[[noreturn]] void compileErrorAtRun(int line, int col, const QString& pls);
QString oraText(int code, const QString& text);
// The marker standing for the ROWID of the row a RETURNING clause reads.
extern const QString kRowidMarker;
// Whether a query's columns are a strong REF CURSOR's RETURN row: as many,
// each of the same family (number, character, datetime, raw) where both are known.
bool rowFitsReturnType(const RecordType& rt, const std::vector<SqlColumn>& cols);

// The values of one activation of a block.
struct Frame {
  Frame(Block* b, Frame* u, Unit* un);
  Block* blk;
  Frame* up;                       // the enclosing scope's frame
  Unit* unit;                      // the unit whose text the lines are of
  std::vector<Value> vals;
  std::vector<CursorState> cursors;
};

struct Flow {
  enum Kind : unsigned char { Normal, Exit, Continue, Return } kind = Normal;
  QString label;
  Value value;
  bool hasValue = false;
};

// A unit being run, and the line it is at (for ORA-06512).
struct Act {
  Unit* unit;
  int line;
  Frame* frame = nullptr;          // the scope of the statement being run (for a debugger)
};

class Interp {
 public:
  Interp(Host& h, std::vector<HostBind>* binds);
  void runTop(const QString& text, const TriggerRun* trigger = nullptr, bool inQuery = false);
  bool checkStoredByName(const QString& owner, const QString& name, PlError& error, const QString& kind);
  // Compiles a trigger's action as CREATE TRIGGER does, without running it:
  // false with every error the compiler lists (triggercompile.cpp).
  bool checkTriggerAction(const QString& text, const TriggerRun& trigger, PlError& error);
  // Compiles a stored package header's declarations (headercompile.cpp).
  bool checkPackageSpec(const QString& owner, const QString& name, PlError& error);
  PlError packageError_;   // why the last package that failed to compile did (a caller sees only PLS-00905)
  Host& host() { return host_; }
  OutputBuffer& output() { return host_.state().out; }
  const std::vector<PlError>& handling() const { return errors_; }
  // DBMS_DEBUG seen from the debugger's side: the target's runtime while it is stopped.
  const std::vector<Act*>& activations() const { return acts_; }
  // A variable of frame `frame` (1: the outermost call, the stack depth: the
  // current one, 0: the current one too): its slot and declared type; null
  // when there is none.
  Value* debugVariable(size_t frame, const QString& name, TypeSpec& type);
  // A package's variable in this session; null when there is none.
  Value* debugPackageVariable(const QString& owner, const QString& package, const QString& name, TypeSpec& type);
  // Whether the built-in being called stands where a value is wanted.
  bool wantsValue() const { return wantValue_; }
  // A call ended the transaction: the savepoint undoing this call starts again.
  void afterCommit() {
    ++host_.state().transactionsEnded;
    host_.savepoint(callSave_);
  }

 private:
  friend void runAnonymous(Host&, const QString&, std::vector<HostBind>&);
  void prepare(Block* b, const std::vector<Param>* params);
  const Decl* lookup(Frame* f, const QString& n, int& up, Frame*& at);
  static Frame* frameAt(Frame* f, int up);
  TypeSpec resolveType(TypeRef& t, Frame* f);
  TypeSpec resolveTypeDecl(TypeDecl* td, Frame* f);
  static TypeSpec recordOf(const std::vector<SqlColumn>& cols);
  std::vector<SqlColumn> cursorColumns(CursorDecl* cd, Frame* declFrame);
  void compileSql(SqlText& s, Frame* f);
  // A compiled static SQL statement checked by the SQL front-end as the
  // compiler does (interpstatic.cpp): its error, with "SQL Statement
  // ignored" at line/col, raised as ORA-06550. `into`: a SELECT's targets.
  void checkStaticSql(SqlText& s, Frame* f, const std::vector<ExP>* into, bool bulk, int line, int col);
  // A declaration's error noted while a unit is compiled, the compiler going
  // on with the next declaration; false when the error is not one to note.
  bool noteDeclError(PlError& e);
  // The INTO targets of a SELECT or FETCH (PLS-00403 for what cannot take
  // a value) and, fetching from a declared cursor, their count (PLS-00394).
  void checkIntoTargets(Stmt* s, Frame* f);
  void resolveExpr(Ex* e, Frame* f);
  void resolveName(Ex* e, Frame* f);
  int family(Ex* e);
  void pickOverload(Ex* e, Frame* declFrame);
  Unit* storedUnit(const StoredInfo& si, int line, int col);
  PackageState* package(const QString& owner, const QString& name, int line, int col, bool mustExist);
  void checkStored(Unit* u, Ex* e);
  void checkDecls(Block* b, Frame* f);
  void checkSub(SubDecl* s, Frame* parent);
  void checkBlock(Block* b, Frame* f, bool alreadyPrepared);
  void checkStmts(std::vector<StmtP>& body, Frame* f);
  void checkStmt(Stmt* s, Frame* f);
  // While a stored unit is compiled: each statement's compile error, the
  // checker going on with the next statement (null: the first error stops it)
  QStringList* noted_ = nullptr;
  QString notedUnit_;   // OWNER.NAME of the unit whose errors are noted
  // Checks of another unit than the one compiled stop at their first error.
  struct NotNoting {
    Interp* in;
    QStringList* kept;
    NotNoting(Interp* i, const QString& unit) : in(i), kept(i->noted_) {
      if (unit != i->notedUnit_) i->noted_ = nullptr;
    }
    ~NotNoting() { in->noted_ = kept; }
    NotNoting(const NotNoting&) = delete;
    NotNoting& operator=(const NotNoting&) = delete;
  };
  // Runs a compile check whose errors are noted in `noted`: true when it
  // found none, else false with them (and the one that stopped it) in
  // `error`; an error other than a compile error is left for the run.
  template <class F>
  static bool compiledClean(const QStringList& noted, PlError& error, F&& check) {
    try {
      check();
    } catch (PlError& e) {
      if (e.code != 6550) return true;
      error = e;
      if (!noted.isEmpty()) error.message = noted.join(u'\n') + u'\n' + e.message;
      return false;
    }
    if (noted.isEmpty()) return true;
    error = PlError();
    error.code = 6550;
    error.message = noted.join(u'\n');
    return false;
  }
  void checkTarget(Ex* t, Frame* f);

  void finishError(PlError& e);
  QString lineOf(const Act& a) const;
  void elaborate(Block* b, Frame& f);
  Flow runBlock(Block* b, Frame& f, bool top);
  void runBlockBodyOnly(Block* b, Frame& f);
  void closeCursors(Frame& f);
  Flow runStmts(std::vector<StmtP>& body, Frame& f);
  Flow runStmt(Stmt* s, Frame& f);
  Flow loopBody(Stmt* s, Frame& f, bool& stop);
  void tick();
  void intoTargets(std::vector<ExP>& into, const std::vector<Value>& row, Frame& f, Stmt* s);
  CursorState& cursorState(const Resolved& r, Frame& f);
  void openCursor(const Resolved& r, std::vector<Arg>& args, Frame& f, CursorState& c);
  // The work area a cursor variable points at (made when `make`); null when none.
  std::shared_ptr<CursorState> cursorVariable(Ex* target, Frame& f, bool make);
  void openFor(Stmt* s, Frame& f);
  SqlResult runSql(SqlText& s, Frame& f, int maxRows);
  void execImmediate(Stmt* s, Frame& f);
  void runReturning(Stmt* s, Frame& f);
  void bulkInto(std::vector<ExP>& into, const std::vector<std::vector<Value>>& rows, size_t from, size_t n, Frame& f, Stmt* s);
  [[noreturn]] void raiseResolved(const Resolved& r);
  void initPackage(PackageState* ps);
  // DBMS_DEBUG in the target session (debug.cpp)
  void debugStart();
  void debugLine(int line, const void* stmt);
  void debugException(PlError& e);
  void debugEnd();
  void debugStop(int reason, int breakpoint);

  // expressions (interpexpr.cpp)
  Value eval(Ex* e, Frame& f);
  Value evalName(Ex* e, Frame& f);
  Value evalAttr(Ex* e, Frame& f);
  Value nativeFunction(Ex* e, Frame& f);
  Value collMethod(Ex* e, Frame& f, Value& coll);
  Value* lvalue(Ex* e, Frame& f, TypeSpec& type);
  void store(Ex* target, Frame& f, const Value& v);
  Value callName(Ex* e, Frame& f, bool wantValue);
  Value callSub(SubDecl* sd, Ex* e, Frame& f, Frame* parent);
  Value callStdBuiltin(Ex* e, Frame& f, bool wantValue);
  Value* element(Value& coll, const Value& key, bool create);

  Host& host_;
  std::vector<HostBind>* binds_;
  std::vector<Act*> acts_;
  std::vector<PlError> errors_;        // the exceptions being handled, innermost last
  std::vector<std::unique_ptr<Frame>> retiredFrames_;
  QHash<QString, QStringList> colCache_;
  qint64 sqlRowcount_ = 0;
  int sqlFound_ = -1;                  // -1: no DML yet (NULL)
  quint64 ticks_ = 0;
  int depth_ = 0;
  const TriggerRun* trig_ = nullptr;
  QString callSave_ = QStringLiteral("KX$CALL1");   // the savepoint undoing this call
  QStringList loopLabels_;             // while checking: the loops around (their labels, "" for none)
  // a call run in debug mode: the channel, the last line stopped at, what CONTINUE asked
  std::shared_ptr<DebugChannel> dbg_;
  int dbgLine_ = -1;
  size_t dbgDepth_ = 0;
  Act* dbgAct_ = nullptr;
  const void* dbgStmt_ = nullptr;
  int dbgFlags_ = 0;
  bool wantValue_ = false;
  size_t dbgFromDepth_ = 0;
};

}  // namespace kx::db::sim::pl
