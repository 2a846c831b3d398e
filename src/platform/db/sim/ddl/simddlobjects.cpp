// Views, sequences, synonyms, database links, directories, libraries,
// materialized views and their logs, and clusters.
#include "platform/db/sim/instance/dependencies.h"
#include "platform/db/dberror.h"
#include "platform/db/sim/security/simprivs.h"
#include "platform/db/sim/ddl/simddlimpl.h"
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace kx::db::sim::ddl {

namespace {

using lex::Tok;

const QString& simobjMaxValue() {
  static const QString v = QStringLiteral("9999999999999999999999999999");
  return v;
}

QString simobjLiteral(Reader& r) {
  const Node& n = r.next();
  if (n.group || n.kind != Tok::String) oraError(1780, QStringLiteral("string literal required"));
  return n.up.mid(1, n.up.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

// A signed integer literal.
QString simobjNumber(Reader& r) {
  QString sign;
  const Node* n = r.peek();
  if (n && !n->group && n->kind == Tok::Op && (n->up == QLatin1String("-") || n->up == QLatin1String("+"))) {
    sign = n->up == QLatin1String("-") ? QStringLiteral("-") : QString();
    r.next();
  }
  const Node& v = r.next();
  static const QRegularExpression digits(QStringLiteral("^\\d+$"));
  if (v.group || v.kind != Tok::Number || !digits.match(v.up).hasMatch()) oraError(2017, QStringLiteral("integer value required"));
  QString t = v.up;
  while (t.size() > 1 && t.startsWith(u'0')) t.remove(0, 1);
  if (t.size() > 28) oraError(1426, QStringLiteral("numeric overflow"));
  return t == QLatin1String("0") ? t : sign + t;
}

// Compares integer texts of up to 28 digits.
int simobjCompare(const QString& a, const QString& b) {
  const bool na = a.startsWith(u'-'), nb = b.startsWith(u'-');
  if (na != nb) return na ? -1 : 1;
  const QString x = na ? a.mid(1) : a, y = nb ? b.mid(1) : b;
  int c = x.size() != y.size() ? (x.size() < y.size() ? -1 : 1) : QString::compare(x, y);
  if (c > 0) c = 1;
  if (c < 0) c = -1;
  return na ? -c : c;
}

// Numbers too wide for 64 bits are kept as text, exactly.
QVariant simobjNum(const QString& t) {
  bool ok = false;
  const qint64 v = t.toLongLong(&ok);
  return ok ? QVariant(v) : QVariant(t.toLatin1());
}

void simobjCreateSequence(Work& w, Reader& r) {
  QString schema, name;
  r.qualified(schema, name);
  const QString owner = schema.isEmpty() ? w.schema() : schema;
  requireDdlPrivilege(w, owner, name, QStringLiteral("CREATE ANY SEQUENCE"), {}, false);
  if (!w.objectType(owner, name).isEmpty()) oraError(955, QStringLiteral("name is already used by an existing object"));
  SeqOptions o;
  readSequenceOptions(r, o, false);
  settleSequenceOptions(o);
  writeSequenceRows(w, owner, name, o);
}

void simobjAlterSequence(Work& w, Reader& r) {
  QString schema, name;
  r.qualified(schema, name);
  const QString owner = schema.isEmpty() ? w.schema() : schema;
  if (!w.exists(QStringLiteral("SELECT 1 FROM main.DBA_SEQUENCES WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2"), {owner, name}))
    oraError(2289, QStringLiteral("sequence does not exist"));
  requireDdlPrivilege(w, owner, name, QStringLiteral("ALTER ANY SEQUENCE"), QStringLiteral("ALTER"), true);
  // the sequence of an identity column changes only with its column
  if (name.startsWith(QLatin1String("ISEQ$$_")) &&
      w.exists(QStringLiteral("SELECT 1 FROM main.DBA_TAB_IDENTITY_COLS WHERE OWNER = ?1 AND SEQUENCE_NAME = ?2"), {owner, name}))
    oraError(32793, QStringLiteral("cannot alter a system-generated sequence"));
  SeqOptions o;
  readSequenceOptions(r, o, true);
  if (!o.start.isEmpty() && !o.restart) oraError(2283, QStringLiteral("cannot alter starting sequence number"));
  if (o.restart && w.ver() < 18000000) oraError(933, QStringLiteral("SQL command not properly ended"));
  alterSequenceRows(w, owner, name, o);
}

// ---------------------------------------------------------------- views

void simobjDropViewRows(Work& w, const QString& owner, const QString& name) {
  for (const char* t : {"DBA_TAB_COMMENTS", "DBA_COL_COMMENTS", "\"kx$TAB_COLS\""})
    w.rows(QStringLiteral("DELETE FROM main.%1 WHERE OWNER = ?1 AND TABLE_NAME = ?2").arg(QLatin1String(t)), {owner, name});
  w.rows(QStringLiteral("DELETE FROM main.DBA_CONS_COLUMNS WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, name});
  w.rows(QStringLiteral("DELETE FROM main.DBA_CONSTRAINTS WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, name});
  w.rows(QStringLiteral("DELETE FROM main.DBA_VIEWS WHERE OWNER = ?1 AND VIEW_NAME = ?2"), {owner, name});
  w.dropObject(owner, name, QStringLiteral("VIEW"));
  w.exec(QStringLiteral("DROP VIEW IF EXISTS %1.%2").arg(quoteName(owner), quoteName(name)));
}

void simobjCreateView(Work& w, Reader& r, bool replace, bool force) {
  QString schema, name;
  r.qualified(schema, name);
  const QString owner = schema.isEmpty() ? w.schema() : schema;
  requireDdlPrivilege(w, owner, name, QStringLiteral("CREATE ANY VIEW"), {}, false);
  const QString existing = w.objectType(owner, name);
  if (!existing.isEmpty() && (!replace || existing != QLatin1String("VIEW"))) oraError(955, QStringLiteral("name is already used by an existing object"));
  QStringList aliases;
  if (r.atGroup()) {
    for (const Nodes& p : splitCommas(r.group())) {
      if (p.empty() || (p[0].kind != Tok::Ident && p[0].kind != Tok::QIdent)) oraError(904, QStringLiteral("invalid identifier"));
      if (p.size() > 1) notApplied(QStringLiteral("constraints in a view's column list"));
      aliases << p[0].up;
    }
  }
  if (r.at("OF")) notApplied(QStringLiteral("object views"));
  if (r.take("BEQUEATH")) r.next();
  r.need("AS");
  QString text = r.restText();
  // WITH READ ONLY / WITH CHECK OPTION [CONSTRAINT c] end the query
  static const QRegularExpression tail(QStringLiteral("\\s+WITH\\s+(READ\\s+ONLY|CHECK\\s+OPTION)(?:\\s+CONSTRAINT\\s+(\"[^\"]+\"|\\w+))?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
  QString option, optionName;
  if (auto m = tail.match(text); m.hasMatch()) {
    option = m.captured(1).toUpper().simplified();
    optionName = m.captured(2);
    optionName = optionName.startsWith(u'"') ? optionName.mid(1).chopped(1) : optionName.toUpper();
    text = text.left(int(m.capturedStart())).trimmed();
  }
  if (!existing.isEmpty()) simobjDropViewRows(w, owner, name);
  QString storeSql;
  std::vector<QueryColumn> cols;
  bool valid = true;
  try {
    cols = queryColumns(w, text, owner, storeSql);
  } catch (const EOCINativeException& e) {
    if (!force) throw;
    valid = false;
  }
  if (valid) {
    if (!aliases.isEmpty() && aliases.size() != int(cols.size())) oraError(1730, QStringLiteral("invalid number of column names specified"));
    QSet<QString> seen;
    for (size_t i = 0; i < cols.size(); ++i) {
      if (aliases.isEmpty() && !cols[i].plainName) oraError(998, QStringLiteral("must name this expression with a column alias"));
      const QString cn = aliases.isEmpty() ? cols[i].name : aliases[int(i)];
      if (seen.contains(cn)) oraError(957, QStringLiteral("duplicate column name"));
      seen.insert(cn);
    }
  }
  w.newObject(owner, name, QStringLiteral("VIEW"), valid ? QStringLiteral("VALID") : QStringLiteral("INVALID"));
  w.rows(QStringLiteral("INSERT INTO main.DBA_VIEWS (OWNER, VIEW_NAME, TEXT_LENGTH, TEXT) VALUES (?1, ?2, ?3, ?4)"), {owner, name, int(text.size()), text});
  instance::viewDependencies(w.d, owner, name, text);
  if (w.ver() >= 11010000)
    w.rows(QStringLiteral("UPDATE main.DBA_VIEWS SET EDITIONING_VIEW = 'N', READ_ONLY = ?3 WHERE OWNER = ?1 AND VIEW_NAME = ?2"),
           {owner, name, option == QLatin1String("READ ONLY") ? QStringLiteral("Y") : QStringLiteral("N")});
  if (w.ver() >= 12010000)
    w.rows(QStringLiteral("UPDATE main.DBA_VIEWS SET TEXT_VC = SUBSTR(TEXT, 1, 4000), BEQUEATH = 'DEFINER', CONTAINER_DATA = 'N' WHERE OWNER = ?1 AND VIEW_NAME = ?2"),
           {owner, name});
  w.rows(QStringLiteral("INSERT INTO main.DBA_TAB_COMMENTS (OWNER, TABLE_NAME, TABLE_TYPE) VALUES (?1, ?2, 'VIEW')"), {owner, name});
  if (!option.isEmpty()) {
    const bool generated = optionName.isEmpty();
    const QString cn = generated ? w.systemName() : optionName;
    if (!generated && w.exists(QStringLiteral("SELECT 1 FROM main.DBA_CONSTRAINTS WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2"), {owner, cn}))
      oraError(2264, QStringLiteral("name already used by an existing constraint"));
    w.rows(QStringLiteral("INSERT INTO main.DBA_CONSTRAINTS (OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, STATUS, \"DEFERRABLE\", \"DEFERRED\", VALIDATED, "
                          "\"GENERATED\", LAST_CHANGE) VALUES (?1, ?2, ?3, ?4, 'ENABLED', 'NOT DEFERRABLE', 'IMMEDIATE', 'NOT VALIDATED', ?5, ?6)"),
           {owner, cn, option == QLatin1String("READ ONLY") ? QStringLiteral("O") : QStringLiteral("V"), name,
            generated ? QStringLiteral("GENERATED NAME") : QStringLiteral("USER NAME"), w.now()});
  }
  if (!valid) return;
  int id = 1;
  for (size_t i = 0; i < cols.size(); ++i)
    writePlainColumn(w, owner, name, aliases.isEmpty() ? cols[i].name : aliases[int(i)], cols[i].type, id++, cols[i].nullable);
  // the store's view, its columns named as the view names them
  QString body = storeSql;
  if (!aliases.isEmpty()) {
    QStringList qa;
    for (const QString& a : aliases) qa << quoteName(a);
    body = QStringLiteral("SELECT * FROM (%1)").arg(storeSql);
    w.exec(QStringLiteral("CREATE VIEW %1.%2 (%3) AS %4").arg(quoteName(owner), quoteName(name), qa.join(QStringLiteral(", ")), storeSql));
  } else {
    w.exec(QStringLiteral("CREATE VIEW %1.%2 AS %3").arg(quoteName(owner), quoteName(name), storeSql));
  }
  // the store checks the view when it is read
  w.rows(QStringLiteral("SELECT * FROM %1.%2 LIMIT 0").arg(quoteName(owner), quoteName(name)));
}

// ---------------------------------------------------------------- synonyms

void simobjCreateSynonym(Work& w, Reader& r, bool replace, bool isPublic) {
  QString schema, name;
  r.qualified(schema, name);
  if (isPublic && !schema.isEmpty()) oraError(933, QStringLiteral("SQL command not properly ended"));
  const QString owner = isPublic ? QStringLiteral("PUBLIC") : (schema.isEmpty() ? w.schema() : schema);
  if (isPublic) requireSystemDdlPrivilege(w, QStringLiteral("CREATE PUBLIC SYNONYM"));
  else requireDdlPrivilege(w, owner, name, QStringLiteral("CREATE ANY SYNONYM"), {}, false);
  r.need("FOR");
  QString tschema, target;
  r.qualified(tschema, target);
  QString link;
  if (!r.atEnd() && r.peek()->kind == Tok::Op && r.peek()->up == QLatin1String("@")) {
    r.next();
    QStringList parts{r.name()};
    while (!r.atEnd() && r.peek()->kind == Tok::Op && r.peek()->up == QLatin1String(".")) { r.next(); parts << r.name(); }
    link = parts.join(u'.');
  }
  if (!r.atEnd()) oraError(933, QStringLiteral("SQL command not properly ended"));
  const QString existing = w.objectType(owner, name);
  if (!existing.isEmpty()) {
    if (!replace || existing != QLatin1String("SYNONYM")) oraError(955, QStringLiteral("name is already used by an existing object"));
    w.rows(QStringLiteral("DELETE FROM main.DBA_SYNONYMS WHERE OWNER = ?1 AND SYNONYM_NAME = ?2"), {owner, name});
    w.dropObject(owner, name, QStringLiteral("SYNONYM"));
  }
  // a synonym of a table of its own schema would hide nothing: Oracle allows it
  w.newObject(owner, name, QStringLiteral("SYNONYM"));
  w.rows(QStringLiteral("INSERT INTO main.DBA_SYNONYMS (OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK) VALUES (?1, ?2, ?3, ?4, ?5)"),
         {owner, name, tschema.isEmpty() ? (link.isEmpty() ? w.schema() : QVariant()) : QVariant(tschema), target, link.isEmpty() ? QVariant() : QVariant(link)});
  if (link.isEmpty()) instance::synonymDependency(w.d, owner, name, tschema.isEmpty() ? w.schema() : tschema, target);
}

void simobjDropSynonym(Work& w, Reader& r, bool isPublic) {
  QString schema, name;
  r.qualified(schema, name);
  const QString owner = isPublic ? QStringLiteral("PUBLIC") : (schema.isEmpty() ? w.schema() : schema);
  if (isPublic) requireSystemDdlPrivilege(w, QStringLiteral("DROP PUBLIC SYNONYM"));
  else requireDdlPrivilege(w, owner, name, QStringLiteral("DROP ANY SYNONYM"), {}, false);
  r.take("FORCE");
  if (!w.exists(QStringLiteral("SELECT 1 FROM main.DBA_SYNONYMS WHERE OWNER = ?1 AND SYNONYM_NAME = ?2"), {owner, name})) {
    if (isPublic) oraError(1432, QStringLiteral("public synonym to be dropped does not exist"));
    oraError(1434, QStringLiteral("private synonym to be dropped does not exist"));
  }
  w.rows(QStringLiteral("DELETE FROM main.DBA_SYNONYMS WHERE OWNER = ?1 AND SYNONYM_NAME = ?2"), {owner, name});
  w.dropObject(owner, name, QStringLiteral("SYNONYM"));
}

// ---------------------------------------------------------------- links, directories, libraries

void simobjCreateLink(Work& w, Reader& r, bool isPublic) {
  QStringList parts{r.name()};
  while (!r.atEnd() && r.peek()->kind == Tok::Op && r.peek()->up == QLatin1String(".")) { r.next(); parts << r.name(); }
  const QString name = parts.join(u'.');
  const QString owner = isPublic ? QStringLiteral("PUBLIC") : w.schema();
  if (isPublic) requireSystemDdlPrivilege(w, QStringLiteral("CREATE PUBLIC DATABASE LINK"));
  QString user, host;
  while (!r.atEnd()) {
    if (r.take("CONNECT")) {
      r.need("TO");
      if (r.take("CURRENT_USER")) continue;
      user = r.name();
      r.need("IDENTIFIED");
      r.need("BY");
      r.next();   // the password is checked by the remote database, never kept here
    } else if (r.take("USING")) {
      host = simobjLiteral(r);
    } else if (r.take("AUTHENTICATED")) {
      notApplied(QStringLiteral("AUTHENTICATED BY of a database link"));
    } else {
      oraError(933, QStringLiteral("SQL command not properly ended"));
    }
  }
  if (w.exists(QStringLiteral("SELECT 1 FROM main.DBA_DB_LINKS WHERE OWNER = ?1 AND DB_LINK = ?2"), {owner, name}))
    oraError(2011, QStringLiteral("duplicate database link name"));
  w.newObject(owner, name, QStringLiteral("DATABASE LINK"));
  w.rows(QStringLiteral("INSERT INTO main.DBA_DB_LINKS (OWNER, DB_LINK, USERNAME, HOST, CREATED) VALUES (?1, ?2, ?3, ?4, ?5)"),
         {owner, name, user.isEmpty() ? QVariant() : QVariant(user), host.isEmpty() ? QVariant() : QVariant(host), w.now()});
  if (w.ver() >= 18000000)
    w.rows(QStringLiteral("UPDATE main.DBA_DB_LINKS SET HIDDEN = 'NO', SHARD_INTERNAL = 'NO', VALID = 'YES', INTRA_CDB = 'NO' WHERE OWNER = ?1 AND DB_LINK = ?2"),
           {owner, name});
  else if (w.ver() >= 12020000)
    w.rows(QStringLiteral("UPDATE main.DBA_DB_LINKS SET HIDDEN = 'NO' WHERE OWNER = ?1 AND DB_LINK = ?2"), {owner, name});
}

void simobjDropLink(Work& w, Reader& r, bool isPublic) {
  QStringList parts{r.name()};
  while (!r.atEnd() && r.peek()->kind == Tok::Op && r.peek()->up == QLatin1String(".")) { r.next(); parts << r.name(); }
  const QString name = parts.join(u'.');
  const QString owner = isPublic ? QStringLiteral("PUBLIC") : w.schema();
  if (isPublic) requireSystemDdlPrivilege(w, QStringLiteral("DROP PUBLIC DATABASE LINK"));
  if (!w.exists(QStringLiteral("SELECT 1 FROM main.DBA_DB_LINKS WHERE OWNER = ?1 AND DB_LINK = ?2"), {owner, name}))
    oraError(2024, QStringLiteral("database link not found"));
  w.rows(QStringLiteral("DELETE FROM main.DBA_DB_LINKS WHERE OWNER = ?1 AND DB_LINK = ?2"), {owner, name});
  w.dropObject(owner, name, QStringLiteral("DATABASE LINK"));
}

void simobjCreateDirectory(Work& w, Reader& r, bool replace) {
  const QString name = r.name();
  r.need("AS");
  const QString path = simobjLiteral(r);
  if (!r.atEnd()) oraError(933, QStringLiteral("SQL command not properly ended"));
  requireSystemDdlPrivilege(w, QStringLiteral("CREATE ANY DIRECTORY"));
  if (w.exists(QStringLiteral("SELECT 1 FROM main.DBA_DIRECTORIES WHERE DIRECTORY_NAME = ?1"), {name})) {
    if (!replace) oraError(955, QStringLiteral("name is already used by an existing object"));
    w.rows(QStringLiteral("UPDATE main.DBA_DIRECTORIES SET DIRECTORY_PATH = ?2 WHERE DIRECTORY_NAME = ?1"), {name, path});
    return;
  }
  w.newObject(QStringLiteral("SYS"), name, QStringLiteral("DIRECTORY"));
  w.rows(QStringLiteral("INSERT INTO main.DBA_DIRECTORIES (OWNER, DIRECTORY_NAME, DIRECTORY_PATH) VALUES ('SYS', ?1, ?2)"), {name, path});
  privs::directoryCreated(w.d, name, w.call.ctx.user);
}

void simobjCreateLibrary(Work& w, Reader& r, bool replace) {
  QString schema, name;
  r.qualified(schema, name);
  const QString owner = schema.isEmpty() ? w.schema() : schema;
  requireDdlPrivilege(w, owner, name, QStringLiteral("CREATE ANY LIBRARY"), {}, false);
  if (!r.take("IS")) r.need("AS");
  const QString file = simobjLiteral(r);
  QString agent;
  if (r.take("AGENT")) agent = simobjLiteral(r);
  if (r.take("CREDENTIAL")) r.name();
  if (!r.atEnd()) oraError(933, QStringLiteral("SQL command not properly ended"));
  const QString existing = w.objectType(owner, name);
  if (!existing.isEmpty()) {
    if (!replace || existing != QLatin1String("LIBRARY")) oraError(955, QStringLiteral("name is already used by an existing object"));
    w.rows(QStringLiteral("DELETE FROM main.DBA_LIBRARIES WHERE OWNER = ?1 AND LIBRARY_NAME = ?2"), {owner, name});
    w.dropObject(owner, name, QStringLiteral("LIBRARY"));
  }
  w.newObject(owner, name, QStringLiteral("LIBRARY"));
  w.rows(QStringLiteral("INSERT INTO main.DBA_LIBRARIES (OWNER, LIBRARY_NAME, FILE_SPEC, DYNAMIC, STATUS) VALUES (?1, ?2, ?3, 'Y', 'VALID')"), {owner, name, file});
  if (!agent.isEmpty() && w.ver() >= 11020000)
    w.rows(QStringLiteral("UPDATE main.DBA_LIBRARIES SET AGENT = ?3 WHERE OWNER = ?1 AND LIBRARY_NAME = ?2"), {owner, name, agent});
}

// ---------------------------------------------------------------- materialized views, logs, clusters

// REFRESH [FAST|COMPLETE|FORCE] [ON DEMAND|COMMIT|STATEMENT] [START WITH d] [NEXT d] [WITH ...] [USING ...],
// read after REFRESH.
void simobjReadRefresh(Reader& r, QString& method, QString& mode, QString* startExpr = nullptr, QString* nextExpr = nullptr) {
  while (!r.atEnd()) {
    if (r.take("FAST")) method = QStringLiteral("FAST");
    else if (r.take("COMPLETE")) method = QStringLiteral("COMPLETE");
    else if (r.take("FORCE")) method = QStringLiteral("FORCE");
    else if (r.take("ON")) {
      if (r.take("DEMAND")) mode = QStringLiteral("DEMAND");
      else if (r.take("COMMIT")) mode = QStringLiteral("COMMIT");
      else if (r.take("STATEMENT")) mode = QStringLiteral("STATEMENT");
      else oraError(922, QStringLiteral("missing or invalid option"));
    } else if (r.at("START") || r.at("NEXT")) {
      const bool start = r.take("START");
      if (!start) r.next();
      r.take("WITH");
      const size_t from = r.pos();
      while (!r.atEnd() && !r.at("AS") && !r.at("NEXT") && !r.at("WITH") && !r.at("ENABLE") && !r.at("DISABLE") && !r.at("USING") && !r.at("FOR"))
        r.next();
      if (QString* out = start ? startExpr : nextExpr) *out = r.textFrom(from).trimmed();
    } else if (r.at("WITH") || r.at("USING")) {
      notApplied(QStringLiteral("REFRESH ... ") + r.next().up + QStringLiteral(" of a materialized view"));
    } else break;
  }
}

void simobjCreateMview(Work& w, Reader& r) {
  QString schema, name;
  r.qualified(schema, name);
  const QString owner = schema.isEmpty() ? w.schema() : schema;
  requireDdlPrivilege(w, owner, name, QStringLiteral("CREATE ANY MATERIALIZED VIEW"), {}, false);
  if (!w.objectType(owner, name).isEmpty()) oraError(955, QStringLiteral("name is already used by an existing object"));
  QString refreshMethod = QStringLiteral("FORCE"), refreshMode = QStringLiteral("DEMAND"), build = QStringLiteral("IMMEDIATE"), rewrite = QStringLiteral("N");
  QString tablespace, query, startExpr, nextExpr;
  bool updatable = false, noIndex = false;
  int onQuery = -1;
  Physical phys;
  while (!r.atEnd()) {
    if (r.take("AS")) { query = r.restText(); break; }
    if (r.take("BUILD")) {
      if (r.take("IMMEDIATE")) build = QStringLiteral("IMMEDIATE");
      else if (r.take("DEFERRED")) build = QStringLiteral("DEFERRED");
      else oraError(922, QStringLiteral("missing or invalid option"));
      continue;
    }
    if (r.take("REFRESH")) { simobjReadRefresh(r, refreshMethod, refreshMode, &startExpr, &nextExpr); continue; }
    if (r.take2("NEVER", "REFRESH")) { refreshMethod = QStringLiteral("NEVER"); refreshMode = QStringLiteral("NEVER"); continue; }
    if (r.take2("FOR", "UPDATE")) { updatable = true; continue; }
    if (r.at("ENABLE") || r.at("DISABLE")) {
      const bool on = r.next().up == QLatin1String("ENABLE");
      if (r.take("ON")) {
        if (w.ver() < 12020000) oraError(922, QStringLiteral("missing or invalid option"));
        r.need("QUERY");
        r.need("COMPUTATION");
        onQuery = on ? 1 : 0;
      } else {
        r.need("QUERY");
        r.need("REWRITE");
        rewrite = on ? QStringLiteral("Y") : QStringLiteral("N");
      }
      continue;
    }
    if (r.take("TABLESPACE")) { tablespace = r.name(); continue; }
    if (readPhysical(r, phys, PhysicalAt::CreateTable, w.ver())) continue;
    if (r.at("USING") && r.at("NO", 1) && r.at("INDEX", 2)) { r.next(); r.next(); r.next(); noIndex = true; continue; }
    if (r.at("ON") && r.at("PREBUILT", 1)) notApplied(QStringLiteral("ON PREBUILT TABLE"));
    if (r.at("USING") || r.at("PARTITION") || r.at("CLUSTER") || r.at("ORGANIZATION") || r.at("LOB") || r.at("OF") || r.at("SEGMENT"))
      notApplied(QStringLiteral("CREATE MATERIALIZED VIEW ... ") + r.peek()->up);
    oraError(922, QStringLiteral("missing or invalid option"));
  }
  if (query.isEmpty()) oraError(905, QStringLiteral("missing keyword"));
  QString storeSql;
  const auto cols = queryColumns(w, query, owner, storeSql);
  if (tablespace.isEmpty()) tablespace = w.value(QStringLiteral("SELECT DEFAULT_TABLESPACE FROM main.DBA_USERS WHERE USERNAME = ?1"), {owner}).toString();
  // the container table holds the rows
  const QString ctas = QStringLiteral("CREATE TABLE %1.%2 TABLESPACE %3 AS %4").arg(quoteName(owner), quoteName(name), quoteName(tablespace.isEmpty() ? QStringLiteral("USERS") : tablespace), query);
  Nodes ns = parseNodes(ctas);
  Reader cr(ns, ctas);
  tableStatement(w, cr);   // CREATE TABLE ... AS, read from the start
  applyPhysical(w, QStringLiteral("DBA_TABLES"), QStringLiteral("OWNER = ?1 AND TABLE_NAME = ?2"), {owner, name}, phys);
  if (build == QLatin1String("DEFERRED")) w.exec(QStringLiteral("DELETE FROM %1.%2").arg(quoteName(owner), quoteName(name)));
  w.newObject(owner, name, QStringLiteral("MATERIALIZED VIEW"));
  instance::viewDependencies(w.d, owner, name, query, QStringLiteral("MATERIALIZED VIEW"));
  w.rows(QStringLiteral("INSERT INTO main.DBA_MVIEWS (OWNER, MVIEW_NAME, CONTAINER_NAME, QUERY, QUERY_LEN, UPDATABLE, REWRITE_ENABLED, REWRITE_CAPABILITY, "
                        "REFRESH_MODE, REFRESH_METHOD, BUILD_MODE, FAST_REFRESHABLE, LAST_REFRESH_TYPE, LAST_REFRESH_DATE, STALENESS, COMPILE_STATE, "
                        "USE_NO_INDEX) VALUES (?1, ?2, ?2, ?3, ?4, ?12, ?5, 'GENERAL', ?6, ?7, ?8, 'NO', ?9, ?10, ?11, 'VALID', ?13)"),
         {owner, name, query, int(query.size()), rewrite, refreshMode, refreshMethod, build,
          build == QLatin1String("IMMEDIATE") ? QStringLiteral("COMPLETE") : QStringLiteral("NA"),
          build == QLatin1String("IMMEDIATE") ? QVariant(w.now()) : QVariant(), build == QLatin1String("IMMEDIATE") ? QStringLiteral("FRESH") : QStringLiteral("UNUSABLE"),
          updatable ? QStringLiteral("Y") : QStringLiteral("N"), noIndex ? QStringLiteral("Y") : QStringLiteral("N")});
  if (w.ver() >= 12020000)
    w.rows(QStringLiteral("UPDATE main.DBA_MVIEWS SET ON_QUERY_COMPUTATION = ?3 WHERE OWNER = ?1 AND MVIEW_NAME = ?2"),
           {owner, name, onQuery == 1 ? QStringLiteral("Y") : QStringLiteral("N")});
  w.rows(QStringLiteral("UPDATE main.DBA_TAB_COMMENTS SET TABLE_TYPE = 'TABLE' WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, name});
  // A schedule puts the view in a refresh group of its own, named after it.
  if (!startExpr.isEmpty() || !nextExpr.isEmpty()) {
    const QString first = startExpr.isEmpty() ? nextExpr : startExpr;
    const QVariant nextDate = w.value(QStringLiteral("SELECT ") + w.storeExpr(first, owner));
    const QVariant group = w.value(QStringLiteral("SELECT COALESCE(MAX(REFGROUP), 0) + 1 FROM main.DBA_REFRESH"));
    const QString interval = nextExpr.isEmpty() ? QStringLiteral("null") : nextExpr;
    w.rows(QStringLiteral("INSERT INTO main.DBA_REFRESH (ROWNER, RNAME, REFGROUP, IMPLICIT_DESTROY, PUSH_DEFERRED_RPC, REFRESH_AFTER_ERRORS, "
                          "NEXT_DATE, INTERVAL, BROKEN, PURGE_OPTION, PARALLELISM, HEAP_SIZE) VALUES (?1, ?2, ?3, 'Y', 'N', 'N', ?4, ?5, 'N', 0, 0, 0)"),
           {owner, name, group, nextDate, interval});
    w.rows(QStringLiteral("INSERT INTO main.DBA_REFRESH_CHILDREN (OWNER, NAME, TYPE, ROWNER, RNAME, REFGROUP, IMPLICIT_DESTROY, PUSH_DEFERRED_RPC, "
                          "REFRESH_AFTER_ERRORS, NEXT_DATE, INTERVAL, BROKEN, PURGE_OPTION, PARALLELISM, HEAP_SIZE) "
                          "VALUES (?1, ?2, 'SNAPSHOT', ?1, ?2, ?3, 'Y', 'N', 'N', ?4, ?5, 'N', 0, 0, 0)"),
           {owner, name, group, nextDate, interval});
  }
  w.rows(QStringLiteral("INSERT INTO main.DBA_SNAPSHOTS (OWNER, NAME, TABLE_NAME, CAN_USE_LOG, UPDATABLE, REFRESH_METHOD, LAST_REFRESH, TYPE, QUERY, STATUS, "
                        "REFRESH_MODE, PREBUILT) VALUES (?1, ?2, ?2, 'NO', ?7, 'PRIMARY KEY', ?3, ?4, ?5, 'VALID', ?6, 'NO')"),
         {owner, name, w.now(), refreshMethod, query, refreshMode, updatable ? QStringLiteral("YES") : QStringLiteral("NO")});
  (void)cols;
}

// ALTER MATERIALIZED VIEW: physical attributes of its container, refresh,
// query rewrite, COMPILE.
void simobjAlterMview(Work& w, Reader& r) {
  QString schema, name;
  r.qualified(schema, name);
  const QString owner = schema.isEmpty() ? w.schema() : schema;
  if (!w.exists(QStringLiteral("SELECT 1 FROM main.DBA_MVIEWS WHERE OWNER = ?1 AND MVIEW_NAME = ?2"), {owner, name}))
    oraError(12003, QStringLiteral("materialized view \"%1\".\"%2\" does not exist").arg(owner, name));
  requireDdlPrivilege(w, owner, name, QStringLiteral("ALTER ANY MATERIALIZED VIEW"), {}, true);
  Physical phys;
  bool any = false;
  while (!r.atEnd()) {
    if (readPhysical(r, phys, PhysicalAt::AlterTable, w.ver())) { any = true; continue; }
    if (r.take("REFRESH")) {
      const auto was = w.rows(QStringLiteral("SELECT REFRESH_METHOD, REFRESH_MODE FROM main.DBA_MVIEWS WHERE OWNER = ?1 AND MVIEW_NAME = ?2"), {owner, name});
      QString method = was[0][0].toString(), mode = was[0][1].toString();
      simobjReadRefresh(r, method, mode);
      w.rows(QStringLiteral("UPDATE main.DBA_MVIEWS SET REFRESH_METHOD = ?3, REFRESH_MODE = ?4 WHERE OWNER = ?1 AND MVIEW_NAME = ?2"), {owner, name, method, mode});
      w.rows(QStringLiteral("UPDATE main.DBA_SNAPSHOTS SET REFRESH_METHOD = ?3, REFRESH_MODE = ?4 WHERE OWNER = ?1 AND NAME = ?2"), {owner, name, method, mode});
      any = true;
      continue;
    }
    if (r.take2("NEVER", "REFRESH")) {
      w.rows(QStringLiteral("UPDATE main.DBA_MVIEWS SET REFRESH_METHOD = 'NEVER', REFRESH_MODE = 'NEVER' WHERE OWNER = ?1 AND MVIEW_NAME = ?2"), {owner, name});
      any = true;
      continue;
    }
    if (r.at("ENABLE") || r.at("DISABLE")) {
      const QString flag = r.next().up == QLatin1String("ENABLE") ? QStringLiteral("Y") : QStringLiteral("N");
      if (r.take("ON")) {
        if (w.ver() < 12020000) oraError(2243, QStringLiteral("invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"));
        r.need("QUERY");
        r.need("COMPUTATION");
        w.rows(QStringLiteral("UPDATE main.DBA_MVIEWS SET ON_QUERY_COMPUTATION = ?3 WHERE OWNER = ?1 AND MVIEW_NAME = ?2"), {owner, name, flag});
      } else {
        r.need("QUERY");
        r.need("REWRITE");
        w.rows(QStringLiteral("UPDATE main.DBA_MVIEWS SET REWRITE_ENABLED = ?3 WHERE OWNER = ?1 AND MVIEW_NAME = ?2"), {owner, name, flag});
      }
      any = true;
      continue;
    }
    if (r.take("COMPILE")) {
      w.rows(QStringLiteral("UPDATE main.DBA_MVIEWS SET COMPILE_STATE = 'VALID' WHERE OWNER = ?1 AND MVIEW_NAME = ?2"), {owner, name});
      any = true;
      continue;
    }
    if (r.at("MOVE") || r.at("SHRINK") || r.at("ALLOCATE") || r.at("DEALLOCATE") || r.at("MODIFY") || r.at("ADD") || r.at("USING") || r.at("CONSIDER") ||
        r.at("LOB") || r.at("PARTITION") || r.at("OVERFLOW") || r.at("DROP") || r.at("SPLIT") || r.at("MERGE") || r.at("EXCHANGE") ||
        r.at("TRUNCATE") || r.at("COALESCE") || r.at("RENAME") || r.at("FOR") || r.at("NO") || r.at("INMEMORY"))
      notApplied(QStringLiteral("ALTER MATERIALIZED VIEW ... ") + r.peek()->up);
    oraError(2243, QStringLiteral("invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"));
  }
  if (!any) oraError(2243, QStringLiteral("invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"));
  applyPhysical(w, QStringLiteral("DBA_TABLES"), QStringLiteral("OWNER = ?1 AND TABLE_NAME = ?2"), {owner, name}, phys);
  w.rows(QStringLiteral("UPDATE main.DBA_OBJECTS SET LAST_DDL_TIME = ?3 WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'MATERIALIZED VIEW'"),
         {owner, name, w.now()});
}

void simobjDropMview(Work& w, Reader& r) {
  QString schema, name;
  r.qualified(schema, name);
  const QString owner = schema.isEmpty() ? w.schema() : schema;
  if (!w.exists(QStringLiteral("SELECT 1 FROM main.DBA_MVIEWS WHERE OWNER = ?1 AND MVIEW_NAME = ?2"), {owner, name}))
    oraError(12003, QStringLiteral("materialized view \"%1\".\"%2\" does not exist").arg(owner, name));
  requireDdlPrivilege(w, owner, name, QStringLiteral("DROP ANY MATERIALIZED VIEW"), {}, true);
  w.rows(QStringLiteral("DELETE FROM main.DBA_MVIEWS WHERE OWNER = ?1 AND MVIEW_NAME = ?2"), {owner, name});
  w.rows(QStringLiteral("DELETE FROM main.DBA_SNAPSHOTS WHERE OWNER = ?1 AND NAME = ?2"), {owner, name});
  // its own refresh group goes with it; it leaves any other
  w.rows(QStringLiteral("DELETE FROM main.DBA_REFRESH WHERE ROWNER = ?1 AND RNAME = ?2 AND IMPLICIT_DESTROY = 'Y' AND REFGROUP IN "
                        "(SELECT REFGROUP FROM main.DBA_REFRESH_CHILDREN WHERE OWNER = ?1 AND NAME = ?2)"), {owner, name});
  w.rows(QStringLiteral("DELETE FROM main.DBA_REFRESH_CHILDREN WHERE OWNER = ?1 AND NAME = ?2"), {owner, name});
  w.dropObject(owner, name, QStringLiteral("MATERIALIZED VIEW"));
  const QString drop = QStringLiteral("DROP TABLE %1.%2 CASCADE CONSTRAINTS PURGE").arg(quoteName(owner), quoteName(name));
  Nodes ns = parseNodes(drop);
  Reader dr(ns, drop);
  tableStatement(w, dr);
}

void simobjCreateMviewLog(Work& w, Reader& r) {
  r.need("ON");
  QString schema, table;
  r.qualified(schema, table);
  const QString owner = tableOwnerFor(w, schema, table);
  if (!w.isTable(owner, table)) oraError(942, QStringLiteral("table or view does not exist"));
  if (w.exists(QStringLiteral("SELECT 1 FROM main.DBA_MVIEW_LOGS WHERE LOG_OWNER = ?1 AND MASTER = ?2"), {owner, table}))
    oraError(12000, QStringLiteral("a materialized view log already exists on table '%1'").arg(table));
  bool rowids = false, pk = false, seq = false, newValues = false, filter = false;
  bool withGiven = false;
  QStringList filterCols;
  while (!r.atEnd()) {
    if (r.take("WITH")) {
      withGiven = true;
      while (!r.atEnd()) {
        if (r.take("ROWID")) rowids = true;
        else if (r.take2("PRIMARY", "KEY")) pk = true;
        else if (r.take("SEQUENCE")) seq = true;
        else if (r.take2("OBJECT", "ID")) {}
        else if (r.atGroup()) {
          for (const Nodes& p : splitCommas(r.group())) {
            Reader pr(p, r.sql());
            filterCols << pr.name();
          }
          filter = true;
        }
        else if (r.peek()->kind == Tok::Op && r.peek()->up == QLatin1String(",")) r.next();
        else break;
      }
      continue;
    }
    if (r.take("INCLUDING")) { r.need("NEW"); r.need("VALUES"); newValues = true; continue; }
    if (r.take("EXCLUDING")) { r.need("NEW"); r.need("VALUES"); continue; }
    // the log's own segment: the stand-in keeps no log table to show it on
    Physical logSegment;
    if (r.take("TABLESPACE")) { r.name(); continue; }
    if (readPhysical(r, logSegment, PhysicalAt::CreateTable, w.ver())) continue;
    if (r.at("PURGE") || r.at("FOR") || r.at("PARTITION") || r.at("COMMIT"))
      notApplied(QStringLiteral("CREATE MATERIALIZED VIEW LOG ... ") + r.peek()->up);
    oraError(922, QStringLiteral("missing or invalid option"));
  }
  if (!withGiven) pk = true;
  if (pk && !w.exists(QStringLiteral("SELECT 1 FROM main.DBA_CONSTRAINTS WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND CONSTRAINT_TYPE = 'P'"), {owner, table}))
    oraError(12014, QStringLiteral("table '%1' does not contain a primary key constraint").arg(table));
  auto yn = [](bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); };
  w.rows(QStringLiteral("INSERT INTO main.DBA_MVIEW_LOGS (LOG_OWNER, MASTER, LOG_TABLE, ROWIDS, PRIMARY_KEY, OBJECT_ID, FILTER_COLUMNS, SEQUENCE, INCLUDE_NEW_VALUES) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, 'NO', ?6, ?7, ?8)"),
         {owner, table, QString(QStringLiteral("MLOG$_") + table), yn(rowids), yn(pk), yn(filter), yn(seq), yn(newValues)});
  if (w.ver() >= 11020000)
    w.rows(QStringLiteral("UPDATE main.DBA_MVIEW_LOGS SET COMMIT_SCN_BASED = 'NO' WHERE LOG_OWNER = ?1 AND MASTER = ?2"), {owner, table});
  // The log table: the key and filter columns of the master, then the log's own.
  QStringList logCols;
  if (pk)
    for (const auto& c : w.rows(QStringLiteral("SELECT CC.COLUMN_NAME FROM main.DBA_CONSTRAINTS K JOIN main.DBA_CONS_COLUMNS CC ON CC.OWNER = K.OWNER "
                                               "AND CC.CONSTRAINT_NAME = K.CONSTRAINT_NAME WHERE K.OWNER = ?1 AND K.TABLE_NAME = ?2 "
                                               "AND K.CONSTRAINT_TYPE = 'P' ORDER BY CC.POSITION"), {owner, table}))
      logCols << c[0].toString();
  for (const QString& c : filterCols)
    if (!logCols.contains(c)) logCols << c;
  QStringList defs;
  for (const QString& c : logCols) {
    const auto t = w.rows(QStringLiteral("SELECT DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, CHAR_USED FROM main.DBA_TAB_COLUMNS "
                                         "WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3"), {owner, table, c});
    if (t.empty()) oraError(904, QStringLiteral("\"%1\": invalid identifier").arg(c));
    defs << quoteName(c) + u' ' + typeText(t[0][0].toString(), t[0][1], t[0][2], t[0][3], t[0][4], t[0][5].toString());
  }
  if (rowids) defs << QStringLiteral("M_ROW$$ VARCHAR2(255)");
  if (seq) defs << QStringLiteral("SEQUENCE$$ NUMBER");
  defs << QStringLiteral("SNAPTIME$$ DATE") << QStringLiteral("DMLTYPE$$ VARCHAR2(1)") << QStringLiteral("OLD_NEW$$ VARCHAR2(1)")
       << QStringLiteral("CHANGE_VECTOR$$ RAW(255)") << QStringLiteral("XID$$ NUMBER");
  const QString create = QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(quoteName(owner), quoteName(QStringLiteral("MLOG$_") + table), defs.join(QStringLiteral(", ")));
  Nodes ns = parseNodes(create);
  Reader cr(ns, create);
  tableStatement(w, cr);
}

void simobjDropMviewLog(Work& w, Reader& r) {
  r.need("ON");
  QString schema, table;
  r.qualified(schema, table);
  const QString owner = schema.isEmpty() ? w.schema() : schema;
  if (!w.exists(QStringLiteral("SELECT 1 FROM main.DBA_MVIEW_LOGS WHERE LOG_OWNER = ?1 AND MASTER = ?2"), {owner, table}))
    oraError(12002, QStringLiteral("there is no materialized view log on table \"%1\".\"%2\"").arg(owner, table));
  const QString logTable = w.value(QStringLiteral("SELECT LOG_TABLE FROM main.DBA_MVIEW_LOGS WHERE LOG_OWNER = ?1 AND MASTER = ?2"), {owner, table}).toString();
  w.rows(QStringLiteral("DELETE FROM main.DBA_MVIEW_LOGS WHERE LOG_OWNER = ?1 AND MASTER = ?2"), {owner, table});
  if (w.isTable(owner, logTable)) {
    const QString drop = QStringLiteral("DROP TABLE %1.%2 PURGE").arg(quoteName(owner), quoteName(logTable));
    Nodes ns = parseNodes(drop);
    Reader dr(ns, drop);
    tableStatement(w, dr);
  }
}

void simobjCreateCluster(Work& w, Reader& r) {
  QString schema, name;
  r.qualified(schema, name);
  const QString owner = schema.isEmpty() ? w.schema() : schema;
  requireDdlPrivilege(w, owner, name, QStringLiteral("CREATE ANY CLUSTER"), {}, false);
  if (!w.objectType(owner, name).isEmpty()) oraError(955, QStringLiteral("name is already used by an existing object"));
  QStringList keyCols;
  std::vector<TypeDesc> keyTypes;
  for (const Nodes& p : splitCommas(r.group())) {
    Reader pr(p, r.sql());
    keyCols << pr.name();
    keyTypes.push_back(readType(pr, w.call.ctx.nlsLengthSemantics));
  }
  QString tablespace = w.value(QStringLiteral("SELECT DEFAULT_TABLESPACE FROM main.DBA_USERS WHERE USERNAME = ?1"), {owner}).toString();
  QVariant size, hashkeys;
  QString type = QStringLiteral("INDEX"), function, hashExpr;
  bool single = false;
  Physical phys;
  while (!r.atEnd()) {
    if (r.take("SIZE")) { size = readSize(r); continue; }
    if (r.take("TABLESPACE")) { tablespace = r.name(); continue; }
    if (r.take("INDEX")) { type = QStringLiteral("INDEX"); continue; }
    if (r.take("SINGLE")) { r.need("TABLE"); single = true; continue; }
    if (r.take("HASHKEYS")) { type = QStringLiteral("HASH"); hashkeys = readSize(r); function = QStringLiteral("DEFAULT2"); continue; }
    if (r.take("HASH")) {
      r.need("IS");
      const size_t from = r.pos();
      static const QSet<QString> stops = {QStringLiteral("SIZE"), QStringLiteral("TABLESPACE"), QStringLiteral("HASHKEYS"), QStringLiteral("PCTFREE"),
                                          QStringLiteral("PCTUSED"), QStringLiteral("INITRANS"), QStringLiteral("MAXTRANS"), QStringLiteral("STORAGE"),
                                          QStringLiteral("CACHE"), QStringLiteral("NOCACHE"), QStringLiteral("PARALLEL"), QStringLiteral("NOPARALLEL"),
                                          QStringLiteral("ROWDEPENDENCIES"), QStringLiteral("NOROWDEPENDENCIES")};
      while (!r.atEnd() && !(r.peek()->kind == Tok::Ident && !r.peek()->group && stops.contains(r.peek()->up))) r.next();
      hashExpr = r.textFrom(from);
      function = QStringLiteral("HASH EXPRESSION");
      continue;
    }
    if (readPhysical(r, phys, PhysicalAt::CreateCluster, w.ver())) continue;
    if (r.take("ROWDEPENDENCIES")) { phys[QStringLiteral("DEPENDENCIES")] = QStringLiteral("ENABLED"); continue; }
    if (r.take("NOROWDEPENDENCIES")) { phys[QStringLiteral("DEPENDENCIES")] = QStringLiteral("DISABLED"); continue; }
    if (r.at("PARTITION") || r.at("LOGGING") || r.at("NOLOGGING")) notApplied(QStringLiteral("CREATE CLUSTER ... ") + r.peek()->up);
    oraError(922, QStringLiteral("missing or invalid option"));
  }
  w.newObject(owner, name, QStringLiteral("CLUSTER"));
  w.rows(QStringLiteral("INSERT INTO main.DBA_CLUSTERS (OWNER, CLUSTER_NAME, TABLESPACE_NAME, PCT_FREE, PCT_USED, KEY_SIZE, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, "
                        "MIN_EXTENTS, MAX_EXTENTS, CLUSTER_TYPE, FUNCTION, HASHKEYS, DEGREE, INSTANCES, CACHE, BUFFER_POOL, SINGLE_TABLE, DEPENDENCIES) "
                        "VALUES (?1, ?2, ?3, 10, 40, ?4, 2, 255, 65536, 1, 2147483645, ?5, ?6, ?7, '         1', '         1', '    N', 'DEFAULT', ?8, 'DISABLED')"),
         {owner, name, tablespace.isEmpty() ? QStringLiteral("USERS") : tablespace, size, type, function.isEmpty() ? QVariant() : QVariant(function),
          hashkeys.isNull() ? QVariant(0) : hashkeys, single ? QStringLiteral("Y") : QStringLiteral("N")});
  applyPhysical(w, QStringLiteral("DBA_CLUSTERS"), QStringLiteral("OWNER = ?1 AND CLUSTER_NAME = ?2"), {owner, name}, phys);
  if (!hashExpr.isEmpty())
    w.rows(QStringLiteral("INSERT INTO main.DBA_CLUSTER_HASH_EXPRESSIONS (OWNER, CLUSTER_NAME, HASH_EXPRESSION) VALUES (?1, ?2, ?3)"), {owner, name, hashExpr});
  // ALL_TAB_COLUMNS lists a cluster's key columns as it does a table's
  for (int i = 0; i < keyCols.size(); ++i) {
    const TypeDesc& t = keyTypes[size_t(i)];
    const bool chars = !t.charUsed.isEmpty();
    w.rows(QStringLiteral("INSERT INTO main.DBA_TAB_COLUMNS (OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, "
                          "NULLABLE, COLUMN_ID, CHAR_COL_DECL_LENGTH, CHAR_LENGTH, CHAR_USED) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'Y', ?8, ?9, ?10, ?11)"),
           {owner, name, keyCols[i], t.dataType, t.length, t.precision, t.scale, i + 1, chars ? QVariant(t.length) : QVariant(),
            t.charLength, chars ? QVariant(t.charUsed) : QVariant()});
  }
  // the key columns wait for tables: kept for CREATE TABLE ... CLUSTER
  w.rows(QStringLiteral("INSERT INTO main.\"kx$cluster_keys\" (OWNER, CLUSTER_NAME, KEY_COLUMNS) VALUES (?1, ?2, ?3)"), {owner, name, keyCols.join(u',')});
}

void simobjAlterCluster(Work& w, Reader& r) {
  QString schema, name;
  r.qualified(schema, name);
  const QString owner = schema.isEmpty() ? w.schema() : schema;
  const auto row = w.rows(QStringLiteral("SELECT CLUSTER_TYPE FROM main.DBA_CLUSTERS WHERE OWNER = ?1 AND CLUSTER_NAME = ?2"), {owner, name});
  if (row.empty()) oraError(943, QStringLiteral("cluster does not exist"));
  requireDdlPrivilege(w, owner, name, QStringLiteral("ALTER ANY CLUSTER"), {}, true);
  if (r.atEnd()) oraError(2144, QStringLiteral("no option specified for ALTER CLUSTER"));
  Physical phys;
  while (!r.atEnd()) {
    if (readPhysical(r, phys, PhysicalAt::AlterCluster, w.ver())) continue;
    if (r.take("SIZE")) {
      if (row[0][0].toString() == QLatin1String("HASH")) notApplied(QStringLiteral("ALTER CLUSTER ... SIZE of a hash cluster"));
      phys[QStringLiteral("KEY_SIZE")] = readSize(r);
      continue;
    }
    if (r.at("ALLOCATE") || r.at("DEALLOCATE") || r.at("MODIFY") || r.at("LOGGING") || r.at("NOLOGGING"))
      notApplied(QStringLiteral("ALTER CLUSTER ... ") + r.peek()->up);
    oraError(922, QStringLiteral("missing or invalid option"));
  }
  applyPhysical(w, QStringLiteral("DBA_CLUSTERS"), QStringLiteral("OWNER = ?1 AND CLUSTER_NAME = ?2"), {owner, name}, phys);
  w.rows(QStringLiteral("UPDATE main.DBA_OBJECTS SET LAST_DDL_TIME = ?3 WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'CLUSTER'"), {owner, name, w.now()});
}

void simobjDropCluster(Work& w, Reader& r) {
  QString schema, name;
  r.qualified(schema, name);
  const QString owner = schema.isEmpty() ? w.schema() : schema;
  if (!w.exists(QStringLiteral("SELECT 1 FROM main.DBA_CLUSTERS WHERE OWNER = ?1 AND CLUSTER_NAME = ?2"), {owner, name}))
    oraError(943, QStringLiteral("cluster does not exist"));
  requireDdlPrivilege(w, owner, name, QStringLiteral("DROP ANY CLUSTER"), {}, true);
  const bool including = r.take("INCLUDING");
  if (including) r.need("TABLES");
  bool cascade = false;
  if (r.take("CASCADE")) { r.need("CONSTRAINTS"); cascade = true; }
  const auto tables = w.rows(QStringLiteral("SELECT OWNER, TABLE_NAME FROM main.DBA_TABLES WHERE CLUSTER_OWNER = ?1 AND CLUSTER_NAME = ?2"), {owner, name});
  if (!tables.empty() && !including) oraError(951, QStringLiteral("cluster not empty"));
  for (const auto& t : tables) {
    const QString drop = QStringLiteral("DROP TABLE %1.%2%3 PURGE").arg(quoteName(t[0].toString()), quoteName(t[1].toString()),
                                                                      cascade ? QStringLiteral(" CASCADE CONSTRAINTS") : QString());
    Nodes ns = parseNodes(drop);
    Reader dr(ns, drop);
    tableStatement(w, dr);
  }
  for (const char* t : {"DBA_CLUSTERS", "DBA_CLU_COLUMNS", "DBA_CLUSTER_HASH_EXPRESSIONS", "\"kx$cluster_keys\""})
    w.rows(QStringLiteral("DELETE FROM main.%1 WHERE OWNER = ?1 AND CLUSTER_NAME = ?2").arg(QLatin1String(t)), {owner, name});
  w.rows(QStringLiteral("DELETE FROM main.\"kx$TAB_COLS\" WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {owner, name});
  w.dropObject(owner, name, QStringLiteral("CLUSTER"));
}

}  // namespace

void readSequenceOptions(Reader& r, SeqOptions& o, bool alter, bool identity) {
  while (!r.atEnd()) {
    if (r.take("INCREMENT")) { r.need("BY"); o.increment = simobjNumber(r); }
    else if (r.take("START")) {
      r.need("WITH");
      // LIMIT VALUE: past the highest value the column holds, only when an identity changes
      if (identity && alter && r.take("LIMIT")) { r.need("VALUE"); o.startLimit = true; }
      else o.start = simobjNumber(r);
    }
    else if (r.take("MAXVALUE")) o.maxValue = simobjNumber(r);
    else if (r.take("NOMAXVALUE")) o.noMax = true;
    else if (r.take("MINVALUE")) o.minValue = simobjNumber(r);
    else if (r.take("NOMINVALUE")) o.noMin = true;
    else if (r.take("CYCLE")) o.cycle = 1;
    else if (r.take("NOCYCLE")) o.cycle = 0;
    else if (r.take("CACHE")) o.cache = simobjNumber(r);
    else if (r.take("NOCACHE")) o.noCache = true;
    else if (r.take("ORDER")) o.order = 1;
    else if (r.take("NOORDER")) o.order = 0;
    else if (identity) oraError(907, QStringLiteral("missing right parenthesis"));
    else if (r.take("KEEP")) o.keep = 1;
    else if (r.take("NOKEEP")) o.keep = 0;
    else if (r.take("NOSCALE") || r.take("NOEXTEND") || r.take("NOSHARD") || r.take("GLOBAL")) {}
    else if (r.at("SCALE") || r.at("SHARD") || r.at("SESSION") || r.at("EXTEND")) notApplied(QStringLiteral("SEQUENCE ... ") + r.next().up);
    else if (alter && r.take("RESTART")) o.restart = true;
    else oraError(933, QStringLiteral("SQL command not properly ended"));
  }
}

void settleSequenceOptions(SeqOptions& o) {
  if (o.increment.isEmpty()) o.increment = QStringLiteral("1");
  if (o.increment == QLatin1String("0")) oraError(4002, QStringLiteral("INCREMENT must be a non-zero integer"));
  const bool up = !o.increment.startsWith(u'-');
  if (o.maxValue.isEmpty() || o.noMax) o.maxValue = up ? simobjMaxValue() : QStringLiteral("-1");
  if (o.minValue.isEmpty() || o.noMin) o.minValue = up ? QStringLiteral("1") : QStringLiteral("-999999999999999999999999999");
  if (simobjCompare(o.minValue, o.maxValue) >= 0) oraError(4004, QStringLiteral("MINVALUE must be less than MAXVALUE"));
  if (o.start.isEmpty()) o.start = up ? o.minValue : o.maxValue;
  if (simobjCompare(o.start, o.minValue) < 0) oraError(4006, QStringLiteral("START WITH cannot be less than MINVALUE"));
  if (simobjCompare(o.start, o.maxValue) > 0) oraError(4008, QStringLiteral("START WITH cannot be more than MAXVALUE"));
  if (o.noCache) o.cache = QStringLiteral("0");
  if (o.cache.isEmpty()) o.cache = QStringLiteral("20");
  if (o.cache != QLatin1String("0") && simobjCompare(o.cache, QStringLiteral("2")) < 0) oraError(4010, QStringLiteral("the number of values to CACHE must be greater than 1"));
  // a cycling sequence caches less than one cycle: CACHE < CEIL(MAXVALUE - MINVALUE) / ABS(INCREMENT)
  if (o.cycle == 1 && o.cache != QLatin1String("0")) {
    bool a = false, b = false, c = false, e = false;
    const double mx = o.maxValue.toDouble(&a), mn = o.minValue.toDouble(&b), inc = std::abs(o.increment.toDouble(&c)), cache = o.cache.toDouble(&e);
    if (a && b && c && e && inc > 0 && cache >= std::ceil(mx - mn) / inc) oraError(4013, QStringLiteral("number to CACHE must be less than one cycle"));
  }
}

void writeSequenceRows(Work& w, const QString& owner, const QString& name, const SeqOptions& o) {
  w.newObject(owner, name, QStringLiteral("SEQUENCE"));
  w.rows(QStringLiteral("INSERT INTO main.DBA_SEQUENCES (SEQUENCE_OWNER, SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, "
                        "LAST_NUMBER) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
         {owner, name, simobjNum(o.minValue), simobjNum(o.maxValue), simobjNum(o.increment), o.cycle == 1 ? QStringLiteral("Y") : QStringLiteral("N"),
          o.order == 1 ? QStringLiteral("Y") : QStringLiteral("N"), simobjNum(o.cache), simobjNum(o.start)});
  if (w.ver() >= 12010000)
    w.rows(QStringLiteral("UPDATE main.DBA_SEQUENCES SET SESSION_FLAG = 'N', KEEP_VALUE = ?3 WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2"),
           {owner, name, o.keep == 1 ? QStringLiteral("Y") : QStringLiteral("N")});
  if (w.ver() >= 18000000)
    w.rows(QStringLiteral("UPDATE main.DBA_SEQUENCES SET SCALE_FLAG = 'N', EXTEND_FLAG = 'N', SHARDED_FLAG = 'N' WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2"),
           {owner, name});
  w.d->seqNext.erase(owner + u'.' + name);
}

void alterSequenceRows(Work& w, const QString& owner, const QString& name, const SeqOptions& o) {
  const auto row = w.rows(QStringLiteral("SELECT MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, LAST_NUMBER FROM main.DBA_SEQUENCES "
                                         "WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2"),
                          {owner, name});
  if (row.empty()) oraError(2289, QStringLiteral("sequence does not exist"));
  const QString key = owner + u'.' + name;
  const QString next = w.d->seqNext.count(key) ? QString::number(w.d->seqNext[key]) : row[0][6].toString();
  SeqOptions n;
  n.increment = o.increment.isEmpty() ? row[0][2].toString() : o.increment;
  n.minValue = o.noMin ? QString() : (o.minValue.isEmpty() ? row[0][0].toString() : o.minValue);
  n.maxValue = o.noMax ? QString() : (o.maxValue.isEmpty() ? row[0][1].toString() : o.maxValue);
  n.cache = o.noCache ? QStringLiteral("0") : (o.cache.isEmpty() ? row[0][5].toString() : o.cache);
  n.start = o.restart ? o.start : QString();
  settleSequenceOptions(n);
  const bool up = !n.increment.startsWith(u'-');
  QString last = next;
  if (o.restart) {
    last = n.start;
  } else {
    // the next value must stay within the new bounds
    if (up && simobjCompare(n.maxValue, next) < 0 && simobjCompare(next, QStringLiteral("1")) > 0 &&
        w.d->seqNext.count(key))
      oraError(4009, QStringLiteral("MAXVALUE cannot be made to be less than the current value"));
    if (!up && simobjCompare(n.minValue, next) > 0 && w.d->seqNext.count(key))
      oraError(4011, QStringLiteral("MINVALUE cannot be made to exceed the current value"));
  }
  w.rows(QStringLiteral("UPDATE main.DBA_SEQUENCES SET MIN_VALUE = ?3, MAX_VALUE = ?4, INCREMENT_BY = ?5, CYCLE_FLAG = ?6, ORDER_FLAG = ?7, CACHE_SIZE = ?8, "
                        "LAST_NUMBER = ?9 WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2"),
         {owner, name, simobjNum(n.minValue), simobjNum(n.maxValue), simobjNum(n.increment),
          o.cycle < 0 ? row[0][3] : QVariant(o.cycle == 1 ? QStringLiteral("Y") : QStringLiteral("N")),
          o.order < 0 ? row[0][4] : QVariant(o.order == 1 ? QStringLiteral("Y") : QStringLiteral("N")), simobjNum(n.cache), simobjNum(last)});
  if (o.restart) w.d->seqNext.erase(key);
  w.rows(QStringLiteral("UPDATE main.DBA_OBJECTS SET LAST_DDL_TIME = ?3 WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'SEQUENCE'"), {owner, name, w.now()});
}

QString identityOptionsText(Work& w, const QString& owner, const QString& sequence, const QString& start) {
  const auto row = w.rows(QStringLiteral("SELECT ?3, INCREMENT_BY, MAX_VALUE, MIN_VALUE, CYCLE_FLAG, CACHE_SIZE, ORDER_FLAG FROM main.DBA_SEQUENCES "
                                         "WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2"),
                          {owner, sequence, start});
  if (row.empty()) return QString();
  auto text = [](const QVariant& v) { return v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray()) : v.toString(); };
  const auto& x = row[0];
  return QStringLiteral("START WITH: %1, INCREMENT BY: %2, MAX_VALUE: %3, MIN_VALUE: %4, CYCLE_FLAG: %5, CACHE_SIZE: %6, ORDER_FLAG: %7, "
                        "SCALE_FLAG: N, EXTEND_FLAG: N, KEEP_VALUE: N")
      .arg(text(x[0]), text(x[1]), text(x[2]), text(x[3]), text(x[4]), text(x[5]), text(x[6]));
}

bool objectStatement(Work& w, Reader& r) {
  const size_t start = r.pos();
  if (r.take("CREATE")) {
    const bool replace = r.take2("OR", "REPLACE");
    bool force = false, isPublic = false;
    for (;;) {
      if (r.take("FORCE")) force = true;
      else if (r.take2("NO", "FORCE") || r.take("NOFORCE")) force = false;
      else if (r.take("EDITIONABLE") || r.take("NONEDITIONABLE")) {}
      else if (r.take("PUBLIC")) isPublic = true;
      else if (r.take("SHARED")) notApplied(QStringLiteral("shared database links"));
      else if (r.at("EDITIONING")) notApplied(QStringLiteral("editioning views"));
      else break;
    }
    if (r.take("SEQUENCE")) { simobjCreateSequence(w, r); return true; }
    if (r.take("VIEW")) { simobjCreateView(w, r, replace, force); return true; }
    if (r.take("SYNONYM")) { simobjCreateSynonym(w, r, replace, isPublic); return true; }
    if (r.take2("DATABASE", "LINK")) { simobjCreateLink(w, r, isPublic); return true; }
    if (r.take("DIRECTORY")) { simobjCreateDirectory(w, r, replace); return true; }
    if (r.take("LIBRARY")) { simobjCreateLibrary(w, r, replace); return true; }
    if (r.take("CLUSTER")) { simobjCreateCluster(w, r); return true; }
    if (r.take2("MATERIALIZED", "VIEW") || r.take("SNAPSHOT")) {
      if (r.take("LOG")) simobjCreateMviewLog(w, r);
      else simobjCreateMview(w, r);
      return true;
    }
    r.seek(start);
    return false;
  }
  if (r.take("DROP")) {
    const bool isPublic = r.take("PUBLIC");
    if (r.take("SEQUENCE")) {
      QString schema, name;
      r.qualified(schema, name);
      const QString owner = schema.isEmpty() ? w.schema() : schema;
      if (!w.exists(QStringLiteral("SELECT 1 FROM main.DBA_SEQUENCES WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2"), {owner, name}))
        oraError(2289, QStringLiteral("sequence does not exist"));
      requireDdlPrivilege(w, owner, name, QStringLiteral("DROP ANY SEQUENCE"), {}, true);
      if (name.startsWith(QLatin1String("ISEQ$$_"))) oraError(32794, QStringLiteral("cannot drop a system-generated sequence"));
      w.rows(QStringLiteral("DELETE FROM main.DBA_SEQUENCES WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2"), {owner, name});
      w.dropObject(owner, name, QStringLiteral("SEQUENCE"));
      w.d->seqNext.erase(owner + u'.' + name);
      return true;
    }
    if (r.take("VIEW")) {
      QString schema, name;
      r.qualified(schema, name);
      const QString owner = schema.isEmpty() ? w.schema() : schema;
      if (w.objectType(owner, name) != QLatin1String("VIEW")) oraError(942, QStringLiteral("table or view does not exist"));
      requireDdlPrivilege(w, owner, name, QStringLiteral("DROP ANY VIEW"), {}, true);
      simobjDropViewRows(w, owner, name);
      grantsFollowDrop(w, owner, name);
      return true;
    }
    if (r.take("SYNONYM")) { simobjDropSynonym(w, r, isPublic); return true; }
    if (r.take2("DATABASE", "LINK")) { simobjDropLink(w, r, isPublic); return true; }
    if (r.take("DIRECTORY")) {
      const QString name = r.name();
      if (!w.exists(QStringLiteral("SELECT 1 FROM main.DBA_DIRECTORIES WHERE DIRECTORY_NAME = ?1"), {name}))
        oraError(4043, QStringLiteral("object %1 does not exist").arg(name));
      requireSystemDdlPrivilege(w, QStringLiteral("DROP ANY DIRECTORY"));
      w.rows(QStringLiteral("DELETE FROM main.DBA_DIRECTORIES WHERE DIRECTORY_NAME = ?1"), {name});
      privs::objectDropped(w.d, QStringLiteral("SYS"), name);
      w.dropObject(QStringLiteral("SYS"), name, QStringLiteral("DIRECTORY"));
      return true;
    }
    if (r.take("LIBRARY")) {
      QString schema, name;
      r.qualified(schema, name);
      const QString owner = schema.isEmpty() ? w.schema() : schema;
      if (!w.exists(QStringLiteral("SELECT 1 FROM main.DBA_LIBRARIES WHERE OWNER = ?1 AND LIBRARY_NAME = ?2"), {owner, name}))
        oraError(4043, QStringLiteral("object %1 does not exist").arg(name));
      requireDdlPrivilege(w, owner, name, QStringLiteral("DROP ANY LIBRARY"), {}, true);
      w.rows(QStringLiteral("DELETE FROM main.DBA_LIBRARIES WHERE OWNER = ?1 AND LIBRARY_NAME = ?2"), {owner, name});
      w.dropObject(owner, name, QStringLiteral("LIBRARY"));
      return true;
    }
    if (r.take("CLUSTER")) { simobjDropCluster(w, r); return true; }
    if (r.take2("MATERIALIZED", "VIEW") || r.take("SNAPSHOT")) {
      if (r.take("LOG")) simobjDropMviewLog(w, r);
      else simobjDropMview(w, r);
      return true;
    }
    r.seek(start);
    return false;
  }
  if (r.take("ALTER")) {
    if (r.take("SEQUENCE")) { simobjAlterSequence(w, r); return true; }
    if (r.take("CLUSTER")) { simobjAlterCluster(w, r); return true; }
    if ((r.at("MATERIALIZED") && r.at("VIEW", 1) && !r.at("LOG", 2)) || (r.at("SNAPSHOT") && !r.at("LOG", 1))) {
      if (!r.take("SNAPSHOT")) { r.next(); r.next(); }
      simobjAlterMview(w, r);
      return true;
    }
    if (r.take("VIEW")) {
      QString schema, name;
      r.qualified(schema, name);
      const QString owner = schema.isEmpty() ? w.schema() : schema;
      if (w.objectType(owner, name) != QLatin1String("VIEW")) oraError(942, QStringLiteral("table or view does not exist"));
      if (!r.take("COMPILE")) notApplied(QStringLiteral("ALTER VIEW ... ") + (r.atEnd() ? QString() : r.peek()->up));
      return true;
    }
    r.seek(start);
    return false;
  }
  return false;
}

}  // namespace kx::db::sim::ddl
