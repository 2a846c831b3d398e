#include "platform/db/sim/store/ddljournal.h"
#include "platform/db/dberror.h"
#include "platform/db/sim/simimpl.h"
#include <QDateTime>
#include <sqlite3.h>
#include <atomic>
#include <cstring>
#include <map>

// The system's SQLite is built with the pre-update hook; its header declares
// the hook only for builds that define SQLITE_ENABLE_PREUPDATE_HOOK.
extern "C" {
void* sqlite3_preupdate_hook(sqlite3*, void (*)(void*, sqlite3*, int, const char*, const char*, sqlite3_int64, sqlite3_int64), void*);
int sqlite3_preupdate_old(sqlite3*, int, sqlite3_value**);
int sqlite3_preupdate_count(sqlite3*);
}

namespace kx::db::sim::store {

namespace {

QString jq(const QString& id) { return u'"' + QString(id).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// A value as an SQL literal that gives it back exactly.
QString literalOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return QStringLiteral("NULL");
    case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", sqlite3_value_double(v));
      QString t = QString::fromLatin1(buf);
      if (!t.contains(u'.') && !t.contains(u'e') && !t.contains(u'n') && !t.contains(u'i')) t += QStringLiteral(".0");
      return t;
    }
    case SQLITE_BLOB: {
      const QByteArray b(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
      return QStringLiteral("X'") + QString::fromLatin1(b.toHex()) + u'\'';
    }
    default: {
      const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
      return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\'';
    }
  }
}

struct Change {
  QString table;
  int op = 0;
  qint64 k1 = 0, k2 = 0;
  QStringList old;   // literals of the row before (UPDATE, DELETE)
};

// what the hook saw, per journal (the hook may not run SQL itself)
std::map<const DdlJournal*, std::vector<Change>>& seen() {
  static std::map<const DdlJournal*, std::vector<Change>> m;
  return m;
}

void runJ(sqlite3* c, const QString& sql) {
  char* err = nullptr;
  if (sqlite3_exec(c, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
    const QString m = QString::fromUtf8(err ? err : "error");
    sqlite3_free(err);
    throw EDbError(QStringLiteral("stand-in store: %1 in: %2").arg(m, sql.left(300)), EDbError::Unsupported);
  }
}

QStringList columnsOfMain(sqlite3* c, const QString& table) {
  QStringList out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(c, "SELECT name FROM pragma_table_info(?1, 'main') ORDER BY cid", -1, &st, nullptr) != SQLITE_OK) return out;
  const QByteArray t = table.toUtf8();
  sqlite3_bind_text(st, 1, t.constData(), t.size(), SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return out;
}

void ensureJournalTables(sqlite3* c) {
  runJ(c, QStringLiteral("CREATE TABLE IF NOT EXISTS main.\"kx$ddl\" (ID INTEGER PRIMARY KEY, SCHEMAS TEXT)"));
  runJ(c, QStringLiteral("CREATE TABLE IF NOT EXISTS main.\"kx$ddlundo\" (ID INTEGER, SEQ INTEGER, SQL TEXT)"));
}

}  // namespace

DdlJournal::DdlJournal(Server::Impl* d) : d_(d) {
  static std::atomic<qint64> next{0};
  id_ = QDateTime::currentMSecsSinceEpoch() * 1000 + (next++ % 1000);
  seen()[this];
  sqlite3_preupdate_hook(d_->db, &DdlJournal::onChange, this);
}

DdlJournal::~DdlJournal() {
  sqlite3_preupdate_hook(d_->db, nullptr, nullptr);
  seen().erase(this);
}

void DdlJournal::onChange(void* p, sqlite3* db, int op, const char* zDb, const char* zName, long long k1, long long k2) {
  auto* self = static_cast<DdlJournal*>(p);
  if (!self->on_ || !zDb || !zName || strcmp(zDb, "main") != 0 || !strncmp(zName, "kx$ddl", 6) || !strncmp(zName, "sqlite_", 7)) return;
  Change c;
  c.table = QString::fromUtf8(zName);
  c.op = op;
  c.k1 = k1;
  c.k2 = k2;
  if (op != SQLITE_INSERT) {
    const int n = sqlite3_preupdate_count(db);
    for (int i = 0; i < n; ++i) {
      sqlite3_value* v = nullptr;
      sqlite3_preupdate_old(db, i, &v);
      c.old << (v ? literalOf(v) : QStringLiteral("NULL"));
    }
  }
  seen()[self].push_back(std::move(c));
}

void DdlJournal::beforeCommit() {
  on_ = false;
  sqlite3* c = d_->db;
  for (const QString& s : d_->schemaOrder) {
    const QByteArray n = s.toUtf8();
    if (sqlite3_txn_state(c, n.constData()) == SQLITE_TXN_WRITE) schemas_ << s;
  }
  const std::vector<Change>& changes = seen()[this];
  // one file written: its commit is whole by itself
  if (schemas_.isEmpty() || changes.empty()) return;
  std::map<QString, QStringList> cols;
  for (const Change& ch : changes) {
    if (!cols.count(ch.table)) cols[ch.table] = columnsOfMain(c, ch.table);
    const QStringList& cs = cols[ch.table];
    const QString t = QStringLiteral("main.") + jq(ch.table);
    auto insertOld = [&](qint64 rowid) {
      QStringList names;
      for (const QString& n : cs) names << jq(n);
      return QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (%3, %4)").arg(t, names.join(QStringLiteral(", "))).arg(rowid).arg(ch.old.join(QStringLiteral(", ")));
    };
    if (ch.op == SQLITE_INSERT) {
      undo_ << QStringLiteral("DELETE FROM %1 WHERE rowid = %2").arg(t).arg(ch.k2);
    } else if (ch.op == SQLITE_DELETE) {
      undo_ << insertOld(ch.k1);
    } else if (ch.k1 == ch.k2) {
      QStringList set;
      for (int i = 0; i < cs.size() && i < ch.old.size(); ++i) set << jq(cs[i]) + QStringLiteral(" = ") + ch.old[i];
      undo_ << QStringLiteral("UPDATE %1 SET %2 WHERE rowid = %3").arg(t, set.join(QStringLiteral(", "))).arg(ch.k1);
    } else {
      undo_ << QStringLiteral("DELETE FROM %1 WHERE rowid = %2").arg(t).arg(ch.k2) + QChar(0) + insertOld(ch.k1);
    }
  }
  ensureJournalTables(c);
  runJ(c, QStringLiteral("INSERT INTO main.\"kx$ddl\" VALUES (%1, %2)").arg(id_).arg(u'\'' + schemas_.join(u',').replace(u'\'', QStringLiteral("''")) + u'\''));
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(c, "INSERT INTO main.\"kx$ddlundo\" VALUES (?1, ?2, ?3)", -1, &st, nullptr) != SQLITE_OK)
    throw EDbError(QStringLiteral("stand-in store: %1").arg(QString::fromUtf8(sqlite3_errmsg(c))), EDbError::Unsupported);
  int seq = 0;
  for (const QString& u : undo_) {
    for (const QString& one : u.split(QChar(0))) {
      const QByteArray b = one.toUtf8();
      sqlite3_reset(st);
      sqlite3_bind_int64(st, 1, id_);
      sqlite3_bind_int(st, 2, seq++);
      sqlite3_bind_text(st, 3, b.constData(), b.size(), SQLITE_TRANSIENT);
      if (sqlite3_step(st) != SQLITE_DONE) {
        const QString m = QString::fromUtf8(sqlite3_errmsg(c));
        sqlite3_finalize(st);
        throw EDbError(QStringLiteral("stand-in store: %1").arg(m), EDbError::Unsupported);
      }
    }
  }
  sqlite3_finalize(st);
  for (const QString& s : schemas_) {
    runJ(c, QStringLiteral("CREATE TABLE IF NOT EXISTS %1.\"kx$ddlmark\" (ID INTEGER PRIMARY KEY)").arg(jq(s)));
    runJ(c, QStringLiteral("INSERT INTO %1.\"kx$ddlmark\" VALUES (%2)").arg(jq(s)).arg(id_));
  }
}

