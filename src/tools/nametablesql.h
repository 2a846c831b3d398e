#pragma once
// The script name table's statements and option entries (widget-free): the
// table the editor creates, the block of its initial fill, the entry of a
// database in the script output options and the check of a typed name.
#include <QPair>
#include <QString>
#include <QStringList>

namespace kx::tools {

// "CREATE TABLE schema.name(  OWNER ... SCRIPT_NAME VARCHAR2(255))", each
// part through QuoteName.
QString NameTableCreateSQL(const QString& schema, const QString& name);
// The initial fill: every object the session sees (all) or the session
// user's own objects, owned by USER as the server names it; partitions left
// out; the script name is the object name + ".SQL".
QStringList NameTableFillBlock(const QString& schema, const QString& name, bool all);
// The layout check and the grid's query.
QString NameTableSelectSQL(const QString& qualifiedName);
// The entry text of a registration: QuoteName(schema) + "." + QuoteName(name).
QString NameTableEntryText(const QString& schema, const QString& name);
// An entry split at its first dot outside quotes, each part unquoted
// (doubled inner quotes made single); without a dot the schema is blank.
QPair<QString, QString> SplitNameTableEntry(const QString& entry);

// Whether a typed name table text is [schema.]name made of identifiers
// (plain or quoted), so that it can stand in a statement as it is.
bool IsValidNameTableText(const QString& text);

// The name table entry of a database in TScriptOption.NameTable
// ("DATABASE=TABLE" items); empty when there is none.
QString NameTableOf(const QStringList& entries, const QString& database);
// Sets (or, with a blank value, removes) the entry of a database.
void SetNameTableOf(QStringList& entries, const QString& database, const QString& value);

}  // namespace kx::tools
