// EXPLAIN PLAN [SET STATEMENT_ID = '...'] [INTO table] FOR statement: the
// store's own query plan of the translated statement, read as Oracle's
// operations (TABLE ACCESS FULL / BY INDEX ROWID, INDEX UNIQUE / RANGE /
// FULL SCAN, NESTED LOOPS, HASH JOIN, SORT ..., VIEW, FILTER, UNION-ALL)
// and written to the plan table as a tree: ID 0 the statement, PARENT_ID,
// DEPTH and POSITION as Oracle fills them (POSITION of ID 0 is the cost).
// Each session has its own PLAN_TABLE, as the global temporary table of
// the server is.
#include "platform/db/dberror.h"
#include "platform/db/driver.h"
#include "platform/db/sqllex.h"
#include "platform/db/sim/dictionary/dictionary.h"
#include "platform/db/sim/ddl/simddl.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/sql/simstatements.h"
#include <QDateTime>
#include <QRegularExpression>
#include <sqlite3.h>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <cmath>

namespace kx::db::sim {

void createPlanTable(sqlite3* db, int ver) {
  for (const DictTable& t : dictionary()) {
    if (t.name != QLatin1String("PLAN_TABLE")) continue;
    QStringList cols;
    for (const DictColumn& c : t.columns)
      if (c.since <= ver) cols << u'"' + c.name + u"\" " + storeType(c.type);
    const QByteArray sql = QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS \"PLAN_TABLE\" (%1)").arg(cols.join(QStringLiteral(", "))).toUtf8();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
  }
}

namespace ddl {

namespace {

[[noreturn]] void planOra(int code, const QString& text, const QString& sql) {
  throw EOCINativeException(code, EOCINativeException::format(code, text), -1, sql);
}

struct PlanStep {
  QString operation, options, owner, object, objectType, alias, qblock;
  int instance = 0, searchColumns = -1;
  double cardinality = 0, bytes = 0, cost = 0;
  QString access, filter;
  std::vector<PlanStep> kids;
};

struct EqpRow {
  int id = 0, parent = 0;
  QString detail;
};

struct TableRef {
  QString owner, table, alias;   // alias as the statement wrote it
  int instance = 0;
  bool used = false;
};

class PlanMaker {
 public:
  PlanMaker(Call& c) : c_(c) {}

