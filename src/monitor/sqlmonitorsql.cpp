/*
 * Assembles the real-time SQL monitor's list statement line by line from the filter. Every
 * user-supplied value goes into a named bind rather than into the text. The lines join in the
 * order they are added: select, optional cost join, conditions, then order. PlanParents derives
 * each plan row's parent from the row levels alone.
 */
#include "monitor/sqlmonitorsql.h"

namespace kx::monitor {

TSQLMonitorStatement SQLMonitorListSQL(const TSQLMonitorFilter& f, bool excludeOwnQueries) {
  TSQLMonitorStatement s;
  QStringList& l = s.lines;
  l << QString::fromLatin1(kSQLMonitorSelect);
  // The join to summed plan cost and bytes is added only when the result is to be ordered by one
  // of those totals.
  if (f.Top10 != TSfTop10Type::rtNone)
    l << QStringLiteral(
        " INNER JOIN (   SELECT SQL_ID, NVL(SUM(COST), 0) AS TOTAL_COST, NVL(SUM(BYTES), 0) AS TOTAL_BYTE FROM "
        "V$ALL_SQL_PLAN GROUP BY SQL_ID) P ON S.SQL_ID = P.SQL_ID");
  l << QStringLiteral(" WHERE S.SQL_TEXT IS NOT NULL");
  if (excludeOwnQueries)
    l << QStringLiteral(
        " AND NOT(S.PROGRAM IN ('kxo.exe', 'kxor.exe') AND INSTR(S.SQL_TEXT, 'SELECT TO_NUMBER(NULL) AS RECNO,') = 1)");
  if (f.ElapsedTime > 0) {
    l << QStringLiteral(" AND S.ELAPSED_TIME >= :ELAPSED");
    // The filter is in seconds while ELAPSED_TIME is compared in microseconds, so 3 seconds binds
    // 3000000; the qint64 keeps large values from overflowing int.
    s.binds << TSQLBind{QStringLiteral("ELAPSED"), QVariant::fromValue(qint64(f.ElapsedTime) * 1000000)};
  }
  if (!f.SearchUsers.isEmpty()) {
    l << QStringLiteral(" AND S.USERNAME IN (");
    for (int i = 0; i < f.SearchUsers.size(); ++i) {
      if (i > 0) l << QStringLiteral(" ,");
      // The user binds are named U0, U1 and so on by position.
      const QString name = QStringLiteral("U%1").arg(i);
      l << QStringLiteral(" :") + name;
      s.binds << TSQLBind{name, QVariant(f.SearchUsers.at(i))};
    }
    l << QStringLiteral(")");
  }
  auto bare = [](QString t) -> QString {
    t.remove(QLatin1Char('\t'));
    return t.trimmed();
  };
  // The words are first checked together with line breaks removed, so a list of only blank lines
  // adds no empty "AND ()".
  QString all = f.SearchWords.join(QString());
  all.remove(QLatin1Char('\r'));
  all.remove(QLatin1Char('\n'));
  if (!bare(all).isEmpty()) {
    l << QStringLiteral(" AND (");
    bool first = true;
    for (int i = 0; i < f.SearchWords.size(); ++i) {
      const QString& word = f.SearchWords.at(i);
      if (bare(word).isEmpty()) continue;
      if (!first) l << QStringLiteral(" OR");
      first = false;
      // The bind name uses the word's index in the list, so skipped blank lines leave gaps: words
      // "a", "", "b" bind P0 and P2.
      const QString name = QStringLiteral("P%1").arg(i);
      l << QStringLiteral(" S.SQL_TEXT LIKE :") + name;
      // The word is wrapped in % for a contains search; any % or _ inside it still act as
      // wildcards.
      s.binds << TSQLBind{name, QVariant(QStringLiteral("%") + word + QStringLiteral("%"))};
    }
    l << QStringLiteral(")");
  }
  if (f.AccessFull)
    l << QStringLiteral(
        " AND S.SQL_ID IN (SELECT DISTINCT SQL_ID FROM V$ALL_SQL_PLAN WHERE OPERATION = 'TABLE ACCESS' AND "
        "OPTIONS = 'FULL')");
  switch (f.Top10) {
    case TSfTop10Type::rtCost:
      l << QStringLiteral(" ORDER BY TOTAL_COST DESC") << QStringLiteral(" FETCH FIRST 10 ROWS ONLY");
      break;
    case TSfTop10Type::rtByte:
      l << QStringLiteral(" ORDER BY TOTAL_BYTE DESC") << QStringLiteral(" FETCH FIRST 10 ROWS ONLY");
      break;
    case TSfTop10Type::rtNone:
      l << QStringLiteral(" ORDER BY S.SQL_EXEC_START DESC");
      break;
  }
  return s;
}

}  // namespace kx::monitor

namespace kx::monitor {

// Example: levels 0,1,2,1,2 give parents -1,0,1,0,3. Row 3 is shallower, so the chain pops rows 2
// and 1 (level 1 or more) and leaves row 0 as its parent.
std::vector<int> PlanParents(const std::vector<int>& levels) {
  std::vector<int> parents(levels.size(), -1);
  // The nearest earlier rows of strictly rising level, for the walk back.
  std::vector<int> chain;
  int level = 0;
  int parent = -1;
  for (size_t i = 0; i < levels.size(); ++i) {
    const int l = levels[i];
    if (l > level) {
      parent = int(i) - 1;
      level = l;
    } else if (l < level) {
      while (!chain.empty() && levels[size_t(chain.back())] >= l) chain.pop_back();
      // When no lower row remains, the row hangs under row 0: levels 1,0 give parents -1,0.
      parent = chain.empty() ? 0 : chain.back();
      level = l;
    }
    parents[i] = parent;
    while (!chain.empty() && levels[size_t(chain.back())] >= l) chain.pop_back();
    chain.push_back(int(i));
  }
  return parents;
}

}  // namespace kx::monitor
