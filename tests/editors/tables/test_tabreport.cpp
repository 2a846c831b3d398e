// The table-definition report: definition reading, block layout, and the
// reports of SCOTT.EMP and SCOTT.DEPT written and read back.
#include <gtest/gtest.h>

#include "editors/tables/tablesfixture.h"

#include <QDir>
#include <QFileInfo>

#include "app/frmobject.h"
#include "common/kxfolders.h"
#include "common/objtypes.h"
#include "editors/tables/tabreport.h"
#include "platform/xlsx/xlsxbook.h"

namespace {

using namespace kx;
using namespace kx::tables;
using kx::test::Responder;

// Wraps the items in an XLSDEF element inside the versioned root; e.g. defText(5, 3, "") gives
// BODYTOP="5" BODYCOUNT="3" with version "1".
QString defText(int top, int count, const QString& items, const QString& version = "1") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KXDOC KXDOC-VERSION=\"" + version +
         "\"><XLSDEF TYPE=\"TABLE\" OUTPUTTYPE=\"0\" XLSFILE=\"\" BODYTOP=\"" + QString::number(top) +
         "\" BODYCOUNT=\"" + QString::number(count) + "\">" + items + "</XLSDEF></KXDOC>";
}

// Creates the report folder first, then overwrites any earlier file of that name with the UTF-8
// text and returns its path.
QString writeDef(const QString& name, const QString& text) {
  QDir().mkpath(TabReportFolder());
  const QString path = TabReportFolder() + name + ".def";
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(text.toUtf8());
  return path;
}

// Each failure sets its own message: a missing file, version 3, then a BODYCOUNT of 0, before a
// valid definition is read.
TEST(TabReport, DefinitionChecks) {
  TabReportDef d;
  QString error;
  EXPECT_FALSE(ReadTabReportDef(TabReportFolder() + "none.def", &d, &error));
  EXPECT_EQ(error, "指定されたファイルの形式を認識できません。");
  EXPECT_FALSE(ReadTabReportDef(writeDef("v3", defText(5, 3, "", "3")), &d, &error));
  EXPECT_EQ(error, "このバージョンのファイルには対応していません。");
  EXPECT_FALSE(ReadTabReportDef(writeDef("zero", defText(5, 0, "")), &d, &error));
  EXPECT_EQ(error, "レポート定義の BODYCOUNT には1以上の整数を指定して下さい。");
  ASSERT_TRUE(ReadTabReportDef(writeDef("ok", defText(5, 3, "<HEADER NAME=\"TABLENAME\" ROW=\"1\" COL=\"2\"/>"
                                                           "<BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/><BODY2 NAME=\"CONSTNAME\" ROW=\"x\" COL=\"2\"/>")),
                               &d, &error));
  EXPECT_EQ(d.bodyTop, 5);
  EXPECT_EQ(d.header.value(0).key, "TABLENAME");
  // ROW="x" is not numeric and is read as 0.
  EXPECT_EQ(d.body2.value(0).row, 0);  // not numeric: 0
}

