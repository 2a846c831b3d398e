// The classic import's dump scan, user mappings and parameter file.
#include <gtest/gtest.h>

#include <QBuffer>

#include "datamove/impdata.h"

using namespace kx::datamove;

namespace {

QByteArray dumpBytes() {
  QByteArray d;
  d += QByteArray("\x03\x01", 2) + "EXPORT:V19.00.00\nDSCOTT\nRUSERS\n";
  d += QByteArray(200, '\0');
  d += "\nCONNECT SCOTT\n";
  d += "TABLE \"EMP\"\n";  // the line feed of the CONNECT line starts it
  d += "\nTABLE \"MixedT\"\nINSERT INTO ...\n";
  d += "\nCONNECT HR\n\nTABLE \"EMP\"\n\nTABLE \"emp\"\n";
  return d;
}

TEST(ClassicDumpScan, UsersAndTablesInOrder) {
  QByteArray d = dumpBytes();
  QBuffer b(&d);
  b.open(QIODevice::ReadOnly);
  const DumpContent c = ScanClassicDump(b);
  EXPECT_EQ(c.users, (QStringList{"SCOTT", "HR"}));
  // The same table under two users: two entries; a name differing only in case counts once.
  EXPECT_EQ(c.tables, (QStringList{"SCOTT.EMP", "SCOTT.MixedT", "HR.EMP"}));
}

TEST(ClassicDumpScan, NamesAcrossBlockBordersAreKept) {
  // Each name line is placed so that a 32 KiB border cuts it, at every offset of a short span.
  for (int cut = 1; cut < 20; ++cut) {
    QByteArray d("\nDSCOTT\n");
    d += QByteArray(32768 - d.size() - cut, 'x');
    d += "\nTABLE \"LONG_TABLE_NAME_OVER_THE_BORDER\"\n";
    d += QByteArray(32768 - cut - 3, 'y');
    d += "\nCONNECT SOMEONE_ELSE\n\nTABLE T2\n";
    QBuffer b(&d);
    b.open(QIODevice::ReadOnly);
    const DumpContent c = ScanClassicDump(b);
    EXPECT_EQ(c.users, (QStringList{"SCOTT", "SOMEONE_ELSE"})) << cut;
    EXPECT_EQ(c.tables, (QStringList{"SCOTT.LONG_TABLE_NAME_OVER_THE_BORDER", "SOMEONE_ELSE.T2"})) << cut;
  }
}

TEST(ClassicDumpScan, WithoutHeaderTablesHaveNoOwnerAndEscapeStops) {
  QByteArray d("junk\nTABLE \"A\"\n");
  QBuffer b(&d);
  b.open(QIODevice::ReadOnly);
  EXPECT_EQ(ScanClassicDump(b).tables, (QStringList{".A"}));
  QBuffer b2(&d);
  b2.open(QIODevice::ReadOnly);
  EXPECT_TRUE(ScanClassicDump(b2, [] { return true; }).tables.isEmpty());
}

TEST(ImportMappings, AddReplaceAndRead) {
  QStringList lines;
  AddMapping(lines, QStringLiteral("SCOTT"), QString());
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0], QStringLiteral("SCOTT                          \u2192 SCOTT"));
  AddMapping(lines, QStringLiteral("SCOTT"), QStringLiteral("HR"));
  EXPECT_EQ(lines, (QStringList{QStringLiteral("SCOTT                          \u2192 HR")}));
  EXPECT_EQ(MappingSource(lines[0]), QStringLiteral("SCOTT"));
  EXPECT_EQ(MappingTarget(lines[0]), QStringLiteral("HR"));
  QStringList owners, tables;
  ChooseTables({"SCOTT.EMP", "HR.EMP", "HR.JOBS", "scott.DEPT"}, &owners, &tables);
  EXPECT_EQ(owners, (QStringList{"SCOTT", "HR"}));
  EXPECT_EQ(tables, (QStringList{"EMP", "JOBS", "DEPT"}));
  // imp takes TABLES for every FROMUSER: HR.DEPT would come along with SCOTT.DEPT.
  EXPECT_EQ(AlsoImportedTables({"SCOTT.EMP", "SCOTT.DEPT", "HR.EMP", "HR.DEPT"}, {"SCOTT", "HR"}, {"EMP", "DEPT"},
                               {"SCOTT.EMP", "HR.EMP", "SCOTT.DEPT"}),
            (QStringList{"HR.DEPT"}));
}