void DdlJournal::afterCommit() {
  if (undo_.isEmpty()) return;
  sqlite3* c = d_->db;
  // the main file's record goes first: marks left behind by a crash here mean nothing
  try {
    runJ(c, QStringLiteral("BEGIN"));
    runJ(c, QStringLiteral("DELETE FROM main.\"kx$ddl\" WHERE ID = %1").arg(id_));
    runJ(c, QStringLiteral("DELETE FROM main.\"kx$ddlundo\" WHERE ID = %1").arg(id_));
    for (const QString& s : schemas_) runJ(c, QStringLiteral("DELETE FROM %1.\"kx$ddlmark\" WHERE ID = %2").arg(jq(s)).arg(id_));
    runJ(c, QStringLiteral("COMMIT"));
  } catch (const EDbError&) {
    sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
    // the journal stays; the next opening finds the statement whole and drops it
  }
}

void recoverDdl(Server::Impl* d) {
  sqlite3* c = d->db;
  ensureJournalTables(c);
  std::vector<std::pair<qint64, QStringList>> entries;
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c, "SELECT ID, SCHEMAS FROM main.\"kx$ddl\" ORDER BY ID DESC", -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        entries.push_back({sqlite3_column_int64(st, 0), QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).split(u',', Qt::SkipEmptyParts)});
    sqlite3_finalize(st);
  }
  auto marked = [c](const QString& schema, qint64 id) {
    sqlite3_stmt* st = nullptr;
    const QString q = QStringLiteral("SELECT 1 FROM %1.\"kx$ddlmark\" WHERE ID = %2").arg(jq(schema)).arg(id);
    bool found = false;
    if (sqlite3_prepare_v2(c, q.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
  };
  for (const auto& [id, schemas] : entries) {
    bool whole = true;
    for (const QString& s : schemas) whole = whole && d->schemas.contains(s) && marked(s, id);
    runJ(c, QStringLiteral("BEGIN"));
    try {
      if (!whole) {
        // the dictionary's part committed alone: it is undone, newest change first
        QStringList undo;
        sqlite3_stmt* st = nullptr;
        const QString q = QStringLiteral("SELECT SQL FROM main.\"kx$ddlundo\" WHERE ID = %1 ORDER BY SEQ DESC").arg(id);
        if (sqlite3_prepare_v2(c, q.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
          while (sqlite3_step(st) == SQLITE_ROW) undo << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const QString& u : undo) runJ(c, u);
      }
      runJ(c, QStringLiteral("DELETE FROM main.\"kx$ddl\" WHERE ID = %1").arg(id));
      runJ(c, QStringLiteral("DELETE FROM main.\"kx$ddlundo\" WHERE ID = %1").arg(id));
      runJ(c, QStringLiteral("COMMIT"));
    } catch (...) {
      sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
  // marks whose record is gone
  for (const QString& s : d->schemaOrder)
    sqlite3_exec(c, QStringLiteral("DELETE FROM %1.\"kx$ddlmark\" WHERE ID NOT IN (SELECT ID FROM main.\"kx$ddl\")").arg(jq(s)).toUtf8().constData(),
                 nullptr, nullptr, nullptr);
}

}  // namespace kx::db::sim::store
