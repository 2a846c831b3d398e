#include <gtest/gtest.h>

#include "common/kxoption.h"
#include "fakeeditor.h"
#include "simdb.h"
#include "sqltext/codeassist.h"

using namespace kx;
using test::FakeEditor;

namespace {

class CodeAssist : public test::SimDb {
 protected:
  void SetUp() override {
    SimDb::SetUp();
    // EMP_PKG: a function, a procedure without arguments, one with an argument.
    int seq = 0;
    auto arg = [&](const char* object, const QVariant& name, int position, const QVariant& type) {
      server->insertRow(QStringLiteral("DBA_ARGUMENTS"),
                        {{"OWNER", "SCOTT"}, {"OBJECT_NAME", object}, {"PACKAGE_NAME", "EMP_PKG"},
                         {"OBJECT_ID", 9001}, {"ARGUMENT_NAME", name}, {"POSITION", position},
                         {"SEQUENCE", ++seq}, {"DATA_LEVEL", 0}, {"DATA_TYPE", type}, {"IN_OUT", "IN"}});
    };
    arg("HEADCOUNT", QVariant(), 0, "NUMBER");
    arg("HEADCOUNT", "P_DEPTNO", 1, "NUMBER");
    arg("RESET", QVariant(), 1, QVariant());
    arg("HIRE", "P_NAME", 1, "VARCHAR2");
    db::sim::TableDef t;
    t.owner = QStringLiteral("SCOTT");
    t.name = QStringLiteral("O'Neil");
    t.columns = {{QStringLiteral("ID"), QStringLiteral("NUMBER(5)"), false},
                 {QStringLiteral("NOTE"), QStringLiteral("VARCHAR2(20)")}};
    t.pkName = QStringLiteral("O_PK");
    t.primaryKey = {QStringLiteral("ID")};
    server->addTable(t);
    // SCOTT sees HR's objects through HR's grants, as on the server
    server->execNative(QStringLiteral("INSERT INTO main.DBA_TAB_PRIVS (GRANTEE, OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE, HIERARCHY) "
                                      "SELECT 'SCOTT', OWNER, OBJECT_NAME, OWNER, 'SELECT', 'NO', 'NO' FROM main.DBA_OBJECTS "
                                      "WHERE OWNER = 'HR' AND OBJECT_TYPE IN ('TABLE', 'VIEW', 'SEQUENCE')"));
    // The column types the cases read, as Oracle's dictionary holds them.
    const struct {
      const char *table, *column, *type;
      int length, precision, scale;
    } types[] = {
        {"EMP", "EMPNO", "NUMBER", 22, 4, 0},      {"EMP", "ENAME", "VARCHAR2", 10, -1, -1},
        {"EMP", "JOB", "VARCHAR2", 9, -1, -1},     {"DEPT", "DNAME", "VARCHAR2", 14, -1, -1},
        {"SALGRADE", "GRADE", "NUMBER", 22, -1, -1}, {"SALGRADE", "LOSAL", "NUMBER", 22, -1, -1},
        {"SALGRADE", "HISAL", "NUMBER", 22, -1, -1},
    };
    for (const auto& t : types) {
      const bool chars = QLatin1String(t.type) == QLatin1String("VARCHAR2");
      server->execNative(QStringLiteral("UPDATE main.DBA_TAB_COLUMNS SET DATA_TYPE = '%1', DATA_LENGTH = %2, "
                                        "DATA_PRECISION = %3, DATA_SCALE = %4, CHAR_LENGTH = %5, CHAR_USED = %6 "
                                        "WHERE OWNER = 'SCOTT' AND TABLE_NAME = '%7' AND COLUMN_NAME = '%8'")
                             .arg(QLatin1String(t.type))
                             .arg(t.length)
                             .arg(t.precision < 0 ? QStringLiteral("NULL") : QString::number(t.precision))
                             .arg(t.scale < 0 ? QStringLiteral("NULL") : QString::number(t.scale))
                             .arg(chars ? t.length : 0)
                             .arg(chars ? QStringLiteral("'B'") : QStringLiteral("NULL"))
                             .arg(QLatin1String(t.table), QLatin1String(t.column)));
    }
    // One virtual and one hidden column, as ALL_TAB_COLS shows them.
    server->execNative(QStringLiteral("UPDATE main.\"kx$TAB_COLS\" SET VIRTUAL_COLUMN = 'YES' "
                                      "WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'SALGRADE' AND COLUMN_NAME = 'HISAL'"));
    server->execNative(QStringLiteral("UPDATE main.\"kx$TAB_COLS\" SET HIDDEN_COLUMN = 'YES' "
                                      "WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'SALGRADE' AND COLUMN_NAME = 'LOSAL'"));
    server->clearLog();
    saved = kxOption;
  }
  void TearDown() override {
    kxOption = saved;
    SimDb::TearDown();
  }

