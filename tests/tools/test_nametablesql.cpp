// The script name table's statements and option entries, and the stored
// output path of the script options.
#include <gtest/gtest.h>

#include "tools/nametablesql.h"
#include "tools/scriptoption.h"

using namespace kx::tools;

namespace {

TEST(NameTableSql, CreateAndFill) {
  EXPECT_EQ(NameTableCreateSQL("SCOTT", "KX_NAMES"),
            "CREATE TABLE SCOTT.KX_NAMES(  OWNER       VARCHAR2(255),  OBJECT_NAME VARCHAR2(255),  OBJECT_TYPE "
            "VARCHAR2(255),  SCRIPT_NAME VARCHAR2(255))");
  // A name that is not a plain identifier, such as one with a space, is wrapped in double quotes
  // after the schema, while KX_NAMES above goes in bare.
  EXPECT_TRUE(NameTableCreateSQL("SCOTT", "my names").startsWith("CREATE TABLE SCOTT.\"my names\"(  OWNER "));
  // With false the cursor reads the session's own objects and takes OWNER from USER; with true it
  // reads ALL_OBJECTS with their real owners. Either way the block is ten lines long and carries
  // no "/" line to run it.
  const QStringList own = NameTableFillBlock("SCOTT", "KX_NAMES", false);
  ASSERT_EQ(own.size(), 10);
  // The owner is the session user as the server names it, never the typed logon.
  EXPECT_EQ(own[1], "  CURSOR CDATA IS SELECT USER OWNER, OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS WHERE "
                    "INSTR(OBJECT_TYPE, 'PARTITION') = 0;");
  EXPECT_EQ(own[5], "      INSERT INTO SCOTT.KX_NAMES");
  // The script name is built in SQL by concatenation, so an object EMP gets EMP.SQL.
  EXPECT_EQ(own[6], "        VALUES(RDATA.OWNER, RDATA.OBJECT_NAME, RDATA.OBJECT_TYPE, RDATA.OBJECT_NAME || '.SQL');");
  EXPECT_EQ(NameTableFillBlock("SCOTT", "KX_NAMES", true)[1],
            "  CURSOR CDATA IS SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE INSTR(OBJECT_TYPE, "
            "'PARTITION') = 0;");
  EXPECT_FALSE(own.contains("/"));
}

TEST(NameTableSql, EntriesAndNames) {
  struct Split {
    const char* entry;
    const char* schema;
    const char* name;
  } splits[] = {
      {"SCOTT.KX_NAMES", "SCOTT", "KX_NAMES"},
      {"\"My.Schema\".\"a \"\"b\"\"\"", "My.Schema", "a \"b\""},
      {"KX_NAMES", "", "KX_NAMES"},
      {"", "", ""},
  };
  for (const Split& s : splits) {
    SCOPED_TRACE(s.entry);
    // A split happens only at a dot outside quotes. Quoted parts lose their quotes and a doubled
    // quote becomes one, so "a ""b""" gives a "b". A bare name gives an empty schema.
    const auto [schema, name] = SplitNameTableEntry(QString::fromUtf8(s.entry));
    EXPECT_EQ(schema, QString::fromUtf8(s.schema));
    EXPECT_EQ(name, QString::fromUtf8(s.name));
  }
  struct Valid {
    const char* text;
    bool ok;
  } valid[] = {
      {"KX_NAMES", true},          {"scott.kx_names", true},   {"\"My T\".\"x\"", true},
      {"SCOTT.T WHERE 1=0", false}, {"T; DROP TABLE X", false}, {"A.B.C", false},
      {"T--", false},              {"", false},                {"1T", false},
  };
  for (const Valid& v : valid) {
    SCOPED_TRACE(v.text);
    // Only one or two identifier parts pass; trailing SQL, a third part, a comment marker, empty
    // text or a leading digit are refused.
    EXPECT_EQ(IsValidNameTableText(QString::fromUtf8(v.text)), v.ok);
  }
  // Entries are "DB=schema.table" strings. Setting a database's value replaces it in place, blank
  // text removes the entry, and an unknown database reads as empty.
  QStringList entries{"DB1=A.T", "DB2=B.T"};
  SetNameTableOf(entries, "DB1", "SCOTT.KX_NAMES");
  EXPECT_EQ(NameTableOf(entries, "DB1"), "SCOTT.KX_NAMES");
  EXPECT_EQ(NameTableOf(entries, "DB2"), "B.T");
  SetNameTableOf(entries, "DB2", "  ");
  EXPECT_EQ(entries, QStringList{"DB1=SCOTT.KX_NAMES"});
  EXPECT_EQ(NameTableOf(entries, "DB3"), "");
}

TEST(ScriptOptionPath, FolderOrFileAsStored) {
  struct Case {
    const char* text;
    bool one;
    const char* stored;
  } cases[] = {
      {"", false, ""},  // the default folder, never a bare separator
      {"  ", false, ""},
      {"/tmp/out", false, "/tmp/out/"},
      {"/tmp/out/", false, "/tmp/out/"},
      {"/tmp/all.sql", true, "/tmp/all.sql"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // In folder mode a trailing separator is added unless the text is empty or blank; in
    // single-file mode the text is stored as given.
    EXPECT_EQ(StoredScriptPath(c.text, c.one), c.stored);
  }
}

}  // namespace
