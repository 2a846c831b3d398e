// Analytic functions of distributions and ratios, run by the stand-in's
// front-end with Oracle's answers. Every expected answer follows from the
// function's page of the SQL Language Reference (or the Error Messages
// manual for a code) over the sample schema's rows; the page is in each
// row's comment.
#include "simfixture.h"
#include "frontcatalog.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

struct WindowCase {
  QString sql;
  QStringList rows;   // fields joined by "|", NULL as "~"
  int error = 0;      // the ORA- code Oracle raises instead
};

class WindowFunctions : public SampleDb {
 protected:
  void check(const std::vector<WindowCase>& cases) {
    for (const WindowCase& c : cases) {
      SCOPED_TRACE(c.sql.toStdString());
      expectAnswer(c.sql, c.rows, c.error);
    }
  }
};

}  // namespace

TEST_F(WindowFunctions, DistributionsAndRatiosAreExact) {
  check({
      // CUME_DIST: the rows whose value comes up to this row's (its peers
      // included) over the rows of the partition; department 20 by salary:
      // 800, 1100, 2975, 3000, 3000
      {"SELECT ENAME, CUME_DIST() OVER (ORDER BY SAL) FROM EMP WHERE DEPTNO = 20 ORDER BY SAL, ENAME",
       {"SMITH|0.2", "ADAMS|0.4", "JONES|0.6", "FORD|1", "SCOTT|1"}},
      // ... per partition, and descending
      {"SELECT DEPTNO, ENAME, CUME_DIST() OVER (PARTITION BY DEPTNO ORDER BY SAL DESC) FROM EMP WHERE DEPTNO = 20 OR (DEPTNO = 10 AND SAL > 2000) "
       "ORDER BY DEPTNO, SAL DESC, ENAME",
       {"10|KING|0.5", "10|CLARK|1", "20|FORD|0.4", "20|SCOTT|0.4", "20|JONES|0.6", "20|ADAMS|0.8", "20|SMITH|1"}},
      // PERCENT_RANK: (rank - 1) / (rows in the partition - 1); the first row 0
      {"SELECT ENAME, PERCENT_RANK() OVER (ORDER BY SAL) FROM EMP WHERE DEPTNO = 20 ORDER BY SAL, ENAME",
       {"SMITH|0", "ADAMS|0.25", "JONES|0.5", "FORD|0.75", "SCOTT|0.75"}},
      // ... a partition of one row is 0
      {"SELECT ENAME, PERCENT_RANK() OVER (PARTITION BY JOB ORDER BY SAL) FROM EMP WHERE JOB = 'PRESIDENT'", {"KING|0"}},
      // RATIO_TO_REPORT: the value over the sum of the values of its partition
      {"SELECT DNAME, RATIO_TO_REPORT(DEPTNO) OVER () FROM DEPT ORDER BY DEPTNO",
       {"ACCOUNTING|0.1", "RESEARCH|0.2", "SALES|0.3", "OPERATIONS|0.4"}},
      {"SELECT ENAME, RATIO_TO_REPORT(SAL) OVER (PARTITION BY JOB) FROM EMP WHERE JOB IN ('ANALYST', 'MANAGER') AND SAL > 2900 ORDER BY ENAME",
       {"FORD|0.5", "JONES|1", "SCOTT|0.5"}},
      // ... NULL for a NULL value (its page: "If expr evaluates to null, then the ratio-to-report value also evaluates to null")
      {"SELECT ENAME, RATIO_TO_REPORT(COMM) OVER () FROM EMP WHERE DEPTNO = 30 AND JOB = 'MANAGER'", {"BLAKE|~"}},
      // RATIO_TO_REPORT takes no ORDER BY (ora-30487 ORDER BY not allowed here)
      {"SELECT RATIO_TO_REPORT(SAL) OVER (ORDER BY SAL) FROM EMP", {}, 30487},
      // an aggregate with DISTINCT takes only the partition clause (COUNT, SUM: "If you specify DISTINCT,
      // then you can specify only the query_partition_clause of the analytic_clause")
      {"SELECT COUNT(DISTINCT JOB) OVER (ORDER BY SAL) FROM EMP", {}, 30487},
      {"SELECT SUM(DISTINCT SAL) OVER (PARTITION BY DEPTNO ORDER BY ENAME) FROM EMP", {}, 30487},
      // CUME_DIST and PERCENT_RANK number rows in an order they must be given (ora-30485)
      {"SELECT CUME_DIST() OVER (PARTITION BY DEPTNO) FROM EMP", {}, 30485},
  });
}

TEST_F(WindowFunctions, RangeWindowsByAnOffset) {
  check({
      // Analytic Functions, windowing_clause: RANGE value_expr PRECEDING/FOLLOWING is a logical
      // offset: the rows whose ORDER BY value lies within it; department 20 by salary
      // (800, 1100, 2975, 3000, 3000), 100 either side
      {"SELECT ENAME, SUM(SAL) OVER (ORDER BY SAL RANGE BETWEEN 100 PRECEDING AND 100 FOLLOWING) FROM EMP WHERE DEPTNO = 20 ORDER BY SAL, ENAME",
       {"SMITH|800", "ADAMS|1100", "JONES|8975", "FORD|8975", "SCOTT|8975"}},
      // ... descending: PRECEDING are the larger values
      {"SELECT ENAME, COUNT(*) OVER (ORDER BY SAL DESC RANGE 300 PRECEDING) FROM EMP WHERE DEPTNO = 20 ORDER BY SAL DESC, ENAME",
       {"FORD|2", "SCOTT|2", "JONES|3", "ADAMS|1", "SMITH|2"}},
      // ... a DATE key: the offset in days (department 10 hired 1981-06-09, 1981-11-17, 1982-01-23)
      {"SELECT ENAME, COUNT(*) OVER (ORDER BY HIREDATE RANGE 90 PRECEDING) FROM EMP WHERE DEPTNO = 10 ORDER BY HIREDATE",
       {"CLARK|1", "KING|1", "MILLER|2"}},
      // ora-30486 invalid window aggregation group: an offset with several ORDER BY expressions
      {"SELECT SUM(SAL) OVER (ORDER BY SAL, EMPNO RANGE 10 PRECEDING) FROM EMP", {}, 30486},
      // ora-00902 invalid datatype: a logical offset needs a numeric or date ORDER BY expression
      {"SELECT COUNT(*) OVER (ORDER BY ENAME RANGE 1 PRECEDING) FROM EMP", {}, 902},
  });
}

// The forms above run through the front-end's own generator.
TEST(WindowFunctionsGenerator, GeneratesDistributionsAndRatios) {
  for (const char* sql : {
           "SELECT ENAME, CUME_DIST() OVER (PARTITION BY DEPTNO ORDER BY SAL DESC) FROM EMP",
           "SELECT ENAME, PERCENT_RANK() OVER (ORDER BY SAL) FROM EMP",
           "SELECT ENAME, RATIO_TO_REPORT(SAL) OVER (PARTITION BY JOB) FROM EMP",
           "SELECT ENAME, SUM(SAL) OVER (ORDER BY SAL RANGE BETWEEN 100 PRECEDING AND 100 FOLLOWING) FROM EMP",
       }) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(kx::db::test::notGenerated(QString::fromLatin1(sql)), "");
  }
}
