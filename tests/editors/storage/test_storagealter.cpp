/*
 * Checks the statements StorageModel writes for an object that already exists. Each test builds a
 * model and calls Save to take a snapshot. It then edits grid cells or control fields and reads
 * the result from GetSourceAlterN, GetSourceAlterP or GetSourceAlterM, and from IsCreate, all of
 * which compare the current state with that snapshot. Partition statements end with a separate "/"
 * entry. Check reports grid problems with a 1-based row and a column index.
 */
#include <gtest/gtest.h>

#include "editors/storage/storagemodel.h"
#include "storage_print.h"

namespace kx {
namespace {

// An existing table (or index) S.T with loaded range partitions P1, P2.
StorageModel LoadedRange(int objType = 45) {
  // objType 46 gives an index named I; every other host type gets a table named T.
  StorageHostContext c;
  c.objType = objType;
  StorageModel m(c);
  m.Init("S", objType == 46 ? "I" : "T", false);
  m.SelectStorageType(TStorageType::ptRange);
  m.txtPartItem.text = "ID";
  m.cmbTBS.text = "USERS";
  m.grdPartition.AddRow({"P1", "10", "10", "40", "1", "255", "未使用", "未使用", "USERS"}, 1);
  m.grdPartition.AddRow({"P2", "MAXVALUE", "10", "40", "1", "255", "未使用", "未使用", "USERS"}, 2);
  // Save fixes this state as the baseline, so every later edit counts as a change.
  m.Save();
  return m;
}

TEST(StorageAlter, NothingChangedWritesNothing) {
  StorageModel m = LoadedRange();
  QStringList out;
  // Both alter paths append nothing when the model still matches its snapshot.
  m.GetSourceAlterN(out);
  m.GetSourceAlterP(out);
  EXPECT_TRUE(out.isEmpty());
  EXPECT_FALSE(m.IsCreate());
}

TEST(StorageAlter, RenameAndMoveOfAPartition) {
  StorageModel m = LoadedRange();
  m.grdPartition.SetCell(0, spcName, "P9");
  m.grdPartition.SetCell(0, spcTablespace, "USERS2");
  QStringList out;
  // The rename comes first, so the move statement already uses the new name P9.
  m.GetSourceAlterP(out);
  EXPECT_EQ(out, QStringList({"ALTER TABLE S.T RENAME PARTITION P1 TO P9", "/",
                              "ALTER TABLE S.T MOVE PARTITION P9 TABLESPACE USERS2", "/"}));
  EXPECT_FALSE(m.IsCreate());

  StorageModel i = LoadedRange(46);
  i.grdPartition.SetCell(0, spcName, "P9");
  i.grdPartition.SetCell(0, spcTablespace, "USERS2");
  out.clear();
  // For an index host (46) the tablespace move becomes REBUILD PARTITION.
  i.GetSourceAlterP(out);
  EXPECT_EQ(out, QStringList({"ALTER INDEX S.I RENAME PARTITION P1 TO P9", "/",
                              "ALTER INDEX S.I REBUILD PARTITION P9 TABLESPACE USERS2", "/"}));
}

TEST(StorageAlter, AttributesFreelistsAndLogHead) {
  StorageModel m = LoadedRange(62);
  m.grdPartition.SetCell(1, spcPctFree, "20");
  m.grdPartition.SetCell(1, spcFreeLists, "4");
  QStringList out;
  // On a materialized view log (62), FREELISTS goes into a MOVE with a STORAGE clause. PCTFREE
  // goes into a separate MODIFY with an indented line. Each statement ends with "/".
  m.GetSourceAlterP(out);
  EXPECT_EQ(out, QStringList({"ALTER MATERIALIZED VIEW LOG ON S.T MOVE PARTITION P2 STORAGE(FREELISTS 4)", "/",
                              "ALTER MATERIALIZED VIEW LOG ON S.T MODIFY PARTITION P2", "        PCTFREE 20", "/"}));
}

TEST(StorageAlter, AttributeEmptiedWritesNoEmptyStatement) {
  StorageModel m = LoadedRange();
  m.grdPartition.SetCell(0, spcPctFree, "");
  QStringList out;
  // Clearing a value writes no statement; a MODIFY with no clause is never produced.
  m.GetSourceAlterP(out);
  EXPECT_TRUE(out.isEmpty());
}

TEST(StorageAlter, NewPartitionIsAddedAndBoundChangeRecreates) {
  StorageModel m = LoadedRange();
  // AddPartition returns the new row index and fills in the default range bound MAXVALUE.
  const int r = m.AddPartition("P3");
  EXPECT_EQ(m.grdPartition.Cell(r, spcBound), "MAXVALUE");
  m.grdPartition.SetCell(1, spcBound, "20");
  m.grdPartition.SetCell(r, spcTablespace, "TS3");
  m.grdPartition.SetCell(r, spcInitial, "64");
  QStringList out;
  m.GetSourceAlterP(out);
  // The changed bound of P2 writes nothing here and only shows in IsCreate. The new partition's
  // INITIAL 64 is written as 64K.
  EXPECT_EQ(out, QStringList({"ALTER TABLE S.T ADD PARTITION P3 VALUES LESS THAN (MAXVALUE)", "        TABLESPACE TS3",
                              "        STORAGE(INITIAL 64K)", "/"}));
  EXPECT_TRUE(m.IsCreate());  // a bound changed and a row was added
}

// Table of single edits and whether each one makes IsCreate report that the object must be
// recreated. Only the number of INITIAL, a partition bound, the key columns and a deleted
// partition do.
TEST(StorageAlter, IsCreateCases) {
  struct Case {
    const char* what;
    std::function<void(StorageModel&)> change;
    bool create;
  };
  const Case cases[] = {
      {"pctfree of a partition", [](StorageModel& m) { m.grdPartition.SetCell(0, spcPctFree, "30"); }, false},
      {"tablespace of a partition", [](StorageModel& m) { m.grdPartition.SetCell(0, spcTablespace, "X"); }, false},
      {"bound of a partition", [](StorageModel& m) { m.grdPartition.SetCell(0, spcBound, "5"); }, true},
      {"unit of INITIAL only", [](StorageModel& m) { m.cmbInit.index = 2; }, false},
      {"number of INITIAL", [](StorageModel& m) { m.txtInit.text = "64"; }, true},
      {"key columns", [](StorageModel& m) { m.txtPartItem.text = "ID, X"; }, true},
      {"a partition deleted", [](StorageModel& m) { m.grdPartition.rows.removeAt(0); }, true},
      {"list rebuilt, same type", [](StorageModel& m) { m.MakeStorageType(TMakeStorageType::eNORMAL); }, false},
  };
  for (const Case& c : cases) {
    StorageModel m = LoadedRange();
    c.change(m);
    EXPECT_EQ(m.IsCreate(), c.create) << c.what;
  }
}

TEST(StorageAlter, AlterNClauses) {
  // The default context is used. After Save, row movement is on and INITIAL is 64 with unit index
  // 3, which the create test shows as K.
  StorageModel m(StorageHostContext{});
  m.Init("S", "T", false);
  m.chkRowMovement.checked = true;
  m.txtInit.text = "64";
  m.cmbInit.index = 3;
  m.Save();
  QStringList out;
  m.chkRowMovement.checked = false;
  m.GetSourceAlterN(out);
  EXPECT_EQ(out, QStringList({"DISABLE ROW MOVEMENT"}));
  m.chkRowMovement.checked = true;
  m.cmbInit.index = 2;
  m.txtTrnInit.text = "1";
  out.clear();
  m.GetSourceAlterN(out);
  // Switching to unit index 2 writes M (64 becomes 64M). INITRANS 1 is written when it is a
  // change. AlterN lines have no "/" entries.
  EXPECT_EQ(out, QStringList({"INITRANS 1", "STORAGE(INITIAL 64M)"}));
}

TEST(StorageAlter, ExternalFlagClearedAsksAndNeverDropsSilently) {
  StorageModel m = LoadedRange();
  auto ext = std::make_shared<GTEXPTObjInf>();
  // ext defaults to not used, so bChanged means the row stops being external.
  ext->bChanged = true;  // confirmed in the dialog: no longer external
  m.grdPartition.rows[0].ext = ext;
  QStringList out;
  m.GetSourceAlterP(out);
  // Dropping the partition is withheld until the user confirms it.
  EXPECT_TRUE(out.isEmpty());
  const StorageCheckResult r = m.Check();
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.askToConfirm);
  // Check points at the first grid row as row 1, in the spcExternal column, and asks for
  // confirmation. Once dropExternalConfirmed is set, it passes and the DROP appears.
  EXPECT_EQ(r.row, 1);
  EXPECT_EQ(r.col, int(spcExternal));
  m.dropExternalConfirmed = true;
  EXPECT_TRUE(m.Check().ok);
  m.GetSourceAlterP(out);
  EXPECT_EQ(out, QStringList({"ALTER TABLE S.T DROP PARTITION P1", "/"}));
}

TEST(StorageAlter, EmptiedTablespaceIsAValidationMessage) {
  StorageModel m = LoadedRange();
  // A blank tablespace counts as empty. The message names grid row 1 as row 2, and no TABLESPACE
  // keyword is left without a name.
  m.grdPartition.SetCell(1, spcTablespace, " ");
  const StorageCheckResult r = m.Check();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "表領域を指定して下さい。");
  EXPECT_EQ(r.row, 2);
  QStringList out;
  m.GetSourceAlterP(out);
  for (const QString& line : out) EXPECT_FALSE(line.trimmed().endsWith("TABLESPACE")) << line.toStdString();
}

