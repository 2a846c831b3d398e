// The stand-in driver's PL/SQL side of a cursor: blocks and calls, stored
// functions in SQL, triggers, and the waits for locked tables and rows.
#include "platform/db/sim/simcursor.h"
#include "platform/db/sim/sql/frontend.h"
#include "platform/db/sim/sql/interval.h"
#include "platform/db/sim/intervalbinds.h"
#include "platform/db/sim/sql/storecatalog.h"
#include "platform/db/sim/plsql/staticsql.h"
#include "platform/db/sim/plsql/triggercompile.h"

namespace kx::db::sim::simdrv {

// The PL/SQL runtime's view of a session: its statements run on nested
// cursors of the session (not logged: the client did not send them).
class SimPlHost : public pl::Host {
 public:
  explicit SimPlHost(SimSession* s) : s_(s) {}

  pl::SqlResult exec(const QString& sql, const std::vector<pl::Value>& vals, int maxRows) override {
    if (!s_->mutating_.isEmpty()) {
      // a row trigger (or what it calls) may not read or change its own table
      const QString table = s_->mutating_.mid(s_->mutating_.indexOf(u'.') + 1);
      for (const auto& t : lex::tokenize(sql)) {
        if (t.kind != lex::Tok::Ident && t.kind != lex::Tok::QIdent) continue;
        const QString w = t.kind == lex::Tok::QIdent ? t.text(sql).mid(1, t.len - 2) : t.text(sql).toUpper();
        if (w == table) {
          pl::PlError pe;
          pe.code = 4091;
          pe.message = QStringLiteral("ORA-04091: table %1 is mutating, trigger/function may not see it").arg(s_->mutating_);
          throw pe;
        }
      }
    }
    if (s_->inQuery_ > 0) {
      const QString k = lex::firstKeyword(sql);
      pl::PlError pe;
      if (k == QLatin1String("INSERT") || k == QLatin1String("UPDATE") || k == QLatin1String("DELETE") || k == QLatin1String("MERGE")) {
        pe.code = 14551;
        pe.message = QStringLiteral("ORA-14551: cannot perform a DML operation inside a query");
        throw pe;
      }
      if (k != QLatin1String("SELECT") && k != QLatin1String("WITH")) {
        pe.code = 14552;
        pe.message = QStringLiteral("ORA-14552: cannot perform a DDL, commit or rollback inside a query or DML");
        throw pe;
      }
    }
    {
      // DDL (or anything else) a block runs may change what the statements' names are
      const QString k = lex::firstKeyword(sql);
      if (k != QLatin1String("SELECT") && k != QLatin1String("WITH") && k != QLatin1String("INSERT") && k != QLatin1String("UPDATE") &&
          k != QLatin1String("DELETE") && k != QLatin1String("MERGE"))
        s_->forgetChecked();
    }
    std::vector<drv::BindValue> binds;
    for (size_t i = 0; i < vals.size(); ++i) {
      drv::BindValue b;
      b.name = QStringLiteral("KX%1").arg(i + 1);
      const pl::Value& v = vals[i];
      switch (v.k) {
        case pl::Value::Num:
          b.type = FieldType::ftFMTBcd;
          b.value = simDecimalText(v.n, false);
          break;
        case pl::Value::Str:
          // an interval variable's text goes to SQL as an interval, character text as text
          b.type = v.interval ? FieldType::ftOraInterval : FieldType::ftString;
          b.value = v.s;
          break;
        case pl::Value::Date:
          b.type = FieldType::ftDateTime;
          b.value = QDateTime::fromMSecsSinceEpoch(v.ms, Qt::UTC);
          break;
        case pl::Value::Bytes: b.type = FieldType::ftVarBytes; b.value = v.raw; break;
        default: b.type = FieldType::ftString; break;
      }
      binds.push_back(std::move(b));
    }
    // the runtime's RETURNING INTO reads the new row by its ROWID
    const bool wantRowid = sql.endsWith(QLatin1String(" RETURNING ROWID INTO :KXROWID"));
    if (wantRowid) {
      drv::BindValue b;
      b.name = QStringLiteral("KXROWID");
      b.type = FieldType::ftString;
      binds.push_back(std::move(b));
    }
    ++s_->recursive_;
    struct Leave {
      SimSession* s;
      ~Leave() { --s->recursive_; }
    } leave{s_};
    try {
      auto cur = s_->newCursor();
      cur->prepare(sql);
      drv::ExecOptions opt;
      const drv::ExecResult er = cur->execute(binds, opt);
      pl::SqlResult out;
      out.rows = er.rowsAffected;
      if (wantRowid) out.rowid = binds.back().value.toString();
      if (!er.hasRows) return out;
      for (const auto& c : cur->columns()) {
        pl::SqlColumn sc;
        sc.name = c.name;
        const QString t = c.oraType.toUpper();
        sc.decl = c.oraType;
        if (t == QLatin1String("NUMBER") && c.precision > 0 && c.precision < 38)
          sc.decl = c.scale > 0 ? QStringLiteral("NUMBER(%1,%2)").arg(c.precision).arg(c.scale) : QStringLiteral("NUMBER(%1)").arg(c.precision);
        else if (t == QLatin1String("NUMBER") && c.scale > 0)
          sc.decl = QStringLiteral("NUMBER(38,%1)").arg(c.scale);
        else if (t.contains(QLatin1String("CHAR")) || t == QLatin1String("RAW"))
          sc.decl = QStringLiteral("%1(%2)").arg(t).arg(c.charSize > 0 ? c.charSize : c.byteSize);
        if (t == QLatin1String("NUMBER") || t == QLatin1String("FLOAT") || t.startsWith(QLatin1String("BINARY_"))) {
          sc.type.b = pl::TypeSpec::Number;
          if (c.precision > 0) { sc.type.prec = c.precision; sc.type.scale = c.scale; }
        } else if (t == QLatin1String("DATE")) {
          sc.type.b = pl::TypeSpec::Date;
        } else if (t.startsWith(QLatin1String("TIMESTAMP"))) {
          sc.type.b = pl::TypeSpec::Timestamp;
        } else if (t.startsWith(QLatin1String("INTERVAL"))) {
          sc.type.b = t.contains(QLatin1String("YEAR")) || t.endsWith(QLatin1String("_YM")) ? pl::TypeSpec::IntervalYM : pl::TypeSpec::IntervalDS;
          sc.type.asFetched = true;
        } else if (t == QLatin1String("CHAR") || t == QLatin1String("NCHAR")) {
          sc.type.b = pl::TypeSpec::Char;
          sc.type.len = c.charSize > 0 ? c.charSize : c.byteSize;
        } else if (t == QLatin1String("RAW")) {
          sc.type.b = pl::TypeSpec::Raw;
        } else if (t.contains(QLatin1String("LOB")) || t == QLatin1String("LONG")) {
          sc.type.b = pl::TypeSpec::Clob;
        } else {
          sc.type.b = pl::TypeSpec::Varchar2;
          sc.type.len = c.charSize > 0 ? c.charSize : c.byteSize;
        }
        out.cols.push_back(sc);
      }
      if (maxRows == 0) return out;
      RowStore rs(int(out.cols.size()));
      for (;;) {
        const int want = maxRows < 0 ? 1000 : maxRows - rs.rowCount();
        if (want <= 0) break;
        if (cur->fetch(rs, want) <= 0) break;
      }
      std::vector<RowStore::Cell> cells(out.cols.size());
      for (int r = 0; r < rs.rowCount(); ++r) {
        rs.decode(r, cells.data());
        std::vector<pl::Value> row;
        row.reserve(cells.size());
        for (size_t c = 0; c < cells.size(); ++c) {
          const RowStore::Cell& cell = cells[c];
          pl::Value v;
          switch (cell.kind) {
            case RowStore::kNull: break;
            case RowStore::kText: v = pl::Value::str(QString::fromUtf8(cell.data, int(cell.len))); break;
            case RowStore::kInt: v = pl::Value::integer(cell.toInt()); break;
            case RowStore::kDouble: {
              SimDecimal d;
              simDecimalParse(QString::number(cell.toDouble(), 'g', 15), d);
              v = pl::Value::num(d);
              break;
            }
            case RowStore::kDecimal: {
              SimDecimal d;
              simDecimalParse(QString::fromLatin1(cell.data, int(cell.len)), d);
              v = pl::Value::num(d);
              break;
            }
            case RowStore::kScaled: {
              char t[RowStore::kScaledTextMax];
              SimDecimal d;
              simDecimalParse(QString::fromLatin1(cell.scaledText(t)), d);
              v = pl::Value::num(d);
              break;
            }
            case RowStore::kDateTime:
              v = pl::Value::date(cell.dateMs());
              v.stamp = out.cols[c].type.b == pl::TypeSpec::Timestamp;
              break;
            case RowStore::kBytes: v.k = pl::Value::Bytes; v.raw = QByteArray(cell.data, int(cell.len)); break;
            case RowStore::kLob: {
              drv::LobLocator* lob = rs.lob(cell.lobIndex());
              if (lob->isCharacter()) v = pl::Value::str(QString::fromUtf8(lob->readAll()));
              else { v.k = pl::Value::Bytes; v.raw = lob->readAll(); }
              break;
            }
          }
          // an interval column's text is an interval's
          if ((out.cols[c].type.b == pl::TypeSpec::IntervalYM || out.cols[c].type.b == pl::TypeSpec::IntervalDS) && v.k == pl::Value::Str)
            v.interval = true;
          if (out.cols[c].type.b == pl::TypeSpec::Number && v.k == pl::Value::Str) {
            SimDecimal d;
            if (simDecimalParse(v.s, d)) v = pl::Value::num(d);
          }
          row.push_back(std::move(v));
        }
        out.data.push_back(std::move(row));
      }
      return out;
    } catch (const EOCINativeException& e) {
      pl::PlError pe;
      pe.code = e.code();
      pe.message = e.message();
      throw pe;
    } catch (const EDbError& e) {
      pl::PlError pe;
      pe.code = 3001;
      pe.message = e.message().startsWith(QLatin1String("ORA-"))
                       ? e.message()
                       : QStringLiteral("ORA-03001: unimplemented feature: %1").arg(e.message());
      throw pe;
    }
  }
  bool stopRequested() override { return s_->cancelled() || s_->pastDeadline(); }
  QString currentSchema() override { return s_->ctx().schema; }
  void setCurrentSchema(const QString& schema) override { s_->ctx().schema = schema; }
  QString dateFormat() override { return s_->ctx().nlsDateFormat; }

