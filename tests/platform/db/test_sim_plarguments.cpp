// ALL_ARGUMENTS for arguments of composite types: a package's own types show
// as PL/SQL RECORD, PL/SQL TABLE (index-by), TABLE, VARRAY or REF CURSOR with
// TYPE_NAME the package and TYPE_SUBNAME the type; names in a unit are those
// of the unit owner's schema, whoever creates it (Database Reference,
// ALL_ARGUMENTS).
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

TEST_F(SampleDb, PackageTypesInArguments) {
  run(QStringLiteral("CREATE OR REPLACE PACKAGE PKGR IS\n"
                     "  TYPE T_REC IS RECORD (X NUMBER, Y VARCHAR2(10));\n"
                     "  TYPE T_TAB IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n"
                     "  TYPE T_NEST IS TABLE OF VARCHAR2(10);\n"
                     "  TYPE T_ARR IS VARRAY(5) OF NUMBER;\n"
                     "  TYPE T_CUR IS REF CURSOR;\n"
                     "  PROCEDURE RUN_IT(R IN OUT T_REC, T IN T_TAB, N IN T_NEST, A IN T_ARR, C IN OUT T_CUR, D IN DEPT.DNAME%TYPE);\n"
                     "END;"));
  EXPECT_EQ(rows(QStringLiteral("SELECT ARGUMENT_NAME, DATA_TYPE, TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME FROM USER_ARGUMENTS "
                                "WHERE PACKAGE_NAME = 'PKGR' AND OBJECT_NAME = 'RUN_IT' ORDER BY POSITION")),
            QStringList({"R|PL/SQL RECORD|SCOTT|PKGR|T_REC", "T|PL/SQL TABLE|SCOTT|PKGR|T_TAB", "N|TABLE|SCOTT|PKGR|T_NEST",
                         "A|VARRAY|SCOTT|PKGR|T_ARR", "C|REF CURSOR|SCOTT|PKGR|T_CUR", "D|VARCHAR2|||"}));
  // another package's type, named with the package
  run(QStringLiteral("CREATE OR REPLACE PROCEDURE USE_PKGR(T IN PKGR.T_TAB, R OUT PKGR.T_REC) IS BEGIN NULL; END;"));
  EXPECT_EQ(rows(QStringLiteral("SELECT ARGUMENT_NAME, DATA_TYPE, TYPE_OWNER, TYPE_NAME, TYPE_SUBNAME FROM USER_ARGUMENTS "
                                "WHERE OBJECT_NAME = 'USE_PKGR' ORDER BY POSITION")),
            QStringList({"T|PL/SQL TABLE|SCOTT|PKGR|T_TAB", "R|PL/SQL RECORD|SCOTT|PKGR|T_REC"}));
}

// A DBA creating SCOTT's package: NUM_ARR is SCOTT's type, not SYSTEM's.
TEST_F(SampleDb, ArgumentTypesResolveInTheOwnersSchema) {
  run(QStringLiteral("CREATE OR REPLACE TYPE NUM_ARR AS VARRAY(10) OF NUMBER"));
  Connection dba;
  kx::db::test::logonTo(dba, name, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  {
    Query q(&dba);
    q.setSQL(QStringLiteral("CREATE OR REPLACE PACKAGE SCOTT.PKGS IS PROCEDURE P(V IN NUM_ARR, E IN EMP.ENAME%TYPE); END;"));
    q.execute();
  }
  dba.close();
  EXPECT_EQ(rows(QStringLiteral("SELECT ARGUMENT_NAME, DATA_TYPE, TYPE_OWNER, TYPE_NAME FROM USER_ARGUMENTS WHERE PACKAGE_NAME = 'PKGS' ORDER BY POSITION")),
            QStringList({"V|VARRAY|SCOTT|NUM_ARR", "E|VARCHAR2||"}));
}
