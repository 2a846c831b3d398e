// Hierarchical queries (START WITH / CONNECT BY) on the stand-in: the rows,
// LEVEL and order Oracle returns for SCOTT's EMP (the classic tree under
// KING, siblings in the order the rows were stored unless ORDER SIBLINGS
// BY says otherwise), the pseudo-columns of the SQL Language Reference,
// ORA-01436 for a loop, and the guard against a hierarchy without end.
#include "simfixture.h"
#include "platform/db/sim/sql/hierarchy.h"
#include <atomic>
#include <thread>

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

class Hierarchy : public SampleDb {
 protected:
  QStringList rows(const QString& sql) { return SampleDb::rows(sql, QStringLiteral("~")); }
  void exec(const QString& sql) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.execute();
  }
};

// A lower row cap for one test: the default lets millions of rows through.
struct RowCap {
  qint64 was;
  explicit RowCap(qint64 n) : was(sim::sql::setHierarchyRowCap(n)) {}
  ~RowCap() { sim::sql::setHierarchyRowCap(was); }
};

const char* const kTree = "SELECT ENAME, LEVEL FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR";

}  // namespace

TEST_F(Hierarchy, EmpTreeInOraclesOrder) {
  EXPECT_EQ(rows(QString::fromUtf8(kTree)),
            (QStringList{"KING|1", "JONES|2", "SCOTT|3", "ADAMS|4", "FORD|3", "SMITH|4", "BLAKE|2", "ALLEN|3", "WARD|3", "MARTIN|3",
                         "TURNER|3", "JAMES|3", "CLARK|2", "MILLER|3"}));
}

TEST_F(Hierarchy, Cases) {
  struct Case {
    const char* sql;
    QStringList want;
  };
  const Case cases[] = {
      // ORDER SIBLINGS BY orders each level's children, depth first
      {"SELECT ENAME FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY ENAME",
       {"KING", "BLAKE", "ALLEN", "JAMES", "MARTIN", "TURNER", "WARD", "CLARK", "MILLER", "JONES", "FORD", "SMITH", "SCOTT", "ADAMS"}},
      // WHERE filters the rows after the tree is built, keeping its order
      {"SELECT ENAME, LEVEL FROM EMP WHERE JOB = 'CLERK' START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR",
       {"ADAMS|4", "SMITH|4", "JAMES|3", "MILLER|3"}},
      // a subtree; START WITH may follow CONNECT BY
      {"SELECT E.ENAME, LEVEL - 1 FROM EMP E CONNECT BY PRIOR E.EMPNO = E.MGR START WITH E.EMPNO = 7566",
       {"JONES|0", "SCOTT|1", "ADAMS|2", "FORD|1", "SMITH|2"}},
      // upwards: the chain of managers
      {"SELECT ENAME FROM EMP START WITH ENAME = 'ADAMS' CONNECT BY PRIOR MGR = EMPNO", {"ADAMS", "SCOTT", "JONES", "KING"}},
      {"SELECT ENAME, SYS_CONNECT_BY_PATH(ENAME, '/') FROM EMP WHERE CONNECT_BY_ISLEAF = 1 START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR",
       {"ADAMS|/KING/JONES/SCOTT/ADAMS", "SMITH|/KING/JONES/FORD/SMITH", "ALLEN|/KING/BLAKE/ALLEN", "WARD|/KING/BLAKE/WARD",
        "MARTIN|/KING/BLAKE/MARTIN", "TURNER|/KING/BLAKE/TURNER", "JAMES|/KING/BLAKE/JAMES", "MILLER|/KING/CLARK/MILLER"}},
      {"SELECT ENAME, CONNECT_BY_ROOT ENAME, CONNECT_BY_ISLEAF FROM EMP START WITH EMPNO IN (7698, 7782) CONNECT BY PRIOR EMPNO = MGR",
       {"BLAKE|BLAKE|0", "ALLEN|BLAKE|1", "WARD|BLAKE|1", "MARTIN|BLAKE|1", "TURNER|BLAKE|1", "JAMES|BLAKE|1", "CLARK|CLARK|0", "MILLER|CLARK|1"}},
      // grouping and ordering of the tree's rows
      {"SELECT LEVEL, COUNT(*) FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR GROUP BY LEVEL ORDER BY LEVEL",
       {"1|1", "2|3", "3|8", "4|2"}},
      {"SELECT ENAME FROM EMP WHERE LEVEL = 2 START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR ORDER BY ENAME DESC",
       {"JONES", "CLARK", "BLAKE"}},
      // a condition on the level stops the descent; the row generator of DUAL
      {"SELECT ENAME FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR AND LEVEL <= 2", {"KING", "JONES", "BLAKE", "CLARK"}},
      {"SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 4", {"1", "2", "3", "4"}},
      // without START WITH every row is a root
      {"SELECT COUNT(*) FROM EMP CONNECT BY PRIOR EMPNO = MGR", {"39"}},
      // in a subquery
      {"SELECT COUNT(*) FROM (SELECT ENAME FROM EMP START WITH ENAME = 'BLAKE' CONNECT BY PRIOR EMPNO = MGR)", {"6"}},
  };
  for (const Case& c : cases) EXPECT_EQ(rows(QString::fromUtf8(c.sql)), c.want) << c.sql;
}