TEST(StorageAlter, InMemoryOfExistingPartitionAndBlockChainEndWithSlash) {
  StorageHostContext c;
  // Version 21 is given in both encodings so the blockchain and in-memory paths are on.
  c.dbVer = 210000;
  c.dbVerEx = 21000000;
  StorageModel m(c);
  m.Init("S", "T", false);
  m.MakeStorageType(TMakeStorageType::eBLOCKCHAIN);
  m.SelectStorageType(TStorageType::ptRange);
  m.txtPartItem.text = "ID";
  m.grdPartition.AddRow({"P1", "10"}, 1);
  m.Save();
  auto im = std::make_shared<GTIMPTObjInf>();
  im->bChanged = true;
  im->tIMPTInf.bUsed = true;
  im->tIMPTInf.sSQL = "\r\nINMEMORY\r\nPRIORITY CRITICAL\r\n";
  m.grdPartition.rows[0].im = im;
  // A blockchain change with only bLocked set adds its own ALTER TABLE after the partition
  // statements.
  m.bct.bChanged = true;
  m.bct.bLocked = true;
  QStringList out;
  m.GetSourceAlterP(out);
  EXPECT_EQ(out, QStringList({"ALTER TABLE S.T MODIFY PARTITION P1", "    INMEMORY", "        PRIORITY CRITICAL", "/",
                              "ALTER TABLE S.T", "NO DELETE LOCKED", "/"}));
}

