#pragma once
// The real-time SQL monitor's list statement as its filter shapes it, with
// the values of its bind variables. Widget-free.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace kx::monitor {

enum class TSfTop10Type { rtNone, rtCost, rtByte };

struct TSQLMonitorFilter {
  TSfTop10Type Top10 = TSfTop10Type::rtNone;
  int ElapsedTime = 0;  // seconds; 0: no condition
  bool AccessFull = false;
  QStringList SearchUsers;
  QStringList SearchWords;  // one word a line; blank lines are passed over
};

struct TSQLBind {
  QString name;
  QVariant value;  // qint64 for ELAPSED, QString for the others
  bool operator==(const TSQLBind&) const = default;
};

struct TSQLMonitorStatement {
  QStringList lines;
  QList<TSQLBind> binds;
  QString text() const { return lines.join(QLatin1Char('\n')); }
};

inline const char* const kSQLMonitorSelect =
    "SELECT  S.SID,  S.FETCHES,  S.CPU_TIME,  S.ELAPSED_TIME,  S.DISK_READS,  S.SQL_EXEC_START,  S.PROGRAM,  "
    "S.USERNAME,  S.SQL_TEXT,  S.SQL_EXEC_ID,  S.SQL_ID,  S.SQL_PLAN_HASH_VALUE,  S.SQL_FULL_PLAN_HASH_VALUE "
    "FROM V$ALL_SQL_MONITOR S";

// The list statement; `excludeOwnQueries` hides the program's own
// metadata queries. A top ten orders first and then keeps ten rows.
TSQLMonitorStatement SQLMonitorListSQL(const TSQLMonitorFilter& filter, bool excludeOwnQueries);

// The plan of one monitored execution, child cursor 0, in plan order.
inline const char* const kSQLMonitorPlanSQL =
    "SELECT LEVEL - 1,  OPERATION,  OPTIONS,  OBJECT_OWNER,  OBJECT_NAME,  COST,  BYTES,  OPTIMIZER FROM "
    "V$ALL_SQL_PLAN START WITH ID = 0 AND CHILD_NUMBER = 0 AND SQL_ID = :SQL_ID AND PLAN_HASH_VALUE = "
    ":PLAN_HASH_VALUE AND FULL_PLAN_HASH_VALUE = :FULL_PLAN_HASH_VALUE CONNECT BY PRIOR ID = PARENT_ID AND "
    "SQL_ID = :SQL_ID AND CHILD_NUMBER = 0 AND PLAN_HASH_VALUE = :PLAN_HASH_VALUE AND FULL_PLAN_HASH_VALUE = "
    ":FULL_PLAN_HASH_VALUE ORDER BY ID, PARENT_ID, POSITION";

}  // namespace kx::monitor

namespace kx::monitor {

// The parent of each plan row by its level (rows in plan order, each parent
// before its children): a deeper row hangs under the row before it, a row
// of the same level keeps the parent, a shallower one under the nearest
// earlier row of a lower level (the first row when there is none). -1: top.
std::vector<int> PlanParents(const std::vector<int>& levels);

}  // namespace kx::monitor
