// Subqueries and inline views nested deeply, correlated and not, run by the
// stand-in's front-end with Oracle's answers. The statements are built by
// loops; each expected answer follows from the SQL Language Reference
// ("Using Subqueries": a correlated subquery may name a column of a table
// of any enclosing query; up to 255 levels in WHERE, no limit for inline
// views in FROM) over the sample schema's rows, and the Error Messages
// manual for the codes (the page is in each row's comment).
#include "simfixture.h"
#include "frontcatalog.h"
#include <functional>

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

// `levels` subqueries nested in each other: level k built from level k+1.
QString nest(int levels, const std::function<QString(int level, const QString& inner)>& wrap, const QString& innermost) {
  QString s = innermost;
  for (int k = levels - 1; k >= 0; --k) s = wrap(k, s);
  return s;
}

// EMPNO IN (SELECT EMPNO ... IN (...)): `levels` uncorrelated subqueries under the top query.
QString uncorrelatedIn(int levels, const QString& innermost) {
  return nest(levels,
              [](int k, const QString& inner) {
                return k == 0 ? QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO IN (%1) ORDER BY ENAME").arg(inner)
                              : QStringLiteral("SELECT EMPNO FROM EMP WHERE EMPNO IN (%1)").arg(inner);
              },
              innermost);
}

// EXISTS chains: alias Ek at level k, each equal to its parent by EMPNO, the
// first below the top naming the top row's manager; the innermost also
// compares with the top row (a reference many levels out).
QString correlatedExists(int levels, const QString& lastCondition) {
  QString s = QStringLiteral("SELECT 1 FROM EMP E%1 WHERE E%1.EMPNO = E%2.EMPNO AND %3").arg(levels).arg(levels - 1).arg(lastCondition.arg(levels));
  for (int k = levels - 1; k >= 1; --k) {
    const QString parentKey = k == 1 ? QStringLiteral("E0.MGR") : QStringLiteral("E%1.EMPNO").arg(k - 1);
    s = QStringLiteral("SELECT 1 FROM EMP E%1 WHERE E%1.EMPNO = %2 AND EXISTS (%3)").arg(k).arg(parentKey, s);
  }
  return QStringLiteral("SELECT E0.ENAME FROM EMP E0 WHERE EXISTS (%1) ORDER BY E0.ENAME").arg(s);
}

// A scalar subquery nested `levels` deep through DUAL, the innermost naming the top row.
QString scalarChain(int levels, const QString& innermost) {
  QString s = innermost;
  for (int k = 1; k < levels; ++k) s = QStringLiteral("SELECT (%1) FROM DUAL").arg(s);
  return QStringLiteral("SELECT E.ENAME, (%1) FROM EMP E WHERE E.DEPTNO = 10 ORDER BY E.ENAME").arg(s);
}

// Inline views: `levels` of them, each keeping rows with SAL > 1000.
QString inlineViews(int levels) {
  QString s = QStringLiteral("SELECT ENAME, SAL FROM EMP WHERE DEPTNO = 10");
  for (int k = 0; k < levels; ++k) s = QStringLiteral("SELECT ENAME, SAL FROM (%1) V%2 WHERE V%2.SAL > 1000").arg(s).arg(k);
  return QStringLiteral("SELECT ENAME FROM (%1) ORDER BY ENAME").arg(s);
}

struct NestCase {
  const char* what;
  QString sql;
  QStringList rows;    // fields joined by "|", NULL as "~"
  int error = 0;       // the ORA- code Oracle raises instead
};

class DeepNesting : public SampleDb {
 protected:
  void check(const std::vector<NestCase>& cases) {
    for (const NestCase& c : cases) {
      SCOPED_TRACE(c.what);
      expectAnswer(c.sql, c.rows, c.error);
    }
  }
};

const QStringList kManagedInSameDept = {"ADAMS", "ALLEN", "CLARK", "FORD", "JAMES", "MARTIN", "MILLER", "SCOTT", "SMITH", "TURNER", "WARD"};

}  // namespace

