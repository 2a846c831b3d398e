// Fuzzes the stand-in server: random statements through the data-access
// layer, the dialect translation and the store. Any answer or error is
// fine; a crash, a sanitizer report or a hang is not. The same bytes also
// make a query of one table (simreference.h) run on a server of its own:
// its answer must be the reference evaluator's, or a refusal by name.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"
#include "simreference.h"

namespace {

struct FuzzSimTarget {
  std::shared_ptr<kx::db::sim::Server> server;
  kx::db::Connection conn;
  FuzzSimTarget() {
    server = kx::db::sim::makeSampleServer();
    kx::db::sim::Server::registerDatabase(QStringLiteral("FUZZ"), server);
    conn.params().add(QStringLiteral("User_Name=SCOTT"));
    conn.params().add(QStringLiteral("Password=TIGER"));
    conn.params().add(QStringLiteral("Database=FUZZ"));
    conn.open();
    conn.setAutoCommit(false);
  }
};

FuzzSimTarget& fuzzSimTarget() {
  static FuzzSimTarget t;
  return t;
}

// The reference table lives on a server the free-form statements never reach.
struct FuzzRefTarget {
  std::shared_ptr<kx::db::sim::Server> server;
  kx::db::Connection conn;
  FuzzRefTarget() {
    server = kx::db::sim::makeSampleServer();
    kx::db::sim::Server::registerDatabase(QStringLiteral("FUZZREF"), server);
    conn.params().add(QStringLiteral("User_Name=SCOTT"));
    conn.params().add(QStringLiteral("Password=TIGER"));
    conn.params().add(QStringLiteral("Database=FUZZREF"));
    conn.open();
    for (const QString& s : kx::simref::setupStatements()) {
      kx::db::Query q(&conn);
      q.setExpansion(false);
      q.setSQL(s);
      q.execute();
    }
    conn.commit();
  }
};

FuzzRefTarget& fuzzRefTarget() {
  static FuzzRefTarget t;
  return t;
}

void differential(const kx::simref::Case& c) {
  QStringList got;
  try {
    kx::db::Query q(&fuzzRefTarget().conn);
    q.setExpansion(false);
    q.setSQL(c.sql);
    q.open();
    for (; !q.eof(); q.next()) got << q.field(0).asString();
  } catch (const kx::db::EOCINativeException& e) {
    if (e.code() == 3001) return;   // refused by name
    std::fprintf(stderr, "%s\n  failed: %s\n", qPrintable(c.sql), qPrintable(e.message()));
    std::abort();
  }
  if (got != c.ids) {
    std::fprintf(stderr, "%s\n  answered %s, the reference %s\n", qPrintable(c.sql), qPrintable(got.join(u',')), qPrintable(c.ids.join(u',')));
    std::abort();
  }
}

// The rows of a query, each its columns joined by '|', against the
// reference's; a refusal by name (ORA-03001) is no difference.
void compareRows(const QString& sql, const QStringList& want) {
  QStringList got;
  try {
    kx::db::Query q(&fuzzRefTarget().conn);
    q.setExpansion(false);
    q.setSQL(sql);
    q.open();
    for (; !q.eof(); q.next()) {
      QStringList cols;
      for (int i = 0; i < q.fieldCount(); ++i) cols << (q.field(i).isNull() ? QString() : q.field(i).asString());
      got << cols.join(u'|');
    }
  } catch (const kx::db::EOCINativeException& e) {
    if (e.code() == 3001) return;   // refused by name
    std::fprintf(stderr, "%s\n  failed: %s\n", qPrintable(sql), qPrintable(e.message()));
    std::abort();
  }
  if (got != want) {
    std::fprintf(stderr, "%s\n  answered %s, the reference %s\n", qPrintable(sql), qPrintable(got.join(u';')), qPrintable(want.join(u';')));
    std::abort();
  }
}

// The same for a grouped query: the reference's groups, counts and sums.
void groupedDifferential(const uint8_t* data, size_t size) {
  const kx::simref::GroupCase c = kx::simref::makeGroupCase(data, size);
  compareRows(c.sql, c.rows);
}

// Analytic functions and ROWNUM over the same rows against the reference's windows.
void windowDifferential(const uint8_t* data, size_t size) {
  const kx::simref::WindowCase c = kx::simref::makeWindowCase(data, size);
  compareRows(c.sql, c.rows);
  compareRows(c.topSql, c.top);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  differential(kx::simref::makeCase(data, size));
  // the same condition under nested subqueries
  differential(kx::simref::makeNestedCase(data, size));
  groupedDifferential(data, size);
  windowDifferential(data, size);
  FuzzSimTarget& t = fuzzSimTarget();
  const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    kx::db::Query q(&t.conn);
    q.setExpansion(false);
    q.options().commandTimeoutMs = 2000;
    q.setSQL(sql);
    q.run();
    // read what came back, a few rows at most
    for (int i = 0; i < 50 && q.active() && !q.eof(); ++i) {
      for (int f = 0; f < q.fieldCount(); ++f) (void)q.field(f).asString().size();
      q.next();
    }
  } catch (const kx::db::EDbError&) {
  } catch (const std::exception&) {
  }
  try {
    t.conn.rollback();
  } catch (const kx::db::EDbError&) {
  }
  return 0;
}
