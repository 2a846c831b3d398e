#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "common/fileutils.h"
#include "platform/db/query.h"
#include "platform/text/encoding.h"
#include "platform/xlsx/xlsxbook.h"
#include "result_fixture.h"
#include "sqlexec/csvout.h"
#include "sqlexec/excelout.h"
#include "sqlexec/longtextdlg.h"
#include "sqlexec/resultcopy.h"
#include "sqlexec/resultframesql.h"

using namespace kx;

namespace {

TEST(ResultPrepare, CommentsAndStatementEnds) {
  struct Case {
    QString sql;
    QStringList lines;
  } cases[] = {
      {"SELECT * FROM T; -- note", {"SELECT * FROM T"}},
      {"SELECT A, -- first\nB FROM T", {"SELECT A, ", "B FROM T"}},
      {"SELECT * FROM T WHERE C LIKE '--%'", {"SELECT * FROM T WHERE C LIKE '--%'"}},
      {"SELECT *\nFROM T WHERE C LIKE '--%' -- real", {"SELECT *", "FROM T WHERE C LIKE '--%' "}},
      {"SELECT /* x */ 1 FROM DUAL", {"SELECT ", " 1 FROM DUAL"}},
      {"SELECT 1 /* a\nb\nc */ + 2 FROM DUAL", {"SELECT 1 ", " + 2 FROM DUAL"}},
      {"SELECT 1 FROM DUAL;", {"SELECT 1 FROM DUAL;"}},
      {"SELECT '/* no */' FROM DUAL", {"SELECT '/* no */' FROM DUAL"}},
      {"SELECT \"A--B\" FROM T -- c", {"SELECT \"A--B\" FROM T "}},
      {"SELECT 'a;b' X FROM T; -- c\nSELECT 2 FROM DUAL", {"SELECT 'a;b' X FROM T"}},
      {"REM heading\n\nSELECT 1 FROM DUAL\n  \nrem end", {"SELECT 1 FROM DUAL"}},
      {"SELECT 'it''s -- not' FROM DUAL -- yes", {"SELECT 'it''s -- not' FROM DUAL "}},
  };
  for (const Case& c : cases) EXPECT_EQ(PrepareStatementLines(c.sql), c.lines) << c.sql.toStdString();
}

TEST(ResultPrepare, SortByColumnPosition) {
  struct Case {
    QString sql;
    QString sort;
    bool desc;
    QString text;
  } cases[] = {
      {"SELECT * FROM EMP", "", false, "SELECT * FROM EMP"},
      {"SELECT * FROM EMP", "3", false, "SELECT * FROM EMP\r\n ORDER BY 3"},
      {"SELECT * FROM EMP", "3", true, "SELECT * FROM EMP\r\n ORDER BY 3 DESC"},
      {"SELECT * FROM EMP ORDER BY X", "2", false, "SELECT * FROM EMP \r\n ORDER BY 2"},
      {"SELECT *\nFROM EMP\norder  by X", "2", false, "SELECT * FROM EMP \r\n ORDER BY 2"},
      {"SELECT * FROM EMP ORDER ＢＹ X", "1", false, "SELECT * FROM EMP \r\n ORDER BY 1"},
      {"SELECT 1 FROM DUAL;", "1", false, "SELECT 1 FROM DUAL\r\n ORDER BY 1"},
      {"SELECT ';' S FROM DUAL", "1", false, "SELECT ';' S FROM DUAL\r\n ORDER BY 1"},
      {"SELECT ROW_NUMBER() OVER (ORDER BY SAL) R FROM EMP", "1", false,
       "SELECT ROW_NUMBER() OVER (ORDER BY SAL) R FROM EMP\r\n ORDER BY 1"},
      {"SELECT 'ORDER BY' X FROM T ORDERS", "1", false, "SELECT 'ORDER BY' X FROM T ORDERS\r\n ORDER BY 1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildSortedStatement(PrepareStatementLines(c.sql), c.sort, c.desc), c.text) << c.sql.toStdString();
}

TEST(ResultPrepare, RowLimitOfTheEditors) {
  const QString sorted = BuildSortedStatement({"SELECT T.*, ROWID FROM SCOTT.EMP T"}, "1", false);
  EXPECT_EQ(ApplyRowLimit(sorted, "100"),
            "SELECT * FROM (SELECT T.*, ROWID FROM SCOTT.EMP T\r\n ORDER BY 1\r\n) WHERE ROWNUM <= 100");
  EXPECT_EQ(ApplyRowLimit("SELECT 1 FROM DUAL", ""), "SELECT 1 FROM DUAL");
  EXPECT_EQ(ApplyRowLimit("SELECT 1 FROM DUAL", "1 OR 1=1"), "SELECT 1 FROM DUAL");
  EXPECT_EQ(ApplyRowLimit("SELECT 1 FROM DUAL;", "5"), "SELECT * FROM (SELECT 1 FROM DUAL\r\n) WHERE ROWNUM <= 5");
}

TEST(ResultPrepare, ColumnFigureTexts) {
  EXPECT_EQ(ColumnFigureSQL(TColumnFigure::cfCount, "SELECT * FROM EMP", "ENAME"),
            "SELECT COUNT(ENAME) FROM (SELECT * FROM EMP)");
  EXPECT_EQ(ColumnFigureSQL(TColumnFigure::cfMax, "  SELECT * FROM EMP ;  ", "Mixed Name"),
            "SELECT MAX(\"Mixed Name\") FROM (SELECT * FROM EMP )");
  // a trailing line comment would swallow the closing parenthesis
  EXPECT_EQ(ColumnFigureSQL(TColumnFigure::cfSum, "SELECT SAL FROM EMP -- all", "SAL"),
            "SELECT SUM(SAL) FROM (SELECT SAL FROM EMP)");
  EXPECT_EQ(ColumnFigureMessage(TColumnFigure::cfCount, "ENAME", "14"), "\"ENAME\"列の件数 = 14");
  EXPECT_EQ(ColumnFigureMessage(TColumnFigure::cfAverage, "SAL", "2"), "\"SAL\"列の平均 = 2");
}

TEST(LongText, FormatJson) {
  struct Case {
    QString in;
    QString out;
  } cases[] = {
      {R"({"a":1,"b":[1,2],"c":{}})",
       "{\r\n    \"a\": 1,\r\n    \"b\": [\r\n        1,\r\n        2\r\n    ],\r\n    \"c\": {\r\n    }\r\n}"},
      {"{}", "{\r\n}"},
      {R"({"s":"a b, c"})", "{\r\n    \"s\": \"a b, c\"\r\n}"},
      {"[1,\t2]", "[\r\n    1,\r\n    \t2\r\n]"},
      {R"({"q":"say \"hi\", {x}"})", "{\r\n    \"q\": \"say \\\"hi\\\", {x}\"\r\n}"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatJson(c.in), c.out) << c.in.toStdString();
  const QString once = FormatJson(R"({"a":[1,{"b":null}]})");
  EXPECT_EQ(FormatJson(once), once);
}

TEST(ResultRules, PasteQuotingAndCsvQuoting) {
  EXPECT_EQ(PasteQuote("x\r\ny"), "\"x\ny\"");
  EXPECT_EQ(PasteQuote("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(PasteQuote("1,5"), "1,5");
  EXPECT_EQ(PasteQuote("c\rd"), "\"c\nd\"");
  struct Case {
    QString v;
    int rule;
    bool text;
    QString out;
  } cases[] = {
      {"1", 0, false, "\"1\""},   {"", 0, false, "\"\""},     {"1", 1, false, "1"},
      {"A", 1, true, "\"A\""},    {"", 1, true, "\"\""},      {"A B", 2, false, "\"A B\""},
      {"AB", 2, true, "AB"},      {"A\u3000B", 2, true, "\"A\u3000B\""}, {"", 2, true, ""},
      {"a\"b", 2, true, "\"a\"\"b\""}, {"x\r\ny", 2, true, "\"x\r\ny\""}, {"1,5", 2, false, "\"1,5\""},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvValue(c.v, c.rule, c.text), c.out) << c.v.toStdString() << c.rule;
}

class ResultOutputs : public test::ResultOnServer {
 protected:
  QList<TOutputField> fields(db::Query& q, const QList<int>& which) {
    QList<TOutputField> out;
    for (int i : which) {
      TOutputField f;
      f.Field = i;
      f.Title = q.field(i).fieldName();
      f.QuoteAsText = db::isCharType(q.field(i).dataType());
      out << f;
    }
    return out;
  }
  QTemporaryDir dir;
};

TEST_F(ResultOutputs, ClipboardTextOfEveryKind) {
  auto q = open("SELECT ID, NAME, R, C FROM T_OUT ORDER BY ID");
  const QString text = BuildResultCopyText(*q, fields(*q, {0, 1, 2, 3}), true, u'\t', {});
  EXPECT_EQ(text,
            "ID\tNAME\tR\tC\r\n"
            "1\tA\t0AFF\t\r\n"
            "2\t\t\t\r\n"
            "3\t\"x\ny\"\t\t\r\n"
            "4\t\"a\"\"b\"\t\t\r\n"
            "5\t1,5\t\t\r\n");
  auto one = open("SELECT ID A, NAME B FROM T_OUT WHERE ID = 2");
  EXPECT_EQ(BuildResultCopyText(*one, fields(*one, {0, 1}), true, u'\t', {}), "A\tB\r\n2\t\r\n");
  auto none = open("SELECT ID, NAME FROM T_OUT WHERE ID < 0");
  EXPECT_EQ(BuildResultCopyText(*none, fields(*none, {0, 1}), true, u',', {}), "ID,NAME\r\n");
}

TEST_F(ResultOutputs, StoppedWalkKeepsWhatWasWritten) {
  auto q = open("SELECT ID FROM T_OUT ORDER BY ID");
  TOutputResult r;
  int calls = 0;
  const QString text = BuildResultCopyText(*q, fields(*q, {0}), false, u'\t', [&](int, int) { return ++calls < 1; }, &r);
  EXPECT_TRUE(r.Stopped);
  EXPECT_EQ(r.Records, 0);
  EXPECT_EQ(text, "");
}

TEST_F(ResultOutputs, CsvRulesLineBreaksAndEncodings) {
  auto q = open("SELECT ID, NAME, D FROM T_OUT WHERE ID <= 3 ORDER BY ID");
  const auto f = fields(*q, {0, 1, 2});
  const QString path = dir.filePath("out.csv");
  struct Case {
    int rule;
    int lineBreak;
    QString text;
  } cases[] = {
      {0, 0, "\"ID\",\"NAME\",\"D\"\r\n\"1\",\"A\",\"%1\"\r\n\"2\",\"\",\"\"\r\n\"3\",\"x\r\ny\",\"\"\r\n"},
      {1, 1, "\"ID\",\"NAME\",\"D\"\n1,\"A\",%1\n2,\"\",\n3,\"x\r\ny\",\n"},
      {2, 0, "\"ID\",\"NAME\",\"D\"\r\n1,A,\"%1\"\r\n2,,\r\n3,\"x\r\ny\",\r\n"},
  };
  q->first();
  const QString date = q->field(2).asString();
  ASSERT_FALSE(date.isEmpty());
  for (const Case& c : cases) {
    TCsvSettings s;
    s.Quotation = c.rule;
    s.LineBreak = c.lineBreak;
    const TOutputResult r = WriteResultCsv(*q, f, s, path, {});
    EXPECT_FALSE(r.Stopped);
    EXPECT_EQ(r.Records, 3);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // rule 2 quotes the date when its text holds a blank
    QString expected = c.text.arg(date);
    if (c.rule == 2 && !date.contains(u' ')) expected.replace("\"" + date + "\"", date);
    EXPECT_EQ(QString::fromUtf8(file.readAll()), expected) << c.rule;
  }
  for (text::Encoding e : {text::Encoding::Ansi, text::Encoding::Utf7, text::Encoding::Utf16LE, text::Encoding::Utf16BE}) {
    TCsvSettings s;
    s.Enc = e;
    auto n = open("SELECT '社員' X FROM DUAL");
    WriteResultCsv(*n, fields(*n, {0}), s, path, {});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes, text::encode("\"X\"\r\n\"社員\"\r\n", e, false)) << int(e);
    int bom = 0;
    text::Encoding found;
    EXPECT_FALSE(e != text::Encoding::Ansi && e != text::Encoding::Utf7 && text::detectBom(bytes, &found, &bom));
  }
}

// The file holds, record by record, each cell's text under the quoting rule
// (CsvValue over ResultCellText), in the chosen encoding, also past the
// writer's block size and for text that needs quoting only as UTF-8 bytes
// show it (an ideographic space).
TEST_F(ResultOutputs, CsvHoldsEachCellUnderItsRuleInEveryEncoding) {
  db::sim::TableDef scaled;
  scaled.owner = "SCOTT";
  scaled.name = "T_SCALED";
  scaled.columns = {{"ID", "NUMBER(5)", false}, {"AMOUNT", "NUMBER(9,2)"}, {"RATE", "NUMBER(12,6)"}};
  scaled.rows = {{1, 2.5, 0.000001}, {2, -0.05, -123456.5}, {3, 1234567.89, 3}, {4, QVariant(), 0.1}, {5, 1000, -0.25}};
  server->addTable(scaled);
  const char* const queries[] = {
      "SELECT ID, NAME, R, C FROM T_OUT ORDER BY ID",
      "SELECT 'a\"b' TXT, -12 NUM, 1.50 AMOUNT FROM DUAL UNION ALL "
      "SELECT '全角　空白', 0, -0.001 FROM DUAL UNION ALL "
      "SELECT 'ｶﾀｶﾅ,x', 9007199254740993, 123456789012345678901234567890 FROM DUAL UNION ALL "
      "SELECT NULL, NULL, NULL FROM DUAL UNION ALL "
      "SELECT ' lead', 1, 2 FROM DUAL UNION ALL "
      "SELECT '日本語', 3, 4 FROM DUAL",
      "SELECT LEVEL N, RPAD('行', 1500, 'あ\"') T FROM DUAL CONNECT BY LEVEL <= 900",
      // characters that need quotes on either side of eight-byte steps, and
      // characters near them that do not
      "SELECT 'abcdefgh' V FROM DUAL UNION ALL SELECT 'abcdefgh,' FROM DUAL UNION ALL "
      "SELECT 'abcdefg,h' FROM DUAL UNION ALL SELECT 'abcdefghijklmno\"' FROM DUAL UNION ALL "
      "SELECT 'abcdefgh!#$%&()*+-./' FROM DUAL UNION ALL SELECT '01234567' || CHR(1) || '89' FROM DUAL UNION ALL "
      "SELECT '012345678' || CHR(9) FROM DUAL UNION ALL SELECT 'abcdef　gh' FROM DUAL UNION ALL "
      "SELECT 'abcdefghijklmnop　' FROM DUAL UNION ALL SELECT 'abcdefghijklmnop' || CHR(11) || 'q' FROM DUAL UNION ALL "
      "SELECT 'abcdefghijklmnop' || CHR(31) || CHR(127) FROM DUAL",
      // short cells of every length up to seventeen, each with a character
      // that needs quotes at its end or in its middle, and without one
      "SELECT 'x' V, 1 N FROM DUAL UNION ALL SELECT '\"', 12 FROM DUAL UNION ALL SELECT 'a,', 123 FROM DUAL UNION ALL "
      "SELECT 'ab ', -1234 FROM DUAL UNION ALL SELECT 'abc\"', 0.5 FROM DUAL UNION ALL SELECT 'a,cde', -0.25 FROM DUAL UNION ALL "
      "SELECT 'abcdef ', 1234567 FROM DUAL UNION ALL SELECT 'abcdefg', 12345678 FROM DUAL UNION ALL "
      "SELECT 'abcdefghij,l', 123456789012 FROM DUAL UNION ALL SELECT 'abcdefghijklmnopq', 1 FROM DUAL UNION ALL "
      "SELECT 'abcdefghijklmnop,', 2 FROM DUAL UNION ALL SELECT 'ab' || CHR(10) || 'c', 3 FROM DUAL UNION ALL "
      "SELECT 'é', 4 FROM DUAL UNION ALL SELECT 'aé', 5 FROM DUAL UNION ALL SELECT 'abcdefghijklmné', 6 FROM DUAL",
      // numbers of a column with a scale (held as a whole number and its
      // places): trailing zeros, below one, negative, whole, NULL
      "SELECT ID, AMOUNT, RATE FROM T_SCALED ORDER BY ID",
      // dates with and without a time, at the calendar's ends, and NULL
      "SELECT TO_DATE('2024-02-29', 'YYYY-MM-DD') D, TO_DATE('1969-12-31 23:59:59', 'YYYY-MM-DD HH24:MI:SS') T FROM DUAL "
      "UNION ALL SELECT NULL, TO_DATE('0001-01-01 00:00:01', 'YYYY-MM-DD HH24:MI:SS') FROM DUAL "
      "UNION ALL SELECT TO_DATE('9999-12-31', 'YYYY-MM-DD'), TO_DATE('2000-01-01 12:00:00', 'YYYY-MM-DD HH24:MI:SS') FROM DUAL",
  };
  const QString path = dir.filePath("cells.csv");
  for (const char* sql : queries) {
    auto q = open(sql);
    QList<int> all;
    for (int i = 0; i < q->fieldCount(); ++i) all << i;
    const auto f = fields(*q, all);
    for (int rule : {0, 1, 2}) {
      QString expected;
      for (int i = 0; i < f.size(); ++i) expected += (i ? "," : "") + CsvValue(f[i].Title, 0, true);
      expected += "\r\n";
      for (q->first(); !q->eof(); q->next()) {
        for (int i = 0; i < f.size(); ++i)
          expected += (i ? "," : "") + CsvValue(ResultCellText(q->field(f[i].Field)), rule, f[i].QuoteAsText);
        expected += "\r\n";
      }
      for (text::Encoding e : {text::Encoding::Utf8, text::Encoding::Utf16LE, text::Encoding::Ansi}) {
        TCsvSettings s;
        s.Quotation = rule;
        s.Enc = e;
        const TOutputResult r = WriteResultCsv(*q, f, s, path, {});
        EXPECT_EQ(r.Records, q->recordCount());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == text::encode(expected, e, false)) << sql << " rule " << rule << " encoding " << int(e);
      }
    }
  }
}

// Records are read from the fetched rows a run at a time between progress
// reports; a report that moves the current record (as a grid does while
// events run) must not shift the rows written after it, also for cells
// written through their field (RAW as hex), and the walk ends on the last
// record as when each was visited in turn.
TEST_F(ResultOutputs, CsvWalkIsNotShiftedByReportsThatMoveTheRecord) {
  auto q = open("SELECT LEVEL N, 'r' || LEVEL T, HEXTORAW(LPAD(LEVEL, 4, '0')) R FROM DUAL CONNECT BY LEVEL <= 2600");
  const auto f = fields(*q, {0, 1, 2});
  QString expected = "\"N\",\"T\",\"R\"\r\n";
  for (q->first(); !q->eof(); q->next())
    expected += ResultCellText(q->field(0)) + "," + ResultCellText(q->field(1)) + "," + ResultCellText(q->field(2)) + "\r\n";
  ASSERT_EQ(q->recordCount(), 2600);
  ASSERT_TRUE(expected.contains("\r\n2600,r2600,2600\r\n"));
  const QString path = dir.filePath("moved.csv");
  struct Case {
    const char* what;
    std::function<void()> move;
  } cases[] = {
      {"to the first record", [&] { q->first(); }},
      {"to a record inside the next run", [&] { q->setRecNo(1500); }},
      {"nowhere", [] {}},
  };
  for (const Case& c : cases) {
    QList<int> reports;
    TCsvSettings s;
    s.Quotation = 2;
    const TOutputResult r = WriteResultCsv(*q, f, s, path, [&](int n, int total) {
      EXPECT_EQ(total, 2600);
      reports << n;
      c.move();
      return true;
    });
    EXPECT_EQ(r.Records, 2600) << c.what;
    EXPECT_EQ(reports, (QList<int>{0, 1024, 2048, 2600})) << c.what;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()) == expected) << c.what;
  }
  // without reports, the walk stands on the last record at the end
  q->first();
  WriteResultCsv(*q, f, {}, path, {});
  EXPECT_EQ(q->recNo(), 2600);
}

TEST_F(ResultOutputs, CsvFailureLeavesTheOldFileAndStopKeepsTheRecordsSoFar) {
  const QString path = dir.filePath("keep.csv");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  auto q = open("SELECT ID FROM T_OUT ORDER BY ID");
  // a failure after the records were walked (a lost session, a full disk)
  EXPECT_THROW(WriteResultCsv(*q, fields(*q, {0}), {}, path,
                              [](int n, int) -> bool {
                                if (n > 0) throw EFileError("disk full");
                                return true;
                              }),
               EFileError);
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old");
  old.close();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.csv"});
  // a file that cannot be written: the folder does not exist
  EXPECT_ANY_THROW(WriteResultCsv(*q, fields(*q, {0}), {}, dir.filePath("no/such/dir.csv"), {}));
  // stopped before the first record: the header alone replaces the file
  TOutputResult r = WriteResultCsv(*q, fields(*q, {0}), {}, path, [](int, int) { return false; });
  EXPECT_TRUE(r.Stopped);
  EXPECT_EQ(r.Records, 0);
  QFile stopped(path);
  ASSERT_TRUE(stopped.open(QIODevice::ReadOnly));
  EXPECT_EQ(stopped.readAll(), "\"ID\"\r\n");
}

TEST_F(ResultOutputs, WorkbookDownFromB3AndAcrossFromA1ReadBackCellByCell) {
  // 1,000 rows: numbers, texts with a formula-like value, dates
  db::sim::TableDef t;
  t.owner = "SCOTT";
  t.name = "T_THOUSAND";
  t.columns = {{"N", "NUMBER(10)", false}, {"S", "VARCHAR2(20)"}, {"D", "DATE"}};
  for (int i = 1; i <= 1000; ++i)
    t.rows.push_back({i, i == 500 ? QVariant("=1+1") : QVariant(QStringLiteral("0%1").arg(i)),
                      i % 2 ? QVariant("2024-03-01 10:20:30") : QVariant()});
  server->addTable(t);
  auto q = open("SELECT N, S, D FROM T_THOUSAND ORDER BY N");
  const auto f = fields(*q, {0, 1, 2});

  TExcelSettings down;
  down.File = dir.filePath("down.xlsx");
  down.Col0 = 1;
  down.Row0 = 3;
  EXPECT_TRUE(ExcelOutputRefusal(down, 3, 1000).isEmpty());
  TOutputResult r = WriteResultWorkbook(*q, f, down, {});
  EXPECT_EQ(r.Records, 1000);
  auto cells = xlsx::ReadSheet(down.File);
  EXPECT_EQ(cells["B3"].text, "N");
  EXPECT_EQ(cells["C3"].text, "S");
  EXPECT_EQ(cells["D3"].text, "D");
  EXPECT_FALSE(cells.contains("A3"));
  for (int i = 1; i <= 1000; ++i) {
    const QString row = QString::number(3 + i);
    ASSERT_EQ(cells["B" + row].kind, xlsx::CellValue::Number) << i;
    EXPECT_EQ(cells["B" + row].text.toInt(), i);
    EXPECT_EQ(cells["C" + row].kind, xlsx::CellValue::Text);
    EXPECT_EQ(cells["C" + row].text, i == 500 ? QString("=1+1") : QStringLiteral("0%1").arg(i));
    if (i % 2) {
      EXPECT_EQ(cells["D" + row].kind, xlsx::CellValue::Number);
      EXPECT_NEAR(cells["D" + row].text.toDouble(), 45352.0 + (10 * 3600 + 20 * 60 + 30) / 86400.0, 1e-6);
    } else {
      EXPECT_FALSE(cells.contains("D" + row));
    }
  }
  EXPECT_EQ(xlsx::CellFormatCode(down.File, cells["C4"].style), "@");

  TExcelSettings across;
  across.File = dir.filePath("across.xlsx");
  across.Across = true;
  across.Titles = false;
  auto small = open("SELECT N, S FROM T_THOUSAND WHERE N <= 3 ORDER BY N");
  WriteResultWorkbook(*small, fields(*small, {0, 1}), across, {});
  cells = xlsx::ReadSheet(across.File);
  EXPECT_EQ(cells.size(), 6);
  EXPECT_EQ(cells["A1"].text, "1");
  EXPECT_EQ(cells["B1"].text, "2");
  EXPECT_EQ(cells["C1"].text, "3");
  EXPECT_EQ(cells["A2"].text, "01");
  EXPECT_EQ(cells["C2"].text, "03");
}

// Dates go into a workbook as Excel's serial numbers (days since 1899-12-30,
// with the 1900 leap day Excel counts: 1900-03-01 is 61), the time as the
// fraction of the day, in the date format; outside 1900-9999 as text. Both
// the streamed (down) and the library's (across) writers read back the same.
TEST_F(ResultOutputs, WorkbookDatesReadBackCellForCell) {
  const struct {
    const char* stored;
    double serial;       // a date cell when >= 0
    const char* text;    // otherwise this text
  } cases[] = {
      {"1900-01-01 00:00:00", 1, nullptr},
      {"1900-02-28 23:59:59", 59 + 86399 / 86400.0, nullptr},
      {"1900-03-01 00:00:00", 61, nullptr},
      {"1904-01-01 06:00:00", 1462.25, nullptr},
      {"1970-01-01 00:00:01", 25569 + 1 / 86400.0, nullptr},
      {"2000-02-29 12:00:00", 36585.5, nullptr},
      {"2024-03-01 10:20:30", 45352 + (10 * 3600 + 20 * 60 + 30) / 86400.0, nullptr},
      {"9999-12-31 23:59:59", 2958465 + 86399 / 86400.0, nullptr},
      {"1899-12-31 00:00:00", -1, "1899/12/31 00:00:00"},
      {"0001-01-01 08:09:10", -1, "0001/01/01 08:09:10"},
      {nullptr, -1, nullptr},
  };
  db::sim::TableDef t;
  t.owner = "SCOTT";
  t.name = "T_DATES";
  t.columns = {{"N", "NUMBER(10)", false}, {"D", "DATE"}};
  int n = 0;
  for (const auto& c : cases) {
    ++n;
    t.rows.push_back({n, c.stored ? QVariant(QString::fromLatin1(c.stored)) : QVariant()});
  }
  server->addTable(t);
  auto q = open("SELECT N, D FROM T_DATES ORDER BY N");
  TExcelSettings down;
  down.File = dir.filePath("dates-down.xlsx");
  down.Titles = false;
  WriteResultWorkbook(*q, fields(*q, {0, 1}), down, {});
  TExcelSettings across;
  across.File = dir.filePath("dates-across.xlsx");
  across.Titles = false;
  across.Across = true;
  WriteResultWorkbook(*q, fields(*q, {0, 1}), across, {});
  const auto downCells = xlsx::ReadSheet(down.File);
  const auto acrossCells = xlsx::ReadSheet(across.File);
  n = 0;
  for (const auto& c : cases) {
    ++n;
    const QString where = c.stored ? QString::fromLatin1(c.stored) : QStringLiteral("NULL");
    const QString refs[] = {"B" + QString::number(n), xlsx::ColumnLetters(n - 1) + "2"};
    const QMap<QString, xlsx::CellValue>* books[] = {&downCells, &acrossCells};
    for (int b = 0; b < 2; ++b) {
      const QString& ref = refs[b];
      const auto& cells = *books[b];
      SCOPED_TRACE(QString(where + (b ? " across " : " down ") + ref).toStdString());
      if (!c.stored) {
        EXPECT_FALSE(cells.contains(ref));
      } else if (c.serial >= 0) {
        ASSERT_TRUE(cells.contains(ref));
        EXPECT_EQ(cells[ref].kind, xlsx::CellValue::Number);
        EXPECT_NEAR(cells[ref].text.toDouble(), c.serial, 1e-9);
        EXPECT_EQ(xlsx::CellFormatCode(b ? across.File : down.File, cells[ref].style), "yyyy/mm/dd hh:mm:ss");
      } else {
        ASSERT_TRUE(cells.contains(ref));
        EXPECT_EQ(cells[ref].kind, xlsx::CellValue::Text);
        EXPECT_EQ(cells[ref].text, QString::fromLatin1(c.text));
      }
    }
  }
}

TEST_F(ResultOutputs, WorkbookFromTemplateAndRefusals) {
  const QString tpl = dir.filePath("form.xlsx");
  {
    auto w = xlsx::CreateWorkbook(tpl, "帳票", false);
    w->WriteText(0, 0, "社員一覧");
    w->Save();
  }
  auto q = open("SELECT ENAME, SAL FROM EMP ORDER BY EMPNO");
  TExcelSettings s;
  s.File = dir.filePath("emp.xlsx");
  s.Template = tpl;
  s.Sheet = "帳票";
  s.Row0 = 2;
  WriteResultWorkbook(*q, fields(*q, {0, 1}), s, {});
  auto cells = xlsx::ReadSheet(s.File, "帳票");
  EXPECT_EQ(cells["A1"].text, "社員一覧");
  EXPECT_EQ(cells["A2"].text, "ENAME");
  EXPECT_EQ(cells["A3"].text, "SMITH");
  EXPECT_EQ(cells["B3"].text, "800");
  EXPECT_EQ(cells["A16"].text, "MILLER");
  // a missing sheet is added
  s.File = dir.filePath("emp2.xlsx");
  s.Sheet = QString(40, u'S');
  WriteResultWorkbook(*q, fields(*q, {0, 1}), s, {});
  EXPECT_EQ(xlsx::SheetNames(s.File), (QStringList{"帳票", QString(31, u'S')}));
  // refusals
  TExcelSettings x;
  x.File = "/tmp/a.XLS";
  EXPECT_FALSE(ExcelOutputRefusal(x, 2, 2).isEmpty());
  x.File = "/tmp/a.xlsx";
  EXPECT_EQ(ExcelOutputRefusal(x, 16385, 1), "Excelの最大列数を超えているため、出力できません。");
  x.Across = true;
  EXPECT_EQ(ExcelOutputRefusal(x, 2, 16384), "Excelの最大列数を超えているため、出力できません。");
  x.Titles = false;
  EXPECT_TRUE(ExcelOutputRefusal(x, 2, 16384).isEmpty());
  x.Across = false;
  EXPECT_EQ(ExcelOutputRefusal(x, 2, 1048576 + 1), "Excelの最大行数を超えているため、出力できません。");
  // nothing is left under the chosen name when the template is bad
  TExcelSettings bad;
  bad.File = dir.filePath("bad.xlsx");
  bad.Template = dir.filePath("missing.xlsx");
  EXPECT_THROW(WriteResultWorkbook(*q, fields(*q, {0}), bad, {}), xlsx::EXlsxError);
  EXPECT_FALSE(QFile::exists(bad.File));
  EXPECT_EQ(QDir(dir.path()).entryList(QStringList{".kx-*"}, QDir::Hidden | QDir::Files), QStringList());
}

}  // namespace
