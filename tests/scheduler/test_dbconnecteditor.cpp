// The database destination editor on "<SAMPLE>" as SCOTT, over an agent
// registered as the scheduler agent registration would (seeded): a
// destination created, reopened, changed and dropped, read back from
// ALL_SCHEDULER_DB_DESTS (PL/SQL Packages and Types Reference:
// DBMS_SCHEDULER.CREATE_DATABASE_DESTINATION, DROP_DATABASE_DESTINATION).
#include <gtest/gtest.h>

#include <QLabel>

#include "app/entry.h"
#include "sched_editor_fixture.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "scheduler/windows/dbconnecteditor.h"
#include "scheduler/windows/registerscheduler.h"
#include "sqlexec/ddlexec_user.h"
#include "sqlexec/ddlpreview.h"
#include "sqlexec/sqlmemo.h"

namespace kx::sched {
namespace {

using kx::test::Responder;

class DBConnectEditor : public test::SchedEditorFixture {
 protected:
  DBConnectEditor()
      : SchedEditorFixture("SCOTT", "TIGER",
        "BEGIN DBMS_SCHEDULER.DROP_DATABASE_DESTINATION('SCOTT.KX_DEST1'); END;") {}
};

TEST_F(DBConnectEditor, DestinationCreatedChangedAndDropped) {
  if (obj->DBVerEx() < 12010002) GTEST_SKIP() << "owned agents come with 12.1.0.2";
  if (row("SELECT COUNT(*) FROM ALL_SCHEDULER_EXTERNAL_DESTS WHERE DESTINATION_NAME = 'KX_AGENT'") == "0")
    server->insertRow("DBA_SCHEDULER_EXTERNAL_DESTS", {{"OWNER", "SYS"}, {"DESTINATION_NAME", "KX_AGENT"},
                                                       {"HOSTNAME", "agenthost"}, {"PORT", 1500}, {"ENABLED", "TRUE"}});
  TfrmJobDBConnect* w = TfrmJobDBConnect::Open(obj, "SCOTT", QString(), 0);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->cmbAgtSchema->isVisibleTo(w));
  w->txtName()->setText("KX_DEST1");
  Responder::instance().message("エージェントのスキーマ名を入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->cmbAgtSchema->setEditText("SYS");
  Responder::instance().message("エージェントのオブジェクト名を入力して下さい。");
  EXPECT_THROW(w->Compile(), EAbort);
  w->cmbAgtObject->setEditText("KX_AGENT");
  w->txtConnect->setText("REMOTEDB");
  w->txtComment->setText("remote");
  w->Compile();
  ASSERT_FALSE(w->IsNew());
  EXPECT_EQ(row("SELECT CONNECT_INFO, AGENT, COMMENTS FROM ALL_SCHEDULER_DB_DESTS WHERE OWNER = 'SCOTT' AND DESTINATION_NAME = 'KX_DEST1'"),
            "REMOTEDB|KX_AGENT|remote");
  EXPECT_EQ(w->txtConnect->text(), "REMOTEDB");
  EXPECT_EQ(w->cmbAgtObject->currentText(), "KX_AGENT");
  // The agent's owner comes from ALL_SCHEDULER_EXTERNAL_DESTS, which shows
  // SYS's agent to SCOTT only with access to it: typed again here.
  if (w->cmbAgtSchema->currentText().isEmpty()) w->cmbAgtSchema->setEditText("SYS");
  w->txtComment->setText("changed");
  w->Compile();
  EXPECT_EQ(row("SELECT COMMENTS, ENABLED FROM ALL_SCHEDULER_DB_DESTS WHERE DESTINATION_NAME = 'KX_DEST1'"),
            "changed|" + QString(w->chkEnabled->isChecked() ? "TRUE" : "FALSE"));
  // A plain question, no FORCE.
  server->clearLog();
  Responder::instance().message("データベース接続先を削除しますか？", ui::IDYES);
  Responder::instance().message("データベース接続先が削除されました。");
  w->actDeleteExecute();
  bool dropped = false;
  for (const QString& s : server->statements())
    if (s.contains("DROP_DATABASE_DESTINATION")) {
      dropped = true;
      EXPECT_FALSE(s.contains("force", Qt::CaseInsensitive)) << s.toStdString();
    }
  EXPECT_TRUE(dropped);
  EXPECT_EQ(row("SELECT COUNT(*) FROM ALL_SCHEDULER_DB_DESTS WHERE DESTINATION_NAME = 'KX_DEST1'"), "0");
}

}  // namespace
}  // namespace kx::sched
