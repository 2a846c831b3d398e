// The session monitor on the stand-in, driven as a user drives it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "common/kxoption.h"
#include "controls/kxedits.h"
#include "monitor/fsession.h"
#include "monitor/monitorsql.h"
#include "monitor_fixture.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/ui/kxui.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;

namespace {

// Tests the session window by logging on as SYSTEM, opening extra sessions and driving the
// window's list, buttons and keys. Scripted server answers make rows appear that no real session
// would give.
class SessionWindow : public kx::test::MonitorFixture {
 protected:
  // Shows the window at a fixed size. ShowWindow returns null when a window for that connection
  // already exists, as the first test checks.
  TfrmSession* open(TfrmObject* o) {
    TfrmSession* w = TfrmSession::ShowWindow(o);
    if (w) {
      w->resize(900, 600);
      w->show();
    }
    return w;
  }
  // Finds the row whose padded id in column 0, once trimmed and parsed, equals sid. Returns -1
  // when no row matches.
  static int rowOfSid(TfrmSession* w, int sid) {
    for (int i = 0; i < w->lstSession->topLevelItemCount(); ++i)
      if (w->lstSession->topLevelItem(i)->text(0).trimmed().toInt() == sid) return i;
    return -1;
  }
  // Makes the row both current and selected, as a click would.
  static void select(TfrmSession* w, int row) {
    w->lstSession->setCurrentItem(w->lstSession->topLevelItem(row));
    w->lstSession->topLevelItem(row)->setSelected(true);
  }
  // Asks the server for the connection's own SID through SYS_CONTEXT, so a test can find that
  // session's row in the list.
  int sidOf(db::Connection& c) {
    db::Query q(&c);
    q.setSQL(QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL"));
    q.open();
    return q.field(0).asString().toInt();
  }
};

TEST_F(SessionWindow, ListsEverySessionOnceAndOneWindowPerConnection) {
  db::Connection& a = session("SCOTT", "TIGER");
  db::Connection& b = session("SCOTT", "TIGER");
  TfrmObject* obj = logon("SYSTEM", "MANAGER");
  ASSERT_NE(obj, nullptr);
  // Statements sent from here on are those caused by opening the window.
  const int mark = int(server->statements().size());
  TfrmSession* w = open(obj);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("セッション情報 - SYSTEM @ MONDB"));
  const QStringList sent = since(mark);
  // Opening sends the list statement for these filter flags and reads the instance name that fills
  // colInstance.
  EXPECT_TRUE(sent.contains(SessionListSQL(true, false)));
  EXPECT_TRUE(sent.contains(QStringLiteral("SELECT INSTANCE_NAME FROM V$INSTANCE")));
  // both SCOTT sessions and the window's own, the ids padded and in numeric order
  const QStringList users = column(w->lstSession, TfrmSession::colUser);
  EXPECT_EQ(users.count(QStringLiteral("SCOTT")), 2);
  const int scottA = rowOfSid(w, sidOf(a)), scottB = rowOfSid(w, sidOf(b)), own = rowOfSid(w, obj->MYSID());
  ASSERT_GE(scottA, 0);
  ASSERT_GE(scottB, 0);
  ASSERT_GE(own, 0);
  QStringList ids = column(w->lstSession, 0);
  // Each id is right-aligned to eight characters.
  for (const QString& id : ids) EXPECT_EQ(id.size(), 8) << id.toStdString();
  QList<int> numbers;
  for (const QString& id : ids) numbers << id.trimmed().toInt();
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  // The window's own session is marked in blue in the machine column.
  EXPECT_EQ(w->lstSession->topLevelItem(own)->foreground(TfrmSession::colMachine).color(), QColor(Qt::blue));
  EXPECT_EQ(w->lstSession->topLevelItem(own)->text(TfrmSession::colInstance), QStringLiteral("orcl"));
  // a second opening brings the window forward and makes none
  EXPECT_EQ(TfrmSession::ShowWindow(obj), nullptr);
  int windows = 0;
  for (QWidget* t : QApplication::allWidgets())
    if (qobject_cast<TfrmSession*>(t)) ++windows;
  EXPECT_EQ(windows, 1);
  // the only pressed filter stays pressed; both pressed read every session
  w->btnUser->click();
  EXPECT_TRUE(w->btnUser->isChecked());
  const int before = int(server->statements().size());
  w->btnBG->click();
  // With both filters pressed, the list is read with both flags true.
  EXPECT_TRUE(since(before).contains(SessionListSQL(true, true)));
  // Delete with no session selected asks nothing
  w->lstSession->clearSelection();
  w->lstSession->setFocus();
  // Comparing the count of shown messages before and after the key proves that Delete asks nothing
  // when no row is selected.
  const qsizetype shown = Responder::instance().shown().size();
  QTest::keyClick(w->lstSession, Qt::Key_Delete);
  EXPECT_EQ(Responder::instance().shown().size(), shown);
}

TEST_F(SessionWindow, RowsShowCommandNamesProgramsAndActiveMarks) {
  // Rows as V$SESSION returns them for sessions the stand-in does not have.
  server->script(QStringLiteral("^SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM V\\$SESSION$"),
                 db::sim::Response::rowsOf(
                     {"SID", "STATUS", "USERNAME", "SCHEMANAME", "OSUSER", "MACHINE", "PROGRAM", "SERIAL#", "COMMAND"},
                     {{123, "ACTIVE", "SCOTT", "SCOTT", "scott", "WS01", "C:\\app\\bin\\client.exe", 4567, 74},
                      {7, "INACTIVE", QVariant(), "SYS", "oracle", "db01", "oracle@db01 (PMON)", 1, 0},
                      {10, "INACTIVE", "HR", "HR", "hr", "WS02", "host:sqlplus", 9, 83},
                      {11, "INACTIVE", "HR", "HR", "hr", "WS02", "sqlplus", 3, 69},
                      {12, "INACTIVE", "HR", "HR", "hr", "WS02", "sqlplus", 5, 100}}));
  TfrmObject* obj = logon("SYSTEM", "MANAGER");
  ASSERT_NE(obj, nullptr);
  TfrmSession* w = open(obj);
  ASSERT_NE(w, nullptr);
  w->btnBG->click();  // both: the statement without a filter
  // SID 123 arrives first but is listed last: rows are ordered by number, and each id is padded to
  // eight characters.
  EXPECT_EQ(column(w->lstSession, 0), (QStringList{"       7", "      10", "      11", "      12", "     123"}));
  // Codes 69 and 74 show their names, codes 83 and 100 show as numbers, and code 0 shows nothing.
  EXPECT_EQ(column(w->lstSession, TfrmSession::colCommand),
            (QStringList{"", "83", "DROP PROCEDURE", "100", "CREATE MATERIALIZED VIEW "}));
  // The path is cut to its file name and "host:sqlplus" to sqlplus, while "oracle@db01 (PMON)" is
  // kept whole.
  EXPECT_EQ(column(w->lstSession, TfrmSession::colProgram),
            (QStringList{"oracle@db01 (PMON)", "sqlplus", "sqlplus", "sqlplus", "client.exe"}));
  EXPECT_EQ(column(w->lstSession, TfrmSession::colUser), (QStringList{"", "HR", "HR", "HR", "SCOTT"}));
  // Row 4 is SID 123, the only ACTIVE session. Its id and status are red, but its machine column
  // is not.
  const QTreeWidgetItem* active = w->lstSession->topLevelItem(4);
  EXPECT_EQ(active->foreground(0).color(), QColor(Qt::red));
  EXPECT_EQ(active->foreground(TfrmSession::colStatus).color(), QColor(Qt::red));
  EXPECT_NE(active->foreground(TfrmSession::colMachine).color(), QColor(Qt::red));
  // the copy keeps the padded ids, one CR LF ended line a row
  kxOption.PasteTitle = tmNone;
  kxOption.PasteColumn = 0;
  Responder::instance().message(QStringLiteral("クリップボードに出力しました。"));
  w->actClipboardSList->trigger();
  const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 6);
  // Fields are separated by tabs, and the empty user and command stay as empty fields between the
  // tabs.
  EXPECT_EQ(lines[0], QStringLiteral("       7\tINACTIVE\torcl\t\tSYS\toracle\tdb01\toracle@db01 (PMON)\t1\t"));
}

