// The lock monitor, its deadlock pane and the output of both lists, over
// played rows: lock types and commands the stand-in's own sessions never
// produce (a UL lock, CREATE MATERIALIZED VIEW) sit beside one session holding
// an uncommitted UPDATE of SCOTT.EMP and another waiting for the same row (TM
// in mode 3 for each, the holder's TX in mode 6 with BLOCK 1, the waiter's TX
// request 6). Modes, types and BLOCK as the Database Reference describes V$LOCK:
// https://docs.oracle.com/cd/E11882_01/server.112/e40402/dynviews_2027.htm
// The same pair on live sessions is in test_monitorlive.cpp.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QPointer>
#include <QToolButton>

#include "monitor/flock.h"
#include "monitor/ftrace.h"
#include "monitor/monitorsql.h"
#include "monitor/fsession.h"
#include "monitor/registerwindows.h"
#include "app/apphooks.h"
#include "monitor_fixture.h"
#include "platform/xlsx/xlsxbook.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;

namespace {

class LockWindow : public kx::test::MonitorFixture {
 protected:
  void SetUp() override {
    MonitorFixture::SetUp();
    server->script(QStringLiteral("FROM V\\$LOCK A, SYS\\.OBJ\\$ B1, DBA_USERS B2, V\\$SESSION C"),
                   db::sim::Response::rowsOf(
                       {"SID", "STATUS", "USERNAME", "OSUSER", "PROGRAM", "COMMAND", "N", "O", "T", "L", "R", "CTIME",
                        "BLOCK", "SERIAL#"},
                       {{123, "INACTIVE", "SCOTT", "scott", "sqlplus@host (TNS V1-V3)", 0, "EMP", "SCOTT", "表ﾛｯｸ",
                         "行排他", "", 40, 0, 4567},
                        {123, "INACTIVE", "SCOTT", "scott", "sqlplus@host (TNS V1-V3)", 0, "", "", "行ﾛｯｸ", "排他", "",
                         40, 1, 4567},
                        {7, "ACTIVE", "SCOTT", "scott", "sqlplus@host (TNS V1-V3)", 6, "EMP", "SCOTT", "表ﾛｯｸ", "行排他",
                         "", 12, 0, 31},
                        {7, "ACTIVE", "SCOTT", "scott", "sqlplus@host (TNS V1-V3)", 6, "", "", "行ﾛｯｸ", "", "排他", 12,
                         0, 31},
                        {10, "ACTIVE", "SYSTEM", "kx", "kestrix", 74, "", "", "UL", "", "", 5, 0, 2}}));
    obj = logon("SYSTEM", "MANAGER");
    ASSERT_NE(obj, nullptr);
  }
  TfrmLock* open() {
    TfrmLock* w = TfrmLock::ShowWindow(obj);
    if (w) {
      w->resize(1100, 600);
      w->show();
    }
    return w;
  }
  TfrmObject* obj = nullptr;
};

TEST_F(LockWindow, HolderWaiterAndBlockerAsTheListShowsThem) {
  const int mark = int(server->statements().size());
  TfrmLock* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("ロック情報 - SYSTEM @ MONDB"));
  EXPECT_TRUE(since(mark).contains(LockListSQL(true, false)));
  EXPECT_TRUE(w->pnlDeadLock->isHidden());
  // ids padded and sorted as numbers: 7, 10, 123
  ASSERT_EQ(w->lstLock->topLevelItemCount(), 5);
  EXPECT_EQ(column(w->lstLock, 0), (QStringList{"       7", "       7", "      10", "     123", "     123"}));
  const auto row = [w](int i) {
    QStringList r;
    for (int c = 0; c < 13; ++c) r << w->lstLock->topLevelItem(i)->text(c);
    return r;
  };
  // the table lock on SCOTT.EMP in row exclusive mode, the row lock held exclusively
  const int tm = w->lstLock->topLevelItem(3)->text(TfrmLock::colType) == QStringLiteral("表ﾛｯｸ") ? 3 : 4;
  const int tx = 7 - tm;
  EXPECT_EQ(row(tm).mid(7, 4), (QStringList{"EMP", "SCOTT", "表ﾛｯｸ", "行排他"}));
  EXPECT_EQ(row(tx).mid(7, 5), (QStringList{"", "", "行ﾛｯｸ", "排他", ""}));
  EXPECT_EQ(w->lstLock->topLevelItem(tx)->text(TfrmLock::colSerial), QStringLiteral("4567"));
  EXPECT_EQ(w->lstLock->topLevelItem(tx)->text(TfrmLock::colBlock), QStringLiteral("1"));
  // the holder's block mark and the waiter's request are red
  EXPECT_EQ(w->lstLock->topLevelItem(tx)->foreground(TfrmLock::colType).color(), QColor(Qt::red));
  EXPECT_NE(w->lstLock->topLevelItem(tm)->foreground(TfrmLock::colType).color(), QColor(Qt::red));
  const int waiter = w->lstLock->topLevelItem(0)->text(TfrmLock::colRequest).isEmpty() ? 1 : 0;
  EXPECT_EQ(w->lstLock->topLevelItem(waiter)->text(TfrmLock::colRequest), QStringLiteral("排他"));
  EXPECT_EQ(w->lstLock->topLevelItem(waiter)->foreground(TfrmLock::colRequest).color(), QColor(Qt::red));
  EXPECT_EQ(w->lstLock->topLevelItem(waiter)->text(TfrmLock::colCommand), QStringLiteral("UPDATE"));
  // another lock type shows its code; COMMAND 74 keeps its trailing blank
  EXPECT_EQ(row(2).mid(6, 6), (QStringList{"CREATE MATERIALIZED VIEW ", "", "", "UL", "", ""}));
  EXPECT_EQ(TfrmLock::ShowWindow(obj), nullptr);
}

