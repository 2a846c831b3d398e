// Compiling stored PL/SQL: the compiler goes on past an error and lists every
// one it finds in USER_ERRORS (Database Reference, ALL_ERRORS: LINE,
// POSITION, TEXT), the unit is created INVALID with ORA-24344 ("success with
// compilation error", Error Messages), and callers of it or of a package
// whose body has errors fail as Oracle's do.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {


// The statement's ORA-24344 (0 without one).
int created(Connection& conn, const QString& sql) {
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(sql);
  q.execute();
  return q.infoCode();
}

// The error text a block gives, or "" when it runs.
QString failure(Connection& conn, const QString& block) { return test::messageOn(conn, block); }

class PlCompile : public SampleDb {
 protected:
  // A procedure made of `body` (its lines after the header): created with
  // ORA-24344 and INVALID when `errors` (LINE|POSITION|TEXT by SEQUENCE)
  // are listed, else VALID.
  void createdAs(const QString& name, const char* body, const QStringList& errors) {
    const int info = created(conn, QStringLiteral("CREATE OR REPLACE PROCEDURE %1 IS\n%2").arg(name, QString::fromUtf8(body)));
    EXPECT_EQ(info, errors.isEmpty() ? 0 : 24344);
    EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = '%1'").arg(name)),
              errors.isEmpty() ? QStringLiteral("VALID") : QStringLiteral("INVALID"));
    EXPECT_EQ(rows(QStringLiteral("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = '%1' ORDER BY SEQUENCE").arg(name)), errors);
  }
};

}  // namespace

// Every statement's error is found: the identifier that is not declared
// (PLS-00201), the component a package lacks (PLS-00302), the call that
// fits no declaration (PLS-00306), each followed by "PL/SQL: Statement
// ignored" where its statement begins (Error Messages: PLS-00201,
// PLS-00302, PLS-00306; ORA-06550 "line string, column string").
TEST_F(PlCompile, EveryStatementsErrorIsListed) {
  run(QStringLiteral("CREATE OR REPLACE PROCEDURE ONE_ARG(p NUMBER) IS BEGIN NULL; END;"));
  struct Case {
    const char* name;
    const char* body;        // the procedure's lines after its header
    QStringList errors;      // LINE|POSITION|TEXT by SEQUENCE
  };
  const Case cases[] = {
      {"TWO_UNDECLARED", "BEGIN\n  x := 1;\n  no_such_proc(2);\nEND;",
       {"3|3|PLS-00201: identifier 'X' must be declared", "3|3|PL/SQL: Statement ignored",
        "4|3|PLS-00201: identifier 'NO_SUCH_PROC' must be declared", "4|3|PL/SQL: Statement ignored"}},
      // the error where the name stands, the statement ignored where it begins
      {"INSIDE_EXPRESSION", "  n NUMBER;\nBEGIN\n  n := undeclared + 1;\n  n := 2;\nEND;",
       {"4|8|PLS-00201: identifier 'UNDECLARED' must be declared", "4|3|PL/SQL: Statement ignored"}},
      {"WRONG_ARGUMENTS", "BEGIN\n  ONE_ARG(1, 2);\n  ONE_ARG(3);\n  ONE_ARG;\nEND;",
       {"3|3|PLS-00306: wrong number or types of arguments in call to 'ONE_ARG'", "3|3|PL/SQL: Statement ignored",
        "5|3|PLS-00306: wrong number or types of arguments in call to 'ONE_ARG'", "5|3|PL/SQL: Statement ignored"}},
      // errors inside an IF's branches and a loop are each their own statement's
      {"NESTED", "BEGIN\n  IF 1 = 1 THEN\n    a := 1;\n  ELSE\n    b := 2;\n  END IF;\n  FOR i IN 1 .. 2 LOOP\n    c := i;\n  END LOOP;\nEND;",
       {"4|5|PLS-00201: identifier 'A' must be declared", "4|5|PL/SQL: Statement ignored",
        "6|5|PLS-00201: identifier 'B' must be declared", "6|5|PL/SQL: Statement ignored",
        "9|5|PLS-00201: identifier 'C' must be declared", "9|5|PL/SQL: Statement ignored"}},
      // a declaration of a type never declared: the item is ignored where it is declared
      {"UNKNOWN_TYPE", "  v no_such_type;\nBEGIN\n  NULL;\nEND;",
       {"2|5|PLS-00201: identifier 'NO_SUCH_TYPE' must be declared", "2|3|PL/SQL: Item ignored"}},
      {"FITS", "BEGIN\n  ONE_ARG(1);\nEND;", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromUtf8(c.name);
    createdAs(name, c.body, c.errors);
    // a caller compiles against an invalid unit no more than Oracle's does
    const QString called = failure(conn, QStringLiteral("BEGIN %1; END;").arg(name));
    EXPECT_EQ(called.contains(QStringLiteral("PLS-00905: object SCOTT.%1 is invalid").arg(name)), !c.errors.isEmpty()) << called.toStdString();
  }
}

// A package's missing component is PLS-00302 where the component is named
// (Error Messages, PLS-00302); compiling the unit again (ALTER ... COMPILE)
// lists the same errors, and a corrected unit is VALID with none.
TEST_F(PlCompile, ComponentErrorsAndRecompiling) {
  run(QStringLiteral("CREATE OR REPLACE PACKAGE PK IS\n  PROCEDURE known;\nEND;"));
  run(QStringLiteral("CREATE OR REPLACE PACKAGE BODY PK IS\n  PROCEDURE known IS BEGIN NULL; END;\nEND;"));
  EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE PROCEDURE NO_COMPONENT IS\nBEGIN\n  PK.no_such_call;\n"
                                         "  PK.known;\n  SCOTT.PK.other_call;\nEND;")),
            24344);
  const QStringList want{"3|6|PLS-00302: component 'NO_SUCH_CALL' must be declared", "3|3|PL/SQL: Statement ignored",
                         "5|12|PLS-00302: component 'OTHER_CALL' must be declared", "5|3|PL/SQL: Statement ignored"};
  const QString errors = QStringLiteral("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = 'NO_COMPONENT' ORDER BY SEQUENCE");
  EXPECT_EQ(rows(errors), want);
  EXPECT_EQ(created(conn, QStringLiteral("ALTER PROCEDURE NO_COMPONENT COMPILE")), 24344);
  EXPECT_EQ(rows(errors), want);
  EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'NO_COMPONENT'")), QStringLiteral("INVALID"));
  EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE PROCEDURE NO_COMPONENT IS\nBEGIN\n  PK.known;\nEND;")), 0);
  EXPECT_EQ(rows(errors), QStringList());
  EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'NO_COMPONENT'")), QStringLiteral("VALID"));
}

