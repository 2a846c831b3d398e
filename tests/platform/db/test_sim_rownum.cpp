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

TEST_F(RownumRules, ConditionsMixingRownumWithColumns) {
  check({
      // ROWNUM Pseudocolumn: a row takes the next number as it passes the WHERE clause; a
      // condition on ROWNUM is met or not by that number, and a row that fails it leaves the
      // number to the next row. ROWNUM < DEPTNO: MILLER would be 14th of department 10
      {"SELECT ENAME FROM EMP WHERE ROWNUM < DEPTNO",
       {"SMITH", "ALLEN", "WARD", "JONES", "MARTIN", "BLAKE", "CLARK", "SCOTT", "KING", "TURNER", "ADAMS", "JAMES", "FORD"}},
      // ... JONES would be 4th (4 < 20 / 5 fails), MARTIN takes 4 instead
      {"SELECT ROWNUM, ENAME FROM EMP WHERE ROWNUM < DEPTNO / 5", {"1|SMITH", "2|ALLEN", "3|WARD", "4|MARTIN", "5|BLAKE"}},
      // ... number 1 waits for the first row of department 10, 2 for one of 20 after it, and so on
      {"SELECT ROWNUM, ENAME FROM EMP WHERE ROWNUM = DEPTNO / 10", {"1|CLARK", "2|SCOTT", "3|TURNER"}},
      // ... OR: the first three rows, then the rows paid more than 2900
      {"SELECT ENAME FROM EMP WHERE ROWNUM <= 3 OR SAL > 2900", {"SMITH", "ALLEN", "WARD", "JONES", "SCOTT", "KING", "FORD"}},
      {"SELECT ENAME FROM EMP WHERE ROWNUM <= 2 AND ROWNUM < DEPTNO", {"SMITH", "ALLEN"}},
      // ... ROWNUM > 1 is never true, whatever else the condition holds
      {"SELECT ENAME FROM EMP WHERE ROWNUM > 1 AND SAL > 0", {}},
      // ... numbers are given before sorting, DISTINCT, grouping and a row limit
      {"SELECT ENAME FROM EMP WHERE ROWNUM < DEPTNO / 5 ORDER BY ENAME", {"ALLEN", "BLAKE", "MARTIN", "SMITH", "WARD"}},
      {"SELECT ENAME FROM EMP WHERE ROWNUM < DEPTNO / 5 ORDER BY ENAME FETCH FIRST 2 ROWS ONLY", {"ALLEN", "BLAKE"}},
      {"SELECT DISTINCT DEPTNO FROM EMP WHERE ROWNUM < DEPTNO / 5 ORDER BY 1", {"20", "30"}},
      {"SELECT DEPTNO, COUNT(*) FROM EMP WHERE ROWNUM < DEPTNO / 5 GROUP BY DEPTNO ORDER BY 1", {"20|1", "30|4"}},
      // ... an inline view's rows in the order it gives them (the clerks: SMITH, ADAMS, JAMES, MILLER)
      {"SELECT ENAME FROM (SELECT ENAME, DEPTNO FROM EMP WHERE JOB = 'CLERK') WHERE ROWNUM < DEPTNO / 5", {"SMITH", "ADAMS", "JAMES"}},
      // ... each run of a correlated subquery numbers its own rows
      {"SELECT D.DNAME, (SELECT COUNT(*) FROM EMP E WHERE E.DEPTNO = D.DEPTNO AND ROWNUM <= D.DEPTNO / 10) FROM DEPT D ORDER BY D.DEPTNO",
       {"ACCOUNTING|1", "RESEARCH|2", "SALES|3", "OPERATIONS|0"}},
      {"SELECT D.DNAME FROM DEPT D WHERE EXISTS (SELECT 1 FROM EMP E WHERE E.DEPTNO = D.DEPTNO AND ROWNUM < E.DEPTNO / 10) ORDER BY 1",
       {"RESEARCH", "SALES"}},
  });
}