  pl::StoredInfo findStored(const QString& owner, const QString& name) override {
    pl::StoredInfo si;
    auto look = [&](const QString& o, const QString& n) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(s_->d()->db,
                         "SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, STATUS FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 "
                         "AND OBJECT_TYPE IN ('PROCEDURE', 'FUNCTION', 'PACKAGE', 'TYPE', 'SYNONYM')",
                         -1, &st, nullptr);
      const QByteArray ob = o.toUtf8(), nb = n.toUtf8();
      sqlite3_bind_text(st, 1, ob.constData(), ob.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, nb.constData(), nb.size(), SQLITE_TRANSIENT);
      bool found = false;
      while (sqlite3_step(st) == SQLITE_ROW) {
        auto txt = [st](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
        si.found = found = true;
        si.owner = txt(0);
        si.name = txt(1);
        si.type = txt(2);
        si.status = txt(3);
        if (si.type != QLatin1String("SYNONYM")) break;
      }
      sqlite3_finalize(st);
      return found;
    };
    auto viaSynonym = [&](int depth) {
      while (si.found && si.type == QLatin1String("SYNONYM") && depth-- > 0) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(s_->d()->db, "SELECT TABLE_OWNER, TABLE_NAME FROM main.DBA_SYNONYMS WHERE OWNER = ?1 AND SYNONYM_NAME = ?2 AND DB_LINK IS NULL",
                           -1, &st, nullptr);
        const QByteArray ob = si.owner.toUtf8(), nb = si.name.toUtf8();
        sqlite3_bind_text(st, 1, ob.constData(), ob.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, nb.constData(), nb.size(), SQLITE_TRANSIENT);
        QString o, n;
        if (sqlite3_step(st) == SQLITE_ROW) {
          o = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
          n = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        }
        sqlite3_finalize(st);
        si = pl::StoredInfo();
        if (o.isEmpty() || !look(o, n)) return;
      }
    };
    if (!owner.isEmpty()) {
      look(owner, name);
      viaSynonym(8);
      return si;
    }
    if (look(s_->ctx().schema, name)) {
      viaSynonym(8);
      return si;
    }
    if (look(QStringLiteral("PUBLIC"), name)) viaSynonym(8);
    return si;
  }

  QString storedSource(const QString& owner, const QString& name, const QString& type) override {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s_->d()->db, "SELECT TEXT FROM main.DBA_SOURCE WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3 ORDER BY LINE", -1, &st, nullptr);
    const QByteArray ob = owner.toUtf8(), nb = name.toUtf8(), tb = type.toUtf8();
    sqlite3_bind_text(st, 1, ob.constData(), ob.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, nb.constData(), nb.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, tb.constData(), tb.size(), SQLITE_TRANSIENT);
    QString out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* p = sqlite3_column_text(st, 0);
      if (p) out += QString::fromUtf8(reinterpret_cast<const char*>(p));
    }
    sqlite3_finalize(st);
    return out;
  }

  QString storedStatus(const QString& owner, const QString& name, const QString& type) override {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s_->d()->db, "SELECT STATUS FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3", -1, &st, nullptr);
    const QByteArray ob = owner.toUtf8(), nb = name.toUtf8(), tb = type.toUtf8();
    sqlite3_bind_text(st, 1, ob.constData(), ob.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, nb.constData(), nb.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, tb.constData(), tb.size(), SQLITE_TRANSIENT);
    QString out;
    if (sqlite3_step(st) == SQLITE_ROW) out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
  }

  bool recompile(const QString& owner, const QString& name, const QString& type) override {
    try {
      exec(QStringLiteral("ALTER %1 \"%2\".\"%3\" COMPILE").arg(type, owner, name), {}, -1);
    } catch (const pl::PlError&) {
    }
    return findStored(owner, name).status == QLatin1String("VALID");
  }

  bool describeQuery(const QString& text, const QString& schema, std::vector<pl::SqlColumn>& out) override {
    sql::Statement st;
    try {
      st = sql::parseStatement(text);
      if (st.kind != sql::Statement::Select || !st.query) return false;
      sql::resolveStatement(st, sql::storeCatalog(s_->d(), s_->conn(), schema.isEmpty() ? s_->ctx().schema : schema));
    } catch (const sql::SqlError&) {
      return false;   // the statement's own error comes when it runs
    } catch (const sql::NotHandled&) {
      return false;
    } catch (const std::exception&) {
      return false;   // nothing the compiler can tell
    }
    out.clear();
    for (const sql::ColumnInfo& c : st.query->columns) {
      pl::SqlColumn col;
      col.name = c.name;
      switch (c.type.kind) {
        case sql::Type::Number: col.type.b = pl::TypeSpec::Number; break;
        case sql::Type::Varchar2: col.type.b = pl::TypeSpec::Varchar2; break;
        case sql::Type::Char: col.type.b = pl::TypeSpec::Char; break;
        case sql::Type::Clob: col.type.b = pl::TypeSpec::Clob; break;
        case sql::Type::Date: col.type.b = pl::TypeSpec::Date; break;
        case sql::Type::Timestamp: col.type.b = pl::TypeSpec::Timestamp; break;
        case sql::Type::Raw: col.type.b = pl::TypeSpec::Raw; break;
        default: col.type.b = pl::TypeSpec::Any; break;
      }
      out.push_back(std::move(col));
    }
    return true;
  }

  bool checkStaticSql(const QString& text, const QString& owner, const std::vector<pl::TypeSpec>& binds, pl::SqlProblem& out) override {
    return pl::checkStaticSqlInStore(s_->d(), s_->conn(), text, owner, s_->ctx().schema, binds, out);
  }

  std::vector<pl::SqlColumn> tableColumns(const QString& owner, const QString& table) override {
    std::vector<pl::SqlColumn> out;
    QString o = owner, t = table;
    if (o.isEmpty()) {
      o = s_->d()->ownerOf(table, t, s_->ctx().schema);
      if (o.isEmpty()) { o = s_->ctx().schema; t = table; }
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(s_->conn(), "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH "
                                       "FROM main.DBA_TAB_COLUMNS WHERE OWNER = ?1 AND TABLE_NAME = ?2 ORDER BY COLUMN_ID",
                           -1, &st, nullptr) != SQLITE_OK)
      return out;
    const QByteArray ob = o.toUtf8(), tb = t.toUtf8();
    sqlite3_bind_text(st, 1, ob.constData(), ob.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, tb.constData(), tb.size(), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      auto txt = [st](int i) { const auto* p = sqlite3_column_text(st, i); return p ? QString::fromUtf8(reinterpret_cast<const char*>(p)) : QString(); };
      pl::SqlColumn c;
      c.name = txt(0);
      const QString dt = txt(1).toUpper();
      if (dt == QLatin1String("NUMBER") || dt == QLatin1String("FLOAT")) {
        c.type.b = pl::TypeSpec::Number;
        if (sqlite3_column_type(st, 3) != SQLITE_NULL) {
          c.type.prec = sqlite3_column_int(st, 3);
          c.type.scale = sqlite3_column_type(st, 4) != SQLITE_NULL ? sqlite3_column_int(st, 4) : 0;
        }
      } else if (dt == QLatin1String("DATE")) {
        c.type.b = pl::TypeSpec::Date;
      } else if (dt.startsWith(QLatin1String("TIMESTAMP"))) {
        c.type.b = pl::TypeSpec::Timestamp;
      } else if (dt.startsWith(QLatin1String("INTERVAL"))) {
        // DATA_PRECISION: the leading field's, DATA_SCALE: the seconds' fraction
        c.type.b = dt.contains(QLatin1String("YEAR")) ? pl::TypeSpec::IntervalYM : pl::TypeSpec::IntervalDS;
        if (sqlite3_column_type(st, 3) != SQLITE_NULL) c.type.prec = sqlite3_column_int(st, 3);
        if (sqlite3_column_type(st, 4) != SQLITE_NULL) c.type.scale = sqlite3_column_int(st, 4);
      } else if (dt == QLatin1String("CHAR") || dt == QLatin1String("NCHAR")) {
        c.type.b = pl::TypeSpec::Char;
        c.type.len = sqlite3_column_int(st, 5);
      } else if (dt == QLatin1String("RAW")) {
        c.type.b = pl::TypeSpec::Raw;
      } else if (dt.contains(QLatin1String("LOB")) || dt == QLatin1String("LONG")) {
        c.type.b = pl::TypeSpec::Clob;
      } else {
        c.type.b = pl::TypeSpec::Varchar2;
        c.type.len = sqlite3_column_int(st, 5) > 0 ? sqlite3_column_int(st, 5) : sqlite3_column_int(st, 2);
      }
      out.push_back(c);
    }
    sqlite3_finalize(st);
    return out;
  }

  bool mayExecute(const QString& owner, const QString& name) override {
    return privs::mayAccess(s_->d(), s_->ctx().user, owner, name, QStringLiteral("EXECUTE"), QStringLiteral("PROCEDURE"));
  }
  void savepoint(const QString& name) override { s_->store().savepoint(name); }
  void rollbackTo(const QString& name) override { s_->store().rollbackTo(name); }
  pl::SessionState& state() override { return s_->plState(); }
  bool callNative(const QString& package, const QString& procedure, std::vector<pl::BuiltinArg>& args, bool& committed) override {
    if (!pkg::isPackage(package)) return false;
    // the package's own work starts from the store as the call's statements left it
    s_->flushBatch();
    pkg::Session ps{s_->d(), s_->ctx(), s_->conn(), [this, &committed](bool commit) { s_->finish(commit); committed = true; },
                    [this](qint64 ms) { return waitUnlocked(ms); },
                    [] { pl::raiseOra(1013, QStringLiteral("user requested cancel of current operation")); }};
    pkg::callFromPl(ps, package, procedure, args);
    return true;
  }
  bool nativePackage(const QString& package) override { return pkg::isPackage(package); }
  bool nativeConstant(const QString& package, const QString& name, pl::Value& out) override {
    pkg::Value v;
    if (!pkg::constant(package, name, v)) return false;
    out = pkg::plValueOf(v);
    return true;
  }
  // Waits up to ms (or until another session changes something) with the
  // server unlocked when the call's lock is known; false when cancelled.
  bool waitUnlocked(qint64 ms) {
    s_->beforeUnlock();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!s_->cancelled() && std::chrono::steady_clock::now() < until) {
      if (lock_) s_->d()->locks.changed.wait_until(*lock_, until);
      else std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - std::chrono::steady_clock::now(), std::chrono::milliseconds(10)));
    }
    return !s_->cancelled();
  }
  bool waitFor(qint64 ms) override {
    if (s_->cancelled()) return false;
    s_->beforeUnlock();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    if (lock_) s_->d()->locks.changed.wait_until(*lock_, until);
    else std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(ms, 10)));
    return !s_->cancelled();
  }
  bool canWait() override { return lock_ != nullptr; }
  void wake() override { s_->d()->locks.changed.notify_all(); }
  std::unique_lock<std::recursive_mutex>* lock_ = nullptr;   // the client call's hold on the server

 private:
  SimSession* s_;
};

