// The job history on "<SAMPLE>" as SCOTT over seeded rows (the stand-in runs
// no job): the running chains and the job log with its searches, a limit
// that keeps the latest rows, a running step paused through the attribute
// dialog and read back, and a stop whose call the stand-in refuses (it
// cannot stop a chain it does not run) shown to the user. Oracle's
// Reference: ALL_SCHEDULER_RUNNING_CHAINS, ALL_SCHEDULER_JOB_LOG,
// ALL_SCHEDULER_JOB_RUN_DETAILS; PL/SQL Packages and Types Reference:
// DBMS_SCHEDULER.STOP_JOB, ALTER_RUNNING_CHAIN.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QDateEdit>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>

#include "app/entry.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "sched_editor_fixture.h"
#include "scheduler/windows/jobattributemsg.h"
#include "scheduler/windows/jobeditors.h"
#include "scheduler/windows/jobhistory.h"
#include "support/testenv.h"

namespace kx::sched {
namespace {

using kx::test::Responder;

constexpr int kLogRows = 15;

class JobHistory : public test::SchedEditorFixture {
 protected:
  JobHistory()
      : SchedEditorFixture("SCOTT", "TIGER",
                           "BEGIN DBMS_SCHEDULER.DROP_JOB('SCOTT.KX_CJOB1, SCOTT.KX_CJOB2', force => TRUE); END;") {}
  void SetUp() override {
    SchedEditorFixture::SetUp();
    if (!obj) return;
    clearSeeded();
    obj->ExecuteSQL(
        "BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => 'KX_CJOB1', job_type => 'CHAIN', job_action => 'SCOTT.KX_CHAIN');"
        " DBMS_SCHEDULER.CREATE_JOB(job_name => 'KX_CJOB2', job_type => 'CHAIN', job_action => 'SCOTT.KX_CHAIN'); END;");
    struct Step {
      const char* job;
      const char* step;
      const char* sub;
    };
    for (const Step& s : {Step{"KX_CJOB1", "S1", ""}, Step{"KX_CJOB1", "S2", "S2_SUB"}, Step{"KX_CJOB2", "S1", ""}})
      server->insertRow("DBA_SCHEDULER_RUNNING_CHAINS",
                        {{"OWNER", "SCOTT"}, {"JOB_NAME", s.job}, {"CHAIN_OWNER", "SCOTT"}, {"CHAIN_NAME", "KX_CHAIN"},
                         {"STEP_NAME", s.step}, {"STATE", "RUNNING"}, {"SKIP", "FALSE"}, {"PAUSE", "FALSE"},
                         {"PAUSE_BEFORE", "FALSE"}, {"RESTART_ON_RECOVERY", "FALSE"}, {"RESTART_ON_FAILURE", "FALSE"},
                         {"STEP_JOB_SUBNAME", *s.sub ? QVariant(s.sub) : QVariant()}});
    // Runs an hour apart, the latest an hour ago; every third failed. They
    // go in out of time order, so that a limit applied before the ordering
    // would keep other rows than the latest.
    const QDateTime now = QDateTime::currentDateTime();
    latest = now.addSecs(-3600);
    for (int k = 0; k < kLogRows; ++k) {
      const int i = (k * 7) % kLogRows + 1;
      const QDateTime at = now.addSecs(-3600 * i);
      const QString status = i % 3 == 0 ? "FAILED" : "SUCCEEDED";
      seedLog(9000 + i, QStringLiteral("KX_LOGJOB_%1").arg(i, 2, 10, QLatin1Char('0')), status, at, i % 3 == 0 ? 27369 : 0);
    }
    // One older than the default seven days, and one operation without a run.
    seedLog(8000, "KX_OLDJOB", "SUCCEEDED", now.addDays(-30), 0);
    server->insertRow("DBA_SCHEDULER_JOB_LOG", {{"LOG_ID", 8001}, {"LOG_DATE", stamp(now)}, {"OWNER", "SCOTT"},
                                                {"JOB_NAME", "KX_NORUN"}, {"OPERATION", "CREATE"}, {"STATUS", "SUCCEEDED"},
                                                {"USER_NAME", "SCOTT"}});
  }
  void TearDown() override {
    if (server) clearSeeded();
    SchedEditorFixture::TearDown();
  }
  // The sample lives for the whole run: each test seeds its own rows.
  void clearSeeded() {
    server->execNative("DELETE FROM main.DBA_SCHEDULER_RUNNING_CHAINS WHERE JOB_NAME LIKE 'KX\\_%' ESCAPE '\\'");
    server->execNative("DELETE FROM main.DBA_SCHEDULER_JOB_LOG WHERE JOB_NAME LIKE 'KX\\_%' ESCAPE '\\'");
    server->execNative("DELETE FROM main.DBA_SCHEDULER_JOB_RUN_DETAILS WHERE JOB_NAME LIKE 'KX\\_%' ESCAPE '\\'");
  }
  static QString stamp(const QDateTime& at) { return at.toString("yyyy-MM-dd HH:mm:ss"); }
  void seedLog(int id, const QString& job, const QString& status, const QDateTime& at, int error) {
    server->insertRow("DBA_SCHEDULER_JOB_LOG", {{"LOG_ID", id}, {"LOG_DATE", stamp(at)}, {"OWNER", "SCOTT"}, {"JOB_NAME", job},
                                                {"JOB_CLASS", "DEFAULT_JOB_CLASS"}, {"OPERATION", "RUN"}, {"STATUS", status},
                                                {"USER_NAME", "SCOTT"}});
    server->insertRow("DBA_SCHEDULER_JOB_RUN_DETAILS",
                      {{"LOG_ID", id}, {"LOG_DATE", stamp(at)}, {"OWNER", "SCOTT"}, {"JOB_NAME", job}, {"STATUS", status},
                       {"ERROR#", error}, {"REQ_START_DATE", stamp(at)}, {"ACTUAL_START_DATE", stamp(at.addSecs(2))},
                       {"INSTANCE_ID", 1}, {"SESSION_ID", "42,7"}});
  }
  // The texts of one column of a list, by caption.
  static QStringList column(TkxListView* l, const QString& caption) {
    int c = -1;
    for (int i = 0; i < l->columnCount(); ++i)
      if (l->headerItem()->text(i) == caption) c = i;
    QStringList out;
    if (c < 0) return out;
    for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(c);
    return out;
  }
  TfrmJobHistory* open() {
    TfrmJobHistory* w = TfrmJobHistory::Create(obj);
    if (w) {
      w->resize(1200, 700);
      w->show();
    }
    return w;
  }
  void search(TfrmJobHistory* w) { w->btnFind->click(); }
  QDateTime latest;
};

TEST_F(JobHistory, RunningChainsListedAndTheWindowIsOnePerConnection) {
  TfrmJobHistory* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "ジョブ履歴 - " + obj->ConnectionKey());
  EXPECT_EQ(w->pagObject->currentWidget(), w->tabRunning);
  EXPECT_EQ(w->lstRunning->columnCount(), obj->DBVerEx() > 11020001 ? 15 : 14);
  EXPECT_EQ(column(w->lstRunning, "ジョブ名"), (QStringList{"KX_CJOB1", "KX_CJOB1", "KX_CJOB2"}));
  EXPECT_EQ(column(w->lstRunning, "ジョブステップサブ名"), (QStringList{"", "S2_SUB", ""}));
  EXPECT_FALSE(w->actStopChain->isEnabled());
  EXPECT_EQ(TfrmJobHistory::Create(obj), nullptr);
  // The list's History action reaches the same window.
  ASSERT_TRUE(bool(sched::JobHistory()));
  sched::JobHistory()(obj, nullptr);
  EXPECT_EQ(TfrmJobHistory::Create(obj), nullptr);
}

TEST_F(JobHistory, LogSearchesByOwnerStatusDateAndLimit) {
  TfrmJobHistory* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->cmbFindSchema->currentText(), "SCOTT");
  w->txtRecord->clear();
  w->pagObject->setCurrentWidget(w->tabLog);
  // The default: the last seven days, every status, the latest first.
  QStringList jobs = column(w->lstLog, "ジョブ名");
  ASSERT_EQ(jobs.size(), kLogRows) << jobs.join(",").toStdString();
  EXPECT_EQ(jobs.first(), "KX_LOGJOB_01");
  EXPECT_EQ(jobs.last(), "KX_LOGJOB_15");
  EXPECT_FALSE(jobs.contains("KX_OLDJOB"));
  EXPECT_EQ(w->lstLog->columnCount(), obj->DBVerEx() > 11019999 ? 16 : 14);

