// What Oracle checks before a statement runs: names with its scoping, data
// types, grouping, set operations, limits and where sequences may be drawn.
// Every expected answer is Oracle's, from the SQL Language Reference and
// the Error Messages manual (the page is in each row's comment).
#include "simfixture.h"
#include "frontcatalog.h"
#include "platform/db/sim/sql/frontend.h"
#include <algorithm>

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

struct FrontCase {
  QString sql;
  QString answer;       // first column of the first row
  int error = 0;        // the ORA- code Oracle raises instead
  QString message = {}; // ... and its text, where it names something
};

class FrontEnd : public SampleDb {
 protected:
  void check(const std::vector<FrontCase>& cases) {
    for (const FrontCase& c : cases) {
      SCOPED_TRACE(c.sql.left(120).toStdString());
      try {
        QString got;
        if (c.sql.startsWith(QLatin1String("SELECT")) || c.sql.startsWith(QLatin1String("WITH"))) {
          got = one(c.sql);
        } else {
          run(c.sql);
          got = QStringLiteral("<done>");
        }
        if (c.error) ADD_FAILURE() << "answered " << got.toStdString() << " instead of ORA-" << c.error;
        else EXPECT_EQ(got, c.answer);
      } catch (const EOCINativeException& e) {
        if (!c.error) {
          ADD_FAILURE() << "failed: " << e.message().toStdString();
          continue;
        }
        EXPECT_EQ(e.code(), c.error) << e.message().toStdString();
        if (!c.message.isEmpty()) {
          EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
      } catch (const EDbError& e) {
        ADD_FAILURE() << "refused: " << e.message().toStdString();
      }
    }
  }
  static QString longList(int n) {
    QStringList v;
    for (int i = 1; i <= n; ++i) v << QString::number(i);
    return v.join(u',');
  }
};

}  // namespace

TEST_F(FrontEnd, NamesResolveWithOraclesScoping) {
  check({
      // ora-00904: the name Oracle could not resolve, as written, in quotes
      {"SELECT ENAMEX FROM EMP", {}, 904, "\"ENAMEX\": invalid identifier"},
      {"SELECT E.ENAMEX FROM EMP E", {}, 904, "\"E\".\"ENAMEX\": invalid identifier"},
      // a table with an alias is known by the alias only (SQL Language Reference, SELECT: t_alias)
      {"SELECT EMP.ENAME FROM EMP E", {}, 904, "\"EMP\".\"ENAME\": invalid identifier"},
      // ora-00918: a column of two tables of the FROM clause
      {"SELECT DEPTNO FROM EMP, DEPT", {}, 918},
      // ora-00942
      {"SELECT ENAME FROM NO_SUCH_TABLE", {}, 942},
      // Database Object Names and Qualifiers: a quoted name is case sensitive; "SMITH" is a name, not a text
      {"SELECT \"ename\" FROM EMP", {}, 904, "\"ename\": invalid identifier"},
      {"SELECT ENAME FROM EMP WHERE ENAME = \"SMITH\"", {}, 904, "\"SMITH\": invalid identifier"},
      {"SELECT \"ENAME\" FROM EMP WHERE EMPNO = 7369", "SMITH"},
      // a subquery's own tables come first, then the enclosing block's (SQL Language Reference, Using Subqueries)
      {"SELECT COUNT(*) FROM DEPT WHERE DEPTNO IN (SELECT DEPTNO FROM EMP)", "3"},
      {"SELECT COUNT(*) FROM DEPT D WHERE EXISTS (SELECT 1 FROM EMP E WHERE E.DEPTNO = D.DEPTNO)", "3"},
      {"SELECT COUNT(*) FROM DEPT D WHERE EXISTS (SELECT 1 FROM EMP E WHERE E.DEPTNO = D.NOSUCH)", {}, 904, "\"D\".\"NOSUCH\""},
      // SELECT, USING: the column is named without a qualifier (ora-25154 otherwise)
      {"SELECT DNAME FROM EMP JOIN DEPT USING (DEPTNO) WHERE EMPNO = 7369 AND DEPTNO = 20", "RESEARCH"},
      {"SELECT E.DEPTNO FROM EMP E JOIN DEPT D USING (DEPTNO)", {}, 25154},
      // an inline view shows the names of its select list
      {"SELECT N FROM (SELECT ENAME N FROM EMP WHERE EMPNO = 7839)", "KING"},
      {"SELECT ENAME FROM (SELECT ENAME N FROM EMP)", {}, 904},
      // a WITH query is a table of its own columns
      {"WITH D AS (SELECT DEPTNO X FROM DEPT) SELECT MIN(X) FROM D", "10"},
      {"WITH D AS (SELECT DEPTNO X FROM DEPT) SELECT MIN(DEPTNO) FROM D", {}, 904},
  });
}

TEST_F(FrontEnd, SqliteSyntaxIsNotOracles) {
  check({
      // SELECT: FROM is required (ora-00923)
      {"SELECT 1", {}, 923},
      // Arithmetic Operators: there is no %; ora-00911 invalid character
      {"SELECT 7 % 2 FROM DUAL", {}, 911},
      // SELECT, t_alias: no AS before a table alias (ora-00933)
      {"SELECT ENAME FROM EMP AS E", {}, 933},
      // IFNULL is no Oracle function: ora-00904
      {"SELECT IFNULL(COMM, 0) FROM EMP", {}, 904, "\"IFNULL\": invalid identifier"},
      // MAX takes one argument: ora-00909 invalid number of arguments
      {"SELECT MAX(1, 2) FROM DUAL", {}, 909},
      // a condition needs a relational operator (ora-00920)
      {"SELECT COUNT(*) FROM EMP WHERE SAL", {}, 920},
  });
}

