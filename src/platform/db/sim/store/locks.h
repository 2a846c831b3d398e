#pragma once
// The stand-in's lock state: row locks of open transactions, table (TM)
// locks with Oracle's modes, who waits for whom. Everything here is read
// and changed under the server's mutex; waiters sleep on `changed`, which
// every end of a transaction, release of a lock and cancel wakes.
#include <QString>
#include <condition_variable>
#include <map>
#include <unordered_map>
#include <vector>

namespace kx::db::sim::store {

// Table lock modes as V$LOCK numbers them.
enum TmMode : int {
  TmNone = 0,
  TmRowShare = 2,             // ROW SHARE (SHARE UPDATE)
  TmRowExclusive = 3,         // ROW EXCLUSIVE: INSERT, UPDATE, DELETE, MERGE, SELECT FOR UPDATE
  TmShare = 4,                // SHARE
  TmShareRowExclusive = 5,    // SHARE ROW EXCLUSIVE
  TmExclusive = 6             // EXCLUSIVE
};
// Whether a lock of mode `requested` may be granted beside one of `held`
// another transaction holds (Oracle's compatibility of table locks).
bool tmCompatible(int held, int requested);
// The mode a transaction holds after asking for `requested` while holding
// `held`: the stronger one; row exclusive with share is share row exclusive.
int tmConverted(int held, int requested);

// One row of the lock state, in V$LOCK's terms: a TM lock per table a
// transaction holds or requests, a TX lock per transaction (and the TX a
// waiter requests of the transaction it waits for).
struct LockRow {
  int sid = 0;
  QString type;               // "TM" or "TX"
  QString owner, table;       // TM: the table (ID1 is its object id)
  qint64 id1 = 0, id2 = 0;    // TX: the transaction's undo segment and slot numbers
  int lmode = 0;              // mode held (0 while only requested)
  int request = 0;            // mode requested (0 unless waiting)
  qint64 ctime = 0;           // seconds in the current mode
  int block = 0;              // 1: another session waits for this lock
};

// An open transaction, as V$TRANSACTION shows it.
struct TxRow {
  int sid = 0;
  qint64 xid = 0;
  qint64 xidusn = 0, xidslot = 0, xidsqn = 0;
  qint64 startMs = 0;         // when the transaction began (ms since the epoch)
  qint64 usedRows = 0;        // rows it changed (USED_UREC)
};

// A table a transaction locks, as V$LOCKED_OBJECT shows it.
struct LockedObjectRow {
  int sid = 0;
  qint64 xid = 0;
  QString owner, table;
  int mode = 0;
};

struct LockState {
  // "SCHEMA.TABLE" -> rowid -> session holding the row
  std::map<QString, std::unordered_map<qint64, int>> rows;
  // "SCHEMA.TABLE" -> session -> TM mode held, and since when (ms)
  struct Tm { int mode = 0; qint64 sinceMs = 0; };
  std::map<QString, std::map<int, Tm>> tables;
  // "SCHEMA.TABLE" -> session -> rows whose before-image the session keeps
  // (others reading the table then see those images)
  std::map<QString, std::map<int, qint64>> pending;
  struct Tx { qint64 xid = 0; qint64 startMs = 0; qint64 usedRows = 0; };
  std::map<int, Tx> txs;      // open transactions by session
  struct Wait {
    int holder = 0;           // the session waited for
    QString table;            // TM wait: the table; row wait: the row's table
    int tmMode = 0;           // TM wait: the mode requested; 0 for a row
    qint64 sinceMs = 0;
    quint64 seq = 0;          // waiters for one holder go on in the order they came
    bool victim = false;      // chosen to break a deadlock
  };
  std::map<int, Wait> waits;  // sessions waiting, by session
  qint64 nextXid = 1;
  quint64 nextWait = 1;
  // Transaction-level read consistency (SERIALIZABLE and READ ONLY
  // transactions): commits are numbered, and while such a transaction runs
  // the rows others commit keep their earlier images for it.
  quint64 scn = 0;                                  // number of the last commit
  std::map<int, quint64> snapshots;                 // session -> the commit it reads as of
  std::map<QString, quint64> historyTop;            // "SCHEMA.TABLE" -> last commit whose images are kept
  std::map<QString, std::unordered_map<qint64, quint64>> changedAt;   // row -> commit that last changed it
  std::map<QString, quint64> ddlAt;                 // "SCHEMA.TABLE" -> commit of DDL that changed it
  // Whether a transaction reading as of `snap` finds the table's definition changed since.
  bool definitionChanged(const QString& table, quint64 snap) const;
  // Notes DDL on tables while snapshots run (they can no longer be read as of before it).
  void noteDdl(const std::vector<QString>& tables);
  std::condition_variable_any changed;

  // Whether a waiter that came earlier for the same holder still waits.
  bool earlierWaiter(int self) const;

  int rowHolder(const QString& table, qint64 rowid, int self) const;
  // The first session other than self whose TM lock on the table does not
  // allow `mode`; 0 when none.
  int tmConflict(const QString& table, int mode, int self) const;
  bool othersPending(const QString& table, int self) const;
  bool othersHoldTable(const QString& table, int self) const;
  // Whether waiting for holder would close a cycle of waits; the session of
  // the cycle that has waited longest is marked victim.
  bool closesCycle(int self, int holder);
  // The transaction of a session, begun when absent.
  Tx& begin(int sid, qint64 nowMs);
  void releaseAll(int sid);   // every lock of the session; its transaction ends
  std::vector<LockRow> lockRows(qint64 nowMs) const;
  std::vector<TxRow> txRows() const;
  std::vector<LockedObjectRow> lockedObjects() const;
};

}  // namespace kx::db::sim::store
