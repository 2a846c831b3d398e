// The SQL capture window over a folder of trace files written here, and the
// trace switch dialog. The sessions of other programs with their server
// processes, the database name of those files and DBMS_SYSTEM (which the
// stand-in lacks) are played as the Database Reference (V$SESSION,
// V$PROCESS, V$PARAMETER) and the package reference describe them; the
// sql_trace parameter and ALTER SYSTEM are the stand-in's own. The tests
// check what the server received.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>

#include "monitor/findexadviser.h"
#include "monitor/fsqlcatch.h"
#include "monitor/ftraceexec.h"
#include "monitor/monitorsql.h"
#include "monitor_fixture.h"
#include "platform/db/query.h"
#include "sqlexec/sqlmemo.h"
#include "sqlexec/sqlwindow.h"
#include "editor/editor.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;

namespace {

// A picture for a person to look at, written only when KX_SHOTS names a folder.
void captureShot(QWidget* w, const char* name) {
  const QString shots = qEnvironmentVariable("KX_SHOTS");
  if (shots.isEmpty()) return;
  QWidget* frame = w->parentWidget() && !w->isWindow() ? w->parentWidget() : w;
  frame->grab().save(shots + QLatin1Char('/') + QLatin1String(name));
}

const QStringList kSessionColumns = {"SID",     "STATUS",  "USERNAME", "SCHEMANAME", "OSUSER",
                                     "MACHINE", "PROGRAM", "SERIAL#",  "COMMAND"};

// EMP read four times by session 35 (CPU 40,000 µs, 12 physical reads in
// all) in its server process 4242.
QByteArray empTrace() {
  QByteArray t = "/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_4242.trc\n"
                 "*** SESSION ID:(35.1021) 2026-12-14 10:00:00.000\n";
  for (int i = 0; i < 4; ++i)
    t += "=====================\n"
         "PARSING IN CURSOR #140 len=17 dep=0 uid=84 oct=3 lid=84 tim=1 hv=1 ad='0' sqlid='a'\n"
         "SELECT * FROM EMP\n"
         "END OF STMT\n"
         "EXEC #140:c=10000,e=20000,p=3,cr=7,cu=0,mis=0,r=0,dep=0,og=1,plh=1,tim=2\n"
         "FETCH #140:c=0,e=5,p=0,cr=1,cu=0,mis=0,r=14,dep=0,og=1,plh=1,tim=3\n";
  return t;
}

// DEPT read once by session 36 (process 4243) with the same sums.
const QByteArray kDeptTrace =
    "/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_4243.trc\n"
    "*** SESSION ID:(36.77) 2026-12-14 10:05:00.000\n"
    "=====================\n"
    "PARSING IN CURSOR #141 len=18 dep=0 uid=84 oct=3 lid=84 tim=1 hv=1 ad='0' sqlid='b'\n"
    "SELECT * FROM DEPT\n"
    "END OF STMT\n"
    "EXEC #141:c=40000,e=50000,p=12,cr=4,cu=0,mis=0,r=0,dep=0,og=1,plh=1,tim=4\n";

class CaptureWindow : public kx::test::MonitorFixture {
 protected:
  void SetUp() override {
    MonitorFixture::SetUp();
    folder = dir.path() + QStringLiteral("/trc/");
    QDir().mkpath(folder);
    writeTrace(QStringLiteral("orcl_ora_4242.trc"), empTrace(), QDateTime::currentDateTime());
    writeTrace(QStringLiteral("orcl_ora_4243.trc"), kDeptTrace, QDateTime::currentDateTime());
    writeTrace(QStringLiteral("orcl_ora_1.trc"), empTrace(), QDateTime::currentDateTime().addDays(-2));
    TrcOption = TTrcOption{};
    TrcOption.Path = {QStringLiteral("MONDB=") + folder};
    server->script(QStringLiteral("^SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, "
                                  "COMMAND FROM V\\$SESSION WHERE TYPE = 'USER'$"),
                   db::sim::Response::rowsOf(kSessionColumns,
                                             {{36, "INACTIVE", "HR", "HR", "hr", "WS02", "C:\\bin\\app.exe", 77, 0},
                                              {35, "ACTIVE", "SCOTT", "SCOTT", "scott", "WS01", "sqlplus", 1021, 3},
                                              {40, "INACTIVE", "HR", "HR", "hr", "WS03", "sqlplus", 5, 0}}));
    server->script(QStringLiteral("^SELECT VALUE FROM V\\$PARAMETER WHERE NAME = 'db_name'$"),
                   db::sim::Response::rowsOf({"VALUE"}, {{"orcl"}}));
    obj = logon("SCOTT", "TIGER");
    ASSERT_NE(obj, nullptr);
  }
  void writeTrace(const QString& name, const QByteArray& bytes, const QDateTime& mtime) {
    QFile f(folder + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.flush();
    ASSERT_TRUE(f.setFileTime(mtime, QFileDevice::FileModificationTime));
  }
  // A refresh, with the server processes of sessions 35, 36 and 40 (in list
  // order): 35 runs in 4242, 36 in 4243, 40 has no file yet.
  void refresh(TfrmSQLCatch* w) {
    for (const char* spid : {"4242", "4243", "9001"})
      server->script(QStringLiteral("^SELECT A\\.SPID FROM V\\$PROCESS A, V\\$SESSION B WHERE A\\.ADDR = B\\.PADDR"),
                     db::sim::Response::rowsOf({"SPID"}, {{QString::fromLatin1(spid)}}), 1);
    w->actRefresh->trigger();
  }
  TfrmSQLCatch* open() {
    TfrmSQLCatch* w = TfrmSQLCatch::ShowWindow(obj);
    if (w) {
      w->resize(900, 600);
      w->show();
    }
    return w;
  }
  QStringList row(TfrmSQLCatch* w, int i) {
    QStringList r;
    const QTreeWidgetItem* it = w->lstTrace->topLevelItem(i);
    for (int c = 0; it && c < w->lstTrace->columnCount(); ++c) r << it->text(c);
    return r;
  }
  TfrmObject* obj = nullptr;
  QString folder;
};

TEST_F(CaptureWindow, TodaysFilesGiveAveragesFromTwoExecutionsOn) {
  TfrmSQLCatch* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("SQLキャッチ - SCOTT @ MONDB"));
  EXPECT_EQ(w->lstTrace->topLevelItemCount(), 0);  // nothing read before the first refresh
  EXPECT_EQ(column(w->lstSession, 0), (QStringList{"      35", "      36", "      40"}));
  refresh(w);
  ASSERT_EQ(w->lstTrace->topLevelItemCount(), 2);
  EXPECT_EQ(row(w, 0), (QStringList{"35", "4", "0.0100", "0.0200", "3.0", "8.0", "0.0", "14.0", "SELECT * FROM EMP"}));
  EXPECT_EQ(row(w, 1), (QStringList{"36", "1", "0.0400", "0.0500", "12.0", "4.0", "0.0", "0.0", "SELECT * FROM DEPT"}));
  // The sessions whose files were read carry the mark; the other does not.
  EXPECT_FALSE(w->lstSession->topLevelItem(0)->icon(0).isNull());
  EXPECT_FALSE(w->lstSession->topLevelItem(1)->icon(0).isNull());
  EXPECT_TRUE(w->lstSession->topLevelItem(2)->icon(0).isNull());
  captureShot(w, "sqlcatch.png");