// ---- move ----

TEST(StorageMove, OnlineMoveOfAnUnpartitionedTable) {
  StorageModel m(StorageHostContext{});
  m.Init("S", "T", false);
  m.cmbTBS.text = "USERS";
  m.Save();
  QStringList out;
  // With the tablespace unchanged there is nothing to move. The second argument true adds ONLINE.
  m.GetSourceAlterM(out, true);
  EXPECT_TRUE(out.isEmpty());  // nothing to move: the host shows its message
  m.cmbTBS.text = "USERS2";
  m.GetSourceAlterM(out, true);
  EXPECT_EQ(out, QStringList({"ALTER TABLE S.T MOVE ONLINE", "TABLESPACE USERS2"}));
  m.ctx.showStorageSource = false;
  m.txtPctFree.text = "20";
  out.clear();
  // With showStorageSource off, PCTFREE 20 is left out and only the tablespace change is moved.
  // Neither unpartitioned MOVE carries a "/".
  m.GetSourceAlterM(out, false);
  EXPECT_EQ(out, QStringList({"ALTER TABLE S.T MOVE", "TABLESPACE USERS2"}));
}

TEST(StorageMove, OnePartitionsPctFree) {
  StorageModel m = LoadedRange();
  m.grdPartition.SetCell(1, spcPctFree, "20");
  QStringList out;
  m.GetSourceAlterM(out, false);
  EXPECT_EQ(out, QStringList({"ALTER TABLE S.T MOVE", "PARTITION P2", "        PCTFREE 20", "/"}));
  out.clear();
  m.GetSourceAlterM(out, true);
  // For a partition move, ONLINE comes after the partition's clauses.
  EXPECT_EQ(out, QStringList({"ALTER TABLE S.T MOVE", "PARTITION P2", "        PCTFREE 20", "        ONLINE", "/"}));
}

TEST(StorageMove, FreelistsInsideStorageAndNewPartitionsAdded) {
  StorageModel m = LoadedRange();
  m.grdPartition.SetCell(0, spcFreeLists, "4");
  m.grdPartition.SetCell(0, spcFreeListGroups, "2");
  m.AddPartition("P3");
  QStringList out;
  m.GetSourceAlterM(out, false);
  // Both freelist values go inside one STORAGE clause. The partition added after Save is written
  // as ADD PARTITION within the same move output.
  EXPECT_EQ(out, QStringList({"ALTER TABLE S.T MOVE", "PARTITION P1", "        STORAGE(FREELISTS 4 FREELIST GROUPS 2)",
                              "/", "ALTER TABLE S.T ADD PARTITION P3 VALUES LESS THAN (MAXVALUE)", "/"}));
}

