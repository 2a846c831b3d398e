// The Data Pump import window on "<SAMPLE>" as SYSTEM: the listing through a
// fake impdp that writes the SQL file into the directory object's folder.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include "datamove_fixture.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "datamove/fimpdp.h"
#include "datamove/impdata.h"

using namespace kx;
using namespace kx::datamove;
using kx::test::Responder;

namespace {

class ImpdpWindow : public kx::test::ClientToolFixture {
 protected:
  void SetUp() override {
    ClientToolFixture::SetUp();
    dumpDir = dir.path() + QStringLiteral("/dpdump");
    QDir().mkpath(dumpDir);
    ImpdpOption = TImpdpOption();
    ImpdpOption.ImpdpDirObj = QStringLiteral("KX_DUMPS");
    ImpdpOption.LogFile.clear();
    // In SQLFILE mode the fake writes the dump's DDL where the directory object points.
    ImpdpOption.ImpPgm = fakeProgram(
        QStringLiteral("impdp"),
        "sql=$(sed -n 's/^SQLFILE=\"KX_DUMPS:\\(.*\\)\"$/\\1/p' \"$par\")\n"
        "if [ -n \"$sql\" ]; then\n"
        "  printf '%s\\n' '-- CONNECT SYSTEM' 'CREATE TABLE \"SCOTT\".\"EMP\" ' '   (\"EMPNO\" NUMBER(4,0))' "
        "'CREATE TABLE \"SCOTT\".\"DEPT\" (x)' 'CREATE TABLE \"HR\".\"JOBS\" (x)' > \"" +
            QFile::encodeName(dumpDir) + "/$sql\"\n"
        "fi\n"
        "echo 'Job successfully completed'\n");
    obj = LogonAs({"SYSTEM", "MANAGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
    obj->ExecuteSQL(QStringLiteral("CREATE DIRECTORY KX_DUMPS AS '") + dumpDir + QStringLiteral("'"));
    w = TfrmImpdp::ShowWindow(obj);
    ASSERT_NE(w, nullptr);
  }
  void TearDown() override {
    delete w;
    if (obj) obj->ExecuteSQL(QStringLiteral("DROP DIRECTORY KX_DUMPS"));
    ClientToolFixture::TearDown();
  }
  QStringList lines(QListWidget* l) {
    QStringList r;
    for (int i = 0; i < l->count(); ++i) r << l->item(i)->text();
    return r;
  }

  QString dumpDir;
  TfrmObject* obj = nullptr;
  TfrmImpdp* w = nullptr;
};

TEST_F(ImpdpWindow, ListingChoosesTablesWithTheirOwnersAndLeavesNoFileBehind) {
  EXPECT_EQ(w->cmbImpdpDirObj->currentText(), QStringLiteral("KX_DUMPS"));
  EXPECT_FALSE(w->chkIgnore->isEnabled());  // tables mode
  // A user's own SQL file of the same name is left alone.
  QFile mine(dumpDir + QStringLiteral("/EXPDPDAT.SQL"));
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.write("mine");
  mine.close();

  Responder::instance().message(QStringLiteral("一覧表示まで数分"), ui::IDYES);
  Responder::instance().dialog(QStringLiteral("frmImpList"), [](QDialog& d) {
    auto* l = d.findChild<QListWidget*>(QStringLiteral("lstObject"));
    for (int i = 0; i < l->count(); ++i)
      l->item(i)->setSelected(l->item(i)->text() == QLatin1String("SCOTT.EMP") ||
                              l->item(i)->text() == QLatin1String("SCOTT.DEPT"));
    return int(QDialog::Accepted);
  });
  w->btnListClick();
  Responder::instance().verify();
  EXPECT_EQ(w->FTableList, (QStringList{"HR.JOBS", "SCOTT.DEPT", "SCOTT.EMP"}));
  EXPECT_EQ(w->FUserList, (QStringList{"HR", "SCOTT"}));
  EXPECT_EQ(lines(w->lstTable), (QStringList{"SCOTT.DEPT", "SCOTT.EMP"}));
  EXPECT_EQ(lines(w->lstUser), (QStringList{MappingLine("SCOTT", "SCOTT")}));
  const QByteArray listingPar = recorded("parfile");
  EXPECT_TRUE(listingPar.contains("NOLOGFILE=YES"));
  EXPECT_TRUE(listingPar.contains("SQLFILE=\"KX_DUMPS:EXPDPDAT_1.SQL\""));
  EXPECT_EQ(kx::test::readFile(dumpDir + QStringLiteral("/EXPDPDAT.SQL")), QByteArray("mine"));
  EXPECT_FALSE(QFile::exists(dumpDir + QStringLiteral("/EXPDPDAT_1.SQL")));
  // The same dump again: no question, no second run.
  QFile::remove(out + QStringLiteral("/parfile"));
  Responder::instance().dialog(QStringLiteral("frmImpList"), [](QDialog&) { return int(QDialog::Rejected); });
  w->btnListClick();
  Responder::instance().verify();
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("/parfile")));

  Responder::instance().message(QStringLiteral("インポートを開始します。"), ui::IDYES);
  Responder::instance().message(QStringLiteral("インポートを完了しました。"));
  w->btnExecClick();
  Responder::instance().verify();
  const QByteArray prm = temp("IMPDP.PRM");
  EXPECT_EQ(prm, QByteArray("DUMPFILE=\"KX_DUMPS:EXPDPDAT.DMP\"\r\nNOLOGFILE=YES\r\nCONTENT=ALL\r\nREUSE_DATAFILES=N\r\n"
                            "REMAP_SCHEMA=SCOTT:SCOTT\r\nTABLES=(\r\n\"SCOTT.DEPT\",\r\n\"SCOTT.EMP\"\r\n)\r\n"));
  EXPECT_FALSE(recorded("cmdline").toUpper().contains("MANAGER"));
}

TEST_F(ImpdpWindow, ModesEnableTheWholeSchemaOptions) {
  w->rdoMode->button(1)->click();
  EXPECT_TRUE(w->chkIgnore->isEnabled());
  EXPECT_TRUE(w->chkDestroy->isEnabled());
  w->rdoMode->button(2)->click();
  EXPECT_FALSE(w->chkDestroy->isEnabled());
  EXPECT_FALSE(w->chkDestroy->isChecked());
}

}  // namespace
