// ROWNUM beside grouping, analytic functions and in changes, run by the
// stand-in's front-end with Oracle's numbering: a row's number is given as
// it passes the WHERE clause, before sorting and aggregation (SQL Language
// Reference, "ROWNUM Pseudocolumn"). The sample's rows come from a full
// scan in the order they were inserted: SMITH, ALLEN, WARD, JONES, MARTIN,
// BLAKE, CLARK, SCOTT, KING, TURNER, ADAMS, JAMES, FORD, MILLER.
#include "simfixture.h"
#include "frontcatalog.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

struct RownumCase {
  QString sql;
  QStringList rows;   // fields joined by "|", NULL as "~"
};

class RownumRules : public SampleDb {
 protected:
  void check(const std::vector<RownumCase>& cases) {
    for (const RownumCase& c : cases) {
      SCOPED_TRACE(c.sql.toStdString());
      expectAnswer(c.sql, c.rows);
    }
  }
};

}  // namespace

TEST_F(RownumRules, NumbersComeBeforeGroupingAndWindows) {
  check({
      // ROWNUM Pseudocolumn: numbers are given before aggregation: the first five rows, then grouped
      {"SELECT DEPTNO, COUNT(*) FROM EMP WHERE ROWNUM <= 5 GROUP BY DEPTNO ORDER BY DEPTNO", {"20|2", "30|3"}},
      // ... an aggregate of ROWNUM counts the rows that passed the WHERE clause
      {"SELECT COUNT(*), MAX(ROWNUM), MIN(ROWNUM) FROM EMP WHERE DEPTNO = 30", {"6|6|1"}},
      {"SELECT DEPTNO, MAX(ROWNUM) FROM EMP WHERE ROWNUM < 8 GROUP BY DEPTNO HAVING COUNT(*) > 1 ORDER BY 1", {"20|4", "30|6"}},
      // ... and before analytic functions: the window sees the numbered rows only
      {"SELECT ENAME, RANK() OVER (ORDER BY SAL DESC) FROM EMP WHERE ROWNUM <= 4 ORDER BY 2", {"JONES|1", "ALLEN|2", "WARD|3", "SMITH|4"}},
      {"SELECT ROWNUM, ENAME, ROW_NUMBER() OVER (ORDER BY ENAME DESC) FROM EMP WHERE DEPTNO = 10 ORDER BY 1",
       {"1|CLARK|3", "2|KING|2", "3|MILLER|1"}},
      // ... sorting comes after numbering
      {"SELECT ROWNUM, ENAME, SUM(SAL) OVER () FROM EMP WHERE DEPTNO = 10 ORDER BY ENAME DESC", {"3|MILLER|8750", "2|KING|8750", "1|CLARK|8750"}},
  });
}

TEST_F(RownumRules, ChangesNumberTheRowsTheyChange) {
  // ROWNUM Pseudocolumn: "UPDATE my_table SET column1 = ROWNUM" gives each row a number of its own
  run(QStringLiteral("UPDATE EMP SET COMM = ROWNUM WHERE DEPTNO = 10"));
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME, COMM FROM EMP WHERE DEPTNO = 10 ORDER BY EMPNO")), (QStringList{"CLARK|1", "KING|2", "MILLER|3"}));
  run(QStringLiteral("UPDATE EMP SET COMM = ROWNUM * 10, MGR = ROWNUM"));
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME, COMM, MGR FROM EMP WHERE ENAME IN ('SMITH', 'MILLER', 'KING') ORDER BY EMPNO")),
            (QStringList{"SMITH|10|1", "KING|90|9", "MILLER|140|14"}));
  // ... a condition on ROWNUM chooses the first rows the other conditions pass
  run(QStringLiteral("UPDATE EMP SET SAL = SAL + 1 WHERE ROWNUM = 1"));
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME, SAL FROM EMP WHERE EMPNO IN (7369, 7499) ORDER BY EMPNO")), (QStringList{"SMITH|801", "ALLEN|1600"}));
  run(QStringLiteral("DELETE FROM EMP WHERE DEPTNO = 30 AND ROWNUM <= 2"));
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME FROM EMP WHERE DEPTNO = 30 ORDER BY EMPNO")), (QStringList{"MARTIN", "BLAKE", "TURNER", "JAMES"}));
  // ... ROWNUM > 1 is never true: nothing is deleted
  run(QStringLiteral("DELETE FROM EMP WHERE ROWNUM > 1"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP")), QStringLiteral("12"));
  // INSERT ... SELECT: the query's own numbers
  run(QStringLiteral("INSERT INTO DEPT (DEPTNO, DNAME, LOC) SELECT ROWNUM + 50, ENAME, 'X' FROM EMP WHERE DEPTNO = 10"));
  EXPECT_EQ(rows(QStringLiteral("SELECT DEPTNO, DNAME FROM DEPT WHERE DEPTNO > 50 ORDER BY 1")), (QStringList{"51|CLARK", "52|KING", "53|MILLER"}));
}

TEST_F(RownumRules, CorrelatedSubqueriesNumberTheirOwnRows) {
  check({
      // ROWNUM Pseudocolumn: each run of a subquery numbers the rows it selects from 1
      {"SELECT D.DNAME, (SELECT E.ENAME FROM EMP E WHERE E.DEPTNO = D.DEPTNO AND ROWNUM = 1) FROM DEPT D ORDER BY D.DEPTNO",
       {"ACCOUNTING|CLARK", "RESEARCH|SMITH", "SALES|ALLEN", "OPERATIONS|~"}},
      {"SELECT D.DNAME, (SELECT COUNT(*) FROM EMP E WHERE E.DEPTNO = D.DEPTNO AND ROWNUM <= 2) FROM DEPT D ORDER BY D.DEPTNO",
       {"ACCOUNTING|2", "RESEARCH|2", "SALES|2", "OPERATIONS|0"}},
      {"SELECT D.DNAME FROM DEPT D WHERE EXISTS (SELECT 1 FROM EMP E WHERE E.DEPTNO = D.DEPTNO AND E.JOB = 'CLERK' AND ROWNUM < 2) ORDER BY 1",
       {"ACCOUNTING", "RESEARCH", "SALES"}},
  });
}

// The forms above run through the front-end's own generator.
TEST(RownumGenerator, GeneratesRownumWithGroupingWindowsAndChanges) {
  for (const char* sql : {
           "SELECT DEPTNO, COUNT(*) FROM EMP WHERE ROWNUM <= 5 GROUP BY DEPTNO",
           "SELECT ROWNUM, ENAME, RANK() OVER (ORDER BY SAL) FROM EMP",
           "UPDATE EMP SET COMM = ROWNUM WHERE DEPTNO = 10",
           "DELETE FROM EMP WHERE DEPTNO = 30 AND ROWNUM <= 2",
           "INSERT INTO DEPT (DEPTNO, DNAME) SELECT ROWNUM, ENAME FROM EMP WHERE DEPTNO = 10",
           "SELECT D.DNAME, (SELECT COUNT(*) FROM EMP E WHERE E.DEPTNO = D.DEPTNO AND ROWNUM <= 2) FROM DEPT D",
           "SELECT D.DNAME, (SELECT E.ENAME FROM EMP E WHERE E.DEPTNO = D.DEPTNO AND ROWNUM = 1) FROM DEPT D",
       }) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(kx::db::test::notGenerated(QString::fromLatin1(sql)), "");
  }
}
