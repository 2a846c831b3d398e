// The script file runner: its engine on files with a recording executor,
// and the window on the stand-in server.
#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/sim/simserver.h"
#include "platform/text/encoding.h"
#include "sqlexec/scriptrun.h"
#include "sqlexec/scriptwindow.h"
#include "sqlexec/sqlmemo.h"

using namespace kx;
using namespace kx::sqlexec;
using kx::test::Responder;

namespace {

class ScriptEngine : public ::testing::Test {
 protected:
  QString file(const QString& name, const QByteArray& data) {
    const QString p = dir.path() + "/" + name;
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return p;
  }
  void SetUp() override {
    run.execute = [this](const QString& t) {
      executed << t;
      if (t.startsWith("SELECT")) throw EQueryRefused();
      if (t.contains("BAD")) throw db::EOCINativeException(900, "ORA-00900: invalid SQL statement");
    };
    run.log = [this](const QString& l, bool failure) {
      log << l;
      if (failure) failures << l;
    };
    run.mark = [this](int e, bool ok) { marks[e] = ok; };
  }
  QTemporaryDir dir;
  ScriptFileRun run;
  QStringList executed, log, failures;
  std::map<int, bool> marks;
};

TEST_F(ScriptEngine, SlashLinesRemAndTrailingStatement) {
  const QString f = file("a.sql",
                         "REM a comment\r\nrem\r\n\r\nUPDATE T SET A = 1\r\n-- inside\r\nWHERE B = 2\r\n\r\n / \r\n"
                         "REMARKS stays\r\nDELETE FROM T\r\n");
  EXPECT_TRUE(run.Run({f}));
  EXPECT_EQ(executed, (QStringList{"UPDATE T SET A = 1\n-- inside\nWHERE B = 2", "REMARKS stays\nDELETE FROM T"}));
  EXPECT_EQ(run.errors(), 0);
  EXPECT_TRUE(marks[0]);
  EXPECT_EQ(log.mid(0, 2), (QStringList{"", "スクリプト実行 [ " + f + " ]"}));
}

TEST_F(ScriptEngine, SemicolonsWithoutSlashAreOneStatement) {
  const QString f = file("b.sql", "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2);\n");
  run.Run({f});
  EXPECT_EQ(executed, QStringList{"INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2);"});
}

TEST_F(ScriptEngine, FailureEchoesAnExcerpt) {
  const QString f = file("c.sql", "BAD 1\nL2\nL3\nL4\nL5\nL6\n/\nBAD\nL2\nL3\nL4\n/\nSELECT 1 FROM DUAL\n/\n");
  EXPECT_TRUE(run.Run({f}));
  EXPECT_EQ(run.errors(), 3);
  EXPECT_FALSE(marks[0]);
  const int first = int(log.indexOf("《エラー》"));
  EXPECT_EQ(log.mid(first, 7), (QStringList{"《エラー》", "BAD 1", "L2", "L3", "  -- (中略) --", "L6",
                                            "ORA-00900: invalid SQL statement"}));
  const int second = int(log.indexOf("《エラー》", first + 1));
  EXPECT_EQ(log.mid(second + 1, 4), (QStringList{"BAD", "L2", "L3", "L4"}));
  EXPECT_EQ(log.last(), QStringLiteral("SELECT 文は処理対象外です。"));
  EXPECT_EQ(failures.size(), 3);
}

TEST_F(ScriptEngine, StopOnErrorLeavesLaterEntriesUnmarked) {
  run.stopOnError = true;
  const QString a = file("a.sql", "BAD\n/\nUPDATE X SET A = 1\n");
  const QString b = file("b.sql", "UPDATE Y SET A = 1\n");
  EXPECT_FALSE(run.Run({a, b}));
  EXPECT_EQ(executed, QStringList{"BAD"});
  EXPECT_EQ(marks.count(1), 0u);
}

TEST_F(ScriptEngine, EmptyAndUnreadableFilesAreFailures) {
  const QString empty = file("e.sql", "  \r\n\r\n");
  const QString sjis = file("s.sql", kx::text::encode(QStringLiteral("UPDATE T SET N = '日本'"), kx::text::Encoding::Ansi));
  run.encoding = kx::text::Encoding::Utf8;
  EXPECT_TRUE(run.Run({empty, sjis, dir.path() + "/missing.sql"}));
  EXPECT_EQ(run.errors(), 3);
  EXPECT_EQ(failures, (QStringList{"《エラー》", "《ファイル読込エラー》", "《ファイル読込エラー》"}));
  EXPECT_TRUE(executed.isEmpty());
  // The same bytes load with the ANSI option.
  executed.clear();
  run.encoding = kx::text::Encoding::Ansi;
  run.Run({sjis});
  EXPECT_EQ(executed, QStringList{QStringLiteral("UPDATE T SET N = '日本'")});
}

TEST_F(ScriptEngine, EscapeEndsBeforeTheCollectedStatement) {
  int polls = 0;
  run.escapePressed = [&] { return ++polls > 2; };
  const QString f = file("x.sql", "UPDATE A SET X = 1\n/\nUPDATE B SET X = 1\n/\n");
  EXPECT_FALSE(run.Run({f}));
  EXPECT_TRUE(run.escaped());
  EXPECT_EQ(executed, QStringList{"UPDATE A SET X = 1"});
}

class ScriptWindow : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    kxOption.Encoding = 2;
    obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
    w = TfrmExecScript::ShowWindow(obj);
    ASSERT_NE(w, nullptr);
  }
  void TearDown() override {
    kxOption.ScriptCompDel = false;
    kxOption.ScriptErrStop = false;
    ObjListFixture::TearDown();
  }
  QString file(const QString& name, const QByteArray& data) {
    const QString p = dir.path() + "/" + name;
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return p;
  }
  QTemporaryDir dir;
  TfrmObject* obj = nullptr;
  TfrmExecScript* w = nullptr;
};

