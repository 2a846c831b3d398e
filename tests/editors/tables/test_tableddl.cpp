// The table editor's scripts from its model, without a window: CREATE,
// ALTER, DROP, the re-create test, the column checks, default quoting and
// the re-create plan.
#include <gtest/gtest.h>

#include <QDateTime>

#include "common/kxoption.h"
#include "editors/storage/storagehost.h"
#include "editors/tables/tableddl.h"

#include "editors/tables/table_print.h"

namespace {

using namespace kx;
using namespace kx::tables;

// key, name, type, size, not null, default, comment
using Cells = QStringList;

// Builds a model of S.T, with dbVerEx set to dbVer times 100 (190000 gives 19000000). When loaded
// is true, rows get positions 1, 2 and so on, and isNew is false, as if the table were read from
// the database. When loaded is false, positions are 0 and isNew is true. Save runs last, so an
// unedited model counts as unchanged.
TableModel makeTable(const QList<Cells>& cols, int dbVer = 190000, bool loaded = true) {
  TableModel m;
  m.ctx.dbVer = dbVer;
  m.ctx.dbVerEx = dbVer * 100;
  m.schema = "S";
  m.name = "T";
  m.isNew = !loaded;
  int pos = 0;
  for (const Cells& c : cols) m.columns.AddRow(c, loaded ? ++pos : 0);
  m.columns.Save();
  return m;
}

// sub holds, in order, the kind, the column or condition text, the state and, for some entries,
// the schema, as the tests below fill it.
TableTreeEntry entry(TableTreeRoot root, const QString& name, const QStringList& sub, int image = kTableImgConstraint) {
  TableTreeEntry e;
  e.root = root;
  e.name = name;
  e.sub = sub;
  e.image = image;
  return e;
}

// create and alter wrap the free functions so that each call returns a fresh list.
QStringList create(const TableModel& m, QStringList* warnings = nullptr) {
  QStringList s;
  GetSourceCreate(m, s, warnings);
  return s;
}
QStringList alter(const TableModel& m) {
  QStringList s;
  GetSourceAlter(m, s);
  return s;
}

// Pads to 31 characters, so a 30-character name still keeps one blank before the type.
const QString pad(const QString& name) { return name.leftJustified(31, ' '); }

// On a new table the key line comes after the columns and carries USING INDEX. The quote in the
// comment is doubled, and each statement ends with "/".
TEST(TableCreate, NewHeapTableKeyLineIsLastAndUsesIndex) {
  TableModel m = makeTable({{"1", "ID", "NUMBER", "10", "1", "", ""}, {"", "NAME", "VARCHAR2", "30", "", "", "名前"}}, 190000, false);
  m.comment = "it's";
  EXPECT_EQ(create(m), (QStringList{"CREATE TABLE S.T", "(", "    " + pad("ID") + "NUMBER(10) NOT NULL,",
                                    "    " + pad("NAME") + "VARCHAR2(30),", "    CONSTRAINT PK_T PRIMARY KEY (ID) USING INDEX",
                                    ")", "/", "COMMENT ON TABLE S.T IS 'it''s'", "/",
                                    "COMMENT ON COLUMN S.T.NAME IS '名前'", "/"}));
}

TEST(TableCreate, ExistingKeyNameDisabledCheckAndIndexOrganized) {
  // The mixed-case name is quoted, and its padding counts the quotes. The key keeps its existing
  // name SYS_C001 and gets no DISABLE, while the disabled check gets DISABLE and the enabled
  // foreign key gets nothing extra.
  TableModel m = makeTable({{"1", "ID", "NUMBER", "", "1", "", ""}, {"", "Mixed Case", "DATE", "", "", "SYSDATE", ""}});
  m.tree.entries = {entry(ttConstraint, "SYS_C001", {"PRIMARY KEY", "(ID)", "DISABLED"}),
                    entry(ttConstraint, "CK1", {"CHECK", "(ID > 0)", "DISABLED"}),
                    entry(ttConstraint, "FK1", {"FOREIGN KEY", "(ID) REFERENCES S.P (ID)", "ENABLED", "S"})};
  QStringList storageLines;
  // indexStorage is called only for the key, with its schema and constraint name. Its lines follow
  // USING INDEX, and the separating comma lands on the last of them.
  m.indexStorage = [&](const QString& schema, const QString& c, QStringList& l) {
    storageLines << schema + "." + c;
    l << "    TABLESPACE USERS";
  };
  EXPECT_EQ(create(m), (QStringList{"CREATE TABLE S.T", "(", "    " + pad("ID") + "NUMBER NOT NULL,",
                                    "    " + pad("\"Mixed Case\"") + "DATE DEFAULT SYSDATE,",
                                    "    CONSTRAINT SYS_C001 PRIMARY KEY (ID) USING INDEX", "    TABLESPACE USERS,",
                                    "    CONSTRAINT CK1 CHECK (ID > 0) DISABLE,",
                                    "    CONSTRAINT FK1 FOREIGN KEY (ID) REFERENCES S.P (ID)", ")", "/"}));
  EXPECT_EQ(storageLines, QStringList{"S.SYS_C001"});

  // Index-organized with a tablespace: the key line stands alone.
  m.storage.storageType = "索引構成表";
  m.storage.tbsNull = false;
  const QStringList iot = create(m);
  EXPECT_TRUE(iot.contains("    CONSTRAINT SYS_C001 PRIMARY KEY (ID),")) << iot.join("\n").toStdString();
}

// A name with a blank is quoted, and the key name built as PK_ plus the table name is quoted as
// well. The index entry in the tree does not count as a key.
TEST(TableCreate, KeyOfATableWithoutOneIsNamedAfterTheTableAndQuoted) {
  TableModel m = makeTable({{"1", "ID", "NUMBER", "", "1", "", ""}});
  m.name = "order items";
  m.tree.entries = {entry(ttIndex, "IX", {"NONUNIQUE INDEX", "ID", "VISIBLE", "S"}, kTableImgIndex)};
  const QStringList s = create(m);
  EXPECT_EQ(s.value(0), "CREATE TABLE S.\"order items\"");
  EXPECT_EQ(s.value(3), "    CONSTRAINT \"PK_order items\" PRIMARY KEY (ID) USING INDEX");
}

TEST(TableCreate, IdentityVirtualAndDefaults) {
  const QString ident = "GENERATED ALWAYS AS IDENTITY (START WITH 1)";
  TableModel m = makeTable({{"", "ID", "NUMBER", "", "", ident, ""},
                            {"", "CODE", "VARCHAR2", "10", "", ident, ""},
                            {"", "V", "VIRTUAL", "", "", "ID * 2", ""}},
                           120000);
  // At 120000, identity text on NUMBER is written bare as an identity clause, but on VARCHAR2 it
  // stays a DEFAULT. A VIRTUAL type becomes AS (expression) VIRTUAL.
  EXPECT_EQ(create(m).mid(2, 3), (QStringList{"    " + pad("ID") + "NUMBER " + ident + ",",
                                              "    " + pad("CODE") + "VARCHAR2(10) DEFAULT " + ident + ",",
                                              "    " + pad("V") + "AS (ID * 2) VIRTUAL"}));
  // Before 12.0 there is no identity clause; before 11.0 no virtual column.
  m.ctx.dbVer = 102000;
  // At 102000 both identity texts and the virtual expression fall back to DEFAULT.
  EXPECT_EQ(create(m).mid(2, 3), (QStringList{"    " + pad("ID") + "NUMBER DEFAULT " + ident + ",",
                                              "    " + pad("CODE") + "VARCHAR2(10) DEFAULT " + ident + ",",
                                              "    " + pad("V") + "VIRTUAL DEFAULT ID * 2"}));
}

// A 31-character name is followed by a single blank. Each double-byte character counts as two, so
// 列名 takes 4 of the 31 and 27 blanks follow.
TEST(TableCreate, LongNamesAndDoubleByteNamesArePadded) {
  const QString longName = QString(31, 'A');
  TableModel m = makeTable({{"", longName, "DATE", "", "", "", ""}, {"", "列名", "DATE", "", "", "", ""}});
  const QStringList s = create(m);
  EXPECT_EQ(s.value(2), "    " + longName + " DATE,");
  EXPECT_EQ(s.value(3), "    列名" + QString(27, ' ') + "DATE");
}

// An object table with no key and no NOT NULL gets no column list. A key adds only the constraint
// line. NOT NULL writes the padded name with no type, and blockChain adds BLOCKCHAIN.
TEST(TableCreate, ObjectTables) {
  TableModel m = makeTable({{"", "A", "NUMBER", "", "", "", ""}});
  m.typeSchema = "S";
  m.typeName = "T_OBJ";
  EXPECT_EQ(create(m), (QStringList{"CREATE TABLE S.T OF S.T_OBJ", "/"}));
  m.columns.SetCell(tgcKey, 1, "1");
  EXPECT_EQ(create(m), (QStringList{"CREATE TABLE S.T OF S.T_OBJ", "(", "    CONSTRAINT PK_T PRIMARY KEY (A) USING INDEX", ")", "/"}));
  m.columns.SetCell(tgcKey, 1, "");
  m.columns.SetCell(tgcNotNull, 1, "1");
  m.storage.blockChain = true;
  EXPECT_EQ(create(m), (QStringList{"CREATE BLOCKCHAIN TABLE S.T OF S.T_OBJ", "(", "    " + pad("A") + " NOT NULL", ")", "/"}));
}

// A copy to S.T2 writes the LOB clause (textMode is set) without the segment name and without the
// INDEX line. The check constraint never appears in the copy.
TEST(TableCreate, CopyKeepsOnlyTheKeyAndDropsSystemSegmentNames) {
  TableModel m = makeTable({{"1", "ID", "NUMBER", "", "1", "", ""}, {"", "DOC", "CLOB", "", "", "", ""}});
  m.tree.entries = {entry(ttConstraint, "PK_T", {"PRIMARY KEY", "(ID)", "ENABLED"}),
                    entry(ttConstraint, "CK1", {"CHECK", "(ID > 0)", "ENABLED"})};
  TableLob lob;
  lob.column = "DOC";
  lob.segment = "SYS_LOB0000073550C00002$$";
  lob.tablespace = "USERS";
  lob.inRow = "YES";
  lob.cache = "NO";
  lob.logging = "YES";
  lob.indexName = "SYS_IL0000073550C00002$$";
  m.lobs = {lob};
  m.ctx.textMode = true;
  m.copySchema = "S";
  m.copyTable = "T2";
  QStringList s = create(m);
  // Without copyIndex the copy has no key line at all; only NOT NULL remains on ID.
  EXPECT_EQ(s.mid(0, 5), (QStringList{"CREATE TABLE S.T2", "(", "    " + pad("ID") + "NUMBER NOT NULL,", "    " + pad("DOC") + "CLOB", ")"}));
  EXPECT_EQ(s.mid(5, 7), (QStringList{"LOB (DOC) STORE AS", "(", "    TABLESPACE USERS", "    ENABLE STORAGE IN ROW", "    NOCACHE",
                                      "    LOGGING", ")"}));
  m.copyIndex = true;
  s = create(m);
  // With copyIndex the key comes back, renamed after the target as PK_T2.
  EXPECT_EQ(s.value(4), "    CONSTRAINT PK_T2 PRIMARY KEY (ID) USING INDEX");
  EXPECT_FALSE(s.join("\n").contains("CK1"));
  // Not a copy: the segment keeps its name, quoted.
  m.copySchema.clear();
  m.copyTable.clear();
  s = create(m);
  // Without a copy target, the segment and LOB index names are written out and the check
  // constraint returns.
  EXPECT_TRUE(s.contains("LOB (DOC) STORE AS SYS_LOB0000073550C00002$$"));
  EXPECT_TRUE(s.contains("    INDEX SYS_IL0000073550C00002$$"));
  EXPECT_TRUE(s.contains("    CONSTRAINT CK1 CHECK (ID > 0)"));
}

// The unresolved foreign key is left out entirely, and a single warning names it.
TEST(TableCreate, UnresolvedForeignKeyIsLeftOutWithAWarning) {
  TableModel m = makeTable({{"", "ID", "NUMBER", "", "", "", ""}});
  TableTreeEntry fk = entry(ttConstraint, "FK_GONE", {"FOREIGN KEY", "(ID) REFERENCES ", "ENABLED", "S"});
  fk.unresolved = true;
  m.tree.entries = {fk};
  QStringList warnings;
  const QStringList s = create(m, &warnings);
  EXPECT_FALSE(s.join("\n").contains("REFERENCES"));
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains("FK_GONE"));
}