TEST_F(RownumRules, JoinsAndViewsAreNumberedBeforeGroupingAndWindows) {
  check({
      // ROWNUM Pseudocolumn: the joined rows are numbered as they pass the WHERE clause, then
      // grouped or windowed (which rows a join makes first is the plan's: the counts are not)
      {"SELECT COUNT(*), MIN(ROWNUM), MAX(ROWNUM) FROM EMP E JOIN DEPT D USING (DEPTNO) WHERE ROWNUM <= 5", {"5|1|5"}},
      {"SELECT COUNT(*) OVER (), ROWNUM FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND ROWNUM <= 2 ORDER BY 2", {"2|1", "2|2"}},
      {"SELECT COUNT(*) FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND ROWNUM <= 3 AND ROWNUM < D.DEPTNO", {"3"}},
      // ... an inline view and a WITH query read in their own order
      {"SELECT DEPTNO, COUNT(*) FROM (SELECT * FROM EMP) WHERE ROWNUM <= 5 GROUP BY DEPTNO ORDER BY DEPTNO", {"20|2", "30|3"}},
      {"WITH W AS (SELECT ENAME, SAL FROM EMP WHERE DEPTNO = 30) SELECT ENAME, RANK() OVER (ORDER BY SAL) FROM W WHERE ROWNUM <= 3 ORDER BY 2, 1",
       {"MARTIN|1", "WARD|1", "ALLEN|3"}},
  });
  // a join that reads an inline view: refused by name rather than numbered some other way
  EXPECT_EQ(errorOf(QStringLiteral("SELECT COUNT(*) FROM EMP E, (SELECT * FROM DEPT) D WHERE E.DEPTNO = D.DEPTNO AND ROWNUM <= 3")), 3001);
}

TEST_F(RownumRules, SequencesDrawForTheRowsKept) {
  // Sequence Pseudocolumns: NEXTVAL is incremented once for each row the outer query block
  // returns, so rows a ROWNUM condition turns away draw nothing
  run(QStringLiteral("CREATE SEQUENCE RS START WITH 1"));
  expectAnswer(QStringLiteral("SELECT RS.NEXTVAL, ENAME FROM EMP WHERE ROWNUM <= 3"), {"1|SMITH", "2|ALLEN", "3|WARD"});
  EXPECT_EQ(one(QStringLiteral("SELECT RS.CURRVAL FROM DUAL")), QStringLiteral("3"));
  expectAnswer(QStringLiteral("SELECT RS.NEXTVAL, ENAME FROM EMP WHERE ROWNUM < DEPTNO / 10"), {"4|SMITH", "5|ALLEN"});
  EXPECT_EQ(one(QStringLiteral("SELECT RS.CURRVAL FROM DUAL")), QStringLiteral("5"));
}

TEST_F(RownumRules, ChangesChooseRowsByMixedConditions) {
  // ROWNUM Pseudocolumn, as for queries: SMITH takes 1 (1 < 2), ALLEN 2 (2 < 3), then no row
  // of the rest meets 3 < DEPTNO / 10
  run(QStringLiteral("DELETE FROM EMP WHERE ROWNUM < DEPTNO / 10"));
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO IN (7369, 7499, 7521)")), (QStringList{"WARD"}));
  // ... the first two rows left, then the president
  run(QStringLiteral("UPDATE EMP SET COMM = ROWNUM WHERE ROWNUM <= 2 OR JOB = 'PRESIDENT'"));
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME, COMM FROM EMP WHERE COMM IN (1, 2, 3) ORDER BY COMM")), (QStringList{"WARD|1", "JONES|2", "KING|3"}));
  // ... an INSERT takes the query's own rows
  run(QStringLiteral("INSERT INTO DEPT (DEPTNO, DNAME) SELECT ROWNUM + 60, ENAME FROM EMP WHERE ROWNUM < DEPTNO / 10"));
  EXPECT_EQ(rows(QStringLiteral("SELECT DEPTNO, DNAME FROM DEPT WHERE DEPTNO > 60 ORDER BY 1")), (QStringList{"61|WARD", "62|MARTIN"}));
}

