// The stand-in's driver: sessions and cursors over a Server.
#include "platform/db/sim/simcursor.h"
#include "platform/db/dberror.h"
#include "platform/db/driver.h"
#include "platform/db/rowstore.h"
#include "platform/db/sqllex.h"
#include "platform/db/sim/sql/interval.h"
#include "platform/db/sim/intervalbinds.h"
#include "platform/db/sim/instance/dependencies.h"
#include "platform/db/sim/instance/redolog.h"
#include "platform/db/sim/instance/rollback.h"
#include "platform/db/sim/instance/pluggable.h"
#include <exception>
#include "platform/db/sim/instance/rds.h"
#include "platform/db/sim/ddl/simddl.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/sql/simnumber.h"
#include "platform/db/sim/security/simprivs.h"
#include "platform/db/sim/sql/simstatements.h"
#include "platform/db/sim/sql/rowid.h"
#include "platform/db/sim/plsql/interp.h"
#include "platform/db/sim/plsql/plparser.h"
#include "platform/db/sim/sql/simtimezone.h"
#include "platform/db/sim/packages/blockrun.h"
#include "platform/db/sim/packages/plbridge.h"
#include "platform/db/sim/sql/frontend.h"
#include "platform/db/sim/sql/storecatalog.h"
#include "platform/db/sim/store/lockstmt.h"
#include "platform/db/sim/store/storefile.h"
#include "platform/db/sim/store/txn.h"
#include <QDateTime>
#include <QDir>
#include <QThread>
#include <thread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <sqlite3.h>
#include <charconv>
#include <limits>
#include <cstring>
#include <map>

