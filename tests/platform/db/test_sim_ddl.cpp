// DDL the stand-in applies: scripts of statements, then the dictionary rows
// Oracle shows for them (read back through the ALL_/USER_ views) and the
// rows the table holds; and Oracle's error for each statement Oracle
// rejects, with nothing changed.
#include "simfixture.h"
#include <QRegularExpression>

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

class Ddl : public SampleDb {
 protected:
  void run(const QString& sql) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.execute();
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
  QStringList rows(const QString& sql) {
    Query q(&conn);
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
  }
  int errorOf(const QString& sql) {
    try {
      run(sql);
    } catch (const EOCINativeException& e) {
      return e.code();
    }
    return 0;
  }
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
  EXPECT_EQ(rows("SELECT CONSTRAINT_TYPE, SEARCH_CONDITION, GENERATED, STATUS, VALIDATED FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'T1' "
                 "ORDER BY CONSTRAINT_TYPE, SEARCH_CONDITION"),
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
