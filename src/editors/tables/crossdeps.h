#pragma once
// The dependency trees of one object, without widgets: the objects it
// references (and what those reference) and the objects that reference it,
// down to a depth limit, filtered by object kind. Read from ALL_DEPENDENCIES,
// or from the SYS dictionary tables when the connection may read them.
#include <QString>
#include <QStringList>
#include <functional>
#include <set>
#include <vector>

namespace kx::db {
class Connection;
}

namespace kx::tables {

struct CrossNode {
  QString text;   // OWNER.NAME
  int image = -1; // object type code, -1 when unknown
  std::vector<CrossNode> children;
};

// The kinds a filter button governs: the package button covers bodies, the
// type button type bodies. Codes of no button are always shown.
int CrossFilterButtonOf(int typeCode);

// Dictionary texts.
QString CrossAccessProbeSQL();               // SELECT 1 FROM SYS.USER$ WHERE ROWNUM = 1
QString CrossSysDependencySource();          // the SYS.DEPENDENCY$ select, in parentheses
QString CrossReferencedSQL(bool sysVariant); // binds :OWNER :NAME :TYPE
QString CrossReferencingSQL(bool sysVariant);// binds :OWNER :TABLE_NAME :TYPE
QString CrossPackageBodySQL();               // binds :OWNER :NAME

// True when the probe on SYS.USER$ succeeds on the connection.
bool CrossCanReadSysTables(db::Connection& conn);

class CrossBuilder {
 public:
  CrossBuilder(db::Connection& conn, bool sysVariant, int crossLevel, std::set<int> hiddenButtons = {});

  // The object with what it references below it (left tree).
  CrossNode Referenced(const QString& schema, const QString& name, int typeCode);
  // The object with what references it below it (right tree).
  CrossNode Referencing(const QString& schema, const QString& name, int typeCode);
  // The same into a root the caller holds, so that what was found before an
  // error stays in it.
  void FillReferenced(CrossNode& root, const QString& schema, const QString& name, int typeCode);
  void FillReferencing(CrossNode& root, const QString& schema, const QString& name, int typeCode);
  // The text of the last node added by Referencing, empty when none.
  QString LastReferencing() const { return lastReferencing_; }

 private:
  bool shown(int typeCode) const;
  void addReferenced(CrossNode& parent, int level, const QString& owner, const QString& name, int typeCode);
  void addReferencing(CrossNode& parent, int level, const QString& owner, const QString& name, int typeCode);

  db::Connection& conn_;
  bool sys_;
  int level_;
  std::set<int> hidden_;
  QString lastReferencing_;
};

// One line per node in tree order, indented one tab per level (root none).
QStringList CrossTreeText(const CrossNode& root);

}  // namespace kx::tables
