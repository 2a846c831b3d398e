#pragma once
// The instance as its monitors see it: the sessions and what each is doing,
// the locks they hold and wait for, statistics counted as calls happen, and
// ALTER SYSTEM KILL SESSION. The dynamic views of live state (V$SESSION's
// live columns, V$LOCK, V$TRANSACTION, V$LOCKED_OBJECT, V$SESSTAT, V$SYSSTAT)
// are stored tables written again from this state just before a statement
// that names them runs; every call holds the server's lock, so what a query
// reads is the state at its start.
#include "platform/db/sim/simserver.h"
#include <QString>
#include <functional>
#include <map>

namespace kx::db::sim::instance {

// What the stand-in counts of a session, by V$STATNAME's names.
struct Counters {
  qint64 userCommits = 0;      // user commits
  qint64 userRollbacks = 0;    // user rollbacks
  qint64 userCalls = 0;        // user calls
  qint64 executes = 0;         // execute count
  qint64 parses = 0;           // parse count (total)
  qint64 cursorsOpened = 0;    // opened cursors cumulative
  qint64 logons = 0;           // logons cumulative
};

// A user session as the instance knows it. Its driver session fills the
// hooks; everything is read and changed under the server's lock.
struct LiveSession {
  int sid = 0;
  int serial = 1;
  std::function<bool()> inCall;          // a call of the session runs now
  std::function<void()> endTransaction;  // rolls its transaction back (the session is not in a call)
  std::function<void()> interrupt;       // wakes its running call (a lock wait) to notice the kill
  int command = 0;                       // V$SESSION.COMMAND of the last statement parsed
  QString sqlText;                       // that statement
  bool killed = false;                   // marked by ALTER SYSTEM KILL SESSION
  Counters stats;
  int cursorsOpen = 0;                   // opened cursors current
};

struct State {
  std::map<int, LiveSession*> sessions;  // by SID
  Counters ended;                        // the counts of sessions that have ended
  qint64 rowLockWaits = 0;               // waits for a row another transaction holds
  std::map<QString, qint64> rowLockWaitsBy;   // the same by "OWNER.TABLE"
};

// V$SESSION.COMMAND of a statement (0 when Oracle's list has no number for it).
int commandType(const QString& sql);
// Writes the live views the statement names again from the instance's state.
void refreshViews(Server::Impl* d, const QString& sql);
// The background processes' sessions (V$SESSION rows with TYPE BACKGROUND).
void addBackgroundSessions(Server::Impl* d);
// ALTER SYSTEM the stand-in runs; false when it is a form it does not.
// `self` is the SID of the session running it.
bool alterSystem(Server::Impl* d, const QString& user, int self, const QString& sql);
// A session leaves V$SESSION (its end, or its kill reported to it).
void sessionGone(Server::Impl* d, int sid);

}  // namespace kx::db::sim::instance