namespace kx::db::sim {

namespace {

std::mutex& dbMutex() { static std::mutex m; return m; }

std::map<QString, std::shared_ptr<Server>>& databases() { static std::map<QString, std::shared_ptr<Server>> m; return m; }

}  // namespace

namespace simdrv {


// DDL runs on the server's own connection, so a session's connection may
// still hold the table layouts from before it. SQLite notices that when a
// statement runs, but not when one fails to prepare against the old layout
// (an INSERT without a column list): reading each schema's catalogue makes
// the connection check its schemas and load the changed ones.
void simReloadChangedSchemas(sqlite3* db) {
  QStringList names;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW)
      names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  sqlite3_finalize(st);
  for (const QString& n : names) {
    if (n == QLatin1String("temp")) continue;
    const QByteArray q =
        QStringLiteral("SELECT 1 FROM \"%1\".sqlite_master LIMIT 1").arg(QString(n).replace(u'"', QStringLiteral("\"\""))).toUtf8();
    sqlite3_exec(db, q.constData(), nullptr, nullptr, nullptr);
  }
}
QString sqlQuote(const QString& n) { return u'"' + QString(n).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

StatementKind classify(const QString& sql) {
  const QString k = lex::firstKeyword(sql);
  if (k == QLatin1String("SELECT") || k == QLatin1String("WITH")) return StatementKind::skSelect;
  if (k == QLatin1String("INSERT") || k == QLatin1String("UPDATE") || k == QLatin1String("DELETE") || k == QLatin1String("MERGE"))
    return StatementKind::skDML;
  if (k == QLatin1String("BEGIN") || k == QLatin1String("DECLARE") || k == QLatin1String("CALL")) return StatementKind::skPLSQL;
  static const QSet<QString> ddl = {QStringLiteral("CREATE"), QStringLiteral("ALTER"), QStringLiteral("DROP"), QStringLiteral("TRUNCATE"),
                                    QStringLiteral("GRANT"), QStringLiteral("REVOKE"), QStringLiteral("COMMENT"), QStringLiteral("RENAME"),
                                    QStringLiteral("ANALYZE"), QStringLiteral("AUDIT"), QStringLiteral("NOAUDIT"), QStringLiteral("PURGE"),
                                    QStringLiteral("FLASHBACK"), QStringLiteral("ASSOCIATE"), QStringLiteral("DISASSOCIATE")};
  if (ddl.contains(k)) return StatementKind::skDDL;
  return StatementKind::skOther;
}

QString bindText(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QStringLiteral("(null)");
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  if (v.typeId() == QMetaType::QByteArray) return QString::fromLatin1(v.toByteArray().toHex().toUpper());
  return v.toString();
}

// Oracle type text -> field description
void describeType(const QString& declIn, drv::ColumnDesc& c) {
  const QString decl = declIn.toUpper().trimmed();
  auto num = [&](int which) -> int {
    const int a = decl.indexOf(u'('), b = decl.indexOf(u')');
    if (a < 0 || b < a) return -1;
    const QStringList parts = decl.mid(a + 1, b - a - 1).split(u',');
    if (which >= parts.size()) return -1;
    QString p = parts[which].trimmed();
    p = p.section(u' ', 0, 0);
    bool ok = false;
    const int n = p.toInt(&ok);
    return ok ? n : -1;
  };
  QString base = decl.section(u'(', 0, 0).trimmed();
  bool charSem = false;
  if (base.endsWith(QLatin1String("_CHAR"))) { base.chop(5); charSem = true; }
  if (base.endsWith(QLatin1String("_TZ")) || base.endsWith(QLatin1String("_LTZ"))) base = base.section(u'_', 0, 0);
  c.oraType = base;
  if (base == QLatin1String("VARCHAR2") || base == QLatin1String("VARCHAR") || base == QLatin1String("CHAR")) {
    const int n = std::max(1, num(0));
    const bool chars = charSem || decl.contains(QLatin1String(" CHAR)"));
    c.type = base == QLatin1String("CHAR") ? FieldType::ftFixedChar : FieldType::ftString;
    c.byteSize = chars ? n * 4 : n;
    c.charSize = n;
  } else if (base == QLatin1String("NVARCHAR2") || base == QLatin1String("NCHAR")) {
    const int n = std::max(1, num(0));
    c.type = base == QLatin1String("NCHAR") ? FieldType::ftFixedWideChar : FieldType::ftWideString;
    c.byteSize = n * 2;
    c.charSize = n;
  } else if (base == QLatin1String("NUMBER") || base == QLatin1String("INTEGER")) {
    c.type = FieldType::ftFMTBcd;
    c.oraType = QStringLiteral("NUMBER");
    c.precision = num(0) < 0 ? 38 : num(0);
    c.scale = num(1) < 0 ? (num(0) < 0 && base == QLatin1String("NUMBER") ? 0 : 0) : num(1);
  } else if (base == QLatin1String("FLOAT") || base == QLatin1String("BINARY_FLOAT") || base == QLatin1String("BINARY_DOUBLE")) {
    c.type = FieldType::ftFloat;
  } else if (base == QLatin1String("DATE")) {
    c.type = FieldType::ftDateTime;
  } else if (base.startsWith(QLatin1String("TIMESTAMP"))) {
    c.type = FieldType::ftOraTimeStamp;
    c.oraType = QStringLiteral("TIMESTAMP");
  } else if (base.startsWith(QLatin1String("INTERVAL"))) {
    c.type = FieldType::ftOraInterval;
  } else if (base == QLatin1String("CLOB") || base == QLatin1String("NCLOB")) {
    c.type = FieldType::ftOraClob;
  } else if (base == QLatin1String("BLOB")) {
    c.type = FieldType::ftOraBlob;
  } else if (base == QLatin1String("LONG")) {
    c.type = FieldType::ftMemo;
  } else if (base == QLatin1String("LONG RAW")) {
    c.type = FieldType::ftBlob;
  } else if (base == QLatin1String("RAW")) {
    c.type = FieldType::ftVarBytes;
    c.byteSize = std::max(1, num(0));
  } else if (base == QLatin1String("ROWID")) {
    c.type = FieldType::ftString;
    c.byteSize = c.charSize = 18;
  } else {
    c.type = FieldType::ftString;
    c.byteSize = c.charSize = 4000;
    c.oraType = QStringLiteral("VARCHAR2");
  }
}

// "SCHEMA.TABLE" a translated INSERT, UPDATE, DELETE or MERGE changes.
QString dmlTarget(const QString& translated) {
  static const QRegularExpression target(QStringLiteral("^\\s*(?:INSERT\\s+(?:OR\\s+\\w+\\s+)?INTO|UPDATE|DELETE\\s+FROM|MERGE\\s+INTO)\\s+"
                                                        "\"((?:[^\"]|\"\")+)\"\\.\"((?:[^\"]|\"\")+)\""),
                                         QRegularExpression::CaseInsensitiveOption);
  const auto m = target.match(translated);
  if (!m.hasMatch()) return {};
  const QString schema = m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  if (schema == QLatin1String("main") || schema == QLatin1String("temp")) return {};
  return schema + u'.' + m.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

// Finds where an identifier occurs in the statement, for the error offset.
int offsetOf(const QString& sql, const QString& ident) {
  for (const auto& t : lex::tokenize(sql)) {
    if ((t.kind == lex::Tok::Ident || t.kind == lex::Tok::QIdent) &&
        t.text(sql).remove(u'"').compare(ident, Qt::CaseInsensitive) == 0)
      return t.pos;
  }
  return -1;
}

void SimCursor::fail(int rc, const QString& message) {
  Server::Impl* d = s_->d();
  const QString msg = message.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(s_->conn())) : message;
  if (rc == SQLITE_INTERRUPT || msg == QLatin1String("interrupted"))
    ora(1013, QStringLiteral("user requested cancel of current operation"), -1, sql_);
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED || msg.startsWith(QLatin1String("database is locked"))) {
    // a query of this session still open reads the store as it was when it began
    refuse(QStringLiteral("changing rows while a query of the same session that began before another session's commit is still open"), sql_);
  }
  if (msg.startsWith(QLatin1String("ORA-"))) {
    const int code = msg.mid(4, 5).toInt();
    throw EOCINativeException(code, msg, -1, sql_);
  }
  // nesting the store's parser cannot take in a form the front-end leaves to the older translation
  if (msg == QLatin1String("parser stack overflow") || msg.startsWith(QLatin1String("Expression tree is too large")))
    refuse(QStringLiteral("nesting this deep in this statement"), sql_);
  if (msg.startsWith(QLatin1String("no such table: "))) {
    // a view whose query no longer compiles (a table of it was dropped) has errors
    for (const QString& ref : instance::queryReferences(sql_)) {
      const QString owner = ref.contains(u'.') ? ref.section(u'.', 0, 0) : s_->ctx().schema;
      const QString name = ref.contains(u'.') ? ref.section(u'.', 1) : ref;
      sqlite3_stmt* st = nullptr;
      bool invalid = false;
      if (sqlite3_prepare_v2(s_->conn(), "SELECT 1 FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'VIEW' AND STATUS = 'INVALID'",
                             -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray o = owner.toUtf8(), n = name.toUtf8();
        sqlite3_bind_text(st, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, n.constData(), n.size(), SQLITE_TRANSIENT);
        invalid = sqlite3_step(st) == SQLITE_ROW;
      }
      sqlite3_finalize(st);
      if (invalid) ora(4063, QStringLiteral("view \"%1.%2\" has errors").arg(owner, name), -1, sql_);
    }
    const QString t = msg.mid(15).section(u'.', -1);
    ora(942, QStringLiteral("table or view does not exist"), offsetOf(sql_, t), sql_);
  }
  if (msg.startsWith(QLatin1String("no such column: "))) {
    const QStringList parts = msg.mid(16).split(u'.');
    QStringList quoted;
    for (const QString& p : parts) quoted << u'"' + p + u'"';
    ora(904, quoted.join(u'.') + QStringLiteral(": invalid identifier"), offsetOf(sql_, parts.last()), sql_);
  }
  if (msg.startsWith(QLatin1String("ambiguous column name: "))) ora(918, QStringLiteral("column ambiguously defined"), offsetOf(sql_, msg.mid(23).section(u'.', -1)), sql_);
  // the schema of the statement's target table
  auto targetOwner = [this]() -> QString {
    static const QRegularExpression target(QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM|DELETE)\\s+\"((?:[^\"]|\"\")+)\"\\."),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = target.match(translated_);
    return m.hasMatch() ? m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")) : s_->ctx().user;
  };
  if (msg.startsWith(QLatin1String("UNIQUE constraint failed")) || msg.startsWith(QLatin1String("PRIMARY KEY must be unique"))) {
    // "T.A, T.B": the key whose columns these are
    QString table;
    QStringList failed;
    for (const QString& part : msg.section(u':', 1).trimmed().split(QStringLiteral(", "))) {
      table = part.section(u'.', 0, 0);
      failed << part.section(u'.', 1);
    }
    failed.sort();
    const QString wanted = targetOwner();
    QString owner = wanted, cons = QStringLiteral("SYS_C0000000");
    std::vector<std::pair<QString, QString>> keys;
    std::map<std::pair<QString, QString>, QStringList> columns;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s_->conn(), "SELECT C.OWNER, C.CONSTRAINT_NAME, CC.COLUMN_NAME FROM main.DBA_CONSTRAINTS C JOIN main.DBA_CONS_COLUMNS CC "
                                   "ON CC.OWNER = C.OWNER AND CC.CONSTRAINT_NAME = C.CONSTRAINT_NAME WHERE C.TABLE_NAME = ?1 AND C.CONSTRAINT_TYPE IN ('P','U') "
                                   "AND C.STATUS = 'ENABLED' ORDER BY C.CONSTRAINT_TYPE, C.CONSTRAINT_NAME", -1, &st, nullptr);
    const QByteArray tb = table.toUtf8();
    sqlite3_bind_text(st, 1, tb.constData(), tb.size(), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::pair<QString, QString> k{QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                                          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))};
      if (!columns.count(k)) keys.push_back(k);
      columns[k] << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    }
    sqlite3_finalize(st);
    int best = -1;
    for (const auto& k : keys) {
      QStringList c = columns[k];
      c.sort();
      const int score = (c == failed ? 2 : 0) + (k.first == wanted ? 1 : 0);
      if (score > best) { best = score; owner = k.first; cons = k.second; }
    }
    ora(1, QStringLiteral("unique constraint (%1.%2) violated").arg(owner, cons), -1, sql_);
  }
  if (msg.startsWith(QLatin1String("NOT NULL constraint failed: "))) {
    const QString tc = msg.mid(28);
    if (lex::firstKeyword(sql_) == QLatin1String("UPDATE"))
      ora(1407, QStringLiteral("cannot update (\"%1\".\"%2\".\"%3\") to NULL").arg(targetOwner(), tc.section(u'.', 0, 0), tc.section(u'.', 1)), -1, sql_);
    ora(1400, QStringLiteral("cannot insert NULL into (\"%1\".\"%2\".\"%3\")").arg(targetOwner(), tc.section(u'.', 0, 0), tc.section(u'.', 1)), -1, sql_);
  }
  if (msg.startsWith(QLatin1String("FOREIGN KEY constraint failed"))) {
    // SQLite does not say which: the target table's references, or the
    // references to it when rows of a parent go
    const QString verb = lex::firstKeyword(sql_);
    static const QRegularExpression target(QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM|DELETE)\\s+\"((?:[^\"]|\"\")+)\"\\.\"((?:[^\"]|\"\")+)\""),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = target.match(translated_);
    const bool parent = verb == QLatin1String("DELETE");
    QString cons;
    if (m.hasMatch()) {
      sqlite3_stmt* st = nullptr;
      const char* q = parent
          ? "SELECT C.OWNER, C.CONSTRAINT_NAME FROM main.DBA_CONSTRAINTS C, main.DBA_CONSTRAINTS P WHERE C.CONSTRAINT_TYPE = 'R' "
            "AND C.R_OWNER = P.OWNER AND C.R_CONSTRAINT_NAME = P.CONSTRAINT_NAME AND P.OWNER = ?1 AND P.TABLE_NAME = ?2"
          : "SELECT OWNER, CONSTRAINT_NAME FROM main.DBA_CONSTRAINTS WHERE CONSTRAINT_TYPE = 'R' AND OWNER = ?1 AND TABLE_NAME = ?2";
      if (sqlite3_prepare_v2(s_->conn(), q, -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray o = m.captured(1).toUtf8(), t = m.captured(2).toUtf8();
        sqlite3_bind_text(st, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, t.constData(), t.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
          cons = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + u'.' +
                 QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
      }
    }
    if (parent) ora(2292, QStringLiteral("integrity constraint (%1) violated - child record found").arg(cons), -1, sql_);
    ora(2291, QStringLiteral("integrity constraint (%1) violated - parent key not found").arg(cons), -1, sql_);
  }
  if (msg.startsWith(QLatin1String("CHECK constraint failed: "))) {
    const QString name = msg.mid(25).trimmed();
    QString owner = s_->ctx().user;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(s_->conn(), "SELECT OWNER FROM main.DBA_CONSTRAINTS WHERE CONSTRAINT_NAME = ?1 AND CONSTRAINT_TYPE = 'C'", -1, &st, nullptr) == SQLITE_OK) {
      const QByteArray n = name.toUtf8();
      sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) owner = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
    }
    ora(2290, QStringLiteral("check constraint (%1.%2) violated").arg(owner, name), -1, sql_);
  }
  if (msg.startsWith(QLatin1String("cannot modify ")) && msg.endsWith(QLatin1String(" because it is a view"))) {
    // the dictionary changes only through DDL; other views are not updatable here
    const QString v = msg.mid(14).section(u' ', 0, 0);
    if (d->mainTables.contains(v)) {
      if (!privs::isPublicDictionaryView(v) && !privs::canReadDictionary(d, s_->ctx().user)) ora(942, QStringLiteral("table or view does not exist"), offsetOf(sql_, v), sql_);
      ora(1031, QStringLiteral("insufficient privileges"), -1, sql_);
    }
    ora(1732, QStringLiteral("data manipulation operation not legal on this view"), -1, sql_);
  }
  {
    // INSERT ... SELECT whose query gives another number of columns
    static const QRegularExpression count(QStringLiteral("^table kx\\$i has (\\d+) values for (\\d+) columns"));
    const auto m = count.match(msg);
    if (m.hasMatch()) {
      if (m.captured(1).toInt() > m.captured(2).toInt()) ora(913, QStringLiteral("too many values"), -1, sql_);
      ora(947, QStringLiteral("not enough values"), -1, sql_);
    }
  }
  if (msg.startsWith(QLatin1String("no such savepoint")))
    ora(1086, QStringLiteral("savepoint '%1' never established in this session or is invalid").arg(msg.section(u':', 1).trimmed()), -1, sql_);
  // a function the store does not know: Oracle names it as it names any unknown identifier
  if (msg.startsWith(QLatin1String("no such function: "))) {
    const QString fn = msg.mid(18).trimmed();
    ora(904, QStringLiteral("\"%1\": invalid identifier").arg(fn.toUpper()), offsetOf(sql_, fn), sql_);
  }
  // the store's own words never reach the user
  const stmt::StoreFailure f = stmt::oracleFailure(msg);
  ora(f.code, f.text, -1, sql_);
}