TEST_F(SessionWindow, StatisticsOfTheSelectedSessionWithIncrementsAndFind) {
  db::Connection& a = session("SCOTT", "TIGER");
  TfrmObject* obj = logon("SYSTEM", "MANAGER");
  ASSERT_NE(obj, nullptr);
  TfrmSession* w = open(obj);
  ASSERT_NE(w, nullptr);
  const int sid = sidOf(a);
  const int row = rowOfSid(w, sid);
  ASSERT_GE(row, 0);
  // Clearing the log leaves only the statements caused by selecting the row.
  server->clearLog();
  select(w, row);
  ASSERT_GT(w->lstStat->topLevelItemCount(), 0);
  const auto log = server->log();
  bool bound = false;
  // StatSQL(190000) is the statistics statement for that server version, and one of its binds must
  // carry the selected SID.
  for (const auto& s : log)
    if (s.sql == StatSQL(190000))
      for (const auto& b : s.binds) bound |= b.second == QString::number(sid);
  EXPECT_TRUE(bound);
  // the first reading has no base; every name and class came from V$STATNAME
  for (int i = 0; i < w->lstStat->topLevelItemCount(); ++i) {
    // Column 4 holds the increment, and the first reading leaves it empty.
    EXPECT_EQ(w->lstStat->topLevelItem(i)->text(4), QString());
    EXPECT_FALSE(w->lstStat->topLevelItem(i)->text(2).isEmpty());
    EXPECT_EQ(w->lstStat->topLevelItem(i)->text(0).size(), 4);
  }
  // On the second reading each increment is written out as 0 rather than left empty.
  w->actRefresh->trigger();
  ASSERT_GT(w->lstStat->topLevelItemCount(), 0);
  for (int i = 0; i < w->lstStat->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* it = w->lstStat->topLevelItem(i);
    EXPECT_EQ(it->text(4).toDouble(), 0.0) << it->text(2).toStdString();  // the session did nothing between
    EXPECT_FALSE(it->text(4).isEmpty());
  }
  // find: only names holding the text, in any case
  w->txtFind->setText(QStringLiteral("logons"));
  // txtFind turns what is typed into upper case, and names are then matched without regard to
  // case.
  EXPECT_EQ(w->txtFind->text(), QStringLiteral("LOGONS"));
  w->btnFind->click();
  const QStringList names = column(w->lstStat, 2);
  ASSERT_FALSE(names.isEmpty());
  for (const QString& n : names) EXPECT_TRUE(n.contains(QLatin1String("logons"), Qt::CaseInsensitive));
  // Fewer than 25 rows remain, so the find really filtered the list.
  EXPECT_LT(names.size(), 25);
}

