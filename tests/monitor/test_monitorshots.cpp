// Pictures of the monitoring windows for a person to look at: written only
// when KX_SHOTS names a folder. The checks guard what the pictures show.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include "monitor/flock.h"
#include "monitor/fsession.h"
#include "monitor/ftrace.h"
#include "monitor_fixture.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;

namespace {

// Adds a screenshot folder to the monitor fixture. Because save returns at once when that folder
// is empty, the same checks run whether or not pictures are written.
class MonitorShots : public kx::test::MonitorFixture {
 protected:
  // Read once when the fixture is built, and empty when KX_SHOTS is unset. The folder is not
  // created here, so it must already exist.
  QString shots = qEnvironmentVariable("KX_SHOTS");
  void save(QWidget* w, const char* name) {
    if (shots.isEmpty()) return;
    // Grabs the parent when there is one, which is the widget each test resizes, so the picture
    // has the size set there rather than only the inner form.
    QWidget* frame = w->parentWidget() ? w->parentWidget() : w;
    frame->grab().save(shots + QLatin1Char('/') + QLatin1String(name));
  }
};

TEST_F(MonitorShots, SessionLockAndTraceWindows) {
  // Two SCOTT sessions plus the SYSTEM logon give the session list several rows. All three windows
  // below are opened on the SYSTEM logon's object.
  session("SCOTT", "TIGER");
  session("SCOTT", "TIGER");
  TfrmObject* obj = logon("SYSTEM", "MANAGER");
  ASSERT_NE(obj, nullptr);
  TfrmSession* s = TfrmSession::ShowWindow(obj);
  ASSERT_NE(s, nullptr);
  s->parentWidget()->resize(920, 640);
  s->show();
  // The first row is both made current and selected before Refresh, so that the statistics list
  // below is filled for that session.
  s->lstSession->setCurrentItem(s->lstSession->topLevelItem(0));
  s->lstSession->topLevelItem(0)->setSelected(true);
  s->actRefresh->trigger();
  EXPECT_GT(s->lstStat->topLevelItemCount(), 0);
  save(s, "session_stat.png");

  // The pattern is a regular expression: the backslashes escape `$` and `.` so that it matches the
  // lock list statement's FROM clause. The columns follow that statement's select order, and the
  // three rows are what the lock-count check relies on.
  server->script(QStringLiteral("FROM V\\$LOCK A, SYS\\.OBJ\\$"),
                 db::sim::Response::rowsOf({"SID", "STATUS", "USERNAME", "OSUSER", "PROGRAM", "COMMAND", "N", "O", "T",
                                            "L", "R", "CTIME", "BLOCK", "SERIAL#"},
                                           {{123, "INACTIVE", "SCOTT", "scott", "sqlplus", 0, "EMP", "SCOTT", "表ﾛｯｸ",
                                             "行排他", "", 40, 0, 4567},
                                            {123, "INACTIVE", "SCOTT", "scott", "sqlplus", 0, "", "", "行ﾛｯｸ", "排他",
                                             "", 40, 1, 4567},
                                            {7, "ACTIVE", "SCOTT", "scott", "sqlplus", 6, "", "", "行ﾛｯｸ", "", "排他",
                                             12, 0, 31}}));
  // Builds an alert log folder holding one ORA-00060 line preceded by its date line. The
  // AlertLogPas entry pairs the name MONDB with that folder, which gives the deadlock button
  // exactly one row to list.
  const QString alert = dir.path() + QStringLiteral("/alert/");
  QDir().mkpath(alert);
  QFile f(alert + QStringLiteral("alert_orcl.log"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Mon Dec 11 10:15:02 2023\nORA-00060: Deadlock detected. More info in file "
          "/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_4711.trc.\n");
  f.close();
  kxOption.AlertLogPas = QStringList{QStringLiteral("MONDB=") + alert};
  TfrmLock* l = TfrmLock::ShowWindow(obj);
  ASSERT_NE(l, nullptr);
  l->parentWidget()->resize(1200, 560);
  l->show();
  l->btnDeadLock->click();
  EXPECT_EQ(l->lstDeadLock->topLevelItemCount(), 1);
  EXPECT_EQ(l->lstLock->topLevelItemCount(), 3);
  save(l, "lock_deadlock.png");

  // A trace file holding one parsed cursor, which is opened in the trace window.
  const QString trc = dir.path() + QStringLiteral("/orcl_ora_123.trc");
  QFile t(trc);
  ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  t.write("PARSING IN CURSOR #1 len=18 dep=0 uid=5 oct=3\nSELECT * FROM EMP\nEND OF STMT\n");
  t.close();
  // The options are reset first so that values from earlier tests do not leak in. The fake tkprof
  // writes its report into its second argument, which TkprofArguments puts in the output-file
  // position.
  TrcOption = TTrcOption{};
  TrcOption.TKProf = true;
  TrcOption.ExplainPlan = false;
  TrcOption.TrcPgm = fakeProgram(QStringLiteral("tkprof"),
                                 "printf 'TKPROF: Release 19.0.0.0.0\\n\\ncall     count       cpu    elapsed\\n"
                                 "------- ------  -------- ----------\\nParse        1      0.00       0.00\\n' > \"$2\"\n");
  TfrmTrace* v = TfrmTrace::ShowWindow(obj, trc);
  ASSERT_NE(v, nullptr);
  v->parentWidget()->resize(960, 660);
  v->show();
  save(v, "trace_options.png");
  // The TKPROF tab shows the fake program's report, so its "Parse" line must appear in the text.
  v->pagTrace->setCurrentWidget(v->tabTKPROF);
  EXPECT_TRUE(v->txtTKPROF->toPlainText().contains(QStringLiteral("Parse")));
  save(v, "trace_report.png");
}

}  // namespace
