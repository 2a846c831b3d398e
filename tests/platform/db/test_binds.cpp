// Binds, statement kinds, expansion switches, LOBs and array DML.
#include "simfixture.h"
#include "platform/db/sqllex.h"

using namespace kx::db;
using kx::db::test::SampleDb;

using Binds = SampleDb;

TEST_F(Binds, OneNameUsedThreeTimesTakesOneValue) {
  Query q(&conn);
  q.setSQL(QStringLiteral("SELECT COUNT(*) FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_TYPE = 'TABLE' "
                          "AND OBJECT_NAME IN (SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = :OWNER) AND :OWNER IS NOT NULL"));
  ASSERT_EQ(q.params().count(), 1);
  EXPECT_EQ(q.params()[0].name(), QStringLiteral("OWNER"));
  q.paramByName(QStringLiteral("owner")).setAsString(QStringLiteral("SCOTT"));
  q.open();
  EXPECT_EQ(q.field(0).asInteger(), 5);   // DEPT, EMP, BONUS, SALGRADE, DOCS
  const auto log = server->log();
  ASSERT_FALSE(log.empty());
  ASSERT_EQ(log.back().binds.size(), 1u);
  EXPECT_EQ(log.back().binds[0].first, QStringLiteral("OWNER"));
  EXPECT_EQ(log.back().binds[0].second, QStringLiteral("SCOTT"));
}

TEST_F(Binds, PositionalInOrderOfFirstAppearance) {
  Query q(&conn);
  q.setSQL(QStringLiteral("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER LIKE :OWNER AND OBJECT_TYPE LIKE :TYPENAME"
                          " AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) ORDER BY 1"));
  ASSERT_EQ(q.params().count(), 2);
  q.params()[0].setAsWideString(QStringLiteral("SCOTT"));
  q.params()[1].setAsWideString(QStringLiteral("TABLE"));
  q.open();
  QStringList names;
  for (; !q.eof(); q.next()) names << q.field(0).asString();
  EXPECT_EQ(names, (QStringList{"BONUS", "DEPT", "DOCS", "EMP", "SALGRADE"}));
}

TEST_F(Binds, NumericBindNames) {
  Query q(&conn);
  q.setSQL(QStringLiteral("SELECT ENAME FROM EMP WHERE DEPTNO = :0 AND SAL > :1 ORDER BY ENAME"));
  ASSERT_EQ(q.params().count(), 2);
  EXPECT_EQ(q.params()[0].name(), QStringLiteral("0"));
  q.params()[0].setAsInteger(10);
  q.params()[1].setAsFMTBcd(QStringLiteral("2000.50"));
  q.open();
  QStringList names;
  for (; !q.eof(); q.next()) names << q.field(0).asString();
  EXPECT_EQ(names, (QStringList{"CLARK", "KING"}));
}

TEST_F(Binds, OutBindOfScriptedPlsqlBlock) {
  server->script(QStringLiteral("^BEGIN\\s+:RESULT := GET_DNAME"), sim::Response::outs({{QStringLiteral("RESULT"), QStringLiteral("ACCOUNTING")}}));
  Query q(&conn);
  q.setSQL(QStringLiteral("BEGIN :RESULT := GET_DNAME(:DEPTNO); END;"));
  EXPECT_EQ(q.kind(), StatementKind::skPLSQL);
  q.paramByName(QStringLiteral("RESULT")).setParamType(ParamType::ptOutput);
  q.paramByName(QStringLiteral("RESULT")).setDataType(FieldType::ftWideString);
  q.paramByName(QStringLiteral("RESULT")).setSize(30);
  q.paramByName(QStringLiteral("DEPTNO")).setAsInteger(10);
  q.execute();
  EXPECT_EQ(q.paramByName(QStringLiteral("RESULT")).asString(), QStringLiteral("ACCOUNTING"));
  const auto log = server->log();
  EXPECT_TRUE(log.back().scripted);
  EXPECT_EQ(log.back().kind, StatementKind::skPLSQL);
}

