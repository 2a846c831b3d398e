#include "platform/db/sim/instance/dependencies.h"
#include "platform/db/sqllex.h"
#include "platform/db/sim/simimpl.h"
#include <QSet>
#include <sqlite3.h>

namespace kx::db::sim::instance {

namespace {

// Words after a table name that are not its alias.
bool depClauseWord(const QString& up) {
  static const QSet<QString> words = {
      QStringLiteral("WHERE"), QStringLiteral("GROUP"), QStringLiteral("ORDER"), QStringLiteral("HAVING"), QStringLiteral("JOIN"),
      QStringLiteral("INNER"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("FULL"), QStringLiteral("CROSS"),
      QStringLiteral("NATURAL"), QStringLiteral("ON"), QStringLiteral("USING"), QStringLiteral("UNION"), QStringLiteral("MINUS"),
      QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"), QStringLiteral("CONNECT"), QStringLiteral("START"), QStringLiteral("FOR"),
      QStringLiteral("WITH"), QStringLiteral("MODEL"), QStringLiteral("PIVOT"), QStringLiteral("UNPIVOT"), QStringLiteral("FETCH"),
      QStringLiteral("OFFSET"), QStringLiteral("PARTITION"), QStringLiteral("SAMPLE"), QStringLiteral("OUTER"), QStringLiteral("APPLY")};
  return words.contains(up);
}

QString depName(const lex::Token& t, const QString& sql) {
  const QString s = t.text(sql);
  return t.kind == lex::Tok::QIdent ? s.mid(1, s.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\"")) : s.toUpper();
}

QString depValue(sqlite3* db, const char* sql, const QStringList& args) {
  sqlite3_stmt* st = nullptr;
  QString out;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return out;
  for (int i = 0; i < args.size(); ++i) {
    const QByteArray b = args[i].toUtf8();
    sqlite3_bind_text(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
  }
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
    out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return out;
}

void depRun(sqlite3* db, const char* sql, const QStringList& args) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return;
  for (int i = 0; i < args.size(); ++i) {
    const QByteArray b = args[i].toUtf8();
    sqlite3_bind_text(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
  }
  sqlite3_step(st);
  sqlite3_finalize(st);
}

// The type a name referred to in owner's schema has, in the order a query
// resolves it (a table before its materialized view's entry).
QString depTypeOf(sqlite3* db, const QString& owner, const QString& name) {
  return depValue(db,
                  "SELECT OBJECT_TYPE FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND SUBOBJECT_NAME IS NULL AND OBJECT_TYPE IN "
                  "('TABLE', 'VIEW', 'SYNONYM', 'SEQUENCE', 'MATERIALIZED VIEW', 'PROCEDURE', 'FUNCTION', 'PACKAGE', 'TYPE') "
                  "ORDER BY CASE OBJECT_TYPE WHEN 'TABLE' THEN 0 WHEN 'VIEW' THEN 1 ELSE 2 END LIMIT 1",
                  {owner, name});
}

void depAdd(sqlite3* db, const QString& owner, const QString& name, const QString& type, const QString& rOwner, const QString& rName,
            const QString& rType) {
  if (rOwner == owner && rName == name && rType == type) return;
  depRun(db,
         "INSERT INTO main.DBA_DEPENDENCIES (OWNER, NAME, TYPE, REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE, DEPENDENCY_TYPE) "
         "SELECT ?1, ?2, ?3, ?4, ?5, ?6, 'HARD' WHERE NOT EXISTS (SELECT 1 FROM main.DBA_DEPENDENCIES WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3 "
         "AND REFERENCED_OWNER = ?4 AND REFERENCED_NAME = ?5 AND REFERENCED_TYPE = ?6)",
         {owner, name, type, rOwner, rName, rType});
}

// A name as the object's owner resolves it: its own object, else a public synonym.
void depResolveAndAdd(sqlite3* db, const QString& owner, const QString& name, const QString& type, const QString& ref) {
  QString rOwner = ref.contains(u'.') ? ref.section(u'.', 0, 0) : owner;
  const QString rName = ref.contains(u'.') ? ref.section(u'.', 1) : ref;
  QString rType = depTypeOf(db, rOwner, rName);
  if (rType.isEmpty() && !ref.contains(u'.')) {
    rOwner = QStringLiteral("PUBLIC");
    rType = depTypeOf(db, rOwner, rName);
  }
  if (!rType.isEmpty()) depAdd(db, owner, name, type, rOwner, rName, rType);
}

}  // namespace

QStringList queryReferences(const QString& sql) {
  QStringList out;
  std::vector<lex::Token> toks;
  for (const auto& t : lex::tokenize(sql))
    if (t.kind != lex::Tok::Space && t.kind != lex::Tok::Comment) toks.push_back(t);
  auto isName = [&](size_t i) { return i < toks.size() && (toks[i].kind == lex::Tok::Ident || toks[i].kind == lex::Tok::QIdent); };
  auto isOp = [&](size_t i, const char* op) { return i < toks.size() && toks[i].kind == lex::Tok::Op && toks[i].text(sql) == QLatin1String(op); };
  enum { Other, ExpectName, AfterName } state = Other;
  // the paren depths at which a FROM list is open: a comma there names another source
  std::vector<int> fromAt;
  int depth = 0;
  static const QSet<QString> ends = {QStringLiteral("WHERE"), QStringLiteral("GROUP"), QStringLiteral("ORDER"), QStringLiteral("HAVING"),
                                     QStringLiteral("UNION"), QStringLiteral("MINUS"), QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
                                     QStringLiteral("CONNECT"), QStringLiteral("START"), QStringLiteral("MODEL"), QStringLiteral("FETCH"),
                                     QStringLiteral("OFFSET"), QStringLiteral("FOR"), QStringLiteral("WINDOW")};
  for (size_t i = 0; i < toks.size(); ++i) {
    const bool ident = toks[i].kind == lex::Tok::Ident;
    const QString up = ident ? toks[i].text(sql).toUpper() : QString();
    if (isOp(i, "(")) ++depth;
    if (isOp(i, ")")) {
      --depth;
      while (!fromAt.empty() && fromAt.back() > depth) fromAt.pop_back();
    }
    if (ident && ends.contains(up) && !fromAt.empty() && fromAt.back() == depth) fromAt.pop_back();
    if (ident && (up == QLatin1String("FROM") || up == QLatin1String("JOIN"))) {
      if (up == QLatin1String("FROM")) fromAt.push_back(depth);
      state = ExpectName;
      continue;
    }
    if (isOp(i, ",") && !fromAt.empty() && fromAt.back() == depth) {
      state = ExpectName;
      continue;
    }
    if (state == ExpectName) {
      state = Other;
      if (!isName(i)) continue;   // a subquery, TABLE(...), LATERAL(...)
      QString ref = depName(toks[i], sql);
      if (isOp(i + 1, ".") && isName(i + 2)) {
        ref += u'.' + depName(toks[i + 2], sql);
        i += 2;
      }
      if (isOp(i + 1, "@")) continue;   // over a database link
      if (!out.contains(ref)) out << ref;
      state = AfterName;
      continue;
    }
    if (state == AfterName) {
      if ((ident && !depClauseWord(up)) || toks[i].kind == lex::Tok::QIdent) continue;   // the alias
      state = Other;
    }
  }
  return out;
}

void viewDependencies(Server::Impl* d, const QString& owner, const QString& view, const QString& selectText, const QString& type) {
  depRun(d->db, "DELETE FROM main.DBA_DEPENDENCIES WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3", {owner, view, type});
  // a materialized view keeps its rows in its container table
  if (type == QLatin1String("MATERIALIZED VIEW")) depAdd(d->db, owner, view, type, owner, view, QStringLiteral("TABLE"));
  for (const QString& ref : queryReferences(selectText)) depResolveAndAdd(d->db, owner, view, type, ref);
}

void synonymDependency(Server::Impl* d, const QString& owner, const QString& synonym, const QString& targetOwner, const QString& target) {
  depRun(d->db, "DELETE FROM main.DBA_DEPENDENCIES WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = 'SYNONYM'", {owner, synonym});
  const QString type = depTypeOf(d->db, targetOwner, target);
  if (!type.isEmpty()) depAdd(d->db, owner, synonym, QStringLiteral("SYNONYM"), targetOwner, target, type);
}

void triggerDependency(Server::Impl* d, const QString& owner, const QString& trigger, const QString& tableOwner, const QString& table) {
  const QString type = depTypeOf(d->db, tableOwner, table);
  if (!type.isEmpty()) depAdd(d->db, owner, trigger, QStringLiteral("TRIGGER"), tableOwner, table, type);
  depAdd(d->db, owner, trigger, QStringLiteral("TRIGGER"), QStringLiteral("SYS"), QStringLiteral("STANDARD"), QStringLiteral("PACKAGE"));
}

void unitDependencies(Server::Impl* d, const QString& owner, const QString& name, const QString& type, const QString& source) {
  if (type == QLatin1String("JAVA SOURCE")) return;
  depAdd(d->db, owner, name, type, QStringLiteral("SYS"), QStringLiteral("STANDARD"), QStringLiteral("PACKAGE"));
  if (type.endsWith(QLatin1String(" BODY"))) depAdd(d->db, owner, name, type, owner, name, type.section(u' ', 0, 0));
  // what the code names: a name not after "." or "%" (a column, an attribute) that is an object
  std::vector<lex::Token> toks;
  for (const auto& t : lex::tokenize(source))
    if (t.kind != lex::Tok::Space && t.kind != lex::Tok::Comment) toks.push_back(t);
  QSet<QString> looked;
  for (size_t i = 0; i < toks.size(); ++i) {
    if (toks[i].kind != lex::Tok::Ident && toks[i].kind != lex::Tok::QIdent) continue;
    if (i > 0 && toks[i - 1].kind == lex::Tok::Op && (toks[i - 1].text(source) == QLatin1String(".") || toks[i - 1].text(source) == QLatin1String("%")))
      continue;
    if (i > 0 && toks[i - 1].kind == lex::Tok::Bind) continue;
    QString ref = depName(toks[i], source);
    if (i + 2 < toks.size() && toks[i + 1].kind == lex::Tok::Op && toks[i + 1].text(source) == QLatin1String(".") && d->users.count(ref))
      ref += u'.' + depName(toks[i + 2], source);
    if (ref == name || looked.contains(ref)) continue;
    looked.insert(ref);
    depResolveAndAdd(d->db, owner, name, type, ref);
  }
}

void dependenciesDropped(Server::Impl* d, const QString& owner, const QString& name, const QString& type) {
  depRun(d->db, "DELETE FROM main.DBA_DEPENDENCIES WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3", {owner, name, type});
}

}  // namespace kx::db::sim::instance