// From 210000 a LOB whose jsonType is JSON gets no LOB clause; at 190000 the clause is written.
TEST(TableCreate, JsonColumnsHaveNoLobLinesFrom21) {
  TableModel m = makeTable({{"", "J", "JSON", "", "", "", ""}}, 210000);
  m.ctx.textMode = true;
  TableLob lob;
  lob.column = "J";
  lob.segment = "SEG";
  lob.jsonType = "JSON";
  m.lobs = {lob};
  EXPECT_FALSE(create(m).join("\n").contains("LOB ("));
  m.ctx.dbVer = 190000;
  EXPECT_TRUE(create(m).join("\n").contains("LOB (J) STORE AS SEG"));
}

// PURGE is added only from 100000, even when purgeTable is set. The cascade argument adds CASCADE
// CONSTRAINTS, and a name containing a quote is quoted.
TEST(TableDrop, PurgeFromTenAndCascade) {
  TableModel m = makeTable({{"", "A", "DATE", "", "", "", ""}}, 90200);
  m.ctx.purgeTable = true;
  QStringList s;
  GetSourceDrop(m, s, false);
  EXPECT_EQ(s, (QStringList{"DROP TABLE S.T", "/"}));
  s.clear();
  m.ctx.dbVer = 100000;
  m.name = "it's";
  GetSourceDrop(m, s, true);
  EXPECT_EQ(s, (QStringList{"DROP TABLE S.\"it's\" CASCADE CONSTRAINTS PURGE", "/"}));
}