TEST(StorageMove, SubpartitionWithoutInMemoryRecordIsNotMoved) {
  StorageHostContext c;
  StorageModel m(c);
  m.Init("S", "T", false);
  m.SelectStorageType(TStorageType::ptRangeHash);
  m.txtPartItem.text = "D";
  m.txtSubPartItem.text = "ID";
  m.grdPartition.AddRow({"P1", "10"}, 1);
  m.grdSubPartition.AddRow({"P1", "S1", "", "", "TS1"}, 1);
  m.grdSubPartition.AddRow({"P1", "S2", "", "", "TS1"}, 2);
  // Only S2 has an in-memory record.
  m.grdSubPartition.rows[1].im = std::make_shared<GTIMPTObjInf>();
  m.Save();
  m.grdSubPartition.SetCell(0, sscTablespace, "TS2");
  m.grdSubPartition.SetCell(1, sscTablespace, "TS2");
  QStringList out;
  m.GetSourceAlterM(out, false);
  // Both subpartitions changed tablespace, yet only S2, the one with an in-memory record, is
  // moved.
  EXPECT_EQ(out, QStringList({"ALTER TABLE S.T MOVE", "SUBPARTITION S2", "TABLESPACE TS2", "/"}));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(StorageCreate, LocalPartitionsOfACompositeBase) {
  StorageHostContext c;
  c.objType = 46;
  StorageModel m(c);
  // A composite base on an index host adds the LOCAL entry to the type list.
  m.baseMode = TStorageType::ptRangeHash;
  m.Init("S", "I", true);
  ASSERT_TRUE(m.typeList.contains(StorageTypeCaption(TStorageType::ptLocal)));
  m.SelectStorageType(TStorageType::ptLocal);
  m.grdPartition.AddRow({"P1", "10", "10", "", "", "", "", "", "TS1"});
  m.grdPartition.AddRow({"P2", "MAXVALUE"});
  m.grdSubPartition.AddRow({"P1", "S1", "", "", "TS2"});
  m.grdSubPartition.AddRow({"P1", "S2"});
  QStringList out;
  m.GetSourceCreate(out);
  // Subpartitions are nested in parentheses under their partition. Entries are separated by
  // commas, and a row with no attributes writes just its name.
  EXPECT_EQ(out, QStringList({"LOCAL (", "    PARTITION P1", "        PCTFREE 10", "        TABLESPACE TS1",
                              "        (", "            SUBPARTITION S1 TABLESPACE TS2,", "            SUBPARTITION S2",
                              "        ),", "    PARTITION P2", ")"}));
}

TEST(StorageAlter, SubpartitionRenameAndMove) {
  StorageModel m;
  m.Init("S", "T", false);
  m.SelectStorageType(TStorageType::ptListHash);
  m.txtPartItem.text = "R";
  m.txtSubPartItem.text = "ID";
  m.grdPartition.AddRow({"P1", "'E'"}, 1);
  m.grdSubPartition.AddRow({"P1", "S1", "", "", "TS1"}, 1);
  // This subpartition's parent P9 is not in the partition grid, so its tablespace change produces
  // no statement.
  m.grdSubPartition.AddRow({"P9", "S9", "", "", "TS1"}, 2);  // belongs to no listed partition
  m.Save();
  m.grdSubPartition.SetCell(0, sscName, "S5");
  m.grdSubPartition.SetCell(0, sscTablespace, "TS2");
  m.grdSubPartition.SetCell(1, sscTablespace, "TS2");
  QStringList out;
  m.GetSourceAlterP(out);
  EXPECT_EQ(out, QStringList({"ALTER TABLE S.T RENAME SUBPARTITION S1 TO S5", "/",
                              "ALTER TABLE S.T MOVE SUBPARTITION S5 TABLESPACE TS2", "/"}));
  EXPECT_FALSE(m.IsCreate());
}

TEST(StorageAlter, ChangeOfHybridPartitions) {
  StorageModel m = LoadedRange();
  EXPECT_FALSE(m.IsChangeHybrid());
  auto ext = std::make_shared<GTEXPTObjInf>();
  m.grdPartition.rows[0].ext = ext;
  m.grdPartition.SetCell(0, spcExternal, "使用");
  // IsChangeHybrid compares each row with its snapshot. Save clears it, and bChanged on the
  // external record sets it again.
  EXPECT_TRUE(m.IsChangeHybrid());  // the row differs from its snapshot
  m.Save();
  EXPECT_FALSE(m.IsChangeHybrid());
  ext->bChanged = true;
  EXPECT_TRUE(m.IsChangeHybrid());
  m.hybrid = true;
  m.hypt.bChanged = true;
  m.hypt.bCreate = true;
  // A hybrid model whose hybrid record is marked for creation needs recreation.
  EXPECT_TRUE(m.IsCreate());
}

}  // namespace
}  // namespace kx
