// The examples of everyday SQL where SQLite's rules once reached the user,
// each with Oracle's answer: the value, or the ORA- error Oracle raises
// (the manual page in each row's comment). Constructs the stand-in does not
// run may instead be refused by name with ORA-03001; no message may name
// SQLite or carry its wording.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

struct Row {
  QString sql;
  QString answer;          // first column of the first row; "<done>" for other statements
  int error = 0;           // the ORA- code Oracle raises instead
  bool mayRefuse = false;  // ORA-03001 naming the construct is an acceptable answer too
  QString after = {};      // a query run next: nothing the failed statement did is left
  QString afterAnswer = {};
};

QString nested(const QString& inner, int depth, const QString& wrap) {
  QString s = inner;
  for (int i = 0; i < depth; ++i) s = wrap.arg(s);
  return s;
}

class Checklist : public SampleDb {
 protected:
  void check(const std::vector<Row>& table) {
    for (const Row& r : table) {
      SCOPED_TRACE(r.sql.left(160).toStdString());
      try {
        QString got;
        if (r.sql.startsWith(QLatin1String("SELECT")) || r.sql.startsWith(QLatin1String("WITH"))) {
          got = one(r.sql);
        } else {
          run(r.sql);
          got = QStringLiteral("<done>");
        }
        if (r.error) ADD_FAILURE() << "answered " << got.toStdString() << " instead of ORA-" << r.error;
        else EXPECT_EQ(got, r.answer);
      } catch (const EOCINativeException& e) {
        const QString m = e.message();
        EXPECT_FALSE(m.contains(QLatin1String("sqlite"), Qt::CaseInsensitive) || m.contains(QLatin1String("syntax error")) ||
                     m.contains(QLatin1String("no such")))
            << m.toStdString();
        if (r.mayRefuse && e.code() == 3001) {
          EXPECT_TRUE(m.startsWith(QLatin1String("ORA-03001"))) << m.toStdString();
          RecordProperty("refused", m.toStdString());
        } else if (!r.error) {
          ADD_FAILURE() << "failed: " << m.toStdString();
        } else {
          EXPECT_EQ(e.code(), r.error) << m.toStdString();
        }
      } catch (const EDbError& e) {
        ADD_FAILURE() << "refused outside Oracle's errors: " << e.message().toStdString();
      }
      if (!r.after.isEmpty()) { EXPECT_EQ(one(r.after), r.afterAnswer) << r.after.toStdString(); }
    }
  }
};

}  // namespace

TEST_F(Checklist, SubqueriesConversionAndNulls) {
  run(QStringLiteral("CREATE TABLE KX_CODES (CODE CHAR(2))"));
  run(QStringLiteral("INSERT INTO KX_CODES VALUES ('JP')"));
  check({
      // ORA-01427 single-row subquery returns more than one row; the DELETE changes nothing
      {"DELETE FROM EMP WHERE EMPNO = (SELECT EMPNO FROM EMP WHERE DEPTNO = 10)", {}, 1427, false, "SELECT COUNT(*) FROM EMP", "14"},
      {"UPDATE EMP SET SAL = (SELECT SAL FROM EMP WHERE DEPTNO = 10) WHERE EMPNO = 7369", {}, 1427, false,
       "SELECT SAL FROM EMP WHERE EMPNO = 7369", "800"},
      {"SELECT (SELECT ENAME FROM EMP WHERE DEPTNO = 20) FROM DUAL", {}, 1427},
      // Data Type Comparison Rules / Implicit Data Conversion: text compared with a number becomes a number
      {"SELECT CASE WHEN '01' = 1 THEN 'Y' ELSE 'N' END FROM DUAL", "Y"},
      {"SELECT COUNT(*) FROM EMP WHERE ENAME = 7369", {}, 1722},
      // CAST: ORA-01722 invalid number; ORA-01438 value larger than specified precision
      {"SELECT CAST('12abc' AS NUMBER) FROM DUAL", {}, 1722},
      {"SELECT CAST(1234.5 AS NUMBER(3)) FROM DUAL", {}, 1438},
      // GREATEST: the later arguments take the first one's type, so '9' > '10' as text
      {"SELECT GREATEST('10', 9) FROM DUAL", "9"},
      {"SELECT GREATEST(1, '2') + 1 FROM DUAL", "3"},
      {"SELECT LEAST('abc', 5) FROM DUAL", "5"},
      // Nulls: a character value of length zero is null (TRIM, LTRIM results)
      {"SELECT NVL(TRIM('   '), 'null') FROM DUAL", "null"},
      {"SELECT NVL(LTRIM('xx', 'x'), 'null') FROM DUAL", "null"},
      {"SELECT CASE WHEN TRIM('  ') IS NULL THEN 'Y' ELSE 'N' END FROM DUAL", "Y"},
      // Data Type Comparison Rules, Blank-Padded and Nonpadded Comparison Semantics: text literals are blank-padded
      {"SELECT CASE WHEN 'a ' = 'a' THEN 'Y' ELSE 'N' END FROM DUAL", "Y"},
      {"SELECT COUNT(*) FROM KX_CODES WHERE CODE = 'JP '", "1"},
      // DECODE, NVL: the result takes the first result's type (ORA-01722)
      {"SELECT DECODE(2, 1, 1, 'X') FROM DUAL", {}, 1722},
      {"SELECT NVL(COMM, 'none') FROM EMP", {}, 1722},
      // COALESCE and CASE: one data type family (ORA-00932); set operators: ORA-01790
      {"SELECT COALESCE(1, 'a') FROM DUAL", {}, 932},
      {"SELECT CASE WHEN EMPNO = 1 THEN 1 ELSE 'X' END FROM EMP", {}, 932},
      {"SELECT EMPNO FROM EMP UNION SELECT ENAME FROM EMP", {}, 1790},
  });
}

