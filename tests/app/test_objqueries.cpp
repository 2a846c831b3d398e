// The object list's dictionary queries: for each object kind, server version,
// DBA role and owner filter, the exact statement and the column layout.
#include <gtest/gtest.h>

#include "app/objqueries.h"

using namespace kx::objlist;

namespace {

const char* kNameB =
    "B.OBJECT_NAME || DECODE(B.SUBOBJECT_NAME , NULL, NULL, '.' || B.SUBOBJECT_NAME) OBJECT_NAME, ";
const char* kNameA =
    "A.OBJECT_NAME || DECODE(A.SUBOBJECT_NAME , NULL, NULL, '.' || A.SUBOBJECT_NAME) OBJECT_NAME, ";
const char* kName =
    "OBJECT_NAME || DECODE(SUBOBJECT_NAME , NULL, NULL, '.' || SUBOBJECT_NAME) OBJECT_NAME, ";
const char* kChgB =
    "GREATEST(B.LAST_DDL_TIME, TO_DATE(DECODE(B.TIMESTAMP, '0000-00-00:00:00:00', "
    "TO_CHAR(B.LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), B.TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss'))";
const char* kChgA =
    "GREATEST(A.LAST_DDL_TIME, TO_DATE(DECODE(A.TIMESTAMP, '0000-00-00:00:00:00', "
    "TO_CHAR(A.LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), A.TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss'))";
const char* kChg =
    "GREATEST(LAST_DDL_TIME, TO_DATE(DECODE(TIMESTAMP, '0000-00-00:00:00:00', "
    "TO_CHAR(LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss'))";

QString S(const char* s) { return QString::fromUtf8(s); }

struct Case {
  const char* what;
  const char* type;
  const char* owner;  // owner condition
  bool own;
  int ver, verEx;
  bool dba, treeData, frag;
  QString expected;
  const char* layout;
  int placeholder;
};

QueryInput input(const Case& c) {
  QueryInput in;
  in.typeText = S(c.type);
  in.ownerCondition = S(c.owner);
  in.nameFilter = QStringLiteral("%");
  in.userName = QStringLiteral("SCOTT");
  in.ownObjects = c.own;
  in.DBVer = c.ver;
  in.DBVerEx = c.verEx;
  in.DBAMODE = c.dba;
  in.TreeData = c.treeData;
  in.fragmentation = c.frag;
  return in;
}

const QString kIdxUsage =
    S(" NVL(B.MONITORING, '(NULL)'), NVL(B.START_MONITORING, '(NULL)'), NVL(B.END_MONITORING, "
      "'(NULL)'), NVL(B.USED, '(NULL)'), A.STATUS");

std::vector<Case> cases() {
  std::vector<Case> v;
  v.push_back({"table 12.1.0.2 with In-Memory", "TABLE", "= 'SCOTT'", true, 120100, 12010002, false, true, false,
               S("SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, "
                 "B.NUM_ROWS, B.AVG_ROW_LEN, B.BACKED_UP, B.INMEMORY, C.COMMENTS FROM ALL_TABLES B, "
                 "ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND B.TABLE_NAME = C.TABLE_NAME AND B.OWNER = "
                 "'SCOTT' AND B.TABLE_NAME LIKE'%'\nAND B.DROPPED <> 'YES'"),
               "TABLE", -1});
  v.push_back({"table 12.1.0.1 without In-Memory", "TABLE", "= 'SCOTT'", true, 120100, 12010001, false, true, false,
               S("SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, "
                 "B.NUM_ROWS, B.AVG_ROW_LEN, B.BACKED_UP, '' AS INMEMORY, C.COMMENTS FROM ALL_TABLES B, "
                 "ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND B.TABLE_NAME = C.TABLE_NAME AND B.OWNER = "
                 "'SCOTT' AND B.TABLE_NAME LIKE'%'\nAND B.DROPPED <> 'YES'"),
               "TABLE", -1});
  v.push_back({"table 9i has no recycle bin", "TABLE", "LIKE '%'", false, 90201, 9020100, false, true, false,
               S("SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, "
                 "B.NUM_ROWS, B.AVG_ROW_LEN, B.BACKED_UP, '' AS INMEMORY, C.COMMENTS FROM ALL_TABLES B, "
                 "ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND B.TABLE_NAME = C.TABLE_NAME AND B.OWNER LIKE "
                 "'%' AND B.TABLE_NAME LIKE'%'"),
               "TABLE", -1});
  v.push_back({"index DBA 12.1 reads USER_OBJECT_USAGE", "INDEX", "= 'HR'", false, 120100, 12010002, true, true, false,
               S("SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, '0', A.TABLE_OWNER, A.TABLE_TYPE, "
                 "A.TABLESPACE_NAME, ") + kIdxUsage +
                   S(" FROM DBA_INDEXES A LEFT OUTER JOIN USER_OBJECT_USAGE B ON A.INDEX_NAME = B.INDEX_NAME AND "
                     "A.TABLE_NAME = B.TABLE_NAME WHERE A.OWNER = 'HR' AND A.INDEX_NAME LIKE'%'"),
               "INDEX", 5});
  v.push_back({"index own 11.2 reads V$OBJECT_USAGE", "INDEX", "= 'SCOTT'", true, 110204, 11020004, false, true, false,
               S("SELECT 'INDEX', A.INDEX_NAME, 'SCOTT' AS OWNER, 'INDEX', A.TABLE_NAME, '0', A.TABLE_OWNER, "
                 "A.TABLE_TYPE, A.TABLESPACE_NAME, ") + kIdxUsage +
                   S(" FROM USER_INDEXES A LEFT OUTER JOIN V$OBJECT_USAGE B ON A.INDEX_NAME = B.INDEX_NAME AND "
                     "A.TABLE_NAME = B.TABLE_NAME WHERE A.INDEX_NAME LIKE'%'"),
               "INDEX", 5});
  v.push_back({"index of another user without DBA", "INDEX", "= 'HR'", false, 110204, 11020004, false, true, false,
               S("SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, '0', A.TABLE_OWNER, A.TABLE_TYPE, "
                 "A.TABLESPACE_NAME, ") + kIdxUsage +
                   S(" FROM ALL_INDEXES A LEFT OUTER JOIN V$OBJECT_USAGE B ON A.INDEX_NAME = B.INDEX_NAME AND "
                     "A.TABLE_NAME = B.TABLE_NAME WHERE A.OWNER = 'HR' AND A.INDEX_NAME LIKE'%'"),
               "INDEX", 5});
  v.push_back({"index of every owner unites ALL and USER", "INDEX", "LIKE '%'", false, 120200, 12020001, false, true, true,
               S("SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, '0' , A.TABLE_OWNER, A.TABLE_TYPE, "
                 "A.TABLESPACE_NAME, ") + kIdxUsage +
                   S(" FROM ALL_INDEXES A LEFT OUTER JOIN USER_OBJECT_USAGE B ON A.INDEX_NAME = B.INDEX_NAME AND "
                     "A.TABLE_NAME = B.TABLE_NAME WHERE A.OWNER LIKE '%' AND A.INDEX_NAME LIKE'%' AND A.OWNER <> "
                     "'SCOTT' UNION ALL SELECT 'INDEX', A.INDEX_NAME, 'SCOTT' AS OWNER, 'INDEX', A.TABLE_NAME, "
                     "'0' , A.TABLE_OWNER, A.TABLE_TYPE, A.TABLESPACE_NAME, ") + kIdxUsage +
                   S(" FROM USER_INDEXES A LEFT OUTER JOIN USER_OBJECT_USAGE B ON A.INDEX_NAME = B.INDEX_NAME AND "
                     "A.TABLE_NAME = B.TABLE_NAME WHERE A.INDEX_NAME LIKE'%'"),
               "INDEX", 5});
  v.push_back({"index own 8i", "INDEX", "= 'SCOTT'", true, 80107, 8010700, false, true, false,
               S("SELECT 'INDEX', INDEX_NAME, 'SCOTT' AS OWNER, 'INDEX', TABLE_NAME, '0', TABLE_OWNER, TABLE_TYPE, "
                 "TABLESPACE_NAME, STATUS FROM USER_INDEXES WHERE INDEX_NAME LIKE'%'"),
               "INDEX", 5});
  v.push_back({"index 8i DBA", "INDEX", "LIKE '%'", false, 80107, 8010700, true, true, false,
               S("SELECT 'INDEX', INDEX_NAME, OWNER, 'INDEX', TABLE_NAME, '0', TABLE_OWNER, TABLE_TYPE, "
                 "TABLESPACE_NAME, STATUS FROM DBA_INDEXES WHERE OWNER LIKE '%' AND INDEX_NAME LIKE'%'"),
               "INDEX", 5});
  v.push_back({"index 11.2 without details lists ALL_INDEXES", "INDEX", "= 'SCOTT'", true, 110204, 11020004, false, false, false,
               S("SELECT 'INDEX', INDEX_NAME, OWNER, 'INDEX', '0', DECODE(STATUS, 'INVALID', '*', ' ') STATUS, "
                 "NULL, NULL, ' ' FROM ALL_INDEXES WHERE OWNER = 'SCOTT' AND INDEX_NAME LIKE'%'"),
               "SOURCE", 4});
  v.push_back({"index 12.1 without details lists the catalogue", "INDEX", "= 'SCOTT'", true, 120100, 12010002, false, false, false,
               S("SELECT OBJECT_TYPE, ") + kName + S("\nOWNER, OBJECT_TYPE, '0', DECODE(STATUS, 'INVALID', '*', ' ') "
                 "STATUS, \nCREATED, ") + kChg +
                   S(", ' ' FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_TYPE LIKE 'INDEX' AND OBJECT_NAME "
                     "LIKE'%'\nAND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) AND OBJECT_NAME NOT "
                     "IN (SELECT OBJECT_NAME FROM USER_RECYCLEBIN))"),
               "SOURCE", 4});
  v.push_back({"trigger without details, DBA", "TRIGGER", "= 'SCOTT'", true, 100201, 10020001, true, false, false,
               S("SELECT OBJECT_TYPE, ") + kName + S("\nOWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') "
                 "STATUS, \nCREATED, ") + kChg +
                   S(", ' ' FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_TYPE LIKE 'TRIGGER' AND OBJECT_NAME "
                     "LIKE'%'\nAND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) AND OBJECT_NAME NOT "
                     "IN (SELECT OBJECT_NAME FROM DBA_RECYCLEBIN))"),
               "SOURCE", -1});
  v.push_back({"trigger details", "TRIGGER", "= 'SCOTT'", true, 190000, 19000000, false, true, false,
               S("SELECT 'TRIGGER', TRIGGER_NAME, OWNER, 'TRIGGER', TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_NAME, "
                 "TABLE_OWNER, STATUS FROM ALL_TRIGGERS WHERE OWNER = 'SCOTT' AND TRIGGER_NAME LIKE'%'"),
               "TRIGGER", -1});
  v.push_back({"sequence details", "SEQUENCE", "= 'SCOTT'", true, 190000, 19000000, false, true, false,
               S("SELECT 'SEQUENCE', SEQUENCE_NAME, SEQUENCE_OWNER, 'SEQUENCE', LAST_NUMBER, MIN_VALUE, MAX_VALUE, "
                 "INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER = "
                 "'SCOTT' AND SEQUENCE_NAME LIKE'%'"),
               "SEQUENCE", -1});
  v.push_back({"cluster details", "CLUSTER", "= 'SCOTT'", true, 190000, 19000000, false, true, false,
               S("SELECT 'CLUSTER', CLUSTER_NAME, OWNER, 'CLUSTER', CLUSTER_TYPE, TABLESPACE_NAME, PCT_FREE, "
                 "PCT_USED FROM ALL_CLUSTERS WHERE OWNER = 'SCOTT' AND CLUSTER_NAME LIKE'%'"),
               "CLUSTER", -1});
  v.push_back({"synonym details, DBA", "SYNONYM", "= 'PUBLIC'", false, 190000, 19000000, true, true, false,
               S("SELECT 'SYNONYM', SYNONYM_NAME, OWNER, 'SYNONYM', TABLE_NAME, TABLE_OWNER, DB_LINK FROM "
                 "DBA_SYNONYMS WHERE OWNER = 'PUBLIC' AND SYNONYM_NAME LIKE'%'"),
               "SYNONYM", -1});
  v.push_back({"synonym without details", "SYNONYM", "= 'SCOTT'", true, 190000, 19000000, false, false, false,
               S("SELECT OBJECT_TYPE, ") + kName + S("OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, "
                 "CREATED, ") + kChg +
                   S(" FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_TYPE LIKE 'SYNONYM' AND OBJECT_NAME LIKE'%'"),
               "SOURCE", -1});
  v.push_back({"materialized view 12.1.0.2", "MATERIALIZED VIEW", "= 'SCOTT'", true, 120100, 12010002, false, false, false,
               S("SELECT 'MATERIALIZED VIEW', A.MVIEW_NAME, A.OWNER, 'MATERIALIZED VIEW', A.UPDATABLE, "
                 "A.REFRESH_MODE, A.REFRESH_METHOD, B.INMEMORY, A.LAST_REFRESH_DATE FROM ALL_MVIEWS A LEFT JOIN "
                 "ALL_TABLES B ON A.OWNER = B.OWNER AND A.MVIEW_NAME = B.TABLE_NAME WHERE A.OWNER = 'SCOTT' AND "
                 "A.MVIEW_NAME LIKE'%'"),
               "MATERIALIZED VIEW", -1});
  v.push_back({"materialized view 11.2", "MATERIALIZED VIEW", "= 'SCOTT'", true, 110204, 11020004, false, false, false,
               S("SELECT 'MATERIALIZED VIEW', MVIEW_NAME, OWNER, 'MATERIALIZED VIEW', UPDATABLE, REFRESH_MODE, "
                 "REFRESH_METHOD, '' AS INMEMORY, LAST_REFRESH_DATE FROM ALL_MVIEWS WHERE OWNER = 'SCOTT' AND "
                 "MVIEW_NAME LIKE'%'"),
               "MATERIALIZED VIEW", -1});
  v.push_back({"mview log of a non-DBA reads the user's own logs", "MATERIALIZED VIEW LOG", "= 'HR'", false, 190000, 19000000, false, false, false,
               S("SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER, 'MATERIALIZED VIEW LOG', LOG_TABLE FROM "
                 "USER_MVIEW_LOGS WHERE LOG_OWNER = 'HR' AND MASTER LIKE'%'"),
               "MATERIALIZED VIEW LOG", -1});
  v.push_back({"mview log DBA", "MATERIALIZED VIEW LOG", "= 'HR'", false, 190000, 19000000, true, false, false,
               S("SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER, 'MATERIALIZED VIEW LOG', LOG_TABLE FROM "
                 "DBA_MVIEW_LOGS WHERE LOG_OWNER = 'HR' AND MASTER LIKE'%'"),
               "MATERIALIZED VIEW LOG", -1});
  v.push_back({"refresh group", "REFRESH GROUP", "= 'SCOTT'", true, 190000, 19000000, false, false, false,
               S("SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', NEXT_DATE, INTERVAL FROM ALL_REFRESH "
                 "WHERE ROWNER = 'SCOTT' AND RNAME LIKE'%'"),
               "REFRESHGROUP", -1});
  v.push_back({"database link", "DATABASE LINK", "= 'SCOTT'", true, 190000, 19000000, false, false, false,
               S("SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', USERNAME, HOST, CREATED FROM "
                 "ALL_DB_LINKS WHERE OWNER = 'SCOTT' AND DB_LINK LIKE'%'"),
               "DATABASELINK", -1});
  v.push_back({"constraint 9i", "CONSTRAINT", "= 'SCOTT'", true, 90201, 9020100, false, false, false,
               S("SELECT 'CONSTRAINT', CONSTRAINT_NAME, OWNER, 'CONSTRAINT', CONSTRAINT_TYPE, TABLE_NAME, STATUS "
                 "FROM ALL_CONSTRAINTS WHERE OWNER = 'SCOTT' AND CONSTRAINT_NAME LIKE'%'"),
               "CONSTRAINT", -1});
  v.push_back({"constraint 10g leaves out dropped tables", "CONSTRAINT", "= 'SCOTT'", true, 100201, 10020001, false, false, false,
               S("SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', C.CONSTRAINT_TYPE, C.TABLE_NAME, "
                 "C.STATUS FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER = 'SCOTT' AND C.CONSTRAINT_NAME "
                 "LIKE'%' AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'"),
               "CONSTRAINT", -1});
  v.push_back({"view from the catalogue with comments", "VIEW", "= 'SCOTT'", true, 190000, 19000000, false, true, false,
               S("SELECT B.OBJECT_TYPE, ") + kNameB + S("B.OWNER, B.OBJECT_TYPE, DECODE(B.STATUS, 'INVALID', '*', "
                 "' ') STATUS, B.CREATED, ") + kChgB +
                   S(", C.COMMENTS FROM ALL_OBJECTS B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND B.OBJECT_NAME "
                     "= C.TABLE_NAME AND B.OWNER = 'SCOTT' AND B.OBJECT_TYPE LIKE 'VIEW' AND B.OBJECT_NAME "
                     "LIKE'%'\nAND B.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)"),
               "SOURCE", -1});
  v.push_back({"table without details, DBA", "TABLE", "= 'SCOTT'", true, 190000, 19000000, true, false, false,
               S("SELECT B.OBJECT_TYPE, ") + kNameB + S("B.OWNER, B.OBJECT_TYPE, DECODE(B.STATUS, 'INVALID', '*', "
                 "' ') STATUS, B.CREATED, ") + kChgB +
                   S(", C.COMMENTS FROM ALL_OBJECTS B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND B.OBJECT_NAME "
                     "= C.TABLE_NAME AND B.OWNER = 'SCOTT' AND B.OBJECT_TYPE LIKE 'TABLE' AND B.OBJECT_NAME "
                     "LIKE'%'\nAND B.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)"),
               "SOURCE", -1});
  v.push_back({"procedure on an 8.0 server lists names without partitions", "PROCEDURE", "= 'SCOTT'", true, 73400, 7030400, false, false, false,
               S("SELECT OBJECT_TYPE, OBJECT_NAME, OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, "
                 "CREATED, ") + kChg +
                   S(" FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_TYPE LIKE 'PROCEDURE' AND OBJECT_NAME LIKE'%'"),
               "SOURCE", -1});
  const QString unionTail =
      S("\nUNION ALL\nSELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', '  ', CREATED, CREATED  , ''  , '' "
        "FROM ALL_DB_LINKS WHERE OWNER LIKE '%' AND DB_LINK LIKE'%'\nUNION ALL\nSELECT 'REFRESH GROUP', RNAME, "
        "ROWNER, 'REFRESH GROUP', '  ', NEXT_DATE, NEXT_DATE  , ''  , '' FROM ALL_REFRESH WHERE ROWNER LIKE '%' "
        "AND RNAME LIKE'%'\nUNION ALL\n");
  const QString unionHead =
      S("SELECT A.OBJECT_TYPE, ") + kNameA +
      S("A.OWNER, A.OBJECT_TYPE, DECODE(A.STATUS, 'INVALID', '*', ' ') STATUS, A.CREATED, ") + kChgA +
      S("  , COALESCE(B.COMMENTS, '')  , '' FROM ALL_OBJECTS A LEFT JOIN ALL_TAB_COMMENTS B ON A.OWNER = "
        "B.OWNER AND A.OBJECT_NAME = B.TABLE_NAME WHERE A.OWNER LIKE '%' AND A.OBJECT_NAME LIKE '%' AND "
        "(A.OBJECT_TYPE NOT LIKE 'TABLE' OR B.OWNER IS NOT NULL) AND A.OBJECT_TYPE <> 'DATABASE LINK'\n");
  v.push_back({"every type, 12c, without DBA", "%", "LIKE '%'", false, 120100, 12010002, false, false, false,
               unionHead +
                   S("AND (A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) AND A.OBJECT_NAME NOT IN "
                     "(SELECT OBJECT_NAME FROM USER_RECYCLEBIN)) AND ((A.OBJECT_TYPE <> 'TABLE PARTITION' AND "
                     "A.OBJECT_TYPE <> 'TABLE SUBPARTITION') OR (A.OBJECT_TYPE = 'TABLE PARTITION' AND A.OBJECT_NAME "
                     "NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_PARTITIONS A, USER_RECYCLEBIN B WHERE  A.TABLE_NAME "
                     "= B.OBJECT_NAME )) OR (A.OBJECT_TYPE = 'TABLE SUBPARTITION' AND A.OBJECT_NAME NOT IN (SELECT "
                     "B.OBJECT_NAME FROM ALL_TAB_SUBPARTITIONS A, USER_RECYCLEBIN B WHERE  A.TABLE_NAME = "
                     "B.OBJECT_NAME )))") +
                   unionTail +
                   S("SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', '  ', NULL, NULL, '  ', "
                     "C.TABLE_NAME FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER LIKE '%' AND "
                     "C.CONSTRAINT_NAME LIKE'%' AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND "
                     "B.DROPPED <> 'YES'"),
               "SOURCE", -1});
  {
    QString dbaTail = unionTail;
    dbaTail.replace(S("FROM ALL_DB_LINKS"), S("FROM DBA_DB_LINKS"));
    v.push_back({"every type, 12c, DBA", "%", "LIKE '%'", false, 120100, 12010002, true, false, false,
                 unionHead +
                     S("AND (A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) AND A.OBJECT_NAME NOT IN "
                       "(SELECT OBJECT_NAME FROM DBA_RECYCLEBIN)) AND ((A.OBJECT_TYPE <> 'TABLE PARTITION' AND "
                       "A.OBJECT_TYPE <> 'TABLE SUBPARTITION') OR (A.OBJECT_TYPE = 'TABLE PARTITION' AND "
                       "A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_PARTITIONS A, DBA_RECYCLEBIN B "
                       "WHERE  A.TABLE_NAME = B.OBJECT_NAME AND B.OWNER LIKE '%')) OR (A.OBJECT_TYPE = 'TABLE "
                       "SUBPARTITION' AND A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_SUBPARTITIONS A, "
                       "DBA_RECYCLEBIN B WHERE  A.TABLE_NAME = B.OBJECT_NAME AND B.OWNER LIKE '%')))") +
                     dbaTail +
                     S("SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', '  ', NULL, NULL, '  ', "
                       "C.TABLE_NAME FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER LIKE '%' AND "
                       "C.CONSTRAINT_NAME LIKE'%' AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND "
                       "B.DROPPED <> 'YES'"),
                 "SOURCE", -1});
  }
  v.push_back({"every type, 9i", "%", "LIKE '%'", false, 90201, 9020100, false, false, false,
               unionHead + S(" AND A.OBJECT_NAME LIKE'%'") + unionTail +
                   S("SELECT 'CONSTRAINT', CONSTRAINT_NAME, OWNER, 'CONSTRAINT', '  ', NULL, NULL, '  ', "
                     "TABLE_NAME FROM ALL_CONSTRAINTS WHERE OWNER LIKE '%' AND CONSTRAINT_NAME LIKE'%'"),
               "SOURCE", -1});
  return v;
}

}  // namespace

