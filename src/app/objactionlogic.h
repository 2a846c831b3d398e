#pragma once
// What the object list's actions decide without a window: the statements
// they run, the texts of user commands, the names and places of the files
// they write. The window fills these from its list and runs the results.
#include <QString>
#include <QStringList>

namespace kx::objact {

// --- dropping and renaming ---------------------------------------------------

struct DropOptions {
  bool includingTables = false;
  bool cascadeConstraints = false;
  bool force = false;
  bool purge = false;
};

enum class DropKind { Statement, NoStatement, OtherUsersLink };

struct DropStatement {
  DropKind kind = DropKind::NoStatement;
  QString sql;
  QStringList binds;  // values of the statement's binds, in order
};

// The statement that drops one list entry. `tableName` is the constraint's
// table (constraints only); `loginUser` the connection's user name.
DropStatement BuildDropStatement(int code, const QString& owner, const QString& name, const QString& tableName,
                                 const DropOptions& options, const QString& loginUser);

// Errors that say the object is gone already.
bool IsObjectGoneError(const QString& errorText);

// RENAME of a table, view, sequence or synonym of the login user.
QString BuildRenameStatement(const QString& oldName, const QString& newName);
// The kinds that may be renamed from the list.
bool IsRenameableType(int code);

// --- recompiling ---------------------------------------------------------------

// The ALTER ... COMPILE statement of an invalid object, empty when its kind has none.
QString BuildCompileStatement(int code, const QString& owner, const QString& name, int DBVer);

// --- user commands ----------------------------------------------------------

// The command text with the placeholders of one list entry replaced. A
// placeholder inside a string literal takes the value with quotes doubled;
// elsewhere it takes the value as a quoted identifier, so a value never
// changes what the statement does. `cells` are the caption and sub-items.
QString SubstituteCommand(const QString& sql, const QStringList& cells);

// --- files ---------------------------------------------------------------------

// One part of a file path made from a name in the database: no separators,
// no control characters, never "." or ".." or a name starting with ".".
QString SafeFileNamePart(const QString& part);
// True when `path` lies inside `base` once both are cleaned.
bool IsPathInside(const QString& base, const QString& path);
// base + the cleaned parts joined by "/"; raises EFileError when the result
// would leave base.
QString JoinInside(const QString& base, const QStringList& parts);

// folder/name_NN.sql with the first NN from 00 that no file takes (names
// compared without regard to case); after 99 the numbers go on (100, 101, ...),
// so no earlier file is ever replaced.
QString NumberedSourceFile(const QString& folder, const QString& name);

// --- trace files ------------------------------------------------------------------

// The trace file name of a server process (without folder and extension).
QString TraceFileBaseName(const QString& dbName, const QString& spid, int DBVer);

// --- index and constraint maintenance -----------------------------------------------

// Table partitioning kind from PARTITIONING_TYPE and SUBPARTITIONING_TYPE.
int PartitionKind(const QString& partitioningType, const QString& subpartitioningType);

QString BuildConstraintStatement(bool enable, const QString& owner, const QString& table, const QString& name,
                                 bool option);
// Always with the owner: the name alone would reach a same-named index of
// the current schema.
QString BuildMonitoringStatement(const QString& owner, const QString& indexName, bool start);

// The fragmentation ratio to two decimals (cut), 0 without leaf rows.
double FragmentRatio(double deletedLeafRows, double leafRows);

// A fragmentation cell as drawn: the bar's length in whole pixels within
// `width`, red from `redFromPercent` on, and the percentage's text.
struct FragmentBar {
  bool valid = false;  // the cell holds a number
  int length = 0;
  bool red = false;
  QString text;
};
FragmentBar FragmentBarOf(const QString& cellText, int width, int redFromPercent);

}  // namespace kx::objact
