// The file watcher editor on "<SAMPLE>" as SCOTT: a watcher created on the
// sample's credential, reopened, changed and dropped, read back from
// ALL_SCHEDULER_FILE_WATCHERS (PL/SQL Packages and Types Reference:
// DBMS_SCHEDULER.CREATE_FILE_WATCHER; Database Reference).
#include <gtest/gtest.h>

#include <QLabel>

#include "app/entry.h"
#include "sched_editor_fixture.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "scheduler/windows/filewatchereditor.h"
#include "scheduler/windows/registerscheduler.h"
#include "sqlexec/ddlexec_user.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/sqlmemo.h"

namespace kx::sched {
namespace {

using kx::test::Responder;

// Logs in as SCOTT and gives the base fixture a forced drop of SCOTT.KX_FW1, so a watcher left
// over from another run does not block the create.
class FileWatcherEditor : public test::SchedEditorFixture {
 protected:
  FileWatcherEditor()
      : SchedEditorFixture("SCOTT", "TIGER",
        "BEGIN DBMS_SCHEDULER.DROP_FILE_WATCHER('SCOTT.KX_FW1', force => TRUE); END;") {}
  // Turns ShowDDL on so the compile shows the preview dialog. The dialog's text is captured and
  // accepted so the statement still runs, then ShowDDL is set back off for the later compiles.
  QString preview(TfrmJobFileWatcher* w) {
    kxOption.ShowDDL = true;
    QString text;
    Responder::instance().dialog("frmDDLPreview", [&](QDialog& d) {
      text = static_cast<sqlexec::TfrmDDLPreview&>(d).txtLog()->PlainText();
      return int(QDialog::Accepted);
    });
    w->Compile();
    kxOption.ShowDDL = false;
    return text;
  }
};

TEST_F(FileWatcherEditor, WatcherCreatedChangedAndDropped) {
  if (obj->DBVerEx() < 11020000) GTEST_SKIP() << "file watchers come with 11.2";
  TfrmJobFileWatcher* w = TfrmJobFileWatcher::Open(obj, "SCOTT", QString(), 0);
  ASSERT_NE(w, nullptr);
  // A new watcher starts with its minimum size in KB.
  EXPECT_EQ(w->cmbFileMinSize->currentText(), "KB");
  EXPECT_TRUE(w->lblFilePeriodNull->isVisibleTo(w));
  w->txtName()->setText("KX_FW1");
  // The directory path is checked before the credential. Each refusal shows its prompt and throws
  // EAbort, so the test fills the fields one at a time.
  Responder::instance().message("ディレクトリ・パスを入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->txtDirPath->setText("/data/incoming");
  Responder::instance().message("資格証明のスキーマ名を入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->cmbCreSchema->setEditText("SCOTT");
  w->cmbCreObject->setEditText("SCOTT_OS");
  w->txtFile->setText("*.csv");
  w->txtFileMinSize->setText("1");
  w->cmbFileMinSize->setCurrentText("MB");
  w->txtComment->setText("csv drops");
  // The size goes in as 1 with the unit MB.
  w->Compile();
  ASSERT_FALSE(w->IsNew());
  // MIN_FILE_SIZE is stored in bytes: 1 MB is 1 × 1048576 = 1048576.
  EXPECT_EQ(row("SELECT DIRECTORY_PATH, FILE_NAME, CREDENTIAL_NAME, MIN_FILE_SIZE, COMMENTS FROM ALL_SCHEDULER_FILE_WATCHERS "
                "WHERE OWNER = 'SCOTT' AND FILE_WATCHER_NAME = 'KX_FW1'"),
            "/data/incoming|*.csv|SCOTT_OS|1048576|csv drops");
  // 1048576 bytes load as 1 MB.
  EXPECT_EQ(w->txtFileMinSize->text(), "1");
  EXPECT_EQ(w->cmbFileMinSize->currentText(), "MB");
  // The same size in another unit sends nothing.
  w->txtFileMinSize->setText("1024");
  w->cmbFileMinSize->setCurrentText("KB");
  Responder::instance().message("変更箇所が見つかりませんでした。");
  w->Compile();
  // An emptied size reads as zero.
  w->txtFileMinSize->setText("");
  EXPECT_EQ(w->txtFileMinSize->text(), "0");
  w->txtComment->setText("zero");
  // The size went from 1048576 to 0 and the comment changed, so the alter sets exactly those two
  // attributes; the unchanged directory path is left out.
  const QString alter = preview(w);
  EXPECT_TRUE(alter.contains("'MIN_FILE_SIZE'")) << alter.toStdString();
  EXPECT_TRUE(alter.contains("'COMMENTS'")) << alter.toStdString();
  EXPECT_FALSE(alter.contains("'DIRECTORY_PATH'")) << alter.toStdString();
  // Reading the row back shows the previewed alter ran after the preview was accepted.
  EXPECT_EQ(row("SELECT MIN_FILE_SIZE, COMMENTS FROM ALL_SCHEDULER_FILE_WATCHERS WHERE FILE_WATCHER_NAME = 'KX_FW1'"),
            "0|zero");
  Responder::instance().messageWithChecks("ファイル・ウォッチャを削除しますか？", {false}, ui::IDYES);
  Responder::instance().message("ファイル・ウォッチャが削除されました。");
  // The drop is confirmed with its check box unchecked, and the count below shows the watcher is
  // gone.
  w->actDeleteExecute();
  EXPECT_EQ(row("SELECT COUNT(*) FROM ALL_SCHEDULER_FILE_WATCHERS WHERE FILE_WATCHER_NAME = 'KX_FW1'"), "0");
}

}  // namespace
}  // namespace kx::sched