// Versions 1, 2 and 2.0 are accepted; 2.5, 3, a non-numeric value, a missing attribute and a
// lower-case root are all rejected with the same version message.
TEST(TabReport, VersionTable) {
  struct Case {
    const char* root;  // the root element's start tag
    bool accepted;
  } cases[] = {
      {"<KXDOC KXDOC-VERSION=\"2\">", true},    {"<KXDOC KXDOC-VERSION=\"2.0\">", true},
      {"<KXDOC KXDOC-VERSION=\"1\">", true},    {"<KXDOC KXDOC-VERSION=\"2.5\">", false},
      {"<KXDOC KXDOC-VERSION=\"3\">", false},   {"<KXDOC KXDOC-VERSION=\"abc\">", false},
      {"<KXDOC>", false},                        {"<kxdoc KXDOC-VERSION=\"2\">", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    // A lower-case root gets a matching lower-case end tag, so the document stays well-formed.
    const QString close = QString(c.root).startsWith("<kxdoc") ? "</kxdoc>" : "</KXDOC>";
    const QString text = QString(c.root) +
                         "<XLSDEF TYPE=\"TABLE\" XLSFILE=\"\" BODYTOP=\"5\" BODYCOUNT=\"3\"/>" + close;
    TabReportDef d;
    QString error;
    EXPECT_EQ(ReadTabReportDef(writeDef("ver", text), &d, &error), c.accepted);
    if (!c.accepted) { EXPECT_EQ(error, "このバージョンのファイルには対応していません。"); }
  }
}

// Only non-empty cells are kept, keyed by (row, col), so a missing key reads back as "".
QMap<QPair<int, int>, QString> cellsOf(const TabReportLayout& l) {
  QMap<QPair<int, int>, QString> m;
  for (const TabReportCell& c : l.cells)
    if (!c.value.toString().isEmpty()) m[{c.row, c.col}] = c.value.toString();
  return m;
}

// With two rows per column from row 5, A to D fill rows 5 to 12; the template block of bodyCount 3
// rows repeats at 5, 8 and 11, as the expectations show, giving 3 blocks.
TEST(TabReport, BlocksRepeatAndRunsAreSeparatedByAFreeRow) {
  TabReportDef def;
  def.bodyTop = 5;
  def.bodyCount = 3;
  def.body = {{"COLUMNNAME", 1, 1}, {"DTYPE", 2, 1}, {"LENGTH", 1, 2}, {"SCALE", 2, 2}, {"COMMENT", 1, 3}};
  TabReportData data;
  for (const char* n : {"A", "B", "C", "D"}) {
    TabReportColumn col;
    col.name = n;
    col.type = "NUMBER";
    col.size = "10,2";
    data.columns << col;
  }
  // A size without a comma goes whole into LENGTH and leaves SCALE empty, while "10,2" splits into
  // 10 and 2.
  data.columns[1].size = "20 CHAR";
  data.columns[2].comment = "=SUM(A1)";
  // The template's own cell at (5,4) is not written again; its copies appear at rows 8 and 11.
  const QList<TabReportCell> block{{5, 4, QString("固定")}};
  const TabReportLayout l = LayOutTabReport(def, data, block);
  EXPECT_EQ(l.blocks, 3);
  const auto m = cellsOf(l);
  EXPECT_EQ(m.value({5, 1}), "A");
  EXPECT_EQ(m.value({6, 1}), "NUMBER");
  EXPECT_EQ(m.value({7, 1}), "B");
  EXPECT_EQ(m.value({11, 1}), "D");
  EXPECT_EQ(m.value({5, 2}), "10");
  EXPECT_EQ(m.value({6, 2}), "2");
  EXPECT_EQ(m.value({7, 2}), "20 CHAR");
  EXPECT_EQ(m.value({8, 2}), "");
  EXPECT_EQ(m.value({9, 3}), "=SUM(A1)");  // kept as text: the workbook writes no formulas
  EXPECT_EQ(m.value({8, 4}), "固定");       // the template block repeated
  EXPECT_EQ(m.value({11, 4}), "固定");
  EXPECT_EQ(m.value({5, 4}), "");           // the first block is the template's own

  // Constraints then indexes: a free row after the columns and between the runs.
  def.body = {{"COLUMNNAME", 1, 1}};
  // With one row per column, A to D take rows 5 to 8 and row 9 stays free; PK and CK follow at 10
  // and 11, row 12 stays free, and IX is at 13.
  def.body2 = {{"SEQ", 1, 1}, {"CONSTNAME", 1, 2}};
  auto entry = [](const char* name, const char* value, int image) {
    TabReportEntry e;
    e.name = name;
    e.value = value;
    e.image = image;
    return e;
  };
  // Image 66 marks constraints and 46 indexes, the same values the table tree uses; SEQ counts
  // across both runs, so IX is 3.
  data.entries = {entry("PK", "(A)", 66), entry("CK", "(A > 0)", 66), entry("IX", "(B)", 46)};
  const auto n = cellsOf(LayOutTabReport(def, data));
  EXPECT_EQ(n.value({8, 1}), "D");
  EXPECT_EQ(n.value({9, 2}), "");
  EXPECT_EQ(n.value({10, 2}), "PK");
  EXPECT_EQ(n.value({10, 1}), "1");
  EXPECT_EQ(n.value({11, 2}), "CK");
  EXPECT_EQ(n.value({12, 2}), "");
  EXPECT_EQ(n.value({13, 2}), "IX");
  EXPECT_EQ(n.value({13, 1}), "3");
}

class TabReportFiles : public kx::test::TablesFixture {};

TEST_F(TabReportFiles, EmpAndDeptWrittenAndReadBackCellByCell) {
  TfrmObject* obj = Logon();
  ASSERT_NE(obj, nullptr);
  writeDef("テーブル定義", defText(5, 3,
                                  "<HEADER NAME=\"SCHEMA\" ROW=\"1\" COL=\"2\"/>"
                                  "<HEADER NAME=\"TABLENAME\" ROW=\"2\" COL=\"2\"/>"
                                  "<HEADER NAME=\"COMMENT\" ROW=\"3\" COL=\"2\"/>"
                                  "<HEADER NAME=\"STORAGE\" ROW=\"1\" COL=\"5\"/>"
                                  "<HEADER NAME=\"LOGGING\" ROW=\"2\" COL=\"5\"/>"
                                  "<HEADER NAME=\"COVERCROSS\" ROW=\"3\" COL=\"5\"/>"
                                  "<BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/>"
                                  "<BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"2\"/>"
                                  "<BODY NAME=\"DTYPE\" ROW=\"1\" COL=\"3\"/>"
                                  "<BODY NAME=\"LENGTH\" ROW=\"1\" COL=\"4\"/>"
                                  "<BODY NAME=\"SCALE\" ROW=\"1\" COL=\"5\"/>"
                                  "<BODY NAME=\"NOTNULL\" ROW=\"1\" COL=\"6\"/>"
                                  "<BODY NAME=\"PK\" ROW=\"1\" COL=\"7\"/>"
                                  "<BODY NAME=\"COMMENT\" ROW=\"2\" COL=\"2\"/>"
                                  "<BODY2 NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/>"
                                  "<BODY2 NAME=\"CONSTNAME\" ROW=\"1\" COL=\"2\"/>"
                                  "<BODY2 NAME=\"CONSTVALUE\" ROW=\"1\" COL=\"3\"/>"));
  // This dependency row gives DEPT a dependent view for the COVERCROSS header.
  server->insertRow("DBA_DEPENDENCIES", {{"OWNER", "SCOTT"}, {"NAME", "EMP_DEPT_V"}, {"TYPE", "VIEW"},
                                         {"REFERENCED_OWNER", "SCOTT"}, {"REFERENCED_NAME", "DEPT"},
                                         {"REFERENCED_TYPE", "TABLE"}, {"DEPENDENCY_TYPE", "HARD"}});
  const QString folder = kx::test::tempRoot() + "/reports/";
  // Earlier output is removed so the files read back are the ones this test wrote.
  QDir(folder).removeRecursively();
  const QString empFile = TabReportFileName(folder, "EMP");
  EXPECT_EQ(QFileInfo(empFile).fileName(), "EMP.xlsx");
  ASSERT_TRUE(OutputTabReportFile(obj, "テーブル定義", "SCOTT", "EMP", empFile));
  const QString deptFile = TabReportFileName(folder, "DEPT");
  ASSERT_TRUE(OutputTabReportFile(obj, "テーブル定義", "SCOTT", "DEPT", deptFile));
  // A name from the database never leaves the folder.
  EXPECT_TRUE(TabReportFileName(folder, "../../x").startsWith(folder));

  QMap<QString, xlsx::CellValue> emp = xlsx::ReadSheet(empFile);
  auto text = [](const QMap<QString, xlsx::CellValue>& m, const QString& ref) { return m.value(ref).text; };
  EXPECT_EQ(text(emp, "B1"), "SCOTT");
  EXPECT_EQ(text(emp, "B2"), "EMP");
  EXPECT_EQ(text(emp, "E1"), "USERS");
  EXPECT_EQ(text(emp, "E2"), "TRUE");
  // Eight columns of two rows each from row 5.
  const QStringList names{"EMPNO", "ENAME", "JOB", "MGR", "HIREDATE", "SAL", "COMM", "DEPTNO"};
  for (int k = 0; k < names.size(); ++k) {
    const QString row = QString::number(5 + 2 * k);
    EXPECT_EQ(text(emp, "A" + row), QString::number(k + 1)) << row.toStdString();
    // SEQ is written as a number cell, not as text.
    EXPECT_EQ(emp.value("A" + row).kind, xlsx::CellValue::Number);
    EXPECT_EQ(text(emp, "B" + row), names[k]) << row.toStdString();
  }
  EXPECT_EQ(text(emp, "C5"), "NUMBER");
  EXPECT_EQ(text(emp, "D5"), "4");
  // F5 is EMPNO's NOTNULL mark and G5 its key position, while ENAME in G7 has none.
  EXPECT_EQ(text(emp, "F5"), "Y");
  EXPECT_EQ(text(emp, "G5"), "1");
  EXPECT_EQ(text(emp, "G7"), "");
  EXPECT_EQ(text(emp, "B6"), "社員番号");
  // SAL is the sixth column, so its first row is 5 + 2 * 5 = 15.
  EXPECT_EQ(text(emp, "D15"), "7");   // SAL NUMBER(7,2)
  EXPECT_EQ(text(emp, "E15"), "2");
  // Constraints from row 5 + 16 + 1, then the indexes after one free row.
  QStringList entries;
  // Eight columns of two rows end at row 20 and row 21 stays free; the scan gathers the non-empty
  // B cells up to row 39.
  for (int r = 21; r < 40; ++r)
    if (!text(emp, "B" + QString::number(r)).isEmpty()) entries << QString::number(r) + ":" + text(emp, "B" + QString::number(r)) + " " + text(emp, "C" + QString::number(r));
  EXPECT_EQ(entries.value(0), "22:PK_EMP (EMPNO)");
  EXPECT_TRUE(entries.contains("23:FK_DEPTNO (DEPTNO) REFERENCES SCOTT.DEPT (DEPTNO)")) << entries.join(" | ").toStdString();
  ASSERT_EQ(entries.size(), 5);
  // The NOT NULL check carries a system-made name, so only its prefix and its text are checked;
  // after free row 25 come both indexes, the key's own index included.
  EXPECT_TRUE(entries[2].startsWith("24:SYS_C") && entries[2].endsWith(" (\"EMPNO\" IS NOT NULL)")) << entries[2].toStdString();
  EXPECT_EQ(entries.mid(3), (QStringList{"26:EMP_ENAME_IX (ENAME)", "27:PK_EMP (EMPNO)"}));
  EXPECT_TRUE(entries.join(" ").contains("EMP_ENAME_IX (ENAME)"));

  QMap<QString, xlsx::CellValue> dept = xlsx::ReadSheet(deptFile);
  EXPECT_EQ(text(dept, "B2"), "DEPT");
  EXPECT_EQ(text(dept, "B3"), "部門");
  // what depends on DEPT: the public synonym, the view and the function that reads it
  EXPECT_EQ(text(dept, "E3"), "SCOTT.DEPT\n　PUBLIC.DEPARTMENTS_ALL\n　SCOTT.EMP_DEPT_V\n　SCOTT.GET_DNAME");
  EXPECT_EQ(text(dept, "B5"), "DEPTNO");
  EXPECT_EQ(text(dept, "B7"), "DNAME");
  EXPECT_EQ(text(dept, "B9"), "LOC");
  // DEPT's three columns take rows 5 to 10, row 11 stays free, and the key is at 12.
  EXPECT_EQ(text(dept, "B12"), "PK_DEPT");
}

}  // namespace

