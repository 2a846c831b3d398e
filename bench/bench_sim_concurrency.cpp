// Sessions of the stand-in server updating one table at once: 8 sessions on
// 8 threads, each its own 10,000 rows, committing every 100 rows, against one
// session doing all 80,000 the same way; and how soon a session waiting for
// a row goes on after the holder's commit.
// Prints the total times, their ratio (target: within 2) and the wake-up
// time (target: within 5 ms).
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace kx::db;

namespace {

constexpr int kSessions = 8;
constexpr int kRowsEach = 10000;
constexpr int kCommitEvery = 100;

std::shared_ptr<sim::Server> makeServer(const QString& name) {
  auto srv = std::make_shared<sim::Server>();
  sim::UserDef u;
  u.name = QStringLiteral("BENCH");
  u.password = QStringLiteral("bench");
  srv->addUser(u);
  sim::TableDef t;
  t.owner = QStringLiteral("BENCH");
  t.name = QStringLiteral("T");
  t.columns = {{QStringLiteral("ID"), QStringLiteral("NUMBER(10)"), false}, {QStringLiteral("V"), QStringLiteral("NUMBER(10)")}};
  t.pkName = QStringLiteral("T_PK");
  t.primaryKey = {QStringLiteral("ID")};
  srv->addTable(t);
  srv->execNative(QStringLiteral("INSERT INTO \"BENCH\".\"T\" WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                 "SELECT x, 0 FROM c").arg(kSessions * kRowsEach));
  sim::Server::registerDatabase(name, srv);
  return srv;
}

void logon(Connection& c, const QString& db) {
  c.params().add(QStringLiteral("User_Name=BENCH"));
  c.params().add(QStringLiteral("Password=bench"));
  c.params().add(QStringLiteral("Database=") + db);
  c.open();
  c.setAutoCommit(false);
}

// Updates rows first..first+count-1, one statement each, committing every kCommitEvery.
void updateRows(Connection& c, int first, int count) {
  Query q(&c);
  q.setSQL(QStringLiteral("UPDATE T SET V = V + 1 WHERE ID = :ID"));
  for (int i = 0; i < count; ++i) {
    q.params().paramByName(QStringLiteral("ID")).setAsInteger(first + i);
    q.execute();
    if ((i + 1) % kCommitEvery == 0) c.commit();
  }
  c.commit();
}

double oneSessionSeconds() {
  const QString db = QStringLiteral("BENCH_ONE");
  auto srv = makeServer(db);
  Connection c;
  logon(c, db);
  QElapsedTimer t;
  t.start();
  updateRows(c, 1, kSessions * kRowsEach);
  const double s = double(t.nsecsElapsed()) / 1e9;
  c.close();
  sim::Server::unregisterDatabase(db);
  return s;
}

double eightSessionsSeconds() {
  const QString db = QStringLiteral("BENCH_EIGHT");
  auto srv = makeServer(db);
  std::vector<Connection> conns(kSessions);
  for (auto& c : conns) logon(c, db);
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kSessions; ++i)
    threads.emplace_back([&, i] {
      ++ready;
      while (!go) std::this_thread::yield();
      updateRows(conns[size_t(i)], 1 + i * kRowsEach, kRowsEach);
    });
  while (ready < kSessions) std::this_thread::yield();
  QElapsedTimer t;
  t.start();
  go = true;
  for (auto& th : threads) th.join();
  const double s = double(t.nsecsElapsed()) / 1e9;
  for (auto& c : conns) c.close();
  sim::Server::unregisterDatabase(db);
  return s;
}

void BM_OneSessionVersusEight(benchmark::State& state) {
  double one = 0, eight = 0;
  for (auto _ : state) {
    one = oneSessionSeconds();
    eight = eightSessionsSeconds();
    state.SetIterationTime(one + eight);
  }
  state.counters["one_session_s"] = one;
  state.counters["eight_sessions_s"] = eight;
  state.counters["ratio"] = eight / one;
  std::printf("one session, %d rows: %.2f s; %d sessions on %d threads, %d rows each: %.2f s; ratio %.2f (target: within 2)\n",
              kSessions * kRowsEach, one, kSessions, kSessions, kRowsEach, eight, eight / one);
}
BENCHMARK(BM_OneSessionVersusEight)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The holder commits; the waiter's UPDATE of the same row returns. The time
// from the commit's start to the waiter's return (printed beside what the
// statement takes with no one to wait for).
void BM_WaiterWokenAfterCommit(benchmark::State& state) {
  const QString db = QStringLiteral("BENCH_WAKE");
  auto srv = makeServer(db);
  Connection holder, waiter;
  logon(holder, db);
  logon(waiter, db);
  std::vector<double> wakes;
  Query h(&holder), w(&waiter);
  h.setExpansion(false);
  w.setExpansion(false);
  h.setSQL(QStringLiteral("UPDATE T SET V = V + 1 WHERE ID = 1"));
  w.setSQL(QStringLiteral("UPDATE T SET V = V + 1 WHERE ID = 1"));
  // what the statement takes on its own
  QElapsedTimer plain;
  plain.start();
  for (int i = 0; i < 100; ++i) {
    w.execute();
    waiter.commit();
  }
  const double plainMs = double(plain.nsecsElapsed()) / 1e6 / 100;
  for (auto _ : state) {
    h.execute();
    std::thread t([&] { w.execute(); });
    QThread::msleep(30);   // the waiter is asleep by now
    QElapsedTimer since;
    since.start();
    holder.commit();
    t.join();
    const double ms = double(since.nsecsElapsed()) / 1e6;
    waiter.commit();
    wakes.push_back(ms);
    state.SetIterationTime(ms / 1000);
  }
  std::sort(wakes.begin(), wakes.end());
  const double median = wakes[wakes.size() / 2], worst = wakes.back();
  state.counters["wake_median_ms"] = median;
  state.counters["wake_max_ms"] = worst;
  state.counters["statement_ms"] = plainMs;
  std::printf("waiter done after the holder's commit: median %.2f ms, worst %.2f ms (the statement alone: %.2f ms; target: within 5 ms)\n",
              median, worst, plainMs);
  holder.close();
  waiter.close();
  sim::Server::unregisterDatabase(db);
}
BENCHMARK(BM_WaiterWokenAfterCommit)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
