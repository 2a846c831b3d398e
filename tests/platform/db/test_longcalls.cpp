// Server calls made on the UI thread run on the connection's worker while
// the UI keeps painting; Escape stops them with ORA-01013; other threads
// use their own connections directly.
#include "platform/db/callwait.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "platform/ui/kxui.h"
#include "simfixture.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <thread>

namespace kx::db::test {
namespace {

// About 1.5 * 10^9 rows to count: many seconds on the stand-in, even on a
// fast machine (every use cancels it well before).
const QString kSlowCount = QStringLiteral(
    "SELECT COUNT(*) FROM EMP A, EMP B, EMP C, EMP D, EMP E, EMP F, EMP G, EMP H");

bool overOracleDriver() { return qEnvironmentVariable("KX_TEST_DB_DRIVER") == QLatin1String("oracle"); }

// A shown window with focus: the Escape goes to it, as a user's would.
class LongCallTest : public SampleDb {
 protected:
  void SetUp() override {
    SampleDb::SetUp();
    window.setGeometry(40, 40, 300, 200);
    window.show();
    window.activateWindow();
    window.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void TearDown() override {
    // an Escape that stopped a call waits for the next poll: not the next test's
    ui::IsEscapePressed();
    SampleDb::TearDown();
  }

  // Posts an Escape to the window after the delay; its time goes to escapedAt.
  void escapeAfter(int ms) {
    QTimer::singleShot(ms, &window, [this] {
      escapedAt.start();
      kx::test::postEscapeKey(&window);
    });
  }

  // The code of the server error the statement fails with; 0 when it succeeds.
  int failureOf(Connection& c, const QString& sql) {
    try {
      Query q(&c);
      q.setExpansion(false);
      q.setSQL(sql);
      q.open();
    } catch (const EOCINativeException& e) {
      failedAt.start();
      return e.code();
    }
    return 0;
  }

  QWidget window;
  QElapsedTimer escapedAt, failedAt;
};

TEST_F(LongCallTest, EscapeStopsALongQueryAndTheConnectionGoesOn) {
  ASSERT_TRUE(conn.callsOnWorker());
  escapeAfter(200);
  QElapsedTimer started;
  started.start();
  EXPECT_EQ(failureOf(conn, kSlowCount), 1013);
  ASSERT_TRUE(escapedAt.isValid()) << "the statement ended before the Escape";
  const qint64 sinceEscape = escapedAt.elapsed() - failedAt.elapsed();
  RecordProperty("cancel_latency_ms", int(sinceEscape));
  std::printf("ORA-01013 %lld ms after the Escape (%lld ms after the start)\n",
              static_cast<long long>(sinceEscape), static_cast<long long>(started.elapsed()));
  // the count takes seconds: an answer this soon means the Escape stopped it
  EXPECT_LT(sinceEscape, 1500);
  EXPECT_FALSE(conn.callRunning());
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP")), QStringLiteral("14"));
  // the Escape that stopped the call is the loop's Escape too
  EXPECT_TRUE(ui::IsEscapePressed());
  EXPECT_FALSE(ui::IsEscapePressed());
}

TEST_F(LongCallTest, TimersKeepFiringDuringACall) {
  QElapsedTimer clock;
  qint64 last = -1, maxGap = 0;
  int ticks = 0;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    if (last >= 0) maxGap = std::max(maxGap, now - last);
    last = now;
    ++ticks;
  });
  clock.start();
  timer.start();
  escapeAfter(800);
  EXPECT_EQ(failureOf(conn, kSlowCount), 1013);
  timer.stop();
  std::printf("%d timer ticks, largest gap %lld ms\n", ticks, static_cast<long long>(maxGap));
  EXPECT_GT(ticks, 20);
  // A UI thread blocked in the call would show one gap as long as the call
  // (seconds); the bound leaves room for a loaded machine or a sanitizer.
  EXPECT_LT(maxGap, 1000);
}

TEST_F(LongCallTest, ClicksDuringACallAreDroppedNotDeliveredLater) {
  QPushButton other(QStringLiteral("other"));
  other.setGeometry(400, 40, 120, 40);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  int clicks = 0;
  QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
  auto click = [&] {
    const QPointF at(20, 10);
    QWindow* w = other.windowHandle();
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
  };
  QTimer::singleShot(150, &other, click);
  escapeAfter(400);
  EXPECT_EQ(failureOf(conn, kSlowCount), 1013);
  QTest::qWait(50);
  EXPECT_EQ(clicks, 0);
  // the same click outside a call reaches the button
  click();
  QTest::qWait(50);
  EXPECT_EQ(clicks, 1);
}

TEST_F(LongCallTest, AMarkedCancelButtonStopsTheCall) {
  QPushButton cancel(QStringLiteral("キャンセル"));
  ui::markCallCancelButton(&cancel);
  cancel.setGeometry(400, 40, 120, 40);
  cancel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&cancel));
  QTimer::singleShot(200, &cancel, [&] { QTest::mouseClick(&cancel, Qt::LeftButton); });
  EXPECT_EQ(failureOf(conn, kSlowCount), 1013);
}

