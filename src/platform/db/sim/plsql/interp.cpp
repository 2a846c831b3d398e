#include "platform/db/sim/plsql/interp.h"
#include "platform/db/sim/plsql/interpimpl.h"
#include "platform/db/sim/plsql/debug.h"
#include "platform/db/sim/plsql/plparser.h"
#include "platform/db/sqllex.h"
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace kx::db::sim::pl {

SessionState::SessionState() = default;
SessionState::~SessionState() = default;

namespace {

// Oracle's texts of the errors raising a predefined exception gives.
QString predefinedText(int code) {
  switch (code) {
    case 1403: return QStringLiteral("no data found");
    case 1422: return QStringLiteral("exact fetch returns more than requested number of rows");
    case 1476: return QStringLiteral("divisor is equal to zero");
    case 6502: return QStringLiteral("PL/SQL: numeric or value error");
    case 1: return QStringLiteral("unique constraint (.) violated");
    case 1722: return QStringLiteral("invalid number");
    case 6511: return QStringLiteral("PL/SQL: cursor already open");
    case 1001: return QStringLiteral("invalid cursor");
    case 6592: return QStringLiteral("CASE not found while executing CASE statement");
    case 6531: return QStringLiteral("Reference to uninitialized collection");
    case 6533: return QStringLiteral("Subscript beyond count");
    case 6532: return QStringLiteral("Subscript outside of limit");
    case 6501: return QStringLiteral("PL/SQL: program error");
    case 6504: return QStringLiteral("PL/SQL: Return types of Result Set variables or query do not match");
    case 6530: return QStringLiteral("Reference to uninitialized composite");
    default: return QString();
  }
}

// Whether a query locks the rows it reads (SELECT ... FOR UPDATE).
bool locksRows(const QString& query) {
  static const QRegularExpression forUpdate(QStringLiteral("\\bFOR\\s+UPDATE\\b"), QRegularExpression::CaseInsensitiveOption);
  return query.contains(forUpdate);
}

}  // namespace

[[noreturn]] void compileError(int line, int col, const QString& pls) {
  PlError e;
  e.code = 6550;
  e.message = QStringLiteral("ORA-06550: line %1, column %2:\n%3\nORA-06550: line %1, column %2:\nPL/SQL: Statement ignored").arg(line).arg(col).arg(pls);
  throw e;
}

[[noreturn]] void compileErrorAtRun(int line, int col, const QString& pls) {
  try {
    compileError(line, col, pls);
  } catch (PlError& e) {
    e.compileTime = true;
    throw;
  }
}

QString oraText(int code, const QString& text) { return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text); }

const QString kRowidMarker = QStringLiteral("'-424242424242'");

// ---------------------------------------------------------------- frames

Frame::Frame(Block* b, Frame* u, Unit* un) : blk(b), up(u), unit(un) {
  vals.resize(size_t(b->vals));
  cursors.resize(b->cursors.size());
}

Interp::Interp(Host& h, std::vector<HostBind>* binds) : host_(h), binds_(binds) {}

// ---------------------------------------------------------------- running

void runAnonymous(Host& host, const QString& text, std::vector<HostBind>& binds) {
  Interp in(host, &binds);
  in.runTop(text);
}

void runTrigger(Host& host, const QString& text, std::vector<HostBind>& binds, const TriggerRun& t) {
  Interp in(host, &binds);
  in.runTop(text, &t);
}

void runInQuery(Host& host, const QString& text, std::vector<HostBind>& binds) {
  Interp in(host, &binds);
  in.runTop(text, nullptr, true);
}

void Interp::runTop(const QString& text, const TriggerRun* trigger, bool inQuery) {
  std::unique_ptr<Unit> u = parseAnonymous(text);
  trig_ = trigger;
  if (trigger) {
    u->owner = trigger->owner;
    u->name = trigger->name;
  }
  const QString schema = host_.currentSchema();
  prepare(u->top.get(), nullptr);
  Frame top(u->top.get(), nullptr, u.get());
  {
    // the compiler reports every statement's error, not only the first
    QStringList noted;
    noted_ = &noted;
    notedUnit_.clear();
    try {
      checkBlock(u->top.get(), &top, true);
    } catch (PlError& e) {
      noted_ = nullptr;
      if (e.code == 6550 && !noted.isEmpty()) e.message = noted.join(u'\n') + u'\n' + e.message;
      throw;
    }
    noted_ = nullptr;
    if (!noted.isEmpty()) {
      PlError e;
      e.code = 6550;
      e.message = noted.join(u'\n');
      throw e;
    }
  }
  // a savepoint of its own: a trigger's block runs inside another call
  struct Level {
    int& n;
    explicit Level(int& x) : n(x) { ++n; }
    ~Level() { --n; }
  } level(host_.state().callDepth);
  callSave_ = QStringLiteral("KX$CALL%1").arg(host_.state().callDepth);
  if (!inQuery) host_.savepoint(callSave_);
  Act act{u.get(), u->top->line};
  act.frame = &top;
  struct DebugEnd {
    Interp* in;
    ~DebugEnd() { in->debugEnd(); }
  } debugEnd{this};
  try {
    acts_.push_back(&act);
    debugStart();
    runBlock(u->top.get(), top, true);
    acts_.pop_back();
  } catch (PlError& e) {
    host_.setCurrentSchema(schema);
    finishError(e);
    try {
      if (!inQuery) host_.rollbackTo(callSave_);
    } catch (...) {
    }
    throw;
  }
  host_.setCurrentSchema(schema);
}

