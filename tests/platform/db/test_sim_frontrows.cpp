// Queries whose rows Oracle numbers, ranks, draws sequence numbers for or
// joins by shared column names, run by the stand-in's own front-end. Every
// expected answer is Oracle's, from the SQL Language Reference and the
// Error Messages manual (the page is in each row's comment).
#include "simfixture.h"
#include <algorithm>

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

struct RowsCase {
  QString sql;
  QStringList rows;     // each row's fields joined by "|", NULL as "~"
  int error = 0;        // the ORA- code Oracle raises instead
  bool anyOrder = false;
};

class FrontRows : public SampleDb {
 protected:
  void check(const std::vector<RowsCase>& cases) {
    for (const RowsCase& c : cases) {
      SCOPED_TRACE(c.sql.toStdString());
      expectAnswer(c.sql, c.rows, c.error, c.anyOrder);
    }
  }
};

}  // namespace

TEST_F(FrontRows, AnalyticFunctionsRankAndSumOverWindows) {
  check({
      // RANK: rows of equal values rank alike and the next rank skips; DENSE_RANK does not skip;
      // ROW_NUMBER: each row its own number in the window's order
      {"SELECT ENAME, RANK() OVER (ORDER BY SAL DESC), DENSE_RANK() OVER (ORDER BY SAL DESC), ROW_NUMBER() OVER (ORDER BY SAL DESC, ENAME) "
       "FROM EMP WHERE DEPTNO = 20 ORDER BY SAL DESC, ENAME",
       {"FORD|1|1|1", "SCOTT|1|1|2", "JONES|3|2|3", "ADAMS|4|3|4", "SMITH|5|4|5"}},
      // Analytic Functions, query_partition_clause: each department its own window
      {"SELECT ENAME, SUM(SAL) OVER (PARTITION BY DEPTNO), COUNT(*) OVER (PARTITION BY DEPTNO) FROM EMP WHERE DEPTNO = 10 ORDER BY ENAME",
       {"CLARK|8750|3", "KING|8750|3", "MILLER|8750|3"}},
      // windowing_clause omitted with ORDER BY: RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW, peers included
      {"SELECT ENAME, SUM(SAL) OVER (ORDER BY SAL) FROM EMP WHERE DEPTNO = 20 ORDER BY SAL, ENAME",
       {"SMITH|800", "ADAMS|1900", "JONES|4875", "FORD|10875", "SCOTT|10875"}},
      // ROWS: a physical window of the row before and this one
      {"SELECT ENAME, SUM(SAL) OVER (ORDER BY SAL, ENAME ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM EMP WHERE DEPTNO = 20 ORDER BY SAL, ENAME",
       {"SMITH|800", "ADAMS|1900", "JONES|4075", "FORD|5975", "SCOTT|6000"}},
      // LAG with an offset and a default, LEAD past the last row is NULL
      {"SELECT ENAME, LAG(SAL, 1, 0) OVER (ORDER BY SAL), LEAD(ENAME) OVER (ORDER BY SAL) FROM EMP WHERE DEPTNO = 10 ORDER BY SAL",
       {"MILLER|0|CLARK", "CLARK|1300|KING", "KING|2450|~"}},
      // AVG, MAX and FIRST_VALUE over the rows the WHERE clause kept
      {"SELECT ENAME, AVG(SAL) OVER (PARTITION BY DEPTNO), MAX(SAL) OVER (), FIRST_VALUE(ENAME) OVER (ORDER BY SAL DESC) FROM EMP "
       "WHERE DEPTNO = 20 AND SAL < 2000 ORDER BY ENAME",
       {"ADAMS|950|1100|ADAMS", "SMITH|950|1100|ADAMS"}},
      // NTILE: 3 rows in 2 buckets, the row left over to the first bucket
      {"SELECT ENAME, NTILE(2) OVER (ORDER BY SAL) FROM EMP WHERE DEPTNO = 20 AND SAL <> 3000 ORDER BY SAL",
       {"SMITH|1", "ADAMS|1", "JONES|2"}},
      // over the groups of a grouped query, and as an ORDER BY key
      {"SELECT DEPTNO, SUM(SAL), RANK() OVER (ORDER BY SUM(SAL) DESC) FROM EMP GROUP BY DEPTNO ORDER BY 3", {"20|10875|1", "30|9400|2", "10|8750|3"}},
      {"SELECT ENAME FROM EMP WHERE DEPTNO = 10 ORDER BY ROW_NUMBER() OVER (ORDER BY SAL DESC)", {"KING", "CLARK", "MILLER"}},
      // ROW_NUMBER, RANK, LAG: the order_by_clause is required (ora-30485 missing ORDER BY expression in the window specification)
      {"SELECT ROW_NUMBER() OVER (PARTITION BY DEPTNO) FROM EMP", {}, 30485},
      {"SELECT LAG(SAL) OVER () FROM EMP", {}, 30485},
      // only in the select list and ORDER BY (ora-30483 window functions are not allowed here)
      {"SELECT ENAME FROM EMP WHERE RANK() OVER (ORDER BY SAL) = 1", {}, 30483},
      // a grouped query's window sees grouping expressions and aggregates only (ora-00979)
      {"SELECT DEPTNO, SUM(SAL) OVER (ORDER BY SAL) FROM EMP GROUP BY DEPTNO", {}, 979},
  });
}

