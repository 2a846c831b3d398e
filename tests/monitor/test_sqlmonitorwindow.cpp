// The real-time SQL monitor. The stand-in has no monitored executions: the
// rows of V$ALL_SQL_MONITOR and V$ALL_SQL_PLAN are played with the columns
// the Database Reference gives them, and DBMS_SQL_MONITOR's report is played
// too; the tests check the statements and binds the server received.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "monitor/findexadviser.h"
#include "monitor/fsqlmonitor.h"
#include "monitor/fsqlmonitordlg.h"
#include "monitor_fixture.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;

namespace {

// A picture for a person to look at, written only when KX_SHOTS names a folder.
void monitorShot(QWidget* w, const char* name) {
  // With KX_SHOTS unset or empty this returns before grabbing, so ordinary runs write no image
  // files.
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  if (shots.isEmpty()) return;
  // A child widget that is not its own window is grabbed through its parent so the picture shows
  // its surroundings, while a top-level widget is grabbed as it is.
  QWidget* frame = w->parentWidget() && !w->isWindow() ? w->parentWidget() : w;
  frame->grab().save(shots + QLatin1Char('/') + QLatin1String(name));
}

// Each scripted row in SetUp fills these 13 names in order, so a row tuple must keep exactly 13
// values lined up with them.
const QStringList kListColumns = {"SID",     "FETCHES",  "CPU_TIME", "ELAPSED_TIME", "DISK_READS",
                                  "SQL_EXEC_START", "PROGRAM", "USERNAME", "SQL_TEXT", "SQL_EXEC_ID",
                                  "SQL_ID", "SQL_PLAN_HASH_VALUE", "SQL_FULL_PLAN_HASH_VALUE"};

// Every test starts logged in as SCOTT, with the server version forced to 190000, two monitored
// executions answering the list statement, and a four-row plan for any plan statement.
class SQLMonitorWindow : public kx::test::MonitorFixture {
 protected:
  void SetUp() override {
    MonitorFixture::SetUp();
    // OlderServersHaveNoMonitor lowers this to 180000 and gets no window, so 190000 is what keeps
    // the monitor available here; it is set before logon() and before any window is opened.
    ForcedServerVersion = 190000;
    // The doubled backslash keeps the $ literal in the match pattern. The first row's plan hash
    // 3956160932 is larger than 2147483647, so it needs the LL literal to stay exact.
    server->script(QStringLiteral("FROM V\\$ALL_SQL_MONITOR S"),
                   db::sim::Response::rowsOf(
                       kListColumns,
                       {{41, 3, 5200000, 6100000, 120, "2026-12-14 10:00:05", "sqlplus@ws01", "SCOTT",
                         "SELECT /*+ MONITOR */ * FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO", 16777216,
                         "9babjv8yq8ru3", 3956160932LL, 1234567},
                        {42, 1, 900000, 5400000, 3, "2026-12-14 09:58:00", "sqlplus@ws02", "SCOTT",
                         "SELECT COUNT(*) FROM BONUS", 16777217, "1qw2er3ty4ui5", 2000001, 2000002}}));
    // The plan of the first execution in plan order, with its levels.
    server->script(QStringLiteral("FROM V\\$ALL_SQL_PLAN START WITH"),
                   db::sim::Response::rowsOf({"LEVEL-1", "OPERATION", "OPTIONS", "OBJECT_OWNER", "OBJECT_NAME",
                                              "COST", "BYTES", "OPTIMIZER"},
                                             {{0, "SELECT STATEMENT", "", "", "", 6, 812, "ALL_ROWS"},
                                              {1, "HASH JOIN", "", "", "", 6, 812, ""},
                                              {2, "TABLE ACCESS", "FULL", "SCOTT", "DEPT", 3, 80, ""},
                                              {2, "TABLE ACCESS", "FULL", "SCOTT", "EMP", 3, 532, ""}}));
    // A fatal assertion in SetUp stops gtest from running the test body, so every test can rely on
    // obj being set.
    obj = logon("SCOTT", "TIGER");
    ASSERT_NE(obj, nullptr);
  }
  // ShowWindow can return null (see OlderServersHaveNoMonitor), so only a real window is sized and
  // shown, and callers must check the result; the fixed size keeps screenshots comparable.
  TfrmSQLMonitor* open() {
    TfrmSQLMonitor* w = TfrmSQLMonitor::ShowWindow(obj);
    if (w) {
      w->resize(1000, 640);
      w->show();
    }
    return w;
  }
  // The log is walked newest first, so the most recent list statement wins. The match uses plain
  // contains, so $ needs no escape here. The copy lives in a function-local static so the returned
  // pointer outlives the local log, but each call overwrites it.
  const db::sim::LoggedStatement* lastListQuery() {
    static db::sim::LoggedStatement found;
    const auto log = server->log();
    for (auto it = log.rbegin(); it != log.rend(); ++it)
      if (it->sql.contains(QStringLiteral("FROM V$ALL_SQL_MONITOR S"))) {
        found = *it;
        return &found;
      }
    return nullptr;
  }
  TfrmObject* obj = nullptr;
};

TEST_F(SQLMonitorWindow, ListsTheLoginUsersExecutionsAndShowsThePlanTree) {
  TfrmSQLMonitor* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("リアルタイムSQLモニタ - SCOTT @ MONDB"));
  const db::sim::LoggedStatement* q = lastListQuery();
  ASSERT_NE(q, nullptr);
  // The login user reaches the server as bind :U0 inside an IN list instead of being inlined, and
  // rows come newest first by SQL_EXEC_START.
  EXPECT_TRUE(q->sql.contains(QStringLiteral("\n AND S.USERNAME IN (\n :U0\n)\n ORDER BY S.SQL_EXEC_START DESC")));
  ASSERT_EQ(q->binds.size(), 1u);
  EXPECT_EQ(q->binds[0].second, QStringLiteral("SCOTT"));
  // Both scripted rows are listed in script order, so row 0 is SID 41 with ELAPSED_TIME 6100000.
  ASSERT_EQ(w->lstSQLList->topLevelItemCount(), 2);
  EXPECT_EQ(w->lstSQLList->topLevelItem(0)->text(TfrmSQLMonitor::colSid), QStringLiteral("41"));
  EXPECT_EQ(w->lstSQLList->topLevelItem(0)->text(TfrmSQLMonitor::colElapsed), QStringLiteral("6100000"));
  // Nothing is selected yet, so no plan has been asked for.
  EXPECT_EQ(w->lstPlan->topLevelItemCount(), 0);

