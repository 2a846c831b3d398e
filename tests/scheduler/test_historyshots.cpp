// The group editor, the job history's log page and the step attribute
// dialog in running mode at their designed sizes: every caption fits. With
// KX_SHOT_DIR set they are also written there as PNG files to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>

#include "app/test_objlist_fixture.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "platform/db/sim/simserver.h"
#include "scheduler/windows/groupeditor.h"
#include "scheduler/windows/jobattributemsg.h"
#include "scheduler/windows/jobhistory.h"
#include "scheduler/windows/registerscheduler.h"

namespace kx::sched {
namespace {

class HistoryShots : public kx::test::ObjListFixture {
 protected:
  // Setup order: the base fixture first, then the scheduler window registrations, then the shared
  // sample server, then a logon as SCOTT; a failed logon stops the test here.
  void SetUp() override {
    ObjListFixture::SetUp();
    RegisterSchedulerWindows();
    server = db::sim::Server::sample();
    obj = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
    ASSERT_NE(obj, nullptr);
  }
  // Removes the running-chain, log and run-detail rows this test inserts under KXS names, so later
  // tests on the same sample do not list them.
  void TearDown() override {
    server->execNative("DELETE FROM main.DBA_SCHEDULER_RUNNING_CHAINS WHERE JOB_NAME = 'KXS_CJOB'");
    server->execNative("DELETE FROM main.DBA_SCHEDULER_JOB_LOG WHERE JOB_NAME LIKE 'KXS%'");
    server->execNative("DELETE FROM main.DBA_SCHEDULER_JOB_RUN_DETAILS WHERE JOB_NAME LIKE 'KXS%'");
    ObjListFixture::TearDown();
  }
  // Lays out a window at a given size, checks that no caption is clipped, and saves a PNG when
  // KX_SHOT_DIR is set.
  void check(QWidget* w, QSize size, const char* file) {
    // A window inside an MDI subwindow is sized through its frame; the grab and the checks still
    // use the inner widget.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
    frame->resize(size);
    frame->show();
    // The second pass runs events that the first pass posts while the shown window lays itself
    // out.
    QApplication::processEvents();
    QApplication::processEvents();
    const QImage shot = w->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // Word-wrapped labels are skipped because they can fold their text onto more lines instead of
    // needing the full width.
    for (QLabel* l : w->findChildren<QLabel*>())
      if (l->isVisibleTo(w) && !l->text().isEmpty() && !l->wordWrap()) {
        // A label narrower than its minimum size hint cuts off its caption; the file name and text
        // in the message identify it.
        EXPECT_GE(l->width(), l->minimumSizeHint().width()) << file << ": " << l->text().toStdString();
      }
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
      if (b->isVisibleTo(w) && !b->text().isEmpty()) {
        EXPECT_GE(b->width(), b->minimumSizeHint().width()) << file << ": " << b->text().toStdString();
      }
    const QString dir = qEnvironmentVariable("KX_SHOT_DIR");
    if (!dir.isEmpty()) shot.save(dir + "/" + file);
  }
  std::shared_ptr<db::sim::Server> server;
  TfrmObject* obj = nullptr;
};

TEST_F(HistoryShots, GroupHistoryAndAttributeDialog) {
  // An empty name opens the editor for a new group.
  TfrmJobGroup* g = TfrmJobGroup::Open(obj, "SCOTT", "", 0);
  ASSERT_NE(g, nullptr);
  g->cmbCreSchema->setEditText("SCOTT");
  g->cmbCreObject->setEditText("SCOTT_OS");
  // Moves the first available item into the group, as the Insert button would.
  g->lstAll->topLevelItem(0)->setSelected(true);
  g->btnInsClick();
  g->txtComment->setText("nightly targets");
  check(g, QSize(768, 525), "group_editor.png");
  // Clearing the modified flag means the exit has no unsaved changes to ask about.
  g->SetModified(false);
  g->actExitExecute();

  // Two running steps of one chain job, for the Running tab and the attribute dialog.
  for (const char* step : {"LOAD", "REPORT"})
    server->insertRow("DBA_SCHEDULER_RUNNING_CHAINS",
                      {{"OWNER", "SCOTT"}, {"JOB_NAME", "KXS_CJOB"}, {"CHAIN_OWNER", "SCOTT"}, {"CHAIN_NAME", "NIGHTLY_CHAIN"},
                       {"STEP_NAME", step}, {"STATE", "RUNNING"}, {"SKIP", "FALSE"}, {"PAUSE", "FALSE"}});
  const QDateTime now = QDateTime::currentDateTime();
  // Six runs 30 minutes apart, from 30 minutes ago (i=1) to 3 hours ago (i=6). LOG_IDs 7701 to
  // 7706 link each log row to its run details, and run 3 failed with error 27369.
  for (int i = 1; i <= 6; ++i) {
    const QString at = now.addSecs(-1800 * i).toString("yyyy-MM-dd HH:mm:ss");
    const QString status = i == 3 ? "FAILED" : "SUCCEEDED";
    server->insertRow("DBA_SCHEDULER_JOB_LOG", {{"LOG_ID", 7700 + i}, {"LOG_DATE", at}, {"OWNER", "SCOTT"},
                                                {"JOB_NAME", QStringLiteral("KXS_JOB%1").arg(i)}, {"JOB_CLASS", "DEFAULT_JOB_CLASS"},
                                                {"OPERATION", "RUN"}, {"STATUS", status}, {"USER_NAME", "SCOTT"}});
    server->insertRow("DBA_SCHEDULER_JOB_RUN_DETAILS",
                      {{"LOG_ID", 7700 + i}, {"OWNER", "SCOTT"}, {"JOB_NAME", QStringLiteral("KXS_JOB%1").arg(i)}, {"STATUS", status},
                       {"ERROR#", i == 3 ? 27369 : 0}, {"REQ_START_DATE", at}, {"ACTUAL_START_DATE", at}, {"INSTANCE_ID", 1},
                       {"SESSION_ID", "57,1201"}});
  }
  TfrmJobHistory* h = TfrmJobHistory::Create(obj);
  ASSERT_NE(h, nullptr);
  h->pagObject->setCurrentWidget(h->tabLog);
  // All six seeded runs fall within the history's default search period.
  EXPECT_EQ(h->lstLog->topLevelItemCount(), 6);
  check(h, QSize(1100, 640), "history_log.png");
  h->pagObject->setCurrentWidget(h->tabRunning);
  check(h, QSize(1100, 640), "history_running.png");

  // Running-chain-step mode with LOAD preselected. State value index 2 brings up the error code
  // box, so the shot includes it.
  TfrmJobAttributeMsg d(h);
  d.L_sOwnerName = "SCOTT";
  d.L_sJobName = "KXS_CJOB";
  d.L_sSQLType = sqlAlterRunChainStep;
  d.ShowData("LOAD\r\n");
  d.SetItemIndex(jsaState);
  d.cmbAttrStateValue->setCurrentIndex(2);
  check(&d, QSize(684, 485), "attribute_running.png");
}

}  // namespace
}  // namespace kx::sched
