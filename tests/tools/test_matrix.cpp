// The dependency matrix: its statements, the cross table and the window on
// a sample database. ALL_DEPENDENCIES rows are played by scripted responses
// in the form Oracle's Database Reference gives (a view depends on each
// table its query names).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/objlistview.h"
#include "controls/treeview.h"
#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "platform/db/sim/simserver.h"
#include "platform/xlsx/xlsxbook.h"
#include "tools/matrixwin.h"

using namespace kx;
using namespace kx::tools;
using kx::test::Responder;

namespace {

TEST(MatrixModel, ColumnsSharedSortedAndSplitByType) {
  DependencyMatrix m;
  m.addObjectRow("SCOTT", "EMP", 45, {{"SCOTT", "EMP_PKG", 54}, {"SCOTT", "EMP_DEPT_V", 47}, {"SCOTT", "EMP_PKG", 53}});
  m.addObjectRow("SCOTT", "DEPT", 45, {{"SCOTT", "EMP_DEPT_V", 47}, {"HR", "X", 47}});
  m.finish();
  QStringList heads;
  for (int c = 2; c < m.colCount(); ++c) heads << m.cell(c, 0) + "." + m.cell(c, 1) + ":" + QString::number(m.colType(c));
  // Owner + TAB + name in code order; a package and its body side by side,
  // the later one inserted before the column of the same name.
  EXPECT_EQ(heads, (QStringList{"HR.X:47", "SCOTT.EMP_DEPT_V:47", "SCOTT.EMP_PKG:53", "SCOTT.EMP_PKG:54"}));
  EXPECT_EQ(m.cell(3, 2), "○");
  EXPECT_EQ(m.cell(3, 3), "○");  // one column shared by both rows
  EXPECT_EQ(m.cell(2, 2), "");
  EXPECT_EQ(m.rowType(3), 45);
  DependencyMatrix empty;
  empty.finish();
  EXPECT_EQ(empty.rowCount(), 3);
  EXPECT_EQ(empty.colCount(), 3);
  DependencyMatrix cols;
  cols.addTableColumn("SCOTT", "DEPT", 45, {{"DEPTNO", "NUMBER(2)", true}, {"DNAME", "VARCHAR2(14)", false}});
  cols.addTableColumn("SCOTT", "EMP", 45, {{"DEPTNO", "NUMBER(2)", false}, {"DEPTNO", "NUMBER(3)", false}});
  EXPECT_EQ(cols.lines(","), (QStringList{",,SCOTT,SCOTT", ",,DEPT,EMP", "DEPTNO,NUMBER(2),◎,○", "DEPTNO,NUMBER(3),,○",
                                          "DNAME,VARCHAR2(14),○,"}));
}

TEST(MatrixSql, ProbeKeysAndDependencies) {
  EXPECT_EQ(MatrixProbeSQL(), "SELECT 1 FROM SYS.USER$ WHERE ROWNUM = 1");
  EXPECT_TRUE(MatrixKeySQL().contains("ALL_CONS_COLUMNS C"));
  EXPECT_TRUE(MatrixKeySQL().contains("C.OWNER = A.OWNER AND C.CONSTRAINT_NAME = A.CONSTRAINT_NAME"));
  EXPECT_FALSE(MatrixKeySQL().contains("USER_"));
  const QString ref = MatrixDependencySQL(MatrixPage::Referenced, false, true);
  EXPECT_TRUE(ref.contains("FROM   ALL_DEPENDENCIES AD"));
  EXPECT_TRUE(ref.contains("WHERE  AD.OWNER            = :OWNER"));
  EXPECT_TRUE(ref.contains("AND    AD.REFERENCED_NAME  <>  :NAME"));
  const QString by = MatrixDependencySQL(MatrixPage::Referencing, true, false);
  EXPECT_TRUE(by.contains("FROM SYS.DEPENDENCY$ D, SYS.OBJ$ O1"));
  EXPECT_TRUE(by.contains("WHERE  AD.REFERENCED_OWNER = :OWNER"));
  EXPECT_FALSE(by.contains("<>"));
  EXPECT_EQ(MatrixColumnSQL(false, false),
            "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, DATA_LENGTH, 'B' CHAR_USED FROM "
            "ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_NAME");
}

class MatrixWindow : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    savedOption = kxOption;
    server = db::sim::makeSampleServer();
    dbName = QStringLiteral("MATRIX_%1").arg(++counter);
    db::sim::Server::registerDatabase(dbName, server);
    obj = LogonAs({"SCOTT", "TIGER", dbName});
    ASSERT_NE(obj, nullptr);
  }
  void TearDown() override {
    delete w;
    kxOption = savedOption;
    ObjListFixture::TearDown();
    db::sim::Server::unregisterDatabase(dbName);
  }
  // Lists SCOTT's objects of a type and selects the named ones.
  void selectIn(const QString& type, const QStringList& names) {
    QTreeWidgetItem* root = obj->lstTree()->topLevelItem(0);
    QTreeWidgetItem* me = nullptr;
    for (int i = 0; root && i < root->childCount(); ++i)
      if (root->child(i)->text(0) == "SCOTT") me = root->child(i);
    ASSERT_NE(me, nullptr);
    for (int i = 0; i < me->childCount(); ++i)
      if (me->child(i)->text(0) == type) obj->lstTree()->setCurrentItem(me->child(i));
    obj->lstObject()->clearSelection();
    for (int r = 0; r < obj->lstObject()->RowCount(); ++r)
      if (names.contains(obj->lstObject()->RowText(r, 0))) obj->lstObject()->SetRowSelected(r, true);
  }
  static inline int counter = 0;
  std::shared_ptr<db::sim::Server> server;
  QString dbName;
  TfrmObject* obj = nullptr;
  TfrmMatrix* w = nullptr;
  TkxOption savedOption;
};

