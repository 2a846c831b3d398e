// The external-table frame as the storage frame's external page: a new
// external table's clause and an existing one read back on the stand-in.
#include <gtest/gtest.h>

#include "editors/tables/tablesfixture.h"

#include <QComboBox>
#include <QVBoxLayout>

#include "controls/kxedits.h"
#include "editors/storage/storagehost.h"
#include "editors/tables/externalddl.h"
#include "editors/tables/externalframe.h"
#include "editors/tables/storageexternalpage.h"

namespace {

using namespace kx;

// Fixture that registers the external page, gives the server a directory SCOTT holds READ on, logs
// on, and lets each test build one storage frame inside a FrameHost.
class StorageExternalPage : public kx::test::TablesFixture {
 protected:
  void SetUp() override {
    TablesFixture::SetUp();
    // Registration has to come before any TfraStorage is built, since the frame gets its external
    // page from the registered factory. TearDown resets the factory with an empty value so later
    // suites do not get this page.
    tables::RegisterStorageExternalPage();
    // This is the name the tests choose in cmbDefDir and then expect back in the DEFAULT DIRECTORY
    // line.
    server->addDirectory("EXT_DIR", "/tmp/kx_ext_dir");
    // SCOTT sees the directory only with a privilege on it, as on Oracle
    server->insertRow("DBA_TAB_PRIVS", {{"GRANTEE", "SCOTT"}, {"OWNER", "SYS"}, {"TABLE_NAME", "EXT_DIR"}, {"GRANTOR", "SYS"},
                                        {"PRIVILEGE", "READ"}, {"GRANTABLE", "NO"}, {"HIERARCHY", "NO"}, {"TYPE", "DIRECTORY"}});
    // A fatal assertion in SetUp skips the test body, so every test can use obj without a null
    // check.
    obj = Logon();
    ASSERT_NE(obj, nullptr);
  }
  void TearDown() override {
    SetStorageExternalPageFactory({});
    // The host goes before the base teardown, and the frame goes with it as its Qt child.
    host.reset();
    TablesFixture::TearDown();
  }
  // Each call replaces host, which destroys any earlier host and its frame. The host owns the
  // returned frame through Qt parenting, so the caller must not delete it.
  TfraStorage* Frame(bool isNew) {
    host = std::make_unique<kx::test::FrameHost>(obj, 45);
    host->SetIsNew(isNew);
    auto* v = new QVBoxLayout(host.get());
    auto* f = new TfraStorage(host.get(), host.get());
    v->addWidget(f);
    return f;
  }
  TfrmObject* obj = nullptr;
  std::unique_ptr<kx::test::FrameHost> host;
};

TEST_F(StorageExternalPage, NewExternalTableWritesTheFramesClause) {
  TfraStorage* f = Frame(true);
  f->Init("SCOTT", "EXT_T", true);
  // findText finds the item by its text rather than its position. If the text is missing it
  // returns -1, which clears the selection and fails the next assertion.
  f->cmbStorageType()->setCurrentIndex(f->cmbStorageType()->findText("外部表"));
  ASSERT_EQ(f->ActivePage(), f->tabExternal());
  auto* ext = f->findChild<TfraExternal*>("fraExternal");
  ASSERT_NE(ext, nullptr);
  ext->cmbDriverType()->setCurrentText("ORACLE_LOADER");
  ext->cmbDefDir()->setCurrentText("EXT_DIR");
  QStringList s;
  f->GetSourceCreate(s);
  const QStringList expected = tables::ExternalCreateClause(tables::eEXTERNAL, ext->Current());
  // mid compares only the leading lines, so lines GetSourceCreate adds after the external clause
  // do not fail the test.
  EXPECT_EQ(s.mid(0, expected.size()), expected);
  EXPECT_EQ(s.value(0), "ORGANIZATION EXTERNAL");
  EXPECT_TRUE(s.contains("\tTYPE ORACLE_LOADER"));
  EXPECT_TRUE(s.contains("\tDEFAULT DIRECTORY EXT_DIR"));
}

TEST_F(StorageExternalPage, ExistingExternalTableIsReadBack) {
  obj->ExecuteSQL("CREATE TABLE SCOTT.EXT_R (A NUMBER) ORGANIZATION EXTERNAL (TYPE ORACLE_LOADER "
                  "DEFAULT DIRECTORY EXT_DIR LOCATION ('a.csv')) REJECT LIMIT UNLIMITED");
  TfraStorage* f = Frame(false);
  // The table exists in the session before Init runs with isNew false, so the frame reads back a
  // real external definition. Save then makes what it read the baseline, which is why an untouched
  // frame must give no ALTER and no re-creation.
  f->Init("SCOTT", "EXT_R", false);
  f->ShowDefine();
  f->Save();
  EXPECT_EQ(f->cmbStorageType()->currentText(), "外部表");
  auto* ext = f->findChild<TfraExternal*>("fraExternal");
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->cmbDriverType()->currentText(), "ORACLE_LOADER");
  EXPECT_EQ(ext->cmbDefDir()->currentText(), "EXT_DIR");
  EXPECT_TRUE(ext->chkUnlimited()->isChecked());
  QStringList alter;
  f->GetSourceAlterE(alter);
  // On failure the stray statements are printed, joined with '|'.
  EXPECT_TRUE(alter.isEmpty()) << alter.join("|").toStdString();
  EXPECT_FALSE(f->IsCreate());
}

}  // namespace