namespace {

// A value as the store keeps it, read as the column's type.
pl::Value plValueOf(sqlite3_value* v, const pl::TypeSpec& t) {
  if (!v) return {};
  const int k = sqlite3_value_type(v);
  if (k == SQLITE_NULL) return {};
  if (t.b == pl::TypeSpec::Number || t.b == pl::TypeSpec::PlsInt) {
    SimDecimal d;
    if (simDecimalOf(v, d)) return pl::Value::num(d);
    return {};
  }
  if (k == SQLITE_BLOB) {
    pl::Value r;
    r.k = pl::Value::Bytes;
    r.raw = QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    return r;
  }
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
  if (t.b == pl::TypeSpec::Date || t.b == pl::TypeSpec::Timestamp) {
    QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!dt.isValid()) return {};
    pl::Value r = pl::Value::date(QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch());
    r.stamp = t.b == pl::TypeSpec::Timestamp;
    return r;
  }
  if (k == SQLITE_INTEGER || k == SQLITE_FLOAT) {
    SimDecimal d;
    if (simDecimalOf(v, d)) return pl::Value::str(simDecimalText(d, true));
  }
  if (t.b == pl::TypeSpec::IntervalYM || t.b == pl::TypeSpec::IntervalDS) return pl::Value::ofInterval(text);
  return pl::Value::str(text);
}

// The value written back into a column of the store.
void bindStored(sqlite3_stmt* st, int n, const pl::Value& v) {
  switch (v.k) {
    case pl::Value::Null: sqlite3_bind_null(st, n); break;
    case pl::Value::Num:
      if (v.n.scale == 0 && v.n.mant >= std::numeric_limits<qint64>::min() && v.n.mant <= std::numeric_limits<qint64>::max()) {
        sqlite3_bind_int64(st, n, qint64(v.n.mant));
      } else if (simDecimalIsNative(v.n)) {
        sqlite3_bind_double(st, n, simDecimalToDouble(v.n));
      } else {
        const QByteArray k = simDecimalKey(v.n);
        sqlite3_bind_blob(st, n, k.constData(), k.size(), SQLITE_TRANSIENT);
      }
      break;
    case pl::Value::Date: {
      const QByteArray t = QDateTime::fromMSecsSinceEpoch(v.ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
      sqlite3_bind_text(st, n, t.constData(), t.size(), SQLITE_TRANSIENT);
      break;
    }
    case pl::Value::Bytes: sqlite3_bind_blob(st, n, v.raw.constData(), v.raw.size(), SQLITE_TRANSIENT); break;
    default: {
      const QByteArray t = v.s.toUtf8();
      sqlite3_bind_text(st, n, t.constData(), t.size(), SQLITE_TRANSIENT);
    }
  }
}


}  // namespace

std::vector<SimCursor::TriggerDef> SimCursor::triggersOn(const QString& target, const QString& event, const QString& text, QStringList& setColumns) {
  std::vector<TriggerDef> out;
  // a PL/SQL call's statements read them once per table while no DDL runs
  const bool reuse = s_->recursive_ > 0 && s_->frontEpoch_ == s_->d()->storeEpoch;
  const auto known = reuse ? s_->triggerRows_.constFind(target) : s_->triggerRows_.constEnd();
  std::vector<TriggerRow> rows;
  if (known != s_->triggerRows_.constEnd()) {
    rows = *known;
  } else {
    rows = triggerRows(target);
    if (reuse) s_->triggerRows_.insert(target, rows);
  }
  return triggersOf(rows, event, text, setColumns);
}

std::vector<SimCursor::TriggerRow> SimCursor::triggerRows(const QString& target) {
  const int dot = int(target.indexOf(u'.'));
  const QByteArray owner = target.left(dot).toUtf8(), table = target.mid(dot + 1).toUtf8();
  std::vector<TriggerRow> rows;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s_->d()->db,
                         "SELECT OWNER, TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, REFERENCING_NAMES, WHEN_CLAUSE, TRIGGER_BODY, ACTION_TYPE, "
                         "(SELECT STATUS FROM main.DBA_OBJECTS O WHERE O.OWNER = DBA_TRIGGERS.OWNER AND O.OBJECT_NAME = DBA_TRIGGERS.TRIGGER_NAME "
                         "AND O.OBJECT_TYPE = 'TRIGGER') FROM main.DBA_TRIGGERS WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND STATUS = 'ENABLED' AND BASE_OBJECT_TYPE = 'TABLE' "
                         "ORDER BY rowid",
                         -1, &st, nullptr) != SQLITE_OK)
    return rows;
  sqlite3_bind_text(st, 1, owner.constData(), owner.size(), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, table.constData(), table.size(), SQLITE_TRANSIENT);
  auto txt = [st](int i) { const auto* p = sqlite3_column_text(st, i); return p ? QString::fromUtf8(reinterpret_cast<const char*>(p)) : QString(); };
  while (sqlite3_step(st) == SQLITE_ROW) {
    TriggerRow r;
    r.t.owner = txt(0);
    r.t.name = txt(1);
    r.type = txt(2);
    r.events = txt(3);
    const QString refs = txt(4);
    static const QRegularExpression refRe(QStringLiteral("NEW AS (\\S+) OLD AS (\\S+)"));
    const auto m = refRe.match(refs);
    if (m.hasMatch()) { r.t.refNew = m.captured(1).toUpper(); r.t.refOld = m.captured(2).toUpper(); }
    r.t.when = txt(5);
    r.t.body = txt(6);
    r.action = txt(7);
    r.invalid = txt(8) == QLatin1String("INVALID");
    rows.push_back(r);
  }
  sqlite3_finalize(st);
  return rows;
}

std::vector<SimCursor::TriggerDef> SimCursor::triggersOf(const std::vector<TriggerRow>& rows, const QString& event, const QString& text,
                                                         QStringList& setColumns) {
  std::vector<TriggerDef> out;
  if (rows.empty()) return out;
  if (event == QLatin1String("MERGE")) refuse(QStringLiteral("MERGE on a table with triggers"), sql_);
  // the columns an UPDATE sets: names before "=" at the top level of its SET list
  if (event == QLatin1String("UPDATE")) {
    int depth = 0;
    bool inSet = false;
    QString prev;
    for (const auto& t : lex::tokenize(text)) {
      if (t.kind == lex::Tok::Space || t.kind == lex::Tok::Comment) continue;
      const QString w = t.text(text);
      if (t.kind == lex::Tok::Op && w == QLatin1String("(")) ++depth;
      if (t.kind == lex::Tok::Op && w == QLatin1String(")")) --depth;
      if (depth == 0 && t.kind == lex::Tok::Ident && w.compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0) inSet = true;
      if (depth == 0 && t.kind == lex::Tok::Ident && w.compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0) inSet = false;
      if (inSet && depth == 0 && t.kind == lex::Tok::Op && w == QLatin1String("=") && !prev.isEmpty()) setColumns << prev;
      prev = (t.kind == lex::Tok::Ident) ? w.toUpper() : t.kind == lex::Tok::QIdent ? w.mid(1, w.size() - 2) : QString();
    }
  }
  for (TriggerRow r : rows) {
    if (!r.events.split(QStringLiteral(" OR ")).contains(event)) continue;
    if (r.type == QLatin1String("COMPOUND")) refuse(QStringLiteral("compound triggers"), sql_);
    if (r.action == QLatin1String("CALL")) refuse(QStringLiteral("CALL triggers"), sql_);
    if (r.type.startsWith(QLatin1String("INSTEAD"))) continue;
    r.t.timing = r.type.startsWith(QLatin1String("BEFORE")) ? QStringLiteral("BEFORE") : QStringLiteral("AFTER");
    r.t.row = r.type.endsWith(QLatin1String("EACH ROW"));
    if (event == QLatin1String("UPDATE")) {
      // UPDATE OF c1, c2: only when the statement sets one of them
      sqlite3_stmt* cs = nullptr;
      sqlite3_prepare_v2(s_->d()->db, "SELECT COLUMN_NAME FROM main.DBA_TRIGGER_COLS WHERE TRIGGER_OWNER = ?1 AND TRIGGER_NAME = ?2 AND COLUMN_LIST = 'YES'",
                         -1, &cs, nullptr);
      QStringList listed;
      if (cs) {
        const QByteArray o = r.t.owner.toUtf8(), n = r.t.name.toUtf8();
        sqlite3_bind_text(cs, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(cs, 2, n.constData(), n.size(), SQLITE_TRANSIENT);
        while (sqlite3_step(cs) == SQLITE_ROW) listed << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(cs, 0)));
        sqlite3_finalize(cs);
      }
      bool hit = listed.isEmpty();
      for (const QString& c : listed) hit = hit || setColumns.contains(c);
      if (!hit) continue;
    }
    if (r.invalid) {
      // compiled again before it runs; the statement fails while it does not compile
      SimPlHost host(s_);
      if (!pl::triggerErrors(s_->d(), host, r.t.owner, r.t.name).empty())
        ora(4098, QStringLiteral("trigger '%1.%2' is invalid and failed re-validation").arg(r.t.owner, r.t.name), -1, sql_);
    }
    out.push_back(r.t);
  }
  return out;
}

