// Cursor variables in the stand-in's PL/SQL: OPEN FOR (static and dynamic),
// FETCH, CLOSE and the cursor attributes, REF CURSOR parameters and
// results, and a host cursor variable returned to the client as a result
// set. Behaviour and error texts follow the PL/SQL Language Reference
// ("Cursor Variables", OPEN FOR, FETCH and CLOSE statements) and Oracle's
// error messages; the rows are SCOTT's sample data.
#include "simfixture.h"

namespace kx::db::test {
namespace {

class PlCursors : public SampleDb {
 protected:
  // The block's DBMS_OUTPUT lines, then the error's text when it fails.
  QStringList output(const QString& block) {
    run(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(NULL); END;"));
    QStringList out;
    QString error;
    try {
      run(block);
    } catch (const EOCINativeException& e) {
      error = e.message();
    }
    for (;;) {
      Query q(&conn);
      q.setExpansion(false);
      q.setSQL(QStringLiteral("BEGIN DBMS_OUTPUT.GET_LINE(:L, :S); END;"));
      q.params().add(QStringLiteral("L"), FieldType::ftString, ParamType::ptOutput).setSize(32767);
      q.params().add(QStringLiteral("S"), FieldType::ftInteger, ParamType::ptOutput);
      q.execute();
      if (q.paramByName(QStringLiteral("S")).asInteger() != 0) break;
      out << q.paramByName(QStringLiteral("L")).asString();
    }
    if (!error.isEmpty()) out << error;
    return out;
  }
  // A query whose rows come from the block's cursor bind :C.
  void openCursorBlock(Query& q, const QString& block) {
    q.setExpansion(false);
    q.setSQL(block);
    q.params().add(QStringLiteral("C"), FieldType::ftCursor, ParamType::ptOutput);
    q.open();
  }
};

struct CursorCase {
  const char* what;
  const char* block;
  QStringList expected;   // DBMS_OUTPUT lines, then the error's text when it fails
};

TEST_F(PlCursors, OpenForFetchAndAttributes) {
  const CursorCase cases[] = {
      {"a static query, fetched to the end",
       "DECLARE\n  cv SYS_REFCURSOR;\n  n  EMP.ENAME%TYPE;\nBEGIN\n  OPEN cv FOR SELECT ENAME FROM EMP WHERE DEPTNO = 10 ORDER BY ENAME;\n"
       "  LOOP\n    FETCH cv INTO n;\n    EXIT WHEN cv%NOTFOUND;\n    DBMS_OUTPUT.PUT_LINE(cv%ROWCOUNT || ' ' || n);\n  END LOOP;\n"
       "  DBMS_OUTPUT.PUT_LINE('rows ' || cv%ROWCOUNT);\n  CLOSE cv;\nEND;",
       {"1 CLARK", "2 KING", "3 MILLER", "rows 3"}},
      {"a dynamic query with a USING value",
       "DECLARE\n  TYPE emp_cur IS REF CURSOR;\n  cv emp_cur;\n  n  VARCHAR2(10);\n  q  VARCHAR2(200) := 'SELECT ENAME FROM EMP WHERE DEPTNO = :d ORDER BY ENAME';\n"
       "BEGIN\n  OPEN cv FOR q USING 20;\n  LOOP\n    FETCH cv INTO n;\n    EXIT WHEN cv%NOTFOUND;\n    DBMS_OUTPUT.PUT_LINE(n);\n  END LOOP;\n  CLOSE cv;\nEND;",
       {"ADAMS", "FORD", "JONES", "SCOTT", "SMITH"}},
      {"%ISOPEN before OPEN, after OPEN and after CLOSE; %FOUND before the first FETCH",
       "DECLARE\n  cv SYS_REFCURSOR;\n  PROCEDURE say(b BOOLEAN) IS BEGIN DBMS_OUTPUT.PUT_LINE(CASE WHEN b IS NULL THEN 'NULL' WHEN b THEN 'TRUE' ELSE 'FALSE' END); END;\n"
       "BEGIN\n  say(cv%ISOPEN);\n  OPEN cv FOR SELECT * FROM DEPT;\n  say(cv%ISOPEN);\n  say(cv%FOUND);\n  CLOSE cv;\n  say(cv%ISOPEN);\nEND;",
       {"FALSE", "TRUE", "NULL", "FALSE"}},
      {"reopened without CLOSE: the earlier query is lost",
       "DECLARE\n  cv SYS_REFCURSOR;\n  d  DEPT.DNAME%TYPE;\nBEGIN\n  OPEN cv FOR SELECT DNAME FROM DEPT WHERE DEPTNO = 10;\n"
       "  OPEN cv FOR SELECT DNAME FROM DEPT WHERE DEPTNO = 40;\n  FETCH cv INTO d;\n  DBMS_OUTPUT.PUT_LINE(d || ' ' || cv%ROWCOUNT);\nEND;",
       {"OPERATIONS 1"}},
      {"an assigned cursor variable points at the same work area",
       "DECLARE\n  a SYS_REFCURSOR;\n  b SYS_REFCURSOR;\n  n NUMBER;\nBEGIN\n  OPEN a FOR SELECT DEPTNO FROM DEPT ORDER BY DEPTNO;\n  b := a;\n"
       "  FETCH a INTO n;\n  DBMS_OUTPUT.PUT_LINE(n);\n  FETCH b INTO n;\n  DBMS_OUTPUT.PUT_LINE(n || ' ' || a%ROWCOUNT);\n  CLOSE b;\n"
       "  DBMS_OUTPUT.PUT_LINE(CASE WHEN a%ISOPEN THEN 'open' ELSE 'closed' END);\nEND;",
       {"10", "20 2", "closed"}},
      {"a whole row into a %ROWTYPE record, and BULK COLLECT",
       "DECLARE\n  cv SYS_REFCURSOR;\n  r  DEPT%ROWTYPE;\n  TYPE names IS TABLE OF VARCHAR2(14);\n  l  names;\nBEGIN\n"
       "  OPEN cv FOR SELECT * FROM DEPT ORDER BY DEPTNO;\n  FETCH cv INTO r;\n  DBMS_OUTPUT.PUT_LINE(r.DEPTNO || ' ' || r.DNAME || ' ' || r.LOC);\n"
       "  OPEN cv FOR SELECT DNAME FROM DEPT ORDER BY DEPTNO DESC;\n  FETCH cv BULK COLLECT INTO l;\n  DBMS_OUTPUT.PUT_LINE(l.COUNT || ' ' || l(1));\nEND;",
       {"10 ACCOUNTING NEW YORK", "4 OPERATIONS"}},
      {"FETCH into variables that do not fit the query raises ROWTYPE_MISMATCH",
       "DECLARE\n  cv SYS_REFCURSOR;\n  n  NUMBER;\nBEGIN\n  OPEN cv FOR SELECT DEPTNO, DNAME FROM DEPT;\n  FETCH cv INTO n;\n"
       "EXCEPTION\n  WHEN ROWTYPE_MISMATCH THEN DBMS_OUTPUT.PUT_LINE('mismatch');\nEND;",
       {"mismatch"}},
      {"FETCH from a cursor variable never opened",
       "DECLARE\n  cv SYS_REFCURSOR;\n  n  NUMBER;\nBEGIN\n  FETCH cv INTO n;\nEND;",
       {"ORA-01001: invalid cursor\nORA-06512: at line 5"}},
      {"CLOSE of a closed cursor variable",
       "DECLARE\n  cv SYS_REFCURSOR;\nBEGIN\n  OPEN cv FOR SELECT * FROM DUAL;\n  CLOSE cv;\n  CLOSE cv;\nEND;",
       {"ORA-01001: invalid cursor\nORA-06512: at line 6"}},
      {"%ROWCOUNT of a cursor variable never opened, handled as INVALID_CURSOR",
       "DECLARE\n  cv SYS_REFCURSOR;\nBEGIN\n  DBMS_OUTPUT.PUT_LINE(cv%ROWCOUNT);\nEXCEPTION\n  WHEN INVALID_CURSOR THEN DBMS_OUTPUT.PUT_LINE('invalid');\nEND;",
       {"invalid"}},
      {"an explicit cursor opened twice",
       "DECLARE\n  CURSOR c IS SELECT * FROM DEPT;\nBEGIN\n  OPEN c;\n  OPEN c;\nEND;",
       {"ORA-06511: PL/SQL: cursor already open\nORA-06512: at line 5"}},
      {"a FOR UPDATE cursor fetched after COMMIT",
       "DECLARE\n  cv SYS_REFCURSOR;\n  n  NUMBER;\nBEGIN\n  OPEN cv FOR SELECT EMPNO FROM EMP WHERE DEPTNO = 10 FOR UPDATE;\n  COMMIT;\n  FETCH cv INTO n;\nEND;",
       {"ORA-01002: fetch out of sequence\nORA-06512: at line 7"}},
      // PL/SQL Language Reference, "Cursor Variables": a strong cursor
      // variable may be opened only for a query of its return type
      {"a strong cursor variable opened for a query of its return type",
       "DECLARE\n  TYPE dept_cv IS REF CURSOR RETURN DEPT%ROWTYPE;\n  cv dept_cv;\n  r  DEPT%ROWTYPE;\nBEGIN\n"
       "  OPEN cv FOR SELECT * FROM DEPT WHERE DEPTNO = 20;\n  FETCH cv INTO r;\n  DBMS_OUTPUT.PUT_LINE(r.DNAME || ' ' || r.LOC);\nEND;",
       {"RESEARCH DALLAS"}},
      {"a strong cursor variable opened for a query of fewer columns",
       "DECLARE\n  TYPE dept_cv IS REF CURSOR RETURN DEPT%ROWTYPE;\n  cv dept_cv;\nBEGIN\n  OPEN cv FOR SELECT DEPTNO, DNAME FROM DEPT;\nEND;",
       {"ORA-06550: line 5, column 3:\nPLS-00382: expression is of wrong type\nORA-06550: line 5, column 3:\nPL/SQL: Statement ignored"}},
      {"a strong cursor variable opened for columns of other types",
       "DECLARE\n  TYPE dept_cv IS REF CURSOR RETURN DEPT%ROWTYPE;\n  cv dept_cv;\nBEGIN\n  OPEN cv FOR SELECT DNAME, DEPTNO, LOC FROM DEPT;\n"
       "EXCEPTION\n  WHEN OTHERS THEN DBMS_OUTPUT.PUT_LINE('handled');\nEND;",
       {"ORA-06550: line 5, column 3:\nPLS-00382: expression is of wrong type\nORA-06550: line 5, column 3:\nPL/SQL: Statement ignored"}},
      {"a NULL dynamic query",
       "DECLARE\n  cv SYS_REFCURSOR;\n  q  VARCHAR2(10);\nBEGIN\n  OPEN cv FOR q;\nEND;",
       {"ORA-06535: statement string in OPEN is NULL or 0 length\nORA-06512: at line 5"}},
      {"a placeholder without a USING value",
       "DECLARE\n  cv SYS_REFCURSOR;\nBEGIN\n  OPEN cv FOR 'SELECT * FROM EMP WHERE DEPTNO = :d';\nEND;",
       {"ORA-01008: not all variables bound\nORA-06512: at line 4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(output(QString::fromUtf8(c.block)), c.expected);
  }
}

// The compiler checks a strong cursor variable's query against its RETURN
// type, so a procedure that opens one for another row is created with
// errors (ORA-24344), USER_ERRORS lists them where the OPEN is, and calling
// it is PLS-00905; one whose query fits is created valid and runs.
TEST_F(PlCursors, StrongCursorMismatchIsACompileError) {
  struct Case { const char* name; const char* select; const char* status; };
  const Case cases[] = {
      {"OPEN_FEWER", "SELECT DEPTNO, DNAME FROM DEPT", "INVALID"},
      {"OPEN_OTHER_TYPES", "SELECT DNAME, DEPTNO, LOC FROM DEPT", "INVALID"},
      {"OPEN_FITS", "SELECT DEPTNO, DNAME, LOC FROM DEPT", "VALID"},
  };
  for (const Case& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("CREATE OR REPLACE PROCEDURE %1 IS\n  TYPE dept_cv IS REF CURSOR RETURN DEPT%ROWTYPE;\n  cv dept_cv;\n"
                            "BEGIN\n  OPEN cv FOR %2;\n  CLOSE cv;\nEND;").arg(name, QString::fromUtf8(c.select)));
    q.execute();
    const bool invalid = QLatin1String(c.status) == QLatin1String("INVALID");
    EXPECT_EQ(q.infoCode(), invalid ? 24344 : 0) << c.name;
    EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = '%1'").arg(name)), QString::fromUtf8(c.status)) << c.name;
    EXPECT_EQ(rows(QStringLiteral("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = '%1' ORDER BY SEQUENCE").arg(name)),
              invalid ? QStringList({"5|3|PLS-00382: expression is of wrong type", "5|3|PL/SQL: Statement ignored"}) : QStringList())
        << c.name;
    QString called;
    try {
      SampleDb::run(QStringLiteral("BEGIN %1; END;").arg(name));
    } catch (const EOCINativeException& e) {
      called = e.message();
    }
    EXPECT_EQ(called.contains(QStringLiteral("PLS-00905: object SCOTT.%1 is invalid").arg(name)), invalid) << called.toStdString();
    if (!invalid) { EXPECT_TRUE(called.isEmpty()) << called.toStdString(); }
  }
}

// The same check covers a package body's subprograms: the body is created
// with errors (ORA-24344) and is INVALID while the package header stays
// VALID and keeps describing the package's subprograms; USER_ERRORS names
// the body and the lines of its own text (PL/SQL Language Reference, "Cursor
// Variables": a strong cursor variable's query must match its return type).
TEST_F(PlCursors, StrongCursorMismatchInAPackageBody) {
  run(QStringLiteral("CREATE OR REPLACE PACKAGE DEPT_CUR IS\n  TYPE dept_cv IS REF CURSOR RETURN DEPT%ROWTYPE;\n  PROCEDURE show;\nEND;"));
  struct Case { const char* select; const char* status; };
  const Case cases[] = {
      {"SELECT DEPTNO, DNAME FROM DEPT", "INVALID"},
      {"SELECT DEPTNO, DNAME, LOC FROM DEPT", "VALID"},
  };
  for (const Case& c : cases) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("CREATE OR REPLACE PACKAGE BODY DEPT_CUR IS\n  PROCEDURE show IS\n    cv dept_cv;\n  BEGIN\n"
                            "    OPEN cv FOR %1;\n    CLOSE cv;\n  END;\nEND;").arg(QString::fromUtf8(c.select)));
    q.execute();
    const bool invalid = QLatin1String(c.status) == QLatin1String("INVALID");
    EXPECT_EQ(q.infoCode(), invalid ? 24344 : 0) << c.select;
    EXPECT_EQ(rows(QStringLiteral("SELECT OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'DEPT_CUR' ORDER BY OBJECT_TYPE")),
              QStringList({"PACKAGE|VALID", QStringLiteral("PACKAGE BODY|%1").arg(QString::fromUtf8(c.status))}))
        << c.select;
    EXPECT_EQ(rows(QStringLiteral("SELECT TYPE, LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = 'DEPT_CUR' ORDER BY SEQUENCE")),
              invalid ? QStringList({"PACKAGE BODY|5|5|PLS-00382: expression is of wrong type", "PACKAGE BODY|5|5|PL/SQL: Statement ignored"})
                      : QStringList())
        << c.select;
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_PROCEDURES WHERE OBJECT_NAME = 'DEPT_CUR' AND PROCEDURE_NAME = 'SHOW'")),
              QStringLiteral("1"));
  }
}

// Cursor variables passed between subprograms: a package's REF CURSOR type
// as an OUT parameter, SYS_REFCURSOR as a function's result and as an IN
// parameter that is fetched from.
TEST_F(PlCursors, RefCursorParametersAndResults) {
  run(QStringLiteral("CREATE OR REPLACE PACKAGE EMP_CUR IS\n  TYPE emp_cv IS REF CURSOR RETURN EMP%ROWTYPE;\n"
                     "  PROCEDURE open_dept(d NUMBER, cv OUT emp_cv);\n  FUNCTION names(d NUMBER) RETURN SYS_REFCURSOR;\nEND;"));
  run(QStringLiteral("CREATE OR REPLACE PACKAGE BODY EMP_CUR IS\n  PROCEDURE open_dept(d NUMBER, cv OUT emp_cv) IS\n  BEGIN\n"
                     "    OPEN cv FOR SELECT * FROM EMP WHERE DEPTNO = d ORDER BY EMPNO;\n  END;\n"
                     "  FUNCTION names(d NUMBER) RETURN SYS_REFCURSOR IS\n    cv SYS_REFCURSOR;\n  BEGIN\n"
                     "    OPEN cv FOR SELECT ENAME FROM EMP WHERE DEPTNO = d ORDER BY ENAME DESC;\n    RETURN cv;\n  END;\nEND;"));
  run(QStringLiteral("CREATE OR REPLACE PROCEDURE PRINT_NAMES(cv IN SYS_REFCURSOR) IS\n  n VARCHAR2(10);\nBEGIN\n"
                     "  LOOP\n    FETCH cv INTO n;\n    EXIT WHEN cv%NOTFOUND;\n    DBMS_OUTPUT.PUT_LINE(n);\n  END LOOP;\nEND;"));
  EXPECT_EQ(output(QStringLiteral("DECLARE\n  cv EMP_CUR.emp_cv;\n  r  EMP%ROWTYPE;\nBEGIN\n  EMP_CUR.open_dept(30, cv);\n"
                                  "  FETCH cv INTO r;\n  DBMS_OUTPUT.PUT_LINE(r.EMPNO || ' ' || r.ENAME || ' ' || r.JOB);\nEND;")),
            (QStringList{"7499 ALLEN SALESMAN"}));
  EXPECT_EQ(output(QStringLiteral("BEGIN\n  PRINT_NAMES(EMP_CUR.names(10));\nEND;")), (QStringList{"MILLER", "KING", "CLARK"}));
  // an IN cursor variable can be fetched from but not opened
  const QStringList in = output(QStringLiteral("DECLARE\n  c SYS_REFCURSOR;\n  PROCEDURE reopen(cv IN SYS_REFCURSOR) IS\n  BEGIN\n"
                                               "    OPEN cv FOR SELECT * FROM DUAL;\n  END;\nBEGIN\n  reopen(c);\nEND;"));
  ASSERT_EQ(in.size(), 1);
  EXPECT_TRUE(in[0].startsWith(QStringLiteral("ORA-06550: line 5, column 5:\nPLS-00361: IN cursor 'CV' cannot be OPEN'ed"))) << in[0].toStdString();
  EXPECT_EQ(column(QStringLiteral("SELECT DATA_TYPE FROM USER_ARGUMENTS WHERE OBJECT_NAME = 'NAMES' ORDER BY POSITION")),
            (QStringList{"REF CURSOR", "NUMBER"}));
}

// A host cursor variable: the block opens it, and its rows reach the client
// as the query's result set, described by the query's columns.
TEST_F(PlCursors, HostCursorVariableIsTheClientsResultSet) {
  Query q(&conn);
  openCursorBlock(q, QStringLiteral("BEGIN OPEN :C FOR SELECT DEPTNO, DNAME FROM DEPT ORDER BY DEPTNO; END;"));
  EXPECT_EQ(q.fieldNames(), (QStringList{"DEPTNO", "DNAME"}));
  EXPECT_EQ(q.field(0).oraTypeName(), QStringLiteral("NUMBER"));
  EXPECT_EQ(q.field(0).precision(), 2);
  EXPECT_EQ(q.field(1).oraTypeName(), QStringLiteral("VARCHAR2"));
  EXPECT_EQ(q.field(1).charSize(), 14);
  QStringList rows;
  for (; !q.eof(); q.next()) rows << q.field(0).asString() + u' ' + q.field(1).asString();
  EXPECT_EQ(rows, (QStringList{"10 ACCOUNTING", "20 RESEARCH", "30 SALES", "40 OPERATIONS"}));

  // a stored procedure's OUT cursor, through CALL; rows the procedure
  // fetched itself are not fetched again
  run(QStringLiteral("CREATE OR REPLACE PROCEDURE HIRED(cv OUT SYS_REFCURSOR) IS\n  n VARCHAR2(10);\n  d DATE;\nBEGIN\n"
                     "  OPEN cv FOR SELECT ENAME, HIREDATE FROM EMP WHERE DEPTNO = 10 ORDER BY HIREDATE;\n  FETCH cv INTO n, d;\nEND;"));
  Query c(&conn);
  c.setExpansion(false);
  c.setSQL(QStringLiteral("CALL HIRED(:C)"));
  c.params().add(QStringLiteral("C"), FieldType::ftCursor, ParamType::ptOutput);
  c.open();
  QStringList left;
  for (; !c.eof(); c.next()) left << c.field(0).asString() + u' ' + c.field(1).asDateTime().toString(QStringLiteral("yyyy-MM-dd"));
  EXPECT_EQ(left, (QStringList{"KING 1981-11-17", "MILLER 1982-01-23"}));
  EXPECT_EQ(c.field(1).oraTypeName(), QStringLiteral("DATE"));
}

// A cursor bind the block leaves unopened has no result: OCI reports the
// statement handle as not executed; the block's own work stays done.
TEST_F(PlCursors, AnUnopenedHostCursorHasNoResult) {
  Query q(&conn);
  try {
    // the placeholder is in the block (a bind it lacks is ORA-01036), never opened
    openCursorBlock(q, QStringLiteral("BEGIN\n  UPDATE DEPT SET LOC = 'TOKYO' WHERE DEPTNO = 40;\n"
                                      "  IF 1 = 0 THEN\n    OPEN :C FOR SELECT * FROM DUAL;\n  END IF;\nEND;"));
    ADD_FAILURE() << "opened";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 24338);
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-24338: statement handle not executed"))) << e.message().toStdString();
  }
  EXPECT_EQ(one(QStringLiteral("SELECT LOC FROM DEPT WHERE DEPTNO = 40")), QStringLiteral("TOKYO"));
}