void Interp::finishError(PlError& e) {
  if (e.userException && e.code == 1) e.message = oraText(6510, QStringLiteral("PL/SQL: unhandled user-defined exception"));
  if (!acts_.empty()) {
    if (!e.compileTime) e.stack << lineOf(*acts_.back());
    acts_.pop_back();
  }
}

QString Interp::lineOf(const Act& a) const {
  if (a.unit->owner.isEmpty()) return QStringLiteral("ORA-06512: at line %1").arg(a.line);
  return QStringLiteral("ORA-06512: at \"%1.%2\", line %3").arg(a.unit->owner, a.unit->name).arg(a.line);
}

void Interp::elaborate(Block* b, Frame& f) {
  for (const QString& n : b->order) {
    const Decl& d = b->names[n];
    if (d.kind != Decl::Var || d.var->isParam) continue;
    VarDecl* v = d.var;
    if (!acts_.empty()) acts_.back()->line = v->line;
    Value& slot = f.vals[size_t(v->slot)];
    slot = initialValue(v->type.spec);
    if (v->init) slot = assignTo(v->type.spec, eval(v->init.get(), f), host_.dateFormat());
  }
}

Flow Interp::runBlock(Block* b, Frame& f, bool top) {
  (void)top;
  elaborate(b, f);
  try {
    Flow fl = runStmts(b->body, f);
    closeCursors(f);
    return fl;
  } catch (PlError& e) {
    closeCursors(f);
    if (e.compileTime) throw;
    if (dbg_) debugException(e);
    for (Handler& h : b->handlers) {
      for (size_t i = 0; i < h.names.size(); ++i) {
        const bool others = h.names[i] == QLatin1String("OTHERS");
        bool hit = others;
        if (!hit) {
          const Resolved& r = h.res[i];
          if (r.exceptionId < 0) hit = !e.userException && e.code == -r.exceptionId;
          else if (r.exc && r.exc->code) hit = e.code == r.exc->code;
          else hit = e.userException == r.exceptionId;
          if (!hit && r.exceptionId == -1403 && e.code == 100) hit = true;
        }
        if (!hit) continue;
        errors_.push_back(e);
        struct Pop {
          std::vector<PlError>& v;
          ~Pop() { v.pop_back(); }
        } pop{errors_};
        return runStmts(h.body, f);
      }
    }
    throw;
  }
}

void Interp::closeCursors(Frame& f) {
  for (auto& c : f.cursors) c = CursorState();
}

Flow Interp::runStmts(std::vector<StmtP>& body, Frame& f) {
  for (auto& sp : body) {
    Flow fl = runStmt(sp.get(), f);
    if (fl.kind != Flow::Normal) return fl;
  }
  return {};
}

void Interp::tick() {
  if (++ticks_ % 1024 == 0 && host_.stopRequested()) raiseOra(1013, QStringLiteral("user requested cancel of current operation"));
}

Flow Interp::loopBody(Stmt* s, Frame& f, bool& stop) {
  stop = false;
  Flow fl = runStmts(s->bodies[0], f);
  if (fl.kind == Flow::Exit) {
    if (fl.label.isEmpty() || fl.label == s->label) { stop = true; return {}; }
    stop = true;
    return fl;
  }
  if (fl.kind == Flow::Continue) {
    if (fl.label.isEmpty() || fl.label == s->label) return {};
    stop = true;
    return fl;
  }
  if (fl.kind == Flow::Return) { stop = true; return fl; }
  return {};
}

