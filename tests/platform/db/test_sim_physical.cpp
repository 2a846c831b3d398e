// Physical attributes and storage clauses of CREATE and ALTER on the
// stand-in: what Oracle applies reads back from the dictionary views, what
// Oracle rejects ends with Oracle's error and changes nothing, and what the
// stand-in cannot do is refused as not supported.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

class Physical : public SampleDb {
 protected:
  void SetUp() override {
    SampleDb::SetUp();
    server->grantSystemPrivilege(QStringLiteral("SCOTT"), QStringLiteral("CREATE MATERIALIZED VIEW"));
    for (const char* s : {"CREATE TABLE PT (ID NUMBER PRIMARY KEY, N VARCHAR2(10))", "CREATE INDEX PT_N ON PT (N)"}) run(QString::fromUtf8(s));
  }
  QString row(const QString& sql) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.open();
    if (q.eof()) return QStringLiteral("<no row>");
    QStringList f;
    for (int i = 0; i < q.fieldCount(); ++i) f << (q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
    return f.join(u'|');
  }
};

// The statement, and either Oracle's error or the row the query then reads.
struct AttrCase {
  const char* sql;
  int error;             // -1: refused, whichever error Oracle's parser picks
  const char* query;     // read after success
  const char* expected;
};

const char* const kTableRow = "SELECT PCT_FREE, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, BUFFER_POOL, LOGGING, COMPRESSION, TRIM(CACHE), TRIM(DEGREE) "
                              "FROM USER_TABLES WHERE TABLE_NAME = 'PT'";
const char* const kIndexRow = "SELECT PCT_FREE, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, BUFFER_POOL, LOGGING, COMPRESSION, TRIM(DEGREE), STATUS "
                              "FROM USER_INDEXES WHERE INDEX_NAME = 'PT_N'";

}  // namespace

TEST_F(Physical, AlterTableAppliesWhatOracleAppliesAndRefusesTheRest) {
  const std::vector<AttrCase> cases = {
      // defaults of a new table in a locally managed tablespace
      {"ALTER TABLE PT LOGGING", 0, kTableRow, "10|1|255|65536|DEFAULT|YES|DISABLED|N|1"},
      {"ALTER TABLE PT PCTFREE 20 INITRANS 4", 0, kTableRow, "20|4|255|65536|DEFAULT|YES|DISABLED|N|1"},
      // MAXTRANS is accepted and has no effect: every segment allows 255
      {"ALTER TABLE PT MAXTRANS 100", 0, kTableRow, "20|4|255|65536|DEFAULT|YES|DISABLED|N|1"},
      {"ALTER TABLE PT STORAGE (BUFFER_POOL KEEP)", 0, kTableRow, "20|4|255|65536|KEEP|YES|DISABLED|N|1"},
      {"ALTER TABLE PT NOLOGGING COMPRESS CACHE PARALLEL 4", 0, kTableRow, "20|4|255|65536|KEEP|NO|ENABLED|Y|4"},
      {"ALTER TABLE PT NOCOMPRESS NOCACHE NOPARALLEL", 0, kTableRow, "20|4|255|65536|KEEP|NO|DISABLED|N|1"},
      // the first extent is made once, at creation or by a move
      {"ALTER TABLE PT STORAGE (INITIAL 1M)", 2203, nullptr, nullptr},
      {"ALTER TABLE PT MOVE STORAGE (INITIAL 128K)", 0, kTableRow, "20|4|255|131072|KEEP|NO|DISABLED|N|1"},
      // extents of a locally managed tablespace are the tablespace's
      {"ALTER TABLE PT STORAGE (NEXT 1M)", 25150, nullptr, nullptr},
      {"ALTER TABLE PT STORAGE (MAXEXTENTS 120)", 25150, nullptr, nullptr},
      {"ALTER TABLE PT STORAGE (PCTINCREASE 5)", 25150, nullptr, nullptr},
      {"ALTER TABLE PT STORAGE (MINEXTENTS 2)", 25150, nullptr, nullptr},
      {"ALTER TABLE PT STORAGE (FREELIST GROUPS 2)", 2170, nullptr, nullptr},
      {"ALTER TABLE PT STORAGE (COLOR 2)", 2143, nullptr, nullptr},
      {"ALTER TABLE PT PCTFREE 100", 2211, nullptr, nullptr},
      {"ALTER TABLE PT INITRANS 0", 2207, nullptr, nullptr},
      {"ALTER TABLE PT INITRANS 256", 2207, nullptr, nullptr},
  };
  for (const AttrCase& c : cases) {
    const QString before = row(QString::fromUtf8(kTableRow));
    EXPECT_EQ(errorOf(QString::fromUtf8(c.sql)), c.error) << c.sql;
    if (c.query) EXPECT_EQ(row(QString::fromUtf8(c.query)), QString::fromUtf8(c.expected)) << c.sql;
    else EXPECT_EQ(row(QString::fromUtf8(kTableRow)), before) << c.sql;
  }
}

