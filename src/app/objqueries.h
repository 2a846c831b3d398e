#pragma once
// The dictionary queries that fill the object list, one per object kind,
// chosen by server version, DBA role and the detailed-layout option, with the
// column layout that goes with each.
#include <QList>
#include <QString>
#include <QStringList>

namespace kx::objlist {

struct ListColumn {
  QString caption;
  QString valueName;  // registry value holding the width ("TABLE0", ...)
  int width = 0;      // default width in pixels
  bool rightAligned = false;
};

struct QueryInput {
  QString typeText;        // "TABLE", "INDEX", ..., or "%" for every type
  QString ownerCondition;  // from OwnerCondition(): "= 'SCOTT'", "LIKE '%'", "IN (...)"
  QString nameFilter;      // the name pattern, unquoted ("%", "%EMP%", "EMP")
  QString userName;        // the connection's "User_Name" parameter
  bool ownObjects = false; // the list shows only the login user's objects
  int DBVer = 0;
  int DBVerEx = 0;
  bool DBAMODE = false;
  bool TreeData = false;       // detailed layouts
  bool fragmentation = false;  // the fragmentation button is down
};

struct ObjectListQuery {
  QString sql;
  QString viewType;          // layout name, prefix of the column width values
  QList<ListColumn> columns;
  // Result column of the fragmentation placeholder (index lists only), else -1.
  int placeholderColumn = -1;
};

// The owner condition of the list queries. A concrete owner is compared with
// "="; "%" (every owner) uses LIKE, or the configured user list when the
// filter is the list (disp 2) and the list is not empty.
QString OwnerCondition(const QString& owner, int disp, const QStringList& configured);

// The query and layout for a type text.
ObjectListQuery BuildObjectListQuery(const QueryInput& in);

// Name and change-time expressions; alias is "", "A" or "B".
QString NameExpression(int DBVer, const QString& alias);
QString ChangeTimeExpression(const QString& alias);

}  // namespace kx::objlist