struct AlterCase {
  const char* what;
  int dbVer;
  std::function<void(TableModel&)> edit;
  QStringList expected;
};

// SetCell rows are counted from 1, so row 4 is QTY. rows.removeAt counts from 0, so index 3 is
// also QTY.
TEST(TableAlter, Cases) {
  const QList<Cells> base{{"1", "ID", "NUMBER", "10", "1", "", ""},
                          {"", "NAME", "VARCHAR2", "30", "", "", ""},
                          {"", "DOC", "CLOB", "", "", "", ""},
                          {"", "QTY", "NUMBER", "5", "", "ON NULL 0", ""}};
  const std::vector<AlterCase> cases{
      {"only the table comment", 190000, [](TableModel& m) { m.comment = "new"; },
       {"COMMENT ON TABLE S.T IS 'new'", "/"}},
      {"a new column at the end", 190000,
       [](TableModel& m) { m.columns.AddRow({"", "NOTE", "VARCHAR2", "100", "1", "'x'", ""}); },
       {"ALTER TABLE S.T", "ADD(" + pad("NOTE") + "VARCHAR2(100) DEFAULT 'x' NOT NULL)", "/"}},
      {"a CLOB made mandatory has no type", 190000, [](TableModel& m) { m.columns.SetCell(tgcNotNull, 3, "1"); },
       {"ALTER TABLE S.T", "MODIFY(" + pad("DOC") + " NOT NULL)", "/"}},
      {"a default cleared", 190000, [](TableModel& m) { m.columns.SetCell(tgcDefault, 4, ""); },
       {"ALTER TABLE S.T", "MODIFY(" + pad("QTY") + "NUMBER(5) DEFAULT NULL)", "/"}},
      {"ON NULL repeated when the size changes on 12", 120000, [](TableModel& m) { m.columns.SetCell(tgcSize, 4, "7"); },
       {"ALTER TABLE S.T", "MODIFY(" + pad("QTY") + "NUMBER(7) DEFAULT ON NULL 0)", "/"}},
      {"ON NULL not repeated on 11", 110000, [](TableModel& m) { m.columns.SetCell(tgcSize, 4, "7"); },
       {"ALTER TABLE S.T", "MODIFY(" + pad("QTY") + "NUMBER(7))", "/"}},
      {"name and type: MODIFY under the old name, then RENAME", 190000,
       [](TableModel& m) {
         // The MODIFY names the column by its old name, and the RENAME follows as a separate
         // statement.
         m.columns.SetCell(tgcName, 2, "FULL_NAME");
         m.columns.SetCell(tgcSize, 2, "60");
       },
       {"ALTER TABLE S.T", "MODIFY(" + pad("NAME") + "VARCHAR2(60))", "/", "ALTER TABLE S.T RENAME COLUMN NAME TO FULL_NAME", "/"}},
      {"no RENAME or DROP COLUMN on 9.0.1", 90001,
       [](TableModel& m) {
         // On 90001 neither the rename nor the drop is written, so the script comes out empty.
         m.columns.SetCell(tgcName, 2, "FULL_NAME");
         m.columns.rows.removeAt(3);
       },
       {}},
      {"the last column removed", 190000, [](TableModel& m) { m.columns.rows.removeAt(3); },
       {"ALTER TABLE S.T DROP COLUMN QTY", "/"}},
      {"a name emptied", 190000, [](TableModel& m) { m.columns.SetCell(tgcName, 3, ""); },
       {"ALTER TABLE S.T DROP COLUMN DOC", "/"}},
      {"a key column added to PK_T", 190000, [](TableModel& m) { m.columns.SetCell(tgcKey, 2, "1"); },
       {"ALTER TABLE S.T DROP CONSTRAINT PK_T", "/", "ALTER TABLE S.T ADD CONSTRAINT PK_T", "PRIMARY KEY (ID, NAME) ", "/"}},
      {"all key marks removed", 190000, [](TableModel& m) { m.columns.SetCell(tgcKey, 1, ""); },
       {"ALTER TABLE S.T DROP CONSTRAINT PK_T", "/"}},
      {"a 31-character name keeps one blank", 190000,
       [](TableModel& m) { m.columns.AddRow({"", QString(31, 'X'), "DATE", "", "", "", ""}); },
       {"ALTER TABLE S.T", "ADD(" + QString(31, 'X') + " DATE)", "/"}},
      {"a cleared column comment", 190000,
       [](TableModel& m) {
         // rows[1] is NAME. Save makes "c" the baseline, so clearing it counts as a change and is
         // written as IS ''.
         m.columns.rows[1].cells[tgcComment] = "c";
         m.columns.Save();
         m.columns.SetCell(tgcComment, 2, "");
       },
       {"COMMENT ON COLUMN S.T.NAME IS ''", "/"}},
  };
  // Each case starts from a fresh model with PK_T on ID, so one case's edits cannot leak into the
  // next.
  for (const AlterCase& c : cases) {
    TableModel m = makeTable(base, c.dbVer);
    m.tree.entries = {entry(ttConstraint, "PK_T", {"PRIMARY KEY", "(ID)", "ENABLED"})};
    c.edit(m);
    EXPECT_EQ(alter(m), c.expected) << c.what;
  }
}