TEST_F(Hierarchy, ColumnsKeepTheirNamesAndTypes) {
  Query q(&conn);
  q.setSQL(QStringLiteral("SELECT * FROM EMP START WITH EMPNO = :E CONNECT BY PRIOR EMPNO = MGR"));
  q.paramByName(QStringLiteral("E")).setAsInteger(7788);
  q.open();
  ASSERT_EQ(q.fieldCount(), 8);
  EXPECT_EQ(q.field(1).fieldName(), QStringLiteral("ENAME"));
  EXPECT_EQ(q.field(4).dataType(), FieldType::ftDateTime);
  EXPECT_EQ(q.field(1).asString(), QStringLiteral("SCOTT"));
  q.next();
  EXPECT_EQ(q.field(1).asString(), QStringLiteral("ADAMS"));
  q.close();
  q.setSQL(QStringLiteral("SELECT LEVEL, SYS_CONNECT_BY_PATH(ENAME, '>') P, CONNECT_BY_ROOT ENAME FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR"));
  q.open();
  EXPECT_EQ(q.field(0).fieldName(), QStringLiteral("LEVEL"));
  EXPECT_EQ(q.field(1).fieldName(), QStringLiteral("P"));
  EXPECT_EQ(q.field(2).fieldName(), QStringLiteral("CONNECT_BY_ROOTENAME"));
  EXPECT_EQ(q.field(1).asString(), QStringLiteral(">KING"));
}

TEST_F(Hierarchy, LoopsRaiseOrAreCutWithNocycle) {
  exec(QStringLiteral("UPDATE EMP SET MGR = 7876 WHERE EMPNO = 7839"));
  try {
    rows(QStringLiteral("SELECT ENAME FROM EMP START WITH EMPNO = 7839 CONNECT BY PRIOR EMPNO = MGR"));
    ADD_FAILURE() << "a loop answered";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 1436);
  }
  // NOCYCLE: ADAMS's child would be KING again; it is marked instead
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME, LEVEL FROM EMP WHERE CONNECT_BY_ISCYCLE = 1 START WITH EMPNO = 7839 CONNECT BY NOCYCLE PRIOR EMPNO = MGR")),
            (QStringList{"ADAMS|4"}));
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM EMP START WITH EMPNO = 7839 CONNECT BY NOCYCLE PRIOR EMPNO = MGR")), (QStringList{"14"}));
  // the pseudo-column needs NOCYCLE (Error Messages, ORA-30930), whatever rows there are
  for (const char* sql : {"SELECT ENAME, CONNECT_BY_ISCYCLE FROM EMP START WITH EMPNO = 7566 CONNECT BY PRIOR EMPNO = MGR",
                          "SELECT ENAME FROM EMP WHERE CONNECT_BY_ISCYCLE = 1 START WITH EMPNO = 1 CONNECT BY PRIOR EMPNO = MGR"}) {
    try {
      rows(QString::fromUtf8(sql));
      ADD_FAILURE() << sql << " answered";
    } catch (const EOCINativeException& e) {
      EXPECT_EQ(e.code(), 30930) << sql;
    }
  }
  // the mark belongs to the row where it stands in the walk: under JONES,
  // KING's child JONES is its ancestor; under KING, ADAMS's child KING is
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME, LEVEL, CONNECT_BY_ISCYCLE FROM EMP WHERE ENAME IN ('KING', 'ADAMS') "
                                "START WITH EMPNO IN (7839, 7566) CONNECT BY NOCYCLE PRIOR EMPNO = MGR")),
            (QStringList{"ADAMS|3|0", "KING|4|1", "KING|1|0", "ADAMS|4|1"}));
}

