#include "platform/db/sim/sql/storecatalog.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/sql/dicttypes.h"
#include <QHash>
#include <QMutex>
#include <QSet>
#include <sqlite3.h>

namespace kx::db::sim::sql {

namespace catalogdetail {

QString colText(sqlite3_stmt* st, int i) {
  const auto* p = sqlite3_column_text(st, i);
  return p ? QString::fromUtf8(reinterpret_cast<const char*>(p)) : QString();
}

// The columns of a stored table or view with their declared types.
std::vector<ColumnInfo> declaredColumns(sqlite3* conn, const QString& db, const QString& table) {
  std::vector<ColumnInfo> out;
  const QString sql = QStringLiteral("PRAGMA \"%1\".table_info(\"%2\")").arg(QString(db).replace(u'"', QStringLiteral("\"\"")),
                                                                            QString(table).replace(u'"', QStringLiteral("\"\"")));
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(conn, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) return out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const QString name = colText(st, 1);
    if (name.startsWith(QLatin1String("kx$"))) continue;
    out.push_back(ColumnInfo{name, parseTypeText(colText(st, 2)), {}});
  }
  sqlite3_finalize(st);
  return out;
}

// The dictionary's own views' columns, kept per store and view while the
// store's main schema is unchanged: describing a view compiles its query,
// which every statement that reads the view paid for again.
std::vector<ColumnInfo> dictionaryViewColumns(sqlite3* conn, const QString& storeDir, const QString& view) {
  int version = -1;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(conn, "PRAGMA main.schema_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    version = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  if (version < 0) {
    std::vector<ColumnInfo> columns = declaredColumns(conn, QStringLiteral("main"), view);
    typeDictionaryColumns(view, columns);
    return columns;
  }
  struct Kept {
    int version;
    std::vector<ColumnInfo> columns;
  };
  static QMutex lock;
  static QHash<QString, Kept> kept;
  const QString key = storeDir + u'\n' + view;
  {
    QMutexLocker hold(&lock);
    const auto it = kept.constFind(key);
    if (it != kept.constEnd() && it->version == version) return it->columns;
  }
  std::vector<ColumnInfo> columns = declaredColumns(conn, QStringLiteral("main"), view);
  typeDictionaryColumns(view, columns);
  QMutexLocker hold(&lock);
  if (kept.size() >= 4096) kept.clear();   // stores of servers long gone
  kept.insert(key, Kept{version, columns});
  return columns;
}

// A schema table's columns as the dictionary describes them.
std::vector<ColumnInfo> dictColumns(sqlite3* conn, const QString& owner, const QString& table) {
  std::vector<ColumnInfo> out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(conn, "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, CHAR_USED FROM main.DBA_TAB_COLUMNS "
                               "WHERE OWNER = ?1 AND TABLE_NAME = ?2 ORDER BY COLUMN_ID", -1, &st, nullptr) != SQLITE_OK)
    return out;
  const QByteArray o = owner.toUtf8(), t = table.toUtf8();
  sqlite3_bind_text(st, 1, o.constData(), int(o.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, t.constData(), int(t.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) {
    Type ty = parseTypeText(colText(st, 1));
    if (ty.kind == Type::Varchar2 || ty.kind == Type::Char) ty.length = sqlite3_column_int(st, 2);
    if (ty.kind == Type::Number) {
      ty.precision = sqlite3_column_type(st, 3) == SQLITE_NULL ? -1 : sqlite3_column_int(st, 3);
      ty.scale = sqlite3_column_type(st, 4) == SQLITE_NULL ? -1 : sqlite3_column_int(st, 4);
    }
    const QString spec = simStoreSpec(colText(st, 1), sqlite3_column_int(st, 2), sqlite3_column_int(st, 3), sqlite3_column_type(st, 3) != SQLITE_NULL,
                                      sqlite3_column_int(st, 4), sqlite3_column_type(st, 4) != SQLITE_NULL, sqlite3_column_int(st, 5), colText(st, 6));
    out.push_back(ColumnInfo{colText(st, 0), ty, spec});
  }
  sqlite3_finalize(st);
  return out;
}

bool isView(sqlite3* conn, const QString& owner, const QString& table) {
  const QString sql = QStringLiteral("SELECT type FROM \"%1\".sqlite_master WHERE name = ?1").arg(QString(owner).replace(u'"', QStringLiteral("\"\"")));
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(conn, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) return true;   // cannot tell: not a plain table
  const QByteArray t = table.toUtf8();
  sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
  const bool view = sqlite3_step(st) == SQLITE_ROW && colText(st, 0) == QLatin1String("view");
  sqlite3_finalize(st);
  return view;
}

// What the front-end found of the names one schema's statements used: a
// hard parse reads the store's dictionary for every table it names. Kept
// while no DDL ran, no grant changed, nothing was written to the
// dictionary and the server was not reopened: the events that drop a
// session's kept cursors.
struct Found {
  bool found = false;
  QString owner, table;
  bool dictionary = false, view = false;
  std::vector<ColumnInfo> columns;
};
struct SchemaMemo {
  QHash<QString, Found> tables;     // "owner\1name" (owner empty: unqualified)
  QHash<QString, bool> routines;
};
struct CatalogMemo {
  sqlite3* db = nullptr;
  quint64 storeEpoch = 0, privEpoch = 0;
  qint64 changes = -1;
  int generation = -1;
  QHash<QString, std::shared_ptr<SchemaMemo>> schemas;
};

// The schema's memo as of now (an empty one when anything moved).
std::shared_ptr<SchemaMemo> schemaMemo(Server::Impl* d, const QString& schema) {
  auto memo = std::static_pointer_cast<CatalogMemo>(d->catalogCache);
  if (!memo) {
    memo = std::make_shared<CatalogMemo>();
    d->catalogCache = memo;
  }
  const qint64 changes = sqlite3_total_changes64(d->db);
  if (memo->db != d->db || memo->storeEpoch != d->storeEpoch || memo->privEpoch != d->privEpoch || memo->changes != changes ||
      memo->generation != d->generation) {
    memo->schemas.clear();
    memo->db = d->db;
    memo->storeEpoch = d->storeEpoch;
    memo->privEpoch = d->privEpoch;
    memo->changes = changes;
    memo->generation = d->generation;
  }
  std::shared_ptr<SchemaMemo>& m = memo->schemas[schema];
  if (!m) m = std::make_shared<SchemaMemo>();
  return m;
}

// What a lookup sets on the reference it found.
void fill(TableRef& out, const Found& f) {
  out.owner = f.owner;
  out.table = f.table;
  if (f.dictionary) out.dictionary = true;
  if (f.view) out.view = true;
  out.columns = f.columns;
}

// A function as ALL_ARGUMENTS describes it (package empty: a top-level
// one): its RETURN type (the row at position 0) and its arguments, those
// with a default optional. Only SQL types the front-end types are taken,
// and no overloaded name.
bool storedFunction(sqlite3* conn, const QString& owner, const QString& package, const QString& name, Catalog::StoredFunction& out) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(conn, "SELECT POSITION, DATA_TYPE, DEFAULTED, IN_OUT, OVERLOAD FROM main.DBA_ARGUMENTS WHERE OWNER = ?1 "
                               "AND OBJECT_NAME = ?2 AND COALESCE(PACKAGE_NAME, '') = ?3 AND DATA_LEVEL = 0 ORDER BY SEQUENCE",
                         -1, &st, nullptr) != SQLITE_OK)
    return false;
  const QByteArray o = owner.toUtf8(), n = name.toUtf8(), p = package.toUtf8();
  sqlite3_bind_text(st, 1, o.constData(), int(o.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 3, p.constData(), int(p.size()), SQLITE_TRANSIENT);
  bool returns = false, plain = true;
  out = Catalog::StoredFunction{};
  while (sqlite3_step(st) == SQLITE_ROW) {
    const int position = sqlite3_column_int(st, 0);
    const QString type = colText(st, 1);
    if (sqlite3_column_type(st, 4) != SQLITE_NULL) plain = false;   // overloads: not here
    if (position == 0) {
      static const QSet<QString> sqlTypes = {QStringLiteral("NUMBER"), QStringLiteral("VARCHAR2"), QStringLiteral("CHAR"),
                                             QStringLiteral("DATE"), QStringLiteral("NVARCHAR2"), QStringLiteral("NCHAR")};
      if (!sqlTypes.contains(type)) plain = false;
      out.result = parseTypeText(type);
      returns = true;
      continue;
    }
    // an OUT argument cannot be given from SQL
    if (colText(st, 3) != QLatin1String("IN")) plain = false;
    ++out.maxArgs;
    if (colText(st, 2) != QLatin1String("Y")) out.minArgs = out.maxArgs;
  }
  sqlite3_finalize(st);
  return returns && plain && out.result.known();
}

}  // namespace catalogdetail

