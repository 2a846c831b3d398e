// Dictionary reads of the query designer and the tables-and-columns window on
// a private copy of the sample schema, logged on as SCOTT.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "sqlexec/querydesign.h"
#include "sqlexec/querydesigndict.h"

using namespace kx;
using namespace kx::sqlexec;

namespace {

// Each test gets its own sample server under a fresh name, a connection logged on as SCOTT and a
// query on that connection. The statement log is emptied last, so log checks see only what the
// test itself causes.
class DesignDictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter lives across tests, so the names run QDESIGN_1, QDESIGN_2 and so on, and a test
    // never reaches a server registered by an earlier one.
    static int n = 0;
    server = db::sim::makeSampleServer();
    name = QStringLiteral("QDESIGN_%1").arg(++n);
    db::sim::Server::registerDatabase(name, server);
    conn.params().add(QStringLiteral("User_Name=SCOTT"));
    conn.params().add(QStringLiteral("Password=TIGER"));
    conn.params().add(QStringLiteral("Database=") + name);
    conn.open();
    query = std::make_unique<db::Query>(&conn);
    // Cleared after open so the statements of logging on are not in the log.
    server->clearLog();
  }
  void TearDown() override {
    // The query points at conn, so it is released before the connection closes.
    query.reset();
    conn.close();
    db::sim::Server::unregisterDatabase(name);
  }
  // Puts a keyed table in another schema, HR.JOBS with primary key JOB_ID, and a SELECT grant row
  // so that SCOTT's dictionary reads can reach it.
  void addOtherSchemaTable() {
    db::sim::TableDef t;
    t.owner = QStringLiteral("HR");
    t.name = QStringLiteral("JOBS");
    t.columns = {{QStringLiteral("JOB_ID"), QStringLiteral("VARCHAR2(10)"), false},
                 {QStringLiteral("TITLE"), QStringLiteral("VARCHAR2(35)")}};
    t.pkName = QStringLiteral("JOB_ID_PK");
    t.primaryKey = {QStringLiteral("JOB_ID")};
    server->addTable(t);
    // SCOTT reads it through HR's grant, as on the server
    server->insertRow(QStringLiteral("DBA_TAB_PRIVS"), {{"GRANTEE", "SCOTT"}, {"OWNER", "HR"}, {"TABLE_NAME", "JOBS"}, {"GRANTOR", "HR"},
                                                        {"PRIVILEGE", "SELECT"}, {"GRANTABLE", "NO"}, {"HIERARCHY", "NO"}});
  }
  std::shared_ptr<db::sim::Server> server;
  QString name;
  db::Connection conn;
  std::unique_ptr<db::Query> query;
};

TEST_F(DesignDictionary, KeyColumnsOfAnySchemaWithBinds) {
  addOtherSchemaTable();
  // The sample EMP and HR's granted JOBS each give their key column, while BONUS gives an empty
  // list.
  EXPECT_EQ(ReadKeyColumns(*query, "SCOTT", "EMP"), QStringList{"EMPNO"});
  EXPECT_EQ(ReadKeyColumns(*query, "HR", "JOBS"), QStringList{"JOB_ID"});
  EXPECT_TRUE(ReadKeyColumns(*query, "SCOTT", "BONUS").isEmpty());
  // A name that would break a literal is only ever a bind value.
  EXPECT_TRUE(ReadKeyColumns(*query, "SCOTT", "X' OR '1'='1").isEmpty());
  // Every statement on ALL_CONS_COLUMNS must lack the literal 'HR', and at least one must bind
  // OWNER to HR; without the second check, a read that never passed the owner would also pass.
  bool seen = false;
  for (const auto& s : server->log()) {
    if (!s.sql.contains("ALL_CONS_COLUMNS")) continue;
    EXPECT_FALSE(s.sql.contains("'HR'")) << s.sql.toStdString();
    for (const auto& b : s.binds)
      if (b.first.compare("OWNER", Qt::CaseInsensitive) == 0 && b.second == "HR") seen = true;
  }
  EXPECT_TRUE(seen);
}