// Every REF CURSOR bind is a cursor of its own: the first one the block
// opened is the result (its rows fetched in several rowsets); one it left
// unopened has no result (ORA-24338), which is the error only when the
// block opened none. A cursor assigned to the bind and an IN OUT parameter
// come back the same way.
TEST_F(PlCursors, CursorBindsOpenedUnopenedTwoInOneCallAndInOut) {
  run(QStringLiteral("CREATE OR REPLACE PROCEDURE REOPEN_DEPT(d NUMBER, cv IN OUT SYS_REFCURSOR) IS\nBEGIN\n"
                     "  IF cv%ISOPEN THEN\n    CLOSE cv;\n  END IF;\n"
                     "  OPEN cv FOR SELECT ENAME, SAL FROM EMP WHERE DEPTNO = d ORDER BY SAL DESC, ENAME;\nEND;"));
  struct Case {
    const char* what;
    const char* block;
    QStringList binds;
    ParamType dir;
    QStringList rows;
    int error;
  };
  const ParamType out = ParamType::ptOutput, inOut = ParamType::ptInputOutput;
  const Case cases[] = {
      {"one cursor, opened", "BEGIN OPEN :A FOR SELECT DEPTNO, DNAME FROM DEPT ORDER BY DEPTNO; END;", {"A"}, out,
       {"10|ACCOUNTING", "20|RESEARCH", "30|SALES", "40|OPERATIONS"}, 0},
      {"a cursor variable assigned to the bind",
       "DECLARE\n  c SYS_REFCURSOR;\nBEGIN\n  OPEN c FOR SELECT LOC FROM DEPT WHERE DEPTNO > 20 ORDER BY DEPTNO;\n  :A := c;\nEND;",
       {"A"}, out, {"CHICAGO", "BOSTON"}, 0},
      {"both opened: the first one's rows",
       "BEGIN\n  OPEN :A FOR SELECT ENAME FROM EMP WHERE DEPTNO = 10 ORDER BY ENAME;\n"
       "  OPEN :B FOR SELECT DNAME FROM DEPT ORDER BY DNAME;\nEND;",
       {"A", "B"}, out, {"CLARK", "KING", "MILLER"}, 0},
      {"the first left unopened: the second one's rows",
       "BEGIN\n  IF 1 = 0 THEN\n    OPEN :A FOR SELECT * FROM DUAL;\n  END IF;\n"
       "  OPEN :B FOR SELECT DNAME FROM DEPT WHERE DEPTNO = 30;\nEND;",
       {"A", "B"}, out, {"SALES"}, 0},
      {"neither opened",
       "BEGIN\n  IF 1 = 0 THEN\n    OPEN :A FOR SELECT * FROM DUAL;\n    OPEN :B FOR SELECT * FROM DUAL;\n  END IF;\nEND;",
       {"A", "B"}, out, {}, 24338},
      {"IN OUT parameter of a procedure", "BEGIN REOPEN_DEPT(20, :A); END;", {"A"}, inOut,
       {"FORD|3000", "SCOTT|3000", "JONES|2975", "ADAMS|1100", "SMITH|800"}, 0},
      {"IN OUT through CALL", "CALL REOPEN_DEPT(10, :A)", {"A"}, inOut, {"KING|5000", "CLARK|2450", "MILLER|1300"}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Query q(&conn);
    q.setExpansion(false);
    q.options().rowsetSize = 2;
    q.setSQL(QString::fromLatin1(k.block));
    for (const QString& n : k.binds) q.params().add(n, FieldType::ftCursor, k.dir);
    QStringList got;
    int error = 0;
    try {
      q.open();
      for (; !q.eof(); q.next()) {
        QStringList cols;
        for (int i = 0; i < q.fieldCount(); ++i) cols << q.field(i).asString();
        got << cols.join(u'|');
      }
    } catch (const EOCINativeException& e) {
      error = e.code();
    }
    EXPECT_EQ(error, k.error);
    EXPECT_EQ(got, k.rows);
  }
}

}  // namespace
}  // namespace kx::db::test
