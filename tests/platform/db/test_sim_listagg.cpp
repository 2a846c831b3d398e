// LISTAGG ... WITHIN GROUP on the stand-in: the strings Oracle builds from
// SCOTT's EMP (order of the WITHIN GROUP keys, NULL values left out,
// DISTINCT, the NULL of an empty group) and ORA-01489 past 4000 bytes.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

TEST_F(SampleDb, ListaggBuildsOraclesStrings) {
  struct Case { const char* sql; const char* want; };
  const Case cases[] = {
      {"SELECT LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY ENAME) FROM EMP WHERE DEPTNO = 10", "CLARK,KING,MILLER"},
      {"SELECT LISTAGG(ENAME, '; ') WITHIN GROUP (ORDER BY SAL DESC, ENAME) FROM EMP WHERE DEPTNO = 20", "FORD; SCOTT; JONES; ADAMS; SMITH"},
      {"SELECT LISTAGG(JOB) WITHIN GROUP (ORDER BY JOB) FROM EMP WHERE DEPTNO = 10", "CLERKMANAGERPRESIDENT"},
      {"SELECT LISTAGG(DISTINCT JOB, ',') WITHIN GROUP (ORDER BY JOB) FROM EMP", "ANALYST,CLERK,MANAGER,PRESIDENT,SALESMAN"},
      {"SELECT LISTAGG(COMM, ',') WITHIN GROUP (ORDER BY EMPNO) FROM EMP", "300,500,1400,0"},
      {"SELECT LISTAGG(SAL / 1000, ',') WITHIN GROUP (ORDER BY ENAME) FROM EMP WHERE DEPTNO = 10", "2.45,5,1.3"},
      {"SELECT LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY COMM NULLS FIRST, ENAME) FROM EMP WHERE DEPTNO = 30", "BLAKE,JAMES,TURNER,ALLEN,WARD,MARTIN"},
      {"SELECT LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY COMM DESC, ENAME) FROM EMP WHERE DEPTNO = 30", "BLAKE,JAMES,MARTIN,WARD,ALLEN,TURNER"},
      {"SELECT NVL(LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY ENAME), '(none)') FROM EMP WHERE DEPTNO = 99", "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(one(QString::fromUtf8(c.sql)), QString::fromUtf8(c.want)) << c.sql;
  EXPECT_EQ(column(QStringLiteral("SELECT DEPTNO, LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY ENAME) NAMES FROM EMP GROUP BY DEPTNO ORDER BY DEPTNO"), 1),
            (QStringList{"CLARK,KING,MILLER", "ADAMS,FORD,JONES,SCOTT,SMITH", "ALLEN,BLAKE,JAMES,MARTIN,TURNER,WARD"}));
  try {
    one(QStringLiteral("SELECT LISTAGG(RPAD('X', 500, 'X'), ',') WITHIN GROUP (ORDER BY EMPNO) FROM EMP"));
    ADD_FAILURE() << "a string past 4000 bytes";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 1489);
  }
  // what the stand-in does not build it refuses by name
  try {
    one(QStringLiteral("SELECT LISTAGG(ENAME, ',' ON OVERFLOW TRUNCATE) WITHIN GROUP (ORDER BY ENAME) FROM EMP"));
    ADD_FAILURE() << "answered";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 3001);
    EXPECT_TRUE(e.message().contains(QLatin1String("ON OVERFLOW"))) << e.message().toStdString();
  }
}
