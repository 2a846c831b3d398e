/*
 * Builds a statement's table access matrix from its explained plan. ExplainStatements first checks
 * the plan-table name. Then, for each statement, it sets a savepoint, clears the plan rows of the
 * statement id, runs EXPLAIN PLAN, reads the plan back in tree order through CRUDPlanSQL and hands
 * the rows to ClassifyPlan. ClassifyPlan takes reads from table and view access rows and updates
 * and deletes from their own rows. It takes creates from the statement text through WrittenTable,
 * because the top plan row names no table.
 */
#include "monitor/sqlcrud.h"

#include <QRegularExpression>

#include "common/kxutils.h"

namespace kx::monitor {

namespace {

// An empty list means no filter; otherwise the name must be in it, compared without case, so "emp"
// passes ["EMP"].
bool passes(const QString& table, const QStringList& tables) {
  return tables.isEmpty() || tables.contains(table, Qt::CaseInsensitive);
}

// One name part at `at`: a quoted name as written, a plain one upper-cased.
// Advances `at` past it; empty when none.
QString namePart(const QString& s, qsizetype& at) {
  // A quoted part runs to the next quote; with no closing quote nothing is taken and `at` stays on
  // the opening quote.
  if (at < s.size() && s.at(at) == u'"') {
    const qsizetype end = s.indexOf(u'"', at + 1);
    if (end < 0) return {};
    const QString part = s.mid(at + 1, end - at - 1);
    at = end + 1;
    return part;
  }
  const qsizetype start = at;
  // A plain part ends at a blank, an opening parenthesis, a dot, a comma or a quote, so in INTO
  // emp(a) it yields EMP and stops on the parenthesis.
  while (at < s.size()) {
    const QChar c = s.at(at);
    if (c.isSpace() || c == u'(' || c == u'.' || c == u',' || c == u'"') break;
    ++at;
  }
  return s.mid(start, at - start).toUpper();
}

}  // namespace

QString WrittenTable(const QString& sql, const QString& afterWord, QString* qualifier) {
  if (qualifier) qualifier->clear();
  static const QRegularExpression blank(QStringLiteral("\\s"));
  // The word boundaries keep the word from matching inside a longer one such as INTOX; only the
  // first match in the statement counts.
  const QRegularExpression word(QStringLiteral("\\b") + afterWord + QStringLiteral("\\b"),
                                QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = word.match(sql);
  if (!m.hasMatch()) return {};
  qsizetype at = m.capturedEnd();
  while (at < sql.size() && sql.at(at).isSpace()) ++at;
  QString first = namePart(sql, at);
  while (at < sql.size() && sql.at(at).isSpace()) ++at;
  // A dot after the first part makes that part the qualifier and the part after the dot the table:
  // for INSERT INTO scott . "Emp" the qualifier is SCOTT and the table Emp.
  if (at < sql.size() && sql.at(at) == u'.') {
    ++at;
    while (at < sql.size() && sql.at(at).isSpace()) ++at;
    if (qualifier) *qualifier = first;
    return namePart(sql, at);
  }
  return first;
}

QList<TCRUDRow> ClassifyPlan(const QString& sql, const QList<TPlanRow>& plan, const QString& owner,
                             const QStringList& tables) {
  QList<TCRUDRow> rows;
  // The table named by the last UPDATE or DELETE row, so an access row for that same table is not
  // counted again as a read; it is cleared at each top row.
  QString current;
  const QString star = QStringLiteral("*");
  for (const TPlanRow& p : plan) {
    // Level 0 is the statement row: only INSERT and CREATE TABLE statements give a create mark,
    // and any other kind adds nothing at this level.
    if (p.level == 0) {
      current.clear();
      QString word;
      if (p.operation == QStringLiteral("INSERT STATEMENT")) word = QStringLiteral("INTO");
      else if (p.operation == QStringLiteral("CREATE TABLE STATEMENT")) word = QStringLiteral("TABLE");
      if (word.isEmpty()) continue;
      QString qualifier;
      const QString name = WrittenTable(sql, word, &qualifier);
      // A table of another schema is not one of this matrix's tables.
      if (name.isEmpty() || (!qualifier.isEmpty() && qualifier != owner) || !passes(name, tables)) continue;
      rows << TCRUDRow{name, star, {}, {}, {}, sql};
      continue;
    }
    // A full scan puts F in the read column and any other access a star; a view access counts as a
    // read too.
    if ((p.operation == QStringLiteral("TABLE ACCESS") || p.operation == QStringLiteral("VIEW")) &&
        p.owner == owner && !p.name.isEmpty() && p.name != current && passes(p.name, tables))
      rows << TCRUDRow{p.name, {}, p.options == QStringLiteral("FULL") ? QStringLiteral("F") : star, {}, {}, sql};
    // An update puts its star in U and a delete in D; both set `current`, so later access rows of
    // the same table are skipped.
    if ((p.operation == QStringLiteral("UPDATE") || p.operation == QStringLiteral("DELETE")) && p.owner == owner &&
        !p.name.isEmpty() && passes(p.name, tables)) {
      current = p.name;
      const bool update = p.operation == QStringLiteral("UPDATE");
      rows << TCRUDRow{p.name, {}, {}, update ? star : QString(), update ? QString() : star, sql};
    }
  }
  return rows;
}

bool IsPlanTableName(const QString& name) {
  // Each part is a letter followed by letters, digits, _, $ or #, or a quoted name without quotes
  // or control characters, with at most one dot: SCOTT.PLAN_TABLE passes, PLAN_TABLE; DROP does
  // not.
  static const QRegularExpression form(QStringLiteral(
      "^(?:(?:[A-Za-z][A-Za-z0-9_$#]*|\"[^\"\\x00-\\x1f]+\")\\.)?(?:[A-Za-z][A-Za-z0-9_$#]*|\"[^\"\\x00-\\x1f]+\")$"));
  return form.match(name).hasMatch();
}

QString PlanTableWarning(const QString& planTable) {
  return planTable + QStringLiteral("を使用できません。\r\n添付のスクリプトを実行して PLAN_TABLE を新規作成するか、\r\n"
                                    "既存の PLAN_TABLE 名をオプション画面で設定してください。");
}

QString PlanDeleteSQL(const QString& planTable, const QString& statementId) {
  // The statement id enters through QuoteLiteral, while the table name enters as written, which is
  // why callers check it with IsPlanTableName.
  return QStringLiteral("DELETE FROM ") + planTable + QStringLiteral(" WHERE STATEMENT_ID = ") + QuoteLiteral(statementId);
}

QString ExplainSQL(const QString& planTable, const QString& statementId, const QString& statement) {
  return QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = ") + QuoteLiteral(statementId) + QStringLiteral(" INTO ") +
         planTable + QStringLiteral(" FOR ") + statement;
}

QString CRUDPlanSQL(const QString& planTable, const QString& statementId, bool costs) {
  const QString q = QuoteLiteral(statementId);
  // Without costs, two blank literals take the place of COST and BYTES, so the row keeps eight
  // columns in the same positions either way.
  return QStringLiteral("SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, ") +
         (costs ? QStringLiteral("COST, BYTES, ") : QStringLiteral("' ', ' ', ")) + QStringLiteral("OPTIMIZER FROM ") +
         planTable + QStringLiteral(" START WITH ID = 0 AND STATEMENT_ID = ") + q +
         QStringLiteral(" CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = ") + q +
         QStringLiteral(" ORDER BY ID, PARENT_ID, POSITION");
}

TCRUDOutcome ExplainStatements(const QStringList& statements, const QString& owner, const QStringList& tables,
                               const QString& planTable, const QString& statementId, bool costs,
                               const TCRUDServices& services, QList<TCRUDRow>& rows) {
  // The option goes into three statements as it is: only a plain name may.
  if (!IsPlanTableName(planTable)) return TCRUDOutcome::badPlanTable;
  const QString planSQL = CRUDPlanSQL(planTable, statementId, costs);
  for (const QString& s : statements) {
    // The stop check comes before each statement, so the rows of statements already explained stay
    // in `rows`.
    if (services.stopped && services.stopped()) return TCRUDOutcome::stopped;
    // The Undo object's destructor rolls back to this savepoint on every exit from the iteration,
    // the early returns included, and swallows any error from the rollback itself.
    services.exec(QStringLiteral("SAVEPOINT SV1"));
    struct Undo {
      const TCRUDServices& s;
      ~Undo() {
        try {
          s.exec(QStringLiteral("ROLLBACK WORK TO SV1"));
        } catch (...) {
        }
      }
    } undo{services};
    try {
      // A failing delete means the plan table cannot be used, which ends the whole round rather
      // than skipping just this statement.
      services.exec(PlanDeleteSQL(planTable, statementId));
    } catch (const std::exception&) {
      return TCRUDOutcome::badPlanTable;
    }
    QList<TPlanRow> plan;
    // `plan` is assigned only when both calls succeed, so if either throws it stays empty and
    // ClassifyPlan adds no rows for this statement.
    try {
      services.exec(ExplainSQL(planTable, statementId, s));
      plan = services.plan(planSQL);
    } catch (const std::exception&) {
      // Not explainable (PL/SQL, DDL, an object the user cannot see): no rows.
    }
    rows << ClassifyPlan(s, plan, owner, tables);
  }
  return TCRUDOutcome::done;
}

}  // namespace kx::monitor