void SimCursor::runNative(const QString& sql) {
  char* err = nullptr;
  if (sqlite3_exec(s_->conn(), sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
    sqlite3_free(err);
    fail(SQLITE_ERROR);
  }
}

bool SimCursor::heldKey(const QString& raw, const QString& target, const QStringList& bindOrder, const std::vector<drv::BindValue>& binds, int iteration) {
  if (target.isEmpty() || !raw.startsWith(QLatin1String("UNIQUE constraint failed: "))) return false;
  const QString schema = target.section(u'.', 0, 0), name = target.section(u'.', 1);
  QStringList cols;
  for (const QString& part : raw.section(u':', 1).trimmed().split(QStringLiteral(", "))) {
    if (part.section(u'.', 0, 0) != name) return false;
    cols << part.section(u'.', 1);
  }
  Server::Impl* d = s_->d();
  if (!d->locks.othersPending(target, s_->ctx().sid)) return false;
  // the statement again, into a table of the same columns and no keys: the rows it meant to write
  const QString text = QString::fromUtf8(sqlite3_sql(stmt_));
  if (text.contains(QLatin1String("kx_nextval"), Qt::CaseInsensitive)) return false;   // a second run would draw new numbers
  static const QRegularExpression into(QStringLiteral("^(\\s*INSERT\\s+INTO\\s+)\"(?:[^\"]|\"\")+\"\\.\"(?:[^\"]|\"\")+\""),
                                       QRegularExpression::CaseInsensitiveOption);
  const auto m = into.match(text);
  if (!m.hasMatch()) return false;
  const QString probe = QStringLiteral("kx$probe");
  runNative(QStringLiteral("DROP TABLE IF EXISTS temp.\"kx$probe\""));
  runNative(QStringLiteral("CREATE TEMP TABLE \"kx$probe\" AS SELECT * FROM \"%1\".\"%2\" WHERE 0")
                .arg(QString(schema).replace(u'"', QStringLiteral("\"\"")), QString(name).replace(u'"', QStringLiteral("\"\""))));
  const QString probeSql = m.captured(1) + QStringLiteral("temp.\"kx$probe\"") + text.mid(m.capturedEnd());
  sqlite3_stmt* mine = stmt_;
  sqlite3_stmt* other = nullptr;
  const QByteArray ps = probeSql.toUtf8();
  bool held = false;
  if (sqlite3_prepare_v2(s_->conn(), ps.constData(), ps.size(), &other, nullptr) == SQLITE_OK) {
    stmt_ = other;
    try {
      bindAll(bindOrder, binds, iteration);
      if (sqlite3_step(other) == SQLITE_DONE) held = s_->store().heldKeyConflict(schema, name, cols, probe);
    } catch (...) {
    }
    stmt_ = mine;
  }
  sqlite3_finalize(other);
  return held;
}

void SimCursor::bindAll(const QStringList& order, const std::vector<drv::BindValue>& binds, int iteration) {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  for (int i = 0; i < order.size(); ++i) {
    const drv::BindValue* b = nullptr;
    for (const auto& x : binds) if (x.name.compare(order[i], Qt::CaseInsensitive) == 0) { b = &x; break; }
    if (!b) ora(1008, QStringLiteral("not all variables bound"), -1, sql_);
    const QVariant v = iteration >= 0 ? (iteration < int(b->array.size()) ? b->array[size_t(iteration)] : QVariant()) : b->value;
    const int n = i + 1;
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) sqlite3_bind_null(stmt_, n);
    else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Bool)
      sqlite3_bind_int64(stmt_, n, v.toLongLong());
    else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) sqlite3_bind_double(stmt_, n, v.toDouble());
    else if (v.typeId() == QMetaType::QDateTime) {
      const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
      sqlite3_bind_text(stmt_, n, t.constData(), t.size(), SQLITE_TRANSIENT);
    } else if (v.typeId() == QMetaType::QByteArray) {
      const QByteArray t = v.toByteArray();
      if (b->type == FieldType::ftOraClob || b->type == FieldType::ftMemo || b->type == FieldType::ftWideMemo)
        sqlite3_bind_text(stmt_, n, t.constData(), t.size(), SQLITE_TRANSIENT);
      else
        sqlite3_bind_blob(stmt_, n, t.constData(), t.size(), SQLITE_TRANSIENT);
    } else {
      const QByteArray t = v.toString().toUtf8();
      SimDecimal d;
      if ((b->type == FieldType::ftFMTBcd || b->type == FieldType::ftBCD) && simDecimalParse(v.toString(), d)) {
        // a NUMBER given as text: kept to its last digit, as the column keeps it
        if (d.scale == 0 && d.mant >= std::numeric_limits<qint64>::min() && d.mant <= std::numeric_limits<qint64>::max()) {
          sqlite3_bind_int64(stmt_, n, qint64(d.mant));
        } else if (simDecimalIsNative(d)) {
          sqlite3_bind_double(stmt_, n, simDecimalToDouble(d));
        } else {
          const QByteArray k = simDecimalKey(d);
          sqlite3_bind_blob(stmt_, n, k.constData(), k.size(), SQLITE_TRANSIENT);
        }
        continue;
      }
      sqlite3_bind_text(stmt_, n, t.constData(), t.size(), SQLITE_TRANSIENT);
    }
  }
}

// Applies the settings of ALTER SESSION the stand-in honours; any other
// is refused before any is applied.
void applyAlterSession(SimSession* s, const QString& sql) {
  std::vector<stmt::SessionSetting> sets;
  QString what;
  if (!stmt::parseAlterSession(sql, sets, what)) refuse(what, sql);
  Server::Impl* d = s->d();
  for (const auto& st : sets) {
    if (st.name == QLatin1String("NLS_DATE_FORMAT") || st.name == QLatin1String("CURRENT_SCHEMA") ||
        st.name == QLatin1String("NLS_TIMESTAMP_FORMAT") || st.name == QLatin1String("NLS_TIMESTAMP_TZ_FORMAT") ||
        st.name == QLatin1String("DB_CREATE_FILE_DEST"))
      continue;
    if (st.name == QLatin1String("TIME_ZONE")) {
      // LOCAL, DBTIMEZONE, an offset or a region
      QString z;
      if (st.value == QLatin1String("LOCAL") || st.value == QLatin1String("DBTIMEZONE") || tz::normalizeZone(st.value, z)) continue;
      const bool offset = st.value.startsWith(u'+') || st.value.startsWith(u'-');
      if (offset) ora(1874, QStringLiteral("time zone hour must be between -15 and 15"), -1, sql);
      ora(1882, QStringLiteral("timezone region not found"), -1, sql);
    }
    if (st.name == QLatin1String("NLS_LENGTH_SEMANTICS")) {
      if (st.value.compare(QLatin1String("BYTE"), Qt::CaseInsensitive) != 0 && st.value.compare(QLatin1String("CHAR"), Qt::CaseInsensitive) != 0)
        ora(12705, QStringLiteral("Cannot access NLS data files or invalid environment specified"), -1, sql);
      continue;
    }
    if (st.name == QLatin1String("ISOLATION_LEVEL")) {
      if (st.value.compare(QLatin1String("READ_COMMITTED"), Qt::CaseInsensitive) == 0 ||
          st.value.compare(QLatin1String("SERIALIZABLE"), Qt::CaseInsensitive) == 0)
        continue;
    }
    if (instance::sessionParameter(d, nullptr, st.name, st.value, sql)) continue;
    if (!instance::knownAlterSessionName(st.name)) ora(2248, QStringLiteral("invalid option for ALTER SESSION"), -1, sql);
    refuse(QStringLiteral("ALTER SESSION SET ") + st.name, sql);
  }
  for (const auto& st : sets) {
    if (st.name == QLatin1String("CURRENT_SCHEMA") && !d->users.count(st.value))
      ora(1435, QStringLiteral("user does not exist"), -1, sql);
  }
  Server::Impl::Ctx& c = s->ctx();
  for (const auto& st : sets) {
    if (st.name == QLatin1String("NLS_DATE_FORMAT")) c.nlsDateFormat = st.value;
    else if (st.name == QLatin1String("NLS_LENGTH_SEMANTICS")) c.nlsLengthSemantics = st.value.toUpper();
    else if (st.name == QLatin1String("CURRENT_SCHEMA")) c.schema = st.value;
    else if (st.name == QLatin1String("NLS_TIMESTAMP_FORMAT")) c.nlsTimestampFormat = st.value;
    else if (st.name == QLatin1String("NLS_TIMESTAMP_TZ_FORMAT")) c.nlsTimestampTzFormat = st.value;
    else if (st.name == QLatin1String("ISOLATION_LEVEL"))
      s->store().setSessionSerializable(st.value.compare(QLatin1String("SERIALIZABLE"), Qt::CaseInsensitive) == 0);
    else if (instance::setSessionParameter(d, c, st.name, st.value, sql)) continue;
    else if (instance::sessionParameter(d, &c, st.name, st.value, sql)) continue;
    else if (st.name == QLatin1String("TIME_ZONE")) {
      if (st.value == QLatin1String("LOCAL")) c.timeZone = tz::osZone();
      else if (st.value == QLatin1String("DBTIMEZONE")) c.timeZone = d->dbTimeZone.isEmpty() ? tz::osZone() : d->dbTimeZone;
      else tz::normalizeZone(st.value, c.timeZone);
    }
  }
}