TEST_F(DeepNesting, SubqueriesNestedUpToOraclesLimitAnswer) {
  const QString king = QStringLiteral("SELECT EMPNO FROM EMP WHERE ENAME = 'KING'");
  check({
      // Using Subqueries: up to 255 levels of subqueries in the WHERE clause
      {"255 uncorrelated IN levels", uncorrelatedIn(255, king), {"KING"}},
      {"a few levels (below the depth the store's parser takes)", uncorrelatedIn(3, king), {"KING"}},
      {"30 levels", uncorrelatedIn(30, king), {"KING"}},
      // ora-01778 maximum subquery nesting level exceeded: one level past the limit
      {"256 levels", uncorrelatedIn(256, king), {}, 1778},
      // a correlated subquery names a column of any enclosing query: every level
      // is the top row's manager, the innermost in the top row's department
      {"255 correlated EXISTS levels", correlatedExists(255, QStringLiteral("E%1.DEPTNO = E0.DEPTNO")), kManagedInSameDept},
      {"40 correlated EXISTS levels", correlatedExists(40, QStringLiteral("E%1.DEPTNO = E0.DEPTNO")), kManagedInSameDept},
      // ... and managed by someone paid more than the top row (KING has no manager)
      {"60 correlated levels, a comparison with the top row", correlatedExists(60, QStringLiteral("E%1.SAL > E0.SAL")),
       {"ADAMS", "ALLEN", "BLAKE", "CLARK", "JAMES", "JONES", "MARTIN", "MILLER", "SMITH", "TURNER", "WARD"}},
  });
}

