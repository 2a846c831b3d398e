/*
 * Checks the storage type rules and the validation. That covers which types each host and server
 * version offers, caption round trips, the hybrid and blockchain lists, and the mapping of
 * dictionary partitioning names. It also covers in-memory clause splitting, default bounds,
 * StorageModel::Check messages with their grid positions, control visibility by host and type, and
 * the text of the external and blockchain clauses.
 */
#include <gtest/gtest.h>

#include "editors/storage/storagedialogs.h"
#include "editors/storage/storagemodel.h"
#include "editors/storage/storagetypes.h"
#include "storage_print.h"

namespace kx {
namespace {

QString StCap(TStorageType t) { return StorageTypeCaption(t); }

TEST(StorageTypes, TableListsPerServerVersion) {
  using T = TStorageType;
  struct Case {
    int dbVer;
    QStringList partitioned;  // the partitioning entries offered
  };
  // 80000 adds range and 81700 adds hash. 90200 adds list, 100200 adds range-list and range-hash,
  // and 110200 adds all six composites.
  const Case cases[] = {
      {70200, {}},
      {80000, {StCap(T::ptRange)}},
      {81700, {StCap(T::ptRange), StCap(T::ptHash)}},
      {90200, {StCap(T::ptRange), StCap(T::ptList), StCap(T::ptHash)}},
      {100200,
       {StCap(T::ptRange), StCap(T::ptList), StCap(T::ptHash), StCap(T::ptRangeList), StCap(T::ptRangeHash)}},
      {110200,
       {StCap(T::ptRange), StCap(T::ptList), StCap(T::ptHash), StCap(T::ptRangeRange), StCap(T::ptRangeList),
        StCap(T::ptRangeHash), StCap(T::ptListRange), StCap(T::ptListList), StCap(T::ptListHash)}},
  };
  for (const Case& c : cases) {
    const QStringList list = StorageTypeList(45, c.dbVer, false);
    QStringList parts;
    for (const QString& s : list)
      if (IsPartitionedStorage(StorageTypeFromCaption(s))) parts << s;
    EXPECT_EQ(parts, c.partitioned) << c.dbVer;
    EXPECT_EQ(list.first(), StCap(T::ptNormal));
    EXPECT_TRUE(list.contains(StCap(T::ptCluster)));
    // External appears only above 99999 and temporary only above 80099. Normal is always first and
    // cluster always present.
    EXPECT_EQ(list.contains(StCap(T::ptExternal)), c.dbVer > 99999) << c.dbVer;
    EXPECT_EQ(list.contains(StCap(T::ptTemp)), c.dbVer > 80099) << c.dbVer;
  }
  EXPECT_EQ(StorageTypeList(45, 210000, false).last(), StCap(T::ptExternal));
}

TEST(StorageTypes, OtherHosts) {
  using T = TStorageType;
  EXPECT_EQ(StorageTypeList(46, 190000, false), QStringList({StCap(T::ptNormal), StCap(T::ptRange), StCap(T::ptHash)}));
  // Passing true on host 66 puts LOCAL at the end of the list.
  EXPECT_EQ(StorageTypeList(66, 190000, true).last(), StCap(T::ptLocal));
  EXPECT_EQ(StorageTypeList(61, 190000, false), QStringList({StCap(T::ptNormal), StCap(T::ptRange), StCap(T::ptHash),
                                                             StCap(T::ptList), StCap(T::ptCluster)}));
  EXPECT_EQ(StorageTypeList(62, 190000, false),
            QStringList({StCap(T::ptNormal), StCap(T::ptRange), StCap(T::ptHash), StCap(T::ptList)}));
  EXPECT_EQ(StorageTypeList(59, 190000, false), QStringList({StCap(T::ptNormal)}));
}

TEST(StorageTypes, CaptionsRoundTripAndUnknownIsNormal) {
  // The loop relies on the enum running without gaps from 0 to ptExternal.
  for (int i = 0; i <= int(TStorageType::ptExternal); ++i) {
    const auto t = static_cast<TStorageType>(i);
    EXPECT_EQ(StorageTypeFromCaption(StorageTypeCaption(t)), t);
  }
  EXPECT_EQ(StorageTypeFromCaption("パーティション"), TStorageType::ptNormal);
  EXPECT_EQ(StorageTypeFromCaption(""), TStorageType::ptNormal);
}

TEST(StorageTypes, MakeStorageTypeShapes) {
  using T = TStorageType;
  EXPECT_EQ(MakeStorageTypeList(TMakeStorageType::eHYBRIDPARTITION, 190000),
            QStringList({StCap(T::ptRange), StCap(T::ptList)}));
  EXPECT_EQ(MakeStorageTypeList(TMakeStorageType::eBLOCKCHAIN, 210000),
            QStringList({StCap(T::ptNormal), StCap(T::ptRange), StCap(T::ptList), StCap(T::ptHash)}));
  // Below 210000 the blockchain list is empty.
  EXPECT_TRUE(MakeStorageTypeList(TMakeStorageType::eBLOCKCHAIN, 190000).isEmpty());
  // A selected hash type has no entry in the hybrid list: nothing stays selected.
  StorageModel m;
  m.Init("S", "T", false);
  m.SelectStorageType(T::ptHash);
  m.MakeStorageType(TMakeStorageType::eHYBRIDPARTITION);
  // Hash has no entry in the hybrid list, so the selection is cleared. The active type falls back
  // to normal, and hybrid is still set.
  EXPECT_TRUE(m.storageType.text.isEmpty());
  EXPECT_EQ(m.ActiveStorageType(), T::ptNormal);
  EXPECT_TRUE(m.hybrid);
}

TEST(StorageTypes, PartitioningTypeMapping) {
  using T = TStorageType;
  struct Case {
    const char* p;
    const char* s;
    T expected;
  };
  // Matching ignores case and surrounding spaces. NONE or an empty subtype gives the single-level
  // type. REFERENCE and SYSTEM map to normal.
  const Case cases[] = {
      {"RANGE", "RANGE", T::ptRangeRange}, {"RANGE", "LIST", T::ptRangeList}, {"RANGE", "HASH", T::ptRangeHash},
      {"RANGE", "NONE", T::ptRange},       {"LIST", "RANGE", T::ptListRange}, {"LIST", "LIST", T::ptListList},
      {"LIST", "HASH", T::ptListHash},     {"LIST", "", T::ptList},           {"HASH", "HASH", T::ptHash},
      {" range ", "list", T::ptRangeList}, {"REFERENCE", "NONE", T::ptNormal}, {"SYSTEM", "", T::ptNormal},
  };
  for (const Case& c : cases) EXPECT_EQ(MapPartitioningType(c.p, c.s), c.expected) << c.p << "/" << c.s;
}

TEST(StorageTypes, SplitInMemoryClause) {
  // The first line stays as it is, and each later line is indented 4. CRLF and LF both split
  // lines, blank lines are dropped, and an empty clause gives nothing.
  EXPECT_EQ(SplitInMemoryClause("INMEMORY\r\nMEMCOMPRESS FOR QUERY LOW\r\nPRIORITY HIGH"),
            QStringList({"INMEMORY", "    MEMCOMPRESS FOR QUERY LOW", "    PRIORITY HIGH"}));
  EXPECT_EQ(SplitInMemoryClause("\r\nNO INMEMORY\r\n  \r\n"), QStringList({"NO INMEMORY"}));
  EXPECT_EQ(SplitInMemoryClause("INMEMORY\nDUPLICATE ALL"), QStringList({"INMEMORY", "    DUPLICATE ALL"}));
  EXPECT_TRUE(SplitInMemoryClause("").isEmpty());
}

TEST(StorageTypes, DefaultBoundOfANewRow) {
  EXPECT_EQ(DefaultPartitionBound(TStorageType::ptRange), "MAXVALUE");
  // Range types default to MAXVALUE and list types to DEFAULT. Hash gets no bound.
  EXPECT_EQ(DefaultPartitionBound(TStorageType::ptListHash), "DEFAULT");
  EXPECT_EQ(DefaultPartitionBound(TStorageType::ptHash), "");
}

// ---- validation ----

TEST(StorageCheck, Messages) {
  struct Case {
    const char* what;
    std::function<void(StorageModel&)> setup;
    QString message;  // empty: passes
    int row, col;
  };
  const auto range = [](StorageModel& m) {
    m.SelectStorageType(TStorageType::ptRange);
    m.txtPartItem.text = "ID";
  };
  const auto iot = [](const char* v) {
    return [v](StorageModel& m) {
      m.SelectStorageType(TStorageType::ptIndexOrganized);
      m.txtPctThreshold.text = v;
    };
  };
  // Each case expects the message Check stops at and its grid position. Rows are 1-based, and -1
  // marks a message not tied to a cell. An all-empty row is skipped, and a subpartition row
  // holding only its partition passes. Threshold limits 1 and 50 are inclusive, and an empty
  // threshold passes.
  const Case cases[] = {
      {"no key column", [](StorageModel& m) { m.SelectStorageType(TStorageType::ptRange); },
       "パーティション列名を指定して下さい。", -1, -1},
      {"only the trailing row", range, "パーティションを１つ以上指定して下さい。", -1, -1},
      {"bound without name",
       [&](StorageModel& m) {
         range(m);
         m.grdPartition.AddRow({"P1", "10"});
         m.grdPartition.AddRow({"", "20"});
       },
       "パーティション名を指定して下さい。", 2, 0},
      {"empty row in the middle",
       [&](StorageModel& m) {
         range(m);
         m.grdPartition.AddRow({});
         m.grdPartition.AddRow({"P1", "10"});
       },
       "", -1, -1},
      {"range without bound",
       [&](StorageModel& m) {
         range(m);
         m.grdPartition.AddRow({"P1", ""});
       },
       "上限値を指定して下さい。", 1, 1},
      {"list without values",
       [](StorageModel& m) {
         m.SelectStorageType(TStorageType::ptList);
         m.txtPartItem.text = "R";
         m.grdPartition.AddRow({"P1", " "});
       },
       "値リストを指定して下さい。", 1, 1},
      {"composite without sub key",
       [](StorageModel& m) {
         m.SelectStorageType(TStorageType::ptRangeList);
         m.txtPartItem.text = "D";
         m.grdPartition.AddRow({"P1", "10"});
       },
       "サブパーティション列名を指定して下さい。", -1, -1},
      {"subpartition row with only its partition",
       [](StorageModel& m) {
         m.SelectStorageType(TStorageType::ptRangeList);
         m.txtPartItem.text = "D";
         m.txtSubPartItem.text = "R";
         m.grdPartition.AddRow({"P1", "10"});
         m.grdSubPartition.AddRow({"P1"});
       },
       "", -1, -1},
      {"subpartition without name",
       [](StorageModel& m) {
         m.SelectStorageType(TStorageType::ptRangeList);
         m.txtPartItem.text = "D";
         m.txtSubPartItem.text = "R";
         m.grdPartition.AddRow({"P1", "10"});
         m.grdSubPartition.AddRow({"P1", "", "'E'"});
       },
       "サブパーティション名を指定して下さい。", 1, 1},
      {"list subpartition without values",
       [](StorageModel& m) {
         m.SelectStorageType(TStorageType::ptRangeList);
         m.txtPartItem.text = "D";
         m.txtSubPartItem.text = "R";
         m.grdPartition.AddRow({"P1", "10"});
         m.grdSubPartition.AddRow({"P1", "S1", "", "", "TS"});
       },
       "値リストを指定して下さい。", 1, 2},
      {"cluster not chosen", [](StorageModel& m) { m.SelectStorageType(TStorageType::ptCluster); },
       "クラスタを指定して下さい。", -1, -1},
      {"threshold 0", iot("0"), "しきい値は1～50%の範囲で指定して下さい。", -1, -1},
      {"threshold 1", iot("1"), "", -1, -1},
      {"threshold 50", iot("50"), "", -1, -1},
      {"threshold 51", iot("51"), "しきい値は1～50%の範囲で指定して下さい。", -1, -1},
      {"threshold empty", iot(""), "", -1, -1},
  };
  for (const Case& c : cases) {
    StorageModel m;
    m.Init("S", "T", true);
    c.setup(m);
    const StorageCheckResult r = m.Check();
    EXPECT_EQ(r.ok, c.message.isEmpty()) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
    EXPECT_EQ(r.row, c.row) << c.what;
    EXPECT_EQ(r.col, c.col) << c.what;
  }
}

TEST(StorageVisibility, ByHostAndType) {
  StorageHostContext ix;
  ix.objType = 46;
  StorageModel i(ix);
  i.Init("S", "I", true);
  // An index host hides cache, PCTUSED and row movement.
  EXPECT_FALSE(i.chkCache.visible);
  EXPECT_FALSE(i.txtPctUsed.visible);
  EXPECT_FALSE(i.chkRowMovement.visible);

  StorageModel t;
  t.Init("S", "T", true);
  EXPECT_TRUE(t.chkCompress.visible);
  t.SelectStorageType(TStorageType::ptIndexOrganized);
  EXPECT_FALSE(t.chkCache.visible);
  EXPECT_TRUE(t.chkOverFlow.visible);
  EXPECT_TRUE(t.chkMapping.visible);
  t.SelectStorageType(TStorageType::ptRange);
  // A partitioned table hides logging and compression, which show for a normal table.
  EXPECT_FALSE(t.chkLogging.visible);
  EXPECT_FALSE(t.chkCompress.visible);

  StorageHostContext mv;
  mv.objType = 62;
  StorageModel l(mv);
  l.Init("S", "T", true);
  EXPECT_FALSE(l.cmbBufPool.visible);
  EXPECT_FALSE(l.txtList.visible);
}

// ---- dialogs' clause text ----

TEST(StorageDialogs, ExternalPartitionLine) {
  GTEXPTInf inf;
  inf.sDefDir = "DIR1";
  inf.wLocationInf = {{"DIR1", "a.csv"}, {"", "b.csv"}};
  QStringList out;
  ExternalPartitionScript(inf, out);
  EXPECT_EQ(out, QStringList({"\t\tEXTERNAL DEFAULT DIRECTORY DIR1 LOCATION(DIR1:'a.csv', 'b.csv')"}));
  inf.sDefDir = "";
  inf.wLocationInf = {{"Dir", "o'k.csv"}};
  out.clear();
  ExternalPartitionScript(inf, out);
  // A mixed-case directory is quoted, and a single quote in the file name is doubled.
  EXPECT_EQ(out, QStringList({"\t\tEXTERNAL LOCATION(\"Dir\":'o''k.csv')"}));
  inf.wLocationInf.clear();
  inf.sDefDir = "DIR1";
  out.clear();
  ExternalPartitionScript(inf, out);
  // With no location entries, nothing is written even when a default directory is set.
  EXPECT_TRUE(out.isEmpty());
}

TEST(StorageDialogs, BlockChainLines) {
  BCTInf d;
  // A default BCTInf writes NO DROP, NO DELETE and the hashing line.
  EXPECT_EQ(BlockChainCreateLines(d),
            QStringList({"NO DROP", "NO DELETE", "HASHING USING \"SHA2_512\" VERSION \"v1\""}));
  BCTInf s;
  s.sTableInactive = "16";
  s.sRowRetent = "20";
  s.bLocked = true;
  EXPECT_EQ(BlockChainCreateLines(s).mid(0, 2),
            QStringList({"NO DROP UNTIL 16 DAYS IDLE", "NO DELETE UNTIL 20 DAYS AFTER INSERT LOCKED"}));
  BCTInf onlyLocked = d;
  onlyLocked.bLocked = true;
  // Only the clause that differs from the old record is written. Identical records give an empty
  // list.
  EXPECT_EQ(BlockChainAlterLines(onlyLocked, d, "S", "T"), QStringList({"ALTER TABLE S.T", "NO DELETE LOCKED"}));
  EXPECT_TRUE(BlockChainAlterLines(d, d, "S", "T").isEmpty());
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(StorageTypes, InMemorySqlOfAPartitionFromTheDictionary) {
  EXPECT_EQ(InMemorySqlFromSettings("FOR QUERY LOW", "HIGH", "AUTO", "NO DUPLICATE"),
            "INMEMORY\r\nMEMCOMPRESS FOR QUERY LOW\r\nPRIORITY HIGH\r\nDISTRIBUTE AUTO\r\nNO DUPLICATE");
  // The 未指定 caption and empty values are left out. NO MEMCOMPRESS is written as it stands, while
  // other values get a MEMCOMPRESS prefix.
  EXPECT_EQ(InMemorySqlFromSettings("NO MEMCOMPRESS", "未指定", "", "未指定"), "INMEMORY\r\nNO MEMCOMPRESS");
  EXPECT_EQ(SplitInMemoryClause(InMemorySqlFromSettings("FOR DML", "", "", "")),
            QStringList({"INMEMORY", "    MEMCOMPRESS FOR DML"}));
}

TEST(StorageExternal, ExternalPageHandsOverToTheExternalFrame) {
  StorageModel m;
  m.Init("S", "T", false);
  m.SelectStorageType(TStorageType::ptExternal);
  m.externalCreate = {"ORGANIZATION EXTERNAL", "(", ")"};
  m.externalPJColForced = {"ALTER TABLE S.T PROJECT COLUMN REFERENCED"};
  m.externalAlter = {"ALTER TABLE S.T", "REJECT LIMIT 10", "/"};
  QStringList out;
  m.GetSourceCreate(out);
  // The create lines are followed by a "/" and then the forced PROJECT COLUMN statement.
  EXPECT_EQ(out, QStringList({"ORGANIZATION EXTERNAL", "(", ")", "/", "ALTER TABLE S.T PROJECT COLUMN REFERENCED"}));
  out.clear();
  m.GetSourceAlterE(out);
  EXPECT_EQ(out, m.externalAlter);
  m.Save();
  EXPECT_FALSE(m.IsCreate());
  m.externalDropCreate = true;
  // After Save, only externalDropCreate makes recreation necessary.
  EXPECT_TRUE(m.IsCreate());
  m.SelectStorageType(TStorageType::ptNormal);
  out.clear();
  m.GetSourceAlterE(out);
  m.GetSourceAlterEPJCol(out);
  // Once the type is normal again, neither external alter path writes anything.
  EXPECT_TRUE(out.isEmpty());
}

}  // namespace
}  // namespace kx
