// DML the SQL front-end's generator writes: UPDATE's column lists set from
// one subquery's row, columns set to their defaults, and the changes to the
// session's PLAN_TABLE and to the dictionary's views.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

struct DmlStep {
  const char* sql;
  int error;          // the ORA- code Oracle raises, 0 when it runs
  const char* check;  // a query read after it (fields "|", NULL "~", rows ";"), or nullptr
  const char* want;
};

class GenDml : public SampleDb {
 protected:
  void SetUp() override {
    SampleDb::SetUp();
    // the sample's SCOTT holds CONNECT and RESOURCE, which do not create views
    server->grantSystemPrivilege(QStringLiteral("SCOTT"), QStringLiteral("CREATE VIEW"));
  }
  QString read(const char* sql) { return rows(QString::fromUtf8(sql), QStringLiteral("~")).join(u';'); }
  void steps(const std::vector<DmlStep>& cases) {
    for (const DmlStep& c : cases) {
      SCOPED_TRACE(c.sql);
      EXPECT_EQ(errorOf(QString::fromUtf8(c.sql)), c.error);
      if (c.check) {
        EXPECT_EQ(read(c.check), QString::fromUtf8(c.want)) << c.check;
      }
    }
  }
};

}  // namespace

TEST_F(GenDml, ColumnListsTakeTheOneRowOfTheirSubquery) {
  steps({
      // SQL Language Reference, UPDATE, update_set_clause: (column, column) = (subquery) sets
      // each column from the value in its place of the subquery's row, correlated to the row updated
      {"UPDATE EMP E SET (SAL, COMM) = (SELECT MAX(SAL), MIN(SAL) FROM EMP X WHERE X.DEPTNO = E.DEPTNO) WHERE EMPNO = 7369", 0,
       "SELECT SAL, COMM FROM EMP WHERE EMPNO = 7369", "3000|800"},
      // ... the columns in any order, the values in the subquery's order; texts and dates too (the
      // sample's BEFORE row trigger EMP_BIU writes ENAME in upper case: CREATE TRIGGER, :NEW)
      {"UPDATE EMP SET (HIREDATE, ENAME) = (SELECT HIREDATE, LOWER(DNAME) FROM EMP, DEPT WHERE EMP.EMPNO = 7839 AND DEPT.DEPTNO = 40) "
       "WHERE EMPNO = 7499", 0,
       "SELECT ENAME, TO_CHAR(HIREDATE, 'YYYY-MM-DD') FROM EMP WHERE EMPNO = 7499", "OPERATIONS|1981-11-17"},
      // ... a subquery that returns no row sets the columns to NULL
      {"UPDATE EMP SET (COMM, MGR) = (SELECT SAL, EMPNO FROM EMP WHERE EMPNO = -1) WHERE EMPNO = 7521", 0,
       "SELECT NVL(TO_CHAR(COMM), '~') || '/' || NVL(TO_CHAR(MGR), '~') FROM EMP WHERE EMPNO = 7521", "~/~"},
      // ... a second row is ORA-01427 single-row subquery returns more than one row, and the
      // statement changes nothing (Database Concepts, statement-level atomicity)
      {"UPDATE EMP SET (SAL, COMM) = (SELECT SAL, COMM FROM EMP WHERE DEPTNO = 30) WHERE DEPTNO = 10", 1427,
       "SELECT SUM(SAL), COUNT(COMM) FROM EMP WHERE DEPTNO = 10", "8750|0"},
      // ... a count of values other than the count of columns: ORA-00913 too many values, ORA-00947 not enough values
      {"UPDATE EMP SET (SAL, COMM) = (SELECT SAL, COMM, EMPNO FROM EMP WHERE EMPNO = 7369)", 913, nullptr, nullptr},
      {"UPDATE EMP SET (SAL, COMM) = (SELECT SAL FROM EMP WHERE EMPNO = 7369)", 947, nullptr, nullptr},
      // ... with a plain assignment beside it, which reads the row's values before the change
      {"UPDATE EMP SET (ENAME) = (SELECT DNAME FROM DEPT WHERE DEPTNO = 20), SAL = SAL + 1, (JOB, MGR) = (SELECT JOB, EMPNO FROM EMP WHERE EMPNO = 7839) "
       "WHERE EMPNO = 7902", 0,
       "SELECT ENAME, SAL, JOB, MGR FROM EMP WHERE EMPNO = 7902", "RESEARCH|3001|PRESIDENT|7839"},
      // ... a value kept by its column's type: 12345.678 in NUMBER(7,2) is 12345.68 (NUMBER Data Type, rounding
      // to the scale), and a text too long for VARCHAR2(10) is ORA-12899
      {"UPDATE EMP SET (SAL) = (SELECT 12345.678 FROM DUAL) WHERE EMPNO = 7900", 0, "SELECT SAL FROM EMP WHERE EMPNO = 7900", "12345.68"},
      {"UPDATE EMP SET (ENAME, JOB) = (SELECT 'ABCDEFGHIJKL', 'X' FROM DUAL) WHERE EMPNO = 7900", 12899,
       "SELECT ENAME || '|' || JOB FROM EMP WHERE EMPNO = 7900", "JAMES|CLERK"},
  });
}

