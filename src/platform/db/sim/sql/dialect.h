#pragma once
// Translation of the Oracle dialect the program speaks into SQLite's.
// What it cannot translate faithfully raises ETranslate naming the
// construct, so the stand-in never answers with a wrong result.
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

namespace kx::db::sim {

struct ETranslate {
  QString what;
};

// A column of a table as DML must store it: "V|B|10" (VARCHAR2 of 10
// bytes), "V|C|10", "C|B|2" (CHAR), "N|7|2", "N||" (NUMBER), "D" (DATE),
// "" (kept as given).
struct StoreColumn {
  QString name;
  QString spec;
  QString type;   // DATA_TYPE as the dictionary shows it
};

struct DialectContext {
  QString user;                                     // session schema
  std::function<bool(const QString&)> isDictionary; // a table of the main store (dictionary, DUAL)
  // Resolves an unqualified table name for the session: returns "OWNER" of
  // the object it means (own table, or a synonym's target written into
  // table), or empty when nothing is found.
  std::function<QString(const QString& name, QString& table)> resolve;
  // schema.name naming a private synonym of that schema: the owner of the
  // object it stands for (its name written into table), empty otherwise.
  std::function<QString(const QString& schema, const QString& name, QString& table)> synonymIn;
  // The columns of a table in order; empty when unknown (no checks then).
  std::function<std::vector<StoreColumn>(const QString& owner, const QString& table)> columnsOf;
  // Whether owner.table is a table of a schema (not a view): its rows have a rowid.
  std::function<bool(const QString& owner, const QString& table)> isTable;
  // Whether the bind of that name (upper case) holds text: compared with a
  // DATE, text is converted by NLS_DATE_FORMAT, as a literal is.
  std::function<bool(const QString& name)> textBind;
  // A stored NUMBER holds a value only the exact form keeps: comparisons,
  // ORDER BY and MIN/MAX over the user's tables go through exact functions.
  bool exactNumbers = false;
  // A bind holds a number only the exact form keeps.
  bool exactBinds = false;
  // The SQL is kept (a view's query, a constraint, a default): it compares
  // and sorts exactly whatever values come later.
  bool keptSql = false;
  // Whether the bind of that name holds text that is a number neither an
  // int64 nor a double keeps: compared with it, the text is converted exactly.
  std::function<bool(const QString& name)> exactTextBind;
};

struct Translated {
  QString sql;               // SQLite text, binds as ?N
  QStringList bindOrder;     // bind name for ?1, ?2, ... (upper-cased)
  // Oracle type of each column of the result the expression declares
  // ("VARCHAR2", "NUMBER", "DATE"), empty where the column tells itself.
  QStringList columnTypes;
};

Translated translate(const QString& oracleSql, const DialectContext& ctx);

}  // namespace kx::db::sim