TEST_F(Binds, StatementKinds) {
  struct Case { const char* sql; StatementKind kind; };
  const Case cases[] = {
      {"SELECT 1 FROM DUAL", StatementKind::skSelect},
      {"  -- comment\n(SELECT 1 FROM DUAL)", StatementKind::skSelect},
      {"WITH X AS (SELECT 1 A FROM DUAL) SELECT A FROM X", StatementKind::skSelect},
      {"UPDATE EMP SET SAL = SAL", StatementKind::skDML},
      {"CREATE TABLE T (A NUMBER)", StatementKind::skDDL},
      {"DECLARE X NUMBER; BEGIN NULL; END;", StatementKind::skPLSQL},
      {"COMMIT", StatementKind::skOther},
  };
  for (const Case& k : cases) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QString::fromUtf8(k.sql));
    EXPECT_EQ(q.kind(), k.kind) << k.sql;
  }
}

TEST_F(Binds, ExpansionOffSendsTextUnchanged) {
  const QString body = QStringLiteral("CREATE OR REPLACE TRIGGER T BEFORE INSERT ON EMP FOR EACH ROW\nBEGIN\n  :NEW.ENAME := '&X' || :NEW.JOB; -- {fn NOW()}\nEND;");
  server->script(QStringLiteral("^CREATE OR REPLACE TRIGGER T "), sim::Response::affectedRows(0));
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(body);
  EXPECT_EQ(q.params().count(), 0);
  q.execute();
  EXPECT_EQ(server->statements().last(), body);

  // with expansion on, a defined macro is replaced and markers make parameters
  Query m(&conn);
  m.setMacro(QStringLiteral("TAB"), QStringLiteral("DEPT"));
  m.setSQL(QStringLiteral("SELECT DNAME FROM &TAB WHERE DEPTNO = :D"));
  EXPECT_EQ(m.expandedSQL(), QStringLiteral("SELECT DNAME FROM DEPT WHERE DEPTNO = :D"));
  m.paramByName(QStringLiteral("D")).setAsInteger(20);
  m.open();
  EXPECT_EQ(m.field(0).asString(), QStringLiteral("RESEARCH"));
}

TEST_F(Binds, LobRoundTrip) {
  QString text;
  for (int i = 0; i < 5000; ++i) text += QStringLiteral("行%1: LOB の往復 'quoted'\n").arg(i);
  QByteArray bytes;
  for (int i = 0; i < 70000; ++i) bytes.append(char(i % 256));
  Query ins(&conn);
  ins.setSQL(QStringLiteral("INSERT INTO DOCS (ID, TITLE, BODY, IMAGE, TAG) VALUES (:ID, :TITLE, :BODY, :IMAGE, :TAG)"));
  ins.paramByName(QStringLiteral("ID")).setAsInteger(1);
  ins.paramByName(QStringLiteral("TITLE")).setAsWideString(QStringLiteral("表題"), 50);
  ins.paramByName(QStringLiteral("BODY")).setAsClob(text);
  ins.paramByName(QStringLiteral("IMAGE")).setAsBlob(bytes);
  ins.paramByName(QStringLiteral("TAG")).setAsBytes(QByteArray::fromHex("00ff10"));
  ins.execute();
  EXPECT_EQ(ins.rowsAffected(), 1);
  for (bool defer : {false, true}) {
    SCOPED_TRACE(defer ? "deferred" : "with the rows");
    Query q(&conn);
    q.options().deferLobs = defer;
    q.setSQL(QStringLiteral("SELECT TITLE, BODY, IMAGE, TAG FROM DOCS WHERE ID = 1"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).dataType(), FieldType::ftWideString);
    EXPECT_EQ(q.field(1).dataType(), FieldType::ftOraClob);
    EXPECT_EQ(q.field(2).dataType(), FieldType::ftOraBlob);
    EXPECT_EQ(q.field(3).dataType(), FieldType::ftVarBytes);
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("表題"));
    EXPECT_EQ(q.field(1).asString(), text);
    EXPECT_EQ(q.field(2).asBytes(), bytes);
    EXPECT_EQ(q.field(3).asBytes(), QByteArray::fromHex("00ff10"));
  }
}

