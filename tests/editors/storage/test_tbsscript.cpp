#include <gtest/gtest.h>

#include "editors/storage/tbsscript.h"
#include "storage_print.h"

namespace kx {
namespace {

TbsScriptModel Ts1() {
  TbsScriptModel m;
  m.txtName.text = "TS1";
  m.grdFile.AddRow({"D:\\ORA\\TS1_01.DBF", "100"});
  m.grdFile.AddRow({"D:\\ORA\\TS1_02.DBF", "50", "1", "10", "UNLIMITED"});
  m.txtBlockSize.text = "8";
  m.cmbBlockSize.index = 2;
  m.cmbExtManagement.index = 1;
  m.cmbSegManagement.index = 0;
  return m;
}

TEST(TbsScript, CreateWithTwoFiles) {
  TbsScriptModel m = Ts1();
  QStringList out;
  m.GetSourceCreate(out);
  EXPECT_EQ(out, QStringList({"CREATE TABLESPACE TS1", "DATAFILE 'D:\\ORA\\TS1_01.DBF' SIZE 100M REUSE ,",
                              "         'D:\\ORA\\TS1_02.DBF' SIZE 50M REUSE AUTOEXTEND ON NEXT 10M MAXSIZE UNLIMITED",
                              "LOGGING", "ONLINE", "BLOCKSIZE 8K", "EXTENT MANAGEMENT LOCAL AUTOALLOCATE",
                              "SEGMENT SPACE MANAGEMENT AUTO", "/"}));
}

TEST(TbsScript, CreateVariants) {
  TbsScriptModel m = Ts1();
  m.txtName.text = "ts'x";
  m.grdFile.SetCell(1, tfcMaxSize, "200");
  m.inMemoryCreate = {"DEFAULT INMEMORY\r\nMEMCOMPRESS FOR CAPACITY LOW"};
  QStringList out;
  m.GetSourceCreate(out);
  EXPECT_EQ(out[0], "CREATE TABLESPACE \"ts'x\"");
  EXPECT_EQ(out[2], "         'D:\\ORA\\TS1_02.DBF' SIZE 50M REUSE AUTOEXTEND ON NEXT 10M MAXSIZE 200M ");
  EXPECT_EQ(out[out.size() - 2], "DEFAULT INMEMORY\r\nMEMCOMPRESS FOR CAPACITY LOW");

  // Dictionary managed, unit B, script mode without STORAGE and CACHE/LOG.
  TbsScriptModel d;
  d.txtName.text = "TS2";
  d.grdFile.AddRow({"f.dbf", "10", "1", "0"});
  d.cmbExtManagement.index = 0;
  d.txtInit.text = "65536";
  d.cmbInit.index = 4;
  d.txtMinimum.text = "64";
  d.cmbMinimum.index = 3;
  out.clear();
  d.GetSourceCreate(out);
  EXPECT_EQ(out, QStringList({"CREATE TABLESPACE TS2", "DATAFILE 'f.dbf' SIZE 10M REUSE ", "DEFAULT STORAGE(INITIAL 65536)",
                              "MINIMUM EXTENT 64K", "LOGGING", "ONLINE", "EXTENT MANAGEMENT DICTIONARY", "/"}));
  d.sourceMode = StorageSourceMode::smText;
  d.scriptStorage = false;
  d.scriptCacheLog = false;
  out.clear();
  d.GetSourceCreate(out);
  EXPECT_EQ(out, QStringList({"CREATE TABLESPACE TS2", "DATAFILE 'f.dbf' SIZE 10M REUSE ", "ONLINE",
                              "EXTENT MANAGEMENT DICTIONARY", "/"}));

  // Undo on a managed cloud connection: nameless files, no segment line.
  TbsScriptModel u;
  u.cloud = true;
  u.txtName.text = "UNDO2";
  u.cmbType.index = 2;
  u.cmbExtManagement.index = 1;
  u.cmbSegManagement.index = 0;
  u.grdFile.AddRow({"", "100"});
  out.clear();
  u.GetSourceCreate(out);
  EXPECT_EQ(out, QStringList({"CREATE UNDO TABLESPACE UNDO2", "DATAFILE SIZE 100M ",
                              "EXTENT MANAGEMENT LOCAL AUTOALLOCATE", "/"}));

  TbsScriptModel t;
  t.txtName.text = "TEMP2";
  t.cmbType.index = 1;
  t.grdFile.AddRow({"t.dbf", "20"});
  out.clear();
  t.GetSourceCreate(out);
  EXPECT_EQ(out, QStringList({"CREATE TEMPORARY TABLESPACE TEMP2", "TEMPFILE 't.dbf' SIZE 20M REUSE ", "/"}));
}

TEST(TbsScript, AlterStatements) {
  TbsScriptModel m = Ts1();
  m.isNew = false;
  m.Save();
  EXPECT_FALSE(m.IsCreate());
  QStringList out;
  m.GetSourceAlter(out);
  EXPECT_TRUE(out.isEmpty());

  m.chkOnline.checked = false;
  m.GetSourceAlter(out);
  EXPECT_EQ(out, QStringList({"ALTER TABLESPACE TS1 OFFLINE", "/"}));

  m.chkOnline.checked = true;
  m.grdFile.AddRow({"D:\\ORA\\TS1_03.DBF", "30", "1", "5", "200"});
  m.grdFile.SetCell(0, tfcSize, "150");
  m.grdFile.SetCell(1, tfcIncrement, "0");
  out.clear();
  m.GetSourceAlter(out);
  EXPECT_EQ(out, QStringList({"ALTER TABLESPACE TS1 ADD DATAFILE 'D:\\ORA\\TS1_03.DBF' SIZE 30M AUTOEXTEND ON NEXT 5M MAXSIZE 200M",
                              "/", "ALTER DATABASE DATAFILE 'D:\\ORA\\TS1_01.DBF' RESIZE 150M", "/",
                              "ALTER DATABASE DATAFILE 'D:\\ORA\\TS1_02.DBF' AUTOEXTEND OFF", "/"}));

  m.cmbExtManagement.index = 0;
  EXPECT_TRUE(m.IsCreate());
}

TEST(TbsScript, DropNeverTakesTheTablespaceOffline) {
  TbsScriptModel m;
  m.txtName.text = "TS1";
  QStringList out;
  m.GetSourceDrop(out);
  EXPECT_EQ(out, QStringList({"DROP TABLESPACE TS1", "/"}));
  out.clear();
  m.GetSourceDrop(out, false, true);
  EXPECT_EQ(out, QStringList({"DROP TABLESPACE TS1", "/"}));  // CASCADE only with contents
  out.clear();
  m.GetSourceDrop(out, true, true);
  EXPECT_EQ(out, QStringList({"DROP TABLESPACE TS1 INCLUDING CONTENTS CASCADE CONSTRAINTS", "/"}));
}

}  // namespace
}  // namespace kx
