// Both monitors over the stand-in's own sessions and locks, nothing played:
// two SCOTT sessions, one holding an uncommitted UPDATE of a row of EMP and
// the other waiting for the same row, watched and ended from SYSTEM.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include <chrono>
#include <future>
#include <thread>

#include "monitor/flock.h"
#include "monitor/fsession.h"
#include "monitor_fixture.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "support/responder.h"

using namespace kx;
using namespace kx::monitor;
using kx::test::Responder;

namespace {

// Runs one statement on the given connection. Statements beginning with SELECT return their first
// value or an empty string, others return "ok" plus the rows affected, and a database error
// returns its code padded to five digits, for example 28 becomes ORA-00028.
QString run(db::Connection& c, const QString& sql) {
  try {
    db::Query q(&c);
    q.setExpansion(false);
    q.setSQL(sql);
    if (sql.startsWith(QLatin1String("SELECT"))) {
      q.open();
      return q.eof() ? QString() : q.field(0).asString();
    }
    q.execute();
    return QStringLiteral("ok %1").arg(q.rowsAffected());
  } catch (const db::EOCINativeException& e) {
    return QStringLiteral("ORA-%1").arg(e.code(), 5, 10, QLatin1Char('0'));
  }
}

// Sets up a real lock wait before each test: the holder updates EMP 7369 without committing, and
// the waiter's update of the same row blocks on a second thread.
class MonitorLive : public kx::test::MonitorFixture {
 protected:
  void SetUp() override {
    MonitorFixture::SetUp();
    holder = &session("SCOTT", "TIGER");
    waiter = &session("SCOTT", "TIGER");
    // With autocommit off, the holder's update stays uncommitted and keeps its row lock.
    holder->setAutoCommit(false);
    waiter->setAutoCommit(false);
    // Each session reads its own SID so the tests can find its rows in the monitors' lists.
    holderSid = run(*holder, QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL"));
    waiterSid = run(*waiter, QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL"));
    ASSERT_EQ(run(*holder, QStringLiteral("UPDATE EMP SET SAL = 9999 WHERE EMPNO = 7369")), QStringLiteral("ok 1"));
    // Runs on another thread because this update blocks until the holder's transaction ends; its
    // result arrives through pending.
    pending = std::async(std::launch::async, [this] {
      return run(*waiter, QStringLiteral("UPDATE EMP SET COMM = 5 WHERE EMPNO = 7369"));
    });
    // If the update returns within 300 ms, it did not wait, and the test setup is invalid.
    ASSERT_EQ(pending.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the second UPDATE did not wait";
    db::Connection& probe = session("SYSTEM", "MANAGER");
    // Polls as SYSTEM, up to 100 times 20 ms, about 2 s, until the waiter's lock request shows in
    // V$LOCK.
    const QString asks = QStringLiteral("SELECT COUNT(*) FROM V$LOCK WHERE SID = ") + waiterSid + QStringLiteral(" AND REQUEST > 0");
    for (int i = 0; i < 100 && run(probe, asks) != QLatin1String("1"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(run(probe, asks), QStringLiteral("1"));
  }
  // If the waiter is still blocked, rolling back the holder releases it; otherwise pending.wait()
  // would hang. After get() the future is no longer valid and this step is skipped.
  void TearDown() override {
    if (pending.valid()) {
      // never leave the waiter blocked behind a failed assertion
      if (pending.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) run(*holder, QStringLiteral("ROLLBACK"));
      pending.wait();
    }
    MonitorFixture::TearDown();
  }
  // Returns the first row whose first column, with its padding trimmed, equals sid and, when
  // column is given, whose text in that column equals text; returns -1 if no row matches.
  static int rowOf(const TkxListView* l, const QString& sid, int column = -1, const QString& text = {}) {
    for (int i = 0; i < l->topLevelItemCount(); ++i)
      if (l->topLevelItem(i)->text(0).trimmed() == sid && (column < 0 || l->topLevelItem(i)->text(column) == text))
        return i;
    return -1;
  }

  db::Connection* holder = nullptr;
  db::Connection* waiter = nullptr;
  QString holderSid, waiterSid;
  std::future<QString> pending;
};

TEST_F(MonitorLive, SessionMonitorListsTheHolderAndTheWaitingSession) {
  TfrmObject* obj = logon("SYSTEM", "MANAGER");
  ASSERT_NE(obj, nullptr);
  TfrmSession* w = TfrmSession::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  w->resize(900, 600);
  w->show();
  const int h = rowOf(w->lstSession, holderSid);
  const int x = rowOf(w->lstSession, waiterSid);
  ASSERT_GE(h, 0);
  ASSERT_GE(x, 0);
  EXPECT_EQ(w->lstSession->topLevelItem(h)->text(TfrmSession::colUser), QStringLiteral("SCOTT"));
  EXPECT_EQ(w->lstSession->topLevelItem(h)->text(TfrmSession::colStatus), QStringLiteral("INACTIVE"));
  // the waiter is inside its call: ACTIVE, running an UPDATE, marked red
  EXPECT_EQ(w->lstSession->topLevelItem(x)->text(TfrmSession::colStatus), QStringLiteral("ACTIVE"));
  EXPECT_EQ(w->lstSession->topLevelItem(x)->text(TfrmSession::colCommand), QStringLiteral("UPDATE"));
  EXPECT_EQ(w->lstSession->topLevelItem(x)->foreground(0).color(), QColor(Qt::red));
}

TEST_F(MonitorLive, LockMonitorShowsTheWaitAndKillingTheHolderEndsIt) {
  TfrmObject* obj = logon("SYSTEM", "MANAGER");
  ASSERT_NE(obj, nullptr);
  TfrmLock* w = TfrmLock::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  w->resize(1100, 600);
  w->show();
  const auto text = [w](int row, int col) { return w->lstLock->topLevelItem(row)->text(col); };
  // each session holds the table lock on SCOTT.EMP in row exclusive mode
  for (const QString& sid : {holderSid, waiterSid}) {
    const int tm = rowOf(w->lstLock, sid, TfrmLock::colType, QStringLiteral("表ﾛｯｸ"));
    ASSERT_GE(tm, 0) << sid.toStdString();
    EXPECT_EQ(text(tm, TfrmLock::colObject), QStringLiteral("EMP"));
    EXPECT_EQ(text(tm, TfrmLock::colOwner), QStringLiteral("SCOTT"));
    EXPECT_EQ(text(tm, TfrmLock::colHeld), QStringLiteral("行排他"));
  }
  // the holder's row lock, exclusive and blocking, in red
  const int held = rowOf(w->lstLock, holderSid, TfrmLock::colType, QStringLiteral("行ﾛｯｸ"));
  ASSERT_GE(held, 0);
  EXPECT_EQ(text(held, TfrmLock::colHeld), QStringLiteral("排他"));
  EXPECT_EQ(text(held, TfrmLock::colBlock), QStringLiteral("1"));
  EXPECT_EQ(w->lstLock->topLevelItem(held)->foreground(TfrmLock::colType).color(), QColor(Qt::red));
  // the waiter asks for the holder's transaction exclusively
  int asked = -1;
  // Searches every row, since the waiter also holds a table lock whose request column is empty.
  for (int i = 0; i < w->lstLock->topLevelItemCount(); ++i)
    if (text(i, 0).trimmed() == waiterSid && text(i, TfrmLock::colRequest) == QStringLiteral("排他")) asked = i;
  ASSERT_GE(asked, 0);
  EXPECT_EQ(text(asked, TfrmLock::colType), QStringLiteral("行ﾛｯｸ"));
  EXPECT_EQ(w->lstLock->topLevelItem(asked)->foreground(TfrmLock::colRequest).color(), QColor(Qt::red));
  EXPECT_EQ(text(asked, TfrmLock::colCommand), QStringLiteral("UPDATE"));

  // 切断 on the holder's row
  w->lstLock->clearSelection();
  w->lstLock->setCurrentItem(w->lstLock->topLevelItem(held));
  w->lstLock->topLevelItem(held)->setSelected(true);
  Responder::instance().message(QStringLiteral("指定したセッションを切断しますか？"), ui::IDYES);
  w->actKill->trigger();
  // Ending the holder ends its transaction, so the blocked update completes and affects one row.
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the waiter still waits";
  EXPECT_EQ(pending.get(), QStringLiteral("ok 1"));
  // the holder's next call is refused and its change is gone
  EXPECT_EQ(run(*holder, QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369")), QStringLiteral("ORA-00028"));
  EXPECT_EQ(run(*waiter, QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369")), QStringLiteral("800"));
  // the list was read again: the holder is gone from it
  EXPECT_EQ(rowOf(w->lstLock, holderSid, TfrmLock::colType, QStringLiteral("行ﾛｯｸ")), -1);
  // Ends the waiter's own update; its future was consumed by get(), so TearDown has nothing left
  // to wait for.
  EXPECT_EQ(run(*waiter, QStringLiteral("ROLLBACK")), QStringLiteral("ok 0"));
}

TEST_F(MonitorLive, CursorAndObjectPagesOfTheHolder) {
  TfrmObject* obj = logon("SYSTEM", "MANAGER");
  ASSERT_NE(obj, nullptr);
  TfrmSession* w = TfrmSession::ShowWindow(obj);
  ASSERT_NE(w, nullptr);
  w->resize(900, 600);
  w->show();
  const int h = rowOf(w->lstSession, holderSid);
  ASSERT_GE(h, 0);
  w->lstSession->setCurrentItem(w->lstSession->topLevelItem(h));
  w->lstSession->topLevelItem(h)->setSelected(true);
  // the holder's statements, each as one text however V$SQLTEXT pieces it
  w->pagSession->setCurrentWidget(w->tabCursor);
  EXPECT_TRUE(column(w->lstCursor, 0).contains(QStringLiteral("UPDATE EMP SET SAL = 9999 WHERE EMPNO = 7369")))
      << column(w->lstCursor, 0).join(QLatin1Char('|')).toStdString();
  // the table it uses, marked as locked by the session's TM lock once locks are asked for
  if (!w->btnLock->isChecked()) w->btnLock->click();
  w->pagSession->setCurrentWidget(w->tabAccess);
  int emp = -1;
  for (int i = 0; i < w->lstAccess->topLevelItemCount(); ++i)
    if (w->lstAccess->topLevelItem(i)->text(0) == QLatin1String("EMP")) emp = i;
  ASSERT_GE(emp, 0) << column(w->lstAccess, 0).join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(w->lstAccess->topLevelItem(emp)->text(1), QStringLiteral("SCOTT"));
  // Only EMP carries this value; every other row has no data in that role.
  EXPECT_EQ(w->lstAccess->topLevelItem(emp)->data(1, Qt::UserRole).toInt(), 6);
  for (int i = 0; i < w->lstAccess->topLevelItemCount(); ++i)
    if (i != emp) {
      EXPECT_FALSE(w->lstAccess->topLevelItem(i)->data(1, Qt::UserRole).isValid()) << i;
    }
}

}  // namespace