// The layer binds by name (OCIBindByName): a name the statement does not
// contain is ORA-01036, before anything runs.
static void checkBindNames(const QString& sql, const std::vector<drv::BindValue>& binds) {
  if (binds.empty()) return;
  const QStringList names = lex::bindNames(sql);
  for (const auto& b : binds) {
    bool found = false;
    for (const QString& n : names) found = found || n.compare(b.name, Qt::CaseInsensitive) == 0;
    if (!found) ora(1036, QStringLiteral("illegal variable name/number"), -1, sql);
  }
}

drv::ExecResult SimCursor::executeRows(std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt) {
  if (!quiet_) checkBindNames(sql_, binds);
  drv::ExecResult total;
  const bool wasQuiet = quiet_;
  struct Restore {
    bool& q;
    bool v;
    ~Restore() { q = v; }
  } restore{quiet_, wasQuiet};
  quiet_ = true;   // the array statement is already in the log
  drv::ExecOptions one = opt;
  one.iterations = 0;
  for (int it = 0; it < opt.iterations; ++it) {
    std::vector<drv::BindValue> row = binds;
    for (auto& b : row) {
      if (!b.array.empty()) b.value = it < int(b.array.size()) ? b.array[size_t(it)] : QVariant();
      b.array.clear();
    }
    try {
      total.rowsAffected += execute(row, one).rowsAffected;
    } catch (EOCINativeException& e) {
      e.setRowIndex(it);
      throw;
    }
  }
  return total;
}

