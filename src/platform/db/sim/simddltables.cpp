// DDL of tables, indexes, constraints, comments, views, sequences, synonyms
// and the other schema objects: the entry point and the dictionary it
// writes.
#include "platform/db/dberror.h"
#include "platform/db/sim/dictionary.h"
#include "platform/db/sim/simddlimpl.h"
#include <sqlite3.h>

namespace kx::db::sim {

// The columns of DBA_TAB_COLUMNS and its forms, and of DBA_TAB_COLS.
#define KX_SIMDDL_TAB_COLUMNS                                                                                                   \
  "TABLE_NAME COLUMN_NAME DATA_TYPE DATA_TYPE_MOD DATA_TYPE_OWNER DATA_LENGTH DATA_PRECISION DATA_SCALE NULLABLE COLUMN_ID " \
  "DEFAULT_LENGTH DATA_DEFAULT NUM_DISTINCT LOW_VALUE HIGH_VALUE DENSITY NUM_NULLS NUM_BUCKETS LAST_ANALYZED SAMPLE_SIZE "  \
  "CHARACTER_SET_NAME CHAR_COL_DECL_LENGTH GLOBAL_STATS USER_STATS AVG_COL_LEN CHAR_LENGTH CHAR_USED V80_FMT_IMAGE DATA_UPGRADED "
// The tail both column lists end with. It has no trailing space, so anything appended after it
// must start with its own space, as the COLLATED_COLUMN_ID entry on the DBA_TAB_COLS list does.
#define KX_SIMDDL_TAB_COLUMNS_TAIL                                                                                  \
  "DEFAULT_ON_NULL@12010000 IDENTITY_COLUMN@12010000 EVALUATION_EDITION@12010000 UNUSABLE_BEFORE@12010000 " \
  "UNUSABLE_BEGINNING@12010000 COLLATION@12020000"
// Column list of DBA_TAB_COLUMNS and its forms. The base list ends in a space, so gluing HISTOGRAM
// and the tail onto it keeps every name separate.
#define KX_SIMDDL_COLUMNS_VIEW KX_SIMDDL_TAB_COLUMNS "HISTOGRAM@10000000 " KX_SIMDDL_TAB_COLUMNS_TAIL
// Column list of DBA_TAB_COLS and its forms. It is a superset of the DBA_TAB_COLUMNS list, adding
// the hidden, virtual, segment and internal column ids and the qualified name, and it places
// COLLATED_COLUMN_ID after the shared tail.
#define KX_SIMDDL_COLS_VIEW                                                                                                       \
  KX_SIMDDL_TAB_COLUMNS "HIDDEN_COLUMN VIRTUAL_COLUMN@10020000 SEGMENT_COLUMN_ID INTERNAL_COLUMN_ID HISTOGRAM@10000000 "          \
                        "QUALIFIED_COL_NAME@10020000 USER_GENERATED@12010000 " KX_SIMDDL_TAB_COLUMNS_TAIL " COLLATED_COLUMN_ID@12020000"

// The columns of tables: one stored table for every column, hidden ones
// too (function-based index columns); DBA_TAB_COLUMNS and its forms leave
// the hidden ones out, as Oracle's do.
const char* const kDictTableDdl = R"(
TABLE kx$TAB_COLS
  OWNER VARCHAR2(128) NOT NULL
  TABLE_NAME VARCHAR2(128) NOT NULL
  COLUMN_NAME VARCHAR2(128) NOT NULL
  DATA_TYPE VARCHAR2(128)
  DATA_TYPE_MOD VARCHAR2(3)
  DATA_TYPE_OWNER VARCHAR2(128)
  DATA_LENGTH NUMBER NOT NULL
  DATA_PRECISION NUMBER
  DATA_SCALE NUMBER
  NULLABLE VARCHAR2(1)
  COLUMN_ID NUMBER
  DEFAULT_LENGTH NUMBER
  DATA_DEFAULT LONG
  NUM_DISTINCT NUMBER
  LOW_VALUE RAW(1000)
  HIGH_VALUE RAW(1000)
  DENSITY NUMBER
  NUM_NULLS NUMBER
  NUM_BUCKETS NUMBER
  LAST_ANALYZED DATE
  SAMPLE_SIZE NUMBER
  CHARACTER_SET_NAME VARCHAR2(44)
  CHAR_COL_DECL_LENGTH NUMBER
  GLOBAL_STATS VARCHAR2(3)
  USER_STATS VARCHAR2(3)
  AVG_COL_LEN NUMBER
  CHAR_LENGTH NUMBER
  CHAR_USED VARCHAR2(1)
  V80_FMT_IMAGE VARCHAR2(3)
  DATA_UPGRADED VARCHAR2(3)
  HIDDEN_COLUMN VARCHAR2(3)
  VIRTUAL_COLUMN VARCHAR2(3)
  SEGMENT_COLUMN_ID NUMBER
  INTERNAL_COLUMN_ID NUMBER NOT NULL
  HISTOGRAM VARCHAR2(15)
  QUALIFIED_COL_NAME VARCHAR2(4000)
  USER_GENERATED VARCHAR2(3)
  DEFAULT_ON_NULL VARCHAR2(3)
  IDENTITY_COLUMN VARCHAR2(3)
  EVALUATION_EDITION VARCHAR2(128)
  UNUSABLE_BEFORE VARCHAR2(128)
  UNUSABLE_BEGINNING VARCHAR2(128)
  COLLATION VARCHAR2(100)
  COLLATED_COLUMN_ID NUMBER
FORM DBA_TAB_COLUMNS IF HIDDEN_COLUMN=NO : OWNER )" KX_SIMDDL_COLUMNS_VIEW R"(
FORM ALL_TAB_COLUMNS IF HIDDEN_COLUMN=NO : OWNER )" KX_SIMDDL_COLUMNS_VIEW R"(
FORM USER_TAB_COLUMNS WHERE OWNER IF HIDDEN_COLUMN=NO : )" KX_SIMDDL_COLUMNS_VIEW R"(
FORM COLS WHERE OWNER IF HIDDEN_COLUMN=NO : )" KX_SIMDDL_COLUMNS_VIEW R"(
FORM DBA_TAB_COLS @9020000 : OWNER )" KX_SIMDDL_COLS_VIEW R"(
FORM ALL_TAB_COLS @9020000 : OWNER )" KX_SIMDDL_COLS_VIEW R"(
FORM USER_TAB_COLS @9020000 WHERE OWNER : )" KX_SIMDDL_COLS_VIEW R"(
TABLE DBA_TAB_IDENTITY_COLS @12010000
  OWNER VARCHAR2(128) NOT NULL
  TABLE_NAME VARCHAR2(128) NOT NULL
  COLUMN_NAME VARCHAR2(128) NOT NULL
  GENERATION_TYPE VARCHAR2(10)
  SEQUENCE_NAME VARCHAR2(128) NOT NULL
  IDENTITY_OPTIONS VARCHAR2(298)
FORM ALL_TAB_IDENTITY_COLS
FORM USER_TAB_IDENTITY_COLS -OWNER WHERE OWNER
TABLE DBA_IND_EXPRESSIONS
  INDEX_OWNER VARCHAR2(128) NOT NULL
  INDEX_NAME VARCHAR2(128) NOT NULL
  TABLE_OWNER VARCHAR2(128) NOT NULL
  TABLE_NAME VARCHAR2(128) NOT NULL
  COLUMN_EXPRESSION LONG
  COLUMN_POSITION NUMBER NOT NULL
FORM ALL_IND_EXPRESSIONS
FORM USER_IND_EXPRESSIONS -INDEX_OWNER WHERE INDEX_OWNER
TABLE DBA_LIBRARIES
  OWNER VARCHAR2(128) NOT NULL
  LIBRARY_NAME VARCHAR2(128) NOT NULL
  FILE_SPEC VARCHAR2(2000)
  DYNAMIC VARCHAR2(1)
  STATUS VARCHAR2(7)
  AGENT VARCHAR2(128) @11020000
  LEAF_FILENAME VARCHAR2(2000) @12020000
  ORIGIN_CON_ID NUMBER @12010000
FORM ALL_LIBRARIES
FORM USER_LIBRARIES -OWNER WHERE OWNER
TABLE DBA_CLU_COLUMNS
  OWNER VARCHAR2(128) NOT NULL
  CLUSTER_NAME VARCHAR2(128) NOT NULL
  CLU_COLUMN_NAME VARCHAR2(128) NOT NULL
  TABLE_NAME VARCHAR2(128) NOT NULL
  TAB_COLUMN_NAME VARCHAR2(4000)
FORM USER_CLU_COLUMNS -OWNER WHERE OWNER
TABLE DBA_CLUSTER_HASH_EXPRESSIONS
  OWNER VARCHAR2(128) NOT NULL
  CLUSTER_NAME VARCHAR2(128) NOT NULL
  HASH_EXPRESSION LONG
FORM ALL_CLUSTER_HASH_EXPRESSIONS
FORM USER_CLUSTER_HASH_EXPRESSIONS -OWNER WHERE OWNER
TABLE kx$cluster_keys
  OWNER VARCHAR2(128) NOT NULL
  CLUSTER_NAME VARCHAR2(128) NOT NULL
  KEY_COLUMNS VARCHAR2(4000)
TABLE DBA_REFRESH_CHILDREN
  OWNER VARCHAR2(128) NOT NULL
  NAME VARCHAR2(128) NOT NULL
  TYPE VARCHAR2(128)
  ROWNER VARCHAR2(128) NOT NULL
  RNAME VARCHAR2(128) NOT NULL
  REFGROUP NUMBER
  IMPLICIT_DESTROY VARCHAR2(1)
  PUSH_DEFERRED_RPC VARCHAR2(1)
  REFRESH_AFTER_ERRORS VARCHAR2(1)
  ROLLBACK_SEG VARCHAR2(128)
  JOB NUMBER
  NEXT_DATE DATE
  INTERVAL VARCHAR2(200)
  BROKEN VARCHAR2(1)
  PURGE_OPTION NUMBER(38)
  PARALLELISM NUMBER(38)
  HEAP_SIZE NUMBER(38)
FORM ALL_REFRESH_CHILDREN
FORM USER_REFRESH_CHILDREN WHERE ROWNER
TABLE DBA_SNAPSHOTS
  OWNER VARCHAR2(128) NOT NULL
  NAME VARCHAR2(128) NOT NULL
  TABLE_NAME VARCHAR2(128) NOT NULL
  MASTER_VIEW VARCHAR2(128)
  MASTER_OWNER VARCHAR2(128)
  MASTER VARCHAR2(128)
  MASTER_LINK VARCHAR2(128)
  CAN_USE_LOG VARCHAR2(3)
  UPDATABLE VARCHAR2(3)
  REFRESH_METHOD VARCHAR2(11)
  LAST_REFRESH DATE
  ERROR NUMBER
  FR_OPERATIONS VARCHAR2(10)
  CR_OPERATIONS VARCHAR2(10)
  TYPE VARCHAR2(8)
  NEXT VARCHAR2(200)
  START_WITH DATE
  REFRESH_GROUP NUMBER
  UPDATE_TRIG VARCHAR2(128)
  UPDATE_LOG VARCHAR2(128)
  QUERY LONG
  MASTER_ROLLBACK_SEG VARCHAR2(128)
  STATUS VARCHAR2(7)
  REFRESH_MODE VARCHAR2(8)
  PREBUILT VARCHAR2(3)
FORM ALL_SNAPSHOTS
FORM USER_SNAPSHOTS -OWNER WHERE OWNER
)";

