// The storage window's size cells and tablespace statement.
#include <gtest/gtest.h>

#include <QMap>

#include "admin/storagelists.h"
#include "admin_fixture.h"

namespace {

using namespace kx;
using namespace kx::admin;

// SizeCell divides the bytes by 1024 once per unit step. It prints one decimal with digit
// grouping, right-aligned to nine characters. Bytes print whole, and a wider value is not cut:
// 10485760 gives "10,485,760". For example, 1610612736 / 1024³ = 1.5 GB, and 10 MB in TB is about
// 0.0000095, which prints as 0.0.
TEST(StorageCells, Sizes) {
  struct Case {
    double bytes;
    const char* unit;
    QString want;
  } cases[] = {
      {10485760, "KB", " 10,240.0"},
      {10485760, "MB", "     10.0"},
      {10485760, "TB", "      0.0"},
      {10485760, "B", "10,485,760"},
      {1023, "B", "    1,023"},
      {0, "GB", "      0.0"},
      {1610612736, "GB", "      1.5"},
      {1099511627776.0 * 1234, "TB", "  1,234.0"},
  };
  // The byte count and unit go into each failure message.
  for (const Case& c : cases) EXPECT_EQ(SizeCell(c.bytes, c.unit), c.want) << c.bytes << " " << c.unit;
}

// TablespaceCells uses the size as the maximum when the maximum is 0, and takes used as size minus
// free and the ratio as used over size. For the quarter-free case, 4194304 - 1048576 = 3145728
// gives 3,072.0 KB, and 3145728 / 4194304 = 0.75. With more free than size, used shows "N/A" and
// the ratio is 0.
TEST(StorageCells, TablespaceFigures) {
  struct Case {
    const char* what;
    double size, maximum, free;
    QString sizeCell, maxCell, usedCell, ratio, freeCell;
  } cases[] = {
      {"quarter free", 4194304, 8388608, 1048576, "  4,096.0", "  8,192.0", "  3,072.0", "0.75", "  1,024.0"},
      {"no autoextend: the size is the maximum", 4194304, 0, 0, "  4,096.0", "  4,096.0", "  4,096.0", "1",
       "      0.0"},
      {"no data files", 0, 0, 0, "      0.0", "      0.0", "      0.0", "0", "      0.0"},
      {"more free than size", 1048576, 0, 2097152, "  1,024.0", "  1,024.0", "N/A", "0", "  2,048.0"},
  };
  for (const Case& c : cases) {
    const TablespaceFigures f = TablespaceCells(c.size, c.maximum, c.free, "KB");
    EXPECT_EQ(f.size, c.sizeCell) << c.what;
    EXPECT_EQ(f.maximum, c.maxCell) << c.what;
    EXPECT_EQ(f.used, c.usedCell) << c.what;
    EXPECT_EQ(f.ratio, c.ratio) << c.what;
    EXPECT_EQ(f.free, c.freeCell) << c.what;
  }
}

TEST(StorageSql, TablespaceStatementByVersion) {
  // From 8.1 the query has two halves. The first lists data-file tablespaces and their free space.
  // The second lists locally managed temporary ones, taking free as total minus BYTES_USED from
  // V$TEMP_EXTENT_POOL, so the fourth field means free bytes in both halves. The WHERE clauses
  // split the tablespaces so each falls in exactly one half.
  const QString v81 =
      "SELECT D.TABLESPACE_NAME, NVL(U.BYTES, 0), NVL(U.MAXBYTES, 0), NVL(F.BYTES, 0), D.STATUS, D.CONTENTS, "
      "NULL BLOCK_SIZE, D.INITIAL_EXTENT, D.NEXT_EXTENT, D.MIN_EXTENTS, D.MAX_EXTENTS, D.PCT_INCREASE, "
      "D.MIN_EXTLEN, D.LOGGING, D.EXTENT_MANAGEMENT, D.ALLOCATION_TYPE, D.PLUGGED_IN, "
      "NULL SEGMENT_SPACE_MANAGEMENT, NULL DEF_INMEMORY "
      "FROM DBA_TABLESPACES D "
      "LEFT JOIN ( SELECT TABLESPACE_NAME, SUM(BYTES) BYTES, SUM(MAXBYTES) MAXBYTES FROM DBA_DATA_FILES "
      "GROUP BY TABLESPACE_NAME ) U ON D.TABLESPACE_NAME = U.TABLESPACE_NAME "
      "LEFT JOIN ( SELECT TABLESPACE_NAME, SUM(BYTES) BYTES FROM DBA_FREE_SPACE GROUP BY TABLESPACE_NAME ) F "
      "ON D.TABLESPACE_NAME = F.TABLESPACE_NAME "
      "WHERE ( D.EXTENT_MANAGEMENT <> 'LOCAL' OR D.CONTENTS <> 'TEMPORARY' ) "
      "UNION ALL "
      "SELECT D.TABLESPACE_NAME, NVL(U.BYTES, 0), NVL(U.MAXBYTES, 0), NVL(U.BYTES, 0) - NVL(F.BYTES, 0), "
      "D.STATUS, D.CONTENTS, NULL BLOCK_SIZE, D.INITIAL_EXTENT, D.NEXT_EXTENT, D.MIN_EXTENTS, D.MAX_EXTENTS, "
      "D.PCT_INCREASE, D.MIN_EXTLEN, D.LOGGING, D.EXTENT_MANAGEMENT, D.ALLOCATION_TYPE, D.PLUGGED_IN, "
      "NULL SEGMENT_SPACE_MANAGEMENT, NULL DEF_INMEMORY "
      "FROM DBA_TABLESPACES D "
      "LEFT JOIN ( SELECT TABLESPACE_NAME, SUM(BYTES) BYTES, SUM(MAXBYTES) MAXBYTES FROM DBA_TEMP_FILES "
      "GROUP BY TABLESPACE_NAME ) U ON D.TABLESPACE_NAME = U.TABLESPACE_NAME "
      "LEFT JOIN ( SELECT TABLESPACE_NAME, SUM(BYTES_USED) BYTES FROM V$TEMP_EXTENT_POOL "
      "GROUP BY TABLESPACE_NAME ) F ON D.TABLESPACE_NAME = F.TABLESPACE_NAME "
      "WHERE D.EXTENT_MANAGEMENT = 'LOCAL' AND D.CONTENTS = 'TEMPORARY'";
  EXPECT_EQ(TablespaceListQuery(80100, 8010000), v81);

  // Before 8.0 the maximum is the literal 0, and the 8.1 management columns come as NULL, so the
  // field count stays 19.
  const QString v73 =
      "SELECT D.TABLESPACE_NAME, NVL(U.BYTES, 0), 0, NVL(F.BYTES, 0), D.STATUS, D.CONTENTS, NULL BLOCK_SIZE, "
      "D.INITIAL_EXTENT, D.NEXT_EXTENT, D.MIN_EXTENTS, D.MAX_EXTENTS, D.PCT_INCREASE, D.MIN_EXTLEN, D.LOGGING, "
      "NULL EXTENT_MANAGEMENT, NULL ALLOCATION_TYPE, NULL PLUGGED_IN, NULL SEGMENT_SPACE_MANAGEMENT, "
      "NULL DEF_INMEMORY FROM DBA_TABLESPACES D "
      "LEFT JOIN ( SELECT TABLESPACE_NAME, SUM(BYTES) BYTES FROM DBA_DATA_FILES GROUP BY TABLESPACE_NAME ) U "
      "ON D.TABLESPACE_NAME = U.TABLESPACE_NAME "
      "LEFT JOIN ( SELECT TABLESPACE_NAME, SUM(BYTES) BYTES FROM DBA_FREE_SPACE GROUP BY TABLESPACE_NAME ) F "
      "ON D.TABLESPACE_NAME = F.TABLESPACE_NAME";
  EXPECT_EQ(TablespaceListQuery(70300, 7030000), v73);

  // 8.0: the maximum is read, nothing of 8.1 yet.
  const QString v80 = TablespaceListQuery(80000, 8000000);
  // 8.0 is the 7.3 statement with MAXBYTES summed and read, in two places.
  EXPECT_EQ(v80, QString(v73)
                     .replace("NVL(U.BYTES, 0), 0,", "NVL(U.BYTES, 0), NVL(U.MAXBYTES, 0),")
                     .replace("SUM(BYTES) BYTES FROM DBA_DATA_FILES",
                              "SUM(BYTES) BYTES, SUM(MAXBYTES) MAXBYTES FROM DBA_DATA_FILES"));
  // 9.0: block size and segment space management are read.
  EXPECT_EQ(TablespaceListQuery(90000, 9000000),
            QString(v81)
                .replace("NULL BLOCK_SIZE", "D.BLOCK_SIZE")
                .replace("NULL SEGMENT_SPACE_MANAGEMENT", "D.SEGMENT_SPACE_MANAGEMENT"));
  // The In-Memory default from 12.1.0.2 only.
  const QString v12101 = TablespaceListQuery(120100, 12010001);
  // At 12010001 the In-Memory default is still NULL, once in each half.
  EXPECT_EQ(v12101.count("NULL DEF_INMEMORY"), 2);
  // At 12010002 both halves read D.DEF_INMEMORY.
  EXPECT_EQ(TablespaceListQuery(120100, 12010002), QString(v12101).replace("NULL DEF_INMEMORY", "D.DEF_INMEMORY"));
}

// The statement as it runs: one row per tablespace, temporary ones included.
class StorageList : public kx::test::AdminFixture {};

// The 19 fields are checked against the server, and every tablespace name must appear exactly once
// across the two halves.
TEST_F(StorageList, TablespaceStatementGivesOneRowPerTablespace) {
  db::Query& q = obj->OpenSQL(TablespaceListQuery(obj->DBVer(), obj->DBVerEx()));
  QMap<QString, int> seen;
  while (!q.eof()) {
    // Field 0 is the tablespace name, counted per occurrence.
    ++seen[q.field(0).asString()];
    EXPECT_EQ(q.fieldCount(), 19);
    q.next();
  }
  q.close();
  const QString all = lookup("SELECT COUNT(*) FROM DBA_TABLESPACES");
  // The number of distinct names must equal the dictionary's tablespace count, so no tablespace is
  // missed.
  EXPECT_EQ(QString::number(seen.size()), all);
  for (auto it = seen.begin(); it != seen.end(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
  EXPECT_TRUE(seen.contains("TEMP"));
  EXPECT_TRUE(seen.contains("USERS"));
}

}  // namespace