drv::ExecResult SimCursor::execute(std::vector<drv::BindValue>& binds, const drv::ExecOptions& opt) {
  auto g = s_->enter();
  Server::Impl* d = s_->d();
  privs::SessionScope privScope(d, s_->ctx());   // the privileges of this session
  sqlite3* db = s_->conn();
  dropStmt();
  // the client's call: what PL/SQL it runs shares one store transaction,
  // ended with the call. A commit that fails there is the call's error (the
  // rows are as they were before the transaction, the row images were in it
  // too): success must not be reported; while another error is on its way,
  // that one is.
  struct CallEnd {
    SimSession* s;
    bool top;
    int unwinding;
    ~CallEnd() noexcept(false) {
      if (!top) return;
      s->forgetPrepared();
      if (std::uncaught_exceptions() > unwinding) {
        try {
          s->flushBatch();
        } catch (...) {
        }
        return;
      }
      s->flushBatch();
    }
  } callEnd{s_, s_->recursive_ == 0, std::uncaught_exceptions()};
  if (callEnd.top) s_->forgetPrepared();
  cols_.clear();
  scripted_.clear();
  scriptedPos_ = 0;
  pending_ = false;
  done_ = true;
  deferLobs_ = opt.deferLobs;
  timeoutMs_ = opt.timeoutMs;
  SimSession::CallScope callScope(*s_, opt.timeoutMs);
  if (!quiet_) {
    // statements a PL/SQL unit runs are the unit's, not the session's own
    instance::LiveSession& live = s_->live();
    ++live.stats.userCalls;
    ++live.stats.executes;
    ++live.stats.parses;
    live.command = s_->commandOf(sql_);
    live.sqlText = sql_;
    instance::statementRun(d, live, sql_, s_->ctx().userId, s_->ctx().schema);
  }
  const quint64 entryId = quiet_ ? 0 : s_->log(sql_, kind_, binds);
  auto entry = [d, entryId]() -> LoggedStatement* {
    for (size_t i = d->logIds.size(); i-- > 0;)
      if (d->logIds[i] == entryId) return &d->log[i];
    return nullptr;
  };
  drv::ExecResult res;
  auto setError = [&](int code) { if (LoggedStatement* e = entry()) e->errorCode = code; };
  try {
    // before the server sees the statement, as the client raises it when binding
    if (!quiet_) checkBindNames(sql_, binds);
    // a DML statement the PL/SQL call prepared before is known already
    const auto prior = s_->recursive_ > 0 ? s_->prepared_.constFind(sql_) : s_->prepared_.constEnd();
    const stmt::Classified cls = prior != s_->prepared_.constEnd() ? prior->cls : s_->classified(sql_);
    // a scripted answer comes first
    if (const Server::Impl::Script* sc = d->matchScript(sql_)) {
      if (LoggedStatement* e = entry()) e->scripted = true;
      const Response r = sc->r;
      if (r.hold) {
        // the call stays in until the test lets it go; the server is free meanwhile
        const int id = sc->id;
        s_->beforeUnlock();
        ++d->heldCalls[id];
        d->holdChanged.notify_all();
        while (!d->releasedHolds.count(id) && !s_->cancelled())
          d->holdChanged.wait_for(g, std::chrono::milliseconds(50));
        --d->heldCalls[id];
        if (!d->releasedHolds.count(id)) {
          ora(1013, QStringLiteral("user requested cancel of current operation"), -1, sql_);
        }
      }
      // DDL the script lets succeed ends the transaction, as on the server
      if (cls.verb == stmt::Verb::Ddl && r.kind != Response::Error) s_->finish(true);
      switch (r.kind) {
        case Response::Error:
          if (r.code == 24344) {   // success with compilation errors
            res.infoCode = r.code;
            res.infoText = EOCINativeException::format(r.code, r.text);
            return res;
          }
          ora(r.code, r.text, r.offset, sql_);
        case Response::OutBinds:
          // an out bind the script does not answer is NULL, never the old value
          for (auto& b : binds)
            if (b.dir == ParamType::ptOutput || b.dir == ParamType::ptResult) b.value = QVariant();
          for (const auto& ob : r.outBinds)
            for (auto& b : binds)
              if (b.name.compare(ob.first, Qt::CaseInsensitive) == 0) b.value = ob.second;
          res.rowsAffected = r.affected;
          return res;
        case Response::Affected:
          res.rowsAffected = r.affected;
          return res;
        case Response::Rows: {
          for (int i = 0; i < r.columns.size(); ++i) {
            drv::ColumnDesc c;
            c.name = r.columns[i].toUpper();
            QString t = r.columnTypes.value(i);
            if (t.isEmpty()) {
              QVariant sample;
              for (const auto& row : r.rows) if (!row.value(i).isNull()) { sample = row.value(i); break; }
              const int id = sample.typeId();
              t = (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double) ? QStringLiteral("NUMBER")
                  : id == QMetaType::QDateTime ? QStringLiteral("DATE")
                  : id == QMetaType::QByteArray ? QStringLiteral("RAW(2000)") : QStringLiteral("VARCHAR2(4000)");
            }
            describeType(t, c);
            cols_.push_back(c);
          }
          scripted_ = r.rows;
          done_ = r.rows.empty();  // a scripted empty result fetches nothing
          res.hasRows = true;
          return res;
        }
      }
    }
    // anything but a query or DML ends the PL/SQL call's shared store transaction first
    if (cls.verb != stmt::Verb::Select && cls.verb != stmt::Verb::Dml) {
      s_->flushBatch();
      s_->cursors_.clear();   // it may change what the session's kept queries were decided under
    }
    if (cls.verb == stmt::Verb::Plsql) {
      // blocks made only of calls to the built-in packages (the scheduler's)
      // run on their own; everything else goes to the interpreter
      if (!runBuiltins(g, binds, opt)) res.hasRows = runPlsql(binds, opt, &g);
      return res;
    }
    // a COMMIT, ROLLBACK or SAVEPOINT Oracle's syntax does not take ends nothing
    auto checkTransactionSyntax = [this] {
      const stmt::TxSyntax tx = stmt::checkTransactionStatement(sql_);
      if (tx.code == 3001) refuse(tx.text, sql_);
      if (tx.code) ora(tx.code, tx.text, -1, sql_);
    };
    switch (cls.verb) {
      case stmt::Verb::Invalid: ora(900, QStringLiteral("invalid SQL statement"), 0, sql_);
      case stmt::Verb::Ddl: case stmt::Verb::Plsql: case stmt::Verb::Refused: {
        if (cls.verb == stmt::Verb::Refused && cls.construct == QLatin1String("LOCK TABLE")) {
          lockTables(g);
          if (opt.autoCommit) s_->finish(true);
          return res;
        }
        if (cls.verb == stmt::Verb::Refused && cls.construct == QLatin1String("SET TRANSACTION")) {
          setTransaction();
          return res;
        }
        if (cls.construct == QLatin1String("ALTER SYSTEM") && instance::alterSystem(d, s_->ctx().user, s_->ctx().sid, sql_)) return res;
        if (cls.construct == QLatin1String("ALTER DATABASE") && instance::alterDatabaseLog(d, s_->ctx().user, sql_)) return res;
        if (instance::rollbackSegmentDdl(d, s_->ctx().user, sql_, [this](bool commit) { s_->finish(commit); })) return res;
        if (instance::pluggableDdl(d, s_->ctx(), sql_, [this](bool commit) { s_->finish(commit); })) return res;
        ddl::Call call{d, s_->ctx(), sql_, cls, db, res, [this](bool commit) { s_->finish(commit); }, opt.autoCommit,
                       [this](const QString& q) { return s_->store().readConsistent(q, false); }, {}};
        // plan rows belong to the session's transaction, as Oracle's do
        call.inStatement = [this, &opt](const std::function<void()>& body) {
          if (!sqlite3_get_autocommit(s_->conn())) runNative(QStringLiteral("COMMIT"));
          runNative(QStringLiteral("BEGIN"));
          s_->store().beginCapture(!opt.autoCommit);
          try {
            body();
          } catch (...) {
            s_->store().endCapture();
            sqlite3_exec(s_->conn(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
          }
          s_->store().endCapture();
          s_->store().keep();
          runNative(QStringLiteral("COMMIT"));
        };
        if (ddl::applyTableDdl(call) || ddl::applySecurityDdl(call)) return res;
        if (ddl::applyPlsqlDdl(call)) {
          checkCreatedUnit(res);
          return res;
        }
        refuse(cls.construct, sql_);
      }
      case stmt::Verb::AlterSession: applyAlterSession(s_, sql_); return res;
      case stmt::Verb::Commit:
        checkTransactionSyntax();
        ++s_->live().stats.userCommits;
        s_->finish(true);
        return res;
      case stmt::Verb::Rollback: case stmt::Verb::Savepoint: {
        checkTransactionSyntax();
        QStringList words;
        for (const auto& t : lex::tokenize(sql_)) if (t.kind == lex::Tok::Ident || t.kind == lex::Tok::QIdent) words << t.text(sql_).remove(u'"').toUpper();
        if (cls.verb == stmt::Verb::Savepoint) {
          s_->store().savepoint(words.value(1));
          return res;
        }
        const int to = words.indexOf(QStringLiteral("TO"));
        if (to >= 0) {
          QString sp = words.value(to + 1) == QLatin1String("SAVEPOINT") ? words.value(to + 2) : words.value(to + 1);
          if (!s_->store().rollbackTo(sp))
            ora(1086, QStringLiteral("savepoint '%1' never established in this session or is invalid").arg(sp), -1, sql_);
        } else {
          ++s_->live().stats.userRollbacks;
          s_->finish(false);
        }
        return res;
      }
      case stmt::Verb::Select: case stmt::Verb::Dml: break;
    }
    // SELECT and DML run on the store
    const QString schema = s_->ctx().schema;
    const bool reuse = s_->recursive_ > 0;
    if (reuse && (s_->frontEpoch_ != d->storeEpoch || s_->frontSchema_ != schema)) {
      s_->forgetChecked();
      s_->frontEpoch_ = d->storeEpoch;
      s_->frontSchema_ = schema;
    }
    // a DML statement the PL/SQL call ran before: as it was prepared and checked then
    // binds the client gave as intervals: typed so by the front-end, read so by the store's SQL
    const QHash<QString, int> intervalKinds = intervalBindKinds(binds);
    const QStringList intervalBinds = intervalKinds.keys();
    const bool keepPrepared = reuse && cls.verb == stmt::Verb::Dml && opt.iterations == 0 && !opt.autoCommit && intervalBinds.isEmpty();
    PreparedDml known;
    bool cached = false;
    if (keepPrepared) {
      const auto it = s_->prepared_.find(sql_);
      if (it != s_->prepared_.end()) {
        known = *it;
        s_->prepared_.erase(it);
        cached = true;
      }
    }
    QString text = sql_;
    QString returningBind;
    stmt::ForUpdate forUpdate;
    // a query the session ran before, as it was checked, translated and prepared then
    QString cacheKey;
    CursorCache::Basis cacheBasis;
    CursorCache::Entry* hit = keptQuery(cls, binds, cacheKey, cacheBasis);
    if (cached) {
      text = known.text;
      returningBind = known.returningBind;
    } else if (hit) {
      text = hit->text;
    } else if (cls.verb == stmt::Verb::Dml) {
      static const QRegularExpression ret(QStringLiteral("\\s+RETURNING\\s+ROWID\\s+INTO\\s+:(\\w+)\\s*;?\\s*$"), QRegularExpression::CaseInsensitiveOption);
      const auto m = ret.match(text);
      if (m.hasMatch()) {
        returningBind = m.captured(1).toUpper();
        text = text.left(int(m.capturedStart()));
      }
    } else {
      forUpdate = stmt::splitForUpdate(text);
      if (forUpdate.errorCode) ora(forUpdate.errorCode, forUpdate.errorText, forUpdate.errorPos, sql_);
      if (forUpdate.present) text = forUpdate.body;
    }
    if (!cached && !hit) {
      text = qualifiedCalls(text);
      text = instance::rdsFileCalls(d, s_->ctx().user, text, binds, sql_);
    }
    DialectContext ctx;
    ctx.user = s_->ctx().schema;
    ctx.isDictionary = [d](const QString& n) { return d->mainTables.contains(n); };
    ctx.resolve = [d, schema](const QString& n, QString& table) { return d->ownerOf(n, table, schema); };
    sqlite3* sconn = s_->conn();
    ctx.synonymIn = [d, sconn](const QString& owner, const QString& n, QString& table) {
      return d->hasTable(owner, n) ? QString() : sql::privateSynonymTarget(sconn, owner, n, table);
    };
    ctx.isTable = [d, sconn](const QString& owner, const QString& table) {
      if (!d->schemas.contains(owner)) return false;
      sqlite3_stmt* st = nullptr;
      const QString sql = QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?1").arg(sqlQuote(owner));
      if (sqlite3_prepare_v2(sconn, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) return false;
      const QByteArray t = table.toUtf8();
      sqlite3_bind_text(st, 1, t.constData(), t.size(), SQLITE_TRANSIENT);
      const bool found = sqlite3_step(st) == SQLITE_ROW;
      sqlite3_finalize(st);
      return found;
    };
    ctx.columnsOf = [sconn](const QString& owner, const QString& table) {
      std::vector<StoreColumn> out;
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(sconn, "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, CHAR_USED "
                                    "FROM main.DBA_TAB_COLUMNS WHERE OWNER = ?1 AND TABLE_NAME = ?2 ORDER BY COLUMN_ID", -1, &st, nullptr) != SQLITE_OK)
        return out;
      const QByteArray o = owner.toUtf8(), t = table.toUtf8();
      sqlite3_bind_text(st, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, t.constData(), t.size(), SQLITE_TRANSIENT);
      auto txt = [st](int i) { const auto* p = sqlite3_column_text(st, i); return p ? QString::fromUtf8(reinterpret_cast<const char*>(p)) : QString(); };
      while (sqlite3_step(st) == SQLITE_ROW)
        out.push_back({txt(0), simStoreSpec(txt(1), sqlite3_column_int(st, 2), sqlite3_column_int(st, 3), sqlite3_column_type(st, 3) != SQLITE_NULL,
                                            sqlite3_column_int(st, 4), sqlite3_column_type(st, 4) != SQLITE_NULL, sqlite3_column_int(st, 5), txt(6)),
                       txt(1)});
      sqlite3_finalize(st);
      return out;
    };
    ctx.textBind = [&binds](const QString& name) {
      for (const auto& b : binds) {
        if (b.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        const QVariant& v = b.array.empty() ? b.value : b.array.front();
        return v.typeId() == QMetaType::QString && !v.toString().isEmpty();
      }
      return false;
    };
    // numbers only the exact form keeps, stored or bound
    ctx.exactNumbers = d->exactNumbers;
    auto exactText = [](const QVariant& v) {
      if (v.typeId() != QMetaType::QString) return false;
      SimDecimal dec;
      return simDecimalParse(v.toString(), dec) && !simDecimalIsNative(dec);
    };
    for (const auto& b : binds) {
      if (exactText(b.value)) ctx.exactBinds = true;
      for (const QVariant& v : b.array) if (exactText(v)) { ctx.exactBinds = true; break; }
    }
    ctx.exactTextBind = [&binds, exactText](const QString& name) {
      for (const auto& b : binds) {
        if (b.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        if (b.type == FieldType::ftFMTBcd || b.type == FieldType::ftBCD) return false;   // bound as the number itself
        return exactText(b.array.empty() ? b.value : b.array.front());
      }
      return false;
    };
    Translated tr;
    QString target;
    // a MERGE's or multitable INSERT's other statements, run in the same step
    std::vector<sql::Generated::Step> stepsBefore, stepsAfter;
    QStringList mergeEvents, mergeSet;
    if (cached) {
      tr.sql = known.sql;
      tr.bindOrder = known.bindOrder;
      tr.columnTypes = known.columnTypes;
      translated_ = tr.sql;
      columnTypes_ = tr.columnTypes;
      target = known.target;
      stmt_ = known.stmt;
      lent_ = std::move(known);
      lent_.stmt = nullptr;
      borrowed_ = true;
      borrowedKey_ = sql_;
      borrowedGen_ = s_->preparedGen_;
    } else if (hit) {
      takeKept(*hit, cacheKey, tr);
    } else {
    // Oracle's checks before anything runs: names, types, grouping, limits
    sql::FrontResult front;
    // checked once per text and kinds of its interval binds
    QString checkedKey = text;
    for (auto k = intervalKinds.constBegin(); k != intervalKinds.constEnd(); ++k) checkedKey += QStringLiteral("\n:%1=%2").arg(k.key()).arg(k.value());
    const QSet<QString> dateBinds = dateBindNames(binds);
    QStringList dateNames(dateBinds.begin(), dateBinds.end());
    dateNames.sort();
    for (const QString& b : dateNames) checkedKey += QStringLiteral("\n:%1=D").arg(b);
    const auto checked = reuse ? s_->frontChecked_.constFind(checkedKey) : s_->frontChecked_.constEnd();
    if (checked != s_->frontChecked_.constEnd()) {
      front = *checked;
    } else {
      try {
        sql::Catalog cat = sql::storeCatalog(d, sconn, schema);
        cat.intervalBinds = intervalKinds;
        cat.dateBinds = dateBinds;
        sql::addNamedCalls(cat, sconn, s_->sqlFunctionNames_);
        front = sql::runFrontEnd(text, cat);
      } catch (const sql::SqlError& e) {
        ora(e.code, e.text, e.pos, sql_);
      } catch (const sql::NotHandled& n) {
        refuse(n.what, sql_);
      }
      if (reuse && s_->frontChecked_.size() < 1000) s_->frontChecked_.insert(checkedKey, front);
    }
    if (front.generated) {
      tr.sql = front.gen.sql;
      tr.bindOrder = front.gen.bindOrder;
      tr.columnTypes = front.gen.columnTypes;
      s_->nested().keep(front.gen);
      stepsBefore = front.gen.before;
      stepsAfter = front.gen.after;
      mergeEvents = front.gen.events;
      mergeSet = front.gen.setColumns;
      for (auto* list : {&stepsBefore, &stepsAfter})
        for (auto& st : *list) st.sql = s_->mapTempTables(sql::tagIntervalBinds(st.sql, st.bindOrder, intervalBinds));
    } else {
      // kinds and forms the front-end does not generate yet take the older translation
      try {
        tr = translate(text, ctx);
      } catch (const ETranslate& e) {
        refuse(e.what, sql_);
      }
    }
    tr.sql = sql::tagIntervalBinds(tr.sql, tr.bindOrder, intervalBinds);
    const QString unmapped = tr.sql;
    tr.sql = s_->mapTempTables(tr.sql);
    translated_ = tr.sql;
    columnTypes_ = tr.columnTypes;
    // the views of live state the statement reads show the instance as it is now
    instance::refreshViews(d, tr.sql);
    instance::sessionParameterView(d, s_->ctx(), tr.sql);
    const QByteArray utf = tr.sql.toUtf8();
    for (int attempt = 0;; ++attempt) {
      // what the statement reads and changes, against the session user's privileges
      privs::AccessCheck access(d, db, s_->ctx().user, sql_, tr.sql);
      const int prc = sqlite3_prepare_v2(db, utf.constData(), utf.size(), &stmt_, nullptr);
      if (prc != SQLITE_OK && attempt < 8) {
        // a stored function the statement calls: the PL/SQL runtime answers it
        const QString m = QString::fromUtf8(sqlite3_errmsg(db));
        if (m.startsWith(QLatin1String("no such function: ")) && registerStoredFunction(m.mid(18).trimmed())) {
          access.stop();
          continue;
        }
      }
      if (prc != SQLITE_OK && attempt == 0 && (sqlite3_get_autocommit(db) || s_->batchOpen())) {
        access.stop();
        s_->flushBatch();
        simReloadChangedSchemas(db);
        continue;
      }
      // the statements it runs row by row read what they name as the user too
      int nrc = SQLITE_OK;
      if (prc == SQLITE_OK && front.generated) {
        for (const auto& [key, text] : front.gen.nested) {
          const QByteArray n = s_->mapTempTables(text).toUtf8();
          sqlite3_stmt* st = nullptr;
          nrc = sqlite3_prepare_v2(db, n.constData(), int(n.size()), &st, nullptr);
          sqlite3_finalize(st);
          if (nrc != SQLITE_OK) break;
        }
        for (const auto* list : {&stepsBefore, &stepsAfter})
          for (const auto& step : *list) {
            if (nrc != SQLITE_OK) break;
            const QByteArray n = step.sql.toUtf8();
            sqlite3_stmt* st = nullptr;
            nrc = sqlite3_prepare_v2(db, n.constData(), int(n.size()), &st, nullptr);
            sqlite3_finalize(st);
          }
      }
      if (nrc != SQLITE_OK && attempt < 8) {
        const QString m = QString::fromUtf8(sqlite3_errmsg(db));
        if (m.startsWith(QLatin1String("no such function: ")) && registerStoredFunction(m.mid(18).trimmed())) {
          access.stop();
          sqlite3_finalize(stmt_);
          stmt_ = nullptr;
          continue;
        }
      }
      access.check();
      if (prc != SQLITE_OK || nrc != SQLITE_OK) fail(SQLITE_ERROR);
      break;
    }
    // rows other transactions changed are read as they were committed
    const QString consistent = s_->store().readConsistent(tr.sql, cls.verb == stmt::Verb::Dml);
    if (consistent == tr.sql && !cacheKey.isEmpty() && !forUpdate.present && unmapped == tr.sql && (!front.generated || front.gen.nested.empty()))
      keepQuery(cacheKey, cacheBasis, text, tr);
    if (consistent != tr.sql) {
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
      const QByteArray c = consistent.toUtf8();
      if (sqlite3_prepare_v2(db, c.constData(), c.size(), &stmt_, nullptr) != SQLITE_OK) fail(SQLITE_ERROR);
    }
    target = cls.verb == stmt::Verb::Dml ? dmlTarget(tr.sql) : QString();
    // kept for the call's next run of the same text, unless it reads live views or session copies
    if (keepPrepared && unmapped == tr.sql && stepsBefore.empty() && stepsAfter.empty() && mergeEvents.isEmpty() && !(tr.sql.contains(u'$') && tr.sql.contains(QLatin1String("V$"), Qt::CaseInsensitive)) &&
        !text.contains(QLatin1String("RDS_FILE_UTIL"), Qt::CaseInsensitive)) {
      lent_ = PreparedDml{text, tr.sql, returningBind, target, tr.bindOrder, tr.columnTypes, nullptr, cls};
      borrowed_ = true;
      borrowedKey_ = sql_;
      borrowedGen_ = s_->preparedGen_;
    }
    }
    // the table's lock, then rows another session holds (before any is locked the
    // privileges were checked): wait for them, or fail as Oracle does
    // a statement kept from earlier in the call was checked then: a DROP since would have discarded it
    if (!cached && !target.isEmpty() && ddl::inRecycleBin(d, target.section(u'.', 0, 0), target.section(u'.', 1)))
      ora(38301, QStringLiteral("can not perform DDL/DML over objects in Recycle Bin"), -1, sql_);
    if (!target.isEmpty()) takeTable(g, target, store::TmRowExclusive, defaultWait());
    const QString fk = lex::firstKeyword(text);
    for (const auto& step : stepsAfter) {
      const QString other = dmlTarget(step.sql);
      if (other.isEmpty() || other == target) continue;
      takeTable(g, other, store::TmRowExclusive, defaultWait());
      QStringList cols;
      if (!triggersOn(other, fk, text, cols).empty()) refuse(QStringLiteral("a multitable INSERT into a table with triggers"), sql_);
    }
    if (forUpdate.present || fk == QLatin1String("UPDATE") || fk == QLatin1String("DELETE"))
      waitForRows(g, text, ctx, binds, opt, forUpdate);
    // what nested statements answered belongs to the statement that ran them
    s_->nested().newStatement();
    if (cls.verb == stmt::Verb::Select) {
      bindAll(tr.bindOrder, binds, -1);
      const int rc = sqlite3_step(stmt_);
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc);
      pending_ = rc == SQLITE_ROW;
      done_ = !pending_;
      describe();
      res.hasRows = true;
      return res;
    }
    // DML: each statement one transaction of the store; those of a PL/SQL call
    // (on a schema's own file) each a savepoint of the call's one transaction
    const bool batched = reuse && !opt.autoCommit && opt.iterations == 0 && !target.isEmpty() && d->schemas.contains(target.section(u'.', 0, 0));
    // what a statement left open on the session's connection (the plan table) ends first
    if (!batched) {
      s_->flushBatch();
      if (!sqlite3_get_autocommit(db)) runNative(QStringLiteral("COMMIT"));
    }
    auto undoStatement = [this, db, batched] {
      if (batched) {
        s_->statementMark(2);
        s_->statementMark(1);
      } else if (!sqlite3_get_autocommit(db)) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      }
    };
    const int iters = std::max(1, opt.iterations);
    qint64 lastRowid = 0;
    // the table's triggers: the statement and what they do are undone together
    QStringList setColumns;
    const std::vector<TriggerDef> trg = [&] {
      if (target.isEmpty()) return std::vector<TriggerDef>{};
      if (mergeEvents.isEmpty()) return triggersOn(target, fk, text, setColumns);
      // a MERGE fires the triggers of the statements its clauses are
      std::vector<TriggerDef> all;
      for (const QString& ev : mergeEvents) {
        QStringList cols;
        const QString as = ev == QLatin1String("UPDATE") ? QStringLiteral("UPDATE T SET %1 = 0").arg(mergeSet.join(QStringLiteral(" = 0, "))) : ev;
        for (TriggerDef t : triggersOn(target, ev, as, cols)) {
          t.event = ev;
          all.push_back(std::move(t));
        }
        if (ev == QLatin1String("UPDATE")) setColumns = cols;
      }
      return all;
    }();
    auto eventOf = [&fk](const TriggerDef& t) { return t.event.isEmpty() ? fk : t.event; };
    // a row trigger of a MERGE fires for the rows its own event changed
    auto firesFor = [](const TriggerDef& t, const store::SessionStore::RowChange& c) {
      if (t.event.isEmpty()) return true;
      const char* op = c.op == SQLITE_INSERT ? "INSERT" : c.op == SQLITE_UPDATE ? "UPDATE" : "DELETE";
      return t.event == QLatin1String(op);
    };
    const bool rowTriggers = std::any_of(trg.begin(), trg.end(), [](const TriggerDef& t) { return t.row; });
    std::vector<store::SessionStore::RowChange> changes;
    auto freeChanges = [&changes] {
      for (auto& c : changes)
        for (sqlite3_value* v : c.old) sqlite3_value_free(v);
      changes.clear();
    };
    struct FreeAtEnd {
      std::function<void()> f;
      ~FreeAtEnd() { f(); }
    } freeAtEnd{freeChanges};
    // the other statements of a MERGE or multitable INSERT, each run to its end
    auto runSteps = [&](const std::vector<sql::Generated::Step>& list, int it) {
      for (const auto& step : list) {
        if (s_->store().conflict()) return;
        const QByteArray u = s_->store().readConsistent(step.sql, true).toUtf8();
        sqlite3_stmt* ps = nullptr;
        if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &ps, nullptr) != SQLITE_OK) fail(SQLITE_ERROR);
        struct Lent {
          sqlite3_stmt* own;
          ~Lent() { sqlite3_finalize(own); }
        } lent{ps};
        std::swap(stmt_, lent.own);
        try {
          bindAll(step.bindOrder, binds, it);
        } catch (...) {
          std::swap(stmt_, lent.own);
          throw;
        }
        std::swap(stmt_, lent.own);
        int rc;
        while ((rc = sqlite3_step(ps)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) fail(rc, QString::fromUtf8(sqlite3_errmsg(db)));
        if (step.counted) res.rowsAffected += sqlite3_changes(db);
      }
    };
    const QString trgSave = QStringLiteral("KX$TRG%1").arg(s_->triggerDepth_ + 1);
    if (!trg.empty()) {
      if (opt.iterations > 0) {
        // Row triggers fire per row, so the array runs as one execution per
        // row; statement triggers would fire once for the whole array.
        if (std::any_of(trg.begin(), trg.end(), [](const TriggerDef& t) { return !t.row; }))
          refuse(QStringLiteral("array DML on a table with statement triggers"), sql_);
        dropStmt();
        return executeRows(binds, opt);
      }
      s_->store().savepoint(trgSave);
      ++s_->triggerDepth_;
    }
    struct TriggerLevel {
      SimSession* s;
      bool on;
      ~TriggerLevel() { if (on) --s->triggerDepth_; }
    } trgLevel{s_, !trg.empty()};
    try {
    for (const TriggerDef& t : trg)
      if (t.timing == QLatin1String("BEFORE") && !t.row) fireTrigger(t, target, eventOf(t), setColumns, nullptr);
    for (;;) {
      res.rowsAffected = 0;
      freeChanges();
      if (batched) {
        s_->openBatch();
        if (s_->statementMark(0) != SQLITE_OK) fail(SQLITE_ERROR);
      } else {
        // what BEFORE statement triggers changed is written first
        s_->flushBatch();
        runNative(QStringLiteral("BEGIN"));
      }
      s_->store().beginCapture(!opt.autoCommit || !trg.empty());
      if (rowTriggers) s_->store().logRows(&changes);
      try {
        for (int it = 0; it < iters; ++it) {
          bindAll(tr.bindOrder, binds, opt.iterations > 0 ? it : -1);
          // a failing row of an array is undone alone: the rows before it stay
          const size_t mark = s_->store().mark();
          if (opt.iterations > 0) runNative(QStringLiteral("SAVEPOINT \"kx$row\""));
          runSteps(stepsBefore, opt.iterations > 0 ? it : -1);
          if (s_->store().conflict()) break;
          const int rc = sqlite3_step(stmt_);
          if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            // a key another open transaction holds: wait for it below, as for a
            // row; an array starts again from its first row after the wait
            const QString raw = QString::fromUtf8(sqlite3_errmsg(db));
            if (fk == QLatin1String("INSERT") && heldKey(raw, target, tr.bindOrder, binds, opt.iterations > 0 ? it : -1)) break;
            try {
              fail(rc, raw);
            } catch (EOCINativeException& e) {
              if (opt.iterations > 0) {
                e.setRowIndex(it);
                if (it > 0 && !s_->store().conflict()) {
                  sqlite3_reset(stmt_);
                  runNative(QStringLiteral("ROLLBACK TO \"kx$row\""));
                  runNative(QStringLiteral("RELEASE \"kx$row\""));
                  s_->store().dropSince(mark);
                  s_->store().endCapture();
                  s_->store().keep();
                  runNative(QStringLiteral("COMMIT"));
                }
              }
              throw;
            }
          }
          if (opt.iterations > 0) runNative(QStringLiteral("RELEASE \"kx$row\""));
          res.rowsAffected += sqlite3_changes(db);
          lastRowid = sqlite3_last_insert_rowid(db);
          runSteps(stepsAfter, opt.iterations > 0 ? it : -1);
          if (s_->store().conflict()) break;
        }
        s_->store().endCapture();
        if (!s_->store().conflict()) s_->store().checkKeys();
        if (const store::Conflict* c = s_->store().conflict()) {
          // a row another transaction holds: the statement is undone, waits, and starts again
          const store::Conflict met = *c;
          sqlite3_reset(stmt_);
          undoStatement();
          Server::Impl* dd = d;
          const int me = s_->ctx().sid;
          waitUntilFree(g, [dd, met, me] { return dd->locks.rowHolder(met.table, met.rowid, me); }, met.table, 0, defaultWait());
          continue;
        }
        s_->store().keep();
        s_->store().logRows(nullptr);
        sqlite3_reset(stmt_);
        if (!batched) runNative(QStringLiteral("COMMIT"));
        else if (s_->statementMark(1) != SQLITE_OK) fail(SQLITE_ERROR);
      } catch (...) {
        s_->store().logRows(nullptr);
        s_->store().endCapture();
        if (stmt_) sqlite3_reset(stmt_);
        undoStatement();
        throw;
      }
      break;
    }
    // row triggers see each changed row; then the statement's AFTER triggers
    if (rowTriggers) {
      for (const auto& c : changes) {
        if (c.table != target) continue;
        for (const TriggerDef& t : trg)
          if (t.row && t.timing == QLatin1String("BEFORE") && firesFor(t, c)) fireTrigger(t, target, eventOf(t), setColumns, &c);
        for (const TriggerDef& t : trg)
          if (t.row && t.timing == QLatin1String("AFTER") && firesFor(t, c)) fireTrigger(t, target, eventOf(t), setColumns, &c);
      }
    }
    for (const TriggerDef& t : trg)
      if (t.timing == QLatin1String("AFTER") && !t.row) fireTrigger(t, target, eventOf(t), setColumns, nullptr);
    } catch (...) {
      s_->store().logRows(nullptr);
      if (!trg.empty()) s_->store().rollbackTo(trgSave);
      throw;
    }
    if (!returningBind.isEmpty())
      for (auto& b : binds)
        if (b.name.compare(returningBind, Qt::CaseInsensitive) == 0)
          b.value = sql::rowidText(sql::dataObjectOf(db, target.section(u'.', 0, 0), target.section(u'.', 1)), lastRowid);
    dropStmt();
    if (opt.autoCommit) s_->finish(true);
    // a client's statement whose triggers ran DML: their shared transaction ends with it
    if (callEnd.top) s_->flushBatch();
    return res;
  } catch (const EOCINativeException& e) {
    setError(e.code());
    dropStmt();
    throw;
  } catch (const EDbError&) {
    setError(-1);
    dropStmt();
    throw;
  }
}

