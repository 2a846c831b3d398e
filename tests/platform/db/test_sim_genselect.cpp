// Query shapes the windows send that the front-end's generator runs itself:
// result columns that repeat a name, ORDER BY by ROWID and over rows ROWNUM
// chose, sort keys Oracle refuses, inline views with ORDER BY, CAST of NULL
// and ROWID IN a subquery.
#include "frontcatalog.h"
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

struct SelectAnswer {
  const char* sql;
  QStringList rows;   // the rows, fields joined by "|", NULL as "~"
  int error;          // or the ORA- code Oracle raises instead
};

class GenSelect : public SampleDb {
 protected:
  void expectAnswers(const std::vector<SelectAnswer>& cases) {
    for (const SelectAnswer& c : cases) {
      SCOPED_TRACE(c.sql);
      expectAnswer(QString::fromUtf8(c.sql), c.rows, c.error);
    }
  }
  QStringList namesOf(const QString& sql) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.open();
    return q.fieldNames();
  }
};

}  // namespace

TEST_F(GenSelect, ResultColumnsMayRepeatANameAndKeepItForTheClient) {
  struct Case {
    const char* sql;
    QStringList names;   // the result's column names as the client is told them
    QStringList rows;
  };
  // SQL Language Reference, SELECT, select_list: "c_alias ... the alias can be the same as another
  // column"; only a reference to such a column from an enclosing query is ambiguous (Error
  // Messages, ORA-00918). A compound query takes its column names from the first query
  // (SQL Language Reference, "The UNION [ALL], INTERSECT, MINUS Operators")
  const std::vector<Case> cases = {
      {"SELECT 'D', DNAME, 'D', LOC FROM DEPT WHERE DEPTNO = 10 UNION ALL SELECT 'E', ENAME, 'E', JOB FROM EMP WHERE EMPNO = 7369",
       {"'D'", "DNAME", "'D'", "LOC"}, {"D|ACCOUNTING|D|NEW YORK", "E|SMITH|E|CLERK"}},
      {"SELECT D.DNAME, D.LOC DNAME FROM DEPT D WHERE DEPTNO IN (10, 20) UNION ALL SELECT ENAME, JOB FROM EMP WHERE EMPNO = 7839 ORDER BY 2 DESC",
       {"DNAME", "DNAME"}, {"KING|PRESIDENT", "ACCOUNTING|NEW YORK", "RESEARCH|DALLAS"}},
      // rows ROWNUM chooses (ROWNUM Pseudocolumn): the first of DEPT as stored
      {"SELECT DNAME, DNAME FROM DEPT WHERE ROWNUM <= 1", {"DNAME", "DNAME"}, {"ACCOUNTING|ACCOUNTING"}},
      // a row limit (SELECT, row_limiting_clause) over a list that repeats a name
      {"SELECT ENAME, ENAME, SAL FROM EMP ORDER BY SAL DESC, ENAME FETCH FIRST 2 ROWS ONLY", {"ENAME", "ENAME", "SAL"},
       {"KING|KING|5000", "FORD|FORD|3000"}},
      {"SELECT DISTINCT JOB, JOB FROM EMP ORDER BY 1 OFFSET 3 ROWS FETCH NEXT 1 ROWS ONLY", {"JOB", "JOB"}, {"PRESIDENT|PRESIDENT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(test::notGenerated(QString::fromUtf8(c.sql)), std::string());
    EXPECT_EQ(namesOf(QString::fromUtf8(c.sql)), c.names);
    expectAnswer(QString::fromUtf8(c.sql), c.rows);
  }
  expectAnswers({
      // Error Messages, ORA-00918 column ambiguously defined: the enclosing query names the repeated column
      {"SELECT DNAME FROM (SELECT DNAME, LOC DNAME FROM DEPT)", {}, 918},
      // ... and counting the rows names none of them
      {"SELECT COUNT(*) FROM (SELECT DNAME, LOC DNAME FROM DEPT)", {"4"}, 0},
  });
}

TEST_F(GenSelect, RowsSortByRowidAsStoredAndAfterRownumChoseThem) {
  // Reading the stored rows in ROWID order gives them as they were stored; a row added later
  // comes after them (ROWID Pseudocolumn: the address of the row)
  run(QStringLiteral("INSERT INTO DEPT VALUES (5, 'FIFTH', 'X')"));
  const std::vector<SelectAnswer> cases = {
      {"SELECT DNAME FROM DEPT ORDER BY ROWID", {"ACCOUNTING", "RESEARCH", "SALES", "OPERATIONS", "FIFTH"}, 0},
      {"SELECT DNAME FROM DEPT ORDER BY ROWID DESC", {"FIFTH", "OPERATIONS", "SALES", "RESEARCH", "ACCOUNTING"}, 0},
      // the key need not be selected, and a join sorts by either table's
      {"SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND D.LOC = 'NEW YORK' ORDER BY E.ROWID DESC", {"MILLER", "KING", "CLARK"}, 0},
      // ROWNUM Pseudocolumn: "If an ORDER BY clause follows ROWNUM in the same query, then the rows
      // will be reordered by the ORDER BY clause": the rows are chosen first, then sorted, here by
      // a column the select list does not hold, over a join
      {"SELECT ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND D.LOC = 'NEW YORK' AND ROWNUM <= 5 ORDER BY SAL DESC",
       {"KING", "CLARK", "MILLER"}, 0},
      {"SELECT ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND D.LOC = 'NEW YORK' AND ROWNUM <= 5 ORDER BY E.EMPNO DESC",
       {"MILLER", "KING", "CLARK"}, 0},
      {"SELECT COUNT(*) FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND ROWNUM <= 3", {"3"}, 0},
  };
  for (const SelectAnswer& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(test::notGenerated(QString::fromUtf8(c.sql)), std::string());
    expectAnswer(QString::fromUtf8(c.sql), c.rows, c.error);
  }
  // three rows of the join, whichever they are, come sorted by SAL
  const QStringList sal = column(QStringLiteral("SELECT E.SAL, E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND ROWNUM <= 3 ORDER BY SAL"));
  ASSERT_EQ(sal.size(), 3);
  EXPECT_LE(sal[0].toDouble(), sal[1].toDouble());
  EXPECT_LE(sal[1].toDouble(), sal[2].toDouble());
}

TEST_F(GenSelect, LongAndLobKeysAreOraclesErrors) {
  run(QStringLiteral("CREATE TABLE KX_NOTES (ID NUMBER, BODY CLOB, RAWTEXT LONG)"));
  run(QStringLiteral("INSERT INTO KX_NOTES VALUES (1, 'b', 'a')"));
  expectAnswers({
      // SQL Language Reference, "LONG Data Type": LONG columns cannot appear in ORDER BY clauses;
      // Error Messages, ORA-00997 illegal use of LONG datatype. USER_CONSTRAINTS.SEARCH_CONDITION is
      // LONG (Database Reference, ALL_CONSTRAINTS)
      {"SELECT ID FROM KX_NOTES ORDER BY RAWTEXT", {}, 997},
      {"SELECT RAWTEXT FROM KX_NOTES ORDER BY 1", {}, 997},
      {"SELECT CONSTRAINT_NAME FROM USER_CONSTRAINTS ORDER BY SEARCH_CONDITION", {}, 997},
      // SELECT, order_by_clause restrictions: you cannot order by a LOB column; Error Messages,
      // ORA-00932 inconsistent datatypes
      {"SELECT ID FROM KX_NOTES ORDER BY BODY", {}, 932},
      {"SELECT ID, BODY FROM KX_NOTES ORDER BY 2 DESC", {}, 932},
      // ... the LONG column itself may be selected, and the LOB sorted through a function that
      // gives a character value
      {"SELECT ID, RAWTEXT FROM KX_NOTES ORDER BY ID", {"1|a"}, 0},
      {"SELECT ID FROM KX_NOTES ORDER BY TO_CHAR(BODY)", {"1"}, 0},
  });
}

TEST_F(GenSelect, InlineViewOrderIsTheOuterRowsOrder) {
  const std::vector<SelectAnswer> cases = {
      // the outer query neither sorts, groups nor joins: its rows come as the inline view
      // ordered them (ROWNUM Pseudocolumn: top-N reporting reads the rows in the inline view's order)
      {"SELECT ENAME FROM (SELECT ENAME, SAL FROM EMP WHERE DEPTNO = 10 ORDER BY SAL DESC)", {"KING", "CLARK", "MILLER"}, 0},
      {"SELECT ENAME FROM (SELECT ENAME, SAL FROM EMP ORDER BY SAL DESC, ENAME) WHERE SAL >= 3000", {"KING", "FORD", "SCOTT"}, 0},
      {"SELECT * FROM (SELECT ENAME, SAL FROM EMP WHERE DEPTNO = 10 ORDER BY SAL DESC) WHERE 1 = 0", {}, 0},
      // each member of UNION ALL keeps its own order, the first's rows first
      {"SELECT NAME FROM (SELECT ENAME || '\"' AS NAME FROM EMP WHERE DEPTNO = 10 ORDER BY EMPNO DESC) UNION ALL "
       "SELECT NAME FROM (SELECT DNAME || '\"' AS NAME FROM DEPT WHERE DEPTNO > 10 ORDER BY LOC)",
       {"MILLER\"", "KING\"", "CLARK\"", "OPERATIONS\"", "SALES\"", "RESEARCH\""}, 0},
      // the outer query's own ORDER BY wins
      {"SELECT ENAME FROM (SELECT ENAME, SAL FROM EMP WHERE DEPTNO = 10 ORDER BY SAL DESC) ORDER BY ENAME", {"CLARK", "KING", "MILLER"}, 0},
      // the top-N form still numbers the rows in the view's order
      {"SELECT ENAME FROM (SELECT ENAME FROM EMP ORDER BY SAL DESC, ENAME) WHERE ROWNUM <= 2", {"KING", "FORD"}, 0},
      // a view sorted by its ROWIDs
      {"SELECT DNAME FROM (SELECT DNAME FROM DEPT ORDER BY ROWID DESC) WHERE ROWNUM <= 2", {"OPERATIONS", "SALES"}, 0},
  };
  for (const SelectAnswer& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(test::notGenerated(QString::fromUtf8(c.sql)), std::string());
    expectAnswer(QString::fromUtf8(c.sql), c.rows, c.error);
  }
  // a grouped outer query counts the view's rows whatever their order
  expectAnswer(QStringLiteral("SELECT DEPTNO, COUNT(*) FROM (SELECT DEPTNO FROM EMP ORDER BY ENAME) GROUP BY DEPTNO ORDER BY DEPTNO"),
               {"10|3", "20|5", "30|6"});
}

TEST_F(GenSelect, CastOfNullAndRowidInASubquery) {
  const std::vector<SelectAnswer> cases = {
      // SQL Language Reference, "Nulls": a character value with a length of zero is null; CAST of
      // NULL is NULL of the named type
      {"SELECT NVL(CAST('' AS CHAR(2)), 'null') FROM DUAL", {"null"}, 0},
      {"SELECT CAST(NULL AS NUMBER) FROM EMP WHERE EMPNO = 7369", {"~"}, 0},
      {"SELECT NVL(CAST(NULL AS NUMBER), 5) + 1 FROM DUAL", {"6"}, 0},
      {"SELECT COUNT(*) FROM DUAL WHERE CAST(NULL AS VARCHAR2(3)) IS NULL", {"1"}, 0},
      // ROWID Pseudocolumn: a row's ROWID is its address, the same however it is read; another
      // table's rows have other addresses
      {"SELECT DNAME FROM DEPT WHERE ROWID IN (SELECT ROWID FROM DEPT WHERE DEPTNO = 30)", {"SALES"}, 0},
      {"SELECT COUNT(*) FROM DEPT WHERE ROWID NOT IN (SELECT ROWID FROM DEPT WHERE DEPTNO >= 30)", {"2"}, 0},
      {"SELECT COUNT(*) FROM DEPT WHERE ROWID IN (SELECT ROWID FROM EMP)", {"0"}, 0},
  };
  for (const SelectAnswer& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(test::notGenerated(QString::fromUtf8(c.sql)), std::string());
    expectAnswer(QString::fromUtf8(c.sql), c.rows, c.error);
  }
}

TEST_F(GenSelect, SetOperatorsChainLeftToRight) {
  const std::vector<SelectAnswer> cases = {
      // SQL Language Reference, "The Set Operators": set operators have equal precedence and are
      // evaluated from left to right; UNION ALL keeps duplicate rows
      {"SELECT COUNT(*) FROM (SELECT DEPTNO FROM DEPT UNION ALL SELECT DEPTNO FROM EMP UNION ALL SELECT DEPTNO FROM DEPT WHERE DEPTNO = 10 "
       "UNION ALL SELECT DEPTNO FROM DEPT WHERE DEPTNO = 10)",
       {"20"}, 0},
      {"SELECT DEPTNO FROM DEPT UNION ALL SELECT DEPTNO FROM DEPT MINUS SELECT DEPTNO FROM EMP", {"40"}, 0},
      {"SELECT DEPTNO FROM EMP MINUS SELECT DEPTNO FROM DEPT WHERE DEPTNO > 10 UNION ALL SELECT DEPTNO FROM DEPT WHERE DEPTNO = 40 ORDER BY 1",
       {"10", "40"}, 0},
      {"SELECT DEPTNO FROM DEPT WHERE DEPTNO < 30 UNION ALL SELECT DEPTNO FROM DEPT WHERE DEPTNO < 30 UNION SELECT DEPTNO FROM DEPT WHERE DEPTNO = 40 "
       "ORDER BY 1",
       {"10", "20", "40"}, 0},
      // the names are the first query's, even where they repeat
      {"SELECT 'X' A, 'X' A FROM DUAL UNION ALL SELECT 'Y', 'Y' FROM DUAL UNION ALL SELECT 'Z', 'Z' FROM DUAL ORDER BY 1 DESC", {"Z|Z", "Y|Y", "X|X"}, 0},
  };
  for (const SelectAnswer& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(test::notGenerated(QString::fromUtf8(c.sql)), std::string());
    expectAnswer(QString::fromUtf8(c.sql), c.rows, c.error);
  }
  EXPECT_EQ(namesOf(QStringLiteral("SELECT 'X' A, 'X' A FROM DUAL UNION ALL SELECT 'Y', 'Y' FROM DUAL UNION ALL SELECT 'Z', 'Z' FROM DUAL")),
            (QStringList{"A", "A"}));
}