// A package whose body has errors: the body is INVALID with its errors,
// its header stays VALID, a block calling into it compiles and fails when
// it runs with ORA-04063 naming the body, ORA-06508 naming the unit it could
// not find and the caller's line (Error Messages: ORA-04063 "string has
// errors", ORA-06508 "PL/SQL: could not find program unit being called:
// string"); a handler takes the error; once the body compiles, calls run.
TEST_F(PlCompile, CallIntoAPackageWhoseBodyHasErrors) {
  run(QStringLiteral("CREATE OR REPLACE PACKAGE PB IS\n  PROCEDURE show;\n  FUNCTION f RETURN NUMBER;\nEND;"));
  EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE PACKAGE BODY PB IS\n  PROCEDURE show IS\n  BEGIN\n    x := 1;\n  END;\n"
                                         "  FUNCTION f RETURN NUMBER IS BEGIN RETURN 1; END;\nEND;")),
            24344);
  EXPECT_EQ(rows(QStringLiteral("SELECT OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'PB' ORDER BY OBJECT_TYPE")),
            QStringList({"PACKAGE|VALID", "PACKAGE BODY|INVALID"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT TYPE, LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = 'PB' ORDER BY SEQUENCE")),
            QStringList({"PACKAGE BODY|4|5|PLS-00201: identifier 'X' must be declared", "PACKAGE BODY|4|5|PL/SQL: Statement ignored"}));
  const QString stack = QStringLiteral("ORA-04063: package body \"SCOTT.PB\" has errors\n"
                                       "ORA-06508: PL/SQL: could not find program unit being called: \"SCOTT.PB\"\nORA-06512: at line %1");
  struct Case {
    const char* block;
    int line;   // the caller's line in ORA-06512
  };
  const Case cases[] = {
      {"BEGIN PB.show; END;", 1},
      {"DECLARE n NUMBER;\nBEGIN\n  n := PB.f;\nEND;", 3},
      {"BEGIN\n  NULL;\n  PB.show;\nEND;", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(conn, QString::fromUtf8(c.block)), stack.arg(c.line)) << c.block;
  try {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("BEGIN PB.show; END;"));
    q.execute();
    ADD_FAILURE() << "the call ran";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 4063);
  }
  // a body whose strong cursor variable opens a query of another row (PLS-00382) fails alike
  run(QStringLiteral("CREATE OR REPLACE PACKAGE PC IS\n  TYPE dept_cv IS REF CURSOR RETURN DEPT%ROWTYPE;\n  PROCEDURE show;\nEND;"));
  EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE PACKAGE BODY PC IS\n  PROCEDURE show IS\n    cv dept_cv;\n  BEGIN\n"
                                         "    OPEN cv FOR SELECT DEPTNO, DNAME FROM DEPT;\n    CLOSE cv;\n  END;\nEND;")),
            24344);
  EXPECT_EQ(failure(conn, QStringLiteral("BEGIN PC.show; END;")), QString(stack).replace(QStringLiteral("SCOTT.PB"), QStringLiteral("SCOTT.PC")).arg(1));
  // a handler takes it as any error raised while the block runs
  EXPECT_EQ(failure(conn, QStringLiteral("BEGIN PB.show; EXCEPTION WHEN OTHERS THEN NULL; END;")), QString());
  run(QStringLiteral("CREATE OR REPLACE PACKAGE BODY PB IS\n  PROCEDURE show IS BEGIN NULL; END;\n"
                     "  FUNCTION f RETURN NUMBER IS BEGIN RETURN 1; END;\nEND;"));
  EXPECT_EQ(failure(conn, QStringLiteral("DECLARE n NUMBER; BEGIN PB.show; n := PB.f; END;")), QString());
}

// An anonymous block is compiled as a whole before it runs: ORA-06550 lists
// each statement's error followed by "PL/SQL: Statement ignored" where the
// statement begins (Error Messages: ORA-06550 "line string, column
// string:\nstring"; PLS-00201), and nothing of the block runs.
TEST_F(PlCompile, AnonymousBlockListsEveryError) {
  run(QStringLiteral("CREATE TABLE RAN (N NUMBER)"));
  struct Case {
    const char* block;
    const char* message;
  };
  const Case cases[] = {
      {"BEGIN\n  x := 1;\n  INSERT INTO RAN VALUES (1);\n  y := 2;\nEND;",
       "ORA-06550: line 2, column 3:\nPLS-00201: identifier 'X' must be declared\nORA-06550: line 2, column 3:\nPL/SQL: Statement ignored\n"
       "ORA-06550: line 4, column 3:\nPLS-00201: identifier 'Y' must be declared\nORA-06550: line 4, column 3:\nPL/SQL: Statement ignored"},
      {"DECLARE n NUMBER; BEGIN n := undeclared + 1; END;",
       "ORA-06550: line 1, column 30:\nPLS-00201: identifier 'UNDECLARED' must be declared\nORA-06550: line 1, column 25:\nPL/SQL: Statement ignored"},
      {"DECLARE\n  v no_such_type;\nBEGIN\n  NULL;\nEND;",
       "ORA-06550: line 2, column 5:\nPLS-00201: identifier 'NO_SUCH_TYPE' must be declared\nORA-06550: line 2, column 3:\nPL/SQL: Item ignored"},
      {"BEGIN\n  no_such_proc(2);\nEND;",
       "ORA-06550: line 2, column 3:\nPLS-00201: identifier 'NO_SUCH_PROC' must be declared\nORA-06550: line 2, column 3:\nPL/SQL: Statement ignored"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(conn, QString::fromUtf8(c.block)), QString::fromUtf8(c.message)) << c.block;
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM RAN")), QStringLiteral("0"));
}

// A sequence's NEXTVAL and CURRVAL stand in a PL/SQL expression wherever a
// NUMBER may (PL/SQL Language Reference, "CURRVAL and NEXTVAL in PL/SQL"):
// a unit using them is created VALID and draws the sequence when it runs.
TEST_F(PlCompile, SequenceValuesInExpressions) {
  run(QStringLiteral("CREATE SEQUENCE PL_SEQ"));
  EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE FUNCTION DRAW RETURN VARCHAR2 IS\n  n NUMBER;\nBEGIN\n"
                                         "  n := PL_SEQ.NEXTVAL;\n  RETURN n || '/' || SCOTT.PL_SEQ.CURRVAL;\nEND;")),
            0);
  EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'DRAW'")), QStringLiteral("VALID"));
  EXPECT_EQ(rows(QStringLiteral("SELECT TEXT FROM USER_ERRORS WHERE NAME = 'DRAW'")), QStringList());
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("BEGIN :R := DRAW; :S := DRAW; END;"));
  q.params().add(QStringLiteral("R"), FieldType::ftString, ParamType::ptOutput).setSize(40);
  q.params().add(QStringLiteral("S"), FieldType::ftString, ParamType::ptOutput).setSize(40);
  q.execute();
  EXPECT_EQ(q.paramByName(QStringLiteral("R")).asString(), QStringLiteral("1/1"));
  EXPECT_EQ(q.paramByName(QStringLiteral("S")).asString(), QStringLiteral("2/2"));
}

