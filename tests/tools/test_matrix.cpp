// The dependency matrix: its statements, the cross table, the form
// workbook's repeated blocks and the window on a sample database, whose
// ALL_DEPENDENCIES rows the stand-in answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QClipboard>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "app/objlistview.h"
#include "controls/treeview.h"
#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"
#include "platform/db/sim/simserver.h"
#include "platform/xlsx/xlsxbook.h"
#include "tools/matrix.h"
#include "tools/matrixwin.h"
#include "support/testenv.h"

using namespace kx;
using namespace kx::tools;
using kx::test::Responder;

namespace {

// cell takes column then row: rows 0 and 1 hold each column's owner and name, columns 0 and 1 each
// row's name and owner, and data starts at index 2 both ways.
TEST(MatrixModel, ColumnsSharedSortedAndSplitByType) {
  DependencyMatrix m;
  // EMP_PKG appears with codes 53 and 54, giving two columns; DEPT adds EMP_DEPT_V again and HR.X.
  m.addObjectRow("SCOTT", "EMP", 45, {{"SCOTT", "EMP_PKG", 54}, {"SCOTT", "EMP_DEPT_V", 47}, {"SCOTT", "EMP_PKG", 53}});
  m.addObjectRow("SCOTT", "DEPT", 45, {{"SCOTT", "EMP_DEPT_V", 47}, {"HR", "X", 47}});
  // finish orders the columns; headers are read only after it.
  m.finish();
  QStringList heads;
  for (int c = 2; c < m.colCount(); ++c) heads << m.cell(c, 0) + "." + m.cell(c, 1) + ":" + QString::number(m.colType(c));
  // Owner + TAB + name in code order; a package and its body side by side,
  // the later one inserted before the column of the same name.
  EXPECT_EQ(heads, (QStringList{"HR.X:47", "SCOTT.EMP_DEPT_V:47", "SCOTT.EMP_PKG:53", "SCOTT.EMP_PKG:54"}));
  // Column 3 is SCOTT.EMP_DEPT_V: marked for EMP (row 2, added first) and DEPT (row 3), while HR.X
  // in column 2 is empty for EMP.
  EXPECT_EQ(m.cell(3, 2), "○");
  EXPECT_EQ(m.cell(3, 3), "○");  // one column shared by both rows
  EXPECT_EQ(m.cell(2, 2), "");
  EXPECT_EQ(m.rowType(3), 45);
  // Even with nothing added, finish leaves 3 rows and 3 columns: the two header rows and two label
  // columns plus one.
  DependencyMatrix empty;
  empty.finish();
  EXPECT_EQ(empty.rowCount(), 3);
  EXPECT_EQ(empty.colCount(), 3);
  DependencyMatrix cols;
  // Column rows are keyed by name and type: DEPTNO NUMBER(2) is shared by both tables, ◎ where the
  // flag is true and ○ otherwise, while EMP's DEPTNO NUMBER(3) gets its own row; rows sort by
  // name, then type.
  cols.addTableColumn("SCOTT", "DEPT", 45, {{"DEPTNO", "NUMBER(2)", true}, {"DNAME", "VARCHAR2(14)", false}});
  cols.addTableColumn("SCOTT", "EMP", 45, {{"DEPTNO", "NUMBER(2)", false}, {"DEPTNO", "NUMBER(3)", false}});
  EXPECT_EQ(cols.lines(","), (QStringList{",,SCOTT,SCOTT", ",,DEPT,EMP", "DEPTNO,NUMBER(2),◎,○", "DEPTNO,NUMBER(3),,○",
                                          "DNAME,VARCHAR2(14),○,"}));
}

TEST(MatrixForm, BlocksRepeatDownThenRight) {
  struct Case {
    int rows, cols, r, c;
    QList<BlockCopy> copies;
  };
  const Case cases[] = {
      {3, 3, 60, 30, {}},
      {62, 32, 60, 30, {}},  // exactly one block
      {63, 32, 60, 30, {{2, 0, 60, 32, 62, 0}}},
      {63, 33, 60, 30, {{2, 0, 60, 32, 62, 0}, {0, 2, 122, 30, 0, 32}}},
      {12, 9, 5, 3, {{2, 0, 5, 5, 7, 0}, {0, 2, 12, 3, 0, 5}, {0, 2, 12, 3, 0, 8}}},
  };
  // A block is 2 header rows plus r data rows by 2 label columns plus c data columns; 62x32 fits
  // one 60x30 block. For 12x9 with 5x3: one data band copies down to row 7, making the height 12,
  // then the full 12 rows of data columns copy right to columns 5 and 8.
  for (const Case& k : cases)
    EXPECT_EQ(MatrixBlockCopies(k.rows, k.cols, k.r, k.c), k.copies) << k.rows << "x" << k.cols;
}

// Removing the default form first shows EnsureMatrixForm writes it when missing; the copies for
// 63x33 repeat its 60x30 block once down and once right.
TEST(MatrixForm, TheShippedFormsBlockIsRepeatedWithItsFormats) {
  QTemporaryDir dir;
  const QString form = DefaultMatrixForm();
  QFile::remove(form);
  ASSERT_TRUE(EnsureMatrixForm(form));
  EXPECT_FALSE(EnsureMatrixForm(dir.path() + "/other.xlsx"));  // only the default is supplied
  const QString out = dir.path() + "/m.xlsx";
  auto sheet = xlsx::FillTemplate(form, out, QString());
  for (const BlockCopy& b : MatrixBlockCopies(63, 33, 60, 30))
    sheet->CopyBlockStyles(b.row, b.col, b.rows, b.cols, b.toRow, b.toCol);
  // Each reference is turned zero-based: AG63 gives row 62 and letters A,G give 1*26+7=33, so
  // column 32; writing "x" gives each cell a value to be read back with its style.
  for (const char* ref : {"A1", "C1", "A3", "C3", "AF62", "A63", "C63", "AG3", "AG63", "AH1"}) {
    const int row = QString(ref).remove(QRegularExpression("[A-Z]")).toInt() - 1;
    const QString letters = QString(ref).remove(QRegularExpression("[0-9]"));
    int col = 0;
    for (QChar ch : letters) col = col * 26 + (ch.unicode() - 'A' + 1);
    sheet->WriteText(row, col - 1, "x");
  }
  sheet->Save();
  const auto cells = xlsx::ReadSheet(out);
  const int corner = cells.value("A1").style, top = cells.value("C1").style, left = cells.value("A3").style,
            data = cells.value("C3").style;
  EXPECT_NE(data, 0);
  EXPECT_NE(data, left);
  EXPECT_NE(top, left);
  EXPECT_NE(corner, data);
  // AF62 is the block's last cell; row 63 starts the downward copy, column AG the rightward one,
  // whose copy starts at row 0 so AH1 takes the top header's style.
  EXPECT_EQ(cells.value("AF62").style, data);  // the block's last cell
  EXPECT_EQ(cells.value("A63").style, left);   // the second block downwards
  EXPECT_EQ(cells.value("C63").style, data);
  EXPECT_EQ(cells.value("AG3").style, data);   // the column of blocks to the right
  EXPECT_EQ(cells.value("AG63").style, data);
  EXPECT_EQ(cells.value("AH1").style, top);    // header rows go right too
}

// The key query joins ALL_CONS_COLUMNS on owner and constraint name with no USER_ views; the
// referenced page filters on AD.OWNER and skips the object's own name, the referencing one with
// the first flag reads SYS.DEPENDENCY$ and filters REFERENCED_OWNER.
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

// Each test gets a newly named sample database with SCOTT logged on; kxOption is saved and put
// back in TearDown.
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
    // The tree's first top-level item holds the schema nodes; making the type node under SCOTT
    // current fills the object list, whose rows are then selected by first-column name.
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
  // EMP and DEPT are referenced by the view EMP_DEPT_V.
  selectIn("TABLE", {"EMP", "DEPT"});
  ASSERT_EQ(obj->SelectedObjectCount(), 2);
  w = TfrmMatrix::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  // SCOTT cannot read SYS.USER$ (ORA-00942 from 12.1): ALL_DEPENDENCIES is read.
  EXPECT_FALSE(w->L_bAccessDbaTable);
  EXPECT_EQ(w->pagMatrix->tabText(w->pagMatrix->currentIndex()), "OBJECT＼被参照");
  const DependencyMatrix& m = w->Matrix();
  // Every dependent Oracle lists: synonyms, the trigger, the view, the
  // package body and the stored subprograms; both tables share the view's column.
  EXPECT_EQ(m.lines("|"), (QStringList{"||PUBLIC|SCOTT|SCOTT|SCOTT|SCOTT|SCOTT|SCOTT",
                                       "||DEPARTMENTS_ALL|EMPLOYEE|EMP_BIU|EMP_DEPT_V|EMP_PKG|GET_DNAME|RAISE_SAL",
                                       "DEPT|SCOTT|○|||○||○|", "EMP|SCOTT||○|○|○|○||○"}));
  // Columns sort by owner then name, so column 5 is EMP_DEPT_V with code 47, and row 2 is DEPT
  // with 45.
  EXPECT_EQ(m.colType(5), 47);
  EXPECT_EQ(m.rowType(2), 45);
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
  // The clipboard holds every row, headers included, tab-separated, CRLF after each.
  EXPECT_EQ(QApplication::clipboard()->text(), c.lines("\t").join("\r\n") + "\r\n");
  QTemporaryDir dir;
  kxOption.ExcelDir = dir.path() + "/";
  kxOption.ExcelExt = ".XLSX";
  // With no form set the workbook is written plain; grid cell (column, row) lands one sheet row
  // lower, so cell(2, 1) sits in C2.
  kxOption.ExcelFormMatrix.clear();
  Responder::instance().file(dir.path() + "/m");
  Responder::instance().message("ファイルが出力されました。");
  w->actExcel->trigger();
  const auto cells = xlsx::ReadSheet(dir.path() + "/m.xlsx");
  EXPECT_EQ(cells.value("A1").text, "項目＼表");
  EXPECT_EQ(cells.value("C2").text, c.cell(2, 1));
  EXPECT_EQ(cells.value("A3").text, c.cell(0, 2));

