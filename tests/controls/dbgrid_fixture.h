#pragma once
// A row grid over a small table of the stand-in server: IDs 1-3 with NAME
// and NOTE, primary key on ID, auto-commit of grid edits on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <memory>

#include "common/kxoption.h"
#include "controls/kxdbgrid.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"

namespace kx::test {

class GridOnTable : public ::testing::Test {
 protected:
  void SetUp() override {
    kxOption.UpdateToCommit = true;
    server = db::sim::makeSampleServer();
    name = QStringLiteral("GRID_%1").arg(++counter);
    db::sim::TableDef t;
    t.owner = "SCOTT";
    t.name = "T_GRID";
    t.columns = {{"ID", "NUMBER(5)", false}, {"NAME", "VARCHAR2(30)"}, {"NOTE", "VARCHAR2(100)"}};
    t.pkName = "T_GRID_PK";
    t.primaryKey = {"ID"};
    t.rows = {{1, "A", "first"}, {2, "B", QVariant()}, {3, "C", "third"}};
    server->addTable(t);
    db::sim::Server::registerDatabase(name, server);
    logon(conn);
    q = std::make_unique<db::Query>(&conn);
    q->setExpansion(false);
    q->setSQL("SELECT ID, NAME, NOTE FROM T_GRID ORDER BY ID");
    q->open();
    grid.SetDataSource(q.get());
    grid.resize(600, 300);
    grid.show();
    grid.setFocus();
    QApplication::processEvents();
    server->clearLog();
  }
  void TearDown() override {
    grid.SetDataSource(nullptr);
    q.reset();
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
  QWidget* focused() { return QApplication::focusWidget(); }

  static inline int counter = 0;
  std::shared_ptr<db::sim::Server> server;
  QString name;
  db::Connection conn;
  std::unique_ptr<db::Query> q;
  TkxDBGridV grid;
};

}  // namespace kx::test