// Static SQL is compiled with the unit: a table that is not there, a
// column it lacks, a wrong count of values or of INTO targets make the unit
// INVALID at CREATE, each error where its name stands and "PL/SQL: SQL
// Statement ignored" where its statement begins (PL/SQL Language Reference,
// "PL/SQL Static SQL": names in static SQL are resolved when the unit is
// compiled; Error Messages: ORA-00942 "table or view does not exist",
// ORA-00904 "string: invalid identifier", ORA-00913 "too many values",
// ORA-00932 "inconsistent datatypes: expected string got string",
// ORA-00947 "not enough values", PLS-00364 "loop index variable 'string'
// use is invalid", PLS-00394 "wrong number of values in the INTO list of a
// FETCH statement", PLS-00403 "expression 'string' cannot be used as an
// INTO-target of a SELECT/FETCH statement"; Database Reference,
// ALL_ERRORS: LINE, POSITION, TEXT).
TEST_F(PlCompile, StaticSqlErrorsAtCreate) {
  struct Case {
    const char* name;
    const char* body;        // the procedure's lines after its header
    QStringList errors;      // LINE|POSITION|TEXT by SEQUENCE
  };
  const Case cases[] = {
      {"NO_TABLE", "  n NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO n FROM no_such_table;\nEND;",
       {"4|31|PL/SQL: ORA-00942: table or view does not exist", "4|3|PL/SQL: SQL Statement ignored"}},
      {"NO_COLUMN", "BEGIN\n  UPDATE EMP SET no_col = 1\n   WHERE EMPNO = 7369;\nEND;",
       {"3|18|PL/SQL: ORA-00904: \"NO_COL\": invalid identifier", "3|3|PL/SQL: SQL Statement ignored"}},
      // the error's place in the source, past a variable the statement names
      {"AFTER_VARIABLE", "  v_no NUMBER := 7369;\nBEGIN\n  DELETE FROM EMP WHERE EMPNO = v_no AND bad_col = 1;\nEND;",
       {"4|42|PL/SQL: ORA-00904: \"BAD_COL\": invalid identifier", "4|3|PL/SQL: SQL Statement ignored"}},
      {"TOO_MANY_INTO", "  a NUMBER;\nBEGIN\n  SELECT EMPNO, SAL INTO a FROM EMP WHERE EMPNO = 7369;\nEND;",
       {"4|26|PL/SQL: ORA-00913: too many values", "4|3|PL/SQL: SQL Statement ignored"}},
      {"TOO_FEW_INTO", "  a NUMBER;\n  b NUMBER;\nBEGIN\n  SELECT EMPNO INTO a, b FROM EMP WHERE EMPNO = 7369;\nEND;",
       {"5|21|PL/SQL: ORA-00947: not enough values", "5|3|PL/SQL: SQL Statement ignored"}},
      {"INSERT_VALUES", "BEGIN\n  INSERT INTO DEPT (DEPTNO, DNAME) VALUES (50, 'X', 'Y');\n  INSERT INTO DEPT VALUES (60);\nEND;",
       {"3|15|PL/SQL: ORA-00913: too many values", "3|3|PL/SQL: SQL Statement ignored",
        "4|15|PL/SQL: ORA-00947: not enough values", "4|3|PL/SQL: SQL Statement ignored"}},
      // a constant takes no value (PLS-00403); a FETCH's targets are as many as the cursor's columns (PLS-00394)
      {"INTO_CONSTANT", "  c CONSTANT NUMBER := 1;\nBEGIN\n  SELECT SAL INTO c FROM EMP WHERE EMPNO = 7369;\nEND;",
       {"4|19|PLS-00403: expression 'C' cannot be used as an INTO-target of a SELECT/FETCH statement", "4|3|PL/SQL: SQL Statement ignored"}},
      {"FETCH_COUNT", "  CURSOR c IS SELECT EMPNO, ENAME FROM EMP;\n  n NUMBER;\nBEGIN\n  OPEN c;\n  FETCH c INTO n;\n  CLOSE c;\nEND;",
       {"6|3|PLS-00394: wrong number of values in the INTO list of a FETCH statement", "6|3|PL/SQL: SQL Statement ignored"}},
      // a variable stands in SQL as a value of its declared type
      {"TYPED_VARIABLE", "  n NUMBER := 1;\nBEGIN\n  DELETE FROM EMP WHERE HIREDATE = n;\nEND;",
       {"4|36|PL/SQL: ORA-00932: inconsistent datatypes: expected DATE got NUMBER", "4|3|PL/SQL: SQL Statement ignored"}},
      // a cursor's query: the declaration's SELECT is the statement ignored
      {"CURSOR_QUERY", "  CURSOR c IS SELECT no_col FROM EMP;\nBEGIN\n  NULL;\nEND;",
       {"2|22|PL/SQL: ORA-00904: \"NO_COL\": invalid identifier", "2|15|PL/SQL: SQL Statement ignored"}},
      // every statement's error, and a loop over a query that does not compile
      {"SEVERAL",
       "  n NUMBER;\nBEGIN\n  INSERT INTO nowhere VALUES (1);\n  FOR r IN (SELECT ENAME FROM gone) LOOP\n    n := r.ENAME;\n  END LOOP;\n"
       "  SELECT COUNT(*) INTO n FROM DEPT;\nEND;",
       {"4|15|PL/SQL: ORA-00942: table or view does not exist", "4|3|PL/SQL: SQL Statement ignored",
        "5|31|PL/SQL: ORA-00942: table or view does not exist", "5|13|PL/SQL: SQL Statement ignored",
        "6|10|PLS-00364: loop index variable 'R' use is invalid", "6|5|PL/SQL: Statement ignored"}},
      // what compiles: variables in SQL, a record taking the whole row
      {"COMPILES", "  v EMP.ENAME%TYPE;\n  r DEPT%ROWTYPE;\nBEGIN\n  SELECT ENAME INTO v FROM EMP WHERE EMPNO = 7369;\n"
                   "  SELECT * INTO r FROM DEPT WHERE DEPTNO = 10;\n  UPDATE EMP SET ENAME = v WHERE EMPNO = 7369;\nEND;",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromUtf8(c.name);
    createdAs(name, c.body, c.errors);
  }
}

// After a declaration that does not compile the compiler goes on: each
// declaration's error with "PL/SQL: Item ignored" where it is declared, a
// later use of the ignored item PLS-00320, and the statements' own errors
// (Error Messages: PLS-00201; PLS-00320 "the declaration of the type of
// this expression is incomplete or malformed").
TEST_F(PlCompile, DeclarationErrorsDoNotStopTheCompiler) {
  EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE PROCEDURE DECLS IS\n  v no_such_type;\n  w NUMBER := undeclared_fn;\n"
                                         "  ok NUMBER := 1;\nBEGIN\n  v := 1;\n  ok := 2;\n  x := 3;\nEND;")),
            24344);
  EXPECT_EQ(rows(QStringLiteral("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = 'DECLS' ORDER BY SEQUENCE")),
            QStringList({"2|5|PLS-00201: identifier 'NO_SUCH_TYPE' must be declared", "2|3|PL/SQL: Item ignored",
                         "3|15|PLS-00201: identifier 'UNDECLARED_FN' must be declared", "3|3|PL/SQL: Item ignored",
                         "6|3|PLS-00320: the declaration of the type of this expression is incomplete or malformed", "6|3|PL/SQL: Statement ignored",
                         "8|3|PLS-00201: identifier 'X' must be declared", "8|3|PL/SQL: Statement ignored"}));
  EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'DECLS'")), QStringLiteral("INVALID"));
}