Catalog storeCatalog(void* impl, sqlite3* conn, const QString& schema) {
  auto* d = static_cast<Server::Impl*>(impl);
  Catalog c;
  c.schema = schema;
  c.version = d->ver;
  const auto read = [d, conn, schema](const QString& owner, const QString& name, TableRef& out) {
    auto dictionaryView = [&]() {
      out.owner = QStringLiteral("SYS");
      out.table = name;
      out.dictionary = true;
      out.columns = catalogdetail::dictionaryViewColumns(conn, d->dir, name);
      return true;
    };
    auto schemaTable = [&](const QString& o, const QString& t) {
      out.owner = o;
      out.table = t;
      out.view = catalogdetail::isView(conn, o, t);
      out.columns = catalogdetail::dictColumns(conn, o, t);
      if (out.columns.empty()) out.columns = catalogdetail::declaredColumns(conn, o, t);
      return true;
    };
    if (owner.isEmpty()) {
      if (d->mainTables.contains(name)) return dictionaryView();
      QString table;
      const QString o = d->ownerOf(name, table, schema);
      if (o.isEmpty()) return false;
      if ((o == QLatin1String("SYS") || o == QLatin1String("PUBLIC")) && d->mainTables.contains(table)) {
        out.owner = QStringLiteral("SYS");
        out.table = table;
        out.dictionary = true;
        out.columns = catalogdetail::dictionaryViewColumns(conn, d->dir, table);
        return true;
      }
      if (!d->hasTable(o, table)) return false;
      return schemaTable(o, table);
    }
    if ((owner == QLatin1String("SYS") || owner == QLatin1String("PUBLIC")) && d->mainTables.contains(name)) return dictionaryView();
    if (d->hasTable(owner, name)) return schemaTable(owner, name);
    // schema.synonym: the private synonym of that schema stands for its object
    QString table;
    const QString to = privateSynonymTarget(conn, owner, name, table);
    if (to.isEmpty()) return false;
    if ((to == QLatin1String("SYS") || to == QLatin1String("PUBLIC")) && d->mainTables.contains(table)) {
      out.owner = QStringLiteral("SYS");
      out.table = table;
      out.dictionary = true;
      out.columns = catalogdetail::dictionaryViewColumns(conn, d->dir, table);
      return true;
    }
    if (!d->hasTable(to, table)) return false;
    return schemaTable(to, table);
  };
  c.findTable = [d, schema, read](const QString& owner, const QString& name, TableRef& out) {
    const auto memo = catalogdetail::schemaMemo(d, schema);
    const QString key = owner + QChar(1) + name;
    const auto it = memo->tables.constFind(key);
    if (it != memo->tables.constEnd()) {
      if (it->found) catalogdetail::fill(out, *it);
      return it->found;
    }
    TableRef probe;
    catalogdetail::Found f;
    f.found = read(owner, name, probe);
    if (f.found) {
      f.owner = probe.owner;
      f.table = probe.table;
      f.dictionary = probe.dictionary;
      f.view = probe.view;
      f.columns = probe.columns;
      catalogdetail::fill(out, f);
    }
    const bool found = f.found;
    memo->tables.insert(key, std::move(f));
    return found;
  };
  const auto routine = [conn](const QString& name) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(conn, "SELECT 1 FROM main.DBA_OBJECTS WHERE OBJECT_NAME = ?1 AND OBJECT_TYPE IN "
                                 "('FUNCTION', 'PACKAGE', 'TYPE', 'SYNONYM', 'PROCEDURE') LIMIT 1", -1, &st, nullptr) != SQLITE_OK)
      return true;   // cannot tell: let it through
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
  };
  c.columnDefault = [conn](const QString& owner, const QString& table, const QString& column) {
    // the default the store's table carries: what an INSERT leaving the column out takes
    QString dflt;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(conn, "SELECT dflt_value FROM pragma_table_info(?2, ?1) WHERE name = ?3", -1, &st, nullptr) == SQLITE_OK) {
      const QByteArray o = owner.toUtf8(), t = table.toUtf8(), n = column.toUtf8();
      sqlite3_bind_text(st, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, t.constData(), t.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, n.constData(), n.size(), SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) dflt = catalogdetail::colText(st, 0);
    }
    sqlite3_finalize(st);
    return dflt;
  };
  c.viewSource = [conn](const QString& owner, const QString& view, QString& text, int& option) {
    bool found = false;
    option = 0;
    const QByteArray o = owner.toUtf8(), v = view.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(conn, "SELECT TEXT, (SELECT MAX(CONSTRAINT_TYPE) FROM main.DBA_CONSTRAINTS C WHERE C.OWNER = ?1 AND C.TABLE_NAME = ?2 "
                                 "AND C.CONSTRAINT_TYPE IN ('O', 'V')) FROM main.DBA_VIEWS WHERE OWNER = ?1 AND VIEW_NAME = ?2", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, v.constData(), v.size(), SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) {
        found = true;
        text = catalogdetail::colText(st, 0);
        const QString k = catalogdetail::colText(st, 1);
        option = k == QLatin1String("O") ? 1 : k == QLatin1String("V") ? 2 : 0;
      }
    }
    sqlite3_finalize(st);
    return found;
  };
  c.routineExists = [d, schema, routine](const QString& name) {
    const auto memo = catalogdetail::schemaMemo(d, schema);
    const auto it = memo->routines.constFind(name);
    if (it != memo->routines.constEnd()) return *it;
    const bool found = routine(name);
    memo->routines.insert(name, found);
    return found;
  };
  c.storedFunction = [conn, schema](const QString& name, Catalog::StoredFunction& out) {
    return catalogdetail::storedFunction(conn, schema, QString(), name, out);
  };
  return c;
}

