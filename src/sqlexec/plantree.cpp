/*
 * Turns the rows of an Oracle plan table into a list of nodes linked to their parents by index. It
 * also builds the SQL the explain-plan frame runs: deleting old plan rows, EXPLAIN PLAN into a
 * checked table name, the hierarchical query that reads the plan back, and a query of ten session
 * statistics. PlanCopyLine renders one node as a line of the clipboard copy.
 */
#include "sqlexec/plantree.h"

#include <QRegularExpression>

#include "common/kxutils.h"

namespace kx::sqlexec {

std::vector<PlanNode> BuildPlanTree(const std::vector<PlanRow>& rows) {
  std::vector<PlanNode> nodes;
  int curDepth = 0, parent = -1, last = -1;
  // Traced with depths 0, 1, 2, 1: the second row's parent is node 0 and the third's is node 1;
  // for the fourth, the backward search stops at node 0, the first node whose level is below 1.
  for (const PlanRow& r : rows) {
    // A deeper row hangs below the previous node; a row at the same depth keeps the current
    // parent.
    if (r.depth > curDepth) {
      parent = last;
      curDepth = r.depth;
    } else if (r.depth < curDepth) {
      for (int i = int(nodes.size()) - 1; i >= 0; --i) {
        parent = i;
        if (nodes[size_t(i)].level < r.depth) break;
      }
      curDepth = r.depth;
    }
    PlanNode n;
    n.parent = parent;
    // The level comes from the parent, not from r.depth, so a jump from depth 0 to depth 3 still
    // gives level 1.
    n.level = parent < 0 ? 0 : nodes[size_t(parent)].level + 1;
    n.text = r.operation + QLatin1Char(' ') + r.options;
    if (r.depth == 0)
      n.object = QStringLiteral("OPTIMIZER_MODE = ") + r.optimizer;
    else
      n.object = r.objectOwner.isEmpty() ? r.objectName : r.objectOwner + QLatin1Char('.') + r.objectName;
    n.cost = r.cost;
    n.bytes = r.bytes;
    nodes.push_back(n);
    last = int(nodes.size()) - 1;
  }
  return nodes;
}

QString PlanTableSql(const QString& option) {
  // A part is either a double-quoted name, kept as written, or a letter followed by up to 127
  // letters, digits, _, $ or #.
  static const QRegularExpression part(QStringLiteral("^(\"[^\"]+\"|[A-Za-z][A-Za-z0-9_$#]{0,127})$"));
  const QString t = option.trimmed();
  if (t.isEmpty()) return {};
  // Splitting at every dot means a quoted name that contains a dot breaks into parts that fail the
  // pattern, so the result is empty.
  const QStringList parts = t.split(QLatin1Char('.'));
  if (parts.size() > 2) return {};
  QStringList out;
  for (const QString& p : parts) {
    if (!part.match(p).hasMatch()) return {};
    // Example: scott.plan_table gives QuoteName("SCOTT", false) and QuoteName("PLAN_TABLE", false)
    // joined by a dot.
    out << (p.startsWith(QLatin1Char('"')) ? p : QuoteName(p.toUpper(), false));
  }
  return out.join(QLatin1Char('.'));
}

QString PlanDeleteSql(const QString& table) {
  return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE STATEMENT_ID = :ID");
}

QString ExplainPlanSql(const QString& table, const QString& statementId, const QString& statement) {
  return QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = ") + QuoteLiteral(statementId) +
         QStringLiteral(" INTO ") + table + QStringLiteral(" FOR ") + statement;
}

QString PlanQuerySql(const QString& table, bool withCost) {
  // Without cost, the two blank literals keep eight columns in the same positions as the fields of
  // PlanRow; LEVEL - 1 makes the root row depth 0.
  return QStringLiteral("SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, ") +
         (withCost ? QStringLiteral("COST, BYTES, ") : QStringLiteral("' ', ' ', ")) +
         QStringLiteral("OPTIMIZER FROM ") + table +
         QStringLiteral(" START WITH ID = 0 AND STATEMENT_ID = :ID"
                        " CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = :ID"
                        " ORDER BY ID, PARENT_ID, POSITION");
}

const QStringList& StatisticNames() {
  // These must stay the same ten names as the IN list of StatisticsSql.
  static const QStringList names = {
      QStringLiteral("recursive calls"), QStringLiteral("db block gets"), QStringLiteral("consistent gets"),
      QStringLiteral("physical reads"), QStringLiteral("redo size"),
      QStringLiteral("bytes sent via SQL*Net to client"), QStringLiteral("bytes received via SQL*Net from client"),
      QStringLiteral("SQL*Net roundtrips to/from client"), QStringLiteral("sorts (memory)"),
      QStringLiteral("sorts (disk)")};
  return names;
}

QString StatisticsSql() {
  return QStringLiteral(
      "SELECT B.NAME, A.VALUE FROM V$SESSTAT A, V$STATNAME B WHERE A.SID = :SID"
      " AND A.STATISTIC# = B.STATISTIC# AND "
      "B.NAME IN('recursive calls','db block gets', 'consistent gets', "
      "'physical reads', 'redo size', 'bytes sent via SQL*Net to client', "
      "'bytes received via SQL*Net from client', 'SQL*Net roundtrips to/from client', "
      "'sorts (memory)', 'sorts (disk)')");
}

QString PlanCopyLine(const PlanNode& node, const QString& separator) {
  // CR LF and tabs become blanks so that a node stays on one line and a tab separator stays
  // unambiguous.
  auto clean = [](QString s) {
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return s;
  };
  QString text = clean(node.text);
  // Example: a node at level 2 gets four blanks, then ┗, then its text.
  if (node.level > 0) text = QString(node.level * 2, QLatin1Char(' ')) + QStringLiteral("┗") + text;
  return text + separator + clean(node.object) + separator + clean(node.cost) + separator + clean(node.bytes);
}

}  // namespace kx::sqlexec
