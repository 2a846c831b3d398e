// The dependency trees: depth limits, kind filters, packages and their
// bodies, and the frame on the stand-in.
#include <gtest/gtest.h>

#include "editors/tables/tablesfixture.h"

#include <QToolButton>
#include <QTreeWidget>

#include "app/frmobject.h"
#include "common/objtypes.h"
#include "controls/treeview.h"
#include "editors/tables/crossdeps.h"
#include "editors/tables/crossframe.h"
#include "platform/db/connection.h"

namespace {

using namespace kx;
using namespace kx::tables;

class CrossDeps : public kx::test::TablesFixture {
 protected:
  void SetUp() override {
    TablesFixture::SetUp();
    dep("SCOTT", "EMP_DEPT_V", "VIEW", "SCOTT", "EMP", "TABLE");
    dep("SCOTT", "EMP_DEPT_V", "VIEW", "SCOTT", "DEPT", "TABLE");
    dep("SCOTT", "RAISE_SAL", "PROCEDURE", "SCOTT", "EMP", "TABLE");
    dep("SCOTT", "RAISE_SAL", "PROCEDURE", "SYS", "STANDARD", "PACKAGE");
    dep("SCOTT", "EMP_PKG", "PACKAGE", "SYS", "STANDARD", "PACKAGE");
    dep("SCOTT", "EMP_PKG", "PACKAGE BODY", "SCOTT", "EMP_PKG", "PACKAGE");
    dep("SCOTT", "EMP_PKG", "PACKAGE BODY", "SCOTT", "EMP", "TABLE");
    dep("SCOTT", "EMP_BIU", "TRIGGER", "SCOTT", "EMP", "TABLE");
    dep("SCOTT", "P2", "PROCEDURE", "SCOTT", "EMP_PKG", "PACKAGE");
    dep("SCOTT", "P2", "PROCEDURE", "SCOTT", "LOADER", "JAVA DATA");
    // A chain of views: V1 -> V2 -> V3 -> V4 -> V5 -> EMP.
    for (int i = 1; i < 5; ++i)
      dep("SCOTT", QString("V%1").arg(i), "VIEW", "SCOTT", QString("V%1").arg(i + 1), "VIEW");
    dep("SCOTT", "V5", "VIEW", "SCOTT", "DEPT", "TABLE");
    obj = Logon();
    ASSERT_NE(obj, nullptr);
    level = kxOption.CrossLevel;
  }
  void TearDown() override {
    kxOption.CrossLevel = level;
    TablesFixture::TearDown();
  }
  void dep(const QString& o, const QString& n, const QString& t, const QString& ro, const QString& rn,
           const QString& rt) {
    server->insertRow("DBA_DEPENDENCIES", {{"OWNER", o}, {"NAME", n}, {"TYPE", t}, {"REFERENCED_OWNER", ro},
                                           {"REFERENCED_NAME", rn}, {"REFERENCED_TYPE", rt},
                                           {"DEPENDENCY_TYPE", "HARD"}});
  }
  QStringList referenced(const QString& name, int type, int depth, std::set<int> hidden = {}) {
    CrossBuilder b(obj->dbsMain(), false, depth, hidden);
    return CrossTreeText(b.Referenced("SCOTT", name, type));
  }
  QStringList referencing(const QString& name, int type, int depth, std::set<int> hidden = {}) {
    CrossBuilder b(obj->dbsMain(), false, depth, hidden);
    return CrossTreeText(b.Referencing("SCOTT", name, type));
  }
  TfrmObject* obj = nullptr;
  int level = 3;
};

TEST_F(CrossDeps, ViewShowsItsTablesWithTheirIndexes) {
  EXPECT_EQ(referenced("EMP_DEPT_V", otView, 3),
            (QStringList{"SCOTT.EMP_DEPT_V", "\tSCOTT.DEPT", "\t\tSCOTT.PK_DEPT", "\tSCOTT.EMP",
                         "\t\tSCOTT.EMP_ENAME_IX", "\t\tSCOTT.PK_EMP"}));
  CrossBuilder b(obj->dbsMain(), false, 3);
  CrossNode root = b.Referenced("SCOTT", "EMP_DEPT_V", otView);
  EXPECT_EQ(root.image, otView);
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].image, otTable);
  EXPECT_EQ(root.children[0].children[0].image, otIndex);
}

TEST_F(CrossDeps, StandardIsNeverListedAndUnknownKindsAre) {
  EXPECT_EQ(referenced("RAISE_SAL", otProcedure, 1), (QStringList{"SCOTT.RAISE_SAL", "\tSCOTT.EMP"}));
  CrossBuilder b(obj->dbsMain(), false, 1);
  CrossNode root = b.Referenced("SCOTT", "P2", otProcedure);
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[1].text, "SCOTT.LOADER");
  EXPECT_EQ(root.children[1].image, -1);
}

TEST_F(CrossDeps, PackageNodeGetsItsBodyFirstAndABodySkipsItsOwnPackage) {
  EXPECT_EQ(referenced("P2", otProcedure, 3, {}).mid(0, 4),
            (QStringList{"SCOTT.P2", "\tSCOTT.EMP_PKG", "\t\tSCOTT.EMP_PKG", "\t\t\tSCOTT.EMP"}));
  EXPECT_EQ(referenced("EMP_PKG", otPackageBody, 1), (QStringList{"SCOTT.EMP_PKG", "\tSCOTT.EMP"}));
}