void addNamedCalls(Catalog& cat, sqlite3* conn, const QHash<QString, QString>& calls) {
  if (calls.isEmpty()) return;
  QHash<QString, QString> callee;   // word -> what it calls
  for (auto it = calls.constBegin(); it != calls.constEnd(); ++it) callee.insert(it.value(), it.key());
  const auto exists = cat.routineExists;
  cat.routineExists = [exists, callee](const QString& name) { return callee.contains(name) || (exists && exists(name)); };
  const auto own = cat.storedFunction;
  cat.storedFunction = [own, callee, conn](const QString& name, Catalog::StoredFunction& out) {
    const auto it = callee.constFind(name);
    if (it == callee.constEnd()) return own && own(name, out);
    out = Catalog::StoredFunction{};
    // DBMS_RANDOM's functions (PL/SQL Packages and Types Reference): VALUE
    // and NORMAL NUMBER, RANDOM BINARY_INTEGER, STRING(opt, len) VARCHAR2
    if (it->startsWith(QLatin1String("DBMS_RANDOM."))) {
      const QString f = it->mid(12);
      if (f == QLatin1String("VALUE")) out.maxArgs = 2;
      else if (f == QLatin1String("STRING")) out.minArgs = out.maxArgs = 2;
      else if (f != QLatin1String("NORMAL") && f != QLatin1String("RANDOM")) return false;
      out.result = Type::of(f == QLatin1String("STRING") ? Type::Varchar2 : Type::Number);
      if (f == QLatin1String("STRING")) out.result.length = 4000;
      return true;
    }
    // "OWNER"."FUNCTION" or "OWNER"."PACKAGE"."FUNCTION"
    QStringList parts = it->split(QStringLiteral("\".\""));
    if (parts.size() < 2 || parts.size() > 3) return false;
    parts.first().remove(0, 1);
    parts.last().chop(1);
    return catalogdetail::storedFunction(conn, parts.first(), parts.size() == 3 ? parts[1] : QString(), parts.last(), out);
  };
}

bool callableWithoutArguments(sqlite3* conn, const QString& owner, const QString& package, const QString& name) {
  Catalog::StoredFunction f;
  return catalogdetail::storedFunction(conn, owner, package, name, f) && f.minArgs == 0;
}

QString privateSynonymTarget(sqlite3* conn, const QString& owner, const QString& name, QString& table) {
  if (owner == QLatin1String("PUBLIC")) return {};
  sqlite3_stmt* st = nullptr;
  QString to;
  if (sqlite3_prepare_v2(conn, "SELECT TABLE_OWNER, TABLE_NAME FROM main.DBA_SYNONYMS WHERE OWNER = ?1 AND SYNONYM_NAME = ?2 AND DB_LINK IS NULL",
                         -1, &st, nullptr) == SQLITE_OK) {
    const QByteArray o = owner.toUtf8(), n = name.toUtf8();
    sqlite3_bind_text(st, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.constData(), n.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
      to = catalogdetail::colText(st, 0);
      table = catalogdetail::colText(st, 1);
    }
  }
  sqlite3_finalize(st);
  return to;
}

}  // namespace kx::db::sim::sql