TEST_F(SessionWindow, CursorAndObjectPagesJoinTheirRowsAndMarkTableLocks) {
  // Played rows: statements pieced across V$SQLTEXT rows and several objects;
  // the holder's own cursor and table on live sessions are in test_monitorlive.cpp.
  server->script(QStringLiteral("FROM V\\$OPEN_CURSOR A, V\\$SQLTEXT B"),
                 db::sim::Response::rowsOf({"ADDRESS", "HASH_VALUE", "SQL_TEXT"},
                                           {{"0000AA", "77", "SELECT ENAME FROM EMP "},
                                            {"0000AA", "77", "WHERE EMPNO = 7369"},
                                            {"0000BB", "91", "UPDATE EMP SET SAL = SAL"}}));
  server->script(QStringLiteral("FROM   \\(    SELECT  VA\\.OBJECT"),
                 db::sim::Response::rowsOf({"OBJECT", "OWNER", "TYPE", "OBJECT_ID"},
                                           {{"EMP", "SCOTT", "TABLE", "73181"}, {"DEPT", "SCOTT", "TABLE", "73179"}}));
  // A TM lock on object 73181 belongs to EMP, which should mark only that row.
  server->script(QStringLiteral("^SELECT ID1 FROM V\\$LOCK WHERE SID = :SID AND TYPE = 'TM'$"),
                 db::sim::Response::rowsOf({"ID1"}, {{"73181"}}));
  TfrmObject* obj = logon("SYSTEM", "MANAGER");
  ASSERT_NE(obj, nullptr);
  TfrmSession* w = open(obj);
  ASSERT_NE(w, nullptr);
  select(w, rowOfSid(w, obj->MYSID()));
  w->pagSession->setCurrentWidget(w->tabCursor);
  EXPECT_EQ(column(w->lstCursor, 0),
            (QStringList{"SELECT ENAME FROM EMP WHERE EMPNO = 7369", "UPDATE EMP SET SAL = SAL"}));
  // On the cursor page btnLock reads nothing. The access page reads once it becomes current.
  w->btnLock->click();  // on another page: nothing read yet
  int mark = int(server->statements().size());
  w->pagSession->setCurrentWidget(w->tabAccess);
  EXPECT_TRUE(since(mark).contains(AccessSQL(190000, false, false)));
  EXPECT_EQ(column(w->lstAccess, 0), (QStringList{"EMP", "DEPT"}));
  // The object id is kept in hidden column 2, where the lock's ID1 is compared with it.
  EXPECT_EQ(column(w->lstAccess, 2), (QStringList{"73181", "73179"}));  // written out, not shown
  EXPECT_TRUE(w->lstAccess->isColumnHidden(2));
  // The locked row carries 6 in UserRole of column 1, and the other row carries no value there.
  EXPECT_EQ(w->lstAccess->topLevelItem(0)->data(1, Qt::UserRole).toInt(), 6);
  EXPECT_FALSE(w->lstAccess->topLevelItem(1)->data(1, Qt::UserRole).isValid());
  // SYS objects come at once while the page is active
  mark = int(server->statements().size());
  w->btnSys->click();
  EXPECT_TRUE(since(mark).contains(AccessSQL(190000, true, false)));
}