void SimCursor::fireTrigger(const TriggerDef& t, const QString& target, const QString& event, const QStringList& setColumns,
                            const store::SessionStore::RowChange* row) {
  if (s_->triggerDepth_ > 32) ora(36, QStringLiteral("maximum number of recursive SQL levels (50) exceeded"), -1, sql_);
  SimPlHost host(s_);
  const int dot = int(target.indexOf(u'.'));
  const QString owner = target.left(dot), table = target.mid(dot + 1);
  std::vector<pl::HostBind> binds;
  std::vector<pl::SqlColumn> cols;
  pl::Value newRec, oldRec;
  if (row) {
    cols = host.tableColumns(owner, table);
    auto rt = std::make_shared<pl::RecordType>();
    for (const auto& c : cols) {
      rt->names << c.name;
      rt->types.push_back(c.type);
    }
    auto empty = [&] {
      pl::Value v;
      v.k = pl::Value::Rec;
      v.rec = std::make_shared<pl::Record>();
      v.rec->type = rt;
      v.rec->fields.resize(cols.size());
      return v;
    };
    newRec = empty();
    oldRec = empty();
    for (size_t i = 0; i < cols.size() && i < row->old.size(); ++i) oldRec.rec->fields[i] = plValueOf(row->old[i], cols[i].type);
    if (row->op != SQLITE_DELETE) {
      sqlite3_stmt* st = nullptr;
      const QString q = QStringLiteral("SELECT * FROM %1.%2 WHERE rowid = ?1").arg(sqlQuote(owner), sqlQuote(table));
      const QByteArray qb = q.toUtf8();
      if (sqlite3_prepare_v2(s_->conn(), qb.constData(), qb.size(), &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(st, 1, row->rowid);
        if (sqlite3_step(st) == SQLITE_ROW)
          for (int i = 0; i < int(cols.size()) && i < sqlite3_column_count(st); ++i)
            newRec.rec->fields[size_t(i)] = plValueOf(sqlite3_column_value(st, i), cols[size_t(i)].type);
      }
      sqlite3_finalize(st);
    }
    pl::HostBind nb;
    nb.name = t.refNew;
    nb.value = newRec.deep();
    nb.out = true;
    binds.push_back(nb);
    pl::HostBind ob;
    ob.name = t.refOld;
    ob.value = oldRec;
    binds.push_back(ob);
  }
  QString block = t.body.trimmed();
  if (!t.when.isEmpty()) {
    // WHEN names the rows without a colon
    QString when;
    int last = 0;
    const QString w = t.when;
    const auto toks = lex::tokenize(w);
    for (size_t i = 0; i < toks.size(); ++i) {
      const auto& k = toks[i];
      if (k.kind != lex::Tok::Ident) continue;
      const QString up = k.text(w).toUpper();
      if ((up == t.refNew || up == t.refOld) && i + 1 < toks.size() && toks[i + 1].kind == lex::Tok::Op && toks[i + 1].text(w) == QLatin1String(".")) {
        when += w.mid(last, k.pos - last) + u':' + up;
        last = k.pos + k.len;
      }
    }
    when += w.mid(last);
    block = QStringLiteral("BEGIN IF ") + when + QStringLiteral(" THEN ") + block + QStringLiteral(" END IF; END;");
  }
  pl::TriggerRun run;
  run.owner = t.owner;
  run.name = t.name;
  run.event = event;
  run.updateColumns = setColumns;
  const QString mutatingWas = s_->mutating_;
  if (row) s_->mutating_ = target;
  try {
    pl::runTrigger(host, block, binds, run);
  } catch (const pl::PlError& e) {
    s_->mutating_ = mutatingWas;
    QString text = e.message;
    for (const QString& l : e.stack) text += u'\n' + l;
    text += QStringLiteral("\nORA-04088: error during execution of trigger '%1.%2'").arg(t.owner, t.name);
    throw EOCINativeException(e.code, text, -1, sql_);
  }
  s_->mutating_ = mutatingWas;
  // what a BEFORE row trigger set in :NEW goes into the row
  if (!row || t.timing != QLatin1String("BEFORE") || row->op == SQLITE_DELETE) return;
  const pl::Value& after = binds[0].value;
  QStringList sets;
  std::vector<const pl::Value*> vals;
  for (size_t i = 0; i < cols.size(); ++i) {
    const pl::Value& a = after.rec->fields[i];
    const pl::Value& b = newRec.rec->fields[i];
    const bool same = (a.isNull() && b.isNull()) || (!a.isNull() && !b.isNull() && a.k == b.k && pl::compareValues(a, b, false) == 0);
    if (same) continue;
    sets << sqlQuote(cols[i].name) + QStringLiteral(" = ?%1").arg(vals.size() + 1);
    vals.push_back(&a);
  }
  if (sets.isEmpty()) return;
  const QString q = QStringLiteral("UPDATE %1.%2 SET %3 WHERE rowid = ?%4").arg(sqlQuote(owner), sqlQuote(table), sets.join(QStringLiteral(", "))).arg(vals.size() + 1);
  sqlite3* db = s_->conn();
  // inside a PL/SQL call's shared store transaction: a savepoint of it
  const bool inBatch = s_->batchOpen();
  runNative(inBatch ? QStringLiteral("SAVEPOINT \"kx$new\"") : QStringLiteral("BEGIN"));
  s_->store().beginCapture(true);
  sqlite3_stmt* st = nullptr;
  const QByteArray qb = q.toUtf8();
  int rc = sqlite3_prepare_v2(db, qb.constData(), qb.size(), &st, nullptr);
  if (rc == SQLITE_OK) {
    for (size_t i = 0; i < vals.size(); ++i) bindStored(st, int(i) + 1, *vals[i]);
    sqlite3_bind_int64(st, int(vals.size()) + 1, row->rowid);
    rc = sqlite3_step(st);
  }
  sqlite3_finalize(st);
  s_->store().endCapture();
  if (rc != SQLITE_DONE) {
    const QString m = QString::fromUtf8(sqlite3_errmsg(db));
    if (inBatch) {
      sqlite3_exec(db, "ROLLBACK TO \"kx$new\"", nullptr, nullptr, nullptr);
      sqlite3_exec(db, "RELEASE \"kx$new\"", nullptr, nullptr, nullptr);
    } else {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    throw EDbError(QStringLiteral("The stand-in server could not apply the trigger's :NEW values: %1").arg(m), EDbError::Unsupported);
  }
  s_->store().keep();
  runNative(inBatch ? QStringLiteral("RELEASE \"kx$new\"") : QStringLiteral("COMMIT"));
}

// A stored function called from SQL: SQLite calls this with the
// arguments; the PL/SQL runtime runs the function in the calling session.
void plFunctionInSql(sqlite3_context* c, int argc, sqlite3_value** argv) {
  auto* fn = static_cast<std::pair<SimSession*, QString>*>(sqlite3_user_data(c));
  SimSession* s = fn->first;
  std::vector<pl::HostBind> binds;
  pl::HostBind r;
  r.name = QStringLiteral("R");
  r.out = true;
  r.in = false;
  binds.push_back(r);
  QStringList marks;
  for (int i = 0; i < argc; ++i) {
    pl::HostBind b;
    b.name = QStringLiteral("A%1").arg(i + 1);
    sqlite3_value* v = argv[i];
    const int k = sqlite3_value_type(v);
    SimDecimal d;
    if (k == SQLITE_NULL) {
    } else if ((k == SQLITE_INTEGER || k == SQLITE_FLOAT || k == SQLITE_BLOB) && simDecimalOf(v, d)) {
      b.value = pl::Value::num(d);
    } else if (k == SQLITE_BLOB) {
      b.value.k = pl::Value::Bytes;
      b.value.raw = QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    } else {
      const QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
      static const QRegularExpression stored(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
      if (stored.match(t).hasMatch()) {
        const QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        b.value = pl::Value::date(QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch());
      } else {
        b.value = pl::Value::str(t);
      }
    }
    marks << u':' + b.name;
    binds.push_back(b);
  }
  const QString block = QStringLiteral("BEGIN :R := %1(%2); END;").arg(fn->second, marks.join(QStringLiteral(", ")));
  SimPlHost host(s);
  ++s->inQuery_;
  try {
    pl::runInQuery(host, block, binds);
  } catch (const pl::PlError& e) {
    --s->inQuery_;
    // the query treats NO_DATA_FOUND from a function as no value
    if (e.code == 1403 && !e.userException) {
      sqlite3_result_null(c);
      return;
    }
    QString text = e.message;
    // a unit that does not compile is reported as SQL reports it
    static const QRegularExpression invalidUnit(QStringLiteral("PLS-00905: object (?:[^.\\s]+\\.)?(\\S+) is invalid"));
    const auto bad = invalidUnit.match(text);
    if (e.code == 6550 && bad.hasMatch()) {
      const QByteArray t = QStringLiteral("ORA-06575: Package or function %1 is in an invalid state").arg(bad.captured(1)).toUtf8();
      sqlite3_result_error(c, t.constData(), t.size());
      return;
    }
    // the block around the call is the stand-in's own: its line is not shown
    for (const QString& l : e.stack)
      if (!l.startsWith(QLatin1String("ORA-06512: at line "))) text += u'\n' + l;
    const QByteArray m = text.toUtf8();
    sqlite3_result_error(c, m.constData(), m.size());
    return;
  } catch (const EDbError& e) {
    --s->inQuery_;
    const QByteArray m = e.message().toUtf8();
    sqlite3_result_error(c, m.constData(), m.size());
    return;
  }
  --s->inQuery_;
  const pl::Value& v = binds[0].value;
  switch (v.k) {
    case pl::Value::Null: sqlite3_result_null(c); break;
    case pl::Value::Num: simDecimalResult(c, v.n); break;
    case pl::Value::Date: {
      const QByteArray t = QDateTime::fromMSecsSinceEpoch(v.ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
      sqlite3_result_text(c, t.constData(), t.size(), SQLITE_TRANSIENT);
      break;
    }
    case pl::Value::Bytes: sqlite3_result_blob(c, v.raw.constData(), v.raw.size(), SQLITE_TRANSIENT); break;
    case pl::Value::Str: {
      const QByteArray t = v.s.toUtf8();
      sqlite3_result_text(c, t.constData(), t.size(), SQLITE_TRANSIENT);
      break;
    }
    default: sqlite3_result_error(c, "ORA-00902: invalid datatype", -1); break;
  }
}

bool SimCursor::registerStoredFunction(const QString& name) {
  SimPlHost host(s_);
  const pl::StoredInfo si = host.findStored(QString(), name.toUpper());
  if (!si.found || si.type != QLatin1String("FUNCTION")) return false;
  return registerCall(name, QStringLiteral("\"%1\".\"%2\"").arg(si.owner, si.name));
}

bool SimCursor::registerCall(const QString& word, const QString& callee) {
  // one per connection and name; it lives as long as the connection
  static std::mutex keep;
  static std::vector<std::unique_ptr<std::pair<SimSession*, QString>>> owned;
  std::lock_guard<std::mutex> g(keep);
  owned.push_back(std::make_unique<std::pair<SimSession*, QString>>(s_, callee));
  const QByteArray n = word.toUtf8();
  return sqlite3_create_function_v2(s_->conn(), n.constData(), -1, SQLITE_UTF8, owned.back().get(), plFunctionInSql, nullptr, nullptr, nullptr) ==
         SQLITE_OK;
}

// Oracle reads X.F(...) as a function F of the package X in the current
// schema when there is one, else as the top-level function F of the schema
// X; S.P.F(...) is the function F of the package P of the schema S. A name
// that resolves to none of these is left to the statement's own checks
// (the built-in packages among them).
QString SimCursor::qualifiedCalls(const QString& text) {
  if (!text.contains(u'.')) return text;   // no qualified name at all
  const auto toks = lex::tokenize(text);
  std::vector<const lex::Token*> sig;
  for (const auto& t : toks)
    if (t.kind != lex::Tok::Space && t.kind != lex::Tok::Comment) sig.push_back(&t);
  auto isName = [&](size_t i) { return i < sig.size() && (sig[i]->kind == lex::Tok::Ident || sig[i]->kind == lex::Tok::QIdent); };
  auto isOp = [&](size_t i, const char* o) { return i < sig.size() && sig[i]->kind == lex::Tok::Op && sig[i]->text(text) == QLatin1String(o); };
  auto word = [&](size_t i) {
    const QString w = sig[i]->text(text);
    return sig[i]->kind == lex::Tok::QIdent ? w.mid(1, w.size() - 2) : w.toUpper();
  };
  SimPlHost host(s_);
  auto isUser = [&](const QString& n) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s_->d()->db, "SELECT 1 FROM main.DBA_USERS WHERE USERNAME = ?1", -1, &st, nullptr);
    const QByteArray nb = n.toUtf8();
    sqlite3_bind_text(st, 1, nb.constData(), nb.size(), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
  };
  // whether the package header declares a function of that name
  auto packageFunction = [&](const pl::StoredInfo& si, const QString& f) {
    try {
      pl::Unit u;
      pl::parsePackage(u, host.storedSource(si.owner, si.name, QStringLiteral("PACKAGE")), QString());
      auto it = u.top->names.constFind(f);
      if (it == u.top->names.constEnd() || it->kind != pl::Decl::Sub) return false;
      for (const pl::SubDecl* sd : it->subs)
        if (sd->function) return true;
    } catch (const pl::PlError&) {
      // a package header that does not compile: the call reports the package invalid
      return true;
    }
    return false;
  };
  auto invalid = [&](const QStringList& parts, int pos) {
    QStringList q;
    for (const QString& p : parts) q << u'"' + p + u'"';
    ora(904, QStringLiteral("%1: invalid identifier").arg(q.join(u'.')), pos, sql_);
  };
  // the store's name for a call of `callee`, registered at its first use
  auto storeName = [&](const QString& callee) {
    QString& w = s_->sqlFunctionNames_[callee];
    if (w.isEmpty()) {
      w = QStringLiteral("KX_SQLFN%1").arg(s_->sqlFunctionNames_.size());
      registerCall(w, callee);
    }
    return w;
  };
  QString out;
  int last = 0;
  for (size_t i = 0; i < sig.size(); ++i) {
    if (!isName(i) || (i > 0 && isOp(i - 1, "."))) continue;
    size_t j = i;
    QStringList parts{word(i)};
    while (isOp(j + 1, ".") && isName(j + 2) && parts.size() < 4) {
      parts << word(j + 2);
      j += 2;
    }
    // DBMS_RANDOM's functions: the runtime answers them, once per row
    const bool sysQualified = parts.size() == 3 && parts[0] == QLatin1String("SYS");
    const bool randomFn = (parts.size() == 2 || sysQualified) && parts[parts.size() - 2] == QLatin1String("DBMS_RANDOM") &&
                          (parts.back() == QLatin1String("VALUE") || parts.back() == QLatin1String("STRING") ||
                           parts.back() == QLatin1String("NORMAL") || parts.back() == QLatin1String("RANDOM"));
    if (randomFn && !isOp(j + 1, "(")) {
      const pl::StoredInfo own = sysQualified ? pl::StoredInfo() : host.findStored(QString(), parts[0]);
      if (own.found && own.owner != QLatin1String("SYS")) continue;
      // written without an argument list: a call of no arguments
      const QString callee = QStringLiteral("DBMS_RANDOM.") + parts.back();
      out += text.mid(last, sig[i]->pos - last) + storeName(callee) + QStringLiteral("()");
      last = sig[j]->pos + sig[j]->len;
      i = j;
      continue;
    }
    if (parts.size() < 2 || parts.size() > 3) continue;
    if (!isOp(j + 1, "(")) {
      // written without an argument list: a function callable without
      // arguments, unless the first name is a table or alias of the statement
      // (a column takes precedence)
      if (i > 0 && sig[i - 1]->kind == lex::Tok::Ident) {
        const QString before = sig[i - 1]->text(text).toUpper();
        if (before == QLatin1String("FROM") || before == QLatin1String("JOIN") || before == QLatin1String("INTO") || before == QLatin1String("UPDATE"))
          continue;
      }
      bool named = false;
      for (size_t k = 0; k < sig.size() && !named; ++k)
        named = isName(k) && !isOp(k + 1, ".") && word(k) == parts[0];
      if (named) continue;
      QString owner, package;
      if (parts.size() == 3) {
        const pl::StoredInfo pkg = isUser(parts[0]) && parts[0] != QLatin1String("SYS") ? host.findStored(parts[0], parts[1]) : pl::StoredInfo();
        if (!pkg.found || pkg.type != QLatin1String("PACKAGE")) continue;
        owner = pkg.owner, package = pkg.name;
      } else {
        const pl::StoredInfo pkg = host.findStored(QString(), parts[0]);
        if (pkg.found && pkg.type == QLatin1String("PACKAGE") && pkg.owner != QLatin1String("SYS")) {
          owner = pkg.owner, package = pkg.name;
        } else if (!pkg.found && isUser(parts[0]) && parts[0] != QLatin1String("SYS")) {
          const pl::StoredInfo fn = host.findStored(parts[0], parts[1]);
          if (!fn.found || fn.type != QLatin1String("FUNCTION")) continue;
          owner = fn.owner;
        } else {
          continue;
        }
      }
      if (!sql::callableWithoutArguments(s_->conn(), owner, package, parts.back())) continue;
      const QString callee = package.isEmpty() ? QStringLiteral("\"%1\".\"%2\"").arg(owner, parts.back())
                                               : QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(owner, package, parts.back());
      out += text.mid(last, sig[i]->pos - last) + storeName(callee) + QStringLiteral("()");
      last = sig[j]->pos + sig[j]->len;
      i = j;
      continue;
    }
    if (isOp(j + 2, "+") && isOp(j + 3, ")")) continue;   // an outer-join column, t.c(+)
    if (i > 0 && sig[i - 1]->kind == lex::Tok::Ident) {
      // a table and its column list: INSERT INTO s.t (...)
      const QString before = sig[i - 1]->text(text).toUpper();
      if (before == QLatin1String("INTO") || before == QLatin1String("FROM") || before == QLatin1String("JOIN") || before == QLatin1String("UPDATE"))
        continue;
    }
    QString callee;
    if (parts.size() == 2) {
      const pl::StoredInfo pkg = host.findStored(QString(), parts[0]);
      if (randomFn && (!pkg.found || pkg.owner == QLatin1String("SYS"))) {
        callee = QStringLiteral("DBMS_RANDOM.") + parts[1];
      } else if (pkg.found && pkg.type == QLatin1String("PACKAGE") && pkg.owner != QLatin1String("SYS")) {
        if (!packageFunction(pkg, parts[1])) invalid(parts, sig[i]->pos);
        callee = QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(pkg.owner, pkg.name, parts[1]);
      } else if (!pkg.found && isUser(parts[0]) && parts[0] != QLatin1String("SYS")) {
        const pl::StoredInfo fn = host.findStored(parts[0], parts[1]);
        if (!fn.found || fn.type != QLatin1String("FUNCTION")) invalid(parts, sig[i]->pos);
        callee = QStringLiteral("\"%1\".\"%2\"").arg(fn.owner, fn.name);
      } else if (!pkg.found && !parts[0].startsWith(QLatin1String("DBMS_")) && !parts[0].startsWith(QLatin1String("UTL_")) &&
                 !parts[0].startsWith(QLatin1String("SYS")) && !parts[0].startsWith(QLatin1String("OWA"))) {
        // neither a package nor a schema
        invalid(parts, sig[i]->pos);
      }
    } else if (randomFn) {
      callee = QStringLiteral("DBMS_RANDOM.") + parts[2];
    } else if (isUser(parts[0]) && parts[0] != QLatin1String("SYS")) {
      const pl::StoredInfo pkg = host.findStored(parts[0], parts[1]);
      if (!pkg.found || pkg.type != QLatin1String("PACKAGE") || !packageFunction(pkg, parts[2])) invalid(parts, sig[i]->pos);
      callee = QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(pkg.owner, pkg.name, parts[2]);
    }
    if (callee.isEmpty()) continue;
    out += text.mid(last, sig[i]->pos - last) + storeName(callee);
    last = sig[j]->pos + sig[j]->len;
    i = j;
  }
  if (last == 0) return text;
  return out + text.mid(last);
}

// A block or CALL: run by the PL/SQL runtime with the caller's binds; an
// error it does not handle reaches the client with its ORA-06512 lines.
void SimCursor::checkCreatedUnit(drv::ExecResult& res) {
  if (res.infoCode != 0) return;   // stored with errors already
  // CREATE [OR REPLACE] [EDITIONABLE | NONEDITIONABLE] PROCEDURE | FUNCTION | PACKAGE BODY [schema.]name
  QStringList w;
  for (const auto& t : lex::tokenize(sql_)) {
    if (t.kind == lex::Tok::Space || t.kind == lex::Tok::Comment) continue;
    const QString x = t.text(sql_);
    w << (t.kind == lex::Tok::QIdent ? x : x.toUpper());
    if (w.size() >= 9) break;
  }
  qsizetype k = 1;
  const bool alter = w.value(0) == QLatin1String("ALTER");
  if (w.value(0) != QLatin1String("CREATE") && !alter) return;
  if (w.value(k) == QLatin1String("OR") && w.value(k + 1) == QLatin1String("REPLACE")) k += 2;
  if (w.value(k) == QLatin1String("EDITIONABLE") || w.value(k) == QLatin1String("NONEDITIONABLE")) ++k;
  QString type = w.value(k);
  if (type == QLatin1String("PACKAGE") && w.value(k + 1) == QLatin1String("BODY") && !alter) type = QStringLiteral("PACKAGE BODY"), ++k;
  else if (type != QLatin1String("PROCEDURE") && type != QLatin1String("FUNCTION") && type != QLatin1String("TRIGGER") &&
           type != QLatin1String("PACKAGE"))
    return;
  auto unquote = [](const QString& n) { return n.startsWith(u'"') ? n.mid(1, n.size() - 2) : n; };
  QString owner = s_->ctx().schema, name = unquote(w.value(k + 1));
  qsizetype after = k + 2;
  if (w.value(k + 2) == QLatin1String(".")) {
    owner = name;
    name = unquote(w.value(k + 3));
    after = k + 4;
  }
  if (name.isEmpty()) return;
  auto withErrors = [&res] {
    res.infoCode = 24344;
    res.infoText = EOCINativeException::format(24344, QStringLiteral("success with compilation error"));
  };
  if (type == QLatin1String("PACKAGE") && (!alter || (w.value(after) == QLatin1String("COMPILE") && w.value(after + 1) != QLatin1String("BODY")))) {
    // the header first; CREATE PACKAGE compiles only it
    SimPlHost host(s_);
    if (!host.storedStatus(owner, name, type).isEmpty() && !pl::compileStoredPackageSpec(s_->d(), host, owner, name)) withErrors();
    if (!alter) return;
  }
  if (alter) {
    // ALTER ... COMPILE compiles the unit again (a package's body with it, or alone)
    if (w.value(after) != QLatin1String("COMPILE")) return;
    if (type == QLatin1String("PACKAGE")) {
      if (w.value(after + 1) == QLatin1String("SPECIFICATION")) return;
      type = QStringLiteral("PACKAGE BODY");
    }
    QString existing;
    {
      SimPlHost probe(s_);
      existing = probe.storedStatus(owner, name, type);
    }
    if (existing.isEmpty()) return;
  }
  SimPlHost host(s_);
  if (type == QLatin1String("TRIGGER")) {
    if (!pl::compileStoredTrigger(s_->d(), host, owner, name)) withErrors();
    return;
  }
  if (type == QLatin1String("PACKAGE BODY") && !pl::compileBodyAgainstSpec(s_->d(), host, owner, name)) {
    withErrors();
    return;
  }
  pl::PlError err;
  // only what the checker finds for certain: a query that is not a strong
  // cursor's row (PLS-00382); what else it reports before a call may be a
  // construct it does not take, which the call refuses by name
  bool valid = true;
  try {
    valid = pl::checkStoredUnit(host, owner, name, err, type);
  } catch (...) {
    return;   // what the check could not do is done by the first call
  }
  // the errors the checker finds for certain, each with the line Oracle adds after it
  static const QRegularExpression noted(QStringLiteral("ORA-06550: line \\d+, column \\d+:\\n(PLS-\\d+|PL/SQL: ORA-\\d+): [^\\n]*\\nORA-06550: line \\d+, column \\d+:\\n[^\\n]*"));
  static const QStringList certain = {QStringLiteral("PLS-00201"), QStringLiteral("PLS-00302"), QStringLiteral("PLS-00306"), QStringLiteral("PLS-00320"),
                                      QStringLiteral("PLS-00364"), QStringLiteral("PLS-00382"),
                                      QStringLiteral("PLS-00394"), QStringLiteral("PLS-00403")};
  QString recorded;
  if (!valid) {
    for (auto it = noted.globalMatch(err.message); it.hasNext();) {
      const auto m = it.next();
      // the SQL front-end's errors in static SQL are the compiler's
      if (certain.contains(m.captured(1)) || m.captured(1).startsWith(QLatin1String("PL/SQL: ORA-"))) recorded += m.captured(0) + u'\n';
    }
  }
  if (recorded.isEmpty()) return;
  err.message = recorded;
  Server::Impl* d = s_->d();
  auto run = [d](const char* q, const QVariantList& args) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d->db, q, -1, &st, nullptr) != SQLITE_OK) return;
    for (int i = 0; i < args.size(); ++i) {
      if (args[i].typeId() == QMetaType::Int) {
        sqlite3_bind_int(st, i + 1, args[i].toInt());
      } else {
        const QByteArray b = args[i].toString().toUtf8();
        sqlite3_bind_text(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
      }
    }
    sqlite3_step(st);
    sqlite3_finalize(st);
  };
  // each "ORA-06550: line L, column C:" with its text is one row, as the compiler lists them
  static const QRegularExpression part(QStringLiteral("ORA-06550: line (\\d+), column (\\d+):\\n([^\\n]*)"));
  int seq = 0;
  for (auto it = part.globalMatch(err.message); it.hasNext();) {
    const auto m = it.next();
    const QString text = m.captured(3);
    const int number = text.startsWith(QLatin1String("PLS-")) ? text.mid(4, 5).toInt() : 0;
    run("INSERT INTO main.DBA_ERRORS (OWNER, NAME, TYPE, SEQUENCE, LINE, POSITION, TEXT, ATTRIBUTE, MESSAGE_NUMBER) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'ERROR', ?8)",
        {owner, name, type, ++seq, m.captured(1).toInt(), m.captured(2).toInt(), text, number});
  }
  if (!seq) return;
  run("UPDATE main.DBA_OBJECTS SET STATUS = 'INVALID' WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3", {owner, name, type});
  // an invalid unit is not described (as one created with errors); a
  // package's subprograms are described by its header, which stays
  if (type != QLatin1String("PACKAGE BODY")) {
    run("DELETE FROM main.DBA_ARGUMENTS WHERE OBJECT_ID = (SELECT OBJECT_ID FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3)",
        {owner, name, type});
    run("DELETE FROM main.DBA_PROCEDURES WHERE OWNER = ?1 AND OBJECT_NAME = ?2", {owner, name});
  }
  res.infoCode = 24344;
  res.infoText = EOCINativeException::format(24344, QStringLiteral("success with compilation error"));
}

bool SimCursor::runPlsql(std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt, std::unique_lock<std::recursive_mutex>* g) {
  std::vector<pl::HostBind> hb;
  for (const auto& b : binds) {
    pl::HostBind h;
    h.name = b.name.startsWith(u'"') ? b.name.mid(1, b.name.size() - 2) : b.name.toUpper();
    h.in = b.dir != ParamType::ptOutput && b.dir != ParamType::ptResult && b.type != FieldType::ftCursor;
    h.out = b.dir != ParamType::ptInput;
    h.size = b.size;
    const QVariant& v = b.value;
    if (h.in && !v.isNull()) {
      switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
          h.value = pl::Value::integer(v.toLongLong());
          break;
        case QMetaType::Double: case QMetaType::Float: {
          SimDecimal d;
          simDecimalParse(QString::number(v.toDouble(), 'g', 15), d);
          h.value = pl::Value::num(d);
          break;
        }
        case QMetaType::Bool: h.value = pl::Value::boolean(v.toBool()); break;
        case QMetaType::QDateTime: {
          QDateTime dt = v.toDateTime();
          h.value = pl::Value::date(QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch());
          break;
        }
        case QMetaType::QDate: h.value = pl::Value::date(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()); break;
        case QMetaType::QByteArray: h.value.k = pl::Value::Bytes; h.value.raw = v.toByteArray(); break;
        default: {
          const QString s = v.toString();
          SimDecimal d;
          const bool numeric = b.type == FieldType::ftFMTBcd || b.type == FieldType::ftBCD || b.type == FieldType::ftFloat ||
                               b.type == FieldType::ftInteger || b.type == FieldType::ftSmallint || b.type == FieldType::ftLargeint;
          if (numeric && simDecimalParse(s, d)) h.value = pl::Value::num(d);
          else if (b.type == FieldType::ftOraInterval) h.value = pl::Value::ofInterval(s);
          else h.value = pl::Value::str(s);
        }
      }
    }
    hb.push_back(std::move(h));
  }
  SimPlHost host(s_);
  host.lock_ = g;
  s_->forgetChecked();
  try {
    // the call's statements share one store transaction: it ends (and a
    // failed commit is raised) when the client's call ends
    pl::runAnonymous(host, sql_, hb);
  } catch (const pl::PlError& e) {
    QString text = e.message;
    for (const QString& l : e.stack) text += u'\n' + l;
    throw EOCINativeException(e.code, text, -1, sql_);
  }
  bool rows = false;
  bool closedCursor = false;
  for (size_t i = 0; i < binds.size() && i < hb.size(); ++i) {
    drv::BindValue& b = binds[i];
    if (b.dir == ParamType::ptInput) continue;
    const pl::Value& v = hb[i].value;
    if (b.type == FieldType::ftCursor) {
      b.value = QVariant();
      b.cursor.reset();
      const bool open = v.k == pl::Value::Cur && v.cur && v.cur->open;
      if (opt.cursorsApart) {
        // each cursor a result of its own, as a client's statement handle
        if (open) {
          auto own = std::make_shared<SimCursor>(s_);
          own->kind_ = StatementKind::skSelect;
          own->resultFromCursor(*v.cur);
          b.cursor = std::move(own);
        }
        continue;
      }
      // the first open cursor is the result the client fetches
      if (open) {
        if (!rows) resultFromCursor(*v.cur);
        rows = true;
      } else {
        closedCursor = true;
      }
      continue;
    }
    switch (v.k) {
      case pl::Value::Null: b.value = QVariant(); break;
      case pl::Value::Num:
        if (b.type == FieldType::ftString || b.type == FieldType::ftWideString || b.type == FieldType::ftFMTBcd || b.type == FieldType::ftBCD) {
          b.value = simDecimalText(v.n, b.type != FieldType::ftFMTBcd && b.type != FieldType::ftBCD);
        } else if (v.n.scale == 0 && v.n.mant >= std::numeric_limits<qint64>::min() && v.n.mant <= std::numeric_limits<qint64>::max()) {
          b.value = qlonglong(v.n.mant);
        } else {
          b.value = simDecimalToDouble(v.n);
        }
        break;
      case pl::Value::Str: b.value = v.s; break;
      case pl::Value::Date: b.value = QDateTime::fromMSecsSinceEpoch(v.ms, Qt::UTC); break;
      case pl::Value::Bool: b.value = v.b; break;
      case pl::Value::Bytes: b.value = v.raw; break;
      default: b.value = QVariant(); break;
    }
  }
  if (opt.autoCommit) s_->finish(true);
  // a cursor bind the block left unopened has no result to describe, as with OCI
  if (!rows && closedCursor) ora(24338, QStringLiteral("statement handle not executed"), -1, sql_);
  return rows;
}

