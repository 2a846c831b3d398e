#pragma once
// The object tree and reference search of the editor frame without their
// widgets: the dictionary statements, the order of the schemas, and the
// names a selection puts into the editor.
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::objtree {

// The six type folders under a schema: object type codes in tree order.
const std::vector<int>& FolderTypes();

// Objects of an owner and type (binds :OWNER, :TYPENAME). A concrete owner or
// type is compared with "=", only "%" (a blank value) with LIKE, so the
// owner A_B never lists AXB's objects.
QString ObjectsQuery(const QString& owner, const QString& typeName, int dbVer, bool dbaMode);
// Columns of a table (binds :OWNER, :TABLENAME); hidden columns left out from 11g.
QString ColumnsQuery(int dbVer);

// The schemas in tree order: with userFirst and more than one name, the login
// user (found without regard to case) moved to the top.
QStringList OrderSchemas(QStringList names, const QString& loginUser, bool userFirst);

struct TNodeSelInfo {
  QString sText;
  QString sSchema;
  int nObjType = 0;
  int nLevel = 0;
  int nIndex = 0;
  int nParentIndex = -1;
  bool bParentExpanded = true;
};

// The text a selection of tree nodes inserts (records in selection order;
// sorted here by level, parent position and position).
QString NodeSelText(std::vector<TNodeSelInfo> nodes);

// The reference search: schemas and search text as binds, so neither can
// change the statement. Binds :S0 .. :Sn-1 for the schemas and :PATTERN for
// "%" + upper-cased text + "%". Materialized views are matched with their
// owner; the comment join uses the referenced owner; a table that also has
// partitions is listed once.
QString RefSearchQuery(int schemaCount, int dbVer);
QString RefSearchPattern(const QString& text);

// One row of the reference search list.
struct TRefRow {
  QString RefName, RefSchema, DbLink;
};
// The text selected rows insert: separated by one blank; another user's
// objects qualified with the schema, a database link after "@".
QString RefSelText(const std::vector<TRefRow>& rows, const QString& loginUser);

}  // namespace kx::objtree