TEST_F(FrontEnd, AggregatesAndGrouping) {
  check({
      // ora-00937: a column beside an aggregate without GROUP BY
      {"SELECT DEPTNO, COUNT(*) FROM EMP", {}, 937},
      // ora-00979: not a GROUP BY expression, in the select list and in HAVING
      {"SELECT DEPTNO, JOB, COUNT(*) FROM EMP GROUP BY DEPTNO", {}, 979},
      {"SELECT DEPTNO FROM EMP GROUP BY DEPTNO HAVING SAL > 1000", {}, 979},
      // SELECT, GROUP BY: an expression, never a select-list position or alias
      {"SELECT DEPTNO, COUNT(*) FROM EMP GROUP BY 1", {}, 979},
      {"SELECT DEPTNO D FROM EMP GROUP BY D", {}, 904},
      // ora-00934: no aggregate in WHERE
      {"SELECT ENAME FROM EMP WHERE SUM(SAL) > 1", {}, 934},
      // ora-00978: nested group function without GROUP BY
      {"SELECT MAX(COUNT(*)) FROM EMP", {}, 978},
      // ora-01791: with DISTINCT, ORDER BY names what is selected
      {"SELECT DISTINCT DEPTNO FROM EMP ORDER BY ENAME", {}, 1791},
      {"SELECT DISTINCT DEPTNO FROM EMP ORDER BY DEPTNO DESC", "30"},
      // grouping expressions and constants may stand beside aggregates
      {"SELECT DEPTNO + 1, COUNT(*) FROM EMP GROUP BY DEPTNO + 1 ORDER BY 1", "11"},
      {"SELECT USER, COUNT(*) FROM EMP", "SCOTT"},
      {"SELECT DEPTNO FROM EMP GROUP BY DEPTNO HAVING COUNT(*) = 3", "10"},
  });
}

TEST_F(FrontEnd, DataTypesMeetByOraclesRules) {
  check({
      // COALESCE: all expressions of one data type family (ora-00932)
      {"SELECT COALESCE(1, 'a') FROM DUAL", {}, 932, "inconsistent datatypes: expected NUMBER got CHAR"},
      // CASE Expressions: every return_expr of one family
      {"SELECT CASE WHEN EMPNO = 1 THEN 1 ELSE 'X' END FROM EMP", {}, 932},
      // The UNION [ALL], INTERSECT, MINUS Operators: same count (ora-01789) and family (ora-01790)
      {"SELECT 1 FROM DUAL UNION SELECT 'a' FROM DUAL", {}, 1790},
      {"SELECT 1, 2 FROM DUAL UNION SELECT 1 FROM DUAL", {}, 1789},
      // Data Type Comparison Rules: a DATE and a NUMBER never compare (ora-00932)
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE = 5", {}, 932, "expected DATE got NUMBER"},
      // Datetime/Interval Arithmetic: ora-00975 date + date not allowed
      {"SELECT HIREDATE + HIREDATE FROM EMP", {}, 975},
      // a subquery with more values than the comparison takes: ora-00913
      {"SELECT COUNT(*) FROM EMP WHERE DEPTNO = (SELECT DEPTNO, DNAME FROM DEPT WHERE DEPTNO = 10)", {}, 913},
  });
}

TEST_F(FrontEnd, DocumentedLimits) {
  // Expression Lists: at most 1000 expressions (ora-01795)
  check({{QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMPNO IN (%1)").arg(longList(1001)), {}, 1795},
         {QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMPNO IN (7369,%1)").arg(longList(999)), "1"}});
  // Logical Database Limits: 1000 columns of a table or view (ora-01792)
  QStringList cols;
  for (int i = 0; i < 1001; ++i) cols << QStringLiteral("1 C%1").arg(i);
  check({{QStringLiteral("SELECT %1 FROM DUAL").arg(cols.join(u',')), {}, 1792}});
  // Text Literals: at most 4000 bytes (ora-01704 string literal too long)
  check({{QStringLiteral("SELECT LENGTH('%1') FROM DUAL").arg(QString(4001, u'x')), {}, 1704},
         {QStringLiteral("SELECT LENGTH('%1') FROM DUAL").arg(QString(4000, u'x')), "4000"}});
}

TEST_F(FrontEnd, SequencesOnlyWhereOracleDrawsThem) {
  const QString before = one(QStringLiteral("SELECT LAST_NUMBER FROM USER_SEQUENCES WHERE SEQUENCE_NAME = 'EMP_SEQ'"));
  // Sequence Pseudocolumns, restrictions: ora-02287 sequence number not allowed here
  check({
      {"SELECT ENAME FROM EMP WHERE EMPNO = EMP_SEQ.NEXTVAL", {}, 2287},
      {"SELECT DISTINCT EMP_SEQ.NEXTVAL FROM EMP", {}, 2287},
      {"SELECT EMP_SEQ.NEXTVAL FROM DUAL UNION SELECT 1 FROM DUAL", {}, 2287},
      {"SELECT EMP_SEQ.NEXTVAL FROM EMP ORDER BY 1", {}, 2287},
      {"SELECT COUNT(EMP_SEQ.NEXTVAL) FROM EMP", {}, 2287},
      {"SELECT ENAME FROM EMP WHERE EMPNO IN (SELECT EMP_SEQ.NEXTVAL FROM DUAL)", {}, 2287},
      {"DELETE FROM EMP WHERE EMPNO = EMP_SEQ.CURRVAL", {}, 2287},
  });
  // nothing was drawn by statements Oracle refuses before running them
  EXPECT_EQ(one(QStringLiteral("SELECT LAST_NUMBER FROM USER_SEQUENCES WHERE SEQUENCE_NAME = 'EMP_SEQ'")), before);
}

TEST_F(FrontEnd, DmlNamesAndValues) {
  check({
      // INSERT: as many values as columns (ora-00947 not enough values, ora-00913 too many values)
      {"INSERT INTO DEPT (DEPTNO, DNAME) VALUES (50)", {}, 947},
      {"INSERT INTO DEPT (DEPTNO) VALUES (50, 'X')", {}, 913},
      {"INSERT INTO DEPT (DEPTNO, DNAME) SELECT DEPTNO FROM DEPT", {}, 947},
      // ora-00957 duplicate column name
      {"INSERT INTO DEPT (DEPTNO, DEPTNO) VALUES (50, 50)", {}, 957},
      {"INSERT INTO DEPT (DEPTNO, NOSUCH) VALUES (50, 1)", {}, 904, "\"NOSUCH\": invalid identifier"},
      {"UPDATE EMP SET NOSUCH = 1", {}, 904},
      {"UPDATE EMP SET SAL = 1 WHERE NOSUCH = 1", {}, 904},
      {"DELETE FROM EMP WHERE NOSUCH = 1", {}, 904},
      {"DELETE FROM EMP WHERE DEPTNO = (SELECT DEPTNO FROM DEPT WHERE DNAMEX = 'X')", {}, 904},
      {"UPDATE EMP SET (SAL, COMM) = (SELECT SAL FROM EMP WHERE EMPNO = 7369)", {}, 947},
  });
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP")), QStringLiteral("14"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT")), QStringLiteral("4"));
}

namespace {

class FrontEndDelete : public FrontEnd {
 protected:
  qint64 affected(const QString& sql) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.execute();
    return q.rowsAffected();
  }
  int failing(const QString& sql) { return errorOf(sql); }
};

}  // namespace