TEST_F(Hierarchy, RunawayHierarchyEndsWithAnError) {
  // every row connects to every row (14 + 14^2 + ... rows), or one row to
  // itself for ever: past the cap the statement ends as Oracle's does when
  // the operation runs out of memory (Error Messages, ORA-30009)
  RowCap cap(50000);
  for (const char* sql : {"SELECT COUNT(*) FROM EMP CONNECT BY LEVEL <= 10", "SELECT COUNT(*) FROM DUAL CONNECT BY 1 = 1"}) {
    try {
      rows(QString::fromUtf8(sql));
      ADD_FAILURE() << sql << " answered";
    } catch (const EOCINativeException& e) {
      EXPECT_EQ(e.code(), 30009) << sql;
    }
  }
  // the session goes on
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM DUAL CONNECT BY LEVEL <= 3")), (QStringList{"3"}));
}

TEST_F(Hierarchy, LargeValidHierarchiesAnswer) {
  // far past the row count an earlier guard stopped at: the rows, in order
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), MIN(L), MAX(L) FROM (SELECT LEVEL L FROM DUAL CONNECT BY LEVEL <= 300000)")),
            (QStringList{"300000|1|300000"}));
  QStringList want;
  for (int k = 1; k <= 2000; ++k) want << QString::number(k);
  EXPECT_EQ(rows(QStringLiteral("SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 2000")), want);
}

TEST_F(Hierarchy, ARowThatIsItsOwnChildIsALoop) {
  // "A loop occurs if one row is both the parent (or grandparent or direct
  // ancestor) and a child" (SQL Language Reference, Hierarchical Queries)
  try {
    rows(QStringLiteral("SELECT ENAME FROM EMP START WITH EMPNO = 7839 CONNECT BY PRIOR EMPNO = EMPNO"));
    ADD_FAILURE() << "a loop answered";
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 1436);
  }
  // NOCYCLE returns the rows anyway; each has a child that is its ancestor
  // (CONNECT_BY_ISCYCLE Pseudocolumn)
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME, LEVEL, CONNECT_BY_ISCYCLE FROM EMP START WITH DEPTNO = 10 CONNECT BY NOCYCLE PRIOR EMPNO = EMPNO")),
            (QStringList{"CLARK|1|1", "KING|1|1", "MILLER|1|1"}));
}

