// Queries of the dictionary's views answered by Oracle's rules: a view's
// NUMBER, VARCHAR2 and DATE columns compared, converted and sorted as the
// columns of any table are, and the live and privileged views still read
// as the session may read them.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

struct DictAnswer {
  const char* sql;
  QStringList rows;   // the rows, fields joined by "|", NULL as "~"
  int error;          // or the ORA- code Oracle raises instead
};

class DictQueries : public SampleDb {
 protected:
  void expectAnswers(const std::vector<DictAnswer>& cases) {
    for (const DictAnswer& c : cases) {
      SCOPED_TRACE(c.sql);
      expectAnswer(QString::fromUtf8(c.sql), c.rows, c.error);
    }
  }
};

}  // namespace

TEST_F(DictQueries, ViewColumnsCompareAndConvertByTheirOracleTypes) {
  expectAnswers({
      // SQL Language Reference, "Implicit Data Conversion": comparing a character value with a
      // numeric value, Oracle converts the character data to a numeric value. USER_TAB_COLUMNS.COLUMN_ID
      // is NUMBER (Database Reference, ALL_TAB_COLUMNS): '01' is 1, and '10' is greater than 2 and 3
      {"SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'DEPT' AND COLUMN_ID = '01'", {"DEPTNO"}, 0},
      {"SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'DEPT' AND COLUMN_ID < '10'", {"3"}, 0},
      {"SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'DEPT' AND '2' >= COLUMN_ID", {"2"}, 0},
      // ... so a VARCHAR2 column compared with a number is converted to NUMBER: a name is no
      // number, ORA-01722 invalid number
      {"SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 5", {}, 1722},
      {"SELECT OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_TYPE > 0", {}, 1722},
      // a DATE compared with a NUMBER: no implicit conversion between them (Implicit Type
      // Conversion Matrix), ORA-00932 inconsistent datatypes
      {"SELECT OBJECT_NAME FROM USER_OBJECTS WHERE CREATED = 5", {}, 932},
      // a text compared with a DATE is converted by NLS_DATE_FORMAT (DD-MON-RR): RR 99 is 1999,
      // before every object's creation
      {"SELECT OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_NAME = 'EMP' AND OBJECT_TYPE = 'TABLE' AND CREATED > '31-DEC-99'", {"EMP"}, 0},
  });
}

TEST_F(DictQueries, ViewTextsCompareNonpaddedAndEmptyTextIsNull) {
  expectAnswers({
      // SQL Language Reference, "Data Type Comparison Rules", Blank-Padded and Nonpadded Comparison
      // Semantics: a VARCHAR2 value (USER_USERS.USERNAME) compares nonpadded, so 'SCOTT ' differs;
      // USER's value and a text literal compare blank-padded (USER function: "Oracle compares values
      // of this function with blank-padded comparison semantics")
      {"SELECT COUNT(*) FROM USER_USERS WHERE USERNAME = 'SCOTT '", {"0"}, 0},
      {"SELECT COUNT(*) FROM USER_USERS WHERE USERNAME = 'SCOTT'", {"1"}, 0},
      {"SELECT USERNAME FROM USER_USERS WHERE USER = 'SCOTT  '", {"SCOTT"}, 0},
      {"SELECT USERNAME FROM USER_USERS WHERE 'a ' = 'a'", {"SCOTT"}, 0},
      // SQL Language Reference, "Nulls": a character value with a length of zero is null
      {"SELECT NVL(SUBSTR(TABLE_NAME, 5), 'none') FROM USER_TABLES WHERE TABLE_NAME = 'DEPT'", {"none"}, 0},
      {"SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'DEPT' AND LTRIM(TABLE_NAME, 'DEPT') IS NULL", {"1"}, 0},
      {"SELECT NVL(REPLACE(INDEX_NAME, 'PK_DEPT'), 'gone') FROM USER_INDEXES WHERE INDEX_NAME = 'PK_DEPT'", {"gone"}, 0},
  });
}

