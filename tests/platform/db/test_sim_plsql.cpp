// Stored PL/SQL on the stand-in: CREATE / ALTER ... COMPILE / DROP of
// procedures, functions, packages, types and triggers, read back through
// the dictionary views as Oracle shows them (Database Reference), with
// Oracle's errors (Error Messages) and the PLS- messages of its compiler.
#include "simfixture.h"
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

class StoredUnits : public SampleDb {
 protected:
  // runs a statement; the information code it ended with (24344 or 0)
  int run(const QString& sql) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.execute();
    return q.infoCode();
  }
  int oraOf(const QString& sql) {
    try {
      run(sql);
    } catch (const EOCINativeException& e) {
      return e.code();
    }
    return 0;
  }
  // every row, columns joined by "|", NULL as "~"
  QStringList rows(const QString& sql) { return SampleDb::rows(sql, QStringLiteral("~")); }
  QString status(const QString& name, const QString& type) {
    return one(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = '%1' AND OBJECT_TYPE = '%2'").arg(name, type));
  }
};

const char* const kSemicolonForEnd =
    "PLS-00103: Encountered the symbol \"END\" when expecting one of the following:\n\n   ;\n"
    "The symbol \";\" was substituted for \"END\" to continue.\n";

}  // namespace

TEST_F(StoredUnits, ProcedureIsStoredWithSourceArgumentsAndStatus) {
  EXPECT_EQ(run(QStringLiteral("CREATE OR REPLACE PROCEDURE SET_COMM(P_EMPNO IN NUMBER, P_COMM IN OUT NUMBER, P_NOTE VARCHAR2 DEFAULT 'X') IS\n"
                               "BEGIN\n  UPDATE EMP SET COMM = P_COMM WHERE EMPNO = P_EMPNO;\nEND SET_COMM;")),
            0);
  EXPECT_EQ(status(QStringLiteral("SET_COMM"), QStringLiteral("PROCEDURE")), QStringLiteral("VALID"));
  // the source from the kind keyword on, one row a line with its line break
  EXPECT_EQ(rows(QStringLiteral("SELECT LINE, TEXT FROM USER_SOURCE WHERE NAME = 'SET_COMM' ORDER BY LINE")),
            (QStringList{"1|PROCEDURE SET_COMM(P_EMPNO IN NUMBER, P_COMM IN OUT NUMBER, P_NOTE VARCHAR2 DEFAULT 'X') IS\n", "2|BEGIN\n",
                         "3|  UPDATE EMP SET COMM = P_COMM WHERE EMPNO = P_EMPNO;\n", "4|END SET_COMM;"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT ARGUMENT_NAME, POSITION, SEQUENCE, DATA_LEVEL, DATA_TYPE, IN_OUT, DEFAULTED, PACKAGE_NAME FROM USER_ARGUMENTS "
                                "WHERE OBJECT_NAME = 'SET_COMM' ORDER BY SEQUENCE")),
            (QStringList{"P_EMPNO|1|1|0|NUMBER|IN|N|~", "P_COMM|2|2|0|NUMBER|IN/OUT|N|~", "P_NOTE|3|3|0|VARCHAR2|IN|Y|~"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT OBJECT_NAME, PROCEDURE_NAME, OBJECT_TYPE, SUBPROGRAM_ID, AUTHID FROM USER_PROCEDURES WHERE OBJECT_NAME = 'SET_COMM'")),
            (QStringList{"SET_COMM|~|PROCEDURE|1|DEFINER"}));
  EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM USER_ERRORS WHERE NAME = 'SET_COMM'")).isEmpty());
  EXPECT_EQ(one(QStringLiteral("SELECT EDITIONABLE FROM USER_OBJECTS WHERE OBJECT_NAME = 'SET_COMM'")), QStringLiteral("Y"));
  run(QStringLiteral("CREATE NONEDITIONABLE PROCEDURE FIXED_ONE IS BEGIN NULL; END;"));
  EXPECT_EQ(one(QStringLiteral("SELECT EDITIONABLE FROM USER_OBJECTS WHERE OBJECT_NAME = 'FIXED_ONE'")), QStringLiteral("N"));
  // the arguments' object is the procedure's
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_ARGUMENTS A, USER_OBJECTS O WHERE A.OBJECT_ID = O.OBJECT_ID AND O.OBJECT_NAME = 'SET_COMM'")),
            QStringLiteral("3"));
}

TEST_F(StoredUnits, FunctionReturnIsPositionZero) {
  run(QStringLiteral("CREATE FUNCTION DNAME_OF(P_DEPTNO DEPT.DEPTNO%TYPE) RETURN VARCHAR2 IS\n  V DEPT.DNAME%TYPE;\nBEGIN\n"
                     "  SELECT DNAME INTO V FROM DEPT WHERE DEPTNO = P_DEPTNO;\n  RETURN V;\nEND;"));
  EXPECT_EQ(rows(QStringLiteral("SELECT NVL(ARGUMENT_NAME, '~'), POSITION, SEQUENCE, DATA_TYPE, IN_OUT FROM USER_ARGUMENTS WHERE OBJECT_NAME = 'DNAME_OF' ORDER BY SEQUENCE")),
            (QStringList{"~|0|1|VARCHAR2|OUT", "P_DEPTNO|1|2|NUMBER|IN"}));
  EXPECT_EQ(status(QStringLiteral("DNAME_OF"), QStringLiteral("FUNCTION")), QStringLiteral("VALID"));
}

// The check a unit goes through: the error row Oracle's compiler writes for
// each text (line and column in the stored source).
TEST_F(StoredUnits, SyntaxErrorsAreStoredWithLineAndPosition) {
  struct Case {
    const char* create;
    const char* name;
    int line, position;
    const char* text;   // the whole text, or its start when it ends in "*"
  };
  const Case cases[] = {
      {"CREATE PROCEDURE E1 IS\nBEGIN\n  NULL\nEND;", "E1", 4, 1, kSemicolonForEnd},
      {"CREATE PROCEDURE E2 IS BEGIN NULL END;", "E2", 1, 28, kSemicolonForEnd},
      {"CREATE PROCEDURE E3 IS\nBEGIN\n  NULL;\n", "E3", 3, 8, "PLS-00103: Encountered the symbol \"end-of-file\" when expecting one of the following:*"},
      {"CREATE PROCEDURE E4 IS\n  N NUMBER;\nBEGIN\n  N := (1 + 2;\nEND;", "E4", 4, 14, "PLS-00103: Encountered the symbol \";\" when expecting one of the following:*"},
      {"CREATE PACKAGE E5 IS\n  PROCEDURE P;\nEND E6;", "E5", 3, 5, "PLS-00113: END identifier 'E6' must match 'E5' at line 1, column 9"},
      {"CREATE PROCEDURE E7 IS\nBEGIN\n  IF 1 = 1 THEN\n    NULL;\n  END;\nEND;", "E7", 5, 6, "PLS-00103: Encountered the symbol \";\" when expecting one of the following:*"},
      {"CREATE PROCEDURE E8 IS\nBEGIN\n  FOR R IN (SELECT 1 FROM DUAL) LOOP\n    NULL;\n  END LOOP;\nEND;\nEXTRA", "E8", 7, 1,
       "PLS-00103: Encountered the symbol \"EXTRA\"*"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(QString::fromUtf8(c.create)), 24344) << c.create;
    EXPECT_EQ(status(QString::fromUtf8(c.name), one(QStringLiteral("SELECT OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_NAME = '%1'").arg(QString::fromUtf8(c.name)))),
              QStringLiteral("INVALID")) << c.create;
    const QStringList errs = rows(QStringLiteral("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = '%1' ORDER BY SEQUENCE").arg(QString::fromUtf8(c.name)));
    ASSERT_EQ(errs.size(), 1) << c.create;
    const QString want = QStringLiteral("%1|%2|").arg(c.line).arg(c.position) + QString::fromUtf8(c.text);
    if (want.endsWith(u'*')) EXPECT_TRUE(errs[0].startsWith(want.chopped(1))) << c.create << "\n got: " << errs[0].toStdString();
    else EXPECT_EQ(errs[0], want) << c.create;
  }
  // the sample's own broken procedure is stored with that error and compiles to it again
  EXPECT_EQ(rows(QStringLiteral("SELECT LINE, POSITION FROM USER_ERRORS WHERE NAME = 'BROKEN_PROC'")), (QStringList{"4|1"}));
  EXPECT_EQ(run(QStringLiteral("ALTER PROCEDURE BROKEN_PROC COMPILE")), 24344);
  EXPECT_EQ(rows(QStringLiteral("SELECT LINE, POSITION, ATTRIBUTE, MESSAGE_NUMBER FROM USER_ERRORS WHERE NAME = 'BROKEN_PROC'")), (QStringList{"4|1|ERROR|103"}));
}

TEST_F(StoredUnits, PackageWithErrorBecomesValidWhenCorrected) {
  EXPECT_EQ(run(QStringLiteral("CREATE OR REPLACE PACKAGE PAY IS\n  PROCEDURE RAISE_ALL(P_PCT NUMBER);\n  FUNCTION TOTAL RETURN NUMBER;\n"
                               "  FUNCTION TOTAL(P_DEPTNO NUMBER) RETURN NUMBER;\nEND PAY;")),
            0);
  const QString body = QStringLiteral(
      "CREATE OR REPLACE PACKAGE BODY PAY IS\n"
      "  PROCEDURE RAISE_ALL(P_PCT NUMBER) IS\n  BEGIN\n    UPDATE EMP SET SAL = SAL * (1 + P_PCT / 100);\n  END;\n"
      "  FUNCTION TOTAL RETURN NUMBER IS\n    N NUMBER;\n  BEGIN\n    SELECT SUM(SAL) INTO N FROM EMP;\n    RETURN N%1\n  END;\n"
      "  FUNCTION TOTAL(P_DEPTNO NUMBER) RETURN NUMBER IS\n    N NUMBER;\n  BEGIN\n"
      "    SELECT SUM(SAL) INTO N FROM EMP WHERE DEPTNO = P_DEPTNO;\n    RETURN N;\n  END;\nEND PAY;");
  EXPECT_EQ(run(body.arg(QString())), 24344);
  EXPECT_EQ(status(QStringLiteral("PAY"), QStringLiteral("PACKAGE BODY")), QStringLiteral("INVALID"));
  EXPECT_EQ(status(QStringLiteral("PAY"), QStringLiteral("PACKAGE")), QStringLiteral("VALID"));
  EXPECT_EQ(rows(QStringLiteral("SELECT TYPE, LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = 'PAY'")),
            (QStringList{QStringLiteral("PACKAGE BODY|11|3|") + QString::fromUtf8(kSemicolonForEnd)}));
  EXPECT_EQ(run(body.arg(QStringLiteral(";"))), 0);
  EXPECT_EQ(status(QStringLiteral("PAY"), QStringLiteral("PACKAGE BODY")), QStringLiteral("VALID"));
  EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM USER_ERRORS WHERE NAME = 'PAY'")).isEmpty());
  // the package and each subprogram it declares, overloads numbered
  EXPECT_EQ(rows(QStringLiteral("SELECT NVL(PROCEDURE_NAME, '~'), SUBPROGRAM_ID, NVL(OVERLOAD, '~'), OBJECT_TYPE FROM USER_PROCEDURES WHERE OBJECT_NAME = 'PAY' ORDER BY SUBPROGRAM_ID")),
            (QStringList{"~|0|~|PACKAGE", "RAISE_ALL|1|~|PACKAGE", "TOTAL|2|1|PACKAGE", "TOTAL|3|2|PACKAGE"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT OBJECT_NAME, NVL(OVERLOAD, '~'), SUBPROGRAM_ID, NVL(ARGUMENT_NAME, '~'), POSITION FROM USER_ARGUMENTS "
                                "WHERE PACKAGE_NAME = 'PAY' ORDER BY SUBPROGRAM_ID, SEQUENCE")),
            (QStringList{"RAISE_ALL|~|1|P_PCT|1", "TOTAL|1|2|~|0", "TOTAL|2|3|~|0", "TOTAL|2|3|P_DEPTNO|1"}));
  // a new package header leaves the body to be compiled again
  run(QStringLiteral("CREATE OR REPLACE PACKAGE PAY IS\n  PROCEDURE RAISE_ALL(P_PCT NUMBER);\n  FUNCTION TOTAL RETURN NUMBER;\n"
                     "  FUNCTION TOTAL(P_DEPTNO NUMBER) RETURN NUMBER;\nEND PAY;"));
  EXPECT_EQ(status(QStringLiteral("PAY"), QStringLiteral("PACKAGE BODY")), QStringLiteral("INVALID"));
  EXPECT_EQ(run(QStringLiteral("ALTER PACKAGE PAY COMPILE BODY")), 0);
  EXPECT_EQ(status(QStringLiteral("PAY"), QStringLiteral("PACKAGE BODY")), QStringLiteral("VALID"));
}

TEST_F(StoredUnits, DependenciesOfCompiledUnits) {
  run(QStringLiteral("CREATE PROCEDURE MOVE_EMP(P_EMPNO NUMBER) IS\n  N NUMBER;\nBEGIN\n  SELECT EMP_SEQ.NEXTVAL INTO N FROM DUAL;\n"
                     "  UPDATE EMP SET DEPTNO = (SELECT MIN(DEPTNO) FROM DEPARTMENTS_ALL) WHERE EMPNO = P_EMPNO;\n  RAISE_SAL(P_EMPNO, 1);\nEND;"));
  EXPECT_EQ(rows(QStringLiteral("SELECT REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE, DEPENDENCY_TYPE FROM USER_DEPENDENCIES "
                                "WHERE NAME = 'MOVE_EMP' ORDER BY REFERENCED_OWNER, REFERENCED_NAME")),
            (QStringList{"PUBLIC|DEPARTMENTS_ALL|SYNONYM|HARD", "SCOTT|EMP|TABLE|HARD", "SCOTT|EMP_SEQ|SEQUENCE|HARD",
                         "SCOTT|RAISE_SAL|PROCEDURE|HARD", "SYS|STANDARD|PACKAGE|HARD"}));
  // a body depends on its package header; a trigger on its table
  run(QStringLiteral("CREATE PACKAGE K2 IS PROCEDURE A; END;"));
  run(QStringLiteral("CREATE PACKAGE BODY K2 IS PROCEDURE A IS BEGIN NULL; END; END;"));
  EXPECT_EQ(rows(QStringLiteral("SELECT REFERENCED_NAME, REFERENCED_TYPE FROM USER_DEPENDENCIES WHERE NAME = 'K2' AND TYPE = 'PACKAGE BODY' ORDER BY 1")),
            (QStringList{"K2|PACKAGE", "STANDARD|PACKAGE"}));
  run(QStringLiteral("CREATE TRIGGER DEPT_BI BEFORE INSERT ON DEPT FOR EACH ROW BEGIN :NEW.LOC := UPPER(:NEW.LOC); END;"));
  EXPECT_EQ(rows(QStringLiteral("SELECT REFERENCED_NAME, REFERENCED_TYPE FROM USER_DEPENDENCIES WHERE NAME = 'DEPT_BI' ORDER BY 1")),
            (QStringList{"DEPT|TABLE", "STANDARD|PACKAGE"}));
  // dropping a unit removes them
  run(QStringLiteral("DROP TRIGGER DEPT_BI"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_DEPENDENCIES WHERE NAME = 'DEPT_BI'")), QStringLiteral("0"));
  // what a unit depends on goes: the unit is INVALID; a recompile reads it again
  run(QStringLiteral("DROP PROCEDURE RAISE_SAL"));
  EXPECT_EQ(status(QStringLiteral("MOVE_EMP"), QStringLiteral("PROCEDURE")), QStringLiteral("INVALID"));
  run(QStringLiteral("DROP PACKAGE K2"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'K2'")), QStringLiteral("0"));
}

// A table keeps its triggers through a rename and takes them with it when dropped.
TEST_F(StoredUnits, TriggersGoWithTheirTable) {
  run(QStringLiteral("CREATE TABLE AUDITED (ID NUMBER PRIMARY KEY, NOTE VARCHAR2(20))"));
  run(QStringLiteral("CREATE TRIGGER AUDITED_BI BEFORE INSERT ON AUDITED FOR EACH ROW BEGIN :NEW.NOTE := UPPER(:NEW.NOTE); END;"));
  run(QStringLiteral("CREATE PROCEDURE FILL_AUDITED IS BEGIN INSERT INTO AUDITED VALUES (1, 'x'); END;"));
  EXPECT_EQ(status(QStringLiteral("AUDITED_BI"), QStringLiteral("TRIGGER")), QStringLiteral("VALID"));
  // a renamed table keeps its triggers; the units that name it are INVALID
  run(QStringLiteral("RENAME AUDITED TO AUDITED_OLD"));
  EXPECT_EQ(one(QStringLiteral("SELECT TABLE_NAME FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'AUDITED_BI'")), QStringLiteral("AUDITED_OLD"));
  EXPECT_EQ(status(QStringLiteral("FILL_AUDITED"), QStringLiteral("PROCEDURE")), QStringLiteral("INVALID"));
  run(QStringLiteral("DROP TABLE AUDITED_OLD PURGE"));
  for (const char* q : {"SELECT COUNT(*) FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'AUDITED_BI'",
                        "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'AUDITED_BI'",
                        "SELECT COUNT(*) FROM USER_SOURCE WHERE NAME = 'AUDITED_BI'",
                        "SELECT COUNT(*) FROM USER_TRIGGER_COLS WHERE TRIGGER_NAME = 'AUDITED_BI'"})
    EXPECT_EQ(one(QString::fromUtf8(q)), QStringLiteral("0")) << q;
}

// Units that use the language broadly (package state, cursors, records,
// collections, every loop, CASE, dynamic SQL, FORALL, MERGE, labels,
// object types with constructors, compound and schema triggers, external
// and CALL bodies) compile VALID.
TEST_F(StoredUnits, ValidUnitsCompile) {
  QFile f(QStringLiteral(KX_TEST_FIXTURES "/sim/valid_units.sql"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList parts = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\\n/\\s*\\n")), Qt::SkipEmptyParts);
  int units = 0;
  for (QString p : parts) {
    p = p.trimmed();
    if (p.isEmpty()) continue;
    ++units;
    EXPECT_EQ(run(p), 0) << p.left(80).toStdString();
  }
  EXPECT_EQ(units, 12);
  EXPECT_EQ(rows(QStringLiteral("SELECT OBJECT_NAME || ' ' || OBJECT_TYPE FROM USER_OBJECTS WHERE STATUS = 'INVALID' AND OBJECT_NAME <> 'BROKEN_PROC'")),
            QStringList());
  EXPECT_TRUE(rows(QStringLiteral("SELECT NAME, LINE, TEXT FROM USER_ERRORS WHERE NAME <> 'BROKEN_PROC'")).isEmpty());
}

TEST_F(StoredUnits, BodyWithoutItsPackage) {
  EXPECT_EQ(run(QStringLiteral("CREATE PACKAGE BODY LONELY IS\nEND;")), 24344);
  EXPECT_EQ(rows(QStringLiteral("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = 'LONELY'")),
            (QStringList{"0|0|PLS-00304: cannot compile body of 'LONELY' without its specification"}));
}

TEST_F(StoredUnits, OracleErrors) {
  struct Case { const char* sql; int ora; };
  const Case cases[] = {
      {"CREATE PROCEDURE RAISE_SAL IS BEGIN NULL; END;", 955},     // exists, no OR REPLACE
      {"CREATE OR REPLACE PROCEDURE EMP IS BEGIN NULL; END;", 955}, // a table holds the name
      {"CREATE OR REPLACE FUNCTION EMP_PKG RETURN NUMBER IS BEGIN RETURN 1; END;", 955},
      {"DROP PROCEDURE NO_SUCH_PROC", 4043},
      {"DROP PACKAGE BODY RAISE_SAL", 4043},
      {"DROP TRIGGER NO_SUCH_TRG", 4080},
      {"ALTER FUNCTION NO_SUCH_FN COMPILE", 4043},
      {"ALTER TRIGGER NO_SUCH_TRG DISABLE", 4080},
      {"CREATE TRIGGER T_NT BEFORE INSERT ON NO_SUCH_TABLE FOR EACH ROW BEGIN NULL; END;", 942},
      {"CREATE TRIGGER T_LVL AFTER UPDATE ON EMP BEGIN :NEW.SAL := 0; END;", 4082},
      {"CREATE TRIGGER T_IO INSTEAD OF INSERT ON EMP FOR EACH ROW BEGIN NULL; END;", 25002},
      {"CREATE TRIGGER T_VW BEFORE INSERT ON EMP_DEPT_V FOR EACH ROW BEGIN NULL; END;", 25001},
      {"CREATE PROCEDURE NOBODY.P IS BEGIN NULL; END;", 1918},
      {"CREATE PROCEDURE HR.P IS BEGIN NULL; END;", 1031},
      {"DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN NULL; END;", 3001},   // outside what the stand-in runs
  };
  for (const Case& c : cases) EXPECT_EQ(oraOf(QString::fromUtf8(c.sql)), c.ora) << c.sql;
  // nothing of the failed ones was stored
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME IN ('T_NT', 'T_LVL', 'T_IO', 'T_VW', 'P')")), QStringLiteral("0"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'EMP'")), QStringLiteral("1"));
}

TEST_F(StoredUnits, DropRemovesEverything) {
  run(QStringLiteral("CREATE PACKAGE P2 IS PROCEDURE A(X NUMBER); END;"));
  run(QStringLiteral("CREATE PACKAGE BODY P2 IS PROCEDURE A(X NUMBER) IS BEGIN NULL; END; END;"));
  run(QStringLiteral("DROP PACKAGE BODY P2"));
  EXPECT_EQ(rows(QStringLiteral("SELECT OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_NAME = 'P2'")), (QStringList{"PACKAGE"}));
  run(QStringLiteral("CREATE PACKAGE BODY P2 IS PROCEDURE A(X NUMBER) IS BEGIN NULL; END; END;"));
  run(QStringLiteral("DROP PACKAGE P2"));
  for (const char* view : {"USER_OBJECTS WHERE OBJECT_NAME", "USER_SOURCE WHERE NAME", "USER_PROCEDURES WHERE OBJECT_NAME",
                           "USER_ARGUMENTS WHERE PACKAGE_NAME"})
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM %1 = 'P2'").arg(QLatin1String(view))), QStringLiteral("0")) << view;
}

TEST_F(StoredUnits, TriggerRowsAndColumns) {
  EXPECT_EQ(run(QStringLiteral("CREATE OR REPLACE TRIGGER EMP_COMM\nBEFORE INSERT OR UPDATE OF SAL ON EMP\nFOR EACH ROW\nWHEN (NEW.SAL > 0)\n"
                               "BEGIN\n  :NEW.COMM := NVL(:OLD.COMM, 0);\nEND;")),
            0);
  EXPECT_EQ(rows(QStringLiteral("SELECT TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_OWNER, BASE_OBJECT_TYPE, TABLE_NAME, REFERENCING_NAMES, WHEN_CLAUSE, "
                                "STATUS, ACTION_TYPE FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'EMP_COMM'")),
            (QStringList{"BEFORE EACH ROW|INSERT OR UPDATE|SCOTT|TABLE|EMP|REFERENCING NEW AS NEW OLD AS OLD|NEW.SAL > 0|ENABLED|PL/SQL"}));
  EXPECT_EQ(one(QStringLiteral("SELECT TRIGGER_BODY FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'EMP_COMM'")),
            QStringLiteral("BEGIN\n  :NEW.COMM := NVL(:OLD.COMM, 0);\nEND;"));
  EXPECT_EQ(one(QStringLiteral("SELECT DESCRIPTION FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'EMP_COMM'")),
            QStringLiteral("EMP_COMM\nBEFORE INSERT OR UPDATE OF SAL ON EMP\nFOR EACH ROW\n"));
  EXPECT_EQ(rows(QStringLiteral("SELECT BEFORE_STATEMENT, BEFORE_ROW, AFTER_ROW, AFTER_STATEMENT, INSTEAD_OF_ROW FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'EMP_COMM'")),
            (QStringList{"NO|YES|NO|NO|NO"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT COLUMN_NAME, COLUMN_LIST, COLUMN_USAGE FROM USER_TRIGGER_COLS WHERE TRIGGER_NAME = 'EMP_COMM' ORDER BY COLUMN_NAME")),
            (QStringList{"COMM|NO|NEW OUT OLD IN", "SAL|YES|NEW IN"}));
  EXPECT_EQ(status(QStringLiteral("EMP_COMM"), QStringLiteral("TRIGGER")), QStringLiteral("VALID"));
  EXPECT_EQ(one(QStringLiteral("SELECT TEXT FROM USER_SOURCE WHERE NAME = 'EMP_COMM' AND LINE = 1")), QStringLiteral("TRIGGER EMP_COMM\n"));
  run(QStringLiteral("ALTER TRIGGER EMP_COMM DISABLE"));
  EXPECT_EQ(one(QStringLiteral("SELECT STATUS FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'EMP_COMM'")), QStringLiteral("DISABLED"));
  // a statement trigger with a body that does not compile is kept INVALID
  EXPECT_EQ(run(QStringLiteral("CREATE TRIGGER DEPT_AUD AFTER DELETE ON DEPT BEGIN NULL END;")), 24344);
  EXPECT_EQ(status(QStringLiteral("DEPT_AUD"), QStringLiteral("TRIGGER")), QStringLiteral("INVALID"));
  EXPECT_EQ(one(QStringLiteral("SELECT TRIGGER_TYPE FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'DEPT_AUD'")), QStringLiteral("AFTER STATEMENT"));
  run(QStringLiteral("DROP TRIGGER EMP_COMM"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_TRIGGER_COLS WHERE TRIGGER_NAME = 'EMP_COMM'")), QStringLiteral("0"));
}

TEST_F(StoredUnits, TypesAttributesAndCollections) {
  EXPECT_EQ(run(QStringLiteral("CREATE OR REPLACE TYPE PHONE_T AS OBJECT (AREA VARCHAR2(3), NUM NUMBER(7), "
                               "MEMBER FUNCTION SHOWN RETURN VARCHAR2) NOT FINAL;")),
            0);
  EXPECT_EQ(rows(QStringLiteral("SELECT TYPECODE, ATTRIBUTES, METHODS, FINAL, INSTANTIABLE FROM USER_TYPES WHERE TYPE_NAME = 'PHONE_T'")),
            (QStringList{"OBJECT|2|1|NO|YES"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT ATTR_NAME, NVL(ATTR_TYPE_OWNER, '~'), ATTR_TYPE_NAME, NVL(LENGTH, -1), NVL(PRECISION, -1), ATTR_NO "
                                "FROM USER_TYPE_ATTRS WHERE TYPE_NAME = 'PHONE_T' ORDER BY ATTR_NO")),
            (QStringList{"AREA|~|VARCHAR2|3|-1|1", "NUM|~|NUMBER|-1|7|2"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT METHOD_NAME, METHOD_NO, METHOD_TYPE, PARAMETERS, RESULTS FROM USER_TYPE_METHODS WHERE TYPE_NAME = 'PHONE_T'")),
            (QStringList{"SHOWN|1|PUBLIC|1|1"}));
  EXPECT_EQ(run(QStringLiteral("CREATE TYPE PHONE_LIST AS VARRAY(5) OF PHONE_T;")), 0);
  EXPECT_EQ(rows(QStringLiteral("SELECT COLL_TYPE, UPPER_BOUND, ELEM_TYPE_OWNER, ELEM_TYPE_NAME FROM USER_COLL_TYPES WHERE TYPE_NAME = 'PHONE_LIST'")),
            (QStringList{"VARYING ARRAY|5|SCOTT|PHONE_T"}));
  EXPECT_EQ(run(QStringLiteral("CREATE TYPE NAME_TAB AS TABLE OF VARCHAR2(30)")), 0);
  EXPECT_EQ(rows(QStringLiteral("SELECT COLL_TYPE, NVL(UPPER_BOUND, -1), ELEM_TYPE_NAME, LENGTH FROM USER_COLL_TYPES WHERE TYPE_NAME = 'NAME_TAB'")),
            (QStringList{"TABLE|-1|VARCHAR2|30"}));
  EXPECT_EQ(run(QStringLiteral("CREATE TYPE BODY PHONE_T IS\n  MEMBER FUNCTION SHOWN RETURN VARCHAR2 IS\n  BEGIN\n    RETURN AREA || '-' || NUM;\n  END;\nEND;")), 0);
  EXPECT_EQ(status(QStringLiteral("PHONE_T"), QStringLiteral("TYPE BODY")), QStringLiteral("VALID"));
  // a parameter of the type shows it as its type
  run(QStringLiteral("CREATE PROCEDURE CALL_PHONE(P PHONE_T) IS BEGIN NULL; END;"));
  EXPECT_EQ(rows(QStringLiteral("SELECT DATA_TYPE, TYPE_OWNER, TYPE_NAME FROM USER_ARGUMENTS WHERE OBJECT_NAME = 'CALL_PHONE'")),
            (QStringList{"OBJECT|SCOTT|PHONE_T"}));
  run(QStringLiteral("DROP TYPE PHONE_LIST"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_COLL_TYPES WHERE TYPE_NAME = 'PHONE_LIST'")), QStringLiteral("0"));
  // PL/Scope is off by default: no identifiers are collected
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_IDENTIFIERS")), QStringLiteral("0"));
}

TEST_F(StoredUnits, CreateCommitsTheSessionsWork) {
  conn.setAutoCommit(false);
  run(QStringLiteral("INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (50, 'QA', 'TOKYO')"));
  run(QStringLiteral("CREATE PROCEDURE AFTER_QA IS BEGIN NULL; END;"));
  conn.rollback();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT WHERE DEPTNO = 50")), QStringLiteral("1"));
  // the commit comes before the statement runs, even when it then fails
  run(QStringLiteral("INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (60, 'QA2', 'OSAKA')"));
  EXPECT_EQ(oraOf(QStringLiteral("CREATE PROCEDURE AFTER_QA IS BEGIN NULL; END;")), 955);
  conn.rollback();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT WHERE DEPTNO = 60")), QStringLiteral("1"));
  // DEBUG before BODY still compiles the body alone
  run(QStringLiteral("CREATE PACKAGE K1 IS PROCEDURE A; END;"));
  run(QStringLiteral("CREATE PACKAGE BODY K1 IS PROCEDURE A IS BEGIN NULL END; END;"));
  EXPECT_EQ(run(QStringLiteral("ALTER PACKAGE K1 COMPILE DEBUG BODY")), 24344);
  EXPECT_EQ(status(QStringLiteral("K1"), QStringLiteral("PACKAGE")), QStringLiteral("VALID"));
}

// A store an older program made lacks the views added since: reopening it
// adds them, and the columns added to its tables; objects it recorded without
// ORACLE_MAINTAINED get it (Database Reference, ALL_OBJECTS: 'Y' for objects
// Oracle's own scripts made, 'N' otherwise).
TEST(SampleStoreUpgrade, OlderStoreGetsNewViewsAndColumns) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  sim::ServerSettings st;
  st.storeFolder = home.path() + QStringLiteral("/sample");
  {
    auto server = sim::makeSampleServer(st);
    server->execNative(QStringLiteral("DROP VIEW ALL_TYPE_ATTRS; DROP VIEW USER_TYPE_ATTRS; DROP TABLE DBA_TYPE_ATTRS; "
                                      "DROP VIEW ALL_TRIGGER_COLS; DROP VIEW USER_TRIGGER_COLS; ALTER TABLE DBA_TRIGGER_COLS DROP COLUMN COLUMN_USAGE; "
                                      "UPDATE DBA_OBJECTS SET ORACLE_MAINTAINED = NULL"));
  }
  auto server = sim::makeSampleServer(st);
  ASSERT_TRUE(server->reopened());
  sim::Server::registerDatabase(QStringLiteral("UPGRADED"), server);
  Connection c;
  test::logonTo(c, QStringLiteral("UPGRADED"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  Query q(&c);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("CREATE TYPE PAIR_T AS OBJECT (A NUMBER, B DATE)"));
  q.execute();
  q.setSQL(QStringLiteral("CREATE TRIGGER EMP_U BEFORE UPDATE ON EMP FOR EACH ROW BEGIN :NEW.SAL := :OLD.SAL; END;"));
  q.execute();
  q.setSQL(QStringLiteral("SELECT COUNT(*) FROM ALL_TYPE_ATTRS WHERE TYPE_NAME = 'PAIR_T'"));
  q.open();
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("2"));
  q.close();
  q.setSQL(QStringLiteral("SELECT COLUMN_USAGE FROM USER_TRIGGER_COLS WHERE TRIGGER_NAME = 'EMP_U'"));
  q.open();
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("NEW OUT OLD IN"));
  q.close();
  q.setSQL(QStringLiteral("SELECT MAX(ORACLE_MAINTAINED), COUNT(*) - COUNT(ORACLE_MAINTAINED) FROM USER_OBJECTS WHERE OBJECT_NAME = 'EMP' "
                          "OR ORACLE_MAINTAINED IS NULL"));
  q.open();
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("N"));
  EXPECT_EQ(q.field(1).asString(), QStringLiteral("0"));
  q.close();
  c.close();
  sim::Server::unregisterDatabase(QStringLiteral("UPGRADED"));
}