#include "editors/tables/registertables.h"

namespace {

TEST_F(TabReportFiles, ObjectListWritesOneWorkbookWithASheetPerTable) {
  TfrmObject* obj = Logon();
  ASSERT_NE(obj, nullptr);
  // The editors are registered before the tool is looked up by its name.
  kx::tables::RegisterEditors();
  writeDef("一覧", defText(3, 1, "<HEADER NAME=\"TABLENAME\" ROW=\"1\" COL=\"1\"/><BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"1\"/>"));
  const QString out = kx::test::tempRoot() + "/reports/book.xlsx";
  ObjectListToolCall c;
  c.owner = obj;
  c.items = {{otTable, "SCOTT", "EMP"}, {otView, "SCOTT", "EMP_DEPT_V"}, {otTable, "SCOTT", "DEPT"}};
  // The text carries the definition name and the output path, separated by a newline.
  c.text = "一覧\n" + out;
  Responder::instance().message("ファイルが出力されました。");
  ASSERT_TRUE(RunObjectListTool("ReportOneWorkbook", c));
  // The view item makes no sheet, and the sheets follow the order of the items.
  EXPECT_EQ(xlsx::SheetNames(out), (QStringList{"EMP", "DEPT"}));
  const auto dept = xlsx::ReadSheet(out, "DEPT");
  EXPECT_EQ(dept.value("A1").text, "DEPT");
  // With bodyTop 3 and one row per column, DEPTNO is at A3, DNAME at A4 and LOC at A5.
  EXPECT_EQ(dept.value("A3").text, "DEPTNO");
  EXPECT_EQ(dept.value("A5").text, "LOC");
}

}  // namespace

