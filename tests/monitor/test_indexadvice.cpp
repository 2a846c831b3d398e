// The index adviser's proposals and texts without a window: the statement
// is read by the program's statement parser, the dictionary is a small table
// of the sample schema's tables and columns.
#include <gtest/gtest.h>

#include <QSet>

#include "monitor/indexadvice.h"
#include "sqltext/core/sqlparser.h"

using namespace kx;
using namespace kx::monitor;

namespace {

struct Parsed {
  TkxParseList items, tables, order;
  QStringList where, group, having;
  QString view;
  TkxSQLType kind = sqltNone;
  explicit Parsed(const QString& sql) {
    kind = ParseSQLStatement(sql, items, tables, order, where, group, having, QStringLiteral("x"), view);
  }
};

// SCOTT's EMP and DEPT, and a table T of columns A and B.
TAdviserLookup sampleDictionary() {
  static const QSet<QString> columns = {"SCOTT.EMP.EMPNO", "SCOTT.EMP.ENAME", "SCOTT.EMP.SAL", "SCOTT.EMP.DEPTNO",
                                        "SCOTT.DEPT.DEPTNO", "SCOTT.DEPT.DNAME", "SCOTT.T.A", "SCOTT.T.B"};
  TAdviserLookup l;
  l.isTable = [](const QString& o, const QString& t) {
    return o == "SCOTT" && (t == "EMP" || t == "DEPT" || t == "T");
  };
  l.hasColumn = [](const QString& o, const QString& t, const QString& c) {
    return columns.contains(o + '.' + t + '.' + c);
  };
  return l;
}

QList<TProposalTable> propose(const QString& sql, int limit, const QList<TAdvisedTable>& existing = {}) {
  Parsed p(sql);
  int orCount = 0;
  std::vector<TkxNewIndexList> items = ConditionItems(p.where, orCount);
  return ProposeIndexes(p.tables, items, orCount, QStringLiteral("SCOTT"), limit, existing, sampleDictionary());
}

QStringList flat(const QList<TProposalTable>& tables) {
  QStringList out;
  for (const TProposalTable& t : tables)
    for (const TProposal& p : t.proposals)
      out << t.text + ' ' + p.name + " (" + p.columns + ") " + p.type + ' ' + p.state();
  return out;
}

TEST(IndexProposals, TheStatementsOfTheExamples) {
  const QList<TAdvisedTable> deptKey = {
      {"EMP", {{"PK_EMP", "UNIQUE INDEX", "EMPNO", "SCOTT", false, false}}},
      {"DEPT", {{"PK_DEPT", "UNIQUE INDEX", "DEPTNO", "SCOTT", true, false}}}};
  const struct {
    const char* sql;
    int limit;
    QList<TAdvisedTable> existing;
    QStringList expected;
  } cases[] = {
      {"SELECT * FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND E.SAL > 1000", 2, deptKey,
       {"EMP IDX_EMP (DEPTNO, SAL) NONUNIQUE INDEX 未作成", "EMP IDX_EMP2 (SAL, DEPTNO) NONUNIQUE INDEX 未作成",
        "DEPT PK_DEPT (DEPTNO) UNIQUE INDEX 作成済"}},
      {"SELECT * FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND E.SAL > 1000", 2, {},
       {"EMP IDX_EMP (DEPTNO, SAL) NONUNIQUE INDEX 未作成", "EMP IDX_EMP2 (SAL, DEPTNO) NONUNIQUE INDEX 未作成",
        "DEPT IDX_DEPT (DEPTNO) NONUNIQUE INDEX 未作成"}},
      // Two OR groups, one proposal each, whatever the limit.
      {"SELECT * FROM T WHERE A = 1 OR B = 2", 5, {},
       {"T IDX_T (A) NONUNIQUE INDEX 未作成", "T IDX_T2 (B) NONUNIQUE INDEX 未作成"}},
      // A column named twice gives one name; limit 3 with two names gives two orders.
      {"SELECT * FROM T WHERE A = 1 AND A < 5 AND B = 3", 3, {},
       {"T IDX_T (A, B) NONUNIQUE INDEX 未作成", "T IDX_T2 (B, A) NONUNIQUE INDEX 未作成"}},
      // An unqualified column of both tables goes to the first only.
      {"SELECT * FROM DEPT, EMP WHERE DEPTNO = 10", 2, {}, {"DEPT IDX_DEPT (DEPTNO) NONUNIQUE INDEX 未作成"}},
      // A qualified column is claimed by the table of that name without asking.
      {"SELECT * FROM SCOTT.EMP WHERE EMP.NOSUCH = 1", 1, {}, {"SCOTT.EMP IDX_EMP (NOSUCH) NONUNIQUE INDEX 未作成"}},
      // A parenthesised condition is one token: no proposal.
      {"SELECT * FROM T WHERE (A = 1 OR B = 2)", 2, {}, {}},
      // A name taken by an existing index is skipped.
      {"SELECT * FROM EMP WHERE ENAME = 'X'", 1, {{"EMP", {{"IDX_EMP", "NONUNIQUE INDEX", "SAL", "SCOTT"}}}},
       {"EMP IDX_EMP2 (ENAME) NONUNIQUE INDEX 未作成"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flat(propose(QString::fromUtf8(c.sql), c.limit, c.existing)), c.expected) << c.sql;
  }
}

TEST(IndexProposals, ColumnListsTurnCyclically) {
  EXPECT_EQ(RotatedColumns({"A", "B", "C"}, 2), (QStringList{"A, B", "B, C", "C, A"}));
  EXPECT_EQ(RotatedColumns({"A", "B", "C"}, 1), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(RotatedColumns({"A", "B", "C"}, 5), (QStringList{"A, B, C", "B, C, A", "C, A, B"}));
}

TEST(IndexProposals, NamesAndScripts) {
  const struct {
    const char* in;
    const char* erased;
  } names[] = {{"emp", "EMP"}, {"EMP;", "EMP"}, {"\"Emp\"", "Emp"}, {"\"A\"\"B\"", "A\"B"}, {"\"Emp\";", "Emp"}};
  for (const auto& n : names) EXPECT_EQ(EraseStr(QString::fromUtf8(n.in)), QString::fromUtf8(n.erased)) << n.in;

  EXPECT_EQ(CreateIndexScript("IDX_EMP", "SCOTT.EMP", "DEPTNO, SAL"),
            (QStringList{"CREATE INDEX IDX_EMP", "ON SCOTT.EMP(DEPTNO,SAL)", "/"}));
  EXPECT_EQ(TestCreateIndexSQL("IDX_EMP", "EMP", "SAL"), QStringLiteral("CREATE INDEX IDX_EMP ON EMP(SAL)"));
  // Names of mixed case or with blanks stay one quoted identifier.
  EXPECT_EQ(QuoteNameList("Scott.Emp Tab", u'.', "."), QStringLiteral("\"Scott\".\"Emp\".\"Tab\""));
  EXPECT_EQ(QuoteNameList("\"Emp Tab\"", u'.', "."), QStringLiteral("\"Emp Tab\""));
  EXPECT_EQ(TestDropIndexSQL("Idx_Emp"), QStringLiteral("DROP INDEX \"Idx_Emp\""));

  const struct {
    const char* name;
    int ver;
    bool ok;
  } typed[] = {{"IDX_EMP", 190000, true},
               {"IDX\"; DROP TABLE EMP --", 190000, false},
               {"IDX\nX", 190000, false},
               {"", 190000, false},
               {"IDX_AN_INDEX_NAME_OF_THIRTY_ONE", 110200, false},
               {"IDX_AN_INDEX_NAME_OF_THIRTY_ONE", 120200, true}};
  for (const auto& t : typed) EXPECT_EQ(IsProposalName(QString::fromUtf8(t.name), t.ver), t.ok) << t.name;
}

TEST(IndexProposals, CostResults) {
  EXPECT_EQ(CostDifference(120, 8), QStringLiteral("-112"));
  EXPECT_EQ(CostDifference(8, 8), QStringLiteral(" ±0"));
  EXPECT_EQ(CostDifference(8, 13), QStringLiteral("+5"));
  EXPECT_TRUE(CostReport("120", "8", "-112")
                  .startsWith(QStringLiteral("              【テスト結果】              \r\n\r\n[インデックス作成前]　　120\r\n")));
  EXPECT_TRUE(CostReport("120", "8", "-112").contains(QStringLiteral("\r\n[　 　 　結果      　] 　-112\r\n")));
}

}  // namespace
