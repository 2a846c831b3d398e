#pragma once
// Stored PL/SQL in the stand-in: the syntax check a unit goes through when
// it is created or compiled, and what the dictionary learns from it (its
// subprograms and their arguments, a type's attributes, a trigger's
// timing and events). A check of structure, not a compiler: names are not
// resolved, so a unit that only fails on an undeclared name stays VALID.
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::db::sim::plsql {

struct Error {
  int line = 0;          // 1-based, in the stored source
  int position = 0;      // 1-based column
  int number = 0;        // PLS- number
  QString text;          // "PLS-00103: Encountered the symbol ..."
};

struct Param {
  QString name;          // empty: a function's return
  QString mode = QStringLiteral("IN");   // IN, OUT, IN/OUT
  QString type;          // as written, upper case outside quotes
  bool defaulted = false;
};

struct Subprogram {
  QString name;
  bool function = false;
  QString returnType;
  std::vector<Param> params;
  bool deterministic = false, pipelined = false, parallel = false;
  QString methodKind;    // types: MEMBER, STATIC, MAP, ORDER, CONSTRUCTOR
};

struct Unit {
  QString kind;          // PROCEDURE, FUNCTION, PACKAGE, PACKAGE BODY, TYPE, TYPE BODY, TRIGGER
  QString owner;         // as written; empty when not given
  QString name;
  QString authid = QStringLiteral("DEFINER");
  std::vector<Error> errors;
  std::vector<Subprogram> subprograms;   // a standalone unit: itself; a package or type: what its spec declares
  // TYPE
  QString typeCode;      // OBJECT, COLLECTION
  QString collKind;      // TABLE, VARYING ARRAY
  QString elemType, upperBound;
  QString supertypeOwner, supertype;
  std::vector<std::pair<QString, QString>> attributes;   // name, type
  bool final = true, instantiable = true;
  // TRIGGER
  QString timing;        // BEFORE, AFTER, INSTEAD OF, FOR (compound)
  QStringList events;    // INSERT, UPDATE, DELETE, or DDL/database events
  QStringList updateColumns;
  QString baseKind = QStringLiteral("TABLE");   // TABLE, VIEW, SCHEMA, DATABASE
  QString tableOwner, tableName;
  QString refNew = QStringLiteral("NEW"), refOld = QStringLiteral("OLD"), refParent = QStringLiteral("PARENT");
  bool forEachRow = false;
  bool enabled = true;
  QString whenClause;
  QString description;   // from the name to where the body starts
  QString body;          // the action: "BEGIN ... END;" or "CALL ..."
  bool callBody = false;
};

// Checks the source of a unit as the dictionary keeps it: from its kind
// keyword ("PROCEDURE P IS ...") to its end. Errors carry the place in it.
Unit analyze(const QString& source);

}  // namespace kx::db::sim::plsql
