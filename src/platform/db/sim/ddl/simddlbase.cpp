// Reading DDL statements and running one statement's store and dictionary
// work in a transaction of the server's connection.
#include "platform/db/sim/instance/dependencies.h"
#include "platform/db/dberror.h"
#include "platform/db/sim/ddl/simddlimpl.h"
#include "platform/db/sim/store/ddljournal.h"
#include <QDateTime>
#include <sqlite3.h>
#include <cstring>

namespace kx::db::sim::ddl {

using lex::Tok;

Nodes parseNodes(const QString& sql) {
  std::vector<Nodes> stack(1);
  std::vector<int> opens;
  for (const auto& t : lex::tokenize(sql)) {
    if (t.kind == Tok::Space || t.kind == Tok::Comment) continue;
    const QString text = t.text(sql);
    if (t.kind == Tok::Op && text == QLatin1String("(")) {
      stack.emplace_back();
      opens.push_back(t.pos);
      continue;
    }
    if (t.kind == Tok::Op && text == QLatin1String(")")) {
      if (stack.size() < 2) oraError(933, QStringLiteral("SQL command not properly ended"));
      Node g;
      g.group = true;
      g.kind = Tok::Op;
      g.up = QStringLiteral("(");
      g.pos = opens.back();
      g.end = t.pos + t.len;
      g.kids = std::move(stack.back());
      stack.pop_back();
      opens.pop_back();
      stack.back().push_back(std::move(g));
      continue;
    }
    if (t.kind == Tok::Op && text == QLatin1String(";") && stack.size() == 1) continue;
    Node n;
    n.kind = t.kind;
    n.pos = t.pos;
    n.end = t.pos + t.len;
    if (t.kind == Tok::Ident) n.up = text.toUpper();
    else if (t.kind == Tok::QIdent) n.up = text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    else n.up = text;
    stack.back().push_back(std::move(n));
  }
  if (stack.size() != 1) oraError(907, QStringLiteral("missing right parenthesis"));
  return std::move(stack.front());
}

void oraError(int code, const QString& text) { throw EOCINativeException(code, EOCINativeException::format(code, text)); }

void notApplied(const QString& construct) {
  oraError(3001, QStringLiteral("unimplemented feature: %1 is not supported by the stand-in server").arg(construct));
}

bool Reader::at(const char* w, size_t ahead) const {
  const Node* n = peek(ahead);
  return n && !n->group && n->kind == Tok::Ident && n->up == QLatin1String(w);
}
bool Reader::take(const char* w) {
  if (!at(w)) return false;
  ++i_;
  return true;
}
bool Reader::take2(const char* a, const char* b) {
  if (!at(a) || !at(b, 1)) return false;
  i_ += 2;
  return true;
}
void Reader::need(const char* w) {
  if (!take(w)) oraError(922, QStringLiteral("missing or invalid option"));
}
const Node& Reader::next() {
  if (atEnd()) oraError(922, QStringLiteral("missing or invalid option"));
  return ns_[i_++];
}
const Node& Reader::group() {
  if (!atGroup()) oraError(906, QStringLiteral("missing left parenthesis"));
  return ns_[i_++];
}
QString Reader::name() {
  const Node* n = peek();
  if (!n || n->group || (n->kind != Tok::Ident && n->kind != Tok::QIdent)) oraError(903, QStringLiteral("invalid table name"));
  ++i_;
  if (n->up.isEmpty()) oraError(1741, QStringLiteral("illegal zero-length identifier"));
  if (n->up.toUtf8().size() > 128) oraError(972, QStringLiteral("identifier is too long"));
  return n->up;
}
void Reader::qualified(QString& schema, QString& nm) {
  nm = name();
  schema.clear();
  const Node* dot = peek();
  if (dot && !dot->group && dot->kind == Tok::Op && dot->up == QLatin1String(".")) {
    ++i_;
    schema = nm;
    nm = name();
  }
}
QString Reader::textFrom(size_t from) const {
  if (from >= i_ || from >= ns_.size()) return {};
  return sql_.mid(ns_[from].pos, ns_[i_ - 1].end - ns_[from].pos);
}
QString Reader::restText() const {
  if (atEnd()) return {};
  QString t = sql_.mid(ns_[i_].pos).trimmed();
  while (t.endsWith(u';')) t.chop(1);
  return t.trimmed();
}

std::vector<Nodes> splitCommas(const Node& g) {
  std::vector<Nodes> out(1);
  for (const Node& n : g.kids) {
    if (!n.group && n.kind == Tok::Op && n.up == QLatin1String(",")) { out.emplace_back(); continue; }
    out.back().push_back(n);
  }
  if (out.size() == 1 && out[0].empty()) out.clear();
  return out;
}
QString nodesText(const Nodes& ns, const QString& sql) {
  if (ns.empty()) return {};
  return sql.mid(ns.front().pos, ns.back().end - ns.front().pos);
}
QString nodeText(const Node& n, const QString& sql) { return sql.mid(n.pos, n.end - n.pos); }

QString quoteName(const QString& id) { return u'"' + QString(id).replace(u'"', QStringLiteral("\"\"")) + u'"'; }
QString quoteText(const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

// ---------------------------------------------------------------- Work

namespace {
[[noreturn]] void storeFailure(sqlite3* db, int rc, const QString& sql, const QString& busy = {}) {
  const QString m = QString::fromUtf8(sqlite3_errmsg(db));
  // DDL on a table another session has uncommitted changes in or a lock on
  if (!busy.isEmpty()) oraError(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
    oraError(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
  if (m.startsWith(QLatin1String("ORA-"))) throw EOCINativeException(m.mid(4, 5).toInt(), m);
  if (m.startsWith(QLatin1String("no such table"))) oraError(942, QStringLiteral("table or view does not exist"));
  if (m.startsWith(QLatin1String("no such column: "))) oraError(904, QStringLiteral("%1: invalid identifier").arg(quoteName(m.mid(16).section(u'.', -1))));
  throw EDbError(QStringLiteral("The stand-in server could not apply the statement (%1) in: %2").arg(m, sql.left(300)), EDbError::Unsupported);
}
void bindArgs(sqlite3_stmt* st, const QVariantList& args) {
  for (int i = 0; i < args.size(); ++i) {
    const QVariant& v = args[i];
    if (!v.isValid() || v.isNull()) sqlite3_bind_null(st, i + 1);
    else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) sqlite3_bind_int64(st, i + 1, v.toLongLong());
    else if (v.typeId() == QMetaType::QByteArray) {
      // a number wider than 64 bits: kept as its digits, which a NUMBER column would round
      const QByteArray b = v.toByteArray();
      sqlite3_bind_blob(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
    }
    else {
      const QByteArray b = v.toString().toUtf8();
      sqlite3_bind_text(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
    }
  }
}
}  // namespace

Work::Work(Call& c) : d(c.d), call(c) {
  // the session's own work ends first, as Oracle's DDL commits it
  c.finish(true);
  saved_ = d->serverFns.ctx;
  d->serverFns.ctx = c.ctx;
  // tables are rebuilt under foreign keys the store must not check midway;
  // the statement checks what it changes itself
  sqlite3_exec(d->db, "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
  sqlite3_exec(d->db, "PRAGMA legacy_alter_table = ON", nullptr, nullptr, nullptr);
  // a schema file cannot be attached inside the transaction: users made
  // since the last statement get theirs now
  for (const auto& [name, user] : d->users) {
    try {
      d->ensureSchema(name);
    } catch (const EDbError&) {
      // past the store's limit of schema files: DDL there fails clearly later
    }
  }
  // each file is locked when the statement first writes it, so work of
  // other sessions in other schemas does not stand in the way
  const int rc = sqlite3_exec(d->db, "BEGIN", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    d->serverFns.ctx = saved_;
    sqlite3_exec(d->db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    storeFailure(d->db, rc, QStringLiteral("BEGIN"));
  }
  // what the statement changes of a table, the table's locks must allow
  sqlite3_set_authorizer(d->db, &Work::guard, this);
  journal_ = std::make_unique<store::DdlJournal>(d);
}

int Work::guard(void* self, int action, const char* a, const char* b, const char* db, const char*) {
  auto* w = static_cast<Work*>(self);
  const char* table = nullptr;
  switch (action) {
    case SQLITE_DROP_TABLE: case SQLITE_INSERT: case SQLITE_UPDATE: case SQLITE_DELETE: table = a; break;
    case SQLITE_ALTER_TABLE: table = b; db = a; break;
    case SQLITE_CREATE_INDEX: case SQLITE_DROP_INDEX: case SQLITE_CREATE_TRIGGER: case SQLITE_DROP_TRIGGER: table = b; break;
    default: return SQLITE_OK;
  }
  if (!table || !db || !strcmp(db, "main") || !strcmp(db, "temp") || !strncmp(table, "kx$", 3)) return SQLITE_OK;
  const QString key = QString::fromUtf8(db) + u'.' + QString::fromUtf8(table);
  if (!w->d->locks.snapshots.empty() && (w->changed_.empty() || w->changed_.back() != key)) w->changed_.push_back(key);
  if (!w->d->locks.othersHoldTable(key, w->call.ctx.sid)) return SQLITE_OK;
  w->busy_ = key;
  return SQLITE_DENY;
}

Work::~Work() {
  journal_.reset();
  sqlite3_set_authorizer(d->db, nullptr, nullptr);
  // what the session knows of the tables' columns is read again
  ++d->storeEpoch;
  if (!done_) sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_exec(d->db, "PRAGMA legacy_alter_table = OFF", nullptr, nullptr, nullptr);
  sqlite3_exec(d->db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
  d->serverFns.ctx = saved_;
}

void Work::commit() {
  // views over what the statement changed become INVALID, or VALID again
  // when what they read is back, as Oracle's dependency tracking has it
  for (const auto& v : rows(QStringLiteral("SELECT V.OWNER, V.VIEW_NAME, O.STATUS FROM main.DBA_VIEWS V JOIN main.DBA_OBJECTS O ON O.OWNER = V.OWNER "
                                            "AND O.OBJECT_NAME = V.VIEW_NAME AND O.OBJECT_TYPE = 'VIEW'"))) {
    sqlite3_stmt* st = nullptr;
    const QByteArray q = QStringLiteral("SELECT * FROM %1.%2 LIMIT 0").arg(quoteName(v[0].toString()), quoteName(v[1].toString())).toUtf8();
    const bool ok = sqlite3_prepare_v2(d->db, q.constData(), q.size(), &st, nullptr) == SQLITE_OK;
    sqlite3_finalize(st);
    const QString status = ok ? QStringLiteral("VALID") : QStringLiteral("INVALID");
    if (status != v[2].toString())
      rows(QStringLiteral("UPDATE main.DBA_OBJECTS SET STATUS = ?3 WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'VIEW'"), {v[0], v[1], status});
  }
  sqlite3_set_authorizer(d->db, nullptr, nullptr);
  journal_->beforeCommit();
  // the statement is durable before it returns
  for (const QString& db : QStringList{QStringLiteral("main")} + d->schemaOrder)
    sqlite3_exec(d->db, QStringLiteral("PRAGMA %1.synchronous = FULL").arg(quoteName(db)).toUtf8().constData(), nullptr, nullptr, nullptr);
  const int rc = sqlite3_exec(d->db, "COMMIT", nullptr, nullptr, nullptr);
  for (const QString& db : QStringList{QStringLiteral("main")} + d->schemaOrder)
    sqlite3_exec(d->db, QStringLiteral("PRAGMA %1.synchronous = NORMAL").arg(quoteName(db)).toUtf8().constData(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) storeFailure(d->db, rc, QStringLiteral("COMMIT"));
  done_ = true;
  journal_->afterCommit();
  // transactions reading as of before it find these tables changed
  d->locks.noteDdl(changed_);
}

void Work::exec(const QString& sql) {
  const QByteArray b = sql.toUtf8();
  const int rc = sqlite3_exec(d->db, b.constData(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) storeFailure(d->db, rc, sql, busy_);
}

std::vector<QVariantList> Work::rows(const QString& sql, const QVariantList& args) {
  sqlite3_stmt* st = nullptr;
  const QByteArray b = sql.toUtf8();
  int rc = sqlite3_prepare_v2(d->db, b.constData(), b.size(), &st, nullptr);
  if (rc != SQLITE_OK) storeFailure(d->db, rc, sql, busy_);
  bindArgs(st, args);
  std::vector<QVariantList> out;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    QVariantList r;
    for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) {
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL: r << QVariant(); break;
        case SQLITE_INTEGER: r << QVariant(qint64(sqlite3_column_int64(st, i))); break;
        case SQLITE_FLOAT: r << QVariant(sqlite3_column_double(st, i)); break;
        default: r << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i)));
      }
    }
    out.push_back(std::move(r));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) storeFailure(d->db, rc, sql, busy_);
  return out;
}

QVariant Work::value(const QString& sql, const QVariantList& args) {
  const auto r = rows(sql, args);
  return r.empty() || r[0].isEmpty() ? QVariant() : r[0][0];
}

QString Work::now() const { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

qint64 Work::newObject(const QString& owner, const QString& name, const QString& type, const QString& status) {
  const qint64 id = d->nextObjectId;
  d->addObject(owner, name, type, status);
  return id;
}

QString Work::systemName() { return QStringLiteral("SYS_C%1").arg(d->nextObjectId++, 7, 10, QLatin1Char('0')); }

QString Work::objectType(const QString& owner, const QString& name) {
  // the namespace of tables, views, sequences, synonyms and stored units
  return value(QStringLiteral("SELECT OBJECT_TYPE FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND SUBOBJECT_NAME IS NULL "
                              "AND OBJECT_TYPE NOT IN ('INDEX', 'TRIGGER', 'PACKAGE BODY', 'TYPE BODY', 'DATABASE LINK', 'LOB', 'INDEX PARTITION', "
                              "'TABLE PARTITION', 'TABLE SUBPARTITION', 'INDEX SUBPARTITION', 'LOB PARTITION') LIMIT 1"),
               {owner, name}).toString();
}

void Work::dropObject(const QString& owner, const QString& name, const QString& type) {
  plsqlObjectDropped(d, owner, name, type);
  instance::dependenciesDropped(d, owner, name, type);
  exec(QStringLiteral("DELETE FROM main.DBA_OBJECTS WHERE OWNER = %1 AND OBJECT_NAME = %2 AND OBJECT_TYPE = %3")
           .arg(quoteText(owner), quoteText(name), quoteText(type)));
}

bool Work::isTable(const QString& owner, const QString& name) {
  return exists(QStringLiteral("SELECT 1 FROM main.DBA_TABLES WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, name});
}

namespace {
DialectContext exprContext(Server::Impl* d, const QString& owner) {
  DialectContext ctx;
  ctx.user = owner;
  ctx.isDictionary = [d](const QString& n) { return d->mainTables.contains(n); };
  ctx.resolve = [d, owner](const QString& n, QString& table) { return d->ownerOf(n, table, owner); };
  ctx.keptSql = true;
  return ctx;
}
}  // namespace

QString Work::storeExpr(const QString& oracleExpr, const QString& owner) {
  Translated t;
  try {
    t = translate(QStringLiteral("SELECT ") + oracleExpr + QStringLiteral(" FROM DUAL"), exprContext(d, owner));
  } catch (const ETranslate& e) {
    notApplied(e.what + QStringLiteral(" in the expression ") + oracleExpr);
  }
  if (!t.bindOrder.isEmpty()) oraError(1027, QStringLiteral("bind variables not allowed for data definition operations"));
  QString s = t.sql;
  static const QRegularExpression tail(QStringLiteral("(?:\\s+AS\\s+\"(?:[^\"]|\"\")*\")?\\s+FROM\\s+DUAL\\s*$"));
  s.remove(tail);
  if (!s.startsWith(QLatin1String("SELECT "))) notApplied(QStringLiteral("the expression ") + oracleExpr);
  return s.mid(7);
}

QString Work::storeCondition(const QString& oracleCond, const QString& owner) {
  Translated t;
  try {
    t = translate(QStringLiteral("SELECT 1 FROM DUAL WHERE ") + oracleCond, exprContext(d, owner));
  } catch (const ETranslate& e) {
    notApplied(e.what + QStringLiteral(" in the condition ") + oracleCond);
  }
  if (!t.bindOrder.isEmpty()) oraError(1027, QStringLiteral("bind variables not allowed for data definition operations"));
  const int at = t.sql.indexOf(QLatin1String(" WHERE "));
  if (at < 0) notApplied(QStringLiteral("the condition ") + oracleCond);
  return t.sql.mid(at + 7);
}

// ---------------------------------------------------------------- physical attributes

namespace {
// "64K", "8M", "1G" or a number of bytes
qint64 simbaseBytes(Reader& r) {
  const Node& n = r.next();
  QString t = n.up.toUpper();
  qint64 mul = 1;
  if (n.kind == Tok::Number && r.peek() && r.peek()->kind == Tok::Ident && QStringList{"K", "M", "G", "T"}.contains(r.peek()->up)) t += r.next().up;
  if (t.endsWith(u'K')) { mul = 1024; t.chop(1); }
  else if (t.endsWith(u'M')) { mul = 1024 * 1024; t.chop(1); }
  else if (t.endsWith(u'G')) { mul = 1024LL * 1024 * 1024; t.chop(1); }
  else if (t.endsWith(u'T')) { mul = 1024LL * 1024 * 1024 * 1024; t.chop(1); }
  bool ok = false;
  const qint64 v = t.toLongLong(&ok);
  if (!ok) oraError(2017, QStringLiteral("integer value required"));
  return v * mul;
}
qint64 simbaseInt(Reader& r) {
  bool ok = false;
  const qint64 v = r.next().up.toLongLong(&ok);
  if (!ok) oraError(2017, QStringLiteral("integer value required"));
  return v;
}
}  // namespace

qint64 readSize(Reader& r) { return simbaseBytes(r); }

bool readPhysical(Reader& r, Physical& set, PhysicalAt at, int ver) {
  const bool index = at == PhysicalAt::CreateIndex || at == PhysicalAt::AlterIndex || at == PhysicalAt::RebuildIndex;
  const bool cluster = at == PhysicalAt::CreateCluster || at == PhysicalAt::AlterCluster;
  // an index's clauses Oracle's index grammar does not have
  auto notForIndex = [&] {
    if (at == PhysicalAt::CreateIndex) oraError(2158, QStringLiteral("invalid CREATE INDEX option"));
    oraError(2243, QStringLiteral("invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"));
  };
  // an existing segment keeps its extents: only a new one (CREATE, MOVE, REBUILD) takes them
  const bool inPlace = at == PhysicalAt::AlterTable || at == PhysicalAt::AlterIndex || at == PhysicalAt::AlterCluster;
  if (r.take("PCTFREE")) {
    if (at == PhysicalAt::AlterIndex) notForIndex();
    const qint64 v = simbaseInt(r);
    if (v < 0 || v > 99) {
      if (index) oraError(974, QStringLiteral("invalid PCTFREE value (percentage)"));
      oraError(2211, QStringLiteral("invalid value for PCTFREE or PCTUSED"));
    }
    set[QStringLiteral("PCT_FREE")] = v;
    if (set.count(QStringLiteral("PCT_USED")) && v + set[QStringLiteral("PCT_USED")].toLongLong() > 100)
      oraError(4000, QStringLiteral("the sum of PCTUSED and PCTFREE cannot exceed 100"));
    return true;
  }
  if (r.take("PCTUSED")) {
    if (index) notForIndex();
    const qint64 v = simbaseInt(r);
    if (v < 0 || v > 99) oraError(2211, QStringLiteral("invalid value for PCTFREE or PCTUSED"));
    set[QStringLiteral("PCT_USED")] = v;
    if (set.count(QStringLiteral("PCT_FREE")) && v + set[QStringLiteral("PCT_FREE")].toLongLong() > 100)
      oraError(4000, QStringLiteral("the sum of PCTUSED and PCTFREE cannot exceed 100"));
    return true;
  }
  if (r.take("INITRANS")) {
    const qint64 v = simbaseInt(r);
    if (v < 1 || v > 255) oraError(2207, QStringLiteral("invalid INITRANS option value"));
    set[QStringLiteral("INI_TRANS")] = v;
    return true;
  }
  if (r.take("MAXTRANS")) {   // taken and kept at 255 since 10g
    const qint64 v = simbaseInt(r);
    if (v < 1 || v > 255) oraError(2209, QStringLiteral("invalid MAXTRANS option value"));
    return true;
  }
  if (r.take("STORAGE")) {
    const Node& g = r.group();
    Nodes kids = g.kids;
    Reader s(kids, r.sql());
    if (s.atEnd()) oraError(2145, QStringLiteral("missing STORAGE option"));
    // every tablespace of the stand-in manages its extents locally
    auto extentParameter = [&] {
      if (inPlace) oraError(25150, QStringLiteral("ALTERING of extent parameters not permitted"));
    };
    while (!s.atEnd()) {
      if (s.take("INITIAL")) {
        if (inPlace) oraError(2203, QStringLiteral("INITIAL storage options not allowed"));
        set[QStringLiteral("INITIAL_EXTENT")] = simbaseBytes(s);
      } else if (s.take("NEXT")) { extentParameter(); set[QStringLiteral("NEXT_EXTENT")] = simbaseBytes(s); }
      else if (s.take("MINEXTENTS")) { extentParameter(); set[QStringLiteral("MIN_EXTENTS")] = simbaseInt(s); }
      else if (s.take("MAXEXTENTS")) { extentParameter(); set[QStringLiteral("MAX_EXTENTS")] = s.take("UNLIMITED") ? qint64(2147483645) : simbaseInt(s); }
      else if (s.take("PCTINCREASE")) { extentParameter(); set[QStringLiteral("PCT_INCREASE")] = simbaseInt(s); }
      else if (s.take("FREELIST")) {
        s.need("GROUPS");
        if (inPlace) oraError(2170, QStringLiteral("FREELIST GROUPS storage option not allowed"));
        set[QStringLiteral("FREELIST_GROUPS")] = simbaseInt(s);
      } else if (s.take("FREELISTS")) {
        if (inPlace) notApplied(QStringLiteral("changing FREELISTS of an existing segment"));
        set[QStringLiteral("FREELISTS")] = simbaseInt(s);
      } else if (s.take("BUFFER_POOL")) {
        const QString v = s.atEnd() ? QString() : s.next().up;
        if (v != QLatin1String("KEEP") && v != QLatin1String("RECYCLE") && v != QLatin1String("DEFAULT")) oraError(2143, QStringLiteral("invalid STORAGE option"));
        set[QStringLiteral("BUFFER_POOL")] = v;
      } else if (s.at("FLASH_CACHE") || s.at("CELL_FLASH_CACHE")) {
        const QString col = s.next().up;
        const QString v = s.atEnd() ? QString() : s.next().up;
        if (v != QLatin1String("KEEP") && v != QLatin1String("NONE") && v != QLatin1String("DEFAULT")) oraError(2143, QStringLiteral("invalid STORAGE option"));
        set[col] = v;
      } else if (s.at("MAXSIZE") || s.at("OPTIMAL") || s.at("ENCRYPT")) {
        notApplied(QStringLiteral("STORAGE (") + s.peek()->up + QStringLiteral(") of a table or index"));
      } else oraError(2143, QStringLiteral("invalid STORAGE option"));
    }
    return true;
  }
  // a cluster takes no more of the table's clauses than caching and parallelism
  if (cluster && !r.at("CACHE") && !r.at("NOCACHE") && !r.at("PARALLEL") && !r.at("NOPARALLEL")) return false;
  if (r.take("LOGGING")) { set[QStringLiteral("LOGGING")] = QStringLiteral("YES"); return true; }
  if (r.take("NOLOGGING")) { set[QStringLiteral("LOGGING")] = QStringLiteral("NO"); return true; }
  if (r.at("ROW") && r.at("STORE", 1)) { r.next(); r.next(); }
  else if (r.at("COLUMN") && r.at("STORE", 1)) notApplied(QStringLiteral("COLUMN STORE COMPRESS"));
  if ((r.at("COMPRESS") || r.at("NOCOMPRESS")) && at == PhysicalAt::AlterIndex) notForIndex();
  if (r.take("COMPRESS")) {
    set[QStringLiteral("COMPRESSION")] = QStringLiteral("ENABLED");
    if (index) {
      if (r.at("ADVANCED")) notApplied(QStringLiteral("advanced index compression"));
      if (r.peek() && r.peek()->kind == Tok::Number) set[QStringLiteral("PREFIX_LENGTH")] = simbaseInt(r);
      return true;
    }
    QString kind = QStringLiteral("BASIC");
    if (r.take("BASIC")) kind = QStringLiteral("BASIC");
    else if (r.take("ADVANCED")) kind = QStringLiteral("ADVANCED");
    else if (r.take("FOR")) {
      if (r.take("OLTP")) kind = ver >= 12010000 ? QStringLiteral("ADVANCED") : QStringLiteral("OLTP");
      else if (r.take("ALL")) { r.need("OPERATIONS"); kind = ver >= 12010000 ? QStringLiteral("ADVANCED") : QStringLiteral("OLTP"); }
      else if (r.take("DIRECT_LOAD")) { r.need("OPERATIONS"); kind = QStringLiteral("BASIC"); }
      else notApplied(QStringLiteral("hybrid columnar compression"));
    }
    set[QStringLiteral("COMPRESS_FOR")] = kind;
    return true;
  }
  if (r.take("NOCOMPRESS")) {
    set[QStringLiteral("COMPRESSION")] = QStringLiteral("DISABLED");
    if (!index) set[QStringLiteral("COMPRESS_FOR")] = QVariant();
    return true;
  }
  if (index && (r.at("CACHE") || r.at("NOCACHE"))) notForIndex();
  if (r.take("CACHE")) { set[QStringLiteral("CACHE")] = QStringLiteral("Y"); return true; }
  if (r.take("NOCACHE")) { set[QStringLiteral("CACHE")] = QStringLiteral("N"); return true; }
  if (r.take("PARALLEL")) {
    QString degree = QStringLiteral("DEFAULT");
    if (r.peek() && r.peek()->kind == Tok::Number) degree = QString::number(simbaseInt(r));
    else if (r.atGroup()) {
      Nodes kids = r.group().kids;
      Reader p(kids, r.sql());
      while (!p.atEnd()) { if (p.take("DEGREE")) degree = p.next().up; else p.next(); }
    }
    set[QStringLiteral("DEGREE")] = degree;
    return true;
  }
  if (r.take("NOPARALLEL")) { set[QStringLiteral("DEGREE")] = QStringLiteral("1"); return true; }
  if (!index && r.take("MONITORING")) { set[QStringLiteral("MONITORING")] = QStringLiteral("YES"); return true; }
  if (!index && r.take("NOMONITORING")) { set[QStringLiteral("MONITORING")] = QStringLiteral("NO"); return true; }
  if (!index && (r.at("ENABLE") || r.at("DISABLE")) && r.at("ROW", 1) && r.at("MOVEMENT", 2)) {
    set[QStringLiteral("ROW_MOVEMENT")] = r.next().up == QLatin1String("ENABLE") ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED");
    r.next();
    r.next();
    return true;
  }
  if (!index && r.take("ROWDEPENDENCIES")) { set[QStringLiteral("DEPENDENCIES")] = QStringLiteral("ENABLED"); return true; }
  if (!index && r.take("NOROWDEPENDENCIES")) { set[QStringLiteral("DEPENDENCIES")] = QStringLiteral("DISABLED"); return true; }
  if (!index && r.take("RESULT_CACHE")) {
    Nodes kids = r.group().kids;
    Reader p(kids, r.sql());
    p.need("MODE");
    set[QStringLiteral("RESULT_CACHE")] = p.next().up;
    return true;
  }
  if (!index && r.at("NO") && r.at("INMEMORY", 1)) {
    r.next();
    r.next();
    set[QStringLiteral("INMEMORY")] = QStringLiteral("DISABLED");
    for (const char* c : {"INMEMORY_PRIORITY", "INMEMORY_DISTRIBUTE", "INMEMORY_COMPRESSION", "INMEMORY_DUPLICATE"}) set[QLatin1String(c)] = QVariant();
    return true;
  }
  if (!index && r.take("INMEMORY")) {
    if (ver < 12010002) oraError(922, QStringLiteral("missing or invalid option"));
    set[QStringLiteral("INMEMORY")] = QStringLiteral("ENABLED");
    set[QStringLiteral("INMEMORY_PRIORITY")] = QStringLiteral("NONE");
    set[QStringLiteral("INMEMORY_DISTRIBUTE")] = QStringLiteral("AUTO");
    set[QStringLiteral("INMEMORY_COMPRESSION")] = QStringLiteral("FOR QUERY LOW");
    set[QStringLiteral("INMEMORY_DUPLICATE")] = QStringLiteral("NO DUPLICATE");
    for (;;) {
      if (r.take("PRIORITY")) set[QStringLiteral("INMEMORY_PRIORITY")] = r.next().up;
      else if (r.at("NO") && r.at("MEMCOMPRESS", 1)) { r.next(); r.next(); set[QStringLiteral("INMEMORY_COMPRESSION")] = QStringLiteral("NO MEMCOMPRESS"); }
      else if (r.take("MEMCOMPRESS")) {
        r.need("FOR");
        QString c = QStringLiteral("FOR ") + r.next().up;
        if (r.at("LOW") || r.at("HIGH")) c += u' ' + r.next().up;
        set[QStringLiteral("INMEMORY_COMPRESSION")] = c;
      } else if (r.take("DISTRIBUTE")) {
        QString dist = QStringLiteral("AUTO");
        if (r.take("BY")) {
          if (r.take("ROWID")) { r.need("RANGE"); dist = QStringLiteral("BY ROWID RANGE"); }
          else if (r.take("PARTITION")) dist = QStringLiteral("BY PARTITION");
          else if (r.take("SUBPARTITION")) dist = QStringLiteral("BY SUBPARTITION");
        } else r.take("AUTO");
        set[QStringLiteral("INMEMORY_DISTRIBUTE")] = dist;
      } else if (r.take("DUPLICATE")) {
        set[QStringLiteral("INMEMORY_DUPLICATE")] = r.take("ALL") ? QStringLiteral("DUPLICATE ALL") : QStringLiteral("DUPLICATE");
      } else if (r.at("NO") && r.at("DUPLICATE", 1)) { r.next(); r.next(); set[QStringLiteral("INMEMORY_DUPLICATE")] = QStringLiteral("NO DUPLICATE"); }
      else break;
    }
    return true;
  }
  return false;
}

bool hasSegmentAttributes(const Physical& set) {
  for (const char* k : {"PCT_FREE", "PCT_USED", "INI_TRANS", "INITIAL_EXTENT", "NEXT_EXTENT", "MIN_EXTENTS", "MAX_EXTENTS", "PCT_INCREASE", "FREELISTS",
                        "FREELIST_GROUPS", "BUFFER_POOL", "FLASH_CACHE", "CELL_FLASH_CACHE", "LOGGING"})
    if (set.count(QLatin1String(k))) return true;
  return false;
}

void applyPhysical(Work& w, const QString& dictTable, const QString& where, const QVariantList& args, const Physical& set) {
  if (set.empty()) return;
  QSet<QString> present;
  for (const auto& r : w.rows(QStringLiteral("SELECT name FROM pragma_table_info(%1, 'main')").arg(quoteText(dictTable)))) present.insert(r[0].toString());
  QStringList sets;
  QVariantList vals = args;
  // the table and cluster views pad these flags to their width
  const bool padded = dictTable == QLatin1String("DBA_TABLES") || dictTable == QLatin1String("DBA_CLUSTERS");
  for (const auto& [col, v] : set) {
    if (!present.contains(col)) continue;
    if (padded && col == QLatin1String("CACHE")) vals << v.toString().rightJustified(5);
    else if (padded && (col == QLatin1String("DEGREE") || col == QLatin1String("INSTANCES"))) vals << v.toString().rightJustified(10);
    else vals << v;
    sets << QStringLiteral("%1 = ?%2").arg(quoteName(col)).arg(vals.size());
  }
  if (sets.isEmpty()) return;
  w.rows(QStringLiteral("UPDATE main.%1 SET %2 WHERE %3").arg(quoteName(dictTable), sets.join(QStringLiteral(", ")), where), vals);
}

// ---------------------------------------------------------------- types

QString typeText(const QString& dataType, const QVariant& length, const QVariant& precision, const QVariant& scale,
                 const QVariant& charLength, const QString& charUsed) {
  const QString t = dataType;
  if (t == QLatin1String("VARCHAR2") || t == QLatin1String("CHAR"))
    return charUsed == QLatin1String("C") ? QStringLiteral("%1(%2 CHAR)").arg(t).arg(charLength.toInt()) : QStringLiteral("%1(%2)").arg(t).arg(length.toInt());
  if (t == QLatin1String("NVARCHAR2") || t == QLatin1String("NCHAR")) return QStringLiteral("%1(%2)").arg(t).arg(charLength.toInt());
  if (t == QLatin1String("NUMBER")) {
    if (precision.isNull()) return scale.isNull() ? QStringLiteral("NUMBER") : QStringLiteral("NUMBER(38)");
    return scale.isNull() || scale.toInt() == 0 ? QStringLiteral("NUMBER(%1)").arg(precision.toInt())
                                                 : QStringLiteral("NUMBER(%1,%2)").arg(precision.toInt()).arg(scale.toInt());
  }
  if (t == QLatin1String("FLOAT")) return QStringLiteral("FLOAT(%1)").arg(precision.isNull() ? 126 : precision.toInt());
  if (t == QLatin1String("RAW")) return QStringLiteral("RAW(%1)").arg(length.toInt());
  return t;
}

TypeDesc readType(Reader& r, const QString& lengthSemantics) {
  const Node* n = r.peek();
  if (!n || n->group || n->kind != Tok::Ident) oraError(902, QStringLiteral("invalid datatype"));
  QString base = r.next().up;
  auto numbers = [&](int& a, int& b, QString& unit) {
    a = -1;
    b = -1;
    unit.clear();
    if (!r.atGroup()) return false;
    const Node& g = r.group();
    const auto parts = splitCommas(g);
    if (parts.empty() || parts.size() > 2) oraError(2017, QStringLiteral("integer value required"));
    auto num = [](const Nodes& p, int& out, QString* u) {
      if (p.empty()) oraError(2017, QStringLiteral("integer value required"));
      if (p[0].kind == Tok::Op && p[0].up == QLatin1String("*")) out = -2;
      else if (!u && p.size() == 2 && p[0].kind == Tok::Op && p[0].up == QLatin1String("-") && p[1].kind == Tok::Number) {
        // a negative scale rounds to the left of the decimal point
        bool ok = false;
        out = -p[1].up.toInt(&ok);
        if (!ok) oraError(2017, QStringLiteral("integer value required"));
        return;
      } else {
        bool ok = false;
        out = p[0].up.toInt(&ok);
        if (!ok || p[0].kind != Tok::Number) oraError(2017, QStringLiteral("integer value required"));
      }
      if (p.size() == 2 && u && (p[1].up == QLatin1String("CHAR") || p[1].up == QLatin1String("BYTE"))) *u = p[1].up;
      else if (p.size() != 1) oraError(907, QStringLiteral("missing right parenthesis"));
    };
    num(parts[0], a, &unit);
    if (parts.size() == 2) num(parts[1], b, nullptr);
    return true;
  };
  TypeDesc t;
  int a = -1, b = -1;
  QString unit;
  if (base == QLatin1String("LONG") && r.take("RAW")) base = QStringLiteral("LONG RAW");
  if (base == QLatin1String("DOUBLE")) { r.need("PRECISION"); base = QStringLiteral("DOUBLE PRECISION"); }
  if (base == QLatin1String("CHARACTER") || base == QLatin1String("NATIONAL")) notApplied(QStringLiteral("the data type ") + base);
  if (base == QLatin1String("VARCHAR2") || base == QLatin1String("VARCHAR") || base == QLatin1String("CHAR") ||
      base == QLatin1String("NVARCHAR2") || base == QLatin1String("NCHAR")) {
    const bool varying = base != QLatin1String("CHAR") && base != QLatin1String("NCHAR");
    const bool national = base.startsWith(u'N');
    if (!numbers(a, b, unit)) {
      if (varying) oraError(906, QStringLiteral("missing left parenthesis"));
      a = 1;
    }
    if (a < 1 || b != -1) oraError(a == 0 ? 1723 : 2017, a == 0 ? QStringLiteral("zero-length columns are not allowed") : QStringLiteral("integer value required"));
    const int maxLen = varying ? 4000 : 2000;
    t.dataType = base == QLatin1String("VARCHAR") ? QStringLiteral("VARCHAR2") : base;
    if (national) {
      if (!unit.isEmpty()) oraError(907, QStringLiteral("missing right parenthesis"));
      if (a * 2 > maxLen) oraError(910, QStringLiteral("specified length too long for its datatype"));
      t.length = a * 2;
      t.charLength = a;
      t.charUsed = QStringLiteral("C");
    } else {
      const bool chars = unit == QLatin1String("CHAR") || (unit.isEmpty() && lengthSemantics.compare(QLatin1String("CHAR"), Qt::CaseInsensitive) == 0);
      const int bytes = chars ? std::min(a * 4, maxLen) : a;
      if (a > maxLen) oraError(910, QStringLiteral("specified length too long for its datatype"));
      t.length = bytes;
      t.charLength = a;
      t.charUsed = chars ? QStringLiteral("C") : QStringLiteral("B");
    }
  } else if (base == QLatin1String("NUMBER") || base == QLatin1String("NUMERIC") || base == QLatin1String("DECIMAL") || base == QLatin1String("DEC")) {
    t.dataType = QStringLiteral("NUMBER");
    t.length = 22;
    const bool given = numbers(a, b, unit);
    if (!unit.isEmpty()) oraError(907, QStringLiteral("missing right parenthesis"));
    if (given) {
      if (a != -2 && (a < 1 || a > 38)) oraError(1727, QStringLiteral("numeric precision specifier is out of range (1 to 38)"));
      if (b != -1 && (b < -84 || b > 127)) oraError(1728, QStringLiteral("numeric scale specifier is out of range (-84 to 127)"));
      if (a != -2) t.precision = a;
      t.scale = b == -1 ? 0 : b;
    } else if (base != QLatin1String("NUMBER")) {
      t.scale = 0;
    }
  } else if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("SMALLINT")) {
    t.dataType = QStringLiteral("NUMBER");
    t.length = 22;
    t.scale = 0;
  } else if (base == QLatin1String("FLOAT") || base == QLatin1String("REAL") || base == QLatin1String("DOUBLE PRECISION")) {
    t.dataType = QStringLiteral("FLOAT");
    t.length = 22;
    int p = base == QLatin1String("REAL") ? 63 : 126;
    if (base == QLatin1String("FLOAT") && numbers(a, b, unit)) {
      if (a < 1 || a > 126) oraError(1724, QStringLiteral("floating point precision is out of range (1 to 126)"));
      p = a;
    }
    t.precision = p;
  } else if (base == QLatin1String("DATE")) {
    t.dataType = base;
    t.length = 7;
  } else if (base == QLatin1String("TIMESTAMP")) {
    int fs = 6;
    if (numbers(a, b, unit)) {
      if (a < 0 || a > 9) oraError(30088, QStringLiteral("datetime/interval precision is out of range"));
      fs = a;
    }
    QString zone;
    if (r.take("WITH")) {
      if (r.take("LOCAL")) zone = QStringLiteral(" WITH LOCAL TIME ZONE");
      else zone = QStringLiteral(" WITH TIME ZONE");
      r.need("TIME");
      r.need("ZONE");
    }
    t.dataType = QStringLiteral("TIMESTAMP(%1)%2").arg(fs).arg(zone);
    t.length = zone == QLatin1String(" WITH TIME ZONE") ? 13 : 11;
    t.scale = fs;
  } else if (base == QLatin1String("INTERVAL")) {
    if (r.take("YEAR")) {
      int yp = 2;
      if (numbers(a, b, unit)) yp = a;
      r.need("TO");
      r.need("MONTH");
      t.dataType = QStringLiteral("INTERVAL YEAR(%1) TO MONTH").arg(yp);
      t.length = 5;
      t.precision = yp;
      t.scale = 0;
    } else {
      r.need("DAY");
      int dp = 2, sp = 6;
      if (numbers(a, b, unit)) dp = a;
      r.need("TO");
      r.need("SECOND");
      if (numbers(a, b, unit)) sp = a;
      t.dataType = QStringLiteral("INTERVAL DAY(%1) TO SECOND(%2)").arg(dp).arg(sp);
      t.length = 11;
      t.precision = dp;
      t.scale = sp;
    }
  } else if (base == QLatin1String("RAW")) {
    if (!numbers(a, b, unit)) oraError(906, QStringLiteral("missing left parenthesis"));
    if (a < 1 || a > 2000) oraError(910, QStringLiteral("specified length too long for its datatype"));
    t.dataType = base;
    t.length = a;
  } else if (base == QLatin1String("CLOB") || base == QLatin1String("NCLOB") || base == QLatin1String("BLOB") || base == QLatin1String("BFILE")) {
    t.dataType = base;
    t.length = base == QLatin1String("BFILE") ? 530 : 4000;
  } else if (base == QLatin1String("LONG") || base == QLatin1String("LONG RAW")) {
    t.dataType = base;
    t.length = 0;
  } else if (base == QLatin1String("BINARY_FLOAT") || base == QLatin1String("BINARY_DOUBLE")) {
    t.dataType = base;
    t.length = base == QLatin1String("BINARY_FLOAT") ? 4 : 8;
  } else if (base == QLatin1String("ROWID")) {
    t.dataType = base;
    t.length = 10;
  } else if (base == QLatin1String("UROWID")) {
    t.dataType = base;
    t.length = 4000;
    if (numbers(a, b, unit)) t.length = a;
  } else {
    oraError(902, QStringLiteral("invalid datatype"));
  }
  t.store = typeText(t.dataType, t.length, t.precision, t.scale, t.charLength, t.charUsed);
  return t;
}

}  // namespace kx::db::sim::ddl
