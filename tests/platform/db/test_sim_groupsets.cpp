// GROUP BY ROLLUP, CUBE and GROUPING SETS, the grouping functions and nested
// aggregate functions on the stand-in, through the public Query API. Each
// row's answer comes from the SQL Language Reference (the page in its
// comment) worked out over the sample schema's rows; NULL is written "~".
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

struct Case {
  const char* sql;
  QStringList rows;   // in order
  int error = 0;      // the ORA- code Oracle raises instead
};

class GroupSets : public SampleDb {
 protected:
  void check(const std::vector<Case>& table) {
    for (const Case& c : table) {
      SCOPED_TRACE(c.sql);
      expectAnswer(QString::fromLatin1(c.sql), c.rows, c.error);
    }
  }
};

// Sample rows used below: SUM(SAL) by DEPTNO 10 8750, 20 10875, 30 9400
// (29025 in all); DEPTNO 10 has one CLERK, MANAGER and PRESIDENT each.

TEST_F(GroupSets, SuperaggregateRowsHoldNullInTheColumnsRolledUp) {
  check({
      // SELECT, rollup_cube_clause: ROLLUP(a) adds the grand total, its a NULL
      {"SELECT DEPTNO, SUM(SAL) FROM EMP GROUP BY ROLLUP(DEPTNO) ORDER BY DEPTNO", {"10|8750", "20|10875", "30|9400", "~|29025"}},
      // ... ROLLUP(a, b): (a, b), (a), ()
      {"SELECT DEPTNO, JOB, COUNT(*) FROM EMP WHERE DEPTNO = 10 GROUP BY ROLLUP(DEPTNO, JOB) ORDER BY DEPTNO, JOB",
       {"10|CLERK|1", "10|MANAGER|1", "10|PRESIDENT|1", "10|~|3", "~|~|3"}},
      // ... CUBE(a, b): every combination, (a, b), (a), (b), ()
      {"SELECT DEPTNO, JOB, COUNT(*) FROM EMP WHERE DEPTNO IN (10, 20) AND JOB IN ('CLERK', 'MANAGER') GROUP BY CUBE(DEPTNO, JOB) "
       "ORDER BY DEPTNO, JOB",
       {"10|CLERK|1", "10|MANAGER|1", "10|~|2", "20|CLERK|2", "20|MANAGER|1", "20|~|3", "~|CLERK|3", "~|MANAGER|2", "~|~|5"}},
      // SELECT, grouping_sets_clause: only the sets named, () the grand total
      {"SELECT DEPTNO, JOB, COUNT(*) FROM EMP WHERE DEPTNO = 10 GROUP BY GROUPING SETS ((DEPTNO), (JOB), ()) ORDER BY DEPTNO, JOB",
       {"10|~|3", "~|CLERK|1", "~|MANAGER|1", "~|PRESIDENT|1", "~|~|3"}},
      // ... a ROLLUP inside GROUPING SETS gives its sets
      {"SELECT DEPTNO, JOB, COUNT(*) FROM EMP WHERE DEPTNO = 10 GROUP BY GROUPING SETS (ROLLUP(DEPTNO), (DEPTNO, JOB)) ORDER BY DEPTNO, JOB",
       {"10|CLERK|1", "10|MANAGER|1", "10|PRESIDENT|1", "10|~|3", "~|~|3"}},
      // SELECT, group_by_clause: a concatenated grouping crosses its elements' sets (no grand total here)
      {"SELECT DEPTNO, JOB, COUNT(*) FROM EMP WHERE DEPTNO = 10 GROUP BY DEPTNO, ROLLUP(JOB) ORDER BY DEPTNO, JOB",
       {"10|CLERK|1", "10|MANAGER|1", "10|PRESIDENT|1", "10|~|3"}},
      {"SELECT DEPTNO, JOB, COUNT(*) FROM EMP WHERE DEPTNO = 10 AND JOB = 'CLERK' GROUP BY ROLLUP(DEPTNO), ROLLUP(JOB) ORDER BY DEPTNO, JOB",
       {"10|CLERK|1", "10|~|1", "~|CLERK|1", "~|~|1"}},
      // ... a composite column, (a, b) in ROLLUP, is rolled up as one
      {"SELECT DEPTNO, JOB, COUNT(*) FROM EMP WHERE DEPTNO = 10 GROUP BY ROLLUP((DEPTNO, JOB)) ORDER BY DEPTNO, JOB",
       {"10|CLERK|1", "10|MANAGER|1", "10|PRESIDENT|1", "~|~|3"}},
      // ... an expression over a column rolled up sees the NULL
      {"SELECT NVL(TO_CHAR(DEPTNO), 'ALL'), SUM(SAL) FROM EMP GROUP BY ROLLUP(DEPTNO) ORDER BY 1",
       {"10|8750", "20|10875", "30|9400", "ALL|29025"}},
      // ... an aggregate of a column rolled up reads the rows' values, not the NULL shown
      {"SELECT DEPTNO, SUM(DEPTNO), COUNT(DEPTNO) FROM EMP GROUP BY ROLLUP(DEPTNO) HAVING COUNT(DEPTNO) > 5 ORDER BY DEPTNO",
       {"30|180|6", "~|310|14"}},
      // ... an aggregate not selected orders the rows, the grand total last
      {"SELECT DEPTNO FROM EMP GROUP BY ROLLUP(DEPTNO) ORDER BY SUM(SAL)", {"10", "30", "20", "~"}},
  });
}

