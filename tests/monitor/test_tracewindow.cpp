// The trace file viewer with fake TKPROF programs that record their
// arguments and write, or fail to write, their report.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "controls/kxedits.h"
#include "monitor/fsession.h"
#include "monitor/ftrace.h"
#include "monitor/monitorsql.h"
#include "monitor_fixture.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;

namespace {

// The question text the Responder matches to answer the prompt about passing the logon to TKPROF.
const QString kPasswordWarning = QStringLiteral("パスワードを渡して実行計画を表示しますか？");

// Each test starts with a one-statement trace file in a trc subfolder and with TKPROF and plan
// output on. The fake program prints a banner line and writes a report containing two NUL bytes
// into its second argument. Each test is also logged on as SYSTEM.
class TraceWindow : public kx::test::MonitorFixture {
 protected:
  void SetUp() override {
    MonitorFixture::SetUp();
    traceFile = dir.path() + QStringLiteral("/trc/orcl_ora_123.trc");
    QDir().mkpath(dir.path() + QStringLiteral("/trc"));
    QFile f(traceFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PARSING IN CURSOR #1 len=20 dep=0\nSELECT * FROM DUAL\nEND OF STMT\n");
    f.close();
    TrcOption = TTrcOption{};
    TrcOption.TKProf = true;
    TrcOption.ExplainPlan = true;
    // writes its report (with NUL bytes) into the file named second
    TrcOption.TrcPgm = fakeProgram(QStringLiteral("tkprof"), "printf 'TKPROF: Release 19.0.0.0.0\\n'\n"
                                                            "printf 'call     count\\0\\0cpu\\n' > \"$2\"\n");
    obj = logon("SYSTEM", "MANAGER");
    ASSERT_NE(obj, nullptr);
  }
  // ShowWindow can return null; the test asserts on the result, so the resize and show happen only
  // for a real window.
  TfrmTrace* open() {
    TfrmTrace* w = TfrmTrace::ShowWindow(obj, traceFile);
    if (w) {
      w->resize(640, 560);
      w->show();
    }
    return w;
  }
  // The report path is the temp folder plus the trace file's base name with .prf, which is the
  // second argument the program receives.
  QString report() const { return kxOption.TempDir + QStringLiteral("orcl_ora_123.prf"); }
  TfrmObject* obj = nullptr;
  QString traceFile;
};

// Showing the report page runs the program. The two NUL bytes in the report are shown as two
// spaces. The password question is asked on every run: only the run that is answered yes gets
// explain= and table=. The options are saved back with the trace file's folder stored under the
// database name.
TEST_F(TraceWindow, ReportWithoutThePasswordUnlessTheUserAgreesForThisRun) {
  TfrmTrace* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("トレース - ") + traceFile);
  EXPECT_EQ(w->pagTrace->currentWidget(), w->tabOption);
  EXPECT_TRUE(w->txtLog->toPlainText().contains(QStringLiteral("SELECT * FROM DUAL")));
  // declined: no explain=, no table=
  w->txtPlanTable->setText(QStringLiteral("SYSTEM.PLAN_TABLE"));
  Responder::instance().message(kPasswordWarning, ui::IDNO);
  w->pagTrace->setCurrentWidget(w->tabTKPROF);
  EXPECT_EQ(recordedArgs(), (QStringList{traceFile, report(), "Aggregate=yes", "sys=no"}));
  EXPECT_EQ(w->txtTKPROF->toPlainText(), QStringLiteral("call     count  cpu\n"));
  // agreed: the logon goes to TKPROF for this run only
  Responder::instance().message(kPasswordWarning, ui::IDYES);
  w->actRefresh->trigger();
  EXPECT_EQ(recordedArgs(), (QStringList{traceFile, report(), "explain='SYSTEM/MANAGER@MONDB'",
                                         "table=SYSTEM.PLAN_TABLE", "Aggregate=yes", "sys=no"}));
  // the next run asks again
  Responder::instance().message(kPasswordWarning, ui::IDNO);
  w->actRefresh->trigger();
  EXPECT_FALSE(recordedArgs().join(' ').contains(QStringLiteral("explain=")));
  // the options went back to the record, with the folder of the trace file
  EXPECT_EQ(FolderOf(TrcOption.Path, QStringLiteral("MONDB")), dir.path() + QStringLiteral("/trc/"));
  EXPECT_EQ(TrcOption.PlanTable, QStringLiteral("SYSTEM.PLAN_TABLE"));
}

// Arguments follow the order print, Aggregate, sys and sort. The sort keys are joined with commas
// in the selected list's order, which follows the items' texts rather than the order in which they
// were picked.
TEST_F(TraceWindow, SortPrintAndSwitchesReachTheArguments) {
  TfrmTrace* w = open();
  ASSERT_NE(w, nullptr);
  w->chkPlan->setChecked(false);
  EXPECT_FALSE(w->txtPlanTable->isEnabled());
  w->chkAggregate->setChecked(false);
  w->chkSys->setChecked(true);
  w->txtPrint->setText(QStringLiteral("10"));
  for (int i = 0; i < w->lstAll->count(); ++i) {
    const QString key = SortKeyOf(w->lstAll->item(i)->text());
    w->lstAll->item(i)->setSelected(key == QLatin1String("EXECNT") || key == QLatin1String("PRSCU"));
  }
  w->btnInsClick();
  ASSERT_EQ(w->lstSelect->count(), 2);
  // kept in the order of their texts (解析 before 実行 in the ANSI code page)
  EXPECT_EQ(SortKeyOf(w->lstSelect->item(0)->text()), QStringLiteral("PRSCU"));
  EXPECT_EQ(w->lstAll->count(), 21);
  w->pagTrace->setCurrentWidget(w->tabTKPROF);
  EXPECT_EQ(recordedArgs(), (QStringList{traceFile, report(), "print=10", "Aggregate=no", "sys=yes", "sort=PRSCU,EXECNT"}));
  // TKPROF off: the report page goes and its options are disabled
  w->pagTrace->setCurrentWidget(w->tabOption);
  w->chkTKPROF->setChecked(false);
  EXPECT_FALSE(w->pagTrace->isTabVisible(w->pagTrace->indexOf(w->tabTKPROF)));
  EXPECT_FALSE(w->txtTracePgm->isEnabled());
  EXPECT_FALSE(w->chkPlan->isEnabled());
}

// Both a nonzero exit code, whose output becomes the message, and a run that writes no report
// clear the report page and delete the earlier .prf file. A missing program sends the window back
// to the option page. A missing trace file is reported on opening the log page, and the log keeps
// its earlier text.
TEST_F(TraceWindow, AFailedRunNeverShowsAnOldReport) {
  TfrmTrace* w = open();
  ASSERT_NE(w, nullptr);
  w->chkPlan->setChecked(false);
  w->pagTrace->setCurrentWidget(w->tabTKPROF);
  ASSERT_FALSE(w->txtTKPROF->toPlainText().isEmpty());
  ASSERT_TRUE(QFile::exists(report()));
  struct Case {
    const char* name;
    QByteArray body;
    QString message;
  } cases[] = {
      {"exit code", "echo 'TKPROF-00011: Error opening trace file'\nexit 3\n", "TKPROF-00011: Error opening trace file"},
      {"no report", "echo 'nothing written'\n", "TKPROF が整形結果を出力しませんでした。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->txtTracePgm->setText(fakeProgram(QStringLiteral("tkprof_bad"), c.body));
    Responder::instance().message(c.message);
    w->actRefresh->trigger();
    Responder::instance().verify();
    EXPECT_EQ(w->txtTKPROF->toPlainText(), QString());
    EXPECT_FALSE(QFile::exists(report()));
  }
  // a missing tool and a missing trace file are named
  w->txtTracePgm->setText(dir.path() + QStringLiteral("/none/tkprof"));
  Responder::instance().message(QStringLiteral("整形ツール(TKPROF)が見つかりません。"));
  w->actRefresh->trigger();
  Responder::instance().verify();
  EXPECT_EQ(w->pagTrace->currentWidget(), w->tabOption);
  w->txtTraceFile->setText(dir.path() + QStringLiteral("/trc/gone.trc"));
  Responder::instance().message(QStringLiteral("指定したトレースファイルが見つかりません。"));
  w->pagTrace->setCurrentWidget(w->tabLog);
  Responder::instance().verify();
  EXPECT_TRUE(w->txtLog->toPlainText().contains(QStringLiteral("SELECT * FROM DUAL")));
}

// Escape is posted 300 ms after the run starts. Finishing well under the program's 60 s sleep
// shows that the key stopped the run.
TEST_F(TraceWindow, EscapeEndsATkprofThatDoesNotEnd) {
  TfrmTrace* w = open();
  ASSERT_NE(w, nullptr);
  w->chkPlan->setChecked(false);
  w->txtTracePgm->setText(fakeProgram(QStringLiteral("tkprof_slow"), "exec sleep 60\n"));
  QTimer::singleShot(300, w, [w] { kx::test::postEscapeKey(w); });
  Responder::instance().message(QStringLiteral("処理を中断します。"));
  QElapsedTimer t;
  t.start();
  w->pagTrace->setCurrentWidget(w->tabTKPROF);
  Responder::instance().verify();
  EXPECT_LT(t.elapsed(), 30000);  // ended by the key, not by the program
}

// The path entry maps MONDB to the trc folder. The row of the test's own session is selected, and
// the viewer action is triggered twice, yet only one viewer may exist. Its title carries
// SID.serial and the database, and its file lies in that folder.
TEST_F(TraceWindow, TheSessionMonitorOpensOneViewerPerSession) {
  TrcOption.Path = QStringList{QStringLiteral("MONDB=") + dir.path() + QStringLiteral("/trc/")};
  TfrmSession* s = TfrmSession::ShowWindow(obj);
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < s->lstSession->topLevelItemCount(); ++i)
    if (s->lstSession->topLevelItem(i)->text(0).trimmed().toInt() == obj->MYSID()) {
      s->lstSession->setCurrentItem(s->lstSession->topLevelItem(i));
      s->lstSession->topLevelItem(i)->setSelected(true);
    }
  s->actTraceView->trigger();
  s->actTraceView->trigger();
  QList<TfrmTrace*> viewers;
  for (QWidget* t : QApplication::allWidgets())
    if (auto* v = qobject_cast<TfrmTrace*>(t)) viewers << v;
  ASSERT_EQ(viewers.size(), 1);
  const QString serial = s->lstSession->selectedItems().value(0)->text(TfrmSession::colSerial).trimmed();
  EXPECT_EQ(viewers[0]->windowTitle(),
            QStringLiteral("トレース - %1.%2 @ MONDB").arg(obj->MYSID()).arg(serial));
  // the file lies in the folder last used for the database
  EXPECT_TRUE(viewers[0]->txtTraceFile->text().startsWith(dir.path() + QStringLiteral("/trc/")));
  EXPECT_TRUE(viewers[0]->txtTraceFile->text().endsWith(QStringLiteral(".trc")));
}

}  // namespace
