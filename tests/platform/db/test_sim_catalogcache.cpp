// What a session's new statements find of the names they use: each step
// is a text the session has not run before (so no kept cursor answers it),
// and each case changes a table, a synonym or a grant in between, from the
// same session or another one. The next new text must see the change.
#include "simfixture.h"

using namespace kx::db;

namespace {

class NewTexts : public test::StepsDb {
 protected:
  NewTexts() : StepsDb("NT") {}
};

}  // namespace

// Columns added, renamed and tables made again by DDL of any session are
// what the next statement resolves against (SQL Language Reference, ALTER
// TABLE: add_column_clause, rename_column_clause; Error Messages,
// ORA-00904: invalid identifier, ORA-00942: table or view does not exist).
TEST_F(NewTexts, SeeColumnsAndTablesChangedByDdl) {
  steps({
      {"SCOTT", "CREATE TABLE NT1 (A NUMBER)", {}},
      {"SCOTT", "INSERT INTO NT1 VALUES (1)", {}},
      {"SCOTT", "COMMIT", {}},
      {"SCOTT", "SELECT A FROM NT1", {"1"}},
      {"SCOTT", "SELECT B FROM NT1", {}, 904},
      // a column added by another session
      {"SYSTEM", "ALTER TABLE SCOTT.NT1 ADD (B VARCHAR2(5) DEFAULT 'x')", {}},
      {"SCOTT", "SELECT A, B FROM NT1", {"1|x"}},
      {"SCOTT", "SELECT * FROM NT1", {"1|x"}},
      // renamed by the owner: the old name is gone
      {"SCOTT", "ALTER TABLE NT1 RENAME COLUMN A TO Z", {}},
      {"SCOTT", "SELECT A FROM NT1 WHERE B = 'x'", {}, 904},
      {"SCOTT", "SELECT Z FROM NT1 WHERE B = 'x'", {"1"}},
      // dropped by another session, then made again with other columns
      {"SYSTEM", "DROP TABLE SCOTT.NT1 PURGE", {}},
      {"SCOTT", "SELECT Z FROM NT1 WHERE 1 = 1", {}, 942},
      {"SCOTT", "CREATE TABLE NT1 (C NUMBER)", {}},
      {"SCOTT", "SELECT COUNT(C) FROM NT1", {"0"}},
      {"SCOTT", "SELECT COUNT(Z) FROM NT1", {}, 904},
      // a table another user makes after the name was looked up and not found
      {"HR", "SELECT * FROM SCOTT.NT2", {}, 942},
      {"SCOTT", "CREATE TABLE NT2 (D NUMBER)", {}},
      {"SCOTT", "INSERT INTO NT2 VALUES (7)", {}},
      {"SCOTT", "COMMIT", {}},
      {"SCOTT", "GRANT SELECT ON NT2 TO HR", {}},
      {"HR", "SELECT D FROM SCOTT.NT2", {"7"}},
  });
}

// A name that meant nothing means the synonym's object once the synonym is
// made, and nothing again once it is dropped; a private synonym comes
// before a public one (SQL Language Reference, CREATE SYNONYM: PUBLIC,
// "Oracle uses a public synonym only when resolving references to an
// object if the object is not prefaced by a schema"; DROP SYNONYM; Error
// Messages, ORA-00942).
TEST_F(NewTexts, SeeSynonymsMadeAndDropped) {
  steps({
      {"SCOTT", "SELECT DNAME FROM NTS WHERE DEPTNO = 10", {}, 942},
      {"SYSTEM", "CREATE SYNONYM SCOTT.NTS FOR SCOTT.DEPT", {}},
      {"SCOTT", "SELECT DNAME FROM NTS WHERE DEPTNO = 20", {"RESEARCH"}},
      {"SYSTEM", "DROP SYNONYM SCOTT.NTS", {}},
      {"SCOTT", "SELECT DNAME FROM NTS WHERE DEPTNO = 30", {}, 942},
      // a public synonym, then a private one of the same name in front of it
      {"SCOTT", "GRANT SELECT ON DEPT TO PUBLIC", {}},
      {"SYSTEM", "CREATE PUBLIC SYNONYM NTP FOR SCOTT.DEPT", {}},
      {"HR", "SELECT DNAME FROM NTP WHERE DEPTNO = 40", {"OPERATIONS"}},
      {"SYSTEM", "CREATE SYNONYM HR.NTP FOR HR.REGIONS", {}},
      {"HR", "SELECT DNAME FROM NTP WHERE DEPTNO = 10", {}, 904},
      {"HR", "SELECT REGION_NAME FROM NTP WHERE REGION_ID = 1", {"Europe"}},
  });
}

// Privileges revoked reach the grantee's next new statement; a column
// privilege covers its column only (SQL Language Reference, GRANT: column
// privileges for INSERT, REFERENCES and UPDATE; REVOKE; Error Messages,
// ORA-00942 for an object the user holds nothing on, ORA-01031:
// insufficient privileges).
TEST_F(NewTexts, SeeGrantsRevoked) {
  steps({
      {"SCOTT", "GRANT SELECT, INSERT ON EMP TO HR", {}},
      {"HR", "SELECT ENAME FROM SCOTT.EMP WHERE EMPNO = 7369", {"SMITH"}},
      {"SCOTT", "REVOKE SELECT ON EMP FROM HR", {}},
      {"HR", "SELECT ENAME FROM SCOTT.EMP WHERE EMPNO = 7499", {}, 1031},
      {"SCOTT", "REVOKE INSERT ON EMP FROM HR", {}},
      {"HR", "SELECT ENAME FROM SCOTT.EMP WHERE EMPNO = 7521", {}, 942},
      // UPDATE of one column granted: a statement setting two is refused whole
      {"SCOTT", "GRANT UPDATE (SAL) ON EMP TO HR", {}},
      {"HR", "UPDATE SCOTT.EMP SET SAL = 1000, COMM = 0", {}, 1031},
      {"HR", "UPDATE SCOTT.EMP SET COMM = 0, SAL = 1000", {}, 1031},
      {"HR", "ROLLBACK", {}},
  });
}