// A unit compiled before the table its SQL reads is INVALID; its first call
// compiles it again and, the table now there, it runs and is VALID with no
// errors (Administrator's Guide, "Managing Object Dependencies": a
// reference the compiler cannot resolve marks the unit invalid, and an
// invalid object is recompiled automatically when it is next referenced).
TEST_F(PlCompile, AUnitMadeBeforeItsTableRunsOnceTheTableExists) {
  EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE PROCEDURE FILL_LATER IS\nBEGIN\n  INSERT INTO LATER_T VALUES (1);\nEND;")), 24344);
  run(QStringLiteral("CREATE OR REPLACE PACKAGE PL_LATER IS\n  FUNCTION total RETURN NUMBER;\nEND;"));
  EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE PACKAGE BODY PL_LATER IS\n  FUNCTION total RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n"
                                         "    SELECT SUM(N) INTO n FROM LATER_T;\n    RETURN n;\n  END;\nEND;")),
            24344);
  EXPECT_EQ(rows(QStringLiteral("SELECT NAME, LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME IN ('FILL_LATER', 'PL_LATER') ORDER BY NAME, SEQUENCE")),
            QStringList({"FILL_LATER|3|15|PL/SQL: ORA-00942: table or view does not exist", "FILL_LATER|3|3|PL/SQL: SQL Statement ignored",
                         "PL_LATER|5|31|PL/SQL: ORA-00942: table or view does not exist", "PL_LATER|5|5|PL/SQL: SQL Statement ignored"}));
  run(QStringLiteral("CREATE TABLE LATER_T (N NUMBER)"));
  EXPECT_EQ(failure(conn, QStringLiteral("BEGIN FILL_LATER; FILL_LATER; END;")), QString());
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("BEGIN :R := PL_LATER.total; END;"));
  q.params().add(QStringLiteral("R"), FieldType::ftString, ParamType::ptOutput).setSize(40);
  q.execute();
  EXPECT_EQ(q.paramByName(QStringLiteral("R")).asString(), QStringLiteral("2"));
  EXPECT_EQ(rows(QStringLiteral("SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS "
                                "WHERE OBJECT_NAME IN ('FILL_LATER', 'PL_LATER') ORDER BY OBJECT_NAME, OBJECT_TYPE")),
            QStringList({"FILL_LATER|PROCEDURE|VALID", "PL_LATER|PACKAGE|VALID", "PL_LATER|PACKAGE BODY|VALID"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT TEXT FROM USER_ERRORS WHERE NAME IN ('FILL_LATER', 'PL_LATER')")), QStringList());
}

// An anonymous block is compiled whole before it runs: a statement naming a
// table that is not there fails the block with ORA-06550 and nothing of it
// runs (PL/SQL Language Reference, "PL/SQL Static SQL"; Error Messages,
// ORA-06550, ORA-00942).
TEST_F(PlCompile, AnonymousBlockWithAMissingTableRunsNothing) {
  run(QStringLiteral("CREATE TABLE RAN2 (N NUMBER)"));
  EXPECT_EQ(failure(conn, QStringLiteral("BEGIN\n  INSERT INTO RAN2 VALUES (1);\n  INSERT INTO no_such VALUES (2);\nEND;")),
            QStringLiteral("ORA-06550: line 3, column 15:\nPL/SQL: ORA-00942: table or view does not exist\n"
                           "ORA-06550: line 3, column 3:\nPL/SQL: SQL Statement ignored"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM RAN2")), QStringLiteral("0"));
}

namespace {
class PlCompileRights : public test::UsersDb {
 protected:
  PlCompileRights() : UsersDb("PLR") {}
  QString as(const QString& user, const QString& sql) { return test::messageOn(UsersDb::as(user), sql); }
  QStringList errorsOf(const QString& user, const QString& name) {
    return test::rowsOn(UsersDb::as(user), QStringLiteral("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = '%1' ORDER BY SEQUENCE").arg(name));
  }
};
}  // namespace

// A stored unit's SQL is compiled with the privileges granted to its owner
// directly or to PUBLIC: a table the owner reads through a role is not there
// for the unit (ORA-00942), one it may read but not change gives ORA-01031
// (Security Guide, "How Procedure Privileges Affect Definer's Rights": the
// definer's privileges must be granted directly, not through roles; Error
// Messages: ORA-00942, ORA-01031 "insufficient privileges").
TEST_F(PlCompileRights, RolesDoNotCountInStoredUnits) {
  for (const char* s : {"CREATE USER PLR_U IDENTIFIED BY plr", "GRANT CREATE SESSION, CREATE PROCEDURE TO PLR_U", "CREATE ROLE PLR_READER"})
    ASSERT_EQ(as(QStringLiteral("SYSTEM"), QString::fromUtf8(s)), QString()) << s;
  passwords.insert(QStringLiteral("PLR_U"), QStringLiteral("plr"));
  ASSERT_EQ(as(QStringLiteral("SCOTT"), QStringLiteral("GRANT SELECT ON DEPT TO PLR_READER")), QString());
  ASSERT_EQ(as(QStringLiteral("SYSTEM"), QStringLiteral("GRANT PLR_READER TO PLR_U")), QString());
  // the session reads DEPT through the role; the unit does not
  EXPECT_EQ(as(QStringLiteral("PLR_U"), QStringLiteral("DECLARE n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM SCOTT.DEPT; END;")), QString());
  const QString unit = QStringLiteral("CREATE OR REPLACE PROCEDURE READS IS\n  n NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO n FROM SCOTT.DEPT;\nEND;");
  EXPECT_EQ(as(QStringLiteral("PLR_U"), unit), QString());
  EXPECT_EQ(errorsOf(QStringLiteral("PLR_U"), QStringLiteral("READS")),
            QStringList({"4|37|PL/SQL: ORA-00942: table or view does not exist", "4|3|PL/SQL: SQL Statement ignored"}));
  // granted directly: it compiles; a change it holds no privilege for does not
  ASSERT_EQ(as(QStringLiteral("SCOTT"), QStringLiteral("GRANT SELECT ON DEPT TO PLR_U")), QString());
  EXPECT_EQ(as(QStringLiteral("PLR_U"), QStringLiteral("ALTER PROCEDURE READS COMPILE")), QString());
  EXPECT_EQ(errorsOf(QStringLiteral("PLR_U"), QStringLiteral("READS")), QStringList());
  EXPECT_EQ(as(QStringLiteral("PLR_U"), QStringLiteral("CREATE OR REPLACE PROCEDURE CHANGES IS\nBEGIN\n  DELETE FROM SCOTT.DEPT;\nEND;")), QString());
  EXPECT_EQ(errorsOf(QStringLiteral("PLR_U"), QStringLiteral("CHANGES")),
            QStringList({"3|21|PL/SQL: ORA-01031: insufficient privileges", "3|3|PL/SQL: SQL Statement ignored"}));
  EXPECT_EQ(test::rowsOn(UsersDb::as(QStringLiteral("PLR_U")), QStringLiteral("SELECT OBJECT_NAME || '/' || STATUS FROM USER_OBJECTS ORDER BY 1")),
            QStringList({"CHANGES/INVALID", "READS/VALID"}));
}

// A package body's errors in the order of its source: its own cursor and
// variable declarations (each ignored where declared) before the errors of
// its subprograms; the header stays VALID (Error Messages: ORA-00942,
// PLS-00201; Database Reference, ALL_ERRORS).
TEST_F(PlCompile, PackageBodyErrorsInSourceOrder) {
  run(QStringLiteral("CREATE OR REPLACE PACKAGE PE IS\n  PROCEDURE show;\nEND;"));
  EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE PACKAGE BODY PE IS\n  CURSOR c IS SELECT x FROM nowhere;\n  v no_type;\n"
                                         "  PROCEDURE show IS\n  BEGIN\n    DELETE FROM gone;\n  END;\nEND;")),
            24344);
  EXPECT_EQ(rows(QStringLiteral("SELECT TYPE, LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = 'PE' ORDER BY SEQUENCE")),
            QStringList({"PACKAGE BODY|2|29|PL/SQL: ORA-00942: table or view does not exist", "PACKAGE BODY|2|15|PL/SQL: SQL Statement ignored",
                         "PACKAGE BODY|3|5|PLS-00201: identifier 'NO_TYPE' must be declared", "PACKAGE BODY|3|3|PL/SQL: Item ignored",
                         "PACKAGE BODY|6|17|PL/SQL: ORA-00942: table or view does not exist", "PACKAGE BODY|6|5|PL/SQL: SQL Statement ignored"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'PE' ORDER BY OBJECT_TYPE")),
            QStringList({"PACKAGE|VALID", "PACKAGE BODY|INVALID"}));
}

// A table dropped after its reader was compiled: the unit becomes INVALID,
// its next call compiles it again, which fails, so the caller's block does
// not compile (PLS-00905) and the unit's errors are the new compile's
// (Administrator's Guide, "Managing Object Dependencies"; Error Messages:
// PLS-00905 "object string is invalid", ORA-00942).
TEST_F(PlCompile, AReaderOfADroppedTableFailsToCompileAgain) {
  run(QStringLiteral("CREATE TABLE GOES (N NUMBER)"));
  EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE PROCEDURE READS_GOES IS\n  n NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO n FROM GOES;\nEND;")), 0);
  EXPECT_EQ(failure(conn, QStringLiteral("BEGIN READS_GOES; END;")), QString());
  run(QStringLiteral("DROP TABLE GOES"));
  EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'READS_GOES'")), QStringLiteral("INVALID"));
  EXPECT_EQ(failure(conn, QStringLiteral("BEGIN READS_GOES; END;")),
            QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00905: object SCOTT.READS_GOES is invalid\nORA-06550: line 1, column 7:\n"
                           "PL/SQL: Statement ignored"));
  EXPECT_EQ(rows(QStringLiteral("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = 'READS_GOES' ORDER BY SEQUENCE")),
            QStringList({"4|31|PL/SQL: ORA-00942: table or view does not exist", "4|3|PL/SQL: SQL Statement ignored"}));
}

// A trigger's action is compiled by CREATE TRIGGER: the trigger is created
// with ORA-24344 and INVALID when it has errors, listed in USER_ERRORS with
// TYPE 'TRIGGER' (PL/SQL Language Reference, "Trigger Compilation,
// Invalidation, and Recompilation"; Database Reference, ALL_ERRORS), lines
// and columns counted from the action's DECLARE or BEGIN, as a trigger's
// ORA-06512 lines are; :NEW and :OLD are the table's rows, a field it lacks
// or any other bind PLS-00049 (Error Messages: PLS-00049 "bad bind variable
// 'string'"); its static SQL is checked as a procedure's, the rows' fields
// standing as values of their columns' types. Its triggering statement
// fails with ORA-04098 and changes nothing (Error Messages: ORA-04098
// "trigger 'string.string' is invalid and failed re-validation").
TEST_F(PlCompile, TriggerErrorsAtCreate) {
  run(QStringLiteral("CREATE TABLE DEPT_LOG (DEPTNO NUMBER, DNAME VARCHAR2(14))"));
  struct Case {
    const char* name;
    const char* text;        // after CREATE OR REPLACE TRIGGER name
    QStringList errors;      // LINE|POSITION|TEXT by SEQUENCE
  };
  const Case cases[] = {
      {"NEW_NO_SUCH", "BEFORE INSERT ON DEPT FOR EACH ROW\nBEGIN\n  :NEW.NOSUCH := 1;\nEND;",
       {"2|3|PLS-00049: bad bind variable 'NEW.NOSUCH'"}},
      // in a statement's SQL, where the bind stands
      {"OLD_IN_SQL", "AFTER DELETE ON DEPT FOR EACH ROW\nBEGIN\n  INSERT INTO DEPT_LOG VALUES (:OLD.DEPTNO, :OLD.DNAMEX);\nEND;",
       {"2|45|PLS-00049: bad bind variable 'OLD.DNAMEX'"}},
      // REFERENCING names the rows: NEW is no longer one
      {"RENAMED_ROW", "BEFORE INSERT ON DEPT REFERENCING NEW AS N FOR EACH ROW\nBEGIN\n  :N.DNAME := UPPER(:N.DNAME);\n  :NEW.LOC := 'X';\nEND;",
       {"3|3|PLS-00049: bad bind variable 'NEW.LOC'"}},
      {"NO_TABLE", "AFTER INSERT ON DEPT FOR EACH ROW\nBEGIN\n  INSERT INTO NO_LOG VALUES (:NEW.DEPTNO);\nEND;",
       {"2|15|PL/SQL: ORA-00942: table or view does not exist", "2|3|PL/SQL: SQL Statement ignored"}},
      // a row's field is a value of its column's type (HIREDATE: DATE)
      {"FIELD_TYPED", "BEFORE UPDATE ON EMP FOR EACH ROW\nDECLARE\n  n NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO n FROM DEPT WHERE DEPTNO = :NEW.HIREDATE;\nEND;",
       {"4|51|PL/SQL: ORA-00932: inconsistent datatypes: expected NUMBER got DATE", "4|3|PL/SQL: SQL Statement ignored"}},
      {"UNDECLARED", "BEFORE INSERT ON DEPT FOR EACH ROW\nBEGIN\n  :NEW.LOC := undeclared_fn;\nEND;",
       {"2|15|PLS-00201: identifier 'UNDECLARED_FN' must be declared", "2|3|PL/SQL: Statement ignored"}},
      // the action on the header's last line: its columns from BEGIN
      {"ONE_LINE", "AFTER INSERT ON DEPT FOR EACH ROW BEGIN x := 1; END;",
       {"1|7|PLS-00201: identifier 'X' must be declared", "1|7|PL/SQL: Statement ignored"}},
      // what compiles: a WHEN clause, a declaration, the rows in SQL and in PL/SQL
      {"COMPILES", "BEFORE INSERT OR UPDATE ON EMP FOR EACH ROW WHEN (NEW.SAL > 0)\nDECLARE\n  d DEPT.DNAME%TYPE;\nBEGIN\n"
                   "  SELECT DNAME INTO d FROM DEPT WHERE DEPTNO = :NEW.DEPTNO;\n  :NEW.ENAME := UPPER(:NEW.ENAME);\nEND;",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE TRIGGER %1 %2").arg(name, QString::fromUtf8(c.text))), c.errors.isEmpty() ? 0 : 24344);
    EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = '%1'").arg(name)),
              c.errors.isEmpty() ? QStringLiteral("VALID") : QStringLiteral("INVALID"));
    EXPECT_EQ(rows(QStringLiteral("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = '%1' AND TYPE = 'TRIGGER' ORDER BY SEQUENCE").arg(name)),
              c.errors);
    // the triggering statement: refused while the trigger does not compile
    const QString table = QString::fromUtf8(c.text).contains(QLatin1String(" ON EMP ")) ? QStringLiteral("EMP") : QStringLiteral("DEPT");
    const QString dml = table == QLatin1String("EMP")
                            ? QStringLiteral("UPDATE EMP SET SAL = SAL WHERE EMPNO = 7369")
                            : QString::fromUtf8(c.text).contains(QLatin1String("DELETE")) ? QStringLiteral("DELETE FROM DEPT WHERE DEPTNO = 40")
                                                                                           : QStringLiteral("INSERT INTO DEPT VALUES (50, 'D50', 'L50')");
    const QString before = rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)).join(u';');
    EXPECT_EQ(failure(conn, dml),
              c.errors.isEmpty() ? QString() : QStringLiteral("ORA-04098: trigger 'SCOTT.%1' is invalid and failed re-validation").arg(name));
    if (!c.errors.isEmpty()) {
      EXPECT_EQ(rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)).join(u';'), before);
    }
    run(QStringLiteral("ROLLBACK"));
    run(QStringLiteral("DROP TRIGGER %1").arg(name));
  }
}