  // The log size before selecting lets the test prove that a new statement, the plan query, was
  // sent by the selection.
  const int mark = int(server->log().size());
  // The plan loads synchronously on selection, because the checks follow without waiting.
  w->lstSQLList->setCurrentItem(w->lstSQLList->topLevelItem(0));
  // The level-0 row becomes the only root, and levels 1 and 2 nest under it: SELECT STATEMENT,
  // then HASH JOIN, then the two TABLE ACCESS rows.
  ASSERT_EQ(w->lstPlan->topLevelItemCount(), 1);
  const QTreeWidgetItem* root = w->lstPlan->topLevelItem(0);
  // Column 0 joins OPERATION and OPTIONS with a blank, so an empty OPTIONS leaves a trailing
  // space. Empty owner and name show as a single blank, while a named object shows as OWNER.NAME.
  EXPECT_EQ(root->text(0), QStringLiteral("SELECT STATEMENT "));
  EXPECT_EQ(root->text(1), QStringLiteral(" "));
  ASSERT_EQ(root->childCount(), 1);
  const QTreeWidgetItem* join = root->child(0);
  ASSERT_EQ(join->childCount(), 2);
  EXPECT_EQ(join->child(0)->text(0), QStringLiteral("TABLE ACCESS FULL"));
  EXPECT_EQ(join->child(1)->text(1), QStringLiteral("SCOTT.EMP"));
  // Column 3 carries BYTES: 532 for EMP.
  EXPECT_EQ(join->child(1)->text(3), QStringLiteral("532"));
  // Nested nodes are opened, so the whole plan is visible without clicking.
  EXPECT_TRUE(join->isExpanded());
  monitorShot(w, "sqlmonitor.png");
  const auto log = server->log();
  ASSERT_GT(log.size(), size_t(mark));
  // The plan statement is the last one logged after the selection.
  const auto& plan = log.back();
  EXPECT_EQ(plan.sql, QString::fromLatin1(kSQLMonitorPlanSQL));
  std::map<QString, QString> binds(plan.binds.begin(), plan.binds.end());
  // The three binds come from the selected row's SQL_ID, SQL_PLAN_HASH_VALUE and
  // SQL_FULL_PLAN_HASH_VALUE, and 3956160932 arrives as text without overflow.
  EXPECT_EQ(binds[QStringLiteral("SQL_ID")], QStringLiteral("9babjv8yq8ru3"));
  EXPECT_EQ(binds[QStringLiteral("PLAN_HASH_VALUE")], QStringLiteral("3956160932"));
  EXPECT_EQ(binds[QStringLiteral("FULL_PLAN_HASH_VALUE")], QStringLiteral("1234567"));