// With no primary key in the tree, the new key is named PK_ plus the table name. The PRIMARY KEY
// line ends with a blank.
TEST(TableAlter, NewKeyWithoutOldOneIsNamedAfterTheTable) {
  TableModel m = makeTable({{"", "ID", "NUMBER", "", "", "", ""}});
  m.columns.SetCell(tgcKey, 1, "1");
  EXPECT_EQ(alter(m), (QStringList{"ALTER TABLE S.T ADD CONSTRAINT PK_T", "PRIMARY KEY (ID) ", "/"}));
}

// When compression changes, the frame's line is wrapped in its own ALTER TABLE. Turning
// compression on puts that first, then MOVE COMPRESS, then the frame's PROJECT COLUMN line, then
// the comment. Turning it off puts MOVE NOCOMPRESS first.
TEST(TableAlter, CompressionMovesAroundTheColumnStatement) {
  struct FakeFrame : IStorageFrame {
    void Init(const QString&, const QString&, bool) override {}
    StorageCheckResult Check() const override { return {}; }
    void Save() override {}
    bool IsCreate() const override { return false; }
    void GetSourceCreate(QStringList&) const override {}
    void GetSourceAlterN(QStringList& s) const override { s << (on ? "COMPRESS" : "NOCOMPRESS"); }
    void GetSourceAlterP(QStringList&) const override {}
    void GetSourceAlterE(QStringList&) const override {}
    void GetSourceAlterEPJCol(QStringList& s) const override { s << "PROJECT COLUMN ALL"; }
    void GetSourceAlterM(QStringList&, bool) const override {}
    void InitObjInf() override {}
    bool on = true;
  } frame;
  TableModel m = makeTable({{"", "ID", "NUMBER", "", "", "", ""}}, 100000);
  m.frame = &frame;
  m.storage.compressChanged = true;
  m.storage.compressChecked = true;
  m.comment = "c";
  EXPECT_EQ(alter(m), (QStringList{"ALTER TABLE S.T", "COMPRESS", "/", "ALTER TABLE S.T", "MOVE COMPRESS", "/", "PROJECT COLUMN ALL",
                                   "/", "COMMENT ON TABLE S.T IS 'c'", "/"}));
  frame.on = false;
  m.storage.compressChecked = false;
  EXPECT_EQ(alter(m).mid(0, 6), (QStringList{"ALTER TABLE S.T", "MOVE NOCOMPRESS", "/", "ALTER TABLE S.T", "NOCOMPRESS", "/"}));
}

