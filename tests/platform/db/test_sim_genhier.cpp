// Hierarchical queries through the SQL front-end's generator: the
// conditions of START WITH and CONNECT BY and the expressions on the walk's
// rows follow Oracle's conversion and comparison rules, a join is made
// before the walk and the WHERE clause's other conditions after it, and
// hierarchical queries run inside subqueries and inline views.
// EMP and DEPT are SCOTT's sample tables.
#include "simfixture.h"

using kx::db::test::SampleDb;

namespace {

struct Row {
  const char* sql;
  QStringList want;   // rows, fields joined by "|", NULL as "~"
  int error;          // or Oracle's error
  bool anyOrder;
};

class GenHier : public SampleDb {
 protected:
  void expect(const Row& r) { expectAnswer(QString::fromUtf8(r.sql), r.want, r.error, r.anyOrder); }
};

}  // namespace

// The conditions of the walk are Oracle's: text compared with a number is
// converted to a number, '' is NULL, and a failed conversion is an error.
TEST_F(GenHier, ConditionsFollowOraclesRules) {
  const Row rows[] = {
      // SQL Language Reference, "Implicit Data Conversion": a character value compared with a
      // NUMBER is converted to NUMBER; 'KING' is no number (Error Messages, ORA-01722)
      {"SELECT COUNT(*) FROM EMP START WITH ENAME = 7839 CONNECT BY PRIOR EMPNO = MGR", {}, 1722, false},
      {"SELECT COUNT(*) FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR AND ENAME = 7566", {}, 1722, false},
      // ... and a text literal of digits is taken as the number
      {"SELECT ENAME FROM EMP START WITH EMPNO = '7566' CONNECT BY PRIOR EMPNO = MGR AND SAL > '2000'", {"JONES", "SCOTT", "FORD"}, 0, false},
      // SQL Language Reference, "Nulls": a character value of length zero is NULL
      {"SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 3 AND NVL('', 'x') = 'x'", {"1", "2", "3"}, 0, false},
      {"SELECT COUNT(*) FROM EMP START WITH MGR IS NULL AND TRIM('  ') IS NULL CONNECT BY PRIOR EMPNO = MGR", {"14"}, 0, false},
      // SYS_CONNECT_BY_PATH of a number: the number's text (SQL Language Reference, SYS_CONNECT_BY_PATH)
      {"SELECT SYS_CONNECT_BY_PATH(EMPNO, '/') FROM EMP WHERE CONNECT_BY_ISLEAF = 1 START WITH EMPNO = 7566 CONNECT BY PRIOR EMPNO = MGR",
       {"/7566/7788/7876", "/7566/7902/7369"}, 0, false},
      // LEVEL in START WITH is the root's, 1; in CONNECT BY the child's (Hierarchical Queries)
      {"SELECT ENAME FROM EMP START WITH LEVEL = 1 AND ENAME = 'BLAKE' CONNECT BY PRIOR EMPNO = MGR AND LEVEL < 2", {"BLAKE"}, 0, false},
      // a bind in CONNECT BY; the row generator of DUAL (LEVEL Pseudocolumn)
      {"SELECT SUM(LEVEL) FROM DUAL CONNECT BY LEVEL <= 100", {"5050"}, 0, false},
  };
  for (const Row& r : rows) expect(r);
}

// Oracle's errors for the hierarchical functions where they are not taken.
TEST_F(GenHier, HierarchicalFunctionErrors) {
  const Row rows[] = {
      // Error Messages, ORA-30004: a value holding the separator ('A' in 'BLAKE', 'CLARK', ...)
      {"SELECT SYS_CONNECT_BY_PATH(ENAME, 'A') FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR", {}, 30004, false},
      // ... a separator no value holds
      {"SELECT SYS_CONNECT_BY_PATH(ENAME, ' > ') FROM EMP WHERE LEVEL = 3 AND ENAME LIKE 'S%' START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR",
       {" > KING > JONES > SCOTT"}, 0, false},
      // Error Messages, ORA-30002: SYS_CONNECT_BY_PATH function is not allowed here (WHERE, START WITH)
      {"SELECT ENAME FROM EMP WHERE SYS_CONNECT_BY_PATH(ENAME, '/') = '/KING' START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR", {}, 30002, false},
      {"SELECT ENAME FROM EMP START WITH SYS_CONNECT_BY_PATH(ENAME, '/') = '/KING' CONNECT BY PRIOR EMPNO = MGR", {}, 30002, false},
      // ORA-30930: NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn
      {"SELECT ENAME, CONNECT_BY_ISCYCLE FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR", {}, 30930, false},
  };
  for (const Row& r : rows) expect(r);
}

