/*
 * Tests FormatSQL, the SQL text formatter, against hand-written layouts, edge cases and
 * input/output fixture file pairs, and checks that formatting changes only blanks and letter case.
 * options() turns a spec such as "CommaPos=1" or "ReserveTrans=2+ItemTrans=2" into a
 * TSQLFormatOption. visibleText() makes CR and LF show up in failure messages. ink() strips blanks
 * and folds case, so two texts that differ only in layout compare equal. The fixture test also
 * formats each result a second time and requires the same text back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/kxoption.h"
#include "sqltext/core/sqlformat.h"
#include "support/testenv.h"

using namespace kx;

namespace {

// Reads "+"-separated "Key=value" pairs on top of the default-constructed options, while "default"
// returns the defaults untouched. A pair without "=" gets value 0, because toInt on an empty
// section gives 0. An unknown key records a test failure, but the remaining pairs still apply.
TSQLFormatOption options(const QString& spec) {
  TSQLFormatOption o;
  if (spec == QLatin1String("default")) return o;
  for (const QString& kv : spec.split(QLatin1Char('+'))) {
    const QString k = kv.section(QLatin1Char('='), 0, 0);
    const int v = kv.section(QLatin1Char('='), 1).toInt();
    if (k == QLatin1String("Indent")) o.Indent = v;
    else if (k == QLatin1String("ItemReturn")) o.ItemReturn = v;
    else if (k == QLatin1String("ReservePos")) o.ReservePos = v;
    else if (k == QLatin1String("CommaPos")) o.CommaPos = v;
    else if (k == QLatin1String("AndPos")) o.AndPos = v;
    else if (k == QLatin1String("ReserveTrans")) o.ReserveTrans = v;
    else if (k == QLatin1String("ItemTrans")) o.ItemTrans = v;
    else ADD_FAILURE() << "unknown option " << k.toStdString();
  }
  return o;
}

QString readAll(const QString& path) {
  QFile f(path);
  // A failed open only records a failure and returns an empty string, so a missing file shows up
  // as a mismatch instead of aborting the test.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(f.readAll());
}

QString visibleText(QString s) {
  // Writes CR as the two characters "\r" and LF as "\n" plus a real newline. For example, "A\r\nB"
  // prints as "A\r\n", then "B" on its own line, so a stray or missing CR is visible in the diff.
  return s.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n\n"));
}

// The text without its blanks, in upper case: formatting changes nothing else.
QString ink(const QString& s) {
  QString r;
  for (QChar c : s)
    if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
      r += c.toUpper();
  return r;
}

}  // namespace

// The layouts the options are documented with, written out by hand.
TEST(FormatSQL, OptionLayouts) {
  // Every case formats this same statement, so each row shows the effect of one option setting
  // against the default layout.
  const QString in = QStringLiteral("select a, b from t where x = 1 and y = 2");
  const struct {
    const char* opts;
    const char* out;
  } cases[] = {
      {"default", "SELECT A\r\n      ,B\r\n  FROM T\r\n WHERE X = 1\r\n   AND Y = 2"},
      {"CommaPos=1", "SELECT A,\r\n       B\r\n  FROM T\r\n WHERE X = 1\r\n   AND Y = 2"},
      {"AndPos=1", "SELECT A\r\n      ,B\r\n  FROM T\r\n WHERE X = 1 AND\r\n       Y = 2"},
      {"ItemReturn=1", "SELECT A, B\r\n  FROM T\r\n WHERE X = 1 AND Y = 2"},
      {"ReservePos=1", "SELECT A\r\n      ,B\r\nFROM   T\r\nWHERE  X = 1\r\nAND    Y = 2"},
      {"ReserveTrans=1", "select A\r\n      ,B\r\n  from T\r\n where X = 1\r\n   and Y = 2"},
      {"ItemTrans=1", "SELECT a\r\n      ,b\r\n  FROM t\r\n WHERE x = 1\r\n   AND y = 2"},
      {"ReserveTrans=2+ItemTrans=2", "select a\r\n      ,b\r\n  from t\r\n where x = 1\r\n   and y = 2"},
  };
  for (const auto& c : cases) {
    const QString got = FormatSQL(in, options(QString::fromLatin1(c.opts)));
    // Streaming c.opts names the failing case, since all cases share one test.
    EXPECT_EQ(visibleText(got).toStdString(), visibleText(QString::fromUtf8(c.out)).toStdString()) << c.opts;
  }
}

TEST(FormatSQL, EdgeCases) {
  // All edge cases use default-constructed options. The expected outputs therefore also show the
  // default CRLF line ends and upper-case words.
  const TSQLFormatOption o;
  const struct {
    const char* name;
    const char* in;
    const char* out;
  } cases[] = {
      {"empty", "", ""},
      {"blanks only", "  \t \r\n  ", ""},
      {"block ending in a word ends without a lone CR", "BEGIN NULL; END", "BEGIN\r\n    NULL;\r\nEND"},
      {"last word of a statement", "select a from t", "SELECT A\r\n  FROM T"},
      {"comma inside function keeps the line", "select nvl(a, b) from t", "SELECT NVL(A, B)\r\n  FROM T"},
      {"between keeps its and", "select a from t where b between 1 and 2", "SELECT A\r\n  FROM T\r\n WHERE B BETWEEN 1 AND 2"},
      {"for update is no update statement", "select a from t for update", "SELECT A\r\n  FROM T\r\n   FOR UPDATE"},
      {"quote in comment starts no literal", "select a -- it's\r\nfrom t", "SELECT A -- it's\r\n  FROM T"},
      {"double quote inside literal", "select 'a\"b' from t", "SELECT 'a\"b'\r\n  FROM T"},
      {"user words follow item case", "select myword from t", "SELECT MYWORD\r\n  FROM T"},
      {"group and order right-aligned", "select a from t group by a order by a, b",
       "SELECT A\r\n  FROM T\r\n GROUP BY A\r\n ORDER BY A\r\n         ,B"},
      {"tab inside literal kept", "select 'a\tb' from t", "SELECT 'a\tb'\r\n  FROM T"},
      {"blank after every closing parenthesis of a list", "select f(g(h)) x, (a) from t",
       "SELECT F(G(H) ) X\r\n      ,(A)\r\n  FROM T"},
      {"line comment before AND", "SELECT A FROM T WHERE X = 1 -- c1\r\nAND Y = 2",
       "SELECT A\r\n  FROM T\r\n WHERE X = 1 -- c1\r\n   AND Y = 2"},
      {"insert from a select", "insert into t select a, b from u",
       "INSERT INTO T\r\nSELECT A\r\n      ,B\r\n  FROM U"},
      {"end if and end loop take their semicolons", "begin if a then null; end if ; end;",
       "BEGIN\r\n    IF A THEN\r\n        NULL;\r\n    END IF;\r\nEND;"},
  };
  for (const auto& c : cases) {
    const QString got = FormatSQL(QString::fromUtf8(c.in), o);
    EXPECT_EQ(visibleText(got).toStdString(), visibleText(QString::fromUtf8(c.out)).toStdString()) << c.name;
  }
}

TEST(FormatSQL, ReservedWordsFollowTheirOwnCaseWhateverTheUserList) {
  TSQLFormatOption o;
  o.ReserveTrans = 1;
  o.ItemTrans = 0;
  // NVL and SYSDATE are built-in reserved words; EMP is not.
  EXPECT_EQ(FormatSQL(QStringLiteral("SELECT NVL(SYSDATE, emp) FROM emp"), o),
            QStringLiteral("select nvl(sysdate, EMP)\r\n  from EMP"));
}

// Input and expected output side by side under tests/fixtures/sqltext/format.
TEST(FormatSQL, FixtureFiles) {
  const QDir dir(test::fixture(QStringLiteral("sqltext/format")));
  const QStringList outs = dir.entryList({QStringLiteral("*.out")}, QDir::Files, QDir::Name);
  // Guards against a missing or empty fixture directory, which would otherwise let the loop run
  // zero times and pass.
  ASSERT_GE(outs.size(), 20);
  for (const QString& out : outs) {
    // A fixture is named "name.spec.out". The part before the first dot selects "name.sql", and
    // everything between the first and last dot is the option spec. For example,
    // "join.CommaPos=1+AndPos=1.out" formats join.sql with both options set to 1. A name with no
    // middle part yields an empty spec, which options() reports as an unknown option.
    const QString name = out.section(QLatin1Char('.'), 0, 0);
    const QString opts = out.section(QLatin1Char('.'), 1, -2);
    const QString in = readAll(dir.filePath(name + QStringLiteral(".sql")));
    const QString expected = readAll(dir.filePath(out));
    const QString got = FormatSQL(in, options(opts));
    EXPECT_EQ(visibleText(got).toStdString(), visibleText(expected).toStdString()) << out.toStdString();
    // Formatting may move blanks and change case but must not add, drop or reorder any other
    // character.
    EXPECT_EQ(ink(got).toStdString(), ink(in).toStdString()) << out.toStdString();
    // Formatting must be idempotent: already formatted text given the same options comes back
    // unchanged.
    EXPECT_EQ(visibleText(FormatSQL(got, options(opts))).toStdString(), visibleText(got).toStdString())
        << "second pass " << out.toStdString();
  }
}

// Malformed input must still come back with its ink intact and without crashing. Each text is
// tried with CommaPos and AndPos both 0, then both 1.
TEST(FormatSQL, NeverFailsOnBrokenText) {
  const TSQLFormatOption o;
  const char* texts[] = {
      "select (((a from", "select a from t where (b = 1", "select 'unterminated", "/* open comment select",
      "select \"open", ")))", "insert into", "update set where", "end if; end loop; end; end;",
      "-- only a comment", "select a,,,,b from", "*/*/*/", "--\r\n--", "'", "\"", "/", ";;;;",
  };
  for (const char* t : texts) {
    for (int cp = 0; cp <= 1; ++cp) {
      // A fresh copy each pass keeps the default options o unchanged for the next text.
      TSQLFormatOption oo = o;
      oo.CommaPos = cp;
      oo.AndPos = cp;
      const QString in = QString::fromLatin1(t);
      EXPECT_EQ(ink(FormatSQL(in, oo)).toStdString(), ink(in).toStdString()) << t;
    }
  }
}