TEST(TableAlter, OnNullWords) {
  struct C {
    const char* text;
    bool on, null;
  };
  for (const C& c : {C{"ON NULL 0", true, true}, C{"on null 0", true, true}, C{"ON\tNULL", true, true},
                     C{"ON　NULL 1", true, true}, C{"NULL", false, false}, C{" ONNULL", false, false},
                     C{"SYSDATE", false, false}, C{"X NULL", false, false}, C{"AB NULL", false, true},
                     C{"AB NULLIF", false, true}, C{"ABNULL", false, false}}) {
    // ON counts only as the first word, and tab and full-width space both separate words. NULL
    // need not end a word, since NULLIF counts, but short prefixes such as " NULL" or "X NULL" do
    // not count. Joined forms like ONNULL and ABNULL fail.
    EXPECT_EQ(HasOnNullWord(c.text, "ON"), c.on) << c.text;
    EXPECT_EQ(HasOnNullWord(c.text, "NULL"), c.null) << c.text;
  }
  EXPECT_TRUE(HasOnNullWord("ON NULL 0", "NULL"));
  EXPECT_FALSE(HasOnNullWord(" NULL", "NULL"));  // found only from the third character
  EXPECT_FALSE(HasOnNullWord("ON NULL", "OTHER"));
}

// A change forces re-creation when ALTER cannot express it: a column inserted above another, a
// swap, the first column removed, a rename on 90001, identity added from 12, or a JSON column made
// mandatory on 21. Appending columns and removing the last one stay ALTER.
TEST(TableIsCreate, Cases) {
  const QList<Cells> base{{"", "A", "NUMBER", "", "", "", ""}, {"", "B", "NUMBER", "", "", "", ""}};
  struct C {
    const char* what;
    int dbVer;
    std::function<void(TableModel&)> edit;
    bool expected;
  };
  const std::vector<C> cases{
      {"nothing changed", 190000, [](TableModel&) {}, false},
      {"one column appended", 190000, [](TableModel& m) { m.columns.AddRow({"", "C", "DATE", "", "", "", ""}); }, false},
      {"two columns appended stay ALTER", 190000,
       [](TableModel& m) {
         m.columns.AddRow({"", "C", "DATE", "", "", "", ""});
         m.columns.AddRow({"", "D", "DATE", "", "", "", ""});
       },
       false},
      {"a column inserted above an existing one", 190000,
       [](TableModel& m) { m.columns.rows.insert(1, TableColumnRow{{"", "C", "DATE", "", "", "", ""}, 0, false}); }, true},
      {"columns swapped", 190000, [](TableModel& m) { m.columns.rows.swapItemsAt(0, 1); }, true},
      {"first column removed", 190000, [](TableModel& m) { m.columns.rows.removeAt(0); }, true},
      {"last column removed", 190000, [](TableModel& m) { m.columns.rows.removeAt(1); }, false},
      {"renamed on 9.0.1", 90001, [](TableModel& m) { m.columns.SetCell(tgcName, 1, "Z"); }, true},
      {"renamed on 9.0.2", 90002, [](TableModel& m) { m.columns.SetCell(tgcName, 1, "Z"); }, false},
      {"identity added on 12", 120000,
       [](TableModel& m) { m.columns.SetCell(tgcDefault, 1, "GENERATED ALWAYS AS IDENTITY"); }, true},
      {"identity text on 11 is a default", 110000,
       [](TableModel& m) { m.columns.SetCell(tgcDefault, 1, "GENERATED ALWAYS AS IDENTITY"); }, false},
      {"a JSON column made mandatory", 210000,
       [](TableModel& m) {
         m.columns.rows[0].cells[tgcType] = "JSON";
         m.columns.Save();
         m.columns.SetCell(tgcNotNull, 1, "1");
       },
       true},
  };
  for (const C& c : cases) {
    TableModel m = makeTable(base, c.dbVer);
    c.edit(m);
    EXPECT_EQ(IsCreate(m, false), c.expected) << c.what;
  }
  // A second argument of true forces re-creation, and so does sourcePageShown.
  TableModel m = makeTable(base);
  EXPECT_TRUE(IsCreate(m, true));
  m.ctx.sourcePageShown = true;
  EXPECT_TRUE(IsCreate(m, false));
}