TEST_F(RownumRules, HierarchicalQueriesNumberTheWalk) {
  check({
      // Hierarchical Queries: the rows come depth first, siblings as ORDER SIBLINGS BY puts them,
      // and the WHERE clause is applied after the walk; ROWNUM Pseudocolumn: numbered as they pass it
      {"SELECT ROWNUM, ENAME FROM EMP WHERE LEVEL <= 2 START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY ENAME",
       {"1|KING", "2|BLAKE", "3|CLARK", "4|JONES"}},
      {"SELECT ROWNUM, ENAME FROM EMP WHERE LEVEL <= 2 START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY ENAME DESC",
       {"1|KING", "2|JONES", "3|CLARK", "4|BLAKE"}},
      {"SELECT MAX(ROWNUM), COUNT(*) FROM EMP WHERE LEVEL = 3 START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR", {"8|8"}},
      // ... numbered before ORDER BY sorts them
      {"SELECT ROWNUM, LEVEL FROM DUAL WHERE MOD(LEVEL, 2) = 0 CONNECT BY LEVEL <= 6 ORDER BY LEVEL DESC", {"3|6", "2|4", "1|2"}},
      // ... a subquery's ROWNUM is its own
      {"SELECT LEVEL, (SELECT COUNT(*) FROM EMP WHERE ROWNUM <= 2) FROM DUAL CONNECT BY LEVEL <= 2", {"1|2", "2|2"}},
      // ... a condition on ROWNUM keeps the first rows of the walk that pass the rest of WHERE
      {"SELECT ENAME FROM EMP WHERE ROWNUM <= 3 START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY ENAME",
       {"KING", "BLAKE", "ALLEN"}},
      {"SELECT ROWNUM, ENAME FROM EMP WHERE LEVEL = 3 AND ROWNUM <= 2 START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY ENAME",
       {"1|ALLEN", "2|JAMES"}},
      {"SELECT LEVEL FROM DUAL WHERE LEVEL BETWEEN 2 AND 4 AND ROWNUM <= 2 CONNECT BY LEVEL <= 5", {"2", "3"}},
      {"SELECT LEVEL, ROWNUM FROM DUAL WHERE ROWNUM <= 3 CONNECT BY LEVEL <= 5 ORDER BY 1 DESC", {"3|3", "2|2", "1|1"}},
      {"SELECT LEVEL FROM DUAL WHERE ROWNUM > 1 CONNECT BY LEVEL <= 3", {}},
      // ... beside columns and LEVEL, a row the condition fails leaves its number to the next
      {"SELECT ROWNUM, ENAME, LEVEL FROM EMP WHERE ROWNUM = LEVEL START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY ENAME",
       {"1|KING|1", "2|BLAKE|2", "3|ALLEN|3", "4|SMITH|4"}},
      {"SELECT ROWNUM, ENAME FROM EMP WHERE JOB <> 'CLERK' AND (ROWNUM <= 2 OR SAL > 2900) START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR "
       "ORDER SIBLINGS BY ENAME",
       {"1|KING", "2|BLAKE", "3|JONES", "4|FORD", "5|SCOTT"}},
      {"SELECT COUNT(*) FROM DUAL WHERE ROWNUM < LEVEL CONNECT BY LEVEL <= 2000", {"1999"}},
  });
  // ROWNUM in START WITH or CONNECT BY: refused by name
  for (const char* sql : {"SELECT LEVEL FROM DUAL CONNECT BY ROWNUM <= 3",
                          "SELECT LEVEL FROM DUAL START WITH ROWNUM = 1 CONNECT BY LEVEL <= 3"}) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(errorOf(QString::fromLatin1(sql)), 3001);
  }
}

TEST_F(RownumRules, MixedConditionsReadCommittedRows) {
  // Database Concepts, "Data Concurrency and Consistency": a query sees the data committed
  // when it began, never another transaction's uncommitted change
  Connection other;
  kx::db::test::logonTo(other, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  other.setAutoCommit(false);
  {
    Query q(&other);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("UPDATE EMP SET DEPTNO = 40 WHERE ENAME = 'JONES'"));
    q.execute();
  }
  const char* sql = "SELECT ROWNUM, ENAME FROM EMP WHERE ROWNUM < DEPTNO / 5";
  expectAnswer(QString::fromLatin1(sql), {"1|SMITH", "2|ALLEN", "3|WARD", "4|MARTIN", "5|BLAKE"});
  other.commit();
  // ... and the change once it is committed: JONES (40 / 5 = 8) now takes number 4
  expectAnswer(QString::fromLatin1(sql), {"1|SMITH", "2|ALLEN", "3|WARD", "4|JONES", "5|MARTIN"});
  other.close();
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
           "SELECT ENAME FROM EMP WHERE ROWNUM < DEPTNO",
           "SELECT ENAME FROM EMP WHERE ROWNUM <= 3 OR SAL > 2900",
           "SELECT D.DNAME, (SELECT COUNT(*) FROM EMP E WHERE E.DEPTNO = D.DEPTNO AND ROWNUM <= D.DEPTNO / 10) FROM DEPT D",
           "SELECT COUNT(*) OVER (), ROWNUM FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND ROWNUM <= 2",
           "SELECT DEPTNO, COUNT(*) FROM (SELECT * FROM EMP) WHERE ROWNUM <= 5 GROUP BY DEPTNO",
           "DELETE FROM EMP WHERE ROWNUM < DEPTNO / 10",
           "UPDATE EMP SET COMM = ROWNUM WHERE ROWNUM <= 2 OR JOB = 'PRESIDENT'",
       }) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(kx::db::test::notGenerated(QString::fromLatin1(sql)), "");
  }
}