#include <QMenu>

#include "editors/tables/table_fixture.h"
#include "editors/tables/tableeditor.h"

namespace {

class TableEditorReports : public kx::test::TableEditorFixture {
 protected:
  QString version() const override { return QStringLiteral("19.0.0.0.0"); }
  // The two definitions are removed after each test so they do not show in later tests' menus.
  void TearDown() override {
    for (const char* name : {"ZZ表定義", "ZZビュー定義"}) QFile::remove(TabReportFolder() + QString::fromUtf8(name) + ".def");
    kx::test::TableEditorFixture::TearDown();
  }
};

TEST_F(TableEditorReports, OutputMenuWritesTheReportOfTheShownTable) {
  writeDef("ZZ表定義", defText(3, 1, "<HEADER NAME=\"TABLENAME\" ROW=\"1\" COL=\"2\"/><BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"1\"/>"));
  QString view = defText(3, 1, "<HEADER NAME=\"TABLENAME\" ROW=\"1\" COL=\"2\"/>");
  // The same definition marked TYPE="VIEW" must not be offered in a table editor.
  writeDef("ZZビュー定義", view.replace("TYPE=\"TABLE\"", "TYPE=\"VIEW\""));
  TfrmTable* w = open("DEPT");
  ASSERT_NE(w, nullptr);
  auto* menu = w->findChild<QMenu*>("popOutput");
  ASSERT_NE(menu, nullptr);
  // Each report entry is an action named "report:" plus the definition's name.
  auto* item = w->findChild<QAction*>("report:ZZ表定義");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(menu->actions().contains(item));
  EXPECT_EQ(w->findChild<QAction*>("report:ZZビュー定義"), nullptr);  // only table definitions
  // the chosen name gets the workbook extension
  const QString out = kx::test::tempRoot() + "/reports/dept_report";
  QDir().mkpath(kx::test::tempRoot() + "/reports");
  // The file answer has no extension; the output gains ".xlsx", which is the file read below.
  Responder::instance().file(out).message("ファイルが出力されました。");
  item->trigger();
  const auto sheet = xlsx::ReadSheet(out + ".xlsx");
  EXPECT_EQ(sheet.value("B1").text, "DEPT");
  EXPECT_EQ(sheet.value("A3").text, "DEPTNO");
}

}  // namespace

