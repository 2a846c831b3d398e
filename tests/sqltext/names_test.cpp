#include <gtest/gtest.h>

#include "sqltext/core/names.h"

using namespace kx;

TEST(Names, UnquoteName) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"emp", "emp"},
      {"Scott", "Scott"},
      {"ab\"cd", "ab\"cd"},          // quote later in the name: unchanged
      {"\"\"", ""},                  // two quotes only
      {"\"My Tab\"", "My Tab"},
      {"\"a\"\"b\"", "a\"b"},        // doubled quote inside
      {"\"abc\".x", "abc"},          // text after the closing quote dropped
      {"\"open", "open"},            // no closing quote: the rest
      {"\"a\"\"", "a\""},            // a doubled quote at the end, then nothing
      {"\"O'Neil\"", "O'Neil"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnquoteName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Names, ToDictionaryName) {
  const struct {
    const char* in;
    bool lower;
    const char* out;
  } cases[] = {
      {"emp", false, "EMP"},
      {"emp", true, "emp"},
      {"Emp", true, "Emp"},
      {"\"Emp\"", false, "Emp"},
      {"ab\"cd", false, "abcd"},  // quote in the middle removed, case kept
      {"\"x\"\"y\"", false, "xy"},
      {"o'neil", false, "O'NEIL"},
      {"", false, ""},
      {"straße", false, "STRASSE"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToDictionaryName(QString::fromUtf8(c.in), c.lower), QString::fromUtf8(c.out)) << c.in;
}

TEST(Names, NormalizeParsedName) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"\"My Tab\";", "My Tab"},
      {"emp;", "EMP"},
      {"emp;;", "EMP;"},  // only one trailing ";"
      {"scott", "SCOTT"},
      {"\"Ab\"", "Ab"},
      {"", ""},
      {";", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NormalizeParsedName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
