#pragma once
// The widget-free side of the explain-plan frame: the statements it runs and
// the tree it builds from the plan rows.
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::sqlexec {

struct PlanRow {
  int depth = 0;          // LEVEL - 1
  QString operation, options, objectOwner, objectName, cost, bytes, optimizer;
};

struct PlanNode {
  int parent = -1;        // index of the parent node, -1 for a top-level node
  int level = 0;          // 0 for a top-level node
  QString text;           // OPERATION OPTIONS
  QString object;         // OWNER.NAME, or "OPTIMIZER_MODE = ..." for the root row
  QString cost, bytes;
};

// Nodes in the order of the rows; each row hangs below the last node that
// is shallower than it.
std::vector<PlanNode> BuildPlanTree(const std::vector<PlanRow>& rows);

// The plan table option as a name to put into SQL: "[schema.]identifier",
// each part quoted as needed. Empty when the option is not such a name.
QString PlanTableSql(const QString& option);

// The statements of the plan. The statement id goes in as the bind :ID
// (EXPLAIN PLAN takes only a literal there, so that one is quoted).
QString PlanDeleteSql(const QString& table);   // binds :ID
QString ExplainPlanSql(const QString& table, const QString& statementId, const QString& statement);
QString PlanQuerySql(const QString& table, bool withCost);   // binds :ID

// The ten session statistics the frame reads, and the query that reads them
// for one session (binds :SID).
const QStringList& StatisticNames();
QString StatisticsSql();

// A line of the plan's clipboard copy: the node text indented ("┗" and two
// blanks per level below the top), then the separator and each sub-item.
QString PlanCopyLine(const PlanNode& node, const QString& separator);

}  // namespace kx::sqlexec
