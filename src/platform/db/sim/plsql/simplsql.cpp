// Stored PL/SQL units in the stand-in: CREATE [OR REPLACE] PROCEDURE,
// FUNCTION, PACKAGE [BODY], TYPE [BODY] and TRIGGER keep their source,
// object, arguments and errors in the dictionary; ALTER ... COMPILE checks
// them again; DROP removes them. A unit that does not pass the check is
// stored INVALID with its errors, and the statement succeeds with
// ORA-24344, as on the server. EXPLAIN PLAN lives in simplan.cpp.
#include "platform/db/dberror.h"
#include "platform/db/driver.h"
#include "platform/db/sqllex.h"
#include "platform/db/sim/dictionary/dictionary.h"
#include "platform/db/sim/ddl/simddl.h"
#include "platform/db/sim/simimpl.h"
#include "platform/db/sim/plsql/simplsql.h"
#include "platform/db/sim/sql/simnumber.h"
#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace kx::db::sim {

// Views of stored units and plans, from Oracle Database Reference.
const char* const kDictPlsql = R"(
TABLE DBA_TYPE_ATTRS
  OWNER VARCHAR2(128)
  TYPE_NAME VARCHAR2(128) NOT NULL
  ATTR_NAME VARCHAR2(128) NOT NULL
  ATTR_TYPE_MOD VARCHAR2(7)
  ATTR_TYPE_OWNER VARCHAR2(128)
  ATTR_TYPE_NAME VARCHAR2(128)
  LENGTH NUMBER
  PRECISION NUMBER
  SCALE NUMBER
  CHARACTER_SET_NAME VARCHAR2(44)
  ATTR_NO NUMBER NOT NULL
  INHERITED VARCHAR2(3)
  CHAR_USED VARCHAR2(1) @11010000
FORM ALL_TYPE_ATTRS
FORM USER_TYPE_ATTRS -OWNER WHERE OWNER
TABLE DBA_COLL_TYPES
  OWNER VARCHAR2(128)
  TYPE_NAME VARCHAR2(128) NOT NULL
  COLL_TYPE VARCHAR2(128) NOT NULL
  UPPER_BOUND NUMBER
  ELEM_TYPE_MOD VARCHAR2(7)
  ELEM_TYPE_OWNER VARCHAR2(128)
  ELEM_TYPE_NAME VARCHAR2(128)
  LENGTH NUMBER
  PRECISION NUMBER
  SCALE NUMBER
  CHARACTER_SET_NAME VARCHAR2(44)
  ELEM_STORAGE VARCHAR2(7)
  NULLS_STORED VARCHAR2(3)
  CHAR_USED VARCHAR2(1) @11010000
FORM ALL_COLL_TYPES
FORM USER_COLL_TYPES -OWNER WHERE OWNER
TABLE DBA_TYPE_METHODS
  OWNER VARCHAR2(128)
  TYPE_NAME VARCHAR2(128) NOT NULL
  METHOD_NAME VARCHAR2(128) NOT NULL
  METHOD_NO NUMBER NOT NULL
  METHOD_TYPE VARCHAR2(6)
  PARAMETERS NUMBER NOT NULL
  RESULTS NUMBER NOT NULL
  FINAL VARCHAR2(3)
  INSTANTIABLE VARCHAR2(3)
  OVERRIDING VARCHAR2(3)
  INHERITED VARCHAR2(3)
FORM ALL_TYPE_METHODS
FORM USER_TYPE_METHODS -OWNER WHERE OWNER
TABLE DBA_IDENTIFIERS @11010000
  OWNER VARCHAR2(128) NOT NULL
  NAME VARCHAR2(128)
  SIGNATURE VARCHAR2(32)
  TYPE VARCHAR2(18)
  OBJECT_NAME VARCHAR2(128) NOT NULL
  OBJECT_TYPE VARCHAR2(12)
  USAGE VARCHAR2(11)
  USAGE_ID NUMBER
  LINE NUMBER
  COL NUMBER
  USAGE_CONTEXT_ID NUMBER
  CHARACTER_SET VARCHAR2(9) @18000000
  ATTRIBUTE VARCHAR2(12) @18000000
  CHAR_USED VARCHAR2(1) @18000000
  LENGTH NUMBER @18000000
  PRECISION NUMBER @18000000
  PRECISION2 NUMBER @18000000
  SCALE NUMBER @18000000
  LOWER_RANGE NUMBER @18000000
  UPPER_RANGE NUMBER @18000000
  NULL_CONSTRAINT VARCHAR2(7) @18000000
  SQL_BUILTIN VARCHAR2(3) @18000000
  IMPLICIT VARCHAR2(3) @18000000
  DECLARED_OWNER VARCHAR2(128) @18000000
  DECLARED_OBJECT_NAME VARCHAR2(128) @18000000
  DECLARED_OBJECT_TYPE VARCHAR2(12) @18000000
  ORIGIN_CON_ID NUMBER @12010000
FORM ALL_IDENTIFIERS
FORM USER_IDENTIFIERS -OWNER WHERE OWNER
TABLE DBA_TRIGGER_COLS
  TRIGGER_OWNER VARCHAR2(128)
  TRIGGER_NAME VARCHAR2(128)
  TABLE_OWNER VARCHAR2(128)
  TABLE_NAME VARCHAR2(128)
  COLUMN_NAME VARCHAR2(4000)
  COLUMN_LIST VARCHAR2(3)
  COLUMN_USAGE VARCHAR2(17)
FORM ALL_TRIGGER_COLS
FORM USER_TRIGGER_COLS WHERE TRIGGER_OWNER
TABLE PLAN_TABLE
  STATEMENT_ID VARCHAR2(30)
  PLAN_ID NUMBER @10000000
  TIMESTAMP DATE
  REMARKS VARCHAR2(4000)
  OPERATION VARCHAR2(30)
  OPTIONS VARCHAR2(255)
  OBJECT_NODE VARCHAR2(128)
  OBJECT_OWNER VARCHAR2(128)
  OBJECT_NAME VARCHAR2(128)
  OBJECT_ALIAS VARCHAR2(261) @10000000
  OBJECT_INSTANCE NUMBER(38)
  OBJECT_TYPE VARCHAR2(30)
  OPTIMIZER VARCHAR2(255)
  SEARCH_COLUMNS NUMBER
  ID NUMBER(38)
  PARENT_ID NUMBER(38)
  DEPTH NUMBER(38) @10000000
  POSITION NUMBER(38)
  COST NUMBER(38)
  CARDINALITY NUMBER(38)
  BYTES NUMBER(38)
  OTHER_TAG VARCHAR2(255)
  PARTITION_START VARCHAR2(255)
  PARTITION_STOP VARCHAR2(255)
  PARTITION_ID NUMBER(38)
  OTHER LONG
  OTHER_XML CLOB @10000000
  DISTRIBUTION VARCHAR2(30)
  CPU_COST NUMBER(38)
  IO_COST NUMBER(38)
  TEMP_SPACE NUMBER(38)
  ACCESS_PREDICATES VARCHAR2(4000)
  FILTER_PREDICATES VARCHAR2(4000)
  PROJECTION VARCHAR2(4000) @10000000
  TIME NUMBER(38) @10000000
  QBLOCK_NAME VARCHAR2(128) @10000000
)";

namespace ddl {
bool applyExplainPlan(Call& c);   // simplan.cpp
}

namespace {

// Builds the server-style error from the code and its formatted text, attaches the failing
// statement and throws it. Callers rely on it never returning: the trigger case in create raises
// ORA-04079 and so never reaches the ORA-04050 after it.
[[noreturn]] void plsqlOra(int code, const QString& text, const QString& sql) {
  throw EOCINativeException(code, EOCINativeException::format(code, text), -1, sql);
}

// Statements on the server's own connection, with binds.
struct PlDb {
  // The server's own connection. Every query here goes through it, and so do the BEGIN/COMMIT
  // around writes. Helpers called with the same handle, such as plsqlObjectDropped, therefore run
  // inside the transaction that is open.
  sqlite3* db;
  // Points at the owning PlsqlDdl's columns_ cache. insert fills it one table at a time, and it
  // lasts as long as that object, which is one statement.
  std::map<QString, QSet<QString>>* columns;   // table -> its columns in this release

  // Binds args to ?1, ?2, ... in list order. An invalid or null QVariant binds NULL, Int and
  // LongLong bind as 64-bit integers, and anything else binds as its toString() text, which SQLite
  // copies (SQLITE_TRANSIENT) because the byte array is local. The caller owns the returned
  // statement and must finalize it. A prepare failure throws EDbError quoting at most 300
  // characters of the SQL.
  sqlite3_stmt* prepare(const QString& sql, const QVariantList& args) {
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), u.size(), &st, nullptr) != SQLITE_OK)
      throw EDbError(QStringLiteral("stand-in store: %1 in: %2").arg(QString::fromUtf8(sqlite3_errmsg(db)), sql.left(300)));
    for (int i = 0; i < args.size(); ++i) {
      const QVariant& v = args[i];
      if (!v.isValid() || v.isNull()) sqlite3_bind_null(st, i + 1);
      else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) sqlite3_bind_int64(st, i + 1, v.toLongLong());
      else {
        const QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
      }
    }
    return st;
  }
  // Steps the statement once and finalizes it. SQLITE_ROW also counts as success, so a statement
  // that yields rows can be run for its effect and its rows are dropped.
  void run(const QString& sql, const QVariantList& args = {}) {
    sqlite3_stmt* st = prepare(sql, args);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
      throw EDbError(QStringLiteral("stand-in store: %1 in: %2").arg(QString::fromUtf8(sqlite3_errmsg(db)), sql.left(300)));
  }
  // Collects every row. NULL becomes an invalid QVariant, INTEGER becomes a qlonglong, and every
  // other storage class (REAL, TEXT, BLOB) becomes a QString of its text form. The loop ends at
  // the first step that is not a row.
  std::vector<QVariantList> rows(const QString& sql, const QVariantList& args = {}) {
    sqlite3_stmt* st = prepare(sql, args);
    std::vector<QVariantList> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      QVariantList r;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        switch (sqlite3_column_type(st, i)) {
          case SQLITE_NULL: r << QVariant(); break;
          case SQLITE_INTEGER: r << QVariant(qlonglong(sqlite3_column_int64(st, i))); break;
          default: r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        }
      }
      out.push_back(r);
    }
    sqlite3_finalize(st);
    return out;
  }
  // A row by column name; columns this release does not have are left out.
  void insert(const QString& table, const QVariantMap& values) {
    QSet<QString>& have = (*columns)[table];
    if (have.isEmpty()) {
      for (const auto& r : rows(QStringLiteral("SELECT name FROM pragma_table_info(?1, 'main')"), {table})) have.insert(r[0].toString());
    }
    QStringList cols, marks;
    QVariantList args;
    for (auto it = values.begin(); it != values.end(); ++it) {
      if (!have.contains(it.key())) continue;
      cols << u'"' + it.key() + u'"';
      args << it.value();
      // Mark numbers follow the size of args after the append, so they stay dense even when keys
      // are skipped.
      marks << QStringLiteral("?%1").arg(args.size());
    }
    run(QStringLiteral("INSERT INTO main.\"%1\" (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))), args);
  }
};

// Local wall-clock time, in the form written to LAST_DDL_TIME. plStamp differs only by the colon
// between date and time, which is the form written to DBA_OBJECTS.TIMESTAMP.
QString plNow() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }
QString plStamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd:hh:mm:ss")); }

// One significant token. up holds an unquoted identifier upper-cased and every other token as
// written; pos is the token's offset in the statement text.
struct PlWord {
  QString up;
  int pos = 0;
  lex::Tok kind;
  // A quoted identifier loses its two quote characters and keeps its case ("\"MyPkg\"" gives
  // MyPkg); any other token returns up.
  QString name() const { return kind == lex::Tok::QIdent ? up.mid(1, up.size() - 2) : up; }
};

// Spaces and comments are dropped, so indexes into the result count only meaningful tokens. pos
// still points into the original text, which create uses to cut out the unit's source.
std::vector<PlWord> plWords(const QString& sql) {
  std::vector<PlWord> out;
  for (const auto& t : lex::tokenize(sql)) {
    if (t.kind == lex::Tok::Space || t.kind == lex::Tok::Comment) continue;
    out.push_back({t.kind == lex::Tok::Ident ? t.text(sql).toUpper() : t.text(sql), t.pos, t.kind});
  }
  return out;
}

// Matches only an unquoted identifier equal to s, which must be upper case. An index past the end
// gives false, so callers can look ahead without bounds checks.
bool plIs(const std::vector<PlWord>& w, size_t i, const char* s) {
  return i < w.size() && w[i].kind == lex::Tok::Ident && w[i].up == QLatin1String(s);
}