// An invalid trigger is compiled again when its table is next changed: once
// what it names exists it runs, and once it is dropped again it fails;
// ALTER TRIGGER ... COMPILE compiles it again and lists its errors anew; a
// disabled trigger with errors stops nothing; a DELETE does not fire an
// INSERT trigger
// (PL/SQL Language Reference, "Trigger Compilation, Invalidation, and
// Recompilation": the triggering statement fails except when the trigger is
// disabled, and an invalid trigger is revalidated at its next event; SQL
// Language Reference, ALTER TRIGGER, COMPILE).
TEST_F(PlCompile, AnInvalidTriggerIsCompiledAgain) {
  EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE TRIGGER LOGS_LATER AFTER INSERT ON DEPT FOR EACH ROW\nBEGIN\n"
                                         "  INSERT INTO LATER_LOG VALUES (:NEW.DEPTNO);\nEND;")),
            24344);
  const QString errors = QStringLiteral("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = 'LOGS_LATER' AND TYPE = 'TRIGGER' ORDER BY SEQUENCE");
  const QStringList want{"2|15|PL/SQL: ORA-00942: table or view does not exist", "2|3|PL/SQL: SQL Statement ignored"};
  EXPECT_EQ(rows(errors), want);
  EXPECT_EQ(created(conn, QStringLiteral("ALTER TRIGGER LOGS_LATER COMPILE")), 24344);
  EXPECT_EQ(rows(errors), want);
  EXPECT_EQ(failure(conn, QStringLiteral("INSERT INTO DEPT VALUES (60, 'D60', 'L60')")),
            QStringLiteral("ORA-04098: trigger 'SCOTT.LOGS_LATER' is invalid and failed re-validation"));
  // disabled, it stops nothing
  run(QStringLiteral("ALTER TRIGGER LOGS_LATER DISABLE"));
  EXPECT_EQ(failure(conn, QStringLiteral("INSERT INTO DEPT VALUES (61, 'D61', 'L61')")), QString());
  run(QStringLiteral("ALTER TRIGGER LOGS_LATER ENABLE"));
  run(QStringLiteral("CREATE TABLE LATER_LOG (N NUMBER)"));
  EXPECT_EQ(failure(conn, QStringLiteral("INSERT INTO DEPT VALUES (62, 'D62', 'L62')")), QString());
  EXPECT_EQ(rows(QStringLiteral("SELECT N FROM LATER_LOG")), QStringList({"62"}));
  EXPECT_EQ(created(conn, QStringLiteral("ALTER TRIGGER LOGS_LATER COMPILE")), 0);
  EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'LOGS_LATER'")), QStringLiteral("VALID"));
  EXPECT_EQ(rows(errors), QStringList());
  // the table it writes dropped: invalid, and it fails to compile again at the next event
  run(QStringLiteral("DROP TABLE LATER_LOG"));
  EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'LOGS_LATER'")), QStringLiteral("INVALID"));
  EXPECT_EQ(failure(conn, QStringLiteral("DELETE FROM DEPT WHERE DEPTNO = 62")), QString());
  EXPECT_EQ(failure(conn, QStringLiteral("INSERT INTO DEPT VALUES (63, 'D63', 'L63')")),
            QStringLiteral("ORA-04098: trigger 'SCOTT.LOGS_LATER' is invalid and failed re-validation"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT WHERE DEPTNO = 63")), QStringLiteral("0"));
}

// A record's field and a collection's element stand in static SQL as values
// of the field's and the element's declared types, as a scalar variable
// does (PL/SQL Language Reference, "PL/SQL Static SQL": a PL/SQL variable
// in a SQL statement is a bind variable of its type; "Records" and
// "Collection Types"; Error Messages: ORA-00932 "inconsistent datatypes:
// expected string got string").
TEST_F(PlCompile, RecordAndCollectionValuesInStaticSql) {
  struct Case {
    const char* name;
    const char* body;        // the procedure's lines after its header
    QStringList errors;      // LINE|POSITION|TEXT by SEQUENCE
  };
  const Case cases[] = {
      {"ROWTYPE_FIELD", "  r DEPT%ROWTYPE;\nBEGIN\n  DELETE FROM EMP WHERE HIREDATE = r.DEPTNO;\nEND;",
       {"4|36|PL/SQL: ORA-00932: inconsistent datatypes: expected DATE got NUMBER", "4|3|PL/SQL: SQL Statement ignored"}},
      {"RECORD_FIELD", "  TYPE pair IS RECORD (d DATE, n NUMBER);\n  r pair;\nBEGIN\n  DELETE FROM EMP WHERE EMPNO = r.d;\nEND;",
       {"5|33|PL/SQL: ORA-00932: inconsistent datatypes: expected NUMBER got DATE", "5|3|PL/SQL: SQL Statement ignored"}},
      {"ELEMENT", "  TYPE dates IS TABLE OF DATE INDEX BY PLS_INTEGER;\n  t dates;\nBEGIN\n  DELETE FROM EMP WHERE EMPNO = t(1);\nEND;",
       {"5|33|PL/SQL: ORA-00932: inconsistent datatypes: expected NUMBER got DATE", "5|3|PL/SQL: SQL Statement ignored"}},
      {"FITS", "  r EMP%ROWTYPE;\n  TYPE nums IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n  t nums;\nBEGIN\n  t(1) := 7369;\n"
               "  SELECT * INTO r FROM EMP WHERE EMPNO = t(1);\n  UPDATE EMP SET SAL = r.SAL, HIREDATE = r.HIREDATE WHERE EMPNO = r.EMPNO;\nEND;",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    createdAs(QString::fromUtf8(c.name), c.body, c.errors);
  }
}

// A package header is compiled by CREATE PACKAGE: a variable or constant of
// a type that is not there (PLS-00201), %TYPE of a column its table lacks
// (PLS-00302), %ROWTYPE of a table that is not there, and a cursor whose
// query does not compile, each where it is declared with "PL/SQL: Item
// ignored" or "PL/SQL: SQL Statement ignored" ("PL/SQL: Declaration
// ignored" for a subprogram's heading); the header is created with
// ORA-24344 and INVALID, its errors in USER_ERRORS with TYPE 'PACKAGE'
// (Error Messages: PLS-00201 "identifier 'string' must be declared",
// PLS-00302 "component 'string' must be declared", ORA-00904; Database
// Reference, ALL_ERRORS: TYPE).
TEST_F(PlCompile, PackageHeaderErrorsAtCreate) {
  struct Case {
    const char* name;
    const char* decls;       // the header's lines after "PACKAGE name IS"
    QStringList errors;      // LINE|POSITION|TEXT by SEQUENCE
  };
  const Case cases[] = {
      {"PH_TYPE", "  v no_such_type;\nEND;",
       {"2|5|PLS-00201: identifier 'NO_SUCH_TYPE' must be declared", "2|3|PL/SQL: Item ignored"}},
      {"PH_ROWTYPE", "  n NUMBER;\n  r no_table%ROWTYPE;\nEND;",
       {"3|5|PLS-00201: identifier 'NO_TABLE' must be declared", "3|3|PL/SQL: Item ignored"}},
      {"PH_COLUMN", "  c CONSTANT EMP.NO_COL%TYPE := 1;\nEND;",
       {"2|18|PLS-00302: component 'NO_COL' must be declared", "2|3|PL/SQL: Item ignored"}},
      {"PH_CURSOR", "  CURSOR c IS SELECT no_col FROM EMP;\nEND;",
       {"2|22|PL/SQL: ORA-00904: \"NO_COL\": invalid identifier", "2|15|PL/SQL: SQL Statement ignored"}},
      // a subprogram whose heading names a type that is not there: the declaration is ignored
      {"PH_PARAM", "  PROCEDURE p(a no_type);\nEND;",
       {"2|17|PLS-00201: identifier 'NO_TYPE' must be declared", "2|3|PL/SQL: Declaration ignored"}},
      // every declaration's error, in the order of the source
      {"PH_TWO", "  a no_type_a;\n  ok NUMBER := 1;\n  b no_type_b;\nEND;",
       {"2|5|PLS-00201: identifier 'NO_TYPE_A' must be declared", "2|3|PL/SQL: Item ignored",
        "4|5|PLS-00201: identifier 'NO_TYPE_B' must be declared", "4|3|PL/SQL: Item ignored"}},
      {"PH_FITS", "  v EMP.ENAME%TYPE;\n  r DEPT%ROWTYPE;\n  CURSOR c IS SELECT DNAME FROM DEPT;\n  TYPE nums IS TABLE OF NUMBER;\n"
                  "  PROCEDURE p(a EMP.EMPNO%TYPE);\nEND;",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE PACKAGE %1 IS\n%2").arg(name, QString::fromUtf8(c.decls))), c.errors.isEmpty() ? 0 : 24344);
    EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = '%1' AND OBJECT_TYPE = 'PACKAGE'").arg(name)),
              c.errors.isEmpty() ? QStringLiteral("VALID") : QStringLiteral("INVALID"));
    EXPECT_EQ(rows(QStringLiteral("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = '%1' AND TYPE = 'PACKAGE' ORDER BY SEQUENCE").arg(name)),
              c.errors);
  }
}

// A body compiled against a header with errors is invalid for that alone:
// PLS-00905 naming the package where the body names it; a caller cannot
// compile against the package (PLS-00905); once the header compiles, so
// does the body (Error Messages: PLS-00905 "object string is invalid"; SQL
// Language Reference, ALTER PACKAGE, COMPILE BODY).
TEST_F(PlCompile, ABodyOfAnInvalidHeader) {
  EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE PACKAGE PBAD IS\n  v no_such_type;\n  PROCEDURE show;\nEND;")), 24344);
  EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE PACKAGE BODY PBAD IS\n  PROCEDURE show IS BEGIN NULL; END;\nEND;")), 24344);
  EXPECT_EQ(rows(QStringLiteral("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = 'PBAD' AND TYPE = 'PACKAGE BODY' AND TEXT LIKE 'PLS-%'")),
            QStringList({"1|14|PLS-00905: object SCOTT.PBAD is invalid"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'PBAD' ORDER BY OBJECT_TYPE")),
            QStringList({"PACKAGE|INVALID", "PACKAGE BODY|INVALID"}));
  EXPECT_EQ(failure(conn, QStringLiteral("BEGIN PBAD.show; END;")),
            QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00905: object SCOTT.PBAD is invalid\nORA-06550: line 1, column 7:\n"
                           "PL/SQL: Statement ignored"));
  EXPECT_EQ(created(conn, QStringLiteral("CREATE OR REPLACE PACKAGE PBAD IS\n  v NUMBER;\n  PROCEDURE show;\nEND;")), 0);
  EXPECT_EQ(created(conn, QStringLiteral("ALTER PACKAGE PBAD COMPILE BODY")), 0);
  EXPECT_EQ(rows(QStringLiteral("SELECT OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'PBAD' ORDER BY OBJECT_TYPE")),
            QStringList({"PACKAGE|VALID", "PACKAGE BODY|VALID"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT TEXT FROM USER_ERRORS WHERE NAME = 'PBAD'")), QStringList());
  EXPECT_EQ(failure(conn, QStringLiteral("BEGIN PBAD.show; END;")), QString());
}

// SQL has no BOOLEAN: a BOOLEAN variable in a static SQL statement is of
// the wrong type where it stands, unless it is the argument of a PL/SQL
// function the statement calls (PL/SQL Language Reference 19c, "BOOLEAN
// Data Type": a BOOLEAN expression cannot be used in a SQL statement
// except as an argument to a PL/SQL function invoked in a SQL query,
// Example 3-3; Error Messages: PLS-00382 "expression is of wrong type").
TEST_F(PlCompile, BooleanVariablesInStaticSql) {
  run(QStringLiteral("CREATE OR REPLACE FUNCTION AS_NUM(b BOOLEAN) RETURN NUMBER IS BEGIN IF b THEN RETURN 1; END IF; RETURN 0; END;"));
  struct Case {
    const char* name;
    const char* body;        // the procedure's lines after its header
    QStringList errors;      // LINE|POSITION|TEXT by SEQUENCE
  };
  const Case cases[] = {
      {"BOOL_VALUE", "  b BOOLEAN := TRUE;\nBEGIN\n  INSERT INTO DEPT VALUES (50, 'X', b);\nEND;",
       {"4|37|PLS-00382: expression is of wrong type", "4|3|PL/SQL: SQL Statement ignored"}},
      {"BOOL_SET", "  b BOOLEAN;\nBEGIN\n  UPDATE EMP SET COMM = b WHERE EMPNO = 7369;\nEND;",
       {"4|25|PLS-00382: expression is of wrong type", "4|3|PL/SQL: SQL Statement ignored"}},
      // the argument of a PL/SQL function the query calls
      {"BOOL_ARGUMENT", "  b BOOLEAN := TRUE;\n  n NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO n FROM EMP WHERE AS_NUM(b) = 1;\nEND;", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    createdAs(QString::fromUtf8(c.name), c.body, c.errors);
  }
}

// A trigger a DBA creates in another schema is compiled with that schema's
// names: the owner's table and function named unqualified resolve, and the
// trigger runs (PL/SQL Language Reference, "Invoker's Rights and Definer's Rights
// (AUTHID Property)": a definer's rights unit, as every trigger is, resolves
// names in its owner's schema; Database Reference, ALL_ERRORS).
TEST_F(PlCompile, ATriggerMadeForAnotherSchemaUsesItsNames) {
  run(QStringLiteral("CREATE OR REPLACE FUNCTION NOTE_LOC(p VARCHAR2) RETURN VARCHAR2 IS BEGIN RETURN 'AT ' || p; END;"));
  Connection dba;
  test::logonTo(dba, name, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  EXPECT_EQ(created(dba, QStringLiteral("CREATE OR REPLACE TRIGGER SCOTT.DEPT_NOTE BEFORE INSERT ON SCOTT.DEPT FOR EACH ROW\nDECLARE\n"
                                        "  r DEPT%ROWTYPE;\nBEGIN\n  :NEW.LOC := NOTE_LOC(:NEW.LOC);\nEND;")),
            0);
  dba.close();
  EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'DEPT_NOTE'")), QStringLiteral("VALID"));
  EXPECT_EQ(rows(QStringLiteral("SELECT TEXT FROM USER_ERRORS WHERE NAME = 'DEPT_NOTE'")), QStringList());
  EXPECT_EQ(failure(conn, QStringLiteral("INSERT INTO DEPT VALUES (70, 'D70', 'OSAKA')")), QString());
  EXPECT_EQ(one(QStringLiteral("SELECT LOC FROM DEPT WHERE DEPTNO = 70")), QStringLiteral("AT OSAKA"));
}