TEST_F(GroupSets, GroupingFunctionsTellTheGroupingsApart) {
  check({
      // GROUPING: 1 for the NULL standing for all values, 0 for a NULL of the
      // rows (COMM of department 30: 300, 500, 1400, 0 and two NULLs)
      {"SELECT COMM, GROUPING(COMM), COUNT(*) FROM EMP WHERE DEPTNO = 30 GROUP BY ROLLUP(COMM) ORDER BY GROUPING(COMM), COMM",
       {"0|0|1", "300|0|1", "500|0|1", "1400|0|1", "~|0|2", "~|1|6"}},
      // ... the page's example: DECODE of GROUPING names the superaggregate rows
      {"SELECT DECODE(GROUPING(D.DNAME), 1, 'All Departments', D.DNAME) AS DEPARTMENT, DECODE(GROUPING(E.JOB), 1, 'All Jobs', E.JOB) AS JOB, "
       "COUNT(*) FROM EMP E, DEPT D WHERE D.DEPTNO = E.DEPTNO AND D.DEPTNO = 10 GROUP BY ROLLUP(D.DNAME, E.JOB) ORDER BY DEPARTMENT, JOB",
       {"ACCOUNTING|All Jobs|3", "ACCOUNTING|CLERK|1", "ACCOUNTING|MANAGER|1", "ACCOUNTING|PRESIDENT|1", "All Departments|All Jobs|3"}},
      // GROUPING_ID: the GROUPING bits of its arguments, the first the highest
      {"SELECT DEPTNO, JOB, GROUPING_ID(DEPTNO, JOB) FROM EMP WHERE DEPTNO = 10 AND JOB = 'CLERK' GROUP BY CUBE(DEPTNO, JOB) ORDER BY 3",
       {"10|CLERK|0", "10|~|1", "~|CLERK|2", "~|~|3"}},
      // GROUP_ID: duplicate groupings are kept, numbered from 0
      {"SELECT DEPTNO, COUNT(*), GROUP_ID() FROM EMP GROUP BY GROUPING SETS ((DEPTNO), (DEPTNO)) ORDER BY DEPTNO, 3",
       {"10|3|0", "10|3|1", "20|5|0", "20|5|1", "30|6|0", "30|6|1"}},
      // ... the page's own form: a column before ROLLUP of itself repeats a grouping; HAVING GROUP_ID() < 1 drops it
      {"SELECT DEPTNO, JOB, COUNT(*), GROUP_ID() FROM EMP WHERE DEPTNO = 10 GROUP BY DEPTNO, ROLLUP(DEPTNO, JOB) ORDER BY JOB, 4",
       {"10|CLERK|1|0", "10|MANAGER|1|0", "10|PRESIDENT|1|0", "10|~|3|0", "10|~|3|1"}},
      {"SELECT DEPTNO, JOB, COUNT(*) FROM EMP WHERE DEPTNO = 10 GROUP BY DEPTNO, ROLLUP(DEPTNO, JOB) HAVING GROUP_ID() < 1 ORDER BY JOB",
       {"10|CLERK|1", "10|MANAGER|1", "10|PRESIDENT|1", "10|~|3"}},
      // ... a grouping function orders the rows without being selected
      {"SELECT DEPTNO, JOB, SUM(SAL) FROM EMP WHERE DEPTNO = 10 GROUP BY ROLLUP(DEPTNO, JOB) ORDER BY GROUPING_ID(DEPTNO, JOB) DESC, JOB",
       {"~|~|8750", "10|~|8750", "10|CLERK|1300", "10|MANAGER|2450", "10|PRESIDENT|5000"}},
      // SELECT, HAVING: the condition holds for the rows of every grouping
      {"SELECT DEPTNO, SUM(SAL) FROM EMP GROUP BY ROLLUP(DEPTNO) HAVING SUM(SAL) > 9000 ORDER BY DEPTNO", {"20|10875", "30|9400", "~|29025"}},
      {"SELECT DEPTNO, SUM(SAL) FROM EMP GROUP BY ROLLUP(DEPTNO) HAVING GROUPING(DEPTNO) = 1", {"~|29025"}},
      {"SELECT DEPTNO, SUM(SAL) FROM EMP GROUP BY ROLLUP(DEPTNO) HAVING DEPTNO IS NULL", {"~|29025"}},
      // GROUPING in a plain GROUP BY: every row a regular one
      {"SELECT DEPTNO, GROUPING(DEPTNO) FROM EMP GROUP BY DEPTNO ORDER BY DEPTNO", {"10|0", "20|0", "30|0"}},
  });
}

