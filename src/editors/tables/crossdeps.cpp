#include "editors/tables/crossdeps.h"

#include "common/objtypes.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

namespace kx::tables {

namespace {

QString crossTypeDecode(const QString& column) {
  static const char* const kNames[][2] = {
      {"0", "NEXT OBJECT"}, {"1", "INDEX"},      {"2", "TABLE"},         {"3", "CLUSTER"},      {"4", "VIEW"},
      {"5", "SYNONYM"},     {"6", "SEQUENCE"},   {"7", "PROCEDURE"},     {"8", "FUNCTION"},     {"9", "PACKAGE"},
      {"10", "NON-EXISTENT"}, {"11", "PACKAGE BODY"}, {"12", "TRIGGER"}, {"13", "TYPE"},       {"14", "TYPE BODY"},
      {"28", "JAVA SOURCE"}, {"29", "JAVA CLASS"}, {"42", "MATERIALIZED VIEW"}, {"56", "JAVA DATA"}};
  QString s = QStringLiteral("DECODE(") + column;
  for (const auto& n : kNames) s += QStringLiteral(", ") + QLatin1String(n[0]) + QStringLiteral(", '") + QLatin1String(n[1]) + QStringLiteral("'");
  return s + QStringLiteral(", 'UNDEFINED')");
}

void crossBind(db::Query& q, const QString& name, const QString& value) {
  if (db::Param* p = q.params().findParam(name)) p->setAsWideString(value);
}

}  // namespace

int CrossFilterButtonOf(int typeCode) {
  switch (typeCode) {
    case otTable: case otIndex: case otView: case otProcedure: case otFunction: case otPackage:
    case otType: case otTrigger: case otSequence: case otCluster: case otSynonym: case otMView:
      return typeCode;
    case otPackageBody: return otPackage;
    case otTypeBody: return otType;
    default: return -1;
  }
}

QString CrossAccessProbeSQL() { return QStringLiteral("SELECT 1 FROM SYS.USER$ WHERE ROWNUM = 1"); }

QString CrossSysDependencySource() {
  return QStringLiteral("(SELECT U1.NAME AS OWNER, O1.NAME AS NAME, ") + crossTypeDecode(QStringLiteral("O1.TYPE#")) +
         QStringLiteral(" AS TYPE, U2.NAME AS REFERENCED_OWNER, O2.NAME AS REFERENCED_NAME, ") +
         crossTypeDecode(QStringLiteral("O2.TYPE#")) +
         QStringLiteral(" AS REFERENCED_TYPE FROM SYS.DEPENDENCY$ D, SYS.OBJ$ O1, SYS.USER$ U1, SYS.OBJ$ O2, SYS.USER$ U2"
                        " WHERE D.D_OBJ# = O1.OBJ# AND O1.OWNER# = U1.USER# AND D.P_OBJ# = O2.OBJ#"
                        " AND O2.OWNER# = U2.USER#)");
}

QString CrossReferencedSQL(bool sysVariant) {
  const QString source = sysVariant ? CrossSysDependencySource() : QStringLiteral("ALL_DEPENDENCIES");
  return QStringLiteral(
             "SELECT A.REFERENCED_OWNER, A.REFERENCED_NAME, A.RENAME_TYPE, A.REFERENCED_TYPE, A.TYPE, A.NAME FROM ("
             "SELECT AD.OWNER, AD.NAME, AD.TYPE, "
             "CASE WHEN AD.REFERENCED_TYPE = 'TABLE' AND AM.MVIEW_NAME IS NOT NULL THEN 'MATERIALIZED VIEW' "
             "ELSE AD.REFERENCED_TYPE END AS RENAME_TYPE, "
             "AD.REFERENCED_OWNER, AD.REFERENCED_NAME, AD.REFERENCED_TYPE FROM ") +
         source +
         QStringLiteral(
             " AD LEFT JOIN ALL_MVIEWS AM ON AD.REFERENCED_OWNER = AM.OWNER AND AD.REFERENCED_NAME = AM.MVIEW_NAME "
             "WHERE AD.OWNER = :OWNER AND AD.NAME = :NAME AND AD.TYPE = :TYPE "
             "UNION "
             "SELECT TABLE_OWNER AS OWNER, TABLE_NAME AS NAME, TABLE_TYPE AS TYPE, 'INDEX' AS RENAME_TYPE, "
             "OWNER AS REFERENCED_OWNER, INDEX_NAME AS REFERENCED_NAME, TABLE_TYPE AS REFERENCED_TYPE "
             "FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME AND TABLE_TYPE = :TYPE"
             ") A ORDER BY A.REFERENCED_OWNER, A.REFERENCED_NAME");
}

QString CrossReferencingSQL(bool sysVariant) {
  const QString source = sysVariant ? CrossSysDependencySource() : QStringLiteral("ALL_DEPENDENCIES");
  return QStringLiteral("SELECT DISTINCT OWNER, NAME, TYPE FROM ") + source +
         QStringLiteral(" WHERE REFERENCED_OWNER = :OWNER AND REFERENCED_NAME = :TABLE_NAME AND REFERENCED_TYPE = :TYPE"
                        " ORDER BY OWNER, NAME");
}

QString CrossPackageBodySQL() {
  return QStringLiteral(
      "SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = 'PACKAGE BODY'");
}

bool CrossCanReadSysTables(db::Connection& conn) {
  try {
    db::Query q(&conn);
    q.setExpansion(false);
    q.setSQL(CrossAccessProbeSQL());
    q.open();
    q.close();
    return true;
  } catch (...) {
    return false;
  }
}

CrossBuilder::CrossBuilder(db::Connection& conn, bool sysVariant, int crossLevel, std::set<int> hiddenButtons)
    : conn_(conn), sys_(sysVariant), level_(crossLevel), hidden_(std::move(hiddenButtons)) {}

bool CrossBuilder::shown(int typeCode) const {
  const int b = CrossFilterButtonOf(typeCode);
  return b < 0 || !hidden_.count(b);
}

CrossNode CrossBuilder::Referenced(const QString& schema, const QString& name, int typeCode) {
  CrossNode root;
  FillReferenced(root, schema, name, typeCode);
  return root;
}

CrossNode CrossBuilder::Referencing(const QString& schema, const QString& name, int typeCode) {
  CrossNode root;
  FillReferencing(root, schema, name, typeCode);
  return root;
}

void CrossBuilder::FillReferenced(CrossNode& root, const QString& schema, const QString& name, int typeCode) {
  root = CrossNode{schema + QStringLiteral(".") + name, typeCode, {}};
  addReferenced(root, 0, schema, name, typeCode);
}

void CrossBuilder::FillReferencing(CrossNode& root, const QString& schema, const QString& name, int typeCode) {
  lastReferencing_.clear();
  root = CrossNode{schema + QStringLiteral(".") + name, typeCode, {}};
  addReferencing(root, 0, schema, name, typeCode);
}

void CrossBuilder::addReferenced(CrossNode& parent, int level, const QString& owner, const QString& name,
                                 int typeCode) {
  struct Row {
    QString owner, name, renameType, type;
  };
  std::vector<Row> rows;
  {
    db::Query q(&conn_);
    q.setExpansion(false);
    q.options().paramCreate = true;
    q.setSQL(CrossReferencedSQL(sys_));
    crossBind(q, QStringLiteral("OWNER"), owner);
    crossBind(q, QStringLiteral("NAME"), name);
    crossBind(q, QStringLiteral("TYPE"), GetObjectTypeName(typeCode));
    q.open();
    while (!q.eof()) {
      rows.push_back({q.field(0).asString(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString()});
      q.next();
    }
    q.close();
  }
  for (const Row& r : rows) {
    const int t = GetObjectTypeNo(r.renameType);
    const QString text = r.owner + QStringLiteral(".") + r.name;
    bool show = shown(t);
    // A package body's reference to its own package is not listed.
    if (show && t == otPackage && parent.image == otPackageBody && parent.text == text) show = false;
    if (text.toUpper() == QStringLiteral("SYS.STANDARD")) continue;
    if (!show) continue;
    parent.children.push_back(CrossNode{text, t, {}});
    CrossNode& node = parent.children.back();
    const int nodeLevel = level + 1;
    if (t == otPackage) {
      bool hasBody = false;
      {
        db::Query b(&conn_);
        b.setExpansion(false);
        b.options().paramCreate = true;
        b.setSQL(CrossPackageBodySQL());
        crossBind(b, QStringLiteral("OWNER"), r.owner);
        crossBind(b, QStringLiteral("NAME"), r.name);
        b.open();
        hasBody = !b.eof();
        b.close();
      }
      if (hasBody) {
        node.children.push_back(CrossNode{text, otPackageBody, {}});
        if (nodeLevel + 1 < level_) addReferenced(node.children.back(), nodeLevel + 1, r.owner, r.name, otPackageBody);
      }
    }
    if (nodeLevel < level_) addReferenced(node, nodeLevel, r.owner, r.name, GetObjectTypeNo(r.type));
  }
}

void CrossBuilder::addReferencing(CrossNode& parent, int level, const QString& owner, const QString& name,
                                  int typeCode) {
  struct Row {
    QString owner, name, type;
  };
  std::vector<Row> rows;
  {
    db::Query q(&conn_);
    q.setExpansion(false);
    q.options().paramCreate = true;
    q.setSQL(CrossReferencingSQL(sys_));
    crossBind(q, QStringLiteral("OWNER"), owner);
    crossBind(q, QStringLiteral("TABLE_NAME"), name);
    crossBind(q, QStringLiteral("TYPE"), GetObjectTypeName(typeCode));
    q.open();
    while (!q.eof()) {
      rows.push_back({q.field(0).asString(), q.field(1).asString(), q.field(2).asString()});
      q.next();
    }
    q.close();
  }
  for (const Row& r : rows) {
    const int t = GetObjectTypeNo(r.type);
    if (!shown(t)) continue;
    const QString text = r.owner + QStringLiteral(".") + r.name;
    parent.children.push_back(CrossNode{text, t, {}});
    lastReferencing_ = text;
    const int nodeLevel = level + 1;
    if (nodeLevel <= level_) addReferencing(parent.children.back(), nodeLevel, r.owner, r.name, t);
  }
}

namespace {
void crossTreeLines(const CrossNode& n, int depth, QStringList& out) {
  out << QString(depth, QLatin1Char('\t')) + n.text;
  for (const CrossNode& c : n.children) crossTreeLines(c, depth + 1, out);
}
}  // namespace

QStringList CrossTreeText(const CrossNode& root) {
  QStringList out;
  crossTreeLines(root, 0, out);
  return out;
}

}  // namespace kx::tables
