// The job class editor on "<SAMPLE>" as SYSTEM (classes belong to SYS and
// need MANAGE SCHEDULER): a class created, reopened, changed and dropped,
// read back from ALL_SCHEDULER_JOB_CLASSES (PL/SQL Packages and Types
// Reference: DBMS_SCHEDULER.CREATE_JOB_CLASS, SET_ATTRIBUTE, DROP_JOB_CLASS).
#include <gtest/gtest.h>

#include "app/entry.h"
#include "sched_editor_fixture.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "scheduler/windows/jobclasseditor.h"
#include "scheduler/windows/registerscheduler.h"
#include "sqlexec/ddlexec_user.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/sqlmemo.h"

namespace kx::sched {
namespace {

using kx::test::Responder;

// The third argument is a statement that drops SYS.KX_CLASS1 with force.
class JobClassEditor : public test::SchedEditorFixture {
 protected:
  JobClassEditor()
      : SchedEditorFixture("SYSTEM", "MANAGER",
        "BEGIN DBMS_SCHEDULER.DROP_JOB_CLASS('SYS.KX_CLASS1', force => TRUE); END;") {}
};

TEST_F(JobClassEditor, ClassCreatedChangedAndDropped) {
  TfrmJobClass* w = TfrmJobClass::Open(obj, "SYS", QString(), 0);
  ASSERT_NE(w, nullptr);
  // Defaults for a new class: the "new" title, LOGGING_RUNS and a log history of 1.
  EXPECT_EQ(w->windowTitle(), "JOB CLASS - 新規");
  EXPECT_EQ(w->cmbLogLevel->currentText(), "LOGGING_RUNS");
  EXPECT_EQ(w->txtLogHistory->text(), "1");
  w->txtName()->setText("KX_CLASS1");
  // 1000001 is one past the allowed 0 to 1000000. The queued message must appear, and Compile
  // aborts with EAbort.
  w->txtLogHistory->setText("1000001");
  Responder::instance().message("ログ保持日数は 0～1000000 の整数で設定してください。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->txtLogHistory->setText("30");
  w->cmbLogLevel->setCurrentText("LOGGING_FULL");
  w->txtComment->setText("kx class");
  // A successful create turns the window into an edit of the existing class.
  w->Compile();
  ASSERT_FALSE(w->IsNew());
  // The view stores the logging level without its LOGGING_ prefix.
  EXPECT_EQ(row("SELECT LOGGING_LEVEL, LOG_HISTORY, COMMENTS FROM ALL_SCHEDULER_JOB_CLASSES WHERE JOB_CLASS_NAME = 'KX_CLASS1'"),
            "FULL|30|kx class");
  EXPECT_EQ(w->cmbLogLevel->currentText(), "LOGGING_FULL");
  EXPECT_EQ(w->txtLogHistory->text(), "30");
  // Only the comment changes: one call.
  w->txtComment->setText("changed");
  // ShowDDL makes Compile show its statements in the preview dialog. The handler copies that text
  // and accepts the dialog.
  kxOption.ShowDDL = true;
  QString preview;
  Responder::instance().dialog("frmDDLPreview", [&](QDialog& d) {
    preview = static_cast<sqlexec::TfrmDDLPreview&>(d).txtLog()->PlainText();
    return int(QDialog::Accepted);
  });
  w->Compile();
  // Changing only the comment must produce one DBMS_SCHEDULER call, on COMMENTS.
  EXPECT_EQ(preview.count("DBMS_SCHEDULER."), 1) << preview.toStdString();
  EXPECT_TRUE(preview.contains("'COMMENTS'")) << preview.toStdString();
  EXPECT_EQ(row("SELECT COMMENTS FROM ALL_SCHEDULER_JOB_CLASSES WHERE JOB_CLASS_NAME = 'KX_CLASS1'"), "changed");
  // The delete confirmation is answered Yes with its one check box left clear.
  Responder::instance().messageWithChecks("ジョブクラスを削除しますか？", {false}, ui::IDYES);
  Responder::instance().message("ジョブクラスが削除されました。");
  w->actDeleteExecute();
  EXPECT_EQ(row("SELECT COUNT(*) FROM ALL_SCHEDULER_JOB_CLASSES WHERE JOB_CLASS_NAME = 'KX_CLASS1'"), "0");
}

}  // namespace
}  // namespace kx::sched
