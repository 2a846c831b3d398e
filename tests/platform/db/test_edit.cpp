// Editable results posted back by ROWID or key, transactions and savepoints.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

using Edit = SampleDb;

TEST_F(Edit, ModifiedRowIsPostedAndReadAgain) {
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT ROWID, E.* FROM SCOTT.EMP E WHERE DEPTNO = 10 ORDER BY EMPNO"));
  q.open();
  ASSERT_TRUE(q.canModify()) << q.readOnlyReason().toStdString();
  EXPECT_EQ(q.updateTableName(), QStringLiteral("SCOTT.EMP"));
  EXPECT_TRUE(q.field(0).readOnly());
  EXPECT_FALSE(q.fieldByName(QStringLiteral("SAL")).readOnly());
  ASSERT_EQ(q.fieldByName(QStringLiteral("EMPNO")).asInteger(), 7782);
  q.edit();
  q.fieldByName(QStringLiteral("SAL")).setValue(QStringLiteral("2500.5"));
  q.fieldByName(QStringLiteral("COMM")).setValue(100);
  EXPECT_EQ(q.state(), DataSetState::dsEdit);
  q.post();
  EXPECT_EQ(q.state(), DataSetState::dsBrowse);
  EXPECT_EQ(q.fieldByName(QStringLiteral("SAL")).asString(), QStringLiteral("2500.5"));
  ASSERT_EQ(q.journal().size(), 1u);
  const JournalEntry& j = q.journal()[0];
  EXPECT_EQ(j.kind, UpdateKind::ukModify);
  EXPECT_EQ(j.oldRow[6].toString(), QStringLiteral("2450"));
  EXPECT_TRUE(j.changed[6]);
  EXPECT_FALSE(j.changed[2]);
  // the statement sent updates only the changed columns, by ROWID
  const QString upd = server->statements().last();
  EXPECT_TRUE(upd.startsWith(QStringLiteral("UPDATE \"SCOTT\".\"EMP\" SET \"SAL\" = :KX_6, \"COMM\" = :KX_7 WHERE ROWID = :KX_RID"))) << upd.toStdString();
  conn.commit();
  EXPECT_EQ(one(QStringLiteral("SELECT SAL || '/' || COMM FROM EMP WHERE EMPNO = 7782")), QStringLiteral("2500.5/100"));
}

TEST_F(Edit, InsertAndDeleteByKeyWithoutRowid) {
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT DEPTNO, DNAME, LOC FROM DEPT ORDER BY DEPTNO"));
  q.open();
  ASSERT_TRUE(q.canModify()) << q.readOnlyReason().toStdString();   // the primary key is there
  q.append();
  q.field(0).setValue(50);
  q.field(1).setAsString(QStringLiteral("NEW"));
  q.post();
  EXPECT_EQ(one(QStringLiteral("SELECT DNAME FROM DEPT WHERE DEPTNO = 50")), QStringLiteral("NEW"));
  // the new row is in the result where it was inserted
  EXPECT_EQ(q.field(0).asInteger(), 50);
  EXPECT_TRUE(q.field(2).isNull());
  q.deleteRecord();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT WHERE DEPTNO = 50")), QStringLiteral("0"));
  EXPECT_EQ(q.journal().size(), 2u);
}

TEST_F(Edit, DeleteRefusedByTheServerKeepsTheRow) {
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT DEPTNO, DNAME FROM DEPT ORDER BY DEPTNO"));
  q.open();
  EXPECT_THROW(q.deleteRecord(), EOCINativeException);   // DEPTNO 10 has employees
  EXPECT_EQ(q.field(0).asInteger(), 10);
  q.last();
  EXPECT_EQ(q.field(0).asInteger(), 40);
  q.deleteRecord();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT")), QStringLiteral("3"));
}

TEST_F(Edit, ResultsThatCannotBeEditedSayWhy) {
  struct Case { const char* sql; const char* reasonPart; };
  const Case cases[] = {
      {"SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO", "結合"},
      {"SELECT E.ENAME FROM EMP E JOIN DEPT D ON E.DEPTNO = D.DEPTNO", "結合"},
      {"SELECT ENAME, JOB FROM BONUS", "ROWID"},
      {"SELECT DEPTNO, COUNT(*) FROM EMP GROUP BY DEPTNO", "集計"},
      {"SELECT DISTINCT JOB FROM EMP", "集計"},
      {"SELECT DNAME FROM DEPT UNION SELECT ENAME FROM EMP", "集合演算"},
      {"SELECT * FROM (SELECT ENAME FROM EMP)", "単一の表"},
      {"SELECT ENAME FROM EMP", "ROWID"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QString::fromUtf8(k.sql));
    q.open();
    EXPECT_FALSE(q.canModify());
    EXPECT_TRUE(q.readOnlyReason().contains(QString::fromUtf8(k.reasonPart))) << q.readOnlyReason().toStdString();
    EXPECT_THROW(q.edit(), EDbError);
    EXPECT_FALSE(q.field(0).readOnlyReason().isEmpty());
  }
  // an expression column of an updatable result is read-only on its own
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT ROWID, ENAME, SAL * 2 DOUBLE_SAL FROM EMP"));
  q.open();
  ASSERT_TRUE(q.canModify());
  EXPECT_TRUE(q.field(2).readOnlyReason().contains(QStringLiteral("式"))) << q.field(2).readOnlyReason().toStdString();
  EXPECT_TRUE(q.field(1).readOnlyReason().isEmpty());
  q.edit();
  EXPECT_THROW(q.field(2).setValue(1), EDbError);
}

