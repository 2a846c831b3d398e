// The classic export window on "<SAMPLE>" with a fake exp that records what
// it was given.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "datamove_fixture.h"
#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "controls/listview.h"
#include "datamove/fexp.h"
#include "datamove/fexpdp.h"
#include "datamove/selectlists.h"

using namespace kx;
using namespace kx::datamove;
using kx::test::Responder;

namespace {

class ExpWindow : public kx::test::ClientToolFixture {
 protected:
  void SetUp() override {
    ClientToolFixture::SetUp();
    ExpOption.ExpFile = dir.path() + QStringLiteral("/EXPDAT.DMP");
    ExpOption.LogFile.clear();
    ExpOption.ExpPgm = fakeExp(0);
    obj = LogonAs({"SCOTT", "TIGER", "<SAMPLE>"});
    ASSERT_NE(obj, nullptr);
  }
  void TearDown() override {
    delete w;
    ClientToolFixture::TearDown();
  }
  QString fakeExp(int exitCode) {
    return fakeProgram(QStringLiteral("exp"), "echo 'Export terminated'\nexit " + QByteArray::number(exitCode) + "\n");
  }
  void open(int mode, const QString& items) {
    w = TfrmExp::ShowWindow(obj, mode, items);
    ASSERT_NE(w, nullptr);
  }
  QStringList captions(TkxListView* l, int column = 0) {
    QStringList c;
    for (int i = 0; i < l->topLevelItemCount(); ++i) c << l->topLevelItem(i)->text(column);
    return c;
  }

  TfrmObject* obj = nullptr;
  TfrmExp* w = nullptr;
};

TEST_F(ExpWindow, TablesFromTheObjectListRunCapturedWithoutThePasswordInSight) {
  open(2, QStringLiteral("SCOTT.EMP\r\nSCOTT.DEPT\r\nNOBODY.GHOST"));
  // Every entry is chosen, also one the connection cannot see; the visible ones leave the other list.
  EXPECT_EQ(captions(w->lists->lstSelect, 1), (QStringList{"EMP", "DEPT", "GHOST"}));
  for (int i = 0; i < w->lists->lstAll->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* it = w->lists->lstAll->topLevelItem(i);
    EXPECT_FALSE(it->text(0) == QLatin1String("SCOTT") &&
                 (it->text(1) == QLatin1String("EMP") || it->text(1) == QLatin1String("DEPT")));
  }
  EXPECT_TRUE(captions(w->lists->lstAll, 1).contains(QStringLiteral("SALGRADE")));
  // KX_SHOTS names a folder for pictures of the window (looked at by hand)
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  if (!shots.isEmpty()) {
    w->resize(846, 520);
    w->grab().save(shots + "/export_select.png");
    w->pagMain->setCurrentWidget(w->tabOption);
    w->grab().save(shots + "/export_options.png");
    w->pagMain->setCurrentWidget(w->tabSelect);
  }
  EXPECT_EQ(w->windowTitle(), QStringLiteral("エクスポート - SCOTT @ <SAMPLE>"));

  Responder::instance().message(QStringLiteral("エクスポートを開始します。よろしいですか？"), ui::IDYES);
  Responder::instance().message(QStringLiteral("エクスポートを完了しました。"));
  w->btnExecClick();
  Responder::instance().verify();

  const QByteArray prm = temp("EXP.PRM");
  EXPECT_TRUE(prm.contains("TABLES=(\r\n\"SCOTT.EMP\"\r\n,\r\n\"SCOTT.DEPT\"\r\n,\r\n\"NOBODY.GHOST\"\r\n)\r\n"))
      << prm.toStdString();
  EXPECT_FALSE(prm.toUpper().contains("TIGER"));
  EXPECT_FALSE(recorded("cmdline").toUpper().contains("TIGER"));
  EXPECT_EQ(recorded("mode").trimmed(), QByteArray("600"));
  EXPECT_TRUE(recorded("parfile").contains("userid='SCOTT/TIGER@<SAMPLE>'"));
  EXPECT_TRUE(recorded("parfile").contains("TABLES=("));
  EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(recorded("parpath"))));
  EXPECT_EQ(w->pagMain->currentWidget(), w->tabLog);
  EXPECT_TRUE(w->txtLog->toPlainText().contains(QLatin1String("Export terminated")));
  if (!shots.isEmpty()) w->grab().save(shots + "/export_log.png");
  // The confirmed settings are kept.
  EXPECT_EQ(ExpOption.ExpFile, dir.path() + QStringLiteral("/EXPDAT.DMP"));
}

TEST_F(ExpWindow, AFailingProgramIsNotReportedAsDone) {
  ExpOption.ExpPgm = fakeExp(1);
  open(1, QStringLiteral("SCOTT"));
  EXPECT_EQ(captions(w->lists->lstSelect), (QStringList{"SCOTT"}));
  EXPECT_FALSE(captions(w->lists->lstAll).contains(QStringLiteral("SCOTT")));
  Responder::instance().message(QStringLiteral("エクスポートを開始します。"), ui::IDYES);
  Responder::instance().message(QStringLiteral("終了コード 1"));
  w->btnExecClick();
  Responder::instance().verify();
  EXPECT_TRUE(temp("EXP.PRM").endsWith("OWNER=(\r\n\"SCOTT\"\r\n)\r\n"));
}