  // Runs a request for the word at the caret; returns the popup (null when none).
  test::FakePopup* run(FakeEditor& e, const QString& token, int dbVer = 190000, bool dba = false) {
    e.token = token;
    ShowCodeAssist(e, nullptr, *query, QStringLiteral("SCOTT"), dbVer, dba, 10, 20);
    return e.fakePopup();
  }

  TkxOption saved;
};

QStringList head(const QStringList& l, int n) { return l.mid(0, n); }

}  // namespace

TEST_F(CodeAssist, UserAndDotListsThatUsersObjectsWithoutReservedWords) {
  FakeEditor e;
  e.reserved = {QStringLiteral("SELECT"), QStringLiteral("EMPTY_BLOB")};
  auto* p = run(e, QStringLiteral("HR."));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->columns, (QStringList{"オブジェクト名", "タイプ"}));
  EXPECT_EQ(p->widths, (std::vector<int>{150, 90}));
  EXPECT_EQ(head(p->captions, 2), (QStringList{"COUNTRIES", "REGIONS"}));  // tables first
  EXPECT_FALSE(p->kinds.contains(QStringLiteral("KEYWORD")));
  EXPECT_EQ(p->images.size(), size_t(p->captions.size()));
  EXPECT_EQ(p->images[0], 45);
  EXPECT_TRUE(p->shown);
  EXPECT_EQ(p->buffer, QString());
  EXPECT_EQ(std::make_pair(e.popupX, e.popupY), std::make_pair(10, 20));
  const auto list = logged(QStringLiteral("ORDER BY ORDER_NO, OBJECT_NAME"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].binds, (Binds{{"OWNER", "HR"}}));
}