TEST_F(Edit, CachedUpdatesWaitForApply) {
  Query q(&conn);
  q.setExpansion(false);
  q.setCachedUpdates(true);
  q.setSQL(QStringLiteral("SELECT ROWID, ENAME FROM EMP WHERE EMPNO IN (7369, 7499) ORDER BY EMPNO"));
  q.open();
  q.edit();
  q.field(1).setAsString(QStringLiteral("SMYTHE"));
  q.post();
  q.next();
  q.deleteRecord();
  ASSERT_EQ(q.journal().size(), 2u);
  EXPECT_EQ(q.journal()[1].kind, UpdateKind::ukDelete);
  EXPECT_EQ(one(QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = 7369")), QStringLiteral("SMITH"));   // not yet
  EXPECT_EQ(q.applyUpdates(), 2);
  EXPECT_TRUE(q.journal().empty());
  EXPECT_EQ(one(QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = 7369")), QStringLiteral("SMYTHE"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMPNO = 7499")), QStringLiteral("0"));
}

TEST_F(Edit, SavepointsCommitAndRollback) {
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("UPDATE EMP SET SAL = 1 WHERE EMPNO = 7369"));
  q.execute();
  EXPECT_EQ(q.rowsAffected(), 1);
  EXPECT_TRUE(conn.inTransaction());
  conn.savepoint(QStringLiteral("SP1"));
  q.setSQL(QStringLiteral("UPDATE EMP SET SAL = 2 WHERE EMPNO = 7499"));
  q.execute();
  conn.rollbackToSavepoint(QStringLiteral("SP1"));
  conn.commit();
  EXPECT_FALSE(conn.inTransaction());
  EXPECT_EQ(one(QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369")), QStringLiteral("1"));
  EXPECT_EQ(one(QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7499")), QStringLiteral("1600"));
  q.setSQL(QStringLiteral("DELETE FROM EMP"));
  q.execute();
  EXPECT_EQ(q.rowsAffected(), 14);
  conn.rollback();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP")), QStringLiteral("14"));
  // auto-commit: a rollback no longer undoes
  conn.setAutoCommit(true);
  q.setSQL(QStringLiteral("DELETE FROM BONUS"));
  q.execute();
  EXPECT_FALSE(conn.inTransaction());
  try {
    conn.rollbackToSavepoint(QStringLiteral("NOPE"));
    ADD_FAILURE();
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 1086);
  }
}

// Work rolled back to a savepoint set while nothing was pending leaves
// nothing pending; a savepoint set after other work does not hide it.
TEST_F(Edit, RollbackToASavepointBringsBackWhetherWorkWasPending) {
  Query q(&conn);
  q.setExpansion(false);
  const auto run = [&q](const char* sql) {
    q.setSQL(QString::fromLatin1(sql));
    q.execute();
  };
  run("SAVEPOINT SV1");
  run("UPDATE EMP SET SAL = 1 WHERE EMPNO = 7369");
  EXPECT_TRUE(conn.inTransaction());
  run("ROLLBACK WORK TO SV1");
  EXPECT_FALSE(conn.inTransaction());
  EXPECT_EQ(one(QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369")), QStringLiteral("800"));

  run("UPDATE EMP SET SAL = 2 WHERE EMPNO = 7499");
  run("savepoint sv1");
  run("DELETE FROM BONUS");
  run("ROLLBACK TO SAVEPOINT SV1");
  EXPECT_TRUE(conn.inTransaction());  // the update before the savepoint is still pending
  conn.savepoint(QStringLiteral("SP2"));
  run("UPDATE EMP SET SAL = 3 WHERE EMPNO = 7369");
  conn.rollbackToSavepoint(QStringLiteral("SP2"));
  EXPECT_TRUE(conn.inTransaction());
  conn.rollback();
  EXPECT_FALSE(conn.inTransaction());
}

TEST_F(Edit, InsertedRowGetsItsRowidAndCanBeEditedAgain) {
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT ROWID, D.* FROM DEPT D ORDER BY DEPTNO"));
  q.open();
  q.last();
  q.append();
  q.fieldByName(QStringLiteral("DEPTNO")).setValue(70);
  q.fieldByName(QStringLiteral("DNAME")).setAsString(QStringLiteral("LAB"));
  q.post();
  EXPECT_TRUE(server->statements().last().endsWith(QStringLiteral("RETURNING ROWID INTO :KX_RID")));
  const QString rid = q.field(0).asString();
  EXPECT_FALSE(rid.isEmpty());
  q.edit();
  q.fieldByName(QStringLiteral("LOC")).setAsString(QStringLiteral("OSAKA"));
  q.post();
  EXPECT_EQ(server->log().back().binds.back().second, rid);
  EXPECT_EQ(one(QStringLiteral("SELECT DNAME || '@' || LOC FROM DEPT WHERE DEPTNO = 70")), QStringLiteral("LAB@OSAKA"));
  EXPECT_EQ(one(QStringLiteral("SELECT ROWID FROM DEPT WHERE DEPTNO = 70")), rid);
}

TEST_F(Edit, ChangedRowOnTheServerIsReported) {
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT ROWID, ENAME FROM EMP WHERE EMPNO = 7369"));
  q.open();
  Query del(&conn);
  del.setExpansion(false);
  del.setSQL(QStringLiteral("DELETE FROM EMP WHERE EMPNO = 7369"));
  del.execute();
  q.edit();
  q.field(1).setAsString(QStringLiteral("GONE"));
  try {
    q.post();
    ADD_FAILURE() << "posted onto a deleted row";
  } catch (const EDbError& e) {
    EXPECT_EQ(e.kind(), EDbError::NotUpdatable);
  }
  EXPECT_EQ(q.state(), DataSetState::dsEdit);   // the edit is kept, nothing lost
  q.cancel();
  EXPECT_EQ(q.field(1).asString(), QStringLiteral("SMITH"));
}