TEST_F(CrossDeps, DepthLimitsDifferByOneBetweenTheTrees) {
  EXPECT_EQ(referenced("V1", otView, 3), (QStringList{"SCOTT.V1", "\tSCOTT.V2", "\t\tSCOTT.V3", "\t\t\tSCOTT.V4"}));
  EXPECT_EQ(referencing("DEPT", otTable, 3).filter("SCOTT.V"),
            (QStringList{"\tSCOTT.V5", "\t\tSCOTT.V4", "\t\t\tSCOTT.V3", "\t\t\t\tSCOTT.V2"}));
  EXPECT_EQ(referenced("V1", otView, 0), (QStringList{"SCOTT.V1", "\tSCOTT.V2"}));
  EXPECT_EQ(referencing("V3", otView, 0), (QStringList{"SCOTT.V3", "\tSCOTT.V2"}));
}

TEST_F(CrossDeps, KindButtonsHideNodesAndWhatLiesBelowThem) {
  EXPECT_EQ(referenced("EMP_DEPT_V", otView, 3, {otTable}), QStringList{"SCOTT.EMP_DEPT_V"});
  // the synonym EMPLOYEE depends on its table as the view and the units do
  EXPECT_EQ(referencing("EMP", otTable, 3, {otPackage}),
            (QStringList{"SCOTT.EMP", "\tSCOTT.EMPLOYEE", "\tSCOTT.EMP_BIU", "\tSCOTT.EMP_DEPT_V", "\tSCOTT.RAISE_SAL"}));
}

TEST_F(CrossDeps, FrameFillsBothTreesAndOpensANode) {
  kx::test::FrameHost host(obj, otView);
  TfraCross f(&host);
  kxOption.CrossLevel = 3;
  server->clearLog();
  f.FilterButton(otTrigger)->setChecked(false);
  EXPECT_EQ(f.ShowData("SCOTT", "EMP_DEPT_V"), "");
  EXPECT_FALSE(f.AccessDbaTable());
  const QString log = server->statements().join("\n");
  EXPECT_TRUE(log.contains("SELECT 1 FROM SYS.USER$ WHERE ROWNUM = 1"));
  EXPECT_FALSE(log.contains("SELECT * FROM SYS.USER$"));
  EXPECT_EQ(f.TreeText(1), (QStringList{"SCOTT.EMP_DEPT_V", "\tSCOTT.DEPT", "\t\tSCOTT.PK_DEPT", "\tSCOTT.EMP",
                                        "\t\tSCOTT.EMP_ENAME_IX", "\t\tSCOTT.PK_EMP"}));
  EXPECT_EQ(f.TreeText(2), QStringList{"SCOTT.EMP_DEPT_V"});
  EXPECT_TRUE(f.lstTree1()->topLevelItem(0)->child(1)->isExpanded());

  EXPECT_EQ(f.ShowData("SCOTT", "V3"), "SCOTT.V1");  // the last node of the referencing tree
  f.ShowData("SCOTT", "EMP");
  EXPECT_FALSE(f.TreeText(2).join("\n").contains("EMP_BIU"));  // the trigger button is up

  int opened = -1;
  QString openedOwner, openedName;
  ObjectEditorEntry e;
  e.open = [&](TfrmObject*, const QString& s, const QString& n, int, bool, int) -> QWidget* {
    openedOwner = s;
    openedName = n;
    opened = 1;
    return nullptr;
  };
  // The root carries the host's kind.
  RegisterObjectEditor(otView, e);
  QTreeWidgetItem* root = f.lstTree1()->topLevelItem(0);
  f.lstTree1()->setCurrentItem(root);
  f.popOpenClick(f.lstTree1());
  UnregisterObjectEditor(otView);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(openedOwner, "SCOTT");
  EXPECT_EQ(openedName, "EMP");

  f.popCollapseAllClick(f.lstTree1());
  EXPECT_FALSE(root->isExpanded());
  f.popExpandClick(f.lstTree1());
  EXPECT_TRUE(root->isExpanded());
}

TEST_F(CrossDeps, DbaModeReadsTheSysTablesWhenTheProbeSucceeds) {
  TfrmObject* dba = LogonAs({"SYSTEM", "MANAGER", dbName});
  ASSERT_NE(dba, nullptr);
  // The stand-in has no SYS tables: the probe and the SYS dependency source
  // are answered as Oracle would for a user who may read them.
  server->script("SYS\\.USER\\$ WHERE ROWNUM = 1", db::sim::Response::rowsOf({"1"}, {{1}}));
  const QStringList refCols{"REFERENCED_OWNER", "REFERENCED_NAME", "RENAME_TYPE", "REFERENCED_TYPE", "TYPE", "NAME"};
  server->script("^SELECT A\\.REFERENCED_OWNER.*FROM \\(SELECT U1\\.NAME AS OWNER", db::sim::Response::rowsOf(refCols, {}));
  server->script("^SELECT DISTINCT OWNER, NAME, TYPE FROM \\(SELECT U1\\.NAME AS OWNER",
                 db::sim::Response::rowsOf({"OWNER", "NAME", "TYPE"}, {{"SCOTT", "EMP_DEPT_V", "VIEW"}}), 1);
  server->script("^SELECT DISTINCT OWNER, NAME, TYPE FROM \\(SELECT U1\\.NAME AS OWNER",
                 db::sim::Response::rowsOf({"OWNER", "NAME", "TYPE"}, {}));
  kx::test::FrameHost host(dba, otTable);
  TfraCross f(&host);
  f.ShowData("SCOTT", "EMP");
  EXPECT_TRUE(f.AccessDbaTable());
  EXPECT_EQ(f.TreeText(2), (QStringList{"SCOTT.EMP", "\tSCOTT.EMP_DEPT_V"}));
  EXPECT_TRUE(server->statements().join("\n").contains("SYS.DEPENDENCY$ D, SYS.OBJ$ O1, SYS.USER$ U1"));
}

}  // namespace
