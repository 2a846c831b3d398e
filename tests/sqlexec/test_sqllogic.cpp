// Bind values kept per name, the history files, the plan tree and the
// block runner of the DDL execution window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "sqlexec/bindvars.h"
#include "sqlexec/ddlrun.h"
#include "sqlexec/plantree.h"
#include "sqlexec/sqlhistory.h"

using namespace kx;
using namespace kx::sqlexec;

namespace {

// --- binds ------------------------------------------------------------------

TEST(BindStore, TwoStatementsWithDifferentNamesBothRunOnTheSecondTry) {
  BindStore b;
  EXPECT_TRUE(b.Prepare({"A"}));    // first run stops at the first statement
  b.SetValue("A", "1");
  EXPECT_FALSE(b.Prepare({"A"}));   // second run: the first statement runs
  EXPECT_TRUE(b.Prepare({"B"}));    // and stops at the second
  b.SetValue("B", "2");
  EXPECT_FALSE(b.Prepare({"A"}));   // third run: both run
  EXPECT_FALSE(b.Prepare({"B"}));
  EXPECT_EQ(b.Value("A").value, QStringLiteral("1"));
  EXPECT_EQ(b.Value("B").value, QStringLiteral("2"));
}

TEST(BindStore, NamesCompareExactly) {
  BindStore b;
  b.Prepare({"X"});
  EXPECT_TRUE(b.Prepare({"x"}));
}

TEST(BindStore, BindsAsInOutWithRoomForLongValues) {
  BindStore b;
  b.Prepare({"X", "Y", "Z"});
  b.SetValue("X", QString(300, 'a'));
  b.SetValue("Y", "abc");
  b.SetType("Y", "VARCHAR2");
  db::Params ps;
  ps.add("X");
  ps.add("Y");
  ps.add("Z");
  b.Bind(ps);
  EXPECT_EQ(ps[0].paramType(), db::ParamType::ptInputOutput);
  EXPECT_EQ(ps[0].dataType(), db::FieldType::ftWideString);
  EXPECT_GE(ps[0].size(), 4001);
  EXPECT_EQ(ps[1].dataType(), db::FieldType::ftString);
  EXPECT_EQ(ps[1].asString(), QStringLiteral("abc"));
  EXPECT_EQ(ps[2].asString(), QString());
  EXPECT_EQ(BindStore::BindSize(QString(5000, 'x')), 5001);
  EXPECT_EQ(BindStore::TypeItems().size(), 5);
  EXPECT_TRUE(BindStore::TypeItems().first().isEmpty());
}

TEST(BindStore, ReadBackKeepsLongOutValues) {
  BindStore b;
  b.Prepare({"OUTV"});
  db::Params ps;
  ps.add("OUTV").setAsString(QString(4000, 'z'));
  b.ReadBack(ps);
  EXPECT_EQ(b.Value("OUTV").value.size(), 4000);
}

// --- history files ----------------------------------------------------------

class HistoryFiles : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString folder() const { return dir.path() + "/hist/"; }
  QString read(const QString& name) const {
    QFile f(folder() + name);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return QString::fromUtf8(f.readAll());
  }
};