  // A limit of 10 keeps the 10 latest, bound as a number.
  w->txtRecord->setText("10");
  server->clearLog();
  search(w);
  jobs = column(w->lstLog, "ジョブ名");
  QStringList latestTen;
  for (int i = 1; i <= 10; ++i) latestTen << QStringLiteral("KX_LOGJOB_%1").arg(i, 2, 10, QLatin1Char('0'));
  EXPECT_EQ(jobs, latestTen);
  bool wrapped = false;
  for (const db::sim::LoggedStatement& s : server->log())
    if (s.sql.contains("ALL_SCHEDULER_JOB_LOG")) {
      wrapped = s.sql.startsWith("SELECT * FROM (") && s.sql.endsWith("WHERE ROWNUM <= :n");
      ASSERT_FALSE(s.binds.empty());
      EXPECT_EQ(s.binds.back().second, "10");
    }
  EXPECT_TRUE(wrapped);
  w->txtRecord->clear();

  // Status: only the failed runs.
  w->chkStatusScceeded->setChecked(false);
  w->chkStatusStopped->setChecked(false);
  search(w);
  EXPECT_EQ(column(w->lstLog, "ジョブ名"), (QStringList{"KX_LOGJOB_03", "KX_LOGJOB_06", "KX_LOGJOB_09", "KX_LOGJOB_12", "KX_LOGJOB_15"}));
  EXPECT_EQ(column(w->lstLog, "エラー番号").value(0), "27369");
  w->chkStatusScceeded->setChecked(true);
  w->chkStatusStopped->setChecked(true);