TEST_F(SessionWindow, CancelShownFromVersion18AndKillRetriesAsSysdbaAfterAsking) {
  // Logons now report version 120100. Below version 18 the cancel action is hidden, and HR gets
  // the rights warning on opening.
  ForcedServerVersion = 120100;
  TfrmObject* old = logon("HR", "HR");
  ASSERT_NE(old, nullptr);
  Responder::instance().message(QStringLiteral("権限が不足している為、情報を表示する事が出来ません。"));
  TfrmSession* w12 = open(old);
  ASSERT_NE(w12, nullptr);
  EXPECT_FALSE(w12->actSQLCancel->isVisible());
  ForcedServerVersion = 190000;
  db::Connection& a = session("SCOTT", "TIGER");
  TfrmObject* obj = logon("SYSTEM", "MANAGER");
  ASSERT_NE(obj, nullptr);
  TfrmSession* w = open(obj);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->actSQLCancel->isVisible());
  const int row = rowOfSid(w, sidOf(a));
  ASSERT_GE(row, 0);
  select(w, row);
  const QString serial = w->lstSession->topLevelItem(row)->text(TfrmSession::colSerial);
  // The kill statement as the window should send it, built from the SID and the trimmed serial.
  const QString kill =
      QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2' IMMEDIATE").arg(sidOf(a)).arg(serial.trimmed());
  // the logon user may not; SYSDBA may
  server->script(QStringLiteral("^ALTER SYSTEM KILL SESSION"),
                 db::sim::Response::error(1031, QStringLiteral("insufficient privileges")), 1);
  server->script(QStringLiteral("^ALTER SYSTEM KILL SESSION"), db::sim::Response::affectedRows(0), 1);
  server->clearLog();
  // Yes to the kill question, then Yes to the question about retrying as SYSDBA.
  Responder::instance()
      .message(QStringLiteral("指定したセッションを切断しますか？"), ui::IDYES)
      .message(QStringLiteral("SYSDBA接続を試行し,セッションの切断を実行しますか？"), ui::IDYES);
  w->lstSession->setFocus();
  QTest::keyClick(w->lstSession, Qt::Key_Delete);
  const auto log = server->log();
  QList<int> sessions;
  // Collects the id of the session that ran each kill; the two ids must differ.
  for (const auto& s : log)
    if (s.sql == kill) sessions << s.sessionId;
  ASSERT_EQ(sessions.size(), 2);
  EXPECT_NE(sessions[0], sessions[1]);        // the retry ran on the trace connection
  EXPECT_FALSE(obj->dbsTrace().connected());  // which is closed again
  EXPECT_TRUE(server->statements().contains(SessionListSQL(true, false)));  // the list was read again
}

