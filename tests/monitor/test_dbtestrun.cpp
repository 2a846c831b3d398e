// The load test's command import and script output, the text a worker sends,
// and the run driven through both timers' ticks on a fake clock.
#include <gtest/gtest.h>

#include "monitor/dbtestrun.h"

using namespace kx::monitor::dbtest;

namespace {

TEST(DBTestCommands, ScriptImport) {
  // A query ending in ";", a line "/", a one-line block: two commands.
  EXPECT_EQ(ReadScriptCommands(QStringLiteral("SELECT * FROM EMP;\r\n/\r\nBEGIN NULL; END;\r\n")),
            QStringList({QStringLiteral("SELECT * FROM EMP;"), QStringLiteral("BEGIN NULL; END;")}));
  // " / " closes too; runs of "/" add nothing; blank lines inside stay.
  EXPECT_EQ(ReadScriptCommands(QStringLiteral("UPDATE T\n\nSET A = 1\n / \n/\n/\nSELECT 1 FROM DUAL")),
            QStringList({QStringLiteral("UPDATE T\r\n\r\nSET A = 1"), QStringLiteral("SELECT 1 FROM DUAL")}));
  EXPECT_TRUE(ReadScriptCommands(QStringLiteral("\n  \n/\n")).isEmpty());
  EXPECT_TRUE(ReadScriptCommands(QString()).isEmpty());
}

TEST(DBTestCommands, TraceImport) {
  const QString trc = QStringLiteral(
      "*** 2026-12-14\n=====================\nPARSING IN CURSOR #1 len=20 dep=0\nSELECT *\nFROM DEPT\nEND OF STMT\n"
      "PARSE #1:c=0\n=====================\nPARSE ERROR #2\nxx\n=====================\n"
      "PARSING IN CURSOR #3 len=8\nCOMMIT");
  EXPECT_EQ(ReadTraceCommands(trc), QStringList({QStringLiteral("SELECT *\r\nFROM DEPT"), QStringLiteral("COMMIT")}));
}

TEST(DBTestCommands, WhatWorkersSendAndTheScript) {
  struct Case {
    const char* cell;
    const char* sent;
  } cases[] = {
      {"SELECT * FROM EMP;", "SELECT * FROM EMP"},
      {"UPDATE EMP SET SAL = SAL\r\n/", "UPDATE EMP SET SAL = SAL"},
      {"DELETE FROM T;\r\n/\r\n", "DELETE FROM T"},
      // A block keeps its final ";" or it would not compile.
      {"BEGIN\r\n  NULL;\r\nEND;\r\n/", "BEGIN\r\n  NULL;\r\nEND;"},
      {"declare x number; begin x := 1; end;", "declare x number; begin x := 1; end;"},
      {"CREATE OR REPLACE PROCEDURE P IS BEGIN NULL; END;", "CREATE OR REPLACE PROCEDURE P IS BEGIN NULL; END;"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandToRun(QString::fromUtf8(c.cell)), QString::fromUtf8(c.sent)) << c.cell;
  EXPECT_EQ(ScriptOutput({QStringLiteral("SELECT 1 FROM DUAL;"), QStringLiteral("/"), QStringLiteral(" "),
                          QStringLiteral("BEGIN NULL; END;"), QStringLiteral("UPDATE T\nSET A = 1")}),
            QStringLiteral("SELECT 1 FROM DUAL\r\n/\r\nBEGIN NULL; END;\r\n/\r\nUPDATE T\r\nSET A = 1\r\n/\r\n"));
}

TEST(DBTestCommands, SystemStatistics) {
  EXPECT_EQ(RoundHalfEven(QStringLiteral("2.5")), QStringLiteral("2"));
  EXPECT_EQ(RoundHalfEven(QStringLiteral("3.5")), QStringLiteral("4"));
  EXPECT_EQ(RoundHalfEven(QStringLiteral("1233.49")), QStringLiteral("1233"));
  EXPECT_EQ(RoundHalfEven(QStringLiteral("abc")), QStringLiteral("abc"));
  EXPECT_FALSE(AuxStatDescription(QStringLiteral("CPUSPEEDNW")).isEmpty());
  EXPECT_TRUE(AuxStatDescription(QStringLiteral("MBRC")).isEmpty());
}

// A run with a clock the test moves and workers that only record their start.
class DBTestClock : public ::testing::Test {
 protected:
  void SetUp() override {
    run.Tick = [this] { return now; };
    run.StartWorker = [this](int index, int generation) { started.push_back({index, generation, now}); };
    run.TotalWait = [this] { return waits; };
  }
  struct Started {
    int index, generation;
    quint32 at;
  };
  TDBTestRun run;
  quint32 now = 4294960000u;  // near the wrap: differences are taken modulo 2^32
  qint64 waits = 100;
  std::vector<Started> started;
};

TEST_F(DBTestClock, SpanZeroSamplesAfterTheFourthTick) {
  run.Start(3, 0, true);
  EXPECT_EQ(run.SessionInterval(), 1);
  EXPECT_EQ(run.LogLines(), QStringList({QStringLiteral("セッション作成中…")}));
  for (int i = 0; i < 3; ++i) {
    run.SessionTick();
    now += 1;
  }
  EXPECT_EQ(started.size(), 3u);
  EXPECT_FALSE(run.StatTimerOn);
  EXPECT_EQ(run.LogLines().size(), 1);
  run.SessionTick();
  EXPECT_TRUE(run.StatTimerOn);
  EXPECT_FALSE(run.SessionTimerOn);
  const quint32 start = now;
  now += 1000;
  waits = 107;
  EXPECT_FALSE(run.StatTick());
  EXPECT_EQ(run.Series0.last(), QPointF(1, 0));
  // The lock point shows the previous tick's figure; the count is taken after it.
  EXPECT_EQ(run.Series1.last(), QPointF(1, 0));
  EXPECT_EQ(run.LockCount, 7);
  EXPECT_TRUE(run.WorkerDone(run.Generation));
  EXPECT_TRUE(run.WorkerDone(run.Generation));
  EXPECT_TRUE(run.WorkerDone(run.Generation));
  now = start + 2500;
  EXPECT_TRUE(run.StatTick());
  EXPECT_EQ(run.Series0.last(), QPointF(2, 3));
  EXPECT_EQ(run.Series1.last(), QPointF(2, 7));
  EXPECT_TRUE(run.Finished);
  EXPECT_FALSE(run.Canceled);
  EXPECT_EQ(run.LogLines(), QStringList({QStringLiteral("負荷テストが完了しました。"), QStringLiteral("----------------------------"),
                                         QStringLiteral("経過時間         : 2秒"), QStringLiteral("接続セッション数 : 3"),
                                         QStringLiteral("  うち処理完了数 : 3"), QStringLiteral("ロック待ち回数 : 7"),
                                         QStringLiteral("----------------------------")}));
}

TEST_F(DBTestClock, SpanTwoStartsWorkersEveryTwoSeconds) {
  const quint32 t0 = now;
  run.Start(3, 2, false);
  EXPECT_EQ(run.SessionInterval(), 2000);
  for (int k = 1; k <= 4; ++k) {
    now = t0 + quint32(k) * 2000;
    run.SessionTick();
    if (k == 1) {
      // Sampling starts with the first worker.
      EXPECT_TRUE(run.StatTimerOn);
      EXPECT_EQ(*run.StartTick, now);
    }
  }
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0].at - t0, 2000u);
  EXPECT_EQ(started[1].at - t0, 4000u);
  EXPECT_EQ(started[2].at - t0, 6000u);
  EXPECT_FALSE(run.SessionTimerOn);
  // Without the DBA role there is no lock line.
  for (const QString& l : run.LogLines()) EXPECT_FALSE(l.startsWith(QStringLiteral("ロック")));
}