TEST_F(DictQueries, ViewRowsSortNumbersByValueAndNullsAsOracle) {
  expectAnswers({
      // SQL Language Reference, SELECT, order_by_clause: NULLS LAST is the default for ascending
      // order, NULLS FIRST for descending. A view has no data object (DATA_OBJECT_ID NULL,
      // Database Reference ALL_OBJECTS), a table has one
      {"SELECT OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_NAME IN ('EMP', 'EMP_DEPT_V') AND OBJECT_TYPE IN ('TABLE', 'VIEW') ORDER BY DATA_OBJECT_ID",
       {"EMP", "EMP_DEPT_V"}, 0},
      {"SELECT OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_NAME IN ('EMP', 'EMP_DEPT_V') AND OBJECT_TYPE IN ('TABLE', 'VIEW') ORDER BY DATA_OBJECT_ID DESC",
       {"EMP_DEPT_V", "EMP"}, 0},
      // numbers sort by value (Data Type Comparison Rules, Numeric Values): DATA_LENGTH 22 of
      // NUMBER before 14 of VARCHAR2(14) descending, then 13
      {"SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'DEPT' ORDER BY DATA_LENGTH DESC", {"DEPTNO", "DNAME", "LOC"}, 0},
      // a NUMBER's text sorts as text (TO_CHAR gives VARCHAR2): '13' < '14' < '22'
      {"SELECT TO_CHAR(DATA_LENGTH) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'DEPT' ORDER BY 1", {"13", "14", "22"}, 0},
  });
}

TEST_F(DictQueries, SubqueriesOfViewsKeepOraclesChecks) {
  expectAnswers({
      // SQL Language Reference, "Scalar Subquery Expressions": a scalar subquery returning more than
      // one row is an error, ORA-01427 single-row subquery returns more than one row
      {"SELECT (SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'DEPT') FROM DUAL", {}, 1427},
      {"SELECT (SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'DEPT' AND COLUMN_ID = 2) FROM DUAL", {"DNAME"}, 0},
      // a view joined with a table and with another view by its columns' values
      {"SELECT C.COLUMN_NAME FROM USER_TAB_COLUMNS C, USER_CONSTRAINTS K, USER_CONS_COLUMNS P WHERE K.TABLE_NAME = 'DEPT' "
       "AND K.CONSTRAINT_TYPE = 'P' AND P.CONSTRAINT_NAME = K.CONSTRAINT_NAME AND C.TABLE_NAME = P.TABLE_NAME AND C.COLUMN_NAME = P.COLUMN_NAME",
       {"DEPTNO"}, 0},
      {"SELECT COUNT(*) FROM DEPT D WHERE EXISTS (SELECT 1 FROM USER_TAB_COLUMNS C WHERE C.TABLE_NAME = 'DEPT' AND C.COLUMN_ID = D.DEPTNO / 10)",
       {"3"}, 0},
  });
}

TEST_F(DictQueries, LiveAndPrivilegedViewsReadAsTheSessionMay) {
  // Database Reference, V$SESSION: a row per current session, USERNAME its Oracle user name.
  // HR holds no dictionary privilege: the DBA_ and V$ views are not visible to it, ORA-00942
  // (SCOTT reads them through SELECT_CATALOG_ROLE)
  Connection hr;
  test::logonTo(hr, name, QStringLiteral("HR"), QStringLiteral("HR"));
  EXPECT_EQ(test::errorOn(hr, QStringLiteral("SELECT COUNT(*) FROM V$SESSION WHERE USERNAME = USER")), 942);
  EXPECT_EQ(test::errorOn(hr, QStringLiteral("SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = 'SCOTT'")), 942);
  EXPECT_EQ(test::rowsOn(hr, QStringLiteral("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'EMP'")), QStringList{"0"});
  const QString sessions = QStringLiteral("SELECT COUNT(*) FROM V$SESSION WHERE USERNAME = 'SCOTT' AND TYPE = 'USER'");
  EXPECT_EQ(rows(sessions), QStringList{"1"});
  {
    // a second session of SCOTT shows at the next read of the view
    Connection second;
    test::logonTo(second, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    EXPECT_EQ(rows(sessions), QStringList{"2"});
    second.close();
  }
  EXPECT_EQ(rows(sessions), QStringList{"1"});
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = 'HR' AND OBJECT_NAME = 'REGIONS' AND OBJECT_TYPE = 'TABLE'")),
            QStringList{"1"});
  hr.close();
}
