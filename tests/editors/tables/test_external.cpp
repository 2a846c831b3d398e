// The external-table attribute and location frames: clauses from settings
// (tables of cases) and the frames as a user edits them.
#include <gtest/gtest.h>

#include "editors/tables/tablesfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include "editor/editor.h"
#include "editors/tables/externalddl.h"
#include "editors/tables/externalframe.h"
#include "editors/tables/locationddl.h"
#include "editors/tables/locationframe.h"

namespace {

using namespace kx;
using namespace kx::tables;

TEST(LocationDdl, LineByModeAndEntries) {
  const QList<GTEXPTLocationInf> two{{"D1", "a.csv"}, {"", "b.csv"}};
  EXPECT_EQ(LocationLine(eEXTERNAL, "", two), "\tLOCATION(D1:'a.csv', 'b.csv')");
  EXPECT_EQ(LocationLine(eEXTERNAL, "", {{"", "it's.csv"}}), "\tLOCATION('it''s.csv')");
  EXPECT_EQ(LocationLine(eHYBRIDPARTITION, "D2", {{"", "p1.csv"}}),
            "\t\tEXTERNAL DEFAULT DIRECTORY D2 LOCATION('p1.csv')");
  EXPECT_EQ(LocationLine(eHYBRIDPARTITION, "D2", {}), "");  // a default directory alone writes nothing
  EXPECT_EQ(LocationLine(eEXTERNAL, "", {}), "");
  EXPECT_EQ(LocationLine(eEXTERNAL, "", {{"data_dir", "x.csv"}, {"", ""}}), "\tLOCATION(\"data_dir\":'x.csv')");
}

GTEXPTInf loaderSettings() {
  GTEXPTInf v;
  v.sDriverType = "ORACLE_LOADER";
  v.sDefDir = "EXT_DIR";
  v.sParam = "RECORDS DELIMITED BY NEWLINE";
  v.wLocationInf = {{"", "emp.csv"}};
  v.bUnlimited = true;
  return v;
}

TEST(ExternalDdl, CreateClauseOfTableAndHybridPartitioning) {
  EXPECT_EQ(ExternalCreateClause(eEXTERNAL, loaderSettings()),
            (QStringList{"ORGANIZATION EXTERNAL", "(", "\tTYPE ORACLE_LOADER", "\tDEFAULT DIRECTORY EXT_DIR",
                         "\tACCESS PARAMETERS", "\t(", "RECORDS DELIMITED BY NEWLINE", "\t)",
                         "\tLOCATION('emp.csv')", ")", "REJECT LIMIT UNLIMITED"}));
  GTEXPTInf h = loaderSettings();
  h.wLocationInf.clear();
  h.bUsedCLOB = true;
  EXPECT_EQ(ExternalCreateClause(eHYBRIDPARTITION, h),
            (QStringList{"EXTERNAL PARTITION ATTRIBUTES", "(", "\tTYPE ORACLE_LOADER", "\tDEFAULT DIRECTORY EXT_DIR",
                         "\tACCESS PARAMETERS USING CLOB", "\t(", "RECORDS DELIMITED BY NEWLINE", "\t)",
                         "\tREJECT LIMIT UNLIMITED", ")"}));
  EXPECT_EQ(ExternalDriverTypes(12020001).size(), 4);
  EXPECT_TRUE(ExternalDriverTypes(18000000).contains("ORACLE_HIVE"));
}

TEST(ExternalDdl, AlterOnlyWhatChanged) {
  const GTEXPTInf saved = loaderSettings();
  GTEXPTInf cur = saved;
  cur.sDriverType = "ORACLE_DATAPUMP";
  cur.bUsedCLOB = true;
  EXPECT_TRUE(ExternalAlter(eEXTERNAL, "SCOTT", "EMP_EXT", cur, saved, false).isEmpty());
  EXPECT_TRUE(ExternalDropCreate(cur, saved));
  cur = saved;
  cur.bUnlimited = false;
  cur.sLimit = "10";
  cur.wLocationInf = {{"", "emp.csv"}, {"OTHER", "more.csv"}};
  EXPECT_EQ(ExternalAlter(eEXTERNAL, "SCOTT", "EMP_EXT", cur, saved, true),
            (QStringList{"ALTER TABLE SCOTT.EMP_EXT", "LOCATION('emp.csv', OTHER:'more.csv')", "REJECT LIMIT 10", "/"}));
  cur = saved;
  cur.sPJCol = "REFERENCED";
  EXPECT_EQ(ExternalProjectColumn("SCOTT", "EMP_EXT", cur, saved, true),
            QStringList{"ALTER TABLE SCOTT.EMP_EXT PROJECT COLUMN REFERENCED"});
  GTEXPTInf all = saved;
  all.sPJCol = "ALL";
  EXPECT_TRUE(ExternalProjectColumn("SCOTT", "EMP_EXT", all, all, true).isEmpty());
  EXPECT_EQ(ExternalProjectColumn("SCOTT", "EMP_EXT", all, saved, false).size(), 1);
}

TEST(ExternalFrames, LocationGridAsTheUserEditsIt) {
  kx::test::FrameHost host(nullptr, 45);
  TfraLocation f(&host, eEXTERNAL);
  f.SetDirList({"", "D1"});
  f.prcCreate();
  GTEXPTInf inf;
  inf.wLocationInf = {{"D1", "a.csv"}, {"", "b.csv"}};
  f.ShowData("SCOTT", "EMP_EXT", inf);
  EXPECT_EQ(f.grdLocation()->rowCount(), 3);
  EXPECT_FALSE(host.Modified());
  f.grdLocation()->setCurrentCell(0, 0);
  EXPECT_FALSE(f.actRowUp()->isEnabled());
  EXPECT_TRUE(f.actRowDown()->isEnabled());
  f.grdLocation()->setCurrentCell(1, 0);
  EXPECT_TRUE(f.actRowUp()->isEnabled());
  EXPECT_FALSE(f.actRowDown()->isEnabled());
  f.grdLocation()->setCurrentCell(2, 0);  // the new-entry row
  EXPECT_FALSE(f.actRowUp()->isEnabled());
  EXPECT_FALSE(f.actRowDown()->isEnabled());
  f.actRowDeleteExecute();  // deletes nothing there
  EXPECT_EQ(f.grdLocation()->rowCount(), 3);
  f.SetCellText(2, 1, "c.csv");  // typing into the new-entry row adds a fresh one
  EXPECT_EQ(f.grdLocation()->rowCount(), 4);
  EXPECT_TRUE(host.Modified());
  f.SetCellText(2, 0, "d3");
  EXPECT_EQ(f.grdLocation()->item(2, 0)->text(), "D3");
  f.grdLocation()->setCurrentCell(1, 0);
  f.actRowUpExecute();
  QStringList s;
  f.GetSource(s);
  EXPECT_EQ(s, QStringList{"\tLOCATION('b.csv', D1:'a.csv', D3:'c.csv')"});
  EXPECT_TRUE(f.IsChanged());
}

TEST(ExternalFrames, AttributesShowWithoutMarkingTheWindowAndLimitRules) {
  kx::test::FrameHost host(nullptr, 45);
  TfraExternal f(&host, eHYBRIDPARTITION);
  f.prcCreate({"EXT_DIR"});
  GTEXPTInf v = loaderSettings();
  v.wLocationInf.clear();
  v.bUsedCLOB = true;
  f.SetSettingInf(v);
  f.ShowData("SCOTT", "SALES");
  EXPECT_FALSE(host.Modified());
  EXPECT_TRUE(f.chkUsedCLOB()->isChecked());
  EXPECT_FALSE(f.txtLimit()->isEnabled());
  QStringList create;
  f.GetSourceCreate(create);
  EXPECT_TRUE(create.contains("\tACCESS PARAMETERS USING CLOB"));
  QStringList alter;
  f.GetSourceAlter(alter);
  EXPECT_TRUE(alter.isEmpty());
  f.chkUnlimited()->click();  // unchecked: the empty box gets 0
  EXPECT_EQ(f.txtLimit()->text(), "0");
  EXPECT_TRUE(host.Modified());
  f.txtLimit()->clear();
  f.txtLimitExit();
  EXPECT_EQ(f.txtLimit()->text(), "");  // the snapshot had no limit
  f.txtLimit()->setText("5");
  f.GetSourceAlter(alter);
  EXPECT_EQ(alter, (QStringList{"ALTER TABLE SCOTT.SALES", "REJECT LIMIT 5", "/"}));
  f.cmbDriverType()->setCurrentText("ORACLE_DATAPUMP");
  EXPECT_TRUE(f.IsDropCreate());
}

}  // namespace