TEST_F(Checklist, GroupingAndSyntax) {
  run(QStringLiteral("CREATE TABLE \"kxn Mixed\" (N NUMBER)"));
  check({
      // ORA-00937, ORA-00979 (select list and HAVING), ORA-01791
      {"SELECT DEPTNO, COUNT(*) FROM EMP", {}, 937},
      {"SELECT DEPTNO, JOB, COUNT(*) FROM EMP GROUP BY DEPTNO", {}, 979},
      {"SELECT DEPTNO FROM EMP GROUP BY DEPTNO HAVING MAX(SAL) > 1000 AND JOB = 'CLERK'", {}, 979},
      {"SELECT DISTINCT ENAME FROM EMP ORDER BY SAL", {}, 1791},
      // SELECT, GROUP BY: an expression (1 is the constant, one group), never an alias
      {"SELECT COUNT(*) FROM EMP GROUP BY 1", "14"},
      {"SELECT DEPTNO D, COUNT(*) FROM EMP GROUP BY D", {}, 904},
      // Aggregate Functions: nested aggregates over groups
      {"SELECT MAX(COUNT(*)) FROM EMP GROUP BY DEPTNO", "6"},
      // SQLite's syntax: FROM required (ORA-00923), "SMITH" is a name (ORA-00904), IFNULL unknown,
      // MAX of two arguments (ORA-00909), % (ORA-00911), AS before a table alias (ORA-00933)
      {"SELECT 1", {}, 923},
      {"SELECT COUNT(*) FROM EMP WHERE ENAME = \"SMITH\"", {}, 904},
      {"SELECT IFNULL(COMM, 0) FROM EMP", {}, 904},
      {"SELECT MAX(1, 2) FROM DUAL", {}, 909},
      {"SELECT 7 % 2 FROM DUAL", {}, 911},
      {"SELECT ENAME FROM EMP AS E", {}, 933},
      // Oracle SQL Reserved Words: not a column name (ORA-00904 invalid identifier)
      {"CREATE TABLE KX_RES (SELECT NUMBER)", {}, 904},
      // Database Object Names and Qualifiers: quoted names are exact
      {"SELECT COUNT(*) FROM \"KXN MIXED\"", {}, 942},
      {"SELECT COUNT(*) FROM \"kxn Mixed\"", "0"},
  });
}

