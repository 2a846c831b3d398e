// The comparison's widget-free part: object-list queries, pairing, the
// schema normalisation of generated DDL and the clipboard text.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/xlsx/xlsxbook.h"
#include "tools/compare.h"

using namespace kx::tools;

namespace {

// Each case gives kind codes, the schema choice and the flag, and the exact statement lines
// expected: a plain schema adds an " AND OWNER" line after each ALL_OBJECTS SELECT, while kinds
// with their own view take a separate "WHERE" line on that view's owner column; the all-schemas
// entry adds no owner line at all.
TEST(CompareQuery, KindsAndSchemas) {
  struct Case {
    QList<int> codes;
    QString schema;
    // With the flag set the second case reads DBA_MVIEW_LOGS and DBA_DB_LINKS; without it the
    // third case reads USER_MVIEW_LOGS and ALL_DB_LINKS.
    bool dba;
    QStringList lines;
  } cases[] = {
      {{45, 58},
       "SCOTT",
       false,
       {"SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'", " AND OWNER = 'SCOTT'",
        "UNION ALL", "SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'SEQUENCE'",
        " AND OWNER = 'SCOTT'", "ORDER BY 1, 2, 3"}},
      {{62, 64},
       "(全て)",
       true,
       {"SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER FROM DBA_MVIEW_LOGS ", "UNION ALL",
        "SELECT 'DATABASE LINK', DB_LINK, OWNER FROM DBA_DB_LINKS ", "ORDER BY 1, 2, 3"}},
      {{61, 62, 63, 64},
       "O'NE",
       false,
       {"SELECT 'MATERIALIZED VIEW', MVIEW_NAME, OWNER FROM ALL_MVIEWS ", "WHERE OWNER = 'O''NE'", "UNION ALL",
        "SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER FROM USER_MVIEW_LOGS ", "WHERE LOG_OWNER = 'O''NE'",
        "UNION ALL", "SELECT 'REFRESH GROUP', RNAME, ROWNER FROM ALL_REFRESH ", "WHERE ROWNER = 'O''NE'", "UNION ALL",
        "SELECT 'DATABASE LINK', DB_LINK, OWNER FROM ALL_DB_LINKS ", "WHERE OWNER = 'O''NE'", "ORDER BY 1, 2, 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schema.toStdString());
    // Compared as a list, so every SELECT, owner filter, "UNION ALL" and the closing "ORDER BY 1,
    // 2, 3" is its own entry; the quote in O'NE must come out doubled as 'O''NE'.
    EXPECT_EQ(BuildObjectQuery(c.codes, c.schema, c.dba), c.lines);
  }
  // No kind chosen: all 21, in button order, the library last.
  const QStringList all = BuildObjectQuery({}, "(全て)", false);
  // 21 kinds joined give 20 "UNION ALL" lines, and with no owner lines the second-to-last entry is
  // the last kind's SELECT, just before ORDER BY.
  EXPECT_EQ(all.count("UNION ALL"), 20);
  EXPECT_EQ(all[0], "SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'");
  EXPECT_EQ(all[all.size() - 2], "SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'LIBRARY'");
  EXPECT_EQ(CompKinds().size(), 21);
}

TEST(CompareStripSchema, OnlyWholeQualifiersOutsideLiteralsAndComments) {
  struct Case {
    const char* schema;
    const char* ddl;
    const char* expected;
  } cases[] = {
      {"HR", "SELECT THRESHOLD FROM HR.T", "SELECT THRESHOLD FROM T"},
      {"HR", "CREATE VIEW \"HR\".V AS SELECT hr.T.X, HRX.T.Y FROM hr.T", "CREATE VIEW V AS SELECT T.X, HRX.T.Y FROM T"},
      {"HR", "SELECT 'HR.T' FROM DUAL -- HR.T\nWHERE /* HR.T */ 1=1", "SELECT 'HR.T' FROM DUAL -- HR.T\nWHERE /* HR.T */ 1=1"},
      {"HR", "SELECT q'[it's HR.T]', N'HR.U', 'a''HR.V' FROM HR.W", "SELECT q'[it's HR.T]', N'HR.U', 'a''HR.V' FROM W"},
      // A lower-case quoted name is another schema; a later part is no qualifier.
      {"HR", "SELECT \"hr\".T.A, X.HR.B FROM HR", "SELECT \"hr\".T.A, X.HR.B FROM HR"},
      {"Mixed", "CREATE TABLE \"Mixed\".T (A NUMBER), MIXED.U", "CREATE TABLE T (A NUMBER), MIXED.U"},
      {"SCOTT", "CREATE TABLE SCOTT.EMP_SCOTT (SCOTT_ID NUMBER)", "CREATE TABLE EMP_SCOTT (SCOTT_ID NUMBER)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ddl);
    EXPECT_EQ(StripSchema(QString::fromUtf8(c.schema), QString::fromUtf8(c.ddl)), QString::fromUtf8(c.expected));
  }
}

TEST(ComparePairing, ByNameOrByOwnerInRowOrder) {
  const QList<CompEntry> one{{"A", "EMP", "TABLE"}, {"A", "DEPT", "TABLE"}, {"A", "EMP", "INDEX"}, {"A", "X", "VIEW"}};
  const QList<CompEntry> two{{"B", "DEPT", "TABLE"}, {"B", "EMP", "TABLE"}, {"B", "Y", "VIEW"}, {"A", "X", "VIEW"}};
  // Without the owner flag, entries pair on name and type: EMP as INDEX (list 1, index 2) finds no
  // partner although list 2 has EMP as TABLE, and Y stays alone in list 2.
  const CompPairing byName = PairObjects(one, two, false);
  // Pairs in list 1 from last to first; one-sided entries likewise per list.
  EXPECT_EQ(byName.pairs, (QList<QPair<int, int>>{{3, 3}, {1, 0}, {0, 1}}));
  EXPECT_EQ(byName.only1, (QList<int>{2}));
  EXPECT_EQ(byName.only2, (QList<int>{2}));
  // With the flag the owner must match too, so only A.X as VIEW pairs and every other entry comes
  // back one-sided, counting down from index 2.
  const CompPairing byOwner = PairObjects(one, two, true);
  EXPECT_EQ(byOwner.pairs, (QList<QPair<int, int>>{{3, 3}}));
  EXPECT_EQ(byOwner.only1, (QList<int>{2, 1, 0}));
  EXPECT_EQ(byOwner.only2, (QList<int>{2, 1, 0}));
  // Names are compared exactly: case counts.
  EXPECT_TRUE(PairObjects({{"A", "emp", "TABLE"}}, {{"B", "EMP", "TABLE"}}, false).pairs.isEmpty());
}

TEST(CompareOutput, ClipboardAndWorkbookAreTextWithoutLineBreaks) {
  const QList<CompRow> rows{{45, "EMP", "SCOTT", "TABLE", "内容一致"},
                            {47, "=1+1", "SCOTT", "VIEW", "内容不一致 (比較先１: ORA-00942:\r\nx)"}};
  // The code is not written; fields are tab-joined, each row ends in CRLF, and the CRLF inside the
  // second result becomes one space, so "ORA-00942:\r\nx" reads "ORA-00942: x".
  EXPECT_EQ(ClipboardText(rows, false),
            "EMP\tSCOTT\tTABLE\t内容一致\r\n=1+1\tSCOTT\tVIEW\t内容不一致 (比較先１: ORA-00942: x)\r\n");
  // The true flag switches the separator to commas; section takes only the first row.
  EXPECT_EQ(ClipboardText(rows, true).section("\r\n", 0, 0), "EMP,SCOTT,TABLE,内容一致");
  QTemporaryDir dir;
  const QString path = dir.path() + "/c.xlsx";
  // Read back through ReadSheet: row 1 holds the headers, so the second data row lands in row 3.
  WriteCompWorkbook(path, rows);
  const auto cells = kx::xlsx::ReadSheet(path);
  EXPECT_EQ(cells.value("A1").text, "オブジェクト名");
  EXPECT_EQ(cells.value("D1").text, "比較結果");
  EXPECT_EQ(cells.value("A3").text, "=1+1");
  // "=1+1" is stored as a text cell, not a formula, and A4 is absent, proving only the two rows
  // were written.
  EXPECT_EQ(cells.value("A3").kind, kx::xlsx::CellValue::Text);
  EXPECT_EQ(cells.value("D3").text, "内容不一致 (比較先１: ORA-00942: x)");
  EXPECT_FALSE(cells.contains("A4"));
}

}  // namespace