// The rows an open cursor variable has left, as a result set of this cursor.
void SimCursor::resultFromCursor(const pl::CursorState& c) {
  for (const pl::SqlColumn& sc : c.rows.cols) {
    drv::ColumnDesc cd;
    describeType(sc.decl.isEmpty() ? QStringLiteral("VARCHAR2(4000)") : sc.decl, cd);
    cd.name = sc.name;
    cols_.push_back(cd);
  }
  for (size_t r = c.pos; r < c.rows.data.size(); ++r) {
    QVariantList row;
    for (const pl::Value& v : c.rows.data[r]) {
      switch (v.k) {
        case pl::Value::Num: row << simDecimalText(v.n, false); break;
        case pl::Value::Str: row << v.s; break;
        case pl::Value::Date: row << QDateTime::fromMSecsSinceEpoch(v.ms, Qt::UTC); break;
        case pl::Value::Bytes: row << v.raw; break;
        default: row << QVariant(); break;
      }
    }
    scripted_.push_back(std::move(row));
  }
  scriptedPos_ = 0;
  done_ = scripted_.empty();
}

bool SimCursor::runBuiltins(std::unique_lock<std::recursive_mutex>& g, std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt) {
  pkg::Session ps{s_->d(), s_->ctx(), s_->conn(), [this](bool commit) { s_->finish(commit); },
                  [this, &g](qint64 ms) {
                    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
                    while (!s_->cancelled() && std::chrono::steady_clock::now() < until) s_->d()->locks.changed.wait_until(g, until);
                    return !s_->cancelled();
                  },
                  [this] { ora(1013, QStringLiteral("user requested cancel of current operation"), -1, sql_); }};
  pkg::BlockHooks hooks;
  hooks.bind = [&binds](const QString& name) -> QVariant* {
    for (auto& b : binds)
      if (b.name.compare(name, Qt::CaseInsensitive) == 0) return &b.value;
    return nullptr;
  };
  hooks.evaluate = [this, &binds, &opt](const QString& expr) -> pkg::Value {
    SimCursor c(s_);
    c.quiet_ = true;
    c.prepare(QStringLiteral("SELECT ") + expr + QStringLiteral(" FROM DUAL"));
    std::vector<drv::BindValue> used = binds;
    c.execute(used, opt);
    if (!c.stmt_ || !c.pending_ || sqlite3_column_type(c.stmt_, 0) == SQLITE_NULL) return pkg::Value::null();
    const QString t = c.cols_.empty() ? QString() : c.cols_[0].oraType;
    if (simIsNumberValue(sqlite3_column_value(c.stmt_, 0))) return pkg::Value::of(pkg::Value::Number, simNumberText(sqlite3_column_value(c.stmt_, 0)));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(c.stmt_, 0)));
    QString dateText, zone;
    if (tz::split(text, dateText, zone)) return pkg::Value::of(pkg::Value::TimestampTz, text);
    if (t == QLatin1String("DATE") || t == QLatin1String("TIMESTAMP")) return pkg::Value::of(pkg::Value::Timestamp, text);
    return pkg::Value::of(sqlite3_column_type(c.stmt_, 0) == SQLITE_TEXT ? pkg::Value::Text : pkg::Value::Number, text);
  };
  return pkg::runBuiltinBlock(ps, sql_, hooks);
}

