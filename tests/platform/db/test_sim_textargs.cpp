// DECODE, GREATEST, LEAST, NVL and || over texts, numbers and NULLs: the
// byte-level paths the stand-in takes for texts and whole numbers must give
// Oracle's answer and the same answer as the general path, at the edges
// where one hands over to the other (NULLs, mixed types, CHAR blanks,
// characters beyond ASCII, texts longer than the short-text buffers), on
// one row and over many rows of one statement.
#include "simfixture.h"
#include "platform/db/sim/sql/simfuncs.h"

using namespace kx::db;
using kx::db::test::SampleDb;

namespace {

class TextArgs : public SampleDb {
 protected:
  void SetUp() override {
    SampleDb::SetUp();
    run(QStringLiteral("CREATE TABLE ARGS_T (ID NUMBER, C CHAR(5), V VARCHAR2(20), N NUMBER, L VARCHAR2(700), U VARCHAR2(20))"));
    // C is CHAR(5): 'ab' is kept as 'ab   '
    run(QStringLiteral("INSERT INTO ARGS_T VALUES (1, 'ab', 'abc', 10, RPAD('x', 600, 'y'), 'éa')"));
    run(QStringLiteral("INSERT INTO ARGS_T VALUES (2, NULL, NULL, NULL, NULL, NULL)"));
  }
  // The answer with the fast paths on and off: both must agree.
  QString answer(const QString& expr, int id) {
    const QString sql = QStringLiteral("SELECT %1 FROM ARGS_T WHERE ID = %2").arg(expr).arg(id);
    const QStringList quick = rows(sql, QStringLiteral("~"));
    kx::db::sim::simSetQuickArguments(false);
    const QStringList full = rows(sql, QStringLiteral("~"));
    kx::db::sim::simSetQuickArguments(true);
    EXPECT_EQ(quick, full) << "the fast and the general path differ";
    return quick.join(u'\n');
  }
};

const QString kLong = QStringLiteral("x") + QString(599, u'y');

}  // namespace