  void run() {
    // EXPLAIN PLAN [SET STATEMENT_ID = 'x'] [INTO [schema.]table] FOR stmt
    std::vector<lex::Token> t;
    for (const auto& k : lex::tokenize(c_.sql)) if (k.kind != lex::Tok::Space && k.kind != lex::Tok::Comment) t.push_back(k);
    auto up = [&](size_t i) { return i < t.size() ? t[i].text(c_.sql).toUpper() : QString(); };
    size_t i = 2;
    if (up(1) != QLatin1String("PLAN")) planOra(905, QStringLiteral("missing keyword"), c_.sql);
    QVariant statementId;
    if (up(i) == QLatin1String("SET")) {
      if (up(i + 1) != QLatin1String("STATEMENT_ID") || up(i + 2) != QLatin1String("=")) planOra(905, QStringLiteral("missing keyword"), c_.sql);
      if (i + 3 >= t.size() || t[i + 3].kind != lex::Tok::String) planOra(1780, QStringLiteral("string literal required"), c_.sql);
      QString lit = t[i + 3].text(c_.sql);
      statementId = lit.mid(1, lit.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
      i += 4;
    }
    QString intoOwner, intoTable = QStringLiteral("PLAN_TABLE");
    bool qualified = false;
    if (up(i) == QLatin1String("INTO")) {
      auto name = [&](size_t k) {
        const QString s = t[k].text(c_.sql);
        return t[k].kind == lex::Tok::QIdent ? s.mid(1, s.size() - 2) : s.toUpper();
      };
      if (i + 1 >= t.size() || (t[i + 1].kind != lex::Tok::Ident && t[i + 1].kind != lex::Tok::QIdent)) planOra(903, QStringLiteral("invalid table name"), c_.sql);
      intoTable = name(i + 1);
      i += 2;
      if (up(i) == QLatin1String(".") && i + 1 < t.size()) {
        intoOwner = intoTable;
        intoTable = name(i + 1);
        qualified = true;
        i += 2;
      }
      if (up(i) == QLatin1String("@")) planOra(3001, QStringLiteral("unimplemented feature: EXPLAIN PLAN INTO a remote table is not supported by the stand-in server"), c_.sql);
    }
    if (up(i) != QLatin1String("FOR")) planOra(905, QStringLiteral("missing keyword"), c_.sql);
    const QString stmt = c_.sql.mid(t[i].pos + 3).trimmed();
    const QString verb = lex::firstKeyword(stmt);
    static const QSet<QString> verbs = {QStringLiteral("SELECT"), QStringLiteral("WITH"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                        QStringLiteral("DELETE"), QStringLiteral("MERGE")};
    if (!verbs.contains(verb))
      planOra(3001, QStringLiteral("unimplemented feature: EXPLAIN PLAN FOR %1 is not supported by the stand-in server").arg(verb), c_.sql);

    // where the rows go: the session's PLAN_TABLE or a table of a schema
    QString target;
    Server::Impl* d = c_.d;
    if (qualified) {
      if (!d->hasTable(intoOwner, intoTable)) planOra(942, QStringLiteral("table or view does not exist"), c_.sql);
      target = quote(intoOwner) + u'.' + quote(intoTable);
    } else {
      QString table;
      const QString owner = d->ownerOf(intoTable, table, c_.ctx.schema);
      if (!owner.isEmpty() && d->hasTable(owner, table)) target = quote(owner) + u'.' + quote(table);
      else if (intoTable == QLatin1String("PLAN_TABLE")) target = QStringLiteral("temp.\"PLAN_TABLE\"");
      else planOra(942, QStringLiteral("table or view does not exist"), c_.sql);
    }

    DialectContext ctx;
    ctx.user = c_.ctx.schema;
    ctx.isDictionary = [d](const QString& n) { return d->mainTables.contains(n); };
    const QString schema = c_.ctx.schema;
    ctx.resolve = [d, schema](const QString& n, QString& table) { return d->ownerOf(n, table, schema); };
    Translated tr;
    try {
      tr = translate(stmt, ctx);
    } catch (const ETranslate& e) {
      planOra(3001, QStringLiteral("unimplemented feature: %1 is not supported by the stand-in server").arg(e.what), c_.sql);
    }
    collectTables(tr.sql);
    const std::vector<EqpRow> eqp = queryPlan(tr.sql);
    conjuncts(stmt);

    PlanStep root;
    const QString qb = verb == QLatin1String("UPDATE") ? QStringLiteral("UPD$1") : verb == QLatin1String("DELETE") ? QStringLiteral("DEL$1")
                       : verb == QLatin1String("INSERT") ? QStringLiteral("INS$1") : verb == QLatin1String("MERGE") ? QStringLiteral("MRG$1")
                       : QStringLiteral("SEL$1");
    qblock_ = qb;
    std::optional<PlanStep> body = block(eqp, 0, stmt, verb == QLatin1String("INSERT") ? QString() : stmt);
    root.operation = (verb == QLatin1String("WITH") ? QStringLiteral("SELECT") : verb) + QStringLiteral(" STATEMENT");
    if (verb == QLatin1String("SELECT") || verb == QLatin1String("WITH")) {
      if (body) root.kids.push_back(*body);
    } else {
      PlanStep dml;
      dml.operation = verb == QLatin1String("INSERT") ? QStringLiteral("LOAD TABLE") : verb;
      if (verb == QLatin1String("INSERT")) dml.options = QStringLiteral("CONVENTIONAL");
      const TableRef* target0 = tables_.empty() ? nullptr : &tables_.front();
      if (target0) {
        dml.owner = target0->owner;
        dml.object = target0->table;
        dml.qblock = qb;
      }
      if (body) {
        // the rows to change are found through the index alone
        if ((verb == QLatin1String("UPDATE") || verb == QLatin1String("DELETE")) && body->options == QLatin1String("BY INDEX ROWID") &&
            body->object == dml.object && body->kids.size() == 1)
          dml.kids.push_back(body->kids.front());
        else
          dml.kids.push_back(*body);
      }
      root.kids.push_back(dml);
    }
    finishCosts(root);
    root.qblock.clear();

    // ids in preorder
    struct Flat { const PlanStep* s; int id, parent, depth, position; };
    std::vector<Flat> flat;
    std::function<void(const PlanStep&, int, int, int)> walk = [&](const PlanStep& s, int parent, int depth, int position) {
      const int id = int(flat.size());
      flat.push_back({&s, id, parent, depth, position});
      int pos = 1;
      for (const PlanStep& k : s.kids) walk(k, id, depth + 1, pos++);
    };
    walk(root, -1, 0, 0);
    static std::atomic<qint64> planIds{1};
    const qint64 planId = planIds++;
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // the target's columns: a user's older plan table may lack some
    QSet<QString> have;
    {
      const QString schemaName = target.startsWith(QLatin1String("temp.")) ? QStringLiteral("temp") : intoOwnerOf(target);
      const QString tableName = target.section(u'.', 1).remove(u'"');
      sqlite3_stmt* st = nullptr;
      const QByteArray q = QStringLiteral("SELECT name FROM pragma_table_info(?1, ?2)").toUtf8();
      if (sqlite3_prepare_v2(c_.conn, q.constData(), q.size(), &st, nullptr) == SQLITE_OK) {
        const QByteArray a = tableName.toUtf8(), b = schemaName.toUtf8();
        sqlite3_bind_text(st, 1, a.constData(), a.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, b.constData(), b.size(), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) have.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toUpper());
        sqlite3_finalize(st);
      }
    }
    const auto writeRows = [&] {
    for (const Flat& f : flat) {
      const PlanStep& s = *f.s;
      QVariantMap row;
      row[QStringLiteral("STATEMENT_ID")] = statementId;
      row[QStringLiteral("PLAN_ID")] = planId;
      row[QStringLiteral("TIMESTAMP")] = now;
      row[QStringLiteral("OPERATION")] = s.operation;
      row[QStringLiteral("OPTIONS")] = s.options.isEmpty() ? QVariant() : QVariant(s.options);
      row[QStringLiteral("OBJECT_OWNER")] = s.owner.isEmpty() ? QVariant() : QVariant(s.owner);
      row[QStringLiteral("OBJECT_NAME")] = s.object.isEmpty() ? QVariant() : QVariant(s.object);
      row[QStringLiteral("OBJECT_ALIAS")] = s.alias.isEmpty() ? QVariant() : QVariant(s.alias + u'@' + s.qblock);
      row[QStringLiteral("OBJECT_INSTANCE")] = s.instance > 0 ? QVariant(s.instance) : QVariant();
      row[QStringLiteral("OBJECT_TYPE")] = s.objectType.isEmpty() ? QVariant() : QVariant(s.objectType);
      row[QStringLiteral("OPTIMIZER")] = f.id == 0 ? QVariant(QStringLiteral("ALL_ROWS")) : QVariant();
      row[QStringLiteral("SEARCH_COLUMNS")] = s.searchColumns >= 0 ? QVariant(s.searchColumns) : QVariant();
      row[QStringLiteral("ID")] = f.id;
      row[QStringLiteral("PARENT_ID")] = f.parent >= 0 ? QVariant(f.parent) : QVariant();
      row[QStringLiteral("DEPTH")] = f.depth;
      row[QStringLiteral("POSITION")] = f.id == 0 ? qint64(s.cost) : f.position;
      row[QStringLiteral("COST")] = qint64(s.cost);
      row[QStringLiteral("CARDINALITY")] = qint64(std::max(1.0, s.cardinality));
      row[QStringLiteral("BYTES")] = qint64(s.bytes);
      row[QStringLiteral("CPU_COST")] = qint64(s.cost * 7000 + s.cardinality * 150);
      row[QStringLiteral("IO_COST")] = qint64(s.cost);
      row[QStringLiteral("ACCESS_PREDICATES")] = s.access.isEmpty() ? QVariant() : QVariant(s.access);
      row[QStringLiteral("FILTER_PREDICATES")] = s.filter.isEmpty() ? QVariant() : QVariant(s.filter);
      row[QStringLiteral("TIME")] = 1;
      row[QStringLiteral("QBLOCK_NAME")] = s.qblock.isEmpty() ? QVariant() : QVariant(s.qblock);
      insert(target, have, row);
    }
    };
    if (c_.inStatement) {
      c_.inStatement(writeRows);
      return;
    }
    if (!c_.autoCommit && sqlite3_get_autocommit(c_.conn)) exec(QStringLiteral("BEGIN"));
    writeRows();
    if (c_.autoCommit && !sqlite3_get_autocommit(c_.conn)) c_.finish(true);
  }

 private:
  static QString quote(const QString& s) { return u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"'; }
  static QString intoOwnerOf(const QString& target) { return target.section(u'.', 0, 0).remove(u'"'); }

  void exec(const QString& sql) {
    char* err = nullptr;
    if (sqlite3_exec(c_.conn, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
      const QString m = QString::fromUtf8(err ? err : "error");
      sqlite3_free(err);
      throw EDbError(QStringLiteral("The stand-in server could not write the plan: %1").arg(m));
    }
  }

  void insert(const QString& target, const QSet<QString>& have, const QVariantMap& row) {
    QStringList cols, marks;
    QVariantList args;
    for (auto it = row.begin(); it != row.end(); ++it) {
      if (!have.contains(it.key())) continue;
      cols << quote(it.key());
      args << it.value();
      marks << QStringLiteral("?%1").arg(args.size());
    }
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(target, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c_.conn, sql.constData(), sql.size(), &st, nullptr) != SQLITE_OK)
      throw EDbError(QStringLiteral("The stand-in server could not write the plan: %1").arg(QString::fromUtf8(sqlite3_errmsg(c_.conn))));
    for (int i = 0; i < args.size(); ++i) {
      const QVariant& v = args[i];
      if (!v.isValid() || v.isNull()) sqlite3_bind_null(st, i + 1);
      else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) sqlite3_bind_int64(st, i + 1, v.toLongLong());
      else {
        const QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
      }
    }
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
      const QString m = QString::fromUtf8(sqlite3_errmsg(c_.conn));
      if (m.contains(QLatin1String("locked")) || m.contains(QLatin1String("busy")))
        planOra(3001, QStringLiteral("unimplemented feature: writing a plan while another session changes the same schema is not supported by the stand-in server"), c_.sql);
      throw EDbError(QStringLiteral("The stand-in server could not write the plan: %1").arg(m));
    }
  }

