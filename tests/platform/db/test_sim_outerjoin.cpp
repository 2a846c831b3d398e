// Outer joins written with Oracle's (+) operator: the rows they keep and
// the errors Oracle's rules on the operator give.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

struct OuterCase {
  const char* sql;
  QStringList rows;   // the rows, fields joined by "|", NULL as "~"
  int error;          // or the ORA- code Oracle raises instead
};

class OuterJoinOp : public SampleDb {
 protected:
  void expectAnswers(const std::vector<OuterCase>& cases) {
    for (const OuterCase& c : cases) {
      SCOPED_TRACE(c.sql);
      expectAnswer(QString::fromUtf8(c.sql), c.rows, c.error);
    }
  }
};

}  // namespace

TEST_F(OuterJoinOp, MarkedTablesGiveNullsWhereTheyHaveNoRow) {
  expectAnswers({
      // SQL Language Reference, Joins, Outer Joins: WHERE A.c = B.c(+) returns all rows of A, with
      // NULL for B's columns where no row of B matches (DEPT 40 has no employee)
      {"SELECT D.DNAME, E.ENAME FROM DEPT D, EMP E WHERE D.DEPTNO = E.DEPTNO(+) AND D.DEPTNO = 40", {"OPERATIONS|~"}, 0},
      {"SELECT COUNT(*) FROM DEPT D, EMP E WHERE E.DEPTNO(+) = D.DEPTNO", {"15"}, 0},
      {"SELECT D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO(+) = D.DEPTNO AND E.EMPNO IS NULL", {"OPERATIONS"}, 0},
      // the select list's * keeps the FROM clause's order of tables
      {"SELECT * FROM DEPT D, EMP E WHERE D.DEPTNO = E.DEPTNO(+) AND D.DEPTNO = 40", {"40|OPERATIONS|BOSTON|~|~|~|~|~|~|~|~"}, 0},
      // ... a condition comparing B's column with a constant takes (+) to keep A's rows for
      // which nulls were made; without it the answer is that of a simple join
      {"SELECT D.DNAME, E.ENAME FROM DEPT D, EMP E WHERE E.DEPTNO(+) = D.DEPTNO AND E.JOB(+) = 'PRESIDENT' ORDER BY 1",
       {"ACCOUNTING|KING", "OPERATIONS|~", "RESEARCH|~", "SALES|~"}, 0},
      {"SELECT D.DNAME, E.ENAME FROM DEPT D, EMP E WHERE E.DEPTNO(+) = D.DEPTNO AND E.JOB = 'PRESIDENT'", {"ACCOUNTING|KING"}, 0},
      // A joined to B and B to C, each outer: a chain
      {"SELECT D.DNAME, E.ENAME, M.ENAME FROM DEPT D, EMP E, EMP M WHERE E.DEPTNO(+) = D.DEPTNO AND M.EMPNO(+) = E.MGR "
       "AND D.DEPTNO IN (10, 40) ORDER BY 1, 2",
       {"ACCOUNTING|CLARK|KING", "ACCOUNTING|KING|~", "ACCOUNTING|MILLER|CLARK", "OPERATIONS|~|~"}, 0},
      // several join conditions between A and B, each with (+)
      {"SELECT D.DNAME, E.ENAME FROM DEPT D, EMP E WHERE E.DEPTNO(+) = D.DEPTNO AND E.SAL(+) > 2900 ORDER BY 1, 2",
       {"ACCOUNTING|KING", "OPERATIONS|~", "RESEARCH|FORD", "RESEARCH|JONES", "RESEARCH|SCOTT", "SALES|~"}, 0},
      // the join inside an inline view and a subquery
      {"SELECT COUNT(*) FROM (SELECT D.DEPTNO FROM DEPT D, EMP E WHERE E.DEPTNO(+) = D.DEPTNO AND E.EMPNO IS NULL)", {"1"}, 0},
      {"SELECT DNAME FROM DEPT X WHERE EXISTS (SELECT 1 FROM DEPT D, EMP E WHERE E.DEPTNO(+) = D.DEPTNO AND E.EMPNO IS NULL AND D.DEPTNO = X.DEPTNO)",
       {"OPERATIONS"}, 0},
  });
}

TEST_F(OuterJoinOp, TheOperatorsRestrictionsGiveOraclesErrors) {
  expectAnswers({
      // SQL Language Reference, Joins, Outer Joins, rules and restrictions on (+), with the Error
      // Messages: ORA-01468 a predicate may reference only one outer-joined table
      {"SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO(+) = D.DEPTNO(+)", {}, 1468},
      // ORA-01416 two tables cannot be outer-joined to each other
      {"SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO(+) = D.DEPTNO AND D.DNAME(+) = E.JOB", {}, 1416},
      // a condition with (+) cannot be combined with another by OR, nor compare a marked column
      // by IN: ORA-01719 outer join operator (+) not allowed in operand of OR or IN
      {"SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO(+) = D.DEPTNO OR D.DEPTNO = 10", {}, 1719},
      {"SELECT D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO(+) = D.DEPTNO AND E.JOB(+) IN ('CLERK', 'MANAGER')", {}, 1719},
      // a marked column compared with a subquery: ORA-01799 a column may not be outer-joined to a subquery
      {"SELECT D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO(+) = D.DEPTNO AND E.SAL(+) = (SELECT MAX(SAL) FROM EMP)", {}, 1799},
      // (+) beside the FROM clause's join syntax: ORA-25156 old style outer join (+) cannot be used with ANSI joins
      {"SELECT E.ENAME FROM EMP E JOIN DEPT D ON E.DEPTNO = D.DEPTNO, BONUS B WHERE B.ENAME(+) = E.ENAME", {}, 25156},
      // in the select list or ORDER BY: ORA-30563 outer join operator (+) is not allowed here
      {"SELECT E.ENAME(+) FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO", {}, 30563},
      {"SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO ORDER BY E.SAL(+)", {}, 30563},
  });
}
