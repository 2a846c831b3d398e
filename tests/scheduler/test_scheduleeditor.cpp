// The schedule editor on "<SAMPLE>" as SCOTT: a repeat schedule created,
// reopened, changed and dropped, read back from ALL_SCHEDULER_SCHEDULES
// (PL/SQL Packages and Types Reference: DBMS_SCHEDULER.CREATE_SCHEDULE,
// SET_ATTRIBUTE, SET_ATTRIBUTE_NULL, DROP_SCHEDULE).
#include <gtest/gtest.h>

#include <QGroupBox>

#include "app/entry.h"
#include "sched_editor_fixture.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "scheduler/windows/registerscheduler.h"
#include "scheduler/windows/scheduleeditor.h"
#include "sqlexec/ddlexec_user.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/sqlmemo.h"

namespace kx::sched {
namespace {

using kx::test::Responder;

class ScheduleEditor : public test::SchedEditorFixture {
 protected:
  ScheduleEditor()
      : SchedEditorFixture("SCOTT", "TIGER",
        "BEGIN DBMS_SCHEDULER.DROP_SCHEDULE('SCOTT.KX_SCH1', force => TRUE); END;") {}
};

TEST_F(ScheduleEditor, RepeatScheduleCreatedChangedAndDropped) {
  TfrmJobSchedule* w = TfrmJobSchedule::Open(obj, "SCOTT", QString(), 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "SCHEDULE - 新規");
  EXPECT_EQ(w->cmbRunTimeType->currentText(), "繰返し");
  // The same default expression in both dates.
  EXPECT_TRUE(w->txtStDate->text().startsWith("TO_TIMESTAMP_TZ('"));
  EXPECT_EQ(w->txtStDate->text(), w->txtEdDate->text());
  w->txtName()->setText("KX_SCH1");
  Responder::instance().message("繰り返し間隔を入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->txtRepeat->setText("FREQ=DAILY;BYHOUR=3");
  w->txtEdDate->clear();
  w->txtComment->setText("three");
  w->Compile();
  ASSERT_FALSE(w->IsNew());
  EXPECT_EQ(row("SELECT SCHEDULE_TYPE, REPEAT_INTERVAL, COMMENTS FROM ALL_SCHEDULER_SCHEDULES "
                "WHERE OWNER = 'SCOTT' AND SCHEDULE_NAME = 'KX_SCH1'"),
            "CALENDAR|FREQ=DAILY;BYHOUR=3|three");
  EXPECT_EQ(w->txtRepeat->text(), "FREQ=DAILY;BYHOUR=3");
  EXPECT_TRUE(w->txtStDate->text().endsWith(",'YYYY-MM-DD HH24:MI:SS TZR')")) << w->txtStDate->text().toStdString();
  // No end date loads as an empty box, not as a blank literal.
  EXPECT_EQ(w->txtEdDate->text(), "");
  EXPECT_FALSE(w->Modified());
  // Unchanged: nothing to send.
  w->SetModified(true);
  server->clearLog();
  Responder::instance().message("変更箇所が見つかりませんでした。");
  w->Compile();
  for (const QString& s : server->statements()) EXPECT_TRUE(s.trimmed().startsWith("SELECT")) << s.toStdString();
  // The interval and the comment change, read back.
  w->txtRepeat->setText("FREQ=HOURLY");
  w->txtComment->setText("hourly");
  kxOption.ShowDDL = true;
  QString preview;
  Responder::instance().dialog("frmDDLPreview", [&](QDialog& d) {
    preview = static_cast<sqlexec::TfrmDDLPreview&>(d).txtLog()->PlainText();
    return int(QDialog::Accepted);
  });
  w->Compile();
  EXPECT_TRUE(preview.contains("'REPEAT_INTERVAL'") && preview.contains("'COMMENTS'")) << preview.toStdString();
  EXPECT_FALSE(preview.contains("'START_DATE'")) << preview.toStdString();
  EXPECT_EQ(row("SELECT REPEAT_INTERVAL, COMMENTS FROM ALL_SCHEDULER_SCHEDULES WHERE SCHEDULE_NAME = 'KX_SCH1'"),
            "FREQ=HOURLY|hourly");
  EXPECT_EQ(TfrmJobSchedule::Open(obj, "SCOTT", "KX_SCH1", 0), nullptr);
  Responder::instance().messageWithChecks("スケジュールを削除しますか？", {false}, ui::IDYES);
  Responder::instance().message("スケジュールが削除されました。");
  w->actDeleteExecute();
  EXPECT_EQ(row("SELECT COUNT(*) FROM ALL_SCHEDULER_SCHEDULES WHERE SCHEDULE_NAME = 'KX_SCH1'"), "0");
}

TEST_F(ScheduleEditor, TheSampleScheduleOpensAsRepeat) {
  TfrmJobSchedule* w = TfrmJobSchedule::Open(obj, "SCOTT", "NIGHTLY", 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->cmbRunTimeType->currentText(), "繰返し");
  EXPECT_EQ(w->txtRepeat->text(), "FREQ=DAILY;BYHOUR=2;BYMINUTE=0;BYSECOND=0");
  EXPECT_EQ(w->txtComment->text(), "Every night at two");
  EXPECT_FALSE(w->grpQue->isVisibleTo(w));
  // Switching the kind empties what the new kind hides.
  w->cmbRunTimeType->setCurrentText("キュー");
  EXPECT_TRUE(w->grpQue->isVisibleTo(w));
  EXPECT_EQ(w->txtRepeat->text(), "");
  EXPECT_TRUE(w->Modified());
}

}  // namespace
}  // namespace kx::sched