#undef KX_SIMDDL_TAB_COLUMNS
#undef KX_SIMDDL_TAB_COLUMNS_TAIL
#undef KX_SIMDDL_COLUMNS_VIEW
#undef KX_SIMDDL_COLS_VIEW

namespace ddl {

namespace {

QStringList simddlViewColumns(sqlite3* db, const char* view) {
  QStringList out;
  sqlite3_stmt* st = nullptr;
  // The name is spliced in unquoted, so it must be a plain identifier such as the literal the
  // caller passes.
  const QByteArray sql = QByteArray("PRAGMA main.table_info(") + view + ")";
  // If prepare fails, the list comes back empty, which the caller treats as "nothing to do".
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return out;
  while (sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  sqlite3_finalize(st);
  return out;
}

// The first words that make a statement of this area.
bool simddlIsTableArea(const Nodes& ns) {
  // Word i yields the up text of a plain identifier token. For a group, any other token kind, or
  // an index past the end, it yields an empty string, which matches none of the keywords below, so
  // short or odd statements fall through to false without bounds errors.
  auto w = [&](size_t i) { return i < ns.size() && !ns[i].group && ns[i].kind == lex::Tok::Ident ? ns[i].up : QString(); };
  const QString k = w(0);
  // These verbs, like PURGE below, claim the statement whatever follows them.
  if (k == QLatin1String("RENAME") || k == QLatin1String("TRUNCATE") || k == QLatin1String("COMMENT")) return true;
  if (k == QLatin1String("PURGE")) return true;
  // Word 0 is the verb, so the object kind is looked for from word 1 on, after any modifiers are
  // skipped.
  size_t i = 1;
  if (k == QLatin1String("CREATE")) {
    // CREATE OR REPLACE VIEW moves i from 1 to 3, onto VIEW.
    if (w(i) == QLatin1String("OR") && w(i + 1) == QLatin1String("REPLACE")) i += 2;
    // Modifiers are skipped in any number and order. For example, CREATE GLOBAL TEMPORARY TABLE
    // moves i from 1 past GLOBAL and TEMPORARY to 3, which is TABLE.
    static const QSet<QString> lead = {QStringLiteral("GLOBAL"), QStringLiteral("PRIVATE"), QStringLiteral("TEMPORARY"), QStringLiteral("UNIQUE"),
                                       QStringLiteral("BITMAP"), QStringLiteral("PUBLIC"), QStringLiteral("FORCE"), QStringLiteral("NO"),
                                       QStringLiteral("NOFORCE"), QStringLiteral("EDITIONABLE"), QStringLiteral("NONEDITIONABLE"),
                                       QStringLiteral("EDITIONING"), QStringLiteral("SHARED"), QStringLiteral("IMMUTABLE"), QStringLiteral("BLOCKCHAIN"),
                                       QStringLiteral("SHARDED"), QStringLiteral("DUPLICATED")};
    while (lead.contains(w(i))) ++i;
  } else if (k != QLatin1String("DROP") && k != QLatin1String("ALTER")) {
    // Verbs other than CREATE, DROP, ALTER and the four above belong to another area.
    return false;
  } else if (w(i) == QLatin1String("PUBLIC")) {
    // DROP PUBLIC SYNONYM and ALTER PUBLIC ... put the kind one word later. Only a single PUBLIC
    // is skipped for these verbs.
    ++i;
  }
  // Only one word is checked, so MATERIALIZED stands for the whole MATERIALIZED VIEW.
  static const QSet<QString> kinds = {QStringLiteral("TABLE"), QStringLiteral("INDEX"), QStringLiteral("VIEW"), QStringLiteral("SEQUENCE"),
                                      QStringLiteral("SYNONYM"), QStringLiteral("DATABASE"), QStringLiteral("DIRECTORY"), QStringLiteral("LIBRARY"),
                                      QStringLiteral("MATERIALIZED"), QStringLiteral("SNAPSHOT"), QStringLiteral("CLUSTER")};
  // For example, CREATE UNIQUE INDEX gives true at i = 2, while CREATE USER gives false because
  // USER is not in the set.
  return kinds.contains(w(i));
}

}  // namespace

// Makes the DBA_TAB_COLUMNS view writable. It adds INSTEAD OF triggers that turn each insert,
// update and delete on the view into the same change on kx$TAB_COLS, built from whatever columns
// the view has.
void dictionaryExtras(Server::Impl& d) {
  // Fixtures write DBA_TAB_COLUMNS by name: the rows go to the stored
  // table, as visible, user-made columns numbered in order.
  const QStringList cols = simddlViewColumns(d.db, "DBA_TAB_COLUMNS");
  // When the view is absent or unreadable, no triggers are made.
  if (cols.isEmpty()) return;
  // The two lists run in the same column order. One holds NEW values for the INSERT, the other
  // holds column = NEW.column pairs for the UPDATE.
  QStringList news, sets;
  for (const QString& c : cols) {
    news << u"NEW." + quoteName(c);
    sets << quoteName(c) + u" = NEW." + quoteName(c);
  }
  // Rows are matched on owner, table and column name as they were before the change, so an update
  // that renames a column still finds its row.
  const QString key = QStringLiteral("WHERE OWNER = OLD.OWNER AND TABLE_NAME = OLD.TABLE_NAME AND COLUMN_NAME = OLD.COLUMN_NAME");
  QStringList qcols;
  for (const QString& c : cols) qcols << quoteName(c);
  // Columns the view lacks are filled in so the new row shows in the view. HIDDEN_COLUMN is set to
  // NO, SEGMENT_COLUMN_ID copies COLUMN_ID, QUALIFIED_COL_NAME copies the name, and
  // INTERNAL_COLUMN_ID, which is NOT NULL, falls back to 0 when COLUMN_ID is null.
  d.exec(QStringLiteral("CREATE TRIGGER main.\"kx$tab_columns_ins\" INSTEAD OF INSERT ON DBA_TAB_COLUMNS BEGIN "
                        "INSERT INTO \"kx$TAB_COLS\" (%1, HIDDEN_COLUMN, VIRTUAL_COLUMN, SEGMENT_COLUMN_ID, INTERNAL_COLUMN_ID, QUALIFIED_COL_NAME, USER_GENERATED) "
                        "VALUES (%2, 'NO', 'NO', NEW.COLUMN_ID, COALESCE(NEW.COLUMN_ID, 0), NEW.COLUMN_NAME, 'YES'); END")
             .arg(qcols.join(QStringLiteral(", ")), news.join(QStringLiteral(", "))));
  // Every column the view shows is rewritten from NEW. Columns only the stored table has keep
  // their values.
  d.exec(QStringLiteral("CREATE TRIGGER main.\"kx$tab_columns_upd\" INSTEAD OF UPDATE ON DBA_TAB_COLUMNS BEGIN "
                        "UPDATE \"kx$TAB_COLS\" SET %1 %2; END").arg(sets.join(QStringLiteral(", ")), key));
  // Deletes through the view remove the stored row with the same key.
  d.exec(QStringLiteral("CREATE TRIGGER main.\"kx$tab_columns_del\" INSTEAD OF DELETE ON DBA_TAB_COLUMNS BEGIN "
                        "DELETE FROM \"kx$TAB_COLS\" %1; END").arg(key));
}

// Returns false for statements that are not DDL or not of this area, leaving them to other
// handlers. Once the leading words match, it returns true even if no handler took the statement.
bool applyTableDdl(Call& c) {
  if (c.cls.verb != stmt::Verb::Ddl) return false;
  // The statement is parsed into nodes once; the area test and the handlers all share them.
  const Nodes ns = parseNodes(c.sql);
  if (!simddlIsTableArea(ns)) return false;
  Work w(c);
  Reader r(ns, c.sql);
  // The handlers are tried in order, and the first to return true stops the chain, so table forms
  // are tried before index forms, and those before the other objects.
  const bool done = tableStatement(w, r) || indexStatement(w, r) || objectStatement(w, r);
  // When no handler applies, notApplied is called with the construct the classifier recorded.
  if (!done) notApplied(c.cls.construct);
  // The work gathered by the handler is committed after the chain, once per statement.
  w.commit();
  return true;
}

}  // namespace ddl
}  // namespace kx::db::sim
