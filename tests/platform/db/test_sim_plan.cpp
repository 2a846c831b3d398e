// EXPLAIN PLAN on the stand-in: PLAN_TABLE rows in Oracle's shape (ID 0 the
// statement with the optimizer mode and the cost in POSITION, PARENT_ID and
// DEPTH forming the tree, POSITION the order among siblings) with Oracle's
// operation names, read back through the hierarchical query a plan window
// runs; the session's own PLAN_TABLE; INTO a table; Oracle's errors.
#include "simfixture.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

// The query of the SQL window's plan frame, as it runs it.
const char* const kPlanQuery =
    "SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, COST, BYTES, OPTIMIZER FROM PLAN_TABLE"
    " START WITH ID = 0 AND STATEMENT_ID = :ID CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = :ID"
    " ORDER BY ID, PARENT_ID, POSITION";

class Plans : public SampleDb {
 protected:
  void exec(const QString& sql) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.execute();
  }
  int oraOf(const QString& sql) {
    try {
      exec(sql);
    } catch (const EOCINativeException& e) {
      return e.code();
    }
    return 0;
  }
  // "depth|OPERATION OPTIONS|OBJECT" per row of the plan frame's query
  QStringList tree(const QString& id) {
    Query q(&conn);
    q.setSQL(QString::fromUtf8(kPlanQuery));
    q.paramByName(QStringLiteral("ID")).setAsString(id);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
      out << QStringLiteral("%1|%2|%3").arg(q.field(0).asString(), QString(q.field(1).asString() + u' ' + q.field(2).asString()).trimmed(), q.field(4).asString());
    return out;
  }
  QStringList rows(const QString& sql) { return SampleDb::rows(sql, QStringLiteral("~")); }
};

}  // namespace