TEST(ImpParameterFile, TablesOfOneUser) {
  ImpSettings s;
  s.mode = 2;
  s.impFile = QStringLiteral("EXPDAT.DMP");
  s.bufSize = QStringLiteral("4096");
  s.recSize = QStringLiteral("1024");
  s.userLines = {MappingLine(QStringLiteral("SCOTT"), QStringLiteral("SCOTT"))};
  s.tableLines = {QStringLiteral("DEPT"), QStringLiteral("EMP")};
  s.indexFile = QStringLiteral("   ");
  EXPECT_EQ(ImpParameterLines(s, false),
            (QStringList{"FILE=\"EXPDAT.DMP\"", "BUFFER=4096", "RECORDLENGTH=1024", "GRANTS=Y", "INDEXES=Y", "ROWS=Y",
                         "CONSTRAINTS=Y", "IGNORE=N", "COMMIT=N", "DESTROY=N", "FROMUSER=(", "\"SCOTT\"", ")",
                         "TOUSER=(", "\"SCOTT\"", ")", "TABLES=(", "\"DEPT\",", "\"EMP\"", ")"}));
  s.tableLines = {QStringLiteral("SCOTT.Emp")};
  s.incType = 1;
  s.indexFile = QStringLiteral("/tmp/idx.sql");
  const QStringList l = ImpParameterLines(s, true);
  EXPECT_TRUE(l.contains(QStringLiteral("INCTYPE=RESTORE")));
  EXPECT_TRUE(l.contains(QStringLiteral("INDEXFILE=\"/tmp/idx.sql\"")));
  EXPECT_EQ(l.mid(l.indexOf(QStringLiteral("TABLES=("))), (QStringList{"TABLES=(", "\\\"SCOTT\\\".\\\"Emp\\\"", ")"}));
  s.mode = 0;
  EXPECT_EQ(ImpParameterLines(s, false).last(), QStringLiteral("FULL=Y"));
}

}  // namespace