Flow Interp::runStmt(Stmt* s, Frame& f) {
  acts_.back()->line = s->line;
  acts_.back()->frame = &f;
  if (dbg_) debugLine(s->line, s);
  switch (s->k) {
    case SK::Null: return {};
    case SK::Assign: {
      Value v = eval(s->e.get(), f);
      store(s->target.get(), f, v);
      return {};
    }
    case SK::Call:
      callName(s->e.get(), f, false);
      return {};
    case SK::If: {
      for (size_t i = 0; i < s->conds.size(); ++i) {
        const Value c = eval(s->conds[i].get(), f);
        if (c.k == Value::Bool && c.b) return runStmts(s->bodies[i], f);
        if (c.k != Value::Bool && c.k != Value::Null) toBool(c);
      }
      if (s->hasElse) return runStmts(s->bodies.back(), f);
      return {};
    }
    case SK::Case: {
      Value sel;
      if (s->e) sel = eval(s->e.get(), f);
      for (size_t i = 0; i < s->conds.size(); ++i) {
        const Value c = eval(s->conds[i].get(), f);
        bool hit;
        if (s->e) hit = !sel.isNull() && !c.isNull() && compareValues(sel, c, false) == 0;
        else hit = c.k == Value::Bool && c.b;
        if (hit) return runStmts(s->bodies[i], f);
      }
      if (s->hasElse) return runStmts(s->bodies.back(), f);
      raiseOra(6592, QStringLiteral("CASE not found while executing CASE statement"));
    }
    case SK::Loop: case SK::While: {
      for (;;) {
        tick();
        if (s->k == SK::While) {
          const Value c = eval(s->e.get(), f);
          if (!(c.k == Value::Bool && c.b)) return {};
        }
        bool stop = false;
        Flow fl = loopBody(s, f, stop);
        if (stop) return fl;
      }
    }
    case SK::ForNum: {
      const Value lo = eval(s->lo.get(), f), hi = eval(s->hi.get(), f);
      if (lo.isNull() || hi.isNull()) valueError(QString());
      const qint64 a = qint64(assignTo(TypeSpec::of(TypeSpec::PlsInt), lo, {}).n.mant);
      const qint64 b = qint64(assignTo(TypeSpec::of(TypeSpec::PlsInt), hi, {}).n.mant);
      Frame lf(s->block.get(), &f, f.unit);
      qint64 total = 0;
      for (qint64 i = s->reverse ? b : a; s->reverse ? i >= a : i <= b; s->reverse ? --i : ++i) {
        tick();
        lf.vals[0] = Value::integer(i);
        bool stop = false;
        Flow fl = loopBody(s, lf, stop);
        if (stop) return fl;
        total += sqlRowcount_;
      }
      // SQL%ROWCOUNT after FORALL: the rows of all its executions
      if (s->forall) sqlRowcount_ = total;
      return {};
    }
    case SK::ForCursor: {
      Frame lf(s->block.get(), &f, f.unit);
      SqlResult rows;
      CursorState* named = nullptr;
      if (s->sql) {
        rows = runSql(*s->sql, f, -1);
      } else {
        named = &cursorState(s->res, f);
        if (named->open) raiseOra(6511, QStringLiteral("PL/SQL: cursor already open"));
        openCursor(s->res, s->cursorArgs, f, *named);
      }
      const TypeSpec rt = s->block->vars[0]->type.spec;
      size_t i = 0;
      for (;;) {
        tick();
        const std::vector<Value>* row = nullptr;
        if (named) {
          if (named->pos >= named->rows.data.size()) break;
          row = &named->rows.data[named->pos++];
          ++named->count;
          named->found = true;
          named->fetched = true;
        } else {
          if (i >= rows.data.size()) break;
          row = &rows.data[i++];
        }
        Value rec = initialValue(rt);
        for (size_t c = 0; c < row->size() && c < rec.rec->fields.size(); ++c) rec.rec->fields[c] = (*row)[c];
        lf.vals[0] = std::move(rec);
        bool stop = false;
        Flow fl;
        try {
          fl = loopBody(s, lf, stop);
        } catch (...) {
          if (named) *named = CursorState();
          throw;
        }
        if (stop) {
          if (named) *named = CursorState();
          return fl;
        }
      }
      if (named) *named = CursorState();
      return {};
    }
    case SK::Exit: case SK::Continue: {
      if (s->e) {
        const Value c = eval(s->e.get(), f);
        if (!(c.k == Value::Bool && c.b)) return {};
      }
      Flow fl;
      fl.kind = s->k == SK::Exit ? Flow::Exit : Flow::Continue;
      fl.label = s->label;
      return fl;
    }
    case SK::Return: {
      Flow fl;
      fl.kind = Flow::Return;
      if (s->e) fl.value = eval(s->e.get(), f);
      fl.hasValue = bool(s->e);
      return fl;
    }
    case SK::Raise: {
      if (s->name.isEmpty()) {
        if (errors_.empty()) {
          PlError e;
          e.code = 6550;
          e.message = QStringLiteral("ORA-06550: line %1, column %2:\nPLS-00367: a RAISE statement with no exception name must be inside an exception handler").arg(s->line).arg(s->col);
          throw e;
        }
        PlError e = errors_.back();
        e.stack.clear();
        throw e;
      }
      raiseResolved(s->res);
    }
    case SK::Block: {
      Frame bf(s->block.get(), &f, f.unit);
      Flow fl = runBlock(s->block.get(), bf, false);
      if (fl.kind == Flow::Exit || fl.kind == Flow::Continue) {
        if (!fl.label.isEmpty() && fl.label == s->block->label) return {};
      }
      return fl;
    }
    case SK::Sql: {
      if (!s->retVerb.isEmpty()) {
        runReturning(s, f);
        return {};
      }
      const SqlResult r = runSql(*s->sql, f, -1);
      const QString k = lex::firstKeyword(s->sql->text);
      if (k == QLatin1String("INSERT") || k == QLatin1String("UPDATE") || k == QLatin1String("DELETE") || k == QLatin1String("MERGE")) {
        sqlRowcount_ = r.rows;
        sqlFound_ = r.rows > 0 ? 1 : 0;
      }
      if (k == QLatin1String("COMMIT") || (k == QLatin1String("ROLLBACK") && !s->sql->text.contains(QLatin1String(" TO "), Qt::CaseInsensitive))) {
        ++host_.state().transactionsEnded;
        host_.savepoint(callSave_);
      }
      return {};
    }
    case SK::SelectInto: {
      if (s->bulk) {
        const SqlResult r = runSql(*s->sql, f, -1);
        sqlRowcount_ = qint64(r.data.size());
        sqlFound_ = r.data.empty() ? 0 : 1;
        bulkInto(s->into, r.data, 0, r.data.size(), f, s);
        return {};
      }
      const SqlResult r = runSql(*s->sql, f, 2);
      if (r.data.empty()) {
        sqlRowcount_ = 0;
        sqlFound_ = 0;
        raiseOra(1403, QStringLiteral("no data found"));
      }
      if (r.data.size() > 1) {
        sqlRowcount_ = 2;
        raiseOra(1422, QStringLiteral("exact fetch returns more than requested number of rows"));
      }
      sqlRowcount_ = 1;
      sqlFound_ = 1;
      intoTargets(s->into, r.data[0], f, s);
      return {};
    }
    case SK::Open: {
      if (s->target) {
        openFor(s, f);
        return {};
      }
      CursorState& c = cursorState(s->res, f);
      if (c.open) raiseOra(6511, QStringLiteral("PL/SQL: cursor already open"));
      openCursor(s->res, s->cursorArgs, f, c);
      return {};
    }
    case SK::Fetch: {
      std::shared_ptr<CursorState> held;
      if (s->target) held = cursorVariable(s->target.get(), f, false);
      if (s->target && !held) raiseOra(1001, QStringLiteral("invalid cursor"));
      CursorState& c = s->target ? *held : cursorState(s->res, f);
      if (!c.open) raiseOra(1001, QStringLiteral("invalid cursor"));
      if (c.forUpdate && c.transaction != host_.state().transactionsEnded) raiseOra(1002, QStringLiteral("fetch out of sequence"));
      if (s->target && !s->bulk) {
        // a cursor variable's query is known only now: its row must fit the INTO list
        const size_t n = c.rows.cols.size();
        bool fits = s->into.size() == n;
        if (s->into.size() == 1 && n > 1) {
          TypeSpec t;
          Value* dst = lvalue(s->into[0].get(), f, t);
          fits = t.b == TypeSpec::Record && dst->rec && dst->rec->fields.size() == n;
        }
        if (!fits) raiseOra(6504, QStringLiteral("PL/SQL: Return types of Result Set variables or query do not match"));
      }
      c.fetched = true;
      if (s->bulk) {
        // up to LIMIT rows (all that are left without one); %NOTFOUND once fewer came
        size_t want = c.rows.data.size() - std::min(c.pos, c.rows.data.size());
        qint64 limit = -1;
        if (s->limit) {
          const Value lv = eval(s->limit.get(), f);
          limit = lv.isNull() ? -1 : qint64(assignTo(TypeSpec::of(TypeSpec::PlsInt), lv, {}).n.mant);
          if (limit < 0) raiseOra(6502, QStringLiteral("PL/SQL: numeric or value error"));
          want = std::min<size_t>(want, size_t(limit));
        }
        bulkInto(s->into, c.rows.data, c.pos, want, f, s);
        c.pos += want;
        c.count += qint64(want);
        c.found = limit > 0 && qint64(want) == limit;
        return {};
      }
      if (c.pos >= c.rows.data.size()) {
        c.found = false;
        return {};
      }
      c.found = true;
      ++c.count;
      const std::vector<Value> row = c.rows.data[c.pos++];
      intoTargets(s->into, row, f, s);
      return {};
    }
    case SK::Close: {
      std::shared_ptr<CursorState> held;
      if (s->target) held = cursorVariable(s->target.get(), f, false);
      if (s->target && !held) raiseOra(1001, QStringLiteral("invalid cursor"));
      CursorState& c = s->target ? *held : cursorState(s->res, f);
      if (!c.open) raiseOra(1001, QStringLiteral("invalid cursor"));
      c = CursorState();
      return {};
    }
    case SK::ExecImmediate:
      execImmediate(s, f);
      return {};
    default:
      refusePl(QStringLiteral("this PL/SQL statement"));
  }
}

