// Explain mode of the SQL window: the plan tree from the plan table and the
// statistics of one run, both rolled back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "platform/db/connection.h"
#include "platform/db/sim/simserver.h"
#include "sqlexec/explainframe.h"
#include "sqlexec/sqlmemo.h"
#include "sqlexec/sqlwindow.h"

using namespace kx;
using namespace kx::sqlexec;
using kx::test::Responder;
namespace sim = kx::db::sim;

namespace {

class Explain : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    kxOption.TempDir = temp.path() + "/";
    kxOption.SQLBuf = 0;
    kxOption.PlanTable = "PLAN_TABLE";
    obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
    w = TfrmSQL::ShowWindow(obj);
    server = sim::Server::sample();
    // The plan table's rows as Oracle would give them for a hash join.
    server->script("^DELETE FROM PLAN_TABLE WHERE STATEMENT_ID = :ID", sim::Response::affectedRows(0));
    server->script("^EXPLAIN PLAN SET STATEMENT_ID = 'VKX' INTO PLAN_TABLE FOR ", sim::Response::affectedRows(0));
    server->script("START WITH ID = 0 AND STATEMENT_ID = :ID",
                   sim::Response::rowsOf({"LEVEL-1", "OPERATION", "OPTIONS", "OBJECT_OWNER", "OBJECT_NAME", "COST", "BYTES", "OPTIMIZER"},
                                         {{0, "SELECT STATEMENT", "", "", "", 6, 644, "ALL_ROWS"},
                                          {1, "HASH JOIN", "", "", "", 6, 644, ""},
                                          {2, "TABLE ACCESS", "FULL", "SCOTT", "DEPT", 3, 52, ""},
                                          {2, "TABLE ACCESS", "FULL", "SCOTT", "EMP", 3, 182, ""}}));
  }
  void TearDown() override {
    if (server) server->clearScripts();
    ObjListFixture::TearDown();
  }
  QTemporaryDir temp;
  TfrmObject* obj = nullptr;
  TfrmSQL* w = nullptr;
  std::shared_ptr<sim::Server> server;
};

TEST_F(Explain, JoinOfEmpAndDeptShowsItsPlanTree) {
  w->fraExplan()->btnStat()->setChecked(false);
  w->txtSQL()->SetPlainText("SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO;\n/\nSELECT 2 FROM DUAL");
  w->btnExplan()->click();
  server->clearLog();
  w->actExecExecute();
  EXPECT_FALSE(w->pagExplan()->isHidden());
  EXPECT_TRUE(w->pagData()->isHidden());
  QTreeWidget* t = w->fraExplan()->lstPlan();
  ASSERT_EQ(t->topLevelItemCount(), 1);
  QTreeWidgetItem* root = t->topLevelItem(0);
  EXPECT_EQ(root->text(1), QStringLiteral("OPTIMIZER_MODE = ALL_ROWS"));
  ASSERT_EQ(root->childCount(), 1);
  QTreeWidgetItem* join = root->child(0);
  EXPECT_EQ(join->text(0), QStringLiteral("HASH JOIN "));
  ASSERT_EQ(join->childCount(), 2);
  EXPECT_EQ(join->child(0)->text(1), QStringLiteral("SCOTT.DEPT"));
  EXPECT_EQ(join->child(1)->text(2), QStringLiteral("3"));
  EXPECT_EQ(join->child(1)->foreground(0).color(), QColor(Qt::red));   // ACCESS FULL
  const QStringList sent = server->statements();
  ASSERT_GE(sent.size(), 5);
  EXPECT_EQ(sent.first(), QStringLiteral("SAVEPOINT SV1"));
  EXPECT_TRUE(sent.contains("EXPLAIN PLAN SET STATEMENT_ID = 'VKX' INTO PLAN_TABLE FOR SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO"));
  EXPECT_EQ(sent.last(), QStringLiteral("ROLLBACK WORK TO SV1"));
  EXPECT_FALSE(sent.join("\n").contains("SELECT 2 FROM DUAL"));   // only the first statement
  // Copy: the indented lines with tabs.
  kxOption.PasteDialog = false;
  kxOption.PasteCompDialog = false;
  w->fraExplan()->btnCopyClick();
  const QStringList lines = QApplication::clipboard()->text().split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[1].startsWith("  ┗HASH JOIN"));
  EXPECT_TRUE(lines[2].startsWith("    ┗TABLE ACCESS FULL\tSCOTT.DEPT\t3\t52"));
  EXPECT_EQ(lines[0].split('\t').size(), 4);
}