TEST_F(DeepNesting, DeepSubqueriesKeepThreeValuedLogicAndRowChecks) {
  // NOT IN: a NULL among the subquery's rows makes the condition unknown for every row (Conditions, IN Condition)
  const QString notInMgr = QStringLiteral("SELECT EMPNO FROM EMP WHERE EMPNO NOT IN (SELECT MGR FROM EMP)");
  const QString deepNotIn = nest(
      12,
      [](int k, const QString& inner) {
        return (k == 0 ? QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMPNO IN (%1)") : QStringLiteral("SELECT EMPNO FROM EMP WHERE EMPNO IN (%1)")).arg(inner);
      },
      notInMgr);
  // ... and correlated: department 10's managers include KING's NULL, so no row of
  // department 10 passes; in 20 and 30 the rows that manage nobody of their own department
  const QString deepCorrelatedNotIn = nest(
      10,
      [](int k, const QString& inner) {
        return k == 0 ? QStringLiteral("SELECT A.ENAME FROM EMP A WHERE A.EMPNO IN (%1) ORDER BY A.ENAME").arg(inner)
                      : QStringLiteral("SELECT B%1.EMPNO FROM EMP B%1 WHERE B%1.EMPNO IN (%2)").arg(k).arg(inner);
      },
      QStringLiteral("SELECT C.EMPNO FROM EMP C WHERE C.EMPNO = A.EMPNO AND C.EMPNO NOT IN (SELECT M.MGR FROM EMP M WHERE M.DEPTNO = A.DEPTNO)"));
  check({
      {"NOT IN meeting a NULL, 12 levels down", deepNotIn, {"0"}},
      {"correlated NOT IN, 10 levels down", deepCorrelatedNotIn, {"ADAMS", "ALLEN", "JAMES", "MARTIN", "SMITH", "TURNER", "WARD"}},
      // Scalar Subquery Expressions: the value of the one row, NULL for no row
      {"a scalar subquery 80 levels deep naming the top row",
       scalarChain(80, QStringLiteral("SELECT D.DNAME FROM DEPT D WHERE D.DEPTNO = E.DEPTNO")),
       {"CLARK|ACCOUNTING", "KING|ACCOUNTING", "MILLER|ACCOUNTING"}},
      {"... of no row", scalarChain(80, QStringLiteral("SELECT D.DNAME FROM DEPT D WHERE D.DEPTNO = E.DEPTNO + 1")),
       {"CLARK|~", "KING|~", "MILLER|~"}},
      // ora-01427 single-row subquery returns more than one row, raised from the deepest level
      {"a deep scalar subquery of several rows", scalarChain(40, QStringLiteral("SELECT X.ENAME FROM EMP X WHERE X.DEPTNO = E.DEPTNO")), {}, 1427},
      // ANY and ALL deep down, correlated: paid at least as much as everyone of the top row's department
      {"ALL, 20 levels down",
       nest(20,
            [](int k, const QString& inner) {
              return k == 0 ? QStringLiteral("SELECT A.ENAME FROM EMP A WHERE EXISTS (%1) ORDER BY A.ENAME").arg(inner)
                            : QStringLiteral("SELECT 1 FROM DUAL WHERE EXISTS (%1)").arg(inner);
            },
            QStringLiteral("SELECT 1 FROM DUAL WHERE A.SAL >= ALL (SELECT S.SAL FROM EMP S WHERE S.DEPTNO = A.DEPTNO)")),
       {"BLAKE", "FORD", "KING", "SCOTT"}},
  });
}

TEST_F(DeepNesting, FiftyInlineViewsAndTheirLimitlessDepth) {
  check({
      // Using Subqueries: no limit on the levels of inline views in FROM
      {"50 inline views", inlineViews(50), {"CLARK", "KING", "MILLER"}},
      {"300 inline views", inlineViews(300), {"CLARK", "KING", "MILLER"}},
      // an inline view deep in a deep subquery, joined with a table of its own block
      {"inline views under subqueries",
       nest(30,
            [](int k, const QString& inner) {
              return k == 0 ? QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO IN (%1) ORDER BY ENAME").arg(inner)
                            : QStringLiteral("SELECT V.EMPNO FROM (SELECT EMPNO FROM (%1)) V, DEPT D WHERE D.DEPTNO = 10").arg(inner);
            },
            QStringLiteral("SELECT EMPNO FROM EMP WHERE DEPTNO = 10")),
       {"CLARK", "KING", "MILLER"}},
  });
}

TEST_F(DeepNesting, BindsReachEveryLevel) {
  // the same bind named at the top and 30 levels down, and a second one only down there
  const QString sql = QStringLiteral("SELECT E0.ENAME FROM EMP E0 WHERE E0.SAL > :LO AND EXISTS (%1) ORDER BY E0.ENAME")
                          .arg(nest(30,
                                    [](int k, const QString& inner) {
                                      return QStringLiteral("SELECT 1 FROM DUAL D%1 WHERE EXISTS (%2)").arg(k).arg(inner);
                                    },
                                    QStringLiteral("SELECT 1 FROM EMP X WHERE X.EMPNO = E0.EMPNO AND X.SAL > :LO AND X.DEPTNO = :DEPT")));
  Query q(&conn);
  q.setSQL(sql);
  q.paramByName(QStringLiteral("LO")).setAsInteger(2000);
  q.paramByName(QStringLiteral("DEPT")).setAsInteger(20);
  q.open();
  QStringList got;
  for (; !q.eof(); q.next()) got << q.field(0).asString();
  EXPECT_EQ(got, (QStringList{"FORD", "JONES", "SCOTT"}));
}

TEST_F(DeepNesting, DeepSubqueriesInChangesChangeTheRightRows) {
  // DELETE and UPDATE with a condition 20 levels deep: exactly the rows it names change
  const QString smith = nest(
      20, [](int, const QString& inner) { return QStringLiteral("SELECT EMPNO FROM EMP WHERE EMPNO IN (%1)").arg(inner); },
      QStringLiteral("SELECT EMPNO FROM EMP WHERE ENAME = 'SMITH'"));
  run(QStringLiteral("UPDATE EMP SET SAL = (%1) WHERE EMPNO IN (%1)").arg(smith));
  EXPECT_EQ(one(QStringLiteral("SELECT SAL FROM EMP WHERE ENAME = 'SMITH'")), QStringLiteral("7369"));
  run(QStringLiteral("DELETE FROM EMP WHERE EMPNO IN (%1)").arg(smith));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP")), QStringLiteral("13"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE ENAME = 'SMITH'")), QStringLiteral("0"));
  // a correlated subquery that deep in a change is refused by name, and nothing changes
  const QString deepCorrelated = nest(
      20, [](int, const QString& inner) { return QStringLiteral("SELECT 1 FROM DUAL WHERE EXISTS (%1)").arg(inner); },
      QStringLiteral("SELECT 1 FROM DEPT D WHERE D.DEPTNO = EMP.DEPTNO AND D.LOC = 'DALLAS'"));
  EXPECT_EQ(errorOf(QStringLiteral("DELETE FROM EMP WHERE EXISTS (%1)").arg(deepCorrelated)), 3001);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP")), QStringLiteral("13"));
  // INSERT ... SELECT through deep uncorrelated subqueries
  run(QStringLiteral("INSERT INTO DEPT (DEPTNO, DNAME, LOC) SELECT DEPTNO + 50, DNAME, LOC FROM DEPT WHERE DEPTNO IN (%1)")
          .arg(nest(15, [](int, const QString& inner) { return QStringLiteral("SELECT DEPTNO FROM DEPT WHERE DEPTNO IN (%1)").arg(inner); },
                    QStringLiteral("SELECT 40 FROM DUAL"))));
  EXPECT_EQ(rows(QStringLiteral("SELECT DEPTNO, DNAME FROM DEPT WHERE DEPTNO > 40")), (QStringList{"90|OPERATIONS"}));
}