TEST_F(GroupSets, GroupingsWorkWithJoinsViewsWindowsAndSetOperators) {
  check({
      // a join's columns as grouping expressions
      {"SELECT D.DNAME, SUM(E.SAL) FROM EMP E JOIN DEPT D ON D.DEPTNO = E.DEPTNO GROUP BY ROLLUP(D.DNAME) ORDER BY D.DNAME",
       {"ACCOUNTING|8750", "RESEARCH|10875", "SALES|9400", "~|29025"}},
      // ... an outer join by (+): department 40 has no employee, COUNT of its column 0
      {"SELECT D.DNAME, COUNT(E.EMPNO) FROM DEPT D, EMP E WHERE E.DEPTNO(+) = D.DEPTNO GROUP BY ROLLUP(D.DNAME) ORDER BY D.DNAME",
       {"ACCOUNTING|3", "OPERATIONS|0", "RESEARCH|5", "SALES|6", "~|14"}},
      {"SELECT D.LOC, COUNT(*) FROM EMP E, DEPT D WHERE D.DEPTNO = E.DEPTNO AND E.SAL >= 3000 GROUP BY CUBE(D.LOC) ORDER BY D.LOC",
       {"DALLAS|2", "NEW YORK|1", "~|3"}},
      // Aggregate Functions, DISTINCT: the grand total counts distinct values of all rows, not the subtotals' sum
      {"SELECT DEPTNO, COUNT(DISTINCT JOB) FROM EMP GROUP BY ROLLUP(DEPTNO) ORDER BY DEPTNO", {"10|3", "20|3", "30|3", "~|5"}},
      // Analytic Functions: computed over the grouped rows, superaggregates included
      {"SELECT DEPTNO, SUM(SAL), RANK() OVER (ORDER BY SUM(SAL) DESC) FROM EMP GROUP BY ROLLUP(DEPTNO) ORDER BY DEPTNO",
       {"10|8750|4", "20|10875|2", "30|9400|3", "~|29025|1"}},
      // a dictionary view: the grand total counts all its rows
      {"SELECT COUNT(*) FROM (SELECT OBJECT_TYPE, COUNT(*) C FROM USER_OBJECTS GROUP BY ROLLUP(OBJECT_TYPE)) "
       "WHERE OBJECT_TYPE IS NULL AND C = (SELECT COUNT(*) FROM USER_OBJECTS)",
       {"1"}},
      // ... a window partitioned by GROUPING: each level's rows apart
      {"SELECT DEPTNO, SUM(SAL), SUM(SUM(SAL)) OVER (PARTITION BY GROUPING(DEPTNO)) FROM EMP GROUP BY ROLLUP(DEPTNO) ORDER BY DEPTNO",
       {"10|8750|29025", "20|10875|29025", "30|9400|29025", "~|29025|29025"}},
      // an inline view of a CUBE: 9 (DEPTNO, JOB) pairs, 3 departments, 5 jobs and the total
      {"SELECT COUNT(*) FROM (SELECT DEPTNO, JOB, SUM(SAL) FROM EMP GROUP BY CUBE(DEPTNO, JOB))", {"18"}},
      // ROWNUM Pseudocolumn: the rows are numbered and chosen before they are grouped
      // (the first five in the stored order: SMITH 20, ALLEN 30, WARD 30, JONES 20, MARTIN 30)
      {"SELECT DEPTNO, COUNT(*) FROM EMP WHERE ROWNUM <= 5 GROUP BY ROLLUP(DEPTNO) ORDER BY DEPTNO", {"20|2", "30|3", "~|5"}},
      // a WITH query of a ROLLUP, and ROLLUP in subqueries of conditions
      {"WITH T AS (SELECT DEPTNO, SUM(SAL) S FROM EMP GROUP BY ROLLUP(DEPTNO)) SELECT COUNT(*), SUM(S), COUNT(DEPTNO) FROM T", {"4|58050|3"}},
      {"SELECT COUNT(*) FROM DEPT WHERE DEPTNO IN (SELECT DEPTNO FROM EMP GROUP BY ROLLUP(DEPTNO))", {"3"}},
      {"SELECT ENAME FROM EMP WHERE SAL = (SELECT MAX(MAX(SAL)) FROM EMP GROUP BY DEPTNO)", {"KING"}},
      // a set operator around a ROLLUP
      {"SELECT DEPTNO, SUM(SAL) FROM EMP GROUP BY ROLLUP(DEPTNO) UNION ALL SELECT 99, 0 FROM DUAL ORDER BY 1",
       {"10|8750", "20|10875", "30|9400", "99|0", "~|29025"}},
      // DISTINCT and the row limit apply to the rows of all groupings
      {"SELECT DISTINCT COUNT(*) FROM EMP GROUP BY GROUPING SETS ((DEPTNO), (DEPTNO)) ORDER BY 1", {"3", "5", "6"}},
      {"SELECT DEPTNO, SUM(SAL) FROM EMP GROUP BY ROLLUP(DEPTNO) ORDER BY 2 DESC FETCH FIRST 2 ROWS ONLY", {"~|29025", "20|10875"}},
      // a scalar subquery of the select list reads the grouping column, NULL in the total
      {"SELECT DEPTNO, (SELECT DNAME FROM DEPT D WHERE D.DEPTNO = E.DEPTNO), COUNT(*) FROM EMP E GROUP BY ROLLUP(DEPTNO) ORDER BY DEPTNO",
       {"10|ACCOUNTING|3", "20|RESEARCH|5", "30|SALES|6", "~|~|14"}},
      // Hierarchical Queries: the walk's rows are grouped like any other rows
      {"SELECT LEVEL, COUNT(*) FROM DUAL CONNECT BY LEVEL <= 3 GROUP BY ROLLUP(LEVEL) ORDER BY 1", {"1|1", "2|1", "3|1", "~|3"}},
      {"SELECT DEPTNO, COUNT(*) FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR GROUP BY CUBE(DEPTNO) ORDER BY 1",
       {"10|3", "20|5", "30|6", "~|14"}},
  });
}

