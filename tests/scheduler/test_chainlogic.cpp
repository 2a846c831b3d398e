// What the chain window and the run dialog decide without widgets: columns
// by server version, cells, the destination split, the grid's checks and the
// block that runs a chain (its call text is DBMS_SCHEDULER.RUN_CHAIN's, PL/SQL
// Packages and Types Reference).
#include <gtest/gtest.h>

#include "jobtesthelpers.h"
#include "scheduler/windows/chainlogic.h"

namespace kx::sched {
namespace {

TEST(ChainLogic, ErrorNumberCheck) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {{"", true},    {"27366", true}, {"-1", true},   {"1.5", true},   {"1-2", true},
                        {"-", true},   {"1..2", false}, {"--1", false}, {"A1", false},   {"1 2", false},
                        {"1.-", true}, {"+1", false}};
  for (const Case& c : cases) EXPECT_EQ(IsErrorNumber(c.text), c.ok) << c.text;
}

TEST(ChainLogic, FailedStateNeedsAnInteger) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {{"1", true, 1},      {"-27366", true, -27366}, {" 42 ", true, 42}, {"", false, 0},
                        {"1.5", false, 0},   {"-", false, 0},          {"1-2", false, 0},  {"2147483648", false, 0},
                        {"-2147483648", true, -2147483647 - 1}};
  for (const Case& c : cases) {
    int v = 0;
    EXPECT_EQ(ChainErrorNumber(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(ChainLogic, StepColumnsByVersion) {
  struct Case {
    int version;
    int columns;
  };
  for (const Case& c : {Case{10020005, 6}, Case{11019999, 6}, Case{11020000, 9}, Case{11020001, 9},
                        Case{11020002, 10}, Case{19000000, 10}}) {
    const QList<ChainColumn> cols = ChainStepColumns(c.version);
    EXPECT_EQ(cols.size(), c.columns) << c.version;
    // Cells always match the columns.
    const QStringList values{"SCOTT", "S1", "SCOTT", "P1", "", "", "SCOTT", "CR1", "\"SCOTT\".\"D1\"",
                             "TRUE", "FALSE", "TRUE", "FALSE", "TRUE"};
    EXPECT_EQ(ChainStepCells(values, c.version).size(), c.columns) << c.version;
  }
  QStringList captions;
  for (const ChainColumn& c : ChainStepColumns(11020002)) captions << c.caption;
  EXPECT_EQ(captions, (QStringList{"名前", "プログラム名", "イベント・スケジュール名", "資格証明", "宛先", "スキップ",
                                   "一時停止", "一時停止:開始前", "リカバリ時に再起動", "失敗時に再起動"}));
  captions.clear();
  for (const ChainColumn& c : ChainStepColumns(11010000)) captions << c.caption;
  EXPECT_EQ(captions, (QStringList{"名前", "プログラム名", "イベント・スケジュール名", "スキップ", "一時停止",
                                   "リカバリ時に再起動"}));
}

TEST(ChainLogic, StepCellsQualifyOnlyNamedTargets) {
  const QStringList values{"SCOTT", "S1", "SCOTT", "P1", "SCOTT", "", "SCOTT", "CR1", "D1",
                           "TRUE",  "FALSE", "TRUE", "FALSE", "TRUE"};
  EXPECT_EQ(ChainStepCells(values, 11020002),
            (QStringList{"S1", "SCOTT.P1", "", "SCOTT.CR1", "D1", "TRUE", "FALSE", "TRUE", "FALSE", "TRUE"}));
  EXPECT_EQ(ChainStepCells(values, 11010000), (QStringList{"S1", "SCOTT.P1", "", "TRUE", "FALSE", "FALSE"}));
}

TEST(ChainLogic, DestinationSplit) {
  struct Case {
    const char* text;
    const char* owner;
    const char* name;
  };
  const Case cases[] = {{"", "", ""},
                        {"DEST1", "", "DEST1"},
                        {"SCOTT.DEST1", "", "SCOTT.DEST1"},  // without quotes: one name
                        {"\"SCOTT\".\"DEST1\"", "SCOTT", "DEST1"},
                        {"\"DEST1\"", "", "DEST1"},
                        {"\"Sc\"\"x\".\"d.1\"", "Sc\"x", "d.1"}};
  for (const Case& c : cases) {
    QString owner = "x", name = "x";
    SplitStepDestination(c.text, owner, name);
    EXPECT_EQ(owner, c.owner) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
  }
}

TEST(ChainLogic, StepTypes) {
  EXPECT_EQ(ChainStepTypeItems(), (QStringList{"プログラム", "イベント・スケジュール", "チェーン"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ChainStepTypeItem(ChainStepTypeWord(i)), i);
  EXPECT_EQ(ChainStepTypeWord(1), "EVENT_SCHEDULE");
  EXPECT_EQ(ChainStepTypeItem("INLINE_EVENT"), -1);
}

TEST(ChainLogic, GridRefusesTheFirstBadCell) {
  struct Case {
    QList<ChainRunRow> rows;
    int row, column;
    const char* message;
  };
  const char* kState = "異なる状態が指定されています。";
  const char* kNumber = "エラー番号が数値ではありません。";
  const Case cases[] = {
      {{{"A", "SUCCEEDED", ""}, {"B", "", ""}, {"C", "FAILED", "1"}}, -1, 0, ""},
      {{{"A", "", ""}, {"B", "DONE", "A1"}}, 1, 1, kState},       // the state before the number
      {{{"A", "", "1..2"}}, 0, 2, kNumber},                        // an empty state's number is still checked
      {{{"A", "SUCCEEDED", "1.5"}}, -1, 0, ""},                    // not sent: the loose check
      {{{"A", "FAILED", "1.5"}}, 0, 2, kNumber},                   // sent: must be an integer
      {{{"A", "FAILED", ""}}, 0, 2, kNumber},
      {{{"A", "FAILED", "1-2"}}, 0, 2, kNumber},
      {{{"A", "FAILED", "-"}}, 0, 2, kNumber},
      {{{"A", "SUCCEEDED", ""}, {"B", "succeeded", ""}}, 1, 1, kState},
  };
  for (const Case& c : cases) {
    const ChainRunRefusal r = CheckChainRunRows(c.rows);
    EXPECT_EQ(r.row, c.row) << c.message;
    if (c.row >= 0) {
      EXPECT_EQ(r.column, c.column);
      EXPECT_EQ(r.message, c.message);
    }
  }
}

TEST(ChainLogic, AttributeEntriesDifferInTheChosenAttributeOnly) {
  using Flag = bool TChainStepInf::*;
  const Flag flags[] = {&TChainStepInf::bSkip, &TChainStepInf::bPause, &TChainStepInf::bPauseBefore,
                        &TChainStepInf::bRestartOnRecovery, &TChainStepInf::bRestartOnFailure};
  for (int item = 0; item < 5; ++item)
    for (const char* value : {"TRUE", "FALSE"}) {
      TChainStepInf n, o;
      ChainAttributeEntries(item, value, "X", "Y", n, o);
      for (int f = 0; f < 5; ++f) {
        if (f == item) {
          EXPECT_EQ(n.*flags[f], QString(value) == "TRUE") << item;
          EXPECT_NE(n.*flags[f], o.*flags[f]) << item;
        } else {
          EXPECT_EQ(n.*flags[f], o.*flags[f]) << item << " " << f;
        }
      }
      EXPECT_TRUE(n.sCreObject.isEmpty() && o.sCreObject.isEmpty() && n.sDesObject.isEmpty());
    }
  TChainStepInf n, o;
  ChainAttributeEntries(5, "TRUE", "SCOTT", "CR1", n, o);
  EXPECT_EQ(n.sCreSchema + "." + n.sCreObject, "SCOTT.CR1");
  EXPECT_EQ(o.sCreSchema, " ");
  EXPECT_EQ(o.sCreObject, " ");
  EXPECT_EQ(n.bSkip, o.bSkip);
  TChainStepInf dn, dold;
  ChainAttributeEntries(6, "", "SCOTT", "D1", dn, dold);
  EXPECT_EQ(dn.sDesObject, "D1");
  EXPECT_EQ(dold.sDesSchema, " ");
  EXPECT_TRUE(dn.sCreObject.isEmpty());
}

TEST(ChainLogic, RunFromTheMiddle) {
  const QList<ChainRunRow> rows{{"A", "SUCCEEDED", ""}, {"B", "", ""}, {"C", "FAILED", "1"}};
  const TStepsInf steps = ChainMiddleSteps(rows);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].sStepName, "A");
  EXPECT_EQ(steps[0].iErrNo, 0);
  EXPECT_EQ(steps[1].sStepName, "C");
  EXPECT_EQ(steps[1].sState, "FAILED");
  EXPECT_EQ(steps[1].iErrNo, 1);

  TRunChainOption o;
  o.sChainSchema = "SCOTT";
  o.sChainName = "KX_CHAIN";
  o.bMiddle = true;
  o.wStepInf = steps;
  const QString sql = ChainRunStatement(o, 19000000);
  EXPECT_TRUE(sql.startsWith("DECLARE wStepList sys.scheduler$_step_type_list; BEGIN ")) << sql.toStdString();
  EXPECT_TRUE(sql.endsWith(" END;"));
  EXPECT_TRUE(sql.contains("'FAILED 1'")) << sql.toStdString();
  EXPECT_TRUE(sql.contains("sys.scheduler$_step_type('A', 'SUCCEEDED')")) << sql.toStdString();
  EXPECT_FALSE(sql.contains("'B'"));
  EXPECT_TRUE(sql.contains("STEP_STATE_LIST => wStepList")) << sql.toStdString();

  // Chosen steps: no declaration, the steps named in order.
  TRunChainOption s;
  s.sChainSchema = "SCOTT";
  s.sChainName = "KX_CHAIN";
  s.bSpecify = true;
  s.wStepInf = {TStepInf{"S2", "", 0}, TStepInf{"S1", "", 0}};
  const QString stepsRun = ChainRunStatement(s, 19000000);
  EXPECT_TRUE(stepsRun.startsWith("BEGIN DBMS_SCHEDULER.RUN_CHAIN(")) << stepsRun.toStdString();
  EXPECT_TRUE(stepsRun.contains(",START_STEPS     => 'S2, S1'")) << stepsRun.toStdString();
}

}  // namespace
}  // namespace kx::sched
