// Statements a 19c server takes or refuses by its syntax and data types,
// where the stand-in once answered by the store's own rules: EXCEPT, the
// transaction statements' words, a reserved word in SET, CAST to text
// types, windowing clauses of the ranking functions, DEFAULT in VALUES.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

struct ErrorCase {
  const char* sql;
  int error;   // the ORA- code Oracle raises
};

class FrontSyntax : public SampleDb {
 protected:
  void expectErrors(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
      SCOPED_TRACE(c.sql);
      EXPECT_EQ(errorOf(QString::fromUtf8(c.sql)), c.error);
    }
  }
};

}  // namespace

TEST_F(FrontSyntax, ExceptIsNoSetOperatorIn19c) {
  expectErrors({
      // SQL Language Reference 19c, "The UNION [ALL], INTERSECT, MINUS Operators": those four are
      // the set operators; EXCEPT where one would go ends nothing the statement takes: ORA-00933
      {"SELECT DEPTNO FROM DEPT EXCEPT SELECT DEPTNO FROM EMP", 933},
      {"SELECT DEPTNO FROM DEPT WHERE DEPTNO > 10 EXCEPT SELECT DEPTNO FROM EMP", 933},
      {"SELECT DEPTNO FROM DEPT EXCEPT ALL SELECT DEPTNO FROM EMP", 933},
      // ... MINUS is the 19c form and runs
      {"SELECT DEPTNO FROM DEPT MINUS SELECT DEPTNO FROM EMP", 0},
  });
  expectAnswer(QStringLiteral("SELECT DEPTNO FROM DEPT MINUS SELECT DEPTNO FROM EMP"), {"40"});
}

TEST_F(FrontSyntax, TransactionStatementsTakeOraclesWordsOnly) {
  expectErrors({
      // SQL Language Reference, COMMIT: COMMIT [WORK] [COMMENT string | WRITE ... | FORCE ...];
      // Error Messages ORA-02185: a token other than WORK follows COMMIT
      {"COMMIT COMMIT", 2185},
      {"COMMIT WORK WORK", 2185},
      {"COMMIT TRANSACTION", 2185},
      {"COMMIT", 0},
      {"COMMIT WORK", 0},
      {"COMMIT WORK COMMENT 'nightly load'", 0},
      {"COMMIT WRITE BATCH NOWAIT", 0},
      {"COMMIT WRITE WAIT IMMEDIATE", 0},
      {"COMMIT WRITE WAIT WAIT", 933},
      // SQL Language Reference, ROLLBACK: ROLLBACK [WORK] [TO [SAVEPOINT] savepoint | FORCE string];
      // ORA-02181 invalid option to ROLLBACK WORK, ORA-02182 savepoint name expected
      {"ROLLBACK WORK WORK", 2181},
      {"ROLLBACK NOW", 2181},
      {"ROLLBACK TO", 2182},
      {"ROLLBACK WORK TO SAVEPOINT", 2182},
      {"ROLLBACK WORK", 0},
      // SQL Language Reference, SAVEPOINT: SAVEPOINT savepoint; the name is required (ORA-02182)
      {"SAVEPOINT", 2182},
      {"SAVEPOINT A B", 933},
      {"SAVEPOINT before_load", 0},
      {"ROLLBACK WORK TO SAVEPOINT before_load", 0},
      {"ROLLBACK TO before_load", 0},
      // in-doubt distributed transactions: no such thing here, refused rather than
      // taken as a COMMIT or ROLLBACK of the session's own work
      {"COMMIT FORCE '1.21.17'", 3001},
      {"ROLLBACK FORCE '1.21.17'", 3001},
  });
}

TEST_F(FrontSyntax, AMalformedCommitEndsNothing) {
  // a statement Oracle refuses does nothing: the session's change stays uncommitted
  run(QStringLiteral("UPDATE DEPT SET LOC = 'KYOTO' WHERE DEPTNO = 40"));
  EXPECT_EQ(errorOf(QStringLiteral("COMMIT WORK WORK")), 2185);
  run(QStringLiteral("ROLLBACK"));
  EXPECT_EQ(one(QStringLiteral("SELECT LOC FROM DEPT WHERE DEPTNO = 40")), QStringLiteral("BOSTON"));
  // ... and a bare SAVEPOINT marks no point to return to
  run(QStringLiteral("UPDATE DEPT SET LOC = 'KYOTO' WHERE DEPTNO = 40"));
  EXPECT_EQ(errorOf(QStringLiteral("SAVEPOINT")), 2182);
  run(QStringLiteral("ROLLBACK"));
  EXPECT_EQ(one(QStringLiteral("SELECT LOC FROM DEPT WHERE DEPTNO = 40")), QStringLiteral("BOSTON"));
}