TEST_F(Binds, ArrayDmlStopsAtTheFailingRow) {
  Query q(&conn);
  q.setSQL(QStringLiteral("INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (:N, :D, :L)"));
  q.params().setArraySize(3);
  const int nos[] = {50, 10, 60};   // 10 exists
  for (int i = 0; i < 3; ++i) {
    q.paramByName(QStringLiteral("N")).setValueAt(i, nos[i]);
    q.paramByName(QStringLiteral("D")).setValueAt(i, QStringLiteral("D%1").arg(i));
    q.paramByName(QStringLiteral("L")).setValueAt(i, QStringLiteral("TOKYO"));
  }
  try {
    q.execute(3);
    ADD_FAILURE() << "no error";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 1);
    EXPECT_EQ(e.rowIndex(), 1);
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-00001: unique constraint (SCOTT.PK_DEPT) violated"))) << e.message().toStdString();
  }
  EXPECT_EQ(q.rowsAffected(), 1);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT WHERE DEPTNO IN (50, 60)")), QStringLiteral("1"));
}

TEST_F(Binds, FieldTypesSizesAndCharacterSize) {
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT EMPNO, ENAME, HIREDATE, SAL, NOTE FROM EMP, DOCS WHERE EMPNO = 7839"));
  setReportCharColumnSize(false);
  q.open();
  EXPECT_EQ(q.fieldByName(QStringLiteral("EMPNO")).dataType(), FieldType::ftFMTBcd);
  EXPECT_EQ(q.fieldByName(QStringLiteral("EMPNO")).precision(), 4);
  EXPECT_EQ(q.fieldByName(QStringLiteral("SAL")).scale(), 2);
  EXPECT_EQ(q.fieldByName(QStringLiteral("HIREDATE")).dataType(), FieldType::ftDateTime);
  EXPECT_EQ(q.fieldByName(QStringLiteral("NOTE")).size(), 80);   // VARCHAR2(20 CHAR) in bytes
  EXPECT_EQ(q.fieldByName(QStringLiteral("ENAME")).size(), 10);
  EXPECT_EQ(fieldTypeName(q.field(1).dataType()), QStringLiteral("ftString"));
  q.close();
  setReportCharColumnSize(true);
  q.open();
  setReportCharColumnSize(false);
  EXPECT_EQ(q.fieldByName(QStringLiteral("NOTE")).size(), 20);
  q.close();

  Query e(&conn);
  e.setExpansion(false);
  e.setSQL(QStringLiteral("SELECT EMPNO, ENAME, HIREDATE, SAL, COMM FROM EMP WHERE EMPNO = 7839"));
  e.open();
  EXPECT_EQ(e.field(0).asInteger(), 7839);
  EXPECT_EQ(e.field(2).asDateTime().date(), QDate(1981, 11, 17));
  EXPECT_EQ(e.field(2).asDateTime().time(), QTime(0, 0));
  EXPECT_EQ(e.field(2).asString(), QStringLiteral("1981/11/17"));
  EXPECT_DOUBLE_EQ(e.field(3).asFloat(), 5000.0);
  EXPECT_TRUE(e.field(4).isNull());
  EXPECT_EQ(e.field(4).asString(), QString());
}

