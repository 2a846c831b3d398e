#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/xlsx/xlsxbook.h"

using namespace kx::xlsx;

namespace {

TEST(XlsxNames, SheetNamesAreCutCleanedAndUnique) {
  struct Case {
    QString name;
    QStringList existing;
    QString expected;
  } cases[] = {
      {"EMP", {}, "EMP"},
      {"A[1]:*?/\\", {}, "A_1______"},
      {"'quoted'", {}, "quoted"},
      {"", {}, "Sheet1"},
      {QString(40, u'x'), {}, QString(31, u'x')},
      {"emp", {"EMP"}, "emp (2)"},
      {"EMP", {"emp", "EMP (2)"}, "EMP (3)"},
      {QString(31, u'y'), {QString(31, u'Y')}, QString(27, u'y') + " (2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeSheetName(c.name, c.existing), c.expected) << c.name.toStdString();
  EXPECT_EQ(ColumnLetters(0), "A");
  EXPECT_EQ(ColumnLetters(29), "AD");
  EXPECT_EQ(ColumnLetters(255), "IV");
  EXPECT_EQ(ColumnLetters(16383), "XFD");
  EXPECT_EQ(CellRef(2, 1), "B3");
}

class XlsxFiles : public ::testing::Test {
 protected:
  QString path(const QString& name) { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(XlsxFiles, NewWorkbookKeepsTypesAndNeverWritesFormulas) {
  const QString f = path("new.xlsx");
  auto w = CreateWorkbook(f, "Result", true);
  w->SetColumnTextFormat(0);
  w->SetColumnWidth(0, 12);
  w->WriteText(0, 0, "=1+1");
  w->WriteNumber(0, 1, 2.5);
  w->WriteDateTime(0, 2, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10), Qt::UTC));
  w->WriteText(1, 0, "0012");
  w->WriteText(1, 1, QString(40000, u'z'));
  w->Save();
  EXPECT_EQ(SheetNames(f), QStringList{"Result"});
  const auto cells = ReadSheet(f);
  ASSERT_TRUE(cells.contains("A1"));
  EXPECT_EQ(cells["A1"].kind, CellValue::Text);
  EXPECT_EQ(cells["A1"].text, "=1+1");
  EXPECT_EQ(CellFormatCode(f, cells["A1"].style), "@");
  EXPECT_EQ(cells["B1"].kind, CellValue::Number);
  EXPECT_EQ(cells["B1"].text.toDouble(), 2.5);
  EXPECT_EQ(cells["C1"].kind, CellValue::Number);
  EXPECT_NEAR(cells["C1"].text.toDouble(), 45351.0 + (13 * 3600 + 45 * 60 + 10) / 86400.0, 1e-9);
  EXPECT_EQ(CellFormatCode(f, cells["C1"].style), "yyyy/mm/dd hh:mm:ss");
  EXPECT_EQ(cells["A2"].text, "0012");
  EXPECT_EQ(cells["B2"].text.size(), kMaxTextLength);
}

// Row by row, cells stream into the package: whatever the text holds, it
// reads back as written, cells of a row in any order, the last write of a
// cell wins, formats of rows and columns apply.
TEST_F(XlsxFiles, RowOrderWorkbookReadsBackCellForCell) {
  const QString f = path("rows.xlsx");
  const QString awkward = QStringLiteral(" a&b <c> \"d\" 'e' \t\r\n\x01\x1f _x0041_ 日本語 ") + QString::fromUcs4(U"\U0001F600");
  auto w = CreateWorkbook(f, "Rows [1]", true);
  w->SetColumnWidth(1, 30);
  w->SetColumnTextFormat(2);
  w->SetRowTextFormat(3);
  w->WriteText(0, 2, awkward);
  w->WriteNumber(0, 0, -1234567.125);
  w->WriteNumber(0, 1, 1e-7);
  w->WriteNumber(0, 0, 9007199254740993.0);  // written again: the last wins
  w->WriteNumber(1, 0, 123456789012345.0);
  w->WriteDateTime(1, 1, QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC));
  w->WriteDateTime(1, 3, QDateTime(QDate(1899, 12, 31), QTime(0, 0), Qt::UTC));
  w->WriteNumber(1, 2, 7);  // a number in a text column takes its format
  w->WriteText(5, 0, QString());
  w->WriteText(6, 16383, QStringLiteral("last"));
  EXPECT_THROW(w->WriteText(5, 0, QStringLiteral("earlier row")), EXlsxError);
  EXPECT_THROW(w->SetColumnWidth(4, 10), EXlsxError);
  w->Save();
  EXPECT_EQ(SheetNames(f), QStringList{"Rows _1_"});
  const auto cells = ReadSheet(f);
  EXPECT_EQ(cells["C1"].kind, CellValue::Text);
  EXPECT_EQ(cells["C1"].text, awkward);
  EXPECT_EQ(CellFormatCode(f, cells["C1"].style), "@");
  EXPECT_EQ(cells["A1"].text.toDouble(), 9007199254740993.0);
  EXPECT_EQ(cells["B1"].text, "1E-07");
  EXPECT_EQ(cells["A2"].text, "123456789012345");
  EXPECT_EQ(cells["B2"].text, "1");
  EXPECT_EQ(CellFormatCode(f, cells["B2"].style), "yyyy/mm/dd hh:mm:ss");
  EXPECT_EQ(cells["D2"].kind, CellValue::Text);
  EXPECT_EQ(cells["D2"].text, "1899/12/31 00:00:00");
  EXPECT_EQ(cells["C2"].kind, CellValue::Number);
  EXPECT_EQ(CellFormatCode(f, cells["C2"].style), "@");
  EXPECT_FALSE(cells.contains("A6"));  // an empty text is no cell
  EXPECT_EQ(cells["XFD7"].text, "last");
  EXPECT_FALSE(cells.contains("A4"));
}

TEST_F(XlsxFiles, RowOrderWorkbookWithoutCellsAndUnsaved) {
  const QString empty = path("empty.xlsx");
  CreateWorkbook(empty, QString(), true)->Save();
  EXPECT_EQ(SheetNames(empty), QStringList{"Sheet1"});
  EXPECT_TRUE(ReadSheet(empty).isEmpty());
  // dropped before Save: nothing stays under the name
  const QString dropped = path("dropped.xlsx");
  {
    auto w = CreateWorkbook(dropped, QString(), true);
    w->WriteText(0, 0, QStringLiteral("x"));
  }
  EXPECT_FALSE(QFile::exists(dropped));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"empty.xlsx"}));
}