// How long a statement waits for a lock, and how it gives up.
SimCursor::WaitRule SimCursor::defaultWait() const {
  return WaitRule{qint64(std::max(0, s_->d()->settings.lockWaitMs)), 0};
}

// Waits while holderNow() names a session holding what the statement needs;
// gives up with Oracle's error for the wait, on cancel, or when chosen to
// break a deadlock. The server's lock is released while it sleeps.
void SimCursor::waitUntilFree(std::unique_lock<std::recursive_mutex>& g, const std::function<int()>& holderNow, const QString& table, int tmMode,
                              WaitRule rule) {
  Server::Impl* d = s_->d();
  store::LockState& L = d->locks;
  const int me = s_->ctx().sid;
  const qint64 started = QDateTime::currentMSecsSinceEpoch();
  struct Leave {
    Server::Impl* d;
    int sid;
    ~Leave() {
      store::LockState& l = d->locks;
      const auto w = l.waits.find(sid);
      if (w == l.waits.end()) return;
      // the time waited, for V$SYSTEM_EVENT
      if (w->second.sinceMs) {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch() - w->second.sinceMs;
        (w->second.tmMode ? d->live.tableLockWaitMs : d->live.rowLockWaitMs) += ms;
      }
      l.waits.erase(w);
      l.changed.notify_all();
    }
  } leave{d, me};
  for (;;) {
    int holder = holderNow();
    // one that came earlier for the same holder goes first, as Oracle's queue has it
    if (!holder && L.earlierWaiter(me)) holder = L.waits[me].holder;
    if (!holder) return;
    if (s_->live().killed) s_->killedInCall(sql_);
    if (s_->cancelled()) ora(1013, QStringLiteral("user requested cancel of current operation"), -1, sql_);
    const auto w = L.waits.find(me);
    if (w != L.waits.end() && w->second.victim) ora(60, QStringLiteral("deadlock detected while waiting for resource"), -1, sql_);
    const qint64 waited = QDateTime::currentMSecsSinceEpoch() - started;
    // no limit of the stand-in's own: the wait lasts until the holder ends or the call is cancelled
    const bool limited = rule.code != 0 || rule.limitMs > 0;
    if (limited && waited >= rule.limitMs) {
      if (rule.code == 54) ora(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"), -1, sql_);
      if (rule.code == 30006) ora(30006, QStringLiteral("resource busy; acquire with WAIT timeout expired"), -1, sql_);
      refuse(QStringLiteral("waiting more than %1 ms for a row locked by session %2").arg(rule.limitMs).arg(holder), sql_);
    }
    store::LockState::Wait& wt = L.waits[me];
    if (!wt.sinceMs) {
      wt.sinceMs = QDateTime::currentMSecsSinceEpoch();
      wt.seq = L.nextWait++;
      if (tmMode == 0) {
        ++d->live.rowLockWaits;
        ++d->live.rowLockWaitsBy[table];
      } else {
        ++d->live.tableLockWaits;
      }
    }
    wt.holder = holder;
    wt.table = table;
    wt.tmMode = tmMode;
    L.closesCycle(me, holder);
    if (L.waits[me].victim) continue;
    s_->beforeUnlock();
    L.changed.wait_for(g, std::chrono::milliseconds(limited ? std::clamp<qint64>(rule.limitMs - waited, 1, 100) : 100));
  }
}

void SimCursor::takeTable(std::unique_lock<std::recursive_mutex>& g, const QString& table, int mode, WaitRule rule) {
  Server::Impl* d = s_->d();
  const int me = s_->ctx().sid;
  auto wanted = [d, table, me, mode] {
    const auto t = d->locks.tables.find(table);
    int held = 0;
    if (t != d->locks.tables.end()) {
      const auto m = t->second.find(me);
      if (m != t->second.end()) held = m->second.mode;
    }
    return store::tmConverted(held, mode);
  };
  waitUntilFree(g, [d, table, me, wanted] { return d->locks.tmConflict(table, wanted(), me); }, table, mode, rule);
  s_->store().lockTable(table, mode);
}

// LOCK TABLE: each table's lock in the mode asked, held to the end of the transaction.
void SimCursor::lockTables(std::unique_lock<std::recursive_mutex>& g) {
  Server::Impl* d = s_->d();
  store::LockTableStmt st;
  int code = 0;
  QString text, refused;
  if (!store::parseLockTable(sql_, st, code, text, refused)) {
    if (!refused.isEmpty()) refuse(refused, sql_);
    ora(code, text, -1, sql_);
  }
  const QString user = s_->ctx().user;
  std::vector<QString> keys;
  for (const auto& n : st.tables) {
    QString owner = n.owner, table = n.name;
    if (owner.isEmpty()) owner = d->ownerOf(n.name, table, s_->ctx().schema);
    if (owner.isEmpty() || !d->schemas.contains(owner) || !d->hasTable(owner, table)) ora(942, QStringLiteral("table or view does not exist"), offsetOf(sql_, n.name), sql_);
    {
      sqlite3_stmt* q = nullptr;
      const QString kind = QStringLiteral("SELECT type FROM \"%1\".sqlite_master WHERE name = ?1").arg(QString(owner).replace(u'"', QStringLiteral("\"\"")));
      bool view = false;
      if (sqlite3_prepare_v2(d->db, kind.toUtf8().constData(), -1, &q, nullptr) == SQLITE_OK) {
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(q, 1, t.constData(), t.size(), SQLITE_TRANSIENT);
        view = sqlite3_step(q) == SQLITE_ROW && QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))) == QLatin1String("view");
        sqlite3_finalize(q);
      }
      if (view) refuse(QStringLiteral("LOCK TABLE of a view"), sql_);
    }
    // the own schema's tables, LOCK ANY TABLE, or any object privilege on the table
    if (owner != user && user != QLatin1String("SYS") && !privs::hasSystemPrivilege(d, user, QStringLiteral("LOCK ANY TABLE"))) {
      bool ok = false;
      for (const char* p : {"SELECT", "INSERT", "UPDATE", "DELETE"})
        ok = ok || privs::mayAccess(d, user, owner, table, QString::fromLatin1(p));
      if (!ok) {
        if (!privs::canSee(d, user, owner, table, QStringLiteral("TABLE"))) ora(942, QStringLiteral("table or view does not exist"), offsetOf(sql_, n.name), sql_);
        ora(1031, QStringLiteral("insufficient privileges"), -1, sql_);
      }
    }
    keys.push_back(owner + u'.' + table);
  }
  const WaitRule rule = st.wait == store::LockTableStmt::NoWait ? WaitRule{0, 54}
                        : st.wait == store::LockTableStmt::Seconds ? WaitRule{qint64(st.seconds) * 1000, 30006}
                        : defaultWait();
  for (const QString& k : keys) takeTable(g, k, st.mode, rule);
}

