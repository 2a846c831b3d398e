// INSERT ... SELECT keeps the target's column types as INSERT ... VALUES
// does: the rows Oracle stores, or the error Oracle raises for the first
// value that does not fit (ORA-12899, 01438, 01722, 01858/01861, 01400),
// and ORA-00913/00947 when the query gives another number of columns.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

class InsertSelect : public SampleDb {
 protected:
  int oraOf(const QString& sql) { return errorOf(sql); }
};

}  // namespace

TEST_F(InsertSelect, ValuesAreCheckedByPosition) {
  struct Case { const char* sql; int ora; };
  const Case cases[] = {
      {"INSERT INTO DEPT (DEPTNO, DNAME, LOC) SELECT 60, 'A DEPARTMENT NAME TOO LONG', 'X' FROM DUAL", 12899},
      {"INSERT INTO DEPT (DEPTNO) SELECT 1234 FROM DUAL", 1438},
      {"INSERT INTO DEPT (DEPTNO, LOC, DNAME) SELECT 61, 'OSAKA', 'A DEPARTMENT NAME TOO LONG' FROM DUAL", 12899},
      {"INSERT INTO DEPT (DEPTNO) SELECT 'ABC' FROM DUAL", 1722},
      {"INSERT INTO EMP (EMPNO, HIREDATE) SELECT 1, 'NOT A DATE' FROM DUAL", 1858},
      {"INSERT INTO EMP (EMPNO, ENAME) SELECT NULL, 'X' FROM DUAL", 1400},
      {"INSERT INTO DEPT SELECT 70, 'X' FROM DUAL", 947},
      {"INSERT INTO DEPT (DEPTNO) SELECT 71, 'X' FROM DUAL", 913},
      {"INSERT INTO DEPT SELECT DEPTNO + 1, DNAME || ' AND MORE TEXT', LOC FROM DEPT", 12899},
      // what fits is stored, rounded to the column's scale
      {"INSERT INTO EMP (EMPNO, ENAME, SAL) SELECT 9001, 'NEW', 1234.567 FROM DUAL", 0},
      {"INSERT INTO DEPT SELECT DEPTNO + 1, DNAME, LOC FROM DEPT WHERE DEPTNO < 40", 0},
      {"INSERT INTO BONUS (ENAME, JOB, SAL, COMM) SELECT ENAME, JOB, SAL, COMM FROM EMP WHERE DEPTNO = 10 UNION ALL SELECT 'X', 'Y', 1, 2 FROM DUAL", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(oraOf(QString::fromUtf8(c.sql)), c.ora) << c.sql;
  EXPECT_EQ(one(QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 9001")), QStringLiteral("1234.57"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT")), QStringLiteral("7"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM BONUS")), QStringLiteral("4"));
  // a failed statement leaves nothing behind
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT WHERE DEPTNO IN (60, 61, 70, 71)")), QStringLiteral("0"));
}

TEST_F(InsertSelect, TheQueryFollowsTheDataTypeRules) {
  // Implicit Data Conversion: text meets a number as a number; a name that is no number is ora-01722, and nothing is stored
  EXPECT_EQ(oraOf(QStringLiteral("INSERT INTO BONUS (ENAME, JOB, SAL, COMM) SELECT ENAME, JOB, SAL, COMM FROM EMP WHERE DEPTNO = '10' AND '01' = 1")), 0);
  EXPECT_EQ(oraOf(QStringLiteral("INSERT INTO BONUS (ENAME, SAL) SELECT ENAME, SAL FROM EMP WHERE ENAME = 7369")), 1722);
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME, SAL FROM BONUS ORDER BY SAL DESC")), (QStringList{"KING|5000", "CLARK|2450", "MILLER|1300"}));
  // every column by position, from a join, with the target's types: the text '7.5' stored as a number
  EXPECT_EQ(oraOf(QStringLiteral("INSERT INTO BONUS SELECT E.ENAME, D.DNAME, E.SAL, '7.5' FROM EMP E JOIN DEPT D ON D.DEPTNO = E.DEPTNO WHERE E.EMPNO = 7788")), 0);
  EXPECT_EQ(rows(QStringLiteral("SELECT JOB, COMM + 1 FROM BONUS WHERE ENAME = 'SCOTT'")), (QStringList{"RESEARCH|8.5"}));
}