namespace {

class TabReportInMemory : public kx::test::TableEditorFixture {
 protected:
  QString version() const override { return QStringLiteral("19.0.0.0.0"); }
};

TEST_F(TabReportInMemory, TableSettingsAndColumnCompressionFromTheDictionary) {
  // DEPT kept in the column store, DNAME with a compression of its own
  server->execNative("UPDATE main.DBA_TABLES SET INMEMORY = 'ENABLED', INMEMORY_COMPRESSION = 'FOR QUERY HIGH', "
                     "INMEMORY_PRIORITY = 'HIGH', INMEMORY_DISTRIBUTE = 'AUTO', INMEMORY_DUPLICATE = 'NO DUPLICATE' "
                     "WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'DEPT'");
  // This column-level row gives DNAME, segment column 2, a compression of its own.
  server->insertRow("V$IM_COLUMN_LEVEL", {{"OWNER", "SCOTT"}, {"TABLE_NAME", "DEPT"}, {"SEGMENT_COLUMN_ID", 2},
                                          {"COLUMN_NAME", "DNAME"}, {"INMEMORY_COMPRESSION", "FOR CAPACITY LOW"}});
  const TabReportData dept = LoadTabReportData(obj, "SCOTT", "DEPT");
  ASSERT_TRUE(dept.inMemory);
  // IMTBLUSE shows the mark only for a table in the column store; EMP's stays empty.
  EXPECT_EQ(dept.header.value("IMTBLUSE").toString(), QStringLiteral("●"));
  EXPECT_EQ(dept.header.value("IMTBLCOMP").toString(), "FOR QUERY HIGH");
  EXPECT_EQ(dept.header.value("IMTBLPRIORITY").toString(), "HIGH");
  EXPECT_EQ(dept.header.value("IMTBLDUPLICATE").toString(), "NO DUPLICATE");
  EXPECT_TRUE(dept.imColUse);
  ASSERT_GE(dept.columns.size(), 2);
  EXPECT_EQ(dept.columns[1].name, "DNAME");
  EXPECT_EQ(dept.columns[1].imComp, "FOR CAPACITY LOW");
  // DEPTNO has no column-level row, so its imComp stays empty.
  EXPECT_EQ(dept.columns[0].imComp, "");
  // a table outside the column store shows none of it
  const TabReportData emp = LoadTabReportData(obj, "SCOTT", "EMP");
  EXPECT_EQ(emp.header.value("IMTBLUSE").toString(), "");
  EXPECT_FALSE(emp.imColUse);
}

}  // namespace