// A statement lent by the session goes back to it, reset, while what it was
// checked against still holds; any other is finalized.
void SimCursor::dropStmt() {
  if (stmt_ && kept_ && !keptSession_.expired()) {
    s_->cursors_.giveBack(keptKey_, keptGen_, stmt_);
    stmt_ = nullptr;
  }
  kept_ = false;
  keptSession_.reset();
  if (stmt_ && borrowed_ && borrowedGen_ == s_->preparedGen_ && !s_->prepared_.contains(borrowedKey_) && s_->prepared_.size() < 200) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    lent_.stmt = stmt_;
    s_->prepared_.insert(borrowedKey_, std::move(lent_));
  } else if (stmt_) {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
  lent_ = PreparedDml{};
  borrowed_ = false;
}


void SimCursor::describe() {
  if (describeKept()) return;
  bool byValue = false;   // a column typed by its first value: not kept
  const int n = sqlite3_column_count(stmt_);
  cols_.clear();
  conv_.clear();
  rowidObjects_.clear();
  for (int i = 0; i < n; ++i) {
    drv::ColumnDesc c;
    c.name = QString::fromUtf8(sqlite3_column_name(stmt_, i));
    const char* decl = sqlite3_column_decltype(stmt_, i);
    const char* tab = sqlite3_column_table_name(stmt_, i);
    const char* org = sqlite3_column_origin_name(stmt_, i);
    const char* dbn = sqlite3_column_database_name(stmt_, i);
    Conv cv = cText;
    const QString declared = columnTypes_.value(i);
    // a table's own row number (the store declares it INTEGER): shown as Oracle's ROWID text
    const bool storeRowid = org && sqlite3_strnicmp(org, "rowid", 6) == 0 && tab && dbn && strcmp(dbn, "main") != 0;
    // a type the front-end gave with its length (a set operation's text columns) holds over the store's own
    const bool exactDeclared = declared.contains(u'(') && !storeRowid;
    if (decl && !storeRowid && !exactDeclared) {
      describeType(QString::fromUtf8(decl), c);
    } else if (!declared.isEmpty() && !storeRowid) {
      describeType(declared == QLatin1String("VARCHAR2") ? declared + QStringLiteral("(4000)") : declared, c);
    } else if (storeRowid || c.name.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0) {
      describeType(QStringLiteral("ROWID"), c);
      c.name = QStringLiteral("ROWID");
      cv = cRowId;
    } else {
      // an expression: its first value tells the type; dates are stored as
      // "YYYY-MM-DD HH:MI:SS" text
      byValue = true;
      const int t = pending_ ? sqlite3_column_type(stmt_, i) : SQLITE_NULL;
      bool isDate = false;
      if (t == SQLITE_TEXT && sqlite3_column_bytes(stmt_, i) == 19) {
        static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
        isDate = re.match(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)))).hasMatch();
      }
      // an interval is kept as the text Oracle shows for it
      sql::IntervalValue iv;
      const bool isInterval = t == SQLITE_TEXT && !isDate && simIntervalValue(sqlite3_column_value(stmt_, i), iv);
      describeType(isDate ? QStringLiteral("DATE")
                   : isInterval ? sql::intervalTypeText(iv)
                   : t == SQLITE_INTEGER || t == SQLITE_FLOAT ? QStringLiteral("NUMBER")
                   : t == SQLITE_BLOB && simIsExactNumber(sqlite3_column_blob(stmt_, i), sqlite3_column_bytes(stmt_, i)) ? QStringLiteral("NUMBER")
                   : t == SQLITE_BLOB ? QStringLiteral("RAW(2000)") : QStringLiteral("VARCHAR2(4000)"), c);
    }
    if (tab && org && dbn && strcmp(dbn, "main") != 0) {
      c.baseOwner = QString::fromUtf8(dbn);
      c.baseTable = QString::fromUtf8(tab);
      c.baseColumn = QString::fromUtf8(org);
    }
    if (cv != cRowId) {
      switch (c.type) {
        case FieldType::ftFMTBcd: cv = cDecimal; break;
        case FieldType::ftFloat: cv = cFloat; break;
        case FieldType::ftDateTime: case FieldType::ftOraTimeStamp: cv = cDate; break;
        case FieldType::ftVarBytes: case FieldType::ftBytes: case FieldType::ftBlob: cv = cBytes; break;
        case FieldType::ftOraClob: cv = cClob; break;
        case FieldType::ftOraBlob: cv = cBlob; break;
        default: cv = cText;
      }
    }
    cols_.push_back(c);
    conv_.push_back(cv);
    rowidObjects_.push_back(cv == cRowId && tab && dbn ? sql::dataObjectOf(s_->conn(), QString::fromUtf8(dbn), QString::fromUtf8(tab)) : 0);
  }
  if (!byValue) keepDescription();
}