// Deep statements run through the front-end's own generator, none sent to
// the older translation (whose text the store's parser cannot take).
TEST(DeepNestingGenerator, GeneratesDeepQueriesAndChanges) {
  const QString chain = nest(
      20, [](int, const QString& inner) { return QStringLiteral("SELECT EMPNO FROM EMP WHERE EMPNO IN (%1)").arg(inner); },
      QStringLiteral("SELECT EMPNO FROM EMP WHERE ENAME = 'SMITH'"));
  for (const QString& sql : {
           QStringLiteral("UPDATE EMP SET SAL = (%1) WHERE EMPNO IN (%1)").arg(chain),
           QStringLiteral("DELETE FROM EMP WHERE EMPNO IN (%1)").arg(chain),
           uncorrelatedIn(100, QStringLiteral("SELECT 7839 FROM DUAL")),
           correlatedExists(100, QStringLiteral("E%1.DEPTNO = E0.DEPTNO")),
           scalarChain(30, QStringLiteral("SELECT D.DNAME FROM DEPT D WHERE D.DEPTNO = E.DEPTNO")),
           inlineViews(60),
       }) {
    SCOPED_TRACE(sql.left(120).toStdString());
    EXPECT_EQ(kx::db::test::notGenerated(sql), "");
  }
}

TEST_F(DeepNesting, ATableOnlyADeepSubqueryReadsNeedsItsPrivilegeToo) {
  // Privileges: a query needs SELECT on every table it reads (ora-00942 table or view does not exist
  // for one the user cannot see), however deep the subquery that names it
  run(QStringLiteral("GRANT SELECT ON EMP TO HR"));
  Connection hr;
  kx::db::test::logonTo(hr, name, QStringLiteral("HR"), QStringLiteral("HR"));
  const QString deep = QStringLiteral("SELECT E0.ENAME FROM SCOTT.EMP E0 WHERE EXISTS (%1) ORDER BY E0.ENAME")
                           .arg(nest(20, [](int k, const QString& inner) { return QStringLiteral("SELECT 1 FROM SCOTT.EMP X%1 WHERE X%1.EMPNO = E0.EMPNO AND EXISTS (%2)").arg(k).arg(inner); },
                                     QStringLiteral("SELECT 1 FROM SCOTT.DEPT D WHERE D.DEPTNO = E0.DEPTNO AND D.LOC = 'NEW YORK'")));
  auto read = [&]() -> QStringList {
    Query q(&hr);
    q.setExpansion(false);
    q.setSQL(deep);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) out << q.field(0).asString();
    return out;
  };
  try {
    const QStringList got = read();
    ADD_FAILURE() << "answered " << got.join(QStringLiteral(", ")).toStdString();
  } catch (const EOCINativeException& e) {
    EXPECT_EQ(e.code(), 942) << e.message().toStdString();
  }
  run(QStringLiteral("GRANT SELECT ON DEPT TO HR"));
  EXPECT_EQ(read(), (QStringList{"CLARK", "KING", "MILLER"}));
  hr.close();
}

// A session that has run a great many distinct deeply correlated statements
// still answers the ones it met before (what it keeps of them is bounded).
TEST_F(DeepNesting, ManyDistinctDeepStatementsInOneSession) {
  const QString first = correlatedExists(6, QStringLiteral("E%1.DEPTNO = E0.DEPTNO"));
  expectAnswer(first, kManagedInSameDept);
  for (int k = 0; k < 1100; ++k) {
    // no employee earns a negative salary: no row, whatever k
    const QString other = correlatedExists(6, QStringLiteral("E%1.SAL < -") + QString::number(k));
    ASSERT_TRUE(rows(other).isEmpty()) << k;
  }
  expectAnswer(first, kManagedInSameDept);
}
