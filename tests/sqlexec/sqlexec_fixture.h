#pragma once
// A connection owner on a private stand-in server for the execution
// windows' tests.
#include <gtest/gtest.h>

#include "app/fake_objectlist.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"

namespace kx::test {

class SimOwner : public FakeObjectList {
 public:
  SimOwner() : FakeObjectList(QStringLiteral("SCOTT"), QStringLiteral("SQLEXEC")) {
    static int n = 0;
    name_ = QStringLiteral("SQLEXEC_%1").arg(++n);
    server = db::sim::makeSampleServer();
    db::sim::Server::registerDatabase(name_, server);
    conn.params().add(QStringLiteral("User_Name=SCOTT"));
    conn.params().add(QStringLiteral("Password=TIGER"));
    conn.params().add(QStringLiteral("Database=") + name_);
    conn.open();
  }
  ~SimOwner() override {
    conn.close();
    db::sim::Server::unregisterDatabase(name_);
  }
  void ExecuteSQL(const QString& sql) override {
    db::Query q(&conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.execute();
  }
  // The statements the server received that contain the text.
  QStringList received(const QString& part) const {
    QStringList out;
    for (const QString& s : server->statements())
      if (s.contains(part)) out << s;
    return out;
  }

  std::shared_ptr<db::sim::Server> server;
  db::Connection conn;

 private:
  QString name_;
};

}  // namespace kx::test
