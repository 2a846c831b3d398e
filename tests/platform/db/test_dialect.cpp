// The Oracle dialect the program speaks, run on the stand-in: the object
// list statements as the program builds them, and the constructs one by one.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

class Dialect : public SampleDb {
 protected:
  std::vector<QStringList> rows(Connection& c, const QString& sql) {
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(sql);
    q.open();
    std::vector<QStringList> out;
    for (; !q.eof(); q.next()) {
      QStringList r;
      for (int i = 0; i < q.fieldCount(); ++i) r << (q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
      out.push_back(r);
    }
    return out;
  }
  std::vector<QStringList> rows(const QString& sql) { return rows(conn, sql); }
  static QStringList col(const std::vector<QStringList>& rs, int c) {
    QStringList out;
    for (const auto& r : rs) out << r.value(c);
    return out;
  }
};

const QString kOwner = QStringLiteral("LIKE 'SCOTT'");
const QString kName = QStringLiteral("'%'");

}  // namespace

TEST_F(Dialect, ObjectListTableStatement) {
  const QString sql = QStringLiteral("SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, B.NUM_ROWS, B.AVG_ROW_LEN, B.BACKED_UP, B.INMEMORY, C.COMMENTS FROM ALL_TABLES B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND B.TABLE_NAME = C.TABLE_NAME AND B.OWNER ") +
                      kOwner + QStringLiteral(" AND B.TABLE_NAME LIKE") + kName + QStringLiteral("\nAND B.DROPPED <> 'YES'");
  auto rs = rows(sql);
  ASSERT_EQ(rs.size(), 5u);
  std::sort(rs.begin(), rs.end());
  EXPECT_EQ(rs[3], (QStringList{"TABLE", "EMP", "SCOTT", "TABLE", "USERS", "10", "40", "14", "40", "N", "DISABLED", "社員"}));
}

TEST_F(Dialect, ElevenTwoServerHasNoInMemoryColumn) {
  sim::ServerSettings s;
  s.version = QStringLiteral("11.2.0.4.0");
  auto old = sim::makeSampleServer(s);
  sim::Server::registerDatabase(QStringLiteral("OLD112"), old);
  Connection c;
  kx::db::test::logonTo(c, QStringLiteral("OLD112"), QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  const QString tail = QStringLiteral(" C.COMMENTS FROM ALL_TABLES B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND B.TABLE_NAME = C.TABLE_NAME AND B.OWNER LIKE 'SCOTT' AND B.TABLE_NAME LIKE'EMP'\nAND B.DROPPED <> 'YES'");
  auto rs = rows(c, QStringLiteral("SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, B.NUM_ROWS, B.AVG_ROW_LEN, B.BACKED_UP, '' AS INMEMORY,") + tail);
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].value(10), QStringLiteral("<null>"));
  // the 12.1.0.2 text fails there: a wrong column name shows
  EXPECT_THROW(rows(c, QStringLiteral("SELECT B.INMEMORY,") + tail), EOCINativeException);
  sim::Server::unregisterDatabase(QStringLiteral("OLD112"));
}