// The stand-in refuses ALTER SYSTEM CANCEL SQL and the trace block by name
// (ORA-03001), as a server would that may not run them.
TEST_F(SessionWindow, FailedCancelAndTraceSwitchAsTheUserSeesThem) {
  db::Connection& a = session("SCOTT", "TIGER");
  TfrmObject* obj = logon("SYSTEM", "MANAGER");
  ASSERT_NE(obj, nullptr);
  TfrmSession* w = open(obj);
  ASSERT_NE(w, nullptr);
  select(w, rowOfSid(w, sidOf(a)));
  int mark = int(server->statements().size());
  // The cancel is confirmed. Its server error is shown as a message that contains ORA-03001.
  Responder::instance()
      .message(QStringLiteral("指定したセッションの実行中SQLをキャンセルしますか？"), ui::IDYES)
      .message(QStringLiteral("ORA-03001"));
  w->actSQLCancel->trigger();
  Responder::instance().verify();
  QStringList sent = since(mark);
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_TRUE(sent.first().startsWith(QStringLiteral("ALTER SYSTEM CANCEL SQL '")));
  // A failed cancel does not read the list again.
  EXPECT_FALSE(sent.contains(SessionListSQL(true, false)));  // not read again

  QStringList errors;
  // Collects every exception that reaches the application, so the failed trace switch can be
  // checked as exactly one EDbError.
  ui::KxApplication::setErrorHandler([&errors](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const db::EDbError& x) {
      errors << x.message();
    } catch (...) {
      errors << QStringLiteral("?");
    }
  });
  mark = int(server->statements().size());
  Responder::instance().message(QStringLiteral("SYSDBA接続を試行し,トレースを切り替えますか？"), ui::IDYES);
  w->actTraceOn->trigger();
  // The default handler is restored right after the trigger, so later errors are handled as usual.
  ui::KxApplication::setErrorHandler(nullptr);
  Responder::instance().verify();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("ORA-03001")));
  sent = since(mark);
  // The trace block is sent twice for the same SID, serial and switch, and the trace connection is
  // left closed.
  EXPECT_EQ(sent.count(TraceSwitchBlock(QString::number(sidOf(a)),
                                        w->lstSession->selectedItems().value(0)->text(TfrmSession::colSerial), true)),
            2);  // on the main connection, then as SYSDBA
  EXPECT_FALSE(obj->dbsTrace().connected());
  EXPECT_FALSE(sent.contains(SessionListSQL(true, false)));
}

TEST_F(SessionWindow, AUserWithoutDictionaryRightsIsWarnedAndTheWindowStaysUsable) {
  // HR lacks dictionary rights, so opening warns once, leaves the list empty and disables the
  // Excel export.
  TfrmObject* obj = logon("HR", "HR");
  ASSERT_NE(obj, nullptr);
  const QString warning = QStringLiteral("権限が不足している為、情報を表示する事が出来ません。");
  Responder::instance().message(warning);
  TfrmSession* w = open(obj);
  ASSERT_NE(w, nullptr);
  Responder::instance().verify();
  EXPECT_EQ(w->lstSession->topLevelItemCount(), 0);
  EXPECT_FALSE(w->actExcelSList->isEnabled());
  // the window answers again, and again only warns
  Responder::instance().message(warning);
  w->actRefresh->trigger();
  Responder::instance().verify();
  Responder::instance().message(warning);
  // The button still toggles after the warning.
  w->btnBG->click();
  EXPECT_TRUE(w->btnBG->isChecked());
}

}  // namespace