TEST(ObjQueries, StatementByTypeVersionRoleAndOwner) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const ObjectListQuery q = BuildObjectListQuery(input(c));
    EXPECT_EQ(q.sql.toStdString(), c.expected.toStdString());
    EXPECT_EQ(q.viewType, S(c.layout));
    EXPECT_EQ(q.placeholderColumn, c.placeholder);
  }
}

TEST(ObjQueries, NameFilterAndUserAreQuotedLiterals) {
  QueryInput in;
  in.typeText = QStringLiteral("SEQUENCE");
  in.ownerCondition = OwnerCondition(QStringLiteral("O'HARA"), 0, {});
  in.nameFilter = QStringLiteral("%X' OR 1=1 --%");
  in.userName = QStringLiteral("O'HARA");
  in.DBVer = 190000;
  in.DBVerEx = 19000000;
  in.TreeData = true;
  EXPECT_EQ(BuildObjectListQuery(in).sql,
            QStringLiteral("SELECT 'SEQUENCE', SEQUENCE_NAME, SEQUENCE_OWNER, 'SEQUENCE', LAST_NUMBER, "
                           "MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE FROM "
                           "ALL_SEQUENCES WHERE SEQUENCE_OWNER = 'O''HARA' AND SEQUENCE_NAME LIKE'%X'' OR 1=1 --%'"));
  // The own-index statement names the login user as a literal too.
  in.typeText = QStringLiteral("INDEX");
  in.ownObjects = true;
  in.DBVer = 81700;
  EXPECT_TRUE(BuildObjectListQuery(in).sql.startsWith(
      QStringLiteral("SELECT 'INDEX', INDEX_NAME, 'O''HARA' AS OWNER,")));
}

