#include <gtest/gtest.h>

#include "fakeeditor.h"
#include "platform/db/dberror.h"
#include "simdb.h"
#include "sqltext/errorlocator.h"

using namespace kx;
using test::FakeEditor;

using LocateSQLErrorTest = test::SimDb;

namespace {
QString selected(const FakeEditor& e) { return e.SelText(); }
}  // namespace

TEST_F(LocateSQLErrorTest, InvalidIdentifierIsSelectedAsAWholeWord) {
  const struct {
    const char* name;
    QStringList lines;
    int first, last;
    int selStart;  // expected; -1: the range is selected
  } cases[] = {
      {"lower case in the text", {"select empno2 from emp"}, 0, 0, 7},
      {"inside longer words does not count", {"select empno2x, xempno2, empno2 from emp"}, 0, 0, 25},
      {"line breaks count two, also before the range",
       {"-- first", "select", "  a.empno2", "from emp a"}, 1, 3, 8 + 2 + 6 + 2 + 4},
      {"not in the range", {"select empno2 from emp", "select x from emp"}, 1, 1, -1},
      {"only as part of a word", {"select empno22 from emp"}, 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEditor e(c.lines);
    LocateSQLError(e, *query, QStringLiteral("SCOTT"), c.first, c.last,
                   QStringLiteral("ORA-00904: \"EMPNO2\": invalid identifier"));
    if (c.selStart >= 0) {
      EXPECT_EQ(e.SelStart(), c.selStart);
      EXPECT_EQ(e.SelLength(), 6);
      EXPECT_EQ(selected(e).toUpper(), QStringLiteral("EMPNO2"));
    } else {
      EXPECT_EQ(e.rangeSelected, std::make_pair(c.first, c.last));
    }
  }
  EXPECT_TRUE(server->log().empty());  // no dictionary query for ORA-00904
}

TEST_F(LocateSQLErrorTest, EmptyIdentifierSelectsTheRange) {
  FakeEditor e({"select 1 from dual"});
  LocateSQLError(e, *query, QStringLiteral("SCOTT"), 0, 0, QStringLiteral("ORA-00904: invalid identifier"));
  EXPECT_EQ(e.rangeSelected, std::make_pair(0, 0));
}

TEST_F(LocateSQLErrorTest, MissingTableIsLookedUpAndSelected) {
  FakeEditor e({"SELECT e.ename", "  FROM emp x, scott.empx e", " WHERE 1 = 1"});
  LocateSQLError(e, *query, QStringLiteral("SCOTT"), 0, 2,
                 QStringLiteral("ORA-00942: table or view does not exist"));
  EXPECT_EQ(selected(e), QStringLiteral("scott.empx"));
  const auto lookups = logged(QStringLiteral("FROM ALL_OBJECTS"));
  ASSERT_EQ(lookups.size(), 2u);  // emp exists, scott.empx does not
  EXPECT_EQ(lookups[0].binds, (Binds{{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}}));
  EXPECT_EQ(lookups[1].binds, (Binds{{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMPX"}}));
}

TEST_F(LocateSQLErrorTest, TablesViewsAndSynonymsThatExistAreSkipped) {
  FakeEditor e({"select * from dept, emp_dept_v, employee, departments_all, \"Missing\" m, (select 1 from dual) v"});
  LocateSQLError(e, *query, QStringLiteral("scott"), 0, 0,
                 QStringLiteral("ORA-00942: table or view does not exist"));
  EXPECT_EQ(selected(e), QStringLiteral("\"Missing\""));
  const auto lookups = logged(QStringLiteral("FROM ALL_OBJECTS"));
  ASSERT_EQ(lookups.size(), 5u);
  // The login name reaches the dictionary in its dictionary form; a quoted
  // name keeps its case.
  EXPECT_EQ(lookups[0].binds, (Binds{{"OWNER", "SCOTT"}, {"TABLE_NAME", "DEPT"}}));
  EXPECT_EQ(lookups[4].binds, (Binds{{"OWNER", "SCOTT"}, {"TABLE_NAME", "Missing"}}));
}

TEST_F(LocateSQLErrorTest, ANameHoldingAQuoteIsOnlyABind) {
  FakeEditor e({"select * from \"O'Hara\""});
  LocateSQLError(e, *query, QStringLiteral("SCOTT"), 0, 0,
                 QStringLiteral("ORA-00942: table or view does not exist"));
  EXPECT_EQ(selected(e), QStringLiteral("\"O'Hara\""));
  const auto lookups = logged(QStringLiteral("FROM ALL_OBJECTS"));
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_FALSE(lookups[0].sql.contains(QLatin1String("O'Hara")));
  EXPECT_EQ(lookups[0].binds, (Binds{{"OWNER", "SCOTT"}, {"TABLE_NAME", "O'Hara"}}));
}

TEST_F(LocateSQLErrorTest, ParseErrorSelectsTheRangeThenStillSearches) {
  FakeEditor e({"select a from nosuch where b in (select c from d))"});
  LocateSQLError(e, *query, QStringLiteral("SCOTT"), 0, 0,
                 QStringLiteral("ORA-00942: table or view does not exist"));
  EXPECT_EQ(e.rangeSelected, std::make_pair(0, 0));
  EXPECT_EQ(selected(e), QStringLiteral("nosuch"));
}

TEST_F(LocateSQLErrorTest, OtherErrorsKeepTheUsersSelection) {
  FakeEditor e({"insert into emp (empno) values (7369)", "commit"});
  e.SetSelStart(7);
  e.SetSelLength(4);
  LocateSQLError(e, *query, QStringLiteral("SCOTT"), 0, 1,
                 QStringLiteral("ORA-00001: unique constraint (SCOTT.PK_EMP) violated"));
  EXPECT_EQ(e.SelStart(), 7);
  EXPECT_EQ(e.SelLength(), 4);
  FakeEditor none({"insert into emp (empno) values (7369)", "commit"});
  LocateSQLError(none, *query, QStringLiteral("SCOTT"), 0, 1, QStringLiteral("ORA-00001: unique constraint"));
  EXPECT_EQ(none.rangeSelected, std::make_pair(0, 1));
  EXPECT_TRUE(server->log().empty());
}

TEST_F(LocateSQLErrorTest, DictionaryErrorsReachTheCaller) {
  server->injectError(QStringLiteral("FROM ALL_OBJECTS"), 3113, QStringLiteral("end-of-file on communication channel"));
  FakeEditor e({"select * from nosuch"});
  EXPECT_THROW(LocateSQLError(e, *query, QStringLiteral("SCOTT"), 0, 0,
                              QStringLiteral("ORA-00942: table or view does not exist")),
               db::EDbError);
}

TEST(LoginOwner, DictionaryForm) {
  EXPECT_EQ(LoginOwner(QStringLiteral("scott")), QStringLiteral("SCOTT"));
  EXPECT_EQ(LoginOwner(QStringLiteral("\"Scott\"")), QStringLiteral("Scott"));
  EXPECT_EQ(LoginOwner(QStringLiteral("SCOTT")), QStringLiteral("SCOTT"));
}