TEST_F(HistoryFiles, LimitThreeKeepsTheNewestThree) {
  QStringList list;
  EXPECT_EQ(RecordHistory(list, folder(), 3, "A"), QStringLiteral("SQLLOG1.SQL"));
  EXPECT_EQ(RecordHistory(list, folder(), 3, "B"), QStringLiteral("SQLLOG2.SQL"));
  EXPECT_EQ(RecordHistory(list, folder(), 3, "C"), QStringLiteral("SQLLOG3.SQL"));
  EXPECT_EQ(list, (QStringList{"SQLLOG3.SQL", "SQLLOG2.SQL", "SQLLOG1.SQL"}));
  EXPECT_EQ(RecordHistory(list, folder(), 3, "D"), QStringLiteral("SQLLOG1.SQL"));
  EXPECT_EQ(list, (QStringList{"SQLLOG1.SQL", "SQLLOG3.SQL", "SQLLOG2.SQL"}));
  EXPECT_EQ(read("SQLLOG1.SQL"), QStringLiteral("D"));
  EXPECT_EQ(read("SQLLOG.IDX"), QString::fromUtf8("\xEF\xBB\xBFSQLLOG1.SQL\r\nSQLLOG3.SQL\r\nSQLLOG2.SQL\r\n"));
  const auto perms = QFileInfo(folder() + "SQLLOG1.SQL").permissions();
  EXPECT_EQ(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
  EXPECT_EQ(QFileInfo(folder() + "SQLLOG.IDX").permissions() & QFileDevice::ReadOther, 0);
}

TEST_F(HistoryFiles, LoweredLimitStillRecordsAndDropsOnlyWhatItMust) {
  // Limit lowered from 5 to 3: the oldest entries hold 1..3 too.
  QStringList list = {"SQLLOG1.SQL", "SQLLOG2.SQL", "SQLLOG3.SQL", "SQLLOG4.SQL", "SQLLOG5.SQL"};
  EXPECT_EQ(RecordHistory(list, folder(), 3, "N"), QStringLiteral("SQLLOG3.SQL"));
  EXPECT_EQ(list, (QStringList{"SQLLOG3.SQL", "SQLLOG1.SQL", "SQLLOG2.SQL"}));
  // Spec case: the last line frees a number; the list keeps its length.
  QStringList list2 = {"SQLLOG5.SQL", "SQLLOG4.SQL", "SQLLOG3.SQL", "SQLLOG2.SQL", "SQLLOG1.SQL"};
  EXPECT_EQ(RecordHistory(list2, folder(), 3, "M"), QStringLiteral("SQLLOG1.SQL"));
  EXPECT_EQ(list2.size(), 5);
}

TEST_F(HistoryFiles, PasswordsAreStoredMasked) {
  QStringList list;
  const QString name = RecordHistory(list, folder(), 5,
                                     "CREATE USER x IDENTIFIED BY secret\r\n/\r\nCONNECT x/s3cret@db\r\n");
  ASSERT_FALSE(name.isEmpty());
  EXPECT_EQ(read(name), QStringLiteral("CREATE USER x IDENTIFIED BY ********\r\n/\r\nCONNECT x/********@db\r\n"));
}

TEST_F(HistoryFiles, LimitZeroRecordsNothing) {
  QStringList list = {"SQLLOG1.SQL"};
  EXPECT_TRUE(RecordHistory(list, folder(), 0, "X").isEmpty());
  EXPECT_EQ(list.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(folder() + "SQLLOG.IDX"));
}

TEST_F(HistoryFiles, IndexLinesOutsideTheProgramsFormAreRefused) {
  EXPECT_EQ(ValidHistoryLines({"SQLLOG1.SQL", "../../etc/passwd", "SQLLOG2.SQL/../x", "SQLLOGX.SQL", "SQLLOG12.SQL"}),
            (QStringList{"SQLLOG1.SQL", "SQLLOG12.SQL"}));
  EXPECT_EQ(ValidFavoriteLines({"SQLLOGF7.SQL  name ", "../SQLLOGF1.SQL x", "/tmp/SQLLOGF1.SQL x"}),
            QStringList{"SQLLOGF7.SQL  name "});
  QString text;
  EXPECT_FALSE(ReadEntryText(folder(), "../secret", &text));
}

TEST_F(HistoryFiles, FavouriteLineParts) {
  const QString line = "SQLLOGF7.SQL  my query ";
  EXPECT_EQ(FavoriteFilePart(line), QStringLiteral("SQLLOGF7.SQL"));
  EXPECT_EQ(FavoriteDisplayName(line), QStringLiteral("my query"));
  EXPECT_EQ(FreeFavoriteNumber({"SQLLOGF1.SQL a", "SQLLOGF11.SQL b"}), 2);
  EXPECT_EQ(FreeFavoriteNumber({"SQLLOGF11.SQL b"}), 1);
}

TEST_F(HistoryFiles, EntriesReadWithOrWithoutByteOrderMark) {
  QDir().mkpath(folder());
  WriteUserFile(folder() + "SQLLOG1.SQL", "\xEF\xBB\xBFSELECT 1");
  WriteUserFile(folder() + "SQLLOG2.SQL", "SELECT 2");
  QString t;
  ASSERT_TRUE(ReadEntryText(folder(), "SQLLOG1.SQL", &t));
  EXPECT_EQ(t, QStringLiteral("SELECT 1"));
  ASSERT_TRUE(ReadEntryText(folder(), "SQLLOG2.SQL", &t));
  EXPECT_EQ(t, QStringLiteral("SELECT 2"));
  EXPECT_FALSE(ReadEntryText(folder(), "SQLLOG3.SQL", &t));
}

// --- plan tree ---------------------------------------------------------------

TEST(PlanTree, DepthsGiveTheTree) {
  std::vector<PlanRow> rows;
  for (int d : {0, 1, 2, 2, 1}) {
    PlanRow r;
    r.depth = d;
    r.operation = "OP" + QString::number(rows.size());
    rows.push_back(r);
  }
  const auto n = BuildPlanTree(rows);
  ASSERT_EQ(n.size(), 5u);
  EXPECT_EQ(n[0].parent, -1);
  EXPECT_EQ(n[1].parent, 0);
  EXPECT_EQ(n[2].parent, 1);
  EXPECT_EQ(n[3].parent, 1);
  EXPECT_EQ(n[4].parent, 0);
  EXPECT_EQ(n[3].level, 2);
  EXPECT_EQ(n[4].level, 1);
}

TEST(PlanTree, NodeTexts) {
  PlanRow root;
  root.operation = "SELECT STATEMENT";
  root.optimizer = "ALL_ROWS";
  root.cost = "3";
  PlanRow child;
  child.depth = 1;
  child.operation = "TABLE ACCESS";
  child.options = "FULL";
  child.objectOwner = "SCOTT";
  child.objectName = "EMP";
  PlanRow noOwner = child;
  noOwner.objectOwner.clear();
  const auto n = BuildPlanTree({root, child, noOwner});
  EXPECT_EQ(n[0].object, QStringLiteral("OPTIMIZER_MODE = ALL_ROWS"));
  EXPECT_EQ(n[1].text, QStringLiteral("TABLE ACCESS FULL"));
  EXPECT_EQ(n[1].object, QStringLiteral("SCOTT.EMP"));
  EXPECT_EQ(n[2].object, QStringLiteral("EMP"));
  EXPECT_EQ(PlanCopyLine(n[0], "\t"), QStringLiteral("SELECT STATEMENT \tOPTIMIZER_MODE = ALL_ROWS\t3\t"));
  PlanNode deep = n[1];
  deep.level = 2;
  EXPECT_TRUE(PlanCopyLine(deep, "\t").startsWith(QStringLiteral("    ┗TABLE ACCESS FULL\t")));
}

TEST(PlanTree, PlanTableNameIsValidatedAndQuoted) {
  EXPECT_EQ(PlanTableSql("PLAN_TABLE"), QStringLiteral("PLAN_TABLE"));
  EXPECT_EQ(PlanTableSql("scott.plan_table"), QStringLiteral("SCOTT.PLAN_TABLE"));
  EXPECT_EQ(PlanTableSql("\"My Plan\""), QStringLiteral("\"My Plan\""));
  EXPECT_TRUE(PlanTableSql("PLAN_TABLE WHERE 1=1; DROP TABLE X").isEmpty());
  EXPECT_TRUE(PlanTableSql("A.B.C").isEmpty());
  EXPECT_TRUE(PlanTableSql("").isEmpty());
  EXPECT_EQ(ExplainPlanSql("PLAN_TABLE", "O'X", "SELECT 1 FROM DUAL"),
            QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = 'O''X' INTO PLAN_TABLE FOR SELECT 1 FROM DUAL"));
  EXPECT_TRUE(PlanQuerySql("PLAN_TABLE", true).contains("COST, BYTES, OPTIMIZER FROM PLAN_TABLE START WITH ID = 0 AND STATEMENT_ID = :ID"));
  EXPECT_TRUE(StatisticsSql().contains("A.SID = :SID"));
}

// --- DDL block runner --------------------------------------------------------

struct DdlHarness {
  QStringList log;
  QStringList executed;
  bool stop = true;
  DdlBlockRun run;
  explicit DdlHarness(const QString& failing) {
    run.execute = [this, failing](const QString& text) {
      executed << text;
      if (text.contains(failing)) throw db::EOCINativeException(942, "ORA-00942: table or view does not exist");
    };
    run.log = [this](const QString& l) { log << l; };
    run.stopOnError = [this] { return stop; };
  }
};

const QStringList kThreeBlocks = {"CREATE TABLE A (X NUMBER)", "/", "CREATE INDEX B ON MISSING (X)", "/",
                                  "CREATE TABLE C (X NUMBER)", "/"};

TEST(DdlBlockRun, StopBoxTickedStopsAndKeepsTheRest) {
  DdlHarness h("MISSING");
  QStringList sql = kThreeBlocks;
  EXPECT_EQ(h.run.Run(sql), DdlBlockRun::StoppedOnError);
  EXPECT_EQ(h.run.failures(), 1);
  EXPECT_EQ(sql, (QStringList{"CREATE TABLE C (X NUMBER)", "/"}));
  EXPECT_EQ(h.log, (QStringList{"CREATE TABLE A (X NUMBER)", "《正常終了》", "", "CREATE INDEX B ON MISSING (X)",
                                "《エラー》", "ORA-00942: table or view does not exist", ""}));
  // Resuming runs the third block; the count covers the whole run.
  EXPECT_EQ(h.run.Run(sql), DdlBlockRun::Finished);
  EXPECT_EQ(h.log.mid(7), (QStringList{"CREATE TABLE C (X NUMBER)", "《正常終了》", "", "スクリプト実行が完了しました。",
                                       "エラー: 1 件"}));
  EXPECT_TRUE(sql.isEmpty());
}

TEST(DdlBlockRun, StopBoxUntickedTriesEveryBlockAndCounts) {
  DdlHarness h("MISSING");
  h.stop = false;
  QStringList sql = kThreeBlocks;
  EXPECT_EQ(h.run.Run(sql), DdlBlockRun::Finished);
  EXPECT_EQ(h.run.failures(), 1);
  EXPECT_EQ(h.executed.size(), 3);
  EXPECT_EQ(h.log.last(), QStringLiteral("エラー: 1 件"));
}

TEST(DdlBlockRun, SeparatorsAndEmptyBlocks) {
  DdlHarness h("never");
  QStringList sql = {"/", "/", "A", " /", "/ ", "B", "/", "/", "", "/", "C"};
  EXPECT_EQ(h.run.Run(sql), DdlBlockRun::Finished);
  EXPECT_EQ(h.executed, (QStringList{"A\r\n /\r\n/ \r\nB\r\n", "\r\n", "C\r\n"}));
  EXPECT_EQ(h.log.last(), QStringLiteral("エラー: 0 件"));
}

TEST(DdlBlockRun, PasswordsAreNotEchoed) {
  DdlHarness h("never");
  QStringList sql = {"CREATE USER U IDENTIFIED BY secret1", "/"};
  h.run.Run(sql);
  EXPECT_FALSE(h.log.join("\n").contains("secret1"));
  EXPECT_TRUE(h.executed.first().contains("secret1"));
}

TEST(DdlBlockRun, CancelStartsNoFurtherBlock) {
  DdlHarness h("never");
  int n = 0;
  h.run.cancelRequested = [&n] { return n++ > 0; };
  QStringList sql = kThreeBlocks;
  EXPECT_EQ(h.run.Run(sql), DdlBlockRun::Cancelled);
  EXPECT_EQ(h.executed.size(), 1);
  EXPECT_EQ(sql.size(), 4);
}

}  // namespace