// A join in the FROM clause is made before the walk; the WHERE clause's
// join conditions too, its other conditions after the walk on its rows
// (SQL Language Reference, "Hierarchical Queries").
TEST_F(GenHier, JoinsComeFirstAndOtherConditionsLast) {
  const Row rows[] = {
      // KING (NEW YORK) is the root; the DALLAS rows are kept after the walk with their levels
      {"SELECT E.ENAME, LEVEL FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND D.LOC = 'DALLAS' START WITH E.MGR IS NULL "
       "CONNECT BY PRIOR E.EMPNO = E.MGR ORDER SIBLINGS BY E.ENAME",
       {"JONES|2", "FORD|3", "SMITH|4", "SCOTT|3", "ADAMS|4"}, 0, false},
      {"SELECT E.ENAME, D.DNAME, SYS_CONNECT_BY_PATH(D.LOC, '>') FROM EMP E JOIN DEPT D ON D.DEPTNO = E.DEPTNO START WITH E.ENAME = 'JONES' "
       "CONNECT BY PRIOR E.EMPNO = E.MGR ORDER SIBLINGS BY E.ENAME DESC",
       {"JONES|RESEARCH|>DALLAS", "SCOTT|RESEARCH|>DALLAS>DALLAS", "ADAMS|RESEARCH|>DALLAS>DALLAS>DALLAS", "FORD|RESEARCH|>DALLAS>DALLAS",
        "SMITH|RESEARCH|>DALLAS>DALLAS>DALLAS"},
       0, false},
      // CONNECT BY on the joined rows: a child is a row whose department's manager rule holds
      {"SELECT E.ENAME, CONNECT_BY_ROOT D.DNAME FROM EMP E, DEPT D WHERE D.DEPTNO = E.DEPTNO START WITH E.ENAME = 'BLAKE' "
       "CONNECT BY PRIOR E.EMPNO = E.MGR AND D.DNAME = 'SALES' AND E.SAL > 1500",
       {"BLAKE|SALES", "ALLEN|SALES"}, 0, true},
  };
  for (const Row& r : rows) expect(r);
}

// Hierarchical queries in subqueries and inline views, with the rules of
// each place: a scalar subquery of several rows is ORA-01427.
TEST_F(GenHier, InSubqueriesAndInlineViews) {
  const Row rows[] = {
      // Error Messages, ORA-01427: single-row subquery returns more than one row
      {"SELECT (SELECT ENAME FROM EMP START WITH EMPNO = 7566 CONNECT BY PRIOR EMPNO = MGR) FROM DUAL", {}, 1427, false},
      // SQL Language Reference, Scalar Subquery Expressions: one row, its value
      {"SELECT (SELECT ENAME FROM EMP WHERE LEVEL = 3 START WITH EMPNO = 7566 CONNECT BY PRIOR EMPNO = MGR AND ENAME <> 'FORD') FROM DUAL",
       {"ADAMS"}, 0, false},
      // a correlated one: the root is the outer row's
      {"SELECT D.DNAME, (SELECT COUNT(*) FROM EMP E START WITH E.EMPNO = (SELECT MAX(X.EMPNO) FROM EMP X WHERE X.DEPTNO = D.DEPTNO AND X.JOB = 'MANAGER') "
       "CONNECT BY PRIOR E.EMPNO = E.MGR) FROM DEPT D ORDER BY D.DEPTNO",
       {"ACCOUNTING|2", "RESEARCH|5", "SALES|6", "OPERATIONS|0"}, 0, false},
      // IN (subquery) and EXISTS
      {"SELECT ENAME FROM EMP WHERE EMPNO IN (SELECT EMPNO FROM EMP START WITH ENAME = 'JONES' CONNECT BY PRIOR EMPNO = MGR) ORDER BY ENAME",
       {"ADAMS", "FORD", "JONES", "SCOTT", "SMITH"}, 0, false},
      // an inline view's walk joined to a table
      {"SELECT H.ENAME, D.DNAME FROM (SELECT ENAME, DEPTNO, LEVEL L FROM EMP START WITH ENAME = 'CLARK' CONNECT BY PRIOR EMPNO = MGR) H, DEPT D "
       "WHERE H.DEPTNO = D.DEPTNO AND H.L = 2",
       {"MILLER|ACCOUNTING"}, 0, false},
      // a walk over an inline view's rows
      {"SELECT N, LEVEL FROM (SELECT EMPNO N, MGR M FROM EMP WHERE DEPTNO = 20) START WITH M IS NULL OR M = 7839 CONNECT BY PRIOR N = M",
       {"7566|1", "7788|2", "7876|3", "7902|2", "7369|3"}, 0, false},
  };
  for (const Row& r : rows) expect(r);
}