  // "OWNER"."TABLE" alias pairs of the translated text, in order
  void collectTables(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("\"((?:[^\"]|\"\")+)\"\\.\"((?:[^\"]|\"\")+)\"(?:\\s+(?:AS\\s+)?(\"(?:[^\"]|\"\")+\"|[A-Za-z_][A-Za-z0-9_$#]*))?"));
    static const QSet<QString> notAlias = {QStringLiteral("WHERE"), QStringLiteral("SET"), QStringLiteral("ON"), QStringLiteral("JOIN"),
                                           QStringLiteral("LEFT"), QStringLiteral("INNER"), QStringLiteral("GROUP"), QStringLiteral("ORDER"),
                                           QStringLiteral("VALUES"), QStringLiteral("SELECT"), QStringLiteral("UNION"), QStringLiteral("LIMIT"),
                                           QStringLiteral("HAVING"), QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("CROSS")};
    int instance = 0;
    for (auto it = re.globalMatch(sql); it.hasNext();) {
      const auto m = it.next();
      TableRef r;
      r.owner = m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
      r.table = m.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
      if (!c_.d->schemas.contains(r.owner)) continue;
      QString a = m.captured(3);
      if (notAlias.contains(a.toUpper())) a.clear();
      if (a.startsWith(u'"')) a = a.mid(1, a.size() - 2);
      r.alias = a.isEmpty() ? r.table : a;
      // kx_store('...', '"O"."T"."C"', ...) names columns, not tables
      if (m.capturedStart(0) > 0 && sql[m.capturedStart(0) - 1] == u'\'') continue;
      r.instance = ++instance;
      tables_.push_back(r);
    }
  }

