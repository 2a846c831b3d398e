// The SQL lexer's first keyword: the word a statement starts with, after
// blanks, comments and opening parentheses.
#include "platform/db/sqllex.h"
#include <gtest/gtest.h>

namespace kx::db::test {
namespace {

TEST(SqlLex, FirstKeyword) {
  const struct {
    const char* sql;
    const char* expected;
  } cases[] = {
      {"insert into t values (1)", "INSERT"},
      {"  \n\tSelect 1 from dual", "SELECT"},
      {"-- a note\nUPDATE t SET a = 1", "UPDATE"},
      {"/* one */ /* two */DELETE FROM t", "DELETE"},
      {"((SELECT 1 FROM dual))", "SELECT"},
      {"( /* in */ WITH a AS (SELECT 1 FROM dual) SELECT * FROM a)", "WITH"},
      {"sys$x_1#", "SYS$X_1#"},
      {"/* never closed SELECT", ""},
      {"-- only a comment", ""},
      {"", ""},
      {"   ", ""},
      // what is not a word comes back as written
      {"\"Quoted\" x", "\"Quoted\""},
      {"q'[text]'", "q'[text]'"},
      {"N'text'", "N'text'"},
      {":bind", ":bind"},
      {"; select", ";"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(lex::firstKeyword(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
  }
}

}  // namespace
}  // namespace kx::db::test