// CheckColumns stops at the first bad cell and reports its column and its row counted from 1. A
// row holding only a comment fails as "no columns". RAW needs a size; CLOB does not.
TEST(TableChecks, ColumnChecks) {
  struct C {
    QList<Cells> rows;
    QString message;
    int col, row;
  };
  const std::vector<C> cases{
      {{{"", "", "NUMBER", "", "", "", ""}}, "列の名前を指定して下さい。", tgcName, 1},
      {{{"", "A", "NUMBER", "", "", "", ""}, {"", "B", "", "", "", "", ""}}, "列の型を指定して下さい。", tgcType, 2},
      {{{"", "A", "RAW", "", "", "", ""}}, "列の長さを指定して下さい。", tgcSize, 1},
      {{{"", "", "", "", "", "", "c"}}, "項目列を１つ以上指定して下さい。", -1, -1},
      {{{"", "A", "CLOB", "", "", "", ""}}, "", -1, -1},
  };
  for (const C& c : cases) {
    TableModel m = makeTable(c.rows);
    const TableCheck r = CheckColumns(m.columns);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.ok, c.message.isEmpty());
    if (!r.ok) {
      EXPECT_EQ(r.col, c.col);
      EXPECT_EQ(r.row, c.row);
    }
  }
}

// Number literals stay bare, text already in quotes stays as is, and other text is quoted with
// inner quotes doubled, so SYSDATE becomes 'SYSDATE'. ON NULL stays bare at 120000 but is quoted
// at 110000. Identity stays bare, and an empty default stays empty.
TEST(TableCompile, DefaultQuoting) {
  struct C {
    const char* type;
    const char* text;
    int dbVer;
    const char* expected;
  };
  for (const C& c : {C{"DATE", "SYSDATE", 190000, "'SYSDATE'"}, C{"NUMBER", "0", 190000, "0"}, C{"NUMBER", "-1.5", 190000, "-1.5"},
                     C{"CHAR", "'A'", 190000, "'A'"}, C{"NUMBER", "ON NULL 0", 120000, "ON NULL 0"},
                     C{"NUMBER", "ON NULL 0", 110000, "'ON NULL 0'"}, C{"VARCHAR2", "it's", 190000, "'it''s'"},
                     C{"NUMBER", "GENERATED ALWAYS AS IDENTITY", 190000, "GENERATED ALWAYS AS IDENTITY"},
                     C{"VARCHAR2", "", 190000, ""}}) {
    TableModel m = makeTable({{"", "A", c.type, "", "", c.text, ""}}, c.dbVer);
    QuoteDefaults(m.columns, c.dbVer);
    EXPECT_EQ(m.columns.Cell(tgcDefault, 1), c.expected) << c.text;
  }
}

