// View definition documents: the body-block layout of the worked example
// read back from the written workbook, template texts repeated with the
// blocks, values kept as text, the definition file's checks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "editors/objects/viewdoc.h"
#include "platform/xlsx/xlsxbook.h"

using namespace kx;
using namespace kx::objeditors;

namespace {

void viewdocWrite(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

QString at(const std::map<std::pair<int, int>, QString>& m, int r, int c) {
  auto it = m.find({r, c});
  return it == m.end() ? QStringLiteral("<none>") : it->second;
}

const QByteArray kViewDocDef =
    "<?xml version=\"1.0\"?>\n<KXDOC KXDOC-VERSION=\"2\"><XLSDEF TYPE=\"VIEW\" XLSFILE=\"\" BODYTOP=\"5\" "
    "BODYCOUNT=\"10\"><HEADER NAME=\"SCHEMA\" ROW=\"1\" COL=\"2\"/><HEADER NAME=\"VIEWNAME\" ROW=\"2\" COL=\"2\"/>"
    "<HEADER NAME=\"COMMENT\" ROW=\"3\" COL=\"2\"/><BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"2\"/>"
    "<BODY NAME=\"DTYPE\" ROW=\"1\" COL=\"3\"/><BODY NAME=\"COMMENT\" ROW=\"2\" COL=\"2\"/>"
    "<BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/></XLSDEF></KXDOC>\n";

ViewDocData viewdocData(int columns) {
  ViewDocData d;
  d.schema = "SCOTT";
  d.name = "EMP_V";
  d.comment = "=HYPERLINK(\"x\")";
  for (int k = 1; k <= columns; ++k)
    d.columns.push_back({QStringLiteral("COL%1").arg(k), "NUMBER", "10,2", "", QStringLiteral("列%1").arg(k), false});
  d.columns[0].comment = "=SUM(A1)";
  return d;
}

TEST(ViewDoc, BodyBlockLayoutReadBack) {
  QTemporaryDir dir;
  const QString def = dir.filePath("view.def");
  viewdocWrite(def, kViewDocDef);
  const ViewDocDefinition d = ReadViewDocDefinition(def);
  EXPECT_EQ(d.bodyTop, 5);
  EXPECT_EQ(d.bodyCount, 10);
  const QString out = dir.filePath("out/EMP_V.xlsx");
  WriteViewDocument(d, viewdocData(23), QString(), out);
  const QMap<QString, xlsx::CellValue> cells = xlsx::ReadSheet(out);
  EXPECT_EQ(cells.value("B1").text, "SCOTT");
  EXPECT_EQ(cells.value("B2").text, "EMP_V");
  EXPECT_EQ(cells.value("B3").text, "=HYPERLINK(\"x\")");
  EXPECT_EQ(cells.value("B3").kind, xlsx::CellValue::Text);
  // Column k: name and type on row 5 + 2(k-1), its comment on the row below.
  EXPECT_EQ(cells.value("B5").text, "COL1");
  EXPECT_EQ(cells.value("C5").text, "NUMBER");
  EXPECT_EQ(cells.value("B6").text, "=SUM(A1)");
  EXPECT_EQ(cells.value("B6").kind, xlsx::CellValue::Text);
  EXPECT_EQ(cells.value("A5").kind, xlsx::CellValue::Number);
  EXPECT_EQ(cells.value("A5").text, "1");
  EXPECT_EQ(cells.value("B49").text, "COL23");
  EXPECT_EQ(cells.value("B50").text, "列23");
  EXPECT_EQ(cells.value("A49").text, "23");
  EXPECT_FALSE(cells.contains("B51"));
}

TEST(ViewDoc, TemplateTextsFollowTheBlocks) {
  ViewDocDefinition d;
  d.bodyTop = 3;
  d.bodyCount = 2;
  d.body = {{1, 2, ViewDocItemKind::ColumnName}, {1, 3, ViewDocItemKind::Length}, {1, 4, ViewDocItemKind::Scale},
            {1, 5, ViewDocItemKind::NotNull}};
  ViewDocData data = viewdocData(5);
  data.columns[1].size = "20 CHAR";
  data.columns[2].required = true;
  // A template text inside the first block (a label the body does not fill).
  const std::vector<ViewDocCell> templ{{3, 1, QStringLiteral("項目")}, {4, 1, QStringLiteral("項目")},
                                       {1, 1, QStringLiteral("表題")}};
  std::map<std::pair<int, int>, QString> got;
  for (const ViewDocCell& c : ViewDocCells(d, data, templ)) got[{c.row, c.col}] = c.value.toString();
  EXPECT_EQ(at(got, 5, 1), "項目");  // block 2
  EXPECT_EQ(at(got, 8, 1), "項目");  // block 3
  EXPECT_EQ(got.count({1, 1}), 0u);  // outside the block: the template keeps it
  EXPECT_EQ(at(got, 3, 3), "10");
  EXPECT_EQ(at(got, 3, 4), "2");
  EXPECT_EQ(at(got, 4, 3), "20 CHAR");
  EXPECT_EQ(at(got, 4, 4), "");
  EXPECT_EQ(at(got, 5, 5), "Y");
  EXPECT_EQ(at(got, 7, 2), "COL5");
  // Fewer columns than a block: nothing repeated.
  int repeated = 0;
  for (const ViewDocCell& c : ViewDocCells(d, viewdocData(2), templ))
    if (c.col == 1) ++repeated;
  EXPECT_EQ(repeated, 0);
}

TEST(ViewDoc, VersionTable) {
  struct Case {
    const char* attr;  // replaces the version attribute
    bool accepted;
  } cases[] = {
      {"KXDOC-VERSION=\"2\"", true},    {"KXDOC-VERSION=\"2.0\"", true}, {"KXDOC-VERSION=\"1\"", true},
      {"KXDOC-VERSION=\"2.5\"", false}, {"KXDOC-VERSION=\"3\"", false},  {"KXDOC-VERSION=\"abc\"", false},
      {"", false},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr);
    const QString path = dir.filePath("v.def");
    viewdocWrite(path, QByteArray(kViewDocDef).replace("KXDOC-VERSION=\"2\"", c.attr));
    try {
      EXPECT_EQ(ReadViewDocDefinition(path).bodyTop, 5);
      EXPECT_TRUE(c.accepted);
    } catch (const EViewDoc& e) {
      EXPECT_FALSE(c.accepted);
      EXPECT_EQ(e.message(), "このバージョンのファイルには対応していません。");
    }
  }
  viewdocWrite(dir.filePath("l.def"), QByteArray(kViewDocDef).replace("KXDOC", "kxdoc"));
  EXPECT_THROW(ReadViewDocDefinition(dir.filePath("l.def")), EViewDoc);
}

TEST(ViewDoc, DefinitionFilesAndTemplates) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  viewdocWrite(folder + "a_view.def", kViewDocDef);
  viewdocWrite(folder + "b_table.def", QByteArray(kViewDocDef).replace("TYPE=\"VIEW\"", "TYPE=\"TABLE\""));
  viewdocWrite(folder + "c_new.def", QByteArray(kViewDocDef).replace("KXDOC-VERSION=\"2\"", "KXDOC-VERSION=\"3\""));
  viewdocWrite(folder + "d_bad.def", "not xml");
  EXPECT_EQ(ViewDocDefinitionNames(folder), QStringList{"a_view"});
  try {
    ReadViewDocDefinition(folder + "c_new.def");
    ADD_FAILURE();
  } catch (const EViewDoc& e) {
    EXPECT_EQ(e.message(), "このバージョンのファイルには対応していません。");
  }
  try {
    ReadViewDocDefinition(folder + "d_bad.def");
    ADD_FAILURE();
  } catch (const EViewDoc& e) {
    EXPECT_EQ(e.message(), "指定されたファイルの形式を認識できません。");
  }
  viewdocWrite(folder + "e.def", QByteArray(kViewDocDef).replace("BODYTOP=\"5\"", "BODYTOP=\"x\""));
  EXPECT_THROW(ReadViewDocDefinition(folder + "e.def"), EViewDoc);
  viewdocWrite(folder + "form.xls", "x");
  EXPECT_EQ(ViewDocTemplatePath(folder, "form.xls", "/out/V.xlsx"), folder + "form.xls");
  viewdocWrite(folder + "form.xlsx", "x");
  EXPECT_EQ(ViewDocTemplatePath(folder, "form.xls", "/out/V.xlsx"), folder + "form.xlsx");
  EXPECT_EQ(ViewDocTemplatePath(folder, "/etc/form.xlsx", "/out/V.xlsx"), "");
  EXPECT_EQ(ViewDocTemplatePath(folder, "../form.xlsx", "/out/V.xlsx"), "");
  EXPECT_EQ(ViewDocTemplatePath(folder, "missing.xlsx", "/out/V.xlsx"), "");
}

}  // namespace
