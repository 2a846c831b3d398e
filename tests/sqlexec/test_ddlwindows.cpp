// The DDL preview and the DDL execution window, driven as a user would.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "common/kxoption.h"
#include "platform/ui/kxui.h"
#include "sqlexec/ddlexec.h"
#include "sqlexec/ddlexec_user.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/sqlexec_fixture.h"
#include "sqlexec/sqlmemo.h"
#include "support/responder.h"
#include "support/testenv.h"

using namespace kx;
using namespace kx::sqlexec;
using kx::test::Responder;

namespace {

class DdlPreview : public ::testing::Test {
 protected:
  void SetUp() override { kxOption.ShowDDL = true; }
  void TearDown() override { kxOption.ShowDDL = false; }
  kx::test::FreshStore store;
};

TEST_F(DdlPreview, OptionOffRunsWithoutShowing) {
  kxOption.ShowDDL = false;
  QStringList sql = {"A\r\nB", "/"};
  EXPECT_TRUE(TfrmDDLPreview::ShowWindow(sql, "HR", "EMP"));
  EXPECT_EQ(sql, (QStringList{"A\r\nB", "/"}));
  QStringList empty;
  EXPECT_TRUE(TfrmDDLPreview::ShowWindow(empty, "", "X"));
}

TEST_F(DdlPreview, StartSplitsEntriesIntoLines) {
  QString caption, shown;
  Responder::instance().dialog("frmDDLPreview", [&](QDialog& d) {
    caption = d.windowTitle();
    shown = d.findChild<TSqlMemo*>("txtLog")->PlainText();
    EXPECT_TRUE(d.findChild<TSqlMemo*>("txtLog")->ReadOnly());
    d.findChild<QPushButton*>("btnOK")->click();
    return d.result();
  });
  QStringList sql = {"CREATE TABLE T (X NUMBER)\r\n/", "CREATE USER U IDENTIFIED BY pw123", "/"};
  EXPECT_TRUE(TfrmDDLPreview::ShowWindow(sql, "HR", "EMP"));
  EXPECT_EQ(caption, QStringLiteral("HR.EMP のコンパイル"));
  EXPECT_EQ(sql, (QStringList{"CREATE TABLE T (X NUMBER)", "/", "CREATE USER U IDENTIFIED BY pw123", "/"}));
  EXPECT_FALSE(shown.contains("pw123"));
}

TEST_F(DdlPreview, CancelAndCloseBoxDecline) {
  for (const char* button : {"btnCancel", ""}) {
    Responder::instance().dialog("frmDDLPreview", [button](QDialog& d) {
      if (*button) d.findChild<QPushButton*>(button)->click();
      else d.reject();   // the close box
      return d.result();
    });
    QStringList sql = {"A\r\nB"};
    EXPECT_FALSE(TfrmDDLPreview::ShowWindow(sql, "", "SCOTT_ROLE"));
    EXPECT_EQ(sql, QStringList{"A\r\nB"});
  }
}

TEST_F(DdlPreview, CaptionsAndFileNames) {
  EXPECT_EQ(TfrmDDLPreview::CaptionOf("", "SCOTT_ROLE"), QStringLiteral("SCOTT_ROLE のコンパイル"));
  EXPECT_EQ(TfrmDDLPreview::ProposedFileName("", "SCOTT_ROLE"), QStringLiteral("SCOTT_ROLE.sql"));
  EXPECT_EQ(TfrmDDLPreview::ProposedFileName("HR", "EMP"), QStringLiteral("HR.EMP.sql"));
  const QString defrag = QStringLiteral("インデックスの断片化解消");
  EXPECT_EQ(TfrmDDLPreview::CaptionOf("HR", defrag), defrag + QStringLiteral("を実行"));
  EXPECT_EQ(TfrmDDLPreview::ProposedFileName("", defrag), QStringLiteral("script.sql"));
  EXPECT_EQ(TfrmDDLPreview::ProposedFileName("HR", defrag), QStringLiteral("HR.script.sql"));
}

TEST_F(DdlPreview, SaveAppendsSqlToUnknownExtensions) {
  QTemporaryDir dir;
  for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("b.xyz")}) {
    Responder::instance().dialog("frmDDLPreview", [&](QDialog& d) {
      d.findChild<QPushButton*>("btnSave")->click();
      d.findChild<QPushButton*>("btnCancel")->click();
      return d.result();
    });
    Responder::instance().file(dir.path() + "/" + name);
    Responder::instance().message("SQL文の保存が完了しました。");
    QStringList sql = {"DROP TABLE T", "/"};
    EXPECT_FALSE(TfrmDDLPreview::ShowWindow(sql, "", "T"));
  }
  EXPECT_TRUE(QFile::exists(dir.path() + "/a.txt"));
  EXPECT_TRUE(QFile::exists(dir.path() + "/b.xyz.sql"));
}

