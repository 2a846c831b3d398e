#pragma once
// A session on a stand-in server with the sample schema and a small table of
// every kind the outputs treat apart: number, text, date, RAW, CLOB.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"

namespace kx::test {

class ResultOnServer : public ::testing::Test {
 protected:
  void SetUp() override {
    server = db::sim::makeSampleServer();
    name = QStringLiteral("RESULTS_%1").arg(++counter);
    db::sim::TableDef t;
    t.owner = "SCOTT";
    t.name = "T_OUT";
    t.columns = {{"ID", "NUMBER(5)", false}, {"NAME", "VARCHAR2(30)"}, {"D", "DATE"},
                 {"R", "RAW(4)"}, {"C", "CLOB"}};
    t.pkName = "T_OUT_PK";
    t.primaryKey = {"ID"};
    t.rows = {{1, "A", "2024-01-02 03:04:05", QByteArray::fromHex("0AFF"), "long text"},
              {2, QVariant(), QVariant(), QVariant(), QVariant()},
              {3, "x\r\ny", QVariant(), QVariant(), QVariant()},
              {4, "a\"b", QVariant(), QVariant(), QVariant()},
              {5, "1,5", QVariant(), QVariant(), QVariant()}};
    server->addTable(t);
    db::sim::Server::registerDatabase(name, server);
    logon(conn);
  }
  void TearDown() override {
    conn.close();
    db::sim::Server::unregisterDatabase(name);
  }
  void logon(db::Connection& c) {
    c.params().add("User_Name=SCOTT");
    c.params().add("Password=TIGER");
    c.params().add("Database=" + name);
    c.params().add("AuthMode=Normal");
    c.open();
  }
  std::unique_ptr<db::Query> open(const QString& sql) {
    auto q = std::make_unique<db::Query>(&conn);
    q->setExpansion(false);
    q->setSQL(sql);
    q->open();
    return q;
  }
  // The first column of every row, read on a second session (what is committed).
  QStringList committed(const QString& sql) {
    db::Connection other;
    logon(other);
    db::Query r(&other);
    r.setExpansion(false);
    r.setSQL(sql);
    r.open();
    QStringList out;
    for (; !r.eof(); r.next()) out << r.field(0).asString();
    return out;
  }

  static inline int counter = 0;
  std::shared_ptr<db::sim::Server> server;
  QString name;
  db::Connection conn;
};

}  // namespace kx::test