TEST_F(FrontRows, HavingWithoutGroupByIsOneGroup) {
  check({
      // Aggregate Functions: without GROUP BY the rows are one group, which HAVING keeps or drops
      {"SELECT COUNT(*), SUM(SAL) FROM EMP HAVING COUNT(*) > 10", {"14|29025"}},
      {"SELECT COUNT(*) FROM EMP HAVING COUNT(*) > 20", {}},
      // ... the group of no rows too: COUNT(*) is 0 there
      {"SELECT COUNT(*) FROM EMP WHERE 1 = 2 HAVING COUNT(*) = 0", {"0"}},
      {"SELECT MAX(SAL) FROM EMP WHERE DEPTNO = 10 HAVING MIN(SAL) < 2000", {"5000"}},
  });
}

TEST_F(FrontRows, RownumNumbersRowsAsTheyAreSelected) {
  check({
      // ROWNUM Pseudocolumn: WHERE ROWNUM < n limits the rows, after the other conditions
      {"SELECT COUNT(*) FROM (SELECT ENAME FROM EMP WHERE ROWNUM <= 3)", {"3"}},
      {"SELECT DEPTNO FROM EMP WHERE ROWNUM < 4 AND DEPTNO = 30", {"30", "30", "30"}},
      {"SELECT COUNT(*) FROM (SELECT ENAME FROM EMP WHERE ROWNUM = 1)", {"1"}},
      // ... a condition testing ROWNUM > a positive integer is always false
      {"SELECT ENAME FROM EMP WHERE ROWNUM > 1", {}},
      {"SELECT ENAME FROM EMP WHERE ROWNUM = 2", {}},
      // ... the top-N query: ORDER BY in the subquery, ROWNUM in the outer query
      {"SELECT ENAME FROM (SELECT ENAME, SAL FROM EMP ORDER BY SAL DESC, ENAME) WHERE ROWNUM <= 3", {"KING", "FORD", "SCOTT"}},
      {"SELECT ROWNUM, ENAME FROM (SELECT ENAME FROM EMP WHERE DEPTNO = 10 ORDER BY ENAME)", {"1|CLARK", "2|KING", "3|MILLER"}},
      // ... in the select list, the rows of a table in the order a full scan reads them
      {"SELECT ENAME, ROWNUM FROM EMP WHERE DEPTNO = 10", {"CLARK|1", "KING|2", "MILLER|3"}},
      {"SELECT ENAME FROM EMP WHERE ROWNUM <= 3 ORDER BY ENAME", {"ALLEN", "SMITH", "WARD"}},
      // ... numbers given before ORDER BY sorts the rows
      {"SELECT ROWNUM FROM EMP WHERE DEPTNO = 10 ORDER BY 1 DESC", {"3", "2", "1"}},
      // a page of rows: numbered in the inner query, chosen in the outer one
      {"SELECT RN, ENAME FROM (SELECT ROWNUM RN, ENAME FROM (SELECT ENAME FROM EMP ORDER BY EMPNO) WHERE ROWNUM <= 4) WHERE RN > 2 ORDER BY RN",
       {"3|WARD", "4|JONES"}},
      // a scalar subquery limited to its first row is one row (no ora-01427)
      {"SELECT (SELECT ENAME FROM EMP WHERE DEPTNO = 10 AND ROWNUM = 1 AND SAL > 3000) FROM DUAL", {"KING"}},
      // ... also one correlated with its enclosing row
      {"SELECT D.DNAME, (SELECT E.ENAME FROM EMP E WHERE E.DEPTNO = D.DEPTNO AND E.JOB = 'PRESIDENT' AND ROWNUM = 1) FROM DEPT D ORDER BY D.DEPTNO",
       {"ACCOUNTING|KING", "RESEARCH|~", "SALES|~", "OPERATIONS|~"}},
      // ROWNUM beside an aggregate without GROUP BY (ora-00937 not a single-group group function)
      {"SELECT ROWNUM, COUNT(*) FROM EMP", {}, 937},
  });
}

