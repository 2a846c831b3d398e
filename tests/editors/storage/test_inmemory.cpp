/*
 * Tests InMemoryClauseModel's generated DDL, its column-grid checks and its dialog hand-back, plus
 * the helpers behind the in-memory size estimate. Model tests build a model, call Save, edit the
 * check boxes, combo boxes or grid, and then compare what GetSource appends. The first case shows
 * that an unchanged model yields no statements. Estimate tests feed an ImEstimateInput to
 * ImCalcSize and check the rounding, compression-ratio, row-size and text helpers one by one.
 */
#include <gtest/gtest.h>

#include "editors/storage/imestimate.h"
#include "editors/storage/inmemoryclause.h"
#include "storage_print.h"

namespace kx {
namespace {

// A loaded table S.T with columns C1, C2; nothing in the column store.
InMemoryClauseModel LoadedTable() {
  InMemoryClauseModel m;
  m.objType = TObjectType::TABLE;
  m.schema = "S";
  m.objName = "T";
  m.grdColumn.AddRow({"1", "C1", "未指定", "NUMBER"});
  m.grdColumn.AddRow({"1", "C2", "未指定", "VARCHAR2"});
  // Save fixes the state that later GetSource calls compare against, so a freshly loaded table
  // produces no statements until something is edited.
  m.Save();
  return m;
}

TEST(InMemorySource, SwitchedOnWithCompressionAndPriority) {
  InMemoryClauseModel m = LoadedTable();
  QStringList out;
  m.GetSource(out);
  EXPECT_TRUE(out.isEmpty());  // nothing changed
  m.chkTBLUse.checked = true;
  m.cmbTBLComp.text = "FOR QUERY HIGH";
  m.cmbTBLPriority.text = "HIGH";
  m.GetSource(out);
  // The table clause is one element with its parts joined by CRLF, and it is followed by a
  // separate "/" terminator element.
  EXPECT_EQ(out, QStringList({"ALTER TABLE S.T\r\nINMEMORY\r\nMEMCOMPRESS FOR QUERY HIGH\r\nPRIORITY HIGH", "/"}));
}

TEST(InMemorySource, ClearingAColumnsUseCell) {
  InMemoryClauseModel m = LoadedTable();
  m.chkTBLUse.checked = m.chkCOLUse.checked = true;
  m.cmbTBLComp.text = "FOR QUERY LOW";
  // Saving here makes the grid edits below the only changes, yet the expected output still repeats
  // the saved table clause ahead of the column clause.
  m.Save();
  m.grdColumn.SetCell(0, imcUse, "");
  m.grdColumn.SetCell(0, imcComp, "NO INMEMORY");
  QStringList out;
  m.GetSource(out);
  // The column clause is its own element and names the column in parentheses, placed between the
  // table clause and the "/".
  EXPECT_EQ(out, QStringList({"ALTER TABLE S.T\r\nINMEMORY\r\nMEMCOMPRESS FOR QUERY LOW", "NO INMEMORY(C1)", "/"}));
}

TEST(InMemorySource, InlineCreateWithColumnClauses) {
  InMemoryClauseModel m = LoadedTable();
  m.chkTBLUse.checked = m.chkCOLUse.checked = true;
  m.cmbTBLComp.text = "FOR QUERY LOW";
  m.grdColumn.SetCell(0, imcUse, "");
  m.grdColumn.SetCell(0, imcComp, "NO INMEMORY");
  // C2 keeps its use cell from LoadedTable, so it gets INMEMORY with its own MEMCOMPRESS, while
  // the emptied C1 gets NO INMEMORY.
  m.grdColumn.SetCell(1, imcComp, "FOR CAPACITY HIGH");
  // With newObj and force set, the fragments carry no ALTER header and no "/", and each column
  // clause is a separate element.
  m.newObj = true;
  m.force = true;
  QStringList out;
  m.GetSource(out);
  EXPECT_EQ(out, QStringList({"INMEMORY\r\nMEMCOMPRESS FOR QUERY LOW", "NO INMEMORY(C1)",
                              "INMEMORY MEMCOMPRESS FOR CAPACITY HIGH(C2)"}));
}

TEST(InMemorySource, TablespacePartitionAndVersionGate) {
  InMemoryClauseModel t;
  t.objType = TObjectType::TABLESPACE;
  t.objName = "TS";
  // For a tablespace the header has no schema prefix, and the clause becomes DEFAULT INMEMORY.
  t.Save();
  t.chkTBLUse.checked = true;
  t.cmbTBLComp.text = "FOR CAPACITY LOW";
  QStringList out;
  t.GetSource(out);
  EXPECT_EQ(out, QStringList({"ALTER TABLESPACE TS\r\nDEFAULT INMEMORY\r\nMEMCOMPRESS FOR CAPACITY LOW", "/"}));

  InMemoryClauseModel p;
  p.objType = TObjectType::PARTITION;
  p.Save();
  p.chkTBLUse.checked = true;
  p.cmbTBLPriority.text = "CRITICAL";
  // A forced partition fragment has no header and starts with a bare CRLF.
  p.force = true;
  out.clear();
  p.GetSource(out);
  EXPECT_EQ(out, QStringList({"\r\nINMEMORY\r\nPRIORITY CRITICAL"}));
  p.force = false;
  // DialogResult still returns the clause with force cleared, and its sSQL adds a trailing CRLF
  // that GetSource does not.
  const GTIMPTInf inf = p.DialogResult();
  EXPECT_TRUE(inf.bUsed);
  EXPECT_EQ(inf.sPri, "CRITICAL");
  EXPECT_EQ(inf.sSQL, "\r\nINMEMORY\r\nPRIORITY CRITICAL\r\n");
  // Splitting drops the empty first and last pieces and indents each sub-option by four spaces.
  EXPECT_EQ(SplitInMemoryClause(inf.sSQL), QStringList({"INMEMORY", "    PRIORITY CRITICAL"}));

  InMemoryClauseModel old = LoadedTable();
  // With this dbVerEx value, switching use on yields no statements at all.
  old.dbVerEx = 12010001;
  old.chkTBLUse.checked = true;
  out.clear();
  old.GetSource(out);
  EXPECT_TRUE(out.isEmpty());
}

TEST(InMemorySource, SwitchedOffAndForcedOff) {
  InMemoryClauseModel m = LoadedTable();
  m.chkTBLUse.checked = true;
  m.Save();
  m.chkTBLUse.checked = false;
  QStringList out;
  m.GetSource(out);
  // Unchecking use after saving it checked produces NO INMEMORY on its own.
  EXPECT_EQ(out, QStringList({"ALTER TABLE S.T\r\nNO INMEMORY", "/"}));
  m.newObj = true;
  m.force = true;
  out.clear();
  m.GetSource(out);
  // The existing comment is borne out here: with newObj and force set, unchecked use emits
  // nothing.
  EXPECT_TRUE(out.isEmpty());  // a CREATE statement carries no NO INMEMORY
}

TEST(InMemoryCheck, ColumnGridMessages) {
  InMemoryClauseModel m = LoadedTable();
  m.chkCOLUse.checked = true;
  EXPECT_TRUE(m.Check({"C1", "C2"}).ok);
  // Check takes the defined column names; C2 is in the grid but not in this list, so the check
  // fails.
  EXPECT_EQ(m.Check({"C1"}).message, "未定義の項目名が使用されています。");
  m.grdColumn.SetCell(1, imcName, "C1");
  const StorageCheckResult dup = m.Check({"C1"});
  EXPECT_EQ(dup.message, "項目名が重複しています。");
  // The reported row is the later duplicate (index 1), not the first use of C1.
  EXPECT_EQ(dup.row, 1);
  m.grdColumn.SetCell(1, imcName, "C2");
  m.grdColumn.SetCell(1, imcComp, "");
  const StorageCheckResult comp = m.Check({"C1", "C2"});
  EXPECT_EQ(comp.message, "列情報の圧縮方法を指定して下さい。");
  EXPECT_EQ(comp.col, int(imcComp));
}

// ---- size estimate ----

ImEstimateInput WorkedExample() {
  ImEstimateInput in;
  // Each column entry is a use flag, a name, a type and a length string.
  in.columns = {{true, "", "NUMBER", "10"}, {true, "", "VARCHAR2", "100"}};
  in.tableComp = "未指定";
  in.recCount = "10000";
  in.dataPercent = 40;
  in.pctFree = 10;
  in.iniTrans = 1;
  in.blockSize = 8192;
  return in;
}

TEST(InMemoryEstimate, WorkedExample) {
  const ImEstimateResult r = ImCalcSize(WorkedExample());
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  EXPECT_EQ(r.rowDataBytes, 126);
  // rowBytes is rowDataBytes plus 5. The cases below show this as 3, plus 1 for each of the two
  // grid columns.
  EXPECT_EQ(r.rowBytes, 131);
  EXPECT_EQ(r.blocks, 182);
  // The total is blocks × blockSize: 182 × 8192 = 1490944. Dividing by 1048576 gives about 1.42,
  // hence "1.42MB".
  EXPECT_EQ(r.totalBytes, 1490944);
  EXPECT_EQ(r.text, "1.42MB");
}

TEST(InMemoryEstimate, RoundingRows) {
  struct LenCase {
    const char* type;
    qint64 len, grid;
  };
  // Lengths snap to a grid. CHAR 149 goes down to 100, 150 goes up to 200, NUMBER 7 becomes 5 and
  // 8 becomes 10, DATE becomes 0, and a -1 VARCHAR2 length maps to 400.
  const LenCase lens[] = {{"CHAR", 149, 100}, {"CHAR", 150, 200}, {"NVARCHAR2", 349, 300}, {"NCHAR", 350, 400},
                          {"VARCHAR2", -1, 400}, {"NUMBER", 7, 5}, {"NUMBER", 8, 10}, {"NUMBER", 18, 20},
                          {"DATE", 7, 0}, {"CLOB", 4000, 4000}};
  for (const LenCase& c : lens) EXPECT_EQ(ImRoundDataLen(c.type, c.len), c.grid) << c.type << " " << c.len;
  // Counts below 15000 give 10000 and 85000 gives 90000. Anything above 95000 stays at 100000, and
  // so does a negative count.
  const std::pair<qint64, qint64> counts[] = {{0, 10000},      {14999, 10000},  {15000, 20000},   {84999, 80000},
                                              {85000, 90000},  {95000, 100000}, {1000000, 100000}, {-5, 100000}};
  for (const auto& [n, grid] : counts) EXPECT_EQ(ImRoundRecCount(n), grid) << n;
  EXPECT_EQ(ImRoundUp(2.0), 2);
  EXPECT_EQ(ImRoundUp(2.01), 3);
  // ImRoundUp(-2.5) is expected to give -1, not the ceiling -2.
  EXPECT_EQ(ImRoundUp(-2.5), -1);
  EXPECT_EQ(ImSizeText(10240.0 * 1048576.0), "10.00GB");
  EXPECT_EQ(ImSizeText(10240000.0 * 1048576.0), "9.77TB");  // the TB form starts at 10240000 MB
  EXPECT_EQ(ImSizeText(0), "0.00MB");
  // Sizes are shown with thousands separators and two decimals, and switch to GB and then TB at
  // the thresholds tested.
  EXPECT_EQ(ImSizeText(1536.0 * 1048576.0), "1,536.00MB");
}

TEST(InMemoryEstimate, RatesAndFallbacks) {
  // A ratio is found only at exact compression/type/length/count points: the same VARCHAR2
  // query-low case gives 0.97 at 10000 rows but 1.0 at 20000.
  EXPECT_DOUBLE_EQ(ImCompRate("FOR DML", "NUMBER", 12, 44000), 8.29);
  EXPECT_DOUBLE_EQ(ImCompRate("FOR CAPACITY HIGH", "NVARCHAR2", 500, 100000), 0.35);
  EXPECT_DOUBLE_EQ(ImCompRate("FOR QUERY HIGH", "CHAR", 120, 20000), 1.41);
  EXPECT_DOUBLE_EQ(ImCompRate("FOR QUERY LOW", "VARCHAR2", 100, 10000), 0.97);
  // Not among the known ratios, or not a known kind: 1.0.
  EXPECT_DOUBLE_EQ(ImCompRate("FOR QUERY LOW", "VARCHAR2", 100, 20000), 1.0);
  EXPECT_DOUBLE_EQ(ImCompRate("FOR DML", "CHAR", 300, 10000), 1.0);
  EXPECT_DOUBLE_EQ(ImCompRate("BASIC", "NUMBER", 10, 10000), 1.0);
  EXPECT_DOUBLE_EQ(ImCompRate("FOR DML", "CLOB", 10, 10000), 1.0);
}

TEST(InMemoryEstimate, RowBytesByType) {
  ImEstimateInput in;
  in.tableComp = "BASIC";  // every ratio 1.0
  in.dataPercent = 50;
  struct Case {
    const char* type;
    const char* len;
    qint64 bytes;
  };
  // With dataPercent 50, CHAR 11 gives 6 bytes while NCHAR 11 gives 11. A length written as "100
  // CHAR" gives 0.
  const Case cases[] = {{"NUMBER", "", 19},       {"FLOAT", "10,2", 11},     {"CHAR", "11", 6},
                        {"NCHAR", "11", 11},      {"RAW", "16", 16},         {"VARCHAR2", "11", 5},
                        {"NVARCHAR2", "3", 3},    {"LONG", "0", 1024},       {"DATE", "7", 7},
                        {"TIMESTAMP(6) WITH TIME ZONE", "13", 7},            {"CLOB", "4000", 1},
                        {"VARCHAR2", "100 CHAR", 0}};
  for (const Case& c : cases) {
    in.columns = {{true, "", c.type, c.len}};
    qint64 bytes = -1;
    ASSERT_TRUE(ImRowDataSize(in, 10000, bytes)) << c.type;
    EXPECT_EQ(bytes, c.bytes) << c.type << " " << c.len;
  }
  // A non-numeric length makes ImRowDataSize return false.
  in.columns = {{true, "", "NUMBER", "ab"}};
  qint64 bytes = 0;
  EXPECT_FALSE(ImRowDataSize(in, 10000, bytes));
}

TEST(InMemoryEstimate, EdgesAndErrors) {
  ImEstimateInput in = WorkedExample();
  in.columns.clear();
  ImEstimateResult r = ImCalcSize(in);
  // With no columns, rowBytes is the fixed 3-byte overhead.
  EXPECT_EQ(r.rowBytes, 3);

  in = WorkedExample();
  in.columnLevel = true;
  for (auto& c : in.columns) c.use = false;
  r = ImCalcSize(in);
  EXPECT_EQ(r.rowDataBytes, 0);
  // Columns with use cleared add no data bytes but still add their 1-byte overhead each, giving 3
  // + 2.
  EXPECT_EQ(r.rowBytes, 5);  // S still counts both columns

  in = WorkedExample();
  in.recCount = "0";
  r = ImCalcSize(in);
  EXPECT_TRUE(r.ok);
  // A zero row count is valid and formats as "0.00MB".
  EXPECT_EQ(r.text, "0.00MB");

  in = WorkedExample();
  in.recCount = "12.5";
  // A fractional record count is rejected.
  EXPECT_FALSE(ImCalcSize(in).ok);

  in = WorkedExample();
  in.pctFree = 100;
  r = ImCalcSize(in);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "PCTFREEは0～99の範囲で指定して下さい。");

