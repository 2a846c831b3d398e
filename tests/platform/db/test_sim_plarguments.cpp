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

// Before 18c a composite argument is followed by rows for its parts one
// DATA_LEVEL deeper: a record's fields and an object's attributes with their
// index as POSITION, a collection's element as POSITION 1 without a name;
// from 18c there is one row per argument (Database Reference 12.2 and 18c,
// ALL_ARGUMENTS: DATA_LEVEL, POSITION).
TEST(SimArguments, CompositeArgumentsAreExpandedBefore18c) {
  const struct {
    const char* version;
    QStringList expected;   // POSITION|SEQUENCE|DATA_LEVEL|ARGUMENT_NAME|DATA_TYPE|DATA_LENGTH|DATA_PRECISION|DATA_SCALE
  } cases[] = {
      {"12.1.0.2.0",
       {"1|1|0|R|PL/SQL RECORD|||", "1|2|1|X|NUMBER|||", "2|3|1|Y|VARCHAR2|10||", "2|4|0|N|TABLE|||", "1|5|1||VARCHAR2|10||",
        "3|6|0|O|OBJECT|||", "1|7|1|PX|NUMBER|||", "2|8|1|PY|NUMBER||5|2", "4|9|0|E|PL/SQL RECORD|||", "1|10|1|DEPTNO|NUMBER||2|0",
        "2|11|1|DNAME|VARCHAR2|14||", "3|12|1|LOC|VARCHAR2|13||"}},
      {"19.0.0.0.0", {"1|1|0|R|PL/SQL RECORD|||", "2|2|0|N|TABLE|||", "3|3|0|O|OBJECT|||", "4|4|0|E|PL/SQL RECORD|||"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    sim::ServerSettings st;
    st.version = QString::fromLatin1(c.version);
    auto s = sim::makeSampleServer(st);
    sim::Server::registerDatabase(QStringLiteral("ARGS"), s);
    {
      Connection conn;
      kx::db::test::logonTo(conn, QStringLiteral("ARGS"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
      auto run = [&conn](const QString& sql) {
        Query q(&conn);
        q.setExpansion(false);
        q.setSQL(sql);
        q.execute();
      };
      run(QStringLiteral("CREATE OR REPLACE TYPE POINT_T AS OBJECT (PX NUMBER, PY NUMBER(5,2))"));
      run(QStringLiteral("CREATE OR REPLACE PACKAGE PKGX IS\n  TYPE T_REC IS RECORD (X NUMBER, Y VARCHAR2(10));\n  TYPE T_NEST IS TABLE OF VARCHAR2(10);\n"
                         "  PROCEDURE RUN_IT(R IN OUT T_REC, N IN T_NEST, O IN POINT_T, E IN DEPT%ROWTYPE);\nEND;"));
      Query q(&conn);
      q.setExpansion(false);
      q.setSQL(QStringLiteral("SELECT POSITION, SEQUENCE, DATA_LEVEL, ARGUMENT_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE FROM USER_ARGUMENTS "
                              "WHERE PACKAGE_NAME = 'PKGX' AND OBJECT_NAME = 'RUN_IT' ORDER BY SEQUENCE"));
      q.open();
      QStringList got;
      for (; !q.eof(); q.next()) {
        QStringList cols;
        for (int i = 0; i < q.fieldCount(); ++i) cols << q.field(i).asString();
        got << cols.join(u'|');
      }
      EXPECT_EQ(got, c.expected);
      conn.close();
    }
    sim::Server::unregisterDatabase(QStringLiteral("ARGS"));
  }
}