class SimDriver : public drv::Driver {
 public:
  QString name() const override { return QStringLiteral("sim"); }
  bool handles(const QString& database) const override { return bool(Server::find(database)); }
  std::unique_ptr<drv::Session> connect(const drv::ConnectSpec& spec) override {
    std::shared_ptr<Server> srv = Server::find(spec.database);
    if (!srv) ora(12154, QStringLiteral("TNS:could not resolve the connect identifier specified"));
    Server::Impl* d = srv->impl();
    std::lock_guard<std::recursive_mutex> g(d->mu);
    QString user = spec.user;
    if (user.startsWith(u'"') && user.endsWith(u'"') && user.size() >= 2) user = user.mid(1, user.size() - 2);
    else user = user.toUpper();
    const bool sysdba = spec.mode == AuthMode::SysDBA || spec.mode == AuthMode::SysOper;
    if (spec.osAuth || user.isEmpty()) {
      // operating-system logon: the OS user maps to OPS$KX when it exists
      user = QStringLiteral("OPS$KX");
      if (!d->users.count(user)) ora(1017, QStringLiteral("invalid username/password; logon denied"));
    } else {
      auto it = d->users.find(user);
      if (it == d->users.end() || !simPasswordMatches(it->second.password, spec.password))
        ora(1017, QStringLiteral("invalid username/password; logon denied"));
      // SYS connects with the administrative privilege only
      if (user == QLatin1String("SYS") && !sysdba) ora(28009, QStringLiteral("connection as SYS should be as SYSDBA or SYSOPER"));
      if (it->second.accountStatus.contains(QLatin1String("LOCKED"))) ora(28000, QStringLiteral("The account is locked."));
      if (it->second.accountStatus.contains(QLatin1String("EXPIRED"))) ora(28001, QStringLiteral("the password has expired"));
    }
    if (sysdba && !d->users[user].sysdba) ora(1031, QStringLiteral("insufficient privileges"));
    if (!sysdba && !privs::hasSystemPrivilege(d, user, QStringLiteral("CREATE SESSION")))
      ora(1045, QStringLiteral("user %1 lacks CREATE SESSION privilege; logon denied").arg(user));
    // AS SYSDBA the session is SYS
    return std::make_unique<SimSession>(srv, spec.mode == AuthMode::SysDBA ? QStringLiteral("SYS") : spec.mode == AuthMode::SysOper ? QStringLiteral("PUBLIC") : user, sysdba);
  }
};
}  // namespace simdrv


