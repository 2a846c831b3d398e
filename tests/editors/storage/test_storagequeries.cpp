/*
 * Checks the dictionary SQL builders by looking for substrings in their text for each host type
 * and server version. It also checks the helpers that turn external location rows and dialog input
 * into a GTEXPTInf and its script line.
 */
#include <gtest/gtest.h>

#include "editors/storage/storagedialogs.h"
#include "editors/storage/storagequeries.h"
#include "storage_print.h"

namespace kx {
namespace {

TEST(StorageQueries, ByHostAndVersion) {
  struct Case {
    const char* what;
    QString sql;
    QStringList has, hasNot;
  };
  // Each case lists text that must appear and text that must not. At 12010001 the partition query
  // uses literal placeholders instead of the INMEMORY and HYBRID columns, and has no join.
  const Case cases[] = {
      {"index partitions", StoragePartitionSql(46, 19000000), {"FROM ALL_IND_PARTITIONS", "'DISABLED' INMEMORY"},
       {"ALL_TAB_PARTITIONS"}},
      {"table partitions 19c", StoragePartitionSql(45, 19030000),
       {"A.INMEMORY,", "LEFT JOIN", "ALL_XTERNAL_LOC_PARTITIONS", "CASE WHEN B.LOCATION IS NULL"}, {}},
      {"table partitions 12.1.0.1", StoragePartitionSql(45, 12010001), {"'DISABLED'  AS INMEMORY", "'NO'        AS HYBRID"},
       {"LEFT JOIN", "A.INMEMORY"}},
      {"constraint header", StoragePartHeaderSql(66), {"ALL_PART_INDEXES", "INDEX_NAME = :NAME"}, {}},
      {"mview log header", StoragePartHeaderSql(62), {"ALL_PART_TABLES", "TABLE_NAME = :NAME"}, {}},
      {"external below 18", StorageExternalHybridSql(12020001), {"ALL_EXTERNAL_TABLES"}, {"ALL_TABLES"}},
      {"external 18", StorageExternalHybridSql(18000000), {"SELECT EXTERNAL, 'NO'        AS HYBRID"}, {}},
      {"external 19", StorageExternalHybridSql(19000000), {"SELECT EXTERNAL, HYBRID"}, {}},
      {"iot overflow with owner", StorageIotOverflowSql(), {"A.OWNER      = B.OWNER", "B.OWNER      = :OWNER"}, {}},
      {"cluster columns 8i", StorageColumnSql(81700), {"DATA_LENGTH, 'B' CHAR_USED"}, {"CHAR_LENGTH"}},
      {"subpartition in-memory", StoragePartitionInMemorySql(true), {"ALL_TAB_SUBPARTITIONS", ":SUBPTNAME"}, {}},
  };
  for (const Case& c : cases) {
    for (const QString& h : c.has) EXPECT_TRUE(c.sql.contains(h)) << c.what << ": " << h.toStdString();
    for (const QString& h : c.hasNot) EXPECT_FALSE(c.sql.contains(h)) << c.what << ": " << h.toStdString();
  }
}

TEST(StorageQueries, NullLocationAddsNoEntry) {
  GTEXPTInf inf;
  // An empty location sets only the default directory and adds no location entry.
  AddExternalLocationRow(inf, "DIR1", "", "", true);
  EXPECT_EQ(inf.sDefDir, "DIR1");
  EXPECT_TRUE(inf.wLocationInf.isEmpty());
  // A row with a file name adds one entry, holding its directory and file.
  AddExternalLocationRow(inf, "DIR1", "DIR2", "a.csv", false);
  ASSERT_EQ(inf.wLocationInf.size(), 1);
  EXPECT_EQ(inf.wLocationInf[0].sDir, "DIR2");
  EXPECT_EQ(inf.wLocationInf[0].sLocation, "a.csv");
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(StorageDialogs, ExternalPartitionDialogOk) {
  // A blank directory with no rows gives an unused record.
  GTEXPTInf none = ExternalPartitionFromDialog(" ", {});
  EXPECT_FALSE(none.bUsed);
  EXPECT_TRUE(none.sDefDir.isEmpty());
  GTEXPTInf dirOnly = ExternalPartitionFromDialog("DIR1", {{"", ""}});
  EXPECT_TRUE(dirOnly.bUsed);
  EXPECT_TRUE(dirOnly.wLocationInf.isEmpty());
  QStringList out;
  // A directory with only empty rows is used but writes no line, so out is still empty for the
  // next call.
  ExternalPartitionScript(dirOnly, out);
  EXPECT_TRUE(out.isEmpty());
  GTEXPTInf two = ExternalPartitionFromDialog("DIR1", {{"DIR1", "a.csv"}, {"", ""}, {"", "b.csv"}});
  ExternalPartitionScript(two, out);
  // The empty row between the two is dropped. The location without a directory is written as the
  // file alone.
  EXPECT_EQ(out, QStringList({"\t\tEXTERNAL DEFAULT DIRECTORY DIR1 LOCATION(DIR1:'a.csv', 'b.csv')"}));
}

}  // namespace
}  // namespace kx