// --- execution window ---------------------------------------------------------

class DdlExec : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = std::make_unique<kx::test::SimOwner>();
    owner->server->injectError("MISSING", 942, "table or view does not exist");
    // the stand-in does not apply DDL: the rest of the script succeeds by script
    owner->server->script("^\\s*(CREATE|ALTER|DROP|COMMENT|GRANT|REVOKE|TRUNCATE|RENAME)\\b", kx::db::sim::Response::affectedRows(0));
    kxOption.CloseDDL = false;
  }
  void TearDown() override {
    if (TfrmDDLExec* w = TfrmDDLExec::Instance()) {
      if (!w->Closed()) {
        if (!w->EndProc()) Responder::instance().message("処理を中断しますか？", kx::ui::IDYES);
        w->close();
      }
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    kxOption.CloseDDL = true;
  }
  // A person at the screen: closes the window once the run stopped.
  void closeSoonAfterFailure() {
    haltTimer.setInterval(0);
    QObject::connect(&haltTimer, &QTimer::timeout, [this] {
      TfrmDDLExec* w = TfrmDDLExec::Instance();
      if (w && w->Halted() && !closedByTimer) {
        closedByTimer = true;
        w->btnCancel()->click();
      }
    });
    haltTimer.start();
  }
  QTimer haltTimer;
  bool closedByTimer = false;
  // Closes the window once the current run is over.
  void closeSoon() {
    QTimer::singleShot(0, [] {
      if (TfrmDDLExec* w = TfrmDDLExec::Instance()) w->btnCancel()->click();
    });
  }
  QStringList script() const {
    return {"CREATE TABLE A1 (X NUMBER)", "/", "CREATE INDEX B1 ON MISSING (X)", "/", "CREATE TABLE C1 (X NUMBER)", "/"};
  }
  kx::test::FreshStore store;
  std::unique_ptr<kx::test::SimOwner> owner;
};

const QString kFailMsg = QStringLiteral("ORA-00942: table or view does not exist");

TEST_F(DdlExec, StopBoxTickedStopsAtTheFailureAndTheCallerSeesIt) {
  QStringList sql = script();
  EXPECT_THROW(TfrmDDLExec::ShowWindow(owner.get(), sql), EAbort);
  TfrmDDLExec* w = TfrmDDLExec::Instance();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->txtLog()->Lines(), (QStringList{"CREATE TABLE A1 (X NUMBER)", "《正常終了》", "",
                                               "CREATE INDEX B1 ON MISSING (X)", "《エラー》", kFailMsg, ""}));
  EXPECT_EQ(sql, (QStringList{"CREATE TABLE C1 (X NUMBER)", "/"}));
  EXPECT_TRUE(w->btnOK()->isEnabled());
  EXPECT_TRUE(owner->received("C1").isEmpty());
  // Resume: the third block runs, the count covers the whole run.
  w->btnOK()->click();
  EXPECT_EQ(w->txtLog()->Lines().mid(7), (QStringList{"CREATE TABLE C1 (X NUMBER)", "《正常終了》", "",
                                                      "スクリプト実行が完了しました。", "エラー: 1 件"}));
  EXPECT_EQ(w->btnCancel()->text(), QStringLiteral("終了(&X)"));
  EXPECT_FALSE(w->btnOK()->isEnabled());
  EXPECT_EQ(TfrmDDLExec::LastResult().failures, 1);
  EXPECT_FALSE(TfrmDDLExec::LastResult().ok());
}

TEST_F(DdlExec, ExecuteAndWaitReportsTheStop) {
  QStringList sql = script();
  // The user reads the log of the stopped run and closes the window.
  kx::test::DdlExecUser user;
  user.close();
  const TDDLExecResult r = TfrmDDLExec::ExecuteAndWait(owner.get(), sql);
  ASSERT_EQ(user.logs().size(), 1);
  EXPECT_EQ(user.lastLog().mid(3), (QStringList{"CREATE INDEX B1 ON MISSING (X)", "《エラー》", kFailMsg, ""}));
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(r.failures, 1);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(sql, (QStringList{"CREATE TABLE C1 (X NUMBER)", "/"}));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TfrmDDLExec::Instance(), nullptr);
}