// The rows of the walk in the query's other clauses: ORDER BY a
// pseudo-column not selected, grouping by LEVEL, ROWNUM in walk order.
TEST_F(GenHier, WalkValuesInTheOtherClauses) {
  const Row rows[] = {
      // SQL Language Reference, LEVEL Pseudocolumn; ORDER BY overrides the hierarchical order
      {"SELECT ENAME FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR ORDER BY LEVEL DESC, ENAME",
       {"ADAMS", "SMITH", "ALLEN", "FORD", "JAMES", "MARTIN", "MILLER", "SCOTT", "TURNER", "WARD", "BLAKE", "CLARK", "JONES", "KING"}, 0, false},
      {"SELECT LEVEL, MAX(SYS_CONNECT_BY_PATH(ENAME, '/')) FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR GROUP BY LEVEL HAVING COUNT(*) > 2 ORDER BY 1",
       {"2|/KING/JONES", "3|/KING/JONES/SCOTT"}, 0, false},
      // ROWNUM Pseudocolumn: rows numbered as they pass WHERE, in the walk's order
      {"SELECT ROWNUM, ENAME FROM EMP WHERE JOB = 'CLERK' START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR",
       {"1|ADAMS", "2|SMITH", "3|JAMES", "4|MILLER"}, 0, false},
      {"SELECT ENAME FROM EMP WHERE ROWNUM <= 3 START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR", {"KING", "JONES", "SCOTT"}, 0, false},
      // CONNECT_BY_ROOT of an expression of the root's columns
      {"SELECT ENAME, CONNECT_BY_ROOT (ENAME || '-' || JOB) FROM EMP WHERE LEVEL = 2 START WITH EMPNO = 7698 CONNECT BY PRIOR EMPNO = MGR",
       {"ALLEN|BLAKE-MANAGER", "WARD|BLAKE-MANAGER", "MARTIN|BLAKE-MANAGER", "TURNER|BLAKE-MANAGER", "JAMES|BLAKE-MANAGER"}, 0, false},
  };
  for (const Row& r : rows) expect(r);
}

// Recursive subquery factoring: a WITH query naming itself, its columns
// typed by the initialization branch, the recursive branch written with
// Oracle's rules (SQL Language Reference, SELECT, "Recursive subquery
// factoring"), and Oracle's errors for the forms it refuses.
TEST_F(GenHier, RecursiveWithQueries) {
  const Row rows[] = {
      {"WITH C (X) AS (SELECT 1 FROM DUAL UNION ALL SELECT X + 1 FROM C WHERE X < 5) SELECT SUM(X), COUNT(*) FROM C", {"15|5"}, 0, false},
      // the organisation chart by a recursive member joined to EMP
      {"WITH R (EMPNO, ENAME, LVL) AS (SELECT EMPNO, ENAME, 1 FROM EMP WHERE MGR IS NULL UNION ALL "
       "SELECT E.EMPNO, E.ENAME, R.LVL + 1 FROM R, EMP E WHERE E.MGR = R.EMPNO) SELECT ENAME, LVL FROM R ORDER BY LVL, ENAME",
       {"KING|1", "BLAKE|2", "CLARK|2", "JONES|2", "ALLEN|3", "FORD|3", "JAMES|3", "MARTIN|3", "MILLER|3", "SCOTT|3", "TURNER|3", "WARD|3",
        "ADAMS|4", "SMITH|4"},
       0, false},
      // SQL Language Reference, "Nulls": '' is NULL in the recursive branch's conditions and results
      {"WITH C (N, S) AS (SELECT 1, 'a' FROM DUAL UNION ALL SELECT N + 1, S || 'a' FROM C WHERE N < 3 AND NVL('', 'y') = 'y') SELECT S FROM C ORDER BY N",
       {"a", "aa", "aaa"}, 0, false},
      {"WITH C (N, S) AS (SELECT 1, 'x' FROM DUAL UNION ALL SELECT N + 1, LTRIM(S, 'x') FROM C WHERE N < 2) SELECT N FROM C WHERE S IS NULL", {"2"}, 0, false},
      // Implicit Data Conversion: a text column of the recursion compared with a number (ORA-01722)
      {"WITH C (N, S) AS (SELECT 1, 'a' FROM DUAL UNION ALL SELECT N + 1, S FROM C WHERE S = 1) SELECT COUNT(*) FROM C", {}, 1722, false},
      // Error Messages, ORA-32039: recursive WITH clause must have column alias list
      {"WITH C AS (SELECT 1 X FROM DUAL UNION ALL SELECT X + 1 FROM C WHERE X < 3) SELECT * FROM C", {}, 32039, false},
      // ORA-32040: recursive WITH clause must use a UNION ALL operation
      {"WITH C (X) AS (SELECT 1 FROM DUAL UNION SELECT X + 1 FROM C WHERE X < 3) SELECT * FROM C", {}, 32040, false},
      // ORA-32043: recursive WITH clause needs an initialization branch
      {"WITH C (X) AS (SELECT X + 1 FROM C WHERE X < 3 UNION ALL SELECT 1 FROM DUAL) SELECT * FROM C", {}, 32043, false},
      // ORA-32486: unsupported operation in recursive branch (aggregate functions, DISTINCT)
      {"WITH C (X) AS (SELECT 1 FROM DUAL UNION ALL SELECT MAX(X) + 1 FROM C WHERE X < 3) SELECT * FROM C", {}, 32486, false},
      {"WITH C (X) AS (SELECT 1 FROM DUAL UNION ALL SELECT DISTINCT X + 1 FROM C WHERE X < 3) SELECT * FROM C", {}, 32486, false},
  };
  for (const Row& r : rows) expect(r);
}
