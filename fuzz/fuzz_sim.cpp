// Fuzzes the stand-in server: random statements through the data-access
// layer, the dialect translation and the store. Any answer or error is
// fine; a crash, a sanitizer report or a hang is not.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/sim/simserver.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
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