TEST_F(GroupSets, NestedAggregatesAggregateTheGroups) {
  check({
      // Aggregate Functions: the inner aggregate for each group, the outer one over those values
      {"SELECT MAX(COUNT(*)) FROM EMP GROUP BY DEPTNO", {"6"}},
      // ... the page's example: the average of the departments' highest salaries (5000, 3000, 2850)
      {"SELECT ROUND(AVG(MAX(SAL)), 2) FROM EMP GROUP BY DEPTNO", {"3616.67"}},
      {"SELECT SUM(MAX(SAL)), MIN(SUM(SAL)), COUNT(COUNT(*)) FROM EMP GROUP BY DEPTNO", {"10850|8750|3"}},
      {"SELECT MAX(COUNT(*)) FROM EMP WHERE JOB <> 'CLERK' GROUP BY DEPTNO", {"5"}},
      // HAVING chooses the groups the outer aggregate reads
      {"SELECT COUNT(COUNT(*)), SUM(SUM(SAL)) FROM EMP GROUP BY DEPTNO HAVING COUNT(*) > 3", {"2|20275"}},
      // over the rows of a ROLLUP: the grand total is one of them
      {"SELECT MAX(SUM(SAL)) FROM EMP GROUP BY ROLLUP(DEPTNO)", {"29025"}},
      // ORA-00978: nested group function without GROUP BY
      {"SELECT MAX(COUNT(*)) FROM EMP", {}, 978},
      // ORA-00935: group function is nested too deeply (one level of nesting; none in HAVING)
      {"SELECT MAX(MIN(COUNT(*))) FROM EMP GROUP BY DEPTNO", {}, 935},
      {"SELECT AVG(MAX(SAL)) FROM EMP GROUP BY DEPTNO HAVING AVG(MAX(SAL)) > 3000", {}, 935},
      // ORA-00937: beside a nested aggregate, a grouping column or a plain aggregate is no single-group value
      {"SELECT DEPTNO, SUM(MAX(SAL)) FROM EMP GROUP BY DEPTNO", {}, 937},
      {"SELECT COUNT(*), MAX(COUNT(*)) FROM EMP GROUP BY DEPTNO", {}, 937},
  });
}