TEST_F(GenDml, ColumnsSetToDefaultTakeTheirDefaultOrNull) {
  run(QStringLiteral("CREATE TABLE KX_DFLT (ID NUMBER, S VARCHAR2(10) DEFAULT 'new', N NUMBER(5) DEFAULT 7 * 6, U VARCHAR2(30) DEFAULT USER, "
                     "X VARCHAR2(5), NN NUMBER DEFAULT 1 NOT NULL, M NUMBER NOT NULL)"));
  run(QStringLiteral("INSERT INTO KX_DFLT VALUES (1, 'old', 1, 'someone', 'x', 5, 0)"));
  run(QStringLiteral("INSERT INTO KX_DFLT VALUES (2, 'old', 2, 'someone', 'y', 6, 0)"));
  steps({
      // SQL Language Reference, UPDATE, update_set_clause: DEFAULT sets the column to the default
      // value specified for it; a column without a default is set to NULL
      {"UPDATE KX_DFLT SET S = DEFAULT, N = DEFAULT, U = DEFAULT, X = DEFAULT, NN = DEFAULT WHERE ID = 1", 0,
       "SELECT S, N, U, X, NN FROM KX_DFLT ORDER BY ID", "new|42|SCOTT|~|1;old|2|someone|y|6"},
      // ... beside other assignments and a column list from a subquery
      {"UPDATE KX_DFLT SET (S) = (SELECT 'sub' FROM DUAL), N = DEFAULT, X = 'z' WHERE ID = 2", 0,
       "SELECT S, N, X FROM KX_DFLT WHERE ID = 2", "sub|42|z"},
      // ... NULL into a NOT NULL column: ORA-01407 cannot update to NULL, nothing changed
      {"UPDATE KX_DFLT SET S = 'kept', M = DEFAULT", 1407, "SELECT S FROM KX_DFLT ORDER BY ID", "new;sub"},
      // INSERT, values_clause: DEFAULT takes the column's default, NULL without one
      {"INSERT INTO KX_DFLT (ID, S, N, X, M) VALUES (3, DEFAULT, DEFAULT, DEFAULT, 9)", 0,
       "SELECT S, N, X, NN FROM KX_DFLT WHERE ID = 3", "new|42|~|1"},
  });
}

TEST_F(GenDml, PlanTableRowsAreTheSessionsToChange) {
  steps({
      // SQL Language Reference, EXPLAIN PLAN: the rows go to the PLAN_TABLE, which the session
      // deletes from as from any table it may change, before any plan was written too
      {"DELETE FROM PLAN_TABLE WHERE STATEMENT_ID = 'A'", 0, "SELECT COUNT(*) FROM PLAN_TABLE", "0"},
      {"EXPLAIN PLAN SET STATEMENT_ID = 'A' FOR SELECT * FROM EMP", 0, "SELECT COUNT(*) FROM PLAN_TABLE WHERE STATEMENT_ID = 'A' AND ID = 0", "1"},
      {"EXPLAIN PLAN SET STATEMENT_ID = 'B' FOR SELECT * FROM DEPT", 0, nullptr, nullptr},
      {"UPDATE PLAN_TABLE SET REMARKS = 'seen' WHERE STATEMENT_ID = 'B'", 0,
       "SELECT STATEMENT_ID || ':' || NVL(REMARKS, '~') FROM PLAN_TABLE WHERE ID = 0 ORDER BY STATEMENT_ID", "A:~;B:seen"},
      {"DELETE FROM PLAN_TABLE WHERE STATEMENT_ID = 'A'", 0, "SELECT STATEMENT_ID FROM PLAN_TABLE WHERE ID = 0", "B"},
      {"DELETE FROM PLAN_TABLE", 0, "SELECT COUNT(*) FROM PLAN_TABLE", "0"},
  });
}