TEST_F(LockWindow, KillOfTheSelectedRowSendsItsIdAndSerial) {
  TfrmLock* w = open();
  ASSERT_NE(w, nullptr);
  server->script(QStringLiteral("^ALTER SYSTEM KILL SESSION"), db::sim::Response::affectedRows(0), 1);
  w->lstLock->setCurrentItem(w->lstLock->topLevelItem(4));
  w->lstLock->topLevelItem(4)->setSelected(true);
  server->clearLog();
  Responder::instance().message(QStringLiteral("指定したセッションを切断しますか？"), ui::IDYES);
  w->actKill->trigger();
  const QStringList sent = server->statements();
  EXPECT_EQ(sent.value(0), QStringLiteral("ALTER SYSTEM KILL SESSION '123,4567' IMMEDIATE"));
  EXPECT_TRUE(sent.contains(LockListSQL(true, false)));  // read again
  EXPECT_EQ(w->lstLock->selectedItems().size(), 0);
}

TEST_F(LockWindow, ClipboardAndWorkbookOfTheLockList) {
  TfrmLock* w = open();
  ASSERT_NE(w, nullptr);
  kxOption.PasteDialog = true;
  kxOption.PasteColumn = 1;
  kxOption.PasteTitle = tmColumnName;
  // headings kept, comma unticked: tabs, and tabs become the saved choice
  Responder::instance()
      .messageWithChecks(QStringLiteral("結果をクリップボードにコピーしますか？"), {true, false}, ui::IDYES)
      .message(QStringLiteral("クリップボードに出力しました。"));
  w->actOutputClipboard->trigger();
  EXPECT_EQ(kxOption.PasteColumn, 0);
  EXPECT_EQ(kxOption.PasteTitle, tmColumnName);
  const QString text = QApplication::clipboard()->text();
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 7);  // heading, five rows, the empty rest after the last CR LF
  EXPECT_EQ(lines.last(), QString());
  EXPECT_EQ(lines[0].split('\t'),
            (QStringList{"ｾｯｼｮﾝID", "状態", "ｲﾝｽﾀﾝｽ名", "ユーザー", "OSユーザー", "実行プログラム", "実行コマンド",
                         "オブジェクト名", "所有者", "タイプ", "保持ﾛｯｸ", "要求ﾛｯｸ", "経過時間"}));
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(lines[i].split('\t').size(), 13) << i;
  EXPECT_FALSE(text.contains(QStringLiteral("4567")));  // the serial number never goes out
  EXPECT_TRUE(lines[5].startsWith(QStringLiteral("     123\tINACTIVE\torcl\tSCOTT")));

  // an empty name is refused, a name without extension gets the option's
  Responder::instance().file(dir.path() + QStringLiteral("/out/.xlsx"));
  Responder::instance().message(QStringLiteral("ファイル名を入力して下さい。"));
  w->actOutputExcel->trigger();
  Responder::instance().verify();
  const QString book = dir.path() + QStringLiteral("/out/locks");
  Responder::instance().file(book).message(QStringLiteral("ファイルに出力しました。"));
  w->actOutputExcel->trigger();
  const auto cells = xlsx::ReadSheet(book + QStringLiteral(".xlsx"));
  EXPECT_EQ(cells.value("A1").text, QStringLiteral("ｾｯｼｮﾝID"));
  EXPECT_EQ(cells.value("M1").text, QStringLiteral("経過時間"));
  EXPECT_FALSE(cells.contains("N1"));
  EXPECT_EQ(cells.value("A6").text, QStringLiteral("     123"));
  EXPECT_EQ(cells.value("J6").text, QStringLiteral("行ﾛｯｸ"));
  EXPECT_FALSE(cells.contains("N6"));
}