  // The timer's refresh keeps the selected execution and its plan.
  w->chkAutoRefresh->setChecked(true);
  // Ticking auto refresh enables the interval choice, and the timer starts at 15000 ms.
  EXPECT_TRUE(w->cmbInterval->isEnabled());
  EXPECT_EQ(w->tmrRefreshSQLList->interval(), 15000);
  // The timer's slot is called directly instead of waiting 15 seconds.
  w->tmrRefreshSQLListTimer();
  ASSERT_NE(w->lstSQLList->currentItem(), nullptr);
  // After the reload the selection is found again by SQL_EXEC_ID, so it stays on execution
  // 16777216.
  EXPECT_EQ(w->lstSQLList->currentItem()->text(TfrmSQLMonitor::colExecId), QStringLiteral("16777216"));
  EXPECT_EQ(w->lstPlan->topLevelItemCount(), 1);
  // Unticking the plan box empties the tree.
  w->chkExplain->setChecked(false);
  EXPECT_EQ(w->lstPlan->topLevelItemCount(), 0);
}

TEST_F(SQLMonitorWindow, TheIndexAdviserAnalysesTheSelectedExecutionsStatement) {
  TfrmSQLMonitor* w = open();
  ASSERT_NE(w, nullptr);
  // The adviser needs a selected execution, so it starts disabled.
  EXPECT_FALSE(w->actSQLListIndexAdviser->isEnabled());
  // Row 1 is the BONUS count statement, which has no index.
  w->lstSQLList->setCurrentItem(w->lstSQLList->topLevelItem(1));
  ASSERT_TRUE(w->actSQLListIndexAdviser->isEnabled());
  const int mark = int(server->statements().size());
  w->actSQLListIndexAdviser->trigger();
  // The adviser explains the selected row's SQL_TEXT under statement id VKX into PLAN_TABLE. Only
  // statements sent after mark are searched.
  EXPECT_TRUE(server->statements().mid(mark).contains(
      QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = 'VKX' INTO PLAN_TABLE FOR SELECT COUNT(*) FROM BONUS")));
  TfrmIndexAdviser* adviser = nullptr;
  // The adviser window is found among all application widgets; if there are several, the last one
  // found is used.
  for (QWidget* top : QApplication::allWidgets())
    if (auto* a = qobject_cast<TfrmIndexAdviser*>(top)) adviser = a;
  ASSERT_NE(adviser, nullptr);
  // BONUS has no index: one red placeholder under it.
  ASSERT_EQ(adviser->lstIndex->topLevelItemCount(), 1);
  const QTreeWidgetItem* bonus = adviser->lstIndex->topLevelItem(0);
  EXPECT_EQ(bonus->text(0), QStringLiteral("BONUS"));
  ASSERT_EQ(bonus->childCount(), 1);
  EXPECT_EQ(bonus->child(0)->text(0), QStringLiteral("(インデックスがありません)"));
  EXPECT_EQ(bonus->child(0)->foreground(0).color(), QColor(Qt::red));
}

TEST_F(SQLMonitorWindow, TheFilterDialogShapesTheNextStatement) {
  TfrmSQLMonitor* w = open();
  ASSERT_NE(w, nullptr);
  // The responder answers the dialog named frmSQLMonitorDlg when it opens, and the lambda's return
  // value becomes the dialog's result.
  Responder::instance().dialog(QStringLiteral("frmSQLMonitorDlg"), [](QDialog& d) {
    auto& f = static_cast<TfrmSQLMonitorDlg&>(d);
    // The login user is ticked and cannot be unticked.
    const auto scott = f.chkUsers->findItems(QStringLiteral("SCOTT"), Qt::MatchExactly);
    EXPECT_EQ(scott.size(), 1);
    if (!scott.isEmpty()) {
      EXPECT_EQ(scott.first()->checkState(), Qt::Checked);
      EXPECT_FALSE(scott.first()->flags() & Qt::ItemIsEnabled);
    }
    // PUBLIC is not offered as a user to filter on.
    EXPECT_TRUE(f.chkUsers->findItems(QStringLiteral("PUBLIC"), Qt::MatchExactly).isEmpty());
    f.chkElapsed->setChecked(true);
    // The bind is this value times one million: 3000 gives ELAPSED 3000000000.
    f.txtElapsed->setValue(3000);
    // Each non-empty line becomes a %word% LIKE bind named by its line index, so a then empty then
    // b yields P0 and P2 and no P1.
    f.txtSearchWords->setPlainText(QStringLiteral("a\n\nb"));
    f.chkTop10->setChecked(true);
    // The byte choice sets rtByte, which orders by TOTAL_BYTE and keeps the first 10 rows.
    f.rdoTop10Byte->setChecked(true);
    f.show();
    monitorShot(&f, "sqlmonitor_filter.png");
    // OK is pressed through its slot, and result() hands the accepted state back to the responder.
    f.btnOKClick();
    return f.result();
  });
  w->btnFilter->click();
  // FFilter holds the dialog's values once OK is pressed.
  EXPECT_EQ(w->FFilter.ElapsedTime, 3000);
  EXPECT_EQ(w->FFilter.Top10, TSfTop10Type::rtByte);
  const db::sim::LoggedStatement* q = lastListQuery();
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->sql.contains(QStringLiteral(" AND S.ELAPSED_TIME >= :ELAPSED\n")));
  EXPECT_TRUE(q->sql.endsWith(QStringLiteral("\n ORDER BY TOTAL_BYTE DESC\n FETCH FIRST 10 ROWS ONLY")));
  std::map<QString, QString> binds(q->binds.begin(), q->binds.end());
  EXPECT_EQ(binds[QStringLiteral("ELAPSED")], QStringLiteral("3000000000"));
  EXPECT_EQ(binds[QStringLiteral("P0")], QStringLiteral("%a%"));
  EXPECT_EQ(binds[QStringLiteral("P2")], QStringLiteral("%b%"));
  EXPECT_EQ(binds.count(QStringLiteral("P1")), 0u);

  // Cancel keeps the filter and refreshes all the same.
  const int mark = int(server->statements().size());
  // This answer unticks the elapsed filter but then rejects, so the change must not reach FFilter.
  Responder::instance().dialog(QStringLiteral("frmSQLMonitorDlg"), [](QDialog& d) {
    static_cast<TfrmSQLMonitorDlg&>(d).chkElapsed->setChecked(false);
    return int(QDialog::Rejected);
  });
  w->btnFilter->click();
  EXPECT_EQ(w->FFilter.ElapsedTime, 3000);
  // Even a rejected dialog sends a new list statement.
  EXPECT_GT(server->statements().size(), mark);
}

TEST_F(SQLMonitorWindow, ReportIsWrittenOnlyWhenTheServerGivesOne) {
  TfrmSQLMonitor* w = open();
  ASSERT_NE(w, nullptr);
  // Row 1 is selected, so the report binds are 1qw2er3ty4ui5 and 16777217.
  w->lstSQLList->setCurrentItem(w->lstSQLList->topLevelItem(1));
  const QString file = dir.path() + QStringLiteral("/report.html");
  // A report with no rows means the server gave nothing to write.
  server->script(QStringLiteral("DBMS_SQL_MONITOR\\.REPORT_SQL_MONITOR"),
                 db::sim::Response::rowsOf({"REPORT"}, {}), 1);
  // The save dialog is answered with this path before the report is asked for.
  Responder::instance().file(file);
  Responder::instance().message(QStringLiteral("レポートを取得できませんでした。"));
  w->actSQLListReport->trigger();
  // With no report, neither the file nor the success message appears.
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(Responder::instance().shown().join(QString()).contains(QStringLiteral("レポートを出力しました。")));

  server->script(QStringLiteral("DBMS_SQL_MONITOR\\.REPORT_SQL_MONITOR"),
                 db::sim::Response::rowsOf({"REPORT"}, {{"<html>\n<body>SQL Monitoring Report</body>\n</html>"}}), 1);
  Responder::instance().file(file);
  // The success message carries one check box, answered unticked with OK.
  Responder::instance().messageWithChecks(QStringLiteral("レポートを出力しました。"), {false}, ui::IDOK);
  w->actSQLListReport->trigger();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The report's \n line breaks are written to the file as \r\n.
  EXPECT_TRUE(f.readAll().contains("<html>\r\n<body>SQL Monitoring Report</body>\r\n</html>"));
  const auto log = server->log();
  const auto& call = log.back();
  // The report function is called with named arguments, starting with sql_id.
  EXPECT_TRUE(call.sql.startsWith(QStringLiteral("SELECT DBMS_SQL_MONITOR.REPORT_SQL_MONITOR(sql_id => :SQL_ID")));
  std::map<QString, QString> binds(call.binds.begin(), call.binds.end());
  EXPECT_EQ(binds[QStringLiteral("SQL_ID")], QStringLiteral("1qw2er3ty4ui5"));
  EXPECT_EQ(binds[QStringLiteral("SQL_EXEC_ID")], QStringLiteral("16777217"));
}

TEST_F(SQLMonitorWindow, OlderServersHaveNoMonitor) {
  // Any version below 190000 gets no window, and ShowWindow returns null instead.
  ForcedServerVersion = 180000;
  TfrmObject* old = logon("HR", "HR");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(TfrmSQLMonitor::ShowWindow(old), nullptr);
}

}  // namespace