// Unscripted: the stand-in explains the join itself and the frame reads
// the plan back with its hierarchical query.
TEST_F(Explain, JoinPlanFromTheStandIn) {
  server->clearScripts();
  w->fraExplan()->btnStat()->setChecked(false);
  w->txtSQL()->SetPlainText("SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO");
  w->btnExplan()->click();
  w->actExecExecute();
  QTreeWidget* t = w->fraExplan()->lstPlan();
  ASSERT_EQ(t->topLevelItemCount(), 1);
  QTreeWidgetItem* root = t->topLevelItem(0);
  EXPECT_EQ(root->text(0), QStringLiteral("SELECT STATEMENT "));
  EXPECT_EQ(root->text(1), QStringLiteral("OPTIMIZER_MODE = ALL_ROWS"));
  ASSERT_EQ(root->childCount(), 1);
  QTreeWidgetItem* join = root->child(0);
  EXPECT_EQ(join->text(0), QStringLiteral("NESTED LOOPS "));
  ASSERT_EQ(join->childCount(), 2);
  EXPECT_EQ(join->child(0)->text(0), QStringLiteral("TABLE ACCESS FULL"));
  EXPECT_EQ(join->child(0)->text(1), QStringLiteral("SCOTT.EMP"));
  EXPECT_EQ(join->child(0)->foreground(0).color(), QColor(Qt::red));
  EXPECT_EQ(join->child(1)->text(0), QStringLiteral("TABLE ACCESS BY INDEX ROWID"));
  ASSERT_EQ(join->child(1)->childCount(), 1);
  EXPECT_EQ(join->child(1)->child(0)->text(0), QStringLiteral("INDEX UNIQUE SCAN"));
  EXPECT_EQ(join->child(1)->child(0)->text(1), QStringLiteral("SCOTT.PK_DEPT"));
}

TEST_F(Explain, UnusablePlanTableWarnsAndRollsBack) {
  server->clearScripts();
  server->injectError("^DELETE FROM PLAN_TABLE", 942, "table or view does not exist");
  w->fraExplan()->btnStat()->setChecked(false);
  w->txtSQL()->SetPlainText("SELECT 1 FROM DUAL");
  w->btnExplan()->click();
  Responder::instance().message("PLAN_TABLEを使用できません。");
  server->clearLog();
  w->actExecExecute();
  EXPECT_EQ(server->statements().last(), QStringLiteral("ROLLBACK WORK TO SV1"));
}

TEST_F(Explain, PlanTableOptionThatIsNoNameIsRefused) {
  kxOption.PlanTable = "PLAN_TABLE WHERE 1=1 --";
  w->fraExplan()->btnStat()->setChecked(false);
  w->txtSQL()->SetPlainText("SELECT 1 FROM DUAL");
  w->btnExplan()->click();
  Responder::instance().message("を使用できません。");
  server->clearLog();
  w->actExecExecute();
  EXPECT_TRUE(server->statements().isEmpty());
}

TEST_F(Explain, StatisticsOfAnUpdateAreRolledBack) {
  int reads = 0;
  server->script("FROM V\\$SESSTAT A, V\\$STATNAME B WHERE A.SID = :SID",
                 sim::Response::rowsOf({"NAME", "VALUE"}, {{"consistent gets", 100}, {"redo size", 1000}}), 1);
  server->script("FROM V\\$SESSTAT A, V\\$STATNAME B WHERE A.SID = :SID",
                 sim::Response::rowsOf({"NAME", "VALUE"}, {{"consistent gets", 107}, {"redo size", 1500}}), 1);
  Q_UNUSED(reads);
  w->fraExplan()->btnPlan()->setChecked(false);
  w->txtSQL()->SetPlainText("UPDATE EMP SET SAL = SAL WHERE DEPTNO = 10");
  w->btnExplan()->click();
  server->clearLog();
  w->actExecExecute();
  QTreeWidget* s = w->fraExplan()->lstStat();
  EXPECT_EQ(s->topLevelItem(2)->text(1), QStringLiteral("7"));
  EXPECT_EQ(s->topLevelItem(4)->text(1), QStringLiteral("500"));
  EXPECT_EQ(s->topLevelItem(0)->text(1), QStringLiteral("0"));
  EXPECT_EQ(s->topLevelItem(10)->text(1), QStringLiteral("3"));   // CLARK, KING, MILLER
  const QStringList sent = server->statements();
  EXPECT_EQ(sent.first(), QStringLiteral("SAVEPOINT SV2"));
  EXPECT_EQ(sent.last(), QStringLiteral("ROLLBACK WORK TO SV2"));
}

TEST_F(Explain, StatisticsRunOfDdlAsksFirst) {
  w->fraExplan()->btnPlan()->setChecked(false);
  w->txtSQL()->SetPlainText("DROP TABLE BONUS");
  w->btnExplan()->click();
  Responder::instance().message("取り消す事が出来ません", kx::ui::IDNO);
  server->clearLog();
  w->actExecExecute();
  EXPECT_FALSE(server->statements().join("\n").contains("DROP TABLE"));
}

}  // namespace