TEST_F(GenDml, OuterJoinMarksInADmlsSubqueryFollowTheQueryRules) {
  steps({
      // Error Messages, ORA-30563 outer join operator (+) is not allowed here: (+) in a select list,
      // here the select list of a subquery the statement reads; nothing changes
      {"UPDATE EMP SET SAL = (SELECT D.DEPTNO(+) FROM DEPT D WHERE D.DEPTNO = 10) WHERE EMPNO = 7369", 30563,
       "SELECT SAL FROM EMP WHERE EMPNO = 7369", "800"},
      {"UPDATE EMP SET (SAL, COMM) = (SELECT D.DEPTNO(+), 1 FROM DEPT D WHERE D.DEPTNO = 10) WHERE EMPNO = 7369", 30563, nullptr, nullptr},
      {"DELETE FROM EMP WHERE DEPTNO IN (SELECT D.DEPTNO(+) FROM DEPT D)", 30563, "SELECT COUNT(*) FROM EMP", "14"},
      {"INSERT INTO BONUS (ENAME) SELECT E.ENAME(+) FROM EMP E", 30563, "SELECT COUNT(*) FROM BONUS", "0"},
      // SQL Language Reference, Joins, Outer Joins: in a subquery's WHERE clause the mark joins its
      // tables as in any query: DEPT 40 has no employee
      {"DELETE FROM DEPT X WHERE X.DEPTNO IN (SELECT D.DEPTNO FROM DEPT D, EMP E WHERE E.DEPTNO(+) = D.DEPTNO AND E.EMPNO IS NULL)", 0,
       "SELECT COUNT(*) FROM DEPT", "3"},
  });
}

TEST_F(GenDml, ViewsOfOneTableChangeTheirTablesRows) {
  run(QStringLiteral("CREATE VIEW KX_V10 AS SELECT EMPNO, ENAME, SAL, SAL * 12 ANNUAL, DEPTNO FROM EMP WHERE DEPTNO = 10"));
  run(QStringLiteral("CREATE VIEW KX_VA (NO, NAME) AS SELECT DEPTNO, DNAME FROM DEPT"));
  run(QStringLiteral("CREATE VIEW KX_VS AS SELECT * FROM DEPT WHERE LOC = 'BOSTON'"));
  steps({
      // SQL Language Reference, CREATE VIEW, Notes on Updatable Views: DML on a view of one table
      // changes the rows of that table the view shows, and only those
      {"UPDATE KX_V10 SET SAL = SAL + 1", 0, "SELECT DEPTNO || ':' || SUM(SAL) FROM EMP GROUP BY DEPTNO ORDER BY DEPTNO", "10:8753;20:10875;30:9400"},
      {"DELETE FROM KX_V10 WHERE ENAME = 'SMITH'", 0, "SELECT COUNT(*) FROM EMP WHERE ENAME = 'SMITH'", "1"},
      {"DELETE FROM KX_V10 WHERE SAL < 2000", 0, "SELECT COUNT(*) FROM EMP WHERE SAL < 2000", "7"},
      // ... the view's column names stand for the table's, and the table's triggers fire (the
      // sample's EMP_BIU writes ENAME in upper case)
      {"UPDATE KX_VA SET NAME = 'LAB' WHERE NO = 40", 0, "SELECT DNAME FROM DEPT WHERE DEPTNO = 40", "LAB"},
      {"UPDATE KX_V10 SET ENAME = 'boss' WHERE EMPNO = 7839", 0, "SELECT ENAME FROM EMP WHERE EMPNO = 7839", "BOSS"},
      // ... a view without WITH CHECK OPTION takes rows it does not show
      {"INSERT INTO KX_V10 (EMPNO, ENAME, DEPTNO) VALUES (9001, 'NEW', 20)", 0,
       "SELECT (SELECT COUNT(*) FROM EMP WHERE EMPNO = 9001) || '/' || (SELECT COUNT(*) FROM KX_V10 WHERE EMPNO = 9001) FROM DUAL", "1/0"},
      {"DELETE FROM KX_VS", 0, "SELECT COUNT(*) FROM DEPT", "3"},
      // ... and its expressions are read as the view computes them (KING's 5001 * 12 of the
      // ten department's rows left)
      {"UPDATE KX_V10 SET SAL = ANNUAL / 12 + 1 WHERE ANNUAL > 50000 AND ANNUAL / 12 = SAL", 0,
       "SELECT ENAME || ':' || SAL FROM EMP WHERE DEPTNO = 10 ORDER BY EMPNO", "CLARK:2451;BOSS:5002"},
      {"DELETE FROM KX_V10 WHERE ANNUAL = 5002 * 12", 0, "SELECT ENAME FROM EMP WHERE DEPTNO = 10", "CLARK"},
      // Error Messages, ORA-01733 virtual column not allowed here: an expression of the view
      // set or inserted into; nothing changes
      {"UPDATE KX_V10 SET ANNUAL = 1", 1733, "SELECT COUNT(*) FROM EMP WHERE SAL = 1", "0"},
      {"UPDATE KX_V10 SET SAL = 1, ANNUAL = 1", 1733, "SELECT COUNT(*) FROM EMP WHERE SAL = 1", "0"},
      {"INSERT INTO KX_V10 VALUES (9002, 'X', 1, 12, 10)", 1733, "SELECT COUNT(*) FROM EMP WHERE EMPNO = 9002", "0"},
      {"INSERT INTO KX_V10 (EMPNO, ANNUAL) VALUES (9002, 12)", 1733, nullptr, nullptr},
  });
}

