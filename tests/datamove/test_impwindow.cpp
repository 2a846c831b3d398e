// The classic import window on "<SAMPLE>": the dump's content list, the user
// mappings, and a run of a fake imp.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "datamove_fixture.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "datamove/fimp.h"
#include "datamove/impdata.h"

using namespace kx;
using namespace kx::datamove;
using kx::test::Responder;

namespace {

class ImpWindow : public kx::test::ClientToolFixture {
 protected:
  void SetUp() override {
    ClientToolFixture::SetUp();
    dump = dir.path() + QStringLiteral("/EXPDAT.DMP");
    QFile d(dump);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(QByteArray("\x03\x01", 2) + "EXPORT:V19.00.00\nDSCOTT\nRUSERS\n" + QByteArray(100, '\0') +
            "\nCONNECT SCOTT\nTABLE \"EMP\"\n\nTABLE \"DEPT\"\n\nCONNECT HR\n\nTABLE \"DEPT\"\n\nTABLE \"JOBS\"\n");
    d.close();
    ImpOption = TImpOption();
    ImpOption.ImpFile = dump;
    ImpOption.ImpPgm = fakeProgram(QStringLiteral("imp"), "echo 'Import terminated successfully'\n");
    obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
    w = TfrmImp::ShowWindow(obj);
    ASSERT_NE(w, nullptr);
  }
  void TearDown() override {
    delete w;
    ClientToolFixture::TearDown();
  }
  // Answers the content list by choosing the named entries.
  void choose(const QStringList& entries) {
    Responder::instance().dialog(QStringLiteral("frmImpList"), [entries](QDialog& d) {
      auto* l = d.findChild<QListWidget*>(QStringLiteral("lstObject"));
      for (int i = 0; i < l->count(); ++i) l->item(i)->setSelected(entries.contains(l->item(i)->text()));
      if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty()) d.grab().save(shots + "/import_list.png");
      return int(QDialog::Accepted);
    });
  }
  QStringList lines(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }

  QString dump;
  TfrmObject* obj = nullptr;
  TfrmImp* w = nullptr;
};

TEST_F(ImpWindow, TablesChosenFromTheDumpAreImportedForTheirOwner) {
  EXPECT_EQ(w->rdoMode->checkedId(), 2);
  choose({"SCOTT.EMP", "SCOTT.DEPT"});
  w->btnListClick();
  Responder::instance().verify();
  EXPECT_EQ(w->FUserList, (QStringList{"SCOTT", "HR"}));
  EXPECT_EQ(lines(w->lstUser), (QStringList{MappingLine("SCOTT", "SCOTT")}));
  EXPECT_EQ(lines(w->lstTable), (QStringList{"DEPT", "EMP"}));
  if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty()) w->grab().save(shots + "/import.png");
  // A mapping retargeted through the combo box.
  w->txtFromUser->setText(QStringLiteral("SCOTT"));
  w->cmbToUser->setCurrentIndex(w->cmbToUser->findText(QStringLiteral("HR")));
  w->cmbToUserChange();
  EXPECT_EQ(lines(w->lstUser), (QStringList{MappingLine("SCOTT", "HR")}));

  Responder::instance().message(QStringLiteral("インポートを開始します。よろしいですか？"), ui::IDYES);
  Responder::instance().message(QStringLiteral("インポートを完了しました。"));
  w->btnExecClick();
  Responder::instance().verify();
  const QByteArray prm = temp("Imp.PRM");
  EXPECT_TRUE(prm.endsWith("FROMUSER=(\r\n\"SCOTT\"\r\n)\r\nTOUSER=(\r\n\"HR\"\r\n)\r\nTABLES=(\r\n\"DEPT\",\r\n\"EMP\"\r\n)\r\n"))
      << prm.toStdString();
  EXPECT_FALSE(recorded("cmdline").toUpper().contains("TIGER"));
  EXPECT_TRUE(w->txtLog->toPlainText().contains(QLatin1String("Import terminated successfully")));
  // The lists are kept for the next opening.
  EXPECT_EQ(ImpOption.TableList, QStringLiteral("DEPT\r\nEMP\r\n"));
}

TEST_F(ImpWindow, TablesOfSeveralOwnersAskBeforeBringingInMore) {
  choose({"SCOTT.EMP", "HR.JOBS"});
  w->btnListClick();
  // FROMUSER SCOTT, HR with TABLES EMP, JOBS: nothing else of the dump comes along.
  Responder::instance().message(QStringLiteral("インポートを開始します。"), ui::IDNO);
  w->btnExecClick();
  Responder::instance().verify();

  choose({"SCOTT.DEPT", "HR.JOBS"});
  w->btnListClick();
  // HR.DEPT would come along with SCOTT.DEPT: the user is asked, and No runs nothing.
  Responder::instance().message(QStringLiteral("HR.DEPT"), ui::IDNO);
  w->btnExecClick();
  Responder::instance().verify();
  EXPECT_FALSE(QFile::exists(kxOption.TempDir + QStringLiteral("Imp.PRM")));
}

TEST_F(ImpWindow, AFileChangeEmptiesTheListsAndUnreadableDumpsAreReported) {
  choose({"SCOTT.EMP"});
  w->btnListClick();
  EXPECT_EQ(w->lstTable->count(), 1);
  w->txtImpFile->setText(dir.path() + QStringLiteral("/missing.dmp"));
  EXPECT_EQ(w->lstTable->count(), 0);
  EXPECT_EQ(w->lstUser->count(), 0);
  Responder::instance().any(kx::ui::ModalRequest::Kind::MessageBox, QString(), [](kx::ui::ModalRequest&) { return 1; });
  w->btnListClick();  // no dialog: the error only
  Responder::instance().verify();
  Responder::instance().message(QStringLiteral("対象ユーザーを選択して下さい。"));
  w->btnExecClick();
  Responder::instance().verify();
}

}  // namespace
