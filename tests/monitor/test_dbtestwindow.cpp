// The load test window on the sample database: the command list, script
// import and output, a run of five sessions updating SCOTT.EMP on their own
// threads with the stand-in's row locks (both timers driven by hand on a fake
// clock), errors, cancel, and the workbook of the result. The workload
// statistics (DBMS_STATS.GATHER_SYSTEM_STATS and SYS.AUX_STATS$), which the
// stand-in refuses, are played in one test.
#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include "editor/editor.h"
#include "monitor/fdbtest.h"
#include "sqlexec/longtextdlg.h"
#include "monitor_fixture.h"
#include "platform/db/query.h"
#include "platform/xlsx/xlsxbook.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;

namespace {

void dbtestShot(QWidget* w, const char* name) {
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  if (shots.isEmpty()) return;
  QWidget* frame = w->parentWidget() && !w->isWindow() ? w->parentWidget() : w;
  frame->grab().save(shots + QLatin1Char('/') + QLatin1String(name));
}

class DBTestWindow : public kx::test::MonitorFixture {
 protected:
  void SetUp() override {
    MonitorFixture::SetUp();
    savedDBTest = DBTestOption;
    DBTestOption = TDBTestOption();
    obj = logon(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
    ASSERT_NE(obj, nullptr);
  }
  void TearDown() override {
    DBTestOption = savedDBTest;
    MonitorFixture::TearDown();
  }
  TfrmDBTest* open() {
    TfrmDBTest* w = TfrmDBTest::ShowWindow(obj);
    if (!w) return nullptr;
    w->resize(900, 620);
    if (QWidget* frame = w->parentWidget()) frame->resize(908, 660);
    w->show();
    w->Clock = [this] { return now; };
    return w;
  }
  // Moves the clock a second and runs the statistics tick, letting the
  // workers' reports arrive, until the run ends (or time runs out).
  bool runToEnd(TfrmDBTest* w) {
    while (w->FRun.SessionTimerOn) w->TimerSessionTimer();
    QElapsedTimer limit;
    limit.start();
    while (w->FRun.Running && limit.elapsed() < 60000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      now += 1000;
      w->TimerStatTimer();
    }
    return !w->FRun.Running;
  }
  quint32 now = 5000;
  TDBTestOption savedDBTest;
  TfrmObject* obj = nullptr;
};

TEST_F(DBTestWindow, EditingKeepsAnInputRow) {
  TfrmDBTest* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("DB負荷テスト - SYSTEM @ MONDB"));
  EXPECT_EQ(w->grdCommand->rowCount(), 1);
  EXPECT_FALSE(w->actExec->isEnabled());
  w->grdCommand->setItem(0, 1, new QTableWidgetItem(QStringLiteral("SELECT 1 FROM DUAL")));
  EXPECT_EQ(w->grdCommand->rowCount(), 2);
  EXPECT_EQ(w->grdCommand->item(0, 0)->text(), QStringLiteral("1"));
  EXPECT_TRUE(w->grdCommand->item(1, 0)->text().isEmpty());
  EXPECT_TRUE(w->actExec->isEnabled());
  // Typing into another row adds none.
  w->grdCommand->setItem(0, 1, new QTableWidgetItem(QStringLiteral("SELECT 2 FROM DUAL")));
  EXPECT_EQ(w->grdCommand->rowCount(), 2);
  // Deleting on the input row only empties it.
  w->grdCommand->setCurrentCell(1, 1);
  w->btnDeleteClick();
  EXPECT_EQ(w->grdCommand->rowCount(), 2);
  w->grdCommand->setCurrentCell(0, 1);
  w->btnDeleteClick();
  EXPECT_EQ(w->grdCommand->rowCount(), 1);
  EXPECT_FALSE(w->actExec->isEnabled());
}

TEST_F(DBTestWindow, LongTextEditorForACommand) {
  TfrmDBTest* w = open();
  ASSERT_NE(w, nullptr);
  w->SetCommands({QStringLiteral("SELECT 1 FROM DUAL")});
  Responder::instance().dialog(QStringLiteral("frmMemo"), [](QDialog& d) {
    auto* memo = static_cast<TfrmMemo*>(&d);
    EXPECT_EQ(memo->txtComment->Text(), QStringLiteral("SELECT 1 FROM DUAL"));
    memo->txtComment->SetText(QStringLiteral("BEGIN\r\n  NULL;\r\nEND;"));
    memo->btnOk->click();
    return d.result();
  });
  w->grdCommandEditButtonClick(0);
  Responder::instance().verify();
  EXPECT_EQ(w->Commands(), QStringList({QStringLiteral("BEGIN\r\n  NULL;\r\nEND;")}));
  EXPECT_EQ(w->grdCommand->rowCount(), 2);
  // The ellipsis of an empty input row makes a new command and a new input row.
  Responder::instance().dialog(QStringLiteral("frmMemo"), [](QDialog& d) {
    auto* memo = static_cast<TfrmMemo*>(&d);
    memo->txtComment->SetText(QStringLiteral("COMMIT"));
    memo->btnOk->click();
    return d.result();
  });
  w->grdCommandEditButtonClick(1);
  Responder::instance().verify();
  EXPECT_EQ(w->grdCommand->rowCount(), 3);
  EXPECT_EQ(w->grdCommand->item(1, 0)->text(), QStringLiteral("2"));
}

TEST_F(DBTestWindow, ImportAndScriptOutput) {
  TfrmDBTest* w = open();
  ASSERT_NE(w, nullptr);
  const QString script = dir.path() + QStringLiteral("/in.sql");
  {
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("SELECT * FROM EMP;\r\n/\r\nBEGIN NULL; END;\r\n");
  }
  Responder::instance().file(script);
  w->btnTrace->click();
  Responder::instance().verify();
  EXPECT_EQ(w->Commands(), QStringList({QStringLiteral("SELECT * FROM EMP;"), QStringLiteral("BEGIN NULL; END;")}));
  // An unreadable file adds nothing and says nothing.
  w->ImportFile(dir.path() + QStringLiteral("/missing.sql"));
  EXPECT_EQ(w->Commands().size(), 2);
  kxOption.FileDir = dir.path() + QStringLiteral("/");
  const QString out = dir.path() + QStringLiteral("/out");
  Responder::instance().file(out).message(QStringLiteral("スクリプトに出力しました。"));
  w->mnuOutputScript->trigger();
  Responder::instance().verify();
  QFile f(out + QStringLiteral(".sql"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("SELECT * FROM EMP\r\n/\r\nBEGIN NULL; END;\r\n/\r\n"));
}

TEST_F(DBTestWindow, SessionCountZeroIsRefused) {
  TfrmDBTest* w = open();
  ASSERT_NE(w, nullptr);
  w->SetCommands({QStringLiteral("SELECT 1 FROM DUAL")});
  w->txtSesCount->setValue(0);
  Responder::instance().message(QStringLiteral("同時接続数"));
  w->actExecExecute();
  Responder::instance().verify();
  EXPECT_FALSE(w->FRun.Running);
  EXPECT_EQ(DBTestOption.Session, 10);  // not written back
}

TEST_F(DBTestWindow, FiveSessionsUpdatingEmpCountTheLockWaits) {
  TfrmDBTest* w = open();
  ASSERT_NE(w, nullptr);
  // The update holds SAL rows until the session ends, so the others wait.
  w->SetCommands({QStringLiteral("UPDATE SCOTT.EMP SET SAL = SAL + 1 WHERE DEPTNO = 10;"),
                  QStringLiteral("SELECT ENAME FROM SCOTT.EMP;"),
                  QStringLiteral("BEGIN\r\n  DBMS_SESSION.SLEEP(0.2);\r\nEND;\r\n/")});
  w->txtSesCount->setValue(5);
  w->spnTime->setValue(0);
  w->chkError->setChecked(false);
  w->actExecExecute();
  EXPECT_TRUE(w->FRun.Running);
  EXPECT_TRUE(w->pnlExec->isVisibleTo(w));
  EXPECT_EQ(w->txtLog->toPlainText(), QStringLiteral("セッション作成中…"));
  EXPECT_FALSE(w->grdCommand->isEnabled());
  EXPECT_TRUE(w->btnCancel->isEnabled());
  EXPECT_EQ(DBTestOption.Session, 5);
  ASSERT_TRUE(runToEnd(w));
  EXPECT_TRUE(w->FRun.Finished);
  EXPECT_FALSE(w->FRun.Canceled);
  EXPECT_EQ(w->FRun.DoneCount, 5);
  EXPECT_TRUE(w->FRun.ErrorText.isEmpty()) << w->FRun.ErrorText.toStdString();
  EXPECT_EQ(w->pgsProc->value(), 100);
  EXPECT_GT(w->FRun.LockCount, 0);
  EXPECT_TRUE(w->txtLog->toPlainText().startsWith(QStringLiteral("負荷テストが完了しました。")));
  EXPECT_TRUE(w->txtLog->toPlainText().contains(QStringLiteral("ロック待ち回数 : ") + QString::number(w->FRun.LockCount)));
  EXPECT_TRUE(w->grdCommand->isEnabled());
  EXPECT_TRUE(w->mnuOutputExcel->isEnabled());
  dbtestShot(w, "dbtest_log.png");
  w->pagDBTest->setCurrentIndex(1);
  dbtestShot(w, "dbtest_chart.png");

  const QString book = dir.path() + QStringLiteral("/out/dbtest");
  Responder::instance().file(book).message(QStringLiteral("ファイルに出力しました。"));
  w->mnuOutputExcel->trigger();
  Responder::instance().verify();
  const auto cells = xlsx::ReadSheet(book + QStringLiteral(".xlsx"));
  EXPECT_EQ(cells.value("A1").text, QStringLiteral("時間"));
  EXPECT_EQ(cells.value("B1").text, QStringLiteral("処理数"));
  EXPECT_EQ(cells.value("C1").text, QStringLiteral("ロック発生"));
  EXPECT_EQ(cells.value("A2").text, QStringLiteral("0"));
  const int n = int(w->series0->points().size());
  EXPECT_EQ(cells.value(QStringLiteral("B%1").arg(n + 1)).text, QStringLiteral("5"));
  EXPECT_EQ(kxOption.ExcelDir, dir.path() + QStringLiteral("/out/"));
}

TEST_F(DBTestWindow, FirstErrorShownOnceThenCancelAndASecondRunStartsAfresh) {
  TfrmDBTest* w = open();
  ASSERT_NE(w, nullptr);
  w->SetCommands({QStringLiteral("SELECT 1 FROM DUAL"), QStringLiteral("SELECT * FROM NO_SUCH_TABLE")});
  w->txtSesCount->setValue(2);
  w->chkError->setChecked(false);
  Responder::instance().any(ui::ModalRequest::Kind::MessageBox, QStringLiteral("コマンドNO:2\r\nORA-00942"),
                            [](ui::ModalRequest& r) {
                              EXPECT_EQ(r.flags, unsigned(ui::MB_OK));
                              return int(ui::IDOK);
                            });
  w->actExecExecute();
  ASSERT_TRUE(runToEnd(w));
  Responder::instance().verify();
  EXPECT_TRUE(w->FRun.Canceled);
  EXPECT_TRUE(w->txtLog->toPlainText().startsWith(QStringLiteral("負荷テストを中断しました。")));
  EXPECT_FALSE(w->btnCancel->isEnabled());
  w->StopWorkers();
  // The second run: counters from zero, no recorded error; errors ignored.
  w->chkError->setChecked(true);
  w->actExecExecute();
  EXPECT_EQ(w->FRun.DoneCount, 0);
  EXPECT_TRUE(w->FRun.ErrorText.isEmpty());
  EXPECT_EQ(w->series0->points().size(), 1);
  ASSERT_TRUE(runToEnd(w));
  EXPECT_FALSE(w->FRun.Canceled);
  EXPECT_EQ(w->FRun.DoneCount, 2);
  EXPECT_TRUE(w->FRun.ErrorText.startsWith(QStringLiteral("コマンドNO:2\r\n")));
}

TEST_F(DBTestWindow, AWorkerThatCannotLogOnIsReported) {
  TfrmDBTest* w = open();
  ASSERT_NE(w, nullptr);
  w->SetCommands({QStringLiteral("SELECT 1 FROM DUAL")});
  w->txtSesCount->setValue(1);
  w->chkError->setChecked(true);
  w->rdoUserID->button(1)->click();
  w->txtUserID->setText(QStringLiteral("SCOTT"));
  w->txtPassword->setText(QStringLiteral("WRONG"));
  w->actExecExecute();
  ASSERT_TRUE(runToEnd(w));
  EXPECT_TRUE(w->FRun.ErrorText.contains(QStringLiteral("ORA-01017"))) << w->FRun.ErrorText.toStdString();
  EXPECT_EQ(w->FRun.DoneCount, 1);
}

TEST_F(DBTestWindow, WorkloadStatisticsAfterTheRun) {
  // Played: the stand-in refuses the gathering and has no AUX_STATS$.
  server->script(QStringLiteral("DBMS_STATS\\.GATHER_SYSTEM_STATS"), db::sim::Response::affectedRows(0));
  server->script(QStringLiteral("FROM SYS\\.AUX_STATS\\$"),
                 db::sim::Response::rowsOf({"PNAME", "PVAL1", "PVAL2"},
                                           {{"CPUSPEED", "", ""},
                                            {"CPUSPEEDNW", "2412.5", ""},
                                            {"DSTART", "", "12-14-2026 15:40"},
                                            {"IOSEEKTIM", "10", ""},
                                            {"SREADTIM", "", "3.1"}}));
  TfrmDBTest* w = open();
  ASSERT_NE(w, nullptr);
  w->SetCommands({QStringLiteral("SELECT 1 FROM DUAL")});
  w->txtSesCount->setValue(1);
  w->actExecExecute();
  ASSERT_TRUE(runToEnd(w));
  ASSERT_EQ(w->lstStat->topLevelItemCount(), 4);
  EXPECT_EQ(column(w->lstStat, 0), QStringList({"CPUSPEED", "CPUSPEEDNW", "IOSEEKTIM", "SREADTIM"}));
  EXPECT_EQ(column(w->lstStat, 1), QStringList({"", "2412", "10", "3.1"}));
}

TEST_F(DBTestWindow, ACancelStopsTheGatheringItStarted) {
  // Played: the stand-in refuses the gathering.
  server->script(QStringLiteral("DBMS_STATS\\.GATHER_SYSTEM_STATS"), db::sim::Response::affectedRows(0));
  TfrmDBTest* w = open();
  ASSERT_NE(w, nullptr);
  w->SetCommands({QStringLiteral("BEGIN DBMS_SESSION.SLEEP(0.2); END;")});
  w->txtSesCount->setValue(2);
  const int mark = int(server->statements().size());
  w->actExecExecute();
  w->TimerSessionTimer();
  w->btnCancel->click();
  EXPECT_TRUE(w->FRun.Canceled);
  EXPECT_EQ(w->txtLog->toPlainText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("負荷テストを中断しました。"));
  const QString sent = since(mark).join(QLatin1Char('\n'));
  EXPECT_TRUE(sent.contains(QStringLiteral("GATHERING_MODE => 'START'")));
  EXPECT_TRUE(sent.contains(QStringLiteral("GATHERING_MODE => 'STOP'")));
  // No further worker starts after the cancel.
  w->TimerSessionTimer();
  EXPECT_EQ(w->FRun.Created, 1);
  w->StopWorkers();
}

TEST_F(DBTestWindow, ClosingWaitsForItsWorkers) {
  TfrmDBTest* w = open();
  ASSERT_NE(w, nullptr);
  w->SetCommands({QStringLiteral("BEGIN DBMS_SESSION.SLEEP(0.3); END;"), QStringLiteral("SELECT 1 FROM DUAL")});
  w->txtSesCount->setValue(3);
  w->actExecExecute();
  while (w->FRun.SessionTimerOn) w->TimerSessionTimer();
  EXPECT_EQ(w->RunningWorkers(), 3);
  QPointer<TfrmDBTest> alive(w);
  w->close();
  // Closing cancelled the run and waited: no worker is left to report.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  EXPECT_TRUE(alive.isNull());
}

}  // namespace