TEST_F(DesignDictionary, BoxColumnsFollowSynonyms) {
  DesignColumns emp = ReadDesignColumns(*query, "SCOTT", "EMP");
  // Columns come in table order and Keys runs parallel to them: EMPNO, the first, is a key and
  // ENAME is not.
  ASSERT_EQ(emp.Columns, (QStringList{"EMPNO", "ENAME", "JOB", "MGR", "HIREDATE", "SAL", "COMM", "DEPTNO"}));
  EXPECT_TRUE(emp.Keys[0]);
  EXPECT_FALSE(emp.Keys[1]);
  // A private synonym in SCOTT and a public one both lead to SCOTT's tables; reading through them
  // must give the base tables' columns.
  server->addSynonym("SCOTT", "STAFF", "SCOTT", "EMP");
  server->addSynonym("PUBLIC", "DEPARTMENTS", "SCOTT", "DEPT");
  EXPECT_EQ(ReadDesignColumns(*query, "SCOTT", "STAFF").Columns, emp.Columns);
  DesignColumns dept = ReadDesignColumns(*query, "SCOTT", "DEPARTMENTS");
  EXPECT_EQ(dept.Columns, (QStringList{"DEPTNO", "DNAME", "LOC"}));
  EXPECT_TRUE(dept.Keys[0]);
  // An unknown name yields no columns rather than an error.
  EXPECT_TRUE(ReadDesignColumns(*query, "SCOTT", "NO_SUCH_TABLE").Columns.isEmpty());
  addOtherSchemaTable();
  DesignColumns jobs = ReadDesignColumns(*query, "HR", "JOBS");
  EXPECT_EQ(jobs.Columns, (QStringList{"JOB_ID", "TITLE"}));
  EXPECT_TRUE(jobs.Keys[0]);
}

TEST_F(DesignDictionary, InlineViewColumnsAreItsFields) {
  // With an empty owner the name is a SELECT, and the columns are its output names, so the alias
  // DOUBLE_SAL stands for SAL * 2.
  DesignColumns v = ReadDesignColumns(*query, "", "SELECT ENAME, SAL * 2 DOUBLE_SAL FROM EMP");
  EXPECT_EQ(v.Columns, (QStringList{"ENAME", "DOUBLE_SAL"}));
}

TEST_F(DesignDictionary, DesignedStatementRuns) {
  QueryDesign d;
  d.SetUserName("SCOTT");
  // The loader reads through its own query, dict, leaving query free to run the designed
  // statement.
  db::Query dict(&conn);
  d.SetColumnLoader(MakeDesignColumnLoader(dict));
  d.AddTable("EMP");
  d.AddTable("DEPT");
  ASSERT_TRUE(d.Tables[0].IsKey(d.Tables[0].Items.indexOf("EMPNO")));
  d.AddJoin(0, "DEPTNO", 1, "DEPTNO");
  // A left outer join from EMP keeps all 14 employees whatever DEPT holds.
  d.Joins[0].JoinType = jtLeftOuter;
  d.AddColumnsToGrid(0, {int(d.Tables[0].Items.indexOf("ENAME"))});
  d.AddColumnsToGrid(1, {int(d.Tables[1].Items.indexOf("DNAME"))});
  // Setting a direction on the ENAME row orders the result by name, which is why ADAMS is expected
  // first.
  d.Rows[0][dcDirection] = "昇順";
  const QString sql = d.DesignToSQL();
  query->setSQL(sql);
  query->open();
  int rows = 0;
  QString first;
  for (; !query->eof(); query->next()) {
    if (rows++ == 0) first = query->field(0).asString();
  }
  EXPECT_EQ(rows, 14) << sql.toStdString();
  EXPECT_EQ(first, "ADAMS");
  // And back: the same boxes, join and rows.
  d.SQLToDesign(sql);
  ASSERT_EQ(d.Tables.size(), 2u);
  ASSERT_EQ(d.Joins.size(), 1u);
  EXPECT_EQ(d.Joins[0].JoinType, jtLeftOuter);
  EXPECT_EQ(d.DesignToSQL(), sql);
}