TEST_F(LongCallTest, EscapeStopsALockWaitAndTheHolderGoesOn) {
  // a server whose lock waits would outlast the test
  sim::ServerSettings settings;
  settings.lockWaitMs = 60000;
  auto srv = sim::makeSampleServer(settings);
  const QString db = QStringLiteral("LONGCALL_LOCKS");
  sim::Server::registerDatabase(db, srv);
  {
    Connection holder, waiter;
    logonTo(holder, db, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    logonTo(waiter, db, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    auto exec = [](Connection& c, const QString& sql) {
      Query q(&c);
      q.setExpansion(false);
      q.setSQL(sql);
      q.execute();
      return q.rowsAffected();
    };
    EXPECT_EQ(exec(holder, QStringLiteral("UPDATE EMP SET SAL = 1000 WHERE EMPNO = 7369")), 1);
    escapeAfter(200);
    int code = 0;
    try {
      exec(waiter, QStringLiteral("UPDATE EMP SET SAL = 2000 WHERE EMPNO = 7369"));
    } catch (const EOCINativeException& e) {
      code = e.code();
      failedAt.start();
    }
    EXPECT_EQ(code, 1013);
    ASSERT_TRUE(escapedAt.isValid());
    EXPECT_LT(escapedAt.elapsed() - failedAt.elapsed(), 1500);
    // the holder still holds its change and commits it
    holder.commit();
    Query q(&waiter);
    q.setExpansion(false);
    q.setSQL(QStringLiteral("SELECT SAL FROM EMP WHERE EMPNO = 7369"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("1000"));
    q.close();
    // and the waiter's session works
    EXPECT_EQ(exec(waiter, QStringLiteral("UPDATE EMP SET SAL = 2000 WHERE EMPNO = 7369")), 1);
    waiter.rollback();
  }
  sim::Server::unregisterDatabase(db);
}

TEST_F(LongCallTest, ASecondCallerMeanwhileGetsAClearError) {
  int fromTimer = 0;
  int fromThread = 0;
  std::atomic<bool> threadTried{false};
  std::thread other;
  QTimer::singleShot(100, &window, [&] {
    // a timer of the UI thread on the busy connection
    try {
      one(QStringLiteral("SELECT 1 FROM DUAL"));
    } catch (const EDbError& e) {
      fromTimer = e.kind();
    }
    // and another thread
    other = std::thread([&] {
      try {
        Query q(&conn);
        q.setExpansion(false);
        q.setSQL(QStringLiteral("SELECT 1 FROM DUAL"));
        q.open();
      } catch (const EDbError& e) {
        fromThread = e.kind();
      }
      threadTried = true;
    });
  });
  // Escape only once the thread has tried: on a loaded machine a fixed delay
  // could end the long call before the thread's attempt
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &window, [&] {
    if (!threadTried) return;
    poll.stop();
    escapeAfter(0);
  });
  poll.start(20);
  EXPECT_EQ(failureOf(conn, kSlowCount), 1013);
  other.join();
  EXPECT_EQ(fromTimer, EDbError::Busy);
  EXPECT_EQ(fromThread, EDbError::Busy);
  EXPECT_TRUE(conn.ping());
}

// Off the UI thread calls run where they are made; the stand-in serves
// several sessions on several threads at once.
TEST_F(SampleDb, ThreadsWithTheirOwnConnectionsRunAtOnce) {
  if (overOracleDriver()) GTEST_SKIP();
  constexpr int kThreads = 4;
  std::atomic<int> direct{0}, failures{0};
  std::vector<std::thread> threads;
  std::vector<QString> seen(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      try {
        Connection c;
        logonTo(c, name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
        if (!c.callsOnWorker()) ++direct;
        for (int i = 0; i < 20; ++i) {
          Query q(&c);
          q.setExpansion(false);
          q.options().paramCreate = true;
          q.setSQL(QStringLiteral("SELECT COUNT(*), MAX(SAL) FROM EMP WHERE DEPTNO = :D"));
          q.paramByName(QStringLiteral("D")).setAsInteger(10 * (1 + t % 3));
          q.open();
          seen[size_t(t)] = q.field(0).asString() + u'/' + q.field(1).asString();
        }
        c.close();
      } catch (const std::exception& e) {
        ++failures;
        ADD_FAILURE() << e.what();
      }
    });
  }
  // the UI thread's own connection meanwhile
  for (int i = 0; i < 20; ++i) EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT")), QStringLiteral("4"));
  for (auto& th : threads) th.join();
  EXPECT_EQ(direct.load(), kThreads);
  EXPECT_EQ(failures.load(), 0);
  const QStringList expected = {QStringLiteral("3/5000"), QStringLiteral("5/3000"), QStringLiteral("6/2850")};
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[size_t(t)], expected[t % 3]) << t;
}

// Rows fetched on the worker reach the query whole: small rowsets, LOBs
// and reads between fetches.
TEST_F(SampleDb, RowsFetchedOnTheWorkerArriveInOrder) {
  if (overOracleDriver()) GTEST_SKIP();
  ASSERT_TRUE(conn.callsOnWorker());
  run(QStringLiteral("CREATE TABLE NOTES (ID NUMBER, BODY CLOB)"));
  for (int i = 1; i <= 7; ++i) run(QStringLiteral("INSERT INTO NOTES VALUES (%1, '%2')").arg(i).arg(QString(i * 10, QLatin1Char('x'))));
  Query q(&conn);
  q.setExpansion(false);
  q.options().rowsetSize = 2;
  q.setSQL(QStringLiteral("SELECT ID, BODY FROM NOTES ORDER BY ID"));
  q.open();
  EXPECT_EQ(q.fetchedCount(), 2);
  QStringList got;
  for (; !q.eof(); q.next()) got << q.field(0).asString() + u':' + QString::number(q.field(1).asString().size());
  EXPECT_EQ(got, (QStringList{QStringLiteral("1:10"), QStringLiteral("2:20"), QStringLiteral("3:30"), QStringLiteral("4:40"),
                              QStringLiteral("5:50"), QStringLiteral("6:60"), QStringLiteral("7:70")}));
  q.setRecNo(3);
  EXPECT_EQ(q.field(1).asString(), QString(30, QLatin1Char('x')));
}

}  // namespace
}  // namespace kx::db::test