// SET TRANSACTION begins the transaction: READ ONLY and SERIALIZABLE ones
// read as of this moment to their end.
void SimCursor::setTransaction() {
  store::SetTransactionStmt st;
  QString refused;
  if (!store::parseSetTransaction(sql_, st, refused)) refuse(refused.isEmpty() ? QStringLiteral("SET TRANSACTION") : refused, sql_);
  if (s_->store().inTransaction() || s_->store().transactionSet())
    ora(1453, QStringLiteral("SET TRANSACTION must be first statement of transaction"), -1, sql_);
  using K = store::SessionStore::TxKind;
  s_->store().setTransaction(st.readOnly ? K::ReadOnly : st.serializable ? K::Serializable : st.readCommitted ? K::ReadCommitted : K::ReadWrite);
}

// Finds the rows the statement is about to change or lock, as the
// statement's read sees them; while another session holds one of them the
// statement waits, or fails at once with NOWAIT. FOR UPDATE then takes the
// rows for this session.
void SimCursor::waitForRows(std::unique_lock<std::recursive_mutex>& g, const QString& text, const DialectContext& ctx,
                            const std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt, const stmt::ForUpdate& fu) {
  Server::Impl* d = s_->d();
  QString why;
  const QString probe = stmt::rowProbe(text, why);
  if (probe.isEmpty()) {
    if (fu.present) refuse(why, sql_);
    return;
  }
  Translated tr;
  try {
    tr = translate(probe, ctx);
  } catch (const ETranslate& e) {
    if (fu.present) refuse(e.what, sql_);
    return;
  }
  static const QRegularExpression target(QStringLiteral("FROM\\s+\"((?:[^\"]|\"\")+)\"\\.\"((?:[^\"]|\"\")+)\""));
  const auto m = target.match(tr.sql);
  if (!m.hasMatch()) {
    if (fu.present) refuse(QStringLiteral("FOR UPDATE of a dictionary view"), sql_);
    return;
  }
  const QString table = m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")) + u'.' +
                        m.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  const int me = s_->ctx().sid;
  auto othersHoldRows = [d, &table, me] {
    const auto t = d->locks.rows.find(table);
    if (t == d->locks.rows.end()) return false;
    for (const auto& [rid, sid] : t->second) if (sid != me) return true;
    return false;
  };
  if (fu.present && s_->store().readOnly()) refuse(QStringLiteral("SELECT FOR UPDATE in a READ ONLY transaction"), sql_);
  if (!fu.present && !othersHoldRows() && !s_->store().checksSerializable(table)) return;
  if (fu.wait == stmt::ForUpdate::SkipLocked) refuse(QStringLiteral("FOR UPDATE SKIP LOCKED"), sql_);
  const WaitRule rule = fu.wait == stmt::ForUpdate::NoWait ? WaitRule{0, 54}
                        : fu.wait == stmt::ForUpdate::Seconds ? WaitRule{qint64(fu.seconds) * 1000, 30006}
                        : defaultWait();
  if (fu.present && !opt.autoCommit) takeTable(g, table, store::TmRowExclusive, rule);
  const QString consistent = s_->store().readConsistent(sql::tagIntervalBinds(tr.sql, tr.bindOrder, intervalBindKinds(binds).keys()), false);
  std::vector<qint64> rows;
  auto holderNow = [&]() -> int {
    rows.clear();
    int holder = 0;
    sqlite3_stmt* st = nullptr;
    const QByteArray utf = consistent.toUtf8();
    if (sqlite3_prepare_v2(s_->conn(), utf.constData(), utf.size(), &st, nullptr) != SQLITE_OK) {
      if (fu.present) fail(SQLITE_ERROR);
      return 0;
    }
    std::swap(st, stmt_);
    bindAll(tr.bindOrder, binds, opt.iterations > 0 ? 0 : -1);
    std::swap(st, stmt_);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const qint64 r = sqlite3_column_int64(st, 0);
      rows.push_back(r);
      if (!holder) holder = d->locks.rowHolder(table, r, me);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) fail(rc);
    return holder;
  };
  waitUntilFree(g, holderNow, table, 0, rule);
  // a serializable transaction's rows as it sees them, changed by a commit since it began
  s_->store().checkSerializable(table, rows);
  if (fu.present && !opt.autoCommit) s_->store().lockRows(table, rows);
}
}  // namespace kx::db::sim::simdrv