namespace {
struct SampleHome {
  QString folder;
  bool reset = false;
  QString sysPassword;
};
SampleHome& sampleHome() { static SampleHome h; return h; }
}  // namespace

void Server::useSampleFolder(const QString& folder, bool reset) {
  std::lock_guard<std::mutex> g(dbMutex());
  sampleHome() = SampleHome{folder, false, sampleHome().sysPassword};
  QDir dir(folder);
  if (reset && !folder.isEmpty() && dir.exists() &&
      !dir.entryList({QStringLiteral("main.db*"), QStringLiteral("s_*.db*")}, QDir::Files).isEmpty()) {
    // the old store is kept aside whole, never deleted; not while another program holds it
    const int held = store::holdFolder(folder);
    if (held < 0) return;
    try {
      simSetStoreAside(folder);
    } catch (const EDbError&) {
      // what stays is reported when the store is opened
    }
    store::releaseFolder(held);
  }
}

void Server::useSampleSysPassword(const QString& password) {
  std::lock_guard<std::mutex> g(dbMutex());
  sampleHome().sysPassword = password;
}

std::shared_ptr<Server> Server::sample() {
  static std::shared_ptr<Server> s;
  static std::once_flag once;
  // The sample behaves like the classic demo database: "scott/tiger" in any case.
  std::call_once(once, [] {
    ServerSettings st;
    st.caseSensitiveLogon = false;
    SampleHome home;
    {
      std::lock_guard<std::mutex> g(dbMutex());
      home = sampleHome();
    }
    if (!home.folder.isEmpty()) st.storeFolder = home.folder;
    st.sysPassword = home.sysPassword;
    s = makeSampleServer(st);
  });
  return s;
}

void Server::registerDatabase(const QString& name, std::shared_ptr<Server> server) {
  std::lock_guard<std::mutex> g(dbMutex());
  databases()[name.toUpper()] = std::move(server);
}

void Server::unregisterDatabase(const QString& name) {
  std::lock_guard<std::mutex> g(dbMutex());
  databases().erase(name.toUpper());
}

std::shared_ptr<Server> Server::find(const QString& name) {
  if (name.compare(QLatin1String("<SAMPLE>"), Qt::CaseInsensitive) == 0) {
    {
      std::lock_guard<std::mutex> g(dbMutex());
      auto it = databases().find(QStringLiteral("<SAMPLE>"));
      if (it != databases().end()) return it->second;
    }
    return sample();
  }
  std::lock_guard<std::mutex> g(dbMutex());
  auto it = databases().find(name.toUpper());
  return it == databases().end() ? nullptr : it->second;
}

}  // namespace kx::db::sim

namespace kx::db::drv {
void ensureSimDriver() {
  static std::once_flag once;
  std::call_once(once, [] { registerDriver(std::make_shared<sim::simdrv::SimDriver>()); });
}
}  // namespace kx::db::drv
