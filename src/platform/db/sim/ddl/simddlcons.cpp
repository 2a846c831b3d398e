// Constraints and indexes in the dictionary, with Oracle's checks.
#include "platform/db/dberror.h"
#include "platform/db/sim/ddl/simddlimpl.h"

namespace kx::db::sim::ddl {

namespace {

using lex::Tok;

QStringList simconsColumnsOf(Work& w, const QString& owner, const QString& cons) {
  QStringList out;
  for (const auto& r : w.rows(QStringLiteral("SELECT COLUMN_NAME FROM main.DBA_CONS_COLUMNS WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2 ORDER BY POSITION"),
                              {owner, cons}))
    out << r[0].toString();
  return out;
}

// The P or U constraint of the table over exactly these columns (any order).
QString simconsKeyOver(Work& w, const QString& owner, const QString& table, const QStringList& cols, bool primaryOnly) {
  for (const auto& r : w.rows(QStringLiteral("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE FROM main.DBA_CONSTRAINTS WHERE OWNER = ?1 AND TABLE_NAME = ?2 "
                                             "AND CONSTRAINT_TYPE IN ('P', 'U')"),
                              {owner, table})) {
    if (primaryOnly && r[1].toString() != QLatin1String("P")) continue;
    QStringList have = simconsColumnsOf(w, owner, r[0].toString());
    QStringList want = cols;
    have.sort();
    want.sort();
    if (have == want) return r[0].toString();
  }
  return {};
}

}  // namespace

void readConstraintState(Reader& r, ConsSpec& c) {
  for (;;) {
    if (r.take("DEFERRABLE")) c.deferrable = true;
    else if (r.take2("NOT", "DEFERRABLE")) c.deferrable = false;
    else if (r.take("INITIALLY")) {
      if (r.take("DEFERRED")) c.deferred = true;
      else r.need("IMMEDIATE");
    } else if (r.take("ENABLE")) c.enabled = true;
    else if (r.take("DISABLE")) { c.enabled = false; c.validated = false; }
    else if (r.take("VALIDATE")) c.validated = true;
    else if (r.take("NOVALIDATE")) c.validated = false;
    else if (r.take("RELY")) c.rely = true;
    else if (r.take("NORELY")) c.rely = false;
    else if (r.take2("USING", "INDEX")) {
      if (r.atGroup()) notApplied(QStringLiteral("USING INDEX (CREATE INDEX ...)"));
      // storage of the index; a tablespace is kept
      while (!r.atEnd()) {
        if (r.take("TABLESPACE")) { c.indexTablespace = r.name(); continue; }
        if (readPhysical(r, c.indexPhysical, PhysicalAt::CreateIndex, 0)) continue;
        if (r.take2("COMPUTE", "STATISTICS")) continue;
        const Node* n = r.peek();
        if (r.at("LOCAL") || r.at("GLOBAL") || r.at("REVERSE") || r.at("NOSORT") || r.at("SORT") || r.at("ONLINE") || r.at("PARTITION"))
          notApplied(QStringLiteral("USING INDEX ... ") + n->up);
        if (n->kind == Tok::Ident || n->kind == Tok::QIdent) {
          static const QSet<QString> states = {QStringLiteral("ENABLE"), QStringLiteral("DISABLE"), QStringLiteral("VALIDATE"), QStringLiteral("NOVALIDATE"),
                                               QStringLiteral("RELY"), QStringLiteral("NORELY"), QStringLiteral("DEFERRABLE"), QStringLiteral("NOT"),
                                               QStringLiteral("INITIALLY"), QStringLiteral("EXCEPTIONS"), QStringLiteral("CONSTRAINT")};
          if (states.contains(n->up)) break;
          notApplied(QStringLiteral("USING INDEX of an existing index"));
        }
        break;
      }
    } else if (r.take("EXCEPTIONS")) notApplied(QStringLiteral("EXCEPTIONS INTO"));
    else break;
  }
  if (c.deferred) notApplied(QStringLiteral("INITIALLY DEFERRED constraints"));
}

void readReferences(Reader& r, ConsSpec& c, const QString& schema) {
  r.need("REFERENCES");
  QString s, t;
  r.qualified(s, t);
  c.refOwner = s.isEmpty() ? schema : s;
  c.refTable = t;
  if (r.atGroup()) {
    for (const Nodes& p : splitCommas(r.group())) {
      if (p.size() != 1) oraError(904, QStringLiteral("invalid identifier"));
      c.refColumns << p[0].up;
    }
  }
  if (r.take("ON")) {
    r.need("DELETE");
    if (r.take("CASCADE")) c.deleteRule = QStringLiteral("CASCADE");
    else if (r.take("SET")) { r.need("NULL"); c.deleteRule = QStringLiteral("SET NULL"); }
    else oraError(905, QStringLiteral("missing keyword"));
  }
}

QString addConstraint(Work& w, const QString& owner, const QString& table, ConsSpec c) {
  const QStringList cols = tableColumns(w, owner, table, true);
  for (const QString& col : c.columns)
    if (!cols.contains(col)) oraError(904, QStringLiteral("%1: invalid identifier").arg(quoteName(col)));
  if (c.columns.size() != QSet<QString>(c.columns.begin(), c.columns.end()).size()) oraError(957, QStringLiteral("duplicate column name"));
  const bool generated = c.name.isEmpty();
  if (generated) c.name = w.systemName();
  else if (w.exists(QStringLiteral("SELECT 1 FROM main.DBA_CONSTRAINTS WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2"), {owner, c.name}))
    oraError(2264, QStringLiteral("name already used by an existing constraint"));
  QString type = c.type, cond = c.condition, rOwner, rCons;
  if (type == QLatin1String("N")) {
    type = QStringLiteral("C");
    cond = quoteName(c.columns.value(0)) + QStringLiteral(" IS NOT NULL");
  }
  if (type == QLatin1String("P") && w.exists(QStringLiteral("SELECT 1 FROM main.DBA_CONSTRAINTS WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND CONSTRAINT_TYPE = 'P'"),
                                             {owner, table}))
    oraError(2260, QStringLiteral("table can have only one primary key"));
  if ((type == QLatin1String("P") || type == QLatin1String("U")) && !simconsKeyOver(w, owner, table, c.columns, false).isEmpty())
    oraError(2261, QStringLiteral("such unique or primary key already exists in the table"));
  if (type == QLatin1String("C") && c.type == QLatin1String("C")) {
    // the condition names columns of this table only
    QStringList names;
    for (const auto& t : lex::tokenize(cond)) {
      if (t.kind == Tok::QIdent) {
        const QString n = t.text(cond).mid(1).chopped(1);
        if (!cols.contains(n)) oraError(904, QStringLiteral("%1: invalid identifier").arg(quoteName(n)));
      }
    }
    w.storeCondition(cond, owner);   // the store must understand it
  }
  if (type == QLatin1String("R")) {
    if (c.refOwner != owner)
      notApplied(QStringLiteral("a foreign key to a table of another schema"));
    if (!w.isTable(c.refOwner, c.refTable)) oraError(942, QStringLiteral("table or view does not exist"));
    if (c.refColumns.isEmpty()) {
      rCons = w.value(QStringLiteral("SELECT CONSTRAINT_NAME FROM main.DBA_CONSTRAINTS WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND CONSTRAINT_TYPE = 'P'"),
                      {c.refOwner, c.refTable}).toString();
      if (rCons.isEmpty()) oraError(2268, QStringLiteral("referenced table does not have a primary key"));
      c.refColumns = simconsColumnsOf(w, c.refOwner, rCons);
    } else {
      rCons = simconsKeyOver(w, c.refOwner, c.refTable, c.refColumns, false);
      if (rCons.isEmpty()) oraError(2270, QStringLiteral("no matching unique or primary key for this column-list"));
      // the key's own column order
      c.refColumns = simconsColumnsOf(w, c.refOwner, rCons);
    }
    if (c.refColumns.size() != c.columns.size()) oraError(2256, QStringLiteral("number of referencing columns must match referenced columns"));
    rOwner = c.refOwner;
    for (const auto& r : w.rows(QStringLiteral("SELECT CONSTRAINT_NAME FROM main.DBA_CONSTRAINTS WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND CONSTRAINT_TYPE = 'R' "
                                               "AND R_OWNER = ?3 AND R_CONSTRAINT_NAME = ?4"),
                                {owner, table, rOwner, rCons}))
      if (simconsColumnsOf(w, owner, r[0].toString()) == c.columns) oraError(2275, QStringLiteral("such a referential constraint already exists in the table"));
  }
  const bool key = type == QLatin1String("P") || type == QLatin1String("U");
  QVariantList v{owner, c.name, type, table, cond.isEmpty() ? QVariant() : QVariant(cond), rOwner.isEmpty() ? QVariant() : QVariant(rOwner),
                 rCons.isEmpty() ? QVariant() : QVariant(rCons), type == QLatin1String("R") ? QVariant(c.deleteRule) : QVariant(),
                 c.enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"), c.deferrable ? QStringLiteral("DEFERRABLE") : QStringLiteral("NOT DEFERRABLE"),
                 c.validated ? QStringLiteral("VALIDATED") : QStringLiteral("NOT VALIDATED"), generated ? QStringLiteral("GENERATED NAME") : QStringLiteral("USER NAME"),
                 w.now(), key && c.enabled ? QVariant(owner) : QVariant(), key && c.enabled ? QVariant(c.name) : QVariant(),
                 c.rely ? QVariant(QStringLiteral("RELY")) : QVariant()};
  w.rows(QStringLiteral("INSERT INTO main.DBA_CONSTRAINTS (OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, "
                        "DELETE_RULE, STATUS, \"DEFERRABLE\", \"DEFERRED\", VALIDATED, \"GENERATED\", LAST_CHANGE, INDEX_OWNER, INDEX_NAME, RELY) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 'IMMEDIATE', ?11, ?12, ?13, ?14, ?15, ?16)"),
         v);
  if (w.ver() >= 12010000 && !cond.isEmpty())
    w.rows(QStringLiteral("UPDATE main.DBA_CONSTRAINTS SET SEARCH_CONDITION_VC = SEARCH_CONDITION WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2"), {owner, c.name});
  int pos = 1;
  for (const QString& col : c.columns)
    w.rows(QStringLiteral("INSERT INTO main.DBA_CONS_COLUMNS (OWNER, CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME, POSITION) VALUES (?1, ?2, ?3, ?4, ?5)"),
           {owner, c.name, table, col, type == QLatin1String("C") ? QVariant() : QVariant(pos++)});
  if ((type == QLatin1String("P") || c.type == QLatin1String("N")) && c.enabled)
    for (const QString& col : c.columns)
      w.rows(QStringLiteral("UPDATE main.\"kx$TAB_COLS\" SET NULLABLE = 'N' WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3"), {owner, table, col});
  if (key && c.enabled) {
    if (w.exists(QStringLiteral("SELECT 1 FROM main.DBA_INDEXES WHERE OWNER = ?1 AND INDEX_NAME = ?2"), {owner, c.name}))
      oraError(955, QStringLiteral("name is already used by an existing object"));
    IndexSpec ix;
    ix.owner = owner;
    ix.name = c.name;
    ix.tableOwner = owner;
    ix.table = table;
    ix.unique = true;
    for (const QString& col : c.columns) ix.parts.push_back({col, {}, false});
    ix.tablespace = c.indexTablespace;
    writeIndex(w, ix);
    applyPhysical(w, QStringLiteral("DBA_INDEXES"), QStringLiteral("OWNER = ?1 AND INDEX_NAME = ?2"), {owner, c.name}, c.indexPhysical);
    if (generated) w.rows(QStringLiteral("UPDATE main.DBA_INDEXES SET GENERATED = 'Y' WHERE OWNER = ?1 AND INDEX_NAME = ?2"), {owner, c.name});
  }
  return c.name;
}

void writeIndex(Work& w, const IndexSpec& ix) {
  const QStringList cols = tableColumns(w, ix.tableOwner, ix.table, true);
  bool functional = false;
  for (const IndexPart& p : ix.parts) if (!p.expr.isEmpty() || p.desc) functional = true;
  w.newObject(ix.owner, ix.name, QStringLiteral("INDEX"));
  QString ts = ix.tablespace;
  if (ts.isEmpty()) ts = w.value(QStringLiteral("SELECT TABLESPACE_NAME FROM main.DBA_TABLES WHERE OWNER = ?1 AND TABLE_NAME = ?2"), {ix.tableOwner, ix.table}).toString();
  const QString type = QString(functional ? QStringLiteral("FUNCTION-BASED ") : QString()) + (ix.bitmap ? QStringLiteral("BITMAP") : QStringLiteral("NORMAL"));
  w.rows(QStringLiteral("INSERT INTO main.DBA_INDEXES (OWNER, INDEX_NAME, INDEX_TYPE, TABLE_OWNER, TABLE_NAME, TABLE_TYPE, UNIQUENESS, COMPRESSION, TABLESPACE_NAME, "
                        "INI_TRANS, MAX_TRANS, INITIAL_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_FREE, LOGGING, STATUS, DEGREE, INSTANCES, PARTITIONED, TEMPORARY, "
                        "GENERATED, SECONDARY, BUFFER_POOL, FUNCIDX_STATUS, JOIN_INDEX) VALUES (?1, ?2, ?3, ?4, ?5, 'TABLE', ?6, 'DISABLED', ?7, 2, 255, 65536, 1, "
                        "2147483645, 10, 'YES', 'VALID', '1', '1', 'NO', 'N', 'N', 'N', 'DEFAULT', ?8, 'NO')"),
         {ix.owner, ix.name, type, ix.tableOwner, ix.table, ix.unique ? QStringLiteral("UNIQUE") : QStringLiteral("NONUNIQUE"), ts,
          functional ? QVariant(QStringLiteral("ENABLED")) : QVariant()});
  if (w.ver() >= 11010000)
    w.rows(QStringLiteral("UPDATE main.DBA_INDEXES SET VISIBILITY = ?3 WHERE OWNER = ?1 AND INDEX_NAME = ?2"),
           {ix.owner, ix.name, ix.visible ? QStringLiteral("VISIBLE") : QStringLiteral("INVISIBLE")});
  int pos = 1;
  for (const IndexPart& p : ix.parts) {
    QString column = p.column;
    int length = 22;
    if (!p.expr.isEmpty() || p.desc) {
      // Oracle keeps the expression as a hidden virtual column of the table
      const QString expr = p.expr.isEmpty() ? quoteName(p.column) : normalizeExpr(p.expr, cols);
      w.storeExpr(expr, ix.tableOwner);
      const int internal = w.value(QStringLiteral("SELECT COALESCE(MAX(INTERNAL_COLUMN_ID), 0) + 1 FROM main.\"kx$TAB_COLS\" WHERE OWNER = ?1 AND TABLE_NAME = ?2"),
                                   {ix.tableOwner, ix.table}).toInt();
      column = QStringLiteral("SYS_NC%1$").arg(internal, 5, 10, QLatin1Char('0'));
      // the type of a plain column's expression is the column's
      QVariantList src;
      const auto srcRows = p.expr.isEmpty()
          ? w.rows(QStringLiteral("SELECT DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, CHAR_USED FROM main.\"kx$TAB_COLS\" "
                                  "WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3"), {ix.tableOwner, ix.table, p.column})
          : std::vector<QVariantList>{};
      src = srcRows.empty() ? QVariantList{QStringLiteral("VARCHAR2"), 4000, QVariant(), QVariant(), 4000, QStringLiteral("B")} : srcRows[0];
      length = src[1].toInt();
      w.rows(QStringLiteral("INSERT INTO main.\"kx$TAB_COLS\" (OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, "
                            "DEFAULT_LENGTH, DATA_DEFAULT, CHAR_LENGTH, CHAR_USED, HIDDEN_COLUMN, VIRTUAL_COLUMN, INTERNAL_COLUMN_ID, QUALIFIED_COL_NAME, "
                            "USER_GENERATED, DEFAULT_ON_NULL, IDENTITY_COLUMN, V80_FMT_IMAGE, DATA_UPGRADED) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'Y', ?8, ?9, "
                            "?10, ?11, 'YES', 'YES', ?12, ?3, 'NO', 'NO', 'NO', 'NO', 'YES')"),
             {ix.tableOwner, ix.table, column, src[0], src[1], src[2], src[3], int(expr.size()), expr, src[4].isNull() ? QVariant(0) : src[4],
              src[5].toString().isEmpty() ? QVariant() : src[5], internal});
      w.rows(QStringLiteral("INSERT INTO main.DBA_IND_EXPRESSIONS (INDEX_OWNER, INDEX_NAME, TABLE_OWNER, TABLE_NAME, COLUMN_EXPRESSION, COLUMN_POSITION) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
             {ix.owner, ix.name, ix.tableOwner, ix.table, expr, pos});
    } else {
      if (!cols.contains(column)) oraError(904, QStringLiteral("%1: invalid identifier").arg(quoteName(column)));
      length = w.value(QStringLiteral("SELECT DATA_LENGTH FROM main.\"kx$TAB_COLS\" WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3"),
                       {ix.tableOwner, ix.table, column}).toInt();
    }
    w.rows(QStringLiteral("INSERT INTO main.DBA_IND_COLUMNS (INDEX_OWNER, INDEX_NAME, TABLE_OWNER, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION, COLUMN_LENGTH, "
                          "CHAR_LENGTH, DESCEND) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8)"),
           {ix.owner, ix.name, ix.tableOwner, ix.table, column, pos, length, p.desc ? QStringLiteral("DESC") : QStringLiteral("ASC")});
    ++pos;
  }
}

void deleteIndexRows(Work& w, const QString& owner, const QString& name) {
  const auto t = w.rows(QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME FROM main.DBA_INDEXES WHERE OWNER = ?1 AND INDEX_NAME = ?2"), {owner, name});
  if (!t.empty()) {
    // the hidden columns of its expressions go with it
    for (const auto& c : w.rows(QStringLiteral("SELECT C.COLUMN_NAME FROM main.DBA_IND_COLUMNS C JOIN main.DBA_IND_EXPRESSIONS E ON E.INDEX_OWNER = C.INDEX_OWNER "
                                               "AND E.INDEX_NAME = C.INDEX_NAME AND E.COLUMN_POSITION = C.COLUMN_POSITION WHERE C.INDEX_OWNER = ?1 AND C.INDEX_NAME = ?2"),
                                {owner, name}))
      w.rows(QStringLiteral("DELETE FROM main.\"kx$TAB_COLS\" WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3 AND USER_GENERATED = 'NO'"),
             {t[0][0], t[0][1], c[0]});
  }
  deleteIndexPartitionRows(w, owner, name);
  w.rows(QStringLiteral("DELETE FROM main.DBA_SEGMENTS WHERE OWNER = ?1 AND SEGMENT_NAME = ?2 AND SEGMENT_TYPE LIKE 'INDEX%'"), {owner, name});
  w.rows(QStringLiteral("DELETE FROM main.DBA_IND_EXPRESSIONS WHERE INDEX_OWNER = ?1 AND INDEX_NAME = ?2"), {owner, name});
  w.rows(QStringLiteral("DELETE FROM main.DBA_IND_COLUMNS WHERE INDEX_OWNER = ?1 AND INDEX_NAME = ?2"), {owner, name});
  w.rows(QStringLiteral("DELETE FROM main.DBA_INDEXES WHERE OWNER = ?1 AND INDEX_NAME = ?2"), {owner, name});
  w.dropObject(owner, name, QStringLiteral("INDEX"));
}

}  // namespace kx::db::sim::ddl
