// DBMS_SESSION.SLEEP and DBMS_LOCK.SLEEP: the session waits, with the server
// free for the others, until the time passes or its call is cancelled
// (ORA-01013), as a lock wait is.
#include "platform/db/sim/packages/builtin.h"
#include <cmath>

namespace kx::db::sim::pkg {

namespace {

void sleepFor(Session& s, const Value& seconds, bool sessionPackage) {
  // DBMS_SESSION has SLEEP from release 18 on
  if (sessionPackage && s.d->ver < 18000000)
    raise(6550, QStringLiteral("line 1, column 7:\nPLS-00302: component 'SLEEP' must be declared"));
  if (seconds.isNull()) return;
  bool ok = false;
  const double secs = seconds.text.toDouble(&ok);
  if (!ok) raise(6502, QStringLiteral("PL/SQL: numeric or value error: character to number conversion error"));
  if (secs <= 0) return;
  // hundredths of a second are the smallest step
  const qint64 ms = qint64(std::llround(secs * 100.0)) * 10;
  if (!s.wait(ms)) s.cancelledError();
}

}  // namespace

void registerSleep() {
  add(QStringLiteral("DBMS_SESSION"), QStringLiteral("SLEEP"), {{QStringLiteral("SECONDS"), false, true, {}}},
      [](Session& s, Args& a) { sleepFor(s, a["SECONDS"], true); });
  add(QStringLiteral("DBMS_LOCK"), QStringLiteral("SLEEP"), {{QStringLiteral("SECONDS"), false, true, {}}},
      [](Session& s, Args& a) { sleepFor(s, a["SECONDS"], false); });
}

}  // namespace kx::db::sim::pkg