TEST_F(LockWindow, DeadlockPaneReadsTheAlertLogsAndOpensTheTraceViewer) {
  const QString alert = dir.path() + QStringLiteral("/alert");
  QDir().mkpath(alert);
  auto write = [&](const QString& name, const QByteArray& data) {
    QFile f(alert + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  };
  write("alert_orcl.log",
        "Mon Dec 11 10:15:02 2023\nORA-00060: Deadlock detected. More info in file "
        "/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_4711.trc.\nMon Dec 11 10:20:00 2023\n"
        "ORA-00060: Deadlock detected. More info in file /u01/trace/orcl_ora_4712.trc.\n");
  write("alert_orcl2.log", "Tue Dec 12 08:00:00 2023\nORA-00060: Deadlock detected. More info in file /u01/trace/b.trc.\n");
  write("alert_orcl.txt", "Wed\nORA-00060: Deadlock detected. More info in file /u01/trace/never.trc.\n");
  TfrmLock* w = open();
  ASSERT_NE(w, nullptr);
  // no folder stored: the folder is asked for; cancelling leaves the pane empty
  Responder::instance().file(QString());
  w->btnDeadLock->click();
  EXPECT_FALSE(w->pnlDeadLock->isHidden());
  EXPECT_EQ(w->lstDeadLock->topLevelItemCount(), 0);
  Responder::instance().verify();
  Responder::instance().file(alert);
  w->actRefresh->trigger();
  EXPECT_EQ(kx::monitor::FolderOf(kxOption.AlertLogPas, QStringLiteral("MONDB")), alert + QLatin1Char('/'));
  EXPECT_EQ(column(w->lstDeadLock, 1),
            (QStringList{"/u01/app/oracle/diag/rdbms/orcl/orcl/trace/orcl_ora_4711.trc", "/u01/trace/orcl_ora_4712.trc",
                         "/u01/trace/b.trc"}));
  EXPECT_EQ(w->lstDeadLock->topLevelItem(0)->text(0), QStringLiteral("Mon Dec 11 10:15:02 2023"));
  // two values a row on the clipboard
  kxOption.PasteColumn = 1;
  kxOption.PasteTitle = tmNone;
  Responder::instance().message(QStringLiteral("クリップボードに出力しました。"));
  w->actClipboardDeadLock->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().split(QStringLiteral("\r\n")).value(2),
            QStringLiteral("Tue Dec 12 08:00:00 2023,/u01/trace/b.trc"));
  // the viewer of the named file, one window per path
  w->lstDeadLock->setCurrentItem(w->lstDeadLock->topLevelItem(2));
  w->lstDeadLock->topLevelItem(2)->setSelected(true);
  w->actTraceView->trigger();
  w->actTraceView->trigger();
  int viewers = 0;
  for (QWidget* t : QApplication::allWidgets())
    if (auto* v = qobject_cast<TfrmTrace*>(t)) {
      ++viewers;
      EXPECT_EQ(v->windowTitle(), QStringLiteral("トレース - /u01/trace/b.trc"));
    }
  EXPECT_EQ(viewers, 1);
  // a folder that has gone is asked for again
  QDir(alert).removeRecursively();
  Responder::instance().file(QString());
  w->actRefresh->trigger();
  EXPECT_EQ(w->lstDeadLock->topLevelItemCount(), 3);
}

TEST_F(LockWindow, OpenedFromTheMainWindowAndTheObjectList) {
  RegisterWindows();
  main->Action(QStringLiteral("actAdminLock"))->trigger();
  obj->Action(QStringLiteral("actLock"))->trigger();  // the same connection: the same window
  obj->Action(QStringLiteral("actSession"))->trigger();
  main->Action(QStringLiteral("actAdminSession"))->trigger();
  int locks = 0, sessions = 0;
  for (QWidget* t : QApplication::allWidgets()) {
    if (qobject_cast<TfrmLock*>(t)) ++locks;
    if (qobject_cast<TfrmSession*>(t)) ++sessions;
  }
  EXPECT_EQ(locks, 1);
  EXPECT_EQ(sessions, 1);
  // the window closes with its connection
  QPointer<TfrmLock> lock;
  for (QWidget* t : QApplication::allWidgets())
    if (auto* l = qobject_cast<TfrmLock*>(t)) lock = l;
  obj->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(lock.isNull());
  for (const char* n : {"actAdminSession", "actAdminLock"}) app::UnregisterOpener(QString::fromLatin1(n));
  for (const char* n : {"actSession", "actLock"}) UnregisterObjectListTool(QString::fromLatin1(n));
}

}  // namespace