TEST(TableCompile, BackupName) {
  // The name gets an underscore and then month, day, hour, minute and second. A 19-character name
  // gives 19 + 1 + 10 = 30 characters.
  EXPECT_EQ(BackupTableName("ORDERS", QDateTime(QDate(2026, 2, 3), QTime(14, 5, 9))), "ORDERS_0203140509");
  EXPECT_EQ(BackupTableName(QString(19, 'T'), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))).size(), 30);
}

// Every name is quoted with inner quotes doubled. columnMap fills new columns from old ones by
// position: ID from ID and "New Name" from OLD. GONE, at a position with no row, is left out.
// Split at "/", the backup is block 0, the INSERT block 3 and the COMMIT block 4.
TEST(TableCompile, RecreatePlanKeepsTheRowsAndQuotesEveryName) {
  TableModel m = makeTable({{"1", "ID", "NUMBER", "", "1", "", ""}, {"", "New Name", "VARCHAR2", "10", "", "", ""}});
  m.schema = "Sch";
  m.name = "T\"x";
  TableRecreateInput in;
  in.backup = true;
  in.cascade = true;
  in.backupName = "T\"x_0203140509";
  in.columnMap = TableColumnMap(m.columns, {{"ID", 1}, {"OLD", 2}, {"GONE", 3}});
  in.createScript = {"CREATE TABLE X", "/"};
  in.restoreScript = {"CREATE INDEX I ON X (ID)", "/"};
  const TableRecreatePlan p = PlanRecreate(m, in);
  EXPECT_EQ(p.script, (QStringList{"CREATE TABLE \"Sch\".\"T\"\"x_0203140509\"", "  AS SELECT * FROM \"Sch\".\"T\"\"x\"", "/",
                                   "DROP TABLE \"Sch\".\"T\"\"x\" CASCADE CONSTRAINTS", "/", "CREATE TABLE X", "/",
                                   "INSERT INTO \"Sch\".\"T\"\"x\"", "  (ID, \"New Name\")",
                                   "  SELECT ID, OLD FROM \"Sch\".\"T\"\"x_0203140509\"", "/", "COMMIT", "/",
                                   "CREATE INDEX I ON X (ID)", "/"}));
  const QStringList blocks = TableScriptBlocks(p.script);
  EXPECT_EQ(blocks.indexOf(p.backupBlock), 0);
  EXPECT_EQ(blocks.indexOf(p.insertBlock), 3);
  EXPECT_EQ(blocks.indexOf(p.commitBlock), 4);
}

TEST(TableCompile, GrantsAreGivenBackPerColumnToo) {
  const QList<TableGrant> g{{"ALLEN", "SELECT", "", true},
                            {"PUBLIC", "UPDATE", "OLD", false},
                            {"WARD", "UPDATE", "GONE", false},
                            {"o'brien", "INSERT", "", false}};
  // A true flag adds WITH GRANT OPTION. A column grant uses the new name from the map, quoted, and
  // one whose column is not in the map is dropped. A lower-case grantee is quoted.
  EXPECT_EQ(TableGrantScript(g, "S", "T", {{"OLD", "New Name"}}),
            (QStringList{"GRANT SELECT ON S.T TO ALLEN WITH GRANT OPTION", "/", "GRANT UPDATE (\"New Name\") ON S.T TO PUBLIC", "/",
                         "GRANT INSERT ON S.T TO \"o'brien\"", "/"}));
}

}  // namespace