TEST_F(GroupSets, GroupingRulesRaiseOraclesErrors) {
  QStringList terms;
  for (int i = 1; i <= 1001; ++i) terms << QStringLiteral("SAL + %1").arg(i);
  const QString most = terms.mid(0, 1000).join(QStringLiteral(", ")), over = terms.join(QStringLiteral(", "));
  // ORA-00962: too many group-by or order-by expressions (more than 1000), counted as written
  expectAnswer(QStringLiteral("SELECT COUNT(*) FROM (SELECT COUNT(*) FROM EMP GROUP BY %1)").arg(most), {"12"});
  expectAnswer(QStringLiteral("SELECT COUNT(*) FROM EMP GROUP BY %1").arg(over), {}, 962);
  check({
      // ORA-00979: an expression is grouped when some grouping set holds it, else not a GROUP BY expression
      {"SELECT DEPTNO, JOB, COUNT(*) FROM EMP WHERE DEPTNO = 10 GROUP BY GROUPING SETS ((DEPTNO), (JOB)) ORDER BY DEPTNO, JOB",
       {"10|~|3", "~|CLERK|1", "~|MANAGER|1", "~|PRESIDENT|1"}},
      {"SELECT DEPTNO, JOB, SUM(SAL) FROM EMP GROUP BY ROLLUP(DEPTNO)", {}, 979},
      {"SELECT ENAME, COUNT(*) FROM EMP GROUP BY CUBE(DEPTNO, JOB)", {}, 979},
      {"SELECT DEPTNO, COUNT(*) FROM EMP GROUP BY ROLLUP(DEPTNO) HAVING JOB = 'CLERK'", {}, 979},
      {"SELECT DEPTNO, COUNT(*) FROM EMP GROUP BY ROLLUP(DEPTNO) ORDER BY JOB", {}, 979},
      // GROUPING: its expression must match one of the GROUP BY clause (ORA-00979 otherwise)
      {"SELECT GROUPING(ENAME), COUNT(*) FROM EMP GROUP BY ROLLUP(DEPTNO)", {}, 979},
      // ORA-30481: GROUPING, GROUPING_ID, and GROUP_ID cannot be used without GROUP BY
      {"SELECT GROUPING(DEPTNO) FROM EMP", {}, 30481},
      {"SELECT GROUP_ID() FROM EMP", {}, 30481},
      // ORA-00934: group function is not allowed here (a grouping function in WHERE)
      {"SELECT COUNT(*) FROM EMP WHERE GROUPING(DEPTNO) = 0 GROUP BY ROLLUP(DEPTNO)", {}, 934},
  });
}