#include "editors/storage/storagehost.h"
#include "editors/tables/storageexternalpage.h"

namespace {

TEST(ExternalFrames, TheStorageFrameEmbedsThisFrameAsItsExternalPage) {
  kx::tables::RegisterStorageExternalPage();
  kx::test::FrameHost host(nullptr, 45);
  {
    kx::TfraStorage storage(&host);
    auto* page = storage.tabExternal()->findChild<kx::TfraExternal*>();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->fraLocation(), nullptr);
  }
  kx::SetStorageExternalPageFactory({});
}

}  // namespace

namespace {

TEST(ExternalFrames, PartitionLocationCarriesItsDefaultDirectory) {
  kx::test::FrameHost host(nullptr, 45);
  kx::TfraLocation f(&host, kx::tables::eHYBRIDPARTITION);
  f.SetDirList({"", "D2", "D3"});
  f.prcCreate();
  EXPECT_FALSE(f.cmbDefDir()->isHidden());
  GTEXPTInf inf;
  inf.sDefDir = "D2";
  inf.wLocationInf = {{"", "p1.csv"}};
  f.ShowData("SCOTT", "SALES", inf);
  EXPECT_FALSE(f.IsChanged());
  QStringList s;
  f.GetSource(s);
  EXPECT_EQ(s, QStringList{"\t\tEXTERNAL DEFAULT DIRECTORY D2 LOCATION('p1.csv')"});
  f.cmbDefDir()->setCurrentText("D3");
  EXPECT_TRUE(f.IsChanged());
  EXPECT_TRUE(host.Modified());
  f.grdLocation()->setCurrentCell(0, 0);
  f.actRowDeleteExecute();  // the only entry: the list is empty and writes nothing
  s.clear();
  f.GetSource(s);
  EXPECT_TRUE(s.isEmpty());
}

}  // namespace