  std::vector<EqpRow> queryPlan(const QString& sql) {
    const QByteArray q = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c_.conn, q.constData(), q.size(), &st, nullptr) != SQLITE_OK) {
      const QString msg = QString::fromUtf8(sqlite3_errmsg(c_.conn));
      if (msg.startsWith(QLatin1String("no such table"))) planOra(942, QStringLiteral("table or view does not exist"), c_.sql);
      if (msg.startsWith(QLatin1String("no such column: "))) {
        QStringList quoted;
        for (const QString& p : msg.mid(16).split(u'.')) quoted << u'"' + p + u'"';
        planOra(904, quoted.join(u'.') + QStringLiteral(": invalid identifier"), c_.sql);
      }
      const stmt::StoreFailure f = stmt::oracleFailure(msg);
      planOra(f.code, f.text, c_.sql);
    }
    std::vector<EqpRow> out;
    while (sqlite3_step(st) == SQLITE_ROW)
      out.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)))});
    sqlite3_finalize(st);
    return out;
  }

  // ---- predicates of the statement's top-level WHERE, in Oracle's form
  struct Conjunct {
    QString text;
    QSet<QString> aliases;   // qualifiers named in it
    QSet<QString> columns;
  };
  void conjuncts(const QString& stmt) {
    std::vector<lex::Token> t;
    for (const auto& k : lex::tokenize(stmt)) if (k.kind != lex::Tok::Space && k.kind != lex::Tok::Comment) t.push_back(k);
    int depth = 0;
    size_t where = t.size();
    for (size_t i = 0; i < t.size(); ++i) {
      const QString w = t[i].text(stmt).toUpper();
      if (w == QLatin1String("(")) ++depth;
      else if (w == QLatin1String(")")) --depth;
      else if (depth == 0 && w == QLatin1String("WHERE") && t[i].kind == lex::Tok::Ident) { where = i + 1; break; }
    }
    Conjunct cur;
    bool between = false;
    auto flush = [&] { if (!cur.text.isEmpty()) conj_.push_back(cur); cur = Conjunct(); };
    depth = 0;
    for (size_t i = where; i < t.size(); ++i) {
      const lex::Token& k = t[i];
      QString w = k.text(stmt);
      const QString u = w.toUpper();
      if (w == QLatin1String("(")) ++depth;
      if (w == QLatin1String(")")) --depth;
      if (depth < 0) break;
      if (depth == 0 && k.kind == lex::Tok::Ident) {
        static const QSet<QString> ends = {QStringLiteral("GROUP"), QStringLiteral("ORDER"), QStringLiteral("HAVING"), QStringLiteral("UNION"),
                                           QStringLiteral("MINUS"), QStringLiteral("INTERSECT"), QStringLiteral("CONNECT"), QStringLiteral("START"),
                                           QStringLiteral("FOR"), QStringLiteral("RETURNING")};
        if (ends.contains(u)) break;
        if (u == QLatin1String("OR")) { conj_.clear(); return; }   // one condition: no split
        if (u == QLatin1String("BETWEEN")) between = true;
        if (u == QLatin1String("AND")) {
          if (between) between = false;
          else { flush(); continue; }
        }
      }
      static const QSet<QString> words = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("IS"), QStringLiteral("NULL"),
                                          QStringLiteral("LIKE"), QStringLiteral("IN"), QStringLiteral("BETWEEN"), QStringLiteral("EXISTS"),
                                          QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE")};
      const bool nextIsDot = i + 1 < t.size() && t[i + 1].text(stmt) == QLatin1String(".");
      const bool nextIsCall = i + 1 < t.size() && t[i + 1].text(stmt) == QLatin1String("(");
      if (k.kind == lex::Tok::Ident && !words.contains(u) && !nextIsCall) {
        if (nextIsDot) cur.aliases.insert(u);
        else cur.columns.insert(u);
        w = u'"' + u + u'"';
      } else if (k.kind == lex::Tok::QIdent) {
        if (nextIsDot) cur.aliases.insert(w.mid(1, w.size() - 2));
        else cur.columns.insert(w.mid(1, w.size() - 2));
      } else if (k.kind == lex::Tok::Ident) {
        w = u;
      }
      const bool glue = cur.text.isEmpty() || k.kind == lex::Tok::Op || cur.text.endsWith(u'.') || cur.text.endsWith(u'(') ||
                        cur.text.endsWith(u'=') || cur.text.endsWith(u'<') || cur.text.endsWith(u'>');
      if (!glue) cur.text += u' ';
      if (k.kind == lex::Tok::Op && (w == QLatin1String("(") ) && !cur.text.isEmpty() && !cur.text.endsWith(u'(') && !cur.text.endsWith(u'.') &&
          (cur.text.endsWith(QLatin1String("IN")) || cur.text.endsWith(QLatin1String("EXISTS"))))
        cur.text += u' ';
      cur.text += w;
    }
    flush();
  }
  // joins: 0 conditions on this table alone, 1 joins, 2 either
  QString predicatesFor(const QString& alias, const QStringList& cols, int joins, bool single) {
    QStringList out;
    for (Conjunct& k : conj_) {
      if (k.text.isEmpty()) continue;
      const bool mine = k.aliases.contains(alias) || (single && k.aliases.isEmpty());
      if (!mine) continue;
      if (joins != 2 && (joins == 1) != (k.aliases.size() >= 2)) continue;
      if (!cols.isEmpty()) {
        bool hit = false;
        for (const QString& c : cols) if (k.columns.contains(c)) hit = true;
        if (!hit) continue;
      }
      out << k.text;
      k.text.clear();   // each predicate is applied once
    }
    return out.join(QStringLiteral(" AND "));
  }

  // ---- from the store's plan to Oracle's steps
  TableRef* tableFor(const QString& alias) {
    for (TableRef& r : tables_) if (r.alias.compare(alias, Qt::CaseInsensitive) == 0 && !r.used) return &r;
    for (TableRef& r : tables_) if (r.alias.compare(alias, Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
  }

  qint64 rowsOf(const QString& owner, const QString& table) {
    const QString key = owner + u'.' + table;
    if (rowCounts_.count(key)) return rowCounts_[key];
    qint64 n = 0;
    sqlite3_stmt* st = nullptr;
    const QByteArray q = QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(quote(owner), quote(table)).toUtf8();
    if (sqlite3_prepare_v2(c_.conn, q.constData(), q.size(), &st, nullptr) == SQLITE_OK) {
      if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
      sqlite3_finalize(st);
    }
    rowCounts_[key] = n;
    return n;
  }
  // the average stored length of a row (of some columns) over its first rows
  double rowBytes(const QString& owner, const QString& table, const QStringList& columns = {}) {
    QStringList cols = columns;
    if (cols.isEmpty()) {
      sqlite3_stmt* st = nullptr;
      const QByteArray q = QStringLiteral("SELECT name FROM pragma_table_info(?1, ?2)").toUtf8();
      if (sqlite3_prepare_v2(c_.conn, q.constData(), q.size(), &st, nullptr) == SQLITE_OK) {
        const QByteArray a = table.toUtf8(), b = owner.toUtf8();
        sqlite3_bind_text(st, 1, a.constData(), a.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, b.constData(), b.size(), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
      }
    }
    if (cols.isEmpty()) return 10;
    QStringList parts;
    for (const QString& c : cols) parts << QStringLiteral("IFNULL(LENGTH(CAST(%1 AS BLOB)), 0) + 1").arg(quote(c));
    double avg = 0;
    sqlite3_stmt* st = nullptr;
    const QByteArray q = QStringLiteral("SELECT AVG(%1) FROM (SELECT * FROM %2.%3 LIMIT 1000)").arg(parts.join(QStringLiteral(" + ")), quote(owner), quote(table)).toUtf8();
    if (sqlite3_prepare_v2(c_.conn, q.constData(), q.size(), &st, nullptr) == SQLITE_OK) {
      if (sqlite3_step(st) == SQLITE_ROW) avg = sqlite3_column_double(st, 0);
      sqlite3_finalize(st);
    }
    return std::max(1.0, std::round(avg));
  }

  struct IndexInfo { QString name; bool unique = false; QStringList columns; };
  IndexInfo indexInfo(const QString& owner, const QString& table, QString name) {
    IndexInfo ix;
    sqlite3_stmt* st = nullptr;
    if (name.startsWith(QLatin1String("sqlite_autoindex_"))) {
      // the index of the primary key (or unique key) the table was made with
      const QByteArray q = QByteArrayLiteral("SELECT INDEX_NAME FROM main.DBA_CONSTRAINTS WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND CONSTRAINT_TYPE IN ('P','U') "
                                             "AND INDEX_NAME IS NOT NULL ORDER BY CONSTRAINT_TYPE");
      if (sqlite3_prepare_v2(c_.conn, q.constData(), q.size(), &st, nullptr) == SQLITE_OK) {
        const QByteArray a = owner.toUtf8(), b = table.toUtf8();
        sqlite3_bind_text(st, 1, a.constData(), a.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, b.constData(), b.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
      }
    }
    ix.name = name;
    const QByteArray q = QByteArrayLiteral("SELECT I.UNIQUENESS, C.COLUMN_NAME FROM main.DBA_INDEXES I LEFT JOIN main.DBA_IND_COLUMNS C "
                                           "ON C.INDEX_OWNER = I.OWNER AND C.INDEX_NAME = I.INDEX_NAME WHERE I.OWNER = ?1 AND I.INDEX_NAME = ?2 ORDER BY C.COLUMN_POSITION");
    if (sqlite3_prepare_v2(c_.conn, q.constData(), q.size(), &st, nullptr) == SQLITE_OK) {
      const QByteArray a = owner.toUtf8(), b = name.toUtf8();
      sqlite3_bind_text(st, 1, a.constData(), a.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, b.constData(), b.size(), SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW) {
        ix.unique = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == QLatin1String("UNIQUE");
        if (sqlite3_column_type(st, 1) != SQLITE_NULL) ix.columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      }
      sqlite3_finalize(st);
    }
    return ix;
  }

  // SCAN / SEARCH of one table
  PlanStep access(const QString& detail, bool& indexed, bool& automatic) {
    static const QRegularExpression re(QStringLiteral("^(SCAN|SEARCH) (\\S+)(?: USING (AUTOMATIC )?(COVERING )?(?:(INDEX) (\\S+)|(INTEGER PRIMARY KEY)|(PRIMARY KEY)|INDEX))?(?: \\((.*)\\))?"));
    const auto m = re.match(detail);
    PlanStep s;
    QString alias = m.captured(2);
    if (alias.contains(u'.')) alias = alias.section(u'.', -1);   // a table named with its schema
    TableRef* t = tableFor(alias);
    QString owner = t ? t->owner : QString(), table = t ? t->table : alias;
    if (t) t->used = true;
    if (!t) {
      // a dictionary table or a view's table: named by the store
      owner = c_.d->mainTables.contains(alias.toUpper()) ? QStringLiteral("SYS") : c_.ctx.schema;
      table = alias.toUpper();
    }
    const bool search = m.captured(1) == QLatin1String("SEARCH");
    automatic = !m.captured(3).isEmpty();
    const bool covering = !m.captured(4).isEmpty();
    const QString indexName = m.captured(6);
    const bool rowidKey = !m.captured(7).isEmpty();
    const QString cond = m.captured(9);
    const qint64 rows = owner == QLatin1String("SYS") ? 100 : rowsOf(owner, table);
    const double width = owner == QLatin1String("SYS") ? 50 : rowBytes(owner, table);
    s.owner = owner;
    s.object = table;
    s.objectType = QStringLiteral("TABLE");
    s.alias = t ? t->alias : alias.toUpper();
    s.instance = t ? t->instance : 0;
    s.qblock = qblock_;
    indexed = false;
    const bool single = tables_.size() <= 1;
    if (automatic || (!search && indexName.isEmpty() && !rowidKey)) {
      s.operation = QStringLiteral("TABLE ACCESS");
      s.options = QStringLiteral("FULL");
      s.cardinality = double(rows);
      s.bytes = s.cardinality * width;
      s.cost = 3 + std::floor(double(rows) * width / 65536.0);
      s.filter = predicatesFor(s.alias, {}, 0, single);
      return s;
    }
    if (rowidKey) {
      indexed = true;
      s.operation = QStringLiteral("TABLE ACCESS");
      s.options = QStringLiteral("BY USER ROWID");
      s.cardinality = 1;
      s.bytes = width;
      s.cost = 1;
      return s;
    }
    const IndexInfo ix = indexInfo(owner, table, indexName);
    if (!search && nullableKey(owner, table, ix.columns)) {
      // an index without the rows whose key is NULL cannot stand for the table
      bool a = false, b = false;
      return access(QStringLiteral("SCAN ") + alias, a, b);
    }
    indexed = true;
    // "(A=? AND B>?)": the columns with a start or stop key
    int equals = 0, keys = 0;
    QStringList keyCols;
    for (const QString& part : cond.split(QStringLiteral(" AND "), Qt::SkipEmptyParts)) {
      ++keys;
      static const QRegularExpression colRe(QStringLiteral("^([^=<>]+)"));
      keyCols << colRe.match(part).captured(1).trimmed().toUpper();
      if (part.contains(QLatin1String("=?")) && !part.contains(QLatin1String("<=")) && !part.contains(QLatin1String(">="))) ++equals;
    }
    PlanStep idx;
    idx.operation = QStringLiteral("INDEX");
    idx.owner = owner;
    idx.object = ix.name;
    idx.objectType = ix.unique ? QStringLiteral("INDEX (UNIQUE)") : QStringLiteral("INDEX");
    idx.qblock = qblock_;
    idx.alias = s.alias;
    const bool unique = search && ix.unique && !ix.columns.isEmpty() && equals == int(ix.columns.size());
    idx.options = !search ? (covering ? QStringLiteral("FAST FULL SCAN") : QStringLiteral("FULL SCAN"))
                  : unique ? QStringLiteral("UNIQUE SCAN") : QStringLiteral("RANGE SCAN");
    idx.searchColumns = search ? keys : 0;
    idx.cardinality = unique ? 1 : search ? std::max(1.0, std::ceil(double(rows) / 10.0)) : double(rows);
    idx.bytes = 0;
    idx.cost = unique ? 0 : 1;
    if (search) idx.access = predicatesFor(s.alias, keyCols, 2, single);
    if (covering) {
      idx.bytes = idx.cardinality * rowBytes(owner, table, ix.columns);
      return idx;
    }
    s.operation = QStringLiteral("TABLE ACCESS");
    s.options = QStringLiteral("BY INDEX ROWID");
    s.cardinality = idx.cardinality;
    s.bytes = s.cardinality * width;
    s.cost = idx.cost + std::max(1.0, std::ceil(idx.cardinality / 10.0));
    s.filter = predicatesFor(s.alias, {}, 0, single);
    s.kids.push_back(idx);
    return s;
  }

  bool nullableKey(const QString& owner, const QString& table, const QStringList& cols) {
    for (const QString& c : cols) {
      sqlite3_stmt* st = nullptr;
      const QByteArray q = QByteArrayLiteral("SELECT NULLABLE FROM main.DBA_TAB_COLUMNS WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3");
      if (sqlite3_prepare_v2(c_.conn, q.constData(), q.size(), &st, nullptr) != SQLITE_OK) continue;
      const QByteArray a = owner.toUtf8(), b = table.toUtf8(), k = c.toUtf8();
      sqlite3_bind_text(st, 1, a.constData(), a.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, b.constData(), b.size(), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, k.constData(), k.size(), SQLITE_TRANSIENT);
      bool nullable = false;
      if (sqlite3_step(st) == SQLITE_ROW) nullable = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) != QLatin1String("N");
      sqlite3_finalize(st);
      if (nullable) return true;
    }
    return false;
  }

  static std::vector<const EqpRow*> childrenOf(const std::vector<EqpRow>& eqp, int parent) {
    std::vector<const EqpRow*> out;
    for (const EqpRow& r : eqp) if (r.parent == parent) out.push_back(&r);
    return out;
  }

  // The steps of one query block (the children of an EQP row).
  std::optional<PlanStep> block(const std::vector<EqpRow>& eqp, int parent, const QString& stmt, const QString& blockText) {
    std::optional<PlanStep> cur;
    std::vector<PlanStep> subqueries;
    std::map<QString, PlanStep> views;
    bool sortOrder = false, sortGroup = false, distinct = false;
    for (const EqpRow* r : childrenOf(eqp, parent)) {
      const QString& d = r->detail;
      if (d.startsWith(QLatin1String("MATERIALIZE ")) || d.startsWith(QLatin1String("CO-ROUTINE "))) {
        const QString name = d.section(u' ', 1, 1);
        std::optional<PlanStep> sub = block(eqp, r->id, stmt, QString());
        PlanStep v;
        v.operation = QStringLiteral("VIEW");
        v.object = name.startsWith(QLatin1String("kx$")) || name.startsWith(QLatin1String("(subquery")) ? QString() : name.toUpper();
        v.qblock = qblock_;
        if (sub) { v.cardinality = sub->cardinality; v.bytes = sub->bytes; v.kids.push_back(*sub); }
        views[name] = v;
        continue;
      }
      if (d.startsWith(QLatin1String("SCAN ")) || d.startsWith(QLatin1String("SEARCH "))) {
        PlanStep s;
        bool indexed = false, automatic = false;
        const QString alias = d.section(u' ', 1, 1);
        if (views.count(alias)) {
          s = views[alias];
          indexed = d.startsWith(QLatin1String("SEARCH")) && !d.contains(QLatin1String("AUTOMATIC"));
        } else if (d == QLatin1String("SCAN CONSTANT ROW")) {
          s.operation = QStringLiteral("FAST DUAL");
          s.cardinality = 1;
          s.cost = 2;
        } else if (alias.compare(QLatin1String("DUAL"), Qt::CaseInsensitive) == 0) {
          s.operation = QStringLiteral("FAST DUAL");
          s.cardinality = 1;
          s.cost = 2;
        } else {
          s = access(d, indexed, automatic);
        }
        if (!cur) { cur = s; continue; }
        PlanStep j;
        j.operation = indexed ? QStringLiteral("NESTED LOOPS") : QStringLiteral("HASH JOIN");
        j.cardinality = indexed ? cur->cardinality * std::max(1.0, s.cardinality) : std::max(cur->cardinality, s.cardinality);
        j.bytes = j.cardinality * (cur->bytes / std::max(1.0, cur->cardinality) + s.bytes / std::max(1.0, s.cardinality));
        j.cost = indexed ? cur->cost + cur->cardinality * std::max(1.0, s.cost) : cur->cost + s.cost + 1;
        if (!indexed) j.access = predicatesFor(s.alias, {}, 1, false);
        j.kids.push_back(*cur);
        j.kids.push_back(s);
        cur = j;
        continue;
      }
      if (d.startsWith(QLatin1String("USE TEMP B-TREE FOR "))) {
        if (d.contains(QLatin1String("GROUP BY"))) sortGroup = true;
        else if (d.contains(QLatin1String("DISTINCT"))) distinct = true;
        else sortOrder = true;
        continue;
      }
      if (d == QLatin1String("COMPOUND QUERY")) {
        cur = compound(eqp, r->id, stmt);
        continue;
      }
      if (d.contains(QLatin1String("SUBQUERY")) && !d.startsWith(QLatin1String("LEFT-MOST"))) {
        const QString saved = qblock_;
        qblock_ = QStringLiteral("SEL$%1").arg(++blocks_);
        std::optional<PlanStep> sub = block(eqp, r->id, stmt, QString());
        qblock_ = saved;
        if (sub) subqueries.push_back(*sub);
        continue;
      }
      if (d.startsWith(QLatin1String("RECURSIVE STEP")) || d.startsWith(QLatin1String("SETUP"))) {
        std::optional<PlanStep> sub = block(eqp, r->id, stmt, QString());
        if (sub && !cur) cur = sub;
        continue;
      }
    }
    if (!cur && !views.empty()) cur = views.begin()->second;
    if (!cur) return std::nullopt;
    if (!subqueries.empty()) {
      PlanStep f;
      f.operation = QStringLiteral("FILTER");
      f.cardinality = cur->cardinality;
      f.bytes = cur->bytes;
      f.cost = cur->cost;
      f.kids.push_back(*cur);
      for (PlanStep& s : subqueries) { f.cost += s.cost; f.kids.push_back(s); }
      cur = f;
    }
    if (!blockText.isEmpty()) {
      if (hierarchical(blockText)) {
        // the rows of the one table, connected: not the store's recursion
        bool a = false, b = false;
        for (TableRef& t : tables_) t.used = false;
        if (!tables_.empty()) cur = access(QStringLiteral("SCAN ") + tables_.front().alias, a, b);
        PlanStep cb;
        cb.operation = QStringLiteral("CONNECT BY");
        cb.options = QStringLiteral("NO FILTERING WITH START-WITH");
        cb.cardinality = cur->cardinality;
        cb.bytes = cur->bytes;
        cb.cost = cur->cost + 1;
        cb.kids.push_back(*cur);
        cur = cb;
      }
      const bool aggregate = hasAggregate(blockText);
      const bool grouped = topLevelWord(blockText, "GROUP");
      if (grouped || sortGroup) cur = sortStep(*cur, QStringLiteral("GROUP BY"), sortGroup ? QString() : QStringLiteral(" NOSORT"));
      else if (aggregate) cur = sortStep(*cur, QStringLiteral("AGGREGATE"), {});
      if (distinct) {
        PlanStep h = sortStep(*cur, QStringLiteral("UNIQUE"), {});
        h.operation = QStringLiteral("HASH");
        cur = h;
      }
      if (hierarchical(blockText) ? topLevelWord(blockText, "ORDER") && !topLevelWord(blockText, "SIBLINGS") && !grouped && !aggregate : sortOrder)
        cur = sortStep(*cur, QStringLiteral("ORDER BY"), {});
    } else if (sortOrder || sortGroup || distinct) {
      cur = sortStep(*cur, sortGroup ? QStringLiteral("GROUP BY") : distinct ? QStringLiteral("UNIQUE") : QStringLiteral("ORDER BY"), {});
    }
    return cur;
  }

  static PlanStep sortStep(const PlanStep& child, const QString& options, const QString& extra) {
    PlanStep s;
    s.operation = QStringLiteral("SORT");
    s.options = options + extra;
    s.cardinality = options == QLatin1String("AGGREGATE") ? 1 : child.cardinality;
    s.bytes = options == QLatin1String("AGGREGATE") ? child.bytes / std::max(1.0, child.cardinality) : child.bytes;
    s.cost = child.cost + (options == QLatin1String("AGGREGATE") ? 0 : 1);
    s.kids.push_back(child);
    return s;
  }

  std::optional<PlanStep> compound(const std::vector<EqpRow>& eqp, int parent, const QString& stmt) {
    PlanStep u;
    u.operation = QStringLiteral("UNION-ALL");
    bool dedupe = false;
    QString setOp;
    for (const EqpRow* r : childrenOf(eqp, parent)) {
      if (r->detail.startsWith(QLatin1String("UNION USING"))) dedupe = true;
      if (r->detail.startsWith(QLatin1String("EXCEPT"))) setOp = QStringLiteral("MINUS");
      if (r->detail.startsWith(QLatin1String("INTERSECT"))) setOp = QStringLiteral("INTERSECTION");
      if (!r->detail.startsWith(QLatin1String("LEFT-MOST"))) qblock_ = QStringLiteral("SEL$%1").arg(++blocks_);
      std::optional<PlanStep> m = block(eqp, r->id, stmt, QString());
      if (!m) continue;
      if (!setOp.isEmpty() || dedupe) m = sortStep(*m, QStringLiteral("UNIQUE"), {});
      u.cardinality += m->cardinality;
      u.bytes += m->bytes;
      u.cost += m->cost;
      u.kids.push_back(*m);
    }
    if (!setOp.isEmpty()) {
      u.operation = setOp;
      if (!u.kids.empty() && u.kids.front().operation != QLatin1String("SORT")) u.kids.front() = sortStep(u.kids.front(), QStringLiteral("UNIQUE"), {});
      return u;
    }
    if (dedupe) {
      if (!u.kids.empty() && u.kids.front().operation != QLatin1String("SORT")) u.kids.front() = sortStep(u.kids.front(), QStringLiteral("UNIQUE"), {});
      for (PlanStep& k : u.kids) if (k.operation == QLatin1String("SORT")) k = k.kids.front();
      return sortStep(u, QStringLiteral("UNIQUE"), {});
    }
    return u;
  }

  // words of the statement outside parentheses
  static bool topLevelWord(const QString& sql, const char* word) {
    int depth = 0;
    for (const auto& t : lex::tokenize(sql)) {
      const QString w = t.text(sql);
      if (w == QLatin1String("(")) ++depth;
      else if (w == QLatin1String(")")) --depth;
      else if (depth == 0 && t.kind == lex::Tok::Ident && w.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
  }
  static bool hierarchical(const QString& sql) { return topLevelWord(sql, "CONNECT"); }
  static bool hasAggregate(const QString& sql) {
    // an aggregate call in the select list of the top block
    const auto toks = lex::tokenize(sql);
    int depth = 0;
    bool inList = false;
    static const QSet<QString> aggs = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("MIN"), QStringLiteral("MAX"),
                                       QStringLiteral("AVG"), QStringLiteral("LISTAGG"), QStringLiteral("STDDEV"), QStringLiteral("VARIANCE")};
    for (size_t i = 0; i < toks.size(); ++i) {
      const QString w = toks[i].text(sql).toUpper();
      if (w == QLatin1String("(")) { ++depth; continue; }
      if (w == QLatin1String(")")) { --depth; continue; }
      if (depth != 0 || toks[i].kind != lex::Tok::Ident) continue;
      if (w == QLatin1String("SELECT")) inList = true;
      else if (w == QLatin1String("FROM")) return false;
      else if (inList && aggs.contains(w)) {
        size_t k = i + 1;
        while (k < toks.size() && toks[k].kind == lex::Tok::Space) ++k;
        if (k < toks.size() && toks[k].text(sql) == QLatin1String("(")) return true;
      }
    }
    return false;
  }

  void finishCosts(PlanStep& s) {
    for (PlanStep& k : s.kids) finishCosts(k);
    if (s.operation.endsWith(QLatin1String("STATEMENT")) || s.operation == QLatin1String("LOAD TABLE") || s.operation == QLatin1String("UPDATE") ||
        s.operation == QLatin1String("DELETE") || s.operation == QLatin1String("MERGE")) {
      double cost = 0, card = 0, bytes = 0;
      for (const PlanStep& k : s.kids) { cost += k.cost; card = std::max(card, k.cardinality); bytes += k.bytes; }
      s.cost = std::max(cost, s.kids.empty() ? 1.0 : cost);
      s.cardinality = std::max(1.0, card);
      s.bytes = bytes;
    }
    s.cost = std::max(0.0, std::ceil(s.cost));
    s.bytes = std::ceil(s.bytes);
  }

  Call& c_;
  std::vector<TableRef> tables_;
  std::vector<Conjunct> conj_;
  std::map<QString, qint64> rowCounts_;
  QString qblock_ = QStringLiteral("SEL$1");
  int blocks_ = 1;
};

}  // namespace

bool applyExplainPlan(Call& c) {
  PlanMaker p(c);
  p.run();
  return true;
}

}  // namespace ddl
}  // namespace kx::db::sim