TEST_F(XlsxFiles, TemplateKeepsItsSheetsAndFillsTheNamedOne) {
  const QString tpl = path("form.xlsx");
  {
    auto w = CreateWorkbook(tpl, "Form", false);
    w->WriteText(0, 0, "Report title");
    w->WriteText(2, 1, "old");
    w->Save();
  }
  // the existing sheet
  const QString out1 = path("out1.xlsx");
  {
    auto w = FillTemplate(tpl, out1, "form");
    w->SetColumnTextFormat(1);
    w->WriteText(2, 1, "=SUM(A1)");
    w->WriteNumber(3, 1, 42);
    w->WriteText(3, 2, "x");
    w->Save();
  }
  EXPECT_EQ(SheetNames(out1), QStringList{"Form"});
  auto cells = ReadSheet(out1, "Form");
  EXPECT_EQ(cells["A1"].text, "Report title");
  EXPECT_EQ(cells["B3"].kind, CellValue::Text);
  EXPECT_EQ(cells["B3"].text, "=SUM(A1)");
  EXPECT_EQ(cells["B4"].text, "42");
  EXPECT_EQ(cells["C4"].text, "x");
  // a sheet the template lacks is added and becomes the active one
  const QString out2 = path("out2.xlsx");
  {
    auto w = FillTemplate(tpl, out2, "New data");
    w->WriteText(0, 0, "v");
    w->Save();
  }
  EXPECT_EQ(SheetNames(out2), (QStringList{"Form", "New data"}));
  EXPECT_EQ(ActiveSheetName(out2), "New data");
  EXPECT_EQ(ReadSheet(out2, "New data")["A1"].text, "v");
  EXPECT_EQ(ReadSheet(out2, "Form")["A1"].text, "Report title");
  // the template itself is untouched
  EXPECT_EQ(ReadSheet(tpl)["B3"].text, "old");
}

TEST_F(XlsxFiles, NotAWorkbookIsAClearError) {
  const QString bad = path("bad.xlsx");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a zip");
  f.close();
  EXPECT_THROW(FillTemplate(bad, path("o.xlsx"), {}), EXlsxError);
  EXPECT_THROW(FillTemplate(path("missing.xlsx"), path("o.xlsx"), {}), EXlsxError);
}

}  // namespace
