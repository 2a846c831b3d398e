// PL/SQL run by the stand-in: blocks, stored units, DBMS_OUTPUT, errors.
// Expected outputs and error texts are those of Oracle's PL/SQL Language
// Reference and PL/SQL Packages and Types Reference.
#include "simfixture.h"
#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <thread>

namespace kx::db::test {
namespace {

class PlRun : public SampleDb {
 protected:
  // Runs a block with DBMS_OUTPUT enabled; returns its lines, or the error text.
  QStringList output(const QString& block) {
    run(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(NULL); END;"));
    try {
      run(block);
    } catch (const EOCINativeException& e) {
      QStringList out = lines();
      out << e.message();
      return out;
    }
    return lines();
  }
  QStringList lines() {
    QStringList out;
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
    return out;
  }
};

struct BlockCase {
  const char* what;
  const char* block;
  QStringList expected;   // DBMS_OUTPUT lines, then the error's text when it fails
};

// Examples of the PL/SQL Language Reference (19c) with the results it prints.
TEST_F(PlRun, LanguageReferenceExamples) {
  const BlockCase cases[] = {
      {"CASE statement",
       "DECLARE\n  grade CHAR(1);\nBEGIN\n  grade := 'B';\n  CASE grade\n    WHEN 'A' THEN DBMS_OUTPUT.PUT_LINE('Excellent');\n"
       "    WHEN 'B' THEN DBMS_OUTPUT.PUT_LINE('Very Good');\n    WHEN 'C' THEN DBMS_OUTPUT.PUT_LINE('Good');\n"
       "    WHEN 'D' THEN DBMS_OUTPUT.PUT_LINE('Fair');\n    WHEN 'F' THEN DBMS_OUTPUT.PUT_LINE('Poor');\n"
       "    ELSE DBMS_OUTPUT.PUT_LINE('No such grade');\n  END CASE;\nEND;",
       {"Very Good"}},
      {"CONTINUE in a basic loop",
       "DECLARE\n  x NUMBER := 0;\nBEGIN\n  LOOP\n    DBMS_OUTPUT.PUT_LINE ('Inside loop:  x = ' || TO_CHAR(x));\n    x := x + 1;\n"
       "    IF x < 3 THEN\n      CONTINUE;\n    END IF;\n    DBMS_OUTPUT.PUT_LINE\n      ('Inside loop, after CONTINUE:  x = ' || TO_CHAR(x));\n"
       "    EXIT WHEN x = 5;\n  END LOOP;\n\n  DBMS_OUTPUT.PUT_LINE (' After loop:  x = ' || TO_CHAR(x));\nEND;",
       {"Inside loop:  x = 0", "Inside loop:  x = 1", "Inside loop:  x = 2", "Inside loop, after CONTINUE:  x = 3", "Inside loop:  x = 3",
        "Inside loop, after CONTINUE:  x = 4", "Inside loop:  x = 4", "Inside loop, after CONTINUE:  x = 5", " After loop:  x = 5"}},
      {"FOR loop bounds",
       "BEGIN\n  DBMS_OUTPUT.PUT_LINE ('lower_bound < upper_bound');\n  FOR i IN 1..3 LOOP\n    DBMS_OUTPUT.PUT_LINE (i);\n  END LOOP;\n"
       "  DBMS_OUTPUT.PUT_LINE ('lower_bound = upper_bound');\n  FOR i IN 2..2 LOOP\n    DBMS_OUTPUT.PUT_LINE (i);\n  END LOOP;\n"
       "  DBMS_OUTPUT.PUT_LINE ('lower_bound > upper_bound');\n  FOR i IN 3..1 LOOP\n    DBMS_OUTPUT.PUT_LINE (i);\n  END LOOP;\nEND;",
       {"lower_bound < upper_bound", "1", "2", "3", "lower_bound = upper_bound", "2", "lower_bound > upper_bound"}},
      {"REVERSE FOR loop",
       "BEGIN\n  FOR i IN REVERSE 1..3 LOOP\n    DBMS_OUTPUT.PUT_LINE (i);\n  END LOOP;\nEND;",
       {"3", "2", "1"}},
      {"a labeled outer loop left from the inner one",
       "DECLARE\n  s  PLS_INTEGER := 0;\n  i  PLS_INTEGER := 0;\n  j  PLS_INTEGER;\nBEGIN\n  <<outer_loop>>\n  LOOP\n    i := i + 1;\n    j := 0;\n"
       "    <<inner_loop>>\n    LOOP\n      j := j + 1;\n      s := s + i * j;\n      EXIT inner_loop WHEN (j > 5);\n      EXIT outer_loop WHEN ((i * j) > 15);\n"
       "    END LOOP inner_loop;\n  END LOOP outer_loop;\n  DBMS_OUTPUT.PUT_LINE\n    ('The sum of products equals: ' || TO_CHAR(s));\nEND;",
       {"The sum of products equals: 166"}},
      {"ZERO_DIVIDE handled",
       "DECLARE\n  stock_price   NUMBER := 9.73;\n  net_earnings  NUMBER := 0;\n  pe_ratio      NUMBER;\nBEGIN\n"
       "  pe_ratio := stock_price / net_earnings;  -- raises ZERO_DIVIDE exception\n  DBMS_OUTPUT.PUT_LINE('Price/earnings ratio = ' || pe_ratio);\n"
       "EXCEPTION\n  WHEN ZERO_DIVIDE THEN\n    DBMS_OUTPUT.PUT_LINE ('Company had zero earnings.');\n    pe_ratio := NULL;\nEND;",
       {"Company had zero earnings."}},
      {"an exception handled by the enclosing block",
       "BEGIN\n  DECLARE\n    past_due     EXCEPTION;\n    due_date     DATE := SYSDATE - 1;\n    todays_date  DATE := SYSDATE;\n  BEGIN\n"
       "    IF due_date < todays_date THEN\n      RAISE past_due;\n    END IF;\n  END;\nEXCEPTION\n  WHEN OTHERS THEN\n    ROLLBACK;\n"
       "    DBMS_OUTPUT.PUT_LINE(SQLCODE || ' ' || SQLERRM);\nEND;",
       {"1 User-Defined Exception"}},
      {"an unhandled user exception (ORA-06510)",
       "DECLARE\n  past_due EXCEPTION;\nBEGIN\n  RAISE past_due;\nEND;",
       {"ORA-06510: PL/SQL: unhandled user-defined exception\nORA-06512: at line 4"}},
      {"NO_DATA_FOUND with SQLCODE 100",
       "DECLARE\n  n VARCHAR2(10);\nBEGIN\n  SELECT ENAME INTO n FROM EMP WHERE EMPNO = 1;\nEXCEPTION\n  WHEN NO_DATA_FOUND THEN\n"
       "    DBMS_OUTPUT.PUT_LINE(SQLCODE || ': ' || SQLERRM);\nEND;",
       {"100: ORA-01403: no data found"}},
      {"TOO_MANY_ROWS unhandled",
       "DECLARE\n  n VARCHAR2(10);\nBEGIN\n  SELECT ENAME INTO n FROM EMP WHERE DEPTNO = 10;\nEND;",
       {"ORA-01422: exact fetch returns more than requested number of rows\nORA-06512: at line 4"}},
      {"a value too long for its variable",
       "DECLARE\n  v VARCHAR2(3);\nBEGIN\n  v := 'ABCD';\nEND;",
       {"ORA-06502: PL/SQL: numeric or value error: character string buffer too small\nORA-06512: at line 4"}},
      {"RAISE_APPLICATION_ERROR caught by EXCEPTION_INIT",
       "DECLARE\n  past_due  EXCEPTION;\n  PRAGMA EXCEPTION_INIT (past_due, -20000);\nBEGIN\n"
       "  RAISE_APPLICATION_ERROR(-20000, 'Account past due.');\nEXCEPTION\n  WHEN past_due THEN\n"
       "    DBMS_OUTPUT.PUT_LINE(TO_CHAR(SQLERRM(-20000)));\nEND;",
       {"ORA-20000: Account past due."}},
      {"RAISE_APPLICATION_ERROR outside its range",
       "BEGIN\n  RAISE_APPLICATION_ERROR(-20, 'x');\nEND;",
       {"ORA-21000: error number argument to raise_application_error of -20 is out of range\nORA-06512: at line 2"}},
      {"a cursor FOR loop over SCOTT's data",
       "BEGIN\n  FOR r IN (SELECT ENAME, SAL FROM EMP WHERE DEPTNO = 10 ORDER BY SAL DESC) LOOP\n"
       "    DBMS_OUTPUT.PUT_LINE(r.ENAME || ' ' || r.SAL);\n  END LOOP;\nEND;",
       {"KING 5000", "CLARK 2450", "MILLER 1300"}},
      {"an explicit cursor with a parameter and its attributes",
       "DECLARE\n  CURSOR c (d NUMBER) IS SELECT ENAME FROM EMP WHERE DEPTNO = d ORDER BY ENAME;\n  n EMP.ENAME%TYPE;\nBEGIN\n"
       "  OPEN c(10);\n  LOOP\n    FETCH c INTO n;\n    EXIT WHEN c%NOTFOUND;\n    DBMS_OUTPUT.PUT_LINE(c%ROWCOUNT || ' ' || n);\n  END LOOP;\n"
       "  CLOSE c;\n  IF NOT c%ISOPEN THEN DBMS_OUTPUT.PUT_LINE('closed'); END IF;\nEND;",
       {"1 CLARK", "2 KING", "3 MILLER", "closed"}},
      {"a cursor FOR UPDATE whose rows the loop changes",
       "DECLARE\n  CURSOR c IS SELECT EMPNO, SAL FROM EMP WHERE DEPTNO = 10 FOR UPDATE;\n  total NUMBER;\nBEGIN\n  FOR r IN c LOOP\n"
       "    UPDATE EMP SET SAL = r.SAL + 1 WHERE EMPNO = r.EMPNO;\n  END LOOP;\n  SELECT SUM(SAL) INTO total FROM EMP WHERE DEPTNO = 10;\n"
       "  DBMS_OUTPUT.PUT_LINE(total);\n  ROLLBACK;\nEND;",
       {"8753"}},
      {"FETCH from a cursor not open (INVALID_CURSOR)",
       "DECLARE\n  CURSOR c IS SELECT ENAME FROM EMP;\n  n VARCHAR2(10);\nBEGIN\n  FETCH c INTO n;\nEND;",
       {"ORA-01001: invalid cursor\nORA-06512: at line 5"}},
      {"%ROWTYPE and SQL%ROWCOUNT after an UPDATE",
       "DECLARE\n  e EMP%ROWTYPE;\nBEGIN\n  SELECT * INTO e FROM EMP WHERE EMPNO = 7839;\n  UPDATE EMP SET COMM = 0 WHERE DEPTNO = e.DEPTNO;\n"
       "  DBMS_OUTPUT.PUT_LINE(e.ENAME || ' ' || e.JOB || ' ' || SQL%ROWCOUNT);\n  ROLLBACK;\nEND;",
       {"KING PRESIDENT 3"}},
      {"an associative array indexed by string",
       "DECLARE\n  TYPE population IS TABLE OF NUMBER\n    INDEX BY VARCHAR2(64);\n  city_population  population;\n  i  VARCHAR2(64);\n"
       "BEGIN\n  city_population('Smallville')  := 2000;\n  city_population('Midland')     := 750000;\n  city_population('Megalopolis') := 1000000;\n"
       "  city_population('Smallville') := 2001;\n  i := city_population.FIRST;\n  WHILE i IS NOT NULL LOOP\n    DBMS_Output.PUT_LINE\n"
       "      ('Population of ' || i || ' is ' || city_population(i));\n    i := city_population.NEXT(i);\n  END LOOP;\nEND;",
       {"Population of Megalopolis is 1000000", "Population of Midland is 750000", "Population of Smallville is 2001"}},
      {"a varray with its constructor",
       "DECLARE\n  TYPE Foursome IS VARRAY(4) OF VARCHAR2(15);\n  team Foursome := Foursome('John', 'Mary', 'Alberto', 'Juanita');\nBEGIN\n"
       "  FOR i IN 1..team.COUNT LOOP\n    DBMS_OUTPUT.PUT_LINE(i || '.' || team(i));\n  END LOOP;\nEND;",
       {"1.John", "2.Mary", "3.Alberto", "4.Juanita"}},
      {"an overloaded local procedure",
       "DECLARE\n  TYPE date_tab_typ IS TABLE OF DATE   INDEX BY PLS_INTEGER;\n  TYPE num_tab_typ  IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n"
       "  hiredate_tab  date_tab_typ;\n  sal_tab       num_tab_typ;\n  PROCEDURE initialize (tab OUT date_tab_typ, n INTEGER) IS\n  BEGIN\n"
       "    DBMS_OUTPUT.PUT_LINE('Invoked first version');\n    FOR i IN 1..n LOOP\n      tab(i) := SYSDATE;\n    END LOOP;\n  END initialize;\n"
       "  PROCEDURE initialize (tab OUT num_tab_typ, n INTEGER) IS\n  BEGIN\n    DBMS_OUTPUT.PUT_LINE('Invoked second version');\n"
       "    FOR i IN 1..n LOOP\n      tab(i) := 0.0;\n    END LOOP;\n  END initialize;\nBEGIN\n  initialize(hiredate_tab, 50);\n"
       "  initialize(sal_tab, 100);\nEND;",
       {"Invoked first version", "Invoked second version"}},
      {"an ambiguous call (PLS-00307)",
       "DECLARE\n  SUBTYPE t1 IS VARCHAR2(10);\n  SUBTYPE t2 IS VARCHAR2(10);\n  PROCEDURE s (p t1) IS BEGIN NULL; END;\n"
       "  PROCEDURE s (p t2) IS BEGIN NULL; END;\nBEGIN\n  s('xxx');\nEND;",
       {"ORA-06550: line 7, column 3:\nPLS-00307: too many declarations of 'S' match this call\nORA-06550: line 7, column 3:\nPL/SQL: Statement ignored"}},
      {"an undeclared name stops the block before it runs",
       "BEGIN\n  DBMS_OUTPUT.PUT_LINE('before');\n  x := 1;\nEND;",
       {"ORA-06550: line 3, column 3:\nPLS-00201: identifier 'X' must be declared\nORA-06550: line 3, column 3:\nPL/SQL: Statement ignored"}},
      {"PLS_INTEGER overflow",
       "DECLARE\n  p PLS_INTEGER := 2147483647;\nBEGIN\n  p := p + 1;\nEND;",
       {"ORA-01426: numeric overflow\nORA-06512: at line 4"}},
      {"NUMBER(p,s) rounds, then checks the precision",
       "DECLARE\n  n NUMBER(5,2);\nBEGIN\n  n := 123.456;\n  DBMS_OUTPUT.PUT_LINE(n);\n  n := 1234.5;\nEND;",
       {"123.46", "ORA-06502: PL/SQL: numeric or value error: number precision too large\nORA-06512: at line 6"}},
      {"CASE without a matching branch",
       "DECLARE\n  n NUMBER := 3;\nBEGIN\n  CASE n WHEN 1 THEN NULL; END CASE;\nEND;",
       {"ORA-06592: CASE not found while executing CASE statement\nORA-06512: at line 4"}},
      {"EXECUTE IMMEDIATE with USING and INTO",
       "DECLARE\n  n VARCHAR2(10);\nBEGIN\n  EXECUTE IMMEDIATE 'SELECT ENAME FROM EMP WHERE EMPNO = :e' INTO n USING 7788;\n"
       "  DBMS_OUTPUT.PUT_LINE(n);\nEND;",
       {"SCOTT"}},
      {"three-valued logic: NULL is neither equal nor unequal",
       "DECLARE\n  a NUMBER;\n  b NUMBER := 1;\nBEGIN\n  IF a = b THEN DBMS_OUTPUT.PUT_LINE('equal');\n"
       "  ELSIF a <> b THEN DBMS_OUTPUT.PUT_LINE('unequal');\n  ELSE DBMS_OUTPUT.PUT_LINE('unknown'); END IF;\n"
       "  IF NOT (a = b) OR TRUE THEN DBMS_OUTPUT.PUT_LINE('or true'); END IF;\nEND;",
       {"unknown", "or true"}},
      {"EXIT naming a label that is not a loop's",
       "BEGIN\n  FOR i IN 1..3 LOOP\n    EXIT no_loop;\n  END LOOP;\nEND;",
       {"ORA-06550: line 3, column 5:\nPLS-00373: EXIT label 'NO_LOOP' must label a LOOP statement\nORA-06550: line 3, column 5:\nPL/SQL: Statement ignored"}},
      {"EXECUTE IMMEDIATE of a NULL string",
       "DECLARE\n  s VARCHAR2(10);\nBEGIN\n  EXECUTE IMMEDIATE s;\nEND;",
       {"ORA-06535: statement string in EXECUTE IMMEDIATE is NULL or 0 length\nORA-06512: at line 4"}},
      // Error Messages: ORA-01858 when the input has no number where the
      // model wants one, ORA-01843 for a month name that is none
      {"a word put into a DATE variable",
       "DECLARE\n  d DATE;\nBEGIN\n  d := 'hello';\nEND;",
       {"ORA-01858: a non-numeric character was found where a numeric was expected\nORA-06512: at line 4"}},
      {"a month name that is none, caught by OTHERS",
       "DECLARE\n  d DATE;\nBEGIN\n  d := '15-XYZ-20';\nEXCEPTION\n  WHEN OTHERS THEN DBMS_OUTPUT.PUT_LINE(SQLCODE);\nEND;",
       {"-1843"}},
      {"a date in the session's format",
       "DECLARE\n  d DATE;\nBEGIN\n  d := '15-MAR-20';\n  DBMS_OUTPUT.PUT_LINE(TO_CHAR(d, 'YYYY-MM-DD'));\nEND;",
       {"2020-03-15"}},
      // Error Messages: ORA-06539 when OPEN is given a dynamic statement that is not a query
      {"OPEN FOR a dynamic DELETE",
       "DECLARE\n  c SYS_REFCURSOR;\nBEGIN\n  OPEN c FOR 'DELETE FROM EMP';\nEND;",
       {"ORA-06539: target of OPEN must be a query\nORA-06512: at line 4"}},
      {"OPEN FOR a dynamic UPDATE, caught as OTHERS, changing nothing",
       "DECLARE\n  c SYS_REFCURSOR;\n  n NUMBER;\nBEGIN\n  OPEN c FOR 'UPDATE EMP SET SAL = 0';\nEXCEPTION\n  WHEN OTHERS THEN\n"
       "    DBMS_OUTPUT.PUT_LINE(SQLCODE);\n    SELECT COUNT(*) INTO n FROM EMP WHERE SAL = 0;\n    DBMS_OUTPUT.PUT_LINE(n);\nEND;",
       {"-6539", "0"}},
      {"exact decimal arithmetic",
       "DECLARE\n  x NUMBER := 0.1;\nBEGIN\n  DBMS_OUTPUT.PUT_LINE(x + 0.2);\n  DBMS_OUTPUT.PUT_LINE(1/4);\n  DBMS_OUTPUT.PUT_LINE(MOD(-11, 4));\nEND;",
       {".3", ".25", "-3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(output(QString::fromUtf8(c.block)), c.expected);
  }
}

// What the program's runner sends: binds in and out, by name.
class PlCall : public PlRun {
 protected:
  Query q{&conn};
  void SetUp() override {
    PlRun::SetUp();
    q.setExpansion(false);
  }
};

TEST_F(PlCall, SampleUnitsAnswerAsOnOracle) {
  q.setSQL(QStringLiteral("BEGIN :0 := SCOTT.GET_DNAME(:1); END;"));
  q.params().add(QStringLiteral("0"), FieldType::ftString, ParamType::ptOutput).setSize(4000);
  q.params().add(QStringLiteral("1"), FieldType::ftFloat).setAsFloat(10);
  q.execute();
  EXPECT_EQ(q.paramByName(QStringLiteral("0")).asString(), QStringLiteral("ACCOUNTING"));

  Query h(&conn);
  h.setExpansion(false);
  h.setSQL(QStringLiteral("BEGIN :0 := SCOTT.EMP_PKG.HEADCOUNT(P_DEPTNO => :1); END;"));
  h.params().add(QStringLiteral("0"), FieldType::ftFloat, ParamType::ptOutput);
  h.params().add(QStringLiteral("1"), FieldType::ftFloat).setAsFloat(20);
  h.execute();
  EXPECT_EQ(h.paramByName(QStringLiteral("0")).asInteger(), 5);

  // GET_DNAME of a department that does not exist: the function's error, then where
  Query g(&conn);
  g.setExpansion(false);
  g.setSQL(QStringLiteral("BEGIN\n  :0 := GET_DNAME(99);\nEND;"));
  g.params().add(QStringLiteral("0"), FieldType::ftString, ParamType::ptOutput).setSize(4000);
  try {
    g.execute();
    ADD_FAILURE() << "no error";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 1403);
    EXPECT_EQ(e.message(), QStringLiteral("ORA-01403: no data found\nORA-06512: at \"SCOTT.GET_DNAME\", line 4\nORA-06512: at line 2"));
  }
}

TEST_F(PlCall, RaiseSalChangesASalaryAndAnErrorUndoesTheCall) {
  run(QStringLiteral("BEGIN RAISE_SAL(7369, 10); END;"));
  EXPECT_EQ(one(QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369")), QStringLiteral("880"));
  run(QStringLiteral("ROLLBACK"));
  // the whole call is undone when an error leaves it; EMP stays as it was
  EXPECT_EQ(errorOf(QStringLiteral("BEGIN\n  RAISE_SAL(7369, 10);\n  RAISE_SAL(7499, 10);\n  RAISE_APPLICATION_ERROR(-20001, 'stop');\nEND;")), 20001);
  EXPECT_EQ(column(QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO IN (7369, 7499) ORDER BY EMPNO")), (QStringList{"800", "1600"}));
  // ... while what a handler lets pass stays
  run(QStringLiteral("BEGIN\n  RAISE_SAL(7369, 50);\n  BEGIN\n    RAISE_SAL(7499, 10);\n    RAISE ZERO_DIVIDE;\n  EXCEPTION\n    WHEN ZERO_DIVIDE THEN NULL;\n  END;\nEND;"));
  EXPECT_EQ(column(QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO IN (7369, 7499) ORDER BY EMPNO")), (QStringList{"1200", "1760"}));
}

TEST_F(PlCall, OutAndInOutBindsOfAProcedureMadeInTheSession) {
  run(QStringLiteral("CREATE OR REPLACE PROCEDURE SPLIT_NAME(P_FULL IN VARCHAR2, P_FIRST OUT VARCHAR2, P_COUNT IN OUT NUMBER) IS\n"
                     "BEGIN\n  P_FIRST := SUBSTR(P_FULL, 1, INSTR(P_FULL, ' ') - 1);\n  P_COUNT := P_COUNT + 1;\n"
                     "  DBMS_OUTPUT.PUT_LINE('split ' || P_FULL);\nEND;"));
  run(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE; END;"));
  q.setSQL(QStringLiteral("BEGIN SCOTT.SPLIT_NAME(:1, :2, :3); END;"));
  q.params().add(QStringLiteral("1"), FieldType::ftString).setAsString(QStringLiteral("Ada Lovelace"));
  q.params().add(QStringLiteral("2"), FieldType::ftString, ParamType::ptOutput).setSize(100);
  q.params().add(QStringLiteral("3"), FieldType::ftFloat, ParamType::ptInputOutput).setAsFloat(41);
  q.execute();
  EXPECT_EQ(q.paramByName(QStringLiteral("2")).asString(), QStringLiteral("Ada"));
  EXPECT_EQ(q.paramByName(QStringLiteral("3")).asInteger(), 42);
  EXPECT_EQ(lines(), (QStringList{"split Ada Lovelace"}));
}

TEST_F(PlCall, InvalidUnitsAreCompiledWhenCalled) {
  // BROKEN_PROC of the sample does not compile: the caller gets PLS-00905
  EXPECT_EQ(output(QStringLiteral("BEGIN\n  BROKEN_PROC;\nEND;")),
            (QStringList{"ORA-06550: line 2, column 3:\nPLS-00905: object SCOTT.BROKEN_PROC is invalid\nORA-06550: line 2, column 3:\n"
                         "PL/SQL: Statement ignored"}));
  // a unit made INVALID whose source is sound compiles again on its first call
  run(QStringLiteral("CREATE OR REPLACE PROCEDURE SAY_HI IS BEGIN DBMS_OUTPUT.PUT_LINE('hi'); END;"));
  server->addSource(QStringLiteral("SCOTT"), QStringLiteral("SAY_HI2"), QStringLiteral("PROCEDURE"),
                    QStringLiteral("PROCEDURE SAY_HI2 IS\nBEGIN\n  SAY_HI;\nEND;"), false);
  EXPECT_EQ(output(QStringLiteral("BEGIN SAY_HI2; END;")), (QStringList{"hi"}));
  EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'SAY_HI2'")), QStringLiteral("VALID"));
}

TEST_F(PlCall, PackageStateIsPerSessionAndInitialisedOnce) {
  run(QStringLiteral("CREATE OR REPLACE PACKAGE COUNTER IS\n  N NUMBER;\n  FUNCTION NEXT_ONE RETURN NUMBER;\nEND;"));
  run(QStringLiteral("CREATE OR REPLACE PACKAGE BODY COUNTER IS\n  FUNCTION NEXT_ONE RETURN NUMBER IS\n  BEGIN\n    N := N + 1;\n    RETURN N;\n"
                     "  END;\nBEGIN\n  N := 100;\n  DBMS_OUTPUT.PUT_LINE('initialised');\nEND;"));
  EXPECT_EQ(output(QStringLiteral("BEGIN DBMS_OUTPUT.PUT_LINE(COUNTER.NEXT_ONE); DBMS_OUTPUT.PUT_LINE(COUNTER.NEXT_ONE); END;")),
            (QStringList{"initialised", "101", "102"}));
  EXPECT_EQ(output(QStringLiteral("BEGIN COUNTER.N := COUNTER.N * 2; DBMS_OUTPUT.PUT_LINE(COUNTER.NEXT_ONE); END;")), (QStringList{"205"}));
  // another session has its own
  Connection other;
  logonTo(other, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  Query o(&other);
  o.setExpansion(false);
  o.setSQL(QStringLiteral("BEGIN :0 := COUNTER.NEXT_ONE; END;"));
  o.params().add(QStringLiteral("0"), FieldType::ftFloat, ParamType::ptOutput);
  o.execute();
  EXPECT_EQ(o.paramByName(QStringLiteral("0")).asInteger(), 101);
  EXPECT_EQ(output(QStringLiteral("BEGIN DBMS_OUTPUT.PUT_LINE(COUNTER.NEXT_ONE); END;")), (QStringList{"206"}));
}

// DBMS_OUTPUT as the Packages and Types Reference describes it.
TEST_F(PlRun, DbmsOutputBuffer) {
  // lines are kept until read; PUT without a line end waits for NEW_LINE
  run(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(2000); DBMS_OUTPUT.PUT('a'); DBMS_OUTPUT.PUT('b'); DBMS_OUTPUT.NEW_LINE; "
                     "DBMS_OUTPUT.PUT_LINE(NULL); DBMS_OUTPUT.PUT_LINE(3.50); END;"));
  EXPECT_EQ(lines(), (QStringList{"ab", "", "3.5"}));
  // the limit given to ENABLE: ORA-20000 with ORU-10027
  try {
    run(QStringLiteral("BEGIN\n  DBMS_OUTPUT.ENABLE(2000);\n  FOR i IN 1..30 LOOP\n    DBMS_OUTPUT.PUT_LINE(RPAD('x', 99, 'x'));\n  END LOOP;\nEND;"));
    ADD_FAILURE() << "no overflow";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 20000);
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-20000: ORU-10027: buffer overflow, limit of 2000 bytes\n"))) << e.message().toStdString();
  }
  // GET_LINES into a local array; DISABLE drops what is left and PUT_LINE is then ignored
  run(QStringLiteral("BEGIN DBMS_OUTPUT.DISABLE; DBMS_OUTPUT.ENABLE; DBMS_OUTPUT.PUT_LINE('one'); DBMS_OUTPUT.PUT_LINE('two'); "
                     "DBMS_OUTPUT.PUT_LINE('three'); END;"));
  Query gq(&conn);
  gq.setExpansion(false);
  gq.setSQL(QStringLiteral("DECLARE\n  l DBMS_OUTPUT.CHARARR;\n  n INTEGER := 2;\nBEGIN\n  DBMS_OUTPUT.GET_LINES(l, n);\n"
                            "  :got := n || ':' || l(1) || ',' || l(2);\nEND;"));
  gq.params().add(QStringLiteral("GOT"), FieldType::ftString, ParamType::ptOutput).setSize(100);
  gq.execute();
  EXPECT_EQ(gq.paramByName(QStringLiteral("GOT")).asString(), QStringLiteral("2:one,two"));
  run(QStringLiteral("BEGIN DBMS_OUTPUT.DISABLE; DBMS_OUTPUT.PUT_LINE('lost'); END;"));
  run(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE; END;"));
  EXPECT_EQ(lines(), QStringList());
  // a line longer than 32767 bytes
  try {
    run(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(NULL); DBMS_OUTPUT.PUT(RPAD('x', 32767, 'x')); DBMS_OUTPUT.PUT('y'); END;"));
    ADD_FAILURE() << "no line overflow";
  } catch (const EOCINativeException& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-20000: ORU-10028: line length overflow, limit of 32767 bytes per line"))) << e.message().toStdString();
  }
}

TEST_F(PlRun, StatementsOutsideTheSubsetAreRefusedByName) {
  const struct {
    const char* block;
    const char* construct;
  } cases[] = {
      {"DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN NULL; END;", "PRAGMA AUTONOMOUS_TRANSACTION"},
      {"BEGIN GOTO x; END;", "GOTO"},
      {"DECLARE TYPE t IS TABLE OF NUMBER INDEX BY VARCHAR2(10); v t; BEGIN SELECT SAL BULK COLLECT INTO v FROM EMP; END;", "BULK COLLECT"},
      {"BEGIN DBMS_STATS.GATHER_TABLE_STATS('SCOTT', 'EMP'); END;", "DBMS_STATS.GATHER_TABLE_STATS"},
      {"DECLARE TYPE t IS TABLE OF NUMBER; v t; BEGIN UPDATE EMP SET SAL = SAL RETURNING SAL BULK COLLECT INTO v; END;", "RETURNING BULK COLLECT INTO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    try {
      run(QString::fromUtf8(c.block));
      ADD_FAILURE() << "ran";
    } catch (const EOCINativeException& e) {
      EXPECT_EQ(e.code(), 3001);
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.construct))) << e.message().toStdString();
    }
  }
}

// DBMS_RANDOM (PL/SQL Packages and Types Reference): VALUE is at least 0
// and below 1, VALUE(low, high) at least low and below high, STRING's
// options choose the characters, the same seed gives the same sequence.
// The values themselves are not Oracle's, so only their ranges are checked.
TEST_F(PlRun, DbmsRandomInSqlAndPlsql) {
  auto number = [](const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return v;
  };
  for (int i = 0; i < 20; ++i) {
    const double v = number(one(QStringLiteral("SELECT DBMS_RANDOM.VALUE(1, 2) FROM DUAL")));
    EXPECT_GE(v, 1.0);
    EXPECT_LT(v, 2.0);
    const double u = number(one(QStringLiteral("SELECT SYS.DBMS_RANDOM.VALUE FROM DUAL")));
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
  // evaluated for each row
  const QStringList perRow = column(QStringLiteral("SELECT DBMS_RANDOM.VALUE(0, 1000000) FROM EMP"));
  ASSERT_EQ(perRow.size(), 14);
  EXPECT_GT(QSet<QString>(perRow.begin(), perRow.end()).size(), 1);
  const struct {
    const char* opt;
    const char* pattern;
  } strings[] = {{"U", "^[A-Z]{12}$"}, {"l", "^[a-z]{12}$"}, {"a", "^[A-Za-z]{12}$"}, {"X", "^[A-Z0-9]{12}$"}, {"p", "^[ -~]{12}$"}};
  for (const auto& c : strings) {
    SCOPED_TRACE(c.opt);
    const QString v = one(QStringLiteral("SELECT DBMS_RANDOM.STRING('%1', 12) FROM DUAL").arg(QLatin1String(c.opt)));
    EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.pattern)).match(v).hasMatch()) << v.toStdString();
  }
  EXPECT_EQ(one(QStringLiteral("SELECT NVL(DBMS_RANDOM.STRING('U', NULL), 'null') FROM DUAL")), QStringLiteral("null"));
  number(one(QStringLiteral("SELECT DBMS_RANDOM.NORMAL FROM DUAL")));
  // seeded twice alike, the package gives the same values
  const QStringList seeded = output(QStringLiteral(
      "DECLARE\n  a VARCHAR2(100);\nBEGIN\n  DBMS_RANDOM.SEED(42);\n  a := DBMS_RANDOM.VALUE || '/' || DBMS_RANDOM.STRING('x', 8);\n"
      "  DBMS_RANDOM.SEED(42);\n  DBMS_OUTPUT.PUT_LINE(CASE WHEN a = DBMS_RANDOM.VALUE || '/' || DBMS_RANDOM.STRING('x', 8) THEN 'same' ELSE 'differs' END);\n"
      "  DBMS_RANDOM.SEED('text');\n  a := DBMS_RANDOM.RANDOM;\n  DBMS_OUTPUT.PUT_LINE(CASE WHEN a >= -POWER(2, 31) AND a < POWER(2, 31) THEN 'in range' END);\n"
      "  DBMS_RANDOM.TERMINATE;\nEND;"));
  EXPECT_EQ(seeded, (QStringList{"same", "in range"}));
}

// A stored function called by a query runs in the querying session.
TEST_F(PlCall, StoredFunctionsInSql) {
  EXPECT_EQ(column(QStringLiteral("SELECT GET_DNAME(DEPTNO) FROM DEPT ORDER BY DEPTNO")),
            (QStringList{"ACCOUNTING", "RESEARCH", "SALES", "OPERATIONS"}));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE GET_DNAME(DEPTNO) = 'SALES'")), QStringLiteral("6"));
  // a function that changes data may not be called from a query
  run(QStringLiteral("CREATE OR REPLACE FUNCTION BUMP RETURN NUMBER IS\nBEGIN\n  UPDATE EMP SET SAL = SAL + 1;\n  RETURN 1;\nEND;"));
  try {
    one(QStringLiteral("SELECT BUMP() FROM DUAL"));
    ADD_FAILURE() << "no error";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 14551);
    EXPECT_EQ(e.message(), QStringLiteral("ORA-14551: cannot perform a DML operation inside a query\nORA-06512: at \"SCOTT.BUMP\", line 3"));
  }
  EXPECT_EQ(one(QStringLiteral("SELECT SUM(SAL) FROM EMP")), QStringLiteral("29025"));
}

// Qualified names of stored functions in SQL, resolved as the SQL Language
// Reference's "Naming Conventions" of user-defined functions say: X.F is the
// function F of the package X in the current schema when there is one, else
// the top-level function F of the schema X; S.P.F is of the package P in S.
TEST_F(PlCall, QualifiedStoredFunctionsInSql) {
  const struct {
    const char* sql;
    const char* expected;   // the value, or the error's text
  } cases[] = {
      {"SELECT SCOTT.GET_DNAME(10) FROM DUAL", "ACCOUNTING"},
      {"SELECT EMP_PKG.HEADCOUNT(20) FROM DUAL", "5"},
      {"SELECT SCOTT.EMP_PKG.HEADCOUNT(30) FROM DUAL", "6"},
      {"SELECT SUM(EMP_PKG.HEADCOUNT(DEPTNO)) FROM DEPT", "14"},
      {"SELECT EMP_PKG.NOPE(20) FROM DUAL", "ORA-00904: \"EMP_PKG\".\"NOPE\": invalid identifier"},
      {"SELECT SCOTT.NOPE(1) FROM DUAL", "ORA-00904: \"SCOTT\".\"NOPE\": invalid identifier"},
      {"SELECT NOPE.NOPE(1) FROM DUAL", "ORA-00904: \"NOPE\".\"NOPE\": invalid identifier"},
      {"SELECT SCOTT.NOPE.F(1) FROM DUAL", "ORA-00904: \"SCOTT\".\"NOPE\".\"F\": invalid identifier"},
      // a procedure is no function to SQL
      {"SELECT QPKG.P() FROM DUAL", "ORA-00904: \"QPKG\".\"P\": invalid identifier"},
      // the package of the current schema wins over the schema of that name
      {"SELECT QPKG.F() FROM DUAL", "1"},
      {"SELECT SCOTT.BROKEN() FROM DUAL", "ORA-06575: Package or function BROKEN is in an invalid state"},
      {"SELECT SCOTT.QPKG.BUMP() FROM DUAL", "ORA-14551: cannot perform a DML operation inside a query\nORA-06512: at \"SCOTT.QPKG\", line 6"},
  };
  run(QStringLiteral("CREATE OR REPLACE PACKAGE QPKG IS\n  FUNCTION F RETURN NUMBER;\n  PROCEDURE P;\n  FUNCTION BUMP RETURN NUMBER;\nEND;"));
  run(QStringLiteral("CREATE OR REPLACE PACKAGE BODY QPKG IS\n  FUNCTION F RETURN NUMBER IS BEGIN RETURN 1; END;\n  PROCEDURE P IS BEGIN NULL; END;\n"
                     "  FUNCTION BUMP RETURN NUMBER IS\n  BEGIN\n    UPDATE EMP SET SAL = SAL + 1;\n    RETURN 1;\n  END;\nEND;"));
  run(QStringLiteral("CREATE OR REPLACE FUNCTION BROKEN RETURN NUMBER IS\nBEGIN\n  RETURN NO_SUCH_THING;\nEND;"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    QString got;
    try {
      got = one(QString::fromUtf8(c.sql));
    } catch (const EOCINativeException& e) {
      got = e.message();
    }
    EXPECT_EQ(got, QString::fromUtf8(c.expected));
  }
  // a block's query calls them the same way
  q.setSQL(QStringLiteral("BEGIN SELECT SCOTT.EMP_PKG.HEADCOUNT(10) + EMP_PKG.HEADCOUNT(20) INTO :N FROM DUAL; END;"));
  q.params().add(QStringLiteral("N"), FieldType::ftInteger, ParamType::ptOutput);
  q.execute();
  EXPECT_EQ(q.paramByName(QStringLiteral("N")).asInteger(), 8);
}

// Triggers fire as the PL/SQL Language Reference describes ("Order in Which
// Triggers Fire", "Mutating-Table Restriction").
class PlTriggers : public PlRun {
 protected:
  void SetUp() override {
    PlRun::SetUp();
    run(QStringLiteral("CREATE TABLE T_LOG (MSG VARCHAR2(100))"));
    run(QStringLiteral("CREATE TABLE T_ITEMS (N NUMBER, NAME VARCHAR2(10))"));
    run(QStringLiteral("INSERT INTO T_ITEMS VALUES (1, 'one')"));
    run(QStringLiteral("COMMIT"));
  }
  QStringList log() { return column(QStringLiteral("SELECT MSG FROM T_LOG ORDER BY ROWID")); }
};

TEST_F(PlTriggers, TheSampleTriggerUpperCasesNamesOnInsertAndUpdate) {
  run(QStringLiteral("INSERT INTO EMP (EMPNO, ENAME, DEPTNO) VALUES (9001, 'ada', 10)"));
  run(QStringLiteral("UPDATE EMP SET ENAME = 'smith' WHERE EMPNO = 7369"));
  EXPECT_EQ(column(QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO IN (7369, 9001) ORDER BY EMPNO")), (QStringList{"SMITH", "ADA"}));
}

TEST_F(PlTriggers, StatementAndRowTriggersFireInOrder) {
  for (const char* t : {"BEFORE UPDATE ON T_ITEMS BEGIN INSERT INTO T_LOG VALUES ('before statement'); END;",
                        "BEFORE UPDATE ON T_ITEMS FOR EACH ROW BEGIN INSERT INTO T_LOG VALUES ('before row ' || :OLD.NAME || '>' || :NEW.NAME); END;",
                        "AFTER UPDATE ON T_ITEMS FOR EACH ROW BEGIN INSERT INTO T_LOG VALUES ('after row ' || :NEW.NAME); END;",
                        "AFTER UPDATE ON T_ITEMS BEGIN INSERT INTO T_LOG VALUES ('after statement'); END;"}) {
    static int n = 0;
    run(QStringLiteral("CREATE OR REPLACE TRIGGER T_ITEMS_T%1 %2").arg(++n).arg(QString::fromUtf8(t)));
  }
  run(QStringLiteral("UPDATE T_ITEMS SET NAME = 'uno' WHERE N = 1"));
  EXPECT_EQ(log(), (QStringList{"before statement", "before row one>uno", "after row uno", "after statement"}));
}

TEST_F(PlTriggers, WhenClauseAndEventPredicates) {
  run(QStringLiteral("CREATE OR REPLACE TRIGGER T_ITEMS_AUD AFTER INSERT OR UPDATE OR DELETE ON T_ITEMS FOR EACH ROW "
                     "WHEN (NEW.N > 5 OR OLD.N > 5)\n"
                     "BEGIN\n  IF INSERTING THEN INSERT INTO T_LOG VALUES ('inserted ' || :NEW.N);\n"
                     "  ELSIF UPDATING('NAME') THEN INSERT INTO T_LOG VALUES ('renamed ' || :NEW.NAME);\n"
                     "  ELSIF UPDATING THEN INSERT INTO T_LOG VALUES ('updated ' || :NEW.N);\n"
                     "  ELSIF DELETING THEN INSERT INTO T_LOG VALUES ('deleted ' || :OLD.N); END IF;\nEND;"));
  run(QStringLiteral("INSERT INTO T_ITEMS VALUES (2, 'two')"));    // WHEN is false: nothing
  run(QStringLiteral("INSERT INTO T_ITEMS VALUES (7, 'seven')"));
  run(QStringLiteral("UPDATE T_ITEMS SET NAME = 'sieben' WHERE N = 7"));
  run(QStringLiteral("UPDATE T_ITEMS SET N = 8 WHERE N = 7"));
  run(QStringLiteral("DELETE FROM T_ITEMS WHERE N = 8"));
  EXPECT_EQ(log(), (QStringList{"inserted 7", "renamed sieben", "updated 8", "deleted 8"}));
}

TEST_F(PlTriggers, AnErrorInATriggerUndoesTheStatement) {
  run(QStringLiteral("CREATE OR REPLACE TRIGGER T_ITEMS_CHK BEFORE INSERT ON T_ITEMS FOR EACH ROW\nBEGIN\n"
                     "  INSERT INTO T_LOG VALUES ('checked ' || :NEW.N);\n  IF :NEW.N < 0 THEN\n"
                     "    RAISE_APPLICATION_ERROR(-20001, 'negative');\n  END IF;\nEND;"));
  try {
    run(QStringLiteral("INSERT INTO T_ITEMS VALUES (-1, 'minus')"));
    ADD_FAILURE() << "no error";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 20001);
    EXPECT_EQ(e.message(), QStringLiteral("ORA-20001: negative\nORA-06512: at \"SCOTT.T_ITEMS_CHK\", line 4\n"
                                          "ORA-04088: error during execution of trigger 'SCOTT.T_ITEMS_CHK'"));
  }
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM T_ITEMS")), QStringLiteral("1"));
  EXPECT_EQ(log(), QStringList());
}

TEST_F(PlTriggers, ARowTriggerMayNotReadItsMutatingTable) {
  run(QStringLiteral("CREATE OR REPLACE TRIGGER T_ITEMS_CNT AFTER DELETE ON T_ITEMS FOR EACH ROW\nDECLARE\n  n INTEGER;\nBEGIN\n"
                     "  SELECT COUNT(*) INTO n FROM T_ITEMS;\nEND;"));
  try {
    run(QStringLiteral("DELETE FROM T_ITEMS"));
    ADD_FAILURE() << "no error";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 4091);
    EXPECT_EQ(e.message(), QStringLiteral("ORA-04091: table SCOTT.T_ITEMS is mutating, trigger/function may not see it\n"
                                          "ORA-06512: at \"SCOTT.T_ITEMS_CNT\", line 4\n"
                                          "ORA-04088: error during execution of trigger 'SCOTT.T_ITEMS_CNT'"));
  }
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM T_ITEMS")), QStringLiteral("1"));
  // a statement trigger may read it
  run(QStringLiteral("DROP TRIGGER T_ITEMS_CNT"));
  run(QStringLiteral("CREATE OR REPLACE TRIGGER T_ITEMS_CNT2 AFTER DELETE ON T_ITEMS\nDECLARE\n  n INTEGER;\nBEGIN\n"
                     "  SELECT COUNT(*) INTO n FROM T_ITEMS;\n  INSERT INTO T_LOG VALUES ('left ' || n);\nEND;"));
  run(QStringLiteral("DELETE FROM T_ITEMS"));
  EXPECT_EQ(log(), (QStringList{"left 0"}));
}

// The statements of one call and the transaction around them: each
// statement is atomic, an unhandled error undoes the call's work, work
// committed inside stays, other sessions see only what was committed.
class PlCallWork : public PlRun {
 protected:
  Connection other;
  void SetUp() override {
    PlRun::SetUp();
    logonTo(other, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  }
  void TearDown() override {
    other.close();
    PlRun::TearDown();
  }
  static QString deptRows(Connection& c) {
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT DEPTNO || ':' || LOC FROM DEPT ORDER BY DEPTNO"));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) out << q.field(0).asString();
    return out.join(u' ');
  }
};

struct CallWorkCase {
  const char* what;
  const char* before;      // a statement of the session's transaction before the call, or null
  const char* block;
  int error;               // the code the call fails with; 0: none
  const char* mine;        // DEPT as the session sees it after the call
  const char* others;      // ... and as another session sees it
};

TEST_F(PlCallWork, StatementsOfACallAndItsTransaction) {
  static const char* const kDept = "10:NEW YORK 20:DALLAS 30:CHICAGO 40:BOSTON";
  const CallWorkCase cases[] = {
      {"rows a loop inserts are the session's, uncommitted", nullptr,
       "BEGIN\n  FOR i IN 1..3 LOOP\n    INSERT INTO DEPT (DEPTNO, LOC) VALUES (50 + i, 'L' || i);\n  END LOOP;\nEND;", 0,
       "10:NEW YORK 20:DALLAS 30:CHICAGO 40:BOSTON 51:L1 52:L2 53:L3", kDept},
      {"COMMIT at the end makes them everyone's", nullptr,
       "BEGIN\n  FOR i IN 1..3 LOOP\n    INSERT INTO DEPT (DEPTNO, LOC) VALUES (50 + i, 'L' || i);\n  END LOOP;\n  COMMIT;\nEND;", 0,
       "10:NEW YORK 20:DALLAS 30:CHICAGO 40:BOSTON 51:L1 52:L2 53:L3", "10:NEW YORK 20:DALLAS 30:CHICAGO 40:BOSTON 51:L1 52:L2 53:L3"},
      {"an unhandled error undoes the call, not the work before it",
       "INSERT INTO DEPT (DEPTNO, LOC) VALUES (50, 'PRE')",
       "BEGIN\n  FOR i IN 1..3 LOOP\n    INSERT INTO DEPT (DEPTNO, LOC) VALUES (50 + i, 'L' || i);\n  END LOOP;\n"
       "  UPDATE DEPT SET LOC = 'MOVED' WHERE DEPTNO = 10;\n  DELETE FROM DEPT WHERE DEPTNO = 40;\n"
       "  INSERT INTO DEPT (DEPTNO, LOC) VALUES (51, 'AGAIN');\nEND;",
       1, "10:NEW YORK 20:DALLAS 30:CHICAGO 40:BOSTON 50:PRE", kDept},
      {"a failing statement is undone whole and alone when handled", nullptr,
       "BEGIN\n  INSERT INTO DEPT (DEPTNO, LOC) VALUES (51, 'L1');\n  BEGIN\n"
       "    INSERT INTO DEPT (DEPTNO, LOC) SELECT 52, 'L2' FROM DUAL UNION ALL SELECT 51, 'L1' FROM DUAL;\n"
       "  EXCEPTION\n    WHEN DUP_VAL_ON_INDEX THEN NULL;\n  END;\n  INSERT INTO DEPT (DEPTNO, LOC) VALUES (53, 'L3');\nEND;",
       0, "10:NEW YORK 20:DALLAS 30:CHICAGO 40:BOSTON 51:L1 53:L3", kDept},
      {"work committed inside stays when a later error is unhandled", nullptr,
       "BEGIN\n  INSERT INTO DEPT (DEPTNO, LOC) VALUES (51, 'L1');\n  COMMIT;\n  INSERT INTO DEPT (DEPTNO, LOC) VALUES (52, 'L2');\n"
       "  UPDATE DEPT SET LOC = 'X' WHERE DEPTNO = 51;\n  RAISE_APPLICATION_ERROR(-20001, 'stop');\nEND;",
       20001, "10:NEW YORK 20:DALLAS 30:CHICAGO 40:BOSTON 51:L1", "10:NEW YORK 20:DALLAS 30:CHICAGO 40:BOSTON 51:L1"},
      {"ROLLBACK TO a savepoint of the call", nullptr,
       "BEGIN\n  INSERT INTO DEPT (DEPTNO, LOC) VALUES (51, 'L1');\n  SAVEPOINT a;\n  INSERT INTO DEPT (DEPTNO, LOC) VALUES (52, 'L2');\n"
       "  UPDATE DEPT SET LOC = 'X' WHERE DEPTNO = 51;\n  ROLLBACK TO a;\n  INSERT INTO DEPT (DEPTNO, LOC) VALUES (53, 'L3');\nEND;",
       0, "10:NEW YORK 20:DALLAS 30:CHICAGO 40:BOSTON 51:L1 53:L3", kDept},
      {"ROLLBACK inside undoes the call's work and what came before", "INSERT INTO DEPT (DEPTNO, LOC) VALUES (50, 'PRE')",
       "BEGIN\n  INSERT INTO DEPT (DEPTNO, LOC) VALUES (51, 'L1');\n  ROLLBACK;\n  INSERT INTO DEPT (DEPTNO, LOC) VALUES (52, 'L2');\nEND;",
       0, "10:NEW YORK 20:DALLAS 30:CHICAGO 40:BOSTON 52:L2", kDept},
  };
  for (const CallWorkCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) run(QString::fromUtf8(c.before));
    EXPECT_EQ(errorOf(QString::fromUtf8(c.block)), c.error);
    EXPECT_EQ(deptRows(conn), QString::fromUtf8(c.mine));
    EXPECT_EQ(deptRows(other), QString::fromUtf8(c.others));
    // the next case starts from SCOTT's own data
    run(QStringLiteral("ROLLBACK"));
    run(QStringLiteral("DELETE FROM DEPT WHERE DEPTNO > 40"));
    run(QStringLiteral("UPDATE DEPT SET LOC = 'NEW YORK' WHERE DEPTNO = 10"));
    run(QStringLiteral("COMMIT"));
  }
}

// A statement a call runs again and again is prepared once; what it names
// changing in between (DDL, a revoked privilege) gives Oracle's answer.
struct ChangedCase {
  const char* what;
  const char* block;
  int error;
  const char* rows;        // KX_T's rows afterwards (ID|C), when there is no error
};

// The call's statements share one store transaction, committed when the
// call ends. A commit that fails there (as on a full disk) leaves the rows
// as they were before the call: the call must fail, not report success.
TEST_F(PlCallWork, ACommitThatFailsAtTheEndOfTheCallIsItsError) {
  const QString before = deptRows(conn);
  server->failStoreCommits(1);
  QString error;
  try {
    run(QStringLiteral("BEGIN\n  INSERT INTO DEPT (DEPTNO, LOC) VALUES (50, 'X');\n  UPDATE DEPT SET LOC = 'Y' WHERE DEPTNO = 10;\nEND;"));
  } catch (const EDbError& e) {
    error = e.message();
  }
  EXPECT_TRUE(error.contains(QLatin1String("could not commit"))) << error.toStdString();
  EXPECT_EQ(deptRows(conn), before);
  EXPECT_EQ(deptRows(other), before);
  // the session goes on
  run(QStringLiteral("BEGIN\n  INSERT INTO DEPT (DEPTNO, LOC) VALUES (60, 'Z');\nEND;"));
  EXPECT_EQ(deptRows(conn), before + QStringLiteral(" 60:Z"));
}

TEST_F(PlCallWork, RepeatedStatementsSeeChangesOfWhatTheyName) {
  const ChangedCase cases[] = {
      {"the table dropped between two runs (ORA-00942)",
       "BEGIN\n  FOR i IN 1..2 LOOP\n    IF i = 2 THEN EXECUTE IMMEDIATE 'DROP TABLE KX_T'; END IF;\n"
       "    EXECUTE IMMEDIATE 'INSERT INTO KX_T (ID) VALUES (:1)' USING i;\n  END LOOP;\nEND;",
       942, nullptr},
      {"the column renamed between two runs (ORA-00904)",
       "BEGIN\n  FOR i IN 1..2 LOOP\n    IF i = 2 THEN EXECUTE IMMEDIATE 'ALTER TABLE KX_T RENAME COLUMN ID TO ID2'; END IF;\n"
       "    EXECUTE IMMEDIATE 'INSERT INTO KX_T (ID) VALUES (:1)' USING i;\n  END LOOP;\nEND;",
       904, nullptr},
      {"a column added between two runs takes its default in the later row",
       "BEGIN\n  FOR i IN 1..3 LOOP\n    IF i = 3 THEN EXECUTE IMMEDIATE 'ALTER TABLE KX_T ADD (C NUMBER DEFAULT 7)'; END IF;\n"
       "    INSERT INTO KX_T (ID) VALUES (i);\n    IF i = 1 THEN DELETE FROM KX_T; END IF;\n  END LOOP;\nEND;",
       0, "2|7 3|7"},
      {"static SQL run many times in a loop", "BEGIN\n  FOR i IN 1..50 LOOP\n    INSERT INTO KX_T (ID) VALUES (i);\n  END LOOP;\n"
       "  DELETE FROM KX_T WHERE ID > 2;\nEND;",
       0, "1 2"},
  };
  for (const ChangedCase& c : cases) {
    SCOPED_TRACE(c.what);
    run(QStringLiteral("CREATE TABLE KX_T (ID NUMBER)"));
    EXPECT_EQ(errorOf(QString::fromUtf8(c.block)), c.error);
    if (c.rows) {
      Query q(&conn);
      q.setExpansion(false);
      q.setSQL(QStringLiteral("SELECT * FROM KX_T ORDER BY ID"));
      q.open();
      QStringList got;
      for (; !q.eof(); q.next()) {
        QStringList f;
        for (int i = 0; i < q.fieldCount(); ++i) f << q.field(i).asString();
        got << f.join(u'|');
      }
      EXPECT_EQ(got.join(u' '), QString::fromUtf8(c.rows));
    }
    errorOf(QStringLiteral("DROP TABLE KX_T"));
  }
}

TEST_F(PlCallWork, ARevokedPrivilegeStopsTheStatementNextTime) {
  run(QStringLiteral("GRANT SELECT, INSERT ON DEPT TO HR"));
  Connection hr;
  logonTo(hr, name, QStringLiteral("HR"), QStringLiteral("HR"));
  const QString block = QStringLiteral(
      "BEGIN\n  FOR i IN 1..3 LOOP\n    EXECUTE IMMEDIATE 'INSERT INTO SCOTT.DEPT (DEPTNO, LOC) VALUES (:1, ''HR'')' USING 60 + i;\n"
      "    INSERT INTO SCOTT.DEPT (DEPTNO, LOC) VALUES (70 + i, 'HR');\n  END LOOP;\nEND;");
  auto runAsHr = [&](const QString& sql) { return errorOn(hr, sql); };
  EXPECT_EQ(runAsHr(block), 0);
  EXPECT_EQ(runAsHr(QStringLiteral("ROLLBACK")), 0);
  run(QStringLiteral("REVOKE INSERT ON DEPT FROM HR"));
  // the dynamic statement is checked when it runs: HR still sees DEPT, may not insert
  EXPECT_EQ(runAsHr(block.section(u'\n', 0, 2) + QStringLiteral("\n  END LOOP;\nEND;")), 1031);
  EXPECT_EQ(deptRows(other), QStringLiteral("10:NEW YORK 20:DALLAS 30:CHICAGO 40:BOSTON"));
  hr.close();
}

// The same, revoked by another session while the call waits between two runs.
TEST_F(PlCallWork, APrivilegeRevokedWhileTheCallWaitsStopsItsNextRun) {
  run(QStringLiteral("CREATE TABLE KX_GO (N NUMBER)"));
  run(QStringLiteral("GRANT SELECT ON KX_GO TO HR"));
  run(QStringLiteral("GRANT SELECT, INSERT ON DEPT TO HR"));
  Connection hr, sys;
  logonTo(hr, name, QStringLiteral("HR"), QStringLiteral("HR"));
  logonTo(sys, name, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  std::atomic<int> code{-1};
  std::thread caller([&] {
    try {
      Query q(&hr);
      q.setExpansion(false);
      q.setSQL(QStringLiteral(
          "DECLARE\n  n NUMBER;\nBEGIN\n"
          "  EXECUTE IMMEDIATE 'INSERT INTO SCOTT.DEPT (DEPTNO, LOC) VALUES (:1, ''HR'')' USING 61;\n"
          "  DBMS_APPLICATION_INFO.SET_MODULE('kx waiting', NULL);\n"
          "  LOOP\n    SELECT COUNT(*) INTO n FROM SCOTT.KX_GO;\n    EXIT WHEN n > 0;\n    DBMS_SESSION.SLEEP(0.01);\n  END LOOP;\n"
          "  EXECUTE IMMEDIATE 'INSERT INTO SCOTT.DEPT (DEPTNO, LOC) VALUES (:1, ''HR'')' USING 62;\nEND;"));
      q.execute();
      code = 0;
    } catch (const EOCINativeException& e) {
      code = e.code();
    }
  });
  // once the call has run its first insert and waits, the privilege goes
  bool waiting = false;
  for (int i = 0; i < 2000 && !waiting; ++i) {
    Query q(&sys);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT COUNT(*) FROM V$SESSION WHERE MODULE = 'kx waiting'"));
    q.open();
    waiting = q.field(0).asString() == QLatin1String("1");
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(waiting);
  run(QStringLiteral("REVOKE INSERT ON DEPT FROM HR"));
  run(QStringLiteral("INSERT INTO KX_GO VALUES (1)"));
  run(QStringLiteral("COMMIT"));
  caller.join();
  EXPECT_EQ(code.load(), 1031);
  EXPECT_EQ(deptRows(other), QStringLiteral("10:NEW YORK 20:DALLAS 30:CHICAGO 40:BOSTON"));
  hr.close();
  sys.close();
}

}  // namespace
}  // namespace kx::db::test
