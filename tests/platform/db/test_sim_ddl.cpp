// DDL the stand-in applies: scripts of statements, then the dictionary rows
// Oracle shows for them (read back through the ALL_/USER_ views) and the
// rows the table holds; and Oracle's error for each statement Oracle
// rejects, with nothing changed.
#include "simfixture.h"
#include <QRegularExpression>
#include <map>

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

class Ddl : public SampleDb {
 protected:
  void SetUp() override {
    SampleDb::SetUp();
    // the kinds of object the tests create in SCOTT's schema beyond what CONNECT and RESOURCE give
    for (const char* p : {"CREATE VIEW", "CREATE SYNONYM", "CREATE MATERIALIZED VIEW"}) server->grantSystemPrivilege(QStringLiteral("SCOTT"), QLatin1String(p));
  }
  // System privileges SCOTT's roles do not give, granted by a DBA as Oracle needs.
  void grantToScott(const QString& privileges) {
    Connection dba;
    test::logonTo(dba, name, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
    Query q(&dba);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("GRANT ") + privileges + QStringLiteral(" TO SCOTT"));
    q.execute();
    dba.close();
  }
  void runAll(const QStringList& script) {
    for (const QString& s : script) {
      try {
        run(s);
      } catch (const EDbError& e) {
        ADD_FAILURE() << s.toStdString() << " failed: " << e.message().toStdString();
        throw;
      }
    }
  }
  // every row's columns joined with '|'
};

struct ErrorCase {
  const char* setup;     // statements before, ";"-separated, or nullptr
  const char* sql;
  int code;
};

}  // namespace