TEST_F(FrontEndDelete, ScalarSubqueriesReturnOneRowAtMost) {
  // ora-01427 single-row subquery returns more than one row; the statement changes nothing
  EXPECT_EQ(failing(QStringLiteral("DELETE FROM EMP WHERE EMPNO = (SELECT EMPNO FROM EMP WHERE DEPTNO = 10)")), 1427);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP")), QStringLiteral("14"));
  // one row, or an aggregate without GROUP BY, is a value
  EXPECT_EQ(affected(QStringLiteral("DELETE FROM EMP WHERE EMPNO = (SELECT EMPNO FROM EMP WHERE ENAME = 'MILLER')")), 1);
  EXPECT_EQ(affected(QStringLiteral("DELETE FROM EMP WHERE SAL = (SELECT MAX(SAL) FROM EMP)")), 1);
  // no row is NULL: nothing compares equal
  EXPECT_EQ(affected(QStringLiteral("DELETE FROM EMP WHERE EMPNO = (SELECT EMPNO FROM EMP WHERE ENAME = 'NOBODY')")), 0);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP")), QStringLiteral("12"));
}

TEST_F(FrontEndDelete, ComparisonsFollowTheDataTypeRules) {
  // Data Type Comparison Rules / Implicit Data Conversion: text meets a number as a number
  EXPECT_EQ(affected(QStringLiteral("DELETE FROM DEPT WHERE DEPTNO = 40 AND '01' = 1")), 1);
  // ... and text that is no number is ora-01722 (every EMP name compared with a number); nothing changes
  EXPECT_EQ(failing(QStringLiteral("DELETE FROM EMP WHERE ENAME = 7369")), 1722);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP")), QStringLiteral("14"));
  // blank-padded comparison between text literals; non-padded with a VARCHAR2 column
  EXPECT_EQ(affected(QStringLiteral("DELETE FROM EMP WHERE DEPTNO = 10 AND ENAME = 'MILLER ' AND 'a ' = 'a'")), 0);
  EXPECT_EQ(affected(QStringLiteral("DELETE FROM EMP WHERE ENAME = 'MILLER' AND 'a ' = 'a'")), 1);
  // Nulls: a text of no characters is NULL, also as a function's result
  EXPECT_EQ(affected(QStringLiteral("DELETE FROM EMP WHERE ENAME = 'CLARK' AND TRIM('   ') IS NULL AND LTRIM('xx', 'x') IS NULL")), 1);
  EXPECT_EQ(affected(QStringLiteral("DELETE FROM EMP WHERE ENAME = 'KING' AND NVL(TRIM(' '), 'none') = 'none'")), 1);
  // TRIM: the trim character is one character (ora-30001)
  EXPECT_EQ(failing(QStringLiteral("DELETE FROM EMP WHERE TRIM('xy' FROM ENAME) = 'A'")), 30001);
  // subqueries of every kind in the condition
  EXPECT_EQ(affected(QStringLiteral("DELETE FROM EMP WHERE DEPTNO IN (SELECT DEPTNO FROM DEPT WHERE LOC = 'DALLAS') AND JOB = 'CLERK'")), 2);
  EXPECT_EQ(affected(QStringLiteral("DELETE FROM EMP E WHERE NOT EXISTS (SELECT 1 FROM EMP M WHERE M.MGR = E.EMPNO) AND E.JOB = 'SALESMAN' AND E.SAL BETWEEN 1250 AND 1500")), 3);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP")), QStringLiteral("6"));
}