TEST_F(Physical, AlterIndexTakesPctfreeOnlyInARebuild) {
  const std::vector<AttrCase> cases = {
      {"ALTER INDEX PT_N LOGGING", 0, kIndexRow, "10|2|255|65536|DEFAULT|YES|DISABLED|1|VALID"},
      {"ALTER INDEX PT_N PCTFREE 20", 2243, nullptr, nullptr},
      {"ALTER INDEX PT_N INITRANS 5", 0, kIndexRow, "10|5|255|65536|DEFAULT|YES|DISABLED|1|VALID"},
      {"ALTER INDEX PT_N MAXTRANS 100 NOLOGGING PARALLEL 3", 0, kIndexRow, "10|5|255|65536|DEFAULT|NO|DISABLED|3|VALID"},
      {"ALTER INDEX PT_N STORAGE (BUFFER_POOL RECYCLE)", 0, kIndexRow, "10|5|255|65536|RECYCLE|NO|DISABLED|3|VALID"},
      {"ALTER INDEX PT_N PCTUSED 40", 2243, nullptr, nullptr},
      {"ALTER INDEX PT_N COMPRESS", 2243, nullptr, nullptr},
      {"ALTER INDEX PT_N CACHE", 2243, nullptr, nullptr},
      {"ALTER INDEX PT_N STORAGE (INITIAL 1M)", 2203, nullptr, nullptr},
      {"ALTER INDEX PT_N STORAGE (NEXT 1M)", 25150, nullptr, nullptr},
      {"ALTER INDEX PT_N STORAGE (FREELIST GROUPS 2)", 2170, nullptr, nullptr},
      {"ALTER INDEX PT_N REBUILD PCTFREE 20 INITRANS 3 COMPRESS LOGGING NOPARALLEL", 0, kIndexRow, "20|3|255|65536|RECYCLE|YES|ENABLED|1|VALID"},
      {"ALTER INDEX PT_N REBUILD STORAGE (INITIAL 256K) NOCOMPRESS", 0, kIndexRow, "20|3|255|262144|RECYCLE|YES|DISABLED|1|VALID"},
      {"ALTER INDEX PT_N REBUILD PCTUSED 40", 2243, nullptr, nullptr},
      {"ALTER INDEX PT_N REBUILD CACHE", 2243, nullptr, nullptr},
  };
  for (const AttrCase& c : cases) {
    const QString before = row(QString::fromUtf8(kIndexRow));
    EXPECT_EQ(errorOf(QString::fromUtf8(c.sql)), c.error) << c.sql;
    if (c.query) EXPECT_EQ(row(QString::fromUtf8(c.query)), QString::fromUtf8(c.expected)) << c.sql;
    else EXPECT_EQ(row(QString::fromUtf8(kIndexRow)), before) << c.sql;
  }
}