  // Unmerged: one row per cursor block.
  w->chkSummary->setChecked(false);
  refresh(w);
  EXPECT_EQ(w->lstTrace->topLevelItemCount(), 5);
  EXPECT_EQ(row(w, 0).mid(1, 2), (QStringList{"1", "0.0100"}));

  // From two days back the older file counts too.
  w->chkSummary->setChecked(true);
  w->dtpFromDate->setDate(QDate::currentDate().addDays(-3));
  refresh(w);
  EXPECT_EQ(row(w, 0).mid(0, 3), (QStringList{"35", "8", "0.0100"}));

  // The statement goes to the clipboard as it is.
  w->lstTrace->setCurrentItem(w->lstTrace->topLevelItem(1));
  ASSERT_TRUE(w->actSQLCopy->isEnabled());
  w->actSQLCopy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("SELECT * FROM DEPT"));
}

constexpr int colSQLText = TfrmSQLCatch::colSQL;

TEST_F(CaptureWindow, ChosenSessionsReadOnlyTheirOwnFiles) {
  TfrmSQLCatch* w = open();
  ASSERT_NE(w, nullptr);
  w->rdoSelected->setChecked(true);
  ASSERT_TRUE(w->lstSession->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
  refresh(w);
  EXPECT_EQ(w->lstTrace->topLevelItemCount(), 0);  // nothing ticked
  w->lstSession->topLevelItem(2)->setCheckState(0, Qt::Checked);  // 40: its file does not exist
  refresh(w);
  EXPECT_EQ(w->lstTrace->topLevelItemCount(), 0);
  w->lstSession->topLevelItem(0)->setCheckState(0, Qt::Checked);  // 35: orcl_ora_4242.trc
  refresh(w);
  EXPECT_EQ(column(w->lstTrace, colSQLText), (QStringList{"SELECT * FROM EMP"}));
  EXPECT_TRUE(w->lstSession->topLevelItem(1)->icon(0).isNull());
  EXPECT_EQ(w->lstSession->topLevelItem(0)->text(TfrmSQLCatch::colTraceFile), folder + "orcl_ora_4242.trc");
  EXPECT_EQ(w->lstSession->topLevelItem(0)->checkState(0), Qt::Checked);  // the ticks survive the reload
  w->rdoAll->setChecked(true);
  EXPECT_FALSE(w->lstSession->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
}

TEST_F(CaptureWindow, AMissingFolderIsAskedForAndACancelReadsNothing) {
  // No folder stored: the window asks for one when it opens and stores it.
  TrcOption.Path.clear();
  Responder::instance().file(dir.path() + QStringLiteral("/trc"));
  TfrmSQLCatch* first = open();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TrcOption.Path, QStringList{QStringLiteral("MONDB=") + folder});

  // A stored folder that is gone is asked for at each refresh.
  TrcOption.Path = {QStringLiteral("MONDB=") + dir.path() + QStringLiteral("/gone/")};
  TfrmSQLCatch* w = first;
  Responder::instance().file(QString());
  refresh(w);
  EXPECT_EQ(w->lstTrace->topLevelItemCount(), 0);
  EXPECT_EQ(TrcOption.Path, QStringList{QStringLiteral("MONDB=") + dir.path() + QStringLiteral("/gone/")});
  // The folder chosen for one run is not stored; the selection action stores it.
  Responder::instance().file(folder);
  refresh(w);
  EXPECT_EQ(w->lstTrace->topLevelItemCount(), 2);
  EXPECT_EQ(TrcOption.Path, QStringList{QStringLiteral("MONDB=") + dir.path() + QStringLiteral("/gone/")});
  Responder::instance().file(dir.path() + QStringLiteral("/trc"));
  w->actSelectFolder->trigger();
  EXPECT_EQ(TrcOption.Path, QStringList{QStringLiteral("MONDB=") + folder});
}

TEST_F(CaptureWindow, ExplainOpensASQLWindowWithThePlanOfTheStatement) {
  TfrmSQLCatch* w = open();
  ASSERT_NE(w, nullptr);
  refresh(w);
  ASSERT_GT(w->lstTrace->topLevelItemCount(), 0);
  w->lstTrace->setCurrentItem(w->lstTrace->topLevelItem(0));
  const int mark = int(server->statements().size());
  w->actExplan->trigger();
  bool explained = false;
  for (const QString& s : since(mark))
    if (s.startsWith(QStringLiteral("EXPLAIN PLAN")) && s.contains(QStringLiteral("SELECT * FROM EMP"))) explained = true;
  EXPECT_TRUE(explained) << since(mark).join(QStringLiteral("\n")).toStdString();
}

TEST_F(CaptureWindow, TheIndexAdviserAnalysesTheSelectedStatement) {
  TfrmSQLCatch* w = open();
  ASSERT_NE(w, nullptr);
  refresh(w);
  ASSERT_EQ(w->lstTrace->topLevelItemCount(), 2);
  w->lstTrace->setCurrentItem(w->lstTrace->topLevelItem(1));
  const int mark = int(server->statements().size());
  w->actIndexAdviser->trigger();
  EXPECT_TRUE(since(mark).contains(QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = 'VKX' INTO PLAN_TABLE FOR SELECT * FROM DEPT")))
      << since(mark).join(QStringLiteral("\n")).toStdString();
  TfrmIndexAdviser* adviser = nullptr;
  for (QWidget* top : QApplication::allWidgets())
    if (auto* a = qobject_cast<TfrmIndexAdviser*>(top)) adviser = a;
  ASSERT_NE(adviser, nullptr);
  EXPECT_EQ(adviser->txtSQL->PlainText(), QStringLiteral("SELECT * FROM DEPT"));
  EXPECT_EQ(adviser->lstIndex->topLevelItem(0)->text(0), QStringLiteral("DEPT"));
}

// --- trace switch dialog ------------------------------------------------------

class TraceSwitch : public CaptureWindow {
 protected:
  // Tracing needs the SYSDBA trace connection: a user who may have it.
  void SetUp() override {
    CaptureWindow::SetUp();
    obj = logon("SYSTEM", "MANAGER");
    ASSERT_NE(obj, nullptr);
  }
  // Opens the dialog from the capture window's action; `drive` acts on it.
  void run(QAction* action, std::function<int(TfrmTraceExec&)> drive) {
    Responder::instance().dialog(QStringLiteral("frmTraceExec"),
                                 [drive](QDialog& d) { return drive(static_cast<TfrmTraceExec&>(d)); });
    action->trigger();
  }
};

TEST_F(TraceSwitch, ThreeSessionsAreSwitchedOneByOneInListOrder) {
  server->script(QStringLiteral("SET_SQL_TRACE_IN_SESSION"), db::sim::Response::affectedRows(1));
  TfrmSQLCatch* w = open();
  ASSERT_NE(w, nullptr);
  const int mark = int(server->log().size());
  run(w->actStartTrace, [](TfrmTraceExec& d) {
    EXPECT_EQ(d.btnOk->text(), QStringLiteral("開始(&S)"));
    EXPECT_TRUE(d.rdoTraceSession->isChecked());
    // None chosen: a warning, and the dialog stays.
    Responder::instance().message(QStringLiteral("トレース操作を行うセッションを選択して下さい。"));
    d.btnOk->click();
    EXPECT_EQ(d.result(), 0);
    for (int i = 0; i < d.lstSession->topLevelItemCount(); ++i) d.lstSession->topLevelItem(i)->setSelected(true);
    d.show();
    captureShot(&d, "traceexec.png");
    Responder::instance().message(QStringLiteral("トレースを開始しました。"));
    d.btnOk->click();
    return d.result();
  });
  std::vector<std::pair<QString, QString>> calls;
  const auto log = server->log();
  for (size_t i = size_t(mark); i < log.size(); ++i) {
    if (!log[i].sql.contains(QStringLiteral("DBMS_SYSTEM"))) continue;
    EXPECT_EQ(log[i].sql, QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, TRUE); END;"));
    QString sid, serial;
    for (const auto& [name, value] : log[i].binds) {
      if (name.contains(QStringLiteral("SERIAL"))) serial = value;
      else if (name.contains(QStringLiteral("SID"))) sid = value;
    }
    calls.emplace_back(sid, serial);
  }
  const std::vector<std::pair<QString, QString>> expected = {{"35", "1021"}, {"36", "77"}, {"40", "5"}};
  EXPECT_EQ(calls, expected);
  EXPECT_FALSE(obj->dbsTrace().connected());  // closed again when the dialog ends
}

TEST_F(TraceSwitch, WholeInstanceChoiceFollowsTheParameterAndTheMode) {
  const struct {
    const char* value;
    bool start;
    bool enabled;
  } cases[] = {{"FALSE", true, true}, {"FALSE", false, false}, {"TRUE", true, false}, {"TRUE", false, true}};
  // The instance's own parameter, set and read back by a DBA outside the program.
  db::Connection& dba = session(QStringLiteral("SYSTEM"), QStringLiteral("MANAGER"));
  const auto sqlTrace = [&dba](const char* value) {
    db::Query q;
    q.setConnection(&dba);
    if (value) {
      q.setSQL(QStringLiteral("ALTER SYSTEM SET SQL_TRACE = ") + QString::fromLatin1(value));
      q.execute();
      return QString();
    }
    q.setSQL(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'sql_trace'"));
    q.open();
    return q.field(0).asString();
  };
  TfrmSQLCatch* w = open();
  ASSERT_NE(w, nullptr);
  for (const auto& t : cases) {
    SCOPED_TRACE(std::string(t.value) + (t.start ? " start" : " stop"));
    sqlTrace(t.value);
    const int mark = int(server->statements().size());
    run(t.start ? w->actStartTrace : w->actEndTrace, [&t](TfrmTraceExec& d) {
      EXPECT_EQ(d.rdoTraceAll->isEnabled(), t.enabled);
      if (!t.enabled) return int(QDialog::Rejected);
      d.rdoTraceAll->setChecked(true);
      Responder::instance().message(t.start ? QStringLiteral("トレースを開始しました。")
                                            : QStringLiteral("トレースを停止しました。"));
      d.btnOk->click();
      return d.result();
    });
    const QStringList sent = since(mark);
    EXPECT_EQ(sent.contains(QStringLiteral("ALTER SYSTEM SET SQL_TRACE = TRUE")), t.enabled && t.start);
    EXPECT_EQ(sent.contains(QStringLiteral("ALTER SYSTEM SET SQL_TRACE = FALSE")), t.enabled && !t.start);
    EXPECT_EQ(sqlTrace(nullptr), t.enabled ? QString::fromLatin1(t.start ? "TRUE" : "FALSE") : QString::fromLatin1(t.value));
  }
  EXPECT_FALSE(TraceAllEnabled(TfrmTraceExec::emStart, QStringLiteral("FALSE"), 92000));
  EXPECT_FALSE(TraceAllEnabled(TfrmTraceExec::emStart, QStringLiteral("false"), 190000));
}

TEST_F(TraceSwitch, AFailingSwitchIsShownAndTheDialogStays) {
  server->script(QStringLiteral("SET_SQL_TRACE_IN_SESSION"),
                 db::sim::Response::error(6550, QStringLiteral("line 1, column 7:\nPLS-00201: identifier "
                                                               "'SYS.DBMS_SYSTEM' must be declared")));
  TfrmSQLCatch* w = open();
  ASSERT_NE(w, nullptr);
  run(w->actStartTrace, [](TfrmTraceExec& d) {
    d.lstSession->topLevelItem(0)->setSelected(true);
    d.lstSession->topLevelItem(1)->setSelected(true);
    d.btnOk->click();  // the error goes to the application's error display
    EXPECT_EQ(d.result(), 0);
    return int(QDialog::Rejected);
  });
  int tried = 0;
  for (const auto& s : server->log())
    if (s.sql.contains(QStringLiteral("SET_SQL_TRACE_IN_SESSION"))) {
      EXPECT_EQ(s.errorCode, 6550);
      ++tried;
    }
  EXPECT_EQ(tried, 1);  // the second session is not tried after the failure
  EXPECT_FALSE(Responder::instance().shown().join(QString()).contains(QStringLiteral("トレースを開始しました。")));
}

}  // namespace