TEST_F(FrontEndDelete, UpdateAndInsertByOraclesRules) {
  const QString sum = QStringLiteral("SELECT SUM(SAL) FROM EMP");
  EXPECT_EQ(one(sum), QStringLiteral("29025"));
  // ora-01427 from a SET's subquery; nothing changed
  EXPECT_EQ(failing(QStringLiteral("UPDATE EMP SET SAL = (SELECT SAL FROM EMP WHERE DEPTNO = 10)")), 1427);
  // a statement that fails part-way leaves every row as it was (ora-01476 divisor is equal to zero on DEPTNO 30)
  EXPECT_EQ(failing(QStringLiteral("UPDATE EMP SET SAL = 10 / (DEPTNO - 30)")), 1476);
  EXPECT_EQ(one(sum), QStringLiteral("29025"));
  // the column's type takes the value (ora-01722 invalid number) and text compared with a number converts
  EXPECT_EQ(failing(QStringLiteral("UPDATE EMP SET SAL = 'abc' WHERE EMPNO = 7369")), 1722);
  EXPECT_EQ(failing(QStringLiteral("UPDATE EMP SET JOB = 'X' WHERE ENAME = 7369")), 1722);
  EXPECT_EQ(affected(QStringLiteral("UPDATE EMP SET SAL = '800.5' WHERE EMPNO = '07369'")), 1);
  EXPECT_EQ(one(QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369")), QStringLiteral("800.5"));
  // '' is NULL as a function's result too
  EXPECT_EQ(affected(QStringLiteral("UPDATE DEPT SET LOC = TRIM('  ') WHERE DEPTNO = 40")), 1);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT WHERE LOC IS NULL")), QStringLiteral("1"));
  // Sequence Pseudocolumns: NEXTVAL is drawn once per row, and CURRVAL in the same row is that value
  EXPECT_EQ(affected(QStringLiteral("UPDATE EMP SET COMM = EMP_SEQ.NEXTVAL - EMP_SEQ.NEXTVAL WHERE DEPTNO = 10")), 3);
  EXPECT_EQ(one(QStringLiteral("SELECT SUM(COMM) FROM EMP WHERE DEPTNO = 10")), QStringLiteral("0"));
  run(QStringLiteral("CREATE TABLE SEQ_ROWS (A NUMBER, B NUMBER)"));
  run(QStringLiteral("INSERT INTO SEQ_ROWS (A, B) VALUES (EMP_SEQ.CURRVAL, EMP_SEQ.NEXTVAL)"));
  run(QStringLiteral("INSERT INTO SEQ_ROWS VALUES (EMP_SEQ.NEXTVAL, EMP_SEQ.NEXTVAL)"));
  EXPECT_EQ(rows(QStringLiteral("SELECT B - A FROM SEQ_ROWS")), (QStringList{"0", "0"}));
  EXPECT_EQ(one(QStringLiteral("SELECT MAX(A) - MIN(A) FROM SEQ_ROWS")), QStringLiteral("1"));
}

TEST_F(FrontEndDelete, DatesMeetTextAndBinds) {
  // Datetime comparison: text is converted by NLS_DATE_FORMAT ('DD-MON-RR' by default)
  EXPECT_EQ(affected(QStringLiteral("DELETE FROM EMP WHERE HIREDATE = '17-DEC-80'")), 1);
  // a date bound as a date finds its row
  Query q(&conn);
  q.setSQL(QStringLiteral("DELETE FROM EMP WHERE HIREDATE = :D"));
  q.paramByName(QStringLiteral("D")).setAsDateTime(QDateTime(QDate(1981, 2, 20), QTime(0, 0)));
  q.execute();
  EXPECT_EQ(q.rowsAffected(), 1);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP")), QStringLiteral("12"));
}

TEST_F(FrontEndDelete, QueriesFollowTheDataTypeRules) {
  check({
      // Data Type Comparison Rules / Implicit Data Conversion: text meets a number as a number
      {"SELECT ENAME FROM EMP WHERE EMPNO = 7839 AND '01' = 1", "KING"},
      {"SELECT ENAME FROM EMP WHERE EMPNO = '07369'", "SMITH"},
      {"SELECT ENAME FROM EMP WHERE SAL > '2999' AND JOB <> 'PRESIDENT' AND DEPTNO = 20 AND ENAME < 'G'", "FORD"},
      // ... and text that is no number raises ora-01722 invalid number
      {"SELECT ENAME FROM EMP WHERE ENAME = 7369", {}, 1722},
      // blank-padded comparison between text literals, non-padded with a VARCHAR2 column
      {"SELECT ENAME FROM EMP WHERE ENAME = 'MILLER ' AND 'a ' = 'a'", "<no row>"},
      {"SELECT ENAME FROM EMP WHERE ENAME = 'MILLER' AND 'a ' = 'a'", "MILLER"},
      // Nulls: a text of no characters is NULL, also as a function's result
      {"SELECT ENAME FROM EMP WHERE EMPNO = 7369 AND TRIM('   ') IS NULL AND NOT LTRIM('xx', 'x') IS NOT NULL", "SMITH"},
      // an expression under its alias, with exact decimal arithmetic
      {"SELECT SAL + 0.1 AS S FROM EMP WHERE EMPNO = 7369", "800.1"},
      {"SELECT E.SAL * 2 DOUBLED FROM EMP E WHERE E.ENAME = 'SMITH' OR (E.ENAME IS NULL AND NOT E.EMPNO = 1)", "1600"},
  });
  // SELECT, order_by_clause: NULLS LAST is the default ascending, NULLS FIRST descending
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME, COMM FROM EMP WHERE DEPTNO = 30 ORDER BY COMM, ENAME")),
            (QStringList{"TURNER|0", "ALLEN|300", "WARD|500", "MARTIN|1400", "BLAKE|", "JAMES|"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME FROM EMP WHERE DEPTNO = 30 ORDER BY COMM DESC, 1")),
            (QStringList{"BLAKE", "JAMES", "MARTIN", "WARD", "ALLEN", "TURNER"}));
  // numbers sort by value, a key the select list does not show included
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME FROM EMP WHERE DEPTNO = 10 ORDER BY SAL DESC")), (QStringList{"KING", "CLARK", "MILLER"}));
  // the result's columns keep their names and types
  Query q(&conn);
  q.setSQL(QStringLiteral("SELECT EMPNO, ENAME, HIREDATE, SAL * 2 AS TWICE FROM EMP WHERE EMPNO = :E ORDER BY 2"));
  q.paramByName(QStringLiteral("E")).setAsString(QStringLiteral("7788"));
  q.open();
  ASSERT_EQ(q.fieldCount(), 4);
  EXPECT_EQ(q.field(2).dataType(), FieldType::ftDateTime);
  EXPECT_EQ(q.field(3).fieldName(), QStringLiteral("TWICE"));
  EXPECT_EQ(q.field(3).asString(), QStringLiteral("6000"));
  EXPECT_EQ(q.field(1).asString(), QStringLiteral("SCOTT"));
}

TEST_F(FrontEndDelete, JoinedQueriesFollowTheDataTypeRules) {
  // Joins: inner, comma and outer joins of the sample's tables, text meeting a number converted
  EXPECT_EQ(rows(QStringLiteral("SELECT E.ENAME, D.DNAME FROM EMP E JOIN DEPT D ON E.DEPTNO = D.DEPTNO WHERE E.EMPNO = '7369'")),
            (QStringList{"SMITH|RESEARCH"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND D.LOC = 'NEW YORK' ORDER BY E.ENAME DESC")),
            (QStringList{"MILLER", "KING", "CLARK"}));
  // an outer join keeps the department without employees, its columns NULL
  EXPECT_EQ(rows(QStringLiteral("SELECT D.DNAME, E.ENAME FROM DEPT D LEFT JOIN EMP E ON E.DEPTNO = D.DEPTNO WHERE D.DEPTNO >= '40'"), QStringLiteral("~")),
            (QStringList{"OPERATIONS|~"}));
  // ora-01722: a name compared with a number in the join's condition
  EXPECT_EQ(errorOf(QStringLiteral("SELECT E.ENAME FROM EMP E JOIN DEPT D ON E.ENAME = D.DEPTNO")), 1722);
  // ora-00918: a column both tables have, unqualified
  EXPECT_EQ(errorOf(QStringLiteral("SELECT DEPTNO FROM EMP E JOIN DEPT D ON E.DEPTNO = D.DEPTNO")), 918);
}

TEST_F(FrontEnd, SubqueriesOfEveryKind) {
  check({
      // Scalar Subquery Expressions: a subquery in the select list, correlated with its row
      {"SELECT (SELECT DNAME FROM DEPT D WHERE D.DEPTNO = E.DEPTNO) FROM EMP E WHERE EMPNO = 7369", "RESEARCH"},
      // ... of no row is NULL
      {"SELECT NVL((SELECT DNAME FROM DEPT D WHERE D.DEPTNO = E.DEPTNO + 1), 'none') FROM EMP E WHERE EMPNO = 7369", "none"},
      // ... of several rows: ora-01427 single-row subquery returns more than one row, in the select list and WHERE
      {"SELECT (SELECT ENAME FROM EMP WHERE DEPTNO = 10) FROM DEPT WHERE DEPTNO = 10", {}, 1427},
      {"SELECT (SELECT ENAME FROM EMP WHERE DEPTNO = 10) FROM DUAL", {}, 1427},
      {"SELECT (SELECT ENAME FROM EMP WHERE EMPNO = 7839) FROM DUAL", "KING"},
      {"SELECT ENAME FROM EMP WHERE SAL = (SELECT SAL FROM EMP WHERE DEPTNO = 10)", {}, 1427},
      // ... a grouped one too: one group is a value, three are ora-01427
      {"SELECT COUNT(*) FROM EMP WHERE SAL = (SELECT MAX(SAL) FROM EMP WHERE DEPTNO = 20 GROUP BY DEPTNO)", "2"},
      {"SELECT COUNT(*) FROM EMP WHERE SAL = (SELECT MAX(SAL) FROM EMP GROUP BY DEPTNO)", {}, 1427},
      // Using Subqueries: a correlated subquery sees its enclosing row
      {"SELECT COUNT(*) FROM EMP E WHERE SAL > (SELECT AVG(SAL) FROM EMP X WHERE X.DEPTNO = E.DEPTNO)", "6"},
      // IN Condition; NOT IN is FALSE or UNKNOWN for every row once the list holds a NULL (KING's MGR)
      {"SELECT COUNT(*) FROM EMP WHERE DEPTNO IN (SELECT DEPTNO FROM DEPT WHERE LOC = 'DALLAS')", "5"},
      {"SELECT COUNT(*) FROM EMP WHERE EMPNO NOT IN (SELECT MGR FROM EMP)", "0"},
      {"SELECT COUNT(*) FROM EMP WHERE EMPNO NOT IN (SELECT MGR FROM EMP WHERE MGR IS NOT NULL)", "8"},
      // EXISTS Condition
      {"SELECT COUNT(*) FROM DEPT D WHERE NOT EXISTS (SELECT 1 FROM EMP E WHERE E.DEPTNO = D.DEPTNO)", "1"},
      // Comparison Conditions, ANY and ALL: TRUE for some / every row; no row makes ANY FALSE and ALL TRUE
      {"SELECT COUNT(*) FROM EMP WHERE SAL > ANY (SELECT SAL FROM EMP WHERE DEPTNO = 30)", "12"},
      {"SELECT COUNT(*) FROM EMP WHERE SAL > ALL (SELECT SAL FROM EMP WHERE DEPTNO = 30)", "4"},
      {"SELECT COUNT(*) FROM EMP WHERE SAL = SOME (SELECT SAL FROM EMP WHERE DEPTNO = 10)", "3"},
      {"SELECT COUNT(*) FROM EMP WHERE SAL > ALL (SELECT SAL FROM EMP WHERE DEPTNO = 40)", "14"},
      {"SELECT COUNT(*) FROM EMP WHERE SAL > ANY (SELECT SAL FROM EMP WHERE DEPTNO = 40)", "0"},
      // ... a NULL among the rows leaves ALL unknown where no comparison is false: neither the condition nor its negation holds
      {"SELECT COUNT(*) FROM EMP WHERE SAL > ALL (SELECT COMM FROM EMP WHERE DEPTNO = 30)", "0"},
      {"SELECT COUNT(*) FROM EMP WHERE NOT (SAL > ALL (SELECT COMM FROM EMP WHERE DEPTNO = 30))", "6"},
      // ... and the data type rules hold against the subquery's column (ora-01722 invalid number)
      {"SELECT COUNT(*) FROM EMP WHERE ENAME > ANY (SELECT SAL FROM EMP)", {}, 1722},
  });
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME FROM EMP E WHERE SAL = (SELECT MAX(SAL) FROM EMP X WHERE X.DEPTNO = E.DEPTNO) ORDER BY ENAME")),
            (QStringList{"BLAKE", "FORD", "KING", "SCOTT"}));
}

TEST_F(FrontEnd, GroupsAsOracleFormsThem) {
  // SELECT, group_by_clause: one row per group, aggregates over each
  EXPECT_EQ(rows(QStringLiteral("SELECT DEPTNO, COUNT(*), SUM(SAL) FROM EMP GROUP BY DEPTNO ORDER BY DEPTNO")),
            (QStringList{"10|3|8750", "20|5|10875", "30|6|9400"}));
  // ORDER BY an aggregate the select list does not show
  EXPECT_EQ(column(QStringLiteral("SELECT DEPTNO FROM EMP GROUP BY DEPTNO ORDER BY COUNT(*) DESC")), (QStringList{"30", "20", "10"}));
  EXPECT_EQ(column(QStringLiteral("SELECT DEPTNO FROM EMP GROUP BY DEPTNO HAVING SUM(SAL) > 9000 ORDER BY 1")), (QStringList{"20", "30"}));
  check({
      // GROUP BY 1 groups by the constant 1: every row in one group
      {"SELECT COUNT(*) FROM EMP GROUP BY 1", "14"},
      // no row: no group; an aggregate without GROUP BY still gives its one row
      {"SELECT COUNT(*) FROM EMP WHERE 1 = 2 GROUP BY 1", "<no row>"},
      {"SELECT COUNT(*) FROM EMP WHERE 1 = 2", "0"},
      // a select-list alias is no column in GROUP BY or HAVING (ora-00904)
      {"SELECT DEPTNO, COUNT(*) CNT FROM EMP GROUP BY DEPTNO HAVING CNT > 1", {}, 904, "\"CNT\": invalid identifier"},
      {"SELECT JOB J, COUNT(*) FROM EMP GROUP BY J", {}, 904, "\"J\": invalid identifier"},
      // with DISTINCT, ORDER BY takes only what is selected (ora-01791)
      {"SELECT DISTINCT DEPTNO FROM EMP ORDER BY DEPTNO + 1", {}, 1791},
      // a grouped query orders by grouping expressions and aggregates only (ora-00979)
      {"SELECT DEPTNO FROM EMP GROUP BY DEPTNO ORDER BY SAL", {}, 979},
      // COUNT(DISTINCT expr)
      {"SELECT COUNT(DISTINCT JOB) FROM EMP", "5"},
  });
  // an expression's column is named by its text, upper case, without blanks
  Query q(&conn);
  q.setSQL(QStringLiteral("SELECT deptno, count(*), sum(sal) FROM emp GROUP BY deptno"));
  q.open();
  ASSERT_EQ(q.fieldCount(), 3);
  EXPECT_EQ(q.field(1).fieldName(), QStringLiteral("COUNT(*)"));
  EXPECT_EQ(q.field(2).fieldName(), QStringLiteral("SUM(SAL)"));
}

TEST_F(FrontEnd, SetOperatorsAndTheirOrder) {
  check({
      // The UNION [ALL], INTERSECT, MINUS Operators: UNION returns each row once, UNION ALL every row
      {"SELECT COUNT(*) FROM (SELECT DEPTNO FROM EMP UNION SELECT DEPTNO FROM DEPT)", "4"},
      {"SELECT COUNT(*) FROM (SELECT DEPTNO FROM EMP UNION ALL SELECT DEPTNO FROM DEPT)", "18"},
      {"SELECT DEPTNO FROM DEPT MINUS SELECT DEPTNO FROM EMP", "40"},
      // ORDER BY of a compound query: a position or the first query's names (ora-00904 for others)
      {"SELECT ENAME FROM EMP UNION SELECT DNAME FROM DEPT ORDER BY DNAME", {}, 904, "\"DNAME\": invalid identifier"},
      // ... never an expression (ora-01785), nor a position past the select list
      {"SELECT ENAME FROM EMP UNION SELECT DNAME FROM DEPT ORDER BY LENGTH(ENAME)", {}, 1785},
      {"SELECT ENAME FROM EMP UNION SELECT DNAME FROM DEPT ORDER BY 2", {}, 1785},
      // ... and the members agree in count (ora-01789) and type group (ora-01790)
      {"SELECT ENAME, SAL FROM EMP INTERSECT SELECT DNAME FROM DEPT", {}, 1789},
      {"SELECT SAL FROM EMP MINUS SELECT DNAME FROM DEPT", {}, 1790},
  });
  EXPECT_EQ(column(QStringLiteral("SELECT JOB FROM EMP WHERE DEPTNO = 10 INTERSECT SELECT JOB FROM EMP WHERE DEPTNO = 20 ORDER BY 1")),
            (QStringList{"CLERK", "MANAGER"}));
  EXPECT_EQ(column(QStringLiteral("SELECT ENAME N FROM EMP WHERE DEPTNO = 10 UNION SELECT DNAME FROM DEPT WHERE DEPTNO = 10 ORDER BY N DESC")),
            (QStringList{"MILLER", "KING", "CLARK", "ACCOUNTING"}));
  // numbers sort by value
  EXPECT_EQ(column(QStringLiteral("SELECT SAL FROM EMP WHERE DEPTNO = 10 UNION ALL SELECT 950 FROM DEPT WHERE DEPTNO = 10 ORDER BY 1 DESC")),
            (QStringList{"5000", "2450", "1300", "950"}));
}

TEST_F(FrontEnd, SubqueryFactoring) {
  // SELECT, subquery_factoring_clause: a named query read like a table, by later ones too
  EXPECT_EQ(rows(QStringLiteral("WITH T AS (SELECT DEPTNO, SUM(SAL) S FROM EMP GROUP BY DEPTNO) "
                                "SELECT D.DNAME, T.S FROM DEPT D, T WHERE D.DEPTNO = T.DEPTNO ORDER BY T.S DESC")),
            (QStringList{"RESEARCH|10875", "SALES|9400", "ACCOUNTING|8750"}));
  check({
      {"WITH T (A, B) AS (SELECT EMPNO, ENAME FROM EMP) SELECT B FROM T WHERE A = 7788", "SCOTT"},
      {"WITH A AS (SELECT SAL FROM EMP WHERE DEPTNO = 10), B AS (SELECT MAX(SAL) M FROM A) SELECT COUNT(*) FROM A, B WHERE A.SAL < B.M", "2"},
      // Error Messages, ORA-32038: as many column names as the query has columns
      {"WITH T (A) AS (SELECT EMPNO, ENAME FROM EMP) SELECT A FROM T", {}, 32038},
      // an inline view in the FROM clause, its column compared by the data type rules
      {"SELECT COUNT(*) FROM (SELECT ENAME, SAL * 2 S FROM EMP) V WHERE V.S > '5000'", "5"},
  });
}

TEST_F(FrontEnd, RowLimits) {
  // SELECT, row_limiting_clause: the first rows in the query's order
  EXPECT_EQ(column(QStringLiteral("SELECT ENAME FROM EMP ORDER BY SAL DESC, ENAME FETCH FIRST 3 ROWS ONLY")), (QStringList{"KING", "FORD", "SCOTT"}));
  // WITH TIES: also the rows that sort like the last one
  QStringList ties = column(QStringLiteral("SELECT ENAME FROM EMP ORDER BY SAL DESC FETCH FIRST 2 ROWS WITH TIES"));
  std::sort(ties.begin(), ties.end());
  EXPECT_EQ(ties, (QStringList{"FORD", "KING", "SCOTT"}));
  // OFFSET skips rows; FETCH NEXT takes those after
  EXPECT_EQ(column(QStringLiteral("SELECT ENAME FROM EMP ORDER BY EMPNO OFFSET 12 ROWS")), (QStringList{"FORD", "MILLER"}));
  EXPECT_EQ(column(QStringLiteral("SELECT EMPNO FROM EMP ORDER BY EMPNO OFFSET 1 ROW FETCH NEXT 2 ROWS ONLY")), (QStringList{"7499", "7521"}));
  // a negative offset is 0, a fraction is cut off, NULL returns no row, no count is one row
  EXPECT_EQ(column(QStringLiteral("SELECT EMPNO FROM EMP ORDER BY EMPNO OFFSET -5 ROWS FETCH FIRST 1.9 ROWS ONLY")), (QStringList{"7369"}));
  EXPECT_EQ(column(QStringLiteral("SELECT EMPNO FROM EMP ORDER BY EMPNO FETCH FIRST NULL ROWS ONLY")), QStringList{});
  EXPECT_EQ(column(QStringLiteral("SELECT EMPNO FROM EMP ORDER BY EMPNO OFFSET 20 ROWS")), QStringList{});
  EXPECT_EQ(column(QStringLiteral("SELECT EMPNO FROM EMP ORDER BY EMPNO DESC FETCH FIRST ROW ONLY")), (QStringList{"7934"}));
  // PERCENT: a share of all the rows
  EXPECT_EQ(column(QStringLiteral("SELECT EMPNO FROM EMP ORDER BY EMPNO FETCH FIRST 50 PERCENT ROWS ONLY")).size(), 7);
  // a compound query and DISTINCT rows are limited after their rows are formed
  EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT JOB FROM EMP ORDER BY JOB FETCH FIRST 2 ROWS ONLY")), (QStringList{"ANALYST", "CLERK"}));
  EXPECT_EQ(column(QStringLiteral("SELECT DNAME FROM DEPT UNION SELECT ENAME FROM EMP ORDER BY 1 OFFSET 1 ROW FETCH NEXT 2 ROWS ONLY")),
            (QStringList{"ADAMS", "ALLEN"}));
  // the clause came with 12c: before it, OFFSET and FETCH end the statement (ora-00933)
  sim::ServerSettings s;
  s.version = QStringLiteral("11.2.0.4.0");
  auto old = sim::makeSampleServer(s);
  sim::Server::registerDatabase(QStringLiteral("OLD112FETCH"), old);
  Connection c;
  kx::db::test::logonTo(c, QStringLiteral("OLD112FETCH"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  for (const char* sql : {"SELECT ENAME FROM EMP ORDER BY EMPNO FETCH FIRST 1 ROWS ONLY", "SELECT ENAME FROM EMP ORDER BY EMPNO OFFSET 1 ROWS"}) {
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(QString::fromLatin1(sql));
    try {
      q.open();
      ADD_FAILURE() << sql << " ran on 11.2";
    } catch (const EOCINativeException& e) {
      EXPECT_EQ(e.code(), 933) << sql;
    }
  }
  c.close();
  sim::Server::unregisterDatabase(QStringLiteral("OLD112FETCH"));
}

TEST_F(FrontEnd, ViewsOfSchemaTables) {
  server->grantSystemPrivilege(QStringLiteral("SCOTT"), QStringLiteral("CREATE VIEW"));
  run(QStringLiteral("CREATE VIEW EMP10 AS SELECT EMPNO, ENAME, SAL FROM EMP WHERE DEPTNO = 10"));
  // a view's columns keep their types: text meets a number as a number (Data Type Comparison Rules)
  EXPECT_EQ(column(QStringLiteral("SELECT ENAME FROM EMP10 WHERE SAL > '2000' ORDER BY SAL")), (QStringList{"CLARK", "KING"}));
  EXPECT_EQ(errorOf(QStringLiteral("SELECT ENAME FROM EMP10 WHERE ENAME = 1")), 1722);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP10 V JOIN DEPT D ON D.DEPTNO = 10 WHERE V.EMPNO IN (SELECT EMPNO FROM EMP WHERE JOB = 'CLERK')")),
            QStringLiteral("1"));
}

// The forms above run through the front-end's own generator, not the older
// translation: each is generated, with nothing sent elsewhere.
TEST(FrontEndGenerator, TakesSubqueriesGroupingSetOperatorsAndLimits) {
  using namespace kx::db::sim::sql;
  const Catalog cat = kx::db::test::sampleCatalog();
  for (const char* sql : {
           "SELECT (SELECT DNAME FROM DEPT D WHERE D.DEPTNO = E.DEPTNO) FROM EMP E",
           "SELECT ENAME FROM EMP WHERE SAL > ALL (SELECT SAL FROM EMP WHERE DEPTNO = 30)",
           "SELECT ENAME FROM EMP WHERE DEPTNO IN (SELECT DEPTNO FROM DEPT) AND EXISTS (SELECT 1 FROM DEPT)",
           "SELECT DEPTNO, COUNT(*), SUM(SAL) FROM EMP GROUP BY DEPTNO HAVING COUNT(*) > 1 ORDER BY COUNT(*) DESC",
           "SELECT COUNT(*) FROM EMP GROUP BY 1",
           "SELECT ENAME FROM EMP UNION SELECT DNAME FROM DEPT ORDER BY 1",
           "WITH T AS (SELECT DEPTNO, SUM(SAL) S FROM EMP GROUP BY DEPTNO) SELECT D.DNAME, T.S FROM DEPT D, T WHERE D.DEPTNO = T.DEPTNO",
           "SELECT ENAME FROM EMP ORDER BY SAL DESC OFFSET 1 ROW FETCH FIRST 2 ROWS WITH TIES",
           "SELECT COUNT(*) FROM (SELECT ENAME, SAL * 2 S FROM EMP) V WHERE V.S > 5000",
           "SELECT COUNT(*) FROM EMP HAVING COUNT(*) > 1",
           "SELECT ENAME, RANK() OVER (PARTITION BY DEPTNO ORDER BY SAL DESC), SUM(SAL) OVER (ORDER BY SAL ROWS 1 PRECEDING) FROM EMP",
           "SELECT ENAME, LAG(SAL, 1, 0) OVER (ORDER BY SAL), MAX(SAL) OVER () FROM EMP ORDER BY ROW_NUMBER() OVER (ORDER BY ENAME)",
           "SELECT EMP_SEQ.NEXTVAL, EMP_SEQ.CURRVAL, ENAME FROM EMP",
           "SELECT ROWNUM, ENAME FROM EMP WHERE ROWNUM <= 5 AND DEPTNO = 10 ORDER BY ENAME",
           "SELECT ENAME FROM (SELECT ENAME FROM EMP ORDER BY SAL DESC) WHERE ROWNUM <= 3",
           "SELECT DEPTNO, ENAME, DNAME FROM EMP JOIN DEPT USING (DEPTNO)",
           "SELECT * FROM EMP NATURAL LEFT JOIN DEPT",
       }) {
    SCOPED_TRACE(sql);
    const FrontResult r = runFrontEnd(QString::fromLatin1(sql), cat);
    EXPECT_TRUE(r.generated) << r.why.toStdString();
  }
}
