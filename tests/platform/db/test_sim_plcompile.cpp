// Compiling stored PL/SQL: the compiler goes on past an error and lists every
// one it finds in USER_ERRORS (Database Reference, ALL_ERRORS: LINE,
// POSITION, TEXT), the unit is created INVALID with ORA-24344 ("success with
// compilation error", Error Messages), and callers of it or of a package
// whose body has errors fail as Oracle's do.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

using PlCompile = SampleDb;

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
    const int info = created(conn, QStringLiteral("CREATE OR REPLACE PROCEDURE %1 IS\n%2").arg(name, QString::fromUtf8(c.body)));
    EXPECT_EQ(info, c.errors.isEmpty() ? 0 : 24344);
    EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = '%1'").arg(name)),
              c.errors.isEmpty() ? QStringLiteral("VALID") : QStringLiteral("INVALID"));
    EXPECT_EQ(rows(QStringLiteral("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = '%1' ORDER BY SEQUENCE").arg(name)), c.errors);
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
