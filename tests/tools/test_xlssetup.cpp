// The report definition editor: names proposed and checked, the documents
// written and read back, renames that leave exactly one file.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include "app/test_objlist_fixture.h"
#include "common/kxfolders.h"
#include "controls/kxedits.h"
#include "tools/reportdef.h"
#include "tools/xlssetup.h"

using namespace kx;
using namespace kx::tools;
using kx::test::Responder;

namespace {

TEST(ReportDef, NamesAndChecks) {
  // The base name is used while it is free; otherwise the smallest free number from 1 is appended,
  // and unrelated names do not count.
  EXPECT_EQ(ProposeXlsDefName("テーブル定義", {}), "テーブル定義");
  EXPECT_EQ(ProposeXlsDefName("テーブル定義", {"テーブル定義"}), "テーブル定義1");
  EXPECT_EQ(ProposeXlsDefName("テーブル定義", {"テーブル定義", "テーブル定義1", "x"}), "テーブル定義2");
  // Three grids: the first holds one valid row and one with an empty item, which is skipped even
  // though its row and column are not numbers.
  const QList<QList<XlsGridRow>> fine{{{"スキーマ", "1", "2"}, {"", "x", "y"}}, {}, {}};
  struct Case {
    bool kind;
    const char* name;
    int top, count;
    QList<QList<XlsGridRow>> grids;
    const char* message;
    const char* field;
  } cases[] = {
      {false, "A", 1, 1, fine, "定義タイプを入力して下さい。", "cmbDataType"},
      {true, "  ", 1, 1, fine, "Excel定義名を入力して下さい。", "txtName"},
      {true, "A\\B", 1, 1, fine, "Excel定義名に「\\」記号は使用できません。", "txtName"},
      {true, "../B", 1, 1, fine, "Excel定義名に「/」記号は使用できません。", "txtName"},
      {true, " other ", 1, 1, fine, "同じExcel定義名が既に存在しています。", "txtName"},
      {true, "A", 0, 1, fine, "行の指定が無効です。", "txtBodyTop"},
      {true, "A", 1, 0, fine, "行の指定が無効です。", "txtBodyCount"},
      {true, "A", 1, 1, {{}, {{"カラム名", "0", "1"}}, {}}, "行の指定が無効です。", "row"},
      {true, "A", 1, 1, {{}, {}, {{"連番", "1", "z"}}}, "桁の指定が無効です。", "col"},
      {true, "A", 1, 1, fine, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const XlsDefCheck r = CheckXlsDef(c.kind, QString::fromUtf8(c.name), {"OTHER"}, c.top, c.count, c.grids);
    EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    EXPECT_EQ(r.field, QString::fromUtf8(c.field));
  }
}

class XlsSetupWindow : public kx::test::ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    folder = CommonDataFolder() + "xlsdef/";
    QDir(folder).removeRecursively();
  }
  void TearDown() override {
    QDir(folder).removeRecursively();
    ObjListFixture::TearDown();
  }
  // Files are listed sorted by name.
  QStringList files() const { return QDir(folder).entryList({"*.def"}, QDir::Files, QDir::Name); }
  void fill(TfrmXLSSetup& w, int kind) {
    // Choosing a kind through cmbDataTypeSelect proposes the default name, as the checks after it
    // show.
    w.cmbDataType->setCurrentIndex(kind);
    w.cmbDataTypeSelect();
    w.txtXlsFile->setText("form.xlsx");
    w.txtBodyTop->setText("5");
    w.txtBodyCount->setText("3");
  }
  QString folder;
};