TEST_F(DesignDictionary, WindowColumnsWithTypesCommentsAndKeys) {
  // Types carry precision and scale, as NUMBER(4,0) and NUMBER(7,2), while DATE stays bare.
  const std::vector<FieldColumn> cols = ReadFieldColumns(*query, "SCOTT", "EMP", false, 102000);
  ASSERT_EQ(cols.size(), 8u);
  EXPECT_EQ(cols[0].Name, "EMPNO");
  EXPECT_EQ(cols[0].TypeText, "NUMBER(4,0)");  // as the DDL helpers write it
  EXPECT_EQ(cols[0].Comment, "社員番号");
  EXPECT_TRUE(cols[0].Key);
  EXPECT_EQ(cols[4].TypeText, "DATE");
  EXPECT_EQ(cols[5].TypeText, "NUMBER(7,2)");
  EXPECT_FALSE(cols[1].Key);
  const std::vector<FieldColumn> found = ReadFieldColumns(*query, "SCOTT", "EMP", false, 102000, "NO");
  ASSERT_EQ(found.size(), 2u);  // EMPNO, DEPTNO; the find text is case-sensitive
  EXPECT_EQ(found[1].Name, "DEPTNO");
  EXPECT_TRUE(ReadFieldColumns(*query, "SCOTT", "EMP", false, 102000, "no").empty());
  // With the synonym flag set the name is looked up as a synonym, so STAFF gives EMP's eight
  // columns and a name that is no synonym gives none.
  server->addSynonym("SCOTT", "STAFF", "SCOTT", "EMP");
  EXPECT_EQ(ReadFieldColumns(*query, "SCOTT", "STAFF", true, 102000).size(), 8u);
  EXPECT_TRUE(ReadFieldColumns(*query, "SCOTT", "NOT_A_SYNONYM", true, 102000).empty());
}

}  // namespace

namespace {

TEST_F(DesignDictionary, WindowObjectListByKind) {
  server->addSynonym("SCOTT", "STAFF", "SCOTT", "EMP");
  // Gathers the names of a list so membership and order can be checked.
  auto names = [](const std::vector<FieldObject>& list) {
    QStringList n;
    for (const FieldObject& o : list) n << o.Name;
    return n;
  };
  // With only the first kind flag set, the list holds EMP and DEPT but not the synonym STAFF, and
  // every entry carries TypeNo 45.
  const std::vector<FieldObject> tables = ReadFieldObjects(*query, "SCOTT", true, false, false);
  EXPECT_TRUE(names(tables).contains("EMP"));
  EXPECT_TRUE(names(tables).contains("DEPT"));
  EXPECT_FALSE(names(tables).contains("STAFF"));
  for (const FieldObject& o : tables) EXPECT_EQ(o.TypeNo, 45) << o.Name.toStdString();
  const std::vector<FieldObject> all = ReadFieldObjects(*query, "SCOTT", true, true, true);
  bool synonym = false;
  // STAFF in the full list must carry TypeNo 60.
  for (const FieldObject& o : all)
    if (o.Name == "STAFF") synonym = o.TypeNo == 60;
  EXPECT_TRUE(synonym);
  // The full list comes back already sorted by name.
  QStringList sorted = names(all);
  sorted.sort();
  EXPECT_EQ(names(all), sorted);
  // Spaces around the find text do not stop the match, lower case finds nothing, and with no kind
  // flag set the list is empty.
  const std::vector<FieldObject> found = ReadFieldObjects(*query, "SCOTT", true, true, true, " EMP_ ");
  ASSERT_EQ(names(found), QStringList{"EMP_DEPT_V"});
  EXPECT_EQ(found[0].TypeNo, 47);
  EXPECT_TRUE(ReadFieldObjects(*query, "SCOTT", true, true, true, "emp_").empty());
  EXPECT_TRUE(ReadFieldObjects(*query, "SCOTT", false, false, false).empty());
}

}  // namespace