  // A row longer than a block's usable space: blocks per row times rows.
  in = WorkedExample();
  in.columns = {{true, "", "LONG", ""}, {true, "", "LONG", ""}, {true, "", "LONG", ""}, {true, "", "LONG", ""},
                {true, "", "LONG", ""}, {true, "", "LONG", ""}, {true, "", "LONG", ""}, {true, "", "LONG", ""}};
  r = ImCalcSize(in);
  // Eight LONG columns of 1024 bytes plus 8 overhead bytes plus 3 exceed an 8192 block, so each
  // row needs two blocks.
  EXPECT_EQ(r.rowBytes, 8 * 1024 + 8 + 3);
  EXPECT_EQ(r.blocks, 2 * 10000);

  // 64-bit totals: three billion rows.
  in = WorkedExample();
  in.recCount = "3000000000";
  r = ImCalcSize(in);
  EXPECT_TRUE(r.ok);
  // Three billion rows must push totalBytes past 2^32, which checks that the sizes are computed in
  // 64 bits.
  EXPECT_GT(r.totalBytes, qint64(4294967296));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(InMemoryDialog, ClauseTextHandedBack) {
  struct Case {
    bool newObj, use;
    const char* pri;
    const char* dup;
    const char* sql;
  };
  // In DialogResult, newObj drops the leading CRLF and 未指定 priority or duplicate values are left
  // out. Unchecked use returns an empty sSQL and an empty sComp.
  const Case cases[] = {
      {true, true, "未指定", "未指定", "INMEMORY\r\n"},
      {false, true, "未指定", "未指定", "\r\nINMEMORY\r\n"},
      {true, true, "HIGH", "DUPLICATE ALL", "INMEMORY\r\nPRIORITY HIGH\r\nDUPLICATE ALL\r\n"},
      {false, false, "HIGH", "未指定", ""},
  };
  for (const Case& c : cases) {
    InMemoryClauseModel p;
    p.objType = TObjectType::PARTITION;
    p.newObj = c.newObj;
    p.Save();
    p.chkTBLUse.checked = c.use;
    p.cmbTBLPriority.text = c.pri;
    p.cmbTBLDuplicate.text = c.dup;
    const GTIMPTInf inf = p.DialogResult();
    EXPECT_EQ(inf.bUsed, c.use);
    EXPECT_EQ(inf.sSQL, c.sql) << c.pri << c.newObj;
    EXPECT_EQ(inf.sComp, c.use ? "未指定" : "");
  }
}

}  // namespace
}  // namespace kx