  // The default form, put in place when missing, gives the sheet its formats.
  QFile::remove(DefaultMatrixForm());
  kxOption.ExcelFormMatrix = DefaultMatrixForm();
  Responder::instance().file(dir.path() + "/formed");
  Responder::instance().message("ファイルが出力されました。");
  w->actExcel->trigger();
  EXPECT_TRUE(QFile::exists(DefaultMatrixForm()));
  const auto formed = xlsx::ReadSheet(dir.path() + "/formed.xlsx");
  EXPECT_EQ(formed.value("A1").text, "項目＼表");
  EXPECT_EQ(formed.value("C3").text, c.cell(2, 2));
  EXPECT_EQ(formed.value("C3").style, xlsx::ReadSheet(DefaultMatrixForm()).value("C3").style);
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  if (!shots.isEmpty()) {
    if (QWidget* sub = w->parentWidget()) sub->resize(720, 500);
    w->resize(700, 460);
    w->grab().save(shots + "/matrix.png");
  }
}

TEST_F(MatrixWindow, ViewReferencesItsTables) {
  selectIn("VIEW", {"EMP_DEPT_V"});
  ASSERT_EQ(obj->SelectedObjectCount(), 1);
  w = TfrmMatrix::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  // Page 1 lists what EMP_DEPT_V itself references: DEPT and EMP, both SCOTT's.
  w->pagMatrix->setCurrentIndex(1);
  EXPECT_EQ(w->Matrix().lines("|"), (QStringList{"||SCOTT|SCOTT", "||DEPT|EMP", "EMP_DEPT_V|SCOTT|○|○"}));
  bool bound = false;
  for (const auto& s : server->log())
    if (s.sql.contains("WHERE  AD.OWNER ")) {
      bound = true;
      // The AD.OWNER statement gets three bind values, the third being the object's type, VIEW.
      EXPECT_EQ(s.binds.size(), 3u);
      if (s.binds.size() == 3) { EXPECT_EQ(s.binds[2].second, "VIEW"); }
    }
  EXPECT_TRUE(bound);
}

TEST_F(MatrixWindow, EscapeStopsAfterTheCurrentObject) {
  selectIn("TABLE", {"EMP", "DEPT"});
  w = TfrmMatrix::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  // The key arrives while the first object is read: the loop sees it before
  // the second.
  QTimer::singleShot(0, w, [this] { kx::test::postEscapeKey(w); });
  w->btnRefresh->click();
  const DependencyMatrix& m = w->Matrix();
  EXPECT_EQ(m.rowCount(), 3);
  EXPECT_EQ(m.cell(0, 2), "DEPT");
}

}  // namespace
