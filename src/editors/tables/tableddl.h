#pragma once
// The table editor's scripts from its model: CREATE (with comments), ALTER
// of the user's changes, DROP, the re-create test, the column checks, the
// default quoting of a compile, and the re-create plan that keeps the rows
// (backup, drop, create, insert back, restore of dependants and grants).
// Every statement is followed by a line "/".
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "editors/tables/tablemodel.h"

namespace kx::tables {

// A default text written as an identity clause: NUMBER or FLOAT with
// "GENERATED" and "AS IDENTITY" in it.
bool IsIdentityDefault(const QString& dataType, const QString& defaultText);
// "ON" followed by a blank, or a blank followed by "NULL" (searched from the
// third character), in the trimmed upper-case text.
bool HasOnNullWord(const QString& text, const QString& word);
// Both words: the DEFAULT ON NULL form.
bool IsOnNullDefault(const QString& text);

// Appends the CREATE TABLE statement and its comment statements. Warnings
// (a foreign key left out) go to warnings when given.
void GetSourceCreate(const TableModel& m, QStringList& source, QStringList* warnings = nullptr);
// Appends the statements of the changes; nothing when nothing changed.
void GetSourceAlter(const TableModel& m, QStringList& source);
void GetSourceDrop(const TableModel& m, QStringList& source, bool cascadeConstraints);

// True when the change needs the table to be dropped and created again.
// storageIsCreate: the storage frame's own answer.
bool IsCreate(const TableModel& m, bool storageIsCreate);

struct TableCheck {
  bool ok = true;
  QString message;
  int col = -1;  // grid cell of the failure; -1: the grid as a whole
  int row = -1;
};
TableCheck CheckColumns(const TableColumns& c);

// A compile's default quoting: plain words become literals, numbers, literals,
// identity clauses and (from 12.0) the ON NULL form stay.
void QuoteDefaults(TableColumns& c, int dbVer);

// The backup table's name: the table name cut to 19 bytes (by the server),
// "_" and the time as month, day, hour, minute, second.
QString BackupTableName(const QString& cutName, const QDateTime& when);

// A privilege the table holds, read before it is dropped.
struct TableGrant {
  QString grantee;
  QString privilege;
  QString column;  // empty for a table privilege
  bool grantable = false;
};
// GRANT statements; column privileges name the column's new name and are
// left out for a column that is gone (renames: old name -> new name).
QStringList TableGrantScript(const QList<TableGrant>& grants, const QString& schema, const QString& name,
                             const QList<QPair<QString, QString>>& columnMap);

// The old table's column name -> the grid's name, for the columns that stay
// (by load position); oldColumns are (COLUMN_NAME, COLUMN_ID).
QList<QPair<QString, QString>> TableColumnMap(const TableColumns& c, const QList<QPair<QString, int>>& oldColumns);

// The statements of a re-creation in the order they run, with the blocks
// the compile watches.
struct TableRecreateInput {
  bool backup = false;           // copy the rows and insert them back
  bool cascade = false;          // referencing foreign keys exist
  QString backupName;
  QList<QPair<QString, QString>> columnMap;  // old name -> new name
  QStringList createScript;      // the page's script (CREATE or the user's source)
  QStringList restoreScript;     // indexes, triggers, referencing foreign keys, grants
};
struct TableRecreatePlan {
  QStringList script;
  // Texts of the blocks that decide about the backup (empty when none).
  QString backupBlock, insertBlock, commitBlock;
};
TableRecreatePlan PlanRecreate(const TableModel& m, const TableRecreateInput& in);

// Splits a script into its blocks (lines up to a line "/"), as the
// execution window runs them; blank blocks are left out.
QStringList TableScriptBlocks(const QStringList& script);

}  // namespace kx::tables