TEST_F(FrontSyntax, AReservedWordWhereSetNamesAColumn) {
  expectErrors({
      // SQL Language Reference, "Oracle SQL Reserved Words": WHERE, DATE, LEVEL and SET are reserved;
      // Error Messages ORA-01747: invalid user.table.column, table.column, or column specification
      {"UPDATE EMP SET WHERE EMPNO = 7369", 1747},
      {"UPDATE EMP SET DATE = SYSDATE WHERE EMPNO = 7369", 1747},
      {"UPDATE EMP SET SAL = 1, LEVEL = 2 WHERE EMPNO = 7369", 1747},
      // ... a column of the table by any other name is taken
      {"UPDATE EMP SET SAL = SAL WHERE EMPNO = 7369", 0},
  });
}

TEST_F(FrontSyntax, CastToTextTypesPadsAndCountsAsOracleDoes) {
  const std::vector<std::pair<const char*, QStringList>> cases = {
      // SQL Language Reference, "CHAR Data Type": a CHAR value always has its length, blank-padded;
      // CAST of a number gives its text as TO_CHAR writes it (CAST: number to character types)
      {"SELECT CAST(12 AS CHAR(5)) || '|' FROM DUAL", {"12   |"}},
      {"SELECT CAST(SAL AS CHAR(8)) || '|' FROM EMP WHERE EMPNO = 7369", {"800     |"}},
      {"SELECT CAST(0.5 AS VARCHAR2(3)) || '|' FROM DUAL", {".5|"}},
      {"SELECT LENGTH(CAST(7 AS CHAR(4))) FROM DUAL", {"4"}},
      // ... a DATE by the session's date format, as TO_CHAR(date)
      {"SELECT CAST(HIREDATE AS VARCHAR2(20)) FROM EMP WHERE EMPNO = 7369", {"17-DEC-80"}},
      // "NCHAR Data Type", "NVARCHAR2 Data Type": their lengths count characters, not bytes
      {"SELECT CAST('日本' AS NCHAR(3)) || '|' FROM DUAL", {"日本 |"}},
      {"SELECT LENGTH(CAST('日本' AS NCHAR(3))), LENGTH(CAST('日本語' AS NVARCHAR2(3))) FROM DUAL", {"3|3"}},
      // "CHAR Data Type": CHAR(n CHAR) counts characters too
      {"SELECT CAST('日本' AS CHAR(3 CHAR)) || '|' FROM DUAL", {"日本 |"}},
      {"SELECT CAST('ab' AS VARCHAR2(2 CHAR)) FROM DUAL", {"ab"}},
  };
  for (const auto& [sql, rows] : cases) {
    SCOPED_TRACE(sql);
    expectAnswer(QString::fromUtf8(sql), rows);
  }
  expectErrors({
      // Error Messages ORA-25137: Data value out of range (a value longer than the target's length)
      {"SELECT CAST(12345 AS CHAR(3)) FROM DUAL", 25137},
      {"SELECT CAST(-12 AS VARCHAR2(2)) FROM DUAL", 25137},
      {"SELECT CAST('日本語x' AS NVARCHAR2(3)) FROM DUAL", 25137},
      // ... CHAR(3) counts bytes: three characters of three bytes each do not fit
      {"SELECT CAST('日本語' AS CHAR(3)) FROM DUAL", 25137},
  });
}

TEST_F(FrontSyntax, NationalColumnsCountCharacters) {
  // SQL Language Reference, "NCHAR Data Type" / "NVARCHAR2 Data Type": width in characters;
  // NCHAR blank-pads to its width; Error Messages ORA-12899 past it
  run(QStringLiteral("CREATE TABLE NT (A NCHAR(3), B NVARCHAR2(3))"));
  run(QString::fromUtf8("INSERT INTO NT VALUES ('日本', '日本語')"));
  expectAnswer(QStringLiteral("SELECT LENGTH(A), LENGTH(B), A || '|' FROM NT"), {QString::fromUtf8("3|3|日本 |")});
  expectErrors({
      {"INSERT INTO NT (B) VALUES ('日本語x')", 12899},
      {"UPDATE NT SET A = '日本語x'", 12899},
      {"INSERT INTO NT (A) SELECT '日本語x' FROM DUAL", 12899},
  });
}