TEST_F(CodeAssist, PrefixListsOwnObjectsThenReservedWordsFiltered) {
  FakeEditor e;
  e.reserved = {QStringLiteral("EMPTY_BLOB"), QStringLiteral("SELECT")};
  auto* p = run(e, QStringLiteral("em"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->buffer, QStringLiteral("EM"));
  const QStringList v = p->visibleCaptions();
  ASSERT_GE(v.size(), 3);
  EXPECT_EQ(v.first(), QStringLiteral("EMP"));
  EXPECT_EQ(v.last(), QStringLiteral("EMPTY_BLOB"));
  EXPECT_TRUE(v.contains(QStringLiteral("EMP_PKG")));
  EXPECT_FALSE(v.contains(QStringLiteral("SELECT")));
  EXPECT_EQ(p->kinds.last(), QStringLiteral("KEYWORD"));
  EXPECT_EQ(p->images.back(), 10);
  // No dictionary query classifies a prefix.
  EXPECT_TRUE(logged(QStringLiteral("FROM ALL_TABLES WHERE OWNER")).empty());
}

TEST_F(CodeAssist, TableAliasAndAliasOfAnotherStatementGiveTheColumns) {
  const struct {
    const char* name;
    QStringList text;
    const char* token;
  } cases[] = {
      {"table", {}, "EMP."},
      {"table in lower case", {}, "emp."},
      {"alias", {"select e. from emp e where e.sal > 0"}, "e."},
      {"alias in another statement", {"select 1 from dual;", "-- note", "select x.ename from scott.emp x"}, "x."},
      {"alias before a semicolon", {"select e. from emp e;"}, "e."},
      {"alias before a semicolon, statements after", {"select e. from emp e;", "update dept set dname = 'x';"},
       "e."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEditor e(c.text);
    auto* p = run(e, QString::fromUtf8(c.token));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->columns, (QStringList{"列名", "データ型"}));
    EXPECT_EQ(head(p->captions, 4), (QStringList{"*", "EMPNO", "ENAME", "JOB"}));
    EXPECT_EQ(head(p->kinds, 3), (QStringList{"", "NUMBER(4,0)", "VARCHAR2(10)"}));
    EXPECT_EQ(p->images[0], -1);
    EXPECT_EQ(p->images[1], 46);  // the key column
    EXPECT_EQ(p->images[2], -1);
    const auto cols = logged(QStringLiteral("FROM ALL_TAB_COLS"));
    ASSERT_EQ(cols.size(), 1u);
    EXPECT_EQ(cols[0].binds, (Binds{{"OWNER", "SCOTT"}, {"TABLENAME", "EMP"}}));
    server->clearLog();
  }
}

// Each table of a chain of ANSI joins names its alias, not just the first two.
TEST_F(CodeAssist, AliasOfEveryJoinedTableGivesItsColumns) {
  const struct {
    const char* name;
    QStringList text;
  } cases[] = {
      {"two joins",
       {"SELECT e.ENAME, s.GRADE FROM EMP e JOIN DEPT d ON d.DEPTNO = e.DEPTNO",
        "JOIN SALGRADE s ON e.SAL BETWEEN s.LOSAL AND s.HISAL"}},
      {"using", {"SELECT s. FROM EMP e JOIN DEPT d USING (DEPTNO) LEFT OUTER JOIN SALGRADE s ON e.SAL >= s.LOSAL"}},
      {"cross", {"SELECT s. FROM EMP e CROSS JOIN DEPT d CROSS JOIN SALGRADE s"}},
      {"grouped", {"SELECT s. FROM (EMP e JOIN DEPT d ON d.DEPTNO = e.DEPTNO) FULL JOIN SALGRADE s ON s.GRADE = 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEditor e(c.text);
    auto* p = run(e, QStringLiteral("s."));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->columns, (QStringList{"列名", "データ型"}));
    EXPECT_TRUE(p->captions.contains(QStringLiteral("GRADE")));
    const auto cols = logged(QStringLiteral("FROM ALL_TAB_COLS"));
    ASSERT_EQ(cols.size(), 1u);
    EXPECT_EQ(cols[0].binds, (Binds{{"OWNER", "SCOTT"}, {"TABLENAME", "SALGRADE"}}));
    server->clearLog();
  }
}

TEST_F(CodeAssist, PackageGivesItsSubProgramsAndAParameterlessProcedureIsAProcedure) {
  FakeEditor e;
  auto* p = run(e, QStringLiteral("EMP_PKG."));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->columns, (QStringList{"プログラム名", "タイプ"}));
  QStringList got;
  for (int i = 0; i < p->captions.size(); ++i)
    got << p->captions.at(i) + QLatin1Char('/') + p->kinds.at(i) + QLatin1Char('/') + QString::number(p->images[i]);
  got.sort();
  EXPECT_EQ(got, (QStringList{"HEADCOUNT/FUNCTION/52", "HIRE/PROCEDURE/51", "RESET/PROCEDURE/51"}));
}

TEST_F(CodeAssist, PackagePrefixFiltersAndASingleMatchIsInsertedAtOnce) {
  FakeEditor two;
  auto* p = run(two, QStringLiteral("emp_pkg.h"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->VisibleCount(), 2);
  EXPECT_TRUE(p->shown);
  EXPECT_TRUE(p->accepted.isEmpty());

  FakeEditor one;
  p = run(one, QStringLiteral("SCOTT.EMP_PKG.HE"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->accepted, QStringLiteral("HEADCOUNT"));
  EXPECT_FALSE(p->shown);

  FakeEditor none;
  p = run(none, QStringLiteral("EMP_PKG.Z"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->VisibleCount(), 0);
  EXPECT_TRUE(p->shown);  // an empty popup is shown and focused
}

TEST_F(CodeAssist, WordsThatNameNothingEndWithoutAPopup) {
  const char* tokens[] = {"a.b.c.d", "..", "...", "SCOTT.EMP.EMPNO.X", "NOSUCH.", "RAISE_SAL.",
                          "SCOTT.RAISE_SAL.", "EMP_PKG.HEADCOUNT."};
  for (const char* t : tokens) {
    FakeEditor e;
    EXPECT_EQ(run(e, QString::fromUtf8(t)), nullptr) << t;
  }
}

TEST_F(CodeAssist, NothingHappensWhileAPopupIsOpenOrCodeAssistIsOff) {
  FakeEditor e;
  ASSERT_TRUE(run(e, QStringLiteral("EMP.")));
  server->clearLog();
  auto* first = e.fakePopup();
  EXPECT_EQ(run(e, QStringLiteral("DEPT.")), first);
  EXPECT_TRUE(server->log().empty());
  kxOption.CodeAssist = false;
  FakeEditor off;
  EXPECT_EQ(run(off, QStringLiteral("EMP.")), nullptr);
  EXPECT_TRUE(server->log().empty());
}

TEST_F(CodeAssist, LowerCaseNamesOptionDecidesTheLookupCase) {
  FakeEditor upper;
  ASSERT_TRUE(run(upper, QStringLiteral("dept.")));
  EXPECT_EQ(logged(QStringLiteral("FROM ALL_TABLES WHERE")).front().binds,
            (Binds{{"OWNER", "SCOTT"}, {"TABLE_NAME", "DEPT"}}));
  server->clearLog();
  kxOption.UseLowerName = true;
  FakeEditor asTyped;
  EXPECT_EQ(run(asTyped, QStringLiteral("dept.")), nullptr);
  EXPECT_EQ(logged(QStringLiteral("FROM ALL_TABLES WHERE")).front().binds,
            (Binds{{"OWNER", "SCOTT"}, {"TABLE_NAME", "dept"}}));
}

TEST_F(CodeAssist, KeyMarksForTablesOfOtherSchemas) {
  for (int ver : {110000, 120100, 190000}) {
    SCOPED_TRACE(ver);
    FakeEditor e;
    auto* p = run(e, QStringLiteral("HR.REGIONS."), ver);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->captions, (QStringList{"*", "REGION_ID", "REGION_NAME"}));
    EXPECT_EQ(p->images, (std::vector<int>{-1, 46, -1}));
  }
}

TEST_F(CodeAssist, NameHoldingAQuoteReachesTheDictionaryOnlyAsBindOrLiteral) {
  for (int ver : {110000, 120100}) {
    SCOPED_TRACE(ver);
    server->clearLog();
    FakeEditor e;
    auto* p = run(e, QStringLiteral("\"O'Neil\"."), ver);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->captions, (QStringList{"*", "ID", "NOTE"}));
    EXPECT_EQ(p->images, (std::vector<int>{-1, 46, -1}));
    for (const auto& s : server->log()) {
      // Either bound, or inside a literal with the quote doubled.
      EXPECT_FALSE(s.sql.contains(QLatin1String("O'Neil"))) << s.sql.toStdString();
    }
    const auto pk = logged(QStringLiteral("CONSTRAINT_TYPE = 'P'"));
    ASSERT_EQ(pk.size(), 1u);
    if (ver >= 120100)
      EXPECT_TRUE(pk[0].sql.contains(QLatin1String("'O''Neil'")));
    else
      EXPECT_EQ(pk[0].binds, (Binds{{"OWNER", "SCOTT"}, {"NAME", "O'Neil"}}));
  }
  // A package name with a quote goes into the member lookup as a literal.
  server->clearLog();
  FakeEditor e;
  EXPECT_EQ(run(e, QStringLiteral("\"P'Q\".X."), 190000), nullptr);
  for (const auto& s : server->log()) EXPECT_FALSE(s.sql.contains(QLatin1String("P'Q"))) << s.sql.toStdString();
}

// The dictionary queries at each server-version bound, with their binds.
TEST_F(CodeAssist, QueriesByServerVersion) {
  const struct {
    int ver;
    const char* columnsFrom;
    bool charLength, hiddenFilter, pkBinds, viewBinds, subBinds;
  } cases[] = {
      {80000, "FROM ALL_TAB_COLUMNS", false, false, true, true, true},
      {90000, "FROM ALL_TAB_COLUMNS", true, false, true, true, true},
      {110000, "FROM ALL_TAB_COLS", true, true, true, true, true},
      {120100, "FROM ALL_TAB_COLS", true, true, false, false, false},
      {190000, "FROM ALL_TAB_COLS", true, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ver);
    server->clearLog();
    FakeEditor cols;
    ASSERT_TRUE(run(cols, QStringLiteral("SCOTT.EMP."), c.ver));
    const auto q = logged(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE"));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(q[0].sql.contains(QLatin1String(c.columnsFrom)));
    EXPECT_EQ(q[0].sql.contains(QLatin1String(",CHAR_LENGTH")), c.charLength);
    EXPECT_EQ(q[0].sql.contains(QLatin1String("HIDDEN_COLUMN = 'NO'")), c.hiddenFilter);
    EXPECT_EQ(q[0].binds, (Binds{{"OWNER", "SCOTT"}, {"TABLENAME", "EMP"}}));
    const auto pk = logged(QStringLiteral("CONSTRAINT_TYPE = 'P'"));
    ASSERT_EQ(pk.size(), 1u);
    if (c.pkBinds)
      EXPECT_EQ(pk[0].binds, (Binds{{"OWNER", "SCOTT"}, {"NAME", "EMP"}}));
    else
      EXPECT_TRUE(pk[0].binds.empty() && pk[0].sql.contains(QLatin1String("con.TABLE_NAME = 'EMP'")));

    // A view: looked up after the table lookup fails.
    server->clearLog();
    FakeEditor view;
    run(view, QStringLiteral("EMP_DEPT_V."), c.ver);
    // Found as a view, the name goes on to the column query.
    EXPECT_EQ(logged(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE")).size(), 1u);
    const auto v = logged(QStringLiteral("FROM ALL_VIEWS"));
    ASSERT_EQ(v.size(), 1u);
    if (c.viewBinds)
      EXPECT_EQ(v[0].binds, (Binds{{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP_DEPT_V"}}));
    else
      EXPECT_TRUE(v[0].binds.empty() && v[0].sql.contains(QLatin1String("VIEW_NAME = 'EMP_DEPT_V'")));

    server->clearLog();
    FakeEditor sub;
    ASSERT_TRUE(run(sub, QStringLiteral("EMP_PKG."), c.ver));
    const auto s = logged(QStringLiteral("SUBPGM"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0].sql.contains(QLatin1String("PACKAGE_NAME = 'EMP_PKG'")));
    if (c.subBinds)
      EXPECT_EQ(s[0].binds, (Binds{{"OWNER", "SCOTT"}}));
    else
      EXPECT_TRUE(s[0].binds.empty() && s[0].sql.contains(QLatin1String("OWNER = 'SCOTT'")));
  }
}

TEST_F(CodeAssist, ObjectListQueryByVersionAndRole) {
  const struct {
    int ver;
    bool dba;
    const char* has;
    const char* hasNot;
  } cases[] = {
      {90000, false, "FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER", "RECYCLEBIN"},
      {100000, false, "FROM USER_RECYCLEBIN", "DBA_"},
      {100000, true, "FROM DBA_RECYCLEBIN", "USER_MVIEW_LOGS"},
      {100000, false, "B.OWNER = 'SCOTT' AND A.DROPPED <> 'YES'", "ALL_CONSTRAINTS WHERE OWNER"},
      {190000, true, "FROM DBA_DB_LINKS", "ALL_DB_LINKS"},
      {190000, false, "FROM ALL_DB_LINKS", "DBA_MVIEW_LOGS"},
  };
  for (const auto& c : cases) {
    const QString sql = GetCodeAssistObjectSQL(0, c.ver, c.dba, QStringLiteral("SCOTT"));
    EXPECT_TRUE(sql.contains(QLatin1String(c.has))) << c.ver << c.has;
    EXPECT_FALSE(sql.contains(QLatin1String(c.hasNot))) << c.ver << c.hasNot;
    EXPECT_TRUE(sql.endsWith(QLatin1String("ORDER BY ORDER_NO, OBJECT_NAME")));
  }
  EXPECT_EQ(GetCodeAssistObjectSQL(1, 190000, false, QStringLiteral("SCOTT")), QString());
  EXPECT_TRUE(GetCodeAssistObjectSQL(0, 190000, false, QStringLiteral("O'X")).contains(QLatin1String("'O''X'")));
  // Each form runs on the stand-in.
  for (const auto& c : cases) {
    // The DBA_ forms need the role, as on the server.
    if (c.dba) server->grantRole(QStringLiteral("SCOTT"), QStringLiteral("DBA"));
    FakeEditor e;
    auto* p = run(e, QStringLiteral("SCOTT."), c.ver, c.dba);
    ASSERT_TRUE(p) << c.ver;
    EXPECT_TRUE(p->captions.contains(QStringLiteral("PK_EMP"))) << c.ver;
    EXPECT_TRUE(p->captions.contains(QStringLiteral("REMOTE.EXAMPLE.COM"))) << c.ver;
  }
}

TEST_F(CodeAssist, ColumnSizesFollowTheLengthSemantics) {
  server->script(QStringLiteral("V\\$NLS_PARAMETERS"),
                 db::sim::Response::rowsOf({"PARAMETER", "VALUE"}, {{"NLS_LENGTH_SEMANTICS", "CHAR"}}));
  FakeEditor e;
  auto* p = run(e, QStringLiteral("DEPT."));
  ASSERT_TRUE(p);
  const int i = int(p->captions.indexOf(QStringLiteral("DNAME")));
  ASSERT_GE(i, 0);
  EXPECT_EQ(p->kinds.at(i), QStringLiteral("VARCHAR2(14 BYTE)"));
}

TEST_F(CodeAssist, VirtualAndHiddenColumnsFromVersion11) {
  const struct {
    int ver;
    QStringList captions, kinds;
  } cases[] = {
      {110000, {"*", "GRADE", "HISAL"}, {"", "NUMBER", "VIRTUAL"}},
      // before 11g ALL_TAB_COLUMNS is read: it leaves hidden columns out, as Oracle's does
      {100000, {"*", "GRADE", "HISAL"}, {"", "NUMBER", "NUMBER"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ver);
    FakeEditor e;
    auto* p = run(e, QStringLiteral("SALGRADE."), c.ver);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->captions, c.captions);
    EXPECT_EQ(p->kinds, c.kinds);
  }
}