TEST_F(Hierarchy, SiblingsOrderAndLeaves) {
  struct Case {
    const char* sql;
    QStringList want;
  };
  const Case cases[] = {
      // NULLs sort last ascending and first descending (SQL Language Reference, ORDER BY)
      {"SELECT ENAME FROM EMP START WITH ENAME = 'BLAKE' CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY COMM",
       {"BLAKE", "TURNER", "ALLEN", "WARD", "MARTIN", "JAMES"}},
      {"SELECT ENAME FROM EMP START WITH ENAME = 'BLAKE' CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY COMM DESC",
       {"BLAKE", "JAMES", "MARTIN", "WARD", "ALLEN", "TURNER"}},
      // two keys; roots ordered as siblings too
      {"SELECT ENAME FROM EMP START WITH JOB = 'MANAGER' CONNECT BY PRIOR EMPNO = MGR AND LEVEL <= 2 ORDER SIBLINGS BY DEPTNO DESC, ENAME",
       {"BLAKE", "ALLEN", "JAMES", "MARTIN", "TURNER", "WARD", "JONES", "FORD", "SCOTT", "CLARK", "MILLER"}},
      // a leaf of the tree the CONNECT BY condition defines: LEVEL <= 2 ends it
      // (CONNECT_BY_ISLEAF Pseudocolumn)
      {"SELECT ENAME, CONNECT_BY_ISLEAF FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR AND LEVEL <= 2",
       {"KING|0", "JONES|1", "BLAKE|1", "CLARK|1"}},
      {"SELECT LEVEL, CONNECT_BY_ISLEAF FROM DUAL CONNECT BY LEVEL <= 3", {"1|0", "2|0", "3|1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(rows(QString::fromUtf8(c.sql)), c.want) << c.sql;
}

TEST_F(Hierarchy, CancelEndsARunawayHierarchy) {
  // cancelled while it runs (a break outside a call stops nothing, so it is repeated until the call ends)
  std::atomic<bool> ended{false};
  std::thread canceller([&] {
    while (!ended.load()) {
      conn.cancelCall();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  int code = 0;
  QString other;
  try {
    rows(QStringLiteral("SELECT COUNT(*) FROM DUAL CONNECT BY 1 = 1"));
  } catch (const EOCINativeException& e) {
    code = e.code();
  } catch (const EDbError& e) {
    other = e.message();
  }
  ended = true;
  canceller.join();
  EXPECT_EQ(code, 1013) << other.toStdString();
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR")), (QStringList{"14"}));
}

TEST_F(Hierarchy, PseudoColumnsNeedConnectBy) {
  // SQL Language Reference, Hierarchical Query Pseudocolumns: "valid only in
  // hierarchical queries"; Error Messages ORA-01788 CONNECT BY clause required
  // in this query block (the block itself: an enclosing hierarchy does not count)
  for (const char* sql : {"SELECT LEVEL FROM DUAL", "SELECT ENAME FROM EMP WHERE PRIOR EMPNO = 1", "SELECT ENAME FROM EMP WHERE LEVEL = 1",
                          "SELECT CONNECT_BY_ROOT ENAME FROM EMP", "SELECT SYS_CONNECT_BY_PATH(ENAME, '/') FROM EMP",
                          "SELECT CONNECT_BY_ISLEAF FROM EMP", "SELECT ENAME FROM EMP ORDER BY LEVEL", "UPDATE EMP SET SAL = LEVEL",
                          "SELECT (SELECT LEVEL FROM DUAL) FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR"}) {
    EXPECT_EQ(errorOf(QString::fromUtf8(sql)), 1788) << sql;
  }
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE SAL > 0")), (QStringList{"14"}));
}

TEST_F(Hierarchy, LeafAndCycleMarksAlongALoop) {
  // KING reports to ADAMS: under JONES the walk reaches KING again at level
  // 4, whose child JONES is its ancestor. CONNECT_BY_ISCYCLE: "1 if the
  // current row has a child which is also its ancestor"; CONNECT_BY_ISLEAF:
  // 1 for a leaf of the tree the CONNECT BY condition defines (SQL Language
  // Reference, Hierarchical Query Pseudocolumns)
  exec(QStringLiteral("UPDATE EMP SET MGR = 7876 WHERE EMPNO = 7839"));
  EXPECT_EQ(rows(QStringLiteral("SELECT ENAME, LEVEL, CONNECT_BY_ISLEAF, CONNECT_BY_ISCYCLE FROM EMP START WITH EMPNO = 7566 "
                                "CONNECT BY NOCYCLE PRIOR EMPNO = MGR")),
            (QStringList{"JONES|1|0|0", "SCOTT|2|0|0", "ADAMS|3|0|0", "KING|4|0|1", "BLAKE|5|0|0", "ALLEN|6|1|0", "WARD|6|1|0",
                         "MARTIN|6|1|0", "TURNER|6|1|0", "JAMES|6|1|0", "CLARK|5|0|0", "MILLER|6|1|0", "FORD|2|0|0", "SMITH|3|1|0"}));
}

TEST_F(Hierarchy, MarkedRowsComeOutBeforeTheWalkEnds) {
  // A walk that would pass the row cap: its first rows, with their marks,
  // are read before the guard ends it, so no mark waits for the whole result.
  struct Case {
    const char* sql;
    QStringList first;
  };
  const Case cases[] = {
      {"SELECT LEVEL, CONNECT_BY_ISLEAF FROM DUAL CONNECT BY 1 = 1", {"1|0", "2|0", "3|0"}},
      // every row connects to every other: the root has no ancestor among its
      // children, each row below has its parent among them
      {"SELECT LEVEL, CONNECT_BY_ISCYCLE, CONNECT_BY_ISLEAF FROM EMP START WITH EMPNO = 7839 CONNECT BY NOCYCLE PRIOR EMPNO <> EMPNO",
       {"1|0|0", "2|1|0", "3|1|0"}},
  };
  RowCap cap(20000);
  for (const Case& c : cases) {
    Query q(&conn);
    q.setExpansion(false);
    q.options().forwardOnly = true;
    q.setSQL(QString::fromUtf8(c.sql));
    QStringList got;
    int code = 0;
    try {
      q.open();
      for (; !q.eof(); q.next()) {
        if (got.size() < c.first.size()) {
          QStringList r;
          for (int f = 0; f < q.fieldCount(); ++f) r << q.field(f).asString();
          got << r.join(u'|');
        }
      }
    } catch (const EOCINativeException& e) {
      code = e.code();
    }
    EXPECT_EQ(got, c.first) << c.sql;
    EXPECT_EQ(code, 30009) << c.sql;
  }
}