TEST_F(TextArgs, DecodeComparesWithoutBlankPadding) {
  struct Case {
    const char* expr;
    int id;
    QString want;
  };
  const Case cases[] = {
      // SQL Language Reference, DECODE: "If expr is equal to a search, then Oracle Database returns the
      // corresponding result"; character data is compared with nonpadded comparison semantics
      {"DECODE(V, 'abc', 'yes', 'no')", 1, "yes"},
      {"DECODE(V, 'ab', 'yes', 'no')", 1, "no"},         // a prefix is not equal
      {"DECODE(V, 'abcd', 'yes', 'no')", 1, "no"},       // nor is a longer text
      {"DECODE(V, 'ABC', 'yes', 'no')", 1, "no"},        // binary: case counts
      {"DECODE(C, 'ab', 'yes', 'no')", 1, "no"},         // CHAR(5) 'ab   ' against 'ab': nonpadded
      {"DECODE(C, 'ab   ', 'yes', 'no')", 1, "yes"},
      {"DECODE(U, 'éa', 'yes', 'no')", 1, "yes"},        // beyond ASCII, equal bytes
      {"DECODE(U, 'éb', 'yes', 'no')", 1, "no"},
      {"DECODE(U, 'é', 'yes', 'no')", 1, "no"},
      // "In a DECODE function, Oracle considers two nulls to be equivalent"
      {"DECODE(V, NULL, 'null', 'not null')", 2, "null"},
      {"DECODE(V, NULL, 'null', 'not null')", 1, "not null"},
      {"DECODE(V, 'abc', 'yes')", 2, "~"},                // no match and no default: null
      {"DECODE(V, 'x', 'a', 'abc', 'b', 'c')", 1, "b"},   // searched one by one
      // numbers are compared as numbers
      {"DECODE(N, 10, 'ten', 'other')", 1, "ten"},
      {"DECODE(N, 10.0, 'ten', 'other')", 1, "ten"},
      {"DECODE(N, 1, 'one', 'other')", 1, "other"},
      // the result handed back as it is: a CHAR keeps its blanks, a number stays a number,
      // a long text whole
      {"DECODE(ID, 1, C)", 1, "ab   "},
      {"DECODE(ID, 1, N)", 1, "10"},
      {"DECODE(ID, 1, L)", 1, kLong},
      {"DECODE(ID, 1, NULL, V)", 1, "~"},
      {"DECODE(ID, 3, 'x', V)", 1, "abc"},
      // a column against literals, each result of one kind (worked out as a CASE):
      // '' is null (SQL Language Reference, Nulls: "a character value with a
      // length of zero"), so it matches a null column
      {"DECODE(V, '', 'empty', 'other')", 2, "empty"},
      {"DECODE(V, '', 'empty', 'other')", 1, "other"},
      {"DECODE(V, 'x', 'a', 'abc', 'b', 'abc', 'c')", 1, "b"},   // the first match
      // a null first result: the value is VARCHAR2 (DECODE: "If the first result is null,
      // then Oracle converts the return value to the data type VARCHAR2")
      {"DECODE(V, NULL, NULL, '.' || V)", 1, ".abc"},
      {"DECODE(V, NULL, NULL, '.' || V)", 2, "~"},
      {"NVL(DECODE(V, 'abc', '', 'x'), 'null')", 1, "null"},   // an empty result is null
      {"DECODE(V, 'abc', N, 5)", 1, "10"},
      {"DECODE(V, 'abc', N, 5) + 1", 2, "6"},
      {"TO_CHAR(DECODE(V, 'abc', TO_DATE('2024-02-03', 'YYYY-MM-DD'), NULL), 'YYYY/MM/DD')", 1, "2024/02/03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(answer(QString::fromUtf8(c.expr), c.id), c.want);
  }
}

TEST_F(TextArgs, GreatestAndLeastCompareTextsAsBytesAndNumbersAsNumbers) {
  struct Case {
    const char* expr;
    int id;
    QString want;
  };
  const Case cases[] = {
      // SQL Language Reference, GREATEST: the example answers HARRY
      {"GREATEST('HARRY', 'HARRIOT', 'HAROLD')", 1, "HARRY"},
      // LEAST: the example answers HAROLD
      {"LEAST('HARRY', 'HARRIOT', 'HAROLD')", 1, "HAROLD"},
      // character comparison on the codes of the characters, nonpadded
      {"GREATEST(V, 'ab')", 1, "abc"},
      {"LEAST(V, 'abcd')", 1, "abc"},
      {"GREATEST(C, 'ab')", 1, "ab   "},
      {"GREATEST(U, 'z')", 1, "éa"},      // U+00E9 above 'z'
      {"LEAST(U, 'éb')", 1, "éa"},
      {"GREATEST('2', '10')", 1, "2"},     // texts, not numbers
      // numbers by their value
      {"GREATEST(2, 10)", 1, "10"},
      {"LEAST(N, 9)", 1, "9"},
      {"GREATEST(N, 9.5)", 1, "10"},
      {"GREATEST(-3, -20)", 1, "-3"},
      // a NULL among them: null
      {"GREATEST(V, 'a')", 2, "~"},
      {"LEAST('a', V)", 2, "~"},
      {"GREATEST(L, 'x')", 1, kLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(answer(QString::fromUtf8(c.expr), c.id), c.want);
  }
}

TEST_F(TextArgs, ConcatenationKeepsBlanksAndSkipsNulls) {
  struct Case {
    const char* expr;
    int id;
    QString want;
  };
  const Case cases[] = {
      // SQL Language Reference, Concatenation Operator: trailing blanks are preserved
      {"C || 'x'", 1, "ab   x"},
      {"'x' || C", 1, "xab   "},
      {"V || U", 1, "abcéa"},
      // "concatenating a zero-length character string with another operand always results in
      // the other operand, so null can result only from the concatenation of two null strings"
      {"V || NULL", 1, "abc"},
      {"NULL || V", 1, "abc"},
      {"V || ''", 1, "abc"},
      {"V || C", 2, "~"},
      {"'.' || V", 2, "."},
      {"N || 'x'", 1, "10x"},              // a number as its text
      {"V || N", 1, "abc10"},
      {"L || 'z'", 1, kLong + u'z'},       // longer than the short-text buffer
      {"L || L", 1, kLong + kLong},
      {"V || L", 2, "~"},
      {"V || DECODE(N, NULL, NULL, '.' || N)", 1, "abc.10"},
      {"V || DECODE(N, NULL, NULL, '.' || N)", 2, "~"},
      // NVL: the second argument where the first is null
      {"NVL(V, 'd')", 2, "d"},
      {"NVL(V, 'd')", 1, "abc"},
      {"NVL(L, 'd')", 1, kLong},
      {"NVL2(V, C, 'none')", 1, "ab   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(answer(QString::fromUtf8(c.expr), c.id), c.want);
  }
}

// Many rows through one statement: each result is the row's own, however
// the one before was made (the functions hand their results over in buffers
// SQLite keeps from row to row).
TEST_F(TextArgs, ResultsOfOneStatementBelongToTheirRow) {
  for (int i = 3; i <= 40; ++i)
    run(QStringLiteral("INSERT INTO ARGS_T VALUES (%1, %2, %3, %1, %4, NULL)")
            .arg(i)
            .arg(i % 3 ? QStringLiteral("'c%1'").arg(i) : QStringLiteral("NULL"),
                 i % 4 ? QStringLiteral("'v%1'").arg(i) : QStringLiteral("NULL"),
                 i % 5 ? QStringLiteral("RPAD('l', %1, 'm')").arg(i * 15) : QStringLiteral("NULL")));
  const QString sql = QStringLiteral(
      "SELECT ID, V || DECODE(C, NULL, NULL, '.' || C), DECODE(V, NULL, '*', ' '), GREATEST(NVL(V, 'a'), 'v2'), "
      "NVL(L, V), LENGTH(L || V) FROM ARGS_T WHERE ID >= 3 ORDER BY ID");
  const QStringList quick = rows(sql, QStringLiteral("~"));
  kx::db::sim::simSetQuickArguments(false);
  const QStringList full = rows(sql, QStringLiteral("~"));
  kx::db::sim::simSetQuickArguments(true);
  EXPECT_EQ(quick, full);
  ASSERT_EQ(quick.size(), 38);
  for (int i = 3; i <= 40; ++i) {
    const QString c = i % 3 ? QStringLiteral("c%1").arg(i).leftJustified(5) : QString();
    const QString v = i % 4 ? QStringLiteral("v%1").arg(i) : QString();
    const QString l = i % 5 ? QStringLiteral("l") + QString(i * 15 - 1, u'm') : QString();
    const QString name = v.isEmpty() ? (c.isEmpty() ? QStringLiteral("~") : u'.' + c) : (c.isEmpty() ? v : v + u'.' + c);
    const QString greatest = std::max(v.isEmpty() ? QStringLiteral("a") : v, QStringLiteral("v2"));
    const QString nvl = !l.isEmpty() ? l : (v.isEmpty() ? QStringLiteral("~") : v);
    const int len = int(l.size() + v.size());
    const QString want = QStringList{QString::number(i), name, v.isEmpty() ? QStringLiteral("*") : QStringLiteral(" "), greatest, nvl,
                                     len ? QString::number(len) : QStringLiteral("~")}
                             .join(u'|');
    EXPECT_EQ(quick.value(i - 3), want) << "row " << i;
  }
}
