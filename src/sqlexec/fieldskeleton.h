#pragma once
// Names and statement skeletons that the tables-and-columns window puts on
// the clipboard. Raw texts: the window passes them through the formatter.
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::sqlexec {

// A table chosen in the window's table list, with the alias given for it
// (empty when only one table is chosen or the user cleared it).
struct FieldTable {
  QString Name;
  QString Alias;
};

// QuoteName(owner) + "." when the owner shown differs, case-sensitively,
// from the logon user; otherwise empty.
QString FieldOwnerPrefix(const QString& Owner, const QString& LogonUser);

// The caption of a column item: the column name, or table + "." + column
// when several tables are chosen.
QString FieldColumnCaption(const QString& Table, const QString& Column, bool SeveralTables);

// The selected column items joined by ",". An item whose caption's part
// before the first "." names a chosen table is written alias + "." (only
// with a non-empty alias) + QuoteName(rest); any other item QuoteName(caption).
QString FieldColumnList(const QStringList& Captions, const std::vector<FieldTable>& Tables);

// The selected table names through QuoteName, joined by ",".
QString FieldTableNames(const QStringList& Tables);

// "SELECT " + columns (or "*") + " FROM " + tables; with one table no alias
// is written, with several each table is followed by " " + alias.
QString FieldSelectSkeleton(const QString& Prefix, const std::vector<FieldTable>& Tables,
                            const QStringList& Captions);

// "INSERT INTO " + prefix + table + " (" + columns + ")" + " VALUES()".
QString FieldInsertSkeleton(const QString& Prefix, const QString& Table,
                            const QStringList& Columns);

// "UPDATE " + prefix + table + " SET" CR LF, then "col= " entries joined by
// "," CR LF.
QString FieldUpdateSkeleton(const QString& Prefix, const QString& Table,
                            const QStringList& Columns);

}  // namespace kx::sqlexec