// The data type a parameter shows in ALL_ARGUMENTS.
struct ArgType {
  // Each of these left empty is written as NULL in the DBA_ARGUMENTS row. dataType fills DATA_TYPE
  // and plsType fills PLS_TYPE; the three type fields name a schema or package type, with
  // typeSubname being the type inside package typeName.
  QString dataType, plsType, typeOwner, typeName, typeSubname;
  QVariant length, precision, scale;
};

// Handles CREATE, ALTER and DROP of stored units for one statement. Every method reads and writes
// the dictionary tables through db_.
class PlsqlDdl {
 public:
  // One object is made per statement, so the column cache and the NONEDITIONABLE flag start empty
  // for each call of applyPlsqlDdl.
  PlsqlDdl(ddl::Call& c) : c_(c), db_{c.d->db, &columns_} {}

  // Dispatches on the first word. A false result, with nothing done, means the statement is not
  // one of these unit statements; each handler also returns false before any effect when the words
  // after the verb do not match.
  bool apply() {
    const auto w = plWords(c_.sql);
    if (w.empty()) return false;
    if (plIs(w, 0, "CREATE")) return create(w);
    if (plIs(w, 0, "ALTER")) return alter(w);
    if (plIs(w, 0, "DROP")) return drop(w);
    return false;
  }

 private:
  // TYPE and PACKAGE also cover their BODY forms, whose BODY word comes next and is handled by the
  // callers.
  static bool unitKind(const std::vector<PlWord>& w, size_t i) {
    return plIs(w, i, "PROCEDURE") || plIs(w, i, "FUNCTION") || plIs(w, i, "PACKAGE") || plIs(w, i, "TYPE") || plIs(w, i, "TRIGGER");
  }

  // The session user may write its own schema, and SYS or any user marked dba may write any
  // schema. An unknown session user gets false.
  bool mayWrite(const QString& owner) const {
    const QString& who = c_.ctx.user;
    if (owner == who || who == QLatin1String("SYS")) return true;
    const auto it = c_.d->users.find(who);
    return it != c_.d->users.end() && it->second.dba;
  }

  // Returns OBJECT_ID and STATUS of the top-level object (no subobject name) of exactly this type,
  // or an empty list. Callers treat empty as "does not exist".
  QVariantList objectRow(const QString& owner, const QString& name, const QString& type) {
    const auto r = db_.rows(QStringLiteral("SELECT OBJECT_ID, STATUS FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3 AND SUBOBJECT_NAME IS NULL"),
                            {owner, name, type});
    return r.empty() ? QVariantList() : r.front();
  }
  // another object of the namespace of tables, views and units holds the name
  QString namespaceClash(const QString& owner, const QString& name, const QString& type) {
    // Bodies and triggers are checked only against an object of the same type, since their names
    // stand apart; other units share the namespace listed here. Returns the existing object's
    // type, or empty when the name is free. Example: PACKAGE BODY P is stopped only by another
    // PACKAGE BODY P, while PROCEDURE P is stopped by a table P.
    static const QString kinds = QStringLiteral("'TABLE','VIEW','SEQUENCE','SYNONYM','PROCEDURE','FUNCTION','PACKAGE','TYPE',"
                                                "'MATERIALIZED VIEW','OPERATOR','LIBRARY','JAVA CLASS','JAVA SOURCE'");
    QString sql;
    if (type == QLatin1String("PACKAGE BODY") || type == QLatin1String("TYPE BODY") || type == QLatin1String("TRIGGER"))
      sql = QStringLiteral("SELECT OBJECT_TYPE FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3 AND SUBOBJECT_NAME IS NULL");
    else
      sql = QStringLiteral("SELECT OBJECT_TYPE FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE IN (%1) AND SUBOBJECT_NAME IS NULL").arg(kinds);
    const auto r = db_.rows(sql, type == QLatin1String("PACKAGE BODY") || type == QLatin1String("TYPE BODY") || type == QLatin1String("TRIGGER")
                                     ? QVariantList{owner, name, type} : QVariantList{owner, name});
    return r.empty() ? QString() : r.front()[0].toString();
  }

  // ---- CREATE
  bool create(const std::vector<PlWord>& w) {
    size_t i = 1;
    bool orReplace = false;
    // OR REPLACE counts only as the two words right after CREATE.
    if (plIs(w, i, "OR") && plIs(w, i + 1, "REPLACE")) { orReplace = true; i += 2; }
    // The flag is kept on the object for store. EDITIONABLE sets it back to false.
    if (plIs(w, i, "EDITIONABLE") || plIs(w, i, "NONEDITIONABLE")) { nonEditionable_ = plIs(w, i, "NONEDITIONABLE"); ++i; }
    // Not a stored unit: returns false before any side effect.
    if (!unitKind(w, i)) return false;
    // The stored source starts at the unit keyword, so CREATE, OR REPLACE and EDITIONABLE are not
    // part of DBA_SOURCE; blanks at both ends are trimmed.
    const QString source = c_.sql.mid(w[i].pos).trimmed();
    // Parse errors do not fail the statement. They go into u.errors, and store then keeps the unit
    // INVALID.
    plsql::Unit u = plsql::analyze(source);
    // When analyze leaves kind empty, the keyword after CREATE becomes the kind.
    if (u.kind.isEmpty()) u.kind = w[i].up;
    // A unit with no name fails the statement, unlike other parse errors; a trigger reports
    // ORA-04079 instead of ORA-04050. These checks come before the session's transaction is ended
    // below.
    if (u.name.isEmpty()) {
      if (u.kind == QLatin1String("TRIGGER")) plsqlOra(4079, QStringLiteral("invalid trigger specification"), c_.sql);
      plsqlOra(4050, QStringLiteral("invalid or missing procedure, function, or package name"), c_.sql);
    }
    // the session's transaction ends before the statement runs, whatever its outcome
    c_.finish(true);
    // An unqualified name goes to the session's current schema, which need not be the session
    // user's.
    const QString owner = u.owner.isEmpty() ? c_.ctx.schema : u.owner;
    // A missing schema is checked before privileges, so it reports ORA-01918 even to a user who
    // could not write there.
    if (!c_.d->users.count(owner)) plsqlOra(1918, QStringLiteral("user '%1' does not exist").arg(owner), c_.sql);
    if (!mayWrite(owner)) plsqlOra(1031, QStringLiteral("insufficient privileges"), c_.sql);
    // a trigger needs its table before anything is stored
    QString tableOwner, tableKind;
    // Only triggers with base kind TABLE are checked here; that kind covers views too, as the
    // lookup below shows. Other base kinds have no table to find.
    if (u.kind == QLatin1String("TRIGGER")) {
      if (u.baseKind == QLatin1String("TABLE")) {
        if (u.tableName.isEmpty()) plsqlOra(4079, QStringLiteral("invalid trigger specification"), c_.sql);
        // An unqualified table is looked up in the current schema.
        tableOwner = u.tableOwner.isEmpty() ? c_.ctx.schema : u.tableOwner;
        const auto r = db_.rows(QStringLiteral("SELECT OBJECT_TYPE FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE IN ('TABLE','VIEW') AND SUBOBJECT_NAME IS NULL"),
                                {tableOwner, u.tableName});
        if (r.empty()) plsqlOra(942, QStringLiteral("table or view does not exist"), c_.sql);
        tableKind = r.front()[0].toString();
        // A view takes only INSTEAD OF triggers and a table never does. Either mismatch fails the
        // statement with nothing stored.
        if (tableKind == QLatin1String("VIEW") && u.timing != QLatin1String("INSTEAD OF"))
          plsqlOra(25001, QStringLiteral("cannot create this trigger type on views"), c_.sql);
        if (tableKind == QLatin1String("TABLE") && u.timing == QLatin1String("INSTEAD OF"))
          plsqlOra(25002, QStringLiteral("cannot create INSTEAD OF triggers on tables"), c_.sql);
        // Only a statement-level BEFORE/AFTER trigger that parsed without errors is scanned. A
        // :NEW. or :OLD. anywhere in its body, in any case and with blanks allowed before the dot,
        // fails the statement with ORA-04082. The WHEN clause is not scanned. Example: AFTER
        // UPDATE ON T without FOR EACH ROW whose body reads :new.x is refused.
        if (!u.forEachRow && u.timing != QLatin1String("INSTEAD OF") && u.timing != QLatin1String("FOR") && u.errors.empty()) {
          static const QRegularExpression rowRef(QStringLiteral(":(NEW|OLD)\\s*\\."), QRegularExpression::CaseInsensitiveOption);
          if (rowRef.match(u.body).hasMatch()) plsqlOra(4082, QStringLiteral("NEW or OLD references not allowed in table level triggers"), c_.sql);
        }
      }
    }
    // The name is refused unless OR REPLACE was given and the holder is of the same type. CREATE
    // PROCEDURE P over procedure P, and CREATE OR REPLACE PROCEDURE P over table P, both give
    // ORA-00955.
    const QString clash = namespaceClash(owner, u.name, u.kind);
    if (!clash.isEmpty() && (!orReplace || clash != u.kind))
      plsqlOra(955, QStringLiteral("name is already used by an existing object"), c_.sql);
    store(owner, u, source, tableOwner, tableKind);
    return true;
  }