TEST_F(DBTestClock, ProgressErrorsCancelAndASecondRun) {
  run.Start(7, 0, true);
  for (int i = 0; i < 3; ++i) run.WorkerDone(run.Generation);
  EXPECT_EQ(run.Progress(), 42);
  const int first = run.Generation;
  EXPECT_TRUE(run.WorkerError(first, QStringLiteral("コマンドNO:2\r\nORA-00942")));
  EXPECT_FALSE(run.WorkerError(first, QStringLiteral("コマンドNO:1\r\nORA-00904")));
  EXPECT_EQ(run.ErrorText, QStringLiteral("コマンドNO:2\r\nORA-00942"));
  run.Cancel();
  EXPECT_TRUE(run.ShouldStop(first));
  EXPECT_EQ(run.LogLines().first(), QStringLiteral("負荷テストを中断しました。"));
  run.Start(7, 0, true);
  EXPECT_EQ(run.DoneCount, 0);
  EXPECT_TRUE(run.ErrorText.isEmpty());
  EXPECT_EQ(run.Series0, QList<QPointF>({QPointF(0, 0)}));
  // A worker of the earlier run counts nowhere and records nothing.
  EXPECT_FALSE(run.WorkerDone(first));
  EXPECT_FALSE(run.WorkerError(first, QStringLiteral("late")));
  EXPECT_EQ(run.DoneCount, 0);
  EXPECT_TRUE(run.ShouldStop(first));
  EXPECT_FALSE(run.ShouldStop(run.Generation));
}

}  // namespace