TEST_F(XlsSetupWindow, NewDefinitionsSavedRenamedAndReadBack) {
  TfrmXLSSetup w(main.get());
  ASSERT_TRUE(w.LoadReportList());
  EXPECT_EQ(w.tabReport->count(), 0);
  fill(w, 1);
  EXPECT_EQ(w.txtName->text(), "テーブル定義");
  EXPECT_EQ(w.PickList(w.grdBodyCol2).value(0), "連番");
  // Writing into the last row appends a new empty row, so the grid grows to two rows.
  w.SetCell(w.grdHeaderCol, 0, 0, "1");
  w.SetCell(w.grdHeaderCol, 0, 1, "2");
  w.SetCell(w.grdHeaderCol, 0, 2, "テーブル名");
  EXPECT_EQ(w.grdHeaderCol->rowCount(), 2);  // a new trailing empty row
  w.SetCell(w.grdBodyCol1, 0, 2, "カラム名");
  w.SetCell(w.grdBodyCol1, 0, 0, "1");
  w.SetCell(w.grdBodyCol1, 0, 1, "1");
  // A detail start of 0 stops the save.
  w.txtBodyTop->setText("0");
  Responder::instance().message("行の指定が無効です。");
  // A failed check returns false after its message, and no file is written.
  EXPECT_FALSE(w.SaveReport());
  EXPECT_TRUE(files().isEmpty());
  w.txtBodyTop->setText("5");
  w.actOk->trigger();
  EXPECT_EQ(files(), QStringList{"テーブル定義.def"});
  // Only the filled rows are written, each caption stored as its item key, and kind 1 is stored as
  // TYPE TABLE.
  EXPECT_EQ(QString::fromUtf8(test::readFile(folder + "テーブル定義.def")),
            "<KXDOC KXDOC-VERSION=\"2\">\n"
            "  <XLSDEF XLSFILE=\"form.xlsx\" BODYTOP=\"5\" BODYCOUNT=\"3\" OUTPUTTYPE=\"0\" TYPE=\"TABLE\">\n"
            "    <HEADER NAME=\"TABLENAME\" ROW=\"1\" COL=\"2\"/>\n"
            "    <BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"1\"/>\n"
            "  </XLSDEF>\n"
            "</KXDOC>\n");
  // Loaded again, the grids hold the rows before their trailing empty row.
  EXPECT_EQ(w.tabReport->tabText(0), "テーブル定義");
  EXPECT_EQ(w.grdHeaderCol->rowCount(), 2);
  EXPECT_EQ(w.grdHeaderCol->item(0, 2)->text(), "テーブル名");
  EXPECT_FALSE(w.Changed());

  // A second table definition is proposed the next free name.
  ASSERT_TRUE(w.actAdd->isEnabled());
  // Add appends a selected blank tab with an empty name. Choosing the kind proposes the next free
  // name, skipping the saved one.
  w.actAdd->trigger();
  ASSERT_EQ(w.tabReport->count(), 2);
  EXPECT_EQ(w.txtName->text(), "");
  EXPECT_EQ(w.tabReport->tabText(0), "テーブル定義");
  EXPECT_EQ(w.tabReport->currentIndex(), 1);
  fill(w, 1);
  EXPECT_EQ(w.txtName->text(), "テーブル定義1");
  w.actOk->trigger();
  EXPECT_EQ(files(), (QStringList{"テーブル定義.def", "テーブル定義1.def"}));

  // Renaming A to B leaves only B; A to a leaves one file.
  // Tabs come in the order the folder lists its files.
  for (int i = 0; i < w.tabReport->count(); ++i)
    if (w.tabReport->tabText(i) == "テーブル定義1") w.tabReport->setCurrentIndex(i);
  ASSERT_EQ(w.txtName->text(), "テーブル定義1");
  // The name is replaced by typing over it. Saving under the new name removes the old file,
  // leaving B.def alone.
  w.txtName->selectAll();
  QTest::keyClicks(w.txtName, "B");
  w.actOk->trigger();
  EXPECT_EQ(files(), (QStringList{"B.def", "テーブル定義.def"}));
  for (int i = 0; i < w.tabReport->count(); ++i)
    if (w.tabReport->tabText(i) == "B") w.tabReport->setCurrentIndex(i);
  ASSERT_EQ(w.txtName->text(), "B");
  w.txtName->selectAll();
  // The text is trimmed to b, which differs from B only in case, and still leaves exactly one
  // file.
  QTest::keyClicks(w.txtName, " b ");
  w.actOk->trigger();
  EXPECT_EQ(files(), (QStringList{"b.def", "テーブル定義.def"}));
  XlsDefinition d;
  kxdoc::Status st;
  // The renamed file reads back with its kind and Excel file intact.
  ASSERT_TRUE(ReadXlsDef(folder + "b.def", &d, &st));
  EXPECT_EQ(d.type, "TABLE");
  EXPECT_EQ(d.xlsFile, "form.xlsx");
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  if (!shots.isEmpty()) {
    w.tabReport->setCurrentIndex(1);
    w.show();
    w.grab().save(shots + "/reportdef.png");
  }
}

TEST_F(XlsSetupWindow, ColumnWidthsKeptBetweenOpenings) {
  {
    TfrmXLSSetup w(main.get());
    w.LoadWindowLayout();  // no key yet: the built-in widths stay
    // Without a saved layout the built-in widths stay: 156 for the header grid's column 2.
    EXPECT_EQ(w.grdHeaderCol->columnWidth(2), 156);
    w.grdBodyCol2->setColumnWidth(2, 201);
    w.SaveWindowLayout();
  }
  TfrmXLSSetup w(main.get());
  // A new window starts at its built-in width of 153 until LoadWindowLayout restores the 201 saved
  // before, while the untouched header width stays 156.
  EXPECT_EQ(w.grdBodyCol2->columnWidth(2), 153);
  w.LoadWindowLayout();
  EXPECT_EQ(w.grdBodyCol2->columnWidth(2), 201);
  EXPECT_EQ(w.grdHeaderCol->columnWidth(2), 156);
}

TEST_F(XlsSetupWindow, UnknownKindAndItemKeys) {
  QDir().mkpath(folder);
  QFile f(folder + "X.def");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<KXDOC KXDOC-VERSION=\"2\"><XLSDEF XLSFILE=\"\" BODYTOP=\"2\" BODYCOUNT=\"1\" TYPE=\"INDEX\">"
          "<HEADER NAME=\"NOSUCHKEY\" ROW=\"1\" COL=\"1\"/></XLSDEF></KXDOC>");
  f.close();
  TfrmXLSSetup w(main.get());
  ASSERT_TRUE(w.LoadReportList());
  // INDEX is not offered: no kind, empty pick lists, output type disabled.
  EXPECT_EQ(w.cmbDataType->currentIndex(), -1);
  EXPECT_TRUE(w.PickList(w.grdHeaderCol).isEmpty());
  // The unknown key shows as the row-0 caption, matching the look-up's fallback to 0 on a miss.
  EXPECT_EQ(w.grdHeaderCol->item(0, 2)->text(), "オブジェクト一覧");
  w.txtBodyCount->setText("2");
  w.SetCell(w.grdHeaderCol, 0, 0, "1");
  Responder::instance().message("定義タイプを入力して下さい。");
  // Without a kind the save is refused with the kind message, after the count and cell are made
  // valid.
  EXPECT_FALSE(w.SaveReport());
}

}  // namespace