// BULK COLLECT INTO: rows [from, from + n) replace what each collection held,
// from index 1; one collection of records takes whole rows.
void Interp::bulkInto(std::vector<ExP>& into, const std::vector<std::vector<Value>>& rows, size_t from, size_t n, Frame& f, Stmt* s) {
  const size_t cols = rows.empty() ? into.size() : rows[from < rows.size() ? from : 0].size();
  const QString df = host_.dateFormat();
  for (size_t i = 0; i < into.size(); ++i) {
    TypeSpec t;
    Value* dst = lvalue(into[i].get(), f, t);
    if (t.b != TypeSpec::Collection || !t.coll)
      compileErrorAtRun(s->line, s->col, QStringLiteral("PLS-00497: cannot mix between single row and multi-row (BULK) in INTO list"));
    if (t.coll->strKey) refusePl(QStringLiteral("BULK COLLECT into a collection indexed by VARCHAR2"));
    const bool wholeRow = into.size() == 1 && cols > 1;
    if (!wholeRow && into.size() != cols)
      compileErrorAtRun(s->line, s->col, QStringLiteral("PLS-00394: wrong number of values in the INTO list of a FETCH statement"));
    if (wholeRow && (t.coll->elem.b != TypeSpec::Record || !t.coll->elem.rec || t.coll->elem.rec->types.size() != cols))
      compileErrorAtRun(s->line, s->col, QStringLiteral("PLS-00394: wrong number of values in the INTO list of a FETCH statement"));
    if (t.coll->kind == CollType::Varray && t.coll->limit > 0 && qint64(n) > t.coll->limit)
      raiseOra(22165, QStringLiteral("given index [%1] must be in the range of [1] to [%2]").arg(t.coll->limit + 1).arg(t.coll->limit));
    Value v;
    v.k = Value::Coll;
    v.coll = std::make_shared<Collection>();
    v.coll->type = t.coll;
    for (size_t r = 0; r < n; ++r) {
      const std::vector<Value>& row = rows[from + r];
      Value e;
      if (wholeRow) {
        e = initialValue(t.coll->elem);
        for (size_t c = 0; c < cols; ++c) e.rec->fields[c] = assignTo(t.coll->elem.rec->types[c], row[c], df);
      } else {
        e = assignTo(t.coll->elem, row[i], df);
      }
      v.coll->byInt[qint64(r + 1)] = std::move(e);
    }
    v.coll->extent = qint64(n);
    *dst = std::move(v);
  }
}

