// The statistics dialog over objects chosen in the object list. The stand-in
// has no DBMS_STATS: its calls are played as the PL/SQL Packages and Types
// Reference describes them, and the test checks what the server received.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/objectlink.h"
#include "monitor/fanalyze.h"
#include "monitor/registerwindows.h"
#include "monitor_fixture.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;

namespace {

// Tests for the statistics dialog, run as SCOTT. Every statement that begins with BEGIN
// DBMS_STATS. is answered with one affected row unless a test replaces that script.
class AnalyzeDialog : public kx::test::MonitorFixture {
 protected:
  void SetUp() override {
    MonitorFixture::SetUp();
    RegisterWindows();
    server->script(QStringLiteral("^BEGIN DBMS_STATS\\."), db::sim::Response::affectedRows(1));
    obj = logon("SCOTT", "TIGER");
    ASSERT_NE(obj, nullptr);
  }
  // The Responder catches frmAnalyze when it is shown, and drive's return value becomes the
  // dialog's result. The call carries three items: a table, an index and one of kind 7.
  void run(std::function<int(TfrmAnalyze&)> drive) {
    Responder::instance().dialog(QStringLiteral("frmAnalyze"),
                                 [drive](QDialog& d) { return drive(static_cast<TfrmAnalyze&>(d)); });
    ObjectListToolCall call;
    call.owner = obj;
    call.items = {{kAnalyzeTable, "SCOTT", "EMP"}, {kAnalyzeIndex, "SCOTT", "PK_EMP"}, {7, "SCOTT", "P1"}};
    ASSERT_TRUE(RunObjectListTool(QStringLiteral("actAnalyze"), call));
  }
  // Keeps only the statistics calls sent since mark, in the order they were sent.
  QStringList statsCalls(int mark) {
    QStringList out;
    for (const QString& s : since(mark))
      if (s.startsWith(QStringLiteral("BEGIN DBMS_STATS."))) out << s;
    return out;
  }
  TfrmObject* obj = nullptr;
};

// Two statistics calls come from three items, so the kind-7 item adds none here.
TEST_F(AnalyzeDialog, EstimateRunsOneCallPerTableAndIndexThenReports) {
  const int mark = int(server->statements().size());
  run([](TfrmAnalyze& d) {
    // The sample field is off until estimate is chosen.
    EXPECT_FALSE(d.txtSample->isEnabled());
    d.rdoEst->setChecked(true);
    EXPECT_TRUE(d.txtSample->isEnabled());
    d.txtSample->setText(QStringLiteral("20"));
    if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty()) {
      d.show();
      d.grab().save(shots + QStringLiteral("/analyze.png"));
    }
    Responder::instance().message(QStringLiteral("統計情報の収集が完了しました。"));
    d.btnOk->click();
    // After a successful run the item list is empty.
    EXPECT_TRUE(d.FItems.isEmpty());
    return int(QDialog::Rejected);
  });
  EXPECT_EQ(statsCalls(mark),
            (QStringList{"BEGIN DBMS_STATS.GATHER_TABLE_STATS(OWNNAME => 'SCOTT', TABNAME => 'EMP', ESTIMATE_PERCENT => "
                         "20, METHOD_OPT => 'FOR ALL INDEXED', CASCADE => FALSE); END;",
                         "BEGIN DBMS_STATS.GATHER_INDEX_STATS(OWNNAME => 'SCOTT', INDNAME => 'PK_EMP', ESTIMATE_PERCENT "
                         "=> 20); END;"}));
}

// A sample of 150 is refused before anything is sent, and the items stay. A computed run that
// fails on its first call also keeps all three items.
TEST_F(AnalyzeDialog, ASampleOutsideTheRangeIsRefusedAndAnErrorGivesNoCompletion) {
  const int mark = int(server->statements().size());
  run([this](TfrmAnalyze& d) {
    d.rdoEst->setChecked(true);
    d.txtSample->setText(QStringLiteral("150"));
    Responder::instance().message(QStringLiteral("割合には 0 より大きく 100 以下の数値を入力して下さい。"));
    d.btnOk->click();
    EXPECT_EQ(d.FItems.size(), 3);
    // The server refuses the first call: the run stops without the completion message.
    server->clearScripts();
    server->script(QStringLiteral("^BEGIN DBMS_STATS\\."),
                   db::sim::Response::error(20000, QStringLiteral("Unable to analyze TABLE \"SCOTT\".\"EMP\", "
                                                                  "insufficient privileges or does not exist")));
    d.rdoComp->setChecked(true);
    d.btnOk->click();
    EXPECT_EQ(d.FItems.size(), 3);
    return int(QDialog::Rejected);
  });
  // One call in all: the refused sample sent none, and the failing run stopped after the table.
  EXPECT_EQ(statsCalls(mark).size(), 1);
  EXPECT_FALSE(Responder::instance().shown().join(QString()).contains(QStringLiteral("完了しました")));
}

}  // namespace
