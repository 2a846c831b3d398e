#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "common/dicthelpers.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "support/responder.h"

using namespace kx;

namespace {

TEST(DictHelpers, ColumnSizeText) {
  const QVariant null;
  struct Case {
    const char* type;
    QVariant len, prec, scale, charLen;
    const char *used, *sem, *expected;
  } cases[] = {
      {"VARCHAR2", 40, null, null, 10, "C", "BYTE", "10 CHAR"},
      {"VARCHAR2", 40, null, null, 10, "C", "CHAR", "10"},
      {"CHAR", 5, null, null, 5, "B", "CHAR", "5 BYTE"},
      {"NVARCHAR2", 40, null, null, 20, "C", "BYTE", "20"},
      {"NCHAR", 8, null, null, 0, "C", "BYTE", "8"},
      {"NUMBER", 22, 10, 0, null, "", "BYTE", "10,0"},
      {"NUMBER", 22, 7, null, null, "", "BYTE", "7"},
      {"NUMBER", 22, null, null, null, "", "BYTE", ""},
      {"FLOAT", 22, 126, null, null, "", "BYTE", "126"},
      {"RAW", 16, null, null, null, "", "BYTE", "16"},
      {"DATE", 7, null, null, null, "", "BYTE", ""},
      {"varchar2", 40, null, null, 10, "C", "BYTE", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetColumnSizeText(c.type, c.len, c.prec, c.scale, c.charLen, c.used, c.sem), QString(c.expected)) << c.type;
}

TEST(DictHelpers, SizeUnits) {
  QLineEdit num;
  QComboBox unit;
  unit.addItems({"TB", "GB", "MB", "KB", "B"});
  struct Case {
    const char *value, *number, *unit;
  } cases[] = {{"1048576", "1", "MB"}, {"1536", "1536", "B"}, {"0", "0", "TB"}, {"3221225472", "3", "GB"}, {"x", "0", "TB"}};
  for (const Case& c : cases) {
    SetSizeWithUnit(c.value, &num, &unit);
    EXPECT_EQ(num.text(), c.number) << c.value;
    EXPECT_EQ(unit.currentText(), c.unit) << c.value;
  }
  SetSizeWithUnit(" ", &num, &unit);
  EXPECT_EQ(num.text(), "");
  EXPECT_EQ(unit.currentIndex(), -1);
  num.setText("2");
  unit.setCurrentText("GB");
  EXPECT_EQ(GetSizeWithUnit(&num, &unit, 2), 2048);
  EXPECT_EQ(GetSizeWithUnit(&num, &unit, 4), 0);
  EXPECT_EQ(GetSizeWithUnit(&num, &unit, 0), 2 * GB);
  EXPECT_EQ(GetSizeWithUnit(&num, &unit, 7), 0);
  unit.setCurrentIndex(-1);
  EXPECT_EQ(GetSizeWithUnit(&num, &unit, 0), 2);
  num.setText("");
  EXPECT_EQ(GetSizeWithUnit(&num, &unit, 0), 0);
}

class DictDb : public ::testing::Test {
 protected:
  void SetUp() override {
    server = db::sim::makeSampleServer();
    name = QStringLiteral("DICT_%1").arg(++counter);
    db::sim::Server::registerDatabase(name, server);
    conn.params().add("User_Name=SCOTT");
    conn.params().add("Password=TIGER");
    conn.params().add("Database=" + name);
    conn.open();
    server->clearLog();
  }
  void TearDown() override {
    conn.close();
    db::sim::Server::unregisterDatabase(name);
  }
  static inline int counter = 0;
  std::shared_ptr<db::sim::Server> server;
  QString name;
  db::Connection conn;
};

TEST_F(DictDb, TmpTableNameIsBoundNotPasted) {
  db::Query q(&conn);
  EXPECT_EQ(GetTmpTableName("KX_TMP_EMPLOYEES_ARCHIVE_2024", q), "KX_TMP_EMPLOYEES_AR");
  EXPECT_EQ(GetTmpTableName("O'BRIEN", q), "O'BRIEN");  // a quote cannot change the statement
  const auto log = server->log();
  ASSERT_FALSE(log.empty());
  EXPECT_FALSE(log.back().sql.contains("O'BRIEN"));
  ASSERT_EQ(log.back().binds.size(), 1u);
  EXPECT_EQ(log.back().binds[0].second, "O'BRIEN");
  EXPECT_FALSE(q.active());
}

TEST_F(DictDb, FillStrBytesBindsEachWord) {
  // The stand-in has no VSIZE: it answers with the sizes an AL32UTF8 server gives.
  server->script("VSIZE", db::sim::Response::rowsOf({"WORD", "BYTE"}, {{"abc", 3}, {QStringLiteral("日本"), 6}, {"it's", 4}}));
  db::Query q(&conn);
  std::vector<TGetStrByte> items = {{"abc", 0}, {QStringLiteral("日本"), 0}, {"it's", 0}};
  ASSERT_TRUE(FillStrBytes(q, items));
  EXPECT_EQ(items[0].iByte, 3);
  EXPECT_EQ(items[1].iByte, 6);  // two characters of three bytes in AL32UTF8
  EXPECT_EQ(items[2].iByte, 4);
  // A copy: the log is returned by value, and a loop over a member of that
  // temporary would read freed memory.
  const auto log = server->log();
  ASSERT_FALSE(log.empty());
  EXPECT_FALSE(log.back().sql.contains("it's"));
  QStringList binds;
  for (const auto& b : log.back().binds) binds << b.second;
  EXPECT_EQ(binds, (QStringList{"abc", QStringLiteral("日本"), "it's"}));
  std::vector<TGetStrByte> none;
  server->clearLog();
  EXPECT_FALSE(FillStrBytes(q, none));
  EXPECT_TRUE(server->log().empty());
}

TEST_F(DictDb, DirectoriesAndUndoManagement) {
  server->addDirectory("ZDIR", "/tmp/z");
  server->addDirectory("ADIR", "/tmp/a");
  // a directory shows to those it is granted to
  for (const char* dir : {"ZDIR", "ADIR"})
    server->insertRow("DBA_TAB_PRIVS", {{"GRANTEE", "SCOTT"}, {"OWNER", "SYS"}, {"TABLE_NAME", dir}, {"GRANTOR", "SYS"},
                                        {"PRIVILEGE", "READ"}, {"GRANTABLE", "NO"}, {"HIERARCHY", "NO"}});
  db::Query q(&conn);
  QStringList names{"stale"};
  LoadDirectoryNames(q, true, names);
  ASSERT_GE(names.size(), 3);
  EXPECT_EQ(names[0], "");
  EXPECT_LT(names.indexOf("ADIR"), names.indexOf("ZDIR"));
  EXPECT_FALSE(names.contains("stale"));
  SCOPED_TRACE("undo");
  server->script("UNDO_MANAGEMENT", db::sim::Response::rowsOf({"VALUE"}, {{"MANUAL"}}), 1);
  EXPECT_FALSE(IsAutoUndoManagement(q, true));
  server->script("UNDO_MANAGEMENT", db::sim::Response::rowsOf({"VALUE"}, {{"AUTO"}}), 1);
  kx::test::Responder::instance().message("UNDO_MANAGEMENT");
  EXPECT_TRUE(IsAutoUndoManagement(q, true));
  server->script("NLS_LENGTH_SEMANTICS", db::sim::Response::error(942, "table or view does not exist"), 1);
  EXPECT_EQ(GetNLSLengthSemantics(q), "");
  server->script("NLS_LENGTH_SEMANTICS", db::sim::Response::rowsOf({"PARAMETER", "VALUE"}, {{"NLS_LENGTH_SEMANTICS", "CHAR"}}), 1);
  EXPECT_EQ(GetNLSLengthSemantics(q), "CHAR");
}

}  // namespace
