#pragma once
// The table access matrix without windows: which tables a statement creates,
// reads, updates or deletes, read from the rows of its explained plan, and
// the check of the plan-table name before it goes into a statement.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kx::monitor {

// One plan row as the matrix reads it.
struct TPlanRow {
  int level = 0;
  QString operation, options, owner, name;
};

// One matrix row: the table and its marks ("*", or "F" for a full scan).
struct TCRUDRow {
  QString table, C, R, U, D, SQL;
  bool operator==(const TCRUDRow&) const = default;
};

// The matrix rows of statement `sql` from its plan rows. `owner` is the
// schema whose tables are listed; `tables` the chosen tables (empty: all,
// compared without regard to case).
QList<TCRUDRow> ClassifyPlan(const QString& sql, const QList<TPlanRow>& plan, const QString& owner,
                             const QStringList& tables);

// The table an INSERT (after INTO) or CREATE TABLE (after TABLE) writes: a
// quoted name keeps its case, a plain one is upper-cased. `qualifier`
// receives the owner written before it, empty when none.
QString WrittenTable(const QString& sql, const QString& afterWord, QString* qualifier = nullptr);

// Whether the option PlanTable may go into DELETE, EXPLAIN and SELECT as it
// is: [schema.]name, each part a plain identifier or a complete quoted one.
bool IsPlanTableName(const QString& name);

// The warning shown when the plan table cannot be used.
QString PlanTableWarning(const QString& planTable);
// The statements of one explain: clearing the program's plan rows, the
// EXPLAIN itself, and the matrix's reading of the plan in tree order.
QString PlanDeleteSQL(const QString& planTable, const QString& statementId);
QString ExplainSQL(const QString& planTable, const QString& statementId, const QString& statement);
QString CRUDPlanSQL(const QString& planTable, const QString& statementId, bool costs);

// What the explain round needs of a connection. `exec` and `plan` raise the
// server's error.
struct TCRUDServices {
  std::function<void(const QString&)> exec;
  std::function<QList<TPlanRow>(const QString&)> plan;
  std::function<bool()> stopped;  // Escape was pressed
};
enum class TCRUDOutcome { done, badPlanTable, stopped };

// Explains every statement inside its own savepoint (rolled back at once, so
// no plan row stays) and appends its matrix rows. A statement the server
// cannot explain adds the rows read before the error and no message.
TCRUDOutcome ExplainStatements(const QStringList& statements, const QString& owner, const QStringList& tables,
                               const QString& planTable, const QString& statementId, bool costs,
                               const TCRUDServices& services, QList<TCRUDRow>& rows);

}  // namespace kx::monitor