  // Writes the unit; errors as DBA_ERRORS rows and ORA-24344.
  void store(const QString& owner, plsql::Unit& u, const QString& source, const QString& tableOwner, const QString& tableKind) {
    // Semantic errors are added first, so both the status and the ORA-24344 result count them.
    addSemanticErrors(owner, u);
    const QString status = u.errors.empty() ? QStringLiteral("VALID") : QStringLiteral("INVALID");
    // BEGIN and COMMIT on the raw connection make every dictionary write for the unit one SQLite
    // transaction; any exception rolls all of it back.
    db_.run(QStringLiteral("BEGIN"));
    try {
      QVariantList obj = objectRow(owner, u.name, u.kind);
      qint64 id;
      if (obj.isEmpty()) {
        id = c_.d->nextObjectId;
        // The id is read from nextObjectId before addObject runs. The EDITIONABLE update after
        // this finds the new row only if addObject gave the object that id. That update's third
        // bind is 1 only from release 12.1 on; before that its WHERE is false and EDITIONABLE
        // stays as addObject wrote it.
        c_.d->addObject(owner, u.name, u.kind, status);
        // units are editionable unless created NONEDITIONABLE (12.1 on)
        db_.run(QStringLiteral("UPDATE main.DBA_OBJECTS SET EDITIONABLE = ?1 WHERE OBJECT_ID = ?2 AND ?3"),
                {nonEditionable_ ? QStringLiteral("N") : QStringLiteral("Y"), id, c_.d->ver >= 12010000 ? 1 : 0});
      } else {
        // Replacing a unit keeps its OBJECT_ID, so rows keyed by it still point here. Status and
        // both times are refreshed, then the old source, dependencies, errors and description are
        // removed before the new ones go in.
        id = obj[0].toLongLong();
        db_.run(QStringLiteral("UPDATE main.DBA_OBJECTS SET STATUS = ?1, LAST_DDL_TIME = ?2, \"TIMESTAMP\" = ?3 WHERE OBJECT_ID = ?4"),
                {status, plNow(), plStamp(), id});
        clearUnit(owner, u.name, u.kind, id);
      }
      // Writes one DBA_SOURCE row per line, with LINE counted from 1 and each TEXT keeping its
      // newline except the last: "A\nB" gives "A\n" and "B". ALTER ... COMPILE joins the rows back
      // without separators, which rebuilds this text.
      const QStringList lines = source.split(u'\n');
      for (int k = 0; k < lines.size(); ++k)
        db_.insert(QStringLiteral("DBA_SOURCE"), {{QStringLiteral("OWNER"), owner}, {QStringLiteral("NAME"), u.name}, {QStringLiteral("TYPE"), u.kind},
                                                  {QStringLiteral("LINE"), k + 1},
                                                  {QStringLiteral("TEXT"), QString(lines[k] + (k + 1 < lines.size() ? QStringLiteral("\n") : QString()))}});
      // Runs whatever the status; for a valid unit the error list is empty and nothing is written.
      writeErrors(owner, u);
      // Only a valid unit gets its description and dependencies. An invalid trigger still gets its
      // DBA_TRIGGERS row, so it stays listed with its table. describeUnit reads back the source
      // just inserted above.
      if (u.errors.empty()) {
        describeUnit(owner, u, id, tableOwner, tableKind);
        dependencies(owner, u, source);
      } else if (u.kind == QLatin1String("TRIGGER")) writeTrigger(owner, u, tableOwner, tableKind);
      // a new package or type header leaves its body to be compiled again
      if (!obj.isEmpty() && (u.kind == QLatin1String("PACKAGE") || u.kind == QLatin1String("TYPE")))
        db_.run(QStringLiteral("UPDATE main.DBA_OBJECTS SET STATUS = 'INVALID' WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3"),
                {owner, u.name, QString(u.kind + QStringLiteral(" BODY"))});
      db_.run(QStringLiteral("COMMIT"));
    } catch (...) {
      // ROLLBACK goes straight to the connection with its result ignored, and the original
      // exception is rethrown.
      sqlite3_exec(c_.d->db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    // The information code is set only after the commit, so a statement that threw never carries
    // it.
    if (!u.errors.empty()) {
      c_.res.infoCode = 24344;
      c_.res.infoText = EOCINativeException::format(24344, QStringLiteral("success with compilation error"));
    }
  }

  // Runs only when the parse found no errors, so this adds at most one error. A PACKAGE BODY or
  // TYPE BODY whose spec is missing from the same schema gets PLS-00304; the spec kind is the
  // first word of the body's kind. The error's line and position stay at the Error defaults.
  void addSemanticErrors(const QString& owner, plsql::Unit& u) {
    if (!u.errors.empty()) return;
    if (u.kind == QLatin1String("PACKAGE BODY") || u.kind == QLatin1String("TYPE BODY")) {
      const QString spec = u.kind.section(u' ', 0, 0);
      if (objectRow(owner, u.name, spec).isEmpty()) {
        plsql::Error e;
        e.number = 304;
        e.text = QStringLiteral("PLS-00304: cannot compile body of '%1' without its specification").arg(u.name);
        u.errors.push_back(e);
      }
    }
  }

  // SEQUENCE numbers follow the order in which analyze reported the errors, from 1, and every row
  // is marked ERROR.
  void writeErrors(const QString& owner, const plsql::Unit& u) {
    int seq = 1;
    for (const plsql::Error& e : u.errors)
      db_.insert(QStringLiteral("DBA_ERRORS"), {{QStringLiteral("OWNER"), owner}, {QStringLiteral("NAME"), u.name}, {QStringLiteral("TYPE"), u.kind},
                                                {QStringLiteral("SEQUENCE"), seq++}, {QStringLiteral("LINE"), e.line}, {QStringLiteral("POSITION"), e.position},
                                                {QStringLiteral("TEXT"), e.text}, {QStringLiteral("ATTRIBUTE"), QStringLiteral("ERROR")},
                                                {QStringLiteral("MESSAGE_NUMBER"), e.number}});
  }

  // Only rows of this exact type are removed, so clearing a PACKAGE leaves its PACKAGE BODY's
  // source, errors and dependencies in place.
  void clearUnit(const QString& owner, const QString& name, const QString& kind, qint64 id) {
    db_.run(QStringLiteral("DELETE FROM main.DBA_SOURCE WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3"), {owner, name, kind});
    db_.run(QStringLiteral("DELETE FROM main.DBA_DEPENDENCIES WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3"), {owner, name, kind});
    db_.run(QStringLiteral("DELETE FROM main.DBA_ERRORS WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3"), {owner, name, kind});
    clearDescription(owner, name, kind, id);
  }
  // what the dictionary learnt from a unit's text
  void clearDescription(const QString& owner, const QString& name, const QString& kind, qint64 id) {
    // Procedures, functions and packages lose their argument rows by object id and their procedure
    // rows by name. Types lose their rows in four type tables by name, and triggers lose their
    // trigger and column rows. PACKAGE BODY and TYPE BODY match no branch, so nothing is removed
    // for them.
    if (kind == QLatin1String("PROCEDURE") || kind == QLatin1String("FUNCTION") || kind == QLatin1String("PACKAGE")) {
      db_.run(QStringLiteral("DELETE FROM main.DBA_ARGUMENTS WHERE OBJECT_ID = ?1"), {id});
      db_.run(QStringLiteral("DELETE FROM main.DBA_PROCEDURES WHERE OWNER = ?1 AND OBJECT_NAME = ?2"), {owner, name});
    } else if (kind == QLatin1String("TYPE")) {
      for (const char* t : {"DBA_TYPES", "DBA_TYPE_ATTRS", "DBA_COLL_TYPES", "DBA_TYPE_METHODS"})
        db_.run(QStringLiteral("DELETE FROM main.%1 WHERE OWNER = ?1 AND TYPE_NAME = ?2").arg(QLatin1String(t)), {owner, name});
    } else if (kind == QLatin1String("TRIGGER")) {
      db_.run(QStringLiteral("DELETE FROM main.DBA_TRIGGERS WHERE OWNER = ?1 AND TRIGGER_NAME = ?2"), {owner, name});
      db_.run(QStringLiteral("DELETE FROM main.DBA_TRIGGER_COLS WHERE TRIGGER_OWNER = ?1 AND TRIGGER_NAME = ?2"), {owner, name});
    }
  }

  // What a compiled unit refers to: the objects its text names (in its
  // schema, another schema by its name, or a public synonym), its
  // package or type header for a body, and SYS.STANDARD as every unit does.
  void dependencies(const QString& owner, const plsql::Unit& u, const QString& source) {
    // Cleared again here because ALTER ... COMPILE reaches this method without going through
    // clearUnit.
    db_.run(QStringLiteral("DELETE FROM main.DBA_DEPENDENCIES WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3"), {owner, u.name, u.kind});
    QStringList seen;
    // add writes each referenced object once, keyed on owner, name and type, and never writes the
    // unit itself.
    auto add = [&](const QString& rOwner, const QString& rName, const QString& rType) {
      const QString key = rOwner + u'.' + rName + u'.' + rType;
      if (seen.contains(key) || (rOwner == owner && rName == u.name && rType == u.kind)) return;
      seen << key;
      db_.insert(QStringLiteral("DBA_DEPENDENCIES"), {{QStringLiteral("OWNER"), owner}, {QStringLiteral("NAME"), u.name}, {QStringLiteral("TYPE"), u.kind},
                                                      {QStringLiteral("REFERENCED_OWNER"), rOwner}, {QStringLiteral("REFERENCED_NAME"), rName},
                                                      {QStringLiteral("REFERENCED_TYPE"), rType}, {QStringLiteral("DEPENDENCY_TYPE"), QStringLiteral("HARD")}});
    };
    // Every unit depends on SYS.STANDARD, which is written first.
    add(QStringLiteral("SYS"), QStringLiteral("STANDARD"), QStringLiteral("PACKAGE"));
    // A body depends on its own spec: PACKAGE BODY P adds the owner's P of type PACKAGE.
    if (u.kind.endsWith(QLatin1String(" BODY"))) add(owner, u.name, u.kind.section(u' ', 0, 0));
    static const QString kinds = QStringLiteral("'TABLE','VIEW','SEQUENCE','SYNONYM','PROCEDURE','FUNCTION','PACKAGE','TYPE','MATERIALIZED VIEW'");
    // Every identifier in the source is tried, keywords included. A word becomes a dependency only
    // if an object of that name exists.
    const auto w = plWords(source);
    QSet<QString> lookedUp;
    for (size_t k = 0; k < w.size(); ++k) {
      if (w[k].kind != lex::Tok::Ident && w[k].kind != lex::Tok::QIdent) continue;
      // A word after ".", "%" or a bind token names a member, attribute or field rather than an
      // object, so it is skipped.
      if (k > 0 && (w[k - 1].up == QLatin1String(".") || w[k - 1].up == QLatin1String("%") || w[k - 1].kind == lex::Tok::Bind)) continue;
      const QString first = w[k].name();
      QString rOwner = owner, rName = first;
      // OWNER.NAME counts as a schema-qualified name only when the first word is an existing user.
      // Otherwise only the first word is looked up, and the word after the dot is skipped as a
      // member.
      if (k + 2 < w.size() && w[k + 1].up == QLatin1String(".") && c_.d->users.count(first) &&
          (w[k + 2].kind == lex::Tok::Ident || w[k + 2].kind == lex::Tok::QIdent)) {
        rOwner = first;
        rName = w[k + 2].name();
      }
      // References to the unit itself, bare or qualified with its own owner, add nothing.
      if (rOwner == owner && rName == u.name) continue;
      // each name is looked up once
      const QString looked = rOwner + u'.' + rName;
      if (lookedUp.contains(looked)) continue;
      lookedUp.insert(looked);
      // Every match among these types is added, so one name can give more than one row.
      auto r = db_.rows(QStringLiteral("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 "
                                       "AND OBJECT_TYPE IN (%1) AND SUBOBJECT_NAME IS NULL").arg(kinds), {rOwner, rName});
      // A name in the unit's own schema that is not found falls back to a public synonym of that
      // name; a name qualified by another schema does not. Example: "FROM EMP" in a unit owned by
      // A finds A.EMP, or else PUBLIC's synonym EMP.
      if (r.empty() && rOwner == owner)
        r = db_.rows(QStringLiteral("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM main.DBA_OBJECTS WHERE OWNER = 'PUBLIC' AND OBJECT_NAME = ?1 AND OBJECT_TYPE = 'SYNONYM'"),
                     {rName});
      for (const auto& x : r) add(x[0].toString(), x[1].toString(), x[2].toString());
    }
  }

  void describeUnit(const QString& owner, const plsql::Unit& u, qint64 id, const QString& tableOwner, const QString& tableKind) {
    // For a package the spec is read back from DBA_SOURCE, which store has already filled within
    // this transaction, so lookups of the package's own types see the new text. Other kinds leave
    // it empty.
    currentSource_ = u.kind == QLatin1String("PACKAGE") ? storedSpec(owner, u.name) : QString();
    // A standalone procedure or function gets SUBPROGRAM_ID 1 and a NULL procedure name, and is
    // described from the first subprogram analyze found.
    if (u.kind == QLatin1String("PROCEDURE") || u.kind == QLatin1String("FUNCTION")) {
      const plsql::Subprogram& sp = u.subprograms.front();
      procedureRow(owner, u.name, QVariant(), id, 1, QVariant(), u.kind, sp, u.authid);
      arguments(owner, u.name, QVariant(), id, 1, QVariant(), sp);
    } else if (u.kind == QLatin1String("PACKAGE")) {
      // The package itself gets SUBPROGRAM_ID 0 with an empty Subprogram, so its flags all read
      // NO.
      plsql::Subprogram none;
      procedureRow(owner, u.name, QVariant(), id, 0, QVariant(), u.kind, none, u.authid);
      int sub = 1;
      for (const plsql::Subprogram& sp : u.subprograms) {
        // OVERLOAD numbers same-named subprograms in declaration order, and a name used once gets
        // NULL. Example: F, G, F give F the overloads "1" and "2" and G NULL, with SUBPROGRAM_IDs
        // 1, 2 and 3.
        int count = 0, nth = 0;
        for (const plsql::Subprogram& o : u.subprograms) {
          if (o.name != sp.name) continue;
          ++count;
          if (&o == &sp) nth = count;
        }
        const QVariant overload = count > 1 || nth > 1 ? QVariant(QString::number(nth)) : QVariant();
        procedureRow(owner, u.name, sp.name, id, sub, overload, u.kind, sp, u.authid);
        // Inside a package, argument rows carry the subprogram as OBJECT_NAME and the package as
        // PACKAGE_NAME.
        arguments(owner, sp.name, u.name, id, sub, overload, sp);
        ++sub;
      }
    } else if (u.kind == QLatin1String("TYPE")) {
      typeRows(owner, u);
    } else if (u.kind == QLatin1String("TRIGGER")) {
      writeTrigger(owner, u, tableOwner, tableKind);
    }
  }

  void procedureRow(const QString& owner, const QString& object, const QVariant& proc, qint64 id, int sub, const QVariant& overload,
                    const QString& type, const plsql::Subprogram& sp, const QString& authid) {
    // AGGREGATE, INTERFACE and RESULT_CACHE are always NO and POLYMORPHIC is NULL. PIPELINED,
    // PARALLEL and DETERMINISTIC follow the subprogram's flags.
    db_.insert(QStringLiteral("DBA_PROCEDURES"),
               {{QStringLiteral("OWNER"), owner}, {QStringLiteral("OBJECT_NAME"), object}, {QStringLiteral("PROCEDURE_NAME"), proc},
                {QStringLiteral("OBJECT_ID"), id}, {QStringLiteral("SUBPROGRAM_ID"), sub}, {QStringLiteral("OVERLOAD"), overload},
                {QStringLiteral("OBJECT_TYPE"), type}, {QStringLiteral("AGGREGATE"), QStringLiteral("NO")},
                {QStringLiteral("PIPELINED"), sp.pipelined ? QStringLiteral("YES") : QStringLiteral("NO")},
                {QStringLiteral("PARALLEL"), sp.parallel ? QStringLiteral("YES") : QStringLiteral("NO")},
                {QStringLiteral("INTERFACE"), QStringLiteral("NO")},
                {QStringLiteral("DETERMINISTIC"), sp.deterministic ? QStringLiteral("YES") : QStringLiteral("NO")},
                {QStringLiteral("AUTHID"), authid}, {QStringLiteral("RESULT_CACHE"), QStringLiteral("NO")},
                {QStringLiteral("POLYMORPHIC"), QVariant()}});
  }

  // What a type declared in a package's source is in ALL_ARGUMENTS.DATA_TYPE; empty when it declares none by that name.
  static QString packageTypeKind(const QString& source, const QString& type) {
    // Finds "TYPE name IS" in any case, with the name quoted or not, and captures the kind word;
    // for TABLE OF it takes the rest up to ";" so that INDEX BY can be seen. Example: "TYPE t IS
    // TABLE OF NUMBER INDEX BY PLS_INTEGER;" gives PL/SQL TABLE, the same without INDEX BY gives
    // TABLE, and VARYING ARRAY counts as VARRAY.
    const QRegularExpression re(QStringLiteral("\\bTYPE\\s+\"?%1\"?\\s+IS\\s+(RECORD|REF\\s+CURSOR|VARRAY|VARYING\\s+ARRAY|TABLE\\s+OF\\b[^;]*)")
                                    .arg(QRegularExpression::escape(type)),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(source);
    if (!m.hasMatch()) return {};
    const QString k = m.captured(1).toUpper();
    if (k == QLatin1String("RECORD")) return QStringLiteral("PL/SQL RECORD");
    if (k.startsWith(QLatin1String("REF"))) return QStringLiteral("REF CURSOR");
    if (k.startsWith(QLatin1String("VARRAY")) || k.startsWith(QLatin1String("VARYING"))) return QStringLiteral("VARRAY");
    // The capture is upper-cased before this match, so a case-sensitive pattern is enough.
    static const QRegularExpression indexBy(QStringLiteral("\\bINDEX\\s+BY\\b"));
    return indexBy.match(k).hasMatch() ? QStringLiteral("PL/SQL TABLE") : QStringLiteral("TABLE");
  }
  // Returns the spec's lines in LINE order, each followed by a newline, or empty text when no spec
  // is stored. Callers only search this text with the patterns in this class.
  QString storedSpec(const QString& owner, const QString& package) {
    QString text;
    for (const auto& r : db_.rows(QStringLiteral("SELECT TEXT FROM main.DBA_SOURCE WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = 'PACKAGE' ORDER BY LINE"),
                                  {owner, package}))
      text += r[0].toString() + u'\n';
    return text;
  }

  // Names in a unit are those of its owner's schema, not the creating session's.
  ArgType argType(const QString& written, const QString& unitOwner, const QString& package, const QString& packageSource) {
    ArgType t;
    QString s = written.trimmed();
    if (s.endsWith(QLatin1String("%TYPE"))) {
      // [schema.]table.column%TYPE: the column's type
      const QStringList parts = s.chopped(5).split(u'.');
      if (parts.size() >= 2) {
        const QString col = parts.last(), table = parts[parts.size() - 2];
        const QString owner = parts.size() >= 3 ? parts[parts.size() - 3] : unitOwner;
        const auto r = db_.rows(QStringLiteral("SELECT DATA_TYPE FROM main.DBA_TAB_COLUMNS WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3"),
                                {owner, table, col});
        if (!r.empty()) { t.dataType = r.front()[0].toString(); t.plsType = t.dataType; }
      }
      return t;
    }
    // %ROWTYPE is always a record; its parts come from components.
    if (s.endsWith(QLatin1String("%ROWTYPE"))) { t.dataType = QStringLiteral("PL/SQL RECORD"); return t; }
    // Figures in parentheses are dropped, so "VARCHAR2(30)" is looked up as VARCHAR2.
    const QString base = s.section(u'(', 0, 0).trimmed();
    static const QMap<QString, QString> simple = {
        {QStringLiteral("NUMBER"), QStringLiteral("NUMBER")}, {QStringLiteral("INTEGER"), QStringLiteral("NUMBER")},
        {QStringLiteral("INT"), QStringLiteral("NUMBER")}, {QStringLiteral("SMALLINT"), QStringLiteral("NUMBER")},
        {QStringLiteral("DECIMAL"), QStringLiteral("NUMBER")}, {QStringLiteral("NUMERIC"), QStringLiteral("NUMBER")},
        {QStringLiteral("FLOAT"), QStringLiteral("FLOAT")}, {QStringLiteral("REAL"), QStringLiteral("FLOAT")},
        {QStringLiteral("NATURAL"), QStringLiteral("BINARY_INTEGER")}, {QStringLiteral("POSITIVE"), QStringLiteral("BINARY_INTEGER")},
        {QStringLiteral("BINARY_INTEGER"), QStringLiteral("BINARY_INTEGER")}, {QStringLiteral("PLS_INTEGER"), QStringLiteral("PL/SQL PLS INTEGER")},
        {QStringLiteral("BOOLEAN"), QStringLiteral("PL/SQL BOOLEAN")}, {QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR2")},
        {QStringLiteral("VARCHAR"), QStringLiteral("VARCHAR2")}, {QStringLiteral("STRING"), QStringLiteral("VARCHAR2")},
        {QStringLiteral("CHAR"), QStringLiteral("CHAR")}, {QStringLiteral("NVARCHAR2"), QStringLiteral("NVARCHAR2")},
        {QStringLiteral("NCHAR"), QStringLiteral("NCHAR")}, {QStringLiteral("DATE"), QStringLiteral("DATE")},
        {QStringLiteral("CLOB"), QStringLiteral("CLOB")}, {QStringLiteral("NCLOB"), QStringLiteral("NCLOB")},
        {QStringLiteral("BLOB"), QStringLiteral("BLOB")}, {QStringLiteral("RAW"), QStringLiteral("RAW")},
        {QStringLiteral("LONG"), QStringLiteral("LONG")}, {QStringLiteral("ROWID"), QStringLiteral("ROWID")},
        {QStringLiteral("BINARY_FLOAT"), QStringLiteral("BINARY_FLOAT")}, {QStringLiteral("BINARY_DOUBLE"), QStringLiteral("BINARY_DOUBLE")},
        {QStringLiteral("SYS_REFCURSOR"), QStringLiteral("REF CURSOR")}, {QStringLiteral("XMLTYPE"), QStringLiteral("OPAQUE/XMLTYPE")}};
    if (simple.contains(base)) {
      t.dataType = simple[base];
      // PLS_TYPE is the word as written, except that INT shows as INTEGER and SYS_REFCURSOR shows
      // none. Example: NATURAL gives DATA_TYPE BINARY_INTEGER and PLS_TYPE NATURAL.
      t.plsType = base == QLatin1String("SYS_REFCURSOR") ? QString() : base == QLatin1String("INT") ? QStringLiteral("INTEGER") : base;
      return t;
    }
    if (base.startsWith(QLatin1String("TIMESTAMP"))) {
      // The words before any "(" choose the kind: LOCAL gives WITH LOCAL TIME ZONE, TIME ZONE
      // gives WITH TIME ZONE, and anything else plain TIMESTAMP. PLS_TYPE repeats the data type.
      t.dataType = base.contains(QLatin1String("LOCAL")) ? QStringLiteral("TIMESTAMP WITH LOCAL TIME ZONE")
                   : base.contains(QLatin1String("TIME ZONE")) ? QStringLiteral("TIMESTAMP WITH TIME ZONE") : QStringLiteral("TIMESTAMP");
      t.plsType = t.dataType;
      return t;
    }
    if (base.startsWith(QLatin1String("INTERVAL"))) {
      // YEAR in the text means YEAR TO MONTH; any other interval is DAY TO SECOND.
      t.dataType = base.contains(QLatin1String("YEAR")) ? QStringLiteral("INTERVAL YEAR TO MONTH") : QStringLiteral("INTERVAL DAY TO SECOND");
      t.plsType = t.dataType;
      return t;
    }
    // a type of the schema (object or collection) or of a package
    const QStringList parts = base.split(u'.');
    const QString owner = parts.size() >= 2 ? parts[0] : unitOwner;
    const QString name = parts.last();
    const auto r = db_.rows(QStringLiteral("SELECT TYPECODE FROM main.DBA_TYPES WHERE OWNER = ?1 AND TYPE_NAME = ?2"), {owner, name});
    if (!r.empty()) {
      const QString code = r.front()[0].toString();
      if (code == QLatin1String("COLLECTION")) {
        const auto k = db_.rows(QStringLiteral("SELECT COLL_TYPE FROM main.DBA_COLL_TYPES WHERE OWNER = ?1 AND TYPE_NAME = ?2"), {owner, name});
        t.dataType = !k.empty() && k.front()[0].toString() == QLatin1String("TABLE") ? QStringLiteral("TABLE") : QStringLiteral("VARRAY");
      } else {
        t.dataType = QStringLiteral("OBJECT");
      }
      t.typeOwner = owner;
      t.typeName = name;
      return t;
    }
    // A single word inside a package is looked for among the package's own types. If it is not
    // found, every field stays empty.
    if (parts.size() == 1 && !package.isEmpty()) {   // a type of the package itself
      const QString kind = packageTypeKind(packageSource, name);
      if (!kind.isEmpty()) {
        t.dataType = kind;
        t.typeOwner = unitOwner;
        t.typeName = package;
        t.typeSubname = name;
      }
      return t;
    }
    // PKG.T or S.PKG.T names a type in another package's stored spec; when that spec has no such
    // declaration the argument still shows as PL/SQL RECORD. A single word outside a package that
    // is no schema type falls through with everything empty.
    if (parts.size() >= 2) {   // package.type
      t.typeOwner = parts.size() >= 3 ? parts[0] : unitOwner;
      t.typeName = parts[parts.size() - 2];
      t.typeSubname = name;
      const QString kind = packageTypeKind(storedSpec(t.typeOwner, t.typeName), name);
      t.dataType = kind.isEmpty() ? QStringLiteral("PL/SQL RECORD") : kind;
    }
    return t;
  }

  // The text a package header declares a type with, after IS, up to its ";".
  static QString packageTypeText(const QString& source, const QString& type) {
    // Returns what follows "TYPE name IS" up to the first ";" outside parentheses, trimmed. It is
    // empty when there is no declaration or no closing ";". Example: "TYPE r IS RECORD (a
    // NUMBER(5,2), b DATE);" gives "RECORD (a NUMBER(5,2), b DATE)".
    const QRegularExpression re(QStringLiteral("\\bTYPE\\s+\"?%1\"?\\s+IS\\s+").arg(QRegularExpression::escape(type)),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(source);
    if (!m.hasMatch()) return {};
    int depth = 0;
    for (int i = int(m.capturedEnd()); i < source.size(); ++i) {
      if (source[i] == u'(') ++depth;
      else if (source[i] == u')') --depth;
      else if (source[i] == u';' && depth == 0) return source.mid(m.capturedEnd(), i - m.capturedEnd()).trimmed();
    }
    return {};
  }
  // A column's or attribute's type written with its figures ("VARCHAR2(14)", "NUMBER(7,2)").
  static QString sized(const QString& type, const QVariant& length, const QVariant& precision, const QVariant& scale) {
    // NUMBER and FLOAT show their figures when a precision is known: 7 and 2 give NUMBER(7,2), and
    // 7 with a NULL scale gives NUMBER(7). Character types and RAW show a positive length, and
    // everything else is the bare name.
    if ((type == QLatin1String("NUMBER") || type == QLatin1String("FLOAT")) && !precision.isNull())
      return scale.isNull() ? QStringLiteral("%1(%2)").arg(type).arg(precision.toInt())
                            : QStringLiteral("%1(%2,%3)").arg(type).arg(precision.toInt()).arg(scale.toInt());
    if ((type.contains(QLatin1String("CHAR")) || type == QLatin1String("RAW")) && !length.isNull() && length.toInt() > 0)
      return QStringLiteral("%1(%2)").arg(type).arg(length.toInt());
    return type;
  }
  // The parts of a composite argument as servers before 18c list them in
  // ALL_ARGUMENTS: a record's fields, an object's attributes, a
  // collection's element (no name); (name, type as written) in order.
  std::vector<std::pair<QString, QString>> components(const ArgType& t, const QString& written, const QString& unitOwner) {
    // Parts come from the dictionary for %ROWTYPE (columns in COLUMN_ID order), for object types
    // (attributes in ATTR_NO order) and for schema collections (one unnamed element). Parts of
    // package records and collections are parsed from the declaring text and come back
    // upper-cased.
    std::vector<std::pair<QString, QString>> out;
    const QString w = written.trimmed();
    if (w.endsWith(QLatin1String("%ROWTYPE"), Qt::CaseInsensitive)) {
      // The table name is upper-cased and may carry a schema; without one the unit's owner is
      // used.
      const QStringList parts = w.chopped(8).toUpper().split(u'.');
      const QString owner = parts.size() >= 2 ? parts[0] : unitOwner;
      for (const auto& r : db_.rows(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE FROM main.DBA_TAB_COLUMNS "
                                                   "WHERE OWNER = ?1 AND TABLE_NAME = ?2 ORDER BY COLUMN_ID"),
                                    {owner, parts.last()}))
        out.emplace_back(r[0].toString(), sized(r[1].toString(), r[2], r[3], r[4]));
      return out;
    }
    if (t.dataType == QLatin1String("OBJECT")) {
      for (const auto& r : db_.rows(QStringLiteral("SELECT ATTR_NAME, ATTR_TYPE_OWNER, ATTR_TYPE_NAME, LENGTH, PRECISION, SCALE FROM main.DBA_TYPE_ATTRS "
                                                   "WHERE OWNER = ?1 AND TYPE_NAME = ?2 ORDER BY ATTR_NO"),
                                    {t.typeOwner, t.typeName}))
        out.emplace_back(r[0].toString(), r[1].isNull() ? sized(r[2].toString(), r[3], r[4], r[5]) : r[1].toString() + u'.' + r[2].toString());
      return out;
    }
    const bool collection = t.dataType == QLatin1String("TABLE") || t.dataType == QLatin1String("VARRAY") || t.dataType == QLatin1String("PL/SQL TABLE");
    // A schema collection (no subname) has one unnamed part, its element type, qualified by owner
    // when the element has one.
    if (collection && t.typeSubname.isEmpty() && !t.typeName.isEmpty()) {
      const auto r = db_.rows(QStringLiteral("SELECT ELEM_TYPE_OWNER, ELEM_TYPE_NAME FROM main.DBA_COLL_TYPES WHERE OWNER = ?1 AND TYPE_NAME = ?2"),
                              {t.typeOwner, t.typeName});
      if (!r.empty()) out.emplace_back(QString(), r.front()[0].isNull() ? r.front()[1].toString() : r.front()[0].toString() + u'.' + r.front()[1].toString());
      return out;
    }
    // Only package records and package collections go on from here; other package types and plain
    // types have no parts.
    if (t.typeSubname.isEmpty() || (!collection && t.dataType != QLatin1String("PL/SQL RECORD"))) return out;
    // The declaration is searched for in the declaring package's stored spec and then in the
    // header now being described, so a package's own types are found while it is being created.
    const QString body = packageTypeText(storedSpec(t.typeOwner, t.typeName) + u'\n' + currentSource_, t.typeSubname);
    if (t.dataType == QLatin1String("PL/SQL RECORD")) {
      // A record's fields lie between the first "(" and the last ")". They are split at commas
      // outside nested parentheses, so NUMBER(7,2) stays whole.
      const int open = body.indexOf(u'('), close = body.lastIndexOf(u')');
      if (open < 0 || close < open) return out;
      const QString list = body.mid(open + 1, close - open - 1);
      int depth = 0, from = 0;
      auto field = [&](const QString& f) {
        QString x = f.trimmed();
        static const QRegularExpression tail(QStringLiteral("\\s+(NOT\\s+NULL|DEFAULT)\\b.*$|\\s*:=.*$"),
                                             QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        // Removes NOT NULL, DEFAULT or := and everything after it, then splits the name from the
        // type at the first blank. Example: "id NUMBER(5) NOT NULL" gives (ID, NUMBER(5)). A field
        // with no blank is dropped.
        x.remove(tail);
        const int sp = x.indexOf(QRegularExpression(QStringLiteral("\\s")));
        if (sp > 0) out.emplace_back(x.left(sp).remove(u'"').toUpper(), x.mid(sp).trimmed().toUpper());
      };
      for (int i = 0; i < list.size(); ++i) {
        if (list[i] == u'(') ++depth;
        else if (list[i] == u')') --depth;
        else if (list[i] == u',' && depth == 0) { field(list.mid(from, i - from)); from = i + 1; }
      }
      field(list.mid(from));
      return out;
    }
    // The element type is what follows OF, without NOT NULL or INDEX BY and what follows it:
    // "TABLE OF VARCHAR2(10) INDEX BY PLS_INTEGER" gives VARCHAR2(10).
    static const QRegularExpression of(QStringLiteral("\\bOF\\s+(.+?)(\\s+NOT\\s+NULL)?(\\s+INDEX\\s+BY\\b.*)?$"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = of.match(body);
    if (m.hasMatch()) out.emplace_back(QString(), m.captured(1).trimmed().toUpper());
    return out;
  }

  void arguments(const QString& owner, const QString& object, const QVariant& package, qint64 id, int sub, const QVariant& overload,
                 const plsql::Subprogram& sp) {
    // SEQUENCE runs from 1 over every row of the subprogram, parts included. POSITION is 0 for a
    // function's result and 1, 2, ... for parameters, and it restarts at 1 for each composite's
    // parts.
    int seq = 1;
    // before 18c a composite argument is followed by rows for its parts, a level deeper
    const bool expand = c_.d->ver < 18000000;
    // Declared as a std::function so that the lambda can call itself for nested parts.
    std::function<void(const QVariant&, int, int, const plsql::Param&, int, const QString&, const QString&)> rowAt;
    rowAt = [&](const QVariant& name, int position, int sequence, const plsql::Param& p, int level, const QString& typeOwner,
                const QString& typePackage) {
      // Type names resolve in typeOwner. A type of the package being described is looked up in
      // currentSource_, and another package's type in that package's stored spec. For a standalone
      // unit the package name is empty, so the empty currentSource_ is passed.
      const ArgType t = argType(p.type, typeOwner, typePackage, typePackage == package.toString() ? currentSource_ : storedSpec(typeOwner, typePackage));
      db_.insert(QStringLiteral("DBA_ARGUMENTS"),
                 {{QStringLiteral("OWNER"), owner}, {QStringLiteral("OBJECT_NAME"), object}, {QStringLiteral("PACKAGE_NAME"), package},
                  {QStringLiteral("OBJECT_ID"), id}, {QStringLiteral("OVERLOAD"), overload}, {QStringLiteral("SUBPROGRAM_ID"), sub},
                  {QStringLiteral("ARGUMENT_NAME"), name}, {QStringLiteral("POSITION"), position}, {QStringLiteral("SEQUENCE"), sequence},
                  {QStringLiteral("DATA_LEVEL"), level}, {QStringLiteral("DATA_TYPE"), t.dataType.isEmpty() ? QVariant() : QVariant(t.dataType)},
                  {QStringLiteral("DEFAULTED"), p.defaulted ? QStringLiteral("Y") : QStringLiteral("N")}, {QStringLiteral("IN_OUT"), p.mode},
                  {QStringLiteral("TYPE_OWNER"), t.typeOwner.isEmpty() ? QVariant() : QVariant(t.typeOwner)},
                  {QStringLiteral("TYPE_NAME"), t.typeName.isEmpty() ? QVariant() : QVariant(t.typeName)},
                  {QStringLiteral("TYPE_SUBNAME"), t.typeSubname.isEmpty() ? QVariant() : QVariant(t.typeSubname)},
                  {QStringLiteral("PLS_TYPE"), t.plsType.isEmpty() ? QVariant() : QVariant(t.plsType)}});
      // Parts (level above 0) take length, precision and scale from the text of their declaration:
      // "VARCHAR2(14)" sets DATA_LENGTH 14, and "NUMBER(7,2)" sets precision 7 and scale 2. The
      // row is found by object id, subprogram and sequence. Top-level rows keep these columns
      // NULL.
      if (level > 0) {
        // a part's figures, as its declaration gives them
        QVariantMap figures;
        typeFigures(p.type.trimmed().toUpper(), figures, "DATA_LENGTH");
        const QVariant scale = figures.value(QStringLiteral("SCALE"));
        if (figures.contains(QStringLiteral("PRECISION")))
          db_.run(QStringLiteral("UPDATE main.DBA_ARGUMENTS SET DATA_PRECISION = ?1, DATA_SCALE = ?2 WHERE OBJECT_ID = ?3 AND SUBPROGRAM_ID = ?4 AND SEQUENCE = ?5"),
                  {figures.value(QStringLiteral("PRECISION")), scale, id, sub, sequence});
        if (figures.contains(QStringLiteral("DATA_LENGTH")))
          db_.run(QStringLiteral("UPDATE main.DBA_ARGUMENTS SET DATA_LENGTH = ?1 WHERE OBJECT_ID = ?2 AND SUBPROGRAM_ID = ?3 AND SEQUENCE = ?4"),
                  {figures.value(QStringLiteral("DATA_LENGTH")), id, sub, sequence});
      }
      // From 18c on no part rows are written. Nesting stops at level 8, so a type that contains
      // itself cannot recurse without end.
      if (!expand || level >= 8) return;
      int k = 1;
      // k numbers the parts within their composite from 1, while seq keeps counting across the
      // whole subprogram.
      for (const auto& [cname, ctype] : components(t, p.type, typeOwner)) {
        plsql::Param cp;
        cp.mode = p.mode;
        cp.type = ctype;
        // a part's type is named in the schema and package that declared the composite
        const QString nextPackage = !t.typeSubname.isEmpty() ? t.typeName : QString();
        // A part of a package type resolves in that package, and a part of a schema type in no
        // package. Its owner is the composite's type owner when known, otherwise the owner the
        // composite was resolved in.
        rowAt(cname.isEmpty() ? QVariant() : QVariant(cname), k++, seq++, cp, level + 1, t.typeOwner.isEmpty() ? typeOwner : t.typeOwner,
              nextPackage);
      }
    };
    auto row = [&](const QVariant& name, int position, int sequence, const plsql::Param& p) {
      rowAt(name, position, sequence, p, 0, owner, package.toString());
    };
    // A function's result comes first, with no name, POSITION 0, SEQUENCE 1 and mode OUT.
    if (sp.function) {
      plsql::Param ret;
      ret.mode = QStringLiteral("OUT");
      ret.type = sp.returnType;
      row(QVariant(), 0, seq++, ret);
    }
    int pos = 1;
    for (const plsql::Param& p : sp.params) row(p.name, pos++, seq++, p);
    // before 12.1.0.2 a procedure without arguments had one row of its own
    if (!sp.function && sp.params.empty() && c_.d->ver < 12010002) {
      // The row for a procedure without parameters has SEQUENCE 0, POSITION 1, mode IN and no data
      // type.
      db_.insert(QStringLiteral("DBA_ARGUMENTS"),
                 {{QStringLiteral("OWNER"), owner}, {QStringLiteral("OBJECT_NAME"), object}, {QStringLiteral("PACKAGE_NAME"), package},
                  {QStringLiteral("OBJECT_ID"), id}, {QStringLiteral("OVERLOAD"), overload}, {QStringLiteral("SUBPROGRAM_ID"), sub},
                  {QStringLiteral("POSITION"), 1}, {QStringLiteral("SEQUENCE"), 0}, {QStringLiteral("DATA_LEVEL"), 0},
                  {QStringLiteral("DEFAULTED"), QStringLiteral("N")}, {QStringLiteral("IN_OUT"), QStringLiteral("IN")}});
    }
  }

  // length, precision and scale of a type as written ("VARCHAR2(40)")
  static void typeFigures(const QString& type, QVariantMap& row, const char* lengthCol) {
    // Expects upper-case text: a base word of A-Z, digits, "_" and blanks, then optionally "(n)"
    // or "(n,s)" with s possibly negative, and BYTE or CHAR before ")". Text that does not match,
    // or that has no figures, leaves row unchanged.
    static const QRegularExpression re(QStringLiteral("^([A-Z_ 0-9]+?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(-?\\d+))?\\s*(BYTE|CHAR)?\\s*\\))?$"));
    const auto m = re.match(type);
    if (!m.hasMatch()) return;
    const QString base = m.captured(1).trimmed();
    if (m.captured(2).isEmpty()) return;
    // NUMBER, FLOAT and DECIMAL give PRECISION, plus SCALE when present; "NUMBER(7,-2)" gives 7
    // and -2. Any other base puts n into lengthCol.
    if (base == QLatin1String("NUMBER") || base == QLatin1String("FLOAT") || base == QLatin1String("DECIMAL")) {
      row[QStringLiteral("PRECISION")] = m.captured(2).toInt();
      if (!m.captured(3).isEmpty()) row[QStringLiteral("SCALE")] = m.captured(3).toInt();
    } else {
      row[QLatin1String(lengthCol)] = m.captured(2).toInt();
      // For character types CHAR_USED is C only when CHAR was written, otherwise B. "VARCHAR2(40
      // CHAR)" gives length 40 and C; "VARCHAR2(40)" gives 40 and B.
      if (base.contains(QLatin1String("CHAR"))) row[QStringLiteral("CHAR_USED")] = m.captured(4) == QLatin1String("CHAR") ? QStringLiteral("C") : QStringLiteral("B");
    }
  }
  // Returns the text before any "(", with INT given as INTEGER.
  static QString typeBase(const QString& type) {
    QString b = type.section(u'(', 0, 0).trimmed();
    if (b == QLatin1String("INTEGER") || b == QLatin1String("INT")) return QStringLiteral("INTEGER");
    return b;
  }

  void typeRows(const QString& owner, const plsql::Unit& u) {
    // TYPE_OID is nextObjectId in upper-case hex, padded to 32 digits: 255 gives thirty zeros then
    // FF. LOCAL_ATTRIBUTES and LOCAL_METHODS are filled only for a subtype and are NULL otherwise.
    QVariantMap t{{QStringLiteral("OWNER"), owner}, {QStringLiteral("TYPE_NAME"), u.name},
                  {QStringLiteral("TYPE_OID"), QString::number(c_.d->nextObjectId, 16).rightJustified(32, u'0').toUpper()},
                  {QStringLiteral("TYPECODE"), u.typeCode},
                  {QStringLiteral("ATTRIBUTES"), int(u.attributes.size())}, {QStringLiteral("METHODS"), int(u.subprograms.size())},
                  {QStringLiteral("PREDEFINED"), QStringLiteral("NO")}, {QStringLiteral("INCOMPLETE"), QStringLiteral("NO")},
                  {QStringLiteral("FINAL"), u.final ? QStringLiteral("YES") : QStringLiteral("NO")},
                  {QStringLiteral("INSTANTIABLE"), u.instantiable ? QStringLiteral("YES") : QStringLiteral("NO")},
                  {QStringLiteral("LOCAL_ATTRIBUTES"), u.supertype.isEmpty() ? QVariant() : QVariant(int(u.attributes.size()))},
                  {QStringLiteral("LOCAL_METHODS"), u.supertype.isEmpty() ? QVariant() : QVariant(int(u.subprograms.size()))}};
    // A subtype's supertype owner defaults to the owner of the type itself.
    if (!u.supertype.isEmpty()) {
      t[QStringLiteral("SUPERTYPE_OWNER")] = u.supertypeOwner.isEmpty() ? owner : u.supertypeOwner;
      t[QStringLiteral("SUPERTYPE_NAME")] = u.supertype;
    }
    // A collection is always FINAL with 0 attributes, whatever analyze found.
    if (u.typeCode == QLatin1String("COLLECTION")) {
      t[QStringLiteral("FINAL")] = QStringLiteral("YES");
      t[QStringLiteral("ATTRIBUTES")] = 0;
    }
    db_.insert(QStringLiteral("DBA_TYPES"), t);
    int no = 1;
    // Attributes are numbered from 1 in declared order and are never marked inherited.
    for (const auto& [name, type] : u.attributes) {
      QVariantMap a{{QStringLiteral("OWNER"), owner}, {QStringLiteral("TYPE_NAME"), u.name}, {QStringLiteral("ATTR_NAME"), name},
                    {QStringLiteral("ATTR_NO"), no++}, {QStringLiteral("INHERITED"), QStringLiteral("NO")}};
      fillTypeRef(type, a, "ATTR_TYPE_OWNER", "ATTR_TYPE_NAME", "ATTR_TYPE_MOD", "LENGTH");
      db_.insert(QStringLiteral("DBA_TYPE_ATTRS"), a);
    }
    if (u.typeCode == QLatin1String("COLLECTION")) {
      // UPPER_BOUND is the VARRAY limit, or NULL when analyze gave none. ELEM_STORAGE is NULL for
      // nested tables and DEFAULT otherwise.
      QVariantMap k{{QStringLiteral("OWNER"), owner}, {QStringLiteral("TYPE_NAME"), u.name}, {QStringLiteral("COLL_TYPE"), u.collKind},
                    {QStringLiteral("UPPER_BOUND"), u.upperBound.isEmpty() ? QVariant() : QVariant(u.upperBound.toLongLong())},
                    {QStringLiteral("ELEM_STORAGE"), u.collKind == QLatin1String("TABLE") ? QVariant() : QVariant(QStringLiteral("DEFAULT"))},
                    {QStringLiteral("NULLS_STORED"), QStringLiteral("YES")}};
      fillTypeRef(u.elemType, k, "ELEM_TYPE_OWNER", "ELEM_TYPE_NAME", "ELEM_TYPE_MOD", "LENGTH");
      db_.insert(QStringLiteral("DBA_COLL_TYPES"), k);
    }
    int method = 1;
    for (const plsql::Subprogram& sp : u.subprograms) {
      const QString kind = sp.methodKind == QLatin1String("CONSTRUCTOR") ? QStringLiteral("PUBLIC")
                           : sp.methodKind == QLatin1String("MEMBER") || sp.methodKind == QLatin1String("STATIC") ? QStringLiteral("PUBLIC")
                           : sp.methodKind;
      // MEMBER methods count SELF among their parameters
      const int params = int(sp.params.size()) + (sp.methodKind == QLatin1String("STATIC") ? 0 : 1);
      // Constructors, MEMBER and STATIC methods show as PUBLIC, and any other kind keeps its own
      // word. Every method except STATIC, constructors included, counts one extra parameter for
      // SELF: MEMBER FUNCTION f(a NUMBER) gives PARAMETERS 2 and RESULTS 1. FINAL, INSTANTIABLE,
      // OVERRIDING and INHERITED are fixed values.
      db_.insert(QStringLiteral("DBA_TYPE_METHODS"),
                 {{QStringLiteral("OWNER"), owner}, {QStringLiteral("TYPE_NAME"), u.name}, {QStringLiteral("METHOD_NAME"), sp.name},
                  {QStringLiteral("METHOD_NO"), method++}, {QStringLiteral("METHOD_TYPE"), kind}, {QStringLiteral("PARAMETERS"), params},
                  {QStringLiteral("RESULTS"), sp.function ? 1 : 0}, {QStringLiteral("FINAL"), QStringLiteral("NO")},
                  {QStringLiteral("INSTANTIABLE"), QStringLiteral("YES")}, {QStringLiteral("OVERRIDING"), QStringLiteral("NO")},
                  {QStringLiteral("INHERITED"), QStringLiteral("NO")}});
    }
  }

  void fillTypeRef(const QString& type, QVariantMap& row, const char* ownerCol, const char* nameCol, const char* modCol, const char* lengthCol) {
    QString t = type.trimmed();
    // A leading "REF " sets the modifier column to REF and is stripped before the type is read. It
    // is matched in upper case only.
    if (t.startsWith(QLatin1String("REF "))) { row[QLatin1String(modCol)] = QStringLiteral("REF"); t = t.mid(4).trimmed(); }
    const QString base = typeBase(t);
    static const QSet<QString> builtin = {QStringLiteral("NUMBER"), QStringLiteral("INTEGER"), QStringLiteral("FLOAT"), QStringLiteral("VARCHAR2"),
                                          QStringLiteral("VARCHAR"), QStringLiteral("CHAR"), QStringLiteral("NVARCHAR2"), QStringLiteral("NCHAR"),
                                          QStringLiteral("DATE"), QStringLiteral("CLOB"), QStringLiteral("NCLOB"), QStringLiteral("BLOB"),
                                          QStringLiteral("RAW"), QStringLiteral("BINARY_FLOAT"), QStringLiteral("BINARY_DOUBLE"),
                                          QStringLiteral("DECIMAL"), QStringLiteral("NUMERIC"), QStringLiteral("SMALLINT"), QStringLiteral("REAL")};
    // A built-in type fills only the name column (VARCHAR shown as VARCHAR2) and its figures, so
    // the owner column stays NULL. Example: "VARCHAR(20)" gives the name VARCHAR2 and LENGTH 20.
    if (builtin.contains(base) || base.startsWith(QLatin1String("TIMESTAMP")) || base.startsWith(QLatin1String("INTERVAL"))) {
      row[QLatin1String(nameCol)] = base == QLatin1String("VARCHAR") ? QStringLiteral("VARCHAR2") : base;
      typeFigures(t, row, lengthCol);
      return;
    }
    // A user type takes its owner from a schema prefix, or else from the row's OWNER, which is the
    // owner of the type being described.
    const QStringList parts = base.split(u'.');
    row[QLatin1String(ownerCol)] = parts.size() >= 2 ? parts[0] : row.value(QStringLiteral("OWNER"));
    row[QLatin1String(nameCol)] = parts.last();
  }

  void writeTrigger(const QString& owner, const plsql::Unit& u, const QString& tableOwner, const QString& tableKind) {
    // TRIGGER_TYPE is chosen from the timing. INSTEAD OF stays as is, FOR becomes COMPOUND, and a
    // base kind other than TABLE gives the timing plus EVENT. The rest add EACH ROW or STATEMENT,
    // so BEFORE with FOR EACH ROW gives "BEFORE EACH ROW".
    const bool row = u.forEachRow;
    QString type;
    if (u.timing == QLatin1String("INSTEAD OF")) type = QStringLiteral("INSTEAD OF");
    else if (u.timing == QLatin1String("FOR")) type = QStringLiteral("COMPOUND");
    else if (u.baseKind != QLatin1String("TABLE")) type = u.timing + QStringLiteral(" EVENT");
    else type = u.timing + (row ? QStringLiteral(" EACH ROW") : QStringLiteral(" STATEMENT"));
    // The four BEFORE/AFTER flags need that exact timing, so a compound or INSTEAD OF trigger has
    // all four set to NO.
    const bool before = u.timing == QLatin1String("BEFORE"), after = u.timing == QLatin1String("AFTER");
    auto yn = [](bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); };
    const bool onTable = u.baseKind == QLatin1String("TABLE");
    // A trigger on a table or view records that object's owner, kind and name. Any other trigger
    // stores its own owner as TABLE_OWNER, its base kind as BASE_OBJECT_TYPE, and a NULL
    // TABLE_NAME.
    db_.insert(QStringLiteral("DBA_TRIGGERS"),
               {{QStringLiteral("OWNER"), owner}, {QStringLiteral("TRIGGER_NAME"), u.name}, {QStringLiteral("TRIGGER_TYPE"), type},
                {QStringLiteral("TRIGGERING_EVENT"), u.events.join(QStringLiteral(" OR "))},
                {QStringLiteral("TABLE_OWNER"), onTable ? tableOwner : owner},
                {QStringLiteral("BASE_OBJECT_TYPE"), onTable ? tableKind : u.baseKind},
                {QStringLiteral("TABLE_NAME"), onTable ? QVariant(u.tableName) : QVariant()},
                {QStringLiteral("REFERENCING_NAMES"), QStringLiteral("REFERENCING NEW AS %1 OLD AS %2").arg(u.refNew, u.refOld)},
                {QStringLiteral("WHEN_CLAUSE"), u.whenClause.isEmpty() ? QVariant() : QVariant(u.whenClause)},
                {QStringLiteral("STATUS"), u.enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED")},
                {QStringLiteral("DESCRIPTION"), u.description}, {QStringLiteral("ACTION_TYPE"), u.callBody ? QStringLiteral("CALL") : QStringLiteral("PL/SQL")},
                {QStringLiteral("TRIGGER_BODY"), u.body}, {QStringLiteral("CROSSEDITION"), QStringLiteral("NO")},
                {QStringLiteral("BEFORE_STATEMENT"), yn(before && !row)}, {QStringLiteral("BEFORE_ROW"), yn(before && row)},
                {QStringLiteral("AFTER_ROW"), yn(after && row)}, {QStringLiteral("AFTER_STATEMENT"), yn(after && !row)},
                {QStringLiteral("INSTEAD_OF_ROW"), yn(u.timing == QLatin1String("INSTEAD OF"))}, {QStringLiteral("FIRE_ONCE"), QStringLiteral("YES")},
                {QStringLiteral("APPLY_SERVER_ONLY"), QStringLiteral("NO")}});
    // Column usage is recorded only for triggers on a table or view.
    if (!onTable) return;
    // the columns the trigger uses: :NEW.X / :OLD.X in the body, NEW.X in WHEN, UPDATE OF
    struct Use { bool newIn = false, newOut = false, oldIn = false, listed = false; };
    // uses holds each column's flags; order keeps the columns in the order first met, which is the
    // order in which rows are written.
    std::map<QString, Use> uses;
    QStringList order;
    auto note = [&](const QString& col) -> Use& {
      if (!uses.count(col)) order << col;
      return uses[col];
    };
    // Columns named in UPDATE OF are met first and marked as listed.
    for (const QString& col : u.updateColumns) note(col).listed = true;
    // With colon set, only bind tokens count, and their ":" is dropped (":NEW.SAL" in the body);
    // without it, plain identifiers count (NEW.SAL in WHEN). The prefix must be followed by "."
    // and an identifier. It is compared upper-cased with the REFERENCING names, so REFERENCING NEW
    // AS N makes :N.SAL count as new.
    auto scan = [&](const QString& text, bool colon) {
      const auto w = plWords(text);
      for (size_t k = 0; k + 2 < w.size(); ++k) {
        QString ref = w[k].up;
        if (colon) {
          if (w[k].kind != lex::Tok::Bind) continue;
          ref = ref.mid(1).toUpper();
        } else if (w[k].kind != lex::Tok::Ident) {
          continue;
        }
        if (w[k + 1].up != QLatin1String(".") || (w[k + 2].kind != lex::Tok::Ident && w[k + 2].kind != lex::Tok::QIdent)) continue;
        const QString col = w[k + 2].name();
        if (ref == u.refNew.toUpper()) {
          Use& x = note(col);
          // A reference directly followed by := is a write, and any other is a read: ":NEW.SAL :=
          // :OLD.SAL + 1" marks SAL as NEW OUT and OLD IN.
          if (k + 3 < w.size() && w[k + 3].up == QLatin1String(":=")) x.newOut = true;
          else x.newIn = true;
        } else if (ref == u.refOld.toUpper()) {
          note(col).oldIn = true;
        }
      }
    };
    scan(u.body, true);
    scan(u.whenClause, false);
    // COLUMN_USAGE joins the parts, so the example above gives "NEW OUT OLD IN". A column that is
    // only listed in UPDATE OF gets NULL usage and COLUMN_LIST YES.
    for (const QString& col : order) {
      const Use& x = uses[col];
      QStringList parts;
      if (x.newIn && x.newOut) parts << QStringLiteral("NEW IN OUT");
      else if (x.newIn) parts << QStringLiteral("NEW IN");
      else if (x.newOut) parts << QStringLiteral("NEW OUT");
      if (x.oldIn) parts << QStringLiteral("OLD IN");
      db_.insert(QStringLiteral("DBA_TRIGGER_COLS"),
                 {{QStringLiteral("TRIGGER_OWNER"), owner}, {QStringLiteral("TRIGGER_NAME"), u.name}, {QStringLiteral("TABLE_OWNER"), tableOwner},
                  {QStringLiteral("TABLE_NAME"), u.tableName}, {QStringLiteral("COLUMN_NAME"), col},
                  {QStringLiteral("COLUMN_LIST"), x.listed ? QStringLiteral("YES") : QStringLiteral("NO")},
                  {QStringLiteral("COLUMN_USAGE"), parts.isEmpty() ? QVariant() : QVariant(parts.join(u' '))}});
    }
  }

  // ---- ALTER ... COMPILE / ALTER TRIGGER ... ENABLE|DISABLE
  bool alter(const std::vector<PlWord>& w) {
    // ALTER PACKAGE BODY and ALTER TYPE BODY are not taken here; a body is compiled through
    // COMPILE BODY on its spec's name.
    if (!unitKind(w, 1) || plIs(w, 2, "BODY")) return false;
    const QString kind = w[1].up;
    size_t i = 2;
    if (i >= w.size() || (w[i].kind != lex::Tok::Ident && w[i].kind != lex::Tok::QIdent)) return false;
    QString owner = c_.ctx.schema, name = w[i].name();
    ++i;
    // In SCHEMA.NAME the first word becomes the owner.
    if (i + 1 < w.size() && w[i].up == QLatin1String(".")) { owner = name; name = w[i + 1].name(); i += 2; }
    const bool compile = plIs(w, i, "COMPILE");
    const bool toggle = kind == QLatin1String("TRIGGER") && (plIs(w, i, "ENABLE") || plIs(w, i, "DISABLE"));
    // Only COMPILE, or ENABLE/DISABLE for a trigger, is handled. Other ALTER forms return false
    // before any effect.
    if (!compile && !toggle) return false;
    c_.finish(true);
    // Both branches throw, so code after a call to notFound never runs.
    auto notFound = [&] {
      if (kind == QLatin1String("TRIGGER")) plsqlOra(4080, QStringLiteral("trigger '%1' does not exist").arg(name), c_.sql);
      plsqlOra(4043, QStringLiteral("object %1 does not exist").arg(name), c_.sql);
    };
    // The object of the named kind must exist, so compiling a package needs its spec even when
    // only BODY is asked for.
    if (objectRow(owner, name, kind).isEmpty()) notFound();
    if (!mayWrite(owner)) plsqlOra(1031, QStringLiteral("insufficient privileges"), c_.sql);
    if (toggle) {
      // ENABLE/DISABLE changes only DBA_TRIGGERS.STATUS; the object's status and DDL time stay as
      // they were.
      db_.run(QStringLiteral("UPDATE main.DBA_TRIGGERS SET STATUS = ?1 WHERE OWNER = ?2 AND TRIGGER_NAME = ?3"),
              {plIs(w, i, "ENABLE") ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"), owner, name});
      return true;
    }
    // the unit part named after COMPILE, DEBUG and settings ignored
    QStringList kinds;
    // COMPILE [DEBUG] BODY compiles the body, SPECIFICATION compiles the spec, and anything else
    // compiles both, spec first. Words after these are not read.
    if (kind == QLatin1String("PACKAGE") || kind == QLatin1String("TYPE")) {
      size_t k = i + 1;
      if (plIs(w, k, "DEBUG")) ++k;
      if (plIs(w, k, "BODY")) kinds << kind + QStringLiteral(" BODY");
      else if (plIs(w, k, "SPECIFICATION")) kinds << kind;
      else kinds << kind << kind + QStringLiteral(" BODY");
    } else {
      kinds << kind;
    }
    bool errors = false;
    for (const QString& k : kinds) {
      const QVariantList obj = objectRow(owner, name, k);
      if (obj.isEmpty()) {
        // When both parts are compiled, a missing body is skipped. A missing body asked for by
        // name fails as not found.
        if (k.endsWith(QLatin1String(" BODY")) && kinds.size() > 1) continue;
        notFound();
      }
      // The rows are joined without separators, since each stored line kept its own newline.
      QString source;
      for (const auto& r : db_.rows(QStringLiteral("SELECT TEXT FROM main.DBA_SOURCE WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3 ORDER BY LINE"),
                                    {owner, name, k}))
        source += r[0].toString();
      plsql::Unit u = plsql::analyze(source);
      // Kind and name come from the dictionary, not from the reparsed text.
      u.kind = k;
      u.name = name;
      addSemanticErrors(owner, u);
      const QString status = u.errors.empty() ? QStringLiteral("VALID") : QStringLiteral("INVALID");
      const qint64 id = obj[0].toLongLong();
      QString tableOwner, tableKind;
      // A trigger's table owner, base type and status are read back so the rewritten trigger rows
      // keep them. A trigger without a row is described as being on a TABLE in its owner's schema.
      if (k == QLatin1String("TRIGGER")) {
        const auto t = db_.rows(QStringLiteral("SELECT TABLE_OWNER, BASE_OBJECT_TYPE, STATUS FROM main.DBA_TRIGGERS WHERE OWNER = ?1 AND TRIGGER_NAME = ?2"), {owner, name});
        if (!t.empty()) { tableOwner = t.front()[0].toString(); tableKind = t.front()[1].toString(); u.enabled = t.front()[2].toString() != QLatin1String("DISABLED"); }
      }
      // Each part compiles in its own transaction, so a failure on the body leaves the spec
      // compiled just before it committed.
      db_.run(QStringLiteral("BEGIN"));
      try {
        db_.run(QStringLiteral("UPDATE main.DBA_OBJECTS SET STATUS = ?1, LAST_DDL_TIME = ?2, \"TIMESTAMP\" = ?3 WHERE OBJECT_ID = ?4"),
                {status, plNow(), plStamp(), id});
        db_.run(QStringLiteral("DELETE FROM main.DBA_ERRORS WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3"), {owner, name, k});
        writeErrors(owner, u);
        // With errors, only the status and DBA_ERRORS change; the description and dependencies
        // from the last good compile stay.
        if (u.errors.empty()) {
          clearDescription(owner, name, k, id);
          describeUnit(owner, u, id, tableOwner.isEmpty() ? owner : tableOwner, tableKind.isEmpty() ? QStringLiteral("TABLE") : tableKind);
          dependencies(owner, u, source);
        }
        db_.run(QStringLiteral("COMMIT"));
      } catch (...) {
        sqlite3_exec(c_.d->db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
      // One part with errors is enough for the ORA-24344 result.
      errors = errors || !u.errors.empty();
    }
    if (errors) {
      c_.res.infoCode = 24344;
      c_.res.infoText = EOCINativeException::format(24344, QStringLiteral("success with compilation error"));
    }
    return true;
  }

  // ---- DROP
  bool drop(const std::vector<PlWord>& w) {
    if (!unitKind(w, 1)) return false;
    QString kind = w[1].up;
    size_t i = 2;
    // BODY right after PACKAGE or TYPE drops only the body.
    if (plIs(w, i, "BODY") && (kind == QLatin1String("PACKAGE") || kind == QLatin1String("TYPE"))) { kind += QStringLiteral(" BODY"); ++i; }
    if (i >= w.size() || (w[i].kind != lex::Tok::Ident && w[i].kind != lex::Tok::QIdent)) return false;
    QString owner = c_.ctx.schema, name = w[i].name();
    ++i;
    if (i + 1 < w.size() && w[i].up == QLatin1String(".")) { owner = name; name = w[i + 1].name(); i += 2; }
    // After the name only FORCE, VALIDATE or ";" may follow; anything else returns false,
    // unhandled.
    if (i < w.size() && !plIs(w, i, "FORCE") && !plIs(w, i, "VALIDATE") && w[i].up != QLatin1String(";")) return false;
    c_.finish(true);
    const QVariantList obj = objectRow(owner, name, kind);
    // A missing object is reported before privileges are checked, as in alter.
    if (obj.isEmpty()) {
      if (kind == QLatin1String("TRIGGER")) plsqlOra(4080, QStringLiteral("trigger '%1' does not exist").arg(name), c_.sql);
      plsqlOra(4043, QStringLiteral("object %1 does not exist").arg(name), c_.sql);
    }
    if (!mayWrite(owner)) plsqlOra(1031, QStringLiteral("insufficient privileges"), c_.sql);
    QStringList kinds{kind};
    // Dropping a spec drops its body too; a body that does not exist is skipped in the loop.
    if (kind == QLatin1String("PACKAGE") || kind == QLatin1String("TYPE")) kinds << kind + QStringLiteral(" BODY");
    db_.run(QStringLiteral("BEGIN"));
    try {
      for (const QString& k : kinds) {
        const QVariantList o = objectRow(owner, name, k);
        if (o.isEmpty()) continue;
        clearUnit(owner, name, k, o[0].toLongLong());
        // Dependents of the dropped unit become INVALID and their dependency rows go. The call
        // runs on the same connection, inside this transaction.
        plsqlObjectDropped(c_.d, owner, name, k);
        db_.run(QStringLiteral("DELETE FROM main.DBA_OBJECTS WHERE OBJECT_ID = ?1"), {o[0]});
      }
      db_.run(QStringLiteral("COMMIT"));
    } catch (...) {
      sqlite3_exec(c_.d->db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    return true;
  }

  ddl::Call& c_;
  // Set by describeUnit to the stored spec text while a package is being described, and empty for
  // other kinds. arguments and components read it.
  QString currentSource_;   // the package header being described
  // Set by create from EDITIONABLE/NONEDITIONABLE and read by store.
  bool nonEditionable_ = false;
  std::map<QString, QSet<QString>> columns_;   // dictionary tables' columns in this release
  // Declared after columns_, which it points at.
  PlDb db_;
};

}  // namespace

void recordUnitErrors(Server::Impl* d, const QString& owner, const QString& name, const QString& type, const QString& text) {
  // Parses the text and writes each error to DBA_ERRORS with SEQUENCE from 1, leaving ATTRIBUTE
  // and MESSAGE_NUMBER unset; rows already there are not removed. If the INSERT cannot be prepared
  // it returns quietly, and rows written so far stay.
  const plsql::Unit u = plsql::analyze(text);
  int seq = 1;
  for (const plsql::Error& e : u.errors) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d->db, "INSERT INTO main.DBA_ERRORS (OWNER, NAME, TYPE, SEQUENCE, LINE, POSITION, TEXT) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                           -1, &st, nullptr) != SQLITE_OK)
      return;
    const QByteArray o = owner.toUtf8(), n = name.toUtf8(), t = type.toUtf8(), x = e.text.toUtf8();
    sqlite3_bind_text(st, 1, o.constData(), o.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.constData(), n.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, t.constData(), t.size(), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 4, seq++);
    sqlite3_bind_int(st, 5, e.line);
    sqlite3_bind_int(st, 6, e.position);
    sqlite3_bind_text(st, 7, x.constData(), x.size(), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
  }
}

namespace {

// LISTAGG's rows: the text of each value and its sort keys
struct ListaggKey {
  // SQLITE_FLOAT for a key read as a decimal, whose text then holds simDecimalKey's form;
  // otherwise the value's own SQLite type.
  int type = SQLITE_NULL;
  QByteArray text;   // a number's byte-comparable form, or the text
};
// One non-NULL value to aggregate, with its ORDER BY keys in order.
struct ListaggRow {
  QByteArray value;
  std::vector<ListaggKey> keys;
};
struct ListaggState {
  // The separator is taken from the first row of the group, and is empty when that separator was
  // NULL.
  QByteArray sep;
  // Fields are split at "|". Field 0 is "D" for DISTINCT, and field i+1 governs key i: a leading D
  // sorts descending and a trailing F puts NULLs first. Example: "|DF" keeps duplicates and sorts
  // key 0 descending with NULLs first.
  QString spec;
  std::vector<ListaggRow> rows;
};

// NULLs are equal to each other and go first or last by nullsFirst. A number sorts before text,
// and otherwise the byte forms decide.
int listaggCompare(const ListaggKey& a, const ListaggKey& b, bool nullsFirst) {
  const bool an = a.type == SQLITE_NULL, bn = b.type == SQLITE_NULL;
  if (an || bn) return an == bn ? 0 : (an == nullsFirst ? -1 : 1);
  const bool anum = a.type == SQLITE_INTEGER || a.type == SQLITE_FLOAT, bnum = b.type == SQLITE_INTEGER || b.type == SQLITE_FLOAT;
  if (anum != bnum) return anum ? -1 : 1;   // numbers compare by their byte-comparable form below
  const int c = a.text.compare(b.text);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Numbers get their number text from simNumberText; other values keep their text bytes as stored.
QByteArray listaggText(sqlite3_value* v) {
  if (simIsNumberValue(v)) return simNumberText(v).toUtf8();
  return QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Arguments are v[0] the value, v[1] the separator, v[2] the spec, and v[3] onward the ORDER BY
// keys. The aggregate context holds only a pointer, which is set to a heap state on the group's
// first row.
void listaggStep(sqlite3_context* c, int n, sqlite3_value** v) {
  auto** slot = static_cast<ListaggState**>(sqlite3_aggregate_context(c, sizeof(ListaggState*)));
  if (!slot) { sqlite3_result_error_nomem(c); return; }
  if (!*slot) {
    *slot = new ListaggState;
    if (sqlite3_value_type(v[1]) != SQLITE_NULL) (*slot)->sep = listaggText(v[1]);
    (*slot)->spec = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v[2])));
  }
  // The state already exists at this point, so a group of only NULL values still reaches final
  // with no rows and gives NULL.
  if (sqlite3_value_type(v[0]) == SQLITE_NULL) return;   // NULLs are left out
  ListaggRow r;
  r.value = listaggText(v[0]);
  for (int i = 3; i < n; ++i) {
    ListaggKey k;
    k.type = sqlite3_value_type(v[i]);
    SimDecimal num;
    // A numeric key that simDecimalOf can read is compared by its byte-comparable decimal form.
    // One it cannot read keeps its type and text.
    if (simIsNumberValue(v[i]) && simDecimalOf(v[i], num)) { k.type = SQLITE_FLOAT; k.text = simDecimalKey(num); }
    else if (k.type != SQLITE_NULL) k.text = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v[i])), sqlite3_value_bytes(v[i]));
    r.keys.push_back(k);
  }
  (*slot)->rows.push_back(std::move(r));
}

void listaggFinal(sqlite3_context* c) {
  // Asking with size 0 allocates nothing, so a group that never stepped gets a null slot and a
  // NULL result.
  auto** slot = static_cast<ListaggState**>(sqlite3_aggregate_context(c, 0));
  if (!slot || !*slot) { sqlite3_result_null(c); return; }
  // Ownership moves to the unique_ptr and the slot is cleared, so the state is freed exactly here.
  std::unique_ptr<ListaggState> st(*slot);
  *slot = nullptr;
  const QStringList spec = st->spec.split(u'|');
  // stable_sort keeps input order among equal keys. Descending flips only comparisons between two
  // non-NULL keys, so NULL placement follows F alone.
  std::stable_sort(st->rows.begin(), st->rows.end(), [&](const ListaggRow& a, const ListaggRow& b) {
    for (size_t i = 0; i < a.keys.size() && i < b.keys.size(); ++i) {
      const QString f = spec.value(int(i) + 1, QStringLiteral("AL"));
      int r = listaggCompare(a.keys[i], b.keys[i], f.endsWith(u'F'));
      if (f.startsWith(u'D') && !(a.keys[i].type == SQLITE_NULL || b.keys[i].type == SQLITE_NULL)) r = -r;
      if (r) return r < 0;
    }
    return false;
  });
  QByteArray out;
  QSet<QByteArray> seen;
  bool first = true;
  for (const ListaggRow& r : st->rows) {
    // DISTINCT keeps the first of equal texts after sorting. Example: "b", "a", "b" ascending with
    // "," gives "a,b".
    if (spec.value(0) == QLatin1String("D")) {
      if (seen.contains(r.value)) continue;
      seen.insert(r.value);
    }
    if (!first) out += st->sep;
    out += r.value;
    first = false;
  }
  // A group with no value added gives NULL, not an empty string.
  if (first) { sqlite3_result_null(c); return; }
  // The joined result may be at most 4000 bytes; one byte more raises ORA-01489.
  if (out.size() > 4000) { sqlite3_result_error(c, "ORA-01489: result of string concatenation is too long", -1); return; }
  sqlite3_result_text(c, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

namespace {
// Binds every argument as text to ?1, ?2, ... and returns every column as a QString, with a NULL
// column coming back as a null QString. A failing prepare, or a step that ends other than done,
// throws EDbError.
std::vector<QStringList> plsqlRun(Server::Impl* d, const char* sql, const QStringList& args) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(d->db, sql, -1, &st, nullptr) != SQLITE_OK)
    throw EDbError(QStringLiteral("stand-in store: %1").arg(QString::fromUtf8(sqlite3_errmsg(d->db))));
  std::vector<QByteArray> keep;
  for (int i = 0; i < args.size(); ++i) {
    keep.push_back(args[i].toUtf8());
    sqlite3_bind_text(st, i + 1, keep.back().constData(), keep.back().size(), SQLITE_TRANSIENT);
  }
  std::vector<QStringList> out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    QStringList r;
    for (int i = 0; i < sqlite3_column_count(st); ++i) r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    out.push_back(r);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw EDbError(QStringLiteral("stand-in store: %1").arg(QString::fromUtf8(sqlite3_errmsg(d->db))));
  return out;
}

// units that depend on the object become INVALID; the dependency is gone
void plsqlInvalidateDependents(Server::Impl* d, const QString& owner, const QString& name, const QString& type) {
  // Dependents are found through DBA_DEPENDENCIES, so those rows must still exist when the status
  // update runs; they are deleted after it. A dependent compiled again adds its row back if the
  // object exists then.
  plsqlRun(d, "UPDATE main.DBA_OBJECTS SET STATUS = 'INVALID' WHERE EXISTS (SELECT 1 FROM main.DBA_DEPENDENCIES D WHERE D.OWNER = DBA_OBJECTS.OWNER "
              "AND D.NAME = DBA_OBJECTS.OBJECT_NAME AND D.TYPE = DBA_OBJECTS.OBJECT_TYPE AND D.REFERENCED_OWNER = ?1 AND D.REFERENCED_NAME = ?2 "
              "AND D.REFERENCED_TYPE = ?3)",
           {owner, name, type});
  plsqlRun(d, "DELETE FROM main.DBA_DEPENDENCIES WHERE REFERENCED_OWNER = ?1 AND REFERENCED_NAME = ?2 AND REFERENCED_TYPE = ?3", {owner, name, type});
}
}  // namespace

void plsqlObjectRenamed(Server::Impl* d, const QString& owner, const QString& from, const QString& to, const QString& type) {
  if (type == QLatin1String("TABLE") || type == QLatin1String("VIEW")) {
    // For a table or view, its triggers and their column rows follow the new name.
    plsqlRun(d, "UPDATE main.DBA_TRIGGERS SET TABLE_NAME = ?3 WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND BASE_OBJECT_TYPE = ?4", {owner, from, to, type});
    plsqlRun(d, "UPDATE main.DBA_TRIGGER_COLS SET TABLE_NAME = ?3 WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2", {owner, from, to});
    // a trigger stays with its table
    plsqlRun(d, "UPDATE main.DBA_DEPENDENCIES SET REFERENCED_NAME = ?3 WHERE REFERENCED_OWNER = ?1 AND REFERENCED_NAME = ?2 AND REFERENCED_TYPE = ?4 "
                "AND TYPE = 'TRIGGER' AND EXISTS (SELECT 1 FROM main.DBA_TRIGGERS T WHERE T.OWNER = DBA_DEPENDENCIES.OWNER "
                "AND T.TRIGGER_NAME = DBA_DEPENDENCIES.NAME AND T.TABLE_OWNER = ?1 AND T.TABLE_NAME = ?3)",
             {owner, from, to, type});
  }
  // The trigger dependency update before this matches triggers already moved to the new name, so
  // it must follow the two updates above it. Those rows now reference the new name and escape this
  // invalidation. Every other dependent becomes INVALID and loses its rows on the old name.
  plsqlInvalidateDependents(d, owner, from, type);
}

void plsqlObjectDropped(Server::Impl* d, const QString& owner, const QString& name, const QString& type) {
  auto run = [d](const char* sql, const QStringList& args) { return plsqlRun(d, sql, args); };
  // Each trigger on a dropped table or view goes with it, taking its column, trigger, source,
  // error and dependency rows and its object. t holds OWNER and TRIGGER_NAME, which bind as ?1 and
  // ?2.
  if (type == QLatin1String("TABLE") || type == QLatin1String("VIEW")) {
    for (const QStringList& t : run("SELECT OWNER, TRIGGER_NAME FROM main.DBA_TRIGGERS WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2 AND BASE_OBJECT_TYPE = ?3",
                                    {owner, name, type})) {
      run("DELETE FROM main.DBA_TRIGGER_COLS WHERE TRIGGER_OWNER = ?1 AND TRIGGER_NAME = ?2", t);
      run("DELETE FROM main.DBA_TRIGGERS WHERE OWNER = ?1 AND TRIGGER_NAME = ?2", t);
      for (const char* sql : {"DELETE FROM main.DBA_SOURCE WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = 'TRIGGER'",
                              "DELETE FROM main.DBA_ERRORS WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = 'TRIGGER'",
                              "DELETE FROM main.DBA_DEPENDENCIES WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = 'TRIGGER'",
                              "DELETE FROM main.DBA_OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'TRIGGER'"})
        run(sql, t);
    }
  }
  // Then everything that depended on the dropped object is invalidated.
  plsqlInvalidateDependents(d, owner, name, type);
}

// kx_cbloop(n): 0, or ORA-01436 when a row of a hierarchical query would
// be its own ancestor (n > 0: found in the path of its parent).
// KX_LISTAGG(value, separator, spec, keys...): LISTAGG ... WITHIN GROUP.
// KX_CBGUARD(0): 0 for each row a hierarchy adds, ORA-30009 past 100000
// (the count lives with the statement, on its constant argument).
void registerPlsqlFunctions(sqlite3* db) {
  // Returns its argument plus one as an integer; marked deterministic.
  sqlite3_create_function_v2(db, "KX_CBNEXT", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             [](sqlite3_context* c, int, sqlite3_value** v) { sqlite3_result_int64(c, sqlite3_value_int64(v[0]) + 1); },
                             nullptr, nullptr, nullptr);
  // Not deterministic, so it is evaluated for each row. The counter is SQLite auxdata on argument
  // 0, which SQLite can keep between calls within one statement when that argument is constant.
  sqlite3_create_function_v2(db, "KX_CBGUARD", 1, SQLITE_UTF8, nullptr,
                             [](sqlite3_context* c, int, sqlite3_value**) {
                               auto* n = static_cast<qint64*>(sqlite3_get_auxdata(c, 0));
                               if (!n) {
                                 n = new qint64(0);
                                 sqlite3_set_auxdata(c, 0, n, [](void* p) { delete static_cast<qint64*>(p); });
                                 // SQLite may discard auxdata immediately, so it is read back; if
                                 // it is gone, the row passes without being counted.
                                 n = static_cast<qint64*>(sqlite3_get_auxdata(c, 0));
                                 if (!n) { sqlite3_result_int64(c, 0); return; }
                               }
                               // The 100001st counted call in a statement fails.
                               if (++*n > 100000) {
                                 sqlite3_result_error(c, "ORA-30009: Not enough memory for CONNECT BY operation", -1);
                                 return;
                               }
                               sqlite3_result_int64(c, 0);
                             },
                             nullptr, nullptr, nullptr);
  // Variadic (-1), so any number of ORDER BY keys can follow the first three arguments.
  sqlite3_create_function_v2(db, "KX_LISTAGG", -1, SQLITE_UTF8, nullptr, nullptr, listaggStep, listaggFinal, nullptr);
  // A positive argument fails the row with ORA-01436; zero or a negative value returns 0.
  sqlite3_create_function_v2(db, "kx_cbloop", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             [](sqlite3_context* c, int, sqlite3_value** v) {
                               if (sqlite3_value_int64(v[0]) > 0) {
                                 sqlite3_result_error(c, "ORA-01436: CONNECT BY loop in user data", -1);
                                 return;
                               }
                               sqlite3_result_int64(c, 0);
                             },
                             nullptr, nullptr, nullptr);
}

namespace ddl {

bool applyPlsqlDdl(Call& c) {
  // A statement starting with EXPLAIN goes to the plan code; every other statement goes to a fresh
  // PlsqlDdl.
  if (plIs(plWords(c.sql), 0, "EXPLAIN")) return applyExplainPlan(c);
  PlsqlDdl p(c);
  return p.apply();
}

}  // namespace ddl
}  // namespace kx::db::sim