TEST_F(Checklist, LimitsAndEverydaySql) {
  QStringList in;
  for (int i = 1; i <= 1001; ++i) in << QString::number(i);
  check({
      // Expression Lists (ORA-01795), Text Literals (ORA-01704)
      {QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMPNO IN (%1)").arg(in.join(u',')), {}, 1795},
      {QStringLiteral("SELECT LENGTH('%1') FROM DUAL").arg(QString(4001, u'x')), {}, 1704},
      // row limiting clause
      {"SELECT ENAME FROM EMP ORDER BY SAL DESC, ENAME FETCH FIRST 2 ROWS ONLY", "KING"},
      {"SELECT ENAME FROM EMP ORDER BY SAL DESC, ENAME OFFSET 1 ROWS FETCH NEXT 1 ROWS ONLY", "FORD"},
      // Datetime Literals and Interval Literals
      {"SELECT TO_CHAR(TIMESTAMP '2009-10-29 01:30:00', 'YYYY-MM-DD HH24:MI:SS') FROM DUAL", "2009-10-29 01:30:00", 0, true},
      {"SELECT TO_CHAR(DATE '2000-01-01' + INTERVAL '1' DAY, 'YYYY-MM-DD') FROM DUAL", "2000-01-02", 0, true},
      // Comparison Conditions: ANY and ALL
      {"SELECT COUNT(*) FROM EMP WHERE SAL > ALL (SELECT SAL FROM EMP WHERE DEPTNO = 30)", "4"},
      {"SELECT COUNT(*) FROM EMP WHERE SAL = ANY (950, 3000)", "3"},
      // TRANSLATE, CONCAT, TRIM (examples of their pages)
      {"SELECT TRANSLATE('SQL*Plus User''s Guide', ' */''', '___') FROM DUAL", "SQL_Plus_Users_Guide"},
      // TRANSLATE: a null argument (the empty text is one) gives null
      {"SELECT NVL(TRANSLATE('abc', 'b', ''), 'null') FROM DUAL", "null"},
      {"SELECT CONCAT(CONCAT(ENAME, ' is a '), JOB) FROM EMP WHERE EMPNO = 7369", "SMITH is a CLERK"},
      {"SELECT TRIM(LEADING '0' FROM '0009872348900') FROM DUAL", "9872348900"},
      {"SELECT TRIM(TRAILING '0' FROM '0009872348900') FROM DUAL", "00098723489"},
      // ROLLUP, CUBE, GROUPING SETS: the grand total row
      {"SELECT SUM(SAL) FROM EMP GROUP BY ROLLUP(DEPTNO) ORDER BY DEPTNO NULLS FIRST", "29025"},
      {"SELECT COUNT(*) FROM (SELECT DEPTNO, JOB, SUM(SAL) FROM EMP GROUP BY CUBE(DEPTNO, JOB))", "18"},
      {"SELECT COUNT(*) FROM (SELECT DEPTNO, JOB, SUM(SAL) FROM EMP GROUP BY GROUPING SETS((DEPTNO), (JOB)))", "8"},
      // PIVOT
      {"SELECT D10 FROM (SELECT DEPTNO, SAL FROM EMP) PIVOT (SUM(SAL) FOR DEPTNO IN (10 AS D10, 20 AS D20))", "8750", 0, true},
      // MERGE and multitable INSERT
      {"MERGE INTO DEPT D USING (SELECT 50 DEPTNO, 'KX' DNAME FROM DUAL) S ON (D.DEPTNO = S.DEPTNO) "
       "WHEN NOT MATCHED THEN INSERT (DEPTNO, DNAME) VALUES (S.DEPTNO, S.DNAME)",
       "<done>", 0, false, "SELECT DNAME FROM DEPT WHERE DEPTNO = 50", "KX"},
      {"INSERT ALL INTO DEPT (DEPTNO, DNAME) VALUES (60, 'A') INTO DEPT (DEPTNO, DNAME) VALUES (70, 'B') SELECT * FROM DUAL", "<done>", 0, false,
       "SELECT COUNT(*) FROM DEPT WHERE DEPTNO IN (60, 70)", "2"},
  });
}

TEST_F(Checklist, NestingAndStatementAtomicity) {
  check({
      // nested subqueries and inline views within SQLite's parser depth (the 255 and 50 levels are not reached yet)
      {nested(QStringLiteral("SELECT DEPTNO FROM DEPT WHERE DEPTNO = 10"), 9, QStringLiteral("SELECT DEPTNO FROM DEPT WHERE DEPTNO IN (%1)")),
       "10"},
      {nested(QStringLiteral("SELECT 7 X FROM DUAL"), 14, QStringLiteral("SELECT X FROM (%1)")), "7"},
      // Statement-level atomicity (Concepts, Statement-Level Atomicity): an error part-way undoes the statement
      {"UPDATE EMP SET SAL = SAL / (DEPTNO - 30)", {}, 1476, false, "SELECT SUM(SAL) FROM EMP", "29025"},
      {"INSERT INTO DEPT (DEPTNO, DNAME) SELECT DEPTNO + 40, 'X' FROM DEPT UNION ALL SELECT 10, 'Y' FROM DUAL", {}, 1, false,
       "SELECT COUNT(*) FROM DEPT", "4"},
  });
}