TEST_F(FrontSyntax, RankingFunctionsTakeNoWindowingClause) {
  expectErrors({
      // SQL Language Reference, "Analytic Functions": only the functions marked with an asterisk
      // take the windowing clause; CUME_DIST, PERCENT_RANK, RANK, DENSE_RANK, ROW_NUMBER, NTILE,
      // LAG, LEAD and RATIO_TO_REPORT end their OVER after ORDER BY: ORA-00907 at the frame
      {"SELECT CUME_DIST() OVER (ORDER BY SAL ROWS UNBOUNDED PRECEDING) FROM EMP", 907},
      {"SELECT PERCENT_RANK() OVER (PARTITION BY DEPTNO ORDER BY SAL RANGE UNBOUNDED PRECEDING) FROM EMP", 907},
      {"SELECT RANK() OVER (ORDER BY SAL ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) FROM EMP", 907},
      {"SELECT ROW_NUMBER() OVER (ORDER BY SAL ROWS 2 PRECEDING) FROM EMP", 907},
      {"SELECT LAG(SAL) OVER (ORDER BY SAL ROWS 1 PRECEDING) FROM EMP", 907},
      // ... an aggregate used analytically takes it
      {"SELECT SUM(SAL) OVER (ORDER BY SAL ROWS UNBOUNDED PRECEDING) FROM EMP", 0},
  });
}

TEST_F(FrontSyntax, UserObjectsAreNotOracleMaintained) {
  // Database Reference, ALL_OBJECTS / ALL_USERS: ORACLE_MAINTAINED is Y for what Oracle's own
  // scripts created and maintain, N otherwise
  run(QStringLiteral("CREATE TABLE KEPT (N NUMBER)"));
  run(QStringLiteral("CREATE TABLE PARTED (N NUMBER) PARTITION BY RANGE (N) (PARTITION P1 VALUES LESS THAN (10))"));
  expectAnswer(QStringLiteral("SELECT OBJECT_NAME, OBJECT_TYPE, ORACLE_MAINTAINED FROM USER_OBJECTS WHERE OBJECT_NAME IN ('EMP', 'KEPT', 'PARTED') "
                              "ORDER BY 1, 2"),
               {"EMP|TABLE|N", "KEPT|TABLE|N", "PARTED|TABLE|N", "PARTED|TABLE PARTITION|N"});
  expectAnswer(QStringLiteral("SELECT COUNT(*) FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' AND (ORACLE_MAINTAINED IS NULL OR ORACLE_MAINTAINED <> 'N')"), {"0"});
  expectAnswer(QStringLiteral("SELECT DISTINCT ORACLE_MAINTAINED FROM ALL_OBJECTS WHERE OWNER = 'SYS' AND OBJECT_TYPE = 'PACKAGE'"), {"Y"});
  expectAnswer(QStringLiteral("SELECT USERNAME, ORACLE_MAINTAINED FROM ALL_USERS WHERE USERNAME IN ('SCOTT', 'SYS') ORDER BY 1"), {"SCOTT|N", "SYS|Y"});
}

TEST_F(FrontSyntax, DefaultInValuesTakesTheColumnsDefault) {
  // SQL Language Reference, INSERT (values_clause): DEFAULT sets the column to its default
  // value, or to null when it has none; a NOT NULL column without one gives ORA-01400
  run(QStringLiteral("CREATE TABLE DT (ID NUMBER, NAME VARCHAR2(10) DEFAULT 'none', N NUMBER DEFAULT 7, K NUMBER)"));
  run(QStringLiteral("INSERT INTO DT (ID, NAME, N) VALUES (1, DEFAULT, DEFAULT)"));
  run(QStringLiteral("INSERT INTO DT VALUES (2, 'x', DEFAULT, DEFAULT)"));
  run(QStringLiteral("INSERT INTO DT (NAME, N) VALUES (DEFAULT, DEFAULT)"));
  expectAnswer(QStringLiteral("SELECT ID, NAME, N, K FROM DT ORDER BY ID"), {"1|none|7|~", "2|x|7|~", "~|none|7|~"});
  run(QStringLiteral("CREATE TABLE DT2 (ID NUMBER NOT NULL, V VARCHAR2(3))"));
  run(QStringLiteral("UPDATE DT SET N = 3 WHERE ID = 2"));
  expectErrors({
      {"INSERT INTO DT2 (ID, V) VALUES (DEFAULT, 'a')", 1400},
      // UPDATE, update_set_clause: SET column = DEFAULT sets the column to its default value
      {"UPDATE DT SET N = DEFAULT WHERE ID = 2", 0},
  });
  expectAnswer(QStringLiteral("SELECT N FROM DT WHERE ID = 2"), {"7"});
}
