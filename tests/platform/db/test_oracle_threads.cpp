// The `oracle` driver on several threads, over the fake client library: a
// call blocked on the server is broken from another thread, connections of
// their own run side by side, and the fake stops the run when two threads
// share one service context.
#include "platform/db/driver.h"
#include "platform/db/oracle/ociclient.h"
#include "platform/ui/kxui.h"
#include "simfixture.h"
#include "support/testenv.h"
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <iostream>
#include <mutex>
#include <thread>

using namespace kx::db;

namespace {

bool threadRunOverOracle() { return qEnvironmentVariable("KX_TEST_DB_DRIVER") == QLatin1String("oracle"); }

template <class Fn>
Fn fakeThreadEntry(const char* name) {
  void* lib = dlopen(KX_FAKE_OCI_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  if (!lib) return nullptr;
  auto fn = reinterpret_cast<Fn>(dlsym(lib, name));
  dlclose(lib);
  return fn;
}

// The next execute or fetch waits until a break reaches it.
void blockNextCallUntilBreak() { fakeThreadEntry<void (*)(int)>("kxFakeOciHoldNextCall")(-1); }
int callsWaitingForABreak() { return fakeThreadEntry<int (*)()>("kxFakeOciWaitingCalls")(); }

// Waits (up to 10 s) until a call blocks in the fake.
bool waitUntilBlocked() {
  for (int i = 0; i < 10000; ++i) {
    if (callsWaitingForABreak() > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class OciThreads : public test::SampleDb {
 protected:
  void SetUp() override {
    oci::setClientLibrary(QStringLiteral(KX_FAKE_OCI_LIBRARY));
    drv::preferDriver(QStringLiteral("oracle"));
    test::SampleDb::SetUp();
  }
  void TearDown() override {
    fakeThreadEntry<void (*)(int)>("kxFakeOciHoldNextCall")(0);
    test::SampleDb::TearDown();
    oci::setClientLibrary(threadRunOverOracle() ? QStringLiteral(KX_FAKE_OCI_LIBRARY) : QString());
    drv::preferDriver(threadRunOverOracle() ? QStringLiteral("oracle") : QString());
  }
};

}  // namespace

TEST_F(OciThreads, BreakFromAnotherThreadEndsABlockedCallAndTheSessionGoesOn) {
  // CursorFetch: the rows of a REF CURSOR, fetched from its own handle
  enum Where { Execute, Fetch, CursorFetch };
  for (Where where : {Execute, Fetch, CursorFetch}) {
    SCOPED_TRACE(where == Execute ? "execute" : where == Fetch ? "fetch" : "fetch from a cursor bind");
    Query q(&conn);
    q.setExpansion(false);
    q.options().rowsetSize = 5;
    if (where == CursorFetch) {
      q.setSQL(QStringLiteral("BEGIN OPEN :C FOR SELECT EMPNO FROM EMP ORDER BY EMPNO; END;"));
      q.params().add(QStringLiteral("C"), FieldType::ftCursor, ParamType::ptOutput);
    } else {
      q.setSQL(QStringLiteral("SELECT EMPNO FROM EMP ORDER BY EMPNO"));
    }
    if (where != Execute) {
      q.open();
      ASSERT_EQ(q.fetchedCount(), 5);
    }
    blockNextCallUntilBreak();
    std::atomic<qint64> brokeAt{0};
    QElapsedTimer clock;
    clock.start();
    std::thread canceller([&] {
      if (!waitUntilBlocked()) return;
      brokeAt = clock.nsecsElapsed();
      conn.cancelCall();
    });
    int code = 0;
    try {
      if (where == Execute) q.open();
      else q.fetchAll();
    } catch (const EOCINativeException& e) {
      code = e.code();
    }
    const qint64 endedAt = clock.nsecsElapsed();
    canceller.join();
    // without the break the call would have run to its end and succeeded
    EXPECT_EQ(code, 1013);
    ASSERT_NE(brokeAt, 0);
    std::cout << "[ latency  ] break to ORA-01013: " << (endedAt - brokeAt) / 1000 << " us\n";
    // the same session runs the next statements normally
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT")), QStringLiteral("4"));
    EXPECT_EQ(one(QStringLiteral("SELECT ENAME FROM EMP WHERE EMPNO = 7839")), QStringLiteral("KING"));
  }
}

TEST_F(OciThreads, ABreakWithNoCallRunningStopsNothing) {
  conn.cancelCall();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM EMP")), QStringLiteral("14"));
}

TEST_F(OciThreads, ConnectionsOfTheirOwnOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 4, kRounds = 25;
  std::mutex mu;
  QStringList problems;
  // logged on here, used on a thread of its own, as a worker's session is
  std::vector<std::unique_ptr<Connection>> conns;
  for (int t = 0; t < kThreads; ++t) {
    conns.push_back(std::make_unique<Connection>());
    test::logonTo(*conns.back(), name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
  }
  auto work = [&](int t) {
    try {
      Connection& c = *conns[size_t(t)];
      for (int r = 0; r < kRounds; ++r) {
        // one writer (the stand-in takes one session with uncommitted
        // changes per schema); everyone reads, with binds and in batches
        if (t == 0) {
          Query ins(&c);
          ins.setSQL(QStringLiteral("INSERT INTO BONUS (ENAME, JOB, SAL, COMM) VALUES (:N, 'T', :S, NULL)"));
          ins.paramByName(QStringLiteral("N")).setAsString(QStringLiteral("R%1").arg(r));
          ins.paramByName(QStringLiteral("S")).setAsInteger(r);
          ins.execute();
          Query mine(&c);
          mine.setExpansion(false);
          mine.setSQL(QStringLiteral("SELECT COUNT(*) FROM BONUS WHERE JOB = 'T'"));
          mine.open();
          if (mine.field(0).asInteger() != r + 1) {
            std::lock_guard<std::mutex> g(mu);
            problems << QStringLiteral("writer round %1: %2 rows of its own").arg(r).arg(mine.field(0).asInteger());
          }
        }
        Query q(&c);
        q.options().rowsetSize = 4;
        q.setSQL(QStringLiteral("SELECT EMPNO, ENAME, HIREDATE FROM EMP WHERE DEPTNO <> :D ORDER BY EMPNO"));
        q.paramByName(QStringLiteral("D")).setAsInteger(40 + t);
        q.open();
        QStringList names;
        for (; !q.eof(); q.next()) names << q.field(1).asString();
        if (names.size() != 14 || names.first() != QLatin1String("SMITH") || names.last() != QLatin1String("MILLER")) {
          std::lock_guard<std::mutex> g(mu);
          problems << QStringLiteral("thread %1 round %2: %3").arg(t).arg(r).arg(names.join(u','));
        }
      }
      c.rollback();
    } catch (const EDbError& e) {
      std::lock_guard<std::mutex> g(mu);
      problems << QStringLiteral("thread %1: %2").arg(t).arg(e.message());
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
  for (std::thread& th : threads) th.join();
  EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The user's Escape on the UI thread while the call waits in the client
// library: the connection's worker is inside OCIStmtExecute/OCIStmtFetch2, so
// only the break the Escape sends can end it.
TEST_F(OciThreads, EscapeOnTheUiThreadBreaksABlockedCall) {
  QWidget window;
  window.setGeometry(40, 40, 300, 200);
  window.show();
  window.activateWindow();
  window.setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(conn.callsOnWorker());
  // CursorFetch: the rows of a REF CURSOR, fetched from its own handle
  enum Where { Execute, Fetch, CursorFetch };
  for (Where where : {Execute, Fetch, CursorFetch}) {
    SCOPED_TRACE(where == Execute ? "execute" : where == Fetch ? "fetch" : "fetch from a cursor bind");
    Query q(&conn);
    q.setExpansion(false);
    q.options().rowsetSize = 5;
    if (where == CursorFetch) {
      q.setSQL(QStringLiteral("BEGIN OPEN :C FOR SELECT EMPNO FROM EMP ORDER BY EMPNO; END;"));
      q.params().add(QStringLiteral("C"), FieldType::ftCursor, ParamType::ptOutput);
    } else {
      q.setSQL(QStringLiteral("SELECT EMPNO FROM EMP ORDER BY EMPNO"));
    }
    if (where != Execute) {
      q.open();
      ASSERT_EQ(q.fetchedCount(), 5);
    }
    blockNextCallUntilBreak();
    QElapsedTimer escapedAt;
    bool blockedFirst = false;
    // the Escape comes once the call is really waiting in the library
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
      if (callsWaitingForABreak() == 0) return;
      poll.stop();
      blockedFirst = true;
      escapedAt.start();
      kx::test::postEscapeKey(&window);
    });
    poll.start();
    // should the Escape be lost, the test ends instead of hanging in the fake
    bool rescued = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, &window, [&] {
      rescued = true;
      conn.cancelCall();
    });
    rescue.start(10000);
    int code = 0;
    try {
      if (where == Execute) q.open();
      else q.fetchAll();
    } catch (const EOCINativeException& e) {
      code = e.code();
    }
    poll.stop();
    rescue.stop();
    EXPECT_FALSE(rescued) << "the Escape did not break the call";
    ASSERT_TRUE(blockedFirst) << "the call never reached the client library";
    const qint64 latency = escapedAt.elapsed();
    // without the break the call would wait for ever (the fake holds it)
    EXPECT_EQ(code, 1013);
    std::cout << "[ latency  ] Escape to ORA-01013: " << latency << " ms\n";
    EXPECT_LT(latency, 1500);  // room for a loaded machine or a sanitizer; the figure above is the measure
    EXPECT_FALSE(conn.callRunning());
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DEPT")), QStringLiteral("4"));
    // the Escape that stopped the call is the next poll's too
    EXPECT_TRUE(kx::ui::IsEscapePressed());
  }
}

// Two cursors of one session used on two threads at once, straight on
// the driver: the fake client library must stop the run.
void shareOneSessionBetweenTwoThreads(const QString& database) {
  drv::ConnectSpec spec;
  spec.database = database;
  spec.user = QStringLiteral("SCOTT");
  spec.password = QStringLiteral("TIGER");
  std::unique_ptr<drv::Session> s = drv::driverNamed(QStringLiteral("oracle"))->connect(spec);
  std::unique_ptr<drv::Cursor> first = s->newCursor();
  std::unique_ptr<drv::Cursor> second = s->newCursor();
  first->prepare(QStringLiteral("SELECT COUNT(*) FROM EMP"));
  blockNextCallUntilBreak();
  std::thread busy([&] {
    std::vector<drv::BindValue> none;
    try {
      first->execute(none, drv::ExecOptions());
    } catch (...) {
    }
  });
  waitUntilBlocked();
  second->prepare(QStringLiteral("SELECT 1 FROM DUAL"));
  s->cancel();
  busy.join();
}

using OciThreadsDeathTest = OciThreads;

TEST_F(OciThreadsDeathTest, TwoThreadsOnOneServiceContextStopTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(shareOneSessionBetweenTwoThreads(name), "two threads use one service context at once");
}