TEST_F(Physical, CreateStatementsKeepTheirAttributes) {
  run(QStringLiteral("CREATE TABLE PT2 (A NUMBER, B VARCHAR2(5)) PCTFREE 5 INITRANS 3 STORAGE (INITIAL 128K BUFFER_POOL KEEP) NOLOGGING CACHE PARALLEL 2"));
  EXPECT_EQ(row(QStringLiteral("SELECT PCT_FREE, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, BUFFER_POOL, LOGGING, TRIM(CACHE), TRIM(DEGREE) FROM USER_TABLES "
                               "WHERE TABLE_NAME = 'PT2'")),
            QStringLiteral("5|3|255|131072|KEEP|NO|Y|2"));
  run(QStringLiteral("CREATE INDEX PT2_A ON PT2 (A) PCTFREE 30 INITRANS 4 STORAGE (INITIAL 64K BUFFER_POOL RECYCLE) NOLOGGING COMPRESS"));
  EXPECT_EQ(row(QStringLiteral("SELECT PCT_FREE, INI_TRANS, INITIAL_EXTENT, BUFFER_POOL, LOGGING, COMPRESSION FROM USER_INDEXES WHERE INDEX_NAME = 'PT2_A'")),
            QStringLiteral("30|4|65536|RECYCLE|NO|ENABLED"));
  // a key's index takes the attributes of its USING INDEX clause
  run(QStringLiteral("CREATE TABLE PT4 (A NUMBER CONSTRAINT PT4_PK PRIMARY KEY USING INDEX PCTFREE 5 INITRANS 4 STORAGE (INITIAL 128K) NOLOGGING, B NUMBER)"));
  run(QStringLiteral("ALTER TABLE PT4 ADD CONSTRAINT PT4_UK UNIQUE (B) USING INDEX PCTFREE 0 STORAGE (BUFFER_POOL KEEP)"));
  EXPECT_EQ(row(QStringLiteral("SELECT PCT_FREE, INI_TRANS, INITIAL_EXTENT, LOGGING, BUFFER_POOL FROM USER_INDEXES WHERE INDEX_NAME = 'PT4_PK'")),
            QStringLiteral("5|4|131072|NO|DEFAULT"));
  EXPECT_EQ(row(QStringLiteral("SELECT PCT_FREE, INI_TRANS, INITIAL_EXTENT, LOGGING, BUFFER_POOL FROM USER_INDEXES WHERE INDEX_NAME = 'PT4_UK'")),
            QStringLiteral("0|2|65536|YES|KEEP"));
  const std::vector<std::pair<const char*, int>> refused = {
      {"CREATE INDEX PT2_B ON PT2 (B) PCTUSED 40", 2158},
      {"CREATE INDEX PT2_B ON PT2 (B) CACHE", 2158},
      {"CREATE INDEX PT2_B ON PT2 (B) PCTFREE 100", 974},
      {"CREATE INDEX PT2_B ON PT2 (B) INITRANS 300", 2207},
      {"CREATE TABLE PT3 (A NUMBER) PCTFREE 100", 2211},
      {"CREATE TABLE PT3 (A NUMBER) INITRANS 0", 2207},
      {"CREATE TABLE PT3 (A NUMBER) STORAGE (COLOR 2)", 2143},
      {"CREATE TABLE PT3 (A NUMBER) PCTFREE 60 PCTUSED 50", 4000},
      {"CREATE TABLE PT3 (A NUMBER) NOLOGGING 5", 922},
      {"CREATE TABLE PT3 (A NUMBER) FROB", 922},
  };
  for (const auto& [sql, code] : refused) EXPECT_EQ(errorOf(QString::fromUtf8(sql)), code) << sql;
  // a temporary table takes TABLESPACE of its segment attributes and nothing else
  EXPECT_NE(errorOf(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE PT5 (A NUMBER) ON COMMIT DELETE ROWS PCTFREE 20")), 0);
  run(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE PT5 (A NUMBER) ON COMMIT DELETE ROWS"));
  EXPECT_NE(errorOf(QStringLiteral("ALTER TABLE PT5 STORAGE (BUFFER_POOL KEEP)")), 0);
  EXPECT_NE(errorOf(QStringLiteral("ALTER TABLE PT5 NOLOGGING")), 0);
  EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME IN ('PT2_B', 'PT3')")), QStringLiteral("0"));
  EXPECT_EQ(row(QStringLiteral("SELECT PCT_FREE, LOGGING FROM USER_TABLES WHERE TABLE_NAME = 'PT5'")).section(u'|', 1), QStringLiteral("NO"));
}

TEST_F(Physical, ClustersTakeTheirAttributesAtCreateAndAlter) {
  run(QStringLiteral("CREATE CLUSTER PC (K NUMBER(4)) SIZE 1K PCTFREE 15 PCTUSED 50 INITRANS 3 STORAGE (INITIAL 128K BUFFER_POOL KEEP) CACHE"));
  const QString q = QStringLiteral("SELECT KEY_SIZE, PCT_FREE, PCT_USED, INI_TRANS, INITIAL_EXTENT, BUFFER_POOL, TRIM(CACHE), TRIM(DEGREE) FROM USER_CLUSTERS "
                                   "WHERE CLUSTER_NAME = 'PC'");
  EXPECT_EQ(row(q), QStringLiteral("1024|15|50|3|131072|KEEP|Y|1"));
  const std::vector<AttrCase> cases = {
      {"ALTER CLUSTER PC SIZE 2K PCTFREE 25 INITRANS 5 NOCACHE PARALLEL 2", 0, nullptr, "2048|25|50|5|131072|KEEP|N|2"},
      {"ALTER CLUSTER PC STORAGE (BUFFER_POOL RECYCLE)", 0, nullptr, "2048|25|50|5|131072|RECYCLE|N|2"},
      {"ALTER CLUSTER PC STORAGE (INITIAL 1M)", 2203, nullptr, nullptr},
      {"ALTER CLUSTER PC STORAGE (MAXEXTENTS 10)", 25150, nullptr, nullptr},
      {"ALTER CLUSTER PC PCTFREE 60 PCTUSED 50", 4000, nullptr, nullptr},
      {"ALTER CLUSTER PC COMPRESS", -1, nullptr, nullptr},
      {"ALTER CLUSTER PC", 2144, nullptr, nullptr},
      {"ALTER CLUSTER NOPE PCTFREE 5", 943, nullptr, nullptr},
  };
  for (const AttrCase& c : cases) {
    const QString before = row(q);
    const int code = errorOf(QString::fromUtf8(c.sql));
    if (c.error < 0) EXPECT_NE(code, 0) << c.sql;
    else EXPECT_EQ(code, c.error) << c.sql;
    EXPECT_EQ(row(q), c.expected ? QString::fromUtf8(c.expected) : before) << c.sql;
  }
  EXPECT_NE(errorOf(QStringLiteral("CREATE CLUSTER PC2 (K NUMBER) COMPRESS")), 0);
  EXPECT_EQ(errorOf(QStringLiteral("CREATE CLUSTER PC2 (K NUMBER) PCTUSED 100")), 2211);
  EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM USER_CLUSTERS WHERE CLUSTER_NAME = 'PC2'")), QStringLiteral("0"));
}

TEST_F(Physical, MaterializedViewsKeepTheirContainersAttributes) {
  run(QStringLiteral("CREATE MATERIALIZED VIEW PMV PCTFREE 5 INITRANS 2 STORAGE (INITIAL 128K) NOLOGGING CACHE REFRESH COMPLETE ON DEMAND FOR UPDATE "
                     "ENABLE QUERY REWRITE AS SELECT DEPTNO, DNAME FROM DEPT"));
  const QString t = QStringLiteral("SELECT PCT_FREE, INI_TRANS, INITIAL_EXTENT, LOGGING, TRIM(CACHE), TRIM(DEGREE) FROM USER_TABLES WHERE TABLE_NAME = 'PMV'");
  const QString m = QStringLiteral("SELECT REFRESH_METHOD, REFRESH_MODE, UPDATABLE, REWRITE_ENABLED, COMPILE_STATE FROM USER_MVIEWS WHERE MVIEW_NAME = 'PMV'");
  EXPECT_EQ(row(t), QStringLiteral("5|2|131072|NO|Y|1"));
  EXPECT_EQ(row(m), QStringLiteral("COMPLETE|DEMAND|Y|Y|VALID"));
  EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM PMV")), QStringLiteral("4"));
  const std::vector<AttrCase> cases = {
      {"ALTER MATERIALIZED VIEW PMV PCTFREE 20 LOGGING NOCACHE PARALLEL 3", 0, nullptr, "20|2|131072|YES|N|3"},
      {"ALTER MATERIALIZED VIEW PMV STORAGE (INITIAL 1M)", 2203, nullptr, nullptr},
      {"ALTER MATERIALIZED VIEW PMV STORAGE (NEXT 1M)", 25150, nullptr, nullptr},
      {"ALTER MATERIALIZED VIEW PMV INITRANS 0", 2207, nullptr, nullptr},
      {"ALTER MATERIALIZED VIEW PMV FROB", 2243, nullptr, nullptr},
      {"ALTER MATERIALIZED VIEW NOPE PCTFREE 5", 12003, nullptr, nullptr},
  };
  for (const AttrCase& c : cases) {
    const QString before = row(t);
    EXPECT_EQ(errorOf(QString::fromUtf8(c.sql)), c.error) << c.sql;
    EXPECT_EQ(row(t), c.expected ? QString::fromUtf8(c.expected) : before) << c.sql;
  }
  run(QStringLiteral("ALTER MATERIALIZED VIEW PMV REFRESH FORCE ON COMMIT DISABLE QUERY REWRITE"));
  EXPECT_EQ(row(m), QStringLiteral("FORCE|COMMIT|Y|N|VALID"));
  EXPECT_EQ(errorOf(QStringLiteral("CREATE MATERIALIZED VIEW LOG ON DEPT FROB")), 922);
  EXPECT_EQ(errorOf(QStringLiteral("CREATE MATERIALIZED VIEW LOG ON DEPT PCTFREE 100")), 2211);
  EXPECT_EQ(errorOf(QStringLiteral("CREATE MATERIALIZED VIEW LOG ON DEPT PCTFREE 5 TABLESPACE USERS WITH PRIMARY KEY")), 0);
  EXPECT_EQ(errorOf(QStringLiteral("CREATE MATERIALIZED VIEW PMV2 PCTFREE 100 AS SELECT * FROM DEPT")), 2211);
  EXPECT_NE(errorOf(QStringLiteral("CREATE MATERIALIZED VIEW PMV2 FROB AS SELECT * FROM DEPT")), 0);
  EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'PMV2'")), QStringLiteral("0"));
}

TEST_F(Physical, PartitionsTakeTheTablesAttributesAndTheirOwn) {
  run(QStringLiteral("CREATE TABLE PP (ID NUMBER, D DATE) PCTFREE 20 INITRANS 3 NOLOGGING PARTITION BY RANGE (ID) ("
                     "PARTITION P1 VALUES LESS THAN (100), "
                     "PARTITION P2 VALUES LESS THAN (200) PCTFREE 5 STORAGE (INITIAL 1M MAXEXTENTS 50) LOGGING COMPRESS, "
                     "PARTITION P3 VALUES LESS THAN (MAXVALUE) INITRANS 7)"));
  const QString q = QStringLiteral("SELECT PARTITION_NAME, PCT_FREE, INI_TRANS, INITIAL_EXTENT, MAX_EXTENT, LOGGING, COMPRESSION FROM USER_TAB_PARTITIONS "
                                   "WHERE TABLE_NAME = 'PP' ORDER BY PARTITION_POSITION");
  Query qr(&conn);
  qr.setExpansion(false);
  qr.setSQL(q);
  qr.open();
  QStringList got;
  for (; !qr.eof(); qr.next()) {
    QStringList f;
    for (int i = 0; i < qr.fieldCount(); ++i) f << qr.field(i).asString();
    got << f.join(u'|');
  }
  EXPECT_EQ(got, (QStringList{"P1|20|3|8388608|2147483645|NO|DISABLED", "P2|5|3|1048576|50|YES|ENABLED", "P3|20|7|8388608|2147483645|NO|DISABLED"}));
  EXPECT_EQ(row(QStringLiteral("SELECT DEF_PCT_FREE, DEF_INI_TRANS, DEF_LOGGING FROM USER_PART_TABLES WHERE TABLE_NAME = 'PP'")), QStringLiteral("20|3|NO"));
  // a partition changes in place, or when it moves
  const QString p1 = QStringLiteral("SELECT PCT_FREE, INI_TRANS, INITIAL_EXTENT FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'PP' AND PARTITION_NAME = 'P1'");
  run(QStringLiteral("ALTER TABLE PP MODIFY PARTITION P1 PCTFREE 30 INITRANS 9"));
  EXPECT_EQ(row(p1), QStringLiteral("30|9|8388608"));
  EXPECT_EQ(errorOf(QStringLiteral("ALTER TABLE PP MODIFY PARTITION P1 STORAGE (INITIAL 1M)")), 2203);
  EXPECT_EQ(errorOf(QStringLiteral("ALTER TABLE PP MODIFY PARTITION P1 STORAGE (NEXT 1M)")), 25150);
  EXPECT_EQ(errorOf(QStringLiteral("ALTER TABLE PP MODIFY PARTITION NOPE PCTFREE 1")), 2149);
  run(QStringLiteral("ALTER TABLE PP MOVE PARTITION P1 PCTFREE 12 STORAGE (INITIAL 2M)"));
  EXPECT_EQ(row(p1), QStringLiteral("12|9|2097152"));
  run(QStringLiteral("CREATE INDEX PP_IX ON PP (ID) LOCAL"));
  EXPECT_EQ(errorOf(QStringLiteral("ALTER INDEX PP_IX REBUILD PCTFREE 5")), 14086);
  // its partitions rebuild one at a time; in place they keep their PCTFREE
  const QString ip = QStringLiteral("SELECT PCT_FREE, INI_TRANS, TABLESPACE_NAME, STATUS FROM USER_IND_PARTITIONS WHERE INDEX_NAME = 'PP_IX' AND PARTITION_NAME = 'P2'");
  run(QStringLiteral("ALTER TABLE PP MOVE PARTITION P2"));
  EXPECT_EQ(row(ip).section(u'|', 3), QStringLiteral("UNUSABLE"));
  run(QStringLiteral("ALTER INDEX PP_IX REBUILD PARTITION P2 PCTFREE 25 TABLESPACE SYSTEM"));
  run(QStringLiteral("ALTER INDEX PP_IX MODIFY PARTITION P2 INITRANS 6"));
  EXPECT_EQ(row(ip), QStringLiteral("25|6|SYSTEM|USABLE"));
  EXPECT_EQ(errorOf(QStringLiteral("ALTER INDEX PP_IX MODIFY PARTITION P2 PCTFREE 5")), 2243);
  EXPECT_EQ(errorOf(QStringLiteral("ALTER INDEX PP_IX REBUILD PARTITION NOPE")), 2149);
  EXPECT_EQ(errorOf(QStringLiteral("CREATE TABLE PQ (ID NUMBER) PARTITION BY RANGE (ID) (PARTITION Q1 VALUES LESS THAN (MAXVALUE) PCTFREE 100)")), 2211);
  EXPECT_EQ(errorOf(QStringLiteral("CREATE TABLE PQ (ID NUMBER) PARTITION BY RANGE (ID) (PARTITION Q1 VALUES LESS THAN (MAXVALUE) 5)")), 922);
  EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'PQ'")), QStringLiteral("0"));
}