TEST_F(Plans, JoinOfEmpAndDeptAsATree) {
  exec(QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = 'J1' FOR SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO"));
  // EMP read in full, each row's department found through the key
  EXPECT_EQ(tree(QStringLiteral("J1")), (QStringList{"0|SELECT STATEMENT|", "1|NESTED LOOPS|", "2|TABLE ACCESS FULL|EMP",
                                                     "2|TABLE ACCESS BY INDEX ROWID|DEPT", "3|INDEX UNIQUE SCAN|PK_DEPT"}));
  // the columns of the tree as Oracle fills them
  EXPECT_EQ(rows(QStringLiteral("SELECT ID, NVL(PARENT_ID, -1), DEPTH, POSITION - CASE WHEN ID = 0 THEN COST ELSE 0 END, OPTIMIZER, OBJECT_OWNER, "
                                "OBJECT_TYPE, OBJECT_ALIAS, OBJECT_INSTANCE FROM PLAN_TABLE WHERE STATEMENT_ID = 'J1' ORDER BY ID")),
            (QStringList{"0|-1|0|0|ALL_ROWS|~|~|~|~", "1|0|1|1|~|~|~|~|~", "2|1|2|1|~|SCOTT|TABLE|E@SEL$1|1", "3|1|2|2|~|SCOTT|TABLE|D@SEL$1|2",
                         "4|3|3|1|~|SCOTT|INDEX (UNIQUE)|D@SEL$1|~"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT ACCESS_PREDICATES, CARDINALITY FROM PLAN_TABLE WHERE STATEMENT_ID = 'J1' AND ID = 4")),
            (QStringList{"\"E\".\"DEPTNO\"=\"D\".\"DEPTNO\"|1"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT CARDINALITY FROM PLAN_TABLE WHERE STATEMENT_ID = 'J1' AND ID = 2")), (QStringList{"14"}));
  // a parent costs at least what its children cost
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM PLAN_TABLE P, PLAN_TABLE C WHERE C.PARENT_ID = P.ID AND P.STATEMENT_ID = 'J1' "
                                "AND C.STATEMENT_ID = 'J1' AND C.COST > P.COST")),
            (QStringList{"0"}));
  // one plan id for the statement's rows
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(DISTINCT PLAN_ID), COUNT(*) FROM PLAN_TABLE WHERE STATEMENT_ID = 'J1'")), (QStringList{"1|5"}));
}

TEST_F(Plans, OperationsOfStatements) {
  struct Case {
    const char* statement;
    QStringList tree;
  };
  const Case cases[] = {
      {"SELECT * FROM EMP WHERE EMPNO = 7839", {"0|SELECT STATEMENT|", "1|TABLE ACCESS BY INDEX ROWID|EMP", "2|INDEX UNIQUE SCAN|PK_EMP"}},
      {"SELECT * FROM EMP WHERE ENAME = 'KING'", {"0|SELECT STATEMENT|", "1|TABLE ACCESS BY INDEX ROWID|EMP", "2|INDEX RANGE SCAN|EMP_ENAME_IX"}},
      {"SELECT * FROM EMP WHERE SAL > 1000", {"0|SELECT STATEMENT|", "1|TABLE ACCESS FULL|EMP"}},
      // Oracle's extended ROWID text still finds the row by its address
      {"SELECT * FROM EMP WHERE ROWID = 'AAARGPAAEAAAAAAAAB'", {"0|SELECT STATEMENT|", "1|TABLE ACCESS BY USER ROWID|EMP"}},
      {"SELECT ENAME FROM EMP ORDER BY SAL", {"0|SELECT STATEMENT|", "1|SORT ORDER BY|", "2|TABLE ACCESS FULL|EMP"}},
      {"SELECT JOB, SUM(SAL) FROM EMP GROUP BY JOB", {"0|SELECT STATEMENT|", "1|SORT GROUP BY|", "2|TABLE ACCESS FULL|EMP"}},
      {"SELECT SUM(SAL) FROM EMP", {"0|SELECT STATEMENT|", "1|SORT AGGREGATE|", "2|TABLE ACCESS FULL|EMP"}},
      {"SELECT DISTINCT JOB FROM EMP", {"0|SELECT STATEMENT|", "1|HASH UNIQUE|", "2|TABLE ACCESS FULL|EMP"}},
      {"SELECT SYSDATE FROM DUAL", {"0|SELECT STATEMENT|", "1|FAST DUAL|"}},
      {"SELECT ENAME FROM EMP UNION ALL SELECT DNAME FROM DEPT",
       {"0|SELECT STATEMENT|", "1|UNION-ALL|", "2|TABLE ACCESS FULL|EMP", "2|TABLE ACCESS FULL|DEPT"}},
      {"UPDATE EMP SET SAL = SAL + 1 WHERE EMPNO = 7369", {"0|UPDATE STATEMENT|", "1|UPDATE|EMP", "2|INDEX UNIQUE SCAN|PK_EMP"}},
      {"DELETE FROM EMP WHERE DEPTNO = 10", {"0|DELETE STATEMENT|", "1|DELETE|EMP", "2|TABLE ACCESS FULL|EMP"}},
      {"INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (50, 'QA', 'TOKYO')", {"0|INSERT STATEMENT|", "1|LOAD TABLE CONVENTIONAL|DEPT"}},
      {"SELECT ENAME, LEVEL FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR",
       {"0|SELECT STATEMENT|", "1|CONNECT BY NO FILTERING WITH START-WITH|", "2|TABLE ACCESS FULL|EMP"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString id = QStringLiteral("C%1").arg(++n);
    exec(QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = '%1' FOR %2").arg(id, QString::fromUtf8(c.statement)));
    EXPECT_EQ(tree(id), c.tree) << c.statement;
  }
  // a condition on a table read in full is its filter, in Oracle's form
  EXPECT_EQ(rows(QStringLiteral("SELECT FILTER_PREDICATES FROM PLAN_TABLE WHERE STATEMENT_ID = 'C3' AND ID = 1")), (QStringList{"\"SAL\">1000"}));
  // explaining runs nothing
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM DEPT WHERE DEPTNO = 50")), (QStringList{"0"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369")), (QStringList{"800"}));
}

TEST_F(Plans, EachSessionHasItsOwnPlanTable) {
  exec(QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = 'MINE' FOR SELECT * FROM DEPT"));
  Connection other;
  kx::db::test::logonTo(other, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  Query q(&other);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT COUNT(*) FROM PLAN_TABLE"));
  q.open();
  EXPECT_EQ(q.field(0).asString(), QStringLiteral("0"));
  q.close();
  other.close();
  // the frame's sequence: clear the id, explain, read
  exec(QStringLiteral("DELETE FROM PLAN_TABLE WHERE STATEMENT_ID = 'MINE'"));
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM PLAN_TABLE")), (QStringList{"0"}));
  exec(QStringLiteral("EXPLAIN PLAN FOR SELECT * FROM DEPT"));
  EXPECT_EQ(rows(QStringLiteral("SELECT NVL(STATEMENT_ID, '~'), OPERATION FROM PLAN_TABLE ORDER BY ID")), (QStringList{"~|SELECT STATEMENT", "~|TABLE ACCESS"}));
}

TEST_F(Plans, IntoATableOfTheSchema) {
  sim::TableDef t;
  t.owner = QStringLiteral("SCOTT");
  t.name = QStringLiteral("MY_PLAN");
  for (const char* c : {"STATEMENT_ID VARCHAR2(30)", "OPERATION VARCHAR2(30)", "OPTIONS VARCHAR2(255)", "OBJECT_NAME VARCHAR2(128)",
                        "ID NUMBER(38)", "PARENT_ID NUMBER(38)", "POSITION NUMBER(38)"})
    t.columns.push_back({QString::fromUtf8(c).section(u' ', 0, 0), QString::fromUtf8(c).section(u' ', 1)});
  server->addTable(t);
  exec(QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = 'X' INTO MY_PLAN FOR SELECT * FROM EMP WHERE EMPNO = 7788"));
  EXPECT_EQ(rows(QStringLiteral("SELECT ID, NVL(PARENT_ID, -1), OPERATION, NVL(OPTIONS, '~'), NVL(OBJECT_NAME, '~') FROM MY_PLAN ORDER BY ID")),
            (QStringList{"0|-1|SELECT STATEMENT|~|~", "1|0|TABLE ACCESS|BY INDEX ROWID|EMP", "2|1|INDEX|UNIQUE SCAN|PK_EMP"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM PLAN_TABLE")), (QStringList{"0"}));
}

TEST_F(Plans, OracleErrors) {
  struct Case { const char* sql; int ora; };
  const Case cases[] = {
      {"EXPLAIN PLAN FOR SELECT * FROM NO_SUCH_TABLE", 942},
      {"EXPLAIN PLAN INTO NO_SUCH_PLAN FOR SELECT * FROM DEPT", 942},
      {"EXPLAIN PLAN SET STATEMENT_ID = X FOR SELECT * FROM DEPT", 1780},
      {"EXPLAIN PLAN SELECT * FROM DEPT", 905},
      {"EXPLAIN PLAN FOR SELECT NO_SUCH_COLUMN FROM DEPT", 904},
  };
  for (const Case& c : cases) EXPECT_EQ(oraOf(QString::fromUtf8(c.sql)), c.ora) << c.sql;
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM PLAN_TABLE")), (QStringList{"0"}));
}