TEST_F(Dialect, ObjectListIndexStatements) {
  Connection dba;
  kx::db::test::logonTo(dba, name, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  const QString cols = QStringLiteral("SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, '0', A.TABLE_OWNER, A.TABLE_TYPE, A.TABLESPACE_NAME,  NVL(B.MONITORING, '(NULL)'), NVL(B.START_MONITORING, '(NULL)'), NVL(B.END_MONITORING, '(NULL)'), NVL(B.USED, '(NULL)'), A.STATUS ");
  auto rs = rows(dba, cols + QStringLiteral("FROM DBA_INDEXES A LEFT OUTER JOIN USER_OBJECT_USAGE B ON A.INDEX_NAME = B.INDEX_NAME AND A.TABLE_NAME = B.TABLE_NAME WHERE A.OWNER ") + kOwner + QStringLiteral(" AND A.INDEX_NAME LIKE") + kName);
  QStringList names = col(rs, 1);
  names.sort();
  EXPECT_EQ(names, (QStringList{"EMP_ENAME_IX", "PK_DEPT", "PK_DOCS", "PK_EMP"}));
  EXPECT_EQ(rs[0].mid(9, 4), (QStringList{"(NULL)", "(NULL)", "(NULL)", "(NULL)"}));
  // the union of other owners' and one's own indexes, without the DBA role:
  // HR's table shows once HR has granted on it, as on the server
  server->insertRow(QStringLiteral("DBA_TAB_PRIVS"), {{"GRANTEE", "SCOTT"}, {"OWNER", "HR"}, {"TABLE_NAME", "REGIONS"}, {"GRANTOR", "HR"},
                                                      {"PRIVILEGE", "SELECT"}, {"GRANTABLE", "NO"}, {"HIERARCHY", "NO"}});
  const QString user = QStringLiteral("'SCOTT'");
  const QString own = QStringLiteral(" AS OWNER, 'INDEX', A.TABLE_NAME, '0', A.TABLE_OWNER, A.TABLE_TYPE, A.TABLESPACE_NAME,  NVL(B.MONITORING, '(NULL)'), NVL(B.START_MONITORING, '(NULL)'), NVL(B.END_MONITORING, '(NULL)'), NVL(B.USED, '(NULL)'), A.STATUS FROM USER_INDEXES A LEFT OUTER JOIN USER_OBJECT_USAGE B ON A.INDEX_NAME = B.INDEX_NAME AND A.TABLE_NAME = B.TABLE_NAME WHERE A.INDEX_NAME LIKE") + kName;
  rs = rows(cols + QStringLiteral("FROM ALL_INDEXES A LEFT OUTER JOIN USER_OBJECT_USAGE B ON A.INDEX_NAME = B.INDEX_NAME AND A.TABLE_NAME = B.TABLE_NAME WHERE A.OWNER LIKE '%' AND A.INDEX_NAME LIKE") + kName +
            QStringLiteral(" AND A.OWNER <> ") + user + QStringLiteral(" UNION ALL SELECT 'INDEX', A.INDEX_NAME, ") + user + own);
  names = col(rs, 1);
  EXPECT_TRUE(names.contains(QStringLiteral("REG_ID_PK")));   // HR's, from ALL_INDEXES
  EXPECT_TRUE(names.contains(QStringLiteral("PK_EMP")));      // own, from USER_INDEXES
  EXPECT_EQ(names.count(QStringLiteral("PK_EMP")), 1);
}

TEST_F(Dialect, ObjectListCatalogueUnion) {
  const QString sql =
      QStringLiteral("SELECT A.OBJECT_TYPE, A.OBJECT_NAME || DECODE(A.SUBOBJECT_NAME , NULL, NULL, '.' || A.SUBOBJECT_NAME) OBJECT_NAME, A.OWNER, A.OBJECT_TYPE, DECODE(A.STATUS, 'INVALID', '*', ' ') STATUS, A.CREATED, "
                     "GREATEST(A.LAST_DDL_TIME, TO_DATE(DECODE(A.TIMESTAMP, '0000-00-00:00:00:00', TO_CHAR(A.LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), A.TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss'))  , COALESCE(B.COMMENTS, '')  , '' "
                     "FROM ALL_OBJECTS A LEFT JOIN ALL_TAB_COMMENTS B ON A.OWNER = B.OWNER AND A.OBJECT_NAME = B.TABLE_NAME WHERE A.OWNER ") + kOwner +
      QStringLiteral(" AND A.OBJECT_NAME LIKE ") + kName + QStringLiteral(" AND (A.OBJECT_TYPE NOT LIKE 'TABLE' OR B.OWNER IS NOT NULL)\n") +
      QStringLiteral("AND (A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) AND A.OBJECT_NAME NOT IN (SELECT OBJECT_NAME FROM USER_RECYCLEBIN)) AND ((A.OBJECT_TYPE <> 'TABLE PARTITION' AND A.OBJECT_TYPE <> 'TABLE SUBPARTITION') OR (A.OBJECT_TYPE = 'TABLE PARTITION' AND A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_PARTITIONS A, USER_RECYCLEBIN B WHERE  A.TABLE_NAME = B.OBJECT_NAME )) OR (A.OBJECT_TYPE = 'TABLE SUBPARTITION' AND A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_SUBPARTITIONS A, USER_RECYCLEBIN B WHERE  A.TABLE_NAME = B.OBJECT_NAME )))\n") +
      QStringLiteral("UNION ALL\n") +
      QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', '  ', CREATED, CREATED  , ''  , '' FROM ALL_DB_LINKS WHERE OWNER ") + kOwner + QStringLiteral(" AND DB_LINK LIKE") + kName +
      QStringLiteral("\nUNION ALL\n") +
      QStringLiteral("SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', '  ', NEXT_DATE, NEXT_DATE  , ''  , '' FROM ALL_REFRESH WHERE ROWNER ") + kOwner + QStringLiteral(" AND RNAME LIKE") + kName +
      QStringLiteral("\nUNION ALL\n") +
      QStringLiteral("SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', '  ', NULL, NULL, '  ', C.TABLE_NAME FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER ") + kOwner +
      QStringLiteral(" AND C.CONSTRAINT_NAME LIKE") + kName + QStringLiteral(" AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'");
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(sql);
  q.open();
  EXPECT_EQ(q.fieldCount(), 9);
  EXPECT_EQ(q.field(6).dataType(), FieldType::ftDateTime);
  QStringList types;
  QString empComment, brokenStatus;
  for (; !q.eof(); q.next()) {
    types << q.field(0).asString();
    if (q.field(1).asString() == QLatin1String("EMP")) empComment = q.field(7).asString();
    if (q.field(1).asString() == QLatin1String("BROKEN_PROC")) brokenStatus = q.field(4).asString();
  }
  for (const char* t : {"TABLE", "INDEX", "VIEW", "SEQUENCE", "SYNONYM", "PROCEDURE", "FUNCTION", "PACKAGE", "PACKAGE BODY", "TYPE", "TRIGGER", "DATABASE LINK", "CONSTRAINT"})
    EXPECT_TRUE(types.contains(QString::fromLatin1(t))) << t;
  EXPECT_EQ(empComment, QStringLiteral("社員"));
  EXPECT_EQ(brokenStatus, QStringLiteral("*"));
}

TEST_F(Dialect, ObjectListOtherStatements) {
  // a directory shows to those it is granted to
  server->insertRow(QStringLiteral("DBA_TAB_PRIVS"), {{"GRANTEE", "SCOTT"}, {"OWNER", "SYS"}, {"TABLE_NAME", "DATA_PUMP_DIR"}, {"GRANTOR", "SYS"},
                                                      {"PRIVILEGE", "READ"}, {"GRANTABLE", "NO"}, {"HIERARCHY", "NO"}});
  struct Case { const char* sql; int minRows; const char* mustContain; };
  const Case cases[] = {
      {"SELECT 'TRIGGER', TRIGGER_NAME, OWNER, 'TRIGGER', TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_NAME, TABLE_OWNER, STATUS FROM ALL_TRIGGERS WHERE OWNER LIKE 'SCOTT' AND TRIGGER_NAME LIKE'%'", 1, "EMP_BIU"},
      {"SELECT 'SEQUENCE', SEQUENCE_NAME, SEQUENCE_OWNER, 'SEQUENCE', LAST_NUMBER, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER LIKE 'SCOTT' AND SEQUENCE_NAME LIKE'%'", 1, "EMP_SEQ"},
      {"SELECT 'CLUSTER', CLUSTER_NAME, OWNER, 'CLUSTER', CLUSTER_TYPE, TABLESPACE_NAME, PCT_FREE, PCT_USED FROM ALL_CLUSTERS WHERE OWNER LIKE 'SCOTT' AND CLUSTER_NAME LIKE'%'", 0, ""},
      {"SELECT 'SYNONYM', SYNONYM_NAME, OWNER, 'SYNONYM', TABLE_NAME, TABLE_OWNER, DB_LINK FROM ALL_SYNONYMS WHERE OWNER LIKE '%' AND SYNONYM_NAME LIKE'%'", 2, "DEPARTMENTS_ALL"},
      {"SELECT 'MATERIALIZED VIEW', A.MVIEW_NAME, A.OWNER, 'MATERIALIZED VIEW', A.UPDATABLE, A.REFRESH_MODE, A.REFRESH_METHOD, B.INMEMORY, A.LAST_REFRESH_DATE FROM ALL_MVIEWS A LEFT JOIN ALL_TABLES B ON A.OWNER = B.OWNER AND A.MVIEW_NAME = B.TABLE_NAME WHERE A.OWNER LIKE 'SCOTT' AND A.MVIEW_NAME LIKE'%'", 0, ""},
      {"SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER, 'MATERIALIZED VIEW LOG', LOG_TABLE FROM USER_MVIEW_LOGS WHERE LOG_OWNER LIKE 'SCOTT' AND MASTER LIKE'%'", 0, ""},
      {"SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', NEXT_DATE, INTERVAL FROM ALL_REFRESH WHERE ROWNER LIKE 'SCOTT' AND RNAME LIKE'%'", 0, ""},
      {"SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', USERNAME, HOST, CREATED FROM ALL_DB_LINKS WHERE OWNER LIKE 'SCOTT' AND DB_LINK LIKE'%'", 1, "REMOTE.EXAMPLE.COM"},
      {"SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', C.CONSTRAINT_TYPE, C.TABLE_NAME, C.STATUS FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER LIKE 'SCOTT' AND C.CONSTRAINT_NAME LIKE'FK%' AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'", 1, "FK_DEPTNO"},
      {"SELECT OBJECT_TYPE, OBJECT_NAME || DECODE(SUBOBJECT_NAME , NULL, NULL, '.' || SUBOBJECT_NAME) OBJECT_NAME, OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, \nCREATED, GREATEST(LAST_DDL_TIME, TO_DATE(DECODE(TIMESTAMP, '0000-00-00:00:00:00', TO_CHAR(LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss')), ' ' FROM ALL_OBJECTS WHERE OWNER LIKE 'SCOTT' AND OBJECT_TYPE LIKE 'TRIGGER' AND OBJECT_NAME LIKE'%'\nAND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) AND OBJECT_NAME NOT IN (SELECT OBJECT_NAME FROM USER_RECYCLEBIN))", 1, "EMP_BIU"},
      {"SELECT OBJECT_TYPE, OBJECT_NAME || DECODE(SUBOBJECT_NAME , NULL, NULL, '.' || SUBOBJECT_NAME) OBJECT_NAME, OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, CREATED, GREATEST(LAST_DDL_TIME, TO_DATE(DECODE(TIMESTAMP, '0000-00-00:00:00:00', TO_CHAR(LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss')) FROM ALL_OBJECTS WHERE OWNER LIKE 'SCOTT' AND OBJECT_TYPE LIKE 'PROCEDURE' AND OBJECT_NAME LIKE'%'", 2, "RAISE_SAL"},
      {"SELECT 'INDEX', INDEX_NAME, OWNER, 'INDEX', '0', DECODE(STATUS, 'INVALID', '*', ' ') STATUS, NULL, NULL, ' ' FROM ALL_INDEXES WHERE OWNER LIKE 'SCOTT' AND INDEX_NAME LIKE'%'", 4, "PK_EMP"},
      {"SELECT OWNER, TYPE_NAME FROM ALL_TYPES WHERE PREDEFINED='NO'", 1, "ADDRESS_T"},
      {"SELECT USERNAME FROM ALL_USERS ORDER BY 1", 4, "HR"},
      {"SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES ORDER BY 1", 1, "DATA_PUMP_DIR"},
      {"SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1", 5, "USERS"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    std::vector<QStringList> rs;
    try {
      rs = rows(QString::fromUtf8(k.sql));
    } catch (const EDbError& e) {
      ADD_FAILURE() << e.message().toStdString();
      continue;
    }
    EXPECT_GE(int(rs.size()), k.minRows);
    if (*k.mustContain) {
      bool found = false;
      for (const auto& r : rs) if (r.contains(QString::fromUtf8(k.mustContain))) found = true;
      EXPECT_TRUE(found);
    }
  }
}

TEST_F(Dialect, Constructs) {
  // V$SESSION needs a dictionary privilege, as on the server
  server->insertRow(QStringLiteral("DBA_SYS_PRIVS"), {{"GRANTEE", "SCOTT"}, {"PRIVILEGE", "SELECT ANY DICTIONARY"}, {"ADMIN_OPTION", "NO"}});
  struct Case { const char* sql; const char* expect; };   // rows joined by "|", columns by ","
  const Case cases[] = {
      // outer joins written with (+)
      {"SELECT D.DNAME, COUNT(E.EMPNO) FROM DEPT D, EMP E WHERE D.DEPTNO = E.DEPTNO(+) GROUP BY D.DNAME ORDER BY 1",
       "ACCOUNTING,3|OPERATIONS,0|RESEARCH,5|SALES,6"},
      {"SELECT D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO(+) = D.DEPTNO AND E.EMPNO IS NULL", "OPERATIONS"},
      {"SELECT D.DNAME, E.ENAME FROM DEPT D, EMP E WHERE E.DEPTNO(+) = D.DEPTNO AND E.JOB(+) = 'PRESIDENT' ORDER BY 1",
       "ACCOUNTING,KING|OPERATIONS,<null>|RESEARCH,<null>|SALES,<null>"},
      // ROWNUM limits
      {"SELECT COUNT(*) FROM (SELECT ENAME FROM EMP WHERE ROWNUM <= 3)", "3"},
      {"SELECT COUNT(*) FROM (SELECT ENAME FROM EMP WHERE DEPTNO = 30 AND ROWNUM < 3)", "2"},
      {"SELECT ENAME FROM (SELECT ENAME FROM EMP ORDER BY SAL DESC) WHERE ROWNUM = 1", "KING"},
      // functions
      {"SELECT DECODE(NULL, NULL, 'n', 'x'), DECODE(2, 1, 'a', 2, 'b'), DECODE(3, 1, 'a') FROM DUAL", "n,b,<null>"},
      {"SELECT NVL(COMM, -1), NVL2(COMM, 'y', 'n') FROM EMP WHERE EMPNO = 7369", "-1,n"},
      {"SELECT 'A' || NULL || 'B', NULL || NULL FROM DUAL", "AB,<null>"},
      {"SELECT LENGTH(''), LENGTHB('日本'), SUBSTRB('日本語', 1, 4), SUBSTR('ABCDE', 0, 2), SUBSTR('ABCDE', -2) FROM DUAL", "<null>,6,日,AB,DE"},
      {"SELECT INSTR('CORPORATE FLOOR','OR', 3, 2), INSTR('CORPORATE FLOOR','OR', -3, 2) FROM DUAL", "14,2"},
      {"SELECT TO_CHAR(HIREDATE, 'YYYY/MM/DD HH24:MI:SS'), TO_CHAR(HIREDATE, 'DD-MON-YY') FROM EMP WHERE EMPNO = 7839", "1981/11/17 00:00:00,17-NOV-81"},
      {"SELECT COUNT(*) FROM EMP WHERE HIREDATE > TO_DATE('1987-01-01', 'YYYY-MM-DD')", "2"},
      {"SELECT USER, UID, SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') FROM DUAL", "SCOTT,101,SCOTT"},
      {"SELECT DNAME FROM DEPT MINUS SELECT DNAME FROM DEPT WHERE DEPTNO < 30 ORDER BY 1", "OPERATIONS|SALES"},
      {"SELECT COUNT(*) FROM EMP WHERE ENAME LIKE 's%'", "0"},
      {"SELECT LPAD('7', 3, '0'), RPAD('ab', 4, '*'), INITCAP('hello world'), TRUNC(7.9), MOD(7, 3) FROM DUAL", "007,ab**,Hello World,7,1"},
      {"SELECT COUNT(*) FROM EMPLOYEE", "14"},                     // private synonym
      {"SELECT COUNT(*) FROM DEPARTMENTS_ALL", "4"},               // public synonym
      {"SELECT COUNT(*) FROM SYS.ALL_USERS WHERE USERNAME = 'HR'", "1"},
      {"SELECT ENAME FROM EMP_DEPT_V WHERE DNAME = 'ACCOUNTING' ORDER BY 1", "CLARK|KING|MILLER"},
      {"SELECT q'[it's]' FROM DUAL", "it's"},
      {"SELECT SID FROM V$SESSION WHERE SID = SYS_CONTEXT('USERENV', 'SID')", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    try {
      QStringList lines;
      for (const auto& r : rows(QString::fromUtf8(k.sql))) lines << r.join(u',');
      if (*k.expect) {
        EXPECT_EQ(lines.join(u'|'), QString::fromUtf8(k.expect));
      } else {
        EXPECT_EQ(lines.size(), 1);
      }
    } catch (const EDbError& e) {
      ADD_FAILURE() << e.message().toStdString();
    }
  }
}

TEST_F(Dialect, UnsupportedConstructsAreRefusedByName) {
  const char* cases[] = {
      // (over tables of a schema the same form runs: GenSelect.RowsSortByRowidAsStoredAndAfterRownumChoseThem)
      "SELECT V.ENAME FROM EMP_DEPT_V V, DEPT D WHERE V.DNAME = D.DNAME AND ROWNUM <= 3 ORDER BY D.LOC",
      "SELECT * FROM EMP@REMOTE",
  };
  for (const char* sql : cases) {
    SCOPED_TRACE(sql);
    try {
      rows(QString::fromUtf8(sql));
      ADD_FAILURE() << "ran";
    } catch (const EOCINativeException& e) {
      // Oracle's "unimplemented feature", naming what the stand-in cannot run
      EXPECT_EQ(e.code(), 3001) << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(QStringLiteral("is not supported by the stand-in server"))) << e.message().toStdString();
    }
  }
}

TEST_F(Dialect, OuterJoinMarkUnderOrIsOraclesError) {
  // once refused by name; Oracle's answer (SQL Language Reference, Joins: a condition with (+)
  // cannot be combined with another by OR) is ORA-01719
  EXPECT_EQ(errorOf(QStringLiteral("SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO(+) = D.DEPTNO OR D.DEPTNO = 10")), 1719);
}

TEST_F(Dialect, DbaViewsNeedTheDbaRole) {
  // HR holds neither the DBA role nor SELECT_CATALOG_ROLE
  Connection hr;
  kx::db::test::logonTo(hr, name, QStringLiteral("HR"), QStringLiteral("HR"));
  try {
    rows(hr, QStringLiteral("SELECT DIRECTORY_NAME FROM DBA_DIRECTORIES"));
    ADD_FAILURE() << "read without the role";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 942);
    EXPECT_EQ(e.offset(), 27);
    EXPECT_STREQ(e.className(), "EOCINativeException");
  }
  Connection dba;
  kx::db::test::logonTo(dba, name, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  EXPECT_EQ(col(rows(dba, QStringLiteral("SELECT DIRECTORY_NAME FROM DBA_DIRECTORIES")), 0), QStringList{QStringLiteral("DATA_PUMP_DIR")});
}