TEST_F(FrontRows, SequenceNumbersOncePerRow) {
  // Sequence Pseudocolumns: NEXTVAL is incremented once for each row of the outer query
  // block; several NEXTVAL and CURRVAL references in the row return that one value
  const QString first = one(QStringLiteral("SELECT EMP_SEQ.NEXTVAL FROM DUAL"));
  EXPECT_EQ(one(QStringLiteral("SELECT EMP_SEQ.CURRVAL FROM DUAL")), first);
  EXPECT_EQ(rows(QStringLiteral("SELECT EMP_SEQ.CURRVAL - EMP_SEQ.NEXTVAL, EMP_SEQ.NEXTVAL - EMP_SEQ.CURRVAL FROM DUAL")), (QStringList{"0|0"}));
  EXPECT_EQ(one(QStringLiteral("SELECT EMP_SEQ.CURRVAL - ") + first + QStringLiteral(" FROM DUAL")), QStringLiteral("1"));
  // one number for each row: 14 rows, 14 new numbers in a run
  QStringList drawn = column(QStringLiteral("SELECT EMP_SEQ.NEXTVAL FROM EMP"));
  ASSERT_EQ(drawn.size(), 14);
  std::vector<qint64> n;
  for (const QString& s : drawn) n.push_back(s.toLongLong());
  std::sort(n.begin(), n.end());
  EXPECT_EQ(n.front(), first.toLongLong() + 2);
  EXPECT_EQ(n.back(), first.toLongLong() + 15);
  EXPECT_EQ(std::adjacent_find(n.begin(), n.end()), n.end());
  // ... only for the rows the query returns: ROWNUM stops it after 3
  const QString before = one(QStringLiteral("SELECT EMP_SEQ.CURRVAL FROM DUAL"));
  EXPECT_EQ(column(QStringLiteral("SELECT EMP_SEQ.NEXTVAL FROM EMP WHERE ROWNUM <= 3")).size(), 3);
  EXPECT_EQ(one(QStringLiteral("SELECT EMP_SEQ.CURRVAL - ") + before + QStringLiteral(" FROM DUAL")), QStringLiteral("3"));
  // ... and in the query of an INSERT
  run(QStringLiteral("CREATE TABLE SEQ_COPY (ID NUMBER, NAME VARCHAR2(10))"));
  run(QStringLiteral("INSERT INTO SEQ_COPY SELECT EMP_SEQ.NEXTVAL, ENAME FROM EMP WHERE DEPTNO = 10"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM SEQ_COPY")), QStringLiteral("3"));
  EXPECT_EQ(one(QStringLiteral("SELECT MAX(ID) - MIN(ID) FROM SEQ_COPY")), QStringLiteral("2"));
  // ... never in a query that Oracle would not number row by row (ora-02287)
  EXPECT_EQ(errorOf(QStringLiteral("SELECT EMP_SEQ.NEXTVAL FROM EMP WHERE ROWNUM = EMP_SEQ.CURRVAL")), 2287);
}

TEST_F(FrontRows, UsingAndNaturalJoins) {
  check({
      // SELECT, USING: the shared column, named alone, once
      {"SELECT DEPTNO, ENAME, DNAME FROM EMP JOIN DEPT USING (DEPTNO) WHERE ENAME = 'KING'", {"10|KING|ACCOUNTING"}},
      {"SELECT DNAME, COUNT(ENAME) FROM DEPT LEFT JOIN EMP USING (DEPTNO) GROUP BY DNAME ORDER BY DNAME",
       {"ACCOUNTING|3", "OPERATIONS|0", "RESEARCH|5", "SALES|6"}},
      // ... of an outer join: the column of the table whose rows are all kept, of either for a full join
      {"SELECT DEPTNO, DNAME FROM EMP RIGHT JOIN DEPT USING (DEPTNO) WHERE ENAME IS NULL", {"40|OPERATIONS"}},
      {"SELECT DEPTNO FROM EMP FULL JOIN DEPT USING (DEPTNO) WHERE EMPNO IS NULL", {"40"}},
      {"SELECT DEPTNO FROM DEPT LEFT JOIN EMP USING (DEPTNO) WHERE EMPNO IS NULL", {"40"}},
      // NATURAL: the columns of one name in both tables
      {"SELECT COUNT(*) FROM EMP NATURAL JOIN DEPT", {"14"}},
      {"SELECT DNAME, DEPTNO FROM EMP NATURAL JOIN DEPT WHERE EMPNO = 7369", {"RESEARCH|20"}},
      // a qualified USING column: ora-25154; a qualified NATURAL one: ora-25155
      {"SELECT D.DEPTNO FROM EMP E JOIN DEPT D USING (DEPTNO)", {}, 25154},
      {"SELECT EMP.DEPTNO FROM EMP NATURAL JOIN DEPT", {}, 25155},
      // ... a USING column neither or only one table has: ora-00904
      {"SELECT ENAME FROM EMP JOIN DEPT USING (DNAME)", {}, 904},
  });
  // the shared column shows once among the columns of *
  Query q(&conn);
  q.setSQL(QStringLiteral("SELECT * FROM EMP JOIN DEPT USING (DEPTNO) WHERE EMPNO = 7369"));
  q.open();
  ASSERT_EQ(q.fieldCount(), 10);
  int deptnos = 0;
  for (int i = 0; i < q.fieldCount(); ++i) {
    if (q.field(i).fieldName() == QLatin1String("DEPTNO")) {
      ++deptnos;
      EXPECT_EQ(q.field(i).asString(), QStringLiteral("20"));
    }
  }
  EXPECT_EQ(deptnos, 1);
}