TEST_F(ScriptWindow, FailedEntryStaysWhenDoneEntriesAreRemoved) {
  const QString a = file("1.sql", "UPDATE EMP SET SAL = SAL WHERE EMPNO = 7839\n");
  const QString b = file("2.sql", "SELECT * FROM EMP\n/\n");
  const QString c = file("3.sql", "UPDATE EMP SET SAL = SAL WHERE EMPNO = 7902\n");
  w->AddFiles({c, a, b});
  ASSERT_EQ(w->lstScript()->count(), 3);
  EXPECT_EQ(w->lstScript()->item(0)->text(), a);   // sorted by name
  Responder::instance()
      .messageWithChecks("スクリプトを実行しますか？", {true, false}, kx::ui::IDYES)
      .message("( 1個のエラーが発生しました )");
  w->actExecExecute();
  ASSERT_EQ(w->lstScript()->count(), 1);
  EXPECT_EQ(w->lstScript()->item(0)->text(), b);
  const QStringList log = w->txtLog()->Lines();
  EXPECT_TRUE(log.contains("SELECT 文は処理対象外です。"));
  EXPECT_EQ(log.count("《正常終了》"), 2);
  EXPECT_EQ(w->FailureRows().size(), 1);
  EXPECT_EQ(log.value(w->FailureRows().first()), QStringLiteral("《エラー》"));
  obj->dbsMain().rollback();
}

TEST_F(ScriptWindow, NoAnswerRunsNothing) {
  w->AddFiles({file("1.sql", "UPDATE EMP SET SAL = 0\n")});
  Responder::instance().messageWithChecks("スクリプトを実行しますか？", {false, false}, kx::ui::IDNO);
  db::sim::Server::sample()->clearLog();
  w->actExecExecute();
  EXPECT_FALSE(db::sim::Server::sample()->statements().join("\n").contains("SAL = 0"));
}

}  // namespace
