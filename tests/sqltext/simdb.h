/*
 * Fixture that registers a new sample server under a unique name for each test, connects to it as
 * SCOTT, builds a Query on that connection and empties the server log. logged() then sees only
 * statements sent by the test body. TearDown drops the query before closing the connection and
 * unregisters the database.
 */
#pragma once
// A private copy of the stand-in's sample schema, logged on as SCOTT.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"

namespace kx::test {

class SimDb : public ::testing::Test {
 protected:
  void SetUp() override {
    server = db::sim::makeSampleServer();
    // The counter makes names SQLTEXT_1, SQLTEXT_2 and so on, so a test never reaches a database
    // registered by an earlier test.
    name = QStringLiteral("SQLTEXT_%1").arg(++counter());
    db::sim::Server::registerDatabase(name, server);
    conn.params().add(QStringLiteral("User_Name=SCOTT"));
    conn.params().add(QStringLiteral("Password=TIGER"));
    conn.params().add(QStringLiteral("Database=") + name);
    conn.open();
    query = std::make_unique<db::Query>(&conn);
    // Cleared after open, so the statements of the logon itself are not in the log.
    server->clearLog();
  }
  void TearDown() override {
    // The query is built on conn, so it is destroyed before the connection closes.
    query.reset();
    conn.close();
    db::sim::Server::unregisterDatabase(name);
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
  // The statements that reached the server whose text matches.
  std::vector<db::sim::LoggedStatement> logged(const QString& contains) const {
    std::vector<db::sim::LoggedStatement> r;
    for (const auto& s : server->log())
      if (s.sql.contains(contains, Qt::CaseInsensitive)) r.push_back(s);
    return r;
  }
  using Binds = std::vector<std::pair<QString, QString>>;

  std::shared_ptr<db::sim::Server> server;
  QString name;
  db::Connection conn;
  std::unique_ptr<db::Query> query;
};

}  // namespace kx::test
