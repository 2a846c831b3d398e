// The In-Memory frame in a host window and the dialog of one partition,
// driven as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "controls/kxedits.h"
#include "controls/stringgrid.h"
#include "editors/storage/inmemorywindows.h"
#include "platform/ui/kxui.h"
#include "storage_host_fixture.h"
#include "storage_print.h"

namespace {

using kx::test::Responder;
using namespace kx;

// Fixture that puts a TfraInMemory on a host window and keeps it in fra. Tests script the
// simulated server's answers with Rows or server->script first, so they are in place when ShowData
// reads the dictionary.
class InMemoryFrame : public kx::test::StorageFrameFixture {
 protected:
  TfraInMemory* NewFrame() {
    // Object type 45 is the table host; the other storage tests name a 45 object T and a 46 object
    // I.
    auto* h = NewHost(45, false);
    fra = new TfraInMemory(h, h);
    // The column source stands in for the column list. It gives the frame two columns, C1 and C2,
    // which become grid rows 1 and 2 in the column test.
    fra->SetColumnSource([] {
      return QList<QStringList>{{"C1", "NUMBER", "", "1", "", ""}, {"C2", "VARCHAR2", "20", "", "", ""}};
    });
    return fra;
  }
  // A table that is not in the column store has NULL attributes.
  void TableRow(const QString& use, const QString& comp) {
    // The field names TBLUSE through TBLDUP are the ones the frame reads. comp reaches the row
    // only when use is ENABLED.
    const bool on = use == "ENABLED";
    Rows("FROM ALL_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME",
         {"TBLUSE", "TBLCOMP", "TBLPRI", "TBLDIS", "TBLDUP"},
         {{use, on ? QVariant(comp) : QVariant(), on ? QVariant("NONE") : QVariant(),
           on ? QVariant("AUTO") : QVariant(), on ? QVariant("NO DUPLICATE") : QVariant()}});
  }
  TfraInMemory* fra = nullptr;
};

TEST_F(InMemoryFrame, SwitchingATableOnGivesOneAlterStatement) {
  TableRow("DISABLED", "");
  // Error 942 on the column view does not stop the load. The table settings still show, and
  // lblGrant becomes visible (see the check below).
  server->script("V\\$IM_COLUMN_LEVEL", db::sim::Response::error(942, "table or view does not exist"));
  TfraInMemory* f = NewFrame();
  f->ShowData(TObjectType::TABLE, "S", "T", "", "", GTIMPTInf(), false);
  // Resets the host flag so the later Modified check sees only the effect of ticking the box.
  host->SetModified(false);
  EXPECT_FALSE(f->chkTBLUse()->isChecked());
  // The null compression of a disabled table shows as the combo's 未指定 entry.
  EXPECT_EQ(f->cmbTBLComp()->currentText(), "未指定");
  EXPECT_TRUE(f->lblGrant()->isVisibleTo(host.get()));  // no right to the column view
  EXPECT_FALSE(f->IsChange());
  QStringList none;
  // With nothing edited, GetSource adds no statement at all.
  f->GetSource(none);
  EXPECT_TRUE(none.isEmpty());

  f->chkTBLUse()->setChecked(true);
  EXPECT_TRUE(host->Modified());
  EXPECT_TRUE(f->cmbTBLComp()->isEnabled());
  f->cmbTBLComp()->setCurrentText("FOR QUERY HIGH");
  f->cmbTBLPriority()->setCurrentText("HIGH");
  QStringList s;
  f->GetSource(s);
  // Only the clauses the user set are written: MEMCOMPRESS and PRIORITY. The combos left alone add
  // nothing. The closing "/" is its own list entry.
  EXPECT_EQ(s, (QStringList{"ALTER TABLE S.T\r\nINMEMORY\r\nMEMCOMPRESS FOR QUERY HIGH\r\nPRIORITY HIGH", "/"}));
}

TEST_F(InMemoryFrame, ClearingAColumnGivesItsNoInMemoryClause) {
  TableRow("ENABLED", "FOR QUERY LOW");
  // Only C2 is listed in the column view, with its own compression, so C1 starts out following the
  // table.
  Rows("V\\$IM_COLUMN_LEVEL", {"COLNM", "COLCOMP"}, {{"C2", "FOR CAPACITY HIGH"}});
  TfraInMemory* f = NewFrame();
  f->ShowData(TObjectType::TABLE, "S", "T", "", "", GTIMPTInf(), false);
  EXPECT_TRUE(f->chkTBLUse()->isChecked());
  EXPECT_TRUE(f->chkCOLUse()->isChecked());
  EXPECT_EQ(f->cmbTBLPriority()->currentText(), "NONE");
  TkxStringGrid* g = f->grdColumn();
  // Cells takes column then row. Column 0 is the use cell, column 1 the name and column 2 the
  // compression. Row 1 is the first column, C1.
  ASSERT_EQ(g->Cells(1, 1), "C1");
  EXPECT_EQ(g->Cells(2, 2), "FOR CAPACITY HIGH");
  EXPECT_FALSE(f->IsChange());
  // Clearing the use cell of C1 writes NO INMEMORY into its compression.
  g->StoreEditText(0, 1, "");
  EXPECT_EQ(g->Cells(2, 1), "NO INMEMORY");
  QStringList s;
  f->GetSource(s);
  // The table statement repeats all five loaded settings. The column clause follows as a separate
  // entry before the "/".
  EXPECT_EQ(s, (QStringList{"ALTER TABLE S.T\r\nINMEMORY\r\nMEMCOMPRESS FOR QUERY LOW\r\nPRIORITY NONE\r\n"
                            "DISTRIBUTE AUTO\r\nNO DUPLICATE",
                            "NO INMEMORY(C1)", "/"}));
  // Setting it again gives FOR QUERY LOW.
  g->StoreEditText(0, 1, "1");
  // Setting the use cell again copies the table's compression into the cell; it does not leave the
  // cell empty.
  EXPECT_EQ(g->Cells(2, 1), "FOR QUERY LOW");
}

TEST_F(InMemoryFrame, InertBelow12102) {
  db::sim::ServerSettings st;
  st.version = "12.1.0.1.0";
  st.versionFull = "12.1.0.1.0";
  auto old = db::sim::makeSampleServer(st);
  // The old server is registered under its own name so the fixture's usual database is not
  // touched. It is removed at the end of the test.
  db::sim::Server::registerDatabase("KX12101", old);
  TfrmObject* o = LogonAs({"SCOTT", "TIGER", "KX12101"});
  ASSERT_NE(o, nullptr);
  kx::test::StorageHostWindow h(o, 45);
  // f is declared after h, so it is destroyed first, while its parent window still exists.
  TfraInMemory f(&h, &h);
  f.ShowData(TObjectType::TABLE, "S", "T", "", "", GTIMPTInf(), false);
  f.chkTBLUse()->setChecked(true);
  QStringList s;
  f.GetSource(s);
  EXPECT_TRUE(s.isEmpty());
  EXPECT_NO_THROW(f.Check());
  db::sim::Server::unregisterDatabase("KX12101");
}

TEST_F(InMemoryFrame, PartitionDialogClauseText) {
  auto* h = NewHost(45, true);
  GTIMPTInf inf;
  // The handler runs when ShowWindow opens the modal frmInmemory dialog. It sets controls as a
  // user would and clicks OK, and its return value becomes the dialog result.
  Responder::instance().dialog("frmInmemory", [](QDialog& d) {
    d.findChild<QCheckBox*>("chkTBLUse")->setChecked(true);
    d.findChild<QComboBox*>("cmbTBLPriority")->setCurrentText("HIGH");
    d.findChild<QComboBox*>("cmbTBLDuplicate")->setCurrentText("DUPLICATE ALL");
    d.findChild<QPushButton*>("btnOk")->click();
    return d.result();
  });
  // Passing true gives a clause with no leading line break. The call below passes false and gets
  // one.
  ASSERT_TRUE(TfrmInmemory::ShowWindow(h, 45, "S", "T", "P1", "", true, inf));
  EXPECT_TRUE(inf.bUsed);
  // sComp keeps the unspecified caption, but sSQL leaves out MEMCOMPRESS entirely.
  EXPECT_EQ(inf.sComp, "未指定");
  // Each clause line ends with CRLF, the last one included.
  EXPECT_EQ(inf.sSQL, "INMEMORY\r\nPRIORITY HIGH\r\nDUPLICATE ALL\r\n");

  // A partition of an existing table: the clause starts with an empty line.
  GTIMPTInf existing;
  Responder::instance().dialog("frmInmemory", [](QDialog& d) {
    d.findChild<QCheckBox*>("chkTBLUse")->setChecked(true);
    d.findChild<QPushButton*>("btnOk")->click();
    return d.result();
  });
  ASSERT_TRUE(TfrmInmemory::ShowWindow(h, 45, "S", "T", "P1", "", false, existing));
  EXPECT_EQ(existing.sSQL, "\r\nINMEMORY\r\n");

  // Switch off and OK: everything empty; Cancel leaves the record alone.
  Responder::instance().dialog("frmInmemory", [](QDialog& d) {
    // inf still holds the record from the first call, so the dialog opens with the box checked.
    EXPECT_TRUE(d.findChild<QCheckBox*>("chkTBLUse")->isChecked());
    d.findChild<QCheckBox*>("chkTBLUse")->setChecked(false);
    d.findChild<QPushButton*>("btnCancel")->click();
    return d.result();
  });
  // Cancel makes ShowWindow return false and leaves inf unchanged, so bUsed stays true.
  EXPECT_FALSE(TfrmInmemory::ShowWindow(h, 45, "S", "T", "P1", "", true, inf));
  EXPECT_TRUE(inf.bUsed);
  Responder::instance().dialog("frmInmemory", [](QDialog& d) {
    d.findChild<QCheckBox*>("chkTBLUse")->setChecked(false);
    d.findChild<QPushButton*>("btnOk")->click();
    return d.result();
  });
  ASSERT_TRUE(TfrmInmemory::ShowWindow(h, 45, "S", "T", "P1", "", true, inf));
  EXPECT_FALSE(inf.bUsed);
  EXPECT_TRUE(inf.sSQL.isEmpty());
  EXPECT_TRUE(inf.sPri.isEmpty());
}

}  // namespace