TEST_F(DdlExec, TheWaitingWindowIsResumedThenClosedByTheUser) {
  QStringList sql = script();
  kx::test::DdlExecUser user;
  user.resume().close();
  const TDDLExecResult r = TfrmDDLExec::ExecuteAndWait(owner.get(), sql);
  // Two waits: stopped on the failure, then finished with it counted.
  ASSERT_EQ(user.logs().size(), 2);
  EXPECT_EQ(user.logs()[0].size(), 7);
  EXPECT_EQ(user.logs()[1].mid(7), (QStringList{"CREATE TABLE C1 (X NUMBER)", "《正常終了》", "",
                                                "スクリプト実行が完了しました。", "エラー: 1 件"}));
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(r.failures, 1);
  EXPECT_EQ(owner->received("C1").size(), 1);
  EXPECT_TRUE(sql.isEmpty());
}

TEST_F(DdlExec, AUserWhoLeavesTheWindowWaitingEndsTheRun) {
  // Neither closed nor resumed: the wait ends as a close would, without the
  // stop question (the strict responder fails on any dialog).
  const TfrmDDLExec::User old = TfrmDDLExec::SetUser([](TfrmDDLExec&) {});
  QStringList sql = script();
  const TDDLExecResult r = TfrmDDLExec::ExecuteAndWait(owner.get(), sql);
  TfrmDDLExec::SetUser(old);
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(r.failures, 1);
  EXPECT_TRUE(owner->received("C1").isEmpty());
  TfrmDDLExec* w = TfrmDDLExec::Instance();
  EXPECT_TRUE(w == nullptr || w->Closed());
}

kx::test::SimOwner* g_unexpectedOwner = nullptr;

void runFailingBlockWithNobodyExpectingAWait() {
  kx::test::DdlExecUser user;
  QStringList sql;
  sql << "CREATE INDEX B1 ON MISSING (X)" << "/";
  TfrmDDLExec::ExecuteAndWait(g_unexpectedOwner, sql);
}

TEST_F(DdlExec, AWaitNobodyExpectedFailsWithTheLogInsteadOfHanging) {
  g_unexpectedOwner = owner.get();
  EXPECT_NONFATAL_FAILURE(runFailingBlockWithNobodyExpectingAWait(), "ORA-00942");
  TfrmDDLExec* w = TfrmDDLExec::Instance();
  EXPECT_TRUE(w == nullptr || w->Closed());
}

TEST_F(DdlExec, WithoutAStandInUserWaitProcStillWaitsForTheWindow) {
  // The real user: the wait lasts until the window is closed by hand.
  QStringList sql = script();
  closeSoonAfterFailure();
  Responder::instance().message("処理を中断しますか？", kx::ui::IDYES);
  const TDDLExecResult r = TfrmDDLExec::ExecuteAndWait(owner.get(), sql);
  EXPECT_TRUE(closedByTimer);
  EXPECT_FALSE(r.completed);
}

TEST_F(DdlExec, ClosingWhileRunningStopsAfterTheCurrentBlock) {
  QStringList sql = script();
  QTimer::singleShot(0, [] {
    if (TfrmDDLExec* w = TfrmDDLExec::Instance()) w->btnCancel()->click();
  });
  Responder::instance().message("処理を中断しますか？", kx::ui::IDYES);
  const TDDLExecResult r = TfrmDDLExec::ExecuteAndWait(owner.get(), sql);
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(owner->received("A1").size(), 1);
  EXPECT_TRUE(owner->received("MISSING").isEmpty());
  EXPECT_EQ(sql.size(), 4);
}