TEST_F(Ddl, CreateTableWritesColumnsConstraintsAndIndex) {
  runAll({"CREATE TABLE T1 (ID NUMBER(5) PRIMARY KEY, NAME VARCHAR2(20 CHAR) NOT NULL, CREATED DATE DEFAULT SYSDATE,"
          " AMT NUMBER(7,2) DEFAULT 0 CHECK (AMT >= 0))"});
  EXPECT_EQ(rows("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, COLUMN_ID, CHAR_LENGTH, CHAR_USED, DATA_DEFAULT "
                 "FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'T1' ORDER BY COLUMN_ID"),
            (QStringList{"ID|NUMBER|22|5|0|N|1|0||", "NAME|VARCHAR2|80|||N|2|20|C|", "CREATED|DATE|7|||Y|3|0||SYSDATE",
                         "AMT|NUMBER|22|7|2|Y|4|0||0"}));
  // SEARCH_CONDITION is LONG, which no query may sort by (ORA-00997); its VARCHAR2 copy
  // SEARCH_CONDITION_VC sorts (Database Reference, ALL_CONSTRAINTS)
  EXPECT_EQ(rows("SELECT CONSTRAINT_TYPE, SEARCH_CONDITION, GENERATED, STATUS, VALIDATED FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'T1' "
                 "ORDER BY CONSTRAINT_TYPE, SEARCH_CONDITION_VC"),
            (QStringList{"C|\"NAME\" IS NOT NULL|GENERATED NAME|ENABLED|VALIDATED", "C|AMT >= 0|GENERATED NAME|ENABLED|VALIDATED",
                         "P||GENERATED NAME|ENABLED|VALIDATED"}));
  // the key's index has the constraint's system name
  const QStringList pk = rows("SELECT C.CONSTRAINT_NAME, I.UNIQUENESS, I.GENERATED, C.INDEX_NAME FROM USER_CONSTRAINTS C, USER_INDEXES I "
                              "WHERE C.TABLE_NAME = 'T1' AND C.CONSTRAINT_TYPE = 'P' AND I.INDEX_NAME = C.CONSTRAINT_NAME");
  ASSERT_EQ(pk.size(), 1);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^(SYS_C\\d{7,})\\|UNIQUE\\|Y\\|\\1$")).match(pk[0]).hasMatch()) << pk[0].toStdString();
  EXPECT_EQ(rows("SELECT OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'T1'"), QStringList{"TABLE|VALID"});
  EXPECT_EQ(rows("SELECT TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'T1'"), QStringList{"USERS"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_COL_COMMENTS WHERE TABLE_NAME = 'T1'"), QStringList{"4"});

  // the table takes rows and enforces what it declares
  runAll({"INSERT INTO T1 (ID, NAME) VALUES (1, 'A')"});
  EXPECT_EQ(rows("SELECT ID, NAME, AMT, CASE WHEN CREATED IS NULL THEN 'NULL' ELSE 'SET' END FROM T1"), QStringList{"1|A|0|SET"});
  EXPECT_EQ(errorOf("INSERT INTO T1 (ID, NAME, AMT) VALUES (2, 'B', -1)"), 2290);
  EXPECT_EQ(errorOf("INSERT INTO T1 (ID, NAME) VALUES (1, 'C')"), 1);
  EXPECT_EQ(errorOf("INSERT INTO T1 (ID) VALUES (3)"), 1400);
  EXPECT_EQ(errorOf("INSERT INTO T1 (ID, NAME) VALUES (123456, 'X')"), 1438);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM T1"), QStringList{"1"});
}

TEST_F(Ddl, ForeignKeysReferToTheKeyAndAreEnforced) {
  runAll({"CREATE TABLE P1 (K NUMBER CONSTRAINT P1_PK PRIMARY KEY, N VARCHAR2(10))",
          "CREATE TABLE C1 (ID NUMBER, K NUMBER, CONSTRAINT C1_FK FOREIGN KEY (K) REFERENCES P1 ON DELETE CASCADE)",
          "CREATE TABLE C2 (ID NUMBER, K NUMBER CONSTRAINT C2_FK REFERENCES P1 (K))",
          "INSERT INTO P1 VALUES (1, 'one')", "INSERT INTO P1 VALUES (2, 'two')",
          "INSERT INTO C1 VALUES (10, 1)", "INSERT INTO C1 VALUES (11, 2)", "INSERT INTO C2 VALUES (20, 2)", "COMMIT"});
  EXPECT_EQ(rows("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, R_OWNER, R_CONSTRAINT_NAME, DELETE_RULE FROM USER_CONSTRAINTS "
                 "WHERE TABLE_NAME IN ('C1', 'C2') ORDER BY CONSTRAINT_NAME"),
            (QStringList{"C1_FK|R|SCOTT|P1_PK|CASCADE", "C2_FK|R|SCOTT|P1_PK|NO ACTION"}));
  EXPECT_EQ(rows("SELECT COLUMN_NAME, POSITION FROM USER_CONS_COLUMNS WHERE CONSTRAINT_NAME = 'C1_FK'"), QStringList{"K|1"});
  EXPECT_EQ(errorOf("INSERT INTO C1 VALUES (12, 3)"), 2291);
  EXPECT_EQ(errorOf("DELETE FROM P1 WHERE K = 2"), 2292);   // C2's reference has no cascade
  runAll({"DELETE FROM C2", "DELETE FROM P1 WHERE K = 2"});
  EXPECT_EQ(rows("SELECT ID FROM C1"), QStringList{"10"});   // the cascade took the child
  EXPECT_EQ(errorOf("DROP TABLE P1"), 2449);
  runAll({"DROP TABLE P1 CASCADE CONSTRAINTS"});
  EXPECT_TRUE(rows("SELECT CONSTRAINT_NAME FROM USER_CONSTRAINTS WHERE TABLE_NAME IN ('C1', 'C2') AND CONSTRAINT_TYPE = 'R'").isEmpty());
  // the children no longer check anything
  runAll({"INSERT INTO C1 VALUES (13, 99)"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM C1"), QStringList{"2"});
}

TEST_F(Ddl, OraclesErrorsAndNothingChanged) {
  const std::vector<ErrorCase> cases = {
      {nullptr, "CREATE TABLE EMP (A NUMBER)", 955},
      {nullptr, "CREATE TABLE EMP_SEQ (A NUMBER)", 955},
      {nullptr, "CREATE TABLE T (A NUMBER, A NUMBER)", 957},
      {nullptr, "CREATE TABLE T (A NUMBER PRIMARY KEY, B NUMBER PRIMARY KEY)", 2260},
      {nullptr, "CREATE TABLE T (A NUMBER, UNIQUE (A), UNIQUE (A))", 2261},
      {nullptr, "CREATE TABLE T (A NUMBER CONSTRAINT PK_EMP PRIMARY KEY)", 2264},
      {nullptr, "CREATE TABLE T (A NUMBER REFERENCES NOPE)", 942},
      {nullptr, "CREATE TABLE T (A VARCHAR2(10) REFERENCES EMP (ENAME))", 2270},
      {nullptr, "CREATE TABLE T (A NUMBER, PRIMARY KEY (B))", 904},
      {nullptr, "CREATE TABLE T (A VARCHAR2)", 906},
      {nullptr, "CREATE TABLE T (A NUMBER(39))", 1727},
      {nullptr, "CREATE TABLE T (A FOO)", 902},
      {nullptr, "ALTER TABLE EMP ADD (ENAME VARCHAR2(5))", 1430},
      {nullptr, "ALTER TABLE EMP MODIFY (EMPNO NOT NULL)", 1442},
      {nullptr, "ALTER TABLE EMP MODIFY (ENAME NULL)", 1451},
      {nullptr, "ALTER TABLE EMP MODIFY (COMM NOT NULL)", 2296},
      {nullptr, "ALTER TABLE EMP MODIFY (ENAME VARCHAR2(3))", 1441},
      {nullptr, "ALTER TABLE EMP MODIFY (ENAME NUMBER)", 1439},
      {nullptr, "ALTER TABLE EMP MODIFY (SAL NUMBER(5,1))", 1440},
      {nullptr, "ALTER TABLE EMP ADD (X NUMBER NOT NULL)", 1758},
      {nullptr, "ALTER TABLE EMP ADD CONSTRAINT FK2 FOREIGN KEY (DEPTNO) REFERENCES DEPT", 2275},
      {nullptr, "ALTER TABLE EMP ADD CONSTRAINT U1 UNIQUE (DEPTNO)", 2299},
      {nullptr, "ALTER TABLE EMP ADD CONSTRAINT CK1 CHECK (SAL < 1000)", 2293},
      {nullptr, "ALTER TABLE EMP ADD CONSTRAINT FK_DEPTNO CHECK (SAL > 0)", 2264},
      {nullptr, "ALTER TABLE EMP DROP CONSTRAINT NOPE", 2443},
      {nullptr, "ALTER TABLE DEPT DROP PRIMARY KEY", 2273},
      {nullptr, "ALTER TABLE DEPT DISABLE CONSTRAINT PK_DEPT", 2297},
      {nullptr, "ALTER TABLE EMP DROP (EMPNO, ENAME, JOB, MGR, HIREDATE, SAL, COMM, DEPTNO)", 12983},
      {nullptr, "ALTER TABLE EMP RENAME COLUMN ENAME TO JOB", 957},
      {nullptr, "ALTER TABLE NOPE ADD (A NUMBER)", 942},
      {nullptr, "DROP TABLE DEPT", 2449},
      {nullptr, "DROP TABLE NOPE", 942},
      {nullptr, "DROP INDEX NOPE", 1418},
      {nullptr, "DROP INDEX PK_EMP", 2429},
      {nullptr, "ALTER INDEX NOPE REBUILD", 1418},
      {nullptr, "CREATE INDEX EMP_ENAME2 ON EMP (ENAME)", 1408},
      {nullptr, "CREATE INDEX EMP_ENAME_IX ON EMP (JOB)", 955},
      {nullptr, "CREATE UNIQUE INDEX EMP_DEPT_UX ON EMP (DEPTNO)", 1452},
      {nullptr, "CREATE INDEX X1 ON EMP (NOPE)", 904},
      {nullptr, "RENAME EMP TO DEPT", 955},
      {nullptr, "RENAME NOPE TO X", 942},
      {nullptr, "TRUNCATE TABLE DEPT", 2266},
      {nullptr, "COMMENT ON COLUMN EMP.NOPE IS 'x'", 904},
      {nullptr, "ALTER TABLE EMP MOVE TABLESPACE NOPE", 959},
      {nullptr, "CREATE SEQUENCE S9 MINVALUE 1 MAXVALUE 10 CYCLE CACHE 9", 4013},
  };
  const QString before = rows("SELECT COUNT(*) FROM USER_OBJECTS").join(u',') + u'/' + rows("SELECT COUNT(*) FROM USER_CONSTRAINTS").join(u',') + u'/' +
                         rows("SELECT COUNT(*) FROM USER_TAB_COLUMNS").join(u',') + u'/' + rows("SELECT COUNT(*) FROM USER_INDEXES").join(u',');
  for (const ErrorCase& c : cases) {
    if (c.setup) runAll(QString::fromUtf8(c.setup).split(u';'));
    EXPECT_EQ(errorOf(QString::fromUtf8(c.sql)), c.code) << c.sql;
  }
  const QString after = rows("SELECT COUNT(*) FROM USER_OBJECTS").join(u',') + u'/' + rows("SELECT COUNT(*) FROM USER_CONSTRAINTS").join(u',') + u'/' +
                        rows("SELECT COUNT(*) FROM USER_TAB_COLUMNS").join(u',') + u'/' + rows("SELECT COUNT(*) FROM USER_INDEXES").join(u',');
  EXPECT_EQ(after, before);
  EXPECT_EQ(rows("SELECT COUNT(*), SUM(SAL) FROM EMP"), QStringList{"14|29025"});
}

TEST_F(Ddl, AlterTableKeepsTheRows) {
  runAll({"CREATE TABLE E2 AS SELECT EMPNO, ENAME, SAL FROM EMP"});
  EXPECT_EQ(rows("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'E2' ORDER BY COLUMN_ID"),
            (QStringList{"EMPNO|NUMBER|22|4|0|N", "ENAME|VARCHAR2|10|||Y", "SAL|NUMBER|22|7|2|Y"}));
  EXPECT_EQ(rows("SELECT COUNT(*), SUM(SAL) FROM E2"), QStringList{"14|29025"});
  runAll({"ALTER TABLE E2 MODIFY (ENAME VARCHAR2(20))", "ALTER TABLE E2 ADD (BONUS NUMBER DEFAULT 100, NOTE VARCHAR2(5))",
          "ALTER TABLE E2 RENAME COLUMN ENAME TO NAME", "ALTER TABLE E2 ADD CONSTRAINT E2_PK PRIMARY KEY (EMPNO)"});
  EXPECT_EQ(rows("SELECT COLUMN_NAME, DATA_LENGTH, DATA_DEFAULT, COLUMN_ID FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'E2' ORDER BY COLUMN_ID"),
            (QStringList{"EMPNO|22||1", "NAME|20||2", "SAL|22||3", "BONUS|22|100|4", "NOTE|5||5"}));
  EXPECT_EQ(rows("SELECT NAME, BONUS FROM E2 WHERE EMPNO = 7839"), QStringList{"KING|100"});
  runAll({"ALTER TABLE E2 DROP COLUMN SAL"});
  EXPECT_EQ(rows("SELECT COLUMN_NAME, COLUMN_ID FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'E2' ORDER BY COLUMN_ID"),
            (QStringList{"EMPNO|1", "NAME|2", "BONUS|3", "NOTE|4"}));
  EXPECT_EQ(errorOf("SELECT SAL FROM E2"), 904);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM E2"), QStringList{"14"});
  EXPECT_EQ(errorOf("INSERT INTO E2 (EMPNO, NAME) VALUES (7839, 'X')"), 1);
  EXPECT_EQ(errorOf("ALTER TABLE E2 MODIFY (NOTE NOT NULL)"), 2296);
}

// An INSERT without a column list after a change of the table's columns in
// the same session, and in a second session that was open all along.
TEST_F(Ddl, InsertWithoutColumnListSeesTheNewColumns) {
  Connection other;
  test::logonTo(other, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  runAll({"CREATE TABLE T1 (A NUMBER, B VARCHAR2(10))", "INSERT INTO T1 VALUES (1, 'x')", "COMMIT"});
  auto insertOther = [&](const QString& sql) {
    Query q(&other);
    q.setExpansion(false);
    q.setSQL(sql);
    q.execute();
    other.commit();
  };
  insertOther(QStringLiteral("INSERT INTO T1 VALUES (2, 'y')"));
  runAll({"ALTER TABLE T1 ADD (C NUMBER)", "INSERT INTO T1 VALUES (3, 'z', 30)", "COMMIT"});
  EXPECT_NO_THROW(insertOther(QStringLiteral("INSERT INTO T1 VALUES (4, 'w', 40)")));
  runAll({"ALTER TABLE T1 DROP COLUMN B", "INSERT INTO T1 VALUES (5, 50)", "COMMIT"});
  EXPECT_NO_THROW(insertOther(QStringLiteral("INSERT INTO T1 VALUES (6, 60)")));
  EXPECT_EQ(rows("SELECT A, C FROM T1 ORDER BY A"), (QStringList{"1|", "2|", "3|30", "4|40", "5|50", "6|60"}));
  other.close();
}

// The table editor's re-create copies a table whatever the case of its
// column names.
TEST_F(Ddl, CreateTableAsSelectStarKeepsQuotedColumnNames) {
  runAll({"CREATE TABLE T2 (\"lower\" NUMBER, \"Mixed Col\" VARCHAR2(5), UPPER_C DATE)",
          "INSERT INTO T2 VALUES (1, 'ab', NULL)", "CREATE TABLE T2_COPY AS SELECT * FROM T2"});
  EXPECT_EQ(rows("SELECT COLUMN_NAME, DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'T2_COPY' ORDER BY COLUMN_ID"),
            (QStringList{"lower|NUMBER", "Mixed Col|VARCHAR2", "UPPER_C|DATE"}));
  EXPECT_EQ(rows("SELECT \"lower\", \"Mixed Col\" FROM T2_COPY"), QStringList{"1|ab"});
}

// Oracle's own words for these two errors.
TEST_F(Ddl, LobStorageAndQuotaErrorsInOraclesWords) {
  auto messageOf = [&](const QString& sql) {
    try {
      run(sql);
    } catch (const EOCINativeException& e) {
      return e.message();
    }
    return QString();
  };
  EXPECT_EQ(messageOf(QStringLiteral("CREATE TABLE T3 (C CLOB) LOB (C) STORE AS (BOGUS 1)")),
            QStringLiteral("ORA-22853: invalid LOB storage option specification"));
  Connection dba;
  test::logonTo(dba, name, QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  Query q(&dba);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("ALTER USER SCOTT QUOTA LOTS ON USERS"));
  try {
    q.execute();
    ADD_FAILURE() << "no error";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("ORA-02187: invalid quota specification"));
  }
  dba.close();
}

TEST_F(Ddl, IdentityAndVirtualColumns) {
  runAll({"CREATE TABLE ID1 (ID NUMBER GENERATED ALWAYS AS IDENTITY, V VARCHAR2(10))", "INSERT INTO ID1 (V) VALUES ('a')",
          "INSERT INTO ID1 (V) VALUES ('b')",
          "CREATE TABLE ID2 (ID NUMBER GENERATED BY DEFAULT ON NULL AS IDENTITY (START WITH 100 INCREMENT BY 10), V VARCHAR2(5))",
          "INSERT INTO ID2 (V) VALUES ('a')", "INSERT INTO ID2 (ID, V) VALUES (NULL, 'b')", "INSERT INTO ID2 (ID, V) VALUES (5, 'c')",
          "CREATE TABLE V1 (A NUMBER, B NUMBER, C NUMBER AS (A * B) VIRTUAL)", "INSERT INTO V1 (A, B) VALUES (2, 3)"});
  EXPECT_EQ(rows("SELECT ID, V FROM ID1 ORDER BY ID"), (QStringList{"1|a", "2|b"}));
  EXPECT_EQ(rows("SELECT ID, V FROM ID2 ORDER BY V"), (QStringList{"100|a", "110|b", "5|c"}));
  const QStringList ident = rows("SELECT TABLE_NAME, COLUMN_NAME, GENERATION_TYPE, SEQUENCE_NAME FROM USER_TAB_IDENTITY_COLS ORDER BY TABLE_NAME");
  ASSERT_EQ(ident.size(), 2);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^ID1\\|ID\\|ALWAYS\\|ISEQ\\$\\$_\\d+$")).match(ident[0]).hasMatch()) << ident[0].toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^ID2\\|ID\\|BY DEFAULT\\|ISEQ\\$\\$_\\d+$")).match(ident[1]).hasMatch()) << ident[1].toStdString();
  const QString seq = ident[0].section(u'|', 3);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SEQUENCES WHERE SEQUENCE_NAME = '" + seq + "'"), QStringList{"1"});
  EXPECT_EQ(rows("SELECT IDENTITY_COLUMN, DEFAULT_ON_NULL, NULLABLE, DATA_DEFAULT FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'ID1' AND COLUMN_NAME = 'ID'"),
            QStringList{"YES|NO|N|\"SCOTT\".\"" + seq + "\".nextval"});
  EXPECT_EQ(rows("SELECT IDENTITY_COLUMN, DEFAULT_ON_NULL FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'ID2' AND COLUMN_NAME = 'ID'"), QStringList{"YES|YES"});
  EXPECT_EQ(rows("SELECT HAS_IDENTITY FROM USER_TABLES WHERE TABLE_NAME = 'ID1'"), QStringList{"YES"});
  // a virtual column computes its value and has no place in the segment
  EXPECT_EQ(rows("SELECT C FROM V1"), QStringList{"6"});
  EXPECT_EQ(rows("SELECT COLUMN_NAME, VIRTUAL_COLUMN, HIDDEN_COLUMN, SEGMENT_COLUMN_ID, INTERNAL_COLUMN_ID, DATA_DEFAULT FROM USER_TAB_COLS "
                 "WHERE TABLE_NAME = 'V1' ORDER BY INTERNAL_COLUMN_ID"),
            (QStringList{"A|NO|NO|1|1|", "B|NO|NO|2|2|", "C|YES|NO||3|\"A\"*\"B\""}));
  // the sequence goes with the table
  runAll({"DROP TABLE ID1 PURGE"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SEQUENCES WHERE SEQUENCE_NAME = '" + seq + "'"), QStringList{"0"});
}

TEST_F(Ddl, FunctionBasedAndDescendingIndexes) {
  runAll({"CREATE INDEX EMP_UP_IX ON EMP (UPPER(ENAME))", "CREATE INDEX EMP_SAL_IX ON EMP (DEPTNO, SAL DESC) TABLESPACE SYSTEM"});
  EXPECT_EQ(rows("SELECT INDEX_NAME, INDEX_TYPE, UNIQUENESS, FUNCIDX_STATUS, TABLESPACE_NAME FROM USER_INDEXES WHERE INDEX_NAME IN ('EMP_UP_IX', 'EMP_SAL_IX') "
                 "ORDER BY INDEX_NAME"),
            (QStringList{"EMP_SAL_IX|FUNCTION-BASED NORMAL|NONUNIQUE|ENABLED|SYSTEM", "EMP_UP_IX|FUNCTION-BASED NORMAL|NONUNIQUE|ENABLED|USERS"}));
  EXPECT_EQ(rows("SELECT INDEX_NAME, COLUMN_EXPRESSION, COLUMN_POSITION FROM USER_IND_EXPRESSIONS ORDER BY INDEX_NAME"),
            (QStringList{"EMP_SAL_IX|\"SAL\"|2", "EMP_UP_IX|UPPER(\"ENAME\")|1"}));
  const QStringList cols = rows("SELECT COLUMN_NAME, COLUMN_POSITION, DESCEND FROM USER_IND_COLUMNS WHERE INDEX_NAME = 'EMP_SAL_IX' ORDER BY COLUMN_POSITION");
  ASSERT_EQ(cols.size(), 2);
  EXPECT_EQ(cols[0], QStringLiteral("DEPTNO|1|ASC"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^SYS_NC\\d{5}\\$\\|2\\|DESC$")).match(cols[1]).hasMatch()) << cols[1].toStdString();
  // the expressions are hidden virtual columns of the table, made by the system
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TAB_COLS WHERE TABLE_NAME = 'EMP' AND HIDDEN_COLUMN = 'YES' AND VIRTUAL_COLUMN = 'YES' AND USER_GENERATED = 'NO'"),
            QStringList{"2"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP'"), QStringList{"8"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM EMP WHERE UPPER(ENAME) = 'KING'"), QStringList{"1"});
  runAll({"ALTER INDEX EMP_SAL_IX RENAME TO EMP_SAL_IX2", "ALTER INDEX EMP_SAL_IX2 INVISIBLE", "ALTER INDEX EMP_UP_IX UNUSABLE"});
  EXPECT_EQ(rows("SELECT INDEX_NAME, VISIBILITY, STATUS FROM USER_INDEXES WHERE INDEX_NAME IN ('EMP_UP_IX', 'EMP_SAL_IX2') ORDER BY INDEX_NAME"),
            (QStringList{"EMP_SAL_IX2|INVISIBLE|VALID", "EMP_UP_IX|VISIBLE|UNUSABLE"}));
  runAll({"ALTER INDEX EMP_UP_IX REBUILD TABLESPACE SYSTEM", "DROP INDEX EMP_SAL_IX2"});
  EXPECT_EQ(rows("SELECT STATUS, TABLESPACE_NAME FROM USER_INDEXES WHERE INDEX_NAME = 'EMP_UP_IX'"), QStringList{"VALID|SYSTEM"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TAB_COLS WHERE TABLE_NAME = 'EMP' AND HIDDEN_COLUMN = 'YES'"), QStringList{"1"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_IND_COLUMNS WHERE INDEX_NAME = 'EMP_SAL_IX2'"), QStringList{"0"});
}

TEST_F(Ddl, DropRenameTruncateAndComments) {
  runAll({"CREATE TABLE R1 (A NUMBER CONSTRAINT R1_PK PRIMARY KEY)", "DROP TABLE R1", "CREATE TABLE R2 (A NUMBER)", "DROP TABLE R2 PURGE"});
  const QStringList bin = rows("SELECT ORIGINAL_NAME, OPERATION, TYPE, CAN_UNDROP, CAN_PURGE, SUBSTR(OBJECT_NAME, 1, 4) FROM USER_RECYCLEBIN ORDER BY TYPE");
  EXPECT_EQ(bin, (QStringList{"R1_PK|DROP|INDEX|NO|YES|BIN$", "R1|DROP|TABLE|YES|YES|BIN$"}));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME IN ('R1', 'R2')"), QStringList{"0"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME IN ('R1', 'R2', 'R1_PK')"), QStringList{"0"});
  EXPECT_EQ(errorOf("SELECT * FROM R1"), 942);

  runAll({"CREATE TABLE R3 AS SELECT * FROM DEPT", "COMMENT ON TABLE R3 IS 'depts'", "COMMENT ON COLUMN R3.DNAME IS 'name'", "RENAME R3 TO R4",
          "ALTER TABLE R4 RENAME TO R5"});
  EXPECT_EQ(rows("SELECT TABLE_NAME, COMMENTS FROM USER_TAB_COMMENTS WHERE TABLE_NAME LIKE 'R_'"), QStringList{"R5|depts"});
  EXPECT_EQ(rows("SELECT COLUMN_NAME, COMMENTS FROM USER_COL_COMMENTS WHERE TABLE_NAME = 'R5' AND COMMENTS IS NOT NULL"), QStringList{"DNAME|name"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM R5"), QStringList{"4"});
  EXPECT_EQ(errorOf("SELECT * FROM R3"), 942);
  runAll({"COMMENT ON TABLE R5 IS ''", "TRUNCATE TABLE R5"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM R5"), QStringList{"0"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TAB_COMMENTS WHERE TABLE_NAME = 'R5' AND COMMENTS IS NULL"), QStringList{"1"});
}

TEST_F(Ddl, ConstraintsEnabledDisabledRenamedAndMove) {
  runAll({"ALTER TABLE EMP DISABLE CONSTRAINT FK_DEPTNO", "INSERT INTO EMP (EMPNO, DEPTNO) VALUES (9999, 99)", "COMMIT"});
  EXPECT_EQ(rows("SELECT STATUS, VALIDATED FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'FK_DEPTNO'"), QStringList{"DISABLED|NOT VALIDATED"});
  EXPECT_EQ(errorOf("ALTER TABLE EMP ENABLE CONSTRAINT FK_DEPTNO"), 2298);
  runAll({"DELETE FROM EMP WHERE EMPNO = 9999", "COMMIT", "ALTER TABLE EMP ENABLE CONSTRAINT FK_DEPTNO"});
  EXPECT_EQ(rows("SELECT STATUS, VALIDATED FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'FK_DEPTNO'"), QStringList{"ENABLED|VALIDATED"});
  EXPECT_EQ(errorOf("INSERT INTO EMP (EMPNO, DEPTNO) VALUES (9999, 99)"), 2291);

  // a disabled key has no index and checks nothing
  runAll({"ALTER TABLE EMP DISABLE CONSTRAINT PK_EMP", "INSERT INTO EMP (EMPNO, ENAME) VALUES (7839, 'TWIN')", "COMMIT"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_INDEXES WHERE INDEX_NAME = 'PK_EMP'"), QStringList{"0"});
  EXPECT_EQ(errorOf("ALTER TABLE EMP ENABLE CONSTRAINT PK_EMP"), 2437);
  runAll({"DELETE FROM EMP WHERE ENAME = 'TWIN'", "COMMIT", "ALTER TABLE EMP ENABLE CONSTRAINT PK_EMP"});
  EXPECT_EQ(rows("SELECT UNIQUENESS FROM USER_INDEXES WHERE INDEX_NAME = 'PK_EMP'"), QStringList{"UNIQUE"});

  runAll({"ALTER TABLE EMP RENAME CONSTRAINT FK_DEPTNO TO EMP_DEPT_FK", "ALTER TABLE EMP MODIFY (ENAME NOT NULL)",
          "ALTER TABLE EMP ADD CONSTRAINT EMP_SAL_CK CHECK (SAL > 0) DISABLE"});
  EXPECT_EQ(rows("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, STATUS FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'EMP' AND CONSTRAINT_NAME NOT LIKE 'SYS%' "
                 "ORDER BY CONSTRAINT_NAME"),
            (QStringList{"EMP_DEPT_FK|R|ENABLED", "EMP_SAL_CK|C|DISABLED", "PK_EMP|P|ENABLED"}));
  EXPECT_EQ(rows("SELECT NULLABLE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP' AND COLUMN_NAME = 'ENAME'"), QStringList{"N"});
  runAll({"ALTER TABLE EMP MODIFY (ENAME NULL)"});
  EXPECT_EQ(rows("SELECT NULLABLE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP' AND COLUMN_NAME = 'ENAME'"), QStringList{"Y"});

  // MOVE leaves the indexes to be rebuilt
  runAll({"ALTER TABLE EMP MOVE TABLESPACE SYSTEM"});
  EXPECT_EQ(rows("SELECT TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'EMP'"), QStringList{"SYSTEM"});
  EXPECT_EQ(rows("SELECT INDEX_NAME, STATUS FROM USER_INDEXES WHERE TABLE_NAME = 'EMP' ORDER BY INDEX_NAME"),
            (QStringList{"EMP_ENAME_IX|UNUSABLE", "PK_EMP|UNUSABLE"}));
  runAll({"ALTER INDEX PK_EMP REBUILD"});
  EXPECT_EQ(rows("SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'PK_EMP'"), QStringList{"VALID"});
  EXPECT_EQ(rows("SELECT COUNT(*), SUM(SAL) FROM EMP"), QStringList{"14|29025"});
}

TEST_F(Ddl, DdlEndsTheSessionsTransaction) {
  runAll({"INSERT INTO DEPT VALUES (50, 'X', 'Y')", "CREATE TABLE T9 (A NUMBER)", "ROLLBACK"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM DEPT"), QStringList{"5"});
  // a failed DDL statement commits too, as Oracle's does before it parses
  runAll({"INSERT INTO DEPT VALUES (60, 'X', 'Y')"});
  EXPECT_EQ(errorOf("CREATE TABLE T9 (A NUMBER)"), 955);
  runAll({"ROLLBACK"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM DEPT"), QStringList{"6"});
}

namespace {

// The table editor's re-create of a table with rows: the rows end in the
// new table, or stay in the old one (under its backup name) when any step
// fails; never nowhere.
struct RecreateStep {
  const char* sql;
  const char* pattern;   // matches this statement alone
};

const RecreateStep kRecreate[] = {
    {"RENAME EMP TO EMP_KXBAK", "^RENAME EMP TO"},
    {"CREATE TABLE EMP (EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(20), JOB VARCHAR2(9), MGR NUMBER(4), HIREDATE DATE, "
     "SAL NUMBER(7,2), COMM NUMBER(7,2), DEPTNO NUMBER(2), NOTE VARCHAR2(30) DEFAULT 'moved')",
     "^CREATE TABLE EMP "},
    {"INSERT INTO EMP (EMPNO, ENAME, JOB, MGR, HIREDATE, SAL, COMM, DEPTNO) "
     "SELECT EMPNO, ENAME, JOB, MGR, HIREDATE, SAL, COMM, DEPTNO FROM EMP_KXBAK",
     "^INSERT INTO EMP "},
    {"COMMIT", "^COMMIT$"},
    {"DROP TABLE EMP_KXBAK CASCADE CONSTRAINTS PURGE", "^DROP TABLE EMP_KXBAK"},
    {"ALTER TABLE EMP ADD CONSTRAINT EMP_PK2 PRIMARY KEY (EMPNO)", "^ALTER TABLE EMP ADD"},
};

// EMPNO, ENAME, SAL and HIREDATE of every row, as one text
QString empContent(Connection& c, const QString& table) {
  Query q(&c);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT EMPNO || ':' || ENAME || ':' || SAL || ':' || TO_CHAR(HIREDATE, 'YYYYMMDD') FROM %1 ORDER BY EMPNO").arg(table));
  q.open();
  QStringList out;
  for (; !q.eof(); q.next()) out << q.field(0).asString();
  return out.join(u',');
}

}  // namespace

TEST(SimRecreate, RowsAreInTheTableOrItsBackupWhateverStepFails) {
  const int steps = int(std::size(kRecreate));
  // -1: no failure; then a failure injected at each statement in turn
  for (int failAt = -1; failAt < steps; ++failAt) {
    SCOPED_TRACE(failAt);
    auto server = sim::makeSampleServer();
    const QString name = QStringLiteral("RECREATE_%1").arg(failAt + 1);
    sim::Server::registerDatabase(name, server);
    QString original;
    {
      Connection c;
      test::logonTo(c, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
      original = empContent(c, QStringLiteral("EMP"));
      if (failAt >= 0) server->injectError(QString::fromUtf8(kRecreate[failAt].pattern), 1652, QStringLiteral("unable to extend temp segment by 128 in tablespace TEMP"));
      Query q(&c);
      q.setExpansion(false);
      for (int i = 0; i < steps; ++i) {
        q.setSQL(QString::fromUtf8(kRecreate[i].sql));
        try {
          q.execute();
        } catch (const EOCINativeException& e) {
          EXPECT_EQ(i, failAt) << kRecreate[i].sql << ": " << e.message().toStdString();
          break;
        }
      }
      // the session ends without a word more: what it did not commit is lost
    }
    Connection c;
    test::logonTo(c, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    auto has = [&](const QString& t) {
      Query q(&c);
      q.setExpansion(false);
      q.setSQL(QStringLiteral("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = '%1'").arg(t));
      q.open();
      return q.field(0).asString() == QLatin1String("1");
    };
    const bool inTable = has(QStringLiteral("EMP")) && empContent(c, QStringLiteral("EMP")) == original;
    const bool inBackup = has(QStringLiteral("EMP_KXBAK")) && empContent(c, QStringLiteral("EMP_KXBAK")) == original;
    EXPECT_TRUE(inTable || inBackup);
    if (failAt < 0 || failAt >= 4) {
      EXPECT_TRUE(inTable);
      EXPECT_EQ(has(QStringLiteral("EMP_KXBAK")), failAt == 4);
    }
    if (failAt < 0) {
      Query q(&c);
      q.setExpansion(false);
      q.setSQL(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE NOTE = 'moved'"));
      q.open();
      EXPECT_EQ(q.field(0).asString(), QStringLiteral("14"));
    }
    c.close();
    sim::Server::unregisterDatabase(name);
  }
}

TEST_F(Ddl, SequencesFollowTheirDefinition) {
  runAll({"CREATE SEQUENCE S1", "CREATE SEQUENCE S2 START WITH 10 INCREMENT BY 5 MAXVALUE 30 CYCLE NOCACHE ORDER",
          "CREATE SEQUENCE S3 INCREMENT BY -1"});
  EXPECT_EQ(rows("SELECT SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, LAST_NUMBER FROM USER_SEQUENCES "
                 "WHERE SEQUENCE_NAME LIKE 'S_' ORDER BY SEQUENCE_NAME"),
            (QStringList{"S1|1|9999999999999999999999999999|1|N|N|20|1", "S2|1|30|5|Y|Y|0|10",
                         "S3|-999999999999999999999999999|-1|-1|N|N|20|-1"}));
  EXPECT_EQ(rows("SELECT OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_NAME = 'S2'"), QStringList{"SEQUENCE"});
  EXPECT_EQ(rows("SELECT S2.NEXTVAL FROM DUAL"), QStringList{"10"});
  EXPECT_EQ(rows("SELECT S2.NEXTVAL FROM DUAL"), QStringList{"15"});
  EXPECT_EQ(rows("SELECT S3.NEXTVAL FROM DUAL"), QStringList{"-1"});
  runAll({"ALTER SEQUENCE S2 INCREMENT BY 10 NOCYCLE"});
  EXPECT_EQ(rows("SELECT S2.NEXTVAL FROM DUAL"), QStringList{"20"});
  EXPECT_EQ(rows("SELECT INCREMENT_BY, CYCLE_FLAG FROM USER_SEQUENCES WHERE SEQUENCE_NAME = 'S2'"), QStringList{"10|N"});
  // from 18c a sequence restarts
  runAll({"ALTER SEQUENCE S2 RESTART START WITH 2"});
  EXPECT_EQ(rows("SELECT S2.NEXTVAL FROM DUAL"), QStringList{"2"});
  runAll({"DROP SEQUENCE S2"});
  EXPECT_EQ(errorOf("SELECT S2.NEXTVAL FROM DUAL"), 2289);
  const std::vector<ErrorCase> cases = {
      {nullptr, "CREATE SEQUENCE S1", 955},
      {nullptr, "CREATE SEQUENCE S9 INCREMENT BY 0", 4002},
      {nullptr, "CREATE SEQUENCE S9 MINVALUE 10 MAXVALUE 5", 4004},
      {nullptr, "CREATE SEQUENCE S9 START WITH 0", 4006},
      {nullptr, "CREATE SEQUENCE S9 START WITH 50 MAXVALUE 40", 4008},
      {nullptr, "CREATE SEQUENCE S9 CACHE 1", 4010},
      {nullptr, "ALTER SEQUENCE S1 START WITH 5", 2283},
      {nullptr, "ALTER SEQUENCE NOPE INCREMENT BY 2", 2289},
      {nullptr, "DROP SEQUENCE NOPE", 2289},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(errorOf(QString::fromUtf8(c.sql)), c.code) << c.sql;
}

TEST_F(Ddl, ViewsAreQueryableAndDescribed) {
  runAll({"CREATE VIEW V_EMP10 AS SELECT EMPNO, ENAME, SAL * 12 ANNUAL FROM EMP WHERE DEPTNO = 10",
          "CREATE OR REPLACE VIEW V_DEPT (NO, NAME) AS SELECT DEPTNO, DNAME FROM DEPT WITH READ ONLY",
          "CREATE FORCE VIEW V_LATER AS SELECT X FROM NOT_YET"});
  EXPECT_EQ(rows("SELECT ENAME, ANNUAL FROM V_EMP10 ORDER BY EMPNO"), (QStringList{"CLARK|29400", "KING|60000", "MILLER|15600"}));
  EXPECT_EQ(rows("SELECT NAME FROM V_DEPT WHERE NO = 20"), QStringList{"RESEARCH"});
  EXPECT_EQ(rows("SELECT VIEW_NAME, TEXT, READ_ONLY FROM USER_VIEWS WHERE VIEW_NAME IN ('V_EMP10', 'V_DEPT') ORDER BY VIEW_NAME"),
            (QStringList{"V_DEPT|SELECT DEPTNO, DNAME FROM DEPT|Y", "V_EMP10|SELECT EMPNO, ENAME, SAL * 12 ANNUAL FROM EMP WHERE DEPTNO = 10|N"}));
  EXPECT_EQ(rows("SELECT COLUMN_NAME, DATA_TYPE, NULLABLE, COLUMN_ID FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'V_DEPT' ORDER BY COLUMN_ID"),
            (QStringList{"NO|NUMBER|N|1", "NAME|VARCHAR2|Y|2"}));
  EXPECT_EQ(rows("SELECT CONSTRAINT_TYPE FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'V_DEPT'"), QStringList{"O"});
  EXPECT_EQ(rows("SELECT OBJECT_NAME, STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE = 'VIEW' AND OBJECT_NAME LIKE 'V\\_%' ESCAPE '\\' ORDER BY OBJECT_NAME"),
            (QStringList{"V_DEPT|VALID", "V_EMP10|VALID", "V_LATER|INVALID"}));
  EXPECT_EQ(rows("SELECT TABLE_TYPE FROM USER_TAB_COMMENTS WHERE TABLE_NAME = 'V_EMP10'"), QStringList{"VIEW"});
  runAll({"CREATE OR REPLACE VIEW V_EMP10 AS SELECT ENAME FROM EMP WHERE DEPTNO = 10"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'V_EMP10'"), QStringList{"1"});
  runAll({"DROP VIEW V_EMP10"});
  EXPECT_EQ(errorOf("SELECT * FROM V_EMP10"), 942);
  const std::vector<ErrorCase> cases = {
      {nullptr, "CREATE VIEW EMP AS SELECT * FROM DEPT", 955},
      {nullptr, "CREATE OR REPLACE VIEW EMP AS SELECT * FROM DEPT", 955},
      {nullptr, "CREATE VIEW V9 AS SELECT * FROM NOPE", 942},
      {nullptr, "CREATE VIEW V9 AS SELECT NOPE FROM EMP", 904},
      {nullptr, "CREATE VIEW V9 AS SELECT SAL * 2 FROM EMP", 998},
      {nullptr, "CREATE VIEW V9 (A) AS SELECT EMPNO, ENAME FROM EMP", 1730},
      {nullptr, "DROP VIEW NOPE", 942},
      {nullptr, "DROP VIEW EMP", 942},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(errorOf(QString::fromUtf8(c.sql)), c.code) << c.sql;
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'V9'"), QStringList{"0"});
}

TEST_F(Ddl, SynonymsLinksDirectoriesAndLibraries) {
  grantToScott("CREATE PUBLIC SYNONYM, DROP PUBLIC SYNONYM, CREATE ANY DIRECTORY, DROP ANY DIRECTORY, CREATE LIBRARY");
  runAll({"CREATE SYNONYM E FOR EMP", "CREATE PUBLIC SYNONYM SCOTT_DEPT FOR SCOTT.DEPT", "CREATE OR REPLACE SYNONYM E FOR SCOTT.EMP",
          "CREATE DATABASE LINK FAR.EXAMPLE CONNECT TO ALICE IDENTIFIED BY \"s3cret\" USING 'far:1521/orcl'",
          "CREATE OR REPLACE DIRECTORY LOAD_DIR AS '/data/load'", "CREATE LIBRARY EXT_LIB AS '/opt/lib/ext.so'"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM E"), QStringList{"14"});
  EXPECT_EQ(rows("SELECT SYNONYM_NAME, TABLE_OWNER, TABLE_NAME FROM USER_SYNONYMS WHERE SYNONYM_NAME = 'E'"), QStringList{"E|SCOTT|EMP"});
  EXPECT_EQ(rows("SELECT OWNER, TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE SYNONYM_NAME = 'SCOTT_DEPT'"), QStringList{"PUBLIC|SCOTT|DEPT"});
  EXPECT_EQ(rows("SELECT DB_LINK, USERNAME, HOST FROM USER_DB_LINKS WHERE DB_LINK = 'FAR.EXAMPLE'"), QStringList{"FAR.EXAMPLE|ALICE|far:1521/orcl"});
  EXPECT_EQ(rows("SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE DIRECTORY_NAME = 'LOAD_DIR'"), QStringList{"/data/load"});
  EXPECT_EQ(rows("SELECT LIBRARY_NAME, FILE_SPEC, DYNAMIC, STATUS FROM USER_LIBRARIES"), QStringList{"EXT_LIB|/opt/lib/ext.so|Y|VALID"});
  EXPECT_EQ(rows("SELECT OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_NAME IN ('E', 'FAR.EXAMPLE', 'EXT_LIB') ORDER BY OBJECT_TYPE"),
            (QStringList{"DATABASE LINK", "LIBRARY", "SYNONYM"}));
  // the link's password is kept nowhere: not in the dictionary, not in the log
  const QString all = rows("SELECT * FROM USER_DB_LINKS").join(u',') + rows("SELECT * FROM ALL_DB_LINKS").join(u',');
  EXPECT_FALSE(all.contains(QLatin1String("s3cret")));
  EXPECT_FALSE(server->statements().join(u'\n').contains(QLatin1String("s3cret")));
  runAll({"DROP SYNONYM E", "DROP PUBLIC SYNONYM SCOTT_DEPT", "DROP DATABASE LINK FAR.EXAMPLE", "DROP DIRECTORY LOAD_DIR", "DROP LIBRARY EXT_LIB"});
  EXPECT_EQ(errorOf("SELECT * FROM E"), 942);
  const std::vector<ErrorCase> cases = {
      {nullptr, "CREATE SYNONYM EMP FOR DEPT", 955},
      {nullptr, "CREATE SYNONYM EMPLOYEE FOR DEPT", 955},
      {nullptr, "DROP SYNONYM NOPE", 1434},
      {nullptr, "DROP PUBLIC SYNONYM NOPE", 1432},
      {nullptr, "DROP DATABASE LINK NOPE", 2024},
      {nullptr, "CREATE DATABASE LINK REMOTE.EXAMPLE.COM USING 'x'", 2011},
      {nullptr, "CREATE DIRECTORY DATA_PUMP_DIR AS '/x'", 955},
      {nullptr, "DROP DIRECTORY NOPE", 4043},
      {nullptr, "DROP LIBRARY NOPE", 4043},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(errorOf(QString::fromUtf8(c.sql)), c.code) << c.sql;
}

TEST_F(Ddl, MaterializedViewsLogsAndClusters) {
  runAll({"CREATE MATERIALIZED VIEW LOG ON DEPT WITH PRIMARY KEY INCLUDING NEW VALUES",
          "CREATE MATERIALIZED VIEW MV_DEPT REFRESH COMPLETE ON DEMAND AS SELECT DEPTNO, DNAME FROM DEPT",
          "CREATE CLUSTER EMP_CLU (DEPTNO NUMBER(2)) SIZE 512",
          "CREATE TABLE CLU_T (DNO NUMBER(2), NAME VARCHAR2(10)) CLUSTER EMP_CLU (DNO)",
          "CREATE CLUSTER HASH_CLU (ID NUMBER) HASHKEYS 100 HASH IS MOD(ID, 100)"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM MV_DEPT"), QStringList{"4"});
  EXPECT_EQ(rows("SELECT MVIEW_NAME, CONTAINER_NAME, QUERY, REFRESH_MODE, REFRESH_METHOD, BUILD_MODE FROM USER_MVIEWS"),
            QStringList{"MV_DEPT|MV_DEPT|SELECT DEPTNO, DNAME FROM DEPT|DEMAND|COMPLETE|IMMEDIATE"});
  EXPECT_EQ(rows("SELECT OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_NAME = 'MV_DEPT' ORDER BY OBJECT_TYPE"), (QStringList{"MATERIALIZED VIEW", "TABLE"}));
  EXPECT_EQ(rows("SELECT NAME, TABLE_NAME, TYPE FROM USER_SNAPSHOTS"), QStringList{"MV_DEPT|MV_DEPT|COMPLETE"});
  EXPECT_EQ(rows("SELECT MASTER, LOG_TABLE, PRIMARY_KEY, ROWIDS, INCLUDE_NEW_VALUES FROM USER_MVIEW_LOGS"), QStringList{"DEPT|MLOG$_DEPT|YES|NO|YES"});
  EXPECT_EQ(rows("SELECT CLUSTER_NAME, CLUSTER_TYPE, KEY_SIZE, HASHKEYS, FUNCTION FROM USER_CLUSTERS ORDER BY CLUSTER_NAME"),
            (QStringList{"EMP_CLU|INDEX|512|0|", "HASH_CLU|HASH||100|HASH EXPRESSION"}));
  EXPECT_EQ(rows("SELECT CLUSTER_NAME, CLU_COLUMN_NAME, TABLE_NAME, TAB_COLUMN_NAME FROM USER_CLU_COLUMNS"), QStringList{"EMP_CLU|DEPTNO|CLU_T|DNO"});
  EXPECT_EQ(rows("SELECT CLUSTER_NAME, HASH_EXPRESSION FROM ALL_CLUSTER_HASH_EXPRESSIONS"), QStringList{"HASH_CLU|MOD(ID, 100)"});
  EXPECT_EQ(rows("SELECT CLUSTER_NAME FROM USER_TABLES WHERE TABLE_NAME = 'CLU_T'"), QStringList{"EMP_CLU"});
  EXPECT_EQ(errorOf("DROP CLUSTER EMP_CLU"), 951);
  runAll({"DROP CLUSTER EMP_CLU INCLUDING TABLES", "DROP MATERIALIZED VIEW MV_DEPT", "DROP MATERIALIZED VIEW LOG ON DEPT"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME IN ('MV_DEPT', 'EMP_CLU', 'CLU_T')"), QStringList{"0"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_MVIEW_LOGS"), QStringList{"0"});
  EXPECT_EQ(errorOf("DROP MATERIALIZED VIEW MV_DEPT"), 12003);
  EXPECT_EQ(errorOf("DROP CLUSTER EMP_CLU"), 943);
  EXPECT_EQ(errorOf("CREATE MATERIALIZED VIEW LOG ON BONUS"), 12014);
}

TEST_F(Ddl, PartitionsAreWrittenAndRowsMustMapToOne) {
  runAll({"CREATE TABLE SALES (ID NUMBER, SOLD DATE, REGION VARCHAR2(2), AMT NUMBER) "
          "PARTITION BY RANGE (SOLD) (PARTITION P2019 VALUES LESS THAN (TO_DATE('2020-01-01', 'YYYY-MM-DD')), "
          "PARTITION P2020 VALUES LESS THAN (TO_DATE('2021-01-01', 'YYYY-MM-DD')) TABLESPACE SYSTEM)",
          "CREATE TABLE BY_REGION (ID NUMBER, REGION VARCHAR2(2)) PARTITION BY LIST (REGION) "
          "(PARTITION EAST VALUES ('NY', 'MA'), PARTITION WEST VALUES ('CA'))",
          "CREATE TABLE HASHED (ID NUMBER) PARTITION BY HASH (ID) PARTITIONS 4",
          "INSERT INTO SALES VALUES (1, TO_DATE('2019-05-01', 'YYYY-MM-DD'), 'NY', 10)",
          "INSERT INTO SALES VALUES (2, TO_DATE('2020-05-01', 'YYYY-MM-DD'), 'CA', 20)", "INSERT INTO BY_REGION VALUES (1, 'CA')",
          "INSERT INTO HASHED VALUES (7)", "COMMIT"});
  EXPECT_EQ(rows("SELECT TABLE_NAME, PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, PARTITIONING_KEY_COUNT, STATUS FROM USER_PART_TABLES "
                 "ORDER BY TABLE_NAME"),
            (QStringList{"BY_REGION|LIST|NONE|2|1|VALID", "HASHED|HASH|NONE|4|1|VALID", "SALES|RANGE|NONE|2|1|VALID"}));
  EXPECT_EQ(rows("SELECT PARTITION_NAME, HIGH_VALUE, PARTITION_POSITION, TABLESPACE_NAME, COMPOSITE FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'SALES' "
                 "ORDER BY PARTITION_POSITION"),
            (QStringList{"P2019|TO_DATE(' 2020-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')|1|USERS|NO",
                         "P2020|TO_DATE(' 2021-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')|2|SYSTEM|NO"}));
  EXPECT_EQ(rows("SELECT PARTITION_NAME, HIGH_VALUE FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'BY_REGION' ORDER BY PARTITION_POSITION"),
            (QStringList{"EAST|'NY', 'MA'", "WEST|'CA'"}));
  EXPECT_EQ(rows("SELECT COUNT(*), COUNT(HIGH_VALUE) FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'HASHED'"), QStringList{"4|0"});
  EXPECT_EQ(rows("SELECT NAME, OBJECT_TYPE, COLUMN_NAME, COLUMN_POSITION FROM USER_PART_KEY_COLUMNS WHERE NAME = 'SALES'"), QStringList{"SALES|TABLE|SOLD|1"});
  EXPECT_EQ(rows("SELECT PARTITIONED, TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'SALES'"), QStringList{"YES|"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'SALES' AND OBJECT_TYPE = 'TABLE PARTITION'"), QStringList{"2"});
  // a row beyond every partition has none to go to
  EXPECT_EQ(errorOf("INSERT INTO SALES VALUES (3, TO_DATE('2022-01-01', 'YYYY-MM-DD'), 'NY', 1)"), 14400);
  EXPECT_EQ(errorOf("INSERT INTO SALES VALUES (3, NULL, 'NY', 1)"), 14400);
  EXPECT_EQ(errorOf("INSERT INTO BY_REGION VALUES (2, 'TX')"), 14400);
  runAll({"ALTER TABLE SALES ADD PARTITION PMAX VALUES LESS THAN (MAXVALUE)", "INSERT INTO SALES VALUES (3, TO_DATE('2022-01-01', 'YYYY-MM-DD'), 'NY', 1)",
          "ALTER TABLE BY_REGION ADD PARTITION OTHERS VALUES (DEFAULT)", "INSERT INTO BY_REGION VALUES (2, 'TX')", "COMMIT"});
  EXPECT_EQ(rows("SELECT PARTITION_NAME, HIGH_VALUE, PARTITION_POSITION FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'SALES' AND PARTITION_NAME = 'PMAX'"),
            QStringList{"PMAX|MAXVALUE|3"});
  EXPECT_EQ(errorOf("ALTER TABLE SALES ADD PARTITION P2030 VALUES LESS THAN (TO_DATE('2031-01-01', 'YYYY-MM-DD'))"), 14074);
  // dropping a partition drops its rows
  runAll({"ALTER TABLE SALES DROP PARTITION P2019", "ALTER TABLE SALES RENAME PARTITION P2020 TO Y2020", "ALTER TABLE SALES MOVE PARTITION Y2020 TABLESPACE USERS"});
  EXPECT_EQ(rows("SELECT ID FROM SALES ORDER BY ID"), (QStringList{"2", "3"}));
  EXPECT_EQ(rows("SELECT PARTITION_NAME, PARTITION_POSITION, TABLESPACE_NAME FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'SALES' ORDER BY PARTITION_POSITION"),
            (QStringList{"Y2020|1|USERS", "PMAX|2|USERS"}));
  runAll({"ALTER TABLE SALES TRUNCATE PARTITION Y2020"});
  EXPECT_EQ(rows("SELECT ID FROM SALES"), QStringList{"3"});
  const std::vector<ErrorCase> cases = {
      {nullptr, "ALTER TABLE SALES DROP PARTITION NOPE", 2149},
      {nullptr, "ALTER TABLE HASHED DROP PARTITION NOPE", 2149},
      {nullptr, "ALTER TABLE EMP ADD PARTITION P1 VALUES LESS THAN (10)", 14501},
      {nullptr, "ALTER TABLE SALES DROP COLUMN SOLD", 12984},
      {nullptr, "CREATE TABLE BAD1 (A NUMBER) PARTITION BY RANGE (A) (PARTITION P1 VALUES LESS THAN (20), PARTITION P2 VALUES LESS THAN (10))", 14037},
      {nullptr, "CREATE TABLE BAD2 (A NUMBER) PARTITION BY RANGE (A) (PARTITION P1 VALUES LESS THAN (10), PARTITION P1 VALUES LESS THAN (20))", 14013},
      {nullptr, "CREATE TABLE BAD3 (A NUMBER) PARTITION BY RANGE (B) (PARTITION P1 VALUES LESS THAN (10))", 904},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(errorOf(QString::fromUtf8(c.sql)), c.code) << c.sql;
  // a local index has a partition for each of the table's
  runAll({"CREATE INDEX SALES_SOLD_IX ON SALES (SOLD) LOCAL", "CREATE INDEX SALES_ID_IX ON SALES (ID) LOCAL"});
  EXPECT_EQ(rows("SELECT INDEX_NAME, LOCALITY, ALIGNMENT, PARTITION_COUNT FROM USER_PART_INDEXES ORDER BY INDEX_NAME"),
            (QStringList{"SALES_ID_IX|LOCAL|NON_PREFIXED|2", "SALES_SOLD_IX|LOCAL|PREFIXED|2"}));
  EXPECT_EQ(rows("SELECT PARTITION_NAME, HIGH_VALUE, STATUS FROM USER_IND_PARTITIONS WHERE INDEX_NAME = 'SALES_SOLD_IX' ORDER BY PARTITION_POSITION"),
            (QStringList{"Y2020|TO_DATE(' 2021-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')|USABLE", "PMAX|MAXVALUE|USABLE"}));
  EXPECT_EQ(rows("SELECT PARTITIONED FROM USER_INDEXES WHERE INDEX_NAME = 'SALES_SOLD_IX'"), QStringList{"YES"});
  runAll({"DROP TABLE SALES PURGE"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_PART_TABLES WHERE TABLE_NAME = 'SALES'"), QStringList{"0"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_PART_INDEXES"), QStringList{"0"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'SALES'"), QStringList{"0"});
}

TEST_F(Ddl, CompositePartitions) {
  runAll({"CREATE TABLE ORDERS (ID NUMBER, YR NUMBER, REGION VARCHAR2(2)) PARTITION BY RANGE (YR) SUBPARTITION BY LIST (REGION) "
          "SUBPARTITION TEMPLATE (SUBPARTITION E VALUES ('NY'), SUBPARTITION W VALUES ('CA')) "
          "(PARTITION Y1 VALUES LESS THAN (2020), PARTITION Y2 VALUES LESS THAN (2030))",
          "INSERT INTO ORDERS VALUES (1, 2019, 'NY')"});
  EXPECT_EQ(rows("SELECT PARTITION_NAME, SUBPARTITION_NAME, HIGH_VALUE, SUBPARTITION_POSITION FROM USER_TAB_SUBPARTITIONS ORDER BY PARTITION_NAME, SUBPARTITION_POSITION"),
            (QStringList{"Y1|Y1_E|'NY'|1", "Y1|Y1_W|'CA'|2", "Y2|Y2_E|'NY'|1", "Y2|Y2_W|'CA'|2"}));
  EXPECT_EQ(rows("SELECT PARTITION_NAME, COMPOSITE, SUBPARTITION_COUNT FROM USER_TAB_PARTITIONS ORDER BY PARTITION_POSITION"),
            (QStringList{"Y1|YES|2", "Y2|YES|2"}));
  EXPECT_EQ(rows("SELECT SUBPARTITIONING_TYPE, SUBPARTITIONING_KEY_COUNT FROM USER_PART_TABLES"), QStringList{"LIST|1"});
  EXPECT_EQ(rows("SELECT COLUMN_NAME FROM USER_SUBPART_KEY_COLUMNS WHERE NAME = 'ORDERS'"), QStringList{"REGION"});
  EXPECT_EQ(errorOf("INSERT INTO ORDERS VALUES (2, 2019, 'TX')"), 14400);
  EXPECT_EQ(errorOf("INSERT INTO ORDERS VALUES (2, 2035, 'NY')"), 14400);
}

TEST_F(Ddl, LobsSegmentsAndVsize) {
  runAll({"CREATE TABLE DOC2 (ID NUMBER, BODY CLOB, PIC BLOB)", "CREATE TABLE IMM (ID NUMBER CONSTRAINT IMM_PK PRIMARY KEY) SEGMENT CREATION IMMEDIATE"});
  const QStringList lobs = rows("SELECT COLUMN_NAME, SEGMENT_NAME, INDEX_NAME, CHUNK, SECUREFILE, IN_ROW, FORMAT FROM USER_LOBS WHERE TABLE_NAME = 'DOC2' "
                                "ORDER BY COLUMN_NAME");
  ASSERT_EQ(lobs.size(), 2);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^BODY\\|SYS_LOB\\d{10}C00002\\$\\$\\|SYS_IL\\d{10}C00002\\$\\$\\|8192\\|YES\\|YES\\|ENDIAN NEUTRAL$"))
                  .match(lobs[0]).hasMatch()) << lobs[0].toStdString();
  EXPECT_TRUE(lobs[1].endsWith(QLatin1String("|NOT APPLICABLE"))) << lobs[1].toStdString();
  // segments: deferred until needed, made at once when asked
  EXPECT_EQ(rows("SELECT SEGMENT_NAME, SEGMENT_TYPE, TABLESPACE_NAME FROM USER_SEGMENTS ORDER BY SEGMENT_NAME"),
            (QStringList{"IMM|TABLE|USERS", "IMM_PK|INDEX|USERS"}));
  EXPECT_EQ(rows("SELECT TABLE_NAME, SEGMENT_CREATED FROM USER_TABLES WHERE TABLE_NAME IN ('DOC2', 'IMM') ORDER BY TABLE_NAME"),
            (QStringList{"DOC2|NO", "IMM|YES"}));
  runAll({"DROP TABLE IMM PURGE", "ALTER TABLE DOC2 DROP COLUMN PIC"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SEGMENTS"), QStringList{"0"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_LOBS WHERE TABLE_NAME = 'DOC2'"), QStringList{"1"});
  // VSIZE: bytes of Oracle's internal form (numbers in base-100 digits)
  EXPECT_EQ(rows("SELECT VSIZE(0), VSIZE(1), VSIZE(100), VSIZE(123), VSIZE(12345), VSIZE(-1), VSIZE(0.5), VSIZE('abc'), VSIZE(NULL) FROM DUAL"),
            QStringList{"1|2|2|3|4|3|2|3|"});
  EXPECT_EQ(rows("SELECT VSIZE(ENAME), VSIZE(HIREDATE), VSIZE(SAL) FROM EMP WHERE EMPNO = 7839"), QStringList{"4|7|2"});
}

TEST_F(Ddl, ViolationsNameTheConstraintAndTheTable) {
  runAll({"CREATE TABLE U2 (A NUMBER CONSTRAINT U2_PK PRIMARY KEY, B NUMBER CONSTRAINT U2_UK UNIQUE, C NUMBER NOT NULL)",
          "INSERT INTO U2 VALUES (1, 1, 1)"});
  auto message = [&](const char* sql) {
    try {
      run(QString::fromUtf8(sql));
    } catch (const EOCINativeException& e) {
      return e.message();
    }
    return QString();
  };
  EXPECT_EQ(message("INSERT INTO U2 VALUES (2, 1, 1)"), QStringLiteral("ORA-00001: unique constraint (SCOTT.U2_UK) violated"));
  EXPECT_EQ(message("INSERT INTO U2 VALUES (1, 2, 1)"), QStringLiteral("ORA-00001: unique constraint (SCOTT.U2_PK) violated"));
  EXPECT_EQ(message("INSERT INTO U2 (A, B) VALUES (3, 3)"), QStringLiteral("ORA-01400: cannot insert NULL into (\"SCOTT\".\"U2\".\"C\")"));
  EXPECT_EQ(message("UPDATE U2 SET C = NULL"), QStringLiteral("ORA-01407: cannot update (\"SCOTT\".\"U2\".\"C\") to NULL"));
}

TEST_F(Ddl, AlwaysIdentityTakesNoValueFromTheStatement) {
  runAll({"CREATE TABLE ID3 (ID NUMBER GENERATED ALWAYS AS IDENTITY, V VARCHAR2(14))", "INSERT INTO ID3 (V) VALUES ('a')",
          "INSERT INTO ID3 (V) SELECT DNAME FROM DEPT WHERE DEPTNO < 30"});
  EXPECT_EQ(rows("SELECT ID FROM ID3 ORDER BY ID"), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(errorOf("INSERT INTO ID3 (ID, V) VALUES (10, 'b')"), 32795);
  EXPECT_EQ(errorOf("INSERT INTO ID3 (ID, V) VALUES (NULL, 'b')"), 32795);
  EXPECT_EQ(errorOf("UPDATE ID3 SET ID = 5"), 32796);
  // the table editor's re-create keeps the identity working on both tables
  runAll({"RENAME ID3 TO ID3_BAK", "CREATE TABLE ID3 (ID NUMBER GENERATED ALWAYS AS IDENTITY, V VARCHAR2(14))", "INSERT INTO ID3 (V) SELECT V FROM ID3_BAK",
          "DROP TABLE ID3_BAK PURGE"});
  EXPECT_EQ(rows("SELECT COUNT(*), MIN(ID) FROM ID3"), QStringList{"3|1"});
}

TEST_F(Ddl, ExternalTablesAreDescribedAndRefuseToBeRead) {
  grantToScott("CREATE ANY DIRECTORY");
  runAll({"CREATE OR REPLACE DIRECTORY EXT_DIR AS '/data/ext'",
          "CREATE TABLE EXT_EMP (EMPNO NUMBER(4), ENAME VARCHAR2(10)) ORGANIZATION EXTERNAL (TYPE ORACLE_LOADER DEFAULT DIRECTORY EXT_DIR "
          "ACCESS PARAMETERS (RECORDS DELIMITED BY NEWLINE FIELDS TERMINATED BY ',') LOCATION ('emp1.csv', DATA_PUMP_DIR:'emp2.csv')) REJECT LIMIT UNLIMITED"});
  EXPECT_EQ(rows("SELECT TABLE_NAME, TYPE_OWNER, TYPE_NAME, DEFAULT_DIRECTORY_NAME, REJECT_LIMIT, ACCESS_TYPE, ACCESS_PARAMETERS FROM USER_EXTERNAL_TABLES"),
            QStringList{"EXT_EMP|SYS|ORACLE_LOADER|EXT_DIR|UNLIMITED|CLOB|RECORDS DELIMITED BY NEWLINE FIELDS TERMINATED BY ','"});
  EXPECT_EQ(rows("SELECT LOCATION, DIRECTORY_OWNER, DIRECTORY_NAME FROM USER_EXTERNAL_LOCATIONS ORDER BY LOCATION"),
            (QStringList{"emp1.csv|SYS|EXT_DIR", "emp2.csv|SYS|DATA_PUMP_DIR"}));
  EXPECT_EQ(rows("SELECT COLUMN_NAME, DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EXT_EMP' ORDER BY COLUMN_ID"),
            (QStringList{"EMPNO|NUMBER", "ENAME|VARCHAR2"}));
  EXPECT_EQ(rows("SELECT TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'EXT_EMP'"), QStringList{""});
  // the stand-in reads no files: it says so rather than answer no rows
  EXPECT_EQ(errorOf("SELECT * FROM EXT_EMP"), 3001);
  EXPECT_EQ(errorOf("TRUNCATE TABLE EXT_EMP"), 30657);
  EXPECT_EQ(errorOf("CREATE TABLE EXT2 (A NUMBER) ORGANIZATION EXTERNAL (TYPE ORACLE_LOADER DEFAULT DIRECTORY NOPE LOCATION ('x'))"), 6564);
  runAll({"ALTER TABLE EXT_EMP RENAME TO EXT_EMP2"});
  EXPECT_EQ(rows("SELECT TABLE_NAME FROM USER_EXTERNAL_LOCATIONS WHERE LOCATION = 'emp1.csv'"), QStringList{"EXT_EMP2"});
  runAll({"DROP TABLE EXT_EMP2"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_EXTERNAL_TABLES"), QStringList{"0"});
  // views are renamed too
  runAll({"CREATE VIEW VR1 AS SELECT ENAME FROM EMP", "RENAME VR1 TO VR2"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VR2"), QStringList{"14"});
  EXPECT_EQ(rows("SELECT VIEW_NAME FROM USER_VIEWS WHERE VIEW_NAME LIKE 'VR%'"), QStringList{"VR2"});
}

TEST_F(Ddl, PurgeEmptiesTheRecycleBin) {
  runAll({"CREATE TABLE B1 (A NUMBER PRIMARY KEY)", "DROP TABLE B1", "CREATE TABLE B2 (A NUMBER)", "DROP TABLE B2"});
  EXPECT_EQ(rows("SELECT ORIGINAL_NAME FROM USER_RECYCLEBIN WHERE TYPE = 'TABLE' ORDER BY ORIGINAL_NAME"), (QStringList{"B1", "B2"}));
  runAll({"PURGE TABLE B1"});
  EXPECT_EQ(rows("SELECT ORIGINAL_NAME FROM USER_RECYCLEBIN"), QStringList{"B2"});
  EXPECT_EQ(errorOf("PURGE TABLE B1"), 38307);
  runAll({"PURGE RECYCLEBIN"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_RECYCLEBIN"), QStringList{"0"});
}

TEST_F(Ddl, AnotherSessionsUncommittedRowsHoldTheTable) {
  Connection other;
  test::logonTo(other, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  Query q(&other);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("UPDATE EMP SET SAL = SAL + 1 WHERE EMPNO = 7839"));
  q.execute();
  EXPECT_EQ(errorOf("ALTER TABLE EMP ADD (X NUMBER)"), 54);
  // nothing changed while the other session held it
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP'"), QStringList{"8"});
  other.commit();
  runAll({"ALTER TABLE EMP ADD (X NUMBER)"});
  EXPECT_EQ(rows("SELECT SAL, X FROM EMP WHERE EMPNO = 7839"), QStringList{"5001|"});
  other.close();
}

TEST_F(Ddl, PhysicalAttributesAreWrittenToTheDictionary) {
  runAll({"CREATE TABLE PH1 (A NUMBER) PCTFREE 20 PCTUSED 50 INITRANS 4 STORAGE (INITIAL 128K NEXT 1M MINEXTENTS 1 MAXEXTENTS UNLIMITED BUFFER_POOL KEEP) "
          "NOLOGGING COMPRESS CACHE PARALLEL 4 ENABLE ROW MOVEMENT TABLESPACE SYSTEM",
          "CREATE INDEX PH1_IX ON PH1 (A) PCTFREE 5 INITRANS 3 STORAGE (INITIAL 64K) NOLOGGING COMPRESS 1 TABLESPACE SYSTEM"});
  EXPECT_EQ(rows("SELECT TABLESPACE_NAME, PCT_FREE, PCT_USED, INI_TRANS, INITIAL_EXTENT, NEXT_EXTENT, MAX_EXTENTS, BUFFER_POOL, LOGGING, COMPRESSION, "
                 "COMPRESS_FOR, CACHE, DEGREE, ROW_MOVEMENT FROM USER_TABLES WHERE TABLE_NAME = 'PH1'"),
            QStringList{"SYSTEM|20|50|4|131072|1048576|2147483645|KEEP|NO|ENABLED|BASIC|    Y|         4|ENABLED"});
  EXPECT_EQ(rows("SELECT TABLESPACE_NAME, PCT_FREE, INI_TRANS, INITIAL_EXTENT, LOGGING, COMPRESSION, PREFIX_LENGTH FROM USER_INDEXES WHERE INDEX_NAME = 'PH1_IX'"),
            QStringList{"SYSTEM|5|3|65536|NO|ENABLED|1"});
  runAll({"ALTER TABLE PH1 PCTFREE 30 LOGGING NOCOMPRESS NOCACHE NOPARALLEL DISABLE ROW MOVEMENT", "ALTER INDEX PH1_IX REBUILD LOGGING PCTFREE 15",
          "ALTER TABLE PH1 INMEMORY PRIORITY HIGH MEMCOMPRESS FOR CAPACITY LOW"});
  EXPECT_EQ(rows("SELECT PCT_FREE, LOGGING, COMPRESSION, COMPRESS_FOR, CACHE, DEGREE, ROW_MOVEMENT, INMEMORY, INMEMORY_PRIORITY, INMEMORY_COMPRESSION "
                 "FROM USER_TABLES WHERE TABLE_NAME = 'PH1'"),
            QStringList{"30|YES|DISABLED||    N|         1|DISABLED|ENABLED|HIGH|FOR CAPACITY LOW"});
  EXPECT_EQ(rows("SELECT PCT_FREE, LOGGING FROM USER_INDEXES WHERE INDEX_NAME = 'PH1_IX'"), QStringList{"15|YES"});
  EXPECT_EQ(errorOf("CREATE TABLE PH2 (A NUMBER) TABLESPACE NOPE"), 959);
  EXPECT_EQ(errorOf("ALTER INDEX PH1_IX FOO"), 2243);
  EXPECT_EQ(errorOf("ALTER TABLE PH1 FOO"), 1735);
}

TEST_F(Ddl, LobStorageClauses) {
  runAll({"CREATE TABLE LB1 (ID NUMBER, DOC CLOB, IMG BLOB) LOB (DOC) STORE AS SECUREFILE LB1_DOC_SEG (TABLESPACE SYSTEM DISABLE STORAGE IN ROW "
          "CHUNK 16384 CACHE COMPRESS HIGH DEDUPLICATE) LOB (IMG) STORE AS BASICFILE (PCTVERSION 20 NOCACHE NOLOGGING)"});
  EXPECT_EQ(rows("SELECT COLUMN_NAME, SEGMENT_NAME, TABLESPACE_NAME, IN_ROW, CHUNK, CACHE, COMPRESSION, DEDUPLICATION, SECUREFILE FROM USER_LOBS "
                 "WHERE COLUMN_NAME = 'DOC'"),
            QStringList{"DOC|LB1_DOC_SEG|SYSTEM|NO|16384|YES|HIGH|LOB|YES"});
  EXPECT_EQ(rows("SELECT PCTVERSION, CACHE, LOGGING, SECUREFILE FROM USER_LOBS WHERE COLUMN_NAME = 'IMG'"), QStringList{"20|NO|NO|NO"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'LB1_DOC_SEG' AND OBJECT_TYPE = 'LOB'"), QStringList{"1"});
  runAll({"ALTER TABLE LB1 MODIFY LOB (IMG) (CACHE)"});
  EXPECT_EQ(rows("SELECT CACHE FROM USER_LOBS WHERE COLUMN_NAME = 'IMG'"), QStringList{"YES"});
  EXPECT_EQ(errorOf("CREATE TABLE LB2 (ID NUMBER, DOC CLOB) LOB (NOPE) STORE AS (CACHE)"), 904);
}

TEST_F(Ddl, RowsCopiedByQueryAreHeldToTheColumnsTypes) {
  runAll({"CREATE TABLE NARROW (NAME VARCHAR2(5), N NUMBER(2))"});
  EXPECT_EQ(errorOf("INSERT INTO NARROW (NAME) SELECT DNAME FROM DEPT"), 12899);
  EXPECT_EQ(errorOf("INSERT INTO NARROW (N) SELECT DEPTNO * 10 FROM DEPT"), 1438);
  runAll({"INSERT INTO NARROW (NAME, N) SELECT SUBSTR(DNAME, 1, 5), DEPTNO FROM DEPT"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM NARROW"), QStringList{"4"});
  // the re-create of a table with a narrower column fails at the copy, as on the server
  runAll({"RENAME NARROW TO NARROW_BAK", "CREATE TABLE NARROW (NAME VARCHAR2(3), N NUMBER(2))"});
  EXPECT_EQ(errorOf("INSERT INTO NARROW SELECT * FROM NARROW_BAK"), 12899);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM NARROW_BAK"), QStringList{"4"});
}

TEST_F(Ddl, AddColumnsAndConstraintsTogether) {
  runAll({"CREATE TABLE AC1 (ID NUMBER)", "INSERT INTO AC1 VALUES (1)", "COMMIT",
          "ALTER TABLE AC1 ADD (CODE VARCHAR2(3) DEFAULT 'X' NOT NULL, DNO NUMBER(2), CONSTRAINT AC1_PK PRIMARY KEY (ID), "
          "CONSTRAINT AC1_FK FOREIGN KEY (DNO) REFERENCES DEPT)"});
  EXPECT_EQ(rows("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'AC1' AND CONSTRAINT_NAME LIKE 'AC1%' ORDER BY 1"),
            (QStringList{"AC1_FK|R", "AC1_PK|P"}));
  EXPECT_EQ(rows("SELECT ID, CODE, DNO FROM AC1"), QStringList{"1|X|"});
  EXPECT_EQ(errorOf("INSERT INTO AC1 (ID, DNO) VALUES (2, 99)"), 2291);
  EXPECT_EQ(errorOf("ALTER TABLE AC1 ADD (E NUMBER DEFAULT 99, CONSTRAINT AC1_FK2 FOREIGN KEY (E) REFERENCES DEPT)"), 2298);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'AC1' AND COLUMN_NAME = 'E'"), QStringList{"0"});
}

TEST_F(Ddl, ViewsFollowTheTablesTheyRead) {
  runAll({"CREATE TABLE VT (A NUMBER)", "INSERT INTO VT VALUES (1)", "COMMIT", "CREATE VIEW VT_V AS SELECT A FROM VT"});
  EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'VT_V'"), QStringList{"VALID"});
  runAll({"RENAME VT TO VT_OLD"});
  EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'VT_V'"), QStringList{"INVALID"});
  runAll({"CREATE TABLE VT (A NUMBER)", "INSERT INTO VT VALUES (2)", "COMMIT"});
  EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'VT_V'"), QStringList{"VALID"});
  EXPECT_EQ(rows("SELECT A FROM VT_V"), QStringList{"2"});
}

TEST(SimDdlDictionary, ViewsHaveTheirReleasesColumns) {
  struct Case {
    const char* version;
    const char* sql;
    int error;   // 0: the query runs
  };
  const Case cases[] = {
      {"19.0.0.0.0", "SELECT OWNER, TABLE_NAME, COLUMN_NAME, HIDDEN_COLUMN, VIRTUAL_COLUMN, SEGMENT_COLUMN_ID, INTERNAL_COLUMN_ID, QUALIFIED_COL_NAME, "
                     "USER_GENERATED, DEFAULT_ON_NULL, IDENTITY_COLUMN, COLLATION FROM ALL_TAB_COLS", 0},
      {"11.2.0.4.0", "SELECT HIDDEN_COLUMN, VIRTUAL_COLUMN, QUALIFIED_COL_NAME FROM ALL_TAB_COLS", 0},
      {"11.2.0.4.0", "SELECT USER_GENERATED FROM ALL_TAB_COLS", 904},
      {"11.2.0.4.0", "SELECT IDENTITY_COLUMN FROM ALL_TAB_COLUMNS", 904},
      {"10.1.0.2.0", "SELECT VIRTUAL_COLUMN FROM ALL_TAB_COLS", 904},
      {"9.0.1.0.0", "SELECT * FROM ALL_TAB_COLS", 942},
      {"19.0.0.0.0", "SELECT HIDDEN_COLUMN FROM ALL_TAB_COLUMNS", 904},
      {"19.0.0.0.0", "SELECT OWNER, TABLE_NAME, COLUMN_NAME, GENERATION_TYPE, SEQUENCE_NAME, IDENTITY_OPTIONS FROM ALL_TAB_IDENTITY_COLS", 0},
      {"11.2.0.4.0", "SELECT * FROM ALL_TAB_IDENTITY_COLS", 942},
      {"19.0.0.0.0", "SELECT INDEX_OWNER, INDEX_NAME, TABLE_OWNER, TABLE_NAME, COLUMN_EXPRESSION, COLUMN_POSITION FROM ALL_IND_EXPRESSIONS", 0},
      {"19.0.0.0.0", "SELECT OWNER, TABLE_NAME, COLUMN_NAME, SEGMENT_NAME, TABLESPACE_NAME, INDEX_NAME, CHUNK, PCTVERSION, RETENTION, FREEPOOLS, CACHE, "
                     "LOGGING, ENCRYPT, COMPRESSION, DEDUPLICATION, IN_ROW, FORMAT, PARTITIONED, SECUREFILE, SEGMENT_CREATED, RETENTION_TYPE, "
                     "RETENTION_VALUE FROM ALL_LOBS", 0},
      {"10.2.0.5.0", "SELECT SECUREFILE FROM ALL_LOBS", 904},
      {"19.0.0.0.0", "SELECT OWNER, TABLE_NAME, TABLE_TYPE_OWNER, TABLE_TYPE_NAME, PARENT_TABLE_NAME, PARENT_TABLE_COLUMN, STORAGE_SPEC, RETURN_TYPE, "
                     "ELEMENT_SUBSTITUTABLE FROM ALL_NESTED_TABLES", 0},
      {"19.0.0.0.0", "SELECT OWNER, TABLE_NAME, OBJECT_ID_TYPE, TABLE_TYPE_OWNER, TABLE_TYPE FROM ALL_OBJECT_TABLES", 0},
      {"19.0.0.0.0", "SELECT SEGMENT_NAME, PARTITION_NAME, SEGMENT_TYPE, SEGMENT_SUBTYPE, TABLESPACE_NAME, BYTES, BLOCKS, EXTENTS, INITIAL_EXTENT, "
                     "NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, MAX_SIZE, RETENTION, MINRETENTION, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, BUFFER_POOL "
                     "FROM USER_SEGMENTS", 0},
      {"19.0.0.0.0", "SELECT OWNER FROM USER_SEGMENTS", 904},
      {"19.0.0.0.0", "SELECT OWNER, TABLE_NAME, TYPE_OWNER, TYPE_NAME, DEFAULT_DIRECTORY_OWNER, DEFAULT_DIRECTORY_NAME, REJECT_LIMIT, ACCESS_TYPE, "
                     "ACCESS_PARAMETERS, PROPERTY FROM ALL_EXTERNAL_TABLES", 0},
      {"19.0.0.0.0", "SELECT OWNER, TABLE_NAME, LOCATION, DIRECTORY_OWNER, DIRECTORY_NAME FROM ALL_EXTERNAL_LOCATIONS", 0},
      {"19.0.0.0.0", "SELECT OWNER, TABLE_NAME, PARTITION_NAME, LOCATION, DIRECTORY_OWNER, DIRECTORY_NAME FROM ALL_XTERNAL_LOC_PARTITIONS", 0},
      {"12.1.0.2.0", "SELECT * FROM ALL_XTERNAL_PART_TABLES", 942},
      {"19.0.0.0.0", "SELECT * FROM ALL_BLOCKCHAIN_TABLES", 942},
      {"21.0.0.0.0", "SELECT SCHEMA_NAME, TABLE_NAME, ROW_RETENTION, ROW_RETENTION_LOCKED, TABLE_INACTIVITY_RETENTION, HASH_ALGORITHM "
                     "FROM ALL_BLOCKCHAIN_TABLES", 0},
      {"19.0.0.0.0", "SELECT OWNER, TABLE_NAME, PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, DEF_SUBPARTITION_COUNT, PARTITIONING_KEY_COUNT, "
                     "SUBPARTITIONING_KEY_COUNT, STATUS, DEF_TABLESPACE_NAME, INTERVAL, AUTOLIST, INTERVAL_SUBPARTITION, DEF_INDEXING FROM ALL_PART_TABLES", 0},
      {"19.0.0.0.0", "SELECT OWNER, INDEX_NAME, TABLE_NAME, LOCALITY, ALIGNMENT FROM ALL_PART_INDEXES", 0},
      {"19.0.0.0.0", "SELECT OWNER, NAME, OBJECT_TYPE, COLUMN_NAME, COLUMN_POSITION FROM ALL_PART_KEY_COLUMNS", 0},
      {"19.0.0.0.0", "SELECT OWNER, NAME, OBJECT_TYPE, COLUMN_NAME, COLUMN_POSITION FROM ALL_SUBPART_KEY_COLUMNS", 0},
      {"19.0.0.0.0", "SELECT TABLE_OWNER, TABLE_NAME, PARTITION_NAME, HIGH_VALUE, PARTITION_POSITION, TABLESPACE_NAME, PCT_FREE, INI_TRANS, "
                     "INITIAL_EXTENT, MIN_EXTENT, MAX_EXTENT, LOGGING, COMPRESSION, COMPRESS_FOR, SEGMENT_CREATED, INMEMORY FROM ALL_TAB_PARTITIONS", 0},
      {"19.0.0.0.0", "SELECT TABLE_OWNER, TABLE_NAME, PARTITION_NAME, SUBPARTITION_NAME, HIGH_VALUE, SUBPARTITION_POSITION FROM ALL_TAB_SUBPARTITIONS", 0},
      {"19.0.0.0.0", "SELECT INDEX_OWNER, INDEX_NAME, PARTITION_NAME, HIGH_VALUE, STATUS, TABLESPACE_NAME FROM ALL_IND_PARTITIONS", 0},
      {"19.0.0.0.0", "SELECT INDEX_OWNER, INDEX_NAME, PARTITION_NAME, SUBPARTITION_NAME, STATUS FROM ALL_IND_SUBPARTITIONS", 0},
      {"19.0.0.0.0", "SELECT OWNER, NAME, TYPE, ROWNER, RNAME, REFGROUP FROM ALL_REFRESH_CHILDREN", 0},
      {"19.0.0.0.0", "SELECT OWNER, NAME, TABLE_NAME, MASTER_OWNER, MASTER, REFRESH_METHOD, TYPE, QUERY, STATUS, REFRESH_MODE, PREBUILT FROM ALL_SNAPSHOTS", 0},
      {"19.0.0.0.0", "SELECT OWNER, CLUSTER_NAME, HASH_EXPRESSION FROM ALL_CLUSTER_HASH_EXPRESSIONS", 0},
      {"19.0.0.0.0", "SELECT CLUSTER_NAME, CLU_COLUMN_NAME, TABLE_NAME, TAB_COLUMN_NAME FROM USER_CLU_COLUMNS", 0},
      {"19.0.0.0.0", "SELECT * FROM ALL_CLU_COLUMNS", 942},   // Oracle has DBA_ and USER_ forms only
      {"19.0.0.0.0", "SELECT OWNER, LIBRARY_NAME, FILE_SPEC, DYNAMIC, STATUS, AGENT, LEAF_FILENAME, ORIGIN_CON_ID FROM ALL_LIBRARIES", 0},
      {"11.1.0.7.0", "SELECT AGENT FROM ALL_LIBRARIES", 904},
      {"19.0.0.0.0", "SELECT INST_ID, OWNER, OBJ_NUM, TABLE_NAME, SEGMENT_COLUMN_ID, COLUMN_NAME, INMEMORY_COMPRESSION, CON_ID FROM V$IM_COLUMN_LEVEL", 0},
      {"12.1.0.1.0", "SELECT * FROM V$IM_COLUMN_LEVEL", 942},   // came with 12.1.0.2
  };
  // One server per release: the queries only read, so the cases of a release
  // share it (a server of its own per case made this the suite's slowest test).
  std::map<QString, QString> servers;   // release -> registered name
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const QString version = QString::fromLatin1(c.version);
    auto it = servers.find(version);
    if (it == servers.end()) {
      sim::ServerSettings st;
      st.version = version;
      st.versionFull = st.version;
      const QString name = QStringLiteral("DICTVER_%1").arg(servers.size() + 1);
      sim::Server::registerDatabase(name, sim::makeSampleServer(st));
      it = servers.emplace(version, name).first;
    }
    Connection conn;
    test::logonTo(conn, it->second, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    int got = 0;
    try {
      Query q(&conn);
      q.setExpansion(false);
      q.setSQL(QString::fromUtf8(c.sql));
      q.open();
    } catch (const EOCINativeException& e) {
      got = e.code();
    }
    EXPECT_EQ(got, c.error) << c.version;
    conn.close();
  }
  for (const auto& [version, name] : servers) sim::Server::unregisterDatabase(name);
}

namespace {

// What the object editors read back: a log's table with the master's key
// and filter columns, a cluster's key columns among ALL_TAB_COLUMNS, and
// the real-time switch of a materialized view (12.2 on).
TEST_F(Ddl, LogTablesClusterColumnsAndQueryComputation) {
  runAll({"CREATE MATERIALIZED VIEW LOG ON EMP WITH PRIMARY KEY, ROWID, SEQUENCE (SAL, COMM) INCLUDING NEW VALUES",
          "CREATE CLUSTER KEY_CLU (DEPTNO NUMBER(2), CODE VARCHAR2(5))",
          "CREATE MATERIALIZED VIEW RT_MV REFRESH FAST ON DEMAND ENABLE ON QUERY COMPUTATION AS SELECT DEPTNO, DNAME FROM DEPT",
          "CREATE MATERIALIZED VIEW PLAIN_MV INMEMORY MEMCOMPRESS FOR CAPACITY LOW PRIORITY HIGH PCTFREE 5 "
          "REFRESH COMPLETE ON DEMAND DISABLE QUERY REWRITE AS SELECT DEPTNO FROM DEPT"});
  // the container table takes the segment and In-Memory attributes
  EXPECT_EQ(rows("SELECT TABLE_NAME, PCT_FREE, INMEMORY, INMEMORY_COMPRESSION, INMEMORY_PRIORITY FROM USER_TABLES "
                 "WHERE TABLE_NAME IN ('PLAIN_MV', 'RT_MV') ORDER BY TABLE_NAME"),
            (QStringList{"PLAIN_MV|5|ENABLED|FOR CAPACITY LOW|HIGH", "RT_MV|10|DISABLED||"}));
  EXPECT_EQ(rows("SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'MLOG$_EMP' ORDER BY COLUMN_ID"),
            (QStringList{"EMPNO", "SAL", "COMM", "M_ROW$$", "SEQUENCE$$", "SNAPTIME$$", "DMLTYPE$$", "OLD_NEW$$",
                         "CHANGE_VECTOR$$", "XID$$"}));
  EXPECT_EQ(rows("SELECT DATA_TYPE, DATA_PRECISION, DATA_SCALE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'MLOG$_EMP' "
                 "AND COLUMN_NAME = 'SAL'"),
            QStringList{"NUMBER|7|2"});
  EXPECT_EQ(rows("SELECT COMMIT_SCN_BASED FROM USER_MVIEW_LOGS"), QStringList{"NO"});
  EXPECT_EQ(rows("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, CHAR_USED FROM ALL_TAB_COLUMNS "
                 "WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'KEY_CLU' ORDER BY COLUMN_ID"),
            (QStringList{"DEPTNO|NUMBER|22|2|", "CODE|VARCHAR2|5||B"}));
  EXPECT_EQ(rows("SELECT MVIEW_NAME, ON_QUERY_COMPUTATION, REWRITE_ENABLED FROM USER_MVIEWS ORDER BY MVIEW_NAME"),
            (QStringList{"PLAIN_MV|N|N", "RT_MV|Y|N"}));
  // A schedule gives the view a refresh group of its own, gone with it.
  runAll({"CREATE MATERIALIZED VIEW SCHED_MV REFRESH COMPLETE START WITH TO_DATE('2024/01/05', 'YYYY/MM/DD') "
          "NEXT SYSDATE + 1 AS SELECT DEPTNO FROM DEPT"});
  EXPECT_EQ(rows("SELECT TO_CHAR(NEXT_DATE, 'YYYY-MM-DD'), INTERVAL, TYPE, RNAME FROM USER_REFRESH_CHILDREN WHERE NAME = 'SCHED_MV'"),
            QStringList{"2024-01-05|SYSDATE + 1|SNAPSHOT|SCHED_MV"});
  EXPECT_EQ(rows("SELECT RNAME, IMPLICIT_DESTROY FROM USER_REFRESH"), QStringList{"SCHED_MV|Y"});
  runAll({"DROP MATERIALIZED VIEW SCHED_MV"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_REFRESH"), QStringList{"0"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_REFRESH_CHILDREN"), QStringList{"0"});
  runAll({"DROP MATERIALIZED VIEW LOG ON EMP", "DROP CLUSTER KEY_CLU"});
  // The sample's own view lists its columns and takes their comments.
  EXPECT_EQ(rows("SELECT COLUMN_NAME, DATA_TYPE, NULLABLE, COLUMN_ID FROM ALL_TAB_COLUMNS WHERE OWNER = 'SCOTT' "
                 "AND TABLE_NAME = 'EMP_DEPT_V' ORDER BY COLUMN_ID"),
            (QStringList{"EMPNO|NUMBER|N|1", "ENAME|VARCHAR2|Y|2", "DNAME|VARCHAR2|Y|3"}));
  runAll({"COMMENT ON COLUMN EMP_DEPT_V.ENAME IS 'name'"});
  EXPECT_EQ(rows("SELECT COMMENTS FROM USER_COL_COMMENTS WHERE TABLE_NAME = 'EMP_DEPT_V' AND COLUMN_NAME = 'ENAME'"),
            QStringList{"name"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'MLOG$_EMP'"), QStringList{"0"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = 'KEY_CLU'"), QStringList{"0"});
}

}  // namespace