void Interp::intoTargets(std::vector<ExP>& into, const std::vector<Value>& row, Frame& f, Stmt* s) {
  if (into.size() == 1 && row.size() > 1) {
    // one record takes the whole row
    TypeSpec t;
    Value* dst = lvalue(into[0].get(), f, t);
    if (t.b != TypeSpec::Record || !dst->rec || dst->rec->fields.size() != row.size())
      compileError(s->line, s->col, QStringLiteral("PLS-00394: wrong number of values in the INTO list of a FETCH statement"));
    for (size_t i = 0; i < row.size(); ++i) dst->rec->fields[i] = assignTo(t.rec->types[i], row[i], host_.dateFormat());
    return;
  }
  if (into.size() != row.size()) compileError(s->line, s->col, QStringLiteral("PLS-00394: wrong number of values in the INTO list of a FETCH statement"));
  for (size_t i = 0; i < row.size(); ++i) store(into[i].get(), f, row[i]);
}

// DML ... RETURNING ... INTO: the rows it will change are found first (a
// DELETE reads their values then), the statement runs, and an INSERT's or
// UPDATE's row is read again by its ROWID. More than one row for scalar
// targets is ORA-01422 before anything changes; none leaves them NULL.
void Interp::runReturning(Stmt* s, Frame& f) {
  std::vector<std::vector<Value>> pre;
  if (s->retPre) {
    pre = runSql(*s->retPre, f, 2).data;
    if (pre.size() > 1) raiseOra(1422, QStringLiteral("exact fetch returns more than requested number of rows"));
  }
  const bool insert = s->retVerb == QLatin1String("INSERT");
  SqlText& dml = *s->sql;
  const QString plain = dml.sql;
  if (insert) dml.sql = plain + QStringLiteral(" RETURNING ROWID INTO :KXROWID");
  SqlResult r;
  try {
    r = runSql(dml, f, -1);
  } catch (...) {
    dml.sql = plain;
    throw;
  }
  dml.sql = plain;
  sqlRowcount_ = r.rows;
  sqlFound_ = r.rows > 0 ? 1 : 0;
  if (r.rows > 1) raiseOra(1422, QStringLiteral("exact fetch returns more than requested number of rows"));
  std::vector<Value> row;
  if (s->retVerb == QLatin1String("DELETE")) {
    if (r.rows > 0 && !pre.empty()) row.assign(pre[0].begin() + 1, pre[0].end());
  } else if (r.rows > 0) {
    const QString rowid = insert ? r.rowid : (pre.empty() ? QString() : toText(pre[0][0], {}));
    if (!rowid.isEmpty()) {
      SqlText& post = *s->retPost;
      const QString marked = post.sql;
      post.sql.replace(kRowidMarker, u'\'' + rowid + u'\'');
      try {
        const SqlResult q = runSql(post, f, 1);
        post.sql = marked;
        if (!q.data.empty()) row = q.data[0];
      } catch (...) {
        post.sql = marked;
        throw;
      }
    }
  }
  if (row.empty()) {
    for (auto& t : s->into) store(t.get(), f, Value());
    return;
  }
  intoTargets(s->into, row, f, s);
}