TEST_F(DdlExec, StopBoxUntickedRunsEveryBlockAndStillCountsTheFailure) {
  QStringList sql = script();
  // The box is read when a block fails: the user unticks it as soon as the
  // window shows (the first log line lets events through).
  bool unticked = false;
  QTimer t;
  t.setInterval(0);
  QObject::connect(&t, &QTimer::timeout, [&] {
    if (TfrmDDLExec* w = TfrmDDLExec::Instance(); w && !unticked) {
      w->chkErrorStop()->setChecked(false);
      unticked = true;
    }
  });
  t.start();
  const int failures = TfrmDDLExec::ShowWindow(owner.get(), sql);
  t.stop();
  ASSERT_TRUE(unticked);
  EXPECT_EQ(failures, 1);
  TfrmDDLExec* w = TfrmDDLExec::Instance();
  ASSERT_NE(w, nullptr);
  const QStringList log = w->txtLog()->Lines();
  EXPECT_EQ(log, (QStringList{"CREATE TABLE A1 (X NUMBER)", "《正常終了》", "", "CREATE INDEX B1 ON MISSING (X)",
                              "《エラー》", kFailMsg, "", "CREATE TABLE C1 (X NUMBER)", "《正常終了》", "",
                              "スクリプト実行が完了しました。", "エラー: 1 件"}));
  EXPECT_TRUE(sql.isEmpty());
  EXPECT_FALSE(w->isHidden());   // a failure keeps the window open even with CloseDDL
  closeSoon();
  TfrmDDLExec::WaitProc();
  const TDDLExecResult r = TfrmDDLExec::LastResult();
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(r.failures, 1);
  EXPECT_FALSE(r.ok());
}

TEST_F(DdlExec, CleanRunClosesItselfWithTheOption) {
  kxOption.CloseDDL = true;
  QStringList sql = {"CREATE TABLE A2 (X NUMBER)", "/"};
  const TDDLExecResult r = TfrmDDLExec::ExecuteAndWait(owner.get(), sql);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(sql.isEmpty());
  EXPECT_EQ(owner->received("A2").size(), 1);
}

TEST_F(DdlExec, EmptyListFinishesWithZeroFailures) {
  QStringList sql;
  EXPECT_EQ(TfrmDDLExec::ShowWindow(owner.get(), sql), 0);
  EXPECT_EQ(TfrmDDLExec::Instance()->txtLog()->Lines(),
            (QStringList{"スクリプト実行が完了しました。", "エラー: 0 件"}));
}

TEST_F(DdlExec, ClosingWhileStoppedAsksFirst) {
  QStringList sql = script();
  EXPECT_THROW(TfrmDDLExec::ShowWindow(owner.get(), sql), EAbort);
  TfrmDDLExec* w = TfrmDDLExec::Instance();
  Responder::instance().message("処理を中断しますか？", kx::ui::IDNO);
  w->btnCancel()->click();
  EXPECT_FALSE(w->Closed());
  Responder::instance().message("処理を中断しますか？", kx::ui::IDYES);
  w->btnCancel()->click();
  EXPECT_TRUE(w->Closed());
}

TEST_F(DdlExec, PreviewThenExecuteTellsTheCallerAboutTheFailure) {
  kxOption.ShowDDL = true;
  Responder::instance().dialog("frmDDLPreview", [](QDialog& d) {
    d.findChild<QPushButton*>("btnOK")->click();
    return d.result();
  });
  // The user closes the window stopped on the failure.
  QTimer t;
  t.setInterval(0);
  bool clicked = false;
  QObject::connect(&t, &QTimer::timeout, [&] {
    TfrmDDLExec* w = TfrmDDLExec::Instance();
    if (w && w->btnOK()->isEnabled() && !clicked) {
      clicked = true;
      w->btnCancel()->click();
    }
  });
  t.start();
  Responder::instance().message("処理を中断しますか？", kx::ui::IDYES);
  QStringList sql = script();
  EXPECT_FALSE(PreviewAndExecuteDDL(owner.get(), sql, "SCOTT", "A1"));
  t.stop();
  kxOption.ShowDDL = false;
  // Declining the preview runs nothing.
  kxOption.ShowDDL = true;
  Responder::instance().dialog("frmDDLPreview", [](QDialog& d) {
    d.findChild<QPushButton*>("btnCancel")->click();
    return d.result();
  });
  owner->server->clearLog();
  QStringList sql2 = {"CREATE TABLE Z9 (X NUMBER)", "/"};
  EXPECT_FALSE(PreviewAndExecuteDDL(owner.get(), sql2, "SCOTT", "Z9"));
  EXPECT_TRUE(owner->received("Z9").isEmpty());
  kxOption.ShowDDL = false;
  // A clean run succeeds.
  kxOption.CloseDDL = true;
  QStringList sql3 = {"CREATE TABLE Z8 (X NUMBER)", "/"};
  EXPECT_TRUE(PreviewAndExecuteDDL(owner.get(), sql3, "SCOTT", "Z8"));
}

}  // namespace
