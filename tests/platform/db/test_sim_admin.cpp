// Administration statements of the stand-in whose answers must be Oracle's:
// purging the recycle bin by original name (SQL Language Reference, PURGE),
// taking a data file offline without media recovery (ORA-01145), expiring
// a user without a password (ORA-28010), privileges a role cannot hold
// (ORA-01931), V$VERSION by release (Database Reference, V$VERSION) and the
// lock list over SYS.OBJ$.
#include "simfixture.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using namespace kx::db;

namespace {

class AdminDb : public ::testing::Test {
 protected:
  void start(const sim::ServerSettings& s = {}) {
    server = sim::makeSampleServer(s);
    name = QStringLiteral("ADM_%1").arg(++counter());
    sim::Server::registerDatabase(name, server);
    test::logonTo(conn, name, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  }
  void TearDown() override {
    conn.close();
    sim::Server::unregisterDatabase(name);
  }
  static int& counter() { static int n = 0; return n; }
  int errorOf(const QString& sql) { return test::errorOn(conn, sql); }
  QStringList rows(const QString& sql) { return test::rowsOn(conn, sql, QStringLiteral("(null)")); }

  std::shared_ptr<sim::Server> server;
  QString name;
  Connection conn;
};

TEST_F(AdminDb, StatementsAndTheirErrors) {
  start();
  const QString file = rows(QStringLiteral("SELECT FILE_NAME FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'USERS'")).value(0);
  ASSERT_FALSE(file.isEmpty());
  const struct {
    QString sql;
    int code;
  } cases[] = {
      // the sample runs in NOARCHIVELOG mode: OFFLINE only FOR DROP
      {QStringLiteral("ALTER DATABASE DATAFILE '%1' OFFLINE").arg(file), 1145},
      {QStringLiteral("ALTER DATABASE DATAFILE '%1' OFFLINE FOR DROP").arg(file), 0},
      {QStringLiteral("CREATE USER U_EXT IDENTIFIED EXTERNALLY"), 0},
      {QStringLiteral("ALTER USER U_EXT PASSWORD EXPIRE"), 28010},
      {QStringLiteral("CREATE USER U_PW IDENTIFIED BY secret1"), 0},
      {QStringLiteral("ALTER USER U_PW PASSWORD EXPIRE"), 0},
      {QStringLiteral("CREATE ROLE R_QUOTA"), 0},
      {QStringLiteral("GRANT UNLIMITED TABLESPACE TO R_QUOTA"), 1931},
      {QStringLiteral("GRANT CREATE SESSION, UNLIMITED TABLESPACE TO R_QUOTA"), 1931},
      {QStringLiteral("GRANT UNLIMITED TABLESPACE TO U_PW"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql.toStdString());
    EXPECT_EQ(errorOf(c.sql), c.code);
  }
  // a statement that failed changed nothing
  EXPECT_EQ(rows(QStringLiteral("SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME IN ('U_EXT', 'U_PW') ORDER BY USERNAME")),
            (QStringList{"OPEN", "EXPIRED"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM DBA_SYS_PRIVS WHERE GRANTEE = 'R_QUOTA'")), QStringList{"0"});
}

TEST_F(AdminDb, PurgeByOriginalNameTakesTheOldestCopy) {
  start();
  ASSERT_EQ(errorOf(QStringLiteral("CREATE TABLE SCOTT.T1 (A NUMBER)")), 0);
  ASSERT_EQ(errorOf(QStringLiteral("DROP TABLE SCOTT.T1")), 0);
  const QString older = rows(QStringLiteral("SELECT OBJECT_NAME FROM DBA_RECYCLEBIN WHERE OWNER = 'SCOTT' AND ORIGINAL_NAME = 'T1'")).value(0);
  QThread::msleep(1100);   // the drop times differ by a second at least
  ASSERT_EQ(errorOf(QStringLiteral("CREATE TABLE SCOTT.T1 (A NUMBER, B NUMBER)")), 0);
  ASSERT_EQ(errorOf(QStringLiteral("DROP TABLE SCOTT.T1")), 0);
  const QString newer = rows(QStringLiteral("SELECT OBJECT_NAME FROM DBA_RECYCLEBIN WHERE OWNER = 'SCOTT' AND ORIGINAL_NAME = 'T1' AND OBJECT_NAME <> '%1'")
                                 .arg(older)).value(0);
  ASSERT_FALSE(newer.isEmpty());
  EXPECT_EQ(errorOf(QStringLiteral("PURGE TABLE SCOTT.T1")), 0);
  EXPECT_EQ(rows(QStringLiteral("SELECT OBJECT_NAME FROM DBA_RECYCLEBIN WHERE OWNER = 'SCOTT' AND ORIGINAL_NAME = 'T1'")), QStringList{newer});
}

// From 18c one row with the two-line banner; before, a row per component.
TEST_F(AdminDb, VersionBannerFrom18c) {
  start();
  EXPECT_EQ(rows(QStringLiteral("SELECT BANNER, BANNER_FULL, BANNER_LEGACY, CON_ID FROM V$VERSION")),
            QStringList{"Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production|"
                        "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production\nVersion 19.3.0.0.0|"
                        "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production|0"});
}

TEST_F(AdminDb, VersionBannerBefore18c) {
  sim::ServerSettings s;
  s.version = QStringLiteral("11.2.0.4.0");
  s.versionFull = s.version;
  start(s);
  const QStringList banner = rows(QStringLiteral("SELECT BANNER FROM V$VERSION"));
  ASSERT_EQ(banner.size(), 5);
  EXPECT_EQ(banner[0], QStringLiteral("Oracle Database 11g Enterprise Edition Release 11.2.0.4.0 - Production"));
  EXPECT_EQ(banner[1], QStringLiteral("PL/SQL Release 11.2.0.4.0 - Production"));
  EXPECT_EQ(errorOf(QStringLiteral("SELECT BANNER_FULL FROM V$VERSION")), 904);
}

TEST_F(AdminDb, TheLockListReadsObjectNamesFromObj) {
  start();
  Connection scott;
  test::logonTo(scott, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  scott.setAutoCommit(false);
  {
    Query q(&scott);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("DELETE FROM DEPT WHERE DEPTNO = 40"));
    q.execute();
  }
  const QString sid = [&] {
    Query q(&scott);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL"));
    q.open();
    return q.field(0).asString();
  }();
  // the session monitor's lock list: every lock of the session with its object for TM locks
  const QStringList locks = rows(QStringLiteral(
      "SELECT A.SID, C.USERNAME, DECODE(A.TYPE, 'TM', B1.NAME, ''), DECODE(A.TYPE, 'TM', B2.USERNAME, ''), "
      "DECODE(A.LMODE, 1, 'NULL', 2, 'RS', 3, 'RX', 4, 'S', 5, 'SRX', 6, 'X', ''), A.BLOCK "
      "FROM V$LOCK A, SYS.OBJ$ B1, DBA_USERS B2, V$SESSION C WHERE A.ID1 = B1.OBJ#(+) AND B1.OWNER# = B2.USER_ID(+) AND A.SID = C.SID "
      "AND A.SID = %1 ORDER BY A.TYPE").arg(sid));
  EXPECT_EQ(locks, (QStringList{sid + "|SCOTT|DEPT|SCOTT|RX|0", sid + "|SCOTT|(null)|(null)|X|0"}));
  scott.rollback();
  scott.close();
}

}  // namespace

namespace {

// ALL_DEPENDENCIES: a view on what its query names, a synonym on its object,
// a trigger on its table, a package body on its package and what its code
// names, every stored unit on SYS.STANDARD (Database Reference, ALL_DEPENDENCIES).
TEST_F(AdminDb, DependenciesOfTheSampleAndOfDdl) {
  start();
  const struct {
    const char* object;
    const char* expect;
  } cases[] = {
      {"'EMP_DEPT_V'", "EMP_DEPT_V|VIEW|SCOTT|DEPT|TABLE;EMP_DEPT_V|VIEW|SCOTT|EMP|TABLE"},
      {"'EMPLOYEE'", "EMPLOYEE|SYNONYM|SCOTT|EMP|TABLE"},
      {"'EMP_BIU'", "EMP_BIU|TRIGGER|SCOTT|EMP|TABLE;EMP_BIU|TRIGGER|SYS|STANDARD|PACKAGE"},
      {"'EMP_PKG'", "EMP_PKG|PACKAGE|SYS|STANDARD|PACKAGE;"
                    "EMP_PKG|PACKAGE BODY|SCOTT|EMP|TABLE;EMP_PKG|PACKAGE BODY|SCOTT|EMP_PKG|PACKAGE;EMP_PKG|PACKAGE BODY|SYS|STANDARD|PACKAGE"},
      // made by DDL: joins, a schema-qualified name, a public synonym
      {"'V_JOIN'", "V_JOIN|VIEW|PUBLIC|DEPARTMENTS_ALL|SYNONYM;V_JOIN|VIEW|SCOTT|EMP|TABLE;V_JOIN|VIEW|SCOTT|EMP_DEPT_V|VIEW"},
      {"'S_VIEW'", "S_VIEW|SYNONYM|SCOTT|V_JOIN|VIEW"},
  };
  ASSERT_EQ(errorOf(QStringLiteral("CREATE VIEW SCOTT.V_JOIN AS SELECT E.ENAME, D.DNAME, V.EMPNO FROM SCOTT.EMP E "
                                   "JOIN DEPARTMENTS_ALL D ON D.DEPTNO = E.DEPTNO, SCOTT.EMP_DEPT_V V WHERE V.EMPNO = E.EMPNO")),
            0);
  ASSERT_EQ(errorOf(QStringLiteral("CREATE SYNONYM SCOTT.S_VIEW FOR SCOTT.V_JOIN")), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME, TYPE, REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE FROM ALL_DEPENDENCIES "
                                  "WHERE OWNER = 'SCOTT' AND NAME = %1 ORDER BY TYPE, REFERENCED_OWNER, REFERENCED_NAME")
                       .arg(QLatin1String(c.object)))
                  .join(u';'),
              QString::fromUtf8(c.expect));
  }
  // a dropped object takes its rows; what depended on it becomes INVALID
  ASSERT_EQ(errorOf(QStringLiteral("DROP SYNONYM SCOTT.S_VIEW")), 0);
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ALL_DEPENDENCIES WHERE OWNER = 'SCOTT' AND NAME = 'S_VIEW'")), QStringList{"0"});
  ASSERT_EQ(errorOf(QStringLiteral("DROP VIEW SCOTT.EMP_DEPT_V")), 0);
  EXPECT_EQ(rows(QStringLiteral("SELECT STATUS FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'V_JOIN'")), QStringList{"INVALID"});
}

}  // namespace

namespace {

QString codeOf(Connection& c, const QString& sql) {
  try {
    Query q(&c);
    q.setExpansion(false);
    q.setSQL(sql);
    if (sql.startsWith(QLatin1String("SELECT"))) q.open();
    else q.execute();
  } catch (const EOCINativeException& e) {
    return QStringLiteral("ORA-%1").arg(e.code(), 5, 10, QLatin1Char('0'));
  }
  return QStringLiteral("ok");
}

// Creating in one's own schema needs the CREATE privilege of the kind (SQL
// Language Reference, "Prerequisites" of CREATE TABLE, VIEW, SYNONYM,
// SEQUENCE); the sample's SCOTT holds CONNECT and RESOURCE, which give no
// CREATE VIEW or CREATE SYNONYM. A view whose table was dropped has errors
// when queried (ORA-04063).
TEST_F(AdminDb, CreatingInOnesOwnSchemaNeedsThePrivilege) {
  start();
  ASSERT_EQ(errorOf(QStringLiteral("CREATE USER U_MIN IDENTIFIED BY minpw1")), 0);
  ASSERT_EQ(errorOf(QStringLiteral("GRANT CREATE SESSION TO U_MIN")), 0);
  Connection scott, minimal;
  test::logonTo(scott, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  test::logonTo(minimal, name, QStringLiteral("U_MIN"), QStringLiteral("minpw1"));
  const struct {
    Connection* c;
    const char* sql;
    const char* expect;
  } steps[] = {
      {&minimal, "CREATE TABLE T0 (A NUMBER)", "ORA-01031"},
      {&minimal, "CREATE SEQUENCE S0", "ORA-01031"},
      {&scott, "CREATE TABLE T9 (A NUMBER)", "ok"},
      {&scott, "CREATE VIEW V9 AS SELECT A FROM T9", "ORA-01031"},
      {&scott, "CREATE SYNONYM SYN9 FOR T9", "ORA-01031"},
      {&conn, "GRANT CREATE VIEW, CREATE SYNONYM TO SCOTT", "ok"},
      {&scott, "CREATE VIEW V9 AS SELECT A FROM T9", "ok"},
      {&scott, "CREATE SYNONYM SYN9 FOR T9", "ok"},
      {&scott, "SELECT A FROM V9", "ok"},
      {&scott, "DROP TABLE T9", "ok"},
      {&scott, "SELECT A FROM V9", "ORA-04063"},
      // dropping one's own objects needs nothing more
      {&scott, "DROP VIEW V9", "ok"},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.sql);
    EXPECT_EQ(codeOf(*st.c, QString::fromUtf8(st.sql)), QString::fromUtf8(st.expect));
  }
  scott.close();
  minimal.close();
}

}  // namespace

namespace {

// SYSTEM_PRIVILEGE_MAP names every system privilege, the administrative ones
// with them, for every user (Database Reference, SYSTEM_PRIVILEGE_MAP).
TEST_F(AdminDb, SystemPrivilegeMap) {
  start();
  Connection scott;
  test::logonTo(scott, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  Query q(&scott);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT NAME, PROPERTY FROM SYSTEM_PRIVILEGE_MAP WHERE NAME IN ('CREATE SESSION', 'UNLIMITED TABLESPACE', 'SYSDBA', 'SYSKM') ORDER BY NAME"));
  q.open();
  QStringList got;
  for (; !q.eof(); q.next()) got << q.field(0).asString() + u'|' + q.field(1).asString();
  EXPECT_EQ(got, (QStringList{"CREATE SESSION|0", "SYSDBA|0", "SYSKM|0", "UNLIMITED TABLESPACE|0"}));
  q.close();
  scott.close();
}

}  // namespace

namespace {

// ALTER SYSTEM SET (SQL Language Reference, ALTER SYSTEM; Database Reference,
// V$PARAMETER, V$SYSTEM_PARAMETER, V$SPPARAMETER): a static parameter changes
// only in the parameter file (ORA-02095 otherwise), a deferred one only with
// DEFERRED (ORA-02096) and then for new sessions; SCOPE = MEMORY leaves the
// file alone, SPFILE the running instance.
TEST_F(AdminDb, AlterSystemSetByScope) {
  start();
  Connection scott;
  test::logonTo(scott, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  const struct {
    Connection* c;
    const char* sql;
    const char* expect;
  } steps[] = {
      {&scott, "ALTER SYSTEM SET SQL_TRACE = FALSE", "ORA-01031"},
      {&conn, "ALTER SYSTEM SET NO_SUCH_PARAMETER = 1", "ORA-02065"},
      {&conn, "ALTER SYSTEM SET SQL_TRACE = MAYBE", "ORA-00096"},
      {&conn, "ALTER SYSTEM SET SQL_TRACE = TRUE", "ok"},
      {&conn, "SELECT P.VALUE, P.ISMODIFIED, S.VALUE, S.ISMODIFIED, F.VALUE, F.ISSPECIFIED FROM V$PARAMETER P, V$SYSTEM_PARAMETER S, V$SPPARAMETER F "
              "WHERE P.NAME = 'sql_trace' AND S.NAME = P.NAME AND F.NAME = P.NAME",
       "TRUE|SYSTEM_MOD|TRUE|MODIFIED|TRUE|TRUE"},
      {&conn, "ALTER SYSTEM SET PROCESSES = 500", "ORA-02095"},
      {&conn, "ALTER SYSTEM SET PROCESSES = 500 SCOPE = SPFILE", "ok"},
      {&conn, "SELECT P.VALUE, F.VALUE FROM V$PARAMETER P, V$SPPARAMETER F WHERE P.NAME = 'processes' AND F.NAME = P.NAME", "300|500"},
      {&conn, "ALTER SYSTEM SET SORT_AREA_SIZE = 131072", "ORA-02096"},
      {&conn, "ALTER SYSTEM SET SORT_AREA_SIZE = 131072 DEFERRED", "ok"},
      {&conn, "SELECT P.VALUE, S.VALUE FROM V$PARAMETER P, V$SYSTEM_PARAMETER S WHERE P.NAME = 'sort_area_size' AND S.NAME = P.NAME", "65536|131072"},
      {&conn, "ALTER SYSTEM SET SHARED_POOL_SIZE = 300M SCOPE = MEMORY", "ok"},
      {&conn, "SELECT P.VALUE, F.ISSPECIFIED FROM V$PARAMETER P, V$SPPARAMETER F WHERE P.NAME = 'shared_pool_size' AND F.NAME = P.NAME",
       "314572800|FALSE"},
      {&conn, "ALTER SYSTEM SWITCH LOGFILE", "ok"},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.sql);
    const QString sql = QString::fromUtf8(st.sql);
    if (sql.startsWith(QLatin1String("SELECT"))) EXPECT_EQ(rows(sql).join(u';'), QString::fromUtf8(st.expect));
    else EXPECT_EQ(codeOf(*st.c, sql), QString::fromUtf8(st.expect));
  }
  scott.close();
}

}  // namespace

namespace {

// ALTER SESSION SET of an initialization parameter (Database Reference, each
// parameter's "Modifiable" and values; Error Messages): the value shows in
// that session's V$PARAMETER only, MODIFIED; a parameter not modifiable by
// ALTER SESSION gives ORA-02096; a value outside the parameter's range or list
// gives ORA-00068 / ORA-00096, a bad PLSCOPE_SETTINGS ORA-39968.
TEST_F(AdminDb, AlterSessionSetOfSessionParameters) {
  start();
  Connection scott;
  test::logonTo(scott, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  const QString read = QStringLiteral("SELECT VALUE, ISMODIFIED FROM V$PARAMETER WHERE NAME = '%1'");
  const struct {
    const char* sql;
    const char* expect;
    const char* parameter;   // read back in this session
    const char* shown;
  } steps[] = {
      {"ALTER SESSION SET PLSQL_OPTIMIZE_LEVEL = 1", "ok", "plsql_optimize_level", "1|MODIFIED"},
      {"ALTER SESSION SET PLSQL_OPTIMIZE_LEVEL = 3", "ok", "plsql_optimize_level", "3|MODIFIED"},
      {"ALTER SESSION SET PLSQL_OPTIMIZE_LEVEL = 4", "ORA-00068", "plsql_optimize_level", "3|MODIFIED"},
      {"ALTER SESSION SET PLSQL_OPTIMIZE_LEVEL = 'HIGH'", "ORA-02017", "plsql_optimize_level", "3|MODIFIED"},
      {"ALTER SESSION SET PLSQL_CODE_TYPE = NATIVE", "ok", "plsql_code_type", "NATIVE|MODIFIED"},
      {"ALTER SESSION SET PLSQL_CODE_TYPE = 'COMPILED'", "ORA-00096", "plsql_code_type", "NATIVE|MODIFIED"},
      {"ALTER SESSION SET PLSQL_WARNINGS = 'ENABLE:ALL'", "ok", "plsql_warnings", "ENABLE:ALL|MODIFIED"},
      {"ALTER SESSION SET PLSCOPE_SETTINGS = 'IDENTIFIERS:NONE'", "ok", "plscope_settings", "IDENTIFIERS:NONE|MODIFIED"},
      {"ALTER SESSION SET PLSCOPE_SETTINGS = 'IDENTIFIERS:SOME'", "ORA-39968", "plscope_settings", "IDENTIFIERS:NONE|MODIFIED"},
      // STATEMENTS came with 12.2
      {"ALTER SESSION SET PLSCOPE_SETTINGS = 'STATEMENTS:NONE'", "ok", "plscope_settings", "STATEMENTS:NONE|MODIFIED"},
      // the stand-in keeps no identifier data, so it does not pretend to collect it
      {"ALTER SESSION SET PLSCOPE_SETTINGS = 'IDENTIFIERS:ALL'", "ORA-03001", "plscope_settings", "STATEMENTS:NONE|MODIFIED"},
      {"ALTER SESSION SET OPTIMIZER_MODE = FIRST_ROWS_10", "ok", "optimizer_mode", "FIRST_ROWS_10|MODIFIED"},
      {"ALTER SESSION SET OPTIMIZER_MODE = FASTEST", "ORA-00096", "optimizer_mode", "FIRST_ROWS_10|MODIFIED"},
      {"ALTER SESSION SET STATISTICS_LEVEL = ALL", "ok", "statistics_level", "ALL|MODIFIED"},
      {"ALTER SESSION SET CURSOR_SHARING = FORCE", "ok", "cursor_sharing", "FORCE|MODIFIED"},
      {"ALTER SESSION SET SORT_AREA_SIZE = 131072", "ok", "sort_area_size", "131072|MODIFIED"},
      // Modifiable: ALTER SYSTEM only, or not at all
      {"ALTER SESSION SET OPEN_CURSORS = 500", "ORA-02096", "open_cursors", "300|FALSE"},
      {"ALTER SESSION SET PROCESSES = 500", "ORA-02096", "processes", "300|FALSE"},
      // one setting refused: none of the statement's settings is applied
      {"ALTER SESSION SET STATISTICS_LEVEL = BASIC OPEN_CURSORS = 500", "ORA-02096", "statistics_level", "ALL|MODIFIED"},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.sql);
    EXPECT_EQ(codeOf(scott, QString::fromUtf8(st.sql)), QString::fromUtf8(st.expect));
    Query q(&scott);
    q.setSQL(read.arg(QLatin1String(st.parameter)));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asString() + u'|' + q.field(1).asString(), QString::fromUtf8(st.shown));
  }
  // another session keeps the instance's values
  EXPECT_EQ(rows(QStringLiteral("SELECT NAME, VALUE, ISMODIFIED FROM V$PARAMETER WHERE NAME IN ('plsql_optimize_level', 'plsql_code_type', "
                                "'optimizer_mode', 'plscope_settings') ORDER BY NAME")),
            (QStringList{"optimizer_mode|ALL_ROWS|FALSE", "plscope_settings|IDENTIFIERS:NONE|FALSE", "plsql_code_type|INTERPRETED|FALSE",
                         "plsql_optimize_level|2|FALSE"}));
  // the messages carry the parameter and what it takes
  try {
    Query q(&scott);
    q.setSQL(QStringLiteral("ALTER SESSION SET PLSQL_OPTIMIZE_LEVEL = 7"));
    q.execute();
    ADD_FAILURE() << "no error";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("ORA-00068: invalid value 7 for parameter plsql_optimize_level, must be between 0 and 3"));
  }
  scott.close();
}

// A name ALTER SESSION SET does not know at all gets ORA-02248 (Error
// Messages: "invalid option for ALTER SESSION"); an option or parameter Oracle
// has but the stand-in does not apply is refused by name. Nothing of a
// statement with a bad name is applied.
TEST_F(AdminDb, AlterSessionSetOfAnUnknownName) {
  start();
  const struct {
    const char* sql;
    const char* expect;
  } cases[] = {
      {"ALTER SESSION SET NO_SUCH_PARAMETER = 1", "ORA-02248"},
      {"ALTER SESSION SET CONATINER = CDB$ROOT", "ORA-02248"},
      {"ALTER SESSION SET STATISTICS_LEVEL = ALL BOGUS_SETTING = 1", "ORA-02248"},
      {"ALTER SESSION SET OPTIMIZER_INDEX_COST_ADJ = 50", "ORA-03001"},
      {"ALTER SESSION SET EDITION = ORA$BASE", "ORA-03001"},
      {"ALTER SESSION SET NLS_SORT = BINARY_CI", "ORA-03001"},
      {"ALTER SESSION SET \"_optimizer_gather_stats_on_load\" = FALSE", "ORA-03001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(codeOf(conn, QString::fromUtf8(c.sql)), QString::fromUtf8(c.expect));
  }
  EXPECT_EQ(rows(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'statistics_level'")), QStringList{"TYPICAL"});
}

// The recycle bin (SQL Language Reference, DROP TABLE, FLASHBACK TABLE and
// PURGE; Administrator's Guide, "Using Flashback Drop and Managing the
// Recycle Bin"; Database Reference, DBA_RECYCLEBIN and DBA_TABLES.DROPPED):
// a dropped table keeps its rows under a BIN$ name that can be queried but
// not changed (ORA-38301); FLASHBACK gives it back with its indexes,
// constraints and triggers under their recycle-bin names and its grants.
TEST_F(AdminDb, FlashbackBringsBackTheDroppedTable) {
  start();
  Connection scott;
  test::logonTo(scott, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  for (const char* sql : {"CREATE TABLE FB1 (A NUMBER CONSTRAINT FB1_PK PRIMARY KEY, B VARCHAR2(10) NOT NULL)", "CREATE INDEX FB1_B_IX ON FB1 (B)",
                          "INSERT INTO FB1 VALUES (1, 'one')", "INSERT INTO FB1 VALUES (2, 'two')", "COMMIT", "GRANT SELECT ON FB1 TO HR",
                          "CREATE TRIGGER FB1_BI BEFORE INSERT ON FB1 FOR EACH ROW BEGIN :NEW.B := UPPER(:NEW.B); END;", "DROP TABLE FB1"})
    ASSERT_EQ(codeOf(scott, QString::fromUtf8(sql)), QStringLiteral("ok")) << sql;
  auto scottRows = [&](const QString& sql) {
    Query q(&scott);
    q.setExpansion(false);
    q.setSQL(sql);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) {
      QStringList f;
      for (int i = 0; i < q.fieldCount(); ++i) f << q.field(i).asString();
      out << f.join(u'|');
    }
    return out;
  };
  EXPECT_EQ(scottRows(QStringLiteral("SELECT ORIGINAL_NAME, OPERATION, TYPE, CAN_UNDROP, CAN_PURGE FROM USER_RECYCLEBIN ORDER BY ORIGINAL_NAME")),
            (QStringList{"FB1|DROP|TABLE|YES|YES", "FB1_BI|DROP|TRIGGER|NO|NO", "FB1_B_IX|DROP|INDEX|NO|YES", "FB1_PK|DROP|INDEX|NO|YES"}));
  // all belong to the table; each is purged as itself
  EXPECT_EQ(scottRows(QStringLiteral("SELECT COUNT(DISTINCT RELATED), COUNT(DISTINCT BASE_OBJECT), COUNT(DISTINCT PURGE_OBJECT) FROM USER_RECYCLEBIN")),
            QStringList{"1|1|4"});
  const QString bin = scottRows(QStringLiteral("SELECT OBJECT_NAME FROM USER_RECYCLEBIN WHERE TYPE = 'TABLE'")).value(0);
  EXPECT_TRUE(bin.startsWith(QLatin1String("BIN$")) && bin.endsWith(QLatin1String("$0")) && bin.size() == 30) << bin.toStdString();
  EXPECT_EQ(codeOf(scott, QStringLiteral("SELECT COUNT(*) FROM FB1")), QStringLiteral("ORA-00942"));
  EXPECT_EQ(scottRows(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(bin)), QStringList{"2"});
  EXPECT_EQ(scottRows(QStringLiteral("SELECT DROPPED FROM USER_TABLES WHERE TABLE_NAME = '%1'").arg(bin)), QStringList{"YES"});
  for (const QString& sql : {QStringLiteral("INSERT INTO \"%1\" VALUES (3, 'three')"), QStringLiteral("DELETE FROM \"%1\""),
                             QStringLiteral("UPDATE \"%1\" SET B = 'x'"), QStringLiteral("DROP TABLE \"%1\""), QStringLiteral("TRUNCATE TABLE \"%1\""),
                             QStringLiteral("ALTER TABLE \"%1\" ADD (C NUMBER)")}) {
    SCOPED_TRACE(sql.toStdString());
    EXPECT_EQ(codeOf(scott, sql.arg(bin)), QStringLiteral("ORA-38301"));
  }

  EXPECT_EQ(codeOf(scott, QStringLiteral("FLASHBACK TABLE FB1 TO BEFORE DROP")), QStringLiteral("ok"));
  EXPECT_EQ(scottRows(QStringLiteral("SELECT A, B FROM FB1 ORDER BY A")), (QStringList{"1|one", "2|two"}));
  EXPECT_EQ(scottRows(QStringLiteral("SELECT COUNT(*) FROM USER_RECYCLEBIN")), QStringList{"0"});
  EXPECT_EQ(scottRows(QStringLiteral("SELECT DROPPED FROM USER_TABLES WHERE TABLE_NAME = 'FB1'")), QStringList{"NO"});
  EXPECT_EQ(scottRows(QStringLiteral("SELECT COUNT(*) FROM USER_INDEXES WHERE TABLE_NAME = 'FB1' AND INDEX_NAME LIKE 'BIN$%'")), QStringList{"2"});
  EXPECT_EQ(scottRows(QStringLiteral("SELECT CONSTRAINT_TYPE FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'FB1' AND CONSTRAINT_NAME LIKE 'BIN$%' ORDER BY 1")),
            (QStringList{"C", "P"}));
  EXPECT_EQ(scottRows(QStringLiteral("SELECT COUNT(*) FROM USER_TRIGGERS WHERE TABLE_NAME = 'FB1' AND TRIGGER_NAME LIKE 'BIN$%'")), QStringList{"1"});
  // the key and the trigger work again, the grant is there
  EXPECT_EQ(codeOf(scott, QStringLiteral("INSERT INTO FB1 VALUES (1, 'dup')")), QStringLiteral("ORA-00001"));
  EXPECT_EQ(codeOf(scott, QStringLiteral("INSERT INTO FB1 VALUES (3, 'three')")), QStringLiteral("ok"));
  EXPECT_EQ(scottRows(QStringLiteral("SELECT B FROM FB1 WHERE A = 3")), QStringList{"THREE"});
  EXPECT_EQ(rows(QStringLiteral("SELECT GRANTEE, PRIVILEGE FROM DBA_TAB_PRIVS WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'FB1'")), QStringList{"HR|SELECT"});
  scott.close();
}

// By its original name FLASHBACK takes the copy dropped last, PURGE the one
// dropped first; a name in use gives ORA-38312 (RENAME TO a used name, as any
// rename, ORA-00955); a table not in the bin ORA-38305; flashing back to a
// point in time is refused by name.
TEST_F(AdminDb, FlashbackByNameAndItsErrors) {
  start();
  Connection scott;
  test::logonTo(scott, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  auto one = [&](const QString& sql) { return test::rowsOn(scott, sql).value(0); };
  const struct {
    const char* sql;
    const char* expect;
  } steps[] = {
      {"CREATE TABLE FB2 (A NUMBER)", "ok"},
      {"INSERT INTO FB2 VALUES (1)", "ok"},
      {"DROP TABLE FB2", "ok"},
      {"CREATE TABLE FB2 (A NUMBER, B NUMBER)", "ok"},
      {"INSERT INTO FB2 VALUES (2, 2)", "ok"},
      {"DROP TABLE FB2", "ok"},
      {"CREATE TABLE FB2 (C VARCHAR2(5))", "ok"},
      {"FLASHBACK TABLE FB2 TO BEFORE DROP", "ORA-38312"},
      {"FLASHBACK TABLE FB2 TO BEFORE DROP RENAME TO EMP", "ORA-00955"},
      {"FLASHBACK TABLE FB2 TO BEFORE DROP RENAME TO FB2_NEW", "ok"},
      {"FLASHBACK TABLE NO_SUCH_TABLE TO BEFORE DROP", "ORA-38305"},
      {"CREATE TABLE FB3 (A NUMBER)", "ok"},
      {"DROP TABLE FB3 PURGE", "ok"},
      {"FLASHBACK TABLE FB3 TO BEFORE DROP", "ORA-38305"},
      {"FLASHBACK TABLE EMP TO SCN 1", "ORA-03001"},
      {"FLASHBACK TABLE EMP TO TIMESTAMP SYSTIMESTAMP", "ORA-03001"},
      {"PURGE TABLE NO_SUCH_TABLE", "ORA-38307"},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.sql);
    EXPECT_EQ(codeOf(scott, QString::fromUtf8(st.sql)), QString::fromUtf8(st.expect));
  }
  EXPECT_EQ(one(QStringLiteral("SELECT A, B FROM FB2_NEW")), QStringLiteral("2|2"));
  // the older copy by its recycle-bin name
  const QString older = one(QStringLiteral("SELECT OBJECT_NAME FROM USER_RECYCLEBIN WHERE ORIGINAL_NAME = 'FB2'"));
  ASSERT_TRUE(older.startsWith(QLatin1String("BIN$")));
  EXPECT_EQ(codeOf(scott, QStringLiteral("FLASHBACK TABLE \"%1\" TO BEFORE DROP RENAME TO FB2_OLD").arg(older)), QStringLiteral("ok"));
  EXPECT_EQ(one(QStringLiteral("SELECT A FROM FB2_OLD")), QStringLiteral("1"));
  EXPECT_EQ(codeOf(scott, QStringLiteral("FLASHBACK TABLE FB2 TO BEFORE DROP")), QStringLiteral("ORA-38305"));
  // a failed flashback changed nothing
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'FB2'")), QStringLiteral("1"));
  scott.close();
}

// Views and synonyms of a dropped table become INVALID (a query of the view
// ORA-04063) and work again once the table is back, with their dependencies.
TEST_F(AdminDb, DependentsOfADroppedTableComeBackWithIt) {
  start();
  for (const char* sql : {"CREATE TABLE SCOTT.FB4 (A NUMBER)", "INSERT INTO SCOTT.FB4 VALUES (1)", "COMMIT",
                          "CREATE VIEW SCOTT.FB4_V AS SELECT A FROM SCOTT.FB4", "CREATE SYNONYM SCOTT.FB4_S FOR SCOTT.FB4", "DROP TABLE SCOTT.FB4"})
    ASSERT_EQ(codeOf(conn, QString::fromUtf8(sql)), QStringLiteral("ok")) << sql;
  const QString status = QStringLiteral("SELECT OBJECT_NAME, STATUS FROM DBA_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME IN ('FB4_V', 'FB4_S') ORDER BY 1");
  EXPECT_EQ(rows(status), (QStringList{"FB4_S|INVALID", "FB4_V|INVALID"}));
  EXPECT_EQ(codeOf(conn, QStringLiteral("SELECT * FROM SCOTT.FB4_V")), QStringLiteral("ORA-04063"));
  EXPECT_EQ(codeOf(conn, QStringLiteral("FLASHBACK TABLE SCOTT.FB4 TO BEFORE DROP")), QStringLiteral("ok"));
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM SCOTT.FB4_V")), QStringList{"1"});
  // the synonym as its owner uses it
  Connection scott;
  test::logonTo(scott, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  EXPECT_EQ(codeOf(scott, QStringLiteral("SELECT COUNT(*) FROM FB4_S")), QStringLiteral("ok"));
  scott.close();
  EXPECT_EQ(rows(status), (QStringList{"FB4_S|VALID", "FB4_V|VALID"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT NAME, REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE FROM DBA_DEPENDENCIES WHERE OWNER = 'SCOTT' "
                                "AND NAME IN ('FB4_V', 'FB4_S') AND REFERENCED_OWNER = 'SCOTT' ORDER BY 1")),
            (QStringList{"FB4_S|SCOTT|FB4|TABLE", "FB4_V|SCOTT|FB4|TABLE"}));
}

// PURGE drops what the bin kept for good: an index alone (the table comes
// back without it), a table with what belongs to it, the whole bin. A
// reference to another table is not kept; a table of the SYSTEM tablespace
// does not go to the bin.
TEST_F(AdminDb, PurgeAndWhatTheBinDoesNotKeep) {
  start();
  Connection scott;
  test::logonTo(scott, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  auto one = [&](const QString& sql) {
    Query q(&scott);
    q.setExpansion(false);
    q.setSQL(sql);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
  };
  for (const char* sql : {"CREATE TABLE FB5 (A NUMBER, B NUMBER)", "CREATE INDEX FB5_IX ON FB5 (B)", "INSERT INTO FB5 VALUES (1, 1)", "COMMIT",
                          "DROP TABLE FB5"})
    ASSERT_EQ(codeOf(scott, QString::fromUtf8(sql)), QStringLiteral("ok")) << sql;
  const QString index = one(QStringLiteral("SELECT OBJECT_NAME FROM USER_RECYCLEBIN WHERE TYPE = 'INDEX'"));
  EXPECT_EQ(codeOf(scott, QStringLiteral("PURGE INDEX \"%1\"").arg(index)), QStringLiteral("ok"));
  EXPECT_EQ(one(QStringLiteral("SELECT LISTAGG(TYPE, ',') WITHIN GROUP (ORDER BY TYPE) FROM USER_RECYCLEBIN")), QStringLiteral("TABLE"));
  EXPECT_EQ(codeOf(scott, QStringLiteral("FLASHBACK TABLE FB5 TO BEFORE DROP")), QStringLiteral("ok"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_INDEXES WHERE TABLE_NAME = 'FB5'")), QStringLiteral("0"));

  for (const char* sql : {"DROP TABLE FB5", "CREATE TABLE FB6 (A NUMBER)", "DROP TABLE FB6"})
    ASSERT_EQ(codeOf(scott, QString::fromUtf8(sql)), QStringLiteral("ok")) << sql;
  const QString fb5 = one(QStringLiteral("SELECT OBJECT_NAME FROM USER_RECYCLEBIN WHERE ORIGINAL_NAME = 'FB5'"));
  const QString fb6 = one(QStringLiteral("SELECT OBJECT_NAME FROM USER_RECYCLEBIN WHERE ORIGINAL_NAME = 'FB6'"));
  EXPECT_EQ(codeOf(scott, QStringLiteral("PURGE TABLE FB5")), QStringLiteral("ok"));
  EXPECT_EQ(codeOf(scott, QStringLiteral("SELECT * FROM \"%1\"").arg(fb5)), QStringLiteral("ORA-00942"));
  EXPECT_EQ(codeOf(scott, QStringLiteral("PURGE RECYCLEBIN")), QStringLiteral("ok"));
  EXPECT_EQ(codeOf(scott, QStringLiteral("SELECT * FROM \"%1\"").arg(fb6)), QStringLiteral("ORA-00942"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME LIKE 'BIN$%'")), QStringLiteral("0"));

  for (const char* sql : {"CREATE TABLE FB8 (DEPTNO NUMBER(2) CONSTRAINT FB8_FK REFERENCES DEPT)", "DROP TABLE FB8",
                          "FLASHBACK TABLE FB8 TO BEFORE DROP"})
    ASSERT_EQ(codeOf(scott, QString::fromUtf8(sql)), QStringLiteral("ok")) << sql;
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'FB8' AND CONSTRAINT_TYPE = 'R'")), QStringLiteral("0"));
  EXPECT_EQ(codeOf(scott, QStringLiteral("INSERT INTO FB8 VALUES (99)")), QStringLiteral("ok"));

  // the whole database's bin: SYSDBA, or the PURGE DBA_RECYCLEBIN privilege a DBA holds
  for (const char* sql : {"CREATE TABLE FB9 (A NUMBER)", "DROP TABLE FB9"})
    ASSERT_EQ(codeOf(scott, QString::fromUtf8(sql)), QStringLiteral("ok")) << sql;
  const QString fb9 = one(QStringLiteral("SELECT OBJECT_NAME FROM USER_RECYCLEBIN WHERE ORIGINAL_NAME = 'FB9'"));
  EXPECT_EQ(codeOf(scott, QStringLiteral("PURGE DBA_RECYCLEBIN")), QStringLiteral("ORA-01031"));
  EXPECT_EQ(codeOf(conn, QStringLiteral("PURGE DBA_RECYCLEBIN")), QStringLiteral("ok"));
  EXPECT_EQ(codeOf(scott, QStringLiteral("SELECT * FROM \"%1\"").arg(fb9)), QStringLiteral("ORA-00942"));
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM DBA_RECYCLEBIN")), QStringList{"0"});

  for (const char* sql : {"CREATE TABLE SYSTEM.FB7 (A NUMBER) TABLESPACE SYSTEM", "DROP TABLE SYSTEM.FB7"})
    ASSERT_EQ(codeOf(conn, QString::fromUtf8(sql)), QStringLiteral("ok")) << sql;
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM DBA_RECYCLEBIN WHERE ORIGINAL_NAME = 'FB7'")), QStringList{"0"});
  scott.close();
}

// Before 12.2 PLSCOPE_SETTINGS takes IDENTIFIERS only, and 11.2 still knew
// CURSOR_SHARING = SIMILAR.
TEST_F(AdminDb, AlterSessionSetByRelease) {
  sim::ServerSettings s;
  s.version = QStringLiteral("11.2.0.4.0");
  start(s);
  EXPECT_EQ(codeOf(conn, QStringLiteral("ALTER SESSION SET PLSCOPE_SETTINGS = 'STATEMENTS:NONE'")), QStringLiteral("ORA-39968"));
  EXPECT_EQ(codeOf(conn, QStringLiteral("ALTER SESSION SET CURSOR_SHARING = SIMILAR")), QStringLiteral("ok"));
  EXPECT_EQ(rows(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'cursor_sharing'")), QStringList{"SIMILAR"});
}

}  // namespace

namespace {

// V$ALL_SQL_MONITOR (Database Reference 21c): a SYSDBA session sees every
// monitored statement, as in V$SQL_MONITOR; any other user only those run in
// its own sessions, without SELECT ANY DICTIONARY. Nothing the stand-in runs
// is monitored (no parallel statement, no 5 s of CPU), so rows come from the
// test; V$ALL_SQL_PLAN shows the plans of the statements one may see.
TEST_F(AdminDb, SqlMonitorRowsByUser) {
  sim::ServerSettings settings;
  settings.sysPassword = QStringLiteral("Kx-sys-1");
  start(settings);
  for (const auto& [user, sqlId, sid] : {std::tuple{"SCOTT", "a1b2c3d4e5f6g", 30}, std::tuple{"HR", "h7j8k9m0n1p2q", 31}}) {
    server->insertRow(QStringLiteral("V$SQL_MONITOR"), {{"KEY", sid}, {"STATUS", "DONE (ALL ROWS)"}, {"USERNAME", user}, {"SID", sid},
                                                       {"SQL_ID", sqlId}, {"SQL_TEXT", QStringLiteral("SELECT * FROM EMP")}, {"SQL_EXEC_ID", 16777216},
                                                       {"SQL_PLAN_HASH_VALUE", 3956160932LL}, {"ELAPSED_TIME", 5200000}, {"FETCHES", 2}});
    server->insertRow(QStringLiteral("V$SQL_PLAN"), {{"SQL_ID", sqlId}, {"PLAN_HASH_VALUE", 3956160932LL}, {"CHILD_NUMBER", 0}, {"ID", 0},
                                                    {"OPERATION", "SELECT STATEMENT"}, {"OPTIMIZER", "ALL_ROWS"}});
  }
  Connection scott, sys;
  test::logonTo(scott, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  sys.params().add(QStringLiteral("User_Name=SYS"));
  sys.params().add(QStringLiteral("Password=Kx-sys-1"));
  sys.params().add(QStringLiteral("Database=") + name);
  sys.params().add(QStringLiteral("AuthMode=SysDBA"));
  sys.open();
  auto list = [](Connection& c, const char* sql) {
    QStringList out;
    Query q(&c);
    q.setSQL(QString::fromUtf8(sql));
    q.open();
    for (; !q.eof(); q.next()) out << q.field(0).asString();
    return out;
  };
  const char* monitor = "SELECT USERNAME FROM V$ALL_SQL_MONITOR ORDER BY USERNAME";
  const char* plans = "SELECT SQL_ID FROM V$ALL_SQL_PLAN ORDER BY SQL_ID";
  EXPECT_EQ(list(scott, monitor), QStringList{"SCOTT"});
  EXPECT_EQ(list(scott, plans), QStringList{"a1b2c3d4e5f6g"});
  EXPECT_EQ(list(sys, monitor), (QStringList{"HR", "SCOTT"}));
  EXPECT_EQ(list(sys, plans), (QStringList{"a1b2c3d4e5f6g", "h7j8k9m0n1p2q"}));
  // SYSTEM holds SELECT ANY DICTIONARY but is no SYSDBA: its own rows only
  EXPECT_EQ(list(conn, monitor), QStringList{});
  // the view the monitor window lists from, with its columns
  EXPECT_EQ(list(scott, "SELECT S.SID || '|' || S.FETCHES || '|' || S.ELAPSED_TIME || '|' || S.SQL_EXEC_ID || '|' || S.SQL_PLAN_HASH_VALUE || '|' "
                        "|| NVL(TO_CHAR(S.SQL_FULL_PLAN_HASH_VALUE), '-') FROM V$ALL_SQL_MONITOR S"),
            QStringList{"30|2|5200000|16777216|3956160932|-"});
  // HR holds no dictionary role: V$SQL_MONITOR stays closed to it, its own rows are not
  Connection hr;
  test::logonTo(hr, name, QStringLiteral("HR"), QStringLiteral("HR"));
  EXPECT_EQ(codeOf(hr, QStringLiteral("SELECT COUNT(*) FROM V$SQL_MONITOR")), QStringLiteral("ORA-00942"));
  EXPECT_EQ(list(hr, monitor), QStringList{"HR"});
  EXPECT_EQ(list(hr, plans), QStringList{"h7j8k9m0n1p2q"});
  hr.close();
  scott.close();
  sys.close();
}

// Before 19c the view does not exist.
TEST_F(AdminDb, SqlMonitorForAllFrom19c) {
  sim::ServerSettings s;
  s.version = QStringLiteral("18.0.0.0.0");
  start(s);
  EXPECT_EQ(codeOf(conn, QStringLiteral("SELECT COUNT(*) FROM V$ALL_SQL_MONITOR")), QStringLiteral("ORA-00942"));
  EXPECT_EQ(codeOf(conn, QStringLiteral("SELECT COUNT(*) FROM V$SQL_MONITOR")), QStringLiteral("ok"));
}

}  // namespace

namespace {

// SYS.TS$ and SYS.TSQ$ (internal tables the Reference does not describe) as
// far as the user editor's quota grid reads them: the statement runs as the
// editor sends it, quotas in KB from MAXBLOCKS and BLOCKSIZE, -1 for
// UNLIMITED (DBA_TS_QUOTAS.MAX_BLOCKS); dictionary readers only.
TEST_F(AdminDb, QuotaGridFromSysTables) {
  start();
  const QString scottId = rows(QStringLiteral("SELECT USER_ID FROM DBA_USERS WHERE USERNAME = 'SCOTT'")).value(0);
  ASSERT_FALSE(scottId.isEmpty());
  const QString grid = QStringLiteral(
      "SELECT TS.NAME, DECODE(Q.MAXBLOCKS, -1, -1, Q.MAXBLOCKS * TS.BLOCKSIZE / 1024), Q.BLOCKS * TS.BLOCKSIZE / 1024 "
      "FROM SYS.TS$ TS, SYS.TSQ$ Q WHERE TS.ONLINE$ != 3 AND TS.TS# = Q.TS#(+) AND %1 = Q.USER#(+) ORDER BY TS.NAME").arg(scottId);
  EXPECT_EQ(errorOf(QStringLiteral("ALTER USER SCOTT QUOTA 10M ON USERS")), 0);
  const QStringList before = rows(grid);
  EXPECT_TRUE(before.contains(QStringLiteral("USERS|10240|0"))) << before.join(u';').toStdString();
  EXPECT_TRUE(before.contains(QStringLiteral("SYSTEM|(null)|(null)"))) << before.join(u';').toStdString();
  EXPECT_EQ(before.size(), rows(QStringLiteral("SELECT COUNT(*) FROM DBA_TABLESPACES")).value(0).toInt());
  EXPECT_EQ(errorOf(QStringLiteral("ALTER USER SCOTT QUOTA UNLIMITED ON USERS")), 0);
  EXPECT_TRUE(rows(grid).contains(QStringLiteral("USERS|-1|0")));
  EXPECT_EQ(rows(QStringLiteral("SELECT ONLINE$, BLOCKSIZE FROM SYS.TS$ WHERE NAME = 'USERS'")), QStringList{"1|8192"});
  EXPECT_EQ(errorOf(QStringLiteral("ALTER TABLESPACE USERS READ ONLY")), 0);
  EXPECT_EQ(rows(QStringLiteral("SELECT ONLINE$ FROM SYS.TS$ WHERE NAME = 'USERS'")), QStringList{"4"});
  Connection hr;
  test::logonTo(hr, name, QStringLiteral("HR"), QStringLiteral("HR"));
  EXPECT_EQ(codeOf(hr, QStringLiteral("SELECT COUNT(*) FROM SYS.TS$")), QStringLiteral("ORA-00942"));
  EXPECT_EQ(codeOf(hr, QStringLiteral("SELECT COUNT(*) FROM SYS.TSQ$")), QStringLiteral("ORA-00942"));
  hr.close();
}

}  // namespace

namespace {

// The managed cloud's file listing (AWS RDS User Guide, "listing and reading
// files": LISTDIR gives FILENAME, TYPE 'file' or 'directory', FILESIZE,
// MTIME; READ_TEXT_FILE one row per line) over the directory's folder, with
// the binds as the import window sends them; elsewhere RDSADMIN is no name
// the server knows.
TEST_F(AdminDb, RdsFileListingOnTheManagedCloudOnly) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  {
    QFile f(folder.filePath(QStringLiteral("exp.sql")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("CREATE TABLE \"SCOTT\".\"T1\" (\"A\" NUMBER);\r\n-- done\n");
  }
  QDir(folder.path()).mkdir(QStringLiteral("sub"));
  const auto listing = [&](Connection& c, const QString& sql, const QStringList& names, const QStringList& values) {
    Query q(&c);
    q.setSQL(sql);
    for (int i = 0; i < names.size(); ++i) q.paramByName(names[i]).setAsWideString(values[i]);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) {
      QStringList f;
      for (int i = 0; i < q.fieldCount(); ++i) f << q.field(i).asString();
      out << f.join(u'|');
    }
    return out;
  };
  sim::ServerSettings s;
  s.access = sim::AccessPoint::ManagedCloud;
  start(s);
  server->addDirectory(QStringLiteral("DUMP_FILES"), folder.path());
  EXPECT_EQ(listing(conn, QStringLiteral("SELECT FILENAME, TYPE, FILESIZE FROM TABLE(RDSADMIN.RDS_FILE_UTIL.LISTDIR(:DIR)) ORDER BY FILENAME"),
                    {QStringLiteral("DIR")}, {QStringLiteral("DUMP_FILES")}),
            (QStringList{"exp.sql|file|49", "sub/|directory|4096"}));
  EXPECT_EQ(listing(conn, QStringLiteral("SELECT FILENAME FROM TABLE(RDSADMIN.RDS_FILE_UTIL.LISTDIR(:DIR)) WHERE  TYPE = 'file' AND    FILENAME = :FNAME"),
                    {QStringLiteral("DIR"), QStringLiteral("FNAME")}, {QStringLiteral("DUMP_FILES"), QStringLiteral("exp.sql")}),
            QStringList{"exp.sql"});
  EXPECT_EQ(listing(conn, QStringLiteral("SELECT TEXT FROM TABLE(RDSADMIN.RDS_FILE_UTIL.READ_TEXT_FILE(:DIR, :FNAME))"),
                    {QStringLiteral("DIR"), QStringLiteral("FNAME")}, {QStringLiteral("DUMP_FILES"), QStringLiteral("exp.sql")}),
            (QStringList{"CREATE TABLE \"SCOTT\".\"T1\" (\"A\" NUMBER);", "-- done"}));
  EXPECT_EQ(codeOf(conn, QStringLiteral("SELECT TEXT FROM TABLE(RDSADMIN.RDS_FILE_UTIL.READ_TEXT_FILE('DUMP_FILES', 'none.sql'))")),
            QStringLiteral("ORA-03001"));
  // an ordinary server has no RDSADMIN
  const QString plainName = name + QStringLiteral("_PLAIN");
  sim::Server::registerDatabase(plainName, sim::makeSampleServer());
  Connection plain;
  test::logonTo(plain, plainName, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  EXPECT_EQ(codeOf(plain, QStringLiteral("SELECT FILENAME FROM TABLE(RDSADMIN.RDS_FILE_UTIL.LISTDIR('DATA_PUMP_DIR'))")), QStringLiteral("ORA-00904"));
  plain.close();
  sim::Server::unregisterDatabase(plainName);
}

}  // namespace

namespace {

// Memory views of an idle instance (Database Reference: V$SGA's four rows
// within sga_target, V$SGASTAT's pools with their free memory, V$PGASTAT's
// 'aggregate PGA target parameter' equal to pga_aggregate_target); the
// advisories have their columns and no rows.
TEST_F(AdminDb, MemoryViewsFollowTheParameters) {
  start();
  const qint64 sgaTarget = rows(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'sga_target'")).value(0).toLongLong();
  ASSERT_GT(sgaTarget, 0);
  EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM V$SGA ORDER BY NAME")),
            (QStringList{"Database Buffers", "Fixed Size", "Redo Buffers", "Variable Size"}));
  EXPECT_LE(rows(QStringLiteral("SELECT SUM(VALUE) FROM V$SGA")).value(0).toLongLong(), sgaTarget);
  EXPECT_EQ(rows(QStringLiteral("SELECT POOL FROM V$SGASTAT WHERE NAME = 'free memory' ORDER BY POOL")),
            (QStringList{"java pool", "large pool", "shared pool"}));
  const struct {
    const char* sql;
    const char* expect;
  } cases[] = {
      {"SELECT VALUE, UNIT FROM V$PGASTAT WHERE NAME = 'aggregate PGA target parameter'", "536870912|bytes"},
      {"ALTER SYSTEM SET PGA_AGGREGATE_TARGET = 1G", "ok"},
      {"SELECT VALUE FROM V$PGASTAT WHERE NAME = 'aggregate PGA target parameter'", "1073741824"},
      {"SELECT COUNT(*) FROM V$LIBRARYCACHE WHERE NAMESPACE = 'SQL AREA' AND PINS > 0", "1"},
      {"SELECT COUNT(*) FROM V$ROWCACHE WHERE PARAMETER = 'dc_objects'", "1"},
      {"SELECT COUNT(SHARED_POOL_SIZE_FOR_ESTIMATE) FROM V$SHARED_POOL_ADVICE", "0"},
      {"SELECT COUNT(SIZE_FOR_ESTIMATE) FROM V$DB_CACHE_ADVICE", "0"},
      {"SELECT COUNT(PGA_TARGET_FOR_ESTIMATE) FROM V$PGA_TARGET_ADVICE", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    const QString sql = QString::fromUtf8(c.sql);
    if (sql.startsWith(QLatin1String("SELECT"))) EXPECT_EQ(rows(sql).join(u';'), QString::fromUtf8(c.expect));
    else EXPECT_EQ(codeOf(conn, sql), QString::fromUtf8(c.expect));
  }
}

}  // namespace

namespace {

// A table kept by the recycle bin is no content of its tablespace: DROP
// TABLESPACE purges it (SQL Language Reference, DROP TABLESPACE: "Any
// objects that were previously dropped from the tablespace and moved to the
// recycle bin are purged"), so ORA-01549 is not Oracle's answer; the
// stand-in refuses that drop by name and takes it after PURGE TABLESPACE.
TEST_F(AdminDb, ATablespaceHoldingOnlyTheBinIsNotCalledNotEmpty) {
  start();
  for (const char* sql : {"CREATE TABLESPACE BINTS DATAFILE '/u01/app/oracle/oradata/ORCL/bints01.dbf' SIZE 10M",
                          "CREATE TABLE BIN_T (A NUMBER) TABLESPACE BINTS", "DROP TABLE BIN_T"})
    ASSERT_EQ(errorOf(QString::fromLatin1(sql)), 0) << sql;
  ASSERT_EQ(rows(QStringLiteral("SELECT ORIGINAL_NAME FROM DBA_RECYCLEBIN WHERE TS_NAME = 'BINTS'")), QStringList{QStringLiteral("BIN_T")});
  EXPECT_EQ(errorOf(QStringLiteral("DROP TABLESPACE BINTS")), 3001);
  EXPECT_EQ(errorOf(QStringLiteral("PURGE TABLESPACE BINTS")), 0);
  EXPECT_EQ(errorOf(QStringLiteral("DROP TABLESPACE BINTS")), 0);
  EXPECT_TRUE(rows(QStringLiteral("SELECT 1 FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'BINTS'")).isEmpty());
}

}  // namespace