TEST_F(GenDml, ViewsNoDmlMayChangeRaiseOraclesErrors) {
  run(QStringLiteral("CREATE VIEW KX_VD AS SELECT DISTINCT DEPTNO FROM EMP"));
  run(QStringLiteral("CREATE VIEW KX_VG AS SELECT DEPTNO, COUNT(*) N FROM EMP GROUP BY DEPTNO"));
  run(QStringLiteral("CREATE VIEW KX_VR AS SELECT * FROM DEPT WITH READ ONLY"));
  run(QStringLiteral("CREATE VIEW KX_VU AS SELECT DEPTNO FROM EMP UNION SELECT DEPTNO FROM DEPT"));
  run(QStringLiteral("CREATE VIEW KX_VC AS SELECT * FROM EMP WHERE DEPTNO = 30 WITH CHECK OPTION"));
  steps({
      // SQL Language Reference, CREATE VIEW, Notes on Updatable Views: a view with DISTINCT, an
      // aggregate, GROUP BY or a set operator takes no DML: ORA-01732 data manipulation
      // operation not legal on this view
      {"DELETE FROM KX_VD", 1732, "SELECT COUNT(*) FROM EMP", "14"},
      {"UPDATE KX_VG SET DEPTNO = 1", 1732, "SELECT COUNT(*) FROM EMP WHERE DEPTNO = 1", "0"},
      {"INSERT INTO KX_VG (DEPTNO) VALUES (50)", 1732, nullptr, nullptr},
      {"DELETE FROM KX_VU WHERE DEPTNO = 40", 1732, "SELECT COUNT(*) FROM DEPT", "4"},
      // Error Messages, ORA-42399 cannot perform a DML operation on a read-only view
      {"DELETE FROM KX_VR", 42399, "SELECT COUNT(*) FROM DEPT", "4"},
      {"UPDATE KX_VR SET DNAME = 'X'", 42399, "SELECT COUNT(*) FROM DEPT WHERE DNAME = 'X'", "0"},
      {"INSERT INTO KX_VR (DEPTNO) VALUES (50)", 42399, "SELECT COUNT(*) FROM DEPT", "4"},
      // CREATE VIEW, WITH CHECK OPTION limits what INSERT and UPDATE may write; a DELETE takes the
      // view's rows as any view's (SMITH and ADAMS of department 20 stay)
      {"DELETE FROM KX_VC WHERE SAL < 1300", 0, "SELECT ENAME FROM EMP WHERE SAL < 1300 ORDER BY EMPNO", "SMITH;ADAMS"},
  });
}