TEST_F(Binds, FetchOnDemandAndRecordCount) {
  Query q(&conn);
  q.options().rowsetSize = 3;
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT EMPNO FROM EMP ORDER BY EMPNO"));
  q.open();
  EXPECT_EQ(q.fetchedCount(), 3);
  EXPECT_EQ(q.recordCount(), 14);
  int n = 0;
  for (q.first(); !q.eof(); q.next()) ++n;
  EXPECT_EQ(n, 14);
  // open() is for statements that return rows
  Query u(&conn);
  u.setSQL(QStringLiteral("UPDATE EMP SET SAL = SAL WHERE 1 = 0"));
  EXPECT_THROW(u.open(), EDbError);
  EXPECT_FALSE(u.active());
}

// A forward-only walk keeps one rowset: every row once, in order, numbered
// from the start of the result.
TEST_F(Binds, ForwardOnlyKeepsOneRowsetAndCountsFromTheStart) {
  Query q(&conn);
  q.options().rowsetSize = 3;
  q.options().forwardOnly = true;
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT EMPNO, ENAME FROM EMP ORDER BY EMPNO"));
  q.open();
  QStringList seen;
  QList<int> numbers;
  for (; !q.eof(); q.next()) {
    seen << q.field(0).asString() + q.field(1).asString();
    numbers << q.recNo();
    EXPECT_LE(q.fetchedCount(), 3);
  }
  ASSERT_EQ(seen.size(), 14);
  EXPECT_EQ(seen.first(), QStringLiteral("7369SMITH"));
  EXPECT_EQ(seen.last(), QStringLiteral("7934MILLER"));
  for (int i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i + 1);
  // Open again: the count starts over.
  q.close();
  q.open();
  EXPECT_EQ(q.recNo(), 1);
  EXPECT_EQ(q.field(1).asString(), QStringLiteral("SMITH"));
}

// The layer binds by name, so a value for a name the statement does not
// contain is ORA-01036 "illegal variable name/number" (OCI guide,
// OCIBindByName), in a query, in DML, in an array execution and in a block;
// nothing runs. Names match without regard to case, and one name used twice
// takes one value.
TEST_F(Binds, ValueForANameTheStatementLacksIsRefused) {
  struct Case { const char* sql; const char* extra; int want; };
  const Case cases[] = {
      {"SELECT 1 FROM DUAL", "EXTRA", 1036},
      {"SELECT ENAME FROM EMP WHERE DEPTNO = :D", "DEPTNO", 1036},
      {"UPDATE EMP SET SAL = SAL + 1 WHERE EMPNO = :E", "X", 1036},
      {"BEGIN :OUT := 1; END;", "OUT2", 1036},
      {"SELECT ENAME FROM EMP WHERE DEPTNO = :D OR MGR = :d", "d", 0},
  };
  for (const Case& c : cases) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QString::fromUtf8(c.sql));
    for (const QString& n : lex::bindNames(q.sql())) q.params().add(n).setAsInteger(10);
    q.params().add(QString::fromUtf8(c.extra)).setAsInteger(10);
    int got = 0;
    try {
      q.execute();
    } catch (const EOCINativeException& e) {
      got = e.code();
    }
    EXPECT_EQ(got, c.want) << c.sql;
    if (c.want) { EXPECT_EQ(one(QStringLiteral("SELECT SUM(SAL) FROM EMP")), QStringLiteral("29025")) << c.sql; }
  }
  // an array execution is refused before its first row
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("INSERT INTO DEPT (DEPTNO) VALUES (:N)"));
  q.params().add(QStringLiteral("N"));
  q.params().add(QStringLiteral("M"));
  q.params().setArraySize(2);
  for (int i = 0; i < 2; ++i) {
    q.paramByName(QStringLiteral("N")).setValueAt(i, 70 + i);
    q.paramByName(QStringLiteral("M")).setValueAt(i, i);
  }
  int got = 0;
  try {
    q.execute(2);
  } catch (const EOCINativeException& e) {
    got = e.code();
  }
  EXPECT_EQ(got, 1036);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT WHERE DEPTNO >= 70")), QStringLiteral("0"));
}