  // Owner: a part of the name matches; another owner's text none.
  w->cmbFindSchema->setEditText("COT");
  search(w);
  EXPECT_EQ(w->lstLog->topLevelItemCount(), kLogRows);
  w->cmbFindSchema->setEditText("NOBODY");
  search(w);
  EXPECT_EQ(w->lstLog->topLevelItemCount(), 0);
  w->cmbFindSchema->setEditText(QString());

  // Enter in a search box searches.
  w->txtJobName->setText("LOGJOB_1");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(w->txtJobName, &enter);
  EXPECT_EQ(column(w->lstLog, "ジョブ名"),
            (QStringList{"KX_LOGJOB_10", "KX_LOGJOB_11", "KX_LOGJOB_12", "KX_LOGJOB_13", "KX_LOGJOB_14", "KX_LOGJOB_15"}));
  w->txtJobName->clear();

  // Dates: requested between 5.5 and 2.5 hours ago gives runs 3, 4 and 5.
  const QDateTime now = QDateTime::currentDateTime();
  const QDateTime from = now.addSecs(-5 * 3600 - 1800), to = now.addSecs(-2 * 3600 - 1800);
  w->dtpReqFromDate->setDate(from.date());
  w->dtpReqFromTime->setTime(from.time());
  w->dtpReqToDate->setDate(to.date());
  w->dtpReqToTime->setTime(to.time());
  server->clearLog();
  search(w);
  EXPECT_EQ(column(w->lstLog, "ジョブ名"), (QStringList{"KX_LOGJOB_03", "KX_LOGJOB_04", "KX_LOGJOB_05"}));
  for (const db::sim::LoggedStatement& s : server->log())
    if (s.sql.contains("ALL_SCHEDULER_JOB_LOG")) {
      ASSERT_EQ(s.binds.size(), 2u);
      EXPECT_EQ(s.binds[0].second, from.toString("yyyy/MM/dd HH:mm:ss"));
      EXPECT_EQ(s.binds[1].second, to.toString("yyyy/MM/dd HH:mm:ss"));
    }
  // FROM only; then NULL, which finds the operation that never ran.
  w->chkReqToDate->setChecked(false);
  EXPECT_FALSE(w->dtpReqToDate->isEnabled());
  search(w);
  EXPECT_EQ(column(w->lstLog, "ジョブ名").size(), 5);
  w->chkReqDateNull->setChecked(true);
  EXPECT_FALSE(w->chkReqFromDate->isEnabled());
  search(w);
  EXPECT_EQ(column(w->lstLog, "ジョブ名"), QStringList{"KX_NORUN"});
}

