#include <gtest/gtest.h>

#include <QDateTime>
#include <QVariant>

#include "common/kxoption.h"
#include "common/kxutils.h"

using namespace kx;

namespace {
struct QuoteCase {
  const char* name;
  bool useLower;
  const char* expected;
};
}  // namespace

TEST(QuoteName, TableOfNames) {
  const QuoteCase cases[] = {
      {"EMP", false, "EMP"},
      {"Emp", false, "\"Emp\""},
      {"MY-TAB", false, "\"MY-TAB\""},
      {"A B", false, "\"A B\""},
      {"A(1)", false, "\"A(1)\""},
      {"A@B", false, "\"A@B\""},
      {"A=B", false, "\"A=B\""},
      {"EMP", true, "\"EMP\""},
      {"\"My Tab\"", false, "\"My Tab\""},
      {"\"My Tab\"", true, "\"My Tab\""},
      {" EMP", false, "\" EMP\""},
      {"EMP ", false, "\"EMP \""},
      {"EMP.DEPT", false, "\"EMP.DEPT\""},
      {"SCOTT.\"Emp\"", false, "\"SCOTT.\"\"Emp\"\"\""},
      {"\"SCOTT\".\"Emp\"", false, "\"\"\"SCOTT\"\".\"\"Emp\"\"\""},
      {"ＥＭＰ", false, "ＥＭＰ"},
      {"ｅｍｐ", false, "\"ｅｍｐ\""},
      {"ＥＭＰ．Ｘ", false, "\"ＥＭＰ．Ｘ\""},
      {"V$SESSION", false, "V$SESSION"},
      {"EMP_#1", false, "EMP_#1"},
      {"社員", false, "社員"},
      {"社員（旧）", false, "\"社員（旧）\""},
      {"", false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuoteName(QString::fromUtf8(c.name), c.useLower), QString::fromUtf8(c.expected))
        << c.name << " useLower=" << c.useLower;
}

// A name must never end the identifier early, whatever it holds.
TEST(QuoteName, HostileNamesStayOneIdentifier) {
  const QuoteCase cases[] = {
      {"EMP/X", false, "\"EMP/X\""},
      {"1EMP", false, "\"1EMP\""},
      {"_EMP", false, "\"_EMP\""},
      {"O'NEIL", false, "\"O'NEIL\""},
      {"EMP;DROP TABLE X", false, "\"EMP;DROP TABLE X\""},
      {"EMP;", false, "\"EMP;\""},
      {"EMP--", false, "\"EMP--\""},
      {"A\"B", false, "\"A\"\"B\""},
      {"\"X\" FROM DUAL; DROP TABLE T --", false, "\"\"\"X\"\" FROM DUAL; DROP TABLE T --\""},
      {"\"A\"\"", false, "\"\"\"A\"\"\"\"\""},
      {"\"\"", false, "\"\"\"\"\"\""},
      {"\"A\".", false, "\"\"\"A\"\".\""},
      {"EMP.", false, "\"EMP.\""},
      {".EMP", false, "\".EMP\""},
      {"EMP..DEPT", false, "\"EMP..DEPT\""},
      {"A\tB", false, "\"A\tB\""},
      {"A\nB", false, "\"A\nB\""},
      {"ORDER", false, "\"ORDER\""},
      {"SCOTT.TABLE", false, "\"SCOTT.TABLE\""},
      {"SELECT", false, "\"SELECT\""},
      {"  ", false, "\"  \""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuoteName(QString::fromUtf8(c.name), c.useLower), QString::fromUtf8(c.expected)) << c.name;
}

// A name from the dictionary is one identifier: a dot in it never makes it
// name another schema's object.
TEST(QuoteName, DottedNameStaysOneIdentifier) {
  const QuoteCase cases[] = {
      {"SCOTT.EMP", false, "\"SCOTT.EMP\""},
      {"EMP.X", false, "\"EMP.X\""},
      {"HR.EMP_IX", false, "\"HR.EMP_IX\""},
      {"HR.EMPLOYEES", true, "\"HR.EMPLOYEES\""},
      {"A.B.C", false, "\"A.B.C\""},
      {"\"A\".\"B\"", false, "\"\"\"A\"\".\"\"B\"\"\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuoteName(QString::fromUtf8(c.name), c.useLower), QString::fromUtf8(c.expected)) << c.name;
}

TEST(QuoteNameChain, TypedChainQuotesEachPart) {
  const QuoteCase cases[] = {
      {"SCOTT.EMP", false, "SCOTT.EMP"},
      {"scott.emp", false, "\"scott\".\"emp\""},
      {"SCOTT.EMP", true, "\"SCOTT\".\"EMP\""},
      {"\"Scott\".\"Emp.Tab\"", false, "\"Scott\".\"Emp.Tab\""},
      {"SCOTT . EMP", false, "SCOTT.EMP"},
      {"EMP", false, "EMP"},
      {"A B.C;D", false, "\"A B\".\"C;D\""},
      {"EMP\" X", false, "\"EMP\"\" X\""},
      {"", false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuoteNameChain(QString::fromUtf8(c.name), c.useLower), QString::fromUtf8(c.expected)) << c.name;
}

TEST(QuoteName, EveryQuotedResultIsOneWellFormedIdentifier) {
  const char* names[] = {"a\"b", "\"", "\"\"\"", "x\" || y || \"", "'; --", "A\"", "\"A", "\"A\"B",
                         "\"A\".\"B\"", "S.\"T\"", "\"A\" .B"};
  for (const char* n : names) {
    const QString q = QuoteName(QString::fromUtf8(n), false);
    ASSERT_TRUE(q.startsWith('"') && q.endsWith('"')) << n;
    // Inside the outer quotes every quote is doubled: no way out of the name.
    QString inner = q.mid(1, q.size() - 2);
    EXPECT_FALSE(inner.replace(QStringLiteral("\"\""), QString()).contains('"')) << n;
  }
}

TEST(QuoteName, OneArgumentFormReadsTheLowerNameOption) {
  const bool saved = kxOption.UseLowerName;
  kxOption.UseLowerName = false;
  EXPECT_EQ(QuoteName(QStringLiteral("EMP")), QStringLiteral("EMP"));
  kxOption.UseLowerName = true;
  EXPECT_EQ(QuoteName(QStringLiteral("EMP")), QStringLiteral("\"EMP\""));
  EXPECT_EQ(QualifyName(QStringLiteral("SCOTT"), QStringLiteral("EMP")), QStringLiteral("\"SCOTT\".\"EMP\""));
  kxOption.UseLowerName = saved;
}

TEST(QuoteLiteral, DoublesSingleQuotesOnly) {
  EXPECT_EQ(QuoteLiteral(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
  EXPECT_EQ(QuoteLiteral(QString()), QStringLiteral("''"));
  EXPECT_EQ(QuoteLiteral(QStringLiteral("''")), QStringLiteral("''''''"));
  EXPECT_EQ(QuoteLiteral(QStringLiteral("a\"b\\c")), QStringLiteral("'a\"b\\c'"));
}

TEST(QualifyName, TableOfModes) {
  struct Case {
    const char* schema;
    const char* name;
    int mode;
    const char* expected;
  } cases[] = {
      {"SCOTT", "Emp", 1, "SCOTT.\"Emp\""},
      {"SCOTT", "Emp", 0, "SCOTT.Emp"},
      {"SCOTT", "", 1, ""},
      {"SCOTT", "  ", 0, ""},
      {"", "EMP", 1, "EMP"},
      {"  ", "Emp", 1, "\"Emp\""},
      {"", "Emp", 2, "Emp"},
      {"", "", 1, ""},
      {"Scott", "EMP", 1, "\"Scott\".EMP"},
      {"A;B", "C D", 1, "\"A;B\".\"C D\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QualifyName(QString::fromUtf8(c.schema), QString::fromUtf8(c.name), c.mode, false),
              QString::fromUtf8(c.expected))
        << c.schema << "|" << c.name << "|" << c.mode;
}

TEST(StringHelpers, CopyRangeAndTrim) {
  EXPECT_EQ(CopyRange(QStringLiteral("ABCDEF"), 3, 2), QString());
  EXPECT_EQ(CopyRange(QStringLiteral("ABCDEF"), 2, 4), QStringLiteral("BCD"));
  EXPECT_EQ(CopyRange(QStringLiteral("ABCDEF"), 5, 99), QStringLiteral("EF"));
  EXPECT_EQ(CopyRange(QStringLiteral("ABCDEF"), 0, 1), QStringLiteral("A"));
  EXPECT_EQ(TrimWhite(QStringLiteral(" \t\r\nA B\n ")), QStringLiteral("A B"));
  const QString ff = QStringLiteral("\fX");
  EXPECT_EQ(TrimWhite(ff), ff);
  const QString nul = QStringLiteral("X") + QChar(0);
  EXPECT_EQ(TrimWhite(nul), nul);
}

TEST(StringHelpers, StrInArray) {
  const QStringList items{QStringLiteral("TABLE"), QString(), QStringLiteral("VIEW")};
  EXPECT_TRUE(StrInArray(QStringLiteral("VIEW"), items));
  EXPECT_FALSE(StrInArray(QStringLiteral("view"), items));
  EXPECT_TRUE(StrInArray(QString(), items));
  EXPECT_FALSE(StrInArrayEx(QStringLiteral("NOTHING HERE"), items, false));  // the empty item never matches
  EXPECT_TRUE(StrInArrayEx(QStringLiteral("MY VIEW X"), items, false));
  EXPECT_FALSE(StrInArrayEx(QStringLiteral("MY VIEW X"), items, true));
  EXPECT_FALSE(StrInArrayEx(QStringLiteral("my view"), items, false));
}

TEST(StringHelpers, AnsiPosFromSkipsTrailBytes) {
  // "ア" in CP932 is 83 41; its trail byte is 'A'.
  const QByteArray text("\x83\x41" "A", 3);
  EXPECT_EQ(AnsiPosFrom("A", text, 1), 3);
  EXPECT_EQ(AnsiPosFrom("A", text, 2), 3);
  EXPECT_EQ(AnsiPosFrom("A", text, 4), 0);
  EXPECT_EQ(AnsiPosFrom("B", text, 1), 0);
  EXPECT_EQ(AnsiPosFrom("AB", "XABAB", 1), 2);
  EXPECT_EQ(AnsiPosFrom("AB", "XABAB", 3), 4);
  EXPECT_EQ(AnsiPosFrom("AB", "XABAB", 0), 0);
}

TEST(StringHelpers, DbcsByteLength) {
  struct Case {
    QString text;
    int expected;
  } cases[] = {
      {QStringLiteral("ｱA"), 2},
      {QStringLiteral("あ"), 2},
      {QStringLiteral("\t"), 2},
      {QStringLiteral("ABC"), 3},
      {QString(), 0},
      {QString::fromUcs4(U"\U0001F600"), 4},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDBCSByteLength(c.text), c.expected) << c.text.toStdString();
}

TEST(StringHelpers, UnicodeHex) {
  EXPECT_EQ(StrToUnicodeHex(QStringLiteral("A"), -1), QStringLiteral("4100"));
  EXPECT_EQ(StrToUnicodeHex(QStringLiteral("A"), 1), QStringLiteral("41"));
  EXPECT_EQ(StrToUnicodeHex(QStringLiteral("A"), 4), QStringLiteral("41000000"));
  EXPECT_EQ(StrToUnicodeHex(QStringLiteral("あ"), -1), QStringLiteral("4230"));
  EXPECT_EQ(StrToUnicodeHex(QString(), 0), QString());
}

TEST(StringHelpers, IsInteger) {
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {
      {"2147483647", true}, {"2147483648", false}, {"-2147483648", true}, {"-2147483649", false},
      {" 12", true},        {"12 ", false},        {"+7", true},          {"$FF", true},
      {"0x1A", true},       {"x1a", true},         {"$FFFFFFFF", true},   {"$100000000", false},
      {"", false},          {"-", false},          {"1.5", false},        {"abc", false},
      {"0x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsInteger(QString::fromUtf8(c.text)), c.expected) << c.text;
  int v = 0;
  ASSERT_TRUE(TryStrToInt(QStringLiteral("$FFFFFFFF"), &v));
  EXPECT_EQ(v, -1);
}

TEST(StringHelpers, VariantConversionsFallBackToTheDefault) {
  EXPECT_EQ(VarToFloatDef(QVariant(), 1.5), 1.5);
  EXPECT_EQ(VarToFloatDef(QVariant(QStringLiteral("abc")), 1.5), 1.5);
  EXPECT_EQ(VarToFloatDef(QVariant(QStringLiteral("2.25")), 1.5), 2.25);
  EXPECT_EQ(VarToFloatDef(QVariant(3), 1.5), 3.0);
  EXPECT_EQ(VarToIntDef(QVariant(), 9), 9);
  EXPECT_EQ(VarToIntDef(QVariant(QStringLiteral("x")), 9), 9);
  EXPECT_EQ(VarToIntDef(QVariant(QStringLiteral("42")), 9), 42);
  EXPECT_EQ(VarToIntDef(QVariant(2.5), 9), 2);
  EXPECT_EQ(VarToIntDef(QVariant(1e12), 9), 9);
  const QDateTime def(QDate(2000, 1, 1), QTime(0, 0));
  EXPECT_EQ(VarToDateTimeDef(QVariant(), def), def);
  EXPECT_EQ(VarToDateTimeDef(QVariant(QStringLiteral("not a date")), def), def);
  EXPECT_EQ(VarToDateTimeDef(QVariant(QStringLiteral("2024/03/05 10:20:30")), def),
            QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
  EXPECT_EQ(VarToDateTimeDef(QVariant(2.5), def), QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
}

TEST(StringHelpers, WidthConversions) {
  struct Case {
    QString half;
    QString full;
  } cases[] = {
      {QStringLiteral("ABC 123"), QStringLiteral("ＡＢＣ　１２３")},
      {QStringLiteral("ｶﾞｷﾞﾊﾟｳﾞ"), QStringLiteral("ガギパヴ")},
      {QStringLiteral("ｱｲｳ｡｢｣ｰ"), QStringLiteral("アイウ。「」ー")},
      {QStringLiteral("漢字"), QStringLiteral("漢字")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertToFullWidth(c.half), c.full) << c.half.toStdString();
    EXPECT_EQ(ConvertToHalfWidth(c.full), c.half) << c.full.toStdString();
  }
  // A long text comes back whole, voicing marks at any position included.
  QString big;
  while (big.size() < 45000) big += QStringLiteral("ｶﾞAb ");
  const QString full = ConvertToFullWidth(big);
  EXPECT_EQ(full.size(), big.size() / 5 * 4);
  EXPECT_EQ(ConvertToHalfWidth(full), big);
}

TEST(StringHelpers, DeleteBlankLinesOnlyWhenAsked) {
  const QStringList src{QStringLiteral("A"), QString(), QStringLiteral(" "), QString(), QStringLiteral("B"), QString()};
  QStringList a = src;
  DeleteBlankLines(a, false);
  EXPECT_EQ(a, src);
  DeleteBlankLines(a, true);
  EXPECT_EQ(a, (QStringList{QStringLiteral("A"), QStringLiteral(" "), QStringLiteral("B")}));
}

TEST(StringHelpers, AnsiBufferIsZeroTerminatedCp932) {
  const QByteArray b = StrToAnsiBuffer(QStringLiteral("sqlldr 表"));
  EXPECT_EQ(b, QByteArray("sqlldr \x95\x5C"));
  EXPECT_EQ(b.constData()[b.size()], '\0');
  EXPECT_EQ(StrToAnsiBuffer(QString::fromUcs4(U"\U0001F600")), QByteArray("?"));
}
