#pragma once
// The constraint editor's definition and statements without widgets: the
// ADD CONSTRAINT script of the four kinds, DROP CONSTRAINT, the status-only
// ENABLE / DISABLE CONSTRAINT, and the dictionary texts.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kx {
class IStorageFrame;
}

namespace kx::tables {

enum ConstKind { ckPrimary = 0, ckUnique = 1, ckForeign = 2, ckCheck = 3 };

struct ConstDef {
  QString schema, name, table;
  int type = ckPrimary;
  bool enabled = true;
  QStringList columns;                        // primary and unique keys
  QString refSchema, refTable, refKey;        // foreign keys
  QList<QPair<QString, QString>> fkColumns;   // (referenced column, column of this table)
  int deleteAction = 2;                       // 0 CASCADE, 1 SET NULL, 2 nothing
  QString condition;                          // check: the lines of the condition
  bool operator==(const ConstDef&) const = default;
};

// The kind of a CONSTRAINT_TYPE letter ("P", "U", "R", "C"), -1 for others.
int ConstKindOf(const QString& constraintType);
// The delete action of a DELETE_RULE ("CASCADE" 0, "SET NULL" 1, else 2).
int ConstDeleteActionOf(const QString& deleteRule);

// The constraint row; from 12.1 with the names as literals, else with
// :OWNER and :CONST binds.
QString ConstQuerySQL(int dbVer, const QString& schema, const QString& name);
bool ConstQueryUsesLiterals(int dbVer);
// The index of a key (storage): :OWNER, :NAME.
QString ConstIndexSQL(int dbVer, bool dbaMode);
QString ConstConsColSQL();     // OWNER, TABLE_NAME, COLUMN_NAME of a constraint by :OWNER, :NAME
QString ConstOwnFkColSQL();    // this table's columns of a foreign key: :OWNER, :NAME, :CONST
QString ConstRefIndexSQL();    // the indexes of the referenced table: :OWNER, :NAME

struct ConstDdlContext {
  QString tablePrefix;  // before the table name ("SCOTT." or "")
  QString refPrefix;    // before the referenced table
  bool usingIndex = true;  // a key's ADD carries USING INDEX with the storage lines
};

QString ConstCheckLine(const QString& condition);
// ALTER TABLE ... ADD CONSTRAINT ..., ENABLE or DISABLE, "/".
QStringList ConstAddScript(const ConstDef& d, const ConstDdlContext& c, const IStorageFrame* storage);
QStringList ConstDropScript(const ConstDef& d);
// ALTER TABLE ... ENABLE | DISABLE CONSTRAINT ..., "/".
QStringList ConstStatusScript(const ConstDef& d);
// The storage lines of a key's ADD script for the table's CREATE TABLE:
// what follows USING INDEX up to "/", eight blanks in front; none without it.
QStringList ConstUsingIndexLines(const QStringList& addScript);

}  // namespace kx::tables