// PAUSE of a running step through the attribute dialog, read back.
TEST_F(JobHistory, RunningStepPausedThroughTheAttributeDialog) {
  TfrmJobHistory* w = open();
  ASSERT_NE(w, nullptr);
  w->lstRunning->topLevelItem(1)->setSelected(true);  // KX_CJOB1 S2
  ASSERT_TRUE(w->actlstChangeAttribute->isEnabled());
  Responder::instance().dialog("frmJobAttributeMsg", [&](QDialog& d) {
    auto& m = static_cast<TfrmJobAttributeMsg&>(d);
    EXPECT_TRUE(m.lblMsg->text().contains("ジョブ「KX_CJOB1」の指定ステップの属性を変更しますか？"));
    EXPECT_TRUE(m.rdoItems[jsaState]->isVisibleTo(&m));
    EXPECT_FALSE(m.rdoItems[jsaCredential]->isVisibleTo(&m));
    EXPECT_TRUE(m.btnCancel->isVisibleTo(&m));
    EXPECT_EQ(m.lstSelect->topLevelItemCount(), 1);
    EXPECT_EQ(m.lstSelect->topLevelItem(0)->text(0), "S2");
    EXPECT_EQ(m.lstAll->topLevelItemCount(), 1);
    m.rdoItems[jsaPause]->click();
    m.btnYes->click();
    return m.result();
  });
  Responder::instance().message("ジョブ「KX_CJOB1」の属性変更を実行しました。");
  w->actlstChangeAttribute->trigger();
  EXPECT_EQ(row("SELECT LISTAGG(STEP_NAME || '=' || PAUSE, ',') WITHIN GROUP (ORDER BY STEP_NAME) FROM ALL_SCHEDULER_RUNNING_CHAINS "
                "WHERE JOB_NAME = 'KX_CJOB1'"),
            "S1=FALSE,S2=TRUE");
  // The window reloaded: the list shows it.
  EXPECT_EQ(column(w->lstRunning, "一時停止"), (QStringList{"FALSE", "TRUE", "FALSE"}));
}

// Two rows of KX_CJOB1 and one of KX_CJOB2, FORCE: one STOP_JOB naming each
// chain once; the stand-in, which runs no chain, refuses it and the user
// sees its answer.
TEST_F(JobHistory, StopNamesEachChainOnceAndShowsTheServersAnswer) {
  TfrmJobHistory* w = open();
  ASSERT_NE(w, nullptr);
  w->lstRunning->selectAll();
  server->clearLog();
  Responder::instance().messageWithChecks("チェーンを停止しますか？", {true}, ui::IDYES);
  Responder::instance().message("ORA-03001");
  w->actStopChain->trigger();
  QStringList stops;
  for (const db::sim::LoggedStatement& s : server->log())
    if (s.sql.contains("STOP_JOB")) stops << s.sql;
  ASSERT_EQ(stops.size(), 1);
  EXPECT_TRUE(stops[0].contains(" job_name          => 'SCOTT.KX_CJOB1, SCOTT.KX_CJOB2'")) << stops[0].toStdString();
  EXPECT_TRUE(stops[0].contains(",force             => TRUE")) << stops[0].toStdString();
  EXPECT_TRUE(w->lstRunning->topLevelItem(0)->isSelected());
  EXPECT_FALSE(w->lstRunning->topLevelItem(1)->isSelected());
  EXPECT_TRUE(w->lstRunning->topLevelItem(2)->isSelected());

  // A step is named under its step job sub name.
  w->lstRunning->clearSelection();
  w->lstRunning->topLevelItem(1)->setSelected(true);
  server->clearLog();
  Responder::instance().messageWithChecks("ステップを停止しますか？", {false}, ui::IDYES);
  Responder::instance().message("ORA-03001");
  w->actStopStep->trigger();
  stops.clear();
  for (const db::sim::LoggedStatement& s : server->log())
    if (s.sql.contains("STOP_JOB")) stops << s.sql;
  ASSERT_EQ(stops.size(), 1);
  EXPECT_TRUE(stops[0].contains("'SCOTT.KX_CJOB1.S2_SUB'")) << stops[0].toStdString();
  EXPECT_FALSE(stops[0].contains("force")) << stops[0].toStdString();

  // Escape while the rows are gathered sends nothing.
  w->lstRunning->selectAll();
  server->clearLog();
  Responder::instance().messageWithChecks("チェーンを停止しますか？", {false}, ui::IDYES);
  kx::test::postEscapeKey(w);
  w->actStopChain->trigger();
  for (const db::sim::LoggedStatement& s : server->log()) EXPECT_FALSE(s.sql.contains("STOP_JOB")) << s.sql.toStdString();
}

