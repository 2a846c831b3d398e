// Statements of the materialized view, cluster, materialized view log,
// refresh group, Java, library and directory editors, without widgets.
#include <gtest/gtest.h>

#include "editors/objects/clusterddl.h"
#include "editors/objects/fileobjddl.h"
#include "editors/objects/mviewddl.h"
#include "editors/objects/mvlogddl.h"
#include "editors/objects/refreshddl.h"

using namespace kx::objeditors;

namespace {

MViewDefinition mvDemand() {
  MViewDefinition d;
  d.method = MViewMethod::Fast;
  d.mode = MViewMode::Demand;
  d.startDate = "2024/01/05";
  d.nextDate = "SYSDATE + 1";
  d.query = QStringList{"SELECT DEPTNO, COUNT(*) CNT", "FROM EMP GROUP BY DEPTNO"};
  return d;
}

TEST(MViewDdl, NewMaterializedView) {
  MViewDefinition d = mvDemand();
  d.forUpdate = true;
  d.queryComputation = true;
  EXPECT_EQ(MViewCreateScript("SCOTT.EMP_MV", d, 19000000, MViewFormats{}, {}, {"TABLESPACE USERS"}),
            (QStringList{"CREATE MATERIALIZED VIEW SCOTT.EMP_MV", "TABLESPACE USERS", "REFRESH FAST ON DEMAND",
                         "START WITH TO_DATE('2024/01/05', 'YYYY/MM/DD') NEXT SYSDATE + 1", "FOR UPDATE",
                         "ENABLE ON QUERY COMPUTATION", "AS", "SELECT DEPTNO, COUNT(*) CNT",
                         "FROM EMP GROUP BY DEPTNO", "/"}));
  // ON COMMIT: no schedule, no real-time line; below 12.2 no real-time line either.
  d.mode = MViewMode::Commit;
  EXPECT_EQ(MViewCreateScript("A.M", d, 19000000, MViewFormats{}).mid(1, 2),
            (QStringList{"REFRESH FAST ON COMMIT", "FOR UPDATE"}));
  d.mode = MViewMode::Demand;
  EXPECT_FALSE(MViewCreateScript("A.M", d, 12010002, MViewFormats{}).contains("ENABLE ON QUERY COMPUTATION"));
}

TEST(MViewDdl, StartDates) {
  const MViewFormats f;
  EXPECT_EQ(MViewStartClause("sysdate+1/24", f), "START WITH sysdate+1/24 ");
  EXPECT_EQ(MViewStartClause(" 2024/01/05 ", f), "START WITH TO_DATE('2024/01/05', 'YYYY/MM/DD') ");
  EXPECT_EQ(MViewStartClause("2024/01/05 10:20:30", f),
            "START WITH TO_DATE('2024/01/05 10:20:30', 'YYYY/MM/DD HH24:MI:SS') ");
  EXPECT_EQ(MViewStartClause("  ", f), "");
}

TEST(MViewDdl, AlteredMaterializedView) {
  const MViewDefinition loaded = mvDemand();
  MViewDefinition now = loaded;
  now.nextDate = "SYSDATE + 7";
  EXPECT_FALSE(MViewNeedsCreate(loaded, now));
  EXPECT_EQ(MViewAlterScript("ALTER MATERIALIZED VIEW SCOTT.EMP_MV", loaded, now, 19000000, MViewFormats{}),
            (QStringList{"ALTER MATERIALIZED VIEW SCOTT.EMP_MV", "REFRESH  ON DEMAND",
                         "START WITH TO_DATE('2024/01/05', 'YYYY/MM/DD') NEXT SYSDATE + 7",
                         "DISABLE ON QUERY COMPUTATION", "/"}));
  now.nextDate.clear();
  now.method = MViewMethod::Complete;
  EXPECT_TRUE(MViewNeedsCreate(loaded, now));
  const QStringList s = MViewAlterScript("ALTER MATERIALIZED VIEW A.M", loaded, now, 12010002, MViewFormats{}, {}, -1);
  EXPECT_EQ(s, (QStringList{"ALTER MATERIALIZED VIEW A.M", "MOVE NOCOMPRESS", "/", "ALTER MATERIALIZED VIEW A.M",
                            "REFRESH COMPLETE ON DEMAND",
                            "START WITH TO_DATE('2024/01/05', 'YYYY/MM/DD') NEXT NULL", "/"}));
  MViewDefinition commit = loaded;
  commit.mode = MViewMode::None;
  EXPECT_TRUE(MViewAlterScript("H", commit, commit, 19000000, MViewFormats{}, {}, 1).isEmpty());
  EXPECT_TRUE(MViewQuerySQL(120100, 12010002).contains(", '', '' FROM ALL_MVIEWS A, ALL_TABLES B"));
  EXPECT_EQ(MViewRefreshCall(), "BEGIN DBMS_MVIEW.REFRESH(:LIST); END;");
}

TEST(MViewDdl, ChangedCompressionMovesTheRows) {
  // Stored rows take a new compression only when moved: off before the
  // main ALTER, on after it; nothing without a clause to alter.
  MViewDefinition d;
  d.mode = MViewMode::Demand;
  const QString h = "ALTER MATERIALIZED VIEW A.M";
  const QStringList main{h, "REFRESH  ON DEMAND", "/"};
  struct Case {
    int change;
    int dbVerEx;
    QStringList storage;
    QStringList expected;
  } cases[] = {
      {1, 10020000, {"COMPRESS"}, {h, "COMPRESS", "REFRESH  ON DEMAND", "/", h, "MOVE COMPRESS", "/"}},
      {-1, 10020000, {"NOCOMPRESS"}, {h, "MOVE NOCOMPRESS", "/", h, "NOCOMPRESS", "REFRESH  ON DEMAND", "/"}},
      {0, 10020000, {}, main},
      {1, 9020003, {}, {h, "REFRESH  ON DEMAND", "/", h, "MOVE COMPRESS", "/"}},
      {1, 9020002, {}, main},
      {-1, 9020002, {}, main},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MViewAlterScript(h, d, d, c.dbVerEx, MViewFormats{}, c.storage, c.change), c.expected)
        << c.change << " at " << c.dbVerEx;
  MViewDefinition never = d;
  never.mode = MViewMode::None;
  EXPECT_TRUE(MViewAlterScript(h, never, never, 19000000, MViewFormats{}, {}, -1).isEmpty());
}

TEST(ClusterDdl, IndexCluster) {
  ClusterDefinition d;
  d.columns = {{"DEPTNO", "NUMBER", "2"}, {"Dept Code", "VARCHAR2", "10 CHAR"}, {"部門名称", "NCHAR", "5"}};
  d.size = "2";
  d.sizeUnit = "KB";
  d.cache = false;
  const QStringList s = ClusterCreateScript("SCOTT.EMP_DEPT", d, {"TABLESPACE USERS"});
  EXPECT_EQ(s, (QStringList{"CREATE CLUSTER SCOTT.EMP_DEPT", "(",
                            "    DEPTNO                         NUMBER(2),",
                            "    \"Dept Code\"                    VARCHAR2(10 CHAR),",
                            "    部門名称                       NCHAR(5)",
                            ")", "INDEX", "SIZE 2K", "TABLESPACE USERS", "NOCACHE", "/"}));
  // Types start at display column 36; a name of 31 columns or more gets one blank.
  EXPECT_EQ(s[2].indexOf("NUMBER"), 35);
  EXPECT_EQ(ClusterKeyLine({QString(31, 'A'), "DATE", ""}), "    " + QString(31, 'A') + " DATE,");
}

TEST(ClusterDdl, HashClusterAlterAndChecks) {
  ClusterDefinition d;
  d.hash = true;
  d.hashIs = "MOD(ID, 101)";
  d.columns = {{"ID", "NUMBER", ""}};
  d.size = "600";
  d.sizeUnit = "B";
  EXPECT_EQ(ClusterCreateScript("A.C", d, {}, false),
            (QStringList{"CREATE CLUSTER A.C", "(", "    ID                             NUMBER", ")",
                         "HASH IS MOD(ID, 101)", "SIZE 600", "/"}));
  d.hashKeys = "100";
  EXPECT_EQ(ClusterCreateScript("A.C", d, {}, false)[4], "HASHKEYS 100 HASH IS MOD(ID, 101)");
  ClusterDefinition now = d;
  now.cache = true;
  EXPECT_FALSE(ClusterNeedsCreate(d, now));  // CACHE alone is altered
  EXPECT_EQ(ClusterAlterScript("ALTER CLUSTER A.C", d, now), (QStringList{"ALTER CLUSTER A.C", "CACHE", "/"}));
  now.size = "4";
  now.sizeUnit = "KB";
  EXPECT_EQ(ClusterAlterScript("ALTER CLUSTER A.C", d, now),
            (QStringList{"ALTER CLUSTER A.C", "SIZE 4K", "CACHE", "/"}));
  now.hashKeys = "200";
  EXPECT_TRUE(ClusterNeedsCreate(d, now));
  EXPECT_TRUE(ClusterAlterScript("H", d, d).isEmpty());

  int row = -1, col = -1;
  EXPECT_EQ(ClusterCheckColumns({{"", "", ""}}, &row, &col), "クラスタキー列を１つ以上指定して下さい。");
  EXPECT_EQ(ClusterCheckColumns({{"A", "NUMBER", ""}, {"", "DATE", ""}}, &row, &col), "列の名前を指定して下さい。");
  EXPECT_EQ(row, 1);
  EXPECT_EQ(ClusterCheckColumns({{"A", "", ""}}, &row, &col), "列の型を指定して下さい。");
  EXPECT_EQ(col, 1);
  EXPECT_EQ(ClusterCheckColumns({{"A", "RAW", ""}}, &row, &col), "列の長さを指定して下さい。");
  EXPECT_EQ(col, 2);
  EXPECT_EQ(ClusterCheckColumns({{"A", "NUMBER", ""}, {"", "", ""}}, &row, &col), "");
}

TEST(MViewLogDdl, LogFrom12201) {
  MViewLogDefinition d;
  d.primaryKey = true;
  d.rowid = true;
  d.sequence = true;
  d.filterColumns = "SAL,COMM";
  d.newValues = true;
  EXPECT_EQ(MViewLogCreateScript("SCOTT.EMP", d, 120200, 12020001, {"TABLESPACE USERS"}),
            (QStringList{"CREATE MATERIALIZED VIEW LOG ON SCOTT.EMP", "TABLESPACE USERS",
                         "WITH PRIMARY KEY, ROWID, SEQUENCE", "(SAL,COMM)", "INCLUDING NEW VALUES", "/"}));
  MViewLogDefinition none;
  none.filterColumns = "SAL";
  EXPECT_EQ(MViewLogCreateScript("A.T", none, 190000, 19000000),
            (QStringList{"CREATE MATERIALIZED VIEW LOG ON A.T", "EXCLUDING NEW VALUES", "/"}));
  MViewLogDefinition old;
  old.keyIndex = 2;
  old.sequence = true;
  EXPECT_EQ(MViewLogCreateScript("A.T", old, 120100, 12010002),
            (QStringList{"CREATE MATERIALIZED VIEW LOG ON A.T", "WITH PRIMARY KEY, ROWID", "/"}));
  EXPECT_EQ(MViewLogCreateScript("A.T", old, 73400, 7030400), (QStringList{"CREATE MATERIALIZED VIEW LOG ON A.T", "/"}));
  const QString f = MViewLogFilterColumnsSQL();
  EXPECT_TRUE(f.contains("L.TABLE_NAME = :LOGTABLE"));
  EXPECT_TRUE(f.contains("ALL_CONS_COLUMNS"));
  EXPECT_FALSE(f.contains("MLOG$_"));
  EXPECT_EQ(MViewLogDropStatement("SCOTT", "EMP"), "DROP MATERIALIZED VIEW LOG ON SCOTT.EMP");
}

TEST(RefreshDdl, MakeBlockAndLoadedNextDate) {
  const QString next = RefreshNextDateExpression("2024/01/05 10:20:30", "YYYY/MM/DD", "HH24:MI:SS");
  EXPECT_EQ(next, "TO_DATE('2024/01/05 10:20:30', 'YYYY/MM/DD HH24:MI:SS')");
  EXPECT_EQ(RefreshNextDateExpression("2024/01/05", "YYYY/MM/DD", "HH24:MI:SS"), "TO_DATE('2024/01/05', 'YYYY/MM/DD')");
  RefreshGroupDefinition d;
  d.name = "SCOTT.GRP1";
  d.members = {"SCOTT.EMP_MV", "SCOTT.dept mv"};
  d.nextDate = next;
  d.interval = "SYSDATE + 1";
  d.refreshAfterErrors = true;
  EXPECT_EQ(RefreshGroupMakeScript(d),
            (QStringList{"BEGIN", "  SYS.DBMS_REFRESH.MAKE(", "    'SCOTT.GRP1',", "    'SCOTT.EMP_MV, SCOTT.\"dept mv\"',",
                         "    TO_DATE('2024/01/05 10:20:30', 'YYYY/MM/DD HH24:MI:SS'),", "    'SYSDATE + 1',",
                         "    FALSE,", "    TRUE,", "    0,", "    NULL,", "    FALSE,", "    TRUE", "  );", "END;"}));
  d.nextDate.clear();
  d.interval.clear();
  const QStringList blank = RefreshGroupMakeScript(d);
  EXPECT_EQ(blank[4], "    NULL,");
  EXPECT_EQ(blank[5], "    '',");
}

TEST(RefreshDdl, ExistingGroupChangesInPlace) {
  RefreshGroupDefinition d;
  d.name = "SCOTT.GRP1";
  d.members = {"SCOTT.B_MV", "SCOTT.C_MV"};
  d.interval = "SYSDATE + 1";
  d.rollbackSegment = "RBS1";
  EXPECT_EQ(RefreshGroupChangeScript("SCOTT.GRP1", {"SCOTT.A_MV", "SCOTT.B_MV"}, d),
            (QStringList{"BEGIN",
                         "  SYS.DBMS_REFRESH.SUBTRACT(name => 'SCOTT.GRP1', list => 'SCOTT.A_MV', lax => TRUE);",
                         "  SYS.DBMS_REFRESH.ADD(name => 'SCOTT.GRP1', list => 'SCOTT.C_MV', lax => TRUE);",
                         "  SYS.DBMS_REFRESH.CHANGE(", "    name => 'SCOTT.GRP1',", "    next_date => NULL,",
                         "    interval => 'SYSDATE + 1',", "    implicit_destroy => FALSE,",
                         "    rollback_seg => 'RBS1',", "    push_deferred_rpc => FALSE,",
                         "    refresh_after_errors => FALSE", "  );", "END;"}));
  EXPECT_EQ(RefreshGroupDestroyBlock("SCOTT", "GRP1"), "BEGIN SYS.DBMS_REFRESH.DESTROY('SCOTT.GRP1');END;");
  EXPECT_EQ(RefreshGroupRefreshBlock("SCOTT", "g'1"), "BEGIN SYS.DBMS_REFRESH.REFRESH('SCOTT.\"g''1\"');COMMIT;END;");
}

TEST(FileObjDdl, JavaLibraryAndDirectory) {
  EXPECT_EQ(JavaClassCreateScript(false, true, "APP", "CLASS_DIR", "Hello.class"),
            (QStringList{"CREATE OR REPLACE AND COMPILE JAVA CLASS SCHEMA APP", "USING BFILE (CLASS_DIR, 'Hello.class')",
                         "/"}));
  EXPECT_EQ(JavaClassCreateScript(true, false, "", "CLASS_DIR", "Hello.class")[0], "CREATE JAVA CLASS ");
  EXPECT_EQ(JavaResourceCreateScript(false, "APP.HELLO_RES", "CLASS_DIR", "Hello.class"),
            (QStringList{"CREATE OR REPLACE JAVA RESOURCE NAMED APP.HELLO_RES",
                         "USING BFILE (CLASS_DIR, 'Hello.class')", "/"}));
  EXPECT_EQ(LibraryCreateScript(false, "APP.EXTLIB", "/u01/lib/libext.so"),
            (QStringList{"CREATE OR REPLACE LIBRARY APP.EXTLIB", "AS '/u01/lib/libext.so'", "/"}));
  EXPECT_EQ(LibraryQuerySQL(120100, "O'S", "L"),
            "SELECT FILE_SPEC FROM ALL_LIBRARIES WHERE OWNER = 'O''S' AND LIBRARY_NAME = 'L'");
  EXPECT_EQ(DirectoryCreateScript(false, false, "DATA_DIR", "/u01/data"),
            (QStringList{"CREATE OR REPLACE DIRECTORY DATA_DIR", "AS '/u01/data'", "/"}));
  EXPECT_EQ(DirectoryCreateScript(true, false, "D", "/it's")[1], "AS '/it''s'");
  // The managed service: the name as a string literal, never an identifier.
  EXPECT_EQ(DirectoryCreateScript(true, true, "DATA_DIR", ""),
            (QStringList{"BEGIN", "  RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY('DATA_DIR');", "END;", "/"}));
  EXPECT_EQ(DirectoryCreateScript(false, true, "x');DROP", "")[1],
            "  RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY('x'');DROP');");
  EXPECT_EQ(DirectoryDropStatement("DATA_DIR"), "DROP DIRECTORY DATA_DIR");
  EXPECT_EQ(JavaDropStatement(true, "APP", "Hello"), "DROP JAVA RESOURCE APP.\"Hello\"");
}

}  // namespace
