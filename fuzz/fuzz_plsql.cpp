// Fuzzes the stand-in server's PL/SQL: every input runs as an anonymous
// block (text that is not one is put between BEGIN and END), with
// DBMS_OUTPUT on and a statement time limit that bounds its loops. A crash,
// a sanitizer report or a hang is a finding, and so is a failure that does
// not reach the client as an Oracle error (ORA-...).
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
#include "platform/db/sqllex.h"

namespace {

struct FuzzPlsqlTarget {
  std::shared_ptr<kx::db::sim::Server> server;
  kx::db::Connection conn;
  FuzzPlsqlTarget() {
    server = kx::db::sim::makeSampleServer();
    kx::db::sim::Server::registerDatabase(QStringLiteral("FUZZPL"), server);
    conn.params().add(QStringLiteral("User_Name=SCOTT"));
    conn.params().add(QStringLiteral("Password=TIGER"));
    conn.params().add(QStringLiteral("Database=FUZZPL"));
    conn.open();
    conn.setAutoCommit(false);
  }
};

FuzzPlsqlTarget& fuzzPlsqlTarget() {
  static FuzzPlsqlTarget t;
  return t;
}

void runText(kx::db::Connection& conn, const QString& text) {
  kx::db::Query q(&conn);
  q.setExpansion(false);
  q.options().commandTimeoutMs = 2000;
  q.setSQL(text);
  q.execute();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  FuzzPlsqlTarget& t = fuzzPlsqlTarget();
  QString block = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString first = kx::db::lex::firstKeyword(block);
  if (first != QLatin1String("BEGIN") && first != QLatin1String("DECLARE")) block = QStringLiteral("BEGIN\n") + block + QStringLiteral("\nEND;");
  try {
    runText(t.conn, QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(NULL); END;"));
    runText(t.conn, block);
  } catch (const kx::db::EOCINativeException& e) {
    if (!e.message().startsWith(QLatin1String("ORA-"))) {
      std::fprintf(stderr, "not an Oracle error: %s\n", e.message().toUtf8().constData());
      std::abort();
    }
  } catch (const kx::db::EDbError& e) {
    // the layer's own refusals (an empty text) are fine; a server failure must be Oracle's
    if (e.message().contains(QLatin1String("stand-in"))) {
      std::fprintf(stderr, "not an Oracle error: %s\n", e.message().toUtf8().constData());
      std::abort();
    }
  }
  try {
    t.conn.rollback();
  } catch (const kx::db::EDbError&) {
  }
  return 0;
}
