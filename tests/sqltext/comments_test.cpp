#include <gtest/gtest.h>

#include "sqltext/core/sqlcomments.h"

using namespace kx;

namespace {
QStringList L(std::initializer_list<const char*> l) {
  QStringList r;
  for (const char* s : l) r << QString::fromUtf8(s);
  return r;
}
}  // namespace

TEST(RemoveSQLComments, Table) {
  const struct {
    const char* name;
    QStringList in;
    bool cut;
    QStringList out;
  } cases[] = {
      {"remarks at both ends", L({"REM header", "", "SELECT 1 FROM dual;", "REMARK end"}), true,
       L({"SELECT 1 FROM dual"})},
      {"line comment after literal", L({"SELECT '--x' a -- comment"}), true, L({"SELECT '--x' a "})},
      {"block comment inside line", L({"a /* b */ c"}), true, L({"a  c"})},
      {"block comment over lines", L({"SELECT a /* one", "two", "three */ FROM t"}), true,
       L({"SELECT a ", "", " FROM t"})},
      {"semicolon in literal", L({"SELECT ';' FROM t; x", "y"}), true, L({"SELECT ';' FROM t"})},
      {"semicolon in quoted name", L({"SELECT \"a;b\" FROM t"}), true, L({"SELECT \"a;b\" FROM t"})},
      {"semicolon in block comment", L({"a /* ; */ b;", "c"}), true, L({"a  b"})},
      {"no cut keeps semicolons", L({"a; b;", "c;"}), false, L({"a; b;", "c;"})},
      {"comment opener in quoted name", L({"SELECT \"/*x\" FROM t"}), true, L({"SELECT \"/*x\" FROM t"})},
      {"comment opener in literal", L({"SELECT '/*' a, '*/' b"}), true, L({"SELECT '/*' a, '*/' b"})},
      {"REMARKS and REMOVE stay", L({"REMARKS x", "a", "REMOVE y"}), false, L({"REMARKS x", "a", "REMOVE y"})},
      {"rem lines inside stay", L({"a", "REM x", "b"}), false, L({"a", "REM x", "b"})},
      {"lowercase rem and bare Remark", L({"rem comment", "a", "Remark"}), false, L({"a"})},
      {"rem followed by tab", L({"REM\tx", "a"}), false, L({"a"})},
      {"lines trimmed", L({"  \ta  ", "\tb"}), false, L({"a", "b"})},
      {"only remarks", L({"REM a", "", "  "}), true, L({})},
      {"empty", L({}), true, L({})},
      {"quote state carries over lines", L({"SELECT 'a", "-- b'", "FROM t"}), true,
       L({"SELECT 'a", "-- b'", "FROM t"})},
      {"line comment ends block search", L({"a -- /* x", "b */ c"}), false, L({"a ", "b */ c"})},
      {"unterminated block comment", L({"a /* x", "y"}), false, L({"a ", ""})},
      {"adjacent comments", L({"a/**/b/* c */d"}), false, L({"abd"})},
      {"alternative quoting is a literal", L({"select q'[it's]' a, '--x' b from dual -- c"}), true,
       L({"select q'[it's]' a, '--x' b from dual "})},
      {"alternative quoting delimiters", L({"select nq'{a'--}' x, Q'<;>' y, q'!/*!' z from t; w"}), true,
       L({"select nq'{a'--}' x, Q'<;>' y, q'!/*!' z from t"})},
      {"alternative quoting over lines", L({"x := q'(a", "  it's -- not a comment", ")' ; -- c"}), false,
       L({"x := q'(a", "  it's -- not a comment", ")' ; "})},
      {"name ending in q is no quoting", L({"select aq'x' from t -- c"}), false, L({"select aq'x' from t "})},
      {"literal continuation lines kept byte for byte", L({"  insert into t values ('a  ", "\t  b  ", "  c') ;  "}),
       false, L({"insert into t values ('a  ", "\t  b  ", "  c') ;"})},
      {"quoted name over lines kept", L({"select \"a ", "  b\" from t"}), false, L({"select \"a ", "  b\" from t"})},
  };
  for (const auto& c : cases) {
    QStringList l = c.in;
    RemoveSQLComments(l, c.cut);
    EXPECT_EQ(l, c.out) << c.name;
  }
}

TEST(CleanSelectText, Table) {
  const struct {
    const char* name;
    QStringList in;
    QStringList out;
  } cases[] = {
      {"empty", L({}), L({})},
      {"only remarks", L({"REM x", ""}), L({})},
      {"select first line", L({"", "  select\ta", "from\tt", "REM x"}), L({"  select a", "from t"})},
      {"select only on last line", L({"CREATE VIEW v AS", "\tSELECT a\tb"}), L({"CREATE VIEW v AS", " SELECT a b"})},
      {"not a select keeps tabs", L({"BEGIN\tx", "END;"}), L({"BEGIN\tx", "END;"})},
      {"uppercase SELECT", L({"SELECT\t1", "FROM dual"}), L({"SELECT 1", "FROM dual"})},
  };
  for (const auto& c : cases) {
    QStringList l = c.in;
    QStringList& r = CleanSelectText(l);
    EXPECT_EQ(&r, &l) << c.name;
    EXPECT_EQ(l, c.out) << c.name;
  }
}

TEST(RemoveTrailingChar, Table) {
  const struct {
    const char* in;
    char c;
    const char* out;
  } cases[] = {
      {"SELECT 1 FROM dual;\r\n", ';', "SELECT 1 FROM dual"},
      {"SELECT 1 FROM dual", ';', "SELECT 1 FROM dual"},
      {"  SELECT 1  ", ';', "SELECT 1"},
      {"", ';', ""},
      {"a;;", ';', "a;"},
      {"a ;", ';', "a "},
      {"BEGIN NULL; END;\r\n/\r\n", '/', "BEGIN NULL; END;\r\n"},
      {";", ';', ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RemoveTrailingChar(QString::fromUtf8(c.in), QLatin1Char(c.c)), QString::fromUtf8(c.out))
        << c.in;
}