TEST_F(GroupSets, InsertSelectKeepsTheSuperaggregateRows) {
  run(QStringLiteral("CREATE TABLE KX_TOTALS (DEPTNO NUMBER(2), TOTAL NUMBER)"));
  // INSERT ... SELECT takes the query's rows as they are, the grand total's NULL included
  run(QStringLiteral("INSERT INTO KX_TOTALS SELECT DEPTNO, SUM(SAL) FROM EMP GROUP BY ROLLUP(DEPTNO)"));
  expectAnswer(QStringLiteral("SELECT DEPTNO, TOTAL FROM KX_TOTALS ORDER BY DEPTNO"), {"10|8750", "20|10875", "30|9400", "~|29025"});
}

// PL/SQL's static SQL runs through the same front-end: a cursor FOR loop
// reads the superaggregate row, and a procedure with a nested aggregate compiles.
TEST_F(GroupSets, PlSqlReadsGroupingSetsAndNestedAggregates) {
  EXPECT_EQ(kx::db::test::blockAnswer(conn, "DECLARE n NUMBER := 0; BEGIN FOR r IN (SELECT DEPTNO, SUM(SAL) S FROM EMP GROUP BY "
                                            "ROLLUP(DEPTNO)) LOOP IF r.DEPTNO IS NULL THEN n := r.S; END IF; END LOOP; :R := TO_CHAR(n); END;"),
            QStringLiteral("29025"));
  run(QStringLiteral("CREATE OR REPLACE FUNCTION KX_MOST RETURN NUMBER IS n NUMBER; BEGIN "
                     "SELECT MAX(COUNT(*)) INTO n FROM EMP GROUP BY DEPTNO; RETURN n; END;"));
  expectAnswer(QStringLiteral("SELECT KX_MOST() FROM DUAL"), {"6"});
}

// What the generator does not take with grouping sets is refused by name
// (ORA-03001), never answered by the older translation's store.
TEST_F(GroupSets, FormsNotTakenAreRefusedByName) {
  QStringList cols;
  for (int i = 0; i < 13; ++i) cols << QStringLiteral("SAL + %1").arg(i);
  for (const QString& sql : {
           // 2^13 grouping sets
           QStringLiteral("SELECT COUNT(*) FROM EMP GROUP BY CUBE(%1)").arg(cols.join(QStringLiteral(", "))),
       }) {
    SCOPED_TRACE(sql.toStdString());
    const QString m = kx::db::test::messageOn(conn, sql);
    EXPECT_TRUE(m.startsWith(QLatin1String("ORA-03001"))) << m.toStdString();
  }
}

}  // namespace