CursorState& Interp::cursorState(const Resolved& r, Frame& f) {
  if (r.kind == Resolved::PkgCursor) {
    initPackage(r.pkg);
    return r.pkg->frame->cursors[size_t(r.slot)];
  }
  return frameAt(&f, r.up)->cursors[size_t(r.slot)];
}

void Interp::openCursor(const Resolved& r, std::vector<Arg>& args, Frame& f, CursorState& c) {
  CursorDecl* cd = r.cursor;
  Frame* decl = r.kind == Resolved::PkgCursor ? r.pkg->frame.get() : frameAt(&f, r.up);
  Frame scope(cd->scope.get(), decl, decl->unit);
  // parameters: positional, named, defaults
  std::vector<bool> given(cd->params.size(), false);
  size_t pos = 0;
  for (Arg& a : args) {
    size_t k = pos;
    if (!a.name.isEmpty()) {
      for (k = 0; k < cd->params.size() && cd->params[k].name != a.name;) ++k;
    } else {
      ++pos;
    }
    if (k >= cd->params.size()) compileError(0, 0, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(cd->name));
    scope.vals[k] = assignTo(cd->scope->vars[k]->type.spec, eval(a.e.get(), f), host_.dateFormat());
    given[k] = true;
  }
  for (size_t k = 0; k < cd->params.size(); ++k) {
    if (given[k]) continue;
    if (!cd->params[k].def) compileError(0, 0, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(cd->name));
    scope.vals[k] = assignTo(cd->scope->vars[k]->type.spec, eval(cd->params[k].def.get(), *decl), host_.dateFormat());
  }
  c.rows = runSql(*cd->query, scope, -1);
  c.open = true;
  c.pos = 0;
  c.count = 0;
  c.found = false;
  c.fetched = false;
  c.forUpdate = locksRows(cd->query->text);
  c.transaction = host_.state().transactionsEnded;
}

std::shared_ptr<CursorState> Interp::cursorVariable(Ex* target, Frame& f, bool make) {
  if (!make) {
    const Value v = eval(target, f);
    return v.k == Value::Cur ? v.cur : nullptr;
  }
  TypeSpec t;
  Value* v = lvalue(target, f, t);
  if (v->k != Value::Cur || !v->cur) {
    Value nv;
    nv.k = Value::Cur;
    nv.cur = std::make_shared<CursorState>();
    *v = std::move(nv);
  }
  return v->cur;
}