TEST_F(MatrixWindow, ThreePagesClipboardAndWorkbook) {
  const QStringList cols{"OWNER", "NAME", "RENAME_TYPE", "TYPE"};
  // EMP and DEPT are referenced by the view EMP_DEPT_V.
  server->script("WHERE  AD.REFERENCED_OWNER", db::sim::Response::rowsOf(cols, {{"SCOTT", "EMP_DEPT_V", "VIEW", "VIEW"}}), 2);
  selectIn("TABLE", {"EMP", "DEPT"});
  ASSERT_EQ(obj->SelectedObjectCount(), 2);
  w = TfrmMatrix::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  // SCOTT cannot read SYS.USER$ (ORA-00942 from 12.1): ALL_DEPENDENCIES is read.
  EXPECT_FALSE(w->L_bAccessDbaTable);
  EXPECT_EQ(w->pagMatrix->tabText(w->pagMatrix->currentIndex()), "OBJECT＼被参照");
  const DependencyMatrix& m = w->Matrix();
  ASSERT_EQ(m.colCount(), 3);
  EXPECT_EQ(m.cell(2, 1), "EMP_DEPT_V");
  EXPECT_EQ(m.colType(2), 47);
  EXPECT_EQ(m.cell(0, 2), "DEPT");
  EXPECT_EQ(m.cell(0, 3), "EMP");
  EXPECT_EQ(m.cell(2, 2), "○");
  EXPECT_EQ(m.cell(2, 3), "○");
  int probes = 0;
  for (const auto& s : server->log())
    if (s.sql.contains("SYS.USER$")) {
      ++probes;
      EXPECT_EQ(s.sql.trimmed(), "SELECT 1 FROM SYS.USER$ WHERE ROWNUM = 1");
    }
  EXPECT_EQ(probes, 1);

  // Columns page: keys marked apart.
  w->pagMatrix->setCurrentIndex(2);
  const DependencyMatrix& c = w->Matrix();
  QStringList lines = c.lines("|");
  EXPECT_TRUE(lines.contains("DEPTNO|NUMBER(2,0)|◎|○")) << lines.join("\n").toStdString();
  EXPECT_TRUE(lines.contains("EMPNO|NUMBER(4,0)||◎")) << lines.join("\n").toStdString();

  // Clipboard and workbook hold the grid as shown.
  kxOption.PasteDialog = false;
  kxOption.PasteCompDialog = true;
  Responder::instance().message("クリップボードに出力しました。");
  w->actCopy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), c.lines("\t").join("\r\n") + "\r\n");
  QTemporaryDir dir;
  kxOption.ExcelDir = dir.path() + "/";
  kxOption.ExcelExt = ".XLSX";
  kxOption.ExcelFormMatrix.clear();
  Responder::instance().file(dir.path() + "/m");
  Responder::instance().message("ファイルが出力されました。");
  w->actExcel->trigger();
  const auto cells = xlsx::ReadSheet(dir.path() + "/m.xlsx");
  EXPECT_EQ(cells.value("A1").text, "項目＼表");
  EXPECT_EQ(cells.value("C2").text, c.cell(2, 1));
  EXPECT_EQ(cells.value("A3").text, c.cell(0, 2));
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  if (!shots.isEmpty()) {
    if (QWidget* sub = w->parentWidget()) sub->resize(720, 500);
    w->resize(700, 460);
    w->grab().save(shots + "/matrix.png");
  }
}

TEST_F(MatrixWindow, ViewReferencesItsTables) {
  const QStringList cols{"REFERENCED_OWNER", "REFERENCED_NAME", "RENAME_TYPE", "REFERENCED_TYPE"};
  server->script("WHERE  AD.OWNER ", db::sim::Response::rowsOf(cols, {{"SCOTT", "DEPT", "TABLE", "TABLE"}, {"SCOTT", "EMP", "TABLE", "TABLE"}}));
  selectIn("VIEW", {"EMP_DEPT_V"});
  ASSERT_EQ(obj->SelectedObjectCount(), 1);
  w = TfrmMatrix::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  w->pagMatrix->setCurrentIndex(1);
  EXPECT_EQ(w->Matrix().lines("|"), (QStringList{"||SCOTT|SCOTT", "||DEPT|EMP", "EMP_DEPT_V|SCOTT|○|○"}));
  bool bound = false;
  for (const auto& s : server->log())
    if (s.sql.contains("WHERE  AD.OWNER ")) {
      bound = true;
      EXPECT_EQ(s.binds.size(), 3u);
      if (s.binds.size() == 3) EXPECT_EQ(s.binds[2].second, "VIEW");
    }
  EXPECT_TRUE(bound);
}

}  // namespace
