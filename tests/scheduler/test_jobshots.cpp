// The scheduler windows at their designed sizes: every caption fits. With
// KX_SHOT_DIR set they are also written there as PNG files to look at: the
// job tab, the job editor's PL/SQL, procedure and file panels and 引数.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QToolBar>
#include <QAction>

#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "editor/framemo.h"
#include "editor/kxmemo.h"
#include "platform/db/sim/simserver.h"
#include "scheduler/windows/jobeditor.h"
#include "scheduler/windows/joblist.h"
#include "scheduler/windows/programeditor.h"
#include "scheduler/windows/registerscheduler.h"
#include "scheduler/windows/scheduleeditor.h"

namespace kx::sched {
namespace {

// Fixture for the layout shots: it registers the scheduler windows, prepares the sample server and
// logs on as SCOTT to "<SAMPLE>", so each test starts with one connection window to open editors
// from.
class JobShots : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    RegisterSchedulerWindows();
    // The sample server is prepared before logging on to "<SAMPLE>"; this fixture keeps no handle
    // to it, unlike the window tests that read its statement log.
    db::sim::Server::sample();
    // The ASSERT stops SetUp at once when logon fails, so no test body runs with obj still null.
    obj = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
    ASSERT_NE(obj, nullptr);
  }
  void check(QWidget* w, QSize size, const char* file) {
    // A window opened inside an MDI area is resized through its QMdiSubWindow frame, so the
    // requested size is that of the frame, title bar included; a window without such a parent is
    // resized itself.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
    frame->resize(size);
    frame->show();
    // Pending layout and show events run before the grab, so widths and the picture reflect the
    // new size and not the window's earlier one.
    QApplication::processEvents();
    const QImage shot = w->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The editor frame's own strip is checked with the editor frame.
    auto inFrame = [](QWidget* c) {
      for (QWidget* p = c->parentWidget(); p; p = p->parentWidget())
        if (p->inherits("kx::TfraMemo")) return true;
      return false;
    };
    // isVisibleTo(w) leaves out controls on hidden tab pages or panels, so only what the current
    // page shows is measured; a label narrower than its minimum size hint would cut its caption,
    // and the failure names the PNG file and the text.
    for (QLabel* l : w->findChildren<QLabel*>())
      if (l->isVisibleTo(w) && !l->text().isEmpty() && !inFrame(l)) {
        EXPECT_GE(l->width(), l->minimumSizeHint().width()) << file << ": " << l->text().toStdString();
      }
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
      if (b->isVisibleTo(w) && !b->text().isEmpty() && !inFrame(b)) {
        EXPECT_GE(b->width(), b->minimumSizeHint().width()) << file << ": " << b->text().toStdString();
      }
    // With KX_SHOT_DIR unset or empty nothing is written; the directory is not created here, so it
    // must already exist.
    const QString dir = qEnvironmentVariable("KX_SHOT_DIR");
    if (!dir.isEmpty()) shot.save(dir + "/" + file);
  }
  TfrmObject* obj = nullptr;
};

// The job list and two job editors are shot in turn: the existing program job on its procedure and
// argument pages, then a new job as a PL/SQL block and as an executable file.
TEST_F(JobShots, ListAndJobEditorPanels) {
  TfrmJobList* list = TfrmJobList::Create(obj);
  ASSERT_NE(list, nullptr);
  check(list, QSize(1100, 360), "joblist.png");

  // An existing job opened by owner and name; it runs a named program, which the three checks
  // below confirm before its shot.
  TfrmJob* w = TfrmJob::Open(obj, "SCOTT", "RAISE_SAL_JOB", 0);
  ASSERT_NE(w, nullptr);
  // A program job: the procedure panel with the named program.
  EXPECT_TRUE(w->pnlObject->isVisibleTo(w));
  EXPECT_TRUE(w->rdoName->isChecked());
  EXPECT_EQ(w->cmbRunTimeType->currentText(), "スケジュール");
  check(w, QSize(1000, 760), "job_procedure.png");
  // The argument tab is made current before the second shot, so the width checks cover the
  // argument grid's controls.
  w->pagObject()->setCurrentWidget(w->tabArgument);
  check(w, QSize(1000, 760), "job_arguments.png");
  w->pagObject()->setCurrentWidget(w->tabDefine());
  // The modified flag is cleared before exit, so the tab change is not left as a pending edit when
  // the window closes.
  w->SetModified(false);
  w->actExitExecute();

  // An empty job name opens the editor for a new job.
  TfrmJob* n = TfrmJob::Open(obj, "SCOTT", "", 0);
  ASSERT_NE(n, nullptr);
  n->fraPLSQL->txtSQL()->SetText("BEGIN\n  NULL;\nEND;");
  n->cmbRunTimeType->setCurrentText("繰返し");
  check(n, QSize(1000, 760), "job_plsql.png");
  // Choosing EXECUTABLE swaps the action panel for the file field, which is filled so its shot
  // shows a path.
  n->cmbType->setCurrentText("EXECUTABLE");
  n->txtFile->setText("/usr/local/bin/nightly.sh");
  check(n, QSize(1000, 760), "job_file.png");
  n->SetModified(false);
  n->actExitExecute();
}


// The program editor is shot with a remote stored procedure and one inserted argument row, on both
// tabs, and the schedule editor with the queue run type.
TEST_F(JobShots, ProgramAndScheduleEditors) {
  TfrmJobProgram* p = TfrmJobProgram::Open(obj, "SCOTT", "", 0);
  ASSERT_NE(p, nullptr);
  p->cmbType->setCurrentText("STORED_PROCEDURE");
  p->rdoRemote->click();
  p->txtRemote->setText("REPORT_PKG.RUN@FARAWAY");
  p->pagObject()->setCurrentWidget(p->tabArgument);
  // Triggering the insert action adds an argument row; the insert and delete toolbar must then be
  // showing on the argument tab.
  p->actArgInsert->trigger();
  EXPECT_TRUE(p->tolInsDel->isVisibleTo(p));
  check(p, QSize(900, 560), "program_arguments.png");
  p->pagObject()->setCurrentWidget(p->tabDefine());
  check(p, QSize(900, 560), "program_define.png");
  p->SetModified(false);
  p->actExitExecute();

  TfrmJobSchedule* s = TfrmJobSchedule::Open(obj, "SCOTT", "", 0);
  ASSERT_NE(s, nullptr);
  // The queue run type is chosen so the shot shows that variant of the schedule panel.
  s->cmbRunTimeType->setCurrentText("キュー");
  check(s, QSize(780, 440), "schedule_queue.png");
  s->SetModified(false);
  s->actExitExecute();
}
}  // namespace
}  // namespace kx::sched