// OPEN cursor_variable FOR a query or a string: the rows are read now, as
// for an explicit cursor; a variable already open is reopened in place, so
// every variable pointing at its work area sees the new query.
void Interp::openFor(Stmt* s, Frame& f) {
  SqlResult rows;
  bool forUpdate = false;
  if (s->sql) {
    rows = runSql(*s->sql, f, -1);
    forUpdate = locksRows(s->sql->text);
  } else {
    const QString text = toText(eval(s->e.get(), f), host_.dateFormat()).trimmed();
    if (text.isEmpty()) raiseOra(6535, QStringLiteral("statement string in OPEN is NULL or 0 length"));
    const QString k = lex::firstKeyword(text);
    if (k != QLatin1String("SELECT") && k != QLatin1String("WITH")) {
      static const QSet<QString> statements = {
          QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("MERGE"), QStringLiteral("CREATE"),
          QStringLiteral("ALTER"), QStringLiteral("DROP"), QStringLiteral("TRUNCATE"), QStringLiteral("GRANT"), QStringLiteral("REVOKE"),
          QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"), QStringLiteral("BEGIN"), QStringLiteral("DECLARE"),
          QStringLiteral("CALL"), QStringLiteral("LOCK"), QStringLiteral("SET"), QStringLiteral("COMMENT"), QStringLiteral("RENAME"),
          QStringLiteral("ANALYZE"), QStringLiteral("EXPLAIN"), QStringLiteral("AUDIT"), QStringLiteral("NOAUDIT"), QStringLiteral("PURGE"),
          QStringLiteral("FLASHBACK")};
      // a statement of another kind cannot be a cursor's; words that start none are no statement at all
      if (statements.contains(k)) raiseOra(6539, QStringLiteral("target of OPEN must be a query"));
      raiseOra(900, QStringLiteral("invalid SQL statement"));
    }
    if (text.endsWith(u';')) raiseOra(911, QStringLiteral("invalid character"));
    // placeholders take the USING values by position
    QString sql;
    int last = 0, marks = 0;
    for (const auto& t : lex::tokenize(text)) {
      if (t.kind != lex::Tok::Bind) continue;
      sql += text.mid(last, t.pos - last) + QStringLiteral(":KX%1").arg(++marks);
      last = t.pos + t.len;
    }
    sql += text.mid(last);
    if (marks > int(s->usingArgs.size())) raiseOra(1008, QStringLiteral("not all variables bound"));
    if (marks < int(s->usingArgs.size())) raiseOra(1006, QStringLiteral("bind variable does not exist"));
    std::vector<Value> vals;
    for (auto& u : s->usingArgs) {
      Value v = eval(u.second.get(), f);
      if (v.k == Value::Bool || v.k == Value::Rec || v.k == Value::Coll || v.k == Value::Cur)
        compileErrorAtRun(s->line, s->col, QStringLiteral("PLS-00457: expressions have to be of SQL types"));
      vals.push_back(std::move(v));
    }
    const QString unitOwner = f.unit ? f.unit->owner : QString();
    const QString was = host_.currentSchema();
    if (!unitOwner.isEmpty()) host_.setCurrentSchema(unitOwner);
    try {
      rows = host_.exec(sql, vals, -1);
    } catch (...) {
      host_.setCurrentSchema(was);
      throw;
    }
    host_.setCurrentSchema(was);
    forUpdate = locksRows(text);
  }
  if (s->sql) {
    // a strong cursor variable takes only a query whose row is its RETURN type's
    TypeSpec declared;
    lvalue(s->target.get(), f, declared);
    if (declared.b == TypeSpec::RefCursor && declared.rec) {
      // the compiler finds this where it can type the query; a query it cannot is checked here
      if (!rowFitsReturnType(*declared.rec, rows.cols)) compileErrorAtRun(s->line, s->col, QStringLiteral("PLS-00382: expression is of wrong type"));
    }
  }
  std::shared_ptr<CursorState> c = cursorVariable(s->target.get(), f, true);
  *c = CursorState();
  c->rows = std::move(rows);
  c->open = true;
  c->forUpdate = forUpdate;
  c->transaction = host_.state().transactionsEnded;
}

SqlResult Interp::runSql(SqlText& s, Frame& f, int maxRows) {
  std::vector<Value> vals;
  vals.reserve(s.binds.size());
  for (auto& b : s.binds) {
    Value v = eval(b.get(), f);
    if (v.k == Value::Bool || v.k == Value::Rec || v.k == Value::Coll || v.k == Value::Cur)
      compileError(s.line, s.col, QStringLiteral("PLS-00382: expression is of wrong type"));
    vals.push_back(std::move(v));
  }
  // SQL in a stored unit names objects as its owner does
  const QString unitOwner = f.unit && !f.unit->owner.isEmpty() ? f.unit->owner : QString();
  if (!unitOwner.isEmpty()) {
    const QString was = host_.currentSchema();
    host_.setCurrentSchema(unitOwner);
    try {
      SqlResult r = host_.exec(s.sql, vals, maxRows);
      host_.setCurrentSchema(was);
      return r;
    } catch (...) {
      host_.setCurrentSchema(was);
      throw;
    }
  }
  return host_.exec(s.sql, vals, maxRows);
}

