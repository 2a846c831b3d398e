// The object list actions' statements, command texts and file names.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/objactionlogic.h"
#include "common/fileutils.h"
#include "common/objtypes.h"

namespace kx {
namespace {

using namespace objact;  // NOLINT: test file

TEST(ObjActionLogic, DropStatementsPerType) {
  const struct {
    int code;
    const char* owner;
    const char* name;
    const char* table;
    DropOptions o;
    const char* expected;
  } rows[] = {
      {otTable, "SCOTT", "EMP", "", {false, true, false, true}, "DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS PURGE"},
      {otTable, "SCOTT", "Emp", "", {}, "DROP TABLE SCOTT.\"Emp\""},
      {otIndex, "SCOTT", "PK_EMP", "", {}, "DROP INDEX SCOTT.PK_EMP"},
      {otPackageBody, "SCOTT", "P", "", {}, "DROP PACKAGE BODY SCOTT.P"},
      {otType, "SCOTT", "T", "", {false, false, true, false}, "DROP TYPE SCOTT.T FORCE"},
      {otCluster, "SCOTT", "C", "", {false, true, false, false}, "DROP CLUSTER SCOTT.C"},
      {otCluster, "SCOTT", "C", "", {true, true, false, false}, "DROP CLUSTER SCOTT.C INCLUDING TABLES CASCADE CONSTRAINTS"},
      {otSynonym, "PUBLIC", "S", "", {}, "DROP PUBLIC SYNONYM S"},
      {otSynonym, "SCOTT", "S", "", {}, "DROP SYNONYM SCOTT.S"},
      {otMViewLog, "SCOTT", "EMP", "", {}, "DROP MATERIALIZED VIEW LOG ON SCOTT.EMP"},
      {otDBLink, "PUBLIC", "L.X.COM", "", {}, "DROP PUBLIC DATABASE LINK L.X.COM"},
      {otDBLink, "SCOTT", "L", "", {}, "DROP DATABASE LINK L"},
      {otDBLink, "SCOTT", "L X", "", {}, "DROP DATABASE LINK \"L X\""},
      {otConstraint, "SCOTT", "FK_1", "EMP", {}, "ALTER TABLE SCOTT.EMP DROP CONSTRAINT FK_1"},
      {otDirectory, "SYS", "D", "", {}, "DROP DIRECTORY D"},
      {otTablePartition, "SCOTT", "SALES.P1", "", {}, "ALTER TABLE SCOTT.SALES DROP PARTITION P1"},
      {otIndexPartition, "SCOTT", "IX.P1", "", {}, "ALTER INDEX SCOTT.IX DROP PARTITION P1"},
      {otTableSubpartition, "SCOTT", "SALES.SP1", "", {}, "ALTER TABLE SCOTT.SALES DROP SUBPARTITION SP1"},
      // A name cannot add to the statement.
      {otView, "SCOTT", "V; DROP USER X", "", {}, "DROP VIEW SCOTT.\"V; DROP USER X\""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.expected);
    const DropStatement d = BuildDropStatement(r.code, QString::fromUtf8(r.owner), QString::fromUtf8(r.name),
                                               QString::fromUtf8(r.table), r.o, QStringLiteral("SCOTT"));
    EXPECT_EQ(d.kind, DropKind::Statement);
    EXPECT_EQ(d.sql, QString::fromUtf8(r.expected));
  }
  // A refresh group's name is bound, and the block commits nothing.
  const DropStatement rg = BuildDropStatement(otRefreshGroup, QStringLiteral("SCOTT"), QStringLiteral("RG'1"), {}, {},
                                              QStringLiteral("SCOTT"));
  EXPECT_EQ(rg.sql, QStringLiteral("BEGIN SYS.DBMS_REFRESH.DESTROY(:NAME); END;"));
  EXPECT_EQ(rg.binds, QStringList{QStringLiteral("SCOTT.\"RG'1\"")});
  EXPECT_FALSE(rg.sql.contains(QStringLiteral("COMMIT")));
  EXPECT_EQ(BuildDropStatement(otDBLink, QStringLiteral("HR"), QStringLiteral("L"), {}, {}, QStringLiteral("SCOTT")).kind,
            DropKind::OtherUsersLink);
  EXPECT_EQ(BuildDropStatement(otColumn, QStringLiteral("SCOTT"), QStringLiteral("C"), {}, {}, QStringLiteral("SCOTT")).kind,
            DropKind::NoStatement);
}

TEST(ObjActionLogic, RenameAndCompileTexts) {
  EXPECT_EQ(BuildRenameStatement(QStringLiteral("EMP"), QStringLiteral("EMP2")), QStringLiteral("RENAME EMP TO EMP2"));
  EXPECT_EQ(BuildRenameStatement(QStringLiteral("EMP"), QStringLiteral("a\"b")), QStringLiteral("RENAME EMP TO \"a\"\"b\""));
  for (int code : {otTable, otView, otSequence, otSynonym}) EXPECT_TRUE(IsRenameableType(code));
  for (int code : {otIndex, otProcedure, otTrigger}) EXPECT_FALSE(IsRenameableType(code));
  EXPECT_EQ(BuildCompileStatement(otPackageBody, QStringLiteral("SCOTT"), QStringLiteral("P"), 190000),
            QStringLiteral("ALTER PACKAGE SCOTT.P COMPILE BODY"));
  EXPECT_EQ(BuildCompileStatement(otType, QStringLiteral("SCOTT"), QStringLiteral("T"), 190000),
            QStringLiteral("ALTER TYPE SCOTT.T COMPILE SPECIFICATION"));
  EXPECT_EQ(BuildCompileStatement(otJavaClass, QStringLiteral("SCOTT"), QStringLiteral("J"), 190000),
            QStringLiteral("ALTER JAVA CLASS  SCOTT.J COMPILE"));
  EXPECT_EQ(BuildCompileStatement(otTrigger, QStringLiteral("SCOTT"), QStringLiteral("TR"), 70200), QString());
  EXPECT_EQ(BuildCompileStatement(otTrigger, QStringLiteral("SCOTT"), QStringLiteral("TR"), 70300),
            QStringLiteral("ALTER TRIGGER SCOTT.TR COMPILE"));
  EXPECT_EQ(BuildCompileStatement(otTable, QStringLiteral("SCOTT"), QStringLiteral("EMP"), 190000), QString());
  EXPECT_TRUE(IsObjectGoneError(QStringLiteral("ORA-00942: table or view does not exist")));
  EXPECT_FALSE(IsObjectGoneError(QStringLiteral("ORA-02449: unique/primary keys in table referenced by foreign keys")));
}

TEST(ObjActionLogic, CommandPlaceholders) {
  const QStringList oneil{QStringLiteral("O'Neil"), QStringLiteral("SCOTT"), QStringLiteral("TABLE"), QStringLiteral("x"),
                          QStringLiteral("y")};
  const QStringList emp{QStringLiteral("Emp"), QStringLiteral("Sales"), QStringLiteral("PACKAGE BODY")};
  const struct {
    const char* sql;
    const QStringList* cells;
    const char* expected;
  } rows[] = {
      {"DROP TABLE &OWNER.&NAME", &oneil, "DROP TABLE SCOTT.\"O'Neil\""},
      {"SELECT * FROM T WHERE N = '&NAME'", &oneil, "SELECT * FROM T WHERE N = 'O''Neil'"},
      {"drop table &owner.&name", &oneil, "drop table SCOTT.\"O'Neil\""},
      {"ANALYZE &TYPE &0", &oneil, "ANALYZE TABLE \"O'Neil\""},
      // Five columns: &4 is the fifth column, &5 stays as written.
      {"SELECT '&4', '&5' FROM DUAL", &oneil, "SELECT 'y', '&5' FROM DUAL"},
      {"DROP TABLE &OWNER.&NAME", &emp, "DROP TABLE \"Sales\".\"Emp\""},
      {"SELECT '&NAME' FROM DUAL", &emp, "SELECT 'Emp' FROM DUAL"},
      {"SELECT \"&OWNER\".\"&NAME\" FROM DUAL", &emp, "SELECT \"Sales\".\"Emp\" FROM DUAL"},
      {"ALTER &TYPE &1.&0 COMPILE", &emp, "ALTER PACKAGE BODY \"Sales\".\"Emp\" COMPILE"},
      // A value is never read again for placeholders.
      {"SELECT '&NAME', '&1' FROM DUAL", new QStringList{QStringLiteral("&1"), QStringLiteral("S")}, "SELECT '&1', 'S' FROM DUAL"},
      {"A & B", &oneil, "A & B"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.sql);
    EXPECT_EQ(SubstituteCommand(QString::fromUtf8(r.sql), *r.cells), QString::fromUtf8(r.expected));
  }
  delete rows[9].cells;
}

TEST(ObjActionLogic, FileNamesFromHostileObjectNamesStayInside) {
  QTemporaryDir dir;
  const QString base = dir.path() + QStringLiteral("/out/");
  const struct {
    QStringList parts;
  } rows[] = {
      {{QStringLiteral("../x")}},
      {{QStringLiteral("a/b")}},
      {{QStringLiteral("\"Q\"\"T\"")}},
      {{QStringLiteral("..")}},
      {{QStringLiteral("SCOTT"), QStringLiteral(".."), QStringLiteral("..")}},
      {{QStringLiteral("..\\..\\etc"), QStringLiteral("passwd")}},
      {{QStringLiteral("a\nb\x01")}},
      {{QString()}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.parts.join(QLatin1Char('|')).toStdString());
    const QString path = JoinInside(base, r.parts);
    EXPECT_TRUE(IsPathInside(base, path)) << path.toStdString();
    EXPECT_EQ(QDir::cleanPath(path).count(QLatin1Char('/')) - QDir::cleanPath(base).count(QLatin1Char('/')),
              r.parts.size());
    EXPECT_FALSE(path.contains(QLatin1Char('\n')));
  }
  EXPECT_EQ(SafeFileNamePart(QStringLiteral("a/b")), QStringLiteral("a_b"));
  EXPECT_EQ(SafeFileNamePart(QStringLiteral("..")), QStringLiteral("_.."));
  EXPECT_FALSE(IsPathInside(base, base + QStringLiteral("../y")));
}

TEST(ObjActionLogic, NumberedFilesNeverOverwrite) {
  QTemporaryDir dir;
  auto touch = [&](const QString& n) {
    QFile f(dir.path() + QLatin1Char('/') + n);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  EXPECT_EQ(QFileInfo(NumberedSourceFile(dir.path(), QStringLiteral("EMP"))).fileName(), QStringLiteral("EMP_00.sql"));
  for (int i = 0; i < 5; ++i) touch(QStringLiteral("EMP_%1.sql").arg(i, 2, 10, QLatin1Char('0')));
  EXPECT_EQ(QFileInfo(NumberedSourceFile(dir.path(), QStringLiteral("EMP"))).fileName(), QStringLiteral("EMP_05.sql"));
  QFile::remove(dir.path() + QStringLiteral("/EMP_02.sql"));
  touch(QStringLiteral("emp_02.SQL"));  // names compare without regard to case
  EXPECT_EQ(QFileInfo(NumberedSourceFile(dir.path(), QStringLiteral("EMP"))).fileName(), QStringLiteral("EMP_05.sql"));
  for (int i = 0; i < 101; ++i) touch(QStringLiteral("EMP_%1.sql").arg(i, 2, 10, QLatin1Char('0')));
  EXPECT_EQ(QFileInfo(NumberedSourceFile(dir.path(), QStringLiteral("EMP"))).fileName(), QStringLiteral("EMP_101.sql"));
}

TEST(ObjActionLogic, TraceFileNamesByVersion) {
  EXPECT_EQ(TraceFileBaseName(QStringLiteral("ORCL"), QStringLiteral(" 4711 "), 190000), QStringLiteral("ORCL_ora_4711"));
  EXPECT_EQ(TraceFileBaseName(QStringLiteral("ORCL"), QStringLiteral("123"), 80107), QStringLiteral("ora00123"));
  EXPECT_EQ(TraceFileBaseName(QStringLiteral("ORCL"), QStringLiteral("7B"), 80005), QStringLiteral("ora00123"));
  EXPECT_EQ(TraceFileBaseName(QStringLiteral("ORCL"), QStringLiteral("x"), 80107), QStringLiteral("ora00000"));
}

TEST(ObjActionLogic, PartitionKindsAndMaintenanceTexts) {
  EXPECT_EQ(PartitionKind(QStringLiteral("RANGE"), QStringLiteral("HASH")), 6);
  EXPECT_EQ(PartitionKind(QStringLiteral("range "), QStringLiteral("NONE")), 1);
  EXPECT_EQ(PartitionKind(QStringLiteral("LIST"), QStringLiteral("LIST")), 8);
  EXPECT_EQ(PartitionKind(QStringLiteral("HASH"), QString()), 3);
  EXPECT_EQ(PartitionKind(QStringLiteral("SYSTEM"), QString()), 0);
  EXPECT_EQ(BuildConstraintStatement(true, QStringLiteral("SCOTT"), QStringLiteral("EMP"), QStringLiteral("fk x"), true),
            QStringLiteral("ALTER TABLE SCOTT.EMP ENABLE NOVALIDATE CONSTRAINT \"fk x\""));
  EXPECT_EQ(BuildConstraintStatement(false, QStringLiteral("SCOTT"), QStringLiteral("EMP"), QStringLiteral("FK"), true),
            QStringLiteral("ALTER TABLE SCOTT.EMP DISABLE CONSTRAINT FK CASCADE"));
  EXPECT_EQ(BuildMonitoringStatement(QStringLiteral("SCOTT"), QStringLiteral("PK_EMP"), false),
            QStringLiteral("ALTER INDEX SCOTT.PK_EMP NOMONITORING USAGE"));
  EXPECT_EQ(BuildMonitoringStatement(QStringLiteral("SCOTT"), QStringLiteral("HR.EMP_IX"), true),
            QStringLiteral("ALTER INDEX SCOTT.\"HR.EMP_IX\" MONITORING USAGE"));
  EXPECT_DOUBLE_EQ(FragmentRatio(25, 200), 0.12);
  EXPECT_DOUBLE_EQ(FragmentRatio(5, 0), 0);
}

}  // namespace
}  // namespace kx