TEST_F(ExpWindow, BackgroundRunRemovesItsPrivateFileWhenTheProgramEnds) {
  open(0, QString());
  w->chkBackground->setChecked(true);
  Responder::instance().message(QStringLiteral("エクスポートを開始します。"), ui::IDYES);
  Responder::instance().message(QStringLiteral("エクスポートを開始しました。\r\n終了確認はセッション情報画面で行って下さい。"));
  w->btnExecClick();
  Responder::instance().verify();
  QString parPath;
  for (int i = 0; i < 200 && parPath.isEmpty(); ++i) {
    QTest::qWait(25);
    parPath = QString::fromLocal8Bit(recorded("parpath"));
  }
  ASSERT_FALSE(parPath.isEmpty());
  for (int i = 0; i < 200 && QFileInfo::exists(parPath); ++i) QTest::qWait(25);
  EXPECT_FALSE(QFileInfo::exists(parPath));
  EXPECT_TRUE(recorded("parfile").contains("FULL=Y"));
  EXPECT_FALSE(recorded("cmdline").toUpper().contains("TIGER"));
}

TEST_F(ExpWindow, ChecksComeFirstAndNothingRuns) {
  open(2, QString());
  Responder::instance().message(QStringLiteral("対象オブジェクトを選択して下さい。"));
  w->btnExecClick();
  w->txtExpFile->clear();
  Responder::instance().message(QStringLiteral("出力ファイル名を入力して下さい。"));
  w->btnExecClick();
  Responder::instance().verify();
  EXPECT_EQ(w->pagMain->currentWidget(), w->tabSelect);
  // No answer, no run: a No leaves nothing behind.
  w->txtExpFile->setText(dir.path() + QStringLiteral("/x.dmp"));
  w->lists->btnInsAllClick();
  Responder::instance().message(QStringLiteral("エクスポートを開始します。"), ui::IDNO);
  w->btnExecClick();
  Responder::instance().verify();
  EXPECT_FALSE(QFileInfo::exists(kxOption.TempDir + QStringLiteral("EXP.PRM")));
  EXPECT_TRUE(recorded("cmdline").isEmpty());
}

TEST_F(ExpWindow, OneWindowPerConnection) {
  open(1, QStringLiteral("SCOTT"));
  EXPECT_EQ(TfrmExp::ShowWindow(obj, 2, QStringLiteral("SCOTT.EMP")), nullptr);
  EXPECT_EQ(captions(w->lists->lstSelect), (QStringList{"SCOTT"}));
}

TEST_F(ExpWindow, DataPumpExportNamesTheDirectoryAndKeepsThePasswordOut) {
  ExpdpOption = TExpdpOption();  // restored by the fixture
  ExpdpOption.ExpPgm = fakeExp(0);
  ExpdpOption.LogFile.clear();
  TfrmExpdp* d = TfrmExpdp::ShowWindow(obj, 2, QStringLiteral("SCOTT.EMP"));
  ASSERT_NE(d, nullptr);
  ASSERT_GE(d->cmbExpdpDirObj->findText(QStringLiteral("DATA_PUMP_DIR")), 0);
  d->cmbExpdpDirObj->setCurrentIndex(d->cmbExpdpDirObj->findText(QStringLiteral("DATA_PUMP_DIR")));
  d->cmbExpdpLogDirObj->setCurrentIndex(d->cmbExpdpLogDirObj->findText(QStringLiteral("DATA_PUMP_DIR")));
  d->chkIndexes->setChecked(false);
  if (const QString shots = qEnvironmentVariable("KX_SHOTS"); !shots.isEmpty()) {
    d->pagMain->setCurrentWidget(d->tabOption);
    d->grab().save(shots + "/expdp_options.png");
  }
  Responder::instance().message(QStringLiteral("エクスポートを開始します。"), ui::IDYES);
  Responder::instance().message(QStringLiteral("エクスポートを完了しました。"));
  d->btnExecClick();
  Responder::instance().verify();
  const QByteArray prm = temp("EXPDP.PRM");
  EXPECT_EQ(prm, QByteArray("DUMPFILE=\"DATA_PUMP_DIR:EXPDPDAT.DMP\"\r\nNOLOGFILE=YES\r\nEXCLUDE=INDEX\r\nCONTENT=ALL\r\n"
                            "TABLES=(\r\n\"SCOTT.EMP\"\r\n)\r\n"));
  EXPECT_FALSE(recorded("cmdline").toUpper().contains("TIGER"));
  EXPECT_EQ(ExpdpOption.ExpdpDirObj, QStringLiteral("DATA_PUMP_DIR"));
  delete d;
}

}  // namespace
