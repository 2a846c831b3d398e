// Typed reads of fetched fields: numbers read straight from the stored cell
// give what the text of the value gives, and UTF-8 appends equal the text.
#include <cmath>
#include <string>

#include "simfixture.h"

namespace kx::db::test {
namespace {

class FieldReads : public SampleDb {};

TEST_F(FieldReads, NumbersFromTheCellMatchTheirText) {
  struct Case {
    const char* expr;
    qint64 whole;
    double real;
  } cases[] = {
      {"12", 12, 12.0},
      {"-7", -7, -7.0},
      {"0", 0, 0.0},
      {"1.5", 2, 1.5},
      {"-2.5", -3, -2.5},
      {"9007199254740993", 9007199254740993LL, 9007199254740992.0},
      {"CAST(NULL AS NUMBER)", 0, 0.0},
      {"EMPNO", 7369, 7369.0},
      {"SAL / 3", 267, 800.0 / 3},
  };
  for (const Case& c : cases) {
    Query q(&conn);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT %1 FROM EMP WHERE EMPNO = 7369").arg(QLatin1String(c.expr)));
    q.open();
    ASSERT_FALSE(q.eof()) << c.expr;
    EXPECT_EQ(q.field(0).asLargeInt(), c.whole) << c.expr;
    EXPECT_NEAR(q.field(0).asFloat(), c.real, std::abs(c.real) * 1e-15) << c.expr;
    EXPECT_EQ(q.field(0).asInteger(), int(c.whole)) << c.expr;
  }
}

TEST_F(FieldReads, Utf8AppendsEqualTheText) {
  Query q(&conn);
  q.setExpansion(false);
  q.setSQL(QStringLiteral("SELECT EMPNO, ENAME, SAL / 3, COMM, '全角　ｶﾅ\"x', HIREDATE FROM EMP ORDER BY EMPNO"));
  q.open();
  int rows = 0;
  for (; !q.eof(); q.next(), ++rows) {
    for (int i = 0; i < q.fieldCount(); ++i) {
      std::string out = "prefix";
      if (q.field(i).appendUtf8(out)) EXPECT_EQ(out, "prefix" + q.field(i).asString().toStdString()) << i;
      else EXPECT_EQ(out, "prefix") << i;
    }
    // a date's text is made apart
    std::string date;
    EXPECT_FALSE(q.field(5).appendUtf8(date));
  }
  EXPECT_EQ(rows, 14);
}

}  // namespace
}  // namespace kx::db::test