void Interp::execImmediate(Stmt* s, Frame& f) {
  const QString text = toText(eval(s->e.get(), f), host_.dateFormat()).trimmed();
  if (text.isEmpty()) raiseOra(6535, QStringLiteral("statement string in EXECUTE IMMEDIATE is NULL or 0 length"));
  QString body = text;
  const QString k = lex::firstKeyword(body);
  const bool block = k == QLatin1String("BEGIN") || k == QLatin1String("DECLARE") || k == QLatin1String("CALL");
  if (!block && body.endsWith(u';')) raiseOra(911, QStringLiteral("invalid character"));
  // placeholders take the USING values by position
  std::vector<HostBind> hb;
  QString sql;
  int last = 0;
  QStringList seen;
  for (const auto& t : lex::tokenize(body)) {
    if (t.kind != lex::Tok::Bind) continue;
    const QString n = t.text(body).mid(1).toUpper();
    if (block) {
      if (!seen.contains(n)) seen << n;
      continue;
    }
    seen << n;
    sql += body.mid(last, t.pos - last) + QStringLiteral(":KX%1").arg(seen.size());
    last = t.pos + t.len;
  }
  sql += body.mid(last);
  if (int(seen.size()) > int(s->usingArgs.size())) raiseOra(1008, QStringLiteral("not all variables bound"));
  if (int(seen.size()) < int(s->usingArgs.size()) && !block) raiseOra(1006, QStringLiteral("bind variable does not exist"));
  if (block) {
    for (qsizetype i = 0; i < seen.size(); ++i) {
      HostBind b;
      b.name = seen[int(i)];
      const int mode = s->usingArgs[i].first;
      b.out = mode != 0;
      if (mode != 1) b.value = eval(s->usingArgs[i].second.get(), f);
      hb.push_back(b);
    }
    Interp inner(host_, &hb);
    inner.callSave_ = callSave_;
    std::unique_ptr<Unit> u = parseAnonymous(body);
    inner.prepare(u->top.get(), nullptr);
    Frame top(u->top.get(), nullptr, u.get());
    inner.checkBlock(u->top.get(), &top, true);
    Act act{u.get(), u->top->line};
    inner.acts_.push_back(&act);
    try {
      inner.runBlock(u->top.get(), top, true);
    } catch (PlError& e) {
      inner.finishError(e);
      throw;
    }
    for (qsizetype i = 0; i < seen.size(); ++i)
      if (s->usingArgs[i].first != 0) store(s->usingArgs[i].second.get(), f, hb[i].value);
    return;
  }
  std::vector<Value> vals;
  for (auto& [mode, ex] : s->usingArgs) {
    if (mode != 0) refusePl(QStringLiteral("OUT binds of a dynamic SQL statement"));
    vals.push_back(eval(ex.get(), f));
  }
  const bool select = k == QLatin1String("SELECT") || k == QLatin1String("WITH");
  SqlResult r = host_.exec(sql, vals, select ? 2 : -1);
  if (select) {
    if (s->into.empty()) return;   // Oracle runs a query without INTO and fetches nothing
    if (r.data.empty()) raiseOra(1403, QStringLiteral("no data found"));
    if (r.data.size() > 1) raiseOra(1422, QStringLiteral("exact fetch returns more than requested number of rows"));
    intoTargets(s->into, r.data[0], f, s);
    sqlRowcount_ = 1;
    return;
  }
  sqlRowcount_ = r.rows;
  sqlFound_ = r.rows > 0 ? 1 : 0;
  if (k == QLatin1String("COMMIT") || k == QLatin1String("ROLLBACK") || k == QLatin1String("CREATE") || k == QLatin1String("ALTER") ||
      k == QLatin1String("DROP") || k == QLatin1String("TRUNCATE") || k == QLatin1String("GRANT") || k == QLatin1String("REVOKE")) {
    ++host_.state().transactionsEnded;
    host_.savepoint(callSave_);
  }
}

[[noreturn]] void Interp::raiseResolved(const Resolved& r) {
  if (r.exceptionId < 0) {
    const int code = -r.exceptionId;
    PlError e;
    e.code = code;
    e.message = oraText(code, predefinedText(code));
    throw e;
  }
  PlError e;
  if (r.exc && r.exc->code) {
    e.code = r.exc->code;
    e.message = oraText(e.code, predefinedText(e.code));
  } else {
    e.code = 1;
    e.userException = r.exceptionId;
    e.message = QStringLiteral("User-Defined Exception");
  }
  throw e;
}

// ---------------------------------------------------------------- packages

void Interp::initPackage(PackageState* ps) {
  if (ps->bodyInvalid) {
    // the package cannot be instantiated: Oracle's run-time error, with the unit it could not find
    PlError e;
    e.code = 4063;
    e.message = QStringLiteral("ORA-04063: package body \"%1\" has errors").arg(ps->key);
    e.stack << QStringLiteral("ORA-06508: PL/SQL: could not find program unit being called: \"%1\"").arg(ps->key);
    throw e;
  }
  if (ps->initialized) return;
  ps->initialized = true;
  Frame& f = *ps->frame;
  for (auto& s : f.vals) s = Value();
  Act act{ps->unit.get(), 1};
  acts_.push_back(&act);
  try {
    elaborate(ps->unit->top.get(), f);
    if (ps->unit->top->hasBody) {
      checkStmts(ps->unit->top->body, &f);
      runBlockBodyOnly(ps->unit->top.get(), f);
    }
  } catch (PlError& e) {
    ps->initialized = false;
    e.stack << lineOf(act);
    acts_.pop_back();
    throw;
  }
  acts_.pop_back();
}

void Interp::runBlockBodyOnly(Block* b, Frame& f) {
  try {
    runStmts(b->body, f);
  } catch (PlError& e) {
    for (Handler& h : b->handlers)
      for (const QString& n : h.names)
        if (n == QLatin1String("OTHERS")) {
          errors_.push_back(e);
          runStmts(h.body, f);
          errors_.pop_back();
          return;
        }
    throw;
  }
}

}  // namespace kx::db::sim::pl
