// The columns of the dictionary's views as each server shows them: servers
// of different releases side by side in one process, and a view whose
// columns change while the server runs.
#include "simfixture.h"

using namespace kx::db;

namespace {

class DictColumns : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& c : conns) c->close();
    for (const QString& n : names) sim::Server::unregisterDatabase(n);
  }
  Connection& logon(const std::shared_ptr<sim::Server>& s) {
    const QString name = QStringLiteral("DICTCOLS_%1").arg(names.size());
    sim::Server::registerDatabase(name, s);
    names << name;
    conns.push_back(std::make_unique<Connection>());
    test::logonTo(*conns.back(), name, QStringLiteral("SCOTT"), QStringLiteral("TIGER"));
    return *conns.back();
  }
  // The first field of the first row, or "ORA-nnnnn".
  static QString answer(Connection& c, const QString& sql) {
    try {
      Query q(&c);
      q.setExpansion(false);
      q.setSQL(sql);
      q.open();
      return q.eof() ? QStringLiteral("<no row>") : q.field(0).asString();
    } catch (const EOCINativeException& e) {
      return QStringLiteral("ORA-%1").arg(e.code(), 5, 10, QLatin1Char('0'));
    }
  }
  QStringList names;
  std::vector<std::unique_ptr<Connection>> conns;
};

TEST_F(DictColumns, EachServerShowsItsReleasesColumnsAndTheirChanges) {
  sim::ServerSettings eleven;
  eleven.version = QStringLiteral("11.2.0.4.0");
  const auto old = sim::makeSampleServer(eleven);
  const auto now = sim::makeSampleServer();
  Connection& c11 = logon(old);
  Connection& c19 = logon(now);
  // ORACLE_MAINTAINED came with 12.1: unknown to the older server whichever asked first
  const QString sql = QStringLiteral(
      "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'EMP' AND (ORACLE_MAINTAINED IS NULL OR ORACLE_MAINTAINED <> 'Y')");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(answer(c11, sql), QStringLiteral("ORA-00904"));
    EXPECT_EQ(answer(c19, sql), QStringLiteral("EMP"));
  }
  // The older server's view made again with the column, as an upgrade of its
  // store does: the next statement sees it.
  old->execNative(QStringLiteral("DROP VIEW main.\"ALL_OBJECTS\""));
  old->execNative(QStringLiteral("CREATE VIEW main.\"ALL_OBJECTS\" AS SELECT OWNER, OBJECT_NAME, 'N' AS ORACLE_MAINTAINED FROM main.\"DBA_OBJECTS\""));
  EXPECT_EQ(answer(c11, sql), QStringLiteral("EMP"));
  // and without it again
  old->execNative(QStringLiteral("DROP VIEW main.\"ALL_OBJECTS\""));
  old->execNative(QStringLiteral("CREATE VIEW main.\"ALL_OBJECTS\" AS SELECT OWNER, OBJECT_NAME FROM main.\"DBA_OBJECTS\""));
  EXPECT_EQ(answer(c11, sql), QStringLiteral("ORA-00904"));
}

}  // namespace