namespace {

TEST(ImpdpParameterFile, SchemaMappedWithReplace) {
  ImpdpSettings s;
  s.mode = 1;
  s.dirObj = QStringLiteral("DATA_PUMP_DIR");
  s.file = QStringLiteral("EXPDPDAT.DMP");
  s.userLines = {MappingLine(QStringLiteral("SCOTT"), QStringLiteral("HR"))};
  s.existsAction = true;
  s.existsItem = 3;
  EXPECT_EQ(ImpdpParameterLines(s, false),
            (QStringList{"DUMPFILE=\"DATA_PUMP_DIR:EXPDPDAT.DMP\"", "NOLOGFILE=YES", "CONTENT=ALL",
                         "TABLE_EXISTS_ACTION=REPLACE", "REUSE_DATAFILES=N", "REMAP_SCHEMA=SCOTT:HR"}));
  // Tables keep their owner; with lower-case names each part is quoted.
  s.mode = 2;
  s.existsAction = false;
  s.tableLines = {QStringLiteral("SCOTT.EMP"), QStringLiteral("SCOTT.Dept")};
  s.skipErrors = true;
  s.log = true;
  s.logDirObj = QStringLiteral("LOGS");
  s.logFile = QStringLiteral("IMPDP.LOG");
  const QStringList l = ImpdpParameterLines(s, true);
  EXPECT_EQ(l.value(1), QStringLiteral("LOGFILE=\"LOGS:IMPDP.LOG\""));
  EXPECT_TRUE(l.contains(QStringLiteral("REMAP_SCHEMA=\\\"SCOTT\\\":\\\"HR\\\"")));
  EXPECT_TRUE(l.contains(QStringLiteral("DATA_OPTIONS=CONTINUE_LOAD_ON_FORMAT_ERROR")));
  EXPECT_EQ(l.mid(l.indexOf(QStringLiteral("TABLES=("))),
            (QStringList{"TABLES=(", "\\\"SCOTT\\\".\\\"EMP\\\",", "\\\"SCOTT\\\".\\\"Dept\\\"", ")"}));
  s.mode = 0;
  const QStringList full = ImpdpParameterLines(s, false);
  EXPECT_TRUE(full.contains(QStringLiteral("FULL=Y")));
  EXPECT_FALSE(full.join('\n').contains(QLatin1String("REMAP_SCHEMA")));
  EXPECT_FALSE(full.join('\n').contains(QLatin1String("TABLES")));
}

TEST(DataPumpListing, CreateTableNames) {
  EXPECT_EQ(CreateTableName(QStringLiteral("\"SCOTT\".\"EMP\" (")), QStringLiteral("SCOTT.EMP"));
  EXPECT_EQ(CreateTableName(QStringLiteral("\"HR\".\"Mixed T\" (")), QStringLiteral("HR.Mixed T"));
  EXPECT_EQ(CreateTableName(QStringLiteral("EMP (")), QString());
  EXPECT_EQ(ListingSqlFileName(QStringLiteral("EXPDPDAT.DMP"), {}), QStringLiteral("EXPDPDAT.SQL"));
  EXPECT_EQ(ListingSqlFileName(QStringLiteral("NODOT"), {}), QStringLiteral("NODOT.SQL"));
  const QStringList taken{"EXPDPDAT.SQL", "EXPDPDAT_1.SQL"};
  EXPECT_EQ(ListingSqlFileName(QStringLiteral("EXPDPDAT.DMP"), [&](const QString& n) { return taken.contains(n); }),
            QStringLiteral("EXPDPDAT_2.SQL"));
}

TEST(DataPumpListing, SqlFileAcrossBlockBorders) {
  for (int cut = 1; cut < 30; cut += 3) {
    QByteArray d("-- CONNECT SYSTEM\n");
    d += QByteArray(32768 - d.size() - cut, '-');
    d += "\nCREATE TABLE \"SCOTT\".\"EMP\" \n   (\t\"EMPNO\" NUMBER(4,0))\n";
    d += "CREATE TABLE \"HR\".\"JOBS\" (x)\nCREATE TABLE \"SCOTT\".\"EMP\" (again)";
    QBuffer b(&d);
    b.open(QIODevice::ReadOnly);
    const DumpContent c = ScanSqlFileTables(b);
    EXPECT_EQ(c.tables, (QStringList{"HR.JOBS", "SCOTT.EMP"})) << cut;
    EXPECT_EQ(c.users, (QStringList{"HR", "SCOTT"})) << cut;
  }
}

// Table lines among many other lines of one block, next to each other and
// after a long stretch without one: each is found once.
TEST(DataPumpListing, SqlFileTableLinesAmongSourceLines) {
  QByteArray d;
  for (int i = 0; i < 500; ++i) d += "  v := v + 1;\n";
  d += "CREATE TABLE \"HR\".\"A\" (x)\nCREATE TABLE \"HR\".\"B\" (x)\n  y := 2;\n";
  for (int i = 0; i < 500; ++i) d += "  v := v + 1;\n";
  d += "-- new object type path: SCHEMA_EXPORT/TABLE/TABLE\nCREATE TABLE \"HR\".\"C\" (x)\n  z := 3;\n";
  QBuffer b(&d);
  b.open(QIODevice::ReadOnly);
  EXPECT_EQ(ScanSqlFileTables(b).tables, (QStringList{"HR.A", "HR.B", "HR.C"}));
}

}  // namespace
