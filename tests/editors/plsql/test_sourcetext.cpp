// The source editor's text logic without a window: stored rows to the
// statement that recreates the program, skeletons, renaming a new program,
// error entries and where they point, DROP and file names.
#include <gtest/gtest.h>

#include "editors/objects/objed_fixture.h"  // PrintTo of QStringList

#include <QStringList>

#include "common/kxoption.h"
#include "common/objtypes.h"
#include "editors/plsql/sourcetext.h"


namespace {

using namespace kx;
using namespace kx::plsql;

// One row of the table below: `what` is printed when the case fails, `type` is an ot* object-type
// constant, `name` is the stored object name, `rows` are the stored source lines (each but the
// last may keep its trailing newline) and `expected` is every statement line SourceStatement must
// return, ending in a lone "/".
struct LoadCase {
  const char* what;
  int type;
  QString name;
  QStringList rows;
  QStringList expected;
};

TEST(SourceStatement, StoredRowsBecomeOneCreateOrReplace) {
  // The global option is set here so the expected case of names does not depend on what an earlier
  // test left in kxOption.
  kxOption.UseLowerName = false;
  const QList<LoadCase> cases = {
      {"blanks between keyword and name shrink to one, stored case kept",
       otProcedure,
       "PROC1",
       {"procedure   proc1(a number) is\n", "begin\n", "  null;\n", "end;"},
       {"CREATE OR REPLACE procedure APP.proc1(a number) is", "begin", "  null;", "end;", "/"}},
      {"package body: BODY once, right before the qualifier",
       otPackageBody,
       "PKG1",
       {"PACKAGE BODY pkg1 IS\n", "END;\n"},
       {"CREATE OR REPLACE PACKAGE BODY APP.pkg1 IS", "END;", "/"}},
      {"the blanks the server leaves where the qualifier stood",
       otFunction,
       "F1",
       {"FUNCTION     F1 RETURN NUMBER IS\n", "BEGIN RETURN 1; END;"},
       {"CREATE OR REPLACE FUNCTION APP.F1 RETURN NUMBER IS", "BEGIN RETURN 1; END;", "/"}},
      {"a qualifier kept as typed is replaced, not doubled",
       otPackage,
       "PKG1",
       {"PACKAGE app.PKG1 IS\n", "END;"},
       {"CREATE OR REPLACE PACKAGE APP.PKG1 IS", "END;", "/"}},
      {"keyword alone on line 1: the name's line is the header",
       otProcedure,
       "PROC1",
       {"PROCEDURE\n", "    proc1 IS\n", "BEGIN NULL; END;"},
       {"CREATE OR REPLACE PROCEDURE", " APP.proc1 IS", "BEGIN NULL; END;", "/"}},
      {"a quoted lower-case name keeps its case and quotes",
       otProcedure,
       "proc1",
       {"procedure \"proc1\" is\n", "begin null; end;"},
       {"CREATE OR REPLACE procedure APP.\"proc1\" is", "begin null; end;", "/"}},
      {"Java source: a header line of its own in front",
       otJavaSource,
       "Hello",
       {"public class Hello {\n", "}"},
       {"CREATE OR REPLACE JAVA SOURCE NAMED APP.\"Hello\" AS", "public class Hello {", "}", "/"}},
      {"one-line program: blanks inside a literal stay",
       otProcedure,
       "P1",
       {"procedure p1 is begin dbms_output.put_line('a    b'); end;"},
       {"CREATE OR REPLACE procedure APP.p1 is begin dbms_output.put_line('a    b'); end;", "/"}},
      {"a body named B: BODY is not taken for the name",
       otPackageBody,
       "B",
       {"PACKAGE BODY B IS\n", "END;"},
       {"CREATE OR REPLACE PACKAGE BODY APP.B IS", "END;", "/"}},
      {"a type body named Y",
       otTypeBody,
       "Y",
       {"TYPE BODY Y AS\n", "END;"},
       {"CREATE OR REPLACE TYPE BODY APP.Y AS", "END;", "/"}},
      {"a package body that is itself called BODY",
       otPackageBody,
       "BODY",
       {"PACKAGE BODY     BODY IS\n", "END;"},
       {"CREATE OR REPLACE PACKAGE BODY APP.BODY IS", "END;", "/"}},
      {"the name inside a longer word is not the name",
       otProcedure,
       "P",
       {"PROCEDURE P(PP NUMBER) IS\n", "BEGIN NULL; END;"},
       {"CREATE OR REPLACE PROCEDURE APP.P(PP NUMBER) IS", "BEGIN NULL; END;", "/"}},
  };
  // Every case loads into schema "APP" with qualifier "APP.", so each expected header shows the
  // qualifier glued to the name. For example, "procedure   proc1(a number) is\n" becomes "CREATE
  // OR REPLACE procedure APP.proc1(a number) is": the run of blanks shrinks to one, the stored
  // case stays and the newline is dropped.
  for (const LoadCase& c : cases) {
    SourceLoad load;
    load.objType = c.type;
    load.schema = "APP";
    load.name = c.name;
    // The qualifier is the exact text put in front of the name. A typed "app." is replaced by it,
    // not doubled, and a lone keyword line moves it onto the line that holds the name.
    load.qualifier = "APP.";
    // `what` is streamed into the failure message so a broken case can be named.
    EXPECT_EQ(SourceStatement(c.rows, load), c.expected) << c.what;
  }
}

// With an empty qualifier and normaliseHeader false, the header keeps its two blanks. Only "CREATE
// OR REPLACE " is put in front, the newline is dropped and "/" is added.
TEST(SourceStatement, ScriptWithoutOwnerLeavesTheHeaderAlone) {
  SourceLoad load;
  load.objType = otProcedure;
  load.schema = "SCOTT";
  load.name = "P1";
  load.qualifier = "";
  load.normaliseHeader = false;
  EXPECT_EQ(SourceStatement({"PROCEDURE  P1 IS\n", "BEGIN NULL; END;"}, load),
            (QStringList{"CREATE OR REPLACE PROCEDURE  P1 IS", "BEGIN NULL; END;", "/"}));
}

// Each type must give exactly these lines for schema "APP" and name "P1". The comparison is line
// for line, so a changed skeleton string fails its case here.
TEST(SourceSkeleton, EachTypeStartsFromItsSkeleton) {
  struct Case {
    int type;
    QStringList lines;
  };
  const QList<Case> cases = {
      {otProcedure, {"CREATE PROCEDURE APP.P1 /* (引数, 引数...) */", "IS", "BEGIN", "  NULL;", "END P1;"}},
      {otFunction,
       {"CREATE FUNCTION APP.P1 /* (引数, 引数...) */", "RETURN -- 戻り値のデータ型", "IS", "BEGIN", "  NULL;",
        "END P1;"}},
      {otPackage,
       {"CREATE PACKAGE APP.P1", "IS", "  -- グローバル変数宣言", "  /* 変数名 データ型; */", "  -- プロシージャ、関数宣言",
        "  /* PROCEDURE 名前(引数...); */", "  /* FUNCTION  名前(引数...) RETURN データ型; */", "END P1;"}},
      {otPackageBody, {"CREATE PACKAGE BODY APP.P1", "IS", "END P1;"}},
      {otType,
       {"CREATE TYPE APP.P1", "-- オブジェクト型の場合", "AS OBJECT (", "  属性名 データ型,",
        "  MEMBER PROCEDURE 名前(引数...),", "  MEMBER FUNCTION 名前(引数...) RETURN データ型", ")",
        "-- テーブル型の場合", "AS TABLE OF データ型", "-- 配列型の場合", "AS VARRAY( 最大要素数 ) OF データ型"}},
      {otTypeBody, {"CREATE TYPE BODY APP.P1 AS", "END;"}},
      {otJavaSource,
       {"CREATE JAVA SOURCE NAMED APP.P1", "-- 外部ファイル読み込みの場合", "USING BFILE(ディレクトリ名, 'ファイル名');",
        "-- 直接記述の場合", "AS", "public class クラス名 {};"}},
  };
  // The numeric type is streamed with a failure so the skeleton that differs can be identified.
  for (const Case& c : cases) EXPECT_EQ(SourceSkeleton(c.type, "APP", "P1"), c.lines) << c.type;
}

TEST(SourceSkeleton, NamingAndRenamingANewProgram) {
  // The schema box left before a name was typed.
  QStringList lines = SourceSkeleton(otProcedure, "APP", "");
  // An empty name leaves "APP." followed straight by the blank before the comment, and it leaves
  // "END ;" with a lone blank.
  EXPECT_EQ(lines.first(), "CREATE PROCEDURE APP. /* (引数, 引数...) */");
  EXPECT_EQ(lines.last(), "END ;");
  // Renaming from "" to "P1" fills only the header. The END line keeps its blank, as the next
  // check shows.
  EXPECT_TRUE(RenameNameInText(lines, otProcedure, "", "P1"));
  EXPECT_EQ(lines.first(), "CREATE PROCEDURE APP.P1 /* (引数, 引数...) */");
  EXPECT_EQ(lines.last(), "END ;");

  lines = SourceSkeleton(otProcedure, "APP", "P1");
  EXPECT_TRUE(RenameNameInText(lines, otProcedure, "P1", "P2"));
  // From a real name, both the header and the END line take the new name.
  EXPECT_EQ(lines, (QStringList{"CREATE PROCEDURE APP.P2 /* (引数, 引数...) */", "IS", "BEGIN", "  NULL;", "END P2;"}));
  // Only the schema prefix of the header changes, here from APP to SCOTT.
  EXPECT_TRUE(RenameSchemaInText(lines, "APP", "SCOTT"));
  EXPECT_EQ(lines.first(), "CREATE PROCEDURE SCOTT.P2 /* (引数, 引数...) */");

  // Types carry no name after END; a name no line holds changes nothing.
  lines = SourceSkeleton(otTypeBody, "APP", "T1");
  EXPECT_TRUE(RenameNameInText(lines, otTypeBody, "T1", "T2"));
  EXPECT_EQ(lines, (QStringList{"CREATE TYPE BODY APP.T2 AS", "END;"}));
  // An old name that no line holds gives false and leaves every line untouched.
  EXPECT_FALSE(RenameNameInText(lines, otTypeBody, "NOPE", "T3"));
  EXPECT_EQ(lines, (QStringList{"CREATE TYPE BODY APP.T2 AS", "END;"}));
}

TEST(CompileErrors, EntriesAndWhereTheyPoint) {
  // An entry is formatted as "row,col:text" with no blanks.
  EXPECT_EQ(ErrorEntry({12, 5, "PLS-00201: identifier 'X' must be declared"}),
            "12,5:PLS-00201: identifier 'X' must be declared");
  // Only the SQL variant of "Statement ignored" counts as a listed error.
  EXPECT_FALSE(IsListedError("PL/SQL: Statement ignored"));
  EXPECT_TRUE(IsListedError("PL/SQL: SQL Statement ignored"));

  const QStringList text = {"CREATE OR REPLACE PROCEDURE APP.P1 IS", "BEGIN", "  x := 12345678901234567;", "END;",
                            "/"};
  ASSERT_EQ(text[2].size(), 25);
  // `row` and `col` are the zero-based point ErrorTarget must return for `entry`.
  struct Case {
    QString entry;
    int row, col;
  };
  // Entry positions are one-based: "3,3" points at row 2, col 2. Row 1000 is clamped to the last
  // line (index 4) at col 0. Column 500 is clamped to the line length, 25. "0,0" and non-numeric
  // positions give 0,0. Blanks around the numbers are tolerated, and later colons stay in the
  // text, so " 2 , 4 " gives 1,3.
  const QList<Case> cases = {
      {"3,3:PLS-00201: identifier 'X' must be declared", 2, 2},
      {"1000,5:PLS-00103: Encountered the symbol", 4, 0},  // beyond the text: last line
      {"3,500:PLS-00103: Encountered the symbol", 2, 25},  // beyond the line: its end
      {"0,0:x", 0, 0},
      {"abc,def:x", 0, 0},
      {" 2 , 4 :PLS-00103: a, b: c", 1, 3},
  };
  for (const Case& c : cases) {
    const TextPoint t = ErrorTarget(c.entry, text);
    EXPECT_EQ(t.row, c.row) << c.entry.toStdString();
    EXPECT_EQ(t.col, c.col) << c.entry.toStdString();
  }
}

TEST(SourceDrop, StatementsByType) {
  // The global option is reset as in the load test so that name case is fixed.
  kxOption.UseLowerName = false;
  struct Case {
    int type;
    QString name;
    bool force;
    QString sql;
  };
  // FORCE is added only for otType; a type body ignores the flag. Names that are not plain
  // upper-case words ("Hello", "P 1") come out double-quoted.
  const QList<Case> cases = {
      {otType, "T", true, "DROP TYPE APP.T FORCE"},
      {otType, "T", false, "DROP TYPE APP.T"},
      {otTypeBody, "T", true, "DROP TYPE BODY APP.T"},
      {otPackageBody, "PKG1", false, "DROP PACKAGE BODY APP.PKG1"},
      {otJavaSource, "Hello", false, "DROP JAVA SOURCE APP.\"Hello\""},
      {otProcedure, "P 1", false, "DROP PROCEDURE APP.\"P 1\""},
  };
  for (const Case& c : cases) EXPECT_EQ(SourceDropStatement(c.type, "APP", c.name, c.force), c.sql);
}

}  // namespace
