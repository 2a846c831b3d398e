/*
 * Checks GetSourceCreate, the clauses written for a new object. StorageTestCtx supplies a
 * version-19 server unless a test passes other numbers. The output lists the object clauses first,
 * then PARTITION BY, then "(". Each partition follows at indent 4 with its attributes at 8, and a
 * comma after the last line of every partition but the final one. A closing ")" ends the list. The
 * script flags in ctx.groups apply only in smText mode.
 */
#include <gtest/gtest.h>

#include "editors/storage/storagemodel.h"
#include "storage_print.h"

namespace kx {
namespace {

StorageHostContext StorageTestCtx(int objType, int dbVer = 190000, int dbVerEx = 19030000) {
  StorageHostContext c;
  c.objType = objType;
  c.dbVer = dbVer;
  c.dbVerEx = dbVerEx;
  return c;
}

// A new object with range partitions P1 (10) and P2 (MAXVALUE) on ID.
StorageModel RangeModel(int objType) {
  StorageModel m(StorageTestCtx(objType));
  // Host 45 gets a table T; any other host gets an index I.
  m.Init("S", objType == 45 ? "T" : "I", true);
  m.SelectStorageType(TStorageType::ptRange);
  m.txtPartItem.text = "ID";
  m.grdPartition.AddRow({"P1", "10"});
  // AddPartition supplies MAXVALUE as P2's bound.
  m.AddPartition("P2");
  return m;
}

TEST(StorageCreate, RangePartitionsOfATable) {
  StorageModel m = RangeModel(45);
  QStringList out;
  m.GetSourceCreate(out);
  EXPECT_EQ(out, QStringList({"NOCACHE", "PARTITION BY RANGE(ID)", "(", "    PARTITION P1 VALUES LESS THAN (10),",
                              "    PARTITION P2 VALUES LESS THAN (MAXVALUE)", ")"}));
}

TEST(StorageCreate, IndexHostGetsGlobalPartitioning) {
  StorageModel m = RangeModel(46);
  QStringList out;
  m.GetSourceCreate(out);
  ASSERT_FALSE(out.isEmpty());
  EXPECT_EQ(out.first(), "GLOBAL PARTITION BY RANGE(ID)");
  // An index host writes GLOBAL before PARTITION BY and has no NOCACHE line.
  EXPECT_FALSE(out.contains("NOCACHE"));  // an index has no cache clause
  EXPECT_EQ(out.last(), ")");
}

TEST(StorageCreate, EditorModeWithStorageOptionOffWritesNothing) {
  StorageModel m = RangeModel(45);
  m.ctx.showStorageSource = false;
  QStringList out;
  m.GetSourceCreate(out);
  EXPECT_TRUE(out.isEmpty());
  // smText ignores showStorageSource, so the same model now writes its clauses.
  m.ctx.sourceMode = StorageSourceMode::smText;  // script output follows its own flags
  m.GetSourceCreate(out);
  EXPECT_FALSE(out.isEmpty());
}

TEST(StorageCreate, DefaultPageClausesAndInitransOne) {
  StorageModel m(StorageTestCtx(45));
  m.Init("S", "T", true);
  m.txtPctFree.text = "10";
  m.txtTrnInit.text = "1";
  m.txtTrnMax.text = "255";
  m.cmbTBS.text = "users";
  m.txtInit.text = "64";
  m.cmbInit.index = 3;
  m.txtMax.text = "100";
  m.cmbBufPool.index = 0;
  m.chkRowMovement.checked = true;
  QStringList out;
  m.GetSourceCreate(out);
  // INITRANS 1 is not written at table level, while PCTFREE 10 and MAXTRANS 255 are. The
  // lower-case tablespace is quoted. Unit index 3 gives K and buffer pool index 0 gives KEEP.
  EXPECT_EQ(out, QStringList({"PCTFREE 10", "MAXTRANS 255", "TABLESPACE \"users\"",
                              "STORAGE(INITIAL 64K MAXEXTENTS 100 BUFFER_POOL KEEP)", "NOCACHE", "LOGGING",
                              "ENABLE ROW MOVEMENT"}));
}

TEST(StorageCreate, PartitionInitransOneIsWrittenAndScriptFlagsApply) {
  StorageModel m = RangeModel(45);
  m.grdPartition.SetCell(0, spcIniTrans, "1");
  m.grdPartition.SetCell(0, spcTablespace, "TS1");
  QStringList out;
  m.GetSourceCreate(out);
  // At partition level INITRANS 1 is written, and the tablespace line carries P1's closing comma.
  EXPECT_TRUE(out.contains("        INITRANS 1"));
  EXPECT_TRUE(out.contains("        TABLESPACE TS1,"));
  m.ctx.sourceMode = StorageSourceMode::smText;
  m.ctx.groups.TBS = false;
  m.ctx.groups.Trn = false;
  out.clear();
  m.GetSourceCreate(out);
  EXPECT_FALSE(out.contains("        INITRANS 1"));
  // With the TBS and Trn groups off in smText mode, both lines disappear.
  EXPECT_FALSE(out.contains("        TABLESPACE TS1,"));
}

TEST(StorageCreate, InMemoryOfAPartitionAndNoInMemoryFrom12102) {
  StorageModel m = RangeModel(45);
  m.grdPartition.rows[0].im = std::make_shared<GTIMPTObjInf>();
  m.grdPartition.rows[0].im->tIMPTInf.bUsed = true;
  m.grdPartition.rows[0].im->tIMPTInf.sSQL = "INMEMORY\r\nMEMCOMPRESS FOR QUERY LOW\r\nPRIORITY HIGH";
  m.grdPartition.rows[1].im = std::make_shared<GTIMPTObjInf>();
  QStringList out;
  m.GetSourceCreate(out);
  // mid(4) skips NOCACHE, PARTITION BY, "(" and P1's header. The comma sits after the last
  // in-memory line. P2's empty record writes NO INMEMORY.
  EXPECT_EQ(out.mid(4), QStringList({"        INMEMORY", "            MEMCOMPRESS FOR QUERY LOW",
                                     "            PRIORITY HIGH,", "    PARTITION P2 VALUES LESS THAN (MAXVALUE)",
                                     "        NO INMEMORY", ")"}));
  m.ctx.dbVerEx = 12010001;
  out.clear();
  m.GetSourceCreate(out);
  EXPECT_FALSE(out.contains("        NO INMEMORY"));
}

TEST(StorageCreate, CompositeWithSubpartitionsAndHash) {
  StorageModel m(StorageTestCtx(45));
  m.Init("S", "T", true);
  m.SelectStorageType(TStorageType::ptRangeList);
  m.txtPartItem.text = "D";
  m.txtSubPartItem.text = "R";
  m.grdPartition.AddRow({"P1", "10"});
  m.grdPartition.AddRow({"P2", "MAXVALUE"});
  m.grdSubPartition.AddRow({"P1", "P1_E", "'E'", "", "TS2"});
  m.grdSubPartition.AddRow({"P1", "P1_W", "'W'"});
  QStringList out;
  m.GetSourceCreate(out);
  // Only P1 has subpartitions, so only it gets the nested parentheses. P2 ends the list without a
  // comma.
  EXPECT_EQ(out, QStringList({"NOCACHE", "PARTITION BY RANGE(D)", "SUBPARTITION BY LIST(R)", "(",
                              "    PARTITION P1 VALUES LESS THAN (10)", "        (",
                              "            SUBPARTITION P1_E VALUES ('E')", "                TABLESPACE TS2,",
                              "            SUBPARTITION P1_W VALUES ('W')", "        ),",
                              "    PARTITION P2 VALUES LESS THAN (MAXVALUE)", ")"}));

  StorageModel h(StorageTestCtx(45));
  h.Init("S", "T", true);
  h.SelectStorageType(TStorageType::ptHash);
  h.txtPartItem.text = "ID";
  h.grdPartition.AddRow({"H1", "", "", "", "", "", "", "", "TS1"});
  h.grdPartition.AddRow({"H2"});
  out.clear();
  h.GetSourceCreate(out);
  // Hash partitions have no VALUES clause; only the name and the tablespace are written.
  EXPECT_EQ(out, QStringList({"NOCACHE", "PARTITION BY HASH(ID)", "(", "    PARTITION H1", "        TABLESPACE TS1,",
                              "    PARTITION H2", ")"}));
}

TEST(StorageCreate, ExternalPartitionWritesItsLineOnly) {
  StorageModel m = RangeModel(45);
  auto ext = std::make_shared<GTEXPTObjInf>();
  ext->tEXPTInf.bUsed = true;
  ext->tEXPTInf.sDefDir = "DIR1";
  ext->tEXPTInf.wLocationInf = {{"DIR1", "a.csv"}, {"", "b.csv"}};
  m.grdPartition.rows[0].ext = ext;
  m.grdPartition.SetCell(0, spcPctFree, "5");
  QStringList out;
  m.GetSourceCreate(out);
  EXPECT_EQ(out.mid(3, 2), QStringList({"    PARTITION P1 VALUES LESS THAN (10)",
                                        "\t\tEXTERNAL DEFAULT DIRECTORY DIR1 LOCATION(DIR1:'a.csv', 'b.csv'),"}));
  EXPECT_FALSE(out.contains("        PCTFREE 5"));
}

TEST(StorageCreate, ClusterClauseUsesTheTablesColumns) {
  StorageModel m(StorageTestCtx(45));
  m.Init("S", "T", true);
  m.SelectStorageType(TStorageType::ptCluster);
  m.cmbCluster.text = "C1";
  m.clusterColumns = {"DEPTNO"};
  m.clusterTableColumns = {"DEPT_ID"};
  QStringList out;
  m.GetSourceCreate(out);
  // The clause uses the table's own columns (clusterTableColumns), not the cluster's key columns.
  EXPECT_EQ(out, QStringList({"CLUSTER C1 (DEPT_ID)"}));
}

TEST(StorageCreate, TemporaryTableAndIotOverflow) {
  StorageModel m(StorageTestCtx(45));
  m.Init("S", "T", true);
  m.SelectStorageType(TStorageType::ptTemp);
  m.rdoTransaction.checked = false;
  m.rdoSession.checked = true;
  QStringList out;
  m.GetSourceCreate(out);
  // The session option writes ON COMMIT PRESERVE ROWS.
  EXPECT_EQ(out, QStringList({"ON COMMIT PRESERVE ROWS", "NOCACHE", "DISABLE ROW MOVEMENT"}));

  StorageModel i(StorageTestCtx(45));
  i.Init("S", "T", true);
  i.SelectStorageType(TStorageType::ptIndexOrganized);
  i.txtPctFree.text = "10";
  i.txtPctUsed.text = "40";
  i.chkOverFlow.checked = true;
  i.txtPctThreshold.text = "20";
  i.cmbIOTTBS.text = "TS2";
  out.clear();
  i.GetSourceCreate(out);
  // The PCTUSED of 40 is not written for an index-organized table. PCTTHRESHOLD, OVERFLOW and the
  // overflow tablespace follow LOGGING.
  EXPECT_EQ(out, QStringList({"ORGANIZATION INDEX", "PCTFREE 10", "LOGGING", "PCTTHRESHOLD 20", "OVERFLOW",
                              "TABLESPACE TS2"}));
  i.ctx.sourceMode = StorageSourceMode::smText;
  i.ctx.groups.Pct = false;
  out.clear();
  i.GetSourceCreate(out);
  // With the Pct group off in smText mode, only LOGGING is left.
  EXPECT_EQ(out, QStringList({"LOGGING"}));  // no ORGANIZATION INDEX, no overflow in script mode
}

TEST(StorageCreate, BlockChainDefaultsComeFirst) {
  StorageModel m(StorageTestCtx(45, 210000, 21000000));
  m.Init("S", "T", true);
  m.MakeStorageType(TMakeStorageType::eBLOCKCHAIN);
  m.storageType.text = StorageTypeCaption(TStorageType::ptNormal);
  QStringList out;
  m.GetSourceCreate(out);
  ASSERT_GE(out.size(), 3);
  // The blockchain defaults come before every other clause of the normal table.
  EXPECT_EQ(out.mid(0, 3),
            QStringList({"NO DROP", "NO DELETE", "HASHING USING \"SHA2_512\" VERSION \"v1\""}));
}

}  // namespace
}  // namespace kx
