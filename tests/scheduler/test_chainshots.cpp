// The chain windows at their designed sizes: every caption fits. With
// KX_SHOT_DIR set they are also written there as PNG files to look at: the
// chain window's step page, the run dialog's middle grid, the rule and step
// editors.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTabWidget>

#include "app/test_objlist_fixture.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "controls/stringgrid.h"
#include "platform/db/sim/simserver.h"
#include "scheduler/windows/chainrundialog.h"
#include "scheduler/windows/chainruleeditor.h"
#include "scheduler/windows/chainstepeditor.h"
#include "scheduler/windows/chainwindow.h"
#include "scheduler/windows/jobeditor.h"
#include "scheduler/windows/registerscheduler.h"

namespace kx::sched {
namespace {

// Fixture for the screenshot test: it logs on as SCOTT to the "<SAMPLE>" database and builds
// program KX_SP1, plus chain KX_SHOT with three steps on that program and one rule, so every
// window opened in the test has rows to show.
class ChainShots : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    RegisterSchedulerWindows();
    // Called before LogonAs, whose third credential names the "<SAMPLE>" database.
    db::sim::Server::sample();
    obj = LogonAs({QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("<SAMPLE>")});
    ASSERT_NE(obj, nullptr);
    obj->ExecuteSQL(
        "BEGIN DBMS_SCHEDULER.CREATE_PROGRAM(program_name => 'KX_SP1', program_type => 'PLSQL_BLOCK', "
        "program_action => 'BEGIN NULL; END;', enabled => TRUE); END;");
    obj->ExecuteSQL("BEGIN DBMS_SCHEDULER.CREATE_CHAIN(chain_name => 'KX_SHOT', comments => 'nightly load'); END;");
    // The test later expects exactly these three step names in the chain window's step list.
    for (const char* step : {"LOAD_ORDERS", "LOAD_ITEMS", "REPORT"})
      obj->ExecuteSQL(QStringLiteral("BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_STEP(chain_name => 'KX_SHOT', step_name => "
                                     "'%1', program_name => 'KX_SP1'); END;")
                          .arg(QLatin1String(step)));
    // R_START's action text is what the rule editor must read back in the test.
    obj->ExecuteSQL(
        "BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_RULE(chain_name => 'KX_SHOT', rule_name => 'R_START', condition => "
        "'TRUE', action => 'START LOAD_ORDERS, LOAD_ITEMS'); END;");
  }
  void TearDown() override {
    // Each drop runs inside the try, so a failing drop still lets the fixture's own TearDown run.
    // The chain is dropped before the program its steps use.
    try {
      obj->ExecuteSQL("BEGIN DBMS_SCHEDULER.DROP_CHAIN('SCOTT.KX_SHOT', force => TRUE); END;");
      obj->ExecuteSQL("BEGIN DBMS_SCHEDULER.DROP_PROGRAM('SCOTT.KX_SP1', force => TRUE); END;");
    } catch (const std::exception&) {
    }
    ObjListFixture::TearDown();
  }
  // Sizes the outer frame, shows it and grabs `w`. Every visible label and button with a caption
  // must be at least as wide as its minimum size hint, so a cut caption fails and names the file
  // and the text. The image is written only when KX_SHOT_DIR is non-empty.
  void shoot(QWidget* w, QSize size, const char* file) {
    // Inside a QMdiSubWindow the subwindow decides the child's size, so the subwindow is the one
    // resized.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
    frame->resize(size);
    frame->show();
    // Lets pending show and layout events run, so the widths checked below are the laid-out ones.
    QApplication::processEvents();
    const QImage shot = w->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // isVisibleTo(w) skips widgets on hidden tab pages, which would report unlaid widths.
    for (QLabel* l : w->findChildren<QLabel*>()) {
      if (l->isVisibleTo(w) && !l->text().isEmpty()) {
        EXPECT_GE(l->width(), l->minimumSizeHint().width()) << file << ": " << l->text().toStdString();
      }
    }
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
      if (b->isVisibleTo(w) && !b->text().isEmpty()) {
        EXPECT_GE(b->width(), b->minimumSizeHint().width()) << file << ": " << b->text().toStdString();
      }
    }
    const QString dir = qEnvironmentVariable("KX_SHOT_DIR");
    if (!dir.isEmpty()) shot.save(dir + "/" + file);
  }
  TfrmObject* obj = nullptr;
};

TEST_F(ChainShots, ChainWindowRunDialogAndEditors) {
  TfrmJobChain* w = TfrmJobChain::Open(obj, "SCOTT", "KX_SHOT", 0);
  ASSERT_NE(w, nullptr);
  // The page is switched before each shot, so each picture shows that page.
  w->pagObject()->setCurrentWidget(w->tabStep);
  EXPECT_EQ(w->lstStep->topLevelItemCount(), 3);
  shoot(w, QSize(900, 420), "chain_steps.png");
  w->pagObject()->setCurrentWidget(w->tabRule);
  shoot(w, QSize(900, 420), "chain_rules.png");

  // The dialog is built directly, not through a menu. Owner and chain are set before ShowData,
  // which loads the chain's steps into the dialog.
  TfrmJobRunMsg m(obj, nullptr);
  m.L_sOwnerName = "SCOTT";
  m.L_sChainName = "KX_SHOT";
  m.ShowData();
  // Run type 1 is the middle-start grid. Cells take (column, row): column 1 is a step's state,
  // column 2 the number for a FAILED state, and row 1 is the first step.
  m.SetRunType(1);
  m.grdSelect->SetCells(1, 1, "SUCCEEDED");
  m.grdSelect->SetCells(1, 2, "FAILED");
  m.grdSelect->SetCells(2, 2, "27366");
  shoot(&m, QSize(684, 351), "chain_run_middle.png");
  // Run type 0 switches the same dialog to its specify layout, shot at the same size.
  m.SetRunType(0);
  shoot(&m, QSize(684, 351), "chain_run_specify.png");

  TfrmJobRule* r = TfrmJobRule::Open(obj, "SCOTT", "KX_SHOT", "R_START", 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->txtAction->text(), "START LOAD_ORDERS, LOAD_ITEMS");
  shoot(r, QSize(1060, 260), "chain_rule.png");
  TfrmJobStep* s = TfrmJobStep::Open(obj, "SCOTT", "KX_SHOT", "REPORT", 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->cmbProgramObject->currentText(), "KX_SP1");
  shoot(s, QSize(1060, 560), "chain_step.png");
  // The header shows the chain and the step whole (nothing folded away).
  EXPECT_TRUE(s->txtChainName->isVisibleTo(s));
  // At 1060 px the step name box must keep more than 100 px beside the chain name.
  EXPECT_GT(s->txtName()->width(), 100);
}

}  // namespace
}  // namespace kx::sched