TEST_F(GenDml, ViewsWithCheckOptionTakeOnlyRowsTheyShow) {
  run(QStringLiteral("CREATE VIEW KX_VC30 AS SELECT * FROM EMP WHERE DEPTNO = 30 WITH CHECK OPTION"));
  run(QStringLiteral("CREATE VIEW KX_VCS AS SELECT EMPNO, ENAME, SAL, DEPTNO FROM EMP WHERE SAL BETWEEN 1000 AND 3000 WITH CHECK OPTION"));
  run(QStringLiteral("CREATE VIEW KX_VCA (NO, NAME) AS SELECT DEPTNO, DNAME FROM DEPT WHERE DEPTNO < 50 WITH CHECK OPTION"));
  steps({
      // SQL Language Reference, CREATE VIEW, WITH CHECK OPTION: changes through the view that would
      // produce rows the view's query does not include are prohibited; Error Messages, ORA-01402 view
      // WITH CHECK OPTION where-clause violation (https://docs.oracle.com/error-help/db/ora-01402):
      // an INSERT or UPDATE that would create a row not satisfying the view's WHERE clause
      {"INSERT INTO KX_VC30 (EMPNO, ENAME, DEPTNO) VALUES (9101, 'IN', 30)", 0, "SELECT ENAME FROM EMP WHERE EMPNO = 9101", "IN"},
      {"INSERT INTO KX_VC30 (EMPNO, ENAME, DEPTNO) VALUES (9102, 'OUT', 20)", 1402, "SELECT COUNT(*) FROM EMP WHERE EMPNO = 9102", "0"},
      // ... a row whose condition is unknown (NULL DEPTNO) is not one the view's query selects
      {"INSERT INTO KX_VC30 (EMPNO, ENAME) VALUES (9103, 'NONE')", 1402, "SELECT COUNT(*) FROM EMP WHERE EMPNO = 9103", "0"},
      // ... several rows, one outside (SMITH of department 20): none is inserted (Database Concepts,
      // statement-level atomicity); all inside: all are
      {"INSERT INTO KX_VC30 (EMPNO, ENAME, DEPTNO) SELECT EMPNO + 1000, ENAME, DEPTNO FROM EMP WHERE EMPNO IN (7499, 7369)", 1402,
       "SELECT COUNT(*) FROM EMP WHERE EMPNO > 8000", "1"},
      {"INSERT INTO KX_VC30 (EMPNO, ENAME, DEPTNO) SELECT EMPNO + 1000, ENAME, 30 FROM EMP WHERE DEPTNO = 10", 0,
       "SELECT COUNT(*) FROM EMP WHERE EMPNO > 8000 AND DEPTNO = 30", "4"},
      // ... the view's column names stand for the table's in the check too
      {"INSERT INTO KX_VCA VALUES (45, 'IN')", 0, "SELECT DNAME FROM DEPT WHERE DEPTNO = 45", "IN"},
      {"INSERT INTO KX_VCA VALUES (55, 'OUT')", 1402, "SELECT COUNT(*) FROM DEPT", "5"},
      {"UPDATE KX_VCA SET NO = NO + 10 WHERE NO = 40", 1402, "SELECT COUNT(*) FROM DEPT WHERE DEPTNO = 40", "1"},
      {"UPDATE KX_VCA SET NO = NO + 1, NAME = 'MOVED' WHERE NO = 40", 0, "SELECT DNAME FROM DEPT WHERE DEPTNO = 41", "MOVED"},
      // UPDATE: a row that stays in the view is changed; one set outside it is ORA-01402, unchanged
      {"UPDATE KX_VC30 SET SAL = SAL + 100 WHERE ENAME = 'WARD'", 0, "SELECT SAL FROM EMP WHERE EMPNO = 7521", "1350"},
      {"UPDATE KX_VC30 SET DEPTNO = 20 WHERE EMPNO = 7521", 1402, "SELECT DEPTNO FROM EMP WHERE EMPNO = 7521", "30"},
      {"UPDATE KX_VCS SET SAL = NULL WHERE EMPNO = 7499", 1402, "SELECT SAL FROM EMP WHERE EMPNO = 7499", "1600"},
      // ... several rows, one of them (BLAKE, 2850 + 200) leaving: no row changes
      {"UPDATE KX_VCS SET SAL = SAL + 200 WHERE DEPTNO = 30", 1402,
       "SELECT ENAME || ':' || SAL FROM EMP WHERE DEPTNO = 30 AND EMPNO < 8000 ORDER BY EMPNO",
       "ALLEN:1600;WARD:1350;MARTIN:1250;BLAKE:2850;TURNER:1500;JAMES:950"},
      // ... all staying: each row the view shows changes, JAMES (950) is not one of them
      {"UPDATE KX_VCS SET SAL = 3000 WHERE DEPTNO = 30", 0,
       "SELECT ENAME || ':' || SAL FROM EMP WHERE DEPTNO = 30 AND EMPNO < 8000 ORDER BY EMPNO",
       "ALLEN:3000;WARD:3000;MARTIN:3000;BLAKE:3000;TURNER:3000;JAMES:950"},
      // ... the same texts again, as the session keeps them, check as the first time did
      {"INSERT INTO KX_VCA VALUES (55, 'OUT')", 1402, "SELECT COUNT(*) FROM DEPT", "5"},
      {"UPDATE KX_VC30 SET DEPTNO = 20 WHERE EMPNO = 7521", 1402, "SELECT DEPTNO FROM EMP WHERE EMPNO = 7521", "30"},
      {"UPDATE KX_VC30 SET SAL = SAL + 100 WHERE ENAME = 'WARD'", 0, "SELECT SAL FROM EMP WHERE EMPNO = 7521", "3100"},
  });
}