TEST(ObjQueries, OwnerCondition) {
  struct Row {
    const char* owner;
    int disp;
    QStringList configured;
    const char* expected;
  } rows[] = {
      {"%", 0, {}, "LIKE '%'"},
      {"%", 1, {QStringLiteral("HR")}, "LIKE '%'"},
      {"%", 2, {}, "LIKE '%'"},  // an empty list shows every user
      {"%", 2, {QStringLiteral("SCOTT"), QStringLiteral("HR")}, "IN ('SCOTT','HR')"},
      {"SCOTT", 2, {QStringLiteral("HR")}, "= 'SCOTT'"},
      // A user name is compared as it is: "_" is no wildcard, case is kept.
      {"A_B", 0, {}, "= 'A_B'"},
      {"scott", 0, {}, "= 'scott'"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.owner);
    EXPECT_EQ(OwnerCondition(QString::fromUtf8(r.owner), r.disp, r.configured), QString::fromUtf8(r.expected));
  }
}

TEST(ObjQueries, Layouts) {
  struct Row {
    const char* type;
    int ver;
    bool treeData, frag;
    QStringList captions;
    QList<int> rightAligned;
  } rows[] = {
      {"INDEX", 81700, true, false,
       {"オブジェクト名", "スキーマ", "タイプ", "テーブル名", "テーブル所有者", "テーブルタイプ", "表領域名", "状態"}, {}},
      {"INDEX", 190000, true, true,
       {"オブジェクト名", "スキーマ", "タイプ", "テーブル名", "断片化割合", "テーブル所有者", "テーブルタイプ",
        "表領域名", "監視ステータス", "監視開始日", "監視終了日", "使用有無", "状態"}, {}},
      {"INDEX", 190000, false, true,
       {"オブジェクト名", "スキーマ", "タイプ", "断片化割合", "状態", "作成日時", "更新日時", "コメント"}, {}},
      {"PACKAGE", 190000, false, true,  // the button only matters for indexes
       {"オブジェクト名", "スキーマ", "タイプ", "状態", "作成日時", "更新日時", "コメント"}, {}},
      {"TABLE", 190000, true, false,
       {"オブジェクト名", "スキーマ", "タイプ", "表領域名", "空き領域", "使用領域", "行数", "REC長",
        "バックアップ", "IM列ストア", "コメント"}, {4, 5, 6, 7}},
      {"SEQUENCE", 190000, true, false,
       {"オブジェクト名", "スキーマ", "タイプ", "最終番号", "最小値", "最大値", "増分", "サイクル", "順序生成",
        "キャッシュ"}, {3, 4, 5, 6, 9}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.type) + " " + std::to_string(r.ver));
    QueryInput in;
    in.typeText = QString::fromUtf8(r.type);
    in.ownerCondition = QStringLiteral("LIKE '%'");
    in.nameFilter = QStringLiteral("%");
    in.DBVer = r.ver;
    in.DBVerEx = r.ver * 100;
    in.TreeData = r.treeData;
    in.fragmentation = r.frag;
    const auto q = BuildObjectListQuery(in);
    QStringList captions;
    QList<int> right;
    for (int i = 0; i < q.columns.size(); ++i) {
      captions << q.columns[i].caption;
      if (q.columns[i].rightAligned) right << i;
      EXPECT_EQ(q.columns[i].valueName, q.viewType + QString::number(i));
    }
    EXPECT_EQ(captions, r.captions);
    EXPECT_EQ(right, r.rightAligned);
  }
}