// One dialog per running chain job: No goes on to the next job, Cancel ends
// the walk; Escape before a dialog sends nothing.
TEST_F(JobHistory, AttributeWalkAsksOncePerJob) {
  TfrmJobHistory* w = open();
  ASSERT_NE(w, nullptr);
  w->lstRunning->selectAll();
  server->clearLog();
  QStringList jobs;
  auto answer = [&jobs](int result) {
    return [&jobs, result](QDialog& d) {
      auto& m = static_cast<TfrmJobAttributeMsg&>(d);
      jobs << m.L_sJobName + ":" + QString::number(m.lstSelect->topLevelItemCount());
      return result;
    };
  };
  Responder::instance().dialog("frmJobAttributeMsg", answer(ui::IDNO));
  Responder::instance().dialog("frmJobAttributeMsg", answer(ui::IDCANCEL));
  w->actlstChangeAttribute->trigger();
  EXPECT_EQ(jobs, (QStringList{"KX_CJOB1:2", "KX_CJOB2:1"}));
  for (const db::sim::LoggedStatement& s : server->log()) EXPECT_FALSE(s.sql.contains("ALTER_RUNNING_CHAIN")) << s.sql.toStdString();

  w->lstRunning->selectAll();
  kx::test::postEscapeKey(w);
  w->actlstChangeAttribute->trigger();
  for (const db::sim::LoggedStatement& s : server->log()) EXPECT_FALSE(s.sql.contains("ALTER_RUNNING_CHAIN")) << s.sql.toStdString();
}

// The attribute dialog in chain mode: no state choice, no Cancel button;
// Yes insists on a chosen step and, with FAILED, on an error code.
TEST_F(JobHistory, AttributeDialogChecksItsChoice) {
  TfrmJobHistory* w = open();
  ASSERT_NE(w, nullptr);
  TfrmJobAttributeMsg chain(w);
  chain.L_sOwnerName = "SCOTT";
  chain.L_sChainName = "NO_SUCH_CHAIN";
  chain.L_sSQLType = sqlAlterChainStep;
  chain.ShowData("GONE\r\n");
  // A preselected step the query does not return is still listed as chosen.
  EXPECT_EQ(chain.lstSelect->topLevelItemCount(), 1);
  EXPECT_FALSE(chain.rdoItems[jsaState]->isVisibleTo(&chain));
  EXPECT_EQ(chain.rdoItems[jsaCredential]->isVisibleTo(&chain), obj->DBVerEx() > 11019999);
  EXPECT_FALSE(chain.btnCancel->isVisibleTo(&chain));
  EXPECT_TRUE(chain.lblMsg->text().contains("チェーン「NO_SUCH_CHAIN」"));

  TfrmJobAttributeMsg run(w);
  run.L_sOwnerName = "SCOTT";
  run.L_sJobName = "KX_CJOB1";
  run.L_sSQLType = sqlAlterRunChainStep;
  run.ShowData(QString());
  EXPECT_EQ(run.lstAll->topLevelItemCount(), 2);
  Responder::instance().message("対象ステップを選択してください。");
  run.btnYesClick();
  run.lstAll->topLevelItem(0)->setSelected(true);
  run.btnInsClick();
  EXPECT_EQ(run.lstSelect->topLevelItemCount(), 1);
  EXPECT_EQ(run.lstAll->topLevelItemCount(), 1);
  run.SetItemIndex(jsaState);
  EXPECT_TRUE(run.cmbAttrStateValue->isVisibleTo(&run));
  EXPECT_FALSE(run.cmbAttrValue->isVisibleTo(&run));
  run.cmbAttrStateValue->setCurrentIndex(2);
  EXPECT_TRUE(run.txtErrorCode->isVisibleTo(&run));
  // Another attribute leaves the error code showing, and still asked for.
  run.SetItemIndex(jsaSkip);
  EXPECT_TRUE(run.txtErrorCode->isVisibleTo(&run));
  Responder::instance().message("状態にFAILEDを選択した場合はエラーコードを入力してください。");
  run.btnYesClick();
  run.txtErrorCode->setText("1");
  run.btnYesClick();
  EXPECT_EQ(run.result(), ui::IDYES);
}

}  // namespace
}  // namespace kx::sched
